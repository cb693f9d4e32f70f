// Line trackers against the edit itself: each line of a file is given a
// text of its own, the change is made to that list of lines, and the place
// a line's text ends up in (or its absence) is where the tracker must put
// the line.

#include "FileLineTracker.h"
#include "LineTracker.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList numberedLines(int count)
{
  QStringList lines;
  for (int i = 0; i < count; ++i)
    lines << QStringLiteral("line %1").arg(i);
  return lines;
}

// The change made to the lines: delta new lines inserted before line, or
// -delta lines removed from line on.
void edit(QStringList &lines, const LineChange &change)
{
  if (change.delta > 0)
    for (int i = 0; i < change.delta; ++i)
      lines.insert(change.line, QStringLiteral("new"));
  else
    lines.remove(change.line, -change.delta);
}

// Where the original line now stands, -1 when it went.
int whereNow(const QStringList &lines, int original)
{
  return int(lines.indexOf(QStringLiteral("line %1").arg(original)));
}

} // namespace

TEST(LineTracker, OneChangeMovesALineAsTheEditMovesItsText)
{
  const struct
  {
    int line;
    LineChange change;
  } cases[] = {
    {10, {5, 3}}, {4, {5, 3}}, {5, {5, 3}},  {6, {5, -2}}, {7, {5, -2}}, {5, {5, -2}},
    {4, {5, -2}}, {0, {0, 1}}, {19, {0, -1}}, {0, {0, -1}}, {12, {10, -3}}, {13, {10, -3}},
  };
  for (const auto &c : cases) {
    QStringList lines = numberedLines(20);
    edit(lines, c.change);
    EXPECT_EQ(applyLineChange(c.line, c.change), whereNow(lines, c.line))
      << c.line << " through (" << c.change.line << ", " << c.change.delta << ")";
  }
  // A deleted line stays deleted.
  EXPECT_EQ(applyLineChange(-1, {0, 4}), -1);
  EXPECT_EQ(LineTracker::apply(-1, 0, -1), -1);
}

TEST(LineTracker, TrackedAndRecordedLinesFollowASequenceOfEdits)
{
  const QList<LineChange> changes = {{3, 2}, {10, -4}, {0, 1}, {6, -1}, {15, 3}, {2, -2}};
  QStringList lines = numberedLines(30);
  LineTracker withHistory(Path(QStringLiteral("/src/a.c")), true);
  LineTracker without(Path(QStringLiteral("/src/a.c")), false);
  EXPECT_EQ(withHistory.objectName(), QStringLiteral("line-tracker"));
  const QList<int> tracked = {0, 2, 5, 9, 12, 14, 20, 29};
  for (int line : tracked) {
    withHistory.track(line);
    without.track(line);
  }
  for (const LineChange &c : changes) {
    edit(lines, c);
    withHistory.changed(c.line, c.delta);
    without.changed(c.line, c.delta);
  }
  for (int line = 0; line < 30; ++line) {
    const int expected = whereNow(lines, line);
    if (tracked.contains(line)) {
      EXPECT_EQ(withHistory.currentLine(line), expected) << line;
      EXPECT_EQ(without.mapLine(line), expected) << line;
    } else {
      // Never registered: only the history can place it.
      EXPECT_EQ(withHistory.mapLine(line), expected) << line;
      EXPECT_EQ(without.mapLine(line), -1) << line;
    }
  }
  EXPECT_EQ(withHistory.changes().size(), changes.size());
  EXPECT_TRUE(without.changes().isEmpty());
}

TEST(FileLineTracker, OneTrackerPerFileKeptInPathOrder)
{
  FileLineTracker files(nullptr, QStringLiteral("output-log-file-line-tracker"), false);
  const QStringList paths = {"/src/m.c", "/src/b.c", "/src/z/a.c", "/src/a.c", "/src/b.c"};
  for (int i = 0; i < paths.size(); ++i)
    files.track(Path(paths[i]), 10 + i);
  EXPECT_EQ(files.trackerCount(), 4);
  QStringList sorted = paths;
  sorted.removeDuplicates();
  std::sort(sorted.begin(), sorted.end());
  const QList<LineTracker *> children = files.findChildren<LineTracker *>(QStringLiteral("line-tracker"));
  EXPECT_EQ(children.size(), 4);
  const LineTracker *previous = nullptr;
  for (const QString &p : sorted) {
    const LineTracker *t = files.tracker(Path(p));
    ASSERT_NE(t, nullptr) << p.toStdString();
    EXPECT_EQ(t->path(), Path(p));
    EXPECT_EQ(t->parent(), &files);
    if (previous) {
      EXPECT_TRUE(trackerBefore(previous, t));
      EXPECT_FALSE(trackerBefore(t, previous));
      EXPECT_TRUE(trackerPathBefore(previous, Path(p)));
    }
    previous = t;
  }
  EXPECT_EQ(files.tracker(Path(QStringLiteral("/src/c.c"))), nullptr);
  // A change of one file moves its lines only.
  files.changed(Path(QStringLiteral("/src/b.c")), 0, 5);
  EXPECT_EQ(files.currentLine(Path(QStringLiteral("/src/b.c")), 11), 16);
  EXPECT_EQ(files.currentLine(Path(QStringLiteral("/src/b.c")), 14), 19);
  EXPECT_EQ(files.currentLine(Path(QStringLiteral("/src/a.c")), 13), 13);
  files.clear();
  EXPECT_EQ(files.trackerCount(), 0);
  EXPECT_TRUE(files.findChildren<LineTracker *>().isEmpty());
}
