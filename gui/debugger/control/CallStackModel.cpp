/*
 * Turns the frames of a stopped program into finished rows and the rows into column texts. build()
 * asks the debugger for each frame's location and arguments, collects the arguments through
 * ParameterText, and then has computeSizes() derive the stack figures from neighbouring rows.
 * Sizes stay in bytes in the rows; text() converts them to words only for display. No state is
 * kept between calls.
 */
#include "CallStackModel.h"

#include "CallStackExtent.h"
#include "SymbolicDebuggerInterface.h"
#include "TextHelpers.h"
#include "TextVariableView.h"

#include <QStringList>

namespace
{
// The parameter text in the window's radix, floating-point values in
// decimal as the variable windows show them.
class ParameterText : public TextVariableView
{
public:
  ParameterText(int radix, const CallStackModel::Settings &s)
    : TextVariableView(radix, 0, s.parameterTypes, s.parameterNames, s.parameterValues, s.charPointerAsString,
                       s.floatFormat.toLatin1().constData(), true, false, false),
      format(s.floatFormat.toLatin1())
  {
  }
  // A floating-point value is formatted here with radix 10 and passed on as a string value, so the
  // radix given to the base class is not what formats it. An empty format goes down as null. Other
  // kinds pass through unchanged.
  void addValue(const QString &name, const QString &expression, const ExpressionValue &value,
                const QString &typeText, const QString &locationText) override
  {
    if (value.kind() == ExpressionValue::Floating)
      TextVariableView::addValue(
        name, expression,
        ExpressionValue::fromString(value.toText(10, false, false, format.isEmpty() ? nullptr : format.constData())),
        typeText, locationText);
    else
      TextVariableView::addValue(name, expression, value, typeText, locationText);
  }

private:
  QByteArray format;
};
} // namespace

QStringList CallStackModel::columnTitles()
{
  return {QStringLiteral("Call Address"), QStringLiteral("Function"),   QStringLiteral("File"),
          QStringLiteral("Stack Pointer"), QStringLiteral("Frame Size"), QStringLiteral("Stack Used")};
}

// A frame's size is the next outer row's sp minus its own; the outermost row has no such neighbour
// and gets 0. Innermost first with sp 100, 120, 160, the sizes are 20, 40, 0 and the used stack is
// 60, 40, 0. The flag must match the order of the rows, or the unsigned differences wrap.
void CallStackModel::computeSizes(std::vector<CallStackRow> &rows, bool mostRecentAtTop)
{
  const size_t n = rows.size();
  if (n == 0)
    return;
  if (mostRecentAtTop) {
    uint32_t total = 0;
    for (size_t i = 0; i < n; ++i) {
      rows[i].frameSize = i + 1 < n ? rows[i + 1].sp - rows[i].sp : 0;
      total += rows[i].frameSize;
    }
    // The innermost frame stands on the whole stack, so the sum goes here and each further row
    // takes off the size of the one before it.
    rows[0].stackUsed = total;
    for (size_t i = 1; i < n; ++i)
      rows[i].stackUsed = rows[i - 1].stackUsed - rows[i - 1].frameSize;
  } else {
    rows[0].frameSize = 0;
    rows[0].stackUsed = 0;
    for (size_t i = 1; i < n; ++i) {
      rows[i].frameSize = rows[i - 1].sp - rows[i].sp;
      rows[i].stackUsed = rows[i - 1].stackUsed + rows[i].frameSize;
    }
  }
}

std::vector<CallStackRow> CallStackModel::build(SymbolicDebuggerInterface *debugger, int selectedFrame,
                                                const Settings &settings)
{
  std::vector<CallStackRow> rows;
  if (!debugger)
    return rows;
  const int n = CallStackExtent::frameCount(debugger, settings.pastMain);
  for (int k = 0; k < n; ++k) {
    // Frame 0 is the innermost. With three frames and the most recent at the bottom, k = 0, 1, 2
    // gives frames 2, 1, 0.
    const int i = settings.mostRecentAtTop ? k : n - 1 - k;
    CallStackRow row;
    row.frameIndex = i;
    row.selected = i == selectedFrame;
    if (Frame *frame = debugger->frame(i)) {
      QString function, returnType, file;
      int line = 0;
      uint32_t pc = 0, sp = 0;
      if (debugger->describeFrame(frame, function, returnType, file, line, pc, sp)) {
        // An empty name leaves the row's default "(Unknown function)" in place.
        if (!function.isEmpty())
          row.functionName = function;
        row.file = Path(file);
        row.line = line;
        row.pc = pc;
        row.sp = sp;
      }
      ParameterText view(settings.radix, settings);
      debugger->arguments(frame, &view);
      row.parameters = view.text();
    }
    rows.push_back(row);
  }
  // Must follow the loop, since a size needs the sp of a neighbouring row.
  computeSizes(rows, settings.mostRecentAtTop);
  return rows;
}

QString CallStackModel::text(const CallStackRow &row, int column, SymbolicDebuggerInterface *debugger,
                             const Settings &settings)
{
  // Bytes per word, at least 1 because the sizes are divided by it: 40 bytes with a unit of 4 show
  // as 10 words. Without a debugger 4 is assumed.
  const int unit = debugger ? std::max(1, debugger->accessSizeFor(4)) : 4;
  switch (column) {
  case CallAddress:
    return debugger ? debugger->codeAddressText(row.pc) : QString();
  case Function:
    return row.functionName.isEmpty() ? QString() : row.functionName + QLatin1Char('(') + row.parameters + QLatin1Char(')');
  case File:
    return row.file.isEmpty() ? QString() : QStringLiteral("%1 : %2").arg(row.file.fileName()).arg(row.line);
  case StackPointer:
    return debugger ? debugger->dataAddressText(row.sp) : QString();
  case FrameSize:
    return settings.stackUsageInBytes ? QStringLiteral("%1 bytes ").arg(formatSignedThousands(int(row.frameSize), false))
                                      : QStringLiteral("%1 words ").arg(formatSignedThousands(int(row.frameSize / unit), false));
  case StackUsed:
    return settings.cumulativeUsageInBytes
               ? QStringLiteral("%1 bytes ").arg(formatSignedThousands(int(row.stackUsed), false))
               : QStringLiteral("%1 words ").arg(formatSignedThousands(int(row.stackUsed / unit), false));
  default:
    return QString();
  }
}
