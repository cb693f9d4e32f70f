#include "SimpleExpressionParser.h"

#include "CStyleLexer.h"
#include "Expression.h"
#include "ParserException.h"

#include <cmath>
#include <memory>

namespace {

// A numeric field's value as an unsigned number: integers as their bits, a
// floating value as the whole number it holds (1.5 * 1024 is 1536), never
// as the bit pattern of the double.
uint64_t unsignedFieldValue(const ExpressionValue &value)
{
  if (value.kind() != ExpressionValue::Floating)
    return value.toRawBits();
  double d = value.toDouble();
  if (std::isnan(d))
    return 0;
  if (d >= 18446744073709551616.0)
    return ~uint64_t(0);
  if (d >= 0)
    return uint64_t(d);
  return uint64_t(value.toInt64());
}

}  // namespace

SimpleExpressionParser::SimpleExpressionParser() : ExpressionParser(new CStyleLexer) {}

SimpleExpressionParser::~SimpleExpressionParser()
{
  delete lexer();
}

SimpleExpressionParser *SimpleExpressionParser::instance()
{
  static SimpleExpressionParser *parser = new SimpleExpressionParser;
  return parser;
}

ExpressionValue SimpleExpressionParser::evaluate(const QString &text)
{
  std::unique_ptr<Expression> tree(parse(text));
  if (!tree)
    return ExpressionValue::undefinedValue();
  if (!atEnd()) {
    ParserException e("unexpected text after expression", lexer()->tokenStart());
    e.setContext(text, -1);
    throw e;
  }
  try {
    return tree->evaluate();
  } catch (ParserException &e) {
    e.setContext(text, -1);
    throw;
  }
}

bool SimpleExpressionParser::tryEvaluate(const QString &text, ExpressionValue &value)
{
  try {
    value = evaluate(text);
    return true;
  } catch (const ParserException &) {
    return false;
  }
}

bool SimpleExpressionParser::evaluateBoolean(const QString &text, bool *ok)
{
  ExpressionValue value;
  bool good = tryEvaluate(text, value) && value.kind() == ExpressionValue::Boolean;
  if (ok)
    *ok = good;
  return good && value.boolValue();
}

int64_t SimpleExpressionParser::evaluateSigned(const QString &text, bool *ok)
{
  ExpressionValue value;
  bool good = tryEvaluate(text, value) && value.isNumeric();
  if (ok)
    *ok = good;
  return good ? value.toInt64() : 0;
}

uint64_t SimpleExpressionParser::evaluateInteger(const QString &text, bool *ok)
{
  ExpressionValue value;
  bool good = tryEvaluate(text, value) && value.isNumeric();
  if (ok)
    *ok = good;
  return good ? unsignedFieldValue(value) : 0;
}

bool SimpleExpressionParser::evaluateCondition(const QString &text, bool *ok)
{
  ExpressionValue value;
  bool good = tryEvaluate(text, value);
  bool truth = false;
  if (good) {
    switch (value.kind()) {
    case ExpressionValue::Boolean:
      truth = value.boolValue();
      break;
    case ExpressionValue::Signed:
    case ExpressionValue::Unsigned:
      truth = value.toRawBits() != 0;
      break;
    case ExpressionValue::Floating:
      truth = value.toDouble() != 0.0;
      break;
    default:
      good = false;
    }
  }
  if (ok)
    *ok = good;
  return good && truth;
}

int64_t SimpleExpressionParser::evaluateSignedInteger(const QString &text, bool *ok)
{
  return evaluateSigned(text, ok);
}

MarkerType *SimpleExpressionParser::lookupScoped(const QStringList &parts)
{
  throw ParserException(parts.join(QStringLiteral("::")) + QStringLiteral(" symbol not found"));
}

MarkerType *SimpleExpressionParser::lookupIdentifier(const char *name)
{
  throw ParserException(QString::fromLatin1(name) + QStringLiteral(" symbol not found"));
}

MarkerType *SimpleExpressionParser::lookupRegister(const char *)
{
  throw ParserException("unknown register");
}

bool SimpleExpressionParser::isTypeName(const char *)
{
  return false;
}

ExpressionValue SimpleExpressionParser::cast(BaseType *, const ExpressionValue &)
{
  throw ParserException("cannot cast");
}

ExpressionValue SimpleExpressionParser::index(MarkerType *, int32_t)
{
  throw ParserException("cannot dereference");
}

ExpressionValue SimpleExpressionParser::member(MarkerType *, const char *)
{
  throw ParserException("cannot dereference");
}

ExpressionValue SimpleExpressionParser::scopedMember(MarkerType *, const QStringList &)
{
  throw ParserException("cannot dereference");
}

ExpressionValue SimpleExpressionParser::assign(MarkerType *, const ExpressionValue &)
{
  throw ParserException("this symbol not found");
}

ExpressionValue SimpleExpressionParser::valueOf(MarkerType *)
{
  throw ParserException("this symbol not found");
}
