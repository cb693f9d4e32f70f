/*
 * Gives a main window its dock windows, history menus and background checks, with the histories
 * read from one WorkspaceHistories object held as its child. createWorkspaceWindow and
 * createHistoryMenu match a name against a table row and fetch that row's store through
 * WorkspaceHistories::of, so a window and a menu over the same history show the same entries.
 * Links clicked in the news window or the dashboard go through workspaceLinkClicked.
 * startReleaseUpdateCheck and startInternetUpdates act once per main window, and their setting
 * callbacks are disconnected when the checking object is destroyed.
 */
#include "WorkspaceWindows.h"

#include "BookmarksWindow.h"
#include "BookmarkIcons.h"
#include "Dashboard.h"
#include "ErrorsWindow.h"
#include "HistoryMenu.h"
#include "TolmAction.h"
#include "DownloadManager.h"
#include "EnvironmentSettings.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "NewsFeedUpdater.h"
#include "EnvironmentPropertyValue.h"
#include "PackageSystem.h"
#include "PackageUpdateIcon.h"
#include "RSSWindow.h"
#include "ReleaseUpdates.h"
#include "Waypoints.h"
#include "WorkspaceLinks.h"
#include "TextHelpers.h"
#include "Bookmark.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

// Being a child of mainWindow ties the lifetime of the stores to it and lets of() find them. A set
// made directly with new is therefore the one that of() returns later.
WorkspaceHistories::WorkspaceHistories(QObject *mainWindow, EnvironmentSettings *settings)
  : QObject(mainWindow)
{
  // of() searches for this exact name. If the two strings differed, each call to of() would make
  // another set of stores, and windows and menus would no longer share entries.
  setObjectName(QStringLiteral("WorkspaceHistories"));
  files_ = new HistoryManager(QStringLiteral("Environment/File History"), 0, settings, this);
  projects_ = new HistoryManager(QStringLiteral("Environment/Project History"), 0, settings, this);
  browser_ = new HistoryManager(QStringLiteral("Environment/Browser/History"), 1, settings, this);
  favorites_ = new HistoryManager(QStringLiteral("Environment/Browser/Favorites"), 1, settings, this);
  autoFavorites_ = new HistoryManager(QStringLiteral("Environment/Browser/Favorites Auto Added"), 1, settings, this);
  tasks_ = new HistoryManager(QStringLiteral("Environment/Task History"), 1, settings, this);
  news_ = new HistoryManager(QStringLiteral("Environment/RSS History"), 1, settings, this);
  waypoints_ = new HistoryManager(QString(), 1, settings, this);
  packageFiles_ = new HistoryManager(QString(), 1, settings, this);
  // The trail takes the waypoints_ pointer, so it has to be made after that store.
  trail_ = new WaypointTrail(waypoints_);
}

// The trail gets no parent and is deleted by hand. This body runs before the QObject base class
// deletes its children, so the trail goes while this object is still whole.
WorkspaceHistories::~WorkspaceHistories() { delete trail_; }

// Only autoFavorites_ decides whether a link is new; favorites_ is not asked. Offering one link
// twice adds it to both stores the first time and returns early the second time.
void WorkspaceHistories::addDefaultFavorite(const QString &title, const QString &link, const QString &folder,
                                            int rating, bool flag)
{
  // The lookup and both stores use this bookmark's location() instead of the raw link, so the
  // stored text has the same form as the one the next lookup is made from.
  const Bookmark offered(link, -1, -1, title);
  if (autoFavorites_->containsLocation(offered))
    return;
  // Both stores get the same values. Without the entry in autoFavorites_ the check above would let
  // the same link through again on the next call.
  autoFavorites_->addFavorite(title, offered.location(), folder, rating, flag, QString());
  favorites_->addFavorite(title, offered.location(), folder, rating, flag, QString());
}

namespace {

// One row of the tables below, kept as plain literals and turned into QString only when offered.
// The link identifies a favourite in the record, so a changed address counts as a new link and is
// offered once more to users who already had the old one, while a changed title or rating does not
// reach them.
struct DefaultFavorite
{
  const char *title;
  const char *link; // a web address, or a topic of the maker's redirect link
  int rating;
};

// Distributors, forums and chip families, each under its folder.
const DefaultFavorite distributors[] = {
  {"Australia > element14", "https://au.element14.com/", 0},
  {"Canada > Digi-Key Electronics", "https://www.digikey.ca/", 0},
  {"China > LCSC Electronics", "https://www.lcsc.com/", 0},
  {"France > Farnell", "https://fr.farnell.com/", 0},
  {"Germany > Reichelt Elektronik", "https://www.reichelt.de/", 0},
  {"India > Mouser Electronics", "https://www.mouser.in/", 0},
  {"Italy > RS Components", "https://it.rs-online.com/", 0},
  {"Japan > Chip One Stop", "https://www.chip1stop.com/", 0},
  {"Netherlands > Conrad Electronic", "https://www.conrad.nl/", 0},
  {"Sweden > Elfa Distrelec", "https://www.elfadistrelec.se/", 0},
  {"Switzerland > Distrelec", "https://www.distrelec.ch/", 0},
  {"United Kingdom > Farnell", "https://uk.farnell.com/", 0},
  {"United States > Digi-Key Electronics", "https://www.digikey.com/", 0},
};

// These rows carry ratings from 1 to 5, while the other two tables leave 0. FavoritesMenu sorts by
// rating, so the numbers affect the order there.
const DefaultFavorite forums[] = {
  {"ST Microcontroller Forum", "https://community.st.com/", 2},
  {"SparkFun Electronics Forum", "https://forum.sparkfun.com/", 3},
  {"AT91 SAM Forum", "https://www.at91.com/", 2},
  {"LPCZone at NXP", "https://www.nxp.com/lpczone", 5},
  {"LPCZone on Twitter", "https://twitter.com/lpczone", 1},
  {"LPCZone on YouTube", "https://www.youtube.com/user/lpczone", 1},
  {"LPC2000 Mailing List on Yahoo!", "https://groups.yahoo.com/group/lpc2000/", 5},
  {"TI E2E Community", "https://e2e.ti.com/", 2},
  {"AVR Freaks", "https://www.avrfreaks.net/", 3},
};

const DefaultFavorite families[] = {
  {"Cortex-M1 > Actel", "https://www.microsemi.com/product-directory/fpga-soc/cortex-m1", 0},
  {"STM32 > STMicroelectonics", "https://www.st.com/stm32", 0},
  {"STA20xx > STMicroelectonics", "https://www.st.com/sta2062", 0},
  {"LM3S > Luminary Micro", "https://www.ti.com/product-category/microcontrollers/stellaris", 0},
  {"EFM32 > Energy Micro", "https://www.silabs.com/mcu/32-bit/efm32-gecko", 0},
  {"LPC1000 > NXP Semiconductors", "https://www.nxp.com/products/lpc1000", 0},
  {"LPC2000 > NXP Semiconductors", "https://www.nxp.com/products/lpc2000", 0},
  {"LPC3000 > NXP Semiconductors", "https://www.nxp.com/products/lpc3000", 0},
  {"LPC4000 > NXP Semiconductors", "https://www.nxp.com/products/lpc4000", 0},
  {"TX03 > Toshiba Electronics", "https://toshiba.semicon-storage.com/ap-en/semiconductor/product/microcomputers.html", 0},
  {"ADuC7000 > Analog Devices", "https://www.analog.com/en/products/processors-microcontrollers.html", 0},
  {"FM3 > Fujitsu", "https://www.fujitsu.com/global/products/devices/semiconductor/microcontroller/fm3/", 0},
  {"TMS470 > Texas Instruments", "https://www.ti.com/product-category/microcontrollers/tms470", 0},
  {"AT91SAM > Atmel", "https://www.microchip.com/en-us/products/microcontrollers-and-microprocessors/32-bit-mcus/sam-32-bit-mcus", 0},
  {"Kinetis > Freescale", "https://www.nxp.com/products/kinetis", 0},
  {"NuMicro > Nuvoton", "https://www.nuvoton.com/products/microcontrollers/arm-cortex-m0-mcus/", 0},
  {"MAXQ > Maxim", "https://www.analog.com/en/product-category/maxq-microcontrollers.html", 0},
  {"MSP430 > Texas Instruments", "https://www.ti.com/microcontrollers-mcus-processors/msp430-microcontrollers/overview.html", 0},
  {"AVR > Atmel", "https://www.microchip.com/en-us/products/microcontrollers-and-microprocessors/8-bit-mcus/avr-mcus", 0},
};

QString topicLink(const char *topic) { return QString::fromUtf8(webLinkTopic(topic)); }

} // namespace

// Can run each time a favourites window is made, because links already in the record are passed
// over. The maker's links are offered pinned, the tables and the industry news unpinned.
void WorkspaceHistories::addDefaultFavorites()
{
  const QString maker = QStringLiteral("Tarvik Associates");
  // Further down "downloads/" and "rss/latest.xml" are appended with no slash in between, so this
  // address has to end with one.
  const QString site = QString::fromUtf8(homePageAddress());
  // The directory becomes part of a link, hence the forward slashes: C:\ide gives
  // C:/ide/html/ide_tutorial.htm. Another install directory gives another link, which the record
  // does not hold yet, so the tutorial is offered again.
  QString install = installDirectory();
  install.replace(QLatin1Char('\\'), QLatin1Char('/'));
  addDefaultFavorite(QStringLiteral("Getting Started"), install + QStringLiteral("/html/ide_tutorial.htm"), maker, 4,
                     true);
  addDefaultFavorite(QStringLiteral("Frequently Asked Questions"), topicLink("faq"), maker, 5, true);
  addDefaultFavorite(QStringLiteral("Tarvik Associates Home Page"), site, maker, 2, true);
  addDefaultFavorite(QStringLiteral("Morvalen Suggestion Forum"), topicLink("suggestion"), maker, 3, true);
  addDefaultFavorite(QStringLiteral("Morvalen Twitter"), QStringLiteral("https://twitter.com/morvalen"), maker, 1,
                     true);
  addDefaultFavorite(QStringLiteral("Software Downloads and Drivers"), site + QStringLiteral("downloads/"), maker, 2,
                     true);
  addDefaultFavorite(QStringLiteral("Technical Support"), topicLink("support"), maker, 3, true);
  // The pin matters for a feed: the news updater reads pinned feed favourites and leaves unpinned
  // ones out.
  addDefaultFavorite(QStringLiteral("Latest News RSS Feed"), site + QStringLiteral("rss/latest.xml"), maker, 5, true);
  const struct
  {
    const char *folder;
    // The tables differ in length, so each group carries a pointer to its first row and one past
    // its last.
    const DefaultFavorite *first, *end;
  } groups[] = {
    {"Morvalen Distributors", std::begin(distributors), std::end(distributors)},
    {"Forums, Mailing Lists, and Online Resources", std::begin(forums), std::end(forums)},
    {"Microcontrollers", std::begin(families), std::end(families)},
  };
  for (const auto &group : groups)
    for (const DefaultFavorite *f = group.first; f != group.end; ++f)
      addDefaultFavorite(QString::fromUtf8(f->title), QString::fromUtf8(f->link), QString::fromUtf8(group.folder),
                         f->rating, false);
  // Offered without a pin, so these stay ordinary favourites until the user pins them.
  const QString news = QStringLiteral("Industry News");
  addDefaultFavorite(QStringLiteral("EETimes Semiconductor News"),
                     QStringLiteral("https://www.eetimes.com/designline/semiconductors/feed.xml"), news, 4, false);
  addDefaultFavorite(QStringLiteral("ARM News RSS Feed"), QStringLiteral("https://www.arm.com/company/news/feed.xml"),
                     news, 3, false);
  addDefaultFavorite(QStringLiteral("electronicsweekly.com"), QStringLiteral("https://www.electronicsweekly.com/"),
                     news, 3, false);
}

// mainWindow must not be null, since it is searched at once. A set made here gets no
// EnvironmentSettings; a caller that wants to pass its own has to construct the stores before the
// first call.
WorkspaceHistories *WorkspaceHistories::of(QObject *mainWindow)
{
  // Only direct children count, so the stores of a window nested deeper are not mistaken for those
  // of this one.
  if (auto *existing = mainWindow->findChild<WorkspaceHistories *>(QStringLiteral("WorkspaceHistories"),
                                                                   Qt::FindDirectChildrenOnly))
    return existing;
  return new WorkspaceHistories(mainWindow);
}

// Takes the first receiver it finds: the installed dispatcher, then a linkClicked method, then
// focusURL. With none of them the link is dropped silently. The origin of the link is not checked
// here, so that has to happen before the call.
void workspaceLinkClicked(QWidget *mainWindow, const QString &link)
{
  if (WorkspaceLinks::hasDispatcher()) {
    WorkspaceLinks::dispatch(link);
    return;
  }
  // Tested only now because an installed dispatcher needs no main window.
  if (!mainWindow)
    return;
  // The lookup needs the normalised signature, so a slot declared with const QString & is found as
  // "linkClicked(QString)". A method unknown to the meta-object gives -1 and is skipped.
  const QMetaObject *meta = mainWindow->metaObject();
  if (meta->indexOfMethod("linkClicked(QString)") >= 0)
    QMetaObject::invokeMethod(mainWindow, "linkClicked", Q_ARG(QString, link));
  else if (meta->indexOfMethod("focusURL(QString)") >= 0)
    QMetaObject::invokeMethod(mainWindow, "focusURL", Q_ARG(QString, link));
}

// Does nothing when the window already has a check as a direct child. The icon, the download
// manager and the dashboard are looked up once, so they should exist before this call; ones made
// later are not picked up.
void startReleaseUpdateCheck(QWidget *mainWindow)
{
  if (!mainWindow || mainWindow->findChild<ReleaseUpdateCheck *>(QString(), Qt::FindDirectChildrenOnly))
    return;
  auto *icon = mainWindow->findChild<ReleaseUpdateIcon *>(QStringLiteral("release-update-icon"));
  auto *check = new ReleaseUpdateCheck(icon, mainWindow->findChild<DownloadManager *>(), mainWindow);
  check->setDashboard(Dashboard::instance());
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    // The settings keep the callback and may outlive the check. The QPointer turns null when the
    // check is deleted, while a raw pointer would dangle.
    QPointer<ReleaseUpdateCheck> guard(check);
    const int connection = settings->connectSettingChanged([guard](const QString &key) {
      if (guard && key == QLatin1String("Environment/Internet/Check Updates"))
        QTimer::singleShot(0, guard, &ReleaseUpdateCheck::checkForUpdate);
    });
    // Removes the callback along with the check. The settings are asked for again because they may
    // be gone by then, for example while the program shuts down.
    QObject::connect(check, &QObject::destroyed, [connection] {
      if (EnvironmentSettings *s = EnvironmentSettings::instance())
        s->disconnectSettingChanged(connection);
    });
  }
  QTimer::singleShot(0, check, &ReleaseUpdateCheck::checkForUpdate);
}

// Makes a new window on each call and does not look for an existing one. The windows with their
// own classes are handled first, the plain history windows through the table.
TolmDockWindow *createWorkspaceWindow(QWidget *mainWindow, const QString &objectName)
{
  if (objectName == QLatin1String("$ide_bookmarks_window"))
    return new BookmarksWindow(mainWindow);
  if (objectName == QLatin1String("$ide_errors_window"))
    return new ErrorsWindow(mainWindow);
  if (objectName == QLatin1String("$ide_latest_news_window")) {
    auto *news = new RSSWindow(QStringLiteral("Latest &News"), QStringLiteral("LatestNewsWindow"), mainWindow,
                               objectName, WorkspaceHistories::of(mainWindow)->news(),
                               BookmarkIcons::pixmap(BookmarkIcons::NewsFeed));
    // With mainWindow as the receiver, Qt drops the connection when it is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(news, &RSSWindow::linkClicked, mainWindow,
                     [mainWindow](const QString &link) { workspaceLinkClicked(mainWindow, link); });
    return news;
  }
  if (objectName == QLatin1String("$ide_dashboard_window")) {
    auto *dashboard = new Dashboard(WorkspaceHistories::of(mainWindow), mainWindow->findChild<PackageSystem *>(),
                                    mainWindow);
    // linkClicked is overloaded, so qOverload has to name the QString version.
    QObject::connect(dashboard, qOverload<const QString &>(&Dashboard::linkClicked), mainWindow,
                     [mainWindow](const QString &link) { workspaceLinkClicked(mainWindow, link); });
    // The package system of the main window comes after its dock windows.
    QPointer<Dashboard> guard(dashboard);
    // The lookup above may have found no package system. This one runs once control is back in the
    // event loop, and Qt cancels it if the dashboard is deleted first.
    QTimer::singleShot(0, dashboard, [guard, mainWindow] {
      if (guard)
        guard->setPackageSystem(mainWindow->findChild<PackageSystem *>());
    });
    return dashboard;
  }
  struct Entry
  {
    const char *objectName;
    const char *caption;
    const char *actionName;
    // A pointer to a getter of WorkspaceHistories, so that a fixed row can name a store that is
    // only known once the main window's set has been fetched.
    HistoryManager *(WorkspaceHistories::*store)() const;
    QList<int> columns;
    // Field numbers as listed below. For favourites {9, 3, 11, 7} reads category, rating, site,
    // last visited; in the tasks row 0 stands for none.
    QList<int> groupKeys;
    HistoryGrouping grouping;
    // Rows that leave out the last value get this text.
    const char *emptyText = "No history";
  };
  // Title (1), Rating (3), Last Visited (7), Category (9), Site (11),
  // Line (20), sequence (24), File Type (25).
  const Entry entries[] = {
    {"$ide_file_history_window", "Recent Files", "FileHistoryWindow", &WorkspaceHistories::files,
     {1, 3, 7}, {7, 11, 25, 3, 9}, HistoryGrouping(7, 1, 0)},
    {"$ide_project_history_window", "Recent Projects", "ProjectHistoryWindow", &WorkspaceHistories::projects,
     {1, 3, 7}, {7, 11, 3, 9}, HistoryGrouping(7, 1, 0)},
    {"$ide_favorites_window", "Favorites", "FavoritesWindow", &WorkspaceHistories::favorites,
     {1, 3, 7}, {9, 3, 11, 7}, HistoryGrouping(9, 1, 0), "No favorites"},
    {"$ide_browser_history_window", "Browser History", "BrowserHistoryWindow", &WorkspaceHistories::browser,
     {1, 7, 11}, {7, 11, 3}, HistoryGrouping(7, 1, 0)},
    {"$ide_waypoint_window", "Waypoints", "WaypointsWindow", &WorkspaceHistories::waypoints,
     {1, 20}, {}, HistoryGrouping(0, 24, 0), "No waypoints"},
    // Title, Category (9), Importance (2); by importance, category or none.
    {"$ide_tasks_window", "Tasks", "TasksWindow", &WorkspaceHistories::tasks,
     {1, 9, 2}, {2, 9, 0}, HistoryGrouping(2, 12, 0), "No tasks"},
  };
  for (const Entry &e : entries) {
    if (objectName != QLatin1String(e.objectName))
      continue;
    // Fetched only after a name has matched, so an unknown name does not create the stores.
    WorkspaceHistories *stores = WorkspaceHistories::of(mainWindow);
    auto *window = new HistoryWindow(QString::fromLatin1(e.caption), QString::fromLatin1(e.actionName),
                                     mainWindow, objectName, (stores->*e.store)());
    window->setColumns(e.columns, e.groupKeys, e.grouping);
    window->setEmptyText(QString::fromLatin1(e.emptyText));
    // The default links are offered when the favourites window is made; making FavoritesMenu alone
    // does not add them.
    if (e.store == &WorkspaceHistories::favorites)
      stores->addDefaultFavorites();
    if (e.store == &WorkspaceHistories::tasks)
      window->setDefaultDockSite(QStringLiteral("DockBottom"));
    return window;
  }
  return nullptr;
}

HistoryMenu *createHistoryMenu(QWidget *mainWindow, const QString &name, QWidget *parent)
{
  struct Entry
  {
    const char *name;
    HistoryManager *(WorkspaceHistories::*store)() const;
    int key;
    const char *window;
    // The field for the headings, which may differ from the sort key: MostVisitedFilesMenu sorts
    // by visits (6) but is headed by the day last visited (7).
    int presenterKey;
    int labelStyle;
  };
  // Sorted by Last Visited (7), visits (6) or Rating (3); headed by the
  // day last visited or the rating, named by the title or the path (style 4
  // shortened, style 3 shortened with the title after it).
  const Entry entries[] = {
    {"RecentFilesMenu", &WorkspaceHistories::files, 7, "$ide_file_history_window", 7, 4},
    {"RecentProjectsMenu", &WorkspaceHistories::projects, 7, "$ide_project_history_window", 7, 0},
    {"MostVisitedFilesMenu", &WorkspaceHistories::files, 6, "$ide_file_history_window", 7, 3},
    {"MostVisitedProjectsMenu", &WorkspaceHistories::projects, 6, "$ide_project_history_window", 7, 4},
    {"MostVisitedPagesMenu", &WorkspaceHistories::browser, 6, "$ide_browser_history_window", 7, 0},
    {"BrowserHistoryMenu", &WorkspaceHistories::browser, 7, "$ide_browser_history_window", 7, 0},
    {"FavoritesMenu", &WorkspaceHistories::favorites, 3, "$ide_favorites_window", 3, 0},
    {"TasksMenu", &WorkspaceHistories::tasks, 3, "$ide_tasks_window", 3, 0},
  };
  for (const Entry &e : entries) {
    if (name != QLatin1String(e.name))
      continue;
    // Stays null when the matching dock window has not been made yet, so create the windows before
    // the menus that should lead to them.
    QAction *show = nullptr;
    if (auto *w = mainWindow->findChild<TolmDockWindow *>(QString::fromLatin1(e.window)))
      show = w->showAction();
    return new HistoryMenu((WorkspaceHistories::of(mainWindow)->*e.store)(), HistoryGrouping(e.key, 0, 0),
                           BookmarkPresenter(e.presenterKey, e.labelStyle), parent ? parent : mainWindow, name, 20,
                           show);
  }
  return nullptr;
}

// The updater's object name marks the work as started, so a second call returns at once. packages
// may be null; the package refreshes are then skipped.
void startInternetUpdates(QWidget *mainWindow, PackageSystem *packages)
{
  if (!mainWindow || mainWindow->findChild<NewsFeedUpdater *>(QStringLiteral("news-feed-updater")))
    return;
  auto *feeds = new NewsFeedUpdater(WorkspaceHistories::of(mainWindow), mainWindow->findChild<DownloadManager *>(),
                                    mainWindow);
  feeds->setObjectName(QStringLiteral("news-feed-updater"));
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  // Without settings the updater stays but nothing triggers it. A later call does not make up for
  // that, because the guard above finds the updater.
  if (!settings)
    return;
  // Reads the option anew at each use, so the callback sees the current value. Missing settings or
  // a missing option count as off.
  auto rssOn = [] {
    EnvironmentSettings *now = EnvironmentSettings::instance();
    EnvironmentPropertyValue *value = now ? now->option(QStringLiteral("Environment/Internet/RSS Update")) : nullptr;
    return value && value->toBool();
  };
  if (rssOn())
    feeds->updateFeeds();
  // The callback lives in the settings and can outlast all three objects, so it holds them weakly
  // and tests each one before use.
  QPointer<NewsFeedUpdater> guard(feeds);
  QPointer<PackageSystem> registry(packages);
  QPointer<QWidget> window(mainWindow);
  const int connection = settings->connectSettingChanged([guard, registry, window, rssOn](const QString &key) {
    if (!guard)
      return;
    // Server and port are separate keys, so a change to either one starts the refresh.
    const bool proxy = key == QLatin1String("Environment/Internet/HTTP Proxy Server") ||
                       key == QLatin1String("Environment/Internet/HTTP Proxy Port");
    if (proxy) {
      // The downloads from now on go through the new proxy.
      if (rssOn())
        guard->updateFeeds();
      if (registry)
        registry->refreshPackageList(false);
      // Searched at the time of the change, so it does not matter which of the two start functions
      // ran first.
      if (window)
        if (auto *check = window->findChild<ReleaseUpdateCheck *>(QString(), Qt::FindDirectChildrenOnly))
          QTimer::singleShot(0, check, &ReleaseUpdateCheck::checkForUpdate);
    } else if (key == QLatin1String("Environment/Internet/RSS Update")) {
      if (rssOn())
        guard->updateFeeds();
    } else if (key == QLatin1String("Environment/Internet/Check Packages")) {
      // The value itself is not read here: the list is refreshed whichever way the option changed.
      if (registry)
        registry->refreshPackageList(false);
    }
  });
  // The connection number belongs to this settings object. The pointer is compared with the
  // current instance before use, so neither a deleted object nor a newer one is asked to drop it.
  QObject::connect(feeds, &QObject::destroyed, [settings, connection] {
    if (EnvironmentSettings::instance() == settings)
      settings->disconnectSettingChanged(connection);
  });
}
