#include "PackagedSolution.h"

#include "HException.h"
#include "Path.h"
#include "ProjectSystem.h"

#include <QFileInfo>

bool PackagedSolution::hasFile(const QString &memberName) const
{
  return archive_.findFile(memberName) != nullptr;
}

void PackagedSolution::addFile(const QString &diskPath, const QString &memberName)
{
  archive_.addFile(diskPath, memberName);
}

void PackagedSolution::packageSolution(ProjectSystem &system, ProjectElement *solution,
                                       const QString &archivePath, const QString &furtherFile)
{
  const QString common = QStringLiteral("Common");
  if (!solution)
    throw HException("no solution to package");
  const Path solutionFile = system.path(solution, common);
  if (solutionFile.isEmpty())
    throw HException("the solution has no file to package");
  // Member names are relative to the directory of the solution that was
  // loaded, also when an imported solution below it is packaged.
  ProjectElement *loaded = system.solution() ? system.solution() : solution;
  const Path loadedFile = system.path(loaded, common);
  const QString base = (loadedFile.isEmpty() ? solutionFile : loadedFile).dirPath(true);

  PackagedSolution package;
  package.addFile(solutionFile.absFilePath(), solutionFile.fileName());
  system.addFilesToArchive(base, ProjectSystem::firstChild(solution), &package);
  if (!furtherFile.isEmpty())
  {
    QString relative;
    const QString absolute = QFileInfo(furtherFile).absoluteFilePath();
    if (relativeFilePath(base, absolute, relative) && !package.hasFile(relative))
      package.addFile(absolute, relative);
  }
  package.archive_.save(archivePath, -1);
}
