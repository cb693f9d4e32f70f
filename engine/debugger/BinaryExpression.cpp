#include "BinaryExpression.h"

#include "ExpressionParser.h"
#include "MarkerType.h"
#include "ParserException.h"

BinaryExpression::BinaryExpression(Expression *left, Expression *right) : m_left(left), m_right(right) {}

BinaryExpression::~BinaryExpression()
{
  delete m_left;
  delete m_right;
}

void BinaryExpression::bindIdentifier(const char *name, uint32_t value)
{
  if (m_left)
    m_left->bindIdentifier(name, value);
  if (m_right)
    m_right->bindIdentifier(name, value);
}

QString BinaryExpression::operatorText(const char *name) const
{
  return QLatin1Char('(') + m_left->text() + QLatin1String(name) + m_right->text() + QLatin1Char(')');
}

void BinaryExpression::checkNames()
{
  if (m_left)
    m_left->checkNames();
  if (m_right)
    m_right->checkNames();
}

namespace {

// The address of element i of the pointer or array that marker holds;
// false when it holds neither.
bool elementAddress(ExpressionParser *parser, MarkerType *marker, int32_t i, ExpressionValue &address)
{
  if (!marker)
    return false;
  try {
    const ExpressionValue element = parser->index(marker, i);
    MarkerType *m = element.varInfo();
    if (!m)
      return false;
    address = parser->addressOf(m);
  } catch (ParserException &) {
    return false;
  }
  return address.varInfo() != nullptr;
}

// The number an address value holds.
bool addressNumber(ExpressionParser *parser, const ExpressionValue &address, int64_t &number)
{
  ExpressionValue v = address;
  if (MarkerType *m = v.varInfo())
    v = parser->valueOf(m);
  if (!v.isInteger())
    return false;
  number = int64_t(v.toRawBits() & 0xFFFFFFFFu);
  return true;
}

// An integer operand's value, or false.
bool integerOperand(ExpressionParser *parser, const ExpressionValue &operand, int64_t &number)
{
  ExpressionValue v = operand;
  if (MarkerType *m = v.varInfo()) {
    try {
      v = parser->valueOf(m);
    } catch (ParserException &) {
      return false;
    }
  }
  if (!v.isInteger() && v.kind() != ExpressionValue::Boolean)
    return false;
  // An unsigned char 250 is 250, not -6: the value after C's promotions.
  number = v.kind() == ExpressionValue::Boolean ? (v.boolValue() ? 1 : 0) : v.promotedToInt().toInt64();
  return true;
}

} // namespace

bool BinaryExpression::pointerArithmetic(const ExpressionValue &left, const ExpressionValue &right, bool subtract,
                                         ExpressionValue &result) const
{
  if (!m_parser || (!left.varInfo() && !right.varInfo()))
    return false;
  ExpressionValue first;
  const bool leftPointer = elementAddress(m_parser, left.varInfo(), 0, first);
  if (leftPointer) {
    ExpressionValue otherFirst;
    if (!elementAddress(m_parser, right.varInfo(), 0, otherFirst)) {
      int64_t n = 0;
      return integerOperand(m_parser, right, n) &&
             elementAddress(m_parser, left.varInfo(), int32_t(subtract ? -n : n), result);
    }
    // A pointer minus a pointer: the elements between them.
    ExpressionValue second;
    int64_t a = 0, b = 0, a1 = 0;
    if (!subtract || !elementAddress(m_parser, left.varInfo(), 1, second) || !addressNumber(m_parser, first, a) ||
        !addressNumber(m_parser, otherFirst, b) || !addressNumber(m_parser, second, a1))
      return false;
    const int64_t size = a1 - a;
    if (size <= 0)
      return false;
    result = ExpressionValue::fromSigned(int32_t(uint32_t(a - b)) / size, 4, 0);
    return true;
  }
  // An integer plus a pointer.
  int64_t n = 0;
  if (subtract || !integerOperand(m_parser, left, n) || !elementAddress(m_parser, right.varInfo(), 0, first))
    return false;
  return elementAddress(m_parser, right.varInfo(), int32_t(n), result);
}
