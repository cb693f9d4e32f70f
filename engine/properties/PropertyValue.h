#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class PropertyClass;
class QObject;

// The value of one property, bound to its definition.  Every value is held
// as text; the typed reads and writes convert by fixed rules so that the
// same text reads back alike in every store.  Subclasses decide where the
// text lives.
class PropertyValue
{
public:
  // Read-only from the class, not list-owned, valid.
  explicit PropertyValue(const PropertyClass *propertyClass);
  // Read-only, not list-owned, not valid until setPropertyClass binds it.
  PropertyValue();
  PropertyValue(const PropertyValue &) = delete;
  PropertyValue &operator=(const PropertyValue &) = delete;
  virtual ~PropertyValue();

  virtual PropertyValue *clone() const = 0;
  virtual bool isReadOnly() const;
  // True when the value is not set at this level; the base answers true.
  virtual bool isInherited() const;
  virtual QString description() const;
  virtual void setPropertyValue(const QString &text) = 0;
  virtual QString propertyValue() const = 0;

  // What the rest of the system calls to write and read any value.
  void setValue(const QString &text) { setPropertyValue(text); }
  void setValue(const char *text) { setPropertyValue(QString::fromUtf8(text)); }
  QString valueText() const { return propertyValue(); }

  const PropertyClass *propertyClass() const { return propertyClass_; }
  // Binds a class (a null class does nothing): takes its read-only flag,
  // stores its default and makes the value valid.
  void setPropertyClass(const PropertyClass *propertyClass);
  void setReadOnly(bool on) { readOnly_ = on; }
  bool isListOwned() const { return listOwned_; }
  void setListOwned(bool on) { listOwned_ = on; }
  bool isValid() const { return valid_; }

  // The text (or the default when empty) as a number: the position in the
  // enumeration for Boolean and Enumeration, else an integer literal
  // (0x.. hex, 0.. octal); 0 when it is none.
  int intValue() const;
  // Typed writes; a write that doesn't fit the type warns and stores
  // nothing.
  void setValue(int value);
  void setValue(bool value);
  bool toBool() const;
  void toggle();
  // The text (or the default when empty) split by the string-list rule.
  QStringList stringListValue(bool allowEmpty = false) const;
  void setStringList(const QStringList &items);
  // "left,top,width,height".
  void setRect(const QRect &rect);
  QRect rectValue(const QRect &fallback = QRect()) const;
  // The font description text (the text, else the default, else the
  // fallback); the window layer turns it into a font.
  QString fontValue(const QString &fallbackDescription) const;
  void setFontValue(const QString &description);
  void resetToDefault();
  bool isDefault() const;
  QString lowerValueText() const { return propertyValue().toLower(); }
  // The text the property grid shows: thousands-grouped integers with the
  // suffix, or the special value for 0.
  QString displayText() const;

  // The menu action group the window layer makes on demand for Boolean and
  // Enumeration values; owned by the value once set.
  QObject *actionGroup() const { return actionGroup_; }
  void setActionGroup(QObject *group);
  // Tells the action group (when there is one) that the text changed, so
  // the window layer can switch on the matching action.  The window layer
  // installs the function that does it.
  typedef void (*ActionGroupNotifier)(QObject *group, const QString &text);
  static void setActionGroupNotifier(ActionGroupNotifier notifier);
  void notifyActionGroup(const QString &text) const;

protected:
  // The text to read typed values from: the text, or the class default when
  // the text is empty.
  QString textOrDefault() const;

private:
  bool readOnly_;
  bool listOwned_ = false;
  bool valid_;
  const PropertyClass *propertyClass_;
  QObject *actionGroup_ = nullptr;
};
