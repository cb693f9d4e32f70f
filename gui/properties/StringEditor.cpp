#include "StringEditor.h"

#include "PropertyValue.h"
#include "TolmLineEdit.h"

#include <QGridLayout>
#include <QLabel>

StringEditor::StringEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : StringEditor(value, parent, name, true)
{
  setUp(true);
}

StringEditor::StringEditor(PropertyValue *value, QWidget *parent, const QString &name, bool withLabel)
    : PropertyEditor(value, parent, name), withLabel_(withLabel)
{
}

void StringEditor::addWidgets(QGridLayout *grid, int row)
{
  if (withLabel_)
    grid->addWidget(new QLabel(labelText(), mainFrame()), row, 0);
  edit_ = new TolmLineEdit(mainFrame(), QStringLiteral("property-edit:flat"));
  edit_->setMinimumWidth(300);
  if (value())
    edit_->setText(value()->valueText());
  grid->addWidget(edit_, row, 1);
  edit_->setFocus();
}

QString StringEditor::result(bool)
{
  return edit_->text();
}
