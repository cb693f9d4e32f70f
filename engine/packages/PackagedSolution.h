#pragma once

#include "PackageArchive.h"
#include "PackageArchiveInterface.h"

class ProjectElement;
class ProjectSystem;

// A packaged solution: one archive (format 1, zlib, the default level) that
// carries a solution file with the files of its projects, each under its
// path relative to the loaded solution's directory, so that the solution
// can be handed on as one file.
class PackagedSolution : public PackageArchiveInterface
{
public:
  PackagedSolution() = default;

  bool hasFile(const QString &memberName) const override;
  void addFile(const QString &diskPath, const QString &memberName) override;

  PackageArchive &archive() { return archive_; }

  // Fills an archive with the solution file (under its file name), the
  // files of the nodes below it (those whose name holds no macro and has a
  // relative path from the solution's directory, each once) and, when
  // given and reachable by a relative path, the further file; then writes
  // it to archivePath.  Every failure (a file that can't be read, an
  // archive that can't be written) is an HException, and a failed run
  // leaves no archive, and an older one at that path as it was.
  static void packageSolution(ProjectSystem &system, ProjectElement *solution, const QString &archivePath,
                              const QString &furtherFile);

private:
  PackageArchive archive_;
};
