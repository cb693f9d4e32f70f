// The breakpoint dialogs over the ARM debugger with the program's symbols.
#include "ArmProgram.h"
#include "BreakpointDialogs.h"
#include "BreakpointWindow.h"
#include <QDialog>
#include "ControlTestSupport.h"
#include "TolmListView.h"
#include "WidgetTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>

using namespace ctltest;

namespace
{
// The lines of the program's source that objdump's decoded line table has
// rows for.
std::set<int> objdumpLines(const QString &elf)
{
  QProcess objdump;
  objdump.start(QStandardPaths::findExecutable("arm-none-eabi-objdump"), {"--dwarf=decodedline", elf});
  objdump.waitForFinished(60000);
  // A source line can have rows at several addresses; the set keeps it once.
  std::set<int> lines;
  // Anchored at the start of the line, so rows of the startup file don't count. "ctl_program.c  42
  // 0x1a4" gives 42, and a row without a number in the line column is passed over.
  static const QRegularExpression row(QStringLiteral("^ctl_program\\.c\\s+(\\d+)\\s+0x[0-9a-f]+"),
                                      QRegularExpression::MultilineOption);
  for (auto it = row.globalMatch(QString::fromLocal8Bit(objdump.readAll())); it.hasNext();)
    lines.insert(it.next().captured(1).toInt());
  return lines;
}

// Gives each test its own debugger session on the -O0 program. The dialogs are never run modally:
// a test installs a dialog runner that receives the dialog, fills it in or checks it, and returns
// the result a user's click would give.
class BreakpointDialogsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    application();
    // A skip or a failed assertion here keeps the test body from running, so the bodies can use
    // session without checking it for null.
    if (!toolsPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc, qemu-system-arm or gdb-multiarch not found";
    elf = buildProgram();
    ASSERT_FALSE(elf.isEmpty());
    session = std::make_unique<armref::Session>(cortexM3(), elf);
    // gdb stops behind the prologue at "break FUNCTION". The session has to do the same for its
    // stop lines to equal gdb's.
    session->debugger->setFunctionBreakpointsPastPrologue(true);
  }
  // The runner is static and outlives the test, while the lambdas installed below capture the
  // test's locals by reference. Resetting it keeps a later test from calling into a dead frame.
  void TearDown() override { BreakpointWindow::setDialogRunner(nullptr); }

  QString elf;
  std::unique_ptr<armref::Session> session;
};
} // namespace

TEST_F(BreakpointDialogsTest, SourceDialogListsFilesAndLinesWithCode)
{
  SourceCodeBreakpointDialog dialog(session->debugger.get());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Debugger"));
  const QStringList all = dialog.listTexts();
  ASSERT_FALSE(all.isEmpty());
  QString program;
  for (const QString &f : all)
    if (QFileInfo(f).fileName() == QLatin1String("ctl_program.c"))
      program = f;
  ASSERT_FALSE(program.isEmpty()) << all.join(", ").toStdString();
  // Typed with blanks around, matched from the first character.
  const QString stem = program.left(program.lastIndexOf('/') + 4);
  // The stem is the directory plus the first three letters of the name: for "/x/ctl_program.c" the
  // slash is at 2, so left(6) gives "/x/ctl". The star then stands for the rest.
  dialog.edit()->setText("  " + stem + "*  ");
  EXPECT_EQ(dialog.listTexts(), QStringList({program}));
  dialog.edit()->setText(QStringLiteral("ctl_program"));
  EXPECT_TRUE(dialog.listTexts().isEmpty()) << "a match inside the name is no match";
  dialog.edit()->clear();
  EXPECT_EQ(dialog.listTexts(), all);
  // Choosing the file: the line box holds the lines with code.
  dialog.list()->setCurrentItem(dialog.list()->topLevelItem(int(all.indexOf(program))));
  // Choosing a row writes the full name into the edit, which would narrow the list if it were
  // treated as typed text.
  EXPECT_EQ(dialog.edit()->text(), program);
  EXPECT_EQ(dialog.listTexts(), all) << "not filtered again";
  // Compared as sets, so the order of the rows in the box doesn't matter, but a line missing on
  // either side fails the test.
  std::set<int> lines;
  for (int i = 0; i < dialog.lineCombo()->count(); ++i)
    lines.insert(dialog.lineCombo()->itemText(i).toInt());
  EXPECT_EQ(lines, objdumpLines(elf));
  // The hardware rows follow the check box.
  EXPECT_FALSE(dialog.actionCombo()->isEnabled());
  dialog.hardwareCheck()->setChecked(true);
  EXPECT_TRUE(dialog.actionCombo()->isEnabled());
  EXPECT_TRUE(dialog.hardwareCombo()->isEnabled());
  EXPECT_EQ(dialog.actionCombo()->itemText(0), QStringLiteral("Stop"));
  dialog.resize(520, 420);
  dialog.show();
  // Lets the pending layout and paint events run before the picture is taken. The picture is saved
  // for viewing and not compared; the check is that it could be written.
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(screens() + "/source-code-breakpoint-dialog.png"));
}

TEST_F(BreakpointDialogsTest, BreakpointsFromTheDialogsStopTheProgram)
{
  // The reference run: the first backtrace is the stop at the depth2 mark, the second the second
  // hit of depth3. The session below is driven through the same steps, so gdb[0] and gdb[1] line
  // up with its two checked stops.
  const QString output = runGdb(elf, {"break ctl_program.c:" + QString::number(markLine("depth2")), "continue", "bt",
                                      "delete", "break depth3", "continue", "continue", "bt", "print rounds"});
  const auto gdb = backtraces(output);
  ASSERT_EQ(gdb.size(), 2u) << output.toStdString();

  FakeHost host;
  BreakpointWindow window(&host);
  BreakpointList *list = window.model();
  host.debug(session->debugger.get());
  // The source dialog, preset by the margin's edit command.
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    // An EXPECT doesn't leave the lambda, so the null case needs its own return before the dialog
    // is used.
    auto *dialog = qobject_cast<SourceCodeBreakpointDialog *>(d);
    EXPECT_TRUE(dialog);
    if (!dialog)
      return int(QDialog::Rejected);
    EXPECT_EQ(dialog->lineCombo()->currentText(), QString::number(markLine("depth2")));
    return int(QDialog::Accepted);
  });
  // Runs the installed runner, so the entry looked up next exists because the dialog was accepted
  // with its preset line unchanged.
  window.editBreakpoint(Path(programSource()), markLine("depth2"));
  BreakpointEntry *line = list->findEntry(Path(programSource()), markLine("depth2"));
  ASSERT_NE(line, nullptr);
  // The function dialog: the symbol picked from its list.
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    auto *dialog = qobject_cast<ExpressionBreakpointDialog *>(d);
    EXPECT_TRUE(dialog && dialog->isFunction());
    if (!dialog)
      return int(QDialog::Rejected);
    dialog->edit()->setText(QStringLiteral("depth"));
    // Three symbols match "depth"; the full name "depth3" leaves one, which makes row 0 a definite
    // choice below.
    EXPECT_EQ(dialog->listTexts().size(), 3) << dialog->listTexts().join(", ").toStdString();
    dialog->edit()->setText(QStringLiteral("depth3"));
    EXPECT_EQ(dialog->listTexts(), QStringList({"depth3"}));
    dialog->list()->setCurrentItem(dialog->list()->topLevelItem(0));
    EXPECT_EQ(dialog->triggerCombo()->itemText(0), QStringLiteral("Default"));
    return int(QDialog::Accepted);
  });
  window.newFunctionBreakpoint();
  BreakpointEntry *function = list->findExpressionEntry(QStringLiteral("depth3"));
  ASSERT_NE(function, nullptr);
  EXPECT_TRUE(function->functionBreakpoint);
  // The trigger box was left at its first row, "Default", which an entry stores as an empty
  // trigger.
  EXPECT_TRUE(function->trigger.isEmpty());
  // Cancel makes nothing; an empty expression neither.
  BreakpointWindow::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
  window.newDataBreakpoint();
  BreakpointWindow::setDialogRunner([](QDialog *) { return int(QDialog::Accepted); });
  window.newDataBreakpoint();
  // The two entries are the line and the function breakpoint from above; neither data dialog added
  // one.
  EXPECT_EQ(list->entries().size(), 2u);

  list->setBreakpoints();
  // Disabled before the start so that the first stop can come from the line breakpoint alone, as
  // in gdb, where depth3 has no breakpoint yet.
  list->changeState(function, BreakpointDisabled);
  session->debugger->start(QString(), false);
  ASSERT_TRUE(session->waitForStop());
  list->showCurrentBreakpoint();
  EXPECT_TRUE(line->current);
  EXPECT_EQ(session->place(0).line, gdb[0][0].line);
  EXPECT_EQ(session->place(0).function, gdb[0][0].function);
  // Mirrors gdb's "delete" and "break depth3": from here the function breakpoint is the one left
  // to hit.
  list->changeState(line, BreakpointDeleted);
  list->changeState(function, BreakpointEnabled);
  host.currentState = DebugWindowHost::Running;
  session->debugger->go();
  ASSERT_TRUE(session->waitForStop());
  // The second go matches gdb's second "continue". Stopping at the first hit would compare
  // different calls.
  session->debugger->go();
  ASSERT_TRUE(session->waitForStop());
  // The host's state is set by hand here. It has to say Stopped again before the list is asked
  // which breakpoint was hit.
  host.currentState = DebugWindowHost::Stopped;
  EXPECT_EQ(list->showCurrentBreakpoint(), function);
  EXPECT_EQ(session->place(0).function, gdb[1][0].function);
  EXPECT_EQ(session->place(0).line, gdb[1][0].line);
  // The caller's line is compared too, which shows that both debuggers stand in a call made from
  // the same place.
  EXPECT_EQ(session->place(1).line, gdb[1][1].line);
}

// A breakpoint asked for by a symbol's name (the symbol browser's command)
// opens the function form with the name filled in and the list narrowed to
// it; accepted, the program stops where gdb stops at "break depth3".
TEST_F(BreakpointDialogsTest, FormPrefilledWithASymbolsName)
{
  const auto gdb = backtraces(runGdb(elf, {"break depth3", "continue", "bt"}));
  ASSERT_EQ(gdb.size(), 1u);

  FakeHost host;
  BreakpointWindow window(&host);
  BreakpointList *list = window.model();
  host.debug(session->debugger.get());
  // Counts the runner's calls. Without it the checks inside the lambda would pass unnoticed if the
  // dialog never opened.
  int shown = 0;
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    ++shown;
    auto *dialog = qobject_cast<ExpressionBreakpointDialog *>(d);
    EXPECT_TRUE(dialog && dialog->isFunction());
    if (!dialog)
      return int(QDialog::Rejected);
    EXPECT_EQ(dialog->edit()->text(), QStringLiteral("depth3"));
    EXPECT_EQ(dialog->listTexts(), QStringList({"depth3"}));
    return int(QDialog::Accepted);
  });
  window.setExpressionBreakpoint(QStringLiteral("depth3"));
  ASSERT_EQ(shown, 1);
  BreakpointEntry *function = list->findExpressionEntry(QStringLiteral("depth3"));
  ASSERT_NE(function, nullptr);
  EXPECT_TRUE(function->functionBreakpoint);
  // One entry, so the form made the function breakpoint and nothing beside it.
  EXPECT_EQ(list->entries().size(), 1u);
  // Cancelled, the form makes nothing.
  BreakpointWindow::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
  window.setExpressionBreakpoint(QStringLiteral("depth2"));
  EXPECT_EQ(list->findExpressionEntry(QStringLiteral("depth2")), nullptr);
  EXPECT_EQ(list->entries().size(), 1u);

  list->setBreakpoints();
  session->debugger->start(QString(), false);
  ASSERT_TRUE(session->waitForStop());
  host.currentState = DebugWindowHost::Stopped;
  // The stop must be traced back to the very entry the form made, not just to the right place in
  // the program.
  EXPECT_EQ(list->showCurrentBreakpoint(), function);
  EXPECT_EQ(session->place(0).function, gdb[0][0].function);
  EXPECT_EQ(session->place(0).line, gdb[0][0].line);
}

TEST_F(BreakpointDialogsTest, FunctionDialogAndPropertiesPictures)
{
  // The second argument chooses the form: true for a function breakpoint, false for the data
  // breakpoint built further down.
  ExpressionBreakpointDialog dialog(session->debugger.get(), true);
  EXPECT_EQ(dialog.objectName(), QStringLiteral("Function Breakpoint Dialog"));
  dialog.edit()->setText(QStringLiteral("depth"));
  EXPECT_EQ(dialog.listTexts().size(), 3);
  dialog.hardwareCheck()->setChecked(true);
  dialog.resize(460, 420);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(screens() + "/function-breakpoint-dialog.png"));
  ExpressionBreakpointDialog data(session->debugger.get(), false);
  EXPECT_EQ(data.triggerCombo()->count(), 5);
  // The data form offers variables: rounds is a global of the program, the one printed in the gdb
  // run above.
  EXPECT_TRUE(data.listTexts().contains(QStringLiteral("rounds")));

  FakeHost host;
  host.debug(session->debugger.get());
  BreakpointWindow window(&host);
  BreakpointEntry *e = window.model()->setBreakpoint(Path(programSource()), markLine("accumulate"), BreakpointEnabled);
  // The host already has its debugger, so the entry is set on it at once. Still being enabled
  // means the debugger accepted the line.
  ASSERT_EQ(e->state, BreakpointEnabled);
  e->ignoreCount = 2;
  // breakpointProperties takes no entry, so the one it is to work on has to be selected first.
  window.selectEntry(e);
  // Shows the dialog without blocking, takes its picture and accepts it, so the properties command
  // returns without a user.
  BreakpointWindow::setDialogRunner([](QDialog *d) {
    d->resize(520, 420);
    d->show();
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(screens() + "/breakpoint-properties-dialog.png"));
    return int(QDialog::Accepted);
  });
  window.breakpointProperties();
}
