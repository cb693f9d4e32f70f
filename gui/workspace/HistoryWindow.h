#pragma once

#include "Bookmark.h"
#include "BookmarkRecord.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class HistoryManager;

// A row that carries a bookmark; rows without one are group headings.
class HistoryListViewItem : public TolmListViewItem
{
public:
  enum { ItemType = QTreeWidgetItem::UserType + 75 };
  HistoryListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const Bookmark &bookmark);
  HistoryListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const Bookmark &bookmark);
  const Bookmark &bookmark() const { return bookmark_; }
  void fill(const QList<int> &keys);

private:
  Bookmark bookmark_;
};

// The list of one history store: a column per attribute key, rows grouped
// under the display text of the grouping's first key.
class HistoryListView : public TolmListView
{
  Q_OBJECT
public:
  HistoryListView(HistoryManager *manager, QWidget *parent, const QString &name);

  HistoryManager *manager() const { return manager_; }
  void addColumn(int key);
  int columnKey(int index) const { return index >= 0 && index < keys_.size() ? keys_[index] : 0; }
  const QList<int> &columnKeys() const { return keys_; }
  const HistoryGrouping &grouping() const { return grouping_; }
  void setGrouping(const HistoryGrouping &grouping) { grouping_ = grouping; }
  // Selects and opens the row after the current one, wrapping to the first.
  void locateNext();

public slots:
  void populate();
  void openItem(QTreeWidgetItem *item);

signals:
  void locateBookmark(const Bookmark &bookmark);
  void ratingKey(int rating);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  HistoryManager *manager_;
  QList<int> keys_;
  HistoryGrouping grouping_;
};

// A dock window showing one history store: the recent files and projects,
// favourites, browser history and waypoints.  It refills its list 400 ms
// after the last change of the store, so a burst of changes is one refill.
class HistoryWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  HistoryWindow(const QString &caption, const QString &actionName, QWidget *parent, const QString &name,
                HistoryManager *manager);

  QString defaultDockSite(const QString &perspective) const override;
  HistoryListView *listView() const { return list_; }
  HistoryManager *manager() const { return manager_; }
  // The column keys, the keys a click on the first header steps through, and
  // the grouping the list starts with.
  void setColumns(const QList<int> &keys, const QList<int> &groupKeys, const HistoryGrouping &grouping);
  const Bookmark &currentBookmark() const { return current_; }
  void setCurrentBookmark(const Bookmark &bookmark);
  void setRating(int rating);
  bool refreshPending() const { return pending_; }
  QTimer *refreshTimer() { return &timer_; }

public slots:
  void historyChanged();
  void updateHistory();
  void openBookmark();
  void editBookmark();
  void removeBookmark();
  void removeAllBookmarks();
  void removeUnpinnedBookmarks();
  void headerClicked(int section);
  void flatView();
  void groupView();

signals:
  void locateBookmark(const Bookmark &bookmark);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void contextMenu(const QPoint &pos);
  HistoryListViewItem *currentHistoryItem() const;

  HistoryListView *list_;
  HistoryManager *manager_;
  QList<int> groupKeys_;
  HistoryGrouping defaultGrouping_;
  QTimer timer_;
  bool pending_ = false;
  Bookmark current_;
};
