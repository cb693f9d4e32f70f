/*
 * Shows the help system's entries as a tree of rows with a title and a hidden link column.
 * refill() throws the rows away and has addRows() walk the entries again, setting each row's text,
 * icon, badge and open state. A row keeps a plain pointer to its entry and rows_ maps the entry
 * back to its row; icons, the context menu and drags all start from the row's entry. The list
 * doesn't own the entries, so they must outlive the rows that point to them.
 */
#include "ContentsListView.h"

#include "BookmarkDrag.h"

#include "HelpContentsItem.h"
#include "HelpSystem.h"
#include "TolmLinearGradient.h"
#include "TolmListViewItem.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QUrl>

namespace
{
constexpr int EntryRole = Qt::UserRole + 41;

// A row of the contents; the package groups carry an "n installed" badge.
class ContentsRow : public TolmListViewItem
{
public:
  using TolmListViewItem::TolmListViewItem;
  // Stays null for a row that isn't a group, and then nothing extra is painted.
  QPixmap badge;
  QPixmap badgePixmap(int column, int index) const override
  {
    return column == 0 && index == 0 ? badge : QPixmap();
  }
  void paintCell(QPainter *p, const QPalette &palette, int column, int width, int alignment) override
  {
    TolmListViewItem::paintCell(p, palette, column, width, alignment);
    // The plain cell paints no badges: the badge goes after the title,
    // centred in the row, when the cell has room for it.
    const QTreeWidget *list = treeWidget();
    if (column != 0 || badge.isNull() || (list && list->allColumnsShowFocus()))
      return;
    // Repeats the layout of the title to find its end, in device-independent pixels so that a
    // high-density pixmap doesn't count too wide. With a 16 pixel icon and a 100 pixel title, x is
    // 25 and the badge starts at 133; a 60 pixel badge then needs a column of at least 197.
    int x = 4;
    const QPixmap icon = pixmap(0);
    if (!icon.isNull())
      x += icon.deviceIndependentSize().toSize().width() + 5;
    const int textWidth = QFontMetrics(cellFont(0)).horizontalAdvance(text(0));
    const QSize size = badge.deviceIndependentSize().toSize();
    const int bx = x + textWidth + 8;
    if (bx + size.width() + 4 > width)
      return;
    p->drawPixmap(bx, (height() - size.height()) / 2, badge);
  }
};
}

ContentsListView::ContentsListView(HelpSystem *help, QWidget *parent)
    : TolmListView(parent, QStringLiteral("help-contents")), help_(help)
{
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Link")});
  setColumnHidden(1, true);
  header()->hide();
  setSorting(-1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEmptyText(QStringLiteral("No help installed"));
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *row) { setRowIcon(row, true); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *row) { setRowIcon(row, false); });
}

HelpContentsItem *ContentsListView::entryOf(const QTreeWidgetItem *row) const
{
  // The cast back from void is sound because addRows() stores exactly this pointer type. A row
  // without the data gives null, as a null row does.
  return row ? static_cast<HelpContentsItem *>(row->data(0, EntryRole).value<void *>()) : nullptr;
}

QIcon ContentsListView::iconFor(const HelpContentsItem *entry, bool expanded) const
{
  if (!entry || !entry->parent())
    return QIcon();
  // Children are tested before the link, so an entry that has both shows a folder.
  if (entry->childCount() > 0)
    return style()->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
  const QString link = entry->link(true);
  const QString scheme = QUrl(link).scheme();
  if (scheme == QLatin1String("dynamic"))
    return style()->standardIcon(QStyle::SP_FileDialogInfoView);
  if (link.endsWith(QLatin1String(".htm")) || link.endsWith(QLatin1String(".html")) || link.contains(".htm#"))
    return style()->standardIcon(entry->isExternal() ? QStyle::SP_DriveNetIcon : QStyle::SP_FileDialogContentsView);
  if (link.endsWith(QLatin1String(".pdf")))
    return style()->standardIcon(QStyle::SP_FileIcon);
  // A scheme of one letter is a drive: "C:/help/a.txt" parses with the scheme "c" and falls
  // through to the file icon.
  if (!scheme.isEmpty() && scheme.size() > 1 && scheme != QLatin1String("file"))
    return style()->standardIcon(QStyle::SP_DriveNetIcon);
  return style()->standardIcon(QStyle::SP_FileIcon);
}

void ContentsListView::setRowIcon(QTreeWidgetItem *row, bool expanded)
{
  const QIcon icon = iconFor(entryOf(row), expanded);
  // A null icon is passed on as an empty pixmap, which clears the one set before.
  if (auto *item = dynamic_cast<TolmListViewItem *>(row))
    item->setPixmap(0, icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
}

QPixmap ContentsListView::groupBadge(int count) const
{
  QFont f = font();
  // The size is cut to whole points: 10 becomes 9, and 9 becomes 8.
  f.setPointSize(int(f.pointSizeF() * 0.9));
  return gradientTextPixmap(TolmLinearGradient(32), QStringLiteral("%1 installed").arg(count), f, 5, 0);
}

void ContentsListView::addRows(HelpContentsItem *entry, QTreeWidgetItem *parentRow)
{
  // Children are reached only through their parent, so a hidden entry hides its whole branch.
  if (!entry->isVisible())
    return;
  ContentsRow *row = parentRow ? new ContentsRow(parentRow) : new ContentsRow(this);
  row->setText(0, entry->title());
  row->setText(1, entry->link());
  row->setData(0, EntryRole, QVariant::fromValue<void *>(entry));
  if (entry->isGroup())
    row->badge = groupBadge(entry->childCount());
  if (!parentRow)
    row->setBold(true);
  rows_.insert(entry, row);
  for (int i = 0; i < entry->childCount(); ++i)
    addRows(entry->child(i), row);
  // Set directly, because a new row that stays closed emits no itemCollapsed to do it.
  setRowIcon(row, entry->isOpen());
  row->setExpanded(entry->isOpen());
}

void ContentsListView::refill()
{
  // The link is copied before clear() deletes the rows. The old entries must still exist here,
  // since the current row's pointer is followed.
  const HelpContentsItem *current = entryOf(currentItem());
  const QString currentLink = current ? current->link(true) : QString();
  rows_.clear();
  clear();
  for (int i = 0; i < help_->topLevelCount(); ++i)
    addRows(help_->topLevel(i), nullptr);
  // The current row is found again by link because the row objects are new. If the link is gone,
  // no row is chosen here.
  if (!currentLink.isEmpty())
    if (QTreeWidgetItem *row = findItemByLink(currentLink))
      setCurrentItem(row);
}

QTreeWidgetItem *ContentsListView::findItemByLink(const QString &link) const
{
  // The search runs over the help system's entries, not the text of the rows.
  return rowOf(help_->findItemByLink(link));
}

void ContentsListView::contextMenuEvent(QContextMenuEvent *event)
{
  // itemAt() expects viewport coordinates, while the event's position is taken as a global one.
  QTreeWidgetItem *row = itemAt(viewport()->mapFromGlobal(event->globalPos()));
  if (!row)
    return;
  setCurrentItem(row);
  const HelpContentsItem *entry = entryOf(row);
  const QString link = entry ? entry->link(true) : QString();
  const QString scheme = QUrl(link).scheme();
  // Other schemes, such as "dynamic", get no menu, though the row has already become current.
  if (link.isEmpty() || !(scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                          scheme == QLatin1String("file") || scheme.isEmpty()))
    return;
  QMenu menu(this);
  menu.addAction(QStringLiteral("&Open With External Browser"), this, [this, link] { emit openExternally(link); });
  menu.exec(event->globalPos());
}

QMimeData *ContentsListView::currentEntryDragData() const
{
  const HelpContentsItem *entry = entryOf(currentItem());
  const QString link = entry ? entry->link(true) : QString();
  // A link that isn't empty also proves that entry isn't null, so title() can be called below.
  if (link.isEmpty())
    return nullptr;
  return BookmarkDrag::mimeData(Bookmark(link, -1, -1, entry->title()));
}

// Replaces the view's own drag of row data with a bookmark of the current entry, whatever actions
// are offered. An entry without a link starts no drag.
void ContentsListView::startDrag(Qt::DropActions)
{
  const HelpContentsItem *entry = entryOf(currentItem());
  const QString link = entry ? entry->link(true) : QString();
  if (!link.isEmpty())
    BookmarkDrag::start(this, Bookmark(link, -1, -1, entry->title()));
}
