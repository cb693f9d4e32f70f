/*
 * Tests how a solution file with templated projects is opened: each case writes a small solution
 * beside a fixed template file, opens it and inspects the resulting node tree. The fixture stores
 * the templates and points the system at them before a test body runs, so a body has to write its
 * solution before it calls openSolution. The cases cover the expanded content, the order of the
 * progress phases and the errors thrown when no template can be applied. The last one opens the
 * same file three times on one system, so its later steps need a failed open to leave no solution
 * behind.
 */
#include "ProjectElement.h"
#include "ProjectTemplates.h"
#include "SolutionFixtures.h"
#include "SolutionLoadError.h"
#include "TemplateNotFoundErrorHandler.h"
#include "TestProjectSystem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString common = QStringLiteral("Common");

// One template mixes ordinary and odd input: a file whose source does not exist, a property
// without a name, an unknown element and a configuration that inherits from itself. The assertions
// below repeat these values literally, so a change here has to be matched there.
const QByteArray templatesText =
    "<projects>\n"
    "  <project template_name=\"Blinky\" type=\"Executable\">\n"
    "    <property name=\"c_preprocessor_definitions\" value=\"CONF_$(Configuration)\" "
    "configuration=\"$(Configuration)\"/>\n"
    "    <property name=\"build_quietly\" value=\"Yes\" configuration=\"Debug\"/>\n"
    "    <property name=\"c_additional_options\" value=\"-O$(Configuration)\" expand=\"yes\"/>\n"
    "    <solutionproperty name=\"build_intermediate_directory\" value=\"obj\"/>\n"
    "    <configuration name=\"Flash\"/>\n"
    "    <configuration name=\"$(Configuration) Flash\" inherited_configurations=\"$(Configuration)\"/>\n"
    "    <configuration name=\"Self\"/>\n"
    "    <folder name=\"Source Files\" filter=\"c;cpp\">\n"
    "      <property name=\"c_only_additional_options\" value=\"-W\" configuration=\"$(Configuration)\"/>\n"
    "      <file name=\"$(ProjectName).c\"/>\n"
    "      <file name=\"copied.c\" source=\"nowhere.c\"/>\n"
    "    </folder>\n"
    "    <folder name=\"Existing\" filter=\"s\"/>\n"
    "    <folder name=\"Filtered\" filter=\"h\"/>\n"
    "    <folder name=\"Chosen\" path=\"gen\" choose=\"\"/>\n"
    "    <folder name=\"Gen\" path=\"gen\"/>\n"
    "    <property value=\"no name\"/>\n"
    "    <propertygroup name=\"Unknown\" value=\"x\"/>\n"
    "    <strange/>\n"
    "  </project>\n"
    "  <configurations>\n"
    "    <configuration name=\"Self\"><property name=\"inherited_configurations\" value=\"Self\"/>"
    "<property name=\"build_quietly\" value=\"No\"/></configuration>\n"
    "  </configurations>\n"
    "</projects>\n";

class TemplatedProjectsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs on an invalid
    // directory.
    ASSERT_TRUE(dir.isValid());
    writeFixture(dir.path() + "/templates.xml", templatesText);
    // The one file in gen; the expected file counts of 1 for folders with that path come from it.
    writeFixture(dir.path() + "/gen/a.c", "int a;\n");
    system.setTemplatesSearchList(dir.path() + "/templates.xml");
  }

  void writeSolution(const QByteArray &projects)
  {
    writeFixture(dir.path() + "/s.kqp",
                 "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"S\" version=\"2\">\n" + projects +
                     "<configuration Name=\"Debug\"/><configuration Name=\"Release\"/>\n"
                     "</solution>\n");
  }

  // Declared before system and so destroyed after it, which keeps the files on disk while the
  // project system is torn down.
  QTemporaryDir dir;
  TestProjectSystem system;
};

TEST_F(TemplatedProjectsTest, ATemplatedProjectIsExpandedPerConfiguration)
{
  // Two configurations are named, so top-level entries with $(Configuration) are made for Debug
  // and for Release. The project also sets build_quietly to No for Debug, against Yes in the
  // template, and a filter asm, against s, to show that its own values win.
  writeSolution("<project Name=\"App\" template_name=\"Blinky\" "
                "template_configurations=\"Debug;Release\">\n"
                "  <configuration Name=\"Debug\" build_quietly=\"No\"/>\n"
                "  <folder Name=\"Existing\"><configuration Name=\"Common\" filter=\"asm\"/></folder>\n"
                "  <folder Name=\"Filtered\"/>\n"
                "</project>\n");
  RecordingProgress progress;
  system.openSolution(dir.path() + "/s.kqp", nullptr, nullptr, &progress);
  ProjectElement *solution = system.solution();
  ProjectElement *app = system.findNode(solution, "App");
  ASSERT_NE(app, nullptr);
  EXPECT_FALSE(app->hasAttribute("template_name"));
  EXPECT_FALSE(app->hasAttribute("template_configurations"));
  EXPECT_EQ(system.propertyValue(app, "project_type", common), "Executable");
  // Top level: once per configuration.
  EXPECT_EQ(ProjectSystem::localPropertyValue(app, system.propertyClass("c_preprocessor_definitions"),
                                              "Debug"),
            "CONF_$(Configuration)");
  EXPECT_EQ(ProjectSystem::localPropertyValue(app, system.propertyClass("c_preprocessor_definitions"),
                                              "Release"),
            "CONF_$(Configuration)");
  // A value the file holds is kept.
  EXPECT_EQ(system.propertyValue(app, "build_quietly", "Debug"), "No");
  // The template marks this property expand="yes" and names no configuration for it, so Common
  // replaces the macro, while the CONF_ values above keep theirs as text.
  EXPECT_EQ(system.propertyValue(app, "c_additional_options", common), "-OCommon");
  EXPECT_EQ(solution->configurationNode(common)->attribute("build_intermediate_directory"), "obj");
  // Nested runs get no configuration names.
  ProjectElement *sources = system.childFolder(app, "Source Files");
  ASSERT_NE(sources, nullptr);
  // With no name to insert, the macro text itself becomes the name of the configuration. This is
  // an ASSERT because the next line dereferences the node.
  ASSERT_NE(sources->configurationNode("$(Configuration)"), nullptr);
  EXPECT_EQ(sources->configurationNode("$(Configuration)")->attribute("c_only_additional_options"), "-W");
  // $(ProjectName) becomes App, and the node is expected although the test writes no App.c. The
  // source of copied.c does not exist, and no node is made for it.
  EXPECT_NE(ProjectSystem::findFileChild(sources, "App.c"), nullptr);
  EXPECT_EQ(ProjectSystem::findFileChild(sources, "copied.c"), nullptr);
  // Configurations: a repeated one made once, a per-configuration one per
  // configuration with its inheritance, a self-inheriting definition once.
  int flash = 0;
  // Counting is needed because a lookup by name would not reveal a duplicate: one node for Debug
  // and another for Release would give 2.
  for (ProjectElement *child = ProjectSystem::firstChild(solution); child;
       child = ProjectSystem::nextSibling(child))
    flash += ProjectSystem::nodeName(child) == "Flash" ? 1 : 0;
  EXPECT_EQ(flash, 1);
  EXPECT_EQ(solution->configurationNode("Debug Flash")->attribute("inherited_configurations"), "Debug");
  EXPECT_EQ(solution->configurationNode("Release Flash")->attribute("inherited_configurations"), "Release");
  EXPECT_EQ(solution->configurationNode("Self")->attribute("build_quietly"), "No");
  // A folder of the file gets the template's filter only when it has none.
  EXPECT_EQ(system.childFolder(app, "Existing")->configurationNode(common)->attribute("filter"), "asm");
  EXPECT_EQ(system.childFolder(app, "Filtered")->configurationNode(common)->attribute("filter"), "h");
  // Chosen and Gen share the path gen; apart from the name they differ in the choose attribute,
  // and the one that has it is left out.
  EXPECT_EQ(system.childFolder(app, "Chosen"), nullptr);
  ASSERT_NE(system.childFolder(app, "Gen"), nullptr);
  EXPECT_EQ(ProjectSystem::fileNodes(system.childFolder(app, "Gen")).size(), 1);

  // Expansion changes the tree during loading, but this must not look like an edit: a freshly
  // opened solution is unmodified and its change log is empty.
  EXPECT_FALSE(ProjectSystem::isModified(solution, true));
  EXPECT_TRUE(system.changeLog().isEmpty());
  EXPECT_TRUE(system.projectNames().contains("App"));
  // indexOf gives -1 for a missing event. Without the check for 0 or more, a missing expansion
  // phase would still satisfy the comparison with mapping.
  const int expanding = int(progress.events.indexOf("Expanding templated projects"));
  const int mapping = int(progress.events.indexOf("Mapping project information"));
  EXPECT_EQ(progress.events.value(expanding + 1), "  Expanding project 'App'");
  EXPECT_GE(expanding, 0);
  EXPECT_GT(mapping, expanding);
  // Gen was filled while its template was expanded, so no separate populating phase is reported
  // for it.
  EXPECT_EQ(progress.events.indexOf("Populating dynamic folders"), -1);
}

TEST_F(TemplatedProjectsTest, DynamicFoldersOfTheFileArePopulatedLast)
{
  // P has a dynamic folder of its own and T needs a template, so one load runs through all three
  // phases. P comes first in the file, yet its folder must be filled last.
  writeSolution("<project Name=\"P\"><folder Name=\"G\" path=\"gen\" filter=\"*.c\"/></project>\n"
                "<project Name=\"T\" template_name=\"Blinky\"/>\n");
  RecordingProgress progress;
  system.openSolution(dir.path() + "/s.kqp", nullptr, nullptr, &progress);
  QStringList top;
  for (const QString &event : progress.events)
    if (!event.startsWith(' ') && event != "Loading solution s.kqp")
      top << event;
  EXPECT_EQ(top, (QStringList{"Expanding templated projects", "Mapping project information",
                              "Populating dynamic folders"}));
  EXPECT_TRUE(progress.events.contains("  Populating folder 'G' in project 'P'"));
  EXPECT_EQ(ProjectSystem::fileNodes(system.childFolder(system.findNode(system.solution(), "P"), "G")).size(), 1);
  EXPECT_FALSE(ProjectSystem::isModified(system.solution(), true));
  EXPECT_TRUE(system.changeLog().isEmpty());
  // With a template "$(Configuration)" and no configurations named, the
  // literal text is used once.
  ProjectElement *t = system.findNode(system.solution(), "T");
  EXPECT_EQ(ProjectSystem::localPropertyValue(t, system.propertyClass("c_preprocessor_definitions"),
                                              "$(Configuration)"),
            "CONF_$(Configuration)");
}

TEST_F(TemplatedProjectsTest, BothFailuresCloseTheSolution)
{
  writeSolution("<project Name=\"Nameless\" template_name=\"\"/>\n");
  try {
    system.openSolution(dir.path() + "/s.kqp", nullptr, nullptr, nullptr);
    // Reached only if openSolution returns; without it, a load that throws nothing would pass
    // unnoticed.
    ADD_FAILURE() << "opened";
  } catch (const SolutionLoadError &error) {
    EXPECT_EQ(error.message, "no template for project ");
    EXPECT_EQ(error.detail, "Nameless");
  }
  EXPECT_FALSE(system.hasSolution());

  // Plays the user who picks a template: it records the names on offer and gives a preset answer.
  // Returning true accepts that answer even if no such template exists, which leads to the second
  // failure.
  struct Chooser : TemplateNotFoundErrorHandler
  {
    QString answer;
    QStringList offered;
    bool chooseTemplate(ProjectTemplates *templates, const QString &, QString &name) override
    {
      offered = templates->templateNames();
      name = answer;
      return true;
    }
  } chooser;
  chooser.answer = "Missing";
  try {
    system.openSolution(dir.path() + "/s.kqp", nullptr, &chooser, nullptr);
    ADD_FAILURE() << "opened";
  } catch (const SolutionLoadError &error) {
    // The message now holds the template name and the detail the reason; in the first failure the
    // message is the reason and the detail the project.
    EXPECT_EQ(error.message, "Missing");
    EXPECT_EQ(error.detail, "project template not found");
  }
  EXPECT_FALSE(system.hasSolution());
  EXPECT_EQ(chooser.offered, QStringList{"Blinky"});

  chooser.answer = "Blinky";
  system.openSolution(dir.path() + "/s.kqp", nullptr, &chooser, nullptr);
  // The solution file has no such folder, so finding it proves that the chosen template was
  // applied.
  EXPECT_NE(system.childFolder(system.findNode(system.solution(), "Nameless"), "Source Files"),
            nullptr);
}

} // namespace
