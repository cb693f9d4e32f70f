// Printing from the main window: the build log printed to a PDF file that
// pdfinfo and pdftotext read back, the printable area handed to the
// printable widget, an empty document, and the page set-up kept in the
// environment settings.

#include "BuildLog.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "PrintInterface.h"
#include "PrintPreviewDialog.h"
#include "QPageSetupDialog.h"
#include "TolmWindow.h"

#include <QPrinter>
#include <QPrinterInfo>
#include "MessageBoxTitleLabel.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Standard error is merged into the result, so a tool's complaint shows up in the text that a
// failing expectation prints. The wait blocks for at most 30 seconds. A program that can't be
// started gives an empty string and no failure here, so the caller's own check has to catch it.
QString runTool(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAll());
}

// pdfinfo's value of a field ("Pages", "Page size").
QString pdfField(const QString &pdf, const QString &field)
{
  // The colon is part of the match, so a field is found only by its whole name. The padding after
  // it is trimmed: "Pages:           3" gives "3". Without such a line the result is empty.
  for (const QString &line : runTool("pdfinfo", {pdf}).split('\n'))
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).trimmed();
  return QString();
}

// A printable widget that keeps what it was given.
class RecordingPrintable : public QWidget, public PrintInterface
{
public:
  using QWidget::QWidget;
  void beginPrinting(PrintDescription &d) override { begun = d.painter != nullptr; }
  // The description is copied, so a test can read its numbers after print() has returned. The
  // painter pointer copied with it shouldn't be used by then.
  void setPageLayout(PrintDescription &d) override { layout = d; }
  // With pages left at 0 the widget stands for an empty document.
  int pageCount() override { return pages; }
  void printPage(int page) override { printed << page; }
  void endPrinting() override { ended = true; }
  bool begun = false, ended = false;
  PrintDescription layout;
  int pages = 0;
  QList<int> printed;
};

class Printing : public ::testing::Test
{
protected:
  // The user directory is switched before the settings are built, and the settings are in place
  // before the window is made. If the load fails, the assertion leaves window_ null and the test
  // body is skipped, but TearDown still runs.
  void SetUp() override
  {
    testApplication();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    QObject::connect(window_, &TolmWindow::message, [this](const QString &text) { messages_ << text; });
  }
  // The two hooks are static and may hold references to a test's locals, so they are cleared
  // before the next test. The window goes before the settings, and the old user directory is back
  // before root_ deletes its folder.
  void TearDown() override
  {
    TolmWindow::setPrinterSetup(nullptr);
    TolmWindow::setPrintDialogRunner(nullptr);
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  void set(const char *key, const QString &value) { settings_->option(key)->setValue(value); }
  // Prints to a PDF file instead of asking for a printer.
  void printTo(const QString &pdf)
  {
    // The path is captured by value because the hook runs later, inside print(), when printTo has
    // already returned. Returning true lets the printing go on.
    TolmWindow::setPrinterSetup([pdf](QPrinter &printer, QWidget *) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
  }

  // Declared first, so destroyed last: the folder outlives the other members.
  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  QStringList messages_;
};

TEST_F(Printing, TheBuildLogPrintsToAPdfFile)
{
  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  log->clear();
  for (int i = 1; i <= 150; ++i)
    log->addMessage(QStringLiteral("Compiling module%1.c").arg(i), 0);
  log->addSuccess(QStringLiteral("Build complete"), 0x1046000);
  window_->show();
  window_->showTranscript();
  QApplication::setActiveWindow(log->window());
  log->setCurrentWidget(log->listView());
  log->listView()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([log] { return QApplication::focusWidget() == log->listView(); }, 30000))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus") << " "
      << log->isVisible() << log->listView()->isVisible();
  // The cast compares the address of the log's PrintInterface part, which can differ from the
  // address of the log itself.
  ASSERT_EQ(window_->printableWidget(), static_cast<PrintInterface *>(log));

  const QString pdf = root_.filePath("log.pdf");
  printTo(pdf);
  // The first print goes through the menu action, which also checks that the command is wired to
  // the window; the landscape print below calls print() directly.
  auto *command = qobject_cast<QAction *>(GUIBuilder::findObject("FilePrint"));
  ASSERT_NE(command, nullptr);
  command->trigger();
  ASSERT_TRUE(QFile::exists(pdf));
  const int pages = log->pageCount();
  ASSERT_GE(pages, 2); // 151 lines of 8-point text on A4 with 25 mm margins
  EXPECT_EQ(pdfField(pdf, "Pages"), QString::number(pages));
  // A4 is 210 x 297 mm (595.3 x 841.9 points, which the PDF rounds).
  EXPECT_TRUE(pdfField(pdf, "Page size").contains("(A4)")) << pdfField(pdf, "Page size");
  const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("Compiling module1.c")) << text.left(400);
  EXPECT_TRUE(text.contains("Compiling module150.c"));
  EXPECT_TRUE(text.contains("Build complete"));
  // The comparison is exact and covers everything the window has sent since SetUp. For 3 pages it
  // expects five texts: the opening one, one for each page and "Printed".
  QStringList expected{"Printing..."};
  for (int n = 1; n <= pages; ++n)
    expected << QStringLiteral("Printing (page %1)...").arg(n);
  expected << "Printed";
  EXPECT_EQ(messages_, expected);

  // Landscape Letter: a page of 279 x 215 mm (792 x 612 points).
  set("Environment/Printing/Orientation", "Landscape");
  set("Environment/Printing/Page Size", "Letter");
  // A new file name needs a new hook, as the earlier one holds its own copy of the first path.
  const QString wide = root_.filePath("wide.pdf");
  printTo(wide);
  window_->print();
  EXPECT_TRUE(pdfField(wide, "Page size").startsWith("792 x 612 pts")) << pdfField(wide, "Page size");
}

TEST_F(Printing, ThePrintableAreaAndAnEmptyDocument)
{
  set("Environment/Printing/Left Margin", "20");
  set("Environment/Printing/Right Margin", "20");
  set("Environment/Printing/Top Margin", "15");
  set("Environment/Printing/Bottom Margin", "15");
  // The central widget owns it, so it is deleted with the window in TearDown.
  auto *printable = new RecordingPrintable(window_->centralWidget());
  printable->setFocusPolicy(Qt::StrongFocus);
  window_->show();
  printable->show();
  printable->setFocus();
  QApplication::setActiveWindow(window_);
  ASSERT_TRUE(QTest::qWaitFor([printable] { return QApplication::focusWidget() == printable; }, 30000));
  // Filled inside the hook once the PDF format is set, because the resolution can depend on the
  // output format.
  int dpiX = 0, dpiY = 0;
  TolmWindow::setPrinterSetup([&](QPrinter &printer, QWidget *) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(root_.filePath("empty.pdf"));
    dpiX = printer.logicalDpiX();
    dpiY = printer.logicalDpiY();
    return true;
  });
  window_->print();
  EXPECT_TRUE(printable->begun);
  EXPECT_TRUE(printable->ended);
  const PrintDescription &d = printable->layout;
  EXPECT_EQ(d.pageWidth, 210);
  EXPECT_EQ(d.pageHeight, 297);
  // Right and bottom are the last millimetres inside the area, counted from 0: 210 - 20 - 1 = 189
  // and 297 - 15 - 1 = 281.
  EXPECT_EQ(QList<int>({d.areaLeft, d.areaTop, d.areaRight, d.areaBottom}), QList<int>({20, 15, 189, 281}));
  EXPECT_EQ(d.left, int(20 * dpiX / 25.4));
  EXPECT_EQ(d.top, int(15 * dpiY / 25.4));
  // The width is truncated on its own and then added to the left edge. At 600 dpi, 170 mm gives
  // 4015 pixels, so right is 472 + 4015 - 1 = 4486; converting the edge at 190 mm directly would
  // give 4487.
  EXPECT_EQ(d.right, d.left + int((189 - 20 + 1) * dpiX / 25.4) - 1);
  EXPECT_EQ(d.bottom, d.top + int((281 - 15 + 1) * dpiY / 25.4) - 1);
  // At 600 dpi the left edge is pixel 472.
  EXPECT_EQ(int(20 * 600 / 25.4), 472);
  // No pages: nothing printed, only the status texts.
  EXPECT_TRUE(printable->printed.isEmpty());
  EXPECT_EQ(messages_, (QStringList{"Printing...", "Printed"}));

  // A cancelled printer choice prints nothing.
  messages_.clear();
  // Still true from the first print, so it must be reset for the check below to mean anything.
  printable->begun = false;
  TolmWindow::setPrinterSetup([](QPrinter &, QWidget *) { return false; });
  window_->print();
  EXPECT_FALSE(printable->begun);
  EXPECT_TRUE(messages_.isEmpty());

  // The preview runs on the same widget.
  QStringList shown;
  // The runner stands in for showing the dialog, so nothing waits for a user. The class name comes
  // from the dialog's own meta-object, not from the QDialog reference.
  TolmWindow::setPrintDialogRunner([&](QDialog &dialog) {
    shown << dialog.metaObject()->className();
    return int(QDialog::Rejected);
  });
  window_->printPreview();
  EXPECT_EQ(shown, QStringList{"PrintPreviewDialog"});
}

TEST_F(Printing, PageSetupKeepsItsChoicesInTheSettings)
{
  set("Environment/Printing/Left Margin", "11");
  set("Environment/Printing/Page Size", "A5");
  // Neither -1 is an expected value, so a runner that was never called fails the checks.
  int seenLeft = -1, seenSize = -1;
  QString heading;
  TolmWindow::setPrintDialogRunner([&](QDialog &dialog) {
    auto &setup = dynamic_cast<QPageSetupDialog &>(dialog);
    // The heading names the printer, or what printing does without one.
    heading = setup.headingLabel() ? setup.headingLabel()->text() : QString();
    // Both values are read before the setters below overwrite them.
    seenLeft = setup.leftMargin();
    seenSize = setup.pageSize();
    setup.setLeftMargin(30);
    setup.setBottomMargin(12);
    setup.setLandscape(true);
    setup.setPageSize(2); // Letter
    return int(QDialog::Accepted);
  });
  window_->pageSetup();
  // The default printer depends on the machine, so the expected heading covers both cases.
  const QString printer = QPrinterInfo::defaultPrinterName();
  EXPECT_EQ(heading, "Set up page sizes for " +
                       (printer.isEmpty() ? QString("printing to PDF (no printer is installed)") : printer));
  EXPECT_EQ(seenLeft, 11);
  EXPECT_EQ(seenSize, 9); // A5
  // Read back from the environment, not from the dialog, to show that accepting stored the
  // choices.
  const PrintPageSettings s = PrintPageSettings::fromEnvironment();
  EXPECT_EQ(s.leftMargin, 30);
  EXPECT_EQ(s.bottomMargin, 12);
  EXPECT_EQ(s.orientation, 1);
  EXPECT_EQ(s.pageSize, 2);
  // Cancelled: nothing changes.
  TolmWindow::setPrintDialogRunner([](QDialog &dialog) {
    // The margin is changed before rejecting, so the 30 accepted earlier must survive a dialog
    // that held 5.
    dynamic_cast<QPageSetupDialog &>(dialog).setLeftMargin(5);
    return int(QDialog::Rejected);
  });
  window_->pageSetup();
  EXPECT_EQ(PrintPageSettings::fromEnvironment().leftMargin, 30);
}

} // namespace
