// The data tips of the code editors: while a debug session stands at a
// break, the value of the expression under the mouse in the current frame.

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "EvaluationContext.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TextVariableView.h"
#include "TolmWindow.h"
#include "VariableView.h"

namespace {
QString debuggerSetting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->option(QLatin1String(key)) : nullptr;
  // Missing settings, an unknown option and a blank value all read as empty text, and dataTip
  // gives each empty text a default of its own.
  return value ? value->valueText().trimmed() : QString();
}
} // namespace

QString TolmWindow::dataTip(const QString &file, int line, const QString &expression)
{
  if (expression.trimmed().isEmpty() || (state() != Running && state() != Stopped))
    return QString();
  const QString show = debuggerSetting("Environment/Debugger/Show Data Tips");
  if (!show.isEmpty() && show.compare(QLatin1String("Yes"), Qt::CaseInsensitive) != 0)
    return QString();
  SymbolicDebuggerInterface *debugger = currentDebugger();
  if (!debugger || state() != Stopped || debugger->frameCount() <= 0)
    return QString();
  EvaluationContext context;
  // The selected frame is clamped to the existing ones: with 3 frames, -1 becomes 0 and 7 becomes
  // 2. The test for at least one frame above keeps the upper bound from going negative.
  context.frame = debugger->frame(qBound(0, currentCallFrame(), debugger->frameCount() - 1));
  if (!context.frame)
    return QString();
  context.sourceFile = file;
  context.line = line;
  bool ok = false;
  const int maximum = debuggerSetting("Environment/Debugger/Maximum Array Elements Displayed").toInt(&ok);
  const QString floatFormat = debuggerSetting("Environment/Debugger/Floating Point Format Display");
  // A named variable, because the text view is given a pointer into its bytes; declared before the
  // view, it also outlives it.
  const QByteArray directive = (floatFormat.isEmpty() ? QStringLiteral("%g") : floatFormat).toLatin1();
  const QString charPointers = debuggerSetting("Environment/Debugger/Display Char Ptr As String");
  // If the maximum is missing or not a number, ok is false and 32 is used, so the view gets 33.
  TextVariableView text(VariableView::defaultRadix(), (ok ? maximum : 32) + 1, false, false, true,
                        charPointers.isEmpty() || charPointers == QLatin1String("Yes"), directive.constData(), true,
                        false, false);
  try {
    // A failed evaluation, a blank result and a parser error all end in an empty string, that is,
    // no tip.
    if (!debugger->evaluateInto(context, expression, expression, &text) || text.text().trimmed().isEmpty())
      return QString();
  } catch (const ParserException &) {
    return QString();
  }
  // Rich text, so that a value such as "<optimized out>" is shown as it is.
  return QStringLiteral("<qt>&nbsp;&nbsp;%1 = %2&nbsp;&nbsp;</qt>")
    .arg(expression.toHtmlEscaped(), text.text().trimmed().toHtmlEscaped());
}
