// The Properties window on the example solution: the node's values in both
// views, the search, the configuration chooser and the description pane,
// with a picture of the window on a project node.

#include "PropertiesTestSupport.h"

#include "ConfigurationComboBox.h"
#include "NodePropertyValues.h"
#include "PropertiesWindow.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "PropertyWindowServices.h"
#include "SearchBox.h"
#include "SimplePropertyValue.h"
#include "TolmLineEdit.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QTextBrowser>
#include <QToolButton>

namespace {

class PropertiesWindowTest : public HelloSolution
{
protected:
  void TearDown() override
  {
    PropertyWindowServices::setBuildConfigurationSource(nullptr);
    HelloSolution::TearDown();
  }
  QStringList topRows(PropertyListView *grid)
  {
    QStringList rows;
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
      rows << grid->topLevelItem(i)->text(0);
    return rows;
  }
};

TEST_F(PropertiesWindowTest, ProjectNodeInBothViews)
{
  PropertyWindowServices::setBuildConfigurationSource([] { return QStringLiteral("Release"); });
  PropertiesWindow window;
  // Its commands are "FocusPropertiesWindow" and the like; its state is
  // kept under its object name.
  EXPECT_EQ(window.objectName(), QStringLiteral("$ide_properties_window"));
  EXPECT_EQ(window.actionName(), QStringLiteral("PropertiesWindow"));
  EXPECT_EQ(PropertiesWindow::instance(), &window);
  EXPECT_EQ(window.defaultDockSite("Standard"), QStringLiteral("*DockRightBottom"));
  EXPECT_EQ(window.defaultDockSite("Properties"), QStringLiteral("*DockEditLeft"));
  EXPECT_EQ(window.defaultDockSite("Debug"), QStringLiteral("DockRightBottom"));

  // No configuration asked for and the chooser on "Active": the build
  // configuration's values.
  window.showProjectNode(project, QString(), QString(), nullptr, false);
  EXPECT_EQ(window.mode(), QStringLiteral("project-settings"));
  EXPECT_FALSE(window.configurationBox()->isHidden());
  EXPECT_EQ(window.configurationBox()->itemText(0), QStringLiteral("Active: Release"));
  EXPECT_EQ(window.shownConfiguration(), QStringLiteral("Release"));
  EXPECT_EQ(window.grid()->headerItem()->text(0), QStringLiteral("hello Properties"));
  ASSERT_TRUE(window.categorizedButton()->isChecked());
  EXPECT_GT(window.grid()->rowCount(), 50);

  // The chooser lists the public and the private configurations.
  QStringList entries;
  for (int i = 0; i < window.configurationBox()->count(); ++i)
    entries << window.configurationBox()->itemText(i);
  EXPECT_EQ(entries.mid(0, 2), QStringList({"Active: Release", "Public Configurations"}));
  EXPECT_TRUE(entries.contains("Debug"));
  EXPECT_TRUE(entries.contains("Private Configurations"));
  EXPECT_TRUE(entries.contains("Common"));
  EXPECT_TRUE(window.configurationBox()->isTitle(1));

  // The Setting header switches to the by-state view through the setting.
  window.grid()->header()->sectionClicked(1);
  EXPECT_FALSE(window.categorizedButton()->isChecked());
  EXPECT_TRUE(window.alphabeticButton()->isChecked());
  EXPECT_EQ(option("Environment/Properties Windows/Property Display Format")->intValue(), 0);
  EXPECT_EQ(topRows(window.grid()), QStringList({"Overridden Options", "Default Options", "(Information)"}));
  window.grid()->header()->sectionClicked(0);
  EXPECT_TRUE(window.categorizedButton()->isChecked());

  // A refill keeps the current property.
  window.selectPropertyByName("gcc_optimization_level");
  ASSERT_NE(window.grid()->currentPropertyRow(), nullptr);
  const QString current = window.grid()->currentPropertyRow()->text(0);
  window.showProjectNode(project, "Debug", QString(), nullptr, false);
  ASSERT_NE(window.grid()->currentPropertyRow(), nullptr);
  EXPECT_EQ(window.grid()->currentPropertyRow()->text(0), current);
  EXPECT_TRUE(window.descriptionView()->toPlainText().contains("Property saved as gcc_optimization_level."))
      << window.descriptionView()->toPlainText();

  // The search narrows the rows and stays while another node is shown.
  window.searchBox()->lineEdit()->setText("optimization");
  const int narrowed = window.grid()->rowCount();
  EXPECT_GT(narrowed, 0);
  EXPECT_LT(narrowed, 20);
  window.showProjectNode(child(project, "main.c"), "Debug", QString(), nullptr, false);
  EXPECT_EQ(window.searchBox()->text(), QStringLiteral("optimization"));
  // Another mode clears it.
  PropertyClass info(QStringLiteral("target_info"), PropertyClass::String, "", "Target", "Connection", "The target.");
  auto *values = new PropertyValueList;
  auto *value = new SimplePropertyValue(&info, QStringLiteral("Simulator"));
  value->setListOwned(true);
  values->append(value);
  window.showProperties("target-properties", nullptr, "Target Properties", values, false, nullptr);
  EXPECT_TRUE(window.searchBox()->text().isEmpty());
  EXPECT_TRUE(window.configurationBox()->isHidden());
  EXPECT_EQ(window.grid()->rowCount(), 1);
  window.clearProperties("target-properties");
  EXPECT_TRUE(window.mode().isEmpty());
  EXPECT_EQ(window.grid()->rowCount(), 0);

  // The description pane follows its setting.
  window.descriptionButton()->toggle();
  EXPECT_FALSE(option("Environment/Properties Windows/Show Details")->toBool());
  EXPECT_TRUE(window.descriptionView()->isHidden());
  window.descriptionButton()->toggle();
  EXPECT_TRUE(option("Environment/Properties Windows/Show Details")->toBool());
}

TEST_F(PropertiesWindowTest, PictureOnAProjectNode)
{
  QMainWindow frame;
  frame.resize(420, 720);
  auto *window = new PropertiesWindow(&frame);
  frame.addDockWidget(Qt::RightDockWidgetArea, window);
  frame.setCentralWidget(new QWidget(&frame));
  frame.centralWidget()->setMaximumWidth(1);
  window->showProjectNode(project, "Debug", "c_preprocessor_definitions", nullptr, true);
  frame.show();
  QApplication::processEvents();
  ASSERT_TRUE(window->grab().save(screensDirectory() + "/properties-window.png"));

  // The grid alone, in the by-state view with a search.
  PropertyListView grid(nullptr, "grid", 2);
  grid.resize(520, 420);
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Debug"));
  // Values of the environment beside them: a count with its unit, its
  // special value at 0, and an empty value.
  PropertyClass depth(QStringLiteral("backup_depth"), PropertyClass::IntegerRange, 0, 99999, "Editor",
                      "(Information)", "Backup Files Kept", "", 0);
  depth.setSuffix(QStringLiteral("files"));
  depth.setSpecialValue(QStringLiteral("None kept"));
  PropertyClass threads(QStringLiteral("threads"), PropertyClass::IntegerRange, 0, 16, "Build", "(Information)",
                        "Building Threads", "", 0);
  threads.setSpecialValue(QStringLiteral("Auto"));
  PropertyClass empty(QStringLiteral("empty"), PropertyClass::String, "Build", "(Information)", "Build Note", "");
  for (auto [c, text] : {std::pair<const PropertyClass *, const char *>{&depth, "12345"}, {&threads, "0"},
                         {&empty, ""}}) {
    auto *v = new SimplePropertyValue(c, QString::fromLatin1(text));
    v->setListOwned(true);
    values->append(v);
  }
  grid.showProperties(values.get(), nullptr, QString(), QString(), false, QString(), false);
  grid.show();
  QApplication::processEvents();
  ASSERT_TRUE(grid.grab().save(screensDirectory() + "/property-grid.png"));
}

} // namespace
