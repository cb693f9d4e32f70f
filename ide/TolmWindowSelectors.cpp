// The selectors of the main window: the active project, the build
// configuration and the perspective, each as a combo box of the Build tool
// bar (the perspective's has its own bar) and as a popup menu filled anew
// each time it is shown; and the debugger's source search path.

#include "TolmWindow.h"

#include "ConfigurationSelector.h"
#include "GUIBuilder.h"
#include "ProjectElement.h"
#include "ProjectSelector.h"
#include "ProjectSystem.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "TolmAction.h"
#include "TolmLabel.h"
#include "TolmPopupMenu.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QIcon>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidgetAction>

namespace {

// The width counts characters, not pixels. With this size policy the combo keeps to it however
// long its entries are, so refilling it with other projects or configurations does not move the
// rest of the tool bar.
QComboBox *newSelector(QWidget *parent, const char *name, const char *tip, int width)
{
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setToolTip(QString::fromLatin1(tip));
  combo->setMinimumContentsLength(width);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The Tab key passes over the combo; a click still gives it the focus.
  combo->setFocusPolicy(Qt::ClickFocus);
  // The description places it by its name with the flat-look suffix.
  GUIBuilder::registerObject(combo);
  GUIBuilder::registerWidget(combo, combo->objectName() + QStringLiteral(":flat"));
  return combo;
}

// The popup is made empty. The handlers that fill it find it again by this name through
// GUIBuilder::findObject, so a name changed here must change there too.
QMenu *newPopup(QWidget *parent, const char *name, const char *title)
{
  auto *popup = new TolmPopupMenu(parent, QString::fromLatin1(name));
  popup->setObjectName(QString::fromLatin1(name));
  // The title row shows the text without its mnemonic mark.
  popup->setTitle(QString::fromLatin1(title).remove(QLatin1Char('&')));
  GUIBuilder::registerWidget(popup, popup->objectName());
  return popup;
}

// The commands whose menu text carries the active project's name. activeProjectChanged hands them
// the name, and an entry with no TolmAction behind it is passed over.
const char *const kProjectCommands[] = {"BuildBuildProject",      "BuildRebuildProject",      "BuildCleanProject",
                                        "BuildBatchBuildProject", "BuildBatchRebuildProject", "BuildBatchCleanProject",
                                        "ExportBatchBuildProject"};

// A chooser as the menu's item, taking the keys while the menu shows.
void addChooser(QMenu *menu, ChoiceNarrowingWidget *chooser)
{
  // The action belongs to the menu and takes over the chooser as its default widget, so the menu's
  // next clear() deletes both. Nothing else has to free them.
  auto *holder = new QWidgetAction(menu);
  chooser->setParent(menu);
  holder->setDefaultWidget(chooser);
  menu->addAction(holder);
  menu->setFocusProxy(chooser);
  // Typing goes to the chooser's field as soon as the menu shows: the keys
  // of an open menu reach its focus widget, and the menu sets none itself.
  QTimer::singleShot(0, chooser, [chooser] {
    // The menu is still being filled when the timer is set, so the call has to wait for the event
    // loop. By then the menu may have closed again, hence the test; if the chooser is already
    // deleted, Qt drops the call, since the chooser is its context object.
    if (chooser->isVisible())
      chooser->setFocus(Qt::PopupFocusReason);
  });
}

// Below a chooser, the key of the command that opens it on its own.
void addQuickAccessHint(QMenu *menu, const QString &commandName)
{
  auto *command = qobject_cast<QAction *>(GUIBuilder::findObject(commandName));
  // A command that is not registered, or has no key, gets no hint row at all. The key is read at
  // each showing, so a changed shortcut appears the next time.
  if (!command || command->shortcut().isEmpty())
    return;
  menu->addSeparator();
  auto *hint = new TextIconLabel(menu, commandName + QStringLiteral("Hint"));
  hint->setPixmap(0, QPixmap(QStringLiteral(":/icons/message-information.png")));
  hint->setText(0, QStringLiteral(" You can access this quickly using ") +
                       command->shortcut().toString(QKeySequence::NativeText));
  auto *holder = new QWidgetAction(menu);
  holder->setDefaultWidget(hint);
  // Disabled, so that the row is only text and cannot be picked like a command.
  holder->setEnabled(false);
  menu->addAction(holder);
}

} // namespace

void TolmWindow::createSelectors()
{
  // The combo serves as the mark that the selectors exist. A second call would otherwise register
  // another set under the same names.
  if (projectCombo_)
    return;
  projectCombo_ = newSelector(this, "build-active-project-combo", "Active project", 10);
  configurationCombo_ = newSelector(this, "build-configuration-combo", "Build configuration", 9);
  // QComboBox emits activated for a user's choice and not for a change made by code, so refilling
  // the combos does not come back here as a selection.
  connect(projectCombo_, qOverload<int>(&QComboBox::activated), this, &TolmWindow::activeProjectSelected);
  connect(configurationCombo_, qOverload<int>(&QComboBox::activated), this,
          qOverload<int>(&TolmWindow::setBuildConfiguration));
  QMenu *projects = newPopup(this, "ActiveProjectMenu", "Active &Project");
  connect(projects, &QMenu::aboutToShow, this, &TolmWindow::activeProjectMenuAboutToShow);
  QMenu *configurations = newPopup(this, "BuildConfigurationMenu", "Build Con&figuration");
  connect(configurations, &QMenu::aboutToShow, this, &TolmWindow::activeConfigurationMenuAboutToShow);
  QMenu *perspectives = newPopup(this, "ActivePerspectiveMenu", "P&erspective");
  connect(perspectives, &QMenu::aboutToShow, this, &TolmWindow::activePerspectiveMenuAboutToShow);
}

// The order of this list is the numbering that the combo, configurationIndex_ and
// setBuildConfiguration(int) share. Without an active project the solution itself is asked;
// without a solution the list is empty.
QStringList TolmWindow::buildConfigurationList() const
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution())
    return {};
  ProjectElement *project = activeProject();
  QStringList names = ps->configurationNames(project ? project : ps->solution(), ProjectSystem::WithVisible);
  names.removeAll(QStringLiteral("Common"));
  return names;
}

// With Debug and Release in the list, the name "Release" selects index 1, and a name that is not
// in the list falls back to index 0. An empty list selects nothing, and the combo then holds just
// the separator and the edit entry.
void TolmWindow::fillConfigurationCombo(const QString &name)
{
  if (!configurationCombo_)
    return;
  // Clearing and refilling moves the current index several times. With the signals blocked no
  // listener takes these steps for real changes.
  const QSignalBlocker block(configurationCombo_);
  configurationCombo_->clear();
  const QStringList names = buildConfigurationList();
  configurationCombo_->addItems(names);
  const int found = names.indexOf(name);
  configurationIndex_ = found < 0 ? 0 : found;
  configurationCombo_->setCurrentIndex(names.isEmpty() ? -1 : configurationIndex_);
  // The separator counts as an item: with two configurations it sits at index 2 and the edit entry
  // at 3. Both lie past the end of the name list, which is how setBuildConfiguration(int) tells
  // them from configurations.
  configurationCombo_->insertSeparator(configurationCombo_->count());
  configurationCombo_->addItem(QStringLiteral("<Edit Build Configurations...>"));
}

void TolmWindow::setBuildConfiguration(int index)
{
  const QStringList names = buildConfigurationList();
  if (index < 0 || index >= names.size()) {
    // The separator or the edit entry: the choice stays, the editor opens.
    if (configurationCombo_) {
      const QSignalBlocker block(configurationCombo_);
      // The combo already shows the entry that was clicked, so the earlier choice must be put back
      // from configurationIndex_, which is still unchanged here.
      configurationCombo_->setCurrentIndex(names.isEmpty() ? -1 : configurationIndex_);
    }
    runWiredSlot("editProjectConfigurations");
    return;
  }
  configurationIndex_ = index;
  setBuildConfiguration(names[index]);
  updateGUI();
}

void TolmWindow::activeConfigurationMenuAboutToShow()
{
  auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("BuildConfigurationMenu")));
  if (!menu)
    return;
  // This also deletes the chooser and the hint of the previous showing, so the new chooser starts
  // from the present project and configuration.
  menu->clear();
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || buildConfigurationList().isEmpty()) {
    menu->addAction(QStringLiteral("(No Configurations)"))->setEnabled(false);
    return;
  }
  // The type-to-narrow chooser of the configurations; a choice closes the
  // menu.
  auto *chooser = new ConfigurationSelector(
      system, [] { return TolmWindow::instance() ? TolmWindow::instance()->activeProject() : nullptr; },
      buildConfiguration(), nullptr);
  chooser->setObjectName(QStringLiteral("BuildConfigurationMenuChooser"));
  chooser->setMinimumWidth(350);
  // A choice inside the widget of a QWidgetAction does not trigger the action, so the menu would
  // stay open if it were not closed here.
  connect(chooser, &ConfigurationSelector::configurationSelected, this, [this, menu](const QString &name) {
    menu->close();
    setBuildConfiguration(name);
    updateGUI();
  });
  addChooser(menu, chooser);
  addQuickAccessHint(menu, QStringLiteral("BuildFindConfiguration"));
}

// An id outside the list is ignored here, whereas setBuildConfiguration(int) answers one by
// opening the configuration editor.
void TolmWindow::activeConfigurationSelected(int id)
{
  const QStringList names = buildConfigurationList();
  if (id >= 0 && id < names.size())
    setBuildConfiguration(names[id]);
}

// Depth first, in the order of the solution tree: a folder holding P1 and P2, followed by P3,
// gives P1, P2, P3. The project combo is filled in this order, and activeProjectSelected turns its
// index back into a project by it.
QList<ProjectElement *> TolmWindow::solutionProjects() const
{
  QList<ProjectElement *> projects;
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution())
    return projects;
  // A std::function rather than auto, because the lambda has to call itself by name.
  std::function<void(ProjectElement *)> walk = [&](ProjectElement *node) {
    for (ProjectElement *n = ProjectSystem::firstChild(node); n; n = ProjectSystem::nextSibling(n)) {
      // The walk does not go below a project or a configuration; other nodes are taken as
      // containers and searched.
      if (ProjectSystem::isProject(n))
        projects << n;
      else if (!ProjectSystem::isConfiguration(n))
        walk(n);
    }
  };
  walk(ps->solution());
  return projects;
}

// Brings the explorer, the project combo, the configuration and the command texts in line with one
// project. A null project leaves the active project as it is, but empties the combo's selection
// and the name in the commands.
void TolmWindow::activeProjectChanged(ProjectElement *project)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (project)
    setActiveProject(project);
  // A project chosen in the Build tool bar or the Build menu is the one the
  // explorer shows bold; the user's selected row stays where it was.
  ProjectWindow *explorer = ProjectWindow::instance();
  // The tree is not walked when the explorer already has this project active.
  if (project && explorer && explorer->activeProject() != project) {
    QTreeWidget *tree = explorer->tree();
    QTreeWidgetItem *selected = tree->currentItem();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if (ProjectItem *item = ProjectItem::cast(*it); item && item->element() == project) {
        explorer->makeActive(item);
        break;
      }
    if (selected && tree->currentItem() != selected)
      tree->setCurrentItem(selected);
  }
  if (projectCombo_) {
    const QSignalBlocker block(projectCombo_);
    projectCombo_->clear();
    if (ps)
      for (ProjectElement *p : solutionProjects())
        projectCombo_->addItem(ps->projectKey(p));
    // findText gives -1 for a key that is not in the list, which leaves the combo without a
    // selection, just as for no project.
    projectCombo_->setCurrentIndex(project && ps ? projectCombo_->findText(ps->projectKey(project)) : -1);
  }
  // The list of configurations depends on the active project, so the configuration is set again
  // after the project has changed. What the combo shows takes precedence over the stored name.
  setBuildConfiguration(configurationCombo_ && configurationCombo_->currentIndex() >= 0
                            ? configurationCombo_->currentText()
                            : buildConfiguration());
  const QString name = project ? ProjectSystem::attribute(project, QStringLiteral("Name")) : QString();
  for (const char *command : kProjectCommands)
    if (auto *action = qobject_cast<TolmAction *>(GUIBuilder::findObject(QString::fromLatin1(command))))
      action->setMenuTextArgument(name);
  updateGUI();
}

void TolmWindow::activeProjectMenuAboutToShow()
{
  auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("ActiveProjectMenu")));
  if (!menu)
    return;
  menu->clear();
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || solutionProjects().isEmpty()) {
    menu->addAction(QStringLiteral("(No Projects)"))->setEnabled(false);
    return;
  }
  // The type-to-narrow chooser of the solution's projects; a choice makes
  // the project active and closes the menu.
  auto *chooser = new ProjectSelector(
      ps,
      [this] {
        // Runs when the chooser asks, not when the menu is filled, so the system and the active
        // project are looked up afresh. An empty key stands for no active project.
        ProjectSystem *system = ProjectSystem::instance();
        ProjectElement *active = activeProject();
        return system && active ? system->projectKey(active) : QString();
      },
      nullptr);
  chooser->setObjectName(QStringLiteral("ActiveProjectMenuChooser"));
  chooser->setFixedWidth(370);
  // The chooser reports a key and not an index, so the choice goes through setActiveProjectName,
  // which searches the solution for it.
  connect(chooser, &ProjectSelector::projectSelected, this, [this, menu](const QString &key) {
    menu->close();
    setActiveProjectName(key);
  });
  addChooser(menu, chooser);
  addQuickAccessHint(menu, QStringLiteral("ProjectFindProject"));
}

// The index counts through solutionProjects(), not through the combo's texts, so two entries with
// the same text still lead to different projects. This relies on the solution being unchanged
// since the combo was filled.
void TolmWindow::activeProjectSelected(int index)
{
  const QList<ProjectElement *> projects = solutionProjects();
  if (index >= 0 && index < projects.size())
    activeProjectChanged(projects[index]);
}

void TolmWindow::activePerspectiveMenuAboutToShow()
{
  auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("ActivePerspectiveMenu")));
  if (!menu)
    return;
  menu->clear();
  const QStringList names = perspectiveNames();
  for (int i = 0; i < names.size(); ++i) {
    QAction *item = menu->addAction(names[i]);
    item->setCheckable(true);
    // Clicking an item toggles its tick, but that does not last: the items and their ticks are
    // made anew at the next showing.
    item->setChecked(names[i] == perspective());
    // The index is captured by value, since the loop variable is gone when the item is triggered.
    connect(item, &QAction::triggered, this, [this, i] { activePerspectiveSelected(i); });
  }
}

