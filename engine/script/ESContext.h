#pragma once

#include "ESClass.h"
#include "ESCode.h"
#include "ESException.h"
#include "ESObject.h"
#include "ESValue.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class ESNativeObject;
class ESNativeFunction;
class ESNativeArray;
class ESNativeString;
class ESNativeNumber;
class ESNativeBoolean;
class ESNativeMath;
class ESNativeDate;
class ESNativeGlobal;
class ESNativeError;
class ESNativeEvalError;
class ESNativeRangeError;
class ESNativeReferenceError;
class ESNativeSyntaxError;
class ESNativeTypeError;
class ESActivation;

enum ESEvalStatus
{
  ESEvalNormal = 0,     // the code completed
  ESEvalStopped = 2,    // the keep-running check stopped the code
  ESEvalException = 4   // an uncaught exception ended the code
};

struct ESEvalResult
{
  int status = ESEvalNormal;
  ESValue value;
  QString message;
};

// Engine atoms interned by createGlobals.
struct ESAtoms
{
  ESAtom *length, *prototype, *null_, *true_, *false_, *eval, *arguments, *callee, *constructor, *index;
  ESAtom *toString, *valueOf, *message, *name, *fileName, *lineNumber, *sourceLine, *help;
};
const ESAtoms &esAtoms();

// A try handler of a running code: where its catch code starts and the
// registers it restores.
struct ESHandler
{
  int target;
  int stackTop;
  ESObject *scope;
  ESValue accumulator;
};

// What an active call, evaluation or interpreter loop keeps outside the
// registers while code it started runs: the collector's roots beside the
// registers and the stack.  Linked from the context while active.
struct ESFrameRoots
{
  ESFrameRoots *previous = nullptr;
  ESObject *function = nullptr;
  ESObject *scope = nullptr;
  ESObject *thisObject = nullptr;
  ESCode *code = nullptr;
  const ESValue *value = nullptr;
  const std::vector<ESHandler> *handlers = nullptr;
  // Values native code keeps while script code it calls runs.
  const ESValue *values = nullptr;
  int valueCount = 0;
};

// One independent script world: its objects, global object, built-in classes,
// the interpreter's registers and value stack.
class ESContext
{
public:
  ESContext();
  virtual ~ESContext();
  // Polled before every instruction; false stops the running code.  (The
  // interpreter asks only derived contexts: this one always answers true.)
  virtual bool keepRunning();

  static ESContext *createGlobals(ESContext *context = nullptr);
  ESEvalResult evaluate(const QString &fileName, const QString &source);

  // Objects.
  ESObject *newObject(ESObject *prototype, ESClass *esClass);
  ESObject *newObject(ESObject *prototype, ESClass *esClass, const ESValue &value);
  ESObject *newFunctionObject(ESObject *prototype, ESClosure *call, ESClosure *construct, ESClass *esClass);
  ESObject *newPlainObject();
  ESClosure *newClosure(int parameterCount, int localCount, ESCode *code, ESObject *scope);
  bool isInstance(ESObject *prototype, const ESValue &value) const;
  void setProperty(ESObject *object, uint32_t flags, ESAtom *name, const ESValue &value);
  void defineProperty(ESObject *object, uint32_t flags, ESAtom *name, const ESValue &value)
  {
    setProperty(object, flags, name, value);
  }
  ESValue getProperty(ESObject *object, ESAtom *name) { return object->esClass->get(this, object, name); }
  void putProperty(ESObject *object, ESAtom *name, const ESValue &value)
  {
    object->esClass->put(this, object, name, value);
  }

  // Element access by index: the dense storage of arrays without an atom
  // per index; other objects through their class with the index's atom.
  ESValue getIndex(ESObject *object, uint32_t index);
  void putIndex(ESObject *object, uint32_t index, const ESValue &value);
  bool hasIndex(ESObject *object, uint32_t index);

  // Host classes.
  ESObject *addMethod(ESObject *target, const ESMethodInfo &info, ESObject *functionPrototype, ESClass *hostClass);
  ESObject *defineConstructor(const ESMethodInfo &info, ESObject *prototype, ESClass *hostClass);
  // The "Debug" object (not enumerated) whose methods call the host class.
  ESObject *defineDebugObject(ESClass *hostClass);
  // Raises HException for a completion that ended by a throw: the message of
  // an Error, else "uncaught exception - " and the value, with the error's
  // file and line on a second line when it has them.
  void throwIfUncaught(const ESEvalResult &completion);
  // The registration of the built-in classes: as addMethod and
  // defineConstructor, with the built-ins' property flags ("length" and
  // "prototype" read-only, not enumerated, not deletable; methods and
  // "constructor" not enumerated).
  ESObject *addBuiltinMethod(ESObject *target, const ESMethodInfo &info, ESClass *builtinClass);
  ESObject *defineBuiltinConstructor(const ESMethodInfo &info, ESObject *prototype, ESClass *builtinClass);

  // Arrays between script and host.
  ESObject *newArray(int count, const ESValue *values);
  ESValue stringArrayValue(const QStringList &strings);
  ESValue uintArrayValue(const uint32_t *values, int count);
  ESValue shortArrayValue(const uint16_t *values, int count);
  ESValue byteArrayValue(const uint8_t *values, int count);
  int32_t *toIntArray(const ESValue &value, int &count);
  uint32_t *toUintArray(const ESValue &value, int &count);
  uint16_t *toShortArray(const ESValue &value, int &count);
  uint8_t *toByteArray(const ESValue &value, int &count);
  ESObject *objectFromValue(int argc, const ESValue *args);
  void wrapPrimitive(ESValue &value);

  // Value predicates.
  bool isStringObject(const ESObject *o) const;
  bool isNumberObject(const ESObject *o) const;
  bool isBooleanObject(const ESObject *o) const;
  bool isDateObject(const ESObject *o) const;
  bool isArrayObject(const ESObject *o) const;
  bool isErrorObject(const ESObject *o) const;

  // Errors.
  [[noreturn]] void throwError(ESObject *constructor, const QString &message);
  // Sets "fileName", "lineNumber" and "sourceLine" of an error object from the
  // running code, unless it already has a line.
  void addErrorPosition(ESObject *error);
  [[noreturn]] void throwTypeError(const QString &message);
  [[noreturn]] void throwRangeError(const QString &message);
  [[noreturn]] void throwPlainError(const QString &message);
  [[noreturn]] void stackOverflow();

  // The interpreter.
  void run(ESCode *code);
  void callFunction(ESObject *function, ESObject *thisObject, int argc);
  // Calls a function from C++: no collection while it runs, as the caller
  // may hold values the collector cannot see.
  ESValue callValue(ESObject *function, ESObject *thisObject, int argc, const ESValue *args);
  // The same for a caller that keeps nothing the collector cannot reach
  // (what it holds is in HeldValues): the called code may collect unless
  // native code below the caller holds it off.
  ESValue callValueCollecting(ESObject *function, ESObject *thisObject, int argc, const ESValue *args);
  // New with a function: fromScript when the arguments are on the value
  // stack and the caller is the interpreter, whose script constructor may
  // then collect.
  ESObject *construct(ESObject *function, int argc, ESValue *args, bool fromScript = false);
  ESObject *lookupName(ESAtom *name, ESValue &value);
  void assignName(ESAtom *name, const ESValue &value);
  bool deleteName(ESAtom *name);
  ESObject *makeClosure(ESCode *code);
  // Codes compiled in this context; released with it.
  void adoptCode(ESCode *code) { ownedCodes.push_back(code); }
  void releaseCode(ESCode *code);

  void push(const ESValue &value)
  {
    if (stackTop >= stackCapacity)
      stackOverflow();
    stack[stackTop++] = value;
  }
  ESValue pop() { return std::move(stack[--stackTop]); }
  void popTo(int top)
  {
    while (stackTop > top)
      stack[--stackTop] = ESValue();
  }

  // The memory budget of the context: objects, properties, elements and the
  // strings and atoms of its thread count against it; growth past it ends
  // the evaluation with the fatal error "out of memory" (as does an
  // allocation failure), which the host reports and survives.
  static constexpr size_t defaultMemoryLimit = size_t(1) << 30;
  void setMemoryLimit(size_t bytes) { memoryLimitBytes = bytes; }
  size_t memoryLimit() const { return memoryLimitBytes; }
  size_t memoryInUse() const;
  // Counts the bytes against the budget; raises "out of memory" past it.
  void reserveMemory(size_t bytes);
  // Raises "out of memory" when that many more bytes would pass the budget.
  void checkMemory(size_t bytes) const;
  [[noreturn]] static void outOfMemory();
  // The context whose evaluation runs in this thread, or null.
  static ESContext *current();

  // The collector.  Objects that nothing reachable refers to are taken back:
  // reachable are the registers, the value stack, the global object and the
  // prototypes, what active calls and evaluations saved, and the objects a
  // host pinned.  It runs between instructions once the objects made since
  // the last collection pass a threshold, never while native code of a
  // built-in or host method that may hold values of its own is active (a
  // host method's call, a conversion calling script code); eval and load
  // count as script code.  Strings go with the last value that holds them.
  void collectGarbage();
  // A host that keeps an object outside the script's reach pins it (counted).
  void pin(ESObject *object);
  void unpin(ESObject *object);
  // Bytes of new objects, properties and elements after which a collection
  // is due (at least; the threshold grows with what survives).
  // A threshold set here stays fixed.
  void setCollectionThreshold(size_t bytes)
  {
    minimumCollectionBytes = collectionBytes = bytes;
    thresholdFixed = true;
  }
  size_t collections() const { return collectionCount; }
  // Objects handed out and not taken back.
  size_t liveObjects() const { return liveObjectCount; }
  // Call and construct records of functions not taken back.
  size_t liveClosures() const { return liveClosureCount; }
  // Codes of functions the context holds.
  size_t liveCodes() const { return ownedCodes.size(); }
  // Native code is active: no collection until the matching leave.
  void enterNative() { ++nativeDepth; }
  void leaveNative() { --nativeDepth; }
  // Lets eval and load collect in the code they run: their own native call
  // holds nothing the collector cannot see (native code below them still
  // holds it off).
  struct ScriptCodeOnly
  {
    explicit ScriptCodeOnly(ESContext *c) : c(c), saved(c->nativeDepth)
    {
      if (c->nativeDepth > 0)
        --c->nativeDepth;
    }
    ~ScriptCodeOnly() { c->nativeDepth = saved; }
    ESContext *c;
    int saved;
  };
  bool collectionDue() const { return collectionWanted && nativeDepth == 0; }
  // Makes what native code keeps (an object, values) reachable while it
  // lives, so that script code the native code calls may collect.
  struct HeldValues
  {
    HeldValues(ESContext *c, ESObject *object, const ESValue *values, int count) : c(c)
    {
      roots.previous = c->frameRoots;
      roots.thisObject = object;
      roots.values = values;
      roots.valueCount = count;
      c->frameRoots = &roots;
    }
    ~HeldValues() { c->frameRoots = roots.previous; }
    HeldValues(const HeldValues &) = delete;
    HeldValues &operator=(const HeldValues &) = delete;
    ESContext *c;
    ESFrameRoots roots;
  };
  ESFrameRoots *frameRoots = nullptr;

  // Registers.
  ESValue accumulator;
  ESValue secondRegister;
  ESValue *stack = nullptr;
  int stackCapacity = 1024;
  // The most arguments one call or new may pass: they all sit on the value
  // stack at once.  A call with more raises a RangeError.
  static constexpr int maximumArguments = 1000;
  [[noreturn]] void tooManyArguments();
  int stackTop = 0;
  ESObject *scopeChain = nullptr;
  ESObject *objectPrototype = nullptr, *functionPrototype = nullptr, *stringPrototype = nullptr,
           *numberPrototype = nullptr, *booleanPrototype = nullptr, *arrayPrototype = nullptr,
           *datePrototype = nullptr;
  ESObject *globalObject = nullptr;
  ESObject *thisObject = nullptr;
  int frameBase = 0;
  int frameArgc = 0;

  ESNativeGlobal *globalClass = nullptr;
  ESNativeArray *arrayClass = nullptr;
  ESNativeFunction *functionClass = nullptr;
  ESNativeError *errorClass = nullptr;
  ESNativeEvalError *evalErrorClass = nullptr;
  ESNativeNumber *numberClass = nullptr;
  ESNativeString *stringClass = nullptr;
  ESNativeBoolean *booleanClass = nullptr;
  ESNativeReferenceError *referenceErrorClass = nullptr;
  ESNativeRangeError *rangeErrorClass = nullptr;
  ESNativeSyntaxError *syntaxErrorClass = nullptr;
  ESNativeTypeError *typeErrorClass = nullptr;
  ESNativeDate *dateClass = nullptr;
  ESNativeObject *objectClass = nullptr;
  ESNativeMath *mathClass = nullptr;
  ESActivation *activationClass = nullptr;

  ESObject *allObjects = nullptr;
  ESObject *freeObjects = nullptr;
  uint32_t currentLine = 0;
  QString sourceText;
  QString fileName;

  // The code being run (for error positions), and how deep calls nest.
  ESCode *currentCode = nullptr;
  int callDepth = 0;
  int maxCallDepth = 400;
  // Set once the keep-running check said stop; every loop then unwinds.
  bool stopRequested = false;
  int evaluationDepth = 0;

  // Counts made objects and storage towards the next collection.
  void noteAllocation(size_t bytes)
  {
    bytesSinceCollection += bytes;
    if (bytesSinceCollection >= collectionBytes)
      collectionWanted = true;
  }

private:
  size_t memoryLimitBytes = defaultMemoryLimit;
  size_t ownBytes = 0;
  // The collector's state.
  void markValue(const ESValue &value, std::vector<ESObject *> &work);
  void markObject(ESObject *object, std::vector<ESObject *> &work);
  mutable bool collectionWanted = false;
  int nativeDepth = 0;
  size_t bytesSinceCollection = 0;
  size_t minimumCollectionBytes = size_t(16) << 20;
  size_t collectionBytes = size_t(16) << 20;
  size_t collectionCount = 0;
  bool thresholdFixed = false;
  size_t liveObjectCount = 0;
  std::vector<std::pair<ESObject *, int>> pins;
  ESContext(const ESContext &) = delete;
  ESContext &operator=(const ESContext &) = delete;
  void allocateBlock();
  static constexpr int objectsPerBlock = 64;
  void executeCall(ESObject *function, ESObject *thisObject, int argc, const char *notCallable);
  ESValue callFromNative(ESObject *function, ESObject *thisObject, int argc, const ESValue *args, bool collecting);
  ESValue typeOf(const ESValue &value);

  // Wrapper objects reused as `this` for the engine's own String, Number and
  // Boolean methods called on primitive values; those methods never keep
  // `this`, so no wrapper needs to be made per call.
  std::vector<ESObject *> scratchWrappers;
  friend struct ScratchWrapper;
  std::vector<ESObject *> blocks;
  std::vector<ESCode *> ownedCodes;
  // Call and construct records, made in blocks and, like objects, taken
  // back by the collector with the function object that owns them.
  std::vector<ESClosure *> closureBlocks;
  ESClosure *freeClosures = nullptr;
  size_t liveClosureCount = 0;
  void releaseClosure(ESClosure *record);
};
