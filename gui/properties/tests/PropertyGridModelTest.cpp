// The grid's model on the example solution opened by the ARM project
// system: which rows a fill keeps, their groups, their state badges and
// the descriptions beside the grid.

#include "PropertiesTestSupport.h"

#include "NodePropertyValues.h"
#include "PropertyClass.h"
#include "PropertyDescriptions.h"
#include "PropertyGridModel.h"
#include "PropertyListViewItem.h"
#include "PropertyValueList.h"
#include "SimplePropertyValue.h"

#include <memory>

namespace {

PropertyValue *valueOf(const PropertyValueList &values, const QString &name)
{
  for (PropertyValue *value : values)
    if (value->propertyClass() && value->propertyClass()->name() == name)
      return value;
  return nullptr;
}

class PropertyGridModelTest : public HelloSolution
{
};

TEST_F(PropertyGridModelTest, BadgesFollowTheLookupTrace)
{
  std::unique_ptr<PropertyValueList> debug(NodePropertyValues::nodePropertyValues(project, "Debug"));
  std::unique_ptr<PropertyValueList> common(NodePropertyValues::nodePropertyValues(project, "Common"));
  struct Case
  {
    PropertyValueList *values;
    const char *name, *badge;
    bool set;
  } cases[] = {
    // Set on the solution's Debug configuration only.
    {debug.get(), "c_preprocessor_definitions", "inherits", true},
    // Set on the project in Common, looked at from Debug.
    {debug.get(), "arm_core_type", "inherits", true},
    // Set on the project in Common, looked at in Common.
    {common.get(), "arm_core_type", "modified", false},
    // Set nowhere for the project in Common.
    {common.get(), "gcc_optimization_level", "", false},
  };
  for (const Case &c : cases) {
    PropertyValue *value = valueOf(*c.values, c.name);
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(PropertyGridModel::badgeText(value), QString(c.badge)) << c.name;
  }
  EXPECT_TRUE(PropertyGridModel::isSetSomewhere(valueOf(*common, "arm_core_type")));
  EXPECT_FALSE(PropertyGridModel::isSetSomewhere(valueOf(*common, "gcc_optimization_level")));

  // Set on the project in Debug as well: the list property is found on the
  // node and on the solution.
  PropertyValue *definitions = valueOf(*debug, "c_preprocessor_definitions");
  definitions->setValue(QStringLiteral("EXTRA"));
  EXPECT_EQ(PropertyGridModel::badgeText(definitions), QStringLiteral("modified;inherits"));
  // An information value has none.
  PropertyValue *directory = valueOf(*debug, "full_project_directory");
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(PropertyGridModel::badgeText(directory), QString());
}

TEST_F(PropertyGridModelTest, TwoWordSearchAndGroups)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Debug"));
  const QList<PropertyGridModel::Row> all =
      PropertyGridModel::groupedRows(*values, QString(), QString(), true, QString(), false);
  ASSERT_EQ(all.size(), values->size());
  // "myflag" is in the value only, "preprocessor" in the class's texts
  // only: each word may be in either.
  valueOf(*values, "c_preprocessor_definitions")->setValue(QStringLiteral("MYFLAG"));
  const QList<PropertyGridModel::Row> rows = PropertyGridModel::groupedRows(
      *values, QString(), QStringLiteral("  Preprocessor   MyFlag "), true, QString(), false);
  ASSERT_FALSE(rows.isEmpty());
  bool sawDefinitions = false;
  for (const PropertyGridModel::Row &row : rows) {
    const QString classText = row.value->propertyClass()->searchText();
    const QString valueText = row.value->lowerValueText();
    for (const char *word : {"preprocessor", "myflag"})
      EXPECT_TRUE(classText.contains(word) || valueText.contains(word)) << row.value->propertyClass()->name();
    sawDefinitions |= row.value->propertyClass()->name() == QLatin1String("c_preprocessor_definitions");
  }
  EXPECT_TRUE(sawDefinitions);
  int missing = 0;
  for (const PropertyGridModel::Row &row : all) {
    const QString classText = row.value->propertyClass()->searchText();
    const QString valueText = row.value->lowerValueText();
    const bool both = (classText.contains("preprocessor") || valueText.contains("preprocessor")) &&
                      (classText.contains("myflag") || valueText.contains("myflag"));
    missing += both ? 0 : 1;
  }
  EXPECT_EQ(rows.size() + missing, all.size());

  // Modified only keeps the project values set somewhere and every
  // information value.
  for (const PropertyGridModel::Row &row :
       PropertyGridModel::groupedRows(*values, QString(), QString(), true, QString(), true))
    if (PropertyGridModel::projectValue(row.value))
      EXPECT_TRUE(PropertyGridModel::isSetSomewhere(row.value)) << row.value->propertyClass()->name();

  // By state: the three groups, each value where its state puts it.
  int counts[3] = {0, 0, 0};
  for (const PropertyGridModel::Row &row : PropertyGridModel::rowsByState(*values, QString())) {
    ASSERT_GE(row.sortGroup, 0);
    ASSERT_LE(row.sortGroup, 2);
    ++counts[row.sortGroup];
    const char *expected = !PropertyGridModel::projectValue(row.value)       ? "(Information)"
                           : PropertyGridModel::isSetSomewhere(row.value) ? "Overridden Options"
                                                                           : "Default Options";
    EXPECT_EQ(row.group, QString(expected)) << row.value->propertyClass()->name();
  }
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
}

TEST_F(PropertyGridModelTest, FavoritesGroupOnlyWhileGrouped)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Debug"));
  option("Environment/Project Explorer/Favorite Properties")->setStringList({"arm_core_type"});
  auto groupOf = [&](bool noFavorites) {
    for (const PropertyGridModel::Row &row :
         PropertyGridModel::groupedRows(*values, QString(), QString(), noFavorites, QString(), false))
      if (row.value->propertyClass()->name() == QLatin1String("arm_core_type"))
        return row.group;
    return QString();
  };
  option("Environment/Properties Windows/Favorites Grouped")->setValue("Yes");
  EXPECT_EQ(groupOf(false), QStringLiteral("(Favorites)"));
  EXPECT_NE(groupOf(true), QStringLiteral("(Favorites)"));
  option("Environment/Properties Windows/Favorites Grouped")->setValue("No");
  EXPECT_NE(groupOf(false), QStringLiteral("(Favorites)"));
  EXPECT_EQ(PropertyGridModel::groupSortGroup("(Favorites)"), -3);
  EXPECT_EQ(PropertyGridModel::groupSortGroup("(Information)"), -2);
  EXPECT_EQ(PropertyGridModel::groupSortGroup("(Build Macro Values)"), -1);
}

TEST_F(PropertyGridModelTest, ValueColumnTexts)
{
  EnvironmentPropertyValue *depth = option("Text Editor/Backup File Depth");
  ASSERT_NE(depth, nullptr);
  const PropertyClass *files = depth->propertyClass();
  ASSERT_EQ(files->suffix(), QStringLiteral("files"));
  struct Case
  {
    const char *text, *shown;
    bool none;
  } cases[] = {{"12345", "12,345 files", false}, {"0", "No", false}, {"", "None", true}, {"7", "7 files", false}};
  for (const Case &c : cases) {
    SimplePropertyValue value(files, QString(c.text));
    bool none = false;
    EXPECT_EQ(PropertyListViewItem::displayText(&value, &none), QString(c.shown)) << c.text;
    EXPECT_EQ(none, c.none) << c.text;
  }
}

TEST_F(PropertyGridModelTest, DescriptionsNameWhereTheValueComesFrom)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Debug"));
  PropertyValue *definitions = valueOf(*values, "c_preprocessor_definitions");
  const QString window = PropertyDescriptions::propertiesWindowText(definitions);
  EXPECT_TRUE(window.contains("Inherited from <b>hello</b> in configuration <b>Debug</b>.")) << window;
  EXPECT_TRUE(window.endsWith("Property saved as <b>c_preprocessor_definitions</b>.</p>")) << window;
  // Found on the solution only: one line naming it.
  EXPECT_EQ(PropertyDescriptions::inheritanceText(definitions),
            QStringLiteral("\"DEBUG\" from solution in Debug configuration<br/>"));
  const QString dialog = PropertyDescriptions::listDialogText(definitions);
  EXPECT_TRUE(dialog.contains("<p><b>Inherits</b><p>")) << dialog;

  // Set only on its own node in its own configuration: no inheritance.
  std::unique_ptr<PropertyValueList> common(NodePropertyValues::nodePropertyValues(project, "Common"));
  PropertyValue *core = valueOf(*common, "arm_core_type");
  EXPECT_EQ(PropertyDescriptions::inheritanceText(core), QString());
  EXPECT_FALSE(PropertyDescriptions::listDialogText(core).contains("Inherits"));
  EXPECT_TRUE(PropertyDescriptions::propertiesWindowText(core).contains("Inherited from <b>hello</b>"));

  // A file node of the trace has no kind word.
  ProjectElement *main = child(project, "main.c");
  ASSERT_NE(main, nullptr);
  std::unique_ptr<PropertyValueList> fileValues(NodePropertyValues::nodePropertyValues(main, "Debug"));
  PropertyValue *fileDefinitions = valueOf(*fileValues, "c_preprocessor_definitions");
  ASSERT_NE(fileDefinitions, nullptr);
  fileDefinitions->setValue(QStringLiteral("ONE"));
  std::unique_ptr<PropertyValueList> fromRelease(NodePropertyValues::nodePropertyValues(main, "Release"));
  EXPECT_EQ(PropertyDescriptions::inheritanceText(valueOf(*fromRelease, "c_preprocessor_definitions")),
            QStringLiteral("\"NDEBUG\" from solution in Release configuration<br/>"));

  EXPECT_EQ(PropertyDescriptions::propertiesWindowText(nullptr), QStringLiteral("<p>(No Property)</p>"));
  EXPECT_EQ(PropertyDescriptions::listDialogText(nullptr), QStringLiteral("<b>(No Property)</b>"));
  EXPECT_EQ(PropertyDescriptions::shortText(nullptr), QStringLiteral("<b>(No Property)</b>"));
}

TEST_F(PropertyGridModelTest, OutsideTextIsEscapedInDescriptions)
{
  // A description as a package or an XML file may bring it.
  PropertyClass hostile(QStringLiteral("evil<b>"), PropertyClass::String, QStringLiteral("Page"),
                        QStringLiteral("Group"), QStringLiteral("Short <i>name</i>"),
                        QStringLiteral("Click <a href=\"file:///etc/passwd\">here</a> & <img src=x>"));
  SimplePropertyValue value(&hostile, QStringLiteral("x"));
  for (const QString &html : {PropertyDescriptions::propertiesWindowText(&value),
                              PropertyDescriptions::listDialogText(&value), PropertyDescriptions::shortText(&value)}) {
    EXPECT_FALSE(html.contains("<a ")) << html;
    EXPECT_FALSE(html.contains("<img")) << html;
    EXPECT_FALSE(html.contains("<i>")) << html;
    EXPECT_TRUE(html.contains("&lt;a href=\"file:///etc/passwd\"&gt;here&lt;/a&gt; &amp; &lt;img src=x&gt;")) << html;
  }
  // The simple markup of the system's own help texts stays.
  struct Case
  {
    const char *text, *html;
  } cases[] = {
    {"Options:<ul><li>One</li><LI>Two</li></ul>", "Options:<ul><li>One</li><li>Two</li></ul>"},
    {"<b>bold</b> &amp; <i>it</i><br/>next", "<b>bold</b> &amp; <i>it</i><br/>next"},
    {"<p style=\"color:red\">x</p>", "&lt;p style=\"color:red\"&gt;x</p>"},
    {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    {"a < b && c > d\nline", "a &lt; b &amp;&amp; c &gt; d<br/>line"},
    {"&#60;ok&#x3c;", "&#60;ok&amp;#x3c;"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PropertyDescriptions::safeRichText(QString::fromLatin1(c.text)), QString::fromLatin1(c.html)) << c.text;
  EXPECT_TRUE(PropertyDescriptions::propertiesWindowText(&value).contains("Property saved as <b>evil&lt;b&gt;</b>"));
  // No "Inherited from" line for a value that is not a project value; no
  // "saved as" line for a class without a name.
  EXPECT_FALSE(PropertyDescriptions::propertiesWindowText(&value).contains("Inherited"));
  PropertyClass unnamed(QString(), PropertyClass::String, "P", "G", "S", "Long");
  SimplePropertyValue plain(&unnamed, QString());
  EXPECT_EQ(PropertyDescriptions::propertiesWindowText(&plain), QStringLiteral("<p>Long"));
}

TEST_F(PropertyGridModelTest, InformationValuesOfEachKind)
{
  struct Case
  {
    ProjectElement *node;
    QStringList names;
  } cases[] = {
    {system->solution(), {"name", "date_created", "date_modified", "macros"}},
    {project, {"project_type", "project_directory", "full_project_directory", "macros", "project_dependencies"}},
    {child(project, "Source Files"), {"filter"}},
    {child(project, "main.c"), {"full_path", "file_name", "date_created", "date_modified"}},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.node, nullptr);
    std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(c.node, "Debug"));
    for (const QString &name : c.names)
      EXPECT_NE(valueOf(*values, name), nullptr) << ProjectSystem::nodeName(c.node) << " " << name;
  }
  std::unique_ptr<PropertyValueList> file(NodePropertyValues::nodePropertyValues(child(project, "main.c"), "Debug"));
  EXPECT_EQ(valueOf(*file, "full_path")->valueText(), solutionDirectory + "/main.c");
  EXPECT_EQ(valueOf(*file, "file_name")->valueText(), QStringLiteral("main.c"));
  EXPECT_NE(valueOf(*file, "date_modified")->valueText(), QStringLiteral("(not available)"));
}

} // namespace
