#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class PackageArchive;

// Where the installer takes the product's files from.  Folder names are the
// archive names of the archive items ("bin"); file names are relative to
// their folder.  Failures are InstallException.
class InstallMedia : public QObject
{
  Q_OBJECT

public:
  virtual QStringList listFiles(const QString &folder, uint64_t &totalSize) = 0;
  virtual uint64_t totalSize() = 0;
  virtual void extractFiles(const QStringList &names, const QString &folder, const QString &destination) = 0;
  // Reads everything the media holds once, before the first file is
  // written: damaged media (a truncated or corrupted data file) throw
  // InstallException here rather than half way through the run.
  virtual void verify() {}

  // The benchmark programs of a build tree's bin folder are not part of the
  // product.
  static bool isBenchmarkProgram(const QString &folder, const QString &name);
  // A symbolic link's text made relative to the link's own folder when it
  // leads to a place inside root (the media's tree); empty when it leads
  // outside it.  linkPath is the link's path below root.
  static QString linkInsideTree(const QString &root, const QString &linkPath, const QString &linkText);

  // A name may be written below a destination only when it is relative and
  // has no empty, "." or ".." component: anything else could leave it.
  static bool isContainedName(const QString &name);

signals:
  void extractingFile(const QString &name);
  void extractedFile(uint64_t bytes);
};

// The product's files as one package archive, which may start at an offset
// inside a larger file (behind an installer stub).
class PackageArchiveInstallMedia : public InstallMedia
{
  Q_OBJECT

public:
  PackageArchiveInstallMedia(const QString &path, uint32_t offset);
  ~PackageArchiveInstallMedia() override;

  QStringList listFiles(const QString &folder, uint64_t &totalSize) override;
  uint64_t totalSize() override;
  void extractFiles(const QStringList &names, const QString &folder, const QString &destination) override;
  void verify() override;

  // The archive member that lists the tree's symbolic links, one a line:
  // the link's name, a tab and its relative target.
  static QString linkListName();

private:
  void readLinkList();

  std::unique_ptr<PackageArchive> archive_;
  QString path_;
  uint32_t offset_ = 0;
  // Links by folder: name below the folder -> relative target.
  QHash<QString, QMap<QString, QString>> links_;
};

// The product's files as a directory tree.  A symbolic link that stays
// inside the tree is installed as a link (with a relative target); one that
// leads outside is installed as a copy of what it leads to.
class FileStoreInstallMedia : public InstallMedia
{
  Q_OBJECT

public:
  explicit FileStoreInstallMedia(const QString &root);

  QStringList listFiles(const QString &folder, uint64_t &totalSize) override;
  uint64_t totalSize() override;
  void extractFiles(const QStringList &names, const QString &folder, const QString &destination) override;

  static QStringList listFilesRecursively(const QString &path);

private:
  // Links that lead outside the tree to what an earlier link (in name
  // order) leads to: link -> that earlier link, both below the root.  What
  // they lead to is copied once, for the first.
  void findSharedOutsideTargets();
  QString sharedLinkTarget(const QString &folder, const QString &name);

  QString root_;
  bool sharedScanned_ = false;
  QHash<QString, QString> sharedLinks_;
};
