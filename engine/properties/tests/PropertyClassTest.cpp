/*
 * Checks how PropertyClass turns its inputs into an option definition: constructor arguments, an
 * XML element or texts looked up by key. The tests build a definition and read it back through its
 * getters, with tables for the parsing rules on groups, hexadecimal defaults and enumerations. The
 * by-key test depends on the globally installed StringProvider, so a small guard puts the former
 * provider back at the end. The three sources do not treat enumerations alike, and the expected
 * values record those differences.
 */
#include "PropertyClass.h"
#include "StringProvider.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Parses one element and keeps its document alive.
struct ParsedElement
{
  // Uses EXPECT because the fatal ASSERT macros return from the function and cannot be used in a
  // constructor. After a failed parse, or for a root that is not an element, element can be null,
  // so callers with doubtful input check it.
  explicit ParsedElement(const char *text)
  {
    EXPECT_TRUE(document.parse(text)) << document.errorText;
    element = dynamic_cast<XMLElement *>(document.root);
  }
  XMLDocument document;
  XMLElement *element = nullptr;
};

// Answers from a map. A key that is not in it gives a null string, which is how a definition
// learns that there is no such text.
class MapStringProvider : public StringProvider
{
public:
  QString text(const QString &key) const override { return texts.value(key); }
  QMap<QString, QString> texts;
};

// Installs a provider for the length of a test.
struct ProviderInstalled
{
  // install() returns the provider that was active before, and the destructor puts it back. The
  // provider must outlive this guard, so it has to be declared before it.
  explicit ProviderInstalled(StringProvider *provider) { previous = StringProvider::install(provider); }
  ~ProviderInstalled() { StringProvider::install(previous); }
  StringProvider *previous;
};

} // namespace

TEST(PropertyClass, TypeNamesRoundTripAndUnknown)
{
  // The position in this list is the type's number, so inserting or reordering types breaks the
  // test.
  const char *names[] = {"Boolean", "Integer", "IntegerHex", "IntegerRange", "String",
                         "FileName", "ProjFileName", "StringList", "DirPath", "DirPathList",
                         "Enumeration", "Color", "Font", "FixedPitchFont", "Custom", "JavaScript"};
  for (int type = 0; type < 16; ++type) {
    EXPECT_EQ(PropertyClass::typeName(type), QString::fromLatin1(names[type]));
    EXPECT_EQ(PropertyClass::typeFromName(QString::fromLatin1(names[type])), type);
  }
  for (int type : {-1, 16, 17, 99})
    EXPECT_EQ(PropertyClass::typeName(type), QStringLiteral("Unknown")) << type;
  // Names are matched with case. An unknown name gives -1 here, whereas the XML constructor below
  // falls back to Boolean for the same "integer".
  EXPECT_EQ(PropertyClass::typeFromName(QStringLiteral("integer")), -1);
}

// A group name is cut before " Options" or " Settings", along with what follows. "Debugger
// Settings Extra" becomes "Debugger", and "A Settings B Options C" is cut at the later word. A
// name that consists of the word alone has nothing in front of it and stays.
TEST(PropertyClass, GroupNormalisation)
{
  struct Case
  {
    const char *given;
    const char *expected;
  } cases[] = {
    {"Build Options", "Build"},
    {"Debugger Settings Extra", "Debugger"},
    {"Text Editor Options", "Text Editor"},
    {"Options", "Options"},
    {"Settings", "Settings"},
    {"A Settings B Options C", "A Settings B"},
    {"Plain", "Plain"},
    {"", ""},
  };
  for (const Case &c : cases) {
    PropertyClass definition(QStringLiteral("n"), PropertyClass::String, QString(),
                             QString::fromLatin1(c.given), QString(), QString());
    EXPECT_EQ(definition.group(), QString::fromLatin1(c.expected)) << c.given;
    // The setter has to apply the same rule as the constructor, so the same text is sent through
    // both.
    definition.setGroup(QString::fromLatin1(c.given));
    EXPECT_EQ(definition.group(), QString::fromLatin1(c.expected)) << c.given;
  }
}

TEST(PropertyClass, ConstructorsSetDefaults)
{
  PropertyClass boolean(QStringLiteral("b"), PropertyClass::Boolean, QStringLiteral("P"),
                        QStringLiteral("G"), QStringLiteral("S"), QStringLiteral("L"));
  // No default was passed, and for a Boolean that means "No". enumerates() offers No and Yes even
  // though enumerationValues(), the stored list, is empty.
  EXPECT_EQ(boolean.defaultValue(), QStringLiteral("No"));
  EXPECT_EQ(boolean.enumerates(), (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
  EXPECT_TRUE(boolean.enumerationValues().isEmpty());
  EXPECT_FALSE(boolean.isReadOnly());
  EXPECT_TRUE(boolean.isPerConfiguration());
  EXPECT_FALSE(boolean.isEditable());

  // A null string means that no default was given and an empty one is a default in its own right.
  // Qt compares the two as equal, so this check shows that the result is not "No".
  PropertyClass emptyText(QStringLiteral("b"), PropertyClass::Boolean, QString(), QString(),
                          QString(), QString(), QStringLiteral(""));
  EXPECT_EQ(emptyText.defaultValue(), QString()) << "an empty (not null) default stays empty";

  PropertyClass text(QStringLiteral("s"), PropertyClass::String, QString(), QString(), QString(),
                     QString());
  EXPECT_TRUE(text.defaultValue().isEmpty());

  // The constructor taking a bool stores No and Yes as values, unlike the general one above.
  PropertyClass yes(QStringLiteral("y"), QStringLiteral("P"), QStringLiteral("G Options"),
                    QStringLiteral("S"), QStringLiteral("L"), true, -3);
  EXPECT_EQ(yes.type(), PropertyClass::Boolean);
  EXPECT_EQ(yes.defaultValue(), QStringLiteral("Yes"));
  EXPECT_EQ(yes.enumerationValues(), (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
  EXPECT_EQ(yes.group(), QStringLiteral("G"));
  EXPECT_EQ(yes.order(), -3);

  PropertyClass red(QStringLiteral("c"), QString(), QString(), QString(), QString(),
                    PropertyColor{255, 0, 0});
  EXPECT_EQ(red.type(), PropertyClass::Color);
  EXPECT_EQ(red.defaultValue(), QStringLiteral("#ff0000"));
  // Each part is written as two lowercase digits: 1 gives 01, 0xab gives ab and 0x0f gives 0f.
  PropertyClass mixed(QStringLiteral("c"), QString(), QString(), QString(), QString(),
                      PropertyColor{1, 0xab, 0x0f});
  EXPECT_EQ(mixed.defaultValue(), QStringLiteral("#01ab0f"));

  PropertyClass range(QStringLiteral("r"), PropertyClass::IntegerRange, -5, 500, QString(),
                      QString(), QString(), QString(), -42);
  EXPECT_EQ(range.minimum(), -5);
  EXPECT_EQ(range.maximum(), 500);
  EXPECT_EQ(range.defaultValue(), QStringLiteral("-42"));

  PropertyClass copy(range);
  EXPECT_EQ(copy.name(), QStringLiteral("r"));
  EXPECT_EQ(copy.maximum(), 500);
  EXPECT_EQ(copy.defaultValue(), QStringLiteral("-42"));
}

// The default is padded to as many hexadecimal digits as the maximum has: 4095 is fff, so 5
// becomes 0x005, while 4096 is 1000 and gives 0x0005. The width is a minimum, so 0x123 is not cut
// for a maximum of 15. Negative numbers count as unsigned 32-bit values, which makes the width 8
// for a maximum of -1.
TEST(PropertyClass, HexDefaultWidthFollowsMaximum)
{
  struct Case
  {
    int value;
    int maximum;
    const char *expected;
  } cases[] = {
    {1, 255, "0x01"},      {1, 0, "0x1"},           {10, 65535, "0x000a"},
    {-1, 65535, "0xffffffff"}, {0x123, 15, "0x123"}, {0, 16, "0x00"},
    {5, 4095, "0x005"},    {5, 4096, "0x0005"},     {5, -1, "0x00000005"},
    {0x7fffffff, 0x7fffffff, "0x7fffffff"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(PropertyClass::hexText(c.value, c.maximum), QString::fromLatin1(c.expected))
        << c.value << " max " << c.maximum;
    PropertyClass hex(QStringLiteral("h"), PropertyClass::IntegerHex, 0, c.maximum, QString(),
                      QString(), QString(), QString(), c.value);
    EXPECT_EQ(hex.defaultValue(), QString::fromLatin1(c.expected));
  }
}

// If the first item contains "~~", each item is split into value and label, and an item without
// one gets an empty label. If it does not, the items are kept whole: "a", "b~~B" stays as it is
// and there are no labels. A third part, as in "x~~X~~extra", is dropped.
TEST(PropertyClass, SetEnumeratesFirstItemDecides)
{
  struct Case
  {
    QStringList items;
    QStringList values;
    QStringList labels;
  } cases[] = {
    {{"a~~A", "b"}, {"a", "b"}, {"A", ""}},
    {{"a", "b~~B"}, {"a", "b~~B"}, {}},
    {{"x~~X~~extra", "y~~Y"}, {"x", "y"}, {"X", "Y"}},
    {{"~~only label"}, {""}, {"only label"}},
    {{}, {}, {}},
  };
  for (const Case &c : cases) {
    PropertyClass definition(QStringLiteral("e"), PropertyClass::Enumeration, QStringList(),
                             QString(), QString(), QString(), QString(), QString());
    // Sets a list first, so the cases also show that the next call replaces it, down to an empty
    // list.
    definition.setEnumerates(QStringList{QStringLiteral("old")});
    definition.setEnumerates(c.items);
    EXPECT_EQ(definition.enumerates(), c.values) << c.items.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(definition.enumerationLabels(), c.labels) << c.items.join(QLatin1Char('|')).toStdString();
  }
  PropertyClass viaConstructor(QStringLiteral("e"), PropertyClass::Enumeration,
                               QStringList{QStringLiteral("v~~Label"), QStringLiteral("w")}, QString(),
                               QString(), QString(), QString(), QStringLiteral("v"));
  EXPECT_EQ(viaConstructor.enumerates(), (QStringList{QStringLiteral("v"), QStringLiteral("w")}));
  EXPECT_EQ(viaConstructor.defaultValue(), QStringLiteral("v"));
}

// The search text is the short and the long description in lower case, followed by the stored
// values. The Boolean's implied No and Yes do not appear, so searching for "yes" does not find it
// by them.
TEST(PropertyClass, SearchTextUsesStoredEnumerationOnly)
{
  PropertyClass boolean(QStringLiteral("b"), PropertyClass::Boolean, QString(), QString(),
                        QStringLiteral("Show Tabs"), QStringLiteral("Shows TABS."));
  EXPECT_EQ(boolean.searchText(), QStringLiteral("show tabs shows tabs."));
  PropertyClass enumeration(QStringLiteral("e"), PropertyClass::Enumeration,
                            QStringList{QStringLiteral("Fast"), QStringLiteral("Small")}, QString(),
                            QString(), QStringLiteral("Opt"), QStringLiteral("Level"), QString());
  EXPECT_EQ(enumeration.searchText(), QStringLiteral("opt level fast small"));
}

TEST(PropertyClass, FromXmlElement)
{
  struct Case
  {
    const char *xml;
    int type;
    const char *group;
    const char *defaultValue;
    int minimum;
    int maximum;
    int order;
    QStringList values;
    QStringList labels;
    const char *special;
  } cases[] = {
    {"<p name=\"opt\" type=\"Enumeration\" group=\"Code Generation Options\" short=\"S\" long=\"L\" "
     "default=\"b\" enumeration=\"a~~A;;b~~B;\" order=\"-2\" specialvalue=\"None\"/>",
     PropertyClass::Enumeration, "Code Generation", "b", 0, 0, -2, {"a", "b"}, {"A", "B"}, "None"},
    {"<q name=\"n\" type=\"IntegerRange\" minimum=\"-4\" maximum=\"99\" default=\"7\"/>",
     PropertyClass::IntegerRange, "", "7", -4, 99, 0, {}, {}, ""},
    {"<q name=\"n\" type=\"integer\"/>", PropertyClass::Boolean, "", "", 0, 0, 0, {}, {}, ""},
    {"<q name=\"n\"/>", PropertyClass::Boolean, "", "", 0, 0, 0, {}, {}, ""},
    {"<q name=\"n\" type=\"String\" minimum=\"x\" maximum=\"12abc\" order=\"z\"/>", PropertyClass::String,
     "", "", 0, 0, 0, {}, {}, ""},
  };
  // The enumeration is split at semicolons and empty parts are dropped, so "a~~A;;b~~B;" gives two
  // items. A number must be valid as a whole: "12abc" reads as 0, not 12. An unknown or absent
  // type becomes Boolean, and its default stays empty instead of turning into "No".
  for (const Case &c : cases) {
    ParsedElement parsed(c.xml);
    ASSERT_NE(parsed.element, nullptr) << c.xml;
    PropertyClass definition(parsed.element);
    EXPECT_EQ(definition.type(), c.type) << c.xml;
    EXPECT_EQ(definition.group(), QString::fromLatin1(c.group)) << c.xml;
    EXPECT_EQ(definition.defaultValue(), QString::fromLatin1(c.defaultValue)) << c.xml;
    EXPECT_EQ(definition.minimum(), c.minimum) << c.xml;
    EXPECT_EQ(definition.maximum(), c.maximum) << c.xml;
    EXPECT_EQ(definition.order(), c.order) << c.xml;
    EXPECT_EQ(definition.enumerationValues(), c.values) << c.xml;
    EXPECT_EQ(definition.enumerationLabels(), c.labels) << c.xml;
    EXPECT_EQ(definition.specialValue(), QString::fromLatin1(c.special)) << c.xml;
    EXPECT_TRUE(definition.page().isEmpty()) << "page is not read from XML";
  }
  ParsedElement full("<p name=\"opt\" short=\"Short\" long=\"Long &amp; more\"/>");
  PropertyClass definition(full.element);
  EXPECT_EQ(definition.name(), QStringLiteral("opt"));
  EXPECT_EQ(definition.shortDescription(), QStringLiteral("Short"));
  // The entity is resolved by the parser, so the definition receives a plain ampersand.
  EXPECT_EQ(definition.description(), QStringLiteral("Long & more"));
}

TEST(PropertyClass, DescribedByKeyThroughStringProvider)
{
  // No provider: all empty.
  PropertyClass bare(QStringLiteral("Environment/Build/Threads"), PropertyClass::IntegerRange);
  EXPECT_TRUE(bare.page().isEmpty());
  EXPECT_TRUE(bare.shortDescription().isEmpty());
  EXPECT_EQ(bare.maximum(), 0);

  MapStringProvider provider;
  const QString key = QStringLiteral("Environment/Build/Threads");
  provider.texts = {
    {key + ".page", "Building"},
    {key + ".group", "Build Options"},
    {key + ".short", "Threads"},
    {key + ".long", "How many."},
    {key + ".default", "4"},
    {key + ".enumerates", "a~~A;;b"},
    {key + ".suffix", "threads"},
    {key + ".minimum", "1"},
    {key + ".maximum", "x"},
  };
  // Has to come before the next definitions are built, as they take their texts from the installed
  // provider.
  ProviderInstalled installed(&provider);
  // The last argument is the order, not a limit. The limits come from the provider's texts, where
  // "1" is read as 1 and "x" as 0.
  PropertyClass described(key, PropertyClass::IntegerRange, 5);
  EXPECT_EQ(described.name(), key);
  EXPECT_EQ(described.page(), QStringLiteral("Building"));
  EXPECT_EQ(described.group(), QStringLiteral("Build"));
  EXPECT_EQ(described.shortDescription(), QStringLiteral("Threads"));
  EXPECT_EQ(described.description(), QStringLiteral("How many."));
  EXPECT_EQ(described.defaultValue(), QStringLiteral("4"));
  EXPECT_EQ(described.suffix(), QStringLiteral("threads"));
  EXPECT_EQ(described.enumerationValues(), (QStringList{QStringLiteral("a~~A"), QStringLiteral("b")}))
      << "no '~~' splitting for definitions described by key";
  EXPECT_TRUE(described.enumerationLabels().isEmpty());
  EXPECT_EQ(described.minimum(), 1);
  EXPECT_EQ(described.maximum(), 0);
  EXPECT_EQ(described.order(), 5);

  // Limits passed as arguments win over the provider's ".minimum" text "1", while the page and the
  // other texts are still looked up by key.
  PropertyClass ranged(key, PropertyClass::IntegerRange, 2, 64, 0);
  EXPECT_EQ(ranged.minimum(), 2);
  EXPECT_EQ(ranged.maximum(), 64);
  EXPECT_EQ(ranged.page(), QStringLiteral("Building"));
}
