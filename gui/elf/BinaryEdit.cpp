/*
 * Shows a model's bytes in rows of sixteen, as hex digits and as text, and lets the user edit them
 * in either pane. A key goes to one of the editor's own actions, to a slot named in the key table,
 * or is typed into the byte under the caret. Caret moves pass through moveTo(), which clamps the
 * offset or grows the data, scrolls and drops the selection; extendTo() wraps it to keep the
 * anchor. Edits change the model first and then record an action, which undo() and redo() replay.
 * The insert mode, the warning handler and the command lookup are shared by all editors.
 */
#include "BinaryEdit.h"

#include "BinaryEditFindDialog.h"
#include "BinaryEditGotoDialog.h"
#include "BinaryEditPasteDialog.h"
#include "FileBinaryEdit.h"
#include "PaintHelpers.h"
#include "ProductIdentity.h"
#include "TolmMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace
{
// Private modifier flags, or-ed into a Qt key code to form a key of keyTable(). They lie clear of
// the bits the table's key codes use: Key_V is 0x56, so Ctrl+V becomes 0x400056.
constexpr int ShiftBit = 0x200000, CtrlBit = 0x400000, AltBit = 0x800000;

// A byte as the text pane shows it: '?' for a control byte.
QChar textPaneChar(unsigned char b)
{
  // Bytes from 128 up map to the code point of the same number, so 0xE9 is drawn as U+00E9.
  return b < 32 ? QChar(QLatin1Char('?')) : QChar(ushort(b));
}

// A reference to the one flag of the process, so switching the mode in one editor switches it for
// the others too.
bool &globalInsertMode()
{
  static bool on = false;
  return on;
}

// Empty until a handler is set; warn() tests for that before calling it.
std::function<void(const QString &, const QString &)> &warningHandler()
{
  static std::function<void(const QString &, const QString &)> h;
  return h;
}

std::function<QAction *(const char *)> &windowCommandLookup()
{
  static std::function<QAction *(const char *)> lookup;
  return lookup;
}

// A handler that has been set replaces the message box entirely, so nothing blocks waiting for an
// answer.
void warn(QWidget *parent, const QString &caption, const QString &text)
{
  if (warningHandler())
    warningHandler()(caption, text);
  else
    TolmMessageBox::run(TolmMessageBox::Warning, parent, caption, caption, text, TolmDialog::Ok);
}
}

// Applies to all editors. Passing an empty function brings the message box back.
void BinaryEdit::setWarningHandler(std::function<void(const QString &, const QString &)> handler)
{
  warningHandler() = std::move(handler);
}

void BinaryEdit::setWindowCommandLookup(std::function<QAction *(const char *)> lookup)
{
  windowCommandLookup() = std::move(lookup);
}

bool BinaryEdit::insertMode()
{
  return globalInsertMode();
}

// Built once, on the first call. The values are slot names with their parentheses; keyPressEvent()
// cuts those off and invokes the name through the meta-object, so a misspelt or non-invokable name
// is found out at run time, not by the compiler.
const QMap<int, QByteArray> &BinaryEdit::keyTable()
{
  static const QMap<int, QByteArray> table = [] {
    QMap<int, QByteArray> t;
    t[Qt::Key_Backspace] = "deleteBack()";
    t[Qt::Key_Delete] = "del()";
    // The scroll names tell which way the text moves: Ctrl+Down moves the text up and shows later
    // rows.
    t[Qt::Key_Down | CtrlBit] = "scrollUp()";
    t[Qt::Key_Up | CtrlBit] = "scrollDown()";
    t[Qt::Key_Home] = "lineStart()";
    t[Qt::Key_Home | ShiftBit] = "lineStartExtend()";
    t[Qt::Key_End] = "lineEnd()";
    t[Qt::Key_End | ShiftBit] = "lineEndExtend()";
    t[Qt::Key_Home | CtrlBit] = "documentStart()";
    t[Qt::Key_Home | CtrlBit | ShiftBit] = "documentStartExtend()";
    t[Qt::Key_End | CtrlBit] = "documentEnd()";
    t[Qt::Key_End | CtrlBit | ShiftBit] = "documentEndExtend()";
    t[Qt::Key_Left | CtrlBit] = "wordLeft()";
    t[Qt::Key_Left | CtrlBit | ShiftBit] = "wordLeftExtend()";
    t[Qt::Key_Right | CtrlBit] = "wordRight()";
    t[Qt::Key_Right | CtrlBit | ShiftBit] = "wordRightExtend()";
    t[Qt::Key_Left] = "charLeft()";
    t[Qt::Key_Left | ShiftBit] = "charLeftExtend()";
    t[Qt::Key_Right] = "charRight()";
    t[Qt::Key_Right | ShiftBit] = "charRightExtend()";
    t[Qt::Key_Up] = "lineUp()";
    t[Qt::Key_Up | ShiftBit] = "lineUpExtend()";
    t[Qt::Key_Down] = "lineDown()";
    t[Qt::Key_Down | ShiftBit] = "lineDownExtend()";
    t[Qt::Key_PageUp] = "pageUp()";
    t[Qt::Key_PageUp | ShiftBit] = "pageUpExtend()";
    t[Qt::Key_PageUp | CtrlBit] = "sectorUp()";
    t[Qt::Key_PageUp | CtrlBit | ShiftBit] = "sectorUpExtend()";
    t[Qt::Key_PageDown] = "pageDown()";
    t[Qt::Key_PageDown | ShiftBit] = "pageDownExtend()";
    t[Qt::Key_PageDown | CtrlBit] = "sectorDown()";
    t[Qt::Key_PageDown | CtrlBit | ShiftBit] = "sectorDownExtend()";
    t[Qt::Key_Insert] = "toggleOverwrite()";
    t[Qt::Key_Insert | ShiftBit] = "paste()";
    t[Qt::Key_V | CtrlBit] = "paste()";
    return t;
  }();
  return table;
}

BinaryEdit::BinaryEdit(const QString &path, QWidget *parent) : QFrame(parent), model_(new FileBinaryEdit(path))
{
  if (!path.isEmpty())
    setWindowTitle(QFileInfo(path).fileName());
  init();
}

// Takes ownership of the model, which must not be null, since init() reads its size.
BinaryEdit::BinaryEdit(BinaryEditInterface *model, QWidget *parent) : QFrame(parent), model_(model)
{
  init();
}

BinaryEdit::~BinaryEdit() = default;

void BinaryEdit::init()
{
  setObjectName(QStringLiteral("$ide_binary_edit"));
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the background first, so paintEvent() has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  followFixedPitchFont(this);
  updateFontMetrics();
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  // Runs when the user moves the bar. Code that sets the bar itself blocks its signals, so it does
  // not come back here.
  connect(scrollBar_, &QScrollBar::valueChanged, this, &BinaryEdit::setTopLine);
  // Every command ends with finished(): the window's modified state follows
  // the bytes then.
  connect(this, &BinaryEdit::finished, this, &BinaryEdit::followModified);
  extendAction_ = new QAction(QStringLiteral("Toggle Extend File"), this);
  extendAction_->setObjectName(QStringLiteral("edit-toggle-extend-file"));
  extendAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  // The shortcut works only while this widget has the focus, so several open editors do not
  // compete for the same key.
  extendAction_->setShortcutContext(Qt::WidgetShortcut);
  extendAction_->setCheckable(true);
  // Connected to triggered, not toggled: the setChecked() calls that bring the check mark in line
  // do not run the command.
  connect(extendAction_, &QAction::triggered, this, &BinaryEdit::toggleExtendFile);
  textHexAction_ = new QAction(QStringLiteral("Toggle Text input mode"), this);
  textHexAction_->setObjectName(QStringLiteral("edit-toggle-text-hex"));
  textHexAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  textHexAction_->setShortcutContext(Qt::WidgetShortcut);
  textHexAction_->setCheckable(true);
  connect(textHexAction_, &QAction::triggered, this, &BinaryEdit::toggleTextHex);
  gotoAction_ = new QAction(QStringLiteral("&Go to Line"), this);
  gotoAction_->setObjectName(QStringLiteral("edit-go-to-line"));
  gotoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  gotoAction_->setShortcutContext(Qt::WidgetShortcut);
  connect(gotoAction_, &QAction::triggered, this, &BinaryEdit::gotoLine);
  addAction(extendAction_);
  addAction(textHexAction_);
  addAction(gotoAction_);
  // The check mark says whether the bytes may grow and shrink, as the
  // model does from the start.
  extendAction_->setChecked(model_ && !model_->isFixedSize());
  connect(&blink_, &QTimer::timeout, this, &BinaryEdit::blinkSlot);
  updateScrollRange();
}

bool BinaryEdit::canEdit() const
{
  return !model_->isReadOnly();
}

QString BinaryEdit::positionText() const
{
  return QString::asprintf("At %08X", cursor_);
}

int BinaryEdit::visibleLines() const
{
  // Counts whole rows only: a height of 100 with rows of 16 gives 6. The outer limit keeps page
  // sizes above zero, the inner one prevents a division by zero.
  return std::max(1, height() / std::max(1, lineHeight_));
}

void BinaryEdit::updateScrollRange()
{
  // Changing the range or the value could emit valueChanged, and setTopLine() would then overwrite
  // topOffset_ before it has been passed to the bar.
  const QSignalBlocker block(scrollBar_);
  // The bar counts rows, not bytes: 33 bytes give a range of 0 to 2.
  scrollBar_->setRange(0, int(model_->size() / 16));
  scrollBar_->setPageStep(visibleLines());
  scrollBar_->setValue(int(topOffset_ / 16));
}

void BinaryEdit::updateFontMetrics()
{
  const QFontMetrics m(font());
  lineSpacing_ = m.lineSpacing();
  lineHeight_ = m.height();
  // At least 1, because hit() divides by it.
  charWidth_ = std::max(1, m.horizontalAdvance(QLatin1Char(' ')));
  ascent_ = m.ascent();
}

void BinaryEdit::changeEvent(QEvent *event)
{
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateFontMetrics();
    // A font change can arrive before init() has made the scroll bar.
    if (scrollBar_)
      updateScrollRange();
    update();
  }
}

void BinaryEdit::resizeEvent(QResizeEvent *event)
{
  QFrame::resizeEvent(event);
  scrollBar_->setGeometry(width() - 16, 0, 16, height());
  updateScrollRange();
}

// undoIndex_ is the last action in force, or -1 for none. Cutting the stack just after it discards
// what could have been redone: with five actions of which two are undone, the index is 2, three
// actions stay and the new one gets index 3.
void BinaryEdit::push(const BinaryEditAction &action)
{
  undoStack_.resize(size_t(undoIndex_ + 1));
  undoStack_.push_back(action);
  undoIndex_ = int(undoStack_.size()) - 1;
  followModified();
}

void BinaryEdit::clearUndo()
{
  undoStack_.clear();
  undoIndex_ = -1;
}

// Puts the caret on an offset, scrolls it into view and drops the selection. An offset past the
// data either grows the model, if grow is set and the size is not fixed, or becomes the last byte.
// The result is false, with the caret unmoved, only for an offset too close to 2^32.
bool BinaryEdit::moveTo(unsigned offset, bool grow)
{
  // The caret needs a byte to stand on, so empty data that may grow gets one; whatever was asked
  // for, the caret goes to offset 0.
  if (model_->size() == 0) {
    if (!model_->isFixedSize() && model_->resize(1))
      updateScrollRange();
    offset = 0;
  }
  // A move before offset 0 wraps to just below 2^32.
  const unsigned screen = unsigned(visibleLines()) * 16u + 16u;
  // Leaves room for one screen and a row below 2^32. With 20 visible rows that is 336 bytes, so
  // offsets above 0xFFFFFEAF are refused.
  if (offset > 0xFFFFFFFFu - screen)
    return false;
  const unsigned oldTop = topOffset_;
  const unsigned oldSize = model_->size();
  const bool hadSelection = selectionEnd() > selectionStart();
  if (offset >= model_->size()) {
    if (model_->isFixedSize() || !grow) {
      offset = model_->size() ? model_->size() - 1 : 0;
    } else if (model_->resize(offset + 1)) {
      // Keeps both sizes for undo and redo: a move to offset 13 in 10 bytes resizes to 14 and
      // records 10 and 14.
      push({BinaryEditAction::Grow, offset, oldSize, offset + 1});
      updateScrollRange();
    } else {
      offset = model_->size() ? model_->size() - 1 : 0;
    }
  }
  cursor_ = offset;
  const unsigned line = cursor_ / 16;
  const unsigned lines = unsigned(visibleLines());
  // Scrolls no further than needed: a row above the window becomes the top one, a row below it the
  // last one. With 10 visible rows from row 0, a move to row 12 makes row 3 the top.
  if (line < topOffset_ / 16)
    topOffset_ = line * 16;
  else if (line >= topOffset_ / 16 + lines)
    topOffset_ = (line - lines + 1) * 16;
  if (topOffset_ != oldTop || model_->size() != oldSize || hadSelection)
    updateScrollRange();
  // The selection collapses onto the new caret, which is why extendTo() has to save the anchor
  // beforehand.
  dropSelection();
  update();
  return true;
}

// pastEnd_ belongs to the selection, so it goes too; left set, the selection would still take in
// the caret's byte.
void BinaryEdit::dropSelection()
{
  anchor_ = cursor_;
  pastEnd_ = false;
}

// Moves the caret and keeps the other end of the selection. moveTo() sets the anchor to the caret,
// so the anchor is saved first and put back afterwards, even when the move was refused.
void BinaryEdit::extendTo(unsigned offset, bool grow, bool through)
{
  const unsigned keep = anchor_;
  if (moveTo(offset, grow)) {
    // The caret stopped on the last byte short of the offset, or was sent
    // through its byte: the selection runs through the caret's byte.
    const unsigned size = model_->size();
    // The size is read after the move, which may have grown the data. With 10 bytes and the anchor
    // at 0, extending to offset 10 without growing stops the caret on 9, and the flag makes the
    // selection run from 0 up to, not including, 10.
    pastEnd_ = size > 0 && ((offset >= size && cursor_ == size - 1) || (through && cursor_ >= keep));
  }
  anchor_ = keep;
  update();
  emit finished();
}

// The selection is half open, from selectionStart() up to but not including selectionEnd(). The
// anchor may lie on either side of the moving end, so the two are ordered here.
unsigned BinaryEdit::selectionStart() const
{
  return std::min(anchor_, movingEnd());
}

unsigned BinaryEdit::selectionEnd() const
{
  return std::max(anchor_, movingEnd());
}

// A null pointer leaves the bytes alone but still clears the history and sends the caret to the
// start. The history has to go because its offsets refer to the old bytes.
void BinaryEdit::setData(QByteArray *data)
{
  if (data)
    model_->setData(*data);
  clearUndo();
  updateScrollRange();
  documentStart();
  followModified();
}

QString BinaryEdit::path() const { return model_ ? model_->path() : QString(); }

bool BinaryEdit::isModified() const { return model_ && model_->isModified(); }

// Compares with the window's own flag first, so modificationChanged() is emitted on a change and
// not after every command.
void BinaryEdit::followModified()
{
  const bool modified = isModified();
  if (modified == isWindowModified())
    return;
  setWindowModified(modified);
  emit modificationChanged(modified);
}

bool BinaryEdit::load(const QString &path)
{
  QFile file(path);
  // Opened only to see whether the file can be read: on failure the editor keeps its title, model
  // and history.
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("Can't open %s for reading", qPrintable(path));
    return false;
  }
  file.close();
  setWindowTitle(QFileInfo(path).fileName());
  auto fresh = std::make_unique<FileBinaryEdit>(path);
  if (fresh->size() == 0) {
    // An empty file: the bytes stay, the editor shows the file.
    if (model_)
      model_->setPath(path);
    return true;
  }
  // The old model is freed here, so the state that refers to its bytes is reset below.
  model_ = std::move(fresh);
  extendAction_->setChecked(!model_->isFixedSize());
  cursor_ = topOffset_ = 0;
  // Comes after the caret is set to 0, since it copies the caret into the anchor.
  dropSelection();
  highNibble_ = true;
  textPane_ = false;
  clearUndo();
  updateScrollRange();
  update();
  followModified();
  return true;
}

// In the hex pane a byte has two caret stops, one for each digit: from the first digit of byte 5
// the caret goes to the second digit of byte 4, then to its first. In the text pane it moves by
// whole bytes.
void BinaryEdit::charLeft()
{
  if (highNibble_ || textPane_) {
    if (cursor_ > 0) {
      moveTo(cursor_ - 1);
      // False in the hex pane, which is the second digit of the byte before; in the text pane the
      // flag stays true.
      highNibble_ = textPane_;
    }
  } else {
    highNibble_ = true;
    dropSelection();
    update();
  }
  emit finished();
}

// The counterpart of charLeft(). On the second digit of the last byte the caret stays where it is,
// as this move does not grow the data.
void BinaryEdit::charRight()
{
  if (highNibble_ && !textPane_) {
    highNibble_ = false;
    dropSelection();
    update();
  } else if (cursor_ + 1 < model_->size()) {
    moveTo(cursor_ + 1);
    highNibble_ = true;
  }
  emit finished();
}

// Moves back start from the selection's moving end (after the last byte
// when the selection reaches the end), moves forward from the caret.
void BinaryEdit::charLeftExtend()
{
  // One less than 0 would wrap to the largest unsigned value.
  if (movingEnd() == 0)
    return;
  extendTo(movingEnd() - 1);
}
void BinaryEdit::charRightExtend() { extendTo(cursor_ + 1); }
void BinaryEdit::wordLeft()
{
  // Less than four bytes from the start the caret goes to 0, as the subtraction would wrap.
  moveTo(cursor_ >= 4 ? cursor_ - 4 : 0);
  emit finished();
}
void BinaryEdit::wordLeftExtend() { extendTo(movingEnd() >= 4 ? movingEnd() - 4 : 0); }
void BinaryEdit::wordRight()
{
  moveTo(cursor_ + 4);
  emit finished();
}
// With the anchor at 0 and the caret on 3, a selection through the caret's byte covers 0 to 3;
// afterwards the caret is on 7 and it covers 0 to 7.
void BinaryEdit::wordRightExtend()
{
  // A selection through the caret's byte stays so while it moves inside
  // the data: it grows by the bytes the caret passes.
  if (pastEnd_ && cursor_ + 4 < model_->size())
    extendTo(cursor_ + 4, true, true);
  else
    extendTo(cursor_ + 4);
}
void BinaryEdit::lineStart()
{
  // Clearing the low four bits gives the row's first byte: 0x2B becomes 0x20.
  moveTo(cursor_ & ~15u);
  highNibble_ = true;
  emit finished();
}
void BinaryEdit::lineStartExtend() { extendTo(cursor_ & ~15u); }
void BinaryEdit::lineEnd()
{
  // On a short last row the target is the last byte of the data: with 20 bytes and the caret on 17
  // it is 19, not 31.
  moveTo(std::min((cursor_ & ~15u) + 15u, model_->size() ? model_->size() - 1 : 0), false);
  highNibble_ = false;
  emit finished();
}
void BinaryEdit::lineEndExtend()
{
  // The caret goes to the line's last byte (the data's on the last line)
  // and the selection takes that byte.
  const unsigned size = model_->size();
  // With 40 bytes and the caret on 5, end is 15 and the selection runs through it. With 20 bytes
  // and the caret on 17, end is 31, so the size itself is passed and extendTo() takes in byte 19.
  const unsigned end = (cursor_ & ~15u) + 15u;
  if (size == 0 || end >= size - 1)
    extendTo(size, false);
  else
    extendTo(end, false, true);
}
// In the first row the caret stays, but finished() is still emitted.
void BinaryEdit::lineUp()
{
  if (cursor_ >= 16)
    moveTo(cursor_ - 16);
  emit finished();
}
// With the anchor at 2 and the caret on 37, a selection through byte 37 becomes one through byte
// 21.
void BinaryEdit::lineUpExtend()
{
  // Through the caret's byte: one line up the caret keeps its column and
  // the selection its last byte, until the caret passes the anchor.
  if (pastEnd_ && cursor_ >= 16 && cursor_ - 16 >= anchor_)
    extendTo(cursor_ - 16, false, true);
  else if (movingEnd() >= 16)
    extendTo(movingEnd() - 16);
}
// Moves only if there is a byte straight below: with 20 bytes and the caret on 5, offset 21 does
// not exist and the caret stays.
void BinaryEdit::lineDown()
{
  if (cursor_ + 16 < model_->size())
    moveTo(cursor_ + 16);
  emit finished();
}
void BinaryEdit::lineDownExtend()
{
  // Passing pastEnd_ on keeps a selection that includes the caret's byte that way one row further
  // down.
  if (cursor_ + 16 < model_->size())
    extendTo(cursor_ + 16, true, pastEnd_);
}
void BinaryEdit::sectorUp()
{
  // A sector is 256 bytes, sixteen rows.
  moveTo(cursor_ >= 256 ? cursor_ - 256 : 0);
  emit finished();
}
void BinaryEdit::sectorUpExtend() {}
void BinaryEdit::sectorDown()
{
  moveTo(cursor_ + 256, false);
  emit finished();
}
void BinaryEdit::sectorDownExtend() {}
void BinaryEdit::pageUp()
{
  const unsigned page = unsigned(visibleLines()) * 16;
  // With less than a page above, the caret goes to the first row and keeps its column: with a page
  // of 320 bytes, offset 100 becomes 4.
  moveTo(cursor_ >= page ? cursor_ - page : cursor_ % 16);
  emit finished();
}
void BinaryEdit::pageUpExtend() {}
void BinaryEdit::pageDown()
{
  const unsigned page = unsigned(visibleLines()) * 16;
  // Limited to the last byte, so paging down does not grow the data.
  moveTo(std::min(cursor_ + page, model_->size() ? model_->size() - 1 : 0), false);
  emit finished();
}
void BinaryEdit::pageDownExtend() {}
void BinaryEdit::documentEnd()
{
  moveTo(model_->size() ? model_->size() - 1 : 0, false);
  highNibble_ = false;
  emit finished();
}
// The size is one past the last byte; extendTo() takes that as a selection that includes the last
// byte.
void BinaryEdit::documentEndExtend() { extendTo(model_->size(), false); }
void BinaryEdit::documentStart()
{
  moveTo(0);
  highNibble_ = true;
  emit finished();
}
void BinaryEdit::documentStartExtend() { extendTo(0); }

void BinaryEdit::selectAll()
{
  // The caret ends on the last byte without growing the data; the
  // selection covers every byte.
  if (model_->size() == 0)
    moveTo(0);
  // Set before extendTo(), which keeps whatever anchor it finds.
  anchor_ = 0;
  extendTo(model_->size(), false);
}

void BinaryEdit::scrollUp() { setTopLine(int(topOffset_ / 16) + 1); }
void BinaryEdit::scrollDown() { setTopLine(std::max(0, int(topOffset_ / 16) - 1)); }
void BinaryEdit::scrollWindow(int delta) { setTopLine(std::max(0, int(topOffset_ / 16) + delta)); }

// Scrolls without moving the caret, which may leave the window; the next moveTo() scrolls back to
// it. Out-of-range rows are clamped, so callers may pass any number.
void BinaryEdit::setTopLine(int line)
{
  line = std::clamp(line, 0, int(model_->size() / 16));
  topOffset_ = unsigned(line) * 16;
  // The bar's valueChanged is connected to this method, so setting the value unblocked would call
  // it again.
  const QSignalBlocker block(scrollBar_);
  scrollBar_->setValue(line);
  update();
}

// The caret keeps its offset and starts on the byte's first digit, as a stop on the second digit
// has no counterpart in the text pane.
void BinaryEdit::toggleTextHex()
{
  textPane_ = !textPane_;
  highNibble_ = true;
  textHexAction_->setChecked(textPane_);
  update();
}

// An offset past the data leads to the last byte and does not grow it.
void BinaryEdit::findAddress(unsigned int offset)
{
  moveTo(offset, false);
  emit finished();
}

// Types one character at the caret: a printable character in the text pane, a single hex digit in
// the hex pane. Other characters are ignored, and an action is recorded only if the model took the
// change.
void BinaryEdit::typeKey(QKeyEvent *event)
{
  if (model_->isReadOnly())
    return;
  const QString text = event->text();
  if (text.isEmpty())
    return;
  const QChar c = text[0];
  const bool growable = !model_->isFixedSize();
  bool valid = false;
  // Read before the change, because the undo record needs the old value and a typed digit replaces
  // just half of it.
  const unsigned char old = model_->byteAt(cursor_, valid);
  if (textPane_) {
    // The text pane takes printable ASCII only.
    if (c.unicode() < 32 || c.unicode() > 126)
      return;
    const unsigned char v = static_cast<unsigned char>(c.unicode());
    if (globalInsertMode() && growable) {
      if (model_->insertByte(cursor_, v))
        push({BinaryEditAction::Insert, cursor_, 0, v});
    } else if (model_->setByte(cursor_, v)) {
      push({BinaryEditAction::Overwrite, cursor_, old, v});
    }
    updateScrollRange();
    moveTo(cursor_ + 1);
    emit finished();
    return;
  }
  bool ok = false;
  const int digit = QString(c).toInt(&ok, 16);
  if (!ok)
    return;
  if (highNibble_) {
    if (globalInsertMode() && growable) {
      // In insert mode the first digit adds a byte and the second one overwrites its lower half: A
      // then 5 inserts A0 and turns it into A5, which makes two undo steps.
      const unsigned char v = static_cast<unsigned char>(digit << 4);
      if (model_->insertByte(cursor_, v))
        push({BinaryEditAction::Insert, cursor_, 0, v});
      updateScrollRange();
    } else {
      // Replaces the upper half: A typed on 3C gives AC.
      const unsigned char v = static_cast<unsigned char>((old & 0x0F) | (digit << 4));
      if (model_->setByte(cursor_, v))
        push({BinaryEditAction::Overwrite, cursor_, old, v});
    }
  } else {
    // The second digit overwrites the lower half in both modes: 5 typed on AC gives A5.
    const unsigned char v = static_cast<unsigned char>((old & 0xF0) | digit);
    if (model_->setByte(cursor_, v))
      push({BinaryEditAction::Overwrite, cursor_, old, v});
  }
  // Goes to the second digit or on to the next byte, and emits finished() for this edit.
  charRight();
}

// Used by both event() and keyPressEvent(), so the keys the editor claims are the ones it then
// acts on. Disabled actions and empty shortcuts do not count.
QAction *BinaryEdit::ownAction(const QKeyEvent *event) const
{
  const QKeySequence pressed(event->keyCombination());
  for (QAction *a : {extendAction_, textHexAction_, gotoAction_})
    if (a && a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed)
      return a;
  return nullptr;
}

bool BinaryEdit::event(QEvent *event)
{
  // The editor's own accelerators win over the main window's commands on
  // the same keys while it has the focus: the key comes to the editor.
  if (event->type() == QEvent::ShortcutOverride && ownAction(static_cast<QKeyEvent *>(event))) {
    // Accepting the override makes Qt send the key as an ordinary key press, and keyPressEvent()
    // then triggers the action.
    event->accept();
    return true;
  }
  return QFrame::event(event);
}

// Tries the editor's own actions, then the key table, then typing. The order matters: Ctrl+T must
// run its command and not reach typeKey() as a character.
void BinaryEdit::keyPressEvent(QKeyEvent *event)
{
  if (QAction *own = ownAction(event)) {
    own->trigger();
    event->accept();
    return;
  }
  int code = event->key();
  if (event->modifiers() & Qt::ShiftModifier)
    code |= ShiftBit;
  if (event->modifiers() & Qt::ControlModifier)
    code |= CtrlBit;
  if (event->modifiers() & Qt::AltModifier)
    code |= AltBit;
  // The modifiers must match exactly, so a combination without an entry of its own does not fall
  // back to the plain key.
  auto it = keyTable().find(code);
  if (it != keyTable().end()) {
    QByteArray name = it.value();
    // invokeMethod() wants the bare name, so "del()" becomes "del".
    name.chop(2);
    QMetaObject::invokeMethod(this, name.constData(), Qt::DirectConnection);
    event->accept();
    return;
  }
  // Unknown Ctrl and Alt combinations go on to the parent instead of being typed.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    event->ignore();
    return;
  }
  typeKey(event);
  update();
}

// Steps back first and then removes the byte now under the caret. Data of a fixed size cannot
// shrink, so there the byte is set to 0 instead and recorded as an overwrite.
void BinaryEdit::deleteBack()
{
  if (model_->isReadOnly() || cursor_ == 0)
    return;
  moveTo(cursor_ - 1);
  bool valid = false;
  const unsigned char old = model_->byteAt(cursor_, valid);
  if (model_->isFixedSize()) {
    if (model_->setByte(cursor_, 0))
      push({BinaryEditAction::Overwrite, cursor_, old, 0});
  } else if (model_->removeByte(cursor_)) {
    push({BinaryEditAction::Delete, cursor_, old, 0});
  }
  updateScrollRange();
  update();
  emit finished();
}

// Removes the byte under the caret, which stays put as the later bytes move up. With a fixed size
// the byte is set to 0 and the caret moves on, so repeated presses clear successive bytes.
void BinaryEdit::deleteForward()
{
  if (model_->isReadOnly())
    return;
  bool valid = false;
  const unsigned char old = model_->byteAt(cursor_, valid);
  if (!valid)
    return;
  if (model_->isFixedSize()) {
    if (model_->setByte(cursor_, 0))
      push({BinaryEditAction::Overwrite, cursor_, old, 0});
    moveTo(cursor_ + 1);
  } else if (model_->removeByte(cursor_)) {
    push({BinaryEditAction::Delete, cursor_, old, 0});
    // The data is shorter: nothing lies after its last byte any more.
    pastEnd_ = false;
    // Removing the last byte leaves the caret one past the end: with 5 bytes and the caret on 4 it
    // moves to 3. If that was the only byte, the caret is already 0 and size() - 1 would wrap.
    if (cursor_ >= model_->size() && cursor_ > 0) {
      cursor_ = model_->size() - 1;
      dropSelection();
    }
  }
  updateScrollRange();
  update();
  emit finished();
}

void BinaryEdit::del() { deleteForward(); }

// Reverses one recorded action, so a byte typed as two hex digits takes two calls. The action
// stays on the stack for redo() until push() cuts it off.
void BinaryEdit::undo()
{
  if (undoIndex_ < 0)
    return;
  const BinaryEditAction a = undoStack_[size_t(undoIndex_)];
  switch (a.type) {
  case BinaryEditAction::Insert:
    model_->removeByte(a.offset);
    break;
  case BinaryEditAction::Overwrite:
    model_->setByte(a.offset, static_cast<unsigned char>(a.oldValue));
    break;
  case BinaryEditAction::Delete:
    model_->insertByte(a.offset, static_cast<unsigned char>(a.oldValue));
    break;
  case BinaryEditAction::Grow:
    model_->resize(a.oldValue);
    break;
  }
  --undoIndex_;
  // The caret goes to the changed byte; after undoing a growth it goes to the last byte of the old
  // size, or to 0 if there was none.
  unsigned at = a.type == BinaryEditAction::Grow ? (a.oldValue ? a.oldValue - 1 : 0) : a.offset;
  if (model_->size() && at >= model_->size())
    at = model_->size() - 1;
  cursor_ = at;
  dropSelection();
  updateScrollRange();
  update();
  emit finished();
}

void BinaryEdit::redo()
{
  if (!canRedo())
    return;
  // The index is raised before the read, because it names the last action in force and the one to
  // redo lies just after it.
  const BinaryEditAction a = undoStack_[size_t(++undoIndex_)];
  switch (a.type) {
  case BinaryEditAction::Insert:
    model_->insertByte(a.offset, static_cast<unsigned char>(a.newValue));
    break;
  case BinaryEditAction::Overwrite:
    model_->setByte(a.offset, static_cast<unsigned char>(a.newValue));
    break;
  case BinaryEditAction::Delete:
    model_->removeByte(a.offset);
    break;
  case BinaryEditAction::Grow:
    model_->resize(a.newValue);
    break;
  }
  // A growth is recorded with offset + 1 as its new size, so it is at least 1 here and the
  // subtraction does not wrap.
  unsigned at = a.type == BinaryEditAction::Grow ? a.newValue - 1 : a.offset;
  if (model_->size() && at >= model_->size())
    at = model_->size() - 1;
  cursor_ = at;
  dropSelection();
  updateScrollRange();
  update();
  emit finished();
}

// Puts the selection on the clipboard twice: as text in the form of the active pane and as raw
// bytes. Copying stops at the first byte the model cannot give, and with nothing to copy the
// clipboard keeps its contents.
void BinaryEdit::copy()
{
  const unsigned from = selectionStart(), to = selectionEnd();
  QByteArray bytes;
  for (unsigned at = from; at < to; ++at) {
    bool valid = false;
    const unsigned char b = model_->byteAt(at, valid);
    if (!valid)
      break;
    bytes.append(char(b));
  }
  if (bytes.isEmpty())
    return;
  QString text;
  if (textPane_) {
    for (char c : std::as_const(bytes)) {
      const auto b = static_cast<unsigned char>(c);
      text += textPaneChar(b);
    }
  } else {
    // Two upper-case digits a byte, sixteen bytes a line.
    for (int i = 0; i < bytes.size(); ++i) {
      // 18 bytes give sixteen pairs parted by blanks, a line break and two more pairs, with no
      // separator at either end.
      if (i)
        text += i % 16 ? QLatin1Char(' ') : QLatin1Char('\n');
      text += QString::asprintf("%02X", static_cast<unsigned char>(bytes[i]));
    }
  }
  auto *data = new QMimeData;
  data->setText(text);
  data->setData(QStringLiteral("application/octet-stream"), bytes);
  // The clipboard takes ownership of data.
  QApplication::clipboard()->setMimeData(data);
}

void BinaryEdit::paste()
{
  const QMimeData *data = QApplication::clipboard()->mimeData();
  if (!data || data->formats().isEmpty())
    return;
  // The clipboard's formats are offered; the chosen one's data is pasted.
  QString chosen;
  BinaryEditPasteDialog dialog(data->formats(), &chosen, this);
  if (dialog.exec() != QDialog::Accepted || chosen.isEmpty())
    return;
  // The format decides which bytes arrive: byte 41 copied from the hex pane comes back as 41 from
  // the octet stream, but as 34 31, its two digit characters, from the plain text.
  pasteBytes(data->data(chosen));
}

// Writes the bytes from the caret on: over the old ones if the size is fixed, stopping at the end
// of the data, otherwise inserted, whatever the insert mode. It stops at the first byte the model
// refuses and keeps those before it. Each byte is an undo step of its own.
void BinaryEdit::pasteBytes(const QByteArray &bytes)
{
  if (model_->isReadOnly())
    return;
  unsigned at = cursor_;
  for (char byte : bytes) {
    const unsigned char v = static_cast<unsigned char>(byte);
    if (model_->isFixedSize()) {
      bool valid = false;
      const unsigned char old = model_->byteAt(at, valid);
      if (!valid || !model_->setByte(at, v))
        break;
      push({BinaryEditAction::Overwrite, at, old, v});
    } else {
      if (!model_->insertByte(at, v))
        break;
      push({BinaryEditAction::Insert, at, 0, v});
    }
    ++at;
  }
  updateScrollRange();
  // Leaves the caret after the pasted bytes, or on the last byte if they reach the end.
  moveTo(at, false);
  emit finished();
}

void BinaryEdit::goToBookmark(unsigned offset)
{
  findAddress(offset);
}

void BinaryEdit::bookmarkToggle()
{
  // removeOne() returns false if the offset is not marked, so an offset is in the list at most
  // once. The list is in the order of marking, which is why the searches below sort a copy.
  if (!bookmarks_.removeOne(cursor_))
    bookmarks_ << cursor_;
  update();
}

// Goes to the nearest bookmark after the caret, or wraps to the lowest: with marks at 4 and 20,
// the caret goes from 4 to 20 and from 20 to 4.
void BinaryEdit::bookmarkNext()
{
  if (bookmarks_.isEmpty())
    return;
  QList<unsigned> sorted = bookmarks_;
  std::sort(sorted.begin(), sorted.end());
  for (unsigned b : sorted)
    if (b > cursor_)
      return goToBookmark(b);
  goToBookmark(sorted.first());
}

// The mirror image of bookmarkNext(): the nearest mark before the caret, else the highest.
void BinaryEdit::bookmarkPrev()
{
  if (bookmarks_.isEmpty())
    return;
  QList<unsigned> sorted = bookmarks_;
  std::sort(sorted.begin(), sorted.end());
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    if (*it < cursor_)
      return goToBookmark(*it);
  goToBookmark(sorted.last());
}

void BinaryEdit::bookmarkFirst()
{
  if (!bookmarks_.isEmpty())
    goToBookmark(*std::min_element(bookmarks_.begin(), bookmarks_.end()));
}

void BinaryEdit::bookmarkLast()
{
  if (!bookmarks_.isEmpty())
    goToBookmark(*std::max_element(bookmarks_.begin(), bookmarks_.end()));
}

void BinaryEdit::bookmarkClearAll()
{
  bookmarks_.clear();
  update();
}

// Looks for one byte value, starting after the caret and wrapping round. The caret's own byte
// comes last: with 10 bytes and the caret on 8 the order is 9, 0, 1 and so on up to 8. The value
// is kept for findNext().
void BinaryEdit::findNextValue(unsigned int value)
{
  findText_ = QString(QChar(ushort(value & 0xFF)));
  const unsigned n = model_->size();
  if (n == 0)
    return;
  for (unsigned step = 1; step <= n; ++step) {
    const unsigned at = (cursor_ + step) % n;
    bool valid = false;
    // byteAt() sets valid, so the flag is tested after the call.
    if (model_->byteAt(at, valid) == (value & 0xFF) && valid) {
      findAddress(at);
      return;
    }
  }
}

// Finds candidates by their first byte and then compares the rest. An empty text repeats the last
// search; without one, or without data, nothing happens.
void BinaryEdit::findNextValue(QString text)
{
  if (!text.isEmpty())
    findText_ = text;
  if (findText_.isEmpty() || model_->size() == 0)
    return;
  const unsigned char first = findText_[0].unicode() > 255 ? 0 : static_cast<unsigned char>(findText_[0].unicode());
  // The number of places where the first byte occurs limits the tries, so the wrapping search ends
  // after looking at each candidate once.
  const unsigned hits = model_->count(first);
  unsigned from = cursor_ + 1;
  for (unsigned tries = 0; tries < hits; ++tries) {
    int at = model_->find(first, from < model_->size() ? from : 0);
    // Nothing from here to the end, so the search starts again at offset 0.
    if (at < 0)
      at = model_->find(first, 0);
    if (at < 0)
      return;
    bool match = true;
    for (int i = 1; i < findText_.size() && match; ++i) {
      bool valid = false;
      const unsigned char b = model_->byteAt(unsigned(at + i), valid);
      const unsigned want = findText_[i].unicode() > 255 ? 0 : findText_[i].unicode();
      // A byte past the end is not valid, so a text cut off by the end of the data does not match.
      match = valid && b == want;
    }
    if (match) {
      findAddress(unsigned(at));
      return;
    }
    from = unsigned(at) + 1;
  }
}

// A single character goes to the byte search; for a longer text the empty argument makes the other
// overload reuse findText_.
void BinaryEdit::findNext()
{
  if (findText_.size() == 1)
    findNextValue(unsigned(findText_[0].unicode()));
  else
    findNextValue(QString());
}

// Fails with a warning if the model has no path or cannot write. Success clears the history, so
// undo does not reach back past a save.
bool BinaryEdit::save()
{
  if (!model_->path().isEmpty() && model_->save()) {
    clearUndo();
    emit finished();
    return true;
  }
  warn(this, QStringLiteral("Save Warning"), QStringLiteral("Can not save file!\nTry Save As."));
  return false;
}

void BinaryEdit::setModified(bool modified)
{
  if (!modified)
    model_->clearModified();
  followModified();
}

// Returns 1 if nothing is left to save, 0 if the user gives the changes up, and -1 if the user
// cancels or the save fails. closeEvent() goes ahead unless the result is negative.
int BinaryEdit::maybeSave()
{
  if (!model_->isModified())
    return 1;
  const QString name = model_->path().isEmpty() ? windowTitle() : model_->path();
  const int answer = TolmMessageBox::run(
    TolmMessageBox::Warning, window(), QString::fromUtf8(tolmName()),
    QStringLiteral("File %1 is modified").arg(QFileInfo(name).fileName()),
    QStringLiteral("Do you want to save the changes made to %1?").arg(name), TolmDialog::Yes | TolmDialog::DefaultButton,
    TolmDialog::No, TolmDialog::Cancel | TolmDialog::EscapeButton);
  if (answer == TolmDialog::Yes)
    return save() ? 1 : -1;
  return answer == TolmDialog::No ? 0 : -1;
}

void BinaryEdit::closeEvent(QCloseEvent *event)
{
  // Unsaved bytes are not lost without the user's word.
  if (maybeSave() < 0) {
    event->ignore();
    return;
  }
  QFrame::closeEvent(event);
}

// A failed save leaves the editor open with its changes.
bool BinaryEdit::saveAndClose()
{
  if (!save())
    return false;
  close();
  return true;
}

// The title and the history follow only once the model has written the file; on failure they stay
// as they were.
bool BinaryEdit::saveAs(const QString &path)
{
  if (model_->saveAs(path)) {
    setWindowTitle(QFileInfo(path).fileName());
    clearUndo();
    emit saved(this);
    emit renamed(this);
    emit finished();
    return true;
  }
  warn(this, QStringLiteral("Save Warning"), QStringLiteral("Can not save file!"));
  return false;
}

void BinaryEdit::blinkSlot()
{
  cursorShown_ = !cursorShown_;
  update();
}

void BinaryEdit::toggleReadOnly()
{
  model_->toggleReadOnly();
  // Read-only data keeps its size.
  extendAction_->setChecked(!model_->isFixedSize());
  clearUndo();
  update();
}

void BinaryEdit::toggleOverwrite()
{
  globalInsertMode() = !globalInsertMode();
  update();
  // The main window's insert field follows.
  emit finished();
}

void BinaryEdit::toggleExtendFile()
{
  model_->setFixedSize(!model_->isFixedSize());
  extendAction_->setChecked(!model_->isFixedSize());
  // The recorded insertions, deletions and growths change the size, so they do not outlive a
  // change of the size rule.
  clearUndo();
  update();
}

// The address column of eight digits and 15 pixels, then a gap of 20: with characters 8 pixels
// wide, 64 + 15 + 20 = 99. Painting and hit() both start from here, so they stay aligned.
int BinaryEdit::hexX() const
{
  return 8 * charWidth_ + 15 + 20;
}

// The hex pane takes 48 cells, three for each of the 16 bytes: with characters 8 pixels wide, 99 +
// 384 + 15 = 498.
int BinaryEdit::textX() const
{
  return hexX() + 48 * charWidth_ + 15;
}

// Uses exactly three characters a byte, also for one that cannot be read, because paintEvent()
// picks byte i at position 3 * i. The last row may be shorter.
QString BinaryEdit::hexText(unsigned lineOffset) const
{
  QString s;
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned at = lineOffset + i;
    if (at >= model_->size())
      break;
    bool valid = false;
    const unsigned char b = model_->byteAt(at, valid);
    s += valid ? QString::asprintf("%02X ", b) : QStringLiteral("?? ");
  }
  return s;
}

// One character for each byte of the row; paintEvent() takes the length as the number of bytes to
// draw.
QString BinaryEdit::textText(unsigned lineOffset) const
{
  QString s;
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned at = lineOffset + i;
    if (at >= model_->size())
      break;
    bool valid = false;
    const unsigned char b = model_->byteAt(at, valid);
    s += valid ? textPaneChar(b) : QChar(QLatin1Char('?'));
  }
  return s;
}

// Turns a mouse position into a byte offset, a pane and a digit. Positions beside or above the
// panes go to the nearest column or row, but the offset may lie past the data, which the caller's
// move has to deal with.
unsigned BinaryEdit::hit(const QPoint &pos, bool &text, bool &high) const
{
  const unsigned line = topOffset_ / 16 + unsigned(std::max(0, pos.y()) / lineHeight_);
  if (pos.x() >= textX()) {
    text = true;
    high = true;
    return line * 16 + unsigned(std::min(15, (pos.x() - textX()) / charWidth_));
  }
  text = false;
  const int column = std::max(0, (pos.x() - hexX()) / charWidth_);
  // Three cells a byte: the first is the upper digit, the second and the gap count as the lower.
  // With characters 8 pixels wide, x = 131 is column 4, so byte 1 and its lower digit.
  high = column % 3 == 0;
  return line * 16 + unsigned(std::min(15, column / 3));
}

void BinaryEdit::mousePressEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton)
    return;
  setFocus(Qt::MouseFocusReason);
  cursorShown_ = false;
  bool text = false, high = true;
  const unsigned at = hit(event->position().toPoint(), text, high);
  if (event->modifiers() & Qt::ShiftModifier) {
    extendTo(at);
  } else {
    // A plain click past the data selects the last byte and does not grow the data.
    moveTo(at, false);
    textPane_ = text;
    highNibble_ = high;
    emit finished();
  }
}

void BinaryEdit::mouseMoveEvent(QMouseEvent *event)
{
  if (!(event->buttons() & Qt::LeftButton))
    return;
  // Filled in by hit() but not used: a drag keeps the pane and digit chosen when the button went
  // down.
  bool text = false, high = true;
  extendTo(hit(event->position().toPoint(), text, high));
}

void BinaryEdit::wheelEvent(QWheelEvent *event)
{
  // One notch of a usual wheel reports 120.
  scrollWindow(event->angleDelta().y() >= 120 ? -3 : 3);
  event->accept();
}

void BinaryEdit::focusInEvent(QFocusEvent *event)
{
  // Emitted for the first focus event since the focus was last lost, not for repeated ones.
  if (focusCount_++ == 0)
    emit editorFocused();
  cursorShown_ = false;
  // The flash time covers a full cycle of on and off, so half of it is one phase: 1000 ms gives
  // 500. The lower limit keeps a flash time of 0 from starting a timer without a pause.
  blink_.start(std::max(100, QApplication::cursorFlashTime() / 2));
  QFrame::focusInEvent(event);
  update();
}

void BinaryEdit::focusOutEvent(QFocusEvent *event)
{
  focusCount_ = 0;
  // A popup such as the context menu takes the focus only for a while, so the caret goes on
  // blinking behind it.
  if (event->reason() != Qt::PopupFocusReason) {
    blink_.stop();
    cursorShown_ = false;
  }
  QFrame::focusOutEvent(event);
  update();
}

void BinaryEdit::contextMenuEvent(QContextMenuEvent *event)
{
  // The items act on this editor; they carry the texts of the main
  // window's commands where it has them, and no accelerators.
  QMenu menu(this);
  // Takes the text from the main window's command, else from the editor's own action, else from
  // the argument. Only text and icon are borrowed; the item runs the method on this editor.
  auto item = [this, &menu](const char *slot, QAction *own, const QString &text, void (BinaryEdit::*run)()) {
    QAction *command = windowCommandLookup() ? windowCommandLookup()(slot) : nullptr;
    QAction *a = menu.addAction(command ? command->text() : own ? own->text() : text);
    if (command)
      a->setIcon(command->icon());
    connect(a, &QAction::triggered, this, run);
    return a;
  };
  QAction *readOnly = item("toggleReadOnly()", nullptr, QStringLiteral("Read Only"), &BinaryEdit::toggleReadOnly);
  readOnly->setCheckable(true);
  readOnly->setChecked(model_->isReadOnly());
  QAction *extend = item("toggleExtendFile()", extendAction_, QString(), &BinaryEdit::toggleExtendFile);
  extend->setCheckable(true);
  extend->setChecked(!model_->isFixedSize());
  extendAction_->setChecked(!model_->isFixedSize());
  menu.addSeparator();
  item("find()", nullptr, QStringLiteral("Find"), &BinaryEdit::find);
  QAction *textHex = item("toggleTextHex()", textHexAction_, QString(), &BinaryEdit::toggleTextHex);
  textHex->setCheckable(true);
  textHex->setChecked(textPane_);
  textHexAction_->setChecked(textPane_);
  menu.exec(event->globalPos());
  event->accept();
}

// Draws into a pixmap and copies it over in one go, so no half-drawn state is seen. The order
// counts: the selection, then bookmarks, then the characters on top, and finally the caret, which
// combines with what lies beneath it.
void BinaryEdit::paintEvent(QPaintEvent *)
{
  // Sized in device pixels, so the text stays sharp on a scaled display.
  QPixmap back(size() * devicePixelRatioF());
  back.setDevicePixelRatio(devicePixelRatioF());
  back.fill(Qt::white);
  QPainter p(&back);
  p.setFont(font());
  const QPalette &pal = palette();
  const int column = 8 * charWidth_ + 15;
  p.fillRect(0, 0, column, height(), pal.color(QPalette::Midlight));
  p.setPen(Qt::white);
  p.drawLine(column, 0, column, height());
  p.setPen(Qt::darkGray);
  p.drawLine(column + 1, 0, column + 1, height());
  const unsigned low = selectionStart(), high = selectionEnd();
  int baseline = ascent_;
  for (unsigned line = topOffset_; baseline < height() + lineHeight_ - 15 + lineHeight_; line += 16, baseline += lineHeight_) {
    const int top = baseline - ascent_;
    // Empty data still shows the address of its first row.
    if (line < model_->size() || (line == 0 && model_->size() == 0)) {
      p.setPen(Qt::darkGray);
      p.drawText(QRect(0, top, column, lineHeight_), Qt::AlignCenter, QString::asprintf("%08X", line));
    }
    // The selection's part of the line.
    if (high > low) {
      // The overlap of selection and row: for 10 to 40, the row at 0 gets 10 to 16, the row at 16
      // is filled whole and the row at 32 gets 32 to 40.
      const unsigned first = std::max(low, line), last = std::min(high, line + 16);
      if (first < last)
        p.fillRect(hexX() + int(first - line) * 3 * charWidth_ - charWidth_ / 2, top,
                   int(last - first) * 3 * charWidth_, lineHeight_, pal.color(QPalette::Midlight));
    }
    for (unsigned b : bookmarks_)
      if (b >= line && b < line + 16)
        p.fillRect(hexX() + int(b - line) * 3 * charWidth_, top, 3 * charWidth_, lineHeight_, Qt::cyan);
    p.setPen(pal.color(QPalette::Text));
    // Each byte in its own cells: the font's advance may be a fraction of
    // a pixel more than charWidth_, and the fills, the cursor and the mouse
    // use the whole-pixel grid.
    const QString hex = hexText(line), text = textText(line);
    for (int i = 0; i < text.size(); ++i) {
      p.drawText(hexX() + i * 3 * charWidth_, baseline, hex.mid(i * 3, 2));
      p.drawText(textX() + i * charWidth_, baseline, text.mid(i, 1));
    }
  }
  // The cursor.
  if (cursorShown_ && cursor_ >= topOffset_) {
    // The test above keeps this unsigned difference from wrapping; a caret below the window is
    // simply clipped.
    const int row = int((cursor_ - topOffset_) / 16);
    const int pos = int(cursor_ % 16);
    const int top = row * lineHeight_;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Painting with the XOR of two colours swaps them: text-coloured pixels turn into the button
    // colour and the other way round, so the digit under the block remains readable.
    const QColor x(pal.color(QPalette::Button).rgb() ^ pal.color(QPalette::Text).rgb());
    // Insert mode shows as a block of half the width.
    const int blockWidth = globalInsertMode() ? charWidth_ / 2 : charWidth_;
    const int hx = hexX() + pos * 3 * charWidth_ + (highNibble_ ? 0 : charWidth_);
    const int tx = textX() + pos * charWidth_;
    p.setPen(x);
    // The active pane gets the filled block, the other one an outline around the same byte.
    if (textPane_) {
      p.fillRect(tx, top, blockWidth, lineHeight_, x);
      p.drawRect(hexX() + pos * 3 * charWidth_, top, (globalInsertMode() ? 1 : 2) * charWidth_ - 1, lineHeight_ - 1);
    } else {
      p.fillRect(hx, top, blockWidth, lineHeight_, x);
      p.drawRect(tx, top, blockWidth + 1, lineHeight_ - 1);
    }
  }
  // The painter must let go of the pixmap before it is drawn from.
  p.end();
  QPainter(this).drawPixmap(0, 0, back);
}

void BinaryEdit::find()
{
  BinaryEditFindDialog dialog(this, this);
  dialog.exec();
}

void BinaryEdit::gotoLine()
{
  const unsigned n = model_->size();
  // Passes the highest offset and the number of rows: 33 bytes give 32 and 3, empty data gives 0
  // and 1.
  BinaryEditGotoDialog dialog(this, n ? n - 1 : 0, n ? (n - 1) / 16 + 1 : 1, this);
  dialog.exec();
}

void BinaryEdit::saveAs()
{
  QFileDialog dialog(this, QStringLiteral("Save As"), QString(), QStringLiteral("*.bin"));
  dialog.setObjectName(QStringLiteral("saveAs file dialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The editor's own question asks before replacing a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().first();
  const QFileInfo info(path);
  // An existing file that cannot be written is refused here, before the model tries; nothing is
  // saved and the command has to be started again.
  if (info.exists() && !info.isWritable()) {
    TolmMessageBox::run(TolmMessageBox::Warning, this, info.fileName() + QStringLiteral(" read-only"),
                        info.fileName() + QStringLiteral(" read-only"),
                        info.absoluteFilePath() +
                            QStringLiteral("\n\nThis file exists and is read-only. Please use a different filename.\n"),
                        TolmDialog::Ok, TolmDialog::Cancel);
    return;
  }
  saveAs(path);
}
