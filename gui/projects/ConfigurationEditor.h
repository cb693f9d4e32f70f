#pragma once
// The build configurations of a solution: public ones (offered for
// building) and private ones (only inherited), created, renamed and
// deleted here, and for each public configuration the private ones it
// inherits, checked in its row's children.

#include "TolmDialog.h"

#include <functional>

class ProjectElement;
class QMenu;
class QPoint;
class QLabel;
class QToolButton;
class QTreeWidgetItem;
class TolmListView;

class ConfigurationEditor : public TolmDialog
{
  Q_OBJECT
public:
  ConfigurationEditor(QWidget *parent, ProjectElement *solution);

  TolmListView *configurationList() const { return list_; }
  // The rows under "Public Configurations" and "Private Configurations".
  QStringList publicConfigurations() const;
  QStringList privateConfigurations() const;

  // Each returns false, with the reason shown, when nothing changed.
  bool createConfiguration(const QString &name, bool isPrivate);
  bool renameConfiguration(const QString &oldName, const QString &newName);
  bool removeConfiguration(const QString &name);
  // Checks or clears the private configuration in the public one's list.
  void setInherited(const QString &publicName, const QString &privateName, bool on);
  // Whether a debug session runs: no configuration is deleted meanwhile.
  void setDebugging(std::function<bool()> debugging) { debugging_ = std::move(debugging); }
  // The context menu of a configuration row: "Remo&ve" and "&Rename".
  void fillContextMenu(QMenu &menu, QTreeWidgetItem *row);
  // The tool buttons of the two group rows: add, then remove.
  QToolButton *publicButton(int index) const { return index ? removePublic_ : addPublic_; }
  QToolButton *privateButton(int index) const { return index ? removePrivate_ : addPrivate_; }

public slots:
  void rebuild();
  void accept() override;
  // A new row, named in place, under the group.
  void createPublicConfiguration();
  void createPrivateConfiguration();
  // The current row named again in place.
  void renameConfiguration();
  // The current row's configuration deleted, after asking.
  void removeConfiguration();

private:
  void itemChanged(QTreeWidgetItem *item, int column);
  void currentChanged();
  QString currentConfiguration(bool *isPrivate) const;
  void contextMenuRequested(const QPoint &point);
  void startRename(QTreeWidgetItem *row);
  // Ends an in-place rename still open, keeping its text, at once.
  void endOpenRename();
  void finishPendingRename();
  // The end of an in-place rename: with text (ok) or abandoned.
  void renameEnded(QTreeWidgetItem *row, bool ok);
  void itemRenamed(QTreeWidgetItem *row);
  QToolButton *groupButton(const QString &toolTip, const QString &text, void (ConfigurationEditor::*slot)());

  ProjectElement *solution_;
  TolmListView *list_ = nullptr;
  QTreeWidgetItem *publicGroup_ = nullptr;
  QTreeWidgetItem *privateGroup_ = nullptr;
  QToolButton *addPublic_ = nullptr, *removePublic_ = nullptr, *addPrivate_ = nullptr, *removePrivate_ = nullptr;
  // The row whose rename ended, until it is dealt with.
  QTreeWidgetItem *pendingRename_ = nullptr;
  bool pendingRenameOk_ = false;
  bool rebuilding_ = false;
  std::function<bool()> debugging_;
};
