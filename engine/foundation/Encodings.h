#pragma once

#include <cstdint>

// Byte order: offset is a byte offset into the buffer; bigEndian puts the most
// significant byte at the lowest address.  No bounds are checked: callers pass
// buffers large enough.
uint32_t readUint32(const void *buffer, long offset, bool bigEndian);
void writeUint32(void *buffer, long offset, uint32_t value, bool bigEndian);
int32_t readInt32(const void *buffer, long offset, bool bigEndian);
void writeInt32(void *buffer, long offset, int32_t value, bool bigEndian);
uint16_t readUint16(const void *buffer, long offset, bool bigEndian);
void writeUint16(void *buffer, long offset, uint16_t value, bool bigEndian);
int16_t readInt16(const void *buffer, long offset, bool bigEndian);
void writeInt16(void *buffer, long offset, int16_t value, bool bigEndian);
uint64_t readUint64(const void *buffer, long offset, bool bigEndian);
void writeUint64(void *buffer, long offset, uint64_t value, bool bigEndian);
// Widths 1 to 8; a larger width counts as 8 and a width below 1 reads or
// writes nothing (0).
uint64_t readUintN(const void *buffer, long offset, int width, bool bigEndian);
void writeUintN(void *buffer, long offset, uint64_t value, int width, bool bigEndian);
uint64_t bytesToUintBE(const unsigned char *bytes, int n);
void uintToBytesBE(unsigned char *bytes, int n, uint64_t value);
// Assembles into one word shared by all calls: not for concurrent use.
uint32_t loadBigEndian32(const unsigned char *bytes);

// Hex text.  The readers return the number of bytes; with out null they
// only count, so a caller can size the buffer first.
bool hexDigitValue(int character, int &value);
// Digits in pairs; any other character separates, and a single digit between
// separators is a byte of its value.  length -1: up to the zero byte;
// maxBytes -1: no limit.
int hexTextToBytes(const char *text, unsigned char *out, int length = -1, int maxBytes = -1);
// Skips every non-digit and takes the digits in pairs; a last lone digit is
// a byte of its own value.
int hexStringToBytes(const char *text, unsigned char *out);
// Two upper-case digits a byte, blank-separated when spaced; out needs
// 3 * length bytes.  Returns the characters written before the zero byte.
int bytesToHexText(const unsigned char *data, char *out, int length, bool spaced);
// Numbers (0x hex, leading 0 octal, decimal; a token starting with a letter
// A-F is hex), 'c' character literals and "..." strings, up to maxBytes.
int parseByteList(const char *text, unsigned char *out, int maxBytes);

// Dumps to standard output, 16 bytes a line: " %02X" each, two blanks, the
// printable characters.  hexDump prints one line per started group of 16;
// dumpBytes prints length / 16 + 1 lines.
void hexDump(int length, const void *data);
void dumpBytes(int length, const void *data);
void printCArray(const char *name, int count, const unsigned char *data);

// Numbers as text.  The to-text functions return a buffer of their own that
// the next call overwrites; callers copy the text at once.
// C-style prefixes 0x, 0b and 0 (octal); l, L, u and U end the number.
// Overflow wraps modulo 2^64.
int64_t stringToInt64(const char *text);
uint64_t stringToUInt64(const char *text);
const char *uint64ToString(uint64_t value, int radix);
const char *int64ToString(int64_t value, int radix);
double stringToDouble(const char *text);
const char *doubleToString(const char *format, double value);

// Base64 (RFC 4648 alphabet and padding, no line breaks).
int base64EncodedLength(int count);
void base64Encode(char *out, const unsigned char *data, int count);
int base64DecodedLength(const char *text);
// Characters outside the alphabet count as 0; decoding never reads past the
// text's zero byte.
void base64Decode(unsigned char *out, const char *text, int count);
