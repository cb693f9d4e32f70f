#include "ClipboardScrollView.h"

ClipboardScrollView::ClipboardScrollView(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
  setObjectName(QStringLiteral("clipboard-ring-view"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The buttons take the view's width; their heights add up to the
  // content's height, which is what the scroll bar scrolls over.
  setWidgetResizable(true);
  setWidget(content);
}
