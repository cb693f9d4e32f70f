// The serial terminal inside the IDE, over a pseudo-terminal standing in
// for the serial port: its settings on the options pages and in its own
// Properties dialog, its line choices, what is typed and what arrives, and
// the port given up while a target interface is connected.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"
#include "PropertyListView.h"
#include "SimplePropertiesDialog.h"
#include "TargetDefinitionList.h"
#include "TargetInterface.h"
#include "SerialTerminalWidgetIOImplementation.h"
#include "TargetWindow.h"
#include "TerminalEmulatorWindow.h"
#include "TerminalWidget.h"
#include "TolmAction.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// A pseudo-terminal: the IDE opens the slave's path as its port; the test
// talks on the master and reads the line settings back from the slave.
struct Pty
{
  Pty()
  {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      return;
    if (const char *name = ptsname(master))
      path = name;
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty()
  {
    if (slave >= 0)
      ::close(slave);
    if (master >= 0)
      ::close(master);
  }
  bool ok() const { return master >= 0 && slave >= 0; }
  void send(const std::string &bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // What arrives on the master while the IDE's event loop runs, until it
  // holds count bytes or ten seconds pass.
  std::string receive(size_t count)
  {
    std::string got;
    (void)QTest::qWaitFor(
      [&] {
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
          char buffer[256];
          const ssize_t n = ::read(master, buffer, sizeof buffer);
          if (n <= 0)
            break;
          got.append(buffer, size_t(n));
        }
        return got.size() >= count;
      },
      10000);
    return got;
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

// Whether this system's ptys keep the character size and parity they are
// given (some kernels fix them at 8 bits without parity).
bool ptyKeepsCharacterFormat()
{
  Pty probe;
  termios tio{};
  if (!probe.ok() || tcgetattr(probe.slave, &tio) != 0)
    return false;
  tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB;
  if (tcsetattr(probe.slave, TCSANOW, &tio) != 0 || tcgetattr(probe.slave, &tio) != 0)
    return false;
  return (tio.c_cflag & CSIZE) == CS7 && (tio.c_cflag & PARENB);
}

class TerminalEmulatorRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::Ok); })));
    makeWindow();
    ASSERT_TRUE(pty_.ok());
  }
  void TearDown() override
  {
    if (TerminalEmulatorWindow *t = terminal())
      t->disconnectPort();
    tearDownIde();
  }

  TerminalEmulatorWindow *terminal() const
  {
    return window_->findChild<TerminalEmulatorWindow *>();
  }

  // Chooses the item of the submenu of the terminal's context menu.
  bool choose(const char *submenu, const char *item)
  {
    std::unique_ptr<QMenu> menu(terminal()->buildContextMenu());
    QAction *sub = actionTitled(menu->actions(), submenu);
    if (!sub || !sub->menu())
      return false;
    QAction *choice = actionTitled(sub->menu()->actions(), item);
    if (!choice)
      return false;
    choice->trigger();
    return true;
  }

  QStringList boxes_;
  Pty pty_;
};

const char *const terminalKeys[] = {
  "Terminal Emulator/Local Echo",
  "Terminal Emulator/Backscroll Buffer Lines",
  "Terminal Emulator/Line Feed On Carriage Return",
  "Terminal Emulator/Communications/Port",
  "Terminal Emulator/Communications/Baud Rate",
  "Terminal Emulator/Communications/Stop Bits",
  "Terminal Emulator/Communications/Data Bits",
  "Terminal Emulator/Communications/Parity",
  "Terminal Emulator/Communications/Flow Control",
  "Terminal Emulator/Communications/DTR",
  "Terminal Emulator/Communications/Port Used By Target Interface",
};

} // namespace

// The port set in Tools > Options and the line chosen from the window's
// menus are the ones the port is opened with (termios read back from the
// pty, against the values termios.h defines); typed bytes reach the far
// end and bytes from the far end show in the window.
TEST_F(TerminalEmulatorRoad, TheTerminalTalksOnThePortAndLineTheUserChose)
{
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Terminal Emulator/Communications/Port", QString::fromStdString(pty_.path)}}));
  command("ShowTerminalEmulatorWindow")->trigger();
  TerminalEmulatorWindow *t = terminal();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->connectAction()->text(), "&Connect " + QString::fromStdString(pty_.path) + " (9600,N,8,1)");

  struct Line
  {
    const char *baud, *parity, *dataBits, *stopBits;
    speed_t speed;
    tcflag_t size, parityFlags;
    bool twoStop;
    const char *shown;
  };
  const Line lines[] = {
    {"115200", "Odd", "7", "2", B115200, CS7, PARENB | PARODD, true, "(115200,O,7,2)"},
    {"4800", "Even", "6", "1", B4800, CS6, PARENB, false, "(4800,E,6,1)"},
    {"9600", "None", "8", "1", B9600, CS8, 0, false, "(9600,N,8,1)"},
  };
  for (const Line &line : lines) {
    SCOPED_TRACE(line.shown);
    ASSERT_TRUE(choose("Baud Rate", line.baud));
    ASSERT_TRUE(choose("Parity", line.parity));
    ASSERT_TRUE(choose("Data Bits", line.dataBits));
    ASSERT_TRUE(choose("Stop Bits", line.stopBits));
    EXPECT_EQ(EnvironmentSettings::instance()->option("Terminal Emulator/Communications/Baud Rate")->valueText(),
              line.baud);
    t->connectAction()->trigger();
    ASSERT_TRUE(t->terminal()->isOpen()) << boxes_.join("; ").toStdString();
    EXPECT_TRUE(t->connectAction()->text().endsWith(line.shown)) << t->connectAction()->text().toStdString();
    termios tio{};
    ASSERT_EQ(tcgetattr(pty_.slave, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), line.speed);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, line.twoStop);
    if (ptyKeepsCharacterFormat()) {
      EXPECT_EQ(tio.c_cflag & CSIZE, line.size);
      EXPECT_EQ(tio.c_cflag & (PARENB | PARODD), line.parityFlags);
    } else {
      // This kernel's ptys are always 8 bits without parity: what the port
      // is opened with is read from the byte source instead.
      EXPECT_EQ(t->io()->dataBits, QByteArray(line.dataBits).toInt());
      EXPECT_EQ(t->io()->parity, line.parityFlags == 0 ? 0 : (line.parityFlags & PARODD) ? 2 : 1);
    }
    t->disconnectAction()->trigger();
    EXPECT_FALSE(t->terminal()->isOpen());
  }
  // A choice made while connected reopens the port with it.
  t->connectAction()->trigger();
  ASSERT_TRUE(t->terminal()->isOpen());
  ASSERT_TRUE(choose("Baud Rate", "38400"));
  ASSERT_TRUE(t->terminal()->isOpen());
  termios tio{};
  ASSERT_EQ(tcgetattr(pty_.slave, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B38400));

  t->terminal()->setFocus();
  QTest::keyClicks(t->terminal(), "at+gmr");
  EXPECT_EQ(pty_.receive(6), "at+gmr");
  pty_.send("board ready\r\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return t->terminal()->text().contains("board ready"); }, 10000))
    << t->terminal()->text().toStdString();
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
}

// The window's Properties shows the eleven settings, as the options pages do.
TEST_F(TerminalEmulatorRoad, PropertiesShowsTheElevenSettings)
{
  command("ShowTerminalEmulatorWindow")->trigger();
  TerminalEmulatorWindow *t = terminal();
  ASSERT_NE(t, nullptr);
  std::unique_ptr<QMenu> menu(t->buildContextMenu());
  QAction *properties = actionTitled(menu->actions(), "Properties");
  ASSERT_NE(properties, nullptr);
  QString title;
  QStringList missing;
  QTimer::singleShot(0, qApp, [&] {
    auto *dialog = qobject_cast<SimplePropertiesDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    title = dialog->windowTitle();
    const QList<PropertyListView *> grids = dialog->findChildren<PropertyListView *>();
    for (const char *key : terminalKeys) {
      EnvironmentPropertyValue *value = EnvironmentSettings::instance()->option(key);
      bool shown = false;
      for (PropertyListView *grid : grids)
        shown = shown || (value && grid->rowFor(value->propertyClass()));
      if (!shown)
        missing << key;
    }
    dialog->reject();
  });
  properties->trigger();
  EXPECT_EQ(title, "Terminal Emulator Properties");
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

// With "Port Used By Target Interface" set, connecting a target in the
// Targets window frees the port and disconnecting it takes the port back;
// a port that was not connected stays disconnected.
TEST_F(TerminalEmulatorRoad, TheTargetInterfaceBorrowsThePort)
{
  ASSERT_TRUE(changeInOptionsDialog(
    command("ToolOptions"), {{"Terminal Emulator/Communications/Port", QString::fromStdString(pty_.path)},
                             {"Terminal Emulator/Communications/Port Used By Target Interface", "Yes"}}));
  command("ShowTerminalEmulatorWindow")->trigger();
  TerminalEmulatorWindow *t = terminal();
  ASSERT_NE(t, nullptr);
  // The simulator connects for the active project.
  copySample(MORVALEN_INSTALL_TREE "/samples/hello");
  ASSERT_FALSE(HasFatalFailure());
  activate("hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *list = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
  ASSERT_NE(list, nullptr);
  TargetInterface *simulator = list->findTargetByName("ARM Simulator");
  ASSERT_NE(simulator, nullptr);
  const int row = list->targets().rowOf(simulator);

  t->connectAction()->trigger();
  ASSERT_TRUE(t->terminal()->isOpen()) << boxes_.join("; ").toStdString();
  list->connectTargetInterfaceByIndex(row);
  ASSERT_TRUE(window_->isTargetConnected()) << list->lastError().toStdString();
  EXPECT_FALSE(t->terminal()->isOpen());
  EXPECT_TRUE(t->connectAction()->isEnabled());
  list->disconnectConnectedTargetInterface();
  ASSERT_FALSE(window_->isTargetConnected());
  EXPECT_TRUE(t->terminal()->isOpen());
  // The port works again after it came back.
  QTest::keyClicks(t->terminal(), "x");
  EXPECT_EQ(pty_.receive(1), "x");

  t->disconnectAction()->trigger();
  list->connectTargetInterfaceByIndex(row);
  ASSERT_TRUE(window_->isTargetConnected());
  list->disconnectConnectedTargetInterface();
  EXPECT_FALSE(t->terminal()->isOpen());

  // Without the setting the port stays connected through a target's connection.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Terminal Emulator/Communications/Port Used By Target Interface", "No"}}));
  t->connectAction()->trigger();
  ASSERT_TRUE(t->terminal()->isOpen());
  list->connectTargetInterfaceByIndex(row);
  ASSERT_TRUE(window_->isTargetConnected());
  EXPECT_TRUE(t->terminal()->isOpen());
  list->disconnectConnectedTargetInterface();
  EXPECT_TRUE(t->terminal()->isOpen());
}
