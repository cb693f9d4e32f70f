#pragma once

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

private:
  std::unique_ptr<PackageArchive> archive_;
};

// The product's files as a directory tree of plain files.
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
  QString root_;
};
