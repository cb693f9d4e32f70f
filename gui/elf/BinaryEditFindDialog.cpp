#include "BinaryEditFindDialog.h"

#include "BaseValidator.h"
#include "BinaryEdit.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <climits>

namespace
{
std::function<void(const QString &, const QString &)> &handler()
{
  static std::function<void(const QString &, const QString &)> h;
  return h;
}
}

void BinaryEditFindDialog::setWarningHandler(std::function<void(const QString &, const QString &)> h)
{
  handler() = std::move(h);
}

BinaryEditFindDialog::BinaryEditFindDialog(BinaryEdit *editor, QWidget *parent) : QDialog(parent), editor_(editor)
{
  setWindowTitle(QStringLiteral("Find"));
  setModal(true);
  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("text1"));
  label_ = new QLabel(QStringLiteral("&Value : 0x"));
  label_->setObjectName(QStringLiteral("m_lable1"));
  label_->setBuddy(field_);
  auto *group = new QGroupBox(QStringLiteral("Search for"));
  group->setObjectName(QStringLiteral("SearchInWhat"));
  text_ = new QRadioButton(QStringLiteral("&Text String"));
  text_->setObjectName(QStringLiteral("radioTextSearch"));
  hex_ = new QRadioButton(QStringLiteral("&Hex Value"));
  hex_->setObjectName(QStringLiteral("radioHexSearch"));
  hex_->setChecked(true);
  auto *radios = new QHBoxLayout(group);
  radios->addWidget(text_);
  radios->addWidget(hex_);
  auto *find = new QPushButton(QStringLiteral("Find next"));
  find->setObjectName(QStringLiteral("findNext"));
  find->setDefault(true);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  auto *top = new QHBoxLayout;
  top->addWidget(label_);
  top->addWidget(field_, 1);
  top->addWidget(find);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(group, 1);
  bottom->addWidget(cancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
  setFixedSize(sizeHint().expandedTo(QSize(300, 75)));
  field_->setValidator(new BaseValidator(INT_MIN, INT_MAX, 16, field_));
  connect(text_, &QRadioButton::clicked, this, &BinaryEditFindDialog::upDateSearchType);
  connect(hex_, &QRadioButton::clicked, this, &BinaryEditFindDialog::upDateSearchType);
  connect(find, &QPushButton::clicked, this, &BinaryEditFindDialog::findNext);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), this, [this] {
    text_->setChecked(true);
    upDateSearchType();
  });
  new QShortcut(QKeySequence(Qt::ALT | Qt::Key_H), this, [this] {
    hex_->setChecked(true);
    upDateSearchType();
  });
}

void BinaryEditFindDialog::upDateSearchType()
{
  field_->clear();
  if (hex_->isChecked()) {
    label_->setText(QStringLiteral("&Value : 0x"));
    field_->setValidator(new BaseValidator(INT_MIN, INT_MAX, 16, field_));
  } else {
    label_->setText(QStringLiteral("&Value :   "));
    field_->setValidator(nullptr);
  }
}

void BinaryEditFindDialog::warn(const QString &text)
{
  if (handler())
    handler()(QStringLiteral("Input Warning"), text);
  else
    TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Input Warning"),
                        QStringLiteral("Input Warning"), text, TolmDialog::Ok);
}

void BinaryEditFindDialog::findNext()
{
  QString text = field_->text();
  if (text_->isChecked()) {
    if (text.isEmpty())
      return;
    if (text.size() == 1)
      editor_->findNextValue(text[0].unicode() > 255 ? 0u : unsigned(text[0].unicode()));
    else
      editor_->findNextValue(text);
    return;
  }
  text.remove(QLatin1Char(' '));
  if (text.isEmpty())
    return;
  bool ok = false;
  if (text.size() <= 2) {
    const unsigned v = text.toUInt(&ok, 16);
    if (!ok) {
      field_->clear();
      warn(QStringLiteral("Invalid argument."));
      return;
    }
    editor_->findNextValue(v);
    return;
  }
  if (text.size() % 2) {
    warn(QStringLiteral("Please enter an even length argument."));
    return;
  }
  QString bytes;
  for (int i = 0; i < text.size(); i += 2) {
    const unsigned v = text.mid(i, 2).toUInt(&ok, 16);
    if (!ok) {
      field_->clear();
      warn(QStringLiteral("Invalid argument."));
      return;
    }
    bytes += QChar(ushort(v));
  }
  editor_->findNextValue(bytes);
}
