#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

// Where the bytes of a member are.
enum PackageArchiveSource
{
  PackageArchiveSourceNone = 0,
  PackageArchiveSourceArchive = 1,
  PackageArchiveSourceDisk = 2,
  PackageArchiveSourceMemory = 3
};

// The record behind one member.
class PackageArchiveFileData
{
public:
  PackageArchiveFileData(const QString &name, uint32_t size, uint32_t mode, const QDateTime &time);

  int source() const { return source_; }
  void setSource(int source) { source_ = source; }
  uint32_t offset() const { return offset_; }
  void setOffset(uint32_t offset) { offset_ = offset; }
  const QString &diskPath() const { return diskPath_; }
  void setDiskPath(const QString &path) { diskPath_ = path; }
  const QByteArray &data() const { return data_; }
  // Keeps the bytes in memory: source 3, size = their count.
  void setData(const QByteArray &data);

  QString name;
  uint32_t size;
  uint32_t mode;
  QDateTime modificationTime;

private:
  int source_ = PackageArchiveSourceNone;
  QString diskPath_;
  uint32_t offset_ = 0;
  QByteArray data_;
};

// One member of a package archive: name, size, Unix mode and time.
class PackageArchiveFile
{
public:
  PackageArchiveFile(const QString &name, uint32_t size, uint32_t mode, const QDateTime &time);
  virtual ~PackageArchiveFile();

  const QString &name() const { return d.name; }
  uint32_t size() const { return d.size; }
  void setSize(uint32_t size) { d.size = size; }
  uint32_t mode() const { return d.mode; }
  void setMode(uint32_t mode) { d.mode = mode; }
  // No write bit (0222) in the mode.
  bool isReadOnly() const { return (d.mode & 0222) == 0; }
  const QDateTime &lastModified() const { return d.modificationTime; }
  void setLastModified(const QDateTime &time) { d.modificationTime = time; }

  PackageArchiveFileData &data() { return d; }
  const PackageArchiveFileData &data() const { return d; }

private:
  PackageArchiveFileData d;
};
