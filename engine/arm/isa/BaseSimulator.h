// The common base of the two simulated machines: the register set the
// machine's simulator executes on, and the memory bridge to the memory
// plug-in.
//
// Two families of access sit on the plug-in:
//  * debugger accesses (downloads, memory windows): never notify data
//    breakpoints or raise simulated exceptions; reads that fail return the
//    fill patterns 0xCD, 0xCDCD, 0xCDCDCDCD and false, writes that fail
//    throw HException;
//  * core accesses (the loads and stores of simulated instructions):
//    answer false on failure and notify data breakpoints on success, with
//    the machine's unaligned-access policy.
// Without a plug-in every access fails; none ever reaches host memory.
#ifndef MORVALEN_BASESIMULATOR_H
#define MORVALEN_BASESIMULATOR_H

#include <cstdint>

#include "ARMSimulatorMemoryInterface.h"
#include "ARMRegisters.h"

class BaseSimulator
{
public:
  // armState: the numbering of the register set, ARM state (the ARM
  // machine) or M profile (the Cortex-M machine), whatever the process-wide
  // flag says.  memory is not owned (the target interface owns the plug-in).
  BaseSimulator(bool armState, ARMSimulatorMemoryInterface *memory, bool bigEndian);
  virtual ~BaseSimulator();

  BaseSimulator(const BaseSimulator &) = delete;
  BaseSimulator &operator=(const BaseSimulator &) = delete;

  // ---- Debugger accesses ------------------------------------------------------
  virtual bool debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer);
  // Throws "Simulator memory write 0x%08x-0x%08x failed".
  virtual bool debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer);
  virtual bool debugReadHalfword(uint32_t address, uint32_t &value);
  // Throws "Simulator memory write short 0x%08x failed".
  virtual bool debugWriteHalfword(uint32_t address, uint32_t value);
  virtual bool debugReadWord(uint32_t address, uint32_t &value);
  // Throws "Simulator memory write word 0x%08x failed".
  virtual bool debugWriteWord(uint32_t address, uint32_t value);

  // ---- The machine's part -------------------------------------------------------
  // Passed to the machine's simulator for its data breakpoints.
  virtual void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) = 0;
  // True when an unaligned access must fail.
  virtual bool refuseUnalignedAccess(uint32_t address) = 0;
  // True when an unaligned access is carried out byte by byte (else the
  // address is rounded down).
  virtual bool supportsUnalignedAccess() = 0;

  // ---- Core accesses --------------------------------------------------------------
  bool coreWriteByte(uint32_t address, uint32_t value);
  bool coreWriteHalfword(uint32_t address, uint32_t value);
  bool coreWriteWord(uint32_t address, uint32_t value);
  bool coreReadByte(uint32_t address, uint32_t &value);
  bool coreReadHalfword(uint32_t address, uint32_t &value);
  bool coreReadWord(uint32_t address, uint32_t &value);
  // Instruction fetch at the aligned address; no data breakpoints.
  bool coreFetchHalfword(uint32_t address, uint32_t &value);
  bool coreFetchWord(uint32_t address, uint32_t &value);
  // The plug-in's interrupt request: 0 none, 1 IRQ, 2 FIQ.
  int pollMemoryInterrupt(uint32_t cycleCount);

  ARMRegisters registers;
  ARMSimulatorMemoryInterface *memory; // not owned
  uint8_t bigEndian;
};

#endif
