#include "ARMSimulatorTargetInterface.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "ARMArchitecture.h"
#include "ARMBaseSimulator.h"
#include "AddressRange.h"
#include "ARMDebugInterface.h"
#include "ARMSimulatorBreakpoint.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "CM3BaseSimulator.h"
#include "DebuggerBreakpointFailure.h"
#include "ESContext.h"
#include "HException.h"
#include "HostPlatform.h"
#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"
#include "PropertyClass.h"
#include "SystemMacros.h"
#include "TargetLibraryApproval.h"
#include "TargetJTAGInterface.h"
#include "TargetInterfaceHelperFunctions.h"

namespace {

const QString kPage = QStringLiteral("Debugging");
const QString kGroup = QStringLiteral("Simulator Options");

// The register set the debugger reads and writes, kept in step with the
// machine's own: a read copies the machine's registers into the set, a
// write goes to the machine (r13 of an M-profile core through the machine,
// which keeps the stack pointer CONTROL.SPSEL selects in step; sp_main and
// sp_process also to r13 while selected; the PC with the machine's
// prefetch emptied).  An M-profile stack pointer's bits 1:0 are always
// zero.  Memory accesses are the machine's debugger accesses.
class MachineRegisterBridge : public ARMDebugInterface
{
public:
  MachineRegisterBridge(ARMInstructionSetSimulatorWithRegisters *simulator, BaseSimulator *machine)
      : simulator(simulator), machine(machine)
  {
  }

  void readRegister(int, ARMRegisters &cache) override { static_cast<ARMRegisters &>(cache) = *simulator->registers; }
  void writeRegister(int number, uint32_t value) override
  {
    ARMRegisters &r = *simulator->registers;
    if (!r.hasARMState() && number == 13) {
      simulator->writeRegister(13, value, 1);
    } else if (!r.hasARMState() && (number == ARMRegisters::spMainNumber || number == ARMRegisters::spProcessNumber)) {
      value &= ~3u;
      r.ARMRegisters::writeRegister(number, value);
      const bool process = (r.values[ARMRegisters::cfbpNumber] & (1u << 25)) != 0;
      if (process == (number == ARMRegisters::spProcessNumber))
        r.ARMRegisters::writeRegister(13, value);
    } else {
      r.ARMRegisters::writeRegister(number, value);
    }
    if (number == 15 || number == 16) {
      simulator->clearPendingHalf();
      simulator->pcWritten();
    }
  }
  void writeWord(uint32_t address, uint32_t value) override { machine->debugWriteWord(address, value); }
  void writeHalfword(uint32_t address, uint32_t value) override { machine->debugWriteHalfword(address, value); }
  uint32_t readHalfword(uint32_t address) override
  {
    uint32_t value = 0;
    machine->debugReadHalfword(address, value);
    return value;
  }
  uint32_t peekWord(uint32_t address) override
  {
    uint32_t value = 0;
    machine->debugReadWord(address, value);
    return value;
  }

private:
  ARMInstructionSetSimulatorWithRegisters *simulator;
  BaseSimulator *machine;
};

bool isMProfile(int architecture)
{
  return isMProfileArchitecture(architecture);
}

// The plug-in's entry points.
ReleaseARMSimulatorMemoryInterfaceFunction releaseFunction(void *library)
{
  return reinterpret_cast<ReleaseARMSimulatorMemoryInterfaceFunction>(
      resolveSymbol(library, "ReleaseARMSimulatorMemoryInterface"));
}

void releaseLibrary(void *library, ARMSimulatorMemoryInterface *memory)
{
  if (!library)
    return;
  if (memory)
    if (ReleaseARMSimulatorMemoryInterfaceFunction release = releaseFunction(library))
      release(memory);
  unloadLibrary(library);
}

// The simulator has no scan chain: the JTAG methods that scripts written
// for hardware call are listed and do nothing.
class NoScanChain : public ESClass, public TargetJTAGInterface
{
public:
  NoScanChain() : ESClass("TargetJTAGInterface") {}
  void call(ESContext *, ESObject *, ESObject *, int, ESValue *args) override { args[0] = ESValue(); }
  void selectDevice(int, int, int, int) override {}
  void packScanChain(unsigned, int, int) override {}
  unsigned unpackScanChain(int, int) override { return 0; }
  void fillScanChain(bool, int, int) override {}
  void scanIR(int, int) override {}
  void scanDR(int, int) override {}
  void setTMS(bool) override {}
  void setTDI(bool) override {}
  int getTDO() override { return 0; }
  void clockTCK() override {}
  int selectedDeviceType() override { return OtherDevice; }
};

NoScanChain &noScanChain()
{
  static NoScanChain chain;
  return chain;
}

} // namespace

ARMSimulatorTargetInterface::SimulatorInstance::SimulatorInstance() = default;
ARMSimulatorTargetInterface::SimulatorInstance::~SimulatorInstance() = default;

ARMSimulatorTargetInterface::ARMSimulatorTargetInterface(TargetInterfaceHelperFunctions *helper,
                                                         ARMTargetInterfaceHelperFunctions *armHelper)
    : ARMTargetInterface(4543, "ARM Simulator", helper, armHelper)
{
  auto add = [this](PropertyClass *p) {
    ownClasses.push_back(p);
    if (this->helper)
      this->helper->registerProperty(p);
    return p;
  };
  memoryFileProperty = add(new PropertyClass(
      QStringLiteral("arm_simulator_memory_simulation_filename"), PropertyClass::ProjFileName, kPage, kGroup,
      QStringLiteral("Memory Simulation File"),
      QStringLiteral("Specifies the dll that simulates the memory system. This property will have macro expansion "
                     "applied to it."),
      QStringLiteral("$(TolmDir)/bin/ARMSimulatorMemory$(HostDLL)")));
  memoryParameterProperty = add(new PropertyClass(
      QStringLiteral("arm_simulator_memory_simulation_parameter"), PropertyClass::String, kPage, kGroup,
      QStringLiteral("Memory Simulation Parameter"),
      QStringLiteral("Parameter passed to the memory simulation.The format of this is specific to the memory "
                     "simulation. The default memory simulation takes a list of ROM|RAM;START;SIZE for example "
                     "ROM;0x0;0x10000;RAM;0x20000000;0x1000"),
      QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x100000")));
  memoryParameterMacrosProperty = add(new PropertyClass(
      QStringLiteral("arm_simulator_memory_simulation_parameter_macros"), PropertyClass::StringList, kPage, kGroup,
      QStringLiteral("Memory Simulation Parameter Macros"),
      QStringLiteral("Macros to apply to the parameter passed to the memory simulation on creation.")));
  runTargetLoaderProperty =
      add(new PropertyClass(QStringLiteral("arm_simulator_run_target_loader"), kPage, kGroup,
                            QStringLiteral("Run Target Loader"), QStringLiteral("Run the target loader."), false));
  traceEntriesProperty = add(new PropertyClass(QStringLiteral("arm_simulator_num_trace_entries"),
                                               PropertyClass::IntegerRange, 0, 0x100000, kPage, kGroup,
                                               QStringLiteral("Trace Buffer Size"),
                                               QStringLiteral("The number of trace entries to store."), 1024));
  traceEntriesProperty->setSuffix(QStringLiteral("entries"));
  stopOnMemoryErrorProperty = add(new PropertyClass(
      QStringLiteral("arm_simulator_stop_on_read_write"), PropertyClass::Enumeration,
      QStringList{QStringLiteral("Stop On Read Error"), QStringLiteral("Stop On Write Error"),
                  QStringLiteral("Stop On Read or Write Error"), QStringLiteral("Do Not Stop")},
      kPage, kGroup, QStringLiteral("Stop On Memory Error"),
      QStringLiteral("Specifies the simulator behaviour when a memory error occurs."), QStringLiteral("Do Not Stop")));
}

ARMSimulatorTargetInterface::~ARMSimulatorTargetInterface()
{
  // A connection normally ends with disconnect; one that did not still
  // gives its machines and plug-ins back.
  releaseInstances();
}

QString ARMSimulatorTargetInterface::architectureName(int architecture)
{
  if (architecture < unknownArchitecture || architecture > v8M_Mainline)
    return QStringLiteral("error");
  return QString::fromLatin1(::architectureName(architecture));
}

QString ARMSimulatorTargetInterface::hostLibraryName(const QString &fileName)
{
  // The host's library suffix, as $(HostDLL) gives it.
  QString name = fileName;
  return name.replace(QLatin1String(".dll"), QStringLiteral(".so_") + SystemMacros::hostArchitecture());
}

// ---------------------------------------------------------------------------
// Connection

void ARMSimulatorTargetInterface::connect(const QString &, bool)
{
  setConnected(true);
}

void ARMSimulatorTargetInterface::disconnect()
{
  releaseInstances();
  setConnected(false);
}

void ARMSimulatorTargetInterface::releaseInstances()
{
  // The machines go first: a shared plug-in is released by the entry that
  // loaded it, and no machine may outlive its memory.
  for (auto &instance : simulators) {
    instance->breakpoints.dropAll(false);
    instance->simulator.reset();
  }
  for (auto &instance : simulators)
    releaseLibrary(instance->library, instance->memory);
  simulators.clear();
  current = nullptr;
  simulator = nullptr;
  memory = nullptr;
  ownsMemoryLibrary = false;
  debugAccessDepth = 0;
}

std::unique_ptr<ARMSimulatorTargetInterface::SimulatorInstance> ARMSimulatorTargetInterface::createInstance()
{
  auto instance = std::make_unique<SimulatorInstance>();
  QString fileName = projectProperty(memoryFileProperty, true);
  const QString macros = projectProperty(memoryParameterMacrosProperty, true);
  QString parameter = projectProperty(memoryParameterProperty, false);
  if (helper && !macros.isEmpty())
    parameter = helper->expandWithDefinitions(macros, parameter);
  if (fileName.isEmpty())
    throw HException("Memory Simulation Filename project property not set");
  fileName = hostLibraryName(fileName);

  // Released again on every failure after the library was loaded.
  struct Loaded
  {
    void *library = nullptr;
    ARMSimulatorMemoryInterface *memory = nullptr;
    ~Loaded() { releaseLibrary(library, memory); }
  } loaded;

  for (const auto &other : simulators)
    if (other->fileName == fileName && other->parameter == parameter && other->memory) {
      instance->memory = other->memory;
      break;
    }
  if (!instance->memory) {
    // The plug-in runs inside the program: only one from the installation
    // or the user's own directories, or one the user approved, is loaded,
    // and always by its full path (a bare name would be looked for on the
    // loader's search path instead).
    const QFileInfo file(fileName);
    const QString canonical = file.isFile() ? file.canonicalFilePath() : QString();
    if (canonical.isEmpty()) {
      const QString reason = !file.exists() ? QStringLiteral("no such file") : QStringLiteral("not a file");
      throw HException(("Cannot access " + fileName + ": " + reason).toStdString());
    }
    if (!TargetLibraryApproval::mayLoad(canonical, QStringLiteral("memory simulation library")))
      throw HException(TargetLibraryApproval::refusal(canonical).toStdString());
    if (helper)
      helper->message(QStringLiteral("Loading memory simulation library ") + canonical);
    const QByteArray path = QFile::encodeName(canonical);
    loaded.library = loadLibrary(path.constData());
    if (!loaded.library) {
      const char *reason = libraryError();
      throw HException(reason ? "Cannot access " + path.toStdString() + ": " + reason
                              : "Cannot access " + path.toStdString());
    }
    auto allocate = reinterpret_cast<AllocateARMSimulatorMemoryInterfaceFunction>(
        resolveSymbol(loaded.library, "AllocateARMSimulatorMemoryInterface"));
    if (!allocate)
      throw HException("AllocateARMSimulatorMemoryInterface not found in dll");
    loaded.memory = allocate();
    const QStringList items = parameter.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!loaded.memory || items.isEmpty())
      throw HException("unsupported memory simulation parameter");
    std::vector<QByteArray> texts;
    std::vector<const char *> argv;
    const int count = std::min<int>(int(items.size()), 256);
    for (int i = 0; i < count; ++i)
      texts.push_back(items[i].toLatin1());
    for (const QByteArray &text : texts)
      argv.push_back(text.constData());
    if (!loaded.memory->initialise(isBigEndian() ? 0 : 1, count, argv.data()))
      throw HException("unsupported memory simulation parameter");
    instance->memory = loaded.memory;
  }

  const int architecture = helpers ? helpers->architecture() : 0;
  const int coreType = helpers ? helpers->coreType() : 0;
  const bool bigEndian = isBigEndian();
  if (isMProfile(architecture)) {
    ARMRegisters::setARMStateFlag(false);
    auto *machine = new CM3BaseSimulator(instance->memory, architecture, coreType, helpers && helpers->hasFPU(),
                                         helpers && helpers->hasSecurityExtension(), bigEndian);
    // (The program runs on while its hot blocks are compiled.)
    machine->setCompilingApart(true);
    instance->simulator.reset(machine);
    instance->machine = machine;
    instance->cortexMachine = machine;
  } else if (architecture >= v4T && architecture <= v7A) {
    ARMRegisters::setARMStateFlag(true);
    auto *machine = new ARMBaseSimulator(instance->memory, architecture, coreType, bigEndian,
                                         uint32_t(simulators.size()));
    instance->simulator.reset(machine);
    instance->machine = machine;
    instance->armMachine = machine;
  } else {
    throw HException("Unsupported ARM architecture");
  }
  ARMInstructionSetSimulatorWithRegisters &s = *instance->simulator;
  s.vectorCatch = (architecture == v7M || architecture == v7EM || architecture == v8M_Mainline) ? 0x7F0u
                  : (architecture == v6M || architecture == v8M_Baseline)                       ? 0x400u
                                                                                                 : 0x1Bu;
  QString coreName = coreType && helpers ? helpers->coreTypeName(coreType) : QString();
  instance->name = coreName.isEmpty() ? architectureName(architecture) : coreName;
  instance->projectName = helper ? helper->projectName() : QString();
  instance->fileName = fileName;
  instance->parameter = parameter;
  instance->registerBridge = std::make_unique<MachineRegisterBridge>(instance->simulator.get(), instance->machine);
  instance->registerSet = std::make_unique<ARMTargetInterfaceRegisters>(instance->registerBridge.get());
  static_cast<ARMRegisters &>(*instance->registerSet) = *s.registers;
  instance->library = loaded.library;
  loaded.library = nullptr;
  loaded.memory = nullptr;
  return instance;
}

void ARMSimulatorTargetInterface::makeCurrent(SimulatorInstance *instance)
{
  current = instance;
  simulator = instance->simulator.get();
  memory = instance->memory;
  ownsMemoryLibrary = instance->library != nullptr;
  setDeviceType(instance->name);
}

void ARMSimulatorTargetInterface::prepareConnection()
{
  ARMTargetInterface::prepareConnection();
  const QString projectName = helper ? helper->projectName() : QString();
  SimulatorInstance *found = nullptr;
  for (const auto &instance : simulators)
    if (instance->projectName == projectName) {
      found = instance.get();
      break;
    }
  if (found) {
    if (found->simulator.get() != simulator)
      makeCurrent(found);
  } else {
    simulators.push_back(createInstance());
    makeCurrent(simulators.back().get());
    const QString stop = projectProperty(stopOnMemoryErrorProperty, false);
    if (stop == QLatin1String("Stop On Read Error"))
      simulator->stopOnMemoryError = 4;
    else if (stop == QLatin1String("Stop On Write Error"))
      simulator->stopOnMemoryError = 2;
    else if (stop == QLatin1String("Stop On Read or Write Error"))
      simulator->stopOnMemoryError = 6;
    else if (stop == QLatin1String("Do Not Stop"))
      simulator->stopOnMemoryError = 0;
  }
  ARMRegisters::setARMStateFlag(!isMProfile(simulator->getArchitecture()));
}

namespace {

struct SimulatedRegion
{
  QString kind;
  uint64_t first = 0, end = 0; // end is one past the last byte
};

// The regions of the default memory simulation's parameter, a list of
// ROM|RAM;START;SIZE.
std::vector<SimulatedRegion> simulatedRegions(const QString &parameter)
{
  std::vector<SimulatedRegion> regions;
  const QStringList items = parameter.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (int i = 0; i + 2 < items.size(); i += 3) {
    bool okStart = false, okSize = false;
    const uint64_t start = items[i + 1].trimmed().toULongLong(&okStart, 0);
    const uint64_t size = items[i + 2].trimmed().toULongLong(&okSize, 0);
    if (!okStart || !okSize)
      continue;
    regions.push_back({items[i].trimmed(), start, start + size});
  }
  return regions;
}

} // namespace

QString ARMSimulatorTargetInterface::memoryMapText()
{
  const QString parameter = current ? current->parameter : projectProperty(memoryParameterProperty, false);
  QStringList parts;
  for (const SimulatedRegion &r : simulatedRegions(parameter))
    parts << QStringLiteral("%1 0x%2-0x%3")
                 .arg(r.kind)
                 .arg(r.first, 8, 16, QLatin1Char('0'))
                 .arg(r.end > r.first ? r.end - 1 : r.first, 8, 16, QLatin1Char('0'));
  return parts.join(QStringLiteral(", "));
}

void ARMSimulatorTargetInterface::checkLoadFileFits(LoadFileInterface *file)
{
  ARMTargetInterface::checkLoadFileFits(file);
  // Only the default memory simulation's parameter is known here.
  const QString fileName = projectProperty(memoryFileProperty, true);
  if (!file || !file->isLoadable() || !fileName.contains(QLatin1String("ARMSimulatorMemory")))
    return;
  const QString parameter = current ? current->parameter : projectProperty(memoryParameterProperty, false);
  const std::vector<SimulatedRegion> regions = simulatedRegions(parameter);
  if (regions.empty())
    return;
  LoadFileSections &sections = file->sections();
  for (const QList<LoadFileSectionInterface *> *list : {&sections.list(), &sections.secondary()})
    for (LoadFileSectionInterface *section : *list) {
      if (!section || section->size() == 0)
        continue;
      const uint64_t first = section->address(), end = first + section->size();
      // A section may run over from one region into the next.
      uint64_t at = first;
      for (bool moved = true; moved && at < end;) {
        moved = false;
        for (const SimulatedRegion &r : regions)
          if (at >= r.first && at < r.end) {
            at = r.end;
            moved = true;
          }
      }
      if (at >= end)
        continue;
      const QString name = QString::fromUtf8(section->name());
      throw HException(QStringLiteral("section %1at 0x%2-0x%3 lies outside the simulator's memory (%4); "
                                      "set the memory map with the Memory Simulation Parameter property")
                           .arg(name.isEmpty() ? QString() : name + QLatin1Char(' '))
                           .arg(first, 8, 16, QLatin1Char('0'))
                           .arg(end - 1, 8, 16, QLatin1Char('0'))
                           .arg(memoryMapText()));
    }
}

void ARMSimulatorTargetInterface::releaseTarget()
{
  if (current) {
    current->breakpoints.liftAll(false);
    current->hits.clear();
    simulator->clearRunState();
  }
  debugAccessDepth = 0;
  ARMTargetInterface::releaseTarget();
}

ARMInstructionSetSimulatorWithRegisters &ARMSimulatorTargetInterface::machineSimulator()
{
  if (!simulator)
    throw HException("Simulator not connected");
  return *simulator;
}

BaseSimulator &ARMSimulatorTargetInterface::machine()
{
  if (!current)
    throw HException("Simulator not connected");
  return *current->machine;
}

TargetRegisterInterface *ARMSimulatorTargetInterface::targetRegisters()
{
  return registers();
}

ARMTargetInterfaceRegisters *ARMSimulatorTargetInterface::registers()
{
  if (!current)
    throw HException("Simulator not connected");
  return current->registerSet.get();
}

uint64_t ARMSimulatorTargetInterface::counterValue()
{
  return simulator ? simulator->cycleCount : 0;
}

// ---------------------------------------------------------------------------
// Run control

bool ARMSimulatorTargetInterface::isStopped()
{
  return !simulator || !simulator->running;
}

void ARMSimulatorTargetInterface::isStopped(int *stopped, int *dataReady)
{
  if (runsWhilePolled && simulator && simulator->running)
    runSlice(sliceMilliseconds);
  ARMTargetInterface::isStopped(stopped, dataReady);
}

void ARMSimulatorTargetInterface::reset(bool, bool forLoader)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  s.clearRunState();
  if (current)
    current->hits.clear();
  if (ownsMemoryLibrary && memory)
    memory->reset();
  s.reset();
  runResetScript(forLoader);
}

void ARMSimulatorTargetInterface::rebuildBreakpointTables()
{
  machineSimulator();
  rebuildBreakpointTables(*current);
}

void ARMSimulatorTargetInterface::rebuildBreakpointTables(SimulatorInstance &instance)
{
  ARMInstructionSetSimulatorWithRegisters &s = *instance.simulator;
  s.executeBreakpointCount = 0;
  s.dataBreakpointCount = 0;
  s.hitBreakpoints.clear();
  instance.breakpoints.clearHits();
  instance.hits.clear();
  for (ARMBreakpoint *b : instance.breakpoints.breakpoints()) {
    auto *breakpoint = dynamic_cast<ARMSimulatorBreakpoint *>(b);
    if (!breakpoint)
      continue;
    if (breakpoint->flags() & ARMBreakpoint::execution)
      s.addExecuteBreakpoint(breakpoint->address() & ~1u);
    else if (breakpoint->flags() & (ARMBreakpoint::dataRead | ARMBreakpoint::dataWrite))
      s.addDataBreakpoint(breakpoint);
  }
}

bool ARMSimulatorTargetInterface::breakpointStopsRun()
{
  ARMInstructionSetSimulatorWithRegisters &s = *simulator;
  if (!s.hitBreakpoints.empty()) {
    for (SimulatorDataBreakpoint *hit : s.hitBreakpoints)
      if (auto *breakpoint = dynamic_cast<ARMSimulatorBreakpoint *>(hit))
        if (std::find(current->hits.begin(), current->hits.end(), breakpoint) == current->hits.end())
          current->hits.push_back(breakpoint);
    return true;
  }
  const uint32_t pc = s.registers->values[15] & ~1u;
  if (!s.executeBreakpointCount || !s.isExecuteBreakpoint(pc))
    return false;
  bool ignored = false;
  if (!current->breakpoints.checkStop(pc, ignored))
    return false;
  current->hits = current->breakpoints.hits();
  return true;
}

bool ARMSimulatorTargetInterface::runSteps(uint64_t limit, bool processEvents)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  rebuildBreakpointTables();
  s.running = 1;
  uint64_t done = 0;
  uint32_t sinceEvents = 0;
  for (;;) {
    uint32_t chunk = processEvents ? uint32_t(eventInterval) - sinceEvents : 1u << 20;
    if (!processEvents && limit - done < chunk)
      chunk = uint32_t(limit - done);
    if (chunk == 0) {
      s.running = 0;
      return false;
    }
    const uint32_t n = s.run(chunk);
    done += n;
    sinceEvents += n;
    if (chunkEndsRun(s, processEvents))
      return true;
    if (processEvents && sinceEvents >= uint32_t(eventInterval)) {
      sinceEvents = 0;
      // The user's Stop arrives here and clears `running`.
      if (helper)
        helper->processEvents();
      // (A disconnect there ends the run too: the machine is gone.)
      if (simulator != &s || !s.running)
        return true;
    }
  }
}

bool ARMSimulatorTargetInterface::chunkEndsRun(ARMInstructionSetSimulatorWithRegisters &s, bool logStop)
{
  if (!s.running) {
    if (logStop && s.message[0] && helper)
      helper->log(QString::fromLocal8Bit(s.message));
    return true;
  }
  if (!breakpointStopsRun())
    return false;
  s.running = 0;
  return true;
}

bool ARMSimulatorTargetInterface::runSlice(int milliseconds)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  // The breakpoint tables were built when the run started and are rebuilt
  // with every breakpoint set since: a slice only steps.  The machine's run
  // stops by itself where a breakpoint may stop the run; the clock is read
  // after each run.
  // (A slice of no length is one run of the fewest steps.)
  const auto slice = std::chrono::milliseconds(milliseconds);
  auto last = std::chrono::steady_clock::now();
  const auto end = last + slice;
  for (;;) {
    s.run(milliseconds > 0 ? sliceStepsNow : uint32_t(sliceRunSteps));
    if (chunkEndsRun(s, true))
      return true;
    const auto now = std::chrono::steady_clock::now();
    if (milliseconds > 0)
      sliceStepsNow = sliceStepsAfter(sliceStepsNow, now - last, slice);
    last = now;
    if (now >= end)
      return false;
  }
}

void ARMSimulatorTargetInterface::go()
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  s.traceWriteIndex = 0;
  s.traceWrapped = 0;
  s.message[0] = 0;
  if (runsWhilePolled) {
    // The run goes on from the polls.
    rebuildBreakpointTables();
    s.running = 1;
    return;
  }
  runSteps(0, true);
}

bool ARMSimulatorTargetInterface::runAndWait(int timeoutMs)
{
  // At most timeout x 1000 - 1 instructions.
  const uint64_t limit = timeoutMs > 0 ? uint64_t(timeoutMs) * 1000 - 1 : 0;
  return runSteps(limit, false);
}

void ARMSimulatorTargetInterface::goFrom(bool useAddress, uint32_t address)
{
  if (useAddress)
    registers()->writeRegister(15, address);
  go();
}

void ARMSimulatorTargetInterface::resumeWith(int useAddress, int address)
{
  goFrom(useAddress != 0, uint32_t(address));
}

void ARMSimulatorTargetInterface::startProgram(bool useAddress, unsigned address)
{
  goFrom(useAddress, address);
}

void ARMSimulatorTargetInterface::step(int, int)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  s.step();
  // The second half of a 32-bit Thumb instruction belongs to the same step.
  if (s.hasPendingHalf())
    s.step();
}

void ARMSimulatorTargetInterface::stop()
{
  if (simulator)
    simulator->running = 0;
}

int ARMSimulatorTargetInterface::beginDebugAccess()
{
  if (simulator && simulator->running) {
    stop();
    ++debugAccessDepth;
  }
  return 0;
}

void ARMSimulatorTargetInterface::endDebugAccess(int)
{
  if (debugAccessDepth > 0 && --debugAccessDepth == 0)
    go();
}

bool ARMSimulatorTargetInterface::executeFunctionCore(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2,
                                                      uint32_t r3, uint32_t sp, int timeoutMs, uint32_t *result,
                                                      uint32_t *secondResult)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  // The return to address 0 stops the run.
  ARMBreakpoint *breakpoint;
  try {
    breakpoint = setBreakpoint(0, 1, 0, 0, 0, ARMBreakpoint::execution, true);
  } catch (const DebuggerBreakpointFailure &failure) {
    throw HException(std::string("cannot execute function: ") + failure.text());
  }
  ARMRegisters &r = *s.registers;
  // Every register the call touches, the banked ones of the current mode
  // included, comes back afterwards.
  const ARMRegisters saved = r;
  r.setThumbState(address & 1);
  r.values[0] = r0;
  r.values[1] = r1;
  r.values[2] = r2;
  r.values[3] = r3;
  r.setRegisterValue(13, sp);
  r.setRegisterValue(14, 0);
  r.values[15] = address & ~1u;
  s.clearPendingHalf();
  s.pcWritten();
  bool ok;
  try {
    ok = runAndWait(timeoutMs);
  } catch (...) {
    deleteBreakpoint(breakpoint);
    r = saved;
    s.pcWritten();
    throw;
  }
  deleteBreakpoint(breakpoint);
  if (result)
    *result = r.values[0];
  if (secondResult)
    *secondResult = r.values[1];
  r = saved;
  s.clearPendingHalf();
  s.pcWritten();
  return ok;
}

void ARMSimulatorTargetInterface::startLoader()
{
  if (projectProperty(runTargetLoaderProperty, false) == QLatin1String("Yes"))
    ARMTargetInterface::startLoader();
}

void ARMSimulatorTargetInterface::stopLoader()
{
  if (projectProperty(runTargetLoaderProperty, false) == QLatin1String("Yes")) {
    ARMTargetInterface::stopLoader();
    return;
  }
  if (projectProperty(resetAfterDownloadClass, false) == QLatin1String("Yes"))
    reset(true, true);
}

// ---------------------------------------------------------------------------
// Interrupts

int ARMSimulatorTargetInterface::interruptSourceCount()
{
  if (!current)
    return 0;
  return current->armMachine ? 2 : 19;
}

bool ARMSimulatorTargetInterface::interruptSourceName(int index, int &number, QString &name, QString &label)
{
  if (!current || index < 0 || index >= interruptSourceCount())
    return false;
  if (current->armMachine) {
    name = index == 0 ? QStringLiteral("IRQ") : QStringLiteral("FIQ");
    number = index;
  } else if (index == 0) {
    name = QStringLiteral("PendSV");
    number = 14;
  } else if (index == 1) {
    name = QStringLiteral("SysTick");
    number = 15;
  } else {
    name = QStringLiteral("External Interrupt(") + QString::number(index - 2) + QLatin1Char(')');
    number = index + 14;
  }
  label = name;
  return true;
}

void ARMSimulatorTargetInterface::raiseInterrupt(int index)
{
  if (!current)
    return;
  if (current->armMachine) {
    if (index == 0)
      current->armMachine->irqPending = 1;
    else if (index == 1)
      current->armMachine->fiqPending = 1;
  } else {
    // The machine takes the exception number of the source.
    int number = 0;
    QString name, label;
    if (interruptSourceName(index, number, name, label))
      current->cortexMachine->requestInterrupt(uint32_t(number));
  }
}

uint32_t ARMSimulatorTargetInterface::interruptsEnabledWhileStepping()
{
  return machineSimulator().auxiliaryValue();
}

void ARMSimulatorTargetInterface::setInterruptsEnabledWhileStepping(uint32_t value)
{
  machineSimulator().setAuxiliaryValue(value);
}

// ---------------------------------------------------------------------------
// Breakpoints and vector catch

void ARMSimulatorTargetInterface::setStepCatchAll(bool on)
{
  machineSimulator().setBreakpointPattern(0xDFFF, 0xDFFFDFFF, on ? 0x00010001u : 0xFFFFFFFFu);
}

ARMBreakpoint *ARMSimulatorTargetInterface::setBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                                          uint32_t dataMask, int count, int flags, bool)
{
  machineSimulator();
  // The tables of the machine are fixed: a breakpoint past them is refused
  // here, before it is listed.
  const bool execution = (flags & ARMBreakpoint::execution) != 0;
  const bool data_ = !execution && (flags & (ARMBreakpoint::dataRead | ARMBreakpoint::dataWrite));
  if (execution || data_) {
    int sameKind = 0;
    for (ARMBreakpoint *b : current->breakpoints.breakpoints()) {
      if (!dynamic_cast<ARMSimulatorBreakpoint *>(b))
        continue;
      const bool isExecution = (b->flags() & ARMBreakpoint::execution) != 0;
      if (execution ? isExecution
                    : !isExecution && (b->flags() & (ARMBreakpoint::dataRead | ARMBreakpoint::dataWrite)))
        ++sameKind;
    }
    if (sameKind >= ARMInstructionSetSimulatorWithRegisters::breakpointTableSize)
      throw DebuggerBreakpointFailure(execution ? "Not enough simulator breakpoints"
                                                : "Not enough simulator data breakpoints");
  }
  // Instruction addresses are halfword aligned; the Thumb bit is no part
  // of them.
  auto *breakpoint = new ARMSimulatorBreakpoint(execution ? address & ~1u : address, length, data, dataMask, count,
                                                flags);
  current->breakpoints.add(breakpoint);
  rebuildBreakpointTables();
  return breakpoint;
}

void ARMSimulatorTargetInterface::deleteBreakpoint(ARMBreakpoint *breakpoint)
{
  if (!breakpoint)
    return;
  // The breakpoint may belong to another project's machine than the
  // current one: it leaves whichever set and tables hold it.
  for (auto &instance : simulators)
    if (instance->breakpoints.remove(breakpoint) && instance->simulator)
      rebuildBreakpointTables(*instance);
  delete breakpoint;
}

void ARMSimulatorTargetInterface::liftBreakpoints(bool temporaryOnly)
{
  if (!current)
    return;
  // Lifting the temporary breakpoints of a step or a run-to keeps the hits
  // of the user's breakpoints, which the debugger reads after the stop.
  std::vector<ARMBreakpoint *> kept;
  if (temporaryOnly)
    for (ARMBreakpoint *b : current->hits)
      if (!b->isTemporary())
        kept.push_back(b);
  current->hits.clear();
  current->breakpoints.liftAll(temporaryOnly);
  rebuildBreakpointTables();
  const std::vector<ARMBreakpoint *> &remaining = current->breakpoints.breakpoints();
  for (ARMBreakpoint *b : kept)
    if (std::find(remaining.begin(), remaining.end(), b) != remaining.end())
      current->hits.push_back(b);
}

void ARMSimulatorTargetInterface::clearBreakpoints()
{
  liftBreakpoints(false);
}

void ARMSimulatorTargetInterface::liftTemporaryBreakpoints()
{
  liftBreakpoints(true);
}

void ARMSimulatorTargetInterface::forgetBreakpoints()
{
  if (!current)
    return;
  current->hits.clear();
  current->breakpoints.forget();
  if (simulator) {
    simulator->executeBreakpointCount = 0;
    simulator->dataBreakpointCount = 0;
    simulator->hitBreakpoints.clear();
  }
}

ARMBreakpoint *ARMSimulatorTargetInterface::findBreakpoint(uint32_t address, uint32_t length)
{
  if (!current)
    return nullptr;
  for (ARMBreakpoint *b : current->breakpoints.breakpoints())
    if (b->address() == address && b->length() == length)
      return b;
  return nullptr;
}

const std::vector<ARMBreakpoint *> &ARMSimulatorTargetInterface::breakpointHits()
{
  return current ? current->hits : noBreakpoints;
}

const std::vector<ARMBreakpoint *> &ARMSimulatorTargetInterface::breakpointList()
{
  return current ? current->breakpoints.breakpoints() : noBreakpoints;
}

int ARMSimulatorTargetInterface::profile()
{
  switch (machineSimulator().getArchitecture()) {
  case v7M:
  case v7EM:
  case v8M_Mainline:
    return 2;
  case v6M:
  case v8M_Baseline:
    return 1;
  default:
    return 0;
  }
}

uint32_t ARMSimulatorTargetInterface::vectorCatchMask()
{
  return machineSimulator().vectorCatch;
}

void ARMSimulatorTargetInterface::setVectorCatch(uint32_t mask)
{
  machineSimulator().vectorCatch = mask;
}

uint32_t ARMSimulatorTargetInterface::vectorCatchCause()
{
  return machineSimulator().stopReason;
}

// ---------------------------------------------------------------------------
// Debug communications channel and coprocessors

void ARMSimulatorTargetInterface::commWrite(unsigned count, const uint32_t *words, int timeoutSteps, bool)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  ARMSimulator *arm = current->armMachine;
  if (!arm)
    throw HException("Write to simulator debug comm port failed");
  int allowed = timeoutSteps;
  const uint8_t wasRunning = s.running;
  for (unsigned i = 0; i < count; ++i) {
    while (arm->dccFromHostFull) {
      if (allowed-- <= 0) {
        s.running = wasRunning;
        throw HException("Write to simulator debug comm port timed out");
      }
      s.running = 1;
      s.step();
      if (!s.running)
        throw HException("Write to simulator debug comm port failed");
    }
    arm->dccFromHost = words[i];
    arm->dccFromHostFull = 1;
  }
  s.running = wasRunning;
}

bool ARMSimulatorTargetInterface::commRead(unsigned count, uint32_t *words, int timeoutSteps)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  ARMSimulator *arm = current->armMachine;
  if (!arm)
    throw HException("Read from simulator debug comm port failed");
  int allowed = timeoutSteps;
  const uint8_t wasRunning = s.running;
  for (unsigned i = 0; i < count; ++i) {
    while (!arm->dccToHostFull) {
      if (allowed-- <= 0) {
        s.running = wasRunning;
        throw HException("Read from simulator debug comm port timed out");
      }
      s.running = 1;
      s.step();
      if (!s.running)
        throw HException("Read from simulator debug comm port failed");
    }
    words[i] = arm->dccToHost;
    arm->dccToHostFull = 0;
  }
  s.running = wasRunning;
  return true;
}

bool ARMSimulatorTargetInterface::commReadReady()
{
  return current && current->armMachine && current->armMachine->dccToHostFull;
}

int ARMSimulatorTargetInterface::readCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t &value)
{
  machineSimulator();
  if (cp == 10 || cp == 11) {
    auto *vfp = dynamic_cast<VFPSimulator *>(simulator);
    return vfp ? vfp->moveFromRegister(uint32_t(op1), uint32_t(crn * 2 + ((op2 >> 2) & 1)), value, uint32_t(cp)) : 0;
  }
  if (cp == 15 && crn >= 0 && crn < 16 && current->armMachine) {
    value = current->armMachine->cp15[crn * 1024 + (op1 & 7) * 128 + (crm & 15) * 8 + (op2 & 7)];
    return 1;
  }
  return 0;
}

int ARMSimulatorTargetInterface::writeCoprocessor(int cp, int op1, int op2, int crn, int crm, uint32_t value)
{
  machineSimulator();
  if (cp == 10 || cp == 11) {
    auto *vfp = dynamic_cast<VFPSimulator *>(simulator);
    return vfp ? vfp->moveToRegister(uint32_t(op1), uint32_t(crn * 2 + ((op2 >> 2) & 1)), value, uint32_t(cp)) : 0;
  }
  if (cp == 15 && crn >= 0 && crn < 16 && current->armMachine) {
    current->armMachine->cp15[crn * 1024 + (op1 & 7) * 128 + (crm & 15) * 8 + (op2 & 7)] = value;
    return 1;
  }
  return 0;
}

int ARMSimulatorTargetInterface::readCoprocessor64(int cp, int opc, int crm, uint32_t value[2])
{
  auto *vfp = dynamic_cast<VFPSimulator *>(&machineSimulator());
  if (cp != 11 || !vfp)
    return 0;
  vfp->moveDualFromRegisters(uint32_t((opc & 2) ? crm + 16 : crm), value[0], value[1], 11);
  return 1;
}

int ARMSimulatorTargetInterface::writeCoprocessor64(int cp, int opc, int crm, uint32_t low, uint32_t high)
{
  auto *vfp = dynamic_cast<VFPSimulator *>(&machineSimulator());
  if (cp != 11 || !vfp)
    return 0;
  vfp->moveDualToRegisters(uint32_t((opc & 2) ? crm + 16 : crm), low, high, 11);
  return 1;
}

// ---------------------------------------------------------------------------
// Trace

QString ARMSimulatorTargetInterface::traceSourceName(int index, int &id)
{
  if (index != 0)
    return QString();
  id = 1;
  return QStringLiteral("Simulator");
}

void ARMSimulatorTargetInterface::traceHook()
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  s.traceWriteIndex = 0;
  s.traceWrapped = 0;
}

void ARMSimulatorTargetInterface::setStepMode(int mode, int)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  bool ok = false;
  const int entries = projectProperty(traceEntriesProperty, false).toInt(&ok);
  s.setTraceCapacity(ok ? uint32_t(std::clamp(entries, 0, 0x100000)) : 1024u);
  s.traceEnabled = mode && s.traceCapacity ? 1 : 0;
  traceNext = traceRemaining = 0;
}

int ARMSimulatorTargetInterface::stepMode()
{
  return simulator && simulator->traceEnabled ? 1 : 0;
}

void ARMSimulatorTargetInterface::decodeTrace()
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  if (!s.traceBuffer || !s.traceCapacity) {
    traceNext = traceRemaining = 0;
  } else if (s.traceWrapped) {
    // The oldest record is the one the next write would replace.
    traceNext = s.traceWriteIndex % s.traceCapacity;
    traceRemaining = s.traceCapacity;
  } else {
    traceNext = 0;
    traceRemaining = std::min(s.traceWriteIndex, s.traceCapacity);
  }
}

const SimulatorTraceRecord *ARMSimulatorTargetInterface::nextPCSample()
{
  if (!simulator || !simulator->traceBuffer || traceRemaining == 0)
    return nullptr;
  const SimulatorTraceRecord *record = &simulator->traceBuffer[traceNext];
  traceNext = (traceNext + 1) % simulator->traceCapacity;
  --traceRemaining;
  return record;
}

void ARMSimulatorTargetInterface::collectExecutionCounts(std::map<uint32_t, uint32_t> &counts)
{
  ARMInstructionSetSimulatorWithRegisters &s = machineSimulator();
  for (const auto &entry : s.executionCounts)
    counts[entry.first] += entry.second;
  s.executionCounts.clear();
}

// ---------------------------------------------------------------------------
// Memory

void ARMSimulatorTargetInterface::writeBytes(unsigned address, unsigned length, const unsigned char *data)
{
  machine().debugWriteMemory(address, length, data);
}

bool ARMSimulatorTargetInterface::readBytes(unsigned address, unsigned length, unsigned char *data)
{
  return machine().debugReadMemory(address, length, data);
}

void ARMSimulatorTargetInterface::writeUint16s(unsigned address, unsigned count, const uint16_t *values)
{
  BaseSimulator &m = machine();
  for (unsigned i = 0; i < count; ++i)
    m.debugWriteHalfword(address + 2 * i, values[i]);
}

bool ARMSimulatorTargetInterface::readUint16s(unsigned address, unsigned count, uint16_t *values)
{
  BaseSimulator &m = machine();
  for (unsigned i = 0; i < count; ++i) {
    uint32_t value = 0;
    if (!m.debugReadHalfword(address + 2 * i, value))
      return false;
    values[i] = uint16_t(value);
  }
  return true;
}

void ARMSimulatorTargetInterface::writeUint32s(unsigned address, unsigned count, const uint32_t *values)
{
  for (unsigned i = 0; i < count; ++i)
    pokeUint32(address + 4 * i, values[i]);
}

bool ARMSimulatorTargetInterface::readUint32s(unsigned address, unsigned count, uint32_t *values)
{
  BaseSimulator &m = machine();
  for (unsigned i = 0; i < count; ++i)
    if (!m.debugReadWord(address + 4 * i, values[i]))
      return false;
  return true;
}

void ARMSimulatorTargetInterface::pokeUint32(unsigned address, unsigned value)
{
  machine().debugWriteWord(address, value);
}

unsigned ARMSimulatorTargetInterface::peekUint32(unsigned address)
{
  uint32_t value = 0;
  machine().debugReadWord(address, value);
  return value;
}

bool ARMSimulatorTargetInterface::readMemory(unsigned address, unsigned length, unsigned char *data)
{
  if (!restrictMemoryAccesses)
    return readBytes(address, length, data);
  std::memset(data, 0xFE, length);
  // Each readable segment's part of the range.
  bool ok = true;
  const uint64_t end = uint64_t(address) + length;
  const AddressRangeList &ranges = accessibleRanges();
  for (int i = 0; i < ranges.count(); ++i) {
    const AddressRange &range = *ranges.at(i);
    if (range.access() == AddressRange::WriteOnly)
      continue;
    const uint64_t first = std::max<uint64_t>(address, range.first());
    const uint64_t last = std::min<uint64_t>(end, uint64_t(range.last()) + 1);
    if (first < last && !readBytes(unsigned(first), unsigned(last - first), data + (first - address)))
      ok = false;
  }
  return ok;
}

void ARMSimulatorTargetInterface::erase(unsigned address, unsigned length, unsigned *erasedAddress,
                                        unsigned *erasedLength)
{
  if (!memory)
    throw HException("Simulator not connected");
  if (length && !memory->erase(address, uint32_t(address + length - 1)))
    throw HException("Simulator memory erase failed");
  if (erasedAddress)
    *erasedAddress = address;
  if (erasedLength)
    *erasedLength = length;
}

void ARMSimulatorTargetInterface::eraseAll()
{
  if (!memory)
    throw HException("Simulator not connected");
  if (!memory->eraseAll())
    throw HException("Simulator memory erase failed");
}

// ---------------------------------------------------------------------------
// Script methods

void ARMSimulatorTargetInterface::addMethods(ESContext &context, TargetInterface *self, ESObject *prototype)
{
  ARMTargetInterface::addMethods(context, self, prototype);
  // The hardware targets' methods, so that scripts written for them run.
  for (int index = 52; index <= 72; ++index)
    registerScriptMethod(context, prototype, self, index);
  noScanChain().defineScriptMethods(context, prototype, &noScanChain());
}

void ARMSimulatorTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                       ESValue *args)
{
  if (function->methodIndex > 51) {
    args[0] = ESValue();
    return;
  }
  ARMTargetInterface::call(context, function, thisObject, argc, args);
}
