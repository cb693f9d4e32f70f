// CM3BlockCompiler: host machine code for the Cortex-M machine's hot
// predecoded blocks (x86-64 hosts only).  A block whose instructions are all
// of the common forms (data processing, moves, compares, loads and stores
// through the direct windows, multiple transfers, branches, IT blocks
// begun in the block) becomes host code that works on the machine's own
// register file, deferred flags and IT state exactly as the block's
// handlers do, and leaves the block as they leave it (PC, the steps done).
// The block's most used registers have copies in host registers that every
// write goes through to the file, so the file is current wherever the code
// can leave (a write that a later one replaces before then excepted).
// Inside an IT block the code keeps the IT state to itself and puts what
// the handlers record of it (ITSTATE, inITBlock, condition) wherever the
// code can leave, calls out or loops back, and at the IT block's end.
//
// The generated code never calls out: whatever it cannot finish in line (an
// access outside the windows or unaligned, a store that may reach code, a
// division by zero, a branch to an exception-return address) leaves it at
// that instruction with every earlier instruction's effects done and none
// of its own, and the block's handlers go on from there.  Each block has
// two codes: one for a budget that holds the whole block, one that stops
// where a shorter budget ends, as the runner cuts a block short.  A block's
// code goes straight on into the code of the block the runner would run
// next (the one its table holds at the address) while the runner would.
//
// Compiling apart (setCompilingApart), a hot block's compile is asked of a
// few threads of the compiler's own, with a copy of what the translation
// reads of the machine (its registers, for the address hints, and the
// windows' bounds), while the handlers go on running the block; the first
// run of the block after the code is made puts it in the buffer, on the
// machine's thread.  The machine makes no block again at a place of its
// table while a compile of the block there is asked for (forget()).
//
// The code lives in a buffer whose pages are never writable and executable
// at once (where the host can have them, its pages seen twice: executable
// where the code runs, writable at another address where it is written, so
// that no compile changes a page's protection); without an x86-64 host, or
// when the buffer cannot be had, nothing is compiled and the handlers run
// every block.
#ifndef MORVALEN_CM3BLOCKCOMPILER_H
#define MORVALEN_CM3BLOCKCOMPILER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "CM3BaseSimulator.h"

class CM3BlockCompiler
{
public:
  typedef CM3BaseSimulator::Block Block;
  typedef CM3BaseSimulator::BlockEntry BlockEntry;
  // A block's code: (registers, the machine) and the steps the run may still
  // take; see run() for what it answers.
  typedef uint64_t (*Code)(uint32_t *registers, void *machine, uint32_t budget);
  // The entry of a block's code from another entry on: as Code, going on
  // at target with eax := the register word at held (byte offset); bias:
  // the block's count where target is in the code for a whole budget of a
  // block that counts what is left (less it: see countedLeft), else 0.
  typedef uint64_t (*Resume)(uint32_t *registers, void *machine, uint32_t budget, const void *target,
                             uint64_t held, uint64_t bias);

  // What the generated code reads and writes besides the register file;
  // every pointer lies in the machine object (anchor).
  struct Fields
  {
    const void *anchor = nullptr;
    const void *deferredN = nullptr, *deferredZ = nullptr, *deferredC = nullptr, *deferredV = nullptr;
    const void *loadData = nullptr, *loadBase = nullptr, *loadSize = nullptr;
    const void *otherLoadData = nullptr, *otherLoadBase = nullptr, *otherLoadSize = nullptr;
    const void *storeData = nullptr, *storeBase = nullptr, *storeSize = nullptr;
    // The windows' spans: offsets below them hold any access of up to 4
    // bytes (0: none).  Each is followed by two more: the same count in
    // halfwords and in words, below which an offset aligned to them and
    // shifted right by 1 or 2 lies (0 for a window whose base is not so
    // aligned).  All three are 64-bit words (each below 2^32).
    const void *loadSpan = nullptr, *otherLoadSpan = nullptr, *storeSpan = nullptr;
    // The parts of the store window that hold no code blocks were made
    // from, where the code's stores go: the lower one from the window's
    // base and data (its size and span), the upper one with its own (every
    // size and span 0 when the window is read-only or the part empty).
    const void *storeLowerSize = nullptr, *storeLowerSpan = nullptr;
    const void *storeUpperData = nullptr, *storeUpperBase = nullptr, *storeUpperSize = nullptr,
               *storeUpperSpan = nullptr;
    // The fetch window (data, base, size and span as the others'; nullptr:
    // none), where loads from the code's region are tested first.
    const void *fetchData = nullptr, *fetchBase = nullptr, *fetchSize = nullptr, *fetchSpan = nullptr;
    // A 64-bit count of the accesses whose address the window the code
    // tests first did not hold (nullptr: none kept).
    const void *windowMisses = nullptr;
    // CCR, whose UNALIGN_TRP clear lets a load or store of one register
    // (LDR, STR, LDRH, STRH, LDRSH) be unaligned in a window; nullptr: the
    // machine leaves every unaligned access to the handlers.
    const void *ccr = nullptr;
    // What the handlers record of an instruction of an IT block.
    const void *inITBlock = nullptr, *condition = nullptr, *conditionPassed = nullptr;
    // The chain's stamp and fetch block (base, last offset), and the block
    // whose code ran last (which the code sets as it ends).
    const void *chainStamp = nullptr, *chainBlock = nullptr, *chainBase = nullptr, *chainSpan = nullptr;
    // The machine's blocks by address (where the block of address a is:
    // at (a >> 1) & blockTableMask, nullptr where none was made, and the
    // table itself nullptr: none), where the code looks for the block
    // to go on into (without it: the remembered successors).  The
    // compiler drops the code of its blocks when it starts a new epoch.
    const void *blockTable = nullptr;
    uint32_t blockTableMask = 0;
    // A 64-bit count (never 0) that the machine makes new whenever a block
    // of the table is made or checked again, or the chain's stamp or fetch
    // block changes (the compiler: whenever it makes or drops code): the
    // code's exits take a link to the block they went on into last while
    // it is the same (nullptr: no links, the table searched every time;
    // so too where the compiler has no page for its log of links).
    const void *linkGeneration = nullptr;
    // runSlots 64-bit words where the code keeps the host address of the
    // lowest word a run of word loads and stores off one base register
    // touches, tested once for them all, a word for each run open at once
    // (nullptr: each access tests its own).
    const void *runHost = nullptr;
    // The floating-point unit: the S registers, CPACR and FPCCR (all nullptr
    // on a machine without one, whose floating-point instructions are never
    // compiled).
    const void *floatRegisters = nullptr, *cpacr = nullptr, *fpccr = nullptr, *fpscr = nullptr;
    // VFPSimulator::hostPlain and hostStatus: the common operations are done
    // on the host in line while the host rounds as FPSCR says.
    const void *hostPlain = nullptr, *hostStatus = nullptr;
    // The unit's data processing (machine: the anchor; packed: the opcode
    // in bits 3:0, bit 4 double precision, bit 5 an unconditional operation
    // but VSEL, the register indices d, n and m in bits 15:8, 23:16 and
    // 31:24); 0 when the unit refuses the encoding (it then changed
    // nothing).
    uint32_t (*floatOperation)(void *machine, uint32_t packed) = nullptr;
    // The unit has double precision (false: its double-precision operations
    // and VCVT from single to double are left to the handlers, which refuse
    // them).
    bool doublePrecision = true;
    // The unit has FPv5's unconditional operations (false: they are left to
    // the handlers, which refuse them).
    bool roundingExtensions = false;
    // The processor's DSP multiplies, SIMD adds and saturations (operation
    // and fields as the decoded instruction holds them), on r0-r12 and the
    // status word's Q and GE bits only.
    void (*mediaOperation)(void *machine, uint32_t operation, uint32_t packed) = nullptr;
    // The local exclusive monitor: open (a 32-bit word, 0 or 1) and its address.
    const void *exclusiveOpen = nullptr, *exclusiveAddress = nullptr;
  };

  // A block is compiled once it has run this many times (compiled apart
  // from the machine, compileThresholdApart times: the program runs on
  // meanwhile).
  enum { compileThreshold = 64, compileThresholdApart = 32 };
  // run()'s answer: notRun (the block has no code yet, or can have none),
  // else the steps done before the start of the block the code ended in
  // (bits 63:32: by the block looping back to its start, and by the blocks
  // it went on into; Fields::chainBlock names that block) and the entry to
  // go on from (bits 7:0) with interpretFrom set when the handlers are to
  // run that entry and the rest of the block, clear when the block ended
  // before it.
  static constexpr uint64_t notRun = ~uint64_t(0);
  enum : uint32_t { interpretFrom = 0x80000000u };
  // How many runs of word accesses may be open at once (the words at
  // Fields::runHost).
  static constexpr uint32_t runSlots = 4;

  explicit CM3BlockCompiler(const Fields &fields);
  ~CM3BlockCompiler();
  CM3BlockCompiler(const CM3BlockCompiler &) = delete;
  CM3BlockCompiler &operator=(const CM3BlockCompiler &) = delete;

  // Runs the block's code on registers for at most budget steps (not 0),
  // compiling it first once it is hot.
  uint64_t run(Block &block, uint32_t *registers, uint32_t budget)
  {
    if (block.compiledEpoch != epoch) {
      if (++block.heat < heatToCompile)
        return notRun;
      void *code = nullptr;
      if (apart) {
        // (Asked for, or not made yet: the handlers run the block
        // meanwhile.)
        if (!collect(block, code))
          return notRun;
      } else {
        newLinkGeneration();
        code = compile(block); // (which may start a new epoch)
      }
      block.compiled = code;
      block.heat = block.rounds = 0;
      if (block.compiled && inTable(&block))
        withCode.push_back(&block);
      block.compiledCut = nullptr;
      block.compiledCutResume = nullptr;
      block.compiledResume = resumeCode;
      block.resumeBias = block.compiled && countedLeft ? block.count : 0;
      // (The cut code's places come with it.  Only the block's own
      // entries have places.)
      std::memcpy(block.resumeAt[0], resumeAt, block.count * sizeof resumeAt[0]);
      std::memcpy(block.resumeHeld[0], resumeHeld, block.count * sizeof resumeHeld[0]);
      std::memset(block.resumeAt[1], 0, block.count * sizeof block.resumeAt[1][0]);
      std::memset(block.resumeHeld[1], 0, block.count * sizeof block.resumeHeld[1][0]);
      block.compiledEpoch = epoch;
    }
    if (!block.compiled || registers != knownRegisters || !nzInOneWord())
      return notRun;
    if (block.count > budget && !block.compiledCut && !(apart ? collectCut(block) : compileCut(block)))
      return notRun;
    linksCurrent();
    return reinterpret_cast<Code>(block.count <= budget ? block.compiled : block.compiledCut)(
      registers, const_cast<void *>(fields.anchor), budget);
  }
  // The same from entry from on (not 0) of a block whose code is current,
  // budget counting from the block's start as if the entries before from
  // had run; notRun when the code has no entry there.
  uint64_t resume(Block &block, uint32_t *registers, uint32_t budget, uint32_t from)
  {
    if (!hasCode(block) || !block.compiledResume || from >= block.count || registers != knownRegisters)
      return notRun;
    // (The cut code, which may stop at every entry, where the code for a
    // whole budget has no entry there.)
    int which = block.count <= budget ? 0 : 1;
    if (!block.resumeAt[which][from])
      which = 1;
    if (!nzInOneWord() ||
        (which == 1 && !block.compiledCut && !(apart ? collectCut(block) : compileCut(block))))
      return notRun;
    const uint32_t offset = block.resumeAt[which][from];
    if (!offset)
      return notRun;
    // (Inside an IT block the code keeps the IT state to itself and puts
    // it wherever it can be seen: ITSTATE's bits in the status word are
    // clear wherever the code runs.)
    if (block.entries[from].flags & CM3BaseSimulator::inIT)
      registers[16] &= ~0x0600FC00u;
    linksCurrent();
    return reinterpret_cast<Resume>(which == 0 ? block.compiledResume : block.compiledCutResume)(
      registers, const_cast<void *>(fields.anchor), budget,
      static_cast<uint8_t *>(which == 0 ? block.compiled : block.compiledCut) + offset, block.resumeHeld[which][from],
      which == 0 ? block.resumeBias : 0);
  }

  // The block's code, nullptr when it holds an entry of another form (or
  // the host has no compiler).  Code made before the buffer was last filled
  // and emptied belongs to an older epoch and is never run again.
  void *compile(const Block &block);
  // Compiles hot blocks on a thread of its own (see
  // CM3BaseSimulator::setCompilingApart), or at once in run() (the default).
  void setCompilingApart(bool on);
  // The runs after which a block is compiled (see compileThreshold).
  uint32_t threshold() const { return heatToCompile; }
  // Waits until every compile asked for apart is made.
  void finishCompiles();
  // Before the machine makes a block again at its place in the table: no
  // compile asked for apart reads the block any longer (one being made is
  // waited for).
  void forget(const Block *block)
  {
    if (apart)
      forgetApart(block);
  }
  // The block's cut code (see Block::compiledCut), made the first time a
  // budget ends in the block: false where it can have none, its code for a
  // whole budget then dropped too, or where making it dropped every
  // block's code (a new epoch).
  bool compileCut(Block &block);
  // Whether every entry of the block has a translation.
  static bool compilable(const Block &block);
  // Whether the block branches (or calls) back to its own start.
  static bool loopsBack(const Block &block);
  // The entry (past the first) that the conditional branch of entry i, one
  // outside an IT block, goes back to inside the block; 0: none.
  static uint32_t innerTarget(const Block &block, uint32_t i);
  // The entry that every such branch of the block goes back to, where the
  // code may go round (0: none, or more than one).
  static uint32_t innerLoop(const Block &block);
  // Whether a branch (B, B<cond>, CBZ, CBNZ) of the block goes to an entry
  // past the next one.
  static bool branchesForward(const Block &block);
  // Whether the block has a floating-point instruction.
  static bool hasFloat(const Block &block);
  // Whether the translation of an entry of this form is made in line
  // (false: its code calls out to the machine's own operation).
  static bool madeInLine(const CM3DecodedInstruction &d);
  uint32_t compiledCount() const { return compiled; }
  // The blocks given cut code (see compileCut()).
  uint32_t compiledCutCount() const { return cutsCompiled; }
  // Whether the block has code of the current epoch.
  bool hasCode(const Block &block) const { return block.compiledEpoch == epoch && block.compiled; }
  // Whether the block was compiled (or found to have no code) in the
  // current epoch.
  bool triedToCompile(const Block &block) const { return block.compiledEpoch == epoch; }
  // The code keeps N and Z in one word, N its bit 31 and Z its being zero,
  // which the machine's N and Z words are both made (as they are already
  // after any flag-setting instruction); false, with nothing changed, where
  // N and Z are both set, which one word cannot hold (the handlers run
  // until they are not).
  bool nzInOneWord()
  {
    uint32_t &n = *static_cast<uint32_t *>(const_cast<void *>(fields.deferredN));
    uint32_t &z = *static_cast<uint32_t *>(const_cast<void *>(fields.deferredZ));
    if (n == z)
      return true;
    if (!z) {
      if (n & 0x80000000u)
        return false;
      n = 0;
    } else {
      n = (n & 0x80000000u) | 1u;
      z = n;
    }
    return true;
  }

private:
  class Emitter;
  // What a translation takes from the machine as it stands, for a compile
  // apart from it: as it was when the compile was asked for.
  struct Snapshot;
  // A block's code (for a whole budget, or cut) as made, before it is put
  // in the buffer.
  struct Prepared;
  // A compile asked for apart; those asked for, and the threads that make
  // them.
  struct Job;
  struct Apart;
  Apart *apart = nullptr;
  uint32_t heatToCompile = compileThreshold;
  // The compile asked for apart of the block's code (cut: its cut code)
  // where it is made; else nullptr, and it is asked for where it was not.
  std::unique_ptr<Job> taken(Block &block, bool cut);
  void forgetApart(const Block *block);
  void startThreads();
  // The job's code made (on a thread, or at once where none can be had).
  void make(Job &job) const;
  // The code of the block compiled apart where it is made (true, code the
  // block's code put in the buffer, nullptr where it can have none); false
  // where it is not made yet.
  bool collect(Block &block, void *&code);
  // The same for the cut code, as compileCut() answers (false too where it
  // is not made yet).
  bool collectCut(Block &block);
  // The cut code of block, without putting it in the buffer, and put there
  // for the block; noCut(): the block as one whose code cannot be made.
  bool prepareCut(const Block &block, const Snapshot *snapshot, Prepared &prepared) const;
  bool installCut(Block &block, Prepared &made);
  bool noCut(Block &block);
  // The code for a whole budget of block (snapshot: nullptr, from the
  // machine as it stands), without putting it in the buffer; false where it
  // can have none.
  bool prepareCode(const Block &block, const Snapshot *snapshot, Prepared &prepared) const;
  // made put in the buffer: its code, nullptr where there is no room.
  void *installCode(Prepared &made);

  // The bytes of the code's start that a block going on into it skips.
  enum { prologueBytes = 44 };
  // An exit's link to the block it went on into last in the link
  // generation (see LinkLog): the code past that block's prologue, the
  // steps the budget must leave from the exiting block's start for all of
  // it, and (an exit to the address PC holds) its start (both all ones
  // where it is not made, or cleared).
  struct Link
  {
    uint64_t code;
    uint32_t need;
    uint32_t target;
  };
  static_assert(sizeof(Link) == 16, "links of 16 bytes");
  // By place of the machine's table: the block an exit to the address PC
  // holds went on into last at that place (its start, its code past the
  // prologue and its count) in the link generation (the target and count
  // all ones where none is made, or it was cleared).  Every such exit shares
  // them, so that a return to
  // one of many callers, which its own link misses, finds its way on in a
  // few loads and compares (and takes it as its link).
  struct TargetLink
  {
    uint64_t code;
    uint32_t target;
    uint32_t count;
    uint64_t unused[2];
  };
  static_assert(sizeof(TargetLink) == 32, "target links of 32 bytes");
  // The links and target links made since the log was last emptied (their
  // addresses; count at the limit: full, more made than it holds).  Such a
  // link holds while the generation it was made in does: the code does not
  // test that, as the generation never changes while code runs, and before
  // code runs in a new one every link of the log is cleared (every link
  // once the log is full).
  struct LinkLog
  {
    static constexpr uint32_t capacity = 16384;
    uint32_t count;
    uint32_t unused;
    uint64_t at[capacity];
  };
  LinkLog *linkLog = nullptr;
  uint32_t linkLogLimit = LinkLog::capacity;
  uint64_t clearedGeneration = 0;
  void clearLinks();
  // The code that puts the address in value into the log of links, while
  // it has room (counter: a scratch register).
  void logAddress(Emitter &out, int value, int counter) const;
  // The code that tests the block at rax for going on into: it matches
  // memory as the chain's stamp does and has code (rdx := that code); each
  // test's jump, where it fails, added to misses (scratch: a register the
  // tests may use; barriers: jumps as a translation makes them).
  void chainedBlockTests(Emitter &out, int scratch, std::vector<size_t> &misses, bool barriers) const;
  // Before any code runs: the links of a generation that is over cleared.
  void linksCurrent()
  {
    if (linkLog && *static_cast<const uint64_t *>(fields.linkGeneration) != clearedGeneration)
      clearLinks();
  }
  void newLinkGeneration();
  enum : uint8_t { flagBitV = 1, flagBitC = 2, flagBitZ = 4, flagBitN = 8, allFlags = 15 };
  // The flags condition cond (0-13) tests.
  static uint8_t conditionReads(uint32_t cond)
  {
    static const uint8_t kReads[7] = {flagBitZ, flagBitC, flagBitN, flagBitV, flagBitC | flagBitZ,
                                      flagBitN | flagBitV, flagBitN | flagBitZ | flagBitV};
    return kReads[cond >> 1];
  }
  // By entry: the flags it reads and writes, those something may read after
  // it, whether the block may be left at it before it ran (to the handlers)
  // or after it (a branch out).
  struct FlagPlan
  {
    uint8_t reads[CM3BaseSimulator::blockLength + 1] = {};
    uint8_t writes[CM3BaseSimulator::blockLength + 1] = {};
    uint8_t liveAfter[CM3BaseSimulator::blockLength + 1] = {};
    // Those something may read after it on the way past it (a branch not
    // taken), whether or not it may leave the block.
    uint8_t livePast[CM3BaseSimulator::blockLength + 1] = {};
    bool sideExit[CM3BaseSimulator::blockLength + 1] = {};
    bool leaves[CM3BaseSimulator::blockLength + 1] = {};
    // Conditional branches whose way taken is taken to go on in the block,
    // at an entry further on, rather than to leave it: the flags live past
    // them are those the two ways in the block need.  (The code is made
    // again with a plan without them where one could not.)
    bool jumpsAhead[CM3BaseSimulator::blockLength + 1] = {};
  };
  // The block's code (analysing: only the plan's reads, writes and exits).
  // cut: the code for a budget the block does not fit, which stops where it
  // ends.
  // Where each entry's code starts (0: not to be entered there) and the
  // register word eax holds there (byte offset; 0: none).
  // The runs of word accesses that test their span once (see
  // findAccessRuns), by entry: the run's first entry (-1: in none); the
  // access's offset from the run's lowest word; whether a run may not be
  // taken up there (past the first).  For a run's first: the lowest word's
  // offset from its base register there, the bytes the run spans, and
  // whether it stores.
  struct AccessRuns
  {
    AccessRuns()
    {
      for (int8_t &f : first)
        f = -1;
    }
    int8_t first[CM3BaseSimulator::blockLength];
    int32_t at[CM3BaseSimulator::blockLength] = {};
    bool covered[CM3BaseSimulator::blockLength] = {};
    int32_t low[CM3BaseSimulator::blockLength] = {};
    uint32_t length[CM3BaseSimulator::blockLength] = {};
    bool stores[CM3BaseSimulator::blockLength] = {};
    // (By a run's first entry: the word of Fields::runHost it keeps its
    // address in.)
    uint8_t slot[CM3BaseSimulator::blockLength] = {};
  };
  static void findAccessRuns(const Block &block, uint32_t innerEntry, AccessRuns &runs);
  struct Entries
  {
    uint32_t at[CM3BaseSimulator::blockLength] = {};
    uint8_t held[CM3BaseSimulator::blockLength] = {};
  };
  // The registers (r0-r14; -1: none) whose copies the code keeps in the
  // host registers r13, r14, r15, r9, rbx, rsi and rdi, and in r8, r10 and
  // r11 where it keeps the flags in the machine.
  struct Copies
  {
    int8_t arm[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  };
  // An AND of a bit SBFX took at the entry before (see bitSelect()).
  struct BitSelect
  {
    uint32_t source = 0, bit = 0, other = 0;
  };
  static bool bitSelect(const Block &block, uint32_t i, BitSelect &s);
  // (runsFound: the block's runs of word accesses, where the caller found
  // them already.)
  // (snapshot: the machine as it was, see Snapshot; nullptr: as it stands.)
  bool translate(const Block &block, Emitter &out, FlagPlan &plan, bool analysing, bool cut,
                 const Copies &copies, Entries *entries = nullptr, const AccessRuns *runsFound = nullptr,
                 const Snapshot *snapshot = nullptr) const;
  // The first translation (analysing) of the block: its plan of flags, each
  // entry's flags live after it (without branches that jump ahead), and the
  // registers it uses most as copies; with the uses of the three extra
  // copies and how many there are, and the flag writes.  (goesRound: the
  // block goes round from its start often enough that copies used once
  // pay.)
  struct Analysis
  {
    uint32_t extraUses = 0, extraCount = 0, flagWrites = 0;
  };
  bool analyse(const Block &block, bool goesRound, FlagPlan &plan, Copies &copies, Analysis &found,
               const AccessRuns *runs = nullptr, const Snapshot *snapshot = nullptr) const;
  // Each entry's flags something may read after it in plan, from the end
  // back: at a branch that jumps ahead (plan.jumpsAhead) to aheadTo[i],
  // those live there too.
  static void findLive(const Block &block, FlagPlan &plan, const uint32_t *aheadTo);
  // The entry from another entry on (registers, machine, budget, target,
  // held, bias) to code made with copies.
  void resumeEntry(Emitter &entry, const Copies &copies) const;
  // The entry from another entry on after the code of prepared, and the
  // places of the block's entries in it (of entries).
  void endPrepared(const Block &block, Prepared &prepared, const Copies &copies, const Entries &entries) const;
  // Where out's code runs once put in the buffer (the links its exits use
  // made, none linked yet); nullptr where it has no room even in an empty
  // buffer or the buffer could not be written.  A full buffer is emptied
  // first (a new epoch).
  uint8_t *place(const Emitter &out);
  // The code of a routine the blocks' code shares: the way on into the
  // next block from an exit whose link does not hold (key linkRoutine),
  // and the tests of the other windows where the test in line of an
  // access missed (keys of windowRoutineKey() in the source).
  static constexpr uint32_t linkRoutine = 0x80000000u;
  void makeRoutine(uint32_t key, Emitter &out) const;
  // Those made in the buffer this epoch: key, and offset in the buffer.
  std::vector<std::pair<uint32_t, uint32_t>> sharedRoutines;
  // A new epoch: the code of every block of the machine's table is
  // dropped.
  void dropCode();
  // Offset of a machine field from the anchor.
  int32_t at(const void *field) const;
  // The host's own code for the unit's data-processing operation d where
  // its result is the unit's: the bit moves, and the arithmetic,
  // comparisons and conversions of numbers while FPSCR rounds to nearest
  // without flushing to zero (a conversion toward zero or a comparison in
  // any mode without flushing) and the host rounds likewise; every other
  // case (a NaN, an infinity or a tiny result, a flag other than inexact)
  // jumps to one of slow with nothing changed.  Where there is such a
  // jump, the code ends with a jump to done (past the unit's own
  // operation), then the tests out of line that take an exact zero result
  // on.  False: no such code.
  bool inlineFloat(const CM3DecodedInstruction &d, Emitter &out, std::vector<size_t> &slow,
                   std::vector<size_t> &done) const;
  // The same for FPv5's VMAXNM, VMINNM, VRINTA/N/P/M and VCVTA/N/P/M while
  // FPSCR does not flush to zero and the host is plain: NaNs and
  // infinities (and a conversion's result out of range) jump to one of
  // slow, the code ending with a jump to done.
  bool inlineFloatUnconditional(const CM3DecodedInstruction &d, Emitter &out, std::vector<size_t> &slow,
                                std::vector<size_t> &done) const;

  Fields fields;
  // The machine's register file, the only one the code reads and writes
  // (at registersAt from the anchor).
  const uint32_t *knownRegisters = nullptr;
  int32_t registersAt = 0;
  uint32_t epoch = 1;
  uint8_t *buffer = nullptr; // executable, never writable at the same time
  // The same pages, writable (nullptr: none; the buffer's own pages are
  // made writable while code is put there).
  uint8_t *writable = nullptr;
  size_t bufferSize = 0, used = 0;
  // The exits' links (writable, never executable), right after the buffer.
  uint8_t *linkArea = nullptr;
  size_t linksSize = 0, linksUsed = 0;
  // How far the pages of the code (in both its views) and of the links are
  // mapped in already (see prepare()).
  size_t codeMapped = 0, linksMapped = 0;
  // Has the pages below end of the code's views (from codeMapped on) and of
  // the links (below linksEnd) mapped in ahead, a stretch at a time, where
  // the host can: one call instead of a fault for each page in each view.
  void prepare(size_t end, size_t linksEnd);
  // The target links by place of the table (nullptr: none).
  TargetLink *targetLinks = nullptr;
  size_t targetLinksSize = 0;
  bool usable = false;
  // The host has the fused multiply-adds (FMA3, with AVX state kept).
  bool hostFusedMultiplyAdd = false;
  // The host has SSE4.1's ROUNDSS and ROUNDSD.
  bool hostRound = false;
  uint32_t compiled = 0, cutsCompiled = 0;
  bool inTable(const Block *block) const
  {
    const Block *const *const table = static_cast<const Block *const *>(fields.blockTable);
    return table && table[(block->start >> 1) & fields.blockTableMask] == block;
  }
  // The places of the table given code in this epoch (a place once for each
  // time), which dropCode() clears: the table is far larger than the part
  // of it a program uses, and its untouched pages stay untouched.
  std::vector<Block *> withCode;
  // The entry from another entry on of the block compile() compiled last,
  // and the places in its code for a whole budget (Block::resumeAt[0]).
  void *resumeCode = nullptr;
  // Whether its code for a whole budget counts what is left in r12d (the
  // block loops back to its start, has a loop inside it, or jumps forward
  // inside it).
  bool countedLeft = false;
  uint16_t resumeAt[CM3BaseSimulator::blockLength] = {};
  uint8_t resumeHeld[CM3BaseSimulator::blockLength] = {};
};

#endif
