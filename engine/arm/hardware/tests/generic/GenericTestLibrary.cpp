// A generic debug library for the tests: the adapter side of the generic
// target interface served by a Cortex-M model inside the library.  It
// defines a few properties of its own, programs "flash" by writing the
// model's memory and keeps a KWN console of its own.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ARMBaseSimulator.h"
#include "ARMGenericDebugInterface.h"
#include "ARMRegisters.h"
#include "ARMSimulatorMemoryRegions.h"
#include <memory>
#include "CortexMDebugModel.h"
#include "GenericTestState.h"
#include "GenericTestCortexA.h"

namespace {

// Shared by the library object, the ARM chip and the test. Nothing in this file resets it between
// library objects, and the Cortex-A mode keeps its records in a state of its own.
GenericTestState state;

// DBGKEY has to accompany a DHCSR write; the core ignores one whose upper halfword lacks the key.
enum : uint32_t { DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u, DCRDR = 0xE000EDF8u, DEMCR = 0xE000EDFCu, DBGKEY = 0xA05F0000u };

// An ARM1136 behind the library's probe: the simulated machine, its RAM
// and the ARM11 debug registers the probe reads and writes (DIDR 0, DSCR
// 1 with halted in bit 0 and the method of entry in 5:2, VCR 7, BVR/BCR
// 64+n/80+n, WVR/WCR 96+n/112+n).  Breakpoint register pairs halt the core
// before an instruction whose address matches (ARM state: byte address
// select 0xF); time passes while the probe asks whether it halted or
// reads DSCR.
class ARM11Chip
{
public:
  class Machine final : public ARMBaseSimulator
  {
  public:
    Machine(ARMSimulatorMemoryInterface *memory, bool classic)
        : ARMBaseSimulator(memory, classic ? v4T : v6, classic ? 1 : 9)
    {
    }
  };
  // classic: an ARM7TDMI with its EmbeddedICE registers instead (0 debug
  // control with DBGRQ in bit 1, 1 debug status with DBGACK in bit 0, 2
  // vector catch, 4 and 5 the comms channel, 8-13 and 16-21 the watchpoint
  // units: address value and mask, data value and mask, control value and
  // mask; a set mask bit ignores the bit, control bit 8 enables, bit 3
  // nOPC is 0 for an instruction fetch).
  explicit ARM11Chip(bool classic = false) : classic(classic)
  {
    const char *argv[] = {"RAM", "0x0", "0x100000"};
    memory.initialise(1, 3, argv);
    sim = std::make_unique<Machine>(&memory, classic);
    sim->stopOnMemoryError = 0;
    sim->reset();
    sim->running = 1;
    // Lets the test reach the machine and its memory directly, without going through the debug
    // interface.
    state.arm11Machine = sim.get();
    state.arm11Memory = &memory;
  }
  ~ARM11Chip()
  {
    state.arm11Machine = nullptr;
    state.arm11Memory = nullptr;
  }
  // Runs at most the given number of instructions and looks for a reason to stop before each one.
  // A stop therefore leaves the PC on the instruction that has not run yet. A halted core does not
  // move at all.
  void advance(uint32_t steps)
  {
    uint32_t *r = sim->registerFile.values;
    for (uint32_t i = 0; i < steps && !halted; ++i) {
      const uint32_t pc = r[15] & ~1u;
      if (classic) {
        // DBGRQ is tested ahead of the breakpoints, so a requested halt is reported with method 0
        // even if a breakpoint also matches.
        if (ice[0] & 2u) {
          halt(0);
          return;
        }
        for (int u = 0; u < 2; ++u) {
          // Unit 0 starts at register 8 and unit 1 at 16. Within a unit, w[0] and w[1] are the
          // address value and mask, w[4] and w[5] the control value and mask.
          const uint32_t *w = ice + 8 + 8 * u;
          const bool fetch = (w[5] & 8u) || !(w[4] & 8u);
          // XOR leaves the differing bits and the mask removes those to ignore: value 0x8000 with
          // mask 3 matches 0x8000 to 0x8003. Only the address and control registers take part in
          // this test.
          if ((w[4] & 0x100u) && fetch && ((pc ^ w[0]) & ~w[1]) == 0) {
            halt(1);
            return;
          }
        }
      }
      // The pass for the resume address applies to this list alone. A watchpoint unit or a
      // breakpoint register pair that matches there stops the core before it has run anything.
      if (std::find(probeBreakpoints.begin(), probeBreakpoints.end(), pc) != probeBreakpoints.end() &&
          !(justResumed && pc == resumedAt)) {
        halt(1);
        return;
      }
      // A pair counts only if it is enabled and selects all four bytes. Control 0x1E7 gives 0xF in
      // bits 8:5 and halts the core, while 0x67 gives 3 and is passed over.
      for (int n = 0; n < 6 && !classic; ++n)
        if ((bcr[n] & 1u) && (pc & ~3u) == (bvr[n] & ~3u) && ((bcr[n] >> 5) & 0xFu) == 0xFu) {
          halt(1);
          return;
        }
      sim->running = 1;
      sim->step();
      // The pass lasts for one instruction, so a loop that returns to the resume address does stop
      // there.
      justResumed = false;
      ++state.arm11Executed;
    }
  }
  // The method becomes the entry field in DSCR bits 5:2. After a breakpoint, halt(1), the low bits
  // of DSCR read 5; after a request, halt(0), they read 1.
  void halt(uint32_t method)
  {
    halted = true;
    moe = method;
  }
  // Gives false for a register the chip lacks. Reading the status register (1 on both kinds of
  // chip) first lets a running core advance, so a host that polls it is what makes time pass.
  bool readDebug(uint32_t reg, uint32_t &v)
  {
    // The ETM's registers are numbered from 4096 and the ETB's from 8192, which keeps them apart
    // from the EmbeddedICE numbers.
    if (classic && reg >= 4096 && reg < 4096 + 128) {
      v = etm[reg - 4096];
      return true;
    }
    if (classic && reg >= 8192 && reg < 8192 + 128) {
      if (reg == 8196) {
        // ETB register 4 is the RAM data and 5 the read pointer. With the pointer at 2, a read
        // returns word 2 and leaves the pointer at 3; beyond the captured words it returns 0.
        const uint32_t at = etb[5]++;
        v = at < state.etbRAM.size() ? state.etbRAM[at] : 0;
      } else {
        v = etb[reg - 8192];
      }
      return true;
    }
    if (classic) {
      if (reg >= 32 || (reg > 5 && reg < 8) || (reg > 13 && reg < 16) || reg > 21)
        return false;
      if (reg == 1)
        advance(state.arm11Quantum);
      // The status is put together after the advance, so it shows a stop that this very read
      // brought about. Bit 4 repeats the T bit of the CPSR: a core halted in Thumb state reads
      // 0x11.
      v = reg == 1 ? (halted ? 1u : 0u) | ((sim->registerFile.values[16] & 0x20u) ? 0x10u : 0u) : ice[reg];
      return true;
    }
    // The comma expression in the DSCR branch runs the core for its quantum and then yields true,
    // so the value below reflects the state after the run. The low six bits come from the halt
    // state and the rest from what was last written.
    if (reg == 0)
      v = state.arm11DIDR;
    else if (reg == 1 && (advance(state.arm11Quantum), true))
      v = (halted ? 1u : 0u) | (moe << 2) | (dscrControl & ~0x3Fu);
    else if (reg == 7)
      v = vcr;
    else if (reg >= 64 && reg < 70)
      v = bvr[reg - 64];
    else if (reg >= 80 && reg < 86)
      v = bcr[reg - 80];
    else if (reg >= 96 && reg < 98)
      v = wvr[reg - 96];
    else if (reg >= 112 && reg < 114)
      v = wcr[reg - 112];
    else
      return false;
    return true;
  }
  bool writeDebug(uint32_t reg, uint32_t v)
  {
    // Logged before the register number is checked, so refused writes are in the list too.
    state.arm11Writes.emplace_back(reg, v);
    if (classic && reg >= 4096 && reg < 4096 + 128) {
      etm[reg - 4096] = v;
      return true;
    }
    // The ETB's RAM data register is left out, so a write to 8196 reaches the EmbeddedICE range
    // check below and is refused.
    if (classic && reg >= 8192 && reg < 8192 + 128 && reg != 8196) {
      etb[reg - 8192] = v;
      return true;
    }
    if (classic) {
      // Accepts registers 0, 2 to 5, 8 to 13 and 16 to 21. Register 1 is status, which readDebug
      // works out afresh each time.
      if (reg >= 32 || reg == 1 || (reg > 5 && reg < 8) || (reg > 13 && reg < 16) || reg > 21)
        return false;
      ice[reg] = v;
      return true;
    }
    // The low six bits are dropped because readDebug builds them from the halt state and the
    // method of entry.
    if (reg == 1)
      dscrControl = v & ~0x3Fu;
    else if (reg == 7)
      vcr = v;
    else if (reg >= 64 && reg < 70)
      bvr[reg - 64] = v;
    else if (reg >= 80 && reg < 86)
      bcr[reg - 80] = v;
    else if (reg >= 96 && reg < 98)
      wvr[reg - 96] = v;
    else if (reg >= 112 && reg < 114)
      wcr[reg - 112] = v;
    else
      return false;
    return true;
  }
  // The register set (the debugger's numbering is the machine's).
  void haltRegisters(uint32_t *values)
  {
    // A core that has already stopped keeps its method of entry, so fetching the registers after a
    // breakpoint does not hide why it stopped.
    if (!halted)
      halt(0);
    std::copy(sim->registerFile.values, sim->registerFile.values + ARMRegisters::valueCount, values);
  }
  // Takes the full register set and lets the core go. Without a step no instruction runs here;
  // that happens in advance, when the host next polls.
  void restart(const uint32_t *values, bool step)
  {
    std::copy(values, values + ARMRegisters::valueCount, sim->registerFile.values);
    // The registers are copied in behind the machine's back, so instructions fetched for the old
    // PC must go.
    sim->emptyPrefetch();
    halted = false;
    moe = 0;
    resumedAt = values[15] & ~1u;
    justResumed = true;
    if (step) {
      // The step runs its instruction at once and does not go through advance, so no breakpoint
      // can hold it back. It ends halted with method 0.
      sim->running = 1;
      sim->step();
      ++state.arm11Executed;
      halt(0);
    }
  }
  bool classic;
  uint32_t ice[32] = {}, etm[128] = {}, etb[128] = {};
  // The probe's own breakpoints (when the library handles them): the core
  // stops before an instruction at one of these addresses.
  std::vector<uint32_t> probeBreakpoints;
  // Declared before the machine, which holds a pointer to it: members are destroyed in reverse
  // order, so the memory outlives its user.
  ARMSimulatorMemoryRegions memory;
  std::unique_ptr<Machine> sim;
  bool halted = false;
  // The address the core was restarted at: a probe breakpoint there does
  // not stop it before its first instruction.
  uint32_t resumedAt = 0xFFFFFFFFu;
  bool justResumed = false;
  uint32_t moe = 0, dscrControl = 0, vcr = 0, bvr[6] = {}, bcr[6] = {}, wvr[2] = {}, wcr[2] = {};
};

// Stands for two kinds of target behind one interface. A Cortex-M model exists from the start, and
// selecting an older ARM core adds an ARM11Chip, which methods serving both test for first.
// Results are 1 for success and 0 for failure, with the text left in error for lastError.
class TestLibrary final : public ARMGenericDebugInterface
{
public:
  TestLibrary()
  {
    ++state.allocations;
    state.model = &model;
    // Stack pointer, reset, NMI and hard fault vectors. The odd values mark Thumb code, so 0x101
    // starts the core at 0x100 and the two exceptions go to 0x200.
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    // A Thumb branch to itself. With it at both addresses the core stays in a known place until a
    // test loads code of its own.
    const uint16_t loop = 0xE7FE;
    model.writeBytes(0x100, 2, reinterpret_cast<const uint8_t *>(&loop));
    model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
    // The reset comes after the memory is filled, because the core takes its stack pointer and PC
    // from the vector table at reset.
    model.setSystemReset(true);
    model.setSystemReset(false);
  }
  ~TestLibrary() { state.model = nullptr; }

  bool isAvailable() override { return true; }
  const char *implementation() override { return "generic test library"; }
  // Has to run before open, which reads the mode property and sets the serial number through the
  // handles obtained here.
  void setHelpers(ARMGenericDebugInterfaceHelpers *h) override
  {
    helpers = h;
    mode = h->defineEnumerationProperty("test_mode", "Normal;Refuse", "Test", "Test Mode", "How the probe answers.",
                                        "Normal", 0);
    h->defineIntegerProperty("test_speed", 0, 1000, "kHz", "Fastest", "Test", "Test Speed", "The probe's clock.", 100,
                             1);
    serial = h->defineInfoText("Test", "Probe Serial", "The probe's serial number.");
    state.definedProperties = {"test_mode", "test_speed"};
  }
  const char *lastError() override { return error.c_str(); }
  int attachedDeviceCount() override { return 1; }
  bool hasConnectionParameter() override { return false; }
  const char *connectionParameterDescription() override { return ""; }
  const char *connectionParameterValue(int) override { return nullptr; }
  int adapterFlag(int *value, int) override
  {
    *value = 1;
    return 1;
  }
  int open(const char *parameter, int useSWD) override
  {
    // A test makes the connection fail by setting the property to Refuse. A null text counts as
    // normal, and a refused call leaves opened and the recorded parameters unchanged.
    const char *m = helpers->propertyText(mode);
    if (m && std::strcmp(m, "Refuse") == 0) {
      error = "the test probe refused the connection";
      return 0;
    }
    state.useSWD = useSWD;
    state.openParameter = parameter ? parameter : "";
    ++state.opened;
    connectedNow = true;
    helpers->setPropertyText(serial, "TP-0001");
    return 1;
  }
  void close() override { connectedNow = false; }
  bool resetAndStopAvailable(int) override { return state.resetAndStopOffered; }
  int resetAndStop(int delay) override
  {
    state.resetDelays.push_back(delay);
    if (arm11) {
      // The machine reset and held before its first instruction.
      arm11->sim->reset();
      arm11->halt(0);
      return 1;
    }
    // Reset with the reset vector caught: the core stops at its first
    // instruction.
    model.writeWord(DEMCR, 0x01000001u);
    model.writeWord(DHCSR, DBGKEY | 1u);
    model.setSystemReset(true);
    model.setSystemReset(false);
    return model.halted() ? 1 : failed(false);
  }
  int setNSRST(int level) override
  {
    // Active low, as on the wire: level 0 holds the model in reset. Only the Cortex-M model is
    // wired to this line.
    model.setSystemReset(level == 0);
    return 1;
  }
  bool jtagFrequencyAvailable(uint32_t, int) override { return false; }
  void setJTAGFrequency(uint32_t) override {}
  bool jtagAvailable() override { return false; }
  int shiftBits(const uint8_t *, const uint8_t *tms, uint8_t *, int count) override
  {
    state.shifts.emplace_back(count, tmsBitsOf(tms, count));
    return 1;
  }
  int scan(int, int, int, int, const uint8_t *, uint8_t *) override { return 0; }
  uint32_t selectDevice(const char *, int coreCode, int littleEndian, int irPre, int irPost, int drPre,
                        int drPost) override
  {
    state.coreCode = coreCode;
    state.littleEndian = littleEndian;
    state.selectPads = {irPre, irPost, drPre, drPost};
    // Core codes 0 to 7 give the ARM7TDMI with EmbeddedICE and 8 to 11 the ARM1136. For any other
    // code no chip is created here.
    if (coreCode >= 0 && coreCode <= 11)
      arm11 = std::make_unique<ARM11Chip>(coreCode < 8);
    return state.idcode;
  }
  int writeDebugRegisters(uint32_t reg, int count, const uint32_t *values, int, uint32_t *) override
  {
    // The tests run from left to right, so writeDebug is reached only with a chip present and
    // exactly one value to write.
    if (!arm11 || count != 1 || !arm11->writeDebug(reg, values[0])) {
      error = "the test probe has no such debug register";
      return 0;
    }
    return 1;
  }
  int readDebugRegisters(uint32_t reg, int count, uint32_t *values, int, uint32_t *) override
  {
    state.debugReads.emplace_back(reg, count);
    if (arm11) {
      // Only the ETB's RAM data register reads a block.
      if (count < 1 || (count != 1 && reg != 8196)) {
        error = "the test probe has no such debug register";
        return 0;
      }
      // The register number stays the same through a block: the ETB moves its own read pointer on
      // with each read, so successive values are successive words.
      for (int i = 0; i < count; ++i)
        if (!arm11->readDebug(reg, values[i])) {
          error = "the test probe has no such debug register";
          return 0;
        }
      return 1;
    }
    // The BASE register of access port 0 (the model's only one).
    if (reg != 0xF8 || count != 1)
      return 0;
    values[0] = model.baseRegister();
    return 1;
  }
  // The core's debug registers through the model's system control space:
  // halted with C_HALT, registers 0-18 and 20 (CONTROL and the masks, as
  // 19) through DCRSR and DCRDR.
  int halt(uint32_t *registers) override
  {
    ++state.halts;
    if (arm11) {
      arm11->haltRegisters(registers);
      return 1;
    }
    // The value 3 is C_DEBUGEN with C_HALT. A core that is already halted is left alone.
    if (!model.halted())
      model.writeWord(DHCSR, DBGKEY | 3u);
    if (!model.halted())
      return failed(false);
    for (int i = 0; i < 20; ++i) {
      // Writing the selector to DCRSR makes the core put that register into DCRDR, so the selector
      // has to come before the read.
      model.writeWord(DCRSR, i == 19 ? 20u : uint32_t(i));
      if (!model.readWord(DCRDR, registers[i]))
        return failed(false);
    }
    return 1;
  }
  int restart(const uint32_t *registers, int singleStep) override
  {
    ++state.restarts;
    state.lastStep = singleStep;
    if (arm11) {
      arm11->restart(registers, singleStep != 0);
      return 1;
    }
    // Kept for the test on the Cortex-M path only; the ARM chip has taken its registers and
    // returned above.
    std::copy(registers, registers + 20, state.restartRegisters);
    for (int i = 0; i < 20; ++i) {
      // The reverse of the order in halt: the data must wait in DCRDR before DCRSR starts the
      // transfer, with bit 16 asking for a write to the core register.
      model.writeWord(DCRDR, registers[i]);
      model.writeWord(DCRSR, (i == 19 ? 20u : uint32_t(i)) | 0x10000u);
    }
    // The value 0xD is C_DEBUGEN, C_STEP and C_MASKINTS, so the step is not diverted into an
    // interrupt handler. The value 1 keeps debug enabled and lets the core run by dropping C_HALT.
    model.writeWord(DHCSR, DBGKEY | (singleStep ? 0xDu : 1u));
    return 1;
  }
  int writeMemory(uint32_t address, int count, const uint8_t *bytes, int byteAccess) override
  {
    state.memoryCalls.push_back({'b', true, address, count, byteAccess});
    return rawWrite(address, count, bytes);
  }
  int readMemory(uint32_t address, int count, uint8_t *bytes, int byteAccess) override
  {
    state.memoryCalls.push_back({'b', false, address, count, byteAccess});
    return rawRead(address, count, bytes);
  }
  // The unrecorded part of a byte write. Methods that keep their own record, such as programFlash
  // and writeHalfwords, come here so that a call does not also appear as a byte access.
  int rawWrite(uint32_t address, int count, const uint8_t *bytes)
  {
    if (arm11)
      return failed(arm11->memory.writeBytes(address, uint32_t(count), bytes) != 0);
    return failed(model.writeBytes(address, uint32_t(count), bytes));
  }
  int rawRead(uint32_t address, int count, uint8_t *bytes)
  {
    if (arm11)
      return failed(arm11->memory.readBytes(address, uint32_t(count), bytes) != 0);
    return failed(model.readBytes(address, uint32_t(count), bytes));
  }
  int writeHalfwords(uint32_t address, int count, const uint16_t *h) override
  {
    // The -1 fills the byte access field, which means nothing for halfwords and words. The count
    // stays in units of the call, while rawWrite receives bytes.
    state.memoryCalls.push_back({'h', true, address, count, -1});
    return rawWrite(address, 2 * count, reinterpret_cast<const uint8_t *>(h));
  }
  int readHalfwords(uint32_t address, int count, uint16_t *h) override
  {
    state.memoryCalls.push_back({'h', false, address, count, -1});
    return rawRead(address, 2 * count, reinterpret_cast<uint8_t *>(h));
  }
  int writeWords(uint32_t address, int count, const uint32_t *w) override
  {
    state.memoryCalls.push_back({'w', true, address, count, -1});
    if (arm11)
      return rawWrite(address, 4 * count, reinterpret_cast<const uint8_t *>(w));
    // On the Cortex-M each word is an access of its own, through the same call that reaches the
    // debug registers. A failure stops the loop with the earlier words already written.
    for (int i = 0; i < count; ++i)
      if (!model.writeWord(address + 4u * uint32_t(i), w[i]))
        return failed(false);
    return 1;
  }
  int readWords(uint32_t address, int count, uint32_t *w) override
  {
    state.memoryCalls.push_back({'w', false, address, count, -1});
    if (arm11)
      return rawRead(address, 4 * count, reinterpret_cast<uint8_t *>(w));
    for (int i = 0; i < count; ++i)
      if (!model.readWord(address + 4u * uint32_t(i), w[i]))
        return failed(false);
    return 1;
  }
  int readCoprocessor(int cp, int crn, int crm, int opc1, int opc2, uint32_t *value) override
  {
    state.coprocessorCalls.push_back({false, cp, crn, crm, opc1, opc2, 0});
    // A negative index means this is not a floating-point word. Such registers exist only once
    // written: a read finds the kept value or fails.
    if (modelFloatingPointIndex(cp, crn, crm, opc1, opc2) < 0) {
      const uint32_t key = coprocessorKey(cp, crn, crm, opc1, opc2);
      for (const auto &kept : coprocessorStore)
        if (kept.first == key) {
          *value = kept.second;
          return 1;
        }
      return failedCoprocessor();
    }
    // Null on the Cortex-M, so it may be followed only with an ARM chip present. The index was
    // checked above, so with a chip it points at a real word.
    uint32_t *s = floatingPointWord(cp, crn, crm, opc1, opc2);
    if (arm11) {
      *value = *s;
      return 1;
    }
    const int index = modelFloatingPointIndex(cp, crn, crm, opc1, opc2);
    // DCRSR selectors from 64 up are the single-precision registers. Register 3 with opc2 4 has
    // index 7 and so selector 71, which is S7.
    if (index < 0 || !model.writeWord(DCRSR, uint32_t(64 + index)) || !model.readWord(DCRDR, *value))
      return failedCoprocessor();
    return 1;
  }
  int writeCoprocessor(int cp, int crn, int crm, int opc1, int opc2, uint32_t value) override
  {
    state.coprocessorCalls.push_back({true, cp, crn, crm, opc1, opc2, value});
    if (modelFloatingPointIndex(cp, crn, crm, opc1, opc2) < 0) {
      const uint32_t key = coprocessorKey(cp, crn, crm, opc1, opc2);
      for (auto &kept : coprocessorStore)
        if (kept.first == key) {
          kept.second = value;
          return 1;
        }
      // The first write creates the register, so any combination of fields outside the
      // floating-point words can be written and then read back.
      coprocessorStore.emplace_back(key, value);
      return 1;
    }
    uint32_t *s = floatingPointWord(cp, crn, crm, opc1, opc2);
    if (arm11) {
      *s = value;
      return 1;
    }
    const int index = modelFloatingPointIndex(cp, crn, crm, opc1, opc2);
    // Data first, then the selector with the write bit, as in restart. A failed step skips the
    // ones after it.
    if (index < 0 || !model.writeWord(DCRDR, value) || !model.writeWord(DCRSR, uint32_t(64 + index) | 0x10000u))
      return failedCoprocessor();
    return 1;
  }
  bool traceAvailable(int kind) override { return kind >= 0 && kind < 32 && ((state.traceOffered >> kind) & 1u); }
  int startTrace(int kind, int parameter) override
  {
    state.traceStarts.emplace_back(kind, parameter);
    if (!traceAvailable(kind)) {
      error = "the test probe has no such trace";
      return 0;
    }
    // Two notes of the same kind: traceKind says what is running and goes back to -1 at the stop,
    // while capturedKind stays so that traceData can still deliver afterwards.
    traceKind = capturedKind = kind;
    if (kind == 0) {
      // The chip's ETB, emptied and capturing.
      model.writeWord(etbRegister(CTL), 0);
      // Both pointers go to 0 while capture is off, and only then is it turned on. This makes the
      // new capture start at the first word of the RAM.
      model.writeWord(etbRegister(RWP), 0);
      model.writeWord(etbRegister(RRP), 0);
      model.writeWord(etbRegister(CTL), 1);
    }
    return 1;
  }
  int stopTrace(int kind) override
  {
    state.traceStops.push_back(kind);
    if (kind == 0)
      model.writeWord(etbRegister(CTL), 0);
    // Stopping a kind that is not the running one is recorded but leaves the running trace as it
    // is.
    if (kind == traceKind)
      traceKind = -1;
    return 1;
  }
  // SWO: what the model's serial wire output sent, a byte per word (what
  // was captured stays after the stop).
  void traceData(uint32_t **words, int *count) override
  {
    *words = nullptr;
    *count = 0;
    std::vector<uint32_t> out;
    // Serial wire output is used up by reading, so a second call delivers only what was sent
    // since. The trace port words come from the test and are handed out anew each time. Before the
    // first successful start the caller gets null and 0.
    if (capturedKind == 1)
      out = serialWireWords();
    else if (capturedKind == 0)
      out = etbWords();
    else if (capturedKind == 2)
      out = state.tracePortWords;
    else
      return;
    // An empty capture allocates nothing and is not counted as a buffer handed out.
    if (out.empty())
      return;
    *words = new uint32_t[out.size()];
    std::copy(out.begin(), out.end(), *words);
    *count = int(out.size());
    ++state.traceBuffersOut;
  }
  void releaseTraceData(uint32_t *words) override
  {
    if (words)
      ++state.traceBuffersReleased;
    // Matches the new[] in traceData; deleting null does nothing.
    delete[] words;
  }
  bool canProgramFlash() override { return true; }
  // The chip's flash is the first 256 KB of the model's memory: erased,
  // it reads as 0xFF.
  int eraseChip() override
  {
    // Counts requests, including refused ones.
    ++state.chipErases;
    if (state.refuseErase) {
      error = "the test probe cannot erase a protected chip";
      return 0;
    }
    const std::vector<uint8_t> erased(flashSize, 0xFF);
    return failed(model.writeBytes(0, flashSize, erased.data()));
  }
  bool isConnected() override { return connectedNow; }
  int programFlash(uint32_t address, int length, const uint8_t *bytes, int last) override
  {
    // The pieces are logged for the test and then written like ordinary memory, so no erase is
    // needed beforehand and bits may go from 0 to 1, unlike in real flash.
    state.programLengths.push_back(length);
    state.programLast.push_back(last);
    return rawWrite(address, length, bytes);
  }
  // As a probe asks: DHCSR's S_HALT, read from the core (which runs on
  // while it is asked).
  bool isHalted() override
  {
    if (arm11) {
      // The ARM chip has no clock of its own, so each poll lets it run for the quantum before the
      // answer is given.
      arm11->advance(state.arm11Quantum);
      return arm11->halted;
    }
    uint32_t dhcsr = 0;
    // Bit 17 is S_HALT. If the register cannot be read, the core counts as running.
    const bool halted = model.readWord(DHCSR, dhcsr) && (dhcsr & 0x20000u);
    // Sampling, a running core's PC from DWT_PCSR goes up with a time.
    uint32_t pc = 0;
    // DWT_PCSR reads 0xFFFFFFFF when it has no sample to give, so that value is dropped and not
    // sent up as an address.
    if (sampling && !halted && model.readWord(0xE000101Cu, pc) && pc != 0xFFFFFFFFu) {
      state.samplesSent.push_back(pc);
      // The time is the number of samples sent so far. It is taken after the append, so the first
      // sample carries 1 and later ones always rise.
      helpers->addPCSample(uint32_t(state.samplesSent.size()), pc);
    }
    // Pushing drains the model's output, so what goes up here will not come again from traceData.
    if (state.pushSWO && traceKind == 1) {
      const std::vector<uint32_t> out = serialWireWords();
      if (!out.empty())
        helpers->decodeSWO(out.data(), int(out.size()));
    }
    return halted;
  }
  bool pcSamplingAvailable(int) override { return state.pcSamplingOffered; }
  void setPCSampling(int enable) override
  {
    state.pcSamplingSet.push_back(enable);
    sampling = enable != 0;
  }
  bool handlesKWN(int, uint32_t) override { return true; }
  void setKWNControlBlock(int, uint32_t) override {}
  int readKWN(int channel, uint8_t *buffer, int size) override
  {
    state.kwnAsked = size;
    // The result -1 says there is nothing to read, both for an empty console and for a channel
    // other than 0.
    if (channel != 0 || state.kwnUp.empty())
      return -1;
    // Takes no more than the buffer holds; the remaining text waits for the next call.
    const int n = std::min(size, int(state.kwnUp.size()));
    std::memcpy(buffer, state.kwnUp.data(), size_t(n));
    state.kwnUp.erase(0, size_t(n));
    // With kwnOverstates set, a read into 64 bytes reports 164. Only the count is inflated: the
    // copy above still stays within the 64.
    return state.kwnOverstates ? size + 100 : n;
  }
  void writeKWN(int channel, const uint8_t *bytes, int count) override
  {
    if (channel == 0)
      state.kwnDown.append(reinterpret_cast<const char *>(bytes), size_t(count));
  }
  void connected() override { ++state.connectedCalls; }
  void disconnecting(int, int) override { ++state.disconnectingCalls; }
  void clearTraceRanges() override {}
  void addTraceRange(uint32_t, int, void *) override {}
  bool handlesBreakpoints() override { return state.handlesBreakpoints; }
  // Execution breakpoints on the model's FPB (comparator per breakpoint,
  // the Thumb address's halfword chosen by bit 1).
  int setExecutionBreakpoint(uint32_t address) override
  {
    if (state.refuseBreakpoints) {
      error = "the test probe has no breakpoint left";
      return 0;
    }
    state.executionBreakpoints.push_back(address);
    if (arm11) {
      // Stored without the Thumb bit because advance compares the list with a PC that has it
      // removed.
      arm11->probeBreakpoints.push_back(address & ~1u);
      return 1;
    }
    const uint32_t a = address & ~1u;
    // The place in the list is the comparator number, and clearExecutionBreakpoint relies on it,
    // so entries must not be moved or removed.
    const uint32_t n = uint32_t(state.executionBreakpoints.size() - 1);
    uint32_t control = 0;
    // Read for the revision in bits 31:28, which decides the comparator format. The write of 3
    // that follows enables the unit and needs bit 1, the key, to take effect.
    model.readWord(0xE0002000u, control);
    model.writeWord(0xE0002000u, 3);
    // Version 2 (FP_CTRL.REV 1) compares any address; version 1 the code
    // region with the halfword in the replace bits.
    const uint32_t comparator =
        (control >> 28) ? (a | 1u) : ((a & 0x1FFFFFFCu) | ((a & 2) ? 0x80000000u : 0x40000000u) | 1u);
    // For a breakpoint at 0xA102, version 2 gets 0xA103, the address with the enable bit. Version
    // 1 gets 0x8000A101: word 0xA100, the upper halfword chosen in bits 31:30, and the enable bit.
    model.writeWord(0xE0002008u + 4 * n, comparator);
    return 1;
  }
  void clearExecutionBreakpoint(uint32_t address) override
  {
    state.clearedExecution.push_back(address);
    if (arm11) {
      auto &list = arm11->probeBreakpoints;
      // Removes every entry for the address, so one clear also undoes a breakpoint that was set
      // twice.
      list.erase(std::remove(list.begin(), list.end(), address & ~1u), list.end());
      return;
    }
    // The given address is compared without its own Thumb bit being stripped, so it has to be
    // even. Writing 0 disables the comparator.
    for (size_t n = 0; n < state.executionBreakpoints.size(); ++n)
      if ((state.executionBreakpoints[n] & ~1u) == address)
        model.writeWord(0xE0002008u + 4 * uint32_t(n), 0);
  }
  int setDataBreakpoint(uint32_t address, uint32_t addressMask, uint32_t value, uint32_t valueMask,
                        int access) override
  {
    if (state.refuseBreakpoints) {
      error = "the test probe has no watchpoint left";
      return 0;
    }
    // Recorded only; neither the model nor the ARM chip gets a watchpoint from this call.
    state.dataBreakpoints.push_back({address, addressMask, value, valueMask, access});
    return 1;
  }
  void clearDataBreakpoint(uint32_t address) override { state.clearedData.push_back(address); }
  void setVectorCatch(uint32_t mask) override
  {
    // The mask is noted for the test and not passed on to the target.
    state.vectorCatch = mask;
    ++state.vectorCatchCalls;
  }
  void stopReason(uint32_t *a, uint32_t *b, uint32_t *c, uint32_t *d) override
  {
    *a = *d = 0;
    *b = state.stopB;
    *c = state.stopC;
  }
  void writeAPWord(int, uint32_t, uint32_t) override {}
  void readAPWord(int, uint32_t, uint32_t *value) override { *value = 0; }
  // The comms channel: what the target sent waits in commUp.
  int commWrite(int count, const uint32_t *words, int, int flag) override
  {
    state.commWrites.emplace_back(count, flag);
    state.commDown.insert(state.commDown.end(), words, words + count);
    return 1;
  }
  int commRead(int count, uint32_t *words, int timeout) override
  {
    state.commReads.emplace_back(count, timeout);
    // Returns at once with what is waiting, possibly 0 words. The timeout is recorded but not
    // waited for, and words beyond the count stay queued.
    const int n = std::min(count, int(state.commUp.size()));
    std::copy(state.commUp.begin(), state.commUp.begin() + n, words);
    state.commUp.erase(state.commUp.begin(), state.commUp.begin() + n);
    return n;
  }


private:
  enum : uint32_t { flashSize = 0x40000u };
  std::vector<uint32_t> serialWireWords()
  {
    std::vector<uint32_t> out;
    uint8_t chunk[1024];
    // Reads until the model has nothing left, widening each byte to a word of its own: 3 bytes
    // sent become 3 words. The output is consumed, so each byte is delivered once.
    while (const size_t n = model.readSerialWireOutput(chunk, sizeof chunk))
      out.insert(out.end(), chunk, chunk + n);
    return out;
  }
  int traceKind = -1, capturedKind = -1;
  // Null while the target is the Cortex-M model; selectDevice fills it, and its presence decides
  // which target a method uses.
  std::unique_ptr<ARM11Chip> arm11;
  // The ETB's registers by word index (RAM depth, status, RAM read data,
  // read pointer, write pointer, control).
  enum : uint32_t { RDP = 1, STS = 3, RRD = 4, RRP = 5, RWP = 6, CTL = 8 };
  // Turns a word index into an address, so CTL (8) lies 0x20 above the ETB's base.
  static uint32_t etbRegister(uint32_t index) { return CortexMDebugModel::ETB_BASE + 4 * index; }
  // What the ETB holds, oldest first: from the write pointer when it
  // filled up (STS.Full), else from 0 to the write pointer.
  std::vector<uint32_t> etbWords()
  {
    uint32_t status = 0, write = 0, depth = 0;
    model.readWord(etbRegister(STS), status);
    model.readWord(etbRegister(RWP), write);
    model.readWord(etbRegister(RDP), depth);
    // A full buffer has wrapped, and its oldest word is the one due to be overwritten next. With a
    // depth of 1024 and the write pointer at 10, reading runs from 10 to 1023 and then from 0 to
    // 9. If it is not full, the words are 0 to 9.
    const uint32_t count = (status & 1u) ? depth : write;
    model.writeWord(etbRegister(RRP), (status & 1u) ? write : 0);
    std::vector<uint32_t> out(count);
    // The loop reads one register over and over: each read of RRD moves the ETB's read pointer to
    // the next word.
    for (uint32_t &w : out)
      model.readWord(etbRegister(RRD), w);
    return out;
  }
  // The ARM machine's word of doubleword register crn (low word at opc2 0,
  // high word at 4): the pair S<2n>, S<2n+1>.
  uint32_t *floatingPointWord(int cp, int crn, int crm, int opc1, int opc2)
  {
    // The result points into the machine's register array, so it must not be kept beyond the life
    // of the chip.
    const int index = modelFloatingPointIndex(cp, crn, crm, opc1, opc2);
    if (!arm11 || index < 0)
      return nullptr;
    return &arm11->sim->s[index];
  }
  static int modelFloatingPointIndex(int cp, int crn, int crm, int opc1, int opc2)
  {
    // Accepts 16 doubleword registers of two words each, giving indexes 0 to 31. Everything else
    // gets -1, which callers treat as a register for coprocessorStore.
    if (cp != 10 || crm != 0 || opc1 != 0 || (opc2 != 0 && opc2 != 4) || crn < 0 || crn > 15)
      return -1;
    return 2 * crn + (opc2 == 4 ? 1 : 0);
  }
  static uint32_t coprocessorKey(int cp, int crn, int crm, int opc1, int opc2)
  {
    // Four bits per field, so that no two registers share a key: cp 15, crn 1, opc2 2 and the rest
    // 0 make 0xF1002.
    return uint32_t(cp & 0xF) << 16 | uint32_t(crn & 0xF) << 12 | uint32_t(crm & 0xF) << 8 |
           uint32_t(opc1 & 0xF) << 4 | uint32_t(opc2 & 0xF);
  }
  // (A vector, not a map: a map's insertion would give the library a
  // unique symbol, and a library with one is never unloaded.)
  std::vector<std::pair<uint32_t, uint32_t>> coprocessorStore;
  int failedCoprocessor()
  {
    error = "the test probe has no such coprocessor register";
    return 0;
  }
  // The argument says whether the access succeeded, despite the name: true gives 1 and leaves the
  // error text alone, false sets it and gives 0.
  int failed(bool ok)
  {
    if (!ok)
      error = "the test probe's memory access failed";
    return ok ? 1 : 0;
  }
  // Runs while the object is being built, so the test must have set these fields before the
  // library is allocated.
  static CortexMDebugModel::Options modelOptions()
  {
    CortexMDebugModel::Options o;
    o.withETB = state.withETB;
    o.etbDepth = state.etbDepth;
    o.coreType = state.modelCoreType;
    // A quantum of 0 leaves the model's own default in place.
    if (state.quantum)
      o.quantum = state.quantum;
    return o;
  }
  CortexMDebugModel model{modelOptions()};
  ARMGenericDebugInterfaceHelpers *helpers = nullptr;
  void *mode = nullptr, *serial = nullptr;
  std::string error;
  bool connectedNow = false;
  bool sampling = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) ARMGenericDebugInterface *AllocateARMGenericDebugInterface()
{
  // Tested ahead of the Cortex-A mode, so it gives null even when that mode is active.
  if (state.allocateNothing)
    return nullptr;
  if (ARMGenericDebugInterface *cortexA = allocateGenericCortexA())
    return cortexA;
  return new TestLibrary;
}

extern "C" __attribute__((visibility("default"))) void ReleaseARMGenericDebugInterface(ARMGenericDebugInterface *i)
{
  // The Cortex-A mode first checks whether the object is its own and deletes it if so. What
  // remains was made as a TestLibrary by the allocation function, which is what the static cast
  // relies on; a null pointer ends in a delete that does nothing.
  if (!releaseGenericCortexA(i))
    delete static_cast<TestLibrary *>(i);
}

// Exported under its plain C name so that a test can find it once the library is loaded. The
// pointer stays valid as long as the library does, with or without an interface object.
extern "C" __attribute__((visibility("default"))) GenericTestState *genericTestState() { return &state; }
