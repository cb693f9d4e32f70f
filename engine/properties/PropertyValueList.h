#pragma once

#include <QList>

class PropertyClass;
class PropertyValue;

// The ordered values shown together in a grid or dialog, at most one per
// definition.  It deletes the values marked list-owned when destroyed.
class PropertyValueList : public QList<PropertyValue *>
{
public:
  PropertyValueList();
  PropertyValueList(const PropertyValueList &) = delete;
  PropertyValueList &operator=(const PropertyValueList &) = delete;
  ~PropertyValueList();

  // Refuses (with a warning) a null value or one without a class; keeps the
  // first value of a class.  True when the value was appended.
  bool appendUnique(PropertyValue *value);
  PropertyValue *findValue(const PropertyClass *propertyClass) const;
  // Sorts by the classes' short descriptions, character code by code.
  void sortByDisplayName();
  // The order sortByDisplayName uses: negative, 0 or positive.
  static int compareItems(const PropertyValue *a, const PropertyValue *b);
};
