#pragma once
// A tool button showing the current colour: a click opens the colour
// dialog; its drop-down menu holds the colour grid, "Automatic" (no colour)
// and "More Colors...".

#include <QColor>
#include <QToolButton>

class ColorGrid;
class StaticColorToolButton;
class TolmPopupMenu;

class ColorToolButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor)
public:
  explicit ColorToolButton(const QColor &colour = QColor(), QWidget *parent = nullptr);
  QColor color() const { return color_; }
  ColorGrid *grid() const { return grid_; }
  StaticColorToolButton *automaticButton() const { return automatic_; }
  TolmPopupMenu *menu() const { return menu_; }
  // The delay before the menu opens on a press; 0 gives the button a
  // drop-down part (the right-most 9 pixels) that opens it at once.
  void setPopupDelay(int ms) { popupDelay_ = ms; }
  int popupDelay() const { return popupDelay_; }
  QSize sizeHint() const override;
  // Where the menu opens for a press on the drop-down part.
  QPoint menuPosition() const;

  // The colour dialog, replaceable for tests (returns an invalid colour
  // when cancelled).
  using ColourChooser = QColor (*)(const QColor &initial, QWidget *parent);
  static void setColourChooser(ColourChooser chooser);
  static QColor askColour(const QColor &initial, QWidget *parent);

public slots:
  void setColor(const QColor &colour);
  virtual void chooseColor();
  void menuAboutToShow();
  QRect buttonRect() const;
  QRect dropdownRect() const;

signals:
  void colorChanged(const QColor &colour);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QColor color_;
  ColorGrid *grid_ = nullptr;
  StaticColorToolButton *automatic_ = nullptr;
  TolmPopupMenu *menu_;
  int popupDelay_ = 0;
};
