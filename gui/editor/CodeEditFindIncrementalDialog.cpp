#include "CodeEditFindIncrementalDialog.h"

#include "CodeEdit.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"

#include <QKeyEvent>
#include <QVBoxLayout>

CodeEditFindIncrementalDialog::CodeEditFindIncrementalDialog(CodeEdit *editor, QWidget *parent, const QString &name,
                                                             Qt::WindowFlags flags)
    : TolmFrame(parent, name), editor_(editor) {
  setWindowFlags(flags);
  setFrameStyle(QFrame::NoFrame);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  box_ = new SearchBox(this);
  box_->setPlaceholderText(QStringLiteral("Find"));
  layout->addWidget(box_);
  field()->installEventFilter(this);
  setFocusProxy(field());
  connect(field(), &QLineEdit::textChanged, this, &CodeEditFindIncrementalDialog::textChanged);
  connect(box_, &SearchBox::closeClicked, this, &QWidget::close);
  start_ = editor_->document()->caret();
}

TolmLineEdit *CodeEditFindIncrementalDialog::field() const { return box_->lineEdit(); }

int CodeEditFindIncrementalDialog::countOccurrences(const QString &text) const {
  if (text.isEmpty()) return 0;
  int n = 0;
  const CodeEditBuffer &b = editor_->document()->buffer();
  for (int l = 0; l < b.lineCount(); ++l) {
    const QString line = b.lineText(l);
    for (int at = int(line.indexOf(text, 0, Qt::CaseInsensitive)); at >= 0;
         at = int(line.indexOf(text, at + 1, Qt::CaseInsensitive)))
      ++n;
  }
  return n;
}

int CodeEditFindIncrementalDialog::currentIndex() const {
  const QString text = field()->text();
  if (text.isEmpty()) return 0;
  const CodeEditDocument &d = *editor_->document();
  const CodeBufferPosition at = d.hasSelection() ? d.selection().first() : d.caret();
  int n = 0;
  for (int l = 0; l <= at.line && l < d.lineCount(); ++l) {
    const QString line = d.buffer().lineText(l);
    for (int c = int(line.indexOf(text, 0, Qt::CaseInsensitive)); c >= 0;
         c = int(line.indexOf(text, c + 1, Qt::CaseInsensitive))) {
      if (l == at.line && c >= at.column) break;
      ++n;
    }
  }
  return n + 1;
}

void CodeEditFindIncrementalDialog::showBadge(const QString &text, bool failed) {
  badge_ = text;
  if (failed) box_->setBadge(text, TolmLinearGradient(0xF01));
  else box_->setBadge(text);
}

void CodeEditFindIncrementalDialog::setText(const QString &text) {
  {
    const QSignalBlocker block(field());
    field()->setText(text);
  }
  field()->selectAll();
  count_ = countOccurrences(text);
  FindParameters p;
  p.flags = FindParameters::Wrap;
  lastFindParameters() = p;
  findHighlight() = makeFindRegExp(text, p);
  if (text.isEmpty()) {
    showBadge(QString());
    findHighlight() = FindRegExp();
  } else if (count_ > 0) {
    showBadge(QStringLiteral("%1 of %2").arg(currentIndex()).arg(count_));
  } else {
    showBadge(QStringLiteral("0 of 0"));
    findHighlight() = FindRegExp();
  }
  editor_->update();
}

void CodeEditFindIncrementalDialog::textChanged() {
  editor_->document()->clearSelection();
  editor_->document()->setCaret(start_);
  count_ = countOccurrences(field()->text());
  findNext();
}

void CodeEditFindIncrementalDialog::findNext() { step(false); }
void CodeEditFindIncrementalDialog::findPrev() { step(true); }

void CodeEditFindIncrementalDialog::step(bool backwards) {
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) {
    setBooleanSetting(*settings, QStringLiteral("Text Editor/Find/Match Case"), false);
    setBooleanSetting(*settings, QStringLiteral("Text Editor/Find/Match Whole Word"), false);
    setBooleanSetting(*settings, QStringLiteral("Text Editor/Find/Use RegExp"), false);
  }
  CodeEditDocument &d = *editor_->document();
  const QString text = field()->text();
  if (text.isEmpty()) {
    showBadge(QString());
    d.clearSelection();
    d.setCaret(start_);
    findHighlight() = FindRegExp();
    editor_->update();
    return;
  }
  const int k = count_;
  FindParameters p;
  p.flags = FindParameters::Wrap | (backwards ? FindParameters::Backwards : 0);
  d.beginTransaction(CodeEditDocument::CentreJump, 0);
  const bool found = editor_->find(start_, text, p);
  d.endTransaction(0);
  if (!found) d.setCaret(start_);
  if (k > 0) {
    showBadge(QStringLiteral("%1 of %2").arg(currentIndex()).arg(count_));
  } else {
    showBadge(QStringLiteral("No match"), true);
    findHighlight() = FindRegExp();
    editor_->update();
  }
}

void CodeEditFindIncrementalDialog::addToHistory() {
  if (EnvironmentSettings *settings = CodeEdit::findSettings())
    addHistoryEntry(*settings, QStringLiteral("Text Editor/Find/History"), field()->text(), false);
}

bool CodeEditFindIncrementalDialog::eventFilter(QObject *watched, QEvent *event) {
  if (watched == field() && event->type() == QEvent::KeyPress) {
    auto *e = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods & Qt::AltModifier) altState_ = 2;
    switch (e->key()) {
    case Qt::Key_F:
      if (mods == Qt::ControlModifier) {
        e->accept();
        close();
        editor_->findDialog();
        return true;
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      addToHistory();
      close();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (stepped_) {
        addToHistory();
        close();
        return true;
      }
      break;
    case Qt::Key_Escape:
      if (!field()->text().isEmpty()) addToHistory();
      close();
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_F3:
    case Qt::Key_G:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Alt:
      if (e->key() == Qt::Key_G && mods != Qt::ControlModifier) break;
      keyPressEvent(e);
      return true;
    default:
      stepped_ = false;
      break;
    }
  }
  if (watched == field() && event->type() == QEvent::KeyRelease) {
    keyReleaseEvent(static_cast<QKeyEvent *>(event));
    if (event->isAccepted() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt) return true;
  }
  return TolmFrame::eventFilter(watched, event);
}

void CodeEditFindIncrementalDialog::keyPressEvent(QKeyEvent *e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  CodeEditDocument &d = *editor_->document();
  const int key = e->key();
  const bool next = key == Qt::Key_Tab || (key == Qt::Key_F3 && mods == Qt::NoModifier) ||
                    (key == Qt::Key_G && mods == Qt::ControlModifier);
  const bool previous = key == Qt::Key_Backtab || (key == Qt::Key_F3 && mods == Qt::ShiftModifier);
  if (next || previous) {
    stepped_ = true;
    e->accept();
    if (count_ == 0) return;
    CodeBufferPosition p = d.caret();
    if (d.hasSelection()) {
      p = d.selection().anchor;
      p.column += next ? 1 : -1;
      if (p.column < 0) p.column = 0;
    }
    start_ = p;
    if (next) d.setCaret(p);
    addToHistory();
    next ? findNext() : findPrev();
    return;
  }
  switch (key) {
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (stepped_) {
      addToHistory();
      e->accept();
      close();
      return;
    }
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    addToHistory();
    e->accept();
    close();
    return;
  case Qt::Key_Alt:
    altState_ = 1;
    return;
  default:
    stepped_ = false;
    break;
  }
  TolmFrame::keyPressEvent(e);
}

void CodeEditFindIncrementalDialog::keyReleaseEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Alt) {
    if (altState_ == 1) {
      if (!field()->text().isEmpty()) addToHistory();
      close();
    }
    altState_ = 0;
    e->accept();
    return;
  }
  e->ignore();
}
