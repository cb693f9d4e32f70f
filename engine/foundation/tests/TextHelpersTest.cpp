/*
 * Pins down the exact output of helpers that turn numbers, sizes, dates, paths, lists, HTML, XML
 * and bytes into text, and of some that turn it back. Most tests run a table of inputs and
 * expected strings, and the rows beside a limit fix on which side it falls. Date tests pass in a
 * fixed day or time, so that their results don't depend on the clock, save for one check of the
 * current year.
 */
#include "CountedItem.h"
#include "TextHelpers.h"
#include "XmlMacroExpansion.h"
#include "XmlNodeText.h"

#include <QDomDocument>

#include "Checksums.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest finds this by argument-dependent lookup when a check fails. It has to stand in the global
// namespace, where QString is, as the lookup would not search the unnamed namespace below.
void PrintTo(const QString &text, std::ostream *out)
{
  *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(TextHelpersTest, Thousands)
{
  // The flag adds a plus to positive numbers but not to 0, and it also decides whether negative
  // ones are grouped: -1234567 gives "-1,234,567" with it and "-1234567" without. The smallest int
  // is spelled as a subtraction because 2147483648 doesn't fit an int.
  struct
  {
    int value;
    bool sign;
    const char *text;
  } cases[] = {
    {0, true, "0"},           {999, false, "999"},         {1000, false, "1,000"},
    {1000000, false, "1,000,000"}, {1234567, false, "1,234,567"}, {-1234567, false, "-1234567"},
    {-1234567, true, "-1,234,567"}, {1234, true, "+1,234"},    {5, true, "+5"},
    {-999, true, "-999"},     {1001, false, "1,001"},      {-2147483647 - 1, true, "-2,147,483,648"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(formatSignedThousands(c.value, c.sign), c.text) << c.value;
  EXPECT_EQ(formatThousands(4294967295u), "4,294,967,295");
  EXPECT_EQ(formatThousands(100), "100");
}

TEST(TextHelpersTest, Sizes)
{
  // Kilo sizes round up to the next whole unit. Type 0 divides by 1000, types 1 and 2 by 1024:
  // 1001 bytes are 2 kB, 1024 are 1 KB and 1025 are 2KB.
  struct
  {
    unsigned value;
    int type;
    bool space;
    const char *text;
  } kilo[] = {
    {0, 0, true, "0 kB"},   {0, 0, false, "0kB"},  {1, 0, true, "1 kB"},     {1000, 0, true, "1 kB"},
    {1001, 0, true, "2 kB"}, {1024, 1, true, "1 KB"}, {1025, 1, false, "2KB"}, {2048, 2, true, "2 kiB"},
    {4294967295u, 0, true, "4,294,968 kB"},
  };
  for (const auto &c : kilo)
    EXPECT_EQ(formatKiloSize(c.value, c.type, "B", c.space), c.text) << c.value;

  EXPECT_EQ(formatSize(1, 1, "bytes", "B", true, true), "1 byte");
  EXPECT_EQ(formatSize(512, 1, "bytes", "B", true, true), "512 bytes");
  EXPECT_EQ(formatSize(512, 1, "bytes", "B", true, false), "0.5 KB");
  EXPECT_EQ(formatSize(1536, 1, "bytes", "B", true, false), "1.5 KB");
  EXPECT_EQ(formatSize(1536, 1, "bytes", "B", false, false), "1.5KB");
  // The larger unit starts only above its size: 1048576 bytes still read as 1,024.0 KB and one
  // byte more gives 1.0 MB. formatMegaSize below switches at the exact size and drops a zero
  // decimal.
  EXPECT_EQ(formatSize(1048576, 1, "bytes", "B", true, false), "1,024.0 KB");
  EXPECT_EQ(formatSize(1048577, 1, "bytes", "B", true, false), "1.0 MB");
  EXPECT_EQ(formatSize(2500000, 0, "bytes", "B", true, false), "2.5 MB");
  EXPECT_EQ(formatSize(3 * 1048576 / 2 + 1, 2, "bytes", "B", true, false), "1.5 MiB");

  EXPECT_EQ(formatMegaSize(1048576, 1, false), "1 MB");
  EXPECT_EQ(formatMegaSize(1572864, 1, false), "1.5 MB");
  EXPECT_EQ(formatMegaSize(1000000, 0, false), "1 MB");
  EXPECT_EQ(formatMegaSize(3000000000u, 0, false), "3,000 MB");
  EXPECT_EQ(formatMegaSize(1048576, 2, false), "1 MiB");
  EXPECT_EQ(formatMegaSize(1536, 1, false), "1.5 KB");
  EXPECT_EQ(formatMegaSize(12, 1, true), "12 bytes");
}

// The smallest CountedItem that lets a test choose both counts; the label shows the kind name in
// lower case.
class Item : public CountedItem
{
public:
  Item(int m, int c) : matches(m), items(c) {}
  int matchCount() const override { return matches; }
  int count() const override { return items; }
  QString kindName() const override { return QStringLiteral("Files"); }
  int matches, items;
};

TEST(TextHelpersTest, CountLabels)
{
  // A match count other than zero goes before the item count; with either flag set the label is
  // empty.
  EXPECT_EQ(countLabel(Item(3, 9), false, false), "3 matches");
  EXPECT_EQ(countLabel(Item(0, 9), false, false), "9 files");
  EXPECT_EQ(countLabel(Item(3, 9), true, false), "");
  EXPECT_EQ(countLabel(Item(3, 9), false, true), "");
}

QString emDash()
{
  return QString(QChar(0x2014));
}

TEST(TextHelpersTest, AbbreviatedPaths)
{
  // Leading directories shrink until the text fits, but the file name stays whole even when it
  // exceeds the maximum. With 17 the result "/ho.../src/main.c" has exactly 17 characters; with 12
  // not even "/ho.../main.c" (13) fits, so "main.c" is left. Mode 1 puts the name before its
  // directory.
  struct
  {
    const char *path;
    int mode;
    int maximum;
    const char *text;
  } cases[] = {
    {"/home/user/work/src/main.c", 0, 24, "/ho.../work/src/main.c"},
    {"/home/user/work/src/main.c", 0, 40, "/home/user/work/src/main.c"},
    {"/home/user/work/src/main.c", 0, 5, "main.c"},
    {"/home/user/work/src/main.c", 0, 12, "main.c"},
    {"/home/user/work/src/main.c", 0, 17, "/ho.../src/main.c"},
    {"\\\\server\\share/a/b/c/file.txt", 0, 24, "\\\\server\\.../c/file.txt"},
    {"/home/user/work/src/main.c", 1, 40, "main.c -- /home/user/work/src"},
    {"/home/user/work/src/main.c", 1, 24, "main.c -- /ho.../work/src"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(abbreviatePath(c.path, c.mode, c.maximum), c.text) << c.path << " " << c.maximum;
  setDashSource(emDash);
  EXPECT_EQ(abbreviatePath("/a/b.c", 1, 40), QStringLiteral("b.c ") + emDash() + QStringLiteral(" /a"));
  // The dash source outlives the call, so it is reset here to keep emDash out of other tests.
  setDashSource(nullptr);
}

TEST(TextHelpersTest, DateGroups)
{
  const QDate today(2026, 12, 17); // a Thursday
  // The first seven days go before calendar weeks: 11 December lies in last week but is six days
  // back, hence "Last Seven Days", while the 10th is "Last Week". Weeks start on Monday, so the
  // 7th and the 6th fall into different groups. "Ancient" begins between 364 and 366 days back.
  struct
  {
    QDate date;
    const char *group;
  } cases[] = {
    {today.addDays(1), "Future"},
    {today, "Today"},
    {today.addDays(-1), "Yesterday"},
    {today.addDays(-2), "Last Seven Days"},
    {today.addDays(-6), "Last Seven Days"},
    {QDate(2026, 12, 10), "Last Week"},     // 4 days before this Monday (14th)
    {QDate(2026, 12, 7), "Last Week"},      // Monday of last week
    {QDate(2026, 12, 6), "Two Weeks Ago"},
    {QDate(2026, 11, 24), "Three Weeks Ago"},
    {QDate(2026, 11, 1), "Last Month"},
    {QDate(2026, 10, 31), "Older"},
    {QDate(2025, 12, 18), "Older"},         // same week number a year ago: not this week
    {QDate(2025, 12, 16), "Ancient"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(dateGroupName(c.date, today), c.group) << c.date.toString().toStdString();
}

TEST(TextHelpersTest, RelativeDayNames)
{
  const QDate today(2026, 12, 17);
  EXPECT_EQ(relativeDayName(today, false, today), "Today");
  EXPECT_EQ(relativeDayName(today.addDays(-1), false, today), "Yesterday");
  // Three days back gives a weekday; older days of the same year give month and day, or the month
  // alone with the flag set; another year replaces the day by the year.
  EXPECT_EQ(relativeDayName(QDate(2026, 12, 14), false, today), "Monday");
  EXPECT_EQ(relativeDayName(QDate(2026, 11, 3), false, today), "Nov 3");
  EXPECT_EQ(relativeDayName(QDate(2026, 11, 3), true, today), "Nov");
  EXPECT_EQ(relativeDayName(QDate(2025, 12, 16), false, today), "Dec 2025");
}

TEST(TextHelpersTest, DateTimes)
{
  EXPECT_EQ(formatDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), "04/03/2026 05:06");
  EXPECT_EQ(formatDateTime(QDateTime()), "(not available)");
  const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
  struct
  {
    const char *name;
    const char *value;
  } cases[] = {
    {"Date", "4 March 2026"}, {"DateYear", "2026"}, {"DateMonth", "03"}, {"DateDay", "04"},
    {"Time", "05:06:07"},     {"TimeHour", "05"},   {"TimeMinute", "06"}, {"TimeSecond", "07"},
  };
  for (const auto &c : cases) {
    QString value;
    EXPECT_TRUE(dateTimeMacroValue(c.name, value, now)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  QString value;
  // "Dates" begins with the known name "Date", so names must match whole.
  EXPECT_FALSE(dateTimeMacroValue("Dates", value, now));
  EXPECT_TRUE(dateTimeMacroValue("DateYear", value));
  EXPECT_EQ(value, QString::number(QDate::currentDate().year()));
}

TEST(TextHelpersTest, EscapedLists)
{
  EXPECT_EQ(splitEscapedList("a\\;b;c", false), QStringList({"a;b", "c"}));
  EXPECT_EQ(splitEscapedList("a;;b;", false), QStringList({"a", "b"}));
  // Keeping empty parts includes the one after a trailing separator, so an empty text is one empty
  // part rather than none. A backslash that precedes no semicolon stays in the text.
  EXPECT_EQ(splitEscapedList("a;;b;", true), QStringList({"a", "", "b", ""}));
  EXPECT_EQ(splitEscapedList("", true), QStringList({""}));
  EXPECT_EQ(splitEscapedList("", false), QStringList());
  EXPECT_EQ(splitEscapedList("a\\", false), QStringList({"a\\"}));
}

TEST(TextHelpersTest, HtmlEscapes)
{
  const QString middot(QChar(0x00B7));
  EXPECT_EQ(escapeHtml("a&<b>\"'" + middot), "a&amp;&lt;b&gt;&quot;&apos;&middot;");
  const char *texts[] = {"&lt;", "a & b < c", "&amp;lt;", "\"'x'\"", "plain"};
  // "&lt;" becomes "&amp;lt;" and must come back as "&lt;", not "<". Unescaping therefore takes
  // one pass and doesn't decode its own result again.
  for (const char *t : texts)
    EXPECT_EQ(unescapeHtml(escapeHtml(t)), t) << t;
  EXPECT_EQ(unescapeHtml("&nbsp;&middot;&amp;gt;"), " " + middot + "&gt;");
}

TEST(TextHelpersTest, XmlTextAndLatin1)
{
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QStringLiteral("<r><a x=\"1\"/>text<b><c/></b></r>")));
  // QDomNode::save ends each element's line even without indentation.
  EXPECT_EQ(childrenXmlText(doc.documentElement()), "<a x=\"1\"/>text<b>\n<c/>\n</b>\n");
  EXPECT_FALSE(hasNonLatin1Characters(QStringLiteral("caf\u00e9")));
  EXPECT_TRUE(hasNonLatin1Characters(QStringLiteral("\u20ac")));
}

TEST(TextHelpersTest, AttributeMacros)
{
  QDomDocument doc;
  // One attribute for each outcome: A has a value in the context, B falls back to the default
  // after its colon, and C has neither and stays as written.
  ASSERT_TRUE(doc.setContent(QStringLiteral("<r a=\"$(A)/x\" b=\"$(B:none)\" c=\"$(C)\"/>")));
  QMap<QString, QString> context;
  context["A"] = "1";
  expandAttributeMacros(doc.documentElement(), context);
  EXPECT_EQ(doc.documentElement().attribute("a"), "1/x");
  EXPECT_EQ(doc.documentElement().attribute("b"), "none");
  EXPECT_EQ(doc.documentElement().attribute("c"), "$(C)");
}

TEST(TextHelpersTest, DigestsAndBase64)
{
  // RFC 1321 and the common CRC-32 check value.
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5HexOfBytes(QByteArray("message digest")), "f96b697d7cb7938d525a2f31aaf161d0");
  // The checksum is taken over the Latin-1 bytes: one byte 0xE9 for é.
  const unsigned char e9 = 0xE9;
  EXPECT_EQ(crc32OfText(QStringLiteral("\u00e9")), crc32(&e9, 1));
  EXPECT_EQ(crc32OfText("123456789"), crc32("123456789", 9));
  EXPECT_NE(crc32OfText("123456789"), crc32OfText("123456788"));
  EXPECT_EQ(base64OfArray(QByteArray("foobar")), "Zm9vYmFy");
  EXPECT_EQ(base64OfArray(QByteArray("fo")), "Zm8=");
  // Zero and bytes above 127 would be cut or altered by code that treats the data as a C string,
  // so the length goes along explicitly.
  const unsigned char raw[] = {0, 255, 128, 1};
  EXPECT_EQ(bytesFromBase64(base64OfBytes(raw, 4)), QByteArray(reinterpret_cast<const char *>(raw), 4));
  EXPECT_EQ(bytesFromBase64("not base64!"), QByteArray());
}

TEST(TextHelpersTest, InstallationTimeIsStable)
{
  EXPECT_EQ(installationTime(), installationTime());
}

} // namespace
