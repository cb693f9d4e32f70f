#pragma once

#include <QString>

// The two things the project system asks of a package archive it fills
// with a solution's files: whether a member of a name is there, and adding
// a file from disk under a member name.
class PackageArchiveInterface
{
public:
  virtual ~PackageArchiveInterface();

  virtual bool hasFile(const QString &memberName) const = 0;
  // Adds (or replaces) the member; throws HException when the disk file
  // can't be read.
  virtual void addFile(const QString &diskPath, const QString &memberName) = 0;
};
