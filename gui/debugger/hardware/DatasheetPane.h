#pragma once
// Registers drawn the way a datasheet draws them: a name box, an access
// badge and a strip of bit cells, most significant bit first, each field one
// labelled cell spanning its bits with the numbers of its end bits.

#include "DatasheetRow.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>

class DatasheetPane : public QAbstractScrollArea
{
  Q_OBJECT
public:
  explicit DatasheetPane(QWidget *parent = nullptr);

  QList<DatasheetRow> rows;
  QFont bitFont;
  QFont fieldFont;
  QFont nameFont;

  // One cell of a row's strip: its first position (0 at the left), its
  // width in bits, the field's highest bit, and whether the name is drawn
  // rotated.
  struct Cell
  {
    int position;
    int width;
    int highBit;
    bool rotated;
  };
  // The cells a row is drawn with.  A width below 1 counts as one bit, so
  // every position is drawn once.
  static QList<Cell> cells(const DatasheetRow &row);
  // Sizes the scrolled area to hold every row.
  void setContentsHeight(int height);

  // Draws the contents rectangle (x, y, width, height) of the scrolled area.
  void drawContents(QPainter *painter, int x, int y, int width, int height);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void updateScrollBars();
  int contentsHeight_ = 0;
};
