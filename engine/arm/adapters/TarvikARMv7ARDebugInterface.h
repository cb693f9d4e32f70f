// TarvikARMv7ARDebugInterface: the Cortex-A/R debug interface on the
// native engine: the ARMv7 debug registers reached through the ADIv5
// debug port and the APB-AP that holds the core's debug block, and the
// system memory through the AHB-AP beside it.
//
// Memory goes through the AHB-AP when the DAP has one apart from the
// debug block's access port, unless the regions given by "use_adiv5_AHB"
// say otherwise for the address and unit size: the first region holding
// the address decides by its access-size mask (bit 0 bytes, bit 1
// halfwords, bit 2 words).  Everything else goes through the core (LDC
// and STC p14 in Debug state).  The AHB-AP does not see the core's
// caches: while the core is halted with its data cache on, the lines of a
// read are cleaned first and those of a write cleaned and invalidated
// first; after a write with the instruction cache on its lines are
// invalidated there and the branch predictor is flushed.  While the core
// runs no upkeep can be done and the bus's view is what is read.
//
// An adapter with Cortex-A/R operations of its own in the engine table
// (the ZephConnect command protocol) gets the core's instruction
// sequences as those operations: the APB-AP is put in bank 1 (TAR = the
// debug base + 0x80, so that its banked registers 0x0, 0x4, 0x8 and 0xC
// reach DBGDTRRX, DBGITR, DBGDSCR and DBGDTRTX) and the registers, the
// instructions and the memory through the core go as one operation each;
// after every memory operation sticky aborts in DBGDSCR are cleared
// through DBGDRCR and the access fails.  Other adapters keep the debug
// register sequences of the architecture.
#ifndef MORVALEN_TARVIKARMV7ARDEBUGINTERFACE_H
#define MORVALEN_TARVIKARMV7ARDEBUGINTERFACE_H

#include <vector>

#include "ARMv7ARDebugInterface.h"
#include "TarvikADIv5DebugInterface.h"

class TarvikARMv7ARDebugInterface : public TarvikADIv5DebugInterface, public ARMv7ARDebugInterface
{
public:
  // state is not owned.
  TarvikARMv7ARDebugInterface(ARMDState *state, TarvikADIv5DebugInterface::Host adiHost,
                              ARMv7ARDebugInterface::Host host);
  // The debug port connect, then the core's identification.
  void connect(bool open, bool assertReset);
  TarvikADIv5DebugInterface &port() { return *this; }
  uint32_t idcode() override { return TarvikADIv5DebugInterface::idcode(); }
  void setNTRST(int level) override { armdState->operations.ARMD_setNTRST(armdState, level); }
  void resetDebugInterface() override;
  void runTestIdle() override { armdState->operations.ARMD_runTestIdle(armdState); }
  ARMv7ARDebugInterface &core() { return *this; }

  // ---- The debug block through the APB-AP -------------------------------------------
  bool readDebugWords(uint32_t address, uint32_t count, uint32_t *buffer) override;
  bool writeDebugWords(uint32_t address, uint32_t count, const uint32_t *data) override;
  bool readDebugFIFO(uint32_t address, uint32_t count, uint32_t *buffer) override;
  // The APB-AP's BASE (the AHB-AP's when the DAP has no APB-AP).
  uint32_t baseRegister() override;

  // ---- Memory: the AHB-AP or the core -------------------------------------------------
  struct AHBRegion
  {
    uint32_t mask, first, last;
  };
  const std::vector<AHBRegion> &ahbRegions() const { return regions; }
  // A region start ... start + length - 1, or the whole address space
  // when not ranged; a region with the same bounds takes the new mask.
  bool useAHBRegion(uint32_t mask, bool ranged, uint32_t start, uint32_t length) override;
  // Whether an access of unitSize (1, 2 or 4) bytes at address goes
  // through the AHB-AP.
  bool usesSystemBus(uint32_t address, uint32_t unitSize) const override;
  // unitSize 2: halfwords; otherwise words where aligned, partial words at
  // the ends.
  bool readSystemBus(uint32_t address, uint32_t length, uint8_t *buffer, uint32_t unitSize) override;
  bool writeSystemBus(uint32_t address, uint32_t length, const uint8_t *data, uint32_t unitSize) override;
  // "use_adiv5_AHB" (mask, whole address space), "set_adiv5_AHB_ap_num",
  // "set_adiv5_APB_ap_num", "set_adiv5_CSYSPWRUP", "max_ap_num".
  bool setDebugInterfaceProperty(const QString &name, uint32_t value) override;

  // ---- The core through the adapter's Cortex-A/R operations ---------------------------
  // Whether the engine table's Cortex-A/R operations are the adapter's
  // own rather than the engine's defaults.
  bool adapterRunsCoreSequences() const;
  void executeARMInstruction(uint32_t opcode) override;
  uint32_t readARMRegister(int n) override;
  void writeARMRegister(int n, uint32_t value) override;
  void readARMRegisters(uint32_t mask, uint32_t *out) override;
  bool readMemoryWords(uint32_t address, uint32_t count, uint32_t *buffer) override;
  bool writeMemoryWords(uint32_t address, uint32_t count, const uint32_t *data) override;
  bool readMemoryBytes(uint32_t address, uint32_t count, uint8_t *buffer) override;
  bool writeMemoryBytes(uint32_t address, uint32_t count, const uint8_t *data) override;

private:
  // The APB-AP in bank 1 over the core's transfer registers.
  void enterBank1();
  uint32_t readBank1DebugRegister(int index);
  void writeBank1DebugRegister(int index, uint32_t value);
  // After a memory operation through the core: false (with the sticky
  // aborts cleared) when DBGDSCR holds any.
  bool clearStickyAborts();
  template <typename Op> bool coreMemory(Op op);
  void enterAPBBank0();
  void enterAHB();
  bool bigEndian() const { return (armdState->configFlags & ARMD_BigEndian) != 0; }
  // The cache upkeep around an AHB-AP access of [address, address + length).
  void beforeAHBRead(uint32_t address, uint32_t length);
  uint32_t beforeAHBWrite(uint32_t address, uint32_t length);
  void afterAHBWrite(uint32_t address, uint32_t length, uint32_t sctlr);
  void eachLine(uint32_t address, uint32_t length, int crm, int op2);

  std::vector<AHBRegion> regions;
  bool apbBank0Mode = false;
  bool bank1Mode = false;
};

#endif
