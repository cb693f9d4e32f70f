/*
 * Feeds typed lines and clicked buttons into one CalcpadState and shows the outcome. A line goes
 * through processLine, which undoes a failed line and returns the message; a button's text goes as
 * a single word through process, whose exception buttonClicked turns into console text. showState
 * copies the state to the display after each success, and a typed line also has to start the next
 * console input.
 */
#include "CalcpadWindow.h"

#include "CalcpadDisplay.h"
#include "ConsoleWidget.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"

#include <QAbstractButton>
#include <QVBoxLayout>

CalcpadWindow::CalcpadWindow(QWidget *parent, const QString &name)
  : TolmDockWindow(QStringLiteral("Calculator"), QStringLiteral("CalcpadWindow"), parent, name)
{
  display_ = new CalcpadDisplay;
  // The lines typed are kept between runs.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  PropertyValue *history =
    settings ? settings->option(QStringLiteral("Environment/Calcpad/Console History")) : nullptr;
  console_ = new ConsoleWidget(nullptr, history);
  mainLayout()->addWidget(display_);
  mainLayout()->addWidget(console_, 100);
  connect(console_, &ConsoleWidget::inputReady, this, &CalcpadWindow::inputReady);
  console_->startInput(QStringLiteral("> "));
  console_->setFocus();
  showState();
}

QString CalcpadWindow::defaultDockSite(const QString &) const
{
  return QStringLiteral("DockRightTop");
}

void CalcpadWindow::showState()
{
  display_->setState(state_);
  display_->setVisible(state_.displayShown);
}

void CalcpadWindow::inputReady(const QString &line)
{
  const QString failure = state_.processLine(line);
  // Clearing comes before the message is added, which it would otherwise wipe out.
  if (state_.clearConsole)
    console_->clear();
  if (!failure.isEmpty())
    console_->append(failure + QLatin1Char(10));
  showState();
  console_->startInput(QStringLiteral("> "));
}

void CalcpadWindow::process(const QString &word)
{
  state_.process(word);
  showState();
}

void CalcpadWindow::buttonClicked()
{
  // sender() is null when the slot is called directly, and the call is then ignored.
  auto *button = qobject_cast<QAbstractButton *>(sender());
  if (!button)
    return;
  try {
    process(button->text());
  } catch (const CalcpadError &e) {
    console_->append(e.message + QLatin1Char(10));
  }
}
