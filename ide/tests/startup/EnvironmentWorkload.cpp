// The witness's everyday work, for the option readers that only run at an
// action: a solution opened, its active project built, the Project
// Explorer's context menu, Find in Files, the page set-up and print
// preview, the Package Manager, the Outline and the clipboard ring, the
// editors' selector.  Each dialog or menu is closed again as soon as it
// shows, as a user who changed nothing would.
#include "EnvironmentWorkload.h"

#include "OutlineWindow.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "GUIBuilder.h"

namespace {

QAction *command(const char *name)
{
  return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
}

void settle()
{
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
}

// Runs work that may open a modal dialog or a popup menu; whatever opens is
// closed unchanged once it shows.
void closingWhatOpens(const std::function<void()> &work)
{
  auto *closer = new QTimer;
  closer->setInterval(50);
  QObject::connect(closer, &QTimer::timeout, closer, [] {
    if (QWidget *popup = QApplication::activePopupWidget())
      popup->close();
    else if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  closer->start();
  work();
  settle();
  delete closer;
}

void triggerClosing(const char *name, QStringList &lines)
{
  QAction *action = command(name);
  if (!action || !action->isEnabled()) {
    lines << QStringLiteral("workload: no command ") + QString::fromLatin1(name);
    return;
  }
  closingWhatOpens([action] { action->trigger(); });
  lines << QStringLiteral("workload: ran ") + QString::fromLatin1(name);
}

QTreeWidgetItem *rowTitled(QTreeWidget *tree, const QString &text)
{
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0).trimmed() == text)
      return *it;
  return nullptr;
}

} // namespace

QStringList runEnvironmentWorkload(TolmWindow *window, const QString &solution)
{
  QStringList lines;
  if (!window->openSolution(solution) || !ProjectSystem::instance() || !ProjectSystem::instance()->solution()) {
    lines << QStringLiteral("workload: solution not opened ") + solution;
    return lines;
  }
  lines << QStringLiteral("workload: solution opened");
  if (QAction *show = command("ShowProjectExplorerWindow"))
    show->trigger();
  settle();
  const QString source = QFileInfo(solution).absolutePath() + QStringLiteral("/main.c");
  window->openTextFile(Path(source));
  settle();

  // A build of the active project, then the explorer's rows of its outputs.
  window->buildActiveProject();
  settle();
  lines << QStringLiteral("workload: build result %1").arg(window->lastBuildResult());

  // The explorer's context menu on the source file's row.
  if (ProjectWindow *explorer = ProjectWindow::instance()) {
    auto *tree = explorer->findChild<QTreeWidget *>();
    QTreeWidgetItem *row = tree ? rowTitled(tree, QStringLiteral("main.c")) : nullptr;
    if (row) {
      tree->scrollToItem(row);
      const QPoint at = tree->visualItemRect(row).center();
      closingWhatOpens([tree, at] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
      });
      lines << QStringLiteral("workload: explorer context menu");
    } else {
      lines << QStringLiteral("workload: no explorer row main.c");
    }
  }

  // The editor of the source is current for the commands that act on it.
  window->openTextFile(Path(source));
  settle();
  triggerClosing("ToolFindInFiles", lines);
  TolmWindow::setPrintDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
  triggerClosing("FilePageSetup", lines);
  triggerClosing("FilePrintPreview", lines);
  triggerClosing("ManagePackages", lines);
  TolmWindow::setPrintDialogRunner(nullptr);

  // The source's clipboard ring.
  triggerClosing("ShowClipboardRingWindow", lines);
  window->openTextFile(Path(source));
  settle();
  if (TolmCodeEdit *code = window->currentCodeEdit(false)) {
    code->selectAll();
    code->copy();
    lines << QStringLiteral("workload: copied");
  }
  settle();
  // The outline of a source with every kind of grouped row, refreshed when
  // the source is saved.
  const QString outlined = QFileInfo(solution).absolutePath() + QStringLiteral("/outline.cpp");
  {
    QFile f(outlined);
    if (f.open(QIODevice::WriteOnly))
      f.write("#include <stddef.h>\n#define LIMIT 4\n#region Drivers\n#if LIMIT > 2\nint wide;\n#endif\n"
              "#endregion\nclass Port\n{\npublic:\n  int read();\nprivate:\n  int pins;\n};\n");
  }
  if (TolmCodeEdit *code = window->openTextFile(Path(outlined))) {
    settle();
    // The outline takes the current editor as it shows.
    triggerClosing("ShowOutlineWindow", lines);
    // It follows the editor that has the focus.
    window->activateWindow();
    code->setFocus();
    settle();
    if (auto *outline = window->findChild<OutlineWindow *>())
      lines << (outline->isVisible() && outline->editor() == code ? QStringLiteral("workload: outline shown")
                                                                  : QStringLiteral("workload: outline not shown"));
    code->insertLineBelow();
    lines << (code->save() ? QStringLiteral("workload: outline source saved")
                           : QStringLiteral("workload: outline source not saved"));
    settle();
  }
  // The open files' list, with a tool tip on its first row.
  triggerClosing("ShowWindowsWindow", lines);
  if (auto *windows = qobject_cast<QWidget *>(GUIBuilder::findObject(QStringLiteral("$ide_windows_window"))))
    if (auto *list = windows->findChild<QTreeWidget *>())
      if (QTreeWidgetItem *first = list->topLevelItem(0)) {
        const QPoint at = list->visualItemRect(first).center();
        QHelpEvent tip(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &tip);
        lines << QStringLiteral("workload: open files tool tip");
      }
  // The next editor, through the selector when it is on.
  triggerClosing("EditorNext", lines);
  return lines;
}
