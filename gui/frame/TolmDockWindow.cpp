#include "TolmDockWindow.h"

#include "GUIBuilder.h"
#include "TolmAction.h"

namespace {
void (*progressHandler)(const QString &) = nullptr;
}

void TolmDockWindow::setProgressHandler(void (*handler)(const QString &text)) { progressHandler = handler; }

TolmDockWindow::TolmDockWindow(const QString &caption, const QString &actionName, QWidget *parent,
                               const QString &name)
  : QDockWidget(QString(caption).remove(QLatin1Char('&')), parent), caption_(caption), actionName_(actionName)
{
  setObjectName(name);
  if (progressHandler)
    progressHandler(QStringLiteral("Creating %1...").arg(QString(caption).remove(QLatin1Char('&'))));
  GUIBuilder::registerObject(this);
  show_ = new TolmAction(this, QStringLiteral("Show") + actionName);
  hide_ = new TolmAction(this, QStringLiteral("Hide") + actionName);
  toggle_ = new TolmAction(this, QStringLiteral("Toggle") + actionName, true);
  focus_ = new TolmAction(this, QStringLiteral("Focus") + actionName);
  // Without texts of its own in the description a command names the window.
  const QString plain = QString(caption).remove(QLatin1Char('&'));
  if (show_->text().isEmpty())
    show_->setText(caption);
  if (hide_->text().isEmpty())
    hide_->setText(QStringLiteral("Hide ") + plain);
  if (toggle_->text().isEmpty())
    toggle_->setText(caption);
  if (focus_->text().isEmpty())
    focus_->setText(QStringLiteral("Focus ") + plain);
  connect(show_, &QAction::triggered, this, &TolmDockWindow::showWindow);
  connect(hide_, &QAction::triggered, this, &TolmDockWindow::hideWindow);
  connect(toggle_, &QAction::triggered, this, &TolmDockWindow::toggleWindow);
  connect(focus_, &QAction::triggered, this, &TolmDockWindow::focusWindow);
  connect(this, &QDockWidget::visibilityChanged, toggle_, [this](bool) { toggle_->setChecked(!isHidden()); });
}

void TolmDockWindow::showWindow()
{
  show();
  raise();
}

void TolmDockWindow::hideWindow() { hide(); }

void TolmDockWindow::toggleWindow()
{
  if (isHidden())
    showWindow();
  else
    hide();
}

void TolmDockWindow::focusWindow()
{
  showWindow();
  if (widget())
    widget()->setFocus();
}
