#include "BinaryEditPasteDialog.h"

#include "TolmLineEdit.h"

#include <QPushButton>
#include <QVBoxLayout>

BinaryEditPasteDialog::BinaryEditPasteDialog(const QStringList &formats, QString *chosen, QWidget *parent)
  : QDialog(parent), chosen_(chosen)
{
  setWindowTitle(QStringLiteral("Paste"));
  combo_ = new TolmComboBox(this);
  combo_->setObjectName(QStringLiteral("combo1"));
  combo_->addItems(formats);
  auto *ok = new QPushButton(QStringLiteral("OK"));
  ok->setDefault(true);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(combo_);
  layout->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &BinaryEditPasteDialog::selectedType);
}

void BinaryEditPasteDialog::selectedType()
{
  if (chosen_)
    *chosen_ = combo_->currentText();
  accept();
}
