#include "DiffTextView.h"

#include "DiffDisplayWidget.h"
#include "PaintHelpers.h"

#include <QMenu>

DiffTextView::DiffTextView(DiffDisplayWidget *display, int numberWidth, QWidget *parent)
    : TextLogWidget(parent), display_(display), numberWidth_(numberWidth)
{
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  followFixedPitchFont(this);
  setFollowOutput(false);
  setColor(1, 0, QColor(224, 0, 0));
  setColor(2, 0, QColor(0, 224, 0));
  setColor(4, 0, QColor(0, 0, 224));
  setColor(5, 0, QColor(255, 192, 192));
  setColor(1, 1, QColor(224, 0, 0));
  setColor(2, 1, QColor(0, 224, 0));
  setColor(4, 1, QColor(0, 0, 224));
  setColor(5, 1, QColor(255, 192, 192));
  setCursorStyle(0);
}

void DiffTextView::addContextMenuItems(QMenu *menu)
{
  TextLogWidget::addContextMenuItems(menu);
  if (!display_)
    return;
  const int count = display_->differenceCount();
  if (count > 0)
    menu->addSeparator();
  if (count > 1) {
    menu->addAction(QStringLiteral("&Next Difference"), display_, &DiffDisplayWidget::nextDifference);
    menu->addAction(QStringLiteral("P&revious Difference"), display_, &DiffDisplayWidget::prevDifference);
  }
  if (count > 0)
    menu->addAction(QStringLiteral("&Locate Difference"), display_, &DiffDisplayWidget::locateDifference);
  if (display_->keepsChanges()) {
    // The left view keeps the left side's change, the right view the right's.
    menu->addSeparator();
    QAction *keep = menu->addAction(QStringLiteral("&Keep Change"), display_,
                                    this == display_->leftView() ? &DiffDisplayWidget::keepLeftChange
                                                                 : &DiffDisplayWidget::keepRightChange);
    keep->setEnabled(count > 0);
  }
}
