// ARMv7MDebugInterface: debugs a Cortex-M core through the memory-mapped
// debug registers of its System Control Space, the Flash Patch and
// Breakpoint unit and the Data Watchpoint and Trace unit, over a memory
// access port.  It identifies the core from the ROM table, halts, steps and
// resumes it through DHCSR, moves its registers through DCRSR and DCRDR,
// allocates FPB and DWT comparators for breakpoints and watchpoints and
// reads the reason of a stop from DFSR and the fault status registers.
#ifndef MORVALEN_ARMV7MDEBUGINTERFACE_H
#define MORVALEN_ARMV7MDEBUGINTERFACE_H

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "TraceRecord.h"

#include "CoreSightDebugInterface.h"

class ARMBreakpoint;
class ARMRegisters;

class ARMv7MDebugInterface : public CoreSightDebugInterface
{
public:
  enum : uint32_t {
    DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u, DCRDR = 0xE000EDF8u, DEMCR = 0xE000EDFCu, DFSR = 0xE000ED30u,
    AIRCR = 0xE000ED0Cu, CPUID = 0xE000ED00u, CFSR = 0xE000ED28u, HFSR = 0xE000ED2Cu, CCR = 0xE000ED14u,
    CLIDR = 0xE000ED78u, VTOR = 0xE000ED08u, FP_CTRL = 0xE0002000u, FP_COMP0 = 0xE0002008u,
    DWT_CTRL = 0xE0001000u, DWT_CYCCNT = 0xE0001004u, DWT_PCSR = 0xE000101Cu, DWT_COMP0 = 0xE0001020u,
    DWT_FUNCTION1 = 0xE0001038u
  };
  // The hooks of the connection: an idle callback of every polling loop,
  // and whether an address lies in memory the program cannot write (a
  // breakpoint above the code region then needs no FPB of version 2).
  struct Host
  {
    std::function<void(const QString &)> output;
    std::function<void()> idle;
    std::function<bool(uint32_t)> readOnlyAt;
    int stopTimeoutMs = 500;
    // The text of the target's get-part-name script; empty without one.
    std::function<QString()> partName;
    // A group of the target log, opened with its title and closed with a
    // result text (empty when it went well); either may be missing.
    std::function<void(const QString &)> beginGroup;
    std::function<void(const QString &)> endGroup;
  };

  ARMv7MDebugInterface(MemoryAccessPort *port, Host host);
  ~ARMv7MDebugInterface() override;

  // ---- Identification ------------------------------------------------------
  // Walks the ROM table (or the listed component bases), names the core,
  // counts the comparators and enables halting debug; throws when no
  // Cortex-M system control space was found.
  void identify(bool enable) override;
  QString coreName() const override { return name; }
  void addComponentBase(uint32_t base) { componentBases.push_back(base); }

  // ---- Run control -----------------------------------------------------------
  bool isHalted() override;
  // Polls DHCSR.S_HALT until the time-out (ms); the idle callback once per
  // try.  The register cache is emptied when it halts.
  bool waitForDebugState(int timeoutMs) override;
  void stop() override;
  void go() override;
  bool stepsInHardware() const override { return true; }
  void step() override;
  bool runToAddress(uint32_t address, int timeoutMs) override;
  void attach() override;
  void pollStopped(bool &stopped) override;
  void prepareReset() override {}
  // SP from the vector table, FPB enabled, every vector catch and TRCENA,
  // the cycle counter, DFSR cleared, then the data-value test.
  void completeReset() override;
  void resetAndHalt(int delayMs) override;
  void disableHaltingDebug() override;
  // Drives the system reset line: level 0 asserts it, 1 releases it.
  void setNSRST(int level) override;
  // 0, or 1 stopped by a data breakpoint, 2 by a vector catch (cause in
  // vectorCatchCause()).
  int stopReason() override;
  uint32_t vectorCatchCause() const override { return catchCause; }
  void setVectorCatch(uint32_t mask) override;
  bool checkVectorCatch() const override { return true; }
  bool takeSample() override;
  uint32_t lastSample() const override { return sample; }
  bool hasCycleCounter() const override { return cycleCounter; }

  // ---- Registers -----------------------------------------------------------------
  void readRegister(int number, ARMRegisters &cache) override;
  void writeRegister(int number, uint32_t value) override;
  // Forgets the registers read since the last halt.
  void invalidateRegisters() override { cachedRegisters = 0; }
  // The whole register state of the halted core in one go (numbers 0-19);
  // false when the connection reads register by register.
  virtual bool readCoreState(uint32_t values[20])
  {
    (void)values;
    return false;
  }

  // ---- Breakpoints -----------------------------------------------------------------
  bool canSetBreakpointAt(uint32_t address, uint32_t length) override;
  // Software breakpoints in memory the program cannot write are pending
  // flash writes.
  bool isReadOnlyMemory(uint32_t address, uint32_t length) override
  {
    return host.readOnlyAt && host.readOnlyAt(address) && host.readOnlyAt(address + length - 1);
  }
  // Failures are DebuggerBreakpointFailure with the reason.
  ARMBreakpoint *setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                       int count, int flags) override;
  void clearHardwareBreakpointState() override;
  uint32_t fpbComparatorValue(uint32_t address, bool enabled) const;
  void enableFPBComparator(int n, uint32_t address);
  void disableFPBComparator(int n, uint32_t address);
  void setDWTComparator(uint32_t base, int n, uint32_t address, uint32_t mask, uint32_t function, uint32_t dataMask,
                        uint32_t dataValue);
  void clearDWTComparator(uint32_t base, int n, uint32_t dataMask);
  bool dwtMatched(uint32_t base, int n);
  void releaseComparator(bool instruction, int n, bool dataValue, bool mtbDwt);

  // ---- Trace set-up ------------------------------------------------------------
  // The trace interface (0 SWO, 1 TracePort, 2 ETB, 3 MTB, 4 none or PC
  // sampling) and the trace IDs of the ETM and the ITM (0: not used).
  void setTraceConfiguration(int type, int etmId, int itmId);
  int traceInterfaceType = 4, etmTraceId = 0, itmTraceId = 0;
  bool etmTraceAvailable() const;
  bool etbTraceSelected() const;
  bool itmTraceAvailable() const;
  bool itmIsSeparate() const;
  bool mtbTraceSelected() const;
  bool mtbDwtPresent() const;
  // The ITM (its bus ID, timestamps 0 none, 1 local, 2 global, the ports
  // enabled and privileged) and the DWT's PC sampling (every sampleInterval
  // cycles, 0 none), exception trace and PC with data trace.
  void configureITM(int busId, int timestampMode, uint32_t enableMask, uint32_t privilegeMask, int sampleInterval,
                    bool exceptionTrace, bool withPC);
  void disableITM();
  // The TPIU: asynchronous NRZ output at baud from the trace clock, or the
  // parallel port of width bits.
  virtual void configureSWO(uint32_t clockHz, uint32_t baud);
  virtual void configureTracePort(int width);
  virtual void stopTrace() {}
  // The MTB: its trace RAM at buffer (0: the MTB's BASE) of size bytes.
  void configureMTB(uint32_t buffer, uint32_t size);
  void stopMTB();
  // The MTB's records as executed instructions and exception entries and
  // returns, oldest first.
  void readMTBTrace(std::vector<TraceRecord> &records);
  // The packets the serial wire output sent since the last call, decoded
  // as ITM packets into the PC samples and records (port 0 text appended
  // to console); false when the adapter captured nothing.
  bool collectSerialWireTrace(QString *console);
  // Bytes of the serial wire output captured elsewhere, decoded the same way.
  void decodeSerialWire(const uint8_t *bytes, size_t count, QString *console);

  // ---- PC samples -------------------------------------------------------------------
  void setPCSampling(int value) { pcSampling = value; }
  int pcSamplingEnabled() const { return pcSampling; }
  void addPCSample(uint32_t time, uint32_t pc);
  // Adds the counts of the samples so far into counts and forgets them;
  // the samples themselves stay until clearPCSamples.
  void takePCSampleCounts(std::map<uint32_t, uint32_t> &counts);
  std::vector<SimulatorTraceRecord> &pcSampleList() { return pcSamples; }
  void clearPCSamples() { pcSamples.clear(); }
  void setStepMode(int value) { stepModeValue = value; }
  int stepMode() const { return stepModeValue; }

  // ---- Tracepoints ------------------------------------------------------------
  // A trace action on the DWT (flags: 0x10000 include, 0x20000 exclude,
  // 0x40000 start, 0x80000 stop, 0x100000 data trace, with the access bits
  // of a breakpoint): start and stop points become ETM events, data trace
  // goes out as ITM packets. Failures are DebuggerBreakpointFailure.
  ARMBreakpoint *setTracepoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                               int flags);
  // A tracepoint's breakpoint going away.
  void forgetTracepoint(const ARMBreakpoint *tracepoint);
  const std::vector<class ARMv7MDataBreakpoint *> &tracepoints() const { return traceList; }
  std::vector<ETMTraceEvent> etmTraceEvents() override;

  int numCodeComparators = 0, numDwtComparators = 0, fpbVersion = 0;
  bool dwtValueMatch = false;
  uint32_t usedCodeComparators = 0, usedDwtComparators = 0, usedMtbDwtComparators = 0;

private:
  void dataValueTest();
  uint32_t regsel(int number) const;

  Host host;
  QString name;
  std::vector<uint32_t> componentBases;
  bool identificationEnabled = false;
  bool cycleCounter = false;
  uint32_t catchCause = 0;
  uint32_t sample = 0;
  uint64_t cachedRegisters = 0;
  uint32_t cachedValues[20] = {};
  int pcSampling = 0;
  int stepModeValue = 0;
  std::vector<SimulatorTraceRecord> pcSamples;
  std::map<uint32_t, uint32_t> pcSampleCounts;
  QElapsedTimer sampleClock;
  uint32_t mtbBuffer = 0;
  std::vector<class ARMv7MDataBreakpoint *> traceList;
  ARMBreakpoint *dataBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                                int flags, bool mtbDwt);
};

#endif
