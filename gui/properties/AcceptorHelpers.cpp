#include "AcceptorHelpers.h"

#include "PropertyClass.h"
#include "PropertyDescriptions.h"
#include "PropertyValue.h"

#include <QWidget>

void describe(QWidget *widget, const PropertyValue *value)
{
  if (widget && value && value->propertyClass() && !value->propertyClass()->description().isEmpty())
    widget->setWhatsThis(PropertyDescriptions::safeRichText(value->propertyClass()->description()));
}
