/*
 * Exercises property groups end to end: XML group files on disk, a solution built in memory, and
 * the compiler options, macros, files and properties that come out. The fixture writes two group
 * files and a few headers into a temporary directory, points the project's
 * property_groups_file_path at the first and reindexes, so each test starts with the default
 * entries in force. The tests then ask the project system for results, or choose another entry,
 * import the groups or switch the path to "None" and ask again. PackagesDir lives in the
 * process-wide SystemMacros instance, so the fixture sets it anew for every test.
 */
#include "ProjectElement.h"
#include "PropertyGroupFileOperations.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"
#include "SolutionFixtures.h"
#include "TestProjectSystem.h"

#include "QTxProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString common = QStringLiteral("Common");

// The two entries share a file name, "Startup", with different paths, so switching between them
// shows whether the node is updated or duplicated. The conditional children test filters:
// ONLY_DEBUG needs the Debug configuration and WITH_FPU needs arm_fp_abi to be "Hard". "Missing
// Folder" is a folder the fixture does not create.
const QByteArray groupsText =
    "<propertyGroups>\n"
    "  <group name=\"Target\" default=\"STM32F103\">\n"
    "    <groupEntry name=\"STM32F103\">\n"
    "      <cdefine name=\"STM32F10X_MD\"/>\n"
    "      <cdefine name=\"EMPTY_VALUE\" value=\"\"/>\n"
    "      <cdefine name=\"HSE_VALUE\" value=\"8000000\"/>\n"
    "      <cdefine name=\"ONLY_DEBUG\" value=\"1\" configuration=\"Debug\"/>\n"
    "      <cdefine name=\"WITH_FPU\" property=\"arm_fp_abi\" property_value=\"Hard\"/>\n"
    "      <cinclude value=\"$(PackagesDir)/stm32/include\"/>\n"
    "      <cinclude value=\"$(ProjectDir)/board\" configuration=\"Common\"/>\n"
    "      <library name=\"$(PackagesDir)/stm32/lib/libf1_$(Configuration).a\"/>\n"
    "      <macro name=\"DeviceFamily\" value=\"STM32F1\"/>\n"
    "      <property name=\"linker_memory_map_file\" value=\"$(PackagesDir)/stm32/F103.xml\"/>\n"
    "      <file name=\"Startup\" file_name=\"$(PackagesDir)/stm32/startup_f103.s\" folder=\"System Files\"/>\n"
    "      <file name=\"Nowhere\" file_name=\"x.c\" folder=\"Missing Folder\"/>\n"
    "    </groupEntry>\n"
    "    <groupEntry name=\"STM32F407\">\n"
    "      <cdefine name=\"STM32F40_41xxx\"/>\n"
    "      <cinclude value=\"$(PackagesDir)/stm32/include\"/>\n"
    "      <macro name=\"DeviceFamily\" value=\"STM32F4\"/>\n"
    "      <file name=\"Startup\" file_name=\"$(PackagesDir)/stm32/startup_f407.s\" folder=\"System Files\"/>\n"
    "    </groupEntry>\n"
    "  </group>\n"
    "</propertyGroups>\n";

// The project's path does not name this file, yet its Heap group contributes to the results below:
// it is picked up from its place in the packages tree, /libraries/heap/propertyGroups.xml. Its
// entries come after those of the project's own groups file.
const QByteArray libraryGroupsText =
    "<propertyGroups>\n"
    "  <group name=\"Heap\" default=\"Small\">\n"
    "    <groupEntry name=\"Small\"><cdefine name=\"HEAP_SIZE\" value=\"1024\"/>"
    "<cinclude value=\"$(PackagesDir)/libraries/heap/include\"/></groupEntry>\n"
    "    <groupEntry name=\"None\"/>\n"
    "  </group>\n"
    "</propertyGroups>\n";

class PropertyGroupsTest : public ::testing::Test
{
protected:
  // Order matters here: the files and PackagesDir must exist before the project refers to them,
  // and the reindex comes last so that it covers the finished tree.
  void SetUp() override
  {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an unusable
    // directory.
    ASSERT_TRUE(dir.isValid());
    packages = dir.path() + "/packages";
    writeFixture(packages + "/stm32/groups.xml", groupsText);
    writeFixture(packages + "/libraries/heap/propertyGroups.xml", libraryGroupsText);
    // This header pulls in one header from the heap library and one from the project's board
    // directory, so preprocessing it succeeds only when the directories of all three are passed.
    writeFixture(packages + "/stm32/include/device.h",
                 "#include <heap.h>\n#include \"board.h\"\n");
    writeFixture(packages + "/libraries/heap/include/heap.h", "#define HEAP_HEADER 1\n");
    writeFixture(dir.path() + "/app/board/board.h", "#define BOARD_HEADER 1\n");
    SystemMacros::instance()->setMacro(QStringLiteral("PackagesDir"), packages);
    solution = system.newSolution("S", dir.path());
    system.newConfiguration(solution, "Debug");
    system.newConfiguration(solution, "Release");
    system.newConfiguration(solution, "Debug Hard");
    system.setAttribute(solution->configurationNode("Debug Hard"), "inherited_configurations",
                        "Debug");
    // The attribute above only stores the name "Debug"; this call derives the inheritance from it,
    // which the "Debug Hard" check relies on.
    ProjectSystem::rebuildInheritedConfigurations(solution);
    project = system.newProject(solution, "App", dir.path() + "/app", "Executable");
    // The Startup file of both entries goes into this folder.
    system.findOrCreateFolder(project, "System Files", QString());
    system.setLocalValue(project, "property_groups_file_path", common,
                         "$(PackagesDir)/stm32/groups.xml");
    system.reindex();
  }

  // Collects only what the groups contribute: after an import the project's own
  // c_preprocessor_definitions is filled and this list is still empty. With withTarget set,
  // __TARGET_PROCESSOR and the chosen Target entry come first.
  QStringList defines(const QString &configuration, bool withTarget = true)
  {
    QStringList options;
    system.addDefineOptions(project, configuration, options, withTarget);
    return options;
  }

  // Declared first and so destroyed last: the directory stays on disk until the other members are
  // gone.
  QTemporaryDir dir;
  QString packages;
  // Must stay above system. Members are destroyed in reverse order, so the system that was given
  // this raw pointer goes away before the property class does.
  std::unique_ptr<PropertyClass> fpAbi;
  TestProjectSystem system;
  ProjectElement *solution = nullptr;
  ProjectElement *project = nullptr;
};

TEST_F(PropertyGroupsTest, DefinitionsComeWithTheTargetFirstAndTheirConditions)
{
  // A cdefine without a value attribute gives a bare -D name, while value="" keeps the equals
  // sign. Release drops ONLY_DEBUG, and WITH_FPU is absent because its condition is not met.
  EXPECT_EQ(defines("Release"),
            (QStringList{"-D__TARGET_PROCESSOR=STM32F103", "-DSTM32F10X_MD", "-DEMPTY_VALUE=",
                         "-DHSE_VALUE=8000000", "-DHEAP_SIZE=1024"}));
  EXPECT_EQ(defines("Release", false),
            (QStringList{"-DSTM32F10X_MD", "-DEMPTY_VALUE=", "-DHSE_VALUE=8000000",
                         "-DHEAP_SIZE=1024"}));
  // A configuration that inherits "Debug" takes its definitions too.
  EXPECT_TRUE(defines("Debug").contains("-DONLY_DEBUG=1"));
  EXPECT_TRUE(defines("Debug Hard").contains("-DONLY_DEBUG=1"));
  EXPECT_FALSE(defines("Release").contains("-DONLY_DEBUG=1"));
  // The property condition compares the node's value exactly.
  fpAbi.reset(new PropertyClass("arm_fp_abi", PropertyClass::String, QString(), QString(),
                                "FP ABI", QString(), "Soft"));
  // The default is "Soft", so registering the class alone does not satisfy the condition.
  system.registerPropertyClass(fpAbi.get());
  EXPECT_FALSE(defines("Release").contains("-DWITH_FPU"));
  system.setLocalValue(project, "arm_fp_abi", "Release", "Hard");
  EXPECT_TRUE(defines("Release").contains("-DWITH_FPU"));
  system.setLocalValue(project, "arm_fp_abi", "Release", "hard");
  EXPECT_FALSE(defines("Release").contains("-DWITH_FPU"));

  QStringList includes;
  system.addIncludeOptions(project, "Release", includes);
  // The board directory is marked configuration="Common" and still applies to Release, so Common
  // here means every configuration.
  EXPECT_EQ(includes, (QStringList{"-I" + packages + "/stm32/include", "-I" + dir.path() + "/app/board",
                                   "-I" + packages + "/libraries/heap/include"}));
  PropertyGroupFileOperations operations(system, system.groupsFileOf(project, "Release"));
  // $(Configuration) in the library name is expanded with the configuration asked for, giving
  // libf1_Release.a.
  EXPECT_EQ(operations.libraryFiles(project, "Release"),
            QStringList{packages + "/stm32/lib/libf1_Release.a"});

  // Each group becomes a macro named after it whose value is the chosen entry, next to the macros
  // the entry declares itself. Nothing has been chosen yet, so these are the defaults.
  const ProjectSystem::MacroMap macros = system.macros(project, "Debug");
  EXPECT_EQ(macros.value("Target"), "STM32F103");
  EXPECT_EQ(macros.value("Heap"), "Small");
  EXPECT_EQ(macros.value("DeviceFamily"), "STM32F1");

  // "None" and an empty path mean no groups.
  system.setLocalValue(project, "property_groups_file_path", common, "None");
  EXPECT_TRUE(defines("Release").isEmpty());
  EXPECT_FALSE(system.macros(project, "Debug").contains("Target"));
  system.setLocalValue(project, "property_groups_file_path", common, "");
  EXPECT_TRUE(defines("Release").isEmpty());
}

TEST_F(PropertyGroupsTest, TheOptionsDefineExactlyTheEntriesMacrosForTheCompiler)
{
  // Debug is used so that the conditional ONLY_DEBUG reaches the compiler as well.
  QStringList options = defines("Debug");
  system.addIncludeOptions(project, "Debug", options);
  const QString source = dir.path() + "/probe.c";
  const QString empty = dir.path() + "/empty.c";
  writeFixture(source, "#include <device.h>\n");
  writeFixture(empty, "");
  QStringList baseline, withGroups, errors;
  // With -E -dM gcc prints the macros defined at the end of preprocessing. An empty source gives
  // its predefined ones, to be subtracted below. gcc must be on the search path.
  ASSERT_EQ(runProcess({"gcc", "-E", "-dM", empty}, true, QString(), &baseline, &errors), 0);
  ASSERT_EQ(runProcess(QStringList{"gcc", "-E", "-dM"} + options + QStringList{source}, true,
                       QString(), &withGroups, &errors),
            0)
      << errors.join('\n').toStdString();
  QStringList added;
  for (const QString &line : withGroups)
    if (!baseline.contains(line))
      added << line;
  // Sorting makes the comparison independent of the order in which gcc prints the macros.
  added.sort();
  // A bare -D defines the macro as 1, while -DEMPTY_VALUE= defines it as nothing, hence the
  // trailing space in that line. The two HEADER macros prove that the nested includes were found.
  EXPECT_EQ(added, (QStringList{"#define BOARD_HEADER 1", "#define EMPTY_VALUE ",
                                "#define HEAP_HEADER 1", "#define HEAP_SIZE 1024",
                                "#define HSE_VALUE 8000000", "#define ONLY_DEBUG 1",
                                "#define STM32F10X_MD 1",
                                "#define __TARGET_PROCESSOR STM32F103"}));
}

TEST_F(PropertyGroupsTest, ChoosingAnEntrySetsItsPropertiesAndFiles)
{
  // Groups are looked up by the expanded path of their file plus the group name.
  const PropertyValueGroupClass *target = system.findPropertyGroup(packages + "/stm32/groups.xml", "Target");
  ASSERT_NE(target, nullptr);
  system.setPropertyGroupValue(project, common, target, "STM32F407");
  ProjectElement *folder = system.childFolder(project, "System Files");
  ASSERT_EQ(ProjectSystem::fileNodes(folder).size(), 1);
  // This pointer is kept across the next choice on purpose: the later checks read the new path
  // through it, which shows that the node is reused rather than replaced.
  ProjectElement *startup = ProjectSystem::fileNodes(folder).first();
  EXPECT_EQ(ProjectSystem::nodeName(startup), "Startup");
  EXPECT_EQ(startup->attribute("file_name"), "$(PackagesDir)/stm32/startup_f407.s");
  EXPECT_EQ(system.propertyValue(project, "Target", common), "STM32F407");

  system.setPropertyGroupValue(project, common, target, "STM32F103");
  EXPECT_EQ(ProjectSystem::fileNodes(folder).size(), 1);
  EXPECT_EQ(startup->attribute("file_name"), "$(PackagesDir)/stm32/startup_f103.s");
  EXPECT_EQ(system.propertyValue(project, "linker_memory_map_file", common),
            "$(PackagesDir)/stm32/F103.xml");
  // The same choice again changes nothing in the tree.
  ProjectSystem::clearModified(solution, true);
  system.setPropertyGroupValue(project, common, target, "STM32F103");
  EXPECT_FALSE(startup->modified);
  EXPECT_EQ(ProjectSystem::fileNodes(folder).size(), 1);
  // A value without an entry falls back to the default.
  system.setPropertyGroupValue(project, "Debug", target, "NoSuchChip");
  EXPECT_EQ(system.propertyValue(project, "Target", "Debug"), "STM32F103");
}

TEST_F(PropertyGroupsTest, ImportingGroupsTurnsThemIntoPlainProperties)
{
  // Emptied first so that an entry found at the end can only come from the import.
  system.clearChangeLog();
  system.importPropertyGroups(project);
  EXPECT_EQ(system.propertyValue(project, "property_groups_file_path", common), "");
  // Each group leaves its own name with the chosen entry, followed by that entry's macros, so
  // $(Target) and $(DeviceFamily) keep their values without the groups.
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, system.macros_, common),
            "Target=STM32F103;DeviceFamily=STM32F1;Heap=Small");
  EXPECT_EQ(system.propertyValue(project, "c_preprocessor_definitions", common),
            "STM32F10X_MD;EMPTY_VALUE=;HSE_VALUE=8000000;HEAP_SIZE=1024");
  // The property joins the Common list with the Debug one, so only ONLY_DEBUG needed storing under
  // Debug. WITH_FPU, whose condition does not hold, is not imported.
  EXPECT_EQ(system.propertyValue(project, "c_preprocessor_definitions", "Debug"),
            "STM32F10X_MD;EMPTY_VALUE=;HSE_VALUE=8000000;HEAP_SIZE=1024;ONLY_DEBUG=1");
  // The macros are stored unexpanded, so the imported paths still follow PackagesDir and
  // ProjectDir.
  EXPECT_EQ(system.propertyValue(project, "c_user_include_directories", common),
            "$(PackagesDir)/stm32/include;$(ProjectDir)/board;$(PackagesDir)/libraries/heap/include");
  EXPECT_FALSE(system.changeLog().isEmpty());
  // The project no longer uses the groups.
  EXPECT_TRUE(defines("Release").isEmpty());
}

TEST_F(PropertyGroupsTest, TheLinkerAndTheIncludeSearchSeeTheChosenEntries)
{
  // The entry's libraries come first, then the project's own additional files.
  EXPECT_EQ(system.libraryFiles(project, "Release"),
            QStringList{packages + "/stm32/lib/libf1_Release.a"});
  system.setLocalValue(project, "linker_additional_files", "Debug",
                       "$(ProjectDir)/extra.o;;libm.a");
  // The empty item between the two semicolons is dropped, and a name without a directory, libm.a,
  // is passed on unchanged.
  EXPECT_EQ(system.libraryFiles(project, "Debug"),
            (QStringList{packages + "/stm32/lib/libf1_Debug.a", dir.path() + "/app/extra.o",
                         "libm.a"}));
  // A null project is accepted and has no libraries.
  EXPECT_EQ(system.libraryFiles(nullptr, "Debug"), QStringList());

  // Headers of the chosen entries, the library package's among them.
  EXPECT_EQ(system.findIncludeFile(QString(), "heap.h", project, "Release"),
            packages + "/libraries/heap/include/heap.h");
  EXPECT_EQ(system.findIncludeFile(QString(), "device.h", project, "Release"),
            packages + "/stm32/include/device.h");
  EXPECT_EQ(system.findIncludeFile(QString(), "board.h", project, "Release"),
            dir.path() + "/app/board/board.h");

  // The user's directories are searched before the groups', the system's after them.
  const QString user = dir.path() + "/user", sys = dir.path() + "/sys";
  // board.h now exists in three places, but this one counts only once the user directories are set
  // further down. only_system.h exists in one place, so finding it proves that the system
  // directories are searched at all.
  writeFixture(user + "/board.h", "");
  writeFixture(sys + "/board.h", "");
  writeFixture(sys + "/only_system.h", "");
  system.setLocalValue(project, "c_system_include_directories", common, sys);
  EXPECT_EQ(system.findIncludeFile(QString(), "board.h", project, "Release"),
            dir.path() + "/app/board/board.h");
  EXPECT_EQ(system.findIncludeFile(QString(), "only_system.h", project, "Release"),
            sys + "/only_system.h");
  system.setLocalValue(project, "c_user_include_directories", common, user);
  EXPECT_EQ(system.findIncludeFile(QString(), "board.h", project, "Release"), user + "/board.h");

  // Without the groups file neither its libraries nor its directories are used.
  system.setLocalValue(project, "property_groups_file_path", common, "None");
  EXPECT_EQ(system.libraryFiles(project, "Release"), QStringList());
  EXPECT_EQ(system.findIncludeFile(QString(), "heap.h", project, "Release"), QString());
  // With the groups and the user directories both gone, the system directory is the last one that
  // still has board.h.
  system.setLocalValue(project, "c_user_include_directories", common, "");
  EXPECT_EQ(system.findIncludeFile(QString(), "board.h", project, "Release"), sys + "/board.h");
}

} // namespace
