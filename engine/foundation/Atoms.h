#pragma once

#include <cstdint>
#include <string>

// One shared, never-freed copy of a distinct string: equal strings interned
// the same way are the same atom, so they compare by identity.
struct Atom
{
  uint32_t hash;
  const char *text; // followed by a zero byte
  int32_t length;
  Atom *next; // next atom of the same bucket
};

// Interning modes: 2 takes the bytes as they are; any other value
// normalises a copy first, its low 4 bits choosing the case (0 upper, 1
// lower, other unchanged) and the next 4 bits the path separators (1 "\" to
// "/", 2 "/" to "\", other unchanged).
enum AtomMode
{
  AtomUpperCase = 0x00,
  AtomLowerCase = 0x01,
  AtomExact = 0x02,
  AtomForwardSlashes = 0x10,
  AtomBackslashes = 0x20,
};

const Atom *internString(const char *text, int length, int mode);
const Atom *internZeroTerminated(const char *text, int mode);
// The atom of the decimal text of value.
const Atom *internInteger(int32_t value);
// The atom of the bytes that hex text gives, taken as they are.
const Atom *internHexBytes(const char *hexText);

// A named, numbered item, shown as "name(number)".
struct NameAndNumber
{
  const char *name;
  int number;
};
std::string formatNameAndNumber(const NameAndNumber &item);

// A printf-style diagnostic hook: writes nothing and returns 0.
int debugTrace(const char *format, ...);
