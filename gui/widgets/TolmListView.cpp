#include "TolmListView.h"

#include "AdornedListViewItem.h"
#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"
#include "TolmLinearGradient.h"
#include "TolmListViewItem.h"
#include "TolmStyle.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace {
// Hands the painting and sizing of TolmListViewItems to the rows.
class RowDelegate : public QStyledItemDelegate {
public:
  explicit RowDelegate(TolmListView *view) : QStyledItemDelegate(view), view_(view) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    auto *item = dynamic_cast<TolmListViewItem *>(view_->itemForIndex(index));
    if (!item) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(0, 0, option.rect.width(), option.rect.height()));
    painter->setFont(view_->font());
    painter->setPen(option.palette.color(QPalette::Text));
    const int alignment = index.data(Qt::TextAlignmentRole).isValid() ? index.data(Qt::TextAlignmentRole).toInt()
                                                                      : int(Qt::AlignLeft);
    item->paintCell(painter, option.palette, index.column(), option.rect.width(), alignment);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    auto *item = dynamic_cast<TolmListViewItem *>(view_->itemForIndex(index));
    if (!item)
      return QStyledItemDelegate::sizeHint(option, index);
    return QSize(item->width(QFontMetrics(view_->font()), index.column()), item->height());
  }

private:
  TolmListView *view_;
};
}  // namespace

TolmListView::TolmListView(QWidget *parent, const QString &name, int options, EnvironmentSettings *settings)
    : QTreeWidget(parent) {
  setObjectName(name);
  if (!name.isEmpty() && (options & PersistentColumns)) {
    headerPersistent_ = true;
    QObject *owner = parent;
    while (owner && !owner->inherits("QDialog") && owner->parent())
      owner = owner->parent();
    headerKey_ = QStringLiteral("Environment/%1/Headers/%2").arg(owner ? owner->objectName() : QString(), name);
    headerClass_ = new PropertyClass(headerKey_, PropertyClass::String, QString(), QString(), QString(), QString());
    headerValue_ = new EnvironmentPropertyValue(headerClass_, EnvironmentPropertyValue::VersionScope, settings);
  }
  plainBox_ = options & PlainBox;
  if (plainBox_) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
  setItemDelegate(new RowDelegate(this));
  setFocusPolicy(Qt::ClickFocus);
  header()->setSectionsMovable(false);
  header()->setMinimumSectionSize(0);
  header()->setStretchLastSection(true);
  setMouseTracking(true);
  setRootIsDecorated(true);
  setUniformRowHeights(false);
  header()->viewport()->installEventFilter(this);
  connect(header(), &QHeaderView::sectionResized, this, [this] {
    if (headerPressed_)
      userResized_ = true;
  });
  connect(this, &QTreeWidget::itemEntered, this, &TolmListView::hyperlinkOnItem);
  connect(this, &QTreeWidget::viewportEntered, this, &TolmListView::hyperlinkOnViewport);
}

TolmListView::~TolmListView() {
  hovered_ = QPersistentModelIndex();
  saveColumnWidths();
  delete headerValue_;
  delete headerClass_;
  // The rows die while the list view is whole: they call back into it.
  QTreeWidget::clear();
}

int TolmListView::currentSortColumn() const { return isSortingEnabled() ? header()->sortIndicatorSection() : -1; }

void TolmListView::applySorting(int column, bool ascending) {
  if (column < 0) {
    setSortingEnabled(false);
    header()->setSortIndicatorShown(false);
    return;
  }
  header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  setSortingEnabled(true);
  sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TolmListView::setSorting(int column, bool ascending) {
  sortColumn_ = column;
  sortAscending_ = ascending;
  applySorting(column, ascending);
}

void TolmListView::suspendSorting() {
  if (suspendCount_++ == 0)
    applySorting(-1, true);
}

void TolmListView::resumeSorting() {
  if (suspendCount_-- == 1)
    applySorting(sortColumn_, sortAscending_);
}

void TolmListView::setEmptyText(const QString &text) {
  if (text == emptyText_)
    return;
  setEmptyText(text, TolmLinearGradient(0xF21));
}

void TolmListView::setEmptyText(const QString &text, const TolmLinearGradient &gradient) {
  emptyText_ = text;
  emptyPixmap_ = text.isEmpty() ? QPixmap() : gradientTextPixmap(gradient, text, font(), 15, 10);
  viewport()->update();
}

void TolmListView::setEmptyPixmap(const QPixmap &pixmap) {
  emptyText_ = QString();
  emptyPixmap_ = pixmap;
  viewport()->update();
}

bool TolmListView::hasVisibleTopLevelItem() const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (!topLevelItem(i)->isHidden())
      return true;
  return false;
}

void TolmListView::setDisplayFlags(int flags) {
  if (flags == displayFlags_)
    return;
  displayFlags_ = flags;
  viewport()->update();
}

TolmListViewItem *TolmListView::hoveredItem() const {
  return hovered_.isValid() ? dynamic_cast<TolmListViewItem *>(itemFromIndex(hovered_)) : nullptr;
}

void TolmListView::forgetItem(const TolmListViewItem *item) {
  if (hoveredItem() == item)
    hovered_ = QPersistentModelIndex();
}

void TolmListView::saveColumnWidths() {
  if (!headerValue_)
    return;
  QStringList widths;
  for (int i = 0; i + 1 < header()->count(); ++i)
    widths << QString::number(header()->sectionSize(i));
  headerValue_->setPropertyValue(widths.join(QLatin1Char(',')));
}

void TolmListView::restoreColumnWidths() {
  if (!headerValue_)
    return;
  const QString stored = headerValue_->valueText();
  if (stored.isEmpty())
    return;
  const QStringList pieces = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (int i = 0; i < pieces.size() && i < header()->count(); ++i)
    header()->resizeSection(i, pieces[i].toInt());
}

QList<QTreeWidgetItem *> TolmListView::allItems() const {
  QList<QTreeWidgetItem *> out;
  for (QTreeWidgetItemIterator it(const_cast<TolmListView *>(this)); *it; ++it)
    out << *it;
  return out;
}

QSize TolmListView::minimumSizeHint() const { return QSize(40, header()->isHidden() ? 15 : 40); }

QSize TolmListView::sizeHint() const {
  QSize s = QTreeWidget::sizeHint();
  if (parentWidget() && parentWidget()->inherits("QMenu")) {
    s.setHeight(10);
    s.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }
  return s;
}

void TolmListView::expandAll() {
  for (QTreeWidgetItem *item : allItems())
    item->setExpanded(true);
}

void TolmListView::collapseAll() {
  for (QTreeWidgetItem *item : allItems())
    item->setExpanded(false);
}

void TolmListView::hyperlinkOnItem(QTreeWidgetItem *item) {
  TolmListViewItem *previous = hoveredItem();
  auto *now = dynamic_cast<TolmListViewItem *>(item);
  if (now == previous)
    return;
  hovered_ = now ? QPersistentModelIndex(indexFromItem(now)) : QPersistentModelIndex();
  if (now)
    viewport()->update(QRect(0, visualItemRect(now).top(), viewport()->width(), visualItemRect(now).height()));
  if (previous)
    viewport()->update(QRect(0, visualItemRect(previous).top(), viewport()->width(), visualItemRect(previous).height()));
}

void TolmListView::hyperlinkOnViewport() {
  TolmListViewItem *previous = hoveredItem();
  hovered_ = QPersistentModelIndex();
  if (previous)
    viewport()->update();
  unsetCursor();
}

void TolmListView::updateAdornments(QTreeWidgetItem *item) {
  for (QTreeWidgetItem *i : allItems())
    if (auto *adorned = dynamic_cast<AdornedListViewItem *>(i))
      adorned->removeAdornments();
  if (auto *adorned = dynamic_cast<AdornedListViewItem *>(item))
    adorned->createAdornments();
  placeAdornments();
}

void TolmListView::placeAdornments() {
  for (QTreeWidgetItem *i : allItems())
    if (auto *adorned = dynamic_cast<AdornedListViewItem *>(i))
      adorned->placeAdornments();
}

void TolmListView::clear() {
  hovered_ = QPersistentModelIndex();
  QTreeWidget::clear();
}

void TolmListView::leaveEvent(QEvent *event) {
  if (hovered_.isValid()) {
    hovered_ = QPersistentModelIndex();
    viewport()->update();
  }
  QTreeWidget::leaveEvent(event);
}

bool TolmListView::focusNextPrevChild(bool next) {
  // Tab in a cell's editor comes back to the list.  In a dialog (a wizard's
  // page, a chooser) Tab in the list itself moves on to the dialog's next
  // field, as in every other field of the dialog; a list of the main window
  // keeps the focus (its dock window cycles the focus within itself).
  QWidget *focus = QApplication::focusWidget();
  if (focus && focus != this && isAncestorOf(focus)) {
    setFocus();
    return true;
  }
  if (qobject_cast<QDialog *>(window()))
    return QTreeWidget::focusNextPrevChild(next);
  setFocus();
  return true;
}

void TolmListView::mousePressEvent(QMouseEvent *event) {
  auto *item = dynamic_cast<TolmListViewItem *>(itemAt(event->position().toPoint()));
  if (item && item->itemStyle() == TolmListViewItem::FirstColumnSelect) {
    event->accept();
    if (event->button() != Qt::LeftButton)
      return;
    if (header()->logicalIndexAt(event->position().toPoint().x()) == 0)
      item->setSelected(true);
    QTreeWidget::mousePressEvent(event);
    return;
  }
  if (item && item->itemStyle() != TolmListViewItem::Plain && event->position().x() <= 17) {
    event->accept();
    if (QWidget *editor = viewport()->findChild<QWidget *>(QStringLiteral("qt_renamebox"))) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(editor, &escape);
    }
    item->setExpanded(!item->isExpanded());
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void TolmListView::mouseMoveEvent(QMouseEvent *event) {
  QTreeWidget::mouseMoveEvent(event);
  if (!itemAt(event->position().toPoint()))
    hyperlinkOnViewport();
}

void TolmListView::resizeEvent(QResizeEvent *event) {
  QTreeWidget::resizeEvent(event);
  bool wrapped = false;
  for (QTreeWidgetItem *i : allItems())
    if (auto *t = dynamic_cast<TolmListViewItem *>(i); t && t->wordWrap()) {
      t->invalidateHeight();
      wrapped = true;
    }
  if (wrapped)
    scheduleDelayedItemsLayout();
  if (!userResized_)
    restoreColumnWidths();
  placeAdornments();
}

bool TolmListView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress)
      headerPressed_ = true;
    else if (event->type() == QEvent::MouseButtonRelease)
      headerPressed_ = false;
  }
  return QTreeWidget::eventFilter(watched, event);
}

void TolmListView::scrollContentsBy(int dx, int dy) {
  QTreeWidget::scrollContentsBy(dx, dy);
  placeAdornments();
}

bool TolmListView::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::Leave && hovered_.isValid()) {
    hovered_ = QPersistentModelIndex();
    viewport()->update();
  }
  return QTreeWidget::viewportEvent(event);
}

void TolmListView::paintEvent(QPaintEvent *event) {
  QTreeWidget::paintEvent(event);
  if (emptyPixmap_.isNull() || hasVisibleTopLevelItem())
    return;
  QPainter p(viewport());
  paintEmptyBadge(p);
}

void TolmListView::paintEmptyBadge(QPainter &p) {
  const QSize badge = emptyPixmap_.deviceIndependentSize().toSize();
  p.drawPixmap((viewport()->width() - badge.width()) / 2, (viewport()->height() - badge.height()) / 2, emptyPixmap_);
}

void TolmListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QTreeWidgetItem *item = itemFromIndex(index);
  if (!dynamic_cast<TolmListViewItem *>(item)) {
    QTreeWidget::drawRow(painter, option, index);
    return;
  }
  // The rows paint their own selection and no focus frame: the cells go
  // straight to the rows, the branch area to drawBranches.
  int depth = 0;
  for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
    ++depth;
  const int indent = indentation() * (depth + (rootIsDecorated() ? 1 : 0));
  const QHeaderView *h = header();
  QStyleOptionViewItem cellOption = option;
  for (int visual = 0; visual < h->count(); ++visual) {
    const int logical = h->logicalIndex(visual);
    if (h->isSectionHidden(logical))
      continue;
    QRect cell(columnViewportPosition(logical), option.rect.y(), h->sectionSize(logical), option.rect.height());
    if (logical == 0) {
      if (indent > 0)
        drawBranches(painter, QRect(cell.x(), cell.y(), qMin(indent, cell.width()), cell.height()), index);
      cell.setLeft(cell.left() + indent);
    }
    if (cell.width() <= 0)
      continue;
    cellOption.rect = cell;
    itemDelegate()->paint(painter, cellOption, index.siblingAtColumn(logical));
  }
}

void TolmListView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const {
  auto *item = dynamic_cast<TolmListViewItem *>(itemFromIndex(index));
  if (!item || !qobject_cast<const TolmStyle *>(style())) {
    QTreeWidget::drawBranches(painter, rect, index);
    return;
  }
  if (item->paintBranchBackground(painter, palette(), rect))
    return;
  // The toolkit's styles: the row's background continues through the
  // branch column, with the row line, a triangle for rows that open, and
  // no lines between the branches.
  if (item->isSelected() && allColumnsShowFocus())
    paintItemSelection(item, painter, palette(), rect);
  else if (item == hoveredItem())
    TolmLinearGradient(27 | 0x300).draw(*painter, rect);
  else
    painter->fillRect(rect, item->rowColor());
  if (displayFlags_ & RowLines) {
    painter->setPen(QColor(204, 204, 204));
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  }
  if (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
    const int cell = rect.right() + 1 - indentation();
    const int cy = rect.center().y();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor ink(80, 80, 80);
    QPolygonF triangle;
    if (item->isExpanded())
      triangle << QPointF(cell + 15.5, cy - 3.5) << QPointF(cell + 15.5, cy + 3.5) << QPointF(cell + 8.5, cy + 3.5);
    else
      triangle << QPointF(cell + 9.5, cy - 4.5) << QPointF(cell + 14, cy) << QPointF(cell + 9.5, cy + 4.5);
    painter->setPen(ink);
    painter->setBrush(item->isExpanded() ? QBrush(ink) : QBrush(Qt::white));
    painter->drawPolygon(triangle);
    painter->restore();
  }
}
