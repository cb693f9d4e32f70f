#include "ARMTargetInterface.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ARMBreakpoint.h"
#include "ARMTargetInterfaceRegisters.h"
#include "AddressRange.h"
#include "DebuggerBreakpointFailure.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "HException.h"
#include "PropertyClass.h"
#include "TargetInterfaceHelperFunctions.h"

namespace {

const QString kPage = QStringLiteral("Debugging");
const QString kControl = QStringLiteral("Target Control Options");
const QString kScript = QStringLiteral("Target Script Options");
const QString kLoader = QStringLiteral("Target Loader Options");

// Parsed as strtoul with base 0: decimal, 0x hexadecimal or 0 octal.
uint32_t numberOf(const QString &text)
{
  const QByteArray bytes = text.trimmed().toLatin1();
  return (uint32_t)std::strtoul(bytes.constData(), nullptr, 0);
}

} // namespace

ARMTargetInterface::ARMTargetInterface(unsigned flags, const char *typeName, TargetInterfaceHelperFunctions *helper,
                                       ARMTargetInterfaceHelperFunctions *armHelper)
    : ARMTargetInterfaceEraseAll(flags, typeName, helper), TargetMemoryInterface(false, 4, false), helpers(armHelper)
{
  auto add = [this](PropertyClass *p) {
    ownClasses.push_back(p);
    if (this->helper)
      this->helper->registerProperty(p);
    return p;
  };
  auto text = [&](const char *name, int type, const QString &group, const char *shortText, const char *longText,
                  const QString &defaultValue = QString()) {
    return add(new PropertyClass(QString::fromLatin1(name), type, kPage, group, QString::fromUtf8(shortText),
                                 QString::fromUtf8(longText), defaultValue));
  };
  auto yesNo = [&](const char *name, const QString &group, const char *shortText, const char *longText, bool on) {
    return add(new PropertyClass(QString::fromLatin1(name), kPage, group, QString::fromUtf8(shortText),
                                 QString::fromUtf8(longText), on));
  };
  auto timeout = [&](const char *name, const char *shortText, const char *longText, int defaultValue) {
    PropertyClass *p = add(new PropertyClass(QString::fromLatin1(name), PropertyClass::IntegerRange, 0, 100000, kPage,
                                             kLoader, QString::fromUtf8(shortText), QString::fromUtf8(longText),
                                             defaultValue));
    p->setSuffix(QStringLiteral("ms"));
    return p;
  };
  restrictMemoryAccessesClass =
      yesNo("arm_target_restrict_memory_accesses", kControl, "Restrict Memory Accesses",
            "Specifies whether memory accesses should be restricted to known memory segments and their associated "
            "access attributes.",
            false);
  loaderResetScriptClass =
      text("target_loader_reset_script", PropertyClass::JavaScript, kScript, "Loader Reset Script",
           "The script that is executed when the target is reset prior to downloading a loader program. If not "
           "specified \"Reset Script\" will be used instead.");
  loaderFilePathClass =
      text("arm_target_flash_loader_file_path", PropertyClass::ProjFileName, kLoader, "Loader File Path",
           "The file path to the loader, this entry should be blank if no loader program is required. This property "
           "will have macro expansion applied to it.");
  loaderLoadOffsetClass =
      text("arm_target_flash_loader_load_offset", PropertyClass::String, kLoader, "Loader Load Offset",
           "The offset to load the loader at. This is applicable for loaders built with Emit Relocations.");
  loaderParameterClass = text("arm_target_loader_parameter", PropertyClass::String, kLoader, "Loader Parameter",
                              "The parameter to pass to the loader on startup.");
  firstLoaderSectionClass =
      text("arm_target_loader_first_program_section", PropertyClass::String, kLoader, "First Loader Program Section",
           "The loader's first program section. This parameter is only required if the program being downloaded "
           "overwrites the loader.");
  lastLoaderSectionClass =
      text("arm_target_loader_last_program_section", PropertyClass::String, kLoader, "Last Loader Program Section",
           "The loader's last program section. This parameter is only required if the program being downloaded "
           "overwrites the loader.");
  resetAfterDownloadClass =
      yesNo("arm_target_loader_reset_after_download", kLoader, "Reset After Download",
            "Specifies whether the target should be reset after a program has been downloaded by a loader.", true);
  canEraseRangeClass = yesNo("arm_target_loader_can_erase_range", kLoader, "Can Erase Range",
                             "Loader can erase a range of memory", true);
  canEraseAllClass =
      yesNo("arm_target_loader_can_erase_all", kLoader, "Can Erase All", "Loader can erase all of memory", true);
  canLockRangeClass = yesNo("arm_target_loader_can_lock_range", kLoader, "Can Lock Range",
                            "Loader can lock a range of memory", true);
  canLockAllClass =
      yesNo("arm_target_loader_can_lock_all", kLoader, "Can Lock All", "Loader can lock all of memory", true);
  canUnlockRangeClass = yesNo("arm_target_loader_can_unlock_range", kLoader, "Can UnLock Range",
                              "Loader can unlock a range of memory", true);
  canUnlockAllClass =
      yesNo("arm_target_loader_can_unlock_all", kLoader, "Can UnLock All", "Loader can unlock all of memory", true);
  canOnlyVerifyWithDownloadClass =
      yesNo("arm_target_loader_can_only_verify_with_download", kLoader, "Can Only Verify With Download",
            "Loader can only verify with download", false);
  canOnlyDownloadAfterEraseClass =
      yesNo("arm_target_loader_can_only_download_after_erase", kLoader, "Can Only Download After Erase",
            "Loader can only download after erase", true);
  canPeekClass = yesNo("arm_target_loader_can_peek", kLoader, "Can Peek", "Loader can peek memory", true);
  applicableLoadersClass =
      text("arm_target_loader_applicable_loaders", PropertyClass::StringList, kLoader, "Applicable Loaders",
           "The set of target loaders that are applicable to the configuration");
  defaultLoaderClass = text("arm_target_loader_default_loader", PropertyClass::String, kLoader, "Default Loader",
                            "The default target loader to use for the configuration");
  getPartNameScriptClass = text("target_get_partname_script", PropertyClass::JavaScript, kScript,
                                "Get Part Name Script", "The script that returns the part name of the connected target.");
  matchPartNameScriptClass =
      text("target_match_partname_script", PropertyClass::JavaScript, kScript, "Match Part Name Script",
           "The script that matches the part name of the connected target prior to start debugging. The macro "
           "$(TARGET) is substituted with the Target project property group value.");
  eraseAllTimeoutClass = timeout("arm_target_loader_erase_all_timeout", "Erase All Timeout",
                                 "The timeout period for an erase all operation in milliseconds.", 60000);
  loaderTimeoutClass = timeout("arm_target_loader_operation_timeout", "Loader Timeout",
                               "The timeout period for loader operations in milliseconds.", 10000);
  deviceNameClass = text("arm_target_device_name", PropertyClass::String, kControl, "Device Name",
                         "The name of the device to connect to. The macro $(Target) is substituted with the Target "
                         "Processor project property value.",
                         QStringLiteral("$(Target)"));
}

ARMTargetInterface::~ARMTargetInterface()
{
  releaseLoaderImage();
  for (PropertyClass *p : ownClasses) {
    if (helper)
      helper->unregisterProperty(p);
    delete p;
  }
}

// ---------------------------------------------------------------------------
// Connection preparation and the flash loader

QString ARMTargetInterface::loaderProperty(PropertyClass *property, bool expand)
{
  // No loader name: the active configuration's value.
  return projectProperty(property, expand, preparedLoader.isEmpty() ? QString() : preparedLoader);
}

void ARMTargetInterface::prepareConnection()
{
  TargetInterface::prepareConnection();
  setBigEndian(helpers ? helpers->isBigEndian() : false);
  accessibleRanges().clear();
  if (helper)
    helper->memoryMapRanges(accessibleRanges());
  restrictMemoryAccesses = projectProperty(restrictMemoryAccessesClass, false) == QLatin1String("Yes");
  loaderMemoryInterfaceValid = false;
  preparedLoader = selectedLoader.isEmpty() ? projectProperty(defaultLoaderClass, true) : selectedLoader;
  loaderFilePath = loaderProperty(loaderFilePathClass, true);
  const unsigned capabilities = canEraseRangeFlag | canEraseAllFlag | canLockRangeFlag | canLockAllFlag |
                                canUnlockRangeFlag | canUnlockAllFlag | canOnlyVerifyWithDownloadFlag |
                                canOnlyDownloadAfterEraseFlag;
  if (loaderFilePath.isEmpty()) {
    setFlags(capabilities, false);
    setFlags(canPeekFlag, true);
    resetAfterLoaderDownload = false;
    loaderResetScript.clear();
  } else {
    const struct
    {
      unsigned flag;
      PropertyClass *property;
    } capability[] = {
      {canEraseRangeFlag, canEraseRangeClass},       {canEraseAllFlag, canEraseAllClass},
      {canLockRangeFlag, canLockRangeClass},         {canLockAllFlag, canLockAllClass},
      {canUnlockRangeFlag, canUnlockRangeClass},     {canUnlockAllFlag, canUnlockAllClass},
      {canOnlyVerifyWithDownloadFlag, canOnlyVerifyWithDownloadClass},
      {canOnlyDownloadAfterEraseFlag, canOnlyDownloadAfterEraseClass},
      {canPeekFlag, canPeekClass},
    };
    for (const auto &c : capability)
      setFlags(c.flag, loaderProperty(c.property, true) == QLatin1String("Yes"));
    if (loaderFilePath.endsWith(QLatin1String(".exe")) && !QFileInfo::exists(loaderFilePath)) {
      const int at = loaderFilePath.indexOf(QLatin1String(".exe"));
      loaderFilePath.replace(at, 4, QStringLiteral(".elf"));
    }
    loaderLoadOffset = numberOf(loaderProperty(loaderLoadOffsetClass, true));
    if (helper)
      loaderFilePath = helper->expandWithDefinitions(QStringLiteral("LoaderType=rpc"), loaderFilePath);
    const QString parameter = loaderProperty(loaderParameterClass, true);
    loaderParameterGiven = !parameter.isEmpty();
    loaderParameter = numberOf(parameter);
    firstLoaderSection = loaderProperty(firstLoaderSectionClass, true);
    if (!firstLoaderSection.isEmpty()) {
      lastLoaderSection = loaderProperty(lastLoaderSectionClass, true);
      if (lastLoaderSection.isEmpty())
        lastLoaderSection = firstLoaderSection;
    }
    resetAfterLoaderDownload = loaderProperty(resetAfterDownloadClass, true) == QLatin1String("Yes");
    loaderResetScript = loaderProperty(loaderResetScriptClass, true);
    loaderEraseAll = loaderProperty(eraseAllClass, true) == QLatin1String("Yes");
    eraseAllTimeout = loaderProperty(eraseAllTimeoutClass, true).toInt();
    loaderTimeout = loaderProperty(loaderTimeoutClass, true).toInt();
  }
  resetScript = loaderProperty(resetScriptClass, false);
}

void ARMTargetInterface::releaseTarget()
{
  accessibleRanges().clear();
  releaseLoaderImage();
  firstLoaderSection.clear();
  loaderRunning = false;
  loaderMemoryInterfaceValid = false;
  forgetBreakpoints();
}

QStringList ARMTargetInterface::loaderNames()
{
  QStringList names;
  const QStringList listed = projectProperty(applicableLoadersClass, true).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString &name : listed)
    if (!projectProperty(loaderFilePathClass, true, name).isEmpty())
      names << name;
  return names;
}

void ARMTargetInterface::selectLoader(const QString &name)
{
  selectedLoader = name;
  prepareConnection();
}

TargetMemoryInterface *ARMTargetInterface::activeMemoryInterface()
{
  if (loaderRunning && hasLoader() && loaderMemory)
    return loaderMemory;
  return this;
}

void ARMTargetInterface::flushMemory()
{
  activeMemoryInterface()->flush();
}

int ARMTargetInterface::runResetScript(bool forLoader)
{
  if (forLoader && !loaderResetScript.isEmpty())
    return executeScript(QStringLiteral("Executing loader reset script"), loaderResetScript);
  if (resetScript.isEmpty())
    return 1;
  return executeScript(forLoader ? QStringLiteral("Preparing target for download")
                                 : QStringLiteral("Preparing target for user application"),
                       resetScript);
}

bool ARMTargetInterface::matchPartName(const QString &target)
{
  QString script = projectProperty(matchPartNameScriptClass, false);
  if (script.isEmpty())
    return true;
  if (helper)
    script = helper->expandWithDefinitions(QStringLiteral("Target=") + target, script);
  const QStringList result = evaluateScriptList(QStringLiteral("Executing match part name script"), script);
  return !result.isEmpty() && result.first() == QLatin1String("true");
}

// ---------------------------------------------------------------------------
// Breakpoints

ARMBreakpoint *ARMTargetInterface::setBreakpointAt(uint32_t address, bool armState, bool forceHardware)
{
  const int flagWord = ARMBreakpoint::execution | ARMBreakpoint::temporary | (armState ? ARMBreakpoint::armState : 0);
  return setBreakpoint(address, 1, 0, 0xFFFFFFFFu, 0, flagWord, forceHardware);
}

bool ARMTargetInterface::needsHardwareBreakpoint(uint32_t address, bool isSoftwareCandidate, bool &permanent)
{
  permanent = false;
  if (!isSoftwareCandidate)
    return true;
  const AddressRange *segment = accessibleRanges().find(address);
  const int mode = (!segment || segment->access() == AddressRange::ReadOnly) ? readOnlySoftwareBreakpointMode()
                                                                            : readWriteSoftwareBreakpointMode();
  switch (mode) {
  case 0:
    return true;
  case 1:
    if (inDebugSession())
      return true;
    permanent = true;
    return false;
  default:
    return false;
  }
}

void ARMTargetInterface::isStopped(int *stopped, int *dataReady)
{
  if (isStopped()) {
    if (stopped)
      *stopped = 1;
  } else if (dataReady) {
    *dataReady = commReadReady() ? 1 : 0;
  }
}

int ARMTargetInterface::readCoprocessor(int, int, int, int, int, uint32_t &)
{
  return 0;
}

int ARMTargetInterface::writeCoprocessor(int, int, int, int, int, uint32_t)
{
  return 0;
}

int ARMTargetInterface::readCoprocessor64(int, int, int, uint32_t[2])
{
  return 0;
}

int ARMTargetInterface::writeCoprocessor64(int, int, int, uint32_t, uint32_t)
{
  return 0;
}

// ---------------------------------------------------------------------------
// Debug communications channel

void ARMTargetInterface::commWriteBytes(unsigned length, const unsigned char *bytes, int timeoutMs, bool flag)
{
  std::vector<uint32_t> words((length + 3) / 4, 0);
  for (unsigned i = 0; i < length; ++i)
    words[i / 4] |= (uint32_t)bytes[i] << (8 * (i % 4));
  commWrite((unsigned)words.size(), words.data(), timeoutMs, flag);
}

bool ARMTargetInterface::commReadBytes(unsigned length, unsigned char *buffer, int timeoutMs)
{
  std::vector<uint32_t> words((length + 3) / 4, 0);
  if (!commRead((unsigned)words.size(), words.data(), timeoutMs))
    return false;
  for (unsigned i = 0; i < length; ++i)
    buffer[i] = (unsigned char)(words[i / 4] >> (8 * (i % 4)));
  return true;
}

// ---------------------------------------------------------------------------
// Run control

namespace {

// The registers a called function may change: r0-r3, r12-r15 and the CPSR.
const int kSavedRegisters[] = {0, 1, 2, 3, 12, 13, 14, 15, 16};
const int kSavedCount = sizeof kSavedRegisters / sizeof kSavedRegisters[0];

} // namespace

uint32_t ARMTargetInterface::executeFunction(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3,
                                             uint32_t sp, int timeoutMs, uint32_t *secondResult)
{
  beginDebugAccess();
  // The nine registers, then (in a mode with banked copies) the stack
  // pointer and link register of the current mode, which the call uses.
  std::vector<std::pair<int, uint32_t>> saved;
  ARMTargetInterfaceRegisters *r = nullptr;
  // Debug access and the caller's registers are restored on every path.
  auto restore = [&]() {
    for (const auto &entry : saved)
      r->writeRegister(entry.first, entry.second);
  };
  uint32_t result = 0;
  bool finished = false;
  try {
    r = registers();
    for (int number : kSavedRegisters)
      saved.emplace_back(number, r->readRegister(number));
    // The current stack is the current mode's.
    uint32_t currentSP = saved[5].second;
    for (int logical : {13, 14}) {
      const int banked = r->bankedNumber(logical);
      if (banked >= 0 && banked != logical) {
        saved.emplace_back(banked, r->readRegister(banked));
        if (logical == 13)
          currentSP = saved.back().second;
      }
    }
    finished = executeFunctionCore(address, r0, r1, r2, r3, sp == 0xFFFFFFFFu ? currentSP : sp, timeoutMs, &result,
                                   secondResult);
  } catch (...) {
    try {
      restore();
    } catch (...) {
    }
    endDebugAccess(0);
    throw;
  }
  try {
    restore();
  } catch (...) {
    endDebugAccess(0);
    throw;
  }
  endDebugAccess(0);
  if (!finished)
    throw HException("execute function timed out");
  return result;
}

ARMBreakpoint *ARMTargetInterface::setRunToBreakpoint(uint32_t address)
{
  try {
    return setBreakpoint(address, 1, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, true);
  } catch (const DebuggerBreakpointFailure &failure) {
    throw HException(std::string("cannot run to address: ") + failure.text());
  }
}

bool ARMTargetInterface::runToAddress(uint32_t address, int timeoutMs)
{
  return runFromToAddress(0xFFFFFFFFu, address, timeoutMs);
}

void ARMTargetInterface::setStartAddress(uint32_t address)
{
  ARMTargetInterfaceRegisters *r = registers();
  const uint32_t thumbBit = r->hasARMState() ? 0x20u : 0x01000000u;
  const uint32_t psr = r->readRegister(16);
  r->writeRegister(16, (address & 1) ? psr | thumbBit : psr & ~thumbBit);
  r->writeRegister(15, address & ~1u);
}

bool ARMTargetInterface::runFromAddress(uint32_t address, int timeoutMs)
{
  beginDebugAccess();
  bool result;
  try {
    setStartAddress(address);
    result = runAndWait(timeoutMs);
    if (!result)
      stop();
  } catch (...) {
    endDebugAccess(0);
    throw;
  }
  endDebugAccess(0);
  return result;
}

// `from` 0xFFFFFFFF: run from where the target is (a run-to).
bool ARMTargetInterface::runFromToAddress(uint32_t from, uint32_t to, int timeoutMs)
{
  beginDebugAccess();
  ARMBreakpoint *breakpoint = nullptr;
  bool result;
  try {
    if (from != 0xFFFFFFFFu)
      setStartAddress(from);
    breakpoint = setRunToBreakpoint(to);
    result = runAndWait(timeoutMs);
    if (!result && from != 0xFFFFFFFFu)
      stop();
  } catch (...) {
    try {
      if (breakpoint)
        deleteBreakpoint(breakpoint);
    } catch (...) {
    }
    endDebugAccess(0);
    throw;
  }
  try {
    deleteBreakpoint(breakpoint);
  } catch (...) {
    endDebugAccess(0);
    throw;
  }
  endDebugAccess(0);
  return result;
}

// ---------------------------------------------------------------------------
// Real-time transfer console

bool ARMTargetInterface::readKWNDescriptor(uint32_t address, uint32_t descriptor[6])
{
  if (!readUint32s(address, 6, descriptor))
    return false;
  // A descriptor the target has not set up (or has overwritten) is left
  // alone: no access outside its buffer, no buffer beyond the staging size.
  const uint32_t size = descriptor[2];
  if (descriptor[1] != 0 && size != 0 && size < kwnStagingSize && descriptor[3] < size && descriptor[4] < size &&
      (uint64_t)descriptor[1] + size <= 0x100000000ull)
    return true;
  if (!kwnBadReported && helper) {
    kwnBadReported = true;
    helper->errorMessage(QStringLiteral("The real-time transfer buffer descriptor at 0x%1 is not valid")
                             .arg(address, 8, 16, QLatin1Char('0')));
  }
  return false;
}

void ARMTargetInterface::pollKWN()
{
  if (!kwnControlBlock)
    return;
  uint32_t up[6];
  if (readKWNDescriptor(kwnControlBlock + 24, up) && up[3] != up[4])
    moveKWNOutputUp(up);
  if (!kwnPendingInput.empty())
    moveKWNInputDown();
}

void ARMTargetInterface::moveKWNOutputUp(const uint32_t up[6])
{
  const uint32_t upBuffer = up[1], upSize = up[2], writeOffset = up[3], readOffset = up[4];
  std::vector<unsigned char> contents(upSize);
  if (!readBytes(upBuffer, upSize, contents.data()))
    return;
  pokeUint32(kwnControlBlock + 24 + 16, writeOffset);
  kwnStaging.assign(kwnStagingSize, 0);
  uint32_t n = 0;
  for (uint32_t i = readOffset; i != writeOffset; i = (i + 1) % upSize)
    kwnStaging[n++] = (char)contents[i];
  kwnStaging[n] = 0;
  TargetInterfaceHelperFunctions *host = helperFunctions();
  if (!host)
    return;
  char *end = host->readTerminalLine(kwnStaging.data(), kwnStagingSize);
  if (!end || end < kwnStaging.data() || end > kwnStaging.data() + kwnStagingSize)
    return;
  // The host's input is taken from its terminal now; what the down buffer
  // cannot hold yet waits here for the next polls, in order.
  kwnPendingInput.insert(kwnPendingInput.end(), kwnStaging.data(), end);
}

void ARMTargetInterface::moveKWNInputDown()
{
  uint32_t down[6];
  if (!readKWNDescriptor(kwnControlBlock + 72, down))
    return;
  const uint32_t downBuffer = down[1], downSize = down[2], readOffset = down[4];
  uint32_t downWrite = down[3];
  // The ring keeps one byte free, so that a full buffer is told from an
  // empty one; bytes the target has not read yet are never overwritten.
  const uint32_t space = (readOffset + downSize - downWrite - 1) % downSize;
  const uint32_t length = (uint32_t)std::min<size_t>(space, kwnPendingInput.size());
  if (length == 0)
    return;
  const unsigned char *input = reinterpret_cast<const unsigned char *>(kwnPendingInput.data());
  const uint32_t first = std::min(length, downSize - downWrite);
  writeBytes(downBuffer + downWrite, first, input);
  if (first < length)
    writeBytes(downBuffer, length - first, input + first);
  downWrite = (downWrite + length) % downSize;
  pokeUint32(kwnControlBlock + 72 + 12, downWrite);
  kwnPendingInput.erase(kwnPendingInput.begin(), kwnPendingInput.begin() + length);
}
