#pragma once
// The rich-text descriptions shown beside a property grid: what the
// selected property is, where its value comes from and the name it is
// saved under.  Names, values and node names are escaped, so they show as
// written; help texts (read from XML files and packages too) keep only
// their simple markup and can't add links, pictures or styles.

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
  // A help text with its simple markup kept (paragraphs, breaks, lists,
  // bold, italic, code) and everything else escaped: no links, pictures,
  // styles or attributes of any kind get through.
  static QString safeRichText(const QString &text);
};
