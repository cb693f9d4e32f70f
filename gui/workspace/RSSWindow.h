#pragma once

#include "Bookmark.h"
#include "BookmarkRecord.h"
#include "TolmDockWindow.h"

#include <memory>

class EnvironmentPropertyValue;
class HistoryListView;
class HistoryManager;
class PropertyClass;
class QComboBox;
class QStackedWidget;
class QToolButton;

// The grouping of the news articles for a value of the grouping setting:
// by publication date, by category, or (for any other value) by feed.
HistoryGrouping newsGroupingKey(const QString &settingValue);

// The news window ("Latest News"): the items of the subscribed feeds as
// articles, grouped by date, category or feed.  The feed update of the main
// window fills the news history; this window only shows it.
class RSSWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  // The grouping setting and its values.
  static constexpr const char *GroupingKey = "Environment/Latest News/Grouping";
  static QStringList groupingValues();
  static QString defaultGrouping();

  RSSWindow(const QString &title, const QString &actionName, QWidget *parent, const QString &name,
            HistoryManager *news, const QPixmap &icon = QPixmap());
  ~RSSWindow() override;

  QString defaultDockSite(const QString &perspective) const override;
  HistoryListView *listView() const { return list_; }
  QComboBox *groupingCombo() const { return combo_; }
  EnvironmentPropertyValue *groupingSetting() const { return setting_; }

public slots:
  void settingChanged(const QString &key);

signals:
  void linkClicked(const QString &link);

private:
  EnvironmentPropertyValue *setting_ = nullptr;
  HistoryListView *list_;
  QComboBox *combo_;
  QToolButton *refresh_;
  QStackedWidget *stack_;
  int settingsConnection_ = 0;
};

// The Tools-menu news tool: a further news window titled and drawn as the
// tool's bookmark, without object name or dock key, for the main window to
// show as a document window.
RSSWindow *createNewsToolWindow(QWidget *mainWindow, HistoryManager *news, const Bookmark &toolBookmark);
