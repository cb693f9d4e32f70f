#pragma once

#include "Bookmark.h"
#include "BookmarkRecord.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

class EnvironmentPropertyValue;
class HistoryManager;

// A row that carries a bookmark; rows without one are group headings.
class HistoryListViewItem : public TolmListViewItem
{
public:
  enum { ItemType = QTreeWidgetItem::UserType + 75 };
  HistoryListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const Bookmark &bookmark);
  HistoryListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const Bookmark &bookmark);
  const Bookmark &bookmark() const { return bookmark_; }
  // The cells of the columns: texts, and icons for the bookmark (column 0,
  // in the icon context), its rating, pin and importance.
  void fill(const QList<int> &keys, int iconContext = 1);
  // Article rows of the flat presentation (RSSListViewItem).
  bool isArticle() const { return article_; }

protected:
  void setArticle(bool on) { article_ = on; }

private:
  Bookmark bookmark_;
  bool article_ = false;
};

class QAbstractItemDelegate;
class QMimeData;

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

  // The article presentation: one "Title" column without a header, each
  // entry a bold title with its icon and, under it, its content; group
  // header rows when the grouping has a first key.
  void setFlatGrouping(const HistoryGrouping &grouping);
  // The column presentation with one column per attribute key.
  void setColumnView(const HistoryGrouping &grouping, const QList<int> &keys);
  bool isFlat() const { return flat_; }
  // A new grouping (nothing when it is the current one): the first column
  // is titled by its key, then the list is refilled.
  void regroup(const HistoryGrouping &grouping);
  // Fits the article and content rows to the visible width.
  void fitItemHeights();
  // Stores a dropped or pasted bookmark, URI list or text in the history,
  // in category "Inbox"; false when the data holds none of them.
  bool dropBookmarks(const QMimeData *data);
  bool pasteBookmarks();
  // The bookmark a drag from the list carries: the current row's.
  bool dragBookmark(Bookmark *bookmark) const;
  // The link under a point of the viewport in a content row, or empty.
  QString anchorAt(const QPoint &viewportPoint) const;
  // Where the last mouse press hit the viewport.
  QPoint pressPosition() const { return pressPos_; }
  // The icon context of column 0: the group key, else 21 when sorted by
  // key 24, else the sort key.
  int iconContext() const;
  // The tooltip of a cell: the location for the title, the rating and pin
  // hints, empty for other cells.
  QString cellTip(QTreeWidgetItem *item, int column) const;

public slots:
  void populate();
  void refresh();
  void openItem(QTreeWidgetItem *item);
  // Edit > Paste while the list has the focus: the clipboard's bookmark,
  // URI list or text becomes an entry (pasteBookmarks).
  void paste();

signals:
  void locateBookmark(const Bookmark &bookmark);
  void ratingKey(int rating);
  // A link of an article's content was clicked (the content came with a
  // feed).
  void articleLinkClicked(const QString &link);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool viewportEvent(QEvent *event) override;

private:
  void populateFlat();

  HistoryManager *manager_;
  QList<int> keys_;
  HistoryGrouping grouping_;
  bool flat_ = false;
  QAbstractItemDelegate *columnDelegate_ = nullptr;
  QAbstractItemDelegate *articleDelegate_ = nullptr;
  QPoint pressPos_;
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
  // The grouping of Flat View (by default that of Group View without the
  // headings).
  void setFlatGrouping(const HistoryGrouping &grouping);
  void setEmptyText(const QString &text);
  // The site the window starts in (by default the left middle one).
  void setDefaultDockSite(const QString &site) { dockSite_ = site; }
  // "Windows/<title>/Autoconfirm Delete": while off, deleting asks nothing.
  EnvironmentPropertyValue *autoconfirmSetting() const { return autoconfirm_; }
  bool refreshPending() const { return pending_; }
  QTimer *refreshTimer() { return &timer_; }

  // The program's open-with menu for a place, shown as "Open Wit&h" in the
  // rows' context menu (none while unset or when it gives none).
  typedef std::function<QMenu *(const Bookmark &bookmark)> OpenWithMenu;
  static void setOpenWithMenu(OpenWithMenu menu);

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
  // A press on a row: the rating cell sets the rating by the position of
  // the press, the pin cell turns the pin over.
  void itemPressed(QTreeWidgetItem *item, int column);

signals:
  void locateBookmark(const Bookmark &bookmark);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void contextMenu(const QPoint &pos);
  HistoryListViewItem *currentHistoryItem() const;
  bool confirmDelete(const QString &heading, const QString &text);
  void titleFirstColumn();

  HistoryListView *list_;
  HistoryManager *manager_;
  QList<int> groupKeys_;
  QList<int> columnKeys_;
  HistoryGrouping defaultGrouping_;
  QTimer timer_;
  bool pending_ = false;
  Bookmark current_;
  HistoryGrouping flatGrouping_;
  bool hasFlatGrouping_ = false;
  EnvironmentPropertyValue *autoconfirm_ = nullptr;
  QString dockSite_ = QStringLiteral("DockLeftMiddle");
};
