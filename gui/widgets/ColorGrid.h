#pragma once
// A grid of the 40 standard colours, eight per row.

#include <QFrame>

class StaticColorToolButton;

class ColorGrid : public QFrame {
  Q_OBJECT
public:
  explicit ColorGrid(QWidget *parent = nullptr);
  QList<StaticColorToolButton *> buttons() const { return buttons_; }
  void setMargin(int margin);

public slots:
  void setColor(const QColor &colour);

signals:
  void colorChanged(const QColor &colour);

private:
  QList<StaticColorToolButton *> buttons_;
};
