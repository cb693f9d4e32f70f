#pragma once
// Two texts compared line by line at equal positions, without aligning
// insertions or deletions: the differing character runs are coloured and
// the differing lines can be stepped through (the list of them is a ring
// that passes through "none").

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class TextView;

class SimpleTextDiffWidget : public QWidget {
  Q_OBJECT
public:
  SimpleTextDiffWidget(const QString &leftTitle, const QString &rightTitle, QWidget *parent = nullptr);

  // The display strings of one pair; records the pair as differing when
  // the lines differ.
  void compareLines(const QString &left, const QString &right, QString &leftOut, QString &rightOut);

  int pairCount() const { return pairCount_; }
  const QList<int> &differentLines() const { return differentLines_; }
  // The current differing line (its pair index), or -1 for none.
  int currentDifferentLine() const;
  TextView *leftView() const { return leftView_; }
  TextView *rightView() const { return rightView_; }

public slots:
  void append(const QStringList &left, const QStringList &right);
  void locateCurrentDifferentLine();
  void locateNextDifferentLine();
  void locatePreviousDifferentLine();

private slots:
  void setContentsPos(int column, int line);
  void selectionChanged();

private:
  QLabel *leftTitle_;
  QLabel *rightTitle_;
  TextView *leftView_;
  TextView *rightView_;
  int pairCount_ = 0;
  QList<int> differentLines_;
  int position_ = -1; // index into differentLines_, -1 none
};
