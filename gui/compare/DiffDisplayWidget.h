#pragma once
// Two texts side by side (or one above the other) with their differences
// aligned and coloured: deleted lines blue, inserted dark green, changed
// red with the differing characters marked; counts the differences and
// steps through them.  Both views scroll together.

#include "TextDiffChange.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class DiffTextView;
class QLabel;

class DiffDisplayWidget : public QWidget {
  Q_OBJECT
public:
  // The rows of one difference (from first up to, not including, end)
  // and its colour.
  struct Difference {
    int first;
    int end;
    QColor colour;
  };

  explicit DiffDisplayWidget(QWidget *parent = nullptr, const QString &name = QString(),
                             Qt::WindowFlags flags = Qt::WindowFlags());

  void setTexts(const QStringList &left, const QStringList &right);
  // A text added to the status and to the "identical" note of the next
  // comparisons (how the texts were read, say); empty for none.
  void setStatusSuffix(const QString &suffix) { statusSuffix_ = suffix; }
  QString statusSuffix() const { return statusSuffix_; }
  int differenceCount() const { return int(differences_.size()); }
  const QList<Difference> &differences() const { return differences_; }
  int currentDifference() const { return current_; }
  bool isSideBySide() const { return sideBySide_; }
  // Whether the views offer to keep one side's change (the owner then
  // writes the side that changed).
  void setKeepChangesAllowed(bool allowed) { keepAllowed_ = allowed; }
  bool keepsChanges() const { return keepAllowed_; }

  DiffTextView *leftView() const { return left_; }
  DiffTextView *rightView() const { return right_; }
  QLabel *statusLabel() const { return status_; }
  QList<QLabel *> legendLabels() const { return legend_; }
  const QStringList &leftLines() const { return leftLines_; }
  const QStringList &rightLines() const { return rightLines_; }

  // The display rows of one changed pair of lines, with the differing
  // characters coloured.
  static void highlightPair(const QString &left, const QString &right, QString &leftRow, QString &rightRow);

public slots:
  void locateDifference();
  void nextDifference();
  void prevDifference();
  void viewSideBySide();
  void viewAboveAndBelow();
  // The current difference resolved to one side's lines: the other side
  // takes them, the texts are compared again and changeKept tells which
  // side's lines changed.
  void keepLeftChange();
  void keepRightChange();

signals:
  void note(const QString &text);
  void message(const QString &text);
  void changeKept(bool leftChanged);

private slots:
  void setContentsPos(int column, int line);
  void selectionChanged();

private:
  void layoutViews(bool sideBySide);
  void keepChange(bool leftSide);

  DiffTextView *left_;
  DiffTextView *right_;
  QList<QLabel *> legend_;
  QLabel *status_;
  QStringList leftLines_, rightLines_;
  QList<Difference> differences_;
  QList<TextDiffChange> changes_;
  QString statusSuffix_;
  bool keepAllowed_ = false;
  int current_ = 0;
  bool sideBySide_ = true;
};
