#include "TolmMacStyle.h"

#include "TolmOffice2007Style.h"

#include <QLabel>
#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>
#include <QToolButton>

TolmMacStyle::TolmMacStyle() = default;

void TolmMacStyle::polish(QWidget *widget) {
  TolmStyle::polish(widget);
  if (auto *button = qobject_cast<QToolButton *>(widget))
    if (button->objectName().endsWith(QLatin1String(":flat")))
      button->setAutoRaise(true);
  if (widget->testAttribute(Qt::WA_SetPalette))
    return;
  // The widget follows its parent's palette until the customizer gives it
  // colours of its own; keep what it had so that leaving this style (a
  // switch of the Skin setting) gives it back.
  const QPalette before = widget->palette();
  customizer_.applyStyle(widget);
  if (widget->testAttribute(Qt::WA_SetPalette) && !savedPalettes_.contains(widget))
    savedPalettes_.insert(widget, {QPointer<QWidget>(widget), before, false});
}

void TolmMacStyle::savePalette(QWidget *widget) {
  savedPalettes_.insert(widget, {QPointer<QWidget>(widget), widget->palette(), widget->testAttribute(Qt::WA_SetPalette)});
}

void TolmMacStyle::unpolish(QWidget *widget) {
  TolmStyle::unpolish(widget);
  const auto it = savedPalettes_.find(widget);
  if (it != savedPalettes_.end()) {
    // An entry of a destroyed widget whose address was taken again is dropped.
    if (it->widget.data() == widget) {
      if (it->own)
        widget->setPalette(it->palette);
      else
        widget->setPalette(QPalette());  // inherited again, as it was
    }
    savedPalettes_.erase(it);
  }
}

bool TolmMacStyle::hasSavedPalette(const QWidget *widget) const {
  const auto it = savedPalettes_.find(widget);
  return it != savedPalettes_.end() && it->widget.data() == widget;
}

void TolmMacStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const {
  if (element == PE_FrameDockWidget)
    return;
  TolmStyle::drawPrimitive(element, option, painter, widget);
}

void TolmMacStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const {
  if (control == CC_ToolButton && widget) {
    auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    const bool noBackground = widget->objectName().endsWith(QLatin1String("-no-background"));
    const bool inStrip = widget->parentWidget() && widget->parentWidget()->inherits("WidgetStrip");
    if (button && (noBackground || inStrip)) {
      if (inStrip) {
        const QRect r = subControlRect(CC_ToolButton, button, SC_ToolButton, widget);
        const bool hovered = (button->state & State_MouseOver) && (button->state & State_Enabled);
        const bool on = button->state & State_On;
        const bool down = (button->state & State_Sunken) && (button->activeSubControls & SC_ToolButton);
        const TolmLinearGradient grey =
            stopsGradient({{0, 0xA5A5A5}, {0.49f, 0x9E9E9E}, {0.5f, 0x969696}, {1, 0x969696}});
        if (hovered && on)
          grey.draw(*painter, r);
        else if (hovered && !down)
          ;  // the strip's background only
        else if (on)
          grey.draw(*painter, r.adjusted(0, 0, 0, -1));
        else if (down)
          TolmLinearGradient(50).draw(*painter, r);
      }
      drawToolButtonLabel(button, painter, widget);
      return;
    }
  }
  TolmStyle::drawComplexControl(control, option, painter, widget);
}
