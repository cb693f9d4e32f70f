// The main window's side of the code editors.  The execution line: at
// every stop of a debug session on the simulator, the editor of the stop's
// file marks the line addr2line gives for the program counter (an arrow and
// a band), every other editor marks none, and the mark goes when the
// session ends.  The method and include searches over the loaded solution:
// its files have the methods ctags finds, other files none, and a chosen
// include line opens the file the project finds.

#include "ARMSarnelEnvironmentSettings.h"
#include "BreakpointDialogs.h"
#include "BreakpointWindow.h"
#include "DisassemblyWindow.h"
#include "MemoryWindow.h"
#include "TolmLineEdit.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "Bookmark.h"
#include "BuildLog.h"
#include "ReferencesWindow.h"
#include "TolmListView.h"
#include "SourceCodeControlSystem.h"
#include "ClangDLL.h"
#include "ClangServer.h"
#include "HostPlatform.h"
#include "CodeEditFindMethodDialog.h"
#include "MethodMatcher.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "CodeEditMarks.h"
#include "EnvironmentSettings.h"
#include "Frame.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QAction>
#include <QDir>
#include <climits>
#include <QMenu>
#include <QStandardPaths>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QSet>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The texts of a menu's entries, "-" for separators, "name>" for submenus.
QStringList entries(QMenu *menu)
{
  QStringList out;
  for (QAction *a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + ">" : a->text());
  return out;
}

QAction *entry(QMenu *menu, const QString &text)
{
  for (QAction *a : menu->actions())
    if (a->text() == text)
      return a;
  return nullptr;
}

class TolmWindowEditor : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
  // addr2line's file and line of the program counter.
  QPair<QString, int> reference()
  {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    QString f, r, file;
    int line = 0;
    uint32_t pc = 0, sp = 0;
    if (d && d->frameCount() > 0)
      d->describeFrame(d->frame(0), f, r, file, line, pc, sp);
    const QString out = toolOutput("arm-none-eabi-addr2line", {"-e", elf_, QStringLiteral("0x%1").arg(pc, 0, 16)});
    const QString place = out.section(QLatin1Char(' '), 0, 0);
    return {QFileInfo(place.section(':', 0, -2)).fileName(), place.section(':', -1).toInt()};
  }
  // Every open code editor's file name and marked line (1-based, 0 none).
  QMap<QString, int> marks()
  {
    QMap<QString, int> m;
    for (TolmCodeEdit *e : window_->codeEditors())
      m[QFileInfo(e->filePath()).fileName()] = e->executionLine() + 1;
    return m;
  }

  // Opens a copy of the hello sample and makes its program the active project.
  QString openHello()
  {
    const QString sample = root_.filePath("hello");
    EXPECT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample}), 0);
    EXPECT_TRUE(window_->openSolution(sample + "/hello.kqp"));
    ProjectElement *project = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello_debugio");
    EXPECT_NE(project, nullptr);
    window_->setActiveProject(project);
    window_->setBuildConfiguration("DebugIO");
    return sample;
  }

};

} // namespace

TEST_F(TolmWindowEditor, TheStopLineIsMarkedInItsEditorOnly)
{
  ASSERT_NO_FATAL_FAILURE(open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO"));
  const QString sample = sample_;
  // Another file open beforehand: it never gets a mark.
  const QString other = sample + "/hello.kqp";
  ASSERT_NE(window_->openTextFile(Path(other)), nullptr);
  EXPECT_EQ(marks().value("hello.kqp"), 0);

  window_->setState(TolmWindow::Idle);
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  start->trigger();
  ASSERT_TRUE(waitForStop());
  for (int step = 0; step < 4; ++step) {
    const QPair<QString, int> expected = reference();
    ASSERT_GT(expected.second, 0);
    const QMap<QString, int> m = marks();
    EXPECT_EQ(m.value(expected.first), expected.second) << "stop " << step << " " << expected.first.toStdString();
    for (auto it = m.begin(); it != m.end(); ++it)
      if (it.key() != expected.first)
        EXPECT_EQ(it.value(), 0) << it.key().toStdString();
    // The stop's editor is the current tab of its group, also when another
    // file's tab was brought to the front before the stop.
    {
      TolmCodeEdit *stopEdit = nullptr;
      for (TolmCodeEdit *e : window_->codeEditors())
        if (QFileInfo(e->filePath()).fileName() == expected.first)
          stopEdit = e;
      ASSERT_NE(stopEdit, nullptr) << "no editor for " << expected.first.toStdString();
      WindowGroup *group = WindowGroup::groupOf(stopEdit);
      ASSERT_NE(group, nullptr);
      QWidget *current = group->currentWindow();
      EXPECT_TRUE(current && (current == stopEdit || current->isAncestorOf(stopEdit)))
        << "stop " << step << ": the tab in front is "
        << (current ? current->windowTitle().toStdString() : std::string("none"));
      EXPECT_TRUE(stopEdit->isVisibleTo(window_)) << "stop " << step;
    }
    if (step == 1) {
      // As the user sees it: the arrow in the icon column of the stop row.
      TolmCodeEdit *edit = nullptr;
      for (TolmCodeEdit *e : window_->codeEditors())
        if (QFileInfo(e->filePath()).fileName() == expected.first)
          edit = e;
      ASSERT_NE(edit, nullptr);
      edit->resize(700, 400);
      edit->ensureCaretVisible(true);
      const int row = edit->executionLine() - edit->topLine();
      ASSERT_GE(row, 0);
      const QImage shot = edit->grab().toImage();
      const QPixmap arrow = CodeEditMarks::fitted(CodeEditMarks::pixmap(CodeEditMarks::ExecutionArrow), edit->lineHeight());
      const int x = (edit->iconGutterWidth() - arrow.width()) / 2 + arrow.width() / 2;
      const int y = row * edit->lineHeight() + edit->lineHeight() / 2;
      EXPECT_EQ(shot.pixelColor(x, y).rgb(), CodeEditMarks::centreColour(CodeEditMarks::ExecutionArrow).rgb());
      // The band in the scheme's colour of an editor without focus.
      if (!edit->hasFocus())
        EXPECT_EQ(shot.pixelColor(edit->gutterWidth() + 1, row * edit->lineHeight() + 1), QColor("#eaffee"));
      EXPECT_NE(shot.pixelColor(edit->gutterWidth() + 1, (row + 1) * edit->lineHeight() + 1), QColor("#eaffee"));
      shot.save(screensDirectory() + "/editor-execution-line.png");
    }
    // Another file's tab in front before the next stop.
    ASSERT_NE(window_->openTextFile(Path(other)), nullptr);
    QCoreApplication::processEvents();
    window_->debugStepOverClicked();
    ASSERT_TRUE(waitForStop());
  }
  // The session ends: no mark anywhere.
  window_->debugStopClicked();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() != TolmWindow::Stopped; }, 30000));
  for (int line : marks())
    EXPECT_EQ(line, 0);
}

TEST_F(TolmWindowEditor, MethodAndIncludeSearchesOverTheLoadedSolution)
{
  const QString sample = openHello();
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  struct Reset
  {
    ~Reset() { clangBridge = nullptr; }
  } reset;
  const QString file = sample + "/debugio_main.c";
  TolmCodeEdit *edit = window_->openTextFile(Path(file));
  ASSERT_NE(edit, nullptr);
  // The methods are the functions ctags finds, at its lines.
  QSet<QString> expected, got;
  for (const QString &row : toolOutput("ctags", {"-x", "--c-kinds=f", "--language-force=C", file}).split('\n')) {
    const QStringList cells = row.simplified().split(' ');
    if (cells.size() >= 3)
      expected << cells[0] + ":" + cells[2];
  }
  ASSERT_FALSE(expected.isEmpty());
  const MethodMatcher methods(1, edit);
  for (const MethodMatcher::Entry &e : methods.entries())
    got << e.name.section('(', 0, 0) + ":" + QString::number(e.line + 1);
  EXPECT_EQ(got, expected);

  // A file outside the solution has no index data.
  const QString outside = root_.filePath("outside.c");
  ASSERT_TRUE(QFile::copy(file, outside));
  TolmCodeEdit *stranger = window_->openTextFile(Path(outside));
  ASSERT_NE(stranger, nullptr);
  EXPECT_TRUE(MethodMatcher(1, stranger).entries().isEmpty());
  EXPECT_TRUE(MethodMatcher(0, stranger).entries().isEmpty());

  // Choosing the quoted include opens the header beside the file; the
  // angled one the project can't find gets the box.
  QStringList boxes;
  const auto previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmDialog::Ok);
  });
  auto choose = [&](TolmCodeEdit *e, int mode, const QString &typed) {
    mode ? e->findMethod() : e->findInclude();
    auto *popup = qobject_cast<CodeEditFindMethodDialog *>(e->openMatchPopupWidget());
    if (!popup)
      return false;
    QTest::keyClicks(popup->lineEdit(), typed);
    if (popup->list()->count() != 1)
      return false;
    QTest::keyClick(popup->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    return true;
  };
  ASSERT_TRUE(choose(edit, 0, "stats"));
  QStringList open;
  for (TolmCodeEdit *e : window_->codeEditors())
    open << QFileInfo(e->filePath()).fileName();
  EXPECT_TRUE(open.contains("stats.h")) << open.join(' ').toStdString();
  EXPECT_TRUE(boxes.isEmpty());
  // <stdio.h> is found in the tool chain's system headers, the header
  // arm-none-eabi-gcc itself reads.
  ASSERT_TRUE(choose(edit, 0, "stdio"));
  QString stdioPath;
  for (TolmCodeEdit *e : window_->codeEditors())
    if (QFileInfo(e->filePath()).fileName() == "stdio.h")
      stdioPath = QFileInfo(e->filePath()).canonicalFilePath();
  QString gccStdio;
  {
    QProcess gcc;
    gcc.start("arm-none-eabi-gcc", {"-M", "-xc", "-"});
    ASSERT_TRUE(gcc.waitForStarted());
    gcc.write("#include <stdio.h>\n");
    gcc.closeWriteChannel();
    ASSERT_TRUE(gcc.waitForFinished(60000));
    for (QString word : QString::fromUtf8(gcc.readAllStandardOutput()).split(QRegularExpression("[\\s\\\\]+")))
      if (gccStdio.isEmpty() && word.endsWith("/stdio.h"))
        gccStdio = QFileInfo(word).canonicalFilePath();
  }
  EXPECT_FALSE(stdioPath.isEmpty());
  EXPECT_EQ(stdioPath, gccStdio);
  EXPECT_TRUE(boxes.isEmpty());
  // A header nobody provides gets the box naming it.
  edit->document()->setCaret(0, 0);
  edit->insertAsPaste("#include <no_such_board.h>\n");
  ASSERT_TRUE(choose(edit, 0, "no_such"));
  TolmMessageBox::setAnswerer(previous);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("Can't find the file 'no_such_board.h' for reading in any directory."))
    << boxes[0].toStdString();

  // Choosing a method goes there in the file's editor, its name selected.
  const QString mainAt = QString::number(toolOutput("grep", {"-n", "^int main", file}).section(':', 0, 0).toInt() + 1);
  ASSERT_TRUE(choose(edit, 1, "main"));
  EXPECT_EQ(edit->document()->caret().line + 1, mainAt.toInt());
  EXPECT_EQ(edit->document()->selectedText(), "main");
}

// The context menu at a break: "Edit Breakpoint..." opens the breakpoint
// form on the caret's line, and the breakpoint it makes is where the
// program stops next; "Go To Disassembly" shows the code of the caret's
// line, whose address addr2line puts on that line; "Locate in Memory"
// shows the variable at the address and size nm gives it.
TEST_F(TolmWindowEditor, TheContextMenuAtABreakEditsBreakpointsAndLocatesCodeAndData)
{
  const QString sample = openHello();
  ProjectElement *project = window_->activeProject();
  ASSERT_NE(project, nullptr);
  ProjectSystem::instance()->setLocalValue(project, "build_toolchain_directory", "Common",
                                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  elf_ = ProjectSystem::instance()->outputFileName(project, "DebugIO", true);
  const QString stats = sample + "/stats.c";
  TolmCodeEdit *edit = window_->openTextFile(Path(stats));
  ASSERT_NE(edit, nullptr);
  // Without a debugger none of the break's entries.
  edit->document()->setCaret(10, 5);
  {
    std::unique_ptr<QMenu> menu(edit->contextMenu(QPoint()));
    const QStringList e = entries(menu.get());
    EXPECT_FALSE(e.contains("Edit Breakpoint...")) << e.join('|').toStdString();
    EXPECT_FALSE(e.contains("Go To Disassembly"));
  }
  window_->show();
  ASSERT_TRUE(startToStop());

  // The line of "++calls;" in weight_sum, 1-based.
  const QStringList lines = edit->lines();
  int callsLine = 0;
  for (int i = 0, seen = 0; i < lines.size() && !callsLine; ++i)
    if (lines[i].trimmed() == "++calls;" && ++seen == 2)
      callsLine = i + 1;
  ASSERT_GT(callsLine, 0);
  edit->document()->setCaret(callsLine - 1, int(lines[callsLine - 1].indexOf("calls")) + 1);
  std::unique_ptr<QMenu> menu(edit->contextMenu(QPoint()));
  const QStringList e = entries(menu.get());
  for (const char *expected : {"Edit Breakpoint...", "Go To Disassembly"})
    EXPECT_TRUE(e.contains(expected)) << expected << " in " << e.join('|').toStdString();
  menu->popup(window_->mapToGlobal(QPoint(200, 100)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 30000));
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/editor");
  menu->grab().save(screensDirectory() + "/editor-context-menu-at-a-break.png");
  menu->grab().save(MORVALEN_BUILD_DIR "/screens/editor/context-menu-at-a-break.png");
  menu->hide();

  // Edit Breakpoint...: the form names the file and line; accepted, the
  // program stops there.
  QStringList forms;
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    if (auto *form = qobject_cast<SourceCodeBreakpointDialog *>(d))
      forms << QFileInfo(form->edit()->text()).fileName() + ":" + form->lineCombo()->currentText();
    return int(QDialog::Accepted);
  });
  QAction *editBreakpoint = entry(menu.get(), "Edit Breakpoint...");
  ASSERT_NE(editBreakpoint, nullptr);
  editBreakpoint->trigger();
  BreakpointWindow::setDialogRunner(nullptr);
  EXPECT_EQ(forms, QStringList{QStringLiteral("stats.c:%1").arg(callsLine)});
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  const QPair<QString, int> stop = reference();
  EXPECT_EQ(stop.first, "stats.c");
  EXPECT_EQ(stop.second, callsLine);

  // Go To Disassembly: the located address is code of that line.
  QAction *disassemble = entry(menu.get(), "Go To Disassembly");
  ASSERT_NE(disassemble, nullptr);
  disassemble->trigger();
  auto *disassembly = qobject_cast<DisassemblyWindow *>(GUIBuilder::findObject("$ide_disassembly_window"));
  ASSERT_NE(disassembly, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return disassembly->view()->isLocationSet(); }, 30000));
  const QString place =
    toolOutput("arm-none-eabi-addr2line", {"-e", elf_, QStringLiteral("0x%1").arg(disassembly->view()->location(), 0, 16)});
  EXPECT_EQ(QFileInfo(place.section(':', 0, -2)).fileName() + ":" + place.section(':', -1).section(' ', 0, 0),
            QStringLiteral("stats.c:%1").arg(callsLine))
    << place.toStdString();

  // Locate in Memory on "calls": its address and size as nm lists them.
  menu.reset();
  const int callsDefinition = int(lines.indexOf("static int calls;"));
  ASSERT_GE(callsDefinition, 0);
  edit->document()->setCaret(callsDefinition, int(lines[callsDefinition].indexOf("calls")) + 2);
  menu.reset(edit->contextMenu(QPoint()));
  QAction *locate = actionNamed(menu->actions(), "DebugLocateMemory");
  ASSERT_NE(locate, nullptr) << entries(menu.get()).join('|').toStdString();
  menu.reset();
  edit->setFocus();
  edit->locateMemory();
  MemoryWindow *memory = MemoryWindow::mostRecent();
  ASSERT_NE(memory, nullptr);
  QString nmAddress, nmSize;
  for (const QString &row : toolOutput("arm-none-eabi-nm", {"-S", elf_}).split('\n'))
    if (row.section(' ', 3, 3) == "calls") {
      nmAddress = row.section(' ', 0, 0);
      nmSize = row.section(' ', 1, 1);
    }
  ASSERT_FALSE(nmAddress.isEmpty()) << toolOutput("arm-none-eabi-nm", {"-S", elf_}).toStdString();
  // The window is asked for "&calls", "sizeof calls" long: in the
  // program's terms, the address and size nm gives.
  EXPECT_EQ(memory->addressEdit()->text(), "&calls");
  EXPECT_EQ(memory->sizeEdit()->text(), "sizeof calls");
  EXPECT_EQ(memory->evaluateExpression(memory->addressEdit()->text()), nmAddress.toUInt(nullptr, 16));
  EXPECT_EQ(memory->evaluateExpression(memory->sizeEdit()->text()), nmSize.toUInt(nullptr, 16));
  EXPECT_TRUE(memory->isVisible());
  window_->debugStopClicked();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() != TolmWindow::Stopped; }, 30000));
}

// Source control and tools in the context menu: the file the Project
// Explorer has as its current element offers Commit, Update and Revert,
// and Revert brings back the text git holds; another file offers none.
// The main window's tools menu is the "&Tools" submenu.
TEST_F(TolmWindowEditor, TheContextMenuOffersSourceControlForTheExplorersFileAndTheTools)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  ASSERT_NE(SourceCodeControlSystem::instance(), nullptr);
  useTestGitIdentity();
  const QString sample = root_.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample}), 0);
  auto git = [&](const QStringList &arguments) { return gitOutput(sample, arguments); };
  git({"init", "-q", "-b", "main"});
  git({"add", "."});
  git({"commit", "-q", "-m", "first"});
  const QString main = sample + "/main.c";
  {
    QFile f(main);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("/* changed */\n");
  }
  ASSERT_TRUE(window_->openSolution(sample + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
  TolmCodeEdit *mainEdit = window_->openTextFile(Path(main));
  TolmCodeEdit *statsEdit = window_->openTextFile(Path(sample + "/stats.c"));
  ASSERT_NE(mainEdit, nullptr);
  ASSERT_NE(statsEdit, nullptr);
  ProjectItem *item = explorer->itemForPath(main);
  ASSERT_NE(item, nullptr);
  explorer->tree()->setCurrentItem(item);
  ASSERT_EQ(explorer->currentElement(), item->element());

  auto sourceControlEntries = [](QMenu *menu) {
    QStringList names;
    for (QAction *a : menu->actions())
      if (a->objectName().startsWith("SourceControl"))
        names << a->objectName();
    return names;
  };
  std::unique_ptr<QMenu> menu(mainEdit->contextMenu(QPoint()));
  EXPECT_EQ(sourceControlEntries(menu.get()),
            (QStringList{"SourceControlCommit", "SourceControlUpdate", "SourceControlRevert"}));
  std::unique_ptr<QMenu> other(statsEdit->contextMenu(QPoint()));
  EXPECT_TRUE(sourceControlEntries(other.get()).isEmpty());

  // The tools: the main window's own menu.
  auto *tools = window_->findChild<QMenu *>("ToolsMenu");
  ASSERT_NE(tools, nullptr);
  QAction *toolsEntry = entry(menu.get(), "&Tools");
  ASSERT_NE(toolsEntry, nullptr) << entries(menu.get()).join('|').toStdString();
  EXPECT_EQ(toolsEntry->menu(), tools);
  EXPECT_TRUE(entries(tools).contains("Source &Control>")) << entries(tools).join('|').toStdString();
  // Its Open With tools act on the editor's file: the preprocessor, which
  // takes a C source of the solution, is offered.
  ASSERT_NE(window_->openWithMenu(), nullptr);
  bool preprocessor = false;
  for (QAction *a : window_->openWithMenu()->actions())
    if (QString(a->text()).remove('&') == "Preprocessor")
      preprocessor = a->isEnabled();
  EXPECT_TRUE(preprocessor) << entries(window_->openWithMenu()).join('|').toStdString();
  other.reset();
  // The menu as the user sees it.
  window_->resize(1000, 700);
  window_->show();
  menu->popup(window_->mapToGlobal(QPoint(200, 100)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 30000));
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/editor");
  menu->grab().save(screensDirectory() + "/editor-context-menu-source-control.png");
  menu->grab().save(MORVALEN_BUILD_DIR "/screens/editor/context-menu-source-control.png");
  menu->hide();

  // Revert from the menu: the file is what git holds.
  QAction *revert = actionNamed(menu->actions(), "SourceControlRevert");
  ASSERT_NE(revert, nullptr);
  ASSERT_TRUE(revert->isEnabled());
  const QByteArray committed = git({"show", "HEAD:main.c"}).toUtf8();
  ASSERT_FALSE(committed.isEmpty());
  ProjectWindow::setDialogRunner([](QDialog *) { return int(QDialog::Accepted); });
  revert->trigger();
  ProjectWindow::setDialogRunner(nullptr);
  auto onDisk = [&] {
    QFile f(main);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return onDisk() == committed; }, 30000)) << onDisk().toStdString();
  EXPECT_TRUE(git({"status", "--porcelain=v1"}).trimmed().isEmpty());
}

// The running IDE's way: the main window makes the loaded solution's
// bridge to the index server (as sarnel does at start-up), and the
// commands typed into an editor reach the popups over it.  Find Method
// lists the functions ctags finds and goes to the chosen one, Find Include
// opens the chosen header, Next Function steps to ctags' next function.
TEST_F(TolmWindowEditor, MethodAndIncludeCommandsThroughTheSolutionsIndexServer)
{
  // The index server is the installation's, as for the installed sarnel.
  setClangConfiguration(true, defaultLibclangPath());
  struct Reset
  {
    QString executable = executableDirectoryPath(), install = installDirectory();
    ~Reset()
    {
      setClangConfiguration(true, QString());
      initInstallDirectories((executable + "/sarnel").toLocal8Bit().constData(),
                             unsigned(std::max<qsizetype>(0, executable.count('/') - install.count('/'))));
    }
  } reset;
  initInstallDirectories(MORVALEN_INSTALL_TREE "/bin/sarnel", 1);
  ASSERT_TRUE(QFileInfo(installDirectory() + "/bin/index").isExecutable()) << installDirectory().toStdString();
  const QString sample = openHello();
  ASSERT_NE(clangBridge, nullptr) << "no bridge made for the loaded solution";
  ASSERT_NE(dynamic_cast<ClangServer *>(clangBridge), nullptr);
  const QString file = sample + "/debugio_main.c";
  window_->resize(1000, 700);
  window_->show();
  // The editor's own commands: off without an editor, on with one.
  const char *const editorCommands[] = {"EditFindMethod", "EditFindInclude", "EditFindNextFunction",
                                        "EditFindPrevFunction", "EditUppercase", "EditDuplicateLine", "EditCutLines",
                                        "EditGoToDefinition", "DebugAddToWatch", "HTMLBold"};
  auto enabled = [](const char *name) {
    auto *a = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
    return a && a->isEnabled();
  };
  if (ProjectWindow *explorer = ProjectWindow::instance()) {
    window_->activateWindow();
    explorer->tree()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->tree()->hasFocus(); }, 30000));
    for (const char *name : editorCommands)
      EXPECT_FALSE(enabled(name)) << name;
  }
  TolmCodeEdit *edit = window_->openTextFile(Path(file));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
  for (const char *name : editorCommands)
    EXPECT_TRUE(enabled(name)) << name;
  // One of them chosen: Uppercase over the selection, as Python's upper().
  {
    const int exitLine = int(edit->lines().indexOf(QRegularExpression("^\\s*exit\\(status\\);$")));
    ASSERT_GE(exitLine, 0);
    const QString before = edit->lines()[exitLine];
    edit->document()->setSelection(CodeBufferPosition(exitLine, 0), CodeBufferPosition(exitLine, int(before.size())));
    auto *upper = command("EditUppercase");
    ASSERT_NE(upper, nullptr);
    upper->trigger();
    // (Bracketed: the helper trims what the program prints.)
    const QString expected = toolOutput("python3", {"-c", "import sys; sys.stdout.write('[' + sys.argv[1].upper() + ']')", before});
    EXPECT_EQ("[" + edit->lines()[exitLine] + "]", expected);
    edit->undo();
    EXPECT_EQ(edit->lines()[exitLine], before);
  }
  ASSERT_TRUE(QTest::qWaitFor([] { return clangBridge && !clangBridge->isBusy(); }, 30000));

  // ctags' functions of the file: name -> 1-based line.
  QMap<QString, int> functions;
  for (const QString &row : toolOutput("ctags", {"-x", "--c-kinds=f", "--language-force=C", file}).split('\n')) {
    const QStringList cells = row.simplified().split(' ');
    if (cells.size() >= 3)
      functions[cells[0]] = cells[2].toInt();
  }
  ASSERT_TRUE(functions.contains("main"));
  auto command = [](const char *name) {
    auto *a = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
    EXPECT_NE(a, nullptr) << name;
    EXPECT_TRUE(a && a->isEnabled()) << name;
    if (a)
      a->trigger();
  };
  auto popup = [edit] { return qobject_cast<CodeEditFindMethodDialog *>(edit->openMatchPopupWidget()); };

  // Find References on count_primes: the places grep -n -w finds in the
  // active project's sources and the headers beside them.
  {
    const QStringList lines = edit->lines();
    int at = -1, column = -1;
    for (int i = 0; i < lines.size() && at < 0; ++i)
      if ((column = int(lines[i].indexOf(QRegularExpression("\\bcount_primes\\b")))) >= 0)
        at = i;
    ASSERT_GE(at, 0);
    edit->document()->setCaret(at, column + 3);
    auto *references = qobject_cast<QAction *>(GUIBuilder::findObject("EditFindReferences"));
    ASSERT_NE(references, nullptr);
    ASSERT_TRUE(references->isEnabled());
    QStringList messages;
    auto c = QObject::connect(edit, &CodeEdit::message, [&](const QString &m) { messages << m; });
    references->trigger();
    QObject::disconnect(c);
    auto *window = window_->findChild<ReferencesWindow *>();
    ASSERT_NE(window, nullptr);
    QSet<QString> listed;
    TolmListView *list = window->listView();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      for (int c = 0; c < list->topLevelItem(i)->childCount(); ++c) {
        auto *row = static_cast<BuildLogItem *>(list->topLevelItem(i)->child(c));
        listed << QFileInfo(row->bookmark().location()).fileName() + ":" + QString::number(row->bookmark().line());
      }
    QStringList files;
    ProjectSystem *ps = ProjectSystem::instance();
    for (ProjectElement *node : ProjectSystem::fileNodes(window_->activeProject()))
      if (ps->filePath(node, window_->buildConfiguration()).endsWith(".c"))
        files << ps->filePath(node, window_->buildConfiguration());
    for (const QFileInfo &header : QDir(sample).entryInfoList({"*.h"}, QDir::Files))
      files << header.filePath();
    QSet<QString> grepped;
    for (const QString &row : toolOutput("grep", QStringList{"-n", "-w", "-H", "count_primes"} + files).split('\n'))
      if (!row.isEmpty())
        grepped << QFileInfo(row.section(':', 0, 0)).fileName() + ":" + row.section(':', 1, 1);
    EXPECT_FALSE(grepped.isEmpty());
    EXPECT_EQ(listed, grepped) << QStringList(listed.values()).join(' ').toStdString() << " messages "
                               << messages.join('|').toStdString() << " matches " << window->matchCount() << " top "
                               << list->topLevelItemCount();
    window_->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
  }

  // Find Method: every row is a function ctags finds; "main" goes there.
  command("EditFindMethod");
  ASSERT_NE(popup(), nullptr);
  QSet<QString> listed, expected;
  for (int i = 0; i < popup()->list()->count(); ++i)
    listed << popup()->list()->item(i)->text().section('(', 0, 0);
  for (auto it = functions.begin(); it != functions.end(); ++it)
    expected << it.key();
  EXPECT_EQ(listed, expected);
  QTest::keyClicks(popup()->lineEdit(), "main");
  ASSERT_EQ(popup()->list()->count(), 1);
  QTest::keyClick(popup()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(edit->document()->caret().line + 1, functions.value("main"));
  EXPECT_EQ(edit->document()->selectedText(), "main");

  // Next Function from the top: the first function ctags lists by line.
  edit->document()->setCaret(0, 0);
  command("EditFindNextFunction");
  int first = INT_MAX;
  for (int line : functions)
    first = qMin(first, line);
  EXPECT_EQ(edit->document()->caret().line + 1, first);

  // Find Include: "stats" opens the header beside the file.
  // Back in the editor, as a click into it does.
  window_->activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
  command("EditFindInclude");
  ASSERT_NE(popup(), nullptr);
  QTest::keyClicks(popup()->lineEdit(), "stats");
  ASSERT_EQ(popup()->list()->count(), 1);
  QTest::keyClick(popup()->lineEdit(), Qt::Key_Return);
  QApplication::processEvents();
  TolmCodeEdit *header = nullptr;
  for (TolmCodeEdit *e : window_->codeEditors())
    if (QFileInfo(e->filePath()).canonicalFilePath() == QFileInfo(sample + "/stats.h").canonicalFilePath())
      header = e;
  EXPECT_NE(header, nullptr);
  // What the user saw: the method popup over the editor.
  window_->openFileAtLine(Path(file), 0, functions.value("main"));
  window_->activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
  command("EditFindMethod");
  ASSERT_NE(popup(), nullptr);
  QApplication::processEvents();
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/editor");
  popup()->grab().save(screensDirectory() + "/editor-method-popup.png");
  popup()->grab().save(MORVALEN_BUILD_DIR "/screens/editor/method-popup.png");
  popup()->close();
}
