// The trace statistics, the trace window and the execution profile window,
// over a scripted debugger and over the simulator's trace of the program.
#include "ArmProgram.h"
#include "ControlTestSupport.h"
#include "ExecutionCountWindow.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"
#include "TraceWindow.h"
#include "ProgressPicture.h"
#include "WidgetTestSupport.h"

#include "ARMTargetInterfaceRegisters.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QWidgetAction>
#include <QDomDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace ctltest;

namespace
{
// A debugger whose trace is a list the test gives.
class ScriptedTrace : public RecordingDebugger
{
public:
  // One scripted trace record; kind is a bit that the window's mask is tested against, and an
  // address of all ones stands for a record that has no code location.
  struct Entry
  {
    int kind;
    uint64_t timestamp;
    QString text;
    uint32_t address = 0xFFFFFFFFu;
  };
  std::vector<Entry> entries;
  bool enabled = true;
  // Index into entries of the next record to hand out; seekTrace() sets it and nextTraceEntry()
  // moves it on.
  int position = 0;
  // The index last asked for in seekTrace(), kept so that a test can check how the window turned
  // its start field into a position.
  int seeks = -1;
  // Zero or more replaces the counted total, so that a trace of many thousand entries can be
  // played without filling the list; -1 counts the real entries.
  int fakeTotal = -1;

  bool isTraceEnabled() override { return enabled; }
  void setTraceEnabled(bool on) override { enabled = on; }
  // Counts the entries whose kind shares a bit with the mask, unless fakeTotal overrides the
  // count.
  int traceEntryCount(uint32_t mask) override
  {
    if (fakeTotal >= 0)
      return fakeTotal;
    int n = 0;
    for (const Entry &e : entries)
      n += (uint32_t(e.kind) & mask) != 0;
    return n;
  }
  void seekTrace(uint32_t, int index) override
  {
    seeks = index;
    // With a faked total the requested index lies far past the end of the scripted list, so
    // reading starts at the first entry and only seeks remembers the request.
    position = fakeTotal >= 0 ? 0 : index;
  }
  // Walks forward from position to the next entry that the mask admits and returns false once the
  // list is used up. Entries filtered out are consumed too, so a later call does not meet them
  // again.
  bool nextTraceEntry(uint32_t mask, uint32_t &address, uint64_t &timestamp, QString &text, int &kind,
                      uint32_t &sequence) override
  {
    while (position < int(entries.size())) {
      const Entry &e = entries[size_t(position++)];
      if (!(uint32_t(e.kind) & mask))
        continue;
      address = e.address;
      timestamp = e.timestamp;
      text = e.text;
      kind = e.kind;
      // position has already moved on, so one is taken off. The number counts the unfiltered list:
      // "Overflow" keeps sequence 2 even when it is the single row shown.
      sequence = uint32_t(position - 1);
      return true;
    }
    return false;
  }
};

// Grid texts of the statistics panel, row by row.
QStringList panelRows(QMenu *menu)
{
  QStringList rows;
  for (QAction *a : menu->actions()) {
    // The panel's grid sits inside a widget action; a plain action contributes its own text as one
    // row.
    auto *w = qobject_cast<QWidgetAction *>(a);
    if (!w) {
      rows << a->text();
      continue;
    }
    auto *grid = qobject_cast<QGridLayout *>(w->defaultWidget()->layout());
    for (int r = 0; r < grid->rowCount(); ++r) {
      QStringList cells;
      // Grid cells may be empty, in which case itemAtPosition() gives null; labels and tool
      // buttons both count as text, other widgets are passed over.
      for (int c = 0; c < grid->columnCount(); ++c)
        if (QLayoutItem *item = grid->itemAtPosition(r, c)) {
          if (auto *l = qobject_cast<QLabel *>(item->widget()))
            cells << l->text();
          else if (auto *b = qobject_cast<QToolButton *>(item->widget()))
            cells << b->text();
        }
      if (!cells.isEmpty())
        rows << cells.join(' ');
    }
  }
  return rows;
}

// The ARM debugger with its trace switched on.
class TracingDebugger : public SarnelARMDebugger
{
public:
  using SarnelARMDebugger::SarnelARMDebugger;
  // Reports the trace as on whatever the settings say, so that the windows read the simulator's
  // records.
  bool isTraceEnabled() override { return true; }
};

// Swaps the session's debugger for a TracingDebugger on the same target and file set; call it
// before setting breakpoints or starting, since the old debugger object is destroyed here.
void useTracingDebugger(armref::Session &s, const QString &elf)
{
  const armref::Variant &v = cortexM3();
  // Destroys the old debugger before the new one is constructed. The assignment alone would build
  // the second one while the first still held the target.
  s.debugger.reset();
  s.debugger = std::make_unique<TracingDebugger>(&s.files, s.target.get(), nullptr, v.machine->architecture,
                                                 v.machine->coreType, false);
  // The new object starts without the symbols its predecessor had loaded.
  s.debugger->loadSymbols(elf, true);
}

// addr2line's function names of the addresses.
QStringList functionNames(const QString &elf, const std::vector<uint32_t> &addresses)
{
  QStringList arguments = {"-f", "-e", elf};
  for (uint32_t a : addresses)
    arguments << "0x" + QString::number(a, 16);
  QProcess p;
  p.start(QStandardPaths::findExecutable("arm-none-eabi-addr2line"), arguments);
  p.waitForFinished(60000);
  const QStringList lines = QString::fromLocal8Bit(p.readAll()).split('\n', Qt::SkipEmptyParts);
  QStringList names;
  // With -f the tool prints two lines for an address, the function and then file:line, so the even
  // lines are the names; an unpaired last line is dropped.
  for (int i = 0; i + 1 < lines.size(); i += 2)
    names << lines[i];
  return names;
}
} // namespace

// Feeds matched, unmatched and wrapped entry/exit pairs to the statistics and checks the durations
// returned and the records kept.
TEST(TraceStatistics, MinMaxMeanAndDeviation)
{
  TraceStatistics s;
  int item = 0;
  // Three visits of 10, 30 and 20 ticks: the mean is 60 / 3 = 20, and the squared distances 100 +
  // 100 + 0 give the 200 of the deviation below.
  for (uint32_t d : {10u, 30u, 20u}) {
    s.entered("SysTick entered", 1000);
    EXPECT_EQ(s.left("SysTick left", 1000 + d, &item), d);
  }
  // Entry and exit texts differ in their last word, yet both land in the record named by the
  // exception alone.
  const TraceStatistics::Record &r = s.records()["SysTick"];
  EXPECT_EQ(r.count, 3u);
  EXPECT_EQ(r.minimum, 10u);
  EXPECT_EQ(r.maximum, 30u);
  EXPECT_EQ(r.meanTicks(), 20u);
  EXPECT_EQ(r.deviation(), 9u) << "the population deviation sqrt(200/3) = 8.16, rounded up";
  // One exit: no deviation; an exit without its entry, or after an error
  // emptied the open entries, counts nothing.
  s.entered("PendSV", 5);
  s.left("PendSV", 9, &item);
  EXPECT_EQ(s.records()["PendSV"].deviation(), 0u);
  // No entry was seen for this name, so the duration is 0 and, as checked further down, no record
  // comes into being.
  EXPECT_EQ(s.left("SVCall", 50, &item), 0u);
  s.entered("PendSV", 100);
  // An error means that records may be lost, so the open entry at 100 must not be paired with the
  // exit at 120; the count stays at the one earlier visit.
  s.error();
  EXPECT_EQ(s.left("PendSV", 120, &item), 0u);
  EXPECT_EQ(s.records()["PendSV"].count, 1u);
  EXPECT_FALSE(s.records().contains("SVCall"));
  // The timer wraps: durations are modulo 2^32.
  s.entered("IRQ", 0xFFFFFFF0u);
  // The low 32 bits of the exit time are 0x10, and 0x10 - 0xFFFFFFF0 modulo 2^32 is 0x20.
  EXPECT_EQ(s.left("IRQ", 0x100000010ull, &item), 0x20u);
  EXPECT_EQ(groupedDecimal(53127), QStringLiteral("53,127"));
  EXPECT_EQ(groupedDecimal(999), QStringLiteral("999"));
  EXPECT_EQ(groupedDecimal(1234567), QStringLiteral("1,234,567"));
}

// Takes one window through listing, filtering, source lookup, session state, paging and the
// disabled state. The steps build on each other: button states and changes to the scripted
// debugger carry over.
TEST(TraceWindow, KindsPagesAndStatistics)
{
  application();
  ScriptedTrace d;
  // Three SysTick visits (100 to 110, 200 to 230, 300 to 320) are mixed with an error, a sample, a
  // sleep record and a text, so that each filter step below has something to hide.
  d.entries = {{0x8, 100, "SysTick entered"}, {0x10, 110, "SysTick left"},  {0x2, 0, "Overflow"},
               {0x1, 120, "PC 0x1a4"},         {0x8, 200, "SysTick entered"}, {0x10, 230, "SysTick left"},
               {0x8, 300, "SysTick entered"}, {0x10, 320, "SysTick left"},  {0x80, 400, "Sleeping"},
               {0x200, 500, "Hello"}};
  FakeHost host;
  host.debug(&d);
  TraceWindow window(&host);
  window.updateDisplay();
  EXPECT_EQ(window.listView()->topLevelItemCount(), 10);
  // The text "PC 0x1a4" is split over two columns, and the last column is the sequence number.
  EXPECT_EQ(window.rowTexts()[3], QStringLiteral("120 | PC | 0x1a4 |  |  | 3"));
  // An exit row shows the time since its entry, 110 - 100 = 10 ticks.
  EXPECT_EQ(window.rowTexts()[1], QStringLiteral("110 | 10 ticks | SysTick left |  |  | 1"));
  // The visits last 10, 30 and 20 ticks, which gives the same mean 20 and rounded-up deviation 9
  // as in the statistics test.
  EXPECT_EQ(panelRows(window.statisticsMenu()),
            QStringList({"Name Min Max Entries Mean SD", "SysTick 10 30 3 20 9"}));
  // Only the errors (a shift-click), then the exceptions back.
  QTest::mouseClick(window.kindButton(TraceWindow::Errors), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(window.kindMask(), 2u);
  EXPECT_FALSE(window.kindButton(TraceWindow::Exceptions)->isChecked());
  EXPECT_TRUE(window.kindButton(TraceWindow::Errors)->isChecked());
  // A timestamp of 0 leaves the time column empty.
  EXPECT_EQ(window.rowTexts(), QStringList({" |  | Overflow |  |  | 2"}));
  window.kindButton(TraceWindow::Exceptions)->click();
  // A plain click adds its kinds to the mask: 0x118 covers the entered bit 0x8 and the left bit
  // 0x10 beside the error bit 2.
  EXPECT_EQ(window.kindMask(), 2u | 0x118u);
  // One error and six SysTick rows.
  EXPECT_EQ(window.listView()->topLevelItemCount(), 7);
  // A row with an address shows its code.
  std::vector<uint32_t> located;
  QObject::connect(&window, &TraceWindow::locateAddress, [&](uint32_t a) { located.push_back(a); });
  // The address has to be in the script before the click, because the sample row is made from the
  // debugger's entry when the samples are switched on.
  d.entries[3].address = 0x1a4;
  window.kindButton(TraceWindow::Samples)->click();
  for (int i = 0; i < window.listView()->topLevelItemCount(); ++i)
    window.gotoSource(window.listView()->topLevelItem(i));
  // gotoSource() is called for each row, but the signal comes just for the one that has an
  // address.
  EXPECT_EQ(located, std::vector<uint32_t>({0x1a4}));
  // The session keeps the enabled flag.
  QDomDocument doc;
  QDomElement root = doc.createElement("TraceWindow");
  doc.appendChild(root);
  window.save(doc, root);
  // save() puts the flag in a Trace child element; the test then edits that element to play a
  // session stored with the trace off.
  EXPECT_EQ(root.firstChildElement("Trace").attribute("enabled"), QStringLiteral("Yes"));
  root.firstChildElement("Trace").setAttribute("enabled", "No");
  window.restore(root);
  EXPECT_FALSE(window.traceEnabledFlag());
  // restore() sets the window's own flag, and this call hands it to the debugger.
  window.applyTraceEnabled();
  EXPECT_FALSE(d.enabled);
  // Switched on again, since the paging check needs a window that reads entries.
  d.enabled = true;
  // A page from the end.
  d.fakeTotal = 53127;
  window.startField()->setText("-100");
  window.updateDisplay();
  // A negative start counts back from the end: 53127 - 100 = 53027.
  EXPECT_EQ(d.seeks, 53027);
  // Switched off in the debugger.
  d.enabled = false;
  window.updateDisplay();
  EXPECT_EQ(window.listView()->emptyText(), QStringLiteral("Trace disabled"));
  TolmPopupMenu menu;
  window.addPopupItems(&menu);
  // The lines below index the first action, so an empty menu has to end the test here.
  ASSERT_FALSE(menu.actions().isEmpty());
  EXPECT_FALSE(menu.actions()[0]->isChecked());
  // The first entry mirrors the debugger's state and toggles it.
  menu.actions()[0]->trigger();
  EXPECT_TRUE(d.enabled);
}

// Checks how address counts are summed into function rows, how the bars scale, and which calls may
// refresh or empty the list.
TEST(ExecutionCountWindow, FunctionTotalsAndBars)
{
  application();
  struct Counts : RecordingDebugger
  {
    // Four addresses in three functions: busy sums to 10, half to 5 and idle to 0, so the bars can
    // be checked at full, half and zero length.
    std::vector<std::pair<uint32_t, uint32_t>> records = {{0x100, 5}, {0x104, 5}, {0x200, 5}, {0x300, 0}};
    size_t next = 0;
    bool cleared = false;
    bool isTraceEnabled() override { return true; }
    // Rewinds the records, so that each update of the window reads them from the first one again.
    void beginExecutionCounts() override { next = 0; }
    bool nextExecutionCount(uint32_t &a, uint32_t &c, uint32_t &, QString &text) override
    {
      if (next >= records.size())
        return false;
      a = records[next].first;
      c = records[next++].second;
      text = QStringLiteral("nop");
      return true;
    }
    void clearExecutionCounts() override { cleared = true; }
    // Maps address ranges to names; the start is the address rounded down to 256 bytes, so 0x104
    // belongs to the function at 0x100.
    bool functionAt(uint32_t a, QString &name, uint32_t &start) override
    {
      name = a < 0x200 ? QStringLiteral("busy") : a < 0x300 ? QStringLiteral("half") : QStringLiteral("idle");
      start = a & ~0xFFu;
      return true;
    }
  } d;
  FakeHost host;
  host.debug(&d);
  ExecutionCountWindow window(&host);
  window.updateDisplay();
  TolmListView *list = window.listView();
  // The casts below need these three rows, hence an assertion that ends the test.
  ASSERT_EQ(list->topLevelItemCount(), 3);
  auto *busy = static_cast<TopLevelCountItem *>(list->topLevelItem(0));
  auto *half = static_cast<TopLevelCountItem *>(list->topLevelItem(1));
  auto *idle = static_cast<TopLevelCountItem *>(list->topLevelItem(2));
  EXPECT_EQ(busy->text(2), QStringLiteral("busy"));
  EXPECT_EQ(busy->text(0), QStringLiteral("10"));
  ASSERT_EQ(busy->childCount(), 2);
  EXPECT_EQ(static_cast<EListViewItem *>(busy->child(0))->address, 0x100u) << "addresses run upwards";
  // The largest total fills the bar, 5 of 10 gives about half of it, and a function that never ran
  // still keeps a bar of 2.
  EXPECT_EQ(busy->barWidth(104), 101);
  EXPECT_EQ(half->barWidth(104), 51);
  EXPECT_EQ(idle->barWidth(104), 2);
  std::vector<uint32_t> located;
  QObject::connect(&window, &ExecutionCountWindow::locateAddress, [&](uint32_t a) { located.push_back(a); });
  // A function row gives no address; its second child gives 0x104, the single one located.
  window.gotoSource(busy);
  window.gotoSource(busy->child(1));
  EXPECT_EQ(located, std::vector<uint32_t>({0x104}));
  // Auto refresh with the target stopped does not update.
  window.autoRefresh();
  EXPECT_TRUE(window.timer()->isActive());
  // With the records gone, an update would empty the list; the three rows that remain after the
  // timer call prove that none took place.
  d.records.clear();
  window.timerUpdate();
  EXPECT_EQ(list->topLevelItemCount(), 3);
  // Clearing empties the list and also has the debugger drop its own counts.
  window.clear();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_TRUE(d.cleared);
}

// Runs the test program twice to the same line. The first run counts instructions by stepping, the
// second lets the simulator count them, and the profile window must show the same numbers. The
// trace window is then checked against addr2line.
TEST(TraceAndProfileOverTheSimulator, TraceRingAndCountsOfASingleSteppedRun)
{
  application();
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc, qemu-system-arm or gdb-multiarch not found";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  const int stopLine = markLine("spin");
  // The independent count: each instruction address, one step at a time.
  std::map<uint32_t, uint32_t> stepped;
  uint32_t stop = 0;
  {
    // The session lives in its own block, so the first target is gone before the second run
    // creates its own.
    armref::Session s(cortexM3(), elf);
    ASSERT_FALSE(s.debugger->loadedFiles().isEmpty());
    stop = s.debugger->addressOfLine(s.debugger->loadedFiles().front(), programSource(), stopLine);
    ASSERT_NE(stop, SymbolicDebuggerInterface::noAddress);
    s.debugger->start(QString(), true);
    ARMTargetInterfaceRegisters *r = s.target->registers();
    // The step limit ends the loop if the program never reaches the line; the assertion after it
    // tells the two endings apart. Bit 0 of the program counter is masked so that the addresses
    // compare.
    for (int i = 0; i < 100000 && (r->readRegister(15) & ~1u) != stop; ++i) {
      const uint32_t pc = r->readRegister(15) & ~1u;
      uint8_t bytes[4] = {};
      // Read before the step, because afterwards the program counter has moved on. Four bytes
      // cover a 32-bit instruction, taken as two little-endian halfwords.
      ASSERT_TRUE(s.target->readMemory(pc, 4, bytes));
      const uint32_t low = bytes[0] | uint32_t(bytes[1]) << 8, high = bytes[2] | uint32_t(bytes[3]) << 8;
      // A conditional branch (16 or 32 bits) that falls through failed its
      // condition: not an execution.
      const bool narrow = (low & 0xF000) == 0xD000 && (low & 0x0E00) != 0x0E00;
      // The 32-bit form, where condition bits that start with 111 belong to other instructions and
      // are left out.
      const bool wide = (low & 0xF800) == 0xF000 && (high & 0xD000) == 0x8000 && (low & 0x0380) != 0x0380;
      s.target->step(0, 0);
      const uint32_t next = r->readRegister(15) & ~1u;
      // A branch not taken goes to the next instruction, 2 or 4 bytes on; anything else counts as
      // one execution of pc.
      if (!((narrow && next == pc + 2) || (wide && next == pc + 4)))
        ++stepped[pc];
    }
    ASSERT_EQ(r->readRegister(15) & ~1u, stop);
  }

  armref::Session s(cortexM3(), elf);
  useTracingDebugger(s, elf);
  s.target->setStepMode(1, 0);
  // Counting has to start from zero at the reset, or the totals would not match the stepped run.
  s.debugger->clearExecutionCounts();
  s.target->reset(true, false);
  // The same line as in the first run. The instruction at the stop address is executed in neither
  // run, so it appears in neither count.
  s.debugger->setLineBreakpoint(QString(), programSource(), stopLine, 0, false, 0, "Stop", QString());
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  FakeHost host;
  host.debug(s.debugger.get());

  QMainWindow main;
  auto *profile = new ExecutionCountWindow(&host, &main);
  main.setCentralWidget(profile);
  profile->updateDisplay();
  std::map<uint32_t, uint32_t> counted;
  for (int i = 0; i < profile->listView()->topLevelItemCount(); ++i) {
    QTreeWidgetItem *function = profile->listView()->topLevelItem(i);
    std::vector<uint32_t> addresses;
    for (int k = 0; k < function->childCount(); ++k) {
      auto *row = static_cast<EListViewItem *>(function->child(k));
      // Bit 0 is cleared to match the keys of the stepped map, and rows that share an address add
      // up.
      counted[row->address & ~1u] += uint32_t(row->count);
      addresses.push_back(row->address & ~1u);
    }
    // A function row holds the addresses addr2line puts in that function.
    const QStringList names = functionNames(elf, addresses);
    // The expected list repeats the function row's name once for each child, so one address under
    // the wrong function fails the comparison.
    EXPECT_EQ(names, QStringList(int(addresses.size()), function->text(2))) << function->text(2).toStdString();
  }
  // The maps must agree both ways: an address missing from the window fails, and so does an extra
  // one, even with a count of 0.
  EXPECT_EQ(counted, stepped);
  main.resize(640, 360);
  main.show();
  profile->listView()->expandItem(profile->listView()->topLevelItem(0));
  // Lets the layout and the expansion take effect before the window is grabbed.
  QApplication::processEvents();
  EXPECT_TRUE(main.grab().save(screens() + "/execution-profile-window.png"));

  // The trace ring: the instruction entries with their functions.
  QMainWindow traceMain;
  auto *trace = new TraceWindow(&host, &traceMain);
  traceMain.setCentralWidget(trace);
  // Starts forty entries before the end of the trace.
  trace->startField()->setText("-40");
  trace->updateDisplay();
  TolmListView *list = trace->listView();
  ASSERT_GT(list->topLevelItemCount(), 10);
  std::vector<uint32_t> addresses;
  QStringList symbols;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    auto *row = static_cast<TListViewItem *>(list->topLevelItem(i));
    // Rows without a code address have no function to compare, so they are left out of both lists.
    if (row->address == 0xFFFFFFFFu)
      continue;
    addresses.push_back(row->address & ~1u);
    symbols << row->text(4);
  }
  ASSERT_FALSE(addresses.empty());
  // The fifth column holds the function name, which must equal what addr2line says of the same
  // address.
  EXPECT_EQ(symbols, functionNames(elf, addresses));
  traceMain.resize(900, 420);
  traceMain.show();
  QApplication::processEvents();
  EXPECT_TRUE(traceMain.grab().save(screens() + "/trace-window.png"));
}

// Compares pixels of a half-done picture with those of an empty and a full one, then checks that a
// window reports a redraw only for a changed split.
TEST(ProgressPicture, TwoStylesJoinedAtTheFraction)
{
  application();
  int split = 0;
  const QImage half = ProgressPicture::make(QStringLiteral("Downloading 50%"), 0.5, &split);
  EXPECT_EQ(split, half.width() / 2);
  const QImage none = ProgressPicture::make(QStringLiteral("Downloading 50%"), 0.0);
  const QImage all = ProgressPicture::make(QStringLiteral("Downloading 50%"), 1.0);
  const int y = half.height() / 2;
  // Left of the split the first style, right of it the second.
  EXPECT_EQ(half.pixel(split / 4, 2 + 1), all.pixel(split / 4, 2 + 1));
  // Sampled at three quarters of the width, inside the part still to do.
  EXPECT_EQ(half.pixel(split + split / 2, y - 3), none.pixel(split + split / 2, y - 3));
  // The two styles must differ somewhere, or the comparisons above would hold for a picture
  // without a split.
  EXPECT_NE(all.pixel(half.width() / 2, 3), none.pixel(half.width() / 2, 3));
  // The windows redraw only when the split moves.
  FakeHost host;
  TraceWindow trace(&host);
  // (The split drawn last is kept for the process: a repeated run of this
  // test starts where the last one ended.)
  EXPECT_TRUE(trace.showProgress(QStringLiteral("Loading"), 0.1));
  EXPECT_TRUE(trace.showProgress(QStringLiteral("Loading"), 0.25));
  // The same fraction gives the same split, so nothing is redrawn.
  EXPECT_FALSE(trace.showProgress(QStringLiteral("Loading"), 0.25));
  // The picture takes the place of the list's empty text.
  EXPECT_FALSE(trace.listView()->emptyPixmap().isNull());
  ExecutionCountWindow profile(&host);
  EXPECT_TRUE(profile.showProgress(QStringLiteral("Loading"), 0.25)) << "each window keeps its own split";
  EXPECT_TRUE(profile.showProgress(QStringLiteral("Loading"), 0.75));
}
