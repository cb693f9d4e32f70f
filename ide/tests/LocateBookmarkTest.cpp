// Places of the build log followed by Locate Next in the main window: a
// diagnostic without a column puts the caret on the name it quotes (the
// column gcc itself gives for it is the reference), and a build output or
// a file that is gone is never opened as text: its title goes to the
// status bar, coloured by its kind, with no message box.
#include "Bookmark.h"
#include "BuildLog.h"
#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "EnvironmentSettings.h"
#include "FindFilesDialog.h"
#include "FindParameters.h"
#include "FindComboBox.h"
#include "PropertyHistoryComboBox.h"
#include "FindWindow.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "TolmCodeEdit.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>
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

// A match of Find in Files opened with Return: the text it matched in the
// line becomes the editor's find text, so Find Next (F3) goes on from that
// place through every occurrence of it, as grep -o -b lists them, and the
// editor's Find dialog offers it first.
TEST_F(LocateBookmark, AFindInFilesMatchBecomesTheEditorsFindText)
{
  const QByteArray tally = "/* Count the calls */\n"
                           "static int count;\n"
                           "int next(void) { count = count + 1; return count; }\n"
                           "int reset(void) { int old = count; count = 0; return old; }\n"
                           "/* COUNT ends here */\n";
  const QString path = work_.filePath("tally.c");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tally);
  }
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  ASSERT_NE(settings, nullptr);
  // Find in Files ignores case; the editor's find matches it.
  setBooleanSetting(*settings, "Find In Files/Match Case", false);
  setBooleanSetting(*settings, "Find In Files/Use RegExp", false);
  setBooleanSetting(*settings, "Find In Files/Match Whole Word", false);
  setBooleanSetting(*settings, "Text Editor/Find/Match Case", true);
  setBooleanSetting(*settings, "Text Editor/Find/Use RegExp", false);
  setBooleanSetting(*settings, "Text Editor/Find/Match Whole Word", false);

  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  QTimer::singleShot(0, window_, [&] {
    auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findField()->setEditText("count");
    dialog->contextField()->setCurrentIndex(dialog->contextField()->findText("Single Folder Only"));
    dialog->folderField()->setEditText(work_.path());
    dialog->fileTypesField()->setEditText("tally.c");
    dialog->findButton()->click();
  });
  trigger("ToolFindInFiles");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 60000));
  QApplication::processEvents();

  // Each occurrence of a text, as (line, column) from 1, from grep's byte
  // offsets in the file (all of it ASCII).
  auto occurrences = [&](const QString &text) {
    QProcess grep;
    grep.start("grep", {"-o", "-b", "-F", "--", text, path});
    EXPECT_TRUE(grep.waitForFinished(30000));
    QList<QPair<int, int>> places;
    for (const QString &out : QString::fromLocal8Bit(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
      const int offset = out.section(':', 0, 0).toInt();
      const int lineStart = int(tally.lastIndexOf('\n', offset - 1)) + 1;
      places.append({int(tally.left(offset).count('\n')) + 1, offset - lineStart + 1});
    }
    return places;
  };
  // The reference for the rows: grep -n -i's lines, the first match of each
  // as the line holds it.
  QProcess grep;
  grep.start("grep", {"-n", "-i", "-F", "count", path});
  ASSERT_TRUE(grep.waitForFinished(30000));
  QMap<int, QString> matched;
  QMap<int, int> column;
  for (const QString &out : QString::fromLocal8Bit(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const int line = out.section(':', 0, 0).toInt();
    const QString text = out.section(':', 1);
    const int at = int(text.indexOf("count", 0, Qt::CaseInsensitive));
    matched.insert(line, text.mid(at, 5));
    column.insert(line, at + 1);
  }
  ASSERT_EQ(matched.keys(), (QList<int>{1, 2, 3, 4, 5}));

  QTreeWidget *list = find->resultList();
  auto rowOf = [&](int line) -> QTreeWidgetItem * {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem *file = list->topLevelItem(i);
      for (int k = 0; k < file->childCount(); ++k)
        if (file->child(k)->text(0).section(':', 0, 0).toInt() == line)
          return file->child(k);
    }
    return nullptr;
  };
  // "Count" once, "count" six times, "COUNT" once.
  for (int line : {3, 1, 5}) {
    SCOPED_TRACE(line);
    const QString text = matched[line];
    QTreeWidgetItem *row = rowOf(line);
    ASSERT_NE(row, nullptr);
    list->setFocus();
    list->setCurrentItem(row);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    TolmCodeEdit *editor = window_->currentCodeEdit(true);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QFileInfo(editor->filePath()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(editor->document()->caret().line + 1, line);
    EXPECT_EQ(editor->document()->caret().column + 1, column[line]);
    EXPECT_EQ(historyEntries(*settings, "Text Editor/Find/History", false).value(0), text);

    // F3 from there: the occurrence at the caret, then each one after it,
    // round to the first again.
    const QList<QPair<int, int>> all = occurrences(text);
    const int from = int(all.indexOf(qMakePair(line, column[line])));
    ASSERT_GE(from, 0) << text.toStdString();
    QList<QPair<int, int>> expected, visited;
    for (int i = 0; i <= all.size(); ++i)
      expected << all[(from + i) % all.size()];
    window_->show();
    window_->activateWindow();
    window_->focusEdit(editor);
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->hasFocus(); }, 30000));
    for (int i = 0; i <= all.size(); ++i) {
      QTest::keyClick(editor, Qt::Key_F3);
      QApplication::processEvents();
      const CodeEditDocument *document = editor->document();
      if (!document->hasSelection()) {
        visited << qMakePair(-1, -1);
        continue;
      }
      const CodeBufferPosition first = document->selection().first();
      EXPECT_EQ(document->selectedText(), text);
      visited << qMakePair(first.line + 1, first.column + 1);
    }
    EXPECT_EQ(visited, expected) << text.toStdString();

    // The editor's Find dialog offers the text first.
    QStringList offered{"(no dialog)"};
    CodeEdit::setDialogRunner([&](QDialog *dialog) {
      offered.clear();
      if (auto *box = dialog->findChild<FindStringComboBox *>())
        for (int i = 0; i < box->comboBox()->count(); ++i)
          offered << box->comboBox()->itemText(i);
      return int(QDialog::Rejected);
    });
    window_->updateGUI();
    trigger("EditFind");
    CodeEdit::setDialogRunner(nullptr);
    EXPECT_EQ(offered.value(0), text);
  }
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

} // namespace
