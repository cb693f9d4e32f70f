/*
 * Runs whole imports of uVision and EWARM files and examines the solutions they write. Each test
 * starts from a project system with templates written into a temporary directory, while a scripted
 * user interface answers the importer's questions and records them. The usual path is to import,
 * reopen the written solution, compare folders, files and property values, close it, and for the
 * workspace tests build it with the installed zephbuild. Small inputs written in place cover the
 * template choice, naming rules and errors. The solution must be closed before the next import or
 * build.
 */
#include "ARMProjectSystem.h"
#include "EWARMProjectImport.h"
#include "HException.h"
#include "ImportProjectProperties.h"
#include "ProjectElement.h"
#include "ProjectImport.h"
#include "ProjectImportInterface.h"
#include "PropertyClass.h"
#include "SystemMacros.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets googletest print a QString readably and tells null from empty, a difference several checks
// rest on. It stands outside the unnamed namespace because googletest finds it by
// argument-dependent lookup, which searches the namespace of QString.
void PrintTo(const QString &text, std::ostream *os)
{
  *os << (text.isNull() ? std::string("(null)") : '"' + text.toStdString() + '"');
}

namespace {

// The configuration under which the tests look for values that do not belong to a single target.
const QString common = QStringLiteral("Common");

// Creates the directories first, since opening a QFile does not. A failed assertion leaves only
// this helper, and the calling test continues.
void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
  f.write(text);
}

// Files are copied because an import writes its solution and template files next to the foreign
// project, which must not happen in the test data. Cutting off the length of from leaves the
// relative part, such as /app/x.c, to append to the target.
void copyTree(const QString &from, const QString &to)
{
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + source.mid(from.size());
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(source, target)) << qPrintable(target);
  }
}

// Answers the import's questions as a test tells it to, and records them.
class FakeImportUI : public ProjectImportInterface
{
public:
  // The question is recorded before the cancel is considered, so a cancelled chooser still shows
  // up in the lists. After a cancel, chosen and remember are left untouched.
  bool chooseTemplate(const QString &caption, const QString &projectName, const QStringList &candidates,
                      QString &chosen, bool &remember) override
  {
    captions << caption;
    projects << projectName;
    offered << candidates;
    if (cancelChooser)
      return false;
    // Without a set answer the first candidate is taken, or an empty string if none is offered.
    chosen = answer.isEmpty() ? candidates.value(0) : answer;
    remember = rememberTemplate;
    return true;
  }
  // Edits the floating-point row even when the dialog is going to be rejected; that gives the
  // caller something to undo.
  bool editImportProperties(ImportProjectProperties &properties, bool &useForAll) override
  {
    ++dialogs;
    subtitles << properties.subtitle();
    for (int i = 0; i < properties.rows().size(); ++i) {
      rows << properties.rows()[i].property->name();
      if (properties.rows()[i].property->name() == "arm_fpu_type")
        properties.setValue(i, fpuEdit);
    }
    useForAll = useForAllProjects;
    return acceptDialog;
  }

  // Each chooser call adds one entry to captions, projects and offered, so equal positions belong
  // to the same question. subtitles grows with each dialog, and rows collects the property names
  // of all dialogs.
  QStringList captions, projects, subtitles, rows;
  QList<QStringList> offered;
  QString answer;
  // The value typed into the arm_fpu_type row.
  QString fpuEdit = QStringLiteral("FPv4-SP-D16");
  bool cancelChooser = false;
  bool rememberTemplate = false;
  bool acceptDialog = true;
  bool useForAllProjects = false;
  // Counts rejected dialogs as well as accepted ones.
  int dialogs = 0;
};

// Provides the project system, its templates and the scripted answers, with helpers to reopen a
// solution and read values from it.
class ProjectImportTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path();
    // The device family's property groups and the templates of this
    // installation: one template supports the STM32F407VG, the generic one
    // any Cortex-M, and two that the chooser never offers.
    writeFile(dir + "/templates/stm32f4_groups.xml",
              "<propertyGroups>\n"
              "  <group name=\"Target\" default=\"STM32F407VG\">\n"
              "    <groupEntry name=\"STM32F407VG\"><cdefine name=\"STM32F407xx\"/></groupEntry>\n"
              "    <groupEntry name=\"STM32F405RG\"><cdefine name=\"STM32F405xx\"/></groupEntry>\n"
              "  </group>\n"
              "</propertyGroups>\n");
    // Shared by the three templates. arm_fpu_type has no value but asks for one, which is what
    // brings up the properties dialog. The include directory serves to show that template values
    // survive an import, and main.c and startup.c are sources that get copied into the project.
    const QByteArray body =
        "    <property name=\"arm_architecture\" value=\"v7EM\"/>\n"
        "    <property name=\"arm_core_type\" value=\"Cortex-M4\"/>\n"
        "    <property name=\"arm_endian\" value=\"Little\"/>\n"
        "    <property name=\"arm_fpu_type\" choose=\"Yes\"/>\n"
        "    <property name=\"arm_instruction_set\" value=\"Thumb\"/>\n"
        "    <property name=\"c_user_include_directories\" value=\"$(TolmDir)/targets/debugio\"/>\n"
        "    <folder name=\"Source Files\" filter=\"c;h\">\n"
        "      <file name=\"main.c\" source=\"$(TolmDir)/targets/Cortex_M/main.c\"/>\n"
        "    </folder>\n"
        "    <folder name=\"System Files\">\n"
        "      <file name=\"startup.c\" source=\"$(TolmDir)/targets/Cortex_M/startup.c\"/>\n"
        "      <file name=\"cortex_m3.ld\" source=\"$(TolmDir)/targets/Cortex_M/cortex_m3.ld\"/>\n"
        "      <file name=\"$(TolmDir)/targets/debugio/debugio.c\"/>\n"
        "    </folder>\n"
        "    <configuration name=\"Debug\"/>\n"
        "    <configuration name=\"Release\"/>\n";
    // The path is absolute and differs with each temporary directory, so this part of the template
    // cannot be a fixed text.
    const QByteArray groups = "    <property name=\"property_groups_file_path\" value=\"" +
                              (dir + "/templates/stm32f4_groups.xml").toUtf8() + "\"/>\n";
    // The first two templates share the device groups and so the device STM32F407VG, but the LIB
    // in the second one's name keeps it from being a candidate. That leaves one match for the
    // device.
    writeFile(dir + "/templates/project_templates.xml",
              "<projects>\n"
              "  <project template_name=\"STM32F4_Executable\" type=\"Executable\">\n" + groups + body +
              "    <propertygroup name=\"Target\" choose=\"Yes\"/>\n"
              "  </project>\n"
              "  <project template_name=\"STM32F4_LIB_Executable\" type=\"Executable\">\n" + groups + body +
              "  </project>\n"
              "  <project template_name=\"Cortex_M_Executable\" type=\"Executable\">\n" + body +
              "  </project>\n"
              "</projects>\n");
    system.reset(new ARMProjectSystem(dir + "/templates/project_templates.xml", {QString()}, false));
    // The template sources are named relative to $(TolmDir), so the macro must point to the
    // installed tree before an import copies them. It is set on a shared instance, not on this
    // system.
    SystemMacros::instance()->setMacro(QStringLiteral("TolmDir"), QStringLiteral(MORVALEN_INSTALL_TREE));
  }

  // Returns the directory of a fresh copy, in which the test may create and remove files.
  QString fixture(const QString &format)
  {
    copyTree(QStringLiteral(MORVALEN_TEST_DATA "/import/") + format, dir + "/" + format);
    return dir + "/" + format;
  }

  // The solution read back as the IDE opens it.
  void open(const QString &path)
  {
    // These assertions end only this helper; a test that goes on to use a project therefore checks
    // the pointer itself.
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    system->openSolution(path, nullptr, nullptr, nullptr);
    ASSERT_TRUE(system->hasSolution());
  }

  ProjectElement *project(const QString &name)
  {
    return ProjectSystem::findProject(system->solution(), name);
  }

  // Reads what the node itself holds for exactly this configuration. A null result means that
  // nothing was set there, and the isNull checks depend on this.
  QString value(ProjectElement *node, const char *name, const QString &configuration)
  {
    return ProjectSystem::localPropertyValue(node, system->propertyClass(name), configuration);
  }

  // Gives the names in tree order, which the tests compare too. Nodes that are neither folder nor
  // file, such as configurations, are left out.
  QStringList children(ProjectElement *node)
  {
    QStringList names;
    for (ProjectElement *c = ProjectSystem::firstChild(node); c; c = ProjectSystem::nextSibling(c))
      if (ProjectSystem::isFolder(c))
        names << ProjectSystem::nodeName(c);
      else if (ProjectSystem::isFile(c))
        names << ProjectSystem::fileNameText(c);
    return names;
  }

  ProjectElement *file(ProjectElement *folder, const QString &name)
  {
    return ProjectSystem::findFileChild(folder, name);
  }

  // Builds a configuration of the solution (or of one project) with the
  // installed zephbuild, as a user does; each output named is found below
  // the solution's directory afterwards.
  void build(const QString &solution, const QString &configuration, const QStringList &outputs,
             const QString &projectName = QString())
  {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QFileInfo(solution).absolutePath());
    // The solution's path goes last, after the optional project name.
    QStringList args{"-config", configuration};
    if (!projectName.isEmpty())
      args << "-project" << projectName;
    p.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephbuild"), args << solution);
    // Allows two minutes, as a build may compile several projects.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString text = QString::fromUtf8(p.readAll());
    // The exit code comes first, so a failed build reports the tool's own output instead of a
    // missing file.
    ASSERT_EQ(p.exitCode(), 0) << qPrintable(text);
    for (const QString &output : outputs) {
      QDirIterator it(QFileInfo(solution).absolutePath(), {output}, QDir::Files, QDirIterator::Subdirectories);
      EXPECT_TRUE(it.hasNext()) << qPrintable(output) << "\n" << qPrintable(text);
    }
  }

  // Declared first and therefore destroyed last, so the directory outlives the project system that
  // works in it.
  QTemporaryDir tmp;
  QString dir;
  std::unique_ptr<ARMProjectSystem> system;
  FakeImportUI ui;
};

// A uVision workspace of an executable and a library: targets become
// configurations, groups folders, and the settings of each target go to
// its configuration; the solution builds.
TEST_F(ProjectImportTest, UVisionWorkspaceImportsAndBuilds)
{
  // Works on a copy, which is also where the solution is written.
  const QString base = fixture("uvision");
  ProjectImport import(*system, &ui);
  const QString solution = import.importFile(base + "/all.uvmpw");
  // The solution lies beside the workspace and takes its name up to the first dot: all.uvmpw gives
  // all.kqp.
  EXPECT_EQ(solution, QFileInfo(base + "/all.kqp").absoluteFilePath());
  // The device has one template: no question asked; the template's chosen
  // value is asked for once.
  EXPECT_TRUE(ui.captions.isEmpty());
  EXPECT_EQ(ui.dialogs, 1);
  EXPECT_EQ(ui.subtitles, QStringList{"blinky Properties"});
  EXPECT_TRUE(ui.rows.contains("arm_fpu_type"));
  // What the import left out is reported, not dropped.
  const QString report = import.report().join('\n');
  // Report entries name the parent and the child element, so a tag can be told apart by where it
  // was found.
  for (const char *unread : {"TargetOption/DebugOption not imported", "TargetArmAds/LDads not imported",
                             "VariousControls/MiscControls not imported", "File/FileOption not imported",
                             "Project/RTE not imported", "Cads/Optim not imported"})
    EXPECT_TRUE(report.contains(unread)) << unread << "\n" << qPrintable(report);
  EXPECT_TRUE(report.contains("blinky.uvprojx:")) << qPrintable(report);

  open(solution);
  ProjectElement *app = project("blinky");
  ASSERT_TRUE(app);
  EXPECT_TRUE(system->configurationNames(nullptr, ProjectSystem::WithVisible).contains("Flash"));
  EXPECT_EQ(value(app, "project_type", common), "Executable");
  EXPECT_EQ(value(app, "arm_fpu_type", common), "FPv4-SP-D16");
  // The double semicolon is intended: a comma and a blank between two definitions each become one
  // semicolon.
  EXPECT_EQ(value(app, "c_preprocessor_definitions", "Debug"), "USE_HAL;;STM32F4");
  // The settings of the other target are expected under Common, not under the target's name.
  EXPECT_EQ(value(app, "c_preprocessor_definitions", common), "USE_HAL;STM32F4;NDEBUG");
  EXPECT_EQ(value(app, "c_preprocessor_undefinitions", common), "TRACE");
  // The template's directory is missing here because the template set its value for Common, and a
  // value is merged only within the same configuration.
  EXPECT_EQ(value(app, "c_user_include_directories", "Debug"),
            "$(PackagesDir)/CMSIS_4/CMSIS/Include;./inc;../FreeRTOS/portable/GCC/ARM_CM4F/");
  // The template's own include directory stays in front.
  EXPECT_EQ(value(app, "c_user_include_directories", common),
            "$(TolmDir)/targets/debugio;$(PackagesDir)/CMSIS_4/CMSIS/Include;./inc;../FreeRTOS/portable/GCC/ARM_CM4F");
  // The template's folders come first, followed by the imported groups.
  EXPECT_EQ(children(app), (QStringList{"Source Files", "System Files", "Source", "Startup", "RTOS"}));
  ProjectElement *source = system->childFolder(app, "Source");
  ASSERT_TRUE(source);
  EXPECT_EQ(children(source), (QStringList{"./src/main.c", "./src/led.c"}));
  ProjectElement *startup = file(system->childFolder(app, "Startup"), "./startup_stm32f407xx.s");
  ASSERT_TRUE(startup);
  // The foreign start-up file is kept in the tree but not built; the template's startup.c does
  // that work.
  EXPECT_EQ(value(startup, "build_exclude_from_build", common), "Yes");
  EXPECT_TRUE(file(system->childFolder(app, "RTOS"), "../FreeRTOS/portable/GCC/ARM_CM4F/port.c"));
  // The template's own main program gave way to the imported one.
  EXPECT_TRUE(children(system->childFolder(app, "Source Files")).isEmpty());
  // Giving way includes the copy on disk. startup.c remains because the foreign project lists no
  // file of that name, only startup_stm32f407xx.s.
  EXPECT_FALSE(QFileInfo::exists(base + "/app/main.c"));
  EXPECT_TRUE(QFileInfo::exists(base + "/app/startup.c"));

  ProjectElement *drv = project("drv");
  ASSERT_TRUE(drv);
  EXPECT_EQ(value(drv, "project_type", common), "Library");
  EXPECT_EQ(value(drv, "arm_core_type", common), "Cortex-M4");
  EXPECT_EQ(value(drv, "build_output_file_name", common), "./Objects/drv.lib");
  EXPECT_EQ(value(drv, "c_preprocessor_definitions", common), "DRV_LEVEL=2");
  // The library has no include paths of its own, so not even the CMSIS directory is added.
  EXPECT_TRUE(value(drv, "c_user_include_directories", common).isNull());
  // Closed first, because zephbuild is a separate process that reads the solution from disk.
  system->closeSolution();

  // Debug is built for the whole solution; the other two configurations are built for one project
  // each.
  build(solution, "Debug", {"blinky.elf", "drv.lib"});
  build(solution, "Flash", {"blinky.elf"}, "blinky");
  build(solution, "Library", {"drv.lib"}, "drv");
}

// An EWARM workspace: configurations, groups nested as folders, root files
// in "Source Files", start-up assembly excluded; the library's archive
// name and the core; the solution builds.
TEST_F(ProjectImportTest, EWARMWorkspaceImportsAndBuilds)
{
  const QString base = fixture("ewarm");
  ProjectImport import(*system, &ui);
  ui.acceptDialog = true;
  const QString solution = import.importFile(base + "/all.eww");
  ASSERT_FALSE(solution.isEmpty());
  // As with the uVision workspace, a single template matches the device and no chooser appears.
  EXPECT_TRUE(ui.captions.isEmpty());
  const QString report = import.report().join('\n');
  for (const char *unread : {"settings AARM not imported", "General options not imported: GRuntimeLibSelect",
                             "ICCARM options not imported: CCOptLevel", "file/excluded not imported"})
    EXPECT_TRUE(report.contains(unread)) << unread << "\n" << qPrintable(report);

  open(solution);
  ProjectElement *app = project("blinky");
  ASSERT_TRUE(app);
  // Debug and Release each keep their own values here, and nothing moves to Common.
  EXPECT_EQ(value(app, "c_preprocessor_definitions", "Debug"), "USE_HAL;STM32F4");
  EXPECT_EQ(value(app, "c_preprocessor_definitions", "Release"), "USE_HAL;STM32F4;NDEBUG");
  EXPECT_EQ(value(app, "c_user_include_directories", "Debug"),
            "$(PackagesDir)/CMSIS_4/CMSIS/Include;./../inc;./../../FreeRTOS/portable/GCC/ARM_CM4F");
  // Files at the root of the foreign project create no folder of their own; they join the
  // template's "Source Files".
  EXPECT_EQ(children(app), (QStringList{"Source Files", "System Files", "Application"}));
  ProjectElement *application = system->childFolder(app, "Application");
  ASSERT_TRUE(application);
  // A nested group appears as a folder after the files of its parent.
  EXPECT_EQ(children(application), (QStringList{"./../src/main.c", "./../src/led.c", "RTOS"}));
  EXPECT_TRUE(file(system->childFolder(application, "RTOS"), "./../../FreeRTOS/portable/GCC/ARM_CM4F/port.c"));
  ProjectElement *sourceFiles = system->childFolder(app, "Source Files");
  // The template's main.c is gone from this folder, although the file replacing it was imported
  // into "Application".
  EXPECT_EQ(children(sourceFiles), (QStringList{"./startup_stm32f407xx.s", "./../src/system.c"}));
  EXPECT_EQ(value(file(sourceFiles, "./startup_stm32f407xx.s"), "build_exclude_from_build", common), "Yes");
  // Only the start-up file is excluded; the other root file has no such value at all.
  EXPECT_TRUE(value(file(sourceFiles, "./../src/system.c"), "build_exclude_from_build", common).isNull());

  ProjectElement *drv = project("drv");
  ASSERT_TRUE(drv);
  EXPECT_EQ(value(drv, "project_type", common), "Library");
  EXPECT_EQ(value(drv, "arm_core_type", common), "Cortex-M4");
  // The archive's own name wins over the project's name, which would have given drv.
  EXPECT_EQ(value(drv, "build_output_file_name", common), "./Release/Exe/libdrv_custom.a");
  system->closeSolution();

  build(solution, "Debug", {"blinky.elf"}, "blinky");
  build(solution, "Release", {"blinky.elf"}, "blinky");
  build(solution, "Library", {"libdrv_custom.a"}, "drv");
}

// The cases of the template choice: a device no template names offers
// every template but those with CTL, EXT, ASM or LIB in their names; the
// chooser's check box answers later projects; a cancel discards the whole
// solution; Cancel in the properties dialog undoes the row edits.
TEST_F(ProjectImportTest, TemplateChoiceRememberingAndCancel)
{
  const QString base = dir + "/choice";
  // Writes the smallest project that still names a device. Without a CreateLib element it counts
  // as an executable and so needs a template.
  auto uvproj = [&](const QString &name, const QString &device) {
    writeFile(base + "/" + name + ".uvproj",
              "<Project><Targets><Target><TargetName>Debug</TargetName><TargetOption><TargetCommonOption>"
              "<Device>" + device.toUtf8() + "</Device></TargetCommonOption></TargetOption>"
              "</Target></Targets></Project>");
  };
  uvproj("one", "LPC1768");
  uvproj("two", "LPC1769");
  // The second project sits inside a group, so the import must also find nested projects.
  writeFile(base + "/both.uvmpw", "<ProjectWorkspace><project><PathAndName>one.uvproj</PathAndName></project>"
                                  "<group><project><PathAndName>two.uvproj</PathAndName></project></group>"
                                  "</ProjectWorkspace>");
  {
    ProjectImport import(*system, &ui);
    ui.answer = "Cortex_M_Executable";
    // With both boxes ticked, the chooser and the dialog should each appear once for two projects.
    ui.rememberTemplate = true;
    ui.useForAllProjects = true;
    ui.fpuEdit = "None";
    const QString solution = import.importFile(base + "/both.uvmpw");
    ASSERT_FALSE(solution.isEmpty());
    // The second device, LPC1769, raises no question, because the remembered template answers for
    // it.
    EXPECT_EQ(ui.captions, QStringList{"Select project template for device LPC1768"});
    EXPECT_EQ(ui.projects, QStringList{"one"});
    ASSERT_EQ(ui.offered.size(), 1);
    // The candidates are sorted by name: Cortex_M_Executable comes first although it is last in
    // the template file.
    EXPECT_EQ(ui.offered[0], (QStringList{"Cortex_M_Executable", "STM32F4_Executable"}));
    EXPECT_EQ(ui.dialogs, 1); // the second project copies the first one's values
    open(solution);
    // No dialog was shown for this project, so the value can only come from the first one.
    EXPECT_EQ(value(project("two"), "arm_fpu_type", common), "None");
    EXPECT_EQ(value(project("two"), "arm_core_type", common), "Cortex-M4");
    system->closeSolution();
  }
  {
    FakeImportUI cancelling;
    cancelling.cancelChooser = true;
    ProjectImport import(*system, &cancelling);
    // Removes the solution written by the block above; otherwise the check for its absence would
    // see the old file.
    QFile::remove(base + "/both.kqp");
    EXPECT_TRUE(import.importFile(base + "/both.uvmpw").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(base + "/both.kqp"));
    // A cancel must also leave no half-built solution open in the system.
    EXPECT_FALSE(system->hasSolution());
  }
  {
    // Cancel in the properties dialog: the rows' edits are undone.
    FakeImportUI rejecting;
    rejecting.acceptDialog = false;
    rejecting.answer = "STM32F4_Executable";
    ProjectImport import(*system, &rejecting);
    // Rejecting the properties dialog is not a cancel of the import: a solution is still written,
    // only without the edits.
    const QString solution = import.importFile(base + "/one.uvproj");
    ASSERT_FALSE(solution.isEmpty());
    EXPECT_EQ(rejecting.dialogs, 1);
    open(solution);
    // Null and not merely empty, since the template gave this property no value to return to.
    EXPECT_TRUE(value(project("one"), "arm_fpu_type", common).isNull());
    system->closeSolution();
  }
  {
    // Accepting keeps them.
    FakeImportUI accepting;
    // The same input and template as in the block above, so the dialog's answer makes the only
    // difference.
    accepting.answer = "STM32F4_Executable";
    ProjectImport import(*system, &accepting);
    const QString solution = import.importFile(base + "/one.uvproj");
    open(solution);
    EXPECT_EQ(value(project("one"), "arm_fpu_type", common), "FPv4-SP-D16");
    system->closeSolution();
  }
}

// The small rules of both formats, each on the smallest input.
TEST_F(ProjectImportTest, FormatEdgeCases)
{
  // The extension starts at the first dot, so a second dot in the name makes the file unknown to
  // the import.
  EXPECT_EQ(ProjectImport::completeExtension("/x/project.backup.uvproj"), "backup.uvproj");
  EXPECT_FALSE(ProjectImport::canImport("/x/project.backup.uvproj"));
  EXPECT_TRUE(ProjectImport::canImport("/x/project.uvprojx"));
  ProjectImport none(*system, &ui);
  // The file does not exist, yet nothing is thrown: the extension is judged before the file is
  // opened.
  EXPECT_TRUE(none.importFile(dir + "/project.backup.uvproj").isEmpty());

  EXPECT_EQ(ProjectImport::normalisePath("..\\inc\\"), "../inc");
  // Only one trailing slash is removed, however many there are.
  EXPECT_EQ(ProjectImport::normalisePath("a//"), "a/");
  // Neighbouring numbers may share a core. A number without a core gives an empty text, which
  // differs from the name "None" that number 60 gives.
  EXPECT_EQ(EWARMProjectImport::coreName(39), "Cortex-M4");
  EXPECT_EQ(EWARMProjectImport::coreName(40), "Cortex-M4");
  EXPECT_EQ(EWARMProjectImport::coreName(28), "");
  EXPECT_EQ(EWARMProjectImport::coreName(53), "Cortex-A15");
  EXPECT_EQ(EWARMProjectImport::coreName(60), "None");

  // Option A has only empty states, and option B occurs twice with an empty state between two
  // filled ones.
  writeFile(dir + "/options.xml", "<data><option><name>A</name><state></state><state/></option>"
                                  "<option><name>B</name><state>1</state><state></state><state>2</state></option>"
                                  "<option><name>B</name><state>3</state></option></data>");
  const QDomElement data = ProjectImport::readXMLDocument(dir + "/options.xml").documentElement();
  EXPECT_TRUE(ProjectImport::optionStates(data, "A").isEmpty());
  // Empty states are skipped, and only the first option of that name counts, so the 3 is not read.
  EXPECT_EQ(ProjectImport::optionStates(data, "B"), (QStringList{"1", "2"}));
  EXPECT_TRUE(ProjectImport::optionStates(data, "C").isEmpty());

  // A library whose core the project system does not offer gets Cortex-M3;
  // without an explicit archive name the library is named after the project.
  writeFile(dir + "/ew/lib.ewp",
            "<project><configuration><name>Flash</name><settings><name>General</name><data>"
            "<option><name>Variant</name><state>29</state></option>"
            "<option><name>GOutputBinary</name><state>1</state></option>"
            "<option><name>ExePath</name><state>Flash\\Exe\\</state></option></data></settings>"
            "<settings><name>IARCHIVE</name><data><option><name>IarchiveOverride</name><state>0</state></option>"
            "</data></settings><settings><name>ILINK</name><data>"
            "<option><name>IlinkAdditionalLibs</name><state>$PROJ_DIR$\\lib\\libm4.a</state><state>x.o</state></option>"
            "</data></settings></configuration>"
            "<file><name>startup_lib.c</name></file><file><name>main.c</name></file></project>");
  ProjectImport import(*system, &ui);
  const QString solution = import.importFile(dir + "/ew/lib.ewp");
  open(solution);
  ProjectElement *lib = project("lib");
  ASSERT_TRUE(lib);
  EXPECT_EQ(value(lib, "arm_core_type", common), "Cortex-M3");
  // ExePath "Flash\Exe\" becomes "Flash/Exe/", and the project's name with ".a" completes it,
  // since IarchiveOverride is 0. The value of the Flash configuration is expected under Common.
  EXPECT_EQ(value(lib, "build_output_file_name", common), "Flash/Exe/lib.a");
  // $PROJ_DIR$ turns into "." and the states are joined with semicolons; x.o has no directory and
  // stays as it is.
  EXPECT_EQ(value(lib, "linker_additional_files", common), "./lib/libm4.a;x.o");
  ProjectElement *sources = system->childFolder(lib, "Source Files");
  // The two files differ only in name, so it is the name that decides on the exclusion, even for a
  // C source.
  EXPECT_EQ(value(file(sources, "startup_lib.c"), "build_exclude_from_build", common), "Yes");
  EXPECT_TRUE(value(file(sources, "main.c"), "build_exclude_from_build", common).isNull());
  system->closeSolution();

  // Library output names of uVision keep or gain ".lib".
  writeFile(dir + "/uv/l.uvproj",
            "<Project><Targets><Target><TargetName>Release</TargetName><TargetOption><TargetCommonOption>"
            "<OutputDirectory>out\\</OutputDirectory><OutputName>drv.lib</OutputName><CreateLib>1</CreateLib>"
            "</TargetCommonOption></TargetOption></Target></Targets></Project>");
  // The temporary importer lives until the end of the full statement, so it is still there while
  // open runs.
  open(ProjectImport(*system, &ui).importFile(dir + "/uv/l.uvproj"));
  // The output name already ends in ".lib" and gains no second one. The value stays under Release,
  // the target's own configuration.
  EXPECT_EQ(value(project("l"), "build_output_file_name", "Release"), "out/drv.lib");
  system->closeSolution();
}

// Unreadable and malformed files name the file or the place.
TEST_F(ProjectImportTest, BadFilesAreReported)
{
  ProjectImport import(*system, &ui);
  try {
    import.importFile(dir + "/missing.uvprojx");
    // Reached only if the import returns without throwing, which must not pass unnoticed.
    FAIL() << "no error";
  } catch (const HException &e) {
    EXPECT_EQ(std::string(e.text()), "Cannot open " + (dir + "/missing.uvprojx").toStdString() + " for reading");
  }
  // The closing tag on the third line does not match the open configuration element, so the XML
  // reader fails there.
  writeFile(dir + "/bad.ewp", "<project>\n<configuration>\n</project>\n");
  try {
    import.importFile(dir + "/bad.ewp");
    FAIL() << "no error";
  } catch (const HException &e) {
    // Only the line is fixed; the column and the wording around it are left open.
    EXPECT_NE(std::string(e.text()).find(" line: 3 column: "), std::string::npos) << e.text();
  }
  // Neither failed import may leave a solution open behind it.
  EXPECT_FALSE(system->hasSolution());
}

} // namespace
