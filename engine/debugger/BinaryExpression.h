#pragma once

#include "Expression.h"

class ExpressionParser;

// A node with two operands.  The operator nodes derived from it combine the
// operands' values with the ExpressionValue operation of the same name.
class BinaryExpression : public Expression
{
public:
  BinaryExpression(Expression *left, Expression *right);
  ~BinaryExpression() override;
  void bindIdentifier(const char *name, uint32_t value) override;
  void checkNames() override;

  Expression *left() const { return m_left; }
  Expression *right() const { return m_right; }
  // The parser whose symbols give + and - on pointers their element sizes.
  void setParser(ExpressionParser *parser) { m_parser = parser; }

protected:
  // + and - with a pointer or array operand, as C has them: a pointer plus
  // or minus an integer moves by whole elements (head + 1 is the next
  // node, arr + 2 the address of arr[2]); a pointer minus a pointer to the
  // same type counts the elements between them.  False when no operand is
  // a pointer or array, and for nodes without a parser.
  bool pointerArithmetic(const ExpressionValue &left, const ExpressionValue &right, bool subtract,
                         ExpressionValue &result) const;
  ExpressionParser *m_parser = nullptr;
  // "(" left, the name, right ")".
  QString operatorText(const char *name) const;

  Expression *m_left;
  Expression *m_right;
};
