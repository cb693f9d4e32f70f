// The main window's side of the code editors.  The execution line: at
// every stop of a debug session on the simulator, the editor of the stop's
// file marks the line addr2line gives for the program counter (an arrow and
// a band), every other editor marks none, and the mark goes when the
// session ends.  The method and include searches over the loaded solution:
// its files have the methods ctags finds, other files none, and a chosen
// include line opens the file the project finds.

#include "ARMSarnelEnvironmentSettings.h"
#include "ClangDLL.h"
#include "CodeEditFindMethodDialog.h"
#include "MethodMatcher.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "CodeEditMarks.h"
#include "EnvironmentSettings.h"
#include "Frame.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QSet>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class TolmWindowEditor : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    defineTolmMacros(MORVALEN_INSTALL_TREE);
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<ARMSarnelEnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    answerer_ = TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Yes); });
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
  }
  void TearDown() override
  {
    delete window_;
    window_ = nullptr;
    TolmMessageBox::setAnswerer(answerer_);
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  bool waitForStop()
  {
    return QTest::qWaitFor([this] { return window_->state() == TolmWindow::Stopped; }, 30000);
  }
  // addr2line's file and line of the program counter.
  QPair<QString, int> reference()
  {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    QString f, r, file;
    int line = 0;
    uint32_t pc = 0, sp = 0;
    if (d && d->frameCount() > 0)
      d->describeFrame(d->frame(0), f, r, file, line, pc, sp);
    const QString out = run("arm-none-eabi-addr2line", {"-e", elf_, QStringLiteral("0x%1").arg(pc, 0, 16)});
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

  QTemporaryDir root_;
  QString before_, elf_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  TolmMessageBox::Answerer answerer_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
};

} // namespace

TEST_F(TolmWindowEditor, TheStopLineIsMarkedInItsEditorOnly)
{
  const QString sample = root_.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample}), 0);
  ASSERT_TRUE(window_->openSolution(sample + "/hello.kqp"));
  ProjectElement *project = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello_debugio");
  ASSERT_NE(project, nullptr);
  window_->setActiveProject(project);
  window_->setBuildConfiguration("DebugIO");
  ProjectSystem::instance()->setLocalValue(project, "build_toolchain_directory", "Common",
                                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  elf_ = ProjectSystem::instance()->outputFileName(project, "DebugIO", true);
  // Another file open beforehand: it never gets a mark.
  const QString other = sample + "/hello.kqp";
  ASSERT_NE(window_->openTextFile(Path(other)), nullptr);
  EXPECT_EQ(marks().value("hello.kqp"), 0);

  window_->setState(TolmWindow::Idle);
  QAction *start = qobject_cast<QAction *>(GUIBuilder::findObject("Debug.StartActive"));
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
  for (const QString &row : run("ctags", {"-x", "--c-kinds=f", "--language-force=C", file}).split('\n')) {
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
  const QString mainAt = QString::number(run("grep", {"-n", "^int main", file}).section(':', 0, 0).toInt() + 1);
  ASSERT_TRUE(choose(edit, 1, "main"));
  EXPECT_EQ(edit->document()->caret().line + 1, mainAt.toInt());
  EXPECT_EQ(edit->document()->selectedText(), "main");
}
