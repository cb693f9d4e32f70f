#include "TolmStyle.h"

#include "TolmFrame.h"
#include "TolmLinearGradient.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <qdrawutil.h>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

int TolmStyle::pressedMenuBarItemWidth = 0;

namespace {

const QColor hoverFill(0xB6BDD2);
const QColor onFill(0xD4D5D8);
const QColor pressedFill(0x8592B5);
const QColor boxFrame(0x0A246A);

QStyle *windowsBase() {
  QStyle *base = QStyleFactory::create(QStringLiteral("Windows"));
  return base ? base : QStyleFactory::create(QStringLiteral("Fusion"));
}

bool nameIs(const QWidget *widget, const char *name) {
  return widget && widget->objectName() == QLatin1String(name);
}

}  // namespace

void frameRect(QPainter *painter, const QRect &r, const QColor &colour) {
  painter->save();
  painter->setPen(colour);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(r.adjusted(0, 0, -1, -1));
  painter->restore();
}

TolmStyle::TolmStyle() : QProxyStyle(windowsBase()) {}

void TolmStyle::polish(QWidget *widget) {
  QProxyStyle::polish(widget);
  // Hover faces need hover events on these controls.
  if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
      qobject_cast<QScrollBar *>(widget) || qobject_cast<QMenuBar *>(widget))
    widget->setAttribute(Qt::WA_Hover, true);
  // A scroll bar's faces leave parts of its column undrawn (the groove's
  // ends, a disabled bar's pages): its own background goes there first, so
  // that nothing of what the column showed before stays visible.
  if (qobject_cast<QScrollBar *>(widget))
    widget->setAutoFillBackground(true);
  if (auto *menu = qobject_cast<QMenu *>(widget)) {
    if (!menu->inherits("TolmPopupMenu"))
      menu->setAttribute(Qt::WA_Hover, true);
  }
  if (auto *view = qobject_cast<QTreeView *>(widget))
    fitFileDialogColumns(view);
}

// A file dialog's detail list sizes its columns from fixed sample texts,
// which cut off longer headings and dates: each column is made as wide as
// its heading and its widest cell, again whenever a directory is listed.
void TolmStyle::fitFileDialogColumns(QTreeView *view)
{
  QWidget *dialog = view->window();
  if (!qobject_cast<QFileDialog *>(dialog) || view->property("tolmFitsColumns").toBool())
    return;
  view->setProperty("tolmFitsColumns", true);
  QPointer<QTreeView> guarded(view);
  auto fit = [guarded] {
    if (!guarded || !guarded->model())
      return;
    QHeaderView *header = guarded->header();
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column))
        continue;
      const int wanted = qMax(header->sectionSizeHint(column), static_cast<QAbstractItemView *>(guarded.data())->sizeHintForColumn(column));
      if (header->sectionSize(column) >= wanted)
        continue;
      // A stretched last column narrower than its texts: it scrolls instead.
      if (header->stretchLastSection() && header->visualIndex(column) == header->count() - 1)
        header->setStretchLastSection(false);
      header->resizeSection(column, wanted);
    }
  };
  if (auto *files = dialog->findChild<QFileSystemModel *>())
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [fit] { QTimer::singleShot(0, fit); });
  QObject::connect(view->header(), &QHeaderView::sectionCountChanged, view, [fit] { QTimer::singleShot(0, fit); });
  QTimer::singleShot(0, view, fit);
}

void TolmStyle::unpolish(QWidget *widget) { QProxyStyle::unpolish(widget); }

int TolmStyle::menuIconColumn(const QStyleOptionMenuItem *item) { return qMax(item->maxIconWidth, 22); }

void TolmStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const {
  const QRect r = option->rect;
  const bool hovered = option->state & State_MouseOver;
  const bool down = option->state & State_Sunken;
  const bool on = option->state & State_On;
  switch (element) {
  case PE_PanelButtonTool:
    if (option->state & State_AutoRaise) {
      if (!nameIs(widget, "clipboard-ring-button")) {
        const QColor fill = (hovered && (down || on)) ? pressedFill : on ? onFill : hoverFill;
        painter->fillRect(r, fill);
      }
      frameRect(painter, r, boxFrame);
      return;
    }
    break;
  case PE_IndicatorButtonDropDown: {
    const QColor fill = (hovered && (down || on)) ? pressedFill : on ? onFill : hoverFill;
    painter->fillRect(r, fill);
    frameRect(painter, r.adjusted(-1, 0, 0, 0), boxFrame);
    return;
  }
  case PE_IndicatorToolBarSeparator: {
    painter->save();
    painter->setPen(option->palette.color(QPalette::Mid));
    if (option->state & State_Horizontal) {
      const int x = r.center().x();
      painter->drawLine(x, r.top() + 1, x, r.bottom() - 1);
    } else {
      const int y = r.center().y();
      painter->drawLine(r.left() + 1, y, r.right() - 1, y);
    }
    painter->restore();
    return;
  }
  case PE_IndicatorDockWidgetResizeHandle:
  case PE_PanelMenuBar:
  case PE_FrameStatusBarItem:
    return;
  case PE_FrameMenu:
    frameRect(painter, r, option->palette.color(QPalette::WindowText));
    return;
  case PE_FrameWindow:
    frameRect(painter, r, option->palette.color(QPalette::Dark));
    return;
  case PE_IndicatorHeaderArrow: {
    // An outline triangle: up for an ascending order, down for a
    // descending one. (The header view marks an ascending order
    // SortDown.)
    painter->save();
    const int x = r.x(), y = r.y(), w = r.width(), h = r.y() + r.height();
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (header && header->sortIndicator == QStyleOptionHeader::SortUp) {
      painter->setPen(option->palette.color(QPalette::Light));
      painter->drawLine(x + w, y, x + w / 2, h);
      painter->setPen(option->palette.color(QPalette::Dark));
      const QPoint points[] = {{x + w / 2, h}, {x, y}, {x + w, y}};
      painter->drawPolyline(points, 3);
    } else {
      painter->setPen(option->palette.color(QPalette::Light));
      const QPoint points[] = {{x, h}, {x + w, h}, {x + w / 2, y}};
      painter->drawPolyline(points, 3);
      painter->setPen(option->palette.color(QPalette::Dark));
      painter->drawLine(x, h, x + w / 2, y);
    }
    painter->restore();
    return;
  }
  default:
    break;
  }
  // Everything else as the Windows style draws it, always enabled-looking.
  if (!(option->state & State_Enabled) && element != PE_PanelButtonTool && element != PE_FrameFocusRect) {
    // Copy through the concrete type so that the extra data survives.
    auto enabledCopy = [&](auto copy) {
      copy.state |= State_Enabled;
      copy.palette.setCurrentColorGroup(QPalette::Active);
      QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    };
    if (auto *o = qstyleoption_cast<const QStyleOptionButton *>(option))
      return enabledCopy(QStyleOptionButton(*o));
    if (auto *o = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
      return enabledCopy(QStyleOptionMenuItem(*o));
    if (option->type == QStyleOption::SO_Default)
      return enabledCopy(QStyleOption(*option));
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TolmStyle::drawMenuItemBackground(QPainter *painter, const QPalette &palette, bool, bool disabled, int x,
                                       int y, int w, int h) const {
  if (disabled) {
    painter->fillRect(x, y, w, h, palette.brush(QPalette::Base));
    painter->fillRect(x, y, 23, h, palette.brush(QPalette::Button));
    return;
  }
  painter->fillRect(x, y, w, h, hoverFill);
  frameRect(painter, QRect(x, y, w, h), boxFrame);
}

void TolmStyle::drawMenuCheckBackground(QPainter *painter, int x, int y, int w, int h, bool active,
                                        bool disabled) const {
  x += 1;
  if (w < h) {
    y += (h - w) / 2;
    h = w;
  }
  painter->fillRect(x, y + 2, w - 2, h - 3, active && !disabled ? pressedFill : onFill);
  frameRect(painter, QRect(x, y + 1, w - 2, h - 2), boxFrame);
}

namespace {

// The built-in plus and minus badge icons.
QPixmap signBadge(bool plus) {
  QImage image(11, 11, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(QColor(0x4F4F4F));
  p.setBrush(QColor(0xF5F5F5));
  p.drawRect(0, 0, 10, 10);
  p.setPen(plus ? QColor(0x2C7E2D) : QColor(0xA71D23));
  p.drawLine(3, 5, 7, 5);
  p.drawLine(3, 6, 7, 6);
  if (plus) {
    p.drawLine(5, 3, 5, 7);
    p.drawLine(6, 3, 6, 7);
  }
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace

void TolmStyle::drawMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const {
  const QRect r = item->rect;
  const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const QPalette &pal = item->palette;
  const bool enabled = item->state & State_Enabled;
  const bool active = (item->state & State_Selected) && item->menuItemType != QStyleOptionMenuItem::Separator;
  const int m = menuIconColumn(item);
  const int t = item->reservedShortcutWidth;
  painter->save();
  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    painter->fillRect(x, y, 23, h, pal.brush(QPalette::Button));
    painter->fillRect(x + 23, y, w - 23, h, pal.brush(QPalette::Base));
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(x + 29, y + h / 2, x + w - 1, y + h / 2);
    painter->restore();
    return;
  }
  if (!active) {
    painter->fillRect(x, y, m + 1, h, pal.brush(QPalette::Button));
    painter->fillRect(x + m + 1, y, w - m - 1, h, pal.brush(QPalette::Base));
  } else {
    drawMenuItemBackground(painter, pal, true, !enabled, x, y, w, h);
  }
  const bool checkable = item->checkType != QStyleOptionMenuItem::NotCheckable;
  if (checkable && item->checked)
    drawMenuCheckBackground(painter, x, y, m, h, active, !enabled);
  if (!item->icon.isNull()) {
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : active ? QIcon::Active : QIcon::Normal;
    const int size = pixelMetric(PM_SmallIconSize, item, widget);
    const QPixmap pm = item->icon.pixmap(QSize(size, size), painter->device()->devicePixelRatio(), mode,
                                         item->checked ? QIcon::On : QIcon::Off);
    const QSize logical = pm.deviceIndependentSize().toSize();
    painter->drawPixmap(x + (m - logical.width()) / 2, y + (h - logical.height()) / 2, pm);
  } else if (checkable && item->checked) {
    QStyleOptionMenuItem check = *item;
    check.rect = QRect(QPoint(x + 2, y + 2), QPoint(x + m - 5, y + h - 3));
    check.state = (enabled ? State_Enabled : State_None) | (active ? State_On : State_None);
    proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &check, painter, widget);
  }
  const QRect textRect(QPoint(x + m + 7, y + 2), QPoint(x + w - t - 1, y + h - 3));
  QColor textColour = pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
  if (!enabled)
    textColour = pal.color(QPalette::Disabled, QPalette::Text);
  painter->setPen(textColour);
  painter->setFont(item->font);
  QString text = item->text;
  QString badge;
  const int badgeAt = text.indexOf(QChar(0x21E5));
  if (badgeAt >= 0) {
    badge = text.mid(badgeAt + 1);
    text.truncate(badgeAt);
    const int tab = badge.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {  // the shortcut stays with the text
      text += badge.mid(tab);
      badge.truncate(tab);
    }
  }
  const int mnemonic = Qt::TextShowMnemonic | (styleHint(SH_UnderlineShortcut, item, widget) ? 0 : Qt::TextHideMnemonic);
  const int tab = text.indexOf(QLatin1Char('\t'));
  if (tab >= 0) {
    const QString accel = text.mid(tab + 1);
    text.truncate(tab);
    const QRect accelRect(QPoint(x + w - t - 26, y + 2), QPoint(x + w - 27, y + h - 3));
    painter->drawText(accelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | mnemonic, accel);
  }
  const int colon = text.indexOf(QLatin1String(": "));
  if (colon >= 0) {
    const QString label = text.left(colon + 2);
    const QString value = text.mid(colon + 2);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonic, label);
    QString shown = label;
    shown.remove(QLatin1Char('&'));
    const int labelWidth = QFontMetrics(item->font).horizontalAdvance(shown);
    // On the highlight box the value is darkened so that it stays readable.
    const QColor valueColour = pal.color(QPalette::Dark);
    painter->setPen(active && enabled ? valueColour.darker(160) : valueColour);
    painter->drawText(textRect.adjusted(labelWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
    painter->setPen(textColour);
  } else {
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonic, text);
  }
  if (!badge.isEmpty()) {
    QPixmap pm;
    if (badge == QLatin1String("+++")) {
      pm = signBadge(true);
    } else if (badge == QLatin1String("---")) {
      pm = signBadge(false);
    } else {
      // A font given in pixels has no point size: it is scaled in pixels.
      QFont font = item->font;
      if (font.pointSizeF() > 0)
        font.setPointSize(qMax(1, int(font.pointSizeF() * 0.9)));
      else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * 0.9)));
      const int fill = !enabled ? (31 | 0xF00) : active ? (2 | 0xF00) : (33 | 0xF00);
      pm = gradientTextPixmap(TolmLinearGradient(fill), badge, font, 5, 0);
    }
    const int right = textRect.right() - 9;
    painter->drawPixmap(right - pm.width() + 1, textRect.top() + (textRect.height() - pm.height()) / 2, pm);
  }
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
    const int d = (h - 4) / 2;
    QStyleOptionMenuItem arrow = *item;
    arrow.rect = QRect(x + w - d - 8, y + h / 2 - (h - 4) / 4, d, d);
    arrow.state = active ? State_Enabled : (enabled ? State_Enabled : State_None);
    if (active) {
      arrow.palette.setColor(QPalette::Button, pal.color(QPalette::Highlight));
      for (QPalette::ColorRole role : {QPalette::Light, QPalette::Dark, QPalette::Base, QPalette::Mid})
        arrow.palette.setColor(role, Qt::white);
      const QColor ink = enabled ? pal.color(QPalette::ButtonText) : pal.color(QPalette::WindowText);
      arrow.palette.setColor(QPalette::WindowText, ink);
      arrow.palette.setColor(QPalette::ButtonText, ink);
      arrow.palette.setColor(QPalette::Text, ink);
    }
    proxy()->drawPrimitive(item->direction == Qt::RightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight,
                           &arrow, painter, widget);
  }
  painter->restore();
}

void TolmStyle::drawToolButtonLabel(const QStyleOptionToolButton *option, QPainter *painter,
                                    const QWidget *widget) const {
  QStyleOptionToolButton label = *option;
  const bool hovered = option->state & State_MouseOver;
  const bool pressedOrOn = option->state & (State_Sunken | State_On);
  const QColor ink = option->palette.color(QPalette::Active, hovered && pressedOrOn ? QPalette::BrightText
                                                                                    : QPalette::ButtonText);
  label.palette.setColor(QPalette::ButtonText, ink);
  label.palette.setColor(QPalette::WindowText, ink);
  label.rect = subControlRect(CC_ToolButton, option, SC_ToolButton, widget);
  const int fw = pixelMetric(PM_DefaultFrameWidth, option, widget);
  label.rect.adjust(fw, fw, -fw, -fw);
  proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
}

void TolmStyle::drawSmallDownArrow(QPainter *painter, const QPoint &c, const QColor &colour) const {
  painter->save();
  painter->setPen(colour);
  painter->drawLine(c.x() - 3, c.y() - 1, c.x() + 1, c.y() - 1);
  painter->drawLine(c.x() - 2, c.y(), c.x(), c.y());
  painter->drawPoint(c.x() - 1, c.y() + 1);
  painter->restore();
}

void TolmStyle::drawToolButtonMenuPart(const QStyleOptionToolButton *option, QPainter *painter,
                                       const QWidget *widget) const {
  const QColor ink = (option->state & State_Enabled) ? option->palette.color(QPalette::ButtonText)
                                                     : option->palette.color(QPalette::Mid);
  if (option->subControls & SC_ToolButtonMenu) {
    QStyleOption menu = *option;
    menu.rect = subControlRect(CC_ToolButton, option, SC_ToolButtonMenu, widget);
    State flags = option->state;
    flags &= ~State_Sunken;
    if (option->activeSubControls & SC_ToolButtonMenu && option->state & State_Sunken)
      flags |= State_Sunken;
    menu.state = flags;
    const bool hovered = flags & State_MouseOver;
    if (flags & (State_Sunken | State_On) || hovered)
      proxy()->drawPrimitive(PE_IndicatorButtonDropDown, &menu, painter, widget);
    QPoint centre = menu.rect.center() + QPoint(1, 1);
    drawSmallDownArrow(painter, centre, ink);
  } else if (option->features & QStyleOptionToolButton::HasMenu) {
    const int size = pixelMetric(PM_MenuButtonIndicator, option, widget);
    const QRect r = option->rect;
    drawSmallDownArrow(painter, QPoint(r.right() - size / 2 + 1, r.bottom() - 4), ink);
  }
  if (option->state & State_HasFocus && widget && !widget->focusProxy()) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(*option);
    focus.rect = option->rect.adjusted(3, 3, -3, -3);
    proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
  }
}

void TolmStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const {
  switch (element) {
  case CE_MenuBarItem:
    if (auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
      const QRect r = item->rect;
      painter->fillRect(r, item->palette.brush(QPalette::Button));
      const bool active = item->state & State_Selected;
      const bool down = item->state & State_Sunken;
      if (active && down) {
        painter->fillRect(r, item->palette.color(QPalette::Midlight));
        pressedMenuBarItemWidth = r.width();
        frameRect(painter, r.adjusted(0, 0, 0, 1), item->palette.color(QPalette::Dark));
      } else if (active) {
        painter->fillRect(r, hoverFill);
        frameRect(painter, r, boxFrame);
      }
      painter->save();
      painter->setPen(item->palette.color(QPalette::ButtonText));
      painter->drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item->text);
      painter->restore();
      return;
    }
    break;
  case CE_MenuItem:
    if (auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
      drawMenuItem(item, painter, widget);
      return;
    }
    break;
  case CE_HeaderSection: {
    const bool down = option->state & State_Sunken;
    const bool on = option->state & State_On;
    QBrush fill = option->palette.brush(QPalette::Button);
    if (on && !down)
      fill = QBrush(option->palette.color(QPalette::Light), Qt::Dense4Pattern);
    qDrawShadePanel(painter, option->rect, option->palette, down || on, 1, &fill);
    return;
  }
  case CE_HeaderLabel:
    if (auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
      QRect textRect = header->rect;
      // The label's rectangle is the section less its margins, which may be
      // shorter than the font; the text is clipped to it, so it is made as
      // tall as the font (into the margins), or the underscores and the
      // descenders' last pixel rows are cut off.
      if (const int short_ = header->fontMetrics.height() - textRect.height(); short_ > 0)
        textRect.adjust(0, -(short_ / 2), 0, short_ - short_ / 2);
      if (!header->icon.isNull()) {
        const int size = pixelMetric(PM_SmallIconSize, option, widget);
        const QPixmap pm = header->icon.pixmap(QSize(size, size), painter->device()->devicePixelRatio());
        const QSize ps = pm.deviceIndependentSize().toSize();
        // A picture alone is centred; with a text (a file list's first
        // column has a blank picture before "Name") it goes first.
        if (header->text.isEmpty()) {
          painter->drawPixmap(header->rect.center() - QPoint(ps.width() / 2, ps.height() / 2), pm);
          return;
        }
        painter->drawPixmap(header->rect.left(), header->rect.center().y() - ps.height() / 2, pm);
        textRect.setLeft(header->rect.left() + ps.width() + 2);
      }
      QString text = header->text;
      int align = int(header->textAlignment);
      if (text.startsWith(QLatin1Char('<'))) {
        align = Qt::AlignLeft;
        text.remove(0, 1);
      } else if (text.startsWith(QLatin1Char('>'))) {
        align = Qt::AlignRight;
        text.remove(0, 1);
      } else if (text.startsWith(QLatin1Char('='))) {
        align = Qt::AlignHCenter;
        text.remove(0, 1);
      }
      align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
      painter->save();
      painter->setPen(header->palette.color(QPalette::ButtonText));
      painter->drawText(textRect, align | Qt::TextSingleLine, text);
      painter->restore();
      return;
    }
    break;
  case CE_Splitter:
    return;
  case CE_ScrollBarAddLine:
  case CE_ScrollBarSubLine: {
    const bool pressed = option->state & State_Sunken;
    if (pressed) {
      painter->fillRect(option->rect, option->palette.brush(QPalette::Button));
      frameRect(painter, option->rect, option->palette.color(QPalette::Dark));
    } else {
      qDrawWinPanel(painter, option->rect, option->palette, false, &option->palette.brush(QPalette::Button));
    }
    QStyleOption arrow = *option;
    arrow.rect = option->rect.adjusted(2, 2, -2, -2);
    const bool horizontal = option->state & State_Horizontal;
    const bool add = element == CE_ScrollBarAddLine;
    proxy()->drawPrimitive(horizontal ? (add ? PE_IndicatorArrowRight : PE_IndicatorArrowLeft)
                                      : (add ? PE_IndicatorArrowDown : PE_IndicatorArrowUp),
                           &arrow, painter, widget);
    return;
  }
  case CE_ScrollBarSlider:
    if (option->state & State_Enabled) {
      qDrawWinPanel(painter, option->rect, option->palette, false, &option->palette.brush(QPalette::Button));
    } else {
      painter->fillRect(option->rect, QBrush(option->palette.color(QPalette::Light), Qt::Dense4Pattern));
    }
    return;
  default:
    break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

bool TolmStyle::isFlatCombo(const QWidget *widget) {
  if (!widget)
    return false;
  return !widget->parentWidget() || qobject_cast<QToolBar *>(widget->parentWidget()) ||
         widget->objectName().startsWith(QLatin1Char('<'));
}

int TolmStyle::comboArrowWidth(const QWidget *widget) {
  const QString name = widget ? widget->objectName() : QString();
  if ((widget && qobject_cast<QToolBar *>(widget->parentWidget())) || name.endsWith(QLatin1String(":flat")) ||
      name.endsWith(QLatin1String(":gradient")))
    return 14;
  return 16;
}

void TolmStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                   const QWidget *widget) const {
  switch (control) {
  case CC_ToolButton:
    if (auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
      if (nameIs(widget, "qt_close_button1"))
        break;
      QStyleOptionToolButton tool = *button;
      State flags = button->state;
      if (flags & State_AutoRaise && !(flags & State_MouseOver))
        flags &= ~State_Raised;
      if (!(button->activeSubControls & SC_ToolButton))
        flags &= ~State_Sunken;
      if (button->subControls & SC_ToolButton && flags & (State_Sunken | State_On | State_Raised) &&
          (!(flags & State_AutoRaise) || flags & (State_MouseOver | State_On | State_Sunken))) {
        tool.rect = subControlRect(CC_ToolButton, button, SC_ToolButton, widget);
        tool.state = flags;
        proxy()->drawPrimitive(PE_PanelButtonTool, &tool, painter, widget);
      }
      drawToolButtonMenuPart(button, painter, widget);
      drawToolButtonLabel(button, painter, widget);
      return;
    }
    break;
  case CC_ComboBox:
    if (auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
      if (!isFlatCombo(widget))
        break;
      const bool bevel = widget->objectName().startsWith(QLatin1Char('<'));
      painter->save();
      painter->fillRect(combo->rect.adjusted(1, 1, -1, -1), combo->palette.brush(QPalette::Base));
      QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
      if (bevel) {
        QStyleOptionButton b;
        b.QStyleOption::operator=(*combo);
        b.rect = arrow.translated(1, 0);
        b.state = State_Enabled | State_Raised;
        proxy()->drawPrimitive(PE_PanelButtonBevel, &b, painter, widget);
        arrow = b.rect;
      } else {
        frameRect(painter, combo->rect, combo->palette.color(QPalette::Mid));
        const QRect box = arrow.adjusted(2, 2, -2, -2);
        painter->fillRect(box, combo->palette.brush(QPalette::Button));
        frameRect(painter, box, combo->palette.color(QPalette::Dark));
      }
      QStyleOption a = *combo;
      a.rect = arrow.adjusted(3, 3, -3, -3);
      a.state = State_Enabled;
      if (combo->activeSubControls & SC_ComboBoxArrow && combo->state & State_Sunken)
        a.state |= State_Sunken;
      proxy()->drawPrimitive(PE_IndicatorArrowDown, &a, painter, widget);
      const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
      if (combo->state & State_HasFocus) {
        if (!combo->editable)
          painter->fillRect(field, combo->palette.brush(QPalette::Highlight));
        painter->setPen(combo->palette.color(QPalette::Button));
        painter->drawLine(field.left(), field.top() - 1, field.right(), field.top() - 1);
        painter->drawLine(field.left(), field.bottom() + 1, field.right(), field.bottom() + 1);
      }
      painter->restore();
      return;
    }
    break;
  case CC_ScrollBar:
    // A scroll bar paints without its background first (it counts as
    // opaque), yet its faces leave parts of its column undrawn: the holes
    // of the pages' pattern and, with nothing to scroll, the slider's place.
    // The whole column gets the button colour first, so that nothing of
    // what the screen showed there before stays visible.
    painter->fillRect(option->rect, option->palette.brush(QPalette::Button));
    break;
  default:
    break;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect TolmStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                const QWidget *widget) const {
  if (control == CC_ComboBox && widget && isFlatCombo(widget)) {
    const int a = comboArrowWidth(widget);
    const int w = option->rect.width(), h = option->rect.height();
    const bool lt = widget->objectName().startsWith(QLatin1Char('<'));
    switch (sub) {
    case SC_ComboBoxFrame:
      return option->rect;
    case SC_ComboBoxEditField:
      return lt ? QRect(1, 1, w - a - 1, h - 2) : QRect(2, 2, w - a - 2, h - 4);
    case SC_ComboBoxArrow:
      return lt ? QRect(w - a, 1, a - 1, h - 2) : QRect(w - a, 0, a, h);
    case SC_ComboBoxListBoxPopup:
      // The list opens under the whole box; the combo widens it to its
      // entries from there.
      return option->rect;
    default:
      return QRect();
    }
  }
  return QProxyStyle::subControlRect(control, option, sub, widget);
}

int TolmStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const {
  switch (metric) {
  case PM_ButtonShiftHorizontal:
  case PM_ButtonShiftVertical:
    if (qobject_cast<const QToolButton *>(widget))
      return 0;
    break;
  case PM_SplitterWidth:
    return 4;
  case PM_ToolBarSeparatorExtent:
    return 5;
  case PM_ToolBarHandleExtent:
    return 8;
  case PM_MenuButtonIndicator:
    return nameIs(widget, "clipboard-ring-button") ? 15 : 10;
  case PM_MenuHMargin:
    return 0;
  case PM_MenuPanelWidth:
    return widget && widget->inherits("TolmPopupMenu") ? 2 : 1;
  default:
    break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize TolmStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const {
  switch (type) {
  case CT_HeaderSection:
    return QProxyStyle::sizeFromContents(type, option, size, widget) - QSize(0, 2);
  case CT_MenuItem:
    if (auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
      int w = size.width(), h = size.height();
      if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(10, 3);
      h = qMax(h, item->fontMetrics.height() + 8);
      if (!item->icon.isNull())
        h = qMax(h, pixelMetric(PM_SmallIconSize, option, widget) + 4);
      h = qMax(h, 22);
      const int m = menuIconColumn(item);
      if (item->text.contains(QLatin1Char('\t')))
        w += 20 + 26;
      else if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        w += 12;
      if (item->text.contains(QChar(0x21E5)))
        w += 20;
      return QSize(m + 7 + w + 20, h);
    }
    break;
  default:
    break;
  }
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QIcon TolmStyle::standardIcon(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const {
  const char *name = pixmap == SP_MessageBoxInformation ? ":/icons/message-information.png"
                     : pixmap == SP_MessageBoxWarning   ? ":/icons/message-warning.png"
                     : pixmap == SP_MessageBoxCritical  ? ":/icons/message-critical.png"
                                                        : nullptr;
  if (name && QFile::exists(QLatin1String(name)))
    return QIcon(QLatin1String(name));
  // The base style reads each icon's image files anew on every call, and
  // every dock window's title buttons ask for theirs whenever they are
  // made or restyled: the icons made once are kept, per icon theme and
  // direction (the arrows mirror right to left).
  const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
  const QString key = QString::number(int(pixmap)) + QLatin1Char(direction == Qt::RightToLeft ? 'r' : 'l') +
                      QIcon::themeName();
  if (const auto found = standardIcons_.constFind(key); found != standardIcons_.constEnd())
    return *found;
  const QIcon icon = QProxyStyle::standardIcon(pixmap, option, widget);
  standardIcons_.insert(key, icon);
  return icon;
}

QPixmap TolmStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const {
  if (mode == QIcon::Disabled)
    return disabledIconPixmap(pixmap, (option ? option->palette : QApplication::palette()).color(QPalette::Dark));
  return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
}
