// The state of one Forth interpreter: its stacks, dictionary, input
// sources and open files, the text interpreter and the inner interpreter.
#pragma once

#include "ForthCell.h"
#include "ForthException.h"
#include "ForthStack.h"
#include "MessageLocation.h"
#include "pcode.h"

#include <QList>
#include <functional>
#include <QString>
#include <vector>

class FileSource;
class PelliskMessageInterface;
class Source;
class WordList;

struct LoopFrame
{
  qint64 index;
  qint64 limit;
  pcode *start;
};

struct InputState
{
  qint64 toIn;
  Source *source;
  qint64 sourceId;
  pcode *ip;
};

class ForthInterpreter
{
public:
  enum
  {
    SearchOrderSize = 8,
    WordListTableSize = 9,
    WordBufferSize = 128,
    CallDepthLimit = 1000,
    IncludeDepthLimit = 16,
    OpenFileLimit = 1024,
    StringLimit = 1 << 16,
    LocalsLimit = 64
  };

  ForthInterpreter();
  ~ForthInterpreter();
  ForthInterpreter(const ForthInterpreter &) = delete;
  ForthInterpreter &operator=(const ForthInterpreter &) = delete;

  // Text interpreter.
  QString interpret();
  QString parseWord(char delimiter, bool recordPosition, bool keepCase);
  QString parseTo(char delimiter);
  // Skips input up to the matching [ELSE] (flags bit 2) or [THEN] (bit 1).
  void skipConditional(int flags, int nesting = 0);
  bool refillSource();
  ForthCell convertNumber(const QString &word);

  // Inner interpreter and compilation.
  void runCode(pcode *start);
  // Counts one code element run against the step limit and polls
  // keepRunning every 1024 elements.
  void countStep()
  {
    ++steps;
    if (stepLimit || ((steps & 1023) == 0 && keepRunning))
      stepLimitReached();
  }
  // Counts n steps that need neither the limit nor the poll; false (and
  // nothing counted) when one of them would need either.
  bool countQuietSteps(int n = 1)
  {
    if (stepLimit || ((steps & 1023) + n >= 1024 && keepRunning))
      return false;
    steps += n;
    return true;
  }
  void stepLimitReached();
  void compile(pcode *element);
  // What a definition compiles for a word that is not immediate.
  pcode *callElement(pcode *header);
  void requireCompiling();
  void requireOpenDefinition();
  void endDefinition();
  void sealCurrent();

  // Files.
  struct FileResult
  {
    qint64 id;
    int ior;
  };
  FileResult openFile(const QString &path, const char *mode);
  FileResult popFileId();
  void includeFile(qint64 id);
  InputState saveInput() const;
  void restoreInput(const InputState &state);

  // Dictionary.
  void registerWords();
  pcode *findInSearchOrder(const QString &name) const;
  pcode *lookUp(const QString &name) const;
  void pushSearchOrder(WordList *list);
  void popSearchOrder();
  void addDefinition(PCFA *header);
  PCFA *defineBuiltin(pcode *primitive, const QString &name, bool immediate);
  PCFA *definePrivateConstant(const QString &name, const ForthCell &cell);
  PLocalChild *defineLocal(const QString &name);
  WordList *wordListById(qint64 id) const;

  // Data spaces.
  void ensureDataSpace();
  PMemory *newDataSpace(const QString &name, bool initialised);
  void allot(qint64 n);

  // Helpers of the words.
  qint64 popInteger() { return dataStack.popInteger(); }
  QString popString() { return dataStack.pop().asString(); }
  void push(const ForthCell &c) { dataStack.push(c); }
  void pushInteger(qint64 v) { dataStack.pushInteger(v); }
  void output(const QString &text);
  void checkString(const QString &text) const;
  QString locationText() const;

  // Limits: the cells all data spaces may hold together, and the number of
  // code elements one top-level interpretation may run (0: no limit).
  qint64 dataSpaceLimit = 1 << 20;
  qint64 stepLimit = 0;
  // Polled every 1024 code elements while code runs; returning false
  // stops the run with a user interrupt (the console's stop request).
  std::function<bool()> keepRunning;

  ForthArena arena;
  QList<FileSource *> openFiles;
  std::vector<LoopFrame> loopStack;
  WordList *compilationWordList = nullptr;
  WordList *forthWordList = nullptr;
  WordList *searchOrder[SearchOrderSize] = {};
  int searchDepth = 0;
  WordList *wordListTable[WordListTableSize] = {};
  qint64 wordListCount = 0;
  PMemory *currentDataSpace = nullptr;
  WordList *localsWordList = nullptr;
  PCFA *currentDefinition = nullptr;
  pcode *ip = nullptr;
  qint64 toIn = 0;
  qint64 state = 0;
  Source *source = nullptr;
  qint64 sourceId = 0;
  MessageLocation lastWordPosition;
  ForthStack dataStack;
  ForthStack returnStack;
  ControlStack controlStack;
  PelliskMessageInterface *messages = nullptr;

  // Run-time state of local variables: one frame per running definition
  // that declares locals.
  std::vector<ForthCell> locals;
  std::vector<size_t> localFrames;

  // Where the inner interpreter goes on when the colon definitions it runs
  // in its own loop end, innermost last.
  std::vector<pcode *> returnPoints;

  qint64 allottedCells = 0;
  qint64 steps = 0;
  int callDepth = 0;
  int interpretDepth = 0;
  // A conditional skip that console input left open at the end of a line
  // (its flags, 0 for none, and the [IF] nesting reached).
  int skipFlags = 0;
  int skipNesting = 0;
  WordList *localsTableEntry = nullptr;
};
