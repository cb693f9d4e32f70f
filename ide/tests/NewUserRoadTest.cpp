// More of a new user's road through the main window, as the user drives
// it: batch builds in the configurations chosen for them, Compile typed in
// an editor while the explorer's selection is a project, the active
// project chosen in the Build tool bar,
// the status bar's message beside its fields, the caret field without an
// editor, a failed build's first error and the symbol browser after a
// build.  The expected values come from the files the build writes, from
// readelf and nm.
#include "BatchBuildConfigurationsEditor.h"
#include "Bookmark.h"
#include "BuildLog.h"
#include "ClangDLL.h"
#include "CodeEdit.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SymbolsWindow.h"
#include "TolmCodeEdit.h"
#include "TolmLabel.h"
#include "TolmListView.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The names of the files below the directory whose names end in the suffix.
QSet<QString> filesEndingIn(const QString &directory, const QString &suffix)
{
  // Matching goes by the end of the path, but bare file names are collected in a set, so files of
  // the same name in two output directories count once: Debug/x.o and Release/x.o give just "x.o".
  // A directory without matches gives an empty set.
  QSet<QString> names;
  QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(suffix))
      names.insert(QFileInfo(path).fileName());
  }
  return names;
}

// Whether a menu of the menu bar, or one of its submenus, holds the action.
bool menuHolds(QMenu *menu, QAction *action)
{
  // Searches depth first and compares action pointers, so another action with the same text does
  // not count. The menu itself must not be null, because it is dereferenced at once; submenus are
  // checked before the recursion.
  for (QAction *a : menu->actions())
    if (a == action || (a->menu() && menuHolds(a->menu(), action)))
      return true;
  return false;
}

// Works on a copy of the sample below root_, so that builds and edited sources leave the installed
// one as it is. SetUp makes the window and the copy but opens nothing: a test calls openSample()
// before it uses project() or ps_.
class NewUserRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // An ASSERT that fails inside setUpIde returns from that function only; the wrapper makes
    // SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, "|", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setPerspective("Standard");
    window_->resize(1280, 800);
    sample_ = root_.filePath("my example");
    // cp makes sample_ itself the copy because that directory does not exist yet; if it did, the
    // files would land one level deeper, in sample_/hello. The space in "my example" is then part
    // of each path below it.
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"), sample_}), 0);
    window_->show();
    window_->activateWindow();
    // Focus is only real in an active window: QApplication::focusWidget(), which the
    // go-to-definition test sends a key to, is null while no window of the application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  }
  void openSample()
  {
    ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    // Fetched once the solution is open, since project() and the toolchain setting below search
    // ps_->solution(). Callers wrap openSample() in ASSERT_NO_FATAL_FAILURE, as a failed ASSERT
    // here would not end the test by itself.
    ps_ = ProjectSystem::instance();
    ASSERT_NE(ps_, nullptr);
    for (const char *name : {"hello", "hello_debugio"})
      ps_->setLocalValue(ProjectSystem::findProject(ps_->solution(), name), "build_toolchain_directory", "Common",
                         MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  }
  void TearDown() override
  {
    // The runners set by the tests may capture locals of the test body by reference. After an
    // early return from a failed ASSERT such a runner is still installed, so it goes before
    // anything here could show a dialog.
    ProjectWindow::setDialogRunner(nullptr);
    // TearDown runs even when SetUp failed, so window_ may still be null here.
    if (window_ && window_->state() != TolmWindow::Idle && window_->state() != TolmWindow::NoState)
      window_->debugStopClicked();
    tearDownIde();
  }

  QString file(const char *name) const { return sample_ + "/" + name; }
  // Needs openSample() first: ps_ is null until then.
  ProjectElement *project(const char *name) const { return ProjectSystem::findProject(ps_->solution(), name); }

  TolmCodeEdit *openAndFocus(const char *name)
  {
    // Returns null when the file does not open, which callers check before typing. The events are
    // processed after setFocus() so that what hangs on the focus, such as the enabled state of a
    // command, has settled when the caller looks at it.
    TolmCodeEdit *code = window_->openTextFile(Path(file(name)));
    if (!code)
      return nullptr;
    window_->focusEdit(code);
    code->setFocus();
    QApplication::processEvents();
    return code;
  }
  ProjectItem *explorerRow(ProjectElement *node)
  {
    // The iterator also visits rows inside collapsed groups, so a project need not be expanded to
    // be found. Items that are not a ProjectItem are passed over, and null means that no row
    // stands for the element.
    QTreeWidget *tree = ProjectWindow::instance()->tree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if (ProjectItem *item = ProjectItem::cast(*it); item && item->element() == node)
        return item;
    return nullptr;
  }
  bool waitForIdle()
  {
    // Waits up to three minutes while events keep running. A window that is idle already satisfies
    // the wait at once, so the build has to be started before the call.
    return QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 180000);
  }
  QString lastBuildOutcome()
  {
    // Goes from the last top-level row upwards, so with "Build complete" above "Build up to date"
    // the answer is the latter. Without any such row the result is an empty string, which differs
    // from every outcome the tests name.
    const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
    for (int i = int(rows.size()) - 1; i >= 0; --i)
      if (rows[i]->message().startsWith(QLatin1String("Build ")))
        return rows[i]->message();
    return QString();
  }

  ProjectSystem *ps_ = nullptr;
  QStringList boxes_;
};

} // namespace

TEST_F(NewUserRoad, BatchBuildSolutionAsksForItsConfigurationsAndBuildsInEach)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  // The chooser is reached from the Build menu.
  QAction *chooser = command("ViewBatchBuildConfigurations");
  ASSERT_NE(chooser, nullptr);
  // Looks the menu up by object name, not by its title; menuHolds() then finds the action even
  // when it sits in a submenu.
  auto *buildMenu = window_->menuBar()->findChild<QMenu *>("BuildMenu");
  ASSERT_NE(buildMenu, nullptr);
  EXPECT_TRUE(menuHolds(buildMenu, chooser));

  // A never-built copy: Batch Build Solution asks which configurations to
  // build in; the user ticks Debug and Release.
  const QString debugElf = ps_->outputFileName(project("hello"), "Debug", true);
  // Both paths are worked out before the build, so the checks for absence now and presence
  // afterwards concern the same two files.
  const QString releaseElf = ps_->outputFileName(project("hello"), "Release", true);
  ASSERT_FALSE(QFileInfo::exists(debugElf));
  ASSERT_FALSE(QFileInfo::exists(releaseElf));
  QStringList offered;
  // Takes the place of running the dialog: it gets the dialog and returns its result code. Any
  // dialog other than the chooser is rejected, and offered then stays empty, so the check of
  // offered below also shows that the chooser came up.
  ProjectWindow::setDialogRunner([&](QDialog *shown) {
    auto *editor = qobject_cast<BatchBuildConfigurationsEditor *>(shown);
    if (!editor)
      return int(QDialog::Rejected);
    offered = editor->rowTexts();
    TolmListView *list = editor->configurationList();
    // The names are compared whole, so only rows reading exactly "Debug" or "Release" are
    // double-clicked, once each.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (QStringList{"Debug", "Release"}.contains(list->topLevelItem(i)->text(0)))
        editor->doubleClicked(list->topLevelItem(i));
    return int(QDialog::Accepted);
  });
  trigger("BuildBatchBuildSolution");
  ASSERT_TRUE(waitForIdle());
  ProjectWindow::setDialogRunner(nullptr);
  EXPECT_TRUE(offered.contains("Debug") && offered.contains("Release")) << offered.join(",").toStdString();
  EXPECT_EQ(lastBuildOutcome(), "Build complete");
  ASSERT_TRUE(QFileInfo::exists(debugElf)) << debugElf.toStdString();
  ASSERT_TRUE(QFileInfo::exists(releaseElf)) << releaseElf.toStdString();
  // Each one built as its configuration says: the Debug program carries
  // debug information, the Release one none (readelf's section list).
  EXPECT_TRUE(toolOutput("arm-none-eabi-readelf", {"-SW", debugElf}).contains(".debug_info"));
  EXPECT_FALSE(toolOutput("arm-none-eabi-readelf", {"-SW", releaseElf}).contains(".debug_info"));

  // Chosen once, the next batch build asks no more.
  bool asked = false;
  // This runner ticks nothing and just notes that it was called. "Build up to date" below then has
  // to come from the choice made in the first round.
  ProjectWindow::setDialogRunner([&](QDialog *) {
    asked = true;
    return int(QDialog::Rejected);
  });
  trigger("BuildBatchBuildSolution");
  ASSERT_TRUE(waitForIdle());
  EXPECT_FALSE(asked);
  EXPECT_EQ(lastBuildOutcome(), "Build up to date");
}

TEST_F(NewUserRoad, BatchBuildWithNoConfigurationChosenBuildsNothingAndSaysSo)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  // Rejecting whatever dialog comes up leaves the batch build without a configuration.
  ProjectWindow::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
  trigger("BuildBatchBuildSolution");
  QApplication::processEvents();
  ASSERT_TRUE(waitForIdle());
  // Also holds when the log has no outcome row at all, as lastBuildOutcome() is empty then.
  EXPECT_NE(lastBuildOutcome(), "Build up to date");
  EXPECT_EQ(window_->statusBar()->currentMessage(), "No batch build configurations chosen");
  EXPECT_TRUE(filesEndingIn(sample_, ".elf").isEmpty());
}

TEST_F(NewUserRoad, CompileTypedInAnEditorCompilesThatFileOnly)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  window_->setActiveProject(project("hello"));
  window_->setBuildConfiguration("Debug");
  ProjectWindow *explorer = ProjectWindow::instance();
  explorer->showWindow();
  ProjectItem *row = explorerRow(project("hello"));
  ASSERT_NE(row, nullptr);
  // The project row selected, from the explorer: Compile has no file.
  explorer->tree()->setFocus();
  // The project row has to be current before the editor takes the focus. It is still current when
  // Compile is checked again, so the file name can only come from the editor.
  explorer->tree()->setCurrentItem(row);
  QApplication::processEvents();
  QAction *compile = command("BuildCompile");
  ASSERT_NE(compile, nullptr);
  EXPECT_FALSE(compile->isEnabled());

  // Typed in stats.c's editor, the command names the file and compiles it
  // alone: one object file, no program linked.
  TolmCodeEdit *code = openAndFocus("stats.c");
  ASSERT_NE(code, nullptr);
  ASSERT_EQ(explorer->tree()->currentItem(), row);
  EXPECT_TRUE(compile->isEnabled());
  EXPECT_EQ(compile->text().remove('&'), "Compile stats.c");
  QTest::keyClick(code, Qt::Key_F7, Qt::ControlModifier);
  ASSERT_TRUE(waitForIdle());
  // Comparing the whole set rules out further objects too: a main.o beside stats.o would fail
  // here.
  EXPECT_EQ(filesEndingIn(sample_, ".o"), QSet<QString>{"stats.o"});
  EXPECT_TRUE(filesEndingIn(sample_, ".elf").isEmpty());
}

TEST_F(NewUserRoad, TheProjectChosenInTheBuildToolBarIsTheExplorersBoldOne)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  auto *combo = window_->findChild<QComboBox *>("build-active-project-combo");
  ASSERT_NE(combo, nullptr);
  ProjectWindow *explorer = ProjectWindow::instance();
  // Read once before the loop, so both rounds are held against the selection the user started
  // with.
  QTreeWidgetItem *selected = explorer->tree()->currentItem();
  // With two projects in turn, the active one changes at least once whichever was active before:
  // if it was hello, the first round leaves it and the second comes back.
  for (const char *name : {"hello_debugio", "hello"}) {
    const int index = combo->findText(name);
    ASSERT_GE(index, 0) << name;
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it.
    emit combo->activated(index);
    QApplication::processEvents();
    EXPECT_EQ(window_->activeProject(), project(name)) << name;
    ASSERT_NE(explorer->activeItem(), nullptr);
    EXPECT_EQ(explorer->activeItem()->element(), project(name)) << name;
    // Both rows are checked in each round, so the former project must also lose its bold face.
    // QByteArray makes the comparison one of text, not of pointers.
    for (const char *other : {"hello_debugio", "hello"})
      EXPECT_EQ(explorerRow(project(other))->isBold(), QByteArray(other) == name) << name << " " << other;
    // The user's selection stays where it was.
    EXPECT_EQ(explorer->tree()->currentItem(), selected) << name;
  }
}

TEST_F(NewUserRoad, ALongStatusMessageEndsBeforeTheStatusBarsFields)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  auto *bar = qobject_cast<TolmStatusBar *>(window_->statusBar());
  ASSERT_NE(bar, nullptr);
  QLabel *caret = window_->statusItem("Show Caret Pos");
  ASSERT_NE(caret, nullptr);
  // A text in the caret field can change its width and so the place of the fields; the events are
  // processed before anything is measured.
  caret->setText("Ln 1 Col 1");
  QApplication::processEvents();
  // The leftmost field's left edge.
  int fields = bar->width();
  // Takes the smallest x of the visible direct children. In a bar 1200 wide with fields at 900 and
  // 1050, the result is 900; hidden children would give a misleading edge.
  for (QWidget *child : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (child->isVisible())
      fields = std::min(fields, child->x());
  ASSERT_GT(fields, 100);
  ASSERT_EQ(bar->messageRight(), fields);

  // 31 characters twelve times over, 372 in all, to overrun the space left of the fields.
  const QString longText = QString("A long message about the build ").repeated(12);
  const struct
  {
    const char *kind;
    std::function<void()> show;
  } kinds[] = {{"plain", [&] { bar->showMessage(longText); }},
               {"error", [&] { bar->error(longText); }},
               {"warning", [&] { bar->warning(longText); }}};
  for (const auto &k : kinds) {
    // Each kind starts from an empty bar, so that the text read back is its own and not the one of
    // the round before.
    bar->removeMessage();
    bar->clearMessage();
    QTest::qWait(1);
    k.show();
    QApplication::processEvents();
    const QString shown = bar->shownMessage();
    EXPECT_TRUE(shown.endsWith("...")) << k.kind;
    // Without its three dots the shown text must be the beginning of the full one: "A long
    // mess..." is checked as "A long mess".
    EXPECT_TRUE(longText.startsWith(shown.chopped(3))) << k.kind;
    // The message may not reach into the fields: with their edge at 900, the text can be at most
    // 892 pixels wide.
    EXPECT_LE(8 + bar->fontMetrics().horizontalAdvance(shown), fields) << k.kind;
    // In force from the next round on, and for the short message after the loop.
    bar->setMinimumDisplayTime(0);
  }
  // A short message is shown whole.
  bar->clearMessage();
  bar->showMessage("Build complete");
  QApplication::processEvents();
  EXPECT_EQ(bar->shownMessage(), "Build complete");
}

TEST_F(NewUserRoad, CloseSolutionEmptiesTheCaretField)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  QLabel *place = window_->statusItem("Show Caret Pos");
  ASSERT_NE(place, nullptr);
  TolmCodeEdit *code = openAndFocus("stats.c");
  ASSERT_NE(code, nullptr);
  // The document counts lines and columns from 0 and the field from 1, so caret (4, 2) reads "Ln 5
  // Col 3". That the field is filled here is what gives the check for an empty one its meaning.
  code->document()->setCaret(4, 2);
  window_->updateEditInfo();
  ASSERT_EQ(place->text(), "Ln 5 Col 3");
  trigger("FileCloseSolution");
  QApplication::processEvents();
  ASSERT_FALSE(window_->isSolutionLoaded());
  ASSERT_EQ(window_->currentCodeEdit(true), nullptr);
  EXPECT_EQ(place->text(), QString());
}

TEST_F(NewUserRoad, AFailedBuildShowsItsFirstErrorSelectedInTheOutput)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  window_->setActiveProject(project("hello"));
  window_->setBuildConfiguration("Debug");
  TolmCodeEdit *code = openAndFocus("stats.c");
  ASSERT_NE(code, nullptr);
  // The bad declaration goes in front of the first line, and Return puts it on a line of its own,
  // so the rest of stats.c stays as it was.
  code->documentStart();
  QTest::keyClicks(code, "int broken = undeclared_name;");
  QTest::keyClick(code, Qt::Key_Return);
  QTest::keyClick(code, Qt::Key_F7);
  ASSERT_TRUE(waitForIdle());
  ASSERT_EQ(lastBuildOutcome(), "Build failed");
  QTreeWidget *list = window_->buildLog()->listView();
  // The cast keeps a null pointer null, so the check after it covers a list without a current row.
  auto *current = static_cast<BuildLogItem *>(list->currentItem());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->bookmark().kind(), int(Bookmark::Error)) << current->message().toStdString();
  EXPECT_TRUE(current->message().contains("undeclared_name")) << current->message().toStdString();
  // In view: its groups open and its row within the list's viewport.
  for (QTreeWidgetItem *up = current->parent(); up; up = up->parent())
    EXPECT_TRUE(up->isExpanded());
  // A row hidden in a collapsed group has an invalid rectangle. For the rest the centre decides,
  // so a row cut off at the edge passes as long as its middle can be seen.
  const QRect rect = list->visualItemRect(current);
  EXPECT_TRUE(rect.isValid());
  EXPECT_TRUE(list->viewport()->rect().contains(rect.center())) << rect.y() << " in " << list->viewport()->height();
}

TEST_F(NewUserRoad, TheSymbolBrowserShownBeforeABuildListsWhatTheBuildMade)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  window_->setActiveProject(project("hello"));
  window_->setBuildConfiguration("Debug");
  auto *symbols = window_->findChild<SymbolsWindow *>();
  ASSERT_NE(symbols, nullptr);
  symbols->showWindow();
  QApplication::processEvents();
  ASSERT_TRUE(symbols->isVisible());
  // An empty list now means that the names found later were brought in by the build, with the
  // window already open.
  EXPECT_EQ(symbols->listView()->topLevelItemCount(), 0);

  QTest::keyClick(window_, Qt::Key_F7);
  ASSERT_TRUE(waitForIdle());
  ASSERT_EQ(lastBuildOutcome(), "Build complete");
  QApplication::processEvents();
  // nm's global functions of the program are among the browser's names.
  const QString elf = ps_->outputFileName(project("hello"), "Debug", true);
  QStringList functions;
  // A defined symbol gives three words, as in "00000124 T main", and T marks a global one in the
  // code. Local functions have a small t, and undefined symbols have only two words.
  for (const QString &line : toolOutput("arm-none-eabi-nm", {elf}).split('\n'))
    if (const QStringList words = line.simplified().split(' '); words.size() == 3 && words[1] == "T")
      functions << words[2];
  ASSERT_FALSE(functions.isEmpty());
  QSet<QString> shown;
  // Visits nested rows as well, so it does not matter how the browser groups its symbols.
  for (QTreeWidgetItemIterator it(symbols->listView()); *it; ++it)
    shown.insert((*it)->text(0));
  for (const QString &name : functions)
    EXPECT_TRUE(shown.contains(name)) << name.toStdString();
}

// F12 on a call of a function that main.c declares and calc.c, a second
// source of the project, defines: the editor goes to the definition, not
// to the prototype in the caller's own file.  The lines are ctags's.
TEST_F(NewUserRoad, GoToDefinitionPrefersTheDefinitionInAnotherSourceToTheLocalPrototype)
{
  // calc.c joins the project beside main.c and stats.c; main.c declares
  // its function and calls it.
  auto rewrite = [this](const char *name, const std::function<QString(QString)> &change) {
    // The ASSERTs return from this lambda only, hence the ASSERT_NO_FATAL_FAILURE around its
    // calls. The files are rewritten before openSample(), so the solution is loaded with the
    // changes in it.
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = change(QString::fromUtf8(f.readAll()));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
  };
  {
    // The inner block destroys the QFile, which writes out and closes calc.c before the solution
    // is opened.
    QFile calc(file("calc.c"));
    ASSERT_TRUE(calc.open(QIODevice::WriteOnly));
    calc.write("/* Arithmetic helpers of the example. */\n#include \"stats.h\"\n\n"
               "static int offset = 3;\n\n"
               "int scaled(int value)\n{\n  return value * 2 + offset;\n}\n");
  }
  ASSERT_NO_FATAL_FAILURE(rewrite("hello.kqp", [](QString t) {
    // The replacement needs this exact text, line break and indentation included. Otherwise the
    // project stays unchanged, and the findNodeByPath check below fails.
    return t.replace("<file file_name=\"stats.c\" />\n      <file file_name=\"stats.h\" />",
                     "<file file_name=\"stats.c\" />\n      <file file_name=\"calc.c\" />\n"
                     "      <file file_name=\"stats.h\" />");
  }));
  ASSERT_NO_FATAL_FAILURE(rewrite("main.c", [](QString t) {
    return t.replace("#include \"stats.h\"\n", "#include \"stats.h\"\n\nint scaled(int value);\n")
      .replace("  write_text(greeting);\n", "  write_text(greeting);\n  write_number(scaled(4));\n");
  }));
  ASSERT_NO_FATAL_FAILURE(openSample());
  ASSERT_TRUE(ps_->findNodeByPath(ps_->solution(), window_->buildConfiguration(), Path(file("calc.c"))));

  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  // The global points at a local object. Reset is declared after bridge and so destroyed before
  // it, which clears the pointer on every way out, a failed ASSERT included.
  clangBridge = &bridge;
  struct Reset
  {
    ~Reset() { clangBridge = nullptr; }
  } reset;

  // ctags's lines: the definition in calc.c, the prototype in main.c.
  auto ctagsLine = [](const QString &path, const char *kinds) {
    // A row of ctags -x reads name, kind, line, file, as in "scaled function 6 ...", so field 2
    // counted from 0 is the line. The space in the sample's path comes after it and does no harm.
    // Without a match the result is -1, which the checks below refuse.
    const QString rows = toolOutput("ctags", {"-x", QStringLiteral("--c-kinds=%1").arg(kinds), "--language-force=C", path});
    for (const QString &row : rows.split('\n'))
      if (row.startsWith("scaled "))
        return row.simplified().section(' ', 2, 2).toInt();
    return -1;
  };
  const int definition = ctagsLine(file("calc.c"), "f");
  const int prototype = ctagsLine(file("main.c"), "p");
  ASSERT_GT(definition, 0);
  ASSERT_GT(prototype, 0);

  TolmCodeEdit *main = openAndFocus("main.c");
  ASSERT_NE(main, nullptr);
  // Gives file and line counted from 1, such as "calc.c:6", to match ctags; without an editor it
  // gives "none".
  auto place = [this] {
    TolmCodeEdit *code = window_->currentCodeEdit(true);
    return code ? QFileInfo(code->filePath()).fileName() + ":" + QString::number(code->document()->caret().line + 1)
                : QStringLiteral("none");
  };
  // From the call and from the prototype itself.
  const QStringList lines = QString::fromUtf8([&] {
                              QFile f(file("main.c"));
                              return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                            }()).split('\n');
  int call = -1;
  // Only the call contains "scaled(4)", as the prototype reads "scaled(int value)". The index
  // counts from 0, unlike prototype.
  for (int i = 0; i < lines.size() && call < 0; ++i)
    if (lines[i].contains("scaled(4)"))
      call = i;
  ASSERT_GE(call, 0);
  const struct
  {
    // Both columns fall inside the name. In "  write_number(scaled(4));" it begins at column 15,
    // so the caret goes to 17; in "int scaled(int value);" it begins at 4, so the caret goes to 5.
    int line, column;
  } starts[] = {{call, int(lines[call].indexOf("scaled")) + 2}, {prototype - 1, int(lines[prototype - 1].indexOf("scaled")) + 1}};
  for (const auto &s : starts) {
    SCOPED_TRACE(s.line + 1);
    TolmCodeEdit *code = openAndFocus("main.c");
    ASSERT_EQ(code, main);
    main->setTopLine(0);
    // Turns line and column into a pixel: one past the left edge of the character cell, halfway
    // down the row. With a gutter of 40, characters 8 wide and no scrolling, column 17 gives x =
    // 40 + 136 + 1 = 177. The two ASSERTs after the click confirm that the caret landed there.
    const QPoint at(main->gutterWidth() + main->characterWidth() * (s.column - main->leftColumn()) + 1,
                    (s.line - main->topLine()) * main->lineHeight() + main->lineHeight() / 2);
    QTest::mouseClick(main, Qt::LeftButton, {}, at);
    ASSERT_EQ(main->document()->caret().line, s.line);
    ASSERT_EQ(main->document()->caret().column, s.column);
    QTest::keyClick(main, Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return place() == "calc.c:" + QString::number(definition); }, 30000))
      << place().toStdString() << " (the prototype is main.c:" << prototype << ")";
    // Waypoint Back (Alt+Left) returns to the line and the column of the
    // jump.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    QApplication::processEvents();
    // The next round starts from main.c again, so this also has to hold for the second start to be
    // a fair one.
    ASSERT_EQ(window_->currentCodeEdit(true), main);
    EXPECT_EQ(main->document()->caret().line, s.line);
    EXPECT_EQ(main->document()->caret().column, s.column);
  }
}

// The Build tool bar's configuration list, opened: every entry, the last
// "<Edit Build Configurations...>" too, is whole in its row.
TEST_F(NewUserRoad, TheConfigurationListShowsItsEntriesWhole)
{
  ASSERT_NO_FATAL_FAILURE(openSample());
  auto *combo = window_->findChild<QComboBox *>("build-configuration-combo");
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(combo));
  combo->showPopup();
  QAbstractItemView *list = combo->view();
  ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 10000));
  QApplication::processEvents();
  ASSERT_GT(combo->count(), 0);
  EXPECT_EQ(combo->itemText(combo->count() - 1), "<Edit Build Configurations...>");
  for (int i = 0; i < combo->count(); ++i) {
    const QString text = combo->itemText(i);
    // An entry without text, such as a separator, has nothing that could be cut off.
    if (text.isEmpty())
      continue;
    SCOPED_TRACE(text.toStdString());
    const QModelIndex index = combo->model()->index(i, combo->modelColumn());
    const QRect row = list->visualRect(index);
    // Measured in the list's own font, which may differ from that of the closed combo box.
    const int needed = list->fontMetrics().horizontalAdvance(text);
    EXPECT_GE(row.width(), needed);
    // A row can be wider than the part of the list in view: for a text of 220, a row of 260 passes
    // the check above while a viewport of 180 still cuts it off.
    EXPECT_GE(list->viewport()->width(), needed);
  }
  combo->hidePopup();
}
