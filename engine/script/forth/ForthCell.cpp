#include "ForthCell.h"
#include "ForthException.h"
#include "pcode.h"

#include <cstdio>
#include <limits>

namespace {
ForthException invalidCombination()
{
  return ForthException(-24, QStringLiteral("invalid operand combination"));
}

qint64 wrapAdd(qint64 a, qint64 b)
{
  return qint64(quint64(a) + quint64(b));
}

qint64 wrapSub(qint64 a, qint64 b)
{
  return qint64(quint64(a) - quint64(b));
}
} // namespace

ForthCell::ForthCell(PMemory *space, qint32 index) : space(space), integer(quint32(index)), kind(DataAddress) {}

ForthCell::ForthCell(pcode *header) : code(header), kind(CodeAddress) {}

ForthCell::ForthCell(const QString &text) : kind(String), string(text) {}

ForthCell::ForthCell(double value) : real(value), kind(Float) {}

ForthCell ForthCell::fromInteger(qint64 value)
{
  ForthCell c;
  c.integer = value;
  c.kind = Integer;
  return c;
}

qint64 ForthCell::asInteger() const
{
  if (kind != Integer)
    throw ForthException(-24, QStringLiteral("unrelocated literal required"));
  return integer;
}

double ForthCell::asFloat() const
{
  if (kind != Float)
    throw ForthException(-24, QStringLiteral("float required"));
  return real;
}

const QString &ForthCell::asString() const
{
  if (kind != String)
    throw ForthException(-24, QStringLiteral("string required"));
  return string;
}

pcode *ForthCell::asCode() const
{
  if (kind != CodeAddress || !code)
    throw ForthException(-9, QStringLiteral("not a code address"));
  return code;
}

PMemory *ForthCell::asData() const
{
  if (kind != DataAddress || !space)
    throw ForthException(-9, QStringLiteral("not a data address"));
  return space;
}

ForthCell ForthCell::fetch(const ForthCell &address)
{
  return address.asData()->fetchCell(address.index());
}

void ForthCell::store(const ForthCell &address, const ForthCell &value)
{
  address.asData()->storeCell(address.index(), value);
}

QString ForthCell::text() const
{
  switch (kind) {
  case String:
    return string;
  case Float: {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", real);
    return QString::fromLatin1(buffer);
  }
  case DataAddress: {
    QString t = QStringLiteral("#<DATA-ADDRESS ") + (space ? space->name : QString());
    if (index() != 0)
      t += QLatin1Char('+') + QString::number(index());
    return t + QLatin1Char('>');
  }
  case CodeAddress:
    return QStringLiteral("#<CODE-ADDRESS %1>").arg(code ? code->name : QString());
  default:
    return QString::number(integer);
  }
}

ForthCell ForthCell::add(const ForthCell &a, const ForthCell &b)
{
  if (a.kind == DataAddress && b.kind == Integer)
    return ForthCell(a.space, qint32(quint32(a.index()) + quint32(b.integer)));
  if (a.kind == Integer && b.kind == DataAddress)
    return ForthCell(b.space, qint32(quint32(b.index()) + quint32(a.integer)));
  if (a.kind == Integer && b.kind == Integer)
    return fromInteger(wrapAdd(a.integer, b.integer));
  throw invalidCombination();
}

ForthCell ForthCell::subtract(const ForthCell &a, const ForthCell &b)
{
  if (a.kind == DataAddress && b.kind == Integer)
    return ForthCell(a.space, qint32(quint32(a.index()) - quint32(b.integer)));
  if (a.kind == Integer && b.kind == Integer)
    return fromInteger(wrapSub(a.integer, b.integer));
  if (a.kind == DataAddress && b.kind == DataAddress && a.space == b.space)
    return fromInteger(qint64(a.index()) - qint64(b.index()));
  throw invalidCombination();
}

namespace {
template <class Op> ForthCell bitwise(const ForthCell &a, const ForthCell &b, Op op)
{
  if (a.kind == ForthCell::Integer && b.kind == ForthCell::Integer)
    return ForthCell::fromInteger(op(a.integer, b.integer));
  if (a.kind == ForthCell::DataAddress && b.kind == ForthCell::Integer)
    return ForthCell(a.space, qint32(op(quint32(a.index()), quint32(b.integer))));
  if (a.kind == ForthCell::Integer && b.kind == ForthCell::DataAddress)
    return ForthCell(b.space, qint32(op(quint32(b.index()), quint32(a.integer))));
  throw invalidCombination();
}
} // namespace

ForthCell ForthCell::bitAnd(const ForthCell &a, const ForthCell &b)
{
  return bitwise(a, b, [](qint64 x, qint64 y) { return x & y; });
}

ForthCell ForthCell::bitOr(const ForthCell &a, const ForthCell &b)
{
  return bitwise(a, b, [](qint64 x, qint64 y) { return x | y; });
}

ForthCell ForthCell::bitXor(const ForthCell &a, const ForthCell &b)
{
  return bitwise(a, b, [](qint64 x, qint64 y) { return x ^ y; });
}

ForthCell ForthCell::multiply(const ForthCell &a, const ForthCell &b)
{
  return fromInteger(qint64(quint64(a.asInteger()) * quint64(b.asInteger())));
}

ForthCell ForthCell::divide(const ForthCell &a, const ForthCell &b)
{
  qint64 x = a.asInteger();
  qint64 y = b.asInteger();
  if (y == 0)
    throw ForthException(-10);
  if (y == -1)
    return fromInteger(qint64(0 - quint64(x)));
  return fromInteger(x / y);
}

ForthCell ForthCell::remainder(const ForthCell &a, const ForthCell &b)
{
  qint64 x = a.asInteger();
  qint64 y = b.asInteger();
  if (y == 0)
    throw ForthException(-10);
  if (y == -1)
    return fromInteger(0);
  return fromInteger(x % y);
}

bool ForthCell::greaterThan(const ForthCell &a, const ForthCell &b)
{
  if (a.kind == Integer && b.kind == Integer)
    return a.integer > b.integer;
  if (a.kind == DataAddress && b.kind == DataAddress && a.space == b.space)
    return quint32(a.index()) > quint32(b.index());
  throw invalidCombination();
}

bool ForthCell::lessThan(const ForthCell &a, const ForthCell &b)
{
  if (a.kind == Integer && b.kind == Integer)
    return a.integer < b.integer;
  if (a.kind == DataAddress && b.kind == DataAddress && a.space == b.space)
    return quint32(a.index()) < quint32(b.index());
  throw invalidCombination();
}

bool ForthCell::equals(const ForthCell &a, const ForthCell &b)
{
  if (a.kind == Integer && b.kind == Integer)
    return a.integer == b.integer;
  if (a.kind == DataAddress && b.kind == DataAddress)
    return a.space == b.space && a.index() == b.index();
  // Execution tokens are equal when they name the same word.
  if (a.kind == CodeAddress && b.kind == CodeAddress)
    return a.code == b.code;
  return false;
}
