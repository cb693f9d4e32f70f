/*
 * Puts a flat history list into a dock window and ties its grouping to one stored setting. The
 * combo box only writes the setting; the change comes back through settingChanged(), which updates
 * the combo box and the list, so windows sharing the setting stay in step. Links leave as
 * linkClicked only after WorkspaceLinks has allowed them. The refresh button passes the request on
 * to the parent window or the dashboard and loads nothing itself.
 */
#include "RSSWindow.h"

#include "BookmarkIcons.h"
#include "Dashboard.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "PropertyClass.h"
#include "TolmLabel.h"
#include "WidgetStrip.h"
#include "WindowSetting.h"
#include "WorkspaceLinks.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QToolButton>

// The order is fixed by newsGroupingKey() and by the fallback index 2 for the combo box. The texts
// are also the stored values, so after a rewording an old stored value would no longer be found
// and would group by feed.
QStringList RSSWindow::groupingValues()
{
  return {QStringLiteral("Grouped by date"), QStringLiteral("Grouped by category"), QStringLiteral("Grouped by feed")};
}

// The default is one of the values: the articles by date.
QString RSSWindow::defaultGrouping() { return groupingValues().first(); }

// An unknown value has index -1 and falls into the default case, by feed, just as the combo box
// falls back to index 2.
HistoryGrouping newsGroupingKey(const QString &value)
{
  switch (RSSWindow::groupingValues().indexOf(value)) {
  case 0:
    return HistoryGrouping(Bookmark::PublishedAttribute, 1, 0);
  case 1:
    return HistoryGrouping(Bookmark::CategoryAttribute, 1, 0);
  default:
    return HistoryGrouping(Bookmark::ChannelAttribute, 1, 0);
  }
}

RSSWindow::RSSWindow(const QString &title, const QString &actionName, QWidget *parent, const QString &name,
                     HistoryManager *news, const QPixmap &icon)
  : TolmDockWindow(title, actionName, parent, name, icon)
{
  // One registered value per settings object: a second news window (a
  // tool's document window) shares the first one's.
  setting_ = windowSetting(new PropertyClass(QString::fromLatin1(GroupingKey), PropertyClass::Enumeration,
                                             groupingValues(), QStringLiteral("Windows"),
                                             QStringLiteral("Latest News Options"), QStringLiteral("Article Grouping"),
                                             QStringLiteral("How to display the RSS feed articles."),
                                             defaultGrouping()),
                           this);
  // May be null; the end of the constructor then listens to the value itself.
  EnvironmentSettings *settings = EnvironmentSettings::instance();

  list_ = new HistoryListView(news, this, name.isEmpty() ? QStringLiteral("LatestNews") : name);
  list_->setEmptyText(QStringLiteral("No news"));
  // The list gets its first grouping directly, because settingChanged() runs only on later
  // changes.
  list_->setFlatGrouping(newsGroupingKey(setting_->propertyValue()));
  connect(list_, &HistoryListView::locateBookmark, this, [this](const Bookmark &b) {
    // Article addresses come with the feed.
    if (WorkspaceLinks::isAllowed(b.location(), WorkspaceLinks::DownloadedContent))
      emit linkClicked(b.location());
  });
  // Links inside an article's text come from the feed as well and pass the same check as its
  // address.
  connect(list_, &HistoryListView::articleLinkClicked, this, [this](const QString &link) {
    if (WorkspaceLinks::isAllowed(link, WorkspaceLinks::DownloadedContent))
      emit linkClicked(link);
  });

  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("LatestNewsGroupingCombo:flat"));
  combo_->addItems(groupingValues());
  const int at = int(groupingValues().indexOf(setting_->propertyValue()));
  combo_->setCurrentIndex(at >= 0 ? at : 2);
  // textActivated comes only from a choice by the user, not from setCurrentIndex(), so the update
  // in settingChanged() does not write the setting again.
  connect(combo_, &QComboBox::textActivated, this, [this](const QString &text) { setting_->setPropertyValue(text); });
  GUIBuilder::registerWidget(combo_, combo_->objectName());

  refresh_ = new QToolButton(this);
  refresh_->setObjectName(QStringLiteral("LatestNewsRefresh"));
  refresh_->setAutoRaise(true);
  refresh_->setIcon(QIcon(BookmarkIcons::pixmap(BookmarkIcons::Update)));
  refresh_->setToolTip(QStringLiteral("Check For Latest News"));
  // The parent is asked by method name, so this class needs to know nothing of its type: the slot
  // runs if the parent has an updateFeeds() without arguments. Otherwise the dashboard checks the
  // feeds, and with neither the click does nothing. The lambda keeps the parent given to the
  // constructor, so moving the window to another parent does not change who is asked.
  connect(refresh_, &QToolButton::clicked, this, [parent] {
    if (parent && parent->metaObject()->indexOfMethod("updateFeeds()") >= 0)
      QMetaObject::invokeMethod(parent, "updateFeeds");
    else if (Dashboard *dashboard = Dashboard::instance())
      dashboard->checkFeeds();
  });
  GUIBuilder::registerWidget(refresh_, refresh_->objectName());

  WidgetStrip *strip = toolStrip();
  strip->addWidget(combo_);
  strip->addStretch(1);
  strip->addWidget(refresh_);

  stack_ = new QStackedWidget(this);
  auto *page = new TolmLabel(stack_);
  page->setAutoFillBackground(true);
  page->setBackgroundRole(QPalette::Base);
  page->setFrameStyle(QFrame::NoFrame);
  stack_->addWidget(list_);
  stack_->addWidget(page);
  stack_->setCurrentWidget(list_);
  mainLayout()->addWidget(stack_);
  // Focus given to the window goes to the list, so the keys work there at once.
  setFocusProxy(list_);

  // The settings object reports changes of any key, which settingChanged() sorts out; the value's
  // own callback carries no key, so the grouping key is passed in its place.
  if (settings)
    settingsConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  else
    setting_->connectChanged([this](EnvironmentPropertyValue *) { settingChanged(QString::fromLatin1(GroupingKey)); });
}

// The callback holds a pointer to this window and would run on a destroyed object if it stayed
// registered. An id of 0 means that nothing was registered with the settings object.
RSSWindow::~RSSWindow()
{
  if (EnvironmentSettings *settings = EnvironmentSettings::instance(); settings && settingsConnection_)
    settings->disconnectSettingChanged(settingsConnection_);
}

// The site is the same for each perspective.
QString RSSWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

// The value is read from the setting, not from the combo box, as the change may come from another
// window. An unknown value shows as "Grouped by feed", which matches the grouping the list gets.
void RSSWindow::settingChanged(const QString &key)
{
  if (key != QLatin1String(GroupingKey))
    return;
  const QString value = setting_->propertyValue();
  const int at = int(groupingValues().indexOf(value));
  combo_->setCurrentIndex(at >= 0 ? at : 2);
  list_->regroup(newsGroupingKey(value));
}

// The main window is passed as the parent, so the refresh button of this window tries its
// updateFeeds() first. The list inside still gets the name "LatestNews", as the window has none to
// give it.
RSSWindow *createNewsToolWindow(QWidget *mainWindow, HistoryManager *news, const Bookmark &toolBookmark)
{
  Bookmark tool = toolBookmark;
  return new RSSWindow(tool.title(), QString(), mainWindow, QString(), news, BookmarkIcons::cachedIcon(tool, 1));
}
