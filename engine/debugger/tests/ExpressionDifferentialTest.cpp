// Evaluates a few hundred generated integer expressions, signed and
// unsigned, with the engine and compares each with the value the host C++
// compiler gives the same text as long long.  The constructs where the engine
// deliberately differs from C are listed with their reasons in
// expression_differences.txt beside this file; their expressions are
// compiled too, and each must still differ.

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
#pragma GCC diagnostic ignored "-Wsign-compare"
const Case cases[] = {
#include "GeneratedExpressionCases.inc"
};
#pragma GCC diagnostic pop

}  // namespace

// The expressions of expression_differences.txt with their C values, from a
// source file generated from the list.
struct ListedCase {
  const char *text;
  long long reference;
};
extern const ListedCase listedCases[];
extern const int listedCaseCount;

namespace {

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
  // Most cases must be real agreements, not listed differences.
  EXPECT_GT(agreed, 10 * listed);
}

// Both kinds of constants, and both kinds of operands of an operation, are
// among the generated cases.
TEST(ExpressionDifferentialTest, CasesMixSignedAndUnsigned)
{
  SimpleExpressionParser parser;
  int unsignedResults = 0, signedResults = 0;
  for (const Case &c : cases) {
    try {
      const int kind = parser.evaluate(QString::fromLatin1(c.text)).kind();
      unsignedResults += kind == ExpressionValue::Unsigned;
      signedResults += kind == ExpressionValue::Signed;
    } catch (const ParserException &) {
    }
  }
  EXPECT_GT(unsignedResults, 40);
  EXPECT_GT(signedResults, 40);
}

// Each listed construct has its reason and still differs from what the host
// compiler makes of it: the list holds no stale entry.
TEST(ExpressionDifferentialTest, ListedConstructsDifferFromC)
{
  const QMap<QString, QString> intended = intendedDifferences();
  ASSERT_FALSE(intended.isEmpty());
  EXPECT_EQ(listedCaseCount, intended.size());
  SimpleExpressionParser parser;
  for (int i = 0; i < listedCaseCount; ++i) {
    const ListedCase &c = listedCases[i];
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(intended.value(QString::fromLatin1(c.text)).trimmed().isEmpty()) << "no reason given";
    long long value = 0;
    const QString error = engineResult(parser, c.text, value);
    EXPECT_TRUE(!error.isEmpty() || value != c.reference) << "agrees with C now: " << value;
  }
}

}  // namespace
