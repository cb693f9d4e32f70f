#include "ToolStripClip.h"

#include <QEvent>

ToolStripClip::ToolStripClip(QWidget *parent) : QScrollArea(parent)
{
  setObjectName(QStringLiteral("DockToolbarClip"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setBackgroundRole(QPalette::Window);
  viewport()->setBackgroundRole(QPalette::Window);
}

void ToolStripClip::setStrip(QWidget *strip)
{
  setWidget(strip);
  strip->installEventFilter(this);
  setVisible(!strip->isHidden());
}

QSize ToolStripClip::sizeHint() const
{
  const QWidget *strip = widget();
  return strip ? QSize(strip->sizeHint().width(), strip->sizeHint().height()) : QSize(0, 0);
}

QSize ToolStripClip::minimumSizeHint() const
{
  const QWidget *strip = widget();
  return QSize(0, strip ? strip->sizeHint().height() : 0);
}

bool ToolStripClip::hasHeightForWidth() const
{
  const QWidget *strip = widget();
  return strip && strip->hasHeightForWidth();
}

int ToolStripClip::heightForWidth(int width) const
{
  const QWidget *strip = widget();
  return strip && strip->hasHeightForWidth() ? strip->heightForWidth(width) : -1;
}

bool ToolStripClip::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == widget()) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
      updateGeometry();
      break;
    case QEvent::ShowToParent:
      setVisible(true);
      break;
    case QEvent::HideToParent:
      setVisible(false);
      break;
    default:
      break;
    }
  }
  return QScrollArea::eventFilter(watched, event);
}
