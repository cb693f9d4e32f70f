/*
 * Lays out and paints a ribbon: a horizontal strip of framed panels, each with a button area above
 * a caption. A panel adds itself to the ribbon it is constructed with, then newColumn, newRow and
 * addButton fill it through the current column and row. Both the caption and the panel replace the
 * stock painting, one to shorten long text, the other to colour the frame.
 */
#include "FluentRibbon.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

FluentRibbon::FluentRibbon(QWidget *parent, const QString &name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
  setObjectName(name);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
}

void FluentRibbon::addPanel(QWidget *panel) { layout_->addWidget(panel, 0); }

// Panels have stretch 0, so this takes the spare width and pushes panels added later to the right.
void FluentRibbon::addStretch() { layout_->addStretch(100); }

FluentPanelLabel::FluentPanelLabel(const QString &text, QWidget *parent, const QString &name) : QLabel(text, parent)
{
  setObjectName(name);
}

FluentPanelLabel::FluentPanelLabel(QWidget *parent, const QString &name) : QLabel(parent) { setObjectName(name); }

QString FluentPanelLabel::shownText() const
{
  // QLabel's default indent is -1, which must count as 0: a width of 100 with margin 2 leaves 96.
  const int room = contentsRect().width() - 2 * std::max(0, indent()) - 2 * margin();
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void FluentPanelLabel::paintEvent(QPaintEvent *)
{
  // A centred text wider than the label would lose both its ends; the
  // elided caption keeps its start and shows that it goes on.
  QPainter painter(this);
  drawFrame(&painter);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, r, int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

FluentPanel::FluentPanel(const QString &caption, FluentRibbon *ribbon) : QFrame(ribbon)
{
  mainLayout_ = new QVBoxLayout(this);
  mainLayout_->setContentsMargins(2, 2, 2, 2);
  buttonArea_ = new QHBoxLayout;
  buttonArea_->setSpacing(0);
  mainLayout_->addLayout(buttonArea_, 100);
  mainLayout_->addSpacing(1);
  label_ = new FluentPanelLabel(caption, this);
  label_->setAlignment(Qt::AlignCenter);
  // Ignoring the text's width keeps a long caption from widening the panel; shownText shortens it
  // instead.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  mainLayout_->addWidget(label_, 0, Qt::AlignBottom);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  if (ribbon)
    ribbon->addPanel(this);
}

void FluentPanel::newColumn()
{
  column_ = new QVBoxLayout;
  column_->setSpacing(2);
  // The column keeps its natural height at the top of the panel, so its
  // buttons stay 2 pixels apart.
  column_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  buttonArea_->addLayout(column_, 0);
}

void FluentPanel::newRow()
{
  // A row needs a column to sit in, so the first call creates one.
  if (!column_)
    newColumn();
  row_ = new QHBoxLayout;
  column_->addLayout(row_, 0);
}

void FluentPanel::addButton(QToolButton *button)
{
  if (!column_)
    newColumn();
  // Once a row exists, buttons line up side by side in it; before that they stack in the column.
  if (row_)
    row_->addWidget(button, 0);
  else
    column_->addWidget(button, 0, Qt::AlignLeft);
}

void FluentPanel::setFrameColor(const QColor &color)
{
  frameColor_ = color;
  update();
}

// An invalid colour means none was set, so the frame follows the palette; passing QColor() to
// setFrameColor restores this.
QColor FluentPanel::framePen() const { return frameColor_.isValid() ? frameColor_ : palette().color(QPalette::Mid); }

void FluentPanel::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  // QFrame::drawFrame is not virtual, so this paintEvent is what brings the panel's own version
  // into use.
  drawFrame(&painter);
}

void FluentPanel::drawFrame(QPainter *painter)
{
  painter->setPen(framePen());
  const int shape = frameShape();
  if (shape == QFrame::HLine && frameShadow() == QFrame::Plain) {
    const QRect r = frameRect();
    const int y = r.top() + r.height() / 2;
    painter->drawLine(r.left(), y, r.right() + 1, y);
  } else if (shape != QFrame::NoFrame) {
    // A one-pixel outline covers one pixel more than the size given, so a panel 100 wide needs 99
    // to keep its right edge visible.
    painter->drawRect(0, 0, width() - 1, height() - 1);
  }
}
