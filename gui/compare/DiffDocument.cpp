#include "DiffDocument.h"

#include "DiffDisplayWidget.h"
#include "FileSelectorComboBox.h"
#include "ProductIdentity.h"
#include "TolmMessageBox.h"
#include "TolmLineEdit.h"

#include <QBoxLayout>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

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

namespace
{
bool readText(const QString &path, QByteArray &bytes)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  bytes = file.readAll();
  return true;
}

bool isUtf8(const QByteArray &bytes)
{
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  (void)text;
  return !decoder.hasError();
}

// UTF-8 text with a byte-order mark kept as its character (U+FEFF), so
// that a file with one never compares equal to the same text without, and
// a change kept in it leaves the mark.
QString fromUtf8KeepingMark(const QByteArray &bytes)
{
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

const char latin1Name[] = "ISO-8859-1";
} // namespace

bool DiffDocument::readTexts(const QString &leftPath, const QString &rightPath, QStringList &left,
                             QStringList &right, QString &encoding)
{
  QByteArray a, b;
  if (!readText(leftPath, a) || !readText(rightPath, b))
    return false;
  const bool utf8 = isUtf8(a) && isUtf8(b);
  encoding = utf8 ? QStringLiteral("UTF-8") : QString::fromLatin1(latin1Name);
  const QChar lineFeed = QLatin1Char('\n');
  left = (utf8 ? fromUtf8KeepingMark(a) : QString::fromLatin1(a)).split(lineFeed);
  right = (utf8 ? fromUtf8KeepingMark(b) : QString::fromLatin1(b)).split(lineFeed);
  return true;
}

void DiffDocument::refresh() { recompare(); }

void DiffDocument::recompare()
{
  const QString a = leftFileName(), b = rightFileName();
  if (a.isEmpty() || b.isEmpty())
    return;
  QStringList left, right;
  QString encoding;
  if (!readTexts(a, b, left, right, encoding))
    return;
  encoding_ = encoding;
  display_->setStatusSuffix(encoding == QLatin1String(latin1Name)
                                ? QStringLiteral(" (not UTF-8 text: compared byte for byte as %1)").arg(encoding)
                                : QString());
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
  // The lines were read with the line ends of text mode, as UTF-8 or one
  // character a byte: written back the same way, only the kept lines
  // change.  A file no longer UTF-8 since it was read as UTF-8 would be
  // changed beyond them.
  const bool latin1 = encoding_ == QLatin1String(latin1Name);
  QString failure;
  if (!latin1 && !isUtf8(before))
    failure = QStringLiteral("%1 is not UTF-8 text: the change is not kept").arg(path);
  if (failure.isEmpty()) {
    const QString end = before.contains("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QString text = lines.join(end);
    QSaveFile out(path);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly) || out.write(latin1 ? text.toLatin1() : text.toUtf8()) < 0 || !out.commit())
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
