// The main window's project commands on a copy of the example solution:
// the dependency, batch-build, configurations and macros dialogs opened
// from their commands for the Project Explorer's selection, and a new file
// made in the New File dialog added to the selected node, checked in the
// saved solution file and by a build with the installed zephbuild.
#include "BatchBuildConfigurationsEditor.h"
#include "CompanyLogoListViewItem.h"
#include "ConfigurationEditor.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "MacroDialog.h"
#include "MessageBoxTitleLabel.h"
#include "NewFileDialog.h"
#include "NewProjectDialog.h"
#include "FileSelectorComboBox.h"
#include "HistoryManager.h"
#include "Bookmark.h"
#include "WorkspaceWindows.h"
#include "NewFolderDialog.h"
#include "SearchBox.h"
#include "ProjectDependencyEditor.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "BuildLog.h"
#include "ConfigurationSelector.h"
#include "ProjectSelector.h"
#include "GuiTestSupport.h"
#include "SystemMacros.h"
#include "ProjectWindow.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"
#include "TextHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
  for (int i = 0; parent && i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text)
      return parent->child(i);
  return nullptr;
}

QString readText(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ProjectCommands : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    window_->resize(1280, 800);
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                       work_.path()}),
              0);
    solution_ = work_.path() + "/hello/hello.kqp";
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes_ << box.text();
      return answers_.isEmpty() ? int(TolmDialog::Ok) : answers_.takeFirst();
    });
    ASSERT_TRUE(window_->openSolution(solution_));
    explorer_ = ProjectWindow::instance();
    ASSERT_NE(explorer_, nullptr);
  }
  void TearDown() override
  {
    ProjectWindow::setDialogRunner(nullptr);
    TolmWindow::setNewFileDialogRunner(nullptr);
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  static QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(name)); }
  ProjectItem *row(const QString &project, const QString &folder = QString())
  {
    ProjectElement *node = ProjectSystem::findProject(ProjectSystem::instance()->solution(), project);
    if (node && !folder.isEmpty())
      node = ProjectSystem::instance()->childFolder(node, folder);
    return explorer_->itemOf(node);
  }
  // Runs a command as the user does; the dialog it opens is handed to
  // check, whose return value answers it.
  QString runCommand(const char *name, const std::function<int(QDialog *)> &check)
  {
    QAction *action = command(name);
    if (!action)
      return QString("no command ") + name;
    window_->updateGUI();
    if (!action->isEnabled())
      return QString(name) + " is disabled";
    QString opened;
    ProjectWindow::setDialogRunner([&](QDialog *dialog) {
      opened = QString::fromLatin1(dialog->metaObject()->className());
      return check(dialog);
    });
    action->trigger();
    ProjectWindow::setDialogRunner(nullptr);
    return opened;
  }

  QTemporaryDir root_, work_;
  QString before_, solution_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  ProjectWindow *explorer_ = nullptr;
  QStringList boxes_;
  // The answers of the next message boxes, OK once they run out.
  QList<int> answers_;
};

TEST_F(ProjectCommands, TheViewCommandsOpenTheirDialogsForTheSelection)
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectElement *debugio = ProjectSystem::findProject(system->solution(), "hello_debugio");
  // A file of hello_debugio selected: its project's dependencies; hello is
  // checked and stored.
  explorer_->tree()->setCurrentItem(row("hello_debugio", "Source Files")->child(0));
  EXPECT_EQ(runCommand("ViewProjectDependencies",
                       [](QDialog *d) {
                         auto *editor = static_cast<ProjectDependencyEditor *>(d);
                         TolmListView *list = editor->dependencyList();
                         EXPECT_EQ(list->topLevelItemCount(), 1);
                         if (auto *hello = dynamic_cast<TolmListViewItem *>(list->topLevelItem(0))) {
                           EXPECT_EQ(hello->text(0), "hello");
                           hello->setChecked(true);
                         }
                         return int(QDialog::Accepted);
                       }),
            "ProjectDependencyEditor");
  EXPECT_EQ(ProjectSystem::localPropertyValue(debugio, system->propertyClass("project_dependencies"), "Common"),
            "hello");
  // Cancel stores nothing.
  EXPECT_EQ(runCommand("ViewBatchBuildConfigurations",
                       [](QDialog *d) {
                         auto *editor = static_cast<BatchBuildConfigurationsEditor *>(d);
                         editor->doubleClicked(editor->configurationList()->topLevelItem(0));
                         return int(QDialog::Rejected);
                       }),
            "BatchBuildConfigurationsEditor");
  EXPECT_EQ(ProjectSystem::localPropertyValue(debugio, system->propertyClass("batch_build_configurations"), "Common"),
            "");
  EXPECT_EQ(runCommand("ViewProjectConfigurations",
                       [](QDialog *d) {
                         auto *editor = static_cast<ConfigurationEditor *>(d);
                         EXPECT_EQ(editor->publicConfigurations(), (QStringList{"Debug", "DebugIO", "Release"}));
                         return int(QDialog::Accepted);
                       }),
            "ConfigurationEditor");
  window_->setBuildConfiguration("Release");
  EXPECT_EQ(runCommand("ViewProjectMacros",
                       [](QDialog *d) {
                         auto *dialog = static_cast<MacroDialog *>(d);
                         EXPECT_NE(dialog->buildMacrosEdit(), nullptr);
                         if (dialog->buildMacrosEdit()) {
                           const QStringList lines = dialog->buildMacrosEdit()->toPlainText().split('\n');
                           EXPECT_TRUE(lines.contains("ProjectName=hello_debugio"));
                           EXPECT_TRUE(lines.contains("Configuration=Release"));
                         }
                         return int(QDialog::Rejected);
                       }),
            "MacroDialog");
  // The stored dependency is in the saved file and builds hello first.
  ASSERT_TRUE(explorer_->save());
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", solution_}), 0);
  EXPECT_TRUE(readText(solution_).contains("project_dependencies=\"hello\""));
}

TEST_F(ProjectCommands, ANewFileIsAddedToTheSelectedFolderAndBuilt)
{
  explorer_->tree()->setCurrentItem(row("hello", "Source Files"));
  QString heading, location;
  TolmWindow::setNewFileDialogRunner([&](NewFileDialog &dialog) {
    heading = dialog.headingLabel()->text();
    location = dialog.folderEdit()->text();
    dialog.nameEdit()->setText("uart");
    dialog.preselect();
    dialog.done(TolmDialog::Ok);
    return dialog.result();
  });
  ASSERT_NE(command("ProjectAddNewFileToSelection"), nullptr);
  window_->addNewFileToSelection();
  TolmWindow::setNewFileDialogRunner(nullptr);
  EXPECT_EQ(heading, "New File in Source Files");
  EXPECT_EQ(QFileInfo(location).canonicalFilePath(), QFileInfo(work_.path() + "/hello").canonicalFilePath());
  const QString created = work_.path() + "/hello/uart.c";
  EXPECT_TRUE(QFileInfo::exists(created));
  // The new row sits in Source Files and is the explorer's current row.
  ProjectItem *current = explorer_->currentItem();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->text(0), "uart.c");
  EXPECT_EQ(current->parent(), row("hello", "Source Files"));
  ASSERT_TRUE(explorer_->save());
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", solution_}), 0);
  const QString saved = readText(solution_);
  EXPECT_TRUE(saved.contains("<file file_name=\"uart.c\"")) << saved.toStdString();
  // It is compiled as part of the project.
  QFile source(created);
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("int uart_ready(void) { return 1; }\n");
  source.close();
  QProcess build;
  build.setWorkingDirectory(work_.path() + "/hello");
  build.setProcessChannelMode(QProcess::MergedChannels);
  build.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephbuild"), {"-config", "Debug", "-project", "hello", "hello.kqp"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(build.readAll());
  EXPECT_EQ(build.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("Compiling 'uart.c' from project 'hello'")) << output.toStdString();
  // With the active project (made hello here; the example opens with
  // hello_debugio) as target the file goes to its first folder whose
  // filter takes ".h".
  explorer_->makeActive(row("hello"));
  TolmWindow::setNewFileDialogRunner([&](NewFileDialog &dialog) {
    heading = dialog.headingLabel()->text();
    dialog.nameEdit()->setText("uart.h");
    dialog.done(TolmDialog::Ok);
    return dialog.result();
  });
  window_->addNewFileToActiveProject();
  TolmWindow::setNewFileDialogRunner(nullptr);
  EXPECT_EQ(heading, "New File in hello");
  ASSERT_NE(explorer_->currentItem(), nullptr);
  EXPECT_EQ(explorer_->currentItem()->text(0), "uart.h");
  EXPECT_EQ(explorer_->currentItem()->parent(), row("hello", "Source Files"));
}

} // namespace

namespace {

// readelf's section table summed by flags: code (X), data (WA), read-only
// data (A), PROGBITS and NOBITS only.
void readelfSizes(const QString &path, quint32 &code, quint32 &data, quint32 &readOnly)
{
  QProcess p;
  p.start("arm-none-eabi-readelf", {"-SW", path});
  ASSERT_TRUE(p.waitForFinished(60000));
  code = data = readOnly = 0;
  const QRegularExpression row(
      R"(^\s*\[\s*\d+\]\s+\S+\s+(PROGBITS|NOBITS)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([A-Z]*)\s)");
  for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n')) {
    const QRegularExpressionMatch m = row.match(line);
    if (!m.hasMatch())
      continue;
    const quint32 size = m.captured(2).toUInt(nullptr, 16);
    const QString flags = m.captured(3);
    if (flags.contains('X'))
      code += size;
    else if (flags.contains('W') && flags.contains('A'))
      data += size;
    else if (flags.contains('A'))
      readOnly += size;
  }
}

TEST_F(ProjectCommands, TheSizeColumnsReadTheOutputFilesOfTheBuild)
{
  QProcess build;
  build.setWorkingDirectory(work_.path() + "/hello");
  build.setProcessChannelMode(QProcess::MergedChannels);
  build.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephbuild"), {"-config", "Debug", "-project", "hello", "hello.kqp"});
  ASSERT_TRUE(build.waitForFinished(120000));
  ASSERT_EQ(build.exitCode(), 0) << build.readAll().toStdString();
  window_->setBuildConfiguration("Debug");
  settings_->option("Environment/Project Explorer/Statistics Display")->setPropertyValue("Yes");
  explorer_->showStatisticsColumns();
  for (int i = 0; i < 100 && !explorer_->displayQueue().isEmpty(); ++i)
    explorer_->refreshNext();
  struct Case
  {
    const char *folder, *file, *object;
  };
  const Case cases[] = {{"Source Files", "main.c", "main.o"},
                        {"Source Files", "stats.c", "stats.o"},
                        {"System Files", "startup.s", "startup.o"},
                        {nullptr, nullptr, "hello.elf"}};
  auto shown = [](quint32 value) {
    return value ? " " + formatSignedThousands(int(value), false) + " " : QString("   ");
  };
  // Read-only data counts as data, or with the handling option as code.
  for (const char *readOnlyAsCode : {"No", "Yes"}) {
    settings_->option("Environment/Project Explorer/Statistics Read-Only Data Handling")->setPropertyValue(readOnlyAsCode);
    for (const Case &c : cases) {
      ProjectItem *item = c.file ? ProjectItem::cast(childNamed(row("hello", c.folder), c.file))
                                 : row("hello");
      ASSERT_NE(item, nullptr) << c.object;
      ASSERT_FALSE(item->itemPath().isEmpty()) << c.object;
      quint32 code = 0, data = 0, readOnly = 0;
      readelfSizes(work_.path() + "/hello/hello Debug/" + c.object, code, data, readOnly);
      ASSERT_GT(code, 0u) << c.object;
      const bool asCode = QByteArray(readOnlyAsCode) == "Yes";
      EXPECT_EQ(item->data(1, Qt::DisplayRole).toString(), shown(asCode ? code + readOnly : code))
          << c.object << " " << readOnlyAsCode;
      EXPECT_EQ(item->data(2, Qt::DisplayRole).toString(), shown(asCode ? data : data + readOnly))
          << c.object << " " << readOnlyAsCode;
    }
  }
}

// A build in the IDE: the explorer compares the sizes with those before
// the build, so an object that grew shows "+" and its growth in red.
TEST_F(ProjectCommands, TheSizeColumnsShowWhatABuildInTheIDEChanged)
{
  // The build runs the installation's own tools ($(TolmDir)/bin/linkgen).
  std::unique_ptr<SystemMacros> macros;
  if (!SystemMacros::instance())
    macros = std::make_unique<SystemMacros>();
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  ProjectElement *project = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello");
  ASSERT_NE(project, nullptr);
  window_->setActiveProject(project);
  ProjectSystem::instance()->setLocalValue(project, "build_toolchain_directory", "Common",
                                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  window_->setBuildConfiguration("Debug");
  settings_->option("Environment/Project Explorer/Statistics Display")->setPropertyValue("Yes");
  settings_->option("Environment/Project Explorer/Statistics Read-Only Data Handling")->setPropertyValue("No");
  auto logText = [this] {
    QStringList lines;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
      lines << item->text(0);
      for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i));
    };
    for (BuildLogItem *item : window_->buildLog()->topLevelItems())
      walk(item);
    return lines.join("\n").toStdString();
  };
  ASSERT_TRUE(window_->build(7, false, false)) << boxes_.join("\n").toStdString() << logText();
  // The explorer reads the build's outputs through its refresh queue, as
  // its timer does: no setting is touched after the build.
  for (int i = 0; i < 100 && !explorer_->displayQueue().isEmpty(); ++i)
    explorer_->refreshNext();
  ProjectItem *main = ProjectItem::cast(childNamed(row("hello", "Source Files"), "main.c"));
  ASSERT_NE(main, nullptr);
  const QString object = work_.path() + "/hello/hello Debug/main.o";
  quint32 code = 0, data = 0, readOnly = 0;
  readelfSizes(object, code, data, readOnly);
  ASSERT_GT(code, 0u);
  EXPECT_EQ(main->data(1, Qt::DisplayRole).toString(), " " + formatSignedThousands(int(code), false) + " ");
  // The project's row measures the linked program the same way.
  quint32 elfCode = 0, elfData = 0, elfReadOnly = 0;
  readelfSizes(work_.path() + "/hello/hello Debug/hello.elf", elfCode, elfData, elfReadOnly);
  ASSERT_GT(elfCode, 0u);
  EXPECT_EQ(row("hello")->data(1, Qt::DisplayRole).toString(), " " + formatSignedThousands(int(elfCode), false) + " ");
  EXPECT_EQ(row("hello")->data(2, Qt::DisplayRole).toString(),
            " " + formatSignedThousands(int(elfData + elfReadOnly), false) + " ");

  // main.c gains a function; the next build makes main.o larger.
  QFile source(work_.path() + "/hello/main.c");
  ASSERT_TRUE(source.open(QIODevice::Append));
  source.write("\nint grown(int x)\n{\n  return x * 7 + 3;\n}\n");
  source.close();
  ASSERT_TRUE(window_->build(7, false, false));
  for (int i = 0; i < 100 && !explorer_->displayQueue().isEmpty(); ++i)
    explorer_->refreshNext();
  quint32 grownCode = 0;
  readelfSizes(object, grownCode, data, readOnly);
  ASSERT_GT(grownCode, code);
  EXPECT_EQ(main->data(1, Qt::DisplayRole).toString(),
            " +" + formatSignedThousands(int(grownCode - code), false) + " ");
  EXPECT_EQ(main->sizeColor(1), QColor(255, 0, 0));
}

// The section names arm-none-eabi-readelf lists for a file.
QStringList readelfSections(const QString &path)
{
  QProcess p;
  p.start("arm-none-eabi-readelf", {"-SW", path});
  p.waitForFinished(60000);
  QStringList names;
  const QRegularExpression row(QStringLiteral("^\\s*\\[\\s*\\d+\\]\\s+(\\S+)"));
  for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n')) {
    const QRegularExpressionMatch m = row.match(line);
    if (m.hasMatch())
      names << m.captured(1);
  }
  return names;
}

// The configurations checked in the batch-build dialog are the ones that
// Batch Build of the Build menu builds, each with its own options.
TEST_F(ProjectCommands, BatchBuildBuildsTheConfigurationsChosenInItsDialog)
{
  std::unique_ptr<SystemMacros> macros;
  if (!SystemMacros::instance())
    macros = std::make_unique<SystemMacros>();
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  ProjectSystem *system = ProjectSystem::instance();
  ProjectElement *project = ProjectSystem::findProject(system->solution(), "hello");
  ASSERT_NE(project, nullptr);
  window_->setActiveProject(project);
  system->setLocalValue(project, "build_toolchain_directory", "Common", MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  window_->setBuildConfiguration("Debug");
  const QString debugElf = system->outputFileName(project, "Debug", true);
  const QString releaseElf = system->outputFileName(project, "Release", true);
  ASSERT_NE(debugElf, releaseElf);
  ASSERT_FALSE(QFileInfo::exists(debugElf));
  ASSERT_FALSE(QFileInfo::exists(releaseElf));

  explorer_->tree()->setCurrentItem(row("hello"));
  QStringList offered;
  EXPECT_EQ(runCommand("ViewBatchBuildConfigurations",
                       [&](QDialog *d) {
                         auto *editor = static_cast<BatchBuildConfigurationsEditor *>(d);
                         TolmListView *list = editor->configurationList();
                         for (int i = 0; i < list->topLevelItemCount(); ++i) {
                           offered << list->topLevelItem(i)->text(0);
                           if (list->topLevelItem(i)->text(0) != "DebugIO")
                             editor->doubleClicked(list->topLevelItem(i));
                         }
                         return int(QDialog::Accepted);
                       }),
            "BatchBuildConfigurationsEditor");
  EXPECT_EQ(offered, (QStringList{"Debug", "DebugIO", "Release"}));
  EXPECT_EQ(system->batchBuildConfigurations(project, "Debug"), (QStringList{"Debug", "Release"}));

  QAction *batch = command("BuildBatchBuildProject");
  ASSERT_NE(batch, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(batch->isEnabled());
  batch->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->state() == TolmWindow::Idle && QFileInfo::exists(releaseElf); },
                              120000))
    << boxes_.join("\n").toStdString();
  EXPECT_TRUE(QFileInfo::exists(debugElf));
  // Debug keeps its debug information, Release is built without it.
  EXPECT_TRUE(readelfSections(debugElf).contains(".debug_info")) << readelfSections(debugElf).join(' ').toStdString();
  const QStringList release = readelfSections(releaseElf);
  EXPECT_TRUE(release.contains(".text")) << release.join(' ').toStdString();
  EXPECT_FALSE(release.contains(".debug_info")) << release.join(' ').toStdString();
  // The DebugIO configuration, left unchecked, was not built.
  EXPECT_FALSE(QFileInfo::exists(system->outputFileName(project, "DebugIO", true)));
}

// The file names xmllint reads below a folder of a project in the saved
// solution.
QStringList savedFiles(const QString &solution, const QString &project, const QString &folder)
{
  QProcess p;
  p.start("xmllint", {"--xpath",
                      QString("/solution/project[@Name='%1']/folder[@Name='%2']/file/@file_name").arg(project, folder),
                      solution});
  if (!p.waitForFinished(60000))
    return {};
  QStringList names;
  const QRegularExpression attribute(R"re(file_name="([^"]*)")re");
  for (auto it = attribute.globalMatch(QString::fromLocal8Bit(p.readAllStandardOutput())); it.hasNext();)
    names << it.next().captured(1);
  return names;
}

void writeFile(const QString &path)
{
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("int extra(void) { return 1; }\n");
}

TEST_F(ProjectCommands, ExistingFilesAreAddedToTheSelectionOrTheActiveProject)
{
  writeFile(work_.path() + "/hello/extra.c");
  writeFile(work_.path() + "/hello/other.c");
  QStringList captions, starts;
  QStringList chosen;
  TolmWindow::setExistingItemsChooser([&](QWidget *, const QString &caption, const QString &start) {
    captions << caption;
    starts << start;
    return chosen;
  });
  // hello's Source Files selected: extra.c, and main.c which it holds
  // already (the question is answered OK, not Yes: no second copy).
  explorer_->tree()->setCurrentItem(row("hello", "Source Files"));
  chosen = {work_.path() + "/hello/extra.c", work_.path() + "/hello/main.c"};
  EXPECT_EQ(runCommand("ProjectAddExistingFileToSelection", [](QDialog *) { return 0; }), "");
  // The active project: hello_debugio.
  explorer_->makeActive(row("hello_debugio"));
  explorer_->tree()->setCurrentItem(row("hello", "System Files"));
  chosen = {work_.path() + "/hello/other.c"};
  EXPECT_EQ(runCommand("ProjectAddExistingItem", [](QDialog *) { return 0; }), "");
  TolmWindow::setExistingItemsChooser(nullptr);
  EXPECT_EQ(captions, (QStringList{"Add Existing Items", "Add Existing Items"}));
  EXPECT_EQ(starts, (QStringList{work_.path() + "/hello", work_.path() + "/hello"}));
  EXPECT_TRUE(boxes_.join("\n").contains("is already in the project")) << boxes_.join("\n").toStdString();
  ASSERT_TRUE(explorer_->save());
  EXPECT_EQ(savedFiles(solution_, "hello", "Source Files"), (QStringList{"main.c", "stats.c", "stats.h", "extra.c"}));
  EXPECT_EQ(savedFiles(solution_, "hello_debugio", "Source Files"),
            (QStringList{"debugio_main.c", "stats.c", "stats.h", "other.c"}));
  EXPECT_EQ(savedFiles(solution_, "hello", "System Files"),
            (QStringList{"startup.s", "memory_map.xml", "placement.xml"}));
}

TEST_F(ProjectCommands, NewProjectIntoTheSolutionAndTheChoosers)
{
  explorer_->tree()->setCurrentItem(row("hello", "Source Files"));
  EXPECT_EQ(runCommand("ProjectAddNewProject", [](QDialog *) { return int(QDialog::Rejected); }), "NewProjectDialog");

  // The project chooser makes the chosen project active.
  explorer_->makeActive(row("hello"));
  window_->updateGUI();
  QAction *findProject = command("ProjectFindProject");
  ASSERT_NE(findProject, nullptr);
  ASSERT_TRUE(findProject->isEnabled());
  findProject->trigger();
  auto *projects = window_->findChild<ProjectSelector *>();
  ASSERT_NE(projects, nullptr);
  EXPECT_EQ(projects->width(), 370);
  QTest::keyClicks(projects->lineEdit(), "debugio");
  QTest::keyClick(projects->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(explorer_->activeItem(), row("hello_debugio"));
  EXPECT_EQ(ProjectSystem::nodeName(window_->activeProject()), "hello_debugio");

  // The configuration chooser needs an editor to stand by.
  window_->setBuildConfiguration("Debug");
  window_->openTextFile(Path(work_.path() + "/hello/main.c"));
  QAction *findConfiguration = command("BuildFindConfiguration");
  ASSERT_NE(findConfiguration, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(findConfiguration->isEnabled());
  findConfiguration->trigger();
  auto *configurations = window_->findChild<ConfigurationSelector *>();
  ASSERT_NE(configurations, nullptr);
  EXPECT_EQ(configurations->currentMatch().text, "Debug");
  QTest::keyClicks(configurations->lineEdit(), "rel");
  QTest::keyClick(configurations->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(window_->buildConfiguration(), "Release");
}

namespace {
// The names xmllint reads at the path of the solution file.
QStringList xmllintNames(const QString &file, const QString &path)
{
  QProcess p;
  p.start("xmllint", {"--xpath", path, file});
  p.waitForFinished(30000);
  QStringList names;
  static const QRegularExpression name(QStringLiteral("Name=\"([^\"]*)\""));
  for (auto it = name.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();)
    names << it.next().captured(1);
  return names;
}

QStringList comboTexts(QComboBox *combo)
{
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
    if (!combo->itemText(i).isEmpty())
      texts << combo->itemText(i);
  return texts;
}
} // namespace

// The Build tool bar's selectors show the opened solution's projects and
// configurations as the solution file holds them, and the active project
// the explorer makes, however it is made.
TEST_F(ProjectCommands, TheToolBarSelectorsShowTheSolutionsProjectsAndTheActiveOne)
{
  if (QStandardPaths::findExecutable("xmllint").isEmpty())
    GTEST_SKIP() << "xmllint not found";
  auto *projects = qobject_cast<QComboBox *>(GUIBuilder::findObject("build-active-project-combo"));
  auto *configurations = qobject_cast<QComboBox *>(GUIBuilder::findObject("build-configuration-combo"));
  ASSERT_NE(projects, nullptr);
  ASSERT_NE(configurations, nullptr);
  const QStringList projectNames = xmllintNames(solution_, "/solution/project/@Name");
  const QStringList configurationNames = xmllintNames(solution_, "/solution/configuration/@Name");
  ASSERT_EQ(projectNames.size(), 2);
  ASSERT_FALSE(configurationNames.isEmpty());
  // Just opened: every project, the explorer's active one chosen.
  EXPECT_EQ(comboTexts(projects), projectNames);
  ASSERT_NE(explorer_->activeItem(), nullptr);
  EXPECT_EQ(projects->currentText(), ProjectSystem::nodeName(explorer_->activeItem()->element()));
  EXPECT_EQ(comboTexts(configurations), configurationNames + QStringList{"<Edit Build Configurations...>"});
  EXPECT_EQ(configurations->currentText(), window_->buildConfiguration());
  EXPECT_TRUE(configurationNames.contains(configurations->currentText())) << configurations->currentText().toStdString();
  // Made active in the explorer, and through the project chooser.
  for (const QString &name : {projectNames.last(), projectNames.first()}) {
    SCOPED_TRACE(name.toStdString());
    explorer_->makeActive(row(name));
    EXPECT_EQ(projects->currentText(), name);
    EXPECT_EQ(ProjectSystem::nodeName(window_->activeProject()), name);
  }
  QAction *findProject = command("ProjectFindProject");
  ASSERT_NE(findProject, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(findProject->isEnabled());
  findProject->trigger();
  auto *chooser = window_->findChild<ProjectSelector *>();
  ASSERT_NE(chooser, nullptr);
  QTest::keyClicks(chooser->lineEdit(), "debugio");
  QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(projects->currentText(), "hello_debugio");
}

TEST_F(ProjectCommands, TheEditorAddsItsFileToTheChosenProject)
{
  writeFile(work_.path() + "/hello/extra.c");
  TolmCodeEdit *editor = window_->openTextFile(Path(work_.path() + "/hello/extra.c"));
  ASSERT_NE(editor, nullptr);
  QMenu *menu = editor->contextMenu(QPoint(0, 0));
  ASSERT_NE(menu, nullptr);
  QMenu *add = nullptr;
  for (QAction *action : menu->actions())
    if (action->menu() && action->text() == "&Add File to Project")
      add = action->menu();
  ASSERT_NE(add, nullptr);
  auto *chooser = add->findChild<ProjectSelector *>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->width(), 370);
  add->popup(QPoint(20, 20));
  QCoreApplication::processEvents();
  EXPECT_TRUE(add->grab().save(screensDirectory() + "/editor_add_file_to_project.png"));
  QTest::keyClicks(chooser->lineEdit(), "debugio");
  QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
  delete menu;
  ASSERT_TRUE(explorer_->save());
  EXPECT_EQ(savedFiles(solution_, "hello_debugio", "Source Files"),
            (QStringList{"debugio_main.c", "stats.c", "stats.h", "extra.c"}));
  ProjectItem *current = explorer_->currentItem();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->text(0), "extra.c");
}

} // namespace

namespace {

TEST_F(ProjectCommands, ASolutionThatFailsToParseOpensInTheEditorAtTheFault)
{
  const QString bad = work_.path() + "/bad.kqp";
  QString text = "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"bad\" target=\"8\" version=\"2\">\n";
  for (int i = 0; i < 5; ++i)
    text += "  <project Name=\"p" + QString::number(i) + "\" />\n";
  text += "  <project Name=\"broken\" <\n</solution>\n";
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  // The line of the fault as xmllint reports it.
  QProcess lint;
  lint.start("xmllint", {"--noout", bad});
  ASSERT_TRUE(lint.waitForFinished(30000));
  const QRegularExpressionMatch m =
      QRegularExpression(":(\\d+):").match(QString::fromUtf8(lint.readAllStandardError()));
  ASSERT_TRUE(m.hasMatch());
  const int line = m.captured(1).toInt();
  boxes_.clear();
  EXPECT_FALSE(window_->openSolution(bad));
  ASSERT_FALSE(boxes_.isEmpty());
  TolmCodeEdit *editor = window_->currentCodeEdit(true);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(QFileInfo(editor->filePath()).fileName(), "bad.kqp");
  EXPECT_EQ(editor->document()->caret().line + 1, line);
}


// The entry of the main window's Project menu for a command, as the user
// picks it.
QAction *projectMenuEntry(TolmWindow *window, const char *name)
{
  for (QAction *top : window->menuBar()->actions())
    if (top->menu() && top->text().remove('&').trimmed() == "Project")
      for (QAction *entry : top->menu()->actions())
        if (entry->objectName() == QLatin1String(name))
          return entry;
  return nullptr;
}

// New Folder and Set Active Project of the Project menu act on the
// explorer's selection: enabled by what is selected, a new folder saved
// where xmllint reads it, the selected project made the active one.
TEST_F(ProjectCommands, TheProjectMenuMakesFoldersAndTheActiveProjectOfTheSelection)
{
  if (QStandardPaths::findExecutable("xmllint").isEmpty())
    GTEST_SKIP() << "xmllint not found";
  QAction *newFolder = projectMenuEntry(window_, "ProjectNewFolder");
  QAction *setActive = projectMenuEntry(window_, "ProjectSetActiveProject");
  ASSERT_NE(newFolder, nullptr);
  ASSERT_NE(setActive, nullptr);
  ProjectElement *hello = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello");
  ASSERT_NE(hello, nullptr);
  const struct
  {
    const char *what;
    QTreeWidgetItem *selected;
    bool folderAllowed;
  } selections[] = {
    {"project", row("hello"), true},
    {"folder", row("hello", "Source Files"), true},
    {"file", childNamed(row("hello", "Source Files"), "main.c"), false},
    {"solution", explorer_->itemOf(ProjectSystem::instance()->solution()), false},
  };
  for (const auto &s : selections) {
    SCOPED_TRACE(s.what);
    ASSERT_NE(s.selected, nullptr);
    explorer_->tree()->setCurrentItem(s.selected);
    window_->updateGUI();
    EXPECT_EQ(newFolder->isEnabled(), s.folderAllowed);
    EXPECT_TRUE(setActive->isEnabled());
  }

  // A folder in Source Files, named in the dialog the command opens.
  explorer_->tree()->setCurrentItem(row("hello", "Source Files"));
  window_->updateGUI();
  QString opened;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    opened = QString::fromLatin1(dialog->metaObject()->className());
    if (auto *folder = qobject_cast<NewFolderDialog *>(dialog))
      folder->nameEdit()->setText("Drivers");
    return int(QDialog::Accepted);
  });
  newFolder->trigger();
  ProjectWindow::setDialogRunner(nullptr);
  EXPECT_EQ(opened, "NewFolderDialog");
  EXPECT_NE(childNamed(row("hello", "Source Files"), "Drivers"), nullptr);
  ASSERT_TRUE(explorer_->save());
  EXPECT_EQ(xmllintNames(solution_, "/solution/project[@Name='hello']/folder[@Name='Source Files']/folder/@Name"),
            QStringList{"Drivers"});
  // Refused, the dialog adds nothing.
  ProjectWindow::setDialogRunner([](QDialog *dialog) {
    if (auto *folder = qobject_cast<NewFolderDialog *>(dialog))
      folder->nameEdit()->setText("Unwanted");
    return int(QDialog::Rejected);
  });
  explorer_->tree()->setCurrentItem(row("hello"));
  newFolder->trigger();
  ProjectWindow::setDialogRunner(nullptr);
  EXPECT_EQ(childNamed(row("hello"), "Unwanted"), nullptr);

  // Set Active Project: the selected project, and the project of a
  // selected folder, become the one the tool bar shows.
  auto *projects = qobject_cast<QComboBox *>(GUIBuilder::findObject("build-active-project-combo"));
  ASSERT_NE(projects, nullptr);
  const struct
  {
    QTreeWidgetItem *selected;
    const char *active;
  } actives[] = {
    {row("hello_debugio"), "hello_debugio"},
    {row("hello"), "hello"},
  };
  for (const auto &a : actives) {
    SCOPED_TRACE(a.active);
    explorer_->tree()->setCurrentItem(a.selected);
    window_->updateGUI();
    ASSERT_TRUE(setActive->isEnabled());
    setActive->trigger();
    ASSERT_NE(explorer_->activeItem(), nullptr);
    EXPECT_EQ(ProjectSystem::nodeName(explorer_->activeItem()->element()), a.active);
    EXPECT_EQ(projects->currentText(), a.active);
  }

  // Without a solution neither command is offered.
  window_->closeSolution();
  window_->updateGUI();
  EXPECT_FALSE(newFolder->isEnabled());
  EXPECT_FALSE(setActive->isEnabled());
}

// Focus Project Filter shows the explorer's filter with the keyboard focus
// in its field.
TEST_F(ProjectCommands, FocusProjectFilterPutsTheKeyboardInTheExplorersFilter)
{
  QAction *focus = command("FocusProjectFilter");
  ASSERT_NE(focus, nullptr);
  window_->show();
  window_->activateWindow();
  window_->updateGUI();
  ASSERT_TRUE(focus->isEnabled());
  focus->trigger();
  auto *box = explorer_->findChild<SearchBox *>("ProjectSearchBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisibleTo(explorer_));
  EXPECT_EQ(box->window()->focusWidget(), box->lineEdit());
}


// Add Link to Solution: the chosen solution file is linked into the
// solution, its rows shown below the solution's and the link saved where
// xmllint reads it; a file that fails to parse is reported and links
// nothing.
TEST_F(ProjectCommands, AddLinkToSolutionShowsAndSavesTheLinkedSolution)
{
  if (QStandardPaths::findExecutable("xmllint").isEmpty())
    GTEST_SKIP() << "xmllint not found";
  ASSERT_TRUE(QDir().mkpath(work_.path() + "/lib"));
  const auto write = [](const QString &path, const QByteArray &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write(work_.path() + "/lib/other.kqp", "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Other\" version=\"2\">"
                                         "<project Name=\"B\"/></solution>\n");
  write(work_.path() + "/lib/bad.kqp", "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Bad\">\n<project>\n");
  QAction *link = command("ProjectAddLinkToSolution");
  ASSERT_NE(link, nullptr);
  QTreeWidgetItem *top = explorer_->tree()->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  explorer_->tree()->setCurrentItem(row("hello", "Source Files"));
  window_->updateGUI();
  ASSERT_TRUE(link->isEnabled());
  QStringList starts;
  const struct
  {
    const char *file;
    bool linked;
  } cases[] = {{"bad.kqp", false}, {"other.kqp", true}, {"other.kqp", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    boxes_.clear();
    ProjectWindow::setSolutionChooser([&](const QString &directory) {
      starts << directory;
      return work_.path() + "/lib/" + c.file;
    });
    link->trigger();
    ProjectWindow::setSolutionChooser(nullptr);
    EXPECT_EQ(childNamed(top, "Solution 'Other'") != nullptr, c.linked);

    EXPECT_EQ(boxes_.join("\n").contains("The project file"), !c.linked) << boxes_.join("\n").toStdString();
  }
  // The chooser starts in the solution's directory; a second link of the
  // same file adds no second row.
  for (const QString &start : starts)
    EXPECT_EQ(QFileInfo(start).canonicalFilePath(), QFileInfo(work_.path() + "/hello").canonicalFilePath());
  int others = 0;
  for (int i = 0; i < top->childCount(); ++i)
    others += top->child(i)->text(0) == "Solution 'Other'";
  EXPECT_EQ(others, 1);
  ASSERT_NE(childNamed(childNamed(top, "Solution 'Other'"), "Project 'B'"), nullptr);
  ASSERT_TRUE(explorer_->save());
  QProcess p;
  p.start("xmllint", {"--xpath", "/solution/import/@file_name", solution_});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "file_name=\"../lib/other.kqp\"");
}


// The entry of a context menu with the text (mnemonics left out).
QAction *entryTexted(QMenu &menu, const QString &text)
{
  for (QAction *a : menu.actions())
    if (a->text().remove('&') == text)
      return a;
  return nullptr;
}

// The solution row's context menu: New Folder and Add Link are the main
// window's commands, Edit Solution as Text saves the solution and opens its
// file in the editor, with the unsaved change in it.
TEST_F(ProjectCommands, TheSolutionRowsContextMenuEditsTheSolutionAsText)
{
  QTreeWidgetItem *top = explorer_->tree()->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  // An unsaved change: a folder made from the project row's menu.
  explorer_->tree()->setCurrentItem(row("hello"));
  {
    QMenu menu;
    explorer_->fillContextMenu(menu, row("hello"));
    QAction *newFolder = entryTexted(menu, "New Folder");
    ASSERT_NE(newFolder, nullptr);
    ASSERT_TRUE(newFolder->isEnabled());
    ProjectWindow::setDialogRunner([](QDialog *dialog) {
      if (auto *folder = qobject_cast<NewFolderDialog *>(dialog))
        folder->nameEdit()->setText("Board");
      return int(QDialog::Accepted);
    });
    newFolder->trigger();
    ProjectWindow::setDialogRunner(nullptr);
  }
  ASSERT_NE(childNamed(row("hello"), "Board"), nullptr);
  EXPECT_FALSE(readText(solution_).contains("Board"));
  explorer_->tree()->setCurrentItem(top);
  QMenu menu;
  explorer_->fillContextMenu(menu, top);
  for (const char *text : {"Add Link to Existing Solution...", "Edit Solution as Text", "Package Solution..."})
    EXPECT_NE(entryTexted(menu, text), nullptr) << text;
  QAction *asText = entryTexted(menu, "Edit Solution as Text");
  ASSERT_NE(asText, nullptr);
  asText->trigger();
  EXPECT_TRUE(readText(solution_).contains("<folder Name=\"Board\"")) << readText(solution_).toStdString();
  TolmCodeEdit *editor = window_->currentCodeEdit(true);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(QFileInfo(editor->filePath()).canonicalFilePath(), QFileInfo(solution_).canonicalFilePath());
  EXPECT_TRUE(editor->document()->text().contains("<folder Name=\"Board\""));
}


// An executable project's row offers the debug commands in a Debug popup
// and the dependencies dialog, both the main window's commands.
TEST_F(ProjectCommands, TheProjectRowsMenuHasItsDebugPopupAndDependencies)
{
  ProjectItem *hello = row("hello");
  ASSERT_NE(hello, nullptr);
  explorer_->tree()->setCurrentItem(hello);
  QMenu menu;
  explorer_->fillContextMenu(menu, hello);
  QMenu *debug = nullptr;
  QAction *dependencies = nullptr;
  for (QAction *a : menu.actions()) {
    if (a->menu() && a->text().remove('&') == "Debug")
      debug = a->menu();
    if (a->objectName() == "ViewProjectDependencies")
      dependencies = a;
  }
  ASSERT_NE(debug, nullptr);
  QStringList names;
  for (QAction *a : debug->actions())
    names << a->objectName();
  EXPECT_EQ(names, (QStringList{"DebugStart", "DebugStepIntoSelected", "DebugReset", "DebugExecute", "DebugAttach",
                                "DebugVerify"}));
  ASSERT_NE(dependencies, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(dependencies->isEnabled());
  QString opened;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    opened = QString::fromLatin1(dialog->metaObject()->className());
    return int(QDialog::Rejected);
  });
  dependencies->trigger();
  ProjectWindow::setDialogRunner(nullptr);
  EXPECT_EQ(opened, "ProjectDependencyEditor");
}


// Save Solution As from the solution row: a name typed without extension
// gets ".kqp", the copy holds the solution's projects as xmllint reads them
// and becomes the open solution, the active project kept; a directory
// that can't be written is reported in the status bar and opens nothing.
TEST_F(ProjectCommands, SaveSolutionAsWritesTheCopyAndOpensIt)
{
  if (QStandardPaths::findExecutable("xmllint").isEmpty())
    GTEST_SKIP() << "xmllint not found";
  explorer_->makeActive(row("hello_debugio"));
  const QString copy = work_.path() + "/hello/copy";
  const struct
  {
    QString chosen;
    QString written;
    bool opened;
  } cases[] = {
    {work_.path() + "/missing/dir/other", work_.path() + "/missing/dir/other.kqp", false},
    {copy, copy + ".kqp", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    QTreeWidgetItem *top = explorer_->tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    explorer_->tree()->setCurrentItem(top);
    QMenu menu;
    explorer_->fillContextMenu(menu, top);
    QAction *saveAs = entryTexted(menu, "Save Solution As...");
    ASSERT_NE(saveAs, nullptr);
    QString start;
    ProjectWindow::setSolutionChooser([&](const QString &directory) {
      start = directory;
      return c.chosen;
    });
    saveAs->trigger();
    ProjectWindow::setSolutionChooser(nullptr);
    EXPECT_EQ(QFileInfo(start).canonicalFilePath(), QFileInfo(solution_).canonicalPath());
    EXPECT_EQ(QFileInfo::exists(c.written), c.opened);
    const QString open = ProjectSystem::instance()->path(ProjectSystem::instance()->solution(), "Common").absFilePath();
    EXPECT_EQ(QFileInfo(open).canonicalFilePath(), QFileInfo(c.opened ? c.written : solution_).canonicalFilePath());
    if (!c.opened)
      EXPECT_TRUE(window_->statusBar()->currentMessage().contains("Can't open " + c.written + " for writing"))
          << window_->statusBar()->currentMessage().toStdString();
  }
  EXPECT_EQ(xmllintNames(copy + ".kqp", "/solution/project/@Name"),
            xmllintNames(solution_, "/solution/project/@Name"));
  ASSERT_NE(explorer_->activeItem(), nullptr);
  EXPECT_EQ(ProjectSystem::nodeName(explorer_->activeItem()->element()), "hello_debugio");
}

} // namespace

namespace {

QString xpathText(const QString &file, const QString &path)
{
  QProcess p;
  p.start("xmllint", {"--xpath", path, file});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Each group row's text with the descriptions of its shown template rows.
QMap<QString, QStringList> templateGroups(TolmListView *list, const QStringList &descriptions)
{
  QMap<QString, QStringList> groups;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *group = list->topLevelItem(i);
    for (int k = 0; k < group->childCount(); ++k)
      if (!group->child(k)->isHidden() && descriptions.contains(group->child(k)->text(0)))
        groups[group->text(0)] << group->child(k)->text(0);
  }
  for (QStringList &rows : groups)
    rows.sort();
  return groups;
}

} // namespace

// With a solution loaded, File > New Project asks where the project goes;
// in a new solution: its templates are grouped by the column header clicked
// (board maker, with a board of another maker's processor under both
// makers; processor maker; board), and the solution it writes replaces the
// loaded one and is entered in the projects' history as an opened one is.
TEST_F(ProjectCommands, NewProjectGroupsByTheHeaderClickedAndEntersItsSolutionInTheHistory)
{
  // The installed tree's templates.
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  const QString templates = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/project_templates.xml");
  const int count = xpathText(templates, "count(/projects/project)").toInt();
  ASSERT_GT(count, 0);
  QStringList descriptions;
  QMap<QString, QStringList> byBoardMaker, byProcessorMaker, byBoard;
  for (int i = 1; i <= count; ++i) {
    const auto attribute = [&](const char *name) {
      return xpathText(templates, QString("string(/projects/project[%1]/@%2)").arg(i).arg(name));
    };
    const QString description = attribute("description");
    descriptions << description;
    byBoardMaker[attribute("board_manufacturer")] << description;
    if (attribute("cpu_manufacturer") != attribute("board_manufacturer"))
      byBoardMaker[attribute("cpu_manufacturer")] << description;
    byProcessorMaker[attribute("cpu_manufacturer")] << description;
    byBoard[attribute("board_name").replace("_EK", "-EK")] << description;
  }
  for (auto *map : {&byBoardMaker, &byProcessorMaker, &byBoard})
    for (QStringList &rows : *map)
      rows.sort();

  const QString location = work_.path() + "/Fresh";
  const QString opened = runCommand("FileNewProject", [&](QDialog *shown) {
    auto *dialog = qobject_cast<NewProjectDialog *>(shown);
    if (!dialog)
      return int(QDialog::Rejected);
    dialog->resize(850, 600);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
      return int(QDialog::Rejected);
    // A solution is loaded: the dialog asks where the project goes.
    EXPECT_EQ(dialog->currentPage(), dialog->wherePage());
    EXPECT_EQ(dialog->titleLabel()->text(), "Create new project");
    EXPECT_FALSE(dialog->nextButton()->isEnabled());
    EXPECT_FALSE(dialog->finishButton()->isEnabled());
    if (!dialog->newSolutionButton())
      return int(QDialog::Rejected);
    EXPECT_EQ(dialog->newSolutionButton()->text(), "&Create the project in a new solution");
    QTest::mouseClick(dialog->newSolutionButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->currentPage(), dialog->templatePage());
    EXPECT_FALSE(dialog->backButton()->isEnabled());
    // Typing on the template page goes into the search box, blanks too: the
    // dialog stays open and the list keeps the rows holding the text.
    EXPECT_EQ(dialog->focusWidget(), dialog->searchBox()->lineEdit());
    if (QWidget *typedInto = dialog->focusWidget())
      QTest::keyClicks(typedInto, descriptions.first().section(QLatin1Char(' '), 0, 1));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->searchBox()->text(), descriptions.first().section(QLatin1Char(' '), 0, 1));
    dialog->searchBox()->lineEdit()->clear();
    // The package hint has its information sign on its left.
    QLabel *hint = nullptr, *sign = nullptr;
    for (QLabel *label : dialog->templatePage()->findChildren<QLabel *>()) {
      if (label->text().startsWith(" Don't see your device or board?"))
        hint = label;
      else if (!label->pixmap().isNull())
        sign = label;
    }
    EXPECT_NE(hint, nullptr);
    EXPECT_NE(sign, nullptr);
    if (hint && sign) {
      EXPECT_TRUE(sign->isVisible());
      EXPECT_LT(sign->geometry().right(), hint->geometry().left());
      EXPECT_LT(sign->geometry().top(), hint->geometry().bottom());
      EXPECT_LT(hint->geometry().top(), sign->geometry().bottom());
    }
    TolmListView *list = dialog->templateList();
    QHeaderView *header = list->header();
    const auto clickHeader = [&](int section) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    };
    EXPECT_EQ(templateGroups(list, descriptions), byBoardMaker);
    clickHeader(1);
    EXPECT_EQ(templateGroups(list, descriptions), byProcessorMaker);
    clickHeader(2);
    EXPECT_EQ(templateGroups(list, descriptions), byBoard);
    clickHeader(0);
    EXPECT_EQ(templateGroups(list, descriptions), byBoardMaker);
    if (!dialog->selectTemplate(descriptions.first()))
      return int(QDialog::Rejected);
    dialog->nameEdit()->setText("Fresh");
    dialog->locationBox()->setText(location);
    dialog->next();
    dialog->accept();
    return dialog->result();
  });
  EXPECT_EQ(opened, "NewProjectDialog");
  const QString written = location + "/Fresh.kqp";
  ASSERT_TRUE(QFileInfo::exists(written));
  EXPECT_EQ(xpathText(written, "string(/solution/project[1]/@Name)"), "Fresh");
  ASSERT_TRUE(window_->isSolutionLoaded());
  EXPECT_EQ(ProjectSystem::nodeName(ProjectSystem::instance()->solution()), "Fresh");
  QStringList history;
  for (const Bookmark &b : WorkspaceHistories::of(window_)->projects()->sortedBookmarks(HistoryGrouping(0), 100))
    history << b.location();
  EXPECT_TRUE(history.contains(QFileInfo(written).absoluteFilePath())) << history.join("; ").toStdString();

  // Closing the new solution writes its session beside it; the session of
  // the solution loaded before stays as it was.
  const QString oldSession = TolmWindow::sessionFilePath(solution_);
  const QString oldBefore = readText(oldSession);
  QAction *close = command("FileCloseSolution");
  ASSERT_NE(close, nullptr);
  window_->updateGUI();
  close->trigger();
  ASSERT_FALSE(window_->isSolutionLoaded());
  EXPECT_EQ(readText(oldSession), oldBefore);
  const QString newSession = TolmWindow::sessionFilePath(written);
  ASSERT_TRUE(QFileInfo::exists(newSession));
  EXPECT_EQ(xpathText(newSession, "string((//ProjectSessionItem)[1]/@path)"), "Fresh");
}

// "Create the project in a new solution" leaves the loaded solution as it
// is, unsaved changes and all, until Finish: Cancel (or a refused close)
// keeps it loaded and its file untouched; Finish closes it with its save
// question and loads the new solution.
TEST_F(ProjectCommands, NewProjectInANewSolutionKeepsTheLoadedOneUntilFinish)
{
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  ProjectSystem *system = ProjectSystem::instance();
  const QByteArray bytes = readText(solution_).toUtf8();
  ASSERT_FALSE(bytes.isEmpty());
  // An unsaved change of the loaded solution.
  auto change = [&] {
    ProjectElement *hello = ProjectSystem::findProject(system->solution(), "hello");
    ASSERT_NE(hello, nullptr);
    system->setLocalValue(hello, "c_preprocessor_definitions", "Common", "KEPT_DEFINE");
    ASSERT_TRUE(system->isSolutionModified());
  };
  change();
  int run = 0;
  // The wizard asked where, the new solution chosen, a template and a name
  // given; then Cancel on the template page, Cancel on the option pages or
  // Finish.
  enum Step { CancelOnTemplates, CancelOnOptions, Finish };
  auto newSolution = [&](Step step, const QString &name) {
    return runCommand("FileNewProject", [&](QDialog *shown) {
      ++run;
      auto *dialog = qobject_cast<NewProjectDialog *>(shown);
      if (!dialog || !dialog->newSolutionButton())
        return int(QDialog::Rejected);
      QTest::mouseClick(dialog->newSolutionButton(), Qt::LeftButton);
      EXPECT_EQ(dialog->currentPage(), dialog->templatePage());
      // Nothing is closed yet.
      EXPECT_TRUE(window_->isSolutionLoaded());
      EXPECT_TRUE(system->isSolutionModified());
      if (dialog->templateList()->topLevelItemCount() == 0 || dialog->templateList()->topLevelItem(0)->childCount() == 0)
        return int(QDialog::Rejected);
      dialog->templateList()->setCurrentItem(dialog->templateList()->topLevelItem(0)->child(0));
      dialog->nameEdit()->setText(name);
      dialog->locationBox()->setText(work_.path() + "/" + name);
      if (step == CancelOnTemplates) {
        dialog->reject();
        return dialog->result();
      }
      dialog->next();
      EXPECT_NE(dialog->currentPage(), dialog->templatePage());
      if (step == CancelOnOptions)
        dialog->reject();
      else
        dialog->accept();
      return dialog->result();
    });
  };
  auto expectOldKept = [&](const char *how) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(window_->isSolutionLoaded());
    EXPECT_EQ(system->path(system->solution(), "Common").absFilePath(), QFileInfo(solution_).absoluteFilePath());
    EXPECT_TRUE(system->isSolutionModified());
    ProjectElement *hello = ProjectSystem::findProject(system->solution(), "hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(system->propertyValue(hello, "c_preprocessor_definitions", "Common"), "KEPT_DEFINE");
    EXPECT_EQ(readText(solution_).toUtf8(), bytes);
    // The explorer still shows it, its rows on its nodes.
    EXPECT_NE(row("hello"), nullptr);
    EXPECT_NE(row("hello_debugio"), nullptr);
  };

  EXPECT_EQ(newSolution(CancelOnTemplates, "Fresh1"), "NewProjectDialog");
  EXPECT_EQ(run, 1);
  expectOldKept("Cancel on the template page");
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
  EXPECT_EQ(newSolution(CancelOnOptions, "Fresh2"), "NewProjectDialog");
  expectOldKept("Cancel on the option pages");
  EXPECT_FALSE(QFileInfo::exists(work_.path() + "/Fresh2/Fresh2.kqp"));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
  // Finish asks about the unsaved change; Cancel there keeps everything.
  answers_ = {int(TolmDialog::Cancel)};
  EXPECT_EQ(newSolution(Finish, "Fresh3"), "NewProjectDialog");
  expectOldKept("Cancel of the save question");
  EXPECT_TRUE(boxes_.contains("Do you want to save the changes made to the current solution?"))
    << boxes_.join("; ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(work_.path() + "/Fresh3/Fresh3.kqp"));

  // Finish answered No: the old file stays as it was, the new solution is
  // loaded.
  boxes_.clear();
  answers_ = {int(TolmDialog::No)};
  EXPECT_EQ(newSolution(Finish, "Fresh4"), "NewProjectDialog");
  EXPECT_TRUE(boxes_.contains("Do you want to save the changes made to the current solution?"))
    << boxes_.join("; ").toStdString();
  ASSERT_TRUE(window_->isSolutionLoaded());
  EXPECT_EQ(ProjectSystem::nodeName(system->solution()), "Fresh4");
  EXPECT_TRUE(QFileInfo::exists(work_.path() + "/Fresh4/Fresh4.kqp"));
  EXPECT_EQ(readText(solution_).toUtf8(), bytes);
  EXPECT_EQ(row("hello"), nullptr);

  // Finish answered Yes: the change is saved into the old file first.
  ASSERT_TRUE(window_->openSolution(solution_));
  change();
  boxes_.clear();
  answers_ = {int(TolmDialog::Yes)};
  EXPECT_EQ(newSolution(Finish, "Fresh5"), "NewProjectDialog");
  ASSERT_TRUE(window_->isSolutionLoaded());
  EXPECT_EQ(ProjectSystem::nodeName(system->solution()), "Fresh5");
  EXPECT_EQ(xpathText(solution_, "string(/solution/project[@Name='hello']/configuration[@Name='Common']/@c_preprocessor_definitions)"),
            "KEPT_DEFINE");
}

// Asked where, "Add the project to the current solution" puts the new
// project into the loaded solution's file beside its projects.
TEST_F(ProjectCommands, NewProjectAskedWhereAddsTheProjectToTheLoadedSolution)
{
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  const auto projectNames = [this] {
    QStringList names;
    const int count = xpathText(solution_, "count(/solution/project)").toInt();
    for (int i = 1; i <= count; ++i)
      names << xpathText(solution_, QString("string(/solution/project[%1]/@Name)").arg(i));
    return names;
  };
  const QStringList before = projectNames();
  ASSERT_FALSE(before.isEmpty());
  const QString opened = runCommand("FileNewProject", [&](QDialog *shown) {
    auto *dialog = qobject_cast<NewProjectDialog *>(shown);
    if (!dialog || !dialog->addToSolutionButton())
      return int(QDialog::Rejected);
    EXPECT_EQ(dialog->currentPage(), dialog->wherePage());
    EXPECT_EQ(dialog->addToSolutionButton()->text(), "&Add the project to the current solution");
    dialog->addToSolutionButton()->click();
    EXPECT_EQ(dialog->currentPage(), dialog->templatePage());
    EXPECT_FALSE(dialog->isNewSolution());
    // Back returns to the question.
    EXPECT_TRUE(dialog->backButton()->isEnabled());
    dialog->back();
    EXPECT_EQ(dialog->currentPage(), dialog->wherePage());
    dialog->addToSolutionButton()->click();
    if (dialog->templateList()->topLevelItemCount() == 0 || dialog->templateList()->topLevelItem(0)->childCount() == 0)
      return int(QDialog::Rejected);
    dialog->templateList()->setCurrentItem(dialog->templateList()->topLevelItem(0)->child(0));
    dialog->nameEdit()->setText("Extra");
    dialog->locationBox()->setText(work_.path() + "/hello/Extra");
    dialog->next();
    dialog->accept();
    return dialog->result();
  });
  EXPECT_EQ(opened, "NewProjectDialog");
  EXPECT_EQ(projectNames(), before + QStringList{"Extra"});
  ASSERT_TRUE(window_->isSolutionLoaded());
  EXPECT_EQ(ProjectSystem::instance()->path(ProjectSystem::instance()->solution(), "Common").absFilePath(),
            QFileInfo(solution_).absoluteFilePath());
}

// The New Project wizard's group rows show the maker's logo 20 pixels in
// and 20 above the row's end, the row as high as the logo and 50 pixels;
// every group but the first one shown has 30 pixels more above it and a
// line in (208, 208, 208) 30 pixels down.  A search that hides the first
// group makes the next one shown the first.
TEST_F(ProjectCommands, NewProjectGroupRowsSeparateEveryGroupButTheFirstShown)
{
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  SystemMacros *macros = SystemMacros::instance();
  const QString packagesBefore = macros->expandMacros(SystemMacros::MacroMap(), "$(PackagesDir)");
  // A package's templates, of a board and a processor of other makers.
  const QString packages = work_.path() + "/packages";
  ASSERT_TRUE(QDir().mkpath(packages + "/targets/Olimex_Board"));
  {
    QFile f(packages + "/targets/Olimex_Board/project_templates.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE Project_Templates_File>\n<projects>\n"
            "  <project template_name=\"Olimex_Blinky\" type=\"Executable\" cpu_name=\"STM32F103\"\n"
            "           cpu_manufacturer=\"ST\" board_name=\"Olimex_EK\" board_manufacturer=\"Olimex\"\n"
            "           description=\"Olimex blinky\">\n"
            "    <configuration name=\"Debug\"/>\n  </project>\n</projects>\n");
  }
  setPackagesDirectory(packages);
  const QString templates = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/project_templates.xml");
  const QString installedMaker = xpathText(templates, "string(/projects/project[1]/@board_manufacturer)");
  const QString installedProcessorMaker = xpathText(templates, "string(/projects/project[1]/@cpu_manufacturer)");
  ASSERT_FALSE(installedMaker.isEmpty());

  const struct
  {
    const char *search;
    QStringList shown; // the groups shown, in the list's order
  } cases[] = {
    {"", {installedMaker, installedProcessorMaker, "Olimex", "ST"}},
    {"blinky", {"Olimex", "ST"}},
  };
  const QString opened = runCommand("ProjectAddNewProject", [&](QDialog *shown) {
    auto *dialog = qobject_cast<NewProjectDialog *>(shown);
    if (!dialog)
      return int(QDialog::Rejected);
    dialog->resize(850, 600);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
      return int(QDialog::Rejected);
    TolmListView *list = dialog->templateList();
    for (const auto &c : cases) {
      SCOPED_TRACE(c.search);
      dialog->searchBox()->lineEdit()->selectAll();
      QTest::keyClick(dialog->searchBox()->lineEdit(), Qt::Key_Delete);
      QTest::keyClicks(dialog->searchBox()->lineEdit(), c.search);
      QApplication::processEvents();
      list->scrollToTop();
      QStringList groups;
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (!list->topLevelItem(i)->isHidden())
          groups << list->topLevelItem(i)->text(0);
      EXPECT_EQ(groups, c.shown);
      const QImage picture = list->viewport()->grab().toImage();
      const QColor base = list->palette().color(QPalette::Base);
      for (int i = 0, shownIndex = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = list->topLevelItem(i);
        if (group->isHidden())
          continue;
        const bool first = shownIndex++ == 0;
        const QRect rect = list->visualItemRect(group);
        if (rect.bottom() >= picture.height())
          break;
        const QPixmap logo = CompanyLogoListViewItem::logo(group->text(0), list->font());
        EXPECT_EQ(rect.height(), logo.height() + 50 + (first ? 0 : 30)) << group->text(0).toStdString();
        // Right of the logo and its name, where only the line may be.
        const QPoint line(rect.right() - 40, rect.top() + 30);
        EXPECT_EQ(picture.pixelColor(line), first ? base : QColor(208, 208, 208)) << group->text(0).toStdString();
        EXPECT_EQ(picture.pixelColor(line.x(), rect.top() + 29), base) << group->text(0).toStdString();
        // The logo's middle pixel where the logo goes.
        const QImage image = logo.toImage();
        const QPoint middle(image.width() / 2, image.height() / 2);
        const QColor expected = image.pixelColor(middle);
        const QRect cell = list->visualRect(list->indexFromItem(group, 0));
        EXPECT_EQ(picture.pixelColor(cell.left() + 20 + middle.x(), rect.bottom() + 1 - 20 - image.height() + middle.y()),
                  expected)
            << group->text(0).toStdString();
      }
      list->grab().save(screensDirectory() + "/new-project-groups" + (*c.search ? "-searched" : "") + ".png");
    }
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(opened, "NewProjectDialog");
  setPackagesDirectory(packagesBefore);
}

// On the New Project wizard's files page "&Import all files and package
// files" makes Finish copy the files the template takes from the
// installation into the new project: the copy has the installed file's
// bytes and the solution file names it as the project's own; unchecked,
// the project names the installed file.
TEST_F(ProjectCommands, NewProjectWithImportAllCopiesTheInstalledFilesIntoTheProject)
{
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  const QString templates = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/project_templates.xml");
  // The template's file of the installation, as xmllint reads the templates.
  const QString installed =
      xpathText(templates, "string(/projects/project[@type='Executable']//file[not(@source)]/@name)");
  ASSERT_TRUE(installed.startsWith("$(TolmDir)/")) << installed.toStdString();
  const QString installedPath = QStringLiteral(MORVALEN_INSTALL_TREE) + installed.mid(int(strlen("$(TolmDir)")));
  const QString description = xpathText(templates, "string(/projects/project[@type='Executable']/@description)");
  const QString fileName = QFileInfo(installedPath).fileName();
  const auto readBytes = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  ASSERT_FALSE(readBytes(installedPath).isEmpty());

  const struct
  {
    const char *name;
    bool importAll;
  } cases[] = {{"Copied", true}, {"Linked", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString location = work_.path() + "/hello/" + c.name;
    const QString opened = runCommand("ProjectAddNewProject", [&](QDialog *shown) {
      auto *dialog = qobject_cast<NewProjectDialog *>(shown);
      if (!dialog || !dialog->selectTemplate(description))
        return int(QDialog::Rejected);
      dialog->show();
      dialog->nameEdit()->setText(c.name);
      dialog->locationBox()->setText(location);
      QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
      EXPECT_EQ(dialog->titleLabel()->text(), "Select files to add to project");
      QCheckBox *box = dialog->importAllFilesBox();
      if (!box || !box->isVisible())
        return int(QDialog::Rejected);
      EXPECT_EQ(box->text(), "&Import all files and package files");
      EXPECT_FALSE(box->isChecked());
      if (c.importAll)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
      EXPECT_EQ(box->isChecked(), c.importAll);
      QTest::mouseClick(dialog->finishButton(), Qt::LeftButton);
      return dialog->result();
    });
    EXPECT_EQ(opened, "NewProjectDialog");
    // The project's file names, as xmllint reads the solution file.
    QProcess xmllint;
    xmllint.start("xmllint",
                  {"--xpath", QString("/solution/project[@Name='%1']//file/@file_name").arg(c.name), solution_});
    xmllint.waitForFinished(30000);
    QStringList fileNames;
    static const QRegularExpression attribute(QStringLiteral("file_name=\"([^\"]*)\""));
    for (auto it = attribute.globalMatch(QString::fromUtf8(xmllint.readAllStandardOutput())); it.hasNext();)
      fileNames << it.next().captured(1);
    ASSERT_FALSE(fileNames.isEmpty());
    const QString names = fileNames.join(";");
    if (c.importAll) {
      EXPECT_EQ(readBytes(location + "/" + fileName), readBytes(installedPath));
      EXPECT_FALSE(fileNames.contains(QDir::cleanPath(installedPath))) << names.toStdString();
      EXPECT_TRUE(fileNames.contains(fileName)) << names.toStdString();
    } else {
      // The template's name, expanded unless the template says expand="no"
      // (an installation's file named by its macro survives the
      // installation's move).
      const bool kept =
        xpathText(templates, "string(/projects/project[@type='Executable']//file[not(@source)]/@expand)").toLower() == "no";
      EXPECT_FALSE(QFileInfo::exists(location + "/" + fileName));
      EXPECT_TRUE(fileNames.contains(kept ? installed : QDir::cleanPath(installedPath))) << names.toStdString();
      EXPECT_FALSE(kept && fileNames.contains(QDir::cleanPath(installedPath))) << names.toStdString();
    }
  }
}

// A configuration row's context menu in the Build Configurations dialog
// removes the configuration, after asking; while a debug session runs the
// removal is refused with its reason.
TEST_F(ProjectCommands, TheConfigurationsRowMenuRemovesAConfigurationButNotWhileDebugging)
{
  // The solution's own public configurations, as xmllint reads the file.
  QStringList configurations;
  const int count = xpathText(solution_, "count(/solution/configuration[not(@hidden)])").toInt();
  for (int i = 1; i <= count; ++i)
    configurations << xpathText(solution_, QString("string(/solution/configuration[not(@hidden)][%1]/@Name)").arg(i));
  configurations.removeAll("Common");
  configurations.sort();
  ASSERT_TRUE(configurations.contains("Release"));
  QStringList remaining = configurations;
  remaining.removeAll("Release");
  window_->setBuildConfiguration("Debug");
  EXPECT_EQ(runCommand("ViewProjectConfigurations",
                       [&](QDialog *d) {
                         auto *editor = qobject_cast<ConfigurationEditor *>(d);
                         if (!editor)
                           return int(QDialog::Rejected);
                         EXPECT_EQ(editor->publicConfigurations(), configurations);
                         TolmListView *list = editor->configurationList();
                         QTreeWidgetItem *group = list->topLevelItem(0);
                         QTreeWidgetItem *release = nullptr;
                         for (int i = 0; group && i < group->childCount(); ++i)
                           if (group->child(i)->text(0) == "Release")
                             release = group->child(i);
                         if (!release)
                           return int(QDialog::Rejected);
                         {
                           // A group row has no menu.
                           QMenu menu;
                           editor->fillContextMenu(menu, group);
                           EXPECT_TRUE(menu.isEmpty());
                         }
                         const auto removeFromMenu = [&] {
                           QMenu menu;
                           editor->fillContextMenu(menu, release);
                           QStringList texts;
                           for (QAction *a : menu.actions())
                             texts << a->text();
                           EXPECT_EQ(texts, (QStringList{"Remo&ve", "&Rename"}));
                           if (QAction *remove = entryTexted(menu, "Remove"))
                             remove->trigger();
                         };
                         // A private configuration, inherited by Debug after a
                         // double click on its row there and no more after Space.
                         EXPECT_TRUE(editor->createConfiguration("Shared", true));
                         editor->show();
                         EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
                         const auto sharedUnderDebug = [&]() -> QTreeWidgetItem * {
                           QTreeWidgetItem *publics = list->topLevelItem(0);
                           for (int i = 0; publics && i < publics->childCount(); ++i)
                             if (publics->child(i)->text(0) == "Debug")
                               for (int k = 0; k < publics->child(i)->childCount(); ++k)
                                 if (publics->child(i)->child(k)->text(0) == "Shared")
                                   return publics->child(i)->child(k);
                           return nullptr;
                         };
                         QTreeWidgetItem *shared = sharedUnderDebug();
                         if (!shared)
                           return int(QDialog::Rejected);
                         list->scrollToItem(shared);
                         const QRect rect = list->visualItemRect(shared);
                         const QPoint onText(rect.right() - 10, rect.center().y());
                         // The first click of the two, then the second as a double click.
                         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onText);
                         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onText);
                         QApplication::processEvents();
                         EXPECT_EQ(ProjectSystem::inheritedConfigurations(ProjectSystem::instance()->solution(), "Debug"),
                                   QStringList{"Shared"});
                         shared = sharedUnderDebug();
                         if (!shared)
                           return int(QDialog::Rejected);
                         list->setFocus();
                         list->setCurrentItem(shared);
                         QTest::keyClick(list, Qt::Key_Space);
                         QApplication::processEvents();
                         EXPECT_EQ(ProjectSystem::inheritedConfigurations(ProjectSystem::instance()->solution(), "Debug"),
                                   QStringList{});
                         release = nullptr;
                         for (int i = 0; list->topLevelItem(0) && i < list->topLevelItem(0)->childCount(); ++i)
                           if (list->topLevelItem(0)->child(i)->text(0) == "Release")
                             release = list->topLevelItem(0)->child(i);
                         if (!release)
                           return int(QDialog::Rejected);
                         boxes_.clear();
                         window_->setState(TolmWindow::Stopped);
                         removeFromMenu();
                         window_->setState(TolmWindow::Idle);
                         EXPECT_EQ(boxes_, QStringList{"You cannot delete a configuration when debugging"});
                         EXPECT_EQ(editor->publicConfigurations(), configurations);
                         boxes_.clear();
                         removeFromMenu();
                         EXPECT_EQ(boxes_,
                                   QStringList{"Are you sure you wish to delete the public configuration 'Release'?"});
                         EXPECT_EQ(editor->publicConfigurations(), remaining);
                         return int(QDialog::Accepted);
                       }),
            "ConfigurationEditor");
  QStringList left = ProjectSystem::instance()->configurationNames(ProjectSystem::instance()->solution(), 0);
  EXPECT_FALSE(left.contains("Release")) << left.join(", ").toStdString();
}

// The Build Configurations dialog's group rows carry its add and remove
// buttons: add opens a new row for its name in place (Return makes the
// configuration, public or private by the group; Escape makes none), the
// context menu's "&Rename" names a row again in place ("Common" and taken
// names are refused), and each group's remove button is enabled for its
// own rows only.  The solution file written then holds what the dialog
// made, as xmllint reads it.
TEST_F(ProjectCommands, TheConfigurationsDialogAddsAndRenamesConfigurationsInPlace)
{
  const QString opened = runCommand("ViewProjectConfigurations", [&](QDialog *d) {
    auto *editor = qobject_cast<ConfigurationEditor *>(d);
    if (!editor)
      return int(QDialog::Rejected);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor))
      return int(QDialog::Rejected);
    TolmListView *list = editor->configurationList();
    const auto settle = [&] {
      for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
      list->viewport()->repaint();
    };
    settle();
    const auto rowNamed = [&](const QString &name) -> QTreeWidgetItem * {
      for (int g = 0; g < list->topLevelItemCount(); ++g)
        for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
          if (list->topLevelItem(g)->child(i)->text(0) == name && !list->topLevelItem(g)->child(i)->isHidden())
            return list->topLevelItem(g)->child(i);
      return nullptr;
    };
    // Types into the row's in-place editor and ends it with the key.
    const auto typeInPlace = [&](const QString &text, Qt::Key key) {
      auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
      if (!edit || !list->viewport()->isAncestorOf(edit))
        return false;
      edit->selectAll();
      QTest::keyClicks(edit, text);
      QTest::keyClick(edit, key);
      settle();
      return true;
    };
    const auto click = [&](QToolButton *button) {
      if (!button || !button->isVisible() || !button->isEnabled())
        return false;
      QTest::mouseClick(button, Qt::LeftButton);
      settle();
      return true;
    };
    const auto renameFromMenu = [&](const QString &name) {
      QTreeWidgetItem *row = rowNamed(name);
      if (!row)
        return false;
      QMenu menu;
      editor->fillContextMenu(menu, row);
      QAction *rename = entryTexted(menu, "Rename");
      if (!rename)
        return false;
      rename->trigger();
      settle();
      return true;
    };
    EXPECT_EQ(editor->publicButton(0)->toolTip(), "Add Public Configuration");
    EXPECT_EQ(editor->publicButton(1)->toolTip(), "Remove Public Configuration");
    EXPECT_EQ(editor->privateButton(0)->toolTip(), "Add Private Configuration");
    EXPECT_EQ(editor->privateButton(1)->toolTip(), "Remove Private Configuration");
    // The buttons sit at the right end of their group's row.
    const QRect publicRow = list->visualItemRect(list->topLevelItem(0));
    EXPECT_TRUE(publicRow.contains(editor->publicButton(0)->geometry().center()));
    EXPECT_GT(editor->publicButton(0)->geometry().left(), list->viewport()->width() / 2);

    const QStringList publicBefore = editor->publicConfigurations();
    struct Step
    {
      const char *what;
      std::function<bool()> start;
      const char *text;
      Qt::Key key;
      QStringList publics, privates;
      QStringList boxes;
    };
    const QStringList withFlash = [&] {
      QStringList l = publicBefore + QStringList{"Flash"};
      l.sort();
      return l;
    }();
    const QStringList withShip = [&] {
      QStringList l = publicBefore + QStringList{"Ship"};
      l.sort();
      return l;
    }();
    const Step steps[] = {
      {"a public one added", [&] { return click(editor->publicButton(0)); }, "Flash", Qt::Key_Return, withFlash, {}, {}},
      {"a private one added", [&] { return click(editor->privateButton(0)); }, "Shared", Qt::Key_Return, withFlash,
       {"Shared"}, {}},
      {"an added one abandoned", [&] { return click(editor->publicButton(0)); }, "Dropped", Qt::Key_Escape, withFlash,
       {"Shared"}, {}},
      {"renamed in place", [&] { return renameFromMenu("Flash"); }, "Ship", Qt::Key_Return, withShip, {"Shared"}, {}},
      {"renamed to Common", [&] { return renameFromMenu("Ship"); }, "Common", Qt::Key_Return, withShip, {"Shared"},
       {"The configuration 'Common' already exists in solution hello"}},
      {"renamed to a taken name", [&] { return renameFromMenu("Ship"); }, "Shared", Qt::Key_Return, withShip,
       {"Shared"}, {"The configuration 'Shared' already exists in solution hello"}},
      // Add clicked again while a new row is being named: that name is kept.
      {"added while another is named",
       [&] {
         auto *edit = click(editor->privateButton(0)) ? qobject_cast<QLineEdit *>(QApplication::focusWidget()) : nullptr;
         if (!edit)
           return false;
         QTest::keyClicks(edit, "Base");
         return click(editor->privateButton(0));
       },
       "Extra", Qt::Key_Return, withShip, {"Base", "Extra", "Shared"}, {}},
    };
    for (const Step &step : steps) {
      SCOPED_TRACE(step.what);
      boxes_.clear();
      EXPECT_TRUE(step.start());
      EXPECT_TRUE(typeInPlace(step.text, step.key));
      EXPECT_EQ(editor->publicConfigurations(), step.publics);
      EXPECT_EQ(editor->privateConfigurations(), step.privates);
      EXPECT_EQ(boxes_, step.boxes);
      EXPECT_EQ(rowNamed(step.text) != nullptr,
                step.publics.contains(step.text) || step.privates.contains(step.text));
    }
    ProjectElement *solution = ProjectSystem::instance()->solution();
    if (!ProjectSystem::configurationNode(solution, "Shared"))
      return int(QDialog::Rejected);
    EXPECT_EQ(ProjectSystem::attribute(ProjectSystem::configurationNode(solution, "Shared"), "hidden"), "Yes");
    EXPECT_EQ(ProjectSystem::configurationNode(solution, "Dropped"), nullptr);

    // Each remove button for its own group's rows.
    const struct
    {
      const char *row;
      bool publicRemove, privateRemove;
    } rows[] = {{"Ship", true, false}, {"Shared", false, true}};
    for (const auto &r : rows) {
      SCOPED_TRACE(r.row);
      list->setCurrentItem(rowNamed(r.row));
      EXPECT_EQ(editor->publicButton(1)->isEnabled(), r.publicRemove);
      EXPECT_EQ(editor->privateButton(1)->isEnabled(), r.privateRemove);
    }
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_FALSE(editor->publicButton(1)->isEnabled());
    EXPECT_FALSE(editor->privateButton(1)->isEnabled());
    list->setCurrentItem(rowNamed("Shared"));
    boxes_.clear();
    EXPECT_TRUE(click(editor->privateButton(1)));
    EXPECT_EQ(boxes_, QStringList{"Are you sure you wish to delete the private configuration 'Shared'?"});
    EXPECT_EQ(editor->privateConfigurations(), (QStringList{"Base", "Extra"}));
    editor->grab().save(screensDirectory() + "/build-configurations-in-place.png");
    // OK while a new row is being named: the name counts.
    EXPECT_TRUE(click(editor->publicButton(0)));
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
      QTest::keyClicks(edit, "Late");
    for (QPushButton *b : editor->findChildren<QPushButton *>())
      if (b->text() == "OK")
        QTest::mouseClick(b, Qt::LeftButton);
    settle();
    EXPECT_NE(ProjectSystem::configurationNode(solution, "Late"), nullptr);
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(opened, "ConfigurationEditor");
  ASSERT_TRUE(explorer_->save());
  EXPECT_EQ(xpathText(solution_, "count(/solution/configuration[@Name='Late' and not(@hidden)])"), "1");
  EXPECT_EQ(xpathText(solution_, "count(/solution/configuration[@Name='Ship' and not(@hidden)])"), "1");
  EXPECT_EQ(xpathText(solution_, "count(/solution/configuration[(@Name='Base' or @Name='Extra') and @hidden='Yes'])"),
            "2");
  EXPECT_EQ(xpathText(solution_, "count(/solution/configuration[@Name='Flash' or @Name='Shared' or @Name='Dropped'])"),
            "0");
}

// A double click with Shift in the explorer does what Shift+Return does:
// a file row starts the external editor with the file; a folder row starts
// nothing; without Shift the file opens in the IDE's editor.
TEST_F(ProjectCommands, AShiftDoubleClickStartsTheExternalEditorOnTheFile)
{
  QList<QStringList> started;
  ProjectWindow::setProcessStarter([&](const QStringList &command) { started << command; });
  EnvironmentPropertyValue *editor = EnvironmentSettings::instance()->option("Environment/Project Explorer/External Editor");
  ASSERT_NE(editor, nullptr);
  const QString program = work_.path() + "/bin/my editor";
  editor->setPropertyValue(program);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  explorer_->showWindow();
  QTreeWidget *tree = explorer_->tree();
  QTreeWidgetItem *sources = row("hello", "Source Files");
  ASSERT_NE(sources, nullptr);
  sources->setExpanded(true);
  QTreeWidgetItem *main = childNamed(sources, "main.c");
  ASSERT_NE(main, nullptr);
  const QString mainPath = QFileInfo(work_.path() + "/hello/main.c").absoluteFilePath();
  const struct
  {
    QTreeWidgetItem *row;
    QList<QStringList> expected;
  } cases[] = {
      {main, {{program, mainPath}}},
      {sources, {}},
  };
  for (const auto &c : cases) {
    started.clear();
    tree->scrollToItem(c.row);
    QApplication::processEvents();
    const QPoint point = tree->visualItemRect(c.row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, point);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, point);
    QApplication::processEvents();
    EXPECT_EQ(started, c.expected) << c.row->text(0).toStdString();
  }
  EXPECT_EQ(window_->currentCodeEdit(true), nullptr) << "no editor opened in the IDE";
  started.clear();
  const QPoint point = tree->visualItemRect(main).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
  QApplication::processEvents();
  EXPECT_TRUE(started.isEmpty());
  TolmCodeEdit *opened = window_->currentCodeEdit(true);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(QFileInfo(opened->filePath()).canonicalFilePath(), QFileInfo(mainPath).canonicalFilePath());
  ProjectWindow::setProcessStarter(nullptr);
}
