#pragma once

#include "InstallConfigurationItem.h"

#include <QStringList>

#include <cstdint>

// Directories emptied by a removal, longest path first.
class InstallDirectoryList
{
public:
  void add(const QString &directory);
  // Removes each directory while it is empty and moves up to its parent;
  // with upward search a missing directory first gives way to its nearest
  // existing ancestor.
  void prune(bool upwardSearch) const;
  const QStringList &directories() const { return directories_; }

private:
  QStringList directories_;
};

// Deletes one file, asking Retry / Ignore / Cancel while it fails.
void removeInstalledFile(const QString &path, bool qtRemoval);

// Extracts one folder of the install media into a directory and records
// the names extracted, so that removal takes exactly those away.
class InstallArchiveConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT
  Q_PROPERTY(QStringList files READ files WRITE setFiles)

public:
  static constexpr int ExtractAtInstall = 1;
  static constexpr int DeleteAtRemoval = 2;

  InstallArchiveConfigurationItem(const QString &archiveName, const QString &destination,
                                  InstallConfigurationItem *parent, const QString &name, const QString &description,
                                  int level, bool shown, int hostMask, int unused, int flags);

  const QStringList &files() const { return files_; }
  void setFiles(const QStringList &files) { files_ = files; }
  // The folder the files go to, macros expanded.
  QString destinationPath() const;
  // The folder of the media the files come from ("bin").
  const QString &archiveName() const { return archiveName_; }

public slots:
  void extractedFile(uint64_t bytes);

protected:
  void doInstall() override;
  void doUninstall() override;
  void doCheckInstalled() override;

private:
  QStringList files_;
  QString archiveName_;
  QString destination_;
  int flags_;
  bool filesRecorded_ = false;
};

// One row of a files item: source and destination (both may hold macros).
struct FileEntry
{
  static constexpr int NotCopied = 1;
  static constexpr int KeptAtRemoval = 2;
  const char *source;
  const char *destination;
  int flags;
};

// Copies a fixed table of files, asking before it overwrites; the table
// ends with a row whose source is null.
class InstallFilesConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallFilesConfigurationItem(const FileEntry *table, InstallConfigurationItem *parent, const QString &name,
                                const QString &description, int level, bool shown, int hostMask);

protected:
  void doInstall() override;
  void doUninstall() override;
  void doCheckInstalled() override;

private:
  const FileEntry *table_;
  int count_ = 0;
};

// Deletes files that the installed product may have made, at removal.
class InstallFileRemovalConfigurationItem : public InstallConfigurationItem
{
  Q_OBJECT

public:
  InstallFileRemovalConfigurationItem(InstallConfigurationItem *parent, const QString &name,
                                      const QString &description, int level, bool shown);
  void addRemovalPath(const QString &path) { paths_.append(path); }

protected:
  void doUninstall() override;

private:
  QStringList paths_;
};
