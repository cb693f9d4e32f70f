/*
 * Exercises the build log, its event queue, the output window and the text helpers through their
 * public calls. Most tests use a fixture that makes a new BuildLog for each of them, fill it with
 * groups, messages or compiler lines, and compare row texts, counts and signals. Times are made
 * repeatable by giving a row a computed start and passing the matching "now" to updateTimes(). The
 * event queue, the building query and the program's build log are shared by the whole process, so
 * tests that use them clear or reset them.
 */
#include "BuildLog.h"
#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "BuildLogEvents.h"
#include "GCCDiagnosticParser.h"
#include "GUIBuilder.h"
#include "GuiTestSupport.h"
#include "OutputWindow.h"
#include "PunctuationProvider.h"
#include "TolmPopupMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives each test its own log. testApplication() runs before the log is made, because Qt widgets
// need an application object. The log has no parent, so TearDown() deletes it.
class BuildLogFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    log = new BuildLog(nullptr, QStringLiteral("#Build_Log"));
    log->resize(700, 300);
  }
  void TearDown() override { delete log; }
  BuildLog *log = nullptr;
};

// A row timed from a start the given milliseconds before "now".
QString completedTime(BuildLog *log, qint64 ms)
{
  BuildLogItem *row = log->beginGroup(nullptr, QStringLiteral("timed"), BuildLogItem::Timed);
  // One "now" serves for both the start and updateTimes(), so the elapsed time is exactly ms
  // however long the calls between them take.
  const QDateTime now = QDateTime::currentDateTime();
  row->setStartTime(now.addMSecs(-ms));
  row->markCompleted();
  row->updateTimes(now);
  return row->timeText();
}

TEST_F(BuildLogFixture, TimeTextsOfCompletedAndRunningRows)
{
  // Below ten seconds the text has tenths, cut and not rounded: 9999 ms gives 9.9. From 10 s on
  // there are whole seconds, and from a minute on minutes and seconds: 1234567 ms is 1234 s, or 20
  // * 60 + 34. Minutes do not turn into hours.
  const struct { qint64 ms; const char *text; } cases[] = {
    {9999, "9.9s"}, {10000, "10s"}, {60000, "1:00s"}, {1234567, "20:34s"}, {3600000, "60:00s"}, {0, "0.0s"}};
  for (const auto &c : cases)
    EXPECT_EQ(completedTime(log, c.ms), QString::fromLatin1(c.text)) << c.ms;
  // Estimates while running: elapsed / (done + 1) * (total - done).
  const struct { int done; qint64 ms; const char *text; } running[] = {{3, 8000, "14s"}, {9, 9000, "0.9s"}};
  // Ten steps in total. With 3 done after 8000 ms: 8000 / 4 * 7 = 14000 ms. With 9 done after 9000
  // ms: 9000 / 10 * 1 = 900 ms.
  for (const auto &c : running) {
    BuildLogItem *row = log->beginGroup(nullptr, QStringLiteral("running"), BuildLogItem::Timed);
    const QDateTime now = QDateTime::currentDateTime();
    row->setStartTime(now.addMSecs(-c.ms));
    row->setTotalSteps(10);
    row->setStepsDoneValue(c.done);
    row->updateTimes(now);
    EXPECT_EQ(row->timeText(), QString::fromLatin1(c.text));
  }
}

TEST_F(BuildLogFixture, RatesOnlyAboveOneStepAndFilesWin)
{
  BuildLogItem *row = log->beginGroup(nullptr, QStringLiteral("rate"),
                                      BuildLogItem::Timed | BuildLogItem::RateFiles | BuildLogItem::RateTargets);
  const QDateTime now = QDateTime::currentDateTime();
  // Ten steps in two seconds make 5 per second. The row asks for both kinds of rate, and the text
  // names files.
  row->setStartTime(now.addMSecs(-2000));
  row->setTotalSteps(10);
  row->setStepsDoneValue(10);
  row->markCompleted();
  row->updateTimes(now);
  EXPECT_EQ(row->rateText(), QStringLiteral("5 files/s"));
  // The same finished row with a total of one step: the next updateTimes() has to take the rate
  // text away again.
  row->setTotalSteps(1);
  row->updateTimes(now);
  EXPECT_EQ(row->rateText(), QString());
}

// A build of a few targets that takes less than a tenth of a second shows
// "0.0s" while its rate comes from the milliseconds it took (at least 1):
// (int)(targets * 1000 / ms + 0.5).
TEST_F(BuildLogFixture, ShortBuildsRateByTheirMilliseconds)
{
  const struct
  {
    int targets;
    qint64 ms;
    const char *time, *rate;
  } cases[] = {
      {4, 36, "0.0s", "111 targets/s"},  // 4000 / 36 = 111.1
      {4, 4, "0.0s", "1000 targets/s"},  // 4000 / 4
      {4, 0, "0.0s", "4000 targets/s"},  // 0 ms counts as 1
      {3, 8, "0.0s", "375 targets/s"},   // 3000 / 8
      {2, 99, "0.0s", "20 targets/s"},   // 2000 / 99 = 20.2
      {4, 150, "0.1s", "27 targets/s"},  // 4000 / 150 = 26.7
      {7, 2000, "2.0s", "4 targets/s"},  // 7000 / 2000 = 3.5, rounded up
  };
  for (const auto &c : cases) {
    BuildLogItem *row = log->beginGroup(nullptr, QStringLiteral("short"), BuildLogItem::Timed | BuildLogItem::RateTargets);
    const QDateTime now = QDateTime::currentDateTime();
    // Total and done are set to the same number below, so the expected rates hold whichever of the
    // two is divided by the time.
    row->setStartTime(now.addMSecs(-c.ms));
    row->setTotalSteps(c.targets);
    row->setStepsDoneValue(c.targets);
    row->markCompleted();
    row->updateTimes(now);
    // The time is cut to tenths while the rate is rounded: 150 ms reads 0.1s, yet 26.7 targets per
    // second reads 27.
    EXPECT_EQ(row->timeText(), QString::fromLatin1(c.time)) << c.ms;
    EXPECT_EQ(row->rateText(), QString::fromLatin1(c.rate)) << c.targets << " in " << c.ms << " ms";
  }
}

// A group keeps the start it was timed from whatever happens to its flags
// afterwards: a failed build (its terminated mark taken off), a terminated
// one, or other flags set; its time and rate are those of the whole run.
TEST_F(BuildLogFixture, TimedGroupsKeepTheirStartThroughLaterFlagChanges)
{
  // Each change is applied to a timed row that is still running. An empty status means that the
  // status is not compared for that case.
  const struct
  {
    const char *what;
    std::function<void(BuildLog *, BuildLogItem *)> change;
    const char *status;
  } cases[] = {
      {"failed", [](BuildLog *l, BuildLogItem *r) { l->terminated(r, true); }, "Failed"},
      {"terminated then failed",
       [](BuildLog *l, BuildLogItem *r) {
         l->terminated(r, false);
         l->terminated(r, true);
       },
       "Failed"},
      {"opened", [](BuildLog *, BuildLogItem *r) { r->setFlags(r->flags() | BuildLogItem::Opened); }, ""},
      {"word wrap", [](BuildLog *, BuildLogItem *r) { r->setFlags(r->flags() | BuildLogItem::WordWrap); }, ""},
  };
  for (const auto &c : cases) {
    BuildLogItem *row = log->beginGroup(nullptr, QStringLiteral("Building"), BuildLogItem::Timed | BuildLogItem::RateTargets);
    const QDateTime started = QDateTime::currentDateTime().addMSecs(-2000);
    row->setStartTime(started);
    row->setTotalSteps(4);
    row->setStepsDoneValue(4);
    // Comes after the start and the steps are set and before completion, so a change that
    // restarted the clock would show in startTime() and in the texts below.
    c.change(log, row);
    EXPECT_EQ(row->startTime(), started) << c.what;
    if (*c.status) {
      EXPECT_EQ(row->status(), QString::fromLatin1(c.status)) << c.what;
    }
    row->markCompleted();
    // Measured from the stored start and not from the clock, which makes the run exactly 2000 ms
    // long.
    row->updateTimes(started.addMSecs(2000));
    // 2000 ms: "2.0s"; 4 targets in 2 s: (int)(4000 / 2000 + 0.5) = 2.
    EXPECT_EQ(row->timeText(), QStringLiteral("2.0s")) << c.what;
    EXPECT_EQ(row->rateText(), QStringLiteral("2 targets/s")) << c.what;
  }
}

TEST_F(BuildLogFixture, LineTrackerFollowsEdits)
{
  FileLineTracker tracker(nullptr, QStringLiteral("t"), false);
  const Path file(QStringLiteral("/tmp/a.c"));
  // One line before the edit, one inside the deleted range and two after it.
  for (int line : {9, 11, 13, 20})
    tracker.track(file, line);
  tracker.track(Path(QStringLiteral("/tmp/b.c")), 11);
  tracker.changed(file, 10, -3); // lines 10 to 12 deleted
  const struct { int line, now; } cases[] = {{9, 9}, {11, -1}, {13, 10}, {20, 17}};
  for (const auto &c : cases)
    EXPECT_EQ(tracker.currentLine(file, c.line), c.now) << c.line;
  // An edit in one file must not move the same line number in another.
  EXPECT_EQ(tracker.currentLine(Path(QStringLiteral("/tmp/b.c")), 11), 11);
  tracker.changed(file, 5, 2); // two lines inserted above all
  EXPECT_EQ(tracker.currentLine(file, 9), 11);
  // A deleted line stays deleted; later insertions do not bring it back.
  EXPECT_EQ(tracker.currentLine(file, 11), -1);
  // Kept in path order, found by binary search.
  tracker.track(Path(QStringLiteral("/tmp/0.c")), 1);
  // Counts files, not lines: a.c with its four lines is one tracker, b.c and 0.c are the others.
  EXPECT_EQ(tracker.trackerCount(), 3);
  EXPECT_NE(tracker.tracker(Path(QStringLiteral("/tmp/0.c"))), nullptr);
  tracker.clear();
  EXPECT_EQ(tracker.trackerCount(), 0);
}

TEST_F(BuildLogFixture, CountsFatalTwiceAndUncountedNotAtAll)
{
  // Messages go into the innermost open group, here the second one.
  BuildLogItem *top = log->beginGroup(QStringLiteral("Building"), BuildLogItem::Timed);
  BuildLogItem *inner = log->beginGroup(QStringLiteral("Compiling"), 0);
  log->addMessage(QStringLiteral("fatal"), BuildLogItem::FatalKind);
  log->addMessage(QStringLiteral("quiet"), BuildLogItem::WarningKind | BuildLogItem::NotCounted);
  log->addMessage(QStringLiteral("warn"), BuildLogItem::WarningKind);
  log->addMessage(QStringLiteral("Idle"), 0); // a heartbeat adds nothing
  // Four messages but three rows: the uncounted warning is still listed, the "Idle" one is not.
  EXPECT_EQ(inner->childCount(), 3);
  // Counts pass up to the enclosing group. The fatal message appears both as a fatal and as an
  // error, and only one of the two warnings is counted.
  for (BuildLogItem *row : {top, inner}) {
    EXPECT_EQ(row->fatalCount(), 1);
    EXPECT_EQ(row->errorCount(), 1);
    EXPECT_EQ(row->warningCount(), 1);
  }
  // Without an argument the innermost group is closed; the next call closes the outer one and
  // gives it a status, after which no group is open.
  log->endGroup();
  log->endGroup(QStringLiteral("Done"));
  EXPECT_EQ(top->status(), QStringLiteral("Done"));
  EXPECT_TRUE(top->isCompleted());
  EXPECT_EQ(log->groupItem(), nullptr);
  EXPECT_EQ(log->errorCount(), 1);
  EXPECT_EQ(log->warningCount(), 1);
}

TEST_F(BuildLogFixture, DiagnosticsAreResultsAndKindZeroIsNot)
{
  // The parser names a place only for a file that exists.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("main.c"));
  // Opening for writing creates the file, and its being empty does not matter.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  log->setDiagnosticParser(new GCCDiagnosticParser);
  BuildLogItem *group = log->beginGroup(QStringLiteral("Linking app.elf"), 0);
  // Lines as arm-none-eabi-gcc writes them.
  EXPECT_NE(log->processOutput(file + QStringLiteral(":7:3: error: expected ';' before '}' token"), true), nullptr);
  EXPECT_NE(log->processOutput(file + QStringLiteral(":4:7: warning: unused variable 'x' [-Wunused-variable]"), true), nullptr);
  // Text that is no diagnostic yields no item, and the child count below shows that it adds no row
  // to the group either.
  EXPECT_EQ(log->processOutput(QStringLiteral("just some text"), false), nullptr);
  // Kind 0 makes a row in the group but is neither counted nor stepped through: three children,
  // two results.
  Bookmark plain(file, 2, 1, QStringLiteral("listed only"), 0);
  log->addDiagnostic(0, group, plain);
  EXPECT_EQ(group->childCount(), 3);
  EXPECT_EQ(group->errorCount(), 1);
  EXPECT_EQ(group->warningCount(), 1);
  QStringList seen;
  Bookmark b;
  // Visits the results in the order they were added. Each entry is the file, the line and the
  // kind, where 4 is the error and 3 the warning.
  for (bool more = log->firstResult(b); more; more = log->nextResult(b))
    seen << QStringLiteral("%1:%2:%3").arg(b.location()).arg(b.line()).arg(b.kind());
  EXPECT_EQ(seen, (QStringList{file + ":7:4", file + ":4:3"}));
  // Severity search: errors first.
  EXPECT_EQ(log->findNextResult(5, 0), 0);
  EXPECT_EQ(log->findNextResult(3, 0), 1);
  EXPECT_EQ(log->findPreviousResult(4, 1), 0);
  // Stepping asks for each place, most severe first, with tracked lines.
  QSignalSpy spy(log, &BuildLog::locateBookmark);
  // Two lines inserted at the top move the error from 7 to 9 and the warning from 4 to 6. The
  // bookmarks sent out below have to carry the new lines.
  log->fileLinesChanged(Path(file), 1, 2);
  EXPECT_TRUE(log->locateNext());
  EXPECT_TRUE(log->locateNext());
  // Past the last result the call fails and sends no signal, hence exactly two in the spy.
  EXPECT_FALSE(log->locateNext());
  ASSERT_EQ(spy.count(), 2);
  const Bookmark first = spy.at(0).at(0).value<Bookmark>();
  EXPECT_EQ(first.line(), 9);
  EXPECT_EQ(first.kind(), 4);
  EXPECT_EQ(spy.at(1).at(0).value<Bookmark>().line(), 6);
}

TEST_F(BuildLogFixture, InfoUnderLinkingOpensOnlyTheGroupsAbove)
{
  BuildLogItem *top = log->beginGroup(QStringLiteral("Building"), 0);
  BuildLogItem *link = log->beginGroup(QStringLiteral("Linking app.elf"), 0);
  // A message of kind 2 with no file or line, put straight into the link group. It opens the
  // parent so that the group can be seen, but leaves the group itself closed.
  log->addDiagnostic(0, link, Bookmark(QString(), -1, -1, QStringLiteral("Info: cannot find entry symbol"), 2));
  EXPECT_TRUE(top->isExpanded());
  EXPECT_FALSE(link->isExpanded());
}

TEST_F(BuildLogFixture, CopyAllIndentsByDepth)
{
  // Copying an empty log has to leave an empty text on the clipboard.
  log->copyAll();
  EXPECT_EQ(QApplication::clipboard()->text(), QString());
  log->beginGroup(QStringLiteral("a"), 0);
  log->beginGroup(QStringLiteral("b"), 0);
  log->addMessage(QStringLiteral("c"), 0);
  log->endGroup();
  log->endGroup();
  // Both groups are closed by now, so this message is a row of the top level and gets no indent.
  log->addMessage(QStringLiteral("d"), 0);
  log->copyAll();
  // Two spaces per level, so the message two groups deep has four, and no line break after the
  // last row.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\n  b\n    c\nd"));
  // Clearing has to remove the collected results as well as the rows.
  log->clear();
  EXPECT_EQ(log->listView()->topLevelItemCount(), 0);
  EXPECT_EQ(log->resultCount(), 0);
}

TEST_F(BuildLogFixture, QueuedEventsLandInTheirGroups)
{
  BuildLogEventQueue &queue = BuildLogEventQueue::global();
  // The queue is shared by the process, so whatever an earlier test left in it is dropped first.
  queue.discard();
  // Makes an event, posts it and returns the posted event. Later events name their group by
  // pointing at its BeginGroup event, which works before any row exists. The meaning of value
  // depends on the type: the row's flags for BeginGroup, the number of steps for SetStepCount.
  auto post = [&queue](int type, BuildLogEvent *parent, int value, const QString &text) {
    auto *e = new BuildLogEvent;
    e->type = type;
    e->parent = parent;
    e->value = value;
    e->text = text;
    e->jobNumber = 1;
    return queue.post(e);
  };
  BuildLogEvent *group = post(BuildLogEvent::BeginGroup, nullptr, BuildLogItem::Timed, QStringLiteral("Building 'app'"));
  post(BuildLogEvent::SetStepCount, group, 4, QString());
  post(BuildLogEvent::StepDone, group, 0, QString());
  post(BuildLogEvent::PlainOutput, group, 0, QStringLiteral("raw line"));
  BuildLogEvent *result = post(BuildLogEvent::Result, group, 0, QString());
  // Can still be filled in after posting, because nothing is applied before
  // processBuildLogEvents() runs.
  result->result = std::make_unique<Bookmark>(QStringLiteral("/p/a.c"), 3, 1, QStringLiteral("bad"), 4);
  post(BuildLogEvent::Message, nullptr, 0, QStringLiteral("top level"));
  post(BuildLogEvent::Terminated, nullptr, 0, QString()); // without a group: nothing
  post(BuildLogEvent::EndGroup, group, 0, QString());
  processBuildLogEvents(false, log);
  discardBuildLogEvents();
  const QList<BuildLogItem *> rows = log->topLevelItems();
  // Only the group and the message without a parent are top-level rows; the other events with a
  // parent ended up inside the group or changed it.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->message(), QStringLiteral("Building 'app'"));
  EXPECT_EQ(rows[0]->totalSteps(), 4);
  EXPECT_EQ(rows[0]->stepsDone(), 1);
  EXPECT_EQ(rows[0]->errorCount(), 1);
  EXPECT_TRUE(rows[0]->isCompleted());
  EXPECT_EQ(rows[1]->message(), QStringLiteral("top level"));
  // The Terminated event had no group, so it must not have ended the row that happens to come
  // last.
  EXPECT_FALSE(rows[1]->isCompleted());
  // After processing and discarding, neither waiting nor applied events may remain for the next
  // user of the queue.
  EXPECT_TRUE(queue.pending().isEmpty());
  EXPECT_TRUE(queue.applied().isEmpty());
}

TEST(OutputWindowStatus, LogsOptionsAndRanges)
{
  testApplication();
  OutputWindow window(nullptr);
  // Created without a parent; addLog() hands them to the window's stack, which deletes them.
  auto *transcript = new BuildLog(nullptr, QStringLiteral("#Build_Log"));
  auto *network = new BuildLog(nullptr, QStringLiteral("net"));
  QAction option(QStringLiteral("Show Command Lines"), nullptr);
  window.addLog(QStringLiteral("&Transcript"), transcript, {&option});
  window.addLog(QStringLiteral("&Network Log"), network);
  // The selector shows the name without its ampersand, while findLog() accepts both spellings.
  EXPECT_EQ(window.logSelector()->itemText(1), QStringLiteral("Network Log"));
  EXPECT_EQ(window.findLog(QStringLiteral("Network Log")), network);
  EXPECT_EQ(window.findLog(QStringLiteral("&Network Log")), network);
  window.raiseWidget(0);
  EXPECT_TRUE(window.optionsAction()->isEnabled());
  EXPECT_EQ(window.optionsMenu()->actions().size(), 1);
  // Set while the transcript is on top, so the network log is not told yet. The check on its view
  // below shows that raising a log applies the window's view.
  window.showView(1);
  window.showLog(QStringLiteral("&Network Log"));
  EXPECT_EQ(window.currentLog(), network);
  // The network log was added without options, so the entry left by the transcript has to be gone.
  EXPECT_FALSE(window.optionsAction()->isEnabled());
  EXPECT_TRUE(window.optionsMenu()->actions().isEmpty());
  EXPECT_EQ(network->view(), 1); // the chosen view applies to the raised log
  // An unknown name keeps the current log.
  window.showLog(QStringLiteral("nothing"));
  EXPECT_EQ(window.currentLog(), network);
  // 0x100 bytes end at 0x200000ff, as the last address is included; an empty range shows its start
  // alone.
  EXPECT_EQ(addressRangeText(0x20000000, 0x100), QStringLiteral("20000000-200000ff"));
  EXPECT_EQ(addressRangeText(0x20000000, 0), QStringLiteral("20000000"));
}

} // namespace

namespace {
TEST(FindStatus, TheStatusLine)
{
  PunctuationProvider typographic;
  typographic.setTypographic(true);
  PunctuationProvider plain;
  const QString em(QChar(0x2014));
  // The five values are searching, interrupted, matches, files and filtered out. The rows cover
  // singular and plural, the filtered-out tail, a search without matches, and a file count of 0,
  // which leaves the files unmentioned.
  const struct { FindStatus status; bool typo; QString text; } rows[] = {
    {{false, false, 1, 1, 0}, true, "Search complete " + em + " 1 match in 1 file"},
    {{false, false, 12, 3, 2}, true, "Search complete " + em + " 12 matches in 3 files " + em + " 2 filtered out"},
    {{true, false, 0, 0, 0}, true, "Searching " + em + " no matches"},
    {{false, true, 2, 0, 0}, false, "Interrupted -- 2 matches"},
  };
  // The untouched provider writes the dash as two hyphens, the typographic one as an em dash.
  for (const auto &r : rows)
    EXPECT_EQ(findStatusText(r.status, r.typo ? typographic : plain), r.text);
}
} // namespace

namespace {
// Turns a menu into a list of strings, so that one comparison covers the order, separators as "-"
// and disabled entries, marked with " (off)".
QStringList menuTexts(QMenu *menu)
{
  QStringList texts;
  for (QAction *action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : " (off)"));
  return texts;
}
} // namespace

TEST_F(BuildLogFixture, TheContextMenuOffersTheRowsPlace)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("main.c"));
  QFile f(file);
  // The file has to exist, or the parser would give the error no place to offer.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  log->setDiagnosticParser(new GCCDiagnosticParser);
  BuildLogItem *group = log->beginGroup(QStringLiteral("Compiling main.c"), 0);
  BuildLogItem *error = log->processOutput(file + QStringLiteral(":7:3: error: expected ';' before '}' token"), true);
  ASSERT_NE(error, nullptr);
  // A line of 0 stands for the file as a whole, so the menu entry names the file and leaves out
  // the line.
  Bookmark wholeFile(file, 0, -1, QStringLiteral("in this file"), 3);
  BuildLogItem *noLine = log->addDiagnostic(0, group, wholeFile);

  bool building = false;
  // Static in BuildLog and holding a reference to the local variable, so it must be reset before
  // this test returns.
  BuildLog::setBuildingQuery([&] { return building; });
  struct Case
  {
    const char *what;
    QTreeWidgetItem *row;
    bool building;
    QStringList texts;
  } cases[] = {
      {"no row", nullptr, false, {"Copy &All", "Clea&r"}},
      {"a group without a place", group, false, {"&Copy Line", "Copy &All", "Clea&r"}},
      {"a diagnostic", error, false, {"&Copy Line", "Copy &All", "Clea&r", "-", "&Locate \"main.c\", line 7"}},
      {"a place without a line", noLine, false, {"&Copy Line", "Copy &All", "Clea&r", "-", "&Locate \"main.c\""}},
      {"while building", error, true, {"&Copy Line", "Copy &All", "Clea&r (off)", "-", "&Locate \"main.c\", line 7"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the menu is made, so that Clear is disabled in the one case that builds.
    building = c.building;
    // The caller owns the menu that makeContextMenu() returns.
    std::unique_ptr<TolmPopupMenu> menu(log->makeContextMenu(c.row));
    EXPECT_EQ(menuTexts(menu.get()), c.texts);
  }
  BuildLog::setBuildingQuery(nullptr);

  // Only the program's build log adds the main window's three build
  // display options, in their order.
  QObject owner;
  // Registered in another order than the menu shows them, so the comparison proves that the order
  // is the menu's own.
  for (const char *name : {"BuildShowRawErrorOutput", "BuildShowCommandLinesOn", "BuildShowBuildInformation"}) {
    auto *action = new QAction(QString::fromLatin1(name), &owner);
    action->setObjectName(QString::fromLatin1(name));
    GUIBuilder::registerObject(action);
  }
  // The options are registered by now, but this log is not yet the program's build log, so its
  // menu stays short.
  std::unique_ptr<TolmPopupMenu> menu(log->makeContextMenu(nullptr));
  EXPECT_EQ(menuTexts(menu.get()), (QStringList{"Copy &All", "Clea&r"}));
  BuildLog::setBuildLog(log);
  menu.reset(log->makeContextMenu(nullptr));
  EXPECT_EQ(menuTexts(menu.get()), (QStringList{"Copy &All", "Clea&r", "-", "BuildShowCommandLinesOn",
                                                "BuildShowBuildInformation", "BuildShowRawErrorOutput"}));
  // The pointer is static, and the fixture deletes the log after the test, so it must not stay
  // set.
  BuildLog::setBuildLog(nullptr);

  // Locate asks for the row's place.
  QSignalSpy spy(log, &BuildLog::locateBookmark);
  // Works on a row directly, without the stepping that locateNext() does.
  log->locateItem(error);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<Bookmark>().location(), file);
  EXPECT_EQ(spy.at(0).at(0).value<Bookmark>().line(), 7);
}

TEST_F(BuildLogFixture, AGroupWhoseOwnCommandFailedShowsFailedWhoeverStopsItFirst)
{
  // The stops reported on one group, in order: 0 stopped by the build's
  // end, 1 its own command failed.
  const struct
  {
    QList<int> stops;
    const char *status;
    bool terminatedMark;
  } table[] = {
    {{0}, "Terminated", true},   {{1}, "Failed", false},      {{0, 1}, "Failed", false},
    {{1, 0}, "Failed", false},   {{0, 0}, "Terminated", true}, {{1, 1, 0}, "Failed", false},
  };
  BuildLogEventQueue &queue = BuildLogEventQueue::global();
  for (const auto &row : table) {
    // Each sequence starts with an empty log and queue, so the single top-level row checked below
    // belongs to it alone.
    log->clear();
    queue.discard();
    auto *group = new BuildLogEvent;
    group->type = BuildLogEvent::BeginGroup;
    group->text = QStringLiteral("Building 'app' in configuration 'Debug'");
    queue.post(group);
    // All stops are queued before any is applied, and each refers to the group by its event.
    for (int value : row.stops) {
      auto *stop = new BuildLogEvent;
      stop->type = BuildLogEvent::Terminated;
      stop->parent = group;
      stop->value = value;
      queue.post(stop);
    }
    processBuildLogEvents(false, log);
    discardBuildLogEvents();
    ASSERT_EQ(log->topLevelItems().size(), 1);
    BuildLogItem *item = log->topLevelItems().first();
    // No EndGroup event was posted: being stopped is enough to complete the row.
    EXPECT_TRUE(item->isCompleted());
    EXPECT_EQ(item->status().toStdString(), row.status) << row.stops.size();
    EXPECT_EQ((item->flags() & BuildLogItem::TerminatedFlag) != 0, row.terminatedMark) << row.stops.size();
  }
  // A group that ended normally keeps its status.
  log->clear();
  BuildLogItem *done = log->beginGroup(QStringLiteral("Linking"), 0);
  log->endGroup(done, QStringLiteral("Completed"));
  // A stop that arrives after a normal end must not replace the status.
  log->terminated(done);
  EXPECT_EQ(done->status(), QStringLiteral("Completed"));
}
