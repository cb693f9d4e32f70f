// Printing a list view: through QPrinter to PDF, read back with pdftotext;
// the print preview's page buttons and layout; the page-size table beside
// Qt's own page sizes.

#include "ListViewPrinter.h"
#include "PageSizes.h"
#include "PrintPreviewDialog.h"
#include "TestApplication.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct PrintTest : ::testing::Test {
  void SetUp() override { testApplication(); }
};

// 25 rows of a register view: 5 groups of 4 registers, each register with
// no children except the first of each group, which has one bit field.
void fillRegisters(QTreeWidget &list) {
  list.setColumnCount(3);
  list.setHeaderLabels({"Name", "Value", "Description"});
  for (int g = 0; g < 5; ++g) {
    auto *group = new QTreeWidgetItem(&list, {QString("GPIO%1").arg(QChar('A' + g)), "", "port"});
    for (int r = 0; r < 3; ++r) {
      auto *reg = new QTreeWidgetItem(group, {QString("R%1_%2").arg(g).arg(r), QString("0x%1").arg(0x4800 + g * 16 + r, 8, 16, QChar('0')),
                                              QString("register %1").arg(r)});
      if (r == 0)
        new QTreeWidgetItem(reg, {QString("bit%1").arg(g), "1", "field"});
    }
  }
  list.collapseAll();
}

QString run(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintTest, TreeListToPdf) {
  QTreeWidget list;
  fillRegisters(list);
  ASSERT_EQ(list.topLevelItemCount(), 5);
  QTemporaryDir dir;
  const QString pdf = dir.filePath("registers.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ListViewPrinter document;
  document.setListView(&list);
  // A7 landscape with 10 mm margins leaves 54 mm: fewer lines than rows.
  ASSERT_TRUE(printDocument(&document, &printer, 11, true, 8, 8, 10, 10));
  const int expectedPages = document.pageCount();
  ASSERT_GT(expectedPages, 1);

  const QString info = run("pdfinfo", {pdf});
  const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
  ASSERT_TRUE(pages.hasMatch()) << info;
  EXPECT_EQ(pages.captured(1).toInt(), expectedPages);
  const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
  ASSERT_TRUE(size.hasMatch()) << info;
  EXPECT_NEAR(size.captured(1).toDouble(), 297.6, 1.5);
  EXPECT_NEAR(size.captured(2).toDouble(), 209.8, 1.5);

  const QString text = run("pdftotext", {"-layout", pdf, "-"});
  const QStringList pageTexts = text.split('\f', Qt::SkipEmptyParts);
  QStringList rows;
  QList<int> perPage;
  for (const QString &page : pageTexts) {
    int n = 0;
    for (const QString &line : page.split('\n'))
      if (!line.trimmed().isEmpty()) {
        rows.append(line);
        ++n;
      }
    if (n)
      perPage.append(n);
  }
  ASSERT_EQ(rows.size(), 25) << text;
  ASSERT_EQ(perPage.size(), expectedPages);
  for (int i = 0; i + 1 < perPage.size(); ++i)
    EXPECT_EQ(perPage[i], document.linesPerPage());
  // Every item, closed branches too, in tree order, indented by depth, with
  // the value column starting in one place.
  int valueColumn = -1;
  int row = 0;
  for (int g = 0; g < 5; ++g) {
    EXPECT_TRUE(rows[row].startsWith(QString("GPIO%1").arg(QChar('A' + g)))) << rows[row];
    ++row;
    for (int r = 0; r < 3; ++r) {
      const QString &line = rows[row++];
      EXPECT_TRUE(line.startsWith(QString("    R%1_%2").arg(g).arg(r))) << line;
      const int at = line.indexOf("0x");
      ASSERT_GT(at, 0) << line;
      if (valueColumn < 0)
        valueColumn = at;
      EXPECT_EQ(at, valueColumn) << line;
      if (r == 0) {
        const QString &bit = rows[row++];
        EXPECT_TRUE(bit.startsWith(QString("        bit%1").arg(g))) << bit;
        EXPECT_EQ(bit.indexOf(QRegularExpression("1\\s+field")), valueColumn) << bit;
      }
    }
  }
}

TEST_F(PrintTest, ManyColumnsLowPagesAndTheFirstBaseline) {
  QTreeWidget list;
  list.setColumnCount(12);
  QStringList wide, narrow;
  for (int c = 0; c < 12; ++c) {
    wide.append(QString(c + 1, QChar('a' + c)));
    narrow.append("x");
  }
  new QTreeWidgetItem(&list, wide);
  new QTreeWidgetItem(&list, narrow);
  ListViewPrinter document;
  document.setListView(&list);
  QImage image(600, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PrintDescription d;
  d.painter = &painter;
  document.beginPrinting(d);
  // A printable area lower than one line.
  d.left = d.top = 0;
  d.right = 599;
  d.bottom = document.lineHeight() / 2;
  document.setPageLayout(d);
  EXPECT_EQ(document.linesPerPage(), 1);
  EXPECT_EQ(document.pageCount(), 2);
  // Columns past the tenth are padded like the others.
  const QString line = document.formatRow(list.topLevelItem(1));
  QList<int> starts;
  for (int i = 0; i < line.size(); ++i)
    if (line[i] == 'x')
      starts.append(i);
  ASSERT_EQ(starts.size(), 12) << line;
  // Column c is c + 1 characters wide, then the 4-blank separator.
  EXPECT_EQ(starts[10], (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10) + 10 * 4) << line;
  EXPECT_EQ(starts[11], (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11) + 11 * 4) << line;
  // The first row is drawn inside the page, not above it.
  document.printPage(0);
  painter.end();
  bool inked = false;
  for (int y = 0; y < document.lineHeight() && !inked; ++y)
    for (int x = 0; x < 200 && !inked; ++x)
      inked = qGray(image.pixel(x, y)) < 128;
  EXPECT_TRUE(inked);
}

TEST_F(PrintTest, PreviewPageButtonTable) {
  struct Counted : PrintInterface {
    int pages;
    explicit Counted(int n) : pages(n) {}
    void beginPrinting(PrintDescription &) override {}
    void setPageLayout(PrintDescription &) override {}
    int pageCount() override { return pages; }
    void printPage(int) override {}
    void endPrinting() override {}
  };
  struct Row {
    int pages;
    int page;
    bool first, previous, next, last;
    const char *label;
  };
  const Row rows[] = {
      {0, 0, false, false, false, false, "Page 1 of 0"}, {1, 0, false, false, false, false, "Page 1 of 1"},
      {3, 0, false, false, true, true, "Page 1 of 3"},   {3, 1, true, true, true, true, "Page 2 of 3"},
      {3, 2, true, true, false, false, "Page 3 of 3"},   {3, 9, true, true, false, false, "Page 3 of 3"},
  };
  for (const Row &r : rows) {
    Counted doc(r.pages);
    PrintPreviewDialog dialog(&doc, PrintPageSettings());
    dialog.setPageNumber(r.page);
    EXPECT_EQ(dialog.firstButton()->isEnabled(), r.first) << r.pages << "/" << r.page;
    EXPECT_EQ(dialog.previousButton()->isEnabled(), r.previous) << r.pages << "/" << r.page;
    EXPECT_EQ(dialog.nextButton()->isEnabled(), r.next) << r.pages << "/" << r.page;
    EXPECT_EQ(dialog.lastButton()->isEnabled(), r.last) << r.pages << "/" << r.page;
    EXPECT_EQ(dialog.pageLabelText(), r.label);
  }
  Counted doc(3);
  PrintPreviewDialog dialog(&doc, PrintPageSettings());
  QTest::keyClick(&dialog, Qt::Key_End);
  EXPECT_EQ(dialog.currentPage(), 2);
  QTest::keyClick(&dialog, Qt::Key_PageDown);
  EXPECT_EQ(dialog.currentPage(), 2);
  QTest::keyClick(&dialog, Qt::Key_PageUp);
  EXPECT_EQ(dialog.currentPage(), 1);
  QTest::keyClick(&dialog, Qt::Key_Home);
  EXPECT_EQ(dialog.currentPage(), 0);
  dialog.nextButton()->click();
  EXPECT_EQ(dialog.currentPage(), 1);
}

TEST_F(PrintTest, LayoutRectangles) {
  PrintDescription d;
  layOutPrintDescription(d, 0, false, 15, 20, 10, 25, 96, 96);
  EXPECT_EQ(d.pageWidth, 210);
  EXPECT_EQ(d.pageHeight, 297);
  EXPECT_EQ(d.areaRight, 210 - 20 - 1);
  EXPECT_EQ(d.areaBottom, 297 - 25 - 1);
  // 15 mm at 96 dpi is 56.7 pixels; 175 mm is 661.4.
  EXPECT_EQ(d.left, 56);
  EXPECT_EQ(d.right, 56 + 661 - 1);
  EXPECT_EQ(d.top, 37);
  EXPECT_EQ(d.bottom, 37 + 990 - 1);
  layOutPrintDescription(d, 0, true, 15, 20, 10, 25, 96, 96);
  EXPECT_EQ(d.pageWidth, 297) << "landscape A4 previews 297 x 210";
  EXPECT_EQ(d.pageHeight, 210);
  EXPECT_EQ(d.areaLeft, 15) << "left stays left";
}

TEST_F(PrintTest, PageSizesMatchQtsOwn) {
  EXPECT_EQ(PageSizes::name(30), "Custom");
  EXPECT_EQ(PageSizes::name(31), "Unknown");
  EXPECT_EQ(PageSizes::name(25), "Envelope #10");
  for (int i = 0; i < PageSizes::Count; ++i) {
    const QPageSize qt(PageSizes::pageSizeId(i));
    ASSERT_TRUE(qt.isValid()) << i;
    QSizeF points = qt.definitionSize(); // not used for the comparison
    (void)points;
    const QSize ours = PageSizes::points(i);
    const QSize theirs = qt.sizePoints();
    // Qt stores Ledger wider than tall too.
    EXPECT_NEAR(ours.width(), theirs.width(), 3) << PageSizes::name(i);
    EXPECT_NEAR(ours.height(), theirs.height(), 3) << PageSizes::name(i);
    const QSizeF mm = qt.size(QPageSize::Millimeter);
    EXPECT_NEAR(PageSizes::millimetres(i).width(), mm.width(), 3.5) << PageSizes::name(i);
    EXPECT_NEAR(PageSizes::millimetres(i).height(), mm.height(), 3.5) << PageSizes::name(i);
  }
}

} // namespace

namespace {
TEST(PrintScreens, PreviewOfARegisterList) {
  testApplication();
  QTreeWidget list;
  fillRegisters(list);
  ListViewPrinter document;
  document.setListView(&list);
  PrintPageSettings settings;
  settings.pageSize = 9; // A5
  PrintPreviewDialog dialog(&document, settings);
  dialog.resize(520, 640);
  dialog.show();
  QApplication::processEvents();
  const QImage image = dialog.grab().toImage();
  ASSERT_TRUE(image.save(screensDirectory() + "/print-preview.png"));
}
} // namespace

#include "QPageSetupDialog.h"
#include "TolmLineEdit.h"

namespace {
TEST(PageSetup, PreviewRectanglesAndSizes) {
  testApplication();
  QPageSetupDialog dialog(nullptr, "PDF");
  EXPECT_EQ(dialog.sizeCombo()->count(), 30);
  EXPECT_EQ(dialog.sizeCombo()->findText("Custom"), -1);
  EXPECT_EQ(dialog.sourceCombo()->count(), 11);
  EXPECT_EQ(dialog.sourceCombo()->itemText(0), "Lower");
  QPagePreviewWidget &preview = *dialog.preview();
  preview.resize(200, 300);
  // A4 portrait: f = 280, e = 595 * 280 / 842 = 197 (integers).
  EXPECT_EQ(preview.pageRect(), QRect((200 - 197) / 2, 10, 197, 280));
  // 15 mm is (15 * 720 + 127) / 254 = 43 points: 43 * 197 / 595 = 14, 43 * 280 / 842 = 14.
  EXPECT_EQ(preview.marginRect(), QRect(1 + 14, 10 + 14, 197 - 28, 280 - 28));
  // Ledger is stored wider than tall: in portrait it previews wide.
  dialog.setPageSize(28);
  EXPECT_EQ(dialog.sizeCombo()->currentText(), "Ledger");
  EXPECT_GT(preview.pageRect().width(), preview.pageRect().height());
  dialog.setLandscape(true);
  EXPECT_LT(preview.pageRect().width(), preview.pageRect().height());
  // A 250 mm left margin on A6 hides the printable area, not the page.
  dialog.setLandscape(false);
  dialog.setPageSize(10);
  dialog.setLeftMargin(250);
  EXPECT_TRUE(preview.marginRect().isNull());
  EXPECT_FALSE(preview.pageRect().isEmpty());
  dialog.setLeftMargin(20);
  dialog.setPageSize(2);
  dialog.resize(640, 340);
  dialog.show();
  QApplication::processEvents();
  ASSERT_TRUE(dialog.grab().save(screensDirectory() + "/page-setup-dialog.png"));
}
} // namespace

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"

#include <QTemporaryDir>

namespace {
class NoSave : public EnvironmentSettings::SaveScheduler {
public:
  void start(int, std::function<void()>) override {}
};

// The page set-up kept in the environment settings: read back as written,
// and the print preview built on it lays out the page as its Part's steps
// give (A5 landscape 210 x 148 mm, area right = width - right margin - 1).
TEST(PrintSettings, ThePreviewTakesThePageSetUpFromTheEnvironmentSettings) {
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings env(new NoSave);
    env.setSaveEnabled(false);
    env.defineSettings();
    // The defaults: A4 portrait, 25 mm margins.
    const PrintPageSettings defaults = PrintPageSettings::fromEnvironment();
    EXPECT_EQ(defaults.pageSize, 0);
    EXPECT_EQ(defaults.orientation, 0);
    EXPECT_EQ(defaults.leftMargin, 25);
    EXPECT_EQ(defaults.bottomMargin, 25);
    PrintPageSettings set;
    set.pageSize = 9; // A5
    set.orientation = 1;
    set.leftMargin = 10;
    set.rightMargin = 12;
    set.topMargin = 8;
    set.bottomMargin = 6;
    set.saveToEnvironment();
    EXPECT_EQ(env.value(env.option("Environment/Printing/Page Size")), QStringLiteral("A5"));
    EXPECT_EQ(env.value(env.option("Environment/Printing/Orientation")), QStringLiteral("Landscape"));
    EXPECT_EQ(env.value(env.option("Environment/Printing/Right Margin")), QStringLiteral("12"));
    const PrintPageSettings read = PrintPageSettings::fromEnvironment();
    EXPECT_EQ(read.pageSize, 9);
    EXPECT_EQ(read.orientation, 1);
    EXPECT_EQ(read.leftMargin, 10);
    EXPECT_EQ(read.rightMargin, 12);
    EXPECT_EQ(read.topMargin, 8);
    EXPECT_EQ(read.bottomMargin, 6);

    QTreeWidget list;
    fillRegisters(list);
    ListViewPrinter document;
    document.setListView(&list);
    PrintPreviewDialog dialog(&document);
    const PrintDescription &d = dialog.description();
    EXPECT_EQ(d.pageWidth, 210);
    EXPECT_EQ(d.pageHeight, 148);
    EXPECT_EQ(d.areaLeft, 10);
    EXPECT_EQ(d.areaTop, 8);
    EXPECT_EQ(d.areaRight, 210 - 12 - 1);
    EXPECT_EQ(d.areaBottom, 148 - 6 - 1);
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
} // namespace
