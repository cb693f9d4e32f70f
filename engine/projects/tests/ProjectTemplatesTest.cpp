/*
 * Follows project templates from the search for their files to a finished project, against a
 * temporary installation written anew for each test. The fixture points the system macros at that
 * tree and expands the default search list, which each test hands to ProjectTemplates. The tests
 * then query the loaded files, turn them into list entries, apply configuration definitions, and
 * run one template through createProject, setWizardChoices and finishProject, in that order.
 * Macros live in a process-wide instance, so they must be set before the list is expanded, and a
 * test that adds one has to clear it again.
 */
#include "NewDomProjectTemplate.h"
#include "ProjectElement.h"
#include "ProjectTemplateFilter.h"
#include "ProjectTemplates.h"
#include "SolutionFixtures.h"
#include "TestProjectSystem.h"

#include "QTxProcess.h"
#include "XMLElement.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString common = QStringLiteral("Common");

// A temporary installation: the system templates file and the templates
// files of two target packages, one and two levels down.
class ProjectTemplatesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    install = dir.path() + "/install";
    targets = dir.path() + "/targets";
    // The instance is shared by the whole process, so both macros are set anew for each test's
    // directory, and before searchList is expanded from them.
    SystemMacros::instance()->setMacro("TolmDir", install);
    SystemMacros::instance()->setMacro("TargetsDir", targets);
    writeFixture(install + "/targets/project_templates.xml",
                 "<projects>\n"
                 "  <project template_name=\"Blinky\" caption=\"One;Two\" type=\"Executable\" "
                 "description=\"Blinks from the system file\"/>\n"
                 "  <project template_name=\"Shared\" type=\"Library\" cpu_name=\"\" "
                 "cpu_generic_name=\"Cortex-M3\" cpu_manufacturer=\"ARM\" description=\"first\"/>\n"
                 "  <configurations>\n"
                 "    <configuration name=\"Loop\"><property name=\"inherited_configurations\" value=\"Loop2\"/>"
                 "<property name=\"c_preprocessor_definitions\" value=\"LOOP\"/></configuration>\n"
                 "    <configuration name=\"Loop2\"><property name=\"inherited_configurations\" value=\"Loop\"/>"
                 "<property name=\"build_quietly\" value=\"Yes\"/></configuration>\n"
                 "  </configurations>\n"
                 "</projects>\n");
    writeFixture(targets + "/stm32/project_templates.xml",
                 "<projects><package package_name=\"STM32\">\n"
                 "  <project template_name=\"Shared\" type=\"Executable\" cpu_name=\"STM32F103\" "
                 "cpu_manufacturer=\"ST\" board_name=\"Nucleo\" description=\"second\"/>\n"
                 "  <project template_name=\"Hidden\" hidden=\"no\" cpu_name=\"X\"/>\n"
                 "  <project template_name=\"NoCpu\" type=\"Executable\"/>\n"
                 "  <project template_name=\"Board\" cpu_name=\"STM32F4\" cpu_manufacturer=\"ST\" "
                 "board_name=\"Disco\" board_manufacturer=\"\"/>\n"
                 "</package></projects>\n");
    writeFixture(targets + "/nxp/lpc/project_templates_lpc.xml",
                 "<projects><project template_name=\"Lpc\" cpu_name=\"LPC1768\" "
                 "cpu_manufacturer=\"NXP\">\n"
                 "  <configurations><configuration name=\"Nested\"/></configurations>\n"
                 "</project></projects>\n");
    // A later macro change does not reach this string; the list has to be expanded again, as the
    // first test does for its host file.
    searchList = SystemMacros::instance()->expandMacros(
        SystemMacros::MacroMap(), ProjectTemplates::defaultSearchList, false, true);
  }

  QTemporaryDir dir;
  QString install, targets, searchList;
  TestProjectSystem system;
};

TEST_F(ProjectTemplatesTest, TheDefaultSearchListFindsEveryFileAndTheLaterWins)
{
  ProjectTemplates templates(searchList);
  ASSERT_EQ(templates.files().size(), 3u);
  EXPECT_EQ(ProjectTemplates::text(templates.findTemplate("Shared"), "description"), "second");
  // Nested sits inside a project element, not at the top of its file, and is found all the same.
  EXPECT_NE(templates.findConfiguration("Nested"), nullptr);
  EXPECT_EQ(templates.findTemplate("Missing"), nullptr);
  // Sorted by name, and a name defined twice is listed twice. Hidden and NoCpu are here too; it is
  // entries() that leaves them out.
  EXPECT_EQ(templates.templateNames(),
            (QStringList{"Blinky", "Board", "Hidden", "Lpc", "NoCpu", "Shared", "Shared"}));
  // The file named by the macro replaces the system file.
  SystemMacros::instance()->setMacro("PROJECT_TEMPLATE_FILE", QStringLiteral("host_project_templates"));
  writeFixture(install + "/targets/host_project_templates.xml",
               "<p><project template_name=\"Host\"/></p>");
  ProjectTemplates host(SystemMacros::instance()->expandMacros(
      SystemMacros::MacroMap(), ProjectTemplates::defaultSearchList, false, true));
  // host is already loaded, so the macro can be cleared before the checks; left set, it would leak
  // into the next test's expansion through the shared instance.
  SystemMacros::instance()->setMacro("PROJECT_TEMPLATE_FILE", QString());
  EXPECT_NE(host.findTemplate("Host"), nullptr);
  EXPECT_EQ(host.findTemplate("Blinky"), nullptr);

  // The braces matter: none(QString()) would declare a function instead of an object.
  ProjectTemplates none(QString{});
  EXPECT_TRUE(none.files().empty());
  EXPECT_EQ(none.findTemplate(""), nullptr);
}

TEST_F(ProjectTemplatesTest, TheListEntriesFollowTheCaptionProcessorAndBoardRules)
{
  ProjectTemplates templates(searchList);
  struct HideLibraries : ProjectTemplateFilter
  {
    bool hideTemplate(const QString &, const QString &type, const QString &) const override
    {
      return type == "Library";
    }
  };
  QObject owner;
  const QList<NewDomProjectTemplate *> all = NewDomProjectTemplate::entries(&templates, nullptr, &owner);
  QStringList rows;
  for (NewDomProjectTemplate *entry : all)
    rows << QStringList{entry->cpuName(), entry->cpuManufacturer(), entry->boardName(),
                        entry->boardManufacturer(), entry->projectType(), entry->packageName()}
                .join('|');
  // The rows follow template names, not boards: Blinky, Board, Lpc, Shared. Blinky has two because
  // its caption splits at the semicolon, and without a CPU it falls back to its type and the
  // standard texts. A missing board becomes Generic plus the CPU name, an empty board manufacturer
  // takes the CPU's, and an empty CPU name takes the generic one. NoCpu gives no row, nor does
  // Hidden, although its attribute says no.
  EXPECT_EQ(rows, (QStringList{
                      "Executable|Generic|(Standard Projects)|Generic|Executable|",
                      "Executable|Generic|(Standard Projects)|Generic|Executable|",
                      "STM32F4|ST|Disco|ST||STM32",
                      "LPC1768|NXP|Generic LPC1768|NXP||",
                      "STM32F103|ST|Nucleo|ST|Executable|STM32",
                      "Cortex-M3|ARM|Generic Cortex-M3|ARM|Library|",
                  }));
  HideLibraries filter;
  // Shared from the system file is the one Library among the six rows, so the filter takes away a
  // single entry.
  EXPECT_EQ(NewDomProjectTemplate::entries(&templates, &filter, &owner).size(), all.size() - 1);
}

TEST_F(ProjectTemplatesTest, SelfInheritingDefinitionsApplyOnce)
{
  ProjectTemplates templates(searchList);
  ProjectElement *solution = system.newSolution("S", dir.path());
  ProjectElement *project = system.newProject(solution, "P", dir.path(), "Executable");
  // Loop leads to Loop2 and back to Loop, so the walk must notice what it has already applied or
  // it would not end. Loop2's value below shows that inherited definitions are applied too.
  EXPECT_TRUE(templates.applyConfiguration(solution, project, "Loop"));
  EXPECT_FALSE(templates.applyConfiguration(solution, project, "Nope"));
  EXPECT_EQ(solution->configurationNode("Loop")->attribute("inherited_configurations"), "Loop2");
  EXPECT_EQ(solution->configurationNode("Loop")->attribute("c_preprocessor_definitions"), "LOOP");
  EXPECT_EQ(solution->configurationNode("Loop2")->attribute("build_quietly"), "Yes");
  // Applied again, a value that differs from the solution's goes on the project.
  system.setAttribute(solution->configurationNode("Loop"), "c_preprocessor_definitions", "OTHER");
  EXPECT_TRUE(templates.applyConfiguration(solution, project, "Loop"));
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, system.propertyClass("c_preprocessor_definitions"),
                                              "Loop"),
            "LOOP");
}

TEST_F(ProjectTemplatesTest, ACreatedAndFinishedProjectHasTheChosenPieces)
{
  writeFixture(install + "/src/main.c", "int main(void) { return 0; }\n");
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end. Three escapes, a space and six letters make 10.
  writeFixture(install + "/src/util.c", QByteArray("\x00\x01\xff binary", 10));
  writeFixture(dir.path() + "/work/app/gen/g.c", "int g;\n");
  // This replaces the system file from SetUp, so it has to happen before templates is built. The
  // property without a name and the unknown element are there to be passed over without stopping
  // the creation.
  writeFixture(install + "/targets/project_templates.xml",
               "<projects><project template_name=\"Full\" type=\"Executable\">\n"
               "  <property name=\"c_preprocessor_definitions\" value=\"APP=$(ProjectName)\" expand=\"yes\"/>\n"
               "  <property name=\"build_quietly\" value=\"Yes\" choose=\"\"/>\n"
               "  <property name=\"c_user_include_directories\"/>\n"
               "  <solutionproperty name=\"build_intermediate_directory\" value=\"obj\" configuration=\"Debug\"/>\n"
               "  <property/>\n"
               "  <unknown/>\n"
               "  <folder name=\"Source Files\" filter=\"c;h\">\n"
               "    <file name=\"$(ProjectName)_main.c\" source=\"$(TolmDir)/src/main.c\"/>\n"
               "    <file name=\"util.c\" source=\"$(TolmDir)/src/util.c\"/>\n"
               "    <file name=\"missing.c\" source=\"$(TolmDir)/src/missing.c\"/>\n"
               "  </folder>\n"
               "  <folder name=\"System Files\">\n"
               "    <file name=\"$(TolmDir)/src/startup.s\" expand=\"NO\"/>\n"
               "  </folder>\n"
               "  <folder name=\"Only Sub\"><folder name=\"Inner\"><file name=\"i.s\"/></folder></folder>\n"
               "  <folder name=\"Unused\"><file name=\"u.s\"/></folder>\n"
               "  <folder name=\"Gen\" path=\"gen\" filter=\"*.c\" recurse=\"no\"/>\n"
               "  <folder name=\"Chosen\" path=\"gen\" choose=\"\"/>\n"
               "  <configuration name=\"Debug\"/>\n"
               "  <configuration name=\"Release\"/>\n"
               "  <configuration name=\"Flash\" inherited_configurations=\"Release\"/>\n"
               "</project></projects>\n");
  ProjectTemplates templates(searchList);
  QObject owner;
  auto *entry = new NewDomProjectTemplate(&owner, &templates, templates.findTemplate("Full"),
                                          QString(), "Cpu", "M", "B", "BM", "Executable", "d");
  ProjectElement *solution = system.newSolution("S", dir.path() + "/work");
  ProjectElement *project = entry->createProject(solution, "App", dir.path() + "/work/app");
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(system.propertyValue(project, "c_preprocessor_definitions", common), "APP=App");
  EXPECT_EQ(system.propertyValue(project, "build_quietly", common), "Yes");
  // A property is put up for choice if it has a choose attribute, even an empty one, or if it has
  // no value.
  EXPECT_EQ(entry->propertiesToChoose(),
            (QStringList{"build_quietly", "c_user_include_directories"}));
  EXPECT_EQ(ProjectSystem::configurationNode(solution, "Debug")->attribute("build_intermediate_directory"),
            "obj");
  QStringList choices;
  for (const TemplateChoice &choice : entry->choices())
    choices << QString::number(choice.kind) + " " + choice.name;
  // The digit is the kind: 0 for a file with a source to copy, 1 for a file without one, 2 for a
  // folder marked choose. Gen lacks that mark and is missing here. startup.s keeps its macro
  // because its element turns expansion off. The order of this list is the order of the flags in
  // wizard.files below.
  EXPECT_EQ(choices, (QStringList{"0 App_main.c", "0 util.c", "0 missing.c",
                                  "1 $(TolmDir)/src/startup.s", "1 i.s", "1 u.s", "2 Chosen"}));
  EXPECT_EQ(entry->configurationNames(), (QStringList{"Debug", "Release", "Flash"}));
  EXPECT_EQ(entry->settingsPageTitles(),
            (QStringList{"Choose common project settings", "Select files to add to project",
                         "Select configurations to add to project"}));
  ProjectElement *gen = system.childFolder(project, "Gen");
  ASSERT_NE(gen, nullptr);
  // The template says recurse=no and the folder still gets Yes: the attribute's presence counts,
  // not its value. Chosen, which lacks it, gets No below.
  EXPECT_EQ(gen->attribute("recurse"), "Yes");
  EXPECT_EQ(ProjectSystem::fileNodes(gen).size(), 1);

  TemplateWizardChoices wizard;
  // Flags match choices() by position: the sixth, false, drops u.s, and the seventh keeps the
  // folder Chosen. The configuration flags match configurationNames() in the same way, so Release
  // is left out.
  wizard.files = {true, true, true, true, true, false, true};
  wizard.configurations = {true, false, true};
  wizard.importAllFiles = true;
  // The choices have to be in place before finishProject, which copies files, prunes folders and
  // makes configurations by them, and hands importAllFiles back through its last argument.
  entry->setWizardChoices(wizard);
  bool importAll = false;
  entry->finishProject(solution, project, &importAll);
  EXPECT_TRUE(importAll);

  // Copies are equal to their sources byte for byte.
  QStringList output, errors;
  EXPECT_EQ(runProcess({"cmp", install + "/src/main.c", dir.path() + "/work/app/App_main.c"}, true,
                       QString(), &output, &errors),
            0);
  EXPECT_EQ(runProcess({"cmp", install + "/src/util.c", dir.path() + "/work/app/util.c"}, true,
                       QString(), &output, &errors),
            0);
  // missing.c has no source on disk. Its failed copy yields one message naming both paths and does
  // not stop the rest of the work.
  ASSERT_EQ(entry->messages().size(), 1);
  EXPECT_TRUE(entry->messages()[0].contains(install + "/src/missing.c"));
  EXPECT_TRUE(entry->messages()[0].contains(dir.path() + "/work/app/missing.c"));
  EXPECT_NE(system.childFolder(project, "Source Files"), nullptr);
  EXPECT_NE(system.childFolder(project, "System Files"), nullptr);
  // A folder that holds chosen files only in a sub-folder stays with them;
  // a folder whose files were all left out goes.
  ASSERT_NE(system.childFolder(project, "Only Sub"), nullptr);
  EXPECT_NE(system.childFolder(system.childFolder(project, "Only Sub"), "Inner"), nullptr);
  EXPECT_EQ(system.childFolder(project, "Unused"), nullptr);
  ProjectElement *chosen = system.childFolder(project, "Chosen");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->attribute("recurse"), "No");
  // Configurations: chosen ones made, an unchosen one removed from the
  // project, one without a definition made with its inheritance.
  EXPECT_NE(ProjectSystem::configurationNode(solution, "Debug"), nullptr);
  EXPECT_EQ(ProjectSystem::configurationNode(solution, "Flash")->attribute("inherited_configurations"),
            "Release");
}

} // namespace
