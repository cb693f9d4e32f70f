// The Targets window and the Properties window of the running IDE: the
// selected target's values show in the Properties window, a value set there
// is kept in the saved target list, and no selection clears them.
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "IdeTestFixture.h"
#include "PropertiesWindow.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "PropertyValueList.h"
#include "TargetDefinitionList.h"
#include "TargetInterface.h"
#include "TargetWindow.h"

#include <QDomDocument>
#include <QMenu>
#include <QTreeWidget>

namespace {

class TargetPropertiesRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::Ok); })));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
  QStringList boxes_;
};

// The saved attribute of the first element named name in the saved list.
QString savedAttribute(const QString &targetName, const QString &attribute)
{
  QDomDocument document;
  if (!document.setContent(EnvironmentSettings::instance()->option("Target/Targets")->valueText()))
    return QString();
  for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (e.attribute("name") == targetName)
      return e.attribute(attribute);
  return QString();
}

} // namespace

TEST_F(TargetPropertiesRoad, TheSelectedTargetsValuesShowInThePropertiesWindow)
{
  auto *targets = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
  ASSERT_NE(targets, nullptr);
  PropertiesWindow *properties = PropertiesWindow::instance();
  ASSERT_NE(properties, nullptr);
  // A serial loader made with the window's New Target Interface menu.
  {
    std::unique_ptr<QMenu> menu(targets->buildContextMenu(nullptr));
    QAction *sub = actionTitled(menu->actions(), "New Target Interface");
    ASSERT_TRUE(sub && sub->menu());
    QAction *serial = actionTitled(sub->menu()->actions(), "Serial Loader");
    ASSERT_NE(serial, nullptr);
    serial->trigger();
  }
  TargetInterface *loader = nullptr;
  QTreeWidgetItem *row = nullptr;
  for (int i = 0; i < targets->targets().count(); ++i)
    if (targets->targets().at(i).typeName == "SerialLoaderTargetInterface") {
      loader = targets->targets().at(i).target;
      row = targets->itemOf(loader);
    }
  ASSERT_NE(row, nullptr);
  ASSERT_NE(loader, nullptr);
  PropertyValueList values;
  loader->propertyValues(values);
  ASSERT_FALSE(values.isEmpty());

  targets->listView()->setCurrentItem(row);
  row->setSelected(true);
  EXPECT_EQ(properties->mode(), "target-properties");
  EXPECT_EQ(properties->grid()->headerItem()->text(0), "Target Properties");
  QStringList missing;
  PropertyValue *port = nullptr;
  for (PropertyValue *value : values) {
    if (!properties->grid()->rowFor(value->propertyClass()))
      missing << value->propertyClass()->name();
    if (value->propertyClass()->name() == "port")
      port = value;
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();

  // A value set in the Properties window is in the saved list at once.
  ASSERT_NE(port, nullptr);
  PropertyGridItem *portRow = properties->grid()->rowFor(port->propertyClass());
  ASSERT_NE(portRow, nullptr);
  ASSERT_TRUE(portRow->setValue(portRow->propertyValue(), "/dev/ttyUSB7"));
  EXPECT_EQ(port->valueText(), "/dev/ttyUSB7");
  EXPECT_EQ(savedAttribute(row->text(0), "port"), "/dev/ttyUSB7");

  // No selection: the Properties window shows no target.
  targets->listView()->clearSelection();
  EXPECT_NE(properties->mode(), "target-properties");
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
}

// The Targets window's New Target Interface menu offers every kind of
// connection an ARM project can choose, in the order the user is given
// them; each one chosen there makes a row of its kind, kept in the saved
// list under its class name.
TEST_F(TargetPropertiesRoad, NewTargetInterfaceOffersEveryConnectionKindAndMakesEach)
{
  auto *targets = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
  ASSERT_NE(targets, nullptr);
  const struct
  {
    const char *text, *typeName;
  } kinds[] = {{"USB ZephConnect for ARM", "ARMUSBZephConnectTargetInterface"},
               {"ARM Simulator", "ARMSimulatorTargetInterface"},
               {"Serial Loader", "SerialLoaderTargetInterface"},
               {"Olimex ARM-USB-OCD", "OlimexARMUSBOCDTargetInterface"},
               {"Olimex ARM-USB-TINY", "OlimexARMUSBTinyTargetInterface"},
               {"Amontec JTAGkey", "AmontecJTAGkeyTargetInterface"},
               {"Xverve Signalyzer H", "XverveSignalyzerHTargetInterface"},
               {"Generic FT2232 Device", "GenericFT2232TargetInterface"},
               {"CMSIS-DAP", "CMSIS_DAP_ARMTargetInterface"},
               {"Macraigor Wiggler (20 Pin)", "ARM20PinWigglerTargetInterface"},
               {"Macraigor Wiggler (14 Pin)", "ARM14PinWigglerTargetInterface"},
               {"Generic", "ARMGenericTargetInterface"},
               {"Zylin ZY1000", "TarvikZylinZY1000TargetInterface"}};
  QStringList offered;
  {
    std::unique_ptr<QMenu> menu(targets->buildContextMenu(nullptr));
    QAction *sub = actionTitled(menu->actions(), "New Target Interface");
    ASSERT_TRUE(sub && sub->menu());
    for (QAction *action : sub->menu()->actions())
      offered << action->text();
  }
  QStringList expected;
  for (const auto &kind : kinds)
    expected << QString::fromLatin1(kind.text);
  EXPECT_EQ(offered, expected);
  for (const auto &kind : kinds) {
    SCOPED_TRACE(kind.text);
    const int before = targets->targets().count();
    std::unique_ptr<QMenu> menu(targets->buildContextMenu(nullptr));
    QAction *sub = actionTitled(menu->actions(), "New Target Interface");
    ASSERT_TRUE(sub && sub->menu());
    QAction *choice = actionTitled(sub->menu()->actions(), kind.text);
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    ASSERT_EQ(targets->targets().count(), before + 1);
    bool made = false;
    for (int i = 0; i < targets->targets().count(); ++i)
      if (targets->targets().at(i).typeName == QLatin1String(kind.typeName) && targets->targets().at(i).target)
        made = true;
    EXPECT_TRUE(made);
  }
  // The saved list holds a definition of each kind, named by its class.
  QDomDocument document;
  ASSERT_TRUE(document.setContent(EnvironmentSettings::instance()->option("Target/Targets")->valueText()));
  QStringList saved;
  for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    saved << e.tagName();
  for (const auto &kind : kinds)
    EXPECT_TRUE(saved.contains(QLatin1String(kind.typeName))) << kind.typeName << " in " << saved.join(' ').toStdString();
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
}
