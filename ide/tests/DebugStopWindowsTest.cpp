// The windows a user works with at a stop of the example program on the
// simulator: the target transcript of the load, the breakpoint dialogs,
// the locals of optimised code, the memory window's caret and the debug
// terminal after the program ended.  Expected values come from
// arm-none-eabi-readelf, objdump and gdb-multiarch.
#include "BreakpointDialogs.h"
#include "BreakpointEntry.h"
#include "BreakpointList.h"
#include "BreakpointWindow.h"
#include "BuildLog.h"
#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "IdeTestFixture.h"
#include "LocalsWindow.h"
#include "MemoryWindow.h"
#include "MemoryWindowView.h"
#include "OutputWindow.h"
#include "SimplePropertiesDialog.h"
#include "SymbolicDebuggerInterface.h"
#include "TargetIOServerWindow.h"
#include "TolmDockWindow.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmWindow.h"
#include "VariableView.h"
#include "VariableViewItem.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

class DebugStopWindows : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setLocationOpener(&opener_);
  }

  void TearDown() override { tearDownIde(); }

  // The example's program that writes through the debug I/O library
  // (built -O1), its window shown at 1400x900, stopped at main.
  void startHello()
  {
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
    ASSERT_EQ(function(), "main");
  }

  QString stats() const { return QFileInfo(sample_ + "/stats.c").absoluteFilePath(); }

  // The messages of the target log, in order.
  QStringList targetMessages()
  {
    auto *log = qobject_cast<BuildLog *>(window_->outputWindow()->findLog("&Target"));
    QStringList messages;
    if (log)
      for (BuildLogItem *row : log->topLevelItems())
        messages << row->message();
    return messages;
  }

  QStringList questions;
  RecordingOpener opener_;
};

// The lines of a source file that the line program of the ELF file has
// rows for, as arm-none-eabi-objdump --dwarf=decodedline prints them.
std::set<int> decodedLines(const QString &elf, const QString &file)
{
  std::set<int> lines;
  const QString out = toolOutput("arm-none-eabi-objdump", {"--dwarf=decodedline", elf});
  const QRegularExpression row("^(\\S+)\\s+(\\d+)\\s+0x[0-9a-f]+");
  for (const QString &text : out.split('\n')) {
    const auto m = row.match(text);
    if (m.hasMatch() && m.captured(1) == file)
      lines.insert(m.captured(2).toInt());
  }
  return lines;
}

} // namespace

// The load's transcript in the Target pane tells each section it programs
// and verifies once, and each section line names a section of the ELF file
// at its address and size as arm-none-eabi-readelf lists them.
TEST_F(DebugStopWindows, TheTargetTranscriptTellsEachSectionOnce)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  const QStringList messages = targetMessages();
  ASSERT_FALSE(messages.isEmpty());
  // readelf's sections: name -> (address, size).
  std::map<QString, std::pair<uint32_t, uint32_t>> sections;
  const QRegularExpression section("\\]\\s+(\\S+)\\s+\\S+\\s+([0-9a-f]{8})\\s+[0-9a-f]+\\s+([0-9a-f]+)\\s");
  for (const QString &text : toolOutput("arm-none-eabi-readelf", {"-S", "-W", elf_}).split('\n'))
    if (const auto m = section.match(text); m.hasMatch())
      sections[m.captured(1)] = {m.captured(2).toUInt(nullptr, 16), m.captured(3).toUInt(nullptr, 16)};
  const QRegularExpression named("^(Programming|Verifying) (\\d+) bytes of (\\.\\S+) addresses ([0-9a-f]{8}) -- ([0-9a-f]{8})$");
  int programmed = 0, verified = 0;
  for (const QString &m : messages) {
    if (!m.startsWith("Programming ") && !m.startsWith("Verifying "))
      continue;
    EXPECT_EQ(messages.count(m), 1) << m.toStdString() << "\n" << messages.join("\n").toStdString();
    (m.startsWith("Programming ") ? programmed : verified)++;
    if (const auto s = named.match(m); s.hasMatch()) {
      ASSERT_TRUE(sections.count(s.captured(3))) << m.toStdString();
      const auto [address, size] = sections[s.captured(3)];
      EXPECT_EQ(s.captured(4).toUInt(nullptr, 16), address) << m.toStdString();
      EXPECT_EQ(s.captured(2).toUInt(), size) << m.toStdString();
      EXPECT_EQ(s.captured(5).toUInt(nullptr, 16), address + size - 1) << m.toStdString();
    }
  }
  // "Verifying 'hello_debugio.elf' on ..." heads the sections verified.
  EXPECT_GE(programmed, 2) << messages.join("\n").toStdString();
  EXPECT_EQ(verified, programmed + 1) << messages.join("\n").toStdString();
  window_->debugStopClicked();
}

// Choosing stats.c in "Break at source line" offers each line that has
// code once, in line order: the lines objdump's decoded line table has
// rows for.
TEST_F(DebugStopWindows, TheBreakAtLineListHoldsEachLineWithCodeOnce)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  const std::set<int> reference = decodedLines(elf_, "stats.c");
  ASSERT_GT(reference.size(), 10u);
  QStringList offered;
  QString file;
  bool listed = false;
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    auto *dialog = qobject_cast<SourceCodeBreakpointDialog *>(d);
    if (!dialog)
      return int(QDialog::Rejected);
    for (QTreeWidgetItemIterator it(dialog->list()); *it; ++it)
      if (QFileInfo((*it)->text(0)).fileName() == "stats.c") {
        listed = true;
        file = (*it)->text(0);
        dialog->list()->setCurrentItem(*it);
        dialog->selectionChanged(*it);
      }
    for (int i = 0; i < dialog->lineCombo()->count(); ++i)
      offered << dialog->lineCombo()->itemText(i);
    return int(QDialog::Rejected);
  });
  QAction *newSource = window_->breakpointWindow()->findChild<QAction *>("BreakpointNewSourceCodeBreakpoint");
  ASSERT_NE(newSource, nullptr);
  newSource->trigger();
  BreakpointWindow::setDialogRunner(nullptr);
  ASSERT_TRUE(listed);
  ASSERT_GT(offered.size(), 5);
  // Each line once, ascending, and each one a line the table has rows for.
  int previous = 0;
  for (const QString &text : offered) {
    const int line = text.toInt();
    EXPECT_GT(line, previous) << offered.join(",").toStdString();
    EXPECT_TRUE(reference.count(line)) << line;
    previous = line;
  }
  // The lines are the debugger's own, only without the repeats.
  std::vector<int> all;
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  for (const QString &program : d->loadedFiles())
    d->linesWithCode(program, file, all);
  const std::set<int> distinct(all.begin(), all.end());
  ASSERT_GT(all.size(), distinct.size());
  QStringList expected;
  for (int line : distinct)
    expected << QString::number(line);
  EXPECT_EQ(offered, expected);
  window_->debugStopClicked();
}

namespace {
// gdb-multiarch's "info line file:N" for each line of the source: line ->
// the lowest address a place of the line with code starts at ("Line N of
// "file" starts at address A ..."); lines gdb finds no code for are absent.
std::map<int, uint32_t> gdbLinesWithCode(const QString &elf, const QString &source)
{
  std::map<int, uint32_t> lines;
  QFile f(source);
  if (!f.open(QIODevice::ReadOnly))
    return lines;
  const int count = int(f.readAll().count('\n'));
  const QString name = QFileInfo(source).fileName();
  QStringList arguments = {"-batch", "-nx"};
  for (int n = 1; n <= count; ++n)
    arguments << "-ex" << QStringLiteral("info line %1:%2").arg(name).arg(n);
  arguments << elf;
  const QRegularExpression starts("^Line (\\d+) of \"[^\"]+\" starts at address 0x([0-9a-f]+)");
  for (const QString &text : toolOutput("gdb-multiarch", arguments).split('\n'))
    if (const auto m = starts.match(text); m.hasMatch()) {
      const uint32_t address = m.captured(2).toUInt(nullptr, 16);
      auto [at, added] = lines.emplace(m.captured(1).toInt(), address);
      if (!added)
        at->second = std::min(at->second, address);
    }
  return lines;
}

// objdump's statement rows of one source file: line -> addresses.
std::map<int, std::set<uint32_t>> statementRows(const QString &elf, const QString &file)
{
  std::map<int, std::set<uint32_t>> rows;
  const QString out = toolOutput("arm-none-eabi-objdump", {"--dwarf=decodedline", elf});
  const QRegularExpression row("^(\\S+)\\s+(\\d+)\\s+0x([0-9a-f]+)\\s*(\\d*)\\s*x\\s*$");
  for (const QString &text : out.split('\n'))
    if (const auto m = row.match(text); m.hasMatch() && m.captured(1) == file)
      rows[m.captured(2).toInt()].insert(uint32_t(m.captured(3).toUInt(nullptr, 16)));
  return rows;
}
} // namespace

// "Break at source line" offers, for each source file of the program, the
// lines gdb-multiarch's "info line" finds code for, and the debugger places
// each where gdb does: the -O1 program of the DebugIO configuration and the
// -O0 one of Debug.  gdb merges a row into the row before it when both are
// of one line, keeping the earlier row's statement flag, so it finds no
// code for a loop body's first statement at -O1 (line 13 of
// debugio_main.c); such a line is offered too, at a statement row of its
// own in objdump's decoded line table.  No other line is offered.
TEST_F(DebugStopWindows, TheBreakAtLineListHoldsTheLinesGdbFindsCodeFor)
{
  struct Case
  {
    const char *project, *configuration;
    QStringList sources;
  };
  for (const Case &c : {Case{"hello_debugio", "DebugIO", {"stats.c", "debugio_main.c"}},
                        Case{"hello", "Debug", {"stats.c", "main.c"}}}) {
    SCOPED_TRACE(c.configuration);
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", c.project, c.configuration);
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    ASSERT_TRUE(startToStop()) << questions.join("; ").toStdString();
    ASSERT_EQ(function(), "main");
    SymbolicDebuggerInterface *debugger = window_->currentDebugger();
    ASSERT_NE(debugger, nullptr);
    for (const QString &name : c.sources) {
      SCOPED_TRACE(name.toStdString());
      const std::map<int, uint32_t> gdb = gdbLinesWithCode(elf_, sample_ + "/" + name);
      ASSERT_GT(gdb.size(), 5u);
      // The lines the dialog offers once the file is chosen in its list.
      QStringList offered;
      QString file;
      BreakpointWindow::setDialogRunner([&](QDialog *d) {
        auto *dialog = qobject_cast<SourceCodeBreakpointDialog *>(d);
        if (!dialog)
          return int(QDialog::Rejected);
        for (QTreeWidgetItemIterator it(dialog->list()); *it; ++it)
          if (QFileInfo((*it)->text(0)).fileName() == name) {
            file = (*it)->text(0);
            dialog->list()->setCurrentItem(*it);
            dialog->selectionChanged(*it);
          }
        for (int i = 0; i < dialog->lineCombo()->count(); ++i)
          offered << dialog->lineCombo()->itemText(i);
        return int(QDialog::Rejected);
      });
      QAction *newSource = window_->breakpointWindow()->findChild<QAction *>("BreakpointNewSourceCodeBreakpoint");
      ASSERT_NE(newSource, nullptr);
      newSource->trigger();
      BreakpointWindow::setDialogRunner(nullptr);
      ASSERT_FALSE(file.isEmpty());
      const std::map<int, std::set<uint32_t>> statements = statementRows(elf_, name);
      std::set<int> shown;
      int previous = 0;
      for (const QString &text : offered) {
        const int line = text.toInt();
        EXPECT_GT(line, previous) << offered.join(",").toStdString();
        previous = line;
        shown.insert(line);
        const uint32_t address = debugger->addressOfLine(QString(), file, line);
        if (auto at = gdb.find(line); at != gdb.end()) {
          EXPECT_EQ(address, at->second) << name.toStdString() << ":" << line;
        } else {
          const auto rows = statements.find(line);
          EXPECT_TRUE(rows != statements.end() && rows->second.count(address))
            << name.toStdString() << ":" << line << " is offered at 0x" << std::hex << address
            << ", not a statement row of objdump's table";
        }
      }
      for (const auto &[line, address] : gdb)
        EXPECT_TRUE(shown.count(line)) << name.toStdString() << ":" << line << " is not offered; "
                                       << offered.join(",").toStdString();
    }
    window_->debugStopClicked();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  }
}

// "Breakpoint Properties" opens, the first time, large enough to show
// every row of the entry's properties without scrolling, and within the
// screen.
TEST_F(DebugStopWindows, BreakpointPropertiesOpensShowingEveryRow)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  BreakpointWindow *breakpoints = window_->breakpointWindow();
  BreakpointEntry *entry = breakpoints->model()->setBreakpoint(Path(stats()), 19, BreakpointEnabled);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->state, BreakpointEnabled) << entry->reason.toStdString();
  breakpoints->selectEntry(entry);
  int rows = 0, hidden = 0;
  QString heading;
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    auto *dialog = qobject_cast<SimplePropertiesDialog *>(d);
    if (!dialog)
      return int(QDialog::Rejected);
    dialog->show();
    QTest::qWait(50);
    QCoreApplication::processEvents();
    heading = dialog->windowTitle();
    const QRect area = dialog->screen()->availableGeometry();
    EXPECT_TRUE(dialog->frameGeometry().top() >= area.top() && dialog->frameGeometry().bottom() <= area.bottom())
      << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " " << dialog->frameGeometry().width()
      << "x" << dialog->frameGeometry().height() << " on " << dialog->screen()->availableGeometry().width() << "x"
      << dialog->screen()->availableGeometry().height();
    for (TolmListView *grid : dialog->findChildren<TolmListView *>()) {
      if (!grid->isVisible())
        continue;
      for (QTreeWidgetItemIterator it(grid); *it; ++it) {
        ++rows;
        const QRect r = grid->visualItemRect(*it);
        if (r.isEmpty() || !grid->viewport()->rect().contains(r))
          ++hidden;
      }
    }
    dialog->grab().save(screensDirectory() + "/breakpoint-properties.png");
    dialog->reject();
    return int(QDialog::Rejected);
  });
  breakpoints->breakpointProperties();
  BreakpointWindow::setDialogRunner(nullptr);
  EXPECT_EQ(heading, "Breakpoint Properties");
  // The "Current" and "Persistent" groups with their rows.
  EXPECT_GT(rows, 10);
  EXPECT_EQ(hidden, 0) << rows << " rows";
  window_->debugStopClicked();
}

// When the program ends by itself the session ends and the window goes
// back to the Standard layout; the Debug Terminal, with what the program
// printed, is brought back from View > Debug Windows.
TEST_F(DebugStopWindows, TheDebugTerminalIsReachedFromTheViewMenuAfterTheProgramEnded)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  window_->debugGoClicked();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  EXPECT_EQ(window_->perspective(), "Standard");
  auto *terminal = window_->findChild<TargetIOServerWindow *>();
  ASSERT_NE(terminal, nullptr);
  terminal->hideWindow();
  QCoreApplication::processEvents();
  ASSERT_FALSE(terminal->isVisible());
  QMenu *view = nullptr;
  for (QAction *a : window_->menuBar()->actions())
    if (a->menu() && a->text().trimmed() == "&View")
      view = a->menu();
  ASSERT_NE(view, nullptr);
  emit view->aboutToShow();
  QAction *debugWindows = actionTitled(view->actions(), "Debug Windows");
  ASSERT_NE(debugWindows, nullptr);
  ASSERT_NE(debugWindows->menu(), nullptr);
  emit debugWindows->menu()->aboutToShow();
  QAction *show = actionTitled(debugWindows->menu()->actions(), "Debug Terminal");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->shortcut(), QKeySequence("Ctrl+Alt+D"));
  show->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(terminal->isVisible());
  EXPECT_TRUE(terminal->text().contains("exit status: 42")) << terminal->text().toStdString();
}

namespace {
// How many pixels of the rectangle differ between the two pictures, and
// how many of its border's.
std::pair<int, int> changedPixels(const QImage &a, const QImage &b, const QRect &r)
{
  int inside = 0, border = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++inside;
        if (x == r.left() || x == r.right() || y == r.top() || y == r.bottom())
          ++border;
      }
  return {inside, border};
}
} // namespace

// A click on a digit of a byte in Memory 1 puts the caret there at once: a
// block over the digit and an outline round the byte's character in the
// text pane, drawn so that drawing it again (the blink) gives back the
// picture without it.
TEST_F(DebugStopWindows, AClickInTheMemoryWindowShowsTheCaretAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  auto *memory = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory1"));
  ASSERT_NE(memory, nullptr);
  memory->showWindow();
  QCoreApplication::processEvents();
  memory->addressEdit()->setText("0x20000000");
  QTest::keyClick(memory->addressEdit(), Qt::Key_Return);
  MemoryWindowView *view = memory->view();
  ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasValues() && view->visibleLines() > 2; }, 30000));
  QApplication::setActiveWindow(window_);
  const int entry = view->columns() + 5;
  const QRect digit = view->cellRect(MemoryWindowView::DataPane, entry, 1);
  const QRect character = view->cellRect(MemoryWindowView::TextPane, entry);
  ASSERT_FALSE(digit.isEmpty());
  ASSERT_FALSE(character.isEmpty());
  const QImage before = view->grab().toImage();
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, digit.center());
  QCoreApplication::processEvents();
  EXPECT_EQ(view->cursorPane(), int(MemoryWindowView::DataPane));
  EXPECT_EQ(view->cursorEntry(), entry);
  EXPECT_EQ(view->cursorDigit(), 1);
  const QImage shown = view->grab().toImage();
  view->grab().save(screensDirectory() + "/memory-caret.png");
  const auto [block, blockBorder] = changedPixels(before, shown, digit);
  EXPECT_GT(block, digit.width() * digit.height() * 3 / 4) << block << " of the digit's pixels changed";
  const auto [box, boxBorder] = changedPixels(before, shown, character);
  EXPECT_GE(boxBorder, 2 * (character.width() + character.height()) - 4) << boxBorder << " of the outline";
  // The neighbouring digit keeps its picture.
  const QRect other = view->cellRect(MemoryWindowView::DataPane, entry, 0);
  EXPECT_EQ(changedPixels(before, shown, other).first, 0);
  // The blink takes the caret away and brings it back.
  view->blinkCursor();
  const QImage off = view->grab().toImage();
  EXPECT_EQ(changedPixels(before, off, digit).first, 0);
  EXPECT_EQ(changedPixels(before, off, character).first, 0);
  view->blinkCursor();
  EXPECT_EQ(changedPixels(shown, view->grab().toImage(), digit.united(character)).first, 0);
  window_->debugStopClicked();
}

namespace {
// What gdb-multiarch's "info scope *pc" says of each symbol of the scope
// at the address: name -> where it is there ("$r0", "2" for a constant),
// empty when no location of the symbol covers the address.
std::map<QString, QString> gdbScope(const QString &elf, uint32_t pc)
{
  std::map<QString, QString> scope;
  const QString out = toolOutput("gdb-multiarch", {"-batch", "-nx", "-ex", QStringLiteral("info scope *0x%1").arg(pc, 0, 16), elf});
  const QRegularExpression symbol("^Symbol (\\w+) is (.*)$"), range("Range 0x([0-9a-f]+)-0x([0-9a-f]+): (.*)$");
  QString current;
  auto place = [](const QString &text) {
    const QRegularExpressionMatch reg = QRegularExpression("a variable in (\\$\\w+)").match(text);
    if (reg.hasMatch())
      return reg.captured(1);
    const QRegularExpressionMatch constant = QRegularExpression("the constant (-?\\d+)").match(text);
    return constant.hasMatch() ? constant.captured(1) : QStringLiteral("?");
  };
  for (const QString &line : out.split('\n')) {
    if (const auto m = symbol.match(line); m.hasMatch()) {
      current = m.captured(1);
      scope[current] = m.captured(2).startsWith("multi-location") || m.captured(2).startsWith("optimized out")
                         ? QString()
                         : place(m.captured(2));
    } else if (const auto r = range.match(line); r.hasMatch() && !current.isEmpty()) {
      if (pc >= r.captured(1).toUInt(nullptr, 16) && pc < r.captured(2).toUInt(nullptr, 16))
        scope[current] = place(r.captured(3));
    }
  }
  return scope;
}
} // namespace

// At the breakpoint on "count += prime;" of the -O1 build the locals
// window lists every variable of the scope the way gdb-multiarch's
// "info scope" locates it at that pc.
TEST_F(DebugStopWindows, TheLocalsOfOptimisedCodeAreThoseGdbLocates)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  auto *locals = window_->findChild<LocalsWindow *>();
  ASSERT_NE(locals, nullptr);
  locals->showWindow();
  BreakpointEntry *entry = window_->breakpointWindow()->model()->setBreakpoint(Path(stats()), 19, BreakpointEnabled);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->state, BreakpointEnabled) << entry->reason.toStdString();
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  ASSERT_EQ(function(), "count_primes");
  locals->showWindow();
  QCoreApplication::processEvents();
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  // The rows shown against the places gdb gives at the pc of the stop.
  auto compare = [&](int line) {
    locals->showWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(window_->stopLine(), line);
    const uint32_t at = pc();
    const std::map<QString, QString> scope = gdbScope(elf_, at);
    ASSERT_TRUE(scope.count("limit") && scope.count("n") && scope.count("count") && scope.count("prime"))
      << scope.size();
    std::map<QString, uint32_t> shown;
    for (VariableViewItem *row : locals->view()->topLevelRows())
      shown[row->text(VariableView::ExpressionColumn)] = row->text(VariableView::ValueColumn).toUInt(nullptr, 0);
    std::map<QString, uint32_t> expected;
    for (const auto &[name, where] : scope) {
      if (where.isEmpty())
        continue;  // no location at this pc: not listed
      ASSERT_NE(where, "?") << name.toStdString();
      expected[name] = where.startsWith('$')
                         ? uint32_t(d->readRegister(d->frame(0), uint32_t(d->registerNumber(where.mid(1))), 4, true))
                         : where.toUInt();
    }
    EXPECT_EQ(shown, expected) << "at 0x" << QString::number(at, 16).toStdString();
    EXPECT_EQ(shown.count("limit") ? shown["limit"] : 0u, 100u);
    // In the inner loop gdb has a place for the loop variables.
    if (line != 19)
      EXPECT_TRUE(expected.count("n") && expected.count("d") && expected.count("count")) << expected.size();
  };
  // Three turns of the outer loop at "count += prime;".
  for (int stop = 0; stop < 3; ++stop) {
    SCOPED_TRACE(stop);
    if (stop > 0) {
      window_->debugGoClicked();
      ASSERT_TRUE(waitForStop());
    }
    ASSERT_NO_FATAL_FAILURE(compare(19));
  }
  // Inside the inner loop, at "if (n % d == 0)", where n, count and d
  // live in registers.
  window_->breakpointWindow()->model()->setBreakpoint(Path(stats()), 19, BreakpointDeleted);
  entry = window_->breakpointWindow()->model()->setBreakpoint(Path(stats()), 15, BreakpointEnabled);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->state, BreakpointEnabled) << entry->reason.toStdString();
  for (int stop = 0; stop < 2; ++stop) {
    SCOPED_TRACE(stop);
    window_->debugGoClicked();
    ASSERT_TRUE(waitForStop());
    ASSERT_NO_FATAL_FAILURE(compare(entry->line));
  }
  window_->debugStopClicked();
}

namespace {
// nm's address and size of a function.
std::pair<uint32_t, uint32_t> nmFunction(const QString &elf, const QString &name)
{
  for (const QString &line : toolOutput("arm-none-eabi-nm", {"-S", elf}).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() == 4 && f[3] == name)
      return {f[0].toUInt(nullptr, 16) & ~1u, f[1].toUInt(nullptr, 16)};
  }
  return {0, 0};
}
} // namespace

// The conditions a breakpoint takes are those of a data breakpoint: "Break
// on data breakpoint" with "calls == 2" and the trigger "Write" stops the
// run once, where the program writes 2 to calls (in weight_sum, by nm's
// addresses; count_primes wrote 1 before), and the run then goes on to the
// program's end without another stop.
TEST_F(DebugStopWindows, ADataBreakpointStopsOnlyWhereItsComparisonHolds)
{
  ASSERT_NO_FATAL_FAILURE(startHello());
  QStringList triggers;
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    auto *dialog = qobject_cast<ExpressionBreakpointDialog *>(d);
    if (!dialog || dialog->isFunction())
      return int(QDialog::Rejected);
    for (int i = 0; i < dialog->triggerCombo()->count(); ++i)
      triggers << dialog->triggerCombo()->itemText(i);
    dialog->edit()->setText("calls == 2");
    dialog->triggerCombo()->setCurrentText("Write");
    return int(QDialog::Accepted);
  });
  trigger("BreakpointNewDataBreakpoint");
  BreakpointWindow::setDialogRunner(nullptr);
  EXPECT_TRUE(triggers.contains("Write")) << triggers.join(",").toStdString();
  BreakpointEntry *entry = nullptr;
  for (BreakpointEntry *e : window_->breakpointWindow()->model()->entries())
    if (e->expression == "calls == 2")
      entry = e;
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->state, BreakpointEnabled) << entry->reason.toStdString();
  // calls by nm's address.
  uint32_t callsAddress = 0;
  for (const QString &line : toolOutput("arm-none-eabi-nm", {elf_}).split('\n'))
    if (line.endsWith(" calls"))
      callsAddress = line.section(' ', 0, 0).toUInt(nullptr, 16);
  ASSERT_NE(callsAddress, 0u);
  int stops = 0;
  uint32_t stoppedAt = 0, calls = 0;
  window_->debugGoClicked();
  for (;;) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() != TolmWindow::Running; }, 30000));
    if (window_->state() != TolmWindow::Stopped)
      break;
    ++stops;
    stoppedAt = pc();
    unsigned char bytes[4] = {};
    ASSERT_EQ(window_->currentDebugger()->readBytes(QString(), callsAddress, 4, bytes), 4u);
    calls = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    ASSERT_LT(stops, 5) << "stops again and again";
    window_->debugGoClicked();
  }
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(calls, 2u);
  const auto [weightSum, size] = nmFunction(elf_, "weight_sum");
  ASSERT_GT(size, 0u);
  EXPECT_TRUE(stoppedAt >= weightSum && stoppedAt <= weightSum + size)
    << std::hex << stoppedAt << " not in weight_sum at " << weightSum;
  EXPECT_EQ(window_->statusBar()->currentMessage(), "The program exited with status 42");
}
