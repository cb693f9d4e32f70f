#pragma once
// The scrolling, append-only text view under every log and console: it
// draws its own lines in a fixed-pitch font with its own scroll bars, a
// blinking cursor, mouse selection, copy, paste and find, keeps at most a
// given number of lines, and takes colours and emphasis from the ANSI
// escape sequences in the text.
//
// Attributes are one byte: bits 0-2 the foreground colour index, bits 3-5
// the background index, bit 6 bold, bit 7 underline; the default is
// foreground 0 on background 7 (56).

#include <QColor>
#include "FindDialog.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

class QMenu;
class QScrollBar;

class TextLogWidget : public QFrame, public FindInterface {
  Q_OBJECT
public:
  static constexpr quint8 DefaultAttributes = 56;

  // Flags of endUpdate.
  enum UpdateFlag {
    LayoutScrollBars = 0x01,
    CursorVisible = 0x02,
    ClearSelection = 0x04,
    MeasureLines = 0x08,
    ApplyLineLimit = 0x10,
    CursorToEnd = 0x20,
    RepaintNow = 0x40
  };

  struct Position {
    int line = 0;
    int column = 0; // a character index into the line
    bool operator==(const Position &o) const { return line == o.line && column == o.column; }
    bool operator!=(const Position &o) const { return !(*this == o); }
    bool operator<(const Position &o) const { return line < o.line || (line == o.line && column < o.column); }
  };

  // One drawn run of a line: its text (tabs expanded), attributes and
  // first display column.
  struct Run {
    QString text;
    quint8 attributes;
    int column;
  };

  explicit TextLogWidget(QWidget *parent = nullptr);
  ~TextLogWidget() override;

  virtual void append(const QString &text);
  QSize contentsSize(int columns, int lines) const;
  virtual void addContextMenuItems(QMenu *menu);
  // Searches line by line from the selection (or the cursor), wrapping
  // once; a match is scrolled into view and selected.
  bool findNext(FindRegExp &pattern, bool forward, bool wholeWord) override;
  // The same for a plain text.
  bool findNext(const QString &text, bool forward, bool caseSensitive);
  virtual QColor selectionForeground() const;
  virtual QColor selectionBackground() const;
  virtual void insertText(const QString &text);
  virtual bool showSelection() const;

  void appendLines(const QStringList &pieces);
  void newLine(const QString &text);
  void removeLastLines(int count);
  void eraseBack(int count, bool countNewlines);
  void clearCurrentLine();

  void setLineLimit(int limit);
  void setColor(int index, int set, const QColor &colour);
  void setCursorStyle(int style);
  void setPasteEnabled(bool on) { pasteEnabled_ = on; }
  void setAlwaysHorizontalScrollBar(bool on);
  void setAlwaysVerticalScrollBar(bool on);
  void setCopyEscapes(bool on) { copyEscapes_ = on; }
  void setFollowOutput(bool on) { followOutput_ = on; }
  void setSelectionColourIndex(int index) { selectionColourIndex_ = index; }
  void setTabWidth(int width) { tabWidth_ = width > 0 ? width : 8; }

  QString text() const;
  int lineCount() const { return int(lines_.size()); }
  QString line(int index) const;
  quint8 lineAttributes(int index) const;
  bool isAtEnd() const { return atEnd_; }
  int topLine() const { return topLine_; }
  int leftColumn() const { return leftColumn_; }
  int lineLimit() const { return lineLimit_; }
  int cursorStyle() const { return cursorStyle_; }
  bool pasteEnabled() const { return pasteEnabled_; }
  bool hasSelection() const { return selectionStart_ != selectionEnd_; }
  QColor colour(int index, int set) const;
  int longestLine() const { return longestLine_; }
  int visibleLines() const { return visibleLines_; }
  int visibleColumns() const { return visibleColumns_; }
  int tabWidth() const { return tabWidth_; }
  Position cursorPosition() const { return cursor_; }
  Position selectionStart() const { return selectionStart_; }
  Position selectionEnd() const { return selectionEnd_; }
  QString selectedText() const;
  QScrollBar *horizontalBar() const { return horizontalScrollBar_; }
  QScrollBar *verticalBar() const { return verticalScrollBar_; }
  int lineHeight() const { return lineHeight_; }
  int charWidth() const { return charWidth_; }
  // The text area inside the frame and the shown scroll bars.
  QRect textRect() const;

  void beginUpdate();
  void endUpdate(int flags);

  static void setSelectionColours(const QColor &foreground, const QColor &background);

  void setSelection(const Position &start, const Position &end);
  void selectLine(int line);
  void ensureVisible(const Position &position);
  void ensureCursorVisible();

  // The runs a line is drawn in.
  QList<Run> lineRuns(int index) const;
  // The display width of a text: tab stops every tabWidth, escape sequences
  // of the form ESC [ digits/semicolons final take no columns.
  static int displayWidth(const QString &text, int tabWidth);
  // The character index that stands at a display column.
  static int characterAt(const QString &text, int column, int tabWidth);
  // The text with every ESC [ digits/semicolons final sequence removed.
  static QString stripEscapes(const QString &text);
  // The attributes after the escape sequences of text, starting from start.
  static quint8 attributesAfter(const QString &text, quint8 start);

  void setFont(const QFont &font);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

public slots:
  virtual void copy();
  virtual void selectAll();
  virtual void paste();
  virtual void clear();
  virtual void find();
  void setContentsPos(int leftColumn, int topLine);
  void setContentsCenterLine(int line);
  void setTopLine(int line);
  void setLeftColumn(int column);
  void blinkCursor();
  void mouseTick();
  void vScrollBarValueChanged(int value);
  void hScrollBarValueChanged(int value);
  void pageUp();
  void pageDown();

signals:
  void contentsMoving(int leftColumn, int topLine);
  void selectionChanged();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void changeEvent(QEvent *event) override;
  virtual void drawFrame(QPainter *painter);
  virtual void drawContents(QPainter *painter);

  Position positionAt(const QPoint &point) const;
  void setCursorPosition(const Position &p) { cursor_ = p; }
  // Replaces the last line's text (for the console's input line) and
  // measures it again.
  void setLastLineText(const QString &text);
  void restartBlink();

private:
  struct Line {
    QString text;
    quint8 attributes = DefaultAttributes;
  };

  void appendToLastLine(const QString &text);
  void processLastLine();
  void layoutScrollBars();
  void measureAll();
  void takeFontMetrics();
  int maxTopLine() const;
  int maxLeftColumn() const;

  QList<Line> lines_;
  QTimer blinkTimer_;
  QTimer mouseTimer_;
  Position cursor_;
  int topLine_ = 0;
  int leftColumn_ = 0;
  int lineLimit_ = 0;
  int longestLine_ = 0;
  Position selectionStart_, selectionEnd_;
  QScrollBar *horizontalScrollBar_;
  QScrollBar *verticalScrollBar_;
  QFrame *corner_;
  QPoint mousePos_;
  bool mouseMoved_ = false, mouseDown_ = false, cursorShown_ = false, hasFocus_ = false;
  int visibleLines_ = -1, visibleColumns_ = -1;
  bool shown_ = false;
  int lineHeight_ = 1, charWidth_ = 1, ascent_ = 0;
  int updateDepth_ = 0;
  bool pasteEnabled_ = false;
  int tabWidth_ = 8;
  int pendingUpdates_ = 0;
  int selectionColourIndex_ = -1;
  int cursorStyle_ = 3;
  bool alwaysHorizontalScrollBar_ = false, alwaysVerticalScrollBar_ = false;
  bool copyEscapes_ = true;
  bool followOutput_ = true;
  bool atEnd_ = true;
  QColor colours_[2][8];
};

// Escape sequences written into a text log by append.
void appendForeground(TextLogWidget *log, int index);
void appendBackground(TextLogWidget *log, int index);
void appendBold(TextLogWidget *log, bool on);
void appendUnderline(TextLogWidget *log, bool on);

// The read-only variant that sizes itself to its content.
class TextView : public TextLogWidget {
  Q_OBJECT
public:
  explicit TextView(QWidget *parent = nullptr);
  QSize sizeHint() const override;
};
