// The main window's small commands, each checked by what it does: the
// clipboard's text, the folder the file manager is asked to show, the
// editors left open, the dialog opened for the selection, the differing
// lines of two binary files, the favourites and waypoints recorded, and
// the files removed with all user data.
#include "Bookmark.h"
#include "BreakpointList.h"
#include "BreakpointWindow.h"
#include "FindParameters.h"
#include "FindWindow.h"
#include "OutputWindow.h"
#include "ProxyAction.h"
#include "TolmListBox.h"
#include "TolmPopupMenu.h"
#include "WatchWindow.h"
#include "Waypoints.h"
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStatusBar>
#include <QMenuBar>
#include <QRegularExpression>
#include <QDomDocument>
#include <QSignalSpy>
#include "ClangInterface.h"
#include "DiffDisplayWidget.h"
#include "DiffDocument.h"
#include "DiffTextView.h"
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "GotoSymbolDialog.h"
#include "HelpBrowser.h"
#include "HelpView.h"
#include "HistoryManager.h"
#include "IdeTestSupport.h"
#include "NewFileDialog.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "PropertyListDialog.h"
#include "SimpleTextDiffWidget.h"
#include "SourceNavigatorWindow.h"
#include "TolmCodeEdit.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmMessageBox.h"
#include "TolmScriptSystem.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"
#include "VerifyDiffDialog.h"
#include "WindowGroup.h"
#include "WorkspaceWindows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <QKeySequence>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString runTool(const QString &program, const QStringList &arguments)
{
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class Commands : public SampleSolutionTest
{
protected:
  void TearDown() override
  {
    ProjectWindow::setDialogRunner(nullptr);
    TolmWindow::setNewFileDialogRunner(nullptr);
    TolmWindow::setCompareFileChooser(nullptr);
    TolmWindow::setQuitHandler(nullptr);
    SampleSolutionTest::TearDown();
  }
  // Runs a command as the menu does: refreshed first, then only if enabled.
  bool run(const char *name)
  {
    QAction *action = command(name);
    if (!action)
      return false;
    window_->updateGUI();
    if (!action->isEnabled())
      return false;
    action->trigger();
    return true;
  }
  void focus(QWidget *editor)
  {
    window_->focusEdit(editor);
    QApplication::processEvents();
  }
  void putCaret(TolmCodeEdit *code, int line)
  {
    code->gotoLine(line);
    QApplication::processEvents();
  }
};

} // namespace

TEST_F(Commands, CopyFullPathAndSelectInFileExplorerUseTheCurrentEditorsFile)
{
  // A file manager on PATH that records the folder it is asked to show.
  const QString bin = root_.path() + "/bin";
  QDir().mkpath(bin);
  {
    QFile stub(bin + "/xdg-open");
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$STUB_RECORD.part\"\nmv \"$STUB_RECORD.part\" \"$STUB_RECORD\"\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + ":").toLocal8Bit() + path);
  window_->show();
  QDir().mkpath(work_.path() + "/hello/sub dir");
  QFile::copy(file("stats.h"), work_.path() + "/hello/sub dir/stats copy.h");
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  TolmCodeEdit *spaced = window_->openTextFile(Path(work_.path() + "/hello/sub dir/stats copy.h"));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(spaced, nullptr);
  const struct
  {
    QWidget *editor;
    QString path;
  } rows[] = {{main, file("main.c")}, {spaced, work_.path() + "/hello/sub dir/stats copy.h"}};
  int n = 0;
  for (const auto &row : rows) {
    focus(row.editor);
    QApplication::clipboard()->setText("before");
    ASSERT_TRUE(run("FileCopyFullPath"));
    EXPECT_EQ(QApplication::clipboard()->text(), row.path);
    // The folder, as dirname gives it.
    const QString record = root_.path() + QStringLiteral("/record-%1.txt").arg(++n);
    qputenv("STUB_RECORD", record.toLocal8Bit());
    ASSERT_TRUE(run("FileSelectInExplorer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000)) << "the file manager was not started";
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), runTool("dirname", {row.path}));
  }
  // An untitled document has no path: the clipboard keeps its text.
  focus(window_->newTextDocument("File%1.txt"));
  QApplication::clipboard()->setText("kept");
  run("FileCopyFullPath");
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  qputenv("PATH", path);
  qunsetenv("STUB_RECORD");
}

TEST_F(Commands, CloseOtherWindowsLeavesTheCurrentEditorAndStopsAtACancel)
{
  window_->show();
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  TolmCodeEdit *header = window_->openTextFile(Path(file("stats.h")));
  ASSERT_TRUE(main && stats && header);
  // main.c edited; its question is answered Cancel: it and the editors
  // after it stay.
  main->document()->insertText(CodeBufferPosition(0, 0), "/* edit */\n");
  ASSERT_TRUE(main->isModified());
  focus(stats);
  answers_ = {TolmDialog::Cancel};
  ASSERT_TRUE(run("WindowCloseOtherWindows"));
  EXPECT_EQ(titles(), (QStringList{"main.c", "stats.c", "stats.h"}));
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0].contains("main.c")) << boxes_[0];
  // Answered No: the edit is dropped, the file on disk is unchanged, and
  // only the current editor stays.
  QFile original(QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello/main.c"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray shipped = original.readAll();
  focus(stats);
  answers_ = {TolmDialog::No};
  ASSERT_TRUE(run("WindowCloseOtherWindows"));
  QApplication::processEvents();
  EXPECT_EQ(titles(), (QStringList{"stats.c"}));
  QFile onDisk(file("main.c"));
  ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
  EXPECT_EQ(onDisk.readAll(), shipped);
  EXPECT_EQ(window_->editGroup()->currentWindow(), stats);
}

TEST_F(Commands, NewFileAndViewPropertiesActOnTheExplorersSelection)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ProjectSystem *system = ProjectSystem::instance();
  ProjectElement *debugio = ProjectSystem::findProject(system->solution(), "hello_debugio");
  ProjectElement *hello = ProjectSystem::findProject(system->solution(), "hello");
  ASSERT_TRUE(debugio && hello);
  ProjectElement *folder = system->childFolder(debugio, "Source Files");
  ASSERT_NE(folder, nullptr);
  const struct
  {
    ProjectElement *selected, *project;
  } rows[] = {{folder, debugio}, {hello, hello}};
  for (const auto &row : rows) {
    explorer->tree()->setCurrentItem(explorer->itemOf(row.selected));
    ProjectElement *target = nullptr;
    bool ran = false;
    TolmWindow::setNewFileDialogRunner([&](NewFileDialog &dialog) {
      ran = true;
      target = dialog.target();
      return int(QDialog::Rejected);
    });
    ASSERT_TRUE(run("FileNewFile"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(target, row.project);

    ProjectElement *shown = nullptr;
    QString kind;
    ProjectWindow::setDialogRunner([&](QDialog *dialog) {
      kind = QString::fromLatin1(dialog->metaObject()->className());
      if (auto *list = qobject_cast<PropertyListDialog *>(dialog))
        shown = list->node();
      return int(QDialog::Rejected);
    });
    ASSERT_TRUE(run("ViewProperties"));
    EXPECT_EQ(kind, "PropertyListDialog");
    EXPECT_EQ(shown, row.selected);
    ProjectWindow::setDialogRunner(nullptr);
  }
}

TEST_F(Commands, EditorPropertiesOpenTheOptionsAtTheTextEditorPage)
{
  window_->show();
  QString page, kind;
  QTimer::singleShot(0, window_, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
      return;
    kind = QString::fromLatin1(modal->metaObject()->className());
    if (auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(modal)) {
      page = dialog->currentPageName();
      dialog->reject();
    }
  });
  ASSERT_TRUE(run("EditProperties"));
  EXPECT_EQ(kind, "EnvironmentOptionsDialog");
  EXPECT_EQ(page, "Text Editor");
}

TEST_F(Commands, ShowWebBrowserFocusesTheHelpBrowser)
{
  window_->show();
  QApplication::setActiveWindow(window_);
  focus(window_->openTextFile(Path(file("main.c"))));
  ASSERT_TRUE(run("ShowWebBrowser"));
  HelpBrowser *browser = window_->helpBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return browser->isVisible(); }, 30000));
  EXPECT_TRUE(QTest::qWaitFor(
    [&] { return QApplication::focusWidget() && browser->isAncestorOf(QApplication::focusWidget()); }, 30000));
}

TEST_F(Commands, BinaryComparisonMarksTheLinesCmpFindsDifferent)
{
  // Two 100-byte images differing at three offsets (two in one line).
  QByteArray a(100, '\0'), b;
  for (int i = 0; i < a.size(); ++i)
    a[i] = char(i * 7);
  b = a;
  b[5] = char(0xff);
  b[6] = char(0xfe);
  b[40] = char(0x11);
  b[99] = char(0x22);
  const QString left = work_.path() + "/left.bin", right = work_.path() + "/right.bin";
  for (auto [path, data] : {std::pair<QString, QByteArray>(left, a), {right, b}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  // cmp -l lists each differing byte by its 1-based offset; the dump has a
  // title line, then 16 bytes a line.
  QList<int> expected;
  for (const QString &line : runTool("cmp", {"-l", left, right}).split('\n', Qt::SkipEmptyParts)) {
    const int line16 = 1 + (line.simplified().section(' ', 0, 0).toInt() - 1) / 16;
    if (!expected.contains(line16))
      expected << line16;
  }
  ASSERT_EQ(expected, (QList<int>{1, 3, 7}));
  QStringList asked;
  QStringList answers{left, right};
  TolmWindow::setCompareFileChooser([&](QWidget *, const QString &caption) {
    asked << caption;
    return answers.isEmpty() ? QString() : answers.takeFirst();
  });
  window_->show();
  QList<int> marked;
  QString leftTitle, title;
  QTimer::singleShot(0, window_, [&] {
    if (auto *dialog = qobject_cast<VerifyDiffDialog *>(QApplication::activeModalWidget())) {
      title = dialog->windowTitle();
      dialog->resize(900, 420);
      dialog->grab().save(screensDirectory() + "/binary-file-comparison.png");
      marked = dialog->diffWidget()->differentLines();
      dialog->reject();
    }
  });
  ASSERT_TRUE(run("NewBinaryFileComparison"));
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(marked, expected);
  EXPECT_FALSE(title.isEmpty());
  // Cancelling the second file compares nothing.
  answers = {left};
  asked.clear();
  bool shown = false;
  QTimer::singleShot(0, window_, [&] {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  ASSERT_TRUE(run("NewBinaryFileComparison"));
  QApplication::processEvents();
  EXPECT_EQ(asked.size(), 2);
  EXPECT_FALSE(shown);
}

TEST_F(Commands, AddToFavoritesKeepsTheFocusedPlace)
{
  window_->show();
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  HistoryManager *favorites = WorkspaceHistories::of(window_)->favorites();
  const int before = favorites->count();
  // The caret's line and its text as sed prints it, white space trimmed.
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  ASSERT_NE(stats, nullptr);
  const struct
  {
    TolmCodeEdit *editor;
    const char *file;
    int line;
  } rows[] = {{main, "main.c", 3}, {stats, "stats.c", 9}};
  for (const auto &row : rows) {
    focus(row.editor);
    putCaret(row.editor, row.line);
    ASSERT_TRUE(run("AddToFavorites"));
    const QString text = runTool("sed", {"-n", QStringLiteral("%1p").arg(row.line), file(row.file)}).trimmed();
    bool found = false;
    for (const Bookmark &b : favorites->sortedBookmarks(HistoryGrouping(0, 0, 0), 100))
      found = found || (b.location() == file(row.file) && b.line() == row.line && b.title() == text);
    EXPECT_TRUE(found) << row.file << ":" << row.line << ": " << text.toStdString();
  }
  EXPECT_EQ(favorites->count(), before + 2);
  // An untitled document is no place to go back to.
  focus(window_->newTextDocument("File%1.txt"));
  run("AddToFavorites");
  EXPECT_EQ(favorites->count(), before + 2);
}

TEST_F(Commands, WaypointsGoBackAndForwardThroughTheSnapPoints)
{
  window_->show();
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  ASSERT_TRUE(main && stats);
  const struct
  {
    TolmCodeEdit *editor;
    int line;
  } snaps[] = {{main, 3}, {main, 12}, {stats, 5}};
  for (const auto &s : snaps) {
    focus(s.editor);
    putCaret(s.editor, s.line);
    ASSERT_TRUE(run("Waypoint.SnapPoint"));
  }
  auto place = [&] {
    TolmCodeEdit *code = window_->currentCodeEdit(true);
    return code ? QFileInfo(code->filePath()).fileName() + ":" + QString::number(code->document()->caret().line + 1)
                : QString("none");
  };
  auto status = [&] { return static_cast<TolmStatusBar *>(window_->statusBar())->messageText(); };
  const struct
  {
    const char *command, *place, *message;
  } steps[] = {
    {"Waypoint.Back", "main.c:12", ""},
    {"Waypoint.Back", "main.c:3", ""},
    {"Waypoint.Back", "main.c:3", "No previous waypoints"},
    {"Waypoint.Forward", "main.c:12", ""},
    {"Waypoint.Forward", "stats.c:5", ""},
    {"Waypoint.Forward", "stats.c:5", "No more waypoints"},
  };
  for (const auto &step : steps) {
    window_->showMessage(QString());
    ASSERT_TRUE(run(step.command)) << step.command;
    QApplication::processEvents();
    EXPECT_EQ(place(), step.place) << step.command;
    EXPECT_EQ(status(), step.message) << step.command;
  }
}

// The focus entering a code editor (a mouse click, as the user moves there)
// tells the waypoints where the user works now: a snap point that is not the
// latest takes the new line of its file instead of a new waypoint, and
// another file's editor taking the focus after going back drops the later
// waypoints.
TEST_F(Commands, TheStatusBarShowsTheCaretsPlaceTheSelectionAndTheTypingMode)
{
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_, 30000));
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  focus(main);
  auto field = [this](const char *object) {
    auto *label = window_->findChild<QLabel *>(QString::fromLatin1(object));
    return label ? label->text() : QStringLiteral("(no field)");
  };
  // The line of main's definition and its length, as grep and awk see them.
  const int line = runTool("grep", {"-n", "^int main", file("main.c")}).section(':', 0, 0).toInt();
  ASSERT_GT(line, 1);
  const int length =
      runTool("awk", {QStringLiteral("NR==%1 { print length($0) }").arg(line), file("main.c")}).trimmed().toInt();
  ASSERT_GT(length, 0);
  QTest::keyClick(main, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 1; i < line; ++i)
    QTest::keyClick(main, Qt::Key_Down);
  EXPECT_EQ(field("caret-position-label"), QStringLiteral("Ln %1 Col 1").arg(line));
  QTest::keyClick(main, Qt::Key_End);
  EXPECT_EQ(field("caret-position-label"), QStringLiteral("Ln %1 Col %2").arg(line).arg(length + 1));
  QTest::keyClick(main, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(field("caret-position-label"), QStringLiteral("Selected %1").arg(length));
  // The waypoints follow the place as it is shown.
  EXPECT_EQ(WorkspaceHistories::of(window_)->trail()->current().line(), line);
  EXPECT_EQ(field("insert-mode-label"), "INS");
  QTest::keyClick(main, Qt::Key_Insert);
  EXPECT_EQ(field("insert-mode-label"), "OVR");
  QTest::keyClick(main, Qt::Key_Insert);
  EXPECT_EQ(field("insert-mode-label"), "INS");
}

TEST_F(Commands, FocusEnteringACodeEditorMovesTheWaypoints)
{
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_, 30000));
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  TolmCodeEdit *startup = window_->openTextFile(Path(file("debugio_main.c")));
  ASSERT_TRUE(main && stats && startup);
  WaypointTrail *trail = WorkspaceHistories::of(window_)->trail();
  HistoryManager *waypoints = WorkspaceHistories::of(window_)->waypoints();
  for (const auto &s : {std::make_pair(main, 3), std::make_pair(stats, 5)}) {
    focus(s.first);
    putCaret(s.first, s.second);
    ASSERT_TRUE(run("Waypoint.SnapPoint"));
  }
  ASSERT_EQ(waypoints->count(), 2);
  auto lineOf = [](TolmCodeEdit *e) { return e->document()->caret().line; };
  // Shows the editor with the caret on the line, moves the focus elsewhere,
  // then clicks into the editor's text on that line.
  auto clickInto = [&](TolmCodeEdit *e, int line) {
    focus(e);
    putCaret(e, line);
    QWidget *elsewhere = window_->findChild<TolmLineEdit *>();
    ASSERT_TRUE(elsewhere);
    elsewhere->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(e->hasFocus());
    const QPoint row(e->gutterWidth() + 30, (lineOf(e) - e->topLine()) * e->lineHeight() + e->lineHeight() / 2);
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, row);
    QApplication::processEvents();
    ASSERT_TRUE(e->hasFocus());
    ASSERT_EQ(lineOf(e), line - 1);
  };

  ASSERT_TRUE(run("Waypoint.Back"));
  QApplication::processEvents();
  ASSERT_EQ(trail->current().line(), 3);
  ASSERT_TRUE(trail->current().isPinned());
  clickInto(main, 8);
  // The snap point of main.c now stands at line 8; nothing was added.
  EXPECT_EQ(waypoints->count(), 2);
  EXPECT_EQ(trail->current().line(), 8);
  EXPECT_TRUE(trail->current().isPinned());
  ASSERT_TRUE(run("Waypoint.Forward"));
  QApplication::processEvents();
  EXPECT_EQ(window_->currentCodeEdit(true), stats);
  ASSERT_TRUE(run("Waypoint.Back"));
  QApplication::processEvents();
  EXPECT_EQ(window_->currentCodeEdit(true), main);
  EXPECT_EQ(lineOf(main), 7);

  // Back at main.c's snap point, another file's editor takes the focus: the
  // waypoints after it go, and there is no way forward any more.
  clickInto(startup, 4);
  EXPECT_EQ(waypoints->count(), 1);
  EXPECT_FALSE(trail->current().isPinned());
  EXPECT_EQ(trail->current().line(), 4);
  window_->showMessage(QString());
  ASSERT_TRUE(run("Waypoint.Forward"));
  EXPECT_EQ(static_cast<TolmStatusBar *>(window_->statusBar())->messageText(), "No more waypoints");
}

TEST_F(Commands, RemoveAllUserDataRemovesTheVersionDirectoryAfterAsking)
{
  const QString userDir = EnvironmentSettings::tolmUserDir();
  const QString productDir = QFileInfo(userDir).absolutePath();
  auto plant = [&] {
    QDir().mkpath(userDir + "/packages/board");
    QFile f(userDir + "/packages/board/pkg.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<package/>");
    QFile s(userDir + "/settings.xml");
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("<settings/>");
  };
  plant();
  // Another product's data beside it stays.
  QDir().mkpath(root_.path() + "/Other");
  QFile keep(root_.path() + "/Other/keep.txt");
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  int quits = 0;
  TolmWindow::setQuitHandler([&] { ++quits; });
  // No: nothing is removed.
  answers_ = {TolmDialog::No};
  ASSERT_TRUE(run("RemoveAllUserData"));
  EXPECT_TRUE(QFile::exists(userDir + "/packages/board/pkg.xml"));
  EXPECT_EQ(quits, 0);
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0].contains(QStringLiteral("shared by all %1.x releases of ").arg(majorVersionString())))
    << boxes_[0];
  // Yes: the version directory goes, its product folder too once empty;
  // then the program says it shuts down and quits.
  boxes_.clear();
  answers_ = {TolmDialog::Yes};
  settings_->setSaveEnabled(true);
  ASSERT_TRUE(run("RemoveAllUserData"));
  // Saving the settings on the way out writes nothing back.
  settings_->saveSettings();
  EXPECT_FALSE(QFileInfo::exists(userDir));
  EXPECT_FALSE(QFileInfo::exists(productDir));
  EXPECT_TRUE(QFile::exists(root_.path() + "/Other/keep.txt"));
  EXPECT_EQ(quits, 1);
  ASSERT_FALSE(boxes_.isEmpty());
  EXPECT_TRUE(boxes_.last().contains(QString::fromUtf8(tolmName()) + " will now shut down")) << boxes_.last();
}

TEST_F(Commands, NewFileComparisonIsAnEditorComparingTwoFiles)
{
  window_->show();
  focus(window_->openTextFile(Path(file("main.c"))));
  ASSERT_TRUE(run("NewFileComparison"));
  DiffDocument *document = nullptr;
  for (QWidget *e : window_->editors())
    if (auto *d = qobject_cast<DiffDocument *>(e))
      document = d;
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->windowTitle(), "File Comparison");
  EXPECT_EQ(window_->editGroup()->currentWindow(), document);
  EXPECT_TRUE(titles().contains("File Comparison"));
  document->setLeftFileName(file("stats.c"));
  document->setRightFileName(file("main.c"));
  focus(document);
  // The compare commands reach the focused comparison.
  EXPECT_TRUE(run("CompareRedo"));
  QApplication::processEvents();
  window_->grab().save(screensDirectory() + "/file-comparison-editor.png");
  // It closes like every editor.
  focus(document);
  ASSERT_TRUE(run("FileClose"));
  QApplication::processEvents();
  EXPECT_FALSE(titles().contains("File Comparison"));
}

namespace {
// diff's hunks of two files, each its kind letter and its body ("< " and
// "> " lines), without the line numbers, which move as hunks come and go.
QStringList diffHunks(const QString &a, const QString &b)
{
  QStringList hunks;
  for (const QString &line : runTool("diff", {a, b}).split('\n')) {
    if (line.isEmpty())
      continue;
    if (line.front().isDigit())
      hunks << QString(line.at(line.indexOf(QRegularExpression("[acd]"))));
    else if (!hunks.isEmpty() && line != "---")
      hunks.last() += "|" + line;
  }
  return hunks;
}

// The texts of a compare view's context menu, opened at its first row; the
// entry titled pick (when given) is triggered.
QStringList viewMenu(QWidget *view, const QString &pick)
{
  QStringList texts;
  QTimer::singleShot(0, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
      return;
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions()) {
      if (a->isSeparator())
        continue;
      texts << a->text();
      if (!pick.isEmpty() && a->text() == pick && a->isEnabled())
        chosen = a;
    }
    menu->close();
    if (chosen)
      chosen->trigger();
  });
  const QPoint at(view->width() / 2, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
  QApplication::sendEvent(view, &event);
  QApplication::processEvents();
  return texts;
}
} // namespace

// "&Keep Change" in a compare view's context menu resolves the current
// difference to that view's side: the other file takes its lines and is
// written, diff then lists every hunk but that one, and the view's file
// is left as it was; "&Next Difference", "P&revious Difference" and
// "&Locate Difference" come before it, next and previous only while more
// than one difference is left.
TEST_F(Commands, KeepChangeInTheCompareViewWritesThatSidesLinesIntoTheOtherFile)
{
  window_->show();
  const QByteArray leftText = "alpha\nbravo\ncharlie\ndelta\necho\n";
  const QByteArray rightText = "alpha\nBRAVO\ncharlie\necho\nfoxtrot\n";
  const QString leftPath = work_.path() + "/left file.txt", rightPath = work_.path() + "/right file.txt";
  const auto write = [](const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  const auto bytes = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
  };
  ASSERT_TRUE(write(leftPath, leftText));
  ASSERT_TRUE(write(rightPath, rightText));
  const QStringList hunks = diffHunks(leftPath, rightPath);
  ASSERT_EQ(hunks.size(), 3) << hunks.join(" ; ").toStdString();

  focus(window_->openTextFile(Path(file("main.c"))));
  ASSERT_TRUE(run("NewFileComparison"));
  DiffDocument *document = nullptr;
  for (QWidget *e : window_->editors())
    if (auto *d = qobject_cast<DiffDocument *>(e))
      document = d;
  ASSERT_NE(document, nullptr);
  document->setLeftFileName(leftPath);
  document->setRightFileName(rightPath);
  // Compare > Redo Comparison, as the user picks it on the document.
  const auto recompare = [&] {
    // The menu gone, the window is the active one again.
    QApplication::setActiveWindow(window_);
    focus(document);
    document->setFocus();
    QApplication::processEvents();
    return run("CompareRedo");
  };
  ASSERT_TRUE(recompare());
  QApplication::processEvents();
  DiffDisplayWidget *display = document->displayWidget();
  ASSERT_EQ(display->differenceCount(), 3);

  const QStringList navigation{"&Next Difference", "P&revious Difference", "&Locate Difference"};
  const struct
  {
    const char *what;
    bool leftView;
    int difference; // the one made current with "&Next Difference"
  } cases[] = {
    {"left view, the changed line", true, 0},
    {"left view, the deleted line", true, 1},
    {"right view, the inserted line", false, 2},
    {"right view, the changed line", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write(leftPath, leftText));
    ASSERT_TRUE(write(rightPath, rightText));
    ASSERT_TRUE(recompare());
    QApplication::processEvents();
    QWidget *view = c.leftView ? static_cast<QWidget *>(display->leftView()) : display->rightView();
    for (int i = 0; i < c.difference; ++i)
      viewMenu(view, "&Next Difference");
    ASSERT_EQ(display->currentDifference(), c.difference);
    const QStringList texts = viewMenu(view, "&Keep Change");
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.mid(texts.size() - 4), navigation + QStringList{"&Keep Change"});
    QStringList expected = hunks;
    expected.removeAt(c.difference);
    EXPECT_EQ(diffHunks(leftPath, rightPath), expected);
    EXPECT_EQ(bytes(c.leftView ? leftPath : rightPath), c.leftView ? leftText : rightText);
    EXPECT_EQ(display->differenceCount(), 2);
  }

  // Down to one difference: no next or previous; keeping it leaves the
  // two files equal, byte for byte.
  ASSERT_TRUE(write(leftPath, leftText));
  ASSERT_TRUE(write(rightPath, rightText));
  ASSERT_TRUE(recompare());
  QApplication::processEvents();
  viewMenu(display->leftView(), "&Keep Change");
  viewMenu(display->leftView(), "&Keep Change");
  ASSERT_EQ(display->differenceCount(), 1);
  const QStringList last = viewMenu(display->leftView(), "&Keep Change");
  EXPECT_TRUE(last.contains("&Locate Difference")) << last.join(", ").toStdString();
  EXPECT_FALSE(last.contains("&Next Difference")) << last.join(", ").toStdString();
  EXPECT_FALSE(last.contains("P&revious Difference")) << last.join(", ").toStdString();
  EXPECT_EQ(bytes(rightPath), leftText);
  EXPECT_EQ(display->differenceCount(), 0);

  // A file in another encoding than UTF-8 (here Latin-1) is compared and
  // written byte for byte: keeping one change leaves every other byte of it
  // as it was, the one that is no UTF-8 too.
  const QByteArray latin1 = "alpha\nBRAVO\ncharlie\ncaf\xe9\necho\n";
  ASSERT_TRUE(write(rightPath, latin1));
  ASSERT_TRUE(recompare());
  ASSERT_EQ(display->differenceCount(), 2);
  boxes_.clear();
  viewMenu(display->leftView(), "&Keep Change");
  EXPECT_EQ(bytes(rightPath), QByteArray("alpha\nbravo\ncharlie\ncaf\xe9\necho\n"));
  EXPECT_EQ(display->differenceCount(), 1);
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(", ").toStdString();
}

TEST_F(Commands, TheNavigatorIndexesTheSolutionsSourcesWithTheirOwnOptions)
{
  window_->show();
  setClangConfiguration(false, defaultLibclangPath());
  ASSERT_TRUE(window_->openSolution(solution_));
  // The bare program's project (the example opens with hello_debugio).
  window_->setActiveProjectName("hello");
  auto *navigator = window_->findChild<SourceNavigatorWindow *>();
  ASSERT_NE(navigator, nullptr);
  navigator->invalidate();
  navigator->update();
  ASSERT_EQ(navigator->state(), SourceNavigatorWindow::Indexed) << "no libclang index";
  const SourceNavigatorModel &model = navigator->model();
  // Every source parsed, each with its own name last and every macro of
  // the project's options expanded.
  EXPECT_FALSE(model.log().join('\n').contains("Parsing failed")) << model.log().join('\n').toStdString();
  for (const SourceNavigatorModel::ParseReport &report : model.reports()) {
    ASSERT_FALSE(report.arguments.isEmpty());
    EXPECT_EQ(report.arguments.last(), report.path);
    EXPECT_FALSE(report.arguments.join(' ').contains("$(")) << report.arguments.join(' ').toStdString();
  }
  // The index holds the functions ctags finds in the two sources.
  QStringList indexed;
  for (const SourceNavigatorModel::Entry &e : model.entries())
    indexed << e.displayName.section(QLatin1Char('('), 0, 0).trimmed();
  QStringList expected;
  for (const QString &line : runTool("ctags", {"-x", "--c-kinds=f", file("main.c"), file("stats.c")}).split('\n'))
    if (!line.trimmed().isEmpty())
      expected << line.section(' ', 0, 0);
  ASSERT_FALSE(expected.isEmpty());
  for (const QString &name : expected)
    EXPECT_TRUE(indexed.contains(name)) << name.toStdString() << " not indexed: " << indexed.join(' ').toStdString();
  // An editor of the solution parses with the same options.
  ASSERT_TRUE(TolmCodeEdit::services().compileArguments);
  const QStringList editorArguments = TolmCodeEdit::services().compileArguments(file("main.c"));
  EXPECT_EQ(editorArguments.last(), file("main.c"));
  EXPECT_TRUE(editorArguments.contains("-target")) << editorArguments.join(' ').toStdString();
  EXPECT_EQ(TolmCodeEdit::services().compileArguments("/elsewhere/x.c"), QStringList{"/elsewhere/x.c"});
}

TEST_F(Commands, FindSymbolListsTheIndexedSymbolsAndGoesToTheChosenDefinition)
{
  window_->show();
  // The index in this process, through the libclang the system ships.
  setClangConfiguration(false, defaultLibclangPath());
  ASSERT_TRUE(window_->openSolution(solution_));
  auto *navigator = window_->findChild<SourceNavigatorWindow *>();
  ASSERT_NE(navigator, nullptr);
  // The two sources as a compiler for the host would parse them.
  navigator->setSourceProvider([this] {
    QList<ClangNavigator::ProjectSource> sources;
    for (const char *name : {"main.c", "stats.c"})
      sources.append({file(name), {"-I" + work_.path() + "/hello", file(name)}});
    return sources;
  });
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  focus(main);
  navigator->invalidate();
  ASSERT_TRUE(run("EditFindSymbol"));
  GotoSymbolDialog *popup = window_->findChild<GotoSymbolDialog *>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->width(), 350);
  EXPECT_EQ(popup->status(), "Not indexed");
  // Once the navigator has indexed the project the popup lists matches.
  navigator->update();
  ASSERT_EQ(navigator->state(), SourceNavigatorWindow::Indexed) << "no libclang index";
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->status() == "No matches"; }, 30000)) << popup->status().toStdString();
  QTest::keyClicks(popup->lineEdit(), "WEIGHT");
  QStringList listed;
  for (int i = 0; i < popup->list()->count(); ++i)
    if (auto *item = dynamic_cast<MatchListBoxItem *>(popup->list()->item(i)))
      listed << item->match().text;
  listed.sort();
  // ctags's functions, prototypes and variables of the sources whose name
  // holds the text, any letter case.
  QStringList expected;
  for (const QString &line :
       runTool("ctags", {"-x", "--c-kinds=fpv", file("main.c"), file("stats.c"), file("stats.h")}).split('\n')) {
    const QString name = line.section(' ', 0, 0);
    if (name.contains("weight", Qt::CaseInsensitive) && !expected.contains(name))
      expected << name;
  }
  expected.sort();
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(listed, expected);
  popup->grab().save(screensDirectory() + "/find-symbol-popup.png");
  // Choosing weight_sum opens stats.c at its definition, the line grep finds.
  int row = -1;
  for (int i = 0; i < popup->list()->count(); ++i)
    if (auto *item = dynamic_cast<MatchListBoxItem *>(popup->list()->item(i)); item && item->match().text == "weight_sum")
      row = i;
  ASSERT_GE(row, 0);
  QPointer<GotoSymbolDialog> guard(popup);
  popup->matchActivated(row);
  QApplication::processEvents();
  EXPECT_TRUE(guard.isNull() || !guard->isVisible());
  TolmCodeEdit *shown = window_->currentCodeEdit(true);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(QFileInfo(shown->filePath()).fileName(), "stats.c");
  const QString grep = runTool("grep", {"-n", "^int weight_sum", file("stats.c")});
  EXPECT_EQ(shown->document()->caret().line + 1, grep.section(':', 0, 0).toInt());
}

namespace {
// A bridge whose every parse first runs a hook, then fails.
class HookedBridge : public ClangInterface
{
public:
  std::function<void()> onParse;
  bool isBusy() override { return false; }
  ClangTranslationUnit parse(ClangTranslationUnit, const QList<ClangUnsavedFile> &, const QStringList &, bool,
                             bool) override
  {
    if (onParse)
      onParse();
    return 0;
  }
  int beginDiagnostics(ClangTranslationUnit) override { return 0; }
  const ClangDiagnostic *nextDiagnostic() override { return nullptr; }
  void disposeTranslationUnit(ClangTranslationUnit) override {}
  ClangCursor cursorAt(ClangTranslationUnit, const QString &, int, int) override { return {}; }
  QString cursorLocation(const ClangCursor &, int &, int &) override { return {}; }
  void startCompletion(ClangTranslationUnit, const QString &, int, int, const QList<ClangUnsavedFile> &,
                       const QString &, bool, bool) override
  {
  }
  bool pollCompletion() override { return false; }
  bool beginCompletionResults() override { return false; }
  bool nextCompletionResult(QString &, QString &, QStringList &, int &, int &) override { return false; }
  bool findDefinition(ClangTranslationUnit, ClangCursor &) override { return false; }
  void findReferences(ClangTranslationUnit, const QByteArray &) override {}
  void findInclusions(ClangTranslationUnit) override {}
  const ClangLocation *nextLocation() override { return nullptr; }
  void findDeclarations(ClangTranslationUnit, bool) override {}
  const ClangDeclaration *nextDeclaration() override { return nullptr; }
  void beginSkippedRanges(ClangTranslationUnit, const QString &) override {}
  bool nextSkippedRange(int &, int &) override { return false; }
  QString cursorText(ClangTranslationUnit, const ClangCursor &) override { return {}; }
  ClangCursor referencedCursor(const ClangCursor &) override { return {}; }
  QString cursorUSR(const ClangCursor &) override { return {}; }
  QString cursorSpelling(const ClangCursor &) override { return {}; }
  bool isNullCursor(const ClangCursor &) override { return true; }
  bool equalCursors(const ClangCursor &, const ClangCursor &) override { return false; }
  ClangCursor cursorDefinition(const ClangCursor &) override { return {}; }
};
} // namespace

TEST_F(Commands, TheCloseGuardRefusesWhileTheProjectIsParsedOrSearched)
{
  window_->show();
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  // Parsing: the close is asked for while the navigator indexes.
  auto *navigator = window_->findChild<SourceNavigatorWindow *>();
  ASSERT_NE(navigator, nullptr);
  HookedBridge bridge;
  bool answerWhileParsing = true;
  int parses = 0;
  bridge.onParse = [&] {
    if (parses++ == 0)
      answerWhileParsing = window_->okToClose("Exit");
  };
  navigator->setBridge(&bridge);
  navigator->setSourceProvider([this] {
    return QList<ClangNavigator::ProjectSource>{{file("main.c"), {file("main.c")}}};
  });
  navigator->update();
  navigator->setBridge(nullptr);
  ASSERT_GT(parses, 0);
  EXPECT_FALSE(answerWhileParsing);
  // Searching: a find over the solution's folder is under way until its
  // worker's end is delivered to this thread.
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  FindParameters request;
  request.findText = "int";
  request.context = FindWindow::FolderTree;
  request.folder = work_.path();
  request.fileTypes = "*.c";
  find->find(request);
  ASSERT_TRUE(find->isSearching());
  EXPECT_FALSE(window_->okToClose("Close"));
  const QString caption = QString::fromUtf8(tolmName());
  EXPECT_EQ(boxes_, (QStringList{caption + "|You cannot exit or close a solution while parsing the project.",
                                 caption + "|You cannot exit or close a solution while searching the project."}));
  // Nothing was closed by the refusals.
  EXPECT_EQ(titles(), (QStringList{"main.c"}));
  EXPECT_TRUE(window_->isSolutionLoaded());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 30000));
  boxes_.clear();
  EXPECT_TRUE(window_->okToClose("Close"));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
}

TEST_F(Commands, ClosingTheSolutionClearsItsWindowsAndTheSessionBringsThemBack)
{
  window_->show();
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  BreakpointWindow *breakpoints = window_->breakpointWindow();
  ASSERT_NE(breakpoints, nullptr);
  breakpoints->model()->setBreakpoint(Path(file("main.c")), 27, BreakpointEnabled);
  auto *watch = qobject_cast<WatchWindow *>(window_->dockWindow("Watch1"));
  ASSERT_NE(watch, nullptr);
  watch->addWatch("primes");
  focus(main);
  putCaret(main, 5);
  ASSERT_TRUE(run("Waypoint.SnapPoint"));
  HistoryManager *waypoints = WorkspaceHistories::of(window_)->waypoints();
  ASSERT_EQ(waypoints->count(), 1);
  window_->activeProjectChanged(ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello"));
  ASSERT_GT(window_->projectCombo()->count(), 0);
  ASSERT_GT(window_->configurationCombo()->count(), 0);

  ASSERT_TRUE(window_->okToClose("Close"));
  EXPECT_TRUE(breakpoints->model()->entries().empty());
  EXPECT_TRUE(watch->watchedExpressions().isEmpty());
  EXPECT_EQ(waypoints->count(), 0);
  EXPECT_EQ(window_->projectCombo()->count(), 0);
  EXPECT_EQ(window_->configurationCombo()->count(), 0);
  window_->showMessage(QString());
  run("Waypoint.Back");
  EXPECT_EQ(static_cast<TolmStatusBar *>(window_->statusBar())->messageText(), "No previous waypoints");

  // The session written before the close brings the breakpoint and the
  // watch back with the solution.
  ASSERT_TRUE(window_->openSolution(solution_));
  const std::vector<BreakpointEntry *> entries = breakpoints->model()->entries();
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(watch->watchedExpressions(), QStringList{"primes"});
}

TEST_F(Commands, TheOutputPaneMenuListsThePanesAndShowsTheChosenOne)
{
  window_->show();
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  auto *menu = qobject_cast<TolmPopupMenu *>(GUIBuilder::findObject("LogMenu"));
  ASSERT_NE(menu, nullptr);
  // The panes as the output window's selector lists them.
  QStringList shown;
  for (int i = 0; i < output->logSelector()->count(); ++i)
    shown << output->logSelector()->itemText(i);
  ASSERT_GE(shown.size(), 2);
  for (int pick = 0; pick < 2; ++pick) {
    emit menu->aboutToShow();
    QStringList items;
    QString checked;
    for (QAction *a : menu->actions())
      if (!a->isSeparator() && !a->text().isEmpty()) {
        items << a->text();
        if (a->isChecked())
          checked = a->text();
      }
    EXPECT_EQ(items, shown);
    if (pick == 0) {
      menu->adjustSize();
      menu->grab().save(screensDirectory() + "/output-pane-menu.png");
    }
    EXPECT_EQ(checked, output->logSelector()->currentText());
    const int target = (output->logSelector()->currentIndex() + 1) % int(shown.size());
    QAction *choice = nullptr;
    for (QAction *a : menu->actions())
      if (a->text() == shown.at(target))
        choice = a;
    ASSERT_NE(choice, nullptr);
    output->hideWindow();
    choice->trigger();
    EXPECT_EQ(output->logSelector()->currentText(), shown.at(target));
    EXPECT_TRUE(QTest::qWaitFor([&] { return output->isVisible(); }, 30000));
  }
  // The View menu carries it.
  bool placed = false;
  for (QAction *a : window_->menuBar()->actions())
    if (a->menu())
      for (QAction *item : a->menu()->actions())
        placed = placed || item->menu() == menu;
  EXPECT_TRUE(placed);
}

TEST_F(Commands, SavingTheSolutionFileReloadsItsTreeAndKeepsTheExplorersState)
{
  window_->show();
  ASSERT_TRUE(window_->openSolution(solution_));
  ProjectWindow *explorer = ProjectWindow::instance();
  ProjectSystem *system = ProjectSystem::instance();
  window_->setActiveProjectName("hello_debugio");
  ProjectElement *folder = system->childFolder(ProjectSystem::findProject(system->solution(), "hello"), "System Files");
  ASSERT_NE(folder, nullptr);
  explorer->itemOf(folder)->setExpanded(true);
  QSignalSpy saved(window_, &TolmWindow::fileSaved);
  // The solution file edited as text: one more file in hello's sources.
  TolmCodeEdit *text = window_->openTextFile(Path(solution_));
  ASSERT_NE(text, nullptr);
  const int line = int(text->lines().indexOf(QRegularExpression(".*file_name=\"stats.h\".*")));
  ASSERT_GE(line, 0);
  text->document()->insertText(CodeBufferPosition(line + 1, 0), "      <file file_name=\"extra.c\" />\n");
  ASSERT_TRUE(text->save());
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved.at(0).at(0).value<Path>(), Path(solution_));
  // The tree is the one the file now gives (xmllint reads the same count).
  int files = 0;
  for (ProjectElement *node : ProjectSystem::fileNodes(ProjectSystem::findProject(system->solution(), "hello")))
    files += node != nullptr;
  const QString counted =
    runTool("xmllint", {"--xpath", "count(//project[@Name='hello']//file)", solution_}).trimmed();
  EXPECT_EQ(QString::number(files), counted);
  bool extra = false;
  for (ProjectElement *node : ProjectSystem::fileNodes(ProjectSystem::findProject(system->solution(), "hello")))
    extra = extra || QFileInfo(system->filePath(node, window_->buildConfiguration())).fileName() == "extra.c";
  EXPECT_TRUE(extra);
  // What the explorer showed and the active project stay.
  EXPECT_EQ(window_->activeProjectName(), "hello_debugio");
  ProjectElement *again = system->childFolder(ProjectSystem::findProject(system->solution(), "hello"), "System Files");
  ASSERT_NE(again, nullptr);
  ASSERT_NE(explorer->itemOf(again), nullptr);
  EXPECT_TRUE(explorer->itemOf(again)->isExpanded());
  // Text that is no XML leaves the loaded tree and says where it fails.
  {
    ProjectElement *loaded = system->solution();
    const QString good = text->text();
    text->document()->insertText(CodeBufferPosition(0, 0), "<solution");
    ASSERT_TRUE(text->save());
    EXPECT_EQ(system->solution(), loaded);
    EXPECT_TRUE(window_->isSolutionLoaded());
    EXPECT_TRUE(static_cast<TolmStatusBar *>(window_->statusBar())->messageText().contains(solution_ + ":"))
      << static_cast<TolmStatusBar *>(window_->statusBar())->messageText().toStdString();
    text->document()->deleteText(CodeBufferPosition(0, 0), CodeBufferPosition(0, 9));
    ASSERT_EQ(text->text(), good);
    ASSERT_TRUE(text->save());
    saved.clear();
  }
  // With changes of its own in the loaded tree the file is not read over
  // them.
  ProjectElement *sources = system->childFolder(ProjectSystem::findProject(system->solution(), "hello"), "Source Files");
  ASSERT_NE(sources, nullptr);
  system->rename(sources, "Sources");
  ASSERT_TRUE(system->isSolutionModified());
  ProjectElement *kept = system->solution();
  text->document()->insertText(CodeBufferPosition(0, 0), "\n");
  ASSERT_TRUE(text->save());
  EXPECT_EQ(system->solution(), kept);
  EXPECT_NE(system->childFolder(ProjectSystem::findProject(system->solution(), "hello"), "Sources"), nullptr);
  EXPECT_EQ(saved.count(), 1);
  // Saving another file reloads nothing.
  ProjectElement *before = system->solution();
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  main->document()->insertText(CodeBufferPosition(0, 0), "\n");
  ASSERT_TRUE(main->save());
  EXPECT_EQ(system->solution(), before);
  EXPECT_EQ(saved.count(), 2);
}

// A script run from the editor with the Run command: while it runs, Run is
// disabled and Stop Script enabled; Stop Script, chosen from the Tools menu
// (it also has a key), ends the endless loop, and so does stopping the
// debugger; afterwards Run is offered again and Stop is not.
TEST_F(Commands, StopScriptEndsTheRunningScriptFromTheEditor)
{
  const QString script = work_.path() + "/hello/forever.js";
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("var n = 0;\nwhile (n >= 0)\n  n = n + 1;\n");
  f.close();
  QAction *runScript = command("ScriptRun");
  QAction *stop = command("JavaScriptStopScript");
  ASSERT_NE(runScript, nullptr);
  ASSERT_NE(stop, nullptr);
  window_->updateGUI();
  EXPECT_FALSE(stop->isEnabled());
  window_->openFile(Path(script));
  ASSERT_NE(window_->currentCodeEdit(true), nullptr);
  focus(window_->currentCodeEdit(true));

  // The Tools menu's entry, beside Run Script.
  QAction *toolsEntry = nullptr;
  QStringList tops;
  for (QAction *top : window_->menuBar()->actions()) {
    tops << top->text();
    if (top->menu() && top->text().remove('&').trimmed() == QStringLiteral("Tools")) {
      // Filled as when the user opens it.
      emit top->menu()->aboutToShow();
      for (QAction *a : top->menu()->actions())
        if (a->text().remove('&') == QStringLiteral("Stop Script"))
          toolsEntry = a;
    }
  }
  ASSERT_NE(toolsEntry, nullptr) << "Stop Script is not in the Tools menu: " << tops.join(", ").toStdString();
  EXPECT_EQ(stop->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Break")));

  const struct
  {
    const char *way;
    std::function<void()> act;
  } ways[] = {
    {"the Tools menu", [&] { toolsEntry->trigger(); }},
    {"stopping the debugger", [&] { emit window_->stoppingDebugger(); }},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.way);
    struct
    {
      bool seen = false, stopEnabled = false, runEnabled = true, guard = false;
    } during;
    QTimer::singleShot(0, window_, [&] {
      during.seen = true;
      during.stopEnabled = stop->isEnabled();
      during.runEnabled = runScript->isEnabled();
      way.act();
    });
    // Should the way fail to stop the script, the test ends it rather
    // than hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, window_, [&] {
      during.guard = true;
      window_->scriptSystem()->requestStop();
    });
    guard.start(60000);
    // The editor has the focus, as when the user picks Run from the menu.
    ProxyAction::setActiveWidget(window_->currentCodeEdit(true));
    const bool ran = run("ScriptRun");
    ProxyAction::setActiveWidget(nullptr);
    guard.stop();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(during.seen);
    EXPECT_TRUE(during.stopEnabled);
    EXPECT_FALSE(during.runEnabled);
    EXPECT_FALSE(during.guard);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(runScript->isEnabled());
  }
}
