// The project half of the target interfaces' host functions, over a small
// project tree and a memory-map file.
#include "TestProjectSystem.h"

#include "AddressRangeList.h"
#include "MemoryMap.h"
#include "ProjectTargetInterfaceHelperFunctions.h"
#include "SerialLoaderTargetInterface.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Debug = QStringLiteral("Debug");
// Values set under this name are seen by helpers built for Debug: the project_directory and
// file_type values below are stored here.
const QString Common = QStringLiteral("Common");

// The host half answers nothing here; only the project half is under test.
class ProjectHelper : public ProjectTargetInterfaceHelperFunctions
{
public:
  using ProjectTargetInterfaceHelperFunctions::ProjectTargetInterfaceHelperFunctions;
  void progress(int, int, const char *, const char *, bool) override {}
  void message(const QString &) override {}
  void errorMessage(const QString &) override {}
  bool ask(const QString &) override { return false; }
  void report(const QString &, bool, bool) override {}
  void beginGroup(const QString &, bool, bool, bool) override {}
  void endGroup(const QString &) override {}
  bool differentialDownloadEnabled() override { return false; }
  int evaluateExpression(const char *) override { return 0; }
  bool readImageValue(unsigned, bool, unsigned *) override { return false; }
  void processEvents() override {}
  // The 1 sets this stub apart from the zeros and false of the others; the last test expects
  // runAttachScript to return the same 1.
  int runScript(const QString &, const QString &) override { return 1; }
  QStringList evaluateScriptList(const QString &, const QString &) override { return {}; }
  QString inputText(const QString &, const QString &, const QString &d) override { return d; }
  bool readImageBytes(unsigned, unsigned, unsigned char *) override { return false; }
  bool readImageHalfwords(unsigned, unsigned, uint16_t *) override { return false; }
  bool readImageWords(unsigned, unsigned, uint32_t *) override { return false; }
  unsigned readImageWord(unsigned) override { return 0; }
  char *readTerminalLine(char *buffer, unsigned) override { return buffer; }
};

// A fresh solution with one project, Blinky, whose directory is a temporary folder. Members are
// built top to bottom and destroyed in reverse, so ps must stay above tb, which is constructed
// from it.
class ProjectHelperTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s = tb.solution(dir.filePath(QStringLiteral("a.kqp")));
    p = tb.project(s, QStringLiteral("Blinky"));
    // Relative file names in the tree now resolve inside dir, which is why the tests can compare
    // results with dir.filePath.
    tb.set(p, Common, QStringLiteral("project_directory"), dir.path());
  }
  // Replaces the file if it exists, since WriteOnly truncates. The text is written out by the time
  // the caller gets the path, because f closes when it is destroyed on return.
  QString write(const QString &name, const QByteArray &text)
  {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return dir.filePath(name);
  }
  QTemporaryDir dir;
  SystemMacros macros;
  TestProjectSystem ps;
  TreeBuilder tb{ps};
  ProjectElement *s = nullptr, *p = nullptr;
};

} // namespace

TEST_F(ProjectHelperTest, PropertyValuesFollowTheConfiguration)
{
  PropertyClass script(QStringLiteral("target_reset_script"), PropertyClass::JavaScript, QString(), QString(),
                       QStringLiteral("Reset Script"), QString(), QStringLiteral("Reset()"));
  ProjectHelper helper(p, Debug, &ps);
  // The project system keeps the pointer itself, as the next check shows, so script must stay
  // alive until it is unregistered.
  helper.registerProperty(&script);
  EXPECT_EQ(ps.propertyClass(QStringLiteral("target_reset_script")), &script);
  EXPECT_EQ(helper.projectPropertyValue(&script, false, QString()), QStringLiteral("Reset()"));
  tb.set(p, Debug, QStringLiteral("target_reset_script"), QStringLiteral("Debug($(ProjectName))"));
  tb.set(p, QStringLiteral("Release"), QStringLiteral("target_reset_script"), QStringLiteral("Release()"));
  // An empty third argument means the helper's own configuration, here Debug; a name such as
  // Release overrides it for that call. The second argument turns on macro expansion, which makes
  // $(ProjectName) into Blinky.
  EXPECT_EQ(helper.projectPropertyValue(&script, false, QString()), QStringLiteral("Debug($(ProjectName))"));
  EXPECT_EQ(helper.projectPropertyValue(&script, false, QStringLiteral("Release")), QStringLiteral("Release()"));
  EXPECT_EQ(helper.projectPropertyValue(&script, true, QString()), QStringLiteral("Debug(Blinky)"));
  EXPECT_EQ(helper.projectPropertyByName(QStringLiteral("target_reset_script"), false, QString()),
            QStringLiteral("Debug($(ProjectName))"));
  EXPECT_EQ(helper.projectPropertyByName(QStringLiteral("no_such_property"), false, QString()), QString());
  // Without a configuration (or a node) the project answers nothing, not
  // even the default.
  ProjectHelper none(p, QString(), &ps);
  EXPECT_EQ(none.projectPropertyValue(&script, false, QString()), QString());
  ProjectHelper noNode(nullptr, Debug, &ps);
  EXPECT_EQ(noNode.projectPropertyValue(&script, false, QString()), QString());
  EXPECT_EQ(noNode.targetScriptFile(), QString());
  EXPECT_EQ(noNode.memoryMap(), nullptr);
  // A second interface's class of the same name survives the first one's
  // unregistration.
  PropertyClass again(script.name(), PropertyClass::JavaScript, QString(), QString(), QString(), QString());
  // Registering a second class under one name replaces the entry. Unregistering script afterwards
  // has to compare pointers: a removal by name alone would take out again instead.
  helper.registerProperty(&again);
  helper.unregisterProperty(&script);
  EXPECT_EQ(ps.propertyClass(script.name()), &again);
  helper.unregisterProperty(&again);
  EXPECT_EQ(ps.propertyClass(script.name()), nullptr);
}

TEST_F(ProjectHelperTest, TargetScriptFilePrefersTheTargetScriptType)
{
  ProjectHelper helper(p, Debug, &ps);
  EXPECT_EQ(helper.targetScriptFile(), QString());
  ProjectElement *reset = tb.file(p, QStringLiteral("reset.js"));
  tb.set(reset, Common, QStringLiteral("file_type"), QStringLiteral("Reset Script"));
  EXPECT_EQ(helper.targetScriptFile(), dir.filePath(QStringLiteral("reset.js")));
  ProjectElement *excluded = tb.file(p, QStringLiteral("old.js"));
  tb.set(excluded, Common, QStringLiteral("file_type"), QStringLiteral("Target Script"));
  // The type alone would let old.js win over reset.js; being excluded from the build takes it out
  // of the search.
  tb.set(excluded, Common, QStringLiteral("build_exclude_from_build"), QStringLiteral("Yes"));
  EXPECT_EQ(helper.targetScriptFile(), dir.filePath(QStringLiteral("reset.js")));
  ProjectElement *target = tb.file(p, QStringLiteral("board.js"));
  // board.js comes last in the tree and still wins, so the file type decides before tree order
  // does.
  tb.set(target, Common, QStringLiteral("file_type"), QStringLiteral("Target Script"));
  EXPECT_EQ(helper.targetScriptFile(), dir.filePath(QStringLiteral("board.js")));
}

TEST_F(ProjectHelperTest, MacrosAndTexts)
{
  ProjectHelper helper(p, Debug, &ps);
  macros.setGlobalMacro(QStringLiteral("Board"), QStringLiteral("LPC2148"));
  EXPECT_EQ(helper.expandMacros(QStringLiteral("$(Board)")), QStringLiteral("LPC2148"));
  // Board is a global macro, and expandSystemMacros leaves it as written, while expandMacros and
  // expandProjectMacros resolve it.
  EXPECT_EQ(helper.expandSystemMacros(QStringLiteral("$(Board)")), QStringLiteral("$(Board)"));
  EXPECT_EQ(helper.expandProjectMacros(QStringLiteral("$(ProjectName) on $(Board)")),
            QStringLiteral("Blinky on LPC2148"));
  // The first argument is a semicolon-separated list in which a backslash keeps a semicolon in the
  // value: A is 1 and B is x;y, which join to 1x;y. Macros outside the list stay unexpanded, hence
  // $(Board).
  EXPECT_EQ(helper.expandWithDefinitions(QStringLiteral("A=1;B=x\\;y"), QStringLiteral("$(A)$(B)$(Board)")),
            QStringLiteral("1x;y$(Board)"));
  EXPECT_EQ(helper.formatAddress(0xBEEF), QStringLiteral("0000beef"));
  EXPECT_EQ(helper.projectName(), QStringLiteral("Blinky"));
  EXPECT_FALSE(helper.sizeText(2048).isEmpty());
  // Target descriptions include entries for matching projects only.
  tb.set(p, Debug, QStringLiteral("build_config"), QStringLiteral("Debug"));
  PropertyClass buildConfig(QStringLiteral("build_config"), PropertyClass::String, QString(), QString(), QString(),
                            QString());
  ps.registerPropertyClass(&buildConfig);
  QDomDocument d;
  QDomElement e = d.createElement(QStringLiteral("entry"));
  e.setAttribute(QStringLiteral("property"), QStringLiteral("build_config"));
  e.setAttribute(QStringLiteral("value"), QStringLiteral("Release,Debug"));
  // The value is a comma-separated list and one match is enough: Debug is the second item.
  EXPECT_TRUE(helper.propertyConditionHolds(e));
  e.setAttribute(QStringLiteral("value"), QStringLiteral("Release"));
  EXPECT_FALSE(helper.propertyConditionHolds(e));
  // buildConfig dies with this scope while ps lives on in the fixture, so its pointer has to be
  // withdrawn first.
  ps.unregisterPropertyClass(&buildConfig);
}

TEST_F(ProjectHelperTest, MemoryMapSegmentsBecomeRanges)
{
  const QString mapPath = write(QStringLiteral("board.xml"), R"(<!DOCTYPE Board_Memory_Definition_File>
<Root name="Board">
  <MemorySegment name="FLASH" start="0x08000000" size="0x20000" access="ReadOnly"/>
  <MemorySegment name="RAM" start="0x20000000" size="0x5000"/>
</Root>
)");
  ProjectHelper helper(p, Debug, &ps);
  AddressRangeList ranges;
  // This leftover range proves that memoryMapRanges empties the list it is given; on an empty list
  // the count of 0 would say nothing.
  ranges.addRange(1, 2, false);
  helper.memoryMapRanges(ranges);
  EXPECT_EQ(ranges.count(), 0) << "a project without a map gave ranges";
  tb.set(p, Common, QStringLiteral("linker_memory_map_file"), mapPath);
  ASSERT_NE(helper.memoryMap(), nullptr);
  helper.memoryMapRanges(ranges);
  ASSERT_EQ(ranges.count(), 2);
  // last() is inclusive: 0x08000000 + 0x20000 - 1 is 0x0801FFFF, and 0x20000000 + 0x5000 - 1 is
  // 0x20004FFF. RAM names no access and gets ReadWrite.
  EXPECT_EQ(ranges.at(0)->first(), 0x08000000u);
  EXPECT_EQ(ranges.at(0)->last(), 0x0801FFFFu);
  EXPECT_EQ(ranges.at(0)->access(), int(AddressRange::ReadOnly));
  EXPECT_EQ(ranges.at(1)->last(), 0x20004FFFu);
  EXPECT_EQ(ranges.at(1)->access(), int(AddressRange::ReadWrite));
  // A map that doesn't parse gives no map and no ranges.
  write(QStringLiteral("board.xml"), "<Root><MemorySegment");
  QFile f(mapPath);
  // setFileTime needs an open file, and ReadWrite keeps the contents where WriteOnly would
  // truncate them.
  f.open(QIODevice::ReadWrite);
  // The two versions are written moments apart, perhaps within one time stamp, so the file is
  // dated ten seconds ahead to make the change visible to a comparison of modification times.
  f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
  f.close();
  EXPECT_EQ(helper.memoryMap(), nullptr);
  helper.memoryMapRanges(ranges);
  EXPECT_EQ(ranges.count(), 0);
}

TEST_F(ProjectHelperTest, TargetInterfacesReadTheirProjectProperties)
{
  ProjectHelper helper(p, Debug, &ps);
  {
    // The constructor registers the interface's properties through the helper and the destructor
    // withdraws them, so the inner block makes the destructor run before the final check.
    SerialLoaderTargetInterface target(&helper);
    ASSERT_NE(ps.propertyClass(QStringLiteral("target_loader_no_load_sections")), nullptr);
    tb.set(p, Debug, QStringLiteral("target_loader_no_load_sections"), QStringLiteral(".bss;;.noinit"));
    EXPECT_TRUE(target.isNoLoadSection(QStringLiteral(".noinit")));
    // The doubled semicolon leaves an empty item in the list, which must not match a section
    // without a name.
    EXPECT_FALSE(target.isNoLoadSection(QString()));
    EXPECT_EQ(target.formatAddress(0x20), QStringLiteral("00000020"));
    EXPECT_EQ(target.runAttachScript(), 1);
  }
  EXPECT_EQ(ps.propertyClass(QStringLiteral("target_loader_no_load_sections")), nullptr)
      << "a destroyed interface's definition stayed registered";
}
