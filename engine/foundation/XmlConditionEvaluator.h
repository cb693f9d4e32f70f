#pragma once

#include <cstdint>

class QString;

// Evaluates the conditions and numbers of the XML preprocessors' directives.
// The foundation knows no expression language of its own: the expression
// engine installs its evaluator at start-up (installXmlConditionEvaluator).
// Until one is installed, the built-in evaluator accepts only plain numbers
// (decimal, 0x hexadecimal, leading-0 octal) and "true"/"false".
class XmlConditionEvaluator
{
public:
  virtual ~XmlConditionEvaluator();

  // The truth of the expression; ok false (and false) when it can't be
  // evaluated.  Never throws.
  virtual bool evaluateCondition(const QString &text, bool *ok) = 0;
  // The value as an unsigned 64-bit number; ok false (and 0) on failure.
  virtual uint64_t evaluateInteger(const QString &text, bool *ok) = 0;
  // The value as a signed 64-bit number; ok false (and 0) on failure.
  virtual int64_t evaluateSignedInteger(const QString &text, bool *ok) = 0;
};

// The process-wide evaluator: the installed one, else the built-in one.
XmlConditionEvaluator *xmlConditionEvaluator();
// Installs an evaluator (not owned); null restores the built-in one.
// Returns the one installed before.
XmlConditionEvaluator *installXmlConditionEvaluator(XmlConditionEvaluator *evaluator);
