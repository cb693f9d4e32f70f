#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class XMLElement;

// A colour default, red, green and blue 0..255 each.
struct PropertyColor
{
  int red;
  int green;
  int blue;
};

// The definition of one configurable property: the key its values are stored
// under, its type, where and how it is shown, and its constraints.  Values
// (PropertyValue) point to a definition and never own it; a definition lives
// as long as whoever built it.
class PropertyClass
{
public:
  enum Type
  {
    Boolean = 0,
    Integer = 1,
    IntegerHex = 2,
    IntegerRange = 3,
    String = 4,
    FileName = 5,
    ProjFileName = 6,
    StringList = 7,
    DirPath = 8,
    DirPathList = 9,
    Enumeration = 10,
    Color = 11,
    Font = 12,
    FixedPitchFont = 13,
    Custom = 14,
    JavaScript = 15,
    // Only in definitions made in code: the command lines of build steps,
    // and serial port names.  Both have the type name "Unknown".
    BuildCommand = 16,
    SerialPortName = 17
  };

  // A Boolean with a null default text gets the default "No".
  PropertyClass(const QString &name, int type, const QString &page, const QString &group,
                const QString &shortDescription, const QString &longDescription,
                const QString &defaultValue = QString(), int order = 0);
  // For the integer types: the default number is written as decimal text, or
  // for IntegerHex as hexadecimal padded to the width the maximum needs.
  PropertyClass(const QString &name, int type, int minimum, int maximum, const QString &page,
                const QString &group, const QString &shortDescription,
                const QString &longDescription, int defaultValue, int order = 0);
  // A Color definition; the default is "#rrggbb".
  PropertyClass(const QString &name, const QString &page, const QString &group,
                const QString &shortDescription, const QString &longDescription,
                PropertyColor defaultColor, int order = 0);
  // The enumeration goes through setEnumerates ('value~~label' items split).
  PropertyClass(const QString &name, int type, const QStringList &enumerates, const QString &page,
                const QString &group, const QString &shortDescription,
                const QString &longDescription, const QString &defaultValue, int order = 0);
  // A Boolean with the values "No", "Yes" and the default "Yes" or "No".
  PropertyClass(const QString &name, const QString &page, const QString &group,
                const QString &shortDescription, const QString &longDescription,
                bool defaultValue, int order = 0);
  // Texts from the installed StringProvider under key + ".page", ".group",
  // ".short", ".long", ".default", ".enumerates", ".suffix", ".minimum" and
  // ".maximum".
  PropertyClass(const QString &key, int type, int order = 0);
  // As above, with the minimum and maximum given (their keys are not read).
  PropertyClass(const QString &key, int type, int minimum, int maximum, int order);
  // From the attributes of an XML element ("name", "type", "group", "short",
  // "long", "default", "minimum", "maximum", "enumeration", "specialvalue",
  // "order").  A null element gives an empty Boolean definition.
  explicit PropertyClass(const XMLElement *element);
  PropertyClass(const PropertyClass &other);
  PropertyClass &operator=(const PropertyClass &other) = default;
  virtual ~PropertyClass();

  // The help text; a subclass may compute it.
  virtual QString description() const;
  // The enumeration values; "No", "Yes" for a Boolean without a list.
  virtual QStringList enumerates() const;

  const QString &name() const { return name_; }
  void setName(const QString &name) { name_ = name; }
  const QString &group() const { return group_; }
  void setGroup(const QString &group);
  const QString &shortDescription() const { return shortDescription_; }
  void setShortDescription(const QString &text) { shortDescription_ = text; }
  const QString &longDescription() const { return longDescription_; }
  void setLongDescription(const QString &text) { longDescription_ = text; }
  const QString &suffix() const { return suffix_; }
  void setSuffix(const QString &suffix) { suffix_ = suffix; }
  const QString &defaultValue() const { return defaultValue_; }
  void setDefaultValue(const QString &value) { defaultValue_ = value; }
  const QString &specialValue() const { return specialValue_; }
  void setSpecialValue(const QString &value) { specialValue_ = value; }
  const QString &page() const { return page_; }
  void setPage(const QString &page) { page_ = page; }
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }
  bool isPerConfiguration() const { return perConfiguration_; }
  void setPerConfiguration(bool on) { perConfiguration_ = on; }
  int type() const { return type_; }
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  void setMinimum(int minimum) { minimum_ = minimum; }
  void setMaximum(int maximum) { maximum_ = maximum; }
  int order() const { return order_; }
  void setOrder(int order) { order_ = order; }
  bool isEditable() const { return editable_; }
  void setEditable(bool on) { editable_ = on; }
  QStringList enumerationLabels() const { return enumerationLabels_; }
  // The stored value list (without the Boolean fallback).
  const QStringList &enumerationValues() const { return enumerates_; }

  // Replaces values and labels.  When the first item holds "~~", every item
  // is split into value and label at its first "~~"; otherwise the items are
  // the values and there are no labels.
  void setEnumerates(const QStringList &items);

  // "Boolean" .. "JavaScript"; "Unknown" for any other type.
  QString typeName() const;
  static QString typeName(int type);
  // The type of a type name (exact comparison); -1 when it is none.
  static int typeFromName(const QString &name);

  // Lower-case text the property grid's filter matches: short description,
  // description and the stored enumeration values.
  QString searchText() const;

  // "0x" and the value's lower-case hex digits, zero-padded to the number of
  // digits the maximum (as unsigned 32-bit) needs.
  static QString hexText(int value, int maximum);
  // The group with " Options" (or else " Settings") and what follows removed.
  static QString normaliseGroup(const QString &group);

private:
  void initialise(const QString &name, int type);
  // Sets where the property is shown and its descriptions.
  void describe(const QString &page, const QString &group, const QString &shortDescription,
                const QString &longDescription);
  void readFromProvider(const QString &key, bool readRange);

  QString name_;
  QString group_;
  QString shortDescription_;
  QString longDescription_;
  QString suffix_;
  QString defaultValue_;
  QString specialValue_;
  QString page_;
  bool readOnly_ = false;
  bool perConfiguration_ = true;
  int type_ = Boolean;
  QStringList enumerates_;
  QStringList enumerationLabels_;
  bool editable_ = false;
  int minimum_ = 0;
  int maximum_ = 0;
  int order_ = 0;
};

// A list of definitions that does not own them.
typedef QList<PropertyClass *> PropertyClassList;
