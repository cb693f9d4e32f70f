// The printing margins chosen in Tools > Options move the printed text on
// the page: a source printed to a PDF file, measured by pdftotext's word
// boxes.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "Path.h"
#include "TolmCodeEdit.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The left and top edges, in points, of the first word pdftotext finds on
// the first page; negative when there is none.
QPointF firstWordAt(const QString &pdf)
{
  QProcess p;
  p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  const QRegularExpressionMatch m =
    QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"")).match(html);
  return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

class PrintMarginsOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); }));
    makeWindow();
    window_->show();
  }
  void TearDown() override
  {
    TolmWindow::setPrinterSetup(nullptr);
    tearDownIde();
  }
};

} // namespace

// Each margin, widened in Tools > Options, moves the first printed word by
// exactly the difference (1 mm = 72 / 25.4 points).
TEST_F(PrintMarginsOptions, TheLeftAndTopMarginsMoveThePrintedText)
{
  QFile source(root_.filePath("printed.c"));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("int printed_word;\n");
  source.close();
  TolmCodeEdit *code = window_->openTextFile(Path(source.fileName()));
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::qWaitFor([&] { return window_->printableWidget() != nullptr; }, 5000);
  ASSERT_NE(window_->printableWidget(), nullptr);

  const struct
  {
    const char *left, *top;
  } cases[] = {{"10", "10"}, {"40", "10"}, {"10", "35"}};
  QList<QPointF> at;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.left) + " x " + c.top);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Printing/Left Margin", c.left},
                                       {"Environment/Printing/Top Margin", c.top}}));
    const QString pdf = root_.filePath(QStringLiteral("page-%1-%2.pdf").arg(c.left, c.top));
    TolmWindow::setPrinterSetup([pdf](QPrinter &printer, QWidget *) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    window_->print();
    ASSERT_TRUE(QFile::exists(pdf));
    at << firstWordAt(pdf);
    ASSERT_GE(at.last().x(), 0.0);
  }
  const double mm = 72.0 / 25.4;
  EXPECT_NEAR(at[1].x() - at[0].x(), 30 * mm, 1.0);
  EXPECT_NEAR(at[1].y(), at[0].y(), 1.0);
  EXPECT_NEAR(at[2].y() - at[0].y(), 25 * mm, 1.0);
  EXPECT_NEAR(at[2].x(), at[0].x(), 1.0);
  // The first margin itself: the word begins no nearer the edge than it.
  EXPECT_GE(at[0].x(), 10 * mm - 1.0);
  EXPECT_GE(at[0].y(), 10 * mm - 1.0);
}
