#pragma once

#include "PropertyClass.h"

class XMLElement;

// An Enumeration defined by one "group" element of a property-groups file:
// each "groupEntry" child is one value ('name~~family' when it has a
// family).  It keeps its group element, which the file's document owns.
class PropertyValueGroupClass : public PropertyClass
{
public:
  explicit PropertyValueGroupClass(const XMLElement *group);
  ~PropertyValueGroupClass() override;

  const XMLElement *groupElement() const { return group_; }
  // The first "groupEntry" child whose "name" equals the entry name, or null.
  const XMLElement *findGroupEntry(const QString &entryName) const;

  // The child elements of a node, in order.  Text and comments between
  // them are skipped over, never taken as the end of the list.
  static QList<const XMLElement *> childElements(const XMLElement *parent);
  // The attribute's text (UTF-8), empty when absent.
  static QString attributeText(const XMLElement *element, const char *name);

private:
  const XMLElement *group_;
};
