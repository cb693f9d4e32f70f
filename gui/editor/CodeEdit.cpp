/*
 * Draws a CodeEditDocument as rows of fixed-width character cells and turns keys, mouse, wheel and
 * drops into caret moves and edits on it. Edits run between the document's beginTransaction and
 * endTransaction, and commandEnding then brings the view after the caret, renews the bracket pair
 * and asks for a repaint. Text transforms are handed to commands_ and searches to search_, while
 * scrolling, painting, the clipboard and macro recording are handled here. Buffer columns count
 * characters and visual columns count cells after tabs are widened; visualColumn and
 * columnFromVisual convert between them. Behaviour settings are static and shared by all editors,
 * so readSettings has to run before applySettings takes them over into one editor.
 */
#include "CodeEdit.h"

#include <cmath>

#include "CodeSyntaxChecker.h"
#include "CodeEditMarks.h"
#include "CodeEditFindMethodDialog.h"
#include "FrameHelpers.h"
#include "TolmLineEdit.h"

#include "ClipboardRing.h"
#include "CodeEditFindDialog.h"
#include "CodeEditFindIncrementalDialog.h"
#include "CodeEditParser.h"
#include "FrameHelpers.h"
#include "PaintHelpers.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include "EnvironmentSettings.h"
#include "Bookmark.h"
#include "DiagnosticPopup.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentPropertyValue.h"
#include "ProductIdentity.h"
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QInputDialog>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QDrag>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>

namespace {
// Questions of the documents go to the system's message boxes once an
// editor window exists.
void installQuestioner() {
  // The constructor calls this for each editor, so the flag keeps the installation to one per
  // process. A questioner that somebody set earlier is left in place.
  static bool done = false;
  if (done || CodeEditDocument::hasQuestioner()) return;
  done = true;
  // The lambda captures no editor, so it can outlive the one that installed it. The parent window
  // is looked up when a question is asked, not when the function is installed.
  CodeEditDocument::setQuestioner([](int icon, const QString &caption, const QString &heading, const QString &text,
                                     int b0, int b1, int b2) {
    return TolmMessageBox::run(icon, QApplication::activeWindow(), caption, heading, text, b0, b1, b2);
  });
}

// Letters and digits of any script count, as QChar classifies them. The mouse selection uses this
// test; the keyboard word moves use CodeEditCommands::isWordCharacter.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
} // namespace

// Without a document the editor makes one as its own QObject child, which Qt deletes with the
// widget. ownsDocument_ records which case holds, because the destructor has to cut the signals of
// a borrowed document itself.
CodeEdit::CodeEdit(QWidget *parent, CodeEditDocument *document)
    : QWidget(parent), document_(document ? document : new CodeEditDocument(this)), ownsDocument_(!document),
      commands_(document_), search_(document_) {
  installQuestioner();
  setObjectName(QStringLiteral("$code-edit"));
  setAcceptDrops(true);
  // Qt does not erase the widget before an opaque paint, so paintEvent has to fill the gutter and
  // the text area completely or old pixels stay on the screen.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(textCursorShape());
  // Moves without a pressed button have to arrive too: mouseMoveEvent changes the pointer shape
  // over the gutter and the selection and brings back a pointer hidden by typing.
  setMouseTracking(true);
  setAttribute(Qt::WA_InputMethodEnabled);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  corner_ = new QFrame(this);
  corner_->setAutoFillBackground(true);
  // The bars drive the view through the same setters the code uses. Those setters block the bars'
  // signals while they write back, which keeps the two from calling each other in turn.
  connect(vbar_, &QScrollBar::valueChanged, this, &CodeEdit::setTopLine);
  connect(hbar_, &QScrollBar::valueChanged, this, &CodeEdit::setLeftColumn);
  document_->setViewHooks(this);
  connect(document_, &CodeEditDocument::linesReloaded, this, &CodeEdit::linesReloaded);
  // The file's time as the document read or wrote it.
  connect(document_, &CodeEditDocument::linesReloaded, this, [this] { fileTime = document_->fileTime(); });
  connect(document_, &CodeEditDocument::saved, this, [this] { fileTime = document_->fileTime(); });
  connect(document_, &CodeEditDocument::numberOfLinesChanged, this, [this] { updateScrollRanges(); });
  connect(document_, &CodeEditDocument::message, this, &CodeEdit::message);
  connect(document_, &CodeEditDocument::finished, this, &CodeEdit::finished);
  commands_.setSettings({tabSize_, true, tabSize_});
  // The search knows nothing of widgets, so its reports come back through this function and leave
  // as one of three signals. A kind that is neither Note nor Error goes out as a plain message.
  search_.setReporter([this](int kind, const QString &text) {
    if (kind == CodeEditSearch::Note) emit note(text);
    else if (kind == CodeEditSearch::Error) emit error(text);
    else emit message(text);
  });
  // The timer fires once and blink starts it again each time, so a changed system flash time takes
  // effect at the next blink.
  blinkTimer_.setSingleShot(true);
  connect(&blinkTimer_, &QTimer::timeout, this, &CodeEdit::blink);
  // Twenty ticks a second while a mouse selection runs. They keep the view scrolling when the
  // mouse is held still past an edge, where no move events arrive.
  mouseTickTimer_.setInterval(50);
  connect(&mouseTickTimer_, &QTimer::timeout, this, &CodeEdit::mouseTick);
  if (document_->lineCount() == 0) document_->setText(QString());
  // Has to be set before setFont, because setFont runs computeFontMetrics and that measures the
  // margin font along with the text font.
  marginFont_ = findFixedPitchFont(8);
  setFont(findFixedPitchFont(10));
  // A document passed in may have been loaded before the signals were connected, so its lines are
  // measured by a direct call instead of waiting for the next linesReloaded signal.
  linesReloaded();
}

CodeEdit::~CodeEdit() {
  // A borrowed document can outlive this widget, so the hooks are taken back before anything else
  // is torn down.
  document_->setViewHooks(nullptr);
  // Signals of a borrowed document must not reach lambdas and slots of a half-destroyed editor. An
  // owned document needs no such step, since it goes with its parent.
  if (!ownsDocument_) disconnect(document_, nullptr, this, nullptr);
}

// ---- metrics and geometry ---------------------------------------------------------

void CodeEdit::setFont(const QFont &font) {
  // With the threshold at 8, a font of 7 points is drawn without antialiasing and one of 8 points
  // by the platform's default. A font sized in pixels reports a point size of -1, hence the test
  // for more than 0. The metrics must be computed before the scroll bars are laid out, because the
  // count of visible rows is divided by the new line height.
  font_ = font;
  font_.setStyleHint(QFont::TypeWriter,
                     font_.pointSize() > 0 && font_.pointSize() < antialiasThreshold_ ? QFont::NoAntialias
                                                                                      : QFont::PreferDefault);
  QWidget::setFont(font_);
  computeFontMetrics();
  layoutScrollBars();
  update();
}

void CodeEdit::computeFontMetrics() {
  int h = 0, a = 0;
  // Bit 1 means bold and bit 2 italic, so flags 0 to 3 are the four faces and 4 to 7 are skipped.
  // The row height and the ascent are the largest among the four, so that changing a word's face
  // does not change the rows.
  for (int flags = 0; flags < 8; ++flags) {
    if (flags & 4) continue;
    QFont f = font_;
    f.setBold(flags & 1);
    f.setItalic(flags & 2);
    const QFontMetrics m(f);
    h = qMax(h, m.height());
    a = qMax(a, m.ascent());
  }
  lineHeight_ = qMax(1, h);
  ascent_ = a;
  // The advance of a blank is the width of one cell in the whole view. It is kept at 1 or more
  // because scrolling and hit testing divide by it.
  charWidth_ = qMax(1, QFontMetrics(font_).horizontalAdvance(QLatin1Char(' ')));
  const QFontMetrics margin(marginFont_);
  digitWidth_ = margin.horizontalAdvance(QLatin1Char('0'));
  // The glyphs of printable ASCII, when every one of them is one column wide.
  textRawFont_ = QRawFont::fromFont(font_);
  QString ascii;
  for (int c = 32; c <= 126; ++c) ascii += QChar(c);
  // The glyph for character c stands at index c - 32, which is how paintEvent looks it up: 'A'
  // (65) is entry 33.
  textGlyphs_ = textRawFont_.isValid() ? textRawFont_.glyphIndexesForString(ascii) : QVector<quint32>();
  // Glyph index 0 is the font's missing-glyph box, so one missing character turns the fast drawing
  // path off.
  asciiGlyphs_ = textGlyphs_.size() == ascii.size() && !textGlyphs_.contains(0);
  // A single character wider or narrower than the blank also turns the fast path off; paintEvent
  // then places the characters one by one with ordinary text drawing.
  if (asciiGlyphs_) {
    const QFontMetrics fm(font_);
    for (QChar c : ascii)
      if (fm.horizontalAdvance(c) != charWidth_) asciiGlyphs_ = false;
  }
  marginAscent_ = margin.ascent();
  marginDescent_ = margin.descent();
  marginRawFont_ = QRawFont::fromFont(marginFont_);
  digitGlyphs_ = marginRawFont_.glyphIndexesForString(QStringLiteral("0123456789"));
  // paintEvent indexes this table with a digit from 0 to 9, so it must hold ten entries even if
  // the margin font could not supply them.
  if (digitGlyphs_.size() != 10) digitGlyphs_ = QVector<quint32>(10, 0);
}

// Everything left of the text, in pixels. An icon width below 1 removes the whole gutter,
// including numbers and fold markers. With icons 30 wide, folds 10, digits 7 and 12345 lines the
// sum is 30 + 10 + 7 * 5 + 5 = 80.
int CodeEdit::gutterWidth() const {
  if (iconWidth_ < 1) return 0;
  if (lineNumberMode_ == 0) return iconWidth_ + foldWidth_;
  if (lineNumberMode_ == 5) return iconWidth_ + foldWidth_ + digitWidth_ * addressDigits() + 5;
  const int n = document_->lineCount();
  // At least three digits are reserved, so the text does not shift sideways while a small file
  // grows from 9 to 10 or from 99 to 100 lines. It does move at 1000, 10000 and so on.
  const int d = n <= 999 ? 3 : n <= 9999 ? 4 : n <= 99999 ? 5 : n <= 999999 ? 6 : 7;
  return iconWidth_ + foldWidth_ + digitWidth_ * d + 5;
}

// A wider gutter leaves fewer text columns, so the horizontal bar's range and page step have to be
// worked out again.
void CodeEdit::setIconGutterWidth(int width) {
  iconWidth_ = width;
  updateScrollRanges();
  update();
}

void CodeEdit::setFoldMarginWidth(int width) {
  foldWidth_ = qMax(0, width);
  updateScrollRanges();
  update();
}

int CodeEdit::textAreaWidth() const {
  // isVisible is false until the window is on the screen, so before that the bars take no room in
  // this sum. followCaretAcross waits for the first paint for this reason.
  return width() - gutterWidth() - (vbar_->isVisible() && vbarShown_ ? vbar_->width() : 0);
}

int CodeEdit::textAreaHeight() const { return height() - (hbar_->isVisible() && hbarShown_ ? hbar_->height() : 0); }

// Places the bars and the corner between them, then counts the whole rows that fit. Hidden bars
// get a geometry as well, so switching one on needs no more than another call of this method.
void CodeEdit::layoutScrollBars() {
  const int vw = vbar_->sizeHint().width();
  const int hh = hbar_->sizeHint().height();
  const int below = hbarShown_ ? hh : 0;
  vbar_->setGeometry(width() - vw, 0, vw, height() - below);
  hbar_->setGeometry(0, height() - hh, width() - (vbarShown_ ? vw : 0), hh);
  corner_->setGeometry(width() - vw, height() - hh, vw, hh);
  vbar_->setVisible(vbarShown_);
  hbar_->setVisible(hbarShown_);
  corner_->setVisible(vbarShown_ && hbarShown_);
  // Only whole rows count here: 610 pixels at a line height of 16 give 38 rows, and the 2 pixels
  // left belong to a partial row that paintEvent still draws.
  visibleLines_ = qMax(0, (height() - below) / lineHeight_);
  updateScrollRanges();
}

// Brings the bars into line with the text, the view size and the scroll position. It has to follow
// any change of the line count, the gutter width, the font or the longest line.
void CodeEdit::updateScrollRanges() {
  // setRange and setValue clamp and would report the clamped value to setTopLine or setLeftColumn.
  // With the signals blocked, the view may stay scrolled beyond the bar's own maximum, for example
  // with the last line at the top.
  const QSignalBlocker bv(vbar_), bh(hbar_);
  vbar_->setRange(0, qMax(0, document_->lineCount() - visibleLines_));
  vbar_->setPageStep(qMax(1, visibleLines_));
  vbar_->setValue(topLine_);
  const int columns = qMax(1, textAreaWidth() / charWidth_);
  // Lets the end of the longest line scroll to about the middle of the view: with 120 characters
  // and 80 visible columns the maximum is 120 + 1 - 40 = 81.
  hbar_->setRange(0, qMax(0, longestLine_ + 1 - columns / 2));
  hbar_->setPageStep(columns);
  hbar_->setValue(leftColumn_);
}

void CodeEdit::linesReloaded() {
  // The remembered bracket positions belong to the old text and may lie outside the new one.
  braceActive_ = false;
  longestLine_ = 0;
  const CodeEditBuffer &b = document_->buffer();
  // Lengths are capped at half of INT_MAX so that the sums in updateScrollRanges cannot overflow.
  // The length counts characters, with a tab as one.
  for (int i = 0; i < b.lineCount(); ++i) longestLine_ = qMax(longestLine_, b.peekLine(i)->text.size() > INT_MAX / 2 ? INT_MAX / 2 : int(b.peekLine(i)->text.size()));
  topLine_ = qBound(0, topLine_, qMax(0, document_->lineCount() - 1));
  updateScrollRanges();
  update();
}

void CodeEdit::resizeEvent(QResizeEvent *) {
  layoutScrollBars();
  // A follow put off for lack of room is tried again with the new size, though not before the
  // first paint has happened.
  if (followAcrossPending_ && painted_) followCaretAcross();
}

// Mode 0 shows no numbers, 1 the caret's line alone, 2 all lines, 3 multiples of five, 4 multiples
// of ten and 5 addresses. Once mode 5 is set this method no longer changes it, so an address view
// keeps its gutter when general settings are applied.
void CodeEdit::setLineNumberMode(int mode) {
  if (lineNumberMode_ == 5) return;
  lineNumberMode_ = mode;
  updateScrollRanges();
  update();
}

void CodeEdit::setHighlightCursorLine(bool on) {
  highlightCursorLine_ = on;
  update();
}

void CodeEdit::setCursorLineColour(const QColor &colour) {
  cursorLineColour_ = colour.isValid() ? colour : QColor(0xee, 0xf3, 0xfb);
  update();
}

// The answer 1 means that paintEvent draws no mark for the line. 0 gives the place mark and 2 to 4
// give breakpoint icons, taken from a second icon family when alternative is set.
int CodeEdit::breakpointState(int, bool *alternative) {
  if (alternative) *alternative = false;
  return 1;
}

void CodeEdit::setExecutionLine(int line) {
  // Zero-based; all negative values become -1, which matches no row.
  executionLine_ = line < 0 ? -1 : line;
  update();
}

// An invalid colour is allowed here and means that the execution line gets no band in that focus
// state; the arrow in the gutter is drawn all the same.
void CodeEdit::setExecutionLineColours(const QColor &focused, const QColor &unfocused) {
  focusedExecutionColour_ = focused;
  unfocusedExecutionColour_ = unfocused;
  update();
}

void CodeEdit::setDiagnosticIcons(bool on) {
  diagnosticIcons_ = on;
  update();
}

void CodeEdit::setHighlightBookmarkedLines(bool on) {
  highlightBookmarkedLines_ = on;
  update();
}

void CodeEdit::setHighlightBreakpointLines(bool on) {
  highlightBreakpointLines_ = on;
  update();
}

void CodeEdit::setLineBookmark(int line, int colour) {
  CodeEditBuffer &b = document_->buffer();
  if (line < 0 || line >= b.lineCount()) return;
  // Both the mark and its old colour are cleared first, so that recolouring does not mix the bits
  // of two colours. The colour takes five bits from bit 16 up: colour 3 is stored as 0x30000 and
  // paintEvent shifts it back to 3. Colour 0 leaves the line unmarked.
  int flags = b.lineFlags(line) & ~(CodeEditBuffer::Bookmarked | CodeEditBuffer::BookmarkColourMask);
  if (colour != 0) flags |= CodeEditBuffer::Bookmarked | ((colour & 0x1F) << 16);
  b.setLineFlags(line, flags);
  update();
}

// The editing commands hold their own copy of the tab size. Both must change together, or inserted
// blanks would no longer end at the tab stops on the screen.
void CodeEdit::setTabSize(int size) {
  tabSize_ = qBound(1, size, 32);
  commands_.settings().tabSize = tabSize_;
  update();
}

// Steps up to 16, and its counterpart steps down to 2. setTabSize itself takes any value from 1 to
// 32, so a size of 20 set elsewhere stays as it is here but can still be lowered.
void CodeEdit::increaseTabSize() {
  if (tabSize_ <= 15) setTabSize(tabSize_ + 1);
}

void CodeEdit::decreaseTabSize() {
  if (tabSize_ >= 3) setTabSize(tabSize_ - 1);
}

// Grows one point at a time up to 36. Setting textSizeChanged_, even at the limit, makes
// applySettings leave this editor's font alone until restoreTextSize is called.
void CodeEdit::increaseTextSize() {
  QFont f = font_;
  if (f.pointSize() <= 35) f.setPointSize(f.pointSize() + 1);
  setFont(f);
  textSizeChanged_ = true;
}

// The lower limit is 6 points. As with the increase, the size now counts as chosen by hand.
void CodeEdit::decreaseTextSize() {
  QFont f = font_;
  if (f.pointSize() > 6) f.setPointSize(f.pointSize() - 1);
  setFont(f);
  textSizeChanged_ = true;
}

// Gives the font back to the settings and clears the mark of a size chosen by hand, so later
// settings changes reach this editor again.
void CodeEdit::restoreTextSize() {
  if (const EnvironmentSettings *settings = EnvironmentSettings::instance())
    setFont(settingsFont(*settings));
  else
    setFont(findFixedPitchFont(10));
  textSizeChanged_ = false;
}

void CodeEdit::saveTextSize() {
  if (QWidget *active = QApplication::activePopupWidget()) active->close();
  if (textSizePopup_) textSizePopup_->deleteLater();
  textSizePopup_ = nullptr;
  setFont(font_);
}

// ---- columns ----------------------------------------------------------------------------

int CodeEdit::visualColumn(int line, int column) const {
  // Turns a buffer column into a cell column. For a line the buffer does not have, the column
  // comes back unchanged.
  const CodeEditLine *l = document_->buffer().peekLine(line);
  if (!l) return column;
  const int n = int(l->text.size());
  int v = 0;
  const QChar *d = l->text.constData();
  // With tab size 4 and the text "a", tab, "b", column 2 gives 1 for the letter and then 4 - 1 = 3
  // for the tab, so 4. Columns past the end of the text add one cell each, which is what virtual
  // space needs.
  for (int i = 0; i < column; ++i) {
    if (i < n && d[i] == QLatin1Char('\t')) v += tabSize_ - v % tabSize_;
    else ++v;
  }
  return v;
}

// The way back from cells to characters, used for mouse hits and vertical moves. Several cells can
// map to one character, since a tab covers up to tabSize_ of them.
int CodeEdit::columnFromVisual(int line, int visual) const {
  const CodeEditLine *l = document_->buffer().peekLine(line);
  if (!l) return visual;
  const int n = int(l->text.size());
  const QChar *d = l->text.constData();
  int v = 0, i = 0;
  for (; i < n; ++i) {
    const int w = d[i] == QLatin1Char('\t') ? tabSize_ - v % tabSize_ : 1;
    // A hit inside a tab goes to the nearer side. For a tab over cells 0 to 3, cell 1 gives the
    // place before it (1 * 2 < 4) and cell 2 the place after it (2 * 2 >= 4).
    if (v + w > visual) return (visual - v) * 2 >= w && w > 1 ? i + 1 : i;
    v += w;
  }
  // Beyond the text, virtual space keeps the distance as extra columns; without it the answer is
  // the end of the line.
  return document_->virtualSpace() ? i + (visual - v) : i;
}

QString CodeEdit::displayText(int line) const { return displayText(line, viewWhitespace_); }

// The result has one character for each cell, so an index into it is a visual column. paintEvent,
// the line colourer and the decorator depend on this, and each replacement made here has to keep
// it.
QString CodeEdit::displayText(int line, bool marks) const {
  const CodeEditLine *l = document_->buffer().peekLine(line);
  if (!l) return QString();
  QString r;
  const QString &t = l->text;
  // A line with nothing to replace is returned as it is, which spares the copying loop for the
  // common case.
  if (!marks && !t.contains(QLatin1Char('\t')) && !t.contains(QChar(0))) return t;
  r.reserve(t.size() + 16);
  // Shown whitespace: a tab is a chevron followed by the blanks up to the
  // next tab stop, a space a middle dot; each keeps its columns.
  for (QChar c : t) {
    if (c == QLatin1Char('\t')) {
      // The text built so far is as long as the cells used, so its size tells where the tab
      // starts. With tab size 4, "ab", tab, "c" becomes "ab", two blanks, "c"; with marks the
      // first of the two blanks is the chevron.
      const int width = tabSize_ - int(r.size()) % tabSize_;
      if (marks) r += QChar(0x00BB);
      r += QString(marks ? width - 1 : width, QLatin1Char(' '));
    } else if (c.unicode() == 0) r += QChar(0x2400); // a visible mark for NUL
    else if (marks && c == QLatin1Char(' ')) r += QChar(0x00B7);
    else r += c;
  }
  return r;
}

void CodeEdit::viewWhitespace() {
  viewWhitespace_ = !viewWhitespace_;
  update();
}

// Pixel position in the widget, gutter included. For a column scrolled off to the left it is
// smaller than the gutter width and may be negative.
int CodeEdit::columnX(int line, int column) const {
  return gutterWidth() + charWidth_ * (visualColumn(line, column) - leftColumn_);
}

// Finds the buffer position nearest to a point of the widget. Points outside the widget are valid
// input: during a drag past an edge they give lines and columns beyond the view, and that is what
// makes the view scroll on.
CodeBufferPosition CodeEdit::positionFromPoint(const QPoint &p) const {
  int y = p.y();
  // Integer division rounds towards zero, so y = -5 would still hit the top row. After taking 16
  // away it is -21, which at a line height of 16 gives -1, the line above.
  if (y < 0) y -= 16;
  const int line = qBound(0, topLine_ + y / lineHeight_, qMax(0, document_->lineCount() - 1));
  // Adding half a cell picks the nearer gap between two characters. With cells 8 wide and a gutter
  // of 40, x = 60 gives 23 / 8 = 2 and x = 61 gives 24 / 8 = 3. Points in the gutter are held at
  // column 0.
  const int visual = qMax(0, (p.x() + charWidth_ / 2 - gutterWidth() - 1) / charWidth_ + leftColumn_);
  return CodeBufferPosition(line, columnFromVisual(line, visual));
}

// Text for a status line. With a selection it is the count of selected characters, without the
// line breaks; otherwise the caret's line and visual column, both counted from 1.
QString CodeEdit::statusText() const {
  if (document_->hasSelection()) {
    const CodeEditSelection s = document_->selection();
    const CodeBufferPosition a = s.first(), b = s.last();
    qint64 n;
    if (a.line == b.line) {
      n = b.column - a.column;
    } else {
      // The rest of the first line plus the start of the last one; the loop adds the whole lines
      // between them. From column 3 of a 10-character line to column 2 of the next gives 7 + 2 =
      // 9.
      n = document_->buffer().lineLength(a.line) - a.column + b.column;
      for (int i = a.line + 1; i < b.line; ++i) n += document_->buffer().lineLength(i);
    }
    return QStringLiteral("Selected ") + QString::number(n);
  }
  const CodeBufferPosition c = document_->caret();
  return QStringLiteral("Ln %1 Col %2").arg(c.line + 1).arg(visualColumn(c.line, c.column) + 1);
}

// ---- scrolling ---------------------------------------------------------------------------

void CodeEdit::setTopLine(int line) {
  // The last line may stand at the top of the view with empty rows below it, which is further than
  // the scroll bar's own range reaches.
  line = qBound(0, line, qMax(0, document_->lineCount() - 1));
  if (line == topLine_) return;
  topLine_ = line;
  // The bar follows silently; otherwise its valueChanged signal would call this method again,
  // possibly with a clamped value.
  const QSignalBlocker b(vbar_);
  vbar_->setValue(line);
  update();
}

void CodeEdit::setLeftColumn(int column) {
  column = qMax(0, column);
  if (column == leftColumn_) return;
  leftColumn_ = column;
  const QSignalBlocker b(hbar_);
  // The caret can lie further right than the measured longest line, in virtual space for one. The
  // bar's range grows first, because setValue would clamp the column and leave the bar out of step
  // with the view.
  if (column > hbar_->maximum()) hbar_->setMaximum(column);
  hbar_->setValue(column);
  update();
}

// Named after the way the text moves: the text goes up, so the first visible line grows by one.
// The caret stays where it is.
void CodeEdit::scrollUp() { setTopLine(topLine_ + 1); }
void CodeEdit::scrollDown() { setTopLine(topLine_ - 1); }

bool CodeEdit::dragDropEditing_ = true;
// Caret styles are coded as blink and paintEvent read them: 4 makes the caret blink, and the low
// two bits choose the shape, with 2 a vertical bar, 1 a block and the rest an underscore. So 6 is
// a blinking bar and 5 a blinking block.
int CodeEdit::insertCaretStyle_ = 6;
int CodeEdit::overwriteCaretStyle_ = 5;
bool CodeEdit::marginsEnabled_ = false;
int CodeEdit::topMargin_ = 0;
int CodeEdit::bottomMargin_ = 0;
int CodeEdit::leftMargin_ = 0;
int CodeEdit::rightMargin_ = 0;

bool CodeEdit::copyOnMouseSelect_ = false;
bool CodeEdit::wheelAdjustsFontSize_ = true;
bool CodeEdit::ibeamCursor_ = true;
bool CodeEdit::hideCursorWhenTyping_ = false;
int CodeEdit::antialiasThreshold_ = 8;
bool CodeEdit::deleteTrailingSpaceOnSave_ = false;
// 0 leaves tabs as they are, 1 turns them into spaces and 2 turns spaces into tabs.
int CodeEdit::cleanupTabsOnSave_ = 0;

// Cleans the text as the save settings ask, then puts the caret and the first visible line back,
// so that a save does not move the user's place. A document that cannot be edited is left as it
// is.
void CodeEdit::aboutToWrite() {
  CodeEditDocument &d = *document_;
  if (!deleteTrailingSpaceOnSave_ && cleanupTabsOnSave_ != 1 && cleanupTabsOnSave_ != 2) return;
  if (!d.canEdit()) return;
  const int top = topLine_;
  const CodeBufferPosition caret = d.caret();
  const int last = d.lineCount() - 1;
  if (deleteTrailingSpaceOnSave_) {
    // The lines are only looked at first. If none ends in white space this step edits nothing and
    // leaves the selection in place.
    bool trailing = false;
    for (int l = 0; l <= last && !trailing; ++l) {
      const QString t = d.buffer().lineText(l);
      trailing = !t.isEmpty() && t.at(t.size() - 1).isSpace();
    }
    if (trailing) {
      d.beginTransaction(0, 0);
      d.clearSelection();
      d.endTransaction(0);
      commands_.deleteTrailingWhitespace();
    }
  }
  if (cleanupTabsOnSave_ == 1 || cleanupTabsOnSave_ == 2) {
    d.beginTransaction(CodeEditDocument::ClearSelection, 0);
    if (cleanupTabsOnSave_ == 1) commands_.untabify(0, last);
    else commands_.tabify(0, last);
    const int line = qBound(0, caret.line, qMax(0, d.lineCount() - 1));
    d.setCaret(line, qMin(caret.column, d.buffer().lineLength(line)));
    d.endTransaction(CodeEditDocument::RepaintAll);
  }
  // The cleanup can make the caret's line shorter, so the old column is limited to the new length:
  // column 12 on a line trimmed to 9 characters becomes 9.
  const int line = qBound(0, caret.line, qMax(0, d.lineCount() - 1));
  d.setCaret(line, qMin(caret.column, d.buffer().lineLength(line)));
  setTopLine(top);
}

namespace {
// A setting's stored text, empty when the key is not defined.  The read is
// told to the settings' read observer.
QString settingText(const EnvironmentSettings &settings, const char *key) {
  const QString name = QString::fromLatin1(key);
  const EnvironmentPropertyValue *v = settings.option(name);
  if (!v) return QString();
  EnvironmentSettings::noteRead(name);
  return settings.value(v);
}
// A Boolean setting: "Yes" (or "true", "1") on, anything else off; an
// undefined or empty one takes the fallback.
bool settingOn(const EnvironmentSettings &settings, const char *key, bool fallback) {
  const QString t = settingText(settings, key).trimmed();
  if (t.isEmpty()) return fallback;
  return t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
         t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}
} // namespace

// Falls back to a 10-point fixed font when the setting is empty, cannot be parsed, names no family
// or gives a size in pixels. The text-size commands count in points, so a font without a point
// size would not work with them.
QFont CodeEdit::settingsFont(const EnvironmentSettings &settings) {
  const QString text = settingText(settings, "Text Editor/Font").trimmed();
  QFont f;
  if (text.isEmpty() || !f.fromString(text) || f.family().isEmpty() || f.pointSize() <= 0)
    return findFixedPitchFont(10);
  return f;
}

// Takes the settings over into this one editor. It also uses the static values for the antialias
// threshold and the pointer shape, which are those of the last readSettings call.
void CodeEdit::applySettings(const EnvironmentSettings &settings) {
  const bool h = settingOn(settings, "Text Editor/HScroll Bar", true);
  const bool v = settingOn(settings, "Text Editor/VScroll Bar", true);
  setIconGutterWidth(settingOn(settings, "Text Editor/Icon Gutter", true) ? 30 : 0);
  setHighlightCursorLine(settingOn(settings, "Text Editor/Highlight Cursor Line", false));
  setDiagnosticIcons(settingOn(settings, "Text Editor/Diagnostic Icons", true));
  document_->setVirtualSpace(settingOn(settings, "Text Editor/Enable Virtual Space", false));
  // A size changed by hand wins over the configured font. In that case only a change of the scroll
  // bars is taken over, and the bars are laid out directly because setFont does not run.
  if (!textSizeChanged_) {
    const QFont f = settingsFont(settings);
    // setFont also lays out the scroll bars, so a changed bar goes through it as well. The last
    // test catches a new antialias threshold that moves an unchanged font from one side of the
    // limit to the other.
    if (f != font_ || h != hbarShown_ || v != vbarShown_ ||
        (f.pointSize() < antialiasThreshold_) != (font_.styleStrategy() == QFont::NoAntialias)) {
      hbarShown_ = h;
      vbarShown_ = v;
      setFont(f);
    }
  } else if (h != hbarShown_ || v != vbarShown_) {
    hbarShown_ = h;
    vbarShown_ = v;
    layoutScrollBars();
    update();
  }
  // A pointer hidden while typing stays hidden until the mouse moves, so new settings must not
  // bring it back.
  if (!cursorHidden_) setCursor(textCursorShape());
  // A pair shown before matching was switched off goes at once.
  if (braceActive_ && CodeEditDocument::mateMatchingMode() == 0) {
    braceActive_ = false;
    update();
  }
}

Qt::CursorShape CodeEdit::textCursorShape() const { return ibeamCursor_ ? Qt::IBeamCursor : Qt::ArrowCursor; }

// Reads the settings shared by all editors, starting with the document's own. It touches no
// widget; applySettings has to follow for the editors to show the changes.
void CodeEdit::readSettings(const EnvironmentSettings &settings) {
  CodeEditDocument::readSettings(settings);
  auto text = [&](const char *key) { return settingText(settings, key); };
  copyOnMouseSelect_ = settingOn(settings, "Text Editor/Copy On Mouse Select", false);
  wheelAdjustsFontSize_ = settingOn(settings, "Text Editor/Mouse Wheel Adjusts Font Size", true);
  ibeamCursor_ = settingOn(settings, "Text Editor/Ibeam cursor", true);
  hideCursorWhenTyping_ = settingOn(settings, "Text Editor/Hide Cursor When Typing", false);
  bool ok = false;
  const int threshold = text("Text Editor/Antialias Threshold").toInt(&ok);
  // Text that is not a number gives 8, and numbers are held between 5 and 20, so "30" becomes 20.
  antialiasThreshold_ = ok ? qBound(5, threshold, 20) : 8;
  deleteTrailingSpaceOnSave_ = settingOn(settings, "Text Editor/Delete Trailing Space On Save", false);
  const QString tabs = text("Text Editor/Cleanup Tabs On Save").trimmed();
  cleanupTabsOnSave_ = tabs == QLatin1String("1") || tabs.compare(QLatin1String("Tabs To Spaces"), Qt::CaseInsensitive) == 0 ? 1
                       : tabs == QLatin1String("2") || tabs.compare(QLatin1String("Spaces To Tabs"), Qt::CaseInsensitive) == 0
                           ? 2
                           : 0;
  // toInt gives 0 for missing or unreadable text, so an undefined margin is no margin; the upper
  // limit is 20 lines or columns.
  auto number = [&](const char *key) { return qBound(0, text(key).toInt(), 20); };
  marginsEnabled_ = text("Text Editor/Margins/Enabled") == QLatin1String("Yes");
  // What cut and copy do without a selection: 0 does nothing, 2 takes the word at the caret and 1
  // the whole line. An undefined or unknown text counts as 1.
  const auto action = [&](const char *key) {
    const QString t = text(key);
    return t == QLatin1String("Nothing") || t == QLatin1String("0") ? 0
           : t == QLatin1String("Word At Caret") || t == QLatin1String("2") ? 2 : 1;
  };
  cutAction_ = action("Text Editor/Cut Action");
  copyAction_ = action("Text Editor/Copy Action");
  // These options count as on unless the text is exactly "No", so an undefined one is on. The
  // margins switch above works the other way round and needs exactly "Yes".
  cutBlankLines_ = text("Text Editor/Cut Blank Lines") != QLatin1String("No");
  dragDropEditing_ = text("Text Editor/Drag Drop Editing") != QLatin1String("No");
  autoComment_ = text("Text Editor/Auto Comment") != QLatin1String("No");
  autoSurround_ = text("Text Editor/Auto Surround") != QLatin1String("No");
  topMargin_ = number("Text Editor/Margins/Top");
  bottomMargin_ = number("Text Editor/Margins/Bottom");
  leftMargin_ = number("Text Editor/Margins/Left");
  rightMargin_ = number("Text Editor/Margins/Right");
}

// Tests whether a line lies in the view less the keep margins, and scrolls to it unless testOnly
// is set. True means that the line was outside.
bool CodeEdit::testCaretVisible(const CodeBufferPosition &p, bool centre, bool testOnly) {
  const int L = p.line, T = topLine_, V = visibleLines_;
  const int mt = marginsEnabled_ ? topMargin_ : 0, mb = marginsEnabled_ ? bottomMargin_ : 0;
  // Without a whole visible row there is no range to test against, so the line is simply put at
  // the top.
  if (V <= 0) {
    setTopLine(L - mt);
    return false;
  }
  if (L < T + mt) {
    if (testOnly) return true;
    setTopLine(centre && L < T - 5 ? L - V / 2 : L - mt);
    return true;
  }
  if (L >= T + V - mb) {
    if (testOnly) return true;
    setTopLine(centre && L > T + V + 4 ? L - V / 2 : L - V + mb + 1);
    return true;
  }
  return false;
}

// Remembers whether the caret stood in a keep margin before the command. commandEnding compares
// with this, so clicking or working inside a margin does not make the view jump.
void CodeEdit::commandBegun(const CodeBufferPosition &caret) {
  caretInTopMargin_ = caret.line - topLine_ <= topMargin_;
  caretInBottomMargin_ = caret.line - topLine_ >= visibleLines_ - bottomMargin_;
}

// Scrolls up or down here. The empty transaction that follows gives the end-of-command work in
// commandEnding a turn, which covers following the caret sideways and the repaint.
void CodeEdit::ensureCaretVisible(bool centre) {
  testCaretVisible(document_->caret(), centre, false);
  document_->beginTransaction(0, 0);
  document_->endTransaction(0);
}

void CodeEdit::followCaretAcross() {
  // An editor never painted yet (just opened, before its window's layout
  // gave it its size) has no text area to follow the caret in: it scrolls
  // when it is first painted.
  if (!painted_ || charWidth_ <= 0 || textAreaWidth() < charWidth_) {
    // The request is remembered, and resizeEvent or the first paintEvent carries it out.
    followAcrossPending_ = true;
    return;
  }
  followAcrossPending_ = false;
  const CodeBufferPosition c = document_->caret();
  const int x = columnX(c.line, c.column) - gutterWidth();
  // With the keep margins enabled and room for both, the caret keeps the
  // left and right margins' columns from the edges of a scrolled view.
  const int columns = textAreaWidth() / charWidth_;
  // With margins the view moves just as far as needed to keep them clear. Without them it goes ten
  // columns further than needed, so that typing past the right edge does not scroll at every
  // character.
  if (marginsEnabled_ && columns > leftMargin_ + rightMargin_ + 1) {
    // Rounds down for places left of the view as well: with cells 8 wide, x = -9 gives -((9 + 7) /
    // 8) = -2, where plain division would give -1.
    const int at = x >= 0 ? x / charWidth_ : -((-x + charWidth_ - 1) / charWidth_);
    // For example, with left column 20, the caret at visible column 1 and a margin of 4, the view
    // moves to 20 + 1 - 4 = 17 and the caret stands at column 4.
    if (at < leftMargin_ && leftColumn_ > 0) setLeftColumn(qMax(0, leftColumn_ + at - leftMargin_));
    else if (at > columns - 1 - rightMargin_) setLeftColumn(leftColumn_ + at - (columns - 1 - rightMargin_));
  } else if (x < 0) setLeftColumn(qMax(0, leftColumn_ + x / charWidth_ - 10));
  else if (x > textAreaWidth() - charWidth_) setLeftColumn(leftColumn_ + (x - textAreaWidth()) / charWidth_ + 10);
}

// The view's part of ending a command: follow the caret sideways, then up or down, pair the
// brackets, renew the scroll ranges and show the caret at once. NoFollowCaret skips the scrolling
// but none of the rest.
void CodeEdit::commandEnding(int pendingFlags, const CodeBufferPosition &) {
  const CodeBufferPosition c = document_->caret();
  if (!(pendingFlags & CodeEditDocument::NoFollowCaret)) {
    followCaretAcross();
    // A caret that comes into a keep margin from the middle of the view
    // scrolls the view so the margin stays clear; one already in a margin
    // when the command began does not.
    const int L = c.line, T = topLine_, V = visibleLines_;
    // In views of 12 rows or fewer the margins are left out of this step, since they could cover
    // most of the rows.
    if (marginsEnabled_ && V > 12 && !caretInTopMargin_ && !caretInBottomMargin_) {
      if (L - T <= topMargin_) {
        setTopLine(qMax(0, L - topMargin_ - 1));
      } else if (L - T >= V - bottomMargin_) {
        int h = L - V + bottomMargin_ < 0 ? 0 : L - V + bottomMargin_ + 1;
        if (h >= document_->lineCount()) h = document_->lineCount() - 1;
        setTopLine(h);
      }
    }
    // topLine_ is read again, not T, because the margin step above may have scrolled. The test
    // still runs for a caret that is out of view and, without margins, after each command that
    // follows the caret.
    if (!marginsEnabled_ || L < topLine_ || L >= topLine_ + V)
      testCaretVisible(c, pendingFlags & CodeEditDocument::CentreJump, false);
  }
  // A pair shown for the old caret position is dropped in all modes. Mode 2 looks for a new one
  // here, while mode 1 leaves that to keyPressEvent.
  braceActive_ = false;
  if (CodeEditDocument::mateMatchingMode() == 2) mateMatch();
  const CodeEditLine *l = document_->buffer().peekLine(c.line);
  // The longest line only grows here, since checking one line is cheap. Shrinking it would take a
  // pass over all lines, and that happens when the lines are reloaded.
  if (l) longestLine_ = qMax(longestLine_, int(qMin<qsizetype>(l->text.size(), INT_MAX / 2)));
  updateScrollRanges();
  caretShown_ = true;
  // The caret is drawn without a gap after each command and its blink period starts afresh; 100
  // milliseconds is the shortest phase.
  if (hasFocus() && (caretStyle() & 4)) blinkTimer_.start(qMax(100, QApplication::cursorFlashTime() / 2));
  update();
}

// ---- bracket pairs ---------------------------------------------------------------------------

namespace {
// The standard scheme's bracket colours.
const QColor kBraceFill(255, 221, 180);
const QColor kBraceConnector(249, 204, 167);
const QColor kBraceMisaligned(214, 36, 48);
// The text of lines the preprocessor skips.
const QColor kSkippedText(192, 192, 192);
} // namespace

// Finds the bracket nearest to the caret on its line and walks to its partner. The two results
// enclose the pair: an opening end stands before its bracket and a closing end after it, whichever
// of them was the near one. The outputs are written only on success.
bool CodeEdit::findDelimiterPair(bool nearOnly, CodeBufferPosition *nearPos, CodeBufferPosition *farPos) const {
  const CodeEditParser *parser = document_->buffer().parser();
  if (!parser) return false;
  const QString list = parser->bracketList();
  QString opens, closes;
  // The parser's list comes in groups of four characters, with the opening bracket second and the
  // closing one fourth. An incomplete group at the end is ignored.
  for (int i = 0; i + 3 < list.size(); i += 4) {
    opens += list[i + 1];
    closes += list[i + 3];
  }
  if (opens.isEmpty()) return false;
  const CodeBufferPosition caret = document_->caret();
  const CodeEditLine *cl = document_->buffer().peekLine(caret.line);
  if (!cl) return false;
  const QString &t = cl->text;
  auto isDelimiter = [&](QChar ch) { return opens.contains(ch) || closes.contains(ch); };
  // In virtual space the caret can stand past the end of the text, so the start of the scan is
  // limited to the line.
  const int c = int(qMin<qsizetype>(qMax(0, caret.column), t.size()));
  int after = -1, before = -1;
  for (int k = c; k < t.size(); ++k)
    if (isDelimiter(t[k])) {
      after = k;
      break;
    }
  for (int k = qMin(c, int(t.size()) - 1); k >= 0; --k)
    if (isDelimiter(t[k])) {
      before = k;
      break;
    }
  if (after < 0 && before < 0) return false;
  // Both scans start at the caret, so a bracket right there has distance 0. In "f(a, b)" with the
  // caret at column 3, '(' is 2 away and ')' is 3 away, so '(' is taken; on a tie the one to the
  // left wins.
  const int k = before >= 0 && (after < 0 || c - before <= after - c) ? before : after;
  const QChar ch = t[k];
  const bool opening = opens.contains(ch);
  const int pair = opening ? opens.indexOf(ch) : closes.indexOf(ch);
  const QChar open = opens[pair], close = closes[pair];
  const CodeBufferPosition nearP(caret.line, opening ? k : k + 1);
  const int lastLine = document_->lineCount() - 1;
  // Matching while typing or moving looks no further than about one view, so that an unpaired
  // bracket in a long file does not cost a walk to its end. The explicit commands search the whole
  // document.
  const int limit = nearOnly ? visibleLines_ + 1 : INT_MAX;
  // Starts at 1 for an opening bracket and at -1 for a closing one and is complete at 0. Only the
  // two characters of this pair are counted, so other kinds of brackets in between have no effect.
  int count = opening ? 1 : -1;
  int line = caret.line;
  int col = opening ? k + 1 : k - 1;
  for (int walked = 0;;) {
    const CodeEditLine *l = document_->buffer().peekLine(line);
    const QString &s = l->text;
    if (opening) {
      for (; col < s.size(); ++col) {
        if (s[col] == open) ++count;
        else if (s[col] == close) --count;
        if (count == 0) {
          if (nearPos) *nearPos = nearP;
          if (farPos) *farPos = CodeBufferPosition(line, col + 1);
          return true;
        }
      }
      if (line >= lastLine || ++walked > limit) return false;
      ++line;
      col = 0;
    } else {
      // Coming from the line below, col is INT_MAX and is cut to the last character here. On an
      // empty line that gives -1 and the walk goes straight on to the line before.
      for (col = qMin(col, int(s.size()) - 1); col >= 0; --col) {
        if (s[col] == open) ++count;
        else if (s[col] == close) --count;
        if (count == 0) {
          if (nearPos) *nearPos = nearP;
          if (farPos) *farPos = CodeBufferPosition(line, col);
          return true;
        }
      }
      if (line <= 0 || ++walked > limit) return false;
      --line;
      col = INT_MAX;
    }
  }
}

// Sets up the pair that paintEvent marks, but only when the caret stands directly before a
// bracket. findDelimiterPair alone would also accept a bracket further along the line.
void CodeEdit::mateMatch() {
  braceActive_ = false;
  braceThird_ = braceFourth_ = CodeBufferPosition(-1, -1);
  const CodeEditParser *parser = document_->buffer().parser();
  if (CodeEditDocument::mateMatchingMode() == 0 || !parser) return;
  const CodeBufferPosition caret = document_->caret();
  const CodeEditLine *l = document_->buffer().peekLine(caret.line);
  if (!l || caret.column < 0 || caret.column >= l->text.size()) return;
  const QString list = parser->bracketList();
  const QChar ch = l->text[caret.column];
  bool bracket = false;
  // Every second character of the parser's list, from index 1, is a bracket, opening and closing
  // ones in turn.
  for (int i = 1; i < list.size(); i += 2)
    if (list[i] == ch) bracket = true;
  if (!bracket) return;
  CodeBufferPosition nearP, farP;
  if (!findDelimiterPair(true, &nearP, &farP)) return;
  braceActive_ = true;
  braceFirst_ = qMin(nearP, farP);
  braceSecond_ = qMax(nearP, farP);
  // The end of the pair lies after the closing bracket; one column back is the cell of the bracket
  // itself, which is what braceBox draws.
  braceSecond_.column -= 1;
  // Lone brackets on their lines should stand in one column on an indent
  // step.
  braceMisaligned_ = false;
  auto lone = [&](int line) {
    int n = 0;
    for (QChar c : document_->buffer().peekLine(line)->text)
      if (!c.isSpace()) ++n;
    return n == 1;
  };
  // Checked only when both brackets are alone on their lines. With tab size 4, both at column 8
  // are in order, while columns 4 and 8, or both at column 6, are shown in the misaligned colour.
  if (lone(braceFirst_.line) && lone(braceSecond_.line)) {
    const int v1 = visualColumn(braceFirst_.line, braceFirst_.column);
    const int v2 = visualColumn(braceSecond_.line, braceSecond_.column);
    const int indent = qMax(1, tabSize_);
    braceMisaligned_ = !(v1 == v2 && v1 % indent == 0);
  }
}

// Marks one or two given ranges in the same way as a bracket pair. An empty list, or more than two
// ranges, takes the marks away. The next command clears them too, since commandEnding resets the
// pair.
void CodeEdit::tieBraces(const QList<CodeEditSelection> &ranges) {
  braceActive_ = false;
  braceMisaligned_ = false;
  braceThird_ = braceFourth_ = CodeBufferPosition(-1, -1);
  // A range's end stands after its last character: the pair is its first
  // and its last character.
  auto pair = [this](const CodeEditSelection &r, CodeBufferPosition &a, CodeBufferPosition &b) {
    const int last = qMax(0, document_->lineCount() - 1);
    a = r.first();
    b = r.last();
    a.line = qBound(0, a.line, last);
    b.line = qBound(0, b.line, last);
    // A range from column 2 to column 6 gets its marks on columns 2 and 5. An end at column 0 has
    // no character before it on its line and stays there.
    if (a < b && b.column > 0) b.column -= 1;
  };
  if (!ranges.isEmpty() && ranges.size() <= 2) {
    braceActive_ = true;
    pair(ranges[0], braceFirst_, braceSecond_);
    if (ranges.size() == 2) pair(ranges[1], braceThird_, braceFourth_);
  }
  update();
}

QRect CodeEdit::braceBox(const CodeBufferPosition &b) const {
  const int v = visualColumn(b.line, b.column);
  const int x = gutterWidth() + charWidth_ * (v - leftColumn_);
  return QRect(x, (b.line - topLine_) * lineHeight_ + 2, charWidth_, lineHeight_ - 3);
}

// Draws the part of the pair that falls on one row. paintEvent calls it after the selection
// background and before the text, so the characters stay readable on the fill.
void CodeEdit::paintBraceBoxes(QPainter &p, int line, int y) {
  if (!braceActive_) return;
  const QColor pen = braceMisaligned_ ? kBraceMisaligned : kBraceConnector;
  const CodeBufferPosition caret = document_->caret();
  // A stroke of three pixels in the middle of the cell, at the top or the bottom of the row, where
  // it meets the connector line that paintEvent draws afterwards.
  auto tick = [&](const QRect &r, bool top) {
    const int mx = r.x() + r.width() / 2;
    const int ty = top ? y : y + lineHeight_ - 3;
    p.fillRect(mx, ty, 1, 3, pen);
  };
  p.setPen(pen);
  p.setBrush(kBraceFill);
  if (braceFirst_.line == line) {
    const QRect r = braceBox(braceFirst_);
    // On the bracket where the caret stands the box is left out and only the stroke is drawn.
    if (caret != braceFirst_) {
      if (braceSecond_ != braceFirst_) p.drawRect(r.adjusted(0, 0, -1, -1));
      tick(r, braceSecond_.line == line);
    } else {
      tick(r, braceSecond_.line == caret.line);
    }
  }
  if (braceSecond_.line == line) {
    const QRect r = braceBox(braceSecond_);
    // In a pair without content such as "()" the two boxes would touch, so the second bracket gets
    // just the stroke.
    const bool follows = braceSecond_.line == braceFirst_.line && braceSecond_.column == braceFirst_.column + 1;
    if (caret != braceSecond_ && !follows) p.drawRect(r.adjusted(0, 0, -1, -1));
    else tick(r, true);
  }
  // The second pair of a tie: boxes only.
  for (const CodeBufferPosition &b : {braceThird_, braceFourth_})
    if (b.line == line) p.drawRect(braceBox(b).adjusted(0, 0, -1, -1));
  p.setBrush(Qt::NoBrush);
}

void CodeEdit::openMatchPopup(int mode) {
  // While a macro is recorded the popup stays shut, since what is picked in it is not a recorded
  // keystroke.
  if (MacroRecorder::state() == MacroRecorder::Recording) return;
  if (matchPopup_) matchPopup_->close();
  auto *popup = new CodeEditFindMethodDialog(mode, this, this, QString(), Qt::Popup | Qt::FramelessWindowHint);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  // Named for the window system by what it searches.
  popup->setWindowTitle(popup->lineEdit()->placeholderText());
  matchPopup_ = popup;
  popup->setFixedWidth(350);
  // With a width of 350 the popup ends 30 pixels before the editor's right edge.
  popup->move(mapToGlobal(QPoint(width() - 380, 0)));
  popup->show();
  popup->updateMatches(true);
  popup->lineEdit()->setFocus();
}

// Moves the caret to the far side of the partner bracket, anywhere in the document, and drops the
// selection. Without a partner it beeps and changes nothing.
void CodeEdit::matchDelimiter() {
  CodeBufferPosition nearP, farP;
  if (!findDelimiterPair(false, &nearP, &farP)) {
    QApplication::beep();
    return;
  }
  document_->beginTransaction(0, 0);
  document_->clearSelection();
  document_->setCaret(farP);
  document_->endTransaction(0);
}

// Selects the whole pair, brackets included, with the caret at the far end.
void CodeEdit::matchDelimiterExtend() {
  CodeBufferPosition nearP, farP;
  if (!findDelimiterPair(false, &nearP, &farP)) {
    QApplication::beep();
    return;
  }
  document_->beginTransaction(0, 0);
  document_->setSelection(nearP, farP);
  document_->setCaret(farP);
  document_->endTransaction(0);
}

void CodeEdit::selectBlock() {
  const bool hadSelection = document_->hasSelection();
  // Kept from before the selection is cleared, for two uses: the walk starts at its beginning, so
  // a repeated call reaches the next enclosing block, and it is restored if no block is found.
  const CodeEditSelection remembered = document_->selection();
  document_->beginTransaction(0, 0);
  if (hadSelection) {
    document_->clearSelection();
    document_->setCaret(remembered.first());
  }
  // Walk left over the text, skipping the blocks closed before the caret,
  // to the brace that opens the block the caret stands in.
  const CodeEditBuffer &b = document_->buffer();
  CodeBufferPosition at = document_->caret();
  at.line = qBound(0, at.line, qMax(0, b.lineCount() - 1));
  at.column = qBound(0, at.column, b.lineLength(at.line));
  // Counts the closing braces passed on the way left. From the end of "{ a {b} c" the '}' makes it
  // 1 and the inner '{' takes it back to 0, so the outer '{' is the one that counts.
  int depth = 0;
  bool found = false;
  while (at.line > 0 || at.column > 0) {
    // One character back at a time. A step onto the line before lands after its last character, so
    // nothing is looked at until the next round.
    if (at.column > 0) --at.column;
    else {
      --at.line;
      at.column = b.lineLength(at.line);
      continue;
    }
    const CodeEditLine *l = b.peekLine(at.line);
    const QChar ch = l && at.column < l->text.size() ? l->text[at.column] : QChar();
    if (ch == QLatin1Char('}')) ++depth;
    else if (ch == QLatin1Char('{')) {
      if (depth == 0) {
        found = true;
        break;
      }
      --depth;
    }
  }
  // Without a block the selection made before stays (none: an empty one
  // at the start of the document); with one, the caret ends after its
  // closing brace.
  CodeBufferPosition from = hadSelection ? remembered.anchor : CodeBufferPosition(0, 0);
  CodeBufferPosition to = hadSelection ? remembered.caret : CodeBufferPosition(0, 0);
  if (found) {
    // findDelimiterPair starts from the caret, so the caret is put on the brace first. The result
    // is used only if it begins at that brace; with a parser that does not list braces another
    // bracket could be nearest.
    document_->setCaret(at);
    CodeBufferPosition nearP, farP;
    if (findDelimiterPair(false, &nearP, &farP) && nearP == at) {
      from = nearP;
      to = farP;
    }
  }
  document_->setSelection(from, to);
  document_->endTransaction(CodeEditDocument::RepaintAll);
  ensureCaretVisible();
}

// ---- painting ------------------------------------------------------------------------------

namespace {
// Relative luminance and contrast ratio of two colours (sRGB).
double luminance(const QColor &c) {
  // Undoes the gamma curve of an sRGB channel, since luminance adds up linear light.
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// Runs from 1 for equal colours to 21 for black on white and does not depend on the order of the
// two.
double contrast(const QColor &a, const QColor &b) {
  const double la = luminance(a), lb = luminance(b);
  return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
} // namespace

QColor CodeEdit::marginTextColour(const QPalette &palette) {
  const QColor ground = palette.color(QPalette::Midlight);
  QColor text = palette.color(QPalette::Dark);
  // Black is mixed in on a light ground and white on a dark one. Each step keeps three quarters of
  // the colour, so a grey of 160 on a light ground goes to 120, 90, 67 and on.
  const QColor toward = luminance(ground) >= 0.18 ? QColor(Qt::black) : QColor(Qt::white);
  for (int step = 0; step < 20 && contrast(text, ground) < 7.0; ++step)
    text = QColor((text.red() * 3 + toward.red()) / 4, (text.green() * 3 + toward.green()) / 4,
                  (text.blue() * 3 + toward.blue()) / 4);
  // If twenty steps do not reach a ratio of 7, plain black or white is taken.
  return contrast(text, ground) < 7.0 ? toward : text;
}

// Paints in layers. The gutter comes first, then each text row with its bands, style backgrounds,
// find matches, selection and bracket boxes. Characters on the fast path are only collected during
// the rows and drawn at the end over everything but the caret, so anything new that must lie under
// the text belongs before the last loop.
void CodeEdit::paintEvent(QPaintEvent *) {
  if (!painted_) {
    painted_ = true;
    // By the first paint the layout has given the widget its size, so a sideways scroll put off
    // earlier can now be worked out.
    if (followAcrossPending_) followCaretAcross();
  }
  if (topLine_ + visibleLines_ > document_->lineCount()) viewPastEnd();
  QPainter p(this);
  const QPalette &pal = palette();
  const int gw = gutterWidth();
  const int w = width() - (vbar_->isVisible() ? vbar_->width() : 0);
  const int h = textAreaHeight();
  const QColor background = pal.color(QPalette::Base);
  const QColor selection = pal.color(QPalette::Highlight);
  const QColor selectionText = pal.color(QPalette::HighlightedText);
  const QColor findHighlightColour(0xFF, 0xE8, 0x7A);
  const QColor textColour = pal.color(QPalette::Text);
  const QColor band = cursorLineColour_;
  const CodeBufferPosition caret = document_->caret();
  const bool sel = document_->hasSelection();
  const CodeEditSelection s = document_->selection();
  const CodeBufferPosition sa = s.first(), sb = s.last();
  int anchorLine = sel ? s.anchor.line : -1;
  if (sel && s.anchor.column == 0 && caret.line < anchorLine) --anchorLine;
  const int count = document_->lineCount();
  // Includes the partly visible last row, but at most one row more than the whole ones.
  const int rows = qMin(visibleLines_ + 1, (h + lineHeight_ - 1) / lineHeight_);

  // The gutter: background, numbers and marks of every visible row.
  const int fw = gw > 0 ? foldWidth_ : 0;
  if (gw > 0) {
    // The last two pixels before the fold column, and that column itself, take the colour of the
    // text background.
    p.fillRect(0, 0, gw - fw - 2, h, pal.color(QPalette::Midlight));
    p.fillRect(gw - fw - 2, 0, fw + 2, h, background);
  }
  if (lineNumberMode_ == 5 && gw > 0) {
    // Each line's address, upper-case hexadecimal with leading zeros.
    const int digits = addressDigits();
    const int baseline = (lineHeight_ + marginAscent_ - marginDescent_) / 2;
    p.setFont(marginFont_);
    p.setPen(marginTextColour(pal));
    for (int n = 0; n < rows && topLine_ + n < count; ++n) {
      const qint64 address = lineAddress(topLine_ + n);
      // A negative address means the line has none, and its row stays blank in the gutter.
      if (address < 0) continue;
      const QString text = QStringLiteral("%1").arg(quint64(address), digits, 16, QLatin1Char('0')).toUpper();
      p.drawText(QPointF(gw - fw - digitWidth_ * (digits + 1), n * lineHeight_ + baseline), text);
    }
  } else if (lineNumberMode_ != 0 && gw > 0) {
    // All numbers of a colour in one glyph run of the digit glyphs: no text
    // layout per row.
    const int step = lineNumberMode_ == 1 ? 0 : lineNumberMode_ == 2 ? 1 : lineNumberMode_ == 3 ? 5 : 10;
    const int baseline = (lineHeight_ + marginAscent_ - marginDescent_) / 2;
    // Index 0 collects the ordinary numbers and index 1 those of the caret's line and the
    // selection's anchor line, which are drawn darker in a second run.
    QVector<quint32> glyphs[2];
    QVector<QPointF> positions[2];
    for (int n = 0; n < rows && topLine_ + n < count; ++n) {
      const int line = topLine_ + n;
      const bool current = line == caret.line || (sel && line == anchorLine);
      if (!current && (step < 1 || (line + 1) % step != 0)) continue;
      char digits[16];
      const int len = qsnprintf(digits, sizeof digits, "%d", line + 1);
      // Right-aligned: the start moves left by one digit width per digit, and a gap of 7 pixels
      // stays before the fold column.
      const int x = gw - fw - digitWidth_ * len - 7;
      for (int k = 0; k < len; ++k) {
        glyphs[current] << digitGlyphs_[digits[k] - '0'];
        positions[current] << QPointF(x + k * digitWidth_, n * lineHeight_ + baseline);
      }
    }
    for (int c = 0; c < 2; ++c) {
      if (glyphs[c].isEmpty()) continue;
      QGlyphRun run;
      run.setRawFont(marginRawFont_);
      run.setGlyphIndexes(glyphs[c]);
      run.setPositions(positions[c]);
      p.setPen(c ? pal.color(QPalette::Shadow) : marginTextColour(pal));
      p.drawGlyphRun(QPointF(0, 0), run);
    }
  }
  // The breakpoint kind of every visible row, asked once a paint.
  QVector<int> states(rows, 1);
  QVector<bool> alternative(rows, false);
  for (int n = 0; n < rows && topLine_ + n < count; ++n) {
    bool alt = false;
    states[n] = breakpointState(topLine_ + n, &alt);
    alternative[n] = alt;
  }
  // Icons, each centred in the icon column of its row, later ones over
  // earlier ones: the bookmark's colour swatch, the breakpoint, the place
  // mark, the diagnostic and the execution arrow.
  if (gw > 0) {
    const QRect iconCell(0, 0, iconWidth_, lineHeight_);
    auto drawIcon = [&](const QPixmap &icon, int n) {
      // Icons are fitted to the row height first, then centred in the cell, so small fonts do not
      // let them run into the next row.
      const QPixmap pm = CodeEditMarks::fitted(icon, lineHeight_);
      const QRect cell = iconCell.translated(0, n * lineHeight_);
      p.drawPixmap(cell.x() + (cell.width() - pm.width()) / 2, cell.y() + (cell.height() - pm.height()) / 2, pm);
    };
    for (int n = 0; n < rows && topLine_ + n < count; ++n) {
      const int line = topLine_ + n;
      const int flags = document_->buffer().lineFlags(line);
      const int fill = (flags & CodeEditBuffer::BookmarkColourMask) >> 16;
      // A bookmark whose colour bits are 0 gets no swatch here; without a gutter, or when asked
      // for, its row is still banded further down.
      if ((flags & CodeEditBuffer::Bookmarked) && fill != 0) drawIcon(CodeEditMarks::bookmarkSwatch(fill), n);
      const int state = states[n];
      if (state >= 2 && state <= 4) {
        // State 2 takes the first icon of its family and 3 and 4 the two after it, so the order of
        // the icons in CodeEditMarks::Icon is part of this code.
        const int icon = (alternative[n] ? CodeEditMarks::TraceEnabled : CodeEditMarks::BreakpointEnabled) + state - 2;
        drawIcon(CodeEditMarks::pixmap(CodeEditMarks::Icon(icon)), n);
      } else if (state == 0 && lineNumberMode_ != 5) {
        drawIcon(CodeEditMarks::pixmap(CodeEditMarks::Place), n);
      }
      // A line with both an error and a warning shows the error only.
      if (diagnosticIcons_ && (flags & CodeEditBuffer::BuildError))
        drawIcon(CodeEditMarks::pixmap(CodeEditMarks::Error), n);
      else if (diagnosticIcons_ && (flags & CodeEditBuffer::BuildWarning))
        drawIcon(CodeEditMarks::pixmap(CodeEditMarks::Warning), n);
      if (line == executionLine_) drawIcon(CodeEditMarks::pixmap(CodeEditMarks::ExecutionArrow), n);
    }
  }
  // An outside painter can add to the icon cell of each visible row, after the built-in icons and
  // therefore over them.
  if (gw > 0 && marginPainter_)
    for (int n = 0; n < rows && topLine_ + n < count; ++n)
      marginPainter_(p, topLine_ + n, QRect(0, n * lineHeight_, iconWidth_, lineHeight_));
  // Fold markers: a box where a block starts (with a plus sign when the
  // parser marks it so), a line through the rows inside, a closing stroke.
  if (gw > 0 && fw > 0) {
    p.setPen(pal.color(QPalette::Dark));
    const int cx = gw - fw / 2 - 1;
    for (int n = 0; n < rows && topLine_ + n < count; ++n) {
      const int line = topLine_ + n;
      const int structure = document_->buffer().lineFlags(line) & CodeEditBuffer::StructureMask;
      const int y = n * lineHeight_, cy = y + lineHeight_ / 2;
      // Both values start a block and get a box; only 0x10 gets the plus sign. 0x18 is drawn as
      // the closing stroke and 0x20 as a line passing through.
      if (structure == 0x10 || structure == 0x08) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(cx - 4, cy - 4, 8, 8);
        if (structure == 0x10) {
          p.drawLine(cx - 2, cy, cx + 2, cy);
          p.drawLine(cx, cy - 2, cx, cy + 2);
        }
        // A block nested in another one is joined to the line coming from above; a block at level
        // 0 has nothing above to join.
        if (document_->buffer().peekLine(line)->level != 0) p.drawLine(cx, y, cx, cy - 5);
        p.drawLine(cx, cy + 5, cx, y + lineHeight_ - 1);
      } else if (structure == 0x18) {
        p.drawLine(cx, y, cx, y + lineHeight_ - 1);
        p.drawLine(cx, cy, cx + 3, cy);
      } else if (structure == 0x20) {
        p.drawLine(cx, y, cx, y + lineHeight_ - 1);
      }
    }
  }

  // The text area, clipped once: only the visible columns of each row are
  // laid out.
  p.setClipRect(gw, 0, w - gw, h);
  p.fillRect(gw, 0, w - gw, h, background);
  p.setFont(font_);
  // The index is 1 for bold plus 2 for italic. The colour values choose it through their alpha, as
  // decoded where the characters are drawn.
  QFont faces[4] = {font_, font_, font_, font_};  // plain, bold, italic, bold italic
  faces[1].setBold(true), faces[2].setItalic(true), faces[3].setBold(true), faces[3].setItalic(true);
  int face = 0;
  // Two columns more than fit, which covers the cell cut off at the right edge.
  const int columns = qMax(1, (w - gw) / charWidth_ + 2);
  QVector<quint32> glyphs[2];
  QVector<QPointF> positions[2];
  QRect caretRect;
  for (int n = 0; n < rows; ++n) {
    const int line = topLine_ + n;
    if (line >= count) break;
    const int y = n * lineHeight_;
    // With a selection the caret's line is not banded, so the two backgrounds do not compete.
    if (line == caret.line && !sel && highlightCursorLine_) p.fillRect(gw, y, w - gw, lineHeight_, band);
    // Colours and decorations follow the text itself, not the marks
    // that show its whitespace.
    const QString text = displayText(line, false);
    const bool skipped = isLineSkipped(line);
    const QVector<QRgb> colours = lineColourer_ ? lineColourer_(line, text) : QVector<QRgb>();
    const LineDecoration decoration = lineDecorator_ ? lineDecorator_(line, text) : LineDecoration();
    if (decoration.band) p.fillRect(gw, y, w - gw, lineHeight_, QColor(224, 224, 255));
    // Mark bands: without an icon column a bookmark and an enabled
    // breakpoint band their rows; with one only when asked to.  The
    // execution line is banded in the colour of the editor's focus.
    const int flags = document_->buffer().lineFlags(line);
    if ((flags & CodeEditBuffer::Bookmarked) && (gw == 0 || highlightBookmarkedLines_))
      p.fillRect(gw, y, w - gw, lineHeight_, QColor("#00FFFF"));
    if (states[n] == 2 && (gw == 0 || highlightBreakpointLines_))
      p.fillRect(gw, y, w - gw, lineHeight_, QColor("#FFC0C0"));
    if (line == executionLine_) {
      const QColor execution = hasFocus() ? focusedExecutionColour_ : unfocusedExecutionColour_;
      if (execution.isValid()) p.fillRect(gw, y, w - gw, lineHeight_, execution);
    }
    // Style backgrounds, one rectangle a run of equal colour.
    for (int v = leftColumn_, end = int(qMin<qsizetype>(decoration.backgrounds.size(), leftColumn_ + columns)); v < end;) {
      // Equal neighbours are joined into one rectangle; an alpha of 0 leaves the cells without a
      // background of their own.
      const QRgb bg = decoration.backgrounds[v];
      int u = v + 1;
      while (u < end && decoration.backgrounds[u] == bg) ++u;
      if (qAlpha(bg)) p.fillRect(gw + charWidth_ * (v - leftColumn_), y, charWidth_ * (u - v), lineHeight_, QColor::fromRgb(bg));
      v = u;
    }
    // A line that ends left of the scrolled view gives an empty visible part. Taking the marked
    // text does not shift anything, since both forms of the line have the same number of cells.
    const int first = int(qMin<qsizetype>(leftColumn_, text.size()));
    const QString visible = (viewWhitespace_ ? displayText(line, true) : text).mid(first, columns);
    // The matches of the latest find, in every editor, under the text.
    FindRegExp &highlight = findHighlight();
    if (highlight.isValid()) {
      // A long line is searched only around its visible part.
      const QString whole = document_->buffer().lineText(line);
      int offset = 0;
      QString raw = whole;
      // On lines over 4096 characters only the visible part and 256 characters on either side are
      // searched, so that matches crossing an edge are still found. offset turns the hits back
      // into columns of the whole line.
      if (whole.size() > 4096) {
        const int c0 = columnFromVisual(line, leftColumn_), c1 = columnFromVisual(line, leftColumn_ + columns);
        offset = qMax(0, c0 - 256);
        raw = whole.mid(offset, c1 - offset + 256);
      }
      QString matched;
      int found = 0;
      // Each search goes on from the end of the last match. The limit of 1000 also ends the loop
      // when a pattern matches empty text and the position does not move on.
      for (int at = 0; found < 1000;) {
        int c = findRegExpMatch(highlight, raw, at, true, lastFindParameters().flags & FindParameters::WholeWord,
                                matched);
        if (c < 0) break;
        at = c + int(matched.size());
        c += offset;
        const int v0 = visualColumn(line, c), v1 = visualColumn(line, c + int(matched.size()));
        // Matches come from left to right, so the first one past the right edge ends the search on
        // this row.
        if (v0 >= leftColumn_ + columns) break;
        if (v1 > leftColumn_)
          p.fillRect(gw + charWidth_ * qMax(0, v0 - leftColumn_), y, charWidth_ * (v1 - qMax(v0, leftColumn_)),
                     lineHeight_, findHighlightColour);
        ++found;
      }
    }
    int selFrom = -1, selTo = -1;
    if (sel && line >= sa.line && line <= sb.line) {
      selFrom = line == sa.line ? visualColumn(line, sa.column) : 0;
      selTo = line == sb.line ? visualColumn(line, sb.column) : INT_MAX / 4;
      const int x0 = gw + charWidth_ * qMax(0, selFrom - leftColumn_);
      const int x1 = selTo >= INT_MAX / 4 ? w : gw + charWidth_ * qMax(0, selTo - leftColumn_);
      if (x1 > x0) p.fillRect(x0, y, x1 - x0, lineHeight_, selection);
    }
    paintBraceBoxes(p, line, y);
    if (!visible.isEmpty()) {
      const int x = gw + charWidth_ * (first - leftColumn_);
      // The selected part as indexes into the visible text. Without a selection both ends are 0
      // and no character counts as selected.
      const int a = selFrom < 0 ? 0 : qBound(0, selFrom - first, int(visible.size()));
      const int b = selFrom < 0 ? 0 : qBound(0, selTo - first, int(visible.size()));
      if (asciiGlyphs_ && colours.isEmpty() && !skipped) {
        // Plain ASCII in a fixed-pitch font needs no text layout: its glyphs
        // are placed column by column and drawn in one run per colour.
        const QChar *d = visible.constData();
        // The fast path takes the row as a whole or not at all: one tab mark, accented letter or
        // other character outside 32 to 126 sends the entire row to the slow path.
        int k = 0;
        for (; k < visible.size(); ++k)
          if (d[k].unicode() < 32 || d[k].unicode() > 126) break;
        if (k == visible.size()) {
          for (k = 0; k < visible.size(); ++k) {
            const ushort c = d[k].unicode();
            if (c == ' ') continue;
            const int batch = k >= a && k < b ? 1 : 0;
            glyphs[batch] << textGlyphs_[c - 32];
            positions[batch] << QPointF(x + k * charWidth_, y + ascent_);
          }
          // The glyphs of this row are only queued so far. The jump skips the slow path, which
          // would otherwise draw the same characters again.
          goto caret;
        }
      }
      // Other text one character at a time, so that every character keeps
      // its column whatever its advance in the font.
      const QChar *d = visible.constData();
      for (int k = 0; k < visible.size(); ++k) {
        if (d[k].unicode() == ' ') continue;
        // A surrogate pair is drawn in one call, since half of it has no shape. It still takes two
        // cells, because columns count UTF-16 units.
        const int units = d[k].isHighSurrogate() && k + 1 < visible.size() && d[k + 1].isLowSurrogate() ? 2 : 1;
        const QRgb own = first + k < colours.size() ? colours[first + k] : 0;
        // The selection comes first, then the grey of skipped lines, then the colour given by the
        // colourer, where an alpha of 0 means none, and last the palette's text colour.
        p.setPen(k >= a && k < b ? selectionText
                 : skipped      ? kSkippedText
                 : qAlpha(own)  ? QColor::fromRgba(own)
                                : textColour);
        // The alpha of a colour carries the face: 254 is bold (255 - 254 = 1), 253 italic and 252
        // both. 255 and values below 252 mean the plain face. printPage decodes it in the same
        // way.
        const int wanted = qAlpha(own) >= 252 && qAlpha(own) < 255 ? 255 - qAlpha(own) : 0;
        // The font is changed only when the face differs from the last one drawn, and face lives
        // on across rows, because the painter keeps its font too.
        if (wanted != face) p.setFont(faces[face = wanted]);
        p.drawText(x + k * charWidth_, y + ascent_, QString(d + k, units));
        k += units - 1;
      }
    }
  caret:
    for (const auto &range : decoration.underlined) {
      const int v0 = qMax(range.first, leftColumn_), v1 = qMin(range.second, leftColumn_ + columns);
      if (v1 > v0) {
        const QRgb own = v0 < colours.size() ? colours[v0] : 0;
        p.setPen(skipped ? kSkippedText : qAlpha(own) ? QColor::fromRgb(own) : textColour);
        p.drawLine(gw + charWidth_ * (v0 - leftColumn_), y + ascent_ + 1, gw + charWidth_ * (v1 - leftColumn_) - 1,
                   y + ascent_ + 1);
      }
    }
    for (const auto &range : decoration.misspelt) {
      const int v0 = qMax(range.first, leftColumn_), v1 = qMin(range.second, leftColumn_ + columns);
      if (v1 > v0) paintWavyUnderline(p, gw + charWidth_ * (v0 - leftColumn_), gw + charWidth_ * (v1 - leftColumn_),
                                      y + lineHeight_ - 2);
    }
    // Only the rectangle is worked out here. The caret is filled after the glyph runs so that it
    // lies on top of the text.
    if (line == caret.line && caretShown_ && hasFocus()) {
      const int cx = columnX(line, caret.column);
      // The character's own width for a block or an underscore.
      const QString lineText = document_->buffer().lineText(line);
      int width = charWidth_;
      if (caret.column < lineText.size() && lineText.at(caret.column) != QLatin1Char('\t'))
        width = qMax(1, QFontMetrics(font_).horizontalAdvance(lineText.at(caret.column)));
      // The two low bits choose between a bar of 2 pixels, a block over the whole cell and an
      // underscore below the baseline; the bit for blinking is left out.
      switch (caretStyle() & 3) {
      case 2: caretRect = QRect(cx, y, 2, lineHeight_); break;
      case 1: caretRect = QRect(cx, y, width, lineHeight_); break;
      default: caretRect = QRect(cx, y + ascent_ + 2, width, 2); break;
      }
    }
  }
  // The guide columns, through the whole height, over the
  // rows' bands and under the text.
  if (!guideColumns_.isEmpty()) {
    p.setPen(pal.color(QPalette::Midlight));
    for (int column : guideColumns_) {
      const int x = gw + charWidth_ * (column - leftColumn_);
      if (x >= gw && x < w) p.drawLine(x, 0, x, h - 1);
    }
  }
  // The connector from the first bracket to the second.
  if (braceActive_) {
    const QRect r1 = braceBox(braceFirst_), r2 = braceBox(braceSecond_);
    const int a = r1.x() + r1.width() / 2, c = r2.x() + r2.width() / 2;
    const int top1 = (braceFirst_.line - topLine_) * lineHeight_;
    // The connector starts at the bottom of the first bracket's row and ends at the top of the
    // second one's. On a shared line both heights are the top of the row, so it becomes one level
    // stroke.
    const int g = braceSecond_.line == braceFirst_.line ? top1 : top1 + lineHeight_;
    const int hh = (braceSecond_.line - topLine_) * lineHeight_;
    p.setPen(braceMisaligned_ ? kBraceMisaligned : kBraceConnector);
    // If the first bracket is further left, the line goes down and then across; otherwise across
    // and then down. The upright part thus stays at the left of the two columns.
    if (a < c) {
      p.drawLine(a, g, a, hh);
      p.drawLine(a, hh, c, hh);
    } else {
      p.drawLine(a, g, c, g);
      p.drawLine(c, g, c, hh);
    }
  }
  // All queued characters are drawn in two calls, one per colour, after the backgrounds of every
  // row are in place.
  for (int c = 0; c < 2; ++c) {
    if (glyphs[c].isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(textRawFont_);
    run.setGlyphIndexes(glyphs[c]);
    run.setPositions(positions[c]);
    p.setPen(c ? selectionText : textColour);
    p.drawGlyphRun(QPointF(0, 0), run);
  }
  // A block lets the character show through.
  if (caretRect.isValid()) p.fillRect(caretRect, (caretStyle() & 3) == 1 ? QColor(0, 0, 0, 90) : textColour);
  // Kept after the paint, so other code can learn where the caret was last drawn. It is an invalid
  // rectangle while the caret is blinked off, unfocused or out of view.
  caretRect_ = caretRect;
}

void CodeEdit::paintWavyUnderline(QPainter &p, int x0, int x1, int y) {
  // Two-pixel waves, as a spelling mark is drawn.
  QPainterPath wave;
  wave.moveTo(x0, y);
  // The points alternate between y - 2 and y: from x0 = 10 the path runs through (12, y - 2), (14,
  // y), (16, y - 2). The last point is cut at x1, so the wave does not run under the next word.
  for (int x = x0; x < x1; x += 2) wave.lineTo(qMin(x + 2, x1), ((x - x0) / 2) % 2 ? y : y - 2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::red, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  p.restore();
}

// First step of printing; setPageLayout, pageCount and printPage build on the values set here. The
// text prints at 8 points whatever size the screen shows, in rows as high as the tallest of the
// four faces on the printer's own metrics.
void CodeEdit::beginPrinting(PrintDescription &description) {
  print_ = description;
  QFont base = font_;
  base.setPointSize(8);
  printLineHeight_ = 1;
  printAscent_ = 0;
  for (int face = 0; face < 4; ++face) {
    QFont f = base;
    f.setBold(face & 1);
    f.setItalic(face & 2);
    printFonts_[face] = f;
    if (description.painter) {
      description.painter->setFont(f);
      const QFontMetrics m = description.painter->fontMetrics();
      printLineHeight_ = qMax(printLineHeight_, m.height());
      printAscent_ = qMax(printAscent_, m.ascent());
    }
  }
}

void CodeEdit::setPageLayout(PrintDescription &description) {
  print_ = description;
  // Top and bottom both belong to the page, hence the + 1: from 0 to 799 at 12 units a line gives
  // 800 / 12 = 66 lines. It stays at 1 or more because pageCount divides by it.
  linesPerPage_ = qMax(1, (description.bottom - description.top + 1) / qMax(1, printLineHeight_));
}

int CodeEdit::pageCount() {
  const int lines = document_->buffer().lineCount();
  // Rounds up, so a last page with few lines counts: 133 lines at 66 to a page give 198 / 66 = 3.
  return (lines + linesPerPage_ - 1) / linesPerPage_;
}

void CodeEdit::printPage(int page) {
  QPainter *p = print_.painter;
  if (!p) return;
  const int count = document_->buffer().lineCount();
  p->save();
  int face = -1;
  for (int i = 0; i < linesPerPage_; ++i) {
    const int line = i + page * linesPerPage_;
    if (line >= count) break;
    const QString text = displayText(line);
    const QVector<QRgb> colours = lineColourer_ ? lineColourer_(line, text) : QVector<QRgb>();
    const int y = printLineHeight_ * i + printAscent_;
    // Runs of one colour and face, drawn one after the other.
    qreal x = 0;
    // Unlike the screen, the paper has no cell grid: each run starts where the measured width of
    // the one before it ended.
    for (int k = 0; k < text.size();) {
      const QRgb own = k < colours.size() ? colours[k] : 0;
      int end = k + 1;
      while (end < text.size() && (end < colours.size() ? colours[end] : 0) == own) ++end;
      const int wanted = qAlpha(own) >= 252 && qAlpha(own) < 255 ? 255 - qAlpha(own) : 0;
      if (wanted != face) p->setFont(printFonts_[face = wanted]);
      p->setPen(qAlpha(own) ? QColor::fromRgb(own) : QColor(Qt::black));
      const QString run = text.mid(k, end - k);
      p->drawText(QPointF(x, y), run);
      x += p->fontMetrics().horizontalAdvance(run);
      k = end;
    }
  }
  p->restore();
}

void CodeEdit::blink() {
  // Without the focus the single-shot timer is not started again, so the blinking ends by itself.
  if (!hasFocus()) return;
  // A steady caret stays drawn.
  if (!(caretStyle() & 4)) {
    blinkTimer_.stop();
    caretShown_ = true;
    update();
    return;
  }
  caretShown_ = !caretShown_;
  // The flash time covers a whole cycle, on and off, so each phase is half of it. Zero or less
  // means that the system wants no blinking, and the caret stays drawn.
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0) blinkTimer_.start(flash / 2);
  else caretShown_ = true;
  update();
}

void CodeEdit::restartCaret() {
  caretShown_ = true;
  blinkTimer_.stop();
  if (hasFocus() && (caretStyle() & 4)) blinkTimer_.start(qMax(100, QApplication::cursorFlashTime() / 2));
  update();
}

void CodeEdit::focusInEvent(QFocusEvent *e) {
  caretShown_ = true;
  // Called to start the timer. It also flips the caret to its hidden phase, which is why
  // caretShown_ is set again right after.
  blink();
  caretShown_ = true;
  QWidget::focusInEvent(e);
  update();
}

void CodeEdit::focusOutEvent(QFocusEvent *e) {
  // The focus leaving for another widget takes the diagnostic popup away.
  QWidget *to = QApplication::focusWidget();
  if (DiagnosticPopup::current() && to && to != this && !DiagnosticPopup::current()->isAncestorOf(to) &&
      !isAncestorOf(to))
    DiagnosticPopup::closePopup();
  blinkTimer_.stop();
  QWidget::focusOutEvent(e);
  // The release of the button may go to another widget now, and without this the tick timer would
  // go on selecting. Focus moving to a child of the editor does not end the selection.
  if (!to || !isAncestorOf(to)) endMouseSelection();
  update();
}

// ---- commands ------------------------------------------------------------------------------

void CodeEdit::moveCaret(const CodeBufferPosition &p, bool extend, int flags) {
  // All plain caret moves pass through here. Extending keeps the old anchor, or starts one at the
  // caret, and the flags go with the transaction to commandEnding, where CentreJump and
  // NoFollowCaret take effect.
  CodeEditDocument &d = *document_;
  d.beginTransaction(flags, 0);
  if (extend) {
    const CodeBufferPosition anchor = d.hasSelection() ? d.selection().anchor : d.caret();
    d.setSelection(anchor, p);
    // Extending back to the anchor leaves nothing selected, so the empty selection is removed and
    // later tests of hasSelection say no.
    if (d.selection().anchor == d.selection().caret) d.clearSelection();
  } else {
    d.clearSelection();
    d.setCaret(p);
  }
  d.endTransaction(CodeEditDocument::RepaintAll);
}


namespace {
// Holds the function that asks for a file name. It can be replaced as a whole, which lets a
// program run the save and insert commands without a system dialog.
CodeEdit::FileChooser &fileChooser() {
  static CodeEdit::FileChooser chooser = [](bool save, const QString &start, QWidget *parent) {
    // The document asks before it replaces a file, once.
    return save ? QFileDialog::getSaveFileName(parent, QString(), start, QString(), nullptr,
                                               QFileDialog::DontConfirmOverwrite)
                : QFileDialog::getOpenFileName(parent, QString(), start);
  };
  return chooser;
}
} // namespace

// Returns the function in use before, so that a caller can put it back when done.
CodeEdit::FileChooser CodeEdit::setFileChooser(FileChooser chooser) {
  FileChooser previous = fileChooser();
  fileChooser() = std::move(chooser);
  return previous;
}

// Asks until the answer can be used. An empty result means that the user gave up, either in the
// chooser or at the question about a read-only file.
QString CodeEdit::chooseSavePath() {
  const QString start = document_->hasPath() ? document_->path().toString() : QString();
  for (;;) {
    const QString chosen = fileChooser()(true, start, this);
    if (chosen.isEmpty()) return QString();
    const QFileInfo info(chosen);
    // A name that does not exist yet passes; an existing file that cannot be written leads to the
    // question and, on OK, to a new round.
    if (info.exists() && !info.isWritable()) {
      const int a = CodeEditDocument::ask(
          CodeEditDocument::WarningIcon, QString::fromLatin1(tolmName()), QStringLiteral("Write to read-only file"),
          chosen + QStringLiteral("\n\nThis file exists and is read-only. Please use a different filename."),
          CodeEditDocument::AnswerOk | CodeEditDocument::DefaultAnswer,
          CodeEditDocument::AnswerCancel | CodeEditDocument::EscapeAnswer);
      if ((a & 0xFF) != CodeEditDocument::AnswerOk) return QString();
      continue;
    }
    return chosen;
  }
}

bool CodeEdit::saveAs() {
  // The loss of characters in the file's encoding is settled first, so a user who says no there is
  // not asked for a name.
  if (!document_->checkEncodingLoss(true)) return false;
  const QString chosen = chooseSavePath();
  return !chosen.isEmpty() && document_->saveAs(Path(chosen));
}

bool CodeEdit::saveCopyAs() {
  if (!document_->checkEncodingLoss(true)) return false;
  const QString chosen = chooseSavePath();
  return !chosen.isEmpty() && document_->saveCopyAs(Path(chosen));
}

bool CodeEdit::saveAndClose() {
  if (!save()) return false;
  // Deletion waits for the event loop, since this may run in a slot called from the editor's own
  // code.
  deleteLater();
  return true;
}

void CodeEdit::insertFile() {
  // Checked before the dialog opens, so nobody picks a file for a document that will not take it.
  if (!document_->checkEditable()) return;
  const QString path = fileChooser()(false, document_->hasPath() ? document_->path().toString() : QString(), this);
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    document_->showFileError(QStringLiteral("Can't read file"), QStringLiteral("Can't open %1 for reading").arg(path));
    return;
  }
  QTextStream in(&file);
  in.setEncoding(QStringConverter::System);
  // Lines joined by "\n": leading empty lines drop out, no break ends it.
  QString text;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += line;
  }
  // Removing the selection and inserting the text share one transaction. The selection goes only
  // now, after the file has been read, so a failed open leaves the document as it was.
  document_->beginTransaction(0, CodeEditTransaction::Paste);
  document_->deleteSelection();
  if (!text.isEmpty()) document_->insertText(document_->caret(), text);
  document_->endTransaction(CodeEditDocument::RepaintAll);
  if (!text.isEmpty()) emit message(QStringLiteral("Inserted from file '") + path + QStringLiteral("'"));
}

int CodeEdit::caretX() const {
  const CodeBufferPosition c = document_->caret();
  return columnX(c.line, c.column);
}

void CodeEdit::showDiagnosticPopup(const Bookmark &bookmark) {
  // The popup of an earlier place is closed even if the new place gets none.
  DiagnosticPopup::closePopup();
  EnvironmentSettings *settings = findSettings();
  auto on = [settings](const char *key, bool fallback) {
    EnvironmentPropertyValue *v = settings ? settings->option(QLatin1String(key)) : nullptr;
    return v && !settings->value(v).isEmpty() ? v->toBool() : fallback;
  };
  if (!on("Text Editor/Enable Popup Diagnostics", true) || bookmark.kind() < Bookmark::Note) return;
  // Shown once the editor has settled where the place put it (its size,
  // its scrolling).
  const bool bold = on("Text Editor/Bold Popup Diagnostics", false);
  // The editor may be deleted before the timer fires, so the lambda looks at a guarded pointer and
  // also skips an editor that is hidden by then.
  QPointer<CodeEdit> self(this);
  QTimer::singleShot(0, this, [self, bookmark, bold] {
    if (self && self->isVisible()) DiagnosticPopup::showFor(self, bookmark, bold);
  });
}

void CodeEdit::keyReleaseEvent(QKeyEvent *e) {
  // Ends the see-through state that keyPressEvent set when Control went down.
  if (e->key() == Qt::Key_Control && DiagnosticPopup::current()) DiagnosticPopup::current()->setWindowOpacity(1.0);
  QWidget::keyReleaseEvent(e);
}

void CodeEdit::keyPressEvent(QKeyEvent *e) {
  // The diagnostic popup: Control or Alt held closes it; Control alone
  // lets the text under it show through.
  if (DiagnosticPopup::isOpen()) {
    if (e->key() == Qt::Key_Control)
      DiagnosticPopup::current()->setWindowOpacity(0.15);
    else if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
      DiagnosticPopup::closePopup();
  }
  // Typing hides the pointer until the mouse moves again.
  if (hideCursorWhenTyping_ && !e->text().isEmpty() && e->text().at(0).isPrint() &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    cursorHidden_ = true;
    setCursor(Qt::BlankCursor);
  }
  handleKey(e);
  // In the typing mode only keys pair brackets; the other mode pairs them
  // at the end of every command.
  if (CodeEditDocument::mateMatchingMode() == 1) {
    mateMatch();
    update();
  }
}

// Tries four things in order: the table of bindings, the moves known by code, a digit for the
// repeat count, and typed text. What is left goes to QWidget, which passes it on to the parent.
void CodeEdit::handleKey(QKeyEvent *e) {
  CodeEditDocument &d = *document_;
  // Masks out everything but Shift, Control and Alt. The keypad modifier would otherwise keep the
  // arrows and Enter of the number pad from matching the table.
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  const CodeBufferPosition c = d.caret();
  const int last = qMax(0, d.lineCount() - 1);
  const int key = e->key();
  // The vertical moves share a column to head for, so that it survives short lines on the way. Any
  // other key makes the next vertical move start from the caret's real column.
  if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
    wantedColumn_ = -1;
  // The editor's own bindings first.
  struct Binding {
    int key;
    Qt::KeyboardModifiers mods;
    void (CodeEdit::*slot)();
  };
  // Modifiers have to match exactly, so Shift with a listed key needs an entry of its own or a
  // case in the switch below. The Enter and bracket keys appear under each key code that Qt may
  // report for them.
  static const Binding bindings[] = {
      {Qt::Key_Z, Qt::ControlModifier, &CodeEdit::undo},
      {Qt::Key_Y, Qt::ControlModifier, &CodeEdit::redo},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::redo},
      {Qt::Key_C, Qt::ControlModifier, &CodeEdit::copy},
      {Qt::Key_Insert, Qt::ControlModifier, &CodeEdit::copy},
      {Qt::Key_X, Qt::ControlModifier, &CodeEdit::cut},
      {Qt::Key_Delete, Qt::ShiftModifier, &CodeEdit::cut},
      {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::cutAppend},
      {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::cutMarked},
      {Qt::Key_V, Qt::ControlModifier, &CodeEdit::paste},
      {Qt::Key_Insert, Qt::ShiftModifier, &CodeEdit::paste},
      {Qt::Key_A, Qt::ControlModifier, &CodeEdit::selectAll},
      {Qt::Key_F8, Qt::ControlModifier, &CodeEdit::selectLine},
      {Qt::Key_G, Qt::ControlModifier, qOverload<>(&CodeEdit::gotoLine)},
      {Qt::Key_F, Qt::ControlModifier, &CodeEdit::find},
      {Qt::Key_I, Qt::ControlModifier, &CodeEdit::findIncremental},
      {Qt::Key_F3, Qt::NoModifier, &CodeEdit::findNext},
      {Qt::Key_F3, Qt::ShiftModifier, &CodeEdit::findPrev},
      {Qt::Key_F3, Qt::ControlModifier, &CodeEdit::findNextSelected},
      {Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::findPrevSelected},
      {Qt::Key_BracketRight, Qt::ControlModifier, &CodeEdit::matchDelimiter},
      {Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::matchDelimiterExtend},
      {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::matchDelimiterExtend},
      {Qt::Key_Backspace, Qt::NoModifier, &CodeEdit::deleteBack},
      {Qt::Key_Backspace, Qt::ShiftModifier, &CodeEdit::deleteBack},
      {Qt::Key_Backspace, Qt::ControlModifier, &CodeEdit::deleteWordLeft},
      {Qt::Key_Delete, Qt::NoModifier, &CodeEdit::deleteForward},
      {Qt::Key_Delete, Qt::ControlModifier, &CodeEdit::deleteWordRight},
      {Qt::Key_Return, Qt::NoModifier, &CodeEdit::enter},
      {Qt::Key_Enter, Qt::NoModifier, &CodeEdit::enter},
      {Qt::Key_Return, Qt::ControlModifier, &CodeEdit::breakLine},
      {Qt::Key_Enter, Qt::ControlModifier, &CodeEdit::breakLine},
      {Qt::Key_Return, Qt::ShiftModifier, &CodeEdit::insertLineBelow},
      {Qt::Key_Enter, Qt::ShiftModifier, &CodeEdit::insertLineBelow},
      {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::insertLineAbove},
      {Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::insertLineAbove},
      {Qt::Key_Tab, Qt::NoModifier, &CodeEdit::tab},
      {Qt::Key_Backtab, Qt::NoModifier, &CodeEdit::backtab},
      {Qt::Key_Backtab, Qt::ShiftModifier, &CodeEdit::backtab},
      {Qt::Key_Tab, Qt::ShiftModifier, &CodeEdit::backtab},
      {Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, &CodeEdit::lineIndent},
      {Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, &CodeEdit::lineOutdent},
      {Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::columnize},
      {Qt::Key_Colon, Qt::ControlModifier | Qt::ShiftModifier, &CodeEdit::columnize},
      {Qt::Key_Insert, Qt::NoModifier, &CodeEdit::overwriteToggle},
      {Qt::Key_Left, Qt::NoModifier, &CodeEdit::charLeft},
      {Qt::Key_Left, Qt::ShiftModifier, &CodeEdit::charLeftExtend},
      {Qt::Key_Right, Qt::NoModifier, &CodeEdit::charRight},
      {Qt::Key_Right, Qt::ShiftModifier, &CodeEdit::charRightExtend},
      {Qt::Key_Left, Qt::ControlModifier, &CodeEdit::wordLeft},
      {Qt::Key_Right, Qt::ControlModifier, &CodeEdit::wordRight},
      {Qt::Key_Up, Qt::NoModifier, &CodeEdit::lineUp},
      {Qt::Key_Down, Qt::NoModifier, &CodeEdit::lineDown},
      {Qt::Key_End, Qt::NoModifier, &CodeEdit::lineEnd},
      {Qt::Key_Home, Qt::ControlModifier, &CodeEdit::documentStart},
      {Qt::Key_End, Qt::ControlModifier, &CodeEdit::documentEnd},
      {Qt::Key_PageDown, Qt::ControlModifier, &CodeEdit::findNextFunction},
      {Qt::Key_Up, Qt::AltModifier, &CodeEdit::lineUpChunk},
      {Qt::Key_Down, Qt::AltModifier, &CodeEdit::lineDownChunk},
      {Qt::Key_Home, Qt::AltModifier, &CodeEdit::topOfWindow},
      {Qt::Key_Home, Qt::AltModifier | Qt::ShiftModifier, &CodeEdit::topOfWindowExtend},
      {Qt::Key_End, Qt::AltModifier, &CodeEdit::bottomOfWindow},
      {Qt::Key_End, Qt::AltModifier | Qt::ShiftModifier, &CodeEdit::bottomOfWindowExtend},
      {Qt::Key_PageUp, Qt::ControlModifier, &CodeEdit::findPrevFunction},
  };
  for (const Binding &b : bindings)
    if (b.key == key && b.mods == mods) return (this->*b.slot)();
  switch (key) {
  case Qt::Key_Left:
    // The numbers handed to runMove from here on are macro codes, the same ones that playRecording
    // reads.
    if (ctrl && shift) { runMove(53); return; }
    break;
  case Qt::Key_Right:
    if (ctrl && shift) { runMove(55); return; }
    break;
  case Qt::Key_Up:
    if (ctrl) return scrollDown();
    if (!alt) { runMove(shift ? 57 : 56); return; }
    break;
  case Qt::Key_Down:
    if (ctrl) return scrollUp();
    if (!alt) { runMove(shift ? 60 : 59); return; }
    break;
  case Qt::Key_PageUp:
    runMove(shift ? 74 : 73);
    return;
  case Qt::Key_PageDown:
    runMove(shift ? 76 : 75);
    return;
  case Qt::Key_Home:
    if (ctrl) { runMove(shift ? 78 : 77); return; }
    runMove(shift ? 63 : 62);
    return;
  case Qt::Key_End:
    if (ctrl) { runMove(shift ? 79 : 80); return; }
    runMove(shift ? 65 : 64);
    return;
  default:
    break;
  }
  QString text = e->text();
  // A digit while a repeat count is set extends the count.
  // (Held below a million, so that a run of digits cannot overflow it.)
  if (count_ > 0 && !ctrl && !alt && text.size() == 1 && text.at(0).isDigit()) {
    // Each digit moves the count one place up: 12 followed by 5 gives 125. The first digit must
    // come from elsewhere, because a count of 0 lets digits through as text.
    count_ = std::min(count_ * 10 + text.at(0).digitValue(), 999999);
    return;
  }
  // Control, Shift and Space type a middle dot. It is the one character that the next test lets
  // through while Control is held.
  if (key == Qt::Key_Space && ctrl && shift) text = QString(QChar(0x00B7));
  // Alt with a key is a command of the window (a menu mnemonic, Alt+0),
  // not text; AltGr characters come without the Alt modifier.
  if (!text.isEmpty() && !alt && (!ctrl || text.at(0).unicode() == 0xB7) && text.at(0).isPrint()) {
    if (!d.checkEditable()) return;
    // With a selection, a slash does not replace the text but comments the lines in or out.
    if (d.hasSelection() && autoComment_ && text == QLatin1String("/")) return swapCommentSelection();
    if (d.hasSelection() && autoSurround_ && text.size() == 1) {
      // Index 0 is the quote, which closes itself; after it opening and closing brackets
      // alternate. Either half of a pair works: '>' is at 4, so pair is (4 - 1) / 2 = 1 and the
      // texts are '<' at 3 and '>' at 4.
      static const QString openers = QStringLiteral("\"()<>{}");
      const int at = int(openers.indexOf(text.at(0)));
      if (at == 0) return commands_.surround(QStringLiteral("\""), QStringLiteral("\""));
      if (at > 0) {
        const int pair = (at - 1) / 2;
        return commands_.surround(openers.mid(1 + pair * 2, 1), openers.mid(2 + pair * 2, 1));
      }
    }
    d.typeText(text, overwrite_);
    // Typed text is recorded under code 125 together with the characters, and playRecording feeds
    // them back through typeText.
    MacroRecorder::record(125, text);
    // A lone brace just typed re-indents its line in the smart mode.
    if (text == QLatin1String("{") || text == QLatin1String("}")) commands_.smartIndent(false);
    return;
  }
  QWidget::keyPressEvent(e);
}

// Numbers the mouse chords from 0 to 11: three buttons for each of none, Shift, Control and Alt.
// Control with the middle button is 3 * 2 + 1 = 7. If several modifiers are held, Alt goes before
// Control and Control before Shift. Other buttons give -1.
int CodeEdit::chordNumber(Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
  const int b = button == Qt::LeftButton ? 0 : button == Qt::MiddleButton ? 1 : button == Qt::RightButton ? 2 : -1;
  if (b < 0) return -1;
  const int m = modifiers & Qt::AltModifier       ? 3
                : modifiers & Qt::ControlModifier ? 2
                : modifiers & Qt::ShiftModifier   ? 1
                                                  : 0;
  return 3 * m + b;
}

// No chord has an action here, so presses take their ordinary meaning.
QAction *CodeEdit::chordMenu(int) { return nullptr; }

void CodeEdit::runChordAction(QAction *action, const QPoint &) {
  if (action && action->isEnabled()) action->trigger();
}

void CodeEdit::mousePressEvent(QMouseEvent *e) {
  const int chord = chordNumber(e->modifiers(), e->button());
  const bool modified = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
    // A chord's action runs at the position under the mouse.
    QAction *action = e->button() == Qt::MiddleButton || modified ? chordMenu(chord) : nullptr;
    setFocus(Qt::MouseFocusReason);
    // The caret moves before the action or menu runs, so both work on the place that was clicked.
    // This also drops the selection.
    moveCaret(positionFromPoint(e->pos()), false);
    if (e->button() == Qt::RightButton) rightPressTaken_ = action != nullptr;
    if (action) {
      runChordAction(action, e->globalPosition().toPoint());
      e->accept();
      return;
    }
    return QWidget::mousePressEvent(e);
  }
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  // Chords with the left button are for the text only; in the gutter a press with Control or Alt
  // goes on as a margin click.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier) && e->position().x() >= gutterWidth()) {
    if (QAction *action = chordMenu(chord)) {
      setFocus(Qt::MouseFocusReason);
      moveCaret(positionFromPoint(e->pos()), false);
      runChordAction(action, e->globalPosition().toPoint());
      e->accept();
      return;
    }
    if (e->modifiers() & Qt::ControlModifier) {
      // Without a chord, Control and a click select the word.
      setFocus(Qt::MouseFocusReason);
      moveCaret(positionFromPoint(e->pos()), false);
      // The double-click code already selects the word and starts selecting by words, so it is
      // called with this event.
      mouseDoubleClickEvent(e);
      return;
    }
  }
  setFocus(Qt::MouseFocusReason);
  wantedColumn_ = -1;
  const CodeBufferPosition at = positionFromPoint(e->pos());
  if (dragDropEditing_ && !modified && document_->hasSelection() && e->position().x() >= gutterWidth()) {
    const CodeEditSelection sel = document_->selection();
    // The end of the selection does not belong to it: a press right after the last character sets
    // the caret there instead of starting a drag.
    if (sel.first() <= at && at < sel.last()) {
      // A press on the selection drags it.
      draggingSelection_ = true;
      auto *drag = new QDrag(this);
      auto *data = new QMimeData;
      data->setText(document_->selectedText());
      drag->setMimeData(data);
      const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
      if (draggingSelection_ && action == Qt::MoveAction) {
        // Moved into another window: the text goes from here.
        document_->beginTransaction(0, 4);
        document_->deleteSelection();
        document_->endTransaction(0);
      } else if (draggingSelection_) {
        // Copied to another window, or let go without a drop: the press then counts as a click and
        // the selection goes.
        document_->beginTransaction(0, 0);
        document_->clearSelection();
        document_->endTransaction(0);
      }
      draggingSelection_ = false;
      return;
    }
  }
  moveCaret(at, e->modifiers() & Qt::ShiftModifier);
  mousePoint_ = e->pos();
  // Mode 1 selects by characters, mode 2 by words and mode 3 by lines.
  startMouseSelection(1);
}

void CodeEdit::startMouseSelection(int mode) {
  mouseTickDone_ = false;
  mouseSelecting_ = true;
  mouseSelectionMode_ = mode;
  // Until the mouse really moves the ticks do nothing, so a plain click does not create a
  // selection.
  mouseMoved_ = false;
  mouseTickTimer_.start();
}

void CodeEdit::endMouseSelection() {
  mouseTickTimer_.stop();
  mouseSelecting_ = false;
  mouseSelectionMode_ = 0;
}

// Runs from the timer and from each mouse move. It stretches the selection to the position under
// the last known mouse point; if that lies past an edge, ending the transaction scrolls the view
// after the caret and the next tick reaches further.
void CodeEdit::mouseTick() {
  if (!mouseSelectionMode_ || !mouseMoved_) return;
  CodeEditDocument &d = *document_;
  const CodeBufferPosition p = positionFromPoint(mousePoint_);
  // Held still inside the text the selection stays as it is; past an
  // edge each tick scrolls on.
  const bool inside = mousePoint_.y() >= 0 && mousePoint_.y() < textAreaHeight() && mousePoint_.x() >= 0 &&
                      mousePoint_.x() < gutterWidth() + textAreaWidth();
  if (inside && p == lastTickPosition_ && mouseTickDone_) return;
  lastTickPosition_ = p;
  mouseTickDone_ = true;
  const CodeEditSelection before = d.selection();
  const bool had = d.hasSelection();
  d.beginTransaction(0, 0);
  if (mouseSelectionMode_ == 1) {
    // On the first tick there is no selection yet, and the caret still stands where the button
    // went down, so it becomes the anchor.
    const CodeBufferPosition anchor = had ? before.anchor : d.caret();
    d.setSelection(anchor, p);
    if (d.selection().anchor == d.selection().caret) d.clearSelection();
  } else if (mouseSelectionMode_ == 2) {
    // The double-clicked word stays selected; the other end goes to the
    // start or the end of the word under the mouse.
    const CodeBufferPosition first = initialRange_.first(), last = initialRange_.last();
    const QString t = d.buffer().lineText(p.line);
    // Going back before the word, the anchor changes over to the word's end, so that the word
    // stays inside the selection while the caret moves to the start of the word under the mouse.
    if (p < first) {
      int a = qMin(p.column, int(t.size()));
      while (a > 0 && isWordCharacter(t[a - 1])) --a;
      d.setSelection(last, CodeBufferPosition(p.line, a));
    } else if (last < p) {
      int b = qMin(p.column, int(t.size()));
      while (b < t.size() && isWordCharacter(t[b])) ++b;
      d.setSelection(first, CodeBufferPosition(p.line, b));
    } else {
      d.setSelection(first, last);
    }
  } else {
    // By lines: the anchor's line and the line under the mouse, whole.
    const CodeBufferPosition anchor = initialRange_.first();
    const int lines = d.lineCount();
    if (p.line < anchor.line) {
      const CodeBufferPosition end = initialRange_.last();
      // Upwards the anchor is the end of the first range, which keeps the line that was clicked
      // selected.
      d.setSelection(end, CodeBufferPosition(p.line, 0));
    } else if (p.line + 1 < lines) {
      // A whole line ends at the start of the next one, so its break is included. The last line
      // has no next one and ends at its own length.
      d.setSelection(CodeBufferPosition(anchor.line, 0), CodeBufferPosition(p.line + 1, 0));
    } else {
      d.setSelection(CodeBufferPosition(anchor.line, 0), CodeBufferPosition(p.line, d.buffer().lineLength(p.line)));
    }
  }
  // A tick that changed nothing ends without asking for a repaint; with twenty ticks a second that
  // matters.
  const bool changed = d.hasSelection() != had || !(d.selection().anchor == before.anchor) ||
                       !(d.selection().caret == before.caret);
  d.endTransaction(changed ? CodeEditDocument::RepaintAll : 0);
}

// Puts dropped text at a position. Text from elsewhere is inserted with the caret after it; text
// from this editor is moved or copied and ends up selected at its new place.
void CodeEdit::dropText(const CodeBufferPosition &position, const QString &text, bool ownDrag, bool move) {
  if (!document_->checkEditable()) return;
  const CodeBufferPosition p = document_->buffer().lineCount() ? position : CodeBufferPosition();
  if (!ownDrag) {
    document_->beginTransaction(0, 2);
    document_->clearSelection();
    document_->setCaret(p);
    document_->insertText(p, text);
    document_->setCaret(CodeEditDocument::textEnd(p, text));
    document_->endTransaction(0);
    return;
  }
  // Tells the waiting mousePressEvent that this editor has dealt with the drop, so that it neither
  // deletes the text a second time nor clears the new selection.
  draggingSelection_ = false;
  const CodeEditSelection sel = document_->selection();
  const CodeBufferPosition first = sel.first(), last = sel.last();
  // Dropping the selection onto itself, both ends included, changes no text and only clears it.
  if (document_->hasSelection() && first <= p && p <= last) {
    document_->beginTransaction(0, 0);
    document_->clearSelection();
    document_->endTransaction(0);
    return;
  }
  CodeBufferPosition at = p;
  document_->beginTransaction(0, move ? 4 : 5);
  if (move && document_->hasSelection()) {
    // The drop point after the removed text moves up and left with it.
    if (last <= at) {
      // Removing the text shifts what follows. With (2, 3) to (2, 8) removed and a drop at (2,
      // 12), the new column is 3 + (12 - 8) = 7. On a later line only the line number falls, by
      // the breaks removed.
      if (at.line == last.line)
        at = CodeBufferPosition(first.line, first.column + (at.column - last.column));
      else
        at.line -= last.line - first.line;
    }
    document_->deleteSelection();
  }
  document_->clearSelection();
  document_->setCaret(at);
  document_->insertText(at, text);
  const CodeBufferPosition end = CodeEditDocument::textEnd(at, text);
  document_->setSelection(at, end);
  document_->setCaret(end);
  document_->endTransaction(0);
}

void CodeEdit::dragEnterEvent(QDragEnterEvent *e) {
  if (!dragDropEditing_ || !e->mimeData()->hasText()) return e->ignore();
  dropOrigin_ = document_->caret();
  e->acceptProposedAction();
}

void CodeEdit::dragMoveEvent(QDragMoveEvent *e) {
  if (!dragDropEditing_ || !e->mimeData()->hasText()) return e->ignore();
  // On the top line the view follows upwards.
  if (e->position().y() < lineHeight_ && topLine_ > 0) setTopLine(topLine_ - 1);
  e->acceptProposedAction();
  update();
}

void CodeEdit::dragLeaveEvent(QDragLeaveEvent *) { update(); }

void CodeEdit::dropEvent(QDropEvent *e) {
  if (!dragDropEditing_ || !e->mimeData()->hasText()) return e->ignore();
  // Both tests are needed: the flag says that a drag from this editor is under way, and the source
  // says that this drop belongs to it.
  const bool own = draggingSelection_ && e->source() == this;
  const bool move = e->dropAction() == Qt::MoveAction;
  dropText(positionFromPoint(e->position().toPoint()), e->mimeData()->text(), own, move);
  setFocus(Qt::MouseFocusReason);
  e->acceptProposedAction();
}

void CodeEdit::mouseMoveEvent(QMouseEvent *e) {
  // Over the gutter, the scroll bars or past the text the arrow; over the
  // selection, when it may be dragged, the arrow; else as the settings say.
  const QPoint at = e->pos();
  // Any move ends the hiding that typing started, and one of the branches below sets a visible
  // shape.
  cursorHidden_ = false;
  if (at.x() < gutterWidth() || at.x() >= gutterWidth() + textAreaWidth() || at.y() >= textAreaHeight()) {
    setCursor(Qt::ArrowCursor);
  } else if (dragDropEditing_ && !mouseSelecting_ && document_->hasSelection()) {
    const CodeBufferPosition p = positionFromPoint(at);
    const CodeEditSelection sel = document_->selection();
    setCursor(sel.first() <= p && p < sel.last() ? Qt::ArrowCursor : textCursorShape());
  } else {
    setCursor(textCursorShape());
  }
  if (!mouseSelectionMode_ || !(e->buttons() & Qt::LeftButton)) return;
  mousePoint_ = at;
  mouseMoved_ = true;
  // The selection follows at once and does not wait for the next tick.
  mouseTick();
}

void CodeEdit::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  const bool selecting = mouseSelecting_;
  endMouseSelection();
  // A release that did not end a mouse selection, such as one after a chord or a drag, leaves the
  // selection and the clipboard alone.
  if (!selecting || !document_->hasSelection()) return;
  const CodeEditSelection sel = document_->selection();
  if (sel.first() == sel.last()) {
    document_->beginTransaction(0, 0);
    document_->clearSelection();
    document_->endTransaction(0);
  } else if (copyOnMouseSelect_) {
    copySelection(false);
  }
}

void CodeEdit::mouseDoubleClickEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  // In the gutter the second click is one more margin click.
  if (e->position().x() < gutterWidth()) return mousePressEvent(e);
  const CodeBufferPosition p = positionFromPoint(e->pos());
  const QString t = document_->buffer().lineText(p.line);
  // Dragging on after the double click goes by words; a double click on blank space or at the
  // line's end changes this to whole lines.
  int mode = 2;
  document_->beginTransaction(0, 0);
  if (p.column >= t.size() || t[p.column].isSpace()) {
    // Blank space or the line's end: the whole line, then by lines.
    document_->clearSelection();
    document_->setCaret(p);
    const int line = p.line;
    if (line + 1 < document_->lineCount())
      document_->setSelection(CodeBufferPosition(line, 0), CodeBufferPosition(line + 1, 0));
    else
      document_->setSelection(CodeBufferPosition(line, 0), CodeBufferPosition(line, t.size()));
    mode = 3;
  } else if (isWordCharacter(t[p.column])) {
    int a = p.column, b = p.column;
    while (a > 0 && isWordCharacter(t[a - 1])) --a;
    while (b < t.size() && isWordCharacter(t[b])) ++b;
    document_->setSelection(CodeBufferPosition(p.line, a), CodeBufferPosition(p.line, b));
  } else {
    // Neither a blank nor a word character, so just this one character is selected.
    document_->setSelection(p, CodeBufferPosition(p.line, p.column + 1));
  }
  // mouseTick keeps this range selected whichever way the mouse goes afterwards.
  initialRange_ = document_->selection();
  document_->endTransaction(CodeEditDocument::RepaintAll);
  mousePoint_ = e->pos();
  startMouseSelection(mode);
}

void CodeEdit::wheelEvent(QWheelEvent *e) {
  DiagnosticPopup::closePopup();
  // A notch of an ordinary wheel counts as 120 units.
  const int steps = e->angleDelta().y() / 120;
  // Alt turns pages; Control sizes the text when the settings allow it and
  // is otherwise left to the parent.
  if (e->modifiers() & Qt::AltModifier) {
    // With Alt held the turn may be reported as horizontal, so x is used when y is 0.
    const int delta = e->angleDelta().y() ? e->angleDelta().y() : e->angleDelta().x();
    if (delta < 0) pageDown();
    else if (delta > 0) pageUp();
    e->accept();
    return;
  }
  if (e->modifiers() & Qt::ControlModifier) {
    if (!wheelAdjustsFontSize_) return e->ignore();
    const int delta = e->angleDelta().y() ? e->angleDelta().y() : e->angleDelta().x();
    if (delta < 0) decreaseTextSize();
    else if (delta > 0) increaseTextSize();
    e->accept();
    return;
  }
  // One notch is 120 / 40 = 3 columns. A sideways wheel scrolls across without Shift too, and an
  // upright one does so while Shift is held.
  if (e->modifiers() & Qt::ShiftModifier || e->angleDelta().x() != 0)
    setLeftColumn(leftColumn_ - (e->angleDelta().x() ? e->angleDelta().x() : e->angleDelta().y()) / 40);
  else
    setTopLine(topLine_ - steps * QApplication::wheelScrollLines());
  e->accept();
}

// ---- editing commands ------------------------------------------------------------------

int CodeEdit::cutAction_ = 1;
// Same codes as for cutting: 0 nothing, 1 the caret's line, 2 the word at the caret.
int CodeEdit::copyAction_ = 1;
bool CodeEdit::cutBlankLines_ = true;
bool CodeEdit::autoComment_ = true;
bool CodeEdit::autoSurround_ = true;

// Hands out the pending repeat count, at least 1, and clears it. Callers take it once before their
// loop, so the repeated command sees no count of its own. A macro therefore holds each repetition
// as a separate step.
int CodeEdit::takeCount() {
  const int n = qMax(1, count_);
  count_ = 0;
  return n;
}
// Shared by all editors and null until one is set, so its users test it first.
ClipboardRing *CodeEdit::clipboardRing_ = nullptr;

namespace {
// Runs the modal dialogs. Like the file chooser it can be replaced, so that the find and
// go-to-line commands work without a visible dialog.
CodeEdit::DialogRunner &dialogRunner() {
  static CodeEdit::DialogRunner runner = [](QDialog *dialog) { return dialog->exec(); };
  return runner;
}
// For commands without text. The code has to be the one under which playRecording lists the same
// slot, or playback runs something else.
void record(int code) { MacroRecorder::record(code, QString()); }
} // namespace

// The caret moves of the key handler that have no slot of their own.  Each
// records its code (Shift+Up excepted) so that a recording plays it back;
// the codes with a slot run the slot.  False for any other code.
bool CodeEdit::runMove(int code) {
  CodeEditDocument &d = *document_;
  const CodeBufferPosition c = d.caret();
  const int last = qMax(0, d.lineCount() - 1);
  // A page is one line less than the view, so one line of the old page stays visible.
  const int page = qMax(1, visibleLines_ - 1);
  switch (code) {
  case 56: lineUp(); return true;
  case 59: lineDown(); return true;
  case 64: lineEnd(); return true;
  case 77: documentStart(); return true;
  case 80: documentEnd(); return true;
  case 57:
    moveVertically(-1, true);
    return true;
  case 60:
    record(code);
    moveVertically(1, true);
    return true;
  case 73:
  case 74:
    record(code);
    // The view scrolls first and the caret moves by the same number of lines, so it keeps its row
    // on the screen, except near the ends of the document.
    setTopLine(topLine_ - page);
    moveVertically(-page, code == 74);
    return true;
  case 75:
  case 76:
    record(code);
    setTopLine(topLine_ + page);
    moveVertically(page, code == 76);
    return true;
  default:
    break;
  }
  // The codes above this point are vertical moves or slots of their own. Those below choose a
  // column themselves, so the one remembered for vertical moves is dropped.
  wantedColumn_ = -1;
  switch (code) {
  case 53:
  case 55:
    record(code);
    moveHorizontally(code == 55, true, true);
    return true;
  case 62:
  case 63: {
    record(code);
    // First to the first non-blank, then to column 0.
    const QString t = d.buffer().lineText(c.line);
    int first = 0;
    while (first < t.size() && t[first].isSpace()) ++first;
    // Home switches between two places: on a line indented by 4, a caret at column 10 goes to 4,
    // then to 0, then to 4 again.
    moveCaret(CodeBufferPosition(c.line, c.column == first ? 0 : first), code == 63);
    return true;
  }
  case 65:
    record(code);
    moveCaret(CodeBufferPosition(c.line, d.buffer().lineLength(c.line)), true);
    return true;
  case 78:
    record(code);
    moveCaret(CodeBufferPosition(0, 0), true, CodeEditDocument::CentreJump);
    return true;
  case 79:
    record(code);
    moveCaret(CodeBufferPosition(last, d.buffer().lineLength(last)), true, CodeEditDocument::CentreJump);
    return true;
  default:
    return false;
  }
}

CodeEdit::DialogRunner CodeEdit::setDialogRunner(DialogRunner runner) {
  DialogRunner previous = dialogRunner();
  dialogRunner() = std::move(runner);
  return previous;
}

EnvironmentSettings *CodeEdit::findSettings() { return EnvironmentSettings::instance(); }

void CodeEdit::undo() {
  record(41);
  document_->undo();
}
void CodeEdit::redo() {
  record(42);
  document_->redo();
}
void CodeEdit::undoAll() {
  record(43);
  document_->undoAll();
}
void CodeEdit::redoAll() {
  record(44);
  document_->redoAll();
}

void CodeEdit::selectAll() {
  const int last = qMax(0, document_->lineCount() - 1);
  // The caret ends up at the end of the document, and without this flag the view would jump there.
  document_->beginTransaction(CodeEditDocument::NoFollowCaret, 0);
  document_->setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(last, document_->buffer().lineLength(last)));
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEdit::selectLine() {
  const int line = document_->caret().line;
  document_->beginTransaction(0, 0);
  document_->setSelection(CodeBufferPosition(line, 0), CodeBufferPosition(line + 1, 0));
  // The last line has no following line to end at, so the first range is replaced by one that ends
  // with the text.
  if (line + 1 >= document_->lineCount())
    document_->setSelection(CodeBufferPosition(line, 0), CodeBufferPosition(line, document_->buffer().lineLength(line)));
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEdit::selectWord() {
  document_->beginTransaction(0, 0);
  commands_.selectWordAt(true);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

// ---- movement ----------------------------------------------------------------------------

void CodeEdit::moveHorizontally(bool right, bool word, bool extend) {
  CodeEditDocument &d = *document_;
  const CodeBufferPosition c = d.caret();
  const int last = qMax(0, d.lineCount() - 1);
  // A plain arrow key with a selection goes to that side of it and no further.
  if (!extend && !word && d.hasSelection())
    return moveCaret(right ? d.selection().last() : d.selection().first(), false);
  if (!word) {
    // In virtual space the caret goes on past the line end without wrapping.
    if (right && d.virtualSpace() && c.column >= d.buffer().lineLength(c.line))
      return moveCaret(CodeBufferPosition(c.line, c.column + 1), extend);
    // At the very end of the document there is no next position. The call with the old place is
    // still made, so an extending move passes through the selection code like any other.
    if (right && c.column >= d.buffer().lineLength(c.line) && c.line >= last) return moveCaret(c, extend);
    return moveCaret(right ? d.buffer().nextPosition(c, true) : d.buffer().previousPosition(c, true), extend);
  }
  // Word moves: a word is a run of letters, digits and '_'; the rest is
  // white space or "other" characters.
  auto isWord = [](QChar ch) { return CodeEditCommands::isWordCharacter(ch); };
  CodeBufferPosition p = c;
  if (right) {
    QString t = d.buffer().lineText(p.line);
    // The rest goes right to the start of the next word: in "foo  bar" the caret goes from 0 over
    // the word to 3 and over the blanks to 5.
    if (p.column >= t.size()) {
      // From the end of a line to the first non-blank of the next one.
      if (p.line >= last) return;
      p = CodeBufferPosition(p.line + 1, 0);
      t = d.buffer().lineText(p.line);
      while (p.column < t.size() && t[p.column].isSpace()) ++p.column;
    } else if (isWord(t[p.column])) {
      while (p.column < t.size() && isWord(t[p.column])) ++p.column;
      while (p.column < t.size() && t[p.column].isSpace()) ++p.column;
    } else if (t[p.column].isSpace()) {
      while (p.column < t.size() && t[p.column].isSpace()) ++p.column;
    } else {
      while (p.column < t.size() && !isWord(t[p.column])) ++p.column;
    }
  } else {
    // From the start of a line the move goes on at the end of the line before, so its last word is
    // passed in the same step.
    if (p.column == 0) {
      if (p.line == 0) return;
      p = CodeBufferPosition(p.line - 1, d.buffer().lineLength(p.line - 1));
    }
    const QString t = d.buffer().lineText(p.line);
    // A caret in virtual space is first brought back to the end of the text, since the loops below
    // read the character before it.
    p.column = qMin(p.column, int(t.size()));
    while (p.column > 0 && t[p.column - 1].isSpace()) --p.column;
    if (p.column > 0 && isWord(t[p.column - 1])) {
      while (p.column > 0 && isWord(t[p.column - 1])) --p.column;
    } else {
      while (p.column > 0 && !isWord(t[p.column - 1])) --p.column;
    }
  }
  moveCaret(p, extend);
}

void CodeEdit::moveVertically(int lines, bool extend) {
  CodeEditDocument &d = *document_;
  const CodeBufferPosition c = d.caret();
  const int last = qMax(0, d.lineCount() - 1);
  // Remembered as a cell column on the first of several vertical moves. From column 30 over a line
  // of 5 characters the caret goes to 5 and on the next long line back to 30.
  if (wantedColumn_ < 0) wantedColumn_ = visualColumn(c.line, c.column);
  const int line = qBound(0, c.line + lines, last);
  const int keep = wantedColumn_;
  moveCaret(CodeBufferPosition(line, columnFromVisual(line, keep)), extend);
  // Written back last, so the column stays as the user chose it even if something in the move has
  // reset it.
  wantedColumn_ = keep;
}

void CodeEdit::charLeft() {
  for (int n = takeCount(); n > 0; --n) {
    record(48);
    moveHorizontally(false, false, false);
  }
}
void CodeEdit::charLeftExtend() {
  record(49);
  moveHorizontally(false, false, true);
}
void CodeEdit::charRight() {
  for (int n = takeCount(); n > 0; --n) {
    record(50);
    moveHorizontally(true, false, false);
  }
}
void CodeEdit::charRightExtend() {
  record(51);
  moveHorizontally(true, false, true);
}
void CodeEdit::wordLeft() {
  record(52);
  moveHorizontally(false, true, false);
}
void CodeEdit::wordRight() {
  record(54);
  moveHorizontally(true, true, false);
}
void CodeEdit::lineUp() {
  record(56);
  moveVertically(-1, false);
}
void CodeEdit::lineDown() {
  record(59);
  moveVertically(1, false);
}
// Moves five lines in the direction given by the sign of the argument. A selection first collapses
// to the end that lies that way, so the distance counts from there.
void CodeEdit::moveChunk(int lines) {
  CodeEditDocument &d = *document_;
  if (d.hasSelection()) {
    const CodeEditSelection sel = d.selection();
    const CodeBufferPosition a = sel.anchor, b = sel.caret;
    const CodeBufferPosition to = lines < 0 ? (a < b ? a : b) : (a < b ? b : a);
    d.beginTransaction(0, 0);
    d.clearSelection();
    d.setCaret(to);
    d.endTransaction(CodeEditDocument::RepaintAll);
    wantedColumn_ = -1;
  }
  for (int i = 0; i < 5; ++i) moveVertically(lines < 0 ? -1 : 1, false);
}
void CodeEdit::lineUpChunk() {
  record(58);
  moveChunk(-5);
}
void CodeEdit::lineDownChunk() {
  record(61);
  moveChunk(5);
}
// Clamps the line, because a short document can end above the bottom row, and puts the caret on
// the first character that is not blank.
void CodeEdit::moveToWindowLine(int line, bool extend) {
  const int last = qMax(0, document_->lineCount() - 1);
  line = qBound(0, line, last);
  const QString t = document_->buffer().lineText(line);
  int first = 0;
  while (first < t.size() && t[first].isSpace()) ++first;
  wantedColumn_ = -1;
  moveCaret(CodeBufferPosition(line, first), extend);
}
void CodeEdit::topOfWindow() {
  record(37);
  moveToWindowLine(topLine_, false);
}
void CodeEdit::topOfWindowExtend() {
  record(38);
  moveToWindowLine(topLine_, true);
}
void CodeEdit::bottomOfWindow() {
  record(39);
  moveToWindowLine(topLine_ + visibleLines_ - 1, false);
}
void CodeEdit::bottomOfWindowExtend() {
  record(40);
  moveToWindowLine(topLine_ + visibleLines_ - 1, true);
}
void CodeEdit::lineEnd() {
  record(64);
  const CodeBufferPosition c = document_->caret();
  moveCaret(CodeBufferPosition(c.line, document_->buffer().lineLength(c.line)), false);
}
void CodeEdit::documentStart() {
  record(77);
  moveCaret(CodeBufferPosition(0, 0), false, CodeEditDocument::CentreJump);
}
void CodeEdit::documentEnd() {
  record(80);
  const int last = qMax(0, document_->lineCount() - 1);
  moveCaret(CodeBufferPosition(last, document_->buffer().lineLength(last)), false, CodeEditDocument::CentreJump);
}

// One column left or right on the caret's line, never onto another line; a
// selection collapses to its start or end first and the move stops there.
void CodeEdit::moveColumnNoWrap(bool right) {
  CodeEditDocument &d = *document_;
  wantedColumn_ = -1;
  if (d.hasSelection()) return moveCaret(right ? d.selection().last() : d.selection().first(), false);
  const CodeBufferPosition c = d.caret();
  int column = c.column;
  if (right) {
    const int end = d.buffer().lineLength(c.line);
    // In virtual space the column simply grows. Otherwise it stops at the end of the line, and a
    // caret already past that end stays where it is.
    if (d.virtualSpace()) ++column;
    else column = qMin(column + 1, qMax(end, column));
  } else {
    column = qMax(0, column - 1);
  }
  moveCaret(CodeBufferPosition(c.line, column), false);
}
void CodeEdit::charLeftNoWrap() {
  for (int n = takeCount(); n > 0; --n) {
    record(48);
    moveColumnNoWrap(false);
  }
}
void CodeEdit::charRightNoWrap() {
  for (int n = takeCount(); n > 0; --n) {
    record(50);
    moveColumnNoWrap(true);
  }
}

// Where wordLeftEnd() goes: from the caret (from the end of the previous
// line at column 0), left over the word or the run of other characters
// before it and the white space before that, onto the last character
// passed.  The caret itself at (0, 0).
CodeBufferPosition CodeEdit::wordLeftEndTarget() const {
  const CodeEditDocument &d = *document_;
  CodeBufferPosition c = d.caret();
  if (c.column == 0) {
    if (c.line == 0) return c;
    c = CodeBufferPosition(c.line - 1, d.buffer().lineLength(c.line - 1));
  }
  const QString t = d.buffer().lineText(c.line);
  int stop = qMin(c.column, int(t.size()));
  auto word = [&t](int i) { return CodeEditCommands::isWordCharacter(t[i]); };
  auto space = [&t](int i) { return t[i].isSpace(); };
  if (stop > 0) {
    if (word(stop - 1)) {
      while (stop > 0 && word(stop - 1)) --stop;
      while (stop > 0 && space(stop - 1)) --stop;
    } else if (space(stop - 1)) {
      while (stop > 0 && space(stop - 1)) --stop;
    } else {
      while (stop > 0 && !word(stop - 1) && !space(stop - 1)) --stop;
      if (stop > 0 && space(stop - 1))
        while (stop > 0 && space(stop - 1)) --stop;
    }
  }
  // In "foo bar" with the caret at 7 the loops go back to 4 and over the blank to 3, and one less
  // is 2, the place before the last letter of "foo".
  return CodeBufferPosition(c.line, qMax(0, stop - 1));
}
void CodeEdit::wordLeftEnd() {
  record(52);
  wantedColumn_ = -1;
  const CodeBufferPosition to = wordLeftEndTarget();
  if (to != document_->caret() || document_->hasSelection()) moveCaret(to, false);
}
void CodeEdit::wordLeftEndExtend() {
  record(52);
  wantedColumn_ = -1;
  const CodeBufferPosition to = wordLeftEndTarget();
  if (to != document_->caret()) moveCaret(to, true);
}
// The right-hand word-end moves are wordRight()'s move; like it they record
// wordRight()'s code, so playback moves without extending.
void CodeEdit::wordRightEnd() {
  record(54);
  moveHorizontally(true, true, false);
}
void CodeEdit::wordRightEndExtend() {
  record(54);
  moveHorizontally(true, true, true);
}
// Records nothing, and lineNextEnd depends on that when it uses this as a part of its own step.
void CodeEdit::lineStart() {
  wantedColumn_ = -1;
  moveCaret(CodeBufferPosition(document_->caret().line, 0), false);
}
void CodeEdit::lineStartFirstNonSpace() {
  wantedColumn_ = -1;
  const int line = document_->caret().line;
  const QString t = document_->buffer().lineText(line);
  int first = 0;
  while (first < t.size() && t[first].isSpace()) ++first;
  moveCaret(CodeBufferPosition(line, first), false);
}
void CodeEdit::textStart() {
  CodeEditDocument &d = *document_;
  wantedColumn_ = -1;
  const int line = d.caret().line;
  const QString t = d.buffer().lineText(line);
  int first = 0;
  while (first < t.size() && t[first].isSpace()) ++first;
  // A line of blanks has no first character, so the caret goes to column 0. lineStartFirstNonSpace
  // goes to the end of such a line instead.
  if (first == t.size()) first = 0;
  d.beginTransaction(0, 0);
  d.setCaret(CodeBufferPosition(line, first));
  d.endTransaction(CodeEditDocument::RepaintAll);
}
void CodeEdit::lineNextEnd() {
  // One recorded step: the moves inside record nothing of their own, so
  // that playback does not move twice.
  record(68);
  lineStart();
  moveVertically(1, false);
  const int line = document_->caret().line;
  const QString t = document_->buffer().lineText(line);
  // On a blank line the caret stays at the start; otherwise it goes to the end of the text.
  if (!t.trimmed().isEmpty()) moveCaret(CodeBufferPosition(line, int(t.size())), false);
}
// Brings a caret out of virtual space back to the end of its line, without touching the selection
// itself.
void CodeEdit::limitCursor() {
  CodeEditDocument &d = *document_;
  const CodeBufferPosition c = d.caret();
  const int end = d.buffer().lineLength(c.line);
  if (c.column <= end) return;
  d.beginTransaction(0, 0);
  d.setCaret(CodeBufferPosition(c.line, end));
  d.endTransaction(CodeEditDocument::RepaintAll);
}
void CodeEdit::downLine() {
  CodeEditDocument &d = *document_;
  const CodeBufferPosition c = d.caret();
  const int last = qMax(0, d.lineCount() - 1);
  // Line and column are limited to text that exists. With virtual space on, places beyond the line
  // end are allowed and the caret stays.
  const int line = qBound(0, c.line, last);
  const CodeBufferPosition to(line, qBound(0, c.column, d.buffer().lineLength(line)));
  if (to == c || d.virtualSpace()) return;
  d.beginTransaction(0, 0);
  d.setCaret(to);
  d.endTransaction(CodeEditDocument::RepaintAll);
}
void CodeEdit::swapAnchors() {
  CodeEditDocument &d = *document_;
  if (!d.hasSelection()) return;
  const CodeEditSelection sel = d.selection();
  d.beginTransaction(0, 0);
  // The same text stays selected, but the caret changes to the other end, so the next extending
  // move grows or shrinks that side.
  d.setSelection(sel.caret, sel.anchor);
  d.endTransaction(CodeEditDocument::RepaintAll);
}

// ---- deletion and lines -------------------------------------------------------------------

void CodeEdit::enter() {
  record(45);
  commands_.enter(overwrite_);
}

void CodeEdit::breakLine() {
  record(46);
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  d.beginTransaction(0, CodeEditTransaction::LineTyping);
  d.deleteSelection();
  const CodeBufferPosition at = d.caret();
  d.insertText(at, QStringLiteral("\n"));
  // The caret goes back before the new break, so the rest of the line moves down while the caret
  // stays. This is the difference from enter.
  d.setCaret(at);
  d.endTransaction(0);
}

void CodeEdit::deleteBack() {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  record(7);
  if (d.hasSelection()) return d.deleteSelection();
  const CodeBufferPosition c = d.caret();
  if (c.line == 0 && c.column == 0) return;
  d.beginTransaction(0, CodeEditTransaction::Delete);
  // A caret past the end of the line stands on cells without text; they are filled first so that
  // there is a character to delete.
  commands_.fillVirtualSpace(c);
  // At column 0 the previous position is the end of the line before, so the deletion joins the two
  // lines.
  const CodeBufferPosition from = d.buffer().previousPosition(c, true);
  d.deleteText(from, c);
  d.setCaret(from);
  d.endTransaction(0);
}

void CodeEdit::deleteForward() {
  // A selection is removed by the first round, and each further round takes one character: a count
  // of 3 deletes the selection and two characters after it. The recording is done in each round,
  // not here.
  for (int n = takeCount(); n > 0; --n) deleteForwardOnce();
}

void CodeEdit::deleteForwardOnce() {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  record(8);
  if (d.hasSelection()) return d.deleteSelection();
  const CodeBufferPosition c = d.caret();
  // At the end of the last line there is nothing after the caret; at the end of any other line the
  // break is deleted.
  if (c.line >= d.lineCount() - 1 && c.column >= d.buffer().lineLength(c.line)) return;
  d.beginTransaction(0, CodeEditTransaction::Delete);
  commands_.fillVirtualSpace(c);
  const CodeBufferPosition to = d.buffer().nextPosition(c, true);
  d.deleteText(c, to);
  d.setCaret(c);
  d.endTransaction(0);
}

void CodeEdit::deleteWordLeft() {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable() || d.caret() == CodeBufferPosition(0, 0)) return;
  record(9);
  d.beginTransaction(0, CodeEditTransaction::Delete);
  d.deleteSelection();
  const CodeBufferPosition c = d.caret();
  // The word move itself selects the part to delete, so this key removes what wordLeft would pass
  // over. The inner transactions belong to the one opened above and undo as one step.
  moveHorizontally(false, true, true);
  if (!d.hasSelection()) d.setSelection(c, d.caret());
  d.deleteSelection();
  d.clearSelection();
  d.endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEdit::deleteWordRight() {
  CodeEditDocument &d = *document_;
  const int last = qMax(0, d.lineCount() - 1);
  // Nothing lies to the right of the document's end, and leaving early keeps the key out of the
  // recording.
  if (!d.checkEditable() || (d.caret().line >= last && d.caret().column >= d.buffer().lineLength(last))) return;
  record(10);
  d.beginTransaction(0, CodeEditTransaction::Delete);
  d.deleteSelection();
  const CodeBufferPosition c = d.caret();
  // Removes what wordRight would pass over, which includes the blanks after the word.
  moveHorizontally(true, true, true);
  if (!d.hasSelection()) d.setSelection(c, d.caret());
  d.deleteSelection();
  d.clearSelection();
  d.endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEdit::deleteLine() {
  for (int n = takeCount(); n > 0; --n) {
    record(105);
    commands_.deleteLine();
  }
}
void CodeEdit::deleteWord() {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  record(106);
  d.beginTransaction(0, CodeEditTransaction::Delete);
  if (commands_.selectWordAt(true) && d.hasSelection()) d.deleteSelection();
  d.clearSelection();
  d.endTransaction(CodeEditDocument::RepaintAll);
}
void CodeEdit::deleteStartOfLine() {
  record(107);
  commands_.deleteStartOfLine();
}
void CodeEdit::deleteEndOfLine() {
  record(108);
  commands_.deleteEndOfLine();
}
void CodeEdit::deleteTrailingWhitespace() { commands_.deleteTrailingWhitespace(); }
void CodeEdit::joinLines() { commands_.joinLines(true); }
void CodeEdit::joinLinesWithoutSpace() { commands_.joinLines(false); }
void CodeEdit::duplicateLine() { commands_.duplicateLine(); }
void CodeEdit::deleteSentence() {
  record(109);
  commands_.deleteSentence();
}
void CodeEdit::transposeWords() {
  record(112);
  commands_.transposeWords();
}
void CodeEdit::transposeLines() {
  record(111);
  commands_.transposeLines();
}
void CodeEdit::insertLineAbove() {
  record(94);
  commands_.insertLineAbove();
}
void CodeEdit::insertLineBelow() {
  record(95);
  commands_.insertLineBelow();
}

// ---- indentation and transforms --------------------------------------------------------------

void CodeEdit::tab() {
  record(84);
  commands_.tab();
}
void CodeEdit::backtab() {
  record(85);
  commands_.backtab();
  update();
}
void CodeEdit::lineIndent() {
  record(66);
  commands_.lineIndent();
}
void CodeEdit::lineOutdent() {
  record(67);
  commands_.lineOutdent();
}
void CodeEdit::insertHardTab() {
  if (!document_->checkEditable()) return;
  document_->beginTransaction(0, CodeEditTransaction::LineTyping);
  document_->deleteSelection();
  document_->insertText(document_->caret(), QStringLiteral("\t"));
  document_->endTransaction(0);
}
void CodeEdit::tabify() { commands_.tabify(); }
void CodeEdit::untabify() { commands_.untabify(); }
void CodeEdit::sortAscending() {
  record(71);
  commands_.sortAscending();
}
void CodeEdit::sortDescending() {
  record(72);
  commands_.sortDescending();
}
void CodeEdit::columnize() { commands_.columnize(); }
void CodeEdit::columnTidy() { commands_.columnTidy(); }
void CodeEdit::tidyDocument() { commands_.tidyDocument(); }
void CodeEdit::alignLeft() {
  record(91);
  commands_.alignLeft();
}
void CodeEdit::alignRight() {
  record(92);
  commands_.alignRight();
}
void CodeEdit::center() {
  record(93);
  commands_.center();
}
void CodeEdit::uppercase() {
  record(88);
  commands_.uppercase();
}
void CodeEdit::lowercase() {
  record(89);
  commands_.lowercase();
}
void CodeEdit::switchcase() {
  record(90);
  commands_.switchcase();
}
void CodeEdit::camelcase() { commands_.camelcase(); }
void CodeEdit::splitcase() { commands_.splitcase(); }
void CodeEdit::commentSelection() {
  record(69);
  commands_.commentSelection();
}
void CodeEdit::uncommentSelection() {
  record(70);
  commands_.uncommentSelection();
}
// The first line of the selection decides for all of them. The call goes through the slots, so a
// recording gets the code for commenting or for uncommenting and playback does not decide anew.
void CodeEdit::swapCommentSelection() {
  int first, end;
  commands_.selectionLineRange(&first, &end);
  if (document_->buffer().lineText(first).trimmed().startsWith(QLatin1String("//"))) uncommentSelection();
  else commentSelection();
}
void CodeEdit::surround(const QString &opening, const QString &closing) {
  // No macro code stands for this command, so it is not run while recording; the recording would
  // lack a step that changed the text.
  if (MacroRecorder::state() == MacroRecorder::Recording) return;
  commands_.surround(opening, closing);
}
void CodeEdit::cast(const QString &type) {
  if (MacroRecorder::state() == MacroRecorder::Recording) return;
  commands_.cast(type);
}
bool CodeEdit::expandTemplate(const CodeTemplateEntry &entry) {
  QString status;
  const bool again = commands_.expandTemplate(entry, &status);
  if (!status.isEmpty()) emit message(status);
  return again;
}

// ---- clipboard ---------------------------------------------------------------------------------

bool CodeEdit::setClipboardText(const QString &text, bool append) {
  QClipboard *clipboard = QApplication::clipboard();
  // Appending joins the texts without a separator and accepts blank text. Whole lines stay
  // separate because the line commands end their text with a break.
  if (append) {
    clipboard->setText(clipboard->text() + text);
    return true;
  }
  // Refuses blank text when the setting says so, which keeps useful clipboard contents. Callers
  // must not delete anything after a false.
  if (!cutBlankLines_ && text.trimmed().isEmpty()) return false;
  clipboard->setText(text);
  return true;
}

// Without a selection the cut setting decides: the whole line, the word at the caret, or nothing.
// After selecting the word the method calls itself and takes the ordinary path.
void CodeEdit::cutSelection(bool append) {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  if (!d.hasSelection()) {
    if (cutAction_ == 1) return lineCut(append);
    if (cutAction_ == 2 && commands_.selectWordAt(true)) return cutSelection(append);
    return;
  }
  // Blank text that may not go to the clipboard is not cut either.
  const QString text = d.selectedText();
  if (!setClipboardText(text, append)) return;
  d.beginTransaction(0, CodeEditTransaction::Cut);
  d.materializePosition(d.caret());
  emit textCut(text);
  d.deleteSelection();
  d.endTransaction(CodeEditDocument::ClearSelection | CodeEditDocument::RepaintAll);
  emit message(QStringLiteral("Selection cut to clipboard"));
}

// Grows the selection to whole lines. From (3, 4) to (5, 2) it becomes (3, 0) to (6, 0); an end
// already at column 0 stays, so the line it touches is not drawn in. At the end of the document
// the selection ends with the text.
void CodeEdit::extendSelectionToLines() {
  CodeEditDocument &d = *document_;
  const CodeEditSelection s = d.selection();
  CodeBufferPosition first(s.first().line, 0), last = s.last();
  if (last.column != 0) last = CodeBufferPosition(last.line + 1, 0);
  if (last.line >= d.lineCount()) last = CodeBufferPosition(d.lineCount() - 1, d.buffer().lineLength(d.lineCount() - 1));
  d.setSelection(first, last);
}

void CodeEdit::lineCut(bool append) {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  if (d.hasSelection()) {
    extendSelectionToLines();
    return cutSelection(append);
  }
  const int line = d.caret().line;
  // The break is added even for the last line, so that pasting gives back a whole line.
  const QString text = d.buffer().lineText(line) + QLatin1Char('\n');
  if (!setClipboardText(text, append)) return;
  d.beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::Cut);
  emit textCut(text);
  // A line in the middle goes with its own break. The last line goes with the break before it, or
  // an empty line would stay behind. The only line of a document is just emptied.
  if (line + 1 < d.lineCount()) {
    d.deleteText(CodeBufferPosition(line, 0), CodeBufferPosition(line + 1, 0));
  } else if (line > 0) {
    d.deleteText(CodeBufferPosition(line - 1, d.buffer().lineLength(line - 1)),
                 CodeBufferPosition(line, d.buffer().lineLength(line)));
  } else {
    d.deleteText(CodeBufferPosition(0, 0), CodeBufferPosition(0, d.buffer().lineLength(0)));
  }
  // The line after the removed one now has its number, so repeating the command cuts line after
  // line. After the last line the caret goes to the new last one.
  d.setCaret(qMin(line, d.lineCount() - 1), 0);
  d.endTransaction(CodeEditDocument::RepaintAll);
  emit message(append ? QStringLiteral("Line cut and appended to clipboard") : QStringLiteral("Line cut to clipboard"));
}

// Joins the bookmarked lines in document order, each with a break, and lists their numbers if
// asked. The numbers therefore rise, which markedCut needs.
QString CodeEdit::markedLinesText(QList<int> *lines) const {
  QString text;
  for (int i = 0; i < document_->lineCount(); ++i)
    if (document_->buffer().lineFlags(i) & CodeEditBuffer::Bookmarked) {
      text += document_->buffer().lineText(i) + QLatin1Char('\n');
      if (lines) lines->append(i);
    }
  return text;
}

void CodeEdit::markedCut(bool append) {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  QList<int> lines;
  const QString text = markedLinesText(&lines);
  if (lines.isEmpty() || !setClipboardText(text, append)) return;
  d.beginTransaction(0, CodeEditTransaction::Cut);
  d.clearSelection();
  d.setCaret(0, 0);
  for (int k = 0; k < lines.size(); ++k) {
    // k lines above this one are gone already: marks on 2, 5 and 9 are cut at 2, 4 and 7.
    const int line = lines[k] - k;
    // If this is the only line left it is emptied but remains, so its mark is taken off
    // explicitly.
    d.buffer().setLineFlags(line, d.buffer().lineFlags(line) & ~CodeEditBuffer::Bookmarked);
    if (line + 1 < d.lineCount()) d.deleteText(CodeBufferPosition(line, 0), CodeBufferPosition(line + 1, 0));
    else if (line > 0)
      d.deleteText(CodeBufferPosition(line - 1, d.buffer().lineLength(line - 1)),
                   CodeBufferPosition(line, d.buffer().lineLength(line)));
    else d.deleteText(CodeBufferPosition(0, 0), CodeBufferPosition(0, d.buffer().lineLength(0)));
  }
  d.setCaret(0, 0);
  d.endTransaction(CodeEditDocument::RepaintAll);
  emit textCut(text);
  emit message(QStringLiteral("Marked lines cut to clipboard"));
}

void CodeEdit::copySelection(bool append) {
  CodeEditDocument &d = *document_;
  if (!d.hasSelection()) {
    if (copyAction_ == 1) return lineCopy(append);
    if (copyAction_ == 2 && commands_.selectWordAt(true)) return copySelection(append);
    return;
  }
  const QString text = d.selectedText();
  if (!setClipboardText(text, append)) return;
  emit textCopied(text);
  emit message(append ? QStringLiteral("Selection appended to clipboard") : QStringLiteral("Selection copied to clipboard"));
}

// With a selection it is first widened to whole lines, and it stays widened after the copying.
void CodeEdit::lineCopy(bool append) {
  CodeEditDocument &d = *document_;
  if (d.hasSelection()) {
    extendSelectionToLines();
    return copySelection(append);
  }
  const QString text = d.buffer().lineText(d.caret().line) + QLatin1Char('\n');
  if (!setClipboardText(text, append)) return;
  emit textCopied(text);
  emit message(append ? QStringLiteral("Line appended to clipboard") : QStringLiteral("Line copied to clipboard"));
}

void CodeEdit::markedCopy(bool append) {
  const QString text = markedLinesText(nullptr);
  if (text.isEmpty() || !setClipboardText(text, append)) return;
  emit textCopied(text);
  emit message(append ? QStringLiteral("Marked lines appended to clipboard")
                      : QStringLiteral("Marked lines copied to clipboard"));
}

void CodeEdit::cut() {
  record(11);
  cutSelection(false);
}
void CodeEdit::cutAppend() {
  record(12);
  cutSelection(true);
}
void CodeEdit::cutLines() {
  record(13);
  lineCut(false);
}
void CodeEdit::cutLinesAppend() {
  record(14);
  lineCut(true);
}
void CodeEdit::cutMarked() {
  record(15);
  markedCut(false);
}
void CodeEdit::cutMarkedAppend() {
  record(16);
  markedCut(true);
}
void CodeEdit::copy() {
  record(17);
  copySelection(false);
}
void CodeEdit::copyAppend() {
  record(18);
  copySelection(true);
}
void CodeEdit::copyLines() {
  record(19);
  lineCopy(false);
}
void CodeEdit::copyLinesAppend() {
  record(20);
  lineCopy(true);
}
void CodeEdit::copyMarked() {
  record(21);
  markedCopy(false);
}
void CodeEdit::copyMarkedAppend() {
  record(22);
  markedCopy(true);
}

void CodeEdit::pasteText(int code, const QString &given) {
  record(code);
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  QString text = given;
  // The two-character break is replaced first. The other way round, each "\r\n" would turn into
  // two breaks.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  d.beginTransaction(0, CodeEditTransaction::Paste);
  // Replacing the selection and inserting form one step to undo.
  d.deleteSelection();
  if (!text.isEmpty()) d.insertText(d.caret(), text);
  d.endTransaction(CodeEditDocument::RepaintAll);
  if (!text.isEmpty()) emit message(QStringLiteral("Inserted from the clipboard"));
}

void CodeEdit::paste() {
  for (int n = takeCount(); n > 0; --n) {
    const QString t = QApplication::clipboard()->text();
    // The command is still recorded once, so a macro made with an empty clipboard pastes whatever
    // is there when it is played. The remaining repetitions are given up.
    if (t.isEmpty()) {
      record(30);
      return;
    }
    pasteText(30, t);
  }
}
void CodeEdit::pasteAsString() { pasteText(31, makeString(QApplication::clipboard()->text())); }
void CodeEdit::pasteAsComment() { pasteText(32, makeComment(QApplication::clipboard()->text())); }
void CodeEdit::pasteAsHTML() { pasteText(33, makeHTML(QApplication::clipboard()->text())); }

void CodeEdit::pasteAll() {
  record(34);
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  const QString text = clipboardRing_ ? clipboardRing_->ringText() : QString();
  d.beginTransaction(0, CodeEditTransaction::Paste);
  d.deleteSelection();
  if (!text.isEmpty()) d.insertText(d.caret(), text);
  d.endTransaction(CodeEditDocument::RepaintAll);
  if (!text.isEmpty()) emit message(QStringLiteral("Inserted from the clipboard ring"));
}

void CodeEdit::convertToString() {
  record(35);
  commands_.convertToString();
}
void CodeEdit::convertToHTML() {
  record(36);
  commands_.convertToHTML();
}

void CodeEdit::cycleClipboardRing() {
  CodeEditDocument &d = *document_;
  if (!clipboardRing_ || !d.checkEditable()) return;
  d.beginTransaction(0, CodeEditTransaction::Paste);
  QString t = clipboardRing_->currentItemText();
  // If the selection is the current item, it comes from the call before, and the previous item
  // takes its place. Calling it again and again thus walks through the ring; with any other
  // selection the current item is inserted.
  if (d.hasSelection() && d.selectedText() == t) {
    d.deleteSelection();
    clipboardRing_->selectPreviousItem();
    t = clipboardRing_->currentItemText();
  }
  d.deleteSelection();
  const CodeBufferPosition p = d.caret();
  if (!t.isEmpty()) d.insertText(p, t);
  QApplication::clipboard()->setText(t);
  // Selecting the inserted text is what lets the next call recognise it.
  d.setSelection(p, d.caret());
  d.endTransaction(CodeEditDocument::RepaintAll);
}

// Differs from pasteText in three ways: the selection is not deleted first, nothing is recorded
// and no message is sent.
void CodeEdit::insertAsPaste(const QString &given) {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  QString text = given;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  d.beginTransaction(0, CodeEditTransaction::Paste);
  d.insertText(d.caret(), text);
  d.endTransaction(CodeEditDocument::RepaintAll);
}

// ---- find --------------------------------------------------------------------------------------

bool CodeEdit::find(CodeBufferPosition position, const QString &text, const FindParameters &params) {
  const bool found = search_.find(position, text, params);
  if (found) ensureCaretVisible(true);
  update();
  return found;
}

void CodeEdit::find() {
  // The incremental find opens with Control held; the menu opens the dialog.
  if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) findIncremental();
  else findDialog();
}

void CodeEdit::findIncremental() {
  if (MacroRecorder::state() == MacroRecorder::Recording) return;
  auto *popup = new CodeEditFindIncrementalDialog(this, this, QStringLiteral("find-incremental"),
                                                  Qt::Popup | Qt::FramelessWindowHint);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->move(mapToGlobal(QPoint(width() - 380, 0)));
  popup->setFixedWidth(350);
  // The popup starts with the word at the caret, which is selected so that the user sees what it
  // searches for. A selection over several lines is not taken as search text.
  if (!document_->hasSelection()) commands_.selectWordAt(true);
  const bool multiLine = document_->hasSelection() && document_->selection().first().line != document_->selection().last().line;
  if (!multiLine) {
    const QString text = commands_.selectionOrWordAtCaret();
    if (!text.isEmpty()) popup->setText(text);
  }
  popup->show();
  popup->setFocus();
  update();
}

// Read from the settings at each use, so changes the find dialog stored there apply to the next
// search. Without settings the defaults are used.
static FindParameters currentFindParameters() {
  EnvironmentSettings *settings = CodeEdit::findSettings();
  return settings ? editorFindParameters(*settings) : FindParameters();
}

void CodeEdit::findNext() {
  FindParameters p = currentFindParameters();
  // Direction, status, wrapping and exact start are this command's own business and are set
  // afresh. The other stored options, such as case, stay as the user left them.
  p.flags &= ~(FindParameters::Backwards | FindParameters::ShowStatus | FindParameters::Wrap | FindParameters::ExactStart);
  p.flags |= FindParameters::ShowStatus | FindParameters::Wrap;
  // The outer transaction lets the jump centre the found line if it lies far outside the view.
  document_->beginTransaction(CodeEditDocument::CentreJump, 0);
  find(document_->caret(), p.findText, p);
  document_->endTransaction(0);
}

void CodeEdit::findPrev() {
  FindParameters p = currentFindParameters();
  p.flags &= ~(FindParameters::Backwards | FindParameters::ShowStatus | FindParameters::Wrap | FindParameters::ExactStart);
  p.flags |= FindParameters::ShowStatus | FindParameters::Wrap | FindParameters::Backwards;
  document_->beginTransaction(CodeEditDocument::CentreJump, 0);
  find(document_->caret(), p.findText, p);
  document_->endTransaction(0);
}

// Searches for the selected text itself, with case, instead of the stored search text. Without a
// selection the word at the caret is selected first, and if there is none nothing happens.
static void findSelected(CodeEdit *edit, bool backwards) {
  CodeEditDocument &d = *edit->document();
  if (!d.hasSelection()) edit->commands().selectWordAt(true);
  if (!d.hasSelection()) return;
  const QString text = d.selectedText();
  FindParameters p;
  p.flags = FindParameters::MatchCase | FindParameters::ShowStatus | FindParameters::Wrap |
            (backwards ? FindParameters::Backwards : 0);
  d.beginTransaction(CodeEditDocument::CentreJump, 0);
  edit->find(d.caret(), text, p);
  d.endTransaction(0);
  if (EnvironmentSettings *settings = CodeEdit::findSettings())
    addHistoryEntry(*settings, QStringLiteral("Text Editor/Find/History"), text, false);
}

void CodeEdit::findNextSelected() { findSelected(this, false); }
void CodeEdit::findPrevSelected() { findSelected(this, true); }

void CodeEdit::replaceNext() {
  search_.replaceNext(currentFindParameters());
  ensureCaretVisible(true);
  update();
}

void CodeEdit::replaceAll() { replaceAll(currentFindParameters()); }

void CodeEdit::replaceAll(const FindParameters &params) {
  // findDialog_ is set only while the dialog runs, so its option to stay inside the selection has
  // no effect on a replacement started from elsewhere.
  if (findDialog_ && findDialog_->replaceInSelection() && document_->hasSelection()) {
    const CodeEditSelection s = document_->selection();
    search_.replaceAll(params, s.first(), s.last(), true);
  } else {
    search_.replaceAll(params);
  }
  update();
}

void CodeEdit::markAll() { markAll(currentFindParameters()); }

void CodeEdit::markAll(const FindParameters &params) {
  if (findDialog_ && findDialog_->replaceInSelection() && document_->hasSelection()) {
    const CodeEditSelection s = document_->selection();
    search_.markAll(params, s.first(), s.last());
  } else {
    search_.markAll(params);
  }
  update();
}

void CodeEdit::markAllSelected() {
  CodeEditDocument &d = *document_;
  // A selection within one line is marked wherever its text occurs, inside words too. Otherwise
  // the text from commands_ is marked as whole words only.
  const bool selection = d.hasSelection() && d.selection().first().line == d.selection().last().line &&
                         !d.selectedText().isEmpty();
  FindParameters p;
  p.findText = selection ? d.selectedText() : commands_.selectionOrWordAtCaret();
  if (p.findText.isEmpty()) return;
  p.flags = selection ? FindParameters::MatchCase : FindParameters::WholeWord | FindParameters::MatchCase;
  search_.markAll(p);
  update();
}

void CodeEdit::findDialog() { runFindDialog(false); }
void CodeEdit::replace() { runFindDialog(true); }

void CodeEdit::runFindDialog(bool replaceMode) {
  auto *dialog = new CodeEditFindDialog(this, replaceMode, this);
  findDialog_ = dialog;
  dialog->resize(dialog->sizeHint());
  connect(dialog, &CodeEditFindDialog::findNext, this, qOverload<>(&CodeEdit::findNext));
  connect(dialog, &CodeEditFindDialog::findPrev, this, &CodeEdit::findPrev);
  connect(dialog, &CodeEditFindDialog::replace, this, &CodeEdit::replaceNext);
  connect(dialog, &CodeEditFindDialog::markAll, this, qOverload<>(&CodeEdit::markAll));
  connect(dialog, &CodeEditFindDialog::replaceAll, this, qOverload<>(&CodeEdit::replaceAll));
  // Returns when the dialog is closed. Until then its signals drive the slots connected above, so
  // find and replace work while it is open.
  dialogRunner()(dialog);
  // Cleared before the deletion, so that replaceAll and markAll do not ask a dialog that is gone.
  findDialog_ = nullptr;
  delete dialog;
}

// ---- bookmarks and jumps ---------------------------------------------------------------------------

void CodeEdit::bookmarkToggle() {
  // Used when there are no settings, no such option, or a value that is not a number.
  int fill = 1;
  if (EnvironmentSettings *settings = findSettings())
    if (const EnvironmentPropertyValue *v = settings->option(QStringLiteral("Environment/Bookmark Default Fill"))) {
      bool ok = false;
      const int n = settings->value(v).toInt(&ok);
      if (ok) fill = n;
    }
  bookmarkToggle(fill);
}
void CodeEdit::bookmarkToggle(int fill) {
  const int line = document_->caret().line;
  commands_.bookmarkToggle(fill);
  update();
  // The line is noted before the command, and the signal tells the new state: the colour if the
  // line is marked now, 0 if the mark was removed.
  emit bookmarkToggled(line, commands_.isBookmarked(line) ? fill : 0);
}
void CodeEdit::bookmarkNext() {
  commands_.bookmarkNext();
  ensureCaretVisible(true);
}
void CodeEdit::bookmarkPrev() {
  commands_.bookmarkPrev();
  ensureCaretVisible(true);
}
void CodeEdit::bookmarkFirst() {
  commands_.bookmarkFirst();
  ensureCaretVisible(true);
}
void CodeEdit::bookmarkLast() {
  commands_.bookmarkLast();
  ensureCaretVisible(true);
}
void CodeEdit::bookmarkClearAll() { commands_.bookmarkClearAll(); }

void CodeEdit::gotoLine() {
  QInputDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Go To Line"));
  dialog.setLabelText(QStringLiteral("Enter line number"));
  dialog.setInputMode(QInputDialog::IntInput);
  dialog.setIntRange(1, document_->lineCount() + 1);
  dialog.setIntStep(1);
  dialog.setIntValue(document_->caret().line + 1);
  if (dialogRunner()(&dialog) == QDialog::Accepted) gotoLine(dialog.intValue(), -1);
}
void CodeEdit::gotoLine(int line) { gotoLine(line, -1); }
void CodeEdit::checkSyntax() {
  if (!syntaxChecker_) return;
  QString message;
  int line = 0, column = 0;
  // Line and column come back counted from 1. With no checker set the command does nothing.
  if (syntaxChecker_->check(document_->text(), &message, &line, &column, 0)) {
    emit this->message(QStringLiteral("No syntax errors detected"));
    return;
  }
  emit error(QStringLiteral("Syntax error: %1").arg(message));
  gotoLine(line, -1);
  const int at = qMax(0, line - 1);
  if (at < document_->lineCount()) {
    document_->beginTransaction(0, 0);
    document_->clearSelection();
    // gotoLine above takes care of the line; this sets the exact column, limited to the line's
    // length. The caret step is skipped for a line beyond the end of the document.
    document_->setCaret(CodeBufferPosition(at, qBound(0, column - 1, document_->buffer().lineLength(at))));
    document_->endTransaction(CodeEditDocument::RepaintAll);
    ensureCaretVisible(true);
  }
}
void CodeEdit::gotoLine(int line, int column) {
  commands_.gotoLine(line, column);
  ensureCaretVisible(true);
}
void CodeEdit::gotoLine(int line, const QString &text) {
  QString highlight;
  commands_.gotoLine(line, text, &highlight);
  // The highlight is shared, so all editors show it at their next paint. An empty result leaves
  // the one from the last search in place.
  if (!highlight.isEmpty()) findHighlight() = makeFindRegExp(highlight, false, true);
  ensureCaretVisible(true);
  update();
}
void CodeEdit::gotoLine(int line, int column, const QString &text) {
  QString highlight;
  commands_.gotoLine(line, column, text, &highlight);
  if (!highlight.isEmpty()) findHighlight() = makeFindRegExp(highlight, false, true);
  ensureCaretVisible(true);
  update();
}
void CodeEdit::putCursorOn(int column, const QString &findText) {
  const int line = document_->caret().line;
  // A caret line outside the document counts as empty, which holds the column at 0.
  const int length = line < document_->lineCount() ? document_->buffer().lineLength(line) : 0;
  document_->beginTransaction(CodeEditDocument::ClearSelection | CodeEditDocument::CentreJump, 0);
  document_->setCaret(line, qBound(0, column, length));
  document_->endTransaction(CodeEditDocument::RepaintAll);
  if (!findText.isEmpty()) {
    findHighlight() = makeFindRegExp(findText, false, true);
    if (EnvironmentSettings *settings = findSettings())
      addHistoryEntry(*settings, QStringLiteral("Text Editor/Find/History"), findText, false);
  }
  ensureCaretVisible(true);
  update();
}
void CodeEdit::gotoLineAndSelect(int line, const QString &text) {
  commands_.gotoLineAndSelect(line, text);
  ensureCaretVisible(true);
}

// ---- keystroke playback ---------------------------------------------------------------------------

void CodeEdit::playRecording() {
  // Playing while recording would record the played keys again, and playing while playing could go
  // round without end.
  if (MacroRecorder::state() != MacroRecorder::Idle) return;
  typedef void (CodeEdit::*Slot)();
  // Code to slot, built once. Each code has to agree with the one the slot passes to record. The
  // other moves are found by runMove, and typed text has code 125.
  static const QHash<int, Slot> table = {
      {7, &CodeEdit::deleteBack},        {8, &CodeEdit::deleteForward},      {9, &CodeEdit::deleteWordLeft},
      {10, &CodeEdit::deleteWordRight},  {11, &CodeEdit::cut},               {12, &CodeEdit::cutAppend},
      {13, &CodeEdit::cutLines},         {14, &CodeEdit::cutLinesAppend},    {15, &CodeEdit::cutMarked},
      {16, &CodeEdit::cutMarkedAppend},  {17, &CodeEdit::copy},              {18, &CodeEdit::copyAppend},
      {19, &CodeEdit::copyLines},        {20, &CodeEdit::copyLinesAppend},   {21, &CodeEdit::copyMarked},
      {22, &CodeEdit::copyMarkedAppend}, {30, &CodeEdit::paste},             {31, &CodeEdit::pasteAsString},
      {32, &CodeEdit::pasteAsComment},   {33, &CodeEdit::pasteAsHTML},       {34, &CodeEdit::pasteAll},
      {35, &CodeEdit::convertToString},  {36, &CodeEdit::convertToHTML},     {41, &CodeEdit::undo},
      {42, &CodeEdit::redo},             {43, &CodeEdit::undoAll},           {44, &CodeEdit::redoAll},
      {45, &CodeEdit::enter},            {46, &CodeEdit::breakLine},         {48, &CodeEdit::charLeft},
      {49, &CodeEdit::charLeftExtend},   {50, &CodeEdit::charRight},         {51, &CodeEdit::charRightExtend},
      {52, &CodeEdit::wordLeft},         {54, &CodeEdit::wordRight},         {56, &CodeEdit::lineUp},
      {59, &CodeEdit::lineDown},         {64, &CodeEdit::lineEnd},           {66, &CodeEdit::lineIndent},
      {67, &CodeEdit::lineOutdent},      {69, &CodeEdit::commentSelection},  {70, &CodeEdit::uncommentSelection},
      {71, &CodeEdit::sortAscending},    {72, &CodeEdit::sortDescending},    {77, &CodeEdit::documentStart},
      {37, &CodeEdit::topOfWindow},      {38, &CodeEdit::topOfWindowExtend}, {39, &CodeEdit::bottomOfWindow},
      {40, &CodeEdit::bottomOfWindowExtend}, {58, &CodeEdit::lineUpChunk}, {61, &CodeEdit::lineDownChunk},
      {80, &CodeEdit::documentEnd},      {81, &CodeEdit::selectAll},         {82, &CodeEdit::selectLine},
      {83, &CodeEdit::selectWord},       {84, &CodeEdit::tab},               {85, &CodeEdit::backtab},
      {86, &CodeEdit::tabify},           {87, &CodeEdit::untabify},          {88, &CodeEdit::uppercase},
      {89, &CodeEdit::lowercase},        {90, &CodeEdit::switchcase},        {91, &CodeEdit::alignLeft},
      {92, &CodeEdit::alignRight},       {93, &CodeEdit::center},            {94, &CodeEdit::insertLineAbove},
      {95, &CodeEdit::insertLineBelow},  {102, &CodeEdit::overwriteToggle},  {103, &CodeEdit::matchDelimiter},
      {104, &CodeEdit::matchDelimiterExtend}, {105, &CodeEdit::deleteLine}, {107, &CodeEdit::deleteStartOfLine},
      {108, &CodeEdit::deleteEndOfLine}, {111, &CodeEdit::transposeLines},
      {47, &CodeEdit::downLine},         {68, &CodeEdit::lineNextEnd},       {106, &CodeEdit::deleteWord},
      {109, &CodeEdit::deleteSentence},  {112, &CodeEdit::transposeWords},
      {96, qOverload<>(&CodeEdit::bookmarkToggle)}, {97, &CodeEdit::bookmarkNext}, {98, &CodeEdit::bookmarkPrev},
      {99, &CodeEdit::bookmarkFirst},    {100, &CodeEdit::bookmarkLast},     {101, &CodeEdit::bookmarkClearAll},
  };
  // The recorded steps are fetched once before the loop, and steps with code 0 are passed over.
  const MacroRecorder::Macro macro = MacroRecorder::macro();
  for (const auto &entry : macro) {
    if (entry.first == 0) continue;
    // As in the key handler, only the vertical moves keep the column the
    // caret is heading for.
    static const QSet<int> vertical = {56, 57, 59, 60, 73, 74, 75, 76};
    if (!vertical.contains(entry.first)) wantedColumn_ = -1;
    if (entry.first == 125) {
      // Typed text plays back as typing: it replaces a selection the
      // recorded moves made (and overwrites in the overwrite mode), as the
      // keys did when they were recorded.
      document_->typeText(entry.second, overwrite_);
      continue;
    }
    // Codes outside the table are skipped.
    if (const Slot slot = table.value(entry.first, nullptr)) (this->*slot)();
    else runMove(entry.first);
  }
  update();
}

namespace {
// Empty until setCloseRecorder gives it a function; closeEvent tests for that before calling.
CodeEdit::CloseRecorder &closeRecorder() {
  static CodeEdit::CloseRecorder recorder;
  return recorder;
}
} // namespace

void CodeEdit::setCloseRecorder(CloseRecorder recorder) { closeRecorder() = std::move(recorder); }

Bookmark CodeEdit::currentLocation() const {
  const int line = document_->caret().line;
  // The place counts lines from 1 and gives -1 for the column. The trimmed text of the line goes
  // with it.
  return Bookmark(filePath(), line + 1, -1, document_->buffer().lineText(line).trimmed());
}

void CodeEdit::closeEvent(QCloseEvent *e) {
  QWidget::closeEvent(e);
  // Every way of closing the editor leaves its place in the history.
  if (e->isAccepted() && document_->hasPath() && closeRecorder()) closeRecorder()(this, currentLocation());
}

// A negative answer of maybeSave keeps the editor open. With 0 the document is marked as saved
// before closing, so that it no longer counts as changed; a higher answer closes straight away.
bool CodeEdit::close(bool) {
  const int answer = maybeSave();
  if (answer < 0) return false;
  if (answer == 0) markSaved();
  return QWidget::close();
}

// Says whether a menu or button for a command should be active. The numbers are the macro codes,
// so 11 (cut) falls in 7 to 16 and depends on canEdit, while 17 (copy) is in no range and is on.
// Commands not listed are on.
bool CodeEdit::isCommandEnabled(int command) const {
  auto in = [command](std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto &r : ranges)
      if (command >= r.first && command <= r.second) return true;
    return false;
  };
  // A property the editor does not have counts as true.
  auto flag = [this](const char *name) {
    const QVariant v = property(name);
    return !v.isValid() || v.toBool();
  };
  if (in({{1, 1}, {28, 29}, {118, 121}})) return false;
  if (in({{7, 16}, {30, 30}, {45, 46}, {66, 67}, {69, 72}, {84, 95}, {105, 105}, {108, 109}, {111, 113}, {115, 116}}))
    return canEdit();
  if (command == 41 || command == 43) return document_->canUndo();
  if (command == 42 || command == 44) return document_->canRedo();
  if (command == 122) return flag("isSaved");
  if (command == 123) return flag("canCheckSyntax");
  if (command == 124) return canTidyDocument();
  return true;
}

void CodeEdit::toggleReadOnly()
{
  const QString path = filePath().toString();
  // Works only for a file that exists and holds the current text; with unsaved changes nothing
  // happens.
  if (!isSaved() || !QFileInfo::exists(path))
    return;
  QFile::Permissions permissions = QFile::permissions(path);
  const QFile::Permissions writeBits =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  // The owner's write permission decides which way to go. Locking takes the write permission from
  // everybody, while unlocking gives it back to the owner and the user alone, so a group that
  // could write before does not get it back.
  if (permissions & QFileDevice::WriteOwner)
    permissions &= ~writeBits;
  else
    permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  if (!QFile::setPermissions(path, permissions))
    emit message(QStringLiteral("Cannot change the permissions of %1").arg(path));
  // Asked even after a failure, so the editor shows what the file really allows.
  refreshModState();
  emit finished();
}
