/*
 * Holds property values, at most one per definition when they are added through appendUnique, and
 * sorts them for display. Ownership is decided per value: the list deletes only those flagged as
 * list-owned when it is destroyed.
 */
#include "PropertyValueList.h"

#include "PropertyClass.h"
#include "PropertyValue.h"

#include <algorithm>

PropertyValueList::PropertyValueList() = default;

PropertyValueList::~PropertyValueList()
{
  for (PropertyValue *value : *this)
    if (value && value->isListOwned())
      delete value;
}

bool PropertyValueList::appendUnique(PropertyValue *value)
{
  if (!value || !value->propertyClass()) {
    qWarning("Bad property value in PropertyValueList::appendUnique");
    return false;
  }
  // On false the value was not taken over, so the caller still has to deal with it.
  if (findValue(value->propertyClass()))
    return false;
  append(value);
  return true;
}

PropertyValue *PropertyValueList::findValue(const PropertyClass *propertyClass) const
{
  for (PropertyValue *value : *this)
    if (value && value->propertyClass() == propertyClass)
      return value;
  return nullptr;
}

int PropertyValueList::compareItems(const PropertyValue *a, const PropertyValue *b)
{
  // A null or unbound value compares as empty text and so sorts first.
  QString left = a && a->propertyClass() ? a->propertyClass()->shortDescription() : QString();
  QString right = b && b->propertyClass() ? b->propertyClass()->shortDescription() : QString();
  return QString::compare(left, right);
}

void PropertyValueList::sortByDisplayName()
{
  // Being stable, the sort keeps values with equal names in their earlier order.
  std::stable_sort(begin(), end(), [](const PropertyValue *a, const PropertyValue *b) {
    return compareItems(a, b) < 0;
  });
}
