#include "XmlConditionEvaluator.h"

#include <QString>

XmlConditionEvaluator::~XmlConditionEvaluator() = default;

namespace {

// Plain numbers and the two truth words only.
class NumberEvaluator : public XmlConditionEvaluator
{
public:
  bool evaluateCondition(const QString &text, bool *ok) override
  {
    QString t = text.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("false")) {
      *ok = true;
      return t == QLatin1String("true");
    }
    uint64_t value = evaluateInteger(t, ok);
    return *ok && value != 0;
  }

  uint64_t evaluateInteger(const QString &text, bool *ok) override
  {
    QString t = text.trimmed();
    bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
      t = t.mid(1).trimmed();
    uint64_t value = t.toULongLong(ok, 0);
    if (!*ok)
      return 0;
    return negative ? uint64_t(0) - value : value;
  }

  int64_t evaluateSignedInteger(const QString &text, bool *ok) override
  {
    return int64_t(evaluateInteger(text, ok));
  }
};

NumberEvaluator builtInEvaluator;
XmlConditionEvaluator *installed = nullptr;

} // namespace

XmlConditionEvaluator *xmlConditionEvaluator()
{
  return installed ? installed : &builtInEvaluator;
}

XmlConditionEvaluator *installXmlConditionEvaluator(XmlConditionEvaluator *evaluator)
{
  XmlConditionEvaluator *before = installed;
  installed = evaluator;
  return before;
}
