#include "TolmWindow.h"

#include "GUIBuilder.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
TolmWindow *theWindow = nullptr;
}

TolmWindow *TolmWindow::instance() { return theWindow; }

TolmWindow::TolmWindow(GUIBuilder *builder, const QString &templatesFile, QWidget *parent)
  : QMainWindow(parent), builder_(builder), templatesFile_(templatesFile), fileTypes_(this)
{
  theWindow = this;
  setObjectName(QStringLiteral("TolmWindow"));
  setWindowTitle(QString::fromUtf8(tolmName()));
  setDockNestingEnabled(true);
  auto *centre = new QWidget(this);
  centre->setObjectName(QStringLiteral("editor-area"));
  centre->setAutoFillBackground(true);
  centre->setBackgroundRole(QPalette::Dark);
  setCentralWidget(centre);
  statusBar()->showMessage(QStringLiteral("Ready"));
  resize(1280, 800);
  createFrameCommands(this);
}

TolmWindow::~TolmWindow()
{
  if (theWindow == this)
    theWindow = nullptr;
}

void TolmWindow::loadGUIConfiguration()
{
  if (!builder_)
    return;
  builder_->populate(menuBar(), QStringLiteral("MainMenuBar"));
  for (const QString &name : builder_->toolBarNames()) {
    auto *bar = new TolmToolBar(this, name);
    builder_->populate(bar, name);
    addToolBar(Qt::TopToolBarArea, bar);
    toolBars_.append(bar);
  }
}

void TolmWindow::makeConnections()
{
  auto connectCommand = [this](const char *name, auto slot) {
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))) {
      action->setEnabled(true);
      connect(action, &QAction::triggered, this, slot);
    }
  };
  connectCommand("FileExit", &QWidget::close);
  connectCommand("RestartTolm", &TolmWindow::restart);
  connectCommand("HelpAbout", [this] {
    TolmMessageBox::run(TolmMessageBox::Information, this, QString::fromUtf8(tolmName()),
                        QString::fromUtf8(productName()),
                        QStringLiteral("Release %1").arg(QString::fromUtf8(longVersionString())), 1);
  });
}

void TolmWindow::requestRestart() { restartRequested_ = true; }

void TolmWindow::restart()
{
  requestRestart();
  close();
}

void TolmWindow::displayError(const QString &text)
{
  TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()), QStringLiteral("Error"), text, 1);
}

void TolmWindow::showMessage(const QString &text) { statusBar()->showMessage(text); }

void TolmWindow::registerDockWindow(const QString &name, TolmDockWindow *window) { named_.insert(name, window); }

void TolmWindow::hideWindow(TolmDockWindow *window)
{
  if (window)
    window->hide();
}

void TolmWindow::handleMessage(const QString &message)
{
  lastMessage_ = message;
  if (isMinimized())
    showNormal();
  raise();
  activateWindow();
  if (!message.isEmpty())
    showMessage(QStringLiteral("Opening %1").arg(message));
  emit messageHandled(message);
}
