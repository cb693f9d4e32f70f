#pragma once

#include "XmlConditionEvaluator.h"

#include <memory>

class SimpleExpressionParser;

// The XML preprocessors' conditions and numbers, evaluated by the debug
// expression engine without symbols.
class ExpressionConditionEvaluator : public XmlConditionEvaluator
{
public:
  ExpressionConditionEvaluator();
  ~ExpressionConditionEvaluator() override;

  bool evaluateCondition(const QString &text, bool *ok) override;
  uint64_t evaluateInteger(const QString &text, bool *ok) override;
  int64_t evaluateSignedInteger(const QString &text, bool *ok) override;

private:
  std::unique_ptr<SimpleExpressionParser> parser;
};

// Makes the process's XML preprocessors evaluate through the expression
// engine; the evaluator lives until the process ends.
void installExpressionConditionEvaluator();
