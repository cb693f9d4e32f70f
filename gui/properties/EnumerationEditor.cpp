#include "EnumerationEditor.h"

#include "PropertyClass.h"
#include "PropertyValue.h"
#include "TolmLineEdit.h"

#include <QGridLayout>
#include <QLabel>

EnumerationEditor::EnumerationEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : PropertyEditor(value, parent, name)
{
  setUp(false);
}

void EnumerationEditor::addWidgets(QGridLayout *grid, int row)
{
  grid->addWidget(new QLabel(labelText(), mainFrame()), row, 0);
  const PropertyClass *c = value() ? value()->propertyClass() : nullptr;
  combo_ = new TolmComboBox(c && c->isEditable(), mainFrame(), QStringLiteral("enumeration-combo:flat"));
  combo_->setMinimumWidth(130);
  if (c)
    combo_->addItems(c->enumerates());
  if (value())
    combo_->setCurrentIndex(value()->intValue());
  grid->addWidget(combo_, row, 1);
  combo_->setFocus();
}

QString EnumerationEditor::result(bool)
{
  return combo_->currentText();
}

QString EnumerationEditor::refusal()
{
  const PropertyClass *c = value() ? value()->propertyClass() : nullptr;
  if (!c || c->isEditable() || c->enumerates().contains(combo_->currentText()))
    return QString();
  return QStringLiteral("\"%1\" is not one of the values of %2.").arg(combo_->currentText(), c->shortDescription());
}
