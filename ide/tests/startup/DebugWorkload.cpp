#include "DebugWorkload.h"

#include "DisassemblyCodeEdit.h"
#include "DisassemblyWindow.h"
#include "GUIBuilder.h"
#include "LocalsWindow.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmCodeEdit.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmWindow.h"
#include "VariableView.h"
#include "VariableViewItem.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QStatusBar>
#include <QThread>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

bool waitUntil(const std::function<bool()> &done, int milliseconds)
{
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

void settle() { waitUntil([] { return false; }, 200); }

bool trigger(const char *command)
{
  auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(command)));
  if (!action || !action->isEnabled())
    return false;
  action->trigger();
  return true;
}

// The solution of one externally built executable, the program itself,
// for a Cortex-M3 as the simulator runs it.
bool writeSolution(const QString &path, const QString &elf)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  const QString text =
    QStringLiteral("<!DOCTYPE Sarnel_Project_File>\n"
                   "<solution Name=\"traced\" target=\"8\" version=\"2\">\n"
                   "  <project Name=\"traced\">\n"
                   "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\"\n"
                   "      arm_endian=\"Little\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\"\n"
                   "      external_build_file_name=\"%1\" project_type=\"Externally Built Executable\" />\n"
                   "  </project>\n"
                   "  <configuration Name=\"Debug\" />\n"
                   "</solution>\n")
      .arg(elf.toHtmlEscaped());
  return file.write(text.toUtf8()) > 0;
}

// A tool tip asked where the mouse rests on a viewport point.
void hover(QWidget *widget, const QPoint &at)
{
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
}

} // namespace

void runDebugWorkload(TolmWindow *window, const QString &elf, QStringList &trace)
{
  // What went wrong, with the state and the status bar's message then.
  auto fail = [&trace, window](const QString &what) {
    trace << QStringLiteral("debug failed: %1 (state %2, \"%3\")")
               .arg(what)
               .arg(int(window->state()))
               .arg(window->statusBar() ? window->statusBar()->currentMessage() : QString());
  };
  const QString solution = QFileInfo(elf).absolutePath() + QStringLiteral("/traced.kqp");
  if (!QFileInfo::exists(elf) || !writeSolution(solution, elf))
    return fail(QStringLiteral("no program ") + elf);
  if (!window->openSolution(solution))
    return fail(QStringLiteral("solution not opened"));
  ProjectSystem *projects = ProjectSystem::instance();
  ProjectElement *project = projects ? ProjectSystem::findProject(projects->solution(), QStringLiteral("traced")) : nullptr;
  if (!project)
    return fail(QStringLiteral("no project"));
  window->setActiveProject(project);
  window->setBuildConfiguration(QStringLiteral("Debug"));
  trigger("ShowLocalsWindow");
  trigger("ShowCallsWindow");
  window->debugStartActiveClicked();
  auto stopped = [window] { return window->state() == TolmWindow::Stopped; };
  if (!waitUntil(stopped, 60000))
    return fail(QStringLiteral("no stop at the start"));
  trace << QStringLiteral("debug stopped at ") + QFileInfo(window->stopFile()).fileName();
  // Into the function with the array and the float, then a line on.
  for (int i = 0; i < 3; ++i) {
    window->debugStepIntoClicked();
    if (!waitUntil(stopped, 30000))
      return fail(QStringLiteral("no stop after a step"));
  }
  window->debugStepOverClicked();
  if (!waitUntil(stopped, 30000))
    return fail(QStringLiteral("no stop after a step over"));
  settle();
  trace << QStringLiteral("debug stepped to line ") + QString::number(window->stopLine());
  // The locals: each row opened (an array asks for nothing at this size)
  // and its tip shown.
  if (auto *locals = window->findChild<LocalsWindow *>()) {
    if (auto *view = locals->findChild<VariableView *>()) {
      int rows = 0;
      for (QTreeWidgetItemIterator it(view); *it; ++it) {
        ++rows;
        (*it)->setExpanded(true);
        hover(view->viewport(), view->visualItemRect(*it).center());
      }
      trace << QStringLiteral("debug locals ") + QString::number(rows);
    }
  }
  // A data tip in the stopped source's editor, on the first word of the
  // stop line.
  if (TolmCodeEdit *edit = window->openTextFile(Path(window->stopFile()))) {
    const int line = window->stopLine() - 1;
    const QString text = edit->lines().value(line);
    int column = 0;
    while (column < text.size() && !text.at(column).isLetter())
      ++column;
    edit->setTopLine(qMax(0, line - 1));
    QCoreApplication::processEvents();
    const QPoint at(edit->gutterWidth() + edit->characterWidth() * (column - edit->leftColumn()) + 1,
                    (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
    QToolTip::hideText();
    hover(edit, at);
    trace << QStringLiteral("debug data tip ") + (QToolTip::isVisible() ? QStringLiteral("shown") : QStringLiteral("none"));
  }
  // Run to Cursor on the last line of the source, a comment below every
  // function: there is no code to stop at, the debugger's error is shown
  // and the session stays stopped where it was.
  if (TolmCodeEdit *edit = window->openTextFile(Path(window->stopFile()))) {
    const QStringList text = edit->lines();
    int last = int(text.size()) - 1;
    while (last > 0 && text.at(last).trimmed().isEmpty())
      --last;
    edit->document()->setCaret(last, 0);
    window->debugRunToClicked();
    settle();
    auto *status = qobject_cast<TolmStatusBar *>(window->statusBar());
    trace << QStringLiteral("debug run to line %1: %2, \"%3\"")
               .arg(last + 1)
               .arg(stopped() ? QStringLiteral("stopped") : QStringLiteral("not stopped"))
               .arg(status ? status->messageText() : QString());
  }
  // A build asked for while the session runs asks to stop the debugger
  // first; cancelled, the session goes on.
  {
    int rebuild = -1;
    for (int n = 0; n < TolmWindow::buildCommands().size(); ++n)
      if (qstrcmp(TolmWindow::buildCommands()[n].action, "BuildRebuildProject") == 0)
        rebuild = n;
    QStringList asked;
    TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&asked](TolmMessageBox &box) {
      asked << box.text();
      return int(TolmDialog::Cancel);
    });
    const bool built = rebuild >= 0 && window->build(rebuild);
    TolmMessageBox::setAnswerer(std::move(previous));
    trace << QStringLiteral("debug build asked \"%1\", %2, %3")
               .arg(asked.join(QStringLiteral("; ")))
               .arg(built ? QStringLiteral("built") : QStringLiteral("not built"))
               .arg(stopped() ? QStringLiteral("stopped") : QStringLiteral("not stopped"));
  }
  // The listing, shown with the focus, then switched away from.
  trigger("ShowDisassemblyWindow");
  settle();
  if (auto *listing = window->findChild<DisassemblyWindow *>()) {
    window->activateWindow();
    listing->view()->setFocus();
    settle();
    // An instruction's step, then back to the source.
    window->debugStepIntoClicked();
    if (!waitUntil(stopped, 30000))
      return fail(QStringLiteral("no stop after an instruction's step"));
    listing->view()->setFocus();
    settle();
    window->debugSwitchDebugModeClicked();
  }
  window->debugStopClicked();
  if (!waitUntil([window] { return window->state() == TolmWindow::Idle; }, 30000))
    return fail(QStringLiteral("the session did not stop"));
  trace << QStringLiteral("debug stopped");
}
