#include "ScriptWindow.h"

#include "JavaScriptConsole.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

ScriptWindow::ScriptWindow(const QString &caption, const QString &actionName, QWidget *parent, const QString &name)
    : TolmDockWindow(caption, actionName, parent, name) {
  // The window's own content widget and layout, as every dock window has.
  QWidget *body = widget();
  QVBoxLayout *layout = mainLayout();
  layout->setSpacing(0);
  tabs_ = new QTabBar(body);
  tabs_->setShape(QTabBar::RoundedNorth);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->hide();
  stack_ = new QStackedWidget(body);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 100);
  connect(tabs_, &QTabBar::currentChanged, this, &ScriptWindow::raiseWidget);
  console_ = new JavaScriptConsole(stack_);
  addPage(console_, QStringLiteral("JavaScript"));
  JavaScriptConsole::setInstance(console_);
  body->setFocusProxy(stack_);
  setFocusProxy(stack_);
}

ScriptWindow::~ScriptWindow() {
  if (JavaScriptConsole::instance() == console_)
    JavaScriptConsole::setInstance(nullptr);
}

int ScriptWindow::addPage(QWidget *page, const QString &title) {
  stack_->addWidget(page);
  tabs_->addTab(title);
  tabs_->setVisible(tabs_->count() > 1);
  return pages_++;
}

void ScriptWindow::raiseWidget(int page) {
  if (page < 0 || page >= stack_->count())
    return;
  stack_->setCurrentIndex(page);
  if (tabs_->currentIndex() != page)
    tabs_->setCurrentIndex(page);
  stack_->setFocusProxy(stack_->currentWidget());
  stack_->currentWidget()->setFocus();
}
