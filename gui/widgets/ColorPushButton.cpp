#include "ColorPushButton.h"

#include "ColorGrid.h"
#include "ColorToolButton.h"
#include "StandardColors.h"
#include "StaticColorToolButton.h"
#include "TolmPopupMenu.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidgetAction>

ColorPushButton::ColorPushButton(const QColor &colour, QWidget *parent) : QPushButton(parent), color_(colour) {
  setFocusPolicy(Qt::NoFocus);
  setText(tr("Color"));
  setFixedWidth(60);
  grid_ = new ColorGrid;
  menu_ = new TolmPopupMenu(this);
  auto *gridAction = new QWidgetAction(menu_);
  gridAction->setDefaultWidget(grid_);
  menu_->addAction(gridAction);
  automatic_ = new StaticColorToolButton(nullptr, QColor());
  automatic_->setText(QStringLiteral("Automatic"));
  automatic_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  automatic_->setMinimumHeight(20);
  automatic_->setMinimumWidth(grid_->sizeHint().width());
  connect(automatic_, &StaticColorToolButton::colorChanged, this, &ColorPushButton::setColor);
  auto *automaticAction = new QWidgetAction(menu_);
  automaticAction->setDefaultWidget(automatic_);
  menu_->addAction(automaticAction);
  setMenu(menu_);
  connect(grid_, &ColorGrid::colorChanged, this, &ColorPushButton::setColor);
}

void ColorPushButton::setColor(const QColor &colour) {
  if (sameColour(colour, color_))
    return;
  color_ = colour;
  grid_->setColor(colour);
  automatic_->setChecked(!colour.isValid());
  update();
  emit colorChanged(colour);
}

void ColorPushButton::chooseColor() {
  const QColor c = ColorToolButton::askColour(color_, this);
  if (c.isValid())
    setColor(c);
}

void ColorPushButton::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.features &= ~QStyleOptionButton::HasMenu;
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  const int w = width(), h = height();
  const QRect swatch(4, 4, w - 20, h - 9);
  fillColourSwatch(&p, swatch, color_);
  p.setPen(palette().color(QPalette::Text));
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(w - 13, swatch.top(), w - 13, swatch.bottom());
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(w - 12, swatch.top(), w - 12, swatch.bottom());
  const int m = 4 + (h - 9) / 2;
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = QRect(QPoint(w - 9, m - 2), QPoint(w - 3, m + 4));
  arrow.state |= QStyle::State_Enabled;
  p.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}
