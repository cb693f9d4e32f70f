#include "BinaryEditGotoDialog.h"

#include "BinaryEdit.h"
#include "SpinBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

BinaryEditGotoDialog::BinaryEditGotoDialog(BinaryEdit *editor, unsigned lastOffset, unsigned lines, QWidget *parent)
  : QDialog(parent), editor_(editor), lastOffset_(lastOffset), lines_(lines)
{
  setWindowTitle(QStringLiteral("Go To"));
  spin_ = new SpinBox(16);
  spin_->setObjectName(QStringLiteral("spin"));
  spin_->setMinimumWidth(40);
  auto *label = new QLabel(QStringLiteral("&Go to:"));
  label->setObjectName(QStringLiteral("m_lable1"));
  label->setBuddy(spin_);
  auto *group = new QGroupBox(QStringLiteral("Go to"));
  group->setObjectName(QStringLiteral("Goto"));
  address_ = new QRadioButton(QStringLiteral("&Address"));
  address_->setObjectName(QStringLiteral("radioAddresses"));
  address_->setChecked(true);
  line_ = new QRadioButton(QStringLiteral("&Line"));
  line_->setObjectName(QStringLiteral("radioLines"));
  auto *radios = new QHBoxLayout(group);
  radios->addWidget(address_);
  radios->addWidget(line_);
  auto *go = new QPushButton(QStringLiteral("Go"));
  go->setDefault(true);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  auto *top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(spin_, 1);
  top->addWidget(go);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(group, 1);
  bottom->addWidget(cancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
  setFixedWidth(300);
  setMinimumHeight(20);
  setMaximumHeight(std::max(100, sizeHint().height()));
  connect(address_, &QRadioButton::clicked, this, &BinaryEditGotoDialog::upDateSearchType);
  connect(line_, &QRadioButton::clicked, this, &BinaryEditGotoDialog::upDateSearchType);
  connect(go, &QPushButton::clicked, this, &BinaryEditGotoDialog::gotoValue);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  new QShortcut(QKeySequence(Qt::ALT | Qt::Key_A), this, [this] {
    address_->setChecked(true);
    upDateSearchType();
  });
  new QShortcut(QKeySequence(Qt::ALT | Qt::Key_L), this, [this] {
    line_->setChecked(true);
    upDateSearchType();
  });
  upDateSearchType();
}

void BinaryEditGotoDialog::upDateSearchType()
{
  if (address_->isChecked()) {
    spin_->setBase(16);
    spin_->setPrefix(QStringLiteral("0x"));
    spin_->setRange(0, int(lastOffset_));
  } else {
    spin_->setBase(10);
    spin_->setPrefix(QString());
    spin_->setRange(1, int(std::max(1u, lines_)));
  }
}

void BinaryEditGotoDialog::gotoValue()
{
  if (address_->isChecked())
    editor_->findAddress(unsigned(spin_->value()));
  else
    editor_->setTopLine(spin_->value() - 1);
}
