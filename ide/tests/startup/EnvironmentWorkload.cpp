// The witness's everyday work, for the option readers that only run at an
// action: a solution opened, its active project built, the Project
// Explorer's context menu, Find in Files, the page set-up and print
// preview, the Package Manager, the Outline and the clipboard ring, the
// editors' selector, the explorer's size columns, a build that fails, the
// open-from-solution dialog, a package's manual install and the properties
// dialog left with a change, the first error's place and its diagnostic,
// the file of it changed on disk and looked at again, the Find and Replace
// dialogs with a search each, a symbol's tool tip, a comment's spelling, a
// link in the external browser, a file under source control compared and
// merged, Go To Definition of an unknown name and a header added to the
// project.  Each
// dialog or menu is closed again as soon as it shows, as a user who changed
// nothing would.
#include "EnvironmentWorkload.h"

#include "CodeEditDocument.h"
#include "ConfigurationComboBox.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "OutlineWindow.h"
#include "Path.h"
#include "ProjectItem.h"
#include "ProjectPropertyRows.h"
#include "ProjectPropertyValue.h"
#include "PropertyGridItem.h"
#include "PropertyListDialog.h"
#include "PropertyListView.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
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
#include <QKeyEvent>
#include <QMenu>
#include <QPair>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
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

// Triggers the command; the first modal dialog it opens gets act, then is
// cancelled.
void actingInDialog(const char *name, const std::function<void(QDialog *)> &act, QStringList &lines)
{
  QAction *action = command(name);
  if (!action || !action->isEnabled()) {
    lines << QStringLiteral("workload: no command ") + QString::fromLatin1(name);
    return;
  }
  bool acted = false;
  auto *closer = new QTimer;
  closer->setInterval(50);
  QObject::connect(closer, &QTimer::timeout, closer, [&] {
    if (QWidget *popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    if (!acted) {
      acted = true;
      act(dialog);
      settle();
    }
    dialog->reject();
  });
  closer->start();
  action->trigger();
  settle();
  delete closer;
  lines << (acted ? QStringLiteral("workload: acted in ") : QStringLiteral("workload: no dialog of ")) +
             QString::fromLatin1(name);
}

// A find dialog's search: the text, when its field is empty, and its Next
// button.
void searchNext(QDialog *dialog, const QString &text)
{
  for (QComboBox *field : dialog->findChildren<QComboBox *>())
    if (field->isEditable() && field->currentText().isEmpty()) {
      field->setEditText(text);
      break;
    }
  if (auto *next = dialog->findChild<QPushButton *>(QStringLiteral("find-dialog-find")))
    next->click();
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

// Runs work that opens the properties dialog: the first time it shows, the
// dialog's configuration becomes the given one and the property takes the
// text; then the dialog is cancelled.
void changingPropertiesThenCancelling(const std::function<void()> &work, const QString &configuration,
                                      const char *property, const QString &text, QStringList &lines)
{
  bool changed = false;
  // Its questions take their first answer: the change is made, then
  // forgotten.
  TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer(
    [](TolmMessageBox &box) { return box.buttonCount() > 0 ? box.buttonCode(0) : 0; });
  auto *closer = new QTimer;
  closer->setInterval(50);
  QObject::connect(closer, &QTimer::timeout, closer, [&] {
    if (QWidget *popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    auto *properties = qobject_cast<PropertyListDialog *>(dialog);
    if (properties && !changed) {
      changed = true;
      const int index = properties->configurationBox()->findText(configuration);
      if (index >= 0) {
        properties->configurationBox()->setCurrentIndex(index);
        properties->configurationChanged();
      }
      ProjectSystem *system = ProjectSystem::instance();
      const PropertyClass *c = system ? system->propertyClass(QString::fromLatin1(property)) : nullptr;
      PropertyGridItem *row = c ? properties->grid()->rowFor(c) : nullptr;
      lines << (row && row->setValue(row->propertyValue(), text)
                  ? QStringLiteral("workload: property changed in ") + configuration
                  : QStringLiteral("workload: property not changed in ") + configuration);
    }
    dialog->reject();
  });
  closer->start();
  work();
  settle();
  delete closer;
  TolmMessageBox::setAnswerer(std::move(previous));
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
  // The console windows a user opens from the View menu: they are made at
  // their first use and read their histories then.
  for (const char *name : {"ShowDebugImmediateWindow", "ShowCalcpadWindow"})
    if (QAction *show = command(name))
      show->trigger();
  settle();
  const QString source = QFileInfo(solution).absolutePath() + QStringLiteral("/main.c");
  window->openTextFile(Path(source));
  settle();

  // A build of the active project, then the explorer's rows of its outputs.
  window->buildActiveProject();
  settle();
  lines << QStringLiteral("workload: build result %1").arg(window->lastBuildResult());

  // The explorer's size columns, painted with the figures of the build.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *display =
            settings->option(QStringLiteral("Environment/Project Explorer/Statistics Display"))) {
      const QString before = display->propertyValue();
      display->setPropertyValue(QStringLiteral("Yes"));
      settle();
      if (ProjectWindow *explorer = ProjectWindow::instance())
        if (auto *tree = explorer->findChild<QTreeWidget *>()) {
          if (QTreeWidgetItem *row = rowTitled(tree, QStringLiteral("main.c")))
            tree->scrollToItem(row);
          tree->viewport()->grab();
          lines << QStringLiteral("workload: explorer painted with sizes");
        }
      display->setPropertyValue(before);
      settle();
    }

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
      // Shift+Return opens the file in the external editor, when one is set.
      tree->setCurrentItem(row);
      QKeyEvent shiftReturn(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
      QApplication::sendEvent(tree, &shiftReturn);
      lines << QStringLiteral("workload: explorer shift return");
    } else {
      lines << QStringLiteral("workload: no explorer row main.c");
    }
  }

  // A build that fails: the source with an error in it, then as it was.
  // Rebuilt, as the file may carry the time of the last build; run as the
  // command's own slot runs it, since a command triggered here waits for
  // the outer event loop.
  int rebuild = -1;
  for (int n = 0; n < TolmWindow::buildCommands().size(); ++n)
    if (qstrcmp(TolmWindow::buildCommands()[n].action, "BuildRebuildProject") == 0)
      rebuild = n;
  // Every C source of the solution's folder fails, whichever project is
  // active, but for the one open in an editor (which would ask to load it
  // again).
  QList<QPair<QString, QByteArray>> sources;
  for (const QFileInfo &c : QDir(QFileInfo(solution).absolutePath()).entryInfoList({QStringLiteral("*.c")}, QDir::Files)) {
    if (c.absoluteFilePath() == QFileInfo(source).absoluteFilePath())
      continue;
    QFile file(c.filePath());
    if (file.open(QIODevice::ReadOnly))
      sources << qMakePair(c.filePath(), file.readAll());
  }
  auto writeSources = [&sources](bool failing) {
    for (const auto &c : std::as_const(sources)) {
      QFile file(c.first);
      if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(failing ? c.second + "\nint made_to_fail = ;\n" : c.second);
    }
  };
  if (rebuild >= 0 && !sources.isEmpty()) {
    writeSources(true);
    window->build(rebuild);
    settle();
    lines << QStringLiteral("workload: failing build result %1").arg(window->lastBuildResult());
    // The first error's place, with its diagnostic beside the caret.
    triggerClosing("EditLocateNext", lines);
    TolmCodeEdit *failing = window->currentCodeEdit(false);
    lines << QStringLiteral("workload: error shown in ") +
               (failing ? QFileInfo(failing->filePath()).fileName() : QStringLiteral("(no editor)"));
    // The sources as they were, written under the editor that shows one
    // of them: Save All looks at the files again and asks to load it.
    QThread::msleep(20);
    writeSources(false);
    triggerClosing("FileSaveAll", lines);
    if (failing && window->currentCodeEdit(false) == failing)
      lines << (failing->lines().join(QLatin1Char('\n')).contains(QLatin1String("made_to_fail"))
                  ? QStringLiteral("workload: changed source kept")
                  : QStringLiteral("workload: changed source reloaded"));
    window->build(rebuild);
    settle();
  }
  // The open-from-solution dialog and a package's manual install, cancelled.
  triggerClosing("FileOpenFromSolution", lines);
  triggerClosing("ManualInstallPackages", lines);

  // The editor of the source is current for the commands that act on it.
  window->openTextFile(Path(source));
  settle();
  triggerClosing("ToolFindInFiles", lines);
  // A search in the Find dialog and one in the Replace dialog, each from
  // the editor with the focus.
  for (const char *dialog : {"EditFind", "EditReplace"}) {
    if (TolmCodeEdit *code = window->currentCodeEdit(false)) {
      window->activateWindow();
      code->setFocus();
      settle();
    }
    actingInDialog(dialog, [](QDialog *shown) { searchNext(shown, QStringLiteral("main")); }, lines);
  }
  // The mouse resting on the source's first word asks for its tool tip.
  if (TolmCodeEdit *code = window->currentCodeEdit(false)) {
    code->setTopLine(0);
    settle();
    const QPoint at(code->gutterWidth() + code->characterWidth() / 2 + 1, code->lineHeight() / 2);
    QHelpEvent tip(QEvent::ToolTip, at, code->mapToGlobal(at));
    QApplication::sendEvent(code, &tip);
    lines << QStringLiteral("workload: editor tool tip");
  }
  // The editor's context menu, whose Options submenu holds entries bound
  // to editor settings.
  if (TolmCodeEdit *code = window->currentCodeEdit(false)) {
    QMenu *menu = code->contextMenu(code->mapToGlobal(QPoint(code->gutterWidth() + 4, 4)));
    const bool options = menu && !menu->findChildren<QMenu *>().isEmpty();
    delete menu;
    if (options)
      lines << QStringLiteral("workload: editor context menu");
  }
  // A comment painted, its words spelt as it is coloured.
  const QString spelling = QFileInfo(solution).absolutePath() + QStringLiteral("/spelling.c");
  {
    QFile f(spelling);
    if (f.open(QIODevice::WriteOnly))
      f.write("/* A wrold of words. */\nint spelt;\n");
  }
  if (TolmCodeEdit *code = window->openTextFile(Path(spelling))) {
    settle();
    code->grab();
    lines << QStringLiteral("workload: comment painted");
  }
  // The maker's home page, in the external web browser.
  triggerClosing("HelpTarvikHomePage", lines);
  window->openTextFile(Path(source));
  settle();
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
  // The project's "Common" property rows in the explorer, asked to be
  // deleted (and kept, as the question is not answered Yes).
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    EnvironmentPropertyValue *display = settings->option(QStringLiteral("Environment/Project Explorer/Properties Display"));
    EnvironmentPropertyValue *common =
      settings->option(QStringLiteral("Environment/Project Explorer/Common Properties Display"));
    ProjectWindow *explorer = ProjectWindow::instance();
    auto *tree = explorer ? explorer->findChild<QTreeWidget *>() : nullptr;
    if (display && common && tree) {
      const QString displayBefore = display->propertyValue(), commonBefore = common->propertyValue();
      display->setPropertyValue(QStringLiteral("Modified"));
      common->setPropertyValue(QStringLiteral("Yes"));
      settle();
      QTreeWidgetItem *configuration = nullptr;
      if (QTreeWidgetItem *project = rowTitled(tree, QStringLiteral("Project 'hello'")))
        for (int i = 0; i < project->childCount() && !configuration; ++i)
          if (project->child(i)->data(0, ProjectPropertyRows::KindRole).toInt() == ProjectPropertyRows::ConfigurationKind)
            configuration = project->child(i);
      if (configuration) {
        tree->setCurrentItem(configuration);
        explorer->del();
        lines << QStringLiteral("workload: configuration rows deleted");
      } else {
        lines << QStringLiteral("workload: no configuration rows");
      }
      display->setPropertyValue(displayBefore);
      common->setPropertyValue(commonBefore);
      settle();
    }
  }
  // The project's properties, changed and then cancelled: once in its own
  // configuration, once in a public one.
  if (ProjectWindow *explorer = ProjectWindow::instance())
    if (auto *tree = explorer->findChild<QTreeWidget *>())
      if (QTreeWidgetItem *project = rowTitled(tree, QStringLiteral("Project 'hello'"))) {
        for (const char *configuration : {"Common", "Debug"}) {
          tree->setCurrentItem(project);
          if (QAction *properties = command("ViewProperties"))
            changingPropertiesThenCancelling([properties] { properties->trigger(); },
                                             QString::fromLatin1(configuration), "gcc_optimization_level",
                                             QStringLiteral("Level 1"), lines);
        }
      }
  // A file changed since it was committed, compared with the repository's
  // copy and merged with it, each in the program the options name.
  if (ProjectWindow *explorer = ProjectWindow::instance(); explorer && explorer->sourceControlActive()) {
    explorer->refreshSourceControlStatus();
    for (int i = 0; i < 600 && !explorer->statusQueue().isEmpty(); ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(50);
    }
    if (ProjectItem *row = ProjectItem::firstItemForPath(QStringLiteral("stats.h"))) {
      explorer->tree()->setCurrentItem(row);
      closingWhatOpens([explorer] { explorer->vcsCompare(); });
      closingWhatOpens([explorer] { explorer->vcsMerge(); });
      lines << QStringLiteral("workload: stats.h compared and merged");
    } else {
      lines << QStringLiteral("workload: no source control row stats.h");
    }
  } else {
    lines << QStringLiteral("workload: no source control");
  }
  // Go To Definition of a name nothing declares, while the solution has no
  // index yet: the question whether to index it, answered No.
  if (TolmCodeEdit *code = window->openTextFile(Path(source))) {
    CodeEditDocument *document = code->document();
    const int last = document->lineCount() - 1;
    document->insertText(CodeBufferPosition(last, document->buffer().lineText(last).size()),
                         QStringLiteral("\nint unknown_use(void) { return undeclared_thing; }\n"));
    const int line = document->lineCount() - 2;
    document->setCaret(line, int(document->buffer().lineText(line).indexOf(QLatin1String("undeclared_thing"))) + 3);
    window->activateWindow();
    code->setFocus();
    settle();
    QStringList asked;
    TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&asked](TolmMessageBox &box) {
      asked << box.text();
      return int(TolmDialog::No);
    });
    triggerClosing("EditGoToDefinition", lines);
    TolmMessageBox::setAnswerer(std::move(previous));
    lines << QStringLiteral("workload: definition asked \"%1\"").arg(asked.join(QStringLiteral("; ")));
    // The source as it was.
    document->undo();
    settle();
  }
  // A header added to the project.
  if (ProjectWindow *explorer = ProjectWindow::instance())
    if (auto *tree = explorer->findChild<QTreeWidget *>())
      if (auto *project = dynamic_cast<ProjectItem *>(rowTitled(tree, QStringLiteral("Project 'hello'")))) {
        const QString header = QFileInfo(solution).absolutePath() + QStringLiteral("/added.h");
        QFile f(header);
        if (f.open(QIODevice::WriteOnly))
          f.write("int added(void);\n");
        f.close();
        lines << (explorer->addFile(project, header, false) ? QStringLiteral("workload: file added")
                                                            : QStringLiteral("workload: file not added"));
        settle();
      }
  // Whatever is left changed is kept, as a user closing would.
  if (ProjectSystem::instance()->isSolutionModified())
    if (ProjectWindow *explorer = ProjectWindow::instance())
      lines << (explorer->save() ? QStringLiteral("workload: solution saved") : QStringLiteral("workload: solution not saved"));
  return lines;
}
