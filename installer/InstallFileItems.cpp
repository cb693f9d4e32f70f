#include "InstallFileItems.h"

#include "InstallContext.h"
#include "InstallMedia.h"

#include "FileUtilities.h"
#include "Path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

void InstallDirectoryList::add(const QString &directory)
{
  if (directories_.contains(directory))
    return;
  for (int i = 0; i < directories_.size(); ++i) {
    if (directories_[i].size() < directory.size()) {
      directories_.insert(i, directory);
      return;
    }
  }
  directories_.append(directory);
}

void InstallDirectoryList::prune(bool upwardSearch) const
{
  for (const QString &start : directories_) {
    QDir dir(start);
    if (upwardSearch)
      while (!dir.exists() && !dir.isRoot())
        dir = parentDirectory(dir);
    while (dir.exists() && !dir.isRoot() &&
           dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
      removeDirectory(dir.absolutePath());
      dir = parentDirectory(dir);
    }
  }
}

void removeInstalledFile(const QString &path, bool qtRemoval)
{
  const QFileInfo info(path);
  for (;;) {
    const QFileInfo now(path);
    if (!now.exists() && !now.isSymLink())
      return;
    if (qtRemoval ? QFile::remove(path) : removeFile(path))
      return;
    const int answer = askInstallQuestion(
        QStringLiteral("Cannot remove ") + info.fileName(),
        QStringLiteral("The file ") + normalisePath(info.absoluteFilePath()) +
            QStringLiteral(" cannot be removed, please check that it is not in use.<p>Click Retry to remove file, "
                           "Ignore to skip the file or Cancel to terminate installation."),
        CheckRetry | CheckIgnore | CheckCancel, CheckRetry);
    if (answer == CheckCancel)
      throw InstallUserCancelException();
    if (answer != CheckRetry)
      return;
  }
}

InstallArchiveConfigurationItem::InstallArchiveConfigurationItem(const QString &archiveName,
                                                                 const QString &destination,
                                                                 InstallConfigurationItem *parent,
                                                                 const QString &name, const QString &description,
                                                                 int level, bool shown, int hostMask, int,
                                                                 int flags)
    : InstallConfigurationItem(parent, name, description, level, shown, hostMask), archiveName_(archiveName),
      destination_(destination), flags_(flags)
{
}

QString InstallArchiveConfigurationItem::destinationPath() const
{
  return expandInstallMacros(destination_);
}

void InstallArchiveConfigurationItem::extractedFile(uint64_t bytes)
{
  emit progress(int(bytes >> 10));
}

void InstallArchiveConfigurationItem::doInstall()
{
  if (!(flags_ & ExtractAtInstall))
    return;
  if (!installApplication)
    throw InstallException(QStringLiteral("No installation media"));
  InstallMedia *media = installApplication->installMedia();
  uint64_t total = 0;
  const QStringList names = media->listFiles(archiveName_, total);
  // A name that would leave the destination is refused before anything is
  // written or recorded, so a removal never deletes outside it either.
  for (const QString &name : names)
    if (!InstallMedia::isContainedName(name))
      throw InstallException(QStringLiteral("File name '") + name +
                             QStringLiteral("' leaves the destination folder"));
  files_ = names;
  filesRecorded_ = true;
  noteInstallWriting();
  emit progress(0);
  emit totalSteps(int(std::max<uint64_t>(total >> 10, 2)));
  connect(media, &InstallMedia::extractedFile, this, &InstallArchiveConfigurationItem::extractedFile);
  connect(media, &InstallMedia::extractingFile, this, qOverload<const QString &>(&InstallConfigurationItem::progress));
  try {
    media->extractFiles(files_, archiveName_, expandInstallMacros(destination_));
  } catch (...) {
    disconnect(media, nullptr, this, nullptr);
    throw;
  }
  disconnect(media, nullptr, this, nullptr);
}

void InstallArchiveConfigurationItem::doUninstall()
{
  if (!(flags_ & DeleteAtRemoval))
    return;
  emit progress(0);
  emit totalSteps(std::max<int>(files_.size(), 2));
  const QString destination = expandInstallMacros(destination_);
  InstallDirectoryList directories;
  for (int i = 0; i < files_.size(); ++i) {
    // A record may come from a file on disk: a name leaving the destination
    // is never followed.
    if (InstallMedia::isContainedName(files_[i])) {
      const QString path = destination + QLatin1Char('/') + files_[i];
      directories.add(QFileInfo(path).absolutePath());
      removeInstalledFile(path, false);
    }
    emit progress(i + 1);
  }
  directories.prune(false);
}

void InstallArchiveConfigurationItem::doCheckInstalled()
{
  const QString destination = expandInstallMacros(destination_);
  int present = 0;
  for (const QString &name : files_)
    if (InstallMedia::isContainedName(name) && QFileInfo::exists(destination + QLatin1Char('/') + name))
      ++present;
  if (present == files_.size())
    setInstalled(fullyInstalled);
  else if (present > 0)
    setInstalled(partiallyInstalled);
  else
    setInstalled(notInstalled);
}

InstallFilesConfigurationItem::InstallFilesConfigurationItem(const FileEntry *table,
                                                             InstallConfigurationItem *parent, const QString &name,
                                                             const QString &description, int level, bool shown,
                                                             int hostMask)
    : InstallConfigurationItem(parent, name, description, level, shown, hostMask), table_(table)
{
  while (table_[count_].source)
    ++count_;
}

void InstallFilesConfigurationItem::doInstall()
{
  emit totalSteps(std::max(count_, 2));
  for (int i = 0; i < count_; ++i) {
    emit progress(i);
    const FileEntry &row = table_[i];
    if (row.flags & FileEntry::NotCopied)
      continue;
    const QString source = locateSourceFile(QString::fromUtf8(row.source));
    const QString destination = expandInstallMacros(QString::fromUtf8(row.destination));
    const QFileInfo info(source);
    if (!mayWriteDestination(info.lastModified().toSecsSinceEpoch(), uint64_t(info.size()), destination))
      continue;
    const QString directory = QFileInfo(destination).absolutePath();
    if (!createDirectoryPath(directory))
      throw InstallException(QStringLiteral("Cannot create folder ") + normalisePath(directory));
    if (!copyFile(source, destination))
      throw InstallException(QStringLiteral("Cannot copy file ") + normalisePath(info.absoluteFilePath()) +
                             QStringLiteral(" to ") + normalisePath(QFileInfo(destination).absoluteFilePath()));
  }
}

void InstallFilesConfigurationItem::doUninstall()
{
  emit totalSteps(std::max(count_, 2));
  const bool removing = installApplication && installApplication->mode() == InstallApplication::Remove;
  InstallDirectoryList directories;
  for (int i = 0; i < count_; ++i) {
    emit progress(i);
    const FileEntry &row = table_[i];
    if (removing && (row.flags & FileEntry::KeptAtRemoval))
      continue;
    const QString destination = expandInstallMacros(QString::fromUtf8(row.destination));
    directories.add(QFileInfo(destination).absolutePath());
    removeInstalledFile(destination, false);
  }
  directories.prune(false);
}

void InstallFilesConfigurationItem::doCheckInstalled()
{
  int present = 0;
  for (int i = 0; i < count_; ++i)
    if (QFileInfo::exists(expandInstallMacros(QString::fromUtf8(table_[i].destination))))
      ++present;
  if (present == count_)
    setInstalled(fullyInstalled);
  else if (present > 0)
    setInstalled(partiallyInstalled);
  else
    setInstalled(notInstalled);
}

InstallFileRemovalConfigurationItem::InstallFileRemovalConfigurationItem(InstallConfigurationItem *parent,
                                                                         const QString &name,
                                                                         const QString &description, int level,
                                                                         bool shown)
    : InstallConfigurationItem(parent, name, description, level, shown, -1)
{
}

void InstallFileRemovalConfigurationItem::doUninstall()
{
  emit progress(0);
  emit totalSteps(std::max<int>(paths_.size(), 2));
  InstallDirectoryList directories;
  for (int i = 0; i < paths_.size(); ++i) {
    const QString path = expandInstallMacros(paths_[i]);
    directories.add(QFileInfo(path).absolutePath());
    removeInstalledFile(path, true);
    emit progress(i + 1);
  }
  directories.prune(true);
}
