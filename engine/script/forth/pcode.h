// The object model of Forth words: every word and every element of a
// compiled definition is a pcode object; headers (PCFA and its children)
// are what word lists map names to and what execution tokens refer to.
#pragma once

#include "ForthCell.h"
#include "ForthObject.h"

#include <QString>
#include <typeinfo>
#include <vector>

class ForthInterpreter;
class PMemory;
class WordList;
class MethodWrapper;
class ScriptEngine;

// What the inner interpreter does for an element without calling its
// execute: the common words it runs in its own loop. An element of any
// other kind (and one whose operands the loop does not handle, such as
// cells that are not integers) runs through execute.
enum class PcodeOp : quint8
{
  Generic,
  Label,
  Literal,
  Call,
  Branch,
  ZBranch,
  Dup,
  Drop,
  Swap,
  Over,
  Plus,
  Minus,
  Less,
  OnePlus,
  OneMinus,
  Fetch,
  Store,
  LoopIndex,
  OuterLoopIndex,
  Loop,
  And,
  Or,
  Xor,
  Star,
  LShift,
  RShift,
  Equals,
  Greater,
  Invert,
  ZeroEquals,
  TwoStar,
  TwoSlash,
  // An integer literal whose next element is the word named: the inner
  // interpreter runs the two as one.
  LiteralPlus,
  LiteralMinus,
  LiteralStar,
  LiteralAnd,
  LiteralOr,
  LiteralXor,
  LiteralLShift,
  LiteralRShift,
  LiteralLess,
  LiteralGreater,
  LiteralEquals,
  // A call of a finished colon definition whose body is empty, or is one
  // value that it pushes.
  CallEmpty,
  CallValue
};

class pcode : public ForthObject
{
public:
  virtual void execute(ForthInterpreter &f, pcode *next);
  virtual PMemory *pfa();
  virtual ForthCell cfa();
  virtual pcode *storeMethod();
  virtual bool isImmediate() const { return false; }

  PMemory *parameterField = nullptr;
  QString name;
  pcode *next = nullptr;
  int line = 0;
  int column = 0;
  QString fileName;
  PcodeOp op = PcodeOp::Generic;
};

// A branch target; on headers, flag bit 1 marks an immediate word.
class PLabel : public pcode
{
public:
  PLabel() { op = PcodeOp::Label; }
  void execute(ForthInterpreter &, pcode *) override {}
  bool isImmediate() const override { return (flags & 2) != 0; }
  quint32 flags = 0;
};

class PCFA : public PLabel
{
public:
  PCFA() { op = PcodeOp::Generic; }
  void execute(ForthInterpreter &f, pcode *next) override;
  ForthCell cfa() override { return ForthCell(this); }
  pcode *storeMethod() override;

  void append(pcode *element);
  void seal();
  void compileExit(ForthInterpreter &f);

  int localCount = 0;
  pcode *bodyFirst = nullptr;
  pcode *bodyLast = nullptr;
  PLabel *exitLabel = nullptr;
  PCFA *storeMethodHeader = nullptr;
  pcode *vocabulary = nullptr;
  bool sealed = false;
  // Of a built-in word: makes its primitive afresh, so that a definition
  // can run the word in its own code list instead of calling the header.
  pcode *(*makeElement)() = nullptr;
};

class PColonChild : public PCFA
{
};

class PColonNonameChild : public PCFA
{
public:
  PColonNonameChild() { name = QStringLiteral("(NONAME-CHILD)"); }
};

class PConstantChild : public PCFA
{
public:
  void execute(ForthInterpreter &f, pcode *next) override;
  ForthCell value;
};

class PDoesChild : public PCFA
{
};

class PValueChild : public PCFA
{
public:
  void execute(ForthInterpreter &f, pcode *next) override;
};

class PPrivateCFA : public PCFA
{
};

class PLocalChild : public PCFA
{
public:
  void execute(ForthInterpreter &f, pcode *next) override;
  pcode *storeMethod() override { return storeMethodHeader; }
  int index = 0;
};

class Unwrapper : public PCFA
{
public:
  void execute(ForthInterpreter &f, pcode *next) override;
  MethodWrapper *wrapper = nullptr;
  ScriptEngine *engine = nullptr;
};

// Code-list elements.
class PCall : public pcode
{
public:
  explicit PCall(pcode *target) : target(target), colon(isColon(target)) { op = PcodeOp::Call; }
  void execute(ForthInterpreter &f, pcode *next) override;
  // Sets another target of the same kind (a later DOES> part).
  void retarget(pcode *newTarget)
  {
    target = newTarget;
    colon = isColon(newTarget);
    op = PcodeOp::Call;
    value = nullptr;
  }
  pcode *target;
  // With the op CallValue: the value the target's body pushes.
  const ForthCell *value = nullptr;
  // The target's body, when calling the target comes to running that body
  // (a colon definition without locals); else nullptr.
  PCFA *bodyOwner() const
  {
    return colon && static_cast<PCFA *>(target)->localCount == 0 ? static_cast<PCFA *>(target) : nullptr;
  }

private:
  // A colon definition (or a :NONAME or DOES> part) whose header adds
  // nothing to running its body.
  static bool isColon(pcode *target);
  bool colon;
};

class PBranch : public pcode
{
public:
  explicit PBranch(PLabel *target) : target(target) { op = PcodeOp::Branch; }
  void execute(ForthInterpreter &f, pcode *next) override;
  PLabel *target;
};

class PZBranch : public pcode
{
public:
  explicit PZBranch(PLabel *target) : target(target) { op = PcodeOp::ZBranch; }
  void execute(ForthInterpreter &f, pcode *next) override;
  PLabel *target;
};

class PLiteralChild : public pcode
{
public:
  explicit PLiteralChild(const ForthCell &value) : value(value) { op = PcodeOp::Literal; }
  void execute(ForthInterpreter &f, pcode *next) override;
  ForthCell value;
};

class POfBranch : public pcode
{
public:
  explicit POfBranch(PLabel *target) : target(target) {}
  void execute(ForthInterpreter &f, pcode *next) override;
  PLabel *target;
};

class PLocalStore : public pcode
{
public:
  explicit PLocalStore(PLocalChild *local) : local(local) {}
  void execute(ForthInterpreter &f, pcode *next) override;
  PLocalChild *local;
};

// A data space: a growable vector of cells and the count allotted.
class PMemory : public PLabel
{
public:
  explicit PMemory(const QString &spaceName);
  virtual ForthCell fetchCell(qint64 index);
  virtual void storeCell(qint64 index, const ForthCell &cell);
  ForthCell here() { return ForthCell(this, allotted); }
  // Returns the address of the first newly allotted cell; total counts
  // the cells of every data space of the interpreter against its limit.
  ForthCell allot(qint64 n, qint64 &total, qint64 limit);

  std::vector<ForthCell> cells;
  qint32 allotted = 0;
};

class PIMemory : public PMemory
{
public:
  using PMemory::PMemory;
};

class PUMemory : public PMemory
{
public:
  using PMemory::PMemory;
};

// Entries of the compile-time control-flow stack.
class CSEntry : public ForthObject
{
};

class CSColonSys : public CSEntry
{
};

class CSOrig : public CSEntry
{
public:
  PLabel *label = new PLabel;
};

class CSDest : public CSEntry
{
public:
  PLabel *label = new PLabel;
};

class CSDoSys : public CSEntry
{
public:
  PLabel *start = new PLabel;
  PLabel *end = new PLabel;
};

class CSCaseSys : public CSEntry
{
public:
  PLabel *end = new PLabel;
};

class CSOfSys : public CSEntry
{
public:
  explicit CSOfSys(ForthInterpreter &f);
  PLabel *label = nullptr;
};

class ControlStack
{
public:
  enum
  {
    Size = 100
  };
  void push(CSEntry *entry);
  CSEntry *pop();
  CSEntry *pick(int n) const;
  template <class T> int findEntry(int n) const
  {
    for (int i = depth - 1; i >= 0; i--)
      if (dynamic_cast<T *>(entries[i]) && typeid(*entries[i]) == typeid(T) && --n == 0)
        return depth - 1 - i;
    return -1;
  }
  int depth = 0;
  CSEntry *entries[Size] = {};
};
