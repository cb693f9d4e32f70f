// The help windows: the contents window and its search over the shipped
// documentation and a package's, the page view with its header and the
// conditional mark-up, the browser and the datasheet pane.

#include "BookmarkDrag.h"
#include "ContentsListView.h"
#include "DatasheetPane.h"
#include "GuiTestSupport.h"
#include "HTMLView.h"
#include "HelpBrowser.h"
#include "HelpContentsItem.h"
#include "HelpContentsWindow.h"
#include "HelpHeader.h"
#include "HelpLinks.h"
#include "HelpSearchList.h"
#include "HelpSystem.h"
#include "HelpView.h"
#include "HistoryManager.h"
#include "ListViewPrinter.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmListViewItem.h"

#include <QAction>
#include <QUrl>
#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// fontconfig keeps its configuration for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace
{
// The tests compare links as plain text with this path, so expected addresses are made by
// appending to it, as in shippedHelp + "/projects.htm". The macro has to expand to a string
// literal, because it is joined to "/html" at compile time.
const QString shippedHelp = QStringLiteral(MORVALEN_INSTALL_TREE "/html");

// A package's contents file, written by the independent writer of the
// package tests from the format.
void writePackageContents(const QString &path)
{
  // Builds one contents entry; leaving out the children gives a leaf. The ids tie the entries to
  // the word lists below: the pair under "Flash" starts with 1, the id of Flash Interface, and the
  // one under "clock" with 2, the id of Clock Tree.
  auto node = [](const QString &title, const QString &link, int id, const QJsonArray &children = {}) {
    return QJsonObject{{"title", title}, {"link", link}, {"id", id}, {"children", children}};
  };
  // Flash Interface is listed before Clock Tree here, while the contents test expects the rows as
  // Clock Tree, Flash Interface. Keep the two orders different, or that test can no longer tell a
  // sorted tree from one shown in file order.
  const QJsonObject spec{
      {"quick", QJsonArray{}},
      {"root", node("STM32F4 Reference", "index.htm", 0,
                    QJsonArray{node("Flash Interface", "flash.htm", 1), node("Clock Tree", "clocks.htm", 2)})},
      {"words", QJsonArray{QJsonArray{"Flash", QJsonArray{QJsonArray{1, 12}}},
                           QJsonArray{"clock", QJsonArray{QJsonArray{2, 4}}}}}};
  QFile json(path + ".json");
  ASSERT_TRUE(json.open(QIODevice::WriteOnly));
  json.write(QJsonDocument(spec).toJson());
  // Closing flushes QFile's buffer, so the script started next reads the whole specification.
  json.close();
  QProcess python;
  python.start("python3", {QStringLiteral(MORVALEN_TEST_DATA "/../../../engine/packages/tests/contents_writer.py"),
                           path + ".json", path});
  // This is also false when python3 can't be started, so a machine without it fails here and not
  // at the exit code.
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // This is the one package page a test loads into a view. Its title and the words "programs
  // 64-bit words" are checked there, and its link must resolve to the directory that holds the
  // contents file.
  QFile page(QFileInfo(path).path() + "/flash.htm");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><head><title>Flash Interface</title></head><body><h1>Flash Interface</h1>"
             "<p>The flash interface of the STM32F4 programs 64-bit words.</p></body></html>");
}

// Each test gets a fresh temporary directory and a HelpSystem that knows the shipped contents and
// three package documents, two for stm32f4 and one for ctl. Row counts, badge numbers and search
// results in the tests depend on exactly this set, so a document added here changes several
// expectations.
class HelpGuiTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Qt needs its application object before the first widget is made, so this stays ahead of the
    // rest.
    testApplication();
    ASSERT_TRUE(QFile::exists(shippedHelp + "/contents.bin"));
    setHelpDirectory(shippedHelp);
    ASSERT_TRUE(dir.isValid());
    packageContents = dir.path() + "/packages/stm32f4/doc/contents.bin";
    // QFile doesn't create directories, so the doc directory must exist before the contents file
    // is written into it.
    QDir().mkpath(QFileInfo(packageContents).path());
    writePackageContents(packageContents);
    help = std::make_unique<HelpSystem>();
    help->addContentsFile(shippedHelp + "/contents.xml");
    help->addPackageDocument({packageContents, "Contents", "Package Documentation", "stm32f4;STM32F4 CPU Support"});
    // No PDF is written at this path, yet the contents test expects its row: an entry is listed
    // from its description, not from the file.
    help->addPackageDocument({dir.path() + "/packages/stm32f4/doc/an4325.pdf", "Getting Started with STM32F4",
                              "Application Notes", "stm32f4;STM32F4 CPU Support"});
    // This document alone puts the ctl package into the tree, which gives Libraries its single
    // child and the badge count of 1. Its category "ZZ" accounts for the one row "Other Files"
    // that later tests look up.
    help->addPackageDocument({dir.path() + "/packages/ctl/readme.htm", "Read Me", "ZZ", "ctl;CTL Library"});
    // The documents are registered first and taken in here. A test that adds another one
    // afterwards has to call initialize() or populatePackages() again before it opens a window.
    help->initialize();
    ASSERT_TRUE(help->errors().isEmpty()) << help->errors().join("\n").toStdString();
  }
  void TearDown() override
  {
    // The help system goes first, while the directory it was set up with still holds. That
    // directory is set through a free function and not in the fixture, so it is put back for
    // whatever runs next.
    help.reset();
    setHelpDirectory(QString());
  }
  QTemporaryDir dir;
  QString packageContents;
  // The windows get this as a raw pointer. They are locals of the test body and so are destroyed
  // before TearDown() resets it.
  std::unique_ptr<HelpSystem> help;
};

// Titles of the direct children only, in display order; deeper levels need a call on the child.
QStringList rowTitles(QTreeWidgetItem *parent)
{
  QStringList titles;
  for (int i = 0; i < parent->childCount(); ++i)
    titles << parent->child(i)->text(0);
  return titles;
}
}

TEST_F(HelpGuiTest, ContentsShowTheShippedAndThePackageDocumentation)
{
  HelpContentsWindow window(help.get(), nullptr);
  ContentsListView *tree = window.contentsView();
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  QTreeWidgetItem *guide = tree->topLevelItem(0);
  EXPECT_EQ(guide->text(0), QStringLiteral("Sarnel User Guide"));
  EXPECT_EQ(rowTitles(guide), (QStringList{"Getting Started", "Projects and Solutions", "Debugging",
                                           "Support Packages", "Maker Web Site"}));
  EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Libraries"));
  QTreeWidgetItem *cpu = tree->topLevelItem(2);
  EXPECT_EQ(cpu->text(0), QStringLiteral("CPU Support"));
  // The groups carry their "n installed" badge; other rows none.
  EXPECT_FALSE(static_cast<TolmListViewItem *>(cpu)->badgePixmap(0, 0).isNull());
  // The cast is unchecked, so it holds only as long as the view fills its tree with
  // TolmListViewItem rows.
  EXPECT_TRUE(static_cast<TolmListViewItem *>(guide)->badgePixmap(0, 0).isNull());
  QTreeWidgetItem *stm = cpu->child(0);
  // Categories in order, the package's own contents in place of its
  // "Package Documentation" entry.
  EXPECT_EQ(rowTitles(stm), (QStringList{"Application Notes", "STM32F4 Reference"}));
  EXPECT_EQ(rowTitles(stm->child(0)), (QStringList{"Getting Started with STM32F4"}));
  EXPECT_EQ(rowTitles(stm->child(1)), (QStringList{"Clock Tree", "Flash Interface"}));

  // A click asks for the page; an external entry opens only on double-click.
  QSignalSpy links(&window, &HelpContentsWindow::linkClicked);
  QSignalSpy external(&window, &HelpContentsWindow::externalLinkClicked);
  window.contentsClicked(guide->child(1));
  ASSERT_EQ(links.size(), 1);
  EXPECT_EQ(links[0][0].toString(), shippedHelp + "/projects.htm");
  // Child 4 is "Maker Web Site". The single click must leave the count of linkClicked at the 1
  // from the row before; the double click then reports through the other signal.
  window.contentsClicked(guide->child(4));
  EXPECT_EQ(links.size(), 1);
  window.contentsDoubleClicked(guide->child(4));
  ASSERT_EQ(external.size(), 1);
  EXPECT_EQ(external[0][0].toString(), QStringLiteral("http://www.tarvik.example/"));

  // Syncing to a fragment the contents do not name selects its page.
  window.syncContents(shippedHelp + "/projects.htm#nowhere");
  EXPECT_EQ(tree->currentItem(), guide->child(1));

  // Next and previous topic skip entries without a link.
  window.syncContents(shippedHelp + "/debugging.htm");
  // The page debugging.htm belongs to "Debugging ARM Targets", a child of the "Debugging" row,
  // which has no link. Going back therefore passes over "Debugging" to "Projects and Solutions",
  // and going forward passes over it again to return to the child.
  window.previousTopic();
  EXPECT_EQ(tree->currentItem(), guide->child(1));
  window.nextTopic();
  EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Debugging ARM Targets"));
}

TEST_F(HelpGuiTest, SearchFindsShippedAndPackagePagesBestFirst)
{
  HelpContentsWindow window(help.get(), nullptr);
  window.searchBox()->lineEdit()->setText(QStringLiteral("flash"));
  // Searching by a direct call puts the results in the list at once, so the test needs no event
  // loop between typing and checking.
  window.doSearch();
  ASSERT_TRUE(window.isShowingResults());
  HelpSearchList *list = window.searchList();
  ASSERT_GE(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Flash Interface"));
  EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("c"));
  QStringList titles;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    titles << list->topLevelItem(i)->text(0);
  EXPECT_TRUE(titles.contains(QStringLiteral("Flash Loader"))) << titles.join(", ").toStdString();

  QSignalSpy links(&window, &HelpContentsWindow::linkClicked);
  window.resultClicked(list->topLevelItem(0));
  ASSERT_EQ(links.size(), 1);
  // The package's contents name the page just "flash.htm"; the link that comes out is resolved
  // against the directory of that contents file.
  EXPECT_EQ(links[0][0].toString(), QFileInfo(packageContents).absolutePath() + "/flash.htm");

  // Next topic in the results; no word shows the tree again.
  window.nextTopic();
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
  // Only separators are left, so there is no word to search for and the change of text alone
  // brings the tree back, without doSearch(). A word that matches nothing, as below, is different:
  // the results stay up, empty, with their notice.
  window.searchBox()->lineEdit()->setText(QStringLiteral("  ,, "));
  EXPECT_FALSE(window.isShowingResults());

  window.searchBox()->lineEdit()->setText(QStringLiteral("zzyzx"));
  window.doSearch();
  EXPECT_TRUE(window.isShowingResults());
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(list->emptyText(), QStringLiteral("No results"));
}

TEST_F(HelpGuiTest, ASolutionFileEntryAsksBeforeOpening)
{
  // Being static, the counter can be used in the lambda without a capture. It also survives a
  // repeated run of the test in one process, hence the separate reset to 0.
  static int asked;
  asked = 0;
  HelpContentsWindow::setSolutionQuestion([](QWidget *, const QString &) { ++asked; return false; });
  help->addPackageDocument({dir.path() + "/samples/blinky.kqp", "Blinky Sample", "Samples", "ctl;CTL Library"});
  // The fixture has already initialized the help system, so the new document reaches the tree only
  // after the packages are populated again.
  help->populatePackages();
  HelpContentsWindow window(help.get(), nullptr);
  QSignalSpy links(&window, &HelpContentsWindow::linkClicked);
  QTreeWidgetItem *row = window.contentsView()->findItemByLink(dir.path() + "/samples/blinky.kqp");
  ASSERT_NE(row, nullptr);
  window.contentsClicked(row);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(links.size(), 0);
  // The question belongs to the class and not to this window, so it would otherwise stay in force
  // for later tests.
  HelpContentsWindow::setSolutionQuestion(nullptr);
}

TEST_F(HelpGuiTest, PageViewAppliesTheMarkupAndShowsItsPlaceInTheContents)
{
  HelpView view;
  view.resize(700, 500);
  view.show();
  view.setSource(shippedHelp + "/getting_started.htm#build");
  // pageText() shows the result of the conditional mark-up before the view takes it, and
  // toPlainText() what the view then displays. Checking both separates a fault in the mark-up from
  // one in handing the text over.
  EXPECT_TRUE(view.pageText().contains("arm-none-eabi"));
  EXPECT_FALSE(view.pageText().contains("MSP430 toolchain"));
  EXPECT_TRUE(view.pageView()->toPlainText().contains("arm-none-eabi"));
  ASSERT_TRUE(view.header()->isVisible());
  EXPECT_EQ(view.header()->title(), QStringLiteral("Getting Started"));
  // The entry of the address is "Building a Project", under "Getting Started".
  EXPECT_EQ(view.header()->breadcrumbTitles(), (QStringList{"Sarnel User Guide", "Getting Started"}));

  view.setSource(shippedHelp + "/debugging.htm#breakpoints", QStringLiteral("Debugging ARM Targets"));
  // The breadcrumbs hold the ancestors only. The entry itself, "Debugging ARM Targets", is left
  // out, just as "Building a Project" was above.
  EXPECT_EQ(view.header()->breadcrumbTitles(), (QStringList{"Sarnel User Guide", "Debugging"}));
  EXPECT_FALSE(view.pageView()->toPlainText().contains("another product"));

  // A page of the installed package, with its place under its group.
  view.setSource(QFileInfo(packageContents).absolutePath() + "/flash.htm");
  EXPECT_TRUE(view.pageView()->toPlainText().contains("programs 64-bit words"));
  EXPECT_EQ(view.header()->title(), QStringLiteral("Flash Interface"));
  EXPECT_EQ(view.header()->breadcrumbTitles(),
            (QStringList{"CPU Support", "STM32F4 CPU Support", "STM32F4 Reference"}));

  // A generated page has no address, so the source of the page before must be cleared; an empty
  // title hides the header.
  view.showPage(QStringLiteral("<p>no title</p>"), QString());
  EXPECT_FALSE(view.header()->isVisible());
  EXPECT_TRUE(view.source().isEmpty());

  view.showPage(QStringLiteral("<p>flash and Flash, then FLASH and flash.</p>"), QStringLiteral("Words"));
  // The text has flash, Flash, FLASH and flash. Ignoring case all 4 match; with case, "Flash"
  // matches 1 and "flash" 2.
  view.findWords({QStringLiteral("Flash")}, false);
  EXPECT_EQ(view.pageView()->highlightCount(), 4);
  view.findWords({QStringLiteral("Flash")}, true);
  EXPECT_EQ(view.pageView()->highlightCount(), 1);
  view.findWords({QStringLiteral("flash")}, true);
  ASSERT_EQ(view.pageView()->highlightCount(), 2);
  // Hits count from 1, and findWords() already stands on the first. With two hits, findNextWord()
  // goes to 2 and then wraps round to 1.
  EXPECT_EQ(view.currentHit(), 1);
  view.findNextWord();
  EXPECT_EQ(view.currentHit(), 2);
  view.findNextWord();
  EXPECT_EQ(view.currentHit(), 1);

  view.setHelpTextSize(3);
  EXPECT_EQ(view.pageView()->font().pointSize(), 10);
  EXPECT_EQ(HelpView::textSizePoints(0), 6);
}

namespace
{
// The outcome of a command-line tool. A status of -1 remains when the tool did not start or did
// not finish in time, so a check for 0 covers those cases as well.
struct ToolRun
{
  int status = -1;
  QString output;
};

ToolRun runTool(const QString &program, const QStringList &arguments)
{
  QProcess p;
  // Error messages are merged into the output, so a failed check that prints the output also shows
  // what the tool complained about.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  ToolRun r;
  if (!p.waitForFinished(60000))
    return r;
  r.status = p.exitCode();
  r.output = QString::fromUtf8(p.readAll());
  return r;
}
} // namespace

// A page prints as laid out, a page height at a time: the PDF has the
// pages the layout needs and pdftotext finds the page's text on them in
// order, the last paragraph on the last page.
TEST_F(HelpGuiTest, APagePrintsToPdfPageByPage)
{
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "needs poppler-utils";
  HelpView view;
  view.resize(700, 500);
  QString html = QStringLiteral("<h1>Flash programming</h1>");
  for (int i = 1; i <= 150; ++i)
    html += QStringLiteral("<p>Paragraph %1 of the guide, with a <a href=\"flash.htm\">link</a>.</p>").arg(i);
  view.showPage(html, QStringLiteral("Flash"));
  // This local hides the fixture's member of the same name; the PDF is deleted with it at the end
  // of the test.
  QTemporaryDir dir;
  const QString pdf = dir.filePath("page.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  // A4 portrait, 20 mm margins.
  ASSERT_TRUE(printDocument(&view, &printer, 0, false, 20, 20, 20, 20));
  const ToolRun info = runTool("pdfinfo", {pdf});
  ASSERT_EQ(info.status, 0) << info.output;
  const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info.output);
  ASSERT_TRUE(pages.hasMatch()) << info.output;
  const int count = pages.captured(1).toInt();
  EXPECT_GE(count, 3) << "150 paragraphs take several A4 pages";
  // The -f and -l options bound the page range, and the final "-" sends the text to standard
  // output, where runTool() collects it.
  const ToolRun first = runTool("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
  const ToolRun last = runTool("pdftotext", {"-f", QString::number(count), "-l", QString::number(count), pdf, "-"});
  EXPECT_TRUE(first.output.contains("Flash programming")) << first.output;
  EXPECT_TRUE(first.output.contains("Paragraph 1 of the guide")) << first.output;
  // Without this, a layout squeezed onto the first page could still pass the checks around it.
  EXPECT_FALSE(first.output.contains("Paragraph 150")) << first.output;
  EXPECT_TRUE(last.output.contains("Paragraph 150 of the guide")) << last.output;
  // Every paragraph is printed once.
  const ToolRun all = runTool("pdftotext", {pdf, "-"});
  // The " of" in the pattern matters: "Paragraph 1" alone would also match 10 to 19 and 100 to
  // 150, 62 hits in place of 1. A count of 2 means a line repeated across a page break, 0 a line
  // lost at one.
  for (int i : {1, 2, 75, 149, 150})
    EXPECT_EQ(all.output.count(QStringLiteral("Paragraph %1 of").arg(i)), 1) << i;
  // The first page as a picture, to look at.
  runTool("pdftoppm", {"-f", "1", "-l", "1", "-r", "60", "-png", "-singlefile", pdf,
                       screensDirectory() + "/help-printed-page"});
}

TEST_F(HelpGuiTest, HeaderBreadcrumbsHoverAndClicks)
{
  HelpHeader header;
  header.resize(500, header.height());
  header.show();
  // A path is a flat list of title and link pairs, and the breadcrumbs show every pair but the
  // last, which is the page itself. A lone pair is doubled, so Guide still appears as a
  // breadcrumb.
  header.setPath({"Guide", "/g.htm"});
  EXPECT_EQ(header.path(), (QStringList{"Guide", "/g.htm", "Guide", "/g.htm"}));
  EXPECT_EQ(header.breadcrumbTitles(), (QStringList{"Guide"}));
  // An empty path leaves the four strings of the path before in place.
  header.setPath({});
  EXPECT_EQ(header.path().size(), 4);
  // Three pairs give two breadcrumbs. The middle one has an empty link, which the clicks below
  // rely on.
  header.setPath({"Guide", "/g.htm", "Debugging", "", "Breakpoints", "/b.htm"});
  EXPECT_EQ(header.breadcrumbTitles(), (QStringList{"Guide", "Debugging"}));
  ASSERT_EQ(header.breadcrumbRects().size(), 2);
  EXPECT_EQ(header.breadcrumbRects()[0].left(), 10);
  EXPECT_GT(header.breadcrumbRects()[1].left(), header.breadcrumbRects()[0].right());

  QTest::qWaitForWindowExposed(&header);
  QCoreApplication::processEvents();
  // Pending paints are processed before the count is taken, so any rise after it comes from the
  // second setPath(). Setting an equal path must not repaint.
  const int before = header.repaintCount();
  header.setPath({"Guide", "/g.htm", "Debugging", "", "Breakpoints", "/b.htm"});
  QCoreApplication::processEvents();
  EXPECT_EQ(header.repaintCount(), before);

  QSignalSpy clicked(&header, &HelpHeader::linkClicked);
  QSignalSpy hovered(&header, &HelpHeader::linkHighlighted);
  // "Debugging" has no link, so a click on it must emit nothing.
  const QPoint onEmpty = header.breadcrumbRects()[1].center();
  QTest::mouseMove(&header, onEmpty);
  QTest::mouseClick(&header, Qt::LeftButton, {}, onEmpty);
  EXPECT_EQ(clicked.size(), 0);
  const QPoint onGuide = header.breadcrumbRects()[0].center();
  QTest::mouseMove(&header, onGuide);
  EXPECT_EQ(header.hovered(), 0);
  ASSERT_GE(hovered.size(), 1);
  // The last emission is read because moving the mouse may have reported more than one highlight.
  EXPECT_EQ(hovered.last()[0].toString(), QStringLiteral("/g.htm"));
  QTest::mouseClick(&header, Qt::LeftButton, {}, onGuide);
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("/g.htm"));
}

namespace
{
// A register datasheet as the debugger windows paint one.
void paintDatasheet(QPainter &p, const QRect &, const DatasheetPane &pane)
{
  struct Field
  {
    const char *bits, *name, *access, *text;
  };
  const Field fields[] = {
      {"31:25", "-", "-", "Reserved, must be kept at reset value."},
      {"24", "OPTLOCK", "rs", "Option lock. When set, the FLASH_OPTCR register is locked."},
      {"23:10", "-", "-", "Reserved, must be kept at reset value."},
      {"9:8", "PSIZE", "rw", "Program size: 00 x8, 01 x16, 10 x32, 11 x64."},
      {"7:3", "SNB", "rw", "Sector number: the sector to erase, 0 to 11."},
      {"2", "MER", "rw", "Mass erase of all user sectors."},
      {"1", "SER", "rw", "Sector erase of the sector selected by SNB."},
      {"0", "PG", "rw", "Flash programming activated."},
  };
  int y = 8;
  p.setFont(pane.headingFont());
  QFont bold = pane.headingFont();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(QColor(63, 82, 156));
  p.drawText(10, y + 14, QStringLiteral("FLASH_CR - Flash control register"));
  y += 24;
  p.setFont(pane.textFont());
  p.setPen(Qt::black);
  p.drawText(10, y + 12, QStringLiteral("Address offset: 0x10    Reset value: 0x8000 0000"));
  y += 24;
  const int rowH = 22;
  p.fillRect(QRect(10, y, 620, rowH), QColor(0xcc, 0xcc, 0xcc));
  p.drawText(QRect(16, y, 60, rowH), Qt::AlignVCenter, QStringLiteral("Bits"));
  p.drawText(QRect(80, y, 90, rowH), Qt::AlignVCenter, QStringLiteral("Field"));
  p.drawText(QRect(170, y, 50, rowH), Qt::AlignVCenter, QStringLiteral("Access"));
  p.drawText(QRect(230, y, 400, rowH), Qt::AlignVCenter, QStringLiteral("Description"));
  y += rowH;
  int i = 0;
  for (const Field &f : fields) {
    // The shade alternates by the old value of i, so the first row is white.
    p.fillRect(QRect(10, y, 620, rowH), i++ % 2 ? QColor(0xf0, 0xf0, 0xf0) : Qt::white);
    p.drawText(QRect(16, y, 60, rowH), Qt::AlignVCenter, QString::fromLatin1(f.bits));
    p.drawText(QRect(80, y, 90, rowH), Qt::AlignVCenter, QString::fromLatin1(f.name));
    p.drawText(QRect(170, y, 50, rowH), Qt::AlignVCenter, QString::fromLatin1(f.access));
    p.drawText(QRect(230, y, 400, rowH), Qt::AlignVCenter, QString::fromLatin1(f.text));
    y += rowH;
  }
}
}

TEST_F(HelpGuiTest, DatasheetPaneScrollsByKeys)
{
  DatasheetPane pane;
  pane.resize(660, 150);
  // The content is 300 high in a pane of 150, which is what makes the scroll bar move at all. The
  // callback refers to the pane it belongs to, so the two live equally long.
  pane.setContent(300, [&pane](QPainter &p, const QRect &r) { paintDatasheet(p, r, pane); });
  pane.show();
  QTest::qWaitForWindowExposed(&pane);
  QScrollBar *bar = pane.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  QTest::keyClick(&pane, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(&pane, Qt::Key_Up);
  EXPECT_EQ(bar->value(), bar->maximum() - bar->singleStep());
  QTest::keyClick(&pane, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
  QTest::keyClick(&pane, Qt::Key_PageDown);
  // One page down from the top may reach past the end of such short content, so the expected value
  // is the smaller of page step and maximum.
  EXPECT_EQ(bar->value(), qMin(bar->maximum(), bar->pageStep()));
  EXPECT_EQ(pane.textFont().pointSize(), 9);
  EXPECT_EQ(pane.headingFont().pointSize(), 10);
  EXPECT_EQ(pane.smallFont().pointSize(), 6);
}

namespace
{
// Where the opaque pixels of a badge appear in a picture, searched within
// the rows [top, bottom); (-1, -1) when they do not.
QPoint findBadge(const QImage &picture, const QImage &badge, int top, int bottom)
{
  const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
  const QImage b = badge.convertToFormat(QImage::Format_ARGB32);
  for (int y = qMax(0, top); y + b.height() <= qMin(bottom, p.height()); ++y)
    for (int x = 0; x + b.width() <= p.width(); ++x) {
      bool same = true;
      for (int by = 0; same && by < b.height(); ++by)
        for (int bx = 0; same && bx < b.width(); ++bx) {
          const QRgb c = b.pixel(bx, by);
          same = qAlpha(c) != 255 || p.pixel(x + bx, y + by) == c;
        }
      if (same)
        return {x, y};
    }
  return {-1, -1};
}
}

TEST_F(HelpGuiTest, ThePackageGroupsShowTheirInstalledBadge)
{
  HelpContentsWindow window(help.get(), nullptr);
  window.resize(360, 500);
  window.show();
  QTest::qWaitForWindowExposed(&window);
  ContentsListView *tree = window.contentsView();
  tree->expandAll();
  QCoreApplication::processEvents();
  // The viewport is grabbed, not the whole tree, because visualItemRect() gives viewport
  // coordinates and the two must agree.
  const QImage picture = tree->viewport()->grab().toImage();
  struct Case
  {
    int topLevel;
    const char *title;
    int count; // 0: no badge
  };
  const Case cases[] = {{0, "Sarnel User Guide", 0}, {1, "Libraries", 1}, {2, "CPU Support", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    auto *row = static_cast<TolmListViewItem *>(tree->topLevelItem(c.topLevel));
    ASSERT_EQ(row->text(0), QString::fromLatin1(c.title));
    if (c.count)
      EXPECT_EQ(row->childCount(), c.count);
    const QRect r = tree->visualItemRect(row);
    const QPixmap badge = row->badgePixmap(0, 0);
    if (!c.count) {
      EXPECT_TRUE(badge.isNull());
      continue;
    }
    ASSERT_FALSE(badge.isNull());
    // The badge reads "n installed" with n the group's children.
    QFont f = tree->font();
    // The badge is compared pixel by pixel, so its font must be built just as the view does it:
    // nine tenths of the size, cut to a whole number, for example 9 points to 8.
    f.setPointSize(int(f.pointSizeF() * 0.9));
    const QPixmap expected = gradientTextPixmap(TolmLinearGradient(32), QStringLiteral("%1 installed").arg(c.count), f, 5, 0);
    EXPECT_EQ(badge.toImage(), expected.toImage());
    // It is drawn in the row, right of the title.
    const QPoint at = findBadge(picture, badge.toImage(), r.top(), r.bottom() + 1);
    EXPECT_GE(at.x(), 0) << "the badge is not drawn in its row";
    const int titleRight = r.left() + QFontMetrics(row->cellFont(0)).horizontalAdvance(row->text(0));
    EXPECT_GT(at.x(), titleRight);
    EXPECT_LE(at.x() + badge.width(), r.right() + 1);
  }
  // No other row carries one.
  const QPixmap badge = static_cast<TolmListViewItem *>(tree->topLevelItem(1))->badgePixmap(0, 0);
  const QRect guide = tree->visualItemRect(tree->topLevelItem(0));
  EXPECT_EQ(findBadge(picture, badge.toImage(), guide.top(), guide.bottom() + 1), QPoint(-1, -1));
}

// The quick search over the contents: entries with a page whose text holds
// the search text, in tree order, titled without their section number.
TEST_F(HelpGuiTest, QuickSearchOffersTheContentsEntriesWithAPage)
{
  const QString numbered = dir.path() + "/packages/ctl/ports.htm";
  // The title has a section number and runs of spaces. The results must show "Porting the
  // Scheduler", yet a search for "3.2" must still find it, so matching uses more than the cleaned
  // title.
  help->addPackageDocument({numbered, "3.2  Porting   the  Scheduler", "ZZ", "ctl;CTL Library"});
  help->initialize();
  HelpContentsWindow window(help.get(), nullptr);
  // Makes sure the row exists, so that its empty result below means an entry without a page and
  // not an entry that isn't there.
  ASSERT_FALSE(window.contentsView()->findItems("Other Files", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  struct Case
  {
    const char *text;
    QList<QPair<QString, QString>> entries; // title, location
  };
  const Case cases[] = {
      {"flash", {{"Flash Loader", shippedHelp + "/flash_loader.htm"},
                 {"Flash Interface", dir.path() + "/packages/stm32f4/doc/flash.htm"}}},
      {"PORTING", {{"Porting the Scheduler", numbered}}},
      {"3.2", {{"Porting the Scheduler", numbered}}},
      // A package group leads to the packages page.
      {"libraries", {{"Libraries", "dynamic://packages"}}},
      {"user guide", {{"Sarnel User Guide", shippedHelp + "/home.htm"}}},
      // A category of a package's documents has no page.
      {"other files", {}},
      {"no such entry", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // A new collection for each case keeps the hits of one search out of the next.
    HistoryManager results(QString(), 1);
    window.spotlightFind(QString::fromUtf8(c.text), &results);
    QList<QPair<QString, QString>> entries;
    QList<Bookmark> found = results.sortedBookmarks(HistoryGrouping(4, 0, 0), 100);
    for (const Bookmark &entry : found) {
      EXPECT_EQ(entry.channel(), QStringLiteral("Contents"));
      EXPECT_EQ(entry.kind(), int(Bookmark::SearchEntry));
      entries.append({entry.title(), entry.location()});
    }
    // Both lists are sorted by title, then location, so the comparison ignores order but still
    // notices a missing, extra or doubled entry.
    std::sort(entries.begin(), entries.end());
    QList<QPair<QString, QString>> expected = c.entries;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
  }
}

// Dragging a contents entry with a page carries a bookmark of the page; an
// entry without one drags nothing.
TEST_F(HelpGuiTest, ContentsEntriesWithAPageDragAsBookmarks)
{
  HelpContentsWindow window(help.get(), nullptr);
  ContentsListView *tree = window.contentsView();
  struct Case
  {
    const char *title;
    QString location; // empty: nothing is dragged
  };
  const Case cases[] = {
      {"Flash Loader", shippedHelp + "/flash_loader.htm"},
      {"Flash Interface", dir.path() + "/packages/stm32f4/doc/flash.htm"},
      {"Other Files", QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    // The recursive flag reaches rows at every depth, expanded or not. Exactly one match is
    // required, so that the row made current is surely the one meant.
    const QList<QTreeWidgetItem *> rows = tree->findItems(c.title, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(rows.size(), 1);
    tree->setCurrentItem(rows.first());
    // The caller owns the drag data, and the pointer frees it on each pass, including the early
    // continue.
    std::unique_ptr<QMimeData> data(tree->currentEntryDragData());
    if (c.location.isEmpty()) {
      EXPECT_EQ(data, nullptr);
      continue;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(BookmarkDrag::MimeType));
    Bookmark dropped;
    // Decoding the data again checks the bookmark as a drop target would receive it. The plain URL
    // below serves targets that know only files.
    ASSERT_TRUE(BookmarkDrag::decode(data.get(), &dropped));
    EXPECT_EQ(dropped.location(), c.location);
    EXPECT_EQ(dropped.title(), QString::fromLatin1(c.title));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first().toLocalFile(), c.location);
  }
}

TEST_F(HelpGuiTest, Pictures)
{
  QMainWindow frame;
  frame.resize(1000, 600);
  auto *split = new QSplitter(&frame);
  HelpContentsWindow *contents = new HelpContentsWindow(help.get(), split);
  HelpBrowser *browser = new HelpBrowser(split);
  // The widgets already have the splitter as parent; adding them explicitly fixes their order,
  // contents left and page right, which the sizes 300 and 700 follow.
  split->addWidget(contents);
  split->addWidget(browser);
  split->setSizes({300, 700});
  frame.setCentralWidget(split);
  frame.show();
  QTest::qWaitForWindowExposed(&frame);
  contents->contentsView()->expandAll();
  contents->syncContents(shippedHelp + "/flash_loader.htm");
  browser->helpView()->setSource(shippedHelp + "/flash_loader.htm");
  // Lets the layout and paint events run before the grabs. These checks fail only when a picture
  // can't be saved; what it shows is left to the eye.
  QCoreApplication::processEvents();
  ASSERT_TRUE(contents->grab().save(screensDirectory() + "/help-contents.png"));
  ASSERT_TRUE(browser->grab().save(screensDirectory() + "/help-page.png"));
  ASSERT_TRUE(frame.grab().save(screensDirectory() + "/help-window.png"));

  contents->searchBox()->lineEdit()->setText(QStringLiteral("flash erase"));
  contents->doSearch();
  QCoreApplication::processEvents();
  ASSERT_TRUE(contents->grab().save(screensDirectory() + "/help-search.png"));

  DatasheetPane pane;
  // The table ends at y 254, just under this height, so the picture takes in its last row.
  pane.resize(660, 260);
  pane.setContent(300, [&pane](QPainter &p, const QRect &r) { paintDatasheet(p, r, pane); });
  pane.show();
  QTest::qWaitForWindowExposed(&pane);
  ASSERT_TRUE(pane.grab().save(screensDirectory() + "/datasheet-pane.png"));
}
