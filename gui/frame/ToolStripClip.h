#pragma once
// The band that holds a dock window's tool strip: as high as the strip, as
// wide as the window gives it.  A strip wider than the band is cut off at
// the band's right edge (its last buttons go out of sight) instead of
// making the window wider than its place or squeezing its buttons.

#include <QScrollArea>

class ToolStripClip : public QScrollArea
{
  Q_OBJECT
public:
  explicit ToolStripClip(QWidget *parent = nullptr);
  // Takes the strip; the band follows its height and its visibility.
  void setStrip(QWidget *strip);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // A strip whose buttons wrap into rows makes the band as high as the rows
  // it needs at the band's width.
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};
