#pragma once

#include "SpotlightInterface.h"

#include "DownloadInfo.h"
#include "PackageSystemPackageInfo.h"

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class DownloadManager;
class PackageSystemUserInterface;

// The registry of support packages: every installed package (from the
// installed descriptions under the packages directory) and every available
// one (from the list downloaded from the package server), one record per
// name with both versions, the relations between packages and the files
// an installation put on disk.  It installs and removes packages and
// writes the generated package pages.
//
// The window layer gives it a user interface (questions, notes) and the
// download manager; the main window's package commands use
// setPackagesDirectory, refreshPackageList, installPackage,
// removePackage, packagePage, isCommandLinkAllowed and the signals.
class PackageSystem : public QObject, public SpotlightInterface
{
  Q_OBJECT

public:
  explicit PackageSystem(QObject *parent = nullptr);
  ~PackageSystem() override;

  // The process's package system (the first one made), or null.
  static PackageSystem *instance();

  void setUserInterface(PackageSystemUserInterface *ui);
  PackageSystemUserInterface *userInterface() const { return ui_; }
  void setDownloadManager(DownloadManager *manager) { downloads_ = manager; }
  DownloadManager *downloadManager() const { return downloads_; }

  // Stores the expanded directory, defines the packages macros and
  // refreshes the package list.
  void setPackagesDirectory(const QString &directory);
  const QString &packagesDirectory() const { return packagesDirectory_; }
  QString downloadDirectory() const { return packagesDirectory_ + QStringLiteral("/downloads"); }

  bool loadPackageDescriptions(const QString &path, bool installed);
  PackageSystemPackageInfo *loadPackageList(const QDomDocument &document, bool installed);

  PackageSystemPackageInfo *find(const QString &name) const;
  int count() const { return int(byName_.size()); }
  const QList<PackageSystemPackageInfo *> &packagesByName() const { return byName_; }
  const QList<PackageSystemPackageInfo *> &packagesByTitle() const { return byTitle_; }
  // The quick search: every package the text matches (the package list's
  // word match), as "dynamic://packages/docs/<name>" under its title.
  QList<Bookmark> spotlightEntries(const QString &text) const override;
  static int countInstalled(const QList<PackageSystemPackageInfo *> &list);
  static bool anyInstalled(const QList<PackageSystemPackageInfo *> &list) { return countInstalled(list) > 0; }
  static int countUpdates(const QList<PackageSystemPackageInfo *> &list);
  static bool anyUpdate(const QList<PackageSystemPackageInfo *> &list) { return countUpdates(list) > 0; }

  // The base URL of the package server ("Environment/Package/Source URL",
  // else the product's server).
  QString packageSourceUrl() const;
  // The source as used: a plain "http://host/..." address on the standard
  // port is used over HTTPS when the server offers it.
  QString effectiveSourceUrl() const;
  static QString secureForm(const QString &url);
  QUrl packageUrl(const PackageSystemPackageInfo *info) const;
  // Without environment settings (command-line use, tests): the source URL
  // to use; empty restores the product's server.
  static void setSourceUrlOverride(const QString &url);
  void clear();

  // Installs the package file.  name is in and out.  Nothing is written
  // unless the whole archive reads back intact; members that would land
  // outside the installation directory are refused.  False (after telling
  // the user) when the installation failed or was cancelled.
  bool installPackage(const QString &path, QString &name, bool showNote);
  // Checks a downloaded package file against the size and SHA-256 that the
  // list of available packages gives; the failure's text, empty when it
  // matches.
  QString verifyDownload(const PackageSystemPackageInfo *info, const QString &path) const;
  // Empty when every member of the archive reads; else says that the
  // archive is damaged and at which member.
  QString archiveDamage(const QString &path) const;
  // The text of the last failure reported (by installPackage among others).
  const QString &lastFailure() const { return lastFailure_; }
  // Removes the files the installation recorded.  False (and the records
  // of what is left kept) when a file could not be removed.
  bool removePackage(PackageSystemPackageInfo *info);

  // While a run of the package manager holds records, a refresh (the daily
  // timer, a finished list download) waits until the run ends.
  void beginRun() { ++runs_; }
  void endRun();
  bool isRunning() const { return runs_ > 0; }

  // The generated page of a "dynamic://packages/..." address.
  void packagePage(const QUrl &url, QString &body, QString &title);
  // Whether a package command link ("sw://...") may act without asking:
  // only when it was followed from one of the generated package pages.
  static bool isCommandLinkAllowed(const QUrl &sourcePage, const QUrl &link);
  // The link of an installed package's document: a "file" URL of the path
  // (every character of it encoded as a URL needs, so that a "#" or a "%"
  // in a folder's name stays part of the path), "external-" before it for
  // a document the external viewer shows, and the package dependencies as
  // the query when there are any.
  static QString documentLink(const QString &path, bool external, const QString &dependencies = QString());

  // Settings read by the registry (text of the environment setting, or the
  // default without settings).
  static QString setting(const QString &key, const QString &defaultValue);
  static bool booleanSetting(const QString &key, bool defaultValue);

public slots:
  void refreshPackageList(bool force = false);
  void downloadFinished(const DownloadInfo &info);

signals:
  void packageListChanged();
  void packageInstalled(PackageSystemPackageInfo *info);
  void packageRemoved(PackageSystemPackageInfo *info);
  void documentedFileInstalled(PackageSystemPackageInfo *info, const QString &filename, const QString &title,
                               const QString &group);
  void progress(int total, int done);

private:
  struct InstallState;
  void buildDocumentation(PackageSystemPackageInfo *info, const QDomElement &package, bool installed);
  void walkDocumentation(PackageSystemPackageInfo *info, const QDomElement &node, QString group, bool installed);
  void addSections(PackageSystemPackageInfo *info, const QDomElement &documentation);
  bool installMembers(InstallState &state);
  bool writeMember(InstallState &state, const QString &memberName, const QString &target, const QByteArray &bytes,
                   uint mode, qint64 time);
  // Takes back what an installation wrote and puts back what it replaced.
  void undoInstallation(InstallState &state);
  // Drops the copies of what a successful installation replaced.
  void keepInstallation(InstallState &state);
  void fail(const QString &heading, const QString &text);
  QString lastFailure_;
  bool insideDirectory(const QString &directory, const QString &path) const;

  void pageDocs(PackageSystemPackageInfo *p, QString &body, QString &title);
  void pageStatus(PackageSystemPackageInfo *p, QString &body, QString &title);
  QString statusCell(const PackageSystemPackageInfo *p) const;

  QString packagesDirectory_;
  QList<PackageSystemPackageInfo *> byName_;
  QList<PackageSystemPackageInfo *> byTitle_;
  QTimer refreshTimer_;
  PackageSystemUserInterface *ui_ = nullptr;
  std::unique_ptr<PackageSystemUserInterface> defaultUi_;
  DownloadManager *downloads_ = nullptr;
  bool secureSource_ = false;
  int runs_ = 0;
  bool pendingRefresh_ = false;
  bool pendingForce_ = false;
};
