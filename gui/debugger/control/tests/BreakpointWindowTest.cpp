// The breakpoints window over the ARM debugger on the simulator.
#include "ArmProgram.h"
#include "BreakpointDialogs.h"
#include "BreakpointWindow.h"
#include "ControlTestSupport.h"
#include "WidgetTestSupport.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QDir>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace ctltest;

namespace
{
// Turns a menu into one string per entry, with "-" for a separator, so that texts, order and
// grouping are all compared in one list. It takes the menu over and deletes it once the texts are
// copied, so pass a menu made for this call and do not use the pointer afterwards.
QStringList menuTexts(TolmPopupMenu *menu)
{
  QStringList texts;
  for (QAction *a : menu->actions())
    texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  delete menu;
  return texts;
}

// The reply confirm gives. It lives outside the function so that a test can change it between two
// questions without installing the confirmer again.
bool answer = false;
bool confirm(QWidget *, const QString &) { return answer; }

class BreakpointWindowTest : public ::testing::Test
{
protected:
  // Qt widgets can only be constructed once the application object exists, so this runs ahead of
  // each test body.
  void SetUp() override { application(); }
};
} // namespace

// One list is carried through the whole test: each block starts from the rows the block before
// left, so moving or removing a step changes the expected rows further down.
TEST_F(BreakpointWindowTest, RowsMenusAndCommands)
{
  FakeHost host;
  RecordingDebugger debugger;
  BreakpointWindow window(&host);
  BreakpointList *list = window.model();
  EXPECT_TRUE(window.rowTexts().isEmpty());
  EXPECT_EQ(window.listView()->emptyText(), QStringLiteral("No breakpoints"));
  // Both breakpoints are made while the host has no debugger yet. The list has to keep them by
  // itself until host.debug() below brings one.
  list->toggleBreakpoint(Path("/src/main.c"), 10);
  list->toggleBreakpoint(Path("/src/main.c"), 12);
  host.debug(&debugger);
  window.updateExceptions();
  // Group titles stand at the margin, entries are indented by two spaces and "[b]" marks the bold
  // active group. The exception group and its three names come from RecordingDebugger, which is
  // why updateExceptions() has to follow host.debug().
  EXPECT_EQ(window.rowTexts(), QStringList({"Breakpoints [b]", "  main.c, line 10", "  main.c, line 12",
                                             "V7M Exceptions", "  HardFault", "  BusFault", "  Reset"}));
  // The current entry: disabled, enabled, deleted.
  window.selectEntry(list->findEntry(Path("/src/main.c"), 10));
  window.toggleBreakpointEnable();
  EXPECT_EQ(list->findEntry(Path("/src/main.c"), 10)->state, BreakpointDisabled);
  window.toggleBreakpointEnable();
  EXPECT_EQ(list->findEntry(Path("/src/main.c"), 10)->state, BreakpointEnabled);
  EXPECT_EQ(menuTexts(window.makeContextMenu(window.listView()->currentItem())),
            QStringList({"&Enable/Disable Breakpoint", "-", "&Delete", "-", "Go To Source Code", "-",
                         "New Breakpoint &Group...", "-", "Delete &All Breakpoints", "E&nable All Breakpoints",
                         "D&isable All Breakpoints", "-", "Edit Breakpoint", "Set Ignore Count", "-", "Pr&operties"}));
  window.deleteBreakpoint();
  EXPECT_EQ(list->findEntry(Path("/src/main.c"), 10), nullptr);
  // The number tells which set call made the deleted breakpoint, not its line or row: 2 means the
  // debugger had received a second set call by then, after the entry was disabled and enabled
  // again.
  EXPECT_TRUE(debugger.calls.contains("delete 2")) << debugger.calls.join(", ").toStdString();
  // A group made active takes the next breakpoint and is bold.
  window.newBreakpointGroup(QStringLiteral("Motor"));
  list->toggleBreakpoint(Path("/src/motor.c"), 7);
  EXPECT_EQ(window.rowTexts(), QStringList({"Breakpoints", "  main.c, line 12", "Motor [b]", "  motor.c, line 7",
                                             "V7M Exceptions", "  HardFault", "  BusFault", "  Reset"}));
  window.selectGroup(list->findGroup(QStringLiteral("Motor")));
  EXPECT_EQ(menuTexts(window.makeContextMenu(window.listView()->currentItem())),
            QStringList({"&Enable Breakpoint Group", "&Disable Breakpoint Group", "-", "Set as &Active Group", "-",
                         "New Breakpoint &Group...", "De&lete Breakpoint Group"}));
  // Declined, then confirmed.
  BreakpointWindow::setConfirmer(&confirm);
  answer = false;
  window.deleteBreakpointGroup();
  EXPECT_NE(list->findGroup(QStringLiteral("Motor")), nullptr);
  // The refusal must leave the selection alone too, since the second deletion runs without
  // selecting the group again.
  answer = true;
  window.deleteBreakpointGroup();
  EXPECT_EQ(list->findGroup(QStringLiteral("Motor")), nullptr);
  // With no item under the menu, as on the empty part of the list, only the command that needs no
  // row is left.
  EXPECT_EQ(menuTexts(window.makeContextMenu(nullptr)), QStringList({"New Breakpoint &Group..."}));
  // An exception row toggles on double click.
  window.selectEntry(list->findExpressionEntry(QStringLiteral("BusFault")));
  // RecordingDebugger reports only HardFault as enabled, so BusFault starts off and one double
  // click turns it on. Both ends are checked: the entry's state and the enableException call that
  // reached the debugger.
  window.doubleClicked();
  EXPECT_EQ(list->findExpressionEntry(QStringLiteral("BusFault"))->state, BreakpointEnabled);
  EXPECT_TRUE(debugger.exceptions[QStringLiteral("BusFault")]);
}

TEST_F(BreakpointWindowTest, PictureOverTheSimulator)
{
  if (!toolsPresent())
    GTEST_SKIP() << "no arm-none-eabi-gcc";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  // Declared ahead of the host and the main window, so it is destroyed after them. Both refer to
  // its debugger by plain pointer, which has to stay valid until they are gone.
  armref::Session session(cortexM3(), elf);
  FakeHost host;
  QMainWindow main;
  auto *window = new BreakpointWindow(&host, &main);
  main.setCentralWidget(window);
  BreakpointList *list = window->model();
  const Path source(programSource());
  // There is no debugger at this point, so the count can still be written through the returned
  // pointer; setBreakpoints() below applies the finished entry.
  list->setBreakpoint(source, markLine("accumulate"), BreakpointEnabled)->ignoreCount = 3;
  list->setBreakpoint(source, markLine("loop"), BreakpointEnabled);
  // Past the program's last line: no code to go on to, a failed row.
  QFile text(programSource());
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const int past = int(text.readAll().count('\n')) + 10;
  list->setBreakpoint(source, past, BreakpointEnabled);
  window->newBreakpointGroup(QStringLiteral("Call chain"));
  // An entry without a source place has an empty path, line -1 and its expression. The flag is
  // what marks this one as a function breakpoint; the next entry goes without it.
  BreakpointEntry *f = list->addBreakpoint(Path(), -1, QStringLiteral("depth2"));
  f->functionBreakpoint = true;
  BreakpointEntry *t = list->addBreakpoint(Path(), -1, QStringLiteral("depth3"));
  t->useHardware = true;
  t->action = QStringLiteral("Trace Include");
  // Disabled after its other fields are filled in, so the picture also has a disabled row, beside
  // the enabled and failed ones.
  list->changeState(t, BreakpointDisabled);
  host.debug(session.debugger.get());
  window->updateExceptions();
  // The entries go to the debugger before the program starts. Started first, it could run past the
  // marked lines before their breakpoints were in place.
  list->setBreakpoints();
  session.debugger->start(QString(), false);
  ASSERT_TRUE(session.waitForStop());
  // Has to wait for the stop: it looks for the entry the debugger stopped at, and before that
  // there is none to mark as current.
  list->showCurrentBreakpoint();
  EXPECT_EQ(list->findEntry(source, past)->state, BreakpointFailed);
  EXPECT_TRUE(list->findEntry(source, markLine("loop"))->current) << "the loop comes first";
  main.resize(420, 420);
  main.show();
  // Delivers the pending resize, layout and show events, so that the grabbed picture has the final
  // geometry.
  QApplication::processEvents();
  EXPECT_TRUE(main.grab().save(screens() + "/breakpoints-window.png"));
}

TEST_F(BreakpointWindowTest, PropertiesOfSetAndFailedEntries)
{
  FakeHost host;
  RecordingDebugger debugger;
  BreakpointWindow window(&host);
  BreakpointList *list = window.model();
  host.debug(&debugger);
  // Filled in before the entry is made: the host already has a debugger, so setBreakpoint()
  // reaches it at once. The text thrown there comes back as "currentreason" below.
  debugger.refuse[9] = QStringLiteral("No code for breakpoint");
  BreakpointEntry *failed = list->setBreakpoint(Path("/src/main.c"), 9, BreakpointEnabled);
  BreakpointEntry *set = list->setBreakpoint(Path("/src/main.c"), 12, BreakpointEnabled);
  // Writes an entry's properties as "name=value" in the order build() adds them, so one comparison
  // covers presence, order, value and the read-only mark.
  auto names = [&](BreakpointEntry *e) {
    PropertyValueList values;
    window.properties()->build(e, &debugger, values);
    QStringList list;
    for (PropertyValue *v : values)
      list << v->propertyClass()->name() + "=" + v->valueText() + (v->isReadOnly() ? " (read-only)" : "");
    return list;
  };
  EXPECT_EQ(names(failed), QStringList({"filename=/src/main.c", "linenumber=9", "count=0", "useHW=No", "hardware=",
                                        "trigger=", "action=", "permanent=No",
                                        "currentreason=No code for breakpoint (read-only)"}));
  const QStringList setNames = names(set);
  // The first eight properties are the editable ones that both entries have, so mid(8) leaves what
  // depends on the state: a set entry shows its current count, address and size where a failed one
  // shows the reason.
  EXPECT_EQ(setNames.mid(8), QStringList({"currentcount=0 (read-only)", "currentaddress= (read-only)",
                                           "currentsize=0 (read-only)"}));
  EXPECT_EQ(names(nullptr), QStringList());
  // Written back: "Default" is the empty trigger; the entry is applied anew.
  PropertyValueList values;
  window.properties()->build(set, &debugger, values);
  // The indices follow the order listed above: 1 is linenumber, 2 count, 5 trigger and 7
  // permanent. A property inserted in build() shifts them.
  values[1]->setValue("14");
  values[2]->setValue("3");
  values[5]->setValue("Default");
  values[7]->setValue("Yes");
  EXPECT_EQ(set->line, 14);
  EXPECT_EQ(set->ignoreCount, 3);
  EXPECT_TRUE(set->trigger.isEmpty());
  EXPECT_FALSE(set->permanent) << "the permanent flag is the debugger's";
  // The dialog, however it closes, re-applies the entry.
  BreakpointWindow::setDialogRunner([](QDialog *d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Breakpoint Properties"));
    return int(QDialog::Rejected);
  });
  window.selectEntry(set);
  // Drops the calls made while the entries were set up, so that only those caused by the dialog
  // are compared.
  debugger.calls.clear();
  window.breakpointProperties();
  BreakpointWindow::setDialogRunner(nullptr);
  EXPECT_EQ(debugger.calls, QStringList({"line main.c:14 count 3", "delete 1", "refused 9"}));
}

TEST_F(BreakpointWindowTest, QuestionsSymbolsSourceAndSignals)
{
  // Adds the symbol calls to the same record as the breakpoint calls, by file name only:
  // "/work/out/blinky.elf" becomes "load blinky.elf".
  struct SymbolDebugger : RecordingDebugger
  {
    bool loadSymbols(const QString &path, bool) override
    {
      calls << "load " + QFileInfo(path).fileName();
      return true;
    }
    void unloadSymbols(const QString &path) override { calls << "unload " + QFileInfo(path).fileName(); }
  } debugger;
  FakeHost host;
  // Assigned directly because host.debug() would also report a connected target in the Stopped
  // state.
  host.debuggerObject = &debugger;  // a debugger, no program running
  BreakpointWindow window(&host);
  BreakpointList *list = window.model();
  window.setExecutableProvider([] { return QStringLiteral("/work/out/blinky.elf"); });
  // The group name asked.
  BreakpointWindow::setDialogRunner([](QDialog *d) {
    auto *input = qobject_cast<QInputDialog *>(d);
    EXPECT_TRUE(input);
    EXPECT_EQ(input->labelText(), QStringLiteral("Group name:"));
    EXPECT_EQ(input->windowTitle(), QStringLiteral("New Breakpoint Group"));
    input->setTextValue(QStringLiteral("Motor"));
    return int(QDialog::Accepted);
  });
  window.newBreakpointGroup();
  EXPECT_EQ(list->activeGroup()->name, QStringLiteral("Motor"));
  // The dialogs see the project's symbols while they are open.
  BreakpointWindow::setDialogRunner([&](QDialog *d) {
    // Checked from inside the runner, while the dialog counts as open: the symbols are loaded and
    // not yet unloaded. The full pair is compared after the command returns.
    EXPECT_EQ(debugger.calls, QStringList({"load blinky.elf"}));
    qobject_cast<BreakpointDialogBase *>(d)->edit()->setText(QStringLiteral("main"));
    return int(QDialog::Accepted);
  });
  window.newFunctionBreakpoint();
  EXPECT_EQ(debugger.calls, QStringList({"load blinky.elf", "unload blinky.elf"}));
  // An assertion that ends the test, because the steps below dereference this entry.
  ASSERT_NE(list->findExpressionEntry(QStringLiteral("main")), nullptr);
  // The ignore count asked, with the entry's count, and stored.
  window.selectEntry(list->findExpressionEntry(QStringLiteral("main")));
  BreakpointWindow::setDialogRunner([](QDialog *d) {
    auto *input = qobject_cast<QInputDialog *>(d);
    EXPECT_EQ(input->labelText(), QStringLiteral("Ignore Count:"));
    EXPECT_EQ(input->intValue(), 0);
    EXPECT_EQ(input->intMaximum(), 2147483647);
    input->setIntValue(7);
    return int(QDialog::Accepted);
  });
  window.setIgnoreCount();
  EXPECT_EQ(list->findExpressionEntry(QStringLiteral("main"))->ignoreCount, 7);
  // The runner is set on the class and not on this window, so it would otherwise stay in place for
  // later tests.
  BreakpointWindow::setDialogRunner(nullptr);

  // Go to source: an existing file at its line; the state signal before
  // each change.
  QTemporaryDir dir;
  const QString file = dir.path() + "/main.c";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QStringList signalled;
  QObject::connect(list, &BreakpointList::sourceBreakpointStateChanged, [&](const Path &p, int line) {
    signalled << QStringLiteral("%1:%2").arg(p.fileName()).arg(line);
  });
  list->setBreakpoint(Path(file), 4, BreakpointEnabled);
  list->setBreakpoint(Path(dir.path() + "/gone.c"), 8, BreakpointEnabled);
  EXPECT_EQ(signalled, QStringList({"main.c:4", "gone.c:8"}));
  QStringList opened;
  QObject::connect(&window, &BreakpointWindow::openSourceFile,
                   [&](const Path &p, int line) { opened << QStringLiteral("%1:%2").arg(p.fileName()).arg(line); });
  window.selectEntry(list->findEntry(Path(file), 4));
  // The first call opens main.c:4, the next breakpoint is gone.c:8, which has no file, and going
  // back opens main.c:4 again. Hence the same text twice and nothing for gone.c.
  window.goToSource();
  window.nextBreakpoint();  // the missing file opens nothing
  window.previousBreakpoint();
  EXPECT_EQ(opened, QStringList({"main.c:4", "main.c:4"}));
  window.selectEntry(list->findExpressionEntry(QStringLiteral("main")));
  window.goToSource();
  EXPECT_EQ(opened.size(), 2) << "an expression entry has no source";
}
