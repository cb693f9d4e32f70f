#pragma once
// The third look: the base style with per-widget styling, grey glass faces
// for the tool buttons of widget strips and no dock-window panels.

#include "StyleCustomizer.h"
#include "TolmStyle.h"

#include <QHash>
#include <QPalette>
#include <QPointer>

class TolmMacStyle : public TolmStyle {
  Q_OBJECT
public:
  TolmMacStyle();

  StyleCustomizer &customizer() { return customizer_; }

  void polish(QWidget *widget) override;
  void polish(QPalette &palette) override { TolmStyle::polish(palette); }
  void polish(QApplication *app) override { TolmStyle::polish(app); }
  void unpolish(QWidget *widget) override;
  using TolmStyle::unpolish;

  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                          const QWidget *widget = nullptr) const override;

  // Keeps a widget's palette to give back when it leaves the style.  The
  // style does so itself before the customizer recolours a widget.
  void savePalette(QWidget *widget);
  bool hasSavedPalette(const QWidget *widget) const;

private:
  struct SavedPalette {
    QPointer<QWidget> widget;
    QPalette palette;
    bool own;  // set explicitly, not inherited from the parent
  };
  StyleCustomizer customizer_;
  QHash<const QWidget *, SavedPalette> savedPalettes_;
};
