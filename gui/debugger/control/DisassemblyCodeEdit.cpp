/*
 * Keeps a read-only listing in step with the current debugger. showAddress() moves the debugger's
 * range, refreshText() fetches the lines if the editor is visible, and showPositions() then places
 * the execution line and the caret. While hidden, refreshPending_ stays set until showEvent()
 * catches up. raw_ and addresses_ run parallel to the listing, and colours, margin addresses and
 * breakpoint marks are looked up there by line. Lines are 0-based towards the editor and 1-based
 * towards the debugger and the breakpoint handlers, hence the many conversions by one.
 */
#include "DisassemblyCodeEdit.h"

#include "BreakpointEntry.h"
#include "DebugWindowHost.h"
#include "DisassemblyCodeEditParser.h"
#include "EditorColorScheme.h"
#include "EnvironmentSettings.h"
#include "Path.h"
#include "SymbolicDebuggerInterface.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QShowEvent>
#include <QTimer>

namespace
{
QColor schemeColour(int entry, const QColor &fallback)
{
  const QColor c = EditorColorScheme::current().entries[entry].text;
  return c.isValid() ? c : fallback;
}
} // namespace

DisassemblyCodeEdit::DisassemblyCodeEdit(QWidget *parent, const QString &name)
  : TolmCodeEdit(parent, 2), name_(name), parser_(std::make_unique<DisassemblyCodeEditParser>())
{
  setObjectName(QStringLiteral("DisassemblyCodeEdit"));
  setLineNumberMode(5);
  // Breakpoints of the listing are kept under its name.
  const Path path(BreakpointEntry::disassemblyFile());
  document()->setFileName(path, false);
  setPath(path.toString());
  setParser(parser_.get());
  // The colouring of each line is that of its listing line (the buffer
  // shows rule lines solid).
  setLineColourer([this](int line, const QString &) { return colours(line); });
  setLineDecorator([](int, const QString &) { return LineDecoration(); });
  // Entries 20 and 21 of the scheme: the execution line with and without
  // the focus.
  setExecutionLineColours(schemeColour(20, QColor(0xbc, 0xff, 0xba)), schemeColour(21, QColor(0xea, 0xff, 0xee)));
  document()->setModState(CodeEditDocument::LockedReadOnly, true);
  // The listing's own settings list it again.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  // Remembered so that the destructor can tell whether the instance it connected to is still the
  // current one; if not, the old pointer is compared but not used.
  listingSettings_ = EnvironmentSettings::instance();
}

DisassemblyCodeEdit::~DisassemblyCodeEdit()
{
  if (listingSettings_ && listingSettings_ == EnvironmentSettings::instance())
    listingSettings_->disconnectSettingChanged(settingConnection_);
  // The buffer must not keep the parser that goes with this object.
  setParser(nullptr);
}

// Asked anew for each operation because the current debugger can change. The host is held by a
// QPointer, so a deleted host also gives null here.
SymbolicDebuggerInterface *DisassemblyCodeEdit::debugger() const
{
  return host_ ? host_->currentDebugger() : nullptr;
}

bool DisassemblyCodeEdit::replaceLines(const QStringList &lines, const QVector<uint32_t> &addresses)
{
  // Addresses are compared as well as texts, since the same text can come back at other addresses
  // and the margin and breakpoint marks depend on them.
  if (lines == raw_ && addresses == addresses_)
    return false;
  raw_ = lines;
  addresses_ = addresses;
  QStringList shown;
  for (const QString &line : lines)
    shown << DisassemblyCodeEditParser::displayText(line);
  const int top = topLine();
  // The document is locked against changes, so it is made writable just for the load. Loading
  // replaces the whole text, which is why the top line is saved before and restored after.
  document()->setModState(CodeEditDocument::Writable, true);
  // An empty listing still gives the buffer one blank line. addresses_ is then empty, and
  // lineAddress() checks its size too, so that line has no address.
  document()->loadLines(shown.isEmpty() ? QStringList(QString()) : shown);
  document()->markSaved();
  document()->setModState(CodeEditDocument::LockedReadOnly, true);
  setTopLine(top);
  forgetBreakpointStates();
  update();
  return true;
}

void DisassemblyCodeEdit::showAddress(uint32_t address, bool pcKnown)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return;
  d->setDisassemblyRange(address);
  address_ = address;
  locationSet_ = true;
  if (pcKnown) {
    pc_ = address;
    pcKnown_ = true;
  }
  // Set before refreshText() so that a hidden editor stays marked and showPositions() returns
  // without placing anything on the old lines.
  refreshPending_ = true;
  endReached_ = false;
  refreshText();
  showPositions();
}

void DisassemblyCodeEdit::refreshText()
{
  if (isVisible())
    fetchText();
  else
    refreshPending_ = true;
}

void DisassemblyCodeEdit::fetchText()
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return;
  const QStringList lines = d->disassembly();
  // Each instruction's address goes to the margin.
  QVector<uint32_t> addresses(lines.size(), noAddress);
  for (int i = 0; i < lines.size(); ++i) {
    const uint32_t at = d->disassemblyAddressOf(i + 1);
    addresses[i] = at == SymbolicDebuggerInterface::noAddress ? noAddress : at;
  }
  replaceLines(lines, addresses);
  refreshPending_ = false;
}

// Returns the first match. Lines without an address hold noAddress, so callers must not search for
// that value; the program counter cannot equal it because its lowest bit is cleared first.
int DisassemblyCodeEdit::listedLine(uint32_t address) const
{
  for (int i = 0; i < addresses_.size(); ++i)
    if (addresses_[i] == address)
      return i + 1;
  return 0;
}

void DisassemblyCodeEdit::showPositions()
{
  SymbolicDebuggerInterface *d = debugger();
  if (refreshPending_ || !d)
    return;
  // The execution point only while the program is stopped at it.
  const bool stopped = host_ && host_->state() == DebugWindowHost::Stopped;
  // The lowest bit is dropped before the search: a pc of 0x8001 finds the line listed at 0x8000. A
  // result of 0 becomes -1 in the next call, which means no execution line.
  const int execution = pcKnown_ && stopped ? listedLine(pc_ & ~1u) : 0;
  setExecutionLine(execution - 1);
  located_ = locationSet_ ? qMax(0, d->disassemblyLineOf(address_)) : 0;
  if (located_ > 0 && located_ <= lineCount()) {
    document()->setCaret(located_ - 1, 0);
    ensureCaretVisible(true);
    centreLocatedLine();
    keepCentred_ = true;
  }
  update();
  noteCaretLine();
  emit finished();
}

void DisassemblyCodeEdit::forgetProgramCounter()
{
  pcKnown_ = false;
  setExecutionLine(-1);
}

bool DisassemblyCodeEdit::extendListing(bool up, bool stepOver)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d || !locationSet_)
    return false;
  const int caretLine = document()->caret().line + 1;
  const int before = lineCount();
  uint32_t caretAddress = SymbolicDebuggerInterface::noAddress;
  // The caret may be on a line without an address, so the next line below that has one stands in
  // for it. This must happen before the range is extended, as the line numbers can shift
  // afterwards.
  for (int line = caretLine; line <= before && caretAddress == SymbolicDebuggerInterface::noAddress; ++line)
    caretAddress = d->disassemblyAddressOf(line);
  const int top = topLine();
  d->extendDisassemblyRange(up);
  refreshText();
  // A hidden editor has no new lines to count yet. The debugger's range has grown all the same,
  // and the next fetch lists it.
  if (refreshPending_)
    return false;
  const int added = lineCount() - before;
  // The rows shown stay where they were: lines listed above push them
  // down.
  if (up && added > 0)
    setTopLine(top + added);
  const bool stopped = host_ && host_->state() == DebugWindowHost::Stopped;
  setExecutionLine((pcKnown_ && stopped ? listedLine(pc_ & ~1u) : 0) - 1);
  // Back to the instruction the caret was on, then one line on past the
  // old edge when there is more now.
  int line = caretAddress == SymbolicDebuggerInterface::noAddress ? 0 : d->disassemblyLineOf(caretAddress);
  if (line > 0) {
    if (stepOver)
      line += up ? -1 : 1;
    document()->setCaret(qBound(0, line - 1, lineCount() - 1), 0);
    if (stepOver)
      ensureCaretVisible();
  }
  update();
  noteCaretLine();
  emit finished();
  if (added > 0)
    endReached_ = false;
  return added > 0;
}

void DisassemblyCodeEdit::refreshDisassembly()
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d || !locationSet_)
    return;
  // The range shown stays: only its listing is made again.
  d->clearDisassemblyCache();
  refreshPending_ = true;
  endReached_ = false;
  refreshText();
  showPositions();
}

void DisassemblyCodeEdit::changeMode(int index)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return;
  const QStringList modes = d->disassemblyModes();
  if (index < 0 || index >= modes.size())
    return;
  d->setDisassemblyMode(modes[index]);
  refreshDisassembly();
}

void DisassemblyCodeEdit::prevLine()
{
  // Both conditions are needed: a view scrolled to the top with the caret further down does not
  // extend the listing.
  if (topLine() == 0 && document()->caret().line == 0)
    extendListing(true, false);
}

void DisassemblyCodeEdit::nextLine()
{
  if (atBottom())
    extendListing(false, false);
}

void DisassemblyCodeEdit::settingChanged(const QString &key)
{
  if (key == QLatin1String("Environment/Debugger/Disassembly Show Labels") ||
      key == QLatin1String("Environment/Debugger/Disassembly Show Source"))
    refreshDisassembly();
}

void DisassemblyCodeEdit::showEvent(QShowEvent *event)
{
  TolmCodeEdit::showEvent(event);
  const int state = host_ ? host_->state() : DebugWindowHost::Idle;
  // In the idle state the text stays pending, so a later show during a session can still fetch it.
  if (refreshPending_ && (state == DebugWindowHost::Running || state == DebugWindowHost::Stopped)) {
    fetchText();
    showPositions();
  }
}

void DisassemblyCodeEdit::centreLocatedLine()
{
  // The located line with code before and after it: in the middle half of
  // the view, else moved to the middle.
  const int line = located_ - 1, rows = visibleLines();
  // With 40 rows, a line from 10 to 30 rows below the top is left alone; otherwise the top becomes
  // the line minus 20, but not less than 0.
  if (rows > 0 && (line - topLine() < rows / 4 || line - topLine() > rows * 3 / 4))
    setTopLine(qMax(0, line - rows / 2));
  // Last: an editor shown a moment ago may still have the width it had
  // hidden, which scrolls the caret's column into view to the right.
  setLeftColumn(0);
}

void DisassemblyCodeEdit::resizeEvent(QResizeEvent *event)
{
  TolmCodeEdit::resizeEvent(event);
  // The caret check stops a resize from pulling the view back once the caret has left the located
  // line.
  if (keepCentred_ && located_ > 0 && located_ <= lineCount() && document()->caret().line == located_ - 1)
    centreLocatedLine();
}

void DisassemblyCodeEdit::mousePressEvent(QMouseEvent *event)
{
  keepCentred_ = false;
  TolmCodeEdit::mousePressEvent(event);
}

void DisassemblyCodeEdit::wheelEvent(QWheelEvent *event)
{
  keepCentred_ = false;
  TolmCodeEdit::wheelEvent(event);
}

void DisassemblyCodeEdit::viewPastEnd()
{
  // Painting asks for more while it shows rows below the last line; the
  // growth runs from the event loop, once, and stops when the debugger has
  // no more to list.
  if (growthQueued_ || endReached_ || refreshPending_ || !locationSet_ || !host_ ||
      host_->state() != DebugWindowHost::Stopped || !debugger())
    return;
  growthQueued_ = true;
  // The editor is the timer's context object, so the call is dropped if the editor is destroyed
  // first. Conditions are tested again inside because the program may have run on or the view may
  // have moved in the meantime.
  QTimer::singleShot(0, this, [this] {
    growthQueued_ = false;
    if (!atBottom() || refreshPending_ || !host_ || host_->state() != DebugWindowHost::Stopped)
      return;
    if (!extendListing(false, false))
      endReached_ = true;
  });
}

QStringList DisassemblyCodeEdit::rows() const
{
  QStringList shown = lines();
  for (int i = 0; i < shown.size(); ++i) {
    // Ten blanks match eight digits plus two spaces, so texts line up. Upper case applies to the
    // address alone: 0xabc0 reads 0000ABC0.
    const qint64 at = lineAddress(i);
    shown[i] = (at < 0 ? QString(10, QLatin1Char(' '))
                       : QStringLiteral("%1  ").arg(quint64(at), 8, 16, QLatin1Char('0')).toUpper()) +
               shown[i];
  }
  return shown;
}

// The 64-bit result leaves room for -1 beside the full range of 32-bit addresses.
qint64 DisassemblyCodeEdit::lineAddress(int line) const
{
  if (line < 0 || line >= addresses_.size() || line >= lineCount() || addresses_[line] == noAddress)
    return -1;
  return addresses_[line];
}

QVector<QRgb> DisassemblyCodeEdit::colours(int line) const
{
  QVector<int> styles;
  // Uses the same displayText() that produced the buffer's text, so the styles match the shown
  // characters one for one.
  DisassemblyCodeEditParser::displayText(raw_.value(line), &styles);
  QVector<QRgb> out(styles.size());
  for (int i = 0; i < styles.size(); ++i)
    out[i] = styleColour(styles[i]).rgba();
  return out;
}

void DisassemblyCodeEdit::setBreakpointHandlers(BreakpointStates states, BreakpointSetter setter)
{
  states_ = std::move(states);
  setter_ = std::move(setter);
  update();
}

int DisassemblyCodeEdit::breakpointState(int line, bool *trace)
{
  // Cleared first so that the caller gets a defined value even when no handler is set or the line
  // has no address.
  if (trace)
    *trace = false;
  if (!states_ || lineAddress(line) < 0)
    return -1;
  return states_(line + 1, trace);
}

void DisassemblyCodeEdit::setBreakpointState(int line, int state)
{
  if (setter_ && lineAddress(line) >= 0)
    setter_(line + 1, state);
  update();
}

QRect DisassemblyCodeEdit::lineRect(int line) const
{
  const int row = line - topLine();
  // A row equal to visibleLines() is still accepted, which takes in a partly visible row at the
  // bottom.
  if (line < 0 || line >= lineCount() || row < 0 || row > visibleLines())
    return QRect();
  return QRect(0, row * lineHeight(), width(), lineHeight());
}

void DisassemblyCodeEdit::noteCaretLine()
{
  const int line = document()->caret().line;
  // caretLine_ starts at -1, so the first call emits the signal wherever the caret is.
  if (line == caretLine_)
    return;
  caretLine_ = line;
  emit caretLineChanged();
}

void DisassemblyCodeEdit::keyPressEvent(QKeyEvent *event)
{
  keepCentred_ = false;
  const int line = document()->caret().line;
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
  const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
  // At an edge the key is consumed and only the signal goes out; extending the listing is left to
  // its receiver. With Ctrl or Alt held, the key goes to the base editor.
  if (plain && ((up && line == 0) || (down && line == lineCount() - 1))) {
    // The listing grows at that end.
    emit edgeReached(up);
    event->accept();
    return;
  }
  TolmCodeEdit::keyPressEvent(event);
  noteCaretLine();
}

void DisassemblyCodeEdit::mouseReleaseEvent(QMouseEvent *event)
{
  TolmCodeEdit::mouseReleaseEvent(event);
  noteCaretLine();
}

void DisassemblyCodeEdit::contextMenuEvent(QContextMenuEvent *event)
{
  // The click's line becomes the caret line the commands act on.
  const int line = topLine() + event->pos().y() / qMax(1, lineHeight());
  if (line >= 0 && line < lineCount())
    document()->setCaret(line, 0);
  noteCaretLine();
  emit contextMenuWanted(event->globalPos());
  event->accept();
}
