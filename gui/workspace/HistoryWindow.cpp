#include "HistoryWindow.h"

#include "BookmarkEditDialog.h"
#include "HistoryManager.h"
#include "RatingIcons.h"
#include "TolmPopupMenu.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

QString toolTipFor(const Bookmark &b)
{
  // Titles and addresses come from files and feeds: shown as text, never
  // read as markup.
  QString tip = QStringLiteral("<b>%1</b>").arg(b.title().toHtmlEscaped());
  if (!b.location().isEmpty())
    tip += QStringLiteral("<br>%1").arg(b.location().toHtmlEscaped());
  if (b.line() >= 0)
    tip += QStringLiteral("<br>Line %1").arg(b.line());
  return tip;
}

} // namespace

HistoryListViewItem::HistoryListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const Bookmark &bookmark)
  : TolmListViewItem(parent, after, QStringList(), ItemType), bookmark_(bookmark)
{
}

HistoryListViewItem::HistoryListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after,
                                         const Bookmark &bookmark)
  : TolmListViewItem(parent, after, QStringList(), ItemType), bookmark_(bookmark)
{
}

void HistoryListViewItem::fill(const QList<int> &keys)
{
  for (int c = 0; c < keys.size(); ++c) {
    const int key = keys[c];
    if (key == Bookmark::RatingAttribute) {
      setPixmap(c, ratingIcon(bookmark_.rating()));
      setText(c, QString());
    } else {
      setText(c, BookmarkAttributes::text(bookmark_, key));
    }
    setToolTip(c, toolTipFor(bookmark_));
  }
}

HistoryListView::HistoryListView(HistoryManager *manager, QWidget *parent, const QString &name)
  : TolmListView(parent, name), manager_(manager)
{
  setColumnCount(0);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSorting(-1);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(58, 12));
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item, int) { openItem(item); });
}

void HistoryListView::addColumn(int key)
{
  keys_.append(key);
  QStringList titles;
  for (int i = 0; i < keys_.size(); ++i)
    titles << (keys_[i] == Bookmark::ImportanceAttribute && i > 0 ? QString() : BookmarkAttributes::title(keys_[i]));
  setColumnCount(int(keys_.size()));
  setHeaderLabels(titles);
}

void HistoryListView::populate()
{
  const QList<Bookmark> list = manager_->sortedBookmarks(grouping_, 9999);
  suspendSorting();
  clear();
  const int groupKey = grouping_.key(0);
  // Group rows draw their own disclosure mark.
  setRootIsDecorated(false);
  QTreeWidgetItem *heading = nullptr;
  QTreeWidgetItem *last = nullptr;
  QTreeWidgetItem *lastInGroup = nullptr;
  QString headingText;
  for (const Bookmark &b : list) {
    if (groupKey != 0) {
      const QString text = BookmarkAttributes::text(b, groupKey);
      if (!heading || text != headingText) {
        auto *h = new TolmListViewItem(this, last, QStringList{text.isEmpty() ? QStringLiteral("(None)") : text});
        h->setItemStyle(TolmListViewItem::Group);
        h->setFlags(Qt::ItemIsEnabled);
        heading = last = h;
        headingText = text;
        lastInGroup = nullptr;
      }
      auto *row = new HistoryListViewItem(heading, lastInGroup, b);
      row->fill(keys_);
      lastInGroup = row;
    } else {
      auto *row = new HistoryListViewItem(this, last, b);
      row->fill(keys_);
      last = row;
    }
  }
  resumeSorting();
  expandAll();
}

void HistoryListView::openItem(QTreeWidgetItem *item)
{
  if (!item || item->type() != HistoryListViewItem::ItemType)
    return;
  const Bookmark b = static_cast<HistoryListViewItem *>(item)->bookmark();
  // Opening a place from the list is not a new visit of it.
  const bool was = manager_->isEnabled();
  manager_->setEnabled(false);
  emit locateBookmark(b);
  manager_->setEnabled(was);
}

void HistoryListView::locateNext()
{
  QList<QTreeWidgetItem *> rows;
  for (QTreeWidgetItem *item : allItems())
    if (item->type() == HistoryListViewItem::ItemType)
      rows.append(item);
  if (rows.isEmpty())
    return;
  const int at = int(rows.indexOf(currentItem()));
  QTreeWidgetItem *next = at >= 0 && at + 1 < rows.size() ? rows[at + 1] : rows.first();
  setCurrentItem(next);
  scrollToItem(next);
  openItem(next);
}

void HistoryListView::keyPressEvent(QKeyEvent *event)
{
  const QString text = event->text();
  if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('5') &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    emit ratingKey(text[0].digitValue());
    event->accept();
    return;
  }
  TolmListView::keyPressEvent(event);
}

HistoryWindow::HistoryWindow(const QString &caption, const QString &actionName, QWidget *parent,
                             const QString &name, HistoryManager *manager)
  : TolmDockWindow(caption, actionName, parent, name), manager_(manager)
{
  list_ = new HistoryListView(manager, this, name);
  list_->setEmptyText(QStringLiteral("No entries"));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  mainLayout()->addWidget(list_);
  timer_.setSingleShot(true);
  timer_.setInterval(400);
  connect(&timer_, &QTimer::timeout, this, &HistoryWindow::updateHistory);
  connect(manager_, &HistoryManager::changed, this, &HistoryWindow::historyChanged);
  connect(list_, &HistoryListView::locateBookmark, this, &HistoryWindow::locateBookmark);
  connect(list_, &HistoryListView::ratingKey, this, &HistoryWindow::setRating);
  connect(list_, &QWidget::customContextMenuRequested, this, &HistoryWindow::contextMenu);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &HistoryWindow::headerClicked);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
    if (column != 0 || !item || item->type() != HistoryListViewItem::ItemType)
      return;
    const Bookmark b = static_cast<HistoryListViewItem *>(item)->bookmark();
    if (!b.location().isEmpty()) {
      list_->openItem(item);
      setCurrentBookmark(b);
    }
  });
  pending_ = true;
}

QString HistoryWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockLeftMiddle"); }

void HistoryWindow::setColumns(const QList<int> &keys, const QList<int> &groupKeys, const HistoryGrouping &grouping)
{
  for (int key : keys)
    list_->addColumn(key);
  groupKeys_ = groupKeys;
  defaultGrouping_ = grouping;
  list_->setGrouping(grouping);
  list_->header()->setStretchLastSection(false);
  if (!keys.isEmpty())
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < keys.size(); ++c)
    list_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  updateHistory();
}

void HistoryWindow::historyChanged()
{
  pending_ = true;
  timer_.start();
}

void HistoryWindow::showEvent(QShowEvent *event)
{
  TolmDockWindow::showEvent(event);
  if (pending_)
    timer_.start();
}

void HistoryWindow::updateHistory()
{
  pending_ = false;
  list_->populate();
  setCurrentBookmark(current_);
}

void HistoryWindow::setCurrentBookmark(const Bookmark &bookmark)
{
  current_ = bookmark;
  const QUuid id = bookmark.identifier();
  for (QTreeWidgetItem *item : list_->allItems()) {
    if (item->type() != HistoryListViewItem::ItemType)
      continue;
    auto *row = static_cast<HistoryListViewItem *>(item);
    if (row->bookmark().identifier() == id) {
      list_->setCurrentItem(row);
      list_->scrollToItem(row);
      current_ = row->bookmark();
      return;
    }
  }
}

HistoryListViewItem *HistoryWindow::currentHistoryItem() const
{
  QTreeWidgetItem *item = list_->currentItem();
  return item && item->type() == HistoryListViewItem::ItemType ? static_cast<HistoryListViewItem *>(item) : nullptr;
}

void HistoryWindow::setRating(int rating)
{
  HistoryListViewItem *row = currentHistoryItem();
  if (!row || row->bookmark().location().isEmpty())
    return;
  manager_->setRating(row->bookmark(), qBound(0, rating, 5));
  const int column = int(list_->columnKeys().indexOf(Bookmark::RatingAttribute));
  row->setPixmap(column >= 0 ? column : 1, ratingIcon(rating));
}

void HistoryWindow::openBookmark()
{
  if (HistoryListViewItem *row = currentHistoryItem()) {
    list_->openItem(row);
    setCurrentBookmark(row->bookmark());
  }
}

void HistoryWindow::editBookmark()
{
  HistoryListViewItem *row = currentHistoryItem();
  if (!row)
    return;
  BookmarkEditDialog dialog(row->bookmark(), manager_, this);
  dialog.exec();
}

void HistoryWindow::removeBookmark()
{
  if (HistoryListViewItem *row = currentHistoryItem())
    manager_->removeBookmark(row->bookmark());
}

void HistoryWindow::removeAllBookmarks() { manager_->clear(); }

void HistoryWindow::removeUnpinnedBookmarks()
{
  for (const Bookmark &b : manager_->sortedBookmarks(HistoryGrouping(0), 9999))
    if (!b.isPinned())
      manager_->removeBookmark(b);
}

void HistoryWindow::headerClicked(int section)
{
  if (section != 0 || groupKeys_.isEmpty())
    return;
  // The first header steps through the group keys.
  const HistoryGrouping g = list_->grouping();
  const int at = int(groupKeys_.indexOf(g.key(0)));
  const int next = groupKeys_[(at + 1) % groupKeys_.size()];
  list_->setGrouping(HistoryGrouping(next, g.key(1) ? g.key(1) : 1, g.key(2)));
  updateHistory();
}

void HistoryWindow::flatView()
{
  const HistoryGrouping g = list_->grouping();
  list_->setGrouping(HistoryGrouping(0, g.key(0) ? g.key(0) : g.key(1), g.key(2)));
  updateHistory();
}

void HistoryWindow::groupView()
{
  list_->setGrouping(defaultGrouping_);
  updateHistory();
}

void HistoryWindow::contextMenu(const QPoint &pos)
{
  QTreeWidgetItem *item = list_->itemAt(pos);
  if (item)
    list_->setCurrentItem(item);
  TolmPopupMenu menu(this);
  HistoryListViewItem *row = currentHistoryItem();
  if (item && row && item == row) {
    if (!row->bookmark().location().isEmpty()) {
      menu.addAction(QStringLiteral("&Open"), this, &HistoryWindow::openBookmark);
      menu.addAction(QStringLiteral("&Edit..."), this, &HistoryWindow::editBookmark);
      menu.addAction(QStringLiteral("&Remove"), this, &HistoryWindow::removeBookmark);
    } else {
      menu.addAction(QStringLiteral("&Open Group"), this, &HistoryWindow::openBookmark);
      menu.addAction(QStringLiteral("&Remove Group"), this, &HistoryWindow::removeBookmark);
    }
  }
  menu.addSeparator();
  menu.addAction(QStringLiteral("Remove &All"), this, &HistoryWindow::removeAllBookmarks);
  menu.addAction(QStringLiteral("Remove &Unpinned"), this, &HistoryWindow::removeUnpinnedBookmarks);
  menu.exec(list_->viewport()->mapToGlobal(pos));
}
