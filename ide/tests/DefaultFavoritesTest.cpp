// A new user finds the maker's, the distributors', the forums', the chip
// families' and the news sites' links among the favourites, each once under
// its folder with its rating; a favourite the user deleted never comes back
// in later runs, and no feed among them is fetched unless the news update
// is on.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "Bookmark.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"
#include "RatingIcons.h"
#include "TolmAction.h"
#include "WorkspaceWindows.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QHostAddress>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct Expected
{
  const char *title; // null: any "<country or family> > <name>"
  const char *folder;
  int rating;
  bool pinned;
};

const char *const maker = "Tarvik Associates";
const char *const distributors = "Morvalen Distributors";
const char *const forums = "Forums, Mailing Lists, and Online Resources";
const char *const families = "Microcontrollers";
const char *const news = "Industry News";

// The links offered, in their order.
QList<Expected> expectedFavourites()
{
  QList<Expected> list = {
    {"Getting Started", maker, 4, true},
    {"Frequently Asked Questions", maker, 5, true},
    {"Tarvik Associates Home Page", maker, 2, true},
    {"Morvalen Suggestion Forum", maker, 3, true},
    {"Morvalen Twitter", maker, 1, true},
    {"Software Downloads and Drivers", maker, 2, true},
    {"Technical Support", maker, 3, true},
    {"Latest News RSS Feed", maker, 5, true},
  };
  for (int i = 0; i < 13; ++i)
    list.append({nullptr, distributors, 0, false});
  const Expected forumLinks[] = {
    {"ST Microcontroller Forum", forums, 2, false},   {"SparkFun Electronics Forum", forums, 3, false},
    {"AT91 SAM Forum", forums, 2, false},             {"LPCZone at NXP", forums, 5, false},
    {"LPCZone on Twitter", forums, 1, false},         {"LPCZone on YouTube", forums, 1, false},
    {"LPC2000 Mailing List on Yahoo!", forums, 5, false}, {"TI E2E Community", forums, 2, false},
    {"AVR Freaks", forums, 3, false},
  };
  for (const Expected &e : forumLinks)
    list.append(e);
  for (const char *family : {"Cortex-M1 > Actel", "STM32 > STMicroelectonics", "STA20xx > STMicroelectonics",
                             "LM3S > Luminary Micro", "EFM32 > Energy Micro", "LPC1000 > NXP Semiconductors",
                             "LPC2000 > NXP Semiconductors", "LPC3000 > NXP Semiconductors",
                             "LPC4000 > NXP Semiconductors", "TX03 > Toshiba Electronics", "ADuC7000 > Analog Devices",
                             "FM3 > Fujitsu", "TMS470 > Texas Instruments", "AT91SAM > Atmel", "Kinetis > Freescale",
                             "NuMicro > Nuvoton", "MAXQ > Maxim", "MSP430 > Texas Instruments", "AVR > Atmel"})
    list.append({family, families, 0, false});
  list.append({"EETimes Semiconductor News", news, 4, false});
  list.append({"ARM News RSS Feed", news, 3, false});
  list.append({nullptr, news, 3, false}); // a news site named by its domain
  return list;
}

// A row of the window as the user sees it: its folder (the group row above
// it), its title, its stars and the favourite behind it.
struct Row
{
  QString folder;
  QString title;
  QImage stars;
  Bookmark bookmark;
  HistoryListViewItem *item;
};

QList<Row> windowRows(HistoryWindow *window)
{
  window->listView()->refresh();
  const int ratingColumn = int(window->listView()->columnKeys().indexOf(Bookmark::RatingAttribute));
  QList<Row> rows;
  for (QTreeWidgetItemIterator it(window->listView()); *it; ++it) {
    if ((*it)->type() != HistoryListViewItem::ItemType)
      continue;
    auto *item = static_cast<HistoryListViewItem *>(*it);
    const QString folder = item->parent() ? item->parent()->text(0) : QString();
    rows.append({folder, item->bookmark().title(), item->pixmap(ratingColumn).toImage(), item->bookmark(), item});
  }
  return rows;
}

// A small HTTP server on loopback that notes each request's first line and
// answers 404; as a proxy it sees every address the IDE asks for.
class NotingProxy : public QObject
{
public:
  NotingProxy()
  {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
          buffers_[socket] += socket->readAll();
          const QByteArray &buffer = buffers_[socket];
          if (buffer.indexOf("\r\n\r\n") < 0)
            return;
          requests_ << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")));
          socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  const QStringList &requests() const { return requests_; }

private:
  QTcpServer server_;
  QStringList requests_;
  QMap<QTcpSocket *, QByteArray> buffers_;
};

class DefaultFavorites : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  HistoryWindow *favoritesWindow()
  {
    auto *window = qobject_cast<HistoryWindow *>(GUIBuilder::findObject("$ide_favorites_window"));
    window_->show();
    if (window)
      window->showAction()->trigger(); // View > Favorites
    return window;
  }
};

} // namespace

TEST_F(DefaultFavorites, ANewUserFindsTheLinksUnderTheirFoldersWithTheirRatings)
{
  HistoryWindow *window = favoritesWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());
  const QList<Row> rows = windowRows(window);
  const QList<Expected> expected = expectedFavourites();
  ASSERT_EQ(rows.size(), expected.size());

  // Offered in order: the favourites' sequence follows the list.
  QList<Bookmark> inOrder = window->manager()->sortedBookmarks(HistoryGrouping(0, 24, 0), 9999);
  ASSERT_EQ(inOrder.size(), expected.size());
  static const QRegularExpression pair(QStringLiteral("^[^>]+\\S > \\S[^>]+$"));
  static const QRegularExpression domain(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
  QMap<QString, Row> byTitle;
  for (const Row &r : rows) {
    EXPECT_FALSE(byTitle.contains(r.title)) << "twice: " << r.title.toStdString();
    byTitle.insert(r.title, r);
  }
  QStringList links;
  for (int i = 0; i < expected.size(); ++i) {
    const Expected &e = expected[i];
    const Bookmark &b = inOrder[i];
    SCOPED_TRACE(b.title().toStdString());
    if (e.title)
      EXPECT_EQ(b.title(), QString::fromUtf8(e.title));
    else if (QLatin1String(e.folder) == QLatin1String(news))
      EXPECT_TRUE(domain.match(b.title()).hasMatch());
    else
      EXPECT_TRUE(pair.match(b.title()).hasMatch());
    ASSERT_TRUE(byTitle.contains(b.title()));
    const Row &row = byTitle[b.title()];
    EXPECT_EQ(row.folder, QString::fromUtf8(e.folder));
    EXPECT_EQ(row.bookmark.category(), QString::fromUtf8(e.folder));
    EXPECT_EQ(row.bookmark.rating(), e.rating);
    EXPECT_EQ(row.stars, ratingIcon(e.rating).toImage()) << "stars shown for " << e.rating;
    EXPECT_EQ(row.bookmark.isPinned(), e.pinned);
    EXPECT_EQ(row.bookmark.line(), -1);
    EXPECT_EQ(row.bookmark.column(), -1);
    links << b.location();
    if (!e.title || QString::fromUtf8(e.title) != QLatin1String("Getting Started")) {
      const QUrl url(b.location());
      EXPECT_TRUE(url.isValid() && (url.scheme() == "https" || url.scheme() == "http") && !url.host().isEmpty())
          << b.location().toStdString();
    }
  }
  // Every link is a different place.
  QStringList distinct = links;
  distinct.removeDuplicates();
  EXPECT_EQ(distinct.size(), links.size());
  // The tutorial of the installation, and the maker's redirect links.
  EXPECT_EQ(byTitle["Getting Started"].bookmark.location(),
            QString(installDirectory()).replace('\\', '/') + "/html/ide_tutorial.htm");
  const struct
  {
    const char *title, *topic;
  } topics[] = {{"Frequently Asked Questions", "faq"},
                {"Morvalen Suggestion Forum", "suggestion"},
                {"Technical Support", "support"}};
  for (const auto &t : topics)
    EXPECT_EQ(byTitle[t.title].bookmark.location(), QString::fromUtf8(webLinkTopic(t.topic))) << t.title;
  EXPECT_EQ(byTitle["Tarvik Associates Home Page"].bookmark.location(), QString::fromUtf8(homePageAddress()));
  // The maker's feed is the one subscribed; the others are feeds too.
  for (const char *feed : {"Latest News RSS Feed", "EETimes Semiconductor News", "ARM News RSS Feed"}) {
    const QString path = QUrl(byTitle[feed].bookmark.location()).path();
    EXPECT_TRUE(path.endsWith(".rss") || path.endsWith(".xml") || path.endsWith(".atom")) << feed;
  }
  EXPECT_EQ(QUrl(byTitle["Latest News RSS Feed"].bookmark.location()).host(), QUrl(homePageAddress()).host());
}

// Deleted by the user, a favourite stays deleted in the next run (a second
// main window over the same settings); the others are not added twice.
TEST_F(DefaultFavorites, ADeletedFavouriteIsNotBackInTheNextRun)
{
  HistoryWindow *window = favoritesWindow();
  ASSERT_NE(window, nullptr);
  const QList<Row> before = windowRows(window);
  ASSERT_EQ(before.size(), expectedFavourites().size());
  HistoryListViewItem *support = nullptr;
  for (const Row &r : before)
    if (r.title == "Technical Support")
      support = r.item;
  ASSERT_NE(support, nullptr);
  // Its context menu's "&Remove".
  window->listView()->setCurrentItem(support);
  bool removed = false;
  QTimer::singleShot(0, [&] {
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      if (QAction *remove = actionTitled(menu->actions(), "Remove")) {
        remove->trigger();
        removed = true;
      }
      menu->close();
    }
  });
  const QPoint at = window->listView()->visualItemRect(support).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->listView()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(window->listView()->viewport(), &event);
  ASSERT_TRUE(removed);
  QStringList titles;
  for (const Row &r : windowRows(window))
    titles << r.title;
  EXPECT_FALSE(titles.contains("Technical Support"));
  EXPECT_EQ(titles.size(), before.size() - 1);

  // File > Save All keeps the stores in the settings; the next run's main
  // window reads them.
  auto *saveAll = qobject_cast<QAction *>(GUIBuilder::findObject("FileSaveAll"));
  ASSERT_NE(saveAll, nullptr);
  saveAll->trigger();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    delete window_;
    window_ = nullptr;
    makeWindow();
    window = favoritesWindow();
    ASSERT_NE(window, nullptr);
    QStringList again;
    for (const Row &r : windowRows(window))
      again << r.title;
    EXPECT_FALSE(again.contains("Technical Support"));
    again.sort();
    titles.sort();
    EXPECT_EQ(again, titles);
    EXPECT_EQ(WorkspaceHistories::of(window_)->autoFavorites()->sortedBookmarks(HistoryGrouping(1, 0, 0), 9999).size(),
              before.size());
    qobject_cast<QAction *>(GUIBuilder::findObject("FileSaveAll"))->trigger();
  }
}

// A start with the default settings fetches no feed but the subscribed
// one, and that only while the news update is on; every address goes
// through the proxy on loopback here, so nothing leaves the machine.
TEST_F(DefaultFavorites, OnlyTheSubscribedFeedIsFetchedAndOnlyWithTheNewsUpdate)
{
  ASSERT_TRUE(settings_->option("Environment/Internet/RSS Update")->toBool()) << "on for a new user";
  NotingProxy proxy;
  ASSERT_NE(proxy.port(), 0);
  settings_->option("Environment/Internet/Check Packages")->setValue(QStringLiteral("No"));
  settings_->option("Environment/Internet/Check Updates")->setValue(QStringLiteral("No"));
  settings_->option("Environment/Internet/HTTP Proxy Server")->setValue(QStringLiteral("127.0.0.1"));
  settings_->option("Environment/Internet/HTTP Proxy Port")->setValue(QString::number(proxy.port()));
  const QString feed = QUrl(QString::fromUtf8(homePageAddress())).host();
  for (const char *update : {"No", "Yes"}) {
    SCOPED_TRACE(update);
    delete window_;
    window_ = nullptr;
    makeWindow();
    settings_->option("Environment/Internet/RSS Update")->setValue(QString::fromLatin1(update));
    const qsizetype before = proxy.requests().size();
    // The start-up's steps for the packages and the feeds.
    window_->startPackageSystem();
    startInternetUpdates(window_, window_->packageSystem());
    if (QLatin1String(update) == "Yes")
      EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.requests().size() > before; }, 20000));
    QTest::qWait(500);
    const QStringList seen = proxy.requests().mid(before);
    if (QLatin1String(update) == "No") {
      EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(seen.size(), 1) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen[0].contains(feed)) << seen[0].toStdString();
    for (const char *other : {"eetimes", "arm.com"})
      EXPECT_FALSE(seen[0].contains(other)) << seen[0].toStdString();
  }
}
