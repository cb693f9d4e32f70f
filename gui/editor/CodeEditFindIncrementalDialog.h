#pragma once
// The incremental find: a borderless popup at the editor's top right with
// one search field.  Every change of the text selects the next occurrence
// from where the find began (literal, ignoring case) and shows "n of m" in
// the field's badge; Tab and F3 step forwards, Shift+Tab and Shift+F3
// backwards; Return, Escape, the arrows (after a step) and Alt alone close
// it, adding the text to the find history.

#include "CodeBufferPosition.h"
#include "TolmFrame.h"

class CodeEdit;
class SearchBox;
class TolmLineEdit;

class CodeEditFindIncrementalDialog : public TolmFrame {
  Q_OBJECT
public:
  CodeEditFindIncrementalDialog(CodeEdit *editor, QWidget *parent = nullptr, const QString &name = QString(),
                                Qt::WindowFlags flags = Qt::WindowFlags());

  void setText(const QString &text);
  TolmLineEdit *field() const;
  SearchBox *searchBox() const { return box_; }
  QString badgeText() const { return badge_; }
  int occurrences() const { return count_; }
  // 1 + the occurrences before the editor's selection start.
  int currentIndex() const;

public slots:
  void findNext();
  void findPrev();
  void textChanged();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;

private:
  void step(bool backwards);
  int countOccurrences(const QString &text) const;
  void showBadge(const QString &text, bool failed = false);
  void addToHistory();

  CodeEdit *editor_;
  SearchBox *box_;
  CodeBufferPosition start_;
  int count_ = 0;
  bool stepped_ = false;
  int altState_ = 0;
  QString badge_;
};
