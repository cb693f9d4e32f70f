#pragma once

#include <QString>
#include <cstdint>
#include <utility>

class ESObject;

// An interned name: one per distinct text, compared by pointer identity and
// never freed before the program ends.
struct ESAtom
{
  int number;
  QString text;
  // The array index the text names (its canonical decimal form, at most
  // 2147483646), or -1.
  int32_t arrayIndex;
};

// A string that is not interned: long results of concatenation and of string
// methods.  Reference counted by the values that hold it.
struct ESString
{
  int references;
  QString text;
};

enum ESTag : int32_t
{
  ES_UNDEFINED = 0,
  ES_NULL = 1,
  ES_BOOLEAN = 2,
  ES_NUMBER = 3,
  ES_STRING = 4,
  ES_OBJECT = 5,
  ES_NOHINT = 6,  // never a value's tag: "no preferred type" for toPrimitive
  ES_ATOM = 7,
  ES_HOLE = 8  // never a value's tag: an absent element in an array's dense storage
};

// The script value: a tag and a payload.  Copying a value of tag 4 counts a
// reference to its string; every other value is copied as plain bits.
class ESValue
{
public:
  int32_t tag;
  union {
    double number;
    ESString *string;
    ESObject *object;
    ESAtom *atom;
  };

  ESValue() : tag(ES_UNDEFINED), number(0) {}
  ESValue(const ESValue &o) : tag(o.tag), number(o.number)
  {
    if (tag == ES_STRING)
      ++string->references;
  }
  ESValue(ESValue &&o) noexcept : tag(o.tag), number(o.number) { o.tag = ES_UNDEFINED; }
  ~ESValue()
  {
    if (tag == ES_STRING)
      release();
  }
  ESValue &operator=(const ESValue &o)
  {
    if (o.tag == ES_STRING)
      ++o.string->references;
    if (tag == ES_STRING)
      release();
    tag = o.tag;
    number = o.number;
    return *this;
  }
  ESValue &operator=(ESValue &&o) noexcept
  {
    if (this != &o) {
      if (tag == ES_STRING)
        release();
      tag = o.tag;
      number = o.number;
      o.tag = ES_UNDEFINED;
    }
    return *this;
  }

  static ESValue undefinedValue() { return ESValue(); }
  static ESValue nullValue()
  {
    ESValue v;
    v.tag = ES_NULL;
    return v;
  }
  static ESValue fromBool(bool b)
  {
    ESValue v;
    v.tag = ES_BOOLEAN;
    v.number = b ? 1.0 : 0.0;
    return v;
  }
  static ESValue fromNumber(double d)
  {
    ESValue v;
    v.tag = ES_NUMBER;
    v.number = d;
    return v;
  }
  static ESValue fromObject(ESObject *o)
  {
    ESValue v;
    v.tag = ES_OBJECT;
    v.object = o;
    return v;
  }
  static ESValue hole()
  {
    ESValue v;
    v.tag = ES_HOLE;
    return v;
  }
  static ESValue fromAtom(ESAtom *a)
  {
    ESValue v;
    v.tag = ES_ATOM;
    v.atom = a;
    return v;
  }
  // A string result: the empty text and single characters are atoms, other
  // texts reference-counted strings, so that a string lives only as long as
  // the values that hold it.
  static ESValue fromText(const QString &text);
  // A tag-4 string that lives as long as the program.
  static ESValue fromPermanentString(const QString &text);

  bool isUndefined() const { return tag == ES_UNDEFINED; }
  bool isNull() const { return tag == ES_NULL; }
  bool isNumber() const { return tag == ES_NUMBER; }
  bool isBoolean() const { return tag == ES_BOOLEAN; }
  bool isString() const { return tag == ES_STRING || tag == ES_ATOM; }
  bool isObject() const { return tag == ES_OBJECT; }
  // The text of a string or atom value (callers check isString first).
  const QString &text() const { return tag == ES_ATOM ? atom->text : string->text; }

private:
  void release()
  {
    if (--string->references == 0)
      destroyString(string);
  }
  static void destroyString(ESString *string);
};

// Bytes held in this thread by strings that are alive and by atoms (which
// live as long as the program); part of every context's memory use.
size_t esSharedMemory();
// Called for every string made: raises the running context's "out of
// memory" error when the string would pass its budget.
void esReserveStringMemory(size_t bytes);

// The process-wide atom table.
ESAtom *internAtom(const QString &text);
ESAtom *atomByNumber(int number);
int atomCount();
// The atom of an index's decimal text; 0-99 come from a table made at start-up.
ESAtom *indexAtom(uint32_t index);
ESAtom *signedIndexAtom(int32_t index);
// The atom of a text of one character (cached per character).
ESAtom *characterAtom(char16_t character);
// The atom of an index's decimal text when one exists, else null (then no
// object has a property of that name).
ESAtom *existingIndexAtom(uint32_t index);

// The shared constants.
extern const ESValue esUndefined;
extern const ESValue esNull;
extern const ESValue esTrue;
extern const ESValue esFalse;
extern const ESValue esNaN;
extern const ESValue esInfinity;
