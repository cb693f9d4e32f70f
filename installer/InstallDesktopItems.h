#pragma once

#include "InstallConfigurationItem.h"

// The data directory that holds applications/, mime/ and icons/; the
// system's own unless a caller (the tests) points it elsewhere.
QString freeDesktopDataDirectory();
void setFreeDesktopDataDirectory(const QString &directory);

// Writes the product's desktop entry into the applications directory.
class InstallFreeDesktopShortcutConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallFreeDesktopShortcutConfigurationItem(const QString &vendor, const QString &entryName,
                                              const QString &command, const QString &icon, bool terminal,
                                              bool startupNotify, const QString &categories,
                                              const QString &mimeTypes, InstallConfigurationItem *parent,
                                              const QString &name, const QString &description, int level,
                                              bool shown);

  // In the applications folder of the data directory in use when asked: a
  // per-user run chooses its folder after the items are made.
  QString entryFile() const;

protected:
  void doInstall() override;
  void doUninstall() override;
  void doCheckInstalled() override;

private:
  QString entryFileName_;
  QString entryName_;
  QString command_;
  QString icon_;
  bool terminal_;
  bool startupNotify_;
  QString categories_;
  QString mimeTypes_;
};

// Writes a shared-mime-info package for one file type and installs its icon.
class InstallFreeDesktopMimeTypeConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallFreeDesktopMimeTypeConfigurationItem(const QString &mimeType, const QString &comment,
                                              const QString &parentType, const QString &extension,
                                              const QString &icon, InstallConfigurationItem *parent,
                                              const QString &name, const QString &description, int level,
                                              bool shown);

  QString packageName() const;
  const QString &extension() const { return extension_; }
  const QString &comment() const { return comment_; }
  QString packageFile() const;
  // The icon copied for the type ("" when the icon folder is missing).
  QString iconFile() const;

protected:
  void doInstall() override;
  // Takes the package file and the icon away again and refreshes the
  // databases, so that a removal leaves nothing in the system folders.
  void doUninstall() override;
  void doCheckInstalled() override;

private:
  QString mimeType_;
  QString comment_;
  QString parentType_;
  QString extension_;
  QString icon_;
};
