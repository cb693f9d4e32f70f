/*
 * Builds property definitions from code, from the installed StringProvider or from an XML element,
 * and converts between types, texts and enumeration lists. Each constructor sets the name and type
 * first and then fills in the rest, so a source that is absent still leaves a usable definition
 * with the member defaults. Default values are kept as text whatever the type, which is why
 * numbers and colours are formatted here.
 */
#include "PropertyClass.h"

#include "StringProvider.h"
#include "XMLElement.h"

namespace {

// The index is the Type value, so the order must follow the enum. BuildCommand (16) and
// SerialPortName (17) lie past the end and get no name.
const char *const typeNames[] = {
  "Boolean", "Integer", "IntegerHex", "IntegerRange", "String", "FileName",
  "ProjFileName", "StringList", "DirPath", "DirPathList", "Enumeration", "Color",
  "Font", "FixedPitchFont", "Custom", "JavaScript"};
const int typeNameCount = int(sizeof typeNames / sizeof typeNames[0]);

int decimal(const QString &text)
{
  // Text that is empty, malformed or too large for an int gives 0.
  bool ok = false;
  int value = text.toInt(&ok, 10);
  return ok ? value : 0;
}

QString attributeText(const XMLElement *element, const char *name)
{
  // An absent attribute gives the null text, a present but empty one an empty text that is not
  // null.
  const char *value = element->attribute(name);
  return value ? QString::fromUtf8(value) : QString();
}

QString twoHex(int component)
{
  // Only the low eight bits count, so each component takes exactly two digits: 10 gives "0a" and
  // 256 gives "00".
  return QString::number(unsigned(component) & 0xffu, 16).rightJustified(2, QLatin1Char('0'));
}

} // namespace

void PropertyClass::initialise(const QString &name, int type)
{
  name_ = name;
  type_ = type;
}

void PropertyClass::describe(const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription)
{
  page_ = page;
  // Goes through the setter so that the group is shortened in the same way for every caller.
  setGroup(group);
  shortDescription_ = shortDescription;
  longDescription_ = longDescription;
}

PropertyClass::PropertyClass(const QString &name, int type, const QString &page,
                             const QString &group, const QString &shortDescription,
                             const QString &longDescription, const QString &defaultValue,
                             int order)
{
  initialise(name, type);
  describe(page, group, shortDescription, longDescription);
  // The test is for null, so a Boolean given an empty but non-null default keeps it.
  defaultValue_ = (type == Boolean && defaultValue.isNull()) ? QStringLiteral("No") : defaultValue;
  order_ = order;
}

PropertyClass::PropertyClass(const QString &name, int type, int minimum, int maximum,
                             const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription,
                             int defaultValue, int order)
{
  initialise(name, type);
  minimum_ = minimum;
  maximum_ = maximum;
  describe(page, group, shortDescription, longDescription);
  // With a maximum of 255, a default of 10 is stored as "0x0a" for IntegerHex and as "10"
  // otherwise.
  defaultValue_ = type == IntegerHex ? hexText(defaultValue, maximum)
                                     : QString::number(defaultValue);
  order_ = order;
}

PropertyClass::PropertyClass(const QString &name, const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription,
                             PropertyColor defaultColor, int order)
{
  initialise(name, Color);
  describe(page, group, shortDescription, longDescription);
  // Red 255, green 128 and blue 0 give "#ff8000".
  defaultValue_ = QLatin1Char('#') + twoHex(defaultColor.red) + twoHex(defaultColor.green) +
                  twoHex(defaultColor.blue);
  order_ = order;
}

PropertyClass::PropertyClass(const QString &name, int type, const QStringList &enumerates,
                             const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription,
                             const QString &defaultValue, int order)
{
  initialise(name, type);
  setEnumerates(enumerates);
  describe(page, group, shortDescription, longDescription);
  defaultValue_ = defaultValue;
  order_ = order;
}

PropertyClass::PropertyClass(const QString &name, const QString &page, const QString &group,
                             const QString &shortDescription, const QString &longDescription,
                             bool defaultValue, int order)
{
  initialise(name, Boolean);
  describe(page, group, shortDescription, longDescription);
  defaultValue_ = defaultValue ? QStringLiteral("Yes") : QStringLiteral("No");
  // The list is stored here, so searchText includes "No" and "Yes" for this form, unlike a Boolean
  // that relies on the fallback in enumerates().
  enumerates_ = QStringList{QStringLiteral("No"), QStringLiteral("Yes")};
  order_ = order;
}

PropertyClass::PropertyClass(const QString &key, int type, int order)
{
  // The key serves both as the property's name and as the prefix of its texts.
  initialise(key, type);
  order_ = order;
  readFromProvider(key, true);
}

PropertyClass::PropertyClass(const QString &key, int type, int minimum, int maximum, int order)
{
  initialise(key, type);
  order_ = order;
  minimum_ = minimum;
  maximum_ = maximum;
  // Passing false keeps the range set above from being overwritten.
  readFromProvider(key, false);
}

void PropertyClass::readFromProvider(const QString &key, bool readRange)
{
  // Without a provider the definition keeps its name, type, order and any range given, and its
  // texts stay null.
  const StringProvider *provider = StringProvider::instance();
  if (!provider)
    return;
  page_ = provider->text(key + QStringLiteral(".page"));
  setGroup(provider->text(key + QStringLiteral(".group")));
  shortDescription_ = provider->text(key + QStringLiteral(".short"));
  longDescription_ = provider->text(key + QStringLiteral(".long"));
  defaultValue_ = provider->text(key + QStringLiteral(".default"));
  // The items are stored as they come, without the "~~" splitting of setEnumerates, and empty
  // items are dropped.
  enumerates_ = provider->text(key + QStringLiteral(".enumerates"))
                    .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  suffix_ = provider->text(key + QStringLiteral(".suffix"));
  if (readRange) {
    minimum_ = decimal(provider->text(key + QStringLiteral(".minimum")));
    maximum_ = decimal(provider->text(key + QStringLiteral(".maximum")));
  }
}

PropertyClass::PropertyClass(const XMLElement *element)
{
  if (!element)
    return;
  name_ = attributeText(element, "name");
  int type = typeFromName(attributeText(element, "type"));
  // An unknown or missing type name falls back to Boolean.
  type_ = type < 0 ? Boolean : type;
  group_ = attributeText(element, "group");
  shortDescription_ = attributeText(element, "short");
  longDescription_ = attributeText(element, "long");
  // The optional attributes are tested first so that an absent one leaves the member's initial
  // value alone.
  if (element->hasAttribute("default"))
    defaultValue_ = attributeText(element, "default");
  if (element->hasAttribute("minimum"))
    minimum_ = decimal(attributeText(element, "minimum"));
  if (element->hasAttribute("maximum"))
    maximum_ = decimal(attributeText(element, "maximum"));
  if (element->hasAttribute("enumeration"))
    setEnumerates(attributeText(element, "enumeration").split(QLatin1Char(';'), Qt::SkipEmptyParts));
  if (element->hasAttribute("specialvalue"))
    specialValue_ = attributeText(element, "specialvalue");
  if (element->hasAttribute("order"))
    order_ = decimal(attributeText(element, "order"));
  // The group was stored raw above and is shortened here.
  group_ = normaliseGroup(group_);
}

PropertyClass::PropertyClass(const PropertyClass &other) = default;

PropertyClass::~PropertyClass() = default;

QString PropertyClass::description() const
{
  return longDescription_;
}

QStringList PropertyClass::enumerates() const
{
  if (type_ == Boolean && enumerates_.isEmpty())
    return QStringList{QStringLiteral("No"), QStringLiteral("Yes")};
  return enumerates_;
}

void PropertyClass::setGroup(const QString &group)
{
  group_ = normaliseGroup(group);
}

QString PropertyClass::normaliseGroup(const QString &group)
{
  // " Options" is looked for first, and " Settings" only when it is absent. The leading blank is
  // part of the match: "Compiler Options" becomes "Compiler", while "Options" alone stays whole.
  int at = group.indexOf(QLatin1String(" Options"));
  if (at < 0)
    at = group.indexOf(QLatin1String(" Settings"));
  return at < 0 ? group : group.left(at);
}

void PropertyClass::setEnumerates(const QStringList &items)
{
  // Both lists are cleared together so that labels of an earlier enumeration cannot survive.
  enumerates_.clear();
  enumerationLabels_.clear();
  if (items.isEmpty())
    return;
  const QString separator = QStringLiteral("~~");
  // The first item alone decides for the whole list; later items holding "~~" stay whole if it has
  // none.
  if (!items.first().contains(separator)) {
    enumerates_ = items;
    return;
  }
  for (const QString &item : items) {
    int at = item.indexOf(separator);
    if (at < 0) {
      enumerates_.append(item);
      // A null label keeps the two lists the same length, so an index into one fits the other.
      enumerationLabels_.append(QString());
      continue;
    }
    enumerates_.append(item.left(at));
    int labelStart = at + separator.size();
    // A second "~~" ends the label and the rest is dropped: "1~~One~~x" gives the value "1" and
    // the label "One".
    int next = item.indexOf(separator, labelStart);
    enumerationLabels_.append(next < 0 ? item.mid(labelStart) : item.mid(labelStart, next - labelStart));
  }
}

QString PropertyClass::typeName() const
{
  return typeName(type_);
}

QString PropertyClass::typeName(int type)
{
  if (type < 0 || type >= typeNameCount)
    return QStringLiteral("Unknown");
  return QString::fromLatin1(typeNames[type]);
}

int PropertyClass::typeFromName(const QString &name)
{
  for (int i = 0; i < typeNameCount; ++i)
    if (name == QLatin1String(typeNames[i]))
      return i;
  return -1;
}

QString PropertyClass::searchText() const
{
  // description() is virtual, so a text computed by a subclass is searched too.
  QString text = shortDescription_ + QLatin1Char(' ') + description();
  if (!enumerates_.isEmpty())
    text += QLatin1Char(' ') + enumerates_.join(QLatin1Char(' '));
  return text.toLower();
}

QString PropertyClass::hexText(int value, int maximum)
{
  // As unsigned, a negative maximum needs all 8 digits. For 255 the loop stops at 2, since 255 >>
  // 8 is 0. The bound of 8 also keeps the shift below 32 bits.
  unsigned limit = unsigned(maximum);
  int digits = 1;
  while (digits < 8 && (limit >> (4 * digits)) != 0)
    ++digits;
  // Padding never cuts: with a maximum of 255, the value 4096 still gives "0x1000".
  return QStringLiteral("0x") +
         QString::number(unsigned(value), 16).rightJustified(digits, QLatin1Char('0'));
}
