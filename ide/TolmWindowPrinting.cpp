// The File menu's Page Setup, Print Preview and Print: the printable
// widget is the focused widget or one of its parents that prints, else the
// current editor; the page set-up lives in the environment settings.

#include "TolmWindow.h"

#include "PageSizes.h"
#include "PrintInterface.h"
#include "PrintPreviewDialog.h"
#include "QPageSetupDialog.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Returns a reference, so that the setter below replaces the very function runDialog tests. The
// local static starts empty, and an empty std::function tests false, which means no runner is set.
std::function<int(QDialog &)> &dialogRunner()
{
  static std::function<int(QDialog &)> run;
  return run;
}

// When set, this takes the place of the system print dialog in print(). Its result decides the
// job: true prints with the printer as the function left it, false ends the command without
// printing.
std::function<bool(QPrinter &, QWidget *)> &printerSetup()
{
  static std::function<bool(QPrinter &, QWidget *)> run;
  return run;
}

// The runner's result is used like that of exec(): pageSetup() saves only on QDialog::Accepted.
int runDialog(QDialog &dialog) { return dialogRunner() ? dialogRunner()(dialog) : dialog.exec(); }

} // namespace

void TolmWindow::setPrintDialogRunner(const std::function<int(QDialog &)> &runner) { dialogRunner() = runner; }

void TolmWindow::setPrinterSetup(const std::function<bool(QPrinter &, QWidget *)> &setup) { printerSetup() = setup; }

// Walks outwards from the focused widget, so the innermost one that prints wins. The cast is
// dynamic because PrintInterface is looked for beside QWidget, not below it. Without a match the
// current window of the edit site is tried, and the result may be null, which callers must test.
PrintInterface *TolmWindow::printableWidget() const
{
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto *printable = dynamic_cast<PrintInterface *>(w))
      return printable;
  if (WindowGroup *edit = dockSite(QStringLiteral("DockEditLeft")))
    if (auto *printable = dynamic_cast<PrintInterface *>(edit->currentWindow()))
      return printable;
  return nullptr;
}

void TolmWindow::pageSetup()
{
  PrintPageSettings settings = PrintPageSettings::fromEnvironment();
  QPageSetupDialog dialog(this);
  dialog.setLeftMargin(settings.leftMargin);
  dialog.setRightMargin(settings.rightMargin);
  dialog.setTopMargin(settings.topMargin);
  dialog.setBottomMargin(settings.bottomMargin);
  dialog.setLandscape(settings.orientation != 0);
  dialog.setPageSize(settings.pageSize);
  QApplication::processEvents();
  // Any result but Accepted leaves the stored settings untouched.
  if (runDialog(dialog) != QDialog::Accepted)
    return;
  settings.leftMargin = dialog.leftMargin();
  settings.rightMargin = dialog.rightMargin();
  settings.topMargin = dialog.topMargin();
  settings.bottomMargin = dialog.bottomMargin();
  settings.orientation = dialog.landscape() ? 1 : 0;
  settings.pageSize = dialog.pageSize();
  settings.saveToEnvironment();
}

void TolmWindow::printPreview()
{
  PrintInterface *printable = printableWidget();
  if (!printable)
    return;
  PrintPreviewDialog dialog(printable, this);
  runDialog(dialog);
}

void TolmWindow::print()
{
  PrintInterface *printable = printableWidget();
  if (!printable)
    return;
  const PrintPageSettings settings = PrintPageSettings::fromEnvironment();
  QPrinter printer(QPrinter::HighResolution);
  // Full page and zero margins put the painter's origin at the paper's corner. The user's margins
  // are passed to layOutPrintDescription instead, so setting them here too would count them twice.
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(PageSizes::pageSizeId(settings.pageSize)));
  printer.setPageOrientation(settings.orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  if (printerSetup()) {
    if (!printerSetup()(printer, this))
      return;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
      return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    showError(QStringLiteral("Cannot print on \"%1\"").arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                                          : printer.printerName()));
    return;
  }
  PrintDescription job;
  job.firstWord = 1;
  job.painter = &painter;
  job.metrics = &printer;
  job.document = printable;
  // The document is told of the job before the layout is worked out, and receives the finished
  // layout before its pages are counted or drawn.
  printable->beginPrinting(job);
  layOutPrintDescription(job, settings.pageSize, settings.orientation != 0, settings.leftMargin,
                         settings.rightMargin, settings.topMargin, settings.bottomMargin, printer.logicalDpiX(),
                         printer.logicalDpiY());
  printable->setPageLayout(job);
  emit message(QStringLiteral("Printing..."));
  // Messages count pages from 1, printPage from 0. With three pages it gets 0, 1 and 2, and
  // newPage runs after the first two only, so no blank sheet follows the last.
  for (int n = 1; n - 1 < printable->pageCount(); ++n) {
    emit message(QStringLiteral("Printing (page %1)...").arg(n));
    // Saved and restored for each page, otherwise the translation would add up from page to page.
    painter.save();
    painter.translate(job.left, job.top);
    printable->printPage(n - 1);
    painter.setPen(QColor(Qt::black));
    if (n < printable->pageCount())
      printer.newPage();
    painter.restore();
  }
  printable->endPrinting();
  painter.end();
  emit message(QStringLiteral("Printed"));
}
