// The target side of the main window: the Targets window over the user's
// target list (with the installation's default targets), the serial
// terminal emulator, the import of projects of the two other ARM tool
// chains and the debug search paths dialog.

#include "TolmWindow.h"

#include "DebugSearchPathDialog.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "EnvironmentTargetDefinitionStore.h"
#include "GUIBuilder.h"
#include "HException.h"
#include "HostPlatform.h"
#include "ElfDwarfLoadFileFactory.h"
#include "LoadFileList.h"
#include "PathMap.h"
#include "ProjectImport.h"
#include "ProjectImportDialogs.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "SourcePathMap.h"
#include "SystemMacros.h"
#include "TargetInterface.h"
#include "TargetInterfaceFactory.h"
#include "TargetJTAGInterface.h"
#include "ARMProjectSystem.h"
#include "ConnectionSelector.h"
#include "TargetWindow.h"
#include "TolmPopupMenu.h"
#include "WindowGroup.h"
#include "TargetWindowHost.h"
#include "TerminalEmulatorWindow.h"
#include "TolmAction.h"
#include "TolmDebugSession.h"

#include "LoadAddressDialog.h"
#include "TolmListView.h"
#include "SessionObject.h"

#include <QFileDialog>
#include <QDomDocument>
#include <QDomElement>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QPointer>
#include <QWidgetAction>
#include <QStatusBar>

namespace {

// What the Targets window asks of the main window.
class MainWindowTargetHost : public QObject, public TargetWindowHost
{
public:
  explicit MainWindowTargetHost(TolmWindow *window) : QObject(window), window_(window) {}

  TargetInterface *currentTarget() override { return window_->targetInterface(); }
  void connectTargetInterface(TargetInterface *target) override
  {
    try {
      window_->connectTargetInterface(target, true, window_->activeProject(), window_->buildConfiguration());
    } catch (const HException &e) {
      window_->displayError(QString::fromUtf8(e.text()));
    }
  }
  bool isDebugging() override
  {
    return window_->state() == TolmWindow::Running || window_->state() == TolmWindow::Stopped;
  }
  void invalidateMemoryWindows() override { window_->emit_invalidateMemoryWindows(); }
  bool hasActiveProject() override { return window_->activeProject() != nullptr; }
  QString activeProjectOutputFile() override
  {
    ProjectSystem *ps = ProjectSystem::instance();
    ProjectElement *project = window_->activeProject();
    const QString configuration = window_->buildConfiguration();
    return ps && project && !configuration.isEmpty() ? ps->outputFileName(project, configuration, true) : QString();
  }
  void downloadLoadFile(LoadFileInterface *file, const QString &path) override { window_->downloadFile(file, path); }
  bool verifyLoadFile(LoadFileInterface *file, const QString &path) override
  {
    return window_->verifyFile(file, path, true, true);
  }
  bool loadAddress(uint32_t &address) override { return LoadAddressDialog::ask(window_, address); }
  void setJTAGPadding(int deviceType, int preIR, int postIR, int preDR, int postDR) override
  {
    window_->setJTAGDevice(deviceType, preIR, postIR, preDR, postDR);
  }

private:
  TolmWindow *window_;
};

// The values last used in the Targets window's programming and upload
// dialogs, kept with the user's session.
class TargetWindowSession : public QObject, public SessionObject
{
public:
  TargetWindowSession(TolmWindow *window, TargetWindow *targets) : QObject(window), targets_(targets)
  {
    window->registerSessionObject(QStringLiteral("TargetWindow"), this);
  }
  void resetState() override
  {
    if (targets_) {
      targets_->setProgramValues({});
      targets_->setUploadValues({});
    }
  }
  void saveState(QDomDocument &, QDomElement &element, const QString &) override
  {
    if (!targets_)
      return;
    write(element, programKeys(), targets_->programValues());
    write(element, uploadKeys(), targets_->uploadValues());
  }
  void restoreState(QDomDocument &, QDomElement &element, const QString &) override
  {
    if (!targets_)
      return;
    targets_->setProgramValues(read(element, programKeys()));
    targets_->setUploadValues(read(element, uploadKeys()));
  }

private:
  static QStringList programKeys()
  {
    return {QStringLiteral("programMemoryInterface"), QStringLiteral("programFileName"),
            QStringLiteral("programFileType"),        QStringLiteral("programLoadAddress"),
            QStringLiteral("programSize"),            QStringLiteral("programAction")};
  }
  static QStringList uploadKeys()
  {
    return {QStringLiteral("uploadMemoryInterface"), QStringLiteral("uploadFileName"),
            QStringLiteral("uploadFileType"), QStringLiteral("uploadStartAddress"), QStringLiteral("uploadSize")};
  }
  static void write(QDomElement &element, const QStringList &keys, const QStringList &values)
  {
    for (int i = 0; i < keys.size(); ++i)
      element.setAttribute(keys[i], i < values.size() ? values[i] : QString());
  }
  static QStringList read(const QDomElement &element, const QStringList &keys)
  {
    QStringList values;
    for (const QString &key : keys)
      values << element.attribute(key);
    return values;
  }

  QPointer<TargetWindow> targets_;
};

// The store of the user's targets, owned by the main window.
class WindowTargetStore : public QObject, public EnvironmentTargetDefinitionStore
{
public:
  explicit WindowTargetStore(QObject *parent) : QObject(parent) {}
};

std::function<QString()> importFileChooser;

std::function<void(QMenu *, const QPoint &)> statusMenuRunner;

// The target label of the status bar: its context menu is the Targets
// window's menu for the connected target (or the selected one), without
// keyboard accelerators; a double click shows the Targets window.
class TargetLabelCommands : public QObject
{
public:
  TargetLabelCommands(QLabel *label, TargetWindow *targets, TolmWindow *window)
    : QObject(label), targets_(targets), window_(window)
  {
    label->setContextMenuPolicy(Qt::DefaultContextMenu);
    label->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (!targets_)
      return false;
    if (event->type() == QEvent::ContextMenu) {
      auto *menuEvent = static_cast<QContextMenuEvent *>(event);
      TargetInterface *target = window_ ? window_->targetInterface() : nullptr;
      QTreeWidgetItem *row = target ? targets_->itemOf(target) : nullptr;
      if (!row)
        row = targets_->listView()->currentItem();
      std::unique_ptr<QMenu> commands(targets_->buildContextMenu(row));
      // The window's actions are shared: the label's menu shows copies
      // without accelerators that trigger them.
      QMenu menu;
      for (QAction *action : commands->actions()) {
        if (action->isSeparator()) {
          menu.addSeparator();
          continue;
        }
        QString text = action->text();
        text.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        QAction *copy = menu.addAction(action->icon(), text.replace(QLatin1Char('\x01'), QLatin1Char('&')));
        if (QMenu *submenu = action->menu()) {
          // The window's submenu itself, filled as it opens.
          copy->setMenu(submenu);
          copy->setEnabled(action->isEnabled());
          continue;
        }
        copy->setEnabled(action->isEnabled());
        copy->setCheckable(action->isCheckable());
        copy->setChecked(action->isChecked());
        copy->setStatusTip(action->statusTip());
        QPointer<QAction> original(action);
        connect(copy, &QAction::triggered, action, [original] {
          if (original)
            original->trigger();
        });
      }
      if (statusMenuRunner)
        statusMenuRunner(&menu, menuEvent->globalPos());
      else
        menu.exec(menuEvent->globalPos());
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      targets_->showWindow();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QPointer<TargetWindow> targets_;
  QPointer<TolmWindow> window_;
};

// The installation's directory as the macros name it.
QString tolmDirectory()
{
  const QString macro = SystemMacros::instance() ? SystemMacros::instance()->systemMacro(QStringLiteral("TolmDir")) : QString();
  return macro.isEmpty() ? installDirectory() : macro;
}

} // namespace

// Defined with the main window's setting handling.
void applyTolmDirSetting(bool onlyWhenSet);

// The default tool variants of ARM projects follow the environment: each
// setting is the default value of its project property.
void applyToolVariantDefault(const QString &key)
{
  static const struct
  {
    const char *setting;
    const char *property;
  } variants[] = {{"ARM/Build/Compiler Variant Default", "arm_compiler_variant"},
                  {"ARM/Build/Assembler Variant Default", "arm_assembler_variant"},
                  {"ARM/Build/Linker Variant Default", "arm_linker_variant"}};
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  ProjectSystem *projects = ProjectSystem::instance();
  if (!settings || !projects)
    return;
  for (const auto &variant : variants) {
    if (!key.isEmpty() && key != QLatin1String(variant.setting))
      continue;
    EnvironmentPropertyValue *value = settings->option(QString::fromLatin1(variant.setting));
    PropertyClass *property = projects->propertyClass(QString::fromLatin1(variant.property));
    if (value && property && !value->propertyValue().isEmpty())
      property->setDefaultValue(value->propertyValue());
  }
}

void setImportProjectFileChooser(std::function<QString()> chooser) { importFileChooser = std::move(chooser); }

void setStatusMenuRunner(std::function<void(QMenu *, const QPoint &)> runner) { statusMenuRunner = std::move(runner); }

void TolmWindow::createTargetWindows()
{
  DebugFields *f = debugFields();
  auto *targets = new TargetWindow(this, f->targetFactory.get(), new WindowTargetStore(this),
                                   new MainWindowTargetHost(this),
                                   tolmDirectory() + QStringLiteral("/targets/targets.xml"));
  targets->setLoadFileFactory(f->loadFileFactory.get());
  registerDockWindow(QStringLiteral("TargetWindow"), targets);
  // A target connected or disconnected anywhere (a debug session's own
  // connection too) gives the window's commands their state and names.
  connect(this, &TolmWindow::onConnect, targets, &TargetWindow::refresh);
  connect(this, &TolmWindow::onDisconnect, targets, &TargetWindow::refresh);
  followConnectedTargetCommands();
  new TargetWindowSession(this, targets);
  if (QLabel *label = statusItem(QStringLiteral("Show Target")))
    new TargetLabelCommands(label, targets, this);
  targets->hide();
  try {
    targets->load();
  } catch (const HException &e) {
    if (!e.message.empty())
      displayError(QString::fromUtf8(e.text()));
  }
  // The terminal gives its port up while a target interface that shares
  // it is connected, and takes it back when the interface disconnects.
  auto *terminal = new TerminalEmulatorWindow(this);
  connect(this, &TolmWindow::preConnect, terminal, &TerminalEmulatorWindow::preConnect);
  connect(this, &TolmWindow::onDisconnect, terminal, &TerminalEmulatorWindow::onDisconnect);
  terminal->hide();
  applyTolmDirSetting(true);
  // With an external GCC the tool variants are that tool chain's own;
  // otherwise the environment's defaults apply to every ARM project.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *externalGcc =
      settings ? settings->option(QStringLiteral("ARM/Build/Use External GCC")) : nullptr;
  externalGcc_ = externalGcc && externalGcc->toBool();
  if (externalGcc_)
    setWindowTitle(productCaption());
  else
    applyToolVariantDefault(QString());
  auto *import = new TolmAction(this, QStringLiteral("FileImportProject"));
  if (import->labelText().isEmpty())
    import->setText(QStringLiteral("&Import uVision/EWARM Project..."));
  import->setEnabled(true);
  connect(import, &TolmAction::activated, this, &TolmWindow::fileImportProjectClicked);
}

void TolmWindow::fileImportProjectClicked()
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps)
    return;
  QString start;
  if (isSolutionLoaded()) {
    start = ps->solutionDirectory();
  } else if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    if (EnvironmentPropertyValue *v = settings->option(QStringLiteral("Environment/General/Solution Directory")))
      start = v->valueText();
  }
  // The loaded solution stays until a project to import is chosen: a
  // cancelled file dialog leaves it open, and so does a refused close.
  const QString solution = runImportProjectCommand(this, *ps, start, [this, &start]() -> QString {
    const QString path = importFileChooser ? importFileChooser()
                                           : QFileDialog::getOpenFileName(this, ProjectImport::dialogCaption(), start,
                                                                          ProjectImport::dialogFilter());
    if (path.isEmpty() || (isSolutionLoaded() && !okToClose(QStringLiteral("Close"))))
      return QString();
    return path;
  });
  if (!solution.isEmpty())
    openSolution(solution);
}

namespace {
std::function<int(QDialog &)> searchPathRunner = [](QDialog &dialog) { return dialog.exec(); };
} // namespace

void setDebugSearchPathRunner(std::function<int(QDialog &)> runner) { searchPathRunner = std::move(runner); }

void TolmWindow::debugEditSearchPaths()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *global =
    settings ? settings->option(QStringLiteral("Environment/Debugger/Source Path")) : nullptr;
  const QStringList globalPath = global ? global->stringListValue() : QStringList();
  DebugSearchPathDialog dialog(globalPath, debugSearchPath(), SourcePathMap::fromPathMap(pathMap()),
                               useMatchingRoots_, this);
  if (searchPathRunner(dialog) != QDialog::Accepted)
    return;
  if (global)
    global->setStringList(dialog.globalSearchPath());
  setDebugSearchPath(dialog.sessionSearchPath());
  const SourcePathMap edited = dialog.pathMap();
  pathMap().clear();
  for (auto it = edited.files.constBegin(); it != edited.files.constEnd(); ++it)
    pathMap().addMapping(it.key(), it.value(), false);
  for (const SourcePathMap::RootPair &pair : edited.roots)
    pathMap().addRule(pair.first, pair.second);
  useMatchingRoots_ = dialog.useMatchingRoots();
}

void TolmWindow::downloadFile(LoadFileInterface *file, const QString &name)
{
  TargetInterface *t = targetInterface();
  if (!t)
    throw HException("Target is not connected");
  t->reset(true, true);
  LoadFileList list;
  list.append(file, name, true, false);
  downloadLoadFiles(list, false);
  t->go();
}

bool TolmWindow::verifyFile(LoadFileInterface *file, const QString &name, bool reportSuccess, bool flag2)
{
  TargetInterface *t = targetInterface();
  if (!t)
    throw HException("Target is not connected");
  t->reset(true, true);
  LoadFileList list;
  list.append(file, name, true, false);
  const bool ok = verifyLoadFiles(list, false, reportSuccess, flag2);
  t->go();
  return ok;
}

void TolmWindow::findTargetConnection()
{
  TargetWindow *targets = TargetWindow::instance();
  if (!targets)
    return;
  auto *menu = new TolmPopupMenu(this, QStringLiteral("FindTargetConnectionPopup"));
  menu->setObjectName(QStringLiteral("FindTargetConnectionPopup"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto *chooser = new ConnectionSelector(targets, menu);
  chooser->setFixedWidth(370);
  auto *holder = new QWidgetAction(menu);
  holder->setDefaultWidget(chooser);
  menu->addAction(holder);
  menu->setFocusProxy(chooser);
  // Its top left 400 pixels left of the top right of the editors' window.
  QWidget *shown = currentGroupWidget(true);
  if (!shown)
    shown = editGroup();
  if (!shown)
    shown = this;
  menu->popup(shown->mapToGlobal(shown->rect().topRight()) - QPoint(400, 0));
  chooser->setFocus();
}

// The device chosen in the Targets window's JTAG chain: with the ARM project
// system its type selects the active project's debug interface, and the
// chain padding around it is kept, both in the "Common" configuration.
void TolmWindow::setJTAGDevice(int deviceType, int preIR, int postIR, int preDR, int postDR)
{
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *project = activeProject();
  if (!ps || !project)
    return;
  const QString common = QStringLiteral("Common");
  if (dynamic_cast<ARMProjectSystem *>(ps)) {
    QString type;
    switch (deviceType) {
    case TargetJTAGInterface::ARM7: type = QStringLiteral("ARM7TDI"); break;
    case TargetJTAGInterface::ARM9: type = QStringLiteral("ARM9TDI"); break;
    case TargetJTAGInterface::ARM11: type = QStringLiteral("ARM11"); break;
    case TargetJTAGInterface::ADIv5: type = QStringLiteral("ADIv5"); break;
    case TargetJTAGInterface::XSCALE: type = QStringLiteral("XScale"); break;
    case TargetJTAGInterface::XSCALE2: type = QStringLiteral("XScale7BitIR"); break;
    case TargetJTAGInterface::Feroceon: type = QStringLiteral("Feroceon"); break;
    default: break;
    }
    ps->setLocalValue(project, "arm_target_debug_interface_type", common, type);
  }
  ps->setLocalValue(project, "arm_linker_jtag_pad_pre_ir", common, QString::number(preIR));
  ps->setLocalValue(project, "arm_linker_jtag_pad_post_ir", common, QString::number(postIR));
  ps->setLocalValue(project, "arm_linker_jtag_pad_pre_dr", common, QString::number(preDR));
  ps->setLocalValue(project, "arm_linker_jtag_pad_post_dr", common, QString::number(postDR));
}

// The connected target's commands take its name as their text, empty while
// none is connected.  Without a name each is hidden, and so is a submenu
// left without a visible entry, so that no menu shows a blank line.
void TolmWindow::followConnectedTargetCommands()
{
  for (const char *name : {"TargetDisconnectConnected", "TargetReconnectConnected", "TargetResetConnected"}) {
    auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
    if (!action)
      continue;
    auto follow = [action] {
      const bool named = !action->text().isEmpty();
      if (action->isVisible() != named)
        action->setVisible(named);
      for (QObject *holder : action->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(holder);
        if (!menu)
          continue;
        bool shown = false;
        for (QAction *entry : menu->actions())
          shown = shown || (entry->isVisible() && !entry->isSeparator());
        if (menu->menuAction()->isVisible() != shown)
          menu->menuAction()->setVisible(shown);
      }
    };
    if (!action->property("followsConnectedTarget").toBool()) {
      action->setProperty("followsConnectedTarget", true);
      connect(action, &QAction::changed, action, follow);
    }
    follow();
  }
}
