#include "DisassemblyCodeEdit.h"

#include "BreakpointEntry.h"
#include "DisassemblyCodeEditParser.h"
#include "EditorColorScheme.h"
#include "Path.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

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
}

DisassemblyCodeEdit::~DisassemblyCodeEdit()
{
  // The buffer must not keep the parser that goes with this object.
  setParser(nullptr);
}

void DisassemblyCodeEdit::setLocation(uint32_t address, int line)
{
  address_ = address;
  located_ = line;
  locationSet_ = true;
}

void DisassemblyCodeEdit::setListing(const QStringList &lines, const QVector<uint32_t> &addresses, int locatedLine,
                                     int executionLine, bool moveCaret)
{
  QVector<uint32_t> shownAddresses = addresses;
  shownAddresses.resize(lines.size());
  for (int i = addresses.size(); i < lines.size(); ++i)
    shownAddresses[i] = noAddress;
  const bool same = lines == raw_ && shownAddresses == addresses_;
  raw_ = lines;
  addresses_ = shownAddresses;
  if (!same) {
    QStringList shown;
    for (const QString &line : lines)
      shown << DisassemblyCodeEditParser::displayText(line);
    document()->setModState(CodeEditDocument::Writable, true);
    document()->loadLines(shown.isEmpty() ? QStringList(QString()) : shown);
    document()->markSaved();
    document()->setModState(CodeEditDocument::LockedReadOnly, true);
    forgetBreakpointStates();
  }
  located_ = locatedLine;
  setExecutionLine(executionLine > 0 && executionLine <= lines.size() ? executionLine - 1 : -1);
  if (moveCaret && locatedLine > 0 && locatedLine <= lines.size()) {
    document()->setCaret(locatedLine - 1, 0);
    setLeftColumn(0);
    ensureCaretVisible(true);
  }
  update();
  noteCaretLine();
  emit finished();
}

QStringList DisassemblyCodeEdit::rows() const
{
  QStringList shown = lines();
  for (int i = 0; i < shown.size(); ++i) {
    const qint64 at = lineAddress(i);
    shown[i] = (at < 0 ? QString(10, QLatin1Char(' '))
                       : QStringLiteral("%1  ").arg(quint64(at), 8, 16, QLatin1Char('0')).toUpper()) +
               shown[i];
  }
  return shown;
}

qint64 DisassemblyCodeEdit::lineAddress(int line) const
{
  if (line < 0 || line >= addresses_.size() || line >= lineCount() || addresses_[line] == noAddress)
    return -1;
  return addresses_[line];
}

QVector<QRgb> DisassemblyCodeEdit::colours(int line) const
{
  QVector<int> styles;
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
  if (line < 0 || line >= lineCount() || row < 0 || row > visibleLines())
    return QRect();
  return QRect(0, row * lineHeight(), width(), lineHeight());
}

void DisassemblyCodeEdit::noteCaretLine()
{
  const int line = document()->caret().line;
  if (line == caretLine_)
    return;
  caretLine_ = line;
  emit caretLineChanged();
}

void DisassemblyCodeEdit::keyPressEvent(QKeyEvent *event)
{
  const int line = document()->caret().line;
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
  const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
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
