#pragma once
// A push button for dialogs showing the current colour; its menu holds the
// colour grid and "Automatic".

#include <QColor>
#include <QPushButton>

class ColorGrid;
class StaticColorToolButton;
class TolmPopupMenu;

class ColorPushButton : public QPushButton {
  Q_OBJECT
public:
  explicit ColorPushButton(const QColor &colour = QColor(), QWidget *parent = nullptr);
  QColor color() const { return color_; }
  ColorGrid *grid() const { return grid_; }
  StaticColorToolButton *automaticButton() const { return automatic_; }
  TolmPopupMenu *popup() const { return menu_; }

public slots:
  void setColor(const QColor &colour);
  virtual void chooseColor();

signals:
  void colorChanged(const QColor &colour);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor color_;
  ColorGrid *grid_;
  StaticColorToolButton *automatic_;
  TolmPopupMenu *menu_;
};
