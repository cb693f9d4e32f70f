// CM3BaseSimulator: the whole simulated Cortex-M machine.  The system
// control space is the processor's internal image (with ITM stimulus
// output and the SysTick current-value register); bit-band aliases are
// mapped onto their words; everything else goes through the memory bridge
// (BaseSimulator) to the memory plug-in.
// A core access that the memory refuses is a fault of the simulated
// machine (MemoryError, or a dropped store and a load of 0 when the run is
// not told to stop on it); it never touches host memory.
#ifndef MORVALEN_CM3BASESIMULATOR_H
#define MORVALEN_CM3BASESIMULATOR_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ARMSimulatorMemoryRegions.h"
#include "BaseSimulator.h"
#include "CM3DecodedInstruction.h"
#include "CM3InstructionClassifier.h"
#include "CM3Simulator.h"

class CM3BlockCompiler;

class CM3BaseSimulator final : public BaseSimulator, public CM3Simulator
{
public:
  // memory (the plug-in) is not owned and must outlive the machine.
  CM3BaseSimulator(ARMSimulatorMemoryInterface *memory, int architecture, int coreType, bool hasFPU = false,
                   bool hasSecurityExtension = false, bool bigEndian = false);
  ~CM3BaseSimulator() override;

  // The register set of the bridge (M-profile numbering), which the
  // processor executes on.
  ARMRegisters &registerFile;

  // One instruction.  Outside an IT block, with tracing off and the code in
  // a region of the default memory plug-in, the instruction comes from the
  // decoded-instruction cache and runs without being classified again;
  // otherwise (and with the cache turned off) it is the processor's own
  // step (CM3Simulator::step).  Both give the same result.
  int step() override;
  // Steps while running, at most maxSteps times, and returns how many steps
  // it took; see ARMInstructionSetSimulatorWithRegisters::run.  Where the
  // cache serves and no breakpoint is set, it runs predecoded blocks (see
  // below) with the same result as the steps.
  uint32_t run(uint32_t maxSteps) override;

  // Turns the decoded-instruction cache, and with it the predecoded blocks,
  // on (the default) or off.
  void setDecodedInstructionCache(bool on) { decodedCacheEnabled = on; }
  bool decodedInstructionCache() const { return decodedCacheEnabled; }
  // Turns the compiling of hot blocks into host code (see CM3BlockCompiler)
  // on (the default) or off; without the cache nothing is compiled.
  void setBlockCompiler(bool on) { blockCompilerEnabled = on; }
  bool blockCompilerOn() const { return blockCompilerEnabled; }
  // Has hot blocks compiled on a thread of the compiler's own while the
  // handlers go on running them, each block's code taken up by the first
  // run of it after it is made (off, the default: a block is compiled at
  // once, before the run that finds it hot).  Either way every block runs
  // with the same result.
  void setCompilingApart(bool on);
  bool compilingApart() const { return compileApart; }
  // Waits until the compiles asked for apart are all made (their code is
  // taken up as each block runs next).
  void finishCompiles();
  // How many blocks have been compiled so far, and how many of them were
  // given code for a budget that ends inside them.
  uint32_t compiledBlocks() const;
  uint32_t compiledCuts() const;
  // The instructions of the block made at address, as memory holds it now
  // (0: none is).
  uint32_t blockInstructionsAt(uint32_t address) const;
  // The bytes of memory the blocks made so far take.
  size_t blockBytes() const;
  // How many times compiled code called the floating-point unit's data
  // processing (the cases the code does not do on the host itself).
  uint64_t compiledFloatCalls = 0;
  // How many steps were the processor's own (CM3Simulator::step): those
  // that neither the decoded-instruction cache nor a block served.
  uint64_t processorSteps = 0;
  // How many runs going on inside a block with code the handlers took up,
  // where the code had no entry to take them up at.
  uint64_t handlerResumes = 0;
  // How many loads and stores of compiled code found their address outside
  // the window their code tests first (then tested out of line against the
  // others, or left to the handlers).
  uint64_t windowMisses = 0;
  // How many links between compiled blocks are logged for clearing at once
  // (0: the compiler's own number), read where the compiler is made.  A
  // smaller number has every link cleared more often, never a stale one
  // taken.
  uint32_t compiledLinkLogLimit = 0;
  // Whether the code of every block with more registers in use than the
  // host keeps copies of plain keeps its flags in the machine for three
  // more copies (else only one whose extra copies save more than its flag
  // writes, and outside a loop their loads and stores, cost), read as each
  // block is compiled.
  bool compiledFlagsInMachine = false;

  // ---- Memory interface of the core ----------------------------------------
  void writeByte(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  void writeWord(uint32_t address, uint32_t value) override;
  uint32_t readByte(uint32_t address) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t readWord(uint32_t address) override;

  // ---- Debugger accesses: no data breakpoints, no simulated faults --------
  // A failed read fills with 0xCD and answers false; a failed write throws
  // an HException naming the range.
  bool debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  bool debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer) override;
  // Halfwords and words in the system control space and the bit-band
  // aliases take the byte path above; elsewhere the memory's own.
  bool debugReadHalfword(uint32_t address, uint32_t &value) override;
  bool debugWriteHalfword(uint32_t address, uint32_t value) override;
  bool debugReadWord(uint32_t address, uint32_t &value) override;
  bool debugWriteWord(uint32_t address, uint32_t value) override;

  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override;
  bool refuseUnalignedAccess(uint32_t address) override;
  bool supportsUnalignedAccess() override;

protected:
  // Set when the access just refused raised the unaligned-access
  // UsageFault: the instruction is abandoned instead of failing.
  bool unalignedTrap = false;
  // A data access outside the memory map: the stop, or the BusFault that
  // abandons the instruction (both by exception).
  [[noreturn]] void accessFailed(const MemoryError &error);
  void abandonOnUnalignedTrap();
  bool systemReadWord(uint32_t address, uint32_t &value) override;
  bool systemWriteWord(uint32_t address, uint32_t value) override;
  bool fetchHalfword(uint32_t address, uint32_t &halfword) override;

private:
  bool hasBitBand() const { return coreType == 13 || coreType == 14 || coreType == 16 || coreType == 17; }
  // The word and bit behind a bit-band alias address; false outside them.
  static bool bitBandTarget(uint32_t address, uint32_t &word, uint32_t &bit);
  uint32_t load(uint32_t address, uint32_t size);
  void store(uint32_t address, uint32_t value, uint32_t size);
  // A store of the machine's own through the plug-in (write: the call,
  // true when it stored) to [address, address + size).  The default
  // plug-in counts it as a write to its memory, which would have every
  // block checked against memory again: as a store through a window, it
  // counts only where it may reach code blocks were made from.
  template <typename F> bool throughPlugin(uint32_t address, uint32_t size, F write)
  {
    SimulatorFlatMemory *const flat =
      memory == directMemory && directRegions && directRegions->generation() == directGeneration
        ? directRegions->flatMemory()
        : nullptr;
    uint32_t *const counter = flat && codeWrites == flat->writeCounter() ? codeWrites : nullptr;
    const uint32_t before = counter ? *counter : 0;
    const bool stored = write();
    if (counter && *counter != before) {
      *counter = before;
      if (stored)
        noteStore(address, size);
    }
    return stored;
  }
  uint32_t scsRead(uint32_t address, uint32_t size);
  void scsWrite(uint32_t address, uint32_t value, uint32_t size);

  // Fast paths over the default memory plug-in: a region of its memory that
  // fetches, loads and stores reach in place, with exactly the result of
  // the plug-in call they stand for.  Any other plug-in has no windows.
  // (Aligned to 64 bytes, so that what the window tests read never
  // straddles two cache lines.)
  struct alignas(64) DirectWindow
  {
    uint8_t *data = nullptr;
    uint32_t base = 0;
    uint32_t size = 0;
    bool readOnly = true;
    // Offsets from base below these hold any access of up to 4 bytes, for
    // loads and for stores (0: none); each followed by the same count in
    // halfwords and in words, for offsets aligned to them (0 where base is
    // not), which hold such offsets shifted right by 1 or 2 below them.
    // (Each below 2^32, in 64 bits for the code's tests of a 64-bit
    // offset: a base plus an index that may reach past 2^32.)
    uint64_t loadSpan = 0, loadSpanHalves = 0, loadSpanWords = 0;
    uint64_t storeSpan = 0, storeSpanHalves = 0, storeSpanWords = 0;
  };
  // The counts in halfwords and words that follow a span.
  static void setAlignedSpans(uint64_t span, uint64_t &halves, uint64_t &words, uint32_t base)
  {
    halves = base & 1 ? 0 : (span + 1) >> 1;
    words = base & 3 ? 0 : (span + 3) >> 2;
  }
  // The parts of the store window that hold no code blocks were made from,
  // where the compiled stores go: the lower from the window's base
  // (lowerSize bytes), the upper from upperBase (upperSize bytes at
  // upperData), each with its span as the window's storeSpan (and its
  // counts in halfwords and words after it); all 0 for a
  // read-only window or an empty part.  Set as the store window opens and
  // the code grows, emptied with the window.
  struct StoreParts
  {
    uint32_t lowerSize = 0;
    uint64_t lowerSpan = 0, lowerSpanHalves = 0, lowerSpanWords = 0;
    uint32_t upperBase = 0, upperSize = 0;
    uint64_t upperSpan = 0, upperSpanHalves = 0, upperSpanWords = 0;
    uint8_t *upperData = nullptr;
  };
  void setStoreParts();
  // True when [address, address + length) lies in the window and the
  // window still shows the plug-in's current memory.
  bool inWindow(const DirectWindow &window, uint32_t address, uint32_t length) const
  {
    return uint64_t(address - window.base) + length <= window.size && memory == directMemory &&
           directRegions->generation() == directGeneration;
  }
  // Points the window at the region holding address; false when there is
  // none (the window is then empty).
  bool openWindow(DirectWindow &window, uint32_t address, uint32_t length);
  uint32_t windowRead(const DirectWindow &window, uint32_t address, uint32_t size) const
  {
    const uint8_t *p = window.data + (address - window.base);
    if (size == 1)
      return p[0];
    if (size == 2) {
      uint16_t h;
      std::memcpy(&h, p, 2);
      return directBigEndian ? __builtin_bswap16(h) : h;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return directBigEndian ? __builtin_bswap32(v) : v;
  }
  void windowWrite(const DirectWindow &window, uint32_t address, uint32_t value, uint32_t size) const
  {
    uint8_t *p = window.data + (address - window.base);
    if (size == 1) {
      p[0] = uint8_t(value);
    } else if (size == 2) {
      const uint16_t h = directBigEndian ? __builtin_bswap16(uint16_t(value)) : uint16_t(value);
      std::memcpy(p, &h, 2);
    } else {
      const uint32_t v = directBigEndian ? __builtin_bswap32(value) : value;
      std::memcpy(p, &v, 4);
    }
  }

  // ---- Decoded-instruction cache ---------------------------------------------
  // Direct-mapped by instruction address; an entry holds while the encoding
  // it was made from is still what the step fetches.
  enum { decodedCacheSize = 1 << 15 };
  // A step from the decoded-instruction cache: the instruction at address,
  // whose halfwords are at p in the fetch block.  With quiet (isQuiet() held
  // before it) an instruction that took no slow path ends without the
  // end-of-step work.
  inline __attribute__((always_inline)) int executeCached(uint32_t address, const uint8_t *p, bool bigEndian,
                                                          bool quiet);
  inline bool isQuiet() const;
  inline bool cacheServes() const;
  // The operation of a decoded instruction other than fill, decode16 and
  // decode32, with pc = its address + 4.
  // inBlock: in a predecoded block (see coreLoad()).
  // x: d.x, or (0 up) that value as a constant where the caller knows it;
  // y the same for d.y of dataImmediate and dataShifted (whether they set
  // the flags).
  // r: the machine's plainRegisters.  keepFlags: the flags stay as they are
  // (an instruction of an IT block that sets them only outside one).
  template <bool inBlock, bool keepFlags = false>
  inline __attribute__((always_inline)) void performOperation(uint32_t *r, uint32_t operation,
                                                              const CM3DecodedInstruction &d, uint32_t pc,
                                                              int x = -1, int y = -1);

  // ---- Predecoded blocks -------------------------------------------------------
  // A straight run of instructions the step carries out itself, from one
  // address up to and including a branch (or before an instruction the
  // decoder's hooks execute, or blockLength instructions, or past
  // branchingBlockLength its first conditional branch, or that many where
  // it has one before); a conditional
  // branch in it leaves the block when taken, but for one back to the
  // block's start, which goes round again while the budget holds the
  // whole block (what follows a loop is in its block, so that the way out
  // of the loop is no way out of the block).  run() executes
  // a block's instructions one after the other without the per-step work:
  // while nothing is pending and no breakpoint is set, the end of every
  // step but the last is only the instruction count and SysTick's plain
  // countdown, which the block does for all of them at once (a block never
  // runs into the step where SysTick reaches zero, nor past maxSteps).  An
  // instruction that leaves the inline paths ends the block with the
  // processor's end of step.  A block holds while its code bytes are what
  // memory holds when it is entered; a store into a block that runs ends it
  // after the storing instruction.
  // (The table has a place for each halfword of 128 KB of code: the blocks
  // of a program that size never take one another's place, which would make
  // them again, cold, each time the other ran.  Its pages are touched only
  // where a block is made, so that a small program's table takes little
  // more memory than one of 16 KB.)
  // (A block goes on past an unconditional branch forward of at most
  // straightenedGap bytes, at its target.)
  // (A run without branches, as hashes and ciphers unroll their rounds, is
  // a block of up to blockLength instructions, so that its code keeps its
  // registers in host registers from one end to the other; a block that
  // branches, and goes on past its branches, stops at branchingBlockLength,
  // so that blocks starting at the targets of those branches are no
  // longer to make than their code is worth, most of it running seldom.
  // Such a block stops at branchingBlockShort where its tests branch
  // forward past more than testedGap bytes, two before that point and one
  // after it, and no branch further on goes back before it: a chain of
  // tests passing over what they guard, as a state machine's are, is made
  // of shorter blocks, whose code takes less room the more of it is passed
  // over, while a loop up to branchingBlockLength is the block's own, and
  // so are the short steps over an instruction or two of unrolled code.)
  enum {
    blockTableSize = 65536,
    blockLength = 255,
    branchingBlockLength = 64,
    branchingBlockShort = 32,
    testedGap = 32,
    blockLiterals = 8,
    straightenedGap = 64
  };
  typedef uint16_t Dispatch;
  struct BlockEntry
  {
    CM3DecodedInstruction d;
    uint32_t address;
    uint32_t next;   // address + size
    uint8_t index;   // in its block
    // inITKeepsFlags: an operation that sets the flags outside an IT block
    // only; leavesPC: PC is as the step leaves it once the instruction ran
    // (a branch, or an instruction of an IT block); inIT: an instruction of
    // an IT block; fallsToNext: when it ran without leaving the block, PC is
    // next at the block's end (a conditional branch not taken does not set
    // it, the other instructions outside IT blocks that run in line neither);
    // loopsToStart: a conditional branch to the start of its block.
    uint8_t flags;
    // In an IT block: the IT state once the instruction ran (the IT
    // instruction before it is in the same block).
    uint8_t itState;
    uint8_t reserved;
    // The handler: the operation, or for an instruction of an IT block
    // conditionalIfEQ ... conditionalIfLE by its condition (conditional for
    // the others: its condition and the IT state taken from the status
    // register as the processor's step takes them).
    Dispatch dispatch;
    // The handler of the operation itself (dispatch but in an IT block).
    Dispatch operationDispatch;
    // The address of the handler's code in runBlocks().
    const void *handler;
  };
  static_assert(sizeof(BlockEntry) == 40, "block entries of 40 bytes");
  // endMarker: the handler of the entry after a block's last;
  // branchIfEQ ... branchIfLE: a conditional branch of that condition;
  // shiftImmediateBy ... extend16By (+ x): the operation with its x
  // (shift type, data operation, transfer, extension; for dataShifted
  // the operation + 16 * the shift type) known to the handler;
  // addHighPlain ... moveHighPlain: the operation on registers other than PC.
  enum : Dispatch {
    conditional = CM3DecodedInstruction::operationCount,
    endMarker,
    branchIfEQ,
    branchIfLE = branchIfEQ + 13,
    shiftImmediateBy,
    dataProcessing16By = shiftImmediateBy + 4,
    dataImmediateBy = dataProcessing16By + 16,
    dataShiftedBy = dataImmediateBy + 16,
    transferIndexedBy = dataShiftedBy + 64,
    extend16By = transferIndexedBy + 16,
    // addHigh, compareHigh, moveHigh without PC among the operands.
    addHighPlain = extend16By + 4,
    compareHighPlain,
    moveHighPlain,
    // In an IT block, without setting the flags: shiftImmediate,
    // addRegister, subtractRegister, addImmediate, subtractImmediate,
    // moveImmediate and dataProcessing16 (the operations of inITKeepsFlags).
    keepingFlags,
    conditionalIfEQ = keepingFlags + 7,
    // A compare followed in the block by a conditional branch of condition
    // EQ to LE (+ the condition): compareHighPlain, compareImmediate, CMP.W
    // of an immediate (dataImmediate x = 13 with flags, no result) and CMP of
    // two low registers (dataProcessing16 x = 10).
    compareHighThenBranchIf = conditionalIfEQ + 14,
    compareImmediateThenBranchIf = compareHighThenBranchIf + 14,
    compareWideThenBranchIf = compareImmediateThenBranchIf + 14,
    compareLowThenBranchIf = compareWideThenBranchIf + 14,
    // dataImmediateBy and dataShiftedBy of the forms that leave the flags.
    dataImmediateNoFlagsBy = compareLowThenBranchIf + 14,
    dataShiftedNoFlagsBy = dataImmediateNoFlagsBy + 16,
    lastDispatch = dataShiftedNoFlagsBy + 63,
    inITKeepsFlags = 1,
    leavesPC = 2,
    inIT = 4,
    fallsToNext = 8,
    loopsToStart = 16
  };
  // (Blocks lie one after another in memory of their own, as they are
  // made, each with room for its instructions only: the table holds where
  // each one is, so that the pages a program's blocks take are about as
  // many as its code needs.)
  struct alignas(64) Block
  {
    uint64_t stamp; // blockStamp() when the block last matched memory
    uint32_t start;
    uint8_t count; // instructions in the block; 0: none here
    // The count the code for a whole budget takes up a run from another
    // entry on with (see compiledResume): the block's count where that
    // code counts what is left, else 0; decided with the code.
    uint8_t resumeBias;
    uint16_t bytes; // code bytes the block was made from; 0: empty entry
    // The blocks that followed this one last: [0] at the address after its
    // last instruction, [1] where a branch out of it led, [2] where one led
    // before that (a return to another caller).  A successor is taken again
    // while it starts there and its stamp is the chain's.
    Block *successor[3];
    // The block's host code (CM3BlockCompiler: for a budget that holds the
    // block, and for one that ends in it, nullptr until a budget first
    // does) and the compiler's epoch it was decided in; how often the block
    // ran before that.
    void *compiled;
    void *compiledCut;
    uint32_t compiledEpoch;
    uint32_t heat;
    // How often the handlers took the block round again from its start
    // while heat counted its runs (rounds a run made after its first).
    uint32_t rounds;
    // The code's entries from another entry on (nullptr: none), into the
    // code for a whole budget and into the cut code, and by entry where the
    // code for a budget that holds the rest of the block ([0]) and that of
    // one that ends in it ([1]) take it up (offsets from compiled and from
    // compiledCut, 0: not there), with the register word eax holds there
    // (its byte offset in the register file).
    void *compiledResume;
    void *compiledCutResume;
    // The words its literal loads (LDR rt, [PC, #imm], aligned) read from
    // the fetch block, as they were when the block was made: the block
    // holds only while memory still holds them too, and its code may take
    // them as constants.  (The code range holds them, so that a store to
    // one has every block checked again.)
    uint8_t literals;
    uint32_t literalAddress[blockLiterals];
    uint32_t literalValue[blockLiterals];
    // The entries (one past the last: its handler ends the block), the
    // places of a compiled block's entries and the bytes, in room for
    // capacity entries (count + 1 at most) and 4 bytes each (see
    // blockRoom()), which the block keeps while it is made again with as
    // many, and gets anew with more.
    BlockEntry *entries;
    uint16_t *resumeAt[2];
    uint8_t *resumeHeld[2];
    uint8_t *code;
    uint32_t capacity;
    // The word of literal at address, false when the block has none there.
    bool literalAt(uint32_t address, uint32_t &value) const
    {
      for (uint32_t k = 0; k < literals; ++k)
        if (literalAddress[k] == address) {
          value = literalValue[k];
          return true;
        }
      return false;
    }
  };
  // The block at address (made when missing or out of date), nullptr when the
  // instruction there is not one of the block's; data and base describe the
  // fetch block, span its last offset holding a whole 4-byte instruction.
  inline Block *findBlock(uint32_t address, const uint8_t *data, uint32_t base, uint32_t span, bool bigEndian)
  {
    const uint32_t slot = (address >> 1) & (blockTableSize - 1);
    if (blockTable) {
      Block *b = blockTable[slot];
      if (b && b->start == address && b->bytes && b->stamp == blockStamp())
        return b->count ? b : nullptr;
    }
    return makeBlock(address, data, base, span, bigEndian);
  }
  Block *makeBlock(uint32_t address, const uint8_t *data, uint32_t base, uint32_t span, bool bigEndian);
  // Whether the code from address to on, within a few instructions and
  // before anything else writes PC, branches back (a conditional branch
  // outside IT blocks) to an address from from up to to.
  bool branchesBackInto(uint32_t from, uint32_t to, const uint8_t *data, uint32_t base, uint32_t span,
                        bool bigEndian);
  // The rest of the block the last run was cut short in, when a run at
  // address goes on there (from: the entry to go on at): PC is where it
  // stopped, the block still holds, and the IT state is the one its entry
  // there runs in (none outside an IT block).
  // (While the block's stamp is still the memory's and its place in the
  // table still holds it, nothing was made there since the run that cut it
  // short (a block made anew at that stamp is the same block), so the entry
  // it stopped before is still at address.)
  inline __attribute__((always_inline)) bool resumesAt(uint32_t address, const uint8_t *data, uint32_t base,
                                                       uint32_t span, bool bigEndian, uint32_t &from)
  {
    if (!resumeBlock || address != resumeAddress || resumeStart - base > span)
      return false;
    const uint32_t it = plainRegisters[16] & 0x0600FC00u;
    if (resumeBlock->stamp == blockStamp() && resumeBlock->start == resumeStart) {
      if (it != resumeIT)
        return false;
    } else if (findBlock(resumeStart, data, base, span, bigEndian) != resumeBlock ||
               resumeIndex >= resumeBlock->count || resumeBlock->entries[resumeIndex].address != address ||
               it != entryITBits(*resumeBlock, resumeIndex)) {
      return false;
    }
    from = resumeIndex;
    return true;
  }
  // The IT state bits of the status register that entry index of the block
  // runs in: those its IT instruction or the entry before it leaves (0
  // outside an IT block).
  static __attribute__((always_inline)) uint32_t entryITBits(const Block &block, uint32_t index)
  {
    if (!index || !(block.entries[index].flags & inIT))
      return 0;
    const BlockEntry &before = block.entries[index - 1];
    const uint32_t state = (before.flags & inIT) ? before.itState : (uint32_t(before.d.x) << 4) | (before.d.imm & 0xF);
    return ((state & 0xFC) << 8) | ((state & 3) << 25);
  }
  // The block a run at address starts in: the rest of the block the last
  // run was cut short in, while it holds (see resumesAt()); else the block
  // that starts there (from 0), made again when memory no longer holds it.
  // (Outside an IT block.)
  inline __attribute__((always_inline)) Block *blockAt(uint32_t address, const uint8_t *data, uint32_t base,
                                                       uint32_t span, bool bigEndian, uint32_t &from)
  {
    if (resumesAt(address, data, base, span, bigEndian, from))
      return resumeBlock;
    from = 0;
    return findBlock(address, data, base, span, bigEndian);
  }
  // Runs at most `budget` instructions from the block on, through the
  // blocks that follow it (stopping early as described above, and where no
  // block follows); returns how many steps it took.  With no block, only
  // sets blockHandlers.
  // from: the entry of the first block to start at (the rest of a block
  // the last run cut short).
  uint32_t runBlocks(Block *block, uint32_t budget, const uint8_t *data, uint32_t base, uint32_t span,
                     bool bigEndian, uint32_t from = 0);
  // Where the last run of blocks was cut short by its budget: the block
  // (its start) and the entry it stopped before (its address).  A run
  // starting there goes on in that block while it holds, instead of making
  // one at every address a budget happens to end at.
  // (resumeIT: entryITBits() of that entry.)
  Block *resumeBlock = nullptr;
  uint32_t resumeIndex = 0, resumeAddress = 0, resumeStart = 0, resumeIT = 0;
  // Counts the block's instructions before the running one as finished quiet
  // steps and makes the running one the current instruction; done before any
  // slow path sees the machine.
  void settleBlock();
  // A store of the program through a window, which the memory does not
  // count: one that may reach code blocks were made from is counted as a
  // write to the memory (blocks made before it are checked again), and ends
  // the running block when it holds the bytes written.
  __attribute__((always_inline)) void noteStore(uint32_t address, uint32_t size)
  {
    if (uint32_t(address + size - 1 - blockCodeLow) < blockCodeSpan + size - 1)
      codeStored(address, size);
  }
  void codeStored(uint32_t address, uint32_t size)
  {
    ++*codeWrites;
    chainStamp = 0;
    ++linkGeneration;
    if (uint32_t(address + size - 1 - blockCodeStart) < blockCodeBytes + size - 1)
      slowPathTaken = 1;
  }
  __attribute__((always_inline)) void countQuietSteps(uint32_t count)
  {
    cycleCount += count;
    if (scsWord(SYST_CSR) & 1)
      setSCS(SYST_CVR, scsWord(SYST_CVR) - count);
  }
  void setCurrentInstruction(const BlockEntry &entry)
  {
    const bool wide = entry.d.size == 4;
    currentAddress = entry.address;
    currentInstruction = wide ? entry.d.encoding >> 16 : entry.d.encoding & 0xFFFF;
    firstHalf = entry.d.encoding & 0xFFFF;
    wideInstruction = wide;
  }
  // The table (nullptr until the first block is made): the block made at
  // each place, nullptr where none was (zeroed pages, which the host maps
  // as they are first used).
  Block **blockTable = nullptr;
  std::unique_ptr<Block *[], HostFree> blockTableMemory;
  // Where the blocks lie: memory taken a chunk at a time (the last one's
  // first used bytes, and how far the host has mapped it in).
  struct BlockArena
  {
    enum : size_t { chunkBytes = size_t(1) << 20, mappedStretch = size_t(64) << 10 };
    std::vector<std::unique_ptr<uint8_t, HostFree>> chunks;
    uint8_t *next = nullptr, *end = nullptr, *mapped = nullptr;
    // Zeroed room for bytes (a multiple of 64), nullptr where the host has
    // no more.
    uint8_t *take(size_t bytes);
  };
  BlockArena blockArena;
  // The capacity a block of count entries and bytes of code needs (its
  // entries and the one past the last, a multiple of 8), and the memory
  // room for capacity takes: for each entry, its places in the two codes
  // (resumeAt, resumeHeld) and 4 bytes.
  static uint32_t blockCapacity(uint32_t count, uint32_t bytes)
  {
    const uint32_t entries = std::max(count + 1, (bytes + 3) / 4);
    return std::min<uint32_t>((entries + 7) & ~7u, blockLength + 1);
  }
  static size_t blockRoom(uint32_t capacity)
  {
    const size_t each = sizeof(BlockEntry) + 2 * sizeof(uint16_t) + 2 * sizeof(uint8_t) + 4;
    return (size_t(capacity) * each + 63) & ~size_t(63);
  }
  // The entries and bytes of the block being made, before it gets room.
  std::unique_ptr<BlockEntry[]> madeEntries;
  uint8_t madeCode[4 * blockLength];
  // runBlocks()'s handlers by dispatch (set by a call with no block).
  const void *const *blockHandlers = nullptr;
  // The entry of the last block of a chain that the budget cut short, and
  // its own handler, which it gets back when the chain ends.
  BlockEntry *cutEntry = nullptr;
  const void *cutHandler = nullptr;
  void restoreCutEntry()
  {
    if (cutEntry) {
      cutEntry->handler = cutHandler;
      cutEntry = nullptr;
    }
  }
  // The memory's write count with the identity of the memory behind the
  // windows: while it stays the same, a block that matched memory still does.
  __attribute__((always_inline)) uint64_t blockStamp() const { return (uint64_t(blockMemoryEpoch) << 32) | *codeWrites; }
  uint32_t *codeWrites = &noCodeWrites;
  // blockStamp() while a chain of blocks runs, 0 (no block's) once code was
  // stored to since it was taken.
  uint64_t chainStamp = 0;
  uint32_t noCodeWrites = 0;
  uint32_t blockMemoryEpoch = 1;
  const BlockEntry *activeEntry = nullptr;
  uint32_t blockSettled = 0;
  // Steps done in the blocks of the chain before the running one.
  uint32_t blockChainDone = 0;
  // The code bytes of the running block (none outside one).
  uint32_t blockCodeStart = 0, blockCodeBytes = 0;
  // Addresses holding all the code blocks were ever made from (from
  // blockCodeLow, blockCodeSpan bytes; none at first).
  uint32_t blockCodeLow = 0, blockCodeSpan = 0;
  // The processor's own step, out of line.
  int __attribute__((noinline)) stepWithoutCache();
  // The core's loads and stores.  Aligned and without data breakpoints, an
  // access to the default plug-in's memory is its plug-in call done in place
  // (a window never holds system control space or bit-band addresses);
  // anything else is load() or store().  An unaligned access of an
  // instruction that may make one (see unalignedAllowed()) is done in place
  // too where a window holds all its bytes.
  uint32_t loadWord(uint32_t address) { return fastLoad(address, 4); }
  uint32_t loadHalfword(uint32_t address) { return fastLoad(address, 2); }
  uint32_t loadByte(uint32_t address) { return fastLoad(address, 1); }
  void storeWord(uint32_t address, uint32_t value) { fastStore(address, value, 4); }
  void storeHalfword(uint32_t address, uint32_t value) { fastStore(address, value & 0xFFFF, 2); }
  void storeByte(uint32_t address, uint32_t value) { fastStore(address, value & 0xFF, 1); }
  // The loads and stores of the inline operations.  In a predecoded block
  // the windows are known to show the plug-in's memory and no data
  // breakpoint is set (runBlocks() sees to both before the first block), so
  // a hit needs only the alignment and bounds test; after a slow path in the
  // same instruction (which may have changed the memory) it is fastLoad()'s
  // whole test again.  again: an access after the first of the instruction
  // (a handler starts with no slow path taken).  anyAlignment: a load or
  // store of one register (LDR, STR, LDRH, STRH, LDRSH), which may be
  // unaligned while unalignedInWindows() holds.
  template <bool inBlock, bool again = false, bool anyAlignment = false>
  __attribute__((always_inline)) uint32_t coreLoad(uint32_t size, uint32_t address)
  {
    if (inBlock && (!(address & (size - 1)) || (anyAlignment && unalignedInWindows())) &&
        address - loadWindow.base < loadWindow.loadSpan && !(again && slowPathTaken))
      return windowRead(loadWindow, address, size);
    return fastLoad(address, size, anyAlignment);
  }
  template <bool inBlock, bool again = false, bool anyAlignment = false>
  __attribute__((always_inline)) void coreStore(uint32_t size, uint32_t address, uint32_t value)
  {
    if (size < 4)
      value &= (1u << (8 * size)) - 1;
    if (inBlock && (!(address & (size - 1)) || (anyAlignment && unalignedInWindows())) &&
        address - storeWindow.base < storeWindow.storeSpan && !(again && slowPathTaken)) {
      windowWrite(storeWindow, address, value, size);
      noteStore(address, size);
      return;
    }
    fastStore(address, value, size, anyAlignment);
  }
  template <bool inBlock> __attribute__((always_inline)) uint32_t singleLoad(uint32_t size, uint32_t address)
  {
    return coreLoad<inBlock, false, true>(size, address);
  }
  template <bool inBlock>
  __attribute__((always_inline)) void singleStore(uint32_t size, uint32_t address, uint32_t value)
  {
    coreStore<inBlock, false, true>(size, address, value);
  }
  // Whether the machine carries out the unaligned accesses of the
  // instructions that may make one (CCR.UNALIGN_TRP clear on a core that
  // has them) in place, as the plug-in call they stand for would: with the
  // machine and its memory little-endian.
  bool unalignedInWindows() const { return unalignedServed && !directBigEndian && !(scsWord(CCR) & 0x8u); }
  // The same for the running instruction (the current one), whatever it is.
  bool unalignedAllowed() const;
  // Empties the load and store windows when they no longer show the
  // plug-in's memory (the slow paths open them again).
  void dropStaleWindows()
  {
    if (memory != directMemory || !directRegions || directRegions->generation() != directGeneration) {
      loadWindow = storeWindow = otherLoadWindow = DirectWindow();
      storeParts = StoreParts();
    }
  }
  __attribute__((always_inline)) uint32_t fastLoad(uint32_t address, uint32_t size, bool anyAlignment = false)
  {
    if (!dataBreakpointCount && (!(address & (size - 1)) || (anyAlignment && unalignedInWindows()))) {
      if (inWindow(loadWindow, address, size))
        return windowRead(loadWindow, address, size);
      if (inWindow(otherLoadWindow, address, size)) {
        std::swap(loadWindow, otherLoadWindow);
        return windowRead(loadWindow, address, size);
      }
    }
    slowPathTaken = 1;
    if (activeEntry)
      settleBlock();
    return load(address, size);
  }
  __attribute__((always_inline)) void fastStore(uint32_t address, uint32_t value, uint32_t size,
                                                bool anyAlignment = false)
  {
    if (!dataBreakpointCount && (!(address & (size - 1)) || (anyAlignment && unalignedInWindows())) &&
        inWindow(storeWindow, address, size) && !storeWindow.readOnly) {
      windowWrite(storeWindow, address, value, size);
      noteStore(address, size);
      return;
    }
    slowPathTaken = 1;
    if (activeEntry)
      settleBlock();
    store(address, value, size);
  }
  // W(index, value) of the inline operations on the register words r (the
  // machine's plainRegisters), with the stack pointer of the M-profile
  // numbering written in place: r13 and the stack it stands for
  // (CONTROL.SPSEL), with the Security Extension that of the current state.
  // The stack pointers' bits 1:0 are always zero: a write of them is
  // ignored.  r0-r12 and LR have no other copies in the M profile.
  __attribute__((always_inline)) void setRegister(uint32_t *r, uint32_t index, uint32_t value)
  {
    if (__builtin_expect(index != 13 && index != 15, 1)) {
      r[index] = value;
    } else if (index == 13) {
      value &= ~3u;
      const bool psp = (r[19] & 0x02000000u) != 0;
      r[13] = value;
      r[psp ? 18 : 17] = value;
      if (hasSecurityExtension)
        r[nonSecure ? (psp ? 21 : 20) : (psp ? 23 : 22)] = value;
    } else {
      writeRegisterOutOfLine(index, value);
    }
  }
  // writeRegister() from the inline operations, out of their way.
  void __attribute__((noinline)) writeRegisterOutOfLine(uint32_t index, uint32_t value)
  {
    callingOut([&]() { writeRegister(index, value, 1); });
  }
  // ---- Condition flags while blocks run ------------------------------------
  // runBlocks() keeps N, Z, C and V out of the xPSR word: an operation that
  // sets them stores its result (N is its bit 31, Z its being 0) with its
  // carry and overflow, and nothing is packed into the word until something
  // other than the inline operations may read it (settleFlags(): before
  // every slow path and call out of the inline operations, and when the run
  // of blocks ends, normally or by an exception).  The inline operations read
  // and write the flags only through the accessors below, which outside a
  // block (inBlock false) are the xPSR word itself.
  struct DeferredFlags
  {
    uint32_t n;  // N: bit 31
    uint32_t z;  // Z: zero
    uint32_t c;  // 0 or 1
    uint32_t v;  // 0 or 1
  };
  DeferredFlags deferred = {0, 1, 0, 0};
  // The flags are in `deferred`, not in the xPSR word.
  bool flagsDeferred = false;
  void deferFlags()
  {
    const uint32_t psr = plainRegisters[16];
    deferred.n = psr & 0x80000000u;
    deferred.z = ~psr & 0x40000000u;
    deferred.c = (psr >> 29) & 1;
    deferred.v = (psr >> 28) & 1;
    flagsDeferred = true;
  }
  uint32_t deferredBits() const
  {
    return ((deferred.n >> 28) & 8) | (uint32_t(deferred.z == 0) << 2) | (deferred.c << 1) | deferred.v;
  }
  void settleFlags()
  {
    if (flagsDeferred) {
      plainRegisters[16] = (plainRegisters[16] & 0x0FFFFFFFu) | (deferredBits() << 28);
      flagsDeferred = false;
    }
  }
  // A call out of the inline operations that may read or write the status
  // register: the flags are in the word during it, and deferred again after
  // it (an exception out of it leaves them in the word).
  template <typename F> void callingOut(F call)
  {
    const bool wereDeferred = flagsDeferred;
    settleFlags();
    call();
    if (wereDeferred)
      deferFlags();
  }
  // NZCV as bits 3:0.
  template <bool inBlock> uint32_t flagBits() const { return inBlock ? deferredBits() : plainRegisters[16] >> 28; }
  template <bool inBlock> uint32_t flagCarry() const
  {
    return inBlock ? deferred.c : (plainRegisters[16] >> 29) & 1;
  }
  template <bool inBlock> uint32_t flagOverflow() const
  {
    return inBlock ? deferred.v : (plainRegisters[16] >> 28) & 1;
  }
  // N and Z of result, C and V (none of them with keep).
  template <bool inBlock, bool keep = false> void putFlags(uint32_t result, uint32_t c, uint32_t v)
  {
    if (keep)
      return;
    if (inBlock) {
      deferred.n = deferred.z = result;
      deferred.c = c;
      deferred.v = v;
    } else {
      uint32_t &psr = plainRegisters[16];
      psr = (psr & 0x0FFFFFFFu) | (result & 0x80000000u) | (uint32_t(result == 0) << 30) | (c << 29) | (v << 28);
    }
  }
  // N and Z of result, C; V kept.
  template <bool inBlock, bool keep = false> void putFlags(uint32_t result, uint32_t c)
  {
    if (keep)
      return;
    if (inBlock) {
      deferred.n = deferred.z = result;
      deferred.c = c;
    } else {
      uint32_t &psr = plainRegisters[16];
      psr = (psr & 0x1FFFFFFFu) | (result & 0x80000000u) | (uint32_t(result == 0) << 30) | (c << 29);
    }
  }

  // Set by every part of a cached step that leaves the inline operations:
  // the decoder's hooks, a load or store outside the windows, a PC write
  // that may be a return.
  uint8_t slowPathTaken = 0;
  // BX or BLX to an even address clears the Thumb bit: the next
  // instruction is the INVSTATE UsageFault, taken by the processor's own
  // step.
  void leaveThumbOnEven(uint32_t target)
  {
    if (__builtin_expect(!(target & 1), 0)) {
      slowPathTaken = 1;
      plainRegisters[16] &= ~0x01000000u;
    }
  }
  // A branch: PC := target, with the exception and function returns that a
  // write of PC stands for.
  void branchTo(uint32_t target)
  {
    if (target >= 0xFE000000u) {
      slowPathTaken = 1;
      callingOut([&]() { writeRegister(15, target, 1); });
    } else {
      plainRegisters[15] = target;
    }
  }

  std::unique_ptr<CM3DecodedInstruction[], HostFree> decodedInstructions;
  CM3InstructionClassifier classifier;
  bool decodedCacheEnabled = true;
  friend class CM3BlockCompiler;
  std::unique_ptr<CM3BlockCompiler> blockCompiler;
  bool blockCompilerEnabled = true;
  bool compileApart = false;
  // The block whose code ran last, and the chain's fetch block (base, last
  // offset) for the code going on from block to block.
  Block *compiledChainBlock = nullptr;
  uint32_t compiledChainBase = 0, compiledChainSpan = 0;
  // Made new whenever a block of the table is made or checked again, or
  // the chain's stamp or fetch block changes (see
  // CM3BlockCompiler::Fields::linkGeneration).
  uint64_t linkGeneration = 1;
  // Where the code keeps the host addresses of the runs of word accesses
  // open at once (see CM3BlockCompiler::Fields::runHost).
  uint64_t compiledRunHost[4] = {};
  void takeChainStamp(uint64_t stamp)
  {
    if (stamp != chainStamp)
      ++linkGeneration;
    chainStamp = stamp;
  }
  // Whether runBlocks() may run compiled blocks (making the compiler).
  bool compiledBlocksServe();
  // The compiled code's call of the unit's data processing (see
  // CM3BlockCompiler::Fields::floatOperation).
  static uint32_t compiledFloatOperation(void *machine, uint32_t packed);
  // The processor's own DSP multiply, SIMD add or subtract, or saturation
  // (CM3DecodedInstruction::mediaOperation); and the compiled code's call
  // of it.
  void mediaOperation(uint32_t hook, uint32_t packed);
  static void compiledMediaOperation(void *machine, uint32_t hook, uint32_t packed);

  // (otherLoadWindow: the load window before the last one opened, so that
  // loads alternating between two regions, say a table in code and the
  // stack, find a window for each.)
  DirectWindow fetchWindow, loadWindow, storeWindow, otherLoadWindow;
  StoreParts storeParts;
  // The plug-in the windows were opened on, as the default plug-in.
  ARMSimulatorMemoryInterface *directMemory = nullptr;
  ARMSimulatorMemoryRegions *directRegions = nullptr;
  uint32_t directGeneration = 0;
  bool directBigEndian = false;
  // The architecture does unaligned accesses and the machine is
  // little-endian (see unalignedInWindows()).
  bool unalignedServed = false;
};

#endif
