/*
 * Serves the generic debug interface from a simulated Cortex-A9 debug block, so that a test can
 * drive the host side and then inspect what it asked for. Core control goes through the model's
 * memory-mapped debug registers with debugRead and debugWrite, while the memory operations go
 * straight to the system bus. Calls leave their records in one file-wide state, which also holds
 * the answers and refusals a test has chosen. A failing operation returns 0 and leaves its text
 * for lastError. The state outlives the library object, but its model pointer is good only while
 * that object exists.
 */
#include "GenericTestCortexA.h"
#include "GenericTestState.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ARMBaseSimulator.h"
#include "ARMGenericDebugInterface.h"
#include "ARMRegisters.h"
#include "CortexAV7DebugModel.h"

namespace {

// Nothing in this file clears the records, so counters and lists run on from one library object to
// the next unless the test resets them.
GenericCortexAState state;

// These are word indexes, not byte offsets: debugRead and debugWrite multiply them by 4, so
// DBGDSCR (34) sits at offset 0x88 of the debug block.
enum : uint32_t { DBGITR = 33, DBGDSCR = 34, DBGDTRTX = 35, DBGDRCR = 36, DBGVCR = 7, DBGLAR = 1004 };
// The DBGDSCR bit that lets a word written to DBGITR execute in Debug state. It has to be set
// before the first DBGITR write of a sequence.
enum : uint32_t { ITREN = 1u << 13 };

class CortexALibrary final : public ARMGenericDebugInterface
{
public:
  CortexALibrary() : model(options())
  {
    state.model = &model;
    // The core waits in a loop at its reset vector.
    model.store(0, 0xEAFFFFFEu); // b .
  }
  // The model dies with this object, so the pointer handed to the test is withdrawn first.
  ~CortexALibrary() { state.model = nullptr; }

  bool isAvailable() override { return true; }
  const char *implementation() override { return "generic test library (Cortex-A9)"; }
  void setHelpers(ARMGenericDebugInterfaceHelpers *h) override { helpers = h; }
  const char *lastError() override { return error.c_str(); }
  int attachedDeviceCount() override { return 1; }
  bool hasConnectionParameter() override { return false; }
  const char *connectionParameterDescription() override { return ""; }
  const char *connectionParameterValue(int) override { return nullptr; }
  int adapterFlag(int *value, int) override
  {
    *value = 0;
    return 1;
  }
  int open(const char *, int) override
  {
    connectedNow = true;
    return 1;
  }
  void close() override { connectedNow = false; }

  // ---- Reset -----------------------------------------------------------------------------
  bool resetAndStopAvailable(int) override { return state.resetAndStopOffered; }
  // The delay is recorded and not waited for. Success depends on the model being halted by the
  // time the reset is released, as no instructions are advanced in between.
  int resetAndStop(int delay) override
  {
    state.resetDelays.push_back(delay);
    if (state.refuseReset) {
      error = "the test probe could not reset the core";
      return 0;
    }
    // Reset with the reset vector caught.
    debugWrite(DBGLAR, 0xC5ACCE55u);
    // The CoreSight lock access key. It comes before the DBGVCR write because a locked debug block
    // ignores memory-mapped writes to its registers.
    debugWrite(DBGVCR, 1);
    model.setSystemReset(true);
    model.setSystemReset(false);
    if (!model.halted()) {
      error = "the core did not stop after the reset";
      return 0;
    }
    return 1;
  }
  int setNSRST(int level) override
  {
    state.nsrstLevels.push_back(level);
    // The line is active low: level 0 holds the system in reset and any other level releases it.
    model.setSystemReset(level == 0);
    return 1;
  }

  // ---- JTAG ----------------------------------------------------------------------------------
  bool jtagFrequencyAvailable(uint32_t, int) override { return false; }
  void setJTAGFrequency(uint32_t) override {}
  bool jtagAvailable() override { return false; }
  // Only the clock count and the TMS bits are kept. No data moves, and the output buffer is left
  // as the caller passed it.
  int shiftBits(const uint8_t *, const uint8_t *tms, uint8_t *, int count) override
  {
    state.shifts.emplace_back(count, tmsBitsOf(tms, count));
    return 1;
  }
  int scan(int, int, int, int, const uint8_t *, uint8_t *) override { return 0; }
  uint32_t selectDevice(const char *, int coreCode, int, int, int, int, int) override
  {
    state.coreCode = coreCode;
    return state.idcode;
  }

  // ---- Access ports -----------------------------------------------------------------------------
  // Register 0xFC of an access port (its number in bits 31:24) is its
  // identification register, 0xF8 its BASE.
  int writeDebugRegisters(uint32_t, int, const uint32_t *, int, uint32_t *) override
  {
    error = "the test probe has no such debug register";
    return 0;
  }
  int readDebugRegisters(uint32_t reg, int count, uint32_t *values, int, uint32_t *) override
  {
    // For example 0x010000FC splits into port 1 and register 0xFC. The limit of 16 keeps the port
    // inside the arrays of the state.
    const int ap = int(reg >> 24);
    if (count != 1 || ap >= 16 || ((reg & 0xFFu) != 0xFC && (reg & 0xFFu) != 0xF8)) {
      error = "the test probe has no such debug register";
      return 0;
    }
    if ((reg & 0xFFu) == 0xFC) {
      state.idrReads.push_back(ap);
      values[0] = state.apIDR[ap];
      return 1;
    }
    state.baseReads.push_back(ap);
    // 0xFFFFFFFF is the BASE value for a port without debug components. The APB port is tested
    // first, so it wins if a test gives both roles the same number.
    values[0] = ap == state.apbPort ? model.baseRegister() : ap == state.ahbPort ? 0xFFFFFFFFu : 0;
    return 1;
  }
  void writeAPWord(int ap, uint32_t address, uint32_t value) override
  {
    if (ap < 0 || ap >= 16)
      return;
    // Counted before the port is matched, so transfers to a port with nothing behind it show up
    // too.
    ++state.apWrites[ap];
    if (ap == state.apbPort) {
      model.writeWord(address, value);
    } else if (ap == state.ahbPort) {
      state.ahbWriteAddresses.push_back(address);
      model.systemBus().writeWord(address, value);
      // The write may have replaced an instruction the machine had already fetched. Without
      // dropping the prefetch, the old instruction could still run, for instance where a
      // breakpoint instruction was just put in.
      model.machine().emptyPrefetch();
    }
  }
  void readAPWord(int ap, uint32_t address, uint32_t *value) override
  {
    *value = 0;
    if (ap < 0 || ap >= 16)
      return;
    ++state.apReads[ap];
    if (ap == state.apbPort) {
      model.readWord(address, *value);
    } else if (ap == state.ahbPort) {
      state.ahbReadAddresses.push_back(address);
      model.systemBus().readWord(address, *value);
    }
  }

  // ---- Run control ---------------------------------------------------------------------------
  int halt(uint32_t *registers) override
  {
    // Counts requests, including those that find the core already halted and those that fail.
    ++state.halts;
    // DBGDRCR bit 0 requests the halt. A core that is already halted skips it and just hands up
    // its registers again, for which the caller must provide ARMRegisters::valueCount words.
    if (!model.halted())
      debugWrite(DBGDRCR, 1);
    if (!model.halted()) {
      error = "the core did not halt";
      return 0;
    }
    std::copy(machine().values, machine().values + ARMRegisters::valueCount, registers);
    return 1;
  }
  // Loads the caller's whole register set, branches to the wanted PC from inside Debug state, and
  // then releases the core. It needs a halted core, since DBGITR executes only in Debug state.
  int restart(const uint32_t *registers, int singleStep) override
  {
    ++state.restarts;
    state.lastStep = singleStep;
    if (!model.halted()) {
      error = "the core is not halted";
      return 0;
    }
    ARMRegisters &r = machine();
    std::copy(registers, registers + ARMRegisters::valueCount, r.values);
    // The restart address: a MOV PC, R0 in Debug state (R0 put back after).
    const uint32_t r0 = r.registerValue(0);
    // Entry 16 is the CPSR and 0x20 its T bit. The branch target carries the instruction set in
    // bit 0: PC 0x8000 with T set goes into R0 as 0x8001, with T clear as 0x8000.
    const bool thumb = (r.values[16] & 0x20u) != 0;
    r.setRegisterValue(0, (r.values[15] & ~1u) | (thumb ? 1u : 0u));
    // Keeps ITREN, the two debug-mode enables (bits 14 and 15) and the comms access mode (bits
    // 21:20). The status bits of DBGDSCR are left out, so they are not written back.
    const uint32_t control = debugRead(DBGDSCR) & ((1u << 13) | (1u << 14) | (1u << 15) | (3u << 20));
    debugWrite(DBGDSCR, control | ITREN);
    debugWrite(DBGITR, 0xE1A0F000u); // mov pc, r0
    debugWrite(DBGDSCR, control);
    // R0 carried the branch target, so the caller's value can return only after the MOV has
    // executed, and must do so before the restart request below.
    r.setRegisterValue(0, r0);
    // DBGDRCR bit 1 is the restart request.
    debugWrite(DBGDRCR, 2);
    if (singleStep) {
      // One instruction, then the halt request.
      model.advance(1);
      debugWrite(DBGDRCR, 1);
    }
    return 1;
  }
  bool isHalted() override
  {
    // As a probe asks: DBGDSCR's HALTED (the core runs on while asked).
    return (debugRead(DBGDSCR) & 1u) != 0;
  }

  // ---- Memory ------------------------------------------------------------------------------
  int writeMemory(uint32_t address, int count, const uint8_t *bytes, int byteAccess) override
  {
    // Recorded before the access, so a failing transfer is listed as well. The other memory
    // operations follow the same order.
    state.byteWrites.emplace_back(address, count);
    state.byteAccessFlags.push_back(byteAccess);
    return done(model.systemBus().writeBytes(address, uint32_t(count), bytes));
  }
  int readMemory(uint32_t address, int count, uint8_t *bytes, int byteAccess) override
  {
    state.byteReads.emplace_back(address, count);
    state.byteAccessFlags.push_back(byteAccess);
    return done(model.systemBus().readBytes(address, uint32_t(count), bytes));
  }
  int writeHalfwords(uint32_t address, int count, const uint16_t *h) override
  {
    state.halfwordWrites.emplace_back(address, count);
    // The count is in halfwords, so 3 of them make 6 bytes, taken in the order the host stores
    // them.
    return done(model.systemBus().writeBytes(address, 2u * uint32_t(count), reinterpret_cast<const uint8_t *>(h)));
  }
  int readHalfwords(uint32_t address, int count, uint16_t *h) override
  {
    state.halfwordReads.emplace_back(address, count);
    return done(model.systemBus().readBytes(address, 2u * uint32_t(count), reinterpret_cast<uint8_t *>(h)));
  }
  int writeWords(uint32_t address, int count, const uint32_t *w) override
  {
    state.wordWrites.emplace_back(address, count);
    // Goes word by word and stops at the first failure; the words before it stay written.
    for (int i = 0; i < count; ++i)
      if (!model.systemBus().writeWord(address + 4u * uint32_t(i), w[i]))
        return done(false);
    return done(true);
  }
  int readWords(uint32_t address, int count, uint32_t *w) override
  {
    state.wordReads.emplace_back(address, count);
    for (int i = 0; i < count; ++i)
      if (!model.systemBus().readWord(address + 4u * uint32_t(i), w[i]))
        return done(false);
    // Returns 1 directly, without done's emptying of the prefetch, because reading words changes
    // no code.
    return 1;
  }

  // ---- Coprocessors ------------------------------------------------------------------------
  int readCoprocessor(int cp, int crn, int crm, int opc1, int opc2, uint32_t *value) override
  {
    state.coprocessorCalls.push_back({cp, crn, crm, opc1, opc2, false, 0});
    // The VFP words live in the state and not in the core, so they can be read while the core
    // runs. Coprocessor 15 needs Debug state.
    if (cp == 10)
      return vfpWord(crn, opc2, value);
    if (cp != 15 || !model.halted()) {
      error = "the test probe cannot reach that coprocessor";
      return 0;
    }
    // mrc p15, opc1, r0, crn, crm, opc2; then r0 to the host.
    ARMRegisters &r = machine();
    // R0 is the scratch register of the two instructions below, so its value is saved here and put
    // back at the end.
    const uint32_t r0 = r.registerValue(0);
    const uint32_t control = debugRead(DBGDSCR) & ((1u << 13) | (1u << 14) | (1u << 15) | (3u << 20));
    debugWrite(DBGDSCR, control | ITREN);
    // The fields are opc1 at bit 21, crn at 16, opc2 at 5 and crm at 0, with R0 as the target. For
    // crn 1 and the rest 0 the word is 0xEE110F10, mrc p15, 0, r0, c1, c0, 0.
    debugWrite(DBGITR, 0xEE100F10u | uint32_t(opc1) << 21 | uint32_t(crn) << 16 | uint32_t(opc2) << 5 |
                           uint32_t(crm));
    debugWrite(DBGITR, 0xEE000E15u); // mcr p14, 0, r0, c0, c5, 0
    *value = debugRead(DBGDTRTX);
    debugWrite(DBGDSCR, control);
    r.setRegisterValue(0, r0);
    return 1;
  }
  int writeCoprocessor(int cp, int crn, int crm, int opc1, int opc2, uint32_t value) override
  {
    state.coprocessorCalls.push_back({cp, crn, crm, opc1, opc2, true, value});
    if (cp == 10) {
      if (crn < 0 || crn >= 32 || (opc2 != 0 && opc2 != 4)) {
        error = "the test probe has no such VFP register";
        return 0;
      }
      // Two words per doubleword register: crn 3 with opc2 4 is entry 7, and the highest, crn 31
      // with opc2 4, is entry 63.
      state.vfp[2 * crn + (opc2 ? 1 : 0)] = value;
      return 1;
    }
    if (cp != 15 || !model.halted()) {
      error = "the test probe cannot reach that coprocessor";
      return 0;
    }
    ARMRegisters &r = machine();
    const uint32_t r0 = r.registerValue(0);
    // The value goes into R0 through the register file, so a single MCR finishes the job and no
    // transfer register is needed.
    r.setRegisterValue(0, value);
    const uint32_t control = debugRead(DBGDSCR) & ((1u << 13) | (1u << 14) | (1u << 15) | (3u << 20));
    debugWrite(DBGDSCR, control | ITREN);
    // The same layout as the MRC in readCoprocessor, but with bit 20 clear, which turns the
    // transfer towards the coprocessor.
    debugWrite(DBGITR, 0xEE000F10u | uint32_t(opc1) << 21 | uint32_t(crn) << 16 | uint32_t(opc2) << 5 |
                           uint32_t(crm));
    debugWrite(DBGDSCR, control);
    r.setRegisterValue(0, r0);
    return 1;
  }

  // ---- Trace ----------------------------------------------------------------------------------
  bool traceAvailable(int kind) override { return kind >= 0 && kind < 32 && ((state.traceOffered >> kind) & 1u); }
  int startTrace(int kind, int parameter) override
  {
    state.traceStarts.emplace_back(kind, parameter);
    if (!traceAvailable(kind)) {
      error = "the test probe has no such trace";
      return 0;
    }
    return 1;
  }
  int stopTrace(int kind) override
  {
    state.traceStops.push_back(kind);
    return 1;
  }
  // Hands out a new array that the caller must give back through releaseTraceData. The words stay
  // in the state, so a second call delivers the same ones again; with no words the caller gets
  // null and 0.
  void traceData(uint32_t **words, int *count) override
  {
    *words = nullptr;
    *count = 0;
    if (state.traceWords.empty())
      return;
    *words = new uint32_t[state.traceWords.size()];
    std::copy(state.traceWords.begin(), state.traceWords.end(), *words);
    *count = int(state.traceWords.size());
    ++state.traceBuffersOut;
  }
  void releaseTraceData(uint32_t *words) override
  {
    // Null is not counted, so after balanced use traceBuffersReleased equals traceBuffersOut.
    if (words)
      ++state.traceBuffersReleased;
    delete[] words;
  }

  // ---- The rest of the probe ------------------------------------------------------------------
  bool canProgramFlash() override { return false; }
  int eraseChip() override { return 0; }
  bool isConnected() override { return connectedNow; }
  int programFlash(uint32_t address, int length, const uint8_t *bytes, int) override
  {
    return writeMemory(address, length, bytes, 0);
  }
  bool pcSamplingAvailable(int) override { return false; }
  void setPCSampling(int) override {}
  bool handlesKWN(int, uint32_t) override { return false; }
  void setKWNControlBlock(int, uint32_t) override {}
  int readKWN(int, uint8_t *, int) override { return -1; }
  void writeKWN(int, const uint8_t *, int) override {}
  void connected() override {}
  void disconnecting(int, int) override {}
  void clearTraceRanges() override {}
  void addTraceRange(uint32_t, int, void *) override {}
  bool handlesBreakpoints() override { return state.handlesBreakpoints; }
  int setExecutionBreakpoint(uint32_t address) override
  {
    if (state.refuseBreakpoints) {
      error = "the test probe has no breakpoint left";
      return 0;
    }
    // On the core's breakpoint pairs from the last one down, as the
    // probe keeps them.
    const int n = CortexAV7DebugModel::numBreakpoints - 1 - int(state.executionBreakpoints.size());
    if (n < 0) {
      error = "the test probe has no breakpoint left";
      return 0;
    }
    state.executionBreakpoints.push_back(address);
    // Bits 8:5 select the bytes to match: all four for ARM (0x1E7), the upper halfword (0x187) or
    // the lower (0x67) for Thumb. Address 0x8003 means Thumb code at 0x8002 and gives value 0x8000
    // with control 0x187.
    const uint32_t control = !(address & 1u) ? 0x1E7u : (address & 2u) ? 0x187u : 0x67u;
    // The address goes in before the control word, so the pair is enabled with its address already
    // in place.
    debugWrite(64 + uint32_t(n), address & ~3u);
    debugWrite(80 + uint32_t(n), control);
    return 1;
  }
  void clearExecutionBreakpoint(uint32_t address) override
  {
    state.clearedExecution.push_back(address);
    // The address is expected without the Thumb bit: a breakpoint set as 0x8001 is cleared by
    // 0x8000. Writing 0 to the control register disables the pair.
    for (size_t i = 0; i < state.executionBreakpoints.size(); ++i)
      if ((state.executionBreakpoints[i] & ~1u) == address)
        debugWrite(80 + uint32_t(CortexAV7DebugModel::numBreakpoints - 1 - int(i)), 0);
  }
  int setDataBreakpoint(uint32_t address, uint32_t addressMask, uint32_t value, uint32_t valueMask,
                        int access) override
  {
    if (state.refuseBreakpoints) {
      error = "the test probe has no watchpoint left";
      return 0;
    }
    // Kept for the test to inspect; no watchpoint of the model is programmed.
    state.dataBreakpoints.push_back({address, addressMask, value, valueMask, access});
    return 1;
  }
  void clearDataBreakpoint(uint32_t address) override { state.clearedData.push_back(address); }
  void setVectorCatch(uint32_t) override {}
  void stopReason(uint32_t *a, uint32_t *b, uint32_t *c, uint32_t *d) override
  {
    *a = *d = 0;
    *b = state.stopB;
    *c = state.stopC;
  }
  // The comms channel is the core's CP14 transfer register pair.
  int commWrite(int count, const uint32_t *words, int, int) override
  {
    ARMBaseSimulator &m = model.machine();
    int n = 0;
    // The transfer register holds one word, so the loop ends after the first. With 3 words and an
    // empty register the result is 1, and with a full register 0.
    for (; n < count && !m.dccFromHostFull; ++n) {
      m.dccFromHost = words[n];
      m.dccFromHostFull = 1;
      state.commWritten.push_back(words[n]);
    }
    return n;
  }
  int commRead(int count, uint32_t *words, int) override
  {
    ++state.commReads;
    ARMBaseSimulator &m = model.machine();
    int n = 0;
    // At most one word comes back per call, as taking it marks the register empty.
    for (; n < count && m.dccToHostFull; ++n) {
      words[n] = m.dccToHost;
      m.dccToHostFull = 0;
    }
    return n;
  }

private:
  static CortexAV7DebugModel::Options options()
  {
    CortexAV7DebugModel::Options o;
    // Copied while the object is being built, so a test must set the quantum before the
    // allocation; later changes do not reach the model.
    o.quantum = state.quantum;
    return o;
  }
  ARMRegisters &machine() { return model.machine().registerFile; }
  uint32_t debugRead(uint32_t index)
  {
    uint32_t v = 0;
    model.readWord(CortexAV7DebugModel::DEBUG_BASE + 4 * index, v);
    return v;
  }
  void debugWrite(uint32_t index, uint32_t value) { model.writeWord(CortexAV7DebugModel::DEBUG_BASE + 4 * index, value); }
  int vfpWord(int crn, int opc2, uint32_t *value)
  {
    if (crn < 0 || crn >= 32 || (opc2 != 0 && opc2 != 4)) {
      error = "the test probe has no such VFP register";
      return 0;
    }
    *value = state.vfp[2 * crn + (opc2 ? 1 : 0)];
    return 1;
  }
  // Turns a bus result into the interface's 1 or 0. Success also empties the prefetch, since the
  // access may have changed code the machine had fetched.
  int done(bool ok)
  {
    if (!ok)
      error = "the test probe's memory access failed";
    else
      model.machine().emptyPrefetch();
    return ok ? 1 : 0;
  }

  CortexAV7DebugModel model;
  ARMGenericDebugInterfaceHelpers *helpers = nullptr;
  std::string error;
  bool connectedNow = false;
};

} // namespace

ARMGenericDebugInterface *allocateGenericCortexA() { return state.active ? new CortexALibrary : nullptr; }

bool releaseGenericCortexA(ARMGenericDebugInterface *object)
{
  // The cast gives null for an object of another class and for a null pointer. Both then return
  // false and leave the object to the caller.
  auto *own = dynamic_cast<CortexALibrary *>(object);
  if (!own)
    return false;
  delete own;
  return true;
}

// C linkage and default visibility let a test that loads the library look this function up by its
// plain name.
extern "C" __attribute__((visibility("default"))) GenericCortexAState *genericTestCortexAState() { return &state; }
