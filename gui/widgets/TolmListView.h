#pragma once
// The list and tree of every list window: column widths kept in an
// environment setting, a hovered row, an "empty" badge while no top-level
// row is visible, row and column lines and alternating row colours, and a
// nestable suspension of sorting while many rows are inserted.  Its rows
// are TolmListViewItems, painted by the rows themselves.

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTreeWidget>

class EnvironmentPropertyValue;
class EnvironmentSettings;
class PropertyClass;
class TolmLinearGradient;
class TolmListViewItem;

class TolmListView : public QTreeWidget {
  Q_OBJECT
public:
  enum Option { PersistentColumns = 1, PlainBox = 2 };
  enum DisplayFlag { RowLines = 0x400, ColumnLines = 0x800, AlternateRows = 0x1000 };

  // With option PersistentColumns and a name, the column widths are kept
  // under "Environment/<owner>/Headers/<name>", the owner being the nearest
  // dialog above the list view, else its top-level widget.
  TolmListView(QWidget *parent = nullptr, const QString &name = QString(), int options = 0,
               EnvironmentSettings *settings = nullptr);
  ~TolmListView() override;

  // Sorts by the column (-1: unsorted) at once, even while sorting is
  // suspended, and remembers column and order for resumeSorting.
  virtual void setSorting(int column, bool ascending = true);
  void suspendSorting();
  void resumeSorting();
  int rememberedSortColumn() const { return sortColumn_; }
  bool rememberedSortAscending() const { return sortAscending_; }
  // The column the list is sorted by now, -1 when unsorted.
  int currentSortColumn() const;

  void setEmptyText(const QString &text);
  void setEmptyText(const QString &text, const TolmLinearGradient &gradient);
  void setEmptyPixmap(const QPixmap &pixmap);
  QString emptyText() const { return emptyText_; }
  const QPixmap &emptyPixmap() const { return emptyPixmap_; }
  bool hasVisibleTopLevelItem() const;

  void setDisplayFlags(int flags);
  int displayFlags() const { return displayFlags_; }

  // The row under the mouse; null once it is deleted or taken out.
  TolmListViewItem *hoveredItem() const;
  // Called by a row that is destroyed.
  void forgetItem(const TolmListViewItem *item);

  QString headerKey() const { return headerKey_; }
  void saveColumnWidths();
  // Puts the stored widths back; done at every resize of the viewport until
  // the user drags a column edge (his widths then stay until the next
  // session).
  void restoreColumnWidths();
  bool userResizedColumns() const { return userResized_; }

  // All rows, depth first.
  QList<QTreeWidgetItem *> allItems() const;
  QRect itemRect(const QTreeWidgetItem *item) const { return visualItemRect(item); }
  QTreeWidgetItem *itemForIndex(const QModelIndex &index) const { return itemFromIndex(index); }
  QModelIndex indexForItem(const QTreeWidgetItem *item, int column = 0) const { return indexFromItem(item, column); }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

public slots:
  void expandAll();
  void collapseAll();
  void hyperlinkOnItem(QTreeWidgetItem *item);
  void hyperlinkOnViewport();
  void updateAdornments(QTreeWidgetItem *item);
  void clear();

protected:
  void leaveEvent(QEvent *event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
  bool viewportEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void applySorting(int column, bool ascending);
  void paintEmptyBadge(QPainter &painter);
  void placeAdornments();

  int suspendCount_ = 0;
  // Before the first setSorting the list resumes unsorted, as it was made.
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  int displayFlags_ = 1;
  bool headerPersistent_ = false;
  QString headerKey_;
  PropertyClass *headerClass_ = nullptr;
  EnvironmentPropertyValue *headerValue_ = nullptr;
  QString emptyText_;
  QPixmap emptyPixmap_;
  QPersistentModelIndex hovered_;
  bool plainBox_ = false;
  bool headerPressed_ = false;
  bool userResized_ = false;
};
