#include "ColorToolButton.h"

#include "ColorGrid.h"
#include "StandardColors.h"
#include "StaticColorToolButton.h"
#include "TolmPopupMenu.h"

#include <QColorDialog>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QWidgetAction>

namespace {
QColor dialogChooser(const QColor &initial, QWidget *parent) { return QColorDialog::getColor(initial, parent); }
ColorToolButton::ColourChooser chooser = dialogChooser;
} // namespace

void ColorToolButton::setColourChooser(ColourChooser c) { chooser = c ? c : dialogChooser; }
QColor ColorToolButton::askColour(const QColor &initial, QWidget *parent) { return chooser(initial, parent); }

ColorToolButton::ColorToolButton(const QColor &colour, QWidget *parent) : QToolButton(parent) {
  setText(tr("Color"));
  setToolTip(tr("Color"));
  connect(this, &QToolButton::clicked, this, &ColorToolButton::chooseColor);
  menu_ = new TolmPopupMenu(this);
  connect(menu_, &QMenu::aboutToShow, this, &ColorToolButton::menuAboutToShow);
  setColor(colour);
}

QSize ColorToolButton::sizeHint() const {
  const bool big = iconSize().width() > 24;
  QSize s = big ? QSize(36, 36) : QSize(20, 20);
  s.setWidth(big ? 47 : 31);
  return s;
}

QRect ColorToolButton::buttonRect() const {
  if (popupDelay_ == 0)
    return QRect(QPoint(0, 0), QPoint(width() - 10, height() - 1));
  return QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1));
}

QRect ColorToolButton::dropdownRect() const {
  if (popupDelay_ == 0)
    return QRect(QPoint(width() - 9, 0), QPoint(width() - 1, height() - 1));
  return QRect(QPoint(0, 0), QPoint(-1, -1));
}

void ColorToolButton::setColor(const QColor &colour) {
  if (automatic_)
    automatic_->setChecked(!colour.isValid());
  if (sameColour(colour, color_))
    return;
  color_ = colour;
  if (grid_)
    grid_->setColor(colour);
  if (!text().isEmpty()) {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
      if (qobject_cast<QMainWindow *>(w)) {
        const QString tip = text() + QStringLiteral(" (") + colorName(colour) + QLatin1Char(')');
        setToolTip(tip);
        setStatusTip(tip);
        break;
      }
  }
  update();
  emit colorChanged(colour);
}

void ColorToolButton::chooseColor() {
  const QColor c = askColour(color_, this);
  if (c.isValid())
    setColor(c);
}

void ColorToolButton::menuAboutToShow() {
  if (grid_)
    return;
  grid_ = new ColorGrid;
  connect(grid_, &ColorGrid::colorChanged, this, &ColorToolButton::setColor);
  grid_->setColor(color_);
  grid_->setMargin(5);
  auto *gridAction = new QWidgetAction(menu_);
  gridAction->setDefaultWidget(grid_);
  menu_->addAction(gridAction);
  automatic_ = new StaticColorToolButton(nullptr, QColor());
  automatic_->setText(QStringLiteral("Automatic"));
  automatic_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  automatic_->setMinimumHeight(20);
  automatic_->setMinimumWidth(grid_->sizeHint().width() - 10);
  automatic_->setChecked(!color_.isValid());
  connect(automatic_, &StaticColorToolButton::colorChanged, this, &ColorToolButton::setColor);
  auto *automaticAction = new QWidgetAction(menu_);
  automaticAction->setDefaultWidget(automatic_);
  menu_->addAction(automaticAction);
  menu_->addSeparator();
  auto *more = new QToolButton;
  more->setAutoRaise(true);
  more->setText(QStringLiteral("More Colors..."));
  more->setMinimumWidth(grid_->sizeHint().width() - 10);
  connect(more, &QToolButton::clicked, menu_, &QMenu::close);
  connect(more, &QToolButton::clicked, this, &ColorToolButton::chooseColor);
  auto *moreAction = new QWidgetAction(menu_);
  moreAction->setDefaultWidget(more);
  menu_->addAction(moreAction);
}

QPoint ColorToolButton::menuPosition() const {
  const QSize menuSize = menu_->sizeHint();
  const QRect desktop = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
  auto *bar = qobject_cast<QToolBar *>(parentWidget());
  if (bar && bar->orientation() == Qt::Vertical) {
    QPoint p = mapToGlobal(QPoint(width() - 1, 0));
    if (p.x() + menuSize.width() > desktop.right())
      p = mapToGlobal(QPoint(-menuSize.width(), 0));
    return p;
  }
  QPoint p = mapToGlobal(QPoint(0, height() - 1));
  if (p.y() + menuSize.height() > desktop.bottom())
    p = mapToGlobal(QPoint(0, -menuSize.height()));
  return p;
}

void ColorToolButton::mousePressEvent(QMouseEvent *event) {
  if (buttonRect().contains(event->position().toPoint())) {
    if (popupDelay_ > 0 && event->button() == Qt::LeftButton) {
      // A short popup delay opens the menu on the press.
      setDown(true);
      menu_->exec(menuPosition());
      setDown(false);
      update();
      return;
    }
    QToolButton::mousePressEvent(event);
    return;
  }
  const bool repeat = autoRepeat();
  setAutoRepeat(false);
  menu_->exec(menuPosition());
  setAutoRepeat(repeat);
  update();
}

void ColorToolButton::paintEvent(QPaintEvent *) {
  QStylePainter p(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  option.features &= ~QStyleOptionToolButton::HasMenu;
  p.drawComplexControl(QStyle::CC_ToolButton, option);
  const QRect swatch = buttonRect().adjusted(3, 3, -3, -3);
  fillColourSwatch(&p, swatch, color_);
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
  const QRect drop = dropdownRect();
  if (!drop.isNull()) {
    const int x0 = drop.left();
    const int y = height() / 2;
    p.setPen(palette().color(QPalette::Text));
    p.drawLine(x0 + 2, y - 1, x0 + 6, y - 1);
    p.drawLine(x0 + 3, y, x0 + 5, y);
    p.drawPoint(x0 + 4, y + 1);
  }
}
