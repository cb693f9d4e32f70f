// "Identify Target On Connect" in the running IDE: a Generic target made in
// the Targets window, its debug library (the generic test library, whose
// device answers the idcode a case gives) chosen in the Properties window,
// connected with the row's Connect command.  With the option on, the
// target's Device Type shows the device the installation's device list
// names for the idcode, in the Properties window and in the status bar's
// target label; with it off the Device Type stays empty and the label
// names the target alone.  A Cortex-M is named from its CPUID as the
// architecture manual lays the register out, and its identification lines
// (the name, the breakpoint and watchpoint unit counts) go to the target
// log only when identifying.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "BuildLog.h"
#include "CortexMDebugModel.h"
#include "GenericTestState.h"
#include "OutputWindow.h"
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

#include <map>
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
  bool rowCommand(QTreeWidgetItem *row, const char *name)
  {
    std::unique_ptr<QMenu> menu(targets_->buildContextMenu(row));
    QAction *a = actionNamed(menu->actions(), name);
    if (!a || !a->isEnabled())
      return false;
    a->trigger();
    return true;
  }

  // The target's row in the Targets window, selected.
  QTreeWidgetItem *select()
  {
    QTreeWidgetItem *row = targets_->itemOf(target_);
    if (row) {
      targets_->listView()->setCurrentItem(row);
      row->setSelected(true);
    }
    return row;
  }

  // The target's row of the Properties window of the property name or
  // title.
  PropertyGridItem *propertyRow(const char *propertyName)
  {
    PropertyValueList values;
    target_->propertyValues(values);
    for (PropertyValue *value : values)
      if (value->propertyClass()->name() == QLatin1String(propertyName) ||
          value->propertyClass()->shortDescription() == QLatin1String(propertyName))
        return PropertiesWindow::instance()->grid()->rowFor(value->propertyClass());
    return nullptr;
  }

  // The project opened, a Generic target made with the Targets window's New
  // Target Interface menu and its debug library, kept in the user's
  // directory, chosen in its "Generic DLL File" row; device_ is the state
  // of the library it loaded.
  void genericTargetFor(const char *directory, const char *solution, const char *project)
  {
    open(directory, solution, project, "Debug");
    ASSERT_FALSE(HasFatalFailure());
    targets_ = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
    ASSERT_NE(targets_, nullptr);
    ASSERT_NE(PropertiesWindow::instance(), nullptr);
    {
      std::unique_ptr<QMenu> menu(targets_->buildContextMenu(nullptr));
      QAction *sub = actionTitled(menu->actions(), "New Target Interface");
      ASSERT_TRUE(sub && sub->menu());
      QAction *generic = actionTitled(sub->menu()->actions(), "Generic");
      ASSERT_NE(generic, nullptr);
      generic->trigger();
    }
    for (int i = 0; i < targets_->targets().count(); ++i)
      if (targets_->targets().at(i).typeName == "ARMGenericTargetInterface")
        target_ = targets_->targets().at(i).target;
    ASSERT_NE(target_, nullptr);
    QTreeWidgetItem *row = select();
    ASSERT_NE(row, nullptr);
    name_ = row->text(0);
    ASSERT_EQ(PropertiesWindow::instance()->mode(), "target-properties");
    const QString user = EnvironmentSettings::rootUserDirectory();
    ASSERT_TRUE(QDir().mkpath(user));
    const QString path = user + QStringLiteral("/generic_probe.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(GENERIC_TEST_LIBRARY), path));
    PropertyGridItem *dllRow = propertyRow("DLLFileName");
    ASSERT_NE(dllRow, nullptr);
    ASSERT_TRUE(dllRow->setValue(dllRow->propertyValue(), path));
    library_ = dlopen(QFile::encodeName(QFileInfo(path).canonicalFilePath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library_, nullptr) << "the target did not load the library";
    auto stateOf = reinterpret_cast<GenericTestStateFunction>(dlsym(library_, "genericTestState"));
    ASSERT_NE(stateOf, nullptr);
    device_ = stateOf();
    ASSERT_NE(device_, nullptr);
  }

  // Tools > Options' "Identify Target On Connect" set, then the target
  // connected with its row's Connect command.
  void connectWithIdentify(const char *identify)
  {
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Target/Identify", identify}}));
    boxes_.clear();
    QTreeWidgetItem *row = select();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(rowCommand(row, "TargetConnectSelected")) << "no Connect command for the row";
    ASSERT_TRUE(target_->isConnected()) << targets_->lastError().toStdString() << boxes_.join("; ").toStdString();
    ASSERT_TRUE(window_->isTargetConnected());
  }

  // What the user sees of the device type: the Properties window's Device
  // Type row and the status bar's target label; then the row's Disconnect.
  void expectDeviceTypeShownThenDisconnect(const QString &deviceType)
  {
    EXPECT_EQ(target_->deviceType(), deviceType);
    ASSERT_NE(select(), nullptr);
    PropertyGridItem *typeRow = propertyRow("Device Type");
    ASSERT_NE(typeRow, nullptr);
    // (The grid shows an empty value as "None".)
    EXPECT_EQ(typeRow->text(1), deviceType.isEmpty() ? QStringLiteral("None") : deviceType);
    QLabel *label = window_->statusItem(QStringLiteral("Show Target"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), deviceType.isEmpty() ? QStringLiteral(" %1 ").arg(name_)
                                                  : QStringLiteral(" %1 on %2 ").arg(deviceType, name_));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
    ASSERT_TRUE(rowCommand(select(), "TargetDisconnectSelected"));
    EXPECT_FALSE(target_->isConnected());
    EXPECT_FALSE(window_->isTargetConnected());
    EXPECT_EQ(label->text(), QStringLiteral(" Disconnected (%1)").arg(name_));
  }

  QStringList boxes_;
  void *library_ = nullptr;
  TargetWindow *targets_ = nullptr;
  TargetInterface *target_ = nullptr;
  QString name_;
  GenericTestState *device_ = nullptr;
};

// Every line of the log's rows and their rows, in order.
void collectLines(QTreeWidgetItem *item, QStringList &lines)
{
  for (int i = 0; i < item->childCount(); ++i) {
    lines << static_cast<BuildLogItem *>(item->child(i))->message();
    collectLines(item->child(i), lines);
  }
}

} // namespace

TEST_F(TargetIdentifyRoad, TheConnectedDeviceIsNamedFromTheDeviceListOnlyWhenAsked)
{
  // An ARM7TDMI project.
  ASSERT_NO_FATAL_FAILURE(genericTargetFor(MORVALEN_TEST_DATA "/debugirq", "irq.kqp", "irq"));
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
      device_->idcode = c.idcode;
      ASSERT_NO_FATAL_FAILURE(connectWithIdentify(identify));
      EXPECT_EQ(device_->coreCode, 0) << "selected as an ARM7TDMI";
      ASSERT_NO_FATAL_FAILURE(expectDeviceTypeShownThenDisconnect(QString(identify) == "Yes" ? named : QString()));
    }
  }
}

TEST_F(TargetIdentifyRoad, ACortexMIsNamedByItsCPUIDAndLogsItsUnitsOnlyWhenAsked)
{
  // A Cortex-M3 project; the library's device is a Cortex-M.
  ASSERT_NO_FATAL_FAILURE(genericTargetFor(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello"));
  auto *targetLog = qobject_cast<BuildLog *>(window_->outputWindow()->findLog("&Target"));
  ASSERT_NE(targetLog, nullptr);
  for (const char *identify : {"Yes", "No"}) {
    SCOPED_TRACE(std::string("identify ") + identify);
    const bool on = QString(identify) == "Yes";
    targetLog->clear();
    ASSERT_NO_FATAL_FAILURE(connectWithIdentify(identify));
    ASSERT_NE(device_->model, nullptr);
    // The device's own registers: CPUID (PARTNO in bits 15:4, variant in
    // 23:20, revision in 3:0), FP_CTRL's NUM_CODE (bits 7:4) and
    // DWT_CTRL's NUMCOMP (bits 31:28).
    uint32_t cpuid = 0, fpCtrl = 0, dwtCtrl = 0;
    ASSERT_TRUE(device_->model->readWord(0xE000ED00u, cpuid));
    ASSERT_TRUE(device_->model->readWord(0xE0002000u, fpCtrl));
    ASSERT_TRUE(device_->model->readWord(0xE0001000u, dwtCtrl));
    // The cores' part numbers as ARM's reference manuals give them.
    const std::map<uint32_t, const char *> parts = {{0xC20, "Cortex-M0"}, {0xC21, "Cortex-M1"}, {0xC23, "Cortex-M3"},
                                                    {0xC24, "Cortex-M4"}, {0xC27, "Cortex-M7"}, {0xC60, "Cortex-M0+"}};
    const auto part = parts.find((cpuid >> 4) & 0xFFF);
    ASSERT_NE(part, parts.end()) << std::hex << cpuid;
    const QString named = QString::asprintf("%s r%up%u", part->second, (cpuid >> 20) & 0xF, cpuid & 0xF);
    QStringList lines;
    for (BuildLogItem *top : targetLog->topLevelItems()) {
      lines << top->message();
      collectLines(top, lines);
    }
    const QStringList units = {QString::asprintf("Num Breakpoints %u", (fpCtrl >> 4) & 0xF),
                               QString::asprintf("Num Watchpoints %u", dwtCtrl >> 28)};
    for (const QString &line : QStringList{named} + units)
      EXPECT_EQ(lines.contains(line), on) << line.toStdString() << " in " << lines.join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(expectDeviceTypeShownThenDisconnect(on ? named : QString()));
  }
}
