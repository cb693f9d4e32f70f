/*
 * Checks how a property value turns stored text into numbers, flags, lists, rectangles and display
 * text, and back again. Values only point to their definitions, so a definition is declared before
 * the values that use it. Simple values hold their own text, project values read and write a
 * node's settings by configuration and property name, and folder values start from a node's
 * attribute. Tables of cases drive many of the conversions, with captured warnings counted beside
 * the resulting text. Later tests cover ownership by lists and of action groups, then inheritance
 * between configurations.
 */
#include "DynamicFolderPropertyValue.h"
#include "ProjectPropertyValue.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SimplePropertyValue.h"
#include "StringListText.h"
#include "TestProjectNode.h"
#include "WarningCapture.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include <memory>

namespace {

// Definitions made here are all named p, which is also the key a node stores their settings under.
// The result has to be kept in a variable that outlives the values pointing to it.
PropertyClass makeClass(int type, const QString &defaultValue = QString(),
                        const QStringList &values = QStringList())
{
  return PropertyClass(QStringLiteral("p"), type, values, QStringLiteral("Page"),
                       QStringLiteral("Group"), QStringLiteral("Short"), QStringLiteral("Long"),
                       defaultValue);
}

// An enumeration's number is the position in this list, so Low is 0, Mid is 1 and High is 2;
// expected results below depend on this order.
const QStringList threeValues{QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")};

} // namespace

TEST(PropertyValue, ConstructionFlags)
{
  PropertyClass readOnlyClass = makeClass(PropertyClass::String, QStringLiteral("d"));
  readOnlyClass.setReadOnly(true);
  TestProjectNode node;
  ProjectPropertyValue project(&readOnlyClass, QStringLiteral("Debug"), &node);
  EXPECT_TRUE(project.isReadOnly());
  EXPECT_TRUE(project.isListOwned());
  EXPECT_TRUE(project.isValid());

  PropertyClass editable = makeClass(PropertyClass::String, QStringLiteral("d"));
  SimplePropertyValue simple(&editable, QStringLiteral("x"));
  EXPECT_TRUE(simple.isReadOnly()) << "simple values are read-only";
  EXPECT_TRUE(simple.isListOwned());
  EXPECT_EQ(simple.valueText(), QStringLiteral("x"));
  EXPECT_TRUE(simple.isInherited());

  SimplePropertyValue unbound(nullptr);
  EXPECT_FALSE(unbound.isValid());
  unbound.setPropertyClass(nullptr);
  EXPECT_FALSE(unbound.isValid());
  unbound.setPropertyClass(&editable);
  EXPECT_TRUE(unbound.isValid());
  EXPECT_FALSE(unbound.isReadOnly()) << "binding takes the class's flag";
  EXPECT_EQ(unbound.valueText(), QStringLiteral("d")) << "binding stores the default";

  std::unique_ptr<PropertyValue> copy(simple.clone());
  EXPECT_EQ(copy->valueText(), QStringLiteral("x"));
  // The copy points to the same definition and not to a copy of it, so the definition has to
  // outlive the clone as well.
  EXPECT_EQ(copy->propertyClass(), &editable);
}

TEST(PropertyValue, IntegerRead)
{
  // The prefix picks the base: 0x1F is 31, and 017 is octal, 1 * 8 + 7 = 15. The whole text has to
  // be a number in that base, so 019 and 12abc give 0, as does a number outside int. IntegerHex
  // accepts 32 bits, so 0xffffffff wraps to -1, while 0x100000000 needs a 33rd bit and gives 0. An
  // empty text reads the default, here 77.
  struct Case
  {
    int type;
    const char *defaultValue;
    const char *text;
    int expected;
  } cases[] = {
    {PropertyClass::Integer, "", "42", 42},
    {PropertyClass::Integer, "", "-17", -17},
    {PropertyClass::Integer, "", "0x1F", 31},
    {PropertyClass::Integer, "", "0X10", 16},
    {PropertyClass::Integer, "", "017", 15},
    {PropertyClass::Integer, "", "0", 0},
    {PropertyClass::Integer, "", "019", 0},
    {PropertyClass::Integer, "", "abc", 0},
    {PropertyClass::Integer, "", "12abc", 0},
    {PropertyClass::Integer, "", "2147483647", 2147483647},
    {PropertyClass::Integer, "", "2147483648", 0},
    {PropertyClass::Integer, "", "-2147483648", -2147483647 - 1},
    {PropertyClass::Integer, "", "-2147483649", 0},
    {PropertyClass::Integer, "", "99999999999999999999", 0},
    {PropertyClass::Integer, "77", "", 77},
    {PropertyClass::IntegerHex, "", "0xffffffff", -1},
    {PropertyClass::IntegerHex, "", "0x000a", 10},
    {PropertyClass::IntegerHex, "", "0x100000000", 0},
    {PropertyClass::IntegerRange, "", "0x", 0},
    {PropertyClass::String, "", "12", 12},
  };
  for (const Case &c : cases) {
    PropertyClass definition = makeClass(c.type, QString::fromLatin1(c.defaultValue));
    SimplePropertyValue value(&definition, QString::fromLatin1(c.text));
    EXPECT_EQ(value.intValue(), c.expected) << c.text;
  }

  PropertyClass enumeration = makeClass(PropertyClass::Enumeration, QStringLiteral("Mid"), threeValues);
  // The empty text takes the default Mid and gives 1. A text not in the list, including low in the
  // wrong case, gives 0 and not the default, so the number alone cannot tell it from Low.
  struct EnumCase
  {
    const char *text;
    int expected;
  } enumCases[] = {{"Low", 0}, {"High", 2}, {"", 1}, {"Other", 0}, {"low", 0}};
  for (const EnumCase &c : enumCases) {
    SimplePropertyValue value(&enumeration, QString::fromLatin1(c.text));
    EXPECT_EQ(value.intValue(), c.expected) << c.text;
  }
}

TEST(PropertyValue, IntegerWrite)
{
  struct Case
  {
    int type;
    // The maximum does not limit what is written, but a hex number is padded to match it: with
    // 0xffff, 10 becomes the four digits 0x000a. With 0 as maximum, -1 is written as its full 32
    // bits.
    int maximum;
    int written;
    const char *expected;
    int warnings;
  } cases[] = {
    {PropertyClass::Integer, 0, -5, "-5", 0},
    {PropertyClass::IntegerRange, 10, 500, "500", 0}, // limits are the editors'
    {PropertyClass::IntegerHex, 0xffff, 10, "0x000a", 0},
    {PropertyClass::IntegerHex, 0, -1, "0xffffffff", 0},
    {PropertyClass::Enumeration, 0, 2, "High", 0},
    {PropertyClass::Enumeration, 0, 0, "Low", 0},
    // Out of range: both warnings and the old text is kept.
    {PropertyClass::Enumeration, 0, 5, "old", 2},
    {PropertyClass::Enumeration, 0, -1, "old", 2},
    {PropertyClass::String, 0, 42, "old", 1},
    {PropertyClass::FileName, 0, 1, "old", 1},
  };
  for (const Case &c : cases) {
    PropertyClass definition(QStringLiteral("opt"), c.type, threeValues, QString(), QString(),
                             QString(), QString(), QString());
    definition.setMaximum(c.maximum);
    SimplePropertyValue value(&definition, QStringLiteral("old"));
    WarningCapture warnings;
    value.setValue(c.written);
    EXPECT_EQ(value.valueText(), QString::fromLatin1(c.expected)) << c.type << " " << c.written;
    EXPECT_EQ(warnings.messages.size(), c.warnings) << warnings.messages.join(QLatin1Char('\n')).toStdString();
    // Only an accepted number reads back: 2 is stored as High, whose position is 2 again. Where
    // old was kept, it is neither a number nor a listed value and reads as 0.
    EXPECT_EQ(value.intValue(), c.type == PropertyClass::String || c.type == PropertyClass::FileName
                                    ? 0
                                : c.warnings ? 0
                                             : c.written)
        << "the written number reads back";
  }
}

TEST(PropertyValue, EnumerationOutOfRangeWarnsAndKeepsText)
{
  PropertyClass enumeration(QStringLiteral("Optimisation"), PropertyClass::Enumeration, threeValues,
                            QString(), QString(), QString(), QString(), QStringLiteral("Low"));
  SimplePropertyValue value(&enumeration, QStringLiteral("High"));
  WarningCapture warnings;
  value.setValue(5);
  ASSERT_EQ(warnings.messages.size(), 2);
  EXPECT_EQ(warnings.messages[0],
            QStringLiteral("PropertyValue::setValue(int): Setting an enumeration to a value which isn't in its enumerates"));
  EXPECT_EQ(warnings.messages[1], QStringLiteral("--- setting Optimisation to 5"));
  EXPECT_EQ(value.valueText(), QStringLiteral("High"))
      << "an empty text would silently read as the default 'Low'";
}

TEST(PropertyValue, BoolWriteAndRead)
{
  PropertyClass boolean = makeClass(PropertyClass::Boolean, QStringLiteral("Yes"));
  // A Boolean with its own two values takes the first as false and the second as true; without a
  // list the words are Yes and No.
  PropertyClass onOff = makeClass(PropertyClass::Boolean, QStringLiteral("Off"),
                                  QStringList{QStringLiteral("Off"), QStringLiteral("On")});
  PropertyClass integer = makeClass(PropertyClass::Integer);
  PropertyClass enumeration = makeClass(PropertyClass::Enumeration, QString(), threeValues);
  PropertyClass text = makeClass(PropertyClass::String);

  // A bool written to another type warns and then goes on as the number 0 or 1: the integer
  // becomes 1 and the enumeration takes position 1, Mid. A string accepts no number either, so it
  // warns a second time and keeps old.
  struct WriteCase
  {
    const PropertyClass *definition;
    bool written;
    const char *expected;
    int warnings;
  } writes[] = {
    {&boolean, true, "Yes", 0},   {&boolean, false, "No", 0},  {&onOff, true, "On", 0},
    {&integer, true, "1", 1},     {&integer, false, "0", 1},   {&enumeration, true, "Mid", 1},
    {&text, true, "old", 2},
  };
  for (const WriteCase &c : writes) {
    SimplePropertyValue value(c.definition, QStringLiteral("old"));
    WarningCapture warnings;
    value.setValue(c.written);
    EXPECT_EQ(value.valueText(), QString::fromLatin1(c.expected));
    EXPECT_EQ(warnings.messages.size(), c.warnings);
    if (c.definition == &integer) {
      EXPECT_EQ(warnings.messages.value(0),
                QStringLiteral("PropertyValue::setValue(int): Setting a non-Boolean property"));
    }
  }

  // A plain Boolean reads Yes, yes, TRUE and 1 as true, but not On, which counts only for the
  // class that lists it. An empty text follows the default, so it is true for Yes and false for
  // Off. In the other types 1 is true and 2 is not: Mid is at position 1, High at 2.
  struct ReadCase
  {
    const PropertyClass *definition;
    const char *text;
    bool expected;
  } reads[] = {
    {&boolean, "", true},      {&boolean, "No", false}, {&boolean, "Yes", true},
    {&boolean, "TRUE", true},  {&boolean, "On", false}, {&boolean, "1", true},
    {&boolean, "yes", true},   {&onOff, "On", true},    {&onOff, "Off", false},
    {&onOff, "", false},       {&enumeration, "High", false}, {&enumeration, "Mid", true},
    {&integer, "1", true},     {&integer, "2", false},
  };
  for (const ReadCase &c : reads) {
    SimplePropertyValue value(c.definition, QString::fromLatin1(c.text));
    EXPECT_EQ(value.toBool(), c.expected) << c.text;
  }

  SimplePropertyValue toggled(&onOff, QStringLiteral("Off"));
  toggled.toggle();
  EXPECT_EQ(toggled.valueText(), QStringLiteral("On"));
  toggled.toggle();
  EXPECT_EQ(toggled.valueText(), QStringLiteral("Off"));
}

TEST(PropertyValue, StringListsEscapeAndSplit)
{
  // Joining puts a backslash before a semicolon or backslash inside an item, so the bare
  // semicolons left are separators. The trailing one in the first case stands for its empty last
  // item. Splitting drops empty items unless asked to keep them, so it is withEmpty that equals
  // the original items.
  struct Case
  {
    QStringList items;
    const char *joined;
    QStringList withoutEmpty;
    QStringList withEmpty;
  } cases[] = {
    {{"a;b", "c\\d", ""}, "a\\;b;c\\\\d;", {"a;b", "c\\d"}, {"a;b", "c\\d", ""}},
    {{"one"}, "one", {"one"}, {"one"}},
    {{"", "x"}, ";x", {"x"}, {"", "x"}},
    {{"trail\\"}, "trail\\\\", {"trail\\"}, {"trail\\"}},
  };
  PropertyClass list = makeClass(PropertyClass::StringList);
  for (const Case &c : cases) {
    EXPECT_EQ(joinStringList(c.items), QString::fromLatin1(c.joined));
    SimplePropertyValue value(&list);
    value.setStringList(c.items);
    EXPECT_EQ(value.valueText(), QString::fromLatin1(c.joined));
    EXPECT_EQ(value.stringListValue(), c.withoutEmpty) << c.joined;
    EXPECT_EQ(value.stringListValue(true), c.withEmpty) << c.joined;
  }
  // A "\" as the last character stays as it is.
  EXPECT_EQ(splitPropertyStringList(QStringLiteral("a;b\\"), false),
            (QStringList{QStringLiteral("a"), QStringLiteral("b\\")}));
  // An empty text falls back to the default.
  PropertyClass withDefault = makeClass(PropertyClass::DirPathList, QStringLiteral("/x;/y"));
  SimplePropertyValue empty(&withDefault, QString());
  EXPECT_EQ(empty.stringListValue(), (QStringList{QStringLiteral("/x"), QStringLiteral("/y")}));
}

TEST(PropertyValue, RectFontDefaultAndDisplay)
{
  PropertyClass geometry = makeClass(PropertyClass::String);
  SimplePropertyValue rect(&geometry);
  // A QRect built from two corners includes both, so the width is 109 - 10 + 1 = 100 and the
  // height 219 - 20 + 1 = 200. The text holds position and size, not the corners.
  rect.setRect(QRect(QPoint(10, 20), QPoint(109, 219)));
  EXPECT_EQ(rect.valueText(), QStringLiteral("10,20,100,200"));
  EXPECT_EQ(rect.rectValue(), QRect(10, 20, 100, 200));
  rect.setValue("garbage");
  EXPECT_EQ(rect.rectValue(QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));

  PropertyClass font = makeClass(PropertyClass::Font, QStringLiteral("Mono,10,-1,5,400,0,0,0,0,0"));
  SimplePropertyValue fontValue(&font, QString());
  // The class's default font outranks the argument, which is used only when text and default are
  // both empty, as for fallback below.
  EXPECT_EQ(fontValue.fontValue(QStringLiteral("Courier New,courier")),
            QStringLiteral("Mono,10,-1,5,400,0,0,0,0,0"));
  PropertyClass noDefault = makeClass(PropertyClass::Font);
  SimplePropertyValue fallback(&noDefault, QString());
  EXPECT_EQ(fallback.fontValue(QStringLiteral("Courier New,courier")), QStringLiteral("Courier New,courier"));

  PropertyClass text = makeClass(PropertyClass::String, QStringLiteral("def"));
  SimplePropertyValue value(&text, QStringLiteral("Mixed Case"));
  EXPECT_FALSE(value.isDefault());
  EXPECT_EQ(value.lowerValueText(), QStringLiteral("mixed case"));
  value.resetToDefault();
  EXPECT_TRUE(value.isDefault());
  EXPECT_EQ(value.valueText(), QStringLiteral("def"));

  // Decimal numbers get thousands separators, and a suffix follows after a space. At 0 a special
  // value replaces everything, suffix included: 0 seconds shows as Disabled. Hex text 0x00 counts
  // as 0 too, but 0x10 is shown as stored, without its suffix. Strings ignore both settings, and
  // an integer that cannot be read shows as 0.
  struct DisplayCase
  {
    int type;
    const char *suffix;
    const char *special;
    const char *text;
    const char *expected;
  } displays[] = {
    {PropertyClass::Integer, "files", "", "1234567", "1,234,567 files"},
    {PropertyClass::Integer, "", "None", "0", "None"},
    {PropertyClass::IntegerRange, "seconds", "Disabled", "0", "Disabled"},
    {PropertyClass::IntegerRange, "", "", "-1234", "-1,234"},
    {PropertyClass::Integer, "", "", "999", "999"},
    {PropertyClass::Integer, "", "", "-2147483648", "-2,147,483,648"},
    {PropertyClass::IntegerHex, "", "Auto", "0x00", "Auto"},
    {PropertyClass::IntegerHex, "bytes", "", "0x10", "0x10"},
    {PropertyClass::String, "units", "None", "0", "0"},
    {PropertyClass::Integer, "", "", "junk", "0"},
  };
  for (const DisplayCase &c : displays) {
    PropertyClass definition = makeClass(c.type);
    definition.setSuffix(QString::fromLatin1(c.suffix));
    definition.setSpecialValue(QString::fromLatin1(c.special));
    SimplePropertyValue shown(&definition, QString::fromLatin1(c.text));
    EXPECT_EQ(shown.displayText(), QString::fromLatin1(c.expected)) << c.text;
  }
}

namespace {
QStringList notified;
void recordNotification(QObject *group, const QString &text)
{
  notified.append(group->objectName() + QLatin1Char('=') + text);
}
} // namespace

TEST(PropertyValue, ActionGroupIsOwnedAndNotified)
{
  PropertyClass boolean = makeClass(PropertyClass::Boolean);
  // A QPointer turns null when its object is deleted, which lets the test see the deletion without
  // touching freed memory.
  QPointer<QObject> group;
  PropertyValue::setActionGroupNotifier(recordNotification);
  {
    SimplePropertyValue value(&boolean);
    value.notifyActionGroup(QStringLiteral("Yes")); // no group yet: nothing
    group = new QObject;
    group->setObjectName(QStringLiteral("menu"));
    value.setActionGroup(group);
    EXPECT_EQ(value.actionGroup(), group.data());
    value.notifyActionGroup(QStringLiteral("No"));
    QPointer<QObject> replacement = new QObject;
    value.setActionGroup(replacement);
    EXPECT_TRUE(group.isNull()) << "a replaced group is deleted";
    // From here group follows the replacement, so the null check after the block shows that the
    // value's destructor deleted it.
    group = replacement;
  }
  // The notifier is static and shared by all values, so it is removed before the test ends.
  PropertyValue::setActionGroupNotifier(nullptr);
  EXPECT_TRUE(group.isNull());
  EXPECT_EQ(notified, QStringList{QStringLiteral("menu=No")});
}

TEST(PropertyValueList, AppendUniqueFindAndOwnership)
{
  // The display names run against the creation order, a being beta, b Alpha and c alpha, so
  // sorting moves every element: a, b, c becomes b, c, a.
  PropertyClass a(QStringLiteral("a"), PropertyClass::String, QString(), QString(),
                  QStringLiteral("beta"), QString());
  PropertyClass b(QStringLiteral("b"), PropertyClass::String, QString(), QString(),
                  QStringLiteral("Alpha"), QString());
  PropertyClass c(QStringLiteral("c"), PropertyClass::String, QString(), QString(),
                  QStringLiteral("alpha"), QString());
  SimplePropertyValue notOwned(&a, QStringLiteral("kept"));
  // The list deletes the values that carry this flag when it is destroyed, and deleting an object
  // on the stack is undefined behaviour, so the flag is cleared before the value goes in.
  notOwned.setListOwned(false);
  bool notOwnedAlive = true;
  {
    PropertyValueList list;
    WarningCapture warnings;
    // A null pointer and a value without a class are refused with the same message. The list does
    // not take over what it refuses: classless can live on the stack, and second has to be deleted
    // by hand.
    EXPECT_FALSE(list.appendUnique(nullptr));
    SimplePropertyValue classless(nullptr);
    EXPECT_FALSE(list.appendUnique(&classless));
    EXPECT_EQ(warnings.messages,
              (QStringList{QStringLiteral("Bad property value in PropertyValueList::appendUnique"),
                           QStringLiteral("Bad property value in PropertyValueList::appendUnique")}));
    EXPECT_TRUE(list.appendUnique(&notOwned));
    auto *second = new SimplePropertyValue(&a, QStringLiteral("second"));
    EXPECT_FALSE(list.appendUnique(second)) << "the first value of a class is kept";
    delete second;
    EXPECT_TRUE(list.appendUnique(new SimplePropertyValue(&b)));
    EXPECT_TRUE(list.appendUnique(new SimplePropertyValue(&c)));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.findValue(&a), &notOwned);
    EXPECT_EQ(list.findValue(&b)->propertyClass(), &b);
    list.sortByDisplayName();
    EXPECT_EQ(list[0]->propertyClass(), &b) << "'A' sorts before 'a' by character code";
    EXPECT_EQ(list[1]->propertyClass(), &c);
    EXPECT_EQ(list[2]->propertyClass(), &a);
  }
  // The list deleted its owned values (ASan reports leaks otherwise) and
  // left this one alone.
  EXPECT_TRUE(notOwnedAlive);
  EXPECT_EQ(notOwned.valueText(), QStringLiteral("kept"));
}

TEST(ProjectValues, ConfigurationsAndInheritance)
{
  PropertyClass perConfig = makeClass(PropertyClass::String);
  PropertyClass global(QStringLiteral("g"), PropertyClass::String, QString(), QString(), QString(),
                       QString());
  global.setPerConfiguration(false);
  TestProjectNode node;
  ProjectPropertyValue debug(&perConfig, QStringLiteral("Debug"), &node);
  ProjectPropertyValue common(&global, QStringLiteral("Debug"), &node);
  EXPECT_EQ(common.configuration(), QStringLiteral("Common"));
  EXPECT_TRUE(debug.isInherited());
  node.settings.insert(qMakePair(QStringLiteral("Common"), QStringLiteral("p")), QStringLiteral("base"));
  EXPECT_EQ(debug.valueText(), QStringLiteral("base"));
  // Nothing is stored under Debug yet, so the text falls back to Common and still counts as
  // inherited; the first write creates the Debug entry and ends that.
  EXPECT_TRUE(debug.isInherited());
  debug.setValue("own");
  EXPECT_FALSE(debug.isInherited());
  EXPECT_EQ(debug.valueText(), QStringLiteral("own"));
  common.setValue("everywhere");
  EXPECT_EQ(node.settings.value(qMakePair(QStringLiteral("Common"), QStringLiteral("g"))),
            QStringLiteral("everywhere"));
  std::unique_ptr<PropertyValue> copy(debug.clone());
  EXPECT_EQ(copy->valueText(), QStringLiteral("own"));

  TestProjectNode folder;
  folder.attributes.insert(QStringLiteral("filter"), QStringLiteral("*.c;*.h"));
  PropertyClass filter(QStringLiteral("filter"), PropertyClass::String, QString(), QString(),
                       QString(), QString());
  DynamicFolderPropertyValue dynamic(&filter, &folder);
  EXPECT_FALSE(dynamic.isReadOnly());
  EXPECT_EQ(dynamic.valueText(), QStringLiteral("*.c;*.h"));
  dynamic.setValue("*.s");
  EXPECT_EQ(folder.attributes.value(QStringLiteral("filter")), QStringLiteral("*.c;*.h"))
      << "editing changes only the value's own text";
  // clone() reads the folder's attribute again and does not copy the edited text, so it gives the
  // old filter and not *.s.
  std::unique_ptr<PropertyValue> reread(dynamic.clone());
  EXPECT_EQ(reread->valueText(), QStringLiteral("*.c;*.h"));
  DynamicFolderPropertyValue noNode(&filter, nullptr);
  EXPECT_TRUE(noNode.valueText().isEmpty());
}

// A node whose lookup collects string lists from an outer level, as the
// project tree does.
class CollectingNode : public TestProjectNode
{
public:
  // Only string lists are merged: with S outside and P stored here the result is S;P, and with
  // nothing stored it is S alone, without a separator.
  QString propertyValue(const PropertyClass *propertyClass,
                        const QString &configuration) const override
  {
    QString own = TestProjectNode::propertyValue(propertyClass, configuration);
    if (propertyClass->type() != PropertyClass::StringList)
      return own;
    return own.isEmpty() ? outer : outer + QLatin1Char(';') + own;
  }
  QString outer = QStringLiteral("S");
};

TEST(ProjectValues, StringListShowsTheNodesOwnPiece)
{
  PropertyClass list(QStringLiteral("c_preprocessor_definitions"), PropertyClass::StringList,
                     QString(), QString(), QString(), QString());
  PropertyClass text(QStringLiteral("t"), PropertyClass::String, QString(), QString(), QString(),
                     QString());
  CollectingNode node;
  ProjectPropertyValue listValue(&list, QStringLiteral("Debug"), &node);
  ProjectPropertyValue textValue(&text, QStringLiteral("Debug"), &node);
  EXPECT_TRUE(listValue.valueText().isNull()) << "nothing of its own yet";
  listValue.setValue("P");
  // If the merged S;P were shown here, saving it back would store S;P as the node's own piece, and
  // the next lookup would give S;S;P.
  EXPECT_EQ(listValue.valueText(), QStringLiteral("P"));
  EXPECT_EQ(node.propertyValue(&list, QStringLiteral("Debug")), QStringLiteral("S;P"));
  textValue.setValue("x");
  EXPECT_EQ(textValue.valueText(), QStringLiteral("x"));
  // A piece under "Common" is not the node's own piece for "Debug".
  node.settings.clear();
  // A plain string shows a Common setting as inherited text, as with base in the test before; a
  // list must not, or saving it would copy C into Debug.
  node.settings.insert(qMakePair(QStringLiteral("Common"), list.name()), QStringLiteral("C"));
  EXPECT_TRUE(listValue.valueText().isEmpty());
  std::unique_ptr<PropertyValue> copy(listValue.clone());
  EXPECT_TRUE(copy->valueText().isEmpty());
}
