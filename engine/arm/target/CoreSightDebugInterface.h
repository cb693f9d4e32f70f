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
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer);
  void writeMemory(uint32_t address, uint32_t length, const uint8_t *data);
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

  int coreKind = 0;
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
};

#endif
