#include "TolmOffice2007Style.h"

#include "TolmPopupMenu.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStyleOption>
#include <QToolButton>

TolmLinearGradient stopsGradient(std::initializer_list<std::pair<float, QRgb>> stops) {
  TolmLinearGradient g;
  for (const auto &stop : stops)
    g.addStop(QColor::fromRgb(stop.second), stop.first);
  return g;
}

namespace {

// The faces are drawn on inclusive rectangles (x1, y1)-(x2, y2).
QRect inclusive(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }

void line(QPainter *p, const QColor &c, int x1, int y1, int x2, int y2) {
  p->setPen(c);
  p->drawLine(x1, y1, x2, y2);
}

void point(QPainter *p, const QColor &c, int x, int y) {
  p->setPen(c);
  p->drawPoint(x, y);
}

bool isParentBase(const QWidget *widget) {
  return widget && widget->parentWidget() &&
         widget->parentWidget()->backgroundRole() == QPalette::Base;
}

}  // namespace

void paintHotButtonFace(QPainter *painter, const QRect &rect, bool frame, bool flat) {
  if (flat) {
    painter->fillRect(rect, QColor(0xFFE7A2));
    frameRect(painter, rect, QColor(0xFFBD69));
    return;
  }
  stopsGradient({{0, 0xFFF7D6}, {0.380952f, 0xFAE7AD}, {0.381952f, 0xFFD049}, {1, 0xFFE59F}}).draw(*painter, rect);
  if (frame)
    frameRect(painter, rect, QColor(0xFFBD69));
}

void paintPressedButtonFace(QPainter *painter, const QRect &rect, bool frame) {
  stopsGradient({{0, 0xCC9666}, {0.380952f, 0xFAAA46}, {0.381952f, 0xFF8D05}, {1, 0xFFC450}}).draw(*painter, rect);
  if (frame)
    frameRect(painter, rect, QColor(0xFB8C3C));
}

void paintScrollButtonFace(QPainter *painter, const QRect &rect, bool horizontal) {
  frameRect(painter, rect, QColor(0x17498A));
  frameRect(painter, rect.adjusted(1, 1, -1, -1), QColor(0xE0ECFC));
  const TolmLinearGradient glass =
      stopsGradient({{0, 0x9DBDE7}, {0.49f, 0xABCCF6}, {0.5f, 0x79ADF1}, {1, 0xBBD5F8}});
  const QRect inner = rect.adjusted(2, 2, -2, -2);
  if (horizontal)
    glass.draw(*painter, inner);
  else
    glass.drawHorizontal(*painter, inner);
}

void paintOfficeButtonPanel(const QWidget *widget, QPainter *painter, const QRect &rect, bool flat) {
  if (flat) {
    const bool base = widget && widget->backgroundRole() == QPalette::Base;
    painter->fillRect(rect, base ? widget->palette().color(QPalette::Base) : QColor(0xA9C7F0));
    frameRect(painter, rect, QColor(0x7F9DB9));
    return;
  }
  painter->save();
  const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
  line(painter, QColor(0xA4BFE5), x1 + 1, y1, x2 - 1, y1);
  line(painter, QColor(0xD5E3F1), x1 + 2, y1 + 1, x2 - 2, y1 + 1);
  for (QPoint p : {QPoint(x1 + 1, y1 + 1), QPoint(x2 - 1, y1 + 1), QPoint(x1 + 1, y2 - 1), QPoint(x2 - 1, y2 - 1)})
    point(painter, QColor(0xB6CBE4), p.x(), p.y());
  line(painter, QColor(0xE3EDFB), x1 + 2, y2 - 1, x2 - 2, y2 - 1);
  line(painter, QColor(0x9FBBDF), x1 + 1, y2, x2 - 1, y2);
  const TolmLinearGradient outer = stopsGradient({{0, 0x87AAD9}, {0.5f, 0x557CAE}, {1, 0x87AAD9}});
  outer.draw(*painter, inclusive(x1, y1 + 1, x1, y2 - 1));
  outer.draw(*painter, inclusive(x2, y1 + 1, x2, y2 - 1));
  const TolmLinearGradient inner = stopsGradient({{0, 0xDCE9F4}, {0.5f, 0xE6EEF8}, {1, 0xDCE9F4}});
  inner.draw(*painter, inclusive(x1 + 1, y1 + 2, x1 + 1, y2 - 2));
  inner.draw(*painter, inclusive(x2 - 1, y1 + 2, x2 - 1, y2 - 2));
  stopsGradient({{0, 0xC8DBEE}, {8.0f / 21, 0xC0D4ED}, {9.0f / 21, 0xBCD0E9}, {10.0f / 21, 0xC1D3EC}, {1, 0xD0E1F7}})
      .draw(*painter, rect.adjusted(2, 2, -2, -2));
  painter->restore();
}

TolmOffice2007Style::TolmOffice2007Style() = default;

QPalette TolmOffice2007Style::officeMenuPalette(const QPalette &base) {
  QPalette palette = base;
  palette.setColor(QPalette::Active, QPalette::Dark, QColor(0x6593CF));
  palette.setColor(QPalette::Inactive, QPalette::Dark, QColor(0x6593CF));
  palette.setColor(QPalette::Active, QPalette::Button, QColor(0xEFEFEF));
  palette.setColor(QPalette::Inactive, QPalette::Button, QColor(0xEFEFEF));
  palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0xEFEFEF));
  palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0xA5A5A5));
  palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0xA5A5A5));
  palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(Qt::black));
  palette.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(Qt::black));
  return palette;
}

void TolmOffice2007Style::polish(QWidget *widget) {
  TolmStyle::polish(widget);
  if ((qobject_cast<QCheckBox *>(widget) || qobject_cast<QComboBox *>(widget) ||
       qobject_cast<QRadioButton *>(widget) || qobject_cast<QLabel *>(widget)) &&
      isParentBase(widget))
    widget->setBackgroundRole(QPalette::Base);
  if (auto *button = qobject_cast<QToolButton *>(widget))
    if (button->objectName().endsWith(QLatin1String(":flat")))
      button->setAutoRaise(true);
  if (auto *menu = qobject_cast<QMenu *>(widget)) {
    if (!menu->testAttribute(Qt::WA_SetPalette) && !customizer_.applyStyle(menu)) {
      menu->setPalette(officeMenuPalette(menu->palette()));
      menu->setAttribute(Qt::WA_SetPalette, false);  // the next polish may style it again
    }
    return;
  }
  if (widget->testAttribute(Qt::WA_SetPalette))
    return;
  if (customizer_.applyStyle(widget))
    return;
}

void TolmOffice2007Style::unpolish(QWidget *widget) { TolmStyle::unpolish(widget); }

void TolmOffice2007Style::drawMenuItemBackground(QPainter *painter, const QPalette &, bool draw, bool disabled,
                                                 int x, int y, int w, int h) const {
  if (!draw)
    return;
  painter->save();
  const bool grey = disabled;
  const int x2 = x + w - 1, y2 = y + h - 1;
  (grey ? stopsGradient({{0, 0xF5F5F5}, {0.5f, 0xE3E3E3}, {0.51f, 0xC9C9C9}, {1, 0xD5D5D5}})
        : stopsGradient({{0, 0xFFFEED}, {0.5f, 0xFEEBB4}, {0.51f, 0xFFD770}, {1, 0xFFE6A1}}))
      .draw(*painter, inclusive(x + 2, y, x + w - 3, y + h - 3));
  line(painter, QColor::fromRgb(grey ? QRgb(0xD4D4D4) : QRgb(0xDDCF9B)), x + 1, y, x + w - 2, y);
  line(painter, QColor::fromRgb(grey ? QRgb(0xFAFAFA) : QRgb(0xFFFFF7)), x + 2, y + 1, x + w - 4, y + 1);
  const TolmLinearGradient side = grey ? stopsGradient({{0, 0xD3D3D3}, {0.75f, 0xC3C3C3}, {1, 0xFFF35E}})
                                       : stopsGradient({{0, 0xFFFFF7}, {0.75f, 0xFFF4A6}, {1, 0xFFF35E}});
  side.draw(*painter, inclusive(x + 1, y, x + 1, y2));
  side.draw(*painter, inclusive(x2 - 1, y, x2 - 1, y2));
  const TolmLinearGradient edge = stopsGradient({{0, 0xDCCEA5}, {0.5f, 0xC0A776}, {1, grey ? 0xD8D8D8u : 0xE0D6BAu}});
  edge.draw(*painter, inclusive(x, y + 1, x, y2 - 1));
  edge.draw(*painter, inclusive(x2, y + 1, x2, y2 - 1));
  line(painter, QColor::fromRgb(grey ? QRgb(0xE6E6E6) : QRgb(0xFFFBB5)), x + 2, y2 - 1, x + w - 5, y2 - 1);
  line(painter, QColor::fromRgb(grey ? QRgb(0xDEDEDE) : QRgb(0xFFD8BD)), x + 1, y2, x + w - 2, y2);
  painter->restore();
}

void TolmOffice2007Style::drawMenuCheckBackground(QPainter *painter, int x, int y, int w, int h, bool,
                                                  bool) const {
  x += 1;
  if (w < h) {
    y += (h - w) / 2;
    h = w;
  }
  painter->fillRect(x, y + 2, w - 2, h - 3, QColor(0xFFE395));
  frameRect(painter, QRect(x, y + 1, w - 2, h - 2), QColor(0xF29536));
}

void TolmOffice2007Style::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                        const QWidget *widget) const {
  const QRect r = option->rect;
  const bool hovered = option->state & State_MouseOver;
  const bool down = option->state & State_Sunken;
  const bool on = option->state & State_On;
  switch (element) {
  case PE_PanelButtonTool:
    if (option->state & State_AutoRaise) {
      if (widget && widget->objectName() == QLatin1String("clipboard-ring-button"))
        return;
      if (hovered && (down || on)) {
        stopsGradient({{0, 0xFF9639}, {1, 0xD7BA63}}).draw(*painter, r.adjusted(1, 1, -1, -1));
        frameRect(painter, r, QColor(0xFF8E39));
      } else if (on) {
        stopsGradient({{0, 0xFFCF94}, {1, 0xFFAE4A}}).draw(*painter, r.adjusted(1, 1, -1, -1));
        frameRect(painter, r, QColor(0xFFAA39));
      } else {
        stopsGradient({{0, 0xFFF7CE}, {1, 0xD7DB73}}).draw(*painter, r.adjusted(1, 1, -1, -1));
        frameRect(painter, r, QColor(0xFFBE6B));
      }
      return;
    }
    break;
  case PE_IndicatorButtonDropDown:
    if ((hovered && (down || on)) || on)
      paintPressedButtonFace(painter, r, true);
    else
      paintHotButtonFace(painter, r, true, false);
    return;
  case PE_FrameFocusRect:
  case PE_PanelToolBar:
  case PE_FrameDockWidget:
    return;
  case PE_IndicatorToolBarHandle: {
    const int dots = (r.height() - 3) / 4;
    const int top = r.top() + (r.height() - dots * 4) / 2;
    for (int i = 0; i < dots; ++i) {
      painter->fillRect(r.right() - 3, top + 4 * i + 1, 2, 2, Qt::white);
      painter->fillRect(r.right() - 4, top + 4 * i, 2, 2, QColor(0x6F9DD9));
    }
    return;
  }
  case PE_IndicatorToolBarSeparator: {
    painter->save();
    if (option->state & State_Horizontal) {
      const int x = r.center().x();
      line(painter, QColor(0x9AC6FF), x, r.top() + 2, x, r.bottom() - 3);
      line(painter, Qt::white, x + 1, r.top() + 3, x + 1, r.bottom() - 2);
    } else {
      const int y = r.center().y();
      line(painter, QColor(0x9AC6FF), r.left() + 2, y, r.right() - 3, y);
      line(painter, Qt::white, r.left() + 3, y + 1, r.right() - 2, y + 1);
    }
    painter->restore();
    return;
  }
  case PE_IndicatorHeaderArrow: {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x6593CF));
    const QPoint c = r.center();
    const QPoint points[] = {{c.x() - 1, c.y() + 2}, {c.x() - 5, c.y() - 3}, {c.x() + 4, c.y() - 3}};
    painter->drawPolygon(points, 3);
    painter->restore();
    return;
  }
  case PE_IndicatorSpinUp:
  case PE_IndicatorSpinDown: {
    const int fw = pixelMetric(PM_DefaultFrameWidth, option, widget);
    painter->fillRect(r.adjusted(fw, fw, -fw, -fw), option->palette.brush(QPalette::Base));
    int o = r.width() - 4;
    if (o <= 2)
      return;
    if (o % 2 == 0)
      --o;
    o -= 2 * (o / 7);
    painter->save();
    painter->setPen(option->palette.color(QPalette::ButtonText));
    painter->setBrush(option->palette.color(QPalette::ButtonText));
    QPoint c = r.center();
    if (option->state & State_Sunken)
      c += QPoint(pixelMetric(PM_ButtonShiftHorizontal, option, widget), pixelMetric(PM_ButtonShiftVertical, option, widget));
    const int half = o / 2;
    const int h = qMax(1, o / 2);
    QPolygon tri;
    if (element == PE_IndicatorSpinUp)
      tri << QPoint(c.x() - half, c.y() + h / 2) << QPoint(c.x() + half, c.y() + h / 2) << QPoint(c.x(), c.y() + h / 2 - h);
    else
      tri << QPoint(c.x() - half, c.y() - h / 2) << QPoint(c.x() + half, c.y() - h / 2) << QPoint(c.x(), c.y() - h / 2 + h);
    painter->drawPolygon(tri);
    painter->restore();
    return;
  }
  default:
    break;
  }
  TolmStyle::drawPrimitive(element, option, painter, widget);
}

void TolmOffice2007Style::drawPushButton(const QStyleOption *option, QPainter *painter, const QWidget *widget) const {
  const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
  const QRect r = option->rect;
  if (!(option->state & State_Enabled)) {
    paintOfficeButtonPanel(widget, painter, r, false);
  } else {
    const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
    const bool focus = option->state & State_HasFocus;
    const bool down = option->state & (State_Sunken | State_On);
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    QColor outline(0x707070), corner(0x939393), innerCorner(0x939393), third;
    QList<QColor> frames{QColor(0xFCFCFC)};
    QList<std::pair<float, QRgb>> stops{{0, 0xF2F2F2}, {0.49f, 0xEBEBEB}, {0.5f, 0xDDDDDD}, {1, 0xCFCFCF}};
    if (isDefault && focus) {
      outline = QColor(0x3C7FB1);
      frames = {QColor(0x39D6FD), QColor(0xB8EBF9)};
      stops = {{0, 0xEDF4F8}, {0.49f, 0xE7F0F5}, {0.5f, 0xD2E4EF}, {1, 0xC1D9E6}};
      corner = QColor(0xA0BED4);
      innerCorner = QColor(0x3592C3);
      third = QColor(0x6BDFFC);
    } else if (isDefault) {
      outline = QColor(0x3C7FB1);
      frames = {QColor(0x39D6FD)};
      corner = QColor(0xA0BED4);
      innerCorner = QColor(0x3592C3);
    }
    painter->save();
    line(painter, outline, x1 + 2, y1, x2 - 2, y1);
    line(painter, outline, x1 + 2, y2, x2 - 2, y2);
    line(painter, outline, x1, y1 + 2, x1, y2 - 2);
    line(painter, outline, x2, y1 + 2, x2, y2 - 2);
    int inset = 1;
    for (const QColor &frame : frames) {
      frameRect(painter, r.adjusted(inset, inset, -inset, -inset), frame);
      ++inset;
    }
    TolmLinearGradient face;
    const int n = int(stops.size());
    for (int i = 0; i < n; ++i)
      face.addStop(QColor::fromRgb(down ? stops[n - 1 - i].second : stops[i].second), stops[i].first);
    face.draw(*painter, r.adjusted(inset, inset, -inset, -inset));
    for (QPoint p : {QPoint(x1 + 1, y1), QPoint(x1, y1 + 1), QPoint(x2 - 1, y1), QPoint(x2, y1 + 1),
                     QPoint(x1 + 1, y2), QPoint(x1, y2 - 1), QPoint(x2 - 1, y2), QPoint(x2, y2 - 1)})
      point(painter, corner, p.x(), p.y());
    for (QPoint p : {QPoint(x1 + 1, y1 + 1), QPoint(x2 - 1, y1 + 1), QPoint(x1 + 1, y2 - 1), QPoint(x2 - 1, y2 - 1)})
      point(painter, innerCorner, p.x(), p.y());
    if (third.isValid())
      for (QPoint p : {QPoint(x1 + 2, y1 + 2), QPoint(x2 - 2, y1 + 2), QPoint(x1 + 2, y2 - 2), QPoint(x2 - 2, y2 - 2)})
        point(painter, third, p.x(), p.y());
    painter->restore();
  }
  if (button) {
    QStyleOptionButton label = *button;
    label.rect = subElementRect(SE_PushButtonContents, button, widget);
    if (!(option->state & State_Enabled)) {
      // Plain grey text on the pale panel; the etched disabled text would
      // vanish on it.
      label.state |= State_Enabled;
      label.palette.setColor(QPalette::ButtonText, QColor(0x8496B0));
    }
    proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
  }
}

void TolmOffice2007Style::drawRadioButtonLabel(const QStyleOptionButton *button, QPainter *painter,
                                               const QWidget *widget) const {
  // On a base-coloured panel the label takes the text colour, as the
  // fields beside it do.
  QPalette palette = button->palette;
  if (widget && widget->backgroundRole() == QPalette::Base)
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, QPalette::WindowText, palette.color(group, QPalette::Text));
  int alignment = int(QStyle::visualAlignment(button->direction, Qt::AlignLeft | Qt::AlignVCenter));
  alignment |= proxy()->styleHint(SH_UnderlineShortcut, button, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
  const bool enabled = button->state & State_Enabled;
  QRect textRect = button->rect;
  if (!button->icon.isNull()) {
    const QPixmap pixmap = button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(),
                                               enabled ? QIcon::Normal : QIcon::Disabled);
    proxy()->drawItemPixmap(painter, button->rect, alignment, pixmap);
    const int advance = button->iconSize.width() + 4;
    if (button->direction == Qt::RightToLeft)
      textRect.setRight(textRect.right() - advance);
    else
      textRect.setLeft(textRect.left() + advance);
  }
  if (!button->text.isEmpty())
    proxy()->drawItemText(painter, textRect, alignment, palette, enabled, button->text, QPalette::WindowText);
  if (button->state & State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(*button);
    focus.rect = widget ? subElementRect(SE_RadioButtonFocusRect, button, widget) : button->rect;
    proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
  }
}

void TolmOffice2007Style::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const {
  switch (element) {
  case CE_PushButton:
  case CE_PushButtonBevel:
    if (element == CE_PushButton || !qstyleoption_cast<const QStyleOptionButton *>(option)) {
      drawPushButton(option, painter, widget);
      return;
    }
    break;
  case CE_MenuBarItem:
    if (auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
      const bool active = item->state & State_Selected;
      const bool down = item->state & State_Sunken;
      if (active && !down) {
        painter->fillRect(item->rect, item->palette.brush(QPalette::Button));
        stopsGradient({{0, 0xFFF5CC}, {1, 0xFFDA75}}).draw(*painter, item->rect);
        frameRect(painter, item->rect, QColor(0xFFBD69));
        painter->save();
        painter->setPen(item->palette.color(QPalette::ButtonText));
        painter->drawText(item->rect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
        painter->restore();
        return;
      }
    }
    break;
  case CE_SizeGrip: {
    // Six grip dots in a triangle towards the bottom-right corner.
    const QPoint o = option->rect.topLeft();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j <= i; ++j) {
        painter->fillRect(o.x() + 1 + 4 * i, o.y() + 9 - 4 * j, 2, 2, Qt::white);
        painter->fillRect(o.x() + 4 * i, o.y() + 8 - 4 * j, 2, 2, QColor(0x6F9DD9));
      }
    return;
  }
  case CE_MenuItem:
    TolmStyle::drawControl(element, option, painter, widget);
    // A menu with item tips shows each tip over the rectangle drawn here.
    if (auto *menu = qobject_cast<const TolmPopupMenu *>(widget); menu && menu->itemToolTipCount() > 0)
      if (QAction *action = menu->actionAt(option->rect.center()))
        menu->recordItemRect(action, option->rect);
    return;
  case CE_RadioButtonLabel:
    if (auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
      drawRadioButtonLabel(button, painter, widget);
      return;
    }
    break;
  case CE_HeaderSection: {
    const QRect r = option->rect;
    const bool down = option->state & State_Sunken;
    (down ? stopsGradient({{0, 0xC4DDFF}, {1, 0xFFFFFF}}) : stopsGradient({{0, 0xFFFFFF}, {1, 0xC4DDFF}}))
        .draw(*painter, r);
    painter->save();
    line(painter, QColor(0x6593CF), r.left(), r.bottom(), r.right(), r.bottom());
    line(painter, QColor(0x9AC6FF), r.left(), r.top() + 3, r.left(), r.bottom() - 3);
    painter->restore();
    return;
  }
  case CE_ScrollBarAddLine:
  case CE_ScrollBarSubLine: {
    const QRect r = option->rect;
    const bool horizontal = option->state & State_Horizontal;
    painter->fillRect(r, option->palette.brush(QPalette::Window));
    if (!(option->state & State_Sunken))
      paintScrollButtonFace(painter, horizontal ? r.adjusted(0, 1, 0, -1) : r.adjusted(1, 0, -1, 0), horizontal);
    QStyleOption arrow = *option;
    arrow.rect = r.adjusted(3, 3, -3, -3);
    const bool add = element == CE_ScrollBarAddLine;
    proxy()->drawPrimitive(horizontal ? (add ? PE_IndicatorArrowRight : PE_IndicatorArrowLeft)
                                      : (add ? PE_IndicatorArrowDown : PE_IndicatorArrowUp),
                           &arrow, painter, widget);
    return;
  }
  case CE_ScrollBarSlider:
    if (option->state & State_Enabled) {
      const QRect r = option->rect;
      const bool horizontal = option->state & State_Horizontal;
      if (option->state & State_Sunken) {
        paintScrollButtonFace(painter, r, horizontal);
      } else {
        frameRect(painter, r, QColor(0x3C64B0));
        frameRect(painter, r.adjusted(1, 1, -1, -1), QColor(0xFDFDFF));
        const TolmLinearGradient g =
            stopsGradient({{0, 0xBFD1EA}, {0.49f, 0xCEE1FA}, {0.5f, 0xB0CFF7}, {1, 0xD7E7FB}});
        if (horizontal)
          g.draw(*painter, r.adjusted(2, 2, -2, -2));
        else
          g.drawHorizontal(*painter, r.adjusted(2, 2, -2, -2));
      }
      const int length = horizontal ? r.width() : r.height();
      if (length > 9) {
        painter->save();
        painter->setPen(QColor(0x7D8692));
        const QPoint c = r.center();
        for (int d : {-3, -1, 1, 3}) {
          if (horizontal)
            painter->drawLine(c.x() + d, r.top() + 3, c.x() + d, r.top() + 3 + r.height() - 5 - 1);
          else
            painter->drawLine(r.left() + 3, c.y() + d, r.left() + 3 + r.width() - 5 - 1, c.y() + d);
        }
        painter->restore();
      }
      return;
    }
    break;
  default:
    break;
  }
  TolmStyle::drawControl(element, option, painter, widget);
}

void TolmOffice2007Style::drawOfficeToolButton(const QStyleOptionToolButton *option, QPainter *painter,
                                               const QWidget *widget) const {
  const QString name = widget ? widget->objectName() : QString();
  const bool noBorder = name.endsWith(QLatin1String("-no-border"));
  const bool flat = name.endsWith(QLatin1String(":flat"));
  const QRect button = subControlRect(CC_ToolButton, option, SC_ToolButton, widget);
  const bool autoRaise = option->state & State_AutoRaise;
  const bool hovered = (option->state & State_MouseOver) && (option->state & State_Enabled);
  const bool down = (option->state & State_Sunken) && (option->activeSubControls & SC_ToolButton);
  const bool on = option->state & State_On;
  const bool raised = (!autoRaise || hovered) && !down && !on;

  if (name.endsWith(QLatin1String("-no-background"))) {
    // Only the parent's background, which shows through.
  } else if (name == QLatin1String("clipboard-ring-button")) {
    if (raised || on)
      frameRect(painter, button, QColor(0xFFBD69));
    if (hovered && on)
      paintPressedButtonFace(painter, button, true);
  } else if (option->subControls & SC_ToolButton) {
    TolmLinearGradient custom;
    if (hovered && on) {
      if (customizer_.pressedGradient(widget, custom))
        custom.draw(*painter, button);
      else
        paintPressedButtonFace(painter, button, !noBorder);
    } else if (raised) {
      if (customizer_.activeGradient(widget, custom) && hovered)
        custom.draw(*painter, button);
      else if (name == QLatin1String("stop-button") || hovered)
        paintHotButtonFace(painter, button, !noBorder, flat);
      else
        paintOfficeButtonPanel(widget, painter, button, flat);
    } else if (on) {
      if (customizer_.onGradient(widget, custom)) {
        custom.draw(*painter, button);
      } else {
        stopsGradient({{0, 0xEBD1B4}, {0.380952f, 0xFEC778}, {0.381952f, 0xFEB456}, {1, 0xFDEB9F}})
            .draw(*painter, button);
        if (!noBorder)
          frameRect(painter, button, QColor(0xFB8C3C));
      }
    } else if (down) {
      paintPressedButtonFace(painter, button, !noBorder);
    } else if (flat) {
      paintOfficeButtonPanel(widget, painter, button, true);
    }
  }
  // The menu part.
  const QColor ink = (option->state & State_Enabled) ? option->palette.color(QPalette::ButtonText)
                                                     : option->palette.color(QPalette::Mid);
  if (option->subControls & SC_ToolButtonMenu) {
    QStyleOptionToolButton menu = *option;
    menu.rect = subControlRect(CC_ToolButton, option, SC_ToolButtonMenu, widget);
    State flags = option->state & ~State_Sunken;
    if ((option->activeSubControls & SC_ToolButtonMenu) && (option->state & State_Sunken))
      flags |= State_Sunken;
    menu.state = flags;
    if (flags & (State_Sunken | State_On) || hovered)
      proxy()->drawPrimitive(PE_IndicatorButtonDropDown, &menu, painter, widget);
    const bool pathButton = widget && (widget->inherits("DirectoryToolButton") || widget->inherits("ProjectToolButton"));
    if (pathButton && (flags & State_Sunken)) {
      QStyleOption arrow = menu;
      arrow.rect = menu.rect.adjusted(2, 2, -2, -2);
      arrow.palette.setColor(QPalette::ButtonText, option->palette.color(QPalette::ButtonText));
      proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    } else {
      drawSmallDownArrow(painter, menu.rect.center() + QPoint(1, 1), ink);
    }
  } else if (option->features & QStyleOptionToolButton::HasMenu) {
    const int size = pixelMetric(PM_MenuButtonIndicator, option, widget);
    drawSmallDownArrow(painter, QPoint(option->rect.right() - size / 2 + 1, option->rect.bottom() - 4), ink);
  }
  drawToolButtonLabel(option, painter, widget);
}

void TolmOffice2007Style::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                             QPainter *painter, const QWidget *widget) const {
  if (control == CC_ToolButton) {
    if (auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
      if (!(widget && widget->objectName() == QLatin1String("qt_close_button1"))) {
        drawOfficeToolButton(button, painter, widget);
        return;
      }
    }
  }
  if (control == CC_SpinBox) {
    if (auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
      if (spin->frame) {
        painter->fillRect(spin->rect, spin->palette.brush(QPalette::Base));
        frameRect(painter, spin->rect, QColor(0x7F9DB9));
      }
      const bool plusMinus = spin->buttonSymbols == QAbstractSpinBox::PlusMinus;
      const struct {
        SubControl sub;
        QAbstractSpinBox::StepEnabledFlag enabled;
        PrimitiveElement arrow, sign;
      } parts[] = {{SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, PE_IndicatorSpinUp, PE_IndicatorSpinPlus},
                   {SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, PE_IndicatorSpinDown, PE_IndicatorSpinMinus}};
      for (const auto &part : parts) {
        if (!(spin->subControls & part.sub) || spin->buttonSymbols == QAbstractSpinBox::NoButtons)
          continue;
        QStyleOptionSpinBox button = *spin;
        button.rect = subControlRect(CC_SpinBox, spin, part.sub, widget);
        const bool pressed = (spin->activeSubControls & part.sub) && (spin->state & State_Sunken);
        button.state = State_Enabled | (pressed ? State_Sunken | State_On : State_Raised);
        if (!(spin->stepEnabled & part.enabled))
          button.palette.setCurrentColorGroup(QPalette::Disabled);
        painter->fillRect(button.rect, spin->palette.color(QPalette::Active, QPalette::Base));
        proxy()->drawPrimitive(plusMinus ? part.sign : part.arrow, &button, painter, widget);
      }
      return;
    }
  }
  if (control == CC_ComboBox && widget && widget->inherits("TolmComboBox")) {
    if (auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
      const QString name = widget->objectName();
      const bool gradient = name.endsWith(QLatin1String(":gradient"));
      if (gradient || name.endsWith(QLatin1String(":flat"))) {
        const bool hovered = combo->state & State_MouseOver;
        if (gradient)
          TolmLinearGradient((hovered ? 39 : 30) | 0xF00).draw(*painter, combo->rect);
        else
          painter->fillRect(combo->rect.adjusted(1, 1, -1, -1), combo->palette.brush(QPalette::Base));
        const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget).adjusted(1, 1, -1, -1);
        frameRect(painter, combo->rect, QColor(0x7F9DB9));
        const bool arrowDown = (combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_Sunken);
        const bool arrowHover = (combo->activeSubControls & SC_ComboBoxArrow) && hovered;
        if (combo->editable || arrowDown || arrowHover)
          paintHotButtonFace(painter, arrow, true, false);
        QStyleOption a = *combo;
        a.rect = arrow.adjusted(2, 2, -2, -2);
        a.palette.setColor(QPalette::ButtonText, QColor(0x7F9DB9));
        a.palette.setColor(QPalette::WindowText, QColor(0x7F9DB9));
        a.state = State_Enabled | (arrowDown ? State_Sunken : State_None);
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &a, painter, widget);
        const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
        if ((combo->state & State_HasFocus) && !combo->editable)
          painter->fillRect(field, combo->palette.brush(QPalette::Highlight));
        return;
      }
    }
  }
  TolmStyle::drawComplexControl(control, option, painter, widget);
}

QRect TolmOffice2007Style::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                          SubControl sub, const QWidget *widget) const {
  if (control == CC_ComboBox && widget && widget->parentWidget() &&
      widget->objectName().endsWith(QLatin1String(":flat"))) {
    const int a = comboArrowWidth(widget);
    const int w = option->rect.width(), h = option->rect.height();
    switch (sub) {
    case SC_ComboBoxEditField:
      return QRect(1, 1, w - a - 1, h - 2);
    case SC_ComboBoxArrow:
      return QRect(w - a, 0, a, h);
    case SC_ComboBoxFrame:
    case SC_ComboBoxListBoxPopup:
      // The list opens under the whole box, widened to its entries.
      return option->rect;
    default:
      return QRect();
    }
  }
  if (control == CC_ToolButton && widget && widget->inherits("FluentToolButton")) {
    auto *tb = qobject_cast<const QToolButton *>(widget);
    const bool immediate = tb && tb->menu() && tb->popupMode() == QToolButton::MenuButtonPopup;
    const QRect r = option->rect;
    if (sub == SC_ToolButton)
      return immediate ? r.adjusted(0, 0, 0, -20) : r;
    if (sub == SC_ToolButtonMenu)
      return immediate ? QRect(r.left(), r.bottom() - 19, r.width(), 20) : r;
  }
  return TolmStyle::subControlRect(control, option, sub, widget);
}

int TolmOffice2007Style::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const {
  switch (metric) {
  case PM_MenuScrollerHeight:
    return 10;
  case PM_ButtonMargin:
  case PM_ButtonDefaultIndicator:
    return 0;
  case PM_ButtonShiftHorizontal:
  case PM_ButtonShiftVertical:
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QHeaderView *>(widget))
      return 0;
    break;
  case PM_SplitterWidth:
    return 5;
  case PM_HeaderMargin:
    return 4;
  default:
    break;
  }
  return TolmStyle::pixelMetric(metric, option, widget);
}

QSize TolmOffice2007Style::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                            const QWidget *widget) const {
  if (type == CT_ToolButton)
    return size + QSize(6, 6);
  return TolmStyle::sizeFromContents(type, option, size, widget);
}

int TolmOffice2007Style::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                   QStyleHintReturn *returnData) const {
  if (hint == SH_Menu_Scrollable)
    return widget && widget->property("scrollable").toBool() ? 1 : 0;
  if (hint == SH_MainWindow_SpaceBelowMenuBar)
    return 0;
  return TolmStyle::styleHint(hint, option, widget, returnData);
}
