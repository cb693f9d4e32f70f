#include "QPathListEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

QPathListEdit::QPathListEdit(QWidget *parent) : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setSpacing(1);
  column->setContentsMargins(0, 0, 0, 0);
  auto *row = new QHBoxLayout;
  row->setSpacing(0);
  label_ = new QLabel(this);
  label_->hide();
  row->addWidget(label_);
  row->addStretch(100);
  textEdit_ = new QTextEdit(this);
  textEdit_->setAcceptRichText(false);
  textEdit_->setFrameStyle(QFrame::Box | QFrame::Plain);
  textEdit_->setLineWidth(1);
  column->addLayout(row);
  column->addWidget(textEdit_);
  setFocusProxy(textEdit_);
}

void QPathListEdit::setLabelText(const QString &text) {
  label_->show();
  label_->setText(text);
  label_->setBuddy(textEdit_);
}

QString QPathListEdit::labelText() const { return label_->text(); }

void QPathListEdit::setPathList(const QStringList &paths) { textEdit_->setPlainText(paths.join(QLatin1Char('\n'))); }

QStringList QPathListEdit::pathList() const {
  return textEdit_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
