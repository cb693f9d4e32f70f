#pragma once
// The rich-text descriptions shown beside a property grid: what the
// selected property is, where its value comes from and the name it is
// saved under.  Every text that comes from outside (descriptions read from
// XML files and packages, values, node names) is escaped, so it shows as
// written and can't add markup or links of its own.

#include <QString>

class PropertyValue;

class PropertyDescriptions
{
public:
  // The Properties window's description of a value (null: no property row).
  static QString propertiesWindowText(const PropertyValue *value);
  // The project properties dialog's description.
  static QString listDialogText(const PropertyValue *value);
  // One line per place other than the value's own from which it inherits.
  static QString inheritanceText(const PropertyValue *value);
  // The short label of the properties chooser and of an options page.
  static QString shortText(const PropertyValue *value);
  // Outside text made safe for rich text, line ends kept as breaks.
  static QString escaped(const QString &text);
};
