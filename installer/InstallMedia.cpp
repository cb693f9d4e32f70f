#include "InstallMedia.h"

#include "InstallContext.h"

#include "FileUtilities.h"
#include "HException.h"
#include "PackageArchive.h"
#include "Path.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Folders of the archive are made as their files need them.
bool isDirectoryMember(const PackageArchiveFile *member)
{
  return (member->mode() & 0170000) == 0040000;
}

void createParentDirectory(const QString &path)
{
  const QString directory = QFileInfo(path).absolutePath();
  if (!createDirectoryPath(directory))
    throw InstallException(QStringLiteral("Cannot create folder ") + normalisePath(directory));
}

void refuseEscapingName(const QString &name)
{
  if (!InstallMedia::isContainedName(name))
    throw InstallException(QStringLiteral("File name '") + name + QStringLiteral("' leaves the destination folder"));
}

// A folder or file on the way from the destination to the name that is a
// symbolic link could lead anywhere: such a name is refused.
void refuseLinkedPath(const QString &destination, const QString &name)
{
  QString path = destination;
  for (const QString &part : name.split(QLatin1Char('/'))) {
    path += QLatin1Char('/') + part;
    const QFileInfo info(path);
    if (info.isSymLink())
      throw InstallException(QStringLiteral("File name '") + name + QStringLiteral("' leads through the link ") +
                             normalisePath(path));
    if (!info.exists())
      break;
  }
}

} // namespace

bool InstallMedia::isContainedName(const QString &name)
{
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QChar(0)))
    return false;
  const QStringList parts = name.split(QLatin1Char('/'));
  for (const QString &part : parts)
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
      return false;
  return true;
}

PackageArchiveInstallMedia::PackageArchiveInstallMedia(const QString &path, uint32_t offset)
    : archive_(std::make_unique<PackageArchive>())
{
  try {
    archive_->open(path, offset, PackageArchive::BuildNameIndex);
  } catch (const HException &error) {
    throw InstallException(QString::fromStdString(error.message));
  }
}

PackageArchiveInstallMedia::~PackageArchiveInstallMedia() = default;

QStringList PackageArchiveInstallMedia::listFiles(const QString &folder, uint64_t &totalSize)
{
  QStringList names;
  totalSize = 0;
  const QString prefix = folder + QLatin1Char('/');
  for (const PackageArchiveFile *member : archive_->files()) {
    if (!member->name().startsWith(prefix) || isDirectoryMember(member))
      continue;
    names.append(member->name().mid(prefix.size()));
    totalSize += member->size();
  }
  return names;
}

uint64_t PackageArchiveInstallMedia::totalSize()
{
  uint64_t total = 0;
  for (const PackageArchiveFile *member : archive_->files())
    total += member->size();
  return total;
}

void PackageArchiveInstallMedia::extractFiles(const QStringList &names, const QString &folder,
                                              const QString &destination)
{
  uint64_t bytes = 0;
  for (const QString &name : names) {
    checkInstallCancel();
    const PackageArchiveFile *member = archive_->findFile(folder + QLatin1Char('/') + name);
    if (!member || isDirectoryMember(member))
      continue;
    refuseEscapingName(name);
    refuseLinkedPath(destination, name);
    const QString path = destination + QLatin1Char('/') + name;
    emit extractingFile(normalisePath(name));
    if (mayWriteDestination(member->lastModified().toSecsSinceEpoch(), member->size(), path)) {
      createParentDirectory(path);
      try {
        archive_->extractFileTo(member, path, true);
      } catch (const HException &error) {
        throw InstallException(QString::fromStdString(error.message));
      }
    }
    bytes += member->size();
    emit extractedFile(bytes);
  }
}

FileStoreInstallMedia::FileStoreInstallMedia(const QString &root) : root_(expandInstallMacros(root)) {}

QStringList FileStoreInstallMedia::listFilesRecursively(const QString &path)
{
  const QFileInfo info(path);
  if (!info.isDir() || info.isSymLink())
    return {path};
  QStringList result;
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot,
                               QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &entry : entries)
    result += listFilesRecursively(entry.absoluteFilePath());
  return result;
}

QStringList FileStoreInstallMedia::listFiles(const QString &folder, uint64_t &totalSize)
{
  const QString base = root_ + QLatin1Char('/') + folder;
  const QString baseAbsolute = QFileInfo(base).absoluteFilePath();
  QStringList names;
  totalSize = 0;
  for (const QString &path : listFilesRecursively(baseAbsolute)) {
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
      continue;
    names.append(path.mid(baseAbsolute.size() + 1));
    totalSize += uint64_t(info.size());
  }
  return names;
}

uint64_t FileStoreInstallMedia::totalSize()
{
  uint64_t total = 0;
  for (const QString &path : listFilesRecursively(QFileInfo(root_).absoluteFilePath())) {
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
      total += uint64_t(info.size());
  }
  return total;
}

void FileStoreInstallMedia::extractFiles(const QStringList &names, const QString &folder, const QString &destination)
{
  uint64_t bytes = 0;
  for (const QString &name : names) {
    checkInstallCancel();
    refuseEscapingName(name);
    refuseLinkedPath(destination, name);
    const QString source = root_ + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    const QString path = destination + QLatin1Char('/') + name;
    emit extractingFile(normalisePath(name));
    const QFileInfo info(source);
    if (mayWriteDestination(info.lastModified().toSecsSinceEpoch(), uint64_t(info.size()), path)) {
      createParentDirectory(path);
      const QString directory = normalisePath(QFileInfo(path).absolutePath());
      QFile::remove(path);
      if (!QFile::copy(source, path)) {
        throw InstallException(QStringLiteral("Cannot copy file ") + normalisePath(source) + QStringLiteral(" to ") +
                               directory);
      }
      QFile(path).setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    }
    bytes += uint64_t(info.size());
    emit extractedFile(bytes);
  }
}
