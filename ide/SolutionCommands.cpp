// The main window's solution commands, carried out by the Project Explorer.

#include "NewProjectDialog.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "HUD.h"
#include "ProductIdentity.h"
#include "BuildLog.h"
#include "Bookmark.h"
#include "BookmarkRecord.h"
#include "EditorFields.h"
#include "HistoryManager.h"
#include "TolmAction.h"
#include "WorkspaceWindows.h"
#include "GUIBuilder.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TolmProjectLoadProgress.h"
#include "PackageArchive.h"

#include <QFile>
#include <QXmlStreamReader>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <QFileDialog>
#include <QFileInfo>

bool TolmWindow::isSolutionLoaded() const
{
  ProjectSystem *system = ProjectSystem::instance();
  return system && system->hasSolution();
}

void TolmWindow::fileOpenSolutionClicked()
{
  // From the open solution's directory, else the solution directory setting.
  QString start;
  if (!editorFields()->solutionPath.isEmpty())
    start = QFileInfo(editorFields()->solutionPath).path();
  else if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = settings->option(QStringLiteral("Environment/General/Solution Directory")))
      start = value->propertyValue();
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Solution"), start,
                                                    QStringLiteral("Solution Files (*.kqp *.kqr)"));
  if (!path.isEmpty())
    openSolution(path);
}

namespace {
// Why a file cannot be a solution, read up to its document type: an XML
// error with its line and column, or another type; empty when it may be
// one (the solution reader checks the rest).  Package archives are
// unpacked by the Project Explorer and not looked at here.
QString solutionFileProblem(const QString &path)
{
  if (PackageArchive::isPackageArchive(path))
    return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QXmlStreamReader reader(&file);
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD) {
      if (reader.dtdName() == QLatin1String("Sarnel_Project_File"))
        return QString();
      break;
    }
    if (token == QXmlStreamReader::StartElement)
      break;
  }
  if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
    return QStringLiteral("The file '%1' is not a solution file: line %2, column %3: %4.")
      .arg(path)
      .arg(reader.lineNumber())
      .arg(reader.columnNumber())
      .arg(reader.errorString());
  return QStringLiteral("The file '%1' is not a solution file: a solution file begins with "
                        "<!DOCTYPE Sarnel_Project_File>.")
    .arg(path);
}
} // namespace

bool TolmWindow::openSolution(const QString &path)
{
  ProjectWindow *explorer = ProjectWindow::instance();
  if (!explorer)
    return false;
  HistoryManager *history = WorkspaceHistories::of(this)->projects();
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) {
    // A stale history entry is not offered again.
    history->removeLocation(path);
    projectHistoryChanged();
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Can't load project file"),
                        QStringLiteral("The project file '%1' cannot be read.").arg(path), TolmMessageBox::Ok);
    return false;
  }
  // A file that is not a solution is refused before the open solution is
  // closed: the first thing of a solution file is its document type.
  if (const QString problem = solutionFileProblem(path); !problem.isEmpty()) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Can't load project file"), problem, TolmMessageBox::Ok);
    return false;
  }
  if (isSolutionLoaded() && !okToClose(QStringLiteral("Close")))
    return false;
  // A quiet load: no repainting while the projects are read, then the
  // session of the solution brings back its editors.
  const bool display = isDisplayEnabled();
  setDisplayEnabled(false);
  setState(Building);
  QElapsedTimer clock;
  clock.start();
  TolmProjectLoadProgress progress(buildLog());
  QString opened = path;
  bool ok = false;
  try {
    ok = explorer->openSolutionFile(opened, &progress);
    if (ok) {
      editorFields()->solutionPath = opened;
      ProjectSystem *ps = ProjectSystem::instance();
      history->addBookmark(Bookmark(opened, -1, -1,
                                    ps && ps->solution() ? ProjectSystem::nodeName(ps->solution())
                                                         : QFileInfo(opened).completeBaseName()));
      projectHistoryChanged();
      progress.beginGroup(QStringLiteral("Restoring state from previous session"), 0);
      progress.beginGroup(QStringLiteral("Preparing to load data"), 0);
      progress.endGroup();
      progress.beginGroup(QStringLiteral("Loading session data from file"), 0);
      readSessionFile(sessionObjects(), sessionFilePath(opened));
      progress.endGroup();
      progress.endGroup();
      if (BuildLog *log = buildLog())
        log->addMessage(QStringLiteral("%1 is ready to use (%2 ms)")
                          .arg(QString::fromUtf8(tolmNameShort()))
                          .arg(clock.elapsed()));
    }
  } catch (...) {
    while (progress.depth() > 0)
      progress.endGroup();
    setState(Idle);
    setDisplayEnabled(display);
    throw;
  }
  while (progress.depth() > 0)
    progress.endGroup();
  setState(Idle);
  // Reading the projects is not a build: nothing has been built yet.
  clearBuildIndicator();
  setDisplayEnabled(display);
  setPerspective(QStringLiteral("Standard"));
  // Head-up windows the solution's layout leaves empty go.
  HUD::removeUnused();
  // The perspective puts its own windows in front: the editor that had the
  // focus gets it back once the events of the switch are through.
  if (QPointer<QWidget> editor = editorFields()->sessionFocus) {
    focusEdit(editor);
    QTimer::singleShot(0, this, [this, editor] {
      if (editor)
        focusEdit(editor);
    });
  }
  return ok;
}

void TolmWindow::openLastProject()
{
  const QList<Bookmark> last = WorkspaceHistories::of(this)->projects()->sortedBookmarks(HistoryGrouping(7), 1);
  if (!last.isEmpty())
    openSolution(last.first().location());
}

void TolmWindow::projectHistoryChanged()
{
  auto *reload = qobject_cast<TolmAction *>(GUIBuilder::findObject(QStringLiteral("ProjectReload")));
  if (!reload)
    return;
  const QList<Bookmark> last = WorkspaceHistories::of(this)->projects()->sortedBookmarks(HistoryGrouping(7), 1);
  reload->setEnabled(!last.isEmpty());
  reload->setMenuTextArgument(last.isEmpty() ? QStringLiteral("Project") : last.first().title());
}

void TolmWindow::closeSolution()
{
  if (!isSolutionLoaded())
    return;
  // The close guard saves the session, asks about unsaved work and closes
  // the solution.
  if (okToClose(QStringLiteral("Close")))
    setPerspective(QStringLiteral("Welcome"));
  // The commands that need a solution follow, and the status bar's editor
  // fields.
  setState(state() == NoState ? Idle : state());
  updateEditInfo();
}

void TolmWindow::newProject()
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !ProjectWindow::instance())
    return;
  // Into the loaded solution when there is one, else a new solution.
  if (!system->hasSolution() && !okToClose(QStringLiteral("Close")))
    return;
  // With a solution loaded the dialog first asks where the project goes.
  NewProjectDialog dialog(this, system->solution(),
                          system->hasSolution() ? NewProjectDialog::AskWhere : NewProjectDialog::NewSolution);
  dialog.setCloseGuard([this] { return okToClose(QStringLiteral("Close")); });
  if (ProjectWindow::runDialog(&dialog) == QDialog::Accepted) {
    enterNewProjectsSolution(dialog.solutionFile());
    setPerspective(QStringLiteral("Standard"));
  }
  setState(state() == NoState ? Idle : state());
}

void TolmWindow::enterNewProjectsSolution(const QString &path)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (path.isEmpty() || !system || !system->solution())
    return;
  // The loaded solution's file from now on: its session is written beside
  // it, not beside the solution loaded before.
  editorFields()->solutionPath = path;
  // The solution a new project went into is offered again like any opened.
  WorkspaceHistories::of(this)->projects()->addBookmark(
    Bookmark(path, -1, -1, ProjectSystem::nodeName(system->solution())));
  projectHistoryChanged();
}
