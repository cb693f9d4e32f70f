#include "ExpressionConditionEvaluator.h"

#include "SimpleExpressionParser.h"

ExpressionConditionEvaluator::ExpressionConditionEvaluator() : parser(new SimpleExpressionParser)
{
}

ExpressionConditionEvaluator::~ExpressionConditionEvaluator() = default;

bool ExpressionConditionEvaluator::evaluateCondition(const QString &text, bool *ok)
{
  bool good = false;
  bool value = parser->evaluateCondition(text, &good);
  *ok = good;
  return good && value;
}

uint64_t ExpressionConditionEvaluator::evaluateInteger(const QString &text, bool *ok)
{
  bool good = false;
  uint64_t value = parser->evaluateInteger(text, &good);
  *ok = good;
  return good ? value : 0;
}

int64_t ExpressionConditionEvaluator::evaluateSignedInteger(const QString &text, bool *ok)
{
  bool good = false;
  int64_t value = parser->evaluateSignedInteger(text, &good);
  *ok = good;
  return good ? value : 0;
}

void installExpressionConditionEvaluator()
{
  static ExpressionConditionEvaluator *evaluator = new ExpressionConditionEvaluator;
  installXmlConditionEvaluator(evaluator);
}
