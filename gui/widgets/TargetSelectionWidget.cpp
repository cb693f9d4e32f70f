#include "TargetSelectionWidget.h"

#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmListBox.h"
#include "TolmPopupMenu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The connection icon of a row: a small plug.
QIcon connectionIcon() {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(60, 90, 140));
  p.setBrush(QColor(120, 160, 215));
  p.drawRoundedRect(QRectF(2.5, 5.5, 8, 6), 1.5, 1.5);
  p.drawLine(QPointF(10.5, 7), QPointF(14, 7));
  p.drawLine(QPointF(10.5, 10), QPointF(14, 10));
  p.end();
  return QIcon(QPixmap::fromImage(image));
}
}  // namespace

TargetSelectionWidget::TargetSelectionWidget(bool framed, bool adjustHeight, bool singleClick,
                                             const QStringList &names, const QStringList &groupTitles,
                                             QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : TolmFrame(parent, name), adjustHeight_(adjustHeight), singleClick_(singleClick), framed_(framed) {
  if (flags)
    setWindowFlags(flags);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  if (framed) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  } else {
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  }
  search_ = new SearchBox(this, QString(), singleClick ? SearchBox::CloseButton : SearchBox::ClearButton);
  search_->setPlaceholderText(QStringLiteral("Search"));
  edit_ = search_->lineEdit();
  edit_->setPlaceholderWhenFocused(true);
  edit_->installEventFilter(this);
  if (framed)
    search_->setFrameStyle(QFrame::NoFrame);
  list_ = new TolmListBox(this);
  list_->setFrameStyle(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->hide();
  layout_ = new QVBoxLayout(this);
  const int margin = framed ? 1 : 2;
  layout_->setContentsMargins(margin, margin, margin, margin);
  layout_->setSpacing(0);
  layout_->addWidget(search_, 0, Qt::AlignTop);
  if (framed) {
    separator_ = new WidgetSeparator(this, false);
    layout_->addWidget(separator_, 0, Qt::AlignTop);
  }
  layout_->addWidget(list_, 100, Qt::AlignTop);
  if (!adjustHeight)
    layout_->addStretch(100);
  connect(edit_, &QLineEdit::textChanged, this, &TargetSelectionWidget::textChanged);
  connect(search_, &SearchBox::closeClicked, this, &TargetSelectionWidget::close);
  if (singleClick)
    connect(list_, &QListWidget::itemEntered, this, &TargetSelectionWidget::listBoxOnItem);
  else
    connect(list_, &QListWidget::itemDoubleClicked, this, &TargetSelectionWidget::itemDoubleClicked);
  connect(list_, &QListWidget::itemClicked, this, &TargetSelectionWidget::itemClicked);
  setFocusProxy(edit_);
  edit_->setBadge(QStringLiteral("Working"));
  for (int i = 0; i < names.size(); ++i)
    entries_ << qMakePair(groupTitles.isEmpty() ? QString() : groupTitles.value(i), names[i]);
}

void TargetSelectionWidget::setMargin(int margin) { layout_->setContentsMargins(margin, margin, margin, margin); }

void TargetSelectionWidget::textChanged() { updateMatches(QString()); }

void TargetSelectionWidget::updateMatches(const QString &nameToSelect) {
  const QString key = edit_->text().toLower().simplified();
  list_->clear();
  groups_.clear();
  for (const auto &entry : entries_)
    if (entry.second.toLower().contains(key))
      groups_[entry.first] << entry.second;
  const QIcon icon = connectionIcon();
  for (auto it = groups_.begin(); it != groups_.end(); ++it) {
    QStringList names = it.value();
    names.sort();
    if (!it.key().isEmpty())
      new ListBoxTitle(list_, it.key());
    for (const QString &n : names)
      list_->addItem(new QListWidgetItem(icon, QStringLiteral(" ") + n));
  }
  if (list_->count() > 0) {
    int current = -1;
    if (!nameToSelect.isEmpty()) {
      for (int i = 0; i < list_->count() && current < 0; ++i)
        if (!isTitle(i) && list_->item(i)->text().contains(nameToSelect))
          current = i;
    } else if (isTitle(0) && list_->count() > 1) {
      current = 1;
    }
    if (current < 0)
      current = entryAtOrBelow(0);
    if (current >= 0)
      list_->setCurrentRow(current);
  }
  // Titles and entries differ in height: the rows shown are summed.
  int h = 0;
  for (int i = 0; i < qMin(list_->count(), maxRows_); ++i)
    h += list_->sizeHintForRow(i);
  list_->setFixedHeight(qMax(0, h));
  if (adjustHeight_) {
    const QMargins m = layout_->contentsMargins();
    setFixedHeight(search_->sizeHint().height() + (separator_ ? separator_->sizeHint().height() : 0) + h + m.top() +
                   m.bottom() + 2 * frameWidth());
  }
  if (list_->count() > 0) {
    list_->show();
    edit_->setBadge(QString());
  } else {
    list_->hide();
    edit_->setBadge(QStringLiteral("No match"), TolmLinearGradient(0xF01));
  }
}

bool TargetSelectionWidget::isTitle(int row) const {
  return dynamic_cast<ListBoxTitle *>(list_->item(row)) != nullptr;
}

int TargetSelectionWidget::entryAtOrAbove(int row) const {
  for (int r = qMin(row, list_->count() - 1); r >= 0; --r)
    if (!isTitle(r))
      return r;
  return -1;
}

int TargetSelectionWidget::entryAtOrBelow(int row) const {
  for (int r = qMax(row, 0); r < list_->count(); ++r)
    if (!isTitle(r))
      return r;
  return -1;
}

bool TargetSelectionWidget::eventFilter(QObject *watched, QEvent *event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    const int n = list_->count();
    if (key->key() == Qt::Key_Escape) {
      if (isWindow() || qobject_cast<QMenu *>(parentWidget()))
        close();
      return false;
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && n > 0) {
      const bool forward = key->key() == Qt::Key_Tab;
      int row = list_->currentRow();
      for (int step = 0; step < n; ++step) {
        row = forward ? (row + 1) % n : (row - 1 + n) % n;
        if (!isTitle(row))
          break;
      }
      list_->setCurrentRow(row);
      return true;
    }
  }
  return TolmFrame::eventFilter(watched, event);
}

void TargetSelectionWidget::keyPressEvent(QKeyEvent *event) {
  const int row = list_->currentRow();
  const bool inactive = !window()->isActiveWindow();
  auto go = [this](int r) {
    edit_->setBadge(QString());
    if (r >= 0)
      list_->setCurrentRow(r);
  };
  switch (event->key()) {
  case Qt::Key_Up:
    go(entryAtOrAbove(row - 1));
    return;
  case Qt::Key_Down:
    go(entryAtOrBelow(row + 1));
    return;
  case Qt::Key_Home:
    if (inactive)
      go(entryAtOrBelow(0));
    return;
  case Qt::Key_End:
    if (inactive)
      go(entryAtOrAbove(list_->count() - 1));
    return;
  case Qt::Key_PageUp: {
    const int n = list_->numItemsVisible();
    list_->setTopItem(qMax(0, list_->topItem() - n));
    go(entryAtOrAbove(qMax(0, row - n)));
    return;
  }
  case Qt::Key_PageDown: {
    const int n = list_->numItemsVisible();
    list_->setTopItem(qMin(list_->count() - 1, list_->topItem() + n));
    go(entryAtOrBelow(qMin(list_->count() - 1, row + n)));
    return;
  }
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (row >= 0 && !isTitle(row))
      itemClicked(list_->item(row));
    return;
  case Qt::Key_Alt:
    if (isWindow())
      close();
    return;
  default:
    event->ignore();
  }
}

void TargetSelectionWidget::matchActivated(int index) { itemClicked(list_->item(index)); }

void TargetSelectionWidget::choose(QListWidgetItem *item, bool always) {
  if (!item || dynamic_cast<ListBoxTitle *>(item))
    return;
  if (isWindow())
    close();
  chosen_ = item->text().trimmed();
  if (always || singleClick_)
    emit selected(chosen_);
}

void TargetSelectionWidget::itemClicked(QListWidgetItem *item) { choose(item, false); }
void TargetSelectionWidget::itemDoubleClicked(QListWidgetItem *item) { choose(item, true); }

void TargetSelectionWidget::listBoxOnItem(QListWidgetItem *item) {
  if (item && !dynamic_cast<ListBoxTitle *>(item))
    list_->setCurrentItem(item);
}

bool TargetSelectionWidget::close() {
  const bool closed = TolmFrame::close();
  if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
    menu->close();
  return closed;
}
