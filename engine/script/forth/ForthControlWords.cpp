// Definitions, control structures, compilation and conditional skipping.
#include "ForthWordSupport.h"
#include "Source.h"
#include "WordList.h"

namespace {
template <class T> T *popEntry(ForthInterpreter &f, const char *message)
{
  CSEntry *e = f.controlStack.pop();
  T *entry = dynamic_cast<T *>(e);
  if (!entry || typeid(*e) != typeid(T))
    throw ForthException(-22, QString::fromLatin1(message));
  return entry;
}

pcode *findOrThrow(ForthInterpreter &f, const QString &name)
{
  pcode *h = f.findInSearchOrder(name);
  if (!h)
    throw ForthException(-13, name);
  return h;
}

QString parseName(ForthInterpreter &f)
{
  QString name = f.parseWord(' ', true, false);
  if (name.isEmpty())
    throw ForthException(-16);
  return name;
}

void setLocation(ForthInterpreter &f, pcode *header)
{
  header->fileName = f.lastWordPosition.fileName;
  header->line = f.lastWordPosition.line;
  header->column = f.lastWordPosition.column;
}

// Compiles the removal of the frames of every loop around the current
// compilation point.
void compileUnloops(ForthInterpreter &f, int count)
{
  for (int i = 0; i < count; i++)
    f.compile(new PUnloopRun);
}

int enclosingLoops(ForthInterpreter &f)
{
  int n = 0;
  for (int i = 0; i < f.controlStack.depth; i++)
    if (typeid(*f.controlStack.entries[i]) == typeid(CSDoSys))
      n++;
  return n;
}

LoopFrame popFrame(ForthInterpreter &f)
{
  if (f.loopStack.empty())
    throw ForthException(-1, QStringLiteral("loop stack underflow"));
  LoopFrame frame = f.loopStack.back();
  f.loopStack.pop_back();
  return frame;
}

void pushFrame(ForthInterpreter &f, const LoopFrame &frame)
{
  if (f.loopStack.size() >= 1000)
    throw ForthException(-7);
  f.loopStack.push_back(frame);
}
} // namespace

void PPostponeRun::execute(ForthInterpreter &f, pcode *)
{
  // A later DOES> of the same defining word replaces the does-part the
  // created word already calls instead of calling both in turn.
  if (dynamic_cast<PDoesChild *>(target) && f.currentDefinition) {
    PCall *last = dynamic_cast<PCall *>(f.currentDefinition->bodyLast);
    if (last && dynamic_cast<PDoesChild *>(last->target)) {
      last->retarget(target);
      return;
    }
  }
  if (target->isImmediate())
    f.runCode(target);
  else
    f.compile(new PCall(target));
}

void PDoRun::execute(ForthInterpreter &f, pcode *next)
{
  qint64 index = f.popInteger();
  qint64 limit = f.popInteger();
  pushFrame(f, LoopFrame{index, limit, next});
}

void PQuestionDoRun::execute(ForthInterpreter &f, pcode *next)
{
  qint64 index = f.popInteger();
  qint64 limit = f.popInteger();
  if (index == limit) {
    f.ip = doSys->end;
    return;
  }
  pushFrame(f, LoopFrame{index, limit, next});
}

void PLoopRun::execute(ForthInterpreter &f, pcode *)
{
  if (f.loopStack.empty())
    throw ForthException(-1, QStringLiteral("loop stack underflow"));
  LoopFrame &frame = f.loopStack.back();
  frame.index = qint64(quint64(frame.index) + 1);
  if (frame.index < frame.limit)
    f.ip = frame.start;
  else
    f.loopStack.pop_back();
}

void PPlusLoopRun::execute(ForthInterpreter &f, pcode *)
{
  qint64 n = f.popInteger();
  LoopFrame frame = popFrame(f);
  frame.index = qint64(quint64(frame.index) + quint64(n));
  bool more = n >= 0 ? frame.index < frame.limit : frame.index > frame.limit;
  if (more) {
    f.loopStack.push_back(frame);
    f.ip = frame.start;
  }
}

void PUnloopRun::execute(ForthInterpreter &f, pcode *)
{
  popFrame(f);
}

void PIRun::execute(ForthInterpreter &f, pcode *)
{
  if (f.loopStack.empty())
    throw ForthException(-1, QStringLiteral("loop stack underflow"));
  f.pushInteger(f.loopStack.back().index);
}

// The index of the loop around the innermost one.
void PJRun::execute(ForthInterpreter &f, pcode *)
{
  if (f.loopStack.size() < 2)
    throw ForthException(-1, QStringLiteral("loop stack underflow"));
  f.pushInteger(f.loopStack[f.loopStack.size() - 2].index);
}

FORTH_WORD(PColon)
{
  f.sealCurrent();
  QString name = parseName(f);
  PColonChild *header = new PColonChild;
  header->name = name;
  setLocation(f, header);
  f.currentDefinition = header;
  f.localsWordList = nullptr;
  f.state = 1;
  // Entries left by an abandoned definition belong to no definition.
  f.controlStack.depth = 0;
  f.controlStack.push(new CSColonSys);
}
FORTH_WORD(PColonNoName)
{
  f.sealCurrent();
  f.currentDefinition = new PColonNonameChild;
  f.localsWordList = nullptr;
  f.state = 1;
  f.controlStack.depth = 0;
  f.controlStack.push(new CSColonSys);
}
FORTH_WORD(PSemicolon)
{
  f.requireOpenDefinition();
  popEntry<CSColonSys>(f, "no <colon-sys> on control stack; unterminated control structure?");
  PCFA *d = f.currentDefinition;
  f.endDefinition();
  if (dynamic_cast<PColonNonameChild *>(d))
    f.push(d->cfa());
  else
    f.addDefinition(d);
  f.state = 0;
}
FORTH_WORD(PLeftBracket)
{
  f.requireCompiling();
  f.state = 0;
}
FORTH_WORD(PRightBracket)
{
  f.state = 1;
}
FORTH_WORD(PState)
{
  f.pushInteger(f.state);
}
FORTH_WORD(PImmediate)
{
  if (!f.currentDefinition)
    throw ForthException(-256);
  f.currentDefinition->flags |= 2;
}
FORTH_WORD(PRecurse)
{
  f.requireOpenDefinition();
  f.compile(new PCall(f.currentDefinition));
}
FORTH_WORD(PExit)
{
  f.requireOpenDefinition();
  compileUnloops(f, enclosingLoops(f));
  f.currentDefinition->compileExit(f);
}
FORTH_WORD(PLiteral)
{
  f.requireOpenDefinition();
  f.compile(new PLiteralChild(f.dataStack.pop()));
}
FORTH_WORD(PCompileComma)
{
  pcode *target = f.dataStack.pop().asCode();
  f.compile(new PCall(target));
}
FORTH_WORD(PTick)
{
  QString name = f.parseWord(' ', false, false);
  f.push(findOrThrow(f, name)->cfa());
}
FORTH_WORD(PBracketTick)
{
  f.requireCompiling();
  QString name = f.parseWord(' ', false, false);
  f.compile(new PLiteralChild(findOrThrow(f, name)->cfa()));
}
FORTH_WORD(PPostpone)
{
  f.requireOpenDefinition();
  QString name = f.parseWord(' ', false, false);
  f.compile(new PPostponeRun(findOrThrow(f, name)));
}
FORTH_WORD(PBracketCompile)
{
  f.requireOpenDefinition();
  findOrThrow(f, f.parseWord(' ', false, false));
}
FORTH_WORD(PExecute)
{
  pcode *target = f.dataStack.pop().asCode();
  f.runCode(target);
}
FORTH_WORD(PIf)
{
  f.requireOpenDefinition();
  CSOrig *orig = new CSOrig;
  f.compile(new PZBranch(orig->label));
  f.controlStack.push(orig);
}
FORTH_WORD(PElse)
{
  f.requireOpenDefinition();
  CSOrig *orig1 = popEntry<CSOrig>(f, "no <orig> on control stack; missing IF?");
  CSOrig *orig2 = new CSOrig;
  f.compile(new PBranch(orig2->label));
  f.compile(orig1->label);
  f.controlStack.push(orig2);
}
FORTH_WORD(PThen)
{
  f.requireOpenDefinition();
  CSOrig *orig = popEntry<CSOrig>(f, "no <orig> on control stack; missing IF?");
  f.compile(orig->label);
}
FORTH_WORD(PAhead)
{
  CSOrig *orig = new CSOrig;
  f.compile(new PBranch(orig->label));
  f.controlStack.push(orig);
}
FORTH_WORD(PBegin)
{
  CSDest *dest = new CSDest;
  f.compile(dest->label);
  f.controlStack.push(dest);
}
FORTH_WORD(PUntil)
{
  f.requireOpenDefinition();
  CSDest *dest = popEntry<CSDest>(f, "no <dest> on control stack; missing BEGIN?");
  f.compile(new PZBranch(dest->label));
}
FORTH_WORD(PAgain)
{
  f.requireOpenDefinition();
  CSDest *dest = popEntry<CSDest>(f, "no <dest> on control stack; missing BEGIN?");
  f.compile(new PBranch(dest->label));
}
FORTH_WORD(PWhile)
{
  f.requireOpenDefinition();
  CSDest *dest = popEntry<CSDest>(f, "no <dest> on control stack; missing BEGIN?");
  CSOrig *orig = new CSOrig;
  f.compile(new PZBranch(orig->label));
  f.controlStack.push(orig);
  f.controlStack.push(dest);
}
FORTH_WORD(PRepeat)
{
  f.requireOpenDefinition();
  CSDest *dest = popEntry<CSDest>(f, "no <dest> on control stack, missing BEGIN?");
  CSOrig *orig = popEntry<CSOrig>(f, "no <orig> on control stack; missing WHILE?");
  f.compile(new PBranch(dest->label));
  f.compile(orig->label);
}
FORTH_WORD(PDo)
{
  f.requireOpenDefinition();
  CSDoSys *doSys = new CSDoSys;
  f.compile(new PDoRun(doSys));
  f.compile(doSys->start);
  f.controlStack.push(doSys);
}
FORTH_WORD(PQuestionDo)
{
  f.requireOpenDefinition();
  CSDoSys *doSys = new CSDoSys;
  f.compile(new PQuestionDoRun(doSys));
  f.compile(doSys->start);
  f.controlStack.push(doSys);
}
FORTH_WORD(PLoop)
{
  f.requireOpenDefinition();
  CSDoSys *doSys = popEntry<CSDoSys>(f, "no <do-sys> on control stack; missing DO?");
  f.compile(new PLoopRun(doSys));
  f.compile(doSys->end);
}
FORTH_WORD(PPlusLoop)
{
  CSDoSys *doSys = popEntry<CSDoSys>(f, "no <do-sys> on control stack; missing DO?");
  f.compile(new PPlusLoopRun(doSys));
  f.compile(doSys->end);
}
FORTH_WORD(PI)
{
  f.requireOpenDefinition();
  if (f.controlStack.findEntry<CSDoSys>(1) < 0)
    throw ForthException(-22, QStringLiteral("I not in DO-LOOP"));
  f.compile(new PIRun);
}
FORTH_WORD(PJ)
{
  f.requireOpenDefinition();
  if (f.controlStack.findEntry<CSDoSys>(2) < 0)
    throw ForthException(-22, QStringLiteral("J not in DO-LOOP"));
  f.compile(new PJRun);
}
FORTH_WORD(PLeave)
{
  f.requireOpenDefinition();
  int n = f.controlStack.findEntry<CSDoSys>(1);
  if (n < 0)
    throw ForthException(-22, QStringLiteral("LEAVE not in DO-LOOP"));
  CSDoSys *doSys = static_cast<CSDoSys *>(f.controlStack.pick(n));
  f.compile(new PUnloopRun);
  f.compile(new PBranch(doSys->end));
}
FORTH_WORD(PCase)
{
  f.requireOpenDefinition();
  f.controlStack.push(new CSCaseSys);
}
FORTH_WORD(POf)
{
  f.requireOpenDefinition();
  CSCaseSys *caseSys = popEntry<CSCaseSys>(f, "OF not within CASE");
  f.controlStack.push(caseSys);
  f.controlStack.push(new CSOfSys(f));
}
FORTH_WORD(PEndOf)
{
  f.requireOpenDefinition();
  CSOfSys *ofSys = popEntry<CSOfSys>(f, "ENDOF not matched with OF");
  CSCaseSys *caseSys = dynamic_cast<CSCaseSys *>(f.controlStack.depth ? f.controlStack.pick(0) : nullptr);
  if (!caseSys)
    throw ForthException(-22, QStringLiteral("ENDOF not matched with OF"));
  f.compile(new PBranch(caseSys->end));
  f.compile(ofSys->label);
}
FORTH_WORD(PEndCase)
{
  f.requireOpenDefinition();
  CSCaseSys *caseSys = popEntry<CSCaseSys>(f, "ENDCASE not matched with CASE");
  f.compile(newDropElement());
  f.compile(caseSys->end);
}
FORTH_WORD(PBracketIf)
{
  ForthCell x = f.dataStack.pop();
  if (x.kind == ForthCell::Integer && x.integer == 0)
    f.skipConditional(3);
}
FORTH_WORD(PBracketElse)
{
  f.skipConditional(1);
}
FORTH_WORD(PBracketThen) {}
FORTH_WORD(PBracketDefined)
{
  QString name = f.parseWord(' ', false, false);
  f.pushInteger(f.findInSearchOrder(name) ? 1 : 0);
}
FORTH_WORD(PBracketUndefined)
{
  QString name = f.parseWord(' ', false, false);
  f.pushInteger(f.findInSearchOrder(name) ? 0 : 1);
}
FORTH_WORD(PParen)
{
  for (;;) {
    if (!f.source)
      throw ForthException(-39);
    const QByteArray &b = f.source->buffer;
    int at = b.indexOf(')', int(qBound<qint64>(0, f.toIn, b.size())));
    if (at >= 0) {
      f.toIn = at + 1;
      f.source->position = at + 1;
      return;
    }
    if (!f.refillSource())
      throw ForthException(-39);
  }
}
FORTH_WORD(PBackslash)
{
  if (f.source) {
    f.toIn = f.source->buffer.size();
    f.source->position = int(f.toIn);
  }
}

const ForthWordFactory forthControlFactories[] = {
  FORTH_FACTORY(":", PColon),
  FORTH_FACTORY(":NONAME", PColonNoName),
  FORTH_FACTORY(";", PSemicolon),
  FORTH_FACTORY("[", PLeftBracket),
  FORTH_FACTORY("]", PRightBracket),
  FORTH_FACTORY("STATE", PState),
  FORTH_FACTORY("IMMEDIATE", PImmediate),
  FORTH_FACTORY("RECURSE", PRecurse),
  FORTH_FACTORY("EXIT", PExit),
  FORTH_FACTORY("LITERAL", PLiteral),
  FORTH_FACTORY("COMPILE,", PCompileComma),
  FORTH_FACTORY("'", PTick),
  FORTH_FACTORY("[']", PBracketTick),
  FORTH_FACTORY("POSTPONE", PPostpone),
  FORTH_FACTORY("[COMPILE]", PBracketCompile),
  FORTH_FACTORY("EXECUTE", PExecute),
  FORTH_FACTORY("IF", PIf),
  FORTH_FACTORY("ELSE", PElse),
  FORTH_FACTORY("THEN", PThen),
  FORTH_FACTORY("AHEAD", PAhead),
  FORTH_FACTORY("BEGIN", PBegin),
  FORTH_FACTORY("UNTIL", PUntil),
  FORTH_FACTORY("AGAIN", PAgain),
  FORTH_FACTORY("WHILE", PWhile),
  FORTH_FACTORY("REPEAT", PRepeat),
  FORTH_FACTORY("DO", PDo),
  FORTH_FACTORY("?DO", PQuestionDo),
  FORTH_FACTORY("LOOP", PLoop),
  FORTH_FACTORY("+LOOP", PPlusLoop),
  FORTH_FACTORY("I", PI),
  FORTH_FACTORY("J", PJ),
  FORTH_FACTORY("LEAVE", PLeave),
  FORTH_FACTORY("CASE", PCase),
  FORTH_FACTORY("OF", POf),
  FORTH_FACTORY("ENDOF", PEndOf),
  FORTH_FACTORY("ENDCASE", PEndCase),
  FORTH_FACTORY("[IF]", PBracketIf),
  FORTH_FACTORY("[ELSE]", PBracketElse),
  FORTH_FACTORY("[THEN]", PBracketThen),
  FORTH_FACTORY("[DEFINED]", PBracketDefined),
  FORTH_FACTORY("[UNDEFINED]", PBracketUndefined),
  FORTH_FACTORY("(", PParen),
  FORTH_FACTORY("\\", PBackslash),
  {nullptr, nullptr},
};
