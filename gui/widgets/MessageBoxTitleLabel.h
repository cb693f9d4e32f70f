#pragma once
// The heading band of every dialog: a large label on a horizontal gradient
// with an optional icon at its left end.

#include "TolmLabel.h"
#include "TolmLinearGradient.h"

#include <QPixmap>

class MessageBoxTitleLabel : public TolmLabel {
  Q_OBJECT
public:
  MessageBoxTitleLabel(const QString &text, QWidget *parent = nullptr, bool bold = false);
  void setGradient(const TolmLinearGradient &gradient);
  const TolmLinearGradient &titleGradient() const { return gradient_; }
  void setPixmap(const QPixmap &pixmap);
  const QPixmap &titlePixmap() const { return pixmap_; }
  QSize sizeHint() const override { return minimumSizeHint(); }
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPixmap pixmap_;
  TolmLinearGradient gradient_;
};
