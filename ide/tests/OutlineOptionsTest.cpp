// The outline's grouping follows Tools > Options in the running IDE: a
// changed grouping option, accepted, shows in the open outline's rows.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "OutlineWindow.h"
#include "Path.h"
#include "TolmCodeEdit.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// The outline's rows top to bottom, two spaces of indent a level.
QString shownRows(const OutlineWindow &outline)
{
  QStringList rows;
  // The iterator has no filter flags, so it walks parents before children and includes rows under
  // a collapsed parent. The result therefore doesn't depend on what is expanded.
  for (QTreeWidgetItemIterator it(outline.listView()); *it; ++it) {
    // Depth is the number of ancestors, and a top-level item has none. With grouping on, "trace"
    // lies under "#ifdef DEBUG", which lies under "#ifs": depth 2, so four spaces.
    int depth = 0;
    for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
      ++depth;
    rows << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
  }
  // Newlines stand only between rows, so an expected text must not end with one.
  return rows.join(QLatin1Char('\n'));
}

// Tests get an outline from outlineOf, change options through changeInOptionsDialog and compare
// shownRows with a literal text. The same OutlineWindow stays open across the changes, so the rows
// have to change in place.
class OutlineOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // The handler answers Yes to whatever box it is given, so no test waits for a user. If
    // setUpIde fails fatally, the macro returns here and no window is made.
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
    // outlineOf gives the editor focus, which a widget can hold only in a shown window.
    window_->show();
  }
  void TearDown() override { tearDownIde(); }

  // The outline of a new file with the text, shown.
  OutlineWindow *outlineOf(const QByteArray &text)
  {
    QFile f(root_.filePath(QStringLiteral("conditions.c")));
    if (!f.open(QIODevice::WriteOnly))
      return nullptr;
    f.write(text);
    // Closing flushes the text to disk before the editor opens the file by its path.
    f.close();
    TolmCodeEdit *code = window_->openTextFile(Path(f.fileName()));
    if (!code)
      return nullptr;
    trigger("ShowOutlineWindow");
    auto *outline = window_->findChild<OutlineWindow *>();
    if (!outline)
      return nullptr;
    code->setFocus();
    // The outline may take up the editor only after events have run. The wait's own result is
    // dropped because the return below tests the same condition again, so a timeout gives null.
    QTest::qWaitFor([&] { return outline->editor() == code; }, 5000);
    return outline->editor() == code ? outline : nullptr;
  }
};

} // namespace

// Conditional blocks one after another share a group row; a conditional
// block alone, or one after other rows, keeps its place.
TEST_F(OutlineOptions, GroupIfsFoldsARunOfConditionalBlocksUnderOneRow)
{
  OutlineWindow *outline = outlineOf("#ifdef DEBUG\nint trace;\n#else\nint quiet;\n#endif\n"
                                     "#ifndef LIMIT\n#define LIMIT 4\n#endif\n"
                                     "#if LIMIT > 2\nint wide;\n#endif\n"
                                     "int after;\n"
                                     "#if ONCE\nint once;\n#endif\n");
  ASSERT_NE(outline, nullptr);
  // "#else" is a sibling of "#ifdef", while "#endif" is a child of the branch it closes.
  const char *const ungrouped = "#ifdef DEBUG\n  trace\n#else\n  quiet\n  #endif\n"
                                "#ifndef LIMIT\n  #define LIMIT 4\n  #endif\n"
                                "#if LIMIT > 2\n  wide\n  #endif\n"
                                "after\n"
                                "#if ONCE\n  once\n  #endif";
  // The first three blocks move one level down under "#ifs". The row "after" ends that run, and
  // "#if ONCE" is then a run of one, which gets no group row.
  const char *const grouped = "#ifs\n"
                              "  #ifdef DEBUG\n    trace\n  #else\n    quiet\n    #endif\n"
                              "  #ifndef LIMIT\n    #define LIMIT 4\n    #endif\n"
                              "  #if LIMIT > 2\n    wide\n    #endif\n"
                              "after\n"
                              "#if ONCE\n  once\n  #endif";
  // The first "No" sets a known start whatever the default is; the last one shows that the group
  // row goes away again.
  const struct
  {
    const char *value;
    const char *rows;
  } cases[] = {{"No", ungrouped}, {"Yes", grouped}, {"No", ungrouped}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Windows/Outline/Group Ifs", c.value}}));
    // The wait runs the event loop and reads the rows afresh at each try, so an outline that
    // rebuilds after the dialog has closed still passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRows(*outline) == QLatin1String(c.rows); }, 5000))
      << shownRows(*outline).toStdString();
  }
}

// Inside a function, a run of conditional blocks is grouped too, and the
// function's closing brace ends the run.
TEST_F(OutlineOptions, GroupIfsEndsTheRunAtTheEnclosingScopesEnd)
{
  OutlineWindow *outline = outlineOf("void setup(void)\n{\n#if A\n  a();\n#endif\n#if B\n  b();\n#endif\n}\n"
                                     "int later;\n");
  ASSERT_NE(outline, nullptr);
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Windows/Outline/Group Ifs", "Yes"}}));
  // The calls a() and b() give no rows, so each "#if" holds just its "#endif". "later" is back at
  // depth 0, outside both the group and the function.
  const QString rows = QStringLiteral("setup (void)\n  #ifs\n    #if A\n      #endif\n    #if B\n      #endif\nlater");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownRows(*outline) == rows; }, 5000)) << shownRows(*outline).toStdString();
}

// Each grouping option, turned on and off again in Tools > Options, folds
// or unfolds its own rows only: a run of includes, of defines, of file
// scope variables, and a region's name without its prefix.
TEST_F(OutlineOptions, EachGroupingOptionFoldsItsOwnRows)
{
  OutlineWindow *outline = outlineOf("#include <stddef.h>\n#include <stdint.h>\n#include \"board.h\"\n"
                                     "#define LED_PIN 13\n#define LED_PORT 2\n"
                                     "int ticks;\nint period;\n"
                                     "#region Drivers\nint uart;\n#endregion\n");
  ASSERT_NE(outline, nullptr);
  // All four options change in one visit to the dialog. The driver returns true only if all four
  // rows took their value, so a misspelt option name stops the test here.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Windows/Outline/Group Includes", "No"},
                                                             {"Windows/Outline/Group Defines", "No"},
                                                             {"Windows/Outline/Group Top Level Items", "No"},
                                                             {"Windows/Outline/Hide Region Prefix", "No"}}));
  // Each fragment ends with a newline except the two region ones, which must come last when the
  // pieces are joined.
  const QString includes = "#include <stddef.h>\n#include <stdint.h>\n#include \"board.h\"\n";
  const QString groupedIncludes = "#includes\n  #include <stddef.h>\n  #include <stdint.h>\n  #include \"board.h\"\n";
  const QString defines = "#define LED_PIN 13\n#define LED_PORT 2\n";
  const QString groupedDefines = "#defines\n  #define LED_PIN 13\n  #define LED_PORT 2\n";
  const QString variables = "ticks\nperiod\n";
  const QString groupedVariables = "File scope variables\n  ticks\n  period\n";
  const QString region = "#region Drivers\n  uart\n  #endregion";
  const QString namedRegion = "Drivers\n  uart\n  #endregion";
  // Each "Yes" is followed by a "No" for the same option, so at most one option is on at a time
  // and a wrong row points to that option. The entry with null pointers opens no dialog and checks
  // the state set above.
  const struct
  {
    const char *option, *value;
    QString rows;
  } cases[] = {
    {nullptr, nullptr, includes + defines + variables + region},
    {"Windows/Outline/Group Includes", "Yes", groupedIncludes + defines + variables + region},
    {"Windows/Outline/Group Includes", "No", includes + defines + variables + region},
    {"Windows/Outline/Group Defines", "Yes", includes + groupedDefines + variables + region},
    {"Windows/Outline/Group Defines", "No", includes + defines + variables + region},
    {"Windows/Outline/Group Top Level Items", "Yes", includes + defines + groupedVariables + region},
    {"Windows/Outline/Group Top Level Items", "No", includes + defines + variables + region},
    {"Windows/Outline/Hide Region Prefix", "Yes", includes + defines + variables + namedRegion},
    {"Windows/Outline/Hide Region Prefix", "No", includes + defines + variables + region},
  };
  for (const auto &c : cases) {
    // A std::string can't be built from a null pointer, so the first entry needs a label of its
    // own.
    SCOPED_TRACE(c.option ? std::string(c.option) + "=" + c.value : std::string("all off"));
    if (c.option)
      ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{c.option, c.value}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRows(*outline) == c.rows; }, 5000))
      << shownRows(*outline).toStdString();
  }
}
