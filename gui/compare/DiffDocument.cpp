#include "DiffDocument.h"

#include "DiffDisplayWidget.h"
#include "FileSelectorComboBox.h"
#include "ProductIdentity.h"
#include "TolmMessageBox.h"
#include "TolmLineEdit.h"

#include <QBoxLayout>
#include <QFile>
#include <QSaveFile>

DiffDocument::DiffDocument(QWidget *parent, const QString &name) : QWidget(parent)
{
  if (!name.isEmpty())
    setObjectName(name);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(5);
  auto *files = new QHBoxLayout;
  files->setSpacing(15);
  leftSelector_ = new FileSelectorComboBox(FileSelectorComboBox::Files, this, QStringLiteral("diff-file1-line-edit:flat"));
  rightSelector_ = new FileSelectorComboBox(FileSelectorComboBox::Files, this, QStringLiteral("diff-file2-line-edit:flat"));
  leftSelector_->lineEdit()->setPlaceholderText(QStringLiteral("First file"));
  rightSelector_->lineEdit()->setPlaceholderText(QStringLiteral("Second file"));
  files->addWidget(leftSelector_, 10);
  files->addWidget(rightSelector_, 10);
  layout->addLayout(files);
  display_ = new DiffDisplayWidget(this, QStringLiteral("diff-display"));
  layout->addWidget(display_, 100);
  connect(leftSelector_->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusRightEdit);
  connect(rightSelector_->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusLeftEdit);
  connect(display_, &DiffDisplayWidget::note, this, &DiffDocument::note);
  connect(display_, &DiffDisplayWidget::message, this, &DiffDocument::message);
  display_->setKeepChangesAllowed(true);
  connect(display_, &DiffDisplayWidget::changeKept, this, &DiffDocument::writeKept);
  setFocusProxy(leftSelector_);
}

QString DiffDocument::leftFileName() const { return leftSelector_->text(); }
QString DiffDocument::rightFileName() const { return rightSelector_->text(); }

void DiffDocument::setLeftFileName(const QString &name) { leftSelector_->setText(name); }
void DiffDocument::setRightFileName(const QString &name) { rightSelector_->setText(name); }

bool DiffDocument::readLines(const QString &path, QStringList &lines)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  return true;
}

void DiffDocument::refresh() { recompare(); }

void DiffDocument::recompare()
{
  const QString a = leftFileName(), b = rightFileName();
  if (a.isEmpty() || b.isEmpty())
    return;
  QStringList left, right;
  if (!readLines(a, left) || !readLines(b, right))
    return;
  display_->setTexts(left, right);
}

void DiffDocument::writeKept(bool left)
{
  const QString path = left ? leftFileName() : rightFileName();
  const QStringList &lines = left ? display_->leftLines() : display_->rightLines();
  QFile in(path);
  QByteArray before;
  if (in.open(QIODevice::ReadOnly))
    before = in.readAll();
  in.close();
  // The lines were read as UTF-8 with the line ends of text mode: a file
  // in another encoding would be changed beyond the kept lines.
  QString failure;
  if (QString::fromUtf8(before).toUtf8() != before)
    failure = QStringLiteral("%1 is not UTF-8 text: the change is not kept").arg(path);
  if (failure.isEmpty()) {
    const QString end = before.contains("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QSaveFile out(path);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly) || out.write(lines.join(end).toUtf8()) < 0 || !out.commit())
      failure = QStringLiteral("Can't open %1 for writing").arg(path);
  }
  if (!failure.isEmpty()) {
    recompare();
    TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Change not kept"), failure,
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
  }
}

void DiffDocument::nextDifference() { display_->nextDifference(); }
void DiffDocument::prevDifference() { display_->prevDifference(); }
void DiffDocument::viewSideBySide() { display_->viewSideBySide(); }
void DiffDocument::viewAboveAndBelow() { display_->viewAboveAndBelow(); }

void DiffDocument::swapFiles()
{
  const QString a = leftFileName();
  setLeftFileName(rightFileName());
  setRightFileName(a);
  recompare();
}

void DiffDocument::focusLeftEdit()
{
  leftSelector_->setFocus();
  recompare();
}

void DiffDocument::focusRightEdit()
{
  rightSelector_->setFocus();
  recompare();
}
