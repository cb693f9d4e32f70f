// The target interface base: properties, connection choice, target scripts
// and their hooks, the extras menu, no-load sections, factory and values.
#include "LoadFileTestSupport.h"
#include "TargetTestSupport.h"

#include "ConnectionPropertyClass.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfaceFactory.h"
#include "TargetInterfacePropertyValue.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

using lftest::errorOf;

struct Base : ::testing::Test
{
  RecordingHelper helper;
  FakeMemory ram{0x20000000, 0x1000};
  FakeTarget target{&helper, &ram};
  void SetUp() override { helper.target = &target; }
};

class ChoiceTarget : public FakeTarget
{
public:
  using FakeTarget::FakeTarget;
  const char *connectionHelpText() override { return "Serial number of the probe"; }
};

} // namespace

TEST_F(Base, SelectedConnection)
{
  struct Case
  {
    bool choice;
    QStringList available;
    const char *stored;
    const char *expected;
  } cases[] = {
      {true, {"A"}, "B", "B"},   {true, {"A", "C"}, "B", "A"}, {true, {"A", "B"}, "B", "B"},
      {true, {}, "B", "B"},      {false, {"A", "C"}, "B", "B"}, {true, {"A", "C"}, "", "A"},
  };
  for (const Case &c : cases) {
    target.choice = c.choice;
    target.available = c.available;
    target.setConnection(QString::fromLatin1(c.stored));
    EXPECT_EQ(target.selectedConnection(), QString::fromLatin1(c.expected))
        << c.stored << " of " << c.available.join(',').toStdString();
  }
  // An interface whose connection property shows a help text: a
  // connection never chosen is none (or the first offered), never the
  // help text.
  ChoiceTarget probe(&helper, &ram);
  probe.choice = true;
  for (const QStringList &available : {QStringList(), QStringList{"A"}, QStringList{"A", "C"}}) {
    probe.available = available;
    probe.setConnection(QString());
    EXPECT_EQ(probe.selectedConnection(), available.size() > 1 ? available.first() : QString())
        << available.join(',').toStdString();
  }
}

TEST_F(Base, PropertiesTheConstructorMakes)
{
  FakeTarget generic(&helper, &ram, nullptr, "Generic");
  FakeTarget lower(&helper, &ram, nullptr, "generic");
  EXPECT_EQ(generic.connectionProperty()->page(), QStringLiteral("Debugging"));
  EXPECT_EQ(generic.deviceTypePropertyValue()->propertyClass()->page(), QStringLiteral("Debugging"));
  EXPECT_EQ(lower.connectionProperty()->page(), QString());
  EXPECT_EQ(lower.deviceTypePropertyValue()->propertyClass()->page(), QString());
  const PropertyClass *connection = target.connectionProperty();
  EXPECT_EQ(connection->name(), QStringLiteral("Connection"));
  EXPECT_EQ(connection->type(), int(PropertyClass::Enumeration));
  EXPECT_EQ(connection->shortDescription(), QStringLiteral("Host Connection"));
  EXPECT_EQ(connection->order(), -1000);
  EXPECT_TRUE(connection->isEditable());
  EXPECT_TRUE(target.deviceTypePropertyValue()->propertyClass()->isReadOnly());
  // Seventeen project-level properties per interface went to the host.
  EXPECT_EQ(helper.registered.size(), size_t(3 * 17));
  struct Case
  {
    const char *name;
    int type;
    const char *group;
    const char *shortText;
    const char *defaultText;
  } cases[] = {
      {"target_loader_erase_all", PropertyClass::Enumeration, "Target Loader Options", "Erase All", "Default"},
      {"target_loader_no_load_sections", PropertyClass::StringList, "Loader Options", "No Load Sections", ""},
      {"arm_linker_jtag_pad_pre_ir", PropertyClass::IntegerRange, "JTAG Chain Options",
       "JTAG Instruction Bits Before", "0"},
      {"arm_linker_jtag_pad_post_dr", PropertyClass::IntegerRange, "JTAG Chain Options", "JTAG Data Bits After", "0"},
      {"target_script_file", PropertyClass::FileName, "Target Script Options", "Target Script File", ""},
      {"target_go_script", PropertyClass::JavaScript, "Target Script Options", "Run Script", ""},
      {"target_extras_script", PropertyClass::JavaScript, "Target Script Options", "Target Extras Script", ""},
  };
  for (const Case &c : cases) {
    const PropertyClass *p = target.projectPropertyClass(QString::fromLatin1(c.name));
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->type(), c.type) << c.name;
    EXPECT_EQ(p->page(), QStringLiteral("Debugging")) << c.name;
    EXPECT_EQ(p->group(), PropertyClass::normaliseGroup(QString::fromLatin1(c.group))) << c.name;
    EXPECT_EQ(p->shortDescription(), QString::fromLatin1(c.shortText)) << c.name;
    EXPECT_EQ(p->defaultValue(), QString::fromLatin1(c.defaultText)) << c.name;
  }
  EXPECT_EQ(target.projectPropertyClass("arm_linker_jtag_pad_pre_ir")->suffix(), QStringLiteral("bits"));
  EXPECT_EQ(target.projectPropertyClass("arm_linker_jtag_pad_pre_ir")->maximum(), 1024);
  EXPECT_EQ(target.projectPropertyClass("target_loader_no_load_sections")->order(), -84);
  EXPECT_EQ(target.projectPropertyClass("target_loader_erase_all")->enumerationValues(),
            (QStringList{"Yes", "No", "Default"}));
}

TEST_F(Base, DestroyingAnInterfaceTakesItsPropertiesOutOfTheRegistry)
{
  const size_t before = helper.registered.size();
  {
    FakeTarget other(&helper, &ram);
    EXPECT_EQ(helper.registered.size(), before + 17);
  }
  EXPECT_EQ(helper.registered.size(), before);
  EXPECT_EQ(helper.unregistered, 17);
}

TEST_F(Base, SaveAndRestoreProperties)
{
  ChoiceTarget t(&helper, &ram);
  t.choice = true;
  t.available = {"A", "B"};
  QDomDocument document;
  QDomElement element = document.createElement(QStringLiteral("target"));
  t.setDeviceType(QStringLiteral("Cortex-M3"));
  t.saveProperties(element);
  EXPECT_FALSE(element.hasAttribute(QStringLiteral("Connection"))) << "a value equal to its default was saved";
  EXPECT_EQ(element.attributes().count(), 0) << "the read-only device type was saved";
  t.setConnection(QStringLiteral("B"));
  t.saveProperties(element);
  EXPECT_EQ(element.attribute(QStringLiteral("Connection")), QStringLiteral("B"));
  ChoiceTarget back(&helper, &ram);
  back.choice = true;
  EXPECT_TRUE(back.restoreProperties(element));
  EXPECT_EQ(back.connectionPropertyValue()->valueText(), QStringLiteral("B"));
  QDomElement other = document.createElement(QStringLiteral("target"));
  other.setAttribute(QStringLiteral("Connection"), QStringLiteral("A"));
  EXPECT_TRUE(back.loadDefinition(other));
  EXPECT_EQ(back.selectedConnection(), QStringLiteral("A"));
}

TEST_F(Base, PropertyValuesAndTheConnectionClass)
{
  PropertyValueList list;
  target.propertyValues(list);
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list.at(0), target.deviceTypePropertyValue());
  target.connected = false;
  PropertyValueList none;
  target.propertyValues(none);
  EXPECT_TRUE(none.isEmpty());
  // Without a choice: no values, and the default is the (empty) help text.
  auto *connection = static_cast<ConnectionPropertyClass *>(target.connectionProperty());
  target.available = {"A", "B"};
  EXPECT_TRUE(connection->enumerates().isEmpty());
  EXPECT_EQ(target.connectionPropertyValue()->valueText(), QString());
  ChoiceTarget t(&helper, &ram);
  t.choice = true;
  t.available = {"A", "B"};
  auto *c = static_cast<ConnectionPropertyClass *>(t.connectionProperty());
  EXPECT_EQ(c->enumerates(), (QStringList{"A", "B"}));
  EXPECT_EQ(t.connectionPropertyValue()->valueText(), QStringLiteral("Serial number of the probe"));
  t.setConnection(QStringLiteral("B"));
  EXPECT_EQ(t.connectionPropertyValue()->valueText(), QStringLiteral("B"));
  t.setConnection(QString());
  EXPECT_EQ(t.connectionPropertyValue()->valueText(), QStringLiteral("Serial number of the probe"));
  EXPECT_EQ(t.connectionPropertyValue()->clone(), nullptr);
  PropertyValueList withChoice;
  t.propertyValues(withChoice);
  EXPECT_EQ(withChoice.size(), 2);
}

TEST_F(Base, HooksRunTheirScriptsWithDescriptions)
{
  struct Case
  {
    const char *property;
    std::function<int()> run;
    const char *description;
  } cases[] = {
      {"target_debug_interface_reset_script", [&] { return target.runDebugInterfaceResetScript(); },
       "Executing debug interface reset script"},
      {"target_attach_script", [&] { return target.attach(); }, "Executing attach script"},
      {"target_go_script", [&] { return target.runGoScript(); }, "Executing run script"},
      {"target_stop_script", [&] { return target.runStopScript(); }, "Executing stop script"},
      {"target_debug_begin_script", [&] { return target.debugBegin(); }, "Executing debug begin script"},
      {"target_debug_end_script", [&] { return target.debugEnd(); }, "Executing debug end script"},
      {"target_connect_script", [&] { return target.runConnectScript(); }, "Executing connect script"},
      {"target_disconnect_script", [&] { return target.runDisconnectScript(); }, "Executing disconnect script"},
      {"target_reset_script", [&] { return target.prepareForDownload(true); }, "Preparing target for download"},
      {"target_reset_script", [&] { return target.prepareForDownload(false); },
       "Preparing target for user application"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.description);
    helper.properties.clear();
    helper.calls.clear();
    EXPECT_EQ(c.run(), 1) << "an empty hook did not succeed";
    EXPECT_TRUE(helper.calls.isEmpty());
    helper.properties[QString::fromLatin1(c.property)] = QStringLiteral("TargetInterface.pokeByte(0x20000000, 7); 42");
    EXPECT_EQ(c.run(), 42);
    EXPECT_EQ(helper.calls, (QStringList{QStringLiteral("begin 000 ") + c.description,
                                         "message Executing script TargetInterface.pokeByte(0x20000000, 7); 42",
                                         "runScript", "end "}));
    EXPECT_EQ(ram.bytes[0], 7);
    ram.bytes[0] = 0;
  }
  EXPECT_FALSE(target.inDebugSession());
  EXPECT_FALSE(target.hasDebugInterfaceResetScript());
  helper.properties["target_debug_interface_reset_script"] = "1";
  EXPECT_TRUE(target.hasDebugInterfaceResetScript());
}

TEST_F(Base, DebugSessionFlag)
{
  helper.properties["target_debug_begin_script"] = "TargetInterface.message('begin ' + 1); 1";
  EXPECT_EQ(target.debugBegin(), 1);
  EXPECT_TRUE(target.inDebugSession());
  EXPECT_TRUE(helper.calls.contains("message begin 1"));
  EXPECT_EQ(target.debugEnd(), 1);
  EXPECT_FALSE(target.inDebugSession()) << "an empty end script left the flag set";
  // A failing end script still clears it, and its error passes out.
  target.debugBegin();
  helper.properties["target_debug_end_script"] = "TargetInterface.error('stuck')";
  EXPECT_EQ(errorOf([&] { target.debugEnd(); }), "stuck");
  EXPECT_FALSE(target.inDebugSession());
  EXPECT_TRUE(helper.calls.contains("message error: stuck"));
}

TEST_F(Base, TargetScriptFileIsPrependedAndCached)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("board.js"));
  auto write = [&](const QByteArray &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("function Reset() { TargetInterface.pokeUint32(0x20000010, 0xCAFEF00D); return 3; }\n");
  helper.properties["target_script_file"] = path;
  helper.properties["target_reset_script"] = "Reset()";
  EXPECT_EQ(target.prepareForDownload(false), 3);
  EXPECT_EQ(ram.peekUint32(0x20000010), 0xCAFEF00Du);
  EXPECT_TRUE(helper.calls.contains("message Loading target script file board.js"));
  EXPECT_EQ(helper.lastScriptFile, path);
  EXPECT_TRUE(helper.lastScript.endsWith("\nReset()"));
  // The cache answers while the file is unchanged, and reads it again after
  // it changed.
  write("function Reset() { return 4; }\n");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  }
  EXPECT_EQ(target.prepareForDownload(false), 4);
  // The project's "Target Script" file wins over the property.
  const QString other = dir.filePath(QStringLiteral("project.js"));
  {
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("function Reset() { return 5; }\n");
  }
  helper.scriptFile = other;
  EXPECT_EQ(target.prepareForDownload(false), 5);
  // A file that cannot be opened ends the hook before the script line.
  helper.scriptFile = dir.filePath(QStringLiteral("gone.js"));
  helper.calls.clear();
  EXPECT_EQ(errorOf([&] { target.prepareForDownload(true); }), "Cannot open " + helper.scriptFile.toStdString());
  EXPECT_FALSE(helper.calls.filter("Executing script").size());
}

TEST_F(Base, ExtrasMenu)
{
  helper.properties["target_extras_script"] = "['Flash', 'f()', 'Erase', 'e()']";
  EXPECT_EQ(target.extrasMenuEntries(), (QStringList{"Flash", "Erase"}));
  EXPECT_TRUE(helper.calls.contains("begin 000 Executing target extras script"));
  helper.calls.clear();
  helper.properties["target_extras_script"] = QString();
  EXPECT_TRUE(target.extrasMenuEntries().isEmpty());
  // The earlier entries are kept, so the menu's choice still runs.
  helper.scriptFile.clear();
  helper.properties["target_script_file"] = QString();
  helper.calls.clear();
  // e() is not defined: running it fails inside the script.
  EXPECT_NE(errorOf([&] { target.executeExtrasMenuEntry(QStringLiteral("Erase")); }), "");
  EXPECT_EQ(helper.calls.first(), QStringLiteral("begin 000 Executing target extra Erase"));
  EXPECT_TRUE(helper.calls.contains("message Executing script e()"));
  helper.calls.clear();
  target.executeExtrasMenuEntry(QStringLiteral("Missing"));
  EXPECT_TRUE(helper.calls.isEmpty());
  target.connected = false;
  helper.properties["target_extras_script"] = "['A', 'a()']";
  EXPECT_TRUE(target.extrasMenuEntries().isEmpty());
}

TEST_F(Base, NoLoadSections)
{
  helper.properties["target_loader_no_load_sections"] = ".bss;;.noinit";
  EXPECT_TRUE(target.isNoLoadSection(".noinit"));
  EXPECT_TRUE(target.isNoLoadSection(".bss"));
  EXPECT_FALSE(target.isNoLoadSection(""));
  EXPECT_FALSE(target.isNoLoadSection(".NOINIT"));
  helper.configuration.clear();
  EXPECT_FALSE(target.isNoLoadSection(".bss")) << "without a configuration the project answers nothing";
}

TEST_F(Base, DefaultsAndFlags)
{
  EXPECT_EQ(target.flags(), 0u);
  target.setFlags(0x208, true);
  EXPECT_EQ(target.flags(), 0x208u);
  target.setFlags(0x8, false);
  EXPECT_EQ(target.flags(), 0x200u);
  EXPECT_EQ(target.icon(), QStringLiteral("connected"));
  target.connected = false;
  EXPECT_EQ(target.icon(), QStringLiteral("disconnected"));
  EXPECT_FALSE(target.isActive());
  EXPECT_EQ(target.selectedMemoryInterface(), &ram);
  EXPECT_EQ(target.loaderMemoryInterface(), &ram);
  EXPECT_TRUE(target.loaderNames().isEmpty());
  EXPECT_FALSE(target.isConnectionLost());
  EXPECT_EQ(target.interruptSourceCount(), 0);
  EXPECT_TRUE(target.isCompatible("anything"));
  EXPECT_FALSE(target.isHardwarePresent());
  EXPECT_EQ(target.formatAddress(0x1A), QStringLiteral("0000001a"));
  target.startProgram(true, 0x100);
  EXPECT_EQ(target.goes, 1);
  // reconnect only when connected.
  target.reconnect();
  EXPECT_FALSE(target.connected);
  target.connected = true;
  target.reconnect();
  EXPECT_TRUE(target.connected);
  int idles = 0;
  static int *counter;
  counter = &idles;
  target.callIdleCallback();
  target.setIdleCallback([](TargetInterface *) { ++*counter; });
  target.callIdleCallback();
  EXPECT_EQ(idles, 1);
}

TEST(TargetFactory, LookupsAndCreation)
{
  class Factory : public TargetInterfaceFactory
  {
  public:
    explicit Factory(TargetInterfaceHelperFunctions *h) : TargetInterfaceFactory(h)
    {
      registerType("Fake Target Interface", "fake", "&Fake Target");
      registerType("Other", "fake", "&Other");
    }
    TargetInterface *create(const char *className) override
    {
      if (QByteArray(className) == "Fake Target Interface")
        return new FakeTarget(helperFunctions(), &memory);
      return nullptr;
    }
    FakeMemory memory{0, 16};
  };
  RecordingHelper helper;
  Factory factory(&helper);
  EXPECT_TRUE(factory.hasType("Other"));
  EXPECT_FALSE(factory.hasType("other"));
  EXPECT_EQ(factory.findType("Other")->menuText, QStringLiteral("&Other"));
  EXPECT_EQ(factory.findType("Nothing"), nullptr);
  EXPECT_EQ(factory.typeNameForShortName("fake"), QStringLiteral("Fake Target Interface"));
  EXPECT_TRUE(factory.typeNameForShortName("none").isNull());
  std::unique_ptr<TargetInterface> made(factory.create("Fake Target Interface"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->helperFunctions(), &helper);
  EXPECT_EQ(factory.create("Other"), nullptr);
}

TEST(TargetHelper, PropertyConditions)
{
  RecordingHelper helper;
  helper.properties["build_config"] = "Debug";
  QDomDocument d;
  QDomElement e = d.createElement("entry");
  EXPECT_TRUE(helper.propertyConditionHolds(e));
  e.setAttribute("property", "build_config");
  e.setAttribute("value", "Release,Debug");
  EXPECT_TRUE(helper.propertyConditionHolds(e));
  e.setAttribute("value", "Release");
  EXPECT_FALSE(helper.propertyConditionHolds(e));
}

TEST_F(Base, ScriptEvaluationToTexts)
{
  EXPECT_EQ(target.evaluateScriptList(QString(), "['a', 1 + 1]"), (QStringList{"a", "2"}));
  EXPECT_TRUE(helper.calls.filter("Executing script").isEmpty()) << "a script without a description was announced";
  helper.calls.clear();
  EXPECT_EQ(target.evaluateScript("Executing get part name script", "'LPC2148'"), QStringLiteral("LPC2148"));
  EXPECT_EQ(helper.calls.first(), QStringLiteral("begin 000 Executing get part name script"));
  EXPECT_TRUE(helper.calls.contains("message Executing script 'LPC2148'"));
  EXPECT_EQ(target.executeScript("Running", "TargetInterface.peekByte(0x20000000) + 5"), 5);
}
