// Project behaviours met through the main window on a copy of the example
// solution: the editor's index arguments and the project's inhibit setting,
// the Batch submenu of the solution row, unity builds turned off in
// Tools > Options, and the New Project wizard's settings page.
#include "BuildLog.h"
#include "ChoiceNarrowingWidget.h"
#include "ClangDLL.h"
#include "ClangInterface.h"
#include "EnvironmentSettings.h"
#include "FileSelectorComboBox.h"
#include "GUIBuilder.h"
#include "GuiTestSupport.h"
#include "IdeTestSupport.h"
#include "NewProjectDialog.h"
#include "OptionsDialogDriver.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "TemplateChooserDialog.h"
#include "ProjectWindow.h"
#include "PropertiesChooserDialog.h"
#include "PropertyGridItem.h"
#include "PropertyListDialog.h"
#include "PropertyListView.h"
#include "PropertyValueGroupClass.h"
#include "PunctuationProvider.h"
#include "SearchBox.h"
#include "StandardProjectSystem.h"
#include "SuggestionPopup.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmLabel.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmListBox.h"
#include "TolmListView.h"
#include "TolmWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString xpath(const QString &file, const QString &expression)
{
  QProcess p;
  p.start("xmllint", {"--xpath", expression, file});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The object names of a menu's actions, a submenu as ">title" followed by
// its own names and "<".
QStringList menuNames(QMenu *menu)
{
  QStringList names;
  for (QAction *a : menu->actions()) {
    if (a->isSeparator())
      continue;
    if (a->menu()) {
      names << ">" + a->text().remove('&') << menuNames(a->menu()) << "<";
      continue;
    }
    names << a->objectName();
  }
  return names;
}

class ProjectBehaviours : public SampleSolutionTest
{
protected:
  void SetUp() override
  {
    SampleSolutionTest::SetUp();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    defineTolmMacros(MORVALEN_INSTALL_TREE);
  }
  void TearDown() override
  {
    ProjectWindow::setDialogRunner(nullptr);
    SampleSolutionTest::TearDown();
  }
  // Opens the sample with hello active and its tool chain the installed one.
  void openSample()
  {
    ASSERT_TRUE(window_->openSolution(solution_));
    explorer_ = ProjectWindow::instance();
    ASSERT_NE(explorer_, nullptr);
    system_ = ProjectSystem::instance();
    hello_ = ProjectSystem::findProject(system_->solution(), "hello");
    ASSERT_NE(hello_, nullptr);
    window_->setActiveProject(hello_);
    system_->setLocalValue(hello_, "build_toolchain_directory", "Common",
                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
    window_->setBuildConfiguration("Debug");
  }
  // The row's context menu as the explorer fills it.
  QStringList contextMenu(QTreeWidgetItem *row, QMenu &menu)
  {
    explorer_->tree()->setCurrentItem(row);
    explorer_->fillContextMenu(menu, ProjectItem::cast(row));
    return menuNames(&menu);
  }
  // Runs a command and waits for the window to be idle again.
  bool runAndWait(QAction *action)
  {
    window_->updateGUI();
    if (!action || !action->isEnabled())
      return false;
    action->trigger();
    return QTest::qWaitFor([&] { return window_->state() == TolmWindow::Idle; }, 180000);
  }

  std::unique_ptr<SystemMacros> macros_;
  ProjectWindow *explorer_ = nullptr;
  ProjectSystem *system_ = nullptr;
  ProjectElement *hello_ = nullptr;
};

// The editor parses a project's file with the project's options, the
// project directory as clang's working directory and the file last; with
// the project's "Inhibit Source Indexing" set in its Properties dialog the
// file gets no arguments, and Ctrl+Space offers no completions there.
TEST_F(ProjectBehaviours, TheEditorsIndexArgumentsFollowTheProjectsInhibitSetting)
{
  openSample();
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable()) << "no libclang";
  clangBridge = &bridge;
  struct Reset
  {
    ~Reset()
    {
      SuggestionPopup::closePopup();
      clangBridge = nullptr;
    }
  } reset;
  window_->resize(1000, 700);
  window_->show();
  TolmCodeEdit *edit = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(edit, nullptr);
  window_->activateWindow();
  window_->focusEdit(edit);
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));

  ASSERT_TRUE(TolmCodeEdit::services().compileArguments);
  const QStringList arguments = TolmCodeEdit::services().compileArguments(file("main.c"));
  ASSERT_GE(arguments.size(), 2);
  EXPECT_EQ(arguments.last(), file("main.c"));
  // The project directory of the sample is the solution file's directory.
  EXPECT_EQ(arguments.at(arguments.size() - 2),
            "-working-directory=" + QFileInfo(solution_).absolutePath())
    << arguments.join(' ').toStdString();

  // The caret after "count_" of "count_primes(STATS_LIMIT)" in main(): the
  // function stats.h declares is offered.
  QString header;
  {
    QFile f(file("stats.h"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    header = QString::fromUtf8(f.readAll());
  }
  ASSERT_TRUE(header.contains(QRegularExpression("\\bcount_primes\\s*\\(")));
  int line = -1, column = -1;
  for (int i = 0; i < edit->document()->buffer().lineCount() && line < 0; ++i) {
    const int at = int(edit->document()->buffer().lineText(i).indexOf("count_primes(STATS_LIMIT)"));
    if (at >= 0) {
      line = i;
      column = at + 6;
    }
  }
  ASSERT_GE(line, 0);
  const auto completions = [&] {
    SuggestionPopup::closePopup();
    edit->document()->setCaret(line, column);
    QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
    QStringList words;
    if (!QTest::qWaitFor([] { return SuggestionPopup::isOpen(); }, 15000))
      return words;
    for (int i = 0; i < SuggestionPopup::current()->suggestionsList()->count(); ++i)
      words << SuggestionPopup::current()->suggestionsList()->item(i)->text().trimmed();
    return words;
  };
  const QStringList offered = completions();
  EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [](const QString &w) { return w.startsWith("count_primes("); }))
    << offered.join(' ').toStdString();

  // The project's Properties dialog from the explorer's View > Properties.
  explorer_->tree()->setCurrentItem(explorer_->itemOf(hello_));
  const PropertyClass *inhibit = system_->propertyClass("project_inhibit_indexing");
  ASSERT_NE(inhibit, nullptr);
  bool set = false;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *properties = qobject_cast<PropertyListDialog *>(dialog);
    if (!properties)
      return int(QDialog::Rejected);
    TolmListView *pages = properties->pageTree();
    QTreeWidgetItemIterator it(pages);
    for (; *it && !properties->grid()->rowFor(inhibit); ++it) {
      pages->setCurrentItem(*it);
      properties->groupSelected();
    }
    if (PropertyGridItem *row = properties->grid()->rowFor(inhibit))
      set = row->setValue(row->propertyValue(), "Yes");
    return int(QDialog::Accepted);
  });
  QAction *view = command("ViewProperties");
  ASSERT_NE(view, nullptr);
  window_->updateGUI();
  view->trigger();
  ProjectWindow::setDialogRunner(nullptr);
  ASSERT_TRUE(set);
  EXPECT_EQ(system_->propertyValue(hello_, "project_inhibit_indexing", "Debug"), "Yes");

  EXPECT_EQ(TolmCodeEdit::services().compileArguments(file("main.c")), QStringList());
  const QStringList inhibited = completions();
  EXPECT_TRUE(inhibited.isEmpty()) << inhibited.join(' ').toStdString();
}

// A solution whose project batch-builds configurations offers the Batch
// submenu on its own row too; its Build builds the project's batch
// configurations, not the active one.
TEST_F(ProjectBehaviours, TheSolutionRowsBatchSubmenuBuildsTheProjectsBatchConfigurations)
{
  openSample();
  QTreeWidgetItem *solutionRow = explorer_->itemOf(system_->solution());
  ASSERT_NE(solutionRow, nullptr);
  {
    QMenu menu;
    const QStringList names = contextMenu(solutionRow, menu);
    EXPECT_FALSE(names.contains(">Batch")) << names.join(' ').toStdString();
  }
  system_->setLocalValue(hello_, "batch_build_configurations", "Common", "Release");
  const QString debugElf = system_->outputFileName(hello_, "Debug", true);
  const QString releaseElf = system_->outputFileName(hello_, "Release", true);
  ASSERT_NE(debugElf, releaseElf);
  QMenu menu;
  const QStringList names = contextMenu(solutionRow, menu);
  const int at = int(names.indexOf(">Batch"));
  ASSERT_GE(at, 0) << names.join(' ').toStdString();
  EXPECT_EQ(names.mid(at, 6), (QStringList{">Batch", "BatchBuildBuildSelection", "BatchBuildRebuildSelection",
                                           "BatchBuildCleanSelection", "BatchExportBuildSelection", "<"}));
  QAction *build = nullptr;
  for (QAction *a : menu.actions())
    if (a->menu() && a->text().remove('&') == "Batch")
      for (QAction *b : a->menu()->actions())
        if (b->objectName() == "BatchBuildBuildSelection")
          build = b;
  ASSERT_NE(build, nullptr);
  ASSERT_TRUE(runAndWait(build)) << boxes_.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(releaseElf)) << boxes_.join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(debugElf));
}

// A unity build gives its folder the unity file's name; turning unity
// builds off in Tools > Options takes the name away again, without marking
// the folder changed, and the next build compiles the folder's files one by
// one and links them.
TEST_F(ProjectBehaviours, TurningUnityBuildsOffDropsTheFoldersUnityFileName)
{
  openSample();
  ProjectElement *sources = system_->childFolder(hello_, "Source Files");
  ASSERT_NE(sources, nullptr);
  system_->setLocalValue(sources, "unity_build_file_name", "Common", "unity.c");
  QAction *build = command("BuildBuildProject");
  ASSERT_NE(build, nullptr);
  ASSERT_TRUE(runAndWait(build));
  const QString unity = QFileInfo(solution_).absolutePath() + "/unity.c";
  ASSERT_TRUE(QFileInfo::exists(unity));
  ASSERT_TRUE(ProjectSystem::hasAttribute(sources, "file_name"));
  EXPECT_EQ(QFileInfo(ProjectSystem::attribute(sources, "file_name")).absoluteFilePath(), unity);
  const QString elf = system_->outputFileName(hello_, "Debug", true);
  ASSERT_TRUE(QFileInfo::exists(elf));
  ProjectElement *main = ProjectSystem::findFileChild(sources, "main.c");
  ASSERT_NE(main, nullptr);
  const QString mainObject = system_->outputFileName(main, "Debug", true);
  ASSERT_FALSE(mainObject.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(mainObject));

  system_->clearModified(system_->solution(), true);
  QAction *options = command("ToolOptions");
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(changeInOptionsDialog(options, {{"Environment/Build/Disable Unity Build", "Yes"}}));
  EXPECT_FALSE(ProjectSystem::hasAttribute(sources, "file_name"));
  EXPECT_FALSE(system_->isSolutionModified());

  ASSERT_TRUE(runAndWait(build));
  EXPECT_TRUE(QFileInfo::exists(mainObject)) << mainObject.toStdString();
  ASSERT_TRUE(QFileInfo::exists(elf));
  // The program holds main and the functions of stats.c, as nm lists them.
  QProcess nm;
  nm.start("arm-none-eabi-nm", {elf});
  ASSERT_TRUE(nm.waitForFinished(60000));
  const QString symbols = QString::fromLocal8Bit(nm.readAllStandardOutput());
  EXPECT_TRUE(symbols.contains(QRegularExpression("\\bT main\\b"))) << symbols.toStdString();
  EXPECT_TRUE(symbols.contains(QRegularExpression("\\bT count_primes\\b"))) << symbols.toStdString();
}

// The New Project wizard shows a page for the settings a template leaves
// to the user, after the template page; what is set there is written to
// the new project's "Common" configuration.
TEST_F(ProjectBehaviours, NewProjectShowsTheTemplatesCommonSettingsAndWritesThem)
{
  const QString templates = work_.path() + "/templates.xml";
  {
    QFile f(templates);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE Project_Templates_File>\n"
            "<projects>\n"
            "  <project template_name=\"Settings\" type=\"Executable\" cpu_name=\"Cortex-M3\"\n"
            "           cpu_manufacturer=\"ARM\" board_name=\"Board\" board_manufacturer=\"Maker\"\n"
            "           description=\"Program with chosen settings\">\n"
            "    <property name=\"arm_core_type\" value=\"Cortex-M3\"/>\n"
            "    <property name=\"arm_linker_stack_size\" value=\"512\" choose=\"yes\"/>\n"
            "    <property name=\"c_preprocessor_definitions\"/>\n"
            "    <folder name=\"Source Files\" filter=\"c;h\"/>\n"
            "  </project>\n"
            "  <project template_name=\"Plain\" type=\"Library\" cpu_name=\"Cortex-M3\"\n"
            "           cpu_manufacturer=\"ARM\" board_name=\"Board\" board_manufacturer=\"Maker\"\n"
            "           description=\"Library with nothing to choose\">\n"
            "    <property name=\"arm_core_type\" value=\"Cortex-M3\"/>\n"
            "    <folder name=\"Source Files\" filter=\"c;h\"/>\n"
            "  </project>\n"
            "</projects>\n");
  }
  delete window_;
  window_ = new TolmWindow(&builder_, templates);
  createDockWindows(window_);
  window_->loadGUIConfiguration();
  window_->makeConnections();
  window_->resize(1280, 800);

  const struct
  {
    const char *description, *name;
    bool settings;
  } cases[] = {{"Program with chosen settings", "Chosen", true}, {"Library with nothing to choose", "Plain", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString location = work_.path() + "/" + c.name;
    QStringList rows;
    bool settingsShown = false, written = false;
    QString title, description;
    ProjectWindow::setDialogRunner([&](QDialog *shown) {
      auto *dialog = qobject_cast<NewProjectDialog *>(shown);
      // With the first project's solution loaded the wizard asks where.
      if (dialog && dialog->currentPage() == dialog->wherePage() && dialog->newSolutionButton())
        QTest::mouseClick(dialog->newSolutionButton(), Qt::LeftButton);
      if (!dialog || !dialog->selectTemplate(c.description))
        return int(QDialog::Rejected);
      dialog->nameEdit()->setText(c.name);
      dialog->locationBox()->setText(location);
      QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
      settingsShown = dialog->currentPage() == dialog->propertiesPage();
      title = dialog->titleLabel()->text();
      if (PropertiesChooserDialog *chooser = settingsShown ? dialog->propertiesChooser() : nullptr) {
        dialog->show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(screensDirectory() + "/new_project_settings.png"));
        // The page keeps its least size inside the wizard.
        EXPECT_GE(dialog->propertiesPage()->width(), 500);
        EXPECT_GE(dialog->propertiesPage()->height(), 300);
        PropertyListView *grid = chooser->grid();
        for (QTreeWidgetItemIterator it(grid); *it; ++it)
          if (auto *row = dynamic_cast<PropertyGridItem *>(*it))
            rows << row->propertyValue()->propertyClass()->name() + "=" + row->propertyValue()->propertyValue();
        PropertyGridItem *stack = grid->rowFor(ProjectSystem::instance()->propertyClass("arm_linker_stack_size"));
        PropertyGridItem *defines =
          grid->rowFor(ProjectSystem::instance()->propertyClass("c_preprocessor_definitions"));
        if (stack && defines) {
          grid->setCurrentItem(stack);
          description = chooser->descriptionLabel()->text();
          written = stack->setValue(stack->propertyValue(), "2048") &&
                    defines->setValue(defines->propertyValue(), "CHOSEN=1");
        }
      }
      QTest::mouseClick(dialog->finishButton(), Qt::LeftButton);
      return dialog->result();
    });
    QAction *newProject = command("FileNewProject");
    ASSERT_NE(newProject, nullptr);
    window_->updateGUI();
    newProject->trigger();
    ProjectWindow::setDialogRunner(nullptr);
    const QString solution = location + "/" + c.name + ".kqp";
    ASSERT_TRUE(QFileInfo::exists(solution));
    const QString common = QString("string(/solution/project[@Name='%1']/configuration[@Name='Common']/@%2)");
    if (c.settings) {
      EXPECT_TRUE(settingsShown);
      EXPECT_EQ(title, "Choose common project settings");
      rows.sort();
      EXPECT_EQ(rows, (QStringList{"arm_linker_stack_size=512", "c_preprocessor_definitions="}));
      EXPECT_TRUE(description.startsWith("<b>")) << description.toStdString();
      EXPECT_TRUE(written);
      EXPECT_EQ(xpath(solution, common.arg(c.name, "arm_linker_stack_size")), "2048");
      EXPECT_EQ(xpath(solution, common.arg(c.name, "c_preprocessor_definitions")), "CHOSEN=1");
    } else {
      // Nothing to choose: Next goes past the settings page.
      EXPECT_FALSE(settingsShown);
      EXPECT_NE(title, "Choose common project settings");
      EXPECT_EQ(xpath(solution, common.arg(c.name, "arm_core_type")), "Cortex-M3");
    }
  }
}

// A dynamic folder's row: "Synchronize with Disk" brings its rows in line
// with the directory; "Convert to Regular Folder" keeps the files it shows
// as ordinary rows, and the saved solution holds them, as xmllint reads it,
// in place of the folder's directory settings.
TEST_F(ProjectBehaviours, ADynamicFolderSynchronizesWithTheDiskAndBecomesARegularOne)
{
  const QString dyn = QFileInfo(solution_).absolutePath() + "/dyn";
  ASSERT_TRUE(QDir().mkpath(dyn));
  const auto touch = [&](const char *name) {
    QFile f(dyn + "/" + name);
    return f.open(QIODevice::WriteOnly) && f.write("int x;\n") > 0;
  };
  ASSERT_TRUE(touch("a.c") && touch("b.c") && touch("notes.txt"));
  {
    QFile f(solution_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const QByteArray folder = "    <folder Name=\"Dyn\" path=\"dyn\" filter=\"*.c\" recurse=\"No\" />\n";
    const int at = int(text.indexOf("    <folder Name=\"Source Files\""));
    ASSERT_GT(at, 0);
    text.insert(at, folder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  openSample();
  ProjectElement *folder = system_->childFolder(hello_, "Dyn");
  ASSERT_NE(folder, nullptr);
  const auto rowsOf = [&] {
    QStringList names;
    QTreeWidgetItem *row = explorer_->itemOf(system_->childFolder(hello_, "Dyn"));
    for (int i = 0; row && i < row->childCount(); ++i)
      if (ProjectItem *child = ProjectItem::cast(row->child(i)); child && child->isFile())
        names << child->text(0);
    names.sort();
    return names;
  };
  // What the filter takes of the directory, as QDir lists it.
  const auto onDisk = [&] {
    QStringList names = QDir(dyn).entryList({"*.c"}, QDir::Files, QDir::Name);
    names.sort();
    return names;
  };
  EXPECT_EQ(rowsOf(), onDisk());
  const auto runEntry = [&](const char *text) {
    QMenu menu;
    const QStringList names = contextMenu(explorer_->itemOf(system_->childFolder(hello_, "Dyn")), menu);
    for (QAction *a : menu.actions())
      if (a->text() == QString::fromLatin1(text) && a->isEnabled()) {
        a->trigger();
        return true;
      }
    ADD_FAILURE() << text << " not in " << names.join(' ').toStdString();
    return false;
  };
  ASSERT_TRUE(touch("c.c"));
  ASSERT_TRUE(QFile::remove(dyn + "/a.c"));
  ASSERT_TRUE(runEntry("&Synchronize with Disk"));
  EXPECT_EQ(rowsOf(), onDisk());
  EXPECT_EQ(rowsOf(), (QStringList{"b.c", "c.c"}));

  ASSERT_TRUE(runEntry("&Convert to Regular Folder"));
  folder = system_->childFolder(hello_, "Dyn");
  ASSERT_NE(folder, nullptr);
  EXPECT_FALSE(ProjectSystem::hasAttribute(folder, "path"));
  EXPECT_TRUE(system_->isSolutionModified());
  // A regular folder no longer follows the directory.
  ASSERT_TRUE(touch("d.c"));
  {
    QMenu menu;
    const QStringList names = contextMenu(explorer_->itemOf(folder), menu);
    const QList<QAction *> actions = menu.actions();
    EXPECT_FALSE(std::any_of(actions.begin(), actions.end(),
                             [](QAction *a) { return a->text() == "&Synchronize with Disk"; }))
      << names.join(' ').toStdString();
  }
  EXPECT_EQ(rowsOf(), (QStringList{"b.c", "c.c"}));
  QAction *saveAll = command("FileSaveAll");
  ASSERT_NE(saveAll, nullptr);
  window_->updateGUI();
  saveAll->trigger();
  EXPECT_EQ(xpath(solution_, "count(/solution/project[@Name='hello']/folder[@Name='Dyn']/@path)"), "0");
  QProcess p;
  p.start("xmllint", {"--xpath", "/solution/project[@Name='hello']/folder[@Name='Dyn']/file/@file_name", solution_});
  ASSERT_TRUE(p.waitForFinished(30000));
  QStringList saved;
  const QRegularExpression attribute(R"re(file_name="([^"]*)")re");
  for (auto it = attribute.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();)
    saved << QFileInfo(it.next().captured(1)).fileName();
  saved.sort();
  EXPECT_EQ(saved, (QStringList{"b.c", "c.c"}));
}

// The solution and project rows name them between the punctuation
// provider's quotation marks; with "Color Nodes" set in Tools > Options the
// solution's and folders' names are drawn blue (0, 0, 160) and the
// projects' dark red (160, 0, 0), and without it in neither colour.
TEST_F(ProjectBehaviours, TheRowsLabelsAndColoursFollowThePunctuationAndColorNodes)
{
  const bool typographic = PunctuationProvider::global().typographic();
  struct Restore
  {
    bool was;
    ~Restore() { PunctuationProvider::global().setTypographic(was); }
  } restore{typographic};
  PunctuationProvider::global().setTypographic(true);
  openSample();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  explorer_->showWindow();
  QTreeWidgetItem *solutionRow = explorer_->itemOf(system_->solution());
  QTreeWidgetItem *projectRow = explorer_->itemOf(hello_);
  QTreeWidgetItem *folderRow = explorer_->itemOf(system_->childFolder(hello_, "Source Files"));
  ASSERT_TRUE(solutionRow && projectRow && folderRow);
  EXPECT_EQ(solutionRow->text(0), QString("Solution \u2018hello\u2019"));
  EXPECT_EQ(projectRow->text(0), QString("Project \u2018hello\u2019"));
  explorer_->tree()->clearSelection();
  explorer_->tree()->setCurrentItem(nullptr);

  // Whether a row's text is drawn with pixels of exactly that colour.
  const auto drawnIn = [&](QTreeWidgetItem *row, const QColor &colour) {
    QTreeWidget *tree = explorer_->tree();
    tree->scrollToItem(row);
    QApplication::processEvents();
    const QRect rect = tree->visualItemRect(row);
    const QImage image = tree->viewport()->grab(rect).toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).rgb() == colour.rgb())
          return true;
    return false;
  };
  const QColor blue(0, 0, 160), red(160, 0, 0);
  QAction *options = command("ToolOptions");
  ASSERT_NE(options, nullptr);
  for (const char *setting : {"Yes", "No"}) {
    SCOPED_TRACE(setting);
    ASSERT_TRUE(changeInOptionsDialog(options, {{"Environment/Project Explorer/Color Nodes", setting}}));
    const bool on = QString(setting) == "Yes";
    EXPECT_EQ(drawnIn(solutionRow, blue), on);
    EXPECT_EQ(drawnIn(folderRow, blue), on);
    EXPECT_EQ(drawnIn(projectRow, red), on);
    EXPECT_FALSE(drawnIn(projectRow, blue));
  }
}

// The ARM link step writes its linker script again when a property group of
// the project (the target device, say) was chosen anew since the script was
// written, as for a changed memory-map property; otherwise it keeps it.
TEST_F(ProjectBehaviours, APropertyGroupChangeRegeneratesTheLinkerScript)
{
  const QString groups = work_.path() + "/groups.xml";
  {
    QFile f(groups);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<propertyGroups>\n"
            "  <group name=\"Target\" default=\"First\">\n"
            "    <groupEntry name=\"First\"/>\n"
            "    <groupEntry name=\"Second\"/>\n"
            "  </group>\n"
            "</propertyGroups>\n");
  }
  openSample();
  system_->setLocalValue(hello_, "property_groups_file_path", "Common", groups);
  // Every line of the build log, groups and their rows.
  const auto logLines = [&] {
    QStringList lines;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
      if (auto *item = dynamic_cast<BuildLogItem *>(row))
        lines << item->message();
      for (int i = 0; i < row->childCount(); ++i)
        walk(row->child(i));
    };
    for (BuildLogItem *row : window_->buildLog()->topLevelItems())
      walk(row);
    return lines;
  };
  const auto generated = [&] {
    const QStringList lines = logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString &l) { return l.startsWith("Generating linker script"); });
  };
  QAction *build = command("BuildBuildProject");
  ASSERT_NE(build, nullptr);
  window_->buildLog()->clear();
  ASSERT_TRUE(runAndWait(build));
  ASSERT_TRUE(QFileInfo::exists(system_->outputFileName(hello_, "Debug", true))) << logLines().join('\n').toStdString();
  EXPECT_TRUE(generated()) << logLines().join('\n').toStdString();
  window_->buildLog()->clear();
  ASSERT_TRUE(runAndWait(build));
  EXPECT_FALSE(generated()) << logLines().join('\n').toStdString();

  // The group chosen anew in the project's Properties dialog.
  auto *standard = dynamic_cast<StandardProjectSystem *>(system_);
  ASSERT_NE(standard, nullptr);
  PropertyValueGroupClass *target = standard->propertyGroup(hello_, "Debug", "Target");
  ASSERT_NE(target, nullptr);
  // The script's time and the change's differ by more than the clock's grain.
  QTest::qWait(1100);
  explorer_->tree()->setCurrentItem(explorer_->itemOf(hello_));
  bool set = false;
  ProjectWindow::setDialogRunner([&](QDialog *dialog) {
    auto *properties = qobject_cast<PropertyListDialog *>(dialog);
    if (!properties)
      return int(QDialog::Rejected);
    TolmListView *pages = properties->pageTree();
    for (QTreeWidgetItemIterator it(pages); *it && !properties->grid()->rowFor(target); ++it) {
      pages->setCurrentItem(*it);
      properties->groupSelected();
    }
    if (PropertyGridItem *row = properties->grid()->rowFor(target))
      set = row->setValue(row->propertyValue(), "Second");
    return int(QDialog::Accepted);
  });
  QAction *view = command("ViewProperties");
  ASSERT_NE(view, nullptr);
  window_->updateGUI();
  view->trigger();
  ProjectWindow::setDialogRunner(nullptr);
  ASSERT_TRUE(set);
  window_->buildLog()->clear();
  ASSERT_TRUE(runAndWait(build));
  EXPECT_TRUE(generated()) << logLines().join('\n').toStdString();
}

// "Count Projects", "Count Files" and "Show Modified Properties" set in
// Tools > Options give the solution and folder rows their badges: the
// counts xmllint finds in the solution file, and a folder with settings of
// its own says so after its count.
TEST_F(ProjectBehaviours, TheCountAndModifiedBadgesFollowTheirOptions)
{
  openSample();
  const int projects = xpath(solution_, "count(/solution/project)").toInt();
  const int files = xpath(solution_, "count(/solution/project[@Name='hello']/folder[@Name='Source Files']/file)").toInt();
  ASSERT_GT(projects, 1);
  ASSERT_GT(files, 1);
  ProjectElement *sources = system_->childFolder(hello_, "Source Files");
  ASSERT_NE(sources, nullptr);
  system_->setLocalValue(sources, "build_always_rebuild", "Common", "Yes");
  auto *solutionRow = ProjectItem::cast(explorer_->itemOf(system_->solution()));
  auto *folderRow = ProjectItem::cast(explorer_->itemOf(sources));
  auto *otherFolder = ProjectItem::cast(explorer_->itemOf(system_->childFolder(hello_, "System Files")));
  ASSERT_TRUE(solutionRow && folderRow && otherFolder);
  QAction *options = command("ToolOptions");
  ASSERT_NE(options, nullptr);
  const struct
  {
    const char *value;
    QString solution, folder, other;
  } cases[] = {
    {"Yes", QString("%1 projects").arg(projects), QString("%1 files, modified properties").arg(files),
     QString("%1 files").arg(xpath(solution_, "count(/solution/project[@Name='hello']/folder[@Name='System Files']/file)"))},
    {"No", QString(), QString(), QString()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(changeInOptionsDialog(options, {{"Environment/Project Explorer/Count Projects", c.value},
                                                {"Environment/Project Explorer/Count Files", c.value},
                                                {"Environment/Project Explorer/Show Modified Properties", c.value}}));
    EXPECT_EQ(solutionRow->badgeText(), c.solution);
    EXPECT_EQ(folderRow->badgeText(), c.folder);
    EXPECT_EQ(otherFolder->badgeText(), c.other);
    // The badge is drawn only when there is a text.
    EXPECT_EQ(solutionRow->badgePixmap(0, 0).isNull(), c.solution.isEmpty());
  }
}

// A solution whose projects name no template: opening it asks for one in
// the template chooser, the rows the templates' names with their
// descriptions, narrowed by the search text; the choice made for all
// projects expands each of them.  Cancelled, the solution does not load and
// the build log says why in its red "Project load failed" group.
class TemplatedSolution : public ProjectBehaviours
{
protected:
  void SetUp() override
  {
    ProjectBehaviours::SetUp();
    delete window_;
    window_ = new TolmWindow(&builder_, templates_);
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    window_->makeConnections();
    window_->resize(1280, 800);
    templated_ = work_.path() + "/templated/templated.kqp";
    QDir().mkpath(QFileInfo(templated_).absolutePath());
    QFile f(templated_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE Sarnel_Project_File>\n"
            "<solution Name=\"templated\" target=\"8\" version=\"2\">\n"
            "  <project Name=\"App\" template_name=\"\" template_configurations=\"Debug;Release\"/>\n"
            "  <project Name=\"Tools\" template_name=\"\"/>\n"
            "</solution>\n");
    typographic_ = PunctuationProvider::global().typographic();
    PunctuationProvider::global().setTypographic(true);
  }
  void TearDown() override
  {
    PunctuationProvider::global().setTypographic(typographic_);
    ProjectBehaviours::TearDown();
  }
  // The chooser's rows as shown.
  static QStringList rows(TemplateChooserDialog *dialog)
  {
    QStringList texts;
    TolmListBox *list = dialog->chooser()->list();
    for (int i = 0; i < list->count(); ++i)
      if (auto *row = dynamic_cast<MatchListBoxItem *>(list->item(i)))
        texts << row->match().text;
    return texts;
  }

  const QString templates_ = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/project_templates.xml");
  QString templated_;
  bool typographic_ = false;
};

TEST_F(TemplatedSolution, AProjectWithoutTemplateIsGivenTheOneChosen)
{
  // The templates by name, as xmllint reads the file.
  const int count = xpath(templates_, "count(/projects/project)").toInt();
  ASSERT_GE(count, 2);
  QMap<QString, QString> descriptions, types;
  for (int i = 1; i <= count; ++i) {
    const QString name = xpath(templates_, QString("string(/projects/project[%1]/@template_name)").arg(i));
    descriptions[name] = xpath(templates_, QString("string(/projects/project[%1]/@description)").arg(i));
    types[name] = xpath(templates_, QString("string(/projects/project[%1]/@type)").arg(i));
  }
  QStringList all;
  for (auto it = descriptions.begin(); it != descriptions.end(); ++it)
    all << it.key() + QString(" \u2014 ") + it.value();
  // A word only the library's description holds.
  const QString library = "Cortex_M_Library";
  ASSERT_TRUE(descriptions.contains(library));
  const QString word = descriptions[library].section(' ', -1);
  QStringList narrowed;
  for (auto it = descriptions.begin(); it != descriptions.end(); ++it)
    if (it.key().contains(word, Qt::CaseInsensitive) || it.value().contains(word, Qt::CaseInsensitive))
      narrowed << it.key() + QString(" \u2014 ") + it.value();
  ASSERT_EQ(narrowed.size(), 1);
  ASSERT_LT(narrowed.size(), all.size());

  int asked = 0;
  QStringList shown, found;
  QString title, label, checkText;
  QSize size;
  ProjectWindow::setDialogRunner([&](QDialog *d) {
    auto *dialog = qobject_cast<TemplateChooserDialog *>(d);
    if (!dialog)
      return int(QDialog::Rejected);
    ++asked;
    dialog->show();
    title = dialog->windowTitle();
    label = dialog->label()->text();
    size = dialog->size();
    shown = rows(dialog);
    checkText = dialog->allProjectsBox()->text();
    QTest::keyClicks(dialog->chooser()->lineEdit(), word.toUpper());
    found = rows(dialog);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(screensDirectory() + "/project_template_chooser.png"));
    dialog->allProjectsBox()->setChecked(true);
    QTest::keyClick(dialog->chooser()->lineEdit(), Qt::Key_Return);
    return dialog->result();
  });
  ASSERT_TRUE(window_->openSolution(templated_)) << boxes_.join('\n').toStdString();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(title, "Project Template Chooser");
  EXPECT_EQ(label, "Select a template for the project 'App'");
  EXPECT_GE(size.width(), 600);
  EXPECT_GE(size.height(), 400);
  EXPECT_EQ(shown, all);
  EXPECT_EQ(found, narrowed);
  EXPECT_EQ(checkText, "&Use template for all projects in the solution");
  ProjectSystem *system = ProjectSystem::instance();
  for (const char *name : {"App", "Tools"}) {
    ProjectElement *project = ProjectSystem::findProject(system->solution(), name);
    ASSERT_NE(project, nullptr) << name;
    EXPECT_EQ(system->propertyValue(project, "project_type", "Common"), types[library])
      << name;
    EXPECT_NE(system->childFolder(project, "Source Files"), nullptr) << name;
  }
  EXPECT_FALSE(system->isSolutionModified());
}

TEST_F(TemplatedSolution, ACancelledChoiceFailsTheLoadIntoTheBuildLog)
{
  int asked = 0;
  ProjectWindow::setDialogRunner([&](QDialog *d) {
    if (qobject_cast<TemplateChooserDialog *>(d))
      ++asked;
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(window_->openSolution(templated_));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window_->isSolutionLoaded());
  ASSERT_EQ(boxes_.size(), 1) << boxes_.join('\n').toStdString();
  EXPECT_TRUE(boxes_.first().contains("no template for project")) << boxes_.first().toStdString();
  const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first()->message(), "Project load failed");
  ASSERT_EQ(rows.first()->childCount(), 1);
  auto *line = dynamic_cast<BuildLogItem *>(rows.first()->child(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->message(), "Reported error: no template for project App");
  ASSERT_NE(rows.first()->gradient(), nullptr);
  EXPECT_EQ(rows.first()->gradient()->fill(), int(TolmLinearGradient::SolidRed));
}

} // namespace
