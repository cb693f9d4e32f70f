#include "ChoiceNarrowingWidget.h"

#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmListBox.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

ChoiceNarrowingWidget::ChoiceNarrowingWidget(MatchIterator *iterator, QWidget *parent, const QString &name,
                                             int options)
    : TolmFrame(parent, name), iterator_(iterator), popup_(options & 0xff) {
  setFrameStyle(QFrame::NoFrame);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  search_ = new SearchBox(this, QString(), popup_ ? SearchBox::CloseButton : SearchBox::ClearButton);
  edit_ = search_->lineEdit();
  edit_->setPlaceholderWhenFocused(true);
  edit_->installEventFilter(this);
  list_ = new TolmListBox(this);
  if (popup_) {
    list_->setFrameStyle(QFrame::NoFrame);
    list_->hide();
  } else {
    list_->setFrameStyle(QFrame::Box | QFrame::Plain);
    list_->setLineWidth(1);
  }
  list_->setMouseTracking(true);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(popup_ ? 4 : 0, popup_ ? 4 : 0, popup_ ? 4 : 0, popup_ ? 4 : 0);
  layout_->setSpacing(popup_ ? 0 : 5);
  layout_->addWidget(search_, 0, Qt::AlignTop);
  // In a dialog the list takes the height left below the field.
  layout_->addWidget(list_, popup_ ? 0 : 100);
  connect(edit_, &QLineEdit::textChanged, this, &ChoiceNarrowingWidget::textChanged);
  if (popup_) {
    connect(search_, &SearchBox::closeClicked, this, &ChoiceNarrowingWidget::close);
    connect(list_, &QListWidget::itemEntered, this, &ChoiceNarrowingWidget::listBoxOnItem);
  }
  connect(list_, &QListWidget::itemClicked, this, &ChoiceNarrowingWidget::itemClicked);
  setFocusProxy(edit_);
  edit_->setBadge(QStringLiteral("Working"));
}

ChoiceNarrowingWidget::~ChoiceNarrowingWidget() = default;

void ChoiceNarrowingWidget::setMargin(int margin) { layout_->setContentsMargins(margin, margin, margin, margin); }

void ChoiceNarrowingWidget::textChanged() { updateMatches(true); }

void ChoiceNarrowingWidget::updateMatches(bool allowDuplicates) {
  const QString key = edit_->text().toLower().simplified();
  list_->clear();
  int current = -1;
  if (iterator_) {
    QSet<QString> listed;
    for (const MatchData &m : iterator_->matches(key)) {
      if (!allowDuplicates && listed.contains(m.text))
        continue;
      listed.insert(m.text);
      list_->addItem(new MatchListBoxItem(m));
      if (current < 0 && m.text == key)
        current = list_->count() - 1;
    }
  }
  if (current < 0 && list_->count() > 0)
    current = 0;
  if (current >= 0)
    list_->setCurrentRow(current);
  const int rowHeight = list_->count() ? list_->sizeHintForRow(0) : 0;
  const int h = qMin(list_->count(), 20) * rowHeight;
  if (popup_) {
    list_->setFixedHeight(h + 1);
    const QMargins m = layout_->contentsMargins();
    setFixedHeight(h + search_->sizeHint().height() + m.top() + m.bottom());
  }
  if (list_->count() > 0) {
    if (popup_)
      list_->show();
    edit_->setBadge(QString());
  } else {
    if (popup_)
      list_->hide();
    edit_->setBadge(noMatch_, TolmLinearGradient(0xF01));
  }
}

void ChoiceNarrowingWidget::moveTo(int row) {
  edit_->setBadge(QString());
  if (row >= 0 && row < list_->count())
    list_->setCurrentRow(row);
}

bool ChoiceNarrowingWidget::eventFilter(QObject *watched, QEvent *event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    const int n = list_->count();
    if (key->key() == Qt::Key_Escape) {
      if (popup_)
        close();
      return false;
    }
    if (key->key() == Qt::Key_Tab && n > 0) {
      const int row = (list_->currentRow() + 1) % n;
      list_->setCurrentRow(row);
      syncItem(row);
      return true;
    }
    if (key->key() == Qt::Key_Backtab && n > 0) {
      const int row = (list_->currentRow() - 1 + n) % n;
      list_->setCurrentRow(row);
      syncItem(row);
      return true;
    }
  }
  return TolmFrame::eventFilter(watched, event);
}

void ChoiceNarrowingWidget::keyPressEvent(QKeyEvent *event) {
  const int row = list_->currentRow();
  const bool inactive = !window()->isActiveWindow();
  switch (event->key()) {
  case Qt::Key_Up:
    moveTo(row > 0 ? row - 1 : row);
    return;
  case Qt::Key_Down:
    moveTo(row + 1 < list_->count() ? row + 1 : row);
    return;
  case Qt::Key_Home:
    if ((event->modifiers() & Qt::ControlModifier) || inactive) {
      moveTo(0);
      return;
    }
    break;
  case Qt::Key_End:
    if ((event->modifiers() & Qt::ControlModifier) || inactive) {
      moveTo(list_->count() - 1);
      return;
    }
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    matchActivated(row);
    return;
  case Qt::Key_PageUp:
    listBoxPageUp(list_);
    return;
  case Qt::Key_PageDown:
    listBoxPageDown(list_);
    return;
  case Qt::Key_Alt:
    if (popup_) {
      close();
      return;
    }
    break;
  default:
    break;
  }
  TolmFrame::keyPressEvent(event);
}

void ChoiceNarrowingWidget::matchActivated(int index) { itemClicked(list_->item(index)); }
void ChoiceNarrowingWidget::itemClicked(QListWidgetItem *) {}
void ChoiceNarrowingWidget::syncItem(int) {}

void ChoiceNarrowingWidget::listBoxOnItem(QListWidgetItem *item) {
  if (item)
    list_->setCurrentItem(item);
}

bool ChoiceNarrowingWidget::close() {
  const bool closed = TolmFrame::close();
  if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
    menu->close();
  return closed;
}
