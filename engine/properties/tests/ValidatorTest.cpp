#include "AIDValidator.h"
#include "FileNameValidator.h"
#include "HexValidator.h"
#include "JavaClassNameValidator.h"

#include <gtest/gtest.h>

namespace {
const char *stateName(NameValidator::State state)
{
  switch (state) {
  case NameValidator::Invalid: return "Invalid";
  case NameValidator::Intermediate: return "Intermediate";
  case NameValidator::Acceptable: return "Acceptable";
  }
  return "?";
}
} // namespace

TEST(Validators, FileNames)
{
  struct Case
  {
    QString text;
    NameValidator::State expected;
  } cases[] = {
    {"", NameValidator::Intermediate},
    {"   ", NameValidator::Intermediate},
    {"main.c", NameValidator::Acceptable},
    {"my file-1_a", NameValidator::Acceptable},
    {QStringLiteral("caf\u00e9.txt"), NameValidator::Acceptable},
    {"a/b", NameValidator::Invalid},
    {"a\\b", NameValidator::Invalid},
    {"x:y", NameValidator::Invalid},
    {"tab\there", NameValidator::Invalid},
    {" lead", NameValidator::Acceptable},
  };
  FileNameValidator validator;
  for (const Case &c : cases) {
    QString text = c.text;
    int position = 3;
    EXPECT_STREQ(stateName(validator.validate(text, position)), stateName(c.expected)) << c.text.toStdString();
    EXPECT_EQ(position, 3);
    EXPECT_EQ(text, c.text);
  }
}

TEST(Validators, JavaClassNames)
{
  using S = NameValidator::State;
  struct Case
  {
    const char *text;
    S mode0;
    S mode1;
    S mode2;
  } cases[] = {
    {"Main", S::Acceptable, S::Acceptable, S::Intermediate},
    {"com.example.Main", S::Intermediate, S::Acceptable, S::Acceptable},
    {"com..Main", S::Intermediate, S::Intermediate, S::Intermediate},
    {"class", S::Intermediate, S::Intermediate, S::Intermediate},
    {"com.class.X", S::Intermediate, S::Intermediate, S::Intermediate},
    {"Class", S::Acceptable, S::Acceptable, S::Intermediate},
    {"1abc", S::Intermediate, S::Intermediate, S::Intermediate},
    {"_x.y9", S::Intermediate, S::Acceptable, S::Acceptable},
    {"a.", S::Intermediate, S::Intermediate, S::Intermediate},
    {"com-x", S::Invalid, S::Invalid, S::Invalid},
    {"a b", S::Invalid, S::Invalid, S::Invalid},
    {"", S::Intermediate, S::Intermediate, S::Intermediate},
  };
  JavaClassNameValidator validator(QStringLiteral("class-name"), 0);
  EXPECT_EQ(validator.objectName(), QStringLiteral("class-name"));
  for (const Case &c : cases) {
    const S expected[] = {c.mode0, c.mode1, c.mode2};
    for (int mode = 0; mode < 3; ++mode) {
      validator.setMode(mode);
      QString text = QString::fromLatin1(c.text);
      int position = 0;
      EXPECT_STREQ(stateName(validator.validate(text, position)), stateName(expected[mode]))
          << c.text << " mode " << mode;
    }
  }
  validator.setMode(7);
  QString qualified = QStringLiteral("a.b");
  int position = 0;
  EXPECT_EQ(validator.validate(qualified, position), NameValidator::Acceptable);
  int keywords = 0;
  for (const char *word : {"abstract", "synchronized", "while", "goto", "instanceof", "volatile"})
    keywords += JavaClassNameValidator::isKeyword(QString::fromLatin1(word));
  EXPECT_EQ(keywords, 6);
  EXPECT_FALSE(JavaClassNameValidator::isKeyword(QStringLiteral("true")));
  EXPECT_FALSE(JavaClassNameValidator::isKeyword(QStringLiteral("Class")));
}

TEST(Validators, HexBytesAndApplicationIdentifiers)
{
  struct Case
  {
    int limit;
    const char *text;
    NameValidator::State expected;
    const char *upper;
  } cases[] = {
    {-1, "", NameValidator::Intermediate, ""},
    {-1, "a0 ff", NameValidator::Acceptable, "A0 FF"},
    {-1, "a0 fg", NameValidator::Invalid, "A0 FG"},
    {2, "A0 B1", NameValidator::Acceptable, "A0 B1"},
    {2, "A0 B1 C", NameValidator::Invalid, "A0 B1 C"},
    {2, "A0B1", NameValidator::Acceptable, "A0B1"},
    {-1, "0x12", NameValidator::Invalid, "0X12"},
  };
  for (const Case &c : cases) {
    HexValidator validator(c.limit);
    QString text = QString::fromLatin1(c.text);
    int position = 1;
    EXPECT_STREQ(stateName(validator.validate(text, position)), stateName(c.expected)) << c.text;
    EXPECT_EQ(text, QString::fromLatin1(c.upper));
    EXPECT_EQ(position, 1);
  }
  struct Fix
  {
    const char *text;
    const char *fixed;
  } fixes[] = {{"a0b1c", "A0 B1 0C "}, {"A 0", "A0 "}, {"", ""}, {"1", "01 "}};
  HexValidator validator(-1);
  for (const Fix &f : fixes) {
    QString text = QString::fromLatin1(f.text);
    validator.fixup(text);
    EXPECT_EQ(text, QString::fromLatin1(f.fixed)) << f.text;
  }

  AIDValidator aid;
  EXPECT_EQ(aid.byteLimit(), 16);
  QString sixteen = QStringLiteral("A0 00 00 00 62 03 01 0C 06 01 02 03 04 05 06 07");
  QString seventeen = sixteen + QStringLiteral(" 08");
  int position = 0;
  EXPECT_EQ(aid.validate(sixteen, position), NameValidator::Acceptable);
  EXPECT_EQ(aid.validate(seventeen, position), NameValidator::Invalid);
}
