#include "ARMSimulator.h"

#include <cstring>

ARMSimulator::ARMSimulator(ARMRegisters *registers_, int architecture_, int coreType_, bool bigEndian_,
                           uint32_t cpuIndex_)
  : ARMInstructionSetSimulatorWithRegisters(registers_, architecture_, coreType_), dccToHost(0), dccToHostFull(0),
    dccFromHost(0), dccFromHostFull(0), auxiliary(0), irqPending(0), fiqPending(0), cp15(),
    patternThumb(0xDFFF), patternARM(0xDFFFDFFF), patternMask(0xFFFFFFFF), cpuIndex(cpuIndex_)
{
  VFPSimulator::bigEndian = bigEndian_;
  // The register interface is the plain one, and the status write mask
  // (writableCPSRMask) lets the flags and IT bits through.
  if (registers_) {
    plainRegisters = registers_->values;
    plainReadLimit = plainWriteLimit = 8;
  }
}

ARMSimulator::~ARMSimulator() = default;

static uint32_t mainIdentifier(int coreType)
{
  switch (coreType) {
  case 3: return 0x54807201u;
  case 4: return 0x54029201u;
  case 6: return 0x54059661u;
  case 8: return 0x54059261u;
  case 9:
  case 10: return 0x5407B361u;
  case 19:
  case 20: return 0x540FC141u;
  case 22: return 0x540FC051u;
  case 24: return 0x540FC081u;
  case 25: return 0x540FC091u;
  case 28: return 0x54050001u;
  default: return 0;
  }
}

void ARMSimulator::reset()
{
  std::memset(cp15, 0, sizeof cp15);
  cp15[0] = mainIdentifier(coreType);
  cp15[1024] = fixedControlBits();
  // MPIDR in the multiprocessor format (bit 31) with the CPU's number.
  if (coreType == 25)
    cp15[5] = 0x80000000u | cpuIndex;
  exclusiveOpen = 0;
  clearRunState();
  emptyPrefetch();
  const uint8_t big = VFPSimulator::bigEndian;
  VFPSimulator::reset();
  VFPSimulator::bigEndian = big;
  dccToHostFull = dccFromHostFull = 0;
  stopReason = 0;
  auxiliary = 0;
  irqPending = fiqPending = 0;
  takeException(resetVector, false);
}

void ARMSimulator::takeException(uint32_t offset, bool abandon)
{
  uint32_t *r = registers->values;
  const uint32_t cpsr = r[16];
  const uint32_t next = registers->values[15];
  uint32_t catchBit = 0;
  switch (offset) {
  case resetVector:
    for (int i = 0; i < ARMRegisters::valueCount; ++i)
      r[i] = 0xCDCDCDCDu;
    r[16] = 0xD3;
    break;
  case undefinedVector:
    r[35] = next;
    r[36] = cpsr;
    r[16] = (cpsr & 0x40) | 0x9B;
    catchBit = 1u << 1;
    break;
  case svcVector:
    r[26] = next;
    r[27] = cpsr;
    r[16] = (cpsr & 0x40) | 0x93;
    catchBit = 1u << 2;
    break;
  case prefetchAbortVector:
    r[29] = currentAddress + 4;
    r[30] = cpsr;
    r[16] = (cpsr & 0x40) | 0x97;
    catchBit = 1u << 3;
    break;
  case dataAbortVector:
    r[29] = currentAddress + 8;
    r[30] = cpsr;
    r[16] = (cpsr & 0x40) | 0x97;
    catchBit = 1u << 4;
    break;
  case irqVector:
    r[32] = next + 4;
    r[33] = cpsr;
    r[16] = (cpsr & 0x40) | 0x92;
    catchBit = 1u << 6;
    break;
  case fiqVector:
    if (cpsr & 0x40)
      return;
    r[23] = next + 4;
    r[24] = cpsr;
    r[16] = 0xD1;
    catchBit = 1u << 7;
    break;
  default: break;
  }
  r[15] = vectorBase() + offset;
  emptyPrefetch();
  if (catchBit && (vectorCatch & catchBit)) {
    stopReason = catchBit;
    running = 0;
  }
  if (abandon)
    throw ExceptionRaised();
}

void ARMSimulator::memoryAbort(const MemoryError &error, bool statusSet)
{
  const bool fetch = error.kind == 1;
  if (stopOnMemoryError & (fetch ? 4u : error.kind))
    throw error;
  // Precise external abort; IFSR and IFAR for a fetch, DFSR (write bit for
  // a store) and DFAR for data.
  if (!statusSet && fetch) {
    cp15[5121] = 0x8;
    cp15[6146] = error.address;
  } else if (!statusSet) {
    cp15[5120] = 0x8 | (error.kind == 2 ? 0x800u : 0);
    cp15[6144] = error.address;
  }
  pendingHalf = 0;
  takeException(fetch ? prefetchAbortVector : dataAbortVector, !fetch);
}

void ARMSimulator::secureMonitorCall()
{
  uint32_t *r = registers->values;
  r[38] = nextInstructionAddress();
  r[39] = r[16];
  r[15] = vectorBase() + 8;
  r[16] = (r[16] & 0x40) | 0x96;
  emptyPrefetch();
}

int ARMSimulator::step()
{
  const int poll = pollInterrupt(cycleCount32());
  if (poll == 1)
    irqPending = !(registers->values[16] & 0x80);
  else if (poll == 2)
    fiqPending = !(registers->values[16] & 0x40);
  stopReason = 0;
  try {
    if (fiqPending) {
      fiqPending = 0;
      takeException(fiqVector, false);
    } else if (irqPending) {
      irqPending = 0;
      takeException(irqVector, false);
    }
    message[0] = 0;
    uint32_t *r = registers->values;
    currentAddress = r[15] & ~1u;
    if (r[16] & 0x20) {
      r[15] = currentAddress + 2;
      uint32_t h;
      if (!prefetch(currentAddress, 2, h))
        throw MemoryError{1, currentAddress, 2};
      currentInstruction = h;
      if (matchBreakpointPattern(1, h))
        return 0;
      executeThumb(h);
      if (pendingHalf) {
        // The second half of a 32-bit instruction, in the same step.
        currentAddress += 2;
        r[15] = currentAddress + 2;
        if (!prefetch(currentAddress, 2, h)) {
          pendingHalf = 0;
          throw MemoryError{1, currentAddress, 2};
        }
        currentInstruction = h;
        executeThumb(h);
      }
    } else {
      currentAddress &= ~3u;
      r[15] = currentAddress + 4;
      uint32_t w;
      if (!prefetch(currentAddress, 4, w))
        throw MemoryError{1, currentAddress, 4};
      currentInstruction = w;
      if (matchBreakpointPattern(0, w))
        return 0;
      executeARM(w);
    }
  } catch (const MemoryError &error) {
    pendingHalf = 0;
    if (error.kind == 1 && !(stopOnMemoryError & 4)) {
      memoryAbort(error);
      return 0;
    }
    reportMemoryError(error);
    running = 0;
    return 0;
  } catch (const ExceptionRaised &) {
    return 0;
  }
  return 1;
}

ARMSimulator::U ARMSimulator::thumbChangeProcessorState(U disable, U a, U i, U f)
{
  return armChangeProcessorState(disable ? 3 : 2, 0, a, i, f, 0);
}

ARMSimulator::U ARMSimulator::thumb2MoveToStatus(U r, U rn, U mask, U)
{
  return armMoveToStatusRegister(r, mask, rn);
}

ARMSimulator::U ARMSimulator::thumb2MoveFromStatus(U r, U rd, U)
{
  return armMoveFromStatus(r, rd);
}

void ARMSimulator::setBreakpointPattern(uint32_t thumb, uint32_t arm, uint32_t ignoredBits)
{
  patternMask = ~ignoredBits;
  patternThumb = thumb & ~ignoredBits & 0xFFFF;
  patternARM = arm & ~ignoredBits;
}

int ARMSimulator::matchBreakpointPattern(uint32_t thumb, uint32_t instruction)
{
  if (!patternMask)
    return 0;
  const uint32_t mask = thumb ? patternMask & 0xFFFF : patternMask;
  if ((instruction & mask) != (thumb ? patternThumb : patternARM))
    return 0;
  registers->values[15] = currentInstructionAddress();
  running = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Coprocessors

int ARMSimulator::refuseCoprocessor()
{
  takeException(undefinedVector, true);
  return 0;
}

static uint32_t fpIndex(uint32_t coproc, uint32_t field, uint32_t extra)
{
  return coproc == 10 ? ((field & 15) << 1) | (extra & 1) : ((extra & 1) << 4) | (field & 15);
}

int ARMSimulator::dataProcessing(uint32_t opc1, uint32_t crn, uint32_t crd, uint32_t coproc, uint32_t opc2,
                                 uint32_t crm)
{
  if (coproc != 10 && coproc != 11)
    return refuseCoprocessor();
  const uint32_t opcode = (((opc1 >> 3) & 1) << 3) | ((opc1 & 3) << 1) | ((opc2 >> 1) & 1);
  if (!VFPSimulator::dataProcessing(opcode, coproc, fpIndex(coproc, crd, opc1 >> 2), fpIndex(coproc, crn, opc2 >> 2),
                                    fpIndex(coproc, crm, opc2)))
    return refuseCoprocessor();
  return 1;
}

int ARMSimulator::moveToCoprocessor(uint32_t opc1, uint32_t crn, uint32_t value, uint32_t coproc, uint32_t opc2,
                                    uint32_t crm)
{
  if (coproc == 15) {
    const uint32_t index = (crn & 15) * 1024 + (opc1 & 7) * 128 + (crm & 15) * 8 + (opc2 & 7);
    cp15[index] = index == 1024 ? value | fixedControlBits() : value;
    return 1;
  }
  if (coproc == 14) {
    const bool dcc = classicDebugChannel() ? (crn == 1 && crm == 0) : (crn == 0 && crm == 5);
    if (!dcc)
      return refuseCoprocessor();
    dccToHost = value;
    dccToHostFull = 1;
    return 1;
  }
  if (coproc == 10 || coproc == 11) {
    if (coproc == 11 && ((opc1 & 6) || (opc2 & 3)))
      return refuseCoprocessor();
    if (moveToRegister(coproc == 11 ? opc1 & 1 : opc1, fpIndex(coproc, crn, opc2 >> 2), value, coproc))
      return 1;
  }
  return refuseCoprocessor();
}

int ARMSimulator::moveFromCoprocessor(uint32_t opc1, uint32_t crn, uint32_t &value, uint32_t coproc,
                                      uint32_t opc2, uint32_t crm)
{
  if (coproc == 15) {
    value = cp15[(crn & 15) * 1024 + (opc1 & 7) * 128 + (crm & 15) * 8 + (opc2 & 7)];
    return 1;
  }
  if (coproc == 14) {
    if (classicDebugChannel()) {
      if (crn == 1 && crm == 0) {
        value = dccFromHost;
        dccFromHostFull = 0;
        return 1;
      }
      if (crn == 0 && crm == 0) {
        value = 0x10000000u | (dccToHostFull ? 2u : 0) | (dccFromHostFull ? 1u : 0);
        return 1;
      }
    } else {
      if (crn == 0 && crm == 5) {
        value = dccFromHost;
        dccFromHostFull = 0;
        return 1;
      }
      if (crn == 0 && crm == 1) {
        value = (dccToHostFull ? 1u << 29 : 0) | (dccFromHostFull ? 1u << 30 : 0);
        return 1;
      }
    }
    return refuseCoprocessor();
  }
  if (coproc == 10 || coproc == 11) {
    if (coproc == 11 && ((opc1 & 6) || (opc2 & 3)))
      return refuseCoprocessor();
    if (moveFromRegister(coproc == 11 ? opc1 & 1 : opc1, fpIndex(coproc, crn, opc2 >> 2), value, coproc))
      return 1;
  }
  return refuseCoprocessor();
}

int ARMSimulator::moveToCoprocessorDual(uint32_t valueRt2, uint32_t valueRt, uint32_t coproc, uint32_t opc1,
                                        uint32_t crm)
{
  if ((coproc == 10 || coproc == 11) &&
      moveDualToRegisters(fpIndex(coproc, crm, opc1 >> 1), valueRt, valueRt2, coproc))
    return 1;
  return refuseCoprocessor();
}

int ARMSimulator::moveFromCoprocessorDual(uint32_t &valueRt2, uint32_t &valueRt, uint32_t coproc, uint32_t opc1,
                                          uint32_t crm)
{
  if ((coproc == 10 || coproc == 11) &&
      moveDualFromRegisters(fpIndex(coproc, crm, opc1 >> 1), valueRt, valueRt2, coproc))
    return 1;
  return refuseCoprocessor();
}

int ARMSimulator::beginTransfer(uint32_t p, uint32_t u, uint32_t n, uint32_t w, uint32_t l, uint32_t crd,
                                uint32_t coproc, uint32_t imm8)
{
  if ((coproc == 10 || coproc == 11) && VFPSimulator::beginTransfer(p, u, n, w, l, crd, coproc, imm8))
    return 1;
  return refuseCoprocessor();
}

int ARMSimulator::transferWord(uint32_t &word) { return VFPSimulator::transferWord(word); }
