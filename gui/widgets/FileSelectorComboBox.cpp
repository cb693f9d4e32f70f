#include "FileSelectorComboBox.h"

#include "FileMatcher.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmListBox.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
FileSelectorComboBox::FileDialog &fileDialog() {
  static FileSelectorComboBox::FileDialog dialog;
  return dialog;
}
}  // namespace

FileSelectorComboBox::FileDialog FileSelectorComboBox::setFileDialog(FileDialog dialog) {
  FileDialog previous = fileDialog();
  fileDialog() = std::move(dialog);
  return previous;
}

FileSelectorComboBox::FileSelectorComboBox(int mode, QWidget *parent, const QString &name)
    : TolmFrame(parent, name), mode_(mode ? Directories : Files) {
  setFrameStyle(QFrame::NoFrame);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  search_ = new SearchBox(this, QString(), SearchBox::NoButton);
  edit_ = search_->lineEdit();
  search_->setBadge(QStringLiteral("Browse"), TolmLinearGradient(33), TolmLinearGradient(48));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(search_);
  list_ = std::make_unique<TolmListBox>(nullptr, QStringLiteral("file-selector-list"),
                                        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::X11BypassWindowManagerHint);
  list_->setFrameStyle(QFrame::Box | QFrame::Plain);
  list_->setLineWidth(1);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setAttribute(Qt::WA_ShowWithoutActivating);
  list_->hide();
  connect(edit_, &QLineEdit::textChanged, this, &FileSelectorComboBox::textChanged);
  connect(list_.get(), &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem *current) { itemHighlighted(current); });
  connect(list_.get(), &QListWidget::itemClicked, this, &FileSelectorComboBox::itemClicked);
  connect(edit_, &TolmLineEdit::badgeClicked, this, &FileSelectorComboBox::browse);
  edit_->installEventFilter(this);
  setFocusProxy(edit_);
  matcher_ = std::make_unique<FileMatcher>(mode_);
}

FileSelectorComboBox::~FileSelectorComboBox() = default;

void FileSelectorComboBox::setText(const QString &text) {
  putText(text);
  list_->hide();
}

QString FileSelectorComboBox::text() const { return edit_->text(); }

void FileSelectorComboBox::putText(const QString &text) {
  const bool blocked = edit_->blockSignals(true);
  edit_->setText(text);
  edit_->blockSignals(blocked);
}

void FileSelectorComboBox::textChanged() {
  // Paths keep their letter case: the file system tells File from file.
  const QString key = edit_->text().trimmed();
  list_->clear();
  if (matcher_) {
    const bool blocked = list_->blockSignals(true);
    for (const MatchData &m : matcher_->matches(key))
      list_->addItem(new MatchListBoxItem(m));
    const int rows = qMin(list_->count(), 20);
    const int h = rows ? rows * list_->sizeHintForRow(0) + 2 * list_->frameWidth() : 0;
    // As high as its rows (at most 20) and as wide as the field.
    list_->setFixedSize(width(), qMax(1, h));
    if (list_->count() > 0) {
      list_->move(mapToGlobal(QPoint(0, height() - 1)));
      list_->show();
      edit_->setFocus();
    } else {
      list_->hide();
    }
    list_->blockSignals(blocked);
  }
  edited_ = true;
}

void FileSelectorComboBox::itemHighlighted(QListWidgetItem *item) {
  if (auto *m = dynamic_cast<MatchListBoxItem *>(item))
    putText(m->match().text);
}

void FileSelectorComboBox::itemClicked(QListWidgetItem *item) {
  auto *m = dynamic_cast<MatchListBoxItem *>(item);
  if (!m)
    return;
  putText(m->match().text);
  list_->hide();
}

void FileSelectorComboBox::matchActivated(int index) { itemClicked(list_->item(index)); }

void FileSelectorComboBox::browse() {
  QString answer;
  if (fileDialog())
    answer = fileDialog()(mode_, text(), this);
  else if (mode_ == Directories)
    answer = QFileDialog::getExistingDirectory(this, QStringLiteral("Browse"), text(), QFileDialog::ShowDirsOnly);
  else
    answer = QFileDialog::getOpenFileName(this, QStringLiteral("Browse"), text());
  if (answer.isEmpty())
    return;
  setText(answer);
  edited_ = true;
}

bool FileSelectorComboBox::eventFilter(QObject *watched, QEvent *event) {
  // The completions belong to the field being typed in: once the focus
  // goes elsewhere they would only cover what lies below the field.
  if (watched == edit_ && event->type() == QEvent::FocusOut)
    list_->hide();
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    const int n = list_->count();
    if (key->key() == Qt::Key_Escape) {
      list_->hide();
      return false;
    }
    // Return takes the text as it is; the field's own handling goes on.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
      list_->hide();
    if (key->key() == Qt::Key_Tab && n > 0) {
      list_->setCurrentRow((list_->currentRow() + 1) % n);
      return true;
    }
    if (key->key() == Qt::Key_Backtab && n > 0) {
      list_->setCurrentRow((list_->currentRow() - 1 + n) % n);
      return true;
    }
  }
  return TolmFrame::eventFilter(watched, event);
}

void FileSelectorComboBox::keyPressEvent(QKeyEvent *event) {
  const int row = list_->currentRow();
  const int last = list_->count() - 1;
  const bool inactive = !window()->isActiveWindow();
  switch (event->key()) {
  case Qt::Key_Up:
    if (row > 0)
      list_->setCurrentRow(row - 1);
    return;
  case Qt::Key_Down:
    if (row < last)
      list_->setCurrentRow(row + 1);
    return;
  case Qt::Key_Home:
    if (inactive && last >= 0)
      list_->setCurrentRow(0);
    return;
  case Qt::Key_End:
    if (inactive && last >= 0)
      list_->setCurrentRow(last);
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    matchActivated(row);
    emit fileSelected();
    return;
  case Qt::Key_PageUp:
    listBoxPageUp(list_.get());
    return;
  case Qt::Key_PageDown:
    listBoxPageDown(list_.get());
    return;
  default:
    event->ignore();
  }
}

void FileSelectorComboBox::hideEvent(QHideEvent *event) {
  list_->hide();
  TolmFrame::hideEvent(event);
}
