/*
 * Converts between the text a property value holds and the types callers want. Typed reads go
 * through textOrDefault, so empty text reads as the class default, while typed writes build a text
 * and pass it to the virtual setPropertyValue, where a subclass stores it. The class's type and
 * enumerates decide how numbers and Booleans are spelled. One notifier function is shared by all
 * values, whereas each value owns its own action group.
 */
#include "PropertyValue.h"

#include "PropertyClass.h"
#include "StringListText.h"

#include <QObject>
#include <QtGlobal>

namespace {

// An integer literal: optional sign, then "0x"/"0X" hex, a leading "0"
// octal, else decimal.  Decimal and octal must fit 32-bit signed; hex
// literals up to 0xffffffff are taken as 32-bit patterns, so that the
// IntegerHex text of a negative number reads back as that number.
bool parseIntegerLiteral(const QString &input, int &result)
{
  QString text = input.trimmed();
  int at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
    negative = text[at] == QLatin1Char('-');
    ++at;
  }
  int base = 10;
  // The hex test comes first because "0x1F" also starts with "0". A lone "0" has no following
  // character and stays decimal; "010" is octal and gives 8; "0x" leaves no digits and fails
  // below.
  if (at + 1 < text.size() && text[at] == QLatin1Char('0') &&
      (text[at + 1] == QLatin1Char('x') || text[at + 1] == QLatin1Char('X'))) {
    base = 16;
    at += 2;
  } else if (at + 1 < text.size() && text[at] == QLatin1Char('0')) {
    base = 8;
    ++at;
  }
  if (at >= text.size())
    return false;
  quint64 magnitude = 0;
  for (; at < text.size(); ++at) {
    int digit = -1;
    ushort c = text[at].unicode();
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    // Refuses digits outside the base, such as the 8 in "08", and any trailing character.
    if (digit < 0 || digit >= base)
      return false;
    magnitude = magnitude * unsigned(base) + unsigned(digit);
    // Checking after each digit keeps the magnitude within 32 bits, so the next multiplication
    // can't overflow 64 bits however long the text is.
    if (magnitude > 0xffffffffull)
      return false;
  }
  // "0xffffffff" gives -1 through the bit pattern. With a minus sign the magnitude is a real
  // number, so "-0x80000000" is the lowest one accepted.
  if (base == 16) {
    if (negative) {
      if (magnitude > 0x80000000ull)
        return false;
      result = int(-qint64(magnitude));
    } else {
      result = int(quint32(magnitude));
    }
    return true;
  }
  // The sign is applied in 64 bits, so "-2147483648" is accepted and "2147483648" refused. The
  // result is left untouched on failure.
  qint64 value = negative ? -qint64(magnitude) : qint64(magnitude);
  if (value < qint64(INT32_MIN) || value > qint64(INT32_MAX))
    return false;
  result = int(value);
  return true;
}

// Decimal text with "," between groups of three digits.
QString thousands(int value)
{
  // Widening first lets the lowest int have an absolute value. The sign is added last so that it
  // isn't counted as a digit: -1234567 becomes "1234,567", then "1,234,567", then "-1,234,567".
  QString digits = QString::number(qAbs(qint64(value)));
  for (int at = digits.size() - 3; at > 0; at -= 3)
    digits.insert(at, QLatin1Char(','));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

PropertyValue::ActionGroupNotifier actionGroupNotifier = nullptr;

bool isIntegerType(int type)
{
  return type == PropertyClass::Integer || type == PropertyClass::IntegerHex ||
         type == PropertyClass::IntegerRange;
}

} // namespace

PropertyValue::PropertyValue(const PropertyClass *propertyClass)
  : readOnly_(propertyClass ? propertyClass->isReadOnly() : true),
    valid_(propertyClass != nullptr),
    propertyClass_(propertyClass)
{
}

PropertyValue::PropertyValue() : readOnly_(true), valid_(false), propertyClass_(nullptr)
{
}

PropertyValue::~PropertyValue()
{
  delete actionGroup_;
}

bool PropertyValue::isReadOnly() const
{
  return readOnly_;
}

bool PropertyValue::isInherited() const
{
  return true;
}

QString PropertyValue::description() const
{
  return propertyClass_ ? propertyClass_->description() : QString();
}

void PropertyValue::setPropertyClass(const PropertyClass *propertyClass)
{
  // The class is bound before the default is stored, so an overriding setPropertyValue already
  // sees the new class. Any earlier text and read-only setting are replaced.
  if (!propertyClass)
    return;
  propertyClass_ = propertyClass;
  readOnly_ = propertyClass->isReadOnly();
  setPropertyValue(propertyClass->defaultValue());
  valid_ = true;
}

void PropertyValue::setActionGroup(QObject *group)
{
  // Setting the same group again must not reach the delete, which would leave the value holding a
  // destroyed object.
  if (group == actionGroup_)
    return;
  delete actionGroup_;
  actionGroup_ = group;
}

void PropertyValue::setActionGroupNotifier(ActionGroupNotifier notifier)
{
  actionGroupNotifier = notifier;
}

void PropertyValue::notifyActionGroup(const QString &text) const
{
  if (actionGroup_ && actionGroupNotifier)
    actionGroupNotifier(actionGroup_, text);
}

QString PropertyValue::textOrDefault() const
{
  QString text = propertyValue();
  if (text.isEmpty() && propertyClass_)
    text = propertyClass_->defaultValue();
  return text;
}

int PropertyValue::intValue() const
{
  if (!propertyClass_)
    return 0;
  QString text = textOrDefault();
  int type = propertyClass_->type();
  // Text that isn't among the enumerates gives 0, the same answer as the first entry.
  if (type == PropertyClass::Boolean || type == PropertyClass::Enumeration) {
    int at = propertyClass_->enumerates().indexOf(text);
    return at < 0 ? 0 : at;
  }
  int value = 0;
  return parseIntegerLiteral(text, value) ? value : 0;
}

void PropertyValue::setValue(int value)
{
  if (!propertyClass_) {
    qWarning("PropertyValue::setValue(int): Setting a property value that has no class");
    return;
  }
  int type = propertyClass_->type();
  if (type == PropertyClass::Boolean || type == PropertyClass::Enumeration) {
    QStringList values = propertyClass_->enumerates();
    if (value >= 0 && value < values.size()) {
      setPropertyValue(values.at(value));
    } else {
      // Keep the old text: an empty text would read back as the default and
      // silently turn a bad write into a different setting.
      qWarning("PropertyValue::setValue(int): Setting an enumeration to a value which isn't in its enumerates");
      qWarning("%s", qPrintable(QStringLiteral("--- setting %1 to %2")
                                     .arg(propertyClass_->name())
                                     .arg(value)));
    }
  } else if (type == PropertyClass::IntegerHex) {
    setPropertyValue(PropertyClass::hexText(value, propertyClass_->maximum()));
  } else if (type == PropertyClass::Integer || type == PropertyClass::IntegerRange) {
    setPropertyValue(QString::number(value));
  } else {
    qWarning("PropertyValue::setValue(int): Setting a non-integer property");
  }
}

void PropertyValue::setValue(bool value)
{
  // A mismatch only warns here; the int overload then decides by type what is stored. For a
  // Boolean, false and true pick enumerates 0 and 1, so the stored text uses the class's own
  // spelling.
  if (propertyClass_ && propertyClass_->type() != PropertyClass::Boolean)
    qWarning("PropertyValue::setValue(int): Setting a non-Boolean property");
  setValue(value ? 1 : 0);
}

bool PropertyValue::toBool() const
{
  if (!propertyClass_)
    return false;
  QString text = textOrDefault();
  // The position decides first, so with enumerates "Off" and "On" the text "On" is true. Other
  // spellings fall through to the fixed words, compared without regard to case, so "TRUE" and "1"
  // are true as well.
  int at = propertyClass_->enumerates().indexOf(text);
  if (at == 0)
    return false;
  if (at == 1)
    return true;
  QString lower = text.toLower();
  return lower == QLatin1String("true") || lower == QLatin1String("yes") ||
         lower == QLatin1String("1");
}

void PropertyValue::toggle()
{
  setValue(!toBool());
}

QStringList PropertyValue::stringListValue(bool allowEmpty) const
{
  return splitPropertyStringList(textOrDefault(), allowEmpty);
}

void PropertyValue::setStringList(const QStringList &items)
{
  setPropertyValue(joinStringList(items));
}

void PropertyValue::setRect(const QRect &rect)
{
  // QRect's right and bottom are the last column and row inside it, hence the + 1: left 10 and
  // right 19 store a width of 10, which rectValue passes back as a width.
  setPropertyValue(QStringLiteral("%1,%2,%3,%4")
                       .arg(rect.left())
                       .arg(rect.top())
                       .arg(rect.right() - rect.left() + 1)
                       .arg(rect.bottom() - rect.top() + 1));
}

QRect PropertyValue::rectValue(const QRect &fallback) const
{
  QStringList parts = textOrDefault().split(QLatin1Char(','));
  // All four parts must be plain decimal numbers; blanks around them are allowed. One bad part
  // rejects the whole text, and hex is refused here although intValue reads it.
  if (parts.size() != 4)
    return fallback;
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    numbers[i] = parts.at(i).trimmed().toInt(&ok, 10);
    if (!ok)
      return fallback;
  }
  return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QString PropertyValue::fontValue(const QString &fallbackDescription) const
{
  QString text = textOrDefault();
  return text.isEmpty() ? fallbackDescription : text;
}

void PropertyValue::setFontValue(const QString &description)
{
  setPropertyValue(description);
}

void PropertyValue::resetToDefault()
{
  // Writes the default out as text instead of clearing the value.
  setPropertyValue(propertyClass_ ? propertyClass_->defaultValue() : QString());
}

bool PropertyValue::isDefault() const
{
  // Compares the raw text, so an empty text doesn't count as default when the class has a
  // non-empty one, even though typed reads give the same result.
  return propertyValue() == (propertyClass_ ? propertyClass_->defaultValue() : QString());
}

QString PropertyValue::displayText() const
{
  QString text = propertyValue();
  if (!propertyClass_)
    return text;
  int type = propertyClass_->type();
  // The number comes from intValue, so an empty text shows the default: 1500 with suffix "ms"
  // gives "1,500 ms". IntegerHex keeps its stored text.
  if (type == PropertyClass::Integer || type == PropertyClass::IntegerRange) {
    text = thousands(intValue());
    if (!propertyClass_->suffix().isEmpty())
      text += QLatin1Char(' ') + propertyClass_->suffix();
  }
  // Comes last because the special value replaces the whole text, suffix included. Text that can't
  // be parsed also counts as 0 here.
  if (isIntegerType(type) && intValue() == 0 && !propertyClass_->specialValue().isEmpty())
    text = propertyClass_->specialValue();
  return text;
}
