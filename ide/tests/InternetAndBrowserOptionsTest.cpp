// The browser's, the calculator's and the internet options take effect in
// the running IDE: links underlined or not in the help browser, the lines
// typed into the calculator kept, and the news feeds and package list
// fetched again (from a server on loopback) as their options change.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "Bookmark.h"
#include "BuildLog.h"
#include "OutputWindow.h"
#include "CalcpadWindow.h"
#include "ConsoleWidget.h"
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyOptionsWidget.h"
#include "EnvironmentPropertyValue.h"
#include "HTMLView.h"
#include "HelpBrowser.h"
#include "HelpView.h"
#include "HistoryManager.h"
#include "PackageSystem.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "WorkspaceWindows.h"

#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A small HTTP server on loopback: each request's first line is noted and
// answered with the feed for a path ending in ".rss" and 404 otherwise.  As
// a proxy it gets the whole address in the request line.
class LoopbackServer : public QObject
{
public:
  explicit LoopbackServer(const QByteArray &feed) : feed_(feed)
  {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  const QStringList &requests() const { return requests_; }

private:
  void read(QTcpSocket *socket)
  {
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
      return;
    const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
    buffer.remove(0, end + 4);
    requests_ << QString::fromLatin1(line);
    const QList<QByteArray> parts = line.split(' ');
    const bool isFeed = parts.size() > 1 && parts[1].endsWith(".rss");
    QByteArray reply = isFeed ? "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n"
                              : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
    const QByteArray body = isFeed ? feed_ : QByteArray("not here\n");
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QByteArray feed_;
  QStringList requests_;
  QMap<QTcpSocket *, QByteArray> buffers_;
};

class InternetAndBrowserOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
};

// The underline of the first link of a document, or -1 without a link.
int firstLinkUnderlined(const QTextDocument *document)
{
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor())
        return it.fragment().charFormat().fontUnderline() ? 1 : 0;
  return -1;
}

const char feed[] = "<?xml version=\"1.0\"?>\n"
                    "<rss version=\"2.0\"><channel><title>Board news</title>\n"
                    "<item><title>New board support</title><link>http://127.0.0.1/one</link>"
                    "<description>One</description></item>\n"
                    "</channel></rss>\n";

} // namespace

TEST_F(InternetAndBrowserOptions, TheHelpBrowserUnderlinesLinksAsTheOptionSays)
{
  trigger("ShowWebBrowser");
  HelpView *view = window_->findChild<HelpView *>();
  ASSERT_NE(view, nullptr);
  const QString page = root_.filePath("links.htm");
  {
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>See <a href=\"other.htm\">the other page</a> too.</p></body></html>\n");
  }
  view->setSource(page);
  ASSERT_EQ(view->pageView()->toPlainText().trimmed(), "See the other page too.");
  for (const char *underline : {"No", "Yes", "No"}) {
    SCOPED_TRACE(underline);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Browser/Underline Web Links", underline}}));
    EXPECT_EQ(firstLinkUnderlined(view->pageView()->document()), QLatin1String(underline) == "Yes" ? 1 : 0);
    // The page shown is still the one it was.
    EXPECT_EQ(view->pageView()->toPlainText().trimmed(), "See the other page too.");
  }
  // A page opened later takes the option too.
  view->setSource(page);
  EXPECT_EQ(firstLinkUnderlined(view->pageView()->document()), 0);
}

TEST_F(InternetAndBrowserOptions, TheCalculatorKeepsTheLinesTypedIntoIt)
{
  window_->resize(1200, 800);
  window_->show();
  trigger("ShowCalcpadWindow");
  CalcpadWindow *calcpad = window_->findChild<CalcpadWindow *>();
  ASSERT_NE(calcpad, nullptr);
  ConsoleWidget *console = calcpad->console();
  ASSERT_NE(console, nullptr);
  QTest::keyClicks(console, "6 7 *");
  QTest::keyClick(console, Qt::Key_Return);
  QTest::keyClicks(console, "2 3 +");
  QTest::keyClick(console, Qt::Key_Return);
  EnvironmentPropertyValue *history = settings_->option("Environment/Calcpad/Console History");
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(history->stringListValue().contains("6 7 *")) << history->valueText().toStdString();
  EXPECT_TRUE(history->stringListValue().contains("2 3 +")) << history->valueText().toStdString();
  // A calculator made again (as in the next run) offers them back.
  delete window_;
  window_ = nullptr;
  makeWindow();
  window_->resize(1200, 800);
  window_->show();
  trigger("ShowCalcpadWindow");
  calcpad = window_->findChild<CalcpadWindow *>();
  ASSERT_NE(calcpad, nullptr);
  console = calcpad->console();
  EXPECT_TRUE(console->history().contains("6 7 *")) << console->history().join(" | ").toStdString();
  QTest::keyClick(console, Qt::Key_Up);
  const QString recalled = console->input();
  EXPECT_TRUE(recalled == "2 3 +" || recalled == "6 7 *") << recalled.toStdString();
}

TEST_F(InternetAndBrowserOptions, FeedsAndPackagesAreFetchedAgainAsTheInternetOptionsChange)
{
  LoopbackServer server{QByteArray(feed)}, proxy{QByteArray(feed)}, otherProxy{QByteArray(feed)};
  ASSERT_NE(server.port(), 0);
  ASSERT_NE(proxy.port(), 0);
  const QString feedUrl = QStringLiteral("http://127.0.0.1:%1/news.rss").arg(server.port());
  // Everything the IDE fetches comes from the loopback server.
  EnvironmentPropertyValue *source = settings_->option("Environment/Package/Source URL");
  ASSERT_NE(source, nullptr);
  source->setValue(QStringLiteral("http://127.0.0.1:%1/packages").arg(server.port()));
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Internet/RSS Update", "No"},
                                                             {"Environment/Internet/Check Packages", "No"},
                                                             {"Environment/Internet/Check Updates", "No"},
                                                             {"Environment/Internet/HTTP Proxy Server", ""}}));
  // A feed among the favourites.
  Bookmark favourite;
  favourite.setLocation(feedUrl);
  favourite.setTitle("Board news");
  favourite.setPinned(true);
  WorkspaceHistories *histories = WorkspaceHistories::of(window_);
  // The only feed among the favourites (the maker's is not fetched here).
  histories->favorites()->clear();
  histories->favorites()->addBookmark(favourite);
  // The start-up's packages and news feeds, with both options off.
  window_->startPackageSystem();
  startInternetUpdates(window_, window_->packageSystem());
  QTest::qWait(300);
  EXPECT_TRUE(server.requests().isEmpty()) << server.requests().join("\n").toStdString();

  auto newsTitles = [histories] {
    QStringList titles;
    for (const Bookmark &b : histories->news()->sortedBookmarks(3, 9999))
      titles << b.title();
    return titles;
  };
  // Turned on: the feed is fetched and its item is news.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Internet/RSS Update", "Yes"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return newsTitles().contains("New board support"); }, 20000))
      << server.requests().join("\n").toStdString();
  EXPECT_EQ(server.requests(), QStringList{"GET /news.rss HTTP/1.1"});

  // "Check Packages" on: the package list is fetched.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Internet/Check Packages", "Yes"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 2; }, 20000));
  EXPECT_EQ(server.requests().at(1), "GET /packages/available_packages.xml HTTP/1.1");

  // A proxy: the feed and the package list come again, through it, with the
  // whole address in the request.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Internet/HTTP Proxy Port", QString::number(proxy.port())},
                                     {"Environment/Internet/HTTP Proxy Server", "127.0.0.1"}}));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return proxy.requests().contains("GET " + feedUrl + " HTTP/1.1") &&
               proxy.requests().filter("/packages/available_packages.xml").size() > 0;
      },
      20000))
      << proxy.requests().join("\n").toStdString();
  const int direct = int(server.requests().size());

  // With the feeds off, a proxy change fetches the package list only.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Internet/RSS Update", "No"}}));
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Internet/HTTP Proxy Port", QString::number(otherProxy.port())}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !otherProxy.requests().isEmpty(); }, 20000));
  QTest::qWait(300);
  const QStringList after = otherProxy.requests();
  EXPECT_TRUE(after.filter("news.rss").isEmpty()) << after.join("\n").toStdString();
  EXPECT_FALSE(after.filter("/packages/available_packages.xml").isEmpty()) << after.join("\n").toStdString();
  EXPECT_EQ(server.requests().size(), direct) << "a request went round the proxy";
}

// At start-up the feeds are read when "RSS Update" is on, and only then.
TEST_F(InternetAndBrowserOptions, AtStartUpTheFeedsAreUpdatedOnlyWithTheOption)
{
  LoopbackServer server{QByteArray(feed)};
  ASSERT_NE(server.port(), 0);
  EnvironmentPropertyValue *source = settings_->option("Environment/Package/Source URL");
  ASSERT_NE(source, nullptr);
  source->setValue(QStringLiteral("http://127.0.0.1:%1/packages").arg(server.port()));
  settings_->option("Environment/Internet/Check Packages")->setValue(QStringLiteral("No"));
  settings_->option("Environment/Internet/Check Updates")->setValue(QStringLiteral("No"));
  Bookmark favourite;
  favourite.setLocation(QStringLiteral("http://127.0.0.1:%1/start.rss").arg(server.port()));
  favourite.setTitle("Board news");
  favourite.setPinned(true);
  // The only feed among the favourites (the maker's is not fetched here).
  WorkspaceHistories::of(window_)->favorites()->clear();
  WorkspaceHistories::of(window_)->favorites()->addBookmark(favourite);
  for (const char *update : {"No", "Yes"}) {
    SCOPED_TRACE(update);
    settings_->option("Environment/Internet/RSS Update")->setValue(QString::fromLatin1(update));
    const qsizetype before = server.requests().size();
    // The start-up's steps for the packages and the feeds.
    window_->startPackageSystem();
    startInternetUpdates(window_, window_->packageSystem());
    if (QLatin1String(update) == "Yes")
      EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > before; }, 20000));
    else
      QTest::qWait(500);
    EXPECT_EQ(server.requests().mid(before),
              QLatin1String(update) == "Yes" ? QStringList{"GET /start.rss HTTP/1.1"} : QStringList());
    // The next run is a new main window with the same settings.
    delete window_;
    window_ = nullptr;
    makeWindow();
    WorkspaceHistories::of(window_)->favorites()->clear();
    WorkspaceHistories::of(window_)->favorites()->addBookmark(favourite);
  }
}

// The start-up says it updates the news feeds only when it does.
TEST(InternetOptionsStartUp, TheSplashScreenNamesTheFeedUpdateWhenTheOptionIsOn)
{
  testApplication();
  // The feeds it fetches go to a proxy on loopback that takes no
  // connection, so nothing leaves the machine.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString closedPort = QString::number(closed.serverPort());
  closed.close();
  for (const char *update : {"Yes", "No"}) {
    SCOPED_TRACE(update);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                       {"-disable-launcher", "-noclang", "-set-setting", "Environment/Splash Screen=Show",
                                        "-set-setting", QStringLiteral("Environment/Internet/RSS Update=%1").arg(update),
                                        "-set-setting", "Environment/Internet/Check Packages=No", "-set-setting",
                                        "Environment/Internet/Check Updates=No", "-set-setting",
                                        "Environment/Internet/HTTP Proxy Server=127.0.0.1", "-set-setting",
                                        "Environment/Internet/HTTP Proxy Port=" + closedPort},
                                       home.path(), {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1"}, 150000);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    const QStringList lines = r.output.split(QLatin1Char('\n'));
    const int packages = int(lines.indexOf("Updating Packages...")), feeds = int(lines.indexOf("Updating News Feeds...")),
              layout = int(lines.indexOf("Restoring Layout..."));
    ASSERT_GE(packages, 0) << r.output.toStdString();
    ASSERT_GT(layout, packages) << r.output.toStdString();
    if (QLatin1String(update) == "Yes") {
      EXPECT_GT(feeds, packages) << r.output.toStdString();
      EXPECT_LT(feeds, layout) << r.output.toStdString();
    } else {
      EXPECT_EQ(feeds, -1) << r.output.toStdString();
    }
  }
}

// "Enable Connection Debugging": each step of a download is a line of the
// output window's "&Network Log" pane, which exists only once something was
// logged with the option on.
TEST_F(InternetAndBrowserOptions, ConnectionDebuggingLogsEachDownloadInTheNetworkLogPane)
{
  LoopbackServer server{QByteArray(feed)};
  ASSERT_NE(server.port(), 0);
  settings_->option("Environment/Package/Source URL")
    ->setValue(QStringLiteral("http://127.0.0.1:%1/packages").arg(server.port()));
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Internet/RSS Update", "No"},
                                                             {"Environment/Internet/Check Packages", "No"},
                                                             {"Environment/Internet/Check Updates", "No"},
                                                             {"Environment/Internet/HTTP Proxy Server", ""}}));
  window_->startPackageSystem();
  startInternetUpdates(window_, window_->packageSystem());
  for (const char *debugging : {"No", "Yes"}) {
    SCOPED_TRACE(debugging);
    const int before = int(server.requests().size());
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Internet/Enable Debugging", debugging},
                                                               {"Environment/Internet/Check Packages", "No"}}));
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Internet/Check Packages", "Yes"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(server.requests().size()) > before; }, 20000));
    QTest::qWait(500);
    auto *log = qobject_cast<BuildLog *>(output->findLog("&Network Log"));
    if (QString(debugging) == "No") {
      EXPECT_EQ(log, nullptr);
      continue;
    }
    ASSERT_NE(log, nullptr);
    QStringList lines;
    for (BuildLogItem *row : log->topLevelItems())
      lines << row->message();
    // The server answered 404 for the list: the status the log shows.
    EXPECT_FALSE(lines.filter("statusCode = 404").isEmpty()) << lines.join("\n").toStdString();
  }
}
