#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class QDomNode;
class InstallConfigurationItem;

// True when the file may be trusted by this process: always for an ordinary
// user; for root only when the file and every folder above it are owned by
// root and not writable by group or others, and the file is no link.
bool isTrustedInstallRecord(const QString &path);

// Visitor of forEachShownItem: (previous result, item) -> result.
class InstallConfigurationItemBuilder
{
public:
  virtual ~InstallConfigurationItemBuilder() = default;
  virtual void *build(void *previous, InstallConfigurationItem *item) = 0;
};

// One component of what the installer puts on the machine, or a group of
// them.  Items form a tree (the Qt parent is the parent item); the tree
// decides from the mode, the levels and the user's selection what is to be
// present, installs and removes it, and is saved to the record of what is
// installed.
class InstallConfigurationItem : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool install READ isSelected WRITE setInstall)
  Q_PROPERTY(InstalledState installed READ installedState WRITE setInstalled)

public:
  enum InstalledState
  {
    notInstalled,
    partiallyInstalled,
    fullyInstalled
  };
  Q_ENUM(InstalledState)

  InstallConfigurationItem(InstallConfigurationItem *parent, const QString &name, const QString &description,
                           int level, bool shown, int hostMask);

  static constexpr int thisHost = 0x10000;

  const QString &itemName() const { return name_; }
  const QString &itemDescription() const { return description_; }
  int level() const { return level_; }
  bool isSelected() const { return install_; }
  bool isUninstallAllowed() const { return uninstallAllowed_; }
  InstalledState installedState() const { return installed_; }
  InstallConfigurationItem *parentItem() const;
  InstallConfigurationItem *rootItem();
  const QList<InstallConfigurationItem *> &childItems() const { return children_; }

  bool hostMatches() const;
  bool isShownInTree() const;
  bool willInstall() const;
  bool willUninstall() const;
  bool hasTypicalOrFullItem() const;
  int itemCount() const;
  int countItems(InstalledState state, bool willInstallValue) const;
  void findItems(const char *className, QList<InstallConfigurationItem *> &list);
  void forEachShownItem(InstallConfigurationItemBuilder &builder, void *value, bool call);

  bool saveConfiguration(const QString &path);
  // Run as root, only a record that no other user could have written is
  // read: it and every folder above it belong to root and are writable by
  // nobody else, and it is no symbolic link.
  bool loadConfiguration(const QString &path);

public slots:
  bool install();
  bool uninstall();
  bool checkInstalled();
  void setInstall(bool value) { setInstall(value, false); }
  void setInstall(bool value, bool recursive);
  void setInstalled(InstalledState state) { setInstalled(state, false); }
  void setInstalled(InstalledState state, bool recursive);
  void setUninstall(bool allowed) { uninstallAllowed_ = allowed; }
  void checkWillInstall();

signals:
  void totalSteps(int steps);
  void progress(int step);
  void progress(const QString &text);
  void willInstallChanged(int value);

protected:
  virtual void doInstall() {}
  virtual void doUninstall() {}
  virtual void doCheckInstalled() {}

  void emitStarting();
  void emitFinished();
  void noteFailure();

private:
  bool writeElement(QDomDocument &document, QDomElement &parent) const;
  bool readElement(const QDomNode &node);

  QString name_;
  QString description_;
  int level_;
  bool shown_;
  int hostMask_;
  QList<InstallConfigurationItem *> children_;
  bool install_;
  bool uninstallAllowed_ = true;
  InstalledState installed_ = notInstalled;
  int lastWillInstall_ = -1;
};

// The root of an item tree; every item reports its work through it.
class InstallConfigurationList : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallConfigurationList();

  // Component actions that failed since the last clearFailures(), also
  // those the user chose to go on after: a run with any is no success.
  int failures() const { return failures_; }
  void clearFailures() { failures_ = 0; }
  void addFailure() { ++failures_; }

signals:
  void starting(InstallConfigurationItem *item);
  void finished(InstallConfigurationItem *item);
  void skipped(int count);

private:
  int failures_ = 0;
};
