#include "EditorBookmarkTable.h"
#include "HistoryManager.h"
#include "Waypoints.h"

#include <gtest/gtest.h>

TEST(Waypoints, BackForwardAndSnapPoints)
{
  HistoryManager m(QString(), 1);
  WaypointTrail trail(&m);
  Bookmark none;
  EXPECT_FALSE(trail.forward(&none)); // "No more waypoints"
  EXPECT_FALSE(trail.back(&none));

  trail.record(Bookmark(QStringLiteral("/a.c"), 10));
  trail.record(Bookmark(QStringLiteral("/b.c"), 20));
  trail.record(Bookmark(QStringLiteral("/c.c"), 30));
  ASSERT_EQ(m.count(), 3);
  Bookmark at;
  ASSERT_TRUE(trail.back(&at));
  EXPECT_EQ(at.location(), QStringLiteral("/b.c"));
  ASSERT_TRUE(trail.back(&at));
  EXPECT_EQ(at.location(), QStringLiteral("/a.c"));
  EXPECT_FALSE(trail.back(&at));
  EXPECT_EQ(trail.current().location(), QStringLiteral("/a.c"));
  EXPECT_EQ(previousSnapPoint(m, trail.current()).location(), QString());
  EXPECT_EQ(nextSnapPoint(m, trail.current()).location(), QStringLiteral("/b.c"));

  // Moving inside the file of a snap point that is not the latest moves it.
  trail.trackLocation(Bookmark(QStringLiteral("/a.c"), 14, -1, QStringLiteral("a.c:14")));
  EXPECT_EQ(m.count(), 3);
  EXPECT_EQ(m.entry(trail.current()).line(), 14);

  // Going elsewhere, then recording, drops every later waypoint.
  trail.trackLocation(Bookmark(QStringLiteral("/d.c"), 1));
  EXPECT_EQ(m.count(), 1);
  trail.record(Bookmark(QStringLiteral("/e.c"), 2));
  QStringList locations;
  for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(24), 9999))
    locations << b.location();
  EXPECT_EQ(locations, (QStringList{QStringLiteral("/a.c"), QStringLiteral("/e.c")}));
  ASSERT_TRUE(trail.back(&at));
  EXPECT_EQ(at.location(), QStringLiteral("/a.c"));
  ASSERT_TRUE(trail.forward(&at));
  EXPECT_EQ(at.location(), QStringLiteral("/e.c"));

  // While the store does not record, tracking changes nothing.
  m.setEnabled(false);
  trail.trackLocation(Bookmark(QStringLiteral("/z.c"), 1));
  EXPECT_EQ(trail.current().location(), QStringLiteral("/e.c"));
}

TEST(EditorBookmarkTable, LinesFollowEdits)
{
  struct Case { const char *name; int line; int delta; QList<int> before; QList<int> after; };
  // Lines counted from 0; the editor reports from 1.
  const Case cases[] = {
    {"delete 5..7", 5, -3, {4, 5, 6, 7, 10}, {4, 7}},
    {"insert 2 after line 3", 3, 2, {1, 2, 3, 8}, {1, 2, 5, 10}},
    {"delete the first line", 1, -1, {0, 1, 2}, {0, 1}},
    {"insert at the top", 0, 1, {0, 3}, {1, 4}},
    {"no change", 4, 0, {2, 9}, {2, 9}},
  };
  for (const Case &c : cases) {
    EditorBookmarkTable t;
    for (int line : c.before) {
      t.add(QStringLiteral("/a.c"), line, 0, 0, 1);
      t.add(QStringLiteral("/other.c"), line, 0, 0, 1);
    }
    t.editorLinesChanged(QStringLiteral("/a.c"), c.line, c.delta);
    QList<int> lines, other;
    for (const auto &m : t.marksOf(QStringLiteral("/a.c")))
      lines << m.line;
    for (const auto &m : t.marksOf(QStringLiteral("/other.c")))
      other << m.line;
    EXPECT_EQ(lines, c.after) << c.name;
    EXPECT_EQ(other, c.before) << c.name; // other files untouched
  }
}

TEST(EditorBookmarkTable, NumbersReplacementAndDocumentMoves)
{
  EditorBookmarkTable t;
  const int first = t.add(QStringLiteral("/a.c"), 5, 0, 0, 1, QStringLiteral("  int   x;  "));
  EXPECT_EQ(t.marks()[first].extra, QStringLiteral("int x;"));
  const int seq = t.marks()[first].number;
  EXPECT_GT(seq, 0);
  t.add(QStringLiteral("/a.c"), 5, 2, 0, 3); // same line: replaced, new number
  ASSERT_EQ(t.marks().size(), 1);
  EXPECT_GT(t.marks()[0].number, seq);
  // Numbered bookmark 3 dropped twice: one mark, at the second line.
  t.removeNumber(-3);
  t.add(QStringLiteral("/a.c"), 9, 0, -3, 1);
  t.removeNumber(-3);
  t.add(QStringLiteral("/a.c"), 12, 0, -3, 1);
  ASSERT_GE(t.findNumber(-3), 0);
  EXPECT_EQ(t.marks()[t.findNumber(-3)].line, 12);
  EXPECT_EQ(t.marks().size(), 2);
  t.clear(QStringLiteral("/a.c"), 12);
  t.add(QStringLiteral("/a.c"), 9, 0, 0, 1);
  QString message;
  EXPECT_EQ(t.nextInDocument(QStringLiteral("/a.c"), 9, &message), 5);
  EXPECT_EQ(message, QStringLiteral("Search wrapped, now at first bookmark"));
  EXPECT_EQ(t.nextInDocument(QStringLiteral("/a.c"), 5, &message), 9);
  EXPECT_TRUE(message.isEmpty());
  EXPECT_EQ(t.previousInDocument(QStringLiteral("/a.c"), 5, &message), 9);
  EXPECT_EQ(message, QStringLiteral("Search wrapped, now at last bookmark"));
  EXPECT_EQ(t.nextInDocument(QStringLiteral("/b.c"), 0, &message), -1);
  EXPECT_EQ(message, QStringLiteral("No bookmarks in document"));
}
