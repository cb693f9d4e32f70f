#include "MatchComboBox.h"

#include "TolmListBox.h"

#include <QKeyEvent>

MatchComboBox::MatchComboBox(MatchIterator *iterator, QWidget *parent, const QString &name)
    : TolmComboBox(true, parent, name), iterator_(iterator) {
  setMaxVisibleItems(20);
  setInsertPolicy(QComboBox::NoInsert);
  tolmLineEdit()->setPlaceholderText(QStringLiteral("Address"));
  list_ = std::make_unique<TolmListBox>(nullptr, QStringLiteral("match-list"),
                                        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::X11BypassWindowManagerHint);
  list_->setAttribute(Qt::WA_ShowWithoutActivating);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setFixedWidth(400);
  list_->setFrameStyle(QFrame::Box | QFrame::Plain);
  list_->setLineWidth(1);
  list_->installEventFilter(this);
  tolmLineEdit()->installEventFilter(this);
  resetList();
  connect(tolmLineEdit(), &QLineEdit::textEdited, this, &MatchComboBox::refreshMatchesAndPopup);
  connect(list_.get(), &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { matchActivated(list_->row(item)); });
}

MatchComboBox::~MatchComboBox() = default;

void MatchComboBox::resetList() {
  list_->clear();
  list_->addItem(QStringLiteral("(No matches)"));
}

void MatchComboBox::refreshMatches() {
  const QString key = currentText().toLower().simplified();
  list_->clear();
  int current = -1;
  if (iterator_)
    for (const MatchData &m : iterator_->matches(key)) {
      list_->addItem(new MatchListBoxItem(m));
      if (current < 0 && m.text == key)
        current = list_->count() - 1;
    }
  if (current < 0 && list_->count() > 0)
    current = 0;
  if (current >= 0)
    list_->setCurrentRow(current);
}

bool MatchComboBox::isPopupShown() const { return list_->isVisible(); }

void MatchComboBox::showPopup() {
  refreshMatches();
  if (list_->count() == 0) {
    list_->hide();
    return;
  }
  const int rows = qMin(list_->count(), maxVisibleItems());
  list_->setFixedHeight(rows * list_->sizeHintForRow(0) + 2 * list_->frameWidth());
  list_->move(mapToGlobal(QPoint(0, height())));
  list_->show();
}

void MatchComboBox::hidePopup() { list_->hide(); }

void MatchComboBox::refreshMatchesAndPopup() { showPopup(); }

void MatchComboBox::matchActivated(int index) {
  auto *item = dynamic_cast<MatchListBoxItem *>(list_->item(index));
  list_->hide();
  if (item) {
    const MatchData match = item->match();
    emit matchActivated(match);
  }
  resetList();
  const bool blocked = tolmLineEdit()->blockSignals(true);
  tolmLineEdit()->clear();
  tolmLineEdit()->blockSignals(blocked);
}

bool MatchComboBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == tolmLineEdit() && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    const int row = list_->currentRow();
    const int last = list_->count() - 1;
    const int page = qMax(1, list_->numItemsVisible());
    switch (key->key()) {
    case Qt::Key_Up:
      list_->setCurrentRow(qMax(0, row - 1));
      return true;
    case Qt::Key_Down:
      list_->setCurrentRow(qMin(last, row + 1));
      return true;
    case Qt::Key_PageUp:
      list_->setCurrentRow(qMax(0, row - page));
      return true;
    case Qt::Key_PageDown:
      list_->setCurrentRow(qMin(last, row + page));
      return true;
    case Qt::Key_Home:
    case Qt::Key_End:
      if (!list_->isVisible())
        return false;
      list_->setCurrentRow(key->key() == Qt::Key_Home ? 0 : last);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      matchActivated(row);
      return true;
    case Qt::Key_Escape:
      list_->hide();
      return false;
    default:
      return false;
    }
  }
  return TolmComboBox::eventFilter(watched, event);
}
