// Opening files of the solution by name: the quick-open popup (the open
// command while the quick-open key is held) and the Open From Solution
// dialog; without a solution both fall back to the ordinary open dialog.

#include "TolmWindow.h"

#include "Path.h"
#include "ProjectOpenDialog.h"
#include "ProjectSystem.h"
#include "QuickOpenDialog.h"
#include "TolmLineEdit.h"
#include "TolmDebugSession.h"
#include "VirtualStore.h"
#include "WorkspaceWindows.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

namespace {

// The Open From Solution dialog is run through this variable, so that a replacement can answer in
// place of the modal exec(). The quick-open popup does not use it. setProjectOpenRunner() keeps it
// from ever being empty, so it is called without a test.
std::function<int(QDialog &)> projectOpenRunner = [](QDialog &dialog) { return dialog.exec(); };

// What the places of the solution are made of.
VirtualStoreSources solutionSources(TolmWindow *window)
{
  // The sources are functions, not values: each one looks up the solution, project and
  // configuration when it is called. The window is captured as a plain pointer and must outlive
  // them; both users pass themselves.
  VirtualStoreSources sources;
  sources.solutionDirectory = [] {
    ProjectSystem *ps = ProjectSystem::instance();
    return ps && ps->solution() ? ps->solutionDirectory() : QString();
  };
  sources.projectDirectory = [window] {
    ProjectSystem *ps = ProjectSystem::instance();
    ProjectElement *project = window->activeProject();
    return ps && project ? ps->directory(project) : QString();
  };
  sources.solutionFiles = [window] {
    ProjectSystem *ps = ProjectSystem::instance();
    return ps && ps->solution() ? ps->solutionFilePaths(ps->solution(), window->buildConfiguration(), false)
                                : QStringList();
  };
  // The same listing as for the solution, but started at the active project, so it covers only
  // that part.
  sources.projectFiles = [window] {
    ProjectSystem *ps = ProjectSystem::instance();
    ProjectElement *project = window->activeProject();
    return ps && project ? ps->solutionFilePaths(project, window->buildConfiguration(), false) : QStringList();
  };
  // The build macros of the active project, for "$" and the Macros place.
  sources.projectMacros = [window] {
    QList<QPair<QString, QString>> macros;
    ProjectSystem *ps = ProjectSystem::instance();
    ProjectElement *project = window->activeProject();
    // Without a solution or an active project there are no macros, and the list is empty.
    if (!ps || !ps->solution() || !project)
      return macros;
    const ProjectSystem::MacroMap map = ps->macros(project, window->buildConfiguration());
    // A relative directory ("$(OutDir)" is "hello Debug") is the project's
    // own sub-folder, as the build takes it, not one of the working
    // directory.
    const QDir projectDirectory(ps->directory(project));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
      QString value = it.value();
      // Only names ending in "dir", in any case, are treated as directories. With the project in
      // /work/hello, "hello Debug" becomes "/work/hello/hello Debug" and "../out" becomes
      // "/work/out". An empty value must be left alone, as it would otherwise turn into the
      // project directory itself; absolute paths stay as they are.
      if (it.key().endsWith(QLatin1String("dir"), Qt::CaseInsensitive) && !value.isEmpty() &&
          QDir::isRelativePath(value))
        value = QDir::cleanPath(projectDirectory.absoluteFilePath(value));
      macros << qMakePair(it.key(), value);
    }
    return macros;
  };
  sources.openEditors = [window] {
    QList<QPair<QString, QPixmap>> editors;
    for (QWidget *editor : window->editors()) {
      const QString path = window->editorPath(editor);
      // Editors without a path, such as a list of search results, cannot be offered as files.
      if (path.isEmpty())
        continue;
      const QIcon icon = editor->windowIcon();
      editors << qMakePair(path, icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    }
    return editors;
  };
  return sources;
}

} // namespace

void setProjectOpenRunner(std::function<int(QDialog &)> runner)
{
  // An empty runner restores the modal default.
  projectOpenRunner = runner ? std::move(runner) : [](QDialog &dialog) { return dialog.exec(); };
}

QuickOpenDialog *TolmWindow::openQuickClicked()
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution()) {
    // Several files can be picked here and each is opened. There is no popup in this case, so the
    // caller gets null.
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Open File"), QString());
    for (const QString &file : files)
      openFile(Path(file));
    return nullptr;
  }
  WorkspaceHistories *histories = WorkspaceHistories::of(this);
  StoreLocation place;
  place.type = StoreLocation::SolutionFiles;
  auto *popup = new QuickOpenDialog(place, histories ? histories->files() : nullptr,
                                    histories ? histories->projects() : nullptr, solutionSources(this), this);
  // The popup deletes itself when closed, so the returned pointer is good only while it is open.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  // Its left edge 380 pixels left of the focused window's top right corner.
  QWidget *anchor = focusWidget() ? focusWidget()->window() == this ? focusWidget() : centralWidget() : centralWidget();
  // A focused widget in another top-level window has already been replaced by the central widget;
  // this covers a window that has none.
  if (!anchor)
    anchor = this;
  const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), 0));
  popup->setFixedWidth(350);
  // With the corner at x 1000 the popup spans 620 to 970, which leaves 30 pixels to its right.
  popup->move(corner.x() - 380, corner.y());
  // The guarded pointer turns null when the window is destroyed, and the choice is then dropped.
  QPointer<TolmWindow> self(this);
  connect(popup, &QuickOpenDialog::fileChosen, this, [self](const QString &path) {
    if (self)
      self->openFile(Path(path));
  });
  connect(popup, &QuickOpenDialog::projectOpenRequested, this, &TolmWindow::openFromSolutionClicked);
  popup->show();
  popup->searchField()->setFocus();
  return popup;
}

void TolmWindow::openFromSolutionClicked()
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !ps->solution()) {
    fileOpenFileClicked();
    return;
  }
  WorkspaceHistories *histories = WorkspaceHistories::of(this);
  ProjectOpenDialog dialog(this, StoreLocation::SolutionFiles, histories ? histories->files() : nullptr,
                           histories ? histories->projects() : nullptr, solutionSources(this));
  // An accepted dialog with no file chosen is treated like a cancel, so openFile() never gets an
  // empty path from here.
  if (projectOpenRunner(dialog) != QDialog::Accepted || dialog.chosenFile().isEmpty())
    return;
  openFile(Path(dialog.chosenFile()));
}
