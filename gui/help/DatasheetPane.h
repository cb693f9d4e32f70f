#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <functional>

// A scroll view for formatted datasheet text.  Its user fills it: the
// height of the content and a painter of the visible part; the pane gives
// the fonts and the keyboard scrolling.
class DatasheetPane : public QAbstractScrollArea
{
  Q_OBJECT

public:
  explicit DatasheetPane(QWidget *parent = nullptr);

  const QFont &smallFont() const { return small_; }
  const QFont &textFont() const { return text_; }
  const QFont &headingFont() const { return heading_; }

  // Paints the content shifted by the scroll position: painter, the
  // content rectangle to fill (in content coordinates).
  using Painter = std::function<void(QPainter &, const QRect &)>;
  void setContent(int height, const Painter &painter);
  int contentHeight() const { return height_; }

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void updateScrollBar();

  QFont small_;
  QFont text_;
  QFont heading_;
  int height_ = 0;
  Painter painter_;
};
