#pragma once
// The value of a register's bit field and the register value after a new
// field value is merged in.  A field is one bit range (start, size) or two,
// the second range (start2, size2) holding the field's upper bits.  Widths
// run from 1 to 64 bits; each range keeps exactly its own bits.

#include <cstdint>

namespace BitFieldValue
{
// All ones in the low bits (0 to 64) bits.
uint64_t mask(int bits);
// The field's value: the first range in the low bits, the second above it.
uint64_t extract(uint64_t registerValue, int start, int size, int start2 = 0, int size2 = 0);
// The register value with the field's bits replaced by the value's.
uint64_t merge(uint64_t registerValue, int start, int size, uint64_t value, int start2 = 0, int size2 = 0);
}
