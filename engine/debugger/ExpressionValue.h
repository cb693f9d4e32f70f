#pragma once

#include <QString>

#include <cstdint>

class MarkerType;

// The value of a debug expression: boolean, signed or unsigned integer,
// string, marker (a variable in the target), floating or undefined.  Integer
// payloads are kept as 64-bit patterns and normalised to the value's size
// only when they are read (toInt64, toRawBits).
class ExpressionValue
{
public:
  enum Kind {
    Boolean = 0,
    Signed = 1,
    Unsigned = 2,
    String = 3,
    Marker = 4,
    Floating = 5,
    Undefined = 6
  };

  ExpressionValue();  // the undefined value
  ExpressionValue(const ExpressionValue &other);
  ExpressionValue(ExpressionValue &&other) noexcept;
  ExpressionValue &operator=(const ExpressionValue &other);
  ExpressionValue &operator=(ExpressionValue &&other) noexcept;
  ~ExpressionValue();

  static ExpressionValue undefinedValue();
  static ExpressionValue fromBool(bool b);
  static ExpressionValue fromSigned(int64_t v, int size = 8, int bitWidth = 0);
  static ExpressionValue fromUnsigned(uint64_t v, int size = 8, int bitWidth = 0);
  static ExpressionValue fromDouble(int size, double x);
  static ExpressionValue fromString(const QString &text, int size = 0);
  // The characters up to n or the first NUL; escape writes non-printable
  // characters as C escapes, quote encloses the text in double quotes.
  static ExpressionValue fromCharacters(const char *chars, int n, bool escape, bool quote);
  static ExpressionValue fromVarInfo(MarkerType *marker);
  // A value of the template's kind, size and bit width read from text; the
  // undefined value when the text is not one (an integer in C notation,
  // true/false for a Boolean, a decimal number for a floating template).
  static ExpressionValue fromText(const ExpressionValue &templateValue, const QString &text);

  int kind() const { return m_kind; }
  void setKind(int kind);
  int size() const { return m_size; }
  void setSize(int size) { m_size = size; }
  int bitWidth() const { return m_bitWidth; }
  bool boolValue() const { return (m_payload & 0xFF) != 0; }
  const QString &text() const { return m_text; }
  MarkerType *varInfo() const;
  // The raw 64-bit payload (integers and booleans), not normalised.
  uint64_t payload() const { return m_payload; }

  int64_t toInt64() const;
  uint64_t toRawBits() const;
  double toDouble() const;
  // Whether the value is true as a condition of && and || (its whole value
  // against zero); raises an error for a value that is no number.
  bool isTrue() const;
  bool isNumeric() const { return m_kind == Signed || m_kind == Unsigned || m_kind == Floating; }
  bool isInteger() const { return m_kind == Signed || m_kind == Unsigned; }
  // An integer of at most 4 bytes after C's integer promotions: a narrower
  // type becomes an int of the same value; an int or unsigned int keeps its
  // kind with its payload reduced to 32 bits.  Other values are returned
  // as they are.
  ExpressionValue promotedToInt() const;
  void resolveMarker();
  bool equals(const ExpressionValue &other) const;
  QString typeName(bool byteForChar = false) const;
  QString toText(int radix = 10, bool unsignedDecimal = false, bool asCharacter = false,
                 const char *floatFormat = nullptr) const;

  ExpressionValue add(const ExpressionValue &right) const;
  ExpressionValue subtract(const ExpressionValue &right) const;
  ExpressionValue multiply(const ExpressionValue &right) const;
  ExpressionValue divide(const ExpressionValue &right) const;
  ExpressionValue modulo(const ExpressionValue &right) const;
  ExpressionValue bitAnd(const ExpressionValue &right) const;
  ExpressionValue bitOr(const ExpressionValue &right) const;
  ExpressionValue bitXor(const ExpressionValue &right) const;
  ExpressionValue logicalAnd(const ExpressionValue &right) const;
  ExpressionValue logicalOr(const ExpressionValue &right) const;
  ExpressionValue shiftLeft(const ExpressionValue &right) const;
  ExpressionValue shiftRight(const ExpressionValue &right) const;
  ExpressionValue equal(const ExpressionValue &right) const;
  ExpressionValue notEqual(const ExpressionValue &right) const;
  ExpressionValue less(const ExpressionValue &right) const;
  ExpressionValue greater(const ExpressionValue &right) const;
  ExpressionValue lessEqual(const ExpressionValue &right) const;
  ExpressionValue greaterEqual(const ExpressionValue &right) const;
  ExpressionValue logicalNot() const;
  ExpressionValue bitNot() const;
  ExpressionValue negate() const;

private:
  struct MarkerHolder {
    int count;
    MarkerType *marker;
  };

  enum Arithmetic { Add, Subtract, Multiply, Divide };
  enum Bitwise { And, Or, Xor };
  enum Comparison { Eq, Ne, Lt, Gt, Le, Ge };

  ExpressionValue arithmetic(const ExpressionValue &right, Arithmetic op) const;
  ExpressionValue bitwise(const ExpressionValue &right, Bitwise op) const;
  ExpressionValue compare(const ExpressionValue &right, Comparison op) const;
  double payloadAsDouble() const;
  void release();

  int m_kind;
  uint64_t m_payload;  // integer bits, boolean byte or the IEEE double
  MarkerHolder *m_holder;
  int m_size;
  int m_bitWidth;
  QString m_text;
};
