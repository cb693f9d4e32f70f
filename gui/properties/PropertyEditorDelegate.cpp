#include "PropertyEditorDelegate.h"

#include "PropertyEditing.h"
#include "PropertyValue.h"

PropertyEditorDelegate::PropertyEditorDelegate(const PropertyValue *value, QObject *parent)
    : QObject(parent), value_(value ? value->clone() : nullptr)
{
}

PropertyEditorDelegate::~PropertyEditorDelegate() = default;

void PropertyEditorDelegate::editProperty()
{
  if (!value_)
    return;
  QString text;
  bool accepted = false;
  PropertyEditing::editPropertyValue(value_.get(), text, accepted);
  if (accepted)
    value_->setValue(text);
}
