// The project property editors, the macros dialog and the explorer's
// commands around them, on the shipped example solution copied to a
// temporary directory: the configuration lists, the filter and dynamic
// folder editors, the dependency editor's order, drag and drop, copying
// and importing files.  Edits are checked in the saved solution file
// (xmllint, read again) and, where the build depends on them, by building
// it with the installed zephbuild.

#include "ARMProjectSystem.h"
#include "BatchBuildConfigurationsEditor.h"
#include "DynamicFolderEditor.h"
#include "DynamicFolderPropertyValue.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileSelectorComboBox.h"
#include "FileUtilities.h"
#include "FilterEditor.h"
#include "GuiTestSupport.h"
#include "InheritedConfigurationEditor.h"
#include "MacroDialog.h"
#include "NodePropertyValues.h"
#include "PaletteStrip.h"
#include "ConfigurationSelector.h"
#include "ProjectSelector.h"
#include "SearchBox.h"
#include "TolmListBox.h"
#include "PropertyValueList.h"
#include "ProjectDependencyEditor.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectPropertyRows.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "PropertyEditing.h"
#include "PropertyListDialog.h"
#include "PropertyWindowServices.h"
#include "SystemMacros.h"
#include "TextHelpers.h"
#include "TolmDialog.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"

#include <QBrush>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Root of the installed tree, taken from a macro set at compile time. The tests run zephbuild from
// its bin directory, point the TolmDir and TargetsDir macros at it, and compare imported files
// with its contents.
const QString install = QStringLiteral(MORVALEN_INSTALL_TREE);

// A file that cannot be opened gives a null string, in which contains() finds no text. A check
// that some text is absent would pass on that string, so the tests pair such a check with one for
// text that must be present.
QString readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct ToolRun
{
  // Stays -1 unless the program ended normally, so comparing with 0 also fails for a program that
  // did not start, crashed or ran too long.
  int status = -1;
  QString output;
};

// Runs a program to its end and returns its exit code with everything it printed. The call blocks
// and handles no window events meanwhile. If the wait of two minutes runs out, the QProcess
// destructor kills the program on return.
ToolRun runTool(const QString &program, const QStringList &arguments, const QString &directory)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  // Error output goes into the same stream as standard output, so the messages of a failed build
  // or xmllint appear in the text the assertions print.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  ToolRun r;
  // waitForFinished() also returns false when the program could not be started; both cases return
  // the initial status of -1 and no output.
  if (!p.waitForFinished(120000))
    return r;
  // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.output = QString::fromLocal8Bit(p.readAll());
  return r;
}

// Answers message boxes with a button and keeps their headings and texts.
class Answering
{
public:
  // The callback holds a pointer to this object, so the object must stay where it was built while
  // it is installed. setAnswerer() hands back the callback it replaced, which is kept for the
  // destructor. Each box is answered with the same code, and its text is noted first.
  explicit Answering(int code)
  {
    previous = TolmMessageBox::setAnswerer([this, code](TolmMessageBox &box) {
      texts.append(box.text());
      return code;
    });
  }
  // Puts back the earlier callback at the end of the scope, also when an ASSERT leaves the test
  // early. Nested objects unwind in reverse order, so each restores the one it replaced.
  ~Answering() { TolmMessageBox::setAnswerer(previous); }
  QStringList texts;
  TolmMessageBox::Answerer previous;
};

// Finds the first direct child whose first column equals the text exactly. A null parent gives
// null, so lookups can be chained: a missing project row makes the folder and file lookups below
// it null too, and the test fails at its own assertion instead of crashing here.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
  for (int i = 0; parent && i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text)
      return parent->child(i);
  return nullptr;
}

// Lists the direct children in the order the tree shows them, which lets a test check contents and
// sorting at once. A null parent gives an empty list.
QStringList childTexts(QTreeWidgetItem *parent)
{
  QStringList texts;
  for (int i = 0; parent && i < parent->childCount(); ++i)
    texts << parent->child(i)->text(0);
  return texts;
}

// Reads the check marks of the top-level rows in list order. A row of another item class has no
// check mark to read and is passed over.
QStringList checkedTexts(TolmListView *list)
{
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (auto *row = dynamic_cast<TolmListViewItem *>(list->topLevelItem(i)); row && row->isChecked())
      texts << row->text(0);
  return texts;
}

// The configurations named in zephbuild's "... from project 'P' in
// configuration 'C'" lines, in order of first appearance.
QStringList builtConfigurations(const QString &output, const QString &project)
{
  QStringList found;
  // The name goes into the pattern unescaped, so it must hold no characters special to regular
  // expressions. The quote after it keeps similar names apart: asking for hello does not match
  // lines about 'hello_debugio'.
  const QRegularExpression line(QStringLiteral("from project '%1' in configuration '([^']+)'").arg(project));
  for (auto it = line.globalMatch(output); it.hasNext();) {
    const QString c = it.next().captured(1);
    // Several lines of the output can name the same configuration, so a name is kept the first
    // time only. Lines for Debug, Debug, Release give Debug, Release.
    if (!found.contains(c))
      found << c;
  }
  return found;
}

// Gives every test its own copy of the example solution, opened in an explorer window, with hello
// and debugio pointing at its two projects. The window works on the project system made before it,
// and the macros are process-wide, so TearDown has to undo both in the right order.
class ProjectEditorsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    // The assertions in here are fatal: gtest skips the test body when SetUp fails fatally, so the
    // tests can use the window and both project pointers without checking them again.
    ASSERT_TRUE(directory.isValid());
    solutionFile = directory.path() + "/hello/hello.kqp";
    // cp -r into the existing temporary directory makes a hello directory below it, which is where
    // solutionFile already points. The tests change and build this copy, never the shipped sample.
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_SAMPLES "/hello"), directory.path()}), 0);
    system = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    // SystemMacros is one object shared by the process, so the current values are read by
    // expanding the macros and kept for TearDown. The new values are set before the solution is
    // opened.
    before = SystemMacros::instance()->expandMacros(SystemMacros::MacroMap(), "$(TolmDir)");
    targetsBefore = SystemMacros::instance()->expandMacros(SystemMacros::MacroMap(), "$(TargetsDir)");
    SystemMacros::instance()->setMacro("TolmDir", install);
    SystemMacros::instance()->setMacro("TargetsDir", install + "/targets");
    window = std::make_unique<ProjectWindow>();
    window->resize(320, 560);
    // openSolutionFile() gets a local copy, so solutionFile keeps naming the file whatever the
    // call does to its argument.
    QString path = solutionFile;
    ASSERT_TRUE(window->openSolutionFile(path));
    // These are plain pointers to nodes of the open solution. A test that opens the solution again
    // has to look its project up again, as the batch build test does.
    hello = ProjectSystem::findProject(system->solution(), "hello");
    debugio = ProjectSystem::findProject(system->solution(), "hello_debugio");
    ASSERT_NE(hello, nullptr);
    ASSERT_NE(debugio, nullptr);
  }
  void TearDown() override
  {
    // The runner is static and outlives the test. A test stopped by an ASSERT may not reach its
    // own reset, and the callback left behind would refer to local variables that are gone.
    ProjectWindow::setDialogRunner(nullptr);
    // The window goes first because its rows refer to nodes of the project system, which is
    // destroyed last.
    window.reset();
    SystemMacros::instance()->setMacro("TolmDir", before);
    SystemMacros::instance()->setMacro("TargetsDir", targetsBefore);
    system.reset();
  }
  QTreeWidgetItem *solutionRow() { return window->tree()->topLevelItem(0); }
  // Looks the row up by its displayed text, so hello is found as "Project 'hello'". The lookup is
  // repeated on every call and keeps no pointer, which matters once a command has rebuilt rows.
  QTreeWidgetItem *projectRow(const QString &name = "hello")
  {
    return childNamed(solutionRow(), "Project '" + name + "'");
  }
  // Finds a folder directly below the project row; nested folders are not searched. The tests call
  // it again after commands that may replace rows, instead of keeping an old item.
  ProjectItem *folderItem(const QString &name, const QString &project = "hello")
  {
    return ProjectItem::cast(childNamed(projectRow(project), name));
  }
  // Saves the solution, checks it with xmllint and reads it again into a
  // second project system; returns the attribute of the named node.
  void saveAndCheck()
  {
    // An ASSERT in a helper returns from the helper alone: the calling test goes on, marked as
    // failed. With --noout xmllint checks only that the file is well-formed XML, so the tests look
    // for the expected attributes themselves.
    ASSERT_TRUE(window->save());
    const ToolRun lint = runTool("xmllint", {"--noout", solutionFile}, directory.path());
    ASSERT_EQ(lint.status, 0) << lint.output.toStdString();
  }
  // Runs in the project directory, so the arguments can name the solution simply as hello.kqp.
  // zephbuild reads the file on disk, so changes made in the window have to be saved first.
  ToolRun zephbuild(const QStringList &arguments)
  {
    return runTool(install + "/bin/zephbuild", arguments, directory.path() + "/hello");
  }

  // The directory and all build output in it are deleted by its destructor, after TearDown has
  // closed the window and the project system.
  QTemporaryDir directory;
  QString solutionFile, before, targetsBefore;
  std::unique_ptr<ARMProjectSystem> system;
  std::unique_ptr<ProjectWindow> window;
  ProjectElement *hello = nullptr, *debugio = nullptr;
};

TEST_F(ProjectEditorsTest, TheExplorerInstallsAnEditorForEachProjectProperty)
{
  struct Case
  {
    QString name, shortDescription, editorClass;
  };
  // One row per property: its name, a short description where that decides the editor, and the
  // class name expected. The two filter rows share a name and differ in the description. The last
  // row expects no editor at all, given as an empty class name.
  const Case cases[] = {
    {"project_dependencies", "", "ProjectDependencyEditor"},
    {"batch_build_configurations", "", "BatchBuildConfigurationsEditor"},
    {"inherited_configurations", "", "InheritedConfigurationEditor"},
    {"path", "", "DynamicFolderEditor"},
    {"recurse", "", "DynamicFolderEditor"},
    {"exclude", "", "DynamicFolderEditor"},
    {"filter", "Dynamic Folder Filter", "FilterEditor"},
    {"filter", "Filter", "FilterEditor"},
    {"project_type", "", ""},
  };
  for (const Case &c : cases) {
    PropertyClass folderFilter(c.name, PropertyClass::StringList);
    folderFilter.setShortDescription(c.shortDescription);
    // A row without a short description uses the class registered in the project system; a row
    // with one uses the class built above. So "path" tests the registered class and "Dynamic
    // Folder Filter" the local one.
    const PropertyClass *propertyClass =
        c.shortDescription.isEmpty() ? system->propertyClass(c.name) : &folderFilter;
    ASSERT_NE(propertyClass, nullptr) << c.name.toStdString();
    // The caller owns the editor that is returned, and null is a valid answer, so it is held in a
    // unique_ptr and tested before its class name is read.
    std::unique_ptr<PropertyEditor> editor(PropertyWindowServices::propertyEditorFor(propertyClass, nullptr));
    EXPECT_EQ(editor ? QString::fromLatin1(editor->metaObject()->className()) : QString(), c.editorClass)
        << c.name.toStdString() << " " << c.shortDescription.toStdString();
  }
}

TEST_F(ProjectEditorsTest, InheritedConfigurationsListThePrivateOnesInNameOrder)
{
  const PropertyClass *inherited = system->propertyClass("inherited_configurations");
  ASSERT_NE(inherited, nullptr);
  // No private configuration: "(None)", disabled, and an empty value.
  {
    ProjectPropertyValue value(inherited, "Debug", system->solution());
    InheritedConfigurationEditor editor;
    editor.load(&value);
    EXPECT_EQ(editor.rowTexts(), QStringList{"(None)"});
    EXPECT_TRUE(editor.configurationList()->topLevelItem(0)->isDisabled());
    // The "(None)" row is a placeholder. A double-click on it must not check it, or its text could
    // end up in the stored value.
    editor.doubleClicked(editor.configurationList()->topLevelItem(0));
    EXPECT_EQ(editor.result(true), "");
  }
  for (const char *name : {"RAM", "Flash", "THUMB"}) {
    // The three are created in the order RAM, Flash, THUMB and marked hidden, which makes them
    // private. The editor has to show them as Flash, RAM, THUMB, so creation order cannot pass for
    // name order.
    ProjectElement *c = system->newConfiguration(system->solution(), name);
    ProjectSystem::setAttribute(c, "hidden", "Yes");
  }
  system->setInheritedConfigurations(system->solution(), "Debug", {"THUMB"});
  ProjectPropertyValue value(inherited, "Debug", system->solution());
  // Read through the value object, which must show what was set directly on the project system.
  // Both ways lead to the same stored property.
  EXPECT_EQ(value.propertyValue(), "THUMB");
  InheritedConfigurationEditor editor;
  editor.load(&value);
  EXPECT_EQ(editor.windowTitle(), "Inherited Configurations");
  EXPECT_EQ(editor.rowTexts(), (QStringList{"Flash", "RAM", "THUMB"}));
  EXPECT_EQ(checkedTexts(editor.configurationList()), QStringList{"THUMB"});
  // Double-click and Space toggle; the result follows the list order.
  editor.doubleClicked(editor.configurationList()->topLevelItem(0));
  // Starting from THUMB checked, the double-click has checked Flash. Space on row 2 now unchecks
  // THUMB and Space on row 1 checks RAM, which leaves "Flash;RAM". Space acts on the current row,
  // so that is set before each key.
  editor.configurationList()->setCurrentItem(editor.configurationList()->topLevelItem(2));
  QTest::keyClick(editor.configurationList(), Qt::Key_Space);
  editor.configurationList()->setCurrentItem(editor.configurationList()->topLevelItem(1));
  QTest::keyClick(editor.configurationList(), Qt::Key_Space);
  EXPECT_EQ(editor.result(true), "Flash;RAM");
  // result(false) is the answer for a cancelled dialog: the value as it was loaded, untouched by
  // the toggles above.
  EXPECT_EQ(editor.result(false), "THUMB");
  editor.resize(500, 380);
  editor.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(editor.grab().save(screensDirectory() + "/inherited_configurations.png"));
  // Stored: the solution's configuration combines them, in the file too.
  value.setPropertyValue(editor.result(true));
  EXPECT_EQ(ProjectSystem::inheritedConfigurations(system->solution(), "Debug"), (QStringList{"Flash", "RAM"}));
  saveAndCheck();
  // [^>]* cannot cross the end of a tag, so the name and the inherited list must belong to the
  // same configuration element. The pattern also needs Name to come before
  // inherited_configurations in it.
  EXPECT_TRUE(readFile(solutionFile).contains(QRegularExpression(
      R"(<configuration[^>]*Name="Debug"[^>]*inherited_configurations="Flash;RAM")")))
      << readFile(solutionFile).toStdString();
}

TEST_F(ProjectEditorsTest, BatchBuildConfigurationsAreWhatZephbuildBuildsInABatch)
{
  const PropertyClass *batch = system->propertyClass("batch_build_configurations");
  ASSERT_NE(batch, nullptr);
  ProjectPropertyValue value(batch, "Common", hello);
  BatchBuildConfigurationsEditor editor;
  editor.load(&value);
  EXPECT_EQ(editor.windowTitle(), "Batch Build Configurations");
  // The public configurations, none checked yet.
  EXPECT_EQ(editor.rowTexts(), (QStringList{"Debug", "DebugIO", "Release"}));
  EXPECT_TRUE(checkedTexts(editor.configurationList()).isEmpty());
  // Release is checked before Debug, yet the result is "Debug;Release": the order comes from the
  // list, not from the clicks.
  editor.doubleClicked(editor.configurationList()->topLevelItem(2));
  editor.doubleClicked(editor.configurationList()->topLevelItem(0));
  EXPECT_EQ(editor.result(true), "Debug;Release");
  editor.resize(500, 380);
  editor.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(editor.grab().save(screensDirectory() + "/batch_build_configurations.png"));
  value.setPropertyValue(editor.result(true));
  // The project's menu gains the Batch popup.
  const QStringList entries = window->contextMenuEntries(ProjectItem::cast(projectRow()));
  // In the flat list of entries ">" opens a submenu and "<" closes it. The five entries after the
  // opening one are therefore the four batch commands and the closing mark. A missing submenu
  // gives -1, which the assertion stops before it is used as a position.
  const int at = int(entries.indexOf(">Batc&h"));
  ASSERT_GE(at, 0) << entries.join(", ").toStdString();
  EXPECT_EQ(entries.mid(at + 1, 5), (QStringList{"BatchBuildBuildSelection", "BatchBuildRebuildSelection",
                                                 "BatchBuildCleanSelection", "BatchExportBuildSelection", "<"}));
  // hello_debugio has no batch configurations set, so it gets no batch entries. This shows that
  // the submenu depends on the project's own value.
  EXPECT_TRUE(window->batchMenuEntries(ProjectItem::cast(projectRow("hello_debugio"))).isEmpty());
  saveAndCheck();
  // Read again, the list shows the same two checked.
  QString path = solutionFile;
  // Opening the file again replaces the solution, so the value read next comes from disk. The old
  // hello pointer must not be used after this call; it is looked up again below.
  ASSERT_TRUE(window->openSolutionFile(path));
  hello = ProjectSystem::findProject(system->solution(), "hello");
  ProjectPropertyValue again(batch, "Common", hello);
  BatchBuildConfigurationsEditor reread;
  reread.load(&again);
  EXPECT_EQ(checkedTexts(reread.configurationList()), (QStringList{"Debug", "Release"}));
  // A batch build builds the project in exactly those two.
  const ToolRun built = zephbuild({"-batch", "-config", "Debug", "-project", "hello", "hello.kqp"});
  ASSERT_EQ(built.status, 0) << built.output.toStdString();
  EXPECT_EQ(builtConfigurations(built.output, "hello"), (QStringList{"Debug", "Release"})) << built.output.toStdString();
  EXPECT_TRUE(QFileInfo::exists(directory.path() + "/hello/hello Debug/hello.elf"));
  EXPECT_TRUE(QFileInfo::exists(directory.path() + "/hello/hello Release/hello.elf"));
  EXPECT_FALSE(QFileInfo::exists(directory.path() + "/hello/hello DebugIO"));
}

TEST_F(ProjectEditorsTest, DependencyOrderIsTheBuildOrderAndUnknownNamesAreDropped)
{
  const PropertyClass *dependencies = system->propertyClass("project_dependencies");
  ProjectElement *third = system->newProject(system->solution(), "lib", directory.path() + "/hello", "Library");
  ASSERT_NE(third, nullptr);
  // "gone" names no project of the solution. Of the three entries the editor must keep lib and
  // hello in this order and drop the one between them.
  system->setPropertyValue(debugio, dependencies, "Common", "lib;gone;hello");
  ProjectPropertyValue value(dependencies, "Common", debugio);
  ProjectDependencyEditor editor;
  editor.load(&value);
  TolmListView *list = editor.dependencyList();
  // The solution now has three projects, but two rows are expected: hello_debugio is the project
  // being edited and is not offered as a dependency of itself.
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "lib");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "hello");
  EXPECT_EQ(editor.result(true), "lib;hello");
  // Nothing moves past the ends; Alt+Up moves the current row.
  list->setCurrentItem(list->topLevelItem(0));
  // Row 0 has nothing above it, so the order must stay. The same is checked below with
  // buildLater() on the last row.
  editor.buildEarlier();
  EXPECT_EQ(editor.result(true), "lib;hello");
  list->setCurrentItem(list->topLevelItem(1));
  editor.buildLater();
  EXPECT_EQ(editor.result(true), "lib;hello");
  // The current row is still hello at index 1, because the move down had no effect. Alt+Up puts it
  // above lib and the result becomes "hello;lib".
  QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(editor.result(true), "hello;lib");
  // Unchecking lib by Space leaves hello alone.
  list->setCurrentItem(list->topLevelItem(1));
  // After the move lib is at index 1. Unchecking it takes it out of the result, although its row
  // stays in the list.
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(editor.result(true), "hello");
  value.setPropertyValue(editor.result(true));
  ProjectSystem::setAttribute(ProjectSystem::configurationNode(debugio, "Common"), "build_exclude_from_build", "No");
  // lib served only to test the order. It is removed before saving, so that the solution zephbuild
  // reads holds the two original projects again.
  system->removeNode(third, true);
  saveAndCheck();
  EXPECT_TRUE(readFile(solutionFile).contains(QStringLiteral("project_dependencies=\"hello\"")));
  // hello is built, to its link, before anything of hello_debugio.
  const ToolRun built = zephbuild({"-config", "Debug", "-project", "hello_debugio", "hello.kqp"});
  ASSERT_EQ(built.status, 0) << built.output.toStdString();
  // Compares positions in the build output: the line linking hello must come before the first line
  // that mentions hello_debugio. Both searches give -1 when nothing is found, hence the two
  // assertions before the comparison.
  const int helloLink = int(built.output.indexOf("Linking hello.elf from project 'hello'"));
  const int firstDebugio = int(built.output.indexOf("from project 'hello_debugio'"));
  ASSERT_GE(helloLink, 0) << built.output.toStdString();
  ASSERT_GE(firstDebugio, 0) << built.output.toStdString();
  EXPECT_LT(helloLink, firstDebugio) << built.output.toStdString();
}

TEST_F(ProjectEditorsTest, FilterEditorOffersTheFileFiltersAndKeepsTheText)
{
  PropertyClass filterClass("filter", PropertyClass::StringList);
  filterClass.setShortDescription("Filter");
  ProjectElement *source = folderItem("Source Files")->element();
  // Sets the folder's filter to a known value, so that the editor's starting text can be checked
  // against "c;h" whatever the sample has.
  system->setPropertyValue(source, &filterClass, "Common", "c;h");
  ProjectPropertyValue value(&filterClass, "Common", source);
  FilterEditor editor;
  editor.load(&value);
  EXPECT_EQ(editor.windowTitle(), "Filter");
  EXPECT_EQ(editor.folderLabel()->text(), "Folder:  Source Files");
  EXPECT_EQ(editor.filterBox()->currentText(), "c;h");
  ASSERT_GT(editor.filterBox()->count(), 0);
  // A '|' in an entry would become part of the filter when the user picks it, so the box must
  // offer texts without one.
  for (int i = 0; i < editor.filterBox()->count(); ++i)
    EXPECT_FALSE(editor.filterBox()->itemText(i).contains('|')) << editor.filterBox()->itemText(i).toStdString();
  editor.filterBox()->setEditText("c;h;inc");
  EXPECT_EQ(editor.result(true), "c;h;inc");
  // Cancelling gives back the loaded text. Nothing has been written to the folder so far, which is
  // why the second editor further down again starts with "c;h".
  EXPECT_EQ(editor.result(false), "c;h");
  editor.adjustSize();
  editor.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(editor.grab().save(screensDirectory() + "/filter_editor.png"));
  // What the Properties window does with a folder's filter row: the
  // registered class opens this editor and the text is stored.
  const PropertyClass *registered = system->propertyClass("filter");
  ASSERT_NE(registered, nullptr);
  ProjectPropertyValue row(registered, "Common", source);
  // The runner stands in for showing the dialog: it receives the editor, changes it as a user
  // would, and returns the dialog's result code. The earlier runner is kept and put back right
  // after the call.
  const PropertyEditing::EditorRunner previous = PropertyEditing::setEditorRunner([](PropertyEditor *e) {
    auto *filter = dynamic_cast<FilterEditor *>(e);
    EXPECT_NE(filter, nullptr);
    // ASSERT macros return without a value and cannot be used in a lambda that returns int. The
    // check is therefore an EXPECT followed by an explicit return that rejects the dialog.
    if (!filter)
      return int(QDialog::Rejected);
    EXPECT_EQ(filter->filterBox()->currentText(), "c;h");
    filter->filterBox()->setEditText("c;h;s");
    return int(QDialog::Accepted);
  });
  QString text;
  bool accepted = false;
  // Both results come back through the arguments: accepted tells whether the editor was accepted,
  // and text holds what it returned.
  PropertyEditing::editPropertyValue(&row, text, accepted);
  PropertyEditing::setEditorRunner(previous);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(text, "c;h;s");
  // Without a project value the label and the text are cleared.
  PropertyClass other("filter", PropertyClass::StringList);
  FilterEditor empty;
  // This value belongs to no project node, so the editor has no folder to name. It must show the
  // bare label and an empty text, not fail on the missing element.
  DynamicFolderPropertyValue plain(&other, nullptr);
  empty.load(&plain);
  EXPECT_EQ(empty.folderLabel()->text(), "Folder:");
  EXPECT_EQ(empty.filterBox()->currentText(), "");
}

TEST_F(ProjectEditorsTest, DynamicFolderEditorAppliesItsSettingsToTheFolder)
{
  QDir(directory.path() + "/hello").mkpath("lib/sub");
  // The files cover each setting. With "*.c" and no recursion just a.c is found. With "*.c;*.h",
  // recursion and the exclusion "skip*.c" b.h and sub/c.c are added, skip.c is kept out by the
  // exclusion, and notes.txt matches no filter.
  for (const char *f : {"lib/a.c", "lib/b.h", "lib/sub/c.c", "lib/sub/skip.c", "lib/notes.txt"}) {
    QFile file(directory.path() + "/hello/" + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ProjectItem *library =
      window->addFolder(ProjectItem::cast(projectRow()), "Library", directory.path() + "/hello/lib", "*.c", false, "");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(childTexts(library), QStringList{"a.c"});
  // The explorer's Setup... entry opens the editor on the folder's values.
  window->tree()->setCurrentItem(library);
  ASSERT_TRUE(window->contextMenuEntries(library).contains("Setup..."));
  bool shown = false;
  // dynamicFolderProperties() runs its dialog through this callback. It checks the values loaded,
  // enters new ones and accepts. The flag shown proves that the callback ran; without it the
  // expectations inside could be skipped unnoticed.
  ProjectWindow::setDialogRunner([&](QDialog *d) {
    auto *editor = dynamic_cast<DynamicFolderEditor *>(d);
    EXPECT_NE(editor, nullptr);
    if (!editor)
      return int(QDialog::Rejected);
    shown = true;
    EXPECT_EQ(editor->windowTitle(), "Dynamic Folder");
    // The folder was added with an absolute path, but the editor shows it relative to the project
    // directory.
    EXPECT_EQ(editor->sourceBox()->text(), "lib");
    EXPECT_EQ(editor->filterEdit()->text(), "*.c");
    EXPECT_FALSE(editor->recurseBox()->isChecked());
    EXPECT_EQ(editor->excludeEdit()->text(), "");
    editor->filterEdit()->setText("*.c;*.h");
    editor->recurseBox()->setChecked(true);
    editor->excludeEdit()->setText("skip*.c");
    editor->adjustSize();
    editor->resize(std::max(460, editor->width()), editor->height());
    editor->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->grab().save(screensDirectory() + "/dynamic_folder_editor.png"));
    editor->accept();
    // The property editor has its own result() taking an argument, which hides the dialog's. The
    // qualified name reaches QDialog's result code, the value the runner has to return.
    return editor->QDialog::result();
  });
  window->dynamicFolderProperties();
  // The runner refers to the local variable shown, so it is taken out as soon as the command has
  // returned.
  ProjectWindow::setDialogRunner(nullptr);
  ASSERT_TRUE(shown);
  // Applying the settings reads the folder again, so its item is looked up anew before use.
  library = folderItem("Library");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(ProjectSystem::attribute(library->element(), "filter"), "*.c;*.h");
  EXPECT_EQ(ProjectSystem::attribute(library->element(), "recurse"), "Yes");
  EXPECT_EQ(ProjectSystem::attribute(library->element(), "exclude"), "skip*.c");
  QStringList texts;
  // The lambda calls itself, so it needs a named std::function to refer to; a lambda declared with
  // auto could not use its own name here.
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    for (int i = 0; i < item->childCount(); ++i) {
      texts << item->child(i)->text(0);
      walk(item->child(i));
    }
  };
  walk(library);
  // The walk gives sub before or after its files depending on the tree's order. Sorting makes the
  // check depend on the set of rows alone.
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"a.c", "b.h", "c.c", "sub"}));
  // Every row below shows a live node (the old ones were dropped first).
  std::function<void(QTreeWidgetItem *)> check = [&](QTreeWidgetItem *item) {
    for (int i = 0; i < item->childCount(); ++i) {
      ProjectItem *child = ProjectItem::cast(item->child(i));
      // An ASSERT returns from this call of the lambda only, so a bad row ends the walk at its own
      // level while the test is still marked as failed.
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(ProjectSystem::nodeItem(child->element()), child);
      check(child);
    }
  };
  check(library);
  // A new file on disk appears after Synchronize; Convert keeps the files.
  QFile added(directory.path() + "/hello/lib/d.c");
  ASSERT_TRUE(added.open(QIODevice::WriteOnly));
  added.close();
  // The folder commands act on the tree's current row, which has to be set before each of them.
  window->tree()->setCurrentItem(library);
  window->reloadDynamicFolder();
  EXPECT_TRUE(childTexts(folderItem("Library")).contains("d.c"));
  window->tree()->setCurrentItem(folderItem("Library"));
  window->removeDynamicFolder();
  // The path attribute is what makes a folder dynamic. Once it is gone the found files are
  // ordinary entries, so the saved solution must list lib/d.c by name and no longer hold the
  // exclusion.
  EXPECT_FALSE(ProjectSystem::hasAttribute(folderItem("Library")->element(), "path"));
  saveAndCheck();
  const QString saved = readFile(solutionFile);
  EXPECT_TRUE(saved.contains("file_name=\"lib/d.c\"")) << saved.toStdString();
  EXPECT_FALSE(saved.contains("skip*.c")) << saved.toStdString();
}

TEST_F(ProjectEditorsTest, MacroDialogShowsTheThreeListsAndStoresTheGlobalOnes)
{
  QTemporaryDir home;
  const QString rootBefore = EnvironmentSettings::rootUserDirectory();
  // Points the settings at an empty temporary directory before any are created, so the test
  // neither reads nor changes the settings of the user running it.
  EnvironmentSettings::setRootUserDirectory(home.path());
  std::unique_ptr<EnvironmentSettings> own;
  // The settings are a single shared object. If an earlier part of the run has made one it is used
  // as it stands; otherwise the test creates its own and releases it at the end.
  if (!EnvironmentSettings::instance()) {
    own = std::make_unique<EnvironmentSettings>();
    own->defineSettings();
  }
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  ASSERT_NE(settings, nullptr);
  EnvironmentPropertyValue *global = settings->globalMacros();
  ASSERT_NE(global, nullptr);
  const QString kept = global->propertyValue();
  // The second entry has ";" in its value, which is also the separator between entries. The dialog
  // must still show it as the one line "Mode=a;b".
  global->setStringList({"BoardDir=/opt/board", "Mode=a;b"});
  MacroDialog dialog(nullptr, hello, "Debug");
  EXPECT_EQ(dialog.windowTitle(), "Macros");
  ASSERT_NE(dialog.buildMacrosEdit(), nullptr);
  EXPECT_TRUE(dialog.buildMacrosEdit()->isReadOnly());
  EXPECT_TRUE(dialog.systemMacrosEdit()->isReadOnly());
  EXPECT_FALSE(dialog.globalMacrosEdit()->isReadOnly());
  // Build macros: the project system's, one "name=value" line each, sorted.
  const QStringList build = dialog.buildMacrosEdit()->toPlainText().split('\n');
  const ProjectSystem::MacroMap expected = system->macros(hello, "Debug");
  // Fatal, because the loop below indexes the lines by the position in the map. The lines must
  // follow the map's order, so the comparison checks the sorting too.
  ASSERT_EQ(build.size(), expected.size());
  int i = 0;
  for (auto it = expected.cbegin(); it != expected.cend(); ++it, ++i)
    EXPECT_EQ(build[i], it.key() + "=" + it.value());
  EXPECT_TRUE(build.contains("ProjectName=hello"));
  EXPECT_TRUE(build.contains("Configuration=Debug"));
  EXPECT_TRUE(dialog.systemMacrosEdit()->toPlainText().split('\n').contains("TolmDir=" + install));
  EXPECT_EQ(dialog.globalMacrosEdit()->toPlainText(), "BoardDir=/opt/board\nMode=a;b");
  dialog.resize(520, 560);
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(screensDirectory() + "/macros_dialog.png"));
  // Empty lines dropped, ";" escaped in the stored list.
  dialog.globalMacrosEdit()->setPlainText("BoardDir=/srv/b\n\nMode=x;y\r\nEmpty=\n");
  dialog.accept();
  // The blank line and the empty last line are dropped, and the carriage return does not stay in
  // the value. "Empty=" is kept: a macro may have an empty value, and only lines without any text
  // vanish.
  EXPECT_EQ(global->stringListValue(), (QStringList{"BoardDir=/srv/b", "Mode=x;y", "Empty="}));
  // In the joined text a ";" within a value is written as backslash and semicolon. Without that,
  // "Mode=x;y" would be read back as the two entries "Mode=x" and "y".
  EXPECT_EQ(global->propertyValue(), "BoardDir=/srv/b;Mode=x\\;y;Empty=");
  // Without a node there is no build list.
  MacroDialog plain(nullptr, nullptr, "Debug");
  EXPECT_EQ(plain.buildMacrosEdit(), nullptr);
  // The old value goes back while the settings object still exists. The value belongs to it and
  // must not be used after own.reset().
  global->setPropertyValue(kept);
  own.reset();
  EnvironmentSettings::setRootUserDirectory(rootBefore);
}

TEST_F(ProjectEditorsTest, DropsAddFilesAndDirectoriesOrMoveTheSelection)
{
  QDir(directory.path()).mkpath("outside/drivers");
  // These files lie beside the project directory, so an added one must be stored with a path that
  // starts with "../outside/".
  for (const char *f : {"outside/uart.c", "outside/extra.h", "outside/drivers/spi.c", "outside/drivers/spi.h"}) {
    QFile file(directory.path() + "/" + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ProjectItem *source = folderItem("Source Files");
  ProjectItem *main = ProjectItem::cast(childNamed(source, "main.c"));
  ASSERT_NE(main, nullptr);
  // The drag object: its one format, what it says it provides.
  ProjectItemDrag drag;
  // The drag lists a single format but says yes, in the lines below, to others it does not list,
  // and no to the one it does. Code that receives a drag has to know which of the two it is
  // asking.
  EXPECT_EQ(drag.formats(), QStringList{"x-tarvik/tarvik-project-item"});
  EXPECT_TRUE(drag.hasFormat("text/plain"));
  EXPECT_TRUE(drag.hasFormat(QString::fromLatin1("text/plain").toLower()));
  EXPECT_TRUE(drag.hasFormat("tarvik.project.xml"));
  EXPECT_FALSE(drag.hasFormat("x-tarvik/tarvik-project-item"));
  EXPECT_FALSE(drag.hasFormat("text/uri-list"));
  // Files and a directory dropped on a file go to its folder; a file
  // already in the project is skipped without a question.
  QMimeData files;
  // The three cases in one drop: a new file, a new directory, and a file the project already has.
  // main.c must appear once in the folder afterwards.
  files.setUrls({QUrl::fromLocalFile(directory.path() + "/outside/uart.c"),
                 QUrl::fromLocalFile(directory.path() + "/outside/drivers"),
                 QUrl::fromLocalFile(directory.path() + "/hello/main.c")});
  {
    // The scope ends right after the drop, so the earlier answering callback is back before the
    // next step. An empty list of texts proves that no question was asked.
    Answering answer(TolmDialog::Yes);
    EXPECT_TRUE(window->dropOnItem(main, &files));
    EXPECT_TRUE(answer.texts.isEmpty()) << answer.texts.join("|").toStdString();
  }
  source = folderItem("Source Files");
  // The directory is listed before the files, and the files follow in name order, although uart.c
  // was dropped first.
  EXPECT_EQ(childTexts(source), (QStringList{"drivers", "main.c", "stats.c", "stats.h", "uart.c"}));
  ProjectItem *drivers = ProjectItem::cast(childNamed(source, "drivers"));
  ASSERT_NE(drivers, nullptr);
  // A dropped directory becomes a dynamic folder that takes every name but does not go into
  // subdirectories.
  EXPECT_EQ(ProjectSystem::attribute(drivers->element(), "filter"), "*.*");
  EXPECT_EQ(ProjectSystem::attribute(drivers->element(), "recurse"), "No");
  EXPECT_EQ(childTexts(drivers), (QStringList{"spi.c", "spi.h"}));
  // Property and generated rows refuse drops.
  auto *generated = new ProjectItem(source, directory.path() + "/x.o", ProjectItem::GeneratedFileKind);
  EXPECT_FALSE(window->dropOnItem(generated, &files));
  // The row was made by hand for this check. Deleting a tree item also takes it out of its parent,
  // so the later checks see the folder unchanged.
  delete generated;
  // A move of the selection onto itself or below itself changes nothing.
  window->tree()->setCurrentItem(source);
  // The drag carries no list of rows; the drop takes the tree's selection at that moment. The same
  // object can therefore be used again below, after another row has been selected.
  ProjectItemDrag move;
  EXPECT_FALSE(window->dropOnItem(source, &move));
  EXPECT_FALSE(window->dropOnItem(ProjectItem::cast(childNamed(source, "main.c")), &move));
  EXPECT_TRUE(childNamed(projectRow(), "Source Files"));
  // Moving uart.c onto System Files (through a file of it) is cut and paste.
  window->tree()->setCurrentItem(childNamed(source, "uart.c"));
  ProjectItem *system_ = folderItem("System Files");
  // The target is a file, so the row goes into the folder that holds it. The row must disappear
  // from Source Files and appear in System Files, which rules out a mere copy.
  EXPECT_TRUE(window->dropOnItem(ProjectItem::cast(childNamed(system_, "startup.s")), &move));
  EXPECT_FALSE(childTexts(folderItem("Source Files")).contains("uart.c"));
  EXPECT_TRUE(childTexts(folderItem("System Files")).contains("uart.c"));
  // The same drop through the tree's own drop event.
  window->show();
  ProjectItem *target = folderItem("System Files");
  // Scrolls the row into view and lets the window lay itself out, since its rectangle is needed to
  // get a point for the events. The assertion on dropTarget() then confirms that the point hits
  // the row.
  window->tree()->scrollToItem(target);
  QCoreApplication::processEvents();
  const QPoint at = window->tree()->visualItemRect(target).center();
  ASSERT_EQ(window->tree()->dropTarget(at), target);
  QMimeData one;
  one.setUrls({QUrl::fromLocalFile(directory.path() + "/outside/extra.h")});
  // Enter, move and drop are sent in the order Qt delivers them in a real drag. They go to the
  // viewport, the child widget that receives the mouse and drag events of an item view.
  QDragEnterEvent enter(at, Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->tree()->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent over(at, Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->tree()->viewport(), &over);
  EXPECT_TRUE(over.isAccepted());
  QDropEvent event(at, Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->tree()->viewport(), &event);
  EXPECT_TRUE(event.isAccepted());
  EXPECT_TRUE(childTexts(folderItem("System Files")).contains("extra.h"));
  saveAndCheck();
  const QString saved = readFile(solutionFile);
  // Paths are stored relative to the project directory, <temporary directory>/hello, so the
  // directory beside it is reached through "..".
  EXPECT_TRUE(saved.contains("file_name=\"../outside/uart.c\"")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("file_name=\"../outside/extra.h\"")) << saved.toStdString();
}

TEST_F(ProjectEditorsTest, CopyingAndImportingFilesIntoTheProject)
{
  // A file outside the project directory: its folder and the file offer the
  // copy; after it the file lies in the project and is named bare.
  QDir(directory.path()).mkpath("shared");
  {
    QFile file(directory.path() + "/shared/crc.c");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file needs some content for the byte comparison with its copy to mean anything.
    file.write("unsigned crc(void) { return 0; }\n");
  }
  ProjectItem *crc = window->addFile(folderItem("Source Files"), directory.path() + "/shared/crc.c", true);
  ASSERT_NE(crc, nullptr);
  EXPECT_EQ(ProjectSystem::fileNameText(crc->element()), "../shared/crc.c");
  EXPECT_TRUE(window->contextMenuEntries(crc).contains("CopyFileToProject"));
  EXPECT_TRUE(window->contextMenuEntries(folderItem("Source Files")).contains("CopyFileToProject"));
  // The entry is offered where a file lies outside the project directory. System Files has no such
  // file at this point, so it must not show the command.
  EXPECT_FALSE(window->contextMenuEntries(folderItem("System Files")).contains("CopyFileToProject"));
  window->tree()->setCurrentItem(folderItem("Source Files"));
  // The current row is the folder, not the file: the command also copies the files below a folder.
  // The row crc stays valid and changes its stored name from "../shared/crc.c" to "crc.c".
  window->copyFileLocally();
  EXPECT_EQ(ProjectSystem::fileNameText(crc->element()), "crc.c");
  // cmp ends with 0 when both files exist and are byte for byte the same, so one check covers the
  // copy's presence and its content.
  EXPECT_EQ(QProcess::execute("cmp", {directory.path() + "/shared/crc.c", directory.path() + "/hello/crc.c"}), 0);
  // Copying again over the now local file asks to import it; No keeps the
  // name, an unreadable source gives "Open Failed".
  ProjectItem *again = window->addFile(folderItem("Source Files"), directory.path() + "/shared/crc.c", true);
  ASSERT_NE(again, nullptr);
  {
    // The file layer's question (replace crc.c?) is declined, then the
    // import of the existing file too.
    const FileMessageHook hook = messageWarningHook;
    // Only a lambda without captures converts to a function pointer. It can still use a static
    // variable, and that keeps its contents when the test is repeated in one process, so the list
    // is cleared first.
    static QStringList asked;
    asked.clear();
    messageWarningHook = [](QWidget *, const QString &, const QString &, const QString &text, int, int, int) {
      asked << text;
      return int(FileMessageNo);
    };
    // Two questions take two routes here: the one about replacing the file goes through the hook,
    // the one about importing through the message box. Both are declined, so the entry must keep
    // its outside name.
    Answering no(TolmDialog::No);
    EXPECT_FALSE(window->copyFileToProject(again->element()));
    messageWarningHook = hook;
    EXPECT_EQ(ProjectSystem::fileNameText(again->element()), "../shared/crc.c");
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(no.texts, QStringList{"Do you wish to import the existing local file?"});
  }
  // With the source gone the copy cannot open it. This time a single message is expected and no
  // question, as there is nothing left to copy or import.
  QFile::remove(directory.path() + "/shared/crc.c");
  {
    Answering ok(TolmDialog::Ok);
    EXPECT_FALSE(window->copyFileToProject(again->element()));
    EXPECT_EQ(ok.texts, QStringList{"Failed to open '" + directory.path() + "/shared/crc.c'"});
  }
  // This entry still names the deleted ../shared/crc.c. It is removed so that the later import and
  // build do not meet a file that does not exist.
  window->tree()->setCurrentItem(again);
  window->del();
  // Import Package Files: hello_debugio takes debugio.c and its include
  // directory (named below the targets directory) from the installation.
  const PropertyClass *includes = system->propertyClass("c_user_include_directories");
  ASSERT_NE(includes, nullptr);
  // The include directory is given through a macro, so the import has to expand it to find the
  // files and then rewrite the property to the project's own copy.
  system->setPropertyValue(debugio, includes, "Common", "$(TargetsDir)/debugio");
  ProjectItem *debugioItem = ProjectItem::cast(projectRow("hello_debugio"));
  window->tree()->setCurrentItem(debugioItem);
  ASSERT_TRUE(window->contextMenuEntries(debugioItem).contains("ImportPackageFiles"));
  {
    Answering yes(TolmDialog::Yes);
    window->importPackageFiles();
    ASSERT_FALSE(yes.texts.isEmpty());
    EXPECT_TRUE(yes.texts.first().startsWith("The action will copy non-local files into the project directory"));
  }
  const QString projectDirectory = directory.path() + "/hello";
  EXPECT_EQ(QProcess::execute("cmp", {install + "/targets/debugio/debugio.c", projectDirectory + "/debugio.c"}), 0);
  // After the import the property must name the copied directory through $(ProjectDir), so the
  // project no longer depends on where the installation lies.
  EXPECT_EQ(ProjectSystem::localPropertyValue(debugio, includes, "Common"), "$(ProjectDir)/debugio");
  // Compares every file directly in the installed directory with its copy, so a missing or changed
  // one is reported by name. Subdirectories are not looked at.
  for (const QString &name : QDir(install + "/targets/debugio").entryList(QDir::Files))
    EXPECT_EQ(QProcess::execute("cmp", {install + "/targets/debugio/" + name, projectDirectory + "/debugio/" + name}),
              0)
        << name.toStdString();
  saveAndCheck();
  const QString saved = readFile(solutionFile);
  EXPECT_FALSE(saved.contains("$(TolmDir)")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("file_name=\"debugio.c\"")) << saved.toStdString();
  // The imported project still builds, now from its own copies.
  ProjectSystem::setAttribute(ProjectSystem::configurationNode(debugio, "Common"), "build_exclude_from_build", "No");
  // Saved a second time because the attribute above was changed after the first save, and
  // zephbuild reads only the file.
  saveAndCheck();
  const ToolRun built = zephbuild({"-config", "Debug", "-project", "hello_debugio", "hello.kqp"});
  ASSERT_EQ(built.status, 0) << built.output.toStdString();
  // No path into the installed debugio directory may show up in the build output, which would mean
  // that an original was still compiled or included.
  EXPECT_FALSE(built.output.contains(install + "/targets/debugio")) << built.output.toStdString();
}

} // namespace

namespace {

// Code, data and read-only data of an ELF file as binutils' readelf lists
// its sections: PROGBITS and NOBITS sections by their flags.
bool readelfSizes(const QString &path, quint32 &code, quint32 &data, quint32 &readOnly)
{
  QProcess p;
  p.start("arm-none-eabi-readelf", {"-SW", path});
  // On failure the three sizes are left as the caller had them; they are set to zero only once
  // readelf has succeeded.
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return false;
  code = data = readOnly = 0;
  // Matches a section line by its columns: number, name, type, address, offset, size, entry size,
  // flags. "[ 1] .text PROGBITS 00000000 000034 0001a4 00 AX 0 0 4" gives the size 1a4, read as
  // hexadecimal 420, and the flags AX. Sections of other types, such as symbol tables, do not
  // match.
  const QRegularExpression row(
      R"(^\s*\[\s*\d+\]\s+\S+\s+(PROGBITS|NOBITS)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([A-Z]*)\s)");
  for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n')) {
    const QRegularExpressionMatch m = row.match(line);
    if (!m.hasMatch())
      continue;
    const quint32 size = m.captured(2).toUInt(nullptr, 16);
    const QString flags = m.captured(3);
    // The order of the tests matters. An executable section is code even if it is writable too;
    // writable and loaded is data; loaded alone is read-only data. A section without the A flag,
    // such as debug information, takes no room on the target and is not counted.
    if (flags.contains('X'))
      code += size;
    else if (flags.contains('W') && flags.contains('A'))
      data += size;
    else if (flags.contains('A'))
      readOnly += size;
  }
  return true;
}

// Prepares the explorer for the rows and columns it derives from a build: private settings, Debug
// as the build configuration, and readelfSizes() as the source of object file sizes. The tests
// change options with set(), then empty the refresh queue with settle() before they look at rows.
class GeneratedRows : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    rootBefore = EnvironmentSettings::rootUserDirectory();
    // Comes before the settings are created below, so that they work on the temporary directory
    // and not on the user's own.
    EnvironmentSettings::setRootUserDirectory(home.path());
    if (!EnvironmentSettings::instance()) {
      settings = std::make_unique<EnvironmentSettings>();
      settings->defineSettings();
    }
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_SAMPLES "/hello"), directory.path()}), 0);
    solutionFile = directory.path() + "/hello/hello.kqp";
    system = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    tolmBefore = SystemMacros::instance()->expandMacros(SystemMacros::MacroMap(), "$(TolmDir)");
    SystemMacros::instance()->setMacro("TolmDir", install);
    // The configuration source and the sizer are static hooks that would outlive the fixture. Both
    // are set before the window is made and taken out in TearDown after it is gone.
    PropertyWindowServices::setBuildConfigurationSource([] { return QStringLiteral("Debug"); });
    ProjectItem::setObjectFileSizer(&readelfSizes);
    window = std::make_unique<ProjectWindow>();
    window->resize(420, 640);
    QString path = solutionFile;
    ASSERT_TRUE(window->openSolutionFile(path));
  }
  void TearDown() override
  {
    // The window is destroyed before the hooks, the project system and the settings it may call
    // on. The settings follow before their root directory is switched back.
    window.reset();
    ProjectItem::setObjectFileSizer(nullptr);
    PropertyWindowServices::setBuildConfigurationSource(nullptr);
    SystemMacros::instance()->setMacro("TolmDir", tolmBefore);
    system.reset();
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(rootBefore);
  }
  // A wrong key fails with its name printed, and the ASSERT returns before the null pointer is
  // used. The return leaves this helper only; the test carries on, marked as failed.
  void set(const char *key, const QString &value)
  {
    EnvironmentPropertyValue *v = EnvironmentSettings::instance()->option(QString::fromLatin1(key));
    ASSERT_NE(v, nullptr) << key;
    v->setPropertyValue(value);
  }
  // Works through the explorer's refresh queue as its timer would.
  void settle()
  {
    // Handling an entry can add new ones, so the loop runs until the queue is empty. The limit of
    // 100 rounds keeps a queue that fills itself again from hanging the test, and the assertion
    // then reports it.
    for (int i = 0; i < 100 && !window->displayQueue().isEmpty(); ++i)
      window->refreshNext();
    ASSERT_TRUE(window->displayQueue().isEmpty());
  }
  // Goes from the solution row through project and folder to the file. A missing step gives a null
  // parent, which childNamed() accepts.
  ProjectItem *fileRow(const QString &folder, const QString &name)
  {
    QTreeWidgetItem *project = childNamed(window->tree()->topLevelItem(0), "Project 'hello'");
    return ProjectItem::cast(childNamed(childNamed(project, folder), name));
  }
  // Builds hello in Debug, the same configuration the fixture reports to the explorer, so the
  // outputs lie where the rows look for them.
  ToolRun build()
  {
    return runTool(install + "/bin/zephbuild", {"-config", "Debug", "-project", "hello", "hello.kqp"},
                   directory.path() + "/hello");
  }

  QTemporaryDir home, directory;
  QString rootBefore, tolmBefore, solutionFile;
  std::unique_ptr<EnvironmentSettings> settings;
  std::unique_ptr<ARMProjectSystem> system;
  std::unique_ptr<ProjectWindow> window;
};

TEST_F(GeneratedRows, OutputFilesDependenciesAndSizesOfABuiltProject)
{
  // The build comes first because the rows and sizes below are read from files it leaves on disk.
  ToolRun built = build();
  ASSERT_EQ(built.status, 0) << built.output.toStdString();
  set("Environment/Project Explorer/Show Output Files", "Yes");
  set("Environment/Project Explorer/Dependencies Display", "Separate");
  set("Environment/Project Explorer/Statistics Display", "Yes");
  window->showStatisticsColumns();
  window->refreshOutputFiles(system->solution(), true);
  // The options and the refresh only put rows in the queue. The generated rows exist once the
  // queue has been worked through.
  settle();
  ProjectItem *main = fileRow("Source Files", "main.c");
  ASSERT_NE(main, nullptr);
  const QString object = directory.path() + "/hello/hello Debug/main.o";
  // Canonical paths are compared because the same file can be spelled in several ways, through a
  // symbolic link or a ".." for instance.
  EXPECT_EQ(QFileInfo(main->itemPath()).canonicalFilePath(), QFileInfo(object).canonicalFilePath());
  QTreeWidgetItem *outputs = childNamed(main, "Output Files");
  ASSERT_NE(outputs, nullptr);
  ASSERT_GE(outputs->childCount(), 1);
  QStringList outputPaths;
  for (int i = 0; i < outputs->childCount(); ++i)
    outputPaths << QFileInfo(ProjectItem::cast(outputs->child(i))->path()).canonicalFilePath();
  EXPECT_TRUE(outputPaths.contains(QFileInfo(object).canonicalFilePath())) << outputPaths.join(", ").toStdString();
  // The dependencies include every user header gcc -MM names, never the
  // file itself.
  QTreeWidgetItem *dependencies = childNamed(main, "Dependencies");
  ASSERT_NE(dependencies, nullptr) << childTexts(main).join(",").toStdString();
  QStringList listed;
  for (int i = 0; i < dependencies->childCount(); ++i)
    listed << QFileInfo(ProjectItem::cast(dependencies->child(i))->path()).canonicalFilePath();
  const ToolRun mm = runTool("arm-none-eabi-gcc", {"-MM", "main.c"}, directory.path() + "/hello");
  ASSERT_EQ(mm.status, 0) << mm.output.toStdString();
  // gcc -MM prints a make rule such as "main.o: main.c stats.h", continued over lines with a
  // backslash. The part after the colon is taken, line breaks are folded to spaces, and the
  // continuation marks are removed, which leaves the file names.
  QStringList headers = mm.output.section(':', 1).simplified().remove("\\ ").split(' ', Qt::SkipEmptyParts);
  headers.removeAll("\\");
  // The rule lists the source itself first, but the explorer must not show a file as its own
  // dependency. That is checked separately below.
  headers.removeAll("main.c");
  // With no headers left the loop would check nothing and the test would pass without proving
  // anything.
  ASSERT_FALSE(headers.isEmpty());
  for (const QString &h : headers)
    EXPECT_TRUE(listed.contains(QFileInfo(directory.path() + "/hello/" + h).canonicalFilePath())) << h.toStdString();
  EXPECT_FALSE(listed.contains(QFileInfo(directory.path() + "/hello/main.c").canonicalFilePath()));
  // The size columns: readelf's figures, unsigned, in blue.
  quint32 code = 0, data = 0, readOnly = 0;
  ASSERT_TRUE(readelfSizes(object, code, data, readOnly));
  ASSERT_GT(code, 0u);
  EXPECT_EQ(main->data(1, Qt::DisplayRole).toString(), " " + formatSignedThousands(int(code), false) + " ");
  // The condition is the sum of data and read-only data. With 8 and 4 bytes the column shows " 12
  // ", and with none it shows three spaces instead of a zero.
  EXPECT_EQ(main->data(2, Qt::DisplayRole).toString(),
            data + readOnly ? " " + formatSignedThousands(int(data + readOnly), false) + " " : QString("   "));
  EXPECT_EQ(main->data(1, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 160));
  window->tree()->expandAll();
  window->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->grab().save(screensDirectory() + "/project_explorer_outputs.png"));
  // A rebuild that grows the code: the difference with "+", in red.
  window->rememberAllSizes();
  QFile source(directory.path() + "/hello/main.c");
  // Appending keeps the old code and adds a function. It is not static, so the compiler must emit
  // it although nobody calls it, and the object file is sure to grow.
  ASSERT_TRUE(source.open(QIODevice::Append));
  source.write("\nint grown(int a, int b) { return a * b + a / (b | 1) - (a << 3); }\n");
  source.close();
  built = build();
  ASSERT_EQ(built.status, 0) << built.output.toStdString();
  quint32 newCode = 0, newData = 0, newReadOnly = 0;
  ASSERT_TRUE(readelfSizes(object, newCode, newData, newReadOnly));
  // Fatal, because the difference below is unsigned and would wrap round to a huge number if the
  // code had become smaller.
  ASSERT_GT(newCode, code);
  // (A build marks its outputs' rows for their generated rows again.)
  window->markItem(main, ProjectItem::ChildrenUpdate);
  // The rebuilt object is read again only when the marked row is handled, so the queue has to be
  // emptied before the new size is compared.
  settle();
  EXPECT_EQ(main->data(1, Qt::DisplayRole).toString(),
            " +" + formatSignedThousands(int(newCode - code), false) + " ");
  EXPECT_EQ(main->data(1, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  // Statistics off: no size text; output rows off: the group goes.
  set("Environment/Project Explorer/Statistics Display", "No");
  set("Environment/Project Explorer/Show Output Files", "No");
  window->showStatisticsColumns();
  settle();
  // With statistics off the cell has no data at all, which differs from the blank text shown for a
  // size of zero.
  EXPECT_TRUE(main->data(1, Qt::DisplayRole).isNull());
  EXPECT_EQ(childNamed(main, "Output Files"), nullptr);
}

} // namespace

namespace {

TEST_F(ProjectEditorsTest, DeletingAsksBeforeAFolderOrProjectGoesWithItsContents)
{
  // A folder without contents, for the case that must be deleted without a question.
  ProjectItem *empty = window->addFolder(ProjectItem::cast(projectRow()), "Empty", QString(), QString(), false, "");
  ASSERT_NE(empty, nullptr);
  // row finds the item, answer is the button given to any question, asked lists the questions
  // expected, and removed tells whether the row must be gone afterwards.
  struct Case
  {
    std::function<QTreeWidgetItem *()> row;
    int answer;
    QStringList asked;
    bool removed;
  };
  // The cases run one after another on the same tree, so their order counts. System Files is kept
  // by the answer No and then removed by Yes. The rows are given as functions, so each is looked
  // up when its turn comes and not before the earlier deletions.
  const Case cases[] = {
    {[&] { return childNamed(folderItem("Source Files"), "stats.h"); }, TolmDialog::No, {}, true},
    {[&] { return folderItem("Empty"); }, TolmDialog::No, {}, true},
    {[&] { return folderItem("System Files"); }, TolmDialog::No,
     {"Are you sure you want to remove the folder 'System Files' and all its contents?"}, false},
    {[&] { return folderItem("System Files"); }, TolmDialog::Yes,
     {"Are you sure you want to remove the folder 'System Files' and all its contents?"}, true},
    {[&] { return projectRow("hello_debugio"); }, TolmDialog::Yes,
     {"Are you sure you want to remove the project 'hello_debugio' and all its contents?"}, true},
    {[&] { return solutionRow(); }, TolmDialog::Yes, {}, false},
  };
  for (const Case &c : cases) {
    QTreeWidgetItem *row = c.row();
    ASSERT_NE(row, nullptr);
    // The text and the parent are taken before the deletion, since the row itself may no longer
    // exist after it.
    const QString text = row->text(0);
    QTreeWidgetItem *parent = row->parent();
    window->tree()->setCurrentItem(row);
    Answering answer(c.answer);
    window->del();
    EXPECT_EQ(answer.texts, c.asked) << text.toStdString();
    // The solution row has no parent to search, so for it the test is whether the tree still has
    // its one top-level row.
    const bool stillThere = parent ? childNamed(parent, text) != nullptr : window->tree()->topLevelItemCount() == 1;
    EXPECT_EQ(!stillThere, c.removed) << text.toStdString();
  }
  // After a file the row below it (else above) is current.
  window->tree()->setCurrentItem(childNamed(folderItem("Source Files"), "main.c"));
  window->del();
  // stats.h was already removed by the first case, so stats.c is the row that followed main.c.
  EXPECT_EQ(window->tree()->currentItem(), childNamed(folderItem("Source Files"), "stats.c"));
  // Removing the active project makes the first project left active; the
  // saved file no longer has the removed nodes.
  window->undo(); // main.c
  // Undo works back through the deletions: the first call restores main.c and this one the project
  // removed before it. hello_debugio has to be there again to take over as the active project.
  window->undo(); // hello_debugio
  ASSERT_NE(projectRow("hello_debugio"), nullptr);
  window->tree()->setCurrentItem(projectRow());
  Answering yes(TolmDialog::Yes);
  window->del();
  ASSERT_NE(window->activeProject(), nullptr);
  EXPECT_EQ(ProjectSystem::nodeName(window->activeProject()), "hello_debugio");
  saveAndCheck();
  const QString saved = readFile(solutionFile);
  // The tag and the name are searched for together with the closing quote, so the project
  // hello_debugio, which must stay, is not mistaken for hello.
  EXPECT_FALSE(saved.contains("<project Name=\"hello\"")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("Name=\"hello_debugio\"")) << saved.toStdString();
}

} // namespace

namespace {

TEST_F(ProjectEditorsTest, RowCommandsOpenFlagAndUseFiles)
{
  // Open All: every file below the folder, depth first, not the folder.
  QStringList opened;
  // Takes the place of opening files: the names are collected in the order the explorer asks for
  // them. The callback refers to the local list and is taken out before the test ends.
  PropertyWindowServices::setFileOpener([&](const QString &path) { opened << QFileInfo(path).fileName(); });
  window->tree()->setCurrentItem(folderItem("Source Files"));
  window->openAll();
  EXPECT_EQ(opened, (QStringList{"main.c", "stats.c", "stats.h"}));
  opened.clear();
  // From the project row the command goes through both folders, so the files of System Files must
  // follow those of Source Files.
  window->tree()->setCurrentItem(ProjectItem::cast(projectRow()));
  window->openAll();
  // In the order the tree shows them.
  EXPECT_EQ(opened, (QStringList{"main.c", "stats.c", "stats.h"} + childTexts(folderItem("System Files"))));
  EXPECT_EQ(childTexts(folderItem("System Files")).size(), 3);
  PropertyWindowServices::setFileOpener(nullptr);
  // Colour flags on a file, and Clear.
  struct FlagCase
  {
    QString colour, stored;
  };
  // The colour is stored under its own name, while Clear removes the value. The three cases run on
  // the same file, so Clear has a stored Teal to remove.
  const FlagCase flags[] = {{"Red", "Red"}, {"Teal", "Teal"}, {"Clear", ""}};
  ProjectItem *main = ProjectItem::cast(childNamed(folderItem("Source Files"), "main.c"));
  const PropertyClass *flag = system->propertyClass("file_flag");
  for (const FlagCase &c : flags) {
    window->tree()->setCurrentItem(main);
    window->setFlag(c.colour);
    EXPECT_EQ(ProjectSystem::localPropertyValue(main->element(), flag, "Common"), c.stored) << c.colour.toStdString();
  }
  // The use-for commands set the project's property to the file as named.
  struct UseCase
  {
    const char *folder, *file;
    std::function<void()> command;
    const char *property;
  };
  // Each command must write its own property and nothing but the file name as the project has it.
  // memory_map.xml is used twice, which shows that the property depends on the command and not on
  // the file.
  const UseCase uses[] = {
    {"System Files", "memory_map.xml", [&] { window->useForMemoryMap(); }, "linker_memory_map_file"},
    {"System Files", "placement.xml", [&] { window->useForSectionPlacement(); }, "linker_section_placement_file"},
    {"System Files", "memory_map.xml", [&] { window->useForRegisterDefinitions(); }, "debug_register_definition_file"},
  };
  // The file becomes the current row first, as the commands take no argument and work on that.
  for (const UseCase &c : uses) {
    window->tree()->setCurrentItem(childNamed(folderItem(c.folder), c.file));
    c.command();
    const PropertyClass *property = system->propertyClass(c.property);
    ASSERT_NE(property, nullptr) << c.property;
    EXPECT_EQ(ProjectSystem::localPropertyValue(hello, property, "Common"), c.file) << c.property;
  }
  window->tree()->setCurrentItem(main);
  window->setFlag("Orange");
  saveAndCheck();
  const QString saved = readFile(solutionFile);
  EXPECT_TRUE(saved.contains("file_flag=\"Orange\"")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("linker_section_placement_file=\"placement.xml\"")) << saved.toStdString();
  // The project builds with the files so named.
  const ToolRun built = zephbuild({"-config", "Debug", "-project", "hello", "hello.kqp"});
  ASSERT_EQ(built.status, 0) << built.output.toStdString();
}

TEST_F(GeneratedRows, ShiftReturnStartsTheExternalEditorAndFavouritesToggle)
{
  QList<QStringList> started;
  // Collects the commands that would be started, so no editor runs. Each is a list with the
  // program first and its arguments after it.
  ProjectWindow::setProcessStarter([&](const QStringList &command) { started << command; });
  ProjectItem *main = fileRow("Source Files", "main.c");
  ASSERT_NE(main, nullptr);
  window->show();
  window->tree()->setFocus();
  window->tree()->setCurrentItem(main);
  struct Case
  {
    QString editor;
    QList<QStringList> expected;
  };
  // An empty setting and one made of spaces both count as no editor. In the third case the path
  // has a space in it and must stay one program name, with the file's path as the single argument.
  const Case cases[] = {
    {"", {}},
    {"   ", {}},
    {"/opt/my editor/edit", {{"/opt/my editor/edit", main->pathString()}}},
  };
  for (const Case &c : cases) {
    started.clear();
    set("Environment/Project Explorer/External Editor", c.editor);
    QTest::keyClick(window->tree(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(started, c.expected) << c.editor.toStdString();
  }
  // On a folder Shift+Return does nothing either.
  started.clear();
  window->tree()->setCurrentItem(main->parent());
  QTest::keyClick(window->tree(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_TRUE(started.isEmpty());
  ProjectWindow::setProcessStarter(nullptr);
  // A property row's favourite: appended while not grouped (twice gives it
  // twice), removed when grouped.
  auto *row = new QTreeWidgetItem(main);
  // The explorer recognises a property row by the data stored in it, not by its text. Kind and
  // class name are all this row needs to stand for an optimization level property.
  row->setData(0, ProjectPropertyRows::KindRole, int(ProjectPropertyRows::PropertyKind));
  row->setData(0, ProjectPropertyRows::ClassRole, QStringLiteral("gcc_optimization_level"));
  window->tree()->setCurrentItem(row);
  set("Environment/Project Explorer/Favorite Properties", "");
  set("Environment/Properties Windows/Favorites Grouped", "No");
  window->toggleFavorite();
  window->toggleFavorite();
  EnvironmentPropertyValue *list = EnvironmentSettings::instance()->option("Environment/Project Explorer/Favorite Properties");
  // While favourites are not grouped the command appends without looking for the name, so two
  // calls give two entries.
  EXPECT_EQ(list->stringListValue(), (QStringList{"gcc_optimization_level", "gcc_optimization_level"}));
  set("Environment/Properties Windows/Favorites Grouped", "Yes");
  EXPECT_TRUE(ProjectWindow::isFavoriteProperty("gcc_optimization_level"));
  // When grouped, one call removes the property altogether: both entries go, and the list is empty
  // afterwards.
  window->toggleFavorite();
  EXPECT_TRUE(list->stringListValue().isEmpty());
  delete row;
}

} // namespace

namespace {

TEST_F(GeneratedRows, CancelledPropertyChangesAreTakenBackAfterTheQuestion)
{
  ProjectItem *main = fileRow("Source Files", "main.c");
  ASSERT_NE(main, nullptr);
  const PropertyClass *level = system->propertyClass("gcc_optimization_level");
  ASSERT_NE(level, nullptr);
  struct Case
  {
    int result;        // how the dialog ends
    bool change;       // whether a property is changed in it
    int answer;        // the answer to "Confirm forget changes"
    bool asked;
    QString kept;      // the value afterwards
    const char *confirm = "Yes";
  };
  // Without a change, or when the dialog is accepted, no question is expected. After a rejected
  // change Yes takes it back and No keeps "Level 3". In the fourth case the question is switched
  // off and the change is taken back without asking, so the prepared answer No has no effect.
  const Case cases[] = {
    {QDialog::Rejected, false, TolmDialog::Yes, false, ""},
    {QDialog::Rejected, true, TolmDialog::No, true, "Level 3"},
    {QDialog::Rejected, true, TolmDialog::Yes, true, ""},
    {QDialog::Rejected, true, TolmDialog::No, false, "", "No"},
    {QDialog::Accepted, true, TolmDialog::Yes, false, "Level 3"},
  };
  for (const Case &c : cases) {
    set("Project Explorer/Confirm Reject Property Changes", c.confirm);
    // All cases use the same file, so the value left by the previous one is removed first. An
    // empty value afterwards then means that the change was taken back.
    system->resetProperty(main->element(), level, "Common");
    window->tree()->setCurrentItem(main);
    bool shown = false;
    // Plays the part of the dialog: the property is changed while it is open, as an edit in it
    // would do, and then the result code of the case is returned. The runner also notes whether
    // the dialog was the property list.
    ProjectWindow::setDialogRunner([&](QDialog *d) {
      shown = dynamic_cast<PropertyListDialog *>(d) != nullptr;
      if (c.change)
        system->setPropertyValue(main->element(), level, "Common", "Level 3");
      return c.result;
    });
    Answering answer(c.answer);
    window->focusProperties();
    ProjectWindow::setDialogRunner(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(!answer.texts.isEmpty(), c.asked) << c.result << c.change << c.answer;
    if (c.asked)
      EXPECT_EQ(answer.texts, QStringList{"Are you sure you wish to forget changes?"});
    EXPECT_EQ(ProjectSystem::localPropertyValue(main->element(), level, "Common"), c.kept)
        << c.result << c.change << c.answer;
  }
}

} // namespace

namespace {

TEST_F(ProjectEditorsTest, ActivatingAPropertyRowEditsItsValueInItsEditor)
{
  // A property row of hello_debugio in "Common", as the explorer shows it.
  auto *row = new QTreeWidgetItem(projectRow("hello_debugio"));
  row->setData(0, ProjectPropertyRows::KindRole, int(ProjectPropertyRows::PropertyKind));
  row->setData(0, ProjectPropertyRows::ClassRole, QStringLiteral("project_dependencies"));
  // Return acts on the current row. The row lies directly below the project, without a
  // configuration row between them, so its value is that of "Common".
  window->tree()->setCurrentItem(row);
  ASSERT_EQ(window->tree()->currentItem(), row);
  QString editorClass;
  const PropertyEditing::EditorRunner previous = PropertyEditing::setEditorRunner([&](PropertyEditor *e) {
    editorClass = QString::fromLatin1(e->metaObject()->className());
    // With two projects in the solution the first row offered to hello_debugio is hello. The row
    // is set to checked, not toggled, so running the editor twice gives the same value.
    if (auto *editor = dynamic_cast<ProjectDependencyEditor *>(e))
      if (auto *hello = dynamic_cast<TolmListViewItem *>(editor->dependencyList()->topLevelItem(0)))
        hello->setChecked(true);
    return int(QDialog::Accepted);
  });
  // Return (and double-click) on the row: its editor, and the value stored.
  QTest::keyClick(window->tree(), Qt::Key_Return);
  // The second way to activate the row. The editor now loads the value stored by the key press,
  // and the result has to stay "hello".
  window->itemActivated(row);
  PropertyEditing::setEditorRunner(previous);
  EXPECT_EQ(editorClass, "ProjectDependencyEditor");
  EXPECT_EQ(ProjectSystem::localPropertyValue(debugio, system->propertyClass("project_dependencies"), "Common"),
            "hello");
  delete row;
}

} // namespace

namespace {

// The values xmllint reads from the solution file for an XPath, in order.
QStringList xpathValues(const QString &file, const QString &path)
{
  const ToolRun r = runTool("xmllint", {"--xpath", path, file}, QFileInfo(file).path());
  QStringList values;
  // For an attribute path xmllint prints text such as Name="hello", and the part between the
  // quotes is taken. The values come out as written in the file, without decoding XML entities.
  const QRegularExpression attribute(QStringLiteral("=\"([^\"]*)\""));
  for (auto it = attribute.globalMatch(r.output); it.hasNext();)
    values << it.next().captured(1);
  return values;
}

// Reads the rows left in the list after narrowing, in the order shown. Rows that are not match
// items are passed over.
QStringList rowTexts(ChoiceNarrowingWidget *chooser)
{
  QStringList texts;
  for (int i = 0; i < chooser->list()->count(); ++i)
    if (auto *row = dynamic_cast<MatchListBoxItem *>(chooser->list()->item(i)))
      texts << row->match().text;
  return texts;
}

TEST_F(ProjectEditorsTest, ProjectAndConfigurationSelectorsNarrowAndChoose)
{
  // The solution's projects and public configurations as xmllint reads them.
  const QStringList projects = xpathValues(solutionFile, "/solution/project/@Name");
  QStringList configurations = xpathValues(solutionFile, "/solution/configuration/@Name");
  // Common holds the shared settings and is not offered as a choice. The rest is sorted because
  // the chooser lists the names in order, whatever their order in the file.
  configurations.removeAll("Common");
  configurations.sort();
  // The counts make sure that xmllint found something. Two empty lists would also be equal to each
  // other.
  ASSERT_EQ(projects.size(), 2);
  ASSERT_EQ(configurations.size(), 3);
  window->makeActive(ProjectItem::cast(projectRow("hello_debugio")));

  ProjectSelector projectChooser(system.get(), [] { return QStringLiteral("hello_debugio"); }, nullptr, false);
  EXPECT_EQ(projectChooser.lineEdit()->placeholderText(), "Search Projects");
  struct Case
  {
    QString typed;
    QStringList rows;
  };
  // The search ignores case and finds the text anywhere in the name. An empty text leaves all
  // projects in, and a text found nowhere leaves no row.
  const Case projectCases[] = {
    {"", projects},
    {"DEBUG", QStringList{"hello_debugio"}},
    {"hello", projects},
    {"nothing", {}},
  };
  for (const Case &c : projectCases) {
    projectChooser.lineEdit()->setText(c.typed);
    EXPECT_EQ(rowTexts(&projectChooser), c.rows) << c.typed.toStdString();
    // The current row is the first, marked where the text was found.
    EXPECT_EQ(projectChooser.currentMatch().matchStart,
              c.rows.isEmpty() ? -1 : int(c.rows.first().indexOf(c.typed, 0, Qt::CaseInsensitive)))
        << c.typed.toStdString();
  }
  projectChooser.lineEdit()->setText("");
  // The active project carries its note.
  auto *active = dynamic_cast<MatchListBoxItem *>(projectChooser.list()->item(1));
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->match().badge, "Active");
  QStringList chosen;
  QObject::connect(&projectChooser, &ProjectSelector::projectSelected, [&](const QString &key) { chosen << key; });
  projectChooser.lineEdit()->setText("debug");
  // Return chooses the current match. Narrowing to "debug" leaves one row, so the signal must
  // carry that project's name.
  QTest::keyClick(projectChooser.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(chosen, QStringList{"hello_debugio"});

  ConfigurationSelector configurationChooser(
      system.get(), [this] { return hello; }, "Release", nullptr, false);
  EXPECT_EQ(configurationChooser.lineEdit()->placeholderText(), "Search Build Configurations");
  EXPECT_EQ(rowTexts(&configurationChooser), configurations);
  // The main window's configuration is the current row after filling.
  EXPECT_EQ(configurationChooser.currentMatch().text, "Release");
  // Typing "debug" keeps Debug and DebugIO, as both contain it, while "IO" keeps the second alone.
  // "x" is in none of the names.
  const Case configurationCases[] = {
    {"debug", QStringList{"Debug", "DebugIO"}},
    {"IO", QStringList{"DebugIO"}},
    {"rel", QStringList{"Release"}},
    {"x", {}},
  };
  for (const Case &c : configurationCases) {
    configurationChooser.lineEdit()->setText(c.typed);
    EXPECT_EQ(rowTexts(&configurationChooser), c.rows) << c.typed.toStdString();
  }
  QStringList picked;
  QObject::connect(&configurationChooser, &ConfigurationSelector::configurationSelected,
          [&](const QString &name) { picked << name; });
  configurationChooser.lineEdit()->setText("io");
  QTest::keyClick(configurationChooser.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(picked, QStringList{"DebugIO"});

  // The popup forms as the menus hold them, for the pictures.
  ProjectSelector popupProjects(system.get(), [] { return QStringLiteral("hello_debugio"); }, nullptr, true);
  popupProjects.setFixedWidth(370);
  popupProjects.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(popupProjects.grab().save(screensDirectory() + "/project_selector.png"));
  ConfigurationSelector popupConfigurations(system.get(), [this] { return hello; }, "Debug", nullptr, true);
  popupConfigurations.setFixedWidth(350);
  popupConfigurations.show();
  popupConfigurations.lineEdit()->setText("de");
  QCoreApplication::processEvents();
  EXPECT_TRUE(popupConfigurations.grab().save(screensDirectory() + "/configuration_selector.png"));
}

// Records what the explorer asks of the main window.
struct RecordingHost
{
  QStringList calls;
  // The isIdle callback reads this field at each call, so a test can switch between idle and busy
  // while the host is installed.
  bool idle = true;
  // Installs callbacks that write to calls through a pointer to this object, so it must stay in
  // place until the destructor takes them out. Each call is noted as one short line with the bare
  // file name, such as "open main.c [Default]".
  RecordingHost()
  {
    ProjectWindow::Host host;
    host.openFile = [this](const QString &path, const QString &how) {
      calls << "open " + QFileInfo(path).fileName() + " [" + how + "]";
    };
    host.editFile = [this](const QString &path) { calls << "edit " + QFileInfo(path).fileName(); };
    host.runFile = [this](const QString &path) { calls << "run " + QFileInfo(path).fileName(); };
    // Files ending in .js are the ones that can run, which decides whether the context menu offers
    // "Run".
    host.canRun = [](const QString &path) { return path.endsWith(".js"); };
    host.isIdle = [this] { return idle; };
    ProjectWindow::setHost(host);
  }
  ~RecordingHost() { ProjectWindow::setHost({}); }
};

TEST_F(ProjectEditorsTest, FilesOpenAsTheirOpenActionSaysAndProjectsActivateOnlyWhenIdle)
{
  RecordingHost host;
  ProjectItem *main = ProjectItem::cast(childNamed(folderItem("Source Files"), "main.c"));
  ASSERT_NE(main, nullptr);
  const PropertyClass *openWith = system->propertyClass("file_open_with");
  ASSERT_NE(openWith, nullptr);
  // Every choice of the file's own "file_open_with" reaches the opener.
  for (const QString &how : {QString(), QStringLiteral("Default"), QStringLiteral("Text Editor"),
                             QStringLiteral("Binary Editor"), QStringLiteral("Web Browser"),
                             QStringLiteral("Run File")}) {
    // An empty string stands for a property that is not set, so it is removed instead of stored.
    // The opener must then get an empty text, which differs from the explicit choice "Default".
    if (how.isEmpty())
      system->resetProperty(main->element(), openWith, "Common");
    else
      system->setPropertyValue(main->element(), openWith, "Common", how);
    host.calls.clear();
    window->tree()->setCurrentItem(main);
    window->itemActivated(main);
    EXPECT_EQ(host.calls, QStringList{"open main.c [" + how + "]"}) << how.toStdString();
  }
  // A value set in another configuration is not the file's own.
  system->resetProperty(main->element(), openWith, "Common");
  // The value is set in Debug alone. Opening looks at "Common", so the opener must get an empty
  // text again.
  system->setPropertyValue(main->element(), openWith, "Debug", "Binary Editor");
  host.calls.clear();
  window->open();
  EXPECT_EQ(host.calls, QStringList{"open main.c []"});
  host.calls.clear();
  window->edit();
  window->run();
  window->runScript();
  // run() and runScript() both end in the host's runFile, hence the same line twice.
  EXPECT_EQ(host.calls, (QStringList{"edit main.c", "run main.c", "run main.c"}));
  // "Run" is offered only for a file type that runs.
  EXPECT_FALSE(window->contextMenuEntries(main).contains("Run"));
  const QString script = directory.path() + "/hello/check.js";
  // Creates an empty file. The temporary QFile is destroyed at the end of the statement, which
  // closes it.
  QFile(script).open(QIODevice::WriteOnly);
  ProjectItem *scriptRow = window->addFile(folderItem("System Files"), script, true);
  ASSERT_NE(scriptRow, nullptr);
  EXPECT_TRUE(window->contextMenuEntries(scriptRow).contains("Run"));

  // Return and double-click make a project active only while the IDE is
  // idle; a property row is edited only then.
  ProjectItem *helloRow = ProjectItem::cast(projectRow("hello"));
  ProjectItem *debugioRow = ProjectItem::cast(projectRow("hello_debugio"));
  window->makeActive(helloRow);
  struct Case
  {
    bool idle;
    bool byReturn;
    ProjectItem *expected;
  };
  // Each way of activating is tried while busy and while idle. When busy hello must stay the
  // active project; when idle hello_debugio takes its place.
  const Case cases[] = {{false, true, helloRow}, {false, false, helloRow}, {true, true, debugioRow},
                        {true, false, debugioRow}};
  for (const Case &c : cases) {
    // Sets hello active again, so a change made by the previous case cannot pass for a result of
    // this one.
    window->makeActive(helloRow);
    host.idle = c.idle;
    window->tree()->setCurrentItem(debugioRow);
    if (c.byReturn)
      window->returnPressed(debugioRow, Qt::NoModifier);
    else
      window->itemActivated(debugioRow);
    EXPECT_EQ(window->activeItem(), c.expected) << c.idle << c.byReturn;
  }
}

TEST_F(ProjectEditorsTest, TheFlagMenuHoldsThePaletteStrip)
{
  ProjectItem *main = ProjectItem::cast(childNamed(folderItem("Source Files"), "main.c"));
  ASSERT_NE(main, nullptr);
  window->show();
  window->tree()->setCurrentItem(main);
  QMenu menu;
  // The menu is filled without being shown, so its entries can be examined without a loop waiting
  // for the user.
  window->fillContextMenu(menu, main);
  QMenu *flags = nullptr;
  for (QAction *action : menu.actions())
    if (action->menu() && action->text() == "Fla&g")
      flags = action->menu();
  ASSERT_NE(flags, nullptr);
  PaletteStrip *strip = flags->findChild<PaletteStrip *>();
  ASSERT_NE(strip, nullptr);
  // One swatch per colour the flag property offers, and Clear.
  QStringList buttons;
  for (QToolButton *b : strip->findChildren<QToolButton *>())
    buttons << b->text();
  // The buttons must come in the order of the palette with Clear last. A colour added to the
  // palette needs a button here as well.
  EXPECT_EQ(buttons, ProjectSystem::paletteColorNames() + QStringList{"Clear"});
  // The Build heading's commands belong to the main window, absent here:
  // the heading goes with them, no section stands empty.
  const QList<QAction *> entries = menu.actions();
  QStringList headings;
  for (int i = 0; i < entries.size(); ++i) {
    // A heading is a separator that has a text. Plain separators and commands are passed over, and
    // the entry after a heading must be a command, or the section would be empty.
    if (!entries[i]->isSeparator() || entries[i]->text().isEmpty())
      continue;
    headings << entries[i]->text();
    EXPECT_TRUE(i + 1 < entries.size() && !entries[i + 1]->isSeparator()) << entries[i]->text().toStdString();
  }
  EXPECT_FALSE(headings.contains("Build")) << headings.join('|').toStdString();
  EXPECT_TRUE(headings.contains("Item")) << headings.join('|').toStdString();
  // popup() shows the menu and returns at once, where exec() would wait for a choice. Handling the
  // events then paints it before the picture is taken.
  menu.popup(QPoint(20, 20));
  QCoreApplication::processEvents();
  EXPECT_TRUE(menu.grab().save(screensDirectory() + "/explorer_file_menu.png"));
  menu.close();
  flags->popup(QPoint(40, 40));
  QCoreApplication::processEvents();
  EXPECT_TRUE(flags->grab().save(screensDirectory() + "/explorer_flag_menu.png"));
  const PropertyClass *flag = system->propertyClass("file_flag");
  // Teal and Dark Maroon are stored by name, the second one with its space. Clear comes last, so
  // there is a value for it to remove.
  for (const QString &colour : {QStringLiteral("Teal"), QStringLiteral("Dark Maroon"), QStringLiteral("Clear")}) {
    QToolButton *button = nullptr;
    for (QToolButton *b : strip->findChildren<QToolButton *>())
      if (b->text() == colour)
        button = b;
    ASSERT_NE(button, nullptr) << colour.toStdString();
    button->click();
    EXPECT_EQ(ProjectSystem::localPropertyValue(main->element(), flag, "Common"),
              colour == "Clear" ? QString() : colour);
  }
  flags->close();
}

TEST_F(ProjectEditorsTest, RemovingAConfigurationsPropertiesCanStopAsking)
{
  QTemporaryDir home;
  const QString rootBefore = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(home.path());
  std::unique_ptr<EnvironmentSettings> own;
  if (!EnvironmentSettings::instance()) {
    own = std::make_unique<EnvironmentSettings>();
    own->defineSettings();
  }
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  ASSERT_NE(settings, nullptr);
  // The two options are changed for this test and put back at its end, as the settings object can
  // be shared with other tests.
  EnvironmentPropertyValue *display = settings->option("Environment/Project Explorer/Properties Display");
  EnvironmentPropertyValue *confirm = settings->option("Project Explorer/Confirm Configuration Folder Delete");
  ASSERT_NE(display, nullptr);
  ASSERT_NE(confirm, nullptr);
  const QString displayBefore = display->valueText();
  display->setPropertyValue("Modified");
  confirm->setPropertyValue("Yes");
  const PropertyClass *level = system->propertyClass("gcc_optimization_level");
  ASSERT_NE(level, nullptr);
  // Two configurations with a property each on the project.
  system->setPropertyValue(hello, level, "Debug", "Level 1");
  system->setPropertyValue(hello, level, "Release", "Level 3");
  // The configuration rows as the explorer shows them: each groups the
  // properties set in that configuration.
  auto configurationRow = [&](const QString &name) -> QTreeWidgetItem * {
    // Builds a configuration row with one property below it. The roles mark the kinds of both
    // rows, and the row's text gives the configuration whose properties are to be removed.
    auto *row = new QTreeWidgetItem(projectRow(), QStringList{name});
    row->setData(0, ProjectPropertyRows::KindRole, int(ProjectPropertyRows::ConfigurationKind));
    auto *property = new QTreeWidgetItem(row);
    property->setData(0, ProjectPropertyRows::KindRole, int(ProjectPropertyRows::PropertyKind));
    property->setData(0, ProjectPropertyRows::ClassRole, QStringLiteral("gcc_optimization_level"));
    return row;
  };
  QTreeWidgetItem *debug = configurationRow("Debug");
  ASSERT_NE(debug, nullptr);
  int asked = 0;
  // Answering only returns a button. This callback also has to reach the check box in the message
  // box, so it is installed directly and the earlier one is put back at the end.
  TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    ++asked;
    // The user asks not to be asked again and answers Yes.
    EXPECT_NE(box.showAgainBox(), nullptr);
    // Unchecking "show again" together with Yes does two things: the properties are removed, and
    // the confirmation setting is switched off, which is checked after the deletion.
    if (box.showAgainBox())
      box.showAgainBox()->setChecked(false);
    return int(TolmDialog::Yes);
  });
  window->tree()->setCurrentItem(debug);
  window->del();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(ProjectSystem::localPropertyValue(hello, level, "Debug").isEmpty());
  EXPECT_FALSE(confirm->toBool());
  QTreeWidgetItem *release = configurationRow("Release");
  ASSERT_NE(release, nullptr);
  window->tree()->setCurrentItem(release);
  window->del();
  // The count is still 1, so Release went without a question. Its property is gone all the same,
  // which shows that the removal does not depend on the box.
  EXPECT_EQ(asked, 1) << "asked again after \"don't ask again\"";
  EXPECT_TRUE(ProjectSystem::localPropertyValue(hello, level, "Release").isEmpty());
  TolmMessageBox::setAnswerer(previous);
  confirm->setPropertyValue("Yes");
  display->setPropertyValue(displayBefore);
  EnvironmentSettings::setRootUserDirectory(rootBefore);
}

TEST_F(ProjectEditorsTest, ARemovedFileTakesItsBuildOutputsWithIt)
{
  // The reference: the same solution built and cleaned by zephbuild.
  QTemporaryDir reference;
  // Copied before anything is built, so both directories start from the same files and differ only
  // in what is done to them afterwards.
  ASSERT_EQ(QProcess::execute("cp", {"-r", directory.path() + "/hello", reference.path()}), 0);
  // Both copies are built in the same way. One is then cleaned by zephbuild, while in the other
  // main.c is deleted from the project, and what remains of main is compared.
  for (const QString &where : {directory.path() + "/hello", reference.path() + "/hello"}) {
    const ToolRun built = runTool(install + "/bin/zephbuild", {"-config", "Debug", "-project", "hello", "hello.kqp"}, where);
    ASSERT_EQ(built.status, 0) << built.output.toStdString();
  }
  const ToolRun cleaned =
      runTool(install + "/bin/zephbuild", {"-clean", "-config", "Debug", "-project", "hello", "hello.kqp"},
              reference.path() + "/hello");
  ASSERT_EQ(cleaned.status, 0) << cleaned.output.toStdString();
  // What lies in an output directory for a file: the names find lists.
  auto made = [&](const QString &root, const QString &stem) {
    // The pattern "main.*" finds the file's outputs whatever their extension. The paths are cut to
    // bare names and sorted, so lists from two different directories can be compared.
    const ToolRun found = runTool("find", {root + "/hello/hello Debug", "-name", stem + ".*"}, root);
    QStringList names = found.output.split('\n', Qt::SkipEmptyParts);
    for (QString &n : names)
      n = QFileInfo(n).fileName();
    names.sort();
    return names;
  };
  ASSERT_TRUE(made(directory.path(), "main").contains("main.o"));
  // Taken before the deletion, to show later that another file's outputs were not touched.
  const QStringList statsBefore = made(directory.path(), "stats");
  ASSERT_TRUE(statsBefore.contains("stats.o"));
  // Names the configuration that was built above, so the deletion looks for outputs in the right
  // directory. It is reset straight afterwards because the hook is static.
  PropertyWindowServices::setBuildConfigurationSource([] { return QStringLiteral("Debug"); });
  window->tree()->setCurrentItem(childNamed(folderItem("Source Files"), "main.c"));
  window->del();
  PropertyWindowServices::setBuildConfigurationSource(nullptr);
  EXPECT_EQ(childNamed(folderItem("Source Files"), "main.c"), nullptr);
  // main.c's outputs went as a clean takes them; the other files' stay.
  EXPECT_EQ(made(directory.path(), "main"), made(reference.path(), "main"));
  // Checked on its own as well, since the comparison with the cleaned copy would also hold if
  // neither directory had lost the object file.
  EXPECT_FALSE(made(directory.path(), "main").contains("main.o"));
  EXPECT_EQ(made(directory.path(), "stats"), statsBefore);
}

TEST_F(ProjectEditorsTest, AFoldersFilterRowIsNamedByItsKindOfFolder)
{
  QDir(directory.path() + "/hello").mkpath("lib");
  // Added with a path, which makes it a dynamic folder, while Source Files is an ordinary one. The
  // two differ in the description their filter property must carry.
  ProjectItem *library =
      window->addFolder(ProjectItem::cast(projectRow()), "Library", directory.path() + "/hello/lib", "*.c", false, "");
  ASSERT_NE(library, nullptr);
  struct Case
  {
    ProjectElement *folder;
    QString shortDescription;
  };
  const Case cases[] = {{folderItem("Source Files")->element(), "Filter"},
                        {library->element(), "Dynamic Folder Filter"}};
  for (const Case &c : cases) {
    // The caller owns the returned list and frees it through the unique_ptr.
    std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(c.folder, "Common"));
    QStringList filters;
    for (PropertyValue *value : *values)
      if (value->propertyClass() && value->propertyClass()->name() == "filter")
        filters << value->propertyClass()->shortDescription();
    // Comparing whole lists also checks the number: a folder must have exactly one filter value,
    // not both kinds at once.
    EXPECT_EQ(filters, QStringList{c.shortDescription}) << ProjectSystem::nodeName(c.folder).toStdString();
  }
}

} // namespace
