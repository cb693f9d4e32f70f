#pragma once

#include "ExpressionValue.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class ParserException;

// A node of a parsed expression.  Evaluating the root gives the expression's
// value; nodes hand symbols, types and target memory to the parser that
// built them.  A node owns its children.
class Expression
{
public:
  virtual ExpressionValue evaluate() = 0;
  // The node's structure as text, e.g. "(0x1PlusExpression0x2)".
  virtual QString text() const = 0;
  virtual ~Expression();
  // Gives every identifier of that name in the subtree a bound value.
  virtual void bindIdentifier(const char *name, uint32_t value);
  // A deep copy; nodes that cannot be copied raise "cannot duplicate
  // expression".
  virtual Expression *duplicate() const;
  // Looks up every name of the subtree (identifiers, scoped names,
  // registers) without evaluating anything, and raises the lookup's failure
  // for one that names nothing: an operand that && or || leaves unevaluated
  // must still name only known symbols.  Member names after "." or "->"
  // are not looked up.  The default does nothing.
  virtual void checkNames();

  // Nodes come from a per-thread pool of small blocks: a tree of a long
  // expression is built and freed in a few microseconds.
  static void *operator new(size_t size);
  static void operator delete(void *block, size_t size);

  // Where the node starts in the parsed text (-1 when not known); failures
  // of the node's evaluation report it.
  int position() const { return m_position; }
  void setPosition(int position) { m_position = position; }

protected:
  Expression() = default;
  // Gives a failure raised while evaluating this node the node's position,
  // unless a node below has given it one already.
  void locate(ParserException &e) const;
  // The value of an operator's operand: a cast to an integer type narrower
  // than an int gives an int there, as C promotes it ((char)x + 1000 is
  // not reduced to a char).
  static ExpressionValue operandValue(Expression *operand);
  Expression(const Expression &) = delete;
  Expression &operator=(const Expression &) = delete;

private:
  int m_position = -1;
};
