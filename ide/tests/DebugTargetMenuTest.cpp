// The Debug menu's connected-target entries and the Debug tool bar's
// call-frame selector, reached as a user reaches them, on a Cortex-M3
// program run by the simulator.  The program's main calls a loop that no
// symbol names, in a section of its own below all of its functions.
#include "IdeTestFixture.h"

#include "GUIBuilder.h"
#include "ProjectSystem.h"
#include "TargetDefinitionList.h"
#include "TargetInterface.h"
#include "TargetRegisterInterface.h"
#include "TargetWindow.h"
#include "TolmComboAction.h"
#include "TolmLineEdit.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItem>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The entries a user sees in a submenu: the visible ones but separators.
QList<QAction *> shownEntries(QAction *submenu)
{
  QList<QAction *> shown;
  if (!submenu || !submenu->menu())
    return shown;
  Q_EMIT submenu->menu()->aboutToShow();
  for (QAction *entry : submenu->menu()->actions())
    if (entry->isVisible() && !entry->isSeparator())
      shown << entry;
  return shown;
}

class DebugTargetMenu : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
    window_->resize(1400, 900);
    window_->show();
    QApplication::setActiveWindow(window_);
    ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_TEST_DATA "/debugvars"));
    // The loop sits at 0x1000, between the vector table at 0 and the code
    // at 0x10000.
    QFile script(sample_ + "/vars.ld");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QByteArray text = script.readAll();
    script.close();
    const QByteArray text0 = "  .text 0x10000";
    ASSERT_TRUE(text.contains(text0));
    text.replace(text0, "  .nosym 0x1000 : { KEEP(*(.nosym)) } > FLASH\n" + text0);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(text);
    script.close();
    QFile source(sample_ + "/vars.c");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.write("__asm__(\".pushsection .nosym,\\\"ax\\\",%progbits\\n\"\n"
                 "        \".thumb\\n\"\n"
                 "        \".Lspin:\\n\"\n"
                 "        \"  b .Lspin\\n\"\n"
                 "        \".popsection\\n\");\n"
                 "int main(void)\n"
                 "{\n"
                 "  __asm__ volatile(\"bl .Lspin\");\n"
                 "  return 0;\n"
                 "}\n");
    source.close();
    ASSERT_NO_FATAL_FAILURE(activate("vars.kqp", "vars", "Debug"));
    elf_ = ProjectSystem::instance()->outputFileName(project_, "Debug", true);
    window_->setState(TolmWindow::Idle);
    targets_ = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
    ASSERT_NE(targets_, nullptr);
  }
  void TearDown() override
  {
    if (window_) {
      if (window_->state() == TolmWindow::Running || window_->state() == TolmWindow::Stopped)
        window_->stopDebugging();
      window_->connectTargetInterface(nullptr, false, nullptr, QString());
    }
    tearDownIde();
  }

  // The simulator's row of the Targets window, and its name there.
  TargetInterface *simulator(QString *name = nullptr)
  {
    for (int i = 0; i < targets_->targets().count(); ++i)
      if (targets_->targets().at(i).target == window_->findTarget("ARM Simulator")) {
        if (name)
          *name = targets_->targets().at(i).name;
        return targets_->targets().at(i).target;
      }
    return nullptr;
  }
  bool rowConnected(TargetInterface *target)
  {
    for (int i = 0; i < targets_->targets().count(); ++i)
      if (targets_->targets().at(i).target == target)
        return targets_->badgeText(i) == QLatin1String("Connected");
    return false;
  }
  // Connects the target with its row's context menu, as a user does.
  void connectFromRow(TargetInterface *target)
  {
    QTreeWidgetItem *row = targets_->itemOf(target);
    ASSERT_NE(row, nullptr);
    row->treeWidget()->setCurrentItem(row);
    std::unique_ptr<QMenu> menu(targets_->buildContextMenu(row));
    QAction *connectEntry = nullptr;
    for (QAction *action : menu->actions())
      if (action->objectName() == QLatin1String("TargetConnectSelected"))
        connectEntry = action;
    ASSERT_NE(connectEntry, nullptr);
    ASSERT_TRUE(connectEntry->isEnabled());
    connectEntry->trigger();
    QApplication::processEvents();
  }
  QAction *menuPath(const QStringList &path)
  {
    window_->updateGUI();
    return menuAction(window_->menuBar(), path);
  }

  TargetWindow *targets_ = nullptr;
};

} // namespace

// Debug > Target > Disconnect, Reconnect and Reset Target each hold one
// entry named after the connected target, and none while no target is
// connected.  Disconnect leaves the Targets window's row unconnected,
// Reconnect disconnects and connects again, and Reset puts the pc at the
// reset vector of the downloaded program, as readelf reads it from the file.
TEST_F(DebugTargetMenu, ConnectedTargetEntriesNameTheTargetAndActOnIt)
{
  QString name;
  TargetInterface *target = simulator(&name);
  ASSERT_NE(target, nullptr);
  ASSERT_FALSE(name.isEmpty());
  const QStringList submenus[] = {{"Debug", "Target", "Disconnect"},
                                  {"Debug", "Target", "Reconnect"},
                                  {"Debug", "Target", "Reset Target"}};
  // Nothing connected: the submenus are not shown, nor a blank line.
  for (const QStringList &path : submenus) {
    QAction *submenu = menuPath(path);
    ASSERT_NE(submenu, nullptr) << path.join(" > ").toStdString();
    EXPECT_FALSE(submenu->isVisible()) << path.join(" > ").toStdString();
    EXPECT_TRUE(shownEntries(submenu).isEmpty()) << path.join(" > ").toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(connectFromRow(target));
  ASSERT_TRUE(target->isConnected());
  EXPECT_TRUE(rowConnected(target));
  for (const QStringList &path : submenus) {
    QAction *submenu = menuPath(path);
    ASSERT_NE(submenu, nullptr) << path.join(" > ").toStdString();
    EXPECT_TRUE(submenu->isVisible()) << path.join(" > ").toStdString();
    const QList<QAction *> shown = shownEntries(submenu);
    ASSERT_EQ(shown.size(), 1) << path.join(" > ").toStdString();
    EXPECT_EQ(shown.first()->text(), name) << path.join(" > ").toStdString();
    EXPECT_TRUE(shown.first()->isEnabled()) << path.join(" > ").toStdString();
  }

  // Reset: the program loaded by a session that stops at its entry and
  // is stopped there, the pc moved away, then reset.
  QAction *stepInto = menuPath({"Debug", "Target", "Step Into Active Project"});
  ASSERT_NE(stepInto, nullptr);
  ASSERT_TRUE(stepInto->isEnabled());
  stepInto->trigger();
  ASSERT_TRUE(waitForStop());
  QAction *stop = menuPath({"Debug", "Stop"});
  ASSERT_NE(stop, nullptr);
  ASSERT_TRUE(stop->isEnabled());
  stop->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  ASSERT_TRUE(target->isConnected());
  ASSERT_TRUE(QFile::exists(elf_));
  // The second word of the vector table, as the bytes of the file give it.
  const QString dump = toolOutput("arm-none-eabi-readelf", {"-x", ".vectors", elf_});
  const QRegularExpressionMatch first =
      QRegularExpression(QStringLiteral("0x00000000 ([0-9a-f]{8}) ([0-9a-f]{8})")).match(dump);
  ASSERT_TRUE(first.hasMatch()) << dump.toStdString();
  const QByteArray bytes = QByteArray::fromHex(first.captured(2).toLatin1());
  ASSERT_EQ(bytes.size(), 4);
  const uint32_t resetVector = uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 |
                               uint32_t(uint8_t(bytes[2])) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
  ASSERT_NE(resetVector & ~1u, 0u);
  TargetRegisterInterface *registers = target->targetRegisters();
  ASSERT_NE(registers, nullptr);
  registers->writePC(0x1000);
  ASSERT_EQ(registers->readPC(), 0x1000u);
  {
    const QList<QAction *> shown = shownEntries(menuPath({"Debug", "Target", "Reset Target"}));
    ASSERT_EQ(shown.size(), 1);
    shown.first()->trigger();
  }
  EXPECT_EQ(registers->readPC() & ~1u, resetVector & ~1u);

  // Reconnect: a disconnection, then a connection of the same target,
  // offered while another row, not connected, is the selected one.
  {
    std::unique_ptr<QMenu> menu(targets_->buildContextMenu(nullptr));
    QAction *sub = actionTitled(menu->actions(), "New Target Interface");
    ASSERT_TRUE(sub && sub->menu());
    QAction *serial = actionTitled(sub->menu()->actions(), "Serial Loader");
    ASSERT_NE(serial, nullptr);
    serial->trigger();
    QApplication::processEvents();
  }
  {
    TargetInterface *other = nullptr;
    for (int i = 0; i < targets_->targets().count(); ++i)
      if (targets_->targets().at(i).typeName == QLatin1String("SerialLoaderTargetInterface"))
        other = targets_->targets().at(i).target;
    ASSERT_NE(other, nullptr);
    QTreeWidgetItem *row = targets_->itemOf(other);
    ASSERT_NE(row, nullptr);
    row->treeWidget()->setCurrentItem(row);
    QApplication::processEvents();
    ASSERT_EQ(targets_->currentTargetInterface(), other);
    ASSERT_FALSE(other->isConnected());
  }
  {
    QSignalSpy disconnected(window_, &TolmWindow::onDisconnect), connected(window_, &TolmWindow::onConnect);
    const QList<QAction *> shown = shownEntries(menuPath({"Debug", "Target", "Reconnect"}));
    ASSERT_EQ(shown.size(), 1);
    shown.first()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_TRUE(target->isConnected());
    EXPECT_TRUE(rowConnected(target));
  }

  // Disconnect: the row is no longer connected and the entries go.
  {
    const QList<QAction *> shown = shownEntries(menuPath({"Debug", "Target", "Disconnect"}));
    ASSERT_EQ(shown.size(), 1);
    shown.first()->trigger();
    QApplication::processEvents();
  }
  EXPECT_FALSE(target->isConnected());
  EXPECT_FALSE(rowConnected(target));
  EXPECT_FALSE(window_->isTargetConnected());
  for (const QStringList &path : submenus) {
    QAction *submenu = menuPath(path);
    ASSERT_NE(submenu, nullptr);
    EXPECT_FALSE(submenu->isVisible()) << path.join(" > ").toStdString();
  }
}

// Stopped in the loop that no symbol names, the call-frame selector names
// the innermost frame "Unknown function at " and its address, the address
// of the loop's branch as objdump lists it.
TEST_F(DebugTargetMenu, TheCallFrameSelectorNamesAFrameWithoutAFunctionByItsAddress)
{
  ASSERT_TRUE(startToStop());
  QAction *go = menuPath({"Debug", "Go"});
  ASSERT_NE(go, nullptr);
  ASSERT_TRUE(go->isEnabled());
  go->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Running; }, 10000));
  QTest::qWait(300);
  QAction *pause = menuPath({"Debug", "Break"});
  ASSERT_NE(pause, nullptr);
  ASSERT_TRUE(pause->isEnabled());
  pause->trigger();
  ASSERT_TRUE(waitForStop());
  QApplication::processEvents();
  // The branch to itself in the section of its own.
  const QString listing = toolOutput("arm-none-eabi-objdump", {"-d", "-j", ".nosym", elf_});
  const QRegularExpressionMatch branch =
      QRegularExpression(QStringLiteral("^\\s*([0-9a-f]+):\\s+[0-9a-f]{4}\\s+b(?:\\.n)?\\s+([0-9a-f]+)"),
                         QRegularExpression::MultilineOption)
          .match(listing);
  ASSERT_TRUE(branch.hasMatch()) << listing.toStdString();
  ASSERT_EQ(branch.captured(1), branch.captured(2)) << listing.toStdString();
  const uint32_t loop = branch.captured(1).toUInt(nullptr, 16);
  // The Debug tool bar's selector, innermost frame last.
  QToolBar *bar = window_->findChild<QToolBar *>(QStringLiteral("DebugToolBar"));
  ASSERT_NE(bar, nullptr);
  auto *frames = qobject_cast<TolmComboAction *>(GUIBuilder::findObject(QStringLiteral("DebugCallFrame")));
  ASSERT_NE(frames, nullptr);
  QComboBox *selector = nullptr;
  for (TolmComboBox *box : frames->comboBoxes())
    if (bar->isAncestorOf(box))
      selector = box;
  ASSERT_NE(selector, nullptr);
  ASSERT_GT(selector->count(), 0);
  const QString innermost = selector->itemText(selector->count() - 1);
  const QString prefix = QStringLiteral("Unknown function at ");
  ASSERT_TRUE(innermost.startsWith(prefix)) << innermost.toStdString();
  bool number = false;
  const uint32_t shown = innermost.mid(prefix.size()).toUInt(&number, 0);
  ASSERT_TRUE(number) << innermost.toStdString();
  EXPECT_EQ(shown, loop) << innermost.toStdString();
  EXPECT_EQ(selector->currentIndex(), selector->count() - 1);
  // The caller has its name.
  if (selector->count() > 1)
    EXPECT_TRUE(selector->itemText(selector->count() - 2).startsWith(QStringLiteral("main("))) <<
        selector->itemText(selector->count() - 2).toStdString();
}

// A debug session started from the Debug menu connects the project's
// target on its own; the entries then name that target, as the status
// bar's target label does, and go again when the session's target is
// disconnected.
TEST_F(DebugTargetMenu, TheEntriesNameTheTargetASessionConnected)
{
  ASSERT_FALSE(window_->isTargetConnected());
  QAction *startDebugging = menuPath({"Debug", "Go"});
  ASSERT_NE(startDebugging, nullptr);
  ASSERT_TRUE(startDebugging->isEnabled());
  startDebugging->trigger();
  ASSERT_TRUE(waitForStop());
  ASSERT_TRUE(window_->isTargetConnected());
  TargetInterface *connected = window_->targetInterface();
  ASSERT_NE(connected, nullptr);
  const QLabel *label = window_->statusItem(QStringLiteral("Show Target"));
  ASSERT_NE(label, nullptr);
  for (const QStringList &path : {QStringList{"Debug", "Target", "Disconnect"},
                                  QStringList{"Debug", "Target", "Reconnect"},
                                  QStringList{"Debug", "Target", "Reset Target"}}) {
    QAction *submenu = menuPath(path);
    ASSERT_NE(submenu, nullptr) << path.join(" > ").toStdString();
    EXPECT_TRUE(submenu->isVisible()) << path.join(" > ").toStdString();
    const QList<QAction *> shown = shownEntries(submenu);
    ASSERT_EQ(shown.size(), 1) << path.join(" > ").toStdString();
    EXPECT_FALSE(shown.first()->text().isEmpty());
    EXPECT_TRUE(label->text().contains(shown.first()->text()))
        << label->text().toStdString() << " / " << shown.first()->text().toStdString();
  }
  // Reset is not offered while the session runs or is stopped.
  EXPECT_FALSE(shownEntries(menuPath({"Debug", "Target", "Reset Target"})).first()->isEnabled());
  window_->stopDebugging();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  {
    const QList<QAction *> shown = shownEntries(menuPath({"Debug", "Target", "Disconnect"}));
    ASSERT_EQ(shown.size(), 1);
    shown.first()->trigger();
    QApplication::processEvents();
  }
  EXPECT_FALSE(window_->isTargetConnected());
  EXPECT_FALSE(menuPath({"Debug", "Target", "Disconnect"})->isVisible());
}
