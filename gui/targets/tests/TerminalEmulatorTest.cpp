#include "HException.h"
#include "HSerialLink.h"
#include "PtyPair.h"
#include "SerialTerminalWidgetIOImplementation.h"
#include "TargetGuiTestSupport.h"
#include "TerminalEmulatorWindow.h"
#include "TerminalWidget.h"
#include "TolmAction.h"
#include "TolmMessageBox.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Runs the event loop until the condition holds or 30 s pass.
bool waitFor(const std::function<bool()> &condition)
{
  QDeadlineTimer deadline(30000);
  while (!condition()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(10);
  }
  return true;
}

QString readerFor(const QMap<QString, QString> &values, const QString &key)
{
  return values.contains(key) ? values.value(key) : TerminalEmulatorWindow::defaultValue(key);
}

struct TerminalTest : ::testing::Test
{
  void SetUp() override
  {
    targetTestApplication();
    ASSERT_TRUE(tmp.isValid());
    previous = TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Ok); });
  }
  void TearDown() override { TolmMessageBox::setAnswerer(previous); }
  QTemporaryDir tmp;
  TolmMessageBox::Answerer previous;
};

TEST_F(TerminalTest, SettingsGiveTheLineAndTheConnectText)
{
  TerminalEmulatorWindow window(nullptr);
  QMap<QString, QString> values;
  window.setSettingReader([&](const QString &key) { return readerFor(values, key); });
  window.applySettings();
  EXPECT_EQ(window.connectAction()->text(), "&Connect /dev/ttyS0 (9600,N,8,1)");
  EXPECT_EQ(window.disconnectAction()->text(), "Disconnect /dev/ttyS0");
  EXPECT_TRUE(window.connectAction()->isEnabled());
  EXPECT_FALSE(window.disconnectAction()->isEnabled());
  values["Terminal Emulator/Communications/Baud Rate"] = "600";
  values["Terminal Emulator/Communications/Data Bits"] = "9";
  values["Terminal Emulator/Communications/Parity"] = "Odd";
  values["Terminal Emulator/Communications/Stop Bits"] = "2";
  window.applySettings();
  EXPECT_EQ(window.connectAction()->text(), "&Connect /dev/ttyS0 (600,O,8,2)");
  values["Terminal Emulator/Communications/Baud Rate"] = "7";
  window.applySettings();
  EXPECT_EQ(window.io()->baudRate, 9600);
  // The send-control grid: ESC is byte 27, in row 3 of the fourth column.
  ASSERT_NE(window.controlButton(27), nullptr);
  EXPECT_EQ(window.controlButton(27)->text(), "ESC");
  EXPECT_EQ(window.controlButton(27)->toolTip(), "Send ESC");
  EXPECT_EQ(window.controlButton(0)->text(), "NUL");
  EXPECT_EQ(window.defaultDockSite("Standard"), "DockBottom");
  // A port that is not there is reported.
  values["Terminal Emulator/Communications/Port"] = tmp.filePath("no-such-port");
  window.applySettings();
  window.connectPort();
  EXPECT_NE(window.lastError().indexOf("open error"), -1) << window.lastError().toStdString();
  EXPECT_FALSE(window.terminal()->isOpen());
}

// On a socat pty pair: what is typed goes out and comes back echoed by the
// far end; the ESC button sends the byte 0x1B.
TEST_F(TerminalTest, TypingEchoAndEscapeOnASocatPty)
{
  if (QStandardPaths::findExecutable("socat").isEmpty())
    GTEST_SKIP() << "socat missing";
  const QString near = tmp.filePath("near"), far = tmp.filePath("far");
  QProcess socat;
  socat.start("socat", {"pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far});
  ASSERT_TRUE(socat.waitForStarted(30000));
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(near) && QFileInfo::exists(far); })) << "socat made no ptys";

  HSerialLink remote(far.toLocal8Bit().constData(), 115200, 8, 0, false, 0);
  remote.setTimeouts(0, 100);
  TerminalEmulatorWindow window(nullptr);
  QMap<QString, QString> values{{"Terminal Emulator/Communications/Port", near},
                                {"Terminal Emulator/Communications/Baud Rate", "115200"}};
  window.setSettingReader([&](const QString &key) { return readerFor(values, key); });
  window.applySettings();
  window.connectPort();
  ASSERT_TRUE(window.terminal()->isOpen()) << window.lastError().toStdString();
  EXPECT_FALSE(window.connectAction()->isEnabled());
  EXPECT_TRUE(window.sendControlMenu()->isEnabled());

  QTest::keyClicks(window.terminal(), "hello");
  QByteArray received;
  ASSERT_TRUE(waitFor([&] {
    unsigned char byte;
    while (remote.read(&byte, 1) == 1)
      received += char(byte);
    return received.size() >= 5;
  })) << received.constData();
  EXPECT_EQ(received, "hello");
  // The far end echoes; the terminal shows it.
  remote.write(received.constData(), int(received.size()));
  ASSERT_TRUE(waitFor([&] { return window.terminal()->text().contains("hello"); }))
      << window.terminal()->text().toStdString();

  received.clear();
  window.controlButton(27)->click();
  ASSERT_TRUE(waitFor([&] {
    unsigned char byte;
    while (remote.read(&byte, 1) == 1)
      received += char(byte);
    return !received.isEmpty();
  }));
  EXPECT_EQ(received, QByteArray("\x1b", 1));

  window.resize(560, 240);
  window.show();
  EXPECT_TRUE(saveScreen(&window, "terminal_emulator"));
  window.disconnectPort();
  EXPECT_TRUE(window.connectAction()->isEnabled());
  socat.terminate();
  socat.waitForFinished(30000);
}

// With "Port Used By Target Interface" the port gives way while a target
// is connected and comes back after; a port that was not connected stays so.
TEST_F(TerminalTest, PortGivesWayToTheTargetInterface)
{
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  TerminalEmulatorWindow window(nullptr);
  QMap<QString, QString> values{{"Terminal Emulator/Communications/Port", QString::fromStdString(pty.slavePath)},
                                {"Terminal Emulator/Communications/Port Used By Target Interface", "Yes"}};
  window.setSettingReader([&](const QString &key) { return readerFor(values, key); });
  window.applySettings();
  window.preConnect();
  window.onDisconnect();
  EXPECT_FALSE(window.terminal()->isOpen());
  window.connectPort();
  ASSERT_TRUE(window.terminal()->isOpen());
  window.preConnect();
  EXPECT_FALSE(window.terminal()->isOpen());
  EXPECT_TRUE(window.disconnectedForTarget());
  window.onDisconnect();
  EXPECT_TRUE(window.terminal()->isOpen());
  // Without the setting the port stays connected.
  values["Terminal Emulator/Communications/Port Used By Target Interface"] = "No";
  window.preConnect();
  EXPECT_TRUE(window.terminal()->isOpen());
  // The context menu: Connect, Disconnect, the terminal's items, Send Control
  // (enabled while connected), Send File, Properties.
  std::unique_ptr<QMenu> menu(window.buildContextMenu());
  QStringList texts;
  for (QAction *a : menu->actions())
    if (!a->isSeparator())
      texts << a->text();
  EXPECT_TRUE(texts.contains("Send &Control"));
  EXPECT_TRUE(texts.contains("Send &File"));
  EXPECT_EQ(texts.last(), "Pr&operties");
  window.disconnectPort();
}

// Sending a file waits while the port is full and goes on when it drains;
// a port that never drains ends the send with an error naming how far it
// got, never dropping bytes unseen.
TEST_F(TerminalTest, SendFileWaitsForThePortOrReports)
{
  QByteArray content(256 * 1024, '\0');
  for (int i = 0; i < content.size(); ++i)
    content[i] = char('A' + (i * 7) % 26);
  const QString path = tmp.filePath("payload.txt");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  {
    // Nobody reads the far end: the send stops with an error.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TerminalEmulatorWindow window(nullptr);
    QMap<QString, QString> values{{"Terminal Emulator/Communications/Port", QString::fromStdString(pty.slavePath)}};
    window.setSettingReader([&](const QString &key) { return readerFor(values, key); });
    window.applySettings();
    window.connectPort();
    ASSERT_TRUE(window.terminal()->isOpen()) << window.lastError().toStdString();
    window.io()->stallLimitMs = 300;
    window.setFileChooser([&] { return path; });
    try {
      window.sendFile();
      FAIL() << "the send did not report the full port";
    } catch (const HException &e) {
      EXPECT_NE(std::string(e.text()).find("cannot send payload.txt: the port took "), std::string::npos) << e.text();
    }
  }
  {
    // The far end starts reading only once the port is full: every byte
    // arrives, in order.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TerminalEmulatorWindow window(nullptr);
    QMap<QString, QString> values{{"Terminal Emulator/Communications/Port", QString::fromStdString(pty.slavePath)}};
    window.setSettingReader([&](const QString &key) { return readerFor(values, key); });
    window.applySettings();
    window.connectPort();
    ASSERT_TRUE(window.terminal()->isOpen());
    std::mutex lock;
    std::string got;
    std::atomic<bool> stop{false};
    std::thread reader;
    std::atomic<int> stalls{0};
    window.io()->setStallHandler([&] {
      if (stalls++ == 0)
        reader = std::thread([&] {
          char buffer[4096];
          while (!stop) {
            struct pollfd p = {pty.master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
              const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
              if (n > 0) {
                std::lock_guard<std::mutex> guard(lock);
                got.append(buffer, size_t(n));
              }
            }
          }
        });
    });
    window.setFileChooser([&] { return path; });
    window.sendFile();
    const bool all = waitFor([&] {
      std::lock_guard<std::mutex> guard(lock);
      return got.size() >= size_t(content.size());
    });
    stop = true;
    if (reader.joinable())
      reader.join();
    EXPECT_TRUE(all);
    EXPECT_GT(stalls.load(), 0) << "the port never filled up";
    EXPECT_EQ(QByteArray::fromStdString(got), content);
  }
}

} // namespace
