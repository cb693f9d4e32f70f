#include "DownloadsWindow.h"

#include "DownloadItem.h"
#include "DownloadManager.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

namespace
{
const int downloadRole = Qt::UserRole + 1;

QRect cancelRect(const QRect &row)
{
  return QRect(row.right() - 24, row.top() + 26, 16, 16);
}

// Paints a row: separator line, icon, URL, progress bar, status.
class DownloadDelegate : public QStyledItemDelegate
{
public:
  explicit DownloadDelegate(DownloadsListView *view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
  {
    DownloadItem *d = view_->downloadAt(view_->itemForIndex(index));
    return QSize(200, d ? d->rowHeight() : 48);
  }

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    DownloadItem *d = view_->downloadAt(view_->itemForIndex(index));
    if (!d)
      return;
    const QRect r(0, option.rect.top(), view_->viewport()->width(), option.rect.height());
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
    p->setPen(QColor(204, 204, 204));
    p->drawLine(r.topLeft(), r.topRight());
    const QIcon icon = view_->style()->standardIcon(QStyle::SP_ArrowDown);
    icon.paint(p, QRect(8, r.top() + (r.height() - 32) / 2, 32, 32));
    const QColor text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
    p->setPen(text);
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    const int left = 48;
    const QRect line1(left, r.top() + 4, r.width() - left - 8, 18);
    p->drawText(line1, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(d->info().url.toString(), Qt::ElideMiddle, line1.width()));
    p->setFont(option.font);
    int y = r.top() + 24;
    if (d->info().total > 0)
    {
      const QRect bar(left, y, r.width() - left - ((d->flags() & DownloadItem::Cancellable) ? 36 : 12), 16);
      p->setPen(QColor(160, 160, 160));
      p->setBrush(QColor(240, 240, 240));
      p->drawRect(bar.adjusted(0, 0, -1, -1));
      const double part = std::clamp(double(std::max(d->info().done, 0)) / d->info().total, 0.0, 1.0);
      QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
      fill.setColorAt(0, QColor(120, 200, 110));
      fill.setColorAt(1, QColor(60, 150, 60));
      p->fillRect(QRect(bar.left() + 1, bar.top() + 1, int((bar.width() - 2) * part), bar.height() - 2), fill);
      if (d->flags() & DownloadItem::Cancellable)
        view_->style()->standardIcon(QStyle::SP_DialogCancelButton).paint(p, cancelRect(r));
      y += 20;
    }
    p->setPen(selected ? text : QColor(96, 96, 96));
    p->drawText(QRect(left, y, r.width() - left - 8, 18), Qt::AlignLeft | Qt::AlignVCenter, d->status());
    p->restore();
  }

private:
  DownloadsListView *view_;
};
} // namespace

DownloadsListView::DownloadsListView(DownloadManager *manager, QWidget *parent)
  : TolmListView(parent, QStringLiteral("downloads-list-view")), manager_(manager)
{
  setColumnCount(1);
  setHeaderLabels({QStringLiteral("File")});
  header()->hide();
  setRootIsDecorated(false);
  setUniformRowHeights(false);
  setItemDelegate(new DownloadDelegate(this));
  setEmptyText(QStringLiteral("No downloads"));
  connect(manager_, &DownloadManager::itemsChanged, this, &DownloadsListView::refill);
  refill();
}

DownloadItem *DownloadsListView::downloadAt(QTreeWidgetItem *row) const
{
  if (!row)
    return nullptr;
  auto *d = static_cast<DownloadItem *>(row->data(0, downloadRole).value<void *>());
  return manager_->items().contains(d) ? d : nullptr;
}

void DownloadsListView::refill()
{
  DownloadItem *current = downloadAt(currentItem());
  clear();
  for (DownloadItem *d : manager_->items())
  {
    if (!d->isVisible())
      continue;
    auto *row = new QTreeWidgetItem(this, {d->info().url.toString()});
    row->setData(0, downloadRole, QVariant::fromValue<void *>(d));
    row->setSizeHint(0, QSize(200, d->rowHeight()));
    if (d == current)
      setCurrentItem(row);
  }
  viewport()->update();
}

void DownloadsListView::mousePressEvent(QMouseEvent *event)
{
  QTreeWidgetItem *row = itemAt(event->pos());
  DownloadItem *d = downloadAt(row);
  if (d && (d->flags() & DownloadItem::Cancellable) && d->isActive() &&
      cancelRect(QRect(0, visualItemRect(row).top(), viewport()->width(), visualItemRect(row).height()))
          .contains(event->pos()))
  {
    d->cancel();
    return;
  }
  TolmListView::mousePressEvent(event);
}

void DownloadsListView::contextMenuEvent(QContextMenuEvent *event)
{
  QMenu menu(this);
  QAction *view = menu.addAction(QStringLiteral("&View Containing Directory"), this,
                                 &DownloadsListView::viewContainingDirectory);
  view->setEnabled(downloadAt(currentItem()) != nullptr);
  menu.addAction(QStringLiteral("&Clear History"), this, &DownloadsListView::clearHistory);
  menu.exec(event->globalPos());
}

void DownloadsListView::clearHistory() { manager_->clearHistory(); }

void DownloadsListView::viewContainingDirectory()
{
  if (DownloadItem *d = downloadAt(currentItem()))
    // The folder's address made from its path, so that blanks, "#", "%"
    // and the like in its name stay part of the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(d->info().file).absolutePath()));
}

DownloadsWindow::DownloadsWindow(DownloadManager *manager, QWidget *parent)
  : TolmDockWindow(QStringLiteral("&Downloads"), QStringLiteral("DownloadsWindow"), parent,
                   QStringLiteral("$ide_downloads_window")),
    list_(new DownloadsListView(manager, this)), manager_(manager)
{
  setWidget(list_);
  connect(manager_, &DownloadManager::progress, this, &DownloadsWindow::progress);
  connect(manager_, &DownloadManager::finished, this, &DownloadsWindow::finished);
}

DownloadInfo DownloadsWindow::startDownload(const QUrl &url, const QString &directory, void *userData, int flags,
                                            const std::function<void(const DownloadInfo &)> &onProgress,
                                            const std::function<void(const DownloadInfo &)> &onFinished)
{
  return manager_->startDownload(url, directory, userData, flags, onProgress, onFinished);
}
