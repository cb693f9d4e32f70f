// Evaluates a few hundred generated integer expressions with the engine and
// compares each with the value the host C++ compiler gives the same text as
// long long.  Cases where the engine deliberately differs from C are listed
// with their reasons in expression_differences.txt beside this file.

#include "ParserException.h"
#include "SimpleExpressionParser.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTextStream>

namespace {

struct Case {
  const char *text;
  long long reference;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#pragma GCC diagnostic ignored "-Wint-in-bool-context"
#pragma GCC diagnostic ignored "-Wbool-compare"
#pragma GCC diagnostic ignored "-Wtautological-compare"
#pragma GCC diagnostic ignored "-Wbool-operation"
#pragma GCC diagnostic ignored "-Wdiv-by-zero"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wlogical-not-parentheses"
const Case cases[] = {
#include "GeneratedExpressionCases.inc"
};
#pragma GCC diagnostic pop

// expression TAB reason, one a line; lines starting with # are comments.
QMap<QString, QString> intendedDifferences()
{
  QMap<QString, QString> result;
  QFile file(QStringLiteral(MORVALEN_TEST_DATA "/expression_differences.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return result;
  QTextStream in(&file);
  while (!in.atEnd()) {
    QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    int tab = line.indexOf(QLatin1Char('\t'));
    if (tab > 0)
      result.insert(line.left(tab), line.mid(tab + 1));
  }
  return result;
}

// The engine's answer as a number, or an error text.
QString engineResult(SimpleExpressionParser &parser, const char *text, long long &value)
{
  try {
    ExpressionValue v = parser.evaluate(QString::fromLatin1(text));
    switch (v.kind()) {
    case ExpressionValue::Boolean:
      value = v.boolValue() ? 1 : 0;
      return QString();
    case ExpressionValue::Signed:
    case ExpressionValue::Unsigned:
      value = v.toInt64();
      return QString();
    default:
      return QStringLiteral("a value of kind %1").arg(v.kind());
    }
  } catch (const ParserException &e) {
    return e.detailedText();
  }
}

TEST(ExpressionDifferentialTest, AgreesWithTheHostCompiler)
{
  QFile list(QStringLiteral(MORVALEN_TEST_DATA "/expression_differences.txt"));
  ASSERT_TRUE(list.exists()) << "missing " << list.fileName().toStdString();
  QMap<QString, QString> intended = intendedDifferences();
  ASSERT_GE(sizeof cases / sizeof cases[0], 300u);

  SimpleExpressionParser parser;
  int agreed = 0, listed = 0;
  QStringList seen;
  for (const Case &c : cases) {
    QString text = QString::fromLatin1(c.text);
    seen.append(text);
    long long value = 0;
    QString error = engineResult(parser, c.text, value);
    bool same = error.isEmpty() && value == c.reference;
    if (intended.contains(text)) {
      ++listed;
      EXPECT_FALSE(same) << "listed as a difference but agrees now: " << c.text;
      continue;
    }
    if (same) {
      ++agreed;
      continue;
    }
    ADD_FAILURE() << c.text << "\n  C gives " << c.reference << ", the engine "
                  << (error.isEmpty() ? QString::number(value) : error).toStdString();
  }
  for (auto it = intended.begin(); it != intended.end(); ++it)
    EXPECT_TRUE(seen.contains(it.key())) << "listed difference is no generated case: " << it.key().toStdString();
  // Most cases must be real agreements, not listed differences.
  EXPECT_GT(agreed, 10 * listed);
}

}  // namespace
