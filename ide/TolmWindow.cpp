#include "TolmWindow.h"

#include "AboutDialog.h"
#include "Actions.h"
#include "EnvironmentPropertyValue.h"
#include "FluentRibbon.h"
#include "GUIBuilder.h"
#include "KeyboardMapDialog.h"
#include "PropertyAction.h"
#include "SarnelArgParse.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "EnvironmentSettings.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmToolButton.h"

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
  // The central area: the ribbon (hidden unless its setting is on) above
  // the editing area.
  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("central-area"));
  auto *centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(2, 2, 2, 2);
  centralLayout->setSpacing(3);
  ribbon_ = new FluentRibbon(central, QStringLiteral("MainRibbon"));
  ribbon_->hide();
  centralLayout->addWidget(ribbon_, 0);
  auto *centre = new QWidget(central);
  centre->setObjectName(QStringLiteral("editor-area"));
  centre->setAutoFillBackground(true);
  centre->setBackgroundRole(QPalette::Dark);
  centralLayout->addWidget(centre, 100);
  setCentralWidget(central);
  auto *status = new TolmStatusBar(this, QStringLiteral("TolmStatusBar"));
  // Important messages stay up for the error display time-out.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *timeout = settings->option(QStringLiteral("Environment/Error Display Timeout")))
      status->setMinimumDisplayTime(timeout->intValue() * 1000);
  setStatusBar(status);
  statusBar()->showMessage(QStringLiteral("Ready"));
  resize(1280, 800);
  actions_ = new Actions(this, SarnelArgParse::crashTestEnabled());
  // Commands are carried out once their windows and engines are part of the
  // program: makeConnections enables the ones this window carries out.  The
  // setting commands work by themselves.
  for (TolmAction *action : actions_->all())
    if (!qobject_cast<PropertyAction *>(action))
      action->setEnabled(false);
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
  if (!builder_->findDefinition(QStringLiteral("MainRibbon")).isNull()) {
    builder_->populate(ribbon_, QStringLiteral("MainRibbon"));
    ribbon_->addStretch();
  }
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *showRibbon =
    settings ? settings->option(QStringLiteral("Environment/General/Ribbon/Show")) : nullptr;
  ribbon_->setVisible(showRibbon && showRibbon->toBool());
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
  connectCommand("RestoreDefaultWindowSettings", &TolmWindow::restoreDefaultWindowSettingsClicked);
  connectCommand("RestoreDefaultEnvironmentSettings", &TolmWindow::restoreDefaultEnvironmentSettingsClicked);
  connectCommand("HelpKeyboardMap", &TolmWindow::keyboardMapClicked);
  connectCommand("HelpAbout", &TolmWindow::helpAboutClicked);
  if (SarnelArgParse::crashTestEnabled())
    connectCommand("CrashTest", &TolmWindow::crashTestClicked);
}

void TolmWindow::requestRestart() { restartRequested_ = true; }

void TolmWindow::restart()
{
  requestRestart();
  close();
}

bool TolmWindow::okToClose(const QString &) { return true; }

namespace {

bool confirmRestore(QWidget *parent, const QString &heading, const QString &what)
{
  const QString text = QStringLiteral("<p>All %1 will be reset to their default value.</p><p>This operation cannot be "
                                      "undone, are you certain you want to continue?</p>")
                         .arg(what);
  // Yes, and No as the default and Escape button.
  return TolmMessageBox::run(TolmMessageBox::Warning, parent, QString::fromUtf8(tolmName()), heading, text,
                             TolmMessageBox::Yes, TolmMessageBox::No | TolmMessageBox::DefaultButton | TolmMessageBox::EscapeButton) ==
         TolmMessageBox::Yes;
}

void informRestart(QWidget *parent)
{
  const QString name = QString::fromUtf8(tolmName());
  TolmMessageBox::run(TolmMessageBox::Warning, parent, name, QStringLiteral("Restarting ") + name,
                      name + QStringLiteral(" will now restart"), TolmMessageBox::Ok);
}

} // namespace

void TolmWindow::restoreDefaultWindowSettingsClicked()
{
  const QString heading = QStringLiteral("Restoring Default Window Settings");
  if (!confirmRestore(this, heading, QStringLiteral("window settings")) || !okToClose(heading))
    return;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    for (const char *pattern : {"Environment/Main Window/*", "Environment/HUD *", "Environment/*/Perspectives/*"})
      settings->removeSettings(QString::fromLatin1(pattern));
    settings->invalidateCachedValues();
    settings->saveSettings();
  }
  informRestart(this);
  restart();
}

void TolmWindow::restoreDefaultEnvironmentSettingsClicked()
{
  const QString heading = QStringLiteral("Restoring Default Environment Options");
  if (!confirmRestore(this, heading, QStringLiteral("environment options")) || !okToClose(heading))
    return;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settings->restoreDefaults();
  informRestart(this);
  restart();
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

void TolmWindow::keyboardMapClicked()
{
  auto *dialog = new KeyboardMapDialog(this, actions_);
  dialog->exec();
  delete dialog;
}

// A write to an address no program maps, for trying the crash handler.
void TolmWindow::crashTestClicked()
{
  int *volatile address = reinterpret_cast<int *>(uintptr_t(16));
  *address = 1;
}

void TolmWindow::helpAboutClicked()
{
  AboutDialog dialog(this);
  dialog.exec();
}
