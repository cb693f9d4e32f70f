// The New Project wizard with the installed project templates: the list,
// the proposed name, validation, and a Cortex-M project made into a new
// solution that zephbuild builds and zephload runs on the simulator.

#include "ARMProjectSystem.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileSelectorComboBox.h"
#include "GCCProjectSystem.h"
#include "GuiTestSupport.h"
#include "NewProjectDialog.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SearchBox.h"
#include "SystemMacros.h"
#include "TolmDialog.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString install = QStringLiteral(MORVALEN_INSTALL_TREE);
const QString cortexM = "C program with start-up code and debug I/O";

struct ToolRun
{
  int status = -1;
  QString output;
};

ToolRun runTool(const QString &program, const QStringList &arguments, const QString &directory)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  ToolRun r;
  if (!p.waitForFinished(120000))
    return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.output = QString::fromLocal8Bit(p.readAll());
  return r;
}

// The name of the installation's debug I/O file as the template's link
// gives it: kept as written when the template says expand="no", else with
// its macros expanded.
QString linkedName()
{
  const QString templates = install + "/targets/project_templates.xml";
  const QString xpath = "//project[@template_name='Cortex_M_Executable']//file[contains(@name,'debugio.c')]/@";
  const QString name = runTool("xmllint", {"--xpath", "string(" + xpath + "name)", templates}, QString()).output.trimmed();
  const QString expand = runTool("xmllint", {"--xpath", "string(" + xpath + "expand)", templates}, QString()).output.trimmed();
  return expand.toLower() == "no" ? name : QDir::cleanPath(install + "/targets/debugio/debugio.c");
}

class NewProjectDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    system = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    ASSERT_NE(SystemMacros::instance(), nullptr);
    before = SystemMacros::instance()->expandMacros(SystemMacros::MacroMap(), "$(TolmDir)");
    SystemMacros::instance()->setMacro("TolmDir", install);
    explorer = std::make_unique<ProjectWindow>();
  }
  void TearDown() override
  {
    explorer.reset();
    if (SystemMacros::instance())
      SystemMacros::instance()->setMacro("TolmDir", before);
    system.reset();
  }
  QString before;
  QTemporaryDir directory;
  std::unique_ptr<ARMProjectSystem> system;
  std::unique_ptr<ProjectWindow> explorer;
};

TEST_F(NewProjectDialogTest, ListsTheInstalledTemplatesAndProposesNames)
{
  NewProjectDialog dialog(nullptr, nullptr);
  TolmListView *list = dialog.templateList();
  ASSERT_GE(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Generic");
  QStringList rows;
  for (int i = 0; i < list->topLevelItem(0)->childCount(); ++i)
    rows << list->topLevelItem(0)->child(i)->text(0);
  EXPECT_TRUE(rows.contains(cortexM)) << rows.join("\n").toStdString();
  ASSERT_TRUE(dialog.selectTemplate(cortexM));
  EXPECT_EQ(dialog.nameEdit()->text(), "Executable_1");
  EXPECT_TRUE(dialog.locationBox()->text().endsWith("/Executable_1"));
  // The search narrows the list; nothing found says so.
  dialog.searchBox()->lineEdit()->setText("zzz-no-such-board");
  EXPECT_TRUE(list->topLevelItem(0)->isHidden());
  EXPECT_EQ(list->emptyText(), "No matches");
  dialog.searchBox()->lineEdit()->setText("LIBRARY");
  EXPECT_FALSE(dialog.searchBox()->isHidden());
  ASSERT_FALSE(list->topLevelItem(0)->isHidden());
  int visible = 0;
  for (int i = 0; i < list->topLevelItem(0)->childCount(); ++i)
    visible += !list->topLevelItem(0)->child(i)->isHidden();
  EXPECT_EQ(visible, 1);
  dialog.searchBox()->lineEdit()->clear();
  // A name of blanks is refused on the template page.
  ASSERT_TRUE(dialog.selectTemplate(cortexM));
  dialog.nameEdit()->setText("   ");
  QStringList texts;
  TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    texts << box.text();
    return int(TolmDialog::Ok);
  });
  dialog.next();
  TolmMessageBox::setAnswerer(previous);
  EXPECT_EQ(texts, (QStringList{"Please enter a name for the project"}));
  EXPECT_EQ(dialog.currentPage(), dialog.templatePage());
  EXPECT_EQ(dialog.createdProject(), nullptr);
  dialog.resize(850, 600);
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(screensDirectory() + "/new_project_templates.png"));
  dialog.reject();
}

// The proposed location is the project directory setting and the name
// joined as the file system names it (realpath -m), whether the setting
// ends in a separator (as its default does) or not.
TEST_F(NewProjectDialogTest, TheProposedLocationJoinsTheDirectoryAndTheName)
{
  struct NoSave : EnvironmentSettings::SaveScheduler
  {
    void start(int, std::function<void()>) override {}
  };
  const QString root = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(directory.filePath("user"));
  {
    EnvironmentSettings settings(new NoSave);
    settings.defineSettings();
    EnvironmentPropertyValue *setting = settings.solutionDirectory();
    ASSERT_NE(setting, nullptr);
    const QString standard = setting->propertyValue();
    for (const QString &value : {standard, directory.filePath("work"), directory.filePath("work") + "//"}) {
      SCOPED_TRACE(value.toStdString());
      setting->setValue(value);
      NewProjectDialog dialog(nullptr, nullptr);
      ASSERT_TRUE(dialog.selectTemplate(cortexM));
      dialog.nameEdit()->clear();
      QTest::keyClicks(dialog.nameEdit(), "my app");
      QProcess realpath;
      realpath.start("realpath", {"-m", "-s", value + "/my app"});
      ASSERT_TRUE(realpath.waitForFinished(30000));
      EXPECT_EQ(dialog.locationBox()->text(), QString::fromLocal8Bit(realpath.readAllStandardOutput()).trimmed());
    }
  }
  EnvironmentSettings::setRootUserDirectory(root);
}

TEST_F(NewProjectDialogTest, MakesACortexMProjectThatBuildsAndRuns)
{
  NewProjectDialog dialog(nullptr, nullptr);
  ASSERT_TRUE(dialog.selectTemplate(cortexM));
  dialog.nameEdit()->setText("App");
  dialog.locationBox()->setText(directory.path() + "/App");
  dialog.next();
  ASSERT_NE(dialog.createdProject(), nullptr);
  EXPECT_NE(dialog.currentPage(), dialog.templatePage());
  // The template's files by name and path, grouped by kind: the copies
  // first, then the link into the installation.
  TolmListView *files = dialog.filesList();
  ASSERT_EQ(files->columnCount(), 2);
  EXPECT_EQ(files->headerItem()->text(0), "File name");
  EXPECT_EQ(files->headerItem()->text(1), "Path");
  QStringList groups;
  for (int i = 0; i < files->topLevelItemCount(); ++i) {
    groups << files->topLevelItem(i)->text(0);
    EXPECT_TRUE(files->topLevelItem(i)->isExpanded()) << i;
  }
  EXPECT_EQ(groups, (QStringList{"Project files", "Links to system files"}));
  const QString linked = linkedName();
  const struct
  {
    QString group, name, path;
  } offered[] = {{"Project files", "main.c", " main.c"},
                 {"Project files", "startup.c", " startup.c"},
                 {"Project files", "cortex_m3.ld", " cortex_m3.ld"},
                 {"Links to system files", "debugio.c", " " + linked}};
  ASSERT_EQ(dialog.choiceItems().size(), 4);
  for (int i = 0; i < 4; ++i) {
    const QTreeWidgetItem *row = dialog.choiceItems()[i];
    ASSERT_NE(row->parent(), nullptr) << i;
    EXPECT_EQ(row->parent()->text(0), offered[i].group) << i;
    EXPECT_EQ(row->text(0), offered[i].name) << i;
    EXPECT_EQ(row->text(1), offered[i].path) << i;
    EXPECT_EQ(row->checkState(0), Qt::Checked) << i;
  }
  ASSERT_NE(dialog.importAllFilesBox(), nullptr);
  EXPECT_EQ(dialog.importAllFilesBox()->text(), "&Import all files and package files");
  EXPECT_FALSE(dialog.importAllFilesBox()->isChecked());
  dialog.resize(850, 600);
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.importAllFilesBox()->isVisible());
  // Every name shows whole beside its box and indentation.
  const QFontMetrics metrics(files->font());
  for (const QTreeWidgetItem *row : dialog.choiceItems())
    EXPECT_GT(files->visualItemRect(row).width() - files->indentation() * 2 - 20,
              metrics.horizontalAdvance(row->text(0)))
        << row->text(0).toStdString();
  EXPECT_TRUE(dialog.grab().save(screensDirectory() + "/new_project_files.png"));
  EXPECT_TRUE(dialog.searchBox()->isHidden());
  // Back drops the project made for the page; Next makes it again.
  dialog.back();
  EXPECT_EQ(dialog.createdProject(), nullptr);
  EXPECT_FALSE(system->hasSolution());
  dialog.next();
  ASSERT_NE(dialog.createdProject(), nullptr);
  dialog.next();
  QStringList configurations;
  ASSERT_EQ(dialog.configurationsList()->headerItem()->text(0), "Configuration Name");
  for (int i = 0; i < dialog.configurationsList()->topLevelItemCount(); ++i)
    configurations << dialog.configurationsList()->topLevelItem(i)->text(0);
  EXPECT_EQ(configurations, (QStringList{"Debug", "Release"}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(screensDirectory() + "/new_project_configurations.png"));
  dialog.accept();

  const QString solution = dialog.solutionFile();
  EXPECT_EQ(solution, directory.path() + "/App/App.kqp");
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", solution}), 0);
  // The explorer shows the new solution with its project active.
  ASSERT_EQ(explorer->tree()->topLevelItemCount(), 1);
  EXPECT_EQ(explorer->tree()->topLevelItem(0)->text(0), "Solution 'App'");
  ASSERT_NE(explorer->activeItem(), nullptr);
  EXPECT_EQ(explorer->activeItem()->text(0), "Project 'App'");
  // The copies are the template's files byte for byte.
  for (const char *file : {"main.c", "startup.c", "cortex_m3.ld"})
    EXPECT_EQ(QProcess::execute("cmp", {install + "/targets/Cortex_M/" + file, directory.path() + "/App/" + file}),
              0)
        << file;

  const ToolRun built = runTool(install + "/bin/zephbuild", {"-config", "Debug", "App.kqp"}, directory.path() + "/App");
  QFile written(solution);
  written.open(QIODevice::ReadOnly);
  ASSERT_EQ(built.status, 0) << built.output.toStdString() << written.readAll().toStdString();
  const ToolRun ran = runTool(install + "/bin/zephload",
                      {"-target", "sim", "-quiet", "-solution", "App.kqp", "-project", "App", "-config", "Debug",
                       "-serve"},
                      directory.path() + "/App");
  EXPECT_EQ(ran.status, 0) << ran.output.toStdString();
  EXPECT_TRUE(ran.output.contains("Hello from the new Cortex-M project")) << ran.output.toStdString();
}

// The files page decides what the project gets: a cleared row leaves its
// file out, the import box turns the link into the installation into a copy
// in the project's directory.
TEST_F(NewProjectDialogTest, TheFilesPageChoosesAndImportsTheTemplatesFiles)
{
  const QString linked = linkedName();
  const QString installed = QDir::cleanPath(install + "/targets/debugio/debugio.c");
  const struct
  {
    const char *project;
    bool keepLink, importAll;
    bool solutionNamesLink, linkIsCopied;
  } cases[] = {
      {"Linked", true, false, true, false},
      {"Left", false, false, false, false},
      {"Imported", true, true, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.project);
    QString solution;
    {
      NewProjectDialog dialog(nullptr, nullptr);
      ASSERT_TRUE(dialog.selectTemplate(cortexM));
      dialog.nameEdit()->setText(c.project);
      dialog.locationBox()->setText(directory.path() + "/" + c.project);
      dialog.next();
      ASSERT_NE(dialog.createdProject(), nullptr);
      ASSERT_EQ(dialog.choiceItems().size(), 4);
      QTreeWidgetItem *link = dialog.choiceItems().last();
      ASSERT_EQ(link->text(1), " " + linked);
      link->setCheckState(0, c.keepLink ? Qt::Checked : Qt::Unchecked);
      dialog.importAllFilesBox()->setChecked(c.importAll);
      dialog.accept();
      solution = dialog.solutionFile();
    }
    ASSERT_EQ(solution, directory.path() + "/" + c.project + "/" + c.project + ".kqp");
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", solution}), 0);
    QFile file(solution);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.contains("debugio/debugio.c"), c.solutionNamesLink) << text.toStdString();
    EXPECT_EQ(text.contains("\"debugio.c\""), c.linkIsCopied) << text.toStdString();
    const QString copy = directory.path() + "/" + c.project + "/debugio.c";
    EXPECT_EQ(QFileInfo::exists(copy), c.linkIsCopied);
    if (c.linkIsCopied)
      EXPECT_EQ(QProcess::execute("cmp", {installed, copy}), 0);
    // The copied template files are there in every case.
    EXPECT_EQ(QProcess::execute("cmp", {install + "/targets/Cortex_M/main.c",
                                        directory.path() + "/" + c.project + "/main.c"}),
              0);
  }
}

// A host project template (a fixture of this test) through the same wizard:
// the solution builds with the host gcc and runs.
TEST(NewProjectDialogHost, MakesAHostProjectThatBuildsWithGccAndRuns)
{
  testApplication();
  QTemporaryDir directory;
  const QString templates = directory.path() + "/host_templates.xml";
  {
    QFile source(directory.path() + "/host_main.c");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("#include <stdio.h>\nint main(void) { printf(\"host project says hello\\n\"); return 5; }\n");
    QFile file(templates);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<projects><project template_name=\"Host\" type=\"Executable\" cpu_name=\"x86-64\" "
                "cpu_manufacturer=\"Host\" board_name=\"This computer\" description=\"Host C program\">"
                "<solutionproperty name=\"Platform\" value=\"LINUX\" configuration=\"Debug\"/>"
                "<folder name=\"Source Files\" filter=\"c;h\">"
                "<file name=\"main.c\" source=\"" + directory.path() + "/host_main.c\"/></folder>"
                "<configuration name=\"Debug\"/></project></projects>\n").toUtf8());
  }
  auto system = std::make_unique<GCCProjectSystem>(templates, QString(), QStringList{QString()}, QString(),
                                                   QStringLiteral("$(GCCDIR)"), true, false);
  auto explorer = std::make_unique<ProjectWindow>();
  {
    NewProjectDialog dialog(nullptr, nullptr);
    ASSERT_TRUE(dialog.selectTemplate("Host C program"));
    dialog.nameEdit()->setText("Tool");
    dialog.locationBox()->setText(directory.path() + "/Tool");
    dialog.next();
    ASSERT_NE(dialog.createdProject(), nullptr);
    dialog.accept();
    EXPECT_EQ(dialog.solutionFile(), directory.path() + "/Tool/Tool.kqp");
  }
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", directory.path() + "/Tool/Tool.kqp"}), 0);
  EXPECT_EQ(QProcess::execute("cmp", {directory.path() + "/host_main.c", directory.path() + "/Tool/main.c"}), 0);
  const ToolRun built =
      runTool(install + "/bin/zephbuild", {"-gcc", "-host", "-config", "Debug", "Tool.kqp"}, directory.path() + "/Tool");
  QFile kqp(directory.path() + "/Tool/Tool.kqp");
  kqp.open(QIODevice::ReadOnly);
  ASSERT_EQ(built.status, 0) << built.output.toStdString() << kqp.readAll().toStdString();
  // The program the build made: the one executable file below the project.
  QString program;
  QDirIterator it(directory.path() + "/Tool", QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!path.endsWith(".kqp") && QFileInfo(path).fileName().startsWith("Tool"))
      program = path;
  }
  ASSERT_FALSE(program.isEmpty()) << built.output.toStdString();
  const ToolRun ran = runTool(program, {}, directory.path());
  EXPECT_EQ(ran.status, 5);
  EXPECT_EQ(ran.output, "host project says hello\n");
  explorer.reset();
}

} // namespace
