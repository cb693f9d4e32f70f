/*
 * Builds a dockable start page of five panes in two columns: packages, software updates, news,
 * projects and links. The constructor makes the panes, connects the histories and the package
 * system to the methods that fill them, and runs each of those once. Each filling method starts
 * with the pane's begin() and lays out all its rows again, so no row is patched in place. Clicks
 * travel the other way: links pass the check in openLink() and leave as the linkClicked signal,
 * while commands are invoked by name on the main window. A slot that needs the clicked button's
 * data takes it from sender().
 */
#include "Dashboard.h"

#include "PunctuationProvider.h"
#include "BookmarkIcons.h"
#include "BookmarkLinkButton.h"
#include "DashboardPane.h"
#include "DateLabels.h"
#include "EnvironmentPropertyCheckSlider.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HistoryManager.h"
#include "NewsBadges.h"
#include "NewsFeedUpdater.h"
#include "DownloadManager.h"
#include "PackageSystem.h"
#include "PackageSystemPackageInfo.h"
#include "PackageUpdateIcon.h"
#include "ProductIdentity.h"
#include "TolmLabel.h"
#include "TolmLinearGradient.h"
#include "TolmToolButton.h"
#include "WorkspaceLinks.h"
#include "WorkspaceWindows.h"

#include <QFileInfo>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Holds the dashboard that instance() returns. The QPointer turns null when that widget is
// destroyed, and a dashboard constructed later takes the place of an earlier one.
QPointer<Dashboard> &theDashboard()
{
  static QPointer<Dashboard> d;
  return d;
}

// The comparison is exact after trimming: "<p></p>" with blanks around it is empty, but "<p> </p>"
// counts as a text.
bool isEmptyDescription(const QString &description)
{
  const QString d = description.trimmed();
  return d.isEmpty() || d == QLatin1String("<p></p>");
}

// Returns null when there is no settings object, so the callers test the result before they build
// a slider on it.
EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

bool settingOn(const char *key)
{
  return PackageSystem::booleanSetting(QString::fromLatin1(key), true);
}

QFont scaledFont(const QFont &font, double scale)
{
  QFont f = font;
  // setPointSizeF() needs a size above zero, hence the floor of 1 point: 10 points at scale 0.7
  // give 7, while 1 point at 0.7 stays 1.
  f.setPointSizeF(qMax(1.0, f.pointSizeF() * scale));
  return f;
}

// A sub-pane of a pane: a group with a title, a count and its own rows.
DisclosurePanel *subPane(DashboardPane *pane, const QString &title)
{
  auto *group = new DisclosurePanel(false, title, pane->contentFrame(), 1.1);
  group->disclosureWidget()->label()->setColor(QColor(90, 103, 121));
  group->disclosureWidget()->label()->setGradient(TolmLinearGradient(TolmLinearGradient::LightGray));
  group->disclosureWidget()->setButtonAlwaysVisible(true);
  group->contentLayout()->setContentsMargins(8, 2, 2, 2);
  group->contentLayout()->setSpacing(2);
  group->contentFrame()->setAutoFillBackground(true);
  QPalette p = group->contentFrame()->palette();
  // An auto-filled background is painted with the Window role, so that role takes the Base colour,
  // which follows the user's palette where a fixed white would not.
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  group->contentFrame()->setPalette(p);
  // A group starts concealed and its caller reveals it if it should be open. The example projects
  // are not revealed, so they stay folded.
  group->conceal();
  pane->add(group);
  return group;
}

void setCount(DisclosurePanel *group, int count)
{
  TitleLabel *label = group->disclosureWidget()->label();
  label->setSecondText(QStringLiteral("(%1)").arg(count));
  label->setShowSecondText(true);
}

// Makes the button but leaves it to the caller to put it in a layout. The url argument is not
// always an address: populatePackages() passes a package name there.
PackageUpdateButton *noticeButton(QWidget *parent, const QString &text, BookmarkIcons::Kind icon,
                                  const QString &url = QString(), bool underline = true)
{
  auto *button = new PackageUpdateButton(parent);
  button->setNotice(text, BookmarkIcons::pixmap(icon), url, underline);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}


} // namespace

// histories is used directly, here and in each later refill, so it must not be null and must
// outlive the dashboard. packages may be null and can come later through setPackageSystem().
Dashboard::Dashboard(WorkspaceHistories *histories, PackageSystem *packages, QWidget *mainWindow)
  : TolmDockWindow(QStringLiteral("Dashboard"), QStringLiteral("Dashboard"), mainWindow,
                   QStringLiteral("$ide_dashboard_window")),
    mainWindow_(mainWindow), histories_(histories), packageSystem_(packages)
{
  theDashboard() = this;
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("dashboard-scroll"));
  scroll_->setFrameStyle(QFrame::NoFrame);
  // The content follows the width of the viewport. With the horizontal bar off, nothing could be
  // scrolled sideways, so a narrow window is handled by stacking the columns in arrangeColumns().
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A vertical bar that came and went would change the viewport's width, and with it the choice
  // between stacked and side-by-side columns, whenever a pane grew or shrank.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *content = new QFrame;
  content->setObjectName(QStringLiteral("dashboard-content"));
  content->setAutoFillBackground(true);
  QPalette white = content->palette();
  white.setColor(QPalette::Window, white.color(QPalette::Base));
  content->setPalette(white);
  // The viewport gets the same colour as the content so that the two look like one page.
  scroll_->viewport()->setAutoFillBackground(true);
  scroll_->viewport()->setPalette(white);
  auto *outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *columns = new QHBoxLayout;
  columns_ = columns;
  columns->setContentsMargins(20, 20, 20, 20);
  columns->setSpacing(20);
  outer->addLayout(columns);
  auto *left = new QVBoxLayout;
  auto *right = new QVBoxLayout;
  left->setSpacing(20);
  right->setSpacing(20);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  packages_ = makePane(QStringLiteral("Packages"), QStringLiteral("dashboard-packages"), BookmarkIcons::Package);
  updates_ = makePane(QStringLiteral("Software Updates"), QStringLiteral("dashboard-updates"), BookmarkIcons::Update);
  news_ = makePane(QStringLiteral("News"), QStringLiteral("dashboard-news"), BookmarkIcons::NewsFeed);
  projects_ = makePane(QStringLiteral("Projects"), QStringLiteral("dashboard-projects"), BookmarkIcons::Group);
  links_ = makePane(QStringLiteral("Links"), QStringLiteral("dashboard-links"), BookmarkIcons::Link);
  left->addWidget(packages_);
  left->addWidget(updates_);
  left->addWidget(news_);
  // The stretch takes up the spare height below the last pane; without it the panes would be
  // pulled apart to fill the column.
  left->addStretch(100);
  right->addWidget(projects_);
  right->addWidget(links_);
  right->addStretch(100);
  packages_->hide();
  scroll_->setWidget(content);
  // Both filters go in after columns_ and the scroll area's widget are set, because eventFilter()
  // compares against that widget and arrangeColumns() uses the layout.
  scroll_->viewport()->installEventFilter(this);
  content->installEventFilter(this);
  mainLayout()->addWidget(scroll_);

  // Delays the refill of the links, see favoritesChanged().
  favoritesTimer_ = new QTimer(this);
  favoritesTimer_->setSingleShot(true);
  favoritesTimer_->setInterval(1000);
  connect(favoritesTimer_, &QTimer::timeout, this, &Dashboard::populateFavorites);

  if (packageSystem_)
    connect(packageSystem_, &PackageSystem::packageListChanged, this, &Dashboard::populatePackages);
  connect(histories_->projects(), &HistoryManager::changed, this, &Dashboard::populateProjects);
  connect(histories_->favorites(), &HistoryManager::changed, this, &Dashboard::favoritesChanged);

  populatePackages();
  populateSoftwareUpdates();
  populateProjects();
  populateFavorites();
  newsFeedsUpdated();
  connect(histories_->news(), &HistoryManager::changed, this, &Dashboard::newsFeedsUpdated);
}

Dashboard *Dashboard::instance() { return theDashboard(); }

QString Dashboard::defaultDockSite(const QString &perspective) const
{
  // Current in its site, except beside the properties.
  return perspective == QLatin1String("Properties") ? QStringLiteral("DockEditLeft") : QStringLiteral("^DockEditLeft");
}

// The scroll area is only the first parent. Adding the pane to a column layout moves it to the
// content frame, which then owns it.
DashboardPane *Dashboard::makePane(const QString &title, const QString &name, int iconKind)
{
  auto *pane = new DashboardPane(title, BookmarkIcons::pixmap(BookmarkIcons::Kind(iconKind)), scroll_, name);
  return pane;
}

bool Dashboard::eventFilter(QObject *watched, QEvent *event)
{
  // The page's width changed, or what its panes need did.
  if ((watched == scroll_->viewport() && event->type() == QEvent::Resize) ||
      (watched == scroll_->widget() && event->type() == QEvent::LayoutRequest))
    arrangeColumns();
  // The event is only observed here; the base class decides whether it goes on to its widget.
  return TolmDockWindow::eventFilter(watched, event);
}

// Puts the columns side by side when both fit at their minimum widths, else one below the other.
// With minimums of 300 and 250, a spacing of 20 and margins of 20 on each side, the limit is 300 +
// 20 + 250 + 40 = 610: a viewport of 610 keeps them side by side, 609 stacks them. The two columns
// are measured separately, so the limit does not depend on the present direction and the layout
// cannot flip back and forth.
void Dashboard::arrangeColumns()
{
  QLayoutItem *left = columns_->itemAt(0);
  QLayoutItem *right = columns_->itemAt(1);
  if (!left || !right)
    return;
  const QMargins m = columns_->contentsMargins();
  const int sideBySide =
      left->minimumSize().width() + columns_->spacing() + right->minimumSize().width() + m.left() + m.right();
  const bool stacked = scroll_->viewport()->width() < sideBySide;
  const QBoxLayout::Direction direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  // Each layout request of the content leads here, including one that the change below may cause,
  // so an unchanged direction must end the work.
  if (columns_->direction() == direction)
    return;
  columns_->setDirection(direction);
  // Stacked, the columns take their own height: no gap between them.
  columns_->setStretch(0, stacked ? 0 : 1);
  columns_->setStretch(1, stacked ? 0 : 1);
}

// Calls a method of the main window by its bare name, such as "newProject", which is looked up as
// "newProject()". Only a form without arguments is found. With no main window, or none that has
// the method, the click does nothing; the lookup also avoids the warning Qt prints for a failed
// invocation.
void Dashboard::callMainWindow(const char *slot)
{
  if (mainWindow_ && mainWindow_->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(
                         (QByteArray(slot) + "()").constData())) >= 0)
    QMetaObject::invokeMethod(mainWindow_, slot);
}

// The one way out for links. The origin tells the check whether the address was downloaded or is
// the user's own, and a refused link is dropped without a message. Callers must pass the true
// origin, since the check has no other way to learn it.
void Dashboard::openLink(const QString &link, int origin)
{
  if (WorkspaceLinks::isAllowed(link, WorkspaceLinks::Origin(origin)))
    emit linkClicked(link.trimmed());
}

// Runs at start, on each change of the package list and when the package system is replaced.
// Without a package system the list stays empty and the pane shows the notice that no packages are
// installed.
void Dashboard::populatePackages()
{
  DashboardPane *pane = packages_;
  pane->begin();
  QList<PackageSystemPackageInfo *> list;
  if (packageSystem_)
    list = packageSystem_->packagesByName();
  bool anyInstalled = false;
  for (PackageSystemPackageInfo *info : list)
    anyInstalled = anyInstalled || info->isInstalled();
  int updates = 0;
  for (PackageSystemPackageInfo *info : list) {
    if (!info->updateAvailable())
      continue;
    pane->layout()->addSpacing(10);
    // The title is what the user sees, with the package name in its place when there is none.
    pane->add(noticeButton(pane->contentFrame(), info->title.isEmpty() ? info->name : info->title,
                           BookmarkIcons::Package, info->name, false));
    const QString version = info->availableVersion.toString(true);
    // The block contains markup, so both inserted strings are escaped and a "<" in the change text
    // shows as a character. The two-argument arg() fills both places in one pass; chained calls
    // would also replace a "%2" that came in with the version.
    pane->add(new TextBlock(QStringLiteral("<b>Version %1</b>&nbsp;&nbsp;%2")
                                .arg(version.toHtmlEscaped(), info->changeText(version).toHtmlEscaped()),
                            28, pane->contentFrame()));
    // The button carries the package name, which updateClicked() reads back to know what to
    // install.
    auto *install = new InstallButton(QStringLiteral("Install"), info->name, pane->contentFrame());
    connect(install, &QToolButton::clicked, this, &Dashboard::updateClicked);
    pane->addRow({install}, 0, true, 23);
    pane->layout()->addSpacing(2);
    pane->setHeaderFill(TolmLinearGradient::StatusYellow);
    ++updates;
  }
  // Installed packages without updates give the green notice. With updates, the rows above have
  // already set the yellow header and no notice is added. The warning depends on anyInstalled
  // alone, so it can also follow update rows.
  if (anyInstalled && updates == 0) {
    pane->layout()->addSpacing(2);
    auto *b = pane->add(noticeButton(pane->contentFrame(), QStringLiteral("All installed packages are up to date"),
                                     BookmarkIcons::Update));
    connect(b, &QToolButton::clicked, this, [this] { callMainWindow("viewPackages"); });
    pane->setHeaderFill(TolmLinearGradient::StatusGreen);
  } else if (!anyInstalled) {
    pane->setHeaderFill(TolmLinearGradient::StatusYellow);
    pane->layout()->addSpacing(2);
    auto *b = pane->add(noticeButton(pane->contentFrame(), QStringLiteral("No target support packages installed"),
                                     BookmarkIcons::Warning));
    connect(b, &QToolButton::clicked, this, [this] { callMainWindow("installPackages"); });
  }
  pane->layout()->addSpacing(15);
  QList<QWidget *> row;
  // Installing all at once is offered from two updates on; a single one has its own Install
  // button.
  if (updates >= 2)
    row << new PlainLinkButton(pane->contentFrame(), QStringLiteral("Install all updates"), QString());
  row << new PlainLinkButton(pane->contentFrame(), QStringLiteral("Manage packages"), QString());
  // The condition must match the one above: with fewer than two updates, first() is the "Manage
  // packages" button and would get the wrong command. last() is that button in both cases.
  if (updates >= 2)
    connect(static_cast<QToolButton *>(row.first()), &QToolButton::clicked, this,
            [this] { callMainWindow("updatePackages"); });
  connect(static_cast<QToolButton *>(row.last()), &QToolButton::clicked, this,
          [this] { callMainWindow("managePackages"); });
  for (QWidget *w : row)
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  pane->addRow(row, 15);
  if (EnvironmentPropertyValue *check = option("Environment/Internet/Check Packages")) {
    auto *slider = new EnvironmentPropertyCheckSlider(check, pane->contentFrame());
    slider->setText(QStringLiteral("Automatically Check For Packages"));
    pane->addRow({slider}, 0, false, 0, true);
  }
  // The constructor hid the pane, so it appears only once it has been filled.
  pane->show();
}

// The stored release address alone decides what is shown. When it is empty, the setting chooses
// between "No updates available" on green and "Update check disabled" on gray. A known release is
// shown even if checking is switched off.
void Dashboard::populateSoftwareUpdates()
{
  DashboardPane *pane = updates_;
  pane->begin();
  const QString product = QString::fromUtf8(productNameShort());
  if (!releaseUrl_.isEmpty()) {
    auto *b = noticeButton(pane->contentFrame(),
                           QStringLiteral("New %1 version %2 available").arg(product, releaseVersion_),
                           BookmarkIcons::Update, releaseUrl_, true);
    // Qt renders a tooltip that looks like rich text as such, so the text with the version in it
    // is escaped.
    b->setToolTip(QStringLiteral("Click to download %1 version %2").arg(product, releaseVersion_).toHtmlEscaped());
    b->setObjectName(QStringLiteral("dashboard-release-button"));
    releaseButton_ = b;
    connect(b, &QToolButton::clicked, this, &Dashboard::morvalenUpdateClicked);
    pane->add(b);
    pane->setHeaderFill(TolmLinearGradient::StatusYellow);
  } else {
    const bool on = settingOn("Environment/Internet/Check Updates");
    auto *label = new QLabel(on ? QStringLiteral("No updates available") : QStringLiteral("Update check disabled"),
                             pane->contentFrame());
    label->setObjectName(QStringLiteral("dashboard-updates-label"));
    label->setContentsMargins(5, 2, 0, 2);
    pane->add(label);
    pane->setHeaderFill(on ? TolmLinearGradient::StatusGreen : TolmLinearGradient::StatusGray);
  }
  if (EnvironmentPropertyValue *check = option("Environment/Internet/Check Updates")) {
    auto *slider = new EnvironmentPropertyCheckSlider(check, pane->contentFrame());
    slider->setText(QStringLiteral("Automatically Check For Updates"));
    pane->addRow({slider}, 0, false, 0, true);
  }
}

// Shows at most ten news entries under date headings, with descriptions for the first three only.
// It runs again whenever the news history changes.
void Dashboard::newsFeedsUpdated()
{
  DashboardPane *pane = news_;
  pane->begin();
  const QList<Bookmark> entries = histories_->news()->sortedBookmarks(HistoryGrouping(12, 0, 0), 9999);
  const QFont small = scaledFont(font(), 0.7);
  const QDate today = QDate::currentDate();
  QString heading;
  bool previousDescription = false;
  for (int i = 0; i < entries.size() && i < 10; ++i) {
    Bookmark entry = entries[i];
    const NewsBadge badge = newsBadge(entry.title());
    auto *button = new BookmarkLinkButton(pane->contentFrame(), badge.title, entry, 1.0);
    // linkClicked() recognises a news item by this object name and then treats its address as
    // downloaded. Renaming it here alone would make news links count as the user's own.
    button->setObjectName(QStringLiteral("dashboard-news-item"));
    button->setAutoFillBackground(true);
    if (!badge.text.isEmpty())
      button->setBadge(gradientTextPixmap(TolmLinearGradient(badge.fill), badge.text, small, 5, 0));
    // linkClicked is both a signal with the link and a slot without arguments; qOverload<> picks
    // the slot.
    connect(button, &QToolButton::clicked, this, qOverload<>(&Dashboard::linkClicked));
    // An entry without a valid publication date is filed under the date it was created.
    const QDateTime when = entry.published().isValid() ? entry.published() : entry.createdValue();
    const QString label = DateLabels::shortDateLabel(when.date(), today);
    // A heading is added when the label differs from that of the entry before, so the grouping
    // relies on the sorted order: labels A, A, B give two headings, but A, B, A would give three.
    if (label != heading) {
      if (!heading.isEmpty())
        pane->layout()->addSpacing(10);
      auto *title = new TitleLabel(label, pane->contentFrame(), 1.1);
      title->setColor(QColor(90, 103, 121));
      title->setObjectName(QStringLiteral("dashboard-news-heading"));
      pane->add(title);
      pane->layout()->addSpacing(2);
      heading = label;
    }
    // A description needs more room below it than a bare title, so the gap is added when the next
    // entry follows, and none is left after the last one.
    if (previousDescription)
      pane->layout()->addSpacing(8);
    pane->add(button);
    previousDescription = false;
    if (i < 3 && !isEmptyDescription(entry.description())) {
      auto *text = new TextBlock(entry.description().trimmed(), 24, pane->contentFrame(), 0.7);
      text->setObjectName(QStringLiteral("dashboard-news-description"));
      pane->add(text);
      previousDescription = true;
    }
    pane->layout()->addSpacing(2);
  }
  pane->layout()->addSpacing(10);
  auto *checked = new TextBlock(QStringLiteral("Last checked ") +
                                    QLocale::c().toString(QTime::currentTime(), QStringLiteral("h:mmap")),
                                0, pane->contentFrame());
  checked->setObjectName(QStringLiteral("dashboard-news-checked"));
  auto *now = new TolmToolButton(pane->contentFrame(), QStringLiteral("dashboard-check-now"));
  now->setText(QStringLiteral("Check Now"));
  now->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(now, &QToolButton::clicked, this, &Dashboard::checkFeeds);
  pane->addRow({checked, now}, 5, false);
  auto *manage = new PlainLinkButton(pane->contentFrame(), QStringLiteral("Manage feeds"), QString());
  manage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(manage, &QToolButton::clicked, this, &Dashboard::manageFeeds);
  pane->addRow({manage}, 0);
}

// Does its work only when a bookmark button's signal calls it; from a direct call there is no such
// sender and nothing happens.
void Dashboard::linkClicked()
{
  // News items came with a feed; pinned links are the user's own.
  if (auto *button = qobject_cast<BookmarkLinkButton *>(sender())) {
    const bool news = button->objectName() == QLatin1String("dashboard-news-item");
    openLink(button->bookmark().location(),
             news ? WorkspaceLinks::DownloadedContent : WorkspaceLinks::UserContent);
  }
}

// Recent and example projects come here. Pinned projects go through linkClicked(), which gives
// them the same origin because their buttons lack the news name.
void Dashboard::projectClicked()
{
  if (auto *button = qobject_cast<BookmarkLinkButton *>(sender()))
    openLink(button->bookmark().location(), WorkspaceLinks::UserContent);
}

void Dashboard::updateClicked()
{
  auto *button = qobject_cast<InstallButton *>(sender());
  if (!button || !mainWindow_)
    return;
  // The signature is looked up first, so a main window without this method makes the click a
  // no-op.
  if (mainWindow_->metaObject()->indexOfMethod("updatePackage(QString)") >= 0)
    QMetaObject::invokeMethod(mainWindow_, "updatePackage", Q_ARG(QString, button->package()));
}

void Dashboard::morvalenUpdateClicked()
{
  // The address came with the downloaded release list.
  if (auto *button = qobject_cast<PackageUpdateButton *>(sender()))
    openLink(button->address(), WorkspaceLinks::DownloadedContent);
}

// Fills the pane in a fixed order: the open and create links, the pinned projects, the recent ones
// by date, the example projects, and the links to manage and clear the list.
void Dashboard::populateProjects()
{
  DashboardPane *pane = projects_;
  pane->begin();
  pane->layout()->setSpacing(2);
  auto *open = new PlainLinkButton(pane->contentFrame(), QStringLiteral("Open an existing project"), QString());
  auto *create = new PlainLinkButton(pane->contentFrame(), QStringLiteral("Create a new project"), QString());
  open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  create->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(open, &QToolButton::clicked, this, [this] { callMainWindow("fileOpenSolutionClicked"); });
  connect(create, &QToolButton::clicked, this, [this] { callMainWindow("newProject"); });
  pane->addRow({open, create}, 15);
  pane->layout()->addSpacing(5);

  HistoryManager *history = histories_->projects();
  DisclosurePanel *pinned = subPane(pane, QStringLiteral("Pinned Projects"));
  pinned->setObjectName(QStringLiteral("dashboard-pinned-projects"));
  int pinnedCount = 0;
  for (const Bookmark &b : history->sortedBookmarks(HistoryGrouping(3, 0, 0), 9999)) {
    if (!b.isPinned())
      continue;
    auto *button = new BookmarkLinkButton(pinned->contentFrame(), b.title(), b, 1.0);
    connect(button, &QToolButton::clicked, this, qOverload<>(&Dashboard::linkClicked));
    pinned->contentLayout()->addWidget(button);
    ++pinnedCount;
  }
  // The group is made before it is known whether a project is pinned, so an empty one is hidden
  // here.
  if (pinnedCount == 0) {
    pinned->hide();
  } else {
    pane->layout()->addSpacing(10);
    pinned->reveal();
  }

  // Pinned projects are not filtered out, so a pinned project shows in its own group and again
  // under its date.
  const QList<Bookmark> recent = history->sortedBookmarks(HistoryGrouping(7, 0, 0), 9999);
  const QDate today = QDate::currentDate();
  if (recent.isEmpty()) {
    DisclosurePanel *group = subPane(pane, QStringLiteral("Today"));
    group->setObjectName(QStringLiteral("dashboard-recent-group"));
    auto *none = noticeButton(group->contentFrame(),
                              QStringLiteral("No history ") + PunctuationProvider::global().dash() +
                                QStringLiteral(" Click to open project"),
                              BookmarkIcons::Time);
    connect(none, &QToolButton::clicked, this, [this] { callMainWindow("fileOpenSolutionClicked"); });
    group->contentLayout()->addWidget(none);
    group->reveal();
  } else {
    DisclosurePanel *group = nullptr;
    QString label;
    int count = 0;
    bool recentEnough = false;
    bool first = true;
    // Closes the current group: writes its count and unfolds it if it is the first or has a recent
    // project. It must run before group is replaced and once more after the loop, or the last
    // group would have no count. The first call finds no group and returns early, which leaves
    // first set for the real first group. With groups from today, 10 days ago and 40 days ago, the
    // first two open and the third stays folded.
    auto finish = [&] {
      if (!group)
        return;
      setCount(group, count);
      if (first || recentEnough)
        group->reveal();
      first = false;
    };
    for (const Bookmark &b : recent) {
      const QDate visited = b.lastVisited().date();
      const QString l = DateLabels::relativeDateLabel(visited, today);
      // As with the news headings, a new group starts when the label changes, so equal labels must
      // be next to each other in the sorted list.
      if (!group || l != label) {
        finish();
        group = subPane(pane, l);
        group->setObjectName(QStringLiteral("dashboard-recent-group"));
        label = l;
        count = 0;
        recentEnough = false;
      }
      auto *button = new BookmarkLinkButton(group->contentFrame(), b.title(), b, 1.0);
      connect(button, &QToolButton::clicked, this, &Dashboard::projectClicked);
      group->contentLayout()->addWidget(button);
      ++count;
      // Thirteen days ago still counts as recent, fourteen does not. A date in the future gives a
      // negative number and counts too. One such project is enough to open its whole group.
      if (visited.isValid() && visited.daysTo(today) <= 13)
        recentEnough = true;
    }
    finish();
  }

  DisclosurePanel *examples = nullptr;
  int exampleCount = 0;
  // Picks the package files whose title mentions examples or samples and whose file is a project.
  // Both tests ignore case, so "Board Examples" at "Demo.KQP" is taken.
  for (const Bookmark &b : histories_->packageFiles()->sortedBookmarks(HistoryGrouping(9, 1, 0), 9999)) {
    const QString title = b.title().toLower();
    if (!(title.contains(QLatin1String("examples")) || title.contains(QLatin1String("samples"))))
      continue;
    if (QFileInfo(b.location()).suffix().toLower() != QLatin1String("kqp"))
      continue;
    // Made at the first match, so without example projects there is no empty group.
    if (!examples) {
      examples = subPane(pane, QStringLiteral("Example Projects"));
      examples->setObjectName(QStringLiteral("dashboard-example-projects"));
    }
    auto *button = new BookmarkLinkButton(examples->contentFrame(), b.title(), b, 1.0);
    connect(button, &QToolButton::clicked, this, &Dashboard::projectClicked);
    examples->contentLayout()->addWidget(button);
    ++exampleCount;
  }
  if (examples)
    setCount(examples, exampleCount);

  auto *manage = new PlainLinkButton(pane->contentFrame(), QStringLiteral("Manage projects"), QString());
  manage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The window is looked up at the click, not when the pane is filled, so it may be created later.
  // If it is not found, nothing happens.
  connect(manage, &QToolButton::clicked, this, [] {
    if (auto *w = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_project_history_window"))))
      w->showWindow();
  });
  pane->layout()->addSpacing(8);
  pane->addRow({manage}, 0);
  auto *clear = new TolmToolButton(pane->contentFrame(), QStringLiteral("dashboard-clear-projects"));
  clear->setText(QStringLiteral("Clear List"));
  clear->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Goes straight to the history. The pane itself is refilled when the history reports the change
  // to populateProjects().
  connect(clear, &QToolButton::clicked, history, &HistoryManager::clear);
  pane->addRow({clear}, 0);
}

void Dashboard::populateFavorites()
{
  DashboardPane *pane = links_;
  pane->begin();
  pane->layout()->setSpacing(2);
  DisclosurePanel *pinned = subPane(pane, QStringLiteral("Pinned Links"));
  pinned->setObjectName(QStringLiteral("dashboard-pinned-links"));
  for (const Bookmark &b : histories_->favorites()->sortedBookmarks(HistoryGrouping(3, 0, 0), 9999)) {
    if (!b.isPinned())
      continue;
    auto *button = new BookmarkLinkButton(pinned->contentFrame(), b.title(), b, 1.0);
    connect(button, &QToolButton::clicked, this, qOverload<>(&Dashboard::linkClicked));
    pinned->contentLayout()->addWidget(button);
  }
  // Unlike the pinned projects, this group is shown and opened even when it is empty.
  pinned->show();
  pinned->reveal();
}

void Dashboard::checkFeeds()
{
  // The main window's feed update when it has one, else the feeds are
  // read here.
  if (mainWindow_ && mainWindow_->metaObject()->indexOfMethod("updateFeeds()") >= 0) {
    QMetaObject::invokeMethod(mainWindow_, "updateFeeds");
    return;
  }
  // Made at the first use and kept for later checks, with the dashboard as its parent. Without a
  // main window it gets a null download manager.
  if (!feeds_)
    feeds_ = new NewsFeedUpdater(histories_, mainWindow_ ? mainWindow_->findChild<DownloadManager *>() : nullptr, this);
  feeds_->updateFeeds();
}

// Starting a running timer restarts it, so a burst of changes leads to one refill a second after
// the last: changes at 0, 0.4 and 0.8 seconds fill the pane once, at 1.8.
void Dashboard::favoritesChanged() { favoritesTimer_->start(); }

void Dashboard::manageFeeds()
{
  if (auto *w = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_favorites_window"))))
    w->focusWindow();
}

// An empty url takes the release notice away again; the version is used only in the texts.
void Dashboard::setReleaseUpdate(const QString &version, const QString &url)
{
  releaseVersion_ = version;
  releaseUrl_ = url;
  populateSoftwareUpdates();
}

void Dashboard::setPackageSystem(PackageSystem *packages)
{
  // Going on with the same object would be harmful only in part: the old connection is dropped
  // below before the new one is made, but the pane would be filled again for nothing.
  if (packages == packageSystem_)
    return;
  // Without this, list changes of the old package system would still refill the pane.
  if (packageSystem_)
    disconnect(packageSystem_, nullptr, this, nullptr);
  packageSystem_ = packages;
  if (packageSystem_)
    connect(packageSystem_, &PackageSystem::packageListChanged, this, &Dashboard::populatePackages);
  populatePackages();
}

PackageUpdateButton *Dashboard::releaseButton() const { return releaseButton_.data(); }
