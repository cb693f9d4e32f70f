#pragma once
// The binary editor: a hex dump of 16 bytes a line with an address column,
// a hexadecimal pane and a text pane over a BinaryEditInterface; moving,
// selecting, typing, inserting, deleting, undo and redo, bookmarks, searches
// and saving.

#include "BinaryEditAction.h"

#include <QFrame>
#include <QMap>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class BinaryEditInterface;
class QAction;
class QKeyEvent;
class QScrollBar;

class BinaryEdit : public QFrame
{
  Q_OBJECT
  Q_PROPERTY(bool canUndo READ canUndo)
  Q_PROPERTY(bool canRedo READ canRedo)
  Q_PROPERTY(bool canEdit READ canEdit)
  // What the main window's editor lists read: the file shown and whether
  // it has unsaved changes.
  Q_PROPERTY(QString path READ path)
  Q_PROPERTY(bool modified READ isModified WRITE setModified)
public:
  explicit BinaryEdit(const QString &path, QWidget *parent = nullptr);
  BinaryEdit(BinaryEditInterface *model, QWidget *parent);
  ~BinaryEdit() override;

  BinaryEditInterface *model() const { return model_.get(); }
  unsigned cursor() const { return cursor_; }
  unsigned anchor() const { return anchor_; }
  // The selected bytes are [selectionStart, selectionEnd).  The caret stands
  // on a byte, so a selection made to the end of a line or of the data ends
  // after the caret's byte, the line's or the data's last one.
  unsigned selectionStart() const;
  unsigned selectionEnd() const;
  bool highNibble() const { return highNibble_; }
  bool textPane() const { return textPane_; }
  unsigned topOffset() const { return topOffset_; }
  const std::vector<BinaryEditAction> &undoStack() const { return undoStack_; }
  int undoIndex() const { return undoIndex_; }
  const QList<unsigned> &bookmarks() const { return bookmarks_; }
  QString findText() const { return findText_; }
  bool canUndo() const { return undoIndex_ >= 0; }
  bool canRedo() const { return undoIndex_ + 1 < int(undoStack_.size()); }
  bool canEdit() const;
  QString path() const;
  bool isModified() const;
  // False forgets the unsaved changes, so that closing does not ask.
  void setModified(bool modified);
  // Before closing: 1 nothing to save (or saved), 0 discard, -1 cancel or
  // a failed save; a modified file asks "File %1 is modified".
  int maybeSave();
  QString positionText() const;
  int visibleLines() const;
  // The key table: key code plus modifier bits to the slot.
  static const QMap<int, QByteArray> &keyTable();
  static bool insertMode();
  // The bytes of the line at an offset as the panes show them.
  QString hexText(unsigned lineOffset) const;
  QString textText(unsigned lineOffset) const;
  Q_INVOKABLE bool load(const QString &path);
  QAction *extendFileAction() const { return extendAction_; }
  QAction *textHexAction() const { return textHexAction_; }

  // The answer of the save warnings in tests (none shows a box).
  static void setWarningHandler(std::function<void(const QString &caption, const QString &text)> handler);
  // The main window's command bound to an editor slot ("toggleReadOnly()",
  // "find()"), whose text and icon the context menu shows; null for none.
  static void setWindowCommandLookup(std::function<QAction *(const char *slot)> lookup);

signals:
  void renamed(BinaryEdit *edit);
  void saved(BinaryEdit *edit);
  // The bytes differ from the file's, or no longer do (saved); the
  // widget's windowModified state follows.
  void modificationChanged(bool modified);
  void finished();
  void editorFocused();

public slots:
  void setData(QByteArray *data);
  void del();
  void undo();
  void redo();
  // The selected bytes to the clipboard: as the pane that holds the cursor
  // shows them (hexadecimal digits, or the text pane's characters) and as
  // the bytes themselves ("application/octet-stream"), which paste takes
  // back unchanged.  Nothing selected copies nothing.
  void copy();
  void paste();
  void pasteBytes(const QByteArray &bytes);
  void selectAll();
  void bookmarkToggle();
  void bookmarkNext();
  void bookmarkPrev();
  void bookmarkFirst();
  void bookmarkLast();
  void bookmarkClearAll();
  void deleteBack();
  void deleteForward();
  void charLeft();
  void charLeftExtend();
  void charRight();
  void charRightExtend();
  void wordLeft();
  void wordLeftExtend();
  void wordRight();
  void wordRightExtend();
  void lineStart();
  void lineStartExtend();
  void lineEnd();
  void lineEndExtend();
  void lineUp();
  void lineUpExtend();
  void lineDown();
  void lineDownExtend();
  void sectorUp();
  void sectorUpExtend();
  void sectorDown();
  void sectorDownExtend();
  void pageUp();
  void pageUpExtend();
  void pageDown();
  void pageDownExtend();
  void documentEnd();
  void documentEndExtend();
  void documentStart();
  void documentStartExtend();
  void scrollUp();
  void scrollDown();
  void scrollWindow(int delta);
  void setTopLine(int line);
  void toggleTextHex();
  void findAddress(unsigned int offset);
  void findNextValue(unsigned int value);
  void findNextValue(QString text);
  bool save();
  bool saveAs(const QString &path);
  bool saveAndClose();
  void blinkSlot();
  void toggleReadOnly();
  void toggleOverwrite();
  void toggleExtendFile();
  void findNext();
  void find();
  void gotoLine();
  void saveAs();

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void init();
  // False when the offset lies before offset 0 (the move is ignored).
  bool moveTo(unsigned offset, bool grow = true);
  // Moves the selection's moving end; an offset past the last byte of data
  // that does not grow (or may not grow here) selects through the last byte.
  // Through selects the caret's byte too when the caret ends at or after
  // the anchor (a selection made to the end of a line).
  void extendTo(unsigned offset, bool grow = true, bool through = false);
  // Where the selection's moving end is: the caret, or after the caret's
  // byte.
  unsigned movingEnd() const { return cursor_ + (pastEnd_ ? 1u : 0u); }
  void dropSelection();
  void push(const BinaryEditAction &action);
  void followModified();
  void clearUndo();
  void typeKey(QKeyEvent *event);
  void updateScrollRange();
  void goToBookmark(unsigned offset);
  int hexX() const;
  int textX() const;
  unsigned hit(const QPoint &pos, bool &text, bool &high) const;
  // The editor's own action whose accelerator the key is, or null.
  QAction *ownAction(const QKeyEvent *event) const;

  std::unique_ptr<BinaryEditInterface> model_;
  unsigned topOffset_ = 0;
  unsigned cursor_ = 0;
  unsigned anchor_ = 0;
  // The selection's moving end lies after the caret's byte, which is the
  // selection's last: a selection made to the end of a line or of the data.
  bool pastEnd_ = false;
  bool cursorShown_ = false;
  bool highNibble_ = true;
  bool textPane_ = false;
  int focusCount_ = 0;
  QScrollBar *scrollBar_ = nullptr;
  std::vector<BinaryEditAction> undoStack_;
  int undoIndex_ = -1;
  QString findText_;
  QList<unsigned> bookmarks_;
  QAction *extendAction_ = nullptr;
  QAction *textHexAction_ = nullptr;
  QAction *gotoAction_ = nullptr;
  void updateFontMetrics();
  int lineSpacing_ = 14, lineHeight_ = 14, charWidth_ = 8, ascent_ = 11;
  QTimer blink_;
};
