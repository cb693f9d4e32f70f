/*
 * Checks what a bookmark holds after it is built, copied or changed. A table compares bookmarks
 * made from a path, from plain text and from nothing, field by field. The other tests show that
 * identity comes from a number given at construction, which copying and assignment carry along,
 * and that changing the title resets the cached values.
 */
#include "Bookmark.h"

#include <QList>
#include <QMap>

#include <gtest/gtest.h>

TEST(BookmarkTest, MadeFromAPathOrAText)
{
  struct Case {
    const char *name;
    Bookmark bookmark;
    QString location;
    QString title;
    int line;
    int column;
    int kind;
  };
  // An empty title falls back to the last part of the location, for an address as well: ".../page"
  // gives "page". Only the path form is tidied, so "/src/./lib//../main.c" becomes "/src/main.c".
  const Case cases[] = {
    {"path, empty title", Bookmark(Path("/src/main.c"), 12, -1, QString()), "/src/main.c", "main.c", 12, -1, 0},
    {"path is normalised", Bookmark(Path("/src/./lib//../main.c"), 3, 7, QString(), Bookmark::Error), "/src/main.c",
     "main.c", 3, 7, 4},
    {"path with a title", Bookmark(Path("/a/b.h"), 1, 2, QString("undefined symbol"), Bookmark::Warning), "/a/b.h",
     "undefined symbol", 1, 2, 3},
    {"text kept unchanged", Bookmark(QString("/src/./x.c"), 5), "/src/./x.c", "x.c", 5, -1, 0},
    {"address", Bookmark(QString("https://example.com/page"), -1, -1, QString(), Bookmark::SearchEntry),
     "https://example.com/page", "page", -1, -1, 1},
    {"default", Bookmark(), "", "", -1, -1, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.bookmark.location(), c.location) << c.name;
    EXPECT_EQ(c.bookmark.title(), c.title) << c.name;
    EXPECT_EQ(c.bookmark.line(), c.line) << c.name;
    EXPECT_EQ(c.bookmark.column(), c.column) << c.name;
    EXPECT_EQ(c.bookmark.kind(), c.kind) << c.name;
    // No case passes a value for the fields from here on, so they must show their starting state.
    EXPECT_EQ(c.bookmark.rating(), 0) << c.name;
    EXPECT_FALSE(c.bookmark.isPinned()) << c.name;
    EXPECT_TRUE(c.bookmark.category().isEmpty()) << c.name;
    EXPECT_TRUE(c.bookmark.texts().isEmpty()) << c.name;
    EXPECT_TRUE(c.bookmark.findText().isEmpty()) << c.name;
    EXPECT_TRUE(c.bookmark.lastVisited().isNull()) << c.name;
    EXPECT_EQ(c.bookmark.window.count, 0) << c.name;
    EXPECT_FALSE(c.bookmark.window.displayComputed) << c.name;
  }
}

TEST(BookmarkTest, EachBookmarkHasItsOwnNumber)
{
  int element = 0;
  Bookmark a(QString("/src/main.c"), 12, 1, QString(), Bookmark::Note, &element, "channel", 42);
  Bookmark b(QString("/src/main.c"), 12, 1, QString(), Bookmark::Note, &element, "channel", 42);
  EXPECT_NE(a.id(), b.id());
  // The numbers are consecutive only if no other bookmark takes one between the two constructions.
  EXPECT_EQ(b.id(), a.id() + 1);
  EXPECT_EQ(a.element(), &element);
  EXPECT_EQ(a.extraText(), "channel");
  EXPECT_EQ(a.extraNumber(), 42);

  // Copies keep the number and every field, through lists and maps too.
  a.setRating(3);
  a.setPinned(true);
  a.setCategory("work");
  a.setTexts({"x", "y"});
  a.window.text1 = "history";
  a.setFindText("count");
  Bookmark copy = a;
  QList<Bookmark> list{a};
  QMap<int, Bookmark> map;
  map.insert(1, a);
  // The braced list copies its elements, so each bookmark checked has been through at least two
  // copies.
  for (const Bookmark &c : {copy, list.first(), map.value(1)}) {
    EXPECT_EQ(c.id(), a.id());
    EXPECT_EQ(c.rating(), 3);
    EXPECT_TRUE(c.isPinned());
    EXPECT_EQ(c.category(), "work");
    EXPECT_EQ(c.texts(), QStringList({"x", "y"}));
    EXPECT_EQ(c.window.text1, "history");
    EXPECT_EQ(c.findText(), "count");
    EXPECT_EQ(c.location(), "/src/main.c");
  }
  // Assignment replaces the number too, so b gives up the one it was built with.
  b = a;
  EXPECT_EQ(b.id(), a.id());
}

TEST(BookmarkTest, ChangingAnAttributeClearsTheCachedValues)
{
  Bookmark b(QString("/x.c"), 1);
  // Both values are non-zero because a cleared slot reads as 0.
  b.setCachedValue(0, 5);
  b.setCachedValue(1, 6);
  EXPECT_EQ(b.cachedValue(0), 5);
  EXPECT_EQ(b.cachedValue(1), 6);
  b.setTitle("new");
  EXPECT_EQ(b.title(), "new");
  EXPECT_EQ(b.cachedValue(0), 0);
  EXPECT_EQ(b.cachedValue(1), 0);
}
