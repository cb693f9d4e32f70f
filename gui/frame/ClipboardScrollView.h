#pragma once
// The scrolled view of the Clipboard Ring window: the clips' buttons one
// under the other, as wide as the view, with a vertical scroll bar when
// they are more than the window shows.

#include <QScrollArea>

class ClipboardScrollView : public QScrollArea
{
  Q_OBJECT
public:
  // content: the widget whose layout holds the buttons; the view owns it.
  ClipboardScrollView(QWidget *content, QWidget *parent);
};
