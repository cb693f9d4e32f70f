/*
 * Keeps a listing as document text with two arrays beside it, styles and addresses, indexed by the
 * same row. setListing refills all three, then places the caret, rebuilds the bands and repaints
 * the margin. The highlighter asks for styles by 0-based row, whereas lineAddress, lineAt and the
 * execution line count from 1 and use 0 for none. The margin is a child widget drawn from the
 * text's own block geometry, so it needs its own update when breakpoint states or the execution
 * line change.
 */
#include "DisassemblyView.h"

#include "CodeEditMarks.h"
#include "DisassemblyCodeEditParser.h"
#include "DisassemblyHighlighter.h"
#include "DisassemblyMargin.h"
#include "EditorColorScheme.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace
{
constexpr int iconColumn = 18;
constexpr int addressGap = 6;

// Takes the entry's text colour, even for callers that paint a background with it. The entry must
// be an index the scheme has.
QColor schemeColour(int entry, const QColor &fallback)
{
  const QColor c = EditorColorScheme::current().entries[entry].text;
  return c.isValid() ? c : fallback;
}
} // namespace

DisassemblyView::DisassemblyView(QWidget *parent) : QPlainTextEdit(parent), margin_(new DisassemblyMargin(this))
{
  setReadOnly(true);
  // Read-only, as a code editor is: the caret still moves with the keys,
  // so that its line can be chosen for the listing's commands.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamily(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(9);
  setFont(font);
  // The document becomes the highlighter's parent and deletes it, so no pointer is kept here.
  new DisassemblyHighlighter(document(), [this](int line) { return lineStyles(line); });
  setViewportMargins(marginWidth(), 0, 0, 0);
  // Keeps the margin level with the text: a scroll shifts its pixels by dy, and any other update
  // repaints just the strip of rows concerned.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
    if (dy)
      margin_->scroll(0, dy);
    else
      margin_->update(0, rect.y(), margin_->width(), rect.height());
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &DisassemblyView::updateBands);
}

int DisassemblyView::marginWidth() const
{
  // Icon column, eight digits and a gap: with digits 7 pixels wide, 18 + 56 + 6 = 80.
  return iconColumn + fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + addressGap;
}

void DisassemblyView::resizeEvent(QResizeEvent *event)
{
  QPlainTextEdit::resizeEvent(event);
  // The viewport margins merely reserve the space. The margin widget is in no layout, so it has to
  // be laid over that space at each resize.
  const QRect r = contentsRect();
  margin_->setGeometry(QRect(r.left(), r.top(), marginWidth(), r.height()));
}

// The execution band has one colour with the focus and another without it, so a change of focus
// rebuilds the bands.
void DisassemblyView::focusInEvent(QFocusEvent *event)
{
  QPlainTextEdit::focusInEvent(event);
  updateBands();
}

void DisassemblyView::focusOutEvent(QFocusEvent *event)
{
  QPlainTextEdit::focusOutEvent(event);
  updateBands();
}

// Only records the values; neither the caret nor the bands move. A later setListing replaces the
// line but leaves the address.
void DisassemblyView::setLocation(uint32_t address, int line)
{
  address_ = address;
  located_ = line;
  locationSet_ = true;
}

void DisassemblyView::setListing(const QStringList &lines, const QVector<uint32_t> &addresses, int locatedLine,
                                 int executionLine)
{
  // The colouring decides how a line reads (rules drawn solid) and the
  // style of each of its characters.
  QStringList shown;
  // Filled before setPlainText, because inserting the text makes the highlighter ask for the
  // styles of the new lines.
  styles_.clear();
  for (const QString &line : lines) {
    QVector<int> styles;
    shown << DisassemblyCodeEditParser::displayText(line, &styles);
    styles_ << styles;
  }
  addresses_ = addresses;
  // Makes one address per line: surplus ones are dropped, and missing ones, which resize sets to
  // 0, become noAddress. With 5 lines and 3 addresses, rows 3 and 4 are filled in.
  addresses_.resize(lines.size());
  for (int i = addresses.size(); i < lines.size(); ++i)
    addresses_[i] = noAddress;
  setPlainText(shown.join(QLatin1Char('\n')));
  located_ = locatedLine;
  executionLine_ = executionLine > 0 && executionLine <= lines.size() ? executionLine : 0;
  if (locatedLine > 0) {
    setTextCursor(QTextCursor(document()->findBlockByNumber(locatedLine - 1)));
    centerCursor();
  }
  // Needed even when the caret has not been placed, as with locatedLine 0, since the execution
  // line may have changed.
  updateBands();
  margin_->update();
  emit finished();
}

void DisassemblyView::setExecutionLine(int line)
{
  // A line outside the text becomes 0 before the comparison, so asking again for an absent line
  // repaints nothing.
  line = line > 0 && line <= document()->blockCount() ? line : 0;
  if (line == executionLine_)
    return;
  executionLine_ = line;
  updateBands();
  margin_->update();
}

void DisassemblyView::updateBands()
{
  QList<QTextEdit::ExtraSelection> bands;
  // The caret's line, then the execution line over it.
  QTextEdit::ExtraSelection caret;
  caret.cursor = textCursor();
  // With no selection the full-width format covers just the caret's line; a selection left in
  // would be banded as well.
  caret.cursor.clearSelection();
  caret.format.setBackground(schemeColour(EditorColorScheme::CursorLine, QColor(0xee, 0xf3, 0xfb)));
  caret.format.setProperty(QTextFormat::FullWidthSelection, true);
  bands << caret;
  if (executionLine_ > 0) {
    QTextEdit::ExtraSelection execution;
    execution.cursor = QTextCursor(document()->findBlockByNumber(executionLine_ - 1));
    // Entries 20 and 21 of the scheme: the execution line with and
    // without the focus.
    execution.format.setBackground(hasFocus() ? schemeColour(20, QColor(0xbc, 0xff, 0xba))
                                              : schemeColour(21, QColor(0xea, 0xff, 0xee)));
    execution.format.setProperty(QTextFormat::FullWidthSelection, true);
    bands << execution;
  }
  setExtraSelections(bands);
}

QStringList DisassemblyView::textLines() const { return toPlainText().split(QLatin1Char('\n')); }

QStringList DisassemblyView::lines() const
{
  QStringList rows = textLines();
  for (int i = 0; i < rows.size(); ++i) {
    const uint32_t at = lineAddress(i + 1);
    // Address 0x8000abc gives "08000ABC" and two blanks. Both forms are ten characters wide, so
    // the texts start in one column.
    rows[i] = (at == noAddress ? QString(10, QLatin1Char(' '))
                               : QStringLiteral("%1  ").arg(at, 8, 16, QLatin1Char('0')).toUpper()) +
              rows[i];
  }
  return rows;
}

uint32_t DisassemblyView::lineAddress(int line) const
{
  return line >= 1 && line <= addresses_.size() ? addresses_[line - 1] : noAddress;
}

void DisassemblyView::setBreakpointStates(BreakpointStates states)
{
  states_ = std::move(states);
  margin_->update();
}

// Gives -1 without asking the callback when there is none or the line has no address. *trace is
// cleared first, so that return leaves it defined too.
int DisassemblyView::breakpointState(int line, bool *trace) const
{
  if (trace)
    *trace = false;
  if (!states_ || lineAddress(line) == noAddress)
    return -1;
  return states_(line, trace);
}

int DisassemblyView::lineAt(int y) const
{
  // Walks from the first visible block to the bottom of the viewport. Boxes include their top and
  // exclude their bottom: if a row spans 0 to 15, y = 15 belongs to the next one.
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (box.top() > viewport()->height())
      break;
    if (y >= box.top() && y < box.bottom())
      return block.blockNumber() + 1;
  }
  return 0;
}

QRect DisassemblyView::lineRect(int line) const
{
  const QTextBlock block = document()->findBlockByNumber(line - 1);
  if (line < 1 || !block.isValid())
    return QRect();
  return blockBoundingGeometry(block).translated(contentOffset()).toRect();
}

void DisassemblyView::paintMargin(QPaintEvent *event)
{
  QPainter p(margin_);
  p.fillRect(event->rect(), palette().color(QPalette::Window));
  p.setFont(font());
  const QColor addressColour = schemeColour(4, QColor(0x80, 0x80, 0x80));
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (box.top() > event->rect().bottom())
      break;
    if (box.bottom() < event->rect().top())
      continue;
    const int line = block.blockNumber() + 1;
    const int top = int(box.top()), height = int(box.height());
    const uint32_t address = lineAddress(line);
    if (address != noAddress) {
      p.setPen(addressColour);
      p.drawText(QRect(iconColumn, top, marginWidth() - iconColumn - addressGap / 2, height),
                 Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper());
    }
    auto icon = [&](CodeEditMarks::Icon which) {
      const QPixmap pm = CodeEditMarks::fitted(CodeEditMarks::pixmap(which), height);
      p.drawPixmap((iconColumn - pm.width()) / 2, top + (height - pm.height()) / 2, pm);
    };
    bool trace = false;
    const int state = breakpointState(line, &trace);
    // States 2 to 4 choose among three consecutive icons, counted from the trace or the plain
    // first one: state 3 without trace gives BreakpointEnabled + 1. The order of
    // CodeEditMarks::Icon must keep to this.
    if (state >= 2 && state <= 4)
      icon(CodeEditMarks::Icon((trace ? CodeEditMarks::TraceEnabled : CodeEditMarks::BreakpointEnabled) + state - 2));
    // Drawn last, so that the arrow lies over a breakpoint mark on the same line.
    if (line == executionLine_)
      icon(CodeEditMarks::ExecutionArrow);
  }
}

void DisassemblyView::keyPressEvent(QKeyEvent *event)
{
  const int line = textCursor().blockNumber();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
  const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
  // On the first or last line the key is reported instead of moving the caret. Page Up counts only
  // when the caret is already on row 0; from row 3 the base class moves it. Shift does not prevent
  // the report, Ctrl and Alt do.
  if (plain && ((up && line == 0) || (down && line == document()->blockCount() - 1))) {
    emit edgeReached(up);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void DisassemblyView::contextMenuEvent(QContextMenuEvent *event)
{
  // The click's line becomes the caret line the commands act on.
  setTextCursor(cursorForPosition(event->pos()));
  emit contextMenuWanted(event->globalPos());
  event->accept();
}
