#pragma once

#include "InstallConfigurationItem.h"

#include <QStringList>

#include <functional>

// Owns values under one key of the settings store; removal deletes them.
class InstallSettingKeyConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallSettingKeyConfigurationItem(const QString &keyPath, InstallConfigurationItem *parent, const QString &name,
                                     const QString &description, int level, bool shown);

  void addSettingName(const QString &name) { names_.append(name); }
  // Throw InstallException "Unregistered key: " + name for a name never added.
  void writeSettingValue(const QString &name, const QString &value);
  QString readSettingValue(const QString &name, const QString &defaultValue);
  QString settingsKey(const QString &name) const;

  // Backslashes become slashes, and the key starts with one.
  static QString settingsKeyPath(const QString &text);

protected:
  void doUninstall() override;
  void doCheckInstalled() override;

private:
  void checkRegistered(const QString &name) const;

  QString keyPath_;
  QStringList names_;
};

// Adds a value to a separator-joined variable and takes it out again; the
// subclasses say where the variable lives.
class InstallEnvironmentConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  enum Operation
  {
    Prepend,
    Append,
    Replace
  };

  InstallEnvironmentConfigurationItem(int scope, int operation, QChar separator, const QString &variable,
                                      const QString &value, InstallConfigurationItem *parent, const QString &name,
                                      const QString &description, int level, bool shown, int hostMask);

  const QString &variableName() const { return variable_; }
  virtual QString readValue() = 0;
  virtual void writeValue(const QString &value) = 0;

  static QString addElement(const QString &current, int operation, QChar separator, const QString &element);
  // Takes the first occurrence of the element out of the list, once.
  static QString removeElement(const QString &current, QChar separator, const QString &element);

protected:
  void doInstall() override;
  void doUninstall() override;
  void doCheckInstalled() override;

  int scope_;
  int operation_;
  QChar separator_;
  QString variable_;
  QString value_;
};

// A system environment variable: this host keeps none.
class InstallSystemEnvironmentConfigurationItem : public InstallEnvironmentConfigurationItem
{
  Q_OBJECT

public:
  using InstallEnvironmentConfigurationItem::InstallEnvironmentConfigurationItem;
  QString readValue() override { return QString(); }
  void writeValue(const QString &) override {}
};

// A global macro of the IDE: this build keeps none.
class SarnelGlobalMacroConfigurationItem : public InstallEnvironmentConfigurationItem
{
  Q_OBJECT

public:
  SarnelGlobalMacroConfigurationItem(int operation, QChar separator, const QString &variable, const QString &value,
                                     InstallConfigurationItem *parent, const QString &name,
                                     const QString &description, int level, bool shown, int hostMask)
      : InstallEnvironmentConfigurationItem(1, operation, separator, variable, value, parent, name, description,
                                            level, shown, hostMask)
  {
  }
  QString readValue() override { return QString(); }
  void writeValue(const QString &) override {}
};

// Starts a program of the installation (program path, expanded arguments,
// wait); false when it could not be started.  This host's starter runs
// nothing and reports success; a test may install another.
using InstallProgramStarter = std::function<bool(const QString &, const QStringList &, bool)>;
void setInstallProgramStarter(InstallProgramStarter starter);

// Runs a program of the source at install and another at removal.
class InstallExecutableConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallExecutableConfigurationItem(const QString &installProgram, const QString &installArguments,
                                     const QString &removalProgram, const QString &removalArguments, bool wait,
                                     InstallConfigurationItem *parent, const QString &name,
                                     const QString &description, int level, bool shown, int hostMask);

protected:
  void doInstall() override;
  void doUninstall() override;
  void doCheckInstalled() override {}

private:
  void start(const QString &program, const QString &arguments);

  QString installProgram_;
  QString installArguments_;
  QString removalProgram_;
  QString removalArguments_;
  bool wait_;
};

// A file-type association; on this host it changes nothing (the desktop
// items register the product's types).
class InstallFileAssociationConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallFileAssociationConfigurationItem(int kind, const QString &extension, const QString &typeDescription,
                                          InstallConfigurationItem *parent, const QString &name,
                                          const QString &description, int level, bool shown, int hostMask)
      : InstallConfigurationItem(parent, name, description, level, shown, hostMask), kind_(kind),
        extension_(extension), typeDescription_(typeDescription)
  {
  }
  int associationKind() const { return kind_; }
  const QString &extension() const { return extension_; }
  const QString &typeDescription() const { return typeDescription_; }

protected:
  void doInstall() override {}
  void doUninstall() override {}
  void doCheckInstalled() override {}

private:
  int kind_;
  QString extension_;
  QString typeDescription_;
};
