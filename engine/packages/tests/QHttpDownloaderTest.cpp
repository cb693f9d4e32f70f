/*
 * Drives QHttpDownloader through real transfers against Python servers on the local machine. The
 * fixture writes a payload, starts servers as child processes and later reads their request log
 * back, while fetch turns the signals of one transfer into a plain result. A test starts its
 * server first, sets the options, fetches, and then compares both the bytes received and the
 * requests logged. The last test needs no server and checks how options come out of the
 * environment settings.
 */
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PackagesTestSupport.h"
#include "ProductIdentity.h"
#include "QHttpDownloader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

using namespace PackagesTest;

namespace
{
// The result of one fetch. completed stays false when the time limit ended the wait, so a test can
// tell an error the downloader reported from a transfer that never finished.
struct Transfer
{
  QByteArray data;
  bool completed = false;
  bool error = false;
  int restarts = 0;
  QString errorText;
  qint64 milliseconds = 0;
};

// Runs one transfer to its end (or 20 s) and keeps what it delivered the
// way a download item writes its file: appended, and started over on a
// restart.
Transfer fetch(QHttpDownloader &downloader, const QUrl &url, qint64 offset, const QByteArray &kept = QByteArray())
{
  Transfer transfer;
  transfer.data = kept;
  // The loop also serves as context object of the connections below, so a single disconnect at the
  // end removes them all.
  QEventLoop loop;
  QObject::connect(&downloader, &Downloader::dataReceived, &loop,
                   [&](const QByteArray &data) { transfer.data += data; });
  QObject::connect(&downloader, &Downloader::downloadRestarted, &loop, [&] {
    transfer.data.clear();
    ++transfer.restarts;
  });
  QObject::connect(&downloader, &Downloader::downloadComplete, &loop, [&](bool error) {
    transfer.completed = true;
    transfer.error = error;
    // Copied at once, because the same downloader is reused and its errorString may change with
    // the next transfer.
    transfer.errorText = downloader.errorString();
    loop.quit();
  });
  // Bound to the loop, so the timer has no effect once fetch has returned earlier.
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  downloader.start(url, offset);
  loop.exec();
  transfer.milliseconds = clock.elapsed();
  // After a timeout the downloader may still be at work, and the handlers refer to locals of this
  // call. The next fetch on the same downloader connects its own.
  QObject::disconnect(&downloader, nullptr, &loop, nullptr);
  return transfer;
}

class DownloaderTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // QCoreApplication keeps references to argc and argv, so they must live as long as the
    // application does, hence static.
    static int argc = 1;
    static char name[] = "packages_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
      new QCoreApplication(argc, argv);
  }

  void SetUp() override
  {
    // The fixed seed gives the same 300000 bytes in each run, so a failure can be repeated.
    std::mt19937 generator(99);
    payload.resize(300000);
    for (char &c : payload)
      c = char(generator());
    writeAll(dir.path() + "/payload.bin", payload);
  }

  void TearDown() override
  {
    // Also reached after a failed ASSERT in the test body, so the processes are cleaned up however
    // the test ended.
    for (QProcess *server : servers)
    {
      server->kill();
      server->waitForFinished(5000);
      delete server;
    }
  }

  // Starts a server process and reads the port it chose from its output.
  int startServer(const QStringList &arguments, const QRegularExpression &portPattern)
  {
    auto *server = new QProcess;
    // Registered before the start, so TearDown deletes the object even when no port is ever read.
    servers.append(server);
    server->setWorkingDirectory(dir.path());
    // With both streams merged, the port is found whichever one the server prints it to.
    server->setProcessChannelMode(QProcess::MergedChannels);
    // timeout ends the server after 120 s even if this process dies before TearDown. The -u switch
    // stops Python from buffering its output; otherwise the port line could sit unseen in the
    // server while the loop below waits.
    server->start("timeout", QStringList{"120", "python3", "-u"} + arguments);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000)
    {
      server->waitForReadyRead(500);
      // Output is collected over the rounds and matched as a whole, since other text may come
      // before the port.
      output += server->readAll();
      const QRegularExpressionMatch match = portPattern.match(QString::fromLatin1(output));
      if (match.hasMatch())
        return match.captured(1).toInt();
    }
    // The 0 returned after this is what the ASSERT_GT(port, 0) in the tests catches.
    ADD_FAILURE() << "server did not start: " << output.constData();
    return 0;
  }

  // tls is either empty, for plain HTTP, or the certificate path followed by the key path. Servers
  // started by the same test share one log file.
  int rangeServer(const QStringList &tls = QStringList())
  {
    return startServer(QStringList{testData("range_server.py"), dir.path(), log(), "120"} + tls,
                       QRegularExpression("^(\\d+)\\s*$", QRegularExpression::MultilineOption));
  }

  QString log() const { return dir.path() + "/requests.log"; }

  // Reads the log afresh on each call, one JSON object per line. A log that does not exist yet
  // gives an empty list, so "no request arrived" needs no special case.
  QList<QJsonObject> requests() const
  {
    QList<QJsonObject> list;
    for (const QByteArray &line : readAll(log()).split('\n'))
      if (!line.isEmpty())
        list.append(QJsonDocument::fromJson(line).object());
    return list;
  }

  // Headers are logged as pairs of name and value. Names are compared without regard to case, as
  // HTTP defines them, and the first match wins. A missing header gives a null string, which
  // compares equal to an empty one.
  static QString header(const QJsonObject &request, const QString &name)
  {
    for (const QJsonValue &pair : request["headers"].toArray())
      if (pair.toArray()[0].toString().compare(name, Qt::CaseInsensitive) == 0)
        return pair.toArray()[1].toString();
    return QString();
  }

  QHttpDownloader::Options direct() const
  {
    QHttpDownloader::Options options;
    // Well below the 20 s limit in fetch, so a stall ends as an error from the downloader and not
    // as a timeout of the test.
    options.stallTimeoutMilliseconds = 2000;
    return options;
  }

  QTemporaryDir dir;
  QByteArray payload;
  QList<QProcess *> servers;
};
} // namespace

TEST_F(DownloaderTest, PlainServerFileArrivesWholeAndRangeAnsweredWith200Restarts)
{
  // Environment proxies must not divert the transfer.
  qputenv("http_proxy", "http://127.0.0.1:9/");
  // Port 0 lets the system pick a free one; the pattern takes the number from the line http.server
  // prints at its start.
  const int port = startServer({"-m", "http.server", "--bind", "127.0.0.1", "0"},
                               QRegularExpression("port (\\d+)"));
  ASSERT_GT(port, 0);
  QHttpDownloader downloader(nullptr);
  downloader.setOptions(direct());
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/payload.bin").arg(port));
  Transfer whole = fetch(downloader, url, 0);
  EXPECT_TRUE(whole.completed);
  EXPECT_FALSE(whole.error) << whole.errorText.toStdString();
  const QString copy = dir.path() + "/copy.bin";
  writeAll(copy, whole.data);
  EXPECT_EQ(QProcess::execute("cmp", {dir.path() + "/payload.bin", copy}), 0);

  // http.server ignores Range: the body starts at byte 0 again.
  Transfer resumed = fetch(downloader, url, 1000, payload.left(1000));
  EXPECT_FALSE(resumed.error) << resumed.errorText.toStdString();
  // The restart must drop the 1000 bytes already kept. Without it the full body would be appended
  // to them and data would hold 301000 bytes instead of 300000.
  EXPECT_EQ(resumed.restarts, 1);
  EXPECT_EQ(resumed.data, payload);

  Transfer missing = fetch(downloader, QUrl(QStringLiteral("http://127.0.0.1:%1/nothing").arg(port)), 0);
  EXPECT_TRUE(missing.completed);
  EXPECT_TRUE(missing.error);
  // http.server sends an HTML page along with the 404; that page must not be delivered as file
  // content.
  EXPECT_TRUE(missing.data.isEmpty());
  EXPECT_TRUE(missing.errorText.contains("404")) << missing.errorText.toStdString();
  // The variable belongs to the whole process and would otherwise still be set in later tests.
  qunsetenv("http_proxy");
}

TEST_F(DownloaderTest, ResumeSendsRangeAndTheHeadersAreAsSpecified)
{
  const int port = rangeServer();
  ASSERT_GT(port, 0);
  QHttpDownloader downloader(nullptr);
  QHttpDownloader::Options options = direct();
  options.logging = true;
  downloader.setOptions(options);
  QStringList logLines;
  // The sink is static and shared by all downloaders. It refers to the local logLines, so it has
  // to be reset before this test returns.
  QHttpDownloader::setNetworkLogSink([&](const QString &line) { logLines << line; });
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/range/payload.bin?x=1").arg(port));
  Transfer resumed = fetch(downloader, url, 1000, payload.left(1000));
  EXPECT_FALSE(resumed.error) << resumed.errorText.toStdString();
  // No restart: the server honours the range, so the 1000 kept bytes stay and the remaining 299000
  // are appended.
  EXPECT_EQ(resumed.restarts, 0);
  EXPECT_EQ(resumed.data, payload);
  Transfer whole = fetch(downloader, url, 0);
  EXPECT_EQ(whole.data, payload);
  QHttpDownloader::setNetworkLogSink(nullptr);

  const QList<QJsonObject> seen = requests();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0]["line"].toString(), "GET /range/payload.bin?x=1 HTTP/1.1");
  EXPECT_EQ(header(seen[0], "Range"), "bytes=1000-");
  // A transfer from offset 0 sends no Range header at all, not "bytes=0-".
  EXPECT_EQ(header(seen[1], "Range"), QString());
  EXPECT_EQ(header(seen[0], "Host"), QStringLiteral("127.0.0.1:%1").arg(port));
  EXPECT_EQ(header(seen[0], "Keep-Alive"), "300");
  EXPECT_EQ(header(seen[0], "Connection").toLower(), "keep-alive");
  const QString agent = header(seen[0], "User-Agent");
  EXPECT_EQ(agent, QHttpDownloader::userAgent());
  const QString product = QStringLiteral("%1-ARM/3.7.4.%2.%3 (")
                            .arg(QLatin1String(tolmNameShort()))
                            .arg(QLatin1String(buildStamp()))
                            .arg(buildNumber());
  EXPECT_TRUE(agent.startsWith(product)) << agent.toStdString();
  EXPECT_TRUE(agent.endsWith(";armv7l;)")) << agent.toStdString();
  // The ending checked above already holds two semicolons, so exactly one more may appear before
  // it.
  EXPECT_EQ(agent.count(';'), 3);

  // How many read lines follow depends on how the data arrives in pieces, so only the first three
  // have fixed positions. For the same reason the 200 of the second transfer is only looked up
  // somewhere in the list.
  ASSERT_GE(logLines.size(), 3);
  EXPECT_EQ(logLines[0], "readData: (id = 1)");
  EXPECT_EQ(logLines[1], "readData: (statusCode = 206)");
  EXPECT_TRUE(logLines[2].startsWith("readData: read (id = 1, size = ")) << logLines[2].toStdString();
  EXPECT_TRUE(logLines.contains("readData: (statusCode = 200)"));

  // Logging off: nothing reaches the log.
  logLines.clear();
  QHttpDownloader::setNetworkLogSink([&](const QString &line) { logLines << line; });
  // The sink is set while logging is off in the options, so an empty list shows that the option
  // alone silences the downloader.
  QHttpDownloader quiet(nullptr);
  quiet.setOptions(direct());
  fetch(quiet, url, 0);
  QHttpDownloader::setNetworkLogSink(nullptr);
  EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(DownloaderTest, EarlyCloseStallWrongRangeAndMissingFileAreErrors)
{
  const int port = rangeServer();
  ASSERT_GT(port, 0);
  QHttpDownloader downloader(nullptr);
  downloader.setOptions(direct());
  // The first part of the path selects how the range server answers, so one server covers all
  // these failures.
  auto url = [port](const char *path) { return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path)); };

  Transfer closed = fetch(downloader, url("close/payload.bin"), 0);
  EXPECT_TRUE(closed.completed);
  EXPECT_TRUE(closed.error);
  // Part of the body may have been delivered before the close; the error flag is what marks it as
  // incomplete.
  EXPECT_LT(closed.data.size(), payload.size());

  Transfer stalled = fetch(downloader, url("stall/payload.bin"), 0);
  EXPECT_TRUE(stalled.completed);
  EXPECT_TRUE(stalled.error);
  // 15 s lies between the 2 s stall limit and the 20 s limit of fetch, so this holds only if the
  // downloader itself gave up.
  EXPECT_LT(stalled.milliseconds, 15000);
  EXPECT_EQ(stalled.errorText, "the server stopped sending (nothing received for 2 s)");

  Transfer wrong = fetch(downloader, url("wrong/payload.bin"), 1000, payload.left(1000));
  EXPECT_TRUE(wrong.error);
  // A range that does not match the request must neither be appended nor trigger a restart: the
  // 1000 bytes kept so far remain usable for another resume.
  EXPECT_EQ(wrong.data, payload.left(1000));

  Transfer missing = fetch(downloader, url("range/none.bin"), 0);
  EXPECT_TRUE(missing.error);
  EXPECT_TRUE(missing.data.isEmpty());

  // A closed port: an error, not a hang.
  Transfer refused = fetch(downloader, QUrl("http://127.0.0.1:1/x"), 0);
  EXPECT_TRUE(refused.completed);
  EXPECT_TRUE(refused.error);
  // The refusal has to be reported as such, not found out by the stall timer.
  EXPECT_EQ(refused.errorText.indexOf("stopped sending"), -1) << refused.errorText.toStdString();
}

TEST_F(DownloaderTest, ProxySeesTheAbsoluteUrlAndTheTargetHost)
{
  const int port = rangeServer();
  ASSERT_GT(port, 0);
  QHttpDownloader downloader(nullptr);
  QHttpDownloader::Options options = direct();
  // The range server plays the proxy here.
  options.proxyHost = "127.0.0.1";
  options.proxyPort = port;
  downloader.setOptions(options);
  // Names under .invalid are reserved and never resolve, so this transfer can succeed only if the
  // host name is left to the proxy.
  Transfer viaProxy = fetch(downloader, QUrl("http://packages.example.invalid:8123/range/payload.bin"), 0);
  EXPECT_FALSE(viaProxy.error) << viaProxy.errorText.toStdString();
  EXPECT_EQ(viaProxy.data, payload);
  const QList<QJsonObject> seen = requests();
  ASSERT_EQ(seen.size(), 1);
  // A proxy gets the absolute URL in the request line, where a direct request carries just the
  // path and query. Host still names the target with its port, not the proxy.
  EXPECT_EQ(seen[0]["line"].toString(), "GET http://packages.example.invalid:8123/range/payload.bin HTTP/1.1");
  EXPECT_EQ(header(seen[0], "Host"), "packages.example.invalid:8123");
}

TEST_F(DownloaderTest, UntrustedCertificateFailsTheTransfer)
{
  const QString key = dir.path() + "/key.pem", certificate = dir.path() + "/cert.pem";
  // A self-signed certificate that nothing on this machine has been told to trust. -nodes leaves
  // the key unencrypted, so the server can load it without a passphrase.
  ASSERT_EQ(QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                          certificate, "-days", "1", "-subj", "/CN=127.0.0.1"}),
            0);
  const int port = rangeServer({certificate, key});
  ASSERT_GT(port, 0);
  QHttpDownloader downloader(nullptr);
  downloader.setOptions(direct());
  Transfer secure = fetch(downloader, QUrl(QStringLiteral("https://127.0.0.1:%1/range/payload.bin").arg(port)), 0);
  EXPECT_TRUE(secure.completed);
  EXPECT_TRUE(secure.error);
  EXPECT_TRUE(secure.data.isEmpty());
  // The handshake fails before any HTTP request is sent, so the server has nothing to log.
  EXPECT_TRUE(requests().isEmpty());
}

TEST_F(DownloaderTest, RedirectsAreFollowedButNeverToALessSafeScheme)
{
  const QString key = dir.path() + "/key.pem", certificate = dir.path() + "/cert.pem";
  // Unlike in the previous test, this certificate has to pass verification, so it carries the
  // address as subjectAltName, the field in which TLS clients look for the host.
  ASSERT_EQ(QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                          certificate, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                          "subjectAltName=IP:127.0.0.1"}),
            0);
  const int plain = rangeServer();
  const int secure = rangeServer({certificate, key});
  ASSERT_GT(plain, 0);
  ASSERT_GT(secure, 0);
  // This process trusts the test server's certificate for the test.
  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  // Starts from a copy of the default, so the usual authorities stay and only the test certificate
  // is added. The default applies to the whole process, which is why the old one is kept and put
  // back at the end.
  QSslConfiguration trusting = before;
  trusting.addCaCertificates(certificate);
  QSslConfiguration::setDefaultConfiguration(trusting);
  const QString target = QStringLiteral("http://127.0.0.1:%1/range/payload.bin").arg(plain);
  const QString redirect = QStringLiteral("/redirect/x?to=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
  QHttpDownloader downloader(nullptr);
  downloader.setOptions(direct());

  Transfer followed = fetch(downloader, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(plain) + redirect), 0);
  EXPECT_FALSE(followed.error) << downloader.errorString().toStdString();
  EXPECT_TRUE(followed.data == payload);
  // Shows that the certificate is accepted, so the failure of the downgrade below cannot come from
  // the TLS handshake.
  Transfer trusted = fetch(downloader, QUrl(QStringLiteral("https://127.0.0.1:%1/range/payload.bin").arg(secure)), 0);
  EXPECT_FALSE(trusted.error) << downloader.errorString().toStdString();
  EXPECT_TRUE(trusted.data == payload);
  // From HTTPS down to HTTP: refused before anything is fetched there.
  const int fetchedBefore = int(requests().size());
  Transfer downgraded = fetch(downloader, QUrl(QStringLiteral("https://127.0.0.1:%1").arg(secure) + redirect), 0);
  EXPECT_TRUE(downgraded.completed);
  EXPECT_TRUE(downgraded.error);
  EXPECT_TRUE(downgraded.data.isEmpty());
  EXPECT_EQ(downloader.errorString(), "Insecure redirect");
  const QList<QJsonObject> seen = requests();
  // Both servers write to the same log, so the count covers them together. Just the redirect
  // request itself may be added; a second new entry would mean the plain server was contacted.
  ASSERT_EQ(seen.size(), fetchedBefore + 1);
  EXPECT_TRUE(seen.last()["line"].toString().startsWith("GET /redirect/x?to="));
  QSslConfiguration::setDefaultConfiguration(before);
}

// OpenSSL, loaded by the network library's TLS plugin, keeps its global
// tables until the process ends; they are not leaks of this code.
extern "C" const char *__lsan_default_suppressions()
{
  // LeakSanitizer looks this function up by its name and ignores a leak when one of the patterns
  // matches a module in its call stack.
  return "leak:libcrypto.so\nleak:libssl.so\nleak:libqopensslbackend.so\n";
}

namespace
{
// Drops the callback it is given, so a scheduled save never runs during the test.
class NoSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};
} // namespace

TEST(DownloaderOptionsTest, TakenFromTheEnvironmentSettings)
{
  // Asked before this test creates any settings object: the options must still be usable, with no
  // proxy set.
  EXPECT_TRUE(QHttpDownloader::environmentOptions().proxyHost.isEmpty());
  QTemporaryDir root;
  // Points the settings at a temporary directory instead of the real one of the user.
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QHttpDownloader::Options defaults = QHttpDownloader::environmentOptions();
    EXPECT_EQ(defaults.proxyHost, QString());
    EXPECT_FALSE(defaults.logging);
    settings.setValue(settings.option("Environment/Internet/HTTP Proxy Server"), "proxy.example.invalid");
    settings.setValue(settings.option("Environment/Internet/HTTP Proxy Port"), "3128");
    settings.setValue(settings.option("Environment/Internet/Enable Debugging"), "Yes");
    // Created after the values are set and without a call to setOptions, so the constructor must
    // take them from the settings itself. The texts "3128" and "Yes" arrive as the number 3128 and
    // as true.
    QHttpDownloader downloader(nullptr);
    EXPECT_EQ(downloader.options().proxyHost, "proxy.example.invalid");
    EXPECT_EQ(downloader.options().proxyPort, 3128);
    EXPECT_TRUE(downloader.options().logging);
  }
  // The root is static, so it is cleared for later tests, after the inner block has destroyed the
  // settings object.
  EnvironmentSettings::setRootUserDirectory(QString());
}
