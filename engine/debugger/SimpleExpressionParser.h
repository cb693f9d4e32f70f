#pragma once

#include "ExpressionParser.h"

// The expression parser without symbols: evaluates numeric fields (start
// addresses, lengths, sizes) and the conditions of the XML preprocessor.
// Names, registers, casts and assignments all fail.
class SimpleExpressionParser : public ExpressionParser
{
public:
  SimpleExpressionParser();
  ~SimpleExpressionParser() override;

  // A process-wide parser, created on first use and never destroyed.
  static SimpleExpressionParser *instance();

  // Parses and evaluates the text; an empty text gives the undefined
  // value.  Text left after the expression is an error.  Raises
  // ParserException with the text and, for syntax errors, the position.
  ExpressionValue evaluate(const QString &text);

  // These catch every ParserException and report it through ok only.
  // A boolean result: its truth; anything else fails.
  bool evaluateBoolean(const QString &text, bool *ok = nullptr);
  // A numeric result as a signed number (toInt64).
  int64_t evaluateSigned(const QString &text, bool *ok = nullptr);
  // A numeric result as an unsigned number: an integer's raw bits
  // (toRawBits), a floating value truncated to a whole number.
  uint64_t evaluateInteger(const QString &text, bool *ok = nullptr);
  // The truth value of a boolean or numeric result (non-zero is true).
  bool evaluateCondition(const QString &text, bool *ok = nullptr);
  // The same as evaluateSigned.
  int64_t evaluateSignedInteger(const QString &text, bool *ok = nullptr);

  MarkerType *lookupScoped(const QStringList &parts) override;
  MarkerType *lookupIdentifier(const char *name) override;
  MarkerType *lookupRegister(const char *name) override;
  bool isTypeName(const char *text) override;
  ExpressionValue cast(BaseType *type, const ExpressionValue &value) override;
  ExpressionValue index(MarkerType *marker, int32_t index) override;
  ExpressionValue member(MarkerType *marker, const char *name) override;
  ExpressionValue scopedMember(MarkerType *marker, const QStringList &parts) override;
  ExpressionValue assign(MarkerType *target, const ExpressionValue &value) override;
  ExpressionValue valueOf(MarkerType *marker) override;

private:
  bool tryEvaluate(const QString &text, ExpressionValue &value);
};
