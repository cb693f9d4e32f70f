#include "pcode.h"
#include "ForthException.h"
#include "ForthInterpreter.h"
#include "MethodWrapper.h"

#include <typeinfo>

void pcode::execute(ForthInterpreter &, pcode *)
{
  throw ForthException(-265, name);
}

PMemory *pcode::pfa()
{
  if (!parameterField)
    throw ForthException(-1, name + QStringLiteral(" does not have a PFA"));
  return parameterField;
}

ForthCell pcode::cfa()
{
  throw ForthException(-1, QStringLiteral("no CFA"));
}

pcode *pcode::storeMethod()
{
  throw ForthException(-268, name);
}

namespace {
// Gives a running definition with locals its frame of cells for as long as
// its body runs, also when an exception leaves it.
class LocalFrame
{
public:
  LocalFrame(ForthInterpreter &f, int count) : f(f), active(count > 0)
  {
    if (!active)
      return;
    f.localFrames.push_back(f.locals.size());
    f.locals.resize(f.locals.size() + size_t(count));
  }
  ~LocalFrame()
  {
    if (!active)
      return;
    f.locals.resize(f.localFrames.back());
    f.localFrames.pop_back();
  }

private:
  ForthInterpreter &f;
  bool active;
};
} // namespace

void PCFA::execute(ForthInterpreter &f, pcode *)
{
  LocalFrame frame(f, localCount);
  f.runCode(bodyFirst);
}

pcode *PCFA::storeMethod()
{
  if (!storeMethodHeader)
    throw ForthException(-268, name);
  return storeMethodHeader;
}

namespace {
// The op of an integer literal followed by an element of the given op, when
// the inner interpreter runs the pair as one.
PcodeOp literalPair(PcodeOp following)
{
  switch (following) {
  case PcodeOp::Plus:
    return PcodeOp::LiteralPlus;
  case PcodeOp::Minus:
    return PcodeOp::LiteralMinus;
  case PcodeOp::Star:
    return PcodeOp::LiteralStar;
  case PcodeOp::And:
    return PcodeOp::LiteralAnd;
  case PcodeOp::Or:
    return PcodeOp::LiteralOr;
  case PcodeOp::Xor:
    return PcodeOp::LiteralXor;
  case PcodeOp::LShift:
    return PcodeOp::LiteralLShift;
  case PcodeOp::RShift:
    return PcodeOp::LiteralRShift;
  case PcodeOp::Less:
    return PcodeOp::LiteralLess;
  case PcodeOp::Greater:
    return PcodeOp::LiteralGreater;
  case PcodeOp::Equals:
    return PcodeOp::LiteralEquals;
  default:
    return PcodeOp::Literal;
  }
}
} // namespace

void PCFA::append(pcode *element)
{
  if (sealed)
    throw ForthException(-270, name);
  if (bodyLast && bodyLast->op == PcodeOp::Literal && static_cast<PLiteralChild *>(bodyLast)->value.kind == ForthCell::Integer)
    bodyLast->op = literalPair(element->op);
  if (bodyLast)
    bodyLast->next = element;
  else
    bodyFirst = element;
  bodyLast = element;
}

void PCFA::seal()
{
  if (sealed)
    return;
  if (exitLabel)
    append(exitLabel);
  sealed = true;
}

void PCFA::compileExit(ForthInterpreter &f)
{
  if (!exitLabel)
    exitLabel = new PLabel;
  f.compile(new PBranch(exitLabel));
}

void PConstantChild::execute(ForthInterpreter &f, pcode *)
{
  f.push(value);
}

void PValueChild::execute(ForthInterpreter &f, pcode *)
{
  f.push(parameterField->fetchCell(0));
}

void PLocalChild::execute(ForthInterpreter &f, pcode *)
{
  if (f.localFrames.empty())
    throw ForthException(-1, QStringLiteral("local variable execution not supported"));
  f.push(f.locals[f.localFrames.back() + size_t(index)]);
}

void Unwrapper::execute(ForthInterpreter &, pcode *)
{
  wrapper->invoke(engine);
}

void PCall::execute(ForthInterpreter &f, pcode *)
{
  // A colon definition without locals runs its body at once: the step its
  // header would take in a code list of its own is counted all the same.
  if (colon && static_cast<PCFA *>(target)->localCount == 0) {
    f.countStep();
    pcode *first = static_cast<PCFA *>(target)->bodyFirst;
    if (!first)
      return; // an empty definition
    if (!first->next) {
      // A body of one element (every built-in word's) runs in place, as
      // a code list of its own would run it.
      f.countStep();
      // Counted against the nesting bound like every code list run.
      struct Nesting
      {
        ForthInterpreter &f;
        explicit Nesting(ForthInterpreter &f) : f(f)
        {
          if (f.callDepth >= ForthInterpreter::CallDepthLimit)
            throw ForthException(-5, QStringLiteral("calls nested deeper than %1").arg(int(ForthInterpreter::CallDepthLimit)));
          f.callDepth++;
        }
        ~Nesting() { f.callDepth--; }
      } nesting(f);
      pcode *saved = f.ip;
      f.ip = nullptr;
      first->execute(f, nullptr);
      pcode *jump = f.ip;
      f.ip = saved;
      if (jump)
        f.runCode(jump);
      return;
    }
    f.runCode(first);
    return;
  }
  f.runCode(target);
}

bool PCall::isColon(pcode *target)
{
  if (!target)
    return false;
  const std::type_info &type = typeid(*target);
  return type == typeid(PColonChild) || type == typeid(PColonNonameChild) || type == typeid(PDoesChild);
}

// A branch goes on after its label: a label does nothing when it runs.
void PBranch::execute(ForthInterpreter &f, pcode *)
{
  f.ip = target->next;
}

void PZBranch::execute(ForthInterpreter &f, pcode *)
{
  if (f.popInteger() == 0)
    f.ip = target->next;
}

void PLiteralChild::execute(ForthInterpreter &f, pcode *)
{
  f.push(value);
}

void POfBranch::execute(ForthInterpreter &f, pcode *)
{
  ForthCell test = f.dataStack.pop();
  ForthCell selector = f.dataStack.pop();
  if (!ForthCell::equals(selector, test)) {
    f.push(selector);
    f.ip = target;
  }
}

void PLocalStore::execute(ForthInterpreter &f, pcode *)
{
  if (f.localFrames.empty())
    throw ForthException(-265, name);
  ForthCell value = f.dataStack.pop();
  f.locals[f.localFrames.back() + size_t(local->index)] = value;
}

PMemory::PMemory(const QString &spaceName) : cells(256)
{
  name = spaceName;
}

ForthCell PMemory::fetchCell(qint64 index)
{
  if (index < 0 || index > allotted)
    throw ForthException(-9, QStringLiteral("cell fetch outside allotted region"));
  return cells[size_t(index)];
}

void PMemory::storeCell(qint64 index, const ForthCell &cell)
{
  if (index < 0 || index > allotted)
    throw ForthException(-9, QStringLiteral("cell store outside allotted region"));
  cells[size_t(index)] = cell;
}

ForthCell PMemory::allot(qint64 n, qint64 &total, qint64 limit)
{
  ForthCell old = here();
  qint64 target = qint64(allotted) + n;
  if (target < 0)
    target = 0;
  if (target - allotted + total > limit || target > 0x7fffffff - 257)
    throw ForthException(-8, QStringLiteral("data space of %1 cells exhausted").arg(limit));
  total += target - allotted;
  allotted = qint32(target);
  if (size_t(allotted) >= cells.size())
    cells.resize(size_t(allotted) + 256);
  return old;
}

CSOfSys::CSOfSys(ForthInterpreter &f) : label(new PLabel)
{
  f.compile(new POfBranch(label));
}

void ControlStack::push(CSEntry *entry)
{
  if (depth == Size)
    throw ForthException(-22, QStringLiteral("control structures nested too deeply"));
  entries[depth++] = entry;
}

CSEntry *ControlStack::pop()
{
  if (depth == 0)
    throw ForthException(-22, QStringLiteral("control stack underflow"));
  return entries[--depth];
}

CSEntry *ControlStack::pick(int n) const
{
  if (n < 0 || n >= depth)
    throw ForthException(-22, QStringLiteral("CS-PICK outside stack"));
  return entries[depth - 1 - n];
}
