#include "DisassemblyCodeEdit2.h"

#include "CodeEditDocument.h"
#include "DisassemblyCodeEditParser.h"
#include "Path.h"

DisassemblyCodeEdit2::AddressBreakpoints &DisassemblyCodeEdit2::addressBreakpoints()
{
  static AddressBreakpoints breakpoints;
  return breakpoints;
}

QString DisassemblyCodeEdit2::addressExpression(uint32_t address)
{
  return QStringLiteral("0x") + QString::number(address, 16);
}

DisassemblyCodeEdit2::DisassemblyCodeEdit2(QWidget *parent, const Path &path) : TolmCodeEdit(parent, 2)
{
  setLineNumberMode(5);
  document()->setFileName(path, false);
  setPath(path.toString());
  setLineColourer([this](int line, const QString &text) { return lineColours(line, text); });
  setLineDecorator([](int, const QString &) { return LineDecoration(); });
  document()->setModState(CodeEditDocument::LockedReadOnly, true);
}

DisassemblyCodeEdit2::~DisassemblyCodeEdit2() = default;

void DisassemblyCodeEdit2::setListing(const QStringList &lines)
{
  document()->setModState(CodeEditDocument::Writable, true);
  document()->loadLines(lines.isEmpty() ? QStringList(QString()) : lines);
  document()->markSaved();
  document()->setModState(CodeEditDocument::LockedReadOnly, true);
  forgetBreakpointStates();
  update();
}

qint64 DisassemblyCodeEdit2::lineAddress(int line) const
{
  uint32_t address = 0, length = 0;
  if (line < 0 || line >= lineCount() || !table_.addressForLine(uint32_t(line), &address, &length))
    return -1;
  return address;
}

bool DisassemblyCodeEdit2::locateAddress(uint32_t address)
{
  uint32_t line = 0;
  if (!table_.lineForAddress(address, &line) || int(line) >= lineCount())
    return false;
  setExecutionLine(int(line));
  document()->setCaret(CodeBufferPosition(int(line), 0));
  ensureCaretVisible(true);
  setLeftColumn(0);
  return true;
}

int DisassemblyCodeEdit2::breakpointState(int line, bool *trace)
{
  if (trace)
    *trace = false;
  const qint64 at = lineAddress(line);
  if (at < 0)
    return -1;
  const AddressBreakpoints &b = addressBreakpoints();
  return b.state ? b.state(addressExpression(uint32_t(at)), trace) : 1;
}

void DisassemblyCodeEdit2::setBreakpointState(int line, int state)
{
  const qint64 at = lineAddress(line);
  const AddressBreakpoints &b = addressBreakpoints();
  if (at >= 0 && b.set)
    b.set(QStringLiteral("disassembly"), -1, addressExpression(uint32_t(at)), state);
  update();
}

QVector<QRgb> DisassemblyCodeEdit2::lineColours(int line, const QString &displayText) const
{
  QVector<QRgb> out;
  // A listed line that is not an instruction (four blanks first) is a
  // data listing: plain.
  if (lineAddress(line) >= 0 && !displayText.startsWith(QLatin1String("    ")))
    return out;
  QVector<int> styles;
  DisassemblyCodeEditParser::displayText(displayText, &styles);
  QRgb table[17];
  for (int s = 0; s < 17; ++s)
    table[s] = TolmCodeEdit::styleColour(s).rgba();
  out.reserve(displayText.size());
  for (int i = 0; i < displayText.size(); ++i)
    out << table[qBound(0, styles.value(i, 0), 16)];
  return out;
}
