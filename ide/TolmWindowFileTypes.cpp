// The main window as the handler of its file types: which editor a file
// opens in, and what loading or viewing a solution or a package does.

#include "TolmWindow.h"

#include "IdeFileTypes.h"
#include "PackageSystem.h"
#include "Path.h"

#include <QFileInfo>

namespace {
bool openByKind(TolmWindow *window, FileType *type, const Path &path)
{
  if (!type)
    return false;
  if (type->binary() != 0)
    return window->openBinaryFile(path, 0, type->pixmap()) != nullptr;
  return window->openTextFile(path, 0, QString(), type->pixmap(), window->editGroup()) != nullptr;
}
} // namespace

bool TolmWindow::onFileView(FileType *type, const Path &path, ProjectElement *)
{
  if (dynamic_cast<PackageFileType *>(type)) {
    // A packaged solution opens (the explorer unpacks it); a support
    // package installs.
    if (path.extension(false).toLower() == QLatin1String("kqr"))
      return openSolution(path.toString());
    QString name = QFileInfo(path.toString()).fileName().section(QLatin1Char('.'), 0, 0);
    if (PackageSystem *packages = packageSystem())
      packages->installPackage(path.toString(), name, true);
    return true;
  }
  return openByKind(this, type, path);
}

bool TolmWindow::onFileEdit(FileType *type, const Path &path, ProjectElement *) { return openByKind(this, type, path); }

bool TolmWindow::onFileLoad(FileType *type, const Path &path, ProjectElement *)
{
  if (!dynamic_cast<ProjectFileType *>(type))
    return false;
  openSolution(path.toString());
  return true;
}

bool TolmWindow::onFileRun(FileType *, const Path &, ProjectElement *) { return false; }

bool TolmWindow::onFileCompile(FileType *, const Path &, ProjectElement *) { return false; }

bool TolmWindow::onFileBuild(FileType *, const Path &, ProjectElement *) { return false; }
