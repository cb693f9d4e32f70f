#include "ExpressionConditionEvaluator.h"
#include "XMLPP2.h"
#include "XmlPP.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const QString fixtures = QStringLiteral(MORVALEN_TEST_DATA "/../../foundation/tests/preprocessor/");

class MapDocument : public XMLPP2
{
public:
  void warning(const QString &message) override { warnings << message; }
  QStringList warnings;
};

std::string written(XMLDocument &doc)
{
  char *buffer = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buffer, &size);
  EXPECT_TRUE(doc.write(f, 2, 0));
  fclose(f);
  std::string out(buffer, size);
  free(buffer);
  return out;
}

std::string fileText(const QString &path)
{
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll().toStdString();
}

class XmlPreprocessorTest : public ::testing::Test
{
protected:
  void SetUp() override { installExpressionConditionEvaluator(); }
  void TearDown() override { installXmlConditionEvaluator(nullptr); }
};

TEST_F(XmlPreprocessorTest, ConditionsThroughTheExpressionEngine)
{
  ExpressionConditionEvaluator evaluator;
  // A comparison is a truth value, not a number.
  struct
  {
    const char *text;
    bool numberOk;
    uint64_t value;
    bool conditionOk;
    bool truth;
  } cases[] = {
    {"0x10000 + 0x400", true, 0x10400, true, true},
    {"(3 * 4) << 2", true, 48, true, true},
    {"0", true, 0, true, false},
    {"0x80000 >= 0x80000", false, 0, true, true},
    {"2 > 3", false, 0, true, false},
    {"1 +", false, 0, false, false},
    {"undefined_name", false, 0, false, false},
    {"", false, 0, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    bool ok = !c.numberOk;
    EXPECT_EQ(evaluator.evaluateInteger(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.numberOk);
    ok = !c.conditionOk;
    EXPECT_EQ(evaluator.evaluateCondition(c.text, &ok), c.truth);
    EXPECT_EQ(ok, c.conditionOk);
  }
  bool ok = false;
  EXPECT_EQ(evaluator.evaluateSignedInteger("-5 * 2", &ok), -10);
  EXPECT_TRUE(ok);
}

// Loop bounds through the expression engine: 64-bit and unsigned.
TEST_F(XmlPreprocessorTest, LoopBoundsAreSixtyFourBitExpressions)
{
  MapDocument doc;
  ASSERT_TRUE(doc.loadText(QStringLiteral("<r><for index=\"i\" start=\"0xFFFFFFFFu\" end=\"(1ULL &lt;&lt; 32) + 1\" "
                                          "incr=\"1\"><a v=\"$(i)\"/></for>"
                                          "<for index=\"j\" start=\"0\" end=\"2\" incr=\"1 +\"><b/></for></r>"),
                           QString(), false));
  EXPECT_EQ(written(doc), "<r>\n  <a v=\"4294967295\" />\n  <a v=\"4294967296\" />\n</r>\n");
  ASSERT_EQ(doc.warnings.size(), 1) << doc.warnings.join('\n').toStdString();
  EXPECT_TRUE(doc.warnings[0].endsWith(QStringLiteral("<for index=\"j\"> incr=\"1 +\" is not a number; it is left out")))
      << doc.warnings[0].toStdString();
}

TEST_F(XmlPreprocessorTest, RegisterMapGolden)
{
  struct
  {
    const char *macros;
    const char *expected;
  } cases[] = {
    {"DEVICE=STM32F407;FLASH_SIZE=0x100000", "regmap-f407.expected.xml"},
    {"DEVICE=LPC1114;FLASH_SIZE=0x8000;HAS_USB", "regmap-lpc.expected.xml"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    MapDocument doc;
    ASSERT_TRUE(doc.load(fixtures + "regmap.xml", QString::fromUtf8(c.macros), true)) << doc.errorText;
    EXPECT_TRUE(doc.warnings.isEmpty()) << doc.warnings.join('\n').toStdString();
    EXPECT_EQ(written(doc), fileText(fixtures + c.expected));
  }
}

TEST_F(XmlPreprocessorTest, PageGolden)
{
  // The page's blank runs are kept, so a directive that leaves nothing
  // leaves the blanks around it (the empty lines of the expected text).
  QDomDocument page = XmlPP::loadDocument(fixtures + "page.xml", 2);
  EXPECT_EQ(page.toString(2).toStdString(), fileText(fixtures + "page.expected.xml"));
}

} // namespace
