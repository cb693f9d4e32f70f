/*
 * Tests the breakpoint list against a fake host and a debugger that records each call as text, so
 * no target or simulator is needed. Before host.debug is called, entries are just kept in the
 * list; afterwards, changes reach the debugger at once. Tests compare the recorded calls, the
 * entries' states and the visible rows. They cover the order of setting, refusals, source edits,
 * groups, exceptions, stops, saved sessions and file names.
 */
#include "BreakpointList.h"
#include "ControlTestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A name for matching and display; the tests that use it need no such file on disk.
const Path mainFile(QStringLiteral("/work/src/main.c"));

QStringList texts(const BreakpointList &list)
{
  QStringList rows;
  for (BreakpointGroup *g : list.orderedGroups()) {
    if (g->hidden)
      continue;
    rows << g->name;
    for (const auto &e : g->entries)
      rows << QStringLiteral("  %1 [%2]").arg(e->columnText()).arg(e->state);
  }
  return rows;
}

// The list is declared last because it takes the host's address, and so that it is destroyed
// first, while the host and the debugger that its entries refer to still exist.
class BreakpointListTest : public ::testing::Test
{
protected:
  FakeHost host;
  RecordingDebugger debugger;
  BreakpointList list{&host};

  // The hardware fields are written after setBreakpoint. With a debugger attached the breakpoint
  // has already gone out by then, so tests that care about hardware call this before host.debug.
  BreakpointEntry *line(int n, bool hw = false, const QString &unit = QString())
  {
    BreakpointEntry *e = list.setBreakpoint(mainFile, n, BreakpointEnabled);
    e->useHardware = hw;
    e->hardwareBreakpoint = unit;
    return e;
  }
};
} // namespace

TEST_F(BreakpointListTest, HardwareUnitsFirstThenAnyHardwareThenSoftware)
{
  // Added in mixed order on purpose of the check below: position in the list must not decide which
  // kind is set first.
  line(10);
  line(11, true);
  line(12, true, QStringLiteral("Comparator 1"));
  line(13);
  line(14, true, QStringLiteral("Comparator 2"));
  line(15, true);
  host.debug(&debugger);
  // All six entries stay enabled through the three passes, so the sum is 6 + 6 + 6 = 18.
  EXPECT_EQ(list.setBreakpoints(), 3 * 6 - 2 - 0 - 0 + 2 - 0) << "the three passes' counts of enabled entries";
  // Entries that name a comparator go first, since one that accepts any hardware could otherwise
  // take the unit they need. Within a pass the order of the list holds: 12, 14, then 11, 15, then
  // 10, 13.
  EXPECT_EQ(debugger.calls, QStringList({"line main.c:12 hw Comparator 1", "line main.c:14 hw Comparator 2",
                                         "line main.c:11 hw", "line main.c:15 hw", "line main.c:10",
                                         "line main.c:13"}));
  // Set again: the live breakpoints are refreshed, not set twice.
  debugger.calls.clear();
  list.setBreakpoints();
  EXPECT_TRUE(debugger.calls.isEmpty()) << debugger.calls.join(", ").toStdString();
}

TEST_F(BreakpointListTest, EnabledCountsAreSummedOverThePasses)
{
  // Each pass counts every entry in state 2, set yet or not: the refused
  // one counts until pass 3 reaches it.
  line(10);
  line(11, true);
  line(12, true, QStringLiteral("Unit"));
  debugger.refuse[13] = QStringLiteral("No code for breakpoint");
  line(13);
  host.debug(&debugger);
  EXPECT_EQ(list.setBreakpoints(), 4 + 4 + 3);
  host.debuggerObject = nullptr;
  host.currentState = DebugWindowHost::Idle;
  BreakpointList empty(&host);
  // No debugger and no entries: the passes have nothing to count.
  EXPECT_EQ(empty.setBreakpoints(), 0);
}

TEST_F(BreakpointListTest, RefusedBreakpointFailsWithTheDebuggersReason)
{
  // Attached before any entry is made, so line() sends the breakpoint at once and a refusal shows
  // in the state right away.
  host.debug(&debugger);
  debugger.refuse[20] = QStringLiteral("Not enough hardware breakpoints");
  BreakpointEntry *e = line(20);
  EXPECT_EQ(e->state, BreakpointFailed);
  EXPECT_EQ(e->reason, QStringLiteral("Not enough hardware breakpoints"));
  QString tip;
  // The description of a failed breakpoint is the debugger's reason, unchanged.
  ASSERT_TRUE(list.breakpointDescription(mainFile, 20, tip));
  EXPECT_EQ(tip, e->reason);
  // A breakpoint that comes back not set fails too.
  debugger.unset.insert(21);
  BreakpointEntry *f = line(21);
  EXPECT_EQ(f->state, BreakpointFailed);
  // No refusal text exists in this case, so the list has to supply a reason of its own.
  EXPECT_FALSE(f->reason.isEmpty());
  // Toggling the enable of a failed entry disables it.
  list.changeState(e, BreakpointDisabled);
  EXPECT_EQ(e->state, BreakpointDisabled);
  // Enabled again once the debugger can: the reason goes.
  debugger.refuse.clear();
  list.changeState(e, BreakpointEnabled);
  EXPECT_EQ(e->state, BreakpointEnabled);
  EXPECT_TRUE(e->reason.isEmpty());
  // An entry with neither file nor expression fails while debugging.
  BreakpointEntry *nothing = list.addEntry(std::make_unique<BreakpointEntry>(true));
  // With nothing to set, the entry must not be left looking enabled.
  list.changeState(nothing, BreakpointEnabled);
  EXPECT_EQ(nothing->state, BreakpointFailed);
}

// A negative delta removes the lines from at up to at - delta - 1 and moves later ones up; a
// positive one moves at and everything after it down. Lines before at stay.
TEST_F(BreakpointListTest, LineEditsMoveAndRemoveEntries)
{
  struct Case
  {
    int at, delta;
    std::vector<int> before, after;
  };
  const Case cases[] = {
      {10, -3, {9, 10, 11, 12, 13, 15}, {9, 10, 12}},
      {5, 2, {4, 5, 9}, {4, 7, 11}},
      {1, 0, {1, 2}, {1, 2}},
      {3, -1, {3}, {}},
  };
  for (const Case &c : cases) {
    // A new list for each row, so entries of the previous case can't shift the result.
    BreakpointList l(&host);
    for (int n : c.before)
      l.setBreakpoint(mainFile, n, BreakpointEnabled);
    l.setBreakpoint(Path(QStringLiteral("/work/src/other.c")), 11, BreakpointEnabled);
    l.editorLinesChanged(mainFile, c.at, c.delta);
    std::vector<int> lines;
    for (BreakpointEntry *e : l.entries())
      if (e->file == mainFile)
        lines.push_back(e->line);
    EXPECT_EQ(lines, c.after) << "at " << c.at << " delta " << c.delta;
    EXPECT_NE(l.findEntry(Path(QStringLiteral("/work/src/other.c")), 11), nullptr);
  }
}

TEST_F(BreakpointListTest, RemovedLinesTakeTheirTargetBreakpointsWithThem)
{
  host.debug(&debugger);
  line(10);
  line(11);
  line(15);
  // Forgets the three calls that set the breakpoints, leaving what the edit itself causes.
  debugger.calls.clear();
  list.editorLinesChanged(mainFile, 10, -3);
  // Deleted on the target at once, and the deleted list keeps them so that
  // the next setBreakpoints leaves nothing behind.
  EXPECT_EQ(debugger.calls, QStringList({"delete 1", "delete 2"}));
  EXPECT_EQ(list.deletedEntries().size(), 2u);
  debugger.calls.clear();
  list.setBreakpoints();
  EXPECT_TRUE(debugger.calls.isEmpty()) << debugger.calls.join(", ").toStdString();
  ASSERT_EQ(list.entries().size(), 1u);
  EXPECT_EQ(list.entries()[0]->line, 12);
  // made[2] is the third breakpoint created. The moved entry still holds it: the edit changes the
  // line in the list and doesn't set the breakpoint again on the target.
  EXPECT_EQ(list.entries()[0]->liveBreakpoint(&debugger), debugger.made[2].get());
}

TEST_F(BreakpointListTest, ToggleDeletesAndMakesInTheActiveGroup)
{
  // The default group exists from the start but is hidden, so an untouched list has no rows.
  EXPECT_TRUE(texts(list).isEmpty());
  list.toggleBreakpoint(mainFile, 7);
  EXPECT_EQ(texts(list), QStringList({"Breakpoints", "  main.c, line 7 [2]"}));
  // The same call on a line that already has an entry deletes it.
  list.toggleBreakpoint(mainFile, 7);
  EXPECT_TRUE(texts(list).isEmpty()) << "the default group hides while empty";
  list.setActiveGroup(list.createGroup(QStringLiteral("Motor")));
  list.toggleBreakpoint(mainFile, 7);
  // The new entry goes into Motor because that group was made active; creating a group is not
  // enough.
  EXPECT_EQ(texts(list), QStringList({"Motor", "  main.c, line 7 [2]"}));
  // Deleting the active group: the default group receives the next one.
  list.deleteGroup(list.findGroup(QStringLiteral("Motor")));
  list.toggleBreakpoint(mainFile, 8);
  EXPECT_EQ(texts(list), QStringList({"Breakpoints", "  main.c, line 8 [2]"}));
  // Starts as true so that the check below proves the call writes the flag, even when the answer
  // is false.
  bool trace = true;
  EXPECT_EQ(list.breakpointState(mainFile, 8, trace), BreakpointEnabled);
  EXPECT_FALSE(trace);
  // A line without an entry reads as BreakpointDeleted, so callers need no separate value for
  // "none".
  EXPECT_EQ(list.breakpointState(mainFile, 9, trace), BreakpointDeleted);
  // The trace flag is derived from the entry's action and is separate from the state, which stays
  // enabled.
  list.findEntry(mainFile, 8)->action = QStringLiteral("Trace Include");
  EXPECT_EQ(list.breakpointState(mainFile, 8, trace), BreakpointEnabled);
  EXPECT_TRUE(trace);
}

TEST_F(BreakpointListTest, ExceptionsFollowTheDebuggerAndSortLast)
{
  line(3);
  host.debug(&debugger);
  // Fills the exception group from what the debugger offers; HardFault arrives enabled, the other
  // two disabled.
  list.updateExceptions();
  EXPECT_EQ(texts(list), QStringList({"Breakpoints", "  main.c, line 3 [2]", "V7M Exceptions", "  HardFault [2]",
                                      "  BusFault [3]", "  Reset [3]"}));
  EXPECT_EQ(list.exceptionSet(), QStringList({"HardFault"}));
  list.createGroup(QStringLiteral("Later"));
  list.addBreakpoint(Path(), -1, QStringLiteral("main"));
  // The group made after the exceptions still sorts before them.
  EXPECT_EQ(list.orderedGroups().back()->name, QStringLiteral("V7M Exceptions"));
  BreakpointEntry *bus = list.findExpressionEntry(QStringLiteral("BusFault"));
  list.changeState(bus, BreakpointEnabled);
  // Enabling the row has to reach the debugger as well as the list.
  EXPECT_TRUE(debugger.exceptions[QStringLiteral("BusFault")]);
  // The set holds the names of the enabled exceptions, here in the order of the rows.
  EXPECT_EQ(list.exceptionSet(), QStringList({"HardFault", "BusFault"}));
  list.changeState(list.findExpressionEntry(QStringLiteral("HardFault")), BreakpointDisabled);
  EXPECT_FALSE(debugger.exceptions[QStringLiteral("HardFault")]);
  // Not debugging: deleting everything takes the exception rows too.
  host.currentState = DebugWindowHost::Idle;
  list.setAllStates(BreakpointDeleted);
  EXPECT_EQ(texts(list), QStringList({"Later", "V7M Exceptions"})) << "user groups stay; the default one hides";
  host.currentState = DebugWindowHost::Stopped;
  list.updateExceptions();
  // The rows come back with the choices made before they were deleted: HardFault off and BusFault
  // on, not the states they first arrived with.
  EXPECT_EQ(texts(list), QStringList({"Later", "V7M Exceptions", "  HardFault [3]", "  BusFault [2]", "  Reset [3]"}));
}

TEST_F(BreakpointListTest, TheStopMarksTheEntryOfTheBreakpointHit)
{
  host.debug(&debugger);
  line(3);
  BreakpointEntry *four = line(4);
  // The debugger reports a stop by its own breakpoint objects. The list finds the entry by
  // comparing them with each entry's live breakpoint.
  debugger.stoppedAt = {four->liveBreakpoint(&debugger)};
  EXPECT_EQ(list.showCurrentBreakpoint(), four);
  EXPECT_TRUE(four->current);
  // The entry itself stays in the list; what goes is its mark and its tie to the debugger's
  // object, which must not be used once debugging has ended.
  list.forgetDebuggerBreakpoints(false);
  EXPECT_FALSE(four->current);
  EXPECT_EQ(four->liveBreakpoint(&debugger), nullptr);
  // With the setting on, the disassembly breakpoints go when debugging stops.
  list.setBreakpoint(Path(BreakpointEntry::disassemblyFile()), -1, QStringLiteral("0x1a4"), BreakpointEnabled);
  // Puts an entry on the deleted list, so the check below can show that forgetting the debugger's
  // breakpoints empties that list too.
  list.changeState(list.findEntry(mainFile, 3), BreakpointDeleted);
  list.forgetDebuggerBreakpoints(false);
  EXPECT_NE(list.findExpressionEntry(QStringLiteral("0x1a4")), nullptr);
  EXPECT_TRUE(list.deletedEntries().empty());
  list.forgetDebuggerBreakpoints(true);
  EXPECT_EQ(list.findExpressionEntry(QStringLiteral("0x1a4")), nullptr);
  EXPECT_EQ(list.entries().size(), 1u);
  bool trace = true;
  EXPECT_EQ(list.expressionBreakpointState(QStringLiteral("0x1a4"), trace), BreakpointDeleted);
  list.removeAll();
  EXPECT_TRUE(list.entries().empty());
  // The default group is still there as the active one, so the next breakpoint has somewhere to
  // go.
  EXPECT_EQ(list.activeGroup()->name, QStringLiteral("Breakpoints"));
}

TEST_F(BreakpointListTest, ReapplyReplacesTheEntryTheDebuggerHolds)
{
  host.debug(&debugger);
  BreakpointEntry *e = line(30);
  // Writing the field changes the entry and nothing on the target; the recorded calls below show
  // no call for it until reapply.
  e->ignoreCount = 4;
  // The result is a different object, so code that holds the old pointer has to switch to the
  // returned one.
  BreakpointEntry *copy = list.reapply(e);
  EXPECT_NE(copy, e);
  // The replacement is set with its count before the old breakpoint is deleted.
  EXPECT_EQ(debugger.calls, QStringList({"line main.c:30", "line main.c:30 count 4", "delete 1"}));
  ASSERT_EQ(list.entries().size(), 1u);
  EXPECT_EQ(list.entries()[0]->ignoreCount, 4);
}

TEST_F(BreakpointListTest, SessionRoundTripKeepsEverythingWithRelativeNames)
{
  QTemporaryDir dir;
  // A path is enough here, as the names are made relative to it by their text; the project
  // directory is not created.
  const QString session = dir.path() + "/project";
  const Path inside(session + "/src/main.c");
  // The entries below differ in kind so that each saved field has a value other than its default
  // somewhere: count, hardware unit, action, trigger, disabled state, function flag and group.
  BreakpointEntry *a = list.setBreakpoint(inside, 12, BreakpointEnabled);
  a->ignoreCount = 3;
  a->useHardware = true;
  a->hardwareBreakpoint = QStringLiteral("Comparator 2");
  a->action = QStringLiteral("Trace Include");
  list.setActiveGroup(list.createGroup(QStringLiteral("Motor")));
  // An entry without a file, with line -1, is identified by its expression.
  BreakpointEntry *b = list.addBreakpoint(Path(), -1, QStringLiteral("counter"));
  b->trigger = QStringLiteral("Write");
  list.changeState(b, BreakpointDisabled);
  BreakpointEntry *f = list.addBreakpoint(Path(), -1, QStringLiteral("level4"));
  f->functionBreakpoint = true;
  list.addBreakpoint(Path(QStringLiteral("disassembly")), -1, QStringLiteral("0x1a4"));
  list.setBreakpoint(Path(QStringLiteral("/elsewhere/lib.c")), 5, BreakpointEnabled);

  QDomDocument doc;
  QDomElement root = doc.createElement(QStringLiteral("session"));
  doc.appendChild(root);
  QDomElement element = doc.createElement(QStringLiteral("Breakpoints"));
  root.appendChild(element);
  list.save(doc, element, session);
  const QDomElement first = element.firstChildElement();
  // The file lies below the session directory, so "/src/main.c" under it is saved as "src/main.c"
  // and a moved project still finds its breakpoints.
  EXPECT_EQ(first.attribute("filename"), QStringLiteral("src/main.c"));
  EXPECT_EQ(first.attribute("counter"), QStringLiteral("3"));
  EXPECT_EQ(first.attribute("useHWbreakpoint"), QStringLiteral("true"));
  EXPECT_EQ(first.attribute("type"), QStringLiteral("Breakpoint"));

  BreakpointList back(&host);
  back.restore(element, session);
  // Compares groups, order, column texts and states in one step; the loop then checks the fields
  // the rows don't spell out.
  EXPECT_EQ(texts(back), texts(list));
  const std::vector<BreakpointEntry *> was = list.entries(), now = back.entries();
  // Has to stop the test on a mismatch, since the loop indexes both vectors with one counter.
  ASSERT_EQ(was.size(), now.size());
  for (size_t i = 0; i < was.size(); ++i) {
    EXPECT_EQ(now[i]->file, was[i]->file) << i;
    EXPECT_EQ(now[i]->line, was[i]->line);
    EXPECT_EQ(now[i]->state, was[i]->state);
    EXPECT_EQ(now[i]->ignoreCount, was[i]->ignoreCount);
    EXPECT_EQ(now[i]->useHardware, was[i]->useHardware);
    EXPECT_EQ(now[i]->hardwareBreakpoint, was[i]->hardwareBreakpoint);
    EXPECT_EQ(now[i]->action, was[i]->action);
    EXPECT_EQ(now[i]->trigger, was[i]->trigger);
    EXPECT_EQ(now[i]->functionBreakpoint, was[i]->functionBreakpoint);
    EXPECT_EQ(now[i]->group->name, was[i]->group->name);
  }
  // Motor was active when the list was saved. The active group is not carried over, so a restored
  // list begins with the default one.
  EXPECT_EQ(back.activeGroup()->name, QStringLiteral("Breakpoints"));
}

TEST_F(BreakpointListTest, SessionReadingSkipsDeletedAndExceptionEntries)
{
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QStringLiteral(
      "<Breakpoints>"
      "<BreakpointListItem group=\"Breakpoints\" state=\"1\" filename=\"/a.c\" line=\"1\" type=\"Breakpoint\"/>"
      "<BreakpointListItem group=\"V7M Exceptions\" state=\"2\" expression=\"HardFault\" type=\"Exception\"/>"
      "<BreakpointListItem group=\"Mine\" state=\"3\" filename=\"/a.c\" line=\"9\" trigger=\"Default\"/>"
      "<BreakpointListItem group=\"Mine\" filename=\"/a.c\" line=\"10\"/>"
      "<Unknown/>"
      "<Exceptions set=\"HardFault;;BusFault\"/>"
      "</Breakpoints>")));
  BreakpointList back(&host);
  back.restore(doc.documentElement(), QStringLiteral("/work"));
  // The entry with state 1 (deleted) and the one of type Exception are skipped, as is the unknown
  // element. A missing state attribute is read as 0, and both remaining entries share the group
  // "Mine".
  EXPECT_EQ(texts(back), QStringList({"Mine", "  a.c, line 9 [3]", "  a.c, line 10 [0]"}));
  // The text "Default" in a session is read as no trigger, the same form an entry from the dialog
  // has.
  EXPECT_TRUE(back.entries()[0]->trigger.isEmpty());
  // The empty part between the two semicolons is dropped. The names are kept although no debugger
  // has listed its exceptions yet.
  EXPECT_EQ(back.exceptionSet(), QStringList({"HardFault", "BusFault"}));
}

TEST_F(BreakpointListTest, AnEntryIsFoundByAnyNameOfItsFile)
{
  // A real file reached by a link and by ".." as well as by its own path.
  QTemporaryDir dir;
  // The directory and file really exist because a link can be followed only on disk.
  QDir().mkpath(dir.filePath("src"));
  QFile file(dir.filePath("src/main.c"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("int main(void) { return 0; }\n");
  file.close();
  // Links the directory, not the file, so the differing part lies in the middle of the path.
  ASSERT_TRUE(QFile::link(dir.filePath("src"), dir.filePath("linked")));
  const Path own(dir.filePath("src/main.c"));
  const struct
  {
    Path made;
    const char *how;
  } rows[] = {{Path(dir.filePath("linked/main.c")), "through a link"},
              {Path(dir.filePath("src/../src/main.c")), "with .."},
              {Path(QStringLiteral("main.c")), "by its name alone"},
              {Path(QStringLiteral("src/main.c")), "relative"}};
  // Each round deletes the entry it made, so the next name starts with an empty list and can't
  // match a leftover.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.how);
    BreakpointEntry *made = list.setBreakpoint(row.made, 7, BreakpointEnabled);
    ASSERT_NE(made, nullptr);
    // The editor of the file sees it, and its toggle takes it away rather
    // than adding a second one.
    bool trace = false;
    EXPECT_EQ(list.breakpointState(own, 7, trace), BreakpointEnabled);
    // The same object is expected, which shows that the two names lead to one entry and not to two
    // on the same line.
    EXPECT_EQ(list.findEntry(own, 7), made);
    // Asking for the deleted state removes the entry and returns null, as there is no entry left
    // to hand back.
    EXPECT_EQ(list.setBreakpoint(own, 7, BreakpointDeleted), nullptr);
    EXPECT_EQ(list.findEntry(own, 7), nullptr);
    EXPECT_EQ(list.findEntry(row.made, 7), nullptr);
  }
  // Another file of the same name elsewhere is another file.
  list.setBreakpoint(Path(dir.filePath("src/main.c")), 3, BreakpointEnabled);
  bool trace = false;
  // A bare or relative name may match by its ending, but two full paths have to mean the same
  // file: sharing "main.c" is not enough.
  EXPECT_EQ(list.breakpointState(Path(QStringLiteral("/elsewhere/other/main.c")), 3, trace), BreakpointDeleted);
}
