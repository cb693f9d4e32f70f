// Where the sources of a debugged program are on this machine.  The
// debugging information records the paths the files had when they were
// compiled; a program built elsewhere, or a tree moved since, is found
// through the project, the solution's directory, the source path map, the
// session's search path and the global "Source Path", and last by asking
// the user, whose answer the map keeps.
#include "TolmWindow.h"

#include "EditorFields.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectElement.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "SimplePropertyValue.h"
#include "SystemMacros.h"
#include "TolmDebugSession.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// A file dialog is open for one lookup: the debugger may ask for other
// files meanwhile (its windows refill), and those are not asked for.
bool locateDialogOpen = false;

std::function<QString(QWidget *, const QString &, const QString &, const QString &)> &locateChooser()
{
  static std::function<QString(QWidget *, const QString &, const QString &, const QString &)> chooser;
  return chooser;
}

bool exists(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); }

} // namespace

void setSourceFileChooser(
  std::function<QString(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)>
    chooser)
{
  locateChooser() = std::move(chooser);
}

PropertyValue *TolmWindow::missingSourceNotAsked()
{
  EditorFields *f = editorFields();
  if (!f->missingSourceNotAsked) {
    f->missingSourceClass = std::make_shared<PropertyClass>(
      QStringLiteral("Ignore Missing Source Files"), QStringLiteral("Debugging"), QString(),
      QStringLiteral("Ignore Missing Source Files"), QString(), false);
    f->missingSourceNotAsked = std::make_shared<SimplePropertyValue>(f->missingSourceClass.get());
  }
  return f->missingSourceNotAsked.get();
}

QString TolmWindow::locateSourceFile(const QString &path)
{
  // A file found nowhere (or ignored) keeps the path the program records:
  // it is not on the disk, and no editor opens for it.
  const QString found = findSourceFile(path);
  return found.isEmpty() ? path : found;
}

QString TolmWindow::findSourceFile(const QString &path)
{
  if (path.isEmpty())
    return path;
  if (QFileInfo(path).isAbsolute() && exists(path))
    return path;
  const QString fileName = QFileInfo(path).fileName();
  // A file of the loaded solution, for the build configuration in use:
  // by its path, else by its name as the project writes it.
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *solution = ps ? ps->solution() : nullptr;
  const QString configuration = buildConfiguration();
  QString candidate;
  if (solution) {
    ProjectElement *node = ps->findNodeByPath(solution, configuration, Path(path));
    if (!node)
      node = ps->findFileByExpandedName(solution, configuration, path);
    if (node) {
      const QString file = ps->absoluteFilePath(node, configuration);
      if (exists(file))
        return file;
    }
    const QString directory = QFileInfo(editorFields()->solutionPath).absolutePath();
    if (!editorFields()->solutionPath.isEmpty()) {
      candidate = QDir::cleanPath(directory + QLatin1Char('/') + path);
      if (exists(candidate))
        return candidate;
    }
  }
  // The map: a file found for the path before, or one it was told to
  // ignore; its directory rules map the other files of the same tree.
  const Path key(path);
  if (pathMap().mappings().contains(key)) {
    const QString mapped = pathMap().exactLookup(key).toString();
    if (mapped.isEmpty())
      return QString();
    if (exists(mapped))
      return mapped;
    candidate = mapped;
  }
  if (useMatchingRoots_) {
    const QString ruled = pathMap().ruleLookup(key).toString();
    if (exists(ruled))
      return ruled;
    if (!ruled.isEmpty())
      candidate = ruled;
  }
  // The session's search path, then the global one.
  QStringList directories = debugSearchPath();
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *global = settings->option(QStringLiteral("Environment/Debugger/Source Path")))
      for (const QString &directory : global->stringListValue())
        directories << (SystemMacros::instance() ? SystemMacros::instance()->expandMacros({}, directory) : directory);
  for (const QString &directory : directories) {
    if (directory.trimmed().isEmpty())
      continue;
    for (const QString &tail : {path, fileName}) {
      const QString file = QDir::cleanPath(directory + QLatin1Char('/') + tail);
      if (exists(file))
        return file;
    }
  }
  PropertyValue *notAsked = missingSourceNotAsked();
  if (notAsked->toBool()) {
    pathMap().addMapping(key, Path(candidate), false);
    return candidate;
  }
  if (locateDialogOpen)
    return candidate;
  locateDialogOpen = true;
  const QString caption = QStringLiteral("Locate ") + path;
  const QString start = solution ? QFileInfo(editorFields()->solutionPath).absolutePath() : QDir::homePath();
  QString chosen;
  if (locateChooser())
    chosen = locateChooser()(this, caption, start, fileName);
  else if (!TolmMessageBox::hasAnswerer())
    chosen = QFileDialog::getOpenFileName(this, caption, start, fileName);
  // (A scripted run, whose questions are answered for it, never waits on a
  // file dialog: it goes on as if the dialog were cancelled.)
  locateDialogOpen = false;
  if (!chosen.isEmpty()) {
    chosen = QFileInfo(chosen).absoluteFilePath();
    pathMap().addMapping(key, Path(chosen), useMatchingRoots_);
    return chosen;
  }
  const int answer =
    TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Can't find source file"),
                        QStringLiteral("Ignore searches for '%1' in future?").arg(path),
                        TolmDialog::Yes | TolmDialog::DefaultButton | TolmDialog::AnswerIfTrue,
                        TolmDialog::No | TolmDialog::EscapeButton, 0, notAsked) &
    0xff;
  if (answer == (TolmDialog::Yes & 0xff))
    pathMap().addMapping(key, Path(), false);
  return QString();
}
