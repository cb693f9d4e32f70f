#pragma once
// The view inside the memory window: lines of an address column, a data
// pane and a text pane over one record per entry with change flags; a
// cursor, a selection and typing of new values in the radix shown.  Values
// arrive through beginDump and dumpValue; the view knows nothing of the
// debugger.  Entries that could not be read show dashes, never data.

#include <QFrame>
#include <QPixmap>
#include <QTimer>

#include <cstdint>
#include <vector>

class QScrollBar;
class TolmScrollBar;

class MemoryWindowView : public QFrame
{
  Q_OBJECT
public:
  enum Flag { Available = 1, ReadBefore = 2, Changed = 4 };
  enum Pane { NoPane = 0, DataPane = 1, TextPane = 2 };

  explicit MemoryWindowView(QWidget *parent = nullptr);

  // The window's side.
  void beginDump(uint32_t address, int addressDigits, int entrySize, uint32_t &count, int columns);
  void dumpValue(uint32_t address, uint64_t value);
  void clear();
  void setRadix(int radix);  // 2, 8, 10, 11 (signed decimal), 16
  int radix() const { return signedValues_ ? 11 : radix_; }
  void setMode(int mode);  // 0 data and text, 1 data only, 2 text only
  int mode() const { return mode_; }
  void setAddressOrder(int order);
  int addressOrder() const { return addressOrder_; }
  void setColumns(int columns);  // 0 automatic
  void setStatusText(const QString &text, bool error);
  QString statusText() const { return statusText_; }
  int visibleEntries() const { return visibleLines_ * columns_; }
  bool hasSelection() const;
  uint32_t selectionLow() const;
  uint32_t selectionHigh() const;  // the last byte of the high entry
  void beginUpdate();
  void endUpdate(int bits);

  // What a user sees and what tests check.
  int columns() const { return columns_; }
  int groupSize() const { return groupSize_; }
  int digits() const { return digits_; }
  int count() const { return count_; }
  int visibleLines() const { return visibleLines_; }
  int entrySize() const { return entrySize_; }
  bool hasValues() const { return count_ > 0 && !entries_.empty(); }
  // The entry shown at position i (in display order): address, value, flags.
  uint32_t entryAddress(int i) const;
  bool entryValue(int i, uint32_t &value, int &flags) const;
  // The text of an entry in the data pane ("--" without a value).
  QString entryText(int i) const;
  // The text pane's character of an entry.
  QChar entryCharacter(int i) const;
  // One line as drawn: address, data pane, text pane.
  QString lineText(int line) const;
  // Where a cell of entry i (display order) is drawn, in the view's
  // coordinates: one digit of the data pane, or the entry's character in
  // the text pane.  Empty when the entry is not on a visible line.
  QRect cellRect(int pane, int entry, int digit = 0) const;
  void setCursor(int pane, int entry, int digit = 0);
  int cursorEntry() const { return cursorEntry_; }
  int cursorDigit() const { return cursorDigit_; }
  int cursorPane() const { return cursorPane_; }
  QString editText() const { return editText_; }
  // The tooltip of an entry.
  QString tipText(int entry) const;

signals:
  void entryChanged(unsigned address, unsigned &value);
  void adjustStartAddress(int delta);
  void delayedRefreshRequired();

public slots:
  void vScrollBarValueChanged(int value);
  void hScrollBarValueChanged(int value);
  void blinkCursor();
  void mouseTick();
  void pageUp();
  void pageDown();
  void moveStartAddressDownLine();
  void moveStartAddressUpLine();
  void moveStartAddressDownLines(int n);
  void moveStartAddressUpLines(int n);
  void moveStartAddressDownPage();
  void moveStartAddressUpPage();

protected:
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

private:
  struct Record
  {
    uint32_t value = 0;
    uint32_t flags = 0;
  };
  struct Hit
  {
    int entry = -1;
    int pane = NoPane;
    int digit = 0;
    bool exists = false;
    bool onCharacter = false;
  };

  void updateFont();
  void recomputeDigits();
  void recomputeGeometry();
  void recomputeColumns();
  void recomputeGroupSize();
  void recomputeCount();
  void recomputeScrollRanges();
  void recomputeFirstIndex();
  int lineWidth() const;
  int lines() const;
  int recordIndex(int i) const;
  QString format(uint32_t value) const;
  bool parse(const QString &text, uint32_t &value) const;
  bool fits(int64_t value) const;
  void drawContents(QPainter &p);
  Hit hitTest(const QPoint &pos) const;
  void cursorRight();
  void cursorLeft();
  void cursorLines(int delta);
  void moveCursorTo(int entry, int digit);
  void typeKey(QKeyEvent *event);
  void store(int entry, uint32_t value);
  int dataColumnOf(int position) const;
  bool inSelection(uint32_t address) const;

  QFont font_;
  int lineHeight_ = 14, fontHeight_ = 14, charWidth_ = 8, ascent_ = 11;
  uint32_t startAddress_ = 0;
  int addressDigits_ = 8;
  int digits_ = 2;
  int entrySize_ = 1;
  uint32_t valueMask_ = 0xFF;
  int count_ = 0;
  int capacity_ = 0;
  std::vector<Record> entries_;
  int radix_ = 16;
  bool signedValues_ = false;
  bool zeroFill_ = true;
  bool wholeEntryEdit_ = false;
  int columns_ = 0;
  int groupSize_ = 0;
  int mode_ = 0;
  bool autoColumns_ = true;
  bool autoCount_ = false;
  int addressOrder_ = 0;
  bool descending_ = false;
  int firstIndex_ = 0;
  int visibleLines_ = 0, visibleColumns_ = 0, topLine_ = 0, leftColumn_ = 0;
  int cursorPane_ = NoPane, cursorEntry_ = 0, cursorDigit_ = 0;
  bool cursorShown_ = false;
  QPoint mousePos_;
  uint32_t anchor_ = 0, end_ = 0;
  bool anchorValid_ = false, endValid_ = false;
  bool dragging_ = false;
  QString editText_;
  QString placeholder_;
  QString statusText_;
  bool statusError_ = false;
  QPixmap statusPixmap_;
  QTimer blinkTimer_, mouseTickTimer_;
  TolmScrollBar *vScrollBar_ = nullptr;
  TolmScrollBar *hScrollBar_ = nullptr;
  QWidget *corner_ = nullptr;
  int batchDepth_ = 0;
  int pendingUpdates_ = 0;
};
