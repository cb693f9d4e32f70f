#pragma once
// One side of a difference display: a text log with a line-number column
// of a given width, a box frame, the colours of the difference codes, and
// a context menu that steps through the display's differences.

#include "TextLogWidget.h"

class DiffDisplayWidget;

class DiffTextView : public TextLogWidget {
  Q_OBJECT
public:
  DiffTextView(DiffDisplayWidget *display, int numberWidth, QWidget *parent = nullptr);

  int numberWidth() const { return numberWidth_; }
  void addContextMenuItems(QMenu *menu) override;
  // The selection marks the current difference: it is shown also while
  // the focus is elsewhere (on the file selectors or a tool bar).
  bool showSelection() const override { return true; }

private:
  DiffDisplayWidget *display_;
  int numberWidth_;
};
