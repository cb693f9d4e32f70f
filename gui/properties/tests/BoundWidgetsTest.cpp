// Controls bound to environment options, the favourite-properties menu of
// a project node and the simple properties dialog.

#include "PropertiesTestSupport.h"

#include "EnvironmentPropertyCheckSlider.h"
#include "FavoritePropertiesMenu.h"
#include "PropertyCheckBox.h"
#include "PropertyClass.h"
#include "PropertyEditing.h"
#include "PropertyEditor.h"
#include "PropertyHistoryComboBox.h"
#include "PropertyValueAction.h"
#include "PropertyValueList.h"
#include "PropertyWindowServices.h"
#include "SimplePropertiesDialog.h"
#include "SimplePropertyValue.h"
#include "StringEditor.h"
#include "FileSystemLocationEditor.h"
#include "FileSystemLocationSelectorComboBox.h"
#include "FileSelectorComboBox.h"
#include "TolmLineEdit.h"

#include <QActionGroup>
#include <QIcon>
#include <QPixmap>
#include <QMenu>

#include <memory>

namespace {

class BoundWidgetsTest : public HelloSolution
{
protected:
  void TearDown() override
  {
    PropertyWindowServices::setBuildConfigurationSource(nullptr);
    HelloSolution::TearDown();
  }
  QStringList texts(QMenu *menu)
  {
    QStringList list;
    for (QAction *a : menu->actions())
      list << a->text();
    return list;
  }
};

TEST_F(BoundWidgetsTest, ControlsFollowTheirOptionBothWays)
{
  EnvironmentPropertyValue *details = option("Environment/Properties Windows/Show Details");
  details->setValue(QStringLiteral("No"));
  PropertyCheckBox box(details, QStringLiteral("Details"));
  EXPECT_FALSE(box.isChecked());
  box.setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(details->valueText(), QStringLiteral("Yes"));
  details->setValue(QStringLiteral("No"));
  EXPECT_FALSE(box.isChecked());

  EnvironmentPropertyCheckSlider slider(details);
  EXPECT_EQ(slider.state(), 0);
  slider.click();
  EXPECT_EQ(details->valueText(), QStringLiteral("Yes"));
  EXPECT_EQ(slider.state(), 1);
  EXPECT_EQ(slider.toolTip(), details->propertyClass()->shortDescription() + " Enabled");

  EnvironmentPropertyValue *format = option("Environment/Properties Windows/Property Display Format");
  const QStringList choices = format->propertyClass()->enumerates();
  ASSERT_GE(choices.size(), 2);
  QActionGroup group(nullptr);
  group.setExclusive(true);
  auto *first = new PropertyValueAction(format, choices[0], QStringLiteral("First"), QKeySequence(), &group, "first");
  auto *second = new PropertyValueAction(format, choices[1], QStringLiteral("Second"), QKeySequence(), &group, "second");
  for (QAction *a : {static_cast<QAction *>(first), static_cast<QAction *>(second)}) {
    a->setCheckable(true);
    group.addAction(a);
  }
  second->setChecked(true);
  EXPECT_EQ(format->valueText(), choices[1]);
  format->setValue(choices[0]);
  EXPECT_TRUE(first->isChecked());
  EXPECT_FALSE(second->isChecked());
  EXPECT_EQ(first->labelText(), format->propertyClass()->shortDescription());

  EnvironmentPropertyValue *history = option("Text Editor/Find/History");
  ASSERT_NE(history, nullptr);
  history->setStringList({"newest", "older"});
  PropertyHistoryComboBox combo(history);
  ASSERT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.currentText(), QStringLiteral("newest"));
  history->setStringList({"third", "newest", "older"});
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("third"));
}

// The overloads with a text of their own use the option's short
// description all the same; of three radio items the one whose value the
// option takes from elsewhere is on.  A history with an empty entry shows
// it only when empty items are allowed.
TEST_F(BoundWidgetsTest, ValueActionOverloadsAndTheHistorysEmptyItems)
{
  EnvironmentPropertyValue *format = option("Environment/Debugger/Default Variable Display Mode");
  const QStringList choices = format->propertyClass()->enumerates();
  ASSERT_GE(choices.size(), 3);
  QActionGroup group(nullptr);
  group.setExclusive(true);
  QPixmap dot(16, 16);
  dot.fill(Qt::blue);
  PropertyValueAction *actions[] = {
    new PropertyValueAction(format, choices[0], QStringLiteral("ignored"), QStringLiteral("&A"), QKeySequence(), &group,
                            "a"),
    new PropertyValueAction(format, choices[1], QStringLiteral("ignored"), QIcon(dot), QStringLiteral("&B"),
                            QKeySequence(), &group, "b"),
    new PropertyValueAction(format, choices[2], QIcon(dot), QStringLiteral("&C"), QKeySequence(), &group, "c")};
  for (PropertyValueAction *a : actions) {
    a->setCheckable(true);
    group.addAction(a);
    EXPECT_EQ(a->labelText(), format->propertyClass()->shortDescription());
  }
  EXPECT_FALSE(actions[1]->icon().isNull());
  for (int i : {2, 0, 1}) {
    format->setValue(choices[i]);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(actions[j]->isChecked(), j == i) << i << " " << j;
  }
  actions[0]->setChecked(true);
  EXPECT_EQ(format->valueText(), choices[0]);

  EnvironmentPropertyValue *history = option("Text Editor/Find/History");
  ASSERT_NE(history, nullptr);
  history->setStringList({"a", "b", "", "c"});
  PropertyHistoryComboBox plain(history);
  QStringList shown;
  for (int i = 0; i < plain.count(); ++i)
    shown << plain.itemText(i);
  EXPECT_EQ(shown, (QStringList{"a", "b", "c"}));
  PropertyHistoryComboBox withEmpty(history, nullptr, true);
  shown.clear();
  for (int i = 0; i < withEmpty.count(); ++i)
    shown << withEmpty.itemText(i);
  EXPECT_EQ(shown, (QStringList{"a", "b", "", "c"}));
}

TEST_F(BoundWidgetsTest, FavoritePropertiesMenu)
{
  PropertyWindowServices::setBuildConfigurationSource([] { return QStringLiteral("Debug"); });
  option("Environment/Project Explorer/Context Menu Show Favorites")->setValue(QStringLiteral("Yes"));
  option("Environment/Project Explorer/Context Menu Common Folder")->setValue(QStringLiteral("No"));
  option("Environment/Project Explorer/Favorite Properties")
      ->setStringList({"arm_core_type", "c_preprocessor_definitions", "project_type", "build_output_file_name"});
  const PropertyClass *core = system->propertyClass("arm_core_type");
  const PropertyClass *definitions = system->propertyClass("c_preprocessor_definitions");
  system->setPropertyValue(project, system->propertyClass("build_output_file_name"), "Common",
                           "$(OutDir)/a_rather_long_output_file_name_here.elf");

  QMenu menu;
  const int added = FavoritePropertiesMenu::addFavoritePropertiesMenus(&menu, project);
  const QStringList items = texts(&menu);
  // Common's favourites directly, then a Debug submenu.
  EXPECT_TRUE(items.contains(core->shortDescription() + ": Cortex-M3")) << items.join("|").toStdString();
  bool cut = false;
  for (QAction *a : menu.actions())
    if (a->text().endsWith("...")) {
      cut = true;
      EXPECT_EQ(a->text().size(), 43);
      EXPECT_TRUE(a->whatsThis().endsWith("a_rather_long_output_file_name_here.elf"));
    }
  EXPECT_TRUE(cut) << items.join("|").toStdString();
  QMenu *debug = nullptr;
  for (QAction *a : menu.actions())
    if (a->menu() && a->text() == "Debug")
      debug = a->menu();
  ASSERT_NE(debug, nullptr) << items.join("|").toStdString();
  EXPECT_EQ(added, menu.actions().size());
  const QStringList debugItems = texts(debug);
  EXPECT_TRUE(debugItems.contains(definitions->shortDescription() + QChar(0x21E5) + "Not set"))
      << debugItems.join("|").toStdString();
  // A class that is not per configuration shows for Common only.
  const PropertyClass *type = system->propertyClass("project_type");
  if (!type->isPerConfiguration())
    for (const QString &text : debugItems)
      EXPECT_FALSE(text.startsWith(type->shortDescription()));

  // Choosing an item runs the editor on a copy of the value and stores it.
  PropertyEditing::EditorRunner previous = PropertyEditing::setEditorRunner([](PropertyEditor *editor) {
    if (auto *text = dynamic_cast<StringEditor *>(editor))
      text->lineEdit()->setText("FROM_MENU");
    if (auto *location = dynamic_cast<FileSystemLocationEditor *>(editor))
      location->chooser()->setText("FROM_MENU");
    return int(editor->metaObject()->className() == QByteArray("StringListPropertyEditor") ? QDialog::Rejected
                                                                                          : QDialog::Accepted);
  });
  for (QAction *a : menu.actions())
    if (a->text().endsWith("..."))
      a->trigger();
  PropertyEditing::setEditorRunner(previous);
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, system->propertyClass("build_output_file_name"), "Common"),
            QStringLiteral("FROM_MENU"));

  // Off: nothing.
  option("Environment/Project Explorer/Context Menu Show Favorites")->setValue(QStringLiteral("No"));
  QMenu none;
  EXPECT_EQ(FavoritePropertiesMenu::addFavoritePropertiesMenus(&none, project), 0);
  EXPECT_TRUE(none.actions().isEmpty());
}

TEST_F(BoundWidgetsTest, SimplePropertiesDialogPages)
{
  PropertyClass general(QStringLiteral("a"), PropertyClass::String, "General", "G", "A", "");
  PropertyClass debug(QStringLiteral("b"), PropertyClass::String, "Debug", "G", "B", "");
  PropertyClass none(QStringLiteral("c"), PropertyClass::String, "", "G", "C", "");
  struct Case
  {
    QList<const PropertyClass *> classes;
    QStringList pages;
  } cases[] = {
    {{&general}, {"All"}},
    {{&none}, {"All"}},
    {{&general, &none}, {"All", "General"}},
    {{&general, &debug}, {"All", "General", "Debug"}},
  };
  for (const Case &k : cases) {
    // The list owns its values.
    PropertyValueList values;
    for (const PropertyClass *c : k.classes)
      values.append(new SimplePropertyValue(c, "1"));
    SimplePropertiesDialog dialog("Heading", nullptr, &values);
    EXPECT_EQ(dialog.pageNames(), k.pages);
    EXPECT_EQ(dialog.currentPageName(), QStringLiteral("All"));
    EXPECT_EQ(dialog.strip()->isHidden(), k.pages.size() == 1);
  }
}

} // namespace

#include "ProjectPropertyRows.h"

#include <QTreeWidget>

namespace {

class ProjectPropertyRowsTest : public HelloSolution
{
};

TEST_F(ProjectPropertyRowsTest, ConfigurationAndPropertyRowsOfANode)
{
  // The project holds settings in Common and DebugIO.
  ProjectPropertyRows::Rows rows = ProjectPropertyRows::rowsFor(project, 2, true);
  EXPECT_TRUE(rows.groupRow);
  EXPECT_EQ(rows.groupText, QStringLiteral("Project Properties"));
  ASSERT_EQ(rows.configurations.size(), 2);
  EXPECT_EQ(rows.configurations[0].configuration, QStringLiteral("Common"));
  EXPECT_EQ(rows.configurations[0].sortGroup, -2);
  EXPECT_EQ(rows.configurations[1].configuration, QStringLiteral("DebugIO"));
  const PropertyClass *core = system->propertyClass("arm_core_type");
  bool sawCore = false;
  for (const auto &row : rows.configurations[0].rows)
    if (row.propertyClass == core) {
      sawCore = true;
      EXPECT_EQ(row.text, core->shortDescription() + ": Cortex-M3");
      EXPECT_EQ(row.sortGroup, -2);
    }
  EXPECT_TRUE(sawCore);
  // A favourite comes first.
  option("Environment/Properties Windows/Favorites Grouped")->setValue("Yes");
  option("Environment/Project Explorer/Favorite Properties")->setStringList({"arm_core_type"});
  const ProjectPropertyRows::Rows flat = ProjectPropertyRows::rowsFor(project, 1, false);
  for (const auto &row : flat.configurations[0].rows)
    if (row.propertyClass == core)
      EXPECT_EQ(row.sortGroup, -3);
  EXPECT_FALSE(flat.configurations[0].hasRow);
  EXPECT_TRUE(ProjectPropertyRows::rowsFor(project, 0, true).configurations.isEmpty());

  // In a tree: open rows stay open over a refresh; removing the last row of
  // a configuration removes its row and the setting.
  QTreeWidget tree;
  auto *nodeRow = new QTreeWidgetItem(&tree, QStringList{"hello"});
  auto *sources = new QTreeWidgetItem(nodeRow, QStringList{"Source Files"});
  new QTreeWidgetItem(sources, QStringList{"main.c"});
  nodeRow->setExpanded(true);
  sources->setExpanded(true);
  ProjectPropertyRows::refresh(nodeRow, project, 2, true);
  ASSERT_EQ(nodeRow->childCount(), 2);
  EXPECT_EQ(nodeRow->child(1), sources);
  QTreeWidgetItem *group = nodeRow->child(0);
  EXPECT_EQ(group->text(0), QStringLiteral("Project Properties"));
  ASSERT_EQ(group->childCount(), 2);
  EXPECT_EQ(group->child(0)->text(0), QStringLiteral("Common"));
  group->setExpanded(true);
  group->child(1)->setExpanded(true);
  ProjectPropertyRows::refresh(nodeRow, project, 2, true);
  group = nodeRow->child(0);
  EXPECT_TRUE(group->isExpanded());
  EXPECT_FALSE(group->child(0)->isExpanded());
  EXPECT_TRUE(group->child(1)->isExpanded());
  // The node's own rows keep their state.
  EXPECT_TRUE(sources->isExpanded());
  // Without Common's own row its settings sit directly under the node row,
  // in front of the node's children.
  ProjectPropertyRows::refresh(nodeRow, project, 1, false);
  EXPECT_EQ(nodeRow->child(0)->data(0, ProjectPropertyRows::KindRole).toInt(), int(ProjectPropertyRows::PropertyKind));
  EXPECT_EQ(nodeRow->child(nodeRow->childCount() - 1), sources);
  ProjectPropertyRows::refresh(nodeRow, project, 2, true);
  group = nodeRow->child(0);
  QTreeWidgetItem *debugIO = group->child(1);
  ASSERT_EQ(debugIO->childCount(), 1);
  const PropertyClass *exclude = system->propertyClass("build_exclude_from_build");
  EXPECT_EQ(debugIO->child(0)->text(0), exclude->shortDescription() + ": Yes");
  ProjectPropertyRows::removePropertyRow(debugIO->child(0), project);
  EXPECT_EQ(group->childCount(), 1);
  EXPECT_TRUE(ProjectSystem::localPropertyValue(project, exclude, "DebugIO").isNull());
}

} // namespace
