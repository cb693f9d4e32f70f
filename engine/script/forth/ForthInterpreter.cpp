#include "ForthInterpreter.h"
#include "PelliskMessageInterface.h"
#include "Source.h"
#include "WordList.h"

#include <QFile>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>
#include <utility>

namespace {
int anonymousSpaces = 0;

// The result of a word that the inner loop runs on two integers (a below
// b, as the word's own execute computes it); false for any other word.
inline bool integerBinary(PcodeOp op, qint64 a, qint64 b, qint64 &r)
{
  switch (op) {
  case PcodeOp::Plus:
    r = qint64(quint64(a) + quint64(b));
    return true;
  case PcodeOp::Minus:
    r = qint64(quint64(a) - quint64(b));
    return true;
  case PcodeOp::Star:
    r = qint64(quint64(a) * quint64(b));
    return true;
  case PcodeOp::And:
    r = a & b;
    return true;
  case PcodeOp::Or:
    r = a | b;
    return true;
  case PcodeOp::Xor:
    r = a ^ b;
    return true;
  case PcodeOp::LShift:
    r = b < 0 || b > 63 ? 0 : qint64(quint64(a) << b);
    return true;
  case PcodeOp::RShift:
    r = b < 0 || b > 63 ? (a < 0 ? -1 : 0) : a >> b;
    return true;
  case PcodeOp::Less:
    r = a < b ? 1 : 0;
    return true;
  case PcodeOp::Greater:
    r = a > b ? 1 : 0;
    return true;
  case PcodeOp::Equals:
    r = a == b ? 1 : 0;
    return true;
  default:
    return false;
  }
}

bool isBlank(unsigned char c)
{
  return c <= 32 || c > 126;
}

// Restores the instruction pointer and the nesting count of runCode.
class CallDepth
{
public:
  explicit CallDepth(ForthInterpreter &f) : f(f)
  {
    if (f.callDepth >= ForthInterpreter::CallDepthLimit)
      throw ForthException(-5, QStringLiteral("calls nested deeper than %1").arg(int(ForthInterpreter::CallDepthLimit)));
    f.callDepth++;
  }
  ~CallDepth() { f.callDepth--; }

private:
  ForthInterpreter &f;
};
} // namespace

ForthInterpreter::ForthInterpreter() {}

ForthInterpreter::~ForthInterpreter()
{
  for (FileSource *s : openFiles)
    delete s;
  for (qint64 i = 0; i < wordListCount; i++)
    delete wordListTable[i];
}

void ForthInterpreter::output(const QString &text)
{
  if (messages)
    messages->printOutput(text);
}

void ForthInterpreter::checkString(const QString &text) const
{
  if (text.size() > StringLimit)
    throw ForthException(-17, QStringLiteral("string longer than %1 characters").arg(int(StringLimit)));
}

QString ForthInterpreter::locationText() const
{
  if (!source || source->fileName.isEmpty())
    return QString();
  return QStringLiteral("%1:%2: ").arg(source->fileName).arg(source->lineNumber);
}

// ---- Inner interpreter and compilation ----

void ForthInterpreter::stepLimitReached()
{
  if (stepLimit && steps > stepLimit)
    throw ForthException(-28, QStringLiteral("run stopped after %1 steps").arg(stepLimit));
  if (keepRunning && (steps & 1023) == 0 && !keepRunning())
    throw ForthException(-28);
}

void ForthInterpreter::runCode(pcode *start)
{
  ForthArena::Scope scope(&arena);
  CallDepth depth(*this);
  pcode *saved = ip;
  // A call of a colon definition without locals goes on in this loop with
  // the definition's body, its return point kept in returnPoints; each such
  // call counts against the nesting bound as a code list of its own would.
  struct Nested
  {
    ForthInterpreter &f;
    const size_t base;
    ~Nested()
    {
      f.callDepth -= int(f.returnPoints.size() - base);
      f.returnPoints.resize(base);
    }
  } nested{*this, returnPoints.size()};
  // Each word's code ends in a jump of its own to the next element's
  // (threaded dispatch over the element's op), which the processor
  // predicts far better than one shared jump.
  static void *const dispatch[] = {
      &&generic, &&label,  &&literal, &&call,    &&branch,   &&zbranch,   &&dup,       &&drop,
      &&swap,    &&over,   &&plus,    &&minus,   &&less,     &&onePlus,   &&oneMinus,  &&fetch,
      &&store,   &&loopIndex, &&outerLoopIndex, &&loop, &&andOp,    &&orOp,      &&xorOp,     &&star,
      &&lshift,  &&rshift, &&equals,  &&greater, &&invert,   &&zeroEquals, &&twoStar,  &&twoSlash,
      &&literalPlus, &&literalMinus, &&literalStar, &&literalAnd, &&literalOr, &&literalXor, &&literalLShift,
      &&literalRShift, &&literalLess, &&literalGreater, &&literalEquals, &&callEmpty, &&callValue};
  static_assert(sizeof(dispatch) / sizeof(dispatch[0]) == size_t(PcodeOp::CallValue) + 1, "one entry per op");
  pcode *element;
  qint64 loopIndexValue;
  // The step count and the depth of the data stack stay in registers while
  // the common words run; the members have them whenever other code may
  // look (execute, errors, the end). The common words never throw: what
  // they cannot do (too few or too many cells, other kinds of cells) goes
  // to execute, which reports it.
  qint64 localSteps = steps;
  // Whether steps are limited or polled at all (only execute changes that).
  bool watched = stepLimit || keepRunning;
  ForthCell *const cells = dataStack.base();
  int sp = dataStack.depth();
#define SYNC_OUT()                                                                                                     \
  do {                                                                                                                 \
    steps = localSteps;                                                                                                \
    dataStack.setCount(sp);                                                                                            \
  } while (0)
#define COUNT_STEP()                                                                                                   \
  do {                                                                                                                 \
    ++localSteps;                                                                                                      \
    if (watched && (stepLimit || ((localSteps & 1023) == 0 && keepRunning))) {                                         \
      SYNC_OUT();                                                                                                      \
      stepLimitReached();                                                                                              \
      /* the poll may have run other code */                                                                           \
      localSteps = steps;                                                                                              \
      sp = dataStack.depth();                                                                                          \
      watched = stepLimit || keepRunning;                                                                              \
    }                                                                                                                  \
  } while (0)
#define QUIET_STEPS(n)                                                                                                 \
  ((!watched || (!stepLimit && ((localSteps & 1023) + (n) < 1024 || !keepRunning))) && (localSteps += (n), true))
#define TOP(n) cells[sp - 1 - (n)]
// Copies a cell onto the stack slot or data cell given. An integer is its
// kind and value, an address its kind, space and index: the other fields
// mean nothing for them.
#define COPY_CELL(slot, cell)                                                                                          \
  do {                                                                                                                 \
    ForthCell &to_ = (slot);                                                                                           \
    const ForthCell &from_ = (cell);                                                                                   \
    if (to_.string.isNull() && from_.kind == ForthCell::Integer) {                                                     \
      to_.integer = from_.integer;                                                                                     \
      to_.kind = ForthCell::Integer;                                                                                   \
    } else if (to_.string.isNull() && from_.kind == ForthCell::DataAddress) {                                          \
      to_.space = from_.space;                                                                                         \
      to_.integer = from_.integer;                                                                                     \
      to_.kind = ForthCell::DataAddress;                                                                               \
    } else if (from_.string.isNull() && to_.string.isNull()) {                                                         \
      to_.space = from_.space;                                                                                         \
      to_.integer = from_.integer;                                                                                     \
      to_.real = from_.real;                                                                                           \
      to_.code = from_.code;                                                                                           \
      to_.kind = from_.kind;                                                                                           \
    } else {                                                                                                           \
      to_ = from_;                                                                                                     \
    }                                                                                                                  \
  } while (0)
#define PUSH_INTEGER(value)                                                                                            \
  do {                                                                                                                 \
    ForthCell &to_ = cells[sp++];                                                                                      \
    if (!to_.string.isNull())                                                                                          \
      to_.string = QString();                                                                                          \
    to_.kind = ForthCell::Integer;                                                                                     \
    to_.integer = (value);                                                                                             \
  } while (0)
#define NEXT_ELEMENT(to)                                                                                               \
  do {                                                                                                                 \
    element = (to);                                                                                                    \
    if (!element)                                                                                                      \
      goto endOfList;                                                                                                  \
    COUNT_STEP();                                                                                                      \
    goto *dispatch[size_t(element->op)];                                                                               \
  } while (0)
// Back to the start of a loop's body: past its label, counted as a step,
// when no check is due.
#define LOOP_BACK(frame)                                                                                               \
  do {                                                                                                                 \
    if ((frame).start->next && QUIET_STEPS(1))                                                                         \
      NEXT_ELEMENT((frame).start->next);                                                                               \
    NEXT_ELEMENT((frame).start);                                                                                       \
  } while (0)
// Goes on with the element given; when that is the LOOP that ends the
// body, the two run as one, each counted as a step.
#define CONTINUE_OR_LOOP(to)                                                                                           \
  do {                                                                                                                 \
    pcode *following_ = (to);                                                                                          \
    if (following_ && following_->op == PcodeOp::Loop && !loopStack.empty() && QUIET_STEPS(1)) {                       \
      LoopFrame &frame_ = loopStack.back();                                                                            \
      frame_.index = qint64(quint64(frame_.index) + 1);                                                                \
      if (frame_.index < frame_.limit)                                                                                 \
        LOOP_BACK(frame_);                                                                                             \
      loopStack.pop_back();                                                                                            \
      NEXT_ELEMENT(following_->next);                                                                                  \
    }                                                                                                                  \
    NEXT_ELEMENT(following_);                                                                                          \
  } while (0)
// A word on the two integers on top of the stack; other cells go to the
// word's execute.
#define INTEGER_BINARY(opcode)                                                                                         \
  do {                                                                                                                 \
    if (sp >= 2 && TOP(0).kind == ForthCell::Integer && TOP(1).kind == ForthCell::Integer) {                           \
      qint64 r_ = 0;                                                                                                   \
      integerBinary(opcode, TOP(1).integer, TOP(0).integer, r_);                                                       \
      TOP(1).integer = r_;                                                                                             \
      --sp;                                                                                                            \
      CONTINUE_OR_LOOP(element->next);                                                                                 \
    }                                                                                                                  \
    goto generic;                                                                                                      \
  } while (0)
// An integer literal and the word after it on the integer on top of the
// stack, each counted as a step; else the literal alone.
#define LITERAL_BINARY(opcode)                                                                                         \
  do {                                                                                                                 \
    const ForthCell &value_ = static_cast<PLiteralChild *>(element)->value;                                            \
    if (sp >= 1 && TOP(0).kind == ForthCell::Integer && value_.kind == ForthCell::Integer && QUIET_STEPS(1)) {         \
      qint64 r_ = 0;                                                                                                   \
      integerBinary(opcode, TOP(0).integer, value_.integer, r_);                                                       \
      TOP(0).integer = r_;                                                                                             \
      CONTINUE_OR_LOOP(element->next->next);                                                                           \
    }                                                                                                                  \
    goto literal;                                                                                                      \
  } while (0)
// The same for a comparison, and with the branch of an IF, UNTIL or WHILE
// after it, the three as one.
#define LITERAL_COMPARISON(opcode)                                                                                     \
  do {                                                                                                                 \
    const ForthCell &value_ = static_cast<PLiteralChild *>(element)->value;                                            \
    if (sp >= 1 && TOP(0).kind == ForthCell::Integer && value_.kind == ForthCell::Integer) {                           \
      qint64 r_ = 0;                                                                                                   \
      integerBinary(opcode, TOP(0).integer, value_.integer, r_);                                                       \
      pcode *after_ = element->next->next;                                                                             \
      if (after_ && after_->op == PcodeOp::ZBranch && QUIET_STEPS(2)) {                                                \
        --sp;                                                                                                          \
        NEXT_ELEMENT(r_ ? after_->next : static_cast<PZBranch *>(after_)->target->next);                               \
      }                                                                                                                \
      if (QUIET_STEPS(1)) {                                                                                            \
        TOP(0).integer = r_;                                                                                           \
        NEXT_ELEMENT(after_);                                                                                          \
      }                                                                                                                \
    }                                                                                                                  \
    goto literal;                                                                                                      \
  } while (0)
  NEXT_ELEMENT(start);

endOfList:
  // The end of a code list: the end of the run, or the return from a colon
  // definition run in this loop.
  if (returnPoints.size() == nested.base) {
    SYNC_OUT();
    ip = saved;
    return;
  }
  {
    pcode *back = returnPoints.back();
    returnPoints.pop_back();
    callDepth--;
    NEXT_ELEMENT(back);
  }

label:
  NEXT_ELEMENT(element->next);

literal: {
  // An integer literal and the word after it that run as one have ops of
  // their own, given as the definition is compiled (PCFA::append): here
  // the value is pushed.
  if (sp >= ForthStack::Size)
    goto generic;
  COPY_CELL(cells[sp], static_cast<PLiteralChild *>(element)->value);
  ++sp;
  NEXT_ELEMENT(element->next);
}

call:
  if (PCFA *header = static_cast<PCall *>(element)->bodyOwner()) {
    pcode *first = header->bodyFirst;
    // A finished definition's body no longer changes: the call of one that
    // does nothing or only pushes a value runs as that from now on.
    if (header->sealed && !first)
      element->op = PcodeOp::CallEmpty;
    else if (header->sealed && first->op == PcodeOp::Literal && !first->next) {
      static_cast<PCall *>(element)->value = &static_cast<PLiteralChild *>(first)->value;
      element->op = PcodeOp::CallValue;
    }
    // The step of the definition's header.
    COUNT_STEP();
    if (!first)
      NEXT_ELEMENT(element->next);
    if (callDepth >= CallDepthLimit) {
      SYNC_OUT();
      throw ForthException(-5, QStringLiteral("calls nested deeper than %1").arg(int(CallDepthLimit)));
    }
    if (first->op == PcodeOp::Literal && !first->next && sp < ForthStack::Size) {
      // A body that only pushes a value (a created word's or a variable's):
      // its one step, and on with the caller.
      COUNT_STEP();
      COPY_CELL(cells[sp], static_cast<PLiteralChild *>(first)->value);
      ++sp;
      NEXT_ELEMENT(element->next);
    }
    returnPoints.push_back(element->next);
    callDepth++;
    NEXT_ELEMENT(first);
  }
  goto generic;

callEmpty:
  // The step of the definition's header.
  COUNT_STEP();
  NEXT_ELEMENT(element->next);

callValue:
  if (callDepth < CallDepthLimit && sp >= 1) {
    // An address and the + after it with a count of cells on top: the
    // address that many cells on, the steps of the header, the value and
    // the + counted.
    const ForthCell &value = *static_cast<PCall *>(element)->value;
    pcode *following = element->next;
    ForthCell &x = TOP(0);
    if (value.kind == ForthCell::DataAddress && following && following->op == PcodeOp::Plus &&
        x.kind == ForthCell::Integer && x.string.isNull() && QUIET_STEPS(3)) {
      x.space = value.space;
      x.integer = qint64(quint32(quint32(value.index()) + quint32(x.integer)));
      x.real = 0;
      x.code = nullptr;
      x.kind = ForthCell::DataAddress;
      NEXT_ELEMENT(following->next);
    }
  }
  // The steps of the header and of the value.
  if (sp < ForthStack::Size && callDepth < CallDepthLimit && QUIET_STEPS(2)) {
    COPY_CELL(cells[sp], *static_cast<PCall *>(element)->value);
    ++sp;
    NEXT_ELEMENT(element->next);
  }
  goto call;

branch:
  NEXT_ELEMENT(static_cast<PBranch *>(element)->target->next);

zbranch:
  if (sp >= 1 && TOP(0).kind == ForthCell::Integer) {
    const qint64 value = TOP(0).integer;
    --sp;
    NEXT_ELEMENT(value == 0 ? static_cast<PZBranch *>(element)->target->next : element->next);
  }
  goto generic;

dup:
  if (sp >= 1 && sp < ForthStack::Size) {
    COPY_CELL(cells[sp], TOP(0));
    ++sp;
    NEXT_ELEMENT(element->next);
  }
  goto generic;

drop:
  if (sp >= 1 && TOP(0).string.isNull()) {
    --sp;
    NEXT_ELEMENT(element->next);
  }
  goto generic;

swap:
  if (sp >= 2) {
    std::swap(TOP(0), TOP(1));
    NEXT_ELEMENT(element->next);
  }
  goto generic;

over:
  if (sp >= 2 && sp < ForthStack::Size) {
    COPY_CELL(cells[sp], TOP(1));
    ++sp;
    NEXT_ELEMENT(element->next);
  }
  goto generic;

plus:
  if (sp >= 2) {
    ForthCell &y = TOP(0);
    ForthCell &x = TOP(1);
    if (y.kind == ForthCell::Integer) {
      if (x.kind == ForthCell::Integer) {
        x.integer = qint64(quint64(x.integer) + quint64(y.integer));
        --sp;
        pcode *following = element->next;
        if (following && following->op == PcodeOp::Loop && !loopStack.empty() && QUIET_STEPS(1)) {
          // A sum at the end of a loop's body and the LOOP after it run as
          // one, each counted as a step.
          LoopFrame &frame = loopStack.back();
          frame.index = qint64(quint64(frame.index) + 1);
          if (frame.index < frame.limit)
            LOOP_BACK(frame);
          loopStack.pop_back();
          NEXT_ELEMENT(following->next);
        }
        NEXT_ELEMENT(following);
      }
      if (x.kind == ForthCell::DataAddress && x.string.isNull()) {
        // An address and a count of cells: the address that many cells on.
        x.integer = qint64(quint32(quint32(x.index()) + quint32(y.integer)));
        --sp;
        NEXT_ELEMENT(element->next);
      }
    } else if (y.kind == ForthCell::DataAddress && x.kind == ForthCell::Integer && x.string.isNull()) {
      x.space = y.space;
      x.integer = qint64(quint32(quint32(y.index()) + quint32(x.integer)));
      x.real = 0;
      x.code = nullptr;
      x.kind = ForthCell::DataAddress;
      --sp;
      NEXT_ELEMENT(element->next);
    }
  }
  goto generic;

minus:
  if (sp >= 2) {
    ForthCell &y = TOP(0);
    ForthCell &x = TOP(1);
    if (x.kind == ForthCell::Integer && y.kind == ForthCell::Integer) {
      x.integer = qint64(quint64(x.integer) - quint64(y.integer));
      --sp;
      NEXT_ELEMENT(element->next);
    }
  }
  goto generic;

less:
  if (sp >= 2) {
    ForthCell &y = TOP(0);
    ForthCell &x = TOP(1);
    if (x.kind == ForthCell::Integer && y.kind == ForthCell::Integer) {
      x.integer = x.integer < y.integer ? 1 : 0;
      --sp;
      NEXT_ELEMENT(element->next);
    }
  }
  goto generic;

onePlus:
  if (sp >= 1 && TOP(0).kind == ForthCell::Integer) {
    qint64 &x = TOP(0).integer;
    x = qint64(quint64(x) + 1);
    NEXT_ELEMENT(element->next);
  }
  goto generic;

oneMinus:
  if (sp >= 1 && TOP(0).kind == ForthCell::Integer) {
    qint64 &x = TOP(0).integer;
    x = qint64(quint64(x) - 1);
    NEXT_ELEMENT(element->next);
  }
  goto generic;

fetch:
  if (sp >= 1) {
    const ForthCell &address = TOP(0);
    if (address.kind == ForthCell::DataAddress && address.space) {
      PMemory *space = address.space;
      const qint32 index = address.index();
      if (index >= 0 && index <= space->allotted) {
        // The address is replaced by the cell.
        COPY_CELL(TOP(0), space->cells[size_t(index)]);
        NEXT_ELEMENT(element->next);
      }
    }
  }
  goto generic;

store:
  if (sp >= 2) {
    const ForthCell &address = TOP(0);
    if (address.kind == ForthCell::DataAddress && address.space) {
      PMemory *space = address.space;
      const qint32 index = address.index();
      if (index >= 0 && index <= space->allotted) {
        COPY_CELL(space->cells[size_t(index)], TOP(1));
        sp -= 2;
        NEXT_ELEMENT(element->next);
      }
    }
  }
  goto generic;

loopIndex:
  if (!loopStack.empty() && sp < ForthStack::Size) {
    loopIndexValue = loopStack.back().index;
    goto pushLoopIndex;
  }
  goto generic;

outerLoopIndex:
  if (loopStack.size() >= 2 && sp < ForthStack::Size) {
    loopIndexValue = loopStack[loopStack.size() - 2].index;
    goto pushLoopIndex;
  }
  goto generic;

pushLoopIndex: {
  // A loop index and the + after it run as one, each counted as a step.
  pcode *following = element->next;
  if (following && following->op == PcodeOp::Plus && sp >= 1 && TOP(0).kind == ForthCell::Integer && QUIET_STEPS(1)) {
    qint64 &x = TOP(0).integer;
    x = qint64(quint64(x) + quint64(loopIndexValue));
    CONTINUE_OR_LOOP(following->next);
  }
  // An address and the index: the address that many cells on.
  if (following && following->op == PcodeOp::Plus && sp >= 1 && TOP(0).kind == ForthCell::DataAddress &&
      TOP(0).string.isNull() && QUIET_STEPS(1)) {
    ForthCell &x = TOP(0);
    x.integer = qint64(quint32(quint32(x.index()) + quint32(loopIndexValue)));
    NEXT_ELEMENT(following->next);
  }
  // Two loop indices and the + after them (I J +, J I +): their sum.
  if (following && (following->op == PcodeOp::LoopIndex || following->op == PcodeOp::OuterLoopIndex)) {
    pcode *after = following->next;
    const size_t frames = following->op == PcodeOp::LoopIndex ? 1 : 2;
    if (after && after->op == PcodeOp::Plus && loopStack.size() >= frames && QUIET_STEPS(2)) {
      const qint64 sum = qint64(quint64(loopIndexValue) + quint64(loopStack[loopStack.size() - frames].index));
      pcode *then = after->next;
      // And a + after that (I J + +): the sum added to the top.
      if (then && then->op == PcodeOp::Plus && sp >= 1 && TOP(0).kind == ForthCell::Integer && QUIET_STEPS(1)) {
        qint64 &x = TOP(0).integer;
        x = qint64(quint64(x) + quint64(sum));
        CONTINUE_OR_LOOP(then->next);
      }
      PUSH_INTEGER(sum);
      CONTINUE_OR_LOOP(then);
    }
  }
  PUSH_INTEGER(loopIndexValue);
  NEXT_ELEMENT(following);
}

loop:
  if (!loopStack.empty()) {
    LoopFrame &frame = loopStack.back();
    frame.index = qint64(quint64(frame.index) + 1);
    if (frame.index < frame.limit)
      LOOP_BACK(frame);
    loopStack.pop_back();
    NEXT_ELEMENT(element->next);
  }
  goto generic;

literalPlus:
  LITERAL_BINARY(PcodeOp::Plus);
literalMinus:
  LITERAL_BINARY(PcodeOp::Minus);
literalStar:
  LITERAL_BINARY(PcodeOp::Star);
literalAnd:
  LITERAL_BINARY(PcodeOp::And);
literalOr:
  LITERAL_BINARY(PcodeOp::Or);
literalXor:
  LITERAL_BINARY(PcodeOp::Xor);
literalLShift:
  LITERAL_BINARY(PcodeOp::LShift);
literalRShift:
  LITERAL_BINARY(PcodeOp::RShift);
literalLess:
  LITERAL_COMPARISON(PcodeOp::Less);
literalGreater:
  LITERAL_COMPARISON(PcodeOp::Greater);
literalEquals:
  LITERAL_COMPARISON(PcodeOp::Equals);

andOp:
  INTEGER_BINARY(PcodeOp::And);
orOp:
  INTEGER_BINARY(PcodeOp::Or);
xorOp:
  INTEGER_BINARY(PcodeOp::Xor);
star:
  INTEGER_BINARY(PcodeOp::Star);
lshift:
  INTEGER_BINARY(PcodeOp::LShift);
rshift:
  INTEGER_BINARY(PcodeOp::RShift);
equals:
  INTEGER_BINARY(PcodeOp::Equals);
greater:
  INTEGER_BINARY(PcodeOp::Greater);

invert:
  if (sp >= 1 && TOP(0).kind == ForthCell::Integer) {
    TOP(0).integer = ~TOP(0).integer;
    CONTINUE_OR_LOOP(element->next);
  }
  goto generic;

twoStar:
  if (sp >= 1 && TOP(0).kind == ForthCell::Integer) {
    TOP(0).integer = qint64(quint64(TOP(0).integer) << 1);
    CONTINUE_OR_LOOP(element->next);
  }
  goto generic;

twoSlash:
  if (sp >= 1 && TOP(0).kind == ForthCell::Integer) {
    TOP(0).integer >>= 1;
    CONTINUE_OR_LOOP(element->next);
  }
  goto generic;

zeroEquals:
  if (sp >= 1 && TOP(0).kind == ForthCell::Integer) {
    const bool isZero = TOP(0).integer == 0;
    pcode *following = element->next;
    // With the branch of an IF, UNTIL or WHILE after it: the two run as
    // one, each counted as a step.
    if (following && following->op == PcodeOp::ZBranch && QUIET_STEPS(1)) {
      --sp;
      NEXT_ELEMENT(isZero ? following->next : static_cast<PZBranch *>(following)->target->next);
    }
    TOP(0).integer = isZero ? 1 : 0;
    NEXT_ELEMENT(following);
  }
  goto generic;

generic:
  // The element sees the instruction pointer on the next element; a branch
  // sets it elsewhere.
  ip = element->next;
  SYNC_OUT();
  element->execute(*this, ip);
  localSteps = steps;
  sp = dataStack.depth();
  watched = stepLimit || keepRunning;
  NEXT_ELEMENT(ip);
#undef INTEGER_BINARY
#undef LITERAL_BINARY
#undef LITERAL_COMPARISON
#undef LOOP_BACK
#undef CONTINUE_OR_LOOP
#undef NEXT_ELEMENT
#undef PUSH_INTEGER
#undef COPY_CELL
#undef TOP
#undef QUIET_STEPS
#undef COUNT_STEP
#undef SYNC_OUT
}

pcode *ForthInterpreter::callElement(pcode *header)
{
  // A built-in word's primitive runs alike in any code list: it is
  // compiled in place of a call of its header.
  PCFA *h = dynamic_cast<PCFA *>(header);
  if (h && h->makeElement && typeid(*h) == typeid(PColonChild)) {
    pcode *element = h->makeElement();
    element->name = h->name;
    return element;
  }
  // A constant never changes: its value is compiled as a literal.
  if (h && typeid(*h) == typeid(PConstantChild)) {
    pcode *element = new PLiteralChild(static_cast<PConstantChild *>(h)->value);
    element->name = h->name;
    return element;
  }
  // A finished colon definition with an empty body does nothing when
  // called: nothing is compiled for it.
  PCall *call = new PCall(header);
  if (PCFA *body = call->bodyOwner(); body && body->sealed && !body->bodyFirst)
    return nullptr;
  return call;
}

void ForthInterpreter::compile(pcode *element)
{
  if (!currentDefinition)
    throw ForthException(-256);
  currentDefinition->append(element);
}

void ForthInterpreter::requireCompiling()
{
  if (state == 0)
    throw ForthException(-14);
}

void ForthInterpreter::requireOpenDefinition()
{
  if (!currentDefinition)
    throw ForthException(-256);
  if (currentDefinition->sealed)
    throw ForthException(-270, currentDefinition->name);
}

void ForthInterpreter::endDefinition()
{
  if (currentDefinition)
    currentDefinition->seal();
  localsWordList = nullptr;
}

void ForthInterpreter::sealCurrent()
{
  if (currentDefinition)
    currentDefinition->seal();
}

// ---- Text interpreter ----

bool ForthInterpreter::refillSource()
{
  if (!source || !source->refill(*this))
    return false;
  if (source->overlong)
    throw ForthException(-17, QStringLiteral("line longer than %1 characters").arg(source->lineLimit));
  return true;
}

QString ForthInterpreter::interpret()
{
  ForthArena::Scope scope(&arena);
  if (interpretDepth == 0)
    steps = 0;
  // Keeps the nesting count right when an exception of the host (a failing
  // IDE operation) passes through.
  struct Depth
  {
    ForthInterpreter &f;
    size_t loops;
    ~Depth()
    {
      f.interpretDepth--;
      if (f.loopStack.size() > loops)
        f.loopStack.resize(loops);
    }
  } depth{*this, loopStack.size()};
  interpretDepth++;
  size_t loopDepth = loopStack.size();
  ip = nullptr;
  toIn = 0;
  QString result;
  try {
    if (source && source->overlong)
      throw ForthException(-17, QStringLiteral("line longer than %1 characters").arg(source->lineLimit));
    if (skipFlags && interpretDepth == 1 && dynamic_cast<StringSource *>(source))
      skipConditional(skipFlags, skipNesting);
    for (;;) {
      QString word = parseWord(' ', true, false);
      if (word.isEmpty()) {
        if (!refillSource())
          break;
        continue;
      }
      pcode *header = lookUp(word);
      if (header) {
        if (state != 0 && !header->isImmediate()) {
          if (pcode *element = callElement(header))
            compile(element);
          else
            requireOpenDefinition();
        } else
          runCode(header);
        continue;
      }
      ForthCell number = convertNumber(word);
      if (state == 0)
        push(number);
      else
        compile(new PLiteralChild(number));
    }
  } catch (const ForthException &e) {
    result = e.errorText();
    if (result.isEmpty())
      result = QStringLiteral("error");
    if (messages)
      messages->printError(locationText() + result);
    state = 0;
    skipFlags = 0;
    currentDefinition = nullptr;
    localsWordList = nullptr;
    controlStack.depth = 0;
    if (loopStack.size() > loopDepth)
      loopStack.resize(loopDepth);
  }
  return result;
}

QString ForthInterpreter::parseWord(char delimiter, bool recordPosition, bool keepCase)
{
  if (!source)
    return QString();
  const QByteArray &b = source->buffer;
  qint64 n = b.size();
  qint64 i = qBound<qint64>(0, toIn, n);
  if (delimiter == ' ') {
    while (i < n && isBlank((unsigned char)b[int(i)]))
      i++;
    if (recordPosition)
      lastWordPosition = MessageLocation{source->fileName, source->lineNumber, int(i)};
    QByteArray word;
    while (i < n && !isBlank((unsigned char)b[int(i)])) {
      if (word.size() >= WordBufferSize - 1)
        throw ForthException(-17, QStringLiteral("word longer than %1 characters").arg(int(WordBufferSize - 1)));
      char c = b[int(i++)];
      word.append(keepCase ? c : char(std::toupper((unsigned char)c)));
    }
    if (i < n)
      i++;
    toIn = i;
    source->position = int(i);
    return QString::fromLatin1(word);
  }
  while (i < n && b[int(i)] == delimiter)
    i++;
  toIn = i;
  if (recordPosition)
    lastWordPosition = MessageLocation{source->fileName, source->lineNumber, int(i)};
  QString text = parseTo(delimiter);
  if (text.size() > WordBufferSize - 1)
    throw ForthException(-17, QStringLiteral("word longer than %1 characters").arg(int(WordBufferSize - 1)));
  return keepCase ? text : text.toUpper();
}

QString ForthInterpreter::parseTo(char delimiter)
{
  if (!source)
    return QString();
  const QByteArray &b = source->buffer;
  qint64 n = b.size();
  qint64 i = qBound<qint64>(0, toIn, n);
  qint64 start = i;
  auto ends = [&](unsigned char c) { return delimiter == ' ' ? (c <= 32 || c == 127) : c == (unsigned char)delimiter; };
  while (i < n && !ends((unsigned char)b[int(i)]))
    i++;
  QString text = QString::fromLatin1(b.mid(int(start), int(i - start)));
  if (i < n)
    i++;
  toIn = i;
  source->position = int(i);
  return text;
}

void ForthInterpreter::skipConditional(int flags, int nesting)
{
  skipFlags = 0;
  for (;;) {
    QString word = parseWord(' ', false, false);
    if (word.isEmpty()) {
      if (refillSource())
        continue;
      // Console input comes one line at a time: the skipping goes on with
      // the next line the user enters.
      if (dynamic_cast<StringSource *>(source) && !source->overlong) {
        skipFlags = flags;
        skipNesting = nesting;
        return;
      }
      throw ForthException(-1, QStringLiteral("[IF] has no matching [THEN]"));
    }
    if (word == QLatin1String("\\")) {
      toIn = source->buffer.size();
    } else if (word == QLatin1String("[IF]")) {
      nesting++;
    } else if (word == QLatin1String("[ELSE]")) {
      if (nesting == 0 && (flags & 2))
        return;
    } else if (word == QLatin1String("[THEN]")) {
      if (nesting == 0 && (flags & 1))
        return;
      if (nesting > 0)
        nesting--;
    }
  }
}

ForthCell ForthInterpreter::convertNumber(const QString &word)
{
  QByteArray text = word.toLatin1();
  bool floatChars = !text.isEmpty();
  bool exponent = false;
  for (char c : text) {
    if (c == 'e' || c == 'E')
      exponent = true;
    else if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      floatChars = false;
  }
  if (floatChars && exponent) {
    QByteArray candidate = text;
    if (candidate.endsWith('e') || candidate.endsWith('E'))
      candidate.append('0');
    char *end = nullptr;
    double value = std::strtod(candidate.constData(), &end);
    if (end == candidate.constData() + candidate.size() && candidate.size() > 0)
      return ForthCell(value);
  }
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    i++;
  }
  int radix = 10;
  if (i < text.size()) {
    if (text[i] == '$')
      radix = 16, i++;
    else if (text[i] == '%')
      radix = 2, i++;
    else if (text[i] == '#')
      radix = 10, i++;
  }
  quint64 value = 0;
  int digits = 0;
  bool dot = false;
  for (; i < text.size(); i++) {
    char c = text[i];
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'Z')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 10;
    if (d >= 0 && d < radix) {
      value = value * quint64(radix) + quint64(d);
      digits++;
    } else if (c == '.') {
      dot = true;
    } else {
      // A word with anything after its digits is not a number.
      throw ForthException(-13, word);
    }
  }
  if (digits == 0 || dot)
    throw ForthException(-13, word);
  return ForthCell::fromInteger(negative ? qint64(0 - value) : qint64(value));
}

// ---- Files ----

ForthInterpreter::FileResult ForthInterpreter::openFile(const QString &path, const char *mode)
{
  if (openFiles.size() >= OpenFileLimit)
    return {0, -1};
  errno = 0;
  FILE *stream = nullptr;
  QByteArray native = QFile::encodeName(path);
  if (std::strcmp(mode, "w-keep") == 0 || std::strcmp(mode, "wb-keep") == 0) {
    // Writing only, keeping what the file holds.
    int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      stream = ::fdopen(fd, "w");
      if (!stream)
        ::close(fd);
    }
  } else {
    stream = std::fopen(native.constData(), mode);
  }
  if (!stream)
    return {0, errno ? errno : -1};
  openFiles.append(new FileSource(stream, path));
  return {openFiles.size() - 1, 0};
}

ForthInterpreter::FileResult ForthInterpreter::popFileId()
{
  qint64 id = popInteger();
  if (id >= 0 && id < openFiles.size())
    return {id, 0};
  return {0, -1};
}

InputState ForthInterpreter::saveInput() const
{
  return InputState{toIn, source, sourceId, ip};
}

void ForthInterpreter::restoreInput(const InputState &s)
{
  toIn = s.toIn;
  source = s.source;
  sourceId = s.sourceId;
  ip = s.ip;
}

void ForthInterpreter::includeFile(qint64 id)
{
  if (interpretDepth >= IncludeDepthLimit)
    throw ForthException(-1, QStringLiteral("files included deeper than %1").arg(int(IncludeDepthLimit)));
  InputState saved = saveInput();
  FileSource *file = openFiles[int(id)];
  sourceId = id;
  source = file;
  try {
    // A first line that is too long is reported by interpret, with the
    // file's name and line, like every error inside the file.
    if (file->refill(*this))
      interpret();
  } catch (...) {
    file->close();
    restoreInput(saved);
    throw;
  }
  file->close();
  restoreInput(saved);
}

// ---- Dictionary ----

pcode *ForthInterpreter::findInSearchOrder(const QString &name) const
{
  for (int i = searchDepth - 1; i >= 0; i--)
    if (pcode *h = searchOrder[i]->find(name))
      return h;
  return nullptr;
}

pcode *ForthInterpreter::lookUp(const QString &name) const
{
  if (localsWordList)
    if (pcode *h = localsWordList->find(name))
      return h;
  return findInSearchOrder(name);
}

void ForthInterpreter::pushSearchOrder(WordList *list)
{
  if (searchDepth == SearchOrderSize)
    throw ForthException(-49);
  searchOrder[searchDepth++] = list;
}

void ForthInterpreter::popSearchOrder()
{
  if (searchDepth == 0)
    throw ForthException(-50);
  searchOrder[--searchDepth] = nullptr;
}

void ForthInterpreter::addDefinition(PCFA *header)
{
  compilationWordList->insert(*this, header);
}

PCFA *ForthInterpreter::defineBuiltin(pcode *primitive, const QString &name, bool immediate)
{
  ForthArena::Scope scope(&arena);
  PColonChild *header = new PColonChild;
  header->name = name;
  if (immediate)
    header->flags |= 2;
  primitive->name = name;
  header->append(primitive);
  header->seal();
  addDefinition(header);
  return header;
}

PCFA *ForthInterpreter::definePrivateConstant(const QString &name, const ForthCell &cell)
{
  ForthArena::Scope scope(&arena);
  PPrivateCFA *header = new PPrivateCFA;
  header->name = name;
  header->append(new PLiteralChild(cell));
  header->seal();
  addDefinition(header);
  return header;
}

PLocalChild *ForthInterpreter::defineLocal(const QString &name)
{
  ForthArena::Scope scope(&arena);
  requireOpenDefinition();
  if (currentDefinition->localCount >= LocalsLimit)
    throw ForthException(-17, QStringLiteral("more than %1 locals in %2").arg(int(LocalsLimit)).arg(currentDefinition->name));
  if (!localsWordList) {
    // The locals of every definition share one entry of the word-list table.
    if (!localsTableEntry)
      localsTableEntry = new WordList(*this, nullptr);
    localsTableEntry->names.clear();
    localsWordList = localsTableEntry;
  }
  PLocalChild *local = new PLocalChild;
  local->name = name;
  local->index = currentDefinition->localCount++;
  PPrivateCFA *store = new PPrivateCFA;
  store->name = name;
  store->append(new PLocalStore(local));
  store->seal();
  local->storeMethodHeader = store;
  localsWordList->insert(*this, local);
  return local;
}

WordList *ForthInterpreter::wordListById(qint64 id) const
{
  if (id < 0 || id >= wordListCount)
    throw ForthException(-266);
  return wordListTable[id];
}

// ---- Data spaces ----

PMemory *ForthInterpreter::newDataSpace(const QString &name, bool initialised)
{
  ForthArena::Scope scope(&arena);
  if (allottedCells + 257 > dataSpaceLimit)
    throw ForthException(-8, QStringLiteral("data space of %1 cells exhausted").arg(dataSpaceLimit));
  allottedCells += 257;
  if (initialised)
    return new PIMemory(name);
  return new PUMemory(name);
}

void ForthInterpreter::ensureDataSpace()
{
  if (!currentDataSpace)
    currentDataSpace = newDataSpace(QStringLiteral("(ANON#%1)").arg(++anonymousSpaces), true);
}

void ForthInterpreter::allot(qint64 n)
{
  ensureDataSpace();
  currentDataSpace->allot(n, allottedCells, dataSpaceLimit);
}
