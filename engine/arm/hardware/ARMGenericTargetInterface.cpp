/*
 * Drives an ARM target through a debug library that is loaded at run time. Setting the DLLFileName
 * value loads the file and allocates the library's interface object, which is then given this
 * object as its helpers, so calls run both ways: probe, flash and scan requests go down to the
 * library, while properties, messages, progress and terminal input come back up. Once the adapter
 * is open, createDebugInterface builds the debug interface that fits the core, on top of the same
 * library object. Flash, loader and breakpoint methods choose between the library and the base
 * class according to whether the library is connected and what it says it can do. The library
 * object must outlive whatever uses it, so the target is disconnected before the library is
 * released.
 */
#include "ARMGenericTargetInterface.h"

#include "GenericARMDIDebugInterface.h"
#include "GenericARMv6DebugInterface.h"
#include "GenericARMv7ARDebugInterface.h"
#include "GenericARMv7MDebugInterface.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMv7MDebugInterface.h"
#include "EnvironmentSettings.h"
#include "HException.h"
#include "HostPlatform.h"
#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"
#include "MemoryAccessPort.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetLibraryApproval.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TargetInterfacePropertyValue.h"

namespace {
// Library calls may hand over null for a text that is not given; it becomes an empty string here,
// so callers need no check of their own.
QString text(const char *p) { return p ? QString::fromLocal8Bit(p) : QString(); }
} // namespace

// The hook has to be set before a library is named, because loadLibraryFile asks
// TargetLibraryApproval at the moment the name is set.
void ARMGenericTargetInterface::setLibraryApprover(LibraryApprover hook)
{
  TargetLibraryApproval::setApprover(std::move(hook));
}

// The DLLFileName value: setting it loads the library it names.
class ARMGenericTargetInterface::DLLValue : public TargetInterfacePropertyValue
{
public:
  DLLValue(const PropertyClass *c, ARMGenericTargetInterface *owner) : TargetInterfacePropertyValue(c), owner(owner) {}
  void setPropertyValue(const QString &t) override
  {
    // The text is stored first because loadLibraryFile reads the name back from this value.
    // Setting the same name again therefore reloads the library.
    TargetInterfacePropertyValue::setPropertyValue(t);
    owner->loadLibraryFile();
  }

private:
  // Not owned. The target owns this value, so the pointer stays valid for the value's whole life.
  ARMGenericTargetInterface *owner;
};

// The target's memory as the library reaches it: the Cortex-M debug
// interface runs on it.
class ARMGenericTargetInterface::LibraryPort : public MemoryAccessPort
{
public:
  // Holds a plain pointer to the library object, so releaseLibrary destroys the port before it
  // gives the object back. The library answers nonzero for success, which the accessors turn into
  // bool.
  explicit LibraryPort(ARMGenericDebugInterface *l) : library(l) {}
  bool readWord(uint32_t address, uint32_t &value) override { return library->readWords(address, 1, &value) != 0; }
  bool writeWord(uint32_t address, uint32_t value) override { return library->writeWords(address, 1, &value) != 0; }
  bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) override
  {
    // An empty transfer succeeds without a call to the library.
    return length == 0 || library->readMemory(address, int(length), buffer, 0) != 0;
  }
  bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) override
  {
    return length == 0 || library->writeMemory(address, int(length), data, 0) != 0;
  }
  // The BASE register (0xF8) of the access port the debug interface uses
  // for system memory.
  uint32_t baseRegister() override
  {
    uint32_t base = 0, scratch[4] = {};
    // The port number fills the top byte of the register address and is masked to 8 bits: port 1
    // gives 0x010000F8. Until accessPort is set, port 0 is used.
    const uint32_t port = accessPort ? uint32_t(accessPort()) & 0xFFu : 0u;
    // A failed read and a base of zero are treated alike: both end in the fixed address below.
    if (library->readDebugRegisters((port << 24) | 0xF8u, 1, &base, 0, scratch) && base)
      return base;
    return 0xE00FF003u;
  }
  // The reset line is active low, so asserting it means driving it to 0.
  void setSystemReset(bool asserted) override { library->setNSRST(asserted ? 0 : 1); }
  // The serial wire output the library captured: one byte in the low bits
  // of each word of its trace data.
  size_t readSerialWireOutput(uint8_t *buffer, size_t size) override
  {
    // New trace data is fetched only when the earlier bytes have all been handed out, which keeps
    // the stream in order. With 10 bytes captured and a buffer of 4, successive calls return 4, 4
    // and 2.
    if (pending.empty() && library->traceAvailable(GenericARMv7MDebugInterface::librarySWO)) {
      uint32_t *words = nullptr;
      int count = 0;
      library->traceData(&words, &count);
      for (int i = 0; words && i < count; ++i)
        pending.push_back(uint8_t(words[i]));
      // The words belong to the library and are given back once their low bytes have been copied.
      if (words)
        library->releaseTraceData(words);
    }
    const size_t n = std::min(size, pending.size());
    std::copy(pending.begin(), pending.begin() + std::ptrdiff_t(n), buffer);
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(n));
    return n;
  }

  // The debug interface's access port for system memory.
  std::function<int()> accessPort;

private:
  ARMGenericDebugInterface *library;
  // Captured bytes that did not fit into the caller's buffer wait here for the next call.
  std::vector<uint8_t> pending;
};

// Each value is built on a plain pointer to its class, so the class has to be created first. No
// library is loaded yet: that happens when the DLL value is first set.
ARMGenericTargetInterface::ARMGenericTargetInterface(TargetInterfaceHelperFunctions *h,
                                                     ARMTargetInterfaceHelperFunctions *a, const QString &)
    : ARMHardwareTargetInterface("ARMGenericTargetInterface", h, a)
{
  const QString page, group = QStringLiteral("Generic");
  dllFileClass = std::make_unique<PropertyClass>(QStringLiteral("DLLFileName"), PropertyClass::FileName, page, group,
                                                 QStringLiteral("Generic DLL File"),
                                                 QStringLiteral("The file path of the .dll to use."));
  dllFileValue = std::make_unique<DLLValue>(dllFileClass.get(), this);
  hostClass = std::make_unique<PropertyClass>(QStringLiteral("host"), PropertyClass::StringList, page, group,
                                              QStringLiteral("Applicable Host OS"),
                                              QStringLiteral("The names of host OS that are supported."));
  hostValue = std::make_unique<TargetInterfacePropertyValue>(hostClass.get());
}

ARMGenericTargetInterface::~ARMGenericTargetInterface()
{
  // An exception must not leave a destructor, and a failed disconnect must not keep the library
  // from being released. Disconnecting comes first because it may still need the library.
  try {
    if (isConnected())
      disconnect();
  } catch (...) {
  }
  releaseLibrary();
}

QString ARMGenericTargetInterface::dllFileName() const { return dllFileValue->propertyValue(); }
// Goes through DLLValue, so the library is loaded, or the old one dropped, before this returns. A
// failure is not thrown here; it is kept in libraryProblem.
void ARMGenericTargetInterface::setDLLFileName(const QString &path) { dllFileValue->setPropertyValue(path); }

// Undoes loadLibraryFile in reverse and does nothing when no library is held, so it can be called
// at any time and more than once.
void ARMGenericTargetInterface::releaseLibrary()
{
  if (!libraryLoaded)
    return;
  // The port points at the library object and has to go before it.
  port.reset();
  if (library) {
    // The object was allocated inside the library and must be freed by the library's own function,
    // which can only run while the library is still loaded.
    auto release = reinterpret_cast<ReleaseARMGenericDebugInterfaceFunction>(
        resolveSymbol(libraryHandle, "ReleaseARMGenericDebugInterface"));
    if (release)
      release(library);
  }
  library = nullptr;
  unloadLibrary(libraryHandle);
  libraryHandle = nullptr;
  // The library holds entries of these lists as property handles, so they are dropped only after
  // the library is gone.
  libraryProperties.clear();
  libraryInfoProperties.clear();
  kwnByLibrary = false;
  libraryLoaded = false;
}

// Leaves either a complete library, with handle, object and flag all set, or none at all. An empty
// name just unloads and leaves libraryProblem empty, which openAdapter reports as no library being
// named.
void ARMGenericTargetInterface::loadLibraryFile()
{
  // A new name replaces the library held, its object and its properties.
  releaseLibrary();
  libraryProblem.clear();
  const QString named = dllFileValue->propertyValue();
  if (named.isEmpty())
    return;
  const QString path = helper ? helper->expandSystemMacros(named) : named;
  // Each reason the library was not loaded is kept for the connection's
  // error too, which is where a command-line user meets it.
  auto report = [this](const QString &line) {
    libraryProblem = line;
    if (helper)
      helper->message(line);
  };
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) {
    report(QStringLiteral("Cannot access ") + path);
    return;
  }
  // Links and relative parts are resolved once, and both the approval question and the load use
  // the result, so they speak of the same path.
  const QString canonical = file.canonicalFilePath();
  if (!TargetLibraryApproval::mayLoad(canonical, QStringLiteral("generic debug library"))) {
    report(TargetLibraryApproval::refusal(canonical));
    return;
  }
  if (helper)
    helper->message(QStringLiteral("Loading generic debug library ") + canonical);
  const QByteArray local = QFile::encodeName(canonical);
  void *handle = loadLibrary(local.constData());
  if (!handle) {
    // The loader may give no reason; then the message holds the path alone.
    const char *reason = libraryError();
    report(reason ? QStringLiteral("Cannot load ") + path + ": " + QString::fromLocal8Bit(reason)
                  : QStringLiteral("Cannot load ") + path);
    return;
  }
  auto allocate = reinterpret_cast<AllocateARMGenericDebugInterfaceFunction>(
      resolveSymbol(handle, "AllocateARMGenericDebugInterface"));
  if (!allocate) {
    report(QStringLiteral("Cannot find AllocateARMGenericDebugInterface in ") + path);
    // The members are not set yet, so releaseLibrary would not see this handle; each failure from
    // here on has to unload it itself.
    unloadLibrary(handle);
    return;
  }
  ARMGenericDebugInterface *object = allocate();
  if (!object) {
    // The entry point is there: say that it answered nothing.
    report(QStringLiteral("AllocateARMGenericDebugInterface in ") + path + QStringLiteral(" returned no interface"));
    unloadLibrary(handle);
    return;
  }
  // The members are set before setHelpers, because the library can use the helpers it receives to
  // call back into this object, for example to define its properties.
  libraryHandle = handle;
  library = object;
  libraryLoaded = true;
  library->setHelpers(this);
}

// The flag is tested first because library is null while nothing is loaded.
bool ARMGenericTargetInterface::libraryConnected() { return libraryLoaded && library->isConnected(); }

// Prefers the library's own last error; the fallback is used when there is no library or its text
// is null or empty. Does not return.
void ARMGenericTargetInterface::throwLibraryError(const char *fallback)
{
  const char *error = library ? library->lastError() : nullptr;
  throw HException(QString::fromLocal8Bit(error && *error ? error : fallback));
}

QString ARMGenericTargetInterface::implementation()
{
  return libraryLoaded ? text(library->implementation()) : QString();
}

QString ARMGenericTargetInterface::icon()
{
  // A library that is loaded but finds no adapter gets the base class icon, the same as no library
  // at all.
  if (libraryLoaded && library->isAvailable())
    return isConnected() ? QStringLiteral("generic_connected") : QStringLiteral("generic");
  return TargetInterface::icon();
}

// The list depends on state: with no library it holds just the file name and host, otherwise the
// library's properties come first and its information entries are added while connected. Callers
// must ask again after a library is loaded or a connection changes.
void ARMGenericTargetInterface::propertyValues(PropertyValueList &list)
{
  if (!libraryLoaded) {
    list.appendUnique(dllFileValue.get());
    list.appendUnique(hostValue.get());
    return;
  }
  for (const auto &p : libraryProperties)
    list.appendUnique(p->value.get());
  if (isConnected())
    for (const auto &p : libraryInfoProperties)
      list.appendUnique(p->value.get());
  ARMHardwareTargetInterface::propertyValues(list);
}

bool ARMGenericTargetInterface::loadDefinition(const QDomElement &element)
{
  if (element.hasAttribute(QStringLiteral("host"))) {
    // The host list is separated by semicolons and compared exactly: "WINDOWS;LINUX" is accepted,
    // "linux" is not. A definition that does not apply is refused before any value is changed; one
    // without the attribute applies.
    const QStringList hosts = element.attribute(QStringLiteral("host")).split(QLatin1Char(';'));
    if (!hosts.contains(QStringLiteral("LINUX")))
      return false;
    hostValue->setPropertyValue(element.attribute(QStringLiteral("host")));
  }
  if (element.hasAttribute(QStringLiteral("DLLFileName")))
    dllFileValue->setPropertyValue(element.attribute(QStringLiteral("DLLFileName")));
  // The values are collected only after the file name was set, because loading the library can add
  // properties whose settings stand in this same element.
  PropertyValueList values;
  propertyValues(values);
  for (PropertyValue *v : values) {
    const PropertyClass *c = v ? v->propertyClass() : nullptr;
    // The file name is skipped since setting it again would reload the library. Information
    // entries drop out too, as they have no name and are read-only.
    if (!c || c == dllFileClass.get() || c->name().isEmpty() || c->isReadOnly())
      continue;
    if (element.hasAttribute(c->name()))
      v->setPropertyValue(element.attribute(c->name()));
  }
  return true;
}

// Returns 1 when the library has an answer and stores it in out; otherwise returns 0 and leaves
// out untouched.
int ARMGenericTargetInterface::prefersSWD(bool &out)
{
  int value = 0;
  if (libraryLoaded && library->adapterFlag(&value, 0)) {
    out = value == 1;
    return 1;
  }
  return 0;
}

void ARMGenericTargetInterface::openAdapter(bool, bool)
{
  // The reason kept by the last failed load is repeated here, since the load itself may have
  // happened long before the connection.
  if (!libraryLoaded)
    throw HException(QStringLiteral("Generic .dll is not open. ") +
                     (libraryProblem.isEmpty() ? QStringLiteral("No library is named (Generic DLL File).") : libraryProblem));
  const bool swd = wireType == QLatin1String("SWD");
  if (helper)
    helper->status(swd ? QStringLiteral("Connecting to target using SWD")
                       : QStringLiteral("Connecting to target using JTAG"));
  const QString parameter = selectedConnection();
  const QByteArray local = parameter.toLocal8Bit();
  // With no connection selected the library gets null rather than an empty string. The byte array
  // is a named variable so that its text lives through the call.
  const int ok = library->open(parameter.isEmpty() ? nullptr : local.constData(), swd ? 1 : 0);
  // Cleared before the result is tested, so that a failed open does not leave the connecting
  // status standing.
  if (helper)
    helper->clearStatus();
  if (!ok)
    throwLibraryError("Cannot open target interface");
}

namespace {
// Translates a core type into the library's numbering, which orders the groups differently: 1 to
// 12 become 0 to 11, 13 to 18 become 100 to 105, 19 to 25 become 12 to 18, and 26 and 27 become
// 106 and 107. So 17 gives 104 and 20 gives 13. Anything else, including 0 for unknown, gives 1.
int coreCode(int coreType)
{
  if (coreType >= 1 && coreType <= 12)
    return coreType - 1;
  if (coreType >= 13 && coreType <= 18)
    return 100 + coreType - 13;
  if (coreType >= 19 && coreType <= 25)
    return 12 + coreType - 19;
  if (coreType == 26 || coreType == 27)
    return 106 + coreType - 26;
  return 1;
}

int mProfileCore(int coreType, int architecture)
{
  if (coreType != 0)
    return coreType;
  switch (architecture) {
  case 5: return 13;
  case 6: return 16;
  case 7: return 17;
  case 10: return 26;
  case 11: return 27;
  default: return 0;
  }
}
} // namespace

namespace {
// A core's debug host with the output, idle callback and stop time-out of
// the target's own.
template <class Host> Host hostOfCore(const ARMv7MDebugInterface::Host &common)
{
  // Only these shared fields are copied; the caller fills in what is particular to its own kind of
  // host.
  Host host;
  host.output = common.output;
  host.idle = common.idle;
  host.stopTimeoutMs = common.stopTimeoutMs;
  return host;
}
} // namespace

// Returns an interface that is already connected and belongs to the caller, or null when no kind
// fits. Each one is held by a unique_ptr until connect has returned, so an exception from connect
// frees it.
ARMDebugInterface *ARMGenericTargetInterface::createDebugInterface(int debugInterfaceType, int requestedCore)
{
  // An M-profile core (also one the architecture names when the core type
  // is unknown) gets the Cortex-M interface; otherwise the debug-interface
  // type chooses ARM7/ARM9 (types 0 to 2) or ARM11 (6).
  const int mCore = mProfileCore(requestedCore, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  const bool mProfile = (mCore >= 13 && mCore <= 18) || mCore == 26 || mCore == 27;
  // The M-profile test wins over the interface type: core type 17 with interface type 6 still gets
  // the Cortex-M interface.
  const bool arm11 = !mProfile && debugInterfaceType == 6;
  const bool classic = !mProfile && debugInterfaceType >= 0 && debugInterfaceType <= 2;
  const int core = mProfile ? mCore : requestedCore;
  // Cortex-A/R on ADIv5: R4, R4F, R5, A5, A8, A9 (not A7).
  const bool arProfile = !mProfile && debugInterfaceType == 5 && core >= 19 && core <= 25 && core != 23;
  if (!mProfile && !arm11 && !classic && !arProfile)
    return nullptr;
  const QString device =
      helper ? helper->projectPropertyByName(QStringLiteral("arm_target_device_name"), true, QString()) : QString();
  GenericARMv7MDebugInterface::Device selection;
  selection.name = device.toLocal8Bit();
  selection.coreCode = coreCode(core);
  // Without the ARM helper functions the target is taken as little-endian.
  selection.littleEndian = armHelperFunctions() && armHelperFunctions()->isBigEndian() ? 0 : 1;
  // The chain around the device: the project's pads, in decimal.
  auto pad = [this](PropertyClass *property) { return projectProperty(property, false).toInt(); };
  // Pre and post change places between the project and the library: the project's post padding is
  // passed as the library's pre padding. An empty property counts as 0.
  selection.irPre = pad(padPostIRClass);
  selection.irPost = pad(padPreIRClass);
  selection.drPre = pad(padPostDRClass);
  selection.drPost = pad(padPreDRClass);
  if (classic) {
    auto host = hostOfCore<ARMDIDebugInterface::Host>(debugHost());
    host.debugInterfaceType = debugInterfaceType;
    host.coreType = core;
    host.breakpointAt = [this](uint32_t address) { return findBreakpoint(address, 0) != nullptr; };
    auto d = std::make_unique<GenericARMDIDebugInterface>(host, library);
    // Set before connect so that connecting can already show its status.
    d->status = statusHook();
    d->connect(connectWithReset, selection);
    return d.release();
  }
  if (arProfile) {
    auto host = hostOfCore<ARMv7ARDebugInterface::Host>(debugHost());
    host.coreType = core;
    auto d = std::make_unique<GenericARMv7ARDebugInterface>(host, library);
    d->connect(connectWithReset, selection);
    return d.release();
  }
  if (arm11) {
    auto host = hostOfCore<ARMv6DebugInterface::Host>(debugHost());
    // Core types 9 to 12 are kept; any other, such as an unknown 0, is treated as 9.
    host.coreType = core >= 9 && core <= 12 ? core : 9;
    auto d = std::make_unique<GenericARMv6DebugInterface>(host, library);
    d->status = statusHook();
    d->connect(connectWithReset, selection);
    return d.release();
  }
  // The port is a member rather than a local because the debug interface keeps running on it after
  // this method returns.
  port = std::make_unique<LibraryPort>(library);
  auto d = std::make_unique<GenericARMv7MDebugInterface>(port.get(), debugHost(), library);
  // The interface is looked up at each call, so a later change of ahbAccessPort takes effect at
  // once. Port 0 is used while coreDebugInterface gives no Cortex-M interface.
  port->accessPort = [this] {
    auto *m = dynamic_cast<GenericARMv7MDebugInterface *>(coreDebugInterface());
    return m ? m->ahbAccessPort : 0;
  };
  d->connect(connectWithReset, selection);
  return d.release();
}

// An empty text clears the status line instead of showing an empty one. The hook captures this
// target, so it must not be called after the target is gone.
std::function<void(const QString &)> ARMGenericTargetInterface::statusHook()
{
  return [this](const QString &text) {
    if (!helper)
      return;
    if (text.isEmpty())
      helper->clearStatus();
    else
      helper->status(text);
  };
}

int ARMGenericTargetInterface::debugBegin()
{
  // The base class begins first and the Cortex-M interface follows; debugEnd runs the two in the
  // opposite order. Other kinds of interface take no part in either.
  const int result = ARMHardwareTargetInterface::debugBegin();
  if (auto *d = dynamic_cast<GenericARMv7MDebugInterface *>(coreDebugInterface()))
    d->debugBegin();
  return result;
}

int ARMGenericTargetInterface::debugEnd()
{
  if (auto *d = dynamic_cast<GenericARMv7MDebugInterface *>(coreDebugInterface()))
    d->debugEnd(0, 0);
  return ARMHardwareTargetInterface::debugEnd();
}

ARMBreakpoint *ARMGenericTargetInterface::setBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                                        uint32_t dataMask, int count, int flags, bool forceHardware)
{
  // A library that handles breakpoints installs every one itself: none is
  // written into the program as an instruction.
  if (libraryConnected() && library->handlesBreakpoints()) {
    forceHardware = true;
    // The Cortex-M interface makes the library's breakpoints itself; on
    // the ARM7/ARM9 and ARM11 interfaces (whose own breakpoints are their
    // register pairs and watchpoint units) they are made here.
    ARMDebugInterface *d = coreDebugInterface();
    DeviceContext *c = context();
    // Breakpoints with trace actions are left to the base class even on these interfaces; they and
    // the Cortex-M ones still go on with forceHardware set.
    if (d && c && !dynamic_cast<GenericARMv7MDebugInterface *>(d) && !(flags & ARMBreakpoint::traceActions)) {
      ARMGenericBreakpoint *b = ARMGenericBreakpoint::place(library, address, length, data, dataMask, count, flags);
      c->breakpoints.add(b);
      return b;
    }
  }
  return ARMHardwareTargetInterface::setBreakpoint(address, length, data, dataMask, count, flags, forceHardware);
}

// With the library connected, nothing is started on the target: download goes through the library,
// so only the flag is kept, and stopLoader clears it again.
void ARMGenericTargetInterface::startLoader()
{
  if (libraryConnected()) {
    loaderRunning = true;
    return;
  }
  ARMHardwareTargetInterface::startLoader();
}

void ARMGenericTargetInterface::stopLoader()
{
  if (libraryConnected()) {
    loaderRunning = false;
    return;
  }
  ARMHardwareTargetInterface::stopLoader();
}

QStringList ARMGenericTargetInterface::loaderNames()
{
  // No loader is offered while the library does the programming.
  return libraryConnected() ? QStringList() : ARMHardwareTargetInterface::loaderNames();
}

void ARMGenericTargetInterface::eraseLoadFile(LoadFileInterface *file, const char *fileName, bool useModifiedData,
                                              bool differential)
{
  // Nothing is erased separately here; with the library connected, download hands it the data
  // directly.
  if (libraryConnected())
    return;
  ARMHardwareTargetInterface::eraseLoadFile(file, fileName, useModifiedData, differential);
}

void ARMGenericTargetInterface::eraseAllTargetMemory()
{
  // A connected library that cannot program flash is passed over as well, and the base class
  // erases instead.
  if (!libraryConnected() || !library->canProgramFlash()) {
    ARMHardwareTargetInterface::eraseAllTargetMemory();
    return;
  }
  message("Erasing Chip");
  if (!library->eraseChip())
    throwLibraryError("Cannot erase the chip");
}

bool ARMGenericTargetInterface::eraseAllBeforeDownload()
{
  // Uses the same condition as eraseAllTargetMemory, so the question and the erase are answered by
  // the same side.
  if (libraryConnected() && library->canProgramFlash())
    return projectProperty(eraseAllClass, false) == QLatin1String("Yes");
  return ARMHardwareTargetInterface::eraseAllBeforeDownload();
}

// Each word carries one byte in its low 8 bits, the same layout as the library's trace data. Text
// decoded for the console is shown as a message; data for a target without a Cortex-M interface is
// dropped.
void ARMGenericTargetInterface::decodeSWO(const uint32_t *data, int count)
{
  auto *d = dynamic_cast<GenericARMv7MDebugInterface *>(debugInterface());
  if (!d || !data || count <= 0)
    return;
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    bytes[size_t(i)] = uint8_t(data[i]);
  QString console;
  d->decodeSerialWire(bytes.data(), bytes.size(), &console);
  if (!console.isEmpty() && helper)
    helper->message(console);
}

void ARMGenericTargetInterface::addPCSample(uint32_t time, uint32_t pc)
{
  if (ARMv7MDebugInterface *d = debugInterface())
    d->addPCSample(time, pc);
}

// Names that are not known here are ignored without an error, and so are calls made while no
// fitting debug interface exists.
void ARMGenericTargetInterface::setDebugInterfaceParameter(const char *name, int value)
{
  if (!name)
    return;
  const QLatin1String n(name);
  if (auto *ar = dynamic_cast<GenericARMv7ARDebugInterface *>(coreDebugInterface())) {
    // The Cortex-A/R interface finds its components from the ROM table
    // only: it keeps no list of component bases.
    // A port chosen so stays chosen when the ROM table is looked for.
    if (n == QLatin1String("set_adiv5_APB_ap_num") || n == QLatin1String("set_adiv5_AHB_ap_num"))
      ar->setDebugInterfaceProperty(QString(n), uint32_t(value));
    return;
  }
  auto *d = dynamic_cast<GenericARMv7MDebugInterface *>(debugInterface());
  if (!d)
    return;
  if (n == QLatin1String("set_adiv5_AHB_ap_num"))
    d->ahbAccessPort = value;
  else if (n == QLatin1String("component_base"))
    d->addComponentBase(uint32_t(value));
}

// Closes the adapter but keeps the library loaded, so openAdapter can be called again without
// naming the file anew.
void ARMGenericTargetInterface::closeAdapter()
{
  if (libraryLoaded)
    library->close();
}

// With the library connected, a section that has data is programmed into flash block by block, and
// one without data is filled with zeros through ordinary memory writes. The first block that fails
// throws, leaving the earlier ones written.
void ARMGenericTargetInterface::download(LoadFileInterface *file, const char *fileName, bool useModifiedData,
                                         bool differential)
{
  if (!libraryConnected() || !file) {
    ARMHardwareTargetInterface::download(file, fileName, useModifiedData, differential);
    return;
  }
  LoadFileSections &sections = file->sections();
  // Counted in 64 bits because several 32-bit section sizes can add up to more than 32 bits hold.
  // Progress takes an int, so the values are capped at INT32_MAX when shown.
  uint64_t total = 0;
  for (int i = 0; i < sections.count(); ++i)
    total += sections.at(i)->size();
  // The block that completes the whole download is the last one.
  int lastWithData = -1;
  // Empty sections and those to be filled with zeros do not count, or the final flag would never
  // be sent when one of them stands at the end. With no data at all the index stays -1 and no
  // block is marked.
  for (int i = 0; i < sections.count(); ++i)
    if (sections.at(i)->data(useModifiedData) && sections.at(i)->size())
      lastWithData = i;
  if (helper && total)
    helper->progress(0, int(std::min<uint64_t>(total, INT32_MAX)), "Programming", "bytes", false);
  uint64_t done = 0;
  for (int i = 0; i < sections.count(); ++i) {
    LoadFileSectionInterface *section = sections.at(i);
    const uint32_t address = section->address(), size = section->size();
    const QString name = text(section->name());
    // The size test also protects the range text: the end is inclusive, so 0x100 bytes at 0x8000
    // end at 0x80FF, while a size of 0 would give an end below the start.
    if (helper && size) {
      const QString range = helper->formatAddress(address) + QStringLiteral(" - ") +
                            helper->formatAddress(address + size - 1);
      helper->message(name.isEmpty()
                          ? QStringLiteral("Programming %1 of addresses %2").arg(helper->sizeText(size), range)
                          : QStringLiteral("Programming %1 of %2 addresses %3").arg(helper->sizeText(size), name, range));
    }
    const unsigned char *data = section->data(useModifiedData);
    uint32_t offset = 0;
    while (offset < size) {
      if (data) {
        const uint32_t n = std::min<uint32_t>(programBlock, size - offset);
        // Set for just one block of the download. If programBlock were 1000 and the last section
        // with data held 2500 bytes, the blocks would be 1000, 1000 and 500, and only the third
        // would reach size and carry the flag.
        const int last = (i == lastWithData && offset + n == size) ? 1 : 0;
        if (!library->programFlash(address + offset, int(n), data + offset, last))
          throwLibraryError("Cannot program flash");
        offset += n;
      } else {
        const uint32_t n = std::min<uint32_t>(fillBlock, size - offset);
        // Fill blocks have a size of their own, which bounds this buffer however large the section
        // is.
        std::vector<uint8_t> zeros(n, 0);
        if (!library->writeMemory(address + offset, int(n), zeros.data(), 0))
          throwLibraryError("Cannot fill memory");
        offset += n;
      }
      if (helper)
        helper->progress(int(std::min<uint64_t>(done + offset, INT32_MAX)), -1, nullptr, nullptr, false);
    }
    done += size;
  }
  if (helper && total)
    helper->progress(int(std::min<uint64_t>(total, INT32_MAX)), -1, nullptr, nullptr, false);
}

void ARMGenericTargetInterface::setKWNControlBlock(bool enable, uint32_t address)
{
  // The library is asked anew at each call, and its answer is remembered so that pollKWN uses the
  // side that was given the control block.
  kwnByLibrary = libraryLoaded && library->handlesKWN(enable ? 1 : 0, address);
  if (kwnByLibrary)
    library->setKWNControlBlock(enable ? 1 : 0, address);
  else
    ARMHardwareTargetInterface::setKWNControlBlock(enable, address);
}

void ARMGenericTargetInterface::pollKWN()
{
  if (!kwnByLibrary || !libraryLoaded) {
    ARMHardwareTargetInterface::pollKWN();
    return;
  }
  // One byte of the buffer stays for the terminating zero, whatever count
  // the library answers.
  kwnBuffer.assign(kwnBufferSize, 0);
  // One poll is a round trip: output is read into the buffer, terminalIO shows it and puts any
  // typed input in its place, and that input is written back. A negative count ends the poll
  // without touching the terminal.
  int n = library->readKWN(0, kwnBuffer.data(), kwnBufferSize - 1);
  if (n < 0)
    return;
  n = std::min(n, int(kwnBufferSize) - 1);
  kwnBuffer[size_t(n)] = 0;
  char *start = reinterpret_cast<char *>(kwnBuffer.data());
  char *end = terminalIO(start, kwnBufferSize);
  // terminalIO returns the start of the buffer when there is no input, and then nothing is
  // written. An end 5 bytes past the start sends 5 bytes.
  if (end && end > start && end < start + kwnBufferSize)
    library->writeKWN(0, kwnBuffer.data(), int(end - start));
}

// ---- Helpers for the library ---------------------------------------------------------
ARMGenericTargetInterface::LibraryProperty *ARMGenericTargetInterface::addProperty(PropertyClass *p, bool info)
{
  // Takes ownership of the class passed in. The entry is allocated on its own, so the pointer
  // returned as the library's handle stays valid when the list grows; it ends with releaseLibrary.
  auto entry = std::make_unique<LibraryProperty>();
  entry->propertyClass.reset(p);
  entry->value = std::make_unique<TargetInterfacePropertyValue>(p);
  LibraryProperty *handle = entry.get();
  (info ? libraryInfoProperties : libraryProperties).push_back(std::move(entry));
  return handle;
}

// The choices come as one text separated by semicolons, and empty ones are dropped: "a;;b" offers
// a and b. The result is an opaque handle for the property calls below.
void *ARMGenericTargetInterface::defineEnumerationProperty(const char *name, const char *values, const char *group,
                                                           const char *shortText, const char *longText,
                                                           const char *defaultValue, int order)
{
  return addProperty(new PropertyClass(text(name), PropertyClass::Enumeration,
                                       text(values).split(QLatin1Char(';'), Qt::SkipEmptyParts),
                                       QStringLiteral("Debugging"), text(group), text(shortText), text(longText),
                                       text(defaultValue), order),
                     false);
}

void *ARMGenericTargetInterface::defineFileProperty(const char *name, const char *group, const char *shortText,
                                                    const char *longText, const char *defaultValue, int order)
{
  return addProperty(new PropertyClass(text(name), PropertyClass::FileName, QStringLiteral("Debugging"), text(group),
                                       text(shortText), text(longText), text(defaultValue), order),
                     false);
}

void *ARMGenericTargetInterface::defineIntegerProperty(const char *name, int minimum, int maximum, const char *suffix,
                                                       const char *specialValue, const char *group,
                                                       const char *shortText, const char *longText, int defaultValue,
                                                       int order)
{
  auto *p = new PropertyClass(text(name), PropertyClass::IntegerRange, minimum, maximum, QStringLiteral("Debugging"),
                              text(group), text(shortText), text(longText), defaultValue, order);
  if (suffix)
    p->setSuffix(text(suffix));
  if (specialValue)
    p->setSpecialValue(text(specialValue));
  return addProperty(p, false);
}

void *ARMGenericTargetInterface::defineStringProperty(const char *name, const char *group, const char *shortText,
                                                      const char *longText, const char *defaultValue, int isList,
                                                      int order)
{
  // The same call serves single strings and lists; isList only changes the kind of the property.
  return addProperty(new PropertyClass(text(name), isList ? PropertyClass::StringList : PropertyClass::String,
                                       QStringLiteral("Debugging"), text(group), text(shortText), text(longText),
                                       text(defaultValue), order),
                     false);
}

// Information entries have an empty name and are read-only. They go into the separate list that
// propertyValues shows only while connected, and the library fills them through setPropertyText.
void *ARMGenericTargetInterface::defineInfoText(const char *group, const char *shortText, const char *longText)
{
  auto *p = new PropertyClass(QString(), PropertyClass::String, QStringLiteral("Debugging"), text(group),
                              text(shortText), text(longText));
  p->setReadOnly(true);
  return addProperty(p, true);
}

void *ARMGenericTargetInterface::defineInfoNumber(const char *suffix, const char *specialValue, const char *group,
                                                  const char *shortText, const char *longText)
{
  // The full int range lets the library report any number it likes.
  auto *p = new PropertyClass(QString(), PropertyClass::IntegerRange, INT32_MIN, INT32_MAX, QStringLiteral("Debugging"),
                              text(group), text(shortText), text(longText), 0);
  if (suffix)
    p->setSuffix(text(suffix));
  if (specialValue)
    p->setSpecialValue(text(specialValue));
  p->setReadOnly(true);
  return addProperty(p, true);
}

const char *ARMGenericTargetInterface::propertyText(void *handle)
{
  if (!handle)
    return nullptr;
  // The text is kept in textBuffer, which expandMacros uses as well, so the returned pointer holds
  // only until the next call of either. An empty value is answered with null.
  textBuffer = static_cast<LibraryProperty *>(handle)->value->propertyValue().toLocal8Bit();
  return textBuffer.isEmpty() ? nullptr : textBuffer.constData();
}

int ARMGenericTargetInterface::propertyNumber(void *handle)
{
  // A null handle and a text that is not a number both give 0.
  return handle ? static_cast<LibraryProperty *>(handle)->value->propertyValue().toInt() : 0;
}

void ARMGenericTargetInterface::setPropertyText(void *handle, const char *t)
{
  if (handle)
    static_cast<LibraryProperty *>(handle)->value->setPropertyValue(text(t));
}

void ARMGenericTargetInterface::setPropertyNumber(void *handle, int value)
{
  if (handle)
    static_cast<LibraryProperty *>(handle)->value->setPropertyValue(QString::number(value));
}

void ARMGenericTargetInterface::message(const char *t)
{
  if (helper)
    helper->message(text(t));
}

void ARMGenericTargetInterface::beginProgress(const char *t, int maximum)
{
  // Kept so that endProgress can move the display to its end without being told the maximum again.
  progressMaximum = maximum;
  if (helper)
    helper->progress(0, maximum, t, nullptr, false);
}

void ARMGenericTargetInterface::progress(int value)
{
  if (helper)
    helper->progress(value, -1, nullptr, nullptr, false);
}

void ARMGenericTargetInterface::endProgress() { progress(progressMaximum); }

int ARMGenericTargetInterface::symbolValue(const char *name)
{
  if (!helper || !name)
    return 0;
  // The expression asks for the symbol's address: "main" is evaluated as "&main". Without a helper
  // or a name the answer is 0.
  const QByteArray expression = QByteArray("&") + name;
  return helper->evaluateExpression(expression.constData());
}

// Returns the end of the input placed in the buffer. A result that is null or lies outside the
// buffer is replaced by its start, which callers read as no input, so the difference of the two
// pointers is always a valid length.
char *ARMGenericTargetInterface::terminalIO(char *buffer, unsigned size)
{
  if (!helper || !buffer || size == 0)
    return buffer;
  char *end = helper->readTerminalLine(buffer, size);
  if (!end || end < buffer || end >= buffer + size)
    return buffer;
  return end;
}

const char *ARMGenericTargetInterface::expandMacros(const char *t)
{
  // Overwrites the text last returned by propertyText. Without a helper the text comes back
  // unexpanded, and a null text comes back as an empty string, not as null.
  textBuffer = (helper ? helper->expandProjectMacros(text(t)) : text(t)).toLocal8Bit();
  return textBuffer.constData();
}

// ---- JTAG through the library ----------------------------------------------------------
namespace {
// Positions count from the top bit of the first byte: position 0 is 0x80 of byte 0, and position
// 10 is 0x20 of byte 1. bitAt uses the same order.
void setBit(uint8_t *b, int p, bool v)
{
  if (v)
    b[p / 8] |= uint8_t(0x80 >> (p % 8));
  else
    b[p / 8] &= uint8_t(~(0x80 >> (p % 8)));
}
bool bitAt(const uint8_t *b, int p) { return (b[p / 8] >> (7 - p % 8)) & 1; }
// The limit of 8192 bits, or 1024 bytes, is the one scanIR and scanDR enforce; positions beyond it
// are skipped when packing and unpacking.
bool inRange(int p) { return p >= 0 && p < 8192; }
} // namespace

// Bit 0 of the value goes to first, and the positions then run towards last in either direction,
// for at most 32 bits. Value 5 with first 3 and last 0 sets positions 3 and 1, making the first
// byte 0x50 if it was clear.
void ARMGenericTargetInterface::packScanChain(unsigned value, int first, int last)
{
  const int step = last >= first ? 1 : -1;
  for (int p = first, i = 0; i < 32; p += step, ++i) {
    if (inRange(p))
      setBit(tdiBits, p, (value >> i) & 1);
    // Tested after the bit is stored, so last itself is included and first equal to last packs one
    // bit.
    if (p == last)
      break;
  }
}

// Mirrors packScanChain but reads the bits that came back, so the same first and last recover a
// field from the same place. Positions out of range read as 0.
unsigned ARMGenericTargetInterface::unpackScanChain(int first, int last)
{
  const int step = last >= first ? 1 : -1;
  unsigned value = 0;
  for (int p = first, i = 0; i < 32; p += step, ++i) {
    if (inRange(p) && bitAt(tdoBits, p))
      value |= 1u << i;
    if (p == last)
      break;
  }
  return value;
}

// Unlike packing, this runs upwards only and is not held to 32 bits; a last below first changes
// nothing.
void ARMGenericTargetInterface::fillScanChain(bool bit, int first, int last)
{
  for (int p = std::max(first, 0); p <= last && p < 8192; ++p)
    setBit(tdiBits, p, bit);
}

// Shifts the bits prepared by packScanChain and fillScanChain and leaves the answer for
// unpackScanChain. The padding is what adapterSelectDevice stored, so a device has to be selected
// first.
void ARMGenericTargetInterface::scanIR(int bits, int count)
{
  if (!libraryLoaded || bits * count > 8192)
    throw HException("scan too long");
  if (!library->scan(1, irPre, irPost, bits * count, tdiBits, tdoBits))
    throwLibraryError("JTAG scan failed");
}

void ARMGenericTargetInterface::scanDR(int bits, int count)
{
  if (!libraryLoaded || bits * count > 8192)
    throw HException("scan too long");
  // The leading 0 selects the data register, where scanIR passes 1 for the instruction register;
  // the two share the same bit buffers, so results must be unpacked before the next scan.
  if (!library->scan(0, drPre, drPost, bits * count, tdiBits, tdoBits))
    throwLibraryError("JTAG scan failed");
}

void ARMGenericTargetInterface::clockTCK()
{
  if (!libraryLoaded)
    return;
  // One clock with the TDI and TMS levels set beforehand; the TDO level sampled is kept in
  // tdoLevel, which keeps its old value when no library is loaded.
  const uint8_t tdi = tdiLevel ? 1 : 0, tms = tmsLevel ? 1 : 0;
  uint8_t tdo = 0;
  library->shiftBits(&tdi, &tms, &tdo, 1);
  tdoLevel = tdo & 1;
}

void ARMGenericTargetInterface::resetTAP()
{
  // A reset script in the project takes precedence over the library.
  if (!projectProperty(tapResetScriptClass, false).isEmpty()) {
    ARMHardwareTargetInterface::resetTAP(); // the target's script
    return;
  }
  if (!libraryLoaded)
    return;
  // Taken from the low bit up, 0x3F over seven clocks is six ones and a zero. Five ones bring a
  // JTAG state machine to Test-Logic-Reset from any state, and the zero then moves it to
  // Run-Test/Idle.
  const uint8_t tdi = 0, tms = 0x3F;
  uint8_t tdo = 0;
  library->shiftBits(&tdi, &tms, &tdo, 7);
}

void ARMGenericTargetInterface::adapterSelectDevice(int a, int b, int c, int d)
{
  // Stored even when no library is loaded, since later scans take their padding from these
  // members.
  irPre = a;
  irPost = b;
  drPre = c;
  drPost = d;
  if (!libraryLoaded)
    return;
  const QString device =
      helper ? helper->projectPropertyByName(QStringLiteral("arm_target_device_name"), true, QString()) : QString();
  const QByteArray name = device.toLocal8Bit();
  const int core = armHelperFunctions() ? armHelperFunctions()->coreType() : 0;
  const int littleEndian = armHelperFunctions() && armHelperFunctions()->isBigEndian() ? 0 : 1;
  // The name is passed as a pointer into a local byte array, so it is valid only during the call.
  // An unknown core type of 0 reaches the library as code 1.
  library->selectDevice(name.constData(), coreCode(core), littleEndian, a, b, c, d);
}
