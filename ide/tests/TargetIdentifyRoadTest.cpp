// "Identify Target On Connect" in the running IDE: a Generic target made in
// the Targets window, its debug library (the generic test library, whose
// device answers the idcode a case gives) chosen in the Properties window,
// connected with the row's Connect command.  With the option on, the
// target's Device Type shows the device the installation's device list
// names for the idcode, in the Properties window and in the status bar's
// target label; with it off the Device Type stays empty and the label
// names the target alone.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "GenericTestState.h"
#include "PropertiesWindow.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "PropertyValueList.h"
#include "TargetDefinitionList.h"
#include "TargetInterface.h"
#include "TargetWindow.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include <dlfcn.h>

#include <memory>

namespace {

// The names of the installation's device list that the idcode matches,
// read from the file itself: a device matches when the idcode masked with
// its "mask" (all bits when absent) equals its "idcode".
QStringList devicesListedFor(uint32_t idcode)
{
  QFile file(QStringLiteral(MORVALEN_INSTALL_TREE "/targets/devices.xml"));
  QDomDocument document;
  if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
    return {QStringLiteral("(no device list)")};
  QStringList names;
  const QDomNodeList devices = document.elementsByTagName(QStringLiteral("device"));
  for (int i = 0; i < devices.count(); ++i) {
    const QDomElement e = devices.at(i).toElement();
    bool okId = false, okMask = true;
    const uint32_t listed = e.attribute(QStringLiteral("idcode")).toUInt(&okId, 16);
    const uint32_t mask =
      e.hasAttribute(QStringLiteral("mask")) ? e.attribute(QStringLiteral("mask")).toUInt(&okMask, 16) : 0xFFFFFFFFu;
    if (okId && okMask && (idcode & mask) == listed)
      names << e.text().trimmed();
  }
  return names;
}

class TargetIdentifyRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::Ok); })));
    makeWindow();
  }
  void TearDown() override
  {
    tearDownIde();
    if (library_)
      dlclose(library_);
  }

  // The row's context menu command of the object name, triggered; false
  // when it is missing or disabled.
  bool rowCommand(TargetWindow *targets, QTreeWidgetItem *row, const char *name)
  {
    std::unique_ptr<QMenu> menu(targets->buildContextMenu(row));
    QAction *a = actionNamed(menu->actions(), name);
    if (!a || !a->isEnabled())
      return false;
    a->trigger();
    return true;
  }

  QStringList boxes_;
  void *library_ = nullptr;
};

} // namespace

TEST_F(TargetIdentifyRoad, TheConnectedDeviceIsNamedFromTheDeviceListOnlyWhenAsked)
{
  // An ARM7TDMI project.
  open(MORVALEN_TEST_DATA "/debugirq", "irq.kqp", "irq", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *targets = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
  ASSERT_NE(targets, nullptr);
  PropertiesWindow *properties = PropertiesWindow::instance();
  ASSERT_NE(properties, nullptr);
  QLabel *label = window_->statusItem(QStringLiteral("Show Target"));
  ASSERT_NE(label, nullptr);

  // A Generic target made with the window's New Target Interface menu.
  {
    std::unique_ptr<QMenu> menu(targets->buildContextMenu(nullptr));
    QAction *sub = actionTitled(menu->actions(), "New Target Interface");
    ASSERT_TRUE(sub && sub->menu());
    QAction *generic = actionTitled(sub->menu()->actions(), "Generic");
    ASSERT_NE(generic, nullptr);
    generic->trigger();
  }
  TargetInterface *target = nullptr;
  for (int i = 0; i < targets->targets().count(); ++i)
    if (targets->targets().at(i).typeName == "ARMGenericTargetInterface")
      target = targets->targets().at(i).target;
  ASSERT_NE(target, nullptr);
  QTreeWidgetItem *row = targets->itemOf(target);
  ASSERT_NE(row, nullptr);
  const QString name = row->text(0);
  auto select = [&] {
    row = targets->itemOf(target);
    ASSERT_NE(row, nullptr);
    targets->listView()->setCurrentItem(row);
    row->setSelected(true);
  };
  ASSERT_NO_FATAL_FAILURE(select());
  ASSERT_EQ(properties->mode(), "target-properties");

  // The target's rows of the Properties window, by property name.
  auto propertyRow = [&](const char *propertyName) -> PropertyGridItem * {
    PropertyValueList values;
    target->propertyValues(values);
    for (PropertyValue *value : values)
      if (value->propertyClass()->name() == QLatin1String(propertyName) ||
          value->propertyClass()->shortDescription() == QLatin1String(propertyName))
        return properties->grid()->rowFor(value->propertyClass());
    return nullptr;
  };

  // The debug library, kept in the user's directory, chosen in the
  // "Generic DLL File" row.
  const QString user = EnvironmentSettings::rootUserDirectory();
  ASSERT_TRUE(QDir().mkpath(user));
  const QString path = user + QStringLiteral("/generic_probe.so");
  ASSERT_TRUE(QFile::copy(QStringLiteral(GENERIC_TEST_LIBRARY), path));
  PropertyGridItem *dllRow = propertyRow("DLLFileName");
  ASSERT_NE(dllRow, nullptr);
  ASSERT_TRUE(dllRow->setValue(dllRow->propertyValue(), path));
  // The library the target loaded, and its device.
  library_ = dlopen(QFile::encodeName(QFileInfo(path).canonicalFilePath()).constData(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library_, nullptr) << "the target did not load the library";
  auto stateOf = reinterpret_cast<GenericTestStateFunction>(dlsym(library_, "genericTestState"));
  ASSERT_NE(stateOf, nullptr);
  GenericTestState *device = stateOf();
  ASSERT_NE(device, nullptr);

  const struct
  {
    const char *what;
    uint32_t idcode;
    bool listed;
  } cases[] = {{"an ARM7TDMI's idcode", 0x3F0F0F0Fu, true}, {"an idcode the list lacks", 0x1234ABCDu, false}};
  for (const auto &c : cases) {
    const QStringList listed = devicesListedFor(c.idcode);
    ASSERT_EQ(listed.size(), c.listed ? 1 : 0) << c.what << ": " << listed.join(", ").toStdString();
    // As the device list names it: the device and the idcode in upper-case
    // hex, or the bare idcode for a device it does not know.
    const QString named = c.listed ? listed.front() + QString::asprintf(" (0x%08X)", c.idcode)
                                   : QString::asprintf("Device ID: 0x%08X", c.idcode);
    for (const char *identify : {"Yes", "No"}) {
      SCOPED_TRACE(std::string(c.what) + ", identify " + identify);
      const bool on = QString(identify) == "Yes";
      ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Target/Identify", identify}}));
      device->idcode = c.idcode;
      boxes_.clear();
      ASSERT_NO_FATAL_FAILURE(select());
      ASSERT_TRUE(rowCommand(targets, row, "TargetConnectSelected")) << "no Connect command for the row";
      ASSERT_TRUE(target->isConnected()) << targets->lastError().toStdString() << boxes_.join("; ").toStdString();
      ASSERT_TRUE(window_->isTargetConnected());
      EXPECT_EQ(device->coreCode, 0) << "selected as an ARM7TDMI";
      EXPECT_EQ(target->deviceType(), on ? named : QString());
      // What the user sees: the Properties window's Device Type row and
      // the status bar's target label.
      ASSERT_NO_FATAL_FAILURE(select());
      PropertyGridItem *typeRow = propertyRow("Device Type");
      ASSERT_NE(typeRow, nullptr);
      // (The grid shows an empty value as "None".)
      EXPECT_EQ(typeRow->text(1), on ? named : QStringLiteral("None"));
      EXPECT_EQ(label->text(), on ? QStringLiteral(" %1 on %2 ").arg(named, name) : QStringLiteral(" %1 ").arg(name));
      EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
      // Disconnected with the row's Disconnect command.
      ASSERT_TRUE(rowCommand(targets, row, "TargetDisconnectSelected"));
      EXPECT_FALSE(target->isConnected());
      EXPECT_FALSE(window_->isTargetConnected());
      EXPECT_EQ(label->text(), QStringLiteral(" Disconnected (%1)").arg(name));
    }
  }
}
