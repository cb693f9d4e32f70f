/*
 * Models Cortex-M state that ordinary instructions leave alone: reset, exceptions, stack pointers,
 * status registers, Security states and floating-point access. Faults and interrupts are first
 * recorded as pending bits in the system control words; takePendingException picks one and
 * takeException stacks a frame and enters the handler. A write of an EXC_RETURN value to PC is
 * noted in pendingReturn, and exceptionReturn undoes the entry. Words 17 to 19 of the register
 * array hold the current MSP, PSP and packed masks with CONTROL; with the Security Extension,
 * words 20 to 23, 28 and 29 hold the per-state copies, which must be kept equal to them.
 */
#include "CM3Simulator.h"

CM3Simulator::CM3Simulator(ARMRegisters *registers_, int architecture_, int coreType_, bool bigEndian,
                           bool hasFPU_, bool hasSecurityExtension_)
  : ARMInstructionSetSimulatorWithRegisters(registers_, architecture_, coreType_), requestedInterrupt(0),
    handlerMode(0), nonSecure(0), hasFPU(hasFPU_), hasSecurityExtension(hasSecurityExtension_), scs(),
    pendingReturn(0), bigEndianMemory(bigEndian)
{
  // The status write mask (writableCPSRMask) lets the flags and IT bits
  // through.  With the M-profile numbering r0-r14 read plainly and r0-r12
  // write plainly (r13 keeps the stack pointers in step, PC is special).
  if (registers_) {
    // A null register file is accepted here, but reset and the other methods dereference it, so it
    // must be present before any of them runs.
    plainRegisters = registers_->values;
    // Both limits are exclusive: 15 covers r0-r14. A register file with ARM state stops at 8,
    // since there only r0-r7 are the same in every mode.
    plainReadLimit = registers_->hasARMState() ? 8 : 15;
    plainWriteLimit = registers_->hasARMState() ? 8 : 13;
  }
}

CM3Simulator::~CM3Simulator() = default;

// ---------------------------------------------------------------------------
// Reset and step

void CM3Simulator::reset()
{
  std::memset(scs, 0, sizeof scs);
  handlerMode = 0;
  handlerSPSEL = 0;
  requestedInterrupt = 0;
  nonSecure = 0;
  pendingReturn = 0;
  exclusiveOpen = 0;
  clearRunState();
  running = 0;
  stopReason = 0;
  uint32_t *r = registers->values;
  for (int i = 0; i <= 12; ++i)
    r[i] = 0xFEFEFEFEu;
  // The vector table at address 0 supplies the initial MSP and then the reset PC. A word that
  // can't be read counts as zero, so reset itself doesn't fail.
  uint32_t sp = 0, pc = 0;
  if (!systemReadWord(0, sp))
    sp = 0;
  if (!systemReadWord(4, pc))
    pc = 0;
  // The same stack pointer goes to r13, the active MSP and the Secure MSP, so all views of it
  // agree from the first instruction.
  sp &= ~3u;
  r[13] = sp;
  r[14] = 0xFFFFFFFFu;
  r[15] = pc & ~1u;
  r[17] = sp;
  r[18] = 0xFFFFFFFCu;
  r[20] = r[21] = r[23] = 0xFFFFFFFCu;
  r[22] = sp;
  r[24] = r[25] = r[26] = r[27] = r[29] = 0;
  r[28] = 0;
  // Only the Thumb bit is set: flags, IT state and exception number start at zero.
  r[16] = 0x01000000u;
  r[19] = 0;
  VFPSimulator::reset();
  VFPSimulator::bigEndian = bigEndianMemory;
  // FPv5 (the v8-M Mainline units and the Cortex-M7's) has them; FPv4 not.
  roundingExtensions = hasFPU && (architecture == v8M_Mainline || coreType == 18);
  // Of the units simulated, the Cortex-M7's has double precision; the
  // Cortex-M4's and the v8-M Mainline parts' are single precision.
  doublePrecision = hasDoublePrecision();
  if (hasFPU) {
    // Sets ASPEN and LSPEN: checkFPAccess opens floating-point contexts on first use, and
    // takeException reserves their frame space without storing the registers at once.
    setSCS(FPCCR, 0xC0000000u);
    for (uint32_t i = 0; i < 32; ++i)
      s[i] = 0xFEFEFEFEu;
  }
  // A stimulus port that reads non-zero is ready for data, so software polling a port before a
  // trace write doesn't wait forever.
  for (uint32_t port = 0; port < 256; ++port)
    setSCS(scsBase + port * 4, 1);
  for (uint32_t i = 0; i < 8; ++i)
    setSCS(ITMTraceEnable + 4 * i, 0xFFFFFFFFu);
  uint32_t cpuid = 0x54FFC200u;
  if (coreType == 15)
    cpuid = 0x54FFC210u;
  else if (coreType == 16)
    cpuid = 0x54FFC230u;
  else if (coreType == 17)
    cpuid = 0x54FFC240u;
  setSCS(CPUID, cpuid);
  // STKALIGN: set out of reset on the v7-M parts simulated (as on the
  // Cortex-M3 from r2p0 and the Cortex-M4), fixed to one on v6-M and v8-M.
  setSCS(CCR, ccrFixedBits() | 0x200u);
}

// Keeps the part of a priority that decides preemption. With PRIGROUP 3 the mask is 0xF0, so 0x57
// becomes 0x50; with PRIGROUP 7 the mask is 0 and all configurable priorities compare equal.
// ARMv6-M has no PRIGROUP and uses 0.
int CM3Simulator::groupPriority(uint32_t priority) const
{
  const uint32_t group = architecture == v6M ? 0 : (scsWord(AIRCR) >> 8) & 7;
  return int(priority & (0xFFu << (group + 1)) & 0xFFu);
}

int CM3Simulator::exceptionPriority(uint32_t number) const
{
  if (number == 2)
    return -2;
  if (number == 3)
    return -1;
  // The priority bytes start at SHPR1 with exception 4, so SVC (11) is at SHPR1 + 7. Numbers below
  // 4 other than 2 and 3 must not reach this line.
  return groupPriority(scs[SHPR1 - 4 + number - scsBase]);
}

// Returns the level an exception must be strictly below to be taken. The strongest mask is tested
// first: FAULTMASK gives -1, PRIMASK 0, then BASEPRI its group priority. With no mask set, 256
// lies above every priority byte, so even 0xFF passes.
int CM3Simulator::maskedPriority() const
{
  const uint32_t special = registers->values[19];
  if (architecture != v6M && (special & 0x00010000u))
    return -1;
  if (special & 1)
    return 0;
  const uint32_t basepri = (special >> 8) & 0xFF;
  if (architecture != v6M && basepri != 0)
    return groupPriority(basepri);
  return 256;
}

void CM3Simulator::takePendingException()
{
  // Takes at most one exception per call, in a fixed order: NMI, SVC and the faults, PendSV,
  // SysTick. The first test returns early when none of them is pending.
  const uint32_t shcsr = scsWord(SHCSR);
  const uint32_t icsr = scsWord(ICSR);
  if (!(shcsr & 0xF000u) && !(icsr & 0x94000000u))
    return;
  // NMI is never masked.
  if (icsr & 0x80000000u)
    return takeException(2);
  const int masked = maskedPriority();
  if (shcsr & 0xF000u) {
    // SVC and the faults are synchronous: one that the masks hold back
    // escalates to HardFault, and a HardFault that FAULTMASK holds back
    // locks the processor up.
    const uint32_t number = (shcsr & 0x8000u) ? 11 : (shcsr & 0x4000u) ? 5 : (shcsr & 0x2000u) ? 4 : 6;
    // When several synchronous bits are set, SVC is chosen first, then BusFault, MemManage and
    // UsageFault; the others stay pending for a later call.
    if (exceptionPriority(number) < masked)
      return takeException(number);
    static const uint32_t kPending[16] = {0, 0, 0, 0, 0x2000u, 0x4000u, 0x1000u, 0, 0, 0, 0, 0x8000u};
    // The pending bit has to be cleared here, because takeException(3) clears none and the same
    // fault would escalate again.
    setSCS(SHCSR, shcsr & ~kPending[number]);
    if (masked <= -1) {
      lockUp();
      return;
    }
    // Sets FORCED in HFSR so that the handler can tell an escalated fault. PRIMASK doesn't stop
    // it: HardFault's -1 is below PRIMASK's 0.
    setSCS(HFSR, scsWord(HFSR) | 0x40000000u);
    return takeException(3);
  }
  // PendSV and SysTick stay pending while masked, and while the debugger
  // holds interrupts back.
  if (!debuggerInterrupts)
    return;
  if ((icsr & 0x10000000u) && exceptionPriority(14) < masked)
    return takeException(14);
  if ((icsr & 0x04000000u) && exceptionPriority(15) < masked)
    return takeException(15);
}

// Advances SysTick by count cycles. With CVR 10, a count of 4 leaves 6, while a count of 10 or
// more loads RVR and marks a wrap. The enable bit isn't tested here.
void CM3Simulator::countSysTick(uint32_t count)
{
  uint32_t csr = scsWord(SYST_CSR);
  const uint32_t cvr = scsWord(SYST_CVR);
  if (count < cvr) {
    setSCS(SYST_CVR, cvr - count);
    return;
  }
  const uint32_t rvr = scsWord(SYST_RVR) & 0x00FFFFFFu;
  if (rvr == 0)
    return;
  setSCS(SYST_CVR, rvr);
  // Leaving a CVR of zero only loads the counter. COUNTFLAG and, with TICKINT set, the pending
  // SysTick belong to a count that ran down from a non-zero value.
  if (cvr != 0) {
    csr |= 0x10000u;
    setSCS(SYST_CSR, csr);
    if (csr & 2)
      setSCS(ICSR, scsWord(ICSR) | 0x04000000u);
  }
}

// ---------------------------------------------------------------------------
// Exception entry and return

void CM3Simulator::lockUp()
{
  registers->values[15] = 0xFFFFFFFEu;
  setMessage("Unrecoverable exception");
  running = 0;
  stopReason = 0x200;
}

void CM3Simulator::takeException(uint32_t number)
{
  traceEvent(5, 0xFFFFFFFFu, 0, number, 0, 0, 0);
  if (number == 1) {
    reset();
    return;
  }
  // Exception entry and return clear the local exclusive monitor.
  exclusiveOpen = 0;
  uint32_t *r = registers->values;
  uint32_t shcsr = scsWord(SHCSR), icsr = scsWord(ICSR);
  // PC already points at the next instruction, which is where SVC and interrupts resume. The fault
  // cases below replace it with currentAddress so that the faulting instruction is run again.
  uint32_t returnAddress = r[15];
  switch (number) {
  case 2: icsr &= ~0x80000000u; break;
  case 3:
  case 12: returnAddress = currentAddress; break;
  case 4:
  case 5:
  case 6: {
    returnAddress = currentAddress;
    static const uint32_t kPending[3] = {0x2000u, 0x4000u, 0x1000u};
    static const uint32_t kActive[3] = {0x1u, 0x2u, 0x8u};
    static const uint32_t kEnable[3] = {0x10000u, 0x20000u, 0x40000u};
    const int i = (int)number - 4;
    shcsr &= ~kPending[i];
    // A fault whose handler isn't enabled in SHCSR is taken as HardFault, with FORCED set.
    // Changing number here also redirects the vector fetch and the recorded exception number
    // below.
    if (shcsr & kEnable[i]) {
      shcsr |= kActive[i];
    } else {
      number = 3;
      setSCS(HFSR, scsWord(HFSR) | 0x40000000u);
    }
    break;
  }
  case 11: shcsr = (shcsr & ~0x8000u) | 0x80u; break;
  case 14: icsr &= ~0x10000000u; shcsr |= 0x400u; break;
  case 15: icsr &= ~0x04000000u; shcsr |= 0x800u; break;
  default: break;
  }
  setSCS(SHCSR, shcsr);
  setSCS(ICSR, icsr);

  const uint32_t control = r[19] >> 24;
  const bool extended = hasFPU && (control & 4);
  // The basic frame is eight words, 0x20 bytes. The extended one adds s0-s15, FPSCR and a reserved
  // word, 18 words more, giving 0x68.
  const uint32_t frameSize = extended ? 0x68 : 0x20;
  const bool align8 = extended || (scsWord(CCR) & 0x200u);
  const bool fromThread = handlerMode == 0;
  const bool usePSP = (control & 2) && fromThread;
  const uint32_t sp = usePSP ? r[18] : r[17];
  // With eight-byte alignment, an SP of 0x20001004 gives 0x20000FE4, rounded down to 0x20000FE0.
  // Bit 9 of the stacked xPSR records the four bytes skipped, and exceptionReturn uses it to
  // restore 0x20001004.
  const uint32_t newSP = (sp - frameSize) & (align8 ? ~7u : ~3u);
  uint32_t xpsr = r[16];
  // A fault on an instruction of an IT block returns to that instruction:
  // the frame holds its own IT state, not the state advanced past it.
  if (returnAddress == currentAddress && itInstructionAddress == currentAddress &&
      (xpsr & 0x0600FC00u) == itStateAfter)
    xpsr = (xpsr & ~0x0600FC00u) | itStateBefore;
  if (align8 && (sp & 4))
    xpsr |= 0x200u;
  r[usePSP ? 18 : 17] = newSP;
  if (hasSecurityExtension)
    r[nonSecure ? (usePSP ? 21 : 20) : (usePSP ? 23 : 22)] = newSP;
  r[13] = newSP;
  const uint32_t frame[8] = {r[0], r[1], r[2], r[3], r[12], r[14], returnAddress, xpsr};
  bool stacked = true;
  for (int i = 0; i < 8 && stacked; ++i)
    stacked = systemWriteWord(newSP + 4 * i, frame[i]);
  if (stacked && extended) {
    const uint32_t fpccr = scsWord(FPCCR);
    // With lazy stacking only the address of the reserved area is saved and LSPACT set.
    // checkFPAccess stores the registers if the handler uses floating point; otherwise
    // exceptionReturn just drops LSPACT.
    if (fpccr & 0x40000000u) {
      setSCS(FPCAR, newSP + 32);
      setSCS(FPCCR, (fpccr & ~0x8u) | 0x1u | 0x10u | (fromThread ? 0x8u : 0));
    } else {
      for (uint32_t i = 0; i < 16 && stacked; ++i)
        stacked = systemWriteWord(newSP + 32 + 4 * i, s[i]);
      stacked = stacked && systemWriteWord(newSP + 96, fpscr);
      for (uint32_t i = 0; i < 16; ++i)
        s[i] = 0xFEFEFEFEu;
      fpscr = 0xFEFEFEFEu;
    }
  }
  if (!stacked && number != 3) {
    // A failed stacking becomes a HardFault; it is not stacked again.
    number = 3;
  }
  // The interrupted values are in the frame, so the handler gets filler in the scratch registers
  // rather than the old contents.
  r[0] = r[1] = r[2] = r[3] = r[12] = 0xFEFEFEFEu;
  if (hasSecurityExtension) {
    // The handler runs in Secure state on MSP_S; the value written to LR
    // records the state left (bit 6 clear: Non-secure) and takes SPSEL and
    // FPCA from the Secure CONTROL.
    const uint32_t secureControl = r[28] >> 24;
    const bool fromNonSecure = nonSecure != 0;
    const bool returnExtended = hasFPU && (secureControl & 4);
    const bool returnPSP = (secureControl & 2) && fromThread;
    // Bit 4 clear means an extended frame, bit 3 set a return to Thread mode, bit 2 set the
    // process stack. Thread mode on PSP with a basic frame therefore gives 0xFFFFFFFD, and a
    // nested handler 0xFFFFFFF1.
    uint32_t excReturn =
      returnExtended ? (fromThread ? (returnPSP ? 0xFFFFFFEDu : 0xFFFFFFE9u) : 0xFFFFFFE1u)
                     : (fromThread ? (returnPSP ? 0xFFFFFFFDu : 0xFFFFFFF9u) : 0xFFFFFFF1u);
    if (fromNonSecure)
      excReturn &= ~0x40u;
    r[14] = excReturn;
    nonSecure = 0;
    r[17] = r[22];
    r[18] = r[23];
    // The masks carry over from the state left, while CONTROL comes from the Secure copy with
    // SPSEL, FPCA and SFPA cleared, so the handler starts on the main stack with no floating-point
    // context.
    r[19] = (r[19] & 0x00FFFFFFu) | (r[28] & 0xF1000000u);
    r[28] = r[19];
    r[13] = r[22];
  } else {
    if (extended)
      r[14] = fromThread ? (usePSP ? 0xFFFFFFEDu : 0xFFFFFFE9u) : 0xFFFFFFE1u;
    else
      r[14] = fromThread ? (usePSP ? 0xFFFFFFFDu : 0xFFFFFFF9u) : 0xFFFFFFF1u;
    // Clears SPSEL and FPCA: the handler runs on MSP, and a nested exception needs no extended
    // frame until the handler uses floating point.
    r[19] &= ~0x06000000u;
    r[13] = r[17];
  }
  uint32_t vector;
  // Vectors are word entries indexed by exception number, so SVC (11) is read at VTOR + 0x2C.
  // Without a vector there is no handler to enter, hence the lockup.
  if (!systemReadWord((scsWord(VTOR) & 0xFFFFFF80u) + 4 * number, vector)) {
    lockUp();
    return;
  }
  r[15] = vector & ~1u;
  r[16] = (number & 0x1FF) | 0x01000000u;
  handlerMode = 1;
  handlerSPSEL = 0;
  setSCS(ICSR, (scsWord(ICSR) & ~0x1FFu) | (number & 0x1FF));
  static const uint32_t kCatch[7] = {0, 0, 0, 0x400u, 0x10u, 0x100u, 0x40u};
  // Vector catch stops the run only after entry is complete, so the debugger sees the handler's
  // first address in PC and the finished frame on the stack.
  if (number >= 3 && number <= 6 && (vectorCatch & kCatch[number])) {
    stopReason = kCatch[number];
    running = 0;
  }
}

void CM3Simulator::exceptionReturn(uint32_t excReturn)
{
  excReturn |= 1;
  exclusiveOpen = 0;
  uint32_t *r = registers->values;
  // The handler's own number in xPSR selects the active bit to clear, so it has to be read before
  // the stacked xPSR replaces it.
  const uint32_t n = r[16] & 0x1FF;
  uint32_t shcsr = scsWord(SHCSR);
  switch (n) {
  case 11: shcsr &= ~0x80u; break;
  case 14: shcsr &= ~0x400u; break;
  case 15: shcsr &= ~0x800u; break;
  case 4: shcsr &= ~0x1u; break;
  case 5: shcsr &= ~0x2u; break;
  case 6: shcsr &= ~0x8u; break;
  default: break;
  }
  setSCS(SHCSR, shcsr);
  handlerMode = (excReturn & 8) ? 0 : 1;
  handlerSPSEL = 0;
  if (excReturn & 4)
    r[19] |= 0x02000000u;
  int frameRegister = (excReturn & 4) ? 18 : 17;
  if (hasSecurityExtension) {
    // Bit 6 names the bank the frame is on; that bank's SPSEL picks the
    // process stack in Thread mode.
    r[nonSecure ? 29 : 28] = r[19];
    const bool secureBank = (excReturn & 0x40u) != 0;
    const uint32_t bankControl = r[secureBank ? 28 : 29];
    const bool psp = (bankControl & 0x02000000u) && !handlerMode;
    frameRegister = secureBank ? (psp ? 23 : 22) : (psp ? 21 : 20);
  }
  const uint32_t frameAddress = r[frameRegister];
  // Return from any handler but NMI clears FAULTMASK.
  if (n != 2)
    r[19] &= ~0x00FF0000u;
  uint32_t frame[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // The whole basic frame is read before any core register is loaded, so a failed read doesn't
  // leave r0-r3 half restored.
  for (int i = 0; i < 8; ++i)
    if (!systemReadWord(frameAddress + 4 * i, frame[i])) {
      lockUp();
      return;
    }
  r[0] = frame[0];
  r[1] = frame[1];
  r[2] = frame[2];
  r[3] = frame[3];
  r[12] = frame[4];
  r[14] = frame[5];
  r[15] = frame[6] & ~1u;
  bool extended = false;
  if (hasFPU) {
    if (excReturn & 0x10) {
      r[19] &= ~0x04000000u;
    } else {
      extended = true;
      uint32_t fpccr = scsWord(FPCCR);
      // LSPACT still set means that the handler never touched floating point: s0-s15 and FPSCR are
      // still in the registers and the reserved area was never filled, so loading from it would
      // destroy them.
      if (fpccr & 1) {
        setSCS(FPCCR, fpccr & ~1u);
      } else {
        for (uint32_t i = 0; i < 16; ++i)
          if (!systemReadWord(frameAddress + 32 + 4 * i, s[i]))
            s[i] = 0;
        if (!systemReadWord(frameAddress + 96, fpscr))
          fpscr = 0;
      }
      r[19] |= 0x04000000u;
    }
  }
  const bool align8 = extended || (scsWord(CCR) & 0x200u);
  uint32_t sp = frameAddress + (extended ? 0x68 : 0x20);
  if (align8 && (frame[7] & 0x200u))
    sp |= 4;
  // With the Security Extension this is a bank word. It must be updated before the state is
  // entered below, because that reloads MSP and PSP from the banks.
  r[frameRegister] = sp;
  if (hasSecurityExtension) {
    r[nonSecure ? 29 : 28] = r[19];
    // Bit 6 tells the state the exception was taken from (and whose stack
    // holds the frame): the return goes back to it.
    if (excReturn & 0x40u)
      enterSecureState();
    else
      enterNonSecureState();
    // The state switch picks r13 by SPSEL alone, but Handler mode uses the main stack whatever
    // SPSEL says.
    if (handlerMode)
      r[13] = r[17];
  } else {
    r[13] = handlerMode ? r[17] : r[(r[19] & 0x02000000u) ? 18 : 17];
  }
  // Bit 9 belongs to the stacked frame only and isn't part of the live xPSR.
  r[16] = frame[7] & ~0x200u;
  setSCS(ICSR, (scsWord(ICSR) & ~0x1FFu) | (r[16] & 0x1FF));
  traceEvent(6, 0xFFFFFFFFu, 0, n, 0, 0, 0);
}

void CM3Simulator::writeRegister(uint32_t index, uint32_t value, uint32_t banked)
{
  uint32_t *r = registers->values;
  if (index == 15) {
    // The unstacking isn't done inside the register write: PC keeps its value and the EXC_RETURN
    // value is held in pendingReturn.
    if (handlerMode && (value >> 24) == 0xFF) {
      pendingReturn = value;
      return;
    }
    // Bits 0 and 24 are ignored in the comparison, so the 0xFEFFFFFF that thumbBranchExchange puts
    // in LR matches whether or not bit 0 was cleared on the way.
    if (hasSecurityExtension && nonSecure && (value & ~0x01000001u) == 0xFEFFFFFEu) {
      // Return from a Non-secure function called with BLXNS.
      enterSecureState();
      uint32_t pc = 0, psr = 0;
      if (!systemReadWord(r[13], pc) || !systemReadWord(r[13] + 4, psr))
        throw MemoryError{4, r[13], 4};
      r[15] = pc & ~1u;
      // The two words popped are those pushed by thumbBranchExchange; the second one brings back
      // the low exception number bits of the Secure caller.
      r[16] = psr | (r[16] & ~0x1Fu);
      r[13] += 8;
      r[(r[19] & 0x02000000u) ? 23 : 22] = r[13];
      r[(r[19] & 0x02000000u) ? 18 : 17] = r[13];
      return;
    }
    r[15] = value;
    return;
  }
  // The stack pointers' bits 1:0 are always zero (a write of them is
  // ignored), whoever writes SP: an instruction or the debugger.
  if (index == 13)
    value &= ~3u;
  // (xPSR is written here by the debugger only.)
  if (index == 16)
    pcWritten();
  ARMInstructionSetSimulatorWithRegisters::writeRegister(index, value, banked);
  // The value also goes to the current state's bank, since the state switches reload the stack
  // pointers from there and would otherwise bring back an old one.
  if (index == 13 && banked && hasSecurityExtension) {
    const bool psp = (r[19] & 0x02000000u) != 0;
    r[nonSecure ? (psp ? 21 : 20) : (psp ? 23 : 22)] = value;
  }
}

// Loads the working CONTROL, masks and stack pointers from the Secure bank. Nothing of the state
// left is saved, so each write to words 17 to 19 must already have been copied to its bank.
void CM3Simulator::enterSecureState()
{
  uint32_t *r = registers->values;
  r[19] = r[28];
  r[18] = r[23];
  r[17] = r[22];
  nonSecure = 0;
  r[13] = (r[19] & 0x02000000u) ? r[23] : r[22];
}

void CM3Simulator::enterNonSecureState()
{
  uint32_t *r = registers->values;
  r[19] = r[29];
  r[18] = r[21];
  r[17] = r[20];
  nonSecure = 1;
  r[13] = (r[19] & 0x02000000u) ? r[21] : r[20];
}

CM3Simulator::U CM3Simulator::secureGateway()
{
  if (!hasSecurityExtension)
    return 1;
  enterSecureState();
  registers->values[14] &= ~1u;
  return 1;
}

CM3Simulator::U CM3Simulator::thumbBranchExchange(U link, U rm, U bits2_0)
{
  if (!(bits2_0 & 4) || !hasSecurityExtension || nonSecure) {
    // BX or BLX to an even address clears the Thumb bit: the next
    // instruction faults as INVSTATE.
    const bool even = !(R(rm) & 1);
    // The Thumb bit of the target is sampled before this call, because BLX LR overwrites its own
    // operand with the return address.
    const U result = ARMInstructionSetSimulator::thumbBranchExchange(link, rm, bits2_0);
    if (even)
      registers->values[16] &= ~0x01000000u;
    return result;
  }
  uint32_t *r = registers->values;
  // Read before LR is replaced below, so that a call through LR still reaches its target.
  const uint32_t target = R(rm);
  if (link) {
    // The return address and exception number go on the Secure stack, and LR gets only a marker,
    // so the Non-secure callee doesn't see the Secure address. This has to happen before
    // enterNonSecureState changes r13.
    const uint32_t sp = r[13] - 8;
    if (!systemWriteWord(sp, nextInstructionAddress() | 1) || !systemWriteWord(sp + 4, r[16] & 0x1F))
      throw MemoryError{2, sp, 4};
    W(13, sp);
    r[14] = 0xFEFFFFFFu;
  }
  enterNonSecureState();
  W(15, target & ~1u);
  return 1;
}

// UsageFault status is the upper half of CFSR: bit 3 (no coprocessor) lands at 19 and bit 9
// (divide by zero) at 25. The fault is only made pending; takePendingException takes it.
void CM3Simulator::raiseUsageFault(uint32_t bit)
{
  setSCS(CFSR, scsWord(CFSR) | (1u << (16 + bit)));
  setSCS(SHCSR, scsWord(SHCSR) | 0x1000u);
}

// Returns true when the error has become a pending BusFault, and false when it is left to the
// caller, as for an error in Handler mode or of a kind selected by stopOnMemoryError.
bool CM3Simulator::raiseBusFault(const MemoryError &error)
{
  if (busFaultStopsRun(error)) {
    registers->values[15] = currentAddress;
    return false;
  }
  if (handlerMode || (stopOnMemoryError & (error.kind == 1 ? 4u : error.kind)))
    return false;
  // The configurable fault status registers exist from ARMv7-M on.
  if (architecture != v6M && architecture != v8M_Baseline) {
    // An instruction fetch sets IBUSERR only. A data access sets PRECISERR and BFARVALID, which
    // declares the address in BFAR valid.
    if (error.kind == 1) {
      setSCS(CFSR, scsWord(CFSR) | 0x0100u);
    } else {
      setSCS(CFSR, scsWord(CFSR) | 0x8200u);
      setSCS(BFAR, error.address);
    }
  }
  setSCS(SHCSR, scsWord(SHCSR) | 0x4000u);
  return true;
}

// True means that trapping is enabled in CCR and a UsageFault is pending; false leaves the
// division untrapped.
bool CM3Simulator::divideByZero()
{
  if (!(scsWord(CCR) & 0x10u))
    return false;
  raiseUsageFault(9);
  return true;
}

// ---------------------------------------------------------------------------
// Status instructions

void CM3Simulator::setSpecialByte(int byteIndex, uint32_t value)
{
  // Byte 0 is PRIMASK, 1 BASEPRI, 2 FAULTMASK and 3 CONTROL. Writing 0x40 to byte 1 turns
  // 0x02000001 into 0x02004001. The copy to the bank keeps the next state switch from undoing the
  // write.
  uint32_t &special = registers->values[19];
  const uint32_t shift = 8 * (uint32_t)byteIndex;
  special = (special & ~(0xFFu << shift)) | ((value & 0xFF) << shift);
  if (hasSecurityExtension)
    registers->values[nonSecure ? 29 : 28] = special;
}

CM3Simulator::U CM3Simulator::thumbChangeProcessorState(U disable, U, U i, U f)
{
  if (!privileged())
    return 1;
  if (i)
    setSpecialByte(0, disable);
  if (f)
    setSpecialByte(2, disable);
  return 1;
}

CM3Simulator::U CM3Simulator::thumb2MoveToStatus(U, U rn, U mask, U sysm)
{
  uint32_t *r = registers->values;
  const uint32_t value = R(rn);
  const bool priv = privileged();
  // These are the xPSR forms, open to unprivileged code. Mask bit 2 writes the GE bits and bit 3
  // NZCVQ; the exception number and the execution state are never changed here.
  if (sysm <= 7) {
    if (!(sysm & 4)) {
      uint32_t xpsr = r[16];
      if (mask & 4)
        xpsr = (xpsr & ~0x000F0000u) | (value & 0x000F0000u);
      if (mask & 8)
        xpsr = (xpsr & ~0xF8000000u) | (value & 0xF8000000u);
      r[16] = xpsr;
    }
    return 1;
  }
  const uint32_t control = r[19] >> 24;
  switch (sysm) {
  case 8:
  case 9: {
    // MSP and PSP: bits 1:0 always zero.
    if (!priv)
      return 1;
    const uint32_t sp = value & ~3u;
    const int index = sysm == 8 ? 17 : 18;
    r[index] = sp;
    if (nonSecure)
      r[sysm == 8 ? 20 : 21] = sp;
    else
      r[sysm == 8 ? 22 : 23] = sp;
    // r13 changes only when the pointer written is the one in use; the other write shows up once
    // the stack is switched.
    const bool pspInUse = (control & 2) && !handlerMode;
    if ((sysm == 8 && !pspInUse) || (sysm == 9 && pspInUse))
      r[13] = sp;
    return 1;
  }
  case 16:
    if (priv)
      setSpecialByte(0, value & 1);
    return 1;
  case 17:
    if (priv)
      setSpecialByte(1, value & 0xFF);
    return 1;
  case 18: {
    // BASEPRI_MAX can only tighten the mask: from 0x40, a write of 0x20 is accepted, while 0x60
    // and 0 are ignored.
    const uint32_t v = value & 0xFF, basepri = (r[19] >> 8) & 0xFF;
    if (priv && v != 0 && (basepri == 0 || basepri > v))
      setSpecialByte(1, v);
    return 1;
  }
  case 19:
    if (priv)
      setSpecialByte(2, value & 1);
    return 1;
  case 20: {
    if (!priv)
      return 1;
    // Bits 7:4 are reserved.  SPSEL is written in Thread mode only: in
    // Handler mode ARMv6-M and ARMv7-M ignore it, ARMv8-M keeps it without
    // leaving the main stack.
    uint32_t written = value & 0x0Fu;
    if (handlerMode) {
      // The kept SPSEL is visible only through thumb2MoveFromStatus, and the next exception entry
      // or return clears it.
      if (architecture == v8M_Mainline || architecture == v8M_Baseline)
        handlerSPSEL = written & 2u;
      written = (written & ~2u) | (control & 2u);
    }
    setSpecialByte(3, written);
    r[13] = ((written & 2) && !handlerMode) ? r[18] : r[17];
    return 1;
  }
  case 0x88:
  case 0x89:
    // MSP_NS and PSP_NS (bits 1:0 zero), MSPLIM_NS and PSPLIM_NS (limits
    // of eight-byte granules: bits 2:0 zero).
    if (hasSecurityExtension && !nonSecure && priv)
      r[sysm == 0x88 ? 20 : 21] = value & ~3u;
    return 1;
  case 0x8A:
  case 0x8B:
    if (hasSecurityExtension && !nonSecure && priv)
      r[sysm == 0x8A ? 26 : 27] = value & ~7u;
    return 1;
  default: return 1;
  }
}

CM3Simulator::U CM3Simulator::thumb2MoveFromStatus(U, U rd, U sysm)
{
  const uint32_t *r = registers->values;
  const bool priv = privileged();
  uint32_t value = 0;
  if (sysm <= 7) {
    // Bit 0 of sysm adds the exception number and a clear bit 2 adds the flags, so 0 reads the
    // flags, 5 the number and 3 both. The IT and Thumb bits read as zero.
    value = ((sysm & 1) ? (r[16] & 0xFF) : 0) | (!(sysm & 4) ? (r[16] & 0xF80F0000u) : 0);
  } else {
    switch (sysm) {
    case 8: value = priv ? r[17] : 0; break;
    case 9: value = priv ? r[18] : 0; break;
    case 16: value = priv ? (r[19] & 0xFF) : 0; break;
    case 17:
    case 18: value = priv ? ((r[19] >> 8) & 0xFF) : 0; break;
    case 19: value = priv ? ((r[19] >> 16) & 0xFF) : 0; break;
    // CONTROL is readable without privilege, unlike the stack pointers and masks above, which then
    // read as zero.
    case 20: value = (r[19] >> 24) | (handlerMode ? handlerSPSEL : 0u); break;
    default: value = 0; break;
    }
  }
  W(rd, value);
  return 1;
}

CM3Simulator::U CM3Simulator::testTarget(U, U, U, U) { return 1; }

// ---------------------------------------------------------------------------
// Coprocessors

bool CM3Simulator::checkFPAccess()
{
  // Has to run before an instruction touches the floating-point registers: it checks access,
  // stores a lazily reserved context, then opens a new one if needed.
  if ((scsWord(CPACR) & 0x00F00000u) == 0) {
    raiseUsageFault(3);
    return false;
  }
  uint32_t fpccr = scsWord(FPCCR);
  if (fpccr & 1) {
    // Lazy state preservation: the reserved area receives s0-s15, FPSCR.
    const uint32_t area = scsWord(FPCAR);
    for (uint32_t i = 0; i < 16; ++i) {
      systemWriteWord(area + 4 * i, s[i]);
      s[i] = 0xFEFEFEFEu;
    }
    systemWriteWord(area + 64, fpscr);
    fpscr = 0xFEFEFEFEu;
    fpccr &= ~1u;
    setSCS(FPCCR, fpccr);
  }
  // A new floating-point context (ASPEN): none is active in this state
  // (CONTROL.FPCA clear, or in Secure state CONTROL_S.SFPA clear); FPSCR
  // takes its defaults, and CONTROL records the context (with SFPA in Secure
  // state).
  const bool secure = hasSecurityExtension && !nonSecure;
  uint32_t &special = registers->values[19];
  if ((fpccr & 0x80000000u) && !(special & (secure ? 0x08000000u : 0x04000000u))) {
    fpscr = scsWord(FPDSCR);
    // Setting FPCA is what makes the next takeException reserve an extended frame.
    special |= 0x04000000u | (secure ? 0x08000000u : 0);
    if (hasSecurityExtension)
      registers->values[nonSecure ? 29 : 28] = special;
  }
  return true;
}

bool CM3Simulator::floatingPointAllowed(uint32_t coproc)
{
  if ((coproc != 10 && coproc != 11) || !hasFPU) {
    raiseUsageFault(3);
    return false;
  }
  return checkFPAccess();
}

// Lets a caller raise the fault and return its failure value of 0 in one expression.
int CM3Simulator::refused()
{
  raiseUsageFault(3);
  return 0;
}

// Register indices from the instruction fields: single precision Vx:X,
// double precision X:Vx.
static uint32_t fpIndex(uint32_t coproc, uint32_t field, uint32_t extra)
{
  // With field 3 and extra 1, coprocessor 10 gives s7 (3 * 2 + 1) and coprocessor 11 gives d19 (16
  // + 3).
  return coproc == 10 ? ((field & 15) << 1) | (extra & 1) : ((extra & 1) << 4) | (field & 15);
}

int CM3Simulator::dataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coproc, uint32_t opc2,
                                 uint32_t crm)
{
  if (!floatingPointAllowed(coproc))
    return 0;
  // Joins the operation bits and leaves out the register extension bits, opc1 bit 2 and opc2 bits
  // 2 and 0. An add has opc1 3 and opc2 0, giving 6; opc2 2 makes it 7, a subtract.
  const uint32_t opcode = (((opc1 >> 3) & 1) << 3) | ((opc1 & 3) << 1) | ((opc2 >> 1) & 1);
  const uint32_t fd = fpIndex(coproc, crd, opc1 >> 2), fn = fpIndex(coproc, crn, opc2 >> 2),
                 fm = fpIndex(coproc, crm, opc2);
  return VFPSimulator::dataProcessing(opcode, coproc, fd, fn, fm) ? 1 : refused();
}

void CM3Simulator::unconditionalDataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coproc,
                                               uint32_t opc2, uint32_t crm)
{
  // Tested before coprocessor access, so a unit without these instructions reports an undefined
  // instruction even when floating point is disabled.
  if (!roundingExtensions) {
    raiseUsageFault(0);
    return;
  }
  if (!floatingPointAllowed(coproc))
    return;
  const uint32_t opcode = (((opc1 >> 3) & 1) << 3) | ((opc1 & 3) << 1) | ((opc2 >> 1) & 1);
  const uint32_t fd = fpIndex(coproc, crd, opc1 >> 2), fn = fpIndex(coproc, crn, opc2 >> 2),
                 fm = fpIndex(coproc, crm, opc2);
  if (!unconditionalProcessing(opcode, coproc, fd, fn, fm, registers->values[16]))
    raiseUsageFault(0);
}

int CM3Simulator::moveToCoprocessor(uint32_t opc1, uint32_t crn, uint32_t value, uint32_t coproc, uint32_t opc2,
                                    uint32_t)
{
  if (!floatingPointAllowed(coproc))
    return 0;
  // For a double register only opc1 bit 0, which picks the upper or lower word, may vary; the byte
  // and halfword forms are refused.
  if (coproc == 11 && ((opc1 & 6) || (opc2 & 3)))
    return refused();
  const uint32_t index = fpIndex(coproc, crn, opc2 >> 2);
  return moveToRegister(coproc == 11 ? opc1 & 1 : opc1, index, value, coproc) ? 1 : refused();
}

int CM3Simulator::moveFromCoprocessor(uint32_t opc1, uint32_t crn, uint32_t &value, uint32_t coproc,
                                      uint32_t opc2, uint32_t)
{
  if (!floatingPointAllowed(coproc))
    return 0;
  if (coproc == 11 && ((opc1 & 6) || (opc2 & 3)))
    return refused();
  const uint32_t index = fpIndex(coproc, crn, opc2 >> 2);
  return moveFromRegister(coproc == 11 ? opc1 & 1 : opc1, index, value, coproc) ? 1 : refused();
}

int CM3Simulator::moveToCoprocessorDual(uint32_t valueRt2, uint32_t valueRt, uint32_t coproc, uint32_t opc1,
                                        uint32_t crm)
{
  if (!floatingPointAllowed(coproc))
    return 0;
  // The extension bit of the register is opc1 bit 1 here. The two values change places: Rt comes
  // second in this signature but first in the call.
  return moveDualToRegisters(fpIndex(coproc, crm, opc1 >> 1), valueRt, valueRt2, coproc) ? 1 : refused();
}

int CM3Simulator::moveFromCoprocessorDual(uint32_t &valueRt2, uint32_t &valueRt, uint32_t coproc, uint32_t opc1,
                                          uint32_t crm)
{
  if (!floatingPointAllowed(coproc))
    return 0;
  return moveDualFromRegisters(fpIndex(coproc, crm, opc1 >> 1), valueRt, valueRt2, coproc) ? 1 : refused();
}

int CM3Simulator::beginTransfer(uint32_t p, uint32_t u, uint32_t n, uint32_t w, uint32_t l, uint32_t crd,
                                uint32_t coproc, uint32_t imm8)
{
  // Access is checked once, before the first word, so transferWord can pass each word on without
  // testing again.
  if (!floatingPointAllowed(coproc))
    return 0;
  return VFPSimulator::beginTransfer(p, u, n, w, l, crd, coproc, imm8) ? 1 : refused();
}

int CM3Simulator::transferWord(uint32_t &word) { return VFPSimulator::transferWord(word); }
