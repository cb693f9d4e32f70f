#pragma once
// Prints every row of a list view as one line of plain text in a small
// fixed-pitch font: the columns padded to line up, the first indented by
// tree depth.

#include "PrintInterface.h"

#include <QFont>
#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QPrinter;

class ListViewPrinter : public PrintInterface {
public:
  ListViewPrinter();
  void setListView(QTreeWidget *list) { listView = list; }

  void beginPrinting(PrintDescription &description) override;
  void setPageLayout(PrintDescription &description) override;
  int pageCount() override;
  void printPage(int page) override;
  void endPrinting() override {}

  int linesPerPage() const { return linesPerPage_; }
  int lineHeight() const { return lineHeight_; }
  // The text line of an item as it is printed.
  QString formatRow(QTreeWidgetItem *item) const;

private:
  QFont font;
  PrintDescription description;
  int lineHeight_ = 0;
  int ascent_ = 0;
  int linesPerPage_ = 0;
  QList<int> columnWidths; // one per column of the list
  int rowCount = 0;
  int maximumDepth = 0;
  QTreeWidget *listView = nullptr;
};

// Prints a document on a printer as the print command does: the layout
// from the page size, orientation and margins, each page translated to the
// printable rectangle. False when the printer could not be started.
bool printDocument(PrintInterface *document, QPrinter *printer, int pageSizeIndex, bool landscape, int leftMargin,
                   int rightMargin, int topMargin, int bottomMargin);
