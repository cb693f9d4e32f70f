// The typed cell of the Forth interpreter: every stack entry and every
// data-space cell knows whether it holds an integer, a float, a string, a
// data address (data space and cell index) or an execution token.
#pragma once

#include <QString>
#include <QtGlobal>

class PMemory;
class pcode;

class ForthCell
{
public:
  enum Kind
  {
    Undefined = 0,
    DataAddress = 1,
    CodeAddress = 2,
    Integer = 3,
    Float = 4,
    String = 6
  };

  ForthCell() = default;
  ForthCell(PMemory *space, qint32 index);
  explicit ForthCell(pcode *header);
  explicit ForthCell(const QString &text);
  explicit ForthCell(double value);
  static ForthCell fromInteger(qint64 value);

  bool isInteger() const { return kind == Integer; }
  bool isAddress() const { return kind == DataAddress; }

  qint64 asInteger() const;
  double asFloat() const;
  const QString &asString() const;
  pcode *asCode() const;
  PMemory *asData() const;
  qint32 index() const { return qint32(integer); }

  static ForthCell fetch(const ForthCell &address);
  static void store(const ForthCell &address, const ForthCell &value);

  // The display form used by . and .S.
  QString text() const;

  static ForthCell add(const ForthCell &a, const ForthCell &b);
  static ForthCell subtract(const ForthCell &a, const ForthCell &b);
  static ForthCell bitAnd(const ForthCell &a, const ForthCell &b);
  static ForthCell bitOr(const ForthCell &a, const ForthCell &b);
  static ForthCell bitXor(const ForthCell &a, const ForthCell &b);
  static ForthCell multiply(const ForthCell &a, const ForthCell &b);
  static ForthCell divide(const ForthCell &a, const ForthCell &b);
  static ForthCell remainder(const ForthCell &a, const ForthCell &b);
  static bool greaterThan(const ForthCell &a, const ForthCell &b);
  static bool lessThan(const ForthCell &a, const ForthCell &b);
  static bool lessOrEqual(const ForthCell &a, const ForthCell &b) { return !greaterThan(a, b); }
  static bool greaterOrEqual(const ForthCell &a, const ForthCell &b) { return !lessThan(a, b); }
  static bool equals(const ForthCell &a, const ForthCell &b);
  static bool notEquals(const ForthCell &a, const ForthCell &b) { return !equals(a, b); }

  PMemory *space = nullptr;
  qint64 integer = 0;
  double real = 0;
  pcode *code = nullptr;
  int kind = Undefined;
  QString string;
};
