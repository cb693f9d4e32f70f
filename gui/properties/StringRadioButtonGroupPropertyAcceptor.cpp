#include "StringRadioButtonGroupPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyClass.h"
#include "PropertyValue.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

StringRadioButtonGroupPropertyAcceptor::StringRadioButtonGroupPropertyAcceptor(QWidget *parent,
                                                                               PropertyValue *value, bool vertical)
    : QGroupBox(parent), PropertyAcceptorInterface(value), group_(new QButtonGroup(this))
{
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (c)
    setTitle(c->shortDescription());
  auto *layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
  if (c)
    for (const QString &text : c->enumerates()) {
      auto *button = new QRadioButton(text, this);
      group_->addButton(button);
      layout->addWidget(button);
      if (text == value->valueText())
        button->setChecked(true);
    }
  describe(this, value);
}

void StringRadioButtonGroupPropertyAcceptor::apply()
{
  if (value_)
    if (QAbstractButton *checked = group_->checkedButton())
      value_->setValue(checked->text());
}
