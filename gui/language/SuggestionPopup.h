#pragma once
// The popup under the caret that shows function signatures, diagnostics and
// completion suggestions.  It never takes the keyboard focus: the editor
// keeps it and hands the popup the keys that move through its lists.

#include "CodeBufferPosition.h"
#include "CodeCompletion.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class Bookmark;

class CodeEdit;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

class SuggestionPopup : public QFrame {
  Q_OBJECT
public:
  SuggestionPopup(QWidget *parent, CodeEdit *owner);

  // The one popup of the program, null when none is open.
  static SuggestionPopup *current();
  static bool isOpen();
  static void closePopup();

  void addSignature(const SignatureHint &hint);
  void showSignature(const SignatureHint &hint);
  void addDiagnostic(const QString &text);
  void addSuggestion(const Suggestion &s);
  // A diagnostic of the caret's line: the popup keeps its first three and
  // ignores the rest; the row shows the bookmark's title with its icon in
  // the severity context (19).
  // Its source ranges (0-based, the end after the range's last character)
  // are marked in the owner's text when the row is chosen.
  void addSuggestion(const Bookmark &bookmark, const QList<CodeEditSelection> &ranges = {});
  // The source ranges of each diagnostic row.
  const QList<QList<CodeEditSelection>> &diagnosticRanges() const { return ranges_; }
  // The diagnostics the popup holds.
  const QList<Bookmark> &bookmarks() const { return bookmarks_; }
  // Where a bookmark's icon comes from (the workspace's icon rule); by
  // default the note, warning and error marks by the bookmark's kind.
  using BookmarkIcon = std::function<QPixmap(Bookmark &bookmark, int contextKey)>;
  static void setBookmarkIcon(BookmarkIcon icon);
  int signatureIndex() const { return signatureIndex_; }
  int signatureCount() const { return int(signatures_.size()); }

  QLabel *header() const { return headerLabel_; }
  QWidget *headerWidget() const { return headerBox_; }
  QFrame *diagnosticsSeparator() const { return separator1_; }
  QFrame *suggestionsSeparator() const { return separator2_; }
  QListWidget *diagnosticsList() const { return diagnostics_; }
  QListWidget *suggestionsList() const { return suggestions_; }
  // The suggestion of the current row, null for none.
  const Suggestion *currentSuggestion() const;
  // The icon of a result kind (CodeCompletion::iconKind).
  static QPixmap kindIcon(int iconKind);

public slots:
  void diagnosticSelected(int row);
  void cursorDown();
  void cursorUp();
  void pageDown();
  void pageUp();
  void home();
  void end();
  void nextPrototype();
  void prevPrototype();

signals:
  void suggestionChosen();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void step(QListWidget *list, int delta);
  CodeEdit *owner_;
  int signatureIndex_ = 0;
  QList<SignatureHint> signatures_;
  QList<Suggestion> items_;
  QList<Bookmark> bookmarks_;
  QList<QList<CodeEditSelection>> ranges_;
  QWidget *headerBox_;
  QLabel *headerLabel_;
  QToolButton *previous_, *next_;
  QFrame *separator1_, *separator2_;
  QListWidget *diagnostics_, *suggestions_;
  static QPointer<SuggestionPopup> current_;
};
