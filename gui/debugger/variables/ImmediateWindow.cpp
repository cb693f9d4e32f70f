/*
 * Runs a console prompt whose lines are evaluated and answered as text. A line goes to the
 * debugger while a program is running or stopped, and otherwise to the constant expression parser.
 * Each entered line ends in a new prompt, whether or not it gave any output.
 */
#include "ImmediateWindow.h"
#include "VariableView.h"

#include "ConsoleWidget.h"
#include "DebugWindowHost.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "Frame.h"
#include "ParserException.h"
#include "SimpleExpressionParser.h"
#include "SymbolicDebuggerInterface.h"
#include "TextVariableView.h"

#include <QVBoxLayout>

namespace {

// Gives an empty string both without settings and without the option, so callers treat empty as
// "use the default".
QString setting(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *v = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  return v ? v->valueText() : QString();
}

} // namespace

DebugImmediateWindow::DebugImmediateWindow(DebugWindowHost *host, QWidget *parent)
  : TolmDockWindow(QStringLiteral("&Immediate"), QStringLiteral("DebugImmediateWindow"), parent,
                   QStringLiteral("$ide_immediate_window")),
    host_(host)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  PropertyValue *history =
    settings ? settings->option(QStringLiteral("Environment/Debug Immediate Window/Console History")) : nullptr;
  console_ = new ConsoleWidget(this, history);
  mainLayout()->addWidget(console_);
  setFocusProxy(console_);
  connect(console_, &ConsoleWidget::inputReady, this, &DebugImmediateWindow::inputReady);
  console_->startInput(QStringLiteral(">"));
}

QString DebugImmediateWindow::evaluateLine(const QString &line)
{
  bool ok = false;
  const int maximum = setting("Environment/Debugger/Maximum Array Elements Displayed").toInt(&ok);
  const QString floatFormat = setting("Environment/Debugger/Floating Point Format Display");
  // Kept in a local so that the pointer passed to the text view stays valid for the rest of the
  // function.
  const QByteArray directive = (floatFormat.isEmpty() ? QStringLiteral("%g") : floatFormat).toLatin1();
  const QString charPointers = setting("Environment/Debugger/Display Char Ptr As String");
  // The element limit falls back to 100 when the setting is no number, and an unset character
  // pointer option counts as Yes.
  TextVariableView text(VariableView::defaultRadix(), (ok ? maximum : 100) + 1, false, false, true,
                        charPointers.isEmpty() || charPointers == QLatin1String("Yes"), directive.constData(), true,
                        false, true);
  const int state = host_ ? host_->state() : DebugWindowHost::Idle;
  SymbolicDebuggerInterface *d = host_ ? host_->currentDebugger() : nullptr;
  try {
    if ((state == DebugWindowHost::Running || state == DebugWindowHost::Stopped) && d) {
      EvaluationContext context;
      // The selected index is clamped to the frames there are: -1 becomes 0, and 9 with four
      // frames becomes 3. A running program is evaluated without a frame.
      if (state == DebugWindowHost::Stopped && d->frameCount() > 0)
        context.frame = d->frame(qBound(0, host_->currentCallFrame(), d->frameCount() - 1));
      if (d->evaluateInto(context, line, line, &text))
        return text.text();
      return QString();
    }
    bool constant = false;
    const uint64_t value = SimpleExpressionParser::instance()->evaluateInteger(line, &constant);
    // Text that is no constant expression gives no output at all.
    if (!constant)
      return QString();
    text.addValue(line, line, ExpressionValue::fromUnsigned(value, 8), QString(), QString());
    return text.text();
  } catch (const ParserException &e) {
    // An evaluation error is returned like a result, so the console prints its message.
    return e.message();
  }
}

void DebugImmediateWindow::inputReady(const QString &line)
{
  const QString output = line.trimmed().isEmpty() ? QString() : evaluateLine(line.trimmed());
  if (!output.isEmpty())
    console_->append(output.endsWith(QLatin1Char('\n')) ? output : output + QLatin1Char('\n'));
  // The prompt comes after the output, because the next input is typed behind it.
  console_->startInput(QStringLiteral(">"));
}
