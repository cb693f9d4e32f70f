// ARM11ScanChainModel: an ARM1136 as a JTAG adapter sees it, for the
// tests: the TAP with its 5-bit instruction register (EXTEST 0, SCAN_N 2,
// RESTART 4, HALT 8, INTEST 0xC, ITRSEL 0x1D, IDCODE 0x1E, BYPASS 0x1F)
// and the debug scan chains in front of the simulated ARM machine:
//   0  the debug ID register (40 bits, the value in 31:0),
//   1  DSCR (32 bits; INTEST reads, EXTEST writes),
//   4  ITR (33 bits: the instruction in 31:0, InstCompl out in bit 32),
//   5  DTR (34 bits: the word in 31:0, bit 32 the last instruction
//      complete, bit 33 set when the word moves; INTEST takes the
//      core's wDTR, EXTEST gives the core's rDTR),
//   7  the debug registers (40 bits: bit 0 write, 32:1 the value, 39:33
//      the register; the next capture shows the register read).
// HALT through Run-Test/Idle requests a halt, RESTART restarts the core,
// and an instruction in the ITR executes when Run-Test/Idle passes (with
// ITRSEL or INTEST on chain 4) while the core is halted and DSCR bit 13 is
// set; a DTR access (chain 5) that passes Run-Test/Idle issues it again;
// LDC and STC p14, c5 move memory through the DTR.  DSCR: 0 halted, 1 restarted, 5:2 method of entry, 13 execute ARM
// instruction enable, 14 halting mode, 29 wDTRfull, 30 rDTRfull.
//
// Time passes while the core runs only when the debugger reads DSCR.
#ifndef MORVALEN_ARM11SCANCHAINMODEL_H
#define MORVALEN_ARM11SCANCHAINMODEL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ARMDState.h"
#include "TapModel.h"

class ARMSimulatorMemoryRegions;
class ARMBaseSimulator;

class ARM11ScanChainModel : public ARMDPinPort, private FiveBitTap
{
public:
  enum : uint32_t { idcodeValue = 0x07B36F0Fu, didrValue = 0x15110004u };
  struct Options
  {
    std::string memory = "RAM;0x0;0x100000";
    uint32_t quantum = 500;
    bool neverHalts = false;
    // A core that stays in Debug state when asked to restart.
    bool neverRestarts = false;
  };
  ARM11ScanChainModel();
  explicit ARM11ScanChainModel(const Options &options);
  ~ARM11ScanChainModel() override;

  int clock(bool tms, bool tdi, bool released) override;
  int level() const override { return tdoLevel; }
  void setNSRST(bool level) override;
  void setNTRST(bool level) override;

  void store(uint32_t address, uint32_t value);
  uint32_t fetch(uint32_t address);
  void advance(uint32_t steps);
  bool halted() const { return isHalted; }
  uint32_t restartAddress() const { return restartPC; }
  const uint32_t *registersAtHalt() const { return haltRegisters; }
  ARMBaseSimulator &machine();
  uint64_t instructionsExecuted() const;
  uint32_t debugRegister(int n) const;

  class Machine;
  void dataAccess(uint32_t address, uint32_t size, bool isRead);

private:
  uint32_t resetInstruction() const override { return 0x1E; }
  void captureDR() override;
  void updateDR() override;
  void enteredRunTestIdle() override { runTestIdle(); }
  void runTestIdle();
  int drLength() const;
  int currentChain() const;
  void halt(uint32_t method, uint32_t next);
  void executeInstruction(uint32_t word);
  uint32_t dscr() const;

  Options opts;
  std::unique_ptr<ARMSimulatorMemoryRegions> memory;
  std::unique_ptr<Machine> sim;
  int chain = 0;
  bool inReset = false;

  bool isHalted = false, restarted = true, haltRequest = false, watchHit = false, itrPending = false;
  uint32_t moe = 0, restartPC = 0, dscrControl = 0, itr = 0, vcr = 0;
  uint32_t bvr[6] = {}, bcr[6] = {}, wvr[2] = {}, wcr[2] = {};
  uint32_t chain7Address = 0, chain7Data = 0;
  uint32_t haltRegisters[17] = {};
  uint32_t lastPC = 0;
};

#endif
