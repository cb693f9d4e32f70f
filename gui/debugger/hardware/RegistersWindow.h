#pragma once
// The dock window of the target's registers while debugging: processor
// registers from the debugger's register description and peripheral
// registers from the project's memory map, in register groups chosen with
// a panel of switches.  Values are read at every stop, edited in place and
// shown in a radix per row; what is shown is remembered per project.

#include "DebugWindowHost.h"
#include "DisplayWindow.h"
#include "RegisterDisplayState.h"
#include "RegisterViewDescription.h"

#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CheckSlider;
class QActionGroup;
class QDomDocument;
class QDomElement;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class RegisterGroupListItem;
class RegistersWindowListView;
class SearchBox;
class TolmAction;
class TolmListView;
class TolmPopupMenu;

class RegistersWindow : public DisplayWindow
{
  Q_OBJECT
public:
  RegistersWindow(DebugWindowHost *host, const QString &caption, QWidget *parent, const QString &name);
  ~RegistersWindow() override;

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;
  bool canSaveText() const override { return true; }
  QStringList textLines() const override;

  RegistersWindowListView *registerList() const { return registerList_; }
  TolmListView *resultsList() const { return resultsList_; }
  SearchBox *searchBox() const { return searchBox_; }
  QToolButton *groupsButton() const { return groupsButton_; }
  TolmPopupMenu *contextMenu() const { return contextMenu_; }
  QWidget *groupsPanel() const { return panel_; }
  // The switch of a group, null when it has none.
  CheckSlider *slider(const QString &group) const { return sliders_.value(group); }
  int groupState(const QString &group) const { return groupStates_.value(group, 0); }
  // The actions by their text ("Binary", "Force Read", ...).
  TolmAction *action(const QString &text) const;
  const RegisterDisplayState *currentState() const { return current_; }

  // Shows or hides one register or a whole group.
  void showRegister(const QString &group, const QString &name);
  void hideRegister(const QString &group, const QString &name);
  void showGroup(const QString &name);
  void hideGroup(const QString &name);
  // The register menu of a group, filled as when it is about to show.
  TolmPopupMenu *registerMenu(const QString &group);
  // The (name, value) rows the properties dialog shows for the current row.
  QList<QPair<QString, QString>> propertyRows() const;
  // Finds a row by its path: group, or group/register.
  QTreeWidgetItem *findPath(const QString &path) const;

  // The session element per project state.
  void resetSession();
  void saveSession(QDomDocument &document, QDomElement &element) const;
  void restoreSession(const QDomElement &element);

  // What other windows do for this one: locate a memory range in the memory
  // window, add an expression to the watch window, show properties.
  static void setLocateMemoryHandler(std::function<void(uint32_t address, uint32_t size)> handler);
  static void setAddToWatchHandler(std::function<void(const QString &expression, const QString &name)> handler);
  static void setPropertiesHandler(std::function<void(const QList<QPair<QString, QString>> &rows)> handler);

public slots:
  void start(ProjectElement *project, const QString &configuration) override;
  void switched(ProjectElement *project, const QString &configuration) override;
  void reset() override;
  void filterTextChanged(const QString &text);
  void popUpRegisterGroupsMenu();
  void selectionChanged(QTreeWidgetItem *item);
  void onRightButtonPressed(QTreeWidgetItem *item, const QPoint &point, int column);
  void showAsBinary(bool on);
  void showAsOctal(bool on);
  void showAsDecimal(bool on);
  void showAsUnsigned(bool on);
  void showAsHexadecimal(bool on);
  void showAsAscii(bool on);
  void forceRead();
  void refreshGroup();
  void locateMemory();
  void addToWatch();
  void properties();
  void sliderClicked();
  void hideGroupSlot();
  void showGroupSlot();
  void showCPURegistersGroup();
  void hideCPURegistersGroup();
  void selectListViewItemPressed(QTreeWidgetItem *item);
  void registerToggled(QAction *action);
  void registerPopupMenuAboutToShow();
  void exportAsText();

private:
  TolmAction *makeAction(const QString &text, const QString &menuText, const QString &statusTip, const char *icon,
                         bool toggle);
  void setRadixOfCurrent(int radix, bool on);
  void captureState();
  void rebuild(ProjectElement *project);
  void buildPanel(const QStringList &cpuGroups, const QStringList &peripheralGroups);
  RegisterGroupListItem *groupRow(const QString &name, bool create);
  void addRegisterRow(RegisterGroupListItem *row, const RegisterViewDescription &description);
  void setGroupState(const QString &group, int state);
  const RegisterViewDescription *findDescription(const QString &group, const QString &name, int &groupSize) const;
  void updateResultIcons();
  bool isRegisterShown(const QString &group, const QString &name) const;
  static bool isCPUGroup(const QString &name);
  QString projectName(ProjectElement *project) const;

  RegistersWindowListView *registerList_ = nullptr;
  TolmListView *resultsList_ = nullptr;
  SearchBox *searchBox_ = nullptr;
  QToolButton *groupsButton_ = nullptr;
  TolmPopupMenu *groupsMenu_ = nullptr;
  TolmPopupMenu *contextMenu_ = nullptr;
  QWidget *panel_ = nullptr;
  QStackedWidget *stack_ = nullptr;
  QList<TolmAction *> actions_;
  QActionGroup *radixGroup_ = nullptr;
  std::vector<std::unique_ptr<RegisterDisplayState>> states_;
  RegisterDisplayState *current_ = nullptr;
  bool newState_ = true;
  QMap<QString, CheckSlider *> sliders_;
  QMap<QString, int> groupStates_;
  QPointer<TolmPopupMenu> lastRegisterMenu_;
};
