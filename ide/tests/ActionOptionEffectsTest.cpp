// Options read at the moment of an action, changed in Tools > Options and
// accepted, then the action run from its command: where a debug session's
// error is shown, what the Find and Replace dialogs offer, the program a
// link opens in, how an added file is stored in the project, the programs
// that compare and merge a file under source control, and whether a file
// changed on disk is loaded again without a question, and whether Go To
// Definition asks to index the solution, and how the diagnostic beside the
// caret is written.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "ClangInterface.h"
#include "CodeEditDocument.h"
#include "DiagnosticPopup.h"
#include "TolmLabel.h"
#include "FindComboBox.h"
#include "PackageSystem.h"
#include "PropertyHistoryComboBox.h"
#include "ProductIdentity.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SourceNavigatorWindow.h"
#include "TolmCodeEdit.h"
#include "TolmStatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

class ActionOptionEffects : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [this] { return answer_; })));
    makeWindow();
    window_->resize(1400, 900);
  }
  void TearDown() override
  {
    if (window_ && window_->currentDebugger())
      window_->debugStopClicked();
    CodeEdit::setDialogRunner(nullptr);
    TolmWindow::setExistingItemsChooser(nullptr);
    tearDownIde();
  }

  static void write(const QString &path, const QByteArray &bytes, bool append = false)
  {
    QFile f(path);
    ASSERT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
  }
  static QByteArray read(const QString &path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // A shell script that writes each of its arguments on a line of the
  // record, then runs the rest of its text.
  QString recordingTool(const char *name, const QString &record, const QString &then = QString())
  {
    const QString path = root_.filePath(QLatin1String(name));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\n%2\nmv '%1.part' '%1'\n")
                   .arg(record, then)
                   .toUtf8());
    script.close();
    EXPECT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    return path;
  }
  static QStringList waitForLines(const QString &record)
  {
    if (!QTest::qWaitFor([&] { return QFile::exists(record); }, 30000))
      return {QStringLiteral("(not run)")};
    return QString::fromUtf8(read(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  TolmCodeEdit *openWithFocus(const QString &path)
  {
    TolmCodeEdit *edit = window_->openTextFile(Path(path));
    if (!edit)
      return nullptr;
    window_->show();
    window_->activateWindow();
    window_->focusEdit(edit);
    edit->setFocus();
    return QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000) ? edit : nullptr;
  }
  // The Tools menu's entry (in any submenu) for the command.
  QAction *toolsMenuEntry(const char *name) const
  {
    QList<QMenu *> menus;
    for (QAction *a : window_->menuBar()->actions())
      if (a->menu() && a->text().remove('&').trimmed() == QLatin1String("Tools"))
        menus << a->menu();
    while (!menus.isEmpty()) {
      QMenu *menu = menus.takeFirst();
      Q_EMIT menu->aboutToShow();
      for (QAction *a : menu->actions()) {
        if (a->menu())
          menus << a->menu();
        else if (a->objectName().section(QLatin1Char(':'), 0, 0) == QLatin1String(name))
          return a;
      }
    }
    return nullptr;
  }

  QStringList boxes_;
  int answer_ = TolmDialog::Yes;
};

} // namespace

// Run to Cursor on a line without code (objdump's line table has no row
// for it): the debugger's error in a message box or in the status bar, as
// "Show Errors In" says; the session stays stopped either way.
TEST_F(ActionOptionEffects, ADebugSessionsErrorIsShownWhereTheOptionSays)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  const QString main = sample_ + "/main.c";
  ASSERT_NO_FATAL_FAILURE(write(main, "/* Nothing runs below this line. */\n", true));
  const int last = QString::fromUtf8(read(main)).count(QLatin1Char('\n'));
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  window_->show();
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  const QString elf = ProjectSystem::instance()->outputFileName(project_, "Debug", true);
  const QString lineTable = toolOutput("arm-none-eabi-objdump", {"--dwarf=decodedline", elf});
  ASSERT_TRUE(lineTable.contains("main.c")) << lineTable.left(2000).toStdString();
  const QRegularExpression lastRow(QStringLiteral("^main\\.c\\s+%1\\s").arg(last), QRegularExpression::MultilineOption);
  ASSERT_FALSE(lineTable.contains(lastRow));
  auto *status = qobject_cast<TolmStatusBar *>(window_->statusBar());
  ASSERT_NE(status, nullptr);
  const struct
  {
    const char *mode;
    bool inBox;
  } rows[] = {{"Message Box", true}, {"Status Bar", false}, {"Message Box", true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.mode);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Error Display Mode", row.mode}}));
    TolmCodeEdit *edit = openWithFocus(main);
    ASSERT_NE(edit, nullptr);
    edit->document()->setCaret(last - 1, 0);
    boxes_.clear();
    status->removeMessage();
    trigger("Debug.RunToCursor");
    QTest::qWait(100);
    EXPECT_EQ(window_->state(), TolmWindow::Stopped);
    if (row.inBox) {
      EXPECT_EQ(boxes_, QStringList{QString::fromUtf8(tolmName()) + ": No code for breakpoint"});
      EXPECT_EQ(status->messageText(), QString());
    } else {
      EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
      EXPECT_EQ(status->messageText(), "No code for breakpoint");
    }
  }
}

// The histories set in Tools > Options are what the Find and Replace
// dialogs offer; a search made in a dialog goes first into its history.
TEST_F(ActionOptionEffects, TheFindAndReplaceDialogsOfferTheHistoriesOfTheOptions)
{
  const QString notes = root_.filePath("notes.txt");
  ASSERT_NO_FATAL_FAILURE(write(notes, "alpha beta gamma omega\n"));
  TolmCodeEdit *edit = openWithFocus(notes);
  ASSERT_NE(edit, nullptr);
  // The dialog's field of the history: Find's or Replace's.
  using Field = QComboBox *(*)(QDialog *);
  const Field findField = [](QDialog *dialog) -> QComboBox * {
    auto *box = dialog->findChild<FindStringComboBox *>();
    return box ? box->comboBox() : nullptr;
  };
  const Field replaceField = [](QDialog *dialog) -> QComboBox * {
    auto *box = dialog->findChild<ReplaceStringComboBox *>();
    return box ? box->comboBox() : nullptr;
  };
  const struct
  {
    const char *key;
    const char *command;
    Field field;
    const char *history;
    QStringList offered, afterSearch;
  } rows[] = {
    {"Text Editor/Find/History", "EditFind", findField, "alpha;beta", {"alpha", "beta"}, {"omega", "alpha", "beta"}},
    {"Text Editor/Replace/History", "EditReplace", replaceField, "gamma;delta", {"gamma", "delta"},
     {"omega", "gamma", "delta"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.key);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{row.key, row.history}}));
    // The editor has the focus again.
    ASSERT_EQ(openWithFocus(notes), edit);
    window_->updateGUI();
    // The dialog's list, then a search with "omega" in the fields.
    auto items = [&row](QDialog *dialog) {
      QStringList list;
      if (QComboBox *field = row.field(dialog))
        for (int i = 0; i < field->count(); ++i)
          list << field->itemText(i);
      else
        list << "(no field)";
      return list;
    };
    QStringList offered{"(no dialog)"};
    CodeEdit::setDialogRunner([&](QDialog *dialog) {
      offered = items(dialog);
      for (Field field : {findField, replaceField})
        if (QComboBox *box = field(dialog))
          box->setEditText("omega");
      if (auto *next = dialog->findChild<QPushButton *>("find-dialog-find"))
        next->click();
      return int(QDialog::Rejected);
    });
    window_->updateGUI();
    trigger(row.command);
    EXPECT_EQ(offered, row.offered);
    offered = QStringList{"(no dialog)"};
    CodeEdit::setDialogRunner([&](QDialog *dialog) {
      offered = items(dialog);
      return int(QDialog::Rejected);
    });
    trigger(row.command);
    EXPECT_EQ(offered, row.afterSearch);
    CodeEdit::setDialogRunner(nullptr);
  }
}

// Help's home page opens in the program of "External Web Browser", with
// the options' own arguments before the address; with none set a warning
// says where to set one.
TEST_F(ActionOptionEffects, ALinkOpensInTheBrowserOfTheOptions)
{
  const QString record = root_.filePath("browser-arguments");
  const QString browser = recordingTool("browser", record);
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/External Web Browser", browser + " --new-window"}}));
  boxes_.clear();
  trigger("HelpTarvikHomePage");
  EXPECT_EQ(waitForLines(record), (QStringList{"--new-window", QString::fromUtf8(homePageAddress())}));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
  QFile::remove(record);
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/External Web Browser", ""}}));
  trigger("HelpTarvikHomePage");
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0].startsWith("Warning: ")) << boxes_[0].toStdString();
  EXPECT_TRUE(boxes_[0].contains("Environment > Web Browser Options > External Web Browser")) << boxes_[0].toStdString();
  QTest::qWait(200);
  EXPECT_FALSE(QFile::exists(record));
}

// A file added under an installation folder is stored by the first macro
// of "Add Filename Replace Macros" whose folder holds it, else by its path
// from the project's folder (as realpath --relative-to gives it); the
// saved solution is read with xmllint.
TEST_F(ActionOptionEffects, AnAddedFileIsStoredUnderTheMacrosOfTheOptions)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  window_->show();
  // A header in the samples folder of the user's packages: $(SamplesDir)
  // is that folder, $(PackagesDir) the one above it.
  // The packages folder, as the start-up gives it.
  ASSERT_NE(window_->packageSystem(), nullptr);
  window_->packageSystem()->setPackagesDirectory(root_.filePath("packages"));
  const QString packages = window_->packageSystem()->packagesDirectory();
  ASSERT_FALSE(packages.isEmpty());
  ASSERT_TRUE(QDir().mkpath(packages + "/samples/board"));
  const QString added = packages + "/samples/board/board.h";
  ASSERT_NO_FATAL_FAILURE(write(added, "int board(void);\n"));
  const QString relative = toolOutput("realpath", {"-s", "--relative-to=" + sample_, added});
  ASSERT_FALSE(relative.isEmpty());
  const struct
  {
    const char *macros;
    QString stored;
  } rows[] = {
    {"SamplesDir", "$(SamplesDir)/board/board.h"},
    {"PackagesDir;SamplesDir", "$(PackagesDir)/samples/board/board.h"},
    {"TargetsDir", relative},
  };
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  TolmWindow::setExistingItemsChooser([&](QWidget *, const QString &, const QString &) { return QStringList{added}; });
  for (const auto &row : rows) {
    SCOPED_TRACE(row.macros);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Project Explorer/Filename Replace Macros", row.macros}}));
    ProjectItem *project = nullptr;
    for (QTreeWidgetItemIterator it(explorer->tree()); *it && !project; ++it)
      if ((*it)->text(0).trimmed() == "Project 'hello'")
        project = dynamic_cast<ProjectItem *>(*it);
    ASSERT_NE(project, nullptr);
    explorer->tree()->setCurrentItem(project);
    window_->updateGUI();
    // The file is already in the project after the first row: the
    // question is answered Yes, another copy is added.
    answer_ = TolmDialog::Yes;
    trigger("ProjectAddExistingFileToSelection");
    ASSERT_TRUE(explorer->save());
    const QString names = toolOutput(
      "xmllint", {"--xpath", "//project[@Name='hello']//file/@file_name", sample_ + "/hello.kqp"});
    EXPECT_TRUE(names.contains("file_name=\"" + row.stored + "\"")) << names.toStdString();
  }
}

// Compare and Merge in Tools > Source Control run the programs the options
// name: the compare program gets the file and the repository's copy (what
// git show gives), the merge program the file and both copies.
TEST_F(ActionOptionEffects, CompareAndMergeRunTheProgramsOfTheOptions)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  useTestGitIdentity();
  gitOutput(sample_, {"init", "-q", "-b", "main"});
  gitOutput(sample_, {"add", "."});
  gitOutput(sample_, {"commit", "-q", "-m", "first"});
  const QString main = sample_ + "/main.c";
  const QByteArray committed = gitOutput(sample_, {"show", "HEAD:main.c"}).toUtf8();
  ASSERT_FALSE(committed.isEmpty());
  ASSERT_NO_FATAL_FAILURE(write(main, "/* a local change */\n", true));
  const QString diffRecord = root_.filePath("diff-arguments"), mergeRecord = root_.filePath("merge-arguments");
  const QString copy = root_.filePath("remote-copy");
  const QString diff = recordingTool("diff-tool", diffRecord, QStringLiteral("cat \"$2\" > '%1'").arg(copy));
  const QString merge = recordingTool("merge-tool", mergeRecord);
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Source Code Control/DiffCommand", diff + ";$(localfile);$(remotefile)"},
                                     {"Environment/Source Code Control/MergeCommand",
                                      merge + ";$(localfile);$(commonfile);$(remotefile)"}}));
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  window_->show();
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  explorer->refreshSourceControlStatus();
  ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
  ProjectItem *row = ProjectItem::firstItemForPath("main.c");
  ASSERT_NE(row, nullptr);
  explorer->tree()->setCurrentItem(row);
  QApplication::processEvents();
  window_->updateGUI();
  const struct
  {
    const char *command;
    QString record;
    int arguments;
  } rows[] = {{"SourceControlCompare", diffRecord, 2}, {"SourceControlMerge", mergeRecord, 3}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.command);
    QAction *entry = toolsMenuEntry(r.command);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([entry] { return entry->isEnabled(); }, 10000));
    entry->trigger();
    const QStringList arguments = waitForLines(r.record);
    ASSERT_EQ(arguments.size(), r.arguments) << arguments.join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(arguments[0]).canonicalFilePath(), QFileInfo(main).canonicalFilePath());
    EXPECT_TRUE(arguments.last().endsWith("main.c_remote")) << arguments.last().toStdString();
  }
  // The compare program read the repository's copy.
  EXPECT_EQ(read(copy), committed);
  // Nothing merged: the file keeps its change.
  EXPECT_EQ(read(main), committed + "/* a local change */\n");
}

// A file changed on disk is loaded again at File > Save All: after the
// question "File modified externally" while "Confirm Modified File Reload"
// is on, at once while it is off; answered No, the editor keeps its text.
TEST_F(ActionOptionEffects, AFileChangedOnDiskIsLoadedAgainAsTheOptionSays)
{
  const QString notes = root_.filePath("changing.txt");
  ASSERT_NO_FATAL_FAILURE(write(notes, "first text\n"));
  TolmCodeEdit *edit = openWithFocus(notes);
  ASSERT_NE(edit, nullptr);
  const QString product = QString::fromUtf8(tolmName());
  const QString question = product + ": " + notes + "\n\nDo you want " + product + " to re-load this file?";
  const struct
  {
    const char *confirm;
    int answer;
    QStringList asked;
    bool reloaded;
  } rows[] = {
    {"Yes", TolmDialog::Yes, {question}, true},
    {"Yes", TolmDialog::No, {question}, false},
    {"No", TolmDialog::No, {}, true},
  };
  int change = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(QString("%1, answer %2").arg(row.confirm).arg(row.answer).toStdString());
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Text Editor/Confirm Modified File Reload", row.confirm}}));
    // The editor shows what is on disk before each change.
    ASSERT_TRUE(edit->document()->load(Path(notes)));
    const QString before = edit->lines().join('\n');
    QThread::msleep(20);
    const QByteArray changed = QStringLiteral("changed on disk %1\n").arg(++change).toUtf8();
    ASSERT_NO_FATAL_FAILURE(write(notes, changed));
    boxes_.clear();
    answer_ = row.answer;
    trigger("FileSaveAll");
    EXPECT_EQ(boxes_, row.asked);
    EXPECT_EQ(edit->lines().join('\n').trimmed(), row.reloaded ? QString::fromUtf8(changed).trimmed() : before.trimmed());
    EXPECT_EQ(read(notes), changed);
  }
}

// Go To Definition of a name nothing declares, before the solution has an
// index: "Ask To Index Solution" on asks whether to index it (No leaves the
// source browser closed); off, the source browser opens and indexes at
// once, as Yes does.
TEST_F(ActionOptionEffects, GoToDefinitionAsksToIndexOnlyWhileTheOptionIsOn)
{
  // The source browser's libclang in this process, as "-noindex" runs it.
  setClangConfiguration(false, defaultLibclangPath());
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  window_->show();
  auto *navigator = window_->findChild<SourceNavigatorWindow *>();
  ASSERT_NE(navigator, nullptr);
  ASSERT_EQ(navigator->state(), SourceNavigatorWindow::NotIndexed);
  const QString question = "Can't find the symbol 'undeclared_thing' do you want to index the project?";
  const struct
  {
    const char *ask;
    int answer;
    bool asked, browserShown;
  } rows[] = {{"Yes", TolmDialog::No, true, false}, {"Yes", TolmDialog::No, true, false}, {"No", TolmDialog::No, false, true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.ask);
    navigator->hide();
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Text Editor/Ask For Index", row.ask}}));
    TolmCodeEdit *code = openWithFocus(sample_ + "/main.c");
    ASSERT_NE(code, nullptr);
    CodeEditDocument *document = code->document();
    if (!document->buffer().lineText(document->lineCount() - 2).contains("undeclared_thing")) {
      const int last = document->lineCount() - 1;
      document->insertText(CodeBufferPosition(last, document->buffer().lineText(last).size()),
                           QStringLiteral("\nint unknown_use(void) { return undeclared_thing; }\n"));
    }
    const int line = document->lineCount() - 2;
    ASSERT_TRUE(document->buffer().lineText(line).contains("undeclared_thing"));
    document->setCaret(line, int(document->buffer().lineText(line).indexOf("undeclared_thing")) + 3);
    window_->updateGUI();
    boxes_.clear();
    answer_ = row.answer;
    trigger("EditGoToDefinition");
    if (row.asked) {
      ASSERT_EQ(boxes_.size(), 1);
      EXPECT_TRUE(boxes_[0].endsWith(question)) << boxes_[0].toStdString();
      // Answered with "Show this dialog next time" left ticked: the option
      // stays on.
      EXPECT_EQ(settings_->option("Text Editor/Ask For Index")->valueText(), "Yes");
    } else {
      EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
    }
    if (row.browserShown)
      EXPECT_TRUE(QTest::qWaitFor([navigator] { return navigator->isVisible(); }, 5000));
    else
      EXPECT_FALSE(navigator->isVisible());
  }
}

// F4 after a failed build puts the caret on the error with its diagnostic
// beside it, in bold while "Bold Diagnostics" is on.
TEST_F(ActionOptionEffects, TheDiagnosticBesideTheCaretIsBoldAsTheOptionSays)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_NO_FATAL_FAILURE(write(sample_ + "/stats.c", "int made_to_fail = ;\n", true));
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  window_->show();
  struct Close
  {
    ~Close() { DiagnosticPopup::closePopup(); }
  } close;
  const struct
  {
    const char *bold;
    bool shownBold;
  } rows[] = {{"Yes", true}, {"No", false}, {"Yes", true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.bold);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Text Editor/Bold Popup Diagnostics", row.bold}}));
    DiagnosticPopup::closePopup();
    window_->buildActiveProject();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
    ASSERT_EQ(window_->lastBuildResult(), 2) << "the build failed";
    window_->updateGUI();
    trigger("EditLocateNext");
    TolmCodeEdit *edit = window_->currentCodeEdit(false);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return DiagnosticPopup::isOpen(); }, 10000));
    EXPECT_EQ(QFileInfo(edit->filePath()).fileName(), "stats.c");
    EXPECT_EQ(DiagnosticPopup::current()->label()->font().bold(), row.shownBold);
  }
}
