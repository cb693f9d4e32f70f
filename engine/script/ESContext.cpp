#include "ESContext.h"

#include "ESActivation.h"
#include "ESConversions.h"
#include "ESNativeArray.h"
#include "ESNativeBoolean.h"
#include "ESNativeDate.h"
#include "ESNativeError.h"
#include "ESNativeEvalError.h"
#include "ESNativeFunction.h"
#include "ESNativeGlobal.h"
#include "ESNativeMath.h"
#include "ESNativeNumber.h"
#include "ESNativeObject.h"
#include "ESNativeRangeError.h"
#include "ESNativeReferenceError.h"
#include "ESNativeString.h"
#include "ESNativeSyntaxError.h"
#include "ESNativeTypeError.h"
#include "ScriptCompiler.h"

const ESAtoms &esAtoms()
{
  static const ESAtoms atoms = {
    internAtom(QStringLiteral("length")),     internAtom(QStringLiteral("prototype")),
    internAtom(QStringLiteral("null")),       internAtom(QStringLiteral("true")),
    internAtom(QStringLiteral("false")),      internAtom(QStringLiteral("eval")),
    internAtom(QStringLiteral("arguments")),  internAtom(QStringLiteral("callee")),
    internAtom(QStringLiteral("constructor")), internAtom(QStringLiteral("index")),
    internAtom(QStringLiteral("toString")),   internAtom(QStringLiteral("valueOf")),
    internAtom(QStringLiteral("message")),    internAtom(QStringLiteral("name")),
    internAtom(QStringLiteral("fileName")),   internAtom(QStringLiteral("lineNumber")),
    internAtom(QStringLiteral("sourceLine")), internAtom(QStringLiteral("help")),
  };
  return atoms;
}

namespace {
thread_local ESContext *runningContext = nullptr;
} // namespace

ESContext *ESContext::current()
{
  return runningContext;
}

size_t ESContext::memoryInUse() const
{
  return ownBytes + esSharedMemory();
}

void ESContext::checkMemory(size_t bytes) const
{
  size_t used = memoryInUse();
  if (used > memoryLimitBytes || bytes > memoryLimitBytes - used)
    outOfMemory();
  // Three quarters of the budget in use: collect at the next chance, once a
  // sixteenth of the budget was made since the last collection (what
  // survives a collection would otherwise start the next at once).
  if (used + bytes > memoryLimitBytes / 4 * 3 && bytesSinceCollection > memoryLimitBytes / 16)
    collectionWanted = true;
}

void ESContext::reserveMemory(size_t bytes)
{
  checkMemory(bytes);
  ownBytes += bytes;
  noteAllocation(bytes);
}

void ESContext::outOfMemory()
{
  throw ESFatalError(QStringLiteral("out of memory"));
}

void esReserveStringMemory(size_t bytes)
{
  if (ESContext *c = ESContext::current()) {
    c->checkMemory(bytes);
    c->noteAllocation(bytes);
  }
}

ESContext::ESContext()
{
  stack = new ESValue[size_t(stackCapacity)];
}

ESContext::~ESContext()
{
  delete[] stack;
  stack = nullptr;
  for (ESObject *block : blocks)
    delete[] block;
  for (ESClosure *block : closureBlocks)
    delete[] block;
  for (ESCode *code : ownedCodes)
    delete code;
  delete objectClass;
  delete booleanClass;
  delete arrayClass;
  delete globalClass;
  delete errorClass;
  delete rangeErrorClass;
  delete referenceErrorClass;
  delete syntaxErrorClass;
  delete typeErrorClass;
  delete evalErrorClass;
  delete numberClass;
  delete mathClass;
  delete stringClass;
  delete functionClass;
  delete dateClass;
  delete activationClass;
}

bool ESContext::keepRunning()
{
  return true;
}

void ESContext::allocateBlock()
{
  // Counted in the budget here; towards the next collection as each object
  // is handed out (newObject), so a new block does not count twice.
  checkMemory(objectsPerBlock * sizeof(ESObject));
  ownBytes += objectsPerBlock * sizeof(ESObject);
  ESObject *block = new ESObject[objectsPerBlock];
  blocks.push_back(block);
  for (int i = 0; i < objectsPerBlock; i++) {
    block[i].nextFree = freeObjects;
    freeObjects = &block[i];
    block[i].nextAllocated = allObjects;
    allObjects = &block[i];
  }
}

ESObject *ESContext::newObject(ESObject *prototype, ESClass *esClass)
{
  if (!freeObjects)
    allocateBlock();
  ESObject *o = freeObjects;
  freeObjects = o->nextFree;
  o->nextFree = nullptr;
  o->prototype = prototype;
  o->esClass = esClass;
  o->inUse = true;
  ++liveObjectCount;
  noteAllocation(sizeof(ESObject));
  return o;
}

void ESContext::pin(ESObject *object)
{
  for (auto &p : pins)
    if (p.first == object) {
      ++p.second;
      return;
    }
  pins.emplace_back(object, 1);
}

void ESContext::unpin(ESObject *object)
{
  for (size_t i = 0; i < pins.size(); i++)
    if (pins[i].first == object) {
      if (--pins[i].second == 0)
        pins.erase(pins.begin() + std::ptrdiff_t(i));
      return;
    }
}

namespace {
inline void markInto(ESObject *object, std::vector<ESObject *> &work)
{
  if (object && !object->marked) {
    object->marked = true;
    work.push_back(object);
  }
}

inline void markValueInto(const ESValue &value, std::vector<ESObject *> &work)
{
  if (value.tag == ES_OBJECT)
    markInto(value.object, work);
}
} // namespace

void ESContext::markObject(ESObject *object, std::vector<ESObject *> &work)
{
  markInto(object, work);
}

void ESContext::markValue(const ESValue &value, std::vector<ESObject *> &work)
{
  markValueInto(value, work);
}

void ESContext::collectGarbage()
{
  collectionWanted = false;
  bytesSinceCollection = 0;
  ++collectionCount;
  std::vector<ESObject *> work;
  work.reserve(1024);

  // The roots.
  markValue(accumulator, work);
  markValue(secondRegister, work);
  // The whole stack: entries above the top are undefined or stale, and a
  // stale one only keeps its object until it is overwritten.
  for (int i = 0; i < stackCapacity; i++)
    markValue(stack[i], work);
  for (ESObject *o : {scopeChain, objectPrototype, functionPrototype, stringPrototype, numberPrototype, booleanPrototype,
                      arrayPrototype, datePrototype, globalObject, thisObject})
    markObject(o, work);
  for (ESNativeError *kind : {static_cast<ESNativeError *>(errorClass), static_cast<ESNativeError *>(evalErrorClass),
                              static_cast<ESNativeError *>(rangeErrorClass), static_cast<ESNativeError *>(referenceErrorClass),
                              static_cast<ESNativeError *>(syntaxErrorClass), static_cast<ESNativeError *>(typeErrorClass)})
    if (kind) {
      markObject(kind->prototype(), work);
      markObject(kind->constructor(), work);
    }
  for (ESObject *o : scratchWrappers)
    markObject(o, work);
  for (const auto &p : pins)
    markObject(p.first, work);
  // Codes: the running ones, those of live functions, and the codes of the
  // function literals in them.
  std::vector<ESCode *> codes;
  auto markCode = [&codes](ESCode *code) {
    if (code && !code->marked) {
      code->marked = true;
      codes.push_back(code);
    }
  };
  markCode(currentCode);
  for (const ESFrameRoots *f = frameRoots; f; f = f->previous) {
    markCode(f->code);
    markObject(f->function, work);
    markObject(f->scope, work);
    markObject(f->thisObject, work);
    if (f->value)
      markValue(*f->value, work);
    for (int i = 0; i < f->valueCount; i++)
      markValue(f->values[i], work);
    if (f->handlers)
      for (const ESHandler &h : *f->handlers) {
        markObject(h.scope, work);
        markValue(h.accumulator, work);
      }
  }

  // Everything they reach.
  while (!work.empty()) {
    ESObject *o = work.back();
    work.pop_back();
    markInto(o->prototype, work);
    markValueInto(o->value, work);
    if (o->callRecord) {
      markObject(o->callRecord->scope, work);
      markCode(o->callRecord->code);
    }
    if (o->constructRecord) {
      markObject(o->constructRecord->scope, work);
      markCode(o->constructRecord->code);
    }
    for (const ESProperty &p : o->properties)
      markValueInto(p.value, work);
    for (const ESValue &v : o->elements)
      markValueInto(v, work);
  }

  for (size_t i = 0; i < codes.size(); i++)
    for (ESCode *inner : codes[i]->functions)
      markCode(inner);
  // The codes no function and no running code can reach are deleted (the
  // running program of an evaluation is the evaluation's own).
  size_t kept = 0;
  for (ESCode *code : ownedCodes) {
    if (code->marked)
      ownedCodes[kept++] = code;
    else
      delete code;
  }
  ownedCodes.resize(kept);
  for (ESCode *code : codes)
    code->marked = false;

  // The rest goes back to the free list (the blocks are walked in address
  // order, which keeps the walk in step with the memory).
  size_t released = 0;
  for (ESObject *block : blocks)
    for (ESObject *o = block, *end = block + objectsPerBlock; o != end; ++o) {
      if (!o->inUse)
        continue;
      if (o->marked) {
        o->marked = false;
        continue;
      }
      // A function object owns its records (its construct record is its call
      // record or none).
      if (o->callRecord)
        releaseClosure(o->callRecord);
      if (o->constructRecord && o->constructRecord != o->callRecord)
        releaseClosure(o->constructRecord);
      released += o->release();
      o->nextFree = freeObjects;
      freeObjects = o;
      --liveObjectCount;
    }
  ownBytes -= std::min(released, ownBytes);
  // The next collection after as much again as is in use, at least the
  // minimum: the work of a collection stays in proportion to what it frees.
  if (!thresholdFixed)
    collectionBytes = std::max(minimumCollectionBytes, memoryInUse());
}

ESObject *ESContext::newPlainObject()
{
  return newObject(objectPrototype, objectClass);
}

ESObject *ESContext::newObject(ESObject *prototype, ESClass *esClass, const ESValue &value)
{
  ESObject *o = newObject(prototype, esClass);
  o->value = value;
  return o;
}

ESObject *ESContext::newFunctionObject(ESObject *prototype, ESClosure *call, ESClosure *construct, ESClass *esClass)
{
  ESObject *o = newObject(prototype, esClass);
  o->callRecord = call;
  o->constructRecord = construct;
  return o;
}

ESClosure *ESContext::newClosure(int parameterCount, int localCount, ESCode *code, ESObject *scope)
{
  if (!freeClosures) {
    constexpr int perBlock = 64;
    reserveMemory(perBlock * sizeof(ESClosure));
    ESClosure *block = new ESClosure[perBlock];
    closureBlocks.push_back(block);
    for (int i = 0; i < perBlock; i++) {
      block[i].nextFree = freeClosures;
      freeClosures = &block[i];
    }
  }
  ESClosure *c = freeClosures;
  freeClosures = c->nextFree;
  *c = ESClosure{parameterCount, localCount, code, scope, nullptr};
  ++liveClosureCount;
  return c;
}

void ESContext::releaseClosure(ESClosure *record)
{
  record->code = nullptr;
  record->scope = nullptr;
  record->nextFree = freeClosures;
  freeClosures = record;
  --liveClosureCount;
}

void ESContext::releaseCode(ESCode *code)
{
  for (size_t i = 0; i < ownedCodes.size(); i++)
    if (ownedCodes[i] == code) {
      ownedCodes.erase(ownedCodes.begin() + long(i));
      break;
    }
  delete code;
}

bool ESContext::isInstance(ESObject *prototype, const ESValue &value) const
{
  if (value.tag != ES_OBJECT)
    return false;
  for (ESObject *o = value.object->prototype; o; o = o->prototype)
    if (o == prototype)
      return true;
  return false;
}

void ESContext::setProperty(ESObject *object, uint32_t, ESAtom *name, const ESValue &value)
{
  object->esClass->put(this, object, name, value);
}

ESObject *ESContext::addMethod(ESObject *target, const ESMethodInfo &info, ESObject *prototype, ESClass *hostClass)
{
  ESClosure *record = newClosure(info.length, 0, nullptr, nullptr);
  ESObject *f = newFunctionObject(prototype, record, nullptr, hostClass);
  f->methodIndex = info.methodIndex;
  f->value = ESValue::fromAtom(info.fullName);
  const ESAtoms &atoms = esAtoms();
  f->esClass->put(this, f, atoms.length, ESValue::fromNumber(info.length));
  target->esClass->put(this, target, info.name, ESValue::fromObject(f));
  if (info.help)
    f->esClass->put(this, f, atoms.help, ESValue::fromAtom(internAtom(QString::fromUtf8(info.help))));
  return f;
}

ESObject *ESContext::defineConstructor(const ESMethodInfo &info, ESObject *prototype, ESClass *hostClass)
{
  ESObject *f = addMethod(globalObject, info, functionPrototype, hostClass);
  f->constructRecord = f->callRecord;
  const ESAtoms &atoms = esAtoms();
  f->esClass->put(this, f, atoms.prototype, ESValue::fromObject(prototype));
  prototype->esClass->put(this, prototype, atoms.constructor, ESValue::fromObject(f));
  return f;
}

ESObject *ESContext::addBuiltinMethod(ESObject *target, const ESMethodInfo &info, ESClass *builtinClass)
{
  ESObject *f = addMethod(target, info, functionPrototype, builtinClass);
  f->defineOwn(esAtoms().length, ESValue::fromNumber(info.length), ES_READONLY | ES_DONTENUM | ES_DONTDELETE);
  target->defineOwn(info.name, ESValue::fromObject(f), ES_DONTENUM);
  return f;
}

ESObject *ESContext::defineBuiltinConstructor(const ESMethodInfo &info, ESObject *prototype, ESClass *builtinClass)
{
  ESObject *f = defineConstructor(info, prototype, builtinClass);
  const ESAtoms &atoms = esAtoms();
  f->defineOwn(atoms.length, ESValue::fromNumber(info.length), ES_READONLY | ES_DONTENUM | ES_DONTDELETE);
  f->defineOwn(atoms.prototype, ESValue::fromObject(prototype), ES_READONLY | ES_DONTENUM | ES_DONTDELETE);
  prototype->defineOwn(atoms.constructor, ESValue::fromObject(f), ES_DONTENUM);
  globalObject->defineOwn(info.name, ESValue::fromObject(f), ES_DONTENUM);
  return f;
}

ESContext *ESContext::createGlobals(ESContext *c)
{
  if (!c)
    c = new ESContext();
  esAtoms();
  c->objectClass = new ESNativeObject();
  c->booleanClass = new ESNativeBoolean();
  c->arrayClass = new ESNativeArray();
  c->globalClass = new ESNativeGlobal();
  c->errorClass = new ESNativeError();
  c->rangeErrorClass = new ESNativeRangeError();
  c->referenceErrorClass = new ESNativeReferenceError();
  c->syntaxErrorClass = new ESNativeSyntaxError();
  c->typeErrorClass = new ESNativeTypeError();
  c->evalErrorClass = new ESNativeEvalError();
  c->numberClass = new ESNativeNumber();
  c->mathClass = new ESNativeMath();
  c->stringClass = new ESNativeString();
  c->functionClass = new ESNativeFunction();
  c->dateClass = new ESNativeDate();
  c->activationClass = new ESActivation();

  c->stackTop = 0;
  c->scopeChain = nullptr;
  c->frameBase = 0;
  c->frameArgc = 0;

  c->globalObject = c->newObject(nullptr, c->globalClass, ESValue::fromAtom(internAtom(QStringLiteral("[object global]"))));
  c->thisObject = c->globalObject;

  c->objectPrototype = c->newObject(nullptr, c->objectClass);
  c->functionPrototype = c->newObject(c->objectPrototype, c->functionClass);
  c->arrayPrototype = c->newObject(c->objectPrototype, c->arrayClass);
  c->stringPrototype = c->newObject(c->objectPrototype, c->stringClass, ESValue::fromAtom(internAtom(QString())));
  c->numberPrototype = c->newObject(c->objectPrototype, c->numberClass, ESValue::fromNumber(0));
  c->booleanPrototype = c->newObject(c->objectPrototype, c->booleanClass, esFalse);
  c->datePrototype = c->newObject(c->objectPrototype, c->dateClass, esNaN);
  c->globalObject->prototype = c->objectPrototype;

  ESClass *order[] = {c->objectClass, c->booleanClass, c->arrayClass, c->globalClass, c->errorClass,
                      c->rangeErrorClass, c->referenceErrorClass, c->syntaxErrorClass, c->typeErrorClass,
                      c->evalErrorClass, c->numberClass, c->mathClass, c->stringClass, c->functionClass,
                      c->dateClass};
  for (ESClass *cls : order)
    cls->initialise(c);

  c->functionPrototype->callRecord = c->newClosure(0, 0, nullptr, nullptr);
  c->functionPrototype->value = ESValue::fromAtom(internAtom(QStringLiteral("Function.prototype")));
  return c;
}

ESEvalResult ESContext::evaluate(const QString &name, const QString &source)
{
  const int savedTop = stackTop;
  ESObject *const savedScope = scopeChain;
  ESObject *const savedThis = thisObject;
  const int savedBase = frameBase;
  const int savedArgc = frameArgc;
  ESCode *const savedCode = currentCode;
  const int savedDepth = callDepth;
  const ESValue savedAccumulator = accumulator;
  ESContext *const savedRunning = runningContext;
  runningContext = this;
  // The saved registers stay reachable while the evaluation runs.
  ESFrameRoots roots;
  roots.previous = frameRoots;
  roots.scope = savedScope;
  roots.thisObject = savedThis;
  roots.code = savedCode;
  roots.value = &savedAccumulator;
  frameRoots = &roots;
  auto restore = [&]() {
    frameRoots = roots.previous;
    runningContext = savedRunning;
    popTo(savedTop);
    scopeChain = savedScope;
    thisObject = savedThis;
    frameBase = savedBase;
    frameArgc = savedArgc;
    currentCode = savedCode;
    callDepth = savedDepth;
    accumulator = savedAccumulator;
  };

  fileName = name;
  sourceText = source;
  if (evaluationDepth == 0)
    stopRequested = false;
  ++evaluationDepth;
  ESEvalResult result;
  ESCode *program = nullptr;
  try {
    ScriptCompiler compiler(this);
    compiler.setSource(source);
    program = compiler.compileProgram();
    run(program);
    result.value = accumulator;
    if (stopRequested) {
      result.status = ESEvalStopped;
      result.message = QStringLiteral("script stopped");
    }
  } catch (ESException &e) {
    result.status = ESEvalException;
    result.value = e.value;
  } catch (const std::bad_alloc &) {
    // Allocation failed: the evaluation ends as past the memory budget.
    restore();
    delete program;
    if (--evaluationDepth == 0)
      stopRequested = false;
    outOfMemory();
  } catch (...) {
    restore();
    delete program;
    if (--evaluationDepth == 0)
      stopRequested = false;
    throw;
  }
  restore();
  delete program;
  if (--evaluationDepth == 0)
    stopRequested = false;
  return result;
}

ESObject *ESContext::newArray(int count, const ESValue *values)
{
  ESObject *array = newObject(arrayPrototype, arrayClass);
  arrayClass->put(this, array, esAtoms().length, ESValue::fromNumber(count));
  if (count > 0) {
    reserveMemory(size_t(count) * sizeof(ESValue));
    array->elements.assign(values, values + count);
  }
  return array;
}

ESValue ESContext::getIndex(ESObject *o, uint32_t i)
{
  if (o->esClass == static_cast<ESClass *>(arrayClass) || o->esClass == static_cast<ESClass *>(objectClass)) {
    // The default get: the stored value along the prototype chain.
    const ESValue *v = o->findIndexedValue(i);
    return v ? *v : ESValue();
  }
  return o->esClass->get(this, o, indexAtom(i));
}

void ESContext::putIndex(ESObject *o, uint32_t i, const ESValue &value)
{
  if (o->esClass == static_cast<ESClass *>(arrayClass))
    ESNativeArray::putIndex(this, o, i, value);
  else
    o->esClass->put(this, o, indexAtom(i), value);
}

bool ESContext::hasIndex(ESObject *o, uint32_t i)
{
  return o->findIndexedValue(i) != nullptr;
}

ESValue ESContext::stringArrayValue(const QStringList &strings)
{
  std::vector<ESValue> values;
  values.reserve(size_t(strings.size()));
  for (const QString &s : strings)
    values.push_back(ESValue::fromText(s));
  return ESValue::fromObject(newArray(int(values.size()), values.data()));
}

ESValue ESContext::uintArrayValue(const uint32_t *data, int count)
{
  std::vector<ESValue> values;
  for (int i = 0; i < count; i++)
    values.push_back(ESValue::fromNumber(data[i]));
  return ESValue::fromObject(newArray(count, values.data()));
}

ESValue ESContext::shortArrayValue(const uint16_t *data, int count)
{
  std::vector<ESValue> values;
  for (int i = 0; i < count; i++)
    values.push_back(ESValue::fromNumber(data[i]));
  return ESValue::fromObject(newArray(count, values.data()));
}

ESValue ESContext::byteArrayValue(const uint8_t *data, int count)
{
  std::vector<ESValue> values;
  for (int i = 0; i < count; i++)
    values.push_back(ESValue::fromNumber(data[i]));
  return ESValue::fromObject(newArray(count, values.data()));
}

namespace {
template <typename T, typename Convert>
T *convertArray(ESContext *c, const ESValue &value, int &count, Convert convert)
{
  count = 0;
  if (!value.isObject() || !c->isArrayObject(value.object))
    c->throwPlainError(QStringLiteral("array argument expected"));
  ESObject *array = value.object;
  uint32_t n = toUint32(c, c->getProperty(array, esAtoms().length));
  if (n == 0)
    return nullptr;
  if (n > (1u << 26))
    c->throwRangeError(QStringLiteral("array too large"));
  T *out = new T[n];
  try {
    for (uint32_t i = 0; i < n; i++)
      out[i] = convert(c, c->getIndex(array, i));
  } catch (...) {
    delete[] out;
    throw;
  }
  count = int(n);
  return out;
}
} // namespace

int32_t *ESContext::toIntArray(const ESValue &value, int &count)
{
  return convertArray<int32_t>(this, value, count, [](ESContext *c, const ESValue &v) { return toInt32(c, v); });
}

uint32_t *ESContext::toUintArray(const ESValue &value, int &count)
{
  return convertArray<uint32_t>(this, value, count, [](ESContext *c, const ESValue &v) { return toUint32(c, v); });
}

uint16_t *ESContext::toShortArray(const ESValue &value, int &count)
{
  return convertArray<uint16_t>(this, value, count, [](ESContext *c, const ESValue &v) { return toUint16(c, v); });
}

uint8_t *ESContext::toByteArray(const ESValue &value, int &count)
{
  return convertArray<uint8_t>(this, value, count, [](ESContext *c, const ESValue &v) { return toUint8(c, v); });
}

ESObject *ESContext::objectFromValue(int argc, const ESValue *args)
{
  if (argc == 0 || args[0].isUndefined() || args[0].isNull())
    return newPlainObject();
  ESValue v = args[0];
  if (v.isObject())
    return v.object;
  wrapPrimitive(v);
  return v.object;
}

void ESContext::wrapPrimitive(ESValue &value)
{
  switch (value.tag) {
  case ES_BOOLEAN:
    value = ESValue::fromObject(newObject(booleanPrototype, booleanClass, value));
    break;
  case ES_NUMBER:
    value = ESValue::fromObject(newObject(numberPrototype, numberClass, value));
    break;
  case ES_STRING:
  case ES_ATOM:
    value = ESValue::fromObject(newObject(stringPrototype, stringClass, value));
    break;
  default:
    break;
  }
}

bool ESContext::isStringObject(const ESObject *o) const { return o->esClass == stringClass; }
bool ESContext::isNumberObject(const ESObject *o) const { return o->esClass == numberClass; }
bool ESContext::isBooleanObject(const ESObject *o) const { return o->esClass == booleanClass; }
bool ESContext::isDateObject(const ESObject *o) const { return o->esClass == dateClass; }
bool ESContext::isArrayObject(const ESObject *o) const { return o->esClass == arrayClass; }
bool ESContext::isErrorObject(const ESObject *o) const
{
  return o->esClass == static_cast<ESClass *>(errorClass);
}

void ESContext::throwError(ESObject *constructorFunction, const QString &message)
{
  ESValue argument = ESValue::fromText(message);
  ESObject *error = construct(constructorFunction, 1, &argument);
  addErrorPosition(error);
  throw ESException(ESValue::fromObject(error));
}

void ESContext::addErrorPosition(ESObject *error)
{
  const ESAtoms &atoms = esAtoms();
  if (error->hasOwnProperty(atoms.lineNumber))
    return;
  QString file = fileName;
  QStringList lines;
  if (currentCode && currentCode->source) {
    file = currentCode->source->fileName;
    lines = currentCode->source->lines;
  } else {
    lines = sourceText.split(QLatin1Char('\n'));
  }
  if (!file.isEmpty())
    error->esClass->put(this, error, atoms.fileName, ESValue::fromAtom(internAtom(file)));
  if (currentLine != 0 && currentLine <= uint32_t(lines.size())) {
    error->esClass->put(this, error, atoms.lineNumber, ESValue::fromNumber(currentLine));
    QString line = lines[int(currentLine) - 1];
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    error->esClass->put(this, error, atoms.sourceLine, ESValue::fromAtom(internAtom(line)));
  }
}

void ESContext::throwTypeError(const QString &message)
{
  throwError(typeErrorClass->constructor(), message);
}

void ESContext::throwRangeError(const QString &message)
{
  throwError(rangeErrorClass->constructor(), message);
}

void ESContext::throwPlainError(const QString &message)
{
  throwError(errorClass->constructor(), message);
}

void ESContext::stackOverflow()
{
  throw ESFatalError(QStringLiteral("virtual machine stack too small"));
}
