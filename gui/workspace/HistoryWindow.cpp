/*
 * Shows the entries of a history store as a tree, either in columns with optional group headings
 * or as a flat run of articles, and turns clicks, keys, drops and menu commands into changes of
 * that store. The store's changed signal does not touch the rows directly: it restarts a timer,
 * and the refill when that runs out rebuilds all rows. Row pointers therefore last only until the
 * next refill, and the window keeps the current bookmark in current_ to find its row again by
 * identifier. The list view emits locateBookmark for an entry to open, and the window passes the
 * signal on.
 */
#include "HistoryWindow.h"

#include "BookmarkDrag.h"
#include "BookmarkEditDialog.h"
#include "BookmarkIcons.h"
#include "HistoryManager.h"
#include "RSSListViewItem.h"
#include "RatingIcons.h"
#include "EnvironmentPropertyValue.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"
#include "TolmMessageBox.h"
#include "TolmPopupMenu.h"
#include "WindowSetting.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>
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

void HistoryListViewItem::fill(const QList<int> &keys, int iconContext)
{
  for (int c = 0; c < keys.size(); ++c) {
    const int key = keys[c];
    if (key == Bookmark::RatingAttribute) {
      setPixmap(c, ratingIcon(bookmark_.rating()));
      setText(c, QString());
    } else if (key == Bookmark::PinAttribute) {
      setPixmap(c, BookmarkIcons::pixmap(bookmark_.isPinned() ? BookmarkIcons::PinnedCell : BookmarkIcons::UnpinnedCell));
      setText(c, QString());
    } else if (key == Bookmark::ImportanceAttribute) {
      // Importance is read from the rating: 1 and 2 show the low mark, 4 and above the high one,
      // while 0 and 3 set no picture.
      const int value = bookmark_.rating();
      if (value == 1 || value == 2)
        setPixmap(c, BookmarkIcons::pixmap(BookmarkIcons::LowImportance));
      else if (value >= 4)
        setPixmap(c, BookmarkIcons::pixmap(BookmarkIcons::HighImportance));
      setText(c, QString());
    } else {
      setText(c, BookmarkAttributes::text(bookmark_, key));
    }
    setToolTip(c, toolTipFor(bookmark_));
  }
  // Comes after the loop because column 0 also carries the entry's own icon. Rating and pin cells
  // are left out, since their picture is their content.
  if (!keys.isEmpty() && keys[0] != Bookmark::RatingAttribute && keys[0] != Bookmark::PinAttribute)
    setPixmap(0, BookmarkIcons::icon(bookmark_, iconContext));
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
  // Wide enough for the rating picture: itemPressed() in the window reads a press on that cell in
  // steps of 16 pixels, and 80 is five of them.
  setIconSize(QSize(80, 13));
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item, int) { openItem(item); });
  // The initial delegate is kept so that setColumnView() can put it back after the articles have
  // used theirs.
  columnDelegate_ = itemDelegate();
  articleDelegate_ = new ArticleDelegate(this);
}

void HistoryListView::setFlatGrouping(const HistoryGrouping &grouping)
{
  // Set before refresh(), which picks the way of filling by this flag.
  flat_ = true;
  grouping_ = grouping;
  clear();
  header()->hide();
  keys_.clear();
  setColumnCount(1);
  setHeaderLabels({QStringLiteral("Title")});
  // Articles wrap to different heights. With uniform heights the view would measure one row and
  // use its height for all of them.
  setUniformRowHeights(false);
  setItemDelegate(articleDelegate_);
  setIconSize(QSize(16, 16));
  setIndentation(0);
  refresh();
}

void HistoryListView::setColumnView(const HistoryGrouping &grouping, const QList<int> &keys)
{
  // Undoes, setting by setting, what setFlatGrouping() changed: header, delegate, row heights,
  // icon size and indentation. A setting added to one of the two needs its counterpart in the
  // other.
  flat_ = false;
  grouping_ = grouping;
  clear();
  header()->show();
  setItemDelegate(columnDelegate_);
  setUniformRowHeights(true);
  setIconSize(QSize(80, 13));
  resetIndentation();
  keys_.clear();
  setColumnCount(0);
  for (int key : keys)
    addColumn(key);
  refresh();
}

void HistoryListView::regroup(const HistoryGrouping &grouping)
{
  if (grouping == grouping_)
    return;
  grouping_ = grouping;
  if (headerItem())
    headerItem()->setText(0, BookmarkAttributes::title(grouping.key(0)));
  refresh();
}

void HistoryListView::refresh()
{
  if (flat_)
    populateFlat();
  else
    populate();
}

void HistoryListView::populateFlat()
{
  clear();
  const QFont listFont = font();
  const QList<Bookmark> list = manager_->sortedBookmarks(grouping_, 9999);
  suspendSorting();
  const int groupKey = grouping_.key(0);
  QString label;
  // Makes the first entry open a heading even when its group text is empty and so equals the
  // initial label; such a group is headed "(None)".
  bool haveLabel = false;
  QTreeWidgetItem *previous = nullptr;
  for (const Bookmark &entry : list) {
    if (groupKey != 0) {
      const QString text = BookmarkAttributes::text(entry, groupKey);
      // A heading opens wherever the text differs from that of the entry before, which relies on
      // the store returning the entries sorted by the group key.
      if (!haveLabel || text != label) {
        label = text;
        haveLabel = true;
        auto *header = new TolmListViewItem(this, previous, {text.isEmpty() ? QStringLiteral("(None)") : text});
        header->setItemStyle(TolmListViewItem::Group);
        header->setFlags(Qt::ItemIsEnabled);
        header->setIcon(0, BookmarkIcons::groupHeaderIcon(entry, groupKey));
        header->setSizeHint(0, QSize(0, 24));
        header->setExpanded(true);
        previous = header;
      }
    }
    // Headings, articles and their text blocks are all top-level items, each inserted after the
    // previous one. fitItemHeights() counts on this, as it walks the top level only.
    auto *article = new RSSListViewItem(this, previous, entry);
    previous = article;
    const QString description = entry.description().trimmed();
    // An article whose description is blank or just an empty paragraph gets no text block, which
    // would only add an empty row.
    if (!description.isEmpty() && description != QLatin1String("<p></p>"))
      previous = new RichTextItem(this, article, entry, articleRichText(entry), listFont);
  }
  resumeSorting();
  fitItemHeights();
}

void HistoryListView::fitItemHeights()
{
  if (!flat_)
    return;
  const int width = viewport()->width();
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = topLevelItem(i);
    // Plain rows and articles share one item type, so isArticle() has to confirm the kind before
    // the cast to RSSListViewItem.
    if (item->type() == HistoryListViewItem::ItemType && static_cast<HistoryListViewItem *>(item)->isArticle())
      static_cast<RSSListViewItem *>(item)->setWidth(width);
    else if (item->type() == RichTextItem::ItemType)
      static_cast<RichTextItem *>(item)->layOut(width);
  }
  // The view reads the new heights only when its layout is redone.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void HistoryListView::resizeEvent(QResizeEvent *event)
{
  TolmListView::resizeEvent(event);
  // The text wraps at the viewport's width, so the heights have to be worked out again for the new
  // one.
  fitItemHeights();
}

bool HistoryListView::dropBookmarks(const QMimeData *data)
{
  if (!data)
    return false;
  Bookmark b;
  // Tried before plain text, so that data carrying a whole bookmark is not reduced to its first
  // line.
  if (BookmarkDrag::decode(data, &b)) {
    manager_->setBookmark(b);
    manager_->setCategory(b, QStringLiteral("Inbox"));
    refresh();
    return true;
  }
  if (data->hasText() && !data->text().isEmpty()) {
    const QString text = data->text();
    // The first line becomes the title and the whole text the description: "Call back" followed by
    // a line "before noon" is titled "Call back" and keeps both lines.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    Bookmark entry(QUrl(first).scheme() == QLatin1String("file") ? QString() : first, -1, -1, first);
    entry.setTitle(first);
    entry.setDescription(text);
    manager_->setBookmark(entry);
    manager_->setCategory(entry, QStringLiteral("Inbox"));
    refresh();
    return true;
  }
  return false;
}

bool HistoryListView::pasteBookmarks() { return dropBookmarks(QApplication::clipboard()->mimeData()); }

void HistoryListView::paste() { pasteBookmarks(); }

bool HistoryListView::dragBookmark(Bookmark *bookmark) const
{
  QTreeWidgetItem *item = currentItem();
  if (!item || item->type() != HistoryListViewItem::ItemType)
    return false;
  *bookmark = static_cast<HistoryListViewItem *>(item)->bookmark();
  return true;
}

QString HistoryListView::anchorAt(const QPoint &point) const
{
  QTreeWidgetItem *item = itemAt(point);
  if (!item || item->type() != RichTextItem::ItemType)
    return QString();
  // The item expects a point relative to its own top left corner, whereas the argument is in
  // viewport coordinates.
  const QRect r = visualItemRect(item);
  return static_cast<RichTextItem *>(item)->anchorAt(point - r.topLeft());
}

void HistoryListView::mousePressEvent(QMouseEvent *event)
{
  // Stored before anything else handles the press: mouseMoveEvent() measures the drag distance
  // from it, and the window works out the clicked rating from it.
  pressPos_ = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    const QString anchor = anchorAt(pressPos_);
    if (!anchor.isEmpty()) {
      // A press on a link ends here and does not reach the base class, so it neither selects the
      // row nor starts the handling of a pressed item.
      emit articleLinkClicked(anchor);
      event->accept();
      return;
    }
  }
  TolmListView::mousePressEvent(event);
}

void HistoryListView::mouseMoveEvent(QMouseEvent *event)
{
  Bookmark b;
  // A drag starts only once the pointer has moved the system's drag distance from the press, so a
  // slightly shaky click remains a click. dragBookmark() comes last, as it fills b and fails when
  // no entry is current.
  if ((event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance() &&
      dragBookmark(&b)) {
    event->accept();
    BookmarkDrag::start(this, b);
    return;
  }
  TolmListView::mouseMoveEvent(event);
}

void HistoryListView::dragEnterEvent(QDragEnterEvent *event)
{
  // Drags that began in this list are refused. Dropping one back would put the entry through
  // dropBookmarks() and move it to the Inbox category.
  if (event->source() == this || event->source() == viewport()) {
    event->ignore();
    return;
  }
  const QMimeData *data = event->mimeData();
  if (data->hasFormat(QString::fromLatin1(BookmarkDrag::MimeType)) || data->hasUrls() || data->hasText())
    event->acceptProposedAction();
  else
    event->ignore();
}

void HistoryListView::dragMoveEvent(QDragMoveEvent *event)
{
  if (event->source() == this || event->source() == viewport())
    event->ignore();
  else
    event->acceptProposedAction();
}

void HistoryListView::dropEvent(QDropEvent *event)
{
  if (dropBookmarks(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

int HistoryListView::iconContext() const
{
  if (grouping_.key(0) != 0)
    return grouping_.key(0);
  // Without groups the second key decides. The error list's grouping (0, 24, 0) has no group key
  // and a second key of 24, and so gives 21.
  return grouping_.key(1) == 24 ? 21 : grouping_.key(1);
}

QString HistoryListView::cellTip(QTreeWidgetItem *item, int column) const
{
  if (!item || item->type() != HistoryListViewItem::ItemType)
    return QString();
  const Bookmark &b = static_cast<HistoryListViewItem *>(item)->bookmark();
  switch (columnKey(column)) {
  case Bookmark::TitleAttribute:
  case Bookmark::LocationAttribute:
    return b.location();
  case Bookmark::RatingAttribute:
    return QStringLiteral("Set rating for this item");
  case Bookmark::PinAttribute: {
    const QString &l = b.location();
    // The location's ending tells a feed from an ordinary place. The comparison is case-sensitive,
    // and an address with anything after the ending does not count as a feed.
    if (l.endsWith(QLatin1String(".rss")) || l.endsWith(QLatin1String(".xml")) || l.endsWith(QLatin1String(".atom")))
      return QStringLiteral("Subscribe to feed");
    return l.isEmpty() ? QString() : QStringLiteral("Pin item to the dashboard");
  }
  default:
    return QString();
  }
}

bool HistoryListView::viewportEvent(QEvent *event)
{
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    const QString anchor = anchorAt(help->pos());
    if (!anchor.isEmpty()) {
      // The address is escaped because QToolTip would otherwise read text that looks like markup
      // as rich text. The rectangle of 20 by 20 pixels around the pointer closes the tip once the
      // pointer leaves it.
      QToolTip::showText(help->globalPos(), anchor.toHtmlEscaped(), viewport(),
                         QRect(help->pos() - QPoint(10, 10), QSize(20, 20)));
      return true;
    }
    if (!flat_) {
      QTreeWidgetItem *item = itemAt(help->pos());
      const int column = header()->logicalIndexAt(help->pos().x());
      const int key = columnKey(column);
      if (item && item->type() == HistoryListViewItem::ItemType &&
          (key == Bookmark::RatingAttribute || key == Bookmark::PinAttribute)) {
        const QString tip = cellTip(item, column);
        if (tip.isEmpty())
          QToolTip::hideText();
        else
          QToolTip::showText(help->globalPos(), tip.toHtmlEscaped(), viewport(), visualItemRect(item));
        // Handled even when the tip is empty; otherwise the base class would show the general
        // tooltip that fill() put on the cell.
        return true;
      }
    }
  }
  return TolmListView::viewportEvent(event);
}

void HistoryListView::addColumn(int key)
{
  keys_.append(key);
  QStringList titles;
  // All titles are set again, because the header labels are replaced as a whole. An importance
  // column after the first has no title.
  for (int i = 0; i < keys_.size(); ++i)
    titles << (keys_[i] == Bookmark::ImportanceAttribute && i > 0 ? QString() : BookmarkAttributes::title(keys_[i]));
  setColumnCount(int(keys_.size()));
  setHeaderLabels(titles);
}

void HistoryListView::populate()
{
  // updateHistory() calls this method whichever view is active, so the flat case has to be passed
  // on here.
  if (flat_) {
    populateFlat();
    return;
  }
  const QList<Bookmark> list = manager_->sortedBookmarks(grouping_, 9999);
  suspendSorting();
  clear();
  const int groupKey = grouping_.key(0);
  // Group rows draw their own disclosure mark.
  setRootIsDecorated(false);
  // heading is the open group, last the latest top-level item and lastInGroup the latest row under
  // the heading. New items go in after these, which keeps the store's order.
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
        // Enabled but not selectable, so a heading cannot be picked as if it were an entry.
        h->setFlags(Qt::ItemIsEnabled);
        heading = last = h;
        headingText = text;
        // With no row to follow, the first row of the new group goes to the top of its heading.
        lastInGroup = nullptr;
      }
      auto *row = new HistoryListViewItem(heading, lastInGroup, b);
      row->fill(keys_, iconContext());
      lastInGroup = row;
    } else {
      auto *row = new HistoryListViewItem(this, last, b);
      row->fill(keys_, iconContext());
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
  // A copy, so that the bookmark outlives the row should a receiver of the signal refill the list.
  const Bookmark b = static_cast<HistoryListViewItem *>(item)->bookmark();
  // Opening a place from the list is not a new visit of it.
  const bool was = manager_->isEnabled();
  manager_->setEnabled(false);
  emit locateBookmark(b);
  // Goes back to the earlier state and not simply to enabled, as the store may have been switched
  // off already.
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
  // Wraps around: with three rows, row 0 leads to 1 and row 2 back to 0. If no entry is current,
  // or a heading is, indexOf() gives -1 and the first row is taken.
  QTreeWidgetItem *next = at >= 0 && at + 1 < rows.size() ? rows[at + 1] : rows.first();
  setCurrentItem(next);
  scrollToItem(next);
  openItem(next);
}

void HistoryListView::keyPressEvent(QKeyEvent *event)
{
  const QString text = event->text();
  // Digits 6 to 9, and digits pressed with Ctrl or Alt, go on to the base class.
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
  // Single shot and restarted by each change, so that a burst of changes ends in one refill.
  timer_.setSingleShot(true);
  timer_.setInterval(400);
  connect(&timer_, &QTimer::timeout, this, &HistoryWindow::updateHistory);
  connect(manager_, &HistoryManager::changed, this, &HistoryWindow::historyChanged);
  connect(list_, &HistoryListView::locateBookmark, this, &HistoryWindow::locateBookmark);
  connect(list_, &HistoryListView::ratingKey, this, &HistoryWindow::setRating);
  connect(list_, &QWidget::customContextMenuRequested, this, &HistoryWindow::contextMenu);
  connect(list_, &QTreeWidget::itemPressed, this, &HistoryWindow::itemPressed);
  QString plain = caption;
  // Without the accelerator mark, so that "&History" and "History" lead to the same settings path.
  plain.remove(QLatin1Char('&'));
  autoconfirm_ = windowSetting(new PropertyClass(QStringLiteral("Windows/") + plain + QStringLiteral("/Autoconfirm Delete"),
                                                 QStringLiteral("(Internal)"), plain,
                                                 QStringLiteral("Autoconfirm Delete"),
                                                 QStringLiteral("Ask before entries are deleted."), true),
                               this);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &HistoryWindow::headerClicked);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
    // Only a click in the first column opens an entry; presses on the rating and pin cells are
    // dealt with in itemPressed().
    if (column != 0 || !item || item->type() != HistoryListViewItem::ItemType)
      return;
    const Bookmark b = static_cast<HistoryListViewItem *>(item)->bookmark();
    if (!b.location().isEmpty()) {
      list_->openItem(item);
      setCurrentBookmark(b);
    }
  });
  // Makes the first showEvent() start the timer unless setColumns() has filled the list by then.
  pending_ = true;
}

QString HistoryWindow::defaultDockSite(const QString &) const { return dockSite_; }

void HistoryWindow::setColumns(const QList<int> &keys, const QList<int> &groupKeys, const HistoryGrouping &grouping)
{
  // addColumn() appends to the columns already there, so this expects a list that has none yet.
  // The keys are also kept in columnKeys_, from which groupView() builds the columns again.
  for (int key : keys)
    list_->addColumn(key);
  columnKeys_ = keys;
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
  // Starting a running timer begins its 400 ms anew: changes at 0, 300 and 600 ms lead to one
  // refill at 1000 ms.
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
  // The refill has replaced the rows and lost the selection with them; this selects the row with
  // the same identifier again.
  setCurrentBookmark(current_);
}

void HistoryWindow::setCurrentBookmark(const Bookmark &bookmark)
{
  // Kept even if no row matches below, so that a later refill can still select the entry once it
  // is listed.
  current_ = bookmark;
  const QUuid id = bookmark.identifier();
  for (QTreeWidgetItem *item : list_->allItems()) {
    if (item->type() != HistoryListViewItem::ItemType)
      continue;
    auto *row = static_cast<HistoryListViewItem *>(item);
    if (row->bookmark().identifier() == id) {
      list_->setCurrentItem(row);
      list_->scrollToItem(row);
      // Takes over the row's bookmark, which may carry newer data than the one passed in, such as
      // a changed rating or pin.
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

bool HistoryWindow::confirmDelete(const QString &heading, const QString &text)
{
  // Cancel is both the default and the Escape button, and any answer other than 1 counts as a
  // refusal, so the callers delete nothing unless the user confirms.
  return TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()), heading, text,
                             TolmDialog::Ok | TolmDialog::AnswerIfFalse,
                             TolmDialog::Cancel | TolmDialog::DefaultButton | TolmDialog::EscapeButton, 0,
                             autoconfirm_) == 1;
}

void HistoryWindow::removeAllBookmarks()
{
  if (manager_->isEmpty())
    return;
  if (!confirmDelete(QStringLiteral("Delete all bookmarks"),
                     QStringLiteral("Are you sure you wish to delete all bookmarks from the ") + caption() +
                       QStringLiteral(" list?")))
    return;
  manager_->clear();
  // Refills at once, so the emptied list does not keep its old rows until the timer runs out.
  updateHistory();
}

void HistoryWindow::removeUnpinnedBookmarks()
{
  // The loop below walks this list and not the store, so removing entries does not disturb it.
  const QList<Bookmark> entries = manager_->sortedBookmarks(HistoryGrouping(Bookmark::PinAttribute, 0, 0), 9999);
  if (entries.isEmpty())
    return;
  if (!confirmDelete(QStringLiteral("Delete unpinned bookmarks"),
                     QStringLiteral("Are you sure you wish to delete all unpinned bookmarks from the ") + caption() +
                       QStringLiteral(" list?")))
    return;
  for (const Bookmark &b : entries)
    if (!b.isPinned())
      manager_->removeBookmark(b);
  updateHistory();
}

void HistoryWindow::setFlatGrouping(const HistoryGrouping &grouping)
{
  flatGrouping_ = grouping;
  hasFlatGrouping_ = true;
}

void HistoryWindow::setEmptyText(const QString &text) { list_->setEmptyText(text); }

void HistoryWindow::itemPressed(QTreeWidgetItem *item, int column)
{
  if (!item || item->type() != HistoryListViewItem::ItemType || list_->isFlat())
    return;
  auto *row = static_cast<HistoryListViewItem *>(item);
  if (row->bookmark().location().isEmpty())
    return;
  const Bookmark b = row->bookmark();
  current_ = b;
  switch (list_->columnKey(column)) {
  case Bookmark::RatingAttribute: {
    const int left = list_->header()->sectionViewportPosition(column);
    // With the column starting at 200, a press at 250 gives 50 / 16 = 3. The first 16 pixels give
    // 0 and so clear the rating; from 80 pixels on it stays at 5.
    const int rating = qBound(0, (list_->pressPosition().x() - left) / 16, 5);
    manager_->setRating(b, rating);
    // The row still exists although the store has just changed, because the window refills only
    // when its timer runs out. Refilling directly on the change would leave row dangling here.
    row->setPixmap(column, ratingIcon(rating));
    // The store's change refills the list once the press is over.
    current_ = manager_->entry(b);
    break;
  }
  case Bookmark::PinAttribute: {
    // The store is asked and not the row, whose copy may be behind until the next refill.
    const bool pinned = !manager_->isPinned(b);
    manager_->setPinned(b, pinned);
    row->setPixmap(column, BookmarkIcons::pixmap(pinned ? BookmarkIcons::PinnedCell : BookmarkIcons::UnpinnedCell));
    // The store's change refills the list once the press is over.
    current_ = manager_->entry(b);
    break;
  }
  default:
    break;
  }
}

void HistoryWindow::headerClicked(int section)
{
  if (section != 0) {
    // Another column: group by its attribute.
    const int key = list_->columnKey(section);
    if (key == 0)
      return;
    // Key 1 is the title, so the rows within a group are ordered by title.
    list_->setGrouping(HistoryGrouping(key, 1, 0));
    titleFirstColumn();
    // The refill follows at once, so one still waiting on the timer would only repeat it.
    timer_.stop();
    updateHistory();
    return;
  }
  if (groupKeys_.isEmpty())
    return;
  // The first header steps through the group keys.
  const HistoryGrouping g = list_->grouping();
  const int at = int(groupKeys_.indexOf(g.key(0)));
  // With the error list's keys 0, 19, 5 and 15, group key 0 leads to 19, and 15 back to 0. A key
  // that is not in the list gives position -1 and so starts over at the first.
  const int next = groupKeys_[(at + 1) % groupKeys_.size()];
  // The order within the groups is kept, so (0, 24, 0) becomes (19, 24, 0); a second key of 0 is
  // replaced by the title.
  list_->setGrouping(HistoryGrouping(next, g.key(1) ? g.key(1) : 1, g.key(2)));
  titleFirstColumn();
  updateHistory();
}

void HistoryWindow::titleFirstColumn()
{
  // The first column names what the rows are grouped by (its own key when
  // there are no groups).
  const int key = list_->grouping().key(0);
  if (QTreeWidgetItem *header = list_->headerItem())
    header->setText(0, BookmarkAttributes::title(key ? key : list_->columnKey(0)));
}

void HistoryWindow::flatView()
{
  // The articles without headings, in the order of the group view's first
  // key.
  const HistoryGrouping g = list_->grouping();
  // A grouping given through setFlatGrouping() wins. Otherwise the group key becomes the sort key:
  // (5, 1, 0) turns into (0, 5, 0), while an ungrouped (0, 1, 0) stays as it is.
  list_->setFlatGrouping(hasFlatGrouping_ ? flatGrouping_
                                          : HistoryGrouping(0, g.key(0) ? g.key(0) : g.key(1), g.key(2)));
  setCurrentBookmark(current_);
}

void HistoryWindow::groupView()
{
  // Returns to the default grouping, not to the one in use before flatView(). The columns are made
  // anew, which loses their resize modes, so these are set again below.
  list_->setColumnView(defaultGrouping_, columnKeys_);
  list_->header()->setStretchLastSection(false);
  if (!columnKeys_.isEmpty())
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < columnKeys_.size(); ++c)
    list_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  setCurrentBookmark(current_);
}

namespace {
HistoryWindow::OpenWithMenu &openWithMenu()
{
  // One menu provider for all history windows. As a local static it is created on first use, so it
  // can be set before any window exists.
  static HistoryWindow::OpenWithMenu menu;
  return menu;
}
} // namespace

void HistoryWindow::setOpenWithMenu(OpenWithMenu menu) { openWithMenu() = std::move(menu); }

void HistoryWindow::contextMenu(const QPoint &pos)
{
  QTreeWidgetItem *item = list_->itemAt(pos);
  if (item)
    list_->setCurrentItem(item);
  TolmPopupMenu menu(this);
  HistoryListViewItem *row = currentHistoryItem();
  // On a heading or on empty space the entry commands are left out, even if some row is still
  // current.
  if (item && row && item == row) {
    if (!row->bookmark().location().isEmpty()) {
      menu.addAction(QStringLiteral("&Open"), this, &HistoryWindow::openBookmark);
      menu.addAction(QStringLiteral("&Edit..."), this, &HistoryWindow::editBookmark);
      if (openWithMenu())
        if (QMenu *with = openWithMenu()(row->bookmark())) {
          QAction *entry = menu.addMenu(with);
          entry->setText(QStringLiteral("Open Wit&h"));
        }
      menu.addAction(QStringLiteral("&Remove"), this, &HistoryWindow::removeBookmark);
    } else {
      menu.addAction(QStringLiteral("&Open Group"), this, &HistoryWindow::openBookmark);
      menu.addAction(QStringLiteral("&Remove Group"), this, &HistoryWindow::removeBookmark);
    }
  }
  menu.addSeparator();
  menu.addAction(QStringLiteral("Remove &All"), this, &HistoryWindow::removeAllBookmarks);
  menu.addAction(QStringLiteral("Remove &Unpinned"), this, &HistoryWindow::removeUnpinnedBookmarks);
  // The position comes in viewport coordinates, so it is the viewport and not the list that maps
  // it to the screen.
  menu.exec(list_->viewport()->mapToGlobal(pos));
}
