// The bytecode interpreter: the run loop, calls, construction, names and the
// operators.
#include "ESActivation.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESDisassembler.h"
#include "ESNativeArray.h"
#include "ESNativeError.h"
#include "ESNativeFunction.h"
#include "ESNativeBoolean.h"
#include "ESNativeNumber.h"
#include "ESNativeObject.h"
#include "ESNativeString.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <typeinfo>

namespace {

struct TypeNames
{
  ESValue undefined, object, boolean, number, string, function;
};

const TypeNames &typeNames()
{
  static const TypeNames names = {
    ESValue::fromAtom(internAtom(QStringLiteral("undefined"))), ESValue::fromAtom(internAtom(QStringLiteral("object"))),
    ESValue::fromAtom(internAtom(QStringLiteral("boolean"))),   ESValue::fromAtom(internAtom(QStringLiteral("number"))),
    ESValue::fromAtom(internAtom(QStringLiteral("string"))),    ESValue::fromAtom(internAtom(QStringLiteral("function"))),
  };
  return names;
}

ESValue addValues(ESContext *c, ESValue left, ESValue right)
{
  if (left.tag == ES_NUMBER && right.tag == ES_NUMBER)
    return ESValue::fromNumber(left.number + right.number);
  toPrimitive(c, right, ES_NOHINT);
  toPrimitive(c, left, ES_NOHINT);
  if (left.isString() || right.isString()) {
    if (left.isString() && right.isString()) {
      // Checked before the text is built, so that doubling a long text
      // fails before it allocates.
      c->checkMemory(size_t(left.text().size() + right.text().size()) * sizeof(QChar));
      return ESValue::fromText(left.text() + right.text());
    }
    QString l = toString(c, left), r = toString(c, right);
    c->checkMemory(size_t(l.size() + r.size()) * sizeof(QChar));
    return ESValue::fromText(l + r);
  }
  return ESValue::fromNumber(numberValue(c, left) + numberValue(c, right));
}

// left < right (or <= when orEqual); false when either side is NaN.
bool lessThan(ESContext *c, ESValue left, ESValue right, bool orEqual)
{
  if (left.tag == ES_NUMBER && right.tag == ES_NUMBER)
    return orEqual ? left.number <= right.number : left.number < right.number;
  toPrimitive(c, right, ES_NUMBER);
  toPrimitive(c, left, ES_NUMBER);
  if (left.isString() && right.isString()) {
    int r = QString::compare(left.text(), right.text());
    return orEqual ? r <= 0 : r < 0;
  }
  double r = numberValue(c, right);
  double l = numberValue(c, left);
  return orEqual ? l <= r : l < r;
}

bool looseEquals(ESContext *c, ESValue a, ESValue b)
{
  for (int round = 0; round < 8; round++) {
    int ta = a.tag == ES_ATOM ? ES_STRING : a.tag;
    int tb = b.tag == ES_ATOM ? ES_STRING : b.tag;
    if (ta == tb)
      break;
    if ((ta == ES_UNDEFINED && tb == ES_NULL) || (ta == ES_NULL && tb == ES_UNDEFINED))
      return true;
    if (ta == ES_NUMBER && tb == ES_STRING)
      toNumber(c, b);
    else if (ta == ES_STRING && tb == ES_NUMBER)
      toNumber(c, a);
    else if (ta == ES_BOOLEAN)
      toNumber(c, a);
    else if (tb == ES_BOOLEAN)
      toNumber(c, b);
    else if (ta == ES_OBJECT && (tb == ES_NUMBER || tb == ES_STRING))
      toPrimitive(c, a, ES_NOHINT);
    else if (tb == ES_OBJECT && (ta == ES_NUMBER || ta == ES_STRING))
      toPrimitive(c, b, ES_NOHINT);
    else
      return false;
  }
  return sameTypeEquals(a, b);
}

double arithmetic(ESContext *c, int op, const ESValue &left, const ESValue &right)
{
  double r = numberValue(c, right);
  double l = numberValue(c, left);
  switch (op) {
  case OP_SUB:
    return l - r;
  case OP_MUL:
    return l * r;
  case OP_DIV:
    return l / r;
  case OP_MOD:
    return std::fmod(l, r);
  default:
    break;
  }
  if (op == OP_USHR) {
    uint32_t lu = doubleToUint32(l);
    return double(lu >> (doubleToInt32(r) & 31));
  }
  int32_t li = doubleToInt32(l);
  int32_t ri = doubleToInt32(r);
  switch (op) {
  case OP_BITAND:
    return double(li & ri);
  case OP_BITOR:
    return double(li | ri);
  case OP_BITXOR:
    return double(li ^ ri);
  case OP_SHL:
    return double(int32_t(uint32_t(li) << (ri & 31)));
  case OP_SHR:
    return double(li >> (ri & 31));
  default:
    return 0;
  }
}

// The plain operator of a compound property assignment.
int plainOperator(int op)
{
  switch (op) {
  case OP_ADDX: return OP_ADD;
  case OP_SUBX: return OP_SUB;
  case OP_MULX: return OP_MUL;
  case OP_DIVX: return OP_DIV;
  case OP_MODX: return OP_MOD;
  case OP_BITANDX: return OP_BITAND;
  case OP_BITORX: return OP_BITOR;
  case OP_BITXORX: return OP_BITXOR;
  case OP_SHLX: return OP_SHL;
  case OP_SHRX: return OP_SHR;
  default: return OP_USHR;
  }
}

using Handler = ESHandler;

// Adds delta to a variable's value.  The conversion may run script code that
// grows the vector holding the variable, so the slot is found again after it.
template <typename Slot>
inline void increment(ESContext *c, Slot slot, double delta)
{
  ESValue &v = slot();
  if (v.tag == ES_NUMBER) {
    v.number += delta;
    return;
  }
  ESValue converted = v;
  toNumber(c, converted);
  converted.number += delta;
  slot() = converted;
}

} // namespace

ESValue ESContext::typeOf(const ESValue &value)
{
  const TypeNames &names = typeNames();
  switch (value.tag) {
  case ES_UNDEFINED:
    return names.undefined;
  case ES_NULL:
    return names.object;
  case ES_BOOLEAN:
    return names.boolean;
  case ES_NUMBER:
    return names.number;
  case ES_STRING:
  case ES_ATOM:
    return names.string;
  default:
    return value.object->callRecord ? names.function : names.object;
  }
}

ESObject *ESContext::lookupName(ESAtom *name, ESValue &value)
{
  for (ESObject *node = scopeChain; node; node = node->prototype) {
    ESObject *vo = node->value.object;
    if (vo->hasProperty(name)) {
      value = vo->esClass->get(this, vo, name);
      return vo;
    }
  }
  value = globalObject->esClass->get(this, globalObject, name);
  return globalObject;
}

void ESContext::assignName(ESAtom *name, const ESValue &value)
{
  for (ESObject *node = scopeChain; node; node = node->prototype) {
    ESObject *vo = node->value.object;
    if (vo->hasProperty(name)) {
      vo->esClass->put(this, vo, name, value);
      return;
    }
  }
  globalObject->esClass->put(this, globalObject, name, value);
}

bool ESContext::deleteName(ESAtom *name)
{
  for (ESObject *node = scopeChain; node; node = node->prototype) {
    ESObject *vo = node->value.object;
    if (vo->hasOwnProperty(name))
      return vo->deleteProperty(name);
  }
  return false;
}

ESObject *ESContext::makeClosure(ESCode *code)
{
  ESClosure *record = newClosure(code->parameterCount, code->localCount, code, scopeChain);
  ESObject *f = newFunctionObject(functionPrototype, record, record, functionClass);
  const ESAtoms &atoms = esAtoms();
  // As for functions made by the Function constructor: "length" and
  // "constructor" are not enumerated, so for-in lists only script properties.
  f->append(atoms.length, ES_READONLY | ES_DONTENUM | ES_DONTDELETE, ESValue::fromNumber(code->parameterCount));
  ESObject *prototype = newPlainObject();
  f->append(atoms.prototype, ES_DONTENUM, ESValue::fromObject(prototype));
  prototype->append(atoms.constructor, ES_DONTENUM, ESValue::fromObject(f));
  return f;
}

namespace {
// Restores the caller's frame when a call ends, normally or by an exception.
struct FrameGuard
{
  ESContext *c;
  int stackBase;
  int base;
  int argc;
  ESCode *code;
  // The caller's saved scope, this and code, and the called function, stay
  // reachable while the call runs; a native call holds off the collector.
  ESFrameRoots roots;
  bool native;
  FrameGuard(ESContext *c, int stackBase, int base, int argc, ESObject *scope, ESObject *thisObject, ESCode *code,
             ESObject *function, bool native)
      : c(c), stackBase(stackBase), base(base), argc(argc), code(code), native(native)
  {
    roots.previous = c->frameRoots;
    roots.function = function;
    roots.scope = scope;
    roots.thisObject = thisObject;
    roots.code = code;
    c->frameRoots = &roots;
    if (native)
      c->enterNative();
  }
  ~FrameGuard()
  {
    if (native)
      c->leaveNative();
    c->frameRoots = roots.previous;
    c->popTo(stackBase);
    c->frameBase = base;
    c->frameArgc = argc;
    c->scopeChain = roots.scope;
    c->thisObject = roots.thisObject;
    c->currentCode = code;
    c->callDepth--;
  }
};

// Native code runs: no collection while it may hold values of its own.
struct NativeGuard
{
  explicit NativeGuard(ESContext *c) : c(c) { c->enterNative(); }
  ~NativeGuard() { c->leaveNative(); }
  ESContext *c;
};
} // namespace

void ESContext::callFunction(ESObject *f, ESObject *thisObj, int argc)
{
  executeCall(f, thisObj, argc, "can only call function objects");
}

void ESContext::tooManyArguments()
{
  throwRangeError(QStringLiteral("too many arguments in a call (at most %1)").arg(maximumArguments));
}

void ESContext::executeCall(ESObject *f, ESObject *thisObj, int argc, const char *notCallable)
{
  if (argc > maximumArguments)
    tooManyArguments();
  if (callDepth >= maxCallDepth)
    stackOverflow();
  ESClosure *record = f->callRecord;
  if (!record)
    throwTypeError(QString::fromLatin1(notCallable));
  const int base = stackTop - argc;
  while (argc < record->parameterCount) {
    push(ESValue());
    argc++;
  }
  ESCode *code = record->code;
  if (!code) {
    if (argc == 0)
      push(ESValue());
    FrameGuard guard(this, base, frameBase, frameArgc, scopeChain, thisObject, currentCode, f, true);
    callDepth++;
    if (f->methodIndex >= 0)
      f->esClass->call(this, f, thisObj, argc, &stack[base]);
    else
      stack[base] = ESValue();
    accumulator = std::move(stack[base]);
    return;
  }
  FrameGuard guard(this, base, frameBase, frameArgc, scopeChain, thisObject, currentCode, f, false);
  callDepth++;
  frameBase = base;
  frameArgc = argc;
  scopeChain = record->scope;
  if (code->needsActivation) {
    ESObject *activation = newObject(nullptr, activationClass);
    std::vector<ESProperty> &props = activation->properties;
    props.reserve(size_t(argc + record->localCount) + 1);
    const std::vector<ESProperty> &declared = code->declaredNames;
    int parameters = std::min<int>(code->parameterCount, int(declared.size()));
    for (int i = 0; i < parameters; i++)
      activation->append(declared[size_t(i)].name, declared[size_t(i)].flags, stack[base + i]);
    for (int i = parameters; i < argc; i++)
      activation->append(nullptr, ES_DONTENUM, stack[base + i]);
    for (size_t i = size_t(parameters); i < declared.size(); i++)
      activation->append(declared[i].name, declared[i].flags, ESValue());
    ESObject *node = newObject(scopeChain, nullptr, ESValue::fromObject(activation));
    scopeChain = node;
  } else {
    for (int i = 0; i < record->localCount; i++)
      push(ESValue());
  }
  thisObject = thisObj;
  run(code);
}

ESValue ESContext::callValue(ESObject *f, ESObject *thisObj, int argc, const ESValue *args)
{
  return callFromNative(f, thisObj, argc, args, false);
}

ESValue ESContext::callValueCollecting(ESObject *f, ESObject *thisObj, int argc, const ESValue *args)
{
  return callFromNative(f, thisObj, argc, args, true);
}

ESValue ESContext::callFromNative(ESObject *f, ESObject *thisObj, int argc, const ESValue *args, bool collecting)
{
  if (stackTop + argc + 1 > stackCapacity)
    stackOverflow();
  const int savedTop = stackTop;
  // The saved accumulator and the arguments are on the stack, the function
  // in its call's roots and this in the this register while the call runs.
  push(accumulator);
  for (int i = 0; i < argc; i++)
    push(args[i]);
  if (!collecting)
    enterNative();
  struct Leave
  {
    ESContext *c;
    bool native;
    ~Leave()
    {
      if (native)
        c->leaveNative();
    }
  } leave{this, !collecting};
  try {
    callFunction(f, thisObj, argc);
  } catch (const std::bad_alloc &) {
    accumulator = stack[savedTop];
    popTo(savedTop);
    outOfMemory();
  } catch (...) {
    // The caller's accumulator and stack survive a failed call too.
    accumulator = stack[savedTop];
    popTo(savedTop);
    throw;
  }
  ESValue result = std::move(accumulator);
  accumulator = pop();
  return result;
}

ESObject *ESContext::construct(ESObject *f, int argc, ESValue *args, bool fromScript)
{
  ESObject *result;
  if (f->esClass && f->methodIndex >= 0) {
    NativeGuard native(this);
    result = f->esClass->construct(this, f, argc, args);
  } else {
    ESValue p = f->esClass->get(this, f, esAtoms().prototype);
    ESObject *prototype = p.isObject() ? p.object : objectPrototype;
    ESObject *object = newObject(prototype, objectClass);
    // Called by the interpreter, the new object is the call's this and the
    // function is in its roots: a script constructor may collect like any
    // script function.
    ESValue r = fromScript ? callValueCollecting(f, object, argc, args) : callValue(f, object, argc, args);
    result = r.isObject() ? r.object : object;
  }
  if (!result)
    throwPlainError(toString(this, f->value) + QStringLiteral(" failed to generate an object"));
  return result;
}

// Lends a wrapper object for a primitive `this` and takes it back after the
// call, also when the call ends with an exception.
struct ScratchWrapper
{
  ESContext *c;
  ESObject *object;
  ScratchWrapper(ESContext *context, ESObject *prototype, ESClass *cls, const ESValue &value) : c(context)
  {
    if (c->scratchWrappers.empty()) {
      object = c->newObject(prototype, cls);
    } else {
      object = c->scratchWrappers.back();
      c->scratchWrappers.pop_back();
      object->prototype = prototype;
      object->esClass = cls;
    }
    object->value = value;
  }
  ~ScratchWrapper()
  {
    object->value = ESValue();
    c->scratchWrappers.push_back(object);
  }
};

namespace {
// An index key: a number that is an array index, or such a name.
inline bool indexKey(const ESValue &key, uint32_t &index)
{
  if (key.tag == ES_NUMBER) {
    double d = key.number;
    if (d >= 0 && d <= 2147483646.0) {
      index = uint32_t(d);
      return double(index) == d;
    }
    return false;
  }
  if (key.tag == ES_ATOM && key.atom->arrayIndex >= 0) {
    index = uint32_t(key.atom->arrayIndex);
    return true;
  }
  return false;
}

// The key of a computed property access: an index without its atom, or a
// name.
struct ElementKey
{
  uint32_t index = 0;
  ESAtom *atom = nullptr;
  ElementKey(ESContext *c, const ESValue &key)
  {
    if (!indexKey(key, index))
      atom = toAtom(c, key);
  }
  ESValue get(ESContext *c, ESObject *o) const { return atom ? o->esClass->get(c, o, atom) : c->getIndex(o, index); }
  void put(ESContext *c, ESObject *o, const ESValue &v) const
  {
    if (atom)
      o->esClass->put(c, o, atom, v);
    else
      c->putIndex(o, index, v);
  }
};

// The target of a jump (with the high half a WIDE before it gave), and the
// offset after a jump not taken; both end the WIDE's effect.
inline int takeTarget(int &high, int low)
{
  int target = high | low;
  high = 0;
  return target;
}
inline int skipJump(int &high, int pc)
{
  high = 0;
  return pc + 3;
}
} // namespace

void ESContext::run(ESCode *code)
{
  ESCode *const savedCode = currentCode;
  currentCode = code;
  std::vector<Handler> handlers;
  struct CodeGuard
  {
    ESContext *c;
    ESCode *code;
    ESFrameRoots roots;
    bool linked;
    ~CodeGuard()
    {
      c->currentCode = code;
      if (linked)
        c->frameRoots = roots.previous;
    }
  } codeGuard{this, savedCode, ESFrameRoots(), false};

  const uint8_t *bytes = code->code.data();
  const int length = code->length();
  const int32_t *lineTable = code->lines.data();
  int pc = 0;
  int jumpHigh = 0;  // set by WIDE for the jump after it
  ESValue &acc = accumulator;

#define OPERAND(k) ((int(bytes[pc + 1 + 2 * (k)]) << 8) | bytes[pc + 2 + 2 * (k)])
#define OBJECT_OF(v) (((v).tag == ES_OBJECT) ? (v).object : (toObject(this, v), (v).object))

  // A plain context's check always answers true: only a derived context,
  // which may override it, is asked.
  const bool polled = typeid(*this) != typeid(ESContext);

  for (;;) {
    try {
      for (;;) {
        if (stopRequested || (polled && !keepRunning())) {
          stopRequested = true;
          return;
        }
        // Between instructions every value is in the registers, on the
        // stack or in the frames' roots.
        if (collectionDue())
          collectGarbage();
        if (pc >= length)
          return;
        currentLine = uint32_t(lineTable[pc]);
        const int op = bytes[pc];
        switch (op) {
        case OP_NUM:
          push(acc);
          acc = ESValue::fromNumber(code->numbers[size_t(OPERAND(0))]);
          pc += 3;
          break;
        case OP_NUM_0: case OP_NUM_1: case OP_NUM_2: case OP_NUM_3: case OP_NUM_4:
          push(acc);
          acc = ESValue::fromNumber(op - OP_NUM_0);
          pc++;
          break;
        case OP_NUM_M1:
          push(acc);
          acc = ESValue::fromNumber(-1);
          pc++;
          break;
        case OP_NULL:
          push(acc);
          acc = esNull;
          pc++;
          break;
        case OP_TRUE:
          push(acc);
          acc = esTrue;
          pc++;
          break;
        case OP_FALSE:
          push(acc);
          acc = esFalse;
          pc++;
          break;
        case OP_UNDEFINED:
          push(acc);
          acc = ESValue();
          pc++;
          break;
        case OP_THIS:
          push(acc);
          acc = ESValue::fromObject(thisObject);
          pc++;
          break;
        case OP_STR:
          push(acc);
          acc = ESValue::fromAtom(code->atoms[size_t(OPERAND(0))]);
          pc += 3;
          break;
        case OP_NEW:
        case OP_NEWA: {
          int n = op == OP_NEWA ? OPERAND(0) : 0;
          if (!acc.isObject() || !acc.object->constructRecord)
            throwTypeError(QStringLiteral("new must be given a constructor object"));
          if (n > maximumArguments)
            tooManyArguments();
          ESObject *f = acc.object;
          int base = stackTop - n;
          ESObject *o = construct(f, n, &stack[base], true);
          popTo(base);
          acc = ESValue::fromObject(o);
          pc += op == OP_NEWA ? 3 : 1;
          break;
        }
        case OP_DROP:
          acc = pop();
          pc++;
          break;
        case OP_DUP:
          push(acc);
          pc++;
          break;
        case OP_VOID:
          acc = ESValue();
          pc++;
          break;
        case OP_TYPEOF:
          acc = typeOf(acc);
          pc++;
          break;
        case OP_ENUM: {
          ESObject *o = OBJECT_OF(acc);
          // The order of the names: index keys by their number, then the
          // other names by their atoms' creation.
          std::vector<std::pair<int64_t, ESAtom *>> names;
          for (ESObject *p = o; p; p = p->prototype) {
            for (size_t i = 0; i < p->elements.size(); i++)
              if (p->elements[i].tag != ES_HOLE)
                names.emplace_back(int64_t(i), nullptr);
            for (const ESProperty &prop : p->properties)
              if (prop.name && !(prop.flags & ES_DONTENUM))
                names.emplace_back(prop.name->arrayIndex >= 0 ? int64_t(prop.name->arrayIndex)
                                                              : (int64_t(1) << 31) + prop.name->number,
                                   prop.name);
          }
          std::stable_sort(names.begin(), names.end(),
                           [](const std::pair<int64_t, ESAtom *> &a, const std::pair<int64_t, ESAtom *> &b) {
                             return a.first < b.first;
                           });
          names.erase(std::unique(names.begin(), names.end(),
                                  [](const std::pair<int64_t, ESAtom *> &a, const std::pair<int64_t, ESAtom *> &b) {
                                    return a.first == b.first;
                                  }),
                      names.end());
          ESObject *e = newPlainObject();
          reserveMemory(names.size() * sizeof(ESValue));
          e->elements.reserve(names.size());
          for (auto &entry : names)
            e->elements.push_back(ESValue::fromAtom(entry.second ? entry.second : indexAtom(uint32_t(entry.first))));
          const ESAtoms &atoms = esAtoms();
          e->append(atoms.index, 0, ESValue::fromNumber(0));
          e->append(atoms.length, 0, ESValue::fromNumber(double(names.size())));
          acc = ESValue::fromObject(e);
          pc++;
          break;
        }
        case OP_NEXT: {
          if (!acc.isObject())
            throw ESFatalError(QStringLiteral("tos isn't a property object"));
          ESObject *e = acc.object;
          const ESAtoms &atoms = esAtoms();
          double index = numberValue(this, e->esClass->get(this, e, atoms.index));
          double count = numberValue(this, e->esClass->get(this, e, atoms.length));
          if (index < count) {
            e->esClass->put(this, e, atoms.index, ESValue::fromNumber(index + 1));
            acc = getIndex(e, uint32_t(index));
            pc = takeTarget(jumpHigh, OPERAND(0));
          } else {
            acc = pop();
            pc = skipJump(jumpHigh, pc);
          }
          break;
        }
        case OP_CLOSURE:
          push(acc);
          acc = ESValue::fromObject(makeClosure(code->functions[size_t(OPERAND(0))]));
          pc += 3;
          break;
        case OP_MKARRAY: {
          int n = OPERAND(0);
          push(acc);
          int base = stackTop - n;
          ESObject *array = newArray(n, &stack[base]);
          popTo(base);
          acc = ESValue::fromObject(array);
          pc += 3;
          break;
        }
        case OP_NEWOBJ:
          push(acc);
          acc = ESValue::fromObject(newPlainObject());
          pc++;
          break;
        case OP_WITH: {
          ESObject *o = OBJECT_OF(acc);
          scopeChain = newObject(scopeChain, nullptr, ESValue::fromObject(o));
          acc = pop();
          pc++;
          break;
        }
        case OP_ENDWITH:
          if (scopeChain)
            scopeChain = scopeChain->prototype;
          pc++;
          break;
        case OP_INITF: {
          ESValue target = pop();
          ESObject *o = target.object;
          o->esClass->put(this, o, code->atoms[size_t(OPERAND(0))], acc);
          acc = std::move(target);
          pc += 3;
          break;
        }
        case OP_CALLW: {
          int n = OPERAND(1);
          push(acc);
          ESValue f;
          ESObject *found = lookupName(code->atoms[size_t(OPERAND(0))], f);
          if (found->esClass == activationClass)
            found = globalObject;
          if (!f.isObject())
            throwTypeError(QStringLiteral("not a function object"));
          executeCall(f.object, found, n, "not a function object");
          pc += 5;
          break;
        }
        case OP_CALLF: {
          int n = OPERAND(1);
          if (acc.tag == ES_STRING || acc.tag == ES_ATOM || acc.tag == ES_NUMBER || acc.tag == ES_BOOLEAN) {
            ESObject *prototype;
            ESClass *cls;
            if (acc.tag == ES_NUMBER) {
              prototype = numberPrototype;
              cls = numberClass;
            } else if (acc.tag == ES_BOOLEAN) {
              prototype = booleanPrototype;
              cls = booleanClass;
            } else {
              prototype = stringPrototype;
              cls = stringClass;
            }
            ESValue f = prototype->esClass->get(this, prototype, code->atoms[size_t(OPERAND(0))]);
            if (f.isObject() && f.object->callRecord && !f.object->callRecord->code && f.object->esClass == cls &&
                f.object->methodIndex >= 0) {
              ScratchWrapper wrapper(this, prototype, cls, acc);
              executeCall(f.object, wrapper.object, n, "not a function object");
              pc += 5;
              break;
            }
          }
          ESObject *o = OBJECT_OF(acc);
          ESValue f = o->esClass->get(this, o, code->atoms[size_t(OPERAND(0))]);
          if (!f.isObject())
            throwTypeError(QStringLiteral("not a function object"));
          executeCall(f.object, o, n, "not a function object");
          pc += 5;
          break;
        }
        case OP_CALLG: case OP_CALLA: case OP_CALLAM: case OP_CALLL: case OP_CALLLM: {
          int index = OPERAND(0);
          int n = OPERAND(1);
          push(acc);
          ESValue f;
          switch (op) {
          case OP_CALLG: f = globalObject->properties[size_t(index)].value; break;
          case OP_CALLA: f = stack[frameBase + index]; break;
          case OP_CALLL: f = stack[frameBase + frameArgc + index]; break;
          case OP_CALLAM: f = scopeChain->value.object->properties[size_t(index)].value; break;
          default: f = scopeChain->value.object->properties[size_t(frameArgc + index)].value; break;
          }
          if (!f.isObject())
            throwTypeError(QStringLiteral("not a function object"));
          executeCall(f.object, globalObject, n, "not a function object");
          pc += 5;
          break;
        }
        case OP_CALLX: {
          int n = OPERAND(0);
          ESAtom *key = toAtom(this, acc);
          acc = pop();
          ESObject *o = OBJECT_OF(acc);
          ESValue f = o->esClass->get(this, o, key);
          if (!f.isObject())
            throwTypeError(QStringLiteral("not a function object"));
          executeCall(f.object, o, n, "not a function object");
          pc += 3;
          break;
        }
        case OP_CALLV: {
          int n = OPERAND(0);
          if (!acc.isObject())
            throwTypeError(QStringLiteral("not a function object"));
          ESObject *f = acc.object;
          executeCall(f, globalObject, n, "not a function object");
          pc += 3;
          break;
        }
        case OP_GETW: {
          push(acc);
          ESValue v;
          lookupName(code->atoms[size_t(OPERAND(0))], v);
          acc = std::move(v);
          pc += 3;
          break;
        }
        case OP_GETF: {
          ESAtom *name = code->atoms[size_t(OPERAND(0))];
          if (acc.isString() && name == esAtoms().length) {
            acc = ESValue::fromNumber(acc.text().size());
          } else {
            ESObject *o = OBJECT_OF(acc);
            acc = o->esClass->get(this, o, name);
          }
          pc += 3;
          break;
        }
        case OP_GETG:
          push(acc);
          acc = globalObject->properties[size_t(OPERAND(0))].value;
          pc += 3;
          break;
        case OP_GETA:
          push(acc);
          acc = stack[frameBase + OPERAND(0)];
          pc += 3;
          break;
        case OP_GETL:
          push(acc);
          acc = stack[frameBase + frameArgc + OPERAND(0)];
          pc += 3;
          break;
        case OP_GETAM:
          push(acc);
          acc = scopeChain->value.object->properties[size_t(OPERAND(0))].value;
          pc += 3;
          break;
        case OP_GETLM:
          push(acc);
          acc = scopeChain->value.object->properties[size_t(frameArgc + OPERAND(0))].value;
          pc += 3;
          break;
        case OP_GETX: {
          uint32_t index;
          if (indexKey(acc, index) && stack[stackTop - 1].tag == ES_OBJECT) {
            ESObject *o = stack[stackTop - 1].object;
            const ESValue *v = o->ownElement(index);
            acc = v ? *v : getIndex(o, index);
            popTo(stackTop - 1);
            pc++;
            break;
          }
          ESAtom *key = toAtom(this, acc);
          ESValue target = pop();
          if (target.isString() && key == esAtoms().length) {
            acc = ESValue::fromNumber(target.text().size());
          } else {
            ESObject *o = OBJECT_OF(target);
            acc = o->esClass->get(this, o, key);
          }
          pc++;
          break;
        }
        case OP_PUTW:
          assignName(code->atoms[size_t(OPERAND(0))], acc);
          acc = pop();
          pc += 3;
          break;
        case OP_PUTF: {
          ESObject *o = OBJECT_OF(acc);
          ESValue value = pop();
          o->esClass->put(this, o, code->atoms[size_t(OPERAND(0))], value);
          acc = pop();
          pc += 3;
          break;
        }
        case OP_PUTG:
          globalObject->properties[size_t(OPERAND(0))].value = acc;
          acc = pop();
          pc += 3;
          break;
        case OP_PUTA:
          stack[frameBase + OPERAND(0)] = acc;
          acc = pop();
          pc += 3;
          break;
        case OP_PUTL:
          stack[frameBase + frameArgc + OPERAND(0)] = acc;
          acc = pop();
          pc += 3;
          break;
        case OP_PUTAM:
          scopeChain->value.object->properties[size_t(OPERAND(0))].value = acc;
          acc = pop();
          pc += 3;
          break;
        case OP_PUTLM:
          scopeChain->value.object->properties[size_t(frameArgc + OPERAND(0))].value = acc;
          acc = pop();
          pc += 3;
          break;
        case OP_PUTX: {
          uint32_t index;
          if (indexKey(acc, index) && stack[stackTop - 1].tag == ES_OBJECT) {
            ESObject *o = stack[stackTop - 1].object;
            if (index < o->elements.size() && o->elements[index].tag != ES_HOLE && o->esClass == static_cast<ESClass *>(arrayClass))
              o->elements[index] = stack[stackTop - 2];
            else
              putIndex(o, index, stack[stackTop - 2]);
            stack[--stackTop] = ESValue();
            stack[--stackTop] = ESValue();
            acc = pop();
            pc++;
            break;
          }
          ESAtom *key = toAtom(this, acc);
          ESValue target = pop();
          ESObject *o = OBJECT_OF(target);
          ESValue value = pop();
          o->esClass->put(this, o, key, value);
          acc = pop();
          pc++;
          break;
        }
        case OP_ADD: {
          ESValue left = pop();
          if (left.tag == ES_NUMBER && acc.tag == ES_NUMBER)
            acc.number = left.number + acc.number;
          else
            acc = addValues(this, std::move(left), std::move(acc));
          pc++;
          break;
        }
        case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_BITAND: case OP_BITOR: case OP_BITXOR:
        case OP_SHL: case OP_SHR: case OP_USHR: {
          ESValue left = pop();
          if (op == OP_SUB && left.tag == ES_NUMBER && acc.tag == ES_NUMBER)
            acc.number = left.number - acc.number;
          else if (op == OP_MUL && left.tag == ES_NUMBER && acc.tag == ES_NUMBER)
            acc.number = left.number * acc.number;
          else
            acc = ESValue::fromNumber(arithmetic(this, op, left, acc));
          pc++;
          break;
        }
        case OP_ADDX: case OP_SUBX: case OP_MULX: case OP_DIVX: case OP_MODX: case OP_BITANDX: case OP_BITORX:
        case OP_BITXORX: case OP_SHLX: case OP_SHRX: case OP_USHRX: {
          ElementKey key(this, acc);
          ESValue target = pop();
          ESObject *o = OBJECT_OF(target);
          ESValue old = key.get(this, o);
          ESValue value = pop();
          int plain = plainOperator(op);
          if (plain == OP_ADD)
            acc = addValues(this, old, value);
          else
            acc = ESValue::fromNumber(arithmetic(this, plain, old, value));
          key.put(this, o, acc);
          pc++;
          break;
        }
        case OP_INCG: case OP_DECG: {
          const size_t slot = size_t(OPERAND(0));
          increment(this, [&]() -> ESValue & { return globalObject->properties[slot].value; }, op == OP_INCG ? 1 : -1);
          pc += 3;
          break;
        }
        case OP_INCA: case OP_DECA: {
          const int slot = frameBase + OPERAND(0);
          increment(this, [&]() -> ESValue & { return stack[slot]; }, op == OP_INCA ? 1 : -1);
          pc += 3;
          break;
        }
        case OP_INCL: case OP_DECL: {
          const int slot = frameBase + frameArgc + OPERAND(0);
          increment(this, [&]() -> ESValue & { return stack[slot]; }, op == OP_INCL ? 1 : -1);
          pc += 3;
          break;
        }
        case OP_INCM: case OP_DECAM: case OP_INCLM: case OP_DECLM: {
          ESObject *activation = scopeChain->value.object;
          const size_t slot = size_t(OPERAND(0) + ((op == OP_INCLM || op == OP_DECLM) ? frameArgc : 0));
          increment(this, [&]() -> ESValue & { return activation->properties[slot].value; },
                    (op == OP_INCM || op == OP_INCLM) ? 1 : -1);
          pc += 3;
          break;
        }
        case OP_PREINCX: case OP_POSTINCX: case OP_PREDECX: case OP_POSTDECX: {
          ESAtom *name = toAtom(this, acc);
          ESValue v;
          lookupName(name, v);
          double old = numberValue(this, v);
          double now = old + ((op == OP_PREINCX || op == OP_POSTINCX) ? 1 : -1);
          assignName(name, ESValue::fromNumber(now));
          acc = ESValue::fromNumber((op == OP_PREINCX || op == OP_PREDECX) ? now : old);
          pc++;
          break;
        }
        case OP_INCX: case OP_DECX: case OP_POSTINCXP: case OP_POSTDECXP: {
          ElementKey key(this, acc);
          ESValue target = pop();
          ESObject *o = OBJECT_OF(target);
          double old = numberValue(this, key.get(this, o));
          double now = old + ((op == OP_INCX || op == OP_POSTINCXP) ? 1 : -1);
          key.put(this, o, ESValue::fromNumber(now));
          acc = ESValue::fromNumber((op == OP_INCX || op == OP_DECX) ? now : old);
          pc++;
          break;
        }
        case OP_DELETEW:
          push(acc);
          acc = ESValue::fromBool(deleteName(code->atoms[size_t(OPERAND(0))]));
          pc += 3;
          break;
        case OP_DELETEX: {
          uint32_t index;
          bool byIndex = indexKey(acc, index);
          ESAtom *key = byIndex ? nullptr : toAtom(this, acc);
          ESValue target = pop();
          ESObject *o = OBJECT_OF(target);
          acc = ESValue::fromBool(byIndex ? o->deleteIndex(index) : o->deleteProperty(key));
          pc++;
          break;
        }
        case OP_LT: case OP_LE: {
          ESValue left = pop();
          acc = ESValue::fromBool(lessThan(this, std::move(left), std::move(acc), op == OP_LE));
          pc++;
          break;
        }
        case OP_EQ: case OP_NE: {
          ESValue left = pop();
          bool eq = looseEquals(this, std::move(left), acc);
          acc = ESValue::fromBool(op == OP_EQ ? eq : !eq);
          pc++;
          break;
        }
        case OP_IDENTITY: case OP_NIDENTITY: {
          ESValue left = pop();
          bool eq = strictEquals(this, acc, left);
          acc = ESValue::fromBool(op == OP_IDENTITY ? eq : !eq);
          pc++;
          break;
        }
        case OP_LOGNOT:
          acc = ESValue::fromBool(!toBoolean(acc));
          pc++;
          break;
        case OP_BITNOT:
          acc = ESValue::fromNumber(double(~toInt32(this, acc)));
          pc++;
          break;
        case OP_POS:
          toNumber(this, acc);
          pc++;
          break;
        case OP_NEG:
          toNumber(this, acc);
          acc.number = -acc.number;
          pc++;
          break;
        case OP_LOGAND:
          if (toBoolean(acc)) {
            acc = pop();
            pc = skipJump(jumpHigh, pc);
          } else {
            pc = takeTarget(jumpHigh, OPERAND(0));
          }
          break;
        case OP_LOGOR:
          if (toBoolean(acc)) {
            pc = takeTarget(jumpHigh, OPERAND(0));
          } else {
            acc = pop();
            pc = skipJump(jumpHigh, pc);
          }
          break;
        case OP_J:
          pc = takeTarget(jumpHigh, OPERAND(0));
          break;
        case OP_JT: case OP_JF: {
          bool b = toBoolean(acc);
          acc = pop();
          if (b == (op == OP_JT))
            pc = takeTarget(jumpHigh, OPERAND(0));
          else
            pc = skipJump(jumpHigh, pc);
          break;
        }
        case OP_JT_DROP:
          if (toBoolean(acc)) {
            pop();
            acc = pop();
            pc = takeTarget(jumpHigh, OPERAND(0));
          } else {
            acc = pop();
            pc = skipJump(jumpHigh, pc);
          }
          break;
        case OP_JLT: {
          ESValue left = pop();
          bool b;
          if (left.tag == ES_NUMBER && acc.tag == ES_NUMBER)
            b = left.number < acc.number;
          else
            b = lessThan(this, std::move(left), acc, false);
          acc = pop();
          if (b)
            pc = takeTarget(jumpHigh, OPERAND(0));
          else
            pc = skipJump(jumpHigh, pc);
          break;
        }
        case OP_WIDE:
          // The high half of the target of the jump that follows.
          jumpHigh = OPERAND(0) << 16;
          pc += 3;
          break;
        case OP_RET:
          return;
        case OP_RETU:
          push(acc);
          acc = ESValue();
          return;
        case OP_TRY:
          // The handlers' saved values are roots once there are any.
          if (!codeGuard.linked) {
            codeGuard.roots.previous = frameRoots;
            codeGuard.roots.handlers = &handlers;
            frameRoots = &codeGuard.roots;
            codeGuard.linked = true;
          }
          handlers.push_back(Handler{takeTarget(jumpHigh, OPERAND(0)), stackTop, scopeChain, acc});
          pc += 3;
          break;
        case OP_ENDTRY:
          if (!handlers.empty())
            handlers.pop_back();
          pc++;
          break;
        case OP_THROW:
          if (acc.isObject() && acc.object->esClass == static_cast<ESClass *>(errorClass))
            addErrorPosition(acc.object);
          throw ESException(acc);
        case OP_CATCHSCOPE: {
          ESObject *o = newObject(nullptr, objectClass);
          o->append(code->atoms[size_t(OPERAND(0))], ES_DONTDELETE, acc);
          scopeChain = newObject(scopeChain, nullptr, ESValue::fromObject(o));
          acc = pop();
          pc += 3;
          break;
        }
        default:
          dumpCode(this, code);
          throwTypeError(QStringLiteral("??"));
        }
      }
    } catch (ESException &e) {
      if (handlers.empty())
        throw;
      Handler h = std::move(handlers.back());
      handlers.pop_back();
      popTo(h.stackTop);
      scopeChain = h.scope;
      push(h.accumulator);
      acc = e.value;
      pc = h.target;
    }
  }
#undef OPERAND
#undef OBJECT_OF
}
