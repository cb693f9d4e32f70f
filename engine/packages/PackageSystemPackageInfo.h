#pragma once

#include "VersionNumber.h"
#include "VersionRange.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class QDomElement;

// The registry's record of one package: what the installed description
// and the list of available packages say about it, its relations to other
// packages and the files its installation put on disk.  Records are owned
// by the package system and rebuilt on every refresh.
class PackageSystemPackageInfo
{
public:
  enum PackageStatus
  {
    NotInstalled = 0,
    Installed = 1,
    UpdateAvailable = 2
  };

  explicit PackageSystemPackageInfo(const QString &name, const QString &fileType = QString());

  QString name;
  QString fileName;
  bool isSolution = false;
  QString installationDirectory;
  QString title, description, cpuManufacturer, cpuName, cpuFamily, boardManufacturer, boardName, badge;
  QString releaseNotes;
  QString author;
  QStringList keywords, trademarks;
  // Documentation groups (name -> HTML table rows) and sections (name, HTML).
  QMap<QString, QString> documentationGroups;
  QList<QPair<QString, QString>> documentationSections;
  QMap<QString, QString> changes;
  int kind = 0;
  VersionNumber installedVersion;
  VersionNumber availableVersion;
  VersionRange supportedVersions;
  QList<PackageSystemPackageInfo *> dependencies, dependents, replaces, replacedBy, uninstalls;
  bool titleUnique = true;
  QMap<QString, unsigned> installedFiles;
  // What the list of available packages gives to check a downloaded file:
  // its size in bytes (-1 unknown) and SHA-256 in hexadecimal.
  qint64 downloadSize = -1;
  QString downloadSha256;

  bool isInstalled() const { return !installedVersion.isNull(); }
  bool updateAvailable() const;
  PackageStatus status() const;
  QString statusText() const;
  static QString statusText(int status);
  QString displayName(bool ambiguousOnly = true) const;
  QString kindText() const;
  QString kindName() const;
  static QString kindText(int kind);
  static QString kindName(int kind);
  QString changeText(const QString &versionName) const { return changes.value(versionName); }
  QString documentationSection(const QString &name) const;
  bool isLegacy() const { return !replacedBy.isEmpty(); }
  // The word match of the package list's filter and the quick search: the
  // word (case ignored) in the title, the name, exactly one of the
  // keywords, the release notes, the board and CPU fields of those kinds,
  // a documentation section, or a prefix of "legacy" for a legacy package.
  bool matchesWord(const QString &word) const;

  // The directory the installed files lie in: the installation directory,
  // or $(PackagesDir), macro-expanded.
  QString baseDirectory() const;
  // Installed files (not descriptions) that exist and whose CRC-32 differs
  // from the recorded one.
  QStringList modifiedFiles() const;

  void addDependency(PackageSystemPackageInfo *p) { insertSorted(dependencies, p); }
  void addDependent(PackageSystemPackageInfo *p) { insertSorted(dependents, p); }
  void addReplaces(PackageSystemPackageInfo *p) { insertSorted(replaces, p); }
  void addReplacedBy(PackageSystemPackageInfo *p) { insertSorted(replacedBy, p); }
  void addUninstalls(PackageSystemPackageInfo *p) { insertSorted(uninstalls, p); }

  // The closures over direct dependencies and dependents, sorted by name.
  QList<PackageSystemPackageInfo *> allDependencies() const;
  QList<PackageSystemPackageInfo *> allDependents() const;

  // The descriptive attributes with their defaults (title, description,
  // kind, author, keywords).
  void readDescriptionAttributes(const QDomElement &package);

private:
  static void insertSorted(QList<PackageSystemPackageInfo *> &list, PackageSystemPackageInfo *p);
  QList<PackageSystemPackageInfo *> closure(bool dependenciesSide) const;
};
