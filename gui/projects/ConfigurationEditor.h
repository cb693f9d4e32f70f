#pragma once
// The build configurations of a solution: public ones (offered for
// building) and private ones (only inherited), created, renamed and
// deleted here, and for each public configuration the private ones it
// inherits, checked in its row's children.

#include "TolmDialog.h"

class ProjectElement;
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

public slots:
  void rebuild();
  void accept() override;

private:
  void itemChanged(QTreeWidgetItem *item, int column);
  void currentChanged();
  QString currentConfiguration(bool *isPrivate) const;

  ProjectElement *solution_;
  TolmListView *list_ = nullptr;
  QTreeWidgetItem *publicGroup_ = nullptr;
  QTreeWidgetItem *privateGroup_ = nullptr;
  QToolButton *addPublic_ = nullptr, *addPrivate_ = nullptr, *rename_ = nullptr, *remove_ = nullptr;
  bool rebuilding_ = false;
};
