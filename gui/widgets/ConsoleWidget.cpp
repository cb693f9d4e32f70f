#include "ConsoleWidget.h"

#include "TolmPopupMenu.h"
#include <QContextMenuEvent>

#include "AutocompleteInterface.h"
#include "PropertyValue.h"
#include "TolmListBox.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

ConsoleWidget::ConsoleWidget(QWidget *parent, PropertyValue *historyStore, AutocompleteInterface *completionProvider)
    : TextLogWidget(parent), completionProvider_(completionProvider), historyStore_(historyStore) {
  setCursor(Qt::IBeamCursor);
  setPasteEnabled(true);
  if (historyStore_)
    history_ = historyStore_->stringListValue();
  historyIndex_ = int(history_.size());
}

ConsoleWidget::~ConsoleWidget() {
  if (completionList_) {
    TolmListBox *list = completionList_;
    closeCompletion();
    delete list;
  }
}

void ConsoleWidget::startInput() { startInput(prompt_); }

void ConsoleWidget::startInput(const QString &prompt) {
  prompt_ = prompt;
  inputActive_ = true;
  if (!line(lineCount() - 1).isEmpty())
    append(QStringLiteral("\n"));
  showInput(QString(), 0);
}

void ConsoleWidget::setInputString(const QString &text) { showInput(text, int(text.size())); }

void ConsoleWidget::showInput(const QString &text, int cursor) {
  if (!inputActive_)
    return;
  input_ = text;
  inputCursor_ = std::clamp(cursor, 0, int(text.size()));
  beginUpdate();
  setLastLineText(prompt_ + input_);
  setCursorPosition(Position{lineCount() - 1, int(prompt_.size()) + inputCursor_});
  endUpdate(CursorVisible);
  restartBlink();
}

void ConsoleWidget::clear() {
  TextLogWidget::clear();
  if (inputActive_)
    showInput(input_, inputCursor_);
}

void ConsoleWidget::lineStart() { showInput(input_, 0); }
void ConsoleWidget::lineEnd() {}

void ConsoleWidget::del() {
  if (inputCursor_ < input_.size()) {
    QString t = input_;
    t.remove(inputCursor_, 1);
    showInput(t, inputCursor_);
  }
}

void ConsoleWidget::deleteBack() {
  if (inputCursor_ > 0) {
    QString t = input_;
    t.remove(inputCursor_ - 1, 1);
    showInput(t, inputCursor_ - 1);
  }
}

void ConsoleWidget::overwriteToggle() { setCursorStyle(overwrite_ ? 1 : 3); }

void ConsoleWidget::typeCharacter(QChar c) {
  if (c == QChar(13)) {
    endInput();
    return;
  }
  if (c.unicode() < 32 || c.unicode() > 126 || !inputActive_)
    return;
  QString t = input_;
  if (overwrite_ && inputCursor_ < t.size())
    t[inputCursor_] = c;
  else
    t.insert(inputCursor_, c);
  showInput(t, inputCursor_ + 1);
}

void ConsoleWidget::insertText(const QString &text) {
  for (QChar c : text)
    typeCharacter(c == QLatin1Char('\n') ? QChar(13) : c);
}

void ConsoleWidget::endInput() {
  const QString text = input_;
  inputActive_ = false;
  if (echoNewline_)
    append(QStringLiteral("\n"));
  inputCursor_ = 0;
  if (!text.isEmpty() && (history_.isEmpty() || history_.last() != text)) {
    history_.append(text);
    if (historyStore_)
      historyStore_->setStringList(history_);
  }
  historyIndex_ = int(history_.size());
  emit inputReady(text);
}

void ConsoleWidget::keyPressEvent(QKeyEvent *event) {
  const int key = event->key();
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || !inputActive_ || event->matches(QKeySequence::Copy) ||
      event->matches(QKeySequence::SelectAll)) {
    TextLogWidget::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    paste();
    return;
  }
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    endInput();
    break;
  case Qt::Key_Backspace:
    deleteBack();
    break;
  case Qt::Key_Delete:
    del();
    break;
  case Qt::Key_Insert:
    overwriteToggle();
    break;
  case Qt::Key_Home:
    lineStart();
    break;
  case Qt::Key_End:
    lineEnd();
    break;
  case Qt::Key_Left:
    showInput(input_, std::max(0, inputCursor_ - 1));
    break;
  case Qt::Key_Right:
    showInput(input_, std::min(int(input_.size()), inputCursor_ + 1));
    break;
  case Qt::Key_Up:
    if (historyIndex_ >= 1) {
      --historyIndex_;
      setInputString(history_.at(historyIndex_));
    }
    break;
  case Qt::Key_Down:
    if (historyIndex_ < int(history_.size()) - 1) {
      ++historyIndex_;
      setInputString(history_.at(historyIndex_));
    } else {
      historyIndex_ = int(history_.size());
      setInputString(QString());
    }
    break;
  case Qt::Key_Tab:
    complete();
    break;
  case Qt::Key_Escape:
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Meta:
  case Qt::Key_Alt:
  case Qt::Key_CapsLock:
  case Qt::Key_NumLock:
  case Qt::Key_ScrollLock:
    break;
  default: {
    const QString t = event->text();
    if (t.size() == 1 && t.at(0).unicode() >= 32 && t.at(0).unicode() <= 126)
      insertText(t);
    break;
  }
  }
}

void ConsoleWidget::complete() {
  if (!completionProvider_)
    return;
  int start = inputCursor_ - 1;
  while (start >= 0 && !input_.at(start).isSpace())
    --start;
  completionStart_ = start;
  const QString word = input_.mid(start + 1, inputCursor_ - start - 1);
  const QStringList candidates = completionProvider_->completions(word);
  if (candidates.isEmpty())
    return;
  int common = int(candidates.first().size());
  for (int i = 1; i < candidates.size(); ++i) {
    const QString &c = candidates.at(i);
    int k = 0;
    while (k < common && k < c.size() && c.at(k).toLower() == candidates.first().at(k).toLower())
      ++k;
    common = k;
  }
  if (common == word.size() && candidates.size() > 1) {
    closeCompletion();
    completionList_ = new TolmListBox(nullptr, QStringLiteral("completion"), Qt::Popup);
    completionList_->addItems(candidates);
    completionList_->setCurrentRow(0);
    completionList_->installEventFilter(this);
    completionList_->viewport()->installEventFilter(this);
    connect(completionList_, &TolmListBox::selected, this, &ConsoleWidget::completionSelected);
    TolmListBox *list = completionList_;
    connect(list, &QObject::destroyed, this, [this, list] {
      if (completionList_ == list)
        completionList_ = nullptr;
    });
    const QRect r = textRect();
    const Position p = cursorPosition();
    const QPoint at(r.left() + 2 + charWidth() * (displayWidth(line(p.line).left(p.column), tabWidth()) - leftColumn()),
                    r.top() + 2 + lineHeight() * (p.line - topLine() + 1));
    completionList_->move(mapToGlobal(at));
    completionList_->resize(completionList_->sizeHint());
    completionList_->show();
    return;
  }
  QString text = input_.left(start + 1) + candidates.first().left(common);
  if (candidates.size() == 1)
    text += QLatin1Char(' ');
  setInputString(text);
}

void ConsoleWidget::closeCompletion() {
  if (completionList_) {
    completionList_->removeEventFilter(this);
    completionList_->viewport()->removeEventFilter(this);
    completionList_->hide();
    completionList_->deleteLater();
    completionList_ = nullptr;
  }
}

void ConsoleWidget::completionSelected(const QString &text) {
  closeCompletion();
  setInputString(input_.left(completionStart_ + 1) + text + QLatin1Char(' '));
  setFocus();
}

bool ConsoleWidget::eventFilter(QObject *watched, QEvent *event) {
  if (!completionList_ || (watched != completionList_ && watched != completionList_->viewport()))
    return TextLogWidget::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto *me = static_cast<QMouseEvent *>(event);
    if (!completionList_->rect().contains(completionList_->mapFromGlobal(me->globalPosition().toPoint()))) {
      closeCompletion();
      return true;
    }
    break;
  }
  case QEvent::MouseButtonRelease: {
    auto *me = static_cast<QMouseEvent *>(event);
    QListWidgetItem *item =
        completionList_->itemAt(completionList_->viewport()->mapFromGlobal(me->globalPosition().toPoint()));
    if (item) {
      completionSelected(item->text());
      return true;
    }
    break;
  }
  case QEvent::KeyPress: {
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() == Qt::Key_Escape ||
        ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) && (ke->modifiers() & Qt::KeypadModifier))) {
      closeCompletion();
      return true;
    }
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
      if (QListWidgetItem *item = completionList_->currentItem())
        completionSelected(item->text());
      else
        closeCompletion();
      return true;
    }
    break;
  }
  case QEvent::Hide:
    if (watched == completionList_)
      closeCompletion();
    break;
  default:
    break;
  }
  return false;
}

void ConsoleWidget::historySelected(int index) {
  if (index < 0 || index >= history_.size())
    return;
  historyIndex_ = index;
  setInputString(history_.at(index));
}

void ConsoleWidget::addHistoryMenu(QMenu *menu) {
  if (history_.isEmpty())
    return;
  QMenu *sub = menu->addMenu(tr("History"));
  for (int i = int(history_.size()) - 1; i >= 0; --i) {
    QAction *a = sub->addAction(history_.at(i));
    a->setData(i);
    connect(a, &QAction::triggered, this, [this, i] { historySelected(i); });
  }
}

void ConsoleWidget::contextMenuEvent(QContextMenuEvent *event) {
  TolmPopupMenu menu(this);
  addContextMenuItems(&menu);
  if (!history_.isEmpty()) {
    menu.addSeparator();
    addHistoryMenu(&menu);
  }
  menu.removeAccels();
  menu.exec(event->globalPos());
}

void ConsoleWidget::addContextMenuItems(QMenu *menu) {
  TextLogWidget::addContextMenuItems(menu);
  QAction *pasteAction = menu->addAction(tr("&Paste"), this, &TextLogWidget::paste);
  pasteAction->setEnabled(inputActive());
}
