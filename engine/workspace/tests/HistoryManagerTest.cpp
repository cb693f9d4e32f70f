#include "BookmarkRecord.h"
#include "BookmarkStream.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HistoryManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>

namespace {

// Holds the store's clock at a fixed time for one test.
class FixedClock
{
public:
  explicit FixedClock(const QDateTime &time) : time_(time)
  {
    HistoryManager::setClock([this] { return time_; });
  }
  ~FixedClock() { HistoryManager::setClock(nullptr); }
  void set(const QDateTime &time) { time_ = time; }

private:
  QDateTime time_;
};

class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

int countSignals(HistoryManager &m, const std::function<void()> &action)
{
  int n = 0;
  QObject::connect(&m, &HistoryManager::changed, [&n] { ++n; });
  action();
  QObject::disconnect(&m, &HistoryManager::changed, nullptr, nullptr);
  return n;
}

} // namespace

TEST(BookmarkStream, PrintableFormGolden)
{
  struct Case { const char *name; std::function<void(BookmarkStream &)> write; QByteArray text; };
  const Case cases[] = {
    {"integer 9", [](BookmarkStream &s) { s.writeInt(9); }, "9\n"},
    {"null string", [](BookmarkStream &s) { s.writeString(QString()); }, "-1\n"},
    {"letter A", [](BookmarkStream &s) { s.writeString(QStringLiteral("A")); }, "2\n\\000A"},
    {"backslash", [](BookmarkStream &s) { s.writeString(QStringLiteral("\\")); }, "2\n\\000\\134"},
    {"e acute", [](BookmarkStream &s) { s.writeString(QString(QChar(0xe9))); }, "2\n\\000\\351"},
    {"negative", [](BookmarkStream &s) { s.writeInt(-42); }, "-42\n"},
    {"null time", [](BookmarkStream &s) { s.writeDateTime(QDateTime()); }, "0\n0\n"},
    {"a time", [](BookmarkStream &s) { s.writeDateTime(QDateTime(QDate(2003, 6, 10), QTime(4, 0))); },
     "2452801\n14400000\n"},
  };
  for (const Case &c : cases) {
    BookmarkStream s(BookmarkStream::Printable);
    c.write(s);
    EXPECT_EQ(s.data(), c.text) << c.name;
  }
  // Binary: big-endian lengths and UTF-16 code units, high byte first.
  BookmarkStream b(BookmarkStream::Binary);
  b.writeString(QStringLiteral("Hi"));
  EXPECT_EQ(b.data(), QByteArray("\x00\x00\x00\x04\x00H\x00i", 8));
}

TEST(BookmarkStream, ReadsWhatItWritesAndSurvivesDamage)
{
  for (auto encoding : {BookmarkStream::Printable, BookmarkStream::Binary}) {
    BookmarkStream w(encoding);
    w.writeInt(-7);
    w.writeString(QStringLiteral("Ünïcode\\path\n"));
    w.writeString(QString());
    w.writeDateTime(QDateTime(QDate(2026, 12, 27), QTime(16, 30, 5, 250)));
    w.writeStringList({QStringLiteral("a"), QString(), QStringLiteral("")});
    BookmarkStream r(w.data(), encoding);
    EXPECT_EQ(r.readInt(), -7);
    EXPECT_EQ(r.readString(), QStringLiteral("Ünïcode\\path\n"));
    EXPECT_TRUE(r.readString().isNull());
    EXPECT_EQ(r.readDateTime(), QDateTime(QDate(2026, 12, 27), QTime(16, 30, 5, 250)));
    EXPECT_EQ(r.readStringList(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("")}));
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.failed());
    // Every prefix reads without running past the end (the last printable
    // number reads whole without its line feed).
    const int whole = int(w.data().size()) - (encoding == BookmarkStream::Printable ? 1 : 0);
    for (int n = 0; n < whole; ++n) {
      BookmarkStream t(w.data().left(n), encoding);
      t.readInt();
      t.readString();
      t.readString();
      t.readDateTime();
      t.readStringList();
      EXPECT_TRUE(t.failed()) << n;
    }
  }
  // A claimed length far beyond the data is refused, not allocated.
  BookmarkStream huge(QByteArray("2000000000\nAB"), BookmarkStream::Printable);
  EXPECT_TRUE(huge.readString().isEmpty());
  EXPECT_TRUE(huge.failed());
  // Text that is not a number reads as 0.
  BookmarkStream junk(QByteArray("x9\n5\n"), BookmarkStream::Printable);
  EXPECT_EQ(junk.readInt(), 0);
  EXPECT_EQ(junk.readInt(), 5);
}

TEST(BookmarkRecord, RoundTripAndOldVersions)
{
  Bookmark b(QStringLiteral("/src/main.c"), 41, 3, QStringLiteral("main.c"));
  b.setVisits(4);
  b.setLastVisited(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
  b.setRating(4);
  b.setPinned(true);
  b.setTexts({QStringLiteral("x"), QStringLiteral("y")});
  b.setTags(QStringLiteral("a;b"));
  b.setChannel(QStringLiteral("ch"));
  b.setDescription(QStringLiteral("<p>d</p>"));
  b.setContentType(QStringLiteral("html"));
  b.setPublished(QDateTime(QDate(2026, 11, 30), QTime(8, 1, 2)));
  b.setKind(Bookmark::Warning);
  b.setColour(5);
  BookmarkStream w(BookmarkStream::Printable);
  BookmarkRecord::write(w, b);
  BookmarkStream r(w.data(), BookmarkStream::Printable);
  Bookmark c;
  ASSERT_TRUE(BookmarkRecord::read(r, c, 9));
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(c.location(), b.location());
  EXPECT_EQ(c.title(), b.title());
  EXPECT_EQ(c.visits(), 4);
  EXPECT_EQ(c.lastVisited(), b.lastVisited());
  EXPECT_FALSE(c.lastClosed().isValid());
  EXPECT_EQ(c.rating(), 4);
  EXPECT_EQ(c.category(), QStringLiteral("Uncategorized")); // empty is written so
  EXPECT_TRUE(c.isPinned());
  EXPECT_EQ(c.texts(), b.texts());
  EXPECT_EQ(c.tags(), b.tags());
  EXPECT_EQ(c.channel(), b.channel());
  EXPECT_EQ(c.description(), b.description());
  EXPECT_EQ(c.contentType(), b.contentType());
  EXPECT_EQ(c.published(), b.published());
  EXPECT_EQ(c.kind(), int(Bookmark::Warning));
  EXPECT_EQ(c.colour(), 5);
  EXPECT_EQ(c.line(), 41);
  EXPECT_EQ(c.column(), -1); // not part of the record
  EXPECT_NE(c.identifier(), b.identifier());

  // A version 1 record: location, title, visits and both times only.
  BookmarkStream v1(BookmarkStream::Printable);
  v1.writeString(QStringLiteral("file:///tmp/a.c"));
  v1.writeString(QStringLiteral("a"));
  v1.writeInt(2);
  v1.writeDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
  v1.writeDateTime(QDateTime());
  BookmarkStream r1(v1.data(), BookmarkStream::Printable);
  Bookmark d;
  ASSERT_TRUE(BookmarkRecord::read(r1, d, 1));
  EXPECT_EQ(d.location(), QStringLiteral("/tmp/a.c"));
  EXPECT_EQ(d.visits(), 2);
  EXPECT_EQ(d.rating(), 0);
  EXPECT_TRUE(d.category().isEmpty());
  EXPECT_FALSE(d.isPinned());
  EXPECT_EQ(d.kind(), 0);
  EXPECT_EQ(d.line(), -1);
}

TEST(BookmarkAttributes, OrderingAndTexts)
{
  Bookmark a(QStringLiteral("/x/a.c"), -1, -1, QStringLiteral("beta"));
  Bookmark b(QStringLiteral("/x/b.c"), -1, -1, QStringLiteral("Alpha"));
  a.setLastVisited(QDateTime(QDate(2026, 12, 2), QTime(1, 0)));
  b.setLastVisited(QDateTime(QDate(2026, 12, 1), QTime(1, 0)));
  EXPECT_TRUE(HistoryGrouping(7).lessThan(a, b)); // newest first
  EXPECT_TRUE(HistoryGrouping(1).lessThan(b, a)); // upper case first
  EXPECT_FALSE(HistoryGrouping(0, 0, 0).lessThan(a, b));
  EXPECT_FALSE(HistoryGrouping(0, 0, 0).lessThan(b, a));
  Bookmark unrated;
  EXPECT_EQ(BookmarkAttributes::text(unrated, 2), QStringLiteral("Normal"));
  EXPECT_EQ(BookmarkAttributes::text(unrated, 3), QStringLiteral("Unrated"));
  EXPECT_EQ(BookmarkAttributes::text(unrated, 9), QStringLiteral("Uncategorized"));
  EXPECT_EQ(BookmarkAttributes::site(QStringLiteral("https://www.example.co.uk/a")),
            QStringLiteral("example.co.uk"));
  EXPECT_EQ(BookmarkAttributes::site(QStringLiteral("/src/lib/x.c")), QStringLiteral("/src/lib"));
  // An invalid time sorts last in date order.
  Bookmark never;
  EXPECT_TRUE(HistoryGrouping(7).lessThan(b, never));
}

TEST(HistoryManager, VisitsDeduplicationAndDisabledRecording)
{
  HistoryManager files(QString(), 0);
  Bookmark f(QStringLiteral("/p/main.c"), 10, -1, QStringLiteral("main.c"));
  files.addBookmark(f);
  files.addBookmark(Bookmark(QStringLiteral("/p/main.c"), -1, -1, QString()));
  ASSERT_EQ(files.count(), 1);
  const Bookmark stored = files.sortedBookmarks(HistoryGrouping(0), 9999).first();
  EXPECT_EQ(stored.visits(), 2);
  EXPECT_EQ(stored.line(), 10); // a visit with line -1 keeps the line
  EXPECT_EQ(stored.title(), QStringLiteral("main.c"));

  HistoryManager pages(QString(), 1);
  Bookmark p1(QStringLiteral("https://a.example/"), -1, -1, QStringLiteral("One"));
  Bookmark p2(QStringLiteral("https://a.example/"), -1, -1, QStringLiteral("Two"));
  pages.setBookmark(p1);
  pages.setBookmark(p2);
  pages.addBookmark(Bookmark(QStringLiteral("https://a.example/"), -1, -1, QStringLiteral("Three")));
  for (const Bookmark &b : pages.sortedBookmarks(HistoryGrouping(0), 9999))
    EXPECT_EQ(b.visits(), 1);
  EXPECT_EQ(pages.count(), 2);

  files.setEnabled(false);
  EXPECT_EQ(countSignals(files, [&] {
              files.addBookmark(Bookmark(QStringLiteral("/p/other.c")));
              files.setRating(f, 3);
              files.setPinned(f, true);
              files.insertBookmark(Bookmark(QStringLiteral("/p/third.c")));
            }),
            0);
  EXPECT_EQ(files.count(), 1);
  EXPECT_EQ(countSignals(files, [&] { files.setBookmark(Bookmark(QStringLiteral("/p/x.c"))); }), 1);
  EXPECT_EQ(countSignals(files, [&] { files.removeBookmark(f); }), 1);
  EXPECT_EQ(countSignals(files, [&] { files.removeBookmark(f); }), 0);
  EXPECT_EQ(countSignals(files, [&] { files.clear(); }), 1);
  EXPECT_TRUE(files.isEmpty());
}

TEST(HistoryManager, SettersRemovalsAndSortedLists)
{
  HistoryManager m(QString(), 1);
  Bookmark a(QStringLiteral("/a"), -1, -1, QStringLiteral("a"));
  a.setTags(QStringLiteral("a;b"));
  Bookmark b(QStringLiteral("/b"), -1, -1, QStringLiteral("b"));
  b.setTags(QStringLiteral("ab"));
  Bookmark c(QStringLiteral("/c"), -1, -1, QStringLiteral("c"));
  m.setBookmark(a);
  m.setBookmark(b);
  m.setBookmark(c);
  EXPECT_EQ(countSignals(m, [&] { m.setRating(a, 5); }), 1);
  EXPECT_EQ(countSignals(m, [&] { m.setRating(a, 5); }), 0); // unchanged value
  EXPECT_EQ(countSignals(m, [&] { m.setDescription(a, QStringLiteral("d"), QString()); }), 1);
  EXPECT_EQ(countSignals(m, [&] { m.setCategory(Bookmark(), QStringLiteral("x")); }), 0); // absent
  EXPECT_EQ(m.sortedBookmarks(HistoryGrouping(0, 0, 0), 1).size(), 3); // unsorted, not shortened
  EXPECT_EQ(m.sortedBookmarks(HistoryGrouping(0, 0, 9), 1).size(), 3);
  const QList<Bookmark> top = m.sortedBookmarks(HistoryGrouping(3), 1);
  ASSERT_EQ(top.size(), 1);
  EXPECT_EQ(top.first().location(), QStringLiteral("/a"));
  EXPECT_EQ(m.highestId(), std::max({a.id(), b.id(), c.id()}));

  m.removeTagged(QStringLiteral("b"));
  EXPECT_FALSE(m.contains(a));
  EXPECT_TRUE(m.contains(b)); // "ab" is not the tag b
  EXPECT_EQ(countSignals(m, [&] { m.removeFrom(Bookmark()); }), 0); // empty location
  m.removeFrom(c);
  EXPECT_FALSE(m.contains(c));
  EXPECT_TRUE(m.contains(b));
  m.removeLocation(QStringLiteral("/b"));
  EXPECT_TRUE(m.isEmpty());
}

TEST(HistoryManager, FavoriteKeepsEveryAttribute)
{
  HistoryManager m(QString(), 1);
  m.addFavorite(QStringLiteral("Datasheet"), QStringLiteral("https://x.example/ds.pdf"),
                QStringLiteral("Docs"), 4, true, QStringLiteral("board"));
  m.addFavorite(QStringLiteral("Datasheet"), QStringLiteral("https://x.example/ds.pdf"),
                QStringLiteral("Docs"), 2, true, QStringLiteral("board"));
  ASSERT_EQ(m.count(), 1);
  const Bookmark f = m.sortedBookmarks(HistoryGrouping(0), 9999).first();
  EXPECT_EQ(f.visits(), 2);
  EXPECT_EQ(f.rating(), 2);
  EXPECT_EQ(f.category(), QStringLiteral("Docs"));
  EXPECT_TRUE(f.isPinned());
  EXPECT_EQ(f.tags(), QStringLiteral("board"));
}

TEST(HistoryManager, SaveLoadRoundTripAndPruning)
{
  const QDateTime today(QDate(2026, 12, 27), QTime(12, 0));
  FixedClock clock(today);
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("HOME", home.path().toLocal8Bit());
  EnvironmentSettings settings(new NoSaving);
  struct Store { const char *key; int mode; bool prunes; };
  const Store stores[] = {
    {"Environment/File History", 0, true},
    {"Environment/Browser/History", 1, true},
    {"Environment/Project History", 0, false},
    {"Environment/Browser/Favorites", 1, false},
    {"Environment/Browser/Favorites Auto Added", 1, false},
  };
  for (const Store &s : stores) {
    HistoryManager m(QString(), s.mode);
    Bookmark recent(QStringLiteral("/w/recent.c"), 3, -1, QStringLiteral("recent"));
    Bookmark sixty(QStringLiteral("/w/sixty.c"), -1, -1, QStringLiteral("sixty"));
    Bookmark old(QStringLiteral("/w/old.c"), -1, -1, QStringLiteral("old"));
    recent.setLastVisited(today.addDays(-1));
    sixty.setLastVisited(today.addDays(-60));
    old.setLastVisited(today.addDays(-61));
    m.setBookmark(recent);
    m.setBookmark(sixty);
    m.setBookmark(old);
    const QByteArray text = m.storedText();
    EXPECT_TRUE(text.startsWith("9\n")) << s.key;

    // The key decides the pruning.
    HistoryManager keyed(QString::fromLatin1(s.key), s.mode, &settings);
    EXPECT_EQ(keyed.prunesByAge(), s.prunes) << s.key;
    keyed.clear();
    keyed.loadText(text);
    QStringList locations;
    for (const Bookmark &b : keyed.sortedBookmarks(HistoryGrouping(4), 9999)) {
      locations << b.location();
      EXPECT_FALSE(b.identifier() == recent.identifier());
    }
    QStringList expected{QStringLiteral("/w/recent.c"), QStringLiteral("/w/sixty.c")};
    if (!s.prunes)
      expected.insert(0, QStringLiteral("/w/old.c"));
    EXPECT_EQ(locations, expected) << s.key;
    keyed.clear();
  }
}

TEST(HistoryManager, KeepsItselfInTheEnvironmentSettings)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("HOME", home.path().toLocal8Bit());
  EnvironmentSettings settings(new NoSaving);
  Bookmark kept(QStringLiteral("/w/kept.c"), 7, -1, QStringLiteral("kept"));
  {
    HistoryManager m(QStringLiteral("Environment/File History"), 0, &settings);
    m.clear(); // the settings directory is the process's first one
    m.addBookmark(kept);
    HistoryManager::saveAll();
  }
  HistoryManager again(QStringLiteral("Environment/File History"), 0, &settings);
  ASSERT_EQ(again.count(), 1);
  const Bookmark b = again.sortedBookmarks(HistoryGrouping(0), 9999).first();
  EXPECT_EQ(b.location(), kept.location());
  EXPECT_EQ(b.line(), 7);
  EXPECT_EQ(b.visits(), 1);
}

TEST(HistoryManager, DamagedStoredTextLosesOnlyTheDamagedRecord)
{
  HistoryManager m(QString(), 0);
  m.setBookmark(Bookmark(QStringLiteral("/a.c")));
  m.setBookmark(Bookmark(QStringLiteral("/b.c")));
  const QByteArray text = m.storedText();
  for (int cut = 0; cut <= text.size(); ++cut) {
    HistoryManager n(QString(), 0);
    n.loadText(text.left(cut));
    EXPECT_LE(n.count(), 2);
  }
  HistoryManager whole(QString(), 0);
  whole.loadText(text);
  EXPECT_EQ(whole.count(), 2);
}
