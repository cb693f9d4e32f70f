#include "CM3BaseSimulator.h"

#include <optional>

#include "CM3BlockCompiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "HException.h"
#include "SimulatorArithmetic.h"

using namespace simarith;

CM3BaseSimulator::CM3BaseSimulator(ARMSimulatorMemoryInterface *memory_, int architecture_, int coreType_,
                                   bool hasFPU_, bool hasSecurityExtension_, bool bigEndian_)
  : BaseSimulator(false, memory_, bigEndian_),
    CM3Simulator(&(BaseSimulator::registers), architecture_, coreType_, bigEndian_, hasFPU_, hasSecurityExtension_),
    registerFile(BaseSimulator::registers),
    // Empty entries are all zero: the encoding 0x0000 of size 0, operation
    // fill.  (Zeroed pages the host maps as they are first used: a run
    // touches only the entries of the code it steps through.)
    decodedInstructions(static_cast<CM3DecodedInstruction *>(std::calloc(decodedCacheSize, sizeof(CM3DecodedInstruction)))),
    classifier(architecture_, coreType_)
{
  if (!decodedInstructions)
    throw std::bad_alloc();
  unalignedServed = supportsUnalignedAccess() && !BaseSimulator::bigEndian;
}

CM3BaseSimulator::~CM3BaseSimulator() = default;

// ---------------------------------------------------------------------------
// Step

namespace {

typedef CM3DecodedInstruction D;

// The operations of a predecoded block in their order in
// CM3DecodedInstruction (after fill, decode16 and decode32), by what they
// need and how they end: PURE reads neither PC (but as the pc argument) nor
// the current address and never leaves the inline paths, READSPC reads them
// (R(15); none at present), MEMORY may leave
// the inline paths, FULL may also write PC (BX, LDM), BRANCH are the
// branches to an offset, which have handlers of their own.
#define CM3_BLOCK_OPERATIONS(PURE, READSPC, MEMORY, FULL, BRANCH)                                                         \
  PURE(shiftImmediate) PURE(addRegister) PURE(subtractRegister) PURE(addImmediate) PURE(subtractImmediate)           \
  PURE(moveImmediate) PURE(compareImmediate) PURE(dataProcessing16) PURE(extend16) PURE(addHigh)                    \
  PURE(compareHigh) PURE(moveHigh) PURE(addToPC) PURE(addToRegister) PURE(adjustStack) PURE(moveWide)         \
  PURE(dataImmediate) PURE(dataShifted) BRANCH(branch) BRANCH(branchConditional) BRANCH(compareBranchZero)          \
  BRANCH(branchLink) FULL(branchExchange) PURE(noOperation) MEMORY(loadLiteral) MEMORY(loadWord)                  \
  MEMORY(loadByte) MEMORY(loadSignedByte) MEMORY(loadHalfword) MEMORY(loadSignedHalfword) MEMORY(storeWord)         \
  MEMORY(storeByte) MEMORY(storeHalfword) MEMORY(loadWordRegister) MEMORY(loadByteRegister)                         \
  MEMORY(loadSignedByteRegister) MEMORY(loadHalfwordRegister) MEMORY(loadSignedHalfwordRegister)                    \
  MEMORY(storeWordRegister) MEMORY(storeByteRegister) MEMORY(storeHalfwordRegister) MEMORY(transferIndexed)         \
  FULL(loadMultiple) MEMORY(storeMultiple) PURE(multiply32) MEMORY(divide) PURE(countLeadingZeros)                \
  PURE(extend32) PURE(bitField) PURE(ifThen) PURE(reverse) PURE(multiplyLong) PURE(shiftRegister) \
  MEMORY(transferDual) PURE(multiplyHalfwords) MEMORY(floatTransfer)  \
  MEMORY(floatOperation) MEMORY(floatMultiple) PURE(mediaOperation) FULL(tableBranch) \
  MEMORY(exclusive) MEMORY(floatUnconditional)

// The operations with handlers for each x, in the order of the dispatch
// values from shiftImmediateBy on.
#define CM3_X4(M, name) M(name, 0) M(name, 1) M(name, 2) M(name, 3)
#define CM3_X16(M, name) CM3_X4(M, name) M(name, 4) M(name, 5) M(name, 6) M(name, 7) M(name, 8) M(name, 9)          \
  M(name, 10) M(name, 11) M(name, 12) M(name, 13) M(name, 14) M(name, 15)
#define CM3_X64(M, name)                                                                                             \
  CM3_X16(M, name) M(name, 16) M(name, 17) M(name, 18) M(name, 19) M(name, 20) M(name, 21) M(name, 22)          \
  M(name, 23) M(name, 24) M(name, 25) M(name, 26) M(name, 27) M(name, 28) M(name, 29) M(name, 30) M(name, 31)     \
  M(name, 32) M(name, 33) M(name, 34) M(name, 35) M(name, 36) M(name, 37) M(name, 38) M(name, 39) M(name, 40)     \
  M(name, 41) M(name, 42) M(name, 43) M(name, 44) M(name, 45) M(name, 46) M(name, 47) M(name, 48) M(name, 49)     \
  M(name, 50) M(name, 51) M(name, 52) M(name, 53) M(name, 54) M(name, 55) M(name, 56) M(name, 57) M(name, 58)     \
  M(name, 59) M(name, 60) M(name, 61) M(name, 62) M(name, 63)
// dataShifted: x is the operation + 16 * the shift type.
#define CM3_BY_X(PURE, MEMORY)                                                                                       \
  CM3_X4(PURE, shiftImmediate) CM3_X16(PURE, dataProcessing16) CM3_X16(PURE, dataImmediate)                       \
  CM3_X64(PURE, dataShifted) CM3_X16(MEMORY, transferIndexed) CM3_X4(PURE, extend16)

// The conditions EQ to LE (0 to 13) tested on the deferred flags of a
// predecoded block.
#define CM3_CONDITIONS(M)                                                                                            \
  M(EQ, deferred.z == 0) M(NE, deferred.z != 0) M(CS, deferred.c) M(CC, !deferred.c)                               \
  M(MI, int32_t(deferred.n) < 0) M(PL, int32_t(deferred.n) >= 0) M(VS, deferred.v) M(VC, !deferred.v)              \
  M(HI, deferred.c && deferred.z != 0) M(LS, !deferred.c || deferred.z == 0)                                       \
  M(GE, (deferred.n >> 31) == deferred.v) M(LT, (deferred.n >> 31) != deferred.v)                                  \
  M(GT, deferred.z != 0 && (deferred.n >> 31) == deferred.v) M(LE, deferred.z == 0 || (deferred.n >> 31) != deferred.v)

// The operations that set the flags outside an IT block only, in the order
// of the dispatch values from keepingFlags on.
#define CM3_KEEPING_FLAGS(M)                                                                                        \
  M(shiftImmediate) M(addRegister) M(subtractRegister) M(addImmediate) M(subtractImmediate) M(moveImmediate)      \
  M(dataProcessing16)

#define CM3_VALUE(name) D::name,
constexpr uint8_t kBlockOperationOrder[] = {CM3_BLOCK_OPERATIONS(CM3_VALUE, CM3_VALUE, CM3_VALUE, CM3_VALUE, CM3_VALUE)};
#undef CM3_VALUE
constexpr bool inEnumOrder()
{
  for (uint32_t i = 0; i < sizeof kBlockOperationOrder; ++i)
    if (kBlockOperationOrder[i] != i + D::shiftImmediate)
      return false;
  return sizeof kBlockOperationOrder + D::shiftImmediate == D::operationCount;
}
static_assert(inEnumOrder(), "the block operations in the order of CM3DecodedInstruction");

// The two halfwords of the instruction at p (the first in bits 15:0), in
// memory of either byte order.
inline uint32_t instructionWord(const uint8_t *p, bool bigEndian)
{
  const uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  return bigEndian ? ((word & 0x00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FFu) : word;
}

// Whether an instruction may write PC (a branch, a load of PC, a table
// branch).
inline bool writesPC(const D &d)
{
  const uint8_t op = d.operation;
  return (op >= D::branch && op <= D::branchExchange) || (op == D::loadMultiple && (d.imm & 0x8000u)) ||
         op == D::tableBranch;
}

} // namespace

// The cache serves Thumb state outside an IT block with the whole
// instruction in the direct fetch block, while that block still shows the
// plug-in's memory, with tracing off; anything else is the processor's own
// step.
inline bool CM3BaseSimulator::cacheServes() const
{
  const DirectFetch &f = directFetch;
  return f.size && *f.owner == f.ownerValue && *f.generation == f.generationValue && decodedCacheEnabled &&
         !traceEnabled;
}

int CM3BaseSimulator::step()
{
  const uint32_t address = plainRegisters[15] & ~1u;
  const DirectFetch &f = directFetch;
  if (!cacheServes() || uint64_t(address - f.base) + 4 > f.size ||
      (plainRegisters[16] & 0x0700FC00u) != 0x01000000u || pendingHalf)
    return stepWithoutCache();
  return executeCached(address, f.data + (address - f.base), f.bigEndian, false);
}

uint32_t CM3BaseSimulator::run(uint32_t maxSteps)
{
  uint32_t count = 0;
  const uint32_t *r = plainRegisters;
  // The common start of a run, without the loop's set-up: nothing due, no
  // breakpoint, PC in the fetch block, and a block there (outside an IT
  // block, or inside one the rest of the block the last run was cut short
  // in).  The loop below goes on where the blocks stop short of the budget.
  if (running && maxSteps && !(dataBreakpointCount | executeBreakpointCount) && !pendingHalf &&
      directFetch.size >= 4 && cacheServes() && isQuiet()) {
    const uint8_t *const data = directFetch.data;
    const uint32_t base = directFetch.base, span = directFetch.size - 4, address = r[15] & ~1u;
    const bool bigEndian = directFetch.bigEndian;
    if (address - base <= span && (r[16] & 0x01000000u)) {
      uint32_t budget = maxSteps;
      if (scsWord(SYST_CSR) & 1) {
        const uint32_t current = scsWord(SYST_CVR);
        budget = current > 1 ? std::min(budget, current - 1) : 0;
      }
      uint32_t from = 0;
      Block *block = nullptr;
      if (budget) {
        if (resumesAt(address, data, base, span, bigEndian, from))
          block = resumeBlock;
        else if (!(r[16] & 0x0600FC00u))
          block = findBlock(address, data, base, span, bigEndian);
      }
      if (block) {
        if (hasFPU) {
          // (The unit's operations in the blocks find the host's modes as
          // the caller left them, and leave them so.)
          const VFPSimulator::HostFlagsScope hostFlags(*this);
          count = runBlocks(block, budget, data, base, span, bigEndian, from);
        } else {
          count = runBlocks(block, budget, data, base, span, bigEndian, from);
        }
        if (!running || count >= maxSteps)
          return count;
      }
    }
  }
  // (The unit's operations need not put the host's flags back each time;
  // a machine without the unit runs none.)
  std::optional<VFPSimulator::HostFlagsScope> hostFlags;
  if (hasFPU)
    hostFlags.emplace(*this);
  while (count < maxSteps && running) {
    // Neither the fetch block nor what it depends on, nor the breakpoint
    // tables, change while cached instructions run; a step of the
    // processor's own may set the block up anew.
    const uint8_t *const data = directFetch.data;
    const uint32_t base = directFetch.base;
    // Offsets from base up to span hold a whole instruction of 4 bytes.
    const bool serves = cacheServes() && !pendingHalf && directFetch.size >= 4;
    const uint32_t span = serves ? directFetch.size - 4 : 0;
    const bool bigEndian = directFetch.bigEndian;
    const bool watch = dataBreakpointCount || executeBreakpointCount;
    bool quiet = isQuiet();
    for (;;) {
      const uint32_t address = r[15] & ~1u;
      if (!serves || address - base > span || (r[16] & 0x0700FC00u) != 0x01000000u)
        break;
      if (quiet && !watch) {
        // Steps the block may take: up to maxSteps, and short of the one
        // where SysTick's count reaches zero.
        uint32_t budget = maxSteps - count;
        if (scsWord(SYST_CSR) & 1) {
          const uint32_t current = scsWord(SYST_CVR);
          budget = current > 1 ? std::min(budget, current - 1) : 0;
        }
        if (budget) {
          // The rest of the block the last run was cut short in, while it
          // holds; else the block that starts here.
          // (The block there is made again when memory no longer holds it.)
          uint32_t from = 0;
          Block *const block = blockAt(address, data, base, span, bigEndian, from);
          if (block) {
            count += runBlocks(block, budget, data, base, span, bigEndian, from);
            if (!running || count >= maxSteps)
              return count;
            quiet = isQuiet();
            continue;
          }
        }
      }
      slowPathTaken = 0;
      executeCached(address, data + (address - base), bigEndian, quiet);
      if (slowPathTaken)
        quiet = isQuiet();
      ++count;
      if (!running || count >= maxSteps || (watch && stepEndsRun()))
        return count;
    }
    stepWithoutCache();
    ++count;
    if (stepEndsRun())
      break;
  }
  return count;
}

// Nothing for the end of a step to do but count: no exception return is
// due and no exception waits to be taken (none pending in Thread mode).  An
// instruction that takes no slow path (slowPathTaken clear) keeps it so,
// unless the SysTick count runs out.
inline bool CM3BaseSimulator::isQuiet() const
{
  return !pendingReturn && (handlerMode || !((scsWord(SHCSR) & 0xF000u) || (scsWord(ICSR) & 0x94000000u)));
}

// One instruction of the operations the step carries out itself (every
// operation but fill, decode16 and decode32); pc is PC as the instruction
// reads it (its address + 4).  operation is d.operation, or that operation
// as a constant where the caller knows it.
template <bool inBlock, bool keepFlags>
inline __attribute__((always_inline)) void CM3BaseSimulator::performOperation(uint32_t *r, uint32_t operation,
                                                                              const CM3DecodedInstruction &d,
                                                                              uint32_t pc, int x, int y)
{
  const uint32_t dx = x >= 0 ? uint32_t(x) : d.x;
  const uint32_t dy = y >= 0 ? uint32_t(y) : d.y;
  // R() of r0-r14 and PC: the register set's numbering is the M profile's.
  const auto read = [&](uint32_t index) { return index == 15 ? pc : r[index]; };
  // A slow path: the block's state settled before the processor's own work.
  const auto slowPath = [&]() {
    slowPathTaken = 1;
    if (activeEntry)
      settleBlock();
  };
  // The floating-point unit's access check where it has work of its own (a
  // fault, lazy state preservation, a new context): as the decoder's step,
  // before the operation; false when it refused (NOCP), which does nothing
  // more, the fault taken at the end of the step.
  const auto floatAccess = [&](uint32_t coproc) {
    if (floatingPointReady())
      return true;
    slowPath();
    return floatingPointAllowed(coproc);
  };
  uint32_t c, v, value, base;
  bool arithmetic;
  switch (operation) {
  // ---- 16-bit data processing -----------------------------------------
  case D::shiftImmediate:
    c = flagCarry<inBlock>();
    value = simarith::shiftImmediate(r[d.rm], dx, d.imm, c);
    r[d.rd] = value;
    putFlags<inBlock, keepFlags>(value, c);
    break;
  case D::addRegister:
    value = addFlags(r[d.rn], r[d.rm], c, v);
    r[d.rd] = value;
    putFlags<inBlock, keepFlags>(value, c, v);
    break;
  case D::subtractRegister:
    value = subtractFlags(r[d.rn], r[d.rm], c, v);
    r[d.rd] = value;
    putFlags<inBlock, keepFlags>(value, c, v);
    break;
  case D::addImmediate:
    value = addFlags(r[d.rn], d.imm, c, v);
    r[d.rd] = value;
    putFlags<inBlock, keepFlags>(value, c, v);
    break;
  case D::subtractImmediate:
    value = subtractFlags(r[d.rn], d.imm, c, v);
    r[d.rd] = value;
    putFlags<inBlock, keepFlags>(value, c, v);
    break;
  case D::moveImmediate:
    r[d.rd] = d.imm;
    putFlags<inBlock, keepFlags>(d.imm, flagCarry<inBlock>());
    break;
  case D::compareImmediate:
    value = subtractFlags(r[d.rn], d.imm, c, v);
    putFlags<inBlock, keepFlags>(value, c, v);
    break;
  case D::dataProcessing16: {
    const uint32_t a = r[d.rd], b = r[d.rm];
    bool write = true;
    c = flagCarry<inBlock>();
    v = flagOverflow<inBlock>();
    arithmetic = false;
    switch (dx) {
    case 0: value = a & b; break;
    case 1: value = a ^ b; break;
    case 2: value = shiftRegister(a, 0, b, c); break;
    case 3: value = shiftRegister(a, 1, b, c); break;
    case 4: value = shiftRegister(a, 2, b, c); break;
    case 5: value = addWithCarry(a, b, c, c, v); arithmetic = true; break;
    case 6: value = addWithCarry(a, ~b, c, c, v); arithmetic = true; break;
    case 7: value = shiftRegister(a, 3, b, c); break;
    case 8: value = a & b; write = false; break;
    case 9: value = subtractFlags(0, b, c, v); arithmetic = true; break;
    case 10: value = subtractFlags(a, b, c, v); arithmetic = true; write = false; break;
    case 11: value = addFlags(a, b, c, v); arithmetic = true; write = false; break;
    case 12: value = a | b; break;
    case 13: value = a * b; break;
    case 14: value = a & ~b; break;
    default: value = ~b; break;
    }
    if (write)
      r[d.rd] = value;
    if (arithmetic)
      putFlags<inBlock, keepFlags>(value, c, v);
    else
      putFlags<inBlock, keepFlags>(value, c);
    break;
  }
  case D::extend16:
    value = r[d.rm];
    r[d.rd] = dx == 0 ? signExtend32(value, 16)
              : dx == 1 ? signExtend32(value, 8) : dx == 2 ? value & 0xFFFF : value & 0xFF;
    break;
  case D::addHigh:
    setRegister(r, d.rd, read(d.rd) + read(d.rm));
    break;
  case D::compareHigh:
    value = subtractFlags(read(d.rn), read(d.rm), c, v);
    putFlags<inBlock, keepFlags>(value, c, v);
    break;
  case D::moveHigh:
    setRegister(r, d.rd, read(d.rm));
    break;

  // ---- Addresses and moves -----------------------------------------------
  case D::addToPC:
    setRegister(r, d.rd, (pc & ~3u) + d.imm);
    break;
  case D::addToRegister:
    setRegister(r, d.rd, r[d.rn] + d.imm);
    break;
  case D::adjustStack:
    setRegister(r, 13, r[13] + d.imm);
    break;
  case D::moveWide:
    setRegister(r, d.rd, d.x ? (d.imm << 16) | (r[d.rd] & 0xFFFF) : d.imm);
    break;

  // ---- 32-bit data processing -----------------------------------------------
  case D::dataImmediate:
  case D::dataShifted: {
    uint32_t operand;
    c = flagCarry<inBlock>();
    if (operation == D::dataImmediate) {
      operand = d.imm;
      if (d.rm != 2)
        c = d.rm;
    } else {
      // x: the operation, and the shift type from bit 4 up.
      operand = simarith::shiftImmediate(r[d.rm], x >= 0 ? uint32_t(x) >> 4 : d.imm >> 8, d.imm & 0xFF, c);
    }
    v = flagOverflow<inBlock>();
    const uint32_t a = d.rn == 15 ? 0 : r[d.rn]; // MOV, MVN
    value = thumbDataResult(dx & 15, a, operand, flagCarry<inBlock>(), c, v, arithmetic);
    if (d.rd != 15)
      setRegister(r, d.rd, value);
    if (dy) {
      if (arithmetic)
        putFlags<inBlock, keepFlags>(value, c, v);
      else
        putFlags<inBlock, keepFlags>(value, c);
    }
    break;
  }

  // ---- Branches ---------------------------------------------------------------
  case D::branch:
    branchTo(pc + d.imm);
    break;
  case D::branchConditional:
    lastConditionPassed = (uint8_t)conditionHolds(d.x, flagBits<inBlock>());
    if (lastConditionPassed)
      branchTo(pc + d.imm);
    break;
  case D::compareBranchZero:
    if ((r[d.rn] == 0) != (d.x != 0))
      branchTo(pc + d.imm);
    break;
  case D::branchLink:
    r[14] = r[15] | 1;
    branchTo(pc + d.imm);
    break;
  case D::branchExchange:
    if ((d.y & 4) && hasSecurityExtension) {
      // BXNS / BLXNS
      callingOut([&]() { thumbBranchExchange(d.x, d.rm, d.y); });
    } else if (d.y & 8) {
      // MOV PC, Rm: BX's branch without the change of state.
      branchTo(R(d.rm) & ~1u);
    } else {
      value = R(d.rm);
      if (d.x)
        r[14] = r[15] | 1;
      leaveThumbOnEven(value);
      branchTo(value & ~1u);
    }
    break;
  case D::noOperation:
    break;
  case D::tableBranch:
    value = dx ? coreLoad<inBlock>(2, read(d.rn) + 2 * r[d.rm]) : coreLoad<inBlock>(1, read(d.rn) + r[d.rm]);
    branchTo(pc + 2 * value);
    break;

  // ---- Loads and stores -----------------------------------------------------
  case D::loadLiteral:
    setRegister(r, d.rd, singleLoad<inBlock>(4, (pc & ~3u) + d.imm));
    break;
  case D::loadWord:
    setRegister(r, d.rd, singleLoad<inBlock>(4, r[d.rn] + d.imm));
    break;
  case D::loadByte:
    setRegister(r, d.rd, singleLoad<inBlock>(1, r[d.rn] + d.imm));
    break;
  case D::loadSignedByte:
    setRegister(r, d.rd, signExtend32(singleLoad<inBlock>(1, r[d.rn] + d.imm), 8));
    break;
  case D::loadHalfword:
    setRegister(r, d.rd, singleLoad<inBlock>(2, r[d.rn] + d.imm));
    break;
  case D::loadSignedHalfword:
    setRegister(r, d.rd, signExtend32(singleLoad<inBlock>(2, r[d.rn] + d.imm), 16));
    break;
  case D::storeWord:
    singleStore<inBlock>(4, r[d.rn] + d.imm, r[d.rd]);
    break;
  case D::storeByte:
    singleStore<inBlock>(1, r[d.rn] + d.imm, r[d.rd]);
    break;
  case D::storeHalfword:
    singleStore<inBlock>(2, r[d.rn] + d.imm, r[d.rd]);
    break;
  case D::loadWordRegister:
    setRegister(r, d.rd, singleLoad<inBlock>(4, r[d.rn] + (r[d.rm] << d.imm)));
    break;
  case D::loadByteRegister:
    setRegister(r, d.rd, singleLoad<inBlock>(1, r[d.rn] + (r[d.rm] << d.imm)));
    break;
  case D::loadSignedByteRegister:
    setRegister(r, d.rd, signExtend32(singleLoad<inBlock>(1, r[d.rn] + (r[d.rm] << d.imm)), 8));
    break;
  case D::loadHalfwordRegister:
    setRegister(r, d.rd, singleLoad<inBlock>(2, r[d.rn] + (r[d.rm] << d.imm)));
    break;
  case D::loadSignedHalfwordRegister:
    setRegister(r, d.rd, signExtend32(singleLoad<inBlock>(2, r[d.rn] + (r[d.rm] << d.imm)), 16));
    break;
  case D::storeWordRegister:
    singleStore<inBlock>(4, r[d.rn] + (r[d.rm] << d.imm), r[d.rd]);
    break;
  case D::storeByteRegister:
    singleStore<inBlock>(1, r[d.rn] + (r[d.rm] << d.imm), r[d.rd]);
    break;
  case D::storeHalfwordRegister:
    singleStore<inBlock>(2, r[d.rn] + (r[d.rm] << d.imm), r[d.rd]);
    break;
  case D::transferIndexed: {
    base = r[d.rn];
    const uint32_t offsetAddress = base + d.imm;
    const uint32_t at = d.y ? offsetAddress : base;
    switch (dx) {
    case 0: singleStore<inBlock>(1, at, r[d.rd]); break;
    case 1: singleStore<inBlock>(2, at, r[d.rd]); break;
    case 2: singleStore<inBlock>(4, at, r[d.rd]); break;
    case 4: setRegister(r, d.rd, singleLoad<inBlock>(1, at)); break;
    case 5: setRegister(r, d.rd, singleLoad<inBlock>(2, at)); break;
    case 6: setRegister(r, d.rd, singleLoad<inBlock>(4, at)); break;
    case 12: setRegister(r, d.rd, signExtend32(singleLoad<inBlock>(1, at), 8)); break;
    default: setRegister(r, d.rd, signExtend32(singleLoad<inBlock>(2, at), 16)); break;
    }
    setRegister(r, d.rn, offsetAddress);
    break;
  }
  case D::loadMultiple: {
    uint32_t list = d.imm;
    // (Decrementing before: from the lowest address, which is the new base.)
    uint32_t at = (d.x & 2) ? r[d.rn] - 4 * d.y : r[d.rn];
    if ((d.x & 1) && !((list >> d.rn) & 1))
      setRegister(r, d.rn, (d.x & 2) ? at : at + 4 * d.y + d.rm);
    while (list) {
      const uint32_t i = (uint32_t)__builtin_ctz(list);
      list &= list - 1;
      value = coreLoad<inBlock, true>(4, at);
      at += 4;
      if (i == 15)
        branchTo(value & ~1u);
      else
        setRegister(r, i, value);
    }
    break;
  }
  case D::storeMultiple: {
    uint32_t list = d.imm;
    base = r[d.rn];
    const uint32_t newBase = (d.x & 2) ? base - 4 * d.y : base + 4 * d.y;
    uint32_t at = (d.x & 2) ? newBase : base;
    const bool baseInList = (list >> d.rn) & 1;
    if ((d.x & 1) && !baseInList)
      setRegister(r, d.rn, newBase);
    while (list) {
      const uint32_t i = (uint32_t)__builtin_ctz(list);
      list &= list - 1;
      coreStore<inBlock, true>(4, at, r[i]);
      at += 4;
    }
    // The stored values were read before the write-back.
    if ((d.x & 1) && baseInList)
      setRegister(r, d.rn, newBase);
    break;
  }
  case D::multiply32: {
    const uint32_t product = r[d.rn] * r[d.rm];
    r[d.rd] = d.x == 0 ? product : d.x == 1 ? r[d.y] + product : r[d.y] - product;
    break;
  }
  case D::divide: {
    const uint32_t dividend = r[d.rn], divisor = r[d.rm];
    if (divisor == 0) {
      // Zero: 0, or the trap of CCR.DIV_0_TRP.
      slowPath();
      armDivide(d.x ? 0 : 1, d.rd, d.rm, d.rn);
    } else if (d.x) {
      r[d.rd] = dividend / divisor;
    } else {
      r[d.rd] = dividend == 0x80000000u && divisor == 0xFFFFFFFFu ? dividend
                                                                   : uint32_t(int32_t(dividend) / int32_t(divisor));
    }
    break;
  }
  case D::countLeadingZeros:
    value = r[d.rm];
    r[d.rd] = value ? uint32_t(__builtin_clz(value)) : 32;
    break;
  case D::extend32: {
    value = r[d.rm];
    value = d.imm ? (value >> d.imm) | (value << (32 - d.imm)) : value;
    const uint32_t add = d.rn == 15 ? 0 : r[d.rn];
    switch (d.x) {
    case 0: value = signExtend32(value & 0xFFFF, 16); break;
    case 1: value &= 0xFFFF; break;
    case 4: value = signExtend32(value & 0xFF, 8); break;
    default: value &= 0xFF; break;
    }
    r[d.rd] = add + value;
    break;
  }
  case D::bitField: {
    const uint32_t mask = d.y == 32 ? 0xFFFFFFFFu : (1u << d.y) - 1;
    if (d.x == 2) {
      const uint32_t source = d.rn == 15 ? 0 : r[d.rn];
      r[d.rd] = (r[d.rd] & ~(mask << d.imm)) | ((source & mask) << d.imm);
    } else {
      value = (r[d.rn] >> d.imm) & mask;
      r[d.rd] = d.x || d.y == 32 ? value : signExtend32(value, d.y);
    }
    break;
  }
  case D::reverse:
    value = r[d.rm];
    switch (dx) {
    case 0: value = __builtin_bswap32(value); break;
    case 1: value = ((value & 0x00FF00FFu) << 8) | ((value >> 8) & 0x00FF00FFu); break;
    case 2: value = signExtend32(((value & 0xFF) << 8) | ((value >> 8) & 0xFF), 16); break;
    default:
      value = ((value >> 1) & 0x55555555u) | ((value & 0x55555555u) << 1);
      value = ((value >> 2) & 0x33333333u) | ((value & 0x33333333u) << 2);
      value = ((value >> 4) & 0x0F0F0F0Fu) | ((value & 0x0F0F0F0Fu) << 4);
      value = __builtin_bswap32(value);
      break;
    }
    r[d.rd] = value;
    break;
  case D::multiplyLong: {
    uint64_t product = (dx & 1) ? uint64_t(int64_t(int32_t(r[d.rn])) * int32_t(r[d.rm])) : uint64_t(r[d.rn]) * r[d.rm];
    if (dx & 2)
      product += (uint64_t(r[d.y]) << 32) | r[d.rd];
    else if (dx & 4)
      product += uint64_t(r[d.y]) + r[d.rd];
    r[d.rd] = uint32_t(product);
    r[d.y] = uint32_t(product >> 32);
    break;
  }
  case D::shiftRegister:
    c = flagCarry<inBlock>();
    value = shiftRegister(r[d.rn], dx, r[d.rm], c);
    r[d.rd] = value;
    if (dy)
      putFlags<inBlock, keepFlags>(value, c);
    break;
  case D::multiplyHalfwords: {
    const int32_t n = (dx & 1) ? int32_t(r[d.rn]) >> 16 : int32_t(int16_t(r[d.rn]));
    const int32_t m = (dx & 2) ? int32_t(r[d.rm]) >> 16 : int32_t(int16_t(r[d.rm]));
    value = uint32_t(n * m);
    if (dx & 4) {
      int32_t sum;
      // Q (APSR bit 27) is kept in the status word while blocks run.
      if (__builtin_add_overflow(int32_t(value), int32_t(r[d.y]), &sum))
        r[16] |= 0x08000000u;
      value = uint32_t(sum);
    }
    r[d.rd] = value;
    break;
  }
  case D::floatTransfer: {
    if (!floatAccess(10))
      break;
    const uint32_t index = d.imm & 0x3F;
    if (dx >= 7) {
      // VMOV of two core registers (rd, rm) and two S registers.
      if (dx == 7) {
        s[index] = r[d.rd];
        s[index + 1] = r[d.rm];
      } else {
        r[d.rd] = s[index];
        r[d.rm] = s[index + 1];
      }
    } else if (dx >= 4) {
      // VMSR FPSCR, rd; VMRS rd, FPSCR; VMRS APSR_nzcv, FPSCR.
      if (dx == 4) {
        fpscr = r[d.rd];
      } else if (dx == 5) {
        r[d.rd] = fpscr;
      } else if (inBlock && flagsDeferred) {
        // (After the access check's slow path the flags are in the word.)
        deferred.n = fpscr & 0x80000000u;
        deferred.z = ~fpscr & 0x40000000u;
        deferred.c = (fpscr >> 29) & 1;
        deferred.v = (fpscr >> 28) & 1;
      } else {
        r[16] = (r[16] & 0x0FFFFFFFu) | (fpscr & 0xF0000000u);
      }
    } else if (dx >= 2) {
      const uint32_t offset = (d.imm >> 8) * 4;
      const uint32_t address = (read(d.rn) & ~3u) + (dy ? offset : 0u - offset);
      if (dx == 2)
        s[index] = coreLoad<inBlock>(4, address);
      else
        coreStore<inBlock>(4, address, s[index]);
    } else if (dx) {
      r[d.rd] = s[index];
    } else {
      s[index] = r[d.rd];
    }
    break;
  }
  case D::floatOperation:
    if (!floatAccess(dy))
      break;
    if (!VFPSimulator::dataProcessing(dx, dy, d.rd, d.rn, d.rm)) {
      // An encoding the unit does not have: its UsageFault, taken at the end
      // of the step (the unit changed nothing).
      slowPath();
      refused();
    }
    break;
  case D::floatUnconditional: {
    // As the decoder's step: undefined on a unit without FPv5's additions,
    // then the access check, then the operation (undefined where the unit
    // refuses it).
    if (!roundingExtensions) {
      slowPath();
      undefinedInstruction();
      break;
    }
    if (!floatAccess(dy))
      break;
    // (VSEL's flags: deferred in a block unless a slow path put them.)
    const uint32_t nzcv = inBlock && flagsDeferred ? deferredBits() << 28 : r[16] & 0xF0000000u;
    if (!VFPSimulator::unconditionalProcessing(dx, dy, d.rd, d.rn, d.rm, nzcv)) {
      slowPath();
      undefinedInstruction();
    }
    break;
  }
  case D::floatMultiple: {
    if (!floatAccess(dy ? 11 : 10))
      break;
    // As the decoder's step: the write-back, then the words in order (a
    // double's low word first, its high word first on a big-endian
    // machine).
    base = read(d.rn) & ~3u;
    const uint32_t distance = (d.imm >> 8) * 4;
    const uint32_t offsetAddress = (dx & 8) ? base + distance : base - distance;
    uint32_t address = (dx & 4) ? offsetAddress : base;
    if (dx & 2)
      setRegister(r, d.rn, offsetAddress);
    const uint32_t words = d.imm & 0x7F, swap = dy && VFPSimulator::bigEndian ? 1 : 0;
    uint32_t *const first = s + d.rd;
    if (dx & 1) {
      // (A double is written once both its words are read.)
      for (uint32_t k = 0; k < words; k += 1 + dy) {
        const uint32_t a = k ? coreLoad<inBlock, true>(4, address) : coreLoad<inBlock>(4, address);
        if (dy) {
          const uint32_t b = coreLoad<inBlock, true>(4, address + 4);
          first[k + swap] = a;
          first[k + 1 - swap] = b;
          address += 8;
        } else {
          first[k] = a;
          address += 4;
        }
      }
    } else {
      coreStore<inBlock>(4, address, first[swap]);
      for (uint32_t k = 1; k < words; ++k)
        coreStore<inBlock, true>(4, address += 4, first[k ^ swap]);
    }
    break;
  }
  case D::mediaOperation:
    // (Q and GE are kept in the status word while blocks run.)
    callingOut([&]() { mediaOperation(dx, d.imm); });
    break;
  case D::transferDual: {
    // As the decoder's step: the write-back first, then the two words.
    base = r[d.rn];
    const uint32_t address = (dx & 2) ? base + d.imm : base;
    if (dx & 4)
      setRegister(r, d.rn, base + d.imm);
    if (dx & 1) {
      const uint32_t first = coreLoad<inBlock>(4, address);
      const uint32_t second = coreLoad<inBlock, true>(4, address + 4);
      r[d.rd] = first;
      r[d.y] = second;
    } else {
      coreStore<inBlock>(4, address, r[d.rd]);
      coreStore<inBlock, true>(4, address + 4, r[d.y]);
    }
    break;
  }
  case D::exclusive: {
    const uint32_t address = r[d.rn] + d.imm, size = 1u << (dx >> 1);
    if (dx & 1) {
      r[d.rd] = coreLoad<inBlock>(size, address);
      exclusiveLoaded(address);
    } else {
      const bool passes = exclusivePasses(address);
      if (passes)
        coreStore<inBlock>(size, address, r[d.rd]);
      exclusiveOpen = 0;
      r[d.y] = passes ? 0 : 1;
    }
    break;
  }
  case D::ifThen:
    // The processor's step: outside an IT block, then ITSTATE set.
    inITBlock = 0;
    condition = 14;
    r[16] |= (uint32_t(d.x) << 12) | ((d.imm & 0xC) << 8) | ((d.imm & 3) << 25);
    break;
  default:
    // fill, decode16 and decode32 never come here.
    __builtin_unreachable();
  }
}

inline int CM3BaseSimulator::executeCached(uint32_t address, const uint8_t *p, bool bigEndian, bool quiet)
{
  uint32_t *r = plainRegisters;
  const uint32_t word = instructionWord(p, bigEndian);
  const uint32_t first = word & 0xFFFF, second = word >> 16;
  // A halfword from 0xE800 up starts a 32-bit instruction.
  const uint32_t key = first >= 0xE800 ? word : first;
  CM3DecodedInstruction &d = decodedInstructions[(address >> 1) & (decodedCacheSize - 1)];
  if (key != d.encoding)
    classifier.classify(first, second, d);
filled:

  // What the processor's step and the decoder record of the instruction.
  message[0] = 0;
  currentAddress = address;
  const uint32_t pc = address + 4; // PC as the instruction reads it
  const bool wide = d.size == 4;
  currentInstruction = wide ? second : first;
  firstHalf = first; // read only for a 32-bit instruction
  wideInstruction = wide;
  r[15] = address + d.size;
  lastConditionPassed = 1;

  int result = 1;
  try {
    switch (d.operation) {
    case D::fill:
      // An empty entry's own encoding (the halfword 0x0000) was fetched:
      // the entry is filled, and the step starts again from it.
      classifier.classify(first, second, d);
      goto filled;
    case D::decode16:
      // What the decoder keeps for the hooks, outside an IT block.
      slowPathTaken = 1;
      inITBlock = 0;
      condition = 14;
      decodeThumb16(first);
      break;
    case D::decode32:
      slowPathTaken = 1;
      inITBlock = 0;
      condition = 14;
      decodeThumb32(first, second);
      break;

    default:
      performOperation<false>(r, d.operation, d, pc);
      break;
    }
    if (quiet && !slowPathTaken) {
      // Nothing can have become due but the SysTick count: addCycles(1)
      // with the plain countdown in line.
      ++cycleCount;
      if (!(scsWord(SYST_CSR) & 1))
        return 1;
      const uint32_t current = scsWord(SYST_CVR);
      if (current > 1) {
        setSCS(SYST_CVR, current - 1);
        return 1;
      }
      countSysTick(1);
      slowPathTaken = 1;
    } else {
      addCycles(1);
      completeInstruction();
    }
  } catch (const MemoryError &error) {
    result = stepFailed(error);
  } catch (const ExceptionRaised &) {
    pendingReturn = 0;
    result = 0;
  }
  completeStep();
  return result;
}

// ---------------------------------------------------------------------------
// Predecoded blocks

bool CM3BaseSimulator::branchesBackInto(uint32_t from, uint32_t to, const uint8_t *data, uint32_t base,
                                        uint32_t span, bool bigEndian)
{
  // (As far as a loop's test that gcc puts after the body reaches.)
  constexpr uint32_t kLookAhead = 16;
  uint32_t at = to;
  for (uint32_t n = 0; n < kLookAhead && at - base <= span; ++n) {
    const uint32_t word = instructionWord(data + (at - base), bigEndian);
    D d;
    classifier.classify(word & 0xFFFF, word >> 16, d);
    const uint8_t op = d.operation;
    if (op == D::fill || op == D::decode16 || op == D::decode32 || op == D::ifThen)
      return false;
    if (op == D::branchConditional) {
      const uint32_t target = at + 4 + d.imm;
      if (int32_t(d.imm) < 0 && target >= from && target < to)
        return true;
    } else if (op != D::compareBranchZero && writesPC(d)) {
      return false;
    }
    at += d.size;
  }
  return false;
}

CM3BaseSimulator::Block *CM3BaseSimulator::makeBlock(uint32_t address, const uint8_t *data, uint32_t base,
                                                     uint32_t span, bool bigEndian)
{
  if (!blockTable) {
    // Zeroed pages: no block anywhere.
    blockTableMemory.reset(static_cast<Block **>(std::calloc(blockTableSize, sizeof(Block *))));
    madeEntries.reset(new (std::nothrow) BlockEntry[blockLength + 1]);
    if (!blockTableMemory || !madeEntries)
      return nullptr;
    blockTable = blockTableMemory.get();
  }
  if (!blockHandlers)
    runBlocks(nullptr, 0, nullptr, 0, 0, false);
  const uint32_t slot = (address >> 1) & (blockTableSize - 1);
  Block *const kept = blockTable[slot];
  const uint64_t stamp = blockStamp();
  if (kept && kept->start == address && kept->bytes) {
    Block &b = *kept;
    if (b.stamp == stamp)
      return b.count ? &b : nullptr;
    ++linkGeneration;
    bool literalsHold = true;
    for (uint32_t k = 0; k < b.literals && literalsHold; ++k)
      literalsHold = b.literalAddress[k] - base <= span &&
                     std::memcmp(data + (b.literalAddress[k] - base), &b.literalValue[k], 4) == 0;
    if (literalsHold && std::memcmp(data + (address - base), b.code, b.bytes) == 0) {
      b.stamp = stamp;
      return b.count ? &b : nullptr;
    }
  }
  ++linkGeneration;
  // (A place's block keeps its memory from then on: the code and the other
  // blocks find it there.)
  if (!kept) {
    Block *const made = reinterpret_cast<Block *>(blockArena.take(sizeof(Block)));
    if (!made)
      return nullptr;
    blockTable[slot] = made;
  } else if (blockCompiler) {
    blockCompiler->forget(kept);
  }
  Block &b = *blockTable[slot];
  // (Made in madeEntries and madeCode, then moved to the block's room.)
  BlockEntry *const room = b.entries;
  uint8_t *const roomCode = b.code;
  b.entries = madeEntries.get();
  b.code = madeCode;
  b.stamp = stamp;
  b.start = address;
  b.count = 0;
  b.bytes = 0;
  b.literals = 0;
  b.successor[0] = b.successor[1] = b.successor[2] = nullptr;
  b.compiled = b.compiledCut = b.compiledCutResume = nullptr;
  b.compiledEpoch = b.heat = b.rounds = 0;
  // Instructions still to come of an IT block in this block, and the IT
  // state before the next one.
  uint32_t inIT = 0, itState = 0;
  bool branches = false;
  // (While the block's bytes have room for one more instruction: the
  // bytes a branch passes over take room too.)
  for (uint32_t at = address; b.count < blockLength && at - base <= span && size_t(b.bytes) + 4 <= sizeof madeCode;) {
    const uint8_t *p = data + (at - base);
    const uint32_t word = instructionWord(p, bigEndian);
    BlockEntry &e = b.entries[b.count];
    classifier.classify(word & 0xFFFF, word >> 16, e.d);
    const uint8_t op = e.d.operation;
    if (op == D::fill || op == D::decode16 || op == D::decode32) {
      if (b.count == 0) {
        // No block here: remembered by the instruction's bytes.
        b.bytes = e.d.size;
        std::memcpy(b.code, p, e.d.size);
      }
      break;
    }
    // In an IT block: no nested IT, no conditional branch (both
    // unpredictable there); the processor's step takes them.
    if (inIT && (op == D::ifThen || op == D::branchConditional || op == D::compareBranchZero))
      break;
    e.address = at;
    e.next = at + e.d.size;
    e.index = b.count;
    const uint32_t x = e.d.x;
    e.operationDispatch = op == D::branchConditional && x < 14 ? Dispatch(branchIfEQ + x)
                 : op == D::shiftImmediate && x < 4          ? Dispatch(shiftImmediateBy + x)
                 : op == D::dataProcessing16 && x < 16       ? Dispatch(dataProcessing16By + x)
                 : op == D::dataImmediate && x < 16
                   ? Dispatch((e.d.y ? dataImmediateBy : dataImmediateNoFlagsBy) + x)
                 : op == D::dataShifted && x < 16
                   ? Dispatch((e.d.y ? dataShiftedBy : dataShiftedNoFlagsBy) + x + 16 * ((e.d.imm >> 8) & 3))
                 : op == D::transferIndexed && x < 16        ? Dispatch(transferIndexedBy + x)
                 : op == D::extend16 && x < 4                ? Dispatch(extend16By + x)
                 : op == D::addHigh && e.d.rd != 15 && e.d.rm != 15 ? Dispatch(addHighPlain)
                 : op == D::compareHigh && e.d.rn != 15 && e.d.rm != 15 ? Dispatch(compareHighPlain)
                 : op == D::moveHigh && e.d.rd != 15 && e.d.rm != 15 ? Dispatch(moveHighPlain)
                                                              : Dispatch(op);
    e.dispatch = e.operationDispatch;
    e.itState = 0;
    if (inIT) {
      // The processor's step: the IT state advances, the condition decides.
      const uint32_t cond = itState >> 4;
      itState = (itState & 0xF) == 8 ? 0 : (itState & 0xE0) | ((itState << 1) & 0x1F);
      e.itState = uint8_t(itState);
      e.dispatch = cond < 14 ? Dispatch(conditionalIfEQ + cond) : Dispatch(conditional);
    }
    const bool flagSetting = op == D::shiftImmediate || op == D::addRegister || op == D::subtractRegister ||
                             op == D::addImmediate || op == D::subtractImmediate || op == D::moveImmediate ||
                             (op == D::dataProcessing16 && e.d.x != 8 && e.d.x != 10 && e.d.x != 11);
    if (inIT && flagSetting) {
#define CM3_OPERATION(name) D::name,
      static const uint8_t kKeeping[] = {CM3_KEEPING_FLAGS(CM3_OPERATION)};
#undef CM3_OPERATION
      e.operationDispatch = Dispatch(keepingFlags + (std::find(kKeeping, std::end(kKeeping), op) - kKeeping));
    }
    const bool leaves = writesPC(e.d);
    const bool conditionalBranch = op == D::branchConditional || op == D::compareBranchZero;
    e.flags = uint8_t((flagSetting ? inITKeepsFlags : 0) | (leaves || inIT ? leavesPC : 0) |
                      (inIT ? uint8_t(CM3BaseSimulator::inIT) : 0) |
                      (!inIT && (!leaves || conditionalBranch) ? fallsToNext : 0) |
                      (conditionalBranch && at + 4 + e.d.imm == address ? loopsToStart : 0));
    std::memcpy(b.code + b.bytes, p, e.d.size);
    b.bytes = uint16_t(b.bytes + e.d.size);
    ++b.count;
    at += e.d.size;
    branches = branches || conditionalBranch;
    if (branches && b.count >= branchingBlockLength)
      break;
    // Everything that may write PC ends the block but a conditional branch,
    // which leaves it only when taken, and an unconditional branch a short
    // way forward outside an IT block: the block goes on at its target (the
    // branch an entry that only moves on there, the bytes it passes over
    // part of what the block was made from, so that the block is made again
    // where memory no longer holds them either).  An IT block's
    // instructions advance their state as they run, so the block goes on
    // after the last of them.
    // (A BL that ends an IT block leaves the block only when its condition
    // passes: the block goes on past it, as past a conditional branch.)
    const bool conditionalCall = op == D::branchLink && inIT == 1 && !itState;
    if (leaves && !conditionalBranch && !conditionalCall) {
      const uint32_t target = e.address + 4 + e.d.imm;
      const uint32_t gap = target - at;
      // (A loop's body the branch jumps over to the loop's test, which
      // branches back into it: the block goes on with the body, the
      // branch a jump forward inside the block, so that the loop is the
      // block's own.)
      if (op == D::branch && !inIT && int32_t(e.d.imm) >= 0 && gap && gap <= straightenedGap &&
          target - base <= span && branchesBackInto(at, target, data, base, span, bigEndian))
        continue;
      // (The loop's own test ends the block past it where no instruction
      // fits any more.)
      if (op == D::branch && !inIT && int32_t(e.d.imm) >= 0 && gap <= straightenedGap &&
          b.bytes + gap <= sizeof madeCode && target - base <= span) {
        std::memcpy(b.code + b.bytes, data + (at - base), gap);
        b.bytes = uint16_t(b.bytes + gap);
        e.next = target;
        e.flags = fallsToNext;
        e.dispatch = e.operationDispatch = Dispatch(D::noOperation);
        at = target;
        continue;
      }
      // (Past a branch away, the block goes on at the nearest target a
      // short way on of its own conditional branches before, so that the
      // rounds of a loop whose step sits past the branch, as gcc lays out
      // code for size, are the block's own: what comes after the branch
      // runs only in the block's code, whose branches jump straight to it.)
      if (op == D::branch && !inIT) {
        uint32_t resume = 0;
        bool found = false;
        for (uint32_t k = 0; k + 1 < b.count; ++k) {
          const BlockEntry &c = b.entries[k];
          if ((c.d.operation != D::branchConditional && c.d.operation != D::compareBranchZero) ||
              (c.flags & CM3BaseSimulator::inIT))
            continue;
          const uint32_t t = c.address + 4 + c.d.imm;
          if (t - at <= straightenedGap && (!found || t < resume)) {
            resume = t;
            found = true;
          }
        }
        if (found && resume - base <= span && b.bytes + (resume - at) <= sizeof madeCode) {
          std::memcpy(b.code + b.bytes, data + (at - base), resume - at);
          b.bytes = uint16_t(b.bytes + (resume - at));
          at = resume;
          continue;
        }
      }
      break;
    }
    if (op == D::ifThen) {
      inIT = 4 - uint32_t(__builtin_ctz(e.d.imm & 0xF));
      itState = (uint32_t(e.d.x) << 4) | (e.d.imm & 0xF);
    } else if (inIT)
      --inIT;
  }
  // A block with two conditional branches passing over more than testedGap
  // bytes forward before branchingBlockShort and one after it stops there,
  // unless a branch after it goes back before it.
  if (branches && b.count > branchingBlockShort) {
    const uint32_t cut = b.entries[branchingBlockShort].address;
    const auto passesOver = [&](uint32_t i) {
      const BlockEntry &e = b.entries[i];
      const uint8_t op = e.d.operation;
      return (op == D::branchConditional || op == D::compareBranchZero) && (e.flags & leavesPC) &&
             int32_t(e.d.imm) > int32_t(testedGap);
    };
    uint32_t testsBefore = 0;
    for (uint32_t i = 0; i < branchingBlockShort; ++i)
      testsBefore += passesOver(i);
    bool loopsAcross = false, testsAfter = false;
    for (uint32_t i = branchingBlockShort; testsBefore >= 2 && i < b.count && !loopsAcross; ++i) {
      const BlockEntry &e = b.entries[i];
      const uint8_t op = e.d.operation;
      if ((op == D::branchConditional || op == D::compareBranchZero || op == D::branch) && (e.flags & leavesPC))
        loopsAcross = e.address + 4 + e.d.imm - address < cut - address;
      testsAfter = testsAfter || passesOver(i);
    }
    if (testsAfter && !loopsAcross) {
      b.count = branchingBlockShort;
      b.bytes = uint16_t(cut - address);
    }
  }
  // A block that stops inside an IT block (out of entries or room, not at
  // the block's last instruction) stops before the IT instruction instead:
  // no block starts inside an IT block, so the rest of it would take the
  // processor's own steps each time, where a block starts at the IT
  // instruction.  (The block's bytes are those of memory from its start
  // on, a branch's gap included.)
  const BlockEntry *last = b.count ? &b.entries[b.count - 1] : nullptr;
  if (last && (last->d.operation == D::ifThen || ((last->flags & CM3BaseSimulator::inIT) && last->itState))) {
    uint32_t k = b.count;
    while (k && b.entries[k - 1].d.operation != D::ifThen)
      --k;
    if (k > 1) {
      b.count = k - 1;
      b.bytes = uint16_t(b.entries[k - 1].address - address);
    }
  }
  // The literals its loads read in the fetch block (little-endian memory
  // only: their words are kept as the host reads them).
  uint64_t low = address, high = uint64_t(address) + b.bytes;
  for (uint32_t i = 0; i < b.count && !bigEndian; ++i) {
    const BlockEntry &e = b.entries[i];
    if (e.d.operation != D::loadLiteral || (e.d.imm & 3) || b.literals == blockLiterals)
      continue;
    const uint32_t at = (e.address & ~3u) + 4 + e.d.imm;
    uint32_t value;
    if (at - base > span || b.literalAt(at, value))
      continue;
    b.literalAddress[b.literals] = at;
    std::memcpy(&b.literalValue[b.literals], data + (at - base), 4);
    ++b.literals;
    low = std::min<uint64_t>(low, at);
    high = std::max<uint64_t>(high, uint64_t(at) + 4);
  }
  if (b.bytes) {
    // The code range grows to hold the block's bytes (and its literals).
    low = blockCodeSpan ? std::min<uint64_t>(blockCodeLow, low) : low;
    high = std::max(high, uint64_t(blockCodeLow) + blockCodeSpan);
    blockCodeLow = uint32_t(low);
    blockCodeSpan = uint32_t(std::min<uint64_t>(high - low, 0xFFFFFFFFu));
    setStoreParts();
  }
  // A compare and the conditional branch after it: the compare's handler
  // goes on with the branch's code in line while the branch's entry holds
  // its own handler (which an entry the budget cuts the block short at does
  // not).
  for (uint32_t i = 0; i + 1 < b.count; ++i) {
    BlockEntry &compare = b.entries[i];
    const uint32_t branchDispatch = b.entries[i + 1].dispatch;
    if (branchDispatch < branchIfEQ || branchDispatch > branchIfLE)
      continue;
    const uint32_t cond = branchDispatch - branchIfEQ;
    if (compare.dispatch == compareHighPlain)
      compare.dispatch = Dispatch(compareHighThenBranchIf + cond);
    else if (compare.dispatch == D::compareImmediate)
      compare.dispatch = Dispatch(compareImmediateThenBranchIf + cond);
    else if (compare.dispatch == dataImmediateBy + 13 && compare.d.rd == 15 && compare.d.y)
      compare.dispatch = Dispatch(compareWideThenBranchIf + cond);
    else if (compare.dispatch == dataProcessing16By + 10)
      compare.dispatch = Dispatch(compareLowThenBranchIf + cond);
  }
  for (uint32_t i = 0; i < b.count; ++i)
    b.entries[i].handler = blockHandlers[b.entries[i].dispatch];
  b.entries[b.count].handler = blockHandlers[endMarker];
  b.entries[b.count].index = b.count;
  // The block's room: its own while it holds as much, else anew (where the
  // host has no more memory, no block: the steps take the code).
  const uint32_t capacity = blockCapacity(b.count, b.bytes);
  b.entries = room;
  b.code = roomCode;
  if (!room || b.capacity < capacity) {
    // (Room to grow into, so that a place made again with more each time
    // takes new room only a few times.)
    const uint32_t grown = room ? std::max(capacity, std::min<uint32_t>(2 * b.capacity, blockLength + 1)) : capacity;
    uint8_t *const taken = blockArena.take(blockRoom(grown));
    if (!taken) {
      b.count = 0;
      b.bytes = 0;
      return nullptr;
    }
    b.capacity = grown;
    b.entries = reinterpret_cast<BlockEntry *>(taken);
    b.resumeAt[0] = reinterpret_cast<uint16_t *>(taken + size_t(grown) * sizeof(BlockEntry));
    b.resumeAt[1] = b.resumeAt[0] + grown;
    b.resumeHeld[0] = reinterpret_cast<uint8_t *>(b.resumeAt[1] + grown);
    b.resumeHeld[1] = b.resumeHeld[0] + grown;
    b.code = b.resumeHeld[1] + grown;
  }
  std::memcpy(static_cast<void *>(b.entries), madeEntries.get(), (size_t(b.count) + 1) * sizeof(BlockEntry));
  std::memcpy(b.code, madeCode, b.bytes);
  return b.count ? &b : nullptr;
}

uint8_t *CM3BaseSimulator::BlockArena::take(size_t bytes)
{
  if (size_t(end - next) < bytes) {
    // (Zeroed pages from the host, a chunk at a time, from a page on.)
    std::unique_ptr<uint8_t, HostFree> chunk(static_cast<uint8_t *>(std::calloc(1, chunkBytes + 4096)));
    if (!chunk)
      return nullptr;
    next = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(chunk.get()) + 4095) & ~uintptr_t(4095));
    end = next + chunkBytes;
    mapped = next;
    chunks.push_back(std::move(chunk));
  }
  uint8_t *const at = next;
  next += bytes;
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // (Mapped in a stretch at a time ahead of use, which costs the host less
  // than a page at a time as each is first written.  Errors are of no
  // account: a page not mapped in ahead is as it is first written.)
  if (next > mapped) {
    uint8_t *const to = std::min(end, mapped + ((size_t(next - mapped) + mappedStretch - 1) & ~size_t(mappedStretch - 1)));
    madvise(mapped, size_t(to - mapped), MADV_POPULATE_WRITE);
    mapped = to;
  }
#endif
  return at;
}

void CM3BaseSimulator::settleBlock()
{
  settleFlags();
  const uint32_t done = blockChainDone + activeEntry->index;
  countQuietSteps(done - blockSettled);
  blockSettled = done;
  setCurrentInstruction(*activeEntry);
  // An instruction after an IT block in the same block passes its condition
  // (an instruction of the block and a conditional branch set it).
  if (!(activeEntry->flags & inIT) && activeEntry->d.operation != D::branchConditional)
    lastConditionPassed = 1;
  // Entries that leave PC themselves set it before they run.
  if (!(activeEntry->flags & leavesPC))
    plainRegisters[15] = activeEntry->next;
}

// Compiled without the merging of common code, which would give all the
// handlers one shared indirect jump again.
__attribute__((optimize("no-gcse", "no-crossjumping", "no-tree-slp-vectorize"))) uint32_t CM3BaseSimulator::runBlocks(Block *block, uint32_t budget, const uint8_t *data, uint32_t base,
                                     uint32_t span, bool bigEndian, uint32_t from)
{
  // Handler to handler: each operation's code ends by going straight to
  // the next entry's (an entry holds its handler's address); the entry after
  // a block's last leads to the end of the block.
#define CM3_LABEL(name) &&op_##name,
#define CM3_LABEL_X(name, x) &&op_##name##_##x,
#define CM3_LABEL_KEEPING(name) &&keeping_##name,
  static const void *const handlers[] = {&&op_invalid, &&op_invalid, &&op_invalid,
                                         CM3_BLOCK_OPERATIONS(CM3_LABEL, CM3_LABEL, CM3_LABEL, CM3_LABEL, CM3_LABEL)
                                         &&op_conditional, &&endOfBlock, &&op_branchIfEQ, &&op_branchIfNE,
                                         &&op_branchIfCS, &&op_branchIfCC, &&op_branchIfMI, &&op_branchIfPL,
                                         &&op_branchIfVS, &&op_branchIfVC, &&op_branchIfHI, &&op_branchIfLS,
                                         &&op_branchIfGE, &&op_branchIfLT, &&op_branchIfGT, &&op_branchIfLE,
                                         CM3_BY_X(CM3_LABEL_X, CM3_LABEL_X) &&op_addHighPlain,
                                         &&op_compareHighPlain, &&op_moveHighPlain,
                                         CM3_KEEPING_FLAGS(CM3_LABEL_KEEPING) &&op_conditionalIfEQ,
                                         &&op_conditionalIfNE, &&op_conditionalIfCS, &&op_conditionalIfCC,
                                         &&op_conditionalIfMI, &&op_conditionalIfPL, &&op_conditionalIfVS,
                                         &&op_conditionalIfVC, &&op_conditionalIfHI, &&op_conditionalIfLS,
                                         &&op_conditionalIfGE, &&op_conditionalIfLT, &&op_conditionalIfGT,
                                         &&op_conditionalIfLE,
#define CM3_LABEL_COMPARES(cc, holds)                                                                                \
  &&op_compareHighThenBranchIf##cc,
                                         CM3_CONDITIONS(CM3_LABEL_COMPARES)
#undef CM3_LABEL_COMPARES
#define CM3_LABEL_COMPARES(cc, holds)                                                                                \
  &&op_compareImmediateThenBranchIf##cc,
                                         CM3_CONDITIONS(CM3_LABEL_COMPARES)
#undef CM3_LABEL_COMPARES
#define CM3_LABEL_COMPARES(cc, holds)                                                                                \
  &&op_compareWideThenBranchIf##cc,
                                         CM3_CONDITIONS(CM3_LABEL_COMPARES)
#undef CM3_LABEL_COMPARES
#define CM3_LABEL_COMPARES(cc, holds)                                                                                \
  &&op_compareLowThenBranchIf##cc,
                                         CM3_CONDITIONS(CM3_LABEL_COMPARES)
#undef CM3_LABEL_COMPARES
#define CM3_LABEL_NO_FLAGS(name, x) &&op_##name##_##x##_noFlags,
                                         CM3_X16(CM3_LABEL_NO_FLAGS, dataImmediate)
                                         CM3_X64(CM3_LABEL_NO_FLAGS, dataShifted)
#undef CM3_LABEL_NO_FLAGS
  };
#undef CM3_LABEL
  static_assert(sizeof handlers / sizeof handlers[0] == lastDispatch + 1, "a handler for every operation");
  if (!block) {
    blockHandlers = handlers;
    return 0;
  }
  uint32_t *r = plainRegisters;
  message[0] = 0;
  lastConditionPassed = 1;
  blockSettled = 0;
  // (Started at entry from, the steps count as if the entries before it had
  // run before the start: every count is taken from the block's start.)
  blockChainDone = 0u - from;
  resumeBlock = nullptr;
  slowPathTaken = 0;
  dropStaleWindows();
  deferFlags();
  takeChainStamp(blockStamp());
  if (base != compiledChainBase || span != compiledChainSpan)
    ++linkGeneration;
  // (Once the compiler is made, its conditions in line.)
  const bool compiled = (blockCompiler && blockCompilerEnabled && !hasSecurityExtension && plainWriteLimit == 13 &&
                         plainReadLimit == 15 && !directBigEndian) ||
                        compiledBlocksServe();
  compiledChainBase = base;
  compiledChainSpan = span;
  const BlockEntry *e = nullptr;
  uint32_t startAt = 0;
  bool failed = false;
  try {
    // Block after block while each ends with nothing to do but count: the
    // next one starts where PC points, outside an IT block (a block that
    // ends in one is cut short).  A block the rest of the budget cannot hold is cut
    // short, its entry after the last to run leading to the end of the block
    // until the chain ends.
  startBlock:
    // (Only the first block starts at from.)
    startAt = from;
    from = 0;
    if (compiled) {
      // Host code for the block: it ends the block (or the chain), or
      // leaves the rest to the handlers from an entry on.  (It needs
      // neither the running block's code range nor an entry cut short:
      // both are set for the handlers only.)
      compiledChainBlock = block;
      const uint64_t exit = startAt ? blockCompiler->resume(*block, r, budget - blockChainDone, startAt)
                                    : blockCompiler->run(*block, r, budget - blockChainDone);
      if (exit != CM3BlockCompiler::notRun) {
        block = compiledChainBlock;
        blockChainDone += uint32_t(exit >> 32);
        e = block->entries + (exit & 0xFF);
        if (exit & CM3BlockCompiler::interpretFrom) {
          // The handlers go on in the block the code ended in, cut short
          // where the budget ends as at the start of a block.
          blockCodeStart = block->start;
          blockCodeBytes = block->bytes;
          restoreCutEntry();
          if (block->count > budget - blockChainDone) {
            cutEntry = block->entries + (budget - blockChainDone);
            cutHandler = cutEntry->handler;
            cutEntry->handler = handlers[endMarker];
          }
          goto *e->handler;
        }
        // (PC is set.)
        goto endOfBlockTaken;
      }
    }
    if (compiled && startAt && blockCompiler->hasCode(*block))
      ++handlerResumes;
    blockCodeStart = block->start;
    blockCodeBytes = block->bytes;
    if (block->count > budget - blockChainDone) {
      cutEntry = block->entries + (budget - blockChainDone);
      cutHandler = cutEntry->handler;
      cutEntry->handler = handlers[endMarker];
    }
    e = block->entries + startAt;
    goto *e->handler;

    // What the step leaves during the instruction: PC and the address reads
    // of PC start from (settleBlock() sets both before a slow path), and the
    // running entry for settleBlock().
#define CM3_RUN(name) performOperation<true>(r, D::name, e->d, e->address + 4);
#define CM3_PC                                                                                                       \
  r[15] = e->next;                                                                                                   \
  currentAddress = e->address;
#define CM3_SLOW                                                                                                     \
  if (slowPathTaken)                                                                                                 \
    goto endOfChain;
#define CM3_NEXT                                                                                                     \
  ++e;                                                                                                               \
  goto *e->handler;
#define CM3_PURE(name) op_##name : CM3_RUN(name) CM3_NEXT
#define CM3_READSPC(name) op_##name : CM3_PC CM3_RUN(name) CM3_NEXT
#define CM3_MEMORY(name) op_##name : activeEntry = e; CM3_RUN(name) CM3_SLOW CM3_NEXT
#define CM3_FULL(name) op_##name : activeEntry = e; CM3_PC CM3_RUN(name) CM3_SLOW CM3_NEXT
#define CM3_BRANCH(name)
    CM3_BLOCK_OPERATIONS(CM3_PURE, CM3_READSPC, CM3_MEMORY, CM3_FULL, CM3_BRANCH)
#undef CM3_BRANCH
#undef CM3_FULL
#undef CM3_MEMORY
#undef CM3_READSPC
#undef CM3_PURE
    // The operations by x, with x a constant in each.
#define CM3_RUN_X(name, x) performOperation<true>(r, D::name, e->d, e->address + 4, x);
#define CM3_PURE_X(name, x) op_##name##_##x : CM3_RUN_X(name, x) CM3_NEXT
#define CM3_MEMORY_X(name, x) op_##name##_##x : activeEntry = e; CM3_RUN_X(name, x) CM3_SLOW CM3_NEXT
    CM3_BY_X(CM3_PURE_X, CM3_MEMORY_X)
#define CM3_NO_FLAGS_X(name, x)                                                                                      \
  op_##name##_##x##_noFlags : performOperation<true>(r, D::name, e->d, e->address + 4, x, 0);                          \
  CM3_NEXT
    CM3_X16(CM3_NO_FLAGS_X, dataImmediate)
    CM3_X64(CM3_NO_FLAGS_X, dataShifted)
#undef CM3_NO_FLAGS_X
#undef CM3_MEMORY_X
#undef CM3_PURE_X
#undef CM3_RUN_X
  op_addHighPlain:
    setRegister(r, e->d.rd, r[e->d.rd] + r[e->d.rm]);
    CM3_NEXT
  op_compareHighPlain: {
    uint32_t c, v;
    const uint32_t value = subtractFlags(r[e->d.rn], r[e->d.rm], c, v);
    putFlags<true>(value, c, v);
    CM3_NEXT
  }
  op_moveHighPlain:
    setRegister(r, e->d.rd, r[e->d.rm]);
    CM3_NEXT
#define CM3_KEEPING(name) keeping_##name : performOperation<true, true>(r, D::name, e->d, e->address + 4); CM3_NEXT
    CM3_KEEPING_FLAGS(CM3_KEEPING)
#undef CM3_KEEPING
    // The branches to an offset: PC := target, leaving the block (which
    // they end, but for a conditional branch not taken).  A target from
    // 0xFE000000 up is the return that a write of PC stands for: the
    // operation's slow path.
#define CM3_TAKEN(name)                                                                                              \
  {                                                                                                                  \
    const uint32_t target = e->address + 4 + e->d.imm;                                                               \
    if (__builtin_expect(target >= 0xFE000000u, 0)) {                                                                \
      activeEntry = e;                                                                                               \
      CM3_PC CM3_RUN(name) CM3_SLOW                                                                                  \
    } else {                                                                                                         \
      r[15] = target;                                                                                                \
    }                                                                                                                \
    ++e;                                                                                                             \
    goto endOfBlockTaken;                                                                                            \
  }
  op_branch:
    CM3_TAKEN(branch)
  op_branchLink:
    r[14] = e->next | 1;
    CM3_TAKEN(branchLink)
    // A loop back to the start of the running block: its code is what it
    // was when the block was entered (a store into it would have ended the
    // block), so it runs again at once while the budget holds all of it, in
    // its compiled code where it has some (the handlers run a block's rest
    // where its code has no entry to take a run up at).
#define CM3_LOOP                                                                                                       \
  if (e->flags & loopsToStart) {                                                                                       \
    const uint32_t done = blockChainDone + e->index + 1;                                                               \
    if (budget - done >= block->count) {                                                                               \
      blockChainDone = done;                                                                                           \
      r[15] = block->start;                                                                                            \
      /* (Its code, where it has some, takes the rounds over.) */                                                      \
      if (compiled && blockCompiler->hasCode(*block)) {                                                                \
        restoreCutEntry();                                                                                             \
        lastConditionPassed = 1;                                                                                       \
        goto startBlock;                                                                                               \
      }                                                                                                                \
      ++block->rounds;                                                                                                 \
      /* (A loop the handlers went round as often as a block runs before it */                                          \
      /* is compiled is as hot: its next round starts the block again, */                                              \
      /* which compiles it.) */                                                                                        \
      if (compiled && block->rounds >= blockCompiler->threshold() &&                                                  \
          !blockCompiler->triedToCompile(*block)) {                                                                    \
        block->heat = std::max(block->heat, blockCompiler->threshold() - 1);                                           \
        restoreCutEntry();                                                                                             \
        lastConditionPassed = 1;                                                                                       \
        goto startBlock;                                                                                               \
      }                                                                                                                \
      e = block->entries;                                                                                              \
      goto *e->handler;                                                                                                \
    }                                                                                                                  \
  }
  op_branchConditional:
    if (conditionHolds(e->d.x, flagBits<true>())) {
      CM3_LOOP
      CM3_TAKEN(branchConditional)
    }
    // Not taken: on with the next entry, whose step starts with its
    // condition passed (the end of the chain sets lastConditionPassed for a
    // last one not taken), PC left to the end of the block or to the next
    // slow path (settleBlock()).
    CM3_NEXT
    // The same for each condition, tested on the deferred flags directly.
#define CM3_BRANCH_IF(cc, holds)                                                                                      \
  op_branchIf##cc : if (holds) {                                                                                      \
    CM3_LOOP                                                                                                           \
    CM3_TAKEN(branchConditional)                                                                                       \
  }                                                                                                                    \
  CM3_NEXT
    CM3_CONDITIONS(CM3_BRANCH_IF)
#undef CM3_BRANCH_IF
    // A compare, then the branch after it in line unless the budget cut the
    // block short at the branch (its entry then leads elsewhere).
#define CM3_COMPARE_THEN_BRANCH(kind, cc, holds, a, b)                                                              \
  op_compare##kind##ThenBranchIf##cc : {                                                                               \
    uint32_t c, v;                                                                                                     \
    const uint32_t value = subtractFlags(a, b, c, v);                                                                  \
    putFlags<true>(value, c, v);                                                                                       \
  }                                                                                                                    \
  ++e;                                                                                                                 \
  if (__builtin_expect(e->handler != &&op_branchIf##cc, 0))                                                            \
    goto *e->handler;                                                                                                  \
  if (holds) {                                                                                                         \
    CM3_LOOP                                                                                                           \
    CM3_TAKEN(branchConditional)                                                                                       \
  }                                                                                                                    \
  CM3_NEXT
#define CM3_COMPARE_HIGH(cc, holds) CM3_COMPARE_THEN_BRANCH(High, cc, holds, r[e->d.rn], r[e->d.rm])
#define CM3_COMPARE_IMMEDIATE(cc, holds) CM3_COMPARE_THEN_BRANCH(Immediate, cc, holds, r[e->d.rn], e->d.imm)
#define CM3_COMPARE_WIDE(cc, holds)                                                                                  \
  CM3_COMPARE_THEN_BRANCH(Wide, cc, holds, e->d.rn == 15 ? 0 : r[e->d.rn], e->d.imm)
    CM3_CONDITIONS(CM3_COMPARE_HIGH)
    CM3_CONDITIONS(CM3_COMPARE_IMMEDIATE)
    CM3_CONDITIONS(CM3_COMPARE_WIDE)
#define CM3_COMPARE_LOW(cc, holds) CM3_COMPARE_THEN_BRANCH(Low, cc, holds, r[e->d.rd], r[e->d.rm])
    CM3_CONDITIONS(CM3_COMPARE_LOW)
#undef CM3_COMPARE_LOW
#undef CM3_COMPARE_WIDE
#undef CM3_COMPARE_IMMEDIATE
#undef CM3_COMPARE_HIGH
#undef CM3_COMPARE_THEN_BRANCH
  op_compareBranchZero:
    if ((r[e->d.rn] == 0) != (e->d.x != 0)) {
      CM3_LOOP
      CM3_TAKEN(compareBranchZero)
    }
    CM3_NEXT
#undef CM3_LOOP
#undef CM3_TAKEN
#undef CM3_NEXT
#undef CM3_SLOW
#undef CM3_PC
#undef CM3_RUN
  op_conditional: {
    // An instruction of an IT block, as the processor's step runs it: the
    // IT state advances first, then the condition decides.
    activeEntry = e;
    r[15] = e->next;
    currentAddress = e->address;
    const uint32_t psr = r[16];
    const uint32_t it = ((psr >> 8) & 0xFC) | ((psr >> 25) & 3);
    const uint32_t next = (it & 0xF) == 8 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
    r[16] = (psr & ~0x0600FC00u) | ((next & 0xFC) << 8) | ((next & 3) << 25);
    itInstructionAddress = e->address;
    itStateBefore = psr & 0x0600FC00u;
    itStateAfter = r[16] & 0x0600FC00u;
    inITBlock = 1;
    condition = int(it >> 4);
    lastConditionPassed = uint8_t(conditionHolds(it >> 4, flagBits<true>()));
    // Passed: the operation's own handler (one keeping the flags where the
    // operation sets them only outside an IT block), which goes on with the
    // next entry.
    if (lastConditionPassed)
      goto *handlers[e->operationDispatch];
    ++e;
    goto *e->handler;
  }
    // The same for a condition EQ to LE, with the IT state the block made.
#define CM3_CONDITIONAL_IF(cc, holds)                                                                                 \
  op_conditionalIf##cc : activeEntry = e;                                                                              \
  r[15] = e->next;                                                                                                     \
  currentAddress = e->address;                                                                                         \
  itInstructionAddress = e->address;                                                                                   \
  itStateBefore = r[16] & 0x0600FC00u;                                                                                 \
  r[16] = (r[16] & ~0x0600FC00u) | ((e->itState & 0xFCu) << 8) | ((e->itState & 3u) << 25);                            \
  itStateAfter = r[16] & 0x0600FC00u;                                                                                  \
  inITBlock = 1;                                                                                                       \
  condition = int(e->dispatch - conditionalIfEQ);                                                                      \
  lastConditionPassed = uint8_t(holds);                                                                                \
  if (holds)                                                                                                           \
    goto *handlers[e->operationDispatch];                                                                              \
  ++e;                                                                                                                 \
  goto *e->handler;
    CM3_CONDITIONS(CM3_CONDITIONAL_IF)
#undef CM3_CONDITIONAL_IF
  op_invalid:
    // Never in a block.
    __builtin_unreachable();

  endOfBlock:
    // Through the entry after the last that ran (a branch taken comes to
    // endOfBlockTaken with PC set).
    if (e[-1].flags & fallsToNext)
      r[15] = e[-1].next;
  endOfBlockTaken: {
    // A taken conditional branch leaves the block before its end, and
    // before the entry the budget cut it short at: that entry gets its
    // handler back before another block (which may be made in the same
    // place) runs.
    restoreCutEntry();
    blockChainDone += e->index;
    const uint32_t address = r[15] & ~1u;
    // A block cut short in an IT block leaves the rest to the processor.
    if (blockChainDone >= budget || address - base > span || (r[16] & 0x0600FC00u))
      goto endOfChain;
    // The successor of the last time, while it holds (for a branch out, or
    // the one of the time before, which becomes the last); else the block
    // there, which becomes the successor.
    const bool branchedOut = address != e[-1].next;
    Block *&successor = block->successor[branchedOut];
    Block *next = successor;
    const auto holds = [&](const Block *b) {
      return b && b->start == address && b->stamp == chainStamp && b->count;
    };
    if (!holds(next)) {
      if (branchedOut && holds(block->successor[2])) {
        next = block->successor[2];
        block->successor[2] = successor;
        successor = next;
      } else {
        // (Making it may reuse the running block's place: the link is only
        // ever taken after the tests above.)
        Block *const before = successor;
        next = findBlock(address, data, base, span, bigEndian);
        if (!next)
          goto endOfChain;
        takeChainStamp(blockStamp());
        if (branchedOut)
          block->successor[2] = before;
        successor = next;
      }
    }
    block = next;
    lastConditionPassed = 1;
    goto startBlock;
  }
  endOfChain:
    settleFlags();
  } catch (const MemoryError &error) {
    settleBlock();
    // A load or store runs without the entry's PC and address set, so that
    // settleBlock() leaves PC past it; the BusFault that stops the run in
    // handler mode leaves PC at the instruction, as in a step.
    if (!(activeEntry->flags & leavesPC) && busFaultStopsRun(error))
      plainRegisters[15] = currentAddress;
    stepFailed(error);
    failed = true;
  } catch (const ExceptionRaised &) {
    settleBlock();
    pendingReturn = 0;
    failed = true;
  } catch (...) {
    // Anything else leaves the machine as the step would, outside a block.
    settleFlags();
    if (activeEntry)
      settleBlock();
    activeEntry = nullptr;
    blockCodeBytes = 0;
    restoreCutEntry();
    throw;
  }
  blockCodeBytes = 0;
  restoreCutEntry();
  if (!failed && !slowPathTaken) {
    countQuietSteps(blockChainDone);
    setCurrentInstruction(e[-1]);
    if (e[-1].d.operation == D::branchConditional && !(e[-1].flags & inIT))
      lastConditionPassed = uint8_t(conditionHolds(e[-1].d.x, r[16] >> 28));
    else if (!(e[-1].flags & inIT))
      lastConditionPassed = 1;
    activeEntry = nullptr;
    // Cut short inside a block by the budget: the next run may go on in it
    // (inside an IT block too, in the IT state it stopped in).
    if (e->index && e->index < block->count && (r[15] & ~1u) == e->address) {
      resumeBlock = block;
      resumeIndex = e->index;
      resumeAddress = e->address;
      resumeStart = block->start;
      resumeIT = (e->flags & inIT) ? entryITBits(*block, e->index) : 0;
    }
    return blockChainDone;
  }
  // The running instruction ends as the processor's step ends it.
  if (!failed)
    settleBlock();
  const uint32_t steps = blockChainDone + activeEntry->index + 1;
  activeEntry = nullptr;
  if (!failed) {
    addCycles(1);
    completeInstruction();
  }
  completeStep();
  return steps;
}

uint32_t CM3BaseSimulator::compiledFloatOperation(void *machine, uint32_t packed)
{
  CM3BaseSimulator &m = *static_cast<CM3BaseSimulator *>(machine);
  ++m.compiledFloatCalls;
  const uint32_t coproc = (packed & 0x10) ? 11 : 10;
  // (An unconditional operation other than VSEL, which reads no flags.)
  if (packed & 0x20)
    return m.VFPSimulator::unconditionalProcessing(packed & 15, coproc, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF,
                                                   packed >> 24, 0) != 0;
  return m.VFPSimulator::dataProcessing(packed & 15, coproc, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF,
                                        packed >> 24) != 0;
}

void CM3BaseSimulator::mediaOperation(uint32_t hook, uint32_t packed)
{
  const auto a = [packed](uint32_t k) { return (packed >> (5 * k)) & 31; };
  switch (hook) {
  case 0: signedMultiplyAccumulateWordHalfword(a(0), a(1), a(2), a(3), a(4)); break;
  case 1: signedMultiplyWordHalfword(a(0), a(1), a(2), a(3)); break;
  case 2: signedMultiplyAccumulateLongHalfwords(a(0), a(1), a(2), a(3), a(4), a(5)); break;
  case 3: signedMultiplyAccumulateDual(a(0), a(1), a(2), a(3), a(4)); break;
  case 4: signedMultiplyAccumulateLongDual(a(0), a(1), a(2), a(3), a(4)); break;
  case 5: signedMultiplyAddDual(a(0), a(1), a(2), a(3)); break;
  case 6: signedMultiplySubtractAccumulateDual(a(0), a(1), a(2), a(3), a(4)); break;
  case 7: signedMultiplySubtractAccumulateLongDual(a(0), a(1), a(2), a(3), a(4)); break;
  case 8: signedMultiplySubtractDual(a(0), a(1), a(2), a(3)); break;
  case 9: signedMostSignificantMultiply(a(0), a(1), a(2), a(3)); break;
  case 10: signedMostSignificantMultiplyAccumulate(a(0), a(1), a(2), a(3), a(4)); break;
  case 11: signedMostSignificantMultiplySubtract(a(0), a(1), a(2), a(3), a(4)); break;
  case 12: thumb2SaturateBitField(a(0), a(1), a(2), a(3), a(4)); break;
  case 13: saturatingArithmetic(a(0), a(1), a(2), a(3)); break;
  case 15: packHalfword(a(0), a(1), a(2), a(3), a(4)); break;
  case 16: selectBytes(a(0), a(1), a(2)); break;
  case 17: unsignedSumAbsoluteDifferences(a(0), a(1), a(2)); break;
  case 18: unsignedSumAbsoluteDifferencesAccumulate(a(0), a(1), a(2), a(3)); break;
  case 19: extend(a(0), a(1), a(2), a(3), a(4)); break;
  case 20: thumb2MoveFromStatus(0, a(0), a(1)); break;
  case 21: thumb2MoveToStatus(0, a(0), a(1), a(2)); break;
  default: parallelAddSubtract(a(0), a(1), a(2), a(3), a(4)); break;
  }
}

void CM3BaseSimulator::compiledMediaOperation(void *machine, uint32_t hook, uint32_t packed)
{
  static_cast<CM3BaseSimulator *>(machine)->mediaOperation(hook, packed);
}

uint32_t CM3BaseSimulator::compiledBlocks() const
{
  return blockCompiler ? blockCompiler->compiledCount() : 0;
}

uint32_t CM3BaseSimulator::blockInstructionsAt(uint32_t address) const
{
  const uint32_t slot = (address >> 1) & (blockTableSize - 1);
  if (!blockTable || !blockTable[slot])
    return 0;
  const Block &b = *blockTable[slot];
  return b.start == address && b.bytes && b.stamp == blockStamp() ? b.count : 0;
}

size_t CM3BaseSimulator::blockBytes() const
{
  return blockArena.chunks.empty() ? 0
                                   : (blockArena.chunks.size() - 1) * BlockArena::chunkBytes +
                                       size_t(blockArena.next - (blockArena.end - BlockArena::chunkBytes));
}

uint32_t CM3BaseSimulator::compiledCuts() const
{
  return blockCompiler ? blockCompiler->compiledCutCount() : 0;
}

bool CM3BaseSimulator::compiledBlocksServe()
{
  // The generated code keeps the plain register file's stack pointers of
  // one security state, and little-endian windows.
  if (!blockCompilerEnabled || hasSecurityExtension || plainWriteLimit != 13 || plainReadLimit != 15 ||
      directBigEndian)
    return false;
  if (!blockCompiler) {
    CM3BlockCompiler::Fields f;
    f.anchor = this;
    f.deferredN = &deferred.n;
    f.deferredZ = &deferred.z;
    f.deferredC = &deferred.c;
    f.deferredV = &deferred.v;
    f.loadData = &loadWindow.data;
    f.loadBase = &loadWindow.base;
    f.loadSize = &loadWindow.size;
    f.otherLoadData = &otherLoadWindow.data;
    f.otherLoadBase = &otherLoadWindow.base;
    f.otherLoadSize = &otherLoadWindow.size;
    f.storeData = &storeWindow.data;
    f.storeBase = &storeWindow.base;
    f.storeSize = &storeWindow.size;
    f.loadSpan = &loadWindow.loadSpan;
    f.otherLoadSpan = &otherLoadWindow.loadSpan;
    f.storeSpan = &storeWindow.storeSpan;
    f.storeLowerSize = &storeParts.lowerSize;
    f.storeLowerSpan = &storeParts.lowerSpan;
    f.storeUpperData = &storeParts.upperData;
    f.storeUpperBase = &storeParts.upperBase;
    f.storeUpperSize = &storeParts.upperSize;
    f.storeUpperSpan = &storeParts.upperSpan;
    f.fetchData = &fetchWindow.data;
    f.fetchBase = &fetchWindow.base;
    f.fetchSize = &fetchWindow.size;
    f.fetchSpan = &fetchWindow.loadSpan;
    // (Each span's counts in halfwords and words right after it.)
    static_assert(offsetof(DirectWindow, loadSpanWords) == offsetof(DirectWindow, loadSpan) + 16 &&
                    offsetof(DirectWindow, storeSpanWords) == offsetof(DirectWindow, storeSpan) + 16 &&
                    offsetof(StoreParts, lowerSpanWords) == offsetof(StoreParts, lowerSpan) + 16 &&
                    offsetof(StoreParts, upperSpanWords) == offsetof(StoreParts, upperSpan) + 16,
                  "the aligned spans after each span");
    if (unalignedServed)
      f.ccr = scs + (CCR - scsBase);
    f.windowMisses = &windowMisses;
    f.inITBlock = &inITBlock;
    f.condition = &condition;
    f.conditionPassed = &lastConditionPassed;
    f.chainStamp = &chainStamp;
    f.chainBlock = &compiledChainBlock;
    f.chainBase = &compiledChainBase;
    f.chainSpan = &compiledChainSpan;
    f.blockTable = blockTable;
    f.blockTableMask = blockTableSize - 1;
    f.linkGeneration = &linkGeneration;
    static_assert(sizeof compiledRunHost == 8 * CM3BlockCompiler::runSlots, "a word for each run open at once");
    f.runHost = compiledRunHost;
    if (hasFPU) {
      f.floatRegisters = &s[0];
      f.cpacr = scs + (CPACR - scsBase);
      f.fpccr = scs + (FPCCR - scsBase);
      f.fpscr = &fpscr;
      f.hostPlain = &hostPlain;
      f.hostStatus = &hostStatus;
      f.floatOperation = &compiledFloatOperation;
      f.doublePrecision = hasDoublePrecision();
      f.roundingExtensions = roundingExtensions != 0;
    }
    f.mediaOperation = &compiledMediaOperation;
    f.exclusiveOpen = &exclusiveOpen;
    f.exclusiveAddress = &exclusiveAddress;
    blockCompiler.reset(new CM3BlockCompiler(f));
    blockCompiler->setCompilingApart(compileApart);
  }
  return true;
}

void CM3BaseSimulator::setCompilingApart(bool on)
{
  compileApart = on;
  if (blockCompiler)
    blockCompiler->setCompilingApart(on);
}

void CM3BaseSimulator::finishCompiles()
{
  if (blockCompiler)
    blockCompiler->finishCompiles();
}

int CM3BaseSimulator::stepWithoutCache()
{
  ++processorSteps;
  return CM3Simulator::step();
}

void CM3BaseSimulator::notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead)
{
  if (dataBreakpointCount)
    ARMInstructionSetSimulatorWithRegisters::notifyDataAccess(address, value, size, isRead);
}

bool CM3BaseSimulator::unalignedAllowed() const
{
  bool allowed = false;
  if (!(scsWord(CCR) & 0x8u)) {
    if (wideInstruction) {
      static const uint32_t kPatterns[6] = {0xF850, 0xF830, 0xF8A0, 0xF820, 0xF8C0, 0xF840};
      for (uint32_t p : kPatterns)
        if ((firstHalf & p) == p)
          allowed = true;
      // TBH's halfword of the table may be unaligned too.
      if ((firstHalf & 0xFFF0u) == 0xE8D0u && (currentInstruction & 0xFFF0u) == 0xF010u)
        allowed = true;
    } else {
      const uint32_t top = (currentInstruction >> 12) & 15, op = (currentInstruction >> 9) & 7;
      allowed = top == 6 || top == 8 || top == 9 ||
                (top == 5 && (op == 0 || op == 1 || op == 4 || op == 5 || op == 7));
    }
  }
  return allowed;
}

bool CM3BaseSimulator::refuseUnalignedAccess(uint32_t)
{
  if (unalignedAllowed())
    return false;
  raiseUsageFault(8);
  unalignedTrap = true;
  return true;
}

bool CM3BaseSimulator::supportsUnalignedAccess()
{
  // v8-M Mainline carries out unaligned accesses like v7-M.
  return architecture == v7M || architecture == v7EM || architecture == v8M_Mainline;
}

// ---------------------------------------------------------------------------
// System control space

uint32_t CM3BaseSimulator::scsRead(uint32_t address, uint32_t size)
{
  const uint32_t offset = address - scsBase;
  if (offset + size > sizeof scs)
    return 0;
  uint32_t value = 0;
  for (uint32_t i = 0; i < size; ++i)
    value |= (uint32_t)scs[offset + i] << (8 * i);
  return value;
}

void CM3BaseSimulator::scsWrite(uint32_t address, uint32_t value, uint32_t size)
{
  const uint32_t offset = address - scsBase;
  if (address < 0xE0000400u) {
    const uint32_t port = (address >> 2) & 0xFF;
    if ((scs[ITMTraceEnable - scsBase + (port >> 3)] >> (port & 7)) & 1)
      traceEvent(4, port, size, value, 0, 0, 1);
    return;
  }
  if (address == ICSR && size == 4) {
    // The set and clear bits of the pending NMI, PendSV and SysTick; a zero
    // changes nothing, and the rest of the register is read-only.
    uint32_t icsr = scsWord(ICSR) | (value & 0x94000000u);
    if (value & 0x08000000u)
      icsr &= ~0x10000000u;
    if (value & 0x02000000u)
      icsr &= ~0x04000000u;
    setSCS(ICSR, icsr);
    return;
  }
  if (address == SYST_CVR && size == 4) {
    setSCS(SYST_CVR, 0);
    setSCS(SYST_CSR, scsWord(SYST_CSR) & ~0x10000u);
    return;
  }
  if (offset + size > sizeof scs)
    return;
  for (uint32_t i = 0; i < size; ++i) {
    const uint8_t byte = (uint8_t)(value >> (8 * i));
    // The fault status registers clear the bits written as one.
    if (address + i >= CFSR && address + i < HFSR + 4)
      scs[offset + i] &= (uint8_t)~byte;
    else
      scs[offset + i] = byte;
  }
  if (address < CCR + 4 && address + size > CCR)
    setSCS(CCR, scsWord(CCR) | ccrFixedBits());
}

bool CM3BaseSimulator::bitBandTarget(uint32_t address, uint32_t &word, uint32_t &bit)
{
  uint32_t aliasBase, regionBase;
  if (address >= 0x22000000u && address < 0x24000000u) {
    aliasBase = 0x22000000u;
    regionBase = 0x20000000u;
  } else if (address >= 0x42000000u && address < 0x44000000u) {
    aliasBase = 0x42000000u;
    regionBase = 0x40000000u;
  } else {
    return false;
  }
  word = regionBase + (((address - aliasBase) >> 5) & ~3u);
  bit = (address >> 2) & 31;
  return true;
}

// ---------------------------------------------------------------------------
// Direct windows on the default plug-in's memory

bool CM3BaseSimulator::openWindow(DirectWindow &window, uint32_t address, uint32_t length)
{
  if (memory != directMemory || (directRegions && directRegions->generation() != directGeneration)) {
    directMemory = memory;
    directRegions = memory ? dynamic_cast<ARMSimulatorMemoryRegions *>(memory) : nullptr;
    directGeneration = directRegions ? directRegions->generation() : 0;
    fetchWindow = loadWindow = storeWindow = otherLoadWindow = DirectWindow();
    storeParts = StoreParts();
    // Blocks made from other memory never match a stamp again.
    ++blockMemoryEpoch;
    codeWrites = &noCodeWrites;
  }
  window = DirectWindow();
  if (&window == &storeWindow)
    storeParts = StoreParts();
  SimulatorFlatMemory *flat = directRegions ? directRegions->flatMemory() : nullptr;
  if (!flat)
    return false;
  codeWrites = flat->writeCounter();
  directBigEndian = flat->isBigEndian();
  window.data = flat->windowAt(address, window.base, window.size, window.readOnly);
  // No window on a region that shares addresses with the system control
  // space or a bit-band alias, so that a window hit needs no other test.
  const uint64_t end = uint64_t(window.base) + window.size;
  const auto overlaps = [&](uint64_t first, uint64_t last) { return window.base < last && first < end; };
  if (window.data && (overlaps(scsBase, scsEnd) || overlaps(0x22000000u, 0x24000000u) ||
                      overlaps(0x42000000u, 0x44000000u)))
    window.data = nullptr;
  if (!window.data) {
    window = DirectWindow();
    return false;
  }
  window.loadSpan = window.size >= 4 ? window.size - 3 : 0;
  window.storeSpan = window.readOnly ? 0 : window.loadSpan;
  setAlignedSpans(window.loadSpan, window.loadSpanHalves, window.loadSpanWords, window.base);
  setAlignedSpans(window.storeSpan, window.storeSpanHalves, window.storeSpanWords, window.base);
  if (&window == &storeWindow)
    setStoreParts();
  return inWindow(window, address, length);
}

void CM3BaseSimulator::setStoreParts()
{
  const DirectWindow &window = storeWindow;
  StoreParts &parts = storeParts;
  parts = StoreParts();
  if (!window.data || window.readOnly)
    return;
  const uint64_t base = window.base, end = base + window.size;
  const uint64_t codeLow = blockCodeLow, codeEnd = codeLow + blockCodeSpan;
  uint64_t lower = window.size, upper = end;
  if (blockCodeSpan && codeLow < end && base < codeEnd) {
    lower = codeLow > base ? codeLow - base : 0;
    upper = std::min(codeEnd, end);
  }
  const auto span = [](uint64_t size) { return uint32_t(size >= 4 ? size - 3 : 0); };
  parts.lowerSize = uint32_t(lower);
  parts.lowerSpan = span(lower);
  setAlignedSpans(parts.lowerSpan, parts.lowerSpanHalves, parts.lowerSpanWords, window.base);
  if (upper < end) {
    parts.upperBase = uint32_t(upper);
    parts.upperSize = uint32_t(end - upper);
    parts.upperSpan = span(end - upper);
    setAlignedSpans(parts.upperSpan, parts.upperSpanHalves, parts.upperSpanWords, parts.upperBase);
    parts.upperData = window.data + (upper - base);
  }
}

// ---------------------------------------------------------------------------
// Core accesses

// Behind fastLoad(), which has tried the open window.
uint32_t CM3BaseSimulator::load(uint32_t address, uint32_t size)
{
  if (address >= scsBase && address < scsEnd)
    return scsRead(address, size);
  uint32_t value = 0;
  uint32_t word, bit;
  if (hasBitBand() && bitBandTarget(address, word, bit)) {
    if (address & 3)
      return 0;
    if (!memory || !memory->readWord(word, &value))
      accessFailed(MemoryError{4, address, size});
    value = (value >> bit) & 1;
    notifyDataAccess(address, value, size, true);
    return value;
  }
  if (!dataBreakpointCount && (!(address & (size - 1)) || (unalignedInWindows() && unalignedAllowed()))) {
    // The window before stays as the other one while the memory is the same.
    const DirectWindow previous = loadWindow;
    const void *const previousMemory = directMemory;
    const uint32_t previousGeneration = directGeneration;
    if (openWindow(loadWindow, address, size)) {
      if (previous.data && previous.base != loadWindow.base && directMemory == previousMemory &&
          directGeneration == previousGeneration)
        otherLoadWindow = previous;
      return windowRead(loadWindow, address, size);
    }
  }
  const bool ok = size == 1 ? coreReadByte(address, value)
                            : size == 2 ? coreReadHalfword(address, value) : coreReadWord(address, value);
  if (!ok) {
    abandonOnUnalignedTrap();
    accessFailed(MemoryError{4, address, size});
  }
  return value;
}

// Behind fastStore(), which has tried the open window.
void CM3BaseSimulator::store(uint32_t address, uint32_t value, uint32_t size)
{
  if (address >= scsBase && address < scsEnd) {
    scsWrite(address, value, size);
    return;
  }
  uint32_t word, bit;
  if (hasBitBand() && bitBandTarget(address, word, bit)) {
    if (address & 3)
      return;
    uint32_t old;
    if (!memory || !memory->readWord(word, &old) || !throughPlugin(word, 4, [&]() {
          return memory->writeWord(word, (value & 1) ? old | (1u << bit) : old & ~(1u << bit)) != 0;
        }))
      accessFailed(MemoryError{2, address, size});
    notifyDataAccess(address, value, size, false);
    return;
  }
  if (!dataBreakpointCount && (!(address & (size - 1)) || (unalignedInWindows() && unalignedAllowed())) &&
      openWindow(storeWindow, address, size) && !storeWindow.readOnly) {
    windowWrite(storeWindow, address, value, size);
    noteStore(address, size);
    return;
  }
  const bool ok = throughPlugin(address, size, [&]() {
    return size == 1 ? coreWriteByte(address, value)
                     : size == 2 ? coreWriteHalfword(address, value) : coreWriteWord(address, value);
  });
  if (ok)
    return;
  abandonOnUnalignedTrap();
  accessFailed(MemoryError{2, address, size});
}

void CM3BaseSimulator::accessFailed(const MemoryError &error)
{
  if (!raiseBusFault(error))
    throw error;
  // Nothing of the instruction is done; the fault is taken at the end of
  // the step.
  throw ExceptionRaised();
}

void CM3BaseSimulator::abandonOnUnalignedTrap()
{
  // The access raised the UsageFault: nothing of the instruction is done
  // and the fault is taken at the end of the step.
  if (unalignedTrap) {
    unalignedTrap = false;
    throw ExceptionRaised();
  }
}

void CM3BaseSimulator::writeByte(uint32_t address, uint32_t value) { storeByte(address, value); }
void CM3BaseSimulator::writeHalfword(uint32_t address, uint32_t value) { storeHalfword(address, value); }
void CM3BaseSimulator::writeWord(uint32_t address, uint32_t value) { storeWord(address, value); }
uint32_t CM3BaseSimulator::readByte(uint32_t address) { return loadByte(address); }
uint32_t CM3BaseSimulator::readHalfword(uint32_t address) { return loadHalfword(address); }
uint32_t CM3BaseSimulator::readWord(uint32_t address) { return loadWord(address); }

bool CM3BaseSimulator::systemReadWord(uint32_t address, uint32_t &value)
{
  if (address >= scsBase && address < scsEnd) {
    value = scsRead(address, 4);
    return true;
  }
  return memory && memory->readWord(address & ~3u, &value);
}

bool CM3BaseSimulator::systemWriteWord(uint32_t address, uint32_t value)
{
  if (address >= scsBase && address < scsEnd)
    return false;
  return memory && memory->writeWord(address & ~3u, value);
}

bool CM3BaseSimulator::fetchHalfword(uint32_t address, uint32_t &halfword)
{
  if (!(address < 0x40000000u || (address >= 0x60000000u && address < 0xA0000000u)))
    return false;
  const uint32_t aligned = address & ~1u;
  if (inWindow(fetchWindow, aligned, 2) || openWindow(fetchWindow, aligned, 2)) {
    halfword = windowRead(fetchWindow, aligned, 2);
    // The step's own fast path takes the region when all of it lies where
    // instructions may be fetched from.
    const uint64_t end = uint64_t(fetchWindow.base) + fetchWindow.size;
    if (end <= 0x40000000u || (fetchWindow.base >= 0x60000000u && end <= 0xA0000000u)) {
      directFetch.data = fetchWindow.data;
      directFetch.base = fetchWindow.base;
      directFetch.size = fetchWindow.size;
      directFetch.bigEndian = directBigEndian;
      directFetch.owner = &memory;
      directFetch.ownerValue = directMemory;
      directFetch.generation = directRegions->generationCounter();
      directFetch.generationValue = directGeneration;
    }
    return true;
  }
  return coreFetchHalfword(address, halfword);
}

// ---------------------------------------------------------------------------
// Debugger accesses

bool CM3BaseSimulator::debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  bool ok = true;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = address + i;
    uint32_t word, bit, value = 0;
    if (a >= scsBase && a < scsEnd) {
      buffer[i] = scs[a - scsBase];
      continue;
    }
    if (hasBitBand() && bitBandTarget(a, word, bit)) {
      buffer[i] = (uint8_t)((a & 3) == 0 && memory && memory->readWord(word, &value) ? (value >> bit) & 1 : 0);
      continue;
    }
    uint8_t byte = 0;
    if (!memory || !memory->readByte(a, &byte)) {
      buffer[i] = 0xCD;
      ok = false;
    } else {
      buffer[i] = byte;
    }
  }
  return ok;
}

bool CM3BaseSimulator::debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer)
{
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = address + i;
    if (a >= scsBase && a < scsEnd) {
      scs[a - scsBase] = buffer[i];
      continue;
    }
    uint32_t word, bit, old;
    if (hasBitBand() && bitBandTarget(a, word, bit)) {
      if ((a & 3) == 0 && memory && memory->readWord(word, &old))
        memory->writeWord(word, (buffer[i] & 1) ? old | (1u << bit) : old & ~(1u << bit));
      continue;
    }
    // A run of plain memory (no system control space, no bit-band alias)
    // goes in one write: a served read of kilobytes is one call, not one
    // a byte.  A run the memory refuses whole is written byte by byte, so
    // what precedes the failing byte is still written.
    uint32_t run = 1;
    while (i + run < length) {
      const uint32_t next = a + run;
      uint32_t w, b;
      if ((next >= scsBase && next < scsEnd) || (hasBitBand() && bitBandTarget(next, w, b)))
        break;
      ++run;
    }
    if (run > 1 && memory && memory->writeBytes(a, run, buffer + i)) {
      i += run - 1;
      continue;
    }
    if (!memory || !memory->writeBytes(a, 1, buffer + i)) {
      char text[128];
      std::snprintf(text, sizeof text, "Simulator memory write 0x%08x-0x%08x failed", address,
                    (uint32_t)(address + length - 1));
      throw HException(text);
    }
  }
  return true;
}

namespace
{
bool inSpecialSpace(uint32_t address, uint32_t scsBase, uint32_t scsEnd, bool bitBand)
{
  return (address >= scsBase && address < scsEnd) ||
         (bitBand && ((address >= 0x22000000u && address < 0x24000000u) ||
                      (address >= 0x42000000u && address < 0x44000000u)));
}


// Reads size bytes at the aligned address through the byte path, little
// endian as the system control space is; false when any byte fails.
bool readSpecialSized(CM3BaseSimulator &m, uint32_t aligned, uint32_t size, uint32_t &value)
{
  uint8_t bytes[4] = {};
  const bool ok = m.debugReadMemory(aligned, size, bytes);
  value = 0;
  for (uint32_t i = 0; i < size; ++i)
    value |= uint32_t(ok ? bytes[i] : 0xCDu) << (8 * i);
  return ok;
}

bool writeSpecialSized(CM3BaseSimulator &m, uint32_t aligned, uint32_t size, uint32_t value)
{
  uint8_t bytes[4];
  for (uint32_t i = 0; i < size; ++i)
    bytes[i] = uint8_t(value >> (8 * i));
  return m.debugWriteMemory(aligned, size, bytes);
}
} // namespace

bool CM3BaseSimulator::debugReadHalfword(uint32_t address, uint32_t &value)
{
  if (!inSpecialSpace(address & ~1u, scsBase, scsEnd, hasBitBand()))
    return BaseSimulator::debugReadHalfword(address, value);
  return readSpecialSized(*this, address & ~1u, 2, value);
}

bool CM3BaseSimulator::debugWriteHalfword(uint32_t address, uint32_t value)
{
  if (!inSpecialSpace(address & ~1u, scsBase, scsEnd, hasBitBand()))
    return BaseSimulator::debugWriteHalfword(address, value);
  return writeSpecialSized(*this, address & ~1u, 2, value);
}

bool CM3BaseSimulator::debugReadWord(uint32_t address, uint32_t &value)
{
  if (!inSpecialSpace(address & ~3u, scsBase, scsEnd, hasBitBand()))
    return BaseSimulator::debugReadWord(address, value);
  return readSpecialSized(*this, address & ~3u, 4, value);
}

bool CM3BaseSimulator::debugWriteWord(uint32_t address, uint32_t value)
{
  if (!inSpecialSpace(address & ~3u, scsBase, scsEnd, hasBitBand()))
    return BaseSimulator::debugWriteWord(address, value);
  return writeSpecialSized(*this, address & ~3u, 4, value);
}
