#pragma once
// A flat toggle button showing one fixed colour swatch.

#include <QToolButton>

class StaticColorToolButton : public QToolButton {
  Q_OBJECT
public:
  StaticColorToolButton(QWidget *parent, const QColor &colour);
  QColor color() const { return color_; }
  QSize sizeHint() const override { return QSize(18, 18); }
  QSize minimumSizeHint() const override { return QSize(18, 18); }

public slots:
  void setColor(const QColor &colour) { color_ = colour; }
  void selected();

signals:
  void colorChanged(const QColor &colour);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor color_;
};
