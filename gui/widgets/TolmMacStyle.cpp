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
  customizer_.applyStyle(widget);
}

void TolmMacStyle::savePalette(QWidget *widget) {
  savedPalettes_.insert(widget, {QPointer<QWidget>(widget), widget->palette()});
}

void TolmMacStyle::unpolish(QWidget *widget) {
  TolmStyle::unpolish(widget);
  const auto it = savedPalettes_.find(widget);
  if (it != savedPalettes_.end()) {
    if (it->first.data() == widget)
      widget->setPalette(it->second);
    savedPalettes_.erase(it);
  }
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
