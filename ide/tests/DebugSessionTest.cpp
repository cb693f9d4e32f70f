// A debug session in the main window on the built-in simulator: the
// example solution is built, started and stops at main on the line that
// arm-none-eabi-addr2line gives for the pc; step over, into and out, a
// breakpoint, the program's output in the debug terminal, restart and
// stop.
#include "ARMDebugger.h"
#include "CallsWindow.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "Bookmark.h"
#include "BuildLog.h"
#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "DebugWindowHost.h"
#include "EnvironmentPropertyValue.h"
#include "Frame.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "LocationOpener.h"
#include "OutputWindow.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "SystemMacros.h"
#include "TargetIOServerWindow.h"
#include "TargetInterface.h"
#include "TolmAction.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "AutosWindow.h"
#include "DebugLocateDialog.h"
#include "DisassemblyWindow.h"
#include "FrameBufferWindow.h"
#include "ExecutionCountWindow.h"
#include "TolmPopupMenu.h"
#include "TraceWindow.h"
#include "SimpleTextDiffWidget.h"
#include "SymbolsWindow.h"
#include <QHeaderView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QTimer>
#include <QToolButton>
#include "TargetMemoryInterface.h"
#include "TextLogWidget.h"
#include "VerifyDiffDialog.h"
#include "TolmDebugSession.h"
#include "TolmListView.h"
#include "CallStackModel.h"
#include "GlobalsWindow.h"
#include "ImmediateWindow.h"
#include "LocalsWindow.h"
#include "MemoryWindow.h"
#include "VariableView.h"
#include "VariableViewItem.h"
#include "WatchWindow.h"
#include "WatchVariableView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QTreeWidgetItemIterator>
#include <QJsonArray>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QSet>
#include <QTcpServer>
#include <QStatusBar>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "BreakpointFacts.h"
#include "BreakpointWindow.h"
#include "BreakpointList.h"
#include "BreakpointDialogs.h"
#include "ProxyAction.h"
#include "QuickWatchDialog.h"
#include "TolmLineEdit.h"
#include "TolmCodeEdit.h"
#include <QRegularExpression>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

// addr2line's file and line of an address: "file:line".
QString addr2line(const QString &elf, uint32_t pc)
{
  const QString out = toolOutput("arm-none-eabi-addr2line", {"-e", elf, QStringLiteral("0x%1").arg(pc, 0, 16)});
  return out.section(QLatin1Char(' '), 0, 0);
}

// The bytes of a section by address, as objdump -s dumps them:
// " 100b0 4b0d681b 4a0c6013 ...  K.h.J.`.".
QMap<uint32_t, uint8_t> objdumpBytes(const QString &elf, const char *section)
{
  QMap<uint32_t, uint8_t> bytes;
  for (const QString &text : toolOutput("arm-none-eabi-objdump", {"-s", "-j", section, elf}).split('\n')) {
    const QStringList f = text.trimmed().split(' ', Qt::SkipEmptyParts);
    bool ok = false;
    const uint32_t at = f.value(0).toUInt(&ok, 16);
    if (!ok || f.size() < 2 || !text.startsWith(' '))
      continue;
    for (int w = 1; w < f.size() && w <= 4 && f[w].size() % 2 == 0 && f[w].size() <= 8; ++w)
      for (int i = 0; i < f[w].size() / 2; ++i)
        bytes[at + uint32_t(4 * (w - 1) + i)] = uint8_t(f[w].mid(2 * i, 2).toUInt(nullptr, 16));
  }
  return bytes;
}

// The line of a file holding the comment "/* marker */" (1-based), or -1.
int markerLine(const QString &file, const char *marker);

class DebugSession : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setLocationOpener(&opener_);
  }

  void TearDown() override { tearDownIde(); }

  // Runs the stopped program on to the line of the marker in source through
  // a breakpoint set for the run alone; true when it stopped, on that line.
  bool runToMarker(SymbolicDebuggerInterface *d, const QString &source, const char *marker)
  {
    const int line = markerLine(source, marker);
    DebuggerBreakpoint *b = nullptr;
    try {
      b = d->setLineBreakpoint(QString(), QFileInfo(source).absoluteFilePath(), line, 0, true, 0, "Stop", QString());
    } catch (const DebuggerBreakpointFailure &failure) {
      ADD_FAILURE() << marker << ": " << failure.message;
      return false;
    }
    window_->debugGoClicked();
    const bool stopped = waitForStop();
    d->deleteBreakpoint(b);
    EXPECT_EQ(window_->stopLine(), line) << marker;
    return stopped;
  }

  // The watch window of the command name ("Watch1Window"...), or null.
  WatchWindow *watchWindow(const char *actionName)
  {
    WatchWindow *watch = nullptr;
    for (WatchWindow *w : window_->findChildren<WatchWindow *>())
      if (w->actionName() == QLatin1String(actionName))
        watch = w;
    return watch;
  }

  // Opens the variables example in the window, shown at 1400x900 (and made
  // the active window with activate).
  void openVarsShown(bool activate = false)
  {
    open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    if (activate)
      QApplication::setActiveWindow(window_);
  }

  // Opens the variables example and, in the window shown at 1400x900,
  // starts its session and runs on to the marker in vars.c; d is the
  // session's debugger. With locals, the locals window is shown before the
  // start and again at the stop.
  void startVarsAt(const char *marker, SymbolicDebuggerInterface *&d, LocalsWindow **locals = nullptr)
  {
    ASSERT_NO_FATAL_FAILURE(openVarsShown());
    const QString source = sample_ + "/vars.c";
    if (locals) {
      *locals = window_->findChild<LocalsWindow *>();
      ASSERT_NE(*locals, nullptr);
      (*locals)->showWindow();
    }
    ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
    d = window_->currentDebugger();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(runToMarker(d, source, marker));
    if (locals) {
      (*locals)->showWindow();
      QCoreApplication::processEvents();
    }
  }

  bool waitForStop() override
  {
    const bool stopped = IdeTestFixture::waitForStop();
    if (getenv("DEBUG_SESSION_TRACE"))
      fprintf(stderr, "stop: %d pc 0x%x %s | %s\n", stopped, pc(), qPrintable(window_->statusBar()->currentMessage()),
              window_->findChild<TargetIOServerWindow *>()
                ? qPrintable(window_->findChild<TargetIOServerWindow *>()->text())
                : "");
    return stopped;
  }

  // The stop shown: file and line in the editor, the same as addr2line's.
  void expectShownStop(const char *what)
  {
    const uint32_t at = pc();
    const QString reference = addr2line(elf_, at);
    const QString shown = QFileInfo(window_->stopFile()).canonicalFilePath() + ":" + QString::number(window_->stopLine());
    const QString expected = QFileInfo(reference.section(':', 0, -2)).canonicalFilePath() + ":" + reference.section(':', -1);
    EXPECT_EQ(shown, expected) << what << " at 0x" << QString::number(at, 16).toStdString();
    ASSERT_FALSE(opener_.opened.isEmpty()) << what;
    EXPECT_EQ(QFileInfo(opener_.opened.last().location()).canonicalFilePath(),
              QFileInfo(window_->stopFile()).canonicalFilePath())
      << what;
    EXPECT_EQ(opener_.opened.last().line(), window_->stopLine()) << what;
  }

  QStringList questions;
  RecordingOpener opener_;
};

TEST_F(DebugSession, StartStopsAtMainStepsRunsToABreakpointRestartsAndStops)
{
  // The program that writes through the debug I/O library.
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  window_->setState(TolmWindow::Idle);
  // Nothing is connected yet: the simulator is the target to connect.
  EXPECT_TRUE(window_->hasTargetConnection());
  EXPECT_TRUE(start->isEnabled());
  start->trigger();
  ASSERT_TRUE(waitForStop()) << "no stop after the start: state " << window_->state() << ", connected "
                             << window_->isTargetConnected() << ", "
                             << window_->statusBar()->currentMessage().toStdString() << ", executable "
                             << QFileInfo::exists(elf_) << questions.join("; ").toStdString();
  ASSERT_TRUE(QFileInfo::exists(elf_)) << elf_.toStdString();
  EXPECT_TRUE(window_->isTargetConnected());
  EXPECT_EQ(window_->loadFileRecordCount(), 1);
  EXPECT_EQ(function(), "main");
  expectShownStop("start");
  EXPECT_EQ(window_->perspective(), "Debug");

  // Step over the printf and the argument loop to the call of
  // count_primes.
  const int mainLine = window_->stopLine();
  for (int i = 0; i < 6 && window_->stopLine() != 14; ++i) {
    window_->debugStepOverClicked();
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(function(), "main");
    EXPECT_GT(window_->stopLine(), mainLine);
    expectShownStop("step over");
  }
  ASSERT_EQ(window_->stopLine(), 14);

  // Into count_primes, and out again.
  window_->debugStepIntoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "count_primes");
  expectShownStop("step into");
  window_->debugStepOutClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  expectShownStop("step out");

  // A breakpoint in weight_sum.
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  DebuggerBreakpoint *b = nullptr;
  try {
    EvaluationContext context;
    b = d->setExpressionBreakpoint(context, "weight_sum", d->defaultBreakpointAccess(), 0, true, 0, "Stop", QString());
  } catch (const DebuggerBreakpointFailure &failure) {
    FAIL() << failure.message;
  }
  ASSERT_NE(b, nullptr);
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "weight_sum");
  expectShownStop("breakpoint");
  d->deleteBreakpoint(b);

  // Debug Locate lists the registers of frame 0; given them back, the
  // call stack is the same.  Values are read as strtoul reads them.
  const uint32_t at = pc();
  bool listed = false;
  setDebugLocateRunner([&](QDialog &dialog) {
    auto &locate = static_cast<DebugLocateDialog &>(dialog);
    for (int i = 0; i < locate.list()->topLevelItemCount(); ++i) {
      QTreeWidgetItem *row = locate.list()->topLevelItem(i);
      if (row->text(0) == "r15")
        listed = row->text(1).toULongLong(nullptr, 16) == at;
    }
    QTreeWidgetItem *last = locate.list()->topLevelItem(locate.list()->topLevelItemCount() - 1);
    const QString kept = last->text(1);
    for (const auto &[text, value] : std::initializer_list<std::pair<const char *, uint32_t>>{
           {"010", 8}, {"0x10", 16}, {"12abc", 12}, {"junk", 0}}) {
      last->setText(1, text);
      EXPECT_EQ(locate.values().back(), value) << text;
    }
    last->setText(1, kept);
    locate.accept();
    return int(QDialog::Accepted);
  });
  window_->locateToAddress();
  setDebugLocateRunner([](QDialog &dialog) { return dialog.exec(); });
  EXPECT_TRUE(listed);
  EXPECT_EQ(function(), "weight_sum");
  EXPECT_EQ(pc(), at);

  // The program's output so far is in the debug terminal.
  auto *terminal = window_->findChild<TargetIOServerWindow *>();
  ASSERT_NE(terminal, nullptr);
  EXPECT_TRUE(terminal->text().contains("Hello from the Cortex-M3 example")) << terminal->text().toStdString();
  EXPECT_TRUE(terminal->text().contains("primes below 100: 25")) << terminal->text().toStdString();

  // Restart: the program runs again from its start and stops at main.
  window_->debugRestartClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  expectShownStop("restart");

  // Stop: the session ends, the connection stays.
  window_->debugStopClicked();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  EXPECT_EQ(window_->currentDebugger(), window_->currentDebugger());
  EXPECT_TRUE(window_->isTargetConnected());
  // A second session on the same connection.
  start->trigger();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  window_->debugStopClicked();
}

// The leaf rows of a variable view: expression -> (value text, size).
struct Leaf
{
  QString value;
  unsigned size;
};
void collectLeaves(QTreeWidgetItem *item, QMap<QString, Leaf> &leaves)
{
  auto *row = dynamic_cast<VariableViewItem *>(item);
  if (!row)
    return;
  if (row->childCount() == 0 && row->state != VariableViewItem::Error && row->value.isInteger())
    leaves[row->expression] = Leaf{row->text(VariableView::ValueColumn), row->byteSize};
  for (int i = 0; i < row->childCount(); ++i)
    collectLeaves(row->child(i), leaves);
}
QMap<QString, Leaf> leaves(VariableView *view)
{
  QMap<QString, Leaf> map;
  for (int i = 0; i < view->topLevelItemCount(); ++i)
    collectLeaves(view->topLevelItem(i), map);
  return map;
}
QStringList topExpressions(VariableView *view)
{
  QStringList list;
  for (VariableViewItem *row : view->topLevelRows())
    list << row->expression;
  return list;
}

int markerLine(const QString &file, const char *marker)
{
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return -1;
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(QStringLiteral("/* %1 */").arg(QLatin1String(marker))))
      return i + 1;
  return -1;
}

int freePort()
{
  QTcpServer server;
  return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

// One run of ref_gdb.py with the settings given (the board's address and
// the result file are filled in), tried again when the board was not ready.
QJsonObject gdbSteps(const QString &elf, QJsonObject config, const QString &work,
                     const QStringList &boardOptions = {})
{
  for (int attempt = 0; attempt < 3; ++attempt) {
    const QString remote = "127.0.0.1:" + QString::number(freePort());
    config["remote"] = remote;
    config["output"] = work + "/gdb-result.json";
    QFile::remove(work + "/gdb-result.json");
    QFile c(work + "/gdb-config.json");
    if (!c.open(QIODevice::WriteOnly))
      return {};
    c.write(QJsonDocument(config).toJson());
    c.close();
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    board.start("qemu-system-arm", QStringList{"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", elf,
                                               "-nographic", "-monitor", "none", "-serial", "null"} +
                                       boardOptions);
    if (!board.waitForStarted(10000))
      return {};
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start("gdb-multiarch", {"-batch", "-nx", "-ex", "set $ref_config=\"" + work + "/gdb-config.json\"", "-ex",
                                "source " MORVALEN_TEST_DATA "/../../engine/arm/debug/tests/programs/reference/ref_gdb.py",
                                elf});
    const bool finished = gdb.waitForFinished(120000);
    if (!finished)
      gdb.kill();
    gdb.waitForFinished(5000);
    board.kill();
    board.waitForFinished(5000);
    QFile r(work + "/gdb-result.json");
    QJsonObject result;
    if (r.open(QIODevice::ReadOnly))
      result = QJsonDocument::fromJson(r.readAll()).object();
    const QString setup = result["setup"].toArray().isEmpty() ? QString() : result["setup"].toArray()[0].toString();
    if (setup.startsWith("error:") && attempt < 2)
      continue;
    return result;
  }
  return {};
}

// gdb-multiarch over qemu-system-arm (the Cortex-M3 board): stops at the
// breakpoints once each, in the order they are hit, and records the
// locals of frame 0 and the expressions at each stop.
QJsonObject gdbReference(const QString &elf, const QStringList &breakpoints, const QStringList &expressions,
                         const QString &work, const QJsonObject &after = QJsonObject())
{
  QJsonObject config;
  // Commands run at a breakpoint's stop once it is recorded.
  if (!after.isEmpty())
    config["after"] = after;
  config["breakpoints"] = QJsonArray::fromStringList(breakpoints);
  config["expressions"] = QJsonArray::fromStringList(expressions);
  config["registers"] = QJsonArray::fromStringList({"pc", "sp"});
  return gdbSteps(elf, config, work);
}

bool haveReferenceTools()
{
  return !QStandardPaths::findExecutable("qemu-system-arm").isEmpty() &&
         !QStandardPaths::findExecutable("gdb-multiarch").isEmpty();
}

} // namespace

// At a table of stops the locals, autos, globals and watch windows show the
// values gdb-multiarch shows at the same stops under qemu-system-arm; the
// autos of "x = a[0] + s.f;" are x, a, a[0], s and s.f; a watch with a side
// effect is never run; the immediate window evaluates 1+2.
// Quick watch without a stop, with a side effect and with a parse error
// shows one row with the reason; the editor's commands hand the word at
// the caret to the quick watch dialog and the watch window.
TEST_F(DebugSession, QuickWatchAndTheEditorsWatchCommands)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  const QString source = sample_ + "/vars.c";
  auto reason = [](QuickWatchDialog &d) {
    return d.view()->topLevelItemCount() == 1 ? d.view()->topLevelItem(0)->text(VariableView::ValueColumn)
                                              : QStringLiteral("rows: %1").arg(d.view()->topLevelItemCount());
  };
  {
    QuickWatchDialog idle(window_->debugWindowHost(), window_, source, 10);
    idle.evaluate("counter");
    EXPECT_EQ(reason(idle), "(no context to evaluate expression)");
    EXPECT_EQ(idle.windowTitle(), "Quick Watch");
  }
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  {
    QuickWatchDialog stopped(window_->debugWindowHost(), window_, source, window_->stopLine());
    stopped.evaluate("counter++");
    EXPECT_TRUE(reason(stopped).contains("would change the program")) << reason(stopped).toStdString();
    stopped.evaluate("counter +* 2");
    EXPECT_EQ(stopped.view()->topLevelItemCount(), 1);
    EXPECT_EQ(stopped.view()->topLevelItem(0)->text(VariableView::ExpressionColumn), "counter +* 2");
    EXPECT_FALSE(reason(stopped).isEmpty());
    // Return in the edit evaluates what it holds.
    stopped.expressionEdit()->setText("  counter ");
    QTest::keyClick(stopped.expressionEdit(), Qt::Key_Return);
    EXPECT_EQ(stopped.expressionEdit()->text(), "counter");
    EXPECT_EQ(stopped.view()->topLevelItem(0)->text(VariableView::ExpressionColumn), "counter");
    EXPECT_NE(stopped.view()->topLevelItem(0)->text(VariableView::ValueColumn).left(1), "(");
    stopped.evaluate("s");
    stopped.resize(420, 300);
    stopped.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stopped.grab().save(screensDirectory() + "/quick-watch.png"));
  }

  // The editor at "counter": quick watch shows it, Add to Watch adds it to
  // the watch window once, Remove from Watch takes it away.
  TolmCodeEdit *edit = window_->openFileAtLine(Path(source), 0, markerLine(source, "main-loop"));
  ASSERT_NE(edit, nullptr);
  const QStringList lines = edit->lines();
  int at = -1, column = -1;
  for (int i = 0; i < lines.size() && at < 0; ++i)
    if ((column = int(lines[i].indexOf(QRegularExpression("\\bcounter\\b")))) >= 0)
      at = i;
  ASSERT_GE(at, 0);
  edit->document()->setCaret(at, column + 2);
  QStringList quickShown;
  TolmCodeEdit::services().runDialog = [&](QDialog *d) {
    if (auto *q = qobject_cast<QuickWatchDialog *>(d))
      quickShown << q->expressionEdit()->text() + "=" +
                        (q->view()->topLevelItemCount() ? q->view()->topLevelItem(0)->text(VariableView::ValueColumn)
                                                        : QString());
    return int(QDialog::Accepted);
  };
  edit->quickWatch();
  TolmCodeEdit::services().runDialog = nullptr;
  ASSERT_EQ(quickShown.size(), 1);
  EXPECT_TRUE(quickShown[0].startsWith("counter=")) << quickShown[0].toStdString();
  WatchWindow *watch = watchWindow("Watch1Window");
  ASSERT_NE(watch, nullptr);
  edit->addToWatch();
  edit->addToWatch();
  EXPECT_EQ(watch->watchedExpressions().count("counter"), 1);
  edit->removeFromWatch();
  EXPECT_EQ(watch->watchedExpressions().count("counter"), 0);
  // Set Breakpoint on Expression opens the breakpoint form with the word.
  QStringList forms;
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    if (auto *form = qobject_cast<ExpressionBreakpointDialog *>(d))
      forms << form->edit()->text();
    return int(QDialog::Rejected);
  });
  edit->setExpressionBreakpoint();
  BreakpointWindow::setDialogRunner(nullptr);
  EXPECT_EQ(forms, QStringList{"counter"});
  window_->debugStopClicked();
}

TEST_F(DebugSession, TheVariableWindowsShowWhatGdbShowsAtTheSameStops)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *locals = window_->findChild<LocalsWindow *>();
  auto *autos = window_->findChild<AutosWindow *>();
  auto *globals = window_->findChild<GlobalsWindow *>();
  WatchWindow *watch = watchWindow("Watch1Window");
  auto *immediate = window_->findChild<DebugImmediateWindow *>();
  ASSERT_TRUE(locals && autos && globals && watch && immediate);
  // Not debugging: a constant expression.
  EXPECT_EQ(immediate->evaluateLine("1+2"), "0x0000000000000003");

  window_->show();
  for (DisplayWindow *w : std::initializer_list<DisplayWindow *>{locals, autos, globals, watch})
    w->showWindow();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  const QStringList watches = {"s.f", "a[1]", "counter", "shared.g", "table[3]", "total"};
  for (const QString &w : watches)
    watch->addWatch(w);
  // A side effect is refused, also later: counter never changes through it.
  watch->addWatch("counter++");
  EXPECT_TRUE(immediate->evaluateLine("1+2").contains("3"));

  const QString source = sample_ + "/vars.c";
  const char *markers[] = {"main-loop", "main-call", "combine-sum", "combine-return", "main-end"};
  struct Shown
  {
    QMap<QString, Leaf> locals, autos, globals, watch, quick;
    QStringList autoRows;
    QString function;
    int line;
  };
  QList<Shown> shown;
  QStringList breakpoints;
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  for (const char *marker : markers) {
    const int line = markerLine(source, marker);
    ASSERT_GT(line, 0) << marker;
    breakpoints << "vars.c:" + QString::number(line);
    DebuggerBreakpoint *b = nullptr;
    try {
      b = d->setLineBreakpoint(QString(), QFileInfo(source).absoluteFilePath(), line, 0, true, 0, "Stop", QString());
    } catch (const DebuggerBreakpointFailure &failure) {
      FAIL() << marker << ": " << failure.message;
    }
    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop()) << marker;
    d->deleteBreakpoint(b);
    EXPECT_EQ(window_->stopLine(), line) << marker;
    // Each window is brought to the front of its group (a hidden window
    // brings itself up to date when it is shown).
    for (DisplayWindow *w : std::initializer_list<DisplayWindow *>{locals, autos, globals, watch}) {
      w->showWindow();
      QCoreApplication::processEvents();
      EXPECT_TRUE(w->isValid()) << marker;
    }
    Shown s;
    s.function = function();
    s.line = window_->stopLine();
    s.locals = leaves(locals->view());
    s.autos = leaves(autos->view());
    s.autoRows = topExpressions(autos->view());
    s.globals = leaves(globals->view());
    s.watch = leaves(watch->view());
    // Quick watch of each watched expression, in the scope of the stop.
    for (const QString &w : watches) {
      QuickWatchDialog quick(window_->debugWindowHost(), window_, source, line);
      quick.evaluate(w);
      EXPECT_EQ(quick.expressionEdit()->text(), w);
      const QMap<QString, Leaf> one = leaves(quick.view());
      for (auto it = one.cbegin(); it != one.cend(); ++it)
        s.quick.insert(it.key(), it.value());
    }
    shown << s;
    if (QByteArray(marker) == "combine-sum") {
      // Pictures of the IDE stopped at the breakpoint and of each window.
      window_->resize(1400, 900);
      QCoreApplication::processEvents();
      window_->grab().save(screensDirectory() + "/debug-stopped-at-breakpoint.png");
      for (DisplayWindow *w : std::initializer_list<DisplayWindow *>{locals, autos, globals, watch}) {
        w->showWindow();
        QCoreApplication::processEvents();
        w->grab().save(screensDirectory() + "/debug-" + w->actionName() + ".png");
      }
    }
  }
  // The autos of "x = a[0] + s.f;".
  // The autos of "x = a[0] + s.f;" (the rows of the stop before that are
  // still named there stay in their places).
  QStringList autoRows = shown[2].autoRows;
  autoRows.sort();
  EXPECT_EQ(autoRows, (QStringList{"a", "a[0]", "s", "s.f", "x"}));
  EXPECT_EQ(AutosWindow::scanLine("  x = a[0] + s.f; /* combine-sum */"), (QStringList{"x", "a", "a[0]", "s", "s.f"}));
  // The refused watch shows why and has never run.
  VariableViewItem *refused = watch->watchView()->findTopLevel("counter++");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->state, int(VariableViewItem::Error));
  EXPECT_TRUE(refused->text(1).contains("++")) << refused->text(1).toStdString();

  // The same stops under gdb.
  QStringList expressions = watches;
  for (const Shown &s : shown)
    for (const QMap<QString, Leaf> *map : {&s.locals, &s.autos, &s.globals})
      for (const QString &e : map->keys())
        if (!expressions.contains(e))
          expressions << e;
  const QJsonObject reference = gdbReference(elf_, breakpoints, expressions, root_.path());
  const QJsonArray stops = reference["stops"].toArray();
  ASSERT_EQ(stops.size(), shown.size()) << QJsonDocument(reference).toJson().toStdString();
  int compared = 0;
  QStringList differences;
  for (int i = 0; i < shown.size(); ++i) {
    const QJsonObject stop = stops[i].toObject();
    const QJsonObject frame = stop["frames"].toArray()[0].toObject();
    EXPECT_EQ(frame["function"].toString(), shown[i].function) << i;
    EXPECT_EQ(frame["line"].toInt(), shown[i].line) << i;
    const QJsonObject values = stop["expressions"].toObject();
    const QJsonObject gdbLocals = frame["locals"].toObject();
    auto check = [&](const char *window, const QMap<QString, Leaf> &map) {
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QJsonValue reference = values[it.key()].toObject()["int"];
        if (reference.isUndefined() || reference.isNull())
          reference = gdbLocals[it.key()].toObject()["int"];
        if (reference.isUndefined() || reference.isNull())
          continue;
        bool ok = false;
        const qulonglong ours = it.value().value.toULongLong(&ok, 0);
        const unsigned bits = it.value().size >= 8 ? 64 : it.value().size * 8;
        const qulonglong mask = bits >= 64 ? ~0ull : (1ull << bits) - 1;
        const qulonglong theirs = qulonglong(qint64(reference.toDouble())) & mask;
        ++compared;
        if (!ok || (ours & mask) != theirs)
          differences << QStringLiteral("%1 stop %2 %3: ours %4, gdb %5")
                           .arg(QLatin1String(window))
                           .arg(i)
                           .arg(it.key(), it.value().value)
                           .arg(theirs);
      }
    };
    check("locals", shown[i].locals);
    check("autos", shown[i].autos);
    check("globals", shown[i].globals);
    check("watch", shown[i].watch);
    check("quick watch", shown[i].quick);
    // Every watch has a value at the stops in main, in both views.
    if (shown[i].function == "main")
      for (const QString &w : watches) {
        EXPECT_TRUE(shown[i].watch.contains(w)) << w.toStdString() << " at stop " << i;
        EXPECT_TRUE(shown[i].quick.contains(w)) << w.toStdString() << " at stop " << i;
      }
  }
  EXPECT_TRUE(differences.isEmpty()) << differences.join("\n").toStdString();
  EXPECT_GT(compared, 60);
  // The refused watch never ran: counter is what the program made it.
  const QJsonObject last = stops.last().toObject()["expressions"].toObject();
  EXPECT_EQ(shown.last().watch.value("counter").value.toULongLong(nullptr, 0),
            qulonglong(last["counter"].toObject()["int"].toInt()));

  // Stopped: the debugger evaluates in the frame.
  EXPECT_EQ(immediate->evaluateLine("1+2").toULongLong(nullptr, 0), 3u);
  window_->debugStopClicked();
}

// Values edited in the locals and globals windows at a stop are written to
// the program: the rows show them at once, and what the program computes
// from them later equals what it computes under gdb-multiarch on
// qemu-system-arm after the same "set var" at the same stop.  Edits that
// cannot be written are refused with the reason and change nothing.
TEST_F(DebugSession, EditedValuesAreWrittenToTheProgramAsGdbWritesThem)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *locals = window_->findChild<LocalsWindow *>();
  auto *globals = window_->findChild<GlobalsWindow *>();
  WatchWindow *watch = watchWindow("Watch1Window");
  ASSERT_TRUE(locals && globals && watch);
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  const QString source = sample_ + "/vars.c";
  auto stopAt = [&](const char *marker) { return runToMarker(d, source, marker); };
  auto shownIn = [](DisplayWindow *w, VariableView *view) {
    w->showWindow();
    QCoreApplication::processEvents();
    return leaves(view);
  };
  auto value = [](const QMap<QString, Leaf> &map, const char *e) {
    return map.contains(e) ? map[e].value.toLongLong(nullptr, 0) : -9999;
  };

  ASSERT_TRUE(stopAt("main-loop"));
  watch->showWindow();
  watch->addWatch("counter+1");
  watch->addWatch("table[2]");
  shownIn(locals, locals->view());
  shownIn(globals, globals->view());
  auto rowOf = [](VariableView *view, const QString &expression) -> VariableViewItem * {
    for (QTreeWidgetItem *item : view->allItems())
      if (auto *row = dynamic_cast<VariableViewItem *>(item); row && row->expression == expression)
        return row;
    return nullptr;
  };

  // Refused edits: the text, the program's values and the rows stay.
  struct Refusal
  {
    VariableView *view;
    const char *expression, *text, *reason;
  };
  const Refusal refusals[] = {
    {globals->view(), "counter", "zz", "\"zz\" is not a value of counter (int)."},
    {globals->view(), "counter", "1.5", "\"1.5\" is not a value of counter (int)."},
    {globals->view(), "counter", "0x", "\"0x\" is not a value of counter (int)."},
    {watch->view(), "counter+1", "7", "counter+1 could not be changed to 7."},
  };
  for (const Refusal &r : refusals) {
    VariableViewItem *row = rowOf(r.view, r.expression);
    ASSERT_NE(row, nullptr) << r.expression;
    const QString before = row->text(VariableView::ValueColumn);
    questions.clear();
    r.view->renamedItem(row, VariableView::ValueColumn, r.text);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Edit Value: ") + r.reason}) << r.text;
    row = rowOf(r.view, r.expression);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(VariableView::ValueColumn), before) << r.text;
    ExpressionValue counter;
    EvaluationContext context;
    context.frame = d->frame(0);
    ASSERT_TRUE(d->evaluate(context, "counter", counter));
    EXPECT_EQ(counter.toText(10, false, false), "5") << r.text;
  }

  questions.clear();
  // A local through its Value cell's editor, as the user types it.
  locals->showWindow();
  QCoreApplication::processEvents();
  VariableViewItem *sf = rowOf(locals->view(), "s.f");
  ASSERT_NE(sf, nullptr);
  locals->view()->setCurrentItem(sf, VariableView::ValueColumn);
  locals->view()->editItem(sf, VariableView::ValueColumn);
  QCoreApplication::processEvents();
  auto *editor = locals->view()->viewport()->findChild<QLineEdit *>();
  ASSERT_NE(editor, nullptr);
  editor->setText(" 3 ");
  locals->resize(560, 300);
  QCoreApplication::processEvents();
  EXPECT_TRUE(locals->grab().save(screensDirectory() + "/locals-editing-a-value.png"));
  {
    // The cell being edited is boxed: its edges are darker than its inside.
    const QImage cell = editor->grab().toImage();
    ASSERT_GT(cell.width(), 4);
    const int y = cell.height() / 2;
    EXPECT_LT(qGray(cell.pixel(0, y)), qGray(cell.pixel(cell.width() / 2 + 10, y)) - 40) << "no frame at the left edge";
    EXPECT_LT(qGray(cell.pixel(cell.width() / 2, 0)), qGray(cell.pixel(cell.width() / 2, y)) - 40) << "no frame at the top";
    // The array local opens to its elements: its row shows the arrow.
    VariableViewItem *array = rowOf(locals->view(), "a");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << array->text(VariableView::ValueColumn).toStdString();
  }
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(questions.isEmpty()) << questions.join("; ").toStdString();
  // A global in hexadecimal and a character in the Character display.
  shownIn(globals, globals->view());
  globals->view()->renamedItem(rowOf(globals->view(), "counter"), VariableView::ValueColumn, "0x64");
  VariableViewItem *character = rowOf(globals->view(), "shared.g");
  ASSERT_NE(character, nullptr) << topExpressions(globals->view()).join(" ").toStdString();
  globals->view()->setCurrentItem(character);
  globals->view()->showAsAscii(true);
  globals->view()->renamedItem(character, VariableView::ValueColumn, "A");
  EXPECT_TRUE(questions.isEmpty()) << questions.join("; ").toStdString();
  // A data operation on the shown globals: the window lists it at once.
  globals->showWindow();
  QCoreApplication::processEvents();
  ASSERT_NE(rowOf(globals->view(), "counter"), nullptr);
  EXPECT_EQ(rowOf(globals->view(), "counter")->value.toText(10, false, false), "100");
  globals->view()->setCurrentItem(rowOf(globals->view(), "counter"));
  globals->view()->dataIncrement();
  QCoreApplication::processEvents();
  ASSERT_NE(rowOf(globals->view(), "counter"), nullptr);
  EXPECT_EQ(rowOf(globals->view(), "counter")->value.toText(10, false, false), "101");
  // The rows show the values written.
  EXPECT_EQ(value(shownIn(locals, locals->view()), "s.f"), 3);
  const QMap<QString, Leaf> edited = shownIn(globals, globals->view());
  EXPECT_EQ(value(edited, "counter"), 101);
  ASSERT_NE(rowOf(globals->view(), "shared.g"), nullptr);
  EXPECT_EQ(rowOf(globals->view(), "shared.g")->value.toText(10, false, false), "65");
  EXPECT_EQ(rowOf(globals->view(), "shared.g")->text(VariableView::ValueColumn),
            globals->view()->formatValue(ExpressionValue::fromSigned(65, 2), 1));
  globals->view()->setCurrentItem(rowOf(globals->view(), "shared.g"));
  globals->view()->showAsHexadecimal(true);

  // What the program makes of them, at two later stops.
  const char *later[] = {"main-call", "main-end"};
  QList<QMap<QString, Leaf>> shownLocals, shownGlobals, shownWatch;
  for (const char *marker : later) {
    ASSERT_TRUE(stopAt(marker)) << marker;
    shownLocals << shownIn(locals, locals->view());
    shownGlobals << shownIn(globals, globals->view());
    shownWatch << shownIn(watch, watch->view());
  }
  window_->debugStopClicked();
  QStringList breakpoints;
  for (const char *marker : {"main-loop", "main-call", "main-end"})
    breakpoints << "vars.c:" + QString::number(markerLine(source, marker));
  QJsonObject after;
  after[breakpoints[0]] = QJsonArray{"set var s.f = 3", "set var counter = 0x64", "set var shared.g = 'A'",
                                      "set var counter = counter + 1"};
  const QJsonObject reference =
    gdbReference(elf_, breakpoints, {"counter", "shared.g", "shared.f", "table[2]", "total", "s.f"}, root_.path(), after);
  const QJsonArray stops = reference["stops"].toArray();
  ASSERT_EQ(stops.size(), 3) << QJsonDocument(reference).toJson().toStdString();
  int compared = 0;
  for (int i = 0; i < 2; ++i) {
    const QJsonObject gdbValues = stops[i + 1].toObject()["expressions"].toObject();
    EXPECT_EQ(value(shownWatch[i], "table[2]"), qint64(gdbValues["table[2]"].toObject()["int"].toDouble())) << later[i];
    ++compared;
    for (const char *e : {"counter", "shared.g", "shared.f"}) {
      EXPECT_EQ(value(shownGlobals[i], e), qint64(gdbValues[e].toObject()["int"].toDouble())) << later[i] << " " << e;
      ++compared;
    }
    if (i == 0)
      for (const char *e : {"total", "s.f"}) {
        EXPECT_EQ(value(shownLocals[i], e), qint64(gdbValues[e].toObject()["int"].toDouble())) << later[i] << " " << e;
        ++compared;
      }
  }
  EXPECT_EQ(compared, 10);
  // The edit changed what the program computed: not the unedited run's.
  EXPECT_NE(value(shownGlobals[0], "counter"), 8);
}

// The pointer display modes in the globals window at a stop: a pointer
// shown as the value it points to and as an array of the count asked for,
// a character pointer as a string and as its first character, each equal
// to what gdb-multiarch shows on qemu-system-arm; a pointer's mode holds at
// the next stop; Value, Array and String are offered only for pointers.
TEST_F(DebugSession, PointerRowsShowTheirTargetsAsGdbShowsThem)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *globals = window_->findChild<GlobalsWindow *>();
  ASSERT_NE(globals, nullptr);
  VariableView *view = globals->view();
  window_->show();
  globals->showWindow();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  const QString source = sample_ + "/vars.c";
  auto stopAt = [&](const char *marker) {
    const bool stopped = runToMarker(d, source, marker);
    globals->showWindow();
    QCoreApplication::processEvents();
    return stopped;
  };
  auto rowOf = [view](const QString &expression) -> VariableViewItem * {
    for (QTreeWidgetItem *item : view->allItems())
      if (auto *row = dynamic_cast<VariableViewItem *>(item); row && row->expression == expression)
        return row;
    return nullptr;
  };
  ASSERT_TRUE(stopAt("main-loop"));
  VariableViewItem *cursor = rowOf("cursor");
  VariableViewItem *label = rowOf("label");
  VariableViewItem *counter = rowOf("counter");
  ASSERT_TRUE(cursor && label && counter) << topExpressions(view).join(" ").toStdString();

  // The mode actions follow the current row.
  struct Offer
  {
    VariableViewItem *row;
    bool string, array, value;
  };
  for (const Offer &o : {Offer{cursor, true, true, true}, Offer{label, true, true, true},
                         Offer{counter, false, false, false}}) {
    view->setCurrentItem(o.row);
    EXPECT_EQ(view->modeAction("String")->isEnabled(), o.string) << o.row->expression.toStdString();
    EXPECT_EQ(view->modeAction("Array")->isEnabled(), o.array) << o.row->expression.toStdString();
    EXPECT_EQ(view->modeAction("Value")->isEnabled(), o.value) << o.row->expression.toStdString();
  }
  // A character pointer is a string by default: String is checked.
  view->setCurrentItem(label);
  EXPECT_TRUE(view->modeAction("String")->isChecked());
  const QString labelText = label->text(VariableView::ValueColumn);

  view->setCurrentItem(cursor);
  view->showAsValue();
  cursor = rowOf("cursor");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->displayMode, 1);
  VariableViewItem *pointee = rowOf("(*cursor)");
  ASSERT_NE(pointee, nullptr);
  const qint64 pointeeShown = pointee->value.toText(10, false, false).toLongLong();

  // Array of 3: the dialog asks for the count (cancel changes nothing).
  QStringList asked;
  VariableView::dialogRunner() = [&](QInputDialog &dialog) {
    asked << dialog.windowTitle() + "|" + dialog.labelText() + "|" + QString::number(dialog.intMinimum()) + "|" +
               QString::number(dialog.intMaximum());
    return int(QDialog::Rejected);
  };
  view->setCurrentItem(cursor);
  view->showAsArray();
  EXPECT_EQ(rowOf("cursor")->displayMode, 1);
  VariableView::dialogRunner() = [&](QInputDialog &dialog) {
    dialog.setIntValue(3);
    return int(QDialog::Accepted);
  };
  view->showAsArray();
  VariableView::dialogRunner() = nullptr;
  EXPECT_EQ(asked, QStringList{"Array display|Number of elements|1|2147483647"});
  cursor = rowOf("cursor");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->displayMode, 2);
  EXPECT_EQ(cursor->elementCount, 3u);
  EXPECT_EQ(rowOf("(*cursor)"), nullptr);
  auto elements = [&]() {
    QList<qint64> shown;
    for (int i = 0; i < 4; ++i)
      if (VariableViewItem *e = rowOf(QStringLiteral("cursor[%1]").arg(i)))
        shown << e->value.toText(10, false, false).toLongLong();
    return shown;
  };
  const QList<qint64> atLoop = elements();
  globals->resize(560, 300);
  QCoreApplication::processEvents();
  EXPECT_TRUE(globals->grab().save(screensDirectory() + "/globals-pointer-as-array.png"));
  // The character pointer as the character it points to.
  view->setCurrentItem(label);
  view->showAsValue();
  VariableViewItem *first = rowOf("(*label)");
  ASSERT_NE(first, nullptr);
  const qint64 firstShown = first->value.toText(10, false, false).toLongLong();
  // The mode holds at the next stop.
  ASSERT_TRUE(stopAt("main-end"));
  EXPECT_EQ(rowOf("cursor")->displayMode, 2);
  const QList<qint64> atEnd = elements();
  window_->debugStopClicked();

  const QStringList breakpoints = {"vars.c:" + QString::number(markerLine(source, "main-loop")),
                                   "vars.c:" + QString::number(markerLine(source, "main-end"))};
  const QJsonObject reference = gdbReference(elf_, breakpoints,
                                             {"*cursor", "cursor[0]", "cursor[1]", "cursor[2]", "label", "*label"},
                                             root_.path());
  const QJsonArray stops = reference["stops"].toArray();
  ASSERT_EQ(stops.size(), 2) << QJsonDocument(reference).toJson().toStdString();
  auto gdbInt = [&](int stop, const char *e) {
    return qint64(stops[stop].toObject()["expressions"].toObject()[e].toObject()["int"].toDouble());
  };
  EXPECT_EQ(pointeeShown, gdbInt(0, "*cursor"));
  EXPECT_EQ(atLoop, (QList<qint64>{gdbInt(0, "cursor[0]"), gdbInt(0, "cursor[1]"), gdbInt(0, "cursor[2]")}));
  EXPECT_EQ(atEnd, (QList<qint64>{gdbInt(1, "cursor[0]"), gdbInt(1, "cursor[1]"), gdbInt(1, "cursor[2]")}));
  EXPECT_EQ(firstShown, gdbInt(0, "*label"));
  // gdb shows the string after the address: 0x... "vars".
  const QString gdbLabel = stops[0].toObject()["expressions"].toObject()["label"].toObject()["text"].toString();
  const QString quoted = gdbLabel.mid(gdbLabel.indexOf('"'));
  EXPECT_FALSE(quoted.isEmpty()) << gdbLabel.toStdString();
  EXPECT_TRUE(labelText.contains(quoted.mid(1, quoted.size() - 2))) << labelText.toStdString() << " vs " << gdbLabel.toStdString();
}

namespace {
// The number after "= " in gdb's answer to "print".
qlonglong printed(const QJsonObject &step)
{
  const QString answer = step["answer"].toString().trimmed();
  return answer.section(QStringLiteral("= "), 1).toLongLong(nullptr, 0);
}
} // namespace

// Frame up and down select the frames gdb's "up" and "down" select (and
// stop where gdb refuses), the locals window follows the frame; Run To
// Cursor stops where gdb's "tbreak" and "continue" stop; Set Next
// Statement moves the pc to the address gdb's "info line" gives, and the
// program then computes what it computes after gdb's "jump" there; the
// mode switch shows the instruction at the pc that gdb's "x/i $pc" shows
// and switches back to the source.
TEST_F(DebugSession, FrameRunToAndNextStatementCommandsGoWhereGdbGoes)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  const QString source = sample_ + "/vars.c";
  auto *locals = window_->findChild<LocalsWindow *>();
  auto *immediate = window_->findChild<DebugImmediateWindow *>();
  ASSERT_TRUE(locals && immediate);
  for (const char *name : {"Debug.FrameUp", "Debug.FrameDown", "Debug.RunToCursor", "Debug.SetNextStatement",
                           "Debug.SwitchDebugMode"})
    ASSERT_NE(command(name), nullptr) << name;
  window_->resize(1400, 900);
  window_->show();
  QApplication::setActiveWindow(window_);
  locals->showWindow();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  const int sum = markerLine(source, "combine-sum"), back = markerLine(source, "combine-return"),
            shared = markerLine(source, "main-shared"), table2 = markerLine(source, "main-table2"),
            table3 = markerLine(source, "main-table3");
  ASSERT_TRUE(sum > 0 && back > 0 && shared > 0 && table2 > 0 && table3 > 0);
  DebuggerBreakpoint *b =
    d->setLineBreakpoint(QString(), QFileInfo(source).absoluteFilePath(), sum, 0, false, 0, "Stop", QString());
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  d->deleteBreakpoint(b);
  ASSERT_EQ(window_->stopLine(), sum);

  // What the window selects after each command: the function and line of
  // the selected frame (the line shown in the editor).
  struct Place
  {
    QString function;
    int line;
    bool enabled;
  };
  auto selected = [&](bool enabled) {
    QString function, returnType, file;
    int line = 0;
    uint32_t pc = 0, sp = 0;
    const int index = qBound(0, window_->currentCallFrame(), d->frameCount() - 1);
    d->describeFrame(d->frame(index), function, returnType, file, line, pc, sp);
    EXPECT_EQ(window_->stopLine(), line) << function.toStdString();
    return Place{function, line, enabled};
  };
  auto frameCommand = [&](const char *name) {
    QAction *a = command(name);
    const bool enabled = a->isEnabled();
    a->trigger();
    QCoreApplication::processEvents();
    return selected(enabled);
  };
  QList<Place> frames;
  // gdb lists the frames outside main too, as the call stack does with
  // its frames past main shown (Frame Up goes as far as the list).
  auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
  ASSERT_NE(calls, nullptr);
  calls->setShowFramesPastMain(true);
  QStringList steps = {"set backtrace past-main on"};
  QString mainTotal;
  for (int i = 0; i < 4; ++i) {
    frames << frameCommand("Debug.FrameUp");
    steps << "up";
    if (i == 0) {
      // The locals window lists main's variables now.
      locals->showWindow();
      QCoreApplication::processEvents();
      const QMap<QString, Leaf> shown = leaves(locals->view());
      EXPECT_TRUE(shown.contains("base") && shown.contains("total") && !shown.contains("x"))
        << QStringList(shown.keys()).join(",").toStdString();
      mainTotal = shown.value("total").value;
      steps << "print total";
    }
  }
  for (int i = 0; i < 4; ++i) {
    frames << frameCommand("Debug.FrameDown");
    steps << "down";
  }

  // Run to the caret's line in combine, then in main after the return.
  TolmCodeEdit *edit = window_->openFileAtLine(Path(source), 0, back);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(window_->currentCodeEdit(false), edit);
  struct Stop
  {
    QString function;
    int line;
    uint32_t pc;
  };
  QList<Stop> runs;
  for (int line : {back, table2}) {
    edit->document()->setCaret(line - 1, 2);
    ASSERT_TRUE(command("Debug.RunToCursor")->isEnabled());
    command("Debug.RunToCursor")->trigger();
    ASSERT_TRUE(waitForStop()) << line;
    runs << Stop{function(), window_->stopLine(), pc()};
    steps << "tbreak vars.c:" + QString::number(line) << "continue";
  }
  // The run-to breakpoint went with the stop: running on stops nowhere in
  // combine again.
  auto *arm = dynamic_cast<ARMDebugger *>(d);
  ASSERT_NE(arm, nullptr);
  for (int line : {back, table2}) {
    DebuggerBreakpoint *found = nullptr;
    EXPECT_FALSE(arm->breakpointAtLine(QString(), QFileInfo(source).absoluteFilePath(), line, found) && found) << line;
  }

  // Back to "shared.f = total;", then on to the next line but one.
  edit->document()->setCaret(shared - 1, 0);
  command("Debug.SetNextStatement")->trigger();
  QCoreApplication::processEvents();
  const uint32_t nextPC = pc();
  EXPECT_EQ(window_->state(), TolmWindow::Stopped);
  EXPECT_EQ(window_->stopLine(), shared);
  EXPECT_EQ(window_->currentCallFrame(), 0);
  steps << "info line vars.c:" + QString::number(shared);
  edit->document()->setCaret(table3 - 1, 0);
  command("Debug.RunToCursor")->trigger();
  ASSERT_TRUE(waitForStop());
  runs << Stop{function(), window_->stopLine(), pc()};
  steps << "tbreak vars.c:" + QString::number(table3) << "jump vars.c:" + QString::number(shared);
  const QStringList values = {"shared.f", "total", "table[2]", "counter"};
  QMap<QString, qulonglong> ours;
  for (const QString &v : values) {
    ours[v] = immediate->evaluateLine(v).toULongLong(nullptr, 0);
    steps << "print " + v;
  }

  // The disassembly at the pc, and back to the source.
  command("Debug.SwitchDebugMode")->trigger();
  QCoreApplication::processEvents();
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  EXPECT_TRUE(disassembly->isVisible());
  EXPECT_TRUE(disassembly->view()->hasFocus());
  const int located = disassembly->view()->locatedLine();
  ASSERT_GT(located, 0);
  const QString instruction = disassembly->view()->rows().value(located - 1);
  EXPECT_EQ(instruction.section(' ', 0, 0).toUInt(nullptr, 16), pc()) << instruction.toStdString();
  steps << "x/i $pc";
  window_->grab().save(screensDirectory() + "/debug-disassembly-mode.png");
  command("Debug.SwitchDebugMode")->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(disassembly->isVisible());
  EXPECT_TRUE(edit->hasFocus() || edit->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(window_->stopLine(), table3);

  // The same commands under gdb from the same breakpoint.
  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(sum)});
  config["steps"] = QJsonArray::fromStringList(steps);
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  if (const char *dump = getenv("DEBUG_SESSION_GDB_DUMP")) {
    QFile out(QString::fromLocal8Bit(dump));
    if (out.open(QIODevice::WriteOnly))
      out.write(QJsonDocument(result).toJson());
  }
  const QJsonArray gdb = result["steps"].toArray();
  ASSERT_EQ(gdb.size(), steps.size() + 1) << QJsonDocument(result).toJson().toStdString();
  auto step = [&](int i) { return gdb[i + 1].toObject(); };
  int at = 0, frameAt = 0;
  for (const QString &s : steps) {
    const QJsonObject g = step(at);
    EXPECT_EQ(g["command"].toString(), s);
    if (s == "up" || s == "down") {
      const Place &p = frames[frameAt++];
      const QJsonObject chosen = g["selected"].toObject();
      EXPECT_EQ(p.function, chosen["function"].toString()) << s.toStdString() << " #" << frameAt;
      EXPECT_EQ(p.line, chosen["line"].toInt()) << s.toStdString() << " #" << frameAt;
      // gdb refuses exactly where the command is off.
      EXPECT_EQ(p.enabled, !g.contains("error")) << s.toStdString() << " #" << frameAt << " "
                                                 << g["answer"].toString().toStdString();
    } else if (s == "print total" && frameAt == 1) {
      EXPECT_EQ(mainTotal.toLongLong(nullptr, 0), printed(g));
    }
    ++at;
  }
  // The stops of the three runs: after each "continue" and the "jump".
  QList<QJsonObject> gdbRuns;
  for (int i = 0; i < steps.size(); ++i)
    if (steps[i] == "continue" || steps[i].startsWith("jump"))
      gdbRuns << step(i);
  ASSERT_EQ(gdbRuns.size(), runs.size());
  for (int i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].function, gdbRuns[i]["function"].toString()) << i;
    EXPECT_EQ(runs[i].line, gdbRuns[i]["line"].toInt()) << i;
    EXPECT_EQ(runs[i].pc, uint32_t(gdbRuns[i]["pc"].toDouble())) << i;
  }
  // "Line 43 of "vars.c" starts at address 0x1c4 <main+68> and ends at ...".
  const QRegularExpression starts("starts at address (0x[0-9a-f]+)");
  const QString lineAnswer = step(steps.indexOf("info line vars.c:" + QString::number(shared)))["answer"].toString();
  const auto m = starts.match(lineAnswer);
  ASSERT_TRUE(m.hasMatch()) << lineAnswer.toStdString();
  EXPECT_EQ(nextPC, m.captured(1).toUInt(nullptr, 16));
  for (const QString &v : values)
    EXPECT_EQ(qlonglong(ours[v]), printed(step(steps.lastIndexOf("print " + v)))) << v.toStdString();
  // "=> 0x1d0 <main+80>:\tldr\tr3, [pc, #24]": the same mnemonic.
  const QString xi = step(steps.indexOf("x/i $pc"))["answer"].toString();
  const QString mnemonic = xi.section(QLatin1Char('\t'), 1, 1).trimmed();
  EXPECT_FALSE(mnemonic.isEmpty()) << xi.toStdString();
  // The listing's line: address, the opcode's halfwords, the mnemonic.
  const auto listed = QRegularExpression("^[0-9A-F]{8}\\s+(?:[0-9A-F]{4}\\s+)+(\\S+)").match(instruction);
  ASSERT_TRUE(listed.hasMatch()) << instruction.toStdString();
  EXPECT_EQ(listed.captured(1), mnemonic) << instruction.toStdString() << " | " << xi.toStdString();
  window_->debugStopClicked();
}

// The globals window lists every variable at file scope, external or
// static, that gdb's "info variables" lists in the program's sources (the
// start-up file's static vector table too), but for those the
// linker removed (unused, built with --gc-sections: their debugging
// information stays, at address 0, and nm no longer lists them).
TEST_F(DebugSession, TheGlobalsWindowListsWhatGdbInfoVariablesLists)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  const QString source = sample_ + "/vars.c";
  auto *globals = window_->findChild<GlobalsWindow *>();
  ASSERT_NE(globals, nullptr);
  window_->show();
  globals->showWindow();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  const int line = markerLine(source, "main-loop");
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  DebuggerBreakpoint *b =
    d->setLineBreakpoint(QString(), QFileInfo(source).absoluteFilePath(), line, 0, false, 0, "Stop", QString());
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  d->deleteBreakpoint(b);
  globals->showWindow();
  QCoreApplication::processEvents();
  QStringList shown = topExpressions(globals->view());
  shown.sort();

  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(line)});
  config["steps"] = QJsonArray::fromStringList({"info variables"});
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  const QJsonArray steps = result["steps"].toArray();
  ASSERT_EQ(steps.size(), 2) << QJsonDocument(result).toJson().toStdString();
  // "File .../vars.c:" then "10:\tunsigned char flags;" or
  // "14:\tstatic void * const vectors[16];" up to the non-debugging symbols.
  QStringList listed;
  bool inSources = false;
  const QRegularExpression declaration(R"(^\d+:\s+(.*?)([A-Za-z_]\w*)(\[[^\]]*\])*;$)");
  for (const QString &text : steps[1].toObject()["answer"].toString().split('\n')) {
    if (text.startsWith("File "))
      inSources = true;
    else if (text.startsWith("Non-debugging symbols"))
      inSources = false;
    const auto m = declaration.match(text.trimmed());
    if (inSources && m.hasMatch())
      listed << m.captured(2);
  }
  listed.sort();
  EXPECT_GE(listed.size(), 6) << steps[1].toObject()["answer"].toString().toStdString();
  EXPECT_TRUE(listed.contains("vectors")) << steps[1].toObject()["answer"].toString().toStdString();
  EXPECT_TRUE(shown.contains("vectors")) << shown.join(",").toStdString();
  EXPECT_TRUE(globals->grab().save(screensDirectory() + "/globals-file-scope.png"));
  QStringList inProgram, removed;
  const QStringList nm = toolOutput("arm-none-eabi-nm", {elf_}).split('\n');
  for (const QString &name : listed) {
    bool found = false;
    for (const QString &text : nm)
      found = found || text.section(' ', -1) == name;
    (found ? inProgram : removed) << name;
  }
  EXPECT_EQ(shown, inProgram) << "removed: " << removed.join(",").toStdString();
  // The sample has one such variable; it is in no row.
  EXPECT_FALSE(removed.isEmpty());
  for (const QString &name : removed)
    EXPECT_FALSE(shown.contains(name)) << name.toStdString();
  window_->debugStopClicked();
}

// The example's debug I/O program ends with exit(42) (its printed "exit
// status: 42"): the IDE says so and ends the session, as zephload -serve
// ends with that status; it never stays "stopped" in the exit call.
TEST_F(DebugSession, AProgramThatExitsEndsTheSessionWithItsStatus)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  EXPECT_EQ(function(), "main");
  window_->debugGoClicked();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000))
    << "state " << window_->state() << ": " << window_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(window_->statusBar()->currentMessage(), "The program exited with status 42");
  EXPECT_TRUE(window_->grab().save(screensDirectory() + "/debug-program-exited.png"));
  auto *terminal = window_->findChild<TargetIOServerWindow *>();
  ASSERT_NE(terminal, nullptr);
  EXPECT_TRUE(terminal->text().contains("exit status: 42")) << terminal->text().toStdString();
  EXPECT_EQ(window_->perspective(), "Standard");
  EXPECT_EQ(window_->frameCount(), 0);
  // The session can start again.
  window_->debugStartActiveClicked();
  ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
  EXPECT_EQ(function(), "main");
  window_->debugStopClicked();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
}

// Build and Debug of the Debug menu builds the active project, then
// debugs what the build made.
TEST_F(DebugSession, BuildAndDebugBuildsFirstThenStopsAtMain)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  window_->setState(TolmWindow::Idle);
  ASSERT_FALSE(QFileInfo::exists(elf_)) << elf_.toStdString();
  const auto built = [this] {
    QStringList messages;
    for (BuildLogItem *row : window_->buildLog()->topLevelItems())
      messages << row->message();
    return messages;
  };
  QAction *buildAndDebug = command("BuildAndDebug");
  ASSERT_NE(buildAndDebug, nullptr);
  ASSERT_TRUE(buildAndDebug->isEnabled());
  buildAndDebug->trigger();
  ASSERT_TRUE(waitForStop()) << "state " << window_->state() << ", " << built().join(" | ").toStdString() << " "
                             << questions.join("; ").toStdString();
  EXPECT_TRUE(QFileInfo::exists(elf_));
  EXPECT_TRUE(built().contains("Build complete")) << built().join(" | ").toStdString();
  EXPECT_EQ(function(), "main");
  expectShownStop("build and debug");
  window_->debugStopClicked();
  ASSERT_EQ(window_->state(), TolmWindow::Idle);

  // A build that fails starts no session.
  QFile source(sample_ + "/debugio_main.c");
  ASSERT_TRUE(source.open(QIODevice::Append));
  source.write("\nint broken(void) { return }\n");
  source.close();
  ASSERT_TRUE(buildAndDebug->isEnabled());
  buildAndDebug->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return built().contains("Build failed"); }, 60000)) << built().join(" | ").toStdString();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  EXPECT_EQ(window_->perspective(), "Standard");
  EXPECT_EQ(window_->frameCount(), 0);
}

// The example's DebugIO build is optimised (-O1): lines of one statement
// share addresses.  A breakpoint on any line of stats.c draws one mark in
// the editor's gutter, at the line gdb-multiarch's "break" reports for it.
TEST_F(DebugSession, AnOptimisedBreakpointHasOneMarkAtTheLineGdbReports)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  const QString source = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const int lines = QString::fromUtf8(file.readAll()).count('\n');
  ASSERT_GT(lines, 30);
  QStringList gdb = {"-batch", "-nx"};
  for (int line = 1; line <= lines; ++line)
    gdb << "-ex" << QString("echo line %1\\n").arg(line) << "-ex" << QString("break stats.c:%1").arg(line);
  gdb << elf_;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("gdb-multiarch", gdb);
  ASSERT_TRUE(p.waitForFinished(60000));
  std::map<int, int> reported;
  int asked = 0;
  const QRegularExpression echoed("^line (\\d+)$"), placed("^Breakpoint \\d+ at 0x[0-9a-f]+: file .*, line (\\d+)\\.$");
  for (const QString &text : QString::fromUtf8(p.readAll()).split('\n')) {
    if (const auto m = echoed.match(text); m.hasMatch())
      asked = m.captured(1).toInt();
    else if (const auto b = placed.match(text); b.hasMatch())
      reported[asked] = b.captured(1).toInt();
  }
  ASSERT_GT(reported.size(), 5u);
  EditorBreakpoints *marks = TolmCodeEdit::breakpoints();
  ASSERT_NE(marks, nullptr);
  BreakpointList *model = window_->breakpointWindow()->model();
  int shared = 0;
  for (const auto &[line, at] : reported) {
    SCOPED_TRACE(line);
    BreakpointEntry *entry = model->setBreakpoint(Path(source), line, BreakpointEnabled);
    ASSERT_NE(entry, nullptr);
    std::vector<int> marked;
    for (int l = 1; l <= lines; ++l) {
      bool trace = false;
      // The gutter draws states 2 to 4 (enabled, disabled, failed).
      const int state = marks->breakpointState(source, l, &trace);
      if (state >= 2 && state <= 4)
        marked.push_back(l);
    }
    // A line without code of its own goes on to the next line with code
    // as gdb moves it: the entry and its one mark are on gdb's line.
    EXPECT_EQ(entry->state, BreakpointEnabled) << entry->reason.toStdString();
    EXPECT_EQ(entry->line, at);
    EXPECT_EQ(marked, std::vector<int>{at});
    // Whether another line's code starts at the breakpoint's address.
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    if (DebuggerBreakpoint *b = entry->state == BreakpointEnabled ? entry->liveBreakpoint(d) : nullptr) {
      for (int l = 1; l <= lines; ++l) {
        uint32_t other = 0;
        if (l != line && d->lineAddressOnTarget(QString(), source, l, other) && other == BreakpointFacts::address(b)) {
          ++shared;
          break;
        }
      }
    }
    model->setBreakpoint(Path(source), line, BreakpointDeleted);
  }
  // The optimised code has lines that share their address.
  EXPECT_GT(shared, 0);
  // Where gdb has no place for a line (outside every function, past the
  // last), the breakpoint is refused and marked failed on its own line.
  int refused = 0;
  for (int line = 1; line <= lines; ++line) {
    if (reported.count(line))
      continue;
    SCOPED_TRACE(line);
    BreakpointEntry *entry = model->setBreakpoint(Path(source), line, BreakpointEnabled);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->state, BreakpointFailed);
    EXPECT_EQ(entry->line, line);
    model->setBreakpoint(Path(source), line, BreakpointDeleted);
    ++refused;
  }
  EXPECT_GT(refused, 0);
  window_->debugStopClicked();
}

// A verify that finds the target's memory changed asks its question and,
// answered Yes, shows the file's bytes beside the bytes read back: the one
// line that differs is the line of the changed byte, the file's side holds
// what arm-none-eabi-objdump -s dumps there, the target's side the same
// but for the changed byte.
TEST_F(DebugSession, AResetWithNothingDownloadedIsRefusedAndNamesTheFile)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  window_->setState(TolmWindow::Idle);
  // Built, but a fresh simulator holds nothing: the reset is refused,
  // nothing runs.
  ASSERT_TRUE(window_->build(7, false, false)) << questions.join("; ").toStdString();
  questions.clear();
  window_->debugResetActiveClicked();
  QTest::qWait(50);
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  const QString said = questions.join("; ");
  EXPECT_TRUE(said.contains("The target does not hold ")) << said.toStdString();
  EXPECT_TRUE(said.contains(QFileInfo(elf_).fileName())) << said.toStdString();
  EXPECT_TRUE(said.contains("Debug > Target > Download")) << said.toStdString();
  EXPECT_FALSE(said.contains("Verifier has found errors")) << said.toStdString();

  // Once the program was downloaded (by a start), the reset runs it.
  window_->debugStartActiveClicked();
  ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
  window_->debugStopClicked();
  ASSERT_EQ(window_->state(), TolmWindow::Idle);
  questions.clear();
  window_->debugResetActiveClicked();
  EXPECT_NE(window_->state(), TolmWindow::Idle) << questions.join("; ").toStdString();
  EXPECT_FALSE(questions.join("; ").contains("does not hold")) << questions.join("; ").toStdString();
  if (window_->state() == TolmWindow::Running || window_->state() == TolmWindow::Stopped)
    window_->debugStopClicked();
}

TEST_F(DebugSession, AVerifyMismatchShowsTheFileBesideTheTargetsBytes)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  window_->debugStopClicked();
  ASSERT_EQ(window_->state(), TolmWindow::Idle);
  ASSERT_TRUE(window_->isTargetConnected());
  TargetInterface *t = window_->targetInterface();
  ASSERT_TRUE(t && t->memory());

  // objdump's bytes of .text: the line at main + 4.
  const QString nm = toolOutput("arm-none-eabi-nm", {elf_});
  uint32_t main = 0;
  for (const QString &text : nm.split('\n'))
    if (text.section(' ', -1) == "main")
      main = text.section(' ', 0, 0).toUInt(nullptr, 16) & ~1u;
  ASSERT_NE(main, 0u);
  const uint32_t changed = main + 4;
  QMap<uint32_t, uint8_t> file = objdumpBytes(elf_, ".text");
  ASSERT_TRUE(file.contains(changed));
  const unsigned char poked = uint8_t(file[changed] ^ 0xA5);
  t->memory()->writeBytes(changed, 1, &poked);

  QStringList left, right;
  QList<int> differing;
  int shown = 0;
  setVerifyDifferenceRunner([&](QDialog &dialog) {
    auto *d = qobject_cast<VerifyDiffDialog *>(&dialog);
    if (!d)
      return int(QDialog::Rejected);
    ++shown;
    differing = d->diffWidget()->differentLines();
    for (int i = 0; i < d->diffWidget()->leftView()->lineCount(); ++i) {
      left << d->diffWidget()->leftView()->line(i);
      right << d->diffWidget()->rightView()->line(i);
    }
    d->resize(900, 420);
    d->show();
    QCoreApplication::processEvents();
    d->grab().save(screensDirectory() + "/verify-differences.png");
    return int(QDialog::Accepted);
  });
  questions.clear();
  window_->debugVerifyActiveClicked();
  setVerifyDifferenceRunner(nullptr);
  EXPECT_TRUE(questions.join("; ").contains("Do you want to compare the differences?")) << questions.join("; ").toStdString();
  ASSERT_EQ(shown, 1);
  ASSERT_EQ(differing.size(), 1);
  // The differing line: its address and its 16 bytes.
  auto plain = [](QString s) { return s.remove(QRegularExpression("\033\\[[0-9;]*m")).trimmed(); };
  const int at = differing[0];
  ASSERT_TRUE(at >= 0 && at < left.size() && at < right.size()) << at;
  const QString l = plain(left[at]), r = plain(right[at]);
  const uint32_t lineAddress = l.section(':', 0, 0).toUInt(nullptr, 16);
  EXPECT_EQ(lineAddress, changed & ~15u) << l.toStdString();
  const QStringList lb = l.section(':', 1).split(' ', Qt::SkipEmptyParts);
  const QStringList rb = r.section(':', 1).split(' ', Qt::SkipEmptyParts);
  ASSERT_EQ(lb.size(), rb.size());
  for (int i = 0; i < lb.size(); ++i) {
    const uint32_t a = lineAddress + uint32_t(i);
    if (file.contains(a))
      EXPECT_EQ(lb[i].toUInt(nullptr, 16), file[a]) << "file 0x" << QString::number(a, 16).toStdString();
    EXPECT_EQ(rb[i].toUInt(nullptr, 16), a == changed ? poked : lb[i].toUInt(nullptr, 16))
      << "target 0x" << QString::number(a, 16).toStdString();
  }
}

namespace {
// The names arm-none-eabi-nm lists (defined ones and "U" ones), without
// the mapping symbols.
QStringList nmNames(const QString &elf)
{
  QStringList names;
  for (const QString &text : toolOutput("arm-none-eabi-nm", {elf}).split('\n')) {
    const QStringList f = text.split(' ', Qt::SkipEmptyParts);
    if (f.size() >= 2 && !f.last().startsWith('$'))
      names << f.last();
  }
  names.removeDuplicates();
  names.sort();
  return names;
}

// The symbol rows the browser shows (sections left out), ungrouped.
QStringList browserNames(SymbolsWindow *symbols)
{
  QStringList names;
  for (int i = 0; i < symbols->listView()->topLevelItemCount(); ++i) {
    const QString name = symbols->listView()->topLevelItem(i)->text(0);
    if (!name.startsWith('.'))
      names << name;
  }
  names.removeDuplicates();
  names.sort();
  return names;
}

QStringList comboTexts(QComboBox *box)
{
  QStringList texts;
  for (int i = 0; i < box->count(); ++i)
    texts << box->itemText(i);
  return texts;
}
} // namespace

// While debugging the symbol browser lists the programs the debugger has
// loaded, each with the symbols arm-none-eabi-nm lists for it; a program
// loaded later joins them at the next stop; after the session the
// project's executable is listed again.
TEST_F(DebugSession, TheSymbolBrowserListsTheProgramsTheDebuggerLoaded)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *symbols = window_->findChild<SymbolsWindow *>();
  ASSERT_NE(symbols, nullptr);
  window_->show();
  symbols->showWindow();
  symbols->groupByNone();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  // The Debug perspective may not show the browser: the user opens it.
  symbols->showWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(symbols->isVisible());
  QStringList loaded;
  for (const QString &path : d->loadedFiles())
    loaded << QFileInfo(path).fileName();
  ASSERT_EQ(loaded, QStringList{QFileInfo(elf_).fileName()});
  EXPECT_EQ(comboTexts(symbols->executablesComboBox()), loaded);
  EXPECT_FALSE(symbols->executablesComboBox()->isVisibleTo(symbols));
  EXPECT_EQ(browserNames(symbols), nmNames(elf_));

  // A second program's symbols, loaded during the session: the start-up
  // object of Debian's newlib for this core.
  const QString extra = toolOutput("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-print-file-name=crt0.o"});
  ASSERT_TRUE(QFileInfo(extra).isAbsolute() && QFileInfo::exists(extra)) << extra.toStdString();
  d->loadSymbols(extra, true);
  window_->debugStepOverClicked();
  ASSERT_TRUE(waitForStop());
  QCoreApplication::processEvents();
  loaded.clear();
  for (const QString &path : d->loadedFiles())
    loaded << QFileInfo(path).fileName();
  ASSERT_EQ(loaded.size(), 2);
  EXPECT_EQ(comboTexts(symbols->executablesComboBox()), loaded);
  EXPECT_TRUE(symbols->executablesComboBox()->isVisibleTo(symbols));
  // The last program is shown; choosing the first shows its symbols.
  EXPECT_EQ(symbols->executablesComboBox()->currentIndex(), 1);
  EXPECT_EQ(browserNames(symbols), nmNames(extra));
  EXPECT_NE(nmNames(extra), nmNames(elf_));
  symbols->resize(420, 460);
  QCoreApplication::processEvents();
  symbols->grab().save(screensDirectory() + "/symbol-browser-debugger-programs.png");
  symbols->executableSelected(0);
  EXPECT_EQ(browserNames(symbols), nmNames(elf_));

  window_->debugStopClicked();
  symbols->showWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return symbols->executablesComboBox()->count() > 0; }, 30000));
  EXPECT_EQ(comboTexts(symbols->executablesComboBox()), QStringList{QFileInfo(elf_).fileName()});
  EXPECT_EQ(browserNames(symbols), nmNames(elf_));
}

// Stopping debugging keeps the simulator connected, and the status bar's
// instruction count with it (the count reached stays readable); with
// "Target/Auto Disconnect" on, stopping disconnects and the count goes.
// Either way the status bar's target field says which.
TEST_F(DebugSession, TheInstructionCountStaysWhileTheTargetStaysConnected)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  auto *label = window_->findChild<QLabel *>("CycleCounterLabel");
  ASSERT_NE(label, nullptr);
  const struct
  {
    bool autoDisconnect;
  } cases[] = {{false}, {true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.autoDisconnect ? "auto disconnect" : "stays connected");
    settings_->option("Target/Auto Disconnect")->setValue(c.autoDisconnect ? "Yes" : "No");
    window_->setState(TolmWindow::Idle);
    window_->debugStartActiveClicked();
    ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
    window_->debugStepOverClicked();
    ASSERT_TRUE(waitForStop());
    ASSERT_TRUE(label->isVisibleTo(window_));
    const quint64 counted = window_->cycleCount();
    EXPECT_GT(counted, 0u);
    EXPECT_EQ(label->text(), QStringLiteral(" %1 Instructions ").arg(counted));
    window_->debugStopClicked();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->isTargetConnected(), !c.autoDisconnect);
    EXPECT_EQ(label->isVisibleTo(window_), !c.autoDisconnect);
    if (!c.autoDisconnect) {
      EXPECT_EQ(window_->cycleCount(), counted);
      EXPECT_EQ(label->text(), QStringLiteral(" %1 Instructions ").arg(counted));
    }
    EXPECT_NE(window_->state(), TolmWindow::Running);
    EXPECT_NE(window_->state(), TolmWindow::Stopped);
  }
}

// The status bar's counter of the simulator (which counts instructions)
// between two breakpoints equals the number of "stepi" gdb-multiarch needs
// under qemu-system-arm between the same places; pausing leaves out what
// runs meanwhile, reset counts from 0 again.
TEST_F(DebugSession, TheInstructionCounterCountsWhatGdbStepsThrough)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  const QString source = sample_ + "/vars.c";
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  auto *label = window_->findChild<QLabel *>("CycleCounterLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisibleTo(window_));
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  auto runTo = [&](const char *marker) {
    DebuggerBreakpoint *b = d->setLineBreakpoint(QString(), QFileInfo(source).absoluteFilePath(),
                                                 markerLine(source, marker), 0, false, 0, "Stop", QString());
    window_->debugGoClicked();
    const bool stopped = waitForStop();
    d->deleteBreakpoint(b);
    return stopped;
  };
  ASSERT_TRUE(runTo("main-loop"));
  const uint32_t from = pc();
  window_->cycleCounterReset();
  EXPECT_EQ(window_->cycleCount(), 0u);
  EXPECT_EQ(label->text(), " 0 Instructions ");
  ASSERT_TRUE(runTo("combine-sum"));
  const uint32_t to = pc();
  const quint64 counted = window_->cycleCount();
  // The loop's rest and the call: dozens of instructions.
  EXPECT_GT(counted, 20u);
  EXPECT_EQ(label->text(), QStringLiteral(" %1 Instructions ").arg(counted));
  window_->resize(1200, 800);
  QCoreApplication::processEvents();
  window_->statusBar()->grab().save(screensDirectory() + "/status-bar-instruction-counter.png");
  // Paused, the run to the next stop is left out; started, it counts on.
  window_->cycleCounterPause();
  ASSERT_TRUE(runTo("combine-return"));
  EXPECT_EQ(window_->cycleCount(), counted);
  window_->cycleCounterStart();
  EXPECT_EQ(window_->cycleCount(), counted);
  window_->debugStepOverClicked();
  ASSERT_TRUE(waitForStop());
  const quint64 afterStep = window_->cycleCount();
  EXPECT_GT(afterStep, counted);
  window_->debugStopClicked();

  // gdb: from the first place, stepi until the pc is the second place.
  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(markerLine(source, "main-loop"))});
  config["steps"] = QJsonArray::fromStringList(
    {"print/x $pc", QStringLiteral("python exec(\"n = 0\\nwhile int(gdb.parse_and_eval('$pc')) != %1 and n < 100000:\\n "
                                   "gdb.execute('stepi', to_string=True)\\n n += 1\\nprint('stepped', n)\")")
                      .arg(to)});
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  const QJsonArray steps = result["steps"].toArray();
  ASSERT_EQ(steps.size(), 3) << QJsonDocument(result).toJson().toStdString();
  EXPECT_EQ(steps[1].toObject()["answer"].toString().section("= ", 1).trimmed().toUInt(nullptr, 16), from);
  const QString stepped = steps[2].toObject()["answer"].toString();
  ASSERT_TRUE(stepped.contains("stepped")) << stepped.toStdString();
  EXPECT_EQ(uint32_t(steps[2].toObject()["pc"].toDouble()), to) << stepped.toStdString();
  EXPECT_EQ(counted, stepped.section("stepped", 1).trimmed().toULongLong()) << stepped.toStdString();
}

// Raising the simulator's SysTick interrupt from the Debug menu's "Raise
// Interrupt" submenu at a stop in main: the program goes on into the
// handler that entry 15 of the vector table (as objdump dumps it) names,
// with 15 in xPSR's exception number.
TEST_F(DebugSession, ARaisedInterruptEntersTheHandlerOfItsVector)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  const QString source = sample_ + "/vars.c", startup = sample_ + "/vstartup.c";
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  const int loop = markerLine(source, "main-loop");
  DebuggerBreakpoint *b =
    d->setLineBreakpoint(QString(), QFileInfo(source).absoluteFilePath(), loop, 0, false, 0, "Stop", QString());
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  d->deleteBreakpoint(b);

  // The submenu lists the target's interrupt sources; SysTick is chosen.
  auto *menu = window_->findChild<QMenu *>("DebugRaiseInterrupt");
  ASSERT_NE(menu, nullptr);
  QAction *raise = command("DebugRaiseInterruptDropdown");
  ASSERT_NE(raise, nullptr);
  QAction *systick = nullptr;
  QStringList sources;
  for (QAction *a : menu->actions())
    if (a->isCheckable()) {
      sources << a->text();
      if (a->text() == "SysTick")
        systick = a;
    }
  TargetInterface *t = window_->targetInterface();
  ASSERT_EQ(sources.size(), t->interruptSourceCount());
  ASSERT_NE(systick, nullptr) << sources.join(",").toStdString();
  systick->setChecked(true);
  EXPECT_EQ(raise->text(), "Raise SysTick");
  ASSERT_TRUE(raise->isEnabled());
  raise->trigger();
  // The handler's endless loop.
  const int handlerLine = 10;
  try {
    b = d->setLineBreakpoint(QString(), QFileInfo(startup).absoluteFilePath(), handlerLine, 0, false, 0, "Stop",
                             QString());
  } catch (const DebuggerBreakpointFailure &failure) {
    FAIL() << failure.message;
  }
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  d->deleteBreakpoint(b);
  const QString ourFunction = function();
  const int ourLine = window_->stopLine();
  const int xpsr = d->registerNumber("xpsr");
  ASSERT_GE(xpsr, 0);
  const uint32_t ourException = uint32_t(d->readRegister(d->frame(0), uint32_t(xpsr), 4, true)) & 0x1FF;
  window_->debugStopClicked();

  // The handler of exception 15 by the vector table objdump dumps, named
  // by addr2line.
  QMap<uint32_t, uint8_t> bytes = objdumpBytes(elf_, ".vectors");
  ASSERT_TRUE(bytes.contains(15 * 4 + 3));
  const uint32_t vector = bytes[60] | bytes[61] << 8 | bytes[62] << 16 | uint32_t(bytes[63]) << 24;
  const QStringList named =
    toolOutput("arm-none-eabi-addr2line", {"-f", "-e", elf_, QStringLiteral("0x%1").arg(vector & ~1u, 0, 16)}).split('\n');
  ASSERT_EQ(named.size(), 2);
  EXPECT_EQ(ourFunction, named[0]);
  EXPECT_EQ(QFileInfo(named[1].section(':', 0, 0)).fileName(), "vstartup.c");
  EXPECT_EQ(ourLine, handlerLine);
  // SysTick is exception 15 (ARMv7-M), which IPSR holds in the handler.
  EXPECT_EQ(ourException, 15u);
}

// The switch of interrupt processing at a stop: with processing off, a
// raised SysTick stays pending and the program runs on in main past the
// loop; switched on again, the next run enters the handler that entry 15
// of the vector table (as objdump dumps it) names.
TEST_F(DebugSession, InterruptProcessingOffHoldsARaisedSysTickBack)
{
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  const QString source = sample_ + "/vars.c";
  window_->show();
  window_->setState(TolmWindow::Idle);
  QAction *enable = command("DebugEnableInterrupts");
  QAction *disable = command("DebugDisableInterrupts");
  ASSERT_NE(enable, nullptr);
  ASSERT_NE(disable, nullptr);
  EXPECT_FALSE(enable->isEnabled());
  window_->debugStartActiveClicked();
  ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->canControlInterrupts());
  // At the stop both are offered, processing on checked.
  EXPECT_TRUE(enable->isEnabled());
  EXPECT_TRUE(disable->isEnabled());
  EXPECT_TRUE(enable->isChecked());
  EXPECT_FALSE(disable->isChecked());

  // The handler of exception 15 by the vector table objdump dumps.
  QMap<uint32_t, uint8_t> bytes = objdumpBytes(elf_, ".vectors");
  ASSERT_TRUE(bytes.contains(15 * 4 + 3));
  const uint32_t handler = (bytes[60] | bytes[61] << 8 | bytes[62] << 16 | uint32_t(bytes[63]) << 24) & ~1u;
  const QStringList named =
    toolOutput("arm-none-eabi-addr2line", {"-f", "-e", elf_, QStringLiteral("0x%1").arg(handler, 0, 16)}).split('\n');
  ASSERT_EQ(named.size(), 2);

  // Processing off; SysTick raised; the run stops in main after the loop.
  disable->trigger();
  EXPECT_FALSE(d->interruptsEnabled());
  EXPECT_TRUE(disable->isChecked());
  EXPECT_FALSE(enable->isChecked());
  // The menu that holds the Raise Interrupt submenu holds the switch too.
  QMenu *debugMenu = nullptr;
  auto *raiseMenu = window_->findChild<QMenu *>("DebugRaiseInterrupt");
  ASSERT_NE(raiseMenu, nullptr);
  for (QMenu *m : window_->findChildren<QMenu *>())
    if (m->actions().contains(raiseMenu->menuAction()))
      debugMenu = m;
  ASSERT_NE(debugMenu, nullptr) << "the Raise Interrupt submenu is in no menu";
  EXPECT_TRUE(debugMenu->actions().contains(enable) && debugMenu->actions().contains(disable))
      << "the switch is not in the Debug menu";
  {
    debugMenu->adjustSize();
    QDir().mkpath(MORVALEN_BUILD_DIR "/screens/target-project");
    debugMenu->grab().save(MORVALEN_BUILD_DIR "/screens/target-project/debug-menu-interrupts.png");
  }
  TargetInterface *t = window_->targetInterface();
  int systick = -1;
  for (int i = 0; i < t->interruptSourceCount(); ++i) {
    int number = 0;
    QString name, label;
    if (t->interruptSourceName(i, number, name, label) && number == 15)
      systick = i;
  }
  ASSERT_GE(systick, 0);
  t->raiseInterrupt(systick);
  const int after = markerLine(source, "main-shared");
  DebuggerBreakpoint *inMain =
    d->setLineBreakpoint(QString(), QFileInfo(source).absoluteFilePath(), after, 0, false, 0, "Stop", QString());
  DebuggerBreakpoint *inHandler = nullptr;
  try {
    EvaluationContext context;
    inHandler = d->setExpressionBreakpoint(context, QStringLiteral("0x%1").arg(handler, 0, 16),
                                           d->defaultBreakpointAccess(), 0, true, 0, "Stop", QString());
  } catch (const DebuggerBreakpointFailure &failure) {
    FAIL() << failure.message;
  }
  window_->debugGoClicked();
  EXPECT_FALSE(enable->isEnabled()) << "offered while running";
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  EXPECT_EQ(window_->stopLine(), after);
  EXPECT_NE(pc(), handler) << "the handler ran with interrupt processing off";
  EXPECT_TRUE(disable->isChecked()) << "the switch forgot its setting at the stop";

  // Processing on: the pending SysTick enters its handler.
  enable->trigger();
  EXPECT_TRUE(d->interruptsEnabled());
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(pc(), handler);
  EXPECT_EQ(function(), named[0]);
  const int xpsr = d->registerNumber("xpsr");
  ASSERT_GE(xpsr, 0);
  EXPECT_EQ(uint32_t(d->readRegister(d->frame(0), uint32_t(xpsr), 4, true)) & 0x1FF, 15u);
  d->deleteBreakpoint(inMain);
  d->deleteBreakpoint(inHandler);
  window_->debugStopClicked();
}

namespace {
// objdump -d's instructions: address -> mnemonic.
QMap<uint32_t, QString> objdumpMnemonics(const QString &elf)
{
  QMap<uint32_t, QString> map;
  static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t[0-9a-f ]+\\t(\\S+)"));
  for (const QString &line : toolOutput("arm-none-eabi-objdump", {"-d", elf}).split('\n')) {
    const QRegularExpressionMatch m = unit.match(line);
    if (m.hasMatch())
      map[m.captured(1).toUInt(nullptr, 16)] = m.captured(2);
  }
  return map;
}
} // namespace

// At every stop the disassembly window (shown in the Debug layout) marks
// the instruction at the pc, the one objdump lists there; a stop whose
// source is not on the disk shows the disassembly window and gives it the
// focus.
TEST_F(DebugSession, TheDisassemblyWindowShowsThePcOfEveryStop)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-objdump").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-objdump not found";
  ASSERT_NO_FATAL_FAILURE(openVarsShown());
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  const QMap<uint32_t, QString> reference = objdumpMnemonics(elf_);
  ASSERT_FALSE(reference.isEmpty()) << elf_.toStdString();
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  // The marked line of the listing: its address and its text.
  auto expectMarkedAtPc = [&](const char *what) {
    SCOPED_TRACE(what);
    const int located = disassembly->view()->locatedLine();
    ASSERT_GT(located, 0) << disassembly->view()->rows().join('\n').toStdString();
    const QString line = disassembly->view()->rows().value(located - 1);
    EXPECT_EQ(line.section(' ', 0, 0).toUInt(nullptr, 16), pc()) << line.toStdString();
    ASSERT_TRUE(reference.contains(pc())) << std::hex << pc();
    EXPECT_TRUE(line.section(' ', 1).simplified().contains(QRegularExpression("\\b" + reference[pc()] + "\\b")))
      << line.toStdString() << " beside objdump's " << reference[pc()].toStdString();
  };
  struct Stop
  {
    const char *what;
    std::function<void()> command;
    const char *function;
  };
  const Stop stops[] = {
    {"start", [] {}, "main"},
    {"step into", [this] { window_->debugStepIntoClicked(); }, "twice"},
    {"step over", [this] { window_->debugStepOverClicked(); }, "twice"},
  };
  for (const Stop &s : stops) {
    s.command();
    ASSERT_TRUE(waitForStop()) << s.what;
    ASSERT_EQ(function(), s.function) << s.what;
    EXPECT_TRUE(disassembly->isVisible()) << s.what;
    expectMarkedAtPc(s.what);
  }
  // The source goes away: stepping out to main shows the code there in the
  // disassembly window, which has the focus.
  ASSERT_TRUE(QFile::rename(sample_ + "/vars.c", sample_ + "/vars.c.away"));
  disassembly->hideWindow();
  window_->debugStepOutClicked();
  ASSERT_TRUE(waitForStop());
  ASSERT_EQ(function(), "main");
  EXPECT_TRUE(disassembly->isVisible());
  EXPECT_TRUE(disassembly->view()->hasFocus());
  expectMarkedAtPc("step out to main without its source");
  window_->grab().save(screensDirectory() + "/debug-stop-without-source.png");
  window_->debugStopClicked();
}


// The listing's context menu: Run To Cursor on the first instruction of a
// function stops at the address nm gives the function, Set Next Statement
// on main's first instruction moves the pc to nm's address of main, and
// Refresh lists the same code again.
TEST_F(DebugSession, TheDisassemblysContextMenuRunsToTheCaretAndSetsTheNextStatement)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-nm not found";
  ASSERT_NO_FATAL_FAILURE(openVarsShown(true));
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  QMap<QString, uint32_t> symbols;
  {
    QProcess nm;
    nm.start("arm-none-eabi-nm", {elf_});
    ASSERT_TRUE(nm.waitForFinished(60000));
    for (const QString &row : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      if (row.section(' ', 1, 1).toUpper() == "T")
        symbols[row.section(' ', 2)] = row.section(' ', 0, 0).toUInt(nullptr, 16) & ~1u;
  }
  ASSERT_TRUE(symbols.contains("twice") && symbols.contains("main"));
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  disassembly->showWindow();
  QApplication::processEvents();

  // The listing at a function, the caret on its first instruction, and the
  // listing's popup.
  auto menuAt = [&](const char *name) -> std::unique_ptr<QMenu> {
    disassembly->locateField()->setText(name);
    disassembly->locate();
    QApplication::processEvents();
    const int located = disassembly->view()->locatedLine();
    EXPECT_GT(located, 0) << name;
    EXPECT_EQ(disassembly->view()->document()->caret().line + 1, located) << name;
    EXPECT_EQ(disassembly->view()->rows().value(located - 1).section(' ', 0, 0).toUInt(nullptr, 16), symbols[name])
      << disassembly->view()->rows().value(located - 1).toStdString();
    disassembly->view()->setFocus();
    QApplication::processEvents();
    return std::unique_ptr<QMenu>(disassembly->contextMenu(window_));
  };
  auto entry = [](QMenu *menu, const QString &name) -> QAction * {
    for (QAction *a : menu->actions())
      if (a->objectName() == name || a->text() == name)
        return a;
    return nullptr;
  };
  std::unique_ptr<QMenu> menu = menuAt("twice");
  ASSERT_NE(menu, nullptr);
  for (const char *name : {"BreakpointToggle", "Debug.RunToCursor", "Debug.SetNextStatement", "Refresh"})
    EXPECT_NE(entry(menu.get(), name), nullptr) << name;
  QAction *runTo = entry(menu.get(), "Debug.RunToCursor");
  ASSERT_NE(runTo, nullptr);
  runTo->trigger();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "twice");
  EXPECT_EQ(pc(), symbols["twice"]) << std::hex << pc();

  menu = menuAt("main");
  ASSERT_NE(menu, nullptr);
  QAction *next = entry(menu.get(), "Debug.SetNextStatement");
  ASSERT_NE(next, nullptr);
  next->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window_->state(), TolmWindow::Stopped);
  EXPECT_EQ(pc(), symbols["main"]) << std::hex << pc();

  const QStringList listed = disassembly->view()->rows();
  menu = menuAt("main");
  ASSERT_NE(menu, nullptr);
  QAction *refresh = entry(menu.get(), "Refresh");
  ASSERT_NE(refresh, nullptr);
  refresh->trigger();
  QApplication::processEvents();
  EXPECT_EQ(disassembly->view()->rows(), listed);
  window_->debugStopClicked();
}

// The listing's locate field names where the caret is: the function's name
// (nm's symbol) on its first instruction and the name and the offset from
// nm's address further in, as the caret moves down with the keys.
TEST_F(DebugSession, TheDisassemblysLocateFieldNamesTheCaretsFunctionAndOffset)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-nm not found";
  ASSERT_NO_FATAL_FAILURE(openVarsShown(true));
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  QMap<QString, uint32_t> functions;
  {
    QProcess nm;
    nm.start("arm-none-eabi-nm", {"-S", elf_});
    ASSERT_TRUE(nm.waitForFinished(60000));
    for (const QString &row : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
      const QStringList f = row.split(' ', Qt::SkipEmptyParts);
      if (f.size() == 4 && f[2].toUpper() == "T")
        functions[f[3]] = f[0].toUInt(nullptr, 16) & ~1u;
    }
  }
  ASSERT_TRUE(functions.contains("twice"));
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  disassembly->showWindow();
  QApplication::processEvents();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);

  disassembly->locateField()->setText("twice");
  disassembly->locate();
  QApplication::processEvents();
  EXPECT_EQ(disassembly->locateField()->text(), "twice");

  // Down to the next instruction lines of the function, with the keys.
  disassembly->view()->setFocus();
  int checked = 0;
  for (int step = 0; step < 8; ++step) {
    QTest::keyClick(disassembly->view(), Qt::Key_Down);
    const int line = disassembly->view()->document()->caret().line + 1;
    const uint32_t at = d->disassemblyAddressOf(line);
    if (at == SymbolicDebuggerInterface::noAddress)
      continue;
    const uint32_t offset = at - functions["twice"];
    if (offset > 0x40)
      break;
    EXPECT_EQ(disassembly->locateField()->text(),
              offset ? "twice + 0x" + QString::number(offset, 16) : QString("twice"))
        << line;
    checked += offset > 0;
  }
  EXPECT_GT(checked, 0);

  window_->debugStopClicked();
}

// The listing follows "Show Source In Disassembly" at once: with it on,
// the lines of vars.c come between the instructions (the text of the file
// itself); turned off, every line is an instruction or a label; on again,
// the source comes back.
TEST_F(DebugSession, TheListingFollowsItsShowSourceSettingAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(openVarsShown(true));
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  QFile source(sample_ + "/vars.c");
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QSet<QString> sourceLines;
  for (const QString &line : QString::fromUtf8(source.readAll()).split('\n'))
    if (line.simplified().size() > 3)
      sourceLines << line.simplified();
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  disassembly->showWindow();
  disassembly->locateField()->setText("twice");
  disassembly->locate();
  QApplication::processEvents();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  // Lines without an address that are text of the source file.
  auto sourceShown = [&] {
    int n = 0;
    const QStringList lines = disassembly->view()->rows();
    for (int i = 0; i < lines.size(); ++i)
      if (d->disassemblyAddressOf(i + 1) == SymbolicDebuggerInterface::noAddress &&
          sourceLines.contains(lines[i].simplified()))
        ++n;
    return n;
  };
  EnvironmentPropertyValue *show = settings_->option("Environment/Debugger/Disassembly Show Source");
  ASSERT_NE(show, nullptr);
  ASSERT_TRUE(show->toBool());
  const int before = sourceShown();
  EXPECT_GT(before, 0);
  show->setValue(false);
  QApplication::processEvents();
  EXPECT_EQ(sourceShown(), 0);
  EXPECT_GT(disassembly->view()->locatedLine(), 0);
  show->setValue(true);
  QApplication::processEvents();
  EXPECT_EQ(sourceShown(), before);
  window_->debugStopClicked();
}

// A C++ object seen through "this": expanded in the locals window it shows
// the base class part as a row of its own (with the base's members) beside
// the derived class's members, all with the values gdb prints at the same
// stops, and it stays so when a step lists the frame again.
TEST_F(DebugSession, ABaseClassPartIsARowUnderTheObject)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "cppvars.kqp", "cppvars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *locals = window_->findChild<LocalsWindow *>();
  ASSERT_NE(locals, nullptr);
  window_->show();
  locals->showWindow();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  const QString source = sample_ + "/shapes.cpp";
  const int area = markerLine(source, "rect-area");
  ASSERT_GT(area, 0);

  // gdb at the same stops: in the first call, after a step in it, and in
  // the second call (measure(local), then measure(other)).
  const QStringList members = {"this->w", "this->h", "this->id"};
  QStringList steps, prints;
  for (const QString &m : members)
    prints << "print " + m;
  steps << prints << "next" << prints << "tbreak shapes.cpp:" + QString::number(area) << "continue" << prints;
  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"shapes.cpp:" + QString::number(area)});
  config["steps"] = QJsonArray::fromStringList(steps);
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  const QJsonArray gdb = result["steps"].toArray();
  ASSERT_EQ(gdb.size(), steps.size() + 1) << QJsonDocument(result).toJson().toStdString();
  const int firstPrint[] = {0, int(members.size()) + 1, 2 * int(members.size()) + 3};

  struct Stop
  {
    const char *what;
    std::function<bool()> go;
    bool expand; // the user opens the row (a new row at a new call)
  };
  const Stop stops[] = {
    {"first call", [&] { return runToMarker(d, source, "rect-area"); }, true},
    {"step in the first call",
     [&] {
       window_->debugStepOverClicked();
       return waitForStop() && window_->stopLine() == markerLine(source, "rect-return");
     },
     false},
    {"second call",
     [&] {
       window_->debugStepOutClicked();
       return waitForStop() && runToMarker(d, source, "rect-area");
     },
     true},
  };
  for (int stop = 0; stop < 3; ++stop) {
    SCOPED_TRACE(stops[stop].what);
    ASSERT_TRUE(stops[stop].go());
    VariableView *view = locals->view();
    ASSERT_NE(view, nullptr);
    QTreeWidgetItem *self = nullptr;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
      if (view->topLevelItem(i)->text(0) == "this")
        self = view->topLevelItem(i);
    ASSERT_NE(self, nullptr) << locals->textLines().join('\n').toStdString();
    if (stops[stop].expand)
      self->setExpanded(true);
    QCoreApplication::processEvents();
    // The rows under "this": the base part and the derived members.
    QMap<QString, QTreeWidgetItem *> under;
    for (int i = 0; i < self->childCount(); ++i)
      under[self->child(i)->text(0)] = self->child(i);
    EXPECT_EQ(QStringList(under.keys()), (QStringList{"geo::Shape", "h", "w"}))
      << locals->textLines().join('\n').toStdString();
    ASSERT_TRUE(under.contains("geo::Shape") && under.contains("w") && under.contains("h"));
    QTreeWidgetItem *base = under["geo::Shape"];
    QTreeWidgetItem *id = nullptr;
    for (int i = 0; i < base->childCount(); ++i)
      if (base->child(i)->text(0) == "id")
        id = base->child(i);
    ASSERT_NE(id, nullptr) << locals->textLines().join('\n').toStdString();
    const QTreeWidgetItem *shown[] = {under["w"], under["h"], id};
    for (int m = 0; m < members.size(); ++m)
      EXPECT_EQ(shown[m]->text(1).toLongLong(nullptr, 0), printed(gdb[1 + firstPrint[stop] + m].toObject()))
        << members[m].toStdString() << " shows " << shown[m]->text(1).toStdString();
    if (stop == 1)
      locals->grab().save(screensDirectory() + "/locals-base-class-part.png");
  }
  window_->debugStopClicked();
}

// Debug › Restart starts the program with the command line of the first
// start: debugio_main.c prints each argument after argv[0].
TEST_F(DebugSession, RestartGivesTheProgramTheArgumentsOfTheFirstStart)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  ProjectSystem::instance()->setLocalValue(project_, "debug_command_arguments", "Common", "hello_debugio first second");
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  window_->setState(TolmWindow::Idle);
  start->trigger();
  ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  auto *terminal = window_->findChild<TargetIOServerWindow *>();
  ASSERT_NE(terminal, nullptr);
  // Runs from main to count_primes, past the loop that prints the
  // arguments; the terminal's text of that run.
  const auto runToCountPrimes = [&]() -> QString {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    if (!d)
      return "<no debugger>";
    DebuggerBreakpoint *b = nullptr;
    try {
      EvaluationContext context;
      b = d->setExpressionBreakpoint(context, "count_primes", d->defaultBreakpointAccess(), 0, true, 0, "Stop",
                                     QString());
    } catch (const DebuggerBreakpointFailure &failure) {
      return QString::fromStdString(failure.message);
    }
    window_->debugGoClicked();
    const bool stopped = waitForStop();
    d->deleteBreakpoint(b);
    return stopped && function() == "count_primes" ? terminal->text() : "<no stop at count_primes>";
  };
  const QString first = runToCountPrimes();
  EXPECT_TRUE(first.contains("argument 1: first\nargument 2: second\n")) << first.toStdString();
  terminal->clear();
  window_->debugRestartClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "main");
  const QString again = runToCountPrimes();
  EXPECT_TRUE(again.contains("argument 1: first\nargument 2: second\n")) << again.toStdString();
  window_->debugStopClicked();
}

namespace {

// A frame as the call stack lists it: the function, and the file's name
// and line where there is one.
QString frameText(const QString &function, const QString &file, int line)
{
  return file.isEmpty() || line <= 0 ? function : function + " " + QFileInfo(file).fileName() + ":" + QString::number(line);
}

// The frames gdb listed at the first stop of a run.
QStringList gdbFrames(const QJsonObject &reference)
{
  QStringList frames;
  const QJsonArray stops = reference["stops"].toArray();
  if (stops.isEmpty())
    return {"<no stop: " + QString::fromUtf8(QJsonDocument(reference).toJson()) + ">"};
  for (const QJsonValue &f : stops[0].toObject()["frames"].toArray())
    frames << frameText(f["function"].toString(), f["file"].toString(), f["line"].toInt());
  return frames;
}

QStringList shownFrames(CallsWindow *calls)
{
  QStringList frames;
  for (int i = 0; i < calls->listView()->topLevelItemCount(); ++i) {
    const CallStackRow &row = static_cast<CallStackItem *>(calls->listView()->topLevelItem(i))->row;
    frames << frameText(row.functionName, row.file.toString(), row.line);
  }
  return frames;
}

} // namespace

// At a breakpoint in a function called from main the call stack window
// lists the frames gdb-multiarch's backtrace lists for the same program
// under qemu-system-arm: it ends at main.  Checked in the window's context
// menu, "Show Frames Past Main" goes on into the start-up code as gdb's
// backtrace does with past-main on, start-up code without debugging
// information named from the symbol table.
namespace {

struct CallStackCase
{
  const char *directory, *solution, *project, *configuration, *source, *marker;
  int line; // when there is no marker
  QStringList board;
  // A file of the project built without debugging information.
  const char *plainFile = nullptr;
};

class CallStackSession : public DebugSession, public ::testing::WithParamInterface<CallStackCase>
{
};

} // namespace

TEST_P(CallStackSession, TheCallStackEndsAtMainAsGdbsBacktraceDoes)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  {
    const CallStackCase &c = GetParam();
    QTemporaryDir plain;
    QString directory = QString::fromUtf8(c.directory);
    if (c.plainFile) {
      // The project's file takes the configuration's debugging information
      // off for itself.
      const QString copy = plain.filePath(QFileInfo(directory).fileName());
      ASSERT_EQ(QProcess::execute("cp", {"-r", directory, copy}), 0);
      QFile project(copy + "/" + c.solution);
      ASSERT_TRUE(project.open(QIODevice::ReadOnly));
      QString text = QString::fromUtf8(project.readAll());
      project.close();
      const QString element = QString("<file file_name=\"%1\" />").arg(c.plainFile);
      ASSERT_TRUE(text.contains(element));
      text.replace(element, QString("<file file_name=\"%1\"><configuration Name=\"%2\" build_debug_information=\"No\" /></file>")
                              .arg(c.plainFile, c.configuration));
      ASSERT_TRUE(project.open(QIODevice::WriteOnly | QIODevice::Truncate));
      project.write(text.toUtf8());
      project.close();
      directory = copy;
    }
    open(directory, c.solution, c.project, c.configuration);
    ASSERT_FALSE(HasFatalFailure());
    const QString source = QFileInfo(sample_ + "/" + c.source).absoluteFilePath();
    const int line = c.marker ? markerLine(source, c.marker) : c.line;
    ASSERT_GT(line, 0);
    window_->show();
    window_->setState(TolmWindow::Idle);
    ASSERT_TRUE(window_->build(7, false, false));
    window_->debugStartActiveClicked();
    ASSERT_TRUE(waitForStop()) << window_->statusBar()->currentMessage().toStdString() << " "
                               << questions.join("; ").toStdString();
    BreakpointList *model = window_->breakpointWindow()->model();
    BreakpointEntry *entry = model->toggleBreakpoint(Path(source), line);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->state, BreakpointEnabled) << entry->reason.toStdString();
    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop());
    ASSERT_EQ(window_->stopLine(), line);
    auto *show = command("ShowCallsWindow");
    ASSERT_NE(show, nullptr);
    show->trigger();
    auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
    ASSERT_NE(calls, nullptr);
    QApplication::processEvents();

    const QString location = QString(c.source) + ":" + QString::number(line);
    QJsonObject config;
    config["breakpoints"] = QJsonArray::fromStringList({location});
    config["expressions"] = QJsonArray();
    config["registers"] = QJsonArray::fromStringList({"pc"});
    const QStringList gdb = gdbFrames(gdbSteps(elf_, config, root_.path(), c.board));
    ASSERT_GE(gdb.size(), 2) << gdb.join("\n").toStdString();
    EXPECT_TRUE(gdb.last().startsWith("main ")) << gdb.join("\n").toStdString();
    EXPECT_EQ(shownFrames(calls), gdb);
    // Frame Up ends at main too.
    EXPECT_EQ(window_->frameCount(), gdb.size());

    // Past main, as the user asks for it in the window's context menu.
    config["settings"] = QJsonArray::fromStringList({"set backtrace past-main on"});
    const QStringList past = gdbFrames(gdbSteps(elf_, config, root_.path(), c.board));
    ASSERT_GT(past.size(), gdb.size()) << past.join("\n").toStdString();
    // Without debugging information gdb names the start-up from the
    // symbol table and knows no line of it.
    if (c.plainFile)
      EXPECT_FALSE(past.last().contains(':')) << past.join("\n").toStdString();
    QTreeWidgetItem *top = calls->listView()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    const QPoint at = calls->listView()->visualItemRect(top).center();
    bool picked = false;
    QTimer::singleShot(0, [&picked] {
      if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        for (QAction *action : menu->actions())
          if (action->objectName() == "CallWindowShowFramesPastMain") {
            picked = !action->isChecked();
            action->trigger();
          }
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, calls->listView()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(calls->listView()->viewport(), &event);
    ASSERT_TRUE(picked) << "no unchecked Show Frames Past Main in the context menu";
    EXPECT_TRUE(calls->showsFramesPastMain());
    EXPECT_EQ(shownFrames(calls), past);
    EXPECT_EQ(window_->frameCount(), past.size());
    for (const QString &frame : shownFrames(calls))
      EXPECT_FALSE(frame.startsWith("(Unknown")) << frame.toStdString();
    QApplication::processEvents();
    // Every frame's file and line is in view whole beside its function.
    TolmListView *list = calls->listView();
    ASSERT_FALSE(list->isColumnHidden(CallStackModel::File));
    const int fileAt = list->header()->sectionViewportPosition(CallStackModel::File);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QString file = list->topLevelItem(i)->text(CallStackModel::File);
      EXPECT_LE(fileAt + list->fontMetrics().horizontalAdvance(file), list->viewport()->width())
          << file.toStdString() << " at " << fileAt;
      EXPECT_GE(list->columnWidth(CallStackModel::File), list->fontMetrics().horizontalAdvance(file)) << file.toStdString();
    }
    window_->grab().save(screensDirectory() + "/call-stack-past-main" + (c.plainFile ? "-plain-startup" : "") + ".png");
    calls->setShowFramesPastMain(false);
    EXPECT_EQ(shownFrames(calls), gdb);
    window_->debugStopClicked();
    model->changeState(entry, BreakpointDeleted);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Programs, CallStackSession,
  ::testing::Values(
    CallStackCase{MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug", "vars.c", "combine-sum", 0, {}},
    // The start-up built without debugging information: its frame past main
    // is named from the symbol table.
    CallStackCase{MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug", "vars.c", "combine-sum", 0, {},
                  "vstartup.c"}),
  [](const ::testing::TestParamInfo<CallStackCase> &info) {
    return std::string(info.param.plainFile ? "plain_startup" : "startup_with_debug_information");
  });

// "Maximum Backtrace Calls" bounds the frames the call stack holds, as
// gdb-multiarch's "set backtrace limit" bounds its backtrace of the same
// program under qemu-system-arm, past main as well.
TEST_F(DebugSession, TheCallStackHoldsNoMoreCallsThanItsSettingAllows)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  EnvironmentPropertyValue *limit = settings_->option("Environment/Debugger/Maximum Backtrace Calls");
  ASSERT_NE(limit, nullptr);
  limit->setValue(QStringLiteral("2"));
  const QString source = QFileInfo(sample_ + "/vars.c").absoluteFilePath();
  const int line = markerLine(source, "combine-sum");
  ASSERT_GT(line, 0);
  window_->show();
  window_->setState(TolmWindow::Idle);
  ASSERT_TRUE(window_->build(7, false, false));
  window_->debugStartActiveClicked();
  ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
  BreakpointList *model = window_->breakpointWindow()->model();
  BreakpointEntry *entry = model->toggleBreakpoint(Path(source), line);
  ASSERT_NE(entry, nullptr);
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  ASSERT_EQ(window_->stopLine(), line);
  auto *show = command("ShowCallsWindow");
  ASSERT_NE(show, nullptr);
  show->trigger();
  auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
  ASSERT_NE(calls, nullptr);
  calls->setShowFramesPastMain(true);
  QApplication::processEvents();

  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(line)});
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  config["settings"] = QJsonArray::fromStringList({"set backtrace past-main on"});
  const QStringList whole = gdbFrames(gdbSteps(elf_, config, root_.path(), {}));
  // The program's stack there is deeper than the limit.
  ASSERT_GT(whole.size(), 2) << whole.join("\n").toStdString();
  config["settings"] = QJsonArray::fromStringList({"set backtrace past-main on", "set backtrace limit 2"});
  const QStringList limited = gdbFrames(gdbSteps(elf_, config, root_.path(), {}));
  ASSERT_EQ(limited.size(), 2) << limited.join("\n").toStdString();
  EXPECT_EQ(shownFrames(calls), limited);
  EXPECT_EQ(window_->frameCount(), 2);
  calls->setShowFramesPastMain(false);
  window_->debugStopClicked();
  model->changeState(entry, BreakpointDeleted);
  limit->setValue(QStringLiteral("100"));
}

// "Show Frames Past Main", checked in the call stack's context menu, is
// kept in the solution's session file: another solution's session lists
// the frames up to main again, and the first solution opened again goes
// on past main as gdb-multiarch's backtrace with past-main on does.
TEST_F(DebugSession, ShowFramesPastMainIsKeptInTheSolutionsSession)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  const QString solution = sample_ + "/vars.kqp";
  const QString source = QFileInfo(sample_ + "/vars.c").absoluteFilePath();
  const int line = markerLine(source, "combine-sum");
  ASSERT_GT(line, 0);
  window_->show();
  ASSERT_TRUE(window_->build(7, false, false));
  auto *show = command("ShowCallsWindow");
  ASSERT_NE(show, nullptr);
  show->trigger();
  auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
  ASSERT_NE(calls, nullptr);
  ASSERT_FALSE(calls->showsFramesPastMain());
  BreakpointList *model = window_->breakpointWindow()->model();
  // From idle to the breakpoint's stop, with the call stack shown.
  const auto stopAtBreakpoint = [&] {
    if (!startToStop())
      return false;
    BreakpointEntry *entry = model->toggleBreakpoint(Path(source), line);
    if (!entry)
      return false;
    window_->debugGoClicked();
    const bool stopped = waitForStop() && window_->stopLine() == line;
    model->changeState(entry, BreakpointDeleted);
    show->trigger();
    QApplication::processEvents();
    return stopped;
  };
  ASSERT_TRUE(stopAtBreakpoint()) << questions.join("; ").toStdString();
  // The context menu's check, as the user picks it.
  QTreeWidgetItem *top = calls->listView()->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  const QPoint at = calls->listView()->visualItemRect(top).center();
  bool picked = false;
  QTimer::singleShot(0, [&picked] {
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      for (QAction *action : menu->actions())
        if (action->objectName() == "CallWindowShowFramesPastMain" && !action->isChecked()) {
          picked = true;
          action->trigger();
        }
      menu->close();
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, calls->listView()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(calls->listView()->viewport(), &event);
  ASSERT_TRUE(picked);
  window_->debugStopClicked();
  ASSERT_EQ(window_->state(), TolmWindow::Idle);

  // Another solution with a session of its own.
  const QString other = root_.filePath("other");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", other}), 0);
  ASSERT_TRUE(window_->openSolution(other + "/hello.kqp"));
  EXPECT_FALSE(calls->showsFramesPastMain());
  // The session written as the first solution closed says so, as xmllint
  // reads it.
  const QString session = TolmWindow::sessionFilePath(solution);
  EXPECT_EQ(toolOutput("xmllint", {"--xpath", "string(/session/CallsWindow/@showFramesPastMain)", session}), "1");

  activate("vars.kqp", "vars", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(calls->showsFramesPastMain());
  ASSERT_TRUE(stopAtBreakpoint()) << questions.join("; ").toStdString();
  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(line)});
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  config["settings"] = QJsonArray::fromStringList({"set backtrace past-main on"});
  const QStringList past = gdbFrames(gdbSteps(elf_, config, root_.path(), {}));
  ASSERT_GT(past.size(), 2) << past.join("\n").toStdString();
  EXPECT_FALSE(past.last().startsWith("main ")) << past.join("\n").toStdString();
  EXPECT_EQ(shownFrames(calls), past);
  window_->debugStopClicked();
}

// Breakpoints on lines without code of their own (optimised code leaves
// some statements none), set as the user sets them: F9 on the caret's line
// in the editor, and the Breakpoints window's New Source Code Breakpoint
// with the line typed.  Each goes to the line gdb-multiarch's "break
// stats.c:N" reports for the same program, its gutter mark with it, and
// the run stops there, at gdb's address.
TEST_F(DebugSession, ABreakpointOnALineWithoutCodeGoesWhereGdbPutsIt)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  const QString source = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  // gdb's place for each line of count_primes: address and line.
  const auto gdbPlace = [this](int line) {
    const QString out = toolOutput("gdb-multiarch", {"-batch", "-nx", "-ex", QString("break stats.c:%1").arg(line), elf_});
    const QRegularExpressionMatch m =
      QRegularExpression("Breakpoint 1 at 0x([0-9a-f]+): file .*, line (\\d+)\\.").match(out);
    return m.hasMatch() ? std::make_pair(m.captured(1).toUInt(nullptr, 16), m.captured(2).toInt())
                        : std::make_pair(0u, 0);
  };
  // The lines of count_primes that gdb moves on.
  std::vector<std::pair<int, std::pair<uint32_t, int>>> moved;
  for (int line = 9; line <= 21 && moved.size() < 2; ++line) {
    const auto place = gdbPlace(line);
    if (place.second > line)
      moved.push_back({line, place});
  }
  ASSERT_EQ(moved.size(), 2u) << "no two lines of count_primes without code";
  TolmCodeEdit *stats = window_->openTextFile(Path(source));
  ASSERT_NE(stats, nullptr);
  window_->focusEdit(stats);
  EditorBreakpoints *marks = TolmCodeEdit::breakpoints();
  ASSERT_NE(marks, nullptr);
  BreakpointList *model = window_->breakpointWindow()->model();
  const auto markedLines = [&] {
    std::vector<int> marked;
    for (int l = 1; l <= stats->document()->buffer().lineCount(); ++l) {
      bool trace = false;
      const int state = marks->breakpointState(source, l, &trace);
      if (state >= 2 && state <= 4)
        marked.push_back(l);
    }
    return marked;
  };

  // F9 on the first: the editor's Breakpoint Toggle on the caret's line.
  const int first = moved[0].first;
  stats->document()->setCaret(first - 1, 0);
  ProxyAction::setActiveWidget(stats);
  QAction *toggle = command("BreakpointToggle");
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toggle->isEnabled());
  stats->setFocus();
  QTest::keyClick(stats, Qt::Key_F9);
  ProxyAction::setActiveWidget(nullptr);
  BreakpointEntry *f9 = model->findEntry(Path(source), moved[0].second.second);
  ASSERT_NE(f9, nullptr) << "no breakpoint after F9 on line " << first;
  EXPECT_EQ(f9->state, BreakpointEnabled) << f9->reason.toStdString();
  EXPECT_EQ(f9->line, moved[0].second.second);
  EXPECT_EQ(markedLines(), std::vector<int>{moved[0].second.second});
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(pc(), moved[0].second.first);
  EXPECT_EQ(window_->stopLine(), moved[0].second.second);
  window_->grab().save(screensDirectory() + "/breakpoint-moved-to-code.png");
  // F9 again on the line asked for makes no second breakpoint there; F9 on
  // the marked line takes it away.
  const auto f9At = [&](int line) {
    stats->document()->setCaret(line - 1, 0);
    ProxyAction::setActiveWidget(stats);
    QTest::keyClick(stats, Qt::Key_F9);
    ProxyAction::setActiveWidget(nullptr);
  };
  f9At(first);
  EXPECT_EQ(markedLines(), std::vector<int>{moved[0].second.second});
  int onLines = 0;
  for (BreakpointEntry *e : model->entries())
    onLines += e->isBreakpoint && !e->file.isEmpty() ? 1 : 0;
  EXPECT_EQ(onLines, 1);
  f9At(moved[0].second.second);
  EXPECT_TRUE(markedLines().empty());

  // The second through the Breakpoints window's New Source Code
  // Breakpoint, the line typed into its dialog.
  const int second = moved[1].first;
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    auto *dialog = qobject_cast<SourceCodeBreakpointDialog *>(d);
    if (!dialog)
      return int(QDialog::Rejected);
    dialog->edit()->setText(source);
    dialog->lineCombo()->setEditText(QString::number(second));
    return int(QDialog::Accepted);
  });
  QAction *newSource = window_->breakpointWindow()->findChild<QAction *>("BreakpointNewSourceCodeBreakpoint");
  ASSERT_NE(newSource, nullptr);
  newSource->trigger();
  BreakpointWindow::setDialogRunner(nullptr);
  BreakpointEntry *typed = model->findEntry(Path(source), moved[1].second.second);
  ASSERT_NE(typed, nullptr) << "no breakpoint from the dialog";
  EXPECT_EQ(typed->state, BreakpointEnabled) << typed->reason.toStdString();
  EXPECT_EQ(typed->line, moved[1].second.second);
  EXPECT_EQ(markedLines(), std::vector<int>{moved[1].second.second});
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(pc(), moved[1].second.first);
  EXPECT_EQ(window_->stopLine(), moved[1].second.second);

  window_->debugStopClicked();
}

// One window debugs a solution, closes it by opening another and debugs
// that: the second session starts afresh (the first one's records named
// projects of the closed solution) and stops at the second program's main.
TEST_F(DebugSession, AnotherSolutionOpenedAfterADebugSessionDebugsToo)
{
  const struct
  {
    const char *directory, *solution, *project, *configuration, *source;
  } runs[] = {{MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug", "vars.c"},
              {MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO", "debugio_main.c"}};
  window_->show();
  for (const auto &r : runs) {
    SCOPED_TRACE(r.solution);
    open(r.directory, r.solution, r.project, r.configuration);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startToStop()) << window_->statusBar()->currentMessage().toStdString() << " "
                               << questions.join("; ").toStdString();
    EXPECT_EQ(function(), "main");
    EXPECT_EQ(QFileInfo(window_->stopFile()).fileName(), r.source);
    EXPECT_EQ(window_->loadFileRecordCount(), 1);
    window_->debugStopClicked();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  }
}

// Enter on a row of the Execution Trace and Execution Profile windows shows
// the row's code: the editor at the line arm-none-eabi-addr2line gives for
// the row's address (the disassembly window alone where it gives none) and
// the disassembly window at that address; the program stays where it stopped.
// The trace window's Enabled choice holds from a session's start on.
TEST_F(DebugSession, TraceAndProfileRowsShowTheirCodeWhereAddr2lineSays)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  SymbolicDebuggerInterface *d = nullptr;
  ASSERT_NO_FATAL_FAILURE(startVarsAt("main-call", d));
  const QString source = sample_ + "/vars.c";
  const uint32_t stoppedAt = pc();
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);

  const QMap<uint32_t, QString> instructions = objdumpMnemonics(elf_);
  ASSERT_FALSE(instructions.isEmpty()) << elf_.toStdString();
  auto expectLocated = [&](TolmListView *list, QTreeWidgetItem *row, uint32_t address) {
    SCOPED_TRACE(QStringLiteral("0x%1").arg(address, 0, 16).toStdString());
    const int openedBefore = opener_.opened.size();
    if (row->parent())
      row->parent()->setExpanded(true);
    list->setCurrentItem(row);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    const QString reference = addr2line(elf_, address);
    const int line = reference.section(':', -1).toInt();
    if (reference.startsWith("??") || line <= 0) {
      EXPECT_TRUE(disassembly->isVisible());
    } else {
      ASSERT_GT(opener_.opened.size(), openedBefore) << reference.toStdString();
      EXPECT_EQ(QFileInfo(opener_.opened.last().location()).canonicalFilePath(),
                QFileInfo(reference.section(':', 0, -2)).canonicalFilePath());
      EXPECT_EQ(opener_.opened.last().line(), line) << reference.toStdString();
    }
    const int located = disassembly->view()->locatedLine();
    ASSERT_GT(located, 0);
    const QString listed = disassembly->view()->rows().value(located - 1);
    EXPECT_EQ(listed.section(' ', 0, 0).toUInt(nullptr, 16), address) << listed.toStdString();
    // An instruction objdump lists, the one shown.
    ASSERT_TRUE(instructions.contains(address));
    EXPECT_TRUE(listed.section(' ', 1).simplified().contains(QRegularExpression("\\b" + instructions[address] + "\\b")))
      << listed.toStdString() << " beside objdump's " << instructions[address].toStdString();
    EXPECT_EQ(pc(), stoppedAt);
  };

  // The trace of the run so far, on from the session's start.
  command("ShowExecutionTraceWindow")->trigger();
  auto *trace = window_->findChild<TraceWindow *>();
  ASSERT_NE(trace, nullptr);
  ASSERT_TRUE(trace->isVisible());
  EXPECT_TRUE(d->isTraceEnabled());
  trace->refresh();
  TolmListView *traced = trace->stateList();
  ASSERT_NE(traced, nullptr);
  ASSERT_GT(traced->topLevelItemCount(), 2) << traced->emptyText().toStdString();
  const int traceRows[] = {0, traced->topLevelItemCount() / 2, traced->topLevelItemCount() - 1};
  int locatedRows = 0;
  for (int index : traceRows) {
    auto *row = static_cast<TListViewItem *>(traced->topLevelItem(index));
    if (row->address == 0xFFFFFFFFu)
      continue;
    expectLocated(traced, row, row->address);
    ++locatedRows;
  }
  EXPECT_GT(locatedRows, 0);

  // The counts of the instructions run so far: the first row of each
  // function.  A count's address carries the Thumb bit of the instruction
  // set it ran in; the instruction starts at the even address.
  command("ShowExecutionProfileWindow")->trigger();
  auto *counts = window_->findChild<ExecutionCountWindow *>();
  ASSERT_NE(counts, nullptr);
  ASSERT_TRUE(counts->isVisible());
  counts->refresh();
  TolmListView *counted = counts->listView();
  ASSERT_GT(counted->topLevelItemCount(), 0);
  for (int i = 0; i < counted->topLevelItemCount() && i < 4; ++i) {
    QTreeWidgetItem *function = counted->topLevelItem(i);
    ASSERT_GT(function->childCount(), 0) << function->text(0).toStdString();
    auto *row = dynamic_cast<EListViewItem *>(function->child(0));
    ASSERT_NE(row, nullptr);
    expectLocated(counted, row, row->address & ~1u);
  }

  // Enabled off in the trace window's context menu: the trace stops, and
  // the next session starts without it.
  std::unique_ptr<TolmPopupMenu> menu(trace->makePopupMenu());
  QAction *enabled = nullptr;
  for (QAction *a : menu->actions())
    if (a->text() == "Enabled")
      enabled = a;
  ASSERT_NE(enabled, nullptr);
  EXPECT_TRUE(enabled->isChecked());
  enabled->trigger();
  EXPECT_FALSE(d->isTraceEnabled());
  EXPECT_EQ(traced->emptyText(), "Trace disabled");
  EXPECT_EQ(traced->topLevelItemCount(), 0);
  window_->debugStopClicked();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->isTraceEnabled());
  trace->refresh();
  EXPECT_EQ(traced->emptyText(), "Trace disabled");
  window_->debugStopClicked();
}

// Locate in Memory on a row of the locals window, from the row's context
// menu and from the Debug menu with the window focused: a memory window
// comes up at the address and with the size gdb gives for the variable.
// Properties in the same menu shows the row's name, type, address and
// size as gdb gives them.
TEST_F(DebugSession, LocateInMemoryAndPropertiesOfAVariableShowWhatGdbGives)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  SymbolicDebuggerInterface *d = nullptr;
  LocalsWindow *locals = nullptr;
  ASSERT_NO_FATAL_FAILURE(startVarsAt("main-call", d, &locals));
  const QString source = sample_ + "/vars.c";

  struct Case
  {
    const char *variable;
    bool fromDebugMenu;
  };
  const Case cases[] = {{"total", false}, {"a", true}, {"s", false}, {"base", true}};
  // gdb at the same stop: each variable's address and size.
  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(markerLine(source, "main-call"))});
  QStringList steps;
  for (const Case &c : cases)
    steps << QStringLiteral("print/x (unsigned)&%1").arg(c.variable) << QStringLiteral("print sizeof(%1)").arg(c.variable);
  for (const Case &c : cases)
    steps << QStringLiteral("whatis %1").arg(c.variable);
  config["steps"] = QJsonArray::fromStringList(steps);
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  const QJsonArray answers = result["steps"].toArray();
  ASSERT_EQ(answers.size(), steps.size() + 1) << QJsonDocument(result).toJson().toStdString();
  auto answer = [&](int i) { return answers[i + 1].toObject()["answer"].toString().section("= ", 1).trimmed(); };

  VariableView *view = locals->view();
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.variable);
    VariableViewItem *row = nullptr;
    for (VariableViewItem *r : view->topLevelRows())
      if (r->text(VariableView::ExpressionColumn) == QLatin1String(c.variable))
        row = r;
    ASSERT_NE(row, nullptr);
    for (MemoryWindow *m : window_->findChildren<MemoryWindow *>())
      m->hideWindow();
    view->setCurrentItem(row);
    window_->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([view] { return QApplication::focusWidget() == view; }, 10000));
    if (c.fromDebugMenu) {
      QAction *command = IdeTestFixture::command("DebugLocateMemory");
      ASSERT_NE(command, nullptr);
      ASSERT_TRUE(command->isEnabled());
      command->trigger();
    } else {
      QContextMenuEvent event(QContextMenuEvent::Mouse, view->visualItemRect(row).center(),
                              view->viewport()->mapToGlobal(view->visualItemRect(row).center()));
      QCoreApplication::sendEvent(view->viewport(), &event);
      TolmPopupMenu *menu = view->popupMenu();
      QAction *locate = actionTitled(menu->actions(), "Locate in Memory");
      ASSERT_NE(locate, nullptr);
      ASSERT_TRUE(locate->isEnabled());
      menu->hide();
      locate->trigger();
    }
    QCoreApplication::processEvents();
    MemoryWindow *shown = nullptr;
    for (MemoryWindow *m : window_->findChildren<MemoryWindow *>())
      if (m->isVisible())
        shown = m;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->address(), answer(2 * i).toUInt(nullptr, 16)) << answer(2 * i).toStdString();
    EXPECT_EQ(shown->size(), answer(2 * i + 1).toUInt()) << answer(2 * i + 1).toStdString();
  }

  // Properties of each row: the dialog's rows, label and text.
  QMap<QString, QString> dialogRows;
  QString title;
  VariableView::setPropertiesRunner([&](QDialog &dialog) {
    title = dialog.windowTitle();
    for (QTreeWidget *tree : dialog.findChildren<QTreeWidget *>())
      for (QTreeWidgetItemIterator it(tree); *it; ++it)
        dialogRows.insert((*it)->text(0).trimmed(), (*it)->text(1).trimmed());
    return int(QDialog::Rejected);
  });
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.variable);
    VariableViewItem *row = nullptr;
    for (VariableViewItem *r : view->topLevelRows())
      if (r->text(VariableView::ExpressionColumn) == QLatin1String(c.variable))
        row = r;
    ASSERT_NE(row, nullptr);
    view->setCurrentItem(row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, view->visualItemRect(row).center(),
                            view->viewport()->mapToGlobal(view->visualItemRect(row).center()));
    QCoreApplication::sendEvent(view->viewport(), &event);
    QAction *properties = actionTitled(view->popupMenu()->actions(), "Properties");
    ASSERT_NE(properties, nullptr);
    view->popupMenu()->hide();
    dialogRows.clear();
    properties->trigger();
    EXPECT_EQ(title, "Set variable properties");
    EXPECT_EQ(dialogRows.value("Name"), QLatin1String(c.variable));
    const QString type = answers[int(2 * std::size(cases)) + i + 1].toObject()["answer"].toString().section("= ", 1).trimmed();
    // The Type column names a structure by its tag alone ("pair" where
    // gdb says "struct pair").
    EXPECT_EQ(dialogRows.value("Type").remove(QLatin1Char(' ')),
              QString(type).remove(QRegularExpression("^struct ")).remove(QLatin1Char(' ')));
    EXPECT_EQ(dialogRows.value("Address").toUInt(nullptr, 16), answer(2 * i).toUInt(nullptr, 16))
      << dialogRows.value("Address").toStdString();
    EXPECT_EQ(dialogRows.value("Value"), row->text(VariableView::ValueColumn));
  }
  VariableView::setPropertiesRunner({});
  window_->debugStopClicked();
}

// Properties of each row of the Globals window, from the row's context
// menu: the type as gdb's whatis writes it (the qualifiers where C puts
// them) and the size gdb's sizeof gives, arrays with all their elements.
TEST_F(DebugSession, PropertiesOfGlobalsShowTheTypeAndSizeGdbGives)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  // The example's debug I/O program: arrays of pointers, a const table of
  // const pointers, the C library's const pointer to a structure.
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  auto *globals = window_->findChild<GlobalsWindow *>();
  ASSERT_NE(globals, nullptr);
  window_->resize(1400, 900);
  window_->show();
  globals->showWindow();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  globals->showWindow();
  QCoreApplication::processEvents();
  const QStringList variables = topExpressions(globals->view());
  for (const char *expected : {"argument_buffer", "vectors", "_global_impure_ptr"})
    ASSERT_TRUE(variables.contains(expected)) << expected << ": " << variables.join(" ").toStdString();

  // gdb-multiarch reads the same types from the executable's DWARF.
  QStringList gdbArguments{"-batch", "-nx"};
  for (const QString &v : variables)
    gdbArguments << "-ex" << QStringLiteral("whatis %1").arg(v) << "-ex" << QStringLiteral("print sizeof(%1)").arg(v);
  QStringList answers;
  for (const QString &line : toolOutput("gdb-multiarch", gdbArguments + QStringList{elf_}).split('\n'))
    if (line.contains(" = "))
      answers << line.section(" = ", 1).trimmed();
  ASSERT_EQ(answers.size(), 2 * variables.size()) << answers.join("\n").toStdString();
  auto answer = [&](int i) { return answers[i]; };

  QMap<QString, QString> dialogRows;
  VariableView::setPropertiesRunner([&](QDialog &dialog) {
    for (QTreeWidget *tree : dialog.findChildren<QTreeWidget *>())
      for (QTreeWidgetItemIterator it(tree); *it; ++it)
        dialogRows.insert((*it)->text(0).trimmed(), (*it)->text(1).trimmed());
    return int(QDialog::Rejected);
  });
  VariableView *view = globals->view();
  // Spaces around * and before [ are the writer's choice; a structure is
  // named by its tag alone.
  const auto spelling = [](QString type) {
    type.replace(QRegularExpression("\\bstruct "), QString());
    type.replace(QRegularExpression("\\s*([*\\[\\]])\\s*"), "\\1");
    return type.trimmed();
  };
  for (int i = 0; i < int(variables.size()); ++i) {
    SCOPED_TRACE(variables[i].toStdString());
    VariableViewItem *row = nullptr;
    for (VariableViewItem *r : view->topLevelRows())
      if (r->text(VariableView::ExpressionColumn) == variables[i])
        row = r;
    ASSERT_NE(row, nullptr) << topExpressions(view).join(" ").toStdString();
    view->setCurrentItem(row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, view->visualItemRect(row).center(),
                            view->viewport()->mapToGlobal(view->visualItemRect(row).center()));
    QCoreApplication::sendEvent(view->viewport(), &event);
    QAction *properties = actionTitled(view->popupMenu()->actions(), "Properties");
    ASSERT_NE(properties, nullptr);
    view->popupMenu()->hide();
    dialogRows.clear();
    properties->trigger();
    EXPECT_EQ(spelling(dialogRows.value("Type")), spelling(answer(2 * i))) << answer(2 * i).toStdString();
    EXPECT_EQ(dialogRows.value("Size"), answer(2 * i + 1));
  }
  VariableView::setPropertiesRunner({});
  window_->debugStopClicked();
}

// Toggle Breakpoint in the Call Stack's context menu, on the caller's row:
// the Breakpoints window gets a breakpoint on the line of the call (the
// line the source marks), and the second toggle takes it away again.
TEST_F(DebugSession, TheCallStacksToggleBreakpointSetsOneOnTheCallersLine)
{
  ASSERT_NO_FATAL_FAILURE(openVarsShown());
  const QString source = sample_ + "/vars.c";
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  window_->debugStepIntoClicked();
  ASSERT_TRUE(waitForStop());
  ASSERT_EQ(function(), "twice");
  command("ShowCallsWindow")->trigger();
  auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
  ASSERT_NE(calls, nullptr);
  QCoreApplication::processEvents();
  BreakpointWindow *breakpoints = window_->breakpointWindow();
  ASSERT_NE(breakpoints, nullptr);
  const int callLine = markerLine(source, "main-first");
  ASSERT_GT(callLine, 0);
  CallStackItem *caller = nullptr;
  for (int i = 0; i < calls->listView()->topLevelItemCount(); ++i)
    if (auto *item = static_cast<CallStackItem *>(calls->listView()->topLevelItem(i)); item->row.frameIndex == 1)
      caller = item;
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(caller->row.functionName, "main");
  EXPECT_EQ(caller->row.line, callLine);
  auto stateAtCall = [&] {
    bool trace = false;
    return int(breakpoints->model()->breakpointState(Path(QFileInfo(source).absoluteFilePath()), callLine, trace));
  };
  ASSERT_NE(stateAtCall(), int(BreakpointEnabled));
  const int expected[] = {int(BreakpointEnabled), int(BreakpointDeleted)};
  for (int state : expected) {
    calls->listView()->setCurrentItem(caller);
    std::unique_ptr<TolmPopupMenu> menu(calls->makeContextMenu(caller));
    QAction *toggle = actionNamed(menu->actions(), "BreakpointToggle");
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    if (state == int(BreakpointDeleted))
      EXPECT_NE(stateAtCall(), int(BreakpointEnabled));
    else
      EXPECT_EQ(stateAtCall(), state);
  }
  window_->debugStopClicked();
}

// The variable windows' column settings take effect at once in every
// variable window: a column turned off is hidden with no width, turned on
// again it is shown.
TEST_F(DebugSession, TheVariableColumnSettingsTakeEffectAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(openVarsShown());
  auto *locals = window_->findChild<LocalsWindow *>();
  auto *globals = window_->findChild<GlobalsWindow *>();
  WatchWindow *watch = watchWindow("Watch1Window");
  ASSERT_TRUE(locals && globals && watch);
  const VariableView *views[] = {locals->view(), globals->view(), watch->view()};
  for (DisplayWindow *w : std::initializer_list<DisplayWindow *>{locals, globals, watch})
    w->showWindow();
  QCoreApplication::processEvents();
  struct Case
  {
    const char *key;
    int column;
  };
  const Case cases[] = {
    {"Environment/Variable Window/Show Address Column", VariableView::AddressColumn},
    {"Environment/Variable Window/Show Size Column", VariableView::SizeColumn},
    {"Environment/Variable Window/Show Type Column", VariableView::TypeColumn},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EnvironmentPropertyValue *option = settings_->option(QString::fromLatin1(c.key));
    ASSERT_NE(option, nullptr);
    for (const char *value : {"No", "Yes"}) {
      option->setValue(QString::fromLatin1(value));
      const bool on = QLatin1String(value) == QLatin1String("Yes");
      for (const VariableView *view : views) {
        EXPECT_EQ(view->isColumnHidden(c.column), !on) << value;
        EXPECT_EQ(view->columnWidth(c.column) > 0, on) << value;
      }
    }
  }
}

// Debug > Breakpoints > New Function Breakpoint with a code editor focused
// (not the Breakpoints window): the dialog comes up, the function given
// becomes a breakpoint of the Breakpoints window, and Go from main stops
// in that function.
TEST_F(DebugSession, NewFunctionBreakpointFromAnEditorStopsInTheFunction)
{
  ASSERT_NO_FATAL_FAILURE(openVarsShown());
  const QString source = sample_ + "/vars.c";
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  TolmCodeEdit *edit = window_->openFileAtLine(Path(QFileInfo(source).absoluteFilePath()), 0, 1);
  ASSERT_NE(edit, nullptr);
  window_->activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([edit] { return QApplication::focusWidget() == edit || edit->isAncestorOf(QApplication::focusWidget()); }, 10000));
  BreakpointWindow *breakpoints = window_->breakpointWindow();
  ASSERT_NE(breakpoints, nullptr);
  ASSERT_FALSE(breakpoints->isAncestorOf(QApplication::focusWidget()));
  QString title;
  BreakpointWindow::setDialogRunner([&title](QDialog *dialog) {
    title = dialog->windowTitle();
    if (auto *expression = qobject_cast<ExpressionBreakpointDialog *>(dialog))
      expression->edit()->setText("combine");
    return int(QDialog::Accepted);
  });
  QAction *command = IdeTestFixture::command("BreakpointNewFunctionBreakpoint");
  ASSERT_NE(command, nullptr);
  command->trigger();
  BreakpointWindow::setDialogRunner({});
  EXPECT_FALSE(title.isEmpty());
  bool listed = false;
  for (BreakpointEntry *e : breakpoints->model()->entries())
    listed = listed || e->expression == "combine";
  EXPECT_TRUE(listed);
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "combine");
  window_->debugStopClicked();
}

// Before a session the build engine checks the project without running a
// step: a header that gcc lists as an input of a compile (and that is no
// file of the project) makes it out of date.  The check is a group of its
// own in the build log; the question's answers debug the old program (No),
// start nothing (Cancel) or build first (Yes); with "Build Before Debug"
// on the build runs without a question.
TEST_F(DebugSession, TheStartChecksTheProjectWithTheBuildEngineFirst)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  window_->setState(TolmWindow::Idle);
  const QString source = sample_ + "/debugio_main.c";
  const QString header = sample_ + "/local.h";
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n#include \"local.h\"\n");
    QFile h(header);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("/* local */\n");
  }
  // gcc names the header among the compile's inputs.
  const QString depends = toolOutput("arm-none-eabi-gcc", {"-MM", "-I" + sample_, source});
  ASSERT_TRUE(depends.contains("local.h")) << depends.toStdString();
  ASSERT_TRUE(window_->build(7, false, false));
  ASSERT_TRUE(QFileInfo::exists(elf_));

  QList<int> answers;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    questions << box.windowTitle() + ": " + box.text();
    return answers.isEmpty() ? int(TolmDialog::Yes) : answers.takeFirst();
  });
  auto rows = [this] {
    QStringList list;
    for (BuildLogItem *row : window_->buildLog()->topLevelItems())
      list << row->message() + "|" + row->status();
    return list;
  };
  auto touchHeader = [&] {
    const qint64 after = QFileInfo(elf_).lastModified().toSecsSinceEpoch() + 5;
    ASSERT_EQ(QProcess::execute("touch", {"-d", "@" + QString::number(after), header}), 0);
  };
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  const QString question = "Project System: The project 'hello_debugio' is out of date and needs to be built.\n\n"
                           "Build the project before debugging?";

  struct Case
  {
    const char *what;
    bool touch;
    bool buildFirst; // the "Build Before Debug" setting
    int answer;      // 0: no question expected
    bool starts, builds;
  } cases[] = {
    {"up to date", false, false, 0, true, false},
    {"out of date, debug the old program", true, false, TolmDialog::No, true, false},
    {"out of date, cancelled", false, false, TolmDialog::Cancel, false, false},
    {"out of date, built first", false, false, TolmDialog::Yes, true, true},
    {"built first without asking", true, true, 0, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    settings_->option("Environment/Build/Build Before Debug")->setValue(c.buildFirst ? "Yes" : "No");
    if (c.touch)
      touchHeader();
    const QDateTime built = QFileInfo(elf_).lastModified();
    questions.clear();
    answers.clear();
    if (c.answer)
      answers << c.answer;
    ASSERT_TRUE(start->isEnabled());
    start->trigger();
    if (c.starts) {
      ASSERT_TRUE(waitForStop()) << rows().join(" ; ").toStdString() << " " << questions.join("; ").toStdString();
      EXPECT_EQ(function(), "main");
    } else {
      QApplication::processEvents();
      EXPECT_EQ(window_->state(), TolmWindow::Idle);
    }
    EXPECT_EQ(questions, c.answer ? QStringList{question} : QStringList()) << questions.join("; ").toStdString();
    const QStringList log = rows();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QString("Checking project status|") +
                             (c.answer || c.buildFirst ? "Project out of date" : "Project up to date"))
      << log.join(" ; ").toStdString();
    bool complete = false;
    for (const QString &row : log)
      complete = complete || row.startsWith("Build complete|");
    EXPECT_EQ(complete, c.builds) << log.join(" ; ").toStdString();
    EXPECT_EQ(QFileInfo(elf_).lastModified() != built, c.builds);
    if (window_->state() != TolmWindow::Idle)
      window_->debugStopClicked();
    ASSERT_EQ(window_->state(), TolmWindow::Idle);
  }
}

// "Yes" to "Project out of date" builds the project the session is for,
// whichever project the Project Explorer has selected: with two projects
// that share an out-of-date file, the one debugged is built (its program
// changes) and the other, selected or active, is not.
TEST_F(DebugSession, YesToProjectOutOfDateBuildsTheProjectBeingDebugged)
{
  // The sample with its first project built in DebugIO too.
  copySample(MORVALEN_INSTALL_TREE "/samples/hello");
  ASSERT_FALSE(HasFatalFailure());
  {
    QFile file(sample_ + "/hello.kqp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString excluded = "<configuration Name=\"DebugIO\" build_exclude_from_build=\"Yes\" />";
    ASSERT_EQ(text.count(excluded), 1);
    text.remove(excluded);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
  }
  activate("hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  window_->setState(TolmWindow::Idle);
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *debugio = ProjectSystem::findProject(ps->solution(), "hello_debugio");
  ProjectElement *hello = ProjectSystem::findProject(ps->solution(), "hello");
  ASSERT_NE(debugio, nullptr);
  ASSERT_NE(hello, nullptr);
  ps->setLocalValue(hello, "build_toolchain_directory", "Common", MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  const QString debugioElf = ps->outputFileName(debugio, "DebugIO", true);
  const QString helloElf = ps->outputFileName(hello, "DebugIO", true);
  ASSERT_NE(debugioElf, helloElf);
  // Both programs built; stats.c is a file of both.
  for (ProjectElement *project : {hello, debugio}) {
    window_->setActiveProject(project);
    ASSERT_TRUE(window_->build(7, false, false));
  }
  ASSERT_TRUE(QFileInfo::exists(debugioElf));
  ASSERT_TRUE(QFileInfo::exists(helloElf));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  const QString shared = sample_ + "/stats.c";

  const struct
  {
    const char *what;
    const char *command;
    ProjectElement *active, *selected;
  } cases[] = {
    {"the active project started, the other selected", "Debug.StartActive", debugio, hello},
    {"the selected project started, the other active", "DebugStart", hello, debugio},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    window_->setActiveProject(c.active);
    explorer->setActiveProjectByName(ProjectSystem::nodeName(c.active));
    ProjectItem *row = explorer->itemOf(c.selected);
    ASSERT_NE(row, nullptr);
    explorer->tree()->setCurrentItem(row);
    ASSERT_EQ(window_->currentElement(), c.selected);
    const qint64 after = std::max(QFileInfo(debugioElf).lastModified().toSecsSinceEpoch(),
                                  QFileInfo(helloElf).lastModified().toSecsSinceEpoch()) + 5;
    ASSERT_EQ(QProcess::execute("touch", {"-d", "@" + QString::number(after), shared}), 0);
    const QDateTime debugioBuilt = QFileInfo(debugioElf).lastModified();
    const QDateTime helloBuilt = QFileInfo(helloElf).lastModified();
    questions.clear();
    QAction *start = command(c.command);
    ASSERT_NE(start, nullptr);
    window_->updateGUI();
    ASSERT_TRUE(start->isEnabled());
    start->trigger();
    ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
    EXPECT_EQ(questions, QStringList{"Project System: The project 'hello_debugio' is out of date and needs to be "
                                     "built.\n\nBuild the project before debugging?"});
    EXPECT_NE(QFileInfo(debugioElf).lastModified(), debugioBuilt);
    EXPECT_EQ(QFileInfo(helloElf).lastModified(), helloBuilt);
    EXPECT_EQ(function(), "main");
    window_->debugStopClicked();
    ASSERT_EQ(window_->state(), TolmWindow::Idle);
  }
}

// The load settings of the Debugging options: "Show Transcript On Load"
// shows the target's log (emptied) as a download starts, "Hide Transcript
// On Successful Load" puts the output window away once the program runs;
// the target label names the device and the target, and the last target
// once disconnected.
TEST_F(DebugSession, TheTargetTranscriptAndLabelFollowTheLoadSettings)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  window_->setState(TolmWindow::Idle);
  ASSERT_TRUE(window_->build(7, false, false));
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  auto *targetLog = qobject_cast<BuildLog *>(output->findLog("&Target"));
  ASSERT_NE(targetLog, nullptr);
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  QLabel *label = window_->statusItem("Show Target");
  ASSERT_NE(label, nullptr);

  const struct
  {
    bool show, hide;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.show) + std::to_string(c.hide));
    settings_->option("Debugging/Show Transcript On Load")->setValue(c.show ? "Yes" : "No");
    settings_->option("Debugging/Hide Transcript On Successful Load")->setValue(c.hide ? "Yes" : "No");
    // The transcript pane current, the output window shown unless the
    // setting is to show it.
    output->showLog("&Transcript");
    if (c.show)
      output->hideWindow();
    else
      output->showWindow();
    targetLog->addMessage("left from before", 0);
    start->trigger();
    ASSERT_TRUE(waitForStop()) << questions.join("; ").toStdString();
    EXPECT_EQ(function(), "main");
    QApplication::processEvents();
    // (Otherwise the window is as the Debug layout keeps it.)
    if (c.show)
      EXPECT_TRUE(output->isVisible());
    if (c.hide)
      EXPECT_FALSE(output->isVisible());
    EXPECT_EQ(output->isCurrentLog("&Target"), c.show);
    bool stale = false;
    for (BuildLogItem *row : targetLog->topLevelItems())
      stale = stale || row->message() == "left from before";
    EXPECT_EQ(stale, !c.show);
    TargetInterface *target = window_->targetInterface();
    ASSERT_NE(target, nullptr);
    const QString device = target->deviceType();
    EXPECT_EQ(label->text(), device.isEmpty() ? " " + target->interfaceName() + " "
                                              : " " + device + " on " + target->interfaceName() + " ");
    window_->debugStopClicked();
    ASSERT_EQ(window_->state(), TolmWindow::Idle);
  }
  const QString name = window_->targetInterface()->interfaceName();
  window_->connectTargetInterface(nullptr, false, nullptr, QString());
  EXPECT_EQ(label->text(), " Disconnected (" + name + ")");
}

namespace {
// The row of a top-level variable in a variable view, or null.
VariableViewItem *variableRow(VariableView *view, const QString &name)
{
  for (VariableViewItem *r : view->topLevelRows())
    if (r->text(VariableView::ExpressionColumn) == name)
      return r;
  return nullptr;
}

// Chooses Locate in Memory in the context menu of a variable's row.
void locateFromContextMenu(VariableView *view, VariableViewItem *row)
{
  view->setCurrentItem(row);
  const QPoint at = view->visualItemRect(row).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(view->viewport(), &event);
  TolmPopupMenu *menu = view->popupMenu();
  ASSERT_NE(menu, nullptr);
  QAction *locate = actionTitled(menu->actions(), "Locate in Memory");
  ASSERT_NE(locate, nullptr);
  ASSERT_TRUE(locate->isEnabled());
  menu->hide();
  locate->trigger();
  QCoreApplication::processEvents();
}
} // namespace

// Locate in Memory before any memory window has shown memory brings up
// Memory 1 at the variable's address; once the user has shown memory in
// another memory window, that one is the window the next locate goes to,
// and Memory 1 keeps what it showed.  Addresses and sizes as gdb gives them.
TEST_F(DebugSession, LocateInMemoryGoesToMemory1UntilAnotherMemoryWindowShowedMemory)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  ASSERT_NO_FATAL_FAILURE(openVarsShown());
  const QString source = sample_ + "/vars.c";
  auto *locals = window_->findChild<LocalsWindow *>();
  ASSERT_NE(locals, nullptr);
  // A debug layout without memory windows.
  window_->setPerspective("Debug");
  for (MemoryWindow *m : window_->findChildren<MemoryWindow *>())
    m->hideWindow();
  locals->showWindow();
  ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(runToMarker(d, source, "main-call"));
  locals->showWindow();
  QCoreApplication::processEvents();

  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(markerLine(source, "main-call"))});
  const QStringList names{"total", "a", "s"};
  QStringList steps;
  for (const QString &n : names)
    steps << QStringLiteral("print/x (unsigned)&%1").arg(n) << QStringLiteral("print sizeof(%1)").arg(n);
  config["steps"] = QJsonArray::fromStringList(steps);
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  const QJsonArray answers = result["steps"].toArray();
  ASSERT_EQ(answers.size(), steps.size() + 1) << QJsonDocument(result).toJson().toStdString();
  auto answer = [&](int i) { return answers[i + 1].toObject()["answer"].toString().section("= ", 1).trimmed(); };
  auto addressOf = [&](int k) { return answer(2 * k).toUInt(nullptr, 16); };
  auto sizeOf = [&](int k) { return answer(2 * k + 1).toUInt(); };

  auto *memory1 = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory1"));
  auto *memory3 = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory3"));
  ASSERT_NE(memory1, nullptr);
  ASSERT_NE(memory3, nullptr);
  // No memory window has been shown in this run.
  ASSERT_EQ(MemoryWindow::mostRecent(), nullptr) << MemoryWindow::mostRecent()->windowTitle().toStdString()
                                                 << " has shown memory";
  VariableView *view = locals->view();
  VariableViewItem *total = variableRow(view, "total");
  ASSERT_NE(total, nullptr);
  locateFromContextMenu(view, total);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(memory1->isVisible());
  EXPECT_EQ(memory1->address(), addressOf(0)) << answer(0).toStdString();
  EXPECT_EQ(memory1->size(), sizeOf(0)) << answer(1).toStdString();
  for (MemoryWindow *m : window_->findChildren<MemoryWindow *>())
    if (m != memory1)
      EXPECT_FALSE(m->isVisible()) << m->objectName().toStdString();

  // The user shows a's bytes in Memory 3 by typing its address.
  memory3->showWindow();
  auto *address3 = memory3->findChild<QLineEdit *>("memory-address-line-edit:flat");
  ASSERT_NE(address3, nullptr);
  address3->setText(QStringLiteral("0x%1").arg(addressOf(1), 0, 16));
  QTest::keyClick(address3, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(memory3->address(), addressOf(1));
  for (MemoryWindow *m : window_->findChildren<MemoryWindow *>())
    m->hideWindow();
  VariableViewItem *s = variableRow(view, "s");
  ASSERT_NE(s, nullptr);
  locateFromContextMenu(view, s);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(memory3->isVisible());
  EXPECT_FALSE(memory1->isVisible());
  EXPECT_EQ(memory3->address(), addressOf(2)) << answer(4).toStdString();
  EXPECT_EQ(memory3->size(), sizeOf(2)) << answer(5).toStdString();
  EXPECT_EQ(memory1->address(), addressOf(0));
  window_->debugStopClicked();
}

// Export as Text of the locals window opens a new editor named by the
// time of the export as "dd-MMM-yy hh-mm-ss.txt" (the C locale's month
// abbreviations, as date(1) writes them), nothing written to disk, with one
// line per row of the list: the columns lined up, so that every top-level
// row's value starts in the same place, and the values gdb gives.
TEST_F(DebugSession, ExportAsTextOfTheLocalsNamesTheEditorByTheTimeAndLinesUpTheColumns)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  SymbolicDebuggerInterface *d = nullptr;
  LocalsWindow *locals = nullptr;
  ASSERT_NO_FATAL_FAILURE(startVarsAt("main-call", d, &locals));
  const QString source = sample_ + "/vars.c";

  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(markerLine(source, "main-call"))});
  config["steps"] = QJsonArray::fromStringList({"print total", "print base"});
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  const QJsonArray answers = result["steps"].toArray();
  ASSERT_EQ(answers.size(), 3) << QJsonDocument(result).toJson().toStdString();
  const QString total = answers[1].toObject()["answer"].toString().section("= ", 1).trimmed();
  const QString base = answers[2].toObject()["answer"].toString().section("= ", 1).trimmed();

  VariableView *view = locals->view();
  ASSERT_NE(variableRow(view, "total"), nullptr);
  ASSERT_NE(variableRow(view, "base"), nullptr);
  int rows = 0;
  for (QTreeWidgetItemIterator it(view); *it; ++it)
    ++rows;
  QAction *exportText = actionNamed(locals->findChildren<QAction *>(), "RegistersExportAsText");
  ASSERT_NE(exportText, nullptr);
  EXPECT_EQ(exportText->text(), "Export as Text");
  const int editorsBefore = window_->codeEditors().size();
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  exportText->trigger();
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  QCoreApplication::processEvents();
  ASSERT_EQ(window_->codeEditors().size(), editorsBefore + 1);
  TolmCodeEdit *text = window_->codeEditors().last();
  // The names date(1) gives the seconds the export ran in.
  QStringList names;
  ASSERT_NO_FATAL_FAILURE(exportNames(before, after, names));
  EXPECT_TRUE(names.contains(text->windowTitle())) << text->windowTitle().toStdString() << " not in "
                                                   << names.join(", ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(TolmWindow::editorPath(text))) << TolmWindow::editorPath(text).toStdString();

  const QStringList lines = text->text().split('\n');
  EXPECT_EQ(lines.size(), rows) << text->text().toStdString();
  auto lineOf = [&lines](const QString &name) {
    for (const QString &l : lines)
      if (l.section(QLatin1Char(' '), 0, 0) == name)
        return l;
    return QString();
  };
  const QString totalLine = lineOf("total"), baseLine = lineOf("base");
  ASSERT_FALSE(totalLine.isEmpty()) << text->text().toStdString();
  ASSERT_FALSE(baseLine.isEmpty()) << text->text().toStdString();
  EXPECT_FALSE(totalLine.contains('\t')) << totalLine.toStdString();
  // The value column: after the padded name and four blanks.
  const QRegularExpression value("^(\\S+ +)(\\S+)");
  const QRegularExpressionMatch t = value.match(totalLine), b = value.match(baseLine);
  ASSERT_TRUE(t.hasMatch()) << totalLine.toStdString();
  ASSERT_TRUE(b.hasMatch()) << baseLine.toStdString();
  EXPECT_EQ(t.captured(2).toInt(nullptr, 0), total.toInt()) << totalLine.toStdString() << " gdb: " << total.toStdString();
  EXPECT_EQ(b.captured(2).toInt(nullptr, 0), base.toInt()) << baseLine.toStdString() << " gdb: " << base.toStdString();
  EXPECT_EQ(t.capturedStart(2), b.capturedStart(2)) << totalLine.toStdString() << " / " << baseLine.toStdString();
  EXPECT_GE(t.captured(1).size() - QStringLiteral("total").size(), 4) << totalLine.toStdString();
  window_->debugStopClicked();
}

// The Frame Buffer window of the Debug Windows menu draws target words as
// pixels: with the address of a table, width 2 and height 2 the picture
// shown holds the table's four words as gdb reads them, row by row, each
// word's low 24 bits its colour.  A width above 1280 is refused and leaves
// the picture until the next stop shows "Configuration error"; an address
// outside every memory range is reported and not read.  A change of the
// program's memory from a watch redraws the picture.  The session keeps
// the size and the address typed.
TEST_F(DebugSession, TheFrameBufferWindowDrawsTheWordsGdbReads)
{
  ASSERT_TRUE(haveReferenceTools()) << "qemu-system-arm and gdb-multiarch are needed";
  SymbolicDebuggerInterface *d = nullptr;
  ASSERT_NO_FATAL_FAILURE(startVarsAt("main-call", d));
  const QString source = sample_ + "/vars.c";
  QAction *show = command("ShowFrameBufferWindow");
  ASSERT_NE(show, nullptr);
  show->trigger();
  QCoreApplication::processEvents();
  auto *frame = window_->findChild<FrameBufferWindow *>();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->isVisible(); }, 30000));
  // With a target but nothing asked for yet.
  EXPECT_EQ(frame->statusText(), "Configuration error");

  QJsonObject config;
  config["breakpoints"] = QJsonArray::fromStringList({"vars.c:" + QString::number(markerLine(source, "main-call"))});
  config["steps"] = QJsonArray::fromStringList({"x/4xw &table"});
  config["expressions"] = QJsonArray();
  config["registers"] = QJsonArray::fromStringList({"pc"});
  const QJsonObject result = gdbSteps(elf_, config, root_.path());
  const QJsonArray answers = result["steps"].toArray();
  ASSERT_EQ(answers.size(), 2) << QJsonDocument(result).toJson().toStdString();
  const QRegularExpressionMatch words =
    QRegularExpression("0x[0-9a-f]+ <table>:\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)")
      .match(answers[1].toObject()["answer"].toString());
  ASSERT_TRUE(words.hasMatch()) << answers[1].toObject()["answer"].toString().toStdString();

  auto enter = [](QLineEdit *edit, const QString &text) {
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
  };
  frame->widthEdit()->setText("2");
  frame->heightEdit()->setText("2");
  enter(frame->addressEdit(), "&table");
  ASSERT_TRUE(frame->statusText().isEmpty()) << frame->statusText().toStdString();
  EXPECT_TRUE(frame->refreshButton()->isEnabled());
  // The picture the window shows.
  QImage shown;
  for (QLabel *label : frame->findChildren<QLabel *>())
    if (!label->pixmap().isNull() && label->pixmap().size() == QSize(2, 2))
      shown = label->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const uint32_t word = words.captured(i + 1).toUInt(nullptr, 16);
    EXPECT_EQ(shown.pixel(i % 2, i / 2) & 0xFFFFFFu, word & 0xFFFFFFu);
  }

  // Increment in the context menu of a watch of table[1]: the program's
  // memory changed, the picture follows.
  auto *watch = qobject_cast<WatchWindow *>(window_->dockWindow("Watch1"));
  ASSERT_NE(watch, nullptr);
  watch->showWindow();
  watch->addWatch("table[1]");
  watch->updateDisplay();
  QCoreApplication::processEvents();
  QTreeWidgetItem *watched = nullptr;
  for (int i = 0; i < watch->view()->topLevelItemCount(); ++i)
    if (watch->view()->topLevelItem(i)->text(0) == "table[1]")
      watched = watch->view()->topLevelItem(i);
  ASSERT_NE(watched, nullptr);
  watch->view()->setCurrentItem(watched);
  window_->activateWindow();
  watch->view()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([watch] { return QApplication::focusWidget() == watch->view(); }, 10000));
  {
    VariableView *view = watch->view();
    const QPoint at = view->visualItemRect(watched).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    TolmPopupMenu *menu = view->popupMenu();
    ASSERT_NE(menu, nullptr);
    QAction *increment = actionTitled(menu->actions(), "Increment");
    ASSERT_NE(increment, nullptr);
    menu->hide();
    increment->trigger();
  }
  QCoreApplication::processEvents();
  shown = QImage();
  for (QLabel *label : frame->findChildren<QLabel *>())
    if (!label->pixmap().isNull() && label->pixmap().size() == QSize(2, 2))
      shown = label->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.pixel(1, 0) & 0xFFFFFFu, (words.captured(2).toUInt(nullptr, 16) + 1) & 0xFFFFFFu) << watched->text(1).toStdString();
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFFu, words.captured(1).toUInt(nullptr, 16) & 0xFFFFFFu);

  // The session keeps what was typed, and gives it back.
  const QString session = root_.filePath("frame buffer.kqs");
  ASSERT_TRUE(window_->writeSessionFile(window_->sessionObjects(), session));
  {
    QFile file(session);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(&file)));
    QDomElement saved;
    const QDomNodeList all = document.elementsByTagName("FrameBufferWindow");
    for (int i = 0; i < all.size(); ++i)
      if (all.at(i).toElement().hasAttribute("bufferWidth"))
        saved = all.at(i).toElement();
    ASSERT_FALSE(saved.isNull()) << document.toString().toStdString();
    EXPECT_EQ(saved.attribute("bufferWidth"), "2");
    EXPECT_EQ(saved.attribute("bufferHeight"), "2");
    EXPECT_EQ(saved.attribute("addressText"), "&table");
  }
  frame->widthEdit()->setText("9");
  frame->heightEdit()->setText("9");
  frame->addressEdit()->clear();
  ASSERT_TRUE(window_->readSessionFile(window_->sessionObjects(), session));
  EXPECT_EQ(frame->widthEdit()->text(), "2");
  EXPECT_EQ(frame->heightEdit()->text(), "2");
  EXPECT_EQ(frame->addressEdit()->text(), "&table");

  // Too wide: refused, the picture stays until the next stop.
  enter(frame->widthEdit(), "1281");
  EXPECT_EQ(frame->bufferWidth(), -1);
  EXPECT_TRUE(frame->statusText().isEmpty()) << frame->statusText().toStdString();
  ASSERT_TRUE(runToMarker(d, source, "main-table2"));
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->statusText(), "Configuration error");
  enter(frame->widthEdit(), "1280");
  EXPECT_EQ(frame->bufferWidth(), 1280);

  // An address no memory range holds.
  questions.clear();
  frame->widthEdit()->setText("2");
  enter(frame->addressEdit(), "0xfffffff0");
  EXPECT_EQ(questions, QStringList{"Target System: Address 0xfffffff0 not in a valid memory range"});
  window_->debugStopClicked();
}
