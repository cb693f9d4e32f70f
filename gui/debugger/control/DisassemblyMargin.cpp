/*
 * Leaves its width, its painting and the search for a clicked line to the view, and turns left
 * presses into the view's marginClicked signal.
 */
#include "DisassemblyMargin.h"

#include "DisassemblyView.h"

#include <QMouseEvent>

DisassemblyMargin::DisassemblyMargin(DisassemblyView *view) : QWidget(view), view_(view)
{
  setObjectName(QStringLiteral("DisassemblyMargin"));
  setCursor(Qt::PointingHandCursor);
}

QSize DisassemblyMargin::sizeHint() const { return QSize(view_->marginWidth(), 0); }

void DisassemblyMargin::paintEvent(QPaintEvent *event) { view_->paintMargin(event); }

void DisassemblyMargin::mousePressEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (const int line = view_->lineAt(int(event->position().y())))
    emit view_->marginClicked(line);
  event->accept();
}
