#include "DiagnosticPopup.h"

#include "Bookmark.h"
#include "CodeEdit.h"
#include "CodeEditMarks.h"
#include "TolmLabel.h"

#include <QToolButton>

QPointer<DiagnosticPopup> DiagnosticPopup::current_;

DiagnosticPopup::DiagnosticPopup(QWidget *parent)
    : WidgetStrip(parent, QStringLiteral("DiagnosticPopup")) {
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setMargin(3);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

DiagnosticPopup *DiagnosticPopup::current() { return current_.data(); }

bool DiagnosticPopup::isOpen() { return current_ && current_->isVisible(); }

void DiagnosticPopup::closePopup() {
  if (!current_) return;
  current_->hide();
  current_->deleteLater();
  current_ = nullptr;
}

void DiagnosticPopup::splitOption(const QString &text, QString *message, QString *option) {
  *message = text;
  option->clear();
  const qsizetype open = text.lastIndexOf(QLatin1Char('['));
  if (!text.endsWith(QLatin1Char(']')) || open < 1) return;
  *option = text.mid(open + 1, text.size() - open - 2);
  *message = text.left(open - 1);
}

DiagnosticPopup *DiagnosticPopup::showFor(CodeEdit *editor, const Bookmark &bookmark, bool bold) {
  closePopup();
  if (!editor || bookmark.kind() < Bookmark::Note) return nullptr;
  auto *popup = new DiagnosticPopup(editor);
  current_ = popup;
  popup->addSpacing(3);
  popup->label_ = new TextIconLabel(popup);
  QString message, option;
  splitOption(bookmark.title(), &message, &option);
  popup->label_->setText(0, message);
  popup->label_->setBold(0, bold);
  QFont font = popup->label_->font();
  font.setBold(bold);
  popup->label_->setFont(font);
  // Notes have the warning's mark; errors and fatal errors the error's.
  popup->label_->setPixmap(0, CodeEditMarks::pixmap(bookmark.kind() >= Bookmark::Error ? CodeEditMarks::Error
                                                                                       : CodeEditMarks::Warning));
  popup->addWidget(popup->label_);
  if (!option.isEmpty()) {
    popup->option_ = new QToolButton(popup);
    popup->option_->setText(option);
    popup->option_->setAutoRaise(true);
    popup->option_->setFocusPolicy(Qt::NoFocus);
    QFont small = popup->font();
    if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.9);
    popup->option_->setFont(small);
    popup->addWidget(popup->option_);
  }
  popup->addSpacing(5);
  popup->adjustSize();
  const CodeBufferPosition caret = editor->document()->caret();
  const int x = editor->caretX();
  const int rowTop = (caret.line - editor->topLine()) * editor->lineHeight();
  popup->move(editor->mapToGlobal(QPoint(x + 20, rowTop - 32)));
  popup->show();
  editor->setFocus();
  return popup;
}
