#include "CallExpression.h"

#include "ConstantExpression.h"
#include "ExpressionParser.h"
#include "ParserException.h"

CallExpression::CallExpression(Expression *callee, const QList<Expression *> &arguments,
                               ExpressionParser *parser)
  : m_callee(callee), m_arguments(arguments), m_parser(parser)
{
}

CallExpression::~CallExpression()
{
  delete m_callee;
  qDeleteAll(m_arguments);
}

ExpressionValue CallExpression::evaluate()
{
  try {
    ExpressionValue callee = m_callee->evaluate();
    MarkerType *function = callee.varInfo();
    if (!function)
      throw ParserException("called object is not a function");
    QList<ExpressionValue> values;
    values.reserve(m_arguments.size());
    for (Expression *argument : m_arguments)
      values.append(argument->evaluate());
    return m_parser->call(function, values);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString CallExpression::text() const
{
  QString result = m_callee->text() + QLatin1Char('(');
  for (Expression *argument : m_arguments)
    result += argument->text();
  return result + QLatin1Char(')');
}

void CallExpression::checkNames()
{
  // A constant is never a function, whether or not the call is evaluated:
  // 1 || 1.5(0) is as wrong as 1.5(0).
  if (dynamic_cast<ConstantExpression *>(m_callee)) {
    ParserException e("called object is not a function");
    locate(e);
    throw e;
  }
  if (m_callee)
    m_callee->checkNames();
  for (Expression *argument : m_arguments)
    if (argument)
      argument->checkNames();
}
