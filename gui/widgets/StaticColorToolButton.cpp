#include "StaticColorToolButton.h"

#include "StandardColors.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

StaticColorToolButton::StaticColorToolButton(QWidget *parent, const QColor &colour)
    : QToolButton(parent), color_(colour) {
  setCheckable(true);
  setAutoRaise(true);
  connect(this, &QToolButton::clicked, this, &StaticColorToolButton::selected);
}

void StaticColorToolButton::selected() {
  emit colorChanged(color_);
  if (isVisible())
    if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
      menu->close();
}

void StaticColorToolButton::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, option);
  const QRect swatch(3, 3, width() - 6, height() - 6);
  if (!text().isEmpty() && toolButtonStyle() != Qt::ToolButtonIconOnly && width() > 60) {
    // The "Automatic" entry: a swatch and its text.
    const QRect small(3, 3, height() - 6, height() - 6);
    fillColourSwatch(&p, small, color_);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(small.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect().adjusted(height() + 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    return;
  }
  fillColourSwatch(&p, swatch, color_);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
}
