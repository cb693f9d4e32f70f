/*
 * Draws a block of memory as rows of address, data and text, and turns keys, mouse and wheel into
 * cursor moves, selections and edits. A dump fills entries_ in ascending address order through
 * beginDump and dumpValue; firstIndex_ and descending_ then map what is shown to those records.
 * Changes to the layout are bracketed by beginUpdate and endUpdate, which recompute the dependent
 * values in a fixed order. The view does not read or write the target itself: it emits
 * adjustStartAddress, delayedRefreshRequired and entryChanged, and shows new memory when the next
 * dump arrives.
 */
#include "MemoryWindowView.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PaintHelpers.h"
#include "TolmLinearGradient.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "TolmScrollBar.h"
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace
{
// Flags for endUpdate, naming the values to recompute. Now recomputes nothing; it asks for an
// immediate repaint instead of a queued one.
enum Bits { Geometry = 0x1, Scroll = 0x2, Count = 0x4, Columns = 0x8, FirstIndex = 0x10, Groups = 0x20, Now = 0x40 };

// The fallback counts when there are no settings or the property is not found. Once the property
// exists its text decides, and anything but 1, true or yes turns the row off, even where the
// fallback is true.
bool extendedTip(const char *name, bool fallback)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  const QString key = QStringLiteral("Environment/Debugger/Extended Tooltip Display Mode/") + QLatin1String(name);
  EnvironmentPropertyValue *value = settings ? settings->findPropertyValue(key) : nullptr;
  if (!value)
    return fallback;
  const QString text = settings->value(value);
  return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
         text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}
}

MemoryWindowView::MemoryWindowView(QWidget *parent) : QFrame(parent)
{
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves with no button pressed would not arrive, and mouseMoveEvent could not
  // change the pointer shape over the text.
  setMouseTracking(true);
  // Qt no longer erases the background, so the painting has to cover the whole contents;
  // drawContents fills its pixmap first for that reason.
  setAttribute(Qt::WA_OpaquePaintEvent);
  vScrollBar_ = new TolmScrollBar(Qt::Vertical, this, QStringLiteral("memory-view-vertical-scroll-bar"));
  hScrollBar_ = new TolmScrollBar(Qt::Horizontal, this, QStringLiteral("memory-view-horizontal-scroll-bar"));
  corner_ = new QWidget(this);
  corner_->setAutoFillBackground(true);
  connect(vScrollBar_, &QScrollBar::valueChanged, this, &MemoryWindowView::vScrollBarValueChanged);
  connect(hScrollBar_, &QScrollBar::valueChanged, this, &MemoryWindowView::hScrollBarValueChanged);
  // At either end, and in the groove of a bar with no range (the usual
  // automatic row count), the start address moves instead of the view.
  connect(vScrollBar_, &TolmScrollBar::moveUp, this, &MemoryWindowView::moveStartAddressUpLine);
  connect(vScrollBar_, &TolmScrollBar::moveDown, this, &MemoryWindowView::moveStartAddressDownLine);
  connect(vScrollBar_, &TolmScrollBar::moveUpPage, this, &MemoryWindowView::moveStartAddressUpPage);
  connect(vScrollBar_, &TolmScrollBar::moveDownPage, this, &MemoryWindowView::moveStartAddressDownPage);
  connect(&blinkTimer_, &QTimer::timeout, this, &MemoryWindowView::blinkCursor);
  connect(&mouseTickTimer_, &QTimer::timeout, this, &MemoryWindowView::mouseTick);
  // The metrics and digit count come before the first layout pass, because the geometry divides by
  // the character size and the columns depend on the digits.
  updateFont();
  recomputeDigits();
  beginUpdate();
  endUpdate(Geometry | Columns | Groups | Count | Scroll | FirstIndex);
  // The font change this makes lays the view out again in the shared font.
  followFixedPitchFont(this);
}

// Reads the cell size on which the whole layout rests. The width of a space stands for the width
// of any character, so columns line up in a fixed-pitch font.
void MemoryWindowView::updateFont()
{
  font_ = font();
  const QFontMetrics m(font_);
  lineHeight_ = m.lineSpacing();
  fontHeight_ = m.height();
  // At least 1, because this is a divisor in the geometry and in hitTest.
  charWidth_ = std::max(1, m.horizontalAdvance(QLatin1Char(' ')));
  ascent_ = m.ascent();
}

// The metrics are renewed before the layout pass, which would otherwise run with the cell size of
// the old font.
void MemoryWindowView::changeEvent(QEvent *event)
{
  if (event->type() == QEvent::FontChange) {
    updateFont();
    beginUpdate();
    endUpdate(Geometry | Columns | Groups | Count | Scroll | FirstIndex);
  }
  QFrame::changeEvent(event);
}

// Finds how many characters the widest value of an entry needs in the current radix. It has to run
// after a change of entry size, radix or sign, and before columns are computed.
void MemoryWindowView::recomputeDigits()
{
  const int n = entrySize_;
  int d;
  switch (radix_) {
  case 2:
    d = 8 * n;
    break;
  case 8:
    // The bits divided by three, rounded up: one byte gives 7 / 3 + 1 = 3 digits, two bytes 15 / 3
    // + 1 = 6, four bytes 31 / 3 + 1 = 11.
    d = (8 * n - 1) / 3 + 1;
    break;
  case 10:
    // Room for 255, 65535 and 4294967295; a signed display takes one more place for the minus.
    d = n == 1 ? 3 : n == 2 ? 5 : n == 4 ? 10 : 20;
    if (signedValues_)
      ++d;
    break;
  default:
    d = 2 * n;
  }
  // With another width the old cursor digit could lie outside the entry, so it goes back to the
  // first.
  if (d != digits_) {
    digits_ = d;
    cursorDigit_ = 0;
  }
  // As wide as a real value, so entries that could not be read keep the columns aligned.
  placeholder_ = QString(digits_, QLatin1Char('-'));
}

// Batches may nest. The outermost one starts with no pending flags, and inner calls add theirs to
// it.
void MemoryWindowView::beginUpdate()
{
  if (batchDepth_++ == 0)
    pendingUpdates_ = 0;
}

// Collects the flags and does the work when the outermost batch ends. The order matters: geometry
// gives the visible lines and columns, from these come the entries per row, then the groups, the
// count, the scroll ranges and the first index, each step using results of earlier ones.
void MemoryWindowView::endUpdate(int bits)
{
  pendingUpdates_ |= bits;
  if (--batchDepth_ > 0)
    return;
  batchDepth_ = 0;
  // A copy, because recomputeCount can emit a signal whose receiver starts a batch of its own and
  // resets pendingUpdates_.
  const int b = pendingUpdates_;
  if (b & Geometry)
    recomputeGeometry();
  if ((b & Columns) && autoColumns_)
    recomputeColumns();
  if (b & Groups)
    recomputeGroupSize();
  if (b & Count)
    recomputeCount();
  if (b & Scroll)
    recomputeScrollRanges();
  if (b & FirstIndex)
    recomputeFirstIndex();
  if (b & Now)
    repaint();
  else
    update();
}

// Places the scroll bars and counts the whole characters and lines that fit. The horizontal bar
// appears with a fixed number of columns; automatic columns are chosen to fit the width.
void MemoryWindowView::recomputeGeometry()
{
  const QRect r = contentsRect();
  const int vw = vScrollBar_->sizeHint().width();
  const int hh = hScrollBar_->sizeHint().height();
  const bool horizontal = !autoColumns_;
  // QRect::right() is the last pixel inside, not the one after it, hence the + 1 here and for
  // bottom() below.
  vScrollBar_->setGeometry(r.right() - vw + 1, r.top(), vw, r.height() - (horizontal ? hh : 0));
  hScrollBar_->setVisible(horizontal);
  corner_->setVisible(horizontal);
  if (horizontal) {
    hScrollBar_->setGeometry(r.left(), r.bottom() - hh + 1, r.width() - vw, hh);
    corner_->setGeometry(r.right() - vw + 1, r.bottom() - hh + 1, vw, hh);
  }
  // Six pixels are margin, three of them left of the text. A contents width of 622 with a bar of
  // 16 and characters of 8 gives 600 / 8 = 75 columns.
  visibleColumns_ = std::max(0, (r.width() - vw - 6) / charWidth_);
  visibleLines_ = std::max(0, (r.height() - 1 - (horizontal ? hh : 0)) / lineHeight_);
}

// Solves the widths in lineWidth for the number of entries. With both panes an entry takes its
// digits, a space and one text character: 75 visible columns, 8 address digits and 2 data digits
// give (75 - 8 - 3) / 4 = 16 entries.
void MemoryWindowView::recomputeColumns()
{
  int c;
  switch (mode_) {
  case 1:
    c = (visibleColumns_ - addressDigits_ - 1) / (digits_ + 1);
    break;
  case 2:
    c = visibleColumns_ - addressDigits_ - 2;
    break;
  default:
    c = (visibleColumns_ - addressDigits_ - 3) / (digits_ + 2);
  }
  // Rows of whole 8-byte groups (8, 16, 24 bytes ...), never 15 or 21;
  // a window narrower than one group shows the entries that fit.
  const int group = entrySize_ > 0 && entrySize_ < 8 ? 8 / entrySize_ : 1;
  // With one-byte entries, 14 that fit become 8, and 20 become 16.
  if (c >= group)
    c -= c % group;
  // A very narrow window gives a negative result, which becomes 0; the other methods treat 0
  // columns as nothing to show.
  columns_ = std::clamp(c, 0, 256);
}

// Sets the number of entries between the extra gaps in a row, or 0 for no gaps. Automatic columns
// have none, since recomputeColumns leaves no room for them.
void MemoryWindowView::recomputeGroupSize()
{
  groupSize_ = 0;
  if (autoColumns_ || entrySize_ <= 0)
    return;
  // Eight bytes make a group. Sixteen one-byte columns split into two groups of 8, but 12 columns
  // are not a multiple of 8 and stay undivided.
  const int g = 8 / entrySize_;
  if (g > 0 && g < columns_ && columns_ % g == 0)
    groupSize_ = g;
}

// Adapts an automatic count to the window size. Entries already held are shown or hidden without a
// new read: with a capacity of 256, 10 lines of 16 just set count_ to 160, while 20 lines need 320
// and ask for a refresh, keeping the old count until then.
void MemoryWindowView::recomputeCount()
{
  if (!autoCount_ || entries_.empty())
    return;
  const int wanted = visibleLines_ * columns_;
  if (wanted > capacity_)
    emit delayedRefreshRequired();
  else
    count_ = wanted;
}

// Rounds up, so a partly filled last row counts: 17 entries in 16 columns make 2 lines.
int MemoryWindowView::lines() const
{
  return columns_ > 0 ? (count_ + columns_ - 1) / columns_ : 0;
}

// The width in characters, not pixels. The extra part is one space between neighbouring groups, so
// 16 columns in groups of 8 add 1.
int MemoryWindowView::lineWidth() const
{
  const int extra = groupSize_ > 0 && columns_ > 0 ? (columns_ - 1) / groupSize_ : 0;
  switch (mode_) {
  case 1:
    return addressDigits_ + columns_ * (digits_ + 1) + 1 + extra;
  case 2:
    return addressDigits_ + columns_ + 2;
  default:
    return addressDigits_ + columns_ * (digits_ + 2) + 3 + extra;
  }
}

void MemoryWindowView::recomputeScrollRanges()
{
  // The positions are clamped and set right here, so the value handlers must not run and overwrite
  // them halfway through.
  const QSignalBlocker bv(vScrollBar_), bh(hScrollBar_);
  hScrollBar_->setRange(0, std::max(0, lineWidth() - visibleColumns_));
  hScrollBar_->setPageStep(std::max(1, visibleColumns_));
  // An automatic count fills the window exactly and leaves nothing to scroll; the bar then has no
  // range, and movement goes to the start address.
  vScrollBar_->setRange(0, autoCount_ ? 0 : std::max(0, lines() - visibleLines_));
  vScrollBar_->setPageStep(std::max(1, visibleLines_));
  topLine_ = std::clamp(topLine_, 0, std::max(0, lines() - visibleLines_));
  leftColumn_ = std::clamp(leftColumn_, 0, std::max(0, lineWidth() - visibleColumns_ + 1));
  vScrollBar_->setValue(topLine_);
  hScrollBar_->setValue(leftColumn_);
}

// Chooses the record shown first. With a capacity of 64 and 48 entries shown, order 0 runs from
// record 0 to 47, order 1 from 63 down to 16, order 2 from 47 down to 0, and order 3 from 16 to
// 63.
void MemoryWindowView::recomputeFirstIndex()
{
  switch (addressOrder_) {
  case 1:
    firstIndex_ = capacity_ - 1;
    break;
  case 2:
    firstIndex_ = count_ - 1;
    break;
  case 3:
    firstIndex_ = capacity_ - count_;
    break;
  default:
    firstIndex_ = 0;
  }
}

int MemoryWindowView::recordIndex(int i) const
{
  return descending_ ? firstIndex_ - i : firstIndex_ + i;
}

// Gives the address of a displayed entry in unsigned arithmetic, which wraps at 32 bits. Starting
// at 0x1000 with 16 four-byte entries in order 2, the first index is 15, so entry 0 is at 0x103C
// and entry 1 at 0x1038.
uint32_t MemoryWindowView::entryAddress(int i) const
{
  const uint32_t base = startAddress_ + uint32_t(firstIndex_) * uint32_t(entrySize_);
  return descending_ ? base - uint32_t(i) * uint32_t(entrySize_) : base + uint32_t(i) * uint32_t(entrySize_);
}

// Takes a display index, not a record index. Out of range, it leaves both outputs untouched, which
// is why callers set them first; a false result also covers a record whose value has not arrived
// in the current dump.
bool MemoryWindowView::entryValue(int i, uint32_t &value, int &flags) const
{
  const int k = recordIndex(i);
  if (i < 0 || i >= count_ || k < 0 || k >= int(entries_.size()))
    return false;
  value = entries_[size_t(k)].value;
  flags = int(entries_[size_t(k)].flags);
  return (flags & Available) != 0;
}

// Prepares for a dump and must come before its dumpValue calls. The layout steps are called
// directly, not left to endUpdate, because a count of 0 has to be replaced by visible lines times
// columns before returning.
void MemoryWindowView::beginDump(uint32_t address, int addressDigits, int entrySize, uint32_t &count, int columns)
{
  beginUpdate();
  const uint32_t oldStart = startAddress_;
  startAddress_ = address;
  addressDigits_ = addressDigits > 0 ? addressDigits : 8;
  entrySize_ = std::clamp(entrySize, 1, 8);
  // One byte gives 0xFF and two give 0xFFFF. From four bytes on all 32 bits are used, which also
  // avoids a shift by the full width of the type, undefined in C++.
  valueMask_ = entrySize_ >= 4 ? 0xFFFFFFFFu : (1u << (8 * entrySize_)) - 1;
  recomputeDigits();
  autoColumns_ = columns <= 0;
  if (!autoColumns_)
    columns_ = std::min(columns, 256);
  recomputeGeometry();
  if (autoColumns_)
    recomputeColumns();
  recomputeGroupSize();
  if (count == 0) {
    count = uint32_t(std::max(0, visibleLines_ * columns_));
    autoCount_ = true;
  } else {
    autoCount_ = false;
  }
  // Reading the same range again keeps the old values and their ReadBefore flags, so dumpValue can
  // tell what changed. After a move to another address the flags are cleared, as the old values
  // belong to other memory.
  if (int(count) == capacity_ && !entries_.empty()) {
    for (Record &r : entries_)
      r.flags = oldStart == address ? (r.flags & ~uint32_t(Available)) : 0;
  } else {
    // At most 16777216 records are allocated, however large the range asked for.
    capacity_ = int(std::min<uint32_t>(count, 1u << 24));
    entries_.assign(size_t(capacity_), Record());
  }
  count_ = capacity_;
  endUpdate(Scroll | FirstIndex);
}

// Stores one value of the current dump, cut to the entry size and to 32 bits. An address past the
// displayed entries is ignored.
void MemoryWindowView::dumpValue(uint32_t address, uint64_t value)
{
  // The signed 32-bit difference keeps a range that wraps in order: from 0xFFFFFFF0, address 0x10
  // is 32 bytes on. The index is in entries, so 16 bytes on is entry 4 when entries have four
  // bytes.
  const int64_t index = int64_t(int32_t(address - startAddress_)) / entrySize_;
  if (index < 0 || index >= count_ || index >= int64_t(entries_.size()))
    return;
  Record &r = entries_[size_t(index)];
  const uint32_t v = uint32_t(value) & valueMask_;
  // A value differing from the previous read is marked Changed and drawn red. The other branch
  // assigns the flags afresh, so reading the same value once more removes the mark.
  if ((r.flags & ReadBefore) && r.value != v)
    r.flags |= Available | Changed;
  else
    r.flags = Available | ReadBefore;
  r.value = v;
  // Cheap to call for each value, because Qt merges pending updates into one paint event.
  update();
}

// With no entries left the painting shows the status text, if there is one. The start address, the
// selection and the cursor's pane are kept.
void MemoryWindowView::clear()
{
  beginUpdate();
  entries_.clear();
  count_ = 0;
  capacity_ = 0;
  cursorEntry_ = 0;
  cursorDigit_ = 0;
  editText_.clear();
  endUpdate(Scroll);
}

// Radix 11 means signed decimal and is stored as 10 with signedValues_ set; values other than 2,
// 8, 10 and 11 fall back to 16. Decimal entries are padded with spaces and edited as a whole, the
// other radixes are padded with zeros and overwritten digit by digit.
void MemoryWindowView::setRadix(int radix)
{
  beginUpdate();
  const bool wasSigned = signedValues_;
  const int old = radix_;
  signedValues_ = radix == 11;
  radix_ = radix == 11 ? 10 : radix;
  if (radix_ != 2 && radix_ != 8 && radix_ != 10)
    radix_ = 16;
  zeroFill_ = radix_ != 10;
  wholeEntryEdit_ = radix_ == 10;
  if (old != radix_ || wasSigned != signedValues_) {
    cursorDigit_ = 0;
    editText_.clear();
  }
  recomputeDigits();
  endUpdate(Scroll | Count | Columns | Groups);
}

void MemoryWindowView::setMode(int mode)
{
  beginUpdate();
  mode_ = std::clamp(mode, 0, 2);
  // A cursor in the pane that disappears moves to the one that stays, so typing does not go to a
  // hidden pane.
  if (mode_ == 1 && cursorPane_ == TextPane)
    cursorPane_ = DataPane;
  if (mode_ == 2 && cursorPane_ == DataPane)
    cursorPane_ = TextPane;
  endUpdate(Scroll | Count | Columns);
}

// Orders 1 and 2 put the higher addresses first; recomputeFirstIndex settles where each order
// begins.
void MemoryWindowView::setAddressOrder(int order)
{
  beginUpdate();
  addressOrder_ = std::clamp(order, 0, 3);
  descending_ = addressOrder_ == 1 || addressOrder_ == 2;
  endUpdate(FirstIndex);
}

// Zero or less selects automatic columns. Geometry is recomputed as well, because the horizontal
// bar comes or goes and changes the number of visible lines.
void MemoryWindowView::setColumns(int columns)
{
  beginUpdate();
  autoColumns_ = columns <= 0;
  if (!autoColumns_)
    columns_ = std::min(columns, 256);
  endUpdate(Geometry | Scroll | Count | Groups | Columns);
}

void MemoryWindowView::setStatusText(const QString &text, bool error)
{
  // The badge is rendered once per text, so repeating the same status costs nothing.
  if (text == statusText_ && error == statusError_)
    return;
  statusText_ = text;
  statusError_ = error;
  if (text.isEmpty()) {
    statusPixmap_ = QPixmap();
  } else {
    const TolmLinearGradient gradient(error ? TolmLinearGradient::DarkRed | TolmLinearGradient::AllEdges
                                            : TolmLinearGradient::BadgeGray | TolmLinearGradient::AllEdges);
    statusPixmap_ = gradientTextPixmap(gradient, text, font(), 15, 10);
  }
  update();
}

// The two ends are kept as addresses, not display indexes, so the selection stays with its memory
// when the start address moves.
bool MemoryWindowView::hasSelection() const
{
  return anchorValid_ && endValid_;
}

uint32_t MemoryWindowView::selectionLow() const
{
  return std::min(anchor_, end_);
}

// The last byte of the last entry, not its address: ends at 0x1000 and 0x1008 with four-byte
// entries give 0x100B.
uint32_t MemoryWindowView::selectionHigh() const
{
  return std::max(anchor_, end_) + uint32_t(entrySize_) - 1;
}

bool MemoryWindowView::inSelection(uint32_t address) const
{
  return hasSelection() && address >= selectionLow() && address <= std::max(anchor_, end_);
}

// Gives the value in exactly the characters drawn, padded to digits_. A byte of 10 is 0A in
// hexadecimal and a space followed by 10 in decimal.
QString MemoryWindowView::format(uint32_t value) const
{
  QString text;
  if (signedValues_) {
    int64_t v = value;
    if (entrySize_ < 4) {
      const uint32_t sign = 1u << (8 * entrySize_ - 1);
      // Extends the sign of a short entry: for the byte 0xFE, 0xFE ^ 0x80 is 0x7E, and 0x7E - 0x80
      // is -2.
      v = int64_t(int32_t((value ^ sign) - sign));
    } else {
      v = int32_t(value);
    }
    text = QString::number(v);
  } else {
    text = QString::number(value & valueMask_, radix_).toUpper();
  }
  return text.rightJustified(digits_, zeroFill_ ? QLatin1Char('0') : QLatin1Char(' '));
}

QString MemoryWindowView::entryText(int i) const
{
  uint32_t v = 0;
  int flags = 0;
  if (!entryValue(i, v, flags))
    return placeholder_;
  // During a whole-entry edit the typed text is shown as it stands, so a lone minus or an emptied
  // number is not replaced by the stored value too early.
  if (wholeEntryEdit_ && i == cursorEntry_ && cursorPane_ == DataPane && !editText_.isEmpty())
    return editText_.rightJustified(digits_, QLatin1Char(' '));
  return format(v);
}

// Reads the low 16 bits as one UTF-16 unit. A dash stands for an unread entry, a dot for a
// character that cannot be shown, including any space other than the plain one.
QChar MemoryWindowView::entryCharacter(int i) const
{
  uint32_t v = 0;
  int flags = 0;
  if (!entryValue(i, v, flags))
    return QLatin1Char('-');
  const QChar c(ushort(v & 0xFFFF));
  if (!c.isPrint() || (c.isSpace() && c != QLatin1Char(0x20)))
    return QLatin1Char('.');
  // Wider entries can yield characters from any script, so a glyph larger than a cell is replaced
  // to keep it off its neighbours.
  if (entrySize_ > 1) {
    const QFontMetrics m(font_);
    const QRect r = m.boundingRect(c);
    if (r.width() >= charWidth_ + 1 || r.height() >= fontHeight_ + 1)
      return QLatin1Char('.');
  }
  return c;
}

// The character column where an entry's digits begin, shared by painting, hitTest and cellRect.
// With 8 address digits, 2 data digits and groups of 8, position 8 is at 8 + 2 + 24 + 1 = 35.
int MemoryWindowView::dataColumnOf(int position) const
{
  return addressDigits_ + 2 + position * (digits_ + 1) + (groupSize_ > 0 ? position / groupSize_ : 0);
}

// The rectangle of one character cell in widget coordinates, or an empty one if the entry does not
// exist, its pane is hidden or its line is scrolled out of view.
QRect MemoryWindowView::cellRect(int pane, int entry, int digit) const
{
  if (columns_ <= 0 || entry < 0 || entry >= count_ || pane == NoPane || (pane == DataPane && mode_ == 2) ||
      (pane == TextPane && mode_ == 1))
    return QRect();
  const int line = entry / columns_ - topLine_;
  if (line < 0 || line >= visibleLines_)
    return QRect();
  const int pos = entry % columns_;
  const int x0 = 3 - leftColumn_ * charWidth_;
  const int textStart = mode_ == 2 ? addressDigits_ + 2 : dataColumnOf(columns_ - 1) + digits_ + 2;
  const int column = pane == DataPane ? dataColumnOf(pos) + std::clamp(digit, 0, std::max(0, digits_ - 1))
                                      : textStart + pos;
  return QRect(contentsRect().topLeft() + QPoint(x0 + column * charWidth_, 1 + line * lineHeight_),
               QSize(charWidth_, lineHeight_));
}

// Builds a row as plain text with the same columns as the painting, so the gaps here have to
// follow dataColumnOf.
QString MemoryWindowView::lineText(int line) const
{
  if (columns_ <= 0)
    return QString();
  const int first = line * columns_;
  QString text = QString::number(entryAddress(first), 16).toUpper().rightJustified(addressDigits_, QLatin1Char('0'));
  text += QStringLiteral("  ");
  if (mode_ != 2) {
    for (int p = 0; p < columns_; ++p) {
      const int i = first + p;
      if (groupSize_ > 0 && p > 0 && p % groupSize_ == 0)
        text += QLatin1Char(' ');
      // Past the last entry, blanks of full width keep the text pane of a short last row in place.
      text += (i < count_ ? entryText(i) : QString(digits_, QLatin1Char(' '))) + QLatin1Char(' ');
    }
    if (mode_ == 0)
      text += QLatin1Char(' ');
  }
  if (mode_ != 1)
    for (int p = 0; p < columns_ && first + p < count_; ++p)
      text += entryCharacter(first + p);
  return text;
}

void MemoryWindowView::paintEvent(QPaintEvent *event)
{
  QFrame::paintEvent(event);
  // Painted off screen first to avoid flicker, and sized in device pixels so that text stays sharp
  // on scaled displays.
  QPixmap back(contentsRect().size() * devicePixelRatioF());
  back.setDevicePixelRatio(devicePixelRatioF());
  {
    // The inner scope ends this painter before the pixmap is drawn to the widget.
    QPainter p(&back);
    drawContents(p);
  }
  QPainter painter(this);
  painter.drawPixmap(contentsRect().topLeft(), back);
}

// Paints in coordinates of the contents rectangle, starting at x 3 and y 1; hitTest and cellRect
// use the same offsets and must change with them.
void MemoryWindowView::drawContents(QPainter &p)
{
  const QSize size = contentsRect().size();
  p.fillRect(QRect(QPoint(0, 0), size), QColor(0xffffff));
  if (entries_.empty() || count_ == 0 || columns_ <= 0) {
    if (!statusPixmap_.isNull()) {
      const QSize s = statusPixmap_.deviceIndependentSize().toSize();
      p.drawPixmap((size.width() - vScrollBar_->width() - s.width()) / 2, (size.height() - s.height()) / 2,
                   statusPixmap_);
    }
    return;
  }
  p.setFont(font_);
  const QPalette &pal = palette();
  const QColor normal = pal.color(QPalette::Text);
  const QColor dim = pal.color(QPalette::Disabled, QPalette::Text);
  const int x0 = 3 - leftColumn_ * charWidth_;
  const int textStart =
      mode_ == 2 ? addressDigits_ + 2
                 : dataColumnOf(columns_ - 1) + digits_ + 2;
  for (int line = topLine_, row = 0; row < visibleLines_ && line < lines(); ++line, ++row) {
    const int baseline = 1 + ascent_ + row * lineHeight_;
    const int top = 1 + row * lineHeight_;
    const int first = line * columns_;
    p.setPen(dim);
    p.drawText(x0, baseline,
               QString::number(entryAddress(first), 16).toUpper().rightJustified(addressDigits_, QLatin1Char('0')));
    for (int pos = 0; pos < columns_ && first + pos < count_; ++pos) {
      const int i = first + pos;
      uint32_t v = 0;
      int flags = 0;
      const bool has = entryValue(i, v, flags);
      const bool selected = inSelection(entryAddress(i));
      const QColor colour = !has ? dim : (flags & Changed) ? QColor(Qt::red) : normal;
      if (mode_ != 2) {
        const int x = x0 + dataColumnOf(pos) * charWidth_;
        QString t = entryText(i);
        // The highlight appears in the pane that holds the cursor, or in the data pane if there is
        // no cursor.
        if (selected && cursorPane_ != TextPane) {
          int w = digits_;
          const bool lastSelected = entryAddress(i) == std::max(anchor_, end_);
          // The highlight runs over the gap to the next entry, two characters at a group border,
          // so that a row looks continuous. It stops at the last selected entry and at the end of
          // the row.
          if (!lastSelected && pos < columns_ - 1)
            w += groupSize_ > 0 && (pos + 1) % groupSize_ == 0 ? 2 : 1;
          p.fillRect(x, top, w * charWidth_, lineHeight_, pal.color(QPalette::Highlight));
          p.setPen(pal.color(QPalette::HighlightedText));
        } else {
          p.setPen(wholeEntryEdit_ && i == cursorEntry_ && !editText_.isEmpty() ? QColor(Qt::red) : colour);
        }
        p.drawText(x, baseline, t);
      }
      if (mode_ != 1) {
        const int x = x0 + (textStart + pos) * charWidth_;
        if (selected && cursorPane_ == TextPane) {
          p.fillRect(x, top, charWidth_, lineHeight_, pal.color(QPalette::Highlight));
          p.setPen(pal.color(QPalette::HighlightedText));
        } else {
          p.setPen(colour);
        }
        p.drawText(x, baseline, QString(entryCharacter(i)));
      }
    }
  }
  // The cursor: a block in its pane, an outline in the other.
  if (cursorShown_ && cursorPane_ != NoPane && columns_ > 0 && cursorEntry_ < count_) {
    const int line = cursorEntry_ / columns_ - topLine_;
    const int pos = cursorEntry_ % columns_;
    if (line >= 0 && line < visibleLines_) {
      const int y = 1 + line * lineHeight_;
      // Exclusive or changes background and glyph alike, so the character below the block stays
      // legible. It has to come after the text is drawn.
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      const QColor xorColour(pal.color(QPalette::Button).rgb() ^ pal.color(QPalette::Text).rgb());
      const int dataX = x0 + dataColumnOf(pos) * charWidth_;
      const int textX = x0 + (textStart + pos) * charWidth_;
      if (cursorPane_ == DataPane) {
        if (wholeEntryEdit_)
          p.fillRect(dataX, y, digits_ * charWidth_, lineHeight_, xorColour);
        else
          p.fillRect(dataX + cursorDigit_ * charWidth_, y, charWidth_, lineHeight_, xorColour);
        if (mode_ == 0) {
          p.setPen(xorColour);
          p.drawRect(textX, y, charWidth_ - 1, lineHeight_ - 1);
        }
      } else {
        p.fillRect(textX, y, charWidth_, lineHeight_, xorColour);
        if (mode_ == 0) {
          p.setPen(xorColour);
          p.drawRect(dataX, y, digits_ * charWidth_ - 1, lineHeight_ - 1);
        }
      }
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
}

// The reverse of dataColumnOf: turns a widget position into pane, entry and digit. Callers must
// check exists, as a position after the last entry still gets an entry number.
MemoryWindowView::Hit MemoryWindowView::hitTest(const QPoint &pos) const
{
  Hit h;
  if (columns_ <= 0)
    return h;
  const QPoint at = pos - contentsRect().topLeft();
  const int column = (at.x() - 3) / charWidth_ + leftColumn_;
  const int line = (at.y() - 1) / lineHeight_ + topLine_;
  // Tested separately because integer division rounds towards zero, so a point just left of or
  // above the text would pass for the first column or line.
  if (at.x() < 3 || at.y() < 1 || column < addressDigits_ + 2)
    return h;
  if (mode_ != 2) {
    for (int p = 0; p < columns_; ++p) {
      const int start = dataColumnOf(p);
      // The space after an entry is counted to it, with onCharacter false and the digit held at
      // the last one. The second space at a group border belongs to no entry.
      if (column >= start && column <= start + digits_) {
        h.entry = line * columns_ + p;
        h.pane = DataPane;
        h.digit = std::min(column - start, digits_ - 1);
        h.onCharacter = column < start + digits_;
        h.exists = h.entry < count_;
        return h;
      }
    }
  }
  if (mode_ != 1) {
    const int textStart = mode_ == 2 ? addressDigits_ + 2 : dataColumnOf(columns_ - 1) + digits_ + 2;
    const int p = column - textStart;
    if (p >= 0 && p < columns_) {
      h.entry = line * columns_ + p;
      h.pane = TextPane;
      h.onCharacter = true;
      h.exists = h.entry < count_;
    }
  }
  return h;
}

// Places the cursor without scrolling or checking against count_; painting and typing ignore a
// cursor beyond the entries. It hides QWidget::setCursor, so the pointer shape needs the qualified
// name.
void MemoryWindowView::setCursor(int pane, int entry, int digit)
{
  cursorPane_ = pane;
  cursorEntry_ = std::max(0, entry);
  cursorDigit_ = std::clamp(digit, 0, std::max(0, digits_ - 1));
  editText_.clear();
  update();
}

// Moves within the displayed entries and ignores a target outside them, so callers deal with the
// ends first. Dropping editText_ ends a whole-entry edit, whose value is already stored.
void MemoryWindowView::moveCursorTo(int entry, int digit)
{
  if (cursorPane_ == NoPane || entry < 0 || entry >= count_)
    return;
  cursorShown_ = false;
  cursorEntry_ = entry;
  cursorDigit_ = std::clamp(digit, 0, std::max(0, digits_ - 1));
  editText_.clear();
  // Scrolls just far enough to show the line. The scroll bar's signal sets topLine_, so it is not
  // assigned here.
  if (columns_ > 0) {
    const int line = entry / columns_;
    if (line < topLine_)
      vScrollBar_->setValue(line);
    else if (line >= topLine_ + visibleLines_)
      vScrollBar_->setValue(line - visibleLines_ + 1);
  }
  // Restarting the timer shows the cursor for a full phase after a move. The flash time covers on
  // and off together, hence the half.
  if (hasFocus())
    blinkTimer_.start(std::max(100, QApplication::cursorFlashTime() / 2));
  cursorShown_ = hasFocus();
  update();
}

// Steps to the next digit, then the next entry, and at the end of the display asks for memory one
// line further on.
void MemoryWindowView::cursorRight()
{
  if (cursorPane_ == NoPane)
    return;
  if (cursorPane_ == DataPane && !wholeEntryEdit_ && cursorDigit_ + 1 < digits_) {
    moveCursorTo(cursorEntry_, cursorDigit_ + 1);
    return;
  }
  if (cursorEntry_ + 1 < count_) {
    moveCursorTo(cursorEntry_ + 1, 0);
    return;
  }
  // After the shift the cursor belongs at the start of the last row: with 16 columns, from entry
  // 159 to 144. It is computed before the signal, whose receiver may refill the view.
  const int target = cursorEntry_ - columns_ + 1;
  moveStartAddressDownLines(1);
  cursorEntry_ = std::max(0, target);
  cursorDigit_ = 0;
  editText_.clear();
  update();
}

// The mirror of cursorRight. From entry 0 in 16 columns it asks for the line before and goes to
// entry 15, the end of the first row.
void MemoryWindowView::cursorLeft()
{
  if (cursorPane_ == NoPane)
    return;
  if (cursorPane_ == DataPane && !wholeEntryEdit_ && cursorDigit_ > 0) {
    moveCursorTo(cursorEntry_, cursorDigit_ - 1);
    return;
  }
  if (cursorEntry_ > 0) {
    moveCursorTo(cursorEntry_ - 1, digits_ - 1);
    return;
  }
  const int target = cursorEntry_ + columns_ - 1;
  moveStartAddressUpLines(1);
  cursorEntry_ = std::min(target, std::max(0, count_ - 1));
  cursorDigit_ = digits_ - 1;
  editText_.clear();
  update();
}

// If the target leaves the display, the start address moves by the same number of lines and the
// cursor stays at its place on screen, so it still advances through memory.
void MemoryWindowView::cursorLines(int delta)
{
  if (cursorPane_ == NoPane || columns_ <= 0)
    return;
  const int target = cursorEntry_ + delta * columns_;
  if (target < 0) {
    moveStartAddressUpLines(-delta);
    return;
  }
  if (target >= count_) {
    moveStartAddressDownLines(delta);
    return;
  }
  moveCursorTo(target, cursorDigit_);
}

// Tells whether a typed number can be stored without losing bits. A signed byte takes -128 to 127,
// an unsigned one 0 to 255.
bool MemoryWindowView::fits(int64_t value) const
{
  if (signedValues_) {
    const int64_t half = int64_t(1) << (8 * std::min(entrySize_, 4) - 1);
    return value >= -half && value < half;
  }
  return value >= 0 && (uint64_t(value) & ~uint64_t(valueMask_)) == 0;
}

// Passes an edited value on and then keeps what the receiver left in it, so the display follows
// the receiver rather than the keyboard. An entry without a value cannot be edited.
void MemoryWindowView::store(int entry, uint32_t value)
{
  uint32_t old = 0;
  int flags = 0;
  if (!entryValue(entry, old, flags))
    return;
  const uint32_t address = entryAddress(entry);
  unsigned v = value & valueMask_;
  // An unchanged value causes no signal, so retyping the same digit does not lead to a write.
  if (v != old)
    emit entryChanged(address, v);
  // Masked again, because the receiver can put a wider number into the reference.
  v &= valueMask_;
  Record &r = entries_[size_t(recordIndex(entry))];
  if (v != r.value) {
    if (r.flags & ReadBefore)
      r.flags |= Changed;
    r.value = v;
  }
  update();
}

// Applies a typed character to the entry under the cursor. A key that does not fit the pane, the
// radix or the entry size is ignored and the cursor stays.
void MemoryWindowView::typeKey(QKeyEvent *event)
{
  uint32_t stored = 0;
  int flags = 0;
  if (cursorPane_ == NoPane || !entryValue(cursorEntry_, stored, flags))
    return;
  const QString key = event->text();
  if (cursorPane_ == TextPane) {
    if (key.isEmpty() || !key[0].isPrint())
      return;
    const int64_t v = key[0].unicode();
    // The character code has to fit the entry: 0x20AC is refused for one byte but accepted for
    // two.
    if ((uint64_t(v) & ~uint64_t(valueMask_)) != 0)
      return;
    store(cursorEntry_, uint32_t(v));
    cursorRight();
    return;
  }
  if (!wholeEntryEdit_) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || key.size() != 1)
      return;
    bool ok = false;
    // Parsed as hexadecimal for all radixes and then compared with the real one, so 8 is refused
    // in octal.
    const int digit = key.toInt(&ok, 16);
    if (!ok || digit >= radix_)
      return;
    QString text = format(stored);
    if (cursorDigit_ >= text.size())
      return;
    // One digit is replaced in the formatted text: for 0x3F with the cursor on the first digit, A
    // gives AF.
    text[cursorDigit_] = key[0].toUpper();
    const uint64_t v = text.trimmed().toULongLong(&ok, radix_);
    // Matters in octal, where three digits reach beyond a byte: 177 with its first digit changed
    // to 7 would be 511.
    if (!ok || !fits(int64_t(v)))
      return;
    store(cursorEntry_, uint32_t(v));
    cursorRight();
    return;
  }
  // Whole-entry editing of decimal values.
  QString text = editText_;
  // Typing 1, 2 and 3 stores 1, 12 and 123 in turn; there is no separate step to confirm.
  if (event->key() == Qt::Key_Backspace)
    text.chop(1);
  else if (key == QLatin1String("-") && text.isEmpty() && signedValues_)
    text = key;
  else if (key.size() == 1 && key[0].isDigit())
    text += key;
  else
    return;
  if (text == editText_)
    return;
  bool ok = false;
  int64_t v = signedValues_ ? text.toLongLong(&ok, 10) : int64_t(text.toULongLong(&ok, 10));
  // An empty text or a lone minus is not a number yet and counts as 0.
  if (!ok)
    v = 0;
  // A digit that makes the number too large is refused: after 25, a 6 leaves an unsigned byte at
  // 25.
  if (!fits(v))
    return;
  editText_ = text;
  store(cursorEntry_, uint32_t(v));
  // Set once more, because a receiver of the signal from store can reach clear or setCursor, which
  // drop the text in the middle of the edit.
  editText_ = text;
}

// Handles the movement keys and passes the rest to typeKey. Return moves right like the arrow key,
// which also ends a whole-entry edit.
void MemoryWindowView::keyPressEvent(QKeyEvent *event)
{
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
  case Qt::Key_E:
    // Without Ctrl, E has to go on to typeKey, since it is a hexadecimal digit.
    if (ctrl) {
      if (cursorPane_ == DataPane && mode_ == 0)
        cursorPane_ = TextPane;
      else if (cursorPane_ == TextPane && mode_ == 0) {
        cursorPane_ = DataPane;
        cursorDigit_ = 0;
      }
      update();
      return;
    }
    break;
  case Qt::Key_Right:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    cursorRight();
    return;
  case Qt::Key_Left:
    cursorLeft();
    return;
  case Qt::Key_Down:
    cursorLines(1);
    return;
  case Qt::Key_Up:
    cursorLines(-1);
    return;
  case Qt::Key_PageDown:
    cursorLines(std::max(1, visibleLines_));
    return;
  case Qt::Key_PageUp:
    cursorLines(-std::max(1, visibleLines_));
    return;
  case Qt::Key_Home:
    moveCursorTo(0, 0);
    return;
  case Qt::Key_End:
    moveCursorTo(count_ - 1, digits_ - 1);
    return;
  default:
    break;
  }
  typeKey(event);
}

// Places the cursor and starts a possible drag. A press beside the characters removes the cursor
// but keeps the selection.
void MemoryWindowView::mousePressEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  beginUpdate();
  cursorShown_ = false;
  editText_.clear();
  const Hit h = hitTest(event->position().toPoint());
  if (h.exists && h.onCharacter) {
    cursorPane_ = h.pane;
    cursorEntry_ = h.entry;
    cursorDigit_ = h.pane == DataPane ? h.digit : 0;
    const uint32_t address = entryAddress(h.entry);
    // A plain press sets a new anchor and drops the old end, which mouseTick sets again while the
    // button is down. With Shift the anchor stays and the selection reaches to the pressed entry.
    if (!(event->modifiers() & Qt::ShiftModifier) || !anchorValid_) {
      anchor_ = address;
      anchorValid_ = true;
      endValid_ = false;
    } else {
      end_ = address;
      endValid_ = true;
    }
  } else {
    cursorPane_ = NoPane;
  }
  dragging_ = true;
  mousePos_ = event->position().toPoint();
  // The drag is followed by a timer rather than by move events, so scrolling goes on while the
  // mouse rests outside the view.
  mouseTickTimer_.start(50);
  endUpdate(Now);
}

void MemoryWindowView::mouseMoveEvent(QMouseEvent *event)
{
  mousePos_ = event->position().toPoint();
  if (!dragging_) {
    const Hit h = hitTest(mousePos_);
    QWidget::setCursor(h.exists && h.onCharacter ? Qt::IBeamCursor : Qt::ArrowCursor);
  }
}

void MemoryWindowView::mouseReleaseEvent(QMouseEvent *event)
{
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    mouseTickTimer_.stop();
    // Blinking starts again with the cursor drawn: it shows at once where
    // the click put it.
    if (hasFocus() && cursorPane_ != NoPane) {
      cursorShown_ = true;
      blinkTimer_.start(std::max(100, QApplication::cursorFlashTime() / 2));
      update();
    }
  }
}

// Extends the selection during a drag, and moves the start address by one line per tick when the
// mouse is above or below the rows.
void MemoryWindowView::mouseTick()
{
  if (!dragging_)
    return;
  QPoint pos = mousePos_;
  const QRect r = contentsRect();
  if (pos.y() < r.top()) {
    moveStartAddressUpLine();
    // Back inside the first row, past the one-pixel margin, so hitTest finds an entry.
    pos.setY(r.top() + 1);
  } else if (pos.y() >= r.top() + 1 + visibleLines_ * lineHeight_) {
    moveStartAddressDownLine();
    pos.setY(r.top() + 1 + (visibleLines_ - 1) * lineHeight_);
  }
  const Hit h = hitTest(pos);
  // The drag stays in the pane where it began; crossing into the other one does not change the
  // selection.
  if (h.exists && h.onCharacter && h.pane == cursorPane_) {
    cursorEntry_ = h.entry;
    cursorDigit_ = h.pane == DataPane ? h.digit : 0;
    end_ = entryAddress(h.entry);
    endValid_ = true;
    update();
  }
}

// The wheel scrolls within the entries held, and beyond either end moves the start address by the
// lines left over. With a modifier or a mouse button held it moves by pages.
void MemoryWindowView::wheelEvent(QWheelEvent *event)
{
  const QPoint delta = event->angleDelta();
  if (delta.y() != 0) {
    if (event->modifiers() != Qt::NoModifier || event->buttons() != Qt::NoButton) {
      if (delta.y() < 0)
        pageDown();
      else
        pageUp();
    } else {
      // A usual wheel notch is 120 units, which makes 4 lines; turning away from the user is
      // positive and goes up.
      const int n = -delta.y() / 30;
      const int target = topLine_ + n;
      if (target < 0)
        moveStartAddressUpLines(-target);
      else if (target > std::max(0, lines() - visibleLines_))
        moveStartAddressDownLines(target - std::max(0, lines() - visibleLines_));
      else
        vScrollBar_->setValue(target);
    }
  }
  if (delta.x() != 0)
    hScrollBar_->setValue(leftColumn_ - delta.x() / 120);
  event->accept();
}

void MemoryWindowView::focusInEvent(QFocusEvent *event)
{
  // With nothing to edit, the Tab key passes over the view in the direction it was going. A click
  // still gives it the focus.
  if (!hasValues() && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)) {
    focusNextPrevChild(event->reason() == Qt::TabFocusReason);
    return;
  }
  if (cursorPane_ != NoPane) {
    cursorShown_ = true;
    blinkTimer_.start(std::max(100, QApplication::cursorFlashTime() / 2));
  }
  QFrame::focusInEvent(event);
  update();
}

// The unfinished text of a whole-entry edit can be dropped here, because each accepted key has
// already been stored.
void MemoryWindowView::focusOutEvent(QFocusEvent *event)
{
  blinkTimer_.stop();
  cursorShown_ = false;
  editText_.clear();
  QFrame::focusOutEvent(event);
  update();
}

// More visible lines can mean more entries than were read, in which case the Count step asks for a
// refresh.
void MemoryWindowView::resizeEvent(QResizeEvent *event)
{
  QFrame::resizeEvent(event);
  beginUpdate();
  endUpdate(Geometry | Columns | Groups | Scroll | Count | FirstIndex);
}

void MemoryWindowView::blinkCursor()
{
  // During a drag, without focus or without a pane the cursor goes dark and stays dark, though the
  // timer may still run.
  cursorShown_ = !cursorShown_ && hasFocus() && cursorPane_ != NoPane && !dragging_;
  update();
}

void MemoryWindowView::vScrollBarValueChanged(int value)
{
  topLine_ = value;
  update();
}

void MemoryWindowView::hScrollBarValueChanged(int value)
{
  leftColumn_ = value;
  update();
}

void MemoryWindowView::pageUp() { moveStartAddressUpPage(); }
void MemoryWindowView::pageDown() { moveStartAddressDownPage(); }
void MemoryWindowView::moveStartAddressDownLine() { moveStartAddressDownLines(1); }
void MemoryWindowView::moveStartAddressUpLine() { moveStartAddressUpLines(1); }

// Asks for a start address n lines further down the screen, in bytes: one line of 16 four-byte
// entries is 64. In descending order the lines below hold lower addresses, so the sign is
// reversed. startAddress_ changes when the next dump begins.
void MemoryWindowView::moveStartAddressDownLines(int n)
{
  const int delta = n * columns_ * entrySize_;
  emit adjustStartAddress(descending_ ? -delta : delta);
}

void MemoryWindowView::moveStartAddressUpLines(int n)
{
  const int delta = n * columns_ * entrySize_;
  emit adjustStartAddress(descending_ ? delta : -delta);
}

void MemoryWindowView::moveStartAddressDownPage() { moveStartAddressDownLines(std::max(1, visibleLines_)); }
void MemoryWindowView::moveStartAddressUpPage() { moveStartAddressUpLines(std::max(1, visibleLines_)); }

// Builds the tip as rich text: the value in the radixes enabled in the settings, then the extent
// of the selection if the entry is part of it. An entry without a value gives an empty string,
// which hides the tip.
QString MemoryWindowView::tipText(int entry) const
{
  uint32_t v = 0;
  int flags = 0;
  if (!entryValue(entry, v, flags))
    return QString();
  const int bits = 8 * entrySize_;
  const QString dark = QStringLiteral("#202060");
  // The setting names the property that extendedTip looks up, and the fallback applies without it,
  // leaving decimal and hexadecimal. The decimal row is signed whatever the display radix: a byte
  // of 0xFF shows as -1 there and as 255 in the unsigned row.
  struct Row
  {
    const char *setting;
    const char *label;
    QString text;
    bool fallback;
  } rows[] = {
      {"Binary", "binary", QString::number(v, 2).rightJustified(bits, QLatin1Char('0')), false},
      {"Octal", "octal", QString::number(v, 8).rightJustified((bits - 1) / 3 + 1, QLatin1Char('0')), false},
      {"Decimal", "decimal",
       QString::number(entrySize_ >= 4 ? int64_t(int32_t(v))
                                       : int64_t(int32_t((v ^ (1u << (bits - 1))) - (1u << (bits - 1))))),
       true},
      {"Unsigned Decimal", "unsigned", QString::number(v), false},
      {"Hexadecimal", "hexadecimal", QString::number(v, 16).toUpper().rightJustified(2 * entrySize_, QLatin1Char('0')),
       true},
  };
  QString table;
  for (const Row &r : rows)
    if (extendedTip(r.setting, r.fallback))
      table += QStringLiteral("<tr><td align=\"right\" width=\"50%\"><b>%1</b>&nbsp;</td><td width=\"50%\"><font "
                              "color=\"%3\">&nbsp;%2</font></td></tr>")
                   .arg(QLatin1String(r.label), r.text, dark);
  QString tip;
  const QString address =
      QString::number(entryAddress(entry), 16).toUpper().rightJustified(addressDigits_, QLatin1Char('0'));
  if (!table.isEmpty())
    tip = QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>") + address +
          QStringLiteral("</u>&nbsp;&nbsp;&nbsp;</b></center><p><table border=\"0\" cellpadding=\"0\" "
                         "cellspacing=\"0\">") +
          table + QStringLiteral("</table></p>");
  // Independent of the table, so it appears even with all radixes turned off. Both limits are
  // included: 0x1000 to 0x100B counts 12 bytes.
  if (inSelection(entryAddress(entry))) {
    const auto hex = [this](uint32_t a) {
      return QString::number(a, 16).toUpper().rightJustified(addressDigits_, QLatin1Char('0'));
    };
    tip += QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>") + hex(selectionLow()) + QStringLiteral("</u> to <u>") +
           hex(selectionHigh()) + QStringLiteral("</u>&nbsp;&nbsp;&nbsp;</b></center>") +
           QStringLiteral("<p><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">") +
           QStringLiteral("<tr><td width=\"100%\" align=\"center\"><i>") +
           QString::number(selectionHigh() - selectionLow() + 1) + QStringLiteral(" bytes selected</i></td></tr>") +
           QStringLiteral("</table></p>");
  }
  return tip;
}

bool MemoryWindowView::event(QEvent *event)
{
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    const Hit h = hitTest(help->pos());
    const QString tip = h.exists && h.onCharacter ? tipText(h.entry) : QString();
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this);
    // Reporting the event as handled keeps the base class from showing a tip of its own.
    return true;
  }
  return QFrame::event(event);
}
