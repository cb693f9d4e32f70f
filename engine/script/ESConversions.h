#pragma once

#include "ESValue.h"

#include <QString>
#include <cstdint>

class ESContext;

// The conversions every part of the engine uses.  They take the context since
// converting an object may run script code or raise script errors.
bool toBoolean(const ESValue &value);
void toNumber(ESContext *context, ESValue &value);
double numberValue(ESContext *context, const ESValue &value);
double toInteger(ESContext *context, const ESValue &value);
int32_t toInt32(ESContext *context, const ESValue &value);
uint32_t toUint32(ESContext *context, const ESValue &value);
uint16_t toUint16(ESContext *context, const ESValue &value);
uint8_t toUint8(ESContext *context, const ESValue &value);
int32_t doubleToInt32(double n);
uint32_t doubleToUint32(double n);
QString toString(ESContext *context, const ESValue &value, int radix = 10);
// The text of a number: integral values in the radix, others with 6
// significant digits.
QString numberToString(double n, int radix = 10);
// hint: ES_NUMBER, ES_STRING or ES_NOHINT.
void toPrimitive(ESContext *context, ESValue &value, int hint);
void toObject(ESContext *context, ESValue &value);
ESAtom *toAtom(ESContext *context, const ESValue &value);
bool strictEquals(ESContext *context, const ESValue &a, const ESValue &b);
// a == b for two values of one type (an atom counting as a string), the
// tag of a choosing the comparison; false for a tag that is no value's.
inline bool sameTypeEquals(const ESValue &a, const ESValue &b)
{
  switch (a.tag == ES_ATOM ? ES_STRING : a.tag) {
  case ES_UNDEFINED:
  case ES_NULL:
    return true;
  case ES_BOOLEAN:
  case ES_NUMBER:
    return a.number == b.number;
  case ES_STRING:
    if (a.tag == ES_ATOM && b.tag == ES_ATOM)
      return a.atom == b.atom;
    return a.text() == b.text();
  case ES_OBJECT:
    return a.object == b.object;
  default:
    return false;
  }
}
// The number a text converts to (the string rule of toNumber).
double stringToNumber(const QString &text);
