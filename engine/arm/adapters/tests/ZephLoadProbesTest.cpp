// zephload as a user runs it: its kinds of connection, and a CMSIS-DAP
// probe model on the fake USB backend in front of the Cortex-M model: it
// identifies the core, downloads the arm-none-eabi-gcc program, runs it to
// a breakpoint and prints its variables.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ZY1000Server.h"

#include <atomic>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


namespace {
QString zephload() { return QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephload"); }
} // namespace

TEST(ZephLoad, ListsTheThirteenKindsAndNotTheNetworkZephConnect)
{
  QProcess p;
  p.start(zephload(), {QStringLiteral("-listtargets")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  const QStringList expected{"usb", "sim", "serial", "olimex_arm_usb_ocd", "olimex_arm_usb_tiny", "amontec_jtagkey",
                             "signalyzer_h", "generic_ft2232", "cmsis_dap", "wiggler20", "wiggler14", "generic",
                             "zylin_zy1000"};
  QStringList listed;
  bool inList = false;
  for (const QString &line : out.split('\n')) {
    if (line.startsWith(QLatin1String("Default Target Interfaces"))) {
      inList = true;
      continue;
    }
    if (inList && !line.startsWith('-') && !line.trimmed().isEmpty())
      listed << line.trimmed();
  }
  EXPECT_EQ(listed, expected) << out.toStdString();
}

// The hardware kinds' control and script options in -listprops, each
// with its default value.
TEST(ZephLoad, HardwareKindsListTheirControlOptions)
{
  const std::pair<const char *, const char *> options[] = {
      {"TAP Reset Script", ""},
      {"Target Interface Clock Speed", "0"},
      {"Stop CPU Using DBGRQ", "No"},
      {"Debug Handler File Path", ""},
      {"Debug Handler Load Address", ""},
      {"Use Debug Handler", "Default"},
      {"Monitor Mode Debug", "No"},
      {"Monitor Mode Memory", "No"},
      {"Coprocessor Instruction Execution Address", ""},
      {"Do Not Use bkpt Instruction", "No"}};
  for (const char *kind : {"usb", "olimex_arm_usb_ocd", "olimex_arm_usb_tiny", "amontec_jtagkey", "signalyzer_h",
                           "generic_ft2232", "cmsis_dap", "wiggler20", "wiggler14", "generic", "zylin_zy1000"}) {
    SCOPED_TRACE(kind);
    QProcess p;
    p.start(zephload(), {QStringLiteral("-target"), QString::fromLatin1(kind), QStringLiteral("-listprops")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Name -> value, from the "Name:" and "Value" lines of each entry.
    QMap<QString, QString> listed;
    QString name;
    for (const QString &line : out.split('\n')) {
      const QString t = line.trimmed();
      if (t.startsWith(QLatin1String("Name:")))
        name = t.mid(5).trimmed();
      else if (t.startsWith(QLatin1String("Value")) && t.contains(':') && !name.isEmpty())
        listed.insert(name, t.mid(t.indexOf(':') + 1).trimmed());
    }
    for (const auto &[option, value] : options) {
      EXPECT_TRUE(listed.contains(QLatin1String(option))) << option << "\n" << out.toStdString();
      EXPECT_EQ(listed.value(QLatin1String(option)).toStdString(), value) << option;
    }
  }
}

#ifdef WIRE_PROGRAM
namespace {
// Runs the program to reached_end through the kind's fake and checks the
// variables C gives the program's computations; answers the output.
QString runsToTheBreakpoint(const QString &program, const QStringList &arguments)
{
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("t.js"));
  {
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Debug.wait(60000);\nDebug.print('seed');\nDebug.print('fibonacci[20]');\nDebug.print('message');\n");
  }
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments + QStringList{QStringLiteral("-debug"), QStringLiteral("-break"),
                                           QStringLiteral("reached_end"), QStringLiteral("-script"), script,
                                           QStringLiteral(WIRE_PROGRAM ".elf")});
  p.closeWriteChannel();
  const bool finished = p.waitForFinished(60000);
  if (!finished)
    p.kill();
  p.waitForFinished(30000);
  const QString out = QString::fromLocal8Bit(p.readAll());
  EXPECT_TRUE(finished) << out.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  uint32_t seed = 0x12345678u;
  for (int i = 0; i < 300; ++i)
    seed = seed * 1103515245u + 12345u;
  uint32_t a = 0, b = 1;
  for (int i = 0; i < 20; ++i) {
    const uint32_t c = a + b;
    a = b;
    b = c;
  }
  EXPECT_TRUE(out.contains(QStringLiteral("seed=0x%1").arg(seed, 8, 16, QLatin1Char('0')))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("fibonacci[20]=0x%1").arg(a, 8, 16, QLatin1Char('0')))) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("message=[0x74, 0x68, 0x65, 0x20, 0x71"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("__asm__ volatile(\"nop\");"))) << "stopped in reached_end: " << out.toStdString();
  return out;
}
} // namespace

TEST(ZephLoad, CMSISDAPDownloadsRunsToABreakpointAndReadsVariables)
{
  const QString out = runsToTheBreakpoint(QStringLiteral(FAKE_PROBES),
                                          {QStringLiteral("cmsis_dap"), QStringLiteral("-target"), QStringLiteral("cmsis_dap")});
  EXPECT_TRUE(out.contains(QLatin1String("fake: blocks="))) << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("fake: blocks=0 "))) << "downloaded in DAP_TransferBlock packets";
  EXPECT_TRUE(out.contains(QLatin1String("connected=0"))) << "the probe's connect indicator is put out at the end";
}

struct ProbeKind
{
  const char *name, *fake, *kind;
  QStringList properties;
  const char *seen;
};
class ZephLoadKind : public ::testing::TestWithParam<ProbeKind>
{
};

TEST_P(ZephLoadKind, DownloadsRunsToABreakpointAndReadsVariables)
{
  const ProbeKind k = GetParam();
  QStringList arguments{QString::fromLatin1(k.fake), QStringLiteral("-target"), QString::fromLatin1(k.kind)};
  for (const QString &p : k.properties)
    arguments << QStringLiteral("-setprop") << p;
  const QString out = runsToTheBreakpoint(QStringLiteral(FAKE_PROBES), arguments);
  EXPECT_TRUE(out.contains(QLatin1String(k.seen))) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fakes, ZephLoadKind,
    ::testing::Values(ProbeKind{"OlimexOCD", "ft2232:15ba:0003", "olimex_arm_usb_ocd", {}, "bad=0"},
                      ProbeKind{"OlimexTiny", "ft2232:15ba:002a", "olimex_arm_usb_tiny", {}, "bad=0"},
                      ProbeKind{"Amontec", "ft2232:0403:cff8", "amontec_jtagkey", {}, "bad=0"},
                      ProbeKind{"Signalyzer", "ft2232:0403:bca2", "signalyzer_h", {}, "bad=0"},
                      ProbeKind{"GenericFT2232", "ft2232:0403:6010", "generic_ft2232", {}, "bad=0"},
                      ProbeKind{"Wiggler20", "wiggler:0", "wiggler20", {"Parallel Port=/dev/parport-model"}, "releases=1"},
                      ProbeKind{"Wiggler14", "wiggler:1", "wiggler14", {"Parallel Port=/dev/parport-model"}, "releases=1"}),
    [](const ::testing::TestParamInfo<ProbeKind> &info) { return std::string(info.param.name); });

// "Target Interface Clock Speed", or a debug-begin script's
// TargetInterface.setMaximumJTAGFrequency, reaches the FT2232 kinds' clock
// divisor when zephload connects: the TCK that FTDI's MPSSE gives for the divisor
// the probe was sent (60 MHz, or 12 MHz with the divide by 5, over
// 2 * (1 + divisor)) is at most the speed asked for and more than half of
// it.
TEST(ZephLoad, TargetInterfaceClockSpeedSetsTheProbesClock)
{
  struct Row
  {
    const char *fake, *kind;
    uint32_t hz;
    bool byScript;
  };
  const Row rows[] = {{"ft2232:15ba:0003", "olimex_arm_usb_ocd", 1000000u, false},
                      {"ft2232:15ba:002a", "olimex_arm_usb_tiny", 1000000u, false},
                      {"ft2232:0403:bca2", "signalyzer_h", 3000000u, false},
                      {"ft2232:0403:6010", "generic_ft2232", 250000u, false},
                      {"ft2232:15ba:0003", "olimex_arm_usb_ocd", 500000u, true},
                      {"ft2232:0403:bca2", "signalyzer_h", 7000000u, true}};
  const QRegularExpression seen(QStringLiteral("fake: mpsse .* divisor=(\\d+) divide-by-5=(\\d)"));
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.kind) + (r.byScript ? " by script" : ""));
    const QString setting = r.byScript
                                ? QStringLiteral("Debug Begin Script=TargetInterface.setMaximumJTAGFrequency(%1)").arg(r.hz)
                                : QStringLiteral("Target Interface Clock Speed=%1").arg(r.hz);
    const QString out = runsToTheBreakpoint(
        QStringLiteral(FAKE_PROBES), {QString::fromLatin1(r.fake), QStringLiteral("-target"), QString::fromLatin1(r.kind),
                                      QStringLiteral("-setprop"), setting});
    const QRegularExpressionMatch m = seen.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const double base = m.captured(2) == QLatin1String("1") ? 12e6 : 60e6;
    const double tck = base / (2.0 * (1.0 + m.captured(1).toDouble()));
    EXPECT_LE(tck, double(r.hz)) << "divisor " << m.captured(1).toStdString();
    EXPECT_GT(tck, double(r.hz) / 2) << "divisor " << m.captured(1).toStdString();
  }
}

// The generic kind over the test library, copied into the user's own
// directory (from anywhere else it is not loaded).
TEST(ZephLoad, GenericDownloadsRunsToABreakpointAndReadsVariables)
{
  QTemporaryDir user;
  const QString library = user.filePath(QStringLiteral("generic_test.so"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(GENERIC_TEST_LIBRARY), library));
  const QString out = runsToTheBreakpoint(
      QStringLiteral(FAKE_PROBES), {QStringLiteral("none"), QStringLiteral("-rootuserdir"), user.path(),
                                    QStringLiteral("-target"), QStringLiteral("generic"), QStringLiteral("-setprop"),
                                    QStringLiteral("Generic DLL File=") + library});
  Q_UNUSED(out);
  // The same library named from outside the user's directories is not
  // loaded: there is no approval hook in zephload.
  QTemporaryDir otherUser;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(FAKE_PROBES), {QStringLiteral("none"), QStringLiteral("-rootuserdir"), otherUser.path(),
                                        QStringLiteral("-target"), QStringLiteral("generic"), QStringLiteral("-setprop"),
                                        QStringLiteral("Generic DLL File=") + library, QStringLiteral(WIRE_PROGRAM ".elf")});
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString refused = QString::fromLocal8Bit(p.readAll());
  EXPECT_NE(p.exitCode(), 0) << refused.toStdString();
  EXPECT_TRUE(refused.contains(QLatin1String("Generic .dll is not open."))) << refused.toStdString();
}

TEST(ZephLoad, ZY1000DownloadsRunsToABreakpointAndReadsVariables)
{
  ZY1000Server server;
  server.start();
  runsToTheBreakpoint(zephload(), {QStringLiteral("-target"), QStringLiteral("zylin_zy1000"), QStringLiteral("-setprop"),
                                   QStringLiteral("Hostname=127.0.0.1"), QStringLiteral("-setprop"),
                                   QStringLiteral("Port=%1").arg(server.boundPort())});
  server.finish();
  EXPECT_GT(server.shifts.load(), 100) << "scans went through the adapter's shift register";
}

// A peer on loopback that is no ZY1000: a web server, which answers the
// adapter's first command with an HTTP error page and closes, or a peer
// that accepts and never answers.
class WrongPeer
{
public:
  explicit WrongPeer(bool answers) : answers(answers)
  {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(listener, 4) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &length) == 0)
      boundPort = ntohs(a.sin_port);
    thread = std::thread([this] { serve(); });
  }
  ~WrongPeer()
  {
    quit = true;
    thread.join();
    for (int fd : accepted)
      ::close(fd);
    ::close(listener);
  }
  int port() const { return boundPort; }

private:
  void serve()
  {
    while (!quit) {
      pollfd p{listener, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0)
        continue;
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0)
        continue;
      if (!answers) {
        accepted.push_back(fd);
        continue;
      }
      char request[512];
      pollfd r{fd, POLLIN, 0};
      if (::poll(&r, 1, 2000) > 0)
        (void)::recv(fd, request, sizeof request, 0);
      static const char page[] = "HTTP/1.0 400 Bad Request\r\nContent-Type: text/html\r\n\r\n<html>bad</html>\r\n";
      // Kept open, as a server keeping the connection alive does.
      (void)::send(fd, page, sizeof page - 1, MSG_NOSIGNAL);
      accepted.push_back(fd);
    }
  }
  bool answers;
  int listener = -1, boundPort = 0;
  std::atomic<bool> quit{false};
  std::vector<int> accepted;
  std::thread thread;
};

#if defined(ARM7_PROGRAM)
// A connection to a network probe that fails names where it was made.
TEST(ZephLoad, AFailingZY1000ConnectionNamesTheHostAndPort)
{
  struct Case {
    const char *peer;
    bool answers;
    const char *said; // the start of the message
  };
  const Case cases[] = {
      {"a web server", true, "error: Target not responding: IDCODE 0x"},
      {"a silent peer", false, "error: network link read timed out"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.peer);
    WrongPeer peer(c.answers);
    ASSERT_NE(peer.port(), 0);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(zephload(), {QStringLiteral("-target"), QStringLiteral("zylin_zy1000"), QStringLiteral("-setprop"),
                         QStringLiteral("Hostname=127.0.0.1"), QStringLiteral("-setprop"),
                         QStringLiteral("Port=%1").arg(peer.port()), QStringLiteral(ARM7_PROGRAM ".elf")});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    SCOPED_TRACE(out.toStdString());
    EXPECT_EQ(p.exitCode(), 1);
    const qsizetype at = out.indexOf(QLatin1String(c.said));
    ASSERT_NE(at, -1) << c.said;
    const QString line = out.mid(at).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(line.endsWith(QStringLiteral(" (ZY1000 at 127.0.0.1:%1)").arg(peer.port()))) << line.toStdString();
  }
}
#endif
#endif
