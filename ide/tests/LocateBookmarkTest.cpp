// Places of the build log followed by Locate Next in the main window: a
// diagnostic without a column puts the caret on the name it quotes (the
// column gcc itself gives for it is the reference), and a build output or
// a file that is gone is never opened as text: its title goes to the
// status bar, coloured by its kind, with no message box.
#include "Bookmark.h"
#include "BuildLog.h"
#include "CodeEditDocument.h"
#include "IdeTestFixture.h"
#include "TolmCodeEdit.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Warnings the C compiler gives for this file name the variables in
// quotes.
const char source[] = "int main(void)\n"
                      "{\n"
                      "  int total = 0, count = 0;\n"
                      "  return 0;\n"
                      "}\n";

class LocateBookmark : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde(recordingAnswerer(boxes_, QStringLiteral(": "), [] { return int(TolmDialog::Ok); }));
    makeWindow();
    ASSERT_TRUE(work_.isValid());
    QFile file(work_.filePath("main.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
  }
  void TearDown() override { tearDownIde(); }

  // gcc's diagnostics for main.c in the C locale, one a line.
  QStringList gcc(const QStringList &arguments, QString *problem)
  {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work_.path());
    process.start("gcc", arguments);
    if (!process.waitForFinished(60000)) {
      *problem = "gcc did not finish";
      return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  }

  TolmStatusBar *status() { return static_cast<TolmStatusBar *>(window_->statusBar()); }

  QTemporaryDir work_;
  QStringList boxes_;
};

TEST_F(LocateBookmark, ADiagnosticWithoutAColumnPutsTheCaretOnTheNameItQuotes)
{
  ASSERT_FALSE(QStandardPaths::findExecutable("gcc").isEmpty()) << "gcc is needed";
  QString problem;
  const QString file = work_.filePath("main.c");
  const QStringList common = {"-fsyntax-only", "-Wall", "-fdiagnostics-color=never", file};
  // The reference: where gcc puts each warning when it gives columns.
  const QStringList withColumns = gcc(common, &problem);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  const QRegularExpression place("main\\.c:(\\d+):(\\d+): warning: unused variable '(\\w+)'");
  QMap<QString, QPair<int, int>> expected;
  for (const QString &line : withColumns)
    if (const QRegularExpressionMatch m = place.match(line); m.hasMatch())
      expected.insert(m.captured(3), {m.captured(1).toInt(), m.captured(2).toInt()});
  ASSERT_EQ(expected.keys(), (QStringList{"count", "total"})) << withColumns.join('\n').toStdString();

  QStringList warnings;
  for (const QString &line : gcc(QStringList{"-fno-show-column"} + common, &problem))
    if (line.contains(": warning: "))
      warnings << line;
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  for (const QString &line : warnings)
    log->processOutput(line, true);

  // Each warning in turn, as Locate Next shows it.
  QStringList seen;
  for (int i = 0; i < warnings.size(); ++i) {
    trigger("EditLocateNext");
    QApplication::processEvents();
    TolmCodeEdit *editor = window_->currentCodeEdit(true);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QFileInfo(editor->filePath()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    const CodeBufferPosition caret = editor->document()->caret();
    const QString line = editor->document()->buffer().lineText(caret.line);
    const QRegularExpressionMatch word = QRegularExpression("^\\w+").match(line.mid(caret.column));
    ASSERT_TRUE(word.hasMatch()) << line.toStdString();
    const QString name = word.captured(0);
    ASSERT_TRUE(expected.contains(name)) << name.toStdString();
    EXPECT_EQ(caret.line + 1, expected[name].first) << name.toStdString();
    EXPECT_EQ(caret.column + 1, expected[name].second) << name.toStdString();
    seen << name;
  }
  seen.sort();
  EXPECT_EQ(seen, (QStringList{"count", "total"}));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(LocateBookmark, BuildOutputsAndMissingFilesShowTheirTitleInTheStatusBar)
{
  ASSERT_FALSE(QStandardPaths::findExecutable("gcc").isEmpty()) << "gcc is needed";
  QString problem;
  gcc({"-c", "-fdiagnostics-color=never", "main.c", "-o", "main.o"}, &problem);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  ASSERT_TRUE(QFileInfo(work_.filePath("main.o")).isFile());
  ASSERT_EQ(QProcess::execute("ar", {"rcs", work_.filePath("libmain.a"), work_.filePath("main.o")}), 0);
  ASSERT_EQ(QProcess::execute("cp", {work_.filePath("main.o"), work_.filePath("program.elf")}), 0);

  // Plain kinds first: a plain message after a coloured one waits for the
  // error display timeout.
  const struct
  {
    const char *file;
    int kind;
    const char *title;
    int shownKind;
  } rows[] = {
    {"gone.c", Bookmark::Location, "gone.c was here", TolmStatusBar::Plain},
    {"main.o", Bookmark::Note, "main.o: note: in function 'main'", TolmStatusBar::Plain},
    {"libmain.a", Bookmark::SearchEntry, "libmain.a: found 'main'", TolmStatusBar::Find},
    {"program.elf", Bookmark::Warning, "program.elf: warning: section 'x' is empty", TolmStatusBar::Warning},
    {"main.o", Bookmark::Error, "main.o: undefined reference to 'helper'", TolmStatusBar::Error},
    {"gone.c", Bookmark::Error + 1, "gone.c:3: fatal error", TolmStatusBar::Error},
  };
  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  for (const auto &row : rows) {
    SCOPED_TRACE(row.title);
    log->clear();
    log->addResult(Bookmark(work_.filePath(row.file), 3, 1, QString::fromLatin1(row.title), row.kind), 0);
    trigger("EditLocateNext");
    QApplication::processEvents();
    EXPECT_TRUE(window_->editors().isEmpty()) << window_->editors().size();
    EXPECT_EQ(status()->currentMessage(), row.title);
    if (row.shownKind != TolmStatusBar::Plain) {
      EXPECT_EQ(status()->messageKind(), row.shownKind);
      EXPECT_EQ(status()->messageText(), row.title);
    }
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
  }
}

// A real link that fails: arm-none-eabi-ld names the object file and, with
// debug information, the source line of the call. Locate Next never opens
// the object file as text; the source opens at the line ld gives.
TEST_F(LocateBookmark, ALinkersUndefinedReferenceOpensTheSourceNeverTheObject)
{
  ASSERT_FALSE(QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty()) << "arm-none-eabi-gcc is needed";
  {
    QFile file(work_.filePath("main.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("int helper(int);\nint main(void)\n{\n  return helper(3);\n}\n");
  }
  auto run = [&](const QStringList &arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work_.path());
    process.start("arm-none-eabi-gcc", QStringList{"-mcpu=cortex-m3", "-mthumb"} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  };
  QStringList lines;
  const struct
  {
    const char *object;
    bool debug;
  } links[] = {{"plain.o", false}, {"debug.o", true}};
  for (const auto &link : links) {
    QStringList compile{"-c", "main.c", "-o", link.object};
    if (link.debug)
      compile.prepend("-g");
    EXPECT_TRUE(run(compile).isEmpty());
    ASSERT_TRUE(QFileInfo(work_.filePath(link.object)).isFile());
    lines += run({"-nostartfiles", "-nostdlib", "-e", "main", link.object, "-o", "program.elf"});
  }
  // The reference: ld's own place of the call in the source.
  int referenceLine = 0;
  for (const QString &line : lines)
    if (const QRegularExpressionMatch m = QRegularExpression("main\\.c:(\\d+): undefined reference").match(line);
        m.hasMatch())
      referenceLine = m.captured(1).toInt();
  ASSERT_EQ(referenceLine, 4) << lines.join('\n').toStdString();
  ASSERT_TRUE(lines.join('\n').contains("plain.o: in function")) << lines.join('\n').toStdString();

  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  for (const QString &line : lines)
    log->processOutput(line, true);
  bool sourceShown = false;
  for (int i = 0; i < 8; ++i) {
    trigger("EditLocateNext");
    QApplication::processEvents();
    for (QWidget *editor : window_->editors())
      EXPECT_FALSE(TolmWindow::editorPath(editor).endsWith(".o")) << TolmWindow::editorPath(editor).toStdString();
    if (TolmCodeEdit *editor = window_->currentCodeEdit(true))
      if (QFileInfo(editor->filePath()).canonicalFilePath() == QFileInfo(work_.filePath("main.c")).canonicalFilePath())
        sourceShown = sourceShown || editor->document()->caret().line + 1 == referenceLine;
  }
  EXPECT_TRUE(sourceShown);
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

} // namespace
