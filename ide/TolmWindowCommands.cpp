// The main window's small commands on the current editor and window group
// (Select in File Explorer, Copy Full Path, Close Other Windows), the New
// File, Find Symbol, properties and web browser commands, the binary and
// text comparisons, favourites, the waypoints, and removing all user data.

#include "BinaryLoadFile.h"
#include "Bookmark.h"
#include "DiffDocument.h"
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentSettings.h"
#include "GotoSymbolDialog.h"
#include "HException.h"
#include "HelpBrowser.h"
#include "HelpHeader.h"
#include "HelpView.h"
#include "HistoryManager.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "QTxProcess.h"
#include "SourceNavigatorWindow.h"
#include "TolmCodeEdit.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"
#include "VerifyDiffDialog.h"
#include "Waypoints.h"
#include "WindowGroup.h"
#include "WorkspaceWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

// The chooser is a function-local static: it exists from the first use on and is one value for the
// whole process, not one per main window. While it is empty, binaryCompare falls back to the
// ordinary file dialog.
std::function<QString(QWidget *, const QString &)> &compareFileChooser()
{
  static std::function<QString(QWidget *, const QString &)> chooser;
  return chooser;
}

// Empty by default, which lets removeAllUserDataClicked quit the application itself; a handler
// that is set is called in place of that quit.
std::function<void()> &quitHandler()
{
  static std::function<void()> handler;
  return handler;
}

QString caption() { return QString::fromUtf8(tolmName()); }

// The place a code editor shows: its file, the caret line (1-based) and
// the caret line's text without its surrounding white space.
Bookmark codeEditLocation(TolmCodeEdit *code)
{
  const int line = code->document()->caret().line;
  return Bookmark(Path(code->filePath()), line + 1, -1, code->lines().value(line).trimmed());
}

} // namespace

void TolmWindow::setCompareFileChooser(const std::function<QString(QWidget *, const QString &)> &chooser)
{
  compareFileChooser() = chooser;
}

void TolmWindow::setQuitHandler(const std::function<void()> &handler) { quitHandler() = handler; }

void TolmWindow::selectInFileExplorer()
{
  // absolutePath() is the directory without the file name, so for /work/a/main.c the file manager
  // is given /work/a. With no editor path nothing happens.
  const QString path = editorPath(currentEdit(false));
  if (!path.isEmpty())
    showInFileManager(Path(QFileInfo(path).absolutePath()));
}

void TolmWindow::copyFullPath()
{
  const QString path = editorPath(currentEdit(false));
  if (!path.isEmpty())
    QApplication::clipboard()->setText(path);
}

void TolmWindow::closeOtherWindows()
{
  // Just the windows of the group that are also in editors() are candidates, so any other window
  // sharing the group stays open. They are gathered before the first close, because the loop below
  // takes windows out of the group.
  WindowGroup *group = focusedOrEditGroup();
  if (!group)
    return;
  QWidget *current = group->currentWindow();
  const QList<QWidget *> all = editors();
  QList<QWidget *> others;
  for (QWidget *w : group->windows())
    if (w != current && all.contains(w))
      others.append(w);
  // Stops at the first editor whose own question is answered Cancel.
  for (QWidget *editor : others) {
    // A negative answer ends the whole command: editors closed before this one stay closed, the
    // later ones stay open, and the focus is left alone.
    if (auto *code = qobject_cast<CodeEdit *>(editor))
      if (code->document()->maybeSave() < 0)
        return;
    if (!editor->close())
      return;
    // Reached only after close() succeeded. The group lets go of the widget before the window's
    // own bookkeeping for a gone editor runs.
    group->removeWindow(editor);
    editorDestroyed(editor);
  }
  if (current)
    focusEdit(current);
}

void TolmWindow::newFile()
{
  ProjectWindow *explorer = ProjectWindow::instance();
  ProjectElement *current = explorer ? explorer->currentElement() : nullptr;
  // Without a project window, or with nothing current in it, the dialog gets a null project.
  showNewFileDialog(current ? ProjectSystem::projectOf(current) : nullptr);
}

void TolmWindow::findSymbolClicked()
{
  QWidget *widget = currentGroupWidget(true);
  if (!widget)
    return;
  auto *popup = new GotoSymbolDialog(findChild<SourceNavigatorWindow *>(), isSolutionLoaded(), this);
  popup->setFixedWidth(350);
  // The popup hangs from the top right of the group's widget. It is 350 wide and starts 380 from
  // the right edge, so 30 pixels stay free: in a widget 1000 wide it covers 620 to 970.
  popup->move(widget->mapToGlobal(QPoint(widget->width() - 380, 0)));
  popup->show();
  popup->lineEdit()->setFocus();
}

void TolmWindow::viewEnvironmentOptionsDialog(const QString &page)
{
  EnvironmentOptionsDialog dialog(this);
  dialog.setWindowIcon(QIcon());
  dialog.showPage(page);
  dialog.exec();
}

void TolmWindow::viewEditorProperties() { viewEnvironmentOptionsDialog(QStringLiteral("Text Editor")); }

void TolmWindow::viewWebBrowser()
{
  // Creates the help windows first, since the browser may not exist before the command is used;
  // the test after it covers the case that there still is none.
  createHelpWindows();
  if (helpBrowser())
    helpBrowser()->focusWindow();
}

void TolmWindow::viewProjectProperties()
{
  if (ProjectWindow *explorer = ProjectWindow::instance())
    explorer->focusProperties();
}

void TolmWindow::binaryCompare()
{
  const auto choose = [this](const QString &title) {
    if (compareFileChooser())
      return compareFileChooser()(this, title);
    return QFileDialog::getOpenFileName(this, title, QString(), QStringLiteral("All Files (*)"));
  };
  const QString first = choose(QStringLiteral("Select First Binary File"));
  if (first.isEmpty())
    return;
  const QString second = choose(QStringLiteral("Select Second Binary File"));
  if (second.isEmpty())
    return;
  std::unique_ptr<BinaryLoadFile> left, right;
  try {
    // Opening both files and reading their sections inside the try means that an unreadable file
    // is reported before any dialog is built. The two owners are declared outside it, because the
    // dialog works on their raw pointers until exec() returns.
    left = std::make_unique<BinaryLoadFile>(first);
    right = std::make_unique<BinaryLoadFile>(second);
    left->sections();
    right->sections();
  } catch (const HException &e) {
    displayError(QString::fromUtf8(e.text()));
    return;
  }
  VerifyDiffDialog dialog(QFileInfo(first).fileName(), left.get(), QFileInfo(second).fileName(), right.get(),
                          addressHexDigits(), this);
  dialog.exec();
}

Bookmark TolmWindow::focusedLocation() const
{
  const QList<TolmCodeEdit *> code = codeEditors();
  // The search climbs from the focused widget through its parents, so focus in a child of an
  // editor still finds that editor. The first listed code editor or help view decides: if it has
  // no path or source the result is an empty bookmark, and the climb does not go on.
  for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (auto *edit = qobject_cast<TolmCodeEdit *>(w); edit && code.contains(edit)) {
      if (!edit->document()->hasPath())
        return Bookmark();
      return codeEditLocation(edit);
    }
    if (auto *view = qobject_cast<HelpView *>(w)) {
      if (view->source().isEmpty())
        return Bookmark();
      const QString title = view->header() ? view->header()->title() : QString();
      return Bookmark(view->source(), -1, -1, title);
    }
  }
  return Bookmark();
}

void TolmWindow::addToFavorites()
{
  const Bookmark place = focusedLocation();
  if (!place.location().isEmpty())
    WorkspaceHistories::of(const_cast<TolmWindow *>(this))->favorites()->addBookmark(place);
}

void TolmWindow::waypointSnapPoint()
{
  TolmCodeEdit *code = currentCodeEdit(false);
  if (!code || !code->document()->hasPath())
    return;
  // The caret's column too: going back to the waypoint puts the caret
  // where it was, not on the line's text.
  Bookmark place = codeEditLocation(code);
  // Caret columns count from 0 and the bookmark's from 1, so a caret at the start of a line is
  // stored as column 1.
  place.setColumn(code->document()->caret().column + 1);
  WorkspaceHistories::of(this)->trail()->record(place);
}

void TolmWindow::goToBookmarkWithSnapback(const Bookmark &bookmark)
{
  // The place being left has to be recorded before the jump; after it, the caret would already be
  // at the destination and there would be no way back.
  waypointSnapPoint();
  locateBookmark(bookmark);
}

namespace {
void goToWaypoint(TolmWindow *window, bool forward)
{
  WorkspaceHistories *histories = WorkspaceHistories::of(window);
  Bookmark target;
  // At either end of the trail the call returns false and the target stays unset, so a message is
  // shown and the editors do not move.
  if (!(forward ? histories->trail()->forward(&target) : histories->trail()->back(&target))) {
    window->showMessage(forward ? QStringLiteral("No more waypoints") : QStringLiteral("No previous waypoints"));
    return;
  }
  HistoryManager *waypoints = histories->waypoints();
  const bool recording = waypoints->isEnabled();
  // Recording is off during the jump, so that moving along the trail does not itself add a
  // waypoint. The earlier setting is put back rather than simply switched on, which keeps a
  // history that was already disabled disabled.
  waypoints->setEnabled(false);
  window->locateBookmark(target);
  histories->trail()->setCurrent(target);
  waypoints->setEnabled(recording);
}
} // namespace

void TolmWindow::waypointBack() { goToWaypoint(this, false); }

void TolmWindow::waypointForward() { goToWaypoint(this, true); }

void TolmWindow::removeAllUserDataClicked()
{
  const QString name = caption();
  const QString text =
    QStringLiteral("<p>All user data will be removed, this includes:  <ul>    <li>Support package files.</li>    "
                   "<li>Environment options.</li>    <li>Downloaded files.</li>  </ul></p><p>Please note that the "
                   "data being removed is shared by all ") +
    QString::fromLatin1(majorVersionString()) + QStringLiteral(".x releases of ") + name +
    QStringLiteral(".</p><p>This operation cannot be undone, are you certain you want to continue?</p>");
  const int answer = TolmMessageBox::run(TolmMessageBox::Warning, this, name, QStringLiteral("Removing All User Data"),
                                         text, TolmMessageBox::Yes,
                                         TolmMessageBox::No | TolmMessageBox::DefaultButton |
                                           TolmMessageBox::EscapeButton) &
                     0xff;
  // The mask with 0xff above leaves the plain button code, without flags such as DefaultButton.
  // okToClose comes second, so answering No does not lead to questions about closing.
  if (answer != TolmMessageBox::Yes || !okToClose(QStringLiteral("Removing All User Data")))
    return;
  // The per-version directory always ends in "<product>/v<major>" below the
  // root user directory; parents are removed only up to that root.
  const QString root = QDir::cleanPath(EnvironmentSettings::rootUserDirectory());
  const QString userDir = QDir::cleanPath(EnvironmentSettings::tolmUserDir());
  // Nothing this run still holds may write the directory back on the way
  // out (the settings are saved when the window closes).
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settings->setSaveEnabled(false);
  // The added slash makes this a test for a real subdirectory: with the root /u/t, /u/t/p/v1
  // passes but /u/t2/v1 and /u/t itself do not. An empty root deletes nothing.
  if (!root.isEmpty() && userDir.startsWith(root + QLatin1Char('/'))) {
    QDir(userDir).removeRecursively();
    for (QString dir = QFileInfo(userDir).absolutePath(); dir.size() >= root.size();
         dir = QFileInfo(dir).absolutePath()) {
      // rmdir removes empty directories only, so the first parent that still holds something ends
      // the climb. With the root /u/t and the directory /u/t/p/v1 it tries /u/t/p, then /u/t, and
      // stops there.
      if (!QDir().rmdir(dir))
        break;
      if (dir == root)
        break;
    }
  }
  TolmMessageBox::run(TolmMessageBox::Warning, this, name, QStringLiteral("Shutting down ") + name,
                      name + QStringLiteral(" will now shut down"), TolmMessageBox::Ok);
  if (quitHandler())
    quitHandler()();
  else
    QCoreApplication::quit();
}

void TolmWindow::toolDiffClicked()
{
  auto *document = new DiffDocument(this, QStringLiteral("File Comparison"));
  // The document deletes itself when it is closed. Its signals are connected before it is added,
  // so messages sent while it is being placed already reach the window.
  document->setAttribute(Qt::WA_DeleteOnClose);
  document->setWindowTitle(QStringLiteral("File Comparison"));
  connect(document, &DiffDocument::message, this, &TolmWindow::showMessage);
  connect(document, &DiffDocument::note, this, &TolmWindow::showNote);
  addEditor(document, editGroup());
}
