// The text log: the carriage-return, backspace and erase table, colour runs
// from real coloured tool output, copy without escapes, the line limit and
// scrolling.

#include "TestApplication.h"
#include "TextLogWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Esc = QStringLiteral("\033");

struct TextLogTest : ::testing::Test {
  void SetUp() override { testApplication(); }
};

// Each case appends its pieces one after another and checks every line.
struct AppendCase {
  const char *name;
  QStringList pieces;
  QStringList lines;
};

TEST_F(TextLogTest, ControlCharacterTable) {
  const QList<AppendCase> cases = {
      {"carriage return drops the earlier text", {"abc\rxy"}, {"xy"}},
      {"carriage return at the end waits for more text", {"abc\r", "d"}, {"d"}},
      {"trailing carriage return stays until more text", {"abc\r"}, {"abc\r"}},
      {"backspace removes the character before it", {"a", "b", "\b", "c"}, {"ac"}},
      {"backspace at the line start removes only itself", {"\bq"}, {"q"}},
      {"erase line drops the earlier text of the line", {"one\ntwo", Esc + "[2Kthree"}, {"one", "three"}},
      {"erase to line start acts alike", {"abc" + Esc + "[1Kz"}, {"z"}},
      {"erase display clears the log", {"one\ntwo\n", "x" + Esc + "[2Jfresh"}, {"fresh"}},
      {"empty pieces keep empty lines", {"a\n\nb"}, {"a", "", "b"}},
      {"other sequences stay in the text", {"a" + Esc + "[Kb"}, {"a" + Esc + "[Kb"}},
  };
  for (const AppendCase &c : cases) {
    TextLogWidget log;
    for (const QString &p : c.pieces)
      log.append(p);
    QStringList got;
    for (int i = 0; i < log.lineCount(); ++i)
      got.append(log.line(i));
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST_F(TextLogTest, EraseCarriesTheAttributesIntoTheLine) {
  TextLogWidget log;
  log.append(Esc + "[1;32mgreen" + Esc + "[2Kstill");
  EXPECT_EQ(log.line(0), "still");
  // Bold (bit 6) green (2) on the default background (7 << 3).
  EXPECT_EQ(log.lineAttributes(0), 0x40 | (7 << 3) | 2);
  log.append(Esc + "[2J");
  EXPECT_EQ(log.lineCount(), 1);
  EXPECT_EQ(log.lineAttributes(0), 0x40 | (7 << 3) | 2);
}

TEST_F(TextLogTest, RunsFollowTheSelectGraphicRenditionParameters) {
  TextLogWidget log;
  log.append(Esc + "[1;31mred" + Esc + "[0mplain" + Esc + "[4;44mu" + Esc + "[24;22;33mz");
  const QList<TextLogWidget::Run> runs = log.lineRuns(0);
  ASSERT_EQ(runs.size(), 4);
  EXPECT_EQ(runs[0].text, "red");
  EXPECT_EQ(runs[0].attributes, 0x40 | (7 << 3) | 1);
  EXPECT_EQ(runs[1].text, "plain");
  EXPECT_EQ(runs[1].attributes, TextLogWidget::DefaultAttributes);
  EXPECT_EQ(runs[1].column, 3);
  EXPECT_EQ(runs[2].text, "u");
  EXPECT_EQ(runs[2].attributes, 0x80 | (4 << 3) | 0);
  EXPECT_EQ(runs[3].attributes, (4 << 3) | 3);
  // Bold red draws in the red of the second set, the rest from the first.
  EXPECT_EQ(log.colour(1, 1), QColor(Qt::red));
  EXPECT_EQ(log.colour(1, 0), QColor(205, 0, 0));
  EXPECT_EQ(log.colour(5, 0), QColor(Qt::darkMagenta));
  log.setCopyEscapes(false);
  log.selectAll();
  EXPECT_EQ(log.selectedText(), "redplainuz");
  log.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "redplainuz");
  log.setCopyEscapes(true);
  EXPECT_EQ(log.selectedText(), log.line(0));
}

TEST_F(TextLogTest, ColumnsTabsAndColours) {
  EXPECT_EQ(TextLogWidget::displayWidth("abc\t", 8), 8);
  EXPECT_EQ(TextLogWidget::displayWidth("abc\tx", 4), 5);
  EXPECT_EQ(TextLogWidget::displayWidth(Esc + "[01;31m" + "ab" + Esc + "[K", 8), 2);
  EXPECT_EQ(TextLogWidget::displayWidth(Esc + "xy", 8), 3);
  TextLogWidget log;
  const QColor before = log.colour(3, 0);
  log.setColor(8, 0, Qt::black);
  EXPECT_EQ(log.colour(3, 0), before);
  EXPECT_EQ(log.colour(8, 0), log.colour(0, 0));
  log.setColor(3, 0, Qt::black);
  EXPECT_EQ(log.colour(3, 0), QColor(Qt::black));
  appendForeground(&log, 3);
  appendBackground(&log, 9);
  appendBold(&log, true);
  appendUnderline(&log, false);
  EXPECT_EQ(log.line(0), Esc + "[33m" + Esc + "[1m" + Esc + "[24m");
}

TEST_F(TextLogTest, LineLimitDropsTheOldestAndMovesTheSelection) {
  TextLogWidget log;
  log.setLineLimit(100);
  for (int i = 0; i < 100; ++i)
    log.append(i == 0 ? QString("line 0") : QString("\nline %1").arg(i));
  ASSERT_EQ(log.lineCount(), 100);
  log.setSelection({5, 1}, {6, 2});
  log.append("\nline 100");
  EXPECT_EQ(log.lineCount(), 100);
  EXPECT_EQ(log.line(0), "line 1");
  EXPECT_EQ(log.line(99), "line 100");
  EXPECT_EQ(log.selectionStart(), (TextLogWidget::Position{4, 1}));
  EXPECT_EQ(log.selectionEnd(), (TextLogWidget::Position{5, 2}));
  EXPECT_EQ(log.cursorPosition(), (TextLogWidget::Position{99, 8}));
}

TEST_F(TextLogTest, EraseBackRemovesLinesAndClearResets) {
  TextLogWidget log;
  log.append("ab\nc");
  log.eraseBack(2, true);
  EXPECT_EQ(log.text(), "ab") << "the line c and its line end are two characters";
  log.append("\nc");
  log.eraseBack(3, true);
  EXPECT_EQ(log.text(), "a");
  log.eraseBack(5, true);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(log.lineCount(), 1);
  log.append("\nxyz");
  log.removeLastLines(1);
  EXPECT_EQ(log.lineCount(), 2);
  EXPECT_EQ(log.line(1), "");
  log.clear();
  EXPECT_EQ(log.lineCount(), 1);
  EXPECT_EQ(log.text(), "");
  EXPECT_TRUE(log.isAtEnd());
}

TEST_F(TextLogTest, FollowsOutputAndScrolls) {
  TextLogWidget log;
  log.resize(400, 200);
  log.show();
  for (int i = 0; i < 200; ++i)
    log.append(QString("row %1\n").arg(i));
  ASSERT_GT(log.visibleLines(), 0);
  EXPECT_TRUE(log.verticalBar()->isVisible());
  EXPECT_EQ(log.topLine(), log.lineCount() - log.visibleLines());
  EXPECT_TRUE(log.isAtEnd());
  QTest::keyClick(&log, Qt::Key_PageUp);
  EXPECT_EQ(log.topLine(), log.lineCount() - 2 * log.visibleLines());
  EXPECT_FALSE(log.isAtEnd());
  const int top = log.topLine();
  log.append("more\n");
  EXPECT_EQ(log.topLine(), top) << "a scrolled-back log stays where the user put it";
  EXPECT_TRUE(log.findNext("ROW 150", false, false));
  EXPECT_EQ(log.selectedText(), "row 150");
  EXPECT_EQ(log.selectionStart().line, 150);
  EXPECT_TRUE(log.findNext("row 15", true, true));
  EXPECT_EQ(log.selectionStart().line, 151);
  EXPECT_FALSE(log.findNext("ROW 15", true, true)) << "case-sensitive search finds nothing";
}

TEST_F(TextLogTest, MouseSelectsAndCopies) {
  TextLogWidget log;
  log.resize(400, 200);
  log.show();
  log.append("hello world\nsecond");
  const int x0 = log.contentsRect().left() + 2;
  const int y0 = log.contentsRect().top() + 2 + log.lineHeight() / 2;
  QTest::mousePress(&log, Qt::LeftButton, {}, QPoint(x0, y0));
  QTest::mouseMove(&log, QPoint(x0 + 5 * log.charWidth(), y0));
  QTest::mouseRelease(&log, Qt::LeftButton, {}, QPoint(x0 + 5 * log.charWidth(), y0));
  EXPECT_EQ(log.selectedText(), "hello");
}

QString runTool(const QString &program, const QStringList &arguments, const QString &dir,
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  if (!p.waitForFinished(30000))
    return QString();
  return QString::fromUtf8(p.readAll());
}

TEST_F(TextLogTest, CompilerDiagnosticsInColour) {
  QTemporaryDir dir;
  QFile bad(dir.filePath("bad.c"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("int f(void) { return undeclared_name; }\n");
  bad.close();
  const QString coloured = runTool("arm-none-eabi-gcc", {"-fdiagnostics-color=always", "-c", "bad.c"}, dir.path());
  const QString plain = runTool("arm-none-eabi-gcc", {"-fdiagnostics-color=never", "-c", "bad.c"}, dir.path());
  ASSERT_TRUE(coloured.contains(Esc + "[")) << coloured;
  ASSERT_FALSE(plain.isEmpty());
  TextLogWidget log;
  log.setCopyEscapes(false);
  log.append(coloured);
  log.selectAll();
  // Copy without escapes gives exactly what the compiler prints uncoloured.
  EXPECT_EQ(log.selectedText(), plain);
  // "error:" is bold red (SGR 1 and 31) in the diagnostic line.
  bool found = false;
  for (int i = 0; i < log.lineCount(); ++i)
    for (const TextLogWidget::Run &run : log.lineRuns(i))
      if (run.text.startsWith("error")) {
        EXPECT_EQ(run.attributes & 0x47, 0x41) << run.text;
        found = true;
      }
  EXPECT_TRUE(found) << coloured;
}

TEST_F(TextLogTest, DirectoryListingInColour) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("subdir");
  QFile(dir.filePath("plain.txt")).open(QIODevice::WriteOnly);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LS_COLORS", "di=01;34:ln=01;36");
  const QString coloured = runTool("ls", {"--color=always", "-1"}, dir.path(), env);
  const QString plain = runTool("ls", {"--color=never", "-1"}, dir.path(), env);
  TextLogWidget log;
  log.setCopyEscapes(false);
  log.append(coloured);
  log.selectAll();
  EXPECT_EQ(log.selectedText(), plain);
  bool found = false;
  for (int i = 0; i < log.lineCount(); ++i)
    for (const TextLogWidget::Run &run : log.lineRuns(i))
      if (run.text == "subdir") {
        EXPECT_EQ(run.attributes & 0x47, 0x44);
        found = true;
      } else if (run.text == "plain.txt") {
        EXPECT_EQ(run.attributes & 0x47, 0x00);
      }
  EXPECT_TRUE(found) << coloured;
}

} // namespace
