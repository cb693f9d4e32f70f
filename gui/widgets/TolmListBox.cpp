#include "TolmListBox.h"

#include "TolmLinearGradient.h"
#include "TolmListViewItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
class BoxDelegate : public QStyledItemDelegate {
public:
  explicit BoxDelegate(TolmListBox *box) : QStyledItemDelegate(box), box_(box) {}
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    auto *item = dynamic_cast<TolmListBoxItem *>(box_->item(index.row()));
    if (!item) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(0, 0, option.rect.width(), option.rect.height()));
    painter->setFont(box_->font());
    painter->setPen(box_->palette().color(QPalette::Text));
    item->paint(painter, box_, option.state & QStyle::State_Selected);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    auto *item = dynamic_cast<TolmListBoxItem *>(box_->item(index.row()));
    if (!item)
      return QStyledItemDelegate::sizeHint(option, index);
    return QSize(item->width(box_), item->height(box_));
  }

private:
  TolmListBox *box_;
};
}  // namespace

int TolmListBoxItem::width(const TolmListBox *box) const {
  return QFontMetrics(box->font()).horizontalAdvance(text()) + 6;
}

int TolmListBoxItem::height(const TolmListBox *box) const {
  return QFontMetrics(box->font()).lineSpacing() + 2;
}

ListBoxTitle::ListBoxTitle(QListWidget *box, const QString &text) : TolmListBoxItem(text) {
  setFlags(flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  if (box)
    box->addItem(this);
}

int ListBoxTitle::width(const TolmListBox *box) const { return TolmListBoxItem::width(box) + 20; }

void ListBoxTitle::paint(QPainter *p, const TolmListBox *box, bool) const {
  const int w = box->viewport()->width();
  const int h = height(box);
  TolmLinearGradient(0x333).draw(*p, QRect(0, 0, w, h));
  p->save();
  QFont f = p->font();
  f.setWeight(QFont::Bold);
  p->setFont(f);
  p->setPen(box->palette().color(QPalette::Text));
  p->drawText(QRect(0, 0, w, h), Qt::AlignCenter, text());
  p->restore();
}

ListBoxSeparator::ListBoxSeparator(QListWidget *box) : TolmListBoxItem(QString()) {
  setFlags(flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  if (box)
    box->addItem(this);
}

void ListBoxSeparator::paint(QPainter *p, const TolmListBox *box, bool) const {
  const int h = height(box);
  p->fillRect(0, 0, box->viewport()->width(), h, box->palette().color(QPalette::Base));
  p->setPen(box->palette().color(QPalette::Mid));
  p->drawLine(0, h / 2, box->viewport()->width() - 1, h / 2);
}

MatchListBoxItem::MatchListBoxItem(const MatchData &match) : TolmListBoxItem(match.text), match_(match) {}

int MatchListBoxItem::width(const TolmListBox *box) const {
  int w = QFontMetrics(box->font()).horizontalAdvance(match_.text) + 24;
  if (!match_.badge.isEmpty())
    w += QFontMetrics(box->font()).horizontalAdvance(match_.badge) + 20;
  return w;
}

int MatchListBoxItem::height(const TolmListBox *box) const {
  int h = QFontMetrics(box->font()).height();
  if (!match_.icon.isNull())
    h = qMax(h, match_.icon.deviceIndependentSize().toSize().height());
  return h + 2;
}

void MatchListBoxItem::paint(QPainter *p, const TolmListBox *box, bool selected) const {
  const int W = box->viewport()->width();
  const int h = qMax(height(box), match_.icon.deviceIndependentSize().toSize().height());
  if (selected)
    TolmLinearGradient(39).draw(*p, QRect(0, 0, W, h));
  else
    p->fillRect(0, 0, W, h, box->palette().brush(box->viewport()->backgroundRole()));
  if (!match_.icon.isNull())
    p->drawPixmap(4, (h - match_.icon.deviceIndependentSize().toSize().height()) / 2, match_.icon);
  const QString &t = match_.text;
  const int start = qBound(0, match_.matchStart, int(t.size()));
  const int length = qMax(0, match_.matchLength);
  const QString parts[3] = {t.left(start), t.mid(start, length), t.mid(start + length)};
  const QPen pen = p->pen();
  const QFontMetrics fm(p->font());
  int x = 24;
  for (int i = 0; i < 3; ++i) {
    p->setPen(i == 1 ? QPen(Qt::red) : pen);
    p->drawText(QRect(x, 0, W + 23 - x + 24, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[i]);
    x += fm.horizontalAdvance(parts[i]);
  }
  p->setPen(pen);
  if (!match_.badge.isEmpty()) {
    QFont small = p->font();
    small.setPointSize(int(small.pointSize() * 0.9));
    const QPixmap badge = gradientTextPixmap(badgeGradient(true, selected, false), match_.badge, small, 6, 0);
    const QSize bs = badge.deviceIndependentSize().toSize();
    const int bx = qMax(x + 8, box->viewport()->width() - bs.width() - 3);
    p->drawPixmap(bx, (height(box) - bs.height()) / 2, badge);
  }
}

TolmListBox::TolmListBox(QWidget *parent, const QString &name, Qt::WindowFlags flags) : QListWidget(parent) {
  setObjectName(name);
  if (flags)
    setWindowFlags(flags);
  init();
}

TolmListBox::TolmListBox(int popupSizing, QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QListWidget(parent), popupSizing_(popupSizing) {
  setObjectName(name);
  if (flags)
    setWindowFlags(flags);
  init();
}

void TolmListBox::init() {
  // A plain box frame in the light frame colour of the toolkit.
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Mid));
  setPalette(pal);
  setItemDelegate(new BoxDelegate(this));
  setUniformItemSizes(false);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    if (item && (item->flags() & Qt::ItemIsSelectable)) {
      emit selectedItem(item);
      emit selected(item->text());
    }
  });
}

int TolmListBox::numItemsVisible() const {
  if (count() == 0)
    return 0;
  const int h = qMax(1, sizeHintForRow(0));
  return qMax(1, viewport()->height() / h);
}

int TolmListBox::topItem() const {
  const QModelIndex top = indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

void TolmListBox::setTopItem(int row) {
  if (QListWidgetItem *i = item(row))
    scrollToItem(i, QAbstractItemView::PositionAtTop);
}

QSize TolmListBox::minimumSizeHint() const { return popupSizing_ ? QSize(1, 1) : QListWidget::minimumSizeHint(); }

void TolmListBox::showEvent(QShowEvent *event) {
  if (popupSizing_) {
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
      auto *t = dynamic_cast<TolmListBoxItem *>(item(i));
      widest = qMax(widest, t ? t->width(this) : sizeHintForRow(i) ? sizeHintForColumn(0) : 0);
    }
    const int bar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() + 20 : 20;
    setMinimumWidth(qMax(parentWidget() ? parentWidget()->width() : 0, bar + widest));
  }
  QListWidget::showEvent(event);
}

void TolmListBox::mousePressEvent(QMouseEvent *event) {
  if (!parent() && QApplication::widgetAt(event->globalPosition().toPoint()) != this &&
      !rect().contains(event->position().toPoint())) {
    hide();
    return;
  }
  QListWidget::mousePressEvent(event);
}

bool TolmListBox::event(QEvent *event) {
  // A popup gets the presses outside itself on its own widget, not on the
  // viewport.
  if (event->type() == QEvent::MouseButtonPress && !parent()) {
    auto *e = static_cast<QMouseEvent *>(event);
    if (!rect().contains(e->position().toPoint())) {
      hide();
      return true;
    }
  }
  return QListWidget::event(event);
}

void TolmListBox::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() &&
      (currentItem()->flags() & Qt::ItemIsSelectable)) {
    emit selectedItem(currentItem());
    emit selected(currentItem()->text());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void listBoxPageUp(TolmListBox *box) {
  const int n = box->numItemsVisible();
  box->setCurrentRow(qMax(0, box->currentRow() - n));
  box->setTopItem(qMax(0, box->topItem() - n));
}

void listBoxPageDown(TolmListBox *box) {
  const int n = box->numItemsVisible();
  const int last = box->count() - 1;
  box->setCurrentRow(qMin(last, box->currentRow() + n));
  box->setTopItem(qMin(last, box->topItem() + n));
}
