// CoreSightDebugInterface: the debug layer under the Cortex-M (and later
// Cortex-A/R) debug interfaces.  It walks the CoreSight ROM tables from the
// memory access port's BASE register, identifies each component by its
// component and peripheral identification registers, remembers where the
// core debug block and the trace sources and sinks lie, and writes what it
// finds as lines to the target's messages.  Every access goes through the
// memory access port; a failed access is an error to the caller.
#ifndef MORVALEN_CORESIGHTDEBUGINTERFACE_H
#define MORVALEN_CORESIGHTDEBUGINTERFACE_H

#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "ARMDebugInterface.h"

class MemoryAccessPort;

class CoreSightDebugInterface : public ARMDebugInterface
{
public:
  // How deep ROM tables may nest below the first one.
  enum { maximumROMTableDepth = 8, maximumROMTableEntries = 100 };

  // port is not owned and must outlive the interface; lines go to output.
  CoreSightDebugInterface(MemoryAccessPort *port, std::function<void(const QString &)> output);
  ~CoreSightDebugInterface() override;

  // ---- Word access to the debug components -------------------------------
  virtual bool readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer);
  virtual bool writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data);
  virtual bool readDebugFIFO(uint32_t address, uint32_t count, uint32_t *buffer);
  // Throwing forms: "Cannot read memory at 0x%08x" / "Cannot write memory
  // at 0x%08x".
  void readWords(uint32_t address, uint32_t count, uint32_t *buffer);
  void writeWords(uint32_t address, uint32_t count, const uint32_t *data);
  uint32_t readWord(uint32_t address);
  void writeWordChecked(uint32_t address, uint32_t value);
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data) override;
  uint32_t romTableBase();

  // ---- ARMDebugInterface's memory part -----------------------------------
  void writeWord(uint32_t address, uint32_t value) override { writeWordChecked(address, value); }
  void writeHalfword(uint32_t address, uint32_t value) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t peekWord(uint32_t address) override { return readWord(address); }

  // ---- Components ----------------------------------------------------------
  // Walks one ROM table and the tables below it; a table already being
  // walked, or nested deeper than maximumROMTableDepth, is skipped with a
  // line saying so.
  void walkROMTable(uint32_t base);
  void identifyComponent(uint32_t base);

  // ---- ETM and ETB (register word indices of their architectures) --------
  uint32_t readETMRegister(uint32_t index) { return readWord(etmBase + 4 * index); }
  void writeETMRegister(uint32_t index, uint32_t value) { writeWordChecked(etmBase + 4 * index, value); }
  // The write-back cache of the ETM's registers: a write stores the value
  // and marks it written (the next trace start writes it to the ETM); a
  // read gives the written value, else reads a readable register (only the
  // basic ones unless the ETM says all are), else fails.
  bool readETMCached(uint32_t index, uint32_t &value);
  void writeETMCached(uint32_t index, uint32_t value);
  void setETMBits(uint32_t index, uint32_t bits);
  void clearETMBits(uint32_t index, uint32_t bits);
  // The register is read from the ETM again and not written at the start.
  void forgetETMRegister(uint32_t index);
  bool etmRegisterWritten(uint32_t index) const { return index < 1024 && etmWritten[index]; }
  bool etmRegisterReadable(uint32_t index) const;
  // Start and stop points and data trace of the core's comparators at the
  // next trace start (the core's debug interface fills these).
  struct ETMTraceEvent
  {
    int watchpoint = 0;
    bool start = false, stop = false, include = false, exclude = false, data = false;
  };
  virtual std::vector<ETMTraceEvent> etmTraceEvents() { return {}; }
  uint32_t readETBRegister(uint32_t index) { return readWord(etbBase + 4 * index); }
  void writeETBRegister(uint32_t index, uint32_t value) { writeWordChecked(etbBase + 4 * index, value); }
  // Reads ETMIDR (ETMCCR bit 31) and unlocks the ETM: the version number
  // (4 ETMv2.0 ... 10 ETMv3.4, 11 later), 0-3 for ETMv1.
  int identifyETM();
  // Programs the ETM with the cache, the trace ID, the port width (0 keeps
  // it) and the core's start and stop events, and starts it.
  void startETM(int portWidth, int traceId, bool timestamps = false);
  void stopETM();
  // ETB capture: start with the trigger position (percent) and formatter
  // control; the read-out gives the captured words, oldest first (capture
  // is stopped for it and started again when it was on).
  virtual void startETBCapture(int triggerPercent, uint32_t formatterControl);
  virtual void stopETBCapture();
  virtual std::vector<uint32_t> readETBCapture();
  int etmVersion = 0;
  bool etmV3 = false, allETMRegistersReadable = false, canClearPortBits = true, syncFrequencyWidened = false;
  uint32_t etmCCR = 0, etmCCER = 0, etmIDR = 0, etmSCR = 0;
  int numAddressPairs = 0, numDataComparators = 0;

  int coreKind = 0;
  // The core debug component the ROM table named ("Cortex-A9",
  // "Cortex-M3"); empty when it named none.
  QString detectedCore;
  // What an identification that found the wrong core or none says after
  // "Detected core type doesn't agree with debug interface type project
  // property".
  QString detectedCoreText() const;
  uint32_t coreDebugBase = 0, etmBase = 0, etbBase = 0, itmBase = 0, funnelBase = 0, tpiuBase = 0, stmBase = 0,
           mtbBase = 0, mtbDwtBase = 0;
  bool etbIsCoreSightETB = false;

protected:
  void output(const QString &line) { if (out) out(line); }
  MemoryAccessPort *port;

private:
  void walk(uint32_t base, int depth);
  void identify(uint32_t base, int depth);
  std::function<void(const QString &)> out;
  std::set<uint32_t> walking;
  void setProgrammingBit();
  void clearProgrammingBit();
  uint32_t etmCache[1024] = {};
  bool etmWritten[1024] = {};
  uint32_t etmControl = 0;
};

#endif
