/*
 * Feeds documents to HistoryManager and checks the bookmarks that come out. Bytes go through
 * readFeed(), which gives a DOM document or a message, then through parseFeed() into a manager,
 * and come back from sortedBookmarks(). Expected values are either written in the tests or taken
 * from Python's feedparser, run as a separate process on the same file. Where that reader is
 * missing, the tests built on it are skipped, and the document type test leaves out just the
 * comparison. The tests share helper functions but no state, as each makes its own managers.
 */
#include "HistoryManager.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Uses EXPECT, as ASSERT can't be used in a function returning a value. A missing sample therefore
// fails the test, which goes on with empty data.
QByteArray readData(const QString &name)
{
  QFile f(QStringLiteral(WORKSPACE_TEST_DATA "/") + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return f.readAll();
}

// Reads data that may be refused. On refusal the list is empty and the message is set; on success
// the message is left as it was, so a caller passing an empty string can tell the two apart even
// when a feed has no entries.
QList<Bookmark> parse(HistoryManager &m, const QByteArray &data, QString *message = nullptr)
{
  QDomDocument doc;
  QString error;
  if (!HistoryManager::readFeed(data, QStringLiteral("feed.xml"), &doc, &error)) {
    if (message)
      *message = error;
    return {};
  }
  m.parseFeed(doc);
  return m.sortedBookmarks(HistoryGrouping(12, 1), 9999);
}

// For XML that is expected to read: a refusal is recorded as a failure here, with the reader's
// message.
QDomDocument document(const QByteArray &xml)
{
  QDomDocument doc;
  QString message;
  EXPECT_TRUE(HistoryManager::readFeed(xml, QStringLiteral("inline"), &doc, &message))
    << message.toStdString();
  return doc;
}

// A python3 with feedparser: Debian's, else the first on the path.
QString referencePython()
{
  // Importing the module tests both that the interpreter starts and that it has feedparser. A
  // candidate that is missing, lacks the module or takes over a minute is passed over, and an
  // empty result tells the caller there is none.
  for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
    QProcess p;
    p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import feedparser")});
    // The exit code means something only after a normal exit, so that is tested first.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      return candidate;
  }
  return QString();
}

// The reference's lines for a feed file: title, link, UTC time.
QStringList referenceEntries(const QString &python, const QString &path)
{
  QProcess p;
  p.start(python, {QStringLiteral(WORKSPACE_TEST_DATA "/../feed_reference.py"), path});
  EXPECT_TRUE(p.waitForFinished(60000)) << path.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Skipping empty parts drops the one after the last newline. An entry without a date still ends
  // in its tabs, so its line is kept and splits into three fields.
  QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The heading must go, because callers compare the number of lines with the number of entries.
  if (!lines.isEmpty())
    lines.removeFirst(); // "reader ..."
  return lines;
}

// Brings a time to the reference's form. An invalid time gives an empty text, which matches the
// empty field of an undated entry. Fractions of a second are dropped:
// 2003-06-10T04:00:00.123+05:30 becomes 2003-06-09T22:30:00.
QString utcText(const QDateTime &t)
{
  return t.isValid() ? t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

} // namespace

// The titles, links and times of real-world shaped feeds are those
// python3-feedparser gives: RSS and Atom, zones of every sign, links
// relative to xml:base, alternate links among others, guids as links,
// entries with only an "updated" date, titles written as HTML (read as the
// text they show), an RSS 0.91 feed with its document type declaration.
TEST(FeedParser, AgreesWithTheReferenceReader)
{
  const QString python = referencePython();
  if (python.isEmpty())
    GTEST_SKIP() << "needs python3-feedparser";
  for (const char *name : {"embedded-news-rss2.xml", "toolchain-atom.xml", "relative-links-atom.xml",
                           "permalinks-rss2.xml", "legacy-rss091.xml", "html-titles-atom.xml"}) {
    const QStringList lines = referenceEntries(python, QStringLiteral(WORKSPACE_TEST_DATA "/") + QLatin1String(name));
    // Without this, a script that printed no entries would leave the loop below nothing to
    // compare.
    ASSERT_FALSE(lines.isEmpty()) << name;
    HistoryManager m(QString(), 1);
    m.parseFeed(document(readData(QLatin1String(name))));
    // The store has no order of its own: match entries by title.
    ASSERT_EQ(m.count(), lines.size()) << name;
    for (const QString &line : lines) {
      const QStringList f = line.split(QLatin1Char('\t'));
      ASSERT_EQ(f.size(), 3) << line.toStdString();
      bool found = false;
      for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(0), 9999)) {
        // The search goes on after a match, so every stored entry of this title is compared.
        // Titles within a sample feed must therefore be unique, or a second entry with another
        // link or time fails here.
        if (b.title() != f[0])
          continue;
        found = true;
        EXPECT_EQ(b.location(), f[1]) << name;
        EXPECT_EQ(utcText(b.published()), f[2]) << b.title().toStdString();
        // Shown in local time: the same instant.
        EXPECT_EQ(b.published().timeSpec(), Qt::LocalTime) << b.title().toStdString();
      }
      // The comparisons above run only for a title that was found, so a missing one has to be
      // caught separately.
      EXPECT_TRUE(found) << name << ": " << f[0].toStdString();
    }
  }
}

// RSS and Atom date forms, each read as feedparser reads it: RFC 822 with
// and without the day name, one-digit hours, no seconds, two-digit years,
// named and numeric zones, comments after the time, ISO 8601 in pubDate,
// fractions of a second, and texts that give no date.
TEST(FeedParser, DateFormsAgreeWithTheReferenceReader)
{
  const QString python = referencePython();
  if (python.isEmpty())
    GTEST_SKIP() << "needs python3-feedparser";
  // The texts go into the XML unescaped, so a form added here must hold no "<" or "&". Forms that
  // give no date belong here too: both readers must then agree on an empty time.
  const char *const rss[] = {
    "Tue, 10 Jun 2003 04:00:00 GMT", "10 Jun 2003 04:00:00 GMT", "Tue, 10 Jun 2003 9:05:00 GMT",
    "10 Jun 2003 9:05 +0200", "Tue, 10 Jun 2003 04:00:00 +0200", "Tue, 10 Jun 2003 04:00:00 -0730",
    "10 Jun 03 04:00:00 EST", "Tue, 10 Jun 2003 04:00:00 PDT", "Tue, 10 June 2003 04:00:00 UT",
    "Tue, 10 Jun 2003 04:00 GMT", "Wed, 31 Dec 2003 23:30:00 -0100", "Thu, 01 Jan 2004 00:30:00 +0100",
    "2003-06-10T04:00:00+02:00", "2003-06-10T04:00:00Z", "2003-06-10T04:00:00", "2003-06-10",
    "2003-06-10 04:00:00+0200", "2003-06-10T04:00:00.123+05:30", "10 Jun 2003",
    "Tue, 99 Foo 2003 04:00:00 GMT", "Tue, 10 Jun 2003 04:00:00", "garbage", "Tue, 10 Jun 2003 24:00:00 GMT",
    "Tue, 31 Feb 2003 04:00:00 GMT", "Tue, 10 Jun 2003 04:00:00 XYZ", "",
    "Tue, 10 Jun 2003 04:00:00 +0000 (UTC)", "Tue, 10 Jun 2003 04:00:00 GMT (Greenwich Mean Time)",
    "Tue, 10 Jun 2003 04:00:00 +0200 (CEST)", "Tue, 10 Jun 2003 04:00:00 -0500 (EST) ",
    "Tue, 10 Jun 2003 04:00:00 (UTC)", "Tue, 10 Jun 2003 04:00:00 +0100 (a (nested) comment)",
    "Tue, 10 Jun 2003 04:00:00 +0100 (unclosed", "Tue, 10 Jun 2003 (x) 04:00:00 +0100",
    "Tue, 10 Jun 2003 04:00 +0100 (BST)",
    "Tue, 10 Jun 2003 04:00:00 +0000 (UTC) (again)", "Tue, 10 Jun 2003 04:00:00 +0000 (a \\) b)",
    "Tue, 10 Jun 2003 04:00:00 +0000  (UTC)  ", "Tue, 10 Jun 2003 04:00:00 +0000 ()",
    "tue, 10 jun 2003 04:00:00 gmt",
  };
  const char *const atom[] = {
    "2026-12-20T09:12:33Z", "2026-12-18T21:05:00+01:00", "2026-12-18T21:05:00-03:30", "2026-12-18T21:05:00.5Z",
    "2026-12-31T23:59:59-12:00", "2026-12-18t21:05:00z", "yesterday",
  };
  QTemporaryDir dir;
  for (bool isAtom : {false, true}) {
    QByteArray xml = isAtom ? "<feed xmlns='http://www.w3.org/2005/Atom'><title>d</title>" : "<rss version='2.0'><channel><title>d</title>";
    QStringList forms;
    for (const char *form : isAtom ? QList<const char *>(std::begin(atom), std::end(atom))
                                   : QList<const char *>(std::begin(rss), std::end(rss))) {
      const QByteArray title = "form " + QByteArray::number(forms.size());
      forms << QString::fromLatin1(form);
      xml += isAtom ? "<entry><title>" + title + "</title><link href='http://x/" + title.mid(5) + "'/><updated>" + form + "</updated></entry>"
                    : "<item><title>" + title + "</title><link>http://x/" + title.mid(5) + "</link><pubDate>" + form + "</pubDate></item>";
    }
    xml += isAtom ? "</feed>" : "</channel></rss>";
    const QString path = dir.filePath(isAtom ? "dates.atom" : "dates.rss");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    // Closed before the reference starts, so that the other process finds the whole text on disk.
    file.close();
    const QStringList lines = referenceEntries(python, path);
    ASSERT_EQ(lines.size(), forms.size());
    HistoryManager m(QString(), 1);
    m.parseFeed(document(xml));
    QMap<QString, QDateTime> ours;
    // Keyed by title, so the order of either side doesn't matter.
    for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(0), 9999))
      ours.insert(b.title(), b.published());
    int dated = 0;
    for (const QString &line : lines) {
      const QStringList f = line.split(QLatin1Char('\t'));
      ASSERT_EQ(f.size(), 3);
      // Back from "form 7" to 7, to show the date text itself when the comparison fails.
      const int n = f[0].mid(5).toInt();
      EXPECT_EQ(utcText(ours.value(f[0])), f[2]) << "\"" << forms.value(n).toStdString() << "\"";
      dated += f[2].isEmpty() ? 0 : 1;
    }
    // Two empty times also agree, so this makes sure that real dates were compared: at least 6 of
    // the 7 Atom forms and 26 of the 40 RSS forms must be dated by the reference.
    EXPECT_GE(dated, isAtom ? 6 : 26);
  }
  // Feeds in different zones sort by the instant.
  HistoryManager m(QString(), 1);
  // The later item has the smaller zone offset: 04:00 at +0200 is 02:00 UTC, 03:00 at +0300 is
  // 00:00 UTC. Dropping the zones would leave one hour between them, not two.
  m.parseFeed(document("<rss><channel><item><title>later</title><link>a</link><pubDate>Tue, 10 Jun 2003 04:00:00 +0200</pubDate></item>"
                       "<item><title>earlier</title><link>b</link><pubDate>Tue, 10 Jun 2003 03:00:00 +0300</pubDate></item>"
                       "</channel></rss>"));
  QMap<QString, QDateTime> byTitle;
  for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(12, 1), 9999))
    byTitle.insert(b.title(), b.published());
  ASSERT_EQ(byTitle.size(), 2);
  EXPECT_EQ(byTitle.value("earlier").secsTo(byTitle.value("later")), 7200); // 00:00 and 02:00 UTC
}

// Checks fields against written values, so it runs without Python: first on a sample feed, then on
// inline items with and without usable dates.
TEST(FeedParser, RssFields)
{
  HistoryManager m(QString(), 1);
  m.parseFeed(document(readData(QStringLiteral("embedded-news-rss2.xml"))));
  QMap<QString, Bookmark> byLink;
  for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(0), 9999))
    byLink.insert(b.location(), b);
  const Bookmark cortex = byLink.value(QStringLiteral("https://news.example.org/2026/12/cortex-m55-boards"));
  EXPECT_EQ(cortex.category(), QStringLiteral("Hardware"));
  EXPECT_EQ(cortex.channel(), QStringLiteral("Embedded & Real-Time News"));
  // The empty paragraph is removed from the wrapped description.
  EXPECT_EQ(cortex.description(), QStringLiteral("<p><p>Three vendors ship evaluation boards.</p></p>"));
  const Bookmark gcc = byLink.value(QStringLiteral("https://news.example.org/2026/12/gcc14-arm"));
  EXPECT_EQ(gcc.category(), gcc.channel()); // no category: the channel
  // The angle brackets are part of the title's text and must not be taken for a tag and removed.
  EXPECT_EQ(gcc.title(), QStringLiteral("GCC 14 for arm-none-eabi: smaller <newlib> footprint"));

  // Feed dates keep their instant; odd texts give no time.
  HistoryManager d(QString(), 1);
  // The second date has no zone and the third no valid day or month. Both items must be kept
  // without a time, while the fourth is dropped for its empty title, leaving three of four.
  d.parseFeed(document("<rss><channel><item><title>a</title><link>l1</link>"
                       "<pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item>"
                       "<item><title>b</title><link>l2</link><pubDate>10 Jun 2003 04:00:00</pubDate></item>"
                       "<item><title>c</title><link>l3</link><pubDate>Tue, 99 Foo 2003 04:00:00 GMT</pubDate></item>"
                       "<item><title></title><link>skipped</link></item></channel></rss>"));
  ASSERT_EQ(d.count(), 3);
  for (const Bookmark &b : d.sortedBookmarks(HistoryGrouping(1), 9999)) {
    // The channel here has no title, so its items get this placeholder.
    EXPECT_EQ(b.channel(), QStringLiteral("(No channel)"));
    if (b.title() == QLatin1String("a"))
      EXPECT_EQ(b.published(), QDateTime(QDate(2003, 6, 10), QTime(4, 0), Qt::UTC));
    else
      EXPECT_FALSE(b.published().isValid()) << b.title().toStdString();
  }
}

TEST(FeedParser, AtomFields)
{
  HistoryManager m(QString(), 1);
  // The first two contents hold the same escaped empty paragraph and differ in their type, which
  // decides whether it is removed. The third holds an element in place of text.
  m.parseFeed(document("<feed xmlns='http://www.w3.org/2005/Atom'><title>T</title>"
                       "<entry><title>A &amp;amp; B &amp;middot; C &amp;copy;</title><link href='h1'/>"
                       "<content type='text'>&lt;p&gt;&amp;nbsp;&lt;/p&gt;x</content>"
                       "<published>2026-12-20T09:12:33+05:00</published></entry>"
                       "<entry><title>html</title><link href='h2'/>"
                       "<content type='html'>&lt;p&gt;&amp;nbsp;&lt;/p&gt;y</content></entry>"
                       "<entry><title>element</title><link href='h3'/><content type='xhtml'><div>z</div></content></entry>"
                       "</feed>"));
  ASSERT_EQ(m.count(), 3);
  for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(1), 9999)) {
    // The entries name no category, so the feed's title stands in, as the channel does for RSS.
    EXPECT_EQ(b.category(), QStringLiteral("T"));
    if (b.location() == QLatin1String("h1")) {
      // Reading the XML takes off one level of escaping and leaves "A &amp; B &middot; C &copy;".
      // The title is then decoded once more, where &amp; and &middot; become characters and &copy;
      // stays as written.
      EXPECT_EQ(b.title(), QStringLiteral("A & B \u00b7 C &copy;"));
      EXPECT_EQ(b.description(), QStringLiteral("<p>&nbsp;</p>x")); // text keeps it
      EXPECT_EQ(b.contentType(), QStringLiteral("text"));
      // 09:12:33 at +05:00 is 04:12:33 UTC.
      EXPECT_EQ(b.published(), QDateTime(QDate(2026, 12, 20), QTime(4, 12, 33), Qt::UTC));
    } else if (b.location() == QLatin1String("h2")) {
      // As HTML the paragraph holding just a non-breaking space is removed, and "y" is left.
      EXPECT_EQ(b.description(), QStringLiteral("y"));
    } else {
      EXPECT_TRUE(b.description().isEmpty()); // the first child is no text
    }
  }
}

// Reading a feed again keeps what the user gave its items.
TEST(FeedParser, ReparseMergesUserAttributes)
{
  HistoryManager m(QString(), 1);
  const QByteArray feed = readData(QStringLiteral("toolchain-atom.xml"));
  m.parseFeed(document(feed));
  // Taken before addBookmark(), so the equal count at the end shows that neither that call nor the
  // second reading added a duplicate.
  const int count = m.count();
  Bookmark item = m.sortedBookmarks(HistoryGrouping(1), 9999).first();
  // Adding an entry the store already has counts as a visit, which is where the one visit expected
  // below comes from.
  m.addBookmark(item);
  m.setRating(item, 5);
  m.setPinned(item, true);
  m.setTags(item, QStringLiteral("read-later"));
  // Read from the store, because item is a copy made before the visit.
  const QDateTime visited = m.entry(item).lastVisited();
  int signalsSeen = 0;
  // Connected after the user's changes, so that their signals are not counted. From here a whole
  // feed must give one signal, however many entries it holds.
  QObject::connect(&m, &HistoryManager::changed, [&] { ++signalsSeen; });
  m.parseFeed(document(feed));
  EXPECT_EQ(signalsSeen, 1);
  ASSERT_EQ(m.count(), count);
  bool found = false;
  for (const Bookmark &b : m.sortedBookmarks(HistoryGrouping(0), 9999)) {
    // Link and title together identify an entry.
    if (b.location() != item.location() || b.title() != item.title())
      continue;
    found = true;
    EXPECT_EQ(b.visits(), 1);
    EXPECT_EQ(b.rating(), 5);
    EXPECT_TRUE(b.isPinned());
    EXPECT_EQ(b.tags(), QStringLiteral("read-later"));
    EXPECT_EQ(b.lastVisited(), visited);
  }
  EXPECT_TRUE(found);
  // A document without entries still signals.
  m.parseFeed(document("<rss><channel><title>x</title></channel></rss>"));
  // One signal from the second reading and one from the document without entries.
  EXPECT_EQ(signalsSeen, 2);
}

// Each input must be refused with a message that starts with the feed's name and gives the reason,
// and must leave no entries behind.
TEST(FeedParser, HostileFeedsGiveMessages)
{
  struct Case { const char *name; QByteArray data; const char *expected; };
  // 100000 opened elements, none closed. The expected text is the one about nesting, so the depth
  // must stop the reading before the missing end tags are reported.
  QByteArray deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  // Well formed, and 30 bytes over the limit because of its tags, so size is the one reason to
  // refuse it.
  QByteArray huge = "<rss><channel>" + QByteArray(HistoryManager::MaximumFeedSize, ' ') + "</channel></rss>";
  // The first case would expand &c; to 8 times 8 times 10, or 640 characters, and the second names
  // a local file. Both must be refused for the declaration itself, before an entity matters. Where
  // "feed.xml:1:" is expected, the message also gives the line at which reading stopped.
  const Case cases[] = {
    {"entity expansion",
     "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'>"
     "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;'>]><rss><channel><item><title>&c;</title></item></channel></rss>",
     "document type declarations"},
    {"external entity",
     "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><rss><channel><item><title>&x;</title>"
     "</item></channel></rss>",
     "document type declarations"},
    {"deep nesting", deep, "nested deeper"},
    {"huge", huge, "larger than"},
    {"truncated", "<rss><channel><item><title>cut", "feed.xml:1:"},
    {"not xml", "\x89PNG\r\n\x1a\n", "feed.xml:1:"},
    {"empty", "", "feed.xml:"},
  };
  for (const Case &c : cases) {
    HistoryManager m(QString(), 1);
    QString message;
    EXPECT_TRUE(parse(m, c.data, &message).isEmpty()) << c.name;
    EXPECT_TRUE(message.contains(QLatin1String(c.expected))) << c.name << ": " << message.toStdString();
    EXPECT_TRUE(message.startsWith(QLatin1String("feed.xml"))) << c.name;
  }
}

// A document type declaration naming only its external subset is read (no
// external entity is fetched), as feedparser reads the feed; one with an
// internal subset, which could define entities, is refused.
TEST(FeedParser, DocumentTypeDeclarationsWithoutAnInternalSubsetAreRead)
{
  // No skip when this is empty: which declarations are read or refused is checked without the
  // reference as well.
  const QString python = referencePython();
  const QByteArray body = "<rss version='0.91'><channel><title>c</title><item><title>one</title>"
                          "<link>http://x/1</link><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item>"
                          "</channel></rss>\n";
  // The accepted cases put "[", "]" and an apostrophe inside quoted identifiers, where they must
  // not be taken for an internal subset or a closing quote. The refused ones include an empty
  // subset, and one whose "[" follows the quote without a space.
  const struct
  {
    const char *declaration;
    bool read;
  } cases[] = {
    {"<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\"\n"
     "  \"http://my.netscape.com/publish/formats/rss-0.91.dtd\">", true},
    {"<!DOCTYPE rss SYSTEM 'http://example.org/dtd/[rss].dtd'>", true},
    {"<!DOCTYPE rss PUBLIC \"-//O'Brien//DTD x//EN\" \"rss[1].dtd\" >", true},
    {"<!DOCTYPE rss>", true},
    {"<!DOCTYPE rss [ ]>", false},
    {"<!DOCTYPE rss SYSTEM \"rss.dtd\" [<!ENTITY x \"y\">]>", false},
    {"<!DOCTYPE rss PUBLIC \"-//x//EN\" 'r.dtd'[<!ATTLIST rss a CDATA 'b'>]>", false},
  };
  QTemporaryDir dir;
  int index = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.declaration);
    // The XML declaration has to come first in a document, so the document type goes after it.
    const QByteArray xml = "<?xml version='1.0'?>\n" + QByteArray(c.declaration) + "\n" + body;
    QDomDocument doc;
    QString message;
    const bool read = HistoryManager::readFeed(xml, QStringLiteral("feed.xml"), &doc, &message);
    EXPECT_EQ(read, c.read) << message.toStdString();
    if (!c.read) {
      EXPECT_TRUE(message.contains(QLatin1String("document type declarations are not accepted in feeds")))
        << message.toStdString();
      // A refused document has no entries to compare.
      continue;
    }
    HistoryManager m(QString(), 1);
    m.parseFeed(doc);
    ASSERT_EQ(m.count(), 1);
    const Bookmark b = m.sortedBookmarks(HistoryGrouping(0), 9999).first();
    if (python.isEmpty())
      continue;
    const QString path = dir.filePath(QStringLiteral("dtd%1.xml").arg(index++));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();
    const QStringList lines = referenceEntries(python, path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(QStringList({b.title(), b.location(), utcText(b.published())}).join(QLatin1Char('\t')), lines.first());
  }
}

// Damaged copies of the sample feeds either read or give a message.
TEST(FeedParser, MutatedFeedsNeverCrash)
{
  const QByteArray samples[] = {readData(QStringLiteral("embedded-news-rss2.xml")),
                                readData(QStringLiteral("toolchain-atom.xml"))};
  // The fixed seed gives the same 500 documents on every run, so a failure can be repeated.
  QRandomGenerator random(75);
  // An array, not a pointer, because the text holds a zero byte: sizeof counts past it, where
  // strlen would stop. The characters are ones that open, close or break markup.
  const char pieces[] = "<>&;/\"' \n\x00\xff]]>![CDATA[";
  int read = 0, refused = 0;
  for (int i = 0; i < 500; ++i) {
    QByteArray data = samples[i % 2];
    const int edits = 1 + int(random.bounded(8));
    // From 1 to 8 edits. An edit can remove everything, and then there is no position left to
    // draw, so the loop ends early.
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
      const int at = int(random.bounded(quint32(data.size())));
      // Overwrites one byte, removes up to 39, repeats up to 60 from elsewhere in the feed, or
      // cuts the rest off.
      switch (random.bounded(4)) {
      case 0: data[at] = pieces[random.bounded(quint32(sizeof pieces - 1))]; break;
      case 1: data.remove(at, int(random.bounded(40))); break;
      case 2: data.insert(at, data.mid(int(random.bounded(quint32(data.size()))), 60)); break;
      default: data.truncate(at); break;
      }
    }
    HistoryManager m(QString(), 1);
    QString message;
    const QList<Bookmark> entries = parse(m, data, &message);
    // parse() sets the message only on refusal, so an empty one means the feed was read, perhaps
    // without entries.
    if (message.isEmpty()) {
      ++read;
      // Items without a title are left out of the store, and damage must not let one in.
      for (const Bookmark &b : entries)
        EXPECT_FALSE(b.title().isEmpty());
    } else {
      ++refused;
      EXPECT_TRUE(message.startsWith(QLatin1String("feed.xml:"))) << message.toStdString();
    }
  }
  // Both outcomes must occur, or the edits would be too heavy or too light to exercise both paths.
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}
