// The help contents: binary contents files written by an independent
// script from the format, the word index and its search, the package
// groups, link resolving and the conditional mark-up of pages.

#include "HException.h"
#include "HelpContentsFile.h"
#include "HelpContentsItem.h"
#include "HelpIndexList.h"
#include "HelpLinks.h"
#include "HelpSystem.h"
#include "PackagesTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PackagesTest;

static std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }

namespace
{

QCoreApplication *app()
{
  static int argc = 1;
  static char name[] = "help_tests";
  static char *argv[] = {name, nullptr};
  static QCoreApplication *a = QCoreApplication::instance() ? QCoreApplication::instance()
                                                            : new QCoreApplication(argc, argv);
  return a;
}

// Lets the independent script write a contents file from a JSON spec.
void writeContents(const QString &path, const QJsonObject &spec)
{
  const QString json = path + QStringLiteral(".json");
  writeAll(json, QJsonDocument(spec).toJson());
  runPython({testData(QStringLiteral("contents_writer.py")), json, path});
  ASSERT_TRUE(QFile::exists(path)) << path;
}

QJsonObject node(const QString &title, const QString &link, int id, const QJsonArray &children = {})
{
  return QJsonObject{{"title", title}, {"link", link}, {"id", id}, {"children", children}};
}

QJsonArray entries(std::initializer_list<std::pair<int, int>> list)
{
  QJsonArray a;
  for (auto [id, count] : list)
    a.append(QJsonArray{id, count});
  return a;
}

// The manual used by most cases: A then B under the root (shown B, A),
// links of each kind, and an index.
QJsonObject manualSpec()
{
  QJsonArray children{
      node("Getting Started", "start/intro.htm", 1,
           QJsonArray{node("Installing", "start/install.htm", 2), node("Licence", "start/intro.htm#licence", 3)}),
      node("Flash Loader", "tools/flash.htm", 4),
      node("Vendor Site", "http://www.example.com/arm", 5),
      node("Reference Card", "cards/ref.pdf", 6),
      node("Appendix", "", 7),
  };
  QJsonObject spec;
  spec["quick"] = QJsonArray{QJsonArray{"Home", "home.htm"}, QJsonArray{"News", "http://news.example.com/"}};
  spec["root"] = node("Sarnel Manual", "home.htm", 0, children);
  spec["words"] = QJsonArray{
      QJsonArray{"Flash", entries({{4, 3}, {1, 2}})},
      QJsonArray{"erase!", entries({{4, 1}, {2, 1}})},
      QJsonArray{"install", entries({{2, 5}, {99, 7}})},
  };
  return spec;
}

QStringList childTitles(const HelpContentsItem *item)
{
  QStringList titles;
  for (int i = 0; i < item->childCount(); ++i)
    titles << item->child(i)->title();
  return titles;
}

class HelpSystemTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    app();
    ASSERT_TRUE(dir.isValid());
    html = dir.path() + QStringLiteral("/html");
    QDir().mkpath(html);
    setHelpDirectory(html);
  }
  void TearDown() override { setHelpDirectory(QString()); }
  QTemporaryDir dir;
  QString html;
};
}

TEST_F(HelpSystemTest, ReadsTheTreeQuickLinksAndLinksOfAFileFromTheIndependentWriter)
{
  const QString path = html + QStringLiteral("/contents.bin");
  writeContents(path, manualSpec());
  HelpContentsFile file;
  file.read(path);

  ASSERT_EQ(file.quickLinks.size(), 2);
  EXPECT_EQ(file.quickLinks[0].first, QStringLiteral("Home"));
  EXPECT_EQ(file.quickLinks[1].second, QStringLiteral("http://news.example.com/"));

  const HelpContentsItem *root = file.root.get();
  EXPECT_EQ(root->title(), QStringLiteral("Sarnel Manual"));
  EXPECT_EQ(root->link(), html + QStringLiteral("/home.htm"));
  // Siblings come out in the reverse of their stored order.
  EXPECT_EQ(childTitles(root), (QStringList{"Appendix", "Reference Card", "Vendor Site", "Flash Loader",
                                            "Getting Started"}));
  const HelpContentsItem *start = root->child(4);
  EXPECT_EQ(childTitles(start), (QStringList{"Licence", "Installing"}));
  EXPECT_EQ(start->child(1)->link(), html + QStringLiteral("/start/install.htm"));
  EXPECT_EQ(start->child(1)->id(), 2);
  EXPECT_FALSE(start->child(1)->isExternal());

  const HelpContentsItem *web = root->child(2);
  EXPECT_EQ(web->link(), QStringLiteral("http://www.example.com/arm"));
  EXPECT_TRUE(web->isExternal());
  const HelpContentsItem *pdf = root->child(1);
  EXPECT_EQ(pdf->link(), QStringLiteral("cards/ref.pdf"));
  EXPECT_TRUE(pdf->isExternal());
  EXPECT_EQ(root->child(0)->link(), QString());

  // The fragment entry's page is its parent's page; breadcrumbs run from
  // the top down.
  const HelpContentsItem *licence = start->child(0);
  EXPECT_EQ(licence->pageEntry(), start);
  EXPECT_EQ(licence->breadcrumb(),
            (QStringList{"Sarnel Manual", html + "/home.htm", "Getting Started", html + "/start/intro.htm", "Licence",
                         html + "/start/intro.htm#licence"}));
}

TEST_F(HelpSystemTest, NullAndOddLengthStringsReadAsTheFormatSays)
{
  QJsonObject root = node("Odd", "", 1);
  root["odd_title"] = true;
  QJsonObject spec{{"quick", QJsonArray{QJsonArray{QJsonValue(), "x.htm"}}}, {"root", root}, {"words", QJsonArray{}}};
  const QString path = html + QStringLiteral("/odd.bin");
  writeContents(path, spec);
  HelpContentsFile file;
  file.read(path);
  EXPECT_TRUE(file.quickLinks[0].first.isNull());
  EXPECT_EQ(file.root->title(), QStringLiteral("Odd"));
}

TEST_F(HelpSystemTest, SearchRanksPagesByTheSumOfTheirCountsAndFoldsCase)
{
  writeContents(html + QStringLiteral("/contents.bin"), manualSpec());
  HelpSystem help;
  help.addContentsFile(html + QStringLiteral("/contents.xml"));
  help.addContentsFile(html + QStringLiteral("/contents.xml"));
  EXPECT_EQ(help.contentsFiles().size(), 1);
  help.initialize();
  ASSERT_EQ(help.topLevelCount(), 1);
  EXPECT_TRUE(help.topLevel(0)->isOpen());

  EXPECT_EQ(tokenizeHelpSearch(QStringLiteral("Flash, erase!")), (QStringList{"Flash", "erase!"}));
  EXPECT_EQ(tokenizeHelpSearch(QStringLiteral("a/b\\c-d_e@f x.y")), (QStringList{"a/b\\c-d_e@f", "x", "y"}));
  ASSERT_NE(help.index().pages(QStringLiteral("flash")), nullptr);
  ASSERT_NE(help.index().pages(QStringLiteral("FLASH")), nullptr);

  // Flash Loader: 3 + 1; Getting Started: 2; Installing: 1.
  const QList<HelpSearchResult> results = help.index().search(tokenizeHelpSearch(QStringLiteral("Flash, erase!")));
  ASSERT_EQ(results.size(), 3);
  EXPECT_EQ(results[0].title, QStringLiteral("Flash Loader"));
  EXPECT_EQ(results[0].total, 4);
  EXPECT_EQ(results[0].hits, 2);
  EXPECT_EQ(results[0].link, html + QStringLiteral("/tools/flash.htm"));
  EXPECT_EQ(results[1].title, QStringLiteral("Getting Started"));
  EXPECT_EQ(results[2].title, QStringLiteral("Installing"));

  // An id that names no node is skipped; an unknown word adds nothing.
  const QList<HelpSearchResult> install = help.index().search({QStringLiteral("INSTALL"), QStringLiteral("nowhere")});
  ASSERT_EQ(install.size(), 1);
  EXPECT_EQ(install[0].total, 5);
  EXPECT_TRUE(help.index().search({QStringLiteral("nowhere")}).isEmpty());

  // Look-ups by link, with and without a fragment.
  EXPECT_EQ(help.itemForUrl(QStringLiteral("tools/flash.htm"))->title(), QStringLiteral("Flash Loader"));
  EXPECT_EQ(help.itemForUrl(html + QStringLiteral("/start/../tools/./flash.htm"))->title(),
            QStringLiteral("Flash Loader"));
  EXPECT_EQ(help.itemForUrl(QStringLiteral("start/intro.htm#licence"))->title(), QStringLiteral("Licence"));
  EXPECT_EQ(help.itemForUrl(QStringLiteral("start/none.htm")), nullptr);
  EXPECT_EQ(help.findItemById(4)->title(), QStringLiteral("Flash Loader"));
}

TEST_F(HelpSystemTest, ResolvesLinksAndDerivesTheBinaryPath)
{
  EXPECT_EQ(helpBinaryPath(QStringLiteral("/x/html/contents.xml")), QStringLiteral("/x/html/contents.bin"));
  EXPECT_EQ(helpBinaryPath(QStringLiteral("/x/html/contents.en.xml")), QStringLiteral("/x/html/contents.bin"));
  EXPECT_EQ(resolveHelpLink(QStringLiteral("a//b/../c.htm")), html + QStringLiteral("/a/c.htm"));
  EXPECT_EQ(resolveHelpLink(QStringLiteral("file:///y/./z.htm#top")), QStringLiteral("/y/z.htm#top"));
  EXPECT_EQ(resolveHelpLink(QStringLiteral("http://h/p/../q")), QStringLiteral("http://h/p/../q"));
  EXPECT_EQ(resolveHelpLink(QStringLiteral("dynamic://packages/docs/x")), QStringLiteral("dynamic://packages/docs/x"));
  EXPECT_EQ(resolveHelpLink(QString()), QString());
  EXPECT_EQ(helpHomePage(), html + QStringLiteral("/home.htm"));
}

TEST_F(HelpSystemTest, EveryTruncationAndTrailingByteIsAnErrorNamingTheFileAndOffset)
{
  const QString path = html + QStringLiteral("/contents.bin");
  writeContents(path, manualSpec());
  const QByteArray good = readAll(path);
  for (qsizetype n = 0; n < good.size(); ++n) {
    HelpContentsFile file;
    const QString error = errorOf([&] { file.parse(good.left(n), path); });
    ASSERT_TRUE(error.startsWith(path + QStringLiteral(": "))) << n << ": " << error;
    ASSERT_TRUE(error.contains(QStringLiteral(" at offset "))) << error;
    EXPECT_EQ(file.root, nullptr);
  }
  HelpContentsFile file;
  EXPECT_EQ(errorOf([&] { file.parse(good + QByteArray(3, '\0'), path); }),
            path + QStringLiteral(": 3 bytes follow the word index at offset ") + QString::number(good.size()));
}

TEST_F(HelpSystemTest, ForgedCountsAndNestingAreRefused)
{
  const QString path = html + QStringLiteral("/forged.bin");
  struct Case
  {
    const char *name;
    QByteArray bytes;
    const char *message;
  };
  auto be = [](qint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
      b[i] = char(quint32(v) >> (24 - 8 * i));
    return b;
  };
  const QByteArray emptyNode = be(0) + be(0) + be(0) + be(1);
  QByteArray deep;
  for (int i = 0; i < 300; ++i)
    deep += be(1) + be(0) + be(0) + be(i);
  deep += emptyNode;
  const Case cases[] = {
      {"huge quick link count", be(0x7FFFFFFF) + emptyNode + be(0), "quick link count 2147483647 exceeds"},
      {"negative quick link count", be(-1) + emptyNode + be(0), "negative quick link count -1 at offset 0"},
      {"huge child count", be(0) + be(1000000) + be(0) + be(0) + be(1) + be(0), "child count 1000000 exceeds"},
      {"string past the end", be(0) + be(0) + be(0x7FFFFFF0), "title of 2147483632 bytes runs past the end"},
      {"huge page count", be(0) + emptyNode + be(1) + be(0) + be(0x10000000), "page count 268435456 exceeds"},
      {"negative word count", be(0) + emptyNode + be(-7), "negative word count -7 at offset 20"},
      {"nesting", be(0) + deep + be(0), "contents nested deeper than 256 levels"},
  };
  for (const Case &c : cases) {
    HelpContentsFile file;
    const QString error = errorOf([&] { file.parse(c.bytes, path); });
    EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error;
  }
}

// Mutants of a real file: bytes changed, counts forged, the file cut or
// grown.  Each reads or ends with a message; the sanitizers watch.
TEST_F(HelpSystemTest, TwoThousandMutantsEndWithAMessageOrAResult)
{
  const QString path = html + QStringLiteral("/contents.bin");
  writeContents(path, manualSpec());
  const QByteArray good = readAll(path);
  QRandomGenerator random(74);
  const qint32 forged[] = {-1, 0x7FFFFFFF, qint32(0x80000000), 0x10000, 3, 0, 0xFFFF, 1 << 28};
  int failed = 0;
  for (int m = 0; m < 2000; ++m) {
    QByteArray bytes = good;
    switch (m % 4) {
    case 0: // a few random bytes
      for (int i = 0, n = 1 + random.bounded(4); i < n; ++i)
        bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
      break;
    case 1: { // a forged 32-bit value on a word boundary
      const int at = random.bounded(int(bytes.size() / 4)) * 4;
      const qint32 v = forged[random.bounded(int(std::size(forged)))];
      for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(quint32(v) >> (24 - 8 * i));
      break;
    }
    case 2: // cut, with a random byte changed before the cut
      bytes.truncate(random.bounded(int(bytes.size())));
      if (!bytes.isEmpty())
        bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
      break;
    default: // a slice repeated or removed
    {
      const int a = random.bounded(int(bytes.size()));
      const int n = random.bounded(1, 24);
      if (random.bounded(2))
        bytes.insert(a, bytes.mid(a, n));
      else
        bytes.remove(a, n);
    }
    }
    HelpContentsFile file;
    const QString error = errorOf([&] { file.parse(bytes, path); });
    if (!error.isEmpty()) {
      ++failed;
      ASSERT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error;
      EXPECT_EQ(file.root, nullptr);
    } else {
      ASSERT_NE(file.root, nullptr);
    }
  }
  EXPECT_GT(failed, 1000);
}

TEST_F(HelpSystemTest, ADamagedFileIsSkippedWithItsMessageAndTheRestStaysIntact)
{
  writeContents(html + QStringLiteral("/contents.bin"), manualSpec());
  const QString bad = dir.path() + QStringLiteral("/pkg/contents.bin");
  QDir().mkpath(dir.path() + QStringLiteral("/pkg"));
  writeAll(bad, readAll(html + QStringLiteral("/contents.bin")).left(40));

  HelpSystem help;
  help.addContentsFile(html + QStringLiteral("/contents.xml"));
  help.addContentsFile(dir.path() + QStringLiteral("/missing/contents.xml"));
  help.addPackageDocument({bad, "Contents", "Package Documentation", "broken;Broken Library"});
  help.initialize();
  ASSERT_EQ(help.errors().size(), 1);
  EXPECT_EQ(help.errors()[0],
            bad + QStringLiteral(": quick link name of 8 bytes runs past the end of the file at offset 36"));
  ASSERT_EQ(help.topLevel(0)->title(), QStringLiteral("Sarnel Manual"));
  EXPECT_EQ(help.topLevel(0)->childCount(), 5);
  // The header is there; nothing of the damaged file hangs under it.
  ASSERT_NE(help.group(0), nullptr);
  EXPECT_EQ(help.group(0)->child(0)->title(), QStringLiteral("Broken Library"));
  EXPECT_EQ(help.group(0)->child(0)->childCount(), 0);
}

TEST_F(HelpSystemTest, PackageDocumentsGoToTheirGroupsAndCategories)
{
  // Without a binary contents file the groups are still built.
  const QString pkgContents = dir.path() + QStringLiteral("/packages/stm32/doc/contents.bin");
  QDir().mkpath(QFileInfo(pkgContents).path());
  writeContents(pkgContents,
                QJsonObject{{"quick", QJsonArray{}},
                            {"root", node("STM32 Guide", "index.htm", 0, QJsonArray{node("Clocks", "clocks.htm", 1)})},
                            {"words", QJsonArray{QJsonArray{"flash", entries({{1, 9}})}}}});
  HelpSystem help;
  help.addContentsFile(html + QStringLiteral("/contents.xml"));
  help.addPackageDocument({"/p/ctl.htm", "Controller", "ZZ", "libctl;Controller Library"});
  help.addPackageDocument({"/p/notes.txt", "Notes", "ZZ", "libctl;Controller Library"});
  help.addPackageDocument({"/p/readme.htm", "Read Me", "Package Documentation", "libctl;Controller Library"});
  help.addPackageDocument({"/p/m4.htm", "Cortex-M4", "Manuals", "m4;Cortex-M4 Core Support Package"});
  help.addPackageDocument({"/p/b.htm", "Board", "Manuals", "evb;Eval Board Support with CPU Support"});
  help.addPackageDocument({"/p/x.htm", "X", "Manuals", "nosemicolon"});
  help.addPackageDocument({pkgContents, "Contents", "Package Documentation", "stm32;STM32 CPU Support Package"});
  help.initialize();
  EXPECT_TRUE(help.errors().isEmpty()) << help.errors().join("\n");

  ASSERT_EQ(help.topLevelCount(), 3);
  HelpContentsItem *libraries = help.group(0), *cpu = help.group(1), *board = help.group(2);
  EXPECT_EQ(libraries->title(), QStringLiteral("Libraries"));
  EXPECT_EQ(libraries->link(), QStringLiteral("dynamic://packages"));
  EXPECT_TRUE(libraries->isGroup());
  EXPECT_EQ(childTitles(libraries), (QStringList{"Controller Library", ""}));
  EXPECT_EQ(childTitles(cpu), (QStringList{"Cortex-M4 Core Support Package", "STM32 CPU Support Package"}));
  EXPECT_EQ(childTitles(board), (QStringList{"Eval Board Support with CPU Support"}));

  const HelpContentsItem *ctl = libraries->child(0);
  EXPECT_EQ(ctl->link(), QStringLiteral("dynamic://packages/docs/libctl"));
  EXPECT_EQ(childTitles(ctl), (QStringList{"Package Documentation", "Other Files"}));
  EXPECT_EQ(ctl->child(0)->link(), QStringLiteral("dynamic://packages/docs/libctl"));
  EXPECT_EQ(ctl->child(1)->link(), QString());
  EXPECT_EQ(childTitles(ctl->child(1)), (QStringList{"Controller", "Notes"}));

  // The package's own contents hang under its header, no category entry.
  const HelpContentsItem *stm32 = cpu->child(1);
  ASSERT_EQ(stm32->childCount(), 1);
  EXPECT_EQ(stm32->child(0)->title(), QStringLiteral("STM32 Guide"));
  EXPECT_EQ(stm32->child(0)->child(0)->link(), QFileInfo(pkgContents).absolutePath() + "/clocks.htm");
  // Its index is searched beside the shipped one's.
  const auto results = help.index().search({QStringLiteral("Flash")});
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0].title, QStringLiteral("Clocks"));

  // Rebuilding keeps one copy of the package's tree and index.
  help.populatePackages();
  EXPECT_EQ(help.index().search({QStringLiteral("flash")}).size(), 1);
  EXPECT_EQ(help.index().search({QStringLiteral("flash")})[0].total, 9);
  EXPECT_EQ(cpu->childCount(), 2);

  // Without package documents no group entry remains.
  for (const QString &name : {"libctl", "m4", "evb", "nosemicolon", "stm32"})
    help.removePackageDocuments(name);
  help.populatePackages();
  EXPECT_EQ(help.topLevelCount(), 0);
  EXPECT_EQ(help.group(0), nullptr);
  EXPECT_TRUE(help.index().search({QStringLiteral("flash")}).isEmpty());
}

TEST(HelpMarkupTest, ConditionalBlocksFollowTheTables)
{
  struct Case
  {
    const char *page;
    bool kept;
  };
  // kept: the block's contents stay and its mark-up becomes blanks.
  const Case cases[] = {
      {"a #htmlif ide=(Sarnel)x#endhtmlif b", true},
      {"a #htmlif ide=(Other)x#endhtmlif b", false},
      {"a #htmlif (Sarnel,Other)x#endhtmlif b", true},
      {"a #htmlif ide=()x#endhtmlif b", false},
      {"a #htmlif platform=(ARM,Other)x#endhtmlif b", true},
      {"a #htmlif platform=(MIPS)x#endhtmlif b", false},
      {"a #htmlifnot platform=(ARM)x#endhtmlif b", false},
      {"a #htmlifnot ide=(Other)x#endhtmlif b", true},
      {"a #htmlifnot (Sarnel)x#endhtmlif b", false},
  };
  for (const Case &c : cases) {
    QString text = QString::fromLatin1(c.page);
    const QString before = text;
    processConditionalMarkup(text);
    EXPECT_EQ(text.size(), before.size()) << c.page;
    const qsizetype close = before.indexOf(')');
    if (c.kept)
      EXPECT_EQ(text, QStringLiteral("a ") + QString(close - 1, QLatin1Char(' ')) + QStringLiteral("x") +
                        QString(10, QLatin1Char(' ')) + QStringLiteral(" b"))
          << c.page << " -> " << text;
    else
      EXPECT_EQ(text, QStringLiteral("a ") + QString(before.size() - 4, QLatin1Char(' ')) + QStringLiteral(" b"))
          << c.page << " -> " << text;
  }

  // Not a directive (an unknown condition, no closing parenthesis): the
  // text stays as it is.
  for (const char *page : {"a #htmlif colour=(red)x b", "a #htmlif ide=(Other x b"}) {
    QString text = QString::fromLatin1(page);
    processConditionalMarkup(text);
    EXPECT_EQ(text, QString::fromLatin1(page));
  }

  // A hidden block without an end leaves the rest alone, later blocks too.
  QString open = QStringLiteral("#htmlif ide=(Other) x #htmlif platform=(MIPS) y");
  const QString openBefore = open;
  processConditionalMarkup(open);
  EXPECT_EQ(open, openBefore);

  // The first end marker ends a hidden block; a stray one is blanked.
  QString nested = QStringLiteral("#htmlif ide=(O)a#htmlif ide=(Sarnel)b#endhtmlif c#endhtmlif");
  processConditionalMarkup(nested);
  EXPECT_EQ(nested, QString(47, QLatin1Char(' ')) + QStringLiteral(" c") + QString(10, QLatin1Char(' ')));

  // The shipped Getting Started page shows no mark-up at all.
  QFile page(QStringLiteral(MORVALEN_TEST_DATA "/../../../resources/html/getting_started.htm"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
  {
    QString shipped = QString::fromUtf8(page.readAll());
    processConditionalMarkup(shipped);
    EXPECT_FALSE(shipped.contains("#htmlif")) << shipped.toStdString();
    EXPECT_FALSE(shipped.contains("#endhtmlif")) << shipped.toStdString();
    EXPECT_TRUE(shipped.contains("ARM projects are built with the GCC toolchain"));
    EXPECT_FALSE(shipped.contains("MSP430 projects"));
  }
}
