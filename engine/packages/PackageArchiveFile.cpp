/*
 * Builds the record behind an archive member; giving it bytes with setData also switches the
 * source to memory and resets the size, so that the three agree.
 */
#include "PackageArchiveFile.h"

PackageArchiveFileData::PackageArchiveFileData(const QString &name, uint32_t size, uint32_t mode,
                                               const QDateTime &time)
  : name(name), size(size), mode(mode), modificationTime(time)
{
}

void PackageArchiveFileData::setData(const QByteArray &data)
{
  data_ = data;
  source_ = PackageArchiveSourceMemory;
  size = uint32_t(data.size());
}

PackageArchiveFile::PackageArchiveFile(const QString &name, uint32_t size, uint32_t mode, const QDateTime &time)
  : d(name, size, mode, time)
{
}

PackageArchiveFile::~PackageArchiveFile() = default;
