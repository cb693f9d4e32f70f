#include "CM3BlockCompiler.h"
#include "SimulatorArithmetic.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define CM3_BLOCK_COMPILER 1
#endif

namespace {

typedef CM3DecodedInstruction D;

// The host's registers (x86-64 numbering).
enum : int { RAX = 0, RCX, RDX, RBX, RSP, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };
// Condition codes of the host's Jcc and SETcc.
enum : uint8_t { O = 0, NO, B, AE, E, NE, BE, A, S, NS, P, NP, L, GE, LE, G };
// The group-1 arithmetic operations (the /digit of 0x81 and the opcode
// base of the register forms).
enum : uint8_t { ADD = 0, OR, ADC, SBB, AND, SUB, XOR, CMP };
// The shift group's /digit.
enum : uint8_t { ROL = 0, ROR, RCL, RCR, SHL, SHR, SAL, SAR };

// The register file in the generated code: [rbp + registersAt + 4 * n]
// (kRegisters encodes as rbp, the displacement taken up by registersAt); the
// machine's own fields: [rbp + offset].  r12d is what the budget leaves from
// the running block's start on (the budget less the steps done before it,
// by loops back to a block's start and blocks gone on from), in every
// block's code and from one block's code into the next; the word at
// [rsp + 16] is the budget.  In the code of a block that counts its steps
// (one that loops back to its start or inside, and the code for a budget
// that ends in the block) the word at [rsp] keeps what r12d was where the
// block's code was entered, and in its code for a whole budget r12d is
// that less the block's count while it runs (see biasLeft).
constexpr int kRegisters = 0x10 | RBP, kMachine = RBP, kLeft = R12;
constexpr int32_t kLeftSlot = 0, kSavedSlot = 8, kBudgetSlot = 16;
// The host registers that keep copies of a block's most used registers
// (r13-r15, r9 and rbx only for that, though r9 is lost across the calls out,
// which load every copy again after them; rsi, rdi also the scratch registers
// of some translations, which load them again after them).  The code of a
// block that keeps its flags in the machine (see Emitter::restFlags) has
// three more, in r8, r10 and r11.
constexpr int kCacheHosts[10] = {R13, R14, R15, R9, RBX, RSI, RDI, R8, R10, R11};
constexpr uint32_t kCopies = 10, kPlainCopies = 7, kFirstScratchCopy = 5;
// Blocks' code is placed in lines of this many bytes.
constexpr size_t kCodeAlignment = 32;
// The deferred flags while the code runs (in the machine before and after):
// N and Z of one word in r8d (N its bit 31, Z its being zero), C and V (0
// or 1) in r10d, r11d.  The machine's N and Z words are both that word
// where the code starts (see CM3BlockCompiler::nzInOneWord) and where it
// ends; a status word with N and Z both set, which one word cannot hold,
// is the handlers'.
constexpr int kNZ = R8, kC = R10, kV = R11;
constexpr int32_t reg(uint32_t n) { return int32_t(4 * n); }
// Whether the host has RORX (BMI2): a rotation by an immediate from any
// register or memory into another register, the flags kept.
bool hostRotateX()
{
#ifdef CM3_BLOCK_COMPILER
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("bmi2") != 0);
  return has;
#else
  return false;
#endif
}

// Whether the host has ANDN (BMI1): dst := ~a & b in one instruction.
bool hostAndNot()
{
#ifdef CM3_BLOCK_COMPILER
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("bmi") != 0);
  return has;
#else
  return false;
#endif
}

// Whether the host has LZCNT (ABM): the leading zeros of a word, 32 for 0.
bool hostLeadingZeros()
{
#ifdef CM3_BLOCK_COMPILER
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("abm") != 0);
  return has;
#else
  return false;
#endif
}

// The values of a window's base, size and span at one time.
struct WindowBounds
{
  uint32_t base = 0, size = 0;
  uint64_t span = 0;
};

// A window of memory the code tests an access against: the machine's
// fields of its base, size, span (the offsets an access of up to 4 bytes
// may start at) and host data.
struct LoadWindow
{
  const void *base, *size, *span, *data;
  // The bounds as a compile apart from the machine took them (nullptr: the
  // machine's fields as they stand).
  const WindowBounds *fixed = nullptr;
  // Whether it holds an access of length bytes at address now (as the
  // code's test would find it).
  bool holds(uint32_t address, uint32_t length) const
  {
    if (fixed) {
      const uint32_t offset = address - fixed->base;
      return length <= 4 ? offset < fixed->span : uint64_t(offset) + length <= fixed->size;
    }
    const uint32_t offset = address - *static_cast<const uint32_t *>(base);
    return length <= 4 ? offset < *static_cast<const uint64_t *>(span)
                       : uint64_t(offset) + length <= *static_cast<const uint32_t *>(size);
  }
  WindowBounds bounds() const
  {
    WindowBounds b;
    if (base && size && span) {
      b.base = *static_cast<const uint32_t *>(base);
      b.size = *static_cast<const uint32_t *>(size);
      b.span = *static_cast<const uint64_t *>(span);
    }
    return b;
  }
};

// The windows an access is tested against, by number: the load window,
// the other load window, the store window, the parts of the store window
// below and above the code, where the stores go, and last the fetch
// window, which holds the code's own region, its literals and tables,
// whichever load window the handlers last used.
std::array<LoadWindow, 6> loadWindowsOf(const CM3BlockCompiler::Fields &fields)
{
  return {{{fields.loadBase, fields.loadSize, fields.loadSpan, fields.loadData},
           {fields.otherLoadBase, fields.otherLoadSize, fields.otherLoadSpan, fields.otherLoadData},
           {fields.storeBase, fields.storeSize, fields.storeSpan, fields.storeData},
           {fields.storeBase, fields.storeLowerSize, fields.storeLowerSpan, fields.storeData},
           {fields.storeUpperBase, fields.storeUpperSize, fields.storeUpperSpan, fields.storeUpperData},
           {fields.fetchBase, fields.fetchSize, fields.fetchSpan, fields.fetchData}}};
}

// The word of size bytes (1, 2 or 4, zero-extended) at address in the
// first of the store window, the load windows and the fetch window that
// holds it now; false where none does.
bool windowWord(const std::array<LoadWindow, 6> &windows, uint32_t address, uint32_t size, uint32_t &word)
{
  for (const uint32_t w : {2u, 0u, 1u, 5u}) {
    const LoadWindow &window = windows[w];
    if (!window.base || !window.data || !window.holds(address, size))
      continue;
    const uint8_t *const data = *static_cast<const uint8_t *const *>(window.data);
    word = 0;
    std::memcpy(&word, data + (address - *static_cast<const uint32_t *>(window.base)), size);
    return true;
  }
  return false;
}

// The key of the shared tests of the other windows for an access of up to
// 4 bytes (see CM3BlockCompiler::makeRoutine): the window whose base
// the address is rebuilt from (-1: none), the alignment tested and whether
// an unaligned access may go through, and the windows in order.
uint32_t windowRoutineKey(int32_t rebuiltFrom, uint32_t alignment, bool anyAlignment, const uint32_t *windows,
                          uint32_t count)
{
  uint32_t key = uint32_t(rebuiltFrom + 1) | (alignment >= 4 ? 2u : alignment == 2 ? 1u : 0u) << 3 |
                 (anyAlignment ? 1u : 0u) << 5 | count << 6;
  for (uint32_t k = 0; k < count; ++k)
    key |= windows[k] << (9 + 3 * k);
  return key;
}

// The bytes of code an Emitter makes: the few operations of a vector the
// translations need, with an append of one byte that is always in line
// (every byte of code is one, and the translations run several times for
// each block compiled).
class CodeBytes
{
public:
  CodeBytes() = default;
  CodeBytes(const CodeBytes &other) { append(other.begin(), other.end()); }
  CodeBytes &operator=(const CodeBytes &other)
  {
    if (this != &other) {
      length = 0;
      append(other.begin(), other.end());
    }
    return *this;
  }
  CodeBytes(CodeBytes &&other) noexcept : bytes(std::move(other.bytes)), length(other.length), room(other.room)
  {
    other.length = other.room = 0;
  }
  CodeBytes &operator=(CodeBytes &&other) noexcept
  {
    bytes = std::move(other.bytes);
    length = other.length;
    room = other.room;
    other.length = other.room = 0;
    return *this;
  }
  void reserve(size_t n)
  {
    if (n > room)
      grow(n);
  }
  void push_back(uint8_t b)
  {
    if (__builtin_expect(length == room, 0))
      grow(2 * room + 256);
    bytes[length++] = b;
  }
  // Four bytes, the low first.
  void appendWord(uint32_t v)
  {
    if (__builtin_expect(length + 4 > room, 0))
      grow(2 * room + 256);
    std::memcpy(bytes.get() + length, &v, 4);
    length += 4;
  }
  void append(const uint8_t *first, const uint8_t *last)
  {
    const size_t n = size_t(last - first);
    if (length + n > room)
      grow(std::max(2 * room, length + n));
    if (n)
      std::memcpy(bytes.get() + length, first, n);
    length += n;
  }
  // To n bytes, those added fill.
  void resize(size_t n, uint8_t fill)
  {
    if (n > length) {
      reserve(n);
      std::memset(bytes.get() + length, fill, n - length);
    }
    length = n;
  }
  size_t size() const { return length; }
  uint8_t *data() { return bytes.get(); }
  const uint8_t *data() const { return bytes.get(); }
  const uint8_t *begin() const { return bytes.get(); }
  const uint8_t *end() const { return bytes.get() + length; }
  uint8_t &operator[](size_t i) { return bytes[i]; }
  uint8_t operator[](size_t i) const { return bytes[i]; }

private:
  __attribute__((noinline)) void grow(size_t n)
  {
    std::unique_ptr<uint8_t[]> more(new uint8_t[n]);
    if (length)
      std::memcpy(more.get(), bytes.get(), length);
    bytes = std::move(more);
    room = n;
  }
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0, room = 0;
};

} // namespace

// A direct x86-64 encoder of the few forms the translations use; every
// memory operand is [base + disp32] or [base + index + disp32].
class CM3BlockCompiler::Emitter
{
public:
  // (Room for the code of most blocks and their events from the start.)
  explicit Emitter(int32_t registersAt_) : registersAt(registersAt_)
  {
    code.reserve(4096);
    events.reserve(256);
  }
  // Where the register file lies from the machine (see kRegisters).
  int32_t registersAt;
  CodeBytes code;
  // The word of the register file that eax holds at code offset heldAt (a
  // store of eax there, then only code that changes neither eax nor that
  // word): a load of it there reads eax instead.  Where that saved a load,
  // no jump may land (broken: one did, and the code is not to be used).
  size_t heldAt = SIZE_MAX;
  int32_t heldWord = 0;
  std::vector<size_t> elided;
  bool broken = false;
  // Whether the code keeps the flags in the machine rather than in r8d,
  // r10d and r11d, which then hold copies of registers: the code where it
  // starts puts those it is given there, puts every flag it sets there, and
  // takes them into r8d, r10d and r11d again wherever it goes on into other
  // code.  Code that reads the flags, or works them out in those registers,
  // is broken so (and made again with them there).
  bool restFlags = false;
  // Whether the ways out to the handlers before the first flag setter of a
  // loop's round may owe the flags of the round before (rounds after the
  // first) from that setter's recipe; and whether any did, which holds only
  // where the round goes round again owing them (broken otherwise, and the
  // code made again without).
  bool headOwing = true;
  bool headOwed = false;
  // Whether a branch to an entry further on in the block may jump there in
  // the code for a whole budget (else it leaves the block and the block
  // there runs), and whether one did, which holds only where that entry's
  // code can take it (broken otherwise, and the code made again without).
  bool forwardJumps = true;
  bool forwardJumped = false;
  // Whether the code is made with the plan of flags that takes the likely
  // jumps forward to be made so (see FlagPlan::jumpsAhead), and whether one
  // was not (broken then, and the code made again with the other plan).
  bool aheadFlags = true;
  bool aheadMissed = false;
  // Whether the code counts what is left in r12d (see translate()).
  bool countsLeft = false;
  // Where the host's own flags are those of the subtraction (or addition)
  // of an instruction that set N, Z, C and V from it: the code offset right
  // after that instruction's code (SIZE_MAX: nowhere), so that a
  // conditional branch that follows at once can test them there.  No jump
  // may land where a branch did (broken: one did).
  size_t flagsAt = SIZE_MAX;
  bool flagsOfAddition = false;
  std::vector<size_t> flagsTestedAt;
  // Where the host's carry flag is the machine's C (carryInverted: its
  // complement, as a subtraction leaves it): the code offset right after
  // the SETcc that put C from it (SIZE_MAX: nowhere).  It holds further on
  // while the code since changes neither the host's flags nor the
  // register that keeps C (see carryKept()) and no jump lands there.
  size_t carryAt = SIZE_MAX;
  bool carryInverted = false;
  // Where that SETcc starts (of r10b: 4 bytes up to carryAt).
  size_t carrySetAt = SIZE_MAX;
  // Whether the code from carryAt to here keeps the host's carry flag and
  // the register that keeps C (r10d).  A strict reading of what the code
  // emits: only moves, loads, stores, LEA, NOT, SETcc and MOVZX/MOVSX, none
  // of them into r10d; anything else counts as a change.
  bool carryKept() const
  {
    if (carryAt == SIZE_MAX)
      return false;
    size_t p = carryAt;
    const size_t end = here();
    // The bytes of a ModRM operand from p (the ModRM byte itself included);
    // the register it writes where it names one (rm with REX.B), else -1.
    const auto operand = [&](uint8_t rex, int &rmRegister) -> bool {
      if (p >= end)
        return false;
      const uint8_t modrm = code[p++];
      const uint32_t mod = modrm >> 6, rm = modrm & 7;
      rmRegister = -1;
      if (mod == 3) {
        rmRegister = int(rm | ((rex & 1) << 3));
        return true;
      }
      size_t extra = 0;
      if (rm == 4) {
        if (p >= end)
          return false;
        const uint8_t sib = code[p++];
        if (mod == 0 && (sib & 7) == 5)
          extra = 4;
      } else if (mod == 0 && rm == 5) {
        extra = 4;
      }
      extra += mod == 1 ? 1 : mod == 2 ? 4 : 0;
      p += extra;
      return p <= end;
    };
    while (p < end) {
      uint8_t rex = 0;
      if ((code[p] & 0xF0) == 0x40)
        rex = code[p++];
      if (p >= end)
        return false;
      const uint8_t op = code[p++];
      const int regField = (p < end ? (code[p] >> 3) & 7 : 0) | ((rex & 4) << 1);
      int written = -1, rmRegister = -1;
      if (op == 0x89 || op == 0x88 || op == 0x8B || op == 0x8A || op == 0x8D) {
        if (!operand(rex, rmRegister))
          return false;
        written = (op == 0x89 || op == 0x88) ? rmRegister : regField;
      } else if (op >= 0xB8 && op <= 0xBF) {
        written = int((op & 7) | ((rex & 1) << 3));
        p += (rex & 8) ? 8 : 4;
      } else if (op == 0xC7 || op == 0xC6) {
        if ((regField & 7) != 0 || !operand(rex, rmRegister))
          return false;
        written = rmRegister;
        p += op == 0xC7 ? 4 : 1;
      } else if (op == 0xF7) {
        if ((regField & 7) != 2 || !operand(rex, rmRegister)) // (NOT only)
          return false;
        written = rmRegister;
      } else if (op == 0x0F) {
        if (p >= end)
          return false;
        const uint8_t op2 = code[p++];
        const int regField2 = (p < end ? (code[p] >> 3) & 7 : 0) | ((rex & 4) << 1);
        if (op2 >= 0x90 && op2 <= 0x9F) {
          if (!operand(rex, rmRegister))
            return false;
          written = rmRegister;
        } else if (op2 == 0xB6 || op2 == 0xB7 || op2 == 0xBE || op2 == 0xBF) {
          if (!operand(rex, rmRegister))
            return false;
          written = regField2;
        } else {
          return false;
        }
      } else {
        return false;
      }
      if (p > end || written == kC)
        return false;
    }
    return p == end;
  }
  // (Of a test or comparison with 0 of a result: its N and Z only.)
  bool flagsOfTest = false;
  void flagsFrom(bool addition)
  {
    flagsAt = here();
    flagsOfAddition = addition;
    flagsOfTest = false;
  }
  void flagsFromTest()
  {
    flagsAt = here();
    flagsOfTest = true;
  }
  // The host's condition code for ARM condition cond (0-13) on the host's
  // flags at flagsAt, -1 when they cannot give it here.
  int hostCondition(uint32_t cond) const
  {
    if (flagsAt != here())
      return -1;
    static const int8_t kAfterSubtraction[14] = {E, NE, AE, B, S, NS, O, NO, A, BE, GE, L, G, LE};
    static const int8_t kAfterAddition[14] = {E, NE, B, AE, S, NS, O, NO, -1, -1, GE, L, G, LE};
    static const int8_t kAfterTest[14] = {E, NE, -1, -1, S, NS, -1, -1, -1, -1, -1, -1, -1, -1};
    return cond < 14 ? (flagsOfTest ? kAfterTest : flagsOfAddition ? kAfterAddition : kAfterSubtraction)[cond] : -1;
  }
  // The copies of registers r0-r14 in host registers (cachedIn: the host
  // register, -1 none), written through: every write of the register file
  // puts the value in the copy too, so that the file is always current and
  // a read may take the copy.  A copy that code of a translation uses as a
  // scratch register is stale (stale[host]) until it is loaded again.
  int8_t cachedIn[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool stale[16] = {};
  // How often the code reads or writes each register (the analysis counts),
  // and how many of its translations use rsi and rdi as scratch registers
  // (both weighted as countingUses says).
  uint32_t uses[15] = {};
  uint32_t scratchUses = 0;
  // How many flags the translations write (the analysis counts them, weighted
  // the same way).
  uint32_t flagWrites = 0;
  // (The weight of a use: 0 past a conditional branch back (to the start
  // or inside the block), likely taken, where what follows runs seldom and
  // copies would be loaded for it wherever the code is entered; more
  // between such a branch and the entry it goes back to, which go round.)
  uint32_t countingUses = 1;
  // The host register with a current copy of the register-file word at
  // disp, else -1.
  int copyOf(int32_t disp)
  {
    if (disp < 0 || disp >= 60 || (disp & 3))
      return -1;
    uses[disp / 4] += countingUses;
    const int host = cachedIn[disp / 4];
    return host >= 0 && !stale[host] ? host : -1;
  }
  bool holds(int32_t disp) const { return heldAt == here() && heldWord == disp; }
  // The same without counting a use (for a choice of form; the form's own
  // read or write counts it).
  int currentCopy(int32_t disp) const
  {
    if (disp < 0 || disp >= 60 || (disp & 3))
      return -1;
    const int host = cachedIn[disp / 4];
    return host >= 0 && !stale[host] ? host : -1;
  }
  // What the code does to the register words that have copies, in the
  // order it is emitted: a write through the copy (its number among them),
  // a read of the word in the file, or anything the code may leave or jump
  // at (after which the file must be current).  A write is dead when the
  // next of these for its word is another write through the copy.
  // (exitEvent: a way out to the handlers whose stub stores the words left
  // unstored, or a jump out of a loop whose target stores them, no barrier;
  // loopEvent: the jump of a block that loops back to its start, to the
  // events from loopHead on, the way out of the loop past it storing the
  // words left unstored; innerLoopEvent: a conditional branch back to an
  // entry inside the block that goes round there, to the events from
  // innerHead on, the ways on past it storing them likewise.)
  // (aheadEvent: a jump to code further on in the same code, its number
  // among them << 10; the code there is where aheadLabel says, the event
  // it comes before.)
  enum : uint32_t {
    readWord = 0x100,
    barrierEvent = 0x200,
    exitEvent = 0x300,
    aheadEvent = 0x3FD,
    innerLoopEvent = 0x3FE,
    loopEvent = 0x3FF
  };
  std::vector<uint32_t> events; // (word | readWord, barrierEvent, exitEvent, or word | write number << 10)
  uint32_t writes = 0;
  // The jumps ahead (by number): the event their target comes before
  // (SIZE_MAX: bound elsewhere, a barrier), whether they always jump, the
  // words left unstored where they jump, and the offset of each one's
  // displacement.
  std::vector<size_t> aheadLabel;
  std::vector<bool> aheadAlways;
  std::vector<uint32_t> aheadUnstored;
  std::vector<size_t> aheadAt;
  // By jump ahead: whether the code before its target ends in an
  // unconditional jump (only jumps come to the target), and whether the
  // code it jumps over stores the words left unstored before anything else
  // that has an event (the code a branch taken leaves the block by: see
  // storeLeftUnstored()).
  std::vector<bool> aheadTerminal;
  std::vector<bool> aheadStoresFirst;
  // Where the code of the last unconditional jump ends.
  size_t terminalAt = SIZE_MAX;
  // The writes whose store to the file is left out (by number; set from
  // the events of an earlier translation of the same code).
  std::vector<bool> deadWrites;
  // The words with copies whose last write left its store out: the file's
  // word is stale there and the copy holds the value.  Where everything
  // can read the file (a barrier) it is current again; the stubs of the
  // ways out to the handlers that are no barrier store these words first.
  uint32_t unstored = 0;
  // In a block that loops back to its start: the event where the rounds
  // start again (SIZE_MAX: none), and the words whose last write of a
  // round leaves its store out (set from an earlier translation's events):
  // where the rounds start, the file's word may be stale.
  size_t loopHead = SIZE_MAX;
  uint32_t loopCarried = 0;
  // The same for the loop inside the block (the entry its branches back go
  // to, where they go round): the event where its rounds start (SIZE_MAX:
  // none), and the words whose last write before such a branch leaves its
  // store out.
  size_t innerHead = SIZE_MAX;
  uint32_t innerCarried = 0;
  // The jump of a branch back to the loop inside the block (no barrier:
  // the ways on past it store what is left unstored).
  size_t innerLoopJump(int cc)
  {
    events.push_back(innerLoopEvent);
    return jumpOnly(cc);
  }
  // A jump to code further on in the same code, bound there (bind()) once
  // that code comes: no barrier, as every way to the code there follows
  // what the words are (the analysis follows both ways).
  size_t aheadJump(int cc = -1)
  {
    events.push_back(aheadEvent | uint32_t(aheadLabel.size()) << 10);
    aheadLabel.push_back(SIZE_MAX);
    aheadAlways.push_back(cc < 0);
    aheadTerminal.push_back(false);
    aheadStoresFirst.push_back(false);
    aheadUnstored.push_back(unstored);
    aheadAt.push_back(jumpOnly(cc));
    return aheadAt.back();
  }
  void barrier()
  {
    events.push_back(barrierEvent);
    unstored = 0;
  }
  void readOf(int base, int32_t disp)
  {
    if (base == kRegisters && disp >= 0 && disp < 60 && !(disp & 3) && cachedIn[disp / 4] >= 0)
      events.push_back(uint32_t(disp / 4) | readWord);
  }
  // The writes of events that are dead; carried: the words whose write
  // before a loop's jump back is dead because a round writes them again
  // before anything reads the file.
  // (innerCarried: the same for the branches back to innerHead.)
  static std::vector<bool> dead(const std::vector<uint32_t> &events, const std::vector<size_t> &labels,
                                const std::vector<bool> &always, const std::vector<bool> &terminal,
                                const std::vector<bool> &storesFirst, uint32_t writes,
                                size_t loopHead, uint32_t &carried, size_t innerHead, uint32_t &innerCarried)
  {
    std::vector<bool> result(writes, false);
    carried = 0;
    innerCarried = 0;
    int32_t pending[15];
    std::fill(pending, pending + 15, -1);
    const auto isAhead = [](uint32_t f) { return (f & 0x3FF) == aheadEvent; };
    // The conditional jumps ahead over code that leaves the block, storing
    // the words left unstored before anything reads the file, and never
    // comes to the jump's target (see aheadTerminal and aheadStoresFirst),
    // code that writes no word and jumps ahead nowhere else: the way past
    // the jump goes on at its target with the words as they were at the
    // jump.  By jump; skipTo: by event, the target of such a jump there (0:
    // none).
    std::vector<bool> over(labels.size(), false);
    std::vector<size_t> skipTo(events.size(), 0);
    // By event: whether the jumps ahead to it are all after code that
    // never comes to it (see aheadTerminal), so that the words there are
    // those of the jumps; where each of them is such a jump or one with no
    // write pending (a way into the code from outside), the pending writes
    // of the first kind go on there.
    std::vector<bool> onlyJumps(events.size() + 1, false);
    {
      std::vector<bool> jumped(events.size() + 1, false);
      for (size_t k = 0; k < labels.size(); ++k) {
        if (labels[k] == SIZE_MAX || labels[k] > events.size())
          continue;
        onlyJumps[labels[k]] = (!jumped[labels[k]] || onlyJumps[labels[k]]) && terminal[k];
        jumped[labels[k]] = true;
      }
      for (size_t at = 0; at < events.size(); ++at) {
        if (!isAhead(events[at]))
          continue;
        const size_t k = events[at] >> 10;
        if (k >= labels.size() || always[k] || !terminal[k] || !storesFirst[k] || labels[k] == SIZE_MAX ||
            labels[k] <= at || labels[k] > events.size())
          continue;
        // (A jump ahead in it to the same target: the way into the code
        // from outside that a run taken up at the branch takes.)
        bool plain = true;
        for (size_t next = at + 1; next < labels[k] && plain; ++next) {
          const uint32_t f = events[next];
          plain = f == barrierEvent || f == exitEvent || (f >= readWord && f < readWord + 15) ||
                  (isAhead(f) && (f >> 10) < labels.size() && labels[f >> 10] == labels[k]);
        }
        if (plain) {
          over[k] = true;
          skipTo[at] = labels[k];
        }
      }
    }
    // Whether the way from event from on writes word before anything can
    // read the file, up to the event at (a jump ahead there), going round
    // once where the loop's jump back takes it to the loop's start (then
    // the word is one the rounds carry, into carriedHere).  Not where it
    // comes to a barrier, a jump ahead or the inner loop's jump.
    const auto writesFirst = [&](size_t from, size_t at, uint32_t word, uint32_t &carriedHere) {
      bool roundedAgain = false;
      for (size_t next = from;; ++next) {
        if (next == at || next >= events.size())
          return false;
        const uint32_t f = events[next];
        if (f == loopEvent) {
          if (roundedAgain || loopHead == SIZE_MAX || loopHead >= next)
            return false;
          roundedAgain = true;
          next = loopHead - 1;
          continue;
        }
        if (skipTo[next]) {
          next = skipTo[next] - 1;
          continue;
        }
        if (f == barrierEvent || f == innerLoopEvent || isAhead(f))
          return false;
        if (f == exitEvent || (f & 0xFF) != word)
          continue;
        if (f & readWord)
          return false;
        if (roundedAgain)
          carriedHere |= 1u << word;
        return true;
      }
    };
    // Round again from head: each word's first event from there on, up to
    // the jump at; a write there leaves the pending one's store out.
    const auto roundAgain = [&](size_t head, size_t at, uint32_t &into) {
      for (uint32_t word = 0; word < 15 && head < at; ++word) {
        if (pending[word] < 0)
          continue;
        for (size_t next = head; next < at; ++next) {
          const uint32_t f = events[next];
          if (skipTo[next]) {
            next = skipTo[next] - 1;
            continue;
          }
          if (f == barrierEvent || f == loopEvent || f == innerLoopEvent || isAhead(f))
            break;
          if (f == exitEvent || (f & 0xFF) != word)
            continue;
          if (!(f & readWord)) {
            result[uint32_t(pending[word])] = true;
            into |= 1u << word;
          }
          break;
        }
      }
    };
    // (By event where onlyJumps holds: the writes pending there, -2 where
    // two jumps have different ones; and whether every jump to it is one of
    // the two kinds.  Every jump ahead to an event comes before it.)
    std::array<int32_t, 15> none;
    none.fill(-1);
    std::vector<std::array<int32_t, 15>> atTarget(events.size() + 1, none);
    std::vector<bool> targetHolds(events.size() + 1, true);
    for (size_t at = 0; at < events.size(); ++at) {
      if (onlyJumps[at] && targetHolds[at])
        for (uint32_t word = 0; word < 15; ++word)
          pending[word] = std::max(atTarget[at][word], -1);
      const uint32_t e = events[at];
      if (e == exitEvent) {
        continue;
      } else if (e == loopEvent) {
        // Round again: each word's first event from the loop's start on.
        // (The way out past the jump stores what is left unstored.)
        roundAgain(loopHead, at, carried);
      } else if (e == innerLoopEvent) {
        // (Every way on past it stores what is left unstored: a barrier.)
        roundAgain(innerHead, at, innerCarried);
        std::fill(pending, pending + 15, -1);
      } else if (isAhead(e)) {
        // A pending write stays so (for the way on) only where the way to
        // the code further on writes the word first too; past a jump that
        // is always taken, whatever that way does decides.  (No way on
        // comes to the code after such a jump: only jumps to it, whose
        // ways were followed where they jump, and entries, where the file
        // is current.)
        const size_t label = labels[e >> 10];
        uint32_t carriedHere = 0;
        for (uint32_t word = 0; word < 15; ++word) {
          if (pending[word] < 0)
            continue;
          const bool written = label != SIZE_MAX && label > at && writesFirst(label, at, word, carriedHere);
          if (written && always[e >> 10])
            result[uint32_t(pending[word])] = true;
          if (!written || always[e >> 10])
            pending[word] = -1;
        }
        carried |= carriedHere;
        if (label != SIZE_MAX && label > at && label <= events.size() && onlyJumps[label]) {
          if (over[e >> 10]) {
            for (uint32_t word = 0; word < 15; ++word) {
              int32_t &there = atTarget[label][word];
              if (there == -1)
                there = pending[word];
              else if (pending[word] >= 0 && pending[word] != there)
                there = -2;
            }
          } else if (std::find_if(pending, pending + 15, [](int32_t n) { return n >= 0; }) != pending + 15) {
            targetHolds[label] = false;
          }
        }
      } else if (e == barrierEvent) {
        std::fill(pending, pending + 15, -1);
      } else if (e & readWord) {
        pending[e & 0xFF] = -1;
      } else {
        const uint32_t word = e & 0xFF, number = e >> 10;
        if (pending[word] >= 0)
          result[uint32_t(pending[word])] = true;
        pending[word] = int32_t(number);
      }
    }
    return result;
  }
  // After code that keeps eax and the register file (emitted from before).
  void kept(size_t before)
  {
    if (heldAt == before)
      heldAt = here();
  }

  size_t here() const { return code.size(); }
  // No-operations up to the next code offset that is from a multiple of
  // alignment (a power of two) from;  their code changes nothing.
  void alignTo(size_t alignment, size_t from)
  {
    static const uint8_t kNops[9][9] = {{0x90},
                                        {0x66, 0x90},
                                        {0x0F, 0x1F, 0x00},
                                        {0x0F, 0x1F, 0x40, 0x00},
                                        {0x0F, 0x1F, 0x44, 0x00, 0x00},
                                        {0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00},
                                        {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00},
                                        {0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00},
                                        {0x66, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}};
    for (size_t left = (from - here()) & (alignment - 1); left;) {
      const size_t n = left < 9 ? left : 9;
      code.append(kNops[n - 1], kNops[n - 1] + n);
      left -= n;
    }
  }
  void byte(uint32_t b) { code.push_back(uint8_t(b)); }
  void u32(uint32_t v) { code.appendWord(v); }
  void rex(bool w, int reg, int index, int base)
  {
    const uint32_t r = 0x40 | (w ? 8 : 0) | ((reg & 8) ? 4 : 0) | ((index & 8) ? 2 : 0) | ((base & 8) ? 1 : 0);
    if (r != 0x40)
      byte(r);
  }
  void modrmMemory(int reg, int base, int32_t disp)
  {
    if (base == kRegisters)
      disp += registersAt;
    byte(0x80 | ((reg & 7) << 3) | (base & 7));
    if ((base & 7) == RSP)
      byte(0x24);
    u32(uint32_t(disp));
  }
  // opcode reg, [base + disp]
  // (event: a read of the word unless this is the store of a write
  // through its copy.)
  void memoryForm(uint32_t opcode, bool wide, int reg, int base, int32_t disp, bool twoByte = false,
                  bool event = true)
  {
    if (event)
      readOf(base, disp);
    rex(wide, reg, 0, base);
    if (twoByte)
      byte(0x0F);
    byte(opcode);
    modrmMemory(reg, base, disp);
  }
  // opcode reg, [base + (index << scale) + disp] (index not rsp)
  void indexedForm(uint32_t opcode, int reg, int base, int index, int32_t disp, bool twoByte = false,
                   uint32_t scale = 0, bool wide = false)
  {
    if (base == kRegisters) {
      barrier();
      disp += registersAt;
    }
    rex(wide, reg, index, base);
    if (twoByte)
      byte(0x0F);
    byte(opcode);
    byte(0x84 | ((reg & 7) << 3));
    byte((scale << 6) | ((index & 7) << 3) | (base & 7));
    u32(uint32_t(disp));
  }
  // opcode with a register r/m operand: modrm reg, rm
  void registerForm(uint32_t opcode, bool wide, int reg, int rm, bool twoByte = false)
  {
    rex(wide, reg, 0, rm);
    if (twoByte)
      byte(0x0F);
    byte(opcode);
    byte(0xC0 | ((reg & 7) << 3) | (rm & 7));
  }

  void load(int dst, int base, int32_t disp)
  {
    const size_t before = here();
    const int copy = base == kRegisters ? copyOf(disp) : -1;
    if (copy >= 0 && !(dst == RAX && holds(disp))) {
      if (dst != copy)
        move(dst, copy);
      return;
    }
    if (base == kRegisters && holds(disp)) {
      elided.push_back(before);
      if (dst != RAX) {
        move(dst, RAX);
        kept(before);
      }
      return;
    }
    memoryForm(0x8B, false, dst, base, disp);
    if (dst != RAX)
      kept(before);
  }
  // dst (eax or ecx) := the register-file word at disp rotated right by
  // amount (1-31) with RORX, the flags kept: from its copy, else from eax
  // where it holds the word, else from the file.
  void rotateRightX(int dst, int32_t disp, uint32_t amount)
  {
    const size_t before = here();
    const int copy = copyOf(disp);
    const int src = copy >= 0 ? copy : holds(disp) ? RAX : -1;
    if (src == RAX)
      elided.push_back(before);
    if (src >= 0) {
      rotateRightXRegister(dst, src, amount);
    } else {
      rotateRightXPrefix(dst, kRegisters);
      readOf(kRegisters, disp);
      modrmMemory(dst, kRegisters, disp);
      byte(amount & 31);
    }
    if (dst != RAX)
      kept(before);
  }
  // dst := src rotated right by amount (1-31) with RORX, the flags kept.
  void rotateRightXRegister(int dst, int src, uint32_t amount)
  {
    rotateRightXPrefix(dst, src);
    byte(0xC0 | ((dst & 7) << 3) | (src & 7));
    byte(amount & 31);
  }
  // The same in 64 bits (amount 1-63).
  void rotateRightX64(int dst, int src, uint32_t amount)
  {
    rotateRightXPrefix(dst, src, true);
    byte(0xC0 | ((dst & 7) << 3) | (src & 7));
    byte(amount & 63);
  }
  // (RORX's VEX prefix and opcode, r/m base or register rm.)
  void rotateRightXPrefix(int dst, int rm, bool wide = false)
  {
    byte(0xC4);
    byte(0x43 | ((dst & 8) ? 0 : 0x80) | ((rm & 8) ? 0 : 0x20));
    byte(wide ? 0xFB : 0x7B); // (W1 or W0, no second source, F2)
    byte(0xF0);
  }
  // dst := ~inverted & the register-file word at disp (ANDN), from its
  // copy, else from eax where it holds the word, else from the file.
  void andNot(int dst, int inverted, int32_t disp)
  {
    const size_t before = here();
    const int copy = copyOf(disp);
    const int src = copy >= 0 ? copy : holds(disp) ? RAX : -1;
    if (src == RAX)
      elided.push_back(before);
    andNotForm(dst, inverted, src >= 0 ? src : kRegisters);
    if (src >= 0) {
      byte(0xC0 | ((dst & 7) << 3) | (src & 7));
    } else {
      readOf(kRegisters, disp);
      modrmMemory(dst, kRegisters, disp);
    }
    if (dst != RAX)
      kept(before);
  }
  // dst := ~inverted & src, registers only.
  void andNotRegisters(int dst, int inverted, int src)
  {
    andNotForm(dst, inverted, src);
    byte(0xC0 | ((dst & 7) << 3) | (src & 7));
  }
  // (ANDN's VEX prefix and opcode, r/m base rm.)
  void andNotForm(int dst, int inverted, int rm)
  {
    byte(0xC4);
    byte(0x02 | ((dst & 8) ? 0 : 0x80) | 0x40 | ((rm & 8) ? 0 : 0x20)); // (R, X, B inverted; the 0F38 map)
    byte(0x00 | ((~inverted & 15) << 3));                                 // (W0, vvvv, 32 bits, no prefix)
    byte(0xF2);
  }
  void load64(int dst, int base, int32_t disp) { memoryForm(0x8B, true, dst, base, disp); }
  void store64(int base, int32_t disp, int src) { memoryForm(0x89, true, src, base, disp); }
  void compare64Memory(int a, int base, int32_t disp) { memoryForm(0x3B, true, a, base, disp); }
  void loadByte(int dst, int base, int32_t disp) { memoryForm(0xB6, false, dst, base, disp, true); }
  void moveImmediate64(int dst, uint64_t value)
  {
    rex(true, 0, 0, dst);
    byte(0xB8 + (dst & 7));
    for (int i = 0; i < 8; ++i)
      byte(uint32_t(value >> (8 * i)));
  }
  void add64Immediate(int dst, uint32_t value)
  {
    registerForm(0x81, true, ADD, dst);
    u32(value);
  }
  void jumpTo(int target)
  {
    barrier();
    registerForm(0xFF, false, 4, target);
  }
  // The links of the code's exits (see Link): opcode reg, [rip + the
  // field of link number], the displacement set once the code and its
  // links are placed.
  struct LinkUse
  {
    uint32_t at, link, field;
  };
  std::vector<LinkUse> linkUses;
  // The calls to the shared routines of the buffer (see
  // CM3BlockCompiler::sharedRoutines): where each one's rel32 is, and the
  // routine's key.
  struct RoutineUse
  {
    uint32_t at, key;
  };
  std::vector<RoutineUse> routineUses;
  void callRoutine(uint32_t key)
  {
    byte(0xE8);
    routineUses.push_back({uint32_t(here()), key});
    u32(0);
  }
  uint32_t links = 0;
  void linkForm(uint32_t opcode, bool wide, int reg, uint32_t link, uint32_t field, bool twoByte = false)
  {
    rex(wide, reg, 0, 0);
    if (twoByte)
      byte(0x0F);
    byte(opcode);
    byte(0x05 | ((reg & 7) << 3));
    linkUses.push_back({uint32_t(here()), link, field});
    u32(0);
  }
  // jmp [rip + the field of link]
  void jumpThroughLink(uint32_t link, uint32_t field)
  {
    barrier();
    linkForm(0xFF, false, 4, link, field);
  }
  // A write through a copy: its event, and whether its store to the file
  // is to be left out.
  bool throughCopy(int32_t disp)
  {
    const uint32_t number = writes++;
    events.push_back(uint32_t(disp / 4) | (number << 10));
    const bool left = number < deadWrites.size() && deadWrites[number];
    if (left)
      unstored |= 1u << (disp / 4);
    else
      unstored &= ~(1u << (disp / 4));
    return left;
  }
  // The registers r0-r14 the code has written since the translation set
  // it to 0 last (at each entry: for the address hints of the window
  // tests).
  uint32_t written = 0;
  void store(int base, int32_t disp, int src)
  {
    noteWrite(base, disp);
    const int copy = base == kRegisters ? copyOf(disp) : -1;
    if (copy < 0)
      memoryForm(0x89, false, src, base, disp);
    else if (!throughCopy(disp))
      memoryForm(0x89, false, src, base, disp, false, false);
    if (base == kRegisters && src == RAX) {
      heldAt = here();
      heldWord = disp;
    }
    if (copy >= 0 && copy != src)
      move(copy, src);
  }
  void noteWrite(int base, int32_t disp)
  {
    if (base == kRegisters && disp >= 0 && disp < 60)
      written |= 1u << (disp / 4);
    // (A word written otherwise than from eax is eax's no longer, its
    // store left out for its copy or not.)
    if (base == kRegisters && disp == heldWord)
      heldAt = SIZE_MAX;
  }
  void storeImmediate(int base, int32_t disp, uint32_t value)
  {
    noteWrite(base, disp);
    const int copy = base == kRegisters ? copyOf(disp) : -1;
    if (copy < 0) {
      memoryForm(0xC7, false, 0, base, disp);
      u32(value);
    } else if (!throughCopy(disp)) {
      memoryForm(0xC7, false, 0, base, disp, false, false);
      u32(value);
    }
    if (copy >= 0)
      moveImmediate(copy, value);
  }
  // The register-file word at disp into its host register (the copy's own
  // load, current again).
  void loadCopy(int host, int32_t disp)
  {
    memoryForm(0x8B, false, host, kRegisters, disp);
    stale[host] = false;
  }
  void storeByteImmediate(int base, int32_t disp, uint8_t value)
  {
    memoryForm(0xC6, false, 0, base, disp);
    byte(value);
  }
  // [base + disp] := [base + disp] op value
  void arithmeticMemoryImmediate(uint8_t op, int base, int32_t disp, uint32_t value)
  {
    if (base == kRegisters && disp >= 0 && disp < 60 && cachedIn[disp / 4] >= 0)
      broken = true; // (a write past the copy)
    memoryForm(0x81, false, op, base, disp);
    u32(value);
  }
  void move(int dst, int src)
  {
    const size_t before = here();
    registerForm(0x89, false, src, dst);
    if (dst != RAX)
      kept(before);
  }
  // setcc of the low byte of r (r8-r15: no other byte register).
  void setByte(uint8_t cc, int r)
  {
    const size_t before = here();
    registerForm(0x90 + cc, false, 0, r, true);
    if (r >= R8)
      kept(before);
  }
  // setcc of the byte at [base + disp] (a flag word of the machine, 0 or 1,
  // whose upper bytes stay 0).
  void setByteMemory(uint8_t cc, int base, int32_t disp)
  {
    const size_t before = here();
    memoryForm(0x90 + cc, false, 0, base, disp, true, false);
    kept(before);
  }
  void moveImmediate(int dst, uint32_t value)
  {
    rex(false, 0, 0, dst);
    byte(0xB8 + (dst & 7));
    u32(value);
  }
  // dst := dst op src
  void arithmetic(uint8_t op, int dst, int src) { registerForm(uint32_t(op) * 8 + 1, false, src, dst); }
  void arithmetic64(uint8_t op, int dst, int src) { registerForm(uint32_t(op) * 8 + 1, true, src, dst); }
  // dst := dst op [base + disp] in 64 bits (base not the register file).
  void arithmeticMemory64(uint8_t op, int dst, int base, int32_t disp)
  {
    memoryForm(uint32_t(op) * 8 + 3, true, dst, base, disp);
  }
  void arithmeticMemory(uint8_t op, int dst, int base, int32_t disp)
  {
    const int copy = base == kRegisters ? copyOf(disp) : -1;
    if (copy >= 0)
      arithmetic(op, dst, copy);
    else
      memoryForm(uint32_t(op) * 8 + 3, false, dst, base, disp);
  }
  // al := al op the byte at [base + disp] (eax's other bits kept).
  void arithmeticByteMemory(uint8_t op, int base, int32_t disp)
  {
    memoryForm(uint32_t(op) * 8 + 2, false, RAX, base, disp);
  }
  void arithmeticImmediate(uint8_t op, int dst, uint32_t value)
  {
    registerForm(0x81, false, op, dst);
    u32(value);
  }
  void compareMemoryImmediate(int base, int32_t disp, uint32_t value)
  {
    const int copy = base == kRegisters ? copyOf(disp) : -1;
    if (copy >= 0 && !value) {
      test(copy, copy); // (the flags of cmp copy, 0)
      return;
    }
    if (copy >= 0) {
      arithmeticImmediate(CMP, copy, value);
      return;
    }
    memoryForm(0x81, false, CMP, base, disp);
    u32(value);
  }
  void compareMemoryByte(int base, int32_t disp, uint8_t value)
  {
    memoryForm(0x80, false, CMP, base, disp);
    byte(value);
  }
  void testImmediate(int dst, uint32_t value)
  {
    registerForm(0xF7, false, 0, dst);
    u32(value);
  }
  // cmp byte [base + disp], value (a flag's byte as SETcc stores it, read
  // as it was stored, so that the load takes the store's value at once)
  void compareByteMemoryImmediate(int base, int32_t disp, uint8_t value)
  {
    memoryForm(0x80, false, 7, base, disp);
    byte(value);
  }
  void testMemoryImmediate(int base, int32_t disp, uint32_t value)
  {
    memoryForm(0xF7, false, 0, base, disp);
    u32(value);
  }
  void test(int a, int b) { registerForm(0x85, false, b, a); }
  void shift(uint8_t kind, int dst, uint32_t amount)
  {
    registerForm(0xC1, false, kind, dst);
    byte(amount);
  }
  void shift64(uint8_t kind, int dst, uint32_t amount)
  {
    registerForm(0xC1, true, kind, dst);
    byte(amount);
  }
  void unary(uint8_t kind, int dst) { registerForm(0xF7, false, kind, dst); } // 2 NOT, 3 NEG, 6 DIV, 7 IDIV
  void multiply(int dst, int src) { registerForm(0xAF, false, dst, src, true); }
  // dst shifted (the shift group's kind) by cl
  void shiftByCL(uint8_t kind, int dst) { registerForm(0xD3, false, kind, dst); }
  void byteSwap(int dst)
  {
    rex(false, 0, 0, dst);
    byte(0x0F);
    byte(0xC8 + (dst & 7));
  }
  // The same from any register (a byte of rsp, rbp, rsi or rdi with its
  // REX prefix, without which it would name ah, ch, dh or bh).
  void extendRegister(uint32_t opcode, int dst, int src)
  {
    const uint32_t r = 0x40 | ((dst & 8) ? 4 : 0) | ((src & 8) ? 1 : 0);
    if (r != 0x40 || ((opcode == 0xB6 || opcode == 0xBE) && src >= RSP && src <= RDI))
      byte(r);
    byte(0x0F);
    byte(opcode);
    byte(0xC0 | ((dst & 7) << 3) | (src & 7));
  }
  void bitScanReverse(int dst, int src) { registerForm(0xBD, false, dst, src, true); }
  // dst := the leading zeros of src (LZCNT).
  void leadingZeros(int dst, int src)
  {
    byte(0xF3);
    registerForm(0xBD, false, dst, src, true);
  }
  // CF := bit of the word at [base + disp]
  void bitTestMemory(int base, int32_t disp, uint32_t bit)
  {
    memoryForm(0xBA, false, 4, base, disp, true);
    byte(bit);
  }
  // CF := !CF (CMC)
  void complementCarry() { byte(0xF5); }
  void bitTest(int dst, uint32_t bit)
  {
    registerForm(0xBA, false, 4, dst, true);
    byte(bit);
  }
  void setMemory(uint8_t cc, int base, int32_t disp) { memoryForm(0x90 + cc, false, 0, base, disp, true); }
  // movzx/movsx of byte (0xB6/0xBE) and halfword (0xB7/0xBF) registers
  void extend(uint32_t opcode, int dst, int src)
  {
    // (A byte source above rbx would need a REX prefix; the translations
    // extend only eax.)
    registerForm(opcode, false, dst, src, true);
  }
  void leaAdd(int dst, int base, int32_t disp, bool wide) { memoryForm(0x8D, wide, dst, base, disp); }
  // dst := base + (index << scale) (32 bits, or 64 where wide; index not
  // rsp).
  void leaIndexed(int dst, int base, int index, uint32_t scale, bool wide = false)
  {
    rex(wide, dst, index, base);
    byte(0x8D);
    // (No displacement, save from rbp and r13, which need one.)
    const bool disp8 = (base & 7) == RBP;
    byte((disp8 ? 0x44 : 0x04) | ((dst & 7) << 3));
    byte((scale << 6) | ((index & 7) << 3) | (base & 7));
    if (disp8)
      byte(0);
  }
  // [base + disp] := [base + disp] | src
  void orMemory(int base, int32_t disp, int src) { memoryForm(0x09, false, src, base, disp); }
  // A two-byte SSE operation with its prefix (0x66, 0xF2, 0xF3 or none):
  // reg (an xmm register, or a general one for the conversions to
  // integers) and [base + disp], or and the register rm.
  void sseMemory(uint8_t prefix, uint32_t opcode, int reg, int base, int32_t disp, bool wide = false)
  {
    if (prefix)
      byte(prefix);
    rex(wide, reg, 0, base);
    byte(0x0F);
    byte(opcode);
    modrmMemory(reg, base, disp);
  }
  void sseRegister(uint8_t prefix, uint32_t opcode, int reg, int rm, bool wide = false)
  {
    if (prefix)
      byte(prefix);
    rex(wide, reg, 0, rm);
    byte(0x0F);
    byte(opcode);
    byte(0xC0 | ((reg & 7) << 3) | (rm & 7));
  }
  // roundss/roundsd xmm dst, xmm src, imm (SSE4.1; imm: 0 nearest, 1
  // down, 2 up, 3 toward zero, | 8 not inexact)
  void roundScalar(bool wide, int dst, int src, uint8_t imm)
  {
    byte(0x66);
    rex(false, dst, 0, src);
    byte(0x0F);
    byte(0x3A);
    byte(wide ? 0x0B : 0x0A);
    byte(0xC0 | ((dst & 7) << 3) | (src & 7));
    byte(imm);
  }
  // rcx := the exponent field of the number whose bits are in rax (wide, a
  // double's, shifted down) or eax (a single's, in place).
  void exponentField(bool wide)
  {
    if (wide) {
      registerForm(0x89, true, RAX, RCX); // mov rcx, rax
      registerForm(0xC1, true, SHR, RCX);
      byte(52);
      arithmeticImmediate(AND, RCX, 0x7FF);
    } else {
      move(RCX, RAX);
      arithmeticImmediate(AND, RCX, 0x7F800000u);
    }
  }
  // A jump (to bind) taken where rax's high half is not zero, as a
  // conversion to an unsigned word leaves it out of range (rcx changed).
  size_t jumpIfHighHalf()
  {
    registerForm(0x89, true, RAX, RCX); // mov rcx, rax
    registerForm(0xC1, true, SHR, RCX);
    byte(32);
    return jump(NE);
  }
  // stmxcsr [base + disp]
  void storeControlStatus(int base, int32_t disp) { memoryForm(0xAE, false, 3, base, disp, true); }
  // The fused multiply-adds of the form 231 (opcode 0xB9 vfmadd, 0xBB
  // vfmsub, 0xBD vfnmadd, 0xBF vfnmsub; wide: double precision): xmm dst :=
  // xmm src * [base + disp] +/- xmm dst, dst and src below xmm8, base below
  // r8.
  void fusedMultiplyAdd(uint32_t opcode, bool wide, int dst, int src, int base, int32_t disp)
  {
    byte(0xC4);
    byte(0xE2); // (R, X and B inverted, all clear; the 0F38 map)
    byte((wide ? 0x80 : 0) | ((~src & 15) << 3) | 0x01); // W, vvvv, 128 bits, the 66 prefix
    byte(opcode);
    modrmMemory(dst, base, disp);
  }
  void pushZero()
  {
    byte(0x6A);
    byte(0);
  }
  void push(int r)
  {
    rex(false, 0, 0, r);
    byte(0x50 + (r & 7));
  }
  void pop(int r)
  {
    rex(false, 0, 0, r);
    byte(0x58 + (r & 7));
  }

  // opcode reg, [address] and opcode reg, [address + (index << scale)]: an
  // address in the low 2 GB.
  void absoluteForm(uint32_t opcode, bool wide, int reg, uint32_t address)
  {
    rex(wide, reg, 0, 0);
    byte(opcode);
    byte(0x04 | ((reg & 7) << 3));
    byte(0x25);
    u32(address);
  }
  void absoluteIndexedForm(uint32_t opcode, bool wide, int reg, int index, uint32_t scale, uint32_t address)
  {
    rex(wide, reg, index, 0);
    byte(opcode);
    byte(0x04 | ((reg & 7) << 3));
    byte((scale << 6) | ((index & 7) << 3) | 5);
    u32(address);
  }
  // A jump to be bound later: its offset for bind().
  size_t jump(int cc = -1)
  {
    barrier();
    return jumpOnly(cc);
  }
  // A jump to a way out to the handlers whose stub stores the words
  // unstored holds here from their copies (or back into the code at once):
  // no barrier.  (Broken where such a copy is not current here.)
  size_t exitJump(int cc = -1)
  {
    needCurrent(unstored);
    events.push_back(exitEvent);
    return jumpOnly(cc);
  }
  // A jump out of a loop whose target stores the words unstored holds here
  // (returned in mask; see storeUnstored()): no barrier.
  size_t storingJump(int cc, uint32_t &mask)
  {
    mask = unstored;
    return exitJump(cc);
  }
  // The jump back to the start of a loop's rounds (no barrier: the way
  // past it, out of the loop, stores what is left unstored).
  size_t loopJump(int cc)
  {
    events.push_back(loopEvent);
    return jumpOnly(cc);
  }
  // The words of mask stored from their copies where code leaves a loop,
  // the file current again after them.  (Broken where such a copy is not
  // current here.)
  void storeUnstored(uint32_t mask)
  {
    needCurrent(mask);
    if (!broken)
      storeFromCopies(mask);
    barrier();
  }
  // The words left unstored stored from their copies where the code leaves
  // the block, no barrier (no events: the code past a jump ahead over this
  // still has them unstored).  (Broken where such a copy is not current.)
  void storeLeftUnstored()
  {
    // (Right after the last jump ahead, while it is not bound: the start of
    // the code it jumps over.)
    if (!aheadLabel.empty() && aheadLabel.back() == SIZE_MAX && !events.empty() &&
        events.back() == (aheadEvent | uint32_t(aheadLabel.size() - 1) << 10))
      aheadStoresFirst.back() = true;
    needCurrent(unstored);
    if (!broken)
      storeFromCopies(unstored);
    unstored = 0;
  }
  // Broken where a word of mask has no copy current here.
  void needCurrent(uint32_t mask)
  {
    for (uint32_t left = mask; left; left &= left - 1) {
      const int host = cachedIn[__builtin_ctz(left)];
      if (host < 0 || stale[host])
        broken = true;
    }
  }
  // The stores of the words of mask from their copies (no events).
  void storeFromCopies(uint32_t mask)
  {
    for (uint32_t left = mask; left; left &= left - 1) {
      const uint32_t n = uint32_t(__builtin_ctz(left));
      memoryForm(0x89, false, cachedIn[n], kRegisters, reg(n), false, false);
    }
  }
  size_t jumpOnly(int cc)
  {
    if (cc < 0) {
      byte(0xE9);
    } else {
      byte(0x0F);
      byte(0x80 + cc);
    }
    u32(0);
    if (cc < 0)
      terminalAt = here();
    return here() - 4;
  }
  void bind(size_t at) { bindTo(at, here()); }
  // (eaxLoaded: the jump loads eax with the word it holds at target first,
  // so it may land where a load of it was saved.)
  void bindTo(size_t at, size_t target, bool eaxLoaded = false)
  {
    const uint32_t rel = uint32_t(int64_t(target) - int64_t(at + 4));
    std::memcpy(code.data() + at, &rel, 4);
    // (aheadAt, elided and flagsTestedAt grow with the code: each is in
    // order.)
    const auto ahead = std::lower_bound(aheadAt.begin(), aheadAt.end(), at);
    if (ahead != aheadAt.end() && *ahead == at) {
      // The code here comes after the jump's way too: the words it left
      // unstored are unstored here as well, their copies current.
      const size_t number = size_t(ahead - aheadAt.begin());
      if (target == here() && aheadLabel[number] == SIZE_MAX) {
        aheadLabel[number] = events.size();
        aheadTerminal[number] = terminalAt == here();
        needCurrent(aheadUnstored[number]);
        unstored |= aheadUnstored[number];
      } else {
        aheadLabel[number] = SIZE_MAX;
        aheadTerminal[number] = false;
        if (aheadUnstored[number])
          broken = true;
      }
    }
    if (target == here())
      heldAt = flagsAt = SIZE_MAX;
    if (carryAt != SIZE_MAX && target >= carryAt)
      carryAt = SIZE_MAX;
    if ((!eaxLoaded && std::binary_search(elided.begin(), elided.end(), target)) ||
        std::binary_search(flagsTestedAt.begin(), flagsTestedAt.end(), target))
      broken = true;
  }
};

CM3BlockCompiler::CM3BlockCompiler(const Fields &fields_) : fields(fields_)
{
#ifdef CM3_BLOCK_COMPILER
  bufferSize = size_t(8) << 20;
  linksSize = size_t(2) << 20;
  // (The links right after the code, within reach of its rip-relative
  // operands; their pages are never executable.)
  void *p = mmap(nullptr, bufferSize + linksSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED)
    return;
  buffer = static_cast<uint8_t *>(p);
  linkArea = buffer + bufferSize;
  // The code's pages from a memory file, executable in place and writable
  // at another address; else the buffer's own pages, executable.
  const int file = memfd_create("morvalen-block-code", MFD_CLOEXEC);
  if (file >= 0 && ftruncate(file, off_t(bufferSize)) == 0 &&
      mmap(buffer, bufferSize, PROT_READ | PROT_EXEC, MAP_SHARED | MAP_FIXED, file, 0) != MAP_FAILED) {
    void *w = mmap(nullptr, bufferSize, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    writable = w == MAP_FAILED ? nullptr : static_cast<uint8_t *>(w);
    usable = writable != nullptr;
  } else {
    usable = mprotect(buffer, bufferSize, PROT_READ | PROT_EXEC) == 0;
  }
  if (file >= 0)
    close(file);
  // Whether a field lies within reach of a 32-bit displacement from the
  // anchor (and limit bytes past it).
  const auto inReach = [&](const void *field, int64_t limit = 0x7FFFFFF0) {
    const int64_t offset = static_cast<const char *>(field) - static_cast<const char *>(fields.anchor);
    return field && offset >= 0 && offset <= limit;
  };
  // Every field within reach of a 32-bit displacement.
  const void *const all[] = {fields.deferredN,     fields.deferredZ,  fields.deferredC,   fields.deferredV,
                             fields.loadData,      fields.loadBase,   fields.loadSize,    fields.storeData,
                             fields.storeBase,     fields.storeSize,  fields.inITBlock,   fields.condition,
                             fields.conditionPassed,
                             fields.chainStamp,    fields.chainBlock, fields.chainBase,   fields.chainSpan,
                             fields.otherLoadData, fields.otherLoadBase, fields.otherLoadSize,
                             fields.loadSpan,      fields.otherLoadSpan, fields.storeSpan,
                             fields.storeLowerSize, fields.storeLowerSpan, fields.storeUpperData,
                             fields.storeUpperBase, fields.storeUpperSize, fields.storeUpperSpan,
                             fields.exclusiveOpen, fields.exclusiveAddress};
  for (const void *field : all)
    if (!inReach(field))
      usable = false;
  // The register file, within reach of the same displacements.
  knownRegisters = static_cast<const CM3BaseSimulator *>(fields.anchor)->plainRegisters;
  if (inReach(knownRegisters, 0x7FFFFF00))
    registersAt = at(knownRegisters);
  else
    usable = false;
  // (Without the fetch window in reach, loads test the others only.)
  for (const void *field : {fields.fetchData, fields.fetchBase, fields.fetchSize, fields.fetchSpan})
    if (!inReach(field))
      fields.fetchBase = nullptr;
  if (!inReach(fields.linkGeneration))
    fields.linkGeneration = nullptr;
  // The log of the links made, in the low 2 GB (without it, no links: the
  // table is searched every time).
  if (fields.linkGeneration && fields.blockTable) {
    const uint32_t limit = static_cast<const CM3BaseSimulator *>(fields.anchor)->compiledLinkLogLimit;
    if (limit && limit < LinkLog::capacity)
      linkLogLimit = limit;
    void *l = mmap(nullptr, sizeof(LinkLog), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (l != MAP_FAILED && reinterpret_cast<uintptr_t>(l) + sizeof(LinkLog) < 0x7FFF0000u)
      linkLog = static_cast<LinkLog *>(l);
    else if (l != MAP_FAILED)
      munmap(l, sizeof(LinkLog));
  }
  if (!linkLog)
    fields.linkGeneration = nullptr;
  // The target links (a place's at its offset times 32: the table's mask
  // shifted left by 5 within 32 bits), in the low 2 GB, so that the code
  // finds a place's by its offset and a displacement (none when the host
  // gives no pages there).
  if (fields.linkGeneration && fields.blockTable && fields.blockTableMask < (1u << 26)) {
    targetLinksSize = (size_t(fields.blockTableMask) + 1) * sizeof(TargetLink);
    void *t = mmap(nullptr, targetLinksSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (t != MAP_FAILED && reinterpret_cast<uintptr_t>(t) + targetLinksSize < 0x7FFF0000u) {
      // (None made yet.  The host's zero pages serve as none, as no address
      // whose place is not the first is zero, so only the first is set to
      // all ones, as the log clears them: the table costs only the pages
      // that links are made in.)
      targetLinks = static_cast<TargetLink *>(t);
      std::memset(targetLinks, 0xFF, sizeof(TargetLink));
    } else if (t != MAP_FAILED)
      munmap(t, targetLinksSize);
  }
  for (const void *field : {fields.floatRegisters, fields.cpacr, fields.fpccr, fields.fpscr, fields.hostPlain,
                            fields.hostStatus})
    if (field && !inReach(field, 0x7FFFFF00))
      fields.floatRegisters = nullptr;
  if (!fields.cpacr || !fields.fpccr || !fields.fpscr || !fields.floatOperation)
    fields.floatRegisters = nullptr;
  if (fields.ccr) {
    const int64_t offset = static_cast<const char *>(fields.ccr) - static_cast<const char *>(fields.anchor);
    if (offset < 0 || offset > 0x7FFFFF00)
      fields.ccr = nullptr;
  }
  __builtin_cpu_init();
  hostFusedMultiplyAdd = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx");
  hostRound = __builtin_cpu_supports("sse4.1");
#endif
}

CM3BlockCompiler::~CM3BlockCompiler()
{
  setCompilingApart(false);
#ifdef CM3_BLOCK_COMPILER
  if (buffer)
    munmap(buffer, bufferSize + linksSize);
  if (writable)
    munmap(writable, bufferSize);
  if (targetLinks)
    munmap(targetLinks, targetLinksSize);
  if (linkLog)
    munmap(linkLog, sizeof(LinkLog));
#endif
}

int32_t CM3BlockCompiler::at(const void *field) const
{
  return int32_t(static_cast<const char *>(field) - static_cast<const char *>(fields.anchor));
}

void CM3BlockCompiler::newLinkGeneration()
{
  if (fields.linkGeneration)
    ++*static_cast<uint64_t *>(const_cast<void *>(fields.linkGeneration));
}

void CM3BlockCompiler::clearLinks()
{
  // (A link's need and target, a target link's target and count: the eight
  // bytes at 8 of either, all ones.)
  static_assert(offsetof(Link, need) == 8 && offsetof(Link, target) == 12 && offsetof(TargetLink, target) == 8 &&
                  offsetof(TargetLink, count) == 12,
                "the fields a clearing makes all ones");
  if (linkLog->count >= linkLogLimit) {
    std::memset(linkArea, 0xFF, linksUsed);
    if (targetLinks) {
      // (Zero serves as none: fresh pages for all.)
      if (madvise(targetLinks, targetLinksSize, MADV_DONTNEED) != 0)
        std::memset(targetLinks, 0, targetLinksSize);
      std::memset(targetLinks, 0xFF, sizeof(TargetLink));
    }
  } else {
    for (uint32_t k = 0; k < linkLog->count; ++k)
      std::memset(reinterpret_cast<uint8_t *>(linkLog->at[k]) + 8, 0xFF, 8);
  }
  linkLog->count = 0;
  clearedGeneration = *static_cast<const uint64_t *>(fields.linkGeneration);
}

void CM3BlockCompiler::dropCode()
{
  ++epoch;
  linksUsed = 0;
  newLinkGeneration();
  // (No block of the table keeps code of an older epoch, so that the code
  // going on into a block needs only see that it has code.  A place made
  // again since holds none already.)
  for (Block *block : withCode) {
    block->compiled = block->compiledCut = nullptr;
    block->compiledResume = block->compiledCutResume = nullptr;
  }
  withCode.clear();
  sharedRoutines.clear();
}

namespace {
bool usesScratch(const D &d);
bool hintedResult(const CM3BlockCompiler::Block &block, const CM3BlockCompiler::BlockEntry &e,
                  const uint32_t *values, uint32_t known, uint32_t &value);
uint32_t writesWhileFlagsOwed(const D &d);

// Of a load of one register of the forms the address hints follow: its
// size, whether it extends the sign, and its address from the registers'
// values (known: which of r0-r14 those hold); false for another form or
// an address that cannot be worked out.
bool hintedLoadAddress(const D &d, const uint32_t *values, uint32_t known, uint32_t &address, uint32_t &size,
                       bool &isSigned)
{
  size = 4;
  isSigned = false;
  bool isRegister = false;
  switch (d.operation) {
  case D::loadWordRegister: isRegister = true; break;
  case D::loadWord: break;
  case D::loadByteRegister: isRegister = true; size = 1; break;
  case D::loadByte: size = 1; break;
  case D::loadSignedByteRegister: isRegister = true; size = 1; isSigned = true; break;
  case D::loadSignedByte: size = 1; isSigned = true; break;
  case D::loadHalfwordRegister: isRegister = true; size = 2; break;
  case D::loadHalfword: size = 2; break;
  case D::loadSignedHalfwordRegister: isRegister = true; size = 2; isSigned = true; break;
  case D::loadSignedHalfword: size = 2; isSigned = true; break;
  default: return false;
  }
  const auto isKnown = [&](uint32_t n) { return n < 15 && ((known >> n) & 1); };
  if (!isKnown(d.rn) || (isRegister && !isKnown(d.rm)))
    return false;
  address = values[d.rn] + (isRegister ? values[d.rm] << d.imm : d.imm);
  return true;
}
} // namespace

struct CM3BlockCompiler::Snapshot
{
  // The registers r0-r14 (the address hints), the bounds of the windows of
  // loadWindowsOf() and CM3BaseSimulator::compiledFlagsInMachine.
  uint32_t registers[15] = {};
  WindowBounds windows[6];
  bool flagsInMachine = false;
  // The block's runs and rounds (see Block::heat), which the machine's
  // thread goes on counting.
  uint32_t heat = 0, rounds = 0;
  // What memory held where the block's loads read as far as the registers
  // show (the address hints of the accesses after them): the machine's
  // memory is not read apart from it.
  struct Word
  {
    uint32_t address, size, value;
  };
  static constexpr uint32_t wordLimit = 32;
  Word words[wordLimit];
  uint32_t wordCount = 0;
  bool wordAt(uint32_t address, uint32_t size, uint32_t &value) const
  {
    for (uint32_t k = 0; k < wordCount; ++k)
      if (words[k].address == address && words[k].size == size) {
        value = words[k].value;
        return true;
      }
    return false;
  }
};

struct CM3BlockCompiler::Prepared
{
  explicit Prepared(int32_t registersAt) : out(registersAt) {}
  // The code, with the entry from another entry on at resumeOffset; the
  // places of the entries in it (see resumeAt and resumeHeld).
  Emitter out;
  size_t resumeOffset = 0;
  uint16_t resumeAt[CM3BaseSimulator::blockLength] = {};
  uint8_t resumeHeld[CM3BaseSimulator::blockLength] = {};
};

// A compile asked for apart: the block (its place in the machine's table,
// which is not made again while the compile is asked for: see forget()),
// the machine as it was then, and (once finished) what was made of it.
struct CM3BlockCompiler::Job
{
  const Block *block = nullptr;
  // The cut code (else the code for a whole budget).
  bool cut = false;
  Snapshot snapshot;
  // How often the block ran since it was asked for (the threads make the
  // one run most first).
  std::atomic<uint32_t> runs{0};
  // (The threads': made there, and whether it has code.)
  std::optional<Prepared> prepared;
  bool made = false;
  std::atomic<bool> finished{false};
};

struct CM3BlockCompiler::Apart
{
  // (The threads': the queue, whether they are to stop, and how many are
  // making one.)
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<Job *> queue;
  bool stop = false;
  uint32_t busy = 0;
  std::vector<std::thread> threads;
  // (The machine's thread's: the compile asked for of each block, and jobs
  // done with, to be asked again.)
  std::unordered_map<const Block *, std::unique_ptr<Job>> asked;
  std::vector<std::unique_ptr<Job>> spare;
  // (At most this many waiting: more are asked for again later; at most
  // this many kept to be asked again; at most about this many asked for.)
  static constexpr size_t queueLimit = 512, spareLimit = 64, askedLimit = 1024;
  // (What was made of a job is let go of by the thread that takes it up
  // next, whose memory it mostly is.)
  void recycle(std::unique_ptr<Job> job)
  {
    if (spare.size() < spareLimit)
      spare.push_back(std::move(job));
  }
};

void CM3BlockCompiler::setCompilingApart(bool on)
{
#ifdef CM3_BLOCK_COMPILER
  if (on && !apart && usable) {
    // (Its threads are started when the first compile is asked for.)
    apart = new Apart;
    heatToCompile = compileThresholdApart;
  } else if (!on && apart) {
    {
      std::lock_guard<std::mutex> lock(apart->mutex);
      apart->stop = true;
    }
    apart->wake.notify_all();
    for (std::thread &thread : apart->threads)
      thread.join();
    delete apart;
    apart = nullptr;
    heatToCompile = compileThreshold;
  }
#else
  (void)on;
#endif
}

void CM3BlockCompiler::startThreads()
{
#ifdef CM3_BLOCK_COMPILER
  Apart *const a = apart;
  // (A thread or a few, leaving the machine's thread a processor.)
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned count = processors > 4 ? 3 : processors > 2 ? processors - 2 : 1;
  for (unsigned t = 0; t < count; ++t) {
    try {
      a->threads.emplace_back([this, a]() {
        std::unique_lock<std::mutex> lock(a->mutex);
        for (;;) {
          a->wake.wait(lock, [a]() { return a->stop || !a->queue.empty(); });
          if (a->stop)
            return;
          // (The block that ran most since it was asked for, the first asked
          // for of those.)
          auto next = a->queue.begin();
          for (auto j = a->queue.begin(); j != a->queue.end(); ++j)
            if ((*j)->runs.load(std::memory_order_relaxed) > (*next)->runs.load(std::memory_order_relaxed))
              next = j;
          Job *const job = *next;
          a->queue.erase(next);
          ++a->busy;
          lock.unlock();
          make(*job);
          lock.lock();
          --a->busy;
          a->idle.notify_all();
        }
      });
    } catch (const std::system_error &) {
      // (Fewer threads, or none: see taken().)
      break;
    }
  }
#endif
}

void CM3BlockCompiler::make(Job &job) const
{
  try {
    job.prepared.emplace(registersAt);
    job.made = job.cut ? prepareCut(*job.block, &job.snapshot, *job.prepared)
                       : prepareCode(*job.block, &job.snapshot, *job.prepared);
  } catch (const std::exception &) {
    // (Out of memory: the handlers run the block.)
    job.made = false;
  }
  job.finished.store(true, std::memory_order_release);
}

void CM3BlockCompiler::finishCompiles()
{
  if (!apart)
    return;
  std::unique_lock<std::mutex> lock(apart->mutex);
  apart->idle.wait(lock, [this]() { return apart->queue.empty() && !apart->busy; });
}

void CM3BlockCompiler::forgetApart(const Block *block)
{
  Apart &a = *apart;
  const auto found = a.asked.find(block);
  if (found == a.asked.end())
    return;
  {
    // (Taken from the queue, else waited for where a thread is making it.)
    std::unique_lock<std::mutex> lock(a.mutex);
    const auto queued = std::find(a.queue.begin(), a.queue.end(), found->second.get());
    if (queued != a.queue.end())
      a.queue.erase(queued);
    else
      a.idle.wait(lock, [&]() { return found->second->finished.load(std::memory_order_acquire); });
  }
  a.recycle(std::move(found->second));
  a.asked.erase(found);
}

std::unique_ptr<CM3BlockCompiler::Job> CM3BlockCompiler::taken(Block &block, bool cut)
{
  Apart &a = *apart;
  const auto found = a.asked.find(&block);
  if (found != a.asked.end() && found->second->cut == cut) {
    Job &job = *found->second;
    if (!job.finished.load(std::memory_order_acquire)) {
      job.runs.fetch_add(1, std::memory_order_relaxed);
      return nullptr;
    }
    std::unique_ptr<Job> done = std::move(found->second);
    a.asked.erase(found);
    return done;
  }
  // Asked for now, in place of a compile asked for before of the block's
  // other code.
  if (found != a.asked.end())
    forgetApart(&block);
  // (Past the limit, the code made of the blocks not run since it was
  // asked for is dropped: they are asked for again where they run again.)
  if (a.asked.size() >= Apart::askedLimit)
    for (auto k = a.asked.begin(); k != a.asked.end();) {
      if (k->second->finished.load(std::memory_order_acquire)) {
        a.recycle(std::move(k->second));
        k = a.asked.erase(k);
      } else {
        ++k;
      }
    }
  std::unique_ptr<Job> job;
  if (a.spare.empty()) {
    job.reset(new Job);
  } else {
    job = std::move(a.spare.back());
    a.spare.pop_back();
    job->finished.store(false, std::memory_order_relaxed);
    job->runs.store(0, std::memory_order_relaxed);
    job->made = false;
  }
  job->block = &block;
  job->cut = cut;
  Snapshot &snapshot = job->snapshot;
  std::memcpy(snapshot.registers, knownRegisters, sizeof snapshot.registers);
  const std::array<LoadWindow, 6> windows = loadWindowsOf(fields);
  for (size_t w = 0; w < windows.size(); ++w)
    snapshot.windows[w] = windows[w].bounds();
  snapshot.flagsInMachine = static_cast<const CM3BaseSimulator *>(fields.anchor)->compiledFlagsInMachine;
  snapshot.heat = block.heat;
  snapshot.rounds = block.rounds;
  {
    // The words the loads would read, following the registers along the
    // block as the translation's hints do (a word it finds nothing for
    // gives no hint, which only costs a test of another window).
    uint32_t values[15], known = 0x7FFF;
    std::memcpy(values, knownRegisters, sizeof values);
    snapshot.wordCount = 0;
    for (uint32_t i = 0; i < block.count; ++i) {
      const BlockEntry &e = block.entries[i];
      uint32_t address = 0, size = 0, value = 0;
      bool isSigned = false, loaded = false;
      uint32_t word = 0;
      if (snapshot.wordCount < Snapshot::wordLimit &&
          hintedLoadAddress(e.d, values, known, address, size, isSigned) &&
          windowWord(windows, address, size, word)) {
        snapshot.words[snapshot.wordCount++] = {address, size, word};
        value = isSigned ? simarith::signExtend32(word, 8 * size) : word;
        loaded = true;
      }
      const uint32_t rd = e.d.rd;
      uint32_t result = 0;
      const bool worked = rd < 15 && hintedResult(block, e, values, known, result);
      uint32_t writes = writesWhileFlagsOwed(e.d);
      if (writes == ~0u && (e.d.operation == D::branch || e.d.operation == D::branchConditional ||
                            e.d.operation == D::compareBranchZero || e.d.operation == D::ifThen))
        writes = 0;
      known &= ~writes;
      if (!(e.flags & CM3BaseSimulator::inIT) && rd < 15 && writes == 1u << rd && (worked || loaded)) {
        values[rd] = loaded ? value : result;
        known |= 1u << rd;
      }
    }
  }
  if (a.threads.empty())
    startThreads();
  if (a.threads.empty()) {
    // (No thread to be had: made at once.)
    make(*job);
    return job;
  }
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    if (a.queue.size() >= Apart::queueLimit) {
      a.recycle(std::move(job));
      return nullptr;
    }
    a.queue.push_back(job.get());
  }
  a.asked[&block] = std::move(job);
  a.wake.notify_one();
  return nullptr;
}

bool CM3BlockCompiler::collect(Block &block, void *&code)
{
  std::unique_ptr<Job> job = taken(block, false);
  if (!job)
    return false;
  newLinkGeneration();
  resumeCode = nullptr;
  code = job->made ? installCode(*job->prepared) : nullptr;
  apart->recycle(std::move(job));
  return true;
}

bool CM3BlockCompiler::collectCut(Block &block)
{
  std::unique_ptr<Job> job = taken(block, true);
  if (!job)
    return false;
  const bool made = job->made ? installCut(block, *job->prepared) : noCut(block);
  apart->recycle(std::move(job));
  return made;
}

void *CM3BlockCompiler::compile(const Block &block)
{
  resumeCode = nullptr;
  Prepared made(registersAt);
  return prepareCode(block, nullptr, made) ? installCode(made) : nullptr;
}

void *CM3BlockCompiler::installCode(Prepared &made)
{
#ifdef CM3_BLOCK_COMPILER
  std::memcpy(resumeAt, made.resumeAt, sizeof resumeAt);
  std::memcpy(resumeHeld, made.resumeHeld, sizeof resumeHeld);
  uint8_t *const code = place(made.out);
  if (!code)
    return nullptr;
  ++compiled;
  countedLeft = made.out.countsLeft;
  resumeCode = code + made.resumeOffset;
  return code;
#else
  (void)made;
  return nullptr;
#endif
}

bool CM3BlockCompiler::prepareCode(const Block &block, const Snapshot *snapshot, Prepared &prepared) const
{
#ifdef CM3_BLOCK_COMPILER
  if (!usable || !compilable(block))
    return false;
  // A first translation finds which flags each entry reads and writes and
  // where the block may be left; the second leaves out the flag writes
  // that nothing can see.
  FlagPlan plan;
  Copies copies;
  // Whether the block loops back to its start and, where the runs before
  // it was compiled were counted, those went round again at least once each
  // on the whole: where the rounds are few, each run loading and storing
  // copies of registers that only a few of its instructions use costs more
  // than the copies save.
  const uint32_t heat = snapshot ? snapshot->heat : block.heat, rounds = snapshot ? snapshot->rounds : block.rounds;
  const bool goesRound = loopsBack(block) && (!heat || rounds >= heat || innerLoop(block));
  // (The runs of word accesses, the same for every translation that has
  // them.)
  AccessRuns runs;
  if (fields.runHost)
    findAccessRuns(block, innerLoop(block), runs);
  Analysis found;
  if (!analyse(block, goesRound, plan, copies, found, &runs, snapshot))
    return false;
  const uint32_t extraUses = found.extraUses, extraCount = found.extraCount, flagWrites = found.flagWrites;
  // More than seven in use: the code keeps the flags in the machine where
  // it can, for three more copies (else the first seven), where the uses of
  // those three outnumber the flags its translations write, each of which
  // is then a store to the machine.
  Copies plainCopies = copies;
  for (uint32_t k = kPlainCopies; k < kCopies; ++k)
    plainCopies.arm[k] = -1;
  const bool flagsInMachine =
    snapshot ? snapshot->flagsInMachine : static_cast<const CM3BaseSimulator *>(fields.anchor)->compiledFlagsInMachine;
  // (A block that does not go round loads and stores its extra copies at
  // each run: they pay where their uses outnumber its flag writes and
  // those loads and stores together.)
  const bool goesRoundOrInner = goesRound || innerLoop(block);
  if (!flagsInMachine && extraUses <= flagWrites + (goesRoundOrInner ? 0 : 2 * extraCount))
    copies = plainCopies;
  // The flags something may read after each entry; in aheadPlan, with the
  // conditional branches forward that the code for a whole budget is likely
  // to make as jumps to the entry they go to (see forwardEntry in
  // translate(): no floating-point operations, IT blocks or translations
  // with scratch registers up to them, nor a run of accesses tested across
  // them).
  FlagPlan aheadPlan;
  {
    const bool anyFloat = hasFloat(block);
    bool plainUpTo = true;
    uint32_t aheadTo[CM3BaseSimulator::blockLength + 1] = {};
    for (uint32_t i = 0; i < block.count && !anyFloat; ++i) {
      const BlockEntry &e = block.entries[i];
      plainUpTo = plainUpTo && !(e.flags & CM3BaseSimulator::inIT) && !usesScratch(e.d);
      if (!plainUpTo)
        break;
      if (!(e.d.operation == D::branchConditional && e.d.x < 14) && e.d.operation != D::compareBranchZero)
        continue;
      const uint32_t target = e.address + 4 + e.d.imm;
      uint32_t m = i + 2;
      while (m < block.count && block.entries[m].address < target)
        ++m;
      BitSelect unused;
      if (target <= e.address || m >= block.count || block.entries[m].address != target ||
          (block.entries[m].flags & CM3BaseSimulator::inIT) || bitSelect(block, m, unused))
        continue;
      bool crossed = false;
      for (uint32_t t = m; t < block.count; ++t)
        crossed = crossed || (runs.first[t] >= 0 && uint32_t(runs.first[t]) < m);
      if (!crossed)
        aheadTo[i] = m;
    }
    // (plan's flags live after each entry are the analysis's.)
    // (Such a branch reads only the flags of its condition: the way to the
    // entry it goes to puts none but those live there.)
    aheadPlan = plan;
    for (uint32_t i = 0; i < block.count; ++i) {
      aheadPlan.jumpsAhead[i] = aheadTo[i] != 0;
      const D &b = block.entries[i].d;
      if (aheadTo[i])
        aheadPlan.reads[i] = b.operation == D::compareBranchZero ? 0 : conditionReads(b.x);
    }
    findLive(block, aheadPlan, aheadTo);
  }
  // The block's code for a whole budget.
  Emitter &out = prepared.out;
  Entries mainEntries;
  bool made = false;
  for (bool again = false; !made; again = true) {
    if (again) {
      // (Code that needs the flags in their registers: the seven copies.)
      if (copies.arm[kPlainCopies] < 0)
        break;
      copies = plainCopies;
    }
    // Made again without what the code could not take after all: rounds
    // that could not owe the flags to the ways out before their setter
    // (made again putting them), jumps forward that their entry could not
    // take (made again leaving the block there), and first of all the plan
    // of flags that took a branch to jump forward that could not (made
    // again with the plan of every branch leaving the block).
    const auto makeAgain = [&](bool headOwing, bool forwardJumps) {
      for (const bool aheadFlags : {true, false}) {
        out = Emitter(registersAt);
        out.headOwing = headOwing;
        out.forwardJumps = forwardJumps;
        out.aheadFlags = aheadFlags && forwardJumps;
        mainEntries = Entries();
        made = translate(block, out, out.aheadFlags ? aheadPlan : plan, false, false, copies, &mainEntries, &runs,
                         snapshot);
        if (!made || !out.broken || !out.aheadMissed)
          break;
      }
    };
    makeAgain(true, true);
    if (made && out.broken && out.headOwed)
      makeAgain(false, true);
    if (made && out.broken && out.forwardJumped)
      makeAgain(out.headOwing, false);
    if (made && out.broken && out.headOwed)
      makeAgain(false, false);
    made = made && !out.broken;
  }
  if (!made)
    return false;
  {
    // Once more without the stores to the file of the writes through copies
    // that a later write replaces before anything can read the file (the
    // code for a whole budget only: the other may stop at every entry).
    // (The ways out to the handlers store the words they leave unstored
    // themselves: no barrier.  In a block that loops back to its start, a
    // round's last write of a word the next round writes again before
    // anything reads the file is left to the ways out of the loop.)
    uint32_t carried = 0;
    uint32_t innerCarried = 0;
    const std::vector<bool> dead =
      Emitter::dead(out.events, out.aheadLabel, out.aheadAlways, out.aheadTerminal, out.aheadStoresFirst, out.writes,
                    out.loopHead, carried, out.innerHead, innerCarried);
    if (std::find(dead.begin(), dead.end(), true) != dead.end()) {
      Emitter lean(registersAt);
      lean.headOwing = out.headOwing;
      lean.forwardJumps = out.forwardJumps;
      lean.deadWrites = dead;
      lean.loopCarried = carried;
      lean.innerCarried = innerCarried;
      Entries leanEntries;
      lean.aheadFlags = out.aheadFlags;
      if (translate(block, lean, lean.aheadFlags ? aheadPlan : plan, false, false, copies, &leanEntries, &runs,
                    snapshot) &&
          !lean.broken &&
          lean.writes == out.writes && lean.events == out.events) {
        out = std::move(lean);
        mainEntries = leanEntries;
      }
    }
  }
  // The entry from another entry on (into the code for a whole budget
  // only: the cut code is made on its own, when a budget first ends in the
  // block).
  endPrepared(block, prepared, copies, mainEntries);
  return true;
#else
  (void)block;
  (void)snapshot;
  (void)prepared;
  return false;
#endif
}

void CM3BlockCompiler::endPrepared(const Block &block, Prepared &prepared, const Copies &copies,
                                   const Entries &entries) const
{
  Emitter &out = prepared.out;
  prepared.resumeOffset = (out.code.size() + 15) & ~size_t(15);
  out.code.resize(prepared.resumeOffset, 0xCC);
  {
    Emitter entry(registersAt);
    resumeEntry(entry, copies);
    out.code.append(entry.code.begin(), entry.code.end());
  }
  for (uint32_t i = 1; i < block.count; ++i) {
    const bool there = entries.at[i] && entries.at[i] < 0x10000;
    prepared.resumeAt[i] = there ? uint16_t(entries.at[i]) : 0;
    prepared.resumeHeld[i] = there ? entries.held[i] : 0;
  }
}

bool CM3BlockCompiler::analyse(const Block &block, bool goesRound, FlagPlan &plan, Copies &copies,
                               Analysis &found, const AccessRuns *runs, const Snapshot *snapshot) const
{
#ifdef CM3_BLOCK_COMPILER
  Emitter analysis(registersAt);
  if (!translate(block, analysis, plan, true, false, copies, nullptr, runs, snapshot))
    return false;
  // The registers the code reads and writes most (at least 3 times, or
  // once in a block that goes round from its start and uses no scratch
  // registers, where the copies are loaded once for all its rounds) get
  // copies in host registers.
  const uint32_t least = goesRound && !analysis.scratchUses ? 1 : 3;
  uint32_t order[15];
  for (uint32_t n = 0; n < 15; ++n)
    order[n] = n;
  std::stable_sort(order, order + 15,
                   [&](uint32_t a, uint32_t b) { return analysis.uses[a] > analysis.uses[b]; });
  for (uint32_t k = 0; k < kCopies; ++k)
    if (analysis.uses[order[k]] >= least)
      copies.arm[k] = int8_t(order[k]);
  found = Analysis();
  for (uint32_t k = kPlainCopies; k < kCopies; ++k)
    if (copies.arm[k] >= 0) {
      found.extraUses += analysis.uses[copies.arm[k]];
      ++found.extraCount;
    }
  found.flagWrites = analysis.flagWrites;
  findLive(block, plan, nullptr);
  return true;
#else
  (void)block;
  (void)goesRound;
  (void)plan;
  (void)copies;
  (void)found;
  (void)runs;
  (void)snapshot;
  return false;
#endif
}

void CM3BlockCompiler::findLive(const Block &block, FlagPlan &p, const uint32_t *aheadTo)
{
  // (liveIn: those live before each entry, for the branches to it.)
  uint8_t liveIn[CM3BaseSimulator::blockLength + 1] = {};
  uint32_t live = allFlags;
  for (uint32_t i = block.count; i-- > 0;) {
    const uint32_t after = aheadTo && p.jumpsAhead[i] ? live | liveIn[aheadTo[i]]
                           : p.leaves[i]              ? uint32_t(allFlags)
                                                      : live;
    p.liveAfter[i] = uint8_t(after);
    p.livePast[i] = uint8_t(live);
    const uint32_t writes = (block.entries[i].flags & CM3BaseSimulator::inIT) ? 0 : p.writes[i];
    live = (after & ~writes) | p.reads[i] | (p.sideExit[i] ? allFlags : 0);
    liveIn[i] = uint8_t(live);
  }
}

void CM3BlockCompiler::resumeEntry(Emitter &entry, const Copies &copies) const
{
#ifdef CM3_BLOCK_COMPILER
  // The prologue of the block's start, eax := the held word, r12d the
  // budget less the bias (the count, into the code for a whole budget of
  // a block that counts what is left), the copies loaded, then on at the
  // target.
  entry.push(RBX);
  entry.push(RBP);
  entry.push(R13);
  entry.push(R14);
  entry.push(kLeft);
  entry.push(R15);
  entry.push(RDX); // (the budget)
  entry.pushZero();
  entry.push(RDX); // (the steps left)
  entry.registerForm(0x89, true, RDI, RBX); // mov rbx, rdi
  entry.registerForm(0x89, true, RSI, RBP); // mov rbp, rsi
  entry.indexedForm(0x8B, RAX, kRegisters, R8, 0); // mov eax, [rbp + r8 + registersAt]
  entry.load(kNZ, kMachine, at(fields.deferredN));
  entry.load(kC, kMachine, at(fields.deferredC));
  entry.load(kV, kMachine, at(fields.deferredV));
  entry.move(kLeft, RDX);
  entry.arithmetic(SUB, kLeft, R9);
  // (Where the code keeps the flags in the machine, as they are here: the
  // copies in r8, r10 and r11 too.)
  for (uint32_t k = 0; k < kCopies; ++k)
    if (copies.arm[k] >= 0)
      entry.loadCopy(kCacheHosts[k], reg(uint32_t(copies.arm[k])));
  entry.jumpTo(RCX);
#else
  (void)entry;
  (void)copies;
#endif
}

void CM3BlockCompiler::logAddress(Emitter &out, int value, int counter) const
{
#ifdef CM3_BLOCK_COMPILER
  const uint32_t log = uint32_t(reinterpret_cast<uintptr_t>(linkLog));
  out.absoluteForm(0x8B, false, counter, log + offsetof(LinkLog, count));
  out.arithmeticImmediate(CMP, counter, linkLogLimit);
  const size_t full = out.jump(AE);
  out.absoluteIndexedForm(0x89, true, value, counter, 3, log + offsetof(LinkLog, at));
  out.arithmeticImmediate(ADD, counter, 1);
  out.absoluteForm(0x89, false, counter, log + offsetof(LinkLog, count));
  out.bind(full);
#else
  (void)out;
  (void)value;
  (void)counter;
#endif
}

void CM3BlockCompiler::chainedBlockTests(Emitter &out, int scratch, std::vector<size_t> &misses,
                                         bool barriers) const
{
#ifdef CM3_BLOCK_COMPILER
  out.load64(scratch, RAX, int32_t(offsetof(Block, stamp)));
  out.compare64Memory(scratch, kMachine, at(fields.chainStamp));
  misses.push_back(barriers ? out.jump(NE) : out.jumpOnly(NE));
  out.load64(RDX, RAX, int32_t(offsetof(Block, compiled)));
  out.registerForm(0x85, true, RDX, RDX);
  misses.push_back(barriers ? out.jump(E) : out.jumpOnly(E));
#else
  (void)out;
  (void)scratch;
  (void)misses;
  (void)barriers;
#endif
}

void CM3BlockCompiler::makeRoutine(uint32_t key, Emitter &out) const
{
#ifdef CM3_BLOCK_COMPILER
  if (key == linkRoutine) {
    // The way on into the next block from an exit to a known target (PC
    // set to it) whose link does not hold: called with rax the table's
    // place of the target, rsi the exit's link and ecx the
    // entry the exit leaves from (the steps before it).  Where that block
    // starts there, matches memory (the chain's stamp), has code and lies
    // in the chain's span, the link is made (logged where it was clear),
    // and the code goes on into it while the budget holds a step: into its
    // code for a whole budget, else its cut code, where that is made.
    // Else back (eax, rcx, rdx, rsi and rdi lost).
    const int32_t chainBase = at(fields.chainBase), chainSpan = at(fields.chainSpan);
    std::vector<size_t> back;
    out.load64(RAX, RAX, 0);
    out.registerForm(0x85, true, RAX, RAX); // test rax, rax (none made there)
    back.push_back(out.jumpOnly(E));
    out.load(RDX, kRegisters, reg(15));
    out.arithmeticMemory(CMP, RDX, RAX, int32_t(offsetof(Block, start)));
    back.push_back(out.jumpOnly(NE));
    out.arithmeticMemory(SUB, RDX, kMachine, chainBase);
    out.arithmeticMemory(CMP, RDX, kMachine, chainSpan);
    back.push_back(out.jumpOnly(A));
    chainedBlockTests(out, RDX, back, false);
    out.loadByte(RDI, RAX, int32_t(offsetof(Block, count)));
    // The link, in the log where it was clear.
    out.compareMemoryImmediate(RSI, int32_t(offsetof(Link, need)), ~0u);
    const size_t logged = out.jumpOnly(NE);
    out.push(RAX);
    logAddress(out, RSI, RAX);
    out.pop(RAX);
    out.bind(logged);
    out.add64Immediate(RDX, prologueBytes);
    out.memoryForm(0x89, true, RDX, RSI, int32_t(offsetof(Link, code)), false, false);
    out.arithmetic(ADD, RDI, RCX);
    out.memoryForm(0x89, false, RDI, RSI, int32_t(offsetof(Link, need)), false, false);
    out.arithmetic(SUB, RDI, RCX);
    // (The steps the budget leaves it.)
    out.move(RSI, kLeft);
    out.arithmetic(SUB, RSI, RCX);
    back.push_back(out.jumpOnly(E));
    out.arithmetic(CMP, RSI, RDI);
    const size_t fits = out.jumpOnly(AE);
    out.load64(RDX, RAX, int32_t(offsetof(Block, compiledCut)));
    out.registerForm(0x85, true, RDX, RDX);
    back.push_back(out.jumpOnly(E));
    out.add64Immediate(RDX, prologueBytes);
    out.bind(fits);
    out.move(kLeft, RSI);
    out.add64Immediate(RSP, 8); // (the way back)
    out.jumpTo(RDX);
    for (size_t jump : back)
      out.bind(jump);
    out.byte(0xC3); // ret
    return;
  }
  // Called with the address in eax, or its offset from the base of the
  // window it was rebuilt from in ecx; returns with carry set, rdx the
  // window's data and rcx the offset in it where a window holds the access,
  // else carry clear (eax, rcx and rdx lost either way).
  const int32_t rebuiltFrom = int32_t(key & 7) - 1;
  const uint32_t alignment = 1u << ((key >> 3) & 3);
  const bool anyAlignment = ((key >> 5) & 1) != 0;
  const uint32_t count = (key >> 6) & 7;
  const std::array<LoadWindow, 6> windows = loadWindowsOf(fields);
  if (rebuiltFrom >= 0) {
    out.move(RAX, RCX);
    out.arithmeticMemory(ADD, RAX, kMachine, at(windows[size_t(rebuiltFrom)].base));
  }
  // (As the tests the code makes in line for the other forms: where the
  // test in line was folded, the first window is the one it tested, and an
  // aligned address that missed it starts from the next one.)
  std::vector<size_t> misses;
  size_t aligned = SIZE_MAX;
  uint32_t from = 0;
  if (alignment > 1) {
    out.testImmediate(RAX, alignment - 1);
    if (anyAlignment) {
      aligned = out.jumpOnly(E);
      out.testMemoryImmediate(kMachine, at(fields.ccr), 0x8u);
      misses.push_back(out.jumpOnly(NE));
    } else {
      misses.push_back(out.jumpOnly(NE));
      from = 1;
    }
  }
  for (uint32_t k = from; k < count; ++k) {
    if (k == 1 && aligned != SIZE_MAX) {
      out.bind(aligned);
      aligned = SIZE_MAX;
    }
    const LoadWindow &w = windows[(key >> (9 + 3 * k)) & 7];
    out.move(RCX, RAX);
    out.arithmeticMemory(SUB, RCX, kMachine, at(w.base));
    out.arithmeticMemory(CMP, RCX, kMachine, at(w.span));
    const size_t next = out.jumpOnly(AE);
    out.load64(RDX, kMachine, at(w.data));
    out.byte(0xC3); // ret (carry set by the compare)
    out.bind(next);
  }
  if (aligned != SIZE_MAX)
    out.bind(aligned);
  for (size_t jump : misses)
    out.bind(jump);
  out.byte(0xC3); // ret (carry clear: by the test, or the last compare)
#else
  (void)key;
  (void)out;
#endif
}

namespace {

// The routine of key in routines (key, offset), nullptr: none.
const std::pair<uint32_t, uint32_t> *routineAt(const std::vector<std::pair<uint32_t, uint32_t>> &routines,
                                               uint32_t key)
{
  for (const std::pair<uint32_t, uint32_t> &r : routines)
    if (r.first == key)
      return &r;
  return nullptr;
}

} // namespace

void CM3BlockCompiler::prepare(size_t end, size_t linksEnd)
{
#if defined(CM3_BLOCK_COMPILER) && defined(MADV_POPULATE_WRITE)
  // (Errors are of no account: a page not mapped in ahead faults in as it
  // is used.)
  const size_t stretch = size_t(64) << 10;
  if (writable && end > codeMapped) {
    const size_t to = std::min(bufferSize, (end + stretch - 1) & ~(stretch - 1));
    madvise(writable + codeMapped, to - codeMapped, MADV_POPULATE_WRITE);
    madvise(buffer + codeMapped, to - codeMapped, MADV_POPULATE_READ);
    codeMapped = to;
  }
  if (linksEnd > linksMapped) {
    const size_t to = std::min(linksSize, (linksEnd + stretch - 1) & ~(stretch - 1));
    madvise(linkArea + linksMapped, to - linksMapped, MADV_POPULATE_WRITE);
    linksMapped = to;
  }
#else
  (void)end;
  (void)linksEnd;
#endif
}

uint8_t *CM3BlockCompiler::place(const Emitter &out)
{
#ifdef CM3_BLOCK_COMPILER
  // (Each block's place starts a line; its code starts lead bytes into it,
  // so that what follows the prologue, where the block's loop goes round
  // and the blocks going on into it enter, starts a line too, wherever the
  // code of the blocks compiled before it happened to end.)
  const size_t lead = (kCodeAlignment - prologueBytes % kCodeAlignment) % kCodeAlignment;
  const size_t size = (lead + out.code.size() + kCodeAlignment - 1) & ~size_t(kCodeAlignment - 1);
  const size_t linkBytes = size_t(out.links) * sizeof(Link);
  if (size > bufferSize || linkBytes > linksSize)
    return nullptr;
  // Before it, the routines its code calls that this epoch has not made
  // yet (added: their keys and offsets from the lines they start).
  Emitter shared(registersAt);
  std::vector<std::pair<uint32_t, uint32_t>> added;
  const auto routinesMissing = [&]() {
    shared = Emitter(registersAt);
    added.clear();
    for (const Emitter::RoutineUse &use : out.routineUses) {
      if (routineAt(sharedRoutines, use.key) || routineAt(added, use.key))
        continue;
      shared.code.resize((shared.code.size() + 15) & ~size_t(15), 0xCC);
      added.push_back({use.key, uint32_t(shared.code.size())});
      makeRoutine(use.key, shared);
    }
    return (shared.code.size() + kCodeAlignment - 1) & ~size_t(kCodeAlignment - 1);
  };
  size_t sharedSize = routinesMissing();
  if (used + sharedSize + size > bufferSize || linksUsed + linkBytes > linksSize) {
    // Full: everything compiled so far is dropped (an older epoch's code
    // never runs again).
    dropCode();
    used = 0;
    sharedSize = routinesMissing();
    if (sharedSize + size > bufferSize)
      return nullptr;
  }
  const long page = sysconf(_SC_PAGESIZE);
  const size_t pageSize = page > 0 ? size_t(page) : 4096;
  uint8_t *const first = buffer + (used & ~(pageSize - 1));
  uint8_t *const last = buffer + ((used + sharedSize + size + pageSize - 1) & ~(pageSize - 1));
  if (!writable && mprotect(first, size_t(last - first), PROT_READ | PROT_WRITE) != 0) {
    usable = false;
    return nullptr;
  }
  prepare(used + sharedSize + size, linksUsed + linkBytes);
  // (Where code runs, and where it is written.)
  uint8_t *const routines = buffer + used;
  uint8_t *const putRoutines = writable ? writable + used : routines;
  std::memset(putRoutines, 0xCC, sharedSize);
  if (shared.code.size())
    std::memcpy(putRoutines, shared.code.data(), shared.code.size());
  for (const std::pair<uint32_t, uint32_t> &r : added)
    sharedRoutines.push_back({r.first, uint32_t(used + r.second)});
  used += sharedSize;
  uint8_t *const code = buffer + used + lead;
  uint8_t *const put = writable ? writable + used + lead : code;
  std::memset(put - lead, 0xCC, lead);
  std::memcpy(put, out.code.data(), out.code.size());
  // The exits' links, none made yet: every field all ones (more steps than
  // any budget leaves, no target).
  uint8_t *const links = linkArea + linksUsed;
  std::memset(links, 0xFF, linkBytes);
  linksUsed += linkBytes;
  for (Emitter::LinkUse use : out.linkUses) {
    const int64_t disp = (links + size_t(use.link) * sizeof(Link) + use.field) - (code + use.at + 4);
    const int32_t rel = int32_t(disp);
    std::memcpy(put + use.at, &rel, 4);
  }
  for (const Emitter::RoutineUse &use : out.routineUses) {
    const int32_t rel = int32_t((buffer + routineAt(sharedRoutines, use.key)->second) - (code + use.at + 4));
    std::memcpy(put + use.at, &rel, 4);
  }
  if (!writable && mprotect(first, size_t(last - first), PROT_READ | PROT_EXEC) != 0) {
    usable = false;
    dropCode();
    return nullptr;
  }
  used += size;
  return code;
#else
  (void)out;
  return nullptr;
#endif
}

bool CM3BlockCompiler::compileCut(Block &block)
{
  Prepared made(registersAt);
  return prepareCut(block, nullptr, made) ? installCut(block, made) : noCut(block);
}

bool CM3BlockCompiler::prepareCut(const Block &block, const Snapshot *snapshot, Prepared &prepared) const
{
#ifdef CM3_BLOCK_COMPILER
  // (It may end the block after any entry: every flag is seen there.  It
  // keeps no extra copies, and goes round only while the budget lasts.)
  FlagPlan plan;
  Copies copies;
  Analysis found;
  Emitter &cut = prepared.out;
  Entries cutEntries;
  bool made = usable && analyse(block, loopsBack(block), plan, copies, found, nullptr, snapshot);
  if (made) {
    for (uint32_t k = kPlainCopies; k < kCopies; ++k)
      copies.arm[k] = -1;
    std::memset(plan.liveAfter, allFlags, sizeof plan.liveAfter);
    made = translate(block, cut, plan, false, true, copies, &cutEntries, nullptr, snapshot) && !cut.broken;
  }
  if (!made)
    return false;
  endPrepared(block, prepared, copies, cutEntries);
  return true;
#else
  (void)block;
  (void)snapshot;
  (void)prepared;
  return false;
#endif
}

bool CM3BlockCompiler::noCut(Block &block)
{
  // (As a block whose code cannot be made: the handlers run it.)
  block.compiled = nullptr;
  block.compiledResume = nullptr;
  newLinkGeneration();
  return false;
}

bool CM3BlockCompiler::installCut(Block &block, Prepared &made)
{
#ifdef CM3_BLOCK_COMPILER
  const uint32_t was = epoch;
  uint8_t *const code = place(made.out);
  if (!code || epoch != was)
    return false;
  ++cutsCompiled;
  block.compiledCut = code;
  block.compiledCutResume = code + made.resumeOffset;
  for (uint32_t i = 1; i < block.count; ++i) {
    block.resumeAt[1][i] = made.resumeAt[i];
    block.resumeHeld[1][i] = made.resumeHeld[i];
  }
  return true;
#else
  (void)block;
  (void)made;
  return false;
#endif
}

namespace {

// The register fields of an operation that name registers the translation
// reads or writes in the register file as they stand (PC is not kept
// there while blocks run): rd 1, rn 2, rm 4; -1: an operation without a
// translation.
int plainFields(uint32_t operation)
{
  switch (operation) {
  case D::shiftImmediate: case D::addRegister: case D::subtractRegister: case D::addImmediate:
  case D::subtractImmediate: case D::moveImmediate: case D::compareImmediate: case D::dataProcessing16:
  case D::extend16: case D::adjustStack: case D::dataImmediate: case D::branch: case D::branchConditional:
  case D::branchLink: case D::noOperation: case D::multiply32: case D::divide: case D::countLeadingZeros:
  case D::ifThen:
    return 0; // (none, or r0-r12 and LR only)
  case D::addToPC: case D::moveWide: case D::loadLiteral:
    return 1;
  case D::compareBranchZero: case D::loadMultiple: case D::storeMultiple:
    return 2;
  case D::addToRegister: case D::loadWord: case D::loadByte: case D::loadSignedByte: case D::loadHalfword:
  case D::loadSignedHalfword: case D::storeWord: case D::storeByte: case D::storeHalfword:
  case D::transferIndexed:
    return 3;
  case D::dataShifted: case D::branchExchange:
    return 4;
  case D::extend32: case D::bitField:
    return 5;
  case D::reverse: case D::multiplyLong: case D::shiftRegister:
    return 0; // (r0-r12 and LR only)
  case D::transferDual:
    return 2;
  case D::multiplyHalfwords:
  case D::floatTransfer:
  case D::floatOperation:
  case D::floatMultiple:
  case D::floatUnconditional:
    return 0; // (as the classifier made them; rn may be PC, in floatMultiple for a double's VLDR only)
  case D::mediaOperation:
    return 0; // (r0-r12 and LR only)
  case D::tableBranch:
    return 4; // (rn may be PC)
  case D::exclusive:
    return 3; // (rd and y r0-r12)
  case D::addHigh: case D::moveHigh: case D::compareHigh: case D::loadWordRegister: case D::loadByteRegister:
  case D::loadSignedByteRegister: case D::loadHalfwordRegister: case D::loadSignedHalfwordRegister:
  case D::storeWordRegister: case D::storeByteRegister: case D::storeHalfwordRegister:
    return 7;
  default:
    return -1;
  }
}

// The processor operations (CM3DecodedInstruction::mediaOperation) whose
// code is made in line: every one (the DSP multiplies, the SIMD adds and
// subtracts, the saturations, PKH, SEL, USAD8(A), the dual extends), from
// eax, ecx, edx and xmm0-xmm1, the SIMD adds and subtracts with esi and edi
// too (inlineMediaScratch); MRS and MSR of APSR (the deferred flags, Q and
// GE) and MRS of IPSR.
bool inlineMedia(uint32_t hook, uint32_t)
{
  return hook <= 21;
}
// The SIMD adds and subtracts of whole lanes without halving or crossing
// (S, Q, U, UQ with ADD8, SUB8, ADD16, SUB16): SSE2 lane operations.
bool simdLanes(uint32_t hook, uint32_t packed)
{
  const uint32_t prefix = packed & 31, op = (packed >> 5) & 31;
  return hook == 14 && prefix != 2 && prefix != 5 && (op == 0 || op == 1 || op == 3 || op == 4);
}
bool inlineMediaScratch(uint32_t hook, uint32_t packed) { return hook == 14 && !simdLanes(hook, packed); }

// How the flags an entry set can be had again later from registers: the
// subtraction (or addition) of b (a register, or imm) from a's value plus
// adjust, while neither a nor b is written.
struct FlagRecipe
{
  bool addition = false, byImmediate = true;
  // The operation's result is a's value (rd = rn), whose test gives N and Z.
  bool resultInA = false;
  uint32_t a = 0, b = 0, imm = 0, adjust = 0;
  // (b's value then from b's plus this, where b has moved since.)
  uint32_t adjustB = 0;
  // (b's value from the frame's saved word instead, where the round saves
  // it there at the setter: the entries after it write b otherwise.)
  bool bSaved = false;
  // The flags still to be put from it (flagBit*).
  uint8_t owed = 0;
};

// The recipe of an entry of a form setsFlagsOnHost() accepts (false: its
// flags cannot be had again from its registers).
bool recipeOf(const D &d, FlagRecipe &r)
{
  r = FlagRecipe();
  switch (d.operation) {
  case D::compareImmediate:
    r.a = d.rn;
    r.imm = d.imm;
    return d.rn < 15;
  case D::addImmediate:
  case D::subtractImmediate:
    r.addition = d.operation == D::addImmediate;
    r.a = d.rn;
    r.imm = d.imm;
    // (rd = rn: rn's value before it again from rd's.)
    if (d.rd == d.rn) {
      r.adjust = r.addition ? 0u - d.imm : d.imm;
      r.resultInA = true;
    }
    return d.rn < 15 && d.rd < 15;
  case D::addRegister:
  case D::subtractRegister:
    r.addition = d.operation == D::addRegister;
    r.byImmediate = false;
    r.a = d.rn;
    r.b = d.rm;
    return d.rd != d.rn && d.rd != d.rm && d.rn < 15 && d.rm < 15 && d.rd < 15;
  case D::compareHigh:
    r.byImmediate = false;
    r.a = d.rn;
    r.b = d.rm;
    return d.rn < 15 && d.rm < 15;
  case D::dataProcessing16:
    r.addition = d.x == 11;
    r.byImmediate = false;
    r.a = d.rd;
    r.b = d.rm;
    return (d.x == 10 || d.x == 11) && d.rd < 15 && d.rm < 15;
  case D::dataImmediate:
  case D::dataShifted: {
    const uint32_t op = d.x & 15;
    r.addition = op == 8;
    r.a = d.rn;
    if (d.operation == D::dataImmediate) {
      r.imm = d.imm;
    } else {
      // (rm as it stands only: LSL #0.)
      if (d.imm)
        return false;
      r.byImmediate = false;
      r.b = d.rm;
      if (d.rm >= 15 || d.rm == d.rd)
        return false;
    }
    if (d.rd == d.rn) {
      if (!r.byImmediate)
        return false;
      r.adjust = r.addition ? 0u - d.imm : d.imm;
      r.resultInA = true;
    }
    return d.y && (op == 8 || op == 13) && d.rn < 15 && (d.rd < 13 || d.rd == 14 || d.rd == 15);
  }
  default:
    return false;
  }
}

// Whether two recipes are of the same operation on the same registers.
bool sameOperation(const FlagRecipe &x, const FlagRecipe &y)
{
  return x.addition == y.addition && x.byImmediate == y.byImmediate && x.resultInA == y.resultInA && x.a == y.a &&
         x.b == y.b && x.imm == y.imm && x.adjust == y.adjust && x.adjustB == y.adjustB;
}

// Whether the entry only compares (CMP and CMN of a register or an
// immediate): it writes flags and no register.
bool comparisonOnly(const D &d)
{
  switch (d.operation) {
  case D::compareImmediate:
  case D::compareHigh:
    return true;
  case D::dataProcessing16:
    return d.x == 10 || d.x == 11;
  case D::dataImmediate:
  case D::dataShifted:
    return d.y && d.rd == 15 && ((d.x & 15) == 8 || (d.x & 15) == 13);
  default:
    return false;
  }
}

// The registers (bit n: rn) an entry of this form writes, where it is one
// that may run while another entry's flags are owed from its recipe: code
// in line (no call out) that reads no flags, does not leave the block but
// through the ways out to the handlers, and writes no flags but N, Z, C and
// V of its own; ~0: another.
uint32_t writesWhileFlagsOwed(const D &d)
{
  const uint32_t rd = 1u << d.rd;
  switch (d.operation) {
  case D::shiftImmediate: case D::addRegister: case D::subtractRegister: case D::addImmediate:
  case D::subtractImmediate: case D::moveImmediate: case D::extend16: case D::addToPC: case D::addToRegister:
  case D::moveWide: case D::multiply32: case D::divide: case D::countLeadingZeros: case D::extend32:
  case D::bitField: case D::reverse: case D::shiftRegister: case D::loadLiteral: case D::loadWord:
  case D::loadByte: case D::loadSignedByte: case D::loadHalfword: case D::loadSignedHalfword:
  case D::loadWordRegister: case D::loadByteRegister: case D::loadSignedByteRegister:
  case D::loadHalfwordRegister: case D::loadSignedHalfwordRegister:
    return d.rd < 15 ? rd : ~0u;
  case D::compareImmediate: case D::compareHigh:
  case D::storeWord: case D::storeByte: case D::storeHalfword: case D::storeWordRegister:
  case D::storeByteRegister: case D::storeHalfwordRegister: case D::noOperation:
    return 0;
  case D::dataProcessing16:
    // (TST, CMP and CMN write no register; ADC, SBC and ROR read or may
    // keep C.)
    if (d.x == 5 || d.x == 6 || d.x == 7)
      return ~0u;
    return d.x == 8 || d.x == 10 || d.x == 11 ? 0 : rd;
  case D::dataImmediate:
  case D::dataShifted:
    return d.rd == 15 ? 0 : d.rd == 13 ? ~0u : rd;
  case D::moveHigh:
  case D::addHigh:
    return d.rd < 13 || d.rd == 14 ? rd : ~0u;
  case D::adjustStack:
    return 1u << 13;
  case D::transferIndexed:
    // (A load or store with its base written back; one that loads its base
    // calls out.)
    return d.rd < 15 && d.rn < 15 && d.rd != d.rn ? rd | 1u << d.rn : ~0u;
  default:
    return ~0u;
  }
}

// Whether an entry of this form moves register r by a constant step (a base
// written back, an addition or subtraction of an immediate without flags),
// besides any register writesWhileFlagsOwed() names.
bool immediateStep(const D &d, uint32_t &r, uint32_t &step)
{
  // (Not SP, which loses bits 1:0.)
  if (d.operation == D::transferIndexed && d.rd < 15 && (d.rn < 13 || d.rn == 14) && d.rd != d.rn) {
    r = d.rn;
    step = d.imm;
    return true;
  }
  if (d.operation == D::dataImmediate && !d.y && d.rd == d.rn && d.rd < 13 &&
      ((d.x & 15) == 8 || (d.x & 15) == 13)) {
    r = d.rd;
    step = (d.x & 15) == 8 ? d.imm : 0u - d.imm;
    return true;
  }
  return false;
}

// Whether an entry is a load or store of one word at its base register plus
// an immediate offset (base: the register, offset: from it, step: what its
// write-back adds to it, loadsBase: it loads its base).  (Not SP written
// back by a step that its bits 1:0 would lose.)
bool wordAccess(const D &d, uint32_t &base, int32_t &offset, int32_t &step, bool &isStore, bool &loadsBase)
{
  if (d.operation == D::loadWord || d.operation == D::storeWord) {
    if (d.rn >= 15 || d.rd >= 15)
      return false;
    base = d.rn;
    offset = int32_t(d.imm);
    step = 0;
    isStore = d.operation == D::storeWord;
    loadsBase = !isStore && d.rd == d.rn;
    return true;
  }
  if (d.operation == D::transferIndexed && (d.x & 3) == 2 && !(d.x & 8) && d.rd < 15 && d.rn < 15 && d.rd != d.rn &&
      (d.rn != 13 || !(d.imm & 3))) {
    base = d.rn;
    offset = d.y ? int32_t(d.imm) : 0;
    step = int32_t(d.imm);
    isStore = d.x < 4;
    loadsBase = false;
    return true;
  }
  return false;
}

// A run's words lie within this many bytes (with a table's words, which an
// index known to lie in a range reaches: kLongestTableRun).
constexpr int32_t kLongestRun = 1024;
constexpr int32_t kLongestTableRun = 16384;

// Whether an entry is a load or store of one word at its base register
// plus an index register shifted left by 2 (a table's word), as a run may
// hold (isStore, loadsBase as for wordAccess).
bool tableAccess(const D &d, bool &isStore, bool &loadsBase)
{
  if ((d.operation != D::loadWordRegister && d.operation != D::storeWordRegister) || d.imm != 2 || d.rd >= 15 ||
      d.rn >= 15 || d.rn == 13 || d.rm == 13 || d.rm >= 15 || d.rm == d.rn)
    return false;
  isStore = d.operation == D::storeWordRegister;
  loadsBase = !isStore && d.rd == d.rn;
  return true;
}

// The range an entry outside an IT block leaves its register rd in, where
// its operation bounds it (a zero extension of a byte or halfword, an
// unsigned bit field, a logical shift right by 16 or more, an AND with a
// small constant, a constant) or adds a constant to a register known to be
// in one (lows and highs by register, known: whether each is); false: no
// range known.
bool boundedResult(const D &d, const uint32_t *lows, const uint32_t *highs, const bool *known, uint32_t &low,
                   uint32_t &high)
{
  const uint32_t op = d.x & 15;
  low = 0;
  switch (d.operation) {
  case D::extend16:
    if (d.x != 2 && d.x != 3)
      return false;
    high = d.x == 2 ? 0xFFFFu : 0xFFu;
    return true;
  case D::extend32:
    if (d.rn != 15 || (d.x != 1 && d.x != 5))
      return false;
    high = d.x == 1 ? 0xFFFFu : 0xFFu;
    return true;
  case D::bitField:
    if (d.x != 1 || d.y < 1 || d.y > 16 || (d.imm & 31) + d.y > 32 || d.rn >= 15)
      return false;
    high = (1u << d.y) - 1;
    return true;
  case D::shiftImmediate:
    if (d.x != 1 || d.imm < 16 || d.imm > 31)
      return false;
    high = (1u << (32 - d.imm)) - 1;
    return true;
  case D::dataShifted:
    if (op != 2 || d.rn != 15 || ((d.imm >> 8) & 3) != 1 || (d.imm & 0xFF) < 16 || (d.imm & 0xFF) > 31)
      return false;
    high = (1u << (32 - (d.imm & 0xFF))) - 1;
    return true;
  case D::moveImmediate:
    if (d.imm > 0xFFFFFFu)
      return false;
    low = high = d.imm;
    return true;
  case D::dataImmediate:
    if (op == 2 && d.rn == 15 && d.imm <= 0xFFFFFFu) {
      low = high = d.imm;
      return true;
    }
    if (op == 0 && d.rn < 15 && d.imm <= 0xFFFFFFu) {
      high = d.imm;
      return true;
    }
    if (op != 8 || d.rn >= 15)
      return false;
    [[fallthrough]];
  case D::addImmediate:
    if (d.rn >= 15 || !known[d.rn] || d.imm > 0xFFFFFFu || highs[d.rn] + d.imm > 0xFFFFFFu)
      return false;
    low = lows[d.rn] + d.imm;
    high = highs[d.rn] + d.imm;
    return true;
  default:
    return false;
  }
}
// A run has at least this many accesses (a run of two saves too little to
// pay for keeping its address).
constexpr uint32_t kShortestRun = 3;
// How many runs may be open at once (the slots of Fields::runHost).
constexpr uint32_t kRunSlots = CM3BlockCompiler::runSlots;

// Whether a branch of the block lands at each entry (the entries' addresses
// rise from one to the next).
struct Landings
{
  // (By entry: a block's count is a byte.)
  bool at[UINT8_MAX + 1] = {};
  explicit Landings(const CM3BlockCompiler::Block &block)
  {
    const auto *first = block.entries, *last = block.entries + block.count;
    for (const auto *e = first; e != last; ++e) {
      const D &b = e->d;
      if (b.operation != D::branch && b.operation != D::branchConditional && b.operation != D::compareBranchZero)
        continue;
      const uint32_t target = e->address + 4 + b.imm;
      const auto *t = std::lower_bound(first, last, target, [](const CM3BlockCompiler::BlockEntry &x, uint32_t a) {
        return x.address < a;
      });
      if (t != last && t->address == target)
        at[t - first] = true;
    }
  }
};

} // namespace

// The runs of word loads and stores off one base register: from the first
// access on, the base moves only by the accesses' own write-backs, and
// what runs between them is code in line that leaves it alone, outside IT
// blocks, with no loop's head after the first.  Every word of a run lies
// at a multiple of 4 bytes from the first's, within kLongestRun bytes of
// the lowest.  A table's words (an index register shifted left by 2) join
// a run where the index is known to lie in a range (from an entry that
// bounds it, with no branch inside the block landing since): the run then
// spans every word the range reaches (kLongestTableRun bytes at most), and
// no run may be taken up after the entry that bounded it, which the
// handlers would have left to the code with any value there.  Up to
// kRunSlots runs off different bases are open at once (a function's stack
// frame beside the array it walks), each keeping its host address in a
// slot of its own.
void CM3BlockCompiler::findAccessRuns(const Block &block, uint32_t innerEntry, AccessRuns &runs)
{
  runs = AccessRuns();
  int32_t address[CM3BaseSimulator::blockLength] = {};
  // The runs open: from entry open (-1: the slot is free) to entry last.
  struct OpenRun
  {
    int32_t open = -1, last = -1, moved = 0, low = 0, high = 0;
    uint32_t base = 0, members = 0;
    bool stores = false;
    // The first entry after which the run may not be taken up (for the
    // table accesses it holds; -1: none).
    int32_t coveredFrom = -1;
  };
  OpenRun runsOpen[kRunSlots];
  // The ranges known (see boundedResult) and the entry each was made from
  // (its chain's first).
  uint32_t lows[15] = {}, highs[15] = {};
  bool known[15] = {};
  int32_t knownFrom[15] = {};
  // Whether a run ends before entry j (in an IT block, or the loop's head);
  // and whether entry j, where it is none of its accesses, ends a run off
  // register r (it calls out, leaves, or writes r).
  const auto apart = [&](uint32_t j) {
    return (block.entries[j].flags & CM3BaseSimulator::inIT) || (innerEntry && j == innerEntry);
  };
  const auto ends = [&](uint32_t j, uint32_t r) {
    const uint32_t writes = writesWhileFlagsOwed(block.entries[j].d);
    return writes == ~0u || ((writes >> r) & 1);
  };
  // Whether an access off r may join its run after entry i: one comes
  // before anything ends the run.
  const auto joinsLater = [&](uint32_t i, uint32_t r) {
    for (uint32_t j = i + 1; j < block.count && !apart(j); ++j) {
      uint32_t b = 0;
      int32_t offset = 0, step = 0;
      bool isStore = false, loadsBase = false;
      if (wordAccess(block.entries[j].d, b, offset, step, isStore, loadsBase) && b == r)
        return true;
      if (tableAccess(block.entries[j].d, isStore, loadsBase) && block.entries[j].d.rn == r)
        return true;
      if (ends(j, r))
        return false;
    }
    return false;
  };
  const auto close = [&](uint32_t s) {
    OpenRun &o = runsOpen[s];
    if (o.open < 0)
      return;
    for (int32_t k = o.open; k <= o.last; ++k) {
      if (runs.first[k] != o.open)
        continue;
      if (o.members < kShortestRun)
        runs.first[k] = -1;
      else
        runs.at[k] = address[k] - o.low;
    }
    if (o.members >= kShortestRun) {
      for (int32_t k = o.open + 1; k <= o.last; ++k)
        runs.covered[k] = true;
      runs.low[o.open] = o.low;
      runs.length[o.open] = uint32_t(o.high - o.low);
      runs.stores[o.open] = o.stores;
      runs.slot[o.open] = uint8_t(s);
      for (int32_t k = o.coveredFrom; k >= 0 && k <= o.open; ++k)
        runs.covered[k] = true;
    }
    o = OpenRun();
  };
  const auto closeAll = [&]() {
    for (uint32_t s = 0; s < kRunSlots; ++s)
      close(s);
  };
  // The runs (but the one in slot except) that entry i ends by writing
  // their base.
  const auto closeEnded = [&](uint32_t i, int32_t except) {
    for (uint32_t s = 0; s < kRunSlots; ++s)
      if (int32_t(s) != except && runsOpen[s].open >= 0 && ends(i, runsOpen[s].base))
        close(s);
  };
  // The ranges the entry leaves (after the accesses' use of them).
  const auto bound = [&](uint32_t i) {
    const BlockEntry &e = block.entries[i];
    const uint32_t writes = writesWhileFlagsOwed(e.d);
    uint32_t lo = 0, hi = 0;
    const bool bounded = !(e.flags & CM3BaseSimulator::inIT) && writes != ~0u && e.d.rd < 15 &&
                         boundedResult(e.d, lows, highs, known, lo, hi);
    // (A constant added to a range keeps the entry that made it.)
    const bool added =
      e.d.operation == D::addImmediate || (e.d.operation == D::dataImmediate && (e.d.x & 15) == 8);
    const int32_t from = bounded && added ? knownFrom[e.d.rn] : int32_t(i);
    for (uint32_t r = 0; r < 15; ++r)
      if (writes == ~0u || ((writes >> r) & 1))
        known[r] = false;
    if (bounded) {
      known[e.d.rd] = true;
      lows[e.d.rd] = lo;
      highs[e.d.rd] = hi;
      knownFrom[e.d.rd] = from;
    }
  };
  const Landings lands(block);
  for (uint32_t i = 0; i < block.count; ++i) {
    if (apart(i))
      closeAll();
    if (i && (apart(i) || lands.at[i]))
      std::fill(known, known + 15, false);
    uint32_t b = 0;
    int32_t offset = 0, step = 0;
    bool isStore = false, loadsBase = false;
    const D &d = block.entries[i].d;
    bool access = !(block.entries[i].flags & CM3BaseSimulator::inIT) &&
                  wordAccess(d, b, offset, step, isStore, loadsBase);
    // (A table's word: its words from the lowest the index reaches, the
    // extent past that word beyond the 4 bytes of one.)
    int32_t extent = 0;
    bool table = false;
    if (!access && !(block.entries[i].flags & CM3BaseSimulator::inIT) && tableAccess(d, isStore, loadsBase) &&
        known[d.rm]) {
      access = table = true;
      b = d.rn;
      offset = int32_t(lows[d.rm] << 2);
      extent = int32_t((highs[d.rm] - lows[d.rm]) << 2);
      step = 0;
    }
    // (The slot of the run open off b, if any.)
    int32_t mine = -1;
    for (uint32_t s = 0; access && s < kRunSlots; ++s)
      if (runsOpen[s].open >= 0 && runsOpen[s].base == b)
        mine = int32_t(s);
    if (mine >= 0) {
      OpenRun &o = runsOpen[mine];
      const int32_t a = o.moved + offset;
      const int32_t lo = std::min(o.low, a), hi = std::max(o.high, a + 4 + extent);
      const int32_t longest = table || o.coveredFrom >= 0 ? kLongestTableRun : kLongestRun;
      if (!((a - address[o.open]) & 3) && hi - lo <= longest) {
        runs.first[i] = int8_t(o.open);
        // (A table's word: the displacement from the run's lowest word
        // with the index 0.)
        address[i] = table ? o.moved : a;
        o.low = lo;
        o.high = hi;
        o.stores |= isStore;
        o.last = int32_t(i);
        ++o.members;
        o.moved += step;
        if (table)
          o.coveredFrom = o.coveredFrom < 0 ? knownFrom[d.rm] + 1 : std::min(o.coveredFrom, knownFrom[d.rm] + 1);
        bound(i);
        closeEnded(i, mine);
        if (loadsBase)
          close(uint32_t(mine));
        continue;
      }
    }
    closeEnded(i, -1);
    // (An access off another base starts a run of its own in a free slot,
    // or in the slot of a run with no more accesses to come.)
    if (access && mine < 0 && !loadsBase) {
      int32_t free = -1;
      for (uint32_t s = 0; s < kRunSlots && free < 0; ++s)
        if (runsOpen[s].open < 0)
          free = int32_t(s);
      for (uint32_t s = 0; s < kRunSlots && free < 0; ++s)
        if (!joinsLater(i, runsOpen[s].base)) {
          close(s);
          free = int32_t(s);
        }
      if (free >= 0) {
        OpenRun &o = runsOpen[free];
        o.open = o.last = int32_t(i);
        o.base = b;
        o.moved = step;
        address[i] = table ? 0 : offset;
        o.low = offset;
        o.high = offset + 4 + extent;
        o.stores = isStore;
        o.members = 1;
        runs.first[i] = int8_t(i);
        o.coveredFrom = table ? knownFrom[d.rm] + 1 : -1;
      }
    }
    bound(i);
  }
  closeAll();
}

namespace {

// The value the entry gives its destination register, worked out from
// values of the registers before it (known: which of r0-r14 those hold),
// where it is one of the plain moves and arithmetic an address is made
// with; false otherwise (the address hints of the accesses after it: see
// translate()).
bool hintedResult(const CM3BlockCompiler::Block &block, const CM3BlockCompiler::BlockEntry &e,
                  const uint32_t *values, uint32_t known, uint32_t &value)
{
  const D &d = e.d;
  const uint32_t pc = e.address + 4;
  bool ok = true;
  // (PC as the instruction reads it.)
  const auto v = [&](uint32_t n) {
    if (n == 15)
      return pc;
    ok = ok && n < 15 && ((known >> n) & 1);
    return n < 15 ? values[n] : 0u;
  };
  uint32_t c = 0;
  switch (d.operation) {
  case D::shiftImmediate: value = simarith::shiftImmediate(v(d.rm), d.x, d.imm, c); break;
  case D::addRegister: value = v(d.rn) + v(d.rm); break;
  case D::subtractRegister: value = v(d.rn) - v(d.rm); break;
  case D::addImmediate: value = v(d.rn) + d.imm; break;
  case D::subtractImmediate: value = v(d.rn) - d.imm; break;
  case D::moveImmediate: value = d.imm; break;
  case D::dataProcessing16: {
    const uint32_t a = v(d.rd), b = v(d.rm);
    switch (d.x) {
    case 0: value = a & b; break;
    case 1: value = a ^ b; break;
    case 2: case 3: case 4: value = simarith::shiftRegister(a, d.x - 2, b & 0xFF, c); break;
    case 7: value = simarith::shiftRegister(a, 3, b & 0xFF, c); break;
    case 9: value = 0u - b; break;
    case 12: value = a | b; break;
    case 13: value = a * b; break;
    case 14: value = a & ~b; break;
    case 15: value = ~b; break;
    default: return false;
    }
    break;
  }
  case D::extend16: {
    const uint32_t m = v(d.rm);
    value = d.x == 0 ? simarith::signExtend32(m, 16) : d.x == 1 ? simarith::signExtend32(m, 8) : d.x == 2 ? m & 0xFFFF : m & 0xFF;
    break;
  }
  case D::addHigh: value = v(d.rd) + v(d.rm); break;
  case D::moveHigh: value = v(d.rm); break;
  case D::addToPC: value = (pc & ~3u) + d.imm; break;
  case D::addToRegister: value = v(d.rn) + d.imm; break;
  case D::moveWide: value = d.x ? (d.imm << 16) | (v(d.rd) & 0xFFFF) : d.imm; break;
  case D::dataImmediate:
  case D::dataShifted: {
    // (Not ADC and SBC, nor a test.)
    const uint32_t op = d.x & 15;
    if (!((0x611Fu >> op) & 1) || d.rd == 15)
      return false;
    const uint32_t a = d.rn == 15 ? 0 : v(d.rn);
    const uint32_t b = d.operation == D::dataImmediate ? d.imm : simarith::shiftImmediate(v(d.rm), d.imm >> 8, d.imm & 0xFF, c);
    uint32_t overflow = 0;
    bool arithmetic = false;
    value = simarith::thumbDataResult(op, a, b, 0, c, overflow, arithmetic);
    break;
  }
  case D::loadLiteral:
    return block.literalAt((pc & ~3u) + d.imm, value);
  default:
    return false;
  }
  return ok;
}

// Whether the translation of d uses rsi and rdi as scratch registers (or
// calls out), which leaves the copies there stale.
bool usesScratch(const D &d)
{
  switch (d.operation) {
  case D::shiftImmediate: case D::addRegister: case D::subtractRegister: case D::addImmediate:
  case D::subtractImmediate: case D::compareImmediate: case D::moveImmediate: case D::dataProcessing16:
  case D::extend16: case D::addHigh: case D::compareHigh: case D::moveHigh: case D::addToPC:
  case D::addToRegister: case D::adjustStack: case D::moveWide: case D::dataImmediate: case D::dataShifted:
  case D::branch: case D::branchLink: case D::branchConditional: case D::compareBranchZero:
  case D::branchExchange: case D::noOperation: case D::tableBranch: case D::ifThen: case D::loadLiteral:
  case D::loadWord: case D::loadByte: case D::loadSignedByte: case D::loadHalfword:
  case D::loadSignedHalfword: case D::loadWordRegister: case D::loadByteRegister:
  case D::loadSignedByteRegister: case D::loadHalfwordRegister: case D::loadSignedHalfwordRegister:
  case D::storeWord: case D::storeByte: case D::storeHalfword: case D::storeWordRegister:
  case D::storeByteRegister: case D::storeHalfwordRegister:
  case D::multiply32: case D::divide: case D::countLeadingZeros: case D::extend32: case D::bitField:
  case D::reverse: case D::multiplyLong: case D::multiplyHalfwords: case D::shiftRegister:
  case D::exclusive:
    return false;
  case D::mediaOperation:
    return !inlineMedia(d.x, d.imm) || inlineMediaScratch(d.x, d.imm);
  case D::transferIndexed:
    return d.rd == d.rn;
  default:
    return true;
  }
}

// Whether the code of an entry of this form (outside an IT block) ends with
// the host's flags those of its subtraction or addition, N, Z, C and V set
// from them and its result in a host register.
bool setsFlagsOnHost(const D &d)
{
  switch (d.operation) {
  case D::addRegister: case D::subtractRegister: case D::addImmediate: case D::subtractImmediate:
  case D::compareImmediate: case D::compareHigh:
    return true;
  case D::dataProcessing16:
    return d.x == 10 || d.x == 11; // CMP, CMN
  case D::dataImmediate:
  case D::dataShifted:
    return d.y && ((d.x & 15) == 8 || (d.x & 15) == 13) && d.rd != 13;
  default:
    return false;
  }
}

} // namespace

// An AND of the word SBFX made of one bit at the entry before and another
// register (`-(x & 1) & m`, as compilers write a bit-serial CRC's step):
// the result is the other register where rn's bit is set, else 0.  The code
// takes it so from rn itself (TEST and CMOV), so that the value of rn is two
// host operations away from the AND's result, not four.  The SBFX's own
// code is left out only where the AND overwrites its result and no run can
// stop between them (the code for a whole budget); no run is taken up at
// the AND.
bool CM3BlockCompiler::bitSelect(const Block &block, uint32_t i, BitSelect &s)
{
  if (!i || i >= block.count)
    return false;
  const BlockEntry &before = block.entries[i - 1], &e = block.entries[i];
  if ((before.flags | e.flags) & CM3BaseSimulator::inIT)
    return false;
  const D &f = before.d, &d = e.d;
  if (f.operation != D::bitField || f.x != 0 || f.y != 1 || f.rd == f.rn || f.rd >= 13 || f.rn >= 13)
    return false;
  uint32_t a, b;
  if (d.operation == D::dataProcessing16 && d.x == 0) {
    a = d.rd;
    b = d.rm;
  } else if (d.operation == D::dataShifted && (d.x & 15) == 0 && !d.y && !(d.imm & 0x3FF) && d.rd < 13) {
    a = d.rn;
    b = d.rm;
  } else {
    return false;
  }
  if (a != f.rd)
    std::swap(a, b);
  if (a != f.rd || b == f.rd || b >= 13)
    return false;
  s.source = f.rn;
  s.bit = f.imm & 31;
  s.other = b;
  return true;
}

bool CM3BlockCompiler::loopsBack(const Block &block)
{
  for (uint32_t i = 0; i < block.count; ++i) {
    const D &d = block.entries[i].d;
    if ((d.operation == D::branch || d.operation == D::branchLink || d.operation == D::branchConditional ||
         d.operation == D::compareBranchZero) &&
        block.entries[i].address + 4 + d.imm == block.start)
      return true;
  }
  return false;
}

uint32_t CM3BlockCompiler::innerTarget(const Block &block, uint32_t i)
{
  const BlockEntry &e = block.entries[i];
  // (CBZ and CBNZ branch forward only.)
  if ((e.d.operation != D::branchConditional && e.d.operation != D::branch) ||
      (e.flags & CM3BaseSimulator::inIT) || int32_t(e.d.imm) >= 0)
    return 0;
  const uint32_t target = e.address + 4 + e.d.imm;
  for (uint32_t j = 1; j < i; ++j)
    if (block.entries[j].address == target)
      return (block.entries[j].flags & CM3BaseSimulator::inIT) ? 0 : j;
  return 0;
}

uint32_t CM3BlockCompiler::innerLoop(const Block &block)
{
  uint32_t head = 0;
  for (uint32_t i = 0; i < block.count; ++i) {
    const uint32_t j = innerTarget(block, i);
    if (j && head && j != head)
      return 0;
    head = j ? j : head;
  }
  return head;
}

bool CM3BlockCompiler::branchesForward(const Block &block)
{
  for (uint32_t i = 0; i + 2 < block.count; ++i) {
    const BlockEntry &e = block.entries[i];
    if ((e.d.operation != D::branchConditional && e.d.operation != D::branch &&
         e.d.operation != D::compareBranchZero) ||
        (e.flags & CM3BaseSimulator::inIT) || int32_t(e.d.imm) <= 0)
      continue;
    const uint32_t target = e.address + 4 + e.d.imm;
    for (uint32_t m = i + 2; m < block.count && block.entries[m].address <= target; ++m)
      if (block.entries[m].address == target)
        return true;
  }
  return false;
}

bool CM3BlockCompiler::hasFloat(const Block &block)
{
  for (uint32_t k = 0; k < block.count; ++k) {
    const uint32_t op = block.entries[k].d.operation;
    if (op == D::floatTransfer || op == D::floatOperation || op == D::floatMultiple || op == D::floatUnconditional)
      return true;
  }
  return false;
}

bool CM3BlockCompiler::madeInLine(const D &d)
{
  return d.operation != D::mediaOperation || inlineMedia(d.x, d.imm);
}

bool CM3BlockCompiler::compilable(const Block &block)
{
  if (!block.count)
    return false;
  for (uint32_t i = 0; i < block.count; ++i) {
    const D &d = block.entries[i].d;
    const int fields = plainFields(d.operation);
    // (ADD Rdn, PC reads PC as a constant.)
    const bool pcOperand = d.operation == D::addHigh && d.rm == 15;
    if (fields < 0 || ((fields & 1) && d.rd >= 15) || ((fields & 2) && d.rn >= 15) ||
        ((fields & 4) && d.rm >= 15 && !pcOperand))
      return false;
    const uint32_t target = block.entries[i].address + 4 + d.imm;
    bool translated = true;
    switch (d.operation) {
    case D::dataProcessing16:
      translated = d.x <= 15;
      break;
    case D::transferIndexed:
      translated = d.x <= 6 ? d.x != 3 : d.x == 12 || d.x == 13;
      break;
    case D::dataImmediate:
    case D::dataShifted:
      translated = d.x <= 15;
      break;
    case D::branchConditional:
      translated = d.x < 14 && target < 0xFE000000u;
      break;
    case D::branch:
    case D::branchLink:
    case D::compareBranchZero:
      // (A target from 0xFE000000 up is a return that a write of PC stands for.)
      translated = target < 0xFE000000u;
      break;
    case D::loadMultiple:
    case D::storeMultiple:
      translated = d.y && !(d.operation == D::storeMultiple && (d.imm & 0x8000u));
      break;
    default:
      break;
    }
    if (!translated)
      return false;
  }
  return true;
}

bool CM3BlockCompiler::inlineFloat(const D &d, Emitter &out, std::vector<size_t> &slow,
                                    std::vector<size_t> &done) const
{
  if (!fields.hostPlain || !fields.hostStatus)
    return false;
  // A result (its bits in eax, or rax) out of the range the code takes on
  // goes out of line, where a zero is taken on after all where it is exact:
  // always (no operands), or where one of the operands at operands is a
  // zero.
  struct ZeroResult
  {
    size_t jump, resume;
    bool wide;
    std::vector<int32_t> operands;
  };
  std::vector<ZeroResult> zeros;
  const auto outOfLine = [&]() {
    if (slow.empty())
      return;
    done.push_back(out.jump());
    for (const ZeroResult &zero : zeros) {
      out.bind(zero.jump);
      out.registerForm(0x89, zero.wide, RAX, RCX); // mov rcx, rax
      out.registerForm(0x01, zero.wide, RCX, RCX); // add rcx, rcx: zero for a zero of either sign
      slow.push_back(out.jump(NE));
      std::vector<size_t> exact;
      for (size_t k = 0; k < zero.operands.size(); ++k) {
        if (zero.wide)
          out.load64(RCX, kMachine, zero.operands[k]);
        else
          out.load(RCX, kMachine, zero.operands[k]);
        out.registerForm(0x01, zero.wide, RCX, RCX);
        if (k + 1 < zero.operands.size())
          exact.push_back(out.jump(E));
        else
          slow.push_back(out.jump(NE));
      }
      for (size_t jump : exact)
        out.bind(jump);
      out.bindTo(out.jump(), zero.resume);
    }
  };
  const auto operation = [&]() -> bool {
    const bool dp = d.y == 11;
    const uint32_t x = d.x & 15;
    const int32_t registers = at(fields.floatRegisters), fpscr = at(fields.fpscr), plain = at(fields.hostPlain),
                  status = at(fields.hostStatus);
    // S<k> and D<k> (the unit's indices), and the register of the operation's
    // precision.
    const auto single = [&](uint32_t k) { return registers + int32_t(4 * (k & 31)); };
    const auto pair = [&](uint32_t k) { return registers + int32_t(8 * (k & 31)); };
    const auto operand = [&](uint32_t k) { return dp ? pair(k) : single(k); };
    const uint8_t prefix = dp ? 0xF2 : 0xF3;
    enum : uint32_t { roundingAndFlush = 0x01C00000u, flush = 0x01000000u, rounding = 0x00C00000u, ixc = 0x10u };
    enum : uint8_t { MOVS = 0x10, STORES = 0x11, SQRT = 0x51, ADDS = 0x58, MULS = 0x59, SUBS = 0x5C, DIVS = 0x5E };
    // On to the host's operation only while FPSCR has none of the mode bits,
    // the host rounds to nearest without flushing, and (for an operation that
    // may be inexact) either FPSCR has IXC already or the host's inexact flag
    // is clear, so that it tells whether this operation was.
    const auto gate = [&](uint32_t modes, bool mayBeInexact) {
      out.testMemoryImmediate(kMachine, fpscr, modes);
      slow.push_back(out.jump(NE));
      out.compareMemoryByte(kMachine, plain, 0);
      slow.push_back(out.jump(E));
      if (mayBeInexact) {
        out.testMemoryImmediate(kMachine, fpscr, ixc);
        const size_t known = out.jump(NE);
        out.storeControlStatus(kMachine, status);
        out.testMemoryImmediate(kMachine, status, 0x20);
        slow.push_back(out.jump(NE));
        out.bind(known);
      }
    };
    // FPSCR.IXC |= the host's inexact flag (MXCSR bit 5) unless it is set.
    const auto recordInexact = [&]() {
      out.testMemoryImmediate(kMachine, fpscr, ixc);
      const size_t known = out.jump(NE);
      out.storeControlStatus(kMachine, status);
      out.load(RCX, kMachine, status);
      out.arithmeticImmediate(AND, RCX, 0x20);
      out.shift(SHR, RCX, 1);
      out.orMemory(kMachine, fpscr, RCX);
      out.bind(known);
    };
    // The bits of xmm register k in eax (rax for a double).
    const auto bitsOf = [&](int k, bool wide) { out.sseRegister(0x66, 0x7E, k, RAX, wide); };
    // To the unit unless eax (rax) holds a number of at least twice the
    // smallest normal magnitude and not an infinity: then the exact result
    // was not tiny and did not overflow, and with operands that the host and
    // the unit see alike nothing but inexact was raised.  A zero is taken on
    // too where the operation gives one only when exact (always: a sum, a
    // root), or where one of zeroOperands is a zero (a product, a quotient:
    // a tiny result rounded to zero has none).
    const auto wellInRange = [&](bool wide, bool zeroAlways = false, std::vector<int32_t> zeroOperands = {}) {
      out.exponentField(wide);
      if (wide) {
        out.arithmeticImmediate(SUB, RCX, 2);
        out.arithmeticImmediate(CMP, RCX, 0x7FD);
      } else {
        out.arithmeticImmediate(SUB, RCX, 0x01000000u);
        out.arithmeticImmediate(CMP, RCX, 0x7E800000u);
      }
      if (zeroAlways || !zeroOperands.empty()) {
        zeros.push_back({out.jump(AE), 0, wide, std::move(zeroOperands)});
        zeros.back().resume = out.here();
      } else {
        slow.push_back(out.jump(AE));
      }
    };
    const auto negate = [&](bool wide) {
      if (wide) {
        out.registerForm(0xBA, true, 7, RAX, true); // btc rax, 63
        out.byte(63);
      } else {
        out.arithmeticImmediate(XOR, RAX, 0x80000000u);
      }
    };
    const auto storeResult = [&](bool wide, int32_t disp) {
      if (wide)
        out.store64(kMachine, disp, RAX);
      else
        out.store(kMachine, disp, RAX);
    };

    if (x == 14) {
      // VMOV immediate (imm4H in the Fn field, imm4L in the Fm field).
      const uint32_t high = dp ? (d.rn & 0xF) : ((d.rn & 31) >> 1), low = dp ? (d.rm & 0xF) : ((d.rm & 31) >> 1);
      const uint32_t imm8 = (high << 4) | low, sign = imm8 >> 7, b6 = (imm8 >> 6) & 1, fraction = imm8 & 0x3F;
      if (dp) {
        const uint32_t exponent = ((b6 ^ 1) << 10) | (b6 ? 0x3FCu : 0);
        out.storeImmediate(kMachine, pair(d.rd), 0);
        out.storeImmediate(kMachine, pair(d.rd) + 4, (sign << 31) | (exponent << 20) | (fraction << 16));
      } else {
        const uint32_t exponent = ((b6 ^ 1) << 7) | (b6 ? 0x7Cu : 0);
        out.storeImmediate(kMachine, single(d.rd), (sign << 31) | (exponent << 23) | (fraction << 19));
      }
      return true;
    }
    if (x == 15) {
      const uint32_t op = dp ? (((d.rn & 0xF) << 1) | ((d.rn >> 4) & 1)) : (d.rn & 31u);
      // (The indices of the other precision for the conversions.)
      const auto otherFromDouble = [](uint32_t k) { return ((k & 0xF) << 1) | ((k >> 4) & 1); };
      const auto otherFromSingle = [](uint32_t k) { return ((k & 1) << 4) | ((k >> 1) & 0xF); };
      switch (op) {
      case 0: // VMOV
      case 1: // VABS
      case 2: // VNEG
        if (dp) {
          out.load64(RAX, kMachine, pair(d.rm));
          if (op) {
            out.registerForm(0xBA, true, op == 1 ? 6 : 7, RAX, true); // btr/btc rax, 63
            out.byte(63);
          }
        } else {
          out.load(RAX, kMachine, single(d.rm));
          if (op)
            out.arithmeticImmediate(op == 1 ? AND : XOR, RAX, op == 1 ? 0x7FFFFFFFu : 0x80000000u);
        }
        storeResult(dp, operand(d.rd));
        return true;
      case 3: // VSQRT
        // (A single's root is exact exactly when its square, exact in double
        // precision, is the operand.)
        gate(roundingAndFlush, dp);
        out.sseMemory(prefix, SQRT, 0, kMachine, operand(d.rm));
        bitsOf(0, dp);
        wellInRange(dp, true);
        if (dp) {
          recordInexact();
        } else {
          out.testMemoryImmediate(kMachine, fpscr, ixc);
          const size_t known = out.jump(NE);
          out.sseRegister(0xF3, 0x5A, 1, 0);                     // cvtss2sd xmm1, xmm0
          out.sseRegister(0xF2, 0x59, 1, 1);                     // mulsd xmm1, xmm1
          out.sseMemory(0xF3, 0x5A, 2, kMachine, operand(d.rm)); // cvtss2sd xmm2, m
          out.sseRegister(0x66, 0x2E, 1, 2);                     // ucomisd xmm1, xmm2
          const size_t exact = out.jump(E);
          out.arithmeticMemoryImmediate(OR, kMachine, fpscr, ixc);
          out.bind(exact);
          out.bind(known);
        }
        storeResult(dp, operand(d.rd));
        return true;
      case 8:
      case 9:
      case 10:
      case 11: {
        // VCMP, VCMPE (with zero): ordered operands raise nothing; FPSCR.NZCV
        // from the host's comparison.
        gate(flush, false);
        out.sseMemory(prefix, MOVS, 0, kMachine, operand(d.rd));
        if (op >= 10) {
          out.sseRegister(0, 0x57, 1, 1); // xorps xmm1, xmm1
          out.sseRegister(dp ? 0x66 : 0, 0x2E, 0, 1);
        } else {
          out.sseMemory(dp ? 0x66 : 0, 0x2E, 0, kMachine, operand(d.rm)); // ucomiss/ucomisd
        }
        slow.push_back(out.jump(P));
        out.moveImmediate(RAX, 0x20000000u); // greater: C
        const size_t notEqual = out.jump(NE);
        out.moveImmediate(RAX, 0x60000000u); // equal: Z and C
        out.bind(notEqual);
        const size_t notLess = out.jump(AE);
        out.moveImmediate(RAX, 0x80000000u); // less: N
        out.bind(notLess);
        out.load(RCX, kMachine, fpscr);
        out.arithmeticImmediate(AND, RCX, 0x0FFFFFFFu);
        out.arithmetic(OR, RCX, RAX);
        out.store(kMachine, fpscr, RCX);
        return true;
      }
      case 15: // VCVT between the precisions
        if (dp) {
          gate(roundingAndFlush, true);
          out.sseMemory(0xF2, 0x5A, 0, kMachine, pair(d.rm)); // cvtsd2ss
          bitsOf(0, false);
          wellInRange(false);
          recordInexact();
          storeResult(false, single(otherFromDouble(d.rd)));
        } else {
          // Exact for every number.
          gate(flush, false);
          out.load(RAX, kMachine, single(d.rm));
          out.arithmeticImmediate(AND, RAX, 0x7F800000u);
          out.arithmeticImmediate(CMP, RAX, 0x7F800000u);
          slow.push_back(out.jump(E));
          out.sseMemory(0xF3, 0x5A, 0, kMachine, single(d.rm)); // cvtss2sd
          out.sseMemory(0xF2, STORES, 0, kMachine, pair(otherFromSingle(d.rd)));
        }
        return true;
      case 16:
      case 17: { // VCVT from an unsigned or signed integer
        const int32_t source = single(dp ? otherFromDouble(d.rm) : d.rm);
        if (!dp)
          gate(rounding, true);
        if (op == 17) {
          out.sseMemory(prefix, 0x2A, 0, kMachine, source); // cvtsi2ss/sd xmm0, dword
        } else {
          out.load(RAX, kMachine, source);
          out.sseRegister(prefix, 0x2A, 0, RAX, true); // cvtsi2ss/sd xmm0, rax
        }
        if (dp) {
          // (Exact, no flags.)
          out.sseMemory(0xF2, STORES, 0, kMachine, pair(d.rd));
        } else {
          bitsOf(0, false);
          recordInexact();
          storeResult(false, single(d.rd));
        }
        return true;
      }
      case 24:
      case 25:
      case 26:
      case 27: { // VCVT(R) to an unsigned or signed integer
        const bool isSigned = op >= 26, towardZero = op & 1;
        gate(towardZero ? flush : roundingAndFlush, true);
        out.sseMemory(prefix, towardZero ? 0x2C : 0x2D, RAX, kMachine, operand(d.rm), !isSigned);
        if (isSigned) {
          // (The host's answer for a NaN or a value out of range.)
          out.arithmeticImmediate(CMP, RAX, 0x80000000u);
          slow.push_back(out.jump(E));
        } else {
          slow.push_back(out.jumpIfHighHalf());
        }
        recordInexact();
        storeResult(false, single(dp ? otherFromDouble(d.rd) : d.rd));
        return true;
      }
      default:
        return false;
      }
    }
    // The arithmetic.
    if (x == 9 || (x >= 10 && !hostFusedMultiplyAdd))
      return false;
    // A single's product and quotient and any sum or difference (in range, to
    // nearest) are tested for exactness by arithmetic, which costs less than
    // reading the host's status twice: a single's product is exact in double
    // precision,
    // and for s = a + b rounded to nearest, s - a is exact when |a| >= |b|
    // (and s - b when |b| >= |a|), so that s is exact exactly when both
    // s - a = b and s - b = a.
    const bool exactnessByArithmetic = x == 6 || x == 7 || ((x == 4 || x == 5 || x == 8) && !dp);
    gate(roundingAndFlush, !exactnessByArithmetic);
    const auto recordInexactByArithmetic = [&]() {
      out.testMemoryImmediate(kMachine, fpscr, ixc);
      const size_t known = out.jump(NE);
      std::vector<size_t> inexact;
      if (x == 8) {
        // (A single's quotient q is exact exactly when q * m, exact in double
        // precision, is n.)
        out.sseRegister(0xF3, 0x5A, 1, 0);                     // cvtss2sd xmm1, xmm0
        out.sseMemory(0xF3, 0x5A, 2, kMachine, operand(d.rm)); // cvtss2sd xmm2, m
        out.sseRegister(0xF2, 0x59, 1, 2);                     // mulsd xmm1, xmm2
        out.sseMemory(0xF3, 0x5A, 2, kMachine, operand(d.rn)); // cvtss2sd xmm2, n
        out.sseRegister(0x66, 0x2E, 1, 2);                     // ucomisd xmm1, xmm2
        inexact.push_back(out.jump(NE));
      } else if (x == 4 || x == 5) {
        out.sseMemory(0xF3, 0x5A, 1, kMachine, operand(d.rn)); // cvtss2sd xmm1, n
        out.sseMemory(0xF3, 0x5A, 2, kMachine, operand(d.rm)); // cvtss2sd xmm2, m
        out.sseRegister(0xF2, 0x59, 1, 2);                     // mulsd xmm1, xmm2
        out.sseRegister(0xF3, 0x5A, 2, 0);                     // cvtss2sd xmm2, xmm0
        out.sseRegister(0x66, 0x2E, 1, 2);                     // ucomisd xmm1, xmm2
        inexact.push_back(out.jump(NE));
      } else {
        // (s in xmm0; neither s nor the operands is a NaN or an infinity.)
        if (x == 6) {
          out.sseRegister(0, 0x28, 1, 0); // movaps xmm1, xmm0
          out.sseMemory(prefix, SUBS, 1, kMachine, operand(d.rn));
        } else {
          out.sseMemory(prefix, MOVS, 1, kMachine, operand(d.rn));
          out.sseRegister(prefix, SUBS, 1, 0); // n - s, which is m when exact
        }
        out.sseMemory(dp ? 0x66 : 0, 0x2E, 1, kMachine, operand(d.rm));
        inexact.push_back(out.jump(NE));
        out.sseRegister(0, 0x28, 1, 0);
        out.sseMemory(prefix, x == 6 ? SUBS : ADDS, 1, kMachine, operand(d.rm)); // s - m (s + m): n when exact
        out.sseMemory(dp ? 0x66 : 0, 0x2E, 1, kMachine, operand(d.rn));
        inexact.push_back(out.jump(NE));
      }
      const size_t exact = out.jump();
      for (size_t jump : inexact)
        out.bind(jump);
      out.arithmeticMemoryImmediate(OR, kMachine, fpscr, ixc);
      out.bind(exact);
      out.bind(known);
    };
    int result = 0;
    bool negated = false;
    switch (x) {
    case 0: case 1: case 2: case 3: {
      // The product rounded on its own (and in range), then the sum.
      out.sseMemory(prefix, MOVS, 0, kMachine, operand(d.rn));
      out.sseMemory(prefix, MULS, 0, kMachine, operand(d.rm));
      bitsOf(0, dp);
      wellInRange(dp, false, {operand(d.rn), operand(d.rm)});
      out.sseMemory(prefix, MOVS, 1, kMachine, operand(d.rd));
      if (x == 2) {
        out.sseRegister(prefix, SUBS, 0, 1); // VNMLS: product - d
      } else {
        out.sseRegister(prefix, x == 1 ? SUBS : ADDS, 1, 0); // VMLA: d + product, VMLS: d - product
        result = 1;
        negated = x == 3; // VNMLA: -(d + product)
      }
      break;
    }
    case 4: case 5: case 6: case 7: case 8: {
      static const uint8_t kOperation[5] = {MULS, MULS, ADDS, SUBS, DIVS};
      out.sseMemory(prefix, MOVS, 0, kMachine, operand(d.rn));
      out.sseMemory(prefix, kOperation[x - 4], 0, kMachine, operand(d.rm));
      negated = x == 5; // VNMUL
      break;
    }
    default: {
      // VFNMS: n * m - d; VFNMA: -(n * m) - d; VFMA: n * m + d; VFMS: -(n * m) + d.
      static const uint8_t kFused[4] = {0xBB, 0xBF, 0xB9, 0xBD};
      out.sseMemory(prefix, MOVS, 1, kMachine, operand(d.rd));
      out.sseMemory(prefix, MOVS, 0, kMachine, operand(d.rn));
      out.fusedMultiplyAdd(kFused[x - 10], dp, 1, 0, kMachine, operand(d.rm));
      result = 1;
      break;
    }
    }
    bitsOf(result, dp);
    // (VNMLA's zero is the sum's negated, which has the other sign than the
    // unit's -d - product where that is exact.)
    if (x == 3)
      wellInRange(dp);
    else if (x < 4 || x == 6 || x == 7)
      wellInRange(dp, true);
    else if (x == 8)
      wellInRange(dp, false, {operand(d.rn)});
    else
      wellInRange(dp, false, {operand(d.rn), operand(d.rm)});
    if (negated)
      negate(dp);
    if (exactnessByArithmetic)
      recordInexactByArithmetic();
    else
      recordInexact();
    // (Stored from the xmm register that holds it, not from eax, so that an
    // accumulation's next round does not wait for the move to eax. The tests
    // of exactness leave that register as it was.)
    if (negated)
      storeResult(dp, operand(d.rd));
    else
      out.sseMemory(prefix, STORES, result, kMachine, operand(d.rd));
    return true;
  };
  const bool inlined = operation();
  if (inlined)
    outOfLine();
  return inlined;
}

bool CM3BlockCompiler::inlineFloatUnconditional(const D &d, Emitter &out, std::vector<size_t> &slow,
                                                 std::vector<size_t> &done) const
{
  if (!fields.hostPlain || !hostRound)
    return false;
  const bool dp = d.y == 11;
  const uint32_t opcode = d.x & 15;
  const uint32_t op = dp ? (((d.rn & 0xF) << 1) | ((d.rn >> 4) & 1)) : (d.rn & 31u);
  const bool maxMin = opcode == 8 || opcode == 9, round = opcode == 15 && op >= 16 && op <= 22 && !(op & 1),
             convert = opcode == 15 && op >= 24;
  if (!maxMin && !round && !convert)
    return false;
  const int32_t registers = at(fields.floatRegisters), fpscr = at(fields.fpscr), plain = at(fields.hostPlain);
  const auto single = [&](uint32_t k) { return registers + int32_t(4 * (k & 31)); };
  const auto operand = [&](uint32_t k) { return registers + int32_t((dp ? 8 : 4) * (k & 31)); };
  const uint8_t prefix = dp ? 0xF2 : 0xF3;
  enum : uint8_t { MOVS = 0x10, STORES = 0x11, ADDS = 0x58, SUBS = 0x5C };
  // (Flushing to zero changes a denormal operand and raises IDC; a host
  // that is not plain may see one as zero.)
  out.testMemoryImmediate(kMachine, fpscr, 0x01000000u);
  slow.push_back(out.jump(NE));
  out.compareMemoryByte(kMachine, plain, 0);
  slow.push_back(out.jump(E));
  // The bits of xmm k in rax (eax), and to the unit where they are a NaN or
  // an infinity (rcx the scratch).
  const auto bitsOf = [&](int k) { out.sseRegister(0x66, 0x7E, k, RAX, dp); };
  const auto numberOnly = [&]() {
    out.exponentField(dp);
    out.arithmeticImmediate(CMP, RCX, dp ? 0x7FFu : 0x7F800000u);
    slow.push_back(out.jump(E));
  };
  // xmm k := the constant of bits (rcx the scratch).
  const auto constant = [&](int k, uint64_t bits) {
    if (dp)
      out.moveImmediate64(RCX, bits);
    else
      out.moveImmediate(RCX, uint32_t(bits));
    out.sseRegister(0x66, 0x6E, k, RCX, dp); // movq/movd xmm k, rcx
  };
  if (maxMin) {
    // VMAXNM, VMINNM of two numbers: the greater (lesser) one, and of equal
    // ones the bits of both ANDed (ORed), so that of the zeros +0 (-0).
    const bool minimum = opcode == 9;
    out.sseMemory(prefix, MOVS, 0, kMachine, operand(d.rn));
    bitsOf(0);
    numberOnly();
    out.sseMemory(prefix, MOVS, 1, kMachine, operand(d.rm));
    bitsOf(1);
    numberOnly();
    if (dp)
      out.load64(RAX, kMachine, operand(d.rn));
    else
      out.load(RAX, kMachine, operand(d.rn));
    out.sseRegister(dp ? 0x66 : 0, 0x2E, 0, 1); // ucomiss/ucomisd n, m
    const size_t equal = out.jumpOnly(E);
    // (cmovb: n below m, the maximum is m; cmova: n above m, the minimum.)
    if (dp)
      out.load64(RCX, kMachine, operand(d.rm));
    else
      out.load(RCX, kMachine, operand(d.rm));
    out.registerForm(0x40 + (minimum ? A : B), dp, RAX, RCX, true); // cmovcc rax, rcx
    const size_t store = out.jumpOnly(-1);
    out.bind(equal);
    if (dp)
      out.load64(RCX, kMachine, operand(d.rm));
    else
      out.load(RCX, kMachine, operand(d.rm));
    out.registerForm(minimum ? 0x09 : 0x21, dp, RCX, RAX); // or/and rax, rcx
    out.bind(store);
    if (dp)
      out.store64(kMachine, operand(d.rd), RAX);
    else
      out.store(kMachine, operand(d.rd), RAX);
    done.push_back(out.jump());
    return true;
  }
  // xmm1 := Dm or Sm rounded to an integral value, exactly: toward +inf or
  // -inf or to nearest even by ROUNDSD; ties away from zero as the value
  // toward zero, one more in magnitude where what it drops is half or more.
  static const uint8_t kRounding[4] = {3, 0, 2, 1}; // A (toward zero first), N, P, M
  const uint32_t mode = (op >> 1) & 3;
  out.sseMemory(prefix, MOVS, 0, kMachine, operand(d.rm));
  bitsOf(0);
  numberOnly();
  out.roundScalar(dp, 1, 0, uint8_t(kRounding[mode] | 8));
  if (mode == 0) {
    out.sseRegister(0, 0x28, 2, 0);      // movaps xmm2, xmm0
    out.sseRegister(prefix, SUBS, 2, 1); // the part dropped, exact
    bitsOf(2);
    if (dp) {
      out.registerForm(0x01, true, RAX, RAX); // add rax, rax: the magnitude's bits, shifted
      out.registerForm(0xD1, true, SHR, RAX); // shr rax, 1
    } else {
      out.arithmeticImmediate(AND, RAX, 0x7FFFFFFFu);
    }
    out.sseRegister(0x66, 0x6E, 2, RAX, dp); // xmm2 := |dropped|
    constant(3, dp ? 0x3FE0000000000000ull : 0x3F000000u);
    out.sseRegister(dp ? 0x66 : 0, 0x2E, 2, 3); // ucomis |dropped|, 0.5
    const size_t below = out.jumpOnly(B);
    // One with the operand's sign added.
    bitsOf(0);
    if (dp) {
      out.registerForm(0xC1, true, SHR, RAX);
      out.byte(63);
      out.registerForm(0xC1, true, SHL, RAX);
      out.byte(63);
    } else {
      out.arithmeticImmediate(AND, RAX, 0x80000000u);
    }
    constant(3, dp ? 0x3FF0000000000000ull : 0x3F800000u);
    out.registerForm(0x09, dp, RAX, RCX); // or rcx, rax
    out.sseRegister(0x66, 0x6E, 3, RCX, dp);
    out.sseRegister(prefix, ADDS, 1, 3);
    out.bind(below);
  }
  if (round) {
    // (No flag: VRINTA/N/P/M are not inexact.)
    out.sseMemory(prefix, STORES, 1, kMachine, operand(d.rd));
    done.push_back(out.jump());
    return true;
  }
  // VCVTA/N/P/M: the integral value in range, converted; IXC where it is
  // not the operand.
  const bool isSigned = op & 1;
  out.sseRegister(prefix, 0x2C, RAX, 1, true); // cvttss2si/cvttsd2si rax, xmm1
  if (isSigned) {
    out.registerForm(0x63, true, RCX, RAX); // movsxd rcx, eax
    out.registerForm(0x39, true, RAX, RCX); // cmp rcx, rax
    slow.push_back(out.jump(NE));
  } else {
    slow.push_back(out.jumpIfHighHalf());
  }
  out.store(kMachine, single(dp ? ((d.rd & 0xF) << 1) | ((d.rd >> 4) & 1) : d.rd), RAX);
  out.sseRegister(dp ? 0x66 : 0, 0x2E, 1, 0); // ucomis rounded, operand
  const size_t exact = out.jumpOnly(E);
  out.arithmeticMemoryImmediate(OR, kMachine, fpscr, 0x10u);
  out.bind(exact);
  done.push_back(out.jump());
  return true;
}

bool CM3BlockCompiler::translate(const Block &block, Emitter &out, FlagPlan &plan, bool analysing, bool cut,
                                 const Copies &copies, Entries *entries, const AccessRuns *runsFound,
                                 const Snapshot *snapshot) const
{
  const int32_t chainBlock = at(fields.chainBlock), chainBase = at(fields.chainBase),
                chainSpan = at(fields.chainSpan);
  const int32_t flagN = at(fields.deferredN), flagZ = at(fields.deferredZ), flagC = at(fields.deferredC),
                flagV = at(fields.deferredV);
  // Prologue: rbx the registers, rbp the machine, the budget, a word of
  // padding and the steps left (the budget) on the stack (nine pushes keep it
  // 16-byte aligned).
  out.push(RBX);
  out.push(RBP);
  out.push(R13);
  out.push(R14);
  out.push(kLeft);
  out.push(R15);
  out.push(RDX);
  out.pushZero();
  out.push(RDX); // (the steps left)
  out.registerForm(0x89, true, RDI, RBX); // mov rbx, rdi
  out.registerForm(0x89, true, RSI, RBP); // mov rbp, rsi
  out.load(kNZ, kMachine, flagN);
  out.load(kC, kMachine, flagC);
  out.load(kV, kMachine, flagV);
  out.move(kLeft, RDX);
  const size_t loopStart = out.here();
  if (loopStart != prologueBytes)
    return false;
  // (The copies in r8, r10 and r11: only in the code for a whole budget,
  // where the flags are kept in the machine, which the blocks going on into
  // it give them in those registers.)
  // (They are taken in order: an eighth copy, or none past the seventh.)
  out.restFlags = copies.arm[kPlainCopies] >= 0;
  if (out.restFlags && (cut || analysing))
    return false;
  // r8d, r10d and r11d into the machine's flags.
  const auto storeFlagRegisters = [&]() {
    out.store(kMachine, flagN, kNZ);
    out.store(kMachine, flagZ, kNZ);
    out.store(kMachine, flagC, kC);
    out.store(kMachine, flagV, kV);
  };
  if (out.restFlags)
    storeFlagRegisters();
  // The flags in r8d, r10d and r11d again, from the machine, where code
  // that keeps them there goes on into other code (the copies there are
  // lost).
  // (C and V as bytes, as SETcc stores them, so that the loads take the
  // stores' values at once: the words are 0 or 1.)
  const auto takeFlags = [&]() {
    if (!out.restFlags)
      return;
    out.load(kNZ, kMachine, flagN);
    out.loadByte(kC, kMachine, flagC);
    out.loadByte(kV, kMachine, flagV);
  };
  // Code that works with the flags in r8d, r10d and r11d: not where they
  // are kept in the machine.
  const auto flagRegisters = [&]() {
    if (out.restFlags)
      out.broken = true;
  };
  // A flag put where the code keeps it: N and Z as the word src (r8d, else
  // the machine's N and Z words), C or V by SETcc cc (host r10d or r11d,
  // else the machine's word), C as a constant (0 or 1).
  const auto putNZWord = [&](int src) {
    if (out.restFlags) {
      out.store(kMachine, flagN, src);
      out.store(kMachine, flagZ, src);
    } else {
      out.move(kNZ, src);
    }
  };
  const auto putFlagByte = [&](uint8_t cc, int host) {
    const size_t before = out.here();
    if (out.restFlags)
      out.setByteMemory(cc, kMachine, host == kC ? flagC : flagV);
    else
      out.setByte(cc, host);
    if (host == kC) {
      out.carryAt = cc == B || cc == AE ? out.here() : SIZE_MAX;
      out.carryInverted = cc == AE;
      out.carrySetAt = out.restFlags ? SIZE_MAX : before;
    }
  };
  const auto putCarryConstant = [&](uint32_t value) {
    out.carryAt = SIZE_MAX;
    if (out.restFlags)
      out.storeImmediate(kMachine, flagC, value);
    else
      out.moveImmediate(kC, value);
  };
  // r12d := the steps the budget leaves the block (in the cut code, and in
  // a block that loops back to its start or has a loop inside it).
  // (innerEntry: the entry the block's branches back inside it go to, 0:
  // none; lastInnerBranch: the last of them.)
  // (And in one whose branches may jump forward inside it, which give the
  // steps they pass by back.)
  const uint32_t innerEntry = innerLoop(block);
  const bool countsLeft = cut || loopsBack(block) || innerEntry || (out.forwardJumps && branchesForward(block));
  out.countsLeft = countsLeft;
  // (Not in the code that stops where the budget ends, which a run may be
  // taken up in at any entry.)
  // (The runs are large: made here only where the caller has none.)
  std::unique_ptr<AccessRuns> ownRuns;
  if (!cut && fields.runHost && !runsFound) {
    ownRuns.reset(new AccessRuns);
    findAccessRuns(block, innerEntry, *ownRuns);
  }
  static const AccessRuns noRuns;
  const AccessRuns &runs = ownRuns ? *ownRuns : !cut && runsFound ? *runsFound : noRuns;
  uint32_t lastInnerBranch = 0;
  // (Whether the entry being translated is past a conditional branch back
  // inside the block, likely taken; see Emitter::countingUses.)
  bool pastBranchBack = false;
  for (uint32_t k = innerEntry; innerEntry && k < block.count; ++k)
    if (innerTarget(block, k) == innerEntry)
      lastInnerBranch = k;
  // In the code for a whole budget r12d holds what is left less the
  // block's count, so that the branch back rounds again on the borrow of
  // one subtraction; every way out of the block takes the count back first
  // (leftBiased: where the code has it so).
  const bool biasLeft = countsLeft && !cut;
  bool leftBiased = biasLeft;
  if (countsLeft) {
    out.store(RSP, kLeftSlot, kLeft);
    if (biasLeft)
      out.arithmeticImmediate(SUB, kLeft, block.count);
  }
  // The copies of registers in host registers, loaded wherever code is
  // entered (here, at a resume entry, and after a call) and wherever a
  // translation used them as scratch registers.
  for (uint32_t k = 0; k < kCopies; ++k)
    if (copies.arm[k] >= 0)
      out.cachedIn[copies.arm[k]] = int8_t(kCacheHosts[k]);
  const auto loadCopies = [&](bool scratchOnly) {
    for (uint32_t k = scratchOnly ? kFirstScratchCopy : 0; k < (scratchOnly ? kPlainCopies : kCopies); ++k)
      if (copies.arm[k] >= 0)
        out.loadCopy(kCacheHosts[k], reg(uint32_t(copies.arm[k])));
  };
  loadCopies(false);
  const size_t copiesLoaded = out.here();
  // (Where a round starts again, the words a round leaves unstored are
  // stale in the file; the first time round they are current, and storing
  // them again changes nothing.)
  if (!cut && !analysing && countsLeft) {
    out.loopHead = out.events.size();
    out.unstored |= out.loopCarried;
  }
  // Whether a round of a block that loops back to its start needs none of
  // the flags the round before left: up to an entry that sets them all
  // anew, each runs in line outside an IT block, reads no flags and never
  // leaves the block.  The flags its branch back tests are then put only on
  // the ways out of the loop.
  // Entries before that setter may leave to the handlers where the flags
  // the round before left can be had again from the setter's recipe: no
  // entry before the last of them writes the recipe's registers (a way out
  // leaves before its entry's effects) but by a constant step, which the
  // recipe takes back (headStep).  Their ways out then put
  // them in the rounds after the first (the first finds them put: r12d is
  // then still what [rsp] holds), those that the entries before them did
  // not set again.
  bool roundsNeedNoFlags = false;
  // The last conditional branch back to the start (0: none), which ends
  // the rounds: what follows it runs once the loop is left.
  uint32_t roundsEnd = 0;
  for (uint32_t k = 1; k < block.count; ++k)
    if (block.entries[k].d.operation == D::branchConditional &&
        block.entries[k].address + 4 + block.entries[k].d.imm == block.start)
      roundsEnd = k;
  // Whether rounds that start at entry from (not 0) need none of the flags
  // the round before left: up to an entry that sets them all anew, each
  // runs in line outside an IT block, reads no flags and never leaves the
  // block.
  const auto needsNoFlagsFrom = [&](uint32_t from) {
    for (uint32_t k = from; from && k < block.count; ++k) {
      const BlockEntry &f = block.entries[k];
      if ((f.flags & CM3BaseSimulator::inIT) || plan.reads[k] || plan.sideExit[k] || plan.leaves[k])
        return false;
      if (setsFlagsOnHost(f.d))
        return true;
    }
    return false;
  };
  FlagRecipe headRecipe;
  uint32_t headEnd = 0;
  if (!cut && !analysing && countsLeft && loopsBack(block)) {
    uint32_t headWrites = 0, writesBeforeExits = 0;
    bool headExits = false;
    uint32_t stepped = 0, step = 0;
    for (uint32_t j = 0; j < block.count; ++j) {
      const BlockEntry &f = block.entries[j];
      if ((f.flags & CM3BaseSimulator::inIT) || plan.reads[j] || (plan.sideExit[j] && !out.headOwing) ||
          plan.leaves[j])
        break;
      if (plan.sideExit[j]) {
        headExits = true;
        writesBeforeExits = headWrites;
      }
      if (setsFlagsOnHost(f.d)) {
        // The flags the round before left are those of its last setter
        // before the branch back, which may come after this one (an ADDS
        // stepping a counter, then its CMP with the bound): their recipe
        // is the one the head's ways out have again, its registers left
        // alone by the entries before them.
        uint32_t back = j;
        for (uint32_t k = j + 1; k < block.count; ++k) {
          const BlockEntry &b = block.entries[k];
          if ((b.d.operation == D::branch || b.d.operation == D::branchConditional) &&
              b.address + 4 + b.d.imm == block.start)
            back = k;
        }
        uint32_t last = j;
        for (uint32_t k = back; k > j; --k)
          if (setsFlagsOnHost(block.entries[k].d)) {
            last = k;
            break;
          }
        if (!headExits) {
          roundsNeedNoFlags = true;
        } else if (last != j) {
          // (Where the block's loop inside it goes back before the setter,
          // its rounds would start where the head's ways out owe flags
          // that are not theirs: it then goes round in the block's code no
          // longer, but in the block at its start.  Not where those rounds
          // need no flags of the round before, which then cost nothing.)
          const bool innerFree = innerEntry && innerEntry <= j && needsNoFlagsFrom(innerEntry);
          FlagRecipe lastRecipe;
          if (!innerFree && recipeOf(block.entries[last].d, lastRecipe) &&
              !(writesBeforeExits & (1u << lastRecipe.a)) &&
              (lastRecipe.byImmediate || !(writesBeforeExits & (1u << lastRecipe.b)))) {
            roundsNeedNoFlags = true;
            headRecipe = lastRecipe;
            headRecipe.owed = allFlags;
            headEnd = j;
          }
        } else if (recipeOf(f.d, headRecipe) && !(writesBeforeExits & (1u << headRecipe.a))) {
          // (A register b that the entries before write otherwise than by
          // a step is saved at the setter: the ways out take it from there.)
          const bool bWritten = !headRecipe.byImmediate && (writesBeforeExits & (1u << headRecipe.b));
          if (!bWritten || (headRecipe.b != headRecipe.a && !headRecipe.resultInA)) {
            roundsNeedNoFlags = true;
            headRecipe.owed = allFlags;
            headRecipe.bSaved = bWritten;
            headEnd = j;
          }
        }
        break;
      }
      const uint32_t writes = writesWhileFlagsOwed(f.d);
      if (writes == ~0u)
        break;
      headWrites |= immediateStep(f.d, stepped, step) ? writes & ~(1u << stepped) : writes;
    }
  }
  // (The head's ways out have the flags of the round's first setter again,
  // which must be the one whose flags the round leaves: the branch back
  // owes the same operation's.)
  const FlagRecipe headSetter = headRecipe;
  // The entry the block's branches back inside it go to, where in the code
  // for a whole budget they go round while what is left holds the rest of
  // the block from there, its steps taken from r12d as if the block had
  // started that much later (0: none; not into the head of rounds whose
  // ways out owe the flags of the round before).  It is where a run may be
  // taken up (see the entries below): the copies current, the flags put, no
  // IT block, eax holding the word given there (held, -1: none).
  const uint32_t innerHead =
    !cut && !analysing && biasLeft && entries && (!headSetter.owed || innerEntry > headEnd) ? innerEntry : 0;
  struct InnerHead
  {
    size_t at = 0;
    int32_t held = -1;
  } inner;
  // Whether its rounds need none of the flags the round before left (up to
  // an entry that sets them all anew, each runs in line, reads no flags and
  // never leaves the block), so that the branch back goes round owing them
  // and puts them only on its way out.
  const bool innerNeedsNoFlags = needsNoFlagsFrom(innerHead);
  // (Set while the branch back to one is made: the entry, and the flags
  // owed, put on its way out past the jump back.)
  uint32_t innerTo = 0;
  bool innerOwes = false;
  FlagRecipe innerOwed;
  // (What the entries before the current one stepped each register by.)
  uint32_t headStep[15] = {};
  size_t headNumber = 0;
  // (Whether the branch back at the end goes round owing them, and whether
  // any other way round again does.)
  bool roundOwedMade = false, roundedOtherwise = false;
  // The jump of a run taken up at a conditional branch whose way past goes
  // on into the next one's test of the host's flags (SIZE_MAX: none), to
  // that entry's test of the deferred flags.
  size_t notTakenOnDeferred = SIZE_MAX;
  uint32_t notTakenFor = 0;
  // (Set while the branch back of such a block is made: the flags owed,
  // put on the way out past its jump back.)
  bool roundOwes = false;
  FlagRecipe roundOwed;
  std::vector<std::vector<size_t>> cutExits(block.count);
  // The jumps of branches to entries further on in the block (see
  // forwardEntry), each with its entry, bound where that entry's code
  // starts.
  std::vector<std::pair<uint32_t, size_t>> pendingForward;
  // Whether the block holds an operation of the floating-point unit (whose
  // access is tested once in the code, at the first of them).
  const bool anyFloat = hasFloat(block);

  // Exits: to the handlers at an entry (side) or past the block's end
  // (normal: PC is set), each a jump to be bound to its stub.  A side
  // exit's jump is no barrier: its stub stores the words whose store was
  // left out where it jumps (the second of each pair) from their copies.
  std::vector<std::vector<std::pair<size_t, uint64_t>>> sideExits(block.count);
  std::vector<size_t> epilogueJumps;
  // The entry being translated.
  uint32_t current = 0;
  // The IT record (ITSTATE, inITBlock, condition, conditionPassed) as the
  // handlers leave it after each entry.  Inside an IT block the code keeps
  // the IT state to itself: each instruction writes only conditionPassed
  // (on either path), and the rest of the record is put where something can
  // see it (every way out of the code, a call out, a loop back to the start
  // and the end of the IT block).  By entry: what its record is (recordIT:
  // an instruction of an IT block; recordIfThen: the IT instruction itself;
  // recordNone: nothing of an IT block) and the IT state after it.
  enum : uint8_t { recordNone, recordIfThen, recordIT };
  uint8_t recordKind[CM3BaseSimulator::blockLength + 1] = {};
  uint32_t recordNext[CM3BaseSimulator::blockLength + 1] = {};
  uint32_t recordCondition[CM3BaseSimulator::blockLength + 1] = {};
  // Whether ITSTATE's bits in the status word are clear where the code
  // being made runs: they are where the code starts (the runner and the
  // blocks going on into it start it outside an IT block), at an entry
  // from another entry on (resume() clears them) and outside IT blocks;
  // putting the record on the way to a call out leaves the state the call
  // sees.  Where they are, clearing them changes nothing.
  bool itWordClear = true;
  // By entry: whether a way out to the handlers there, or where a cut
  // budget ends there, may be taken with the bits set.
  bool sideITWord[CM3BaseSimulator::blockLength + 1] = {};
  bool cutITWord[CM3BaseSimulator::blockLength + 1] = {};
  // The record after entry (none when it is -1), where ITSTATE's bits are
  // clear when clear is set.
  const auto putRecordAfter = [&](int entry, bool clear) {
    if (entry < 0 || recordKind[entry] == recordNone)
      return;
    const uint32_t next = recordNext[entry];
    if (!clear)
      out.arithmeticMemoryImmediate(AND, kRegisters, reg(16), ~0x0600FC00u);
    if (next)
      out.arithmeticMemoryImmediate(OR, kRegisters, reg(16), ((next & 0xFC) << 8) | ((next & 3) << 25));
    out.storeByteImmediate(kMachine, at(fields.inITBlock), recordKind[entry] == recordIT ? 1 : 0);
    out.storeImmediate(kMachine, at(fields.condition), recordKind[entry] == recordIT ? recordCondition[entry] : 14);
  };
  const auto logAddress = [&](int value, int counter) { this->logAddress(out, value, counter); };
  // An exit's link into the log where it is clear (scratch and rsi: scratch
  // registers).
  const auto logLink = [&](uint32_t link, int scratch) {
    out.linkForm(0x8B, false, scratch, link, offsetof(Link, need));
    out.arithmeticImmediate(CMP, scratch, ~0u);
    const size_t logged = out.jump(NE);
    out.linkForm(0x8D, true, scratch, link, 0); // lea scratch, [link]
    logAddress(scratch, RSI);
    out.bind(logged);
  };
  // Out of the block at a branch to target from the entry before index (or
  // past the end): straight into the code of the block that followed there
  // last while the handlers would run it next in the same chain (it starts
  // there, matches memory, is compiled, fits the budget, and no IT block
  // goes on into it), else back to the runner.
  // (dynamic: the target is the one PC holds, and slot 1 the block that
  // followed a branch out last.)
  const auto chainedExitFrom = [&](uint32_t index, uint32_t target, uint32_t slot, bool dynamic) {
    plan.leaves[current] = true;
    putRecordAfter(int(index) - 1, itWordClear);
    if (analysing) {
      // (The analysis needs only that the block may be left here: the way
      // on into the next block reads and writes no register of r0-r14.)
      out.moveImmediate(RAX, index);
      epilogueJumps.push_back(out.jump());
      return;
    }
    // An IT block going on past the exit: the runner takes the rest.
    const bool itGoesOn = index >= 1 && recordKind[index - 1] != recordNone && recordNext[index - 1] != 0;
    std::vector<size_t> plain;
    // With the table: first the exit's link, the block it went on into
    // last, while nothing it was found by changed since (the machine's link
    // generation is the one it was made in: no block was made or checked
    // again, no code dropped, the chain's stamp and fetch block the same)
    // and the budget holds all of it (else the way it was found, below).
    const bool linked = fields.blockTable && fields.linkGeneration && !itGoesOn;
    const uint32_t link = linked ? out.links++ : 0;
    // PC := target (an exit to a known one) where the code may stop: the
    // block gone on into by the link sets it wherever it does.
    if (!dynamic && !linked)
      out.storeImmediate(kRegisters, reg(15), target);
    std::vector<size_t> unlinked;
    // (An exit to the address PC holds: then the target link of the
    // table's place there, the same way.)
    const bool targetLinked = linked && dynamic && targetLinks;
    // dst := the offset of the target link of the place of pc, whose
    // fields are at the answer (the target links' address) from it.
    const auto targetLinkOf = [&](int dst, int pc) {
      out.move(dst, pc);
      out.shift(SHL, dst, 4);
      out.arithmeticImmediate(AND, dst, fields.blockTableMask << 5);
      return int32_t(reinterpret_cast<uintptr_t>(targetLinks));
    };
    if (linked) {
      if (dynamic)
        out.load(RCX, kRegisters, reg(15));
      // (A link is cleared once the generation it was made in is over,
      // before any code runs again: see clearLinks().)
      if (dynamic) {
        out.linkForm(0x3B, false, RCX, link, offsetof(Link, target));
        unlinked.push_back(out.jump(NE));
      }
      out.linkForm(0x3B, false, kLeft, link, offsetof(Link, need)); // the steps left it takes
      unlinked.push_back(out.jump(B));
      out.arithmeticImmediate(SUB, kLeft, index);
      out.jumpThroughLink(link, offsetof(Link, code));
      for (size_t jump : unlinked)
        out.bind(jump);
      unlinked.clear();
      if (targetLinked) {
        // Then the target link of PC's place (ecx: PC), which becomes the
        // exit's own link, while the budget holds all of the block (else the
        // way it was found, below).
        std::vector<size_t> missed;
        const int32_t record = targetLinkOf(RDX, RCX);
        out.arithmeticMemory(CMP, RCX, RDX, record + int32_t(offsetof(TargetLink, target)));
        missed.push_back(out.jump(NE));
        logLink(link, RAX);
        out.linkForm(0x89, false, RCX, link, offsetof(Link, target));
        out.load64(RAX, RDX, record + int32_t(offsetof(TargetLink, code)));
        out.linkForm(0x89, true, RAX, link, offsetof(Link, code));
        out.load(RAX, RDX, record + int32_t(offsetof(TargetLink, count)));
        out.arithmeticImmediate(ADD, RAX, index);
        out.linkForm(0x89, false, RAX, link, offsetof(Link, need));
        out.move(RCX, kLeft);
        out.arithmeticImmediate(SUB, RCX, index);
        out.arithmeticMemory(CMP, RCX, RDX, record + int32_t(offsetof(TargetLink, count)));
        missed.push_back(out.jump(B)); // (the budget ends in it: the way below)
        out.move(kLeft, RCX);
        out.barrier();
        out.memoryForm(0xFF, false, 4, RDX, record + int32_t(offsetof(TargetLink, code))); // jmp [rdx + code]
        for (size_t jump : missed)
          out.bind(jump);
      }
      for (size_t jump : unlinked)
        out.bind(jump);
      if (!dynamic)
        out.storeImmediate(kRegisters, reg(15), target);
      if (!dynamic && fields.blockTable) {
        // The rest in a routine every such exit shares (see
        // makeRoutine()): the table's place of the target, the link and
        // the entry to it; back here where it cannot go on.
        const Block *const *const place =
          static_cast<const Block *const *>(fields.blockTable) + ((target >> 1) & fields.blockTableMask);
        out.moveImmediate64(RAX, reinterpret_cast<uintptr_t>(place));
        out.linkForm(0x8D, true, RSI, link, 0); // lea rsi, [link]
        out.moveImmediate(RCX, index);
        out.callRoutine(linkRoutine);
        out.moveImmediate(RAX, index);
        epilogueJumps.push_back(out.jump());
        return;
      }
    }
    // (A branch out: the successor of the last time, else the one of the
    // time before.)
    const auto startsThere = [&](uint32_t which, std::vector<size_t> &miss) {
      out.moveImmediate64(RAX, reinterpret_cast<uintptr_t>(&block.successor[which]));
      out.load64(RAX, RAX, 0);
      out.registerForm(0x85, true, RAX, RAX); // test rax, rax
      miss.push_back(out.jump(E));
      if (dynamic) {
        out.load(RCX, kRegisters, reg(15));
        out.arithmeticMemory(CMP, RCX, RAX, int32_t(offsetof(Block, start)));
      } else {
        out.compareMemoryImmediate(RAX, int32_t(offsetof(Block, start)), target);
      }
      miss.push_back(out.jump(NE));
    };
    // A block at the target can only be the one the runner's table holds
    // at its place (the successors point there too): that one, the place
    // known as the code is made for a known target, else found from PC (a
    // return, which the successors hold for a caller or two only).  Without
    // the table: the first successor's hit goes straight on, the other
    // one's is tried out of its way, after the exit.
    std::vector<size_t> misses;
    // rax := the block of the table's place rax points at (none made
    // there: the way below).
    const auto blockOfPlace = [&]() {
      out.load64(RAX, RAX, 0);
      out.registerForm(0x85, true, RAX, RAX); // test rax, rax
      plain.push_back(out.jump(E));
    };
    if (fields.blockTable && !dynamic) {
      const Block *const *const place =
        static_cast<const Block *const *>(fields.blockTable) + ((target >> 1) & fields.blockTableMask);
      out.moveImmediate64(RAX, reinterpret_cast<uintptr_t>(place));
      blockOfPlace();
      out.compareMemoryImmediate(RAX, int32_t(offsetof(Block, start)), target);
      plain.push_back(out.jump(NE));
    } else if (fields.blockTable) {
      out.load(RCX, kRegisters, reg(15));
      out.move(RAX, RCX);
      out.shift(SHR, RAX, 1);
      out.arithmeticImmediate(AND, RAX, fields.blockTableMask);
      out.shift(SHL, RAX, 3);
      out.moveImmediate64(RDX, reinterpret_cast<uintptr_t>(fields.blockTable));
      out.arithmetic64(ADD, RAX, RDX);
      blockOfPlace();
      out.arithmeticMemory(CMP, RCX, RAX, int32_t(offsetof(Block, start)));
      plain.push_back(out.jump(NE));
    } else {
      startsThere(slot, misses);
    }
    const size_t foundAt = out.here();
    chainedBlockTests(out, RCX, plain, true);
    if (!fields.blockTable) {
      out.moveImmediate64(RCX, reinterpret_cast<uintptr_t>(&epoch));
      out.load(RCX, RCX, 0);
      out.arithmeticMemory(CMP, RCX, RAX, int32_t(offsetof(Block, compiledEpoch)));
      plain.push_back(out.jump(NE));
    }
    if (dynamic)
      out.load(RCX, kRegisters, reg(15));
    else
      out.moveImmediate(RCX, target);
    out.arithmeticMemory(SUB, RCX, kMachine, chainBase);
    out.arithmeticMemory(CMP, RCX, kMachine, chainSpan);
    plain.push_back(out.jump(A));
    // (The IT state here is the one the translation knows: each run of the
    // code starts outside an IT block or, at an entry inside one, in the
    // state the translation has there, and only the code changes it.)
    if (itGoesOn)
      plain.push_back(out.jump());
    out.loadByte(RDI, RAX, int32_t(offsetof(Block, count)));
    if (linked) {
      // The link to it from here on, in the log where it was clear.
      logLink(link, RCX);
      out.memoryForm(0x8D, true, RCX, RDX, prologueBytes); // lea rcx, [rdx + prologueBytes]
      out.linkForm(0x89, true, RCX, link, offsetof(Link, code));
      out.memoryForm(0x8D, false, RCX, RDI, int32_t(index)); // lea ecx, [rdi + index]
      out.linkForm(0x89, false, RCX, link, offsetof(Link, need));
      if (dynamic) {
        out.load(RCX, kRegisters, reg(15));
        out.linkForm(0x89, false, RCX, link, offsetof(Link, target));
      }
      if (targetLinked) {
        // And the target link of its place, in the log where it was clear
        // (rax, the block, and rsi kept across).
        // (Clear: all ones once the log cleared it, zero as the host gave
        // it.)
        const int32_t record = targetLinkOf(RSI, RCX);
        out.compareMemoryImmediate(RSI, record + int32_t(offsetof(TargetLink, target)), ~0u);
        const size_t cleared = out.jump(E);
        out.compareMemoryImmediate(RSI, record + int32_t(offsetof(TargetLink, target)), 0);
        const size_t logged = out.jump(NE);
        out.bind(cleared);
        out.push(RAX);
        out.push(RSI);
        out.memoryForm(0x8D, true, RSI, RSI, record); // lea rsi, [rsi + the target links]
        logAddress(RSI, RAX);
        out.pop(RSI);
        out.pop(RAX);
        out.bind(logged);
        out.memoryForm(0x89, false, RCX, RSI, record + int32_t(offsetof(TargetLink, target)));
        out.memoryForm(0x89, false, RDI, RSI, record + int32_t(offsetof(TargetLink, count)));
        out.memoryForm(0x8D, true, RCX, RDX, prologueBytes);
        out.memoryForm(0x89, true, RCX, RSI, record + int32_t(offsetof(TargetLink, code)));
      }
    }
    out.move(RCX, kLeft);
    out.arithmeticImmediate(SUB, RCX, index);
    plain.push_back(out.jump(E)); // (the budget is used up)
    out.arithmetic(CMP, RCX, RDI);
    const size_t fits = out.jump(AE);
    // The rest of the budget ends in it: its cut code, where it is made
    // (else the runner makes it).
    out.load64(RDX, RAX, int32_t(offsetof(Block, compiledCut)));
    out.registerForm(0x85, true, RDX, RDX);
    plain.push_back(out.jump(E));
    out.bind(fits);
    out.move(kLeft, RCX);
    out.add64Immediate(RDX, prologueBytes);
    out.jumpTo(RDX);
    for (size_t jump : plain)
      out.bind(jump);
    const size_t plainAt = out.here();
    out.moveImmediate(RAX, index);
    epilogueJumps.push_back(out.jump());
    if (misses.empty())
      return;
    for (size_t jump : misses)
      out.bind(jump);
    if (slot) {
      std::vector<size_t> other;
      startsThere(2, other);
      out.bindTo(out.jump(), foundAt);
      for (size_t jump : other)
        out.bind(jump);
    }
    out.bindTo(out.jump(), plainAt);
  };
  // (The code after an exit is reached only from before it.)
  const auto chainedExitTo = [&](uint32_t index, uint32_t target, uint32_t slot, bool dynamic) {
    const bool was = leftBiased;
    if (was)
      out.arithmeticImmediate(ADD, kLeft, block.count);
    leftBiased = false;
    // (The file is current here: the copies in the flags' registers are
    // lost on the way out, and stale in its code.)
    takeFlags();
    bool stale[3] = {};
    for (uint32_t k = 0; k < 3; ++k) {
      stale[k] = out.stale[kCacheHosts[kPlainCopies + k]];
      out.stale[kCacheHosts[kPlainCopies + k]] = stale[k] || out.restFlags;
    }
    chainedExitFrom(index, target, slot, dynamic);
    for (uint32_t k = 0; k < 3; ++k)
      out.stale[kCacheHosts[kPlainCopies + k]] = stale[k];
    leftBiased = was;
  };
  const auto chainedExit = [&](uint32_t index, uint32_t target, uint32_t slot) {
    chainedExitTo(index, target, slot, false);
  };
  // Out of the block with PC set by the entry before index (BX, a load of
  // PC): on into the block that followed there last as chainedExit goes
  // on, while it starts where PC points.
  const auto computedExit = [&](uint32_t index) { chainedExitTo(index, 0, 1, true); };
  // Flags owed: those an entry set whose putting is left to where something
  // reads them (a later entry, an exit), had again there from its recipe;
  // each way out to the handlers on the way has the recipe (a number from
  // 1 in recipes, in its words' bits 63:32) and puts them itself.
  std::vector<FlagRecipe> recipes;
  FlagRecipe owing;
  bool owingValid = false, owingAgain = false;
  size_t owingNumber = 0;
  // (Bit 63: only in the rounds after the first; see headRecipe.)
  constexpr uint64_t afterTheFirstRound = uint64_t(1) << 63;
  const auto exitWords = [&]() -> uint64_t {
    uint64_t words = out.unstored;
    if (owingValid && owing.owed) {
      if (!owingNumber) {
        recipes.push_back(owing);
        owingNumber = recipes.size();
      }
      words |= uint64_t(owingNumber) << 32;
    } else if (current < headEnd && headRecipe.owed) {
      if (!headNumber) {
        FlagRecipe r = headRecipe;
        r.adjust -= headStep[r.a];
        if (!r.byImmediate && !r.bSaved)
          r.adjustB = 0u - headStep[r.b];
        recipes.push_back(r);
        headNumber = recipes.size();
      }
      words |= uint64_t(headNumber) << 32 | afterTheFirstRound;
      out.headOwed = true;
    }
    return words;
  };
  // The host's flags those of the recipe's operation again, its result in
  // eax (fromFile: out of line, where every word of the file is current).
  const auto onHostAgain = [&](const FlagRecipe &r, bool fromFile) {
    if (fromFile)
      out.memoryForm(0x8B, false, RAX, kRegisters, reg(r.a), false, false);
    else
      out.load(RAX, kRegisters, reg(r.a));
    if (r.adjust)
      out.arithmeticImmediate(ADD, RAX, r.adjust);
    const uint8_t op = r.addition ? ADD : SUB;
    if (r.byImmediate) {
      out.arithmeticImmediate(op, RAX, r.imm);
    } else if (r.bSaved) {
      out.memoryForm(uint32_t(op) * 8 + 3, false, RAX, RSP, kSavedSlot);
    } else if (r.adjustB) {
      // (Out of line only, where rcx is free.)
      if (fromFile)
        out.memoryForm(0x8B, false, RCX, kRegisters, reg(r.b), false, false);
      else
        out.load(RCX, kRegisters, reg(r.b));
      out.arithmeticImmediate(ADD, RCX, r.adjustB);
      out.arithmetic(op, RAX, RCX);
    } else if (fromFile)
      out.memoryForm(uint32_t(op) * 8 + 3, false, RAX, kRegisters, reg(r.b), false, false);
    else
      out.arithmeticMemory(op, RAX, kRegisters, reg(r.b));
  };
  // The flags of owed from the host's flags and the result in result.
  const auto putFromHost = [&](uint8_t owed, bool addition, int result) {
    if (owed & flagBitC)
      putFlagByte(addition ? B : AE, kC);
    if (owed & flagBitV)
      putFlagByte(O, kV);
    if (owed & (flagBitN | flagBitZ))
      putNZWord(result);
  };
  const auto putOwedFlags = [&](const FlagRecipe &r, bool fromFile) {
    onHostAgain(r, fromFile);
    putFromHost(r.owed, r.addition, RAX);
  };
  const auto side = [&](uint32_t index, int cc) {
    plan.sideExit[current] = true;
    if (leftBiased != biasLeft)
      out.broken = true; // (the stub takes the count back)
    sideITWord[index] |= !itWordClear;
    const uint64_t unstored = exitWords();
    sideExits[index].push_back({out.exitJump(cc), unstored});
  };
  // The same from code out of line, left with the words of unstored not
  // stored.
  const auto sideFromOutOfLine = [&](uint32_t index, int cc, uint64_t unstored) {
    plan.sideExit[current] = true;
    if (leftBiased != biasLeft)
      out.broken = true; // (the stub takes the count back)
    sideExits[index].push_back({out.jumpOnly(cc), unstored});
  };
  // Whether the entry's write of flags is seen (the analysis records it).
  const auto seen = [&](uint32_t flags) {
    if (analysing) {
      plan.writes[current] |= uint8_t(flags);
      out.flagWrites += out.countingUses * uint32_t(__builtin_popcount(flags & allFlags));
      return true;
    }
    return (plan.liveAfter[current] & flags) != 0;
  };

  // (SP's bits 1:0 are always zero: src loses them, unless it is known to
  // have them clear, as SP plus a multiple of 4 has.)
  const auto setRegister = [&](uint32_t n, int src, bool aligned = false) {
    if (n == 13 && !aligned)
      out.arithmeticImmediate(AND, src, ~3u);
    out.store(kRegisters, reg(n), src);
    if (n == 13) {
      // The stack pointer of CONTROL.SPSEL keeps in step.
      out.testMemoryImmediate(kRegisters, reg(19), 0x02000000u);
      const size_t process = out.jump(NE);
      out.store(kRegisters, reg(17), src);
      const size_t done = out.jump();
      out.bind(process);
      out.store(kRegisters, reg(18), src);
      out.bind(done);
    }
  };
  // An operation of an IT block that sets the flags only outside one keeps
  // them.
  bool keepFlags = false;
  // The flags of a comparison (or addition or subtraction) that a
  // conditional branch tests at once, where the way past the branch needs
  // none of them: they are put only where the branch is taken, from the
  // host's flags and the result as the operation leaves them.  (Set while
  // that entry's code is made.  Each pair is a flag's host register and the
  // condition code it is set from, or 0xF0 | the host register of the
  // result it copies.)
  bool keepingFlags = false;
  std::vector<std::pair<int, uint8_t>> keptFlags;
  // Whether nothing sees the flags the current entry would set (the code
  // may then leave the host's flags as they were).
  const auto noFlagsSeen = [&]() {
    return !analysing && !keepingFlags && (keepFlags || !(plan.liveAfter[current] & allFlags));
  };
  // The entry of the last comparison made with no result in eax (see
  // comparedAlone; UINT32_MAX: none): N and Z are not to be put from eax
  // there or at the branch after it.
  uint32_t noResultAt = UINT32_MAX;
  // (SETcc and MOV leave the host's flags as they were.)
  const auto putKeptFlags = [&]() {
    const bool onHost = out.flagsAt == out.here();
    // (N and Z from a register, 0xF0 | its number; C and V by SETcc.)
    for (const auto &[host, code] : keptFlags) {
      if (code == (0xF0 | RAX) && noResultAt != UINT32_MAX && current - noResultAt <= 1)
        out.broken = true; // (no result to put N and Z from)
      if (code >= 0xF0)
        putNZWord(code & 0x0F);
      else
        putFlagByte(code, host);
    }
    keptFlags.clear();
    if (onHost)
      out.flagsAt = out.here();
  };
  // Whether owing flags from entry j on (with a recipe of these registers)
  // saves putting them: an entry sets them all anew before anything but
  // the ways out to the handlers needs them, on every way past the
  // conditional branches on the way.  (A branch back to the block's start
  // needs them put on every round.)
  const auto owingPays = [&](uint32_t j, uint32_t recipeRegisters) {
    for (const uint32_t first = j; j < block.count; ++j) {
      const BlockEntry &f = block.entries[j];
      if (f.flags & CM3BaseSimulator::inIT)
        return false;
      if (setsFlagsOnHost(f.d) && !plan.reads[j])
        return true;
      if (f.d.operation == D::branchConditional) {
        // (A branch back, likely taken, where the flags must be had again
        // to test, would put them on most rounds; unless it is the branch
        // back to the start of rounds that need none of them, which puts
        // them only on the ways out of the loop.)
        const bool back = f.address + 4 + f.d.imm == block.start;
        if (back && roundsNeedNoFlags && j == roundsEnd)
          return true;
        // (Likewise a branch back inside the block to rounds that need
        // none of them.)
        if (innerHead && innerTarget(block, j) == innerHead && inner.at && innerNeedsNoFlags)
          return true;
        // (Where the flags are kept in the machine they are put at once
        // no cheaper than where such a branch is taken.)
        if (!out.restFlags && (back || (j != first && int32_t(f.d.imm) < 0)))
          return false;
        continue;
      }
      const uint32_t writes = writesWhileFlagsOwed(f.d);
      if (plan.reads[j] || writes == ~0u || (writes & recipeRegisters))
        return false;
    }
    return false;
  };
  // Whether a setter's flags are kept past its code, owed from its recipe:
  // where they can be had again, or where the next entry is a conditional
  // branch and the way past it needs none of them (they are then put only
  // where it is taken); else they are put at once, as its code works them
  // out.
  // The flags a setter at entry i would owe: those seen after it (N and Z
  // together, as one word holds them).
  const auto owedAfter = [&](uint32_t i) {
    const uint8_t live = plan.liveAfter[i];
    return uint8_t((live & (flagBitC | flagBitV)) | (live & (flagBitN | flagBitZ) ? flagBitN | flagBitZ : 0));
  };
  // Whether the entry after i is a conditional branch outside an IT block.
  const auto branchesNext = [&](uint32_t i) {
    const BlockEntry *next = i + 1 < block.count ? &block.entries[i + 1] : nullptr;
    return next && next->d.operation == D::branchConditional && !(next->flags & CM3BaseSimulator::inIT);
  };
  const auto keepsItsFlags = [&](uint32_t i) {
    FlagRecipe r;
    const bool again = recipeOf(block.entries[i].d, r);
    const uint8_t owed = owedAfter(i);
    const bool branchNext = branchesNext(i);
    const uint32_t recipeRegisters = (1u << r.a) | (r.byImmediate ? 0 : 1u << r.b);
    return owed && ((again && owingPays(i + 1, recipeRegisters)) ||
                    (branchNext && !plan.sideExit[i + 1] && !(plan.livePast[i + 1] & owed)));
  };
  // Whether entry i, a comparison (a - b or a - imm) that keeps its flags
  // for the branch after it, the one that ends the rounds, need not work
  // out its result: those rounds go round owing its flags, and every way on
  // puts them from its recipe (see roundGoesOnOwing), so that the host's
  // flags are all it needs to leave.
  const auto comparesAlone = [&](uint32_t i, FlagRecipe &r) {
    if (analysing || cut || !keepingFlags || !countsLeft || !roundsNeedNoFlags || i + 1 != roundsEnd ||
        block.entries[i + 1].d.x >= 14 || !comparisonOnly(block.entries[i].d) || !recipeOf(block.entries[i].d, r) ||
        r.addition || r.adjust || r.adjustB || r.bSaved)
      return false;
    // (Not where a jump forward comes to the branch, which puts the flags.)
    for (const auto &p : pendingForward)
      if (p.first == i + 1)
        return false;
    return out.currentCopy(reg(r.a)) >= 0 || r.byImmediate || out.currentCopy(reg(r.b)) >= 0;
  };
  // The host's flags of the recipe's comparison, and no result (a from the
  // file where it has no copy, b then from its copy).
  const auto compareOnHost = [&](const FlagRecipe &r) {
    const int a = out.currentCopy(reg(r.a));
    if (r.byImmediate)
      out.compareMemoryImmediate(kRegisters, reg(r.a), r.imm);
    else if (a < 0)
      out.memoryForm(0x39, false, out.currentCopy(reg(r.b)), kRegisters, reg(r.a)); // cmp [a], b
    else
      out.arithmeticMemory(CMP, a, kRegisters, reg(r.b));
  };
  // Entry i's comparison made alone where comparesAlone allows it (true).
  const auto comparedAlone = [&](uint32_t i) {
    FlagRecipe r;
    if (!comparesAlone(i, r))
      return false;
    compareOnHost(r);
    noResultAt = i;
    return true;
  };
  // The owed flags put: from the host's flags where they are still the
  // operation's, else from the recipe.
  const auto putOwing = [&]() {
    if (!keptFlags.empty() && out.flagsAt == out.here())
      putKeptFlags();
    else if (owingAgain)
      putOwedFlags(owing, false);
    else
      out.broken = true;
    keptFlags.clear();
    owingValid = false;
  };
  const auto putNZ = [&](int src) {
    if (keepFlags)
      return;
    // (Both asked, so that the analysis records both.)
    const bool n = seen(flagBitN), z = seen(flagBitZ);
    // (r8d is the word of N and Z itself, unless the flags are kept in the
    // machine, where it is a copy: a result in it is put as any other.)
    if ((n || z) && (src != kNZ || out.restFlags)) {
      if (keepingFlags)
        keptFlags.push_back({kNZ, uint8_t(0xF0 | src)});
      else
        putNZWord(src);
    }
  };
  // An entry that sets N and Z from status word src (bits 31 and 30) is
  // left to the handlers where both are set, which the code's one word of
  // them cannot hold (src kept; rcx lost).
  const auto leaveIfNZBoth = [&](uint32_t index, int src) {
    out.move(RCX, src);
    out.arithmeticImmediate(AND, RCX, 0xC0000000u);
    out.arithmeticImmediate(CMP, RCX, 0xC0000000u);
    side(index, E);
  };
  // The word of N and Z from status word src past that test: 0 with Z set
  // (N is then clear), N's bit and 1 with it clear (rcx lost).
  const auto nzFromStatus = [&](int src) {
    flagRegisters();
    out.move(kNZ, src);
    out.unary(2, kNZ);
    out.shift(SHR, kNZ, 30);
    out.arithmeticImmediate(AND, kNZ, 1); // (1: Z clear)
    out.move(RCX, src);
    out.arithmeticImmediate(AND, RCX, 0x80000000u);
    out.arithmetic(OR, kNZ, RCX);
  };
  // Where a comparison works out its result: straight in the word of N and
  // Z where its flags are put at once (none kept for a branch or owed),
  // else in eax.
  const auto comparedIn = [&]() { return keepFlags || keepingFlags || out.restFlags ? int(RAX) : kNZ; };
  // (SETcc of r10b and r11b: their upper bits stay 0.)
  const auto putC = [&](uint8_t cc) {
    if (!keepFlags && seen(flagBitC)) {
      if (keepingFlags)
        keptFlags.push_back({kC, cc});
      else
        putFlagByte(cc, kC);
    }
  };
  const auto putV = [&]() {
    if (!keepFlags && seen(flagBitV)) {
      if (keepingFlags)
        keptFlags.push_back({kV, uint8_t(O)});
      else
        putFlagByte(O, kV);
    }
  };
  // The passed path of an instruction of an IT block records it once
  // nothing can leave the block at it any more (a side exit leaves the
  // state as it was before it).
  bool itPending = false;
  uint32_t itNext = 0, itCondition = 0;
  const auto putPassed = [&](uint32_t passed) {
    out.storeByteImmediate(kMachine, at(fields.conditionPassed), uint8_t(passed));
  };
  const auto commitIT = [&]() {
    if (itPending)
      putPassed(1);
    itPending = false;
  };
  // The unit enabled, no lazy state preservation due and no new context to
  // begin (CONTROL.FPCA set, or FPCCR.ASPEN clear): else the handlers run
  // the entry, access check first.  False: the machine has no unit.
  // (Tested once on the way through the code: nothing the code runs after
  // a test passed changes what it tests, which only the handlers, an
  // exception or the debugger do.  So no run is taken up past the first
  // test, and the code after a processor operation called out tests again;
  // the unit's own arithmetic, called out, changes none of it.  Where the
  // test is the first code of a block that loops back to its start, its
  // rounds after the first go round past it while nothing called out on
  // the way: roundsPastFloatTest.)
  bool floatTested = false;
  size_t roundsPastFloatTest = 0;
  const auto floatReady = [&](uint32_t index) {
    if (!fields.floatRegisters)
      return false;
    if (floatTested)
      return true;
    // (One inside an IT block may be skipped.)
    floatTested = !(block.entries[current].flags & CM3BaseSimulator::inIT);
    const bool first = floatTested && current == 0 && out.here() == copiesLoaded;
    out.testMemoryImmediate(kMachine, at(fields.cpacr), 0x00F00000u);
    side(index, E);
    out.load(RAX, kMachine, at(fields.fpccr));
    out.testImmediate(RAX, 1);
    side(index, NE);
    out.test(RAX, RAX);
    const size_t noContexts = out.jump(NS);
    out.testMemoryImmediate(kRegisters, reg(19), 0x04000000u);
    side(index, E);
    out.bind(noContexts);
    if (first)
      roundsPastFloatTest = out.here();
    return true;
  };
  // The start of a call of the machine's own operation at entry index:
  // the file as the call reads it, the record of the entry before, the
  // deferred flags kept on the stack (four pushes keep the stack 16-byte
  // aligned) and rdi the machine.
  const auto beginCall = [&](uint32_t index) {
    out.barrier(); // (the call reads the file)
    putRecordAfter(int(index) - 1, itWordClear);
    if (index && recordKind[index - 1] != recordNone)
      itWordClear = !recordNext[index - 1];
    for (int r : {kNZ, int(R9), kC, kV}) // (r9 for the stack's alignment)
      out.push(r);
    out.registerForm(0x89, true, kMachine, RDI); // mov rdi, rbp
  };
  // The unit's own operation of entry index (its NaN, flush-to-zero,
  // rounding and flag rules; kind: 0, or 0x20 for an unconditional one);
  // an encoding it refuses, having changed nothing, goes to the handlers.
  const auto unitOperation = [&](uint32_t index, const D &d, uint32_t kind) {
    beginCall(index);
    out.moveImmediate(RSI, uint32_t(d.x & 15) | (d.y == 11 ? 0x10u : 0u) | kind | (uint32_t(d.rd) << 8) |
                             (uint32_t(d.rn) << 16) | (uint32_t(d.rm) << 24));
    out.moveImmediate64(RAX, reinterpret_cast<uintptr_t>(fields.floatOperation));
    out.registerForm(0xFF, false, 2, RAX); // call rax
    for (int r : {kV, kC, int(R9), kNZ})
      out.pop(r);
    loadCopies(false);
    out.test(RAX, RAX);
    side(index, E);
  };
  // The entries a run may take the code up at while the host's carry was
  // the machine's C (or its complement) since carryAt: where an instruction
  // after them takes that carry (needed), a run taken up there finds other
  // host flags, and enters by a way of its own that sets the carry from
  // where the code keeps C first.
  struct CarryEntry
  {
    uint32_t entry;
    size_t at, carryAt;
    bool inverted, needed;
  };
  std::vector<CarryEntry> carryEntries;
  // The host's carry := C (borrow: its complement, which SBB subtracts).
  const auto carryIn = [&](bool borrow) {
    flagRegisters();
    plan.reads[current] |= flagBitC;
    // (Where the host's carry is still C, or its complement, as the SETcc
    // that put C left it: that carry.)
    if (!out.restFlags && out.carryKept()) {
      for (CarryEntry &e : carryEntries)
        e.needed = e.needed || e.carryAt == out.carryAt;
      // Where nothing but this takes that C (C written here or dead after
      // it, and no way out here, which would leave before this entry), the
      // SETcc that kept it in r10d goes (a 4-byte NOP).  (A run taken up on
      // the way finds C in r10d as the machine had it.)
      // (Only an ADC or SBC of a register or an immediate, which takes C
      // once: an RRX operand takes it again.)
      const D &reader = block.entries[current].d;
      const uint32_t op = reader.x & 15;
      const bool once =
        (reader.operation == D::dataProcessing16 && (reader.x == 5 || reader.x == 6)) ||
        (reader.operation == D::dataImmediate && (op == 10 || op == 11)) ||
        (reader.operation == D::dataShifted && (op == 10 || op == 11) && (reader.imm & 0x3FF) != 0x300);
      if (once && !cut && !analysing && !plan.sideExit[current] && out.carrySetAt != SIZE_MAX &&
          out.carrySetAt + 4 == out.carryAt &&
          ((plan.writes[current] & flagBitC) || !(plan.liveAfter[current] & flagBitC))) {
        static const uint8_t kNop4[4] = {0x0F, 0x1F, 0x40, 0x00};
        std::memcpy(out.code.data() + out.carrySetAt, kNop4, 4);
        out.carrySetAt = SIZE_MAX;
      }
      if (out.carryInverted != borrow)
        out.complementCarry();
      return;
    }
    out.bitTest(kC, 0);
    if (borrow)
      out.complementCarry();
  };

  // The unaligned accesses of loads and stores of one register: out of
  // line, a test of CCR.UNALIGN_TRP that leaves the block at the entry when
  // it is set and else goes back to the window test.
  struct Unaligned
  {
    size_t jump, back;
    uint32_t index;
    uint64_t unstored;
  };
  std::vector<Unaligned> unaligned;
  // The windows a load may lie in (the load windows, then the store
  // window with its store span, which a read-only one has 0), and the loads
  // whose other tests are out of line.
  std::array<LoadWindow, 6> loadWindows = loadWindowsOf(fields);
  if (snapshot)
    for (size_t w = 0; w < loadWindows.size(); ++w)
      loadWindows[w].fixed = &snapshot->windows[w];
  struct ColdLoad
  {
    size_t miss, back;
    uint32_t index, entry, length;
    // (A run's first word: the bytes of its other words past it.)
    uint32_t extra;
    uint32_t windows[4], count;
    // The window whose base the address is rebuilt from (its offset in
    // rcx), -1: the address is in eax.
    int32_t rebuiltFrom;
    // The alignment tested out of line (1: none), and whether an unaligned
    // access may go through the windows (while CCR.UNALIGN_TRP is clear).
    uint32_t alignment;
    bool anyAlignment;
    // The host register holding an index kept apart from the address (and
    // its shift), -1: none.  rcx then holds the base's offset, and the
    // access goes back with rcx := the window's data + the offset - the
    // shifted index.
    int32_t indexHost;
    uint32_t indexShift;
    // The words whose store was left out where the test in line missed
    // (and the flags' recipe, as exitWords() gives them).
    uint64_t unstored;
  };
  std::vector<ColdLoad> coldLoads;
  // The registers as the block starts (it is compiled as it is about to
  // run), for the address hints of its accesses, and as the entries before
  // the one being translated leave them where a move or the arithmetic of
  // an address worked them out from those (hintKnown: which of r0-r14).
  uint32_t hintValues[15] = {};
  uint32_t hintKnown = 0;
  // The registers whose values the block's own entries made from constants
  // alone (its immediates and the literals it holds) on the one way there
  // is to the entry, the code may rely on (none at an entry a branch of the
  // block comes to, which another way may reach with other values).
  // (constantSince: the entry they were all forgotten at last; a run the
  // code takes up past it, which the debugger, or a handler run between,
  // may have given other values, takes it up at none up to an entry that
  // relies on them.)
  uint32_t constantValues[15] = {};
  uint32_t constantKnown = 0, constantSince = 0;
  if (snapshot || knownRegisters) {
    std::memcpy(hintValues, snapshot ? snapshot->registers : knownRegisters, sizeof hintValues);
    hintKnown = 0x7FFF;
  }
  // (hintLost: a register the hint was made from was written earlier in
  // the block otherwise.)
  bool hintLost = false;
  const auto valueOf = [&](uint32_t n) {
    if (n >= 15 || !((hintKnown >> n) & 1)) {
      hintLost = true;
      return 0u;
    }
    return hintValues[n];
  };
  // The value a load of the entry gives its register where its address
  // can be worked out (from the hints) and a load window holds it now:
  // what memory holds there as the block is compiled (a store of the block
  // before it may change that; the hint is only a hint).
  // (Apart from the machine, the words the snapshot took.)
  const auto hintedLoad = [&](const BlockEntry &e, uint32_t &value) {
    uint32_t address = 0, size = 0;
    bool isSigned = false;
    if (!hintedLoadAddress(e.d, hintValues, hintKnown, address, size, isSigned))
      return false;
    uint32_t word = 0;
    if (snapshot ? !snapshot->wordAt(address, size, word) : !windowWord(loadWindows, address, size, word))
      return false;
    value = isSigned ? simarith::signExtend32(word, 8 * size) : word;
    return true;
  };
  // The hint of a base plus an index register shifted left: the base
  // alone where the index was written earlier in the block (an index moves
  // the address within its region, a table's or an array's), lost only
  // with the base.
  const auto indexed = [&](uint32_t base, uint32_t m, uint32_t shift) {
    const bool baseLost = hintLost;
    const uint32_t index = valueOf(m);
    hintLost = baseLost;
    return base + (index << shift);
  };
  // Whether the window test of an access of length bytes aligned to
  // alignment folds the alignment test into its offset's (hint and lost: see
  // window).
  const auto foldsAlignment = [&](uint32_t alignment, uint32_t length, uint32_t hint, bool lost) {
    return length <= 4 && (alignment == 2 || alignment == 4) && hostRotateX() && (lost || !(hint & (alignment - 1)));
  };
  // The window test of an access of length bytes at eax (aligned to
  // alignment, or with anyAlignment unaligned where the machine allows it):
  // leaves the offset in rcx and the window's data in rdx, or
  // leaves the block at entry index.  A store lies in a part of the store
  // window that holds no code blocks were made from (a read-only window has
  // none): it tests in line the part that held the hint, the other out of
  // line.  A load may lie in
  // either load window or in the store window (which shows the same
  // memory): it tests in line the one that held the address hint (what
  // the address was when the block was compiled) then, and the others out
  // of line.  (The windows are read as they are when the code runs: the
  // handlers swap the load windows and open any window on another region
  // between two runs.)  addressInRcx: the address is in ecx instead, and
  // eax is left alone on the way through the window tested in line (the
  // tests out of line set it to the address).  indexHost (with
  // addressInRcx, an access of up to 4 bytes whose alignment test is
  // folded or none): ecx holds the base alone, and the address is it plus
  // the register indexHost shifted left by indexShift (0-3).  The test in
  // line then takes the base's offset and adds the index in 64 bits, and
  // leaves rcx := the window's data + the base's offset, for an access at
  // [rcx + (index << shift)]: the index, often the value just loaded or
  // worked out, goes straight into the access.
  // (runExtra: the test of a run's first word tests the words of the next
  // runExtra bytes too.)
  uint32_t runExtra = 0;
  const auto window = [&](bool isStore, uint32_t alignment, uint32_t length, uint32_t index, uint32_t hint,
                          bool anyAlignment = false, bool addressInRcx = false, int indexHost = -1,
                          uint32_t indexShift = 0) {
    const bool lost = hintLost;
    hintLost = false;
    const int address = addressInRcx ? RCX : RAX;
    // (An access of up to 4 bytes: its offset below the span; a longer one:
    // offset + length within the size, in rsi, whose copy the translations
    // of such accesses leave stale; the ways out of one that does not store
    // nothing.)
    const bool short_ = length <= 4;
    if (!short_ && !out.stale[RSI])
      out.barrier();
    // (Folded: a halfword's or word's offset rotated right by 1 or 2 below
    // the span in halfwords or words, which no unaligned one is; the tests
    // out of line tell an unaligned access from an access elsewhere.)
    // (Only where the hint was aligned: the way out of line is longer.)
    const bool folded = foldsAlignment(alignment, length, hint, lost);
    const bool apart = indexHost >= 0;
    if (apart && (!short_ || (alignment > 1 && !folded)))
      out.broken = true; // (no whole address to test the alignment of)
    if (alignment > 1 && !folded) {
      out.testImmediate(address, alignment - 1);
      if (anyAlignment && fields.ccr) {
        plan.sideExit[current] = true;
        const uint64_t unstored = exitWords();
        const size_t jump = out.exitJump(NE);
        sideITWord[index] |= !itWordClear;
        unaligned.push_back({jump, out.here(), index, unstored});
      } else {
        side(index, NE);
      }
    }
    const auto compareWith = [&](const LoadWindow &w) {
      if (!addressInRcx)
        out.move(RCX, RAX);
      out.arithmeticMemory(SUB, RCX, kMachine, at(w.base));
      if (apart) {
        // (In 64 bits: an offset that reaches 2^32 is no window's.)
        out.leaIndexed(RDX, RCX, indexHost, indexShift, true);
        if (folded) {
          out.rotateRightX64(RDX, RDX, alignment == 2 ? 1 : 2);
          out.arithmeticMemory64(CMP, RDX, kMachine, at(w.span) + (alignment == 2 ? 8 : 16));
        } else {
          out.arithmeticMemory64(CMP, RDX, kMachine, at(w.span));
        }
      } else if (folded) {
        out.rotateRightXRegister(RDX, RCX, alignment == 2 ? 1 : 2);
        if (runExtra) {
          // (In 64 bits, as the rotation of an unaligned offset is near 2^32.)
          out.add64Immediate(RDX, runExtra / 4);
          out.arithmeticMemory64(CMP, RDX, kMachine, at(w.span) + 16);
        } else {
          out.arithmeticMemory(CMP, RDX, kMachine, at(w.span) + (alignment == 2 ? 8 : 16));
        }
      } else if (short_ && runExtra) {
        out.leaAdd(RDX, RCX, int32_t(runExtra), true);
        out.arithmeticMemory64(CMP, RDX, kMachine, at(w.span));
      } else if (short_) {
        out.arithmeticMemory(CMP, RCX, kMachine, at(w.span));
      } else {
        out.leaAdd(RDX, RCX, int32_t(length), true);
        out.load(RSI, kMachine, at(w.size));
        out.arithmetic64(CMP, RDX, RSI);
      }
    };
    // rdx := the window's data, or with the index apart rcx += it.
    const auto pointAt = [&](const LoadWindow &w) {
      if (apart)
        out.arithmeticMemory64(ADD, RCX, kMachine, at(w.data));
      else
        out.load64(RDX, kMachine, at(w.data));
    };
    // (The condition codes of a fit and of a miss.)
    const int misses = short_ ? AE : A;
    ColdLoad cold;
    cold.extra = runExtra;
    cold.rebuiltFrom = -1;
    cold.indexHost = apart ? indexHost : -1;
    cold.indexShift = indexShift;
    cold.alignment = folded ? alignment : 1;
    cold.anyAlignment = anyAlignment && fields.ccr;
    cold.unstored = exitWords();
    if (folded)
      plan.sideExit[current] = true;
    if (!isStore) {
      // (The store window first unless a load window alone held the hint:
      // it stays where the program stores, and the handlers never swap it;
      // the fetch window first where it held the hint then, and the load
      // windows after it; after a load window, the other one, as the
      // handlers swap them.)
      uint32_t order[4] = {2, 0, 1, 0}, windows = 3;
      if (!lost && !loadWindows[2].holds(hint, length)) {
        if (fields.fetchBase && loadWindows[5].holds(hint, length)) {
          order[0] = 5;
          order[1] = 0;
          order[2] = 1;
          order[3] = 2;
          windows = 4;
        } else if (loadWindows[1].holds(hint, length)) {
          order[0] = 1;
          order[1] = 0;
          order[2] = 2;
        } else if (loadWindows[0].holds(hint, length)) {
          order[0] = 0;
          order[1] = 1;
          order[2] = 2;
        }
      }
      compareWith(loadWindows[order[0]]);
      cold.miss = out.exitJump(misses);
      pointAt(loadWindows[order[0]]);
      cold.back = out.here();
      cold.index = index;
      cold.entry = current;
      cold.length = length;
      // (Where the test in line was folded, its window again.)
      cold.count = 0;
      for (uint32_t k = folded ? 0 : 1; k < windows; ++k)
        cold.windows[cold.count++] = order[k];
      if (addressInRcx)
        cold.rebuiltFrom = int32_t(order[0]);
      sideITWord[index] |= !itWordClear;
      coldLoads.push_back(cold);
      return;
    }
    // (The part above the code first only when it alone held the hint.)
    const uint32_t first = !lost && !loadWindows[3].holds(hint, length) && loadWindows[4].holds(hint, length) ? 4 : 3;
    compareWith(loadWindows[first]);
    cold.miss = out.exitJump(misses);
    pointAt(loadWindows[first]);
    cold.back = out.here();
    cold.index = index;
    cold.entry = current;
    cold.length = length;
    cold.windows[0] = folded ? first : first == 3 ? 4 : 3;
    cold.windows[1] = first == 3 ? 4 : 3;
    cold.count = folded ? 2 : 1;
    if (addressInRcx)
      cold.rebuiltFrom = int32_t(first);
    sideITWord[index] |= !itWordClear;
    coldLoads.push_back(cold);
  };
  // The other windows' tests of the loads and stores (after the code of
  // the last entry): each goes back to its access with rcx and rdx set.
  const auto emitColdLoads = [&]() {
    const uint32_t was = current;
    // (Each way out's bits were noted where its load is.)
    const bool wordWas = itWordClear;
    itWordClear = true;
    for (const ColdLoad &cold : coldLoads) {
      current = cold.entry;
      out.bind(cold.miss);
      // (The host's flags are the test's here.)
      if (fields.windowMisses)
        out.memoryForm(0xFF, true, 0, kMachine, at(fields.windowMisses)); // inc qword [rbp + count]
      if (cold.indexHost < 0 && cold.length <= 4 && !cold.extra) {
        // The tests in a routine that the code's accesses of that form
        // share: back to the access where a window holds it (carry set),
        // else to the handlers.
        out.callRoutine(windowRoutineKey(cold.rebuiltFrom, cold.alignment, cold.anyAlignment, cold.windows,
                                         cold.count));
        sideFromOutOfLine(cold.index, AE, cold.unstored);
        out.bindTo(out.jump(), cold.back);
        continue;
      }
      // (The address again from the offset in the window tested in line.)
      if (cold.rebuiltFrom >= 0) {
        if (cold.indexHost >= 0)
          out.leaIndexed(RAX, RCX, cold.indexHost, cold.indexShift);
        else
          out.move(RAX, RCX);
        out.arithmeticMemory(ADD, RAX, kMachine, at(loadWindows[cold.rebuiltFrom].base));
      }
      // (Where the test in line was folded, the first window here is the
      // one it tested: an aligned address missed it, and the tests start
      // from the next one; an unaligned one the machine allows tests them
      // all.)
      const size_t none = ~size_t(0);
      size_t aligned = none;
      uint32_t from = 0;
      if (cold.alignment > 1) {
        out.testImmediate(RAX, cold.alignment - 1);
        if (cold.anyAlignment) {
          aligned = out.jump(E);
          out.testMemoryImmediate(kMachine, at(fields.ccr), 0x8u);
          sideFromOutOfLine(cold.index, NE, cold.unstored);
        } else {
          sideFromOutOfLine(cold.index, NE, cold.unstored);
          from = 1;
        }
      }
      const bool short_ = cold.length <= 4;
      for (uint32_t k = from; k < cold.count; ++k) {
        if (k == 1 && aligned != none) {
          out.bind(aligned);
          aligned = none;
        }
        const LoadWindow &w = loadWindows[cold.windows[k]];
        out.move(RCX, RAX);
        out.arithmeticMemory(SUB, RCX, kMachine, at(w.base));
        if (short_ && cold.extra) {
          out.leaAdd(RDX, RCX, int32_t(cold.extra), true);
          out.arithmeticMemory64(CMP, RDX, kMachine, at(w.span));
        } else if (short_) {
          out.arithmeticMemory(CMP, RCX, kMachine, at(w.span));
        } else {
          out.leaAdd(RDX, RCX, int32_t(cold.length), true);
          out.load(RSI, kMachine, at(w.size));
          out.arithmetic64(CMP, RDX, RSI);
        }
        const size_t next = out.jump(short_ ? AE : A);
        if (cold.indexHost >= 0) {
          out.arithmeticMemory64(ADD, RCX, kMachine, at(w.data));
          out.move(RDX, cold.indexHost);
          if (cold.indexShift)
            out.shift64(SHL, RDX, cold.indexShift);
          out.arithmetic64(SUB, RCX, RDX);
        } else {
          out.load64(RDX, kMachine, at(w.data));
        }
        out.bindTo(out.jump(), cold.back);
        out.bind(next);
      }
      if (aligned != none)
        out.bind(aligned);
      sideFromOutOfLine(cold.index, -1, cold.unstored);
    }
    current = was;
    itWordClear = wordWas;
  };
  // eax := the value of size bytes at [rdx + rcx + disp], extended (or at
  // [base + (index << scale) + disp]; index -1: at [base + disp]).
  const auto loadValue = [&](uint32_t size, bool isSigned, int dst, int32_t disp, int base = RDX, int index = RCX,
                             uint32_t scale = 0) {
    const uint32_t opcode = size == 4 ? 0x8B : size == 1 ? (isSigned ? 0xBE : 0xB6) : (isSigned ? 0xBF : 0xB7);
    if (index < 0)
      out.memoryForm(opcode, false, dst, base, disp, size != 4);
    else
      out.indexedForm(opcode, dst, base, index, disp, size != 4, scale);
  };
  // [rdx + rcx] (or [base + (index << scale)], or [base + disp]) := the low
  // size bytes of eax.
  const auto storeValue = [&](uint32_t size, int src, int32_t disp, int base = RDX, int index = RCX,
                              uint32_t scale = 0) {
    if (size == 2)
      out.byte(0x66);
    if (index < 0)
      out.memoryForm(size == 1 ? 0x88 : 0x89, false, src, base, disp);
    else
      out.indexedForm(size == 1 ? 0x88 : 0x89, src, base, index, disp, false, scale);
  };
  // The alignment an access of size bytes at SP + offset needs tested:
  // none where the offset keeps it (SP's bits 1:0 are always zero).
  const auto alignmentAt = [](uint32_t rn, uint32_t offset, uint32_t size) {
    return rn == 13 && size <= 4 && !(offset & (size - 1)) ? 1u : size;
  };
  // A load of rd from [base + (index << scale) + disp] (index -1: from
  // [base + disp]), or a store of rd there.
  // (The value straight from or into rd's copy where it has one: a byte
  // only from r13-r15, whose low bytes have encodings.)
  const auto moveValue = [&](bool isStore, uint32_t size, bool isSigned, uint32_t rd, int32_t disp, int base,
                             int index, uint32_t scale) {
    const int copy = out.currentCopy(reg(rd));
    if (isStore) {
      if (copy >= 0 && (size != 1 || copy >= R8) && !out.holds(reg(rd))) {
        out.copyOf(reg(rd)); // (a use)
        storeValue(size, copy, disp, base, index, scale);
        return;
      }
      out.load(RAX, kRegisters, reg(rd));
      storeValue(size, RAX, disp, base, index, scale);
    } else {
      const int dst = copy >= 0 ? copy : RAX;
      loadValue(size, isSigned, dst, disp, base, index, scale);
      setRegister(rd, dst);
    }
  };
  // A load of rd from the address in eax, or a store of rd to it.
  // (hint: see window.)
  // (indexHost and indexShift: see window.)
  const auto transfer = [&](bool isStore, uint32_t size, bool isSigned, uint32_t rd, uint32_t index, uint32_t hint,
                            bool aligned = false, bool addressInRcx = false, int indexHost = -1,
                            uint32_t indexShift = 0) {
    window(isStore, aligned ? 1 : size, size, index, hint, true, addressInRcx, indexHost, indexShift);
    if (indexHost >= 0)
      moveValue(isStore, size, isSigned, rd, 0, RCX, indexHost, indexShift);
    else
      moveValue(isStore, size, isSigned, rd, 0, RDX, RCX, 0);
  };
  // ecx := the address base register rn plus offset (the register-file
  // words read as any read of them).
  const auto addressOf = [&](uint32_t rn, uint32_t offset) {
    const int copy = out.copyOf(reg(rn));
    if (copy >= 0 && offset) {
      out.leaAdd(RCX, copy, int32_t(offset), false);
      return;
    }
    if (copy >= 0) {
      out.move(RCX, copy);
      return;
    }
    out.load(RCX, kRegisters, reg(rn));
    if (offset)
      out.arithmeticImmediate(ADD, RCX, offset);
  };
  // A word access of a run (see findAccessRuns): the run's first tests
  // the words of the whole run in the window that holds them and keeps the
  // host address of its lowest word; every access reaches its word from
  // there.
  // (rdx := the host address of the run's lowest word.)
  const auto runHostOf = [&](uint32_t i, uint32_t rn) {
    if (runs.first[i] == int8_t(i)) {
      const uint32_t low = uint32_t(runs.low[i]);
      addressOf(rn, low);
      const uint32_t hint = valueOf(rn) + low;
      runExtra = runs.length[i] - 4;
      window(runs.stores[i], alignmentAt(rn, low, 4), 4, i, hint, true, true);
      runExtra = 0;
      out.leaIndexed(RDX, RDX, RCX, 0, true);
      out.store64(kMachine, at(fields.runHost) + 8 * runs.slot[i], RDX);
    } else {
      out.load64(RDX, kMachine, at(fields.runHost) + 8 * runs.slot[runs.first[i]]);
    }
  };
  const auto runAccess = [&](uint32_t i, bool isStore, uint32_t rd, uint32_t rn) {
    runHostOf(i, rn);
    moveValue(isStore, 4, false, rd, runs.at[i], RDX, -1, 0);
  };
  // A table's word of a run: from there by the index register rm shifted
  // left by 2 (its copy, else ecx), which lies in the range the run spans.
  const auto runTableAccess = [&](uint32_t i, bool isStore, uint32_t rd, uint32_t rn, uint32_t rm) {
    runHostOf(i, rn);
    int index = out.copyOf(reg(rm));
    if (index < 0) {
      out.load(RCX, kRegisters, reg(rm));
      index = RCX;
    }
    moveValue(isStore, 4, false, rd, runs.at[i], RDX, index, 2);
  };
  // ecx := base register rn plus index register rm shifted left by shift.
  const auto indexedAddressOf = [&](uint32_t rn, uint32_t rm, uint32_t shift) {
    if (shift > 3) {
      out.load(RCX, kRegisters, reg(rn));
      out.load(RDX, kRegisters, reg(rm));
      out.shift(SHL, RDX, shift);
      out.arithmetic(ADD, RCX, RDX);
      return;
    }
    if (!shift && out.currentCopy(reg(rn)) < 0 && out.currentCopy(reg(rm)) < 0) {
      out.load(RCX, kRegisters, reg(rn));
      out.arithmeticMemory(ADD, RCX, kRegisters, reg(rm));
      return;
    }
    int base = out.copyOf(reg(rn));
    if (base < 0) {
      out.load(RCX, kRegisters, reg(rn));
      base = RCX;
    }
    int index = out.copyOf(reg(rm));
    if (index < 0) {
      out.load(RDX, kRegisters, reg(rm));
      index = RDX;
    }
    out.leaIndexed(RCX, base, index, shift);
  };
  // The test of condition cond (0-13) on the deferred flags: the host's
  // condition code that then holds where it does.
  const auto conditionTest = [&](uint32_t cond) -> int {
    plan.reads[current] |= conditionReads(cond);
    const bool inverted = cond & 1;
    bool holdsWhenZero = false;
    // (The flags where the code keeps them: in their registers, else in the
    // machine.)
    const bool rest = out.restFlags;
    const auto testFlag = [&](int32_t field, int r) {
      // (C and V as bytes, as SETcc stores them.)
      if (rest && (field == flagC || field == flagV))
        out.compareByteMemoryImmediate(kMachine, field, 0);
      else if (rest)
        out.compareMemoryImmediate(kMachine, field, 0);
      else
        out.test(r, r);
    };
    // (C or V by its byte, which SETcc may just have stored: a load of the
    // word would wait for the store to be written.  eax is 0 or 1, or 0 or
    // all ones, where it is taken.)
    const auto withFlag = [&](uint8_t op, int32_t field, int r) {
      if (rest)
        out.arithmeticByteMemory(op, kMachine, field);
      else
        out.arithmetic(op, RAX, r);
    };
    const auto loadNZ = [&]() {
      if (rest)
        out.load(RAX, kMachine, flagN);
      else
        out.move(RAX, kNZ);
    };
    switch (cond >> 1) {
    case 0: // EQ: the word is 0
      testFlag(flagN, kNZ);
      holdsWhenZero = true;
      break;
    case 1: // CS
      testFlag(flagC, kC);
      break;
    case 2: // MI
      testFlag(flagN, kNZ);
      return inverted ? NS : S;
    case 3: // VS
      testFlag(flagV, kV);
      break;
    case 4: // HI: C and the word not 0
      loadNZ();
      out.unary(3, RAX);
      out.arithmetic(SBB, RAX, RAX);
      withFlag(AND, flagC, kC);
      break;
    case 5: // GE: N = V
      loadNZ();
      out.shift(SHR, RAX, 31);
      withFlag(CMP, flagV, kV);
      holdsWhenZero = true;
      break;
    default: // GT: the word not 0 and N = V
      loadNZ();
      out.shift(SHR, RAX, 31);
      withFlag(XOR, flagV, kV);
      if (rest)
        out.compareMemoryImmediate(kMachine, flagN, 1);
      else
        out.arithmeticImmediate(CMP, kNZ, 1);
      out.arithmetic(SBB, RCX, RCX);
      out.arithmetic(OR, RAX, RCX);
      holdsWhenZero = true;
      break;
    }
    return holdsWhenZero != inverted ? E : NE;
  };
  // A jump taken when condition cond holds on the deferred flags.
  const auto conditionJump = [&](uint32_t cond) -> size_t {
    if (cond == 14) {
      plan.reads[current] |= allFlags;
      return out.jump(); // AL
    }
    return out.jump(conditionTest(cond));
  };
  // The entry further on in the block (past the next) that a branch from
  // entry index to target may jump straight to in the code for a whole
  // budget, the steps between given back (0: none).  Not out of an IT
  // block or into one, not while a copy is stale, not into or past a run of
  // accesses whose test comes before the entry, not to an AND taken as a
  // bit select, nor in a block with floating-point operations (whose
  // access test the jump might pass by).
  const auto forwardEntry = [&](uint32_t index, uint32_t target) -> uint32_t {
    if (cut || analysing || !out.forwardJumps || !biasLeft || !leftBiased || !itWordClear || anyFloat ||
        target <= block.entries[index].address || recordKind[index] != recordNone)
      return 0;
    uint32_t m = index + 2;
    while (m < block.count && block.entries[m].address < target)
      ++m;
    if (m >= block.count || block.entries[m].address != target || (block.entries[m].flags & CM3BaseSimulator::inIT))
      return 0;
    for (uint32_t k = 0; k < kCopies; ++k)
      if (copies.arm[k] >= 0 && out.stale[kCacheHosts[k]])
        return 0;
    for (uint32_t t = m; t < block.count; ++t)
      if (runs.first[t] >= 0 && uint32_t(runs.first[t]) < m)
        return 0;
    BitSelect unused;
    if (bitSelect(block, m, unused))
      return 0;
    return m;
  };
  // A branch taken from entry index to target: back to the block's start at
  // once while the budget holds all of it again, else out of the block.
  const auto taken = [&](uint32_t index, uint32_t target) {
    commitIT();
    if (const uint32_t m = forwardEntry(index, target)) {
      // Straight on at entry m, the steps of the entries between given back.
      plan.leaves[current] = true;
      out.arithmeticImmediate(ADD, kLeft, m - index - 1);
      pendingForward.push_back({m, out.aheadJump()});
      out.forwardJumped = true;
      return;
    }
    if (plan.jumpsAhead[index]) {
      // (The plan left out flags that leaving the block here needs.)
      out.broken = true;
      out.aheadMissed = true;
    }
    if (target == block.start) {
      // (The code before the IT block, run again, leaves the record alone.)
      putRecordAfter(int(index), itWordClear);
      // (The code for a budget that ends in the block goes round while a
      // step is left, and that for a whole budget goes on in it once the
      // rest no longer holds the block.)
      if (!countsLeft)
        out.broken = true; // (a loop back the scan above missed: no code)
      roundedOtherwise = roundedOtherwise || !roundOwes;
      if (!cut) {
        // Round again while what is left holds the block.  (The copies are
        // current: past their loads.)
        if (!leftBiased)
          out.broken = true;
        out.arithmeticImmediate(SUB, kLeft, index + 1);
        out.bindTo(out.loopJump(AE), floatTested && roundsPastFloatTest ? roundsPastFloatTest : copiesLoaded);
        out.arithmeticImmediate(ADD, kLeft, block.count);
        const bool was = leftBiased;
        leftBiased = false;
        out.storeUnstored(out.unstored);
        if (roundOwes)
          putOwedFlags(roundOwed, false);
        // Out of the block to its start: where a step is left, the runner
        // takes the rest on in the cut code.  (The exit counts this
        // round's steps itself.)
        out.arithmeticImmediate(ADD, kLeft, index + 1);
        chainedExit(index + 1, target, target != block.entries[index].next);
        leftBiased = was;
        return;
      } else {
        out.move(RAX, kLeft);
        out.arithmeticImmediate(SUB, RAX, index + 1);
        const size_t none = out.jump(E);
        out.move(kLeft, RAX);
        out.bindTo(out.jump(), loopStart);
        out.bind(none);
      }
    } else if (innerTo) {
      // Round again from the entry gone back to while what is left holds
      // the rest of the block from there (the block as if started that many
      // steps later), else out of the block to it.
      const uint32_t back = index + 1 - innerTo;
      if (inner.held >= 0)
        out.load(RAX, kRegisters, inner.held);
      out.arithmeticImmediate(SUB, kLeft, back);
      out.bindTo(out.innerLoopJump(AE), inner.at, inner.held >= 0);
      out.arithmeticImmediate(ADD, kLeft, back);
      out.storeUnstored(out.unstored);
      if (innerOwes)
        putOwedFlags(innerOwed, false);
    }
    // (Out of the block: the words left unstored first.)
    out.storeLeftUnstored();
    chainedExit(index + 1, target, target != block.entries[index].next);
  };
  // The entry the conditional branch of entry i goes round to (0: none; see
  // innerHead), as the code stands where its translation starts.
  const auto innerLoopTo = [&](uint32_t i) -> uint32_t {
    if (!innerHead || innerTarget(block, i) != innerHead || !inner.at || !leftBiased || !itWordClear ||
        inner.at == out.here() || entries->at[innerHead] != inner.at)
      return 0;
    // (Where a load of the word eax holds was saved, eax is loaded again.)
    if ((inner.held < 0 && std::binary_search(out.elided.begin(), out.elided.end(), inner.at)) ||
        std::binary_search(out.flagsTestedAt.begin(), out.flagsTestedAt.end(), inner.at))
      return 0;
    for (uint32_t k = 0; k < kCopies; ++k)
      if (copies.arm[k] >= 0 && out.stale[kCacheHosts[k]])
        return 0;
    return innerHead;
  };
  // r := r shifted by type and amount as the immediate shifts do; the
  // carry out goes to C when wanted (and it changes).
  const auto shiftIn = [&](int r, uint32_t type, uint32_t amount, bool wantCarry) {
    switch (type & 3) {
    case 0:
      if (amount) {
        out.shift(SHL, r, amount);
        if (wantCarry)
          putC(B);
      }
      break;
    case 1:
    case 2:
      if (amount) {
        out.shift(type == 1 ? SHR : SAR, r, amount);
        if (wantCarry)
          putC(B);
      } else {
        if (wantCarry) {
          out.bitTest(r, 31);
          putC(B);
        }
        if (type == 1)
          out.arithmetic(XOR, r, r);
        else
          out.shift(SAR, r, 31);
      }
      break;
    default:
      if (amount) {
        out.shift(ROR, r, amount);
      } else {
        carryIn(false);
        out.shift(RCR, r, 1);
      }
      if (wantCarry)
        putC(B);
      break;
    }
  };

  const auto shiftEax = [&](uint32_t type, uint32_t amount, bool wantCarry) {
    shiftIn(RAX, type, amount, wantCarry);
  };

  // eax := eax shifted by type by the low byte of ecx as the shifts by a
  // register do, the carry out to C when wanted (a zero amount keeps it,
  // which is why the entry reads C).
  const auto shiftEaxByRegister = [&](uint32_t type, bool wantCarry) {
    const bool putCarry = wantCarry && !keepFlags && seen(flagBitC);
    if (wantCarry) {
      flagRegisters();
      plan.reads[current] |= flagBitC;
    }
    if (type == 3 && !putCarry) {
      // A rotation by the low byte is one by its low five bits, as the
      // host's takes its count: no test where C is not put.
      out.shiftByCL(ROR, RAX);
      return;
    }
    out.arithmeticImmediate(AND, RCX, 0xFF);
    const size_t none = out.jump(E); // (the flags of the AND)
    std::vector<size_t> done;
    if (type == 3) {
      out.testImmediate(RCX, 31);
      const size_t whole = out.jump(E);
      out.shiftByCL(ROR, RAX);
      if (putCarry)
        out.registerForm(0x90 + B, false, 0, kC, true);
      done.push_back(out.jump());
      out.bind(whole);
      // A multiple of 32: the value, C its bit 31.
      if (putCarry) {
        out.bitTest(RAX, 31);
        out.registerForm(0x90 + B, false, 0, kC, true);
      }
    } else {
      out.arithmeticImmediate(CMP, RCX, 32);
      const size_t big = out.jump(AE);
      out.shiftByCL(type == 0 ? SHL : type == 1 ? SHR : SAR, RAX);
      if (putCarry)
        out.registerForm(0x90 + B, false, 0, kC, true);
      done.push_back(out.jump());
      out.bind(big);
      if (type == 2) {
        // 32 and more: every bit the sign, and C.
        if (putCarry) {
          out.bitTest(RAX, 31);
          out.registerForm(0x90 + B, false, 0, kC, true);
        }
        out.shift(SAR, RAX, 31);
      } else {
        // 32: C the last bit out (bit 0 or 31); more: C clear.  The value 0.
        if (putCarry) {
          const size_t more = out.jump(NE);
          out.bitTest(RAX, type == 0 ? 0 : 31);
          out.registerForm(0x90 + B, false, 0, kC, true);
          const size_t put = out.jump();
          out.bind(more);
          out.arithmetic(XOR, kC, kC);
          out.bind(put);
        }
        out.arithmetic(XOR, RAX, RAX);
      }
    }
    for (size_t jump : done)
      out.bind(jump);
    out.bind(none);
  };

  // The host register with a current copy of rd where a result may be made
  // in it (not SP, whose writes keep the banked one in step), else -1.
  const auto copyFor = [&](uint32_t rd) { return rd < 15 && rd != 13 ? out.currentCopy(reg(rd)) : -1; };
  // h := h op the register-file word at disp (op AND, OR, XOR, ADD or SUB):
  // from its copy, else from eax where it holds the word, else from the file.
  const auto operateWith = [&](uint8_t op, int h, int32_t disp) {
    if (out.currentCopy(disp) < 0 && out.holds(disp)) {
      out.elided.push_back(out.here());
      out.arithmetic(op, h, RAX);
    } else {
      out.arithmeticMemory(op, h, kRegisters, disp);
    }
  };
  // rd := the other register where the source's bit is set, else 0 (see
  // bitSelect): in rd's copy where it has one; the host register that holds
  // it (rax kept).
  const auto selectBit = [&](uint32_t rd, const BitSelect &select) {
    const int h = copyFor(rd);
    const int r = h >= 0 && rd != select.other && rd != select.source ? h : RCX;
    out.arithmetic(XOR, r, r);
    const int source = out.copyOf(reg(select.source));
    if (source >= 0)
      out.testImmediate(source, 1u << select.bit);
    else
      out.testMemoryImmediate(kRegisters, reg(select.source), 1u << select.bit);
    const int other = out.copyOf(reg(select.other));
    if (other >= 0)
      out.registerForm(0x40 + NE, false, r, other, true); // cmovne
    else
      out.memoryForm(0x40 + NE, false, r, kRegisters, reg(select.other), true);
    if (h >= 0 && r != h)
      out.move(h, r);
    const int result = h >= 0 ? h : r;
    out.store(kRegisters, reg(rd), result);
    return result;
  };
  // rd := rn BIC the word at disp (rd's copy h, rn's word at rnDisp).
  const auto bitClear = [&](int h, int32_t rnDisp, int32_t disp) {
    int inverted = out.currentCopy(disp);
    if (inverted < 0 || inverted == h) {
      out.load(RCX, kRegisters, disp);
      inverted = RCX;
    }
    if (hostAndNot()) {
      out.andNot(h, inverted, rnDisp);
    } else {
      if (inverted != RCX)
        out.move(RCX, inverted);
      out.unary(2, RCX);
      out.load(h, kRegisters, rnDisp);
      out.arithmetic(AND, h, RCX);
    }
  };
  // The data processing of a 32-bit encoding (D::dataImmediate,
  // D::dataShifted) whose result is made in rd's copy h: AND, BIC, ORR,
  // EOR, ADD and SUB, and MOV and MVN, of an immediate, a register or a
  // register shifted by an immediate whose carry nothing sees.  False: not
  // of those forms (nothing emitted).
  const auto dataInCopy = [&](const D &d, int h) {
    const uint32_t op = d.x & 15;
    const bool arithmetic = op == 8 || op == 13;
    const bool move = (op == 2 || op == 3) && d.rn == 15;
    const bool withCarry = op == 10 || op == 11;
    if (!(op <= 2 || op == 4 || arithmetic || move || withCarry) || (d.rn == 15 && !move))
      return false;
    const bool immediate = d.operation == D::dataImmediate;
    const uint32_t type = (d.imm >> 8) & 3, amount = d.imm & 0xFF;
    const bool plain = !immediate && !type && !amount;
    if (!immediate && !plain) {
      // (A shift of 32 and RRX, and a carry out that is seen, take the
      // general path.)
      if (!amount || amount >= 32 || (!arithmetic && !withCarry && d.y && !keepFlags && seen(flagBitC)))
        return false;
    }
    static const uint8_t kHostOperation[14] = {AND, AND, OR, OR, XOR, 0, 0, 0, ADD, 0, 0, 0, 0, SUB};
    if (immediate && !arithmetic && !withCarry && d.y && d.rm != 2 && !keepFlags && seen(flagBitC))
      putCarryConstant(d.rm);
    const int32_t rm = reg(d.rm), rn = reg(d.rn);
    // A shifted operand in ecx (or, for a move, made in h itself).
    const auto shifted = [&](int r) {
      if (type == 3 && hostRotateX()) {
        out.rotateRightX(r, rm, amount);
      } else {
        out.load(r, kRegisters, rm);
        out.shift(type == 0 ? SHL : type == 1 ? SHR : type == 2 ? SAR : ROR, r, amount);
      }
    };
    if (withCarry) {
      // ADC, SBC (SBB with the host's carry the complement of C): the
      // operand shifted first, as the carry is taken last.
      int operand = -1;
      if (!immediate && !plain) {
        shifted(RCX);
        operand = RCX;
      } else if (!immediate && d.rm == d.rd && d.rn != d.rd) {
        out.move(RCX, h);
        operand = RCX;
      }
      if (d.rn != d.rd)
        out.load(h, kRegisters, rn);
      carryIn(op == 11);
      const uint8_t hostOperation = op == 11 ? SBB : ADC;
      if (immediate)
        out.arithmeticImmediate(hostOperation, h, d.imm);
      else if (operand >= 0)
        out.arithmetic(hostOperation, h, operand);
      else
        operateWith(hostOperation, h, rm);
      if (d.y) {
        putC(op == 11 ? AE : B);
        putV();
      }
    } else if (move) {
      if (immediate)
        out.moveImmediate(h, op == 3 ? ~d.imm : d.imm);
      else if (plain)
        out.load(h, kRegisters, rm);
      else
        shifted(h);
      if (!immediate && op == 3)
        out.unary(2, h);
    } else if (immediate) {
      if (d.rn != d.rd)
        out.load(h, kRegisters, rn);
      out.arithmeticImmediate(kHostOperation[op], h, op == 1 ? ~d.imm : d.imm);
    } else if (op == 1) {
      if (plain) {
        bitClear(h, rn, rm);
      } else {
        shifted(RCX);
        if (hostAndNot()) {
          out.andNot(h, RCX, rn);
        } else {
          out.unary(2, RCX);
          if (d.rn != d.rd)
            out.load(h, kRegisters, rn);
          out.arithmetic(AND, h, RCX);
        }
      }
    } else if (op != 13 && d.rn != d.rd && (plain == (d.rm == d.rd) || (op == 4 && d.rm == d.rd))) {
      // A commutative operation with rn another register: the operand made
      // in h (rm shifted, rm another register; or rd itself), then rn to it.
      // (rd shifted in place in h only for EOR, as CRC's by bits: for the
      // others it measured slower on soft float's code.)
      if (!plain)
        shifted(h);
      operateWith(kHostOperation[op], h, rn);
    } else {
      // (rm the same as rd but not rn: rm to ecx before h takes rn.)
      int operand = -1;
      if (!plain) {
        shifted(RCX);
        operand = RCX;
      } else if (d.rm == d.rd && d.rn != d.rd) {
        out.move(RCX, h);
        operand = RCX;
      }
      if (d.rn != d.rd)
        out.load(h, kRegisters, rn);
      if (operand >= 0)
        out.arithmetic(kHostOperation[op], h, operand);
      else
        operateWith(kHostOperation[op], h, rm);
    }
    if (arithmetic && d.y) {
      putC(op == 13 ? AE : B);
      putV();
    }
    if (d.rd != 15)
      setRegister(d.rd, h);
    if (d.y)
      putNZ(h);
    return true;
  };

  // An instruction of an IT block that writes one register from others
  // or constants and nothing else (no flags, no memory, never leaving the
  // block): made as a select, its result worked out whatever the condition
  // and rd := it where the condition holds (CMOV), with no branch for the
  // predictor to miss where the condition follows the data.
  const auto selectable = [&](const BlockEntry &e) {
    const D &d = e.d;
    const bool keeps = (e.flags & CM3BaseSimulator::inITKeepsFlags) != 0;
    if (d.rd >= 15 || d.rd == 13)
      return false;
    switch (d.operation) {
    case D::moveHigh:
      return d.rm < 15;
    case D::moveImmediate: case D::addRegister: case D::subtractRegister: case D::addImmediate:
    case D::subtractImmediate:
      return keeps;
    case D::dataProcessing16:
      return keeps && (d.x == 0 || d.x == 1 || d.x == 12 || d.x == 14);
    case D::dataImmediate:
    case D::dataShifted: {
      const uint32_t op = d.x & 15, type = (d.imm >> 8) & 3, amount = d.imm & 0xFF;
      if (d.y || !(op == 0 || op == 1 || op == 2 || op == 4 || op == 8 || op == 13) || (d.rn == 15 && op != 2))
        return false;
      return d.operation == D::dataImmediate ||
             (d.rm < 15 && type != 3 && ((!type && !amount) || (amount && amount < 32)));
    }
    default:
      return false;
    }
  };
  // Its code: the result in ecx (edx a scratch register), then the
  // condition's test, CMOV and, where record is set, conditionPassed.
  const auto makeSelect = [&](const BlockEntry &e, uint32_t condition, bool record) {
    const D &d = e.d;
    static const uint8_t kLogical[13] = {AND, XOR, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, OR};
    switch (d.operation) {
    case D::moveHigh:
      out.load(RCX, kRegisters, reg(d.rm));
      break;
    case D::moveImmediate:
      out.moveImmediate(RCX, d.imm);
      break;
    case D::addRegister:
    case D::subtractRegister:
      out.load(RCX, kRegisters, reg(d.rn));
      operateWith(d.operation == D::addRegister ? ADD : SUB, RCX, reg(d.rm));
      break;
    case D::addImmediate:
    case D::subtractImmediate:
      out.load(RCX, kRegisters, reg(d.rn));
      out.arithmeticImmediate(d.operation == D::addImmediate ? ADD : SUB, RCX, d.imm);
      break;
    case D::dataProcessing16:
      // (AND, EOR, ORR, BIC of rd and rm.)
      out.load(RCX, kRegisters, reg(d.rd));
      if (d.x == 14) {
        out.load(RDX, kRegisters, reg(d.rm));
        out.unary(2, RDX);
        out.arithmetic(AND, RCX, RDX);
      } else {
        operateWith(kLogical[d.x], RCX, reg(d.rm));
      }
      break;
    default: {
      // (AND, BIC, ORR or MOV, EOR, ADD, SUB of rn and the operand.)
      const uint32_t op = d.x & 15;
      static const uint8_t kHostOperation[14] = {AND, AND, OR, 0, XOR, 0, 0, 0, ADD, 0, 0, 0, 0, SUB};
      if (d.operation == D::dataImmediate) {
        if (d.rn == 15) {
          out.moveImmediate(RCX, d.imm);
        } else {
          out.load(RCX, kRegisters, reg(d.rn));
          out.arithmeticImmediate(kHostOperation[op], RCX, op == 1 ? ~d.imm : d.imm);
        }
        break;
      }
      const uint32_t type = (d.imm >> 8) & 3, amount = d.imm & 0xFF;
      const bool plain = !type && !amount;
      if (plain && op != 1) {
        if (d.rn == 15) {
          out.load(RCX, kRegisters, reg(d.rm));
        } else {
          out.load(RCX, kRegisters, reg(d.rn));
          operateWith(kHostOperation[op], RCX, reg(d.rm));
        }
        break;
      }
      out.load(RDX, kRegisters, reg(d.rm));
      if (!plain)
        out.shift(type == 0 ? SHL : type == 1 ? SHR : SAR, RDX, amount);
      if (op == 1)
        out.unary(2, RDX);
      if (d.rn == 15) {
        out.move(RCX, RDX);
      } else {
        out.load(RCX, kRegisters, reg(d.rn));
        out.arithmetic(kHostOperation[op], RCX, RDX);
      }
      break;
    }
    }
    const int cc = conditionTest(condition);
    int h = copyFor(d.rd);
    if (h < 0) {
      out.load(RDX, kRegisters, reg(d.rd));
      h = RDX;
    }
    out.registerForm(0x40 + uint32_t(cc), false, h, RCX, true); // cmovcc h, ecx
    if (record)
      out.setByteMemory(uint8_t(cc), kMachine, at(fields.conditionPassed));
    setRegister(d.rd, h);
  };

  // The IT state before the entry (bits 7:0 of ITSTATE).
  uint32_t it = 0;
  const Landings lands(block);
  for (uint32_t i = 0; i < block.count; ++i) {
    const BlockEntry &e = block.entries[i];
    const D &d = e.d;
    const uint32_t pc = e.address + 4;
    size_t skip = 0, passedJump = 0;
    // (An instruction of an IT block made as a select, and whether it
    // records conditionPassed.)
    bool madeAsSelect = false, selectRecords = false;
    if (i) {
      // The hints past the entry before: the value it gave its register
      // where it could be worked out, else none for what it wrote.
      const BlockEntry &was = block.entries[i - 1];
      const uint32_t wrote = out.written & 0x7FFFu;
      uint32_t value = 0;
      if (!(was.flags & CM3BaseSimulator::inIT) && was.d.rd < 15 && wrote == 1u << was.d.rd &&
          (hintedResult(block, was, hintValues, hintKnown, value) || hintedLoad(was, value))) {
        hintValues[was.d.rd] = value;
        hintKnown |= wrote;
      } else {
        hintKnown &= ~wrote;
      }
      out.written = 0;
      const uint32_t rd = was.d.rd;
      uint32_t constant = 0;
      // (Where a branch lands, or past an IT block's entry, none.)
      const bool forget = (was.flags & CM3BaseSimulator::inIT) || lands.at[i];
      if (!forget && rd < 15 && hintedResult(block, was, constantValues, constantKnown, constant)) {
        constantValues[rd] = constant;
        constantKnown |= 1u << rd;
      } else {
        // (The registers it writes, as those named while flags are owed,
        // and besides those the branches' and ADC's, SBC's and ROR's;
        // ~0: all forgotten.)
        const uint8_t op = was.d.operation;
        uint32_t writes = writesWhileFlagsOwed(was.d);
        if (writes == ~0u && (op == D::branch || op == D::branchConditional || op == D::compareBranchZero ||
                              op == D::ifThen))
          writes = 0;
        else if (writes == ~0u && op == D::branchLink)
          writes = 1u << 14;
        else if (writes == ~0u && op == D::dataProcessing16)
          writes = 1u << was.d.rd;
        if (forget || writes == ~0u) {
          constantKnown = 0;
          constantSince = i;
        } else {
          constantKnown &= ~writes;
        }
      }
    }
    current = i;
    BitSelect select;
    const bool selecting = bitSelect(block, i, select);
    if (std::find_if(pendingForward.begin(), pendingForward.end(),
                     [&](const std::pair<uint32_t, size_t> &p) { return p.first == i; }) != pendingForward.end()) {
      // Where jumps forward come to: the flags put (binding them takes the
      // host's own flags and eax to hold nothing, as the jumps bring them).
      if (owingValid)
        putOwing();
      else if (!keptFlags.empty() && out.flagsAt == out.here())
        putKeptFlags();
      else if (!keptFlags.empty())
        out.broken = true;
      if (notTakenOnDeferred != SIZE_MAX)
        out.broken = true;
      for (auto p = pendingForward.begin(); p != pendingForward.end();) {
        if (p->first == i) {
          out.bind(p->second);
          p = pendingForward.erase(p);
        } else {
          ++p;
        }
      }
    }
    if (i && analysing) {
      const BlockEntry &before = block.entries[i - 1];
      if ((before.d.operation == D::branchConditional || before.d.operation == D::compareBranchZero) &&
          int32_t(before.d.imm) < 0)
        pastBranchBack = true;
    }
    // (A loop inside the block goes round wherever it is: reached past a
    // branch back, seldom, it still runs its rounds each time.)
    if (analysing)
      out.countingUses = innerEntry && innerEntry <= i && i <= lastInnerBranch ? 4 : pastBranchBack ? 0 : 1;
    if (notTakenOnDeferred != SIZE_MAX && i > notTakenFor)
      out.broken = true; // (never bound)
    if (i && i <= headEnd) {
      headRecipe.owed = uint8_t(headRecipe.owed & ~plan.writes[i - 1]);
      uint32_t stepped, step;
      if (immediateStep(block.entries[i - 1].d, stepped, step))
        headStep[stepped] += step;
      headNumber = 0;
    }
    // Flags owed from an entry before: the entry goes on owing them where it
    // may (it leaves the recipe's registers alone and reads no flags), a
    // conditional branch tests them on the host, and any other puts them
    // first (an entry that sets them all anew drops them).
    const bool setter = !analysing && !cut && !(e.flags & CM3BaseSimulator::inIT) && setsFlagsOnHost(d);
    // (A run taken up at the entry finds other host flags: what is put from
    // them is put before it.)
    if (owingValid && setter && !plan.reads[i]) {
      owingValid = false;
      keptFlags.clear();
    } else if (owingValid && d.operation == D::branchConditional && !(e.flags & CM3BaseSimulator::inIT) &&
               !keptFlags.empty() && out.hostCondition(d.x ^ 1u) < 0) {
      putOwing();
    } else if (owingValid && (d.operation != D::branchConditional || (e.flags & CM3BaseSimulator::inIT))) {
      const uint32_t writes = writesWhileFlagsOwed(d);
      const uint32_t recipeRegisters = (1u << owing.a) | (owing.byImmediate ? 0 : 1u << owing.b);
      if (owingAgain && !(e.flags & CM3BaseSimulator::inIT) && !plan.reads[i] && writes != ~0u &&
          !(writes & recipeRegisters))
        keptFlags.clear(); // (the host's flags are the operation's no longer)
      else
        putOwing();
    }
    // (Where a branch back inside the block goes round, the flags put, and
    // its rounds' code starting a line.)
    if (i && i == innerHead && owingValid)
      putOwing();
    if (i && i == innerHead && out.heldAt != out.here())
      out.alignTo(kCodeAlignment, prologueBytes);
    // (The branch back inside the block brings its own host flags here.)
    if (i && i == innerHead)
      out.carryAt = SIZE_MAX;
    // Code may be entered here from another run, with eax set to the word
    // the code takes it to hold.  Inside an IT block the run that stopped
    // here left the IT state the entry runs in in ITSTATE, and the record
    // of the instruction before it, which are what the code has here too.
    // (Not while flags are owed: the code would have them again from the
    // registers of their recipe, which the debugger, or a handler run
    // between, may have changed since the handlers ran the entry that set
    // them, as it may have changed the flags.  Nor at an AND taken as a bit
    // select: the debugger may have changed the SBFX's result.)
    if (entries && i && !floatTested && !owingValid && !selecting && !runs.covered[i]) {
      const bool held = out.heldAt == out.here();
      if (!held || (out.heldWord >= 0 && out.heldWord < 256)) {
        entries->at[i] = uint32_t(out.here());
        entries->held[i] = held ? uint8_t(out.heldWord) : 0;
        if (out.carryAt != SIZE_MAX)
          carryEntries.push_back({i, out.here(), out.carryAt, out.carryInverted, false});
        if (i == innerHead) {
          // Where the branch back inside the block may go round: as a run
          // taken up here would find it, from the events on.
          inner = {out.here(), held ? out.heldWord : -1};
          out.innerHead = out.events.size();
          out.unstored |= out.innerCarried;
        }
      }
    }
    if (cut && i) {
      // The budget ends before the entry: the block ends as the runner
      // ends a block cut short there.
      out.arithmeticImmediate(CMP, kLeft, i);
      cutITWord[i] |= !itWordClear;
      cutExits[i].push_back(out.jump(BE));
    }
    if (i == headEnd && headRecipe.bSaved) {
      // The head's setter: its b saved for the next round's ways out (after
      // the entry a run may be taken up at, which saves it too).
      const int copy = out.currentCopy(reg(headRecipe.b));
      if (copy < 0)
        out.load(RCX, kRegisters, reg(headRecipe.b));
      out.store(RSP, kSavedSlot, copy < 0 ? RCX : copy);
    }
    const bool conditional = (e.flags & CM3BaseSimulator::inIT) != 0;
    const bool wordBefore = itWordClear;
    keepingFlags = setter && keepsItsFlags(i);
    if (conditional) {
      // The IT state advances; the condition decides whether it runs.
      itCondition = it >> 4;
      if (!it || itCondition == 15)
        return false; // (an IT block begun before the block, or unpredictable)
      itNext = (it & 0xF) == 8 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
      recordKind[i] = recordIT;
      recordNext[i] = itNext;
      recordCondition[i] = itCondition;
      // (Whether the entry after it in the IT block records its own before
      // anything can see this one's, in the code for a whole budget: a way
      // out at that entry runs it in the handlers, which record it.  Not
      // where either calls out, which may take an exception there.)
      const auto callsOut = [](const D &c) {
        return c.operation == D::floatOperation || c.operation == D::floatUnconditional ||
               (c.operation == D::mediaOperation && !madeInLine(c));
      };
      const bool passedUnseen = !cut && !analysing && i + 1 < block.count &&
                                (block.entries[i + 1].flags & CM3BaseSimulator::inIT) && !callsOut(d) &&
                                !callsOut(block.entries[i + 1].d);
      // (As a select where the condition is C's, N's or V's, whose test
      // takes no scratch register, as of comparisons of data more than of
      // a count's end, or Z's of a TST right before the IT instruction, a
      // test of a bit of data; and not where a branch on the same flag
      // follows the IT block, which the predictor misses or not whatever
      // the select.)
      const auto bitTested = [&]() {
        uint32_t j = i;
        while (j && (block.entries[j - 1].flags & CM3BaseSimulator::inIT))
          --j;
        if (j < 2)
          return false;
        const D &t = block.entries[j - 2].d;
        return (t.operation == D::dataProcessing16 && t.x == 8) ||
               ((t.operation == D::dataImmediate || t.operation == D::dataShifted) && (t.x & 15) == 0 &&
                t.rd == 15 && t.y);
      };
      const auto branchesAfter = [&]() {
        uint32_t j = i + 1;
        while (j < block.count && (block.entries[j].flags & CM3BaseSimulator::inIT))
          ++j;
        return j < block.count && block.entries[j].d.operation == D::branchConditional &&
               (block.entries[j].d.x >> 1) == (itCondition >> 1);
      };
      madeAsSelect = ((itCondition >= 2 && itCondition < 8) || (itCondition < 2 && bitTested())) && selectable(e) &&
                     !callsOut(d) && !branchesAfter();
      if (madeAsSelect) {
        selectRecords = !passedUnseen;
        itPending = false;
      } else if (passedUnseen && itCondition < 14) {
        // (Past the instruction where the condition fails, the opposite
        // one: the passed path straight on.)
        skip = conditionJump(itCondition ^ 1u);
        itPending = false;
      } else {
        passedJump = conditionJump(itCondition);
        if (!passedUnseen)
          putPassed(0);
        skip = out.jump();
        out.bind(passedJump);
        itPending = !passedUnseen;
      }
      keepFlags = (e.flags & CM3BaseSimulator::inITKeepsFlags) != 0;
      it = itNext;
    } else if (it) {
      return false; // (the blocks never hold that)
    }
    // A comparison that keeps its flags, owed from its recipe, where no
    // conditional branch tests them at once on the host's flags, needs no
    // code: whatever needs them first has them from the recipe.
    bool owedWithoutCode = false;
    if (keepingFlags && !conditional && comparisonOnly(d)) {
      FlagRecipe r;
      if (!branchesNext(i) && recipeOf(d, r)) {
        r.owed = owedAfter(i);
        owing = r;
        owingValid = true;
        owingAgain = true;
        owingNumber = 0;
        keepingFlags = false;
        keptFlags.clear();
        // (The host's flags are no longer those of the entry before.)
        out.flagsAt = SIZE_MAX;
        owedWithoutCode = true;
      }
    }
    // The translations that use rsi or rdi as scratch registers (or call
    // out): the copies there are stale until loaded again after it.
    const bool scratch = usesScratch(d);
    if (scratch) {
      out.scratchUses += out.countingUses;
      out.stale[RSI] = out.stale[RDI] = true;
    }
    if (madeAsSelect)
      makeSelect(e, itCondition, selectRecords);
    switch (owedWithoutCode || madeAsSelect ? uint32_t(D::noOperation) : uint32_t(d.operation)) {
    case D::shiftImmediate: {
      // (In rd's copy where it has one.)
      const int h = copyFor(d.rd);
      const int r = h >= 0 ? h : RAX;
      out.load(r, kRegisters, reg(d.rm));
      shiftIn(r, d.x, d.imm, true);
      out.store(kRegisters, reg(d.rd), r);
      putNZ(r);
      break;
    }
    case D::addRegister:
    case D::subtractRegister:
    case D::addImmediate:
    case D::subtractImmediate:
    case D::compareImmediate: {
      const bool add = d.operation == D::addRegister || d.operation == D::addImmediate;
      const bool byRegister = d.operation == D::addRegister || d.operation == D::subtractRegister;
      const int h = d.operation == D::compareImmediate ? -1 : copyFor(d.rd);
      // (Where nothing sees its flags and its operands are in copies, an
      // addition into another register is one LEA.)
      if (h >= 0 && noFlagsSeen() && d.rn != d.rd && (add || !byRegister)) {
        const int n = out.currentCopy(reg(d.rn));
        const int m = byRegister && d.rm != d.rd ? out.currentCopy(reg(d.rm)) : -1;
        if (n >= 0 && (!byRegister || m >= 0)) {
          out.copyOf(reg(d.rn));
          if (byRegister) {
            out.copyOf(reg(d.rm));
            out.leaIndexed(h, n, m, 0);
          } else {
            out.leaAdd(h, n, add ? int32_t(d.imm) : -int32_t(d.imm), false);
          }
          out.store(kRegisters, reg(d.rd), h);
          break;
        }
      }
      if (h >= 0 && !(byRegister && d.rm == d.rd && d.rn != d.rd && !add)) {
        // In rd's copy (an ADD of rd to another: the other added to it).
        if (byRegister && d.rm == d.rd && d.rn != d.rd) {
          operateWith(ADD, h, reg(d.rn));
        } else {
          if (d.rn != d.rd)
            out.load(h, kRegisters, reg(d.rn));
          if (byRegister)
            operateWith(add ? ADD : SUB, h, reg(d.rm));
          else
            out.arithmeticImmediate(add ? ADD : SUB, h, d.imm);
        }
        putC(add ? B : AE);
        putV();
        out.store(kRegisters, reg(d.rd), h);
        putNZ(h);
        if (!keepFlags && !conditional)
          out.flagsFrom(add);
        break;
      }
      const int result = d.operation == D::compareImmediate ? comparedIn() : int(RAX);
      if (d.operation != D::compareImmediate || !comparedAlone(i)) {
        out.load(result, kRegisters, reg(d.rn));
        if (d.operation == D::addRegister || d.operation == D::subtractRegister)
          out.arithmeticMemory(add ? ADD : SUB, result, kRegisters, reg(d.rm));
        else
          out.arithmeticImmediate(add ? ADD : SUB, result, d.imm);
      }
      putC(add ? B : AE);
      putV();
      if (d.operation != D::compareImmediate)
        out.store(kRegisters, reg(d.rd), result);
      putNZ(result);
      if (!keepFlags && !conditional)
        out.flagsFrom(add);
      break;
    }
    case D::moveImmediate: {
      // (In rd's copy where it has one.)
      const int h = copyFor(d.rd);
      const int r = h >= 0 ? h : RAX;
      out.moveImmediate(r, d.imm);
      out.store(kRegisters, reg(d.rd), r);
      putNZ(r);
      break;
    }
    case D::dataProcessing16: {
      if (selecting) {
        putNZ(selectBit(d.rd, select));
        break;
      }
      {
        // AND, EOR, ADC, SBC, ORR, BIC, MUL and MVN in rd's copy where it
        // has one.
        const int h = copyFor(d.rd);
        if (h >= 0 && (d.x <= 1 || d.x >= 12 || d.x == 5 || d.x == 6)) {
          const int32_t rm = reg(d.rm);
          switch (d.x) {
          case 5:
          case 6:
            carryIn(d.x == 6);
            operateWith(d.x == 6 ? SBB : ADC, h, rm);
            putC(d.x == 6 ? AE : B);
            putV();
            break;
          case 0: operateWith(AND, h, rm); break;
          case 1: operateWith(XOR, h, rm); break;
          case 12: operateWith(OR, h, rm); break;
          case 13: {
            int by = out.currentCopy(rm);
            if (by < 0) {
              out.load(RCX, kRegisters, rm);
              by = RCX;
            }
            out.multiply(h, by);
            break;
          }
          case 14: bitClear(h, reg(d.rd), rm); break;
          default:
            out.load(h, kRegisters, rm);
            out.unary(2, h);
            break;
          }
          out.store(kRegisters, reg(d.rd), h);
          putNZ(h);
          break;
        }
        if (d.x <= 1 || d.x == 8 || d.x == 10 || d.x == 11 || d.x == 12) {
          // AND, EOR, ORR, TST, CMP and CMN in eax, rm straight from its
          // copy or the file.
          static const uint8_t kHostOperation[13] = {AND, XOR, 0, 0, 0, 0, 0, 0, AND, 0, SUB, ADD, OR};
          const int result = d.x == 8 || d.x == 10 || d.x == 11 ? comparedIn() : int(RAX);
          if (d.x != 10 || !comparedAlone(i)) {
            out.load(result, kRegisters, reg(d.rd));
            operateWith(kHostOperation[d.x], result, reg(d.rm));
          }
          if (d.x == 10 || d.x == 11) {
            putC(d.x == 10 ? AE : B);
            putV();
          }
          if (d.x <= 1 || d.x == 12)
            out.store(kRegisters, reg(d.rd), result);
          putNZ(result);
          if ((d.x == 10 || d.x == 11) && !conditional)
            out.flagsFrom(d.x == 11);
          break;
        }
      }
      if ((d.x == 2 || d.x == 3 || d.x == 4 || d.x == 7) && d.rm < 15 && ((constantKnown >> d.rm) & 1) &&
          (constantValues[d.rm] & 0xFF) < 32) {
        // A shift by a register the block set (as a rotation by 7 that
        // Thumb-1 code makes with MOVS and RORS): one by that amount, C
        // kept by none.
        const uint32_t amount = constantValues[d.rm] & 0xFF;
        for (uint32_t j = constantSince + 1; entries && j <= i; ++j)
          entries->at[j] = 0;
        const int h = copyFor(d.rd);
        const int r = h >= 0 ? h : RAX;
        out.load(r, kRegisters, reg(d.rd));
        if (amount)
          shiftIn(r, d.x == 7 ? 3 : d.x - 2, amount, true);
        out.store(kRegisters, reg(d.rd), r);
        putNZ(r);
        break;
      }
      out.load(RAX, kRegisters, reg(d.rd));
      out.load(RCX, kRegisters, reg(d.rm));
      bool write = true;
      switch (d.x) {
      case 0: out.arithmetic(AND, RAX, RCX); break;
      case 1: out.arithmetic(XOR, RAX, RCX); break;
      case 2: shiftEaxByRegister(0, true); break;
      case 3: shiftEaxByRegister(1, true); break;
      case 4: shiftEaxByRegister(2, true); break;
      case 7: shiftEaxByRegister(3, true); break;
      case 5:
      case 6:
        // (SBC: Rn - Rm - NOT C, which is SBB's with the host's carry the
        // complement of C, and C the complement of its carry out.)
        carryIn(d.x == 6);
        out.arithmetic(d.x == 6 ? SBB : ADC, RAX, RCX);
        putC(d.x == 6 ? AE : B);
        putV();
        break;
      case 8: out.arithmetic(AND, RAX, RCX); write = false; break;
      case 9:
        out.arithmetic(XOR, RAX, RAX);
        out.arithmetic(SUB, RAX, RCX);
        putC(AE);
        putV();
        break;
      case 10:
      case 11:
        out.arithmetic(d.x == 10 ? SUB : ADD, RAX, RCX);
        putC(d.x == 10 ? AE : B);
        putV();
        write = false;
        break;
      case 12: out.arithmetic(OR, RAX, RCX); break;
      case 13: out.multiply(RAX, RCX); break;
      case 14:
        out.unary(2, RCX);
        out.arithmetic(AND, RAX, RCX);
        break;
      default:
        out.move(RAX, RCX);
        out.unary(2, RAX);
        break;
      }
      if (write)
        out.store(kRegisters, reg(d.rd), RAX);
      putNZ(RAX);
      break;
    }
    case D::extend16: {
      // (In rd's copy where it has one.)
      const int h = copyFor(d.rd);
      const int r = h >= 0 ? h : RAX;
      out.load(r, kRegisters, reg(d.rm));
      out.extendRegister(d.x == 0 ? 0xBF : d.x == 1 ? 0xBE : d.x == 2 ? 0xB7 : 0xB6, r, r);
      out.store(kRegisters, reg(d.rd), r);
      break;
    }
    case D::addHigh: {
      // (In rd's copy where it has one.)
      const int h = copyFor(d.rd);
      if (d.rm == 15) {
        // ADD Rdn, PC: PC reads as the instruction's address + 4.
        const int r = h >= 0 ? h : RAX;
        out.load(r, kRegisters, reg(d.rd));
        out.arithmeticImmediate(ADD, r, block.entries[i].address + 4);
        setRegister(d.rd, r);
        break;
      }
      if (h >= 0) {
        operateWith(ADD, h, reg(d.rm));
        setRegister(d.rd, h);
        break;
      }
      out.load(RAX, kRegisters, reg(d.rd));
      out.arithmeticMemory(ADD, RAX, kRegisters, reg(d.rm));
      setRegister(d.rd, RAX);
      break;
    }
    case D::compareHigh: {
      const int result = comparedIn();
      if (!comparedAlone(i)) {
        out.load(result, kRegisters, reg(d.rn));
        out.arithmeticMemory(SUB, result, kRegisters, reg(d.rm));
      }
      putC(AE);
      putV();
      putNZ(result);
      if (!conditional)
        out.flagsFrom(false);
      break;
    }
    case D::moveHigh: {
      // (Straight into rd's copy where it has one.)
      // (Straight from rm's copy to the file where rd has none.)
      const int h = copyFor(d.rd), from = d.rm == 13 ? -1 : out.currentCopy(reg(d.rm));
      if (h < 0 && from >= 0 && d.rd != 13) {
        setRegister(d.rd, from);
        break;
      }
      out.load(h >= 0 ? h : RAX, kRegisters, reg(d.rm));
      setRegister(d.rd, h >= 0 ? h : RAX);
      break;
    }
    case D::addToPC:
      out.moveImmediate(RAX, (pc & ~3u) + d.imm);
      setRegister(d.rd, RAX);
      break;
    case D::addToRegister: {
      // (In rd's copy where it has one; from rn's copy one LEA.)
      const int h = copyFor(d.rd);
      const int r = h >= 0 ? h : RAX;
      if (h >= 0 && d.rd != 13 && d.rn != d.rd && out.currentCopy(reg(d.rn)) >= 0) {
        out.leaAdd(h, out.copyOf(reg(d.rn)), int32_t(d.imm), false);
        setRegister(d.rd, h);
        break;
      }
      out.load(r, kRegisters, reg(d.rn));
      out.arithmeticImmediate(ADD, r, d.imm);
      setRegister(d.rd, r);
      break;
    }
    case D::adjustStack:
      out.load(RAX, kRegisters, reg(13));
      out.arithmeticImmediate(ADD, RAX, d.imm);
      setRegister(13, RAX, !(d.imm & 3));
      break;
    case D::moveWide: {
      // (In rd's copy where it has one.)
      const int h = copyFor(d.rd);
      const int r = h >= 0 ? h : RAX;
      if (d.x) {
        out.load(r, kRegisters, reg(d.rd));
        out.arithmeticImmediate(AND, r, 0xFFFF);
        out.arithmeticImmediate(OR, r, d.imm << 16);
      } else {
        out.moveImmediate(r, d.imm);
      }
      setRegister(d.rd, r);
      break;
    }
    case D::dataImmediate:
    case D::dataShifted: {
      if (selecting) {
        selectBit(d.rd, select);
        break;
      }
      const uint32_t op = d.x & 15;
      {
        const int h = copyFor(d.rd);
        if (h >= 0 && dataInCopy(d, h)) {
          if (d.y && (op == 8 || op == 13) && d.rd != 13 && !keepFlags && !conditional)
            out.flagsFrom(op == 8);
          break;
        }
      }
      if (op == 13 && d.rd == 15 && comparedAlone(i)) {
        // (CMP.W)
        putC(AE);
        putV();
        putNZ(RAX);
        if (!keepFlags && !conditional)
          out.flagsFrom(false);
        break;
      }
      const bool arithmetic = op == 8 || op == 10 || op == 11 || op == 13 || op == 14;
      // The operand in ecx (a shifted register: its carry to C for a
      // flag-setting logical operation, which reads no carry).
      // MOV (ORR of nothing): the operand itself in eax.  A commutative
      // operation whose rn eax holds: rn to ecx, the operand to eax.
      const bool plainMove = op == 2 && d.rn == 15;
      const bool swapped = !plainMove && d.rn != 15 && d.operation == D::dataShifted &&
                           (op == 0 || op == 2 || op == 4 || op == 8) && out.holds(reg(d.rn));
      // An immediate, or a shifted register with a commutative operation:
      // rn into eax and the operation with the operand itself.
      const bool direct = !plainMove && !swapped && d.rn != 15 &&
                          (d.operation == D::dataImmediate ? op <= 4 || op == 8 || op == 13
                                                           : op == 0 || op == 2 || op == 4 || op == 8);
      // A rotation by an immediate whose carry nothing sees: RORX straight
      // from rm into eax (ecx for the operand beside rn).
      const bool rotateX = d.operation == D::dataShifted && ((d.imm >> 8) & 3) == 3 && (d.imm & 0xFF) &&
                           hostRotateX() && !(!arithmetic && d.y && !keepFlags && seen(flagBitC));
      // The operand beside rn (rn in eax, or to be loaded there), with no
      // shift or a shift by an immediate whose carry nothing sees: in ecx.
      const uint32_t shiftType = (d.imm >> 8) & 3, shiftBy = d.imm & 0xFF;
      const bool shiftInECX = (swapped || (!plainMove && !direct && d.operation == D::dataShifted)) && !rotateX &&
                              ((!shiftBy && !shiftType) ||
                               (shiftBy && shiftType != 3 && !(!arithmetic && d.y && !keepFlags && seen(flagBitC))));
      if (swapped && rotateX) {
        out.rotateRightX(RCX, reg(d.rm), d.imm & 0xFF);
      } else if (shiftInECX) {
        out.load(RCX, kRegisters, reg(d.rm));
        const size_t shiftAt = out.here();
        if (shiftBy)
          out.shift(shiftType == 0 ? SHL : shiftType == 1 ? SHR : SAR, RCX, shiftBy);
        out.kept(shiftAt);
      } else if (swapped) {
        out.move(RCX, RAX);
      }
      if (direct && d.operation == D::dataImmediate) {
        if (!arithmetic && d.y && d.rm != 2 && !keepFlags && seen(flagBitC))
          putCarryConstant(d.rm);
        static const uint8_t kHostOperation[14] = {AND, AND, OR, OR, XOR, 0, 0, 0, ADD, 0, 0, 0, 0, SUB};
        out.load(RAX, kRegisters, reg(d.rn));
        out.arithmeticImmediate(kHostOperation[op], RAX, op == 1 || op == 3 ? ~d.imm : d.imm);
      } else if (direct) {
        static const uint8_t kHostOperation[9] = {AND, 0, OR, 0, XOR, 0, 0, 0, ADD};
        if (rotateX) {
          out.rotateRightX(RAX, reg(d.rm), d.imm & 0xFF);
        } else {
          out.load(RAX, kRegisters, reg(d.rm));
          shiftEax(d.imm >> 8, d.imm & 0xFF, !arithmetic && d.y);
        }
        out.arithmeticMemory(kHostOperation[op], RAX, kRegisters, reg(d.rn));
      } else if (d.operation == D::dataImmediate) {
        out.moveImmediate(plainMove ? RAX : RCX, d.imm);
        if (!arithmetic && d.y && d.rm != 2 && !keepFlags && seen(flagBitC))
          putCarryConstant(d.rm);
      } else if ((swapped && rotateX) || shiftInECX) {
        // (the operand in ecx)
      } else if (rotateX) {
        out.rotateRightX(plainMove ? RAX : RCX, reg(d.rm), d.imm & 0xFF);
      } else {
        out.load(RAX, kRegisters, reg(d.rm));
        shiftEax(d.imm >> 8, d.imm & 0xFF, !arithmetic && d.y);
        if (!plainMove && !swapped)
          out.move(RCX, RAX);
      }
      if (!plainMove && !swapped && !direct) {
        if (d.rn == 15)
          out.arithmetic(XOR, RAX, RAX);
        else
          out.load(RAX, kRegisters, reg(d.rn));
      }
      switch (plainMove || direct ? 16 : op) {
      case 16: break; // (the value is in eax)
      case 8: out.arithmetic(ADD, RAX, RCX); break;
      case 10:
      case 11:
        carryIn(op == 11);
        out.arithmetic(op == 11 ? SBB : ADC, RAX, RCX);
        break;
      case 13: out.arithmetic(SUB, RAX, RCX); break;
      case 14:
        out.arithmetic(SUB, RCX, RAX);
        break;
      case 0: out.arithmetic(AND, RAX, RCX); break;
      case 1:
        out.unary(2, RCX);
        out.arithmetic(AND, RAX, RCX);
        break;
      case 2: out.arithmetic(OR, RAX, RCX); break;
      case 3:
        out.unary(2, RCX);
        out.arithmetic(OR, RAX, RCX);
        break;
      default: out.arithmetic(XOR, RAX, RCX); break;
      }
      const int result = op == 14 ? RCX : RAX;
      if (arithmetic && d.y) {
        putC(op == 11 || op == 13 || op == 14 ? AE : B);
        putV();
      }
      // (N and Z from the whole result, before SP loses bits 1:0.)
      if (d.y && d.rd == 13)
        putNZ(result);
      if (d.rd != 15)
        setRegister(d.rd, result);
      if (d.y && d.rd != 13)
        putNZ(result);
      if (d.y && (op == 8 || op == 13) && d.rd != 13 && !keepFlags && !conditional)
        out.flagsFrom(op == 8);
      break;
    }
    case D::branch:
      // (A branch the block goes on past, at its target: on with the next
      // entry.)
      if (e.next != e.address + d.size)
        break;
      {
        // (Back inside the block: round again there, the flags put.)
        const uint32_t innerJ = innerLoopTo(i);
        if (innerJ && owingValid)
          putOwing();
        innerTo = innerJ;
        taken(i, pc + d.imm);
        innerTo = 0;
      }
      break;
    case D::branchLink:
      out.storeImmediate(kRegisters, reg(14), e.next | 1);
      taken(i, pc + d.imm);
      break;
    case D::branchConditional:
    case D::compareBranchZero: {
      // (A jump past the branch when it is not taken: the opposite
      // condition, x ^ 1.)
      size_t notTaken;
      bool takenPutsOwing = false, comparedOnly = false;
      // A branch back to the start of a loop's rounds (the last entry), and
      // whether it goes round again owing the flags (as far as they are
      // owed from their recipe where it is asked).
      const bool roundsBack = !cut && countsLeft && pc + d.imm == block.start;
      const auto roundGoesOnOwing = [&]() {
        return roundsBack && roundsNeedNoFlags && owingValid && owingAgain && i == roundsEnd;
      };
      const bool roundsOwing = d.operation == D::branchConditional && d.x < 14 && roundGoesOnOwing();
      // A branch back inside the block that goes round there.
      const uint32_t innerJ = innerLoopTo(i);
      if (owingValid && (keptFlags.empty() || out.flagsAt != out.here())) {
        // The owed flags on the host again to test (the way taken puts them).
        keptFlags.clear();
        const bool onlyNZ = d.operation == D::branchConditional && (d.x <= 1 || d.x == 4 || d.x == 5);
        if (owingAgain && owing.owed == allFlags && owing.resultInA && onlyNZ) {
          // N and Z alone from the result, which a holds: the way taken
          // puts the flags from the recipe.
          out.compareMemoryImmediate(kRegisters, reg(owing.a), 0);
          out.flagsFromTest();
          takenPutsOwing = true;
        } else if (owingAgain && owing.owed == allFlags && roundsOwing && !owing.addition && !owing.adjust &&
                   !owing.adjustB &&
                   (out.currentCopy(reg(owing.a)) >= 0 || owing.byImmediate || out.currentCopy(reg(owing.b)) >= 0)) {
          // The branch back of rounds that owe the flags: a comparison
          // alone, since no way puts them from its result (a from the file
          // where it has no copy: then it is always current there).
          compareOnHost(owing);
          out.flagsFrom(false);
          comparedOnly = true;
        } else if (owingAgain && owing.owed == allFlags) {
          onHostAgain(owing, false);
          out.flagsFrom(owing.addition);
          keptFlags = {{kC, owing.addition ? B : AE}, {kV, O}, {kNZ, 0xF0 | RAX}};
        } else {
          putOwing();
        }
      }
      const int hostCC = d.operation == D::branchConditional ? out.hostCondition(d.x ^ 1u) : -1;
      // (The way past a branch back to the loop's start stores the words
      // the round left unstored; the way taken, round again or out of the
      // loop, sees to them itself.)
      uint32_t unstoredPast = 0;
      const bool storesPast = roundsBack || innerJ;
      const auto jumpPast = [&](int cc) {
        return storesPast ? out.storingJump(cc, unstoredPast) : out.aheadJump(cc);
      };
      const auto bindPast = [&](size_t jump) {
        out.bind(jump);
        if (storesPast)
          out.storeUnstored(unstoredPast | out.unstored);
      };
      if (hostCC >= 0) {
        // Straight on the host's flags of the instruction before.  A run
        // that takes the code up at the branch finds other host flags: its
        // entry is a test of the deferred flags after the taken path, eax
        // loaded again with the word the entry gives it.
        // (So are the entries before it whose code is empty, as NOP's,
        // which start where it does.)
        plan.reads[current] |= allFlags;
        const bool held = out.heldAt == out.here();
        const int32_t heldWord = out.heldWord;
        const size_t branchAt = out.here();
        out.flagsTestedAt.push_back(branchAt);
        notTaken = jumpPast(hostCC);
        roundOwes = roundGoesOnOwing();
        if (comparedOnly && !roundOwes)
          out.broken = true; // (no result in eax to put N and Z from)
        innerOwes = innerJ && innerNeedsNoFlags && owingValid && owingAgain;
        if (roundOwes) {
          // (Round again owing them; the way past puts them below.)
          roundOwed = owing;
          roundOwedMade = true;
          keptFlags.clear();
        } else if (innerOwes) {
          // (Likewise inside the block: its way out puts them.)
          innerOwed = owing;
          keptFlags.clear();
        } else if (takenPutsOwing) {
          putOwedFlags(owing, false);
        } else {
          putKeptFlags();
        }
        const size_t takenAt = out.here();
        innerTo = innerJ;
        taken(i, pc + d.imm);
        innerTo = 0;
        innerOwes = false;
        roundOwes = false;
        if (out.restFlags) {
          // (Where the flags are kept in the machine no run is taken up at
          // the branch, whose test is of the host's flags.)
          for (uint32_t j = 1; entries && j <= i; ++j)
            if (entries->at[j] == branchAt)
              entries->at[j] = 0;
          bindPast(notTaken);
          owingValid = owingValid && owingAgain;
          break;
        }
        for (uint32_t j = 1; entries && j <= i; ++j)
          if (entries->at[j] == branchAt)
            entries->at[j] = uint32_t(out.here());
        if (notTakenOnDeferred != SIZE_MAX) {
          // (The way past the branch before, taken up there.)
          out.bind(notTakenOnDeferred);
          notTakenOnDeferred = SIZE_MAX;
        }
        const int cc = conditionTest(d.x ^ 1u);
        if (held)
          out.memoryForm(0x8B, false, RAX, kRegisters, heldWord);
        const size_t alsoNotTaken = out.aheadJump(cc);
        out.bindTo(out.jump(), takenAt);
        // Where the next entry is a conditional branch on the same flags,
        // which are put (none owed or kept), it tests the host's flags as
        // this one did: only the way past this one comes to it, and the
        // run taken up at this one goes on at the next one's test of the
        // deferred flags.
        const BlockEntry *after = i + 1 < block.count ? &block.entries[i + 1] : nullptr;
        if (!cut && !roundsBack && !innerJ && !owingValid && keptFlags.empty() && after &&
            after->d.operation == D::branchConditional && !(after->flags & CM3BaseSimulator::inIT)) {
          bindPast(notTaken);
          out.flagsAt = out.here();
          if (out.hostCondition(after->d.x ^ 1u) >= 0) {
            notTakenOnDeferred = alsoNotTaken;
            notTakenFor = i + 1;
            break;
          }
          out.flagsAt = SIZE_MAX;
          out.bind(alsoNotTaken);
          break;
        }
        out.bind(alsoNotTaken);
        bindPast(notTaken);
        // (Past the branch they are still owed where they can be had again.)
        owingValid = owingValid && owingAgain;
        break;
      }
      if (owingValid)
        putOwing();
      if (d.operation == D::branchConditional) {
        notTaken = (d.x ^ 1u) == 14 ? conditionJump(14) : jumpPast(conditionTest(d.x ^ 1u));
      } else {
        out.compareMemoryImmediate(kRegisters, reg(d.rn), 0);
        notTaken = jumpPast(d.x ? E : NE);
      }
      innerTo = innerJ;
      taken(i, pc + d.imm);
      innerTo = 0;
      bindPast(notTaken);
      break;
    }
    case D::branchExchange:
      out.load(RAX, kRegisters, reg(d.rm));
      out.arithmeticImmediate(CMP, RAX, 0xFE000000u);
      side(i, AE);
      // An even target of BX leaves Thumb state: the handlers' case (MOV
      // PC, Rm only branches).
      if (!(d.y & 8)) {
        out.testImmediate(RAX, 1);
        side(i, E);
      }
      commitIT();
      if (d.x)
        out.storeImmediate(kRegisters, reg(14), e.next | 1);
      out.arithmeticImmediate(AND, RAX, ~1u);
      out.store(kRegisters, reg(15), RAX);
      computedExit(i + 1);
      break;
    case D::noOperation:
      break;
    case D::tableBranch:
      // The entry through the load windows (else the handlers), then PC
      // := PC + twice it (a target from 0xFE000000 up, a return, is the
      // handlers').
      if (d.rn == 15)
        out.moveImmediate(RAX, pc);
      else
        out.load(RAX, kRegisters, reg(d.rn));
      out.load(RCX, kRegisters, reg(d.rm));
      if (d.x)
        out.arithmetic(ADD, RCX, RCX);
      out.arithmetic(ADD, RAX, RCX);
      window(false, d.x ? 2 : 1, d.x ? 2 : 1, i, indexed(d.rn == 15 ? pc : valueOf(d.rn), d.rm, d.x ? 1 : 0));
      loadValue(d.x ? 2 : 1, false, RAX, 0);
      out.arithmetic(ADD, RAX, RAX);
      out.arithmeticImmediate(ADD, RAX, pc);
      out.arithmeticImmediate(CMP, RAX, 0xFE000000u);
      side(i, AE);
      commitIT();
      out.store(kRegisters, reg(15), RAX);
      computedExit(i + 1);
      break;
    case D::ifThen:
      // Outside an IT block, then ITSTATE set.
      if (it)
        return false;
      // (Its record is put where something can see it.)
      it = ((uint32_t(d.x) << 4) | d.imm) & 0xFF;
      recordKind[i] = recordIfThen;
      recordNext[i] = it;
      break;
    case D::loadLiteral: {
      // A word the block holds as it was made (see Block::literals) is a
      // constant (in rd's copy where it has one).
      uint32_t value;
      if (d.rd != 13 && d.rd != 15 && block.literalAt((pc & ~3u) + d.imm, value)) {
        const int h = copyFor(d.rd);
        const int r = h >= 0 ? h : RAX;
        out.moveImmediate(r, value);
        setRegister(d.rd, r);
        break;
      }
      // (An aligned address, known as the block is compiled, needs no
      // alignment test.)
      out.moveImmediate(RCX, (pc & ~3u) + d.imm);
      transfer(false, 4, false, d.rd, i, (pc & ~3u) + d.imm, (d.imm & 3) == 0, true);
      break;
    }
    case D::loadWord:
    case D::loadByte:
    case D::loadSignedByte:
    case D::loadHalfword:
    case D::loadSignedHalfword:
    case D::storeWord:
    case D::storeByte:
    case D::storeHalfword:
    case D::loadWordRegister:
    case D::loadByteRegister:
    case D::loadSignedByteRegister:
    case D::loadHalfwordRegister:
    case D::loadSignedHalfwordRegister:
    case D::storeWordRegister:
    case D::storeByteRegister:
    case D::storeHalfwordRegister: {
      const uint32_t op = d.operation;
      const bool registerOffset = op >= D::loadWordRegister;
      const uint32_t form = registerOffset ? op - D::loadWordRegister : op - D::loadWord;
      // loadWord, loadByte, loadSignedByte, loadHalfword, loadSignedHalfword,
      // storeWord, storeByte, storeHalfword
      static const uint8_t kSize[8] = {4, 1, 1, 2, 2, 4, 1, 2};
      static const bool kSigned[8] = {false, false, true, false, true, false, false, false};
      const uint32_t size = kSize[form];
      if (registerOffset && runs.first[i] >= 0) {
        runTableAccess(i, form >= 5, d.rd, d.rn, d.rm);
        break;
      }
      if (registerOffset) {
        const uint32_t hint = indexed(valueOf(d.rn), d.rm, d.imm);
        // (The index apart from the address for a load, where it has a copy
        // and the alignment test folds or there is none: a store's address
        // is no step of a chain of values, and the form takes one more
        // instruction.)
        if (form < 5 && d.rn != 15 && d.imm <= 3 && out.currentCopy(reg(d.rm)) >= 0 &&
            (size == 1 || foldsAlignment(size, size, hint, hintLost))) {
          addressOf(d.rn, 0);
          const int indexHost = out.copyOf(reg(d.rm));
          transfer(form >= 5, size, kSigned[form], d.rd, i, hint, false, true, indexHost, d.imm);
          break;
        }
        indexedAddressOf(d.rn, d.rm, d.imm);
        transfer(form >= 5, size, kSigned[form], d.rd, i, hint, false, true);
        break;
      }
      if (runs.first[i] >= 0) {
        runAccess(i, form >= 5, d.rd, d.rn);
        break;
      }
      addressOf(d.rn, d.imm);
      transfer(form >= 5, size, kSigned[form], d.rd, i, valueOf(d.rn) + d.imm, alignmentAt(d.rn, d.imm, size) == 1,
               true);
      break;
    }
    case D::floatTransfer: {
      if (!floatReady(i))
        return false;
      const int32_t single = at(fields.floatRegisters) + int32_t(4 * (d.imm & 0x3F));
      if (d.x >= 7) {
        // VMOV of two core registers (rd, rm) and two S registers.
        if (d.x == 7 && !(d.imm & 1)) {
          // (A D register's (or an even pair's) words stored as one, as the
          // operations read a double.)
          out.load(RAX, kRegisters, reg(d.rd));
          out.load(RCX, kRegisters, reg(d.rm));
          out.registerForm(0xC1, true, SHL, RCX); // shl rcx, 32
          out.byte(32);
          // (eax may be the word a store left it holding, its high half
          // not cleared.)
          out.registerForm(0x89, false, RAX, RAX); // mov eax, eax
          out.registerForm(0x09, true, RCX, RAX);  // or rax, rcx
          out.store64(kMachine, single, RAX);
        } else if (d.x == 7) {
          out.load(RAX, kRegisters, reg(d.rd));
          out.store(kMachine, single, RAX);
          out.load(RAX, kRegisters, reg(d.rm));
          out.store(kMachine, single + 4, RAX);
        } else {
          out.load(RAX, kMachine, single);
          setRegister(d.rd, RAX);
          out.load(RAX, kMachine, single + 4);
          setRegister(d.rm, RAX);
        }
      } else if (d.x >= 4) {
        const int32_t fpscr = at(fields.fpscr);
        if (d.x == 4) {
          out.load(RAX, kRegisters, reg(d.rd));
          out.store(kMachine, fpscr, RAX);
        } else if (d.x == 5) {
          out.load(RAX, kMachine, fpscr);
          setRegister(d.rd, RAX);
        } else {
          // APSR.NZCV := FPSCR.NZCV in the deferred form.
          flagRegisters();
          out.load(RAX, kMachine, fpscr);
          const bool n = seen(flagBitN), z = seen(flagBitZ);
          if (n || z) {
            leaveIfNZBoth(i, RAX);
            nzFromStatus(RAX);
          }
          if (seen(flagBitC)) {
            out.move(kC, RAX);
            out.shift(SHR, kC, 29);
            out.arithmeticImmediate(AND, kC, 1);
          }
          if (seen(flagBitV)) {
            out.move(kV, RAX);
            out.shift(SHR, kV, 28);
            out.arithmeticImmediate(AND, kV, 1);
          }
        }
      } else if (d.x >= 2) {
        const uint32_t offset = (d.imm >> 8) * 4;
        const uint32_t signedOffset = d.y ? offset : 0u - offset;
        if (d.rn == 15) {
          out.moveImmediate(RAX, (pc & ~3u) + signedOffset);
        } else {
          out.load(RAX, kRegisters, reg(d.rn));
          out.arithmeticImmediate(AND, RAX, ~3u);
          if (signedOffset)
            out.arithmeticImmediate(ADD, RAX, signedOffset);
        }
        const bool isStore = d.x == 3;
        window(isStore, 4, 4, i, d.rn == 15 ? (pc & ~3u) + signedOffset : (valueOf(d.rn) & ~3u) + signedOffset);
        if (isStore) {
          out.load(RAX, kMachine, single);
          storeValue(4, RAX, 0);
        } else {
          loadValue(4, false, RAX, 0);
          out.store(kMachine, single, RAX);
        }
      } else if (d.x) {
        out.load(RAX, kMachine, single);
        setRegister(d.rd, RAX);
      } else {
        out.load(RAX, kRegisters, reg(d.rd));
        out.store(kMachine, single, RAX);
      }
      break;
    }
    case D::floatOperation: {
      // (A block with a double-precision operation the unit lacks, which
      // faults, is left to the handlers.)
      if (!fields.doublePrecision && (d.y == 11 || ((d.x & 15) == 15 && (d.rn & 31) == 15)))
        return false;
      if (!floatReady(i))
        return false;
      // The host's own code where it gives the unit's result, else (and
      // for the cases it leaves) the unit's own operation.
      std::vector<size_t> slow, done;
      const bool inlined = inlineFloat(d, out, slow, done);
      if (inlined && slow.empty())
        break;
      for (size_t jump : slow)
        out.bind(jump);
      unitOperation(i, d, 0);
      for (size_t jump : done)
        out.bind(jump);
      break;
    }
    case D::floatUnconditional: {
      // (Left to the handlers on a unit without these operations, or
      // without double precision for a double's.)
      if (!fields.roundingExtensions || (d.y == 11 && !fields.doublePrecision))
        return false;
      if (!floatReady(i))
        return false;
      const uint32_t opcode = d.x & 15;
      if (opcode < 8 && !(opcode & 1)) {
        // VSEL: the bits of Sn or Dn where EQ, VS, GE or GT holds, else Sm's
        // or Dm's.
        static const uint32_t kConditions[4] = {0, 6, 10, 12};
        const bool dp = d.y == 11;
        const int32_t registers = at(fields.floatRegisters);
        const auto place = [&](uint32_t k) { return registers + int32_t((dp ? 8 : 4) * (k & 31)); };
        const auto copy = [&](uint32_t from) {
          if (dp) {
            out.load64(RAX, kMachine, place(from));
            out.store64(kMachine, place(d.rd), RAX);
          } else {
            out.load(RAX, kMachine, place(from));
            out.store(kMachine, place(d.rd), RAX);
          }
        };
        const size_t taken = conditionJump(kConditions[opcode >> 1]);
        copy(d.rm);
        const size_t done = out.jump();
        out.bind(taken);
        copy(d.rn);
        out.bind(done);
        break;
      }
      std::vector<size_t> slow, done;
      inlineFloatUnconditional(d, out, slow, done);
      for (size_t jump : slow)
        out.bind(jump);
      unitOperation(i, d, 0x20);
      for (size_t jump : done)
        out.bind(jump);
      break;
    }
    case D::mediaOperation: {
      const uint32_t packed = d.imm;
      const auto field = [packed](uint32_t k) { return (packed >> (5 * k)) & 31; };
      // Q (status bit 27) set.  (The jumps past it and the clamps below
      // pass by no register word of r0-r14: no barrier.)
      const auto setQ = [&]() { out.arithmeticMemoryImmediate(OR, kRegisters, reg(16), 0x08000000u); };
      // eax clamped to lo..hi (signed), Q set where it was outside.
      const auto clamp = [&](int32_t lo, int32_t hi) {
        out.arithmeticImmediate(CMP, RAX, uint32_t(hi));
        const size_t above = out.jumpOnly(G);
        out.arithmeticImmediate(CMP, RAX, uint32_t(lo));
        const size_t inside = out.jumpOnly(GE);
        out.moveImmediate(RAX, uint32_t(lo));
        const size_t clipped = out.jumpOnly(-1);
        out.bind(above);
        out.moveImmediate(RAX, uint32_t(hi));
        out.bind(clipped);
        setQ();
        out.bind(inside);
      };
      // eax := the saturated value of an addition or subtraction that set
      // the host's overflow flag (its sign is the wrong one), Q set.
      const auto saturateOnOverflow = [&](int r) {
        const size_t fine = out.jumpOnly(NO);
        out.shift(SAR, r, 31);
        out.arithmeticImmediate(XOR, r, 0x80000000u);
        setQ();
        out.bind(fine);
      };
      // 64-bit forms: movsxd, imul, shifts.
      const auto signExtend64 = [&](int r) { out.registerForm(0x63, true, r, r); };
      const auto multiply64 = [&](int dst, int src) { out.registerForm(0xAF, true, dst, src, true); };
      const auto shift64 = [&](uint8_t kind, int r, uint32_t amount) {
        out.registerForm(0xC1, true, kind, r);
        out.byte(amount);
      };
      const auto cmov = [&](uint8_t cc, int dst, int src) { out.registerForm(0x40 + cc, false, dst, src, true); };
      // r := the signed halfword (top or bottom) of ARM register arm.
      const auto halfOf = [&](int r, uint32_t arm, bool top, bool exchange = false) {
        out.load(r, kRegisters, reg(arm));
        if (top != exchange)
          out.shift(SAR, r, 16);
        else
          out.extend(0xBF, r, r);
      };
      // Q set where rax (64 bits) is not the sign extension of eax.
      const auto qUnless32 = [&]() {
        out.registerForm(0x63, true, RCX, RAX); // movsxd rcx, eax
        out.arithmetic64(CMP, RCX, RAX);
        const size_t fits = out.jumpOnly(E);
        setQ();
        out.bind(fits);
      };
      // rax := p1 + or - p2 of the dual multiplies (64 bits).
      const auto dualProducts = [&](uint32_t rn, uint32_t rm, bool exchange, bool subtract) {
        halfOf(RAX, rn, false);
        halfOf(RCX, rm, false, exchange);
        out.multiply(RAX, RCX);
        signExtend64(RAX);
        halfOf(RDX, rn, true);
        halfOf(RCX, rm, true, exchange);
        out.multiply(RDX, RCX);
        signExtend64(RDX);
        out.arithmetic64(subtract ? SUB : ADD, RAX, RDX);
      };
      // rax += the 64-bit accumulator hi:lo; the result to lo and hi.
      const auto accumulateLong = [&](uint32_t lo, uint32_t hi) {
        out.load(RCX, kRegisters, reg(lo));
        out.load(RDX, kRegisters, reg(hi));
        shift64(SHL, RDX, 32);
        out.arithmetic64(OR, RCX, RDX);
        out.arithmetic64(ADD, RAX, RCX);
        out.store(kRegisters, reg(lo), RAX);
        shift64(SHR, RAX, 32);
        out.store(kRegisters, reg(hi), RAX);
      };
      if (inlineMedia(d.x, packed)) {
        switch (d.x) {
        case 0:
        case 1: {
          // SMLAW<y>, SMULW<y>: (rn * the halfword of rm) >> 16 (+ ra, Q
          // on a signed overflow).
          const bool acc = d.x == 0;
          const uint32_t rd = field(0), ra = field(1), rm = field(acc ? 2 : 1), top = field(acc ? 3 : 2),
                         rn = field(acc ? 4 : 3);
          out.load(RAX, kRegisters, reg(rn));
          signExtend64(RAX);
          halfOf(RCX, rm, top != 0);
          signExtend64(RCX);
          multiply64(RAX, RCX);
          shift64(SAR, RAX, 16);
          if (acc) {
            out.load(RCX, kRegisters, reg(ra));
            signExtend64(RCX);
            out.arithmetic64(ADD, RAX, RCX);
            qUnless32();
          }
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        case 2: {
          // SMLAL<x><y>: hi:lo += the halves' product.
          const uint32_t hi = field(0), lo = field(1), rm = field(2), mTop = field(3), nTop = field(4),
                         rn = field(5);
          halfOf(RAX, rn, nTop != 0);
          halfOf(RCX, rm, mTop != 0);
          out.multiply(RAX, RCX);
          signExtend64(RAX);
          accumulateLong(lo, hi);
          break;
        }
        case 3: case 5: case 6: case 8: {
          // SMLAD, SMUAD, SMLSD (Q on a signed overflow), SMUSD.
          const bool acc = d.x == 3 || d.x == 6, subtract = d.x >= 6;
          const uint32_t rd = field(0), ra = field(1), rm = field(acc ? 2 : 1), x = field(acc ? 3 : 2),
                         rn = field(acc ? 4 : 3);
          dualProducts(rn, rm, x != 0, subtract);
          if (acc) {
            out.load(RCX, kRegisters, reg(ra));
            signExtend64(RCX);
            out.arithmetic64(ADD, RAX, RCX);
          }
          if (d.x != 8)
            qUnless32();
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        case 4: case 7:
          // SMLALD, SMLSLD.
          dualProducts(field(4), field(2), field(3) != 0, d.x == 7);
          accumulateLong(field(1), field(0));
          break;
        case 9: case 10: case 11: {
          // SMMUL, SMMLA, SMMLS (R: rounded): the top word of the 64-bit
          // product (added to or taken from ra:0).
          const bool acc = d.x != 9;
          const uint32_t rd = field(0), ra = field(1), rm = field(acc ? 2 : 1), round = field(acc ? 3 : 2),
                         rn = field(acc ? 4 : 3);
          out.load(RAX, kRegisters, reg(rn));
          signExtend64(RAX);
          out.load(RCX, kRegisters, reg(rm));
          signExtend64(RCX);
          multiply64(RAX, RCX);
          if (acc) {
            out.load(RCX, kRegisters, reg(ra));
            shift64(SHL, RCX, 32);
            if (d.x == 10) {
              out.arithmetic64(ADD, RAX, RCX);
            } else {
              out.arithmetic64(SUB, RCX, RAX);
              out.registerForm(0x89, true, RCX, RAX); // mov rax, rcx
            }
          }
          if (round) {
            out.moveImmediate(RCX, 0x80000000u);
            out.arithmetic64(ADD, RAX, RCX);
          }
          shift64(SHR, RAX, 32);
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        case 14: {
          // The SIMD adds and subtracts, lane by lane from esi (rn) and edi
          // (rm) into edx; GE (status bits 19:16) from the lanes' carries,
          // borrows or signs for the S and U forms.
          const uint32_t prefix = field(0), op = field(1), rd = field(2), rm = field(3), rn = field(4);
          const bool isSigned = prefix < 3, setsGE = prefix == 0 || prefix == 3;
          // GE (eax << 16) into the status word.
          const auto putGE = [&]() {
            out.shift(SHL, RAX, 16);
            out.load(RDX, kRegisters, reg(16));
            out.arithmeticImmediate(AND, RDX, ~0x000F0000u);
            out.arithmetic(OR, RDX, RAX);
            out.store(kRegisters, reg(16), RDX);
          };
          if (simdLanes(d.x, packed)) {
            // xmm0 := rn, xmm1 := rm; the wrapping or saturating lane
            // operation; GE from a second result in xmm2: S: the signed
            // saturating one's sign (the exact result's); U: the unsigned
            // saturating one equal to the wrapping one (no carry) or not (no
            // borrow), as PMOVMSKB's bits (two a halfword, as GE has).
            const bool bytes = op == 0 || op == 3, add = op <= 1;
            const uint8_t wrapping = add ? (bytes ? 0xFC : 0xFD) : (bytes ? 0xF8 : 0xF9);
            const uint8_t signedSat = add ? (bytes ? 0xEC : 0xED) : (bytes ? 0xE8 : 0xE9);
            const uint8_t unsignedSat = add ? (bytes ? 0xDC : 0xDD) : (bytes ? 0xD8 : 0xD9);
            out.load(RAX, kRegisters, reg(rn));
            out.load(RCX, kRegisters, reg(rm));
            out.sseRegister(0x66, 0x6E, 0, RAX); // movd xmm0, eax
            out.sseRegister(0x66, 0x6E, 1, RCX); // movd xmm1, ecx
            if (setsGE)
              out.sseRegister(0x66, 0x6F, 2, 0); // movdqa xmm2, xmm0
            out.sseRegister(0x66, prefix == 1 ? signedSat : prefix == 4 ? unsignedSat : wrapping, 0, 1);
            out.sseRegister(0x66, 0x7E, 0, RAX); // movd eax, xmm0
            out.store(kRegisters, reg(rd), RAX);
            if (setsGE) {
              if (prefix == 0) {
                out.sseRegister(0x66, signedSat, 2, 1);
                out.sseRegister(0x66, 0xEF, 3, 3);                // pxor xmm3, xmm3
                out.sseRegister(0x66, bytes ? 0x64 : 0x65, 3, 2); // pcmpgtb/w xmm3, xmm2: negative lanes
                out.sseRegister(0x66, 0xD7, RAX, 3);              // pmovmskb eax, xmm3
                out.unary(2, RAX);
              } else {
                out.sseRegister(0x66, unsignedSat, 2, 1);
                out.sseRegister(0x66, bytes ? 0x74 : 0x75, 2, 0); // pcmpeqb/w xmm2, xmm0
                out.sseRegister(0x66, 0xD7, RAX, 2);              // pmovmskb eax, xmm2
                if (add)
                  out.unary(2, RAX);
              }
              out.arithmeticImmediate(AND, RAX, 15);
              putGE();
            }
            break;
          }
          // Otherwise lane by lane: GE in bits 51:48 of rdx until the end.
          out.load(RSI, kRegisters, reg(rn));
          out.load(RDI, kRegisters, reg(rm));
          out.arithmetic(XOR, RDX, RDX);
          const auto lane = [&](uint32_t width, uint32_t nIndex, uint32_t mIndex, bool add, uint32_t outIndex) {
            const uint32_t extendOp = width == 8 ? (isSigned ? 0xBE : 0xB6) : (isSigned ? 0xBF : 0xB7);
            out.move(RAX, RSI);
            if (nIndex)
              out.shift(SHR, RAX, width * nIndex);
            out.extend(extendOp, RAX, RAX);
            out.move(RCX, RDI);
            if (mIndex)
              out.shift(SHR, RCX, width * mIndex);
            out.extend(extendOp, RCX, RCX);
            out.arithmetic(add ? ADD : SUB, RAX, RCX);
            if (setsGE) {
              uint8_t cc = NS;
              if (prefix == 3 && add) {
                out.arithmeticImmediate(CMP, RAX, 1u << width);
                cc = GE;
              } else {
                out.test(RAX, RAX);
              }
              out.moveImmediate(RCX, 0);
              out.setByte(cc, RCX);
              const uint32_t bits = width == 8 ? 1u << outIndex : 3u << (2 * outIndex);
              out.registerForm(0x69, false, RCX, RCX); // imul ecx, ecx, bits << 16
              out.u32(bits << 16);
              shift64(SHL, RCX, 32);
              out.arithmetic64(OR, RDX, RCX);
            }
            const uint32_t mask = width == 8 ? 0xFFu : 0xFFFFu;
            if (prefix == 1 || prefix == 4) {
              const int32_t hi = prefix == 1 ? int32_t(mask >> 1) : int32_t(mask);
              const int32_t lo = prefix == 1 ? -int32_t((mask >> 1) + 1) : 0;
              out.moveImmediate(RCX, uint32_t(hi));
              out.arithmetic(CMP, RAX, RCX);
              cmov(G, RAX, RCX);
              out.moveImmediate(RCX, uint32_t(lo));
              out.arithmetic(CMP, RAX, RCX);
              cmov(L, RAX, RCX);
            } else if (prefix == 2 || prefix == 5) {
              out.shift(SAR, RAX, 1);
            }
            out.arithmeticImmediate(AND, RAX, mask);
            if (outIndex)
              out.shift(SHL, RAX, width * outIndex);
            out.arithmetic64(OR, RDX, RAX);
          };
          switch (op) {
          case 0: case 3:
            for (uint32_t k = 0; k < 4; ++k)
              lane(8, k, k, op == 0, k);
            break;
          case 1: case 4:
            lane(16, 0, 0, op == 1, 0);
            lane(16, 1, 1, op == 1, 1);
            break;
          case 2: // ASX: n0 - m1, n1 + m0
            lane(16, 0, 1, false, 0);
            lane(16, 1, 0, true, 1);
            break;
          default: // SAX: n0 + m1, n1 - m0
            lane(16, 0, 1, true, 0);
            lane(16, 1, 0, false, 1);
            break;
          }
          out.store(kRegisters, reg(rd), RDX);
          if (setsGE) {
            out.registerForm(0x89, true, RDX, RAX); // mov rax, rdx
            shift64(SHR, RAX, 48);
            putGE();
          }
          break;
        }
        case 17: case 18: {
          // USAD8, USADA8: PSADBW of the two words (+ ra).
          const bool acc = d.x == 18;
          const uint32_t rd = field(0), ra = field(1), rm = field(acc ? 2 : 1), rn = field(acc ? 3 : 2);
          out.load(RAX, kRegisters, reg(rn));
          out.load(RCX, kRegisters, reg(rm));
          out.sseRegister(0x66, 0x6E, 0, RAX); // movd xmm0, eax
          out.sseRegister(0x66, 0x6E, 1, RCX); // movd xmm1, ecx
          out.sseRegister(0x66, 0xF6, 0, 1);   // psadbw xmm0, xmm1
          out.sseRegister(0x66, 0x7E, 0, RAX); // movd eax, xmm0
          if (acc)
            out.arithmeticMemory(ADD, RAX, kRegisters, reg(ra));
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        case 20: {
          // MRS: NZCV from the deferred flags, Q and GE from the status
          // word (sysm bit 2 clear), the exception number (bit 0 set).
          const uint32_t rd = field(0), sysm = field(1);
          flagRegisters();
          plan.reads[current] |= allFlags;
          const uint32_t kept = ((sysm & 4) ? 0u : 0x080F0000u) | ((sysm & 1) ? 0xFFu : 0u);
          out.load(RDX, kRegisters, reg(16));
          out.arithmeticImmediate(AND, RDX, kept);
          if (!(sysm & 4)) {
            out.move(RAX, kNZ);
            out.arithmeticImmediate(AND, RAX, 0x80000000u);
            out.arithmetic(OR, RDX, RAX);
            out.moveImmediate(RCX, 0);
            out.test(kNZ, kNZ);
            out.setByte(E, RCX);
            out.shift(SHL, RCX, 30);
            out.arithmetic(OR, RDX, RCX);
            out.move(RCX, kC);
            out.shift(SHL, RCX, 29);
            out.arithmetic(OR, RDX, RCX);
            out.move(RCX, kV);
            out.shift(SHL, RCX, 28);
            out.arithmetic(OR, RDX, RCX);
          }
          out.store(kRegisters, reg(rd), RDX);
          break;
        }
        case 21: {
          // MSR APSR: with mask bit 3 NZCVQ (the flags deferred again), with
          // bit 2 GE.
          const uint32_t rn = field(0), mask = field(1);
          if (mask & 8)
            flagRegisters();
          uint32_t bits = ((mask & 8) ? 0xF8000000u : 0u) | ((mask & 4) ? 0x000F0000u : 0u);
          out.load(RAX, kRegisters, reg(rn));
          const bool flagsSeen = (mask & 8) && seen(allFlags);
          if (flagsSeen)
            leaveIfNZBoth(i, RAX);
          if (bits) {
            out.move(RCX, RAX);
            out.arithmeticImmediate(AND, RCX, bits);
            out.load(RDX, kRegisters, reg(16));
            out.arithmeticImmediate(AND, RDX, ~bits);
            out.arithmetic(OR, RDX, RCX);
            out.store(kRegisters, reg(16), RDX);
          }
          if (flagsSeen) {
            nzFromStatus(RAX);
            out.move(kC, RAX);
            out.shift(SHR, kC, 29);
            out.arithmeticImmediate(AND, kC, 1);
            out.move(kV, RAX);
            out.shift(SHR, kV, 28);
            out.arithmeticImmediate(AND, kV, 1);
          }
          break;
        }
        case 19: {
          // SXTB16, UXTB16 (rn 15) and SXTAB16, UXTAB16: bytes 0 and 2 of
          // rm rotated, extended to halfwords (added to rn's halves).
          const uint32_t op = field(0), rn = field(1), rd = field(2), rotation = field(3), rm = field(4);
          const uint32_t extendOp = op == 2 ? 0xBE : 0xB6;
          out.load(RCX, kRegisters, reg(rm));
          if (rotation)
            out.shift(ROR, RCX, 8 * rotation);
          out.move(RAX, RCX);
          out.extend(extendOp, RAX, RAX);
          if (rn != 15)
            out.arithmeticMemory(ADD, RAX, kRegisters, reg(rn));
          out.arithmeticImmediate(AND, RAX, 0xFFFFu);
          out.shift(SHR, RCX, 16);
          out.extend(extendOp, RCX, RCX);
          if (rn != 15) {
            out.load(RDX, kRegisters, reg(rn));
            out.shift(SHR, RDX, 16);
            out.arithmetic(ADD, RCX, RDX);
          }
          out.shift(SHL, RCX, 16);
          out.arithmetic(OR, RAX, RCX);
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        case 15: {
          // PKHBT: rd := (rm << sh) top half, rn bottom half; PKHTB: rn top
          // half, (rm asr sh, 32 for 0) bottom half.
          const uint32_t rn = field(0), rd = field(1), sh = field(2), tb = field(3), rm = field(4);
          out.load(RAX, kRegisters, reg(rm));
          if (tb) {
            out.shift(SAR, RAX, sh ? sh : 31);
            out.arithmeticImmediate(AND, RAX, 0xFFFFu);
          } else {
            if (sh)
              out.shift(SHL, RAX, sh);
            out.arithmeticImmediate(AND, RAX, 0xFFFF0000u);
          }
          out.load(RCX, kRegisters, reg(rn));
          out.arithmeticImmediate(AND, RCX, tb ? 0xFFFF0000u : 0xFFFFu);
          out.arithmetic(OR, RAX, RCX);
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        case 16: {
          // SEL: each byte from rn where its GE bit is set, else from rm;
          // the GE bits spread to the bytes' low bits, then to whole bytes.
          const uint32_t rn = field(0), rd = field(1), rm = field(2);
          out.load(RDX, kRegisters, reg(16));
          out.shift(SHR, RDX, 16);
          out.arithmeticImmediate(AND, RDX, 15);
          out.registerForm(0x69, false, RDX, RDX); // imul edx, edx, 0x00204081
          out.u32(0x00204081u);
          out.arithmeticImmediate(AND, RDX, 0x01010101u);
          out.registerForm(0x69, false, RDX, RDX); // imul edx, edx, 0xFF
          out.u32(0xFFu);
          out.load(RAX, kRegisters, reg(rn));
          out.load(RCX, kRegisters, reg(rm));
          out.arithmetic(XOR, RAX, RCX);
          out.arithmetic(AND, RAX, RDX);
          out.arithmetic(XOR, RAX, RCX);
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        case 13: {
          // QADD, QSUB, QDADD, QDSUB: rm + or - rn (doubled with
          // saturation first), saturated.
          const uint32_t op = field(0), rn = field(1), rd = field(2), rm = field(3);
          out.load(RCX, kRegisters, reg(rn));
          if (op & 1) {
            out.arithmetic(ADD, RCX, RCX);
            saturateOnOverflow(RCX);
          }
          out.load(RAX, kRegisters, reg(rm));
          out.arithmetic((op & 2) ? SUB : ADD, RAX, RCX);
          saturateOnOverflow(RAX);
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        default: {
          // SSAT and USAT: rn shifted (LSL, or ASR by 1-31), clamped to the
          // signed or unsigned range; SSAT16 and USAT16 (ASR by 0): each
          // halfword clamped.
          const uint32_t op = field(0), rn = field(1), rd = field(2), sh = field(3), to = field(4);
          if ((op & 1) && !sh) {
            const uint32_t bits = to & 15;
            const auto clampHalf = [&]() {
              if (op & 4)
                clamp(0, int32_t((1u << bits) - 1));
              else if (bits < 15)
                clamp(-int32_t(1u << bits), int32_t((1u << bits) - 1));
            };
            out.load(RAX, kRegisters, reg(rn));
            out.extend(0xBF, RAX, RAX);
            clampHalf();
            out.arithmeticImmediate(AND, RAX, 0xFFFFu);
            out.move(RDX, RAX);
            out.load(RAX, kRegisters, reg(rn));
            out.shift(SAR, RAX, 16);
            clampHalf();
            out.shift(SHL, RAX, 16);
            out.arithmetic(OR, RAX, RDX);
            out.store(kRegisters, reg(rd), RAX);
            break;
          }
          out.load(RAX, kRegisters, reg(rn));
          if (op & 1)
            out.shift(SAR, RAX, sh);
          else if (sh)
            out.shift(SHL, RAX, sh);
          if (op & 4) {
            clamp(0, int32_t((1u << to) - 1));
          } else if (to < 31) {
            const uint32_t bits = to + 1;
            clamp(-int32_t(1u << (bits - 1)), int32_t((1u << (bits - 1)) - 1));
          }
          out.store(kRegisters, reg(rd), RAX);
          break;
        }
        }
        break;
      }
      if (!fields.mediaOperation)
        return false;
      // (As the unit's operations; the call reads and writes r0-r12 and the
      // status word's Q and GE bits, whose NZCV the deferred flags replace
      // later.)
      beginCall(i);
      out.moveImmediate(RSI, d.x);
      out.moveImmediate(RDX, d.imm);
      out.moveImmediate64(RAX, reinterpret_cast<uintptr_t>(fields.mediaOperation));
      out.registerForm(0xFF, false, 2, RAX); // call rax
      floatTested = false;
      roundsPastFloatTest = 0;
      out.written |= 0x1FFFu;
      for (int r : {kV, kC, int(R9), kNZ})
        out.pop(r);
      loadCopies(false);
      break;
    }
    case D::floatMultiple: {
      if (!floatReady(i))
        return false;
      // The window holds every word, else the handlers move them one by one.
      const uint32_t words = d.imm & 0x7F, distance = (d.imm >> 8) * 4;
      // (PC, the base of a double's VLDR alone, is a constant.)
      if (d.rn == 15) {
        out.moveImmediate(RAX, pc & ~3u);
      } else {
        out.load(RAX, kRegisters, reg(d.rn));
        out.arithmeticImmediate(AND, RAX, ~3u);
      }
      out.move(RDI, RAX);
      if (distance)
        out.arithmeticImmediate((d.x & 8) ? ADD : SUB, RDI, distance);
      if (d.x & 4)
        out.move(RAX, RDI);
      const bool isStore = !(d.x & 1);
      window(isStore, 4, 4 * words, i,
             ((d.rn == 15 ? pc : valueOf(d.rn)) & ~3u) + (!(d.x & 4) ? 0u : (d.x & 8) ? distance : 0u - distance));
      const int32_t first = at(fields.floatRegisters) + int32_t(4 * d.rd);
      // (A double's two words moved as one, as the operations read and
      // write it: a load of it then finds the store it follows whole.)
      for (uint32_t k = 0; k < words; k += d.y ? 2 : 1) {
        const int32_t word = first + int32_t(4 * k), offset = int32_t(4 * k);
        if (isStore && d.y) {
          out.load64(RAX, kMachine, word);
          out.indexedForm(0x89, RAX, RDX, RCX, offset, false, 0, true);
        } else if (isStore) {
          out.load(RAX, kMachine, word);
          storeValue(4, RAX, offset);
        } else if (d.y) {
          out.indexedForm(0x8B, RAX, RDX, RCX, offset, false, 0, true);
          out.store64(kMachine, word, RAX);
        } else {
          loadValue(4, false, RAX, offset);
          out.store(kMachine, word, RAX);
        }
      }
      if (d.x & 2)
        setRegister(d.rn, RDI, true);
      break;
    }
    case D::transferIndexed: {
      const uint32_t x = d.x;
      const uint32_t size = (x & 3) == 0 ? 1 : (x & 3) == 1 ? 2 : 4;
      const bool isStore = x < 4;
      const bool isSigned = x >= 8;
      const uint32_t width = isStore || !isSigned ? size : (x == 12 ? 1 : 2);
      const bool aligned = alignmentAt(d.rn, d.y ? d.imm : 0u, width) == 1;
      if (d.rd != d.rn) {
        // The base read again after the transfer, which leaves it as it
        // was: in its copy where it has one.
        if (runs.first[i] >= 0) {
          runAccess(i, isStore, d.rd, d.rn);
        } else {
          addressOf(d.rn, d.y ? d.imm : 0u);
          transfer(isStore, width, isSigned, d.rd, i, valueOf(d.rn) + (d.y ? d.imm : 0u), aligned, true);
        }
        const int h = copyFor(d.rn);
        if (h >= 0) {
          out.copyOf(reg(d.rn)); // (a use)
          if (d.imm)
            out.arithmeticImmediate(ADD, h, d.imm);
          out.store(kRegisters, reg(d.rn), h);
          break;
        }
        if (d.rn < 15 && d.rn != 13 && out.cachedIn[d.rn] < 0 && !analysing) {
          // (A word of the file without a copy: added to in place.)
          out.noteWrite(kRegisters, reg(d.rn));
          if (d.imm)
            out.arithmeticMemoryImmediate(ADD, kRegisters, reg(d.rn), d.imm);
          break;
        }
        out.load(RCX, kRegisters, reg(d.rn));
        out.arithmeticImmediate(ADD, RCX, d.imm);
        setRegister(d.rn, RCX, !(d.imm & 3));
        break;
      }
      out.load(RDI, kRegisters, reg(d.rn));
      out.move(RAX, RDI);
      if (d.y && d.imm)
        out.arithmeticImmediate(ADD, RAX, d.imm);
      transfer(isStore, width, isSigned, d.rd, i, valueOf(d.rn) + (d.y ? d.imm : 0u), aligned);
      out.arithmeticImmediate(ADD, RDI, d.imm);
      setRegister(d.rn, RDI, !(d.imm & 3));
      break;
    }
    case D::loadMultiple: {
      const uint32_t list = d.imm, count = d.y;
      const bool decrement = d.x & 2;
      out.load(RAX, kRegisters, reg(d.rn));
      if (decrement)
        out.arithmeticImmediate(SUB, RAX, 4 * count);
      // eax: the lowest address; the new base is it or the word past the last.
      window(false, alignmentAt(d.rn, 0, 4), 4 * count, i, valueOf(d.rn) - (decrement ? 4 * count : 0u));
      if (list & 0x8000u) {
        // A return to an exception-return address leaves it to the handlers.
        out.indexedForm(0x8B, RSI, RDX, RCX, int32_t(4 * (count - 1)));
        out.arithmeticImmediate(CMP, RSI, 0xFE000000u);
        side(i, AE);
      }
      commitIT();
      if ((d.x & 1) && !((list >> d.rn) & 1)) {
        out.leaAdd(RSI, RAX, decrement ? 0 : int32_t(4 * count + d.rm), false);
        setRegister(d.rn, RSI, true);
      }
      uint32_t slot = 0;
      for (uint32_t n = 0; n < 16; ++n) {
        if (!((list >> n) & 1))
          continue;
        out.indexedForm(0x8B, RSI, RDX, RCX, int32_t(4 * slot++));
        if (n == 15) {
          out.arithmeticImmediate(AND, RSI, ~1u);
          out.store(kRegisters, reg(15), RSI);
        } else {
          setRegister(n, RSI);
        }
      }
      if (list & 0x8000u)
        computedExit(i + 1);
      break;
    }
    case D::storeMultiple: {
      const uint32_t list = d.imm, count = d.y;
      const bool decrement = d.x & 2, writeBack = d.x & 1, baseInList = (list >> d.rn) & 1;
      out.load(RAX, kRegisters, reg(d.rn));
      if (decrement)
        out.arithmeticImmediate(SUB, RAX, 4 * count);
      window(true, alignmentAt(d.rn, 0, 4), 4 * count, i, 0);
      // eax: the lowest address; the new base is it or the word past the last.
      if (writeBack && !baseInList) {
        out.leaAdd(RSI, RAX, decrement ? 0 : int32_t(4 * count), false);
        setRegister(d.rn, RSI, true);
      }
      uint32_t slot = 0;
      for (uint32_t n = 0; n < 15; ++n) {
        if (!((list >> n) & 1))
          continue;
        out.load(RDI, kRegisters, reg(n));
        out.indexedForm(0x89, RDI, RDX, RCX, int32_t(4 * slot++));
      }
      if (writeBack && baseInList) {
        out.leaAdd(RSI, RAX, decrement ? 0 : int32_t(4 * count), false);
        setRegister(d.rn, RSI, true);
      }
      break;
    }
    case D::multiply32: {
      // MUL and MLA (rd not the added register) in rd's copy where it has
      // one: h takes whichever factor is not rd, times the other.
      const int h = copyFor(d.rd);
      if (h >= 0 && (d.x == 0 || (d.x == 1 && d.y != d.rd))) {
        const int32_t by = d.rm == d.rd ? reg(d.rn) : reg(d.rm);
        if (d.rm != d.rd && d.rn != d.rd)
          out.load(h, kRegisters, reg(d.rn));
        const int copy = out.currentCopy(by);
        if (copy >= 0) {
          out.multiply(h, copy);
        } else if (out.holds(by)) {
          out.elided.push_back(out.here());
          out.multiply(h, RAX);
        } else {
          out.memoryForm(0xAF, false, h, kRegisters, by, true);
        }
        if (d.x == 1)
          operateWith(ADD, h, reg(d.y));
        out.store(kRegisters, reg(d.rd), h);
        break;
      }
      if (h >= 0 && (d.x == 1 || (d.x == 2 && d.y == d.rd)) && d.rn != d.rd && d.rm != d.rd) {
        // MLA into the added register itself (a sum of products), or MLS
        // from it: the product in eax, added to rd's copy or taken from it.
        // (An MLA into another register is made above.)
        out.load(RAX, kRegisters, reg(d.rn));
        const int copy = out.currentCopy(reg(d.rm));
        if (d.rm == d.rn)
          out.multiply(RAX, RAX);
        else if (copy >= 0)
          out.multiply(RAX, copy);
        else
          out.memoryForm(0xAF, false, RAX, kRegisters, reg(d.rm), true);
        out.arithmetic(d.x == 1 ? ADD : SUB, h, RAX);
        out.store(kRegisters, reg(d.rd), h);
        break;
      }
      out.load(RAX, kRegisters, reg(d.rn));
      out.load(RCX, kRegisters, reg(d.rm));
      out.multiply(RAX, RCX);
      if (d.x == 1) {
        out.arithmeticMemory(ADD, RAX, kRegisters, reg(d.y));
      } else if (d.x == 2) {
        out.load(RCX, kRegisters, reg(d.y));
        out.arithmetic(SUB, RCX, RAX);
        out.move(RAX, RCX);
      }
      out.store(kRegisters, reg(d.rd), RAX);
      break;
    }
    case D::divide: {
      // A zero divisor is the handlers' (0, or the trap).
      out.load(RCX, kRegisters, reg(d.rm));
      out.test(RCX, RCX);
      side(i, E);
      out.load(RAX, kRegisters, reg(d.rn));
      if (d.x) {
        out.arithmetic(XOR, RDX, RDX);
        out.unary(6, RCX);
      } else {
        // x / -1 is -x (0x80000000 stays), which the host's division traps on.
        out.arithmeticImmediate(CMP, RCX, 0xFFFFFFFFu);
        const size_t divide = out.jump(NE);
        out.unary(3, RAX);
        const size_t done = out.jump();
        out.bind(divide);
        out.byte(0x99); // cdq
        out.unary(7, RCX);
        out.bind(done);
      }
      out.store(kRegisters, reg(d.rd), RAX);
      break;
    }
    case D::countLeadingZeros: {
      if (hostLeadingZeros()) {
        // (In rd's copy where it has one, from rm's copy or the file.)
        const int h = copyFor(d.rd);
        const int r = h >= 0 ? h : RAX;
        int from = out.currentCopy(reg(d.rm));
        if (from < 0) {
          out.load(RCX, kRegisters, reg(d.rm));
          from = RCX;
        }
        out.leadingZeros(r, from);
        out.store(kRegisters, reg(d.rd), r);
        break;
      }
      out.load(RCX, kRegisters, reg(d.rm));
      out.moveImmediate(RAX, 32);
      out.test(RCX, RCX);
      const size_t zero = out.jump(E);
      out.bitScanReverse(RAX, RCX);
      out.arithmeticImmediate(XOR, RAX, 31);
      out.bind(zero);
      out.store(kRegisters, reg(d.rd), RAX);
      break;
    }
    case D::extend32: {
      // (In rd's copy where it has one and rn is another register.)
      const int h = d.rn == d.rd ? -1 : copyFor(d.rd);
      const int r = h >= 0 ? h : RAX;
      out.load(r, kRegisters, reg(d.rm));
      if (d.imm & 31)
        out.shift(ROR, r, d.imm & 31);
      out.extendRegister(d.x == 0 ? 0xBF : d.x == 1 ? 0xB7 : d.x == 4 ? 0xBE : 0xB6, r, r);
      if (d.rn != 15) {
        if (h >= 0)
          operateWith(ADD, r, reg(d.rn));
        else
          out.arithmeticMemory(ADD, RAX, kRegisters, reg(d.rn));
      }
      out.store(kRegisters, reg(d.rd), r);
      break;
    }
    case D::bitField: {
      const uint32_t mask = d.y >= 32 ? 0xFFFFFFFFu : (1u << d.y) - 1;
      const uint32_t lsb = d.imm & 31;
      if (d.x == 2) {
        if (d.rn == 15) {
          out.arithmetic(XOR, RAX, RAX);
        } else {
          out.load(RAX, kRegisters, reg(d.rn));
          out.arithmeticImmediate(AND, RAX, mask);
          if (lsb)
            out.shift(SHL, RAX, lsb);
        }
        out.load(RCX, kRegisters, reg(d.rd));
        out.arithmeticImmediate(AND, RCX, ~(mask << lsb));
        out.arithmetic(OR, RAX, RCX);
      } else if (d.y && lsb + d.y <= 32) {
        if (d.rn == 15)
          return false;
        // An SBFX of a bit that the AND after it overwrites, taken as a bit
        // select: nothing (where the budget may end between them, the
        // field for the way out there).
        BitSelect next;
        if (!cut && bitSelect(block, i + 1, next) && block.entries[i + 1].d.rd == d.rd)
          break;
        // UBFX: the field down to bit 0 and the bits above it cleared;
        // SBFX: the field up to bit 31, then down with its sign (in rd's
        // copy where it has one).
        const int h = copyFor(d.rd);
        const int r = h >= 0 ? h : RAX;
        out.load(r, kRegisters, reg(d.rn));
        if (d.x) {
          if (lsb)
            out.shift(SHR, r, lsb);
          if (lsb + d.y < 32)
            out.arithmeticImmediate(AND, r, mask);
        } else {
          if (lsb + d.y < 32)
            out.shift(SHL, r, 32 - lsb - d.y);
          if (d.y < 32)
            out.shift(SAR, r, 32 - d.y);
        }
        out.store(kRegisters, reg(d.rd), r);
        break;
      } else {
        if (d.rn == 15)
          return false;
        out.load(RAX, kRegisters, reg(d.rn));
        if (lsb)
          out.shift(SHR, RAX, lsb);
        out.arithmeticImmediate(AND, RAX, mask);
        if (!d.x && d.y < 32 && d.y) {
          out.shift(SHL, RAX, 32 - d.y);
          out.shift(SAR, RAX, 32 - d.y);
        }
      }
      out.store(kRegisters, reg(d.rd), RAX);
      break;
    }
    case D::reverse:
      out.load(RAX, kRegisters, reg(d.rm));
      switch (d.x) {
      case 0: out.byteSwap(RAX); break;
      case 1:
        out.move(RCX, RAX);
        out.shift(SHL, RAX, 8);
        out.arithmeticImmediate(AND, RAX, 0xFF00FF00u);
        out.shift(SHR, RCX, 8);
        out.arithmeticImmediate(AND, RCX, 0x00FF00FFu);
        out.arithmetic(OR, RAX, RCX);
        break;
      case 2:
        out.byte(0x66); // rol ax, 8
        out.shift(ROL, RAX, 8);
        out.extend(0xBF, RAX, RAX);
        break;
      default:
        // The bits of each byte swapped in steps of 1, 2 and 4, then the bytes.
        for (uint32_t step : {1u, 2u, 4u}) {
          const uint32_t mask = step == 1 ? 0x55555555u : step == 2 ? 0x33333333u : 0x0F0F0F0Fu;
          out.move(RCX, RAX);
          out.shift(SHR, RAX, step);
          out.arithmeticImmediate(AND, RAX, mask);
          out.arithmeticImmediate(AND, RCX, mask);
          out.shift(SHL, RCX, step);
          out.arithmetic(OR, RAX, RCX);
        }
        out.byteSwap(RAX);
        break;
      }
      out.store(kRegisters, reg(d.rd), RAX);
      break;
    case D::multiplyLong:
      // edx:eax := rn * rm (+ the accumulation), RdLo and RdHi from it.
      out.load(RAX, kRegisters, reg(d.rn));
      out.load(RCX, kRegisters, reg(d.rm));
      out.unary((d.x & 1) ? 5 : 4, RCX); // imul / mul ecx
      if (d.x & 2) {
        out.arithmeticMemory(ADD, RAX, kRegisters, reg(d.rd));
        out.arithmeticMemory(ADC, RDX, kRegisters, reg(d.y));
      } else if (d.x & 4) {
        out.arithmeticMemory(ADD, RAX, kRegisters, reg(d.rd));
        out.arithmeticImmediate(ADC, RDX, 0);
        out.arithmeticMemory(ADD, RAX, kRegisters, reg(d.y));
        out.arithmeticImmediate(ADC, RDX, 0);
      }
      out.store(kRegisters, reg(d.rd), RAX);
      out.store(kRegisters, reg(d.y), RDX);
      break;
    case D::multiplyHalfwords: {
      // The halves sign-extended, their product, the accumulation setting Q
      // on a signed overflow.
      out.load(RAX, kRegisters, reg(d.rn));
      if (d.x & 1)
        out.shift(SAR, RAX, 16);
      else
        out.extend(0xBF, RAX, RAX);
      out.load(RCX, kRegisters, reg(d.rm));
      if (d.x & 2)
        out.shift(SAR, RCX, 16);
      else
        out.extend(0xBF, RCX, RCX);
      out.multiply(RAX, RCX);
      if (d.x & 4) {
        out.arithmeticMemory(ADD, RAX, kRegisters, reg(d.y));
        // (Past Q's setting, which passes by no register word: no barrier.)
        const size_t fine = out.jumpOnly(NO);
        out.arithmeticMemoryImmediate(OR, kRegisters, reg(16), 0x08000000u);
        out.bind(fine);
      }
      out.store(kRegisters, reg(d.rd), RAX);
      break;
    }
    case D::transferDual: {
      // Both words through the window (or to the handlers, with nothing
      // done), then the write-back and the registers.
      out.load(RDI, kRegisters, reg(d.rn));
      out.move(RAX, RDI);
      if ((d.x & 2) && d.imm)
        out.arithmeticImmediate(ADD, RAX, d.imm);
      const bool isLoad = d.x & 1;
      window(!isLoad, alignmentAt(d.rn, (d.x & 2) ? d.imm : 0u, 4), 8, i, valueOf(d.rn) + ((d.x & 2) ? d.imm : 0u));
      if (d.x & 4) {
        out.arithmeticImmediate(ADD, RDI, d.imm);
        setRegister(d.rn, RDI, !(d.imm & 3));
      }
      if (isLoad) {
        loadValue(4, false, RAX, 0);
        loadValue(4, false, RSI, 4);
        out.store(kRegisters, reg(d.rd), RAX);
        out.store(kRegisters, reg(d.y), RSI);
      } else {
        out.load(RAX, kRegisters, reg(d.rd));
        out.load(RSI, kRegisters, reg(d.y));
        storeValue(4, RAX, 0);
        storeValue(4, RSI, 4);
      }
      break;
    }
    case D::exclusive: {
      // A load opens the monitor at its address; a store is made (through
      // the windows, else by the handlers with nothing done) only while the
      // monitor is open at its address, and closes it.
      const uint32_t size = 1u << (d.x >> 1), hint = valueOf(d.rn) + d.imm;
      const int32_t open = at(fields.exclusiveOpen), address = at(fields.exclusiveAddress);
      out.load(RAX, kRegisters, reg(d.rn));
      if (d.imm)
        out.arithmeticImmediate(ADD, RAX, d.imm);
      if (d.x & 1) {
        window(false, alignmentAt(d.rn, d.imm, size), size, i, hint);
        out.store(kMachine, address, RAX);
        loadValue(size, false, RAX, 0);
        out.store(kRegisters, reg(d.rd), RAX);
        out.storeImmediate(kMachine, open, 1);
        break;
      }
      out.testMemoryImmediate(kMachine, open, 1);
      const size_t closed = out.jump(E);
      out.arithmeticMemory(CMP, RAX, kMachine, address);
      const size_t elsewhere = out.jump(NE);
      window(true, alignmentAt(d.rn, d.imm, size), size, i, hint);
      out.load(RAX, kRegisters, reg(d.rd));
      storeValue(size, RAX, 0);
      out.moveImmediate(RAX, 0);
      const size_t stored = out.jump();
      out.bind(closed);
      out.bind(elsewhere);
      out.moveImmediate(RAX, 1);
      out.bind(stored);
      out.store(kRegisters, reg(d.y), RAX);
      out.storeImmediate(kMachine, open, 0);
      break;
    }
    case D::shiftRegister:
      out.load(RAX, kRegisters, reg(d.rn));
      out.load(RCX, kRegisters, reg(d.rm));
      shiftEaxByRegister(d.x & 3, d.y != 0);
      out.store(kRegisters, reg(d.rd), RAX);
      if (d.y)
        putNZ(RAX);
      break;
    default:
      return false;
    }
    if (keepingFlags) {
      // (The host's flags must be the operation's where its code ends.)
      keepingFlags = false;
      if (out.flagsAt != out.here())
        out.broken = true;
      FlagRecipe r;
      const bool again = recipeOf(d, r);
      for (const auto &kept : keptFlags)
        r.owed |= kept.first == kNZ ? flagBitN | flagBitZ : kept.first == kC ? flagBitC : flagBitV;
      // (keepsItsFlags() chose to keep them.)
      if (r.owed) {
        owing = r;
        owingValid = true;
        owingAgain = again;
        owingNumber = 0;
      } else {
        putKeptFlags();
      }
    } else if (owingValid && !owedWithoutCode) {
      // (What the entry wrote of them is owed no longer.)
      const uint8_t left = uint8_t(owing.owed & ~plan.writes[i]);
      if (left != owing.owed) {
        owing.owed = left;
        owingNumber = 0;
      }
      if (!left) {
        owingValid = false;
        keptFlags.clear();
      }
    }
    if (scratch)
      loadCopies(true);
    if (conditional) {
      commitIT();
      keepFlags = false;
      if (!madeAsSelect)
        out.bind(skip);
      // (Either path may have come here.)
      itWordClear = itWordClear && wordBefore;
      // The IT block's end: its record from here on.
      if (!it) {
        putRecordAfter(int(i), itWordClear);
        itWordClear = true;
      }
    }
  }
  if (!pendingForward.empty())
    out.broken = true; // (never bound)
  if (owingValid)
    putOwing();
  if (out.headOwed && (!roundOwedMade || roundedOtherwise || !sameOperation(roundOwed, headSetter)))
    out.broken = true;
  if (notTakenOnDeferred != SIZE_MAX)
    out.broken = true;
  // Past the last entry: on at the address after it.
  current = block.count - 1;
  chainedExit(block.count, block.entries[block.count - 1].next, 0);
  emitColdLoads();

  for (const CarryEntry &e : carryEntries) {
    // (Unless the entry was moved since, as a conditional branch on the
    // host's flags moves its own.)
    if (!e.needed || entries->at[e.entry] != e.at)
      continue;
    entries->at[e.entry] = uint32_t(out.here());
    out.bitTest(kC, 0);
    if (e.inverted)
      out.complementCarry();
    out.bindTo(out.jump(), e.at, true);
  }
  for (const Unaligned &u : unaligned) {
    out.bind(u.jump);
    out.testMemoryImmediate(kMachine, at(fields.ccr), 0x8u);
    sideExits[u.index].push_back({out.jumpOnly(NE), u.unstored});
    out.bindTo(out.jump(), u.back);
  }
  for (uint32_t i = 0; i < block.count; ++i) {
    if (cutExits[i].empty())
      continue;
    for (size_t jump : cutExits[i])
      out.bind(jump);
    putRecordAfter(int(i) - 1, !cutITWord[i]);
    out.storeImmediate(kRegisters, reg(15), block.entries[i - 1].next);
    out.moveImmediate(RAX, i);
    epilogueJumps.push_back(out.jump());
  }
  for (uint32_t i = 0; i < block.count; ++i) {
    // (A stub for each set of words left unstored; broken past 16 of them.)
    uint64_t sets[16], count = 0;
    for (const auto &jump : sideExits[i]) {
      if (std::find(sets, sets + count, jump.second) != sets + count)
        continue;
      if (count == 16)
        out.broken = true;
      else
        sets[count++] = jump.second;
    }
    for (uint32_t k = 0; k < count; ++k) {
      const uint64_t unstored = sets[k];
      for (const auto &jump : sideExits[i])
        if (jump.second == unstored)
          out.bind(jump.first);
      if (biasLeft)
        out.arithmeticImmediate(ADD, kLeft, block.count);
      out.storeFromCopies(uint32_t(unstored));
      // (The file is current now: the flags owed from it.)
      if (unstored >> 32) {
        const bool onlyAfterTheFirst = (unstored & afterTheFirstRound) != 0;
        size_t firstRound = 0;
        if (onlyAfterTheFirst) {
          out.arithmeticMemory(CMP, kLeft, RSP, kLeftSlot);
          firstRound = out.jump(E);
        }
        putOwedFlags(recipes[size_t((unstored & ~afterTheFirstRound) >> 32) - 1], true);
        if (onlyAfterTheFirst)
          out.bind(firstRound);
      }
      putRecordAfter(int(i) - 1, !sideITWord[i]);
      out.moveImmediate(RAX, i | interpretFrom);
      epilogueJumps.push_back(out.jump());
    }
  }
  for (size_t jump : epilogueJumps)
    out.bind(jump);
  // (The code runs only for its own block, the one it ends in: the blocks
  // going on into it leave that to it.)
  out.moveImmediate64(RCX, reinterpret_cast<uintptr_t>(&block));
  out.store64(kMachine, chainBlock, RCX);
  if (!out.restFlags)
    storeFlagRegisters();
  // rax := the steps done before the block's start << 32 | eax.
  out.load(RDX, RSP, kBudgetSlot);
  out.arithmetic(SUB, RDX, kLeft);
  out.registerForm(0xC1, true, SHL, RDX);
  out.byte(32);
  out.arithmetic64(OR, RAX, RDX);
  out.add64Immediate(RSP, 24); // (the steps left, the padding, the budget)
  out.pop(R15);
  out.pop(kLeft);
  out.pop(R14);
  out.pop(R13);
  out.pop(RBP);
  out.pop(RBX);
  out.byte(0xC3);
  return true;
}
