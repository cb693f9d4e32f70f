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
  // The selected rows keep the colour of their kind of change (the
  // legend's colour) on a light ground: the usual white on dark blue of a
  // selection would hide which kind the difference is.
  QColor selectionForeground() const override { return QColor(); }
  QColor selectionBackground() const override { return QColor(216, 228, 248); }

private:
  DiffDisplayWidget *display_;
  int numberWidth_;
};
