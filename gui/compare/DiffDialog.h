#pragma once
// The modal "File Difference" dialog: two labels naming the sides, a
// difference display of two line lists, previous and next difference
// buttons and a closing button.

#include "TolmDialog.h"

#include <QStringList>

class DiffDisplayWidget;
class QLabel;

class DiffDialog : public TolmDialog {
  Q_OBJECT
public:
  DiffDialog(QWidget *parent, const QString &leftLabel, const QString &rightLabel, const QStringList &leftLines,
             const QStringList &rightLines, const QString &heading);

  DiffDisplayWidget *display() const { return display_; }
  QLabel *leftLabel() const { return left_; }
  QLabel *rightLabel() const { return right_; }

private:
  DiffDisplayWidget *display_ = nullptr;
  QLabel *left_ = nullptr;
  QLabel *right_ = nullptr;
};
