/*
 * Builds the dialog around a DiffDisplayWidget, which does the comparing and drawing, and wires
 * the stepping buttons to it. All child widgets get mainFrame() as parent, which owns and deletes
 * them.
 */
#include "DiffDialog.h"

#include "DiffDisplayWidget.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

DiffDialog::DiffDialog(QWidget *parent, const QString &leftLabel, const QString &rightLabel,
                       const QStringList &leftLines, const QStringList &rightLines, const QString &heading)
    : TolmDialog(parent, QStringLiteral("diff-dialog"), true, QStringLiteral("Diff Dialog"), QSize(450, 300))
{
  setWindowTitle(QStringLiteral("File Difference"));
  setMinimumSize(300, 200);
  if (!heading.isEmpty())
    setHeading(heading);
  auto *layout = new QVBoxLayout(mainFrame());
  layout->setContentsMargins(0, 0, 0, 0);
  auto *labels = new QHBoxLayout;
  labels->setSpacing(15);
  labels->setContentsMargins(4, 2, 4, 2);
  left_ = new QLabel(leftLabel, mainFrame());
  right_ = new QLabel(rightLabel, mainFrame());
  labels->addWidget(left_, 1);
  labels->addWidget(right_, 1);
  layout->addLayout(labels);
  display_ = new DiffDisplayWidget(mainFrame(), QStringLiteral("diff-dialog-display"));
  // The comparison runs here, but the jump to the first difference is queued for the event loop
  // and so happens after the constructor has returned.
  display_->setTexts(leftLines, rightLines);
  layout->addWidget(display_, 1);
  // The two stepping buttons move through the differences; only the last
  // closes the dialog.
  setButtons(Prev | NotConnected, Next | NotConnected, Ok | DefaultButton | EscapeButton);
  // The buttons are looked up after setButtons has set them, and a null result just leaves that
  // connection out.
  if (QPushButton *b = button(Prev))
    connect(b, &QPushButton::clicked, display_, &DiffDisplayWidget::prevDifference);
  if (QPushButton *b = button(Next))
    connect(b, &QPushButton::clicked, display_, &DiffDisplayWidget::nextDifference);
}
