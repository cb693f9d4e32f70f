#include "SourceFormatter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

SourceFormatter::Option option(SourceFormatter::OptionType type, const QString &value, const QStringList &items = {})
{
  SourceFormatter::Option o;
  o.type = type;
  o.value = value;
  o.items = items;
  return o;
}

const QString prefix = SourceFormatter::keyPrefix();

TEST(SourceFormatter, StyleArgumentInKeyOrder)
{
  SourceFormatter::Options o;
  o[prefix + "SpaceBeforeParens"] = option(SourceFormatter::Enumeration, "Always");
  o[prefix + "IndentWidth"] = option(SourceFormatter::Integer, "4");
  EXPECT_EQ(SourceFormatter::styleArgument(o).toStdString(), "-style={IndentWidth: 4, SpaceBeforeParens: Always}");
  o[prefix + "AlignOperands"] = option(SourceFormatter::Boolean, "true");
  o[prefix + "BinPackArguments"] = option(SourceFormatter::Boolean, "No");
  // A quote in a text can't end the string and add options of its own.
  o[prefix + "CommentPragmas"] = option(SourceFormatter::String, "^ x', IndentWidth: 9, y: '");
  o[prefix + "ForEachMacros"] = option(SourceFormatter::StringList, QString(), {"foreach", "Q_FOREACH"});
  o["Text Editor/Other"] = option(SourceFormatter::Integer, "1");
  EXPECT_EQ(SourceFormatter::styleArgument(o).toStdString(),
            "-style={AlignOperands: true, BinPackArguments: false, "
            "CommentPragmas: '^ x'', IndentWidth: 9, y: ''', ForEachMacros: ['foreach', 'Q_FOREACH'], "
            "IndentWidth: 4, SpaceBeforeParens: Always}");
}

TEST(SourceFormatter, LineRangeOfASelection)
{
  struct Case
  {
    int first, last, lastColumn;
    const char *expected;
  } cases[] = {
      {10, 12, 0, "-lines=11:12"},  // ends at the start of line 12: lines 10 and 11
      {10, 12, 3, "-lines=11:13"},  // ends inside line 12: it is formatted too
      {4, 4, 7, "-lines=5:5"},
      {0, 0, 0, "-lines=1:1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SourceFormatter::linesArgument(c.first, c.last, c.lastColumn).toStdString(), c.expected);
}

class SourceFormatterRun : public ::testing::Test
{
protected:
  void SetUp() override
  {
    program = QStandardPaths::findExecutable("clang-format-14");
    ASSERT_FALSE(program.isEmpty()) << "clang-format-14 is missing";
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("messy.c");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(source);
  }
  QByteArray reference(const QStringList &arguments)
  {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
  }
  QString program, path;
  QTemporaryDir dir;
  const QByteArray source = "int  f(int a,int b){return a+b;}\n"
                            "int g(int x){\n"
                            "if(x){return 1;}\n"
                            "  for(int i=0;i<x;i++) x-=i;\n"
                            "return x;}\n";
};

TEST_F(SourceFormatterRun, OutputEqualsClangFormatAndFailuresKeepTheText)
{
  SourceFormatter::Options o;
  o[prefix + "IndentWidth"] = option(SourceFormatter::Integer, "4");
  o[prefix + "SpaceBeforeParens"] = option(SourceFormatter::Enumeration, "Always");
  o[prefix + "BreakBeforeBraces"] = option(SourceFormatter::Enumeration, "Allman");
  const QString style = "-style={BreakBeforeBraces: Allman, IndentWidth: 4, SpaceBeforeParens: Always}";
  SourceFormatter::Result r = SourceFormatter::run(program, o, path, false, 0, 0, 0);
  ASSERT_TRUE(r.ok) << r.errors.join('\n').toStdString();
  EXPECT_EQ(r.text.toUtf8(), reference({style, path}));
  EXPECT_NE(r.text.toUtf8(), source);
  // Lines 2 to 3 (1-based), selected from line 1 to the start of line 3.
  r = SourceFormatter::run(program, o, path, true, 1, 3, 0);
  ASSERT_TRUE(r.ok);
  const QByteArray part = reference({style, path, "-lines=2:3"});
  EXPECT_EQ(r.text.toUtf8(), part);
  EXPECT_TRUE(part.startsWith("int  f(int a,int b){return a+b;}\n")) << part.constData();

  // A quote in a text option stays inside it: clang-format takes the
  // style and formats as before, with an indent of 4, not 9.
  SourceFormatter::Options quotedText = o;
  quotedText[prefix + "CommentPragmas"] = option(SourceFormatter::String, "^ x', IndentWidth: 9, y: '");
  r = SourceFormatter::run(program, quotedText, path, false, 0, 0, 0);
  ASSERT_TRUE(r.ok) << r.errors.join('\n').toStdString();
  EXPECT_EQ(r.text.toUtf8(), reference({style, path}));

  // An option clang-format refuses: an error on standard error, status 1.
  SourceFormatter::Options bad = o;
  bad[prefix + "UseTab"] = option(SourceFormatter::Enumeration, "Sometimes");
  r = SourceFormatter::run(program, bad, path, false, 0, 0, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.errors.isEmpty());
  EXPECT_TRUE(r.text.isEmpty());
  // A program that can't start.
  r = SourceFormatter::run(dir.filePath("no-such-clang-format"), o, path, false, 0, 0, 0);
  EXPECT_FALSE(r.ok);
  ASSERT_FALSE(r.errors.isEmpty());
  EXPECT_TRUE(r.errors.front().contains("no-such-clang-format"));
  // A program that writes its warnings but exits 0 is no success either.
  const QString noisy = dir.filePath("noisy.sh");
  QFile n(noisy);
  ASSERT_TRUE(n.open(QIODevice::WriteOnly));
  n.write("#!/bin/sh\necho partial\necho 'warning: something' >&2\nexit 0\n");
  n.close();
  n.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  r = SourceFormatter::run(noisy, o, path, false, 0, 0, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors, QStringList{"warning: something"});
}

TEST(SourceFormatter, StylesFromTheStylesFile)
{
  QTemporaryDir dir;
  const QString file = dir.filePath("styles.xml");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<Styles>\n"
          " <Style name=\"LLVM\" IndentWidth=\"2\" AlignOperands=\"true\"/>\n"
          " <Style name=\"Wide\" IndentWidth=\"8\" ColumnLimit=\"120\"/>\n"
          "</Styles>\n");
  f.close();
  EXPECT_EQ(SourceFormatter::styleNames(file), (QStringList{"LLVM", "Wide"}));
  EXPECT_TRUE(SourceFormatter::styleNames(dir.filePath("none.xml")).isEmpty());
  SourceFormatter::Options defaults;
  defaults[prefix + "IndentWidth"] = option(SourceFormatter::Integer, "2");
  defaults[prefix + "ColumnLimit"] = option(SourceFormatter::Integer, "80");
  defaults[prefix + "AlignOperands"] = option(SourceFormatter::Boolean, "false");
  defaults[prefix + "AlignConsecutiveAssignments "] = option(SourceFormatter::Boolean, "false");
  SourceFormatter::Options o = defaults;
  o[prefix + "AlignConsecutiveAssignments "].value = "true";
  ASSERT_TRUE(SourceFormatter::applyStyle(file, "Wide", o, defaults));
  EXPECT_EQ(o[prefix + "IndentWidth"].value, "8");
  EXPECT_EQ(o[prefix + "ColumnLimit"].value, "120");
  EXPECT_EQ(o[prefix + "AlignOperands"].value, "false");
  // No attribute name ends with a blank: that option is always reset.
  EXPECT_EQ(o[prefix + "AlignConsecutiveAssignments "].value, "false");
  ASSERT_TRUE(SourceFormatter::applyStyle(file, "LLVM", o, defaults));
  EXPECT_EQ(o[prefix + "AlignOperands"].value, "true");
  EXPECT_EQ(o[prefix + "ColumnLimit"].value, "80");
  // An unknown style changes nothing.
  const SourceFormatter::Options before = o;
  EXPECT_FALSE(SourceFormatter::applyStyle(file, "GNU", o, defaults));
  EXPECT_EQ(o[prefix + "IndentWidth"].value, before[prefix + "IndentWidth"].value);
}

} // namespace
