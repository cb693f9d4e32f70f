#pragma once
// A scroll view for datasheets.  By default it draws registers the way a
// datasheet draws them: a name box, an access badge and a strip of bit
// cells, most significant bit first, each field one labelled cell spanning
// its bits with the numbers of its end bits.  A user with other formatted
// text (a help page's register table) gives its own painter instead.  The
// pane owns the three fonts both kinds of content are drawn with and
// scrolls by keys.

#include "DatasheetRow.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>

#include <functional>

class DatasheetPane : public QAbstractScrollArea
{
  Q_OBJECT
public:
  explicit DatasheetPane(QWidget *parent = nullptr);

  QList<DatasheetRow> rows;
  // The bit numbers: the widget's own family at 6 points.
  QFont bitFont;
  // The field names and body text: "Arial,helvetica,Courier New,courier" at 9 points.
  QFont fieldFont;
  // The register names and headings: "Arial,helvetica" at 10 points.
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
  // Sizes the scrolled area.
  void setContentsHeight(int height);
  int contentsHeight() const { return contentsHeight_; }

  // Paints content of the user's own instead of the rows: painter, the
  // rectangle to fill in contents coordinates (the painter is shifted by
  // the scroll position).
  using Painter = std::function<void(QPainter &, const QRect &)>;
  void setContent(int height, const Painter &painter);

  // Draws the contents rectangle (x, y, width, height) of the scrolled area
  // from the rows.
  void drawContents(QPainter *painter, int x, int y, int width, int height);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void updateScrollBars();
  int contentsHeight_ = 0;
  Painter painter_;
};
