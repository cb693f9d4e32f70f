// The Project Explorer on the shipped example solution, copied to a
// temporary directory: the rows it shows, the name filter, the refresh
// marks, the clipboard's names for copies, undo and redo, renaming, the
// portable paths of added files, the context menu by row kind and a
// solution file changed on disk.

#include "ARMProjectSystem.h"
#include "DESCipher.h"
#include "EnvironmentSettings.h"
#include "SessionPassword.h"
#include "GuiTestSupport.h"
#include "LargeSolution.h"
#include "ProjectDependencyEditor.h"
#include "FileSelectorComboBox.h"
#include "NewFolderDialog.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "PropertyEditing.h"
#include "PropertyWindowServices.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SearchBox.h"
#include "TolmDialog.h"
#include "TolmFrame.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QDomDocument>
#include <sys/stat.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file that can't be opened gives a null string, not a failure. To the checks that use count()
// or contains() it looks like an empty file, so they fail on the missing text.
QString readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this function alone:
// the calling test goes on. The text is flushed when f is destroyed at the closing brace, so a
// process started afterwards, such as cmp or xmllint, reads the whole file.
void writeFile(const QString &path, const QString &text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
  f.write(text.toUtf8());
}

// Answers message boxes with a button and keeps their texts.
class Answering
{
public:
  // The installed handler captures this, so the object has to stay where it was built for as long
  // as it is installed. Every box shown in that time gets the same code back.
  explicit Answering(int code)
  {
    // setAnswerer hands back the handler it replaces, and the destructor reinstalls it. Lifetimes
    // must therefore nest, the last one built going first, which block scope gives. Tests use
    // inner braces to end one answer before the next begins.
    previous = TolmMessageBox::setAnswerer([this, code](TolmMessageBox &box) {
      texts.append(box.text());
      return code;
    });
  }
  ~Answering() { TolmMessageBox::setAnswerer(previous); }
  // One entry per box, in the order shown, so the size is the number of questions asked and an
  // empty list proves that none was.
  QStringList texts;
  TolmMessageBox::Answerer previous;
};

// Compares the displayed text of column 0 exactly, case included. A project is therefore found as
// "Project 'hello'" and not as "hello". Hidden rows are found too, the first match wins, and no
// match gives null. The parent is used without a check and must exist.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text)
      return parent->child(i);
  return nullptr;
}

// Gives the rows in the order the tree shows them, hidden ones included. For the order in the
// solution itself use nodeChildNames().
QStringList childTexts(QTreeWidgetItem *parent)
{
  QStringList texts;
  for (int i = 0; i < parent->childCount(); ++i)
    texts << parent->child(i)->text(0);
  return texts;
}

// Reads the project elements instead of the rows, in their stored order and without the
// configurations. The two orders can differ: after a removal is undone the elements read stats.c,
// stats.h, main.c while the rows still read main.c, stats.c, stats.h. Tests compare both to see
// that tree and elements agree.
QStringList nodeChildNames(ProjectElement *node)
{
  QStringList names;
  for (ProjectElement *c = ProjectSystem::firstChild(node); c; c = ProjectSystem::nextSibling(c))
    if (!ProjectSystem::isConfiguration(c))
      names << ProjectSystem::nodeName(c);
  return names;
}

// googletest builds a new fixture object for each test, so each one edits its own copy of the
// example, and a rename or save in one test can't show up in the next.
class ProjectWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Qt can't construct a widget before the application object exists, so this comes ahead of the
    // window.
    testApplication();
    ASSERT_TRUE(directory.isValid());
    solutionFile = directory.path() + "/hello/hello.kqp";
    // The target directory exists already, so cp -r creates "hello" inside it, which is the place
    // solutionFile names. A fatal failure here or elsewhere in SetUp skips the test body, but
    // TearDown still runs; resetting the empty pointers does nothing then.
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_SAMPLES "/hello"), directory.path()}), 0);
    system = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    window = std::make_unique<ProjectWindow>();
    window->resize(320, 560);
    // openSolutionFile may change the string it is given: opening an archive turns it into the
    // path of the extracted solution. A copy is passed so that solutionFile keeps naming the
    // original.
    QString path = solutionFile;
    ASSERT_TRUE(window->openSolutionFile(path));
  }
  void TearDown() override
  {
    // The reverse of the order in SetUp: the window goes while the project system still exists.
    window.reset();
    system.reset();
  }
  // These helpers look the row up on each call, so they follow a reopened solution where a kept
  // pointer might not. They go by label, though: once the project is renamed to "app",
  // projectRow() finds nothing.
  QTreeWidgetItem *solutionRow() { return window->tree()->topLevelItem(0); }
  QTreeWidgetItem *projectRow() { return childNamed(solutionRow(), "Project 'hello'"); }
  // Looks among the direct children of the hello project and by the name now displayed, so after a
  // rename the new name has to be used.
  ProjectItem *folderItem(const QString &name) { return ProjectItem::cast(childNamed(projectRow(), name)); }

  QTemporaryDir directory;
  QString solutionFile;
  std::unique_ptr<ARMProjectSystem> system;
  std::unique_ptr<ProjectWindow> window;
};

TEST_F(ProjectWindowTest, OpensToSolutionAndProjectRowsInSortOrder)
{
  ASSERT_EQ(window->tree()->topLevelItemCount(), 1);
  EXPECT_EQ(solutionRow()->text(0), "Solution 'hello'");
  EXPECT_EQ(childTexts(solutionRow()), (QStringList{"Project 'hello'", "Project 'hello_debugio'"}));
  EXPECT_EQ(childTexts(projectRow()), (QStringList{"Source Files", "System Files"}));
  EXPECT_EQ(childTexts(childNamed(projectRow(), "Source Files")), (QStringList{"main.c", "stats.c", "stats.h"}));
  auto *solution = ProjectItem::cast(solutionRow());
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(solution->isSolution());
  EXPECT_TRUE(ProjectItem::cast(projectRow())->isProject());
  EXPECT_EQ(folderItem("Source Files")->sortGroup(), 0);
  EXPECT_EQ(ProjectItem::cast(folderItem("Source Files")->child(0))->sortGroup(), 1);
  // Each node knows its row, and the first project is the active one, bold.
  EXPECT_EQ(ProjectSystem::nodeItem(system->solution()), solution);
  ASSERT_NE(window->activeItem(), nullptr);
  EXPECT_EQ(window->activeItem()->displayName(), "hello");
  EXPECT_TRUE(window->activeItem()->isBold());
  // A project with an "order" attribute of -1 sorts before the others.
  ProjectElement *debugio = ProjectSystem::findProject(system->solution(), "hello_debugio");
  // By name hello comes before hello_debugio; the attribute turns that round. It is set in memory,
  // written out and read back by opening the solution again, so the check covers its way through
  // the file as well. The active project follows the new order, because it is the first one.
  ProjectSystem::setAttribute(debugio, "order", "-1");
  ASSERT_TRUE(system->writeSolution(system->solution()));
  QString path = solutionFile;
  ASSERT_TRUE(window->openSolutionFile(path));
  EXPECT_EQ(childTexts(solutionRow()), (QStringList{"Project 'hello_debugio'", "Project 'hello'"}));
  EXPECT_EQ(ProjectSystem::nodeName(window->activeProject()), "hello_debugio");
  // Closing leaves the empty tree saying so.
  window->closeSolution();
  EXPECT_EQ(window->tree()->topLevelItemCount(), 0);
  EXPECT_EQ(window->tree()->emptyText(), "No project");
  EXPECT_FALSE(system->hasSolution());
}

TEST_F(ProjectWindowTest, NameFilterKeepsMatchesAndTheirAncestors)
{
  // Both lists are sorted before they are compared, so the order in the table is free, but
  // duplicates count: stats.h is listed twice because each of the two projects holds one.
  struct Case
  {
    QString pattern;
    QStringList visibleFiles;
    QString emptyText;
  };
  // The rows show the rules of matching. Case is ignored and the text may stand anywhere in the
  // name, so "MAIN" finds debugio_main.c too. Spaces around the pattern are dropped. An empty
  // pattern lets all twelve files through, yet the tree's empty text stays "No matches" as long as
  // filtering is on.
  const Case cases[] = {
    {"MAIN", {"main.c", "debugio_main.c"}, "No matches"},
    {"  stats.H ", {"stats.h", "stats.h"}, "No matches"},
    {"zzz", {}, "No matches"},
    {"", {"main.c", "stats.c", "stats.h", "startup.s", "memory_map.xml", "placement.xml", "debugio_main.c",
          "stats.c", "stats.h", "debugio_startup.c", "debugio.ld", "debugio.c"}, "No matches"},
  };
  window->startNameFiltering();
  EXPECT_FALSE(window->filterPanel()->isHidden());
  for (const Case &c : cases) {
    window->searchBox()->lineEdit()->setText(c.pattern);
    // Called directly, so the result is there at once and doesn't depend on when the edit of the
    // search box would start the filtering.
    window->processFiltering();
    QStringList visible;
    // A lambda has no name to call itself by, so it goes through the std::function, captured by
    // reference because walk isn't initialised yet when the lambda is made. The walk goes below
    // hidden rows as well, so a file left unhidden under a hidden folder is counted and shows up
    // as a mismatch.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
      ProjectItem *p = ProjectItem::cast(item);
      if (!item->isHidden() && p && p->isFile())
        visible << item->text(0);
      for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i));
    };
    walk(solutionRow());
    visible.sort();
    QStringList expected = c.visibleFiles;
    expected.sort();
    EXPECT_EQ(visible, expected) << c.pattern;
    EXPECT_EQ(window->tree()->emptyText(), c.emptyText) << c.pattern;
  }
  // The match is highlighted where it occurs, its ancestors stay open.
  window->searchBox()->lineEdit()->setText("MAIN");
  window->processFiltering();
  auto *source = folderItem("Source Files");
  // This pointer is used again after the filter is cancelled, so the test also relies on filtering
  // to hide and show rows, not to rebuild them.
  auto *main = static_cast<TolmListViewItem *>(childNamed(source, "main.c"));
  EXPECT_EQ(main->matchStart(), 0);
  EXPECT_EQ(main->matchLength(), 4);
  EXPECT_FALSE(source->isHidden());
  EXPECT_TRUE(source->isExpanded());
  EXPECT_TRUE(folderItem("System Files")->isHidden());
  window->cancelNameFiltering();
  EXPECT_TRUE(window->filterPanel()->isHidden());
  EXPECT_FALSE(folderItem("System Files")->isHidden());
  // Minus one stands for no match. Zero couldn't, since it is the valid start of a match at the
  // beginning of the name, as above.
  EXPECT_EQ(main->matchStart(), -1);
}

TEST_F(ProjectWindowTest, MarksQueueRowsOnceAndTheTimerAppliesThem)
{
  auto *file = ProjectItem::cast(folderItem("Source Files")->child(0));
  auto *folder = folderItem("Source Files");
  // The folder is asked for both updates but takes the label one alone. The second mark repeats a
  // flag that is already set, so the display queue must hold the folder once, not twice.
  window->markItem(folder, ProjectItem::LabelUpdate | ProjectItem::StatusUpdate);
  window->markItem(folder, ProjectItem::LabelUpdate);
  window->markItem(file, ProjectItem::StatusUpdate);
  // Folders have no source-control state.
  EXPECT_EQ(window->displayQueue(), (QList<ProjectItem *>{folder}));
  EXPECT_EQ(window->statusQueue(), (QList<ProjectItem *>{file}));
  EXPECT_FALSE(folder->hasUpdateFlag(ProjectItem::StatusUpdate));
  // Taking away the flag must also take the row out of the matching queue, or the timer would
  // still work on it.
  window->unmarkItem(file, ProjectItem::StatusUpdate);
  EXPECT_TRUE(window->statusQueue().isEmpty());
  // A property set through the project system marks the node's row.
  window->refreshNext();
  ProjectElement *project = ProjectItem::cast(projectRow())->element();
  system->setProjectPropertyValue(project, system->propertyClass("gcc_optimization_level"), "Common", "Level 2");
  // The macro runs the event loop while it waits, which the refresh timer needs in order to fire.
  // It polls until the queue is empty and the row's flag is cleared, and fails after 30 seconds.
  QTRY_VERIFY_WITH_TIMEOUT(window->displayQueue().isEmpty() &&
                               !ProjectItem::cast(projectRow())->hasUpdateFlag(ProjectItem::LabelUpdate),
                           30000);
  // Deleting a row takes it out of the queues.
  window->markItem(file, ProjectItem::StatusUpdate);
  window->tree()->setCurrentItem(file);
  window->removeSelectedItem();
  // The pointer is just compared with the queue's entries here, not followed, since the row has
  // been removed from the tree.
  EXPECT_FALSE(window->statusQueue().contains(file));
}

TEST_F(ProjectWindowTest, PasteNamesCopiesAndUndoRedoRestoreTheTree)
{
  auto *source = folderItem("Source Files");
  ProjectElement *project = ProjectItem::cast(projectRow())->element();
  window->tree()->setCurrentItem(source);
  EXPECT_TRUE(window->canCopy());
  EXPECT_FALSE(window->canPaste());
  window->copy();
  // Paste goes into the current row. The project is selected again before the second paste, so the
  // target doesn't depend on what the first one leaves selected.
  window->tree()->setCurrentItem(projectRow());
  ASSERT_TRUE(window->canPaste());
  window->paste();
  window->tree()->setCurrentItem(projectRow());
  window->paste();
  // The first copy is called "Copy of" the name; when that is taken, the next is numbered and
  // drops the "of". The elements stand in the order they were pasted, behind the folders that were
  // there before.
  EXPECT_EQ(nodeChildNames(project),
            (QStringList{"Source Files", "System Files", "Copy of Source Files", "Copy (2) Source Files"}));
  EXPECT_NE(childNamed(projectRow(), "Copy (2) Source Files"), nullptr);
  EXPECT_EQ(childTexts(childNamed(projectRow(), "Copy of Source Files")), (QStringList{"main.c", "stats.c", "stats.h"}));
  // A folder cannot go into a solution; a project can.
  window->tree()->setCurrentItem(solutionRow());
  EXPECT_FALSE(window->canPaste());

  // The table: each step and the children it leaves.
  struct Step
  {
    // A pointer to a member function lets undo and redo share one table. The children are the
    // state after the step, and each step starts from what the one before it left, so the order of
    // the rows matters.
    void (ProjectWindow::*command)();
    QStringList children;
  };
  // Two undos take back the two pastes, the later one first, and two redos bring them back. The
  // third redo has nothing left to do and must change nothing, which is why the last two rows
  // expect the same children.
  const Step steps[] = {
    {&ProjectWindow::undo, {"Source Files", "System Files", "Copy of Source Files"}},
    {&ProjectWindow::undo, {"Source Files", "System Files"}},
    {&ProjectWindow::redo, {"Source Files", "System Files", "Copy of Source Files"}},
    {&ProjectWindow::redo, {"Source Files", "System Files", "Copy of Source Files", "Copy (2) Source Files"}},
    {&ProjectWindow::redo, {"Source Files", "System Files", "Copy of Source Files", "Copy (2) Source Files"}},
  };
  for (const Step &step : steps) {
    (window.get()->*step.command)();
    // The elements are checked in their exact order. The rows are sorted first, because the tree
    // orders them by its own rule, and so are checked for their names alone.
    EXPECT_EQ(nodeChildNames(project), step.children);
    QStringList rows = childTexts(projectRow());
    rows.sort();
    QStringList expected = step.children;
    expected.sort();
    EXPECT_EQ(rows, expected);
  }
  EXPECT_FALSE(window->canRedo());
  // Removing a file and undoing it puts it back at the end of its folder.
  window->tree()->setCurrentItem(source->child(0));
  window->removeSelectedItem();
  EXPECT_EQ(nodeChildNames(source->element()), (QStringList{"stats.c", "stats.h"}));
  window->undo();
  EXPECT_EQ(nodeChildNames(source->element()), (QStringList{"stats.c", "stats.h", "main.c"}));
  // The rows are sorted by name, so the tree looks as it did before the removal although the
  // element now stands last.
  EXPECT_EQ(childTexts(source), (QStringList{"main.c", "stats.c", "stats.h"}));
  // The pasted folders are written with the solution and xmllint reads it.
  ASSERT_TRUE(window->save());
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", solutionFile}), 0);
  // The name has to be written exactly once. The second copy doesn't add to the count, because
  // "Copy (2) Source Files" doesn't contain the text searched for.
  EXPECT_EQ(readFile(solutionFile).count("Name=\"Copy of Source Files\""), 1);
}

TEST_F(ProjectWindowTest, RenameClashAndRenameHistory)
{
  auto *source = folderItem("Source Files");
  window->tree()->setCurrentItem(source);
  ASSERT_TRUE(window->canRename());
  {
    // Its own name and its sibling's are in use.
    Answering answer(TolmDialog::Ok);
    for (const QString &name : {QString("System Files"), QString("Source Files")}) {
      // Stands in for the end of an edit in the tree: the row has the new text already while the
      // element still has the old name. itemRenamed then either carries the name over to the
      // element or puts the old text back in the row.
      source->setText(0, name);
      window->itemRenamed(source, 0);
    }
    EXPECT_EQ(answer.texts.size(), 2);
    EXPECT_EQ(answer.texts.value(0), "System Files is already in use");
  }
  EXPECT_EQ(ProjectSystem::nodeName(source->element()), "Source Files");
  EXPECT_EQ(source->text(0), "Source Files");
  // A refused rename must leave no step behind, or the next undo would seem to do nothing.
  EXPECT_FALSE(window->canUndo());
  source->setText(0, "Src");
  window->itemRenamed(source, 0);
  source->setText(0, "Sources");
  window->itemRenamed(source, 0);
  EXPECT_EQ(ProjectSystem::nodeName(source->element()), "Sources");
  // Each rename is a step of its own: Source Files became Src and then Sources. Two undos lead
  // back to the start, and the single redo stops at Src.
  window->undo();
  window->undo();
  EXPECT_EQ(ProjectSystem::nodeName(source->element()), "Source Files");
  EXPECT_EQ(source->text(0), "Source Files");
  window->redo();
  EXPECT_EQ(ProjectSystem::nodeName(source->element()), "Src");
  // A project row shows its plain name for editing and its label after.
  auto *project = ProjectItem::cast(projectRow());
  // The label "Project 'hello'" is made from the name. Editing has to start from the plain name,
  // or the word and the quotes would end up in it. The lookup of "app" below shows that the
  // element was renamed and not just the row.
  project->startRename();
  EXPECT_EQ(project->text(0), "hello");
  project->setText(0, "app");
  window->itemRenamed(project, 0);
  EXPECT_EQ(project->text(0), "Project 'app'");
  EXPECT_NE(ProjectSystem::findProject(system->solution(), "app"), nullptr);
}

TEST_F(ProjectWindowTest, PortablePathsOfAddedFiles)
{
  // N is a parent directory of M, so the same path can be written with either, and the table can
  // show which one is taken. Other names give a null string.
  auto macro = [](const QString &name) {
    return name == "M" ? QString("/opt/tools") : name == "N" ? QString("/opt") : QString();
  };
  struct Case
  {
    QString path;
    bool folder;
    QStringList macros;
    QString expected;
  };
  // The first macro in the list that holds the path wins, not the closest: with N ahead of M the
  // result is $(N)/tools/lib/x.c. A directory matches as a whole, so /opt/toolsextra isn't inside
  // /opt/tools and gets a relative path, two levels up from /work/p. The project directory itself
  // becomes ".", and a path that is relative already stays unchanged.
  const Case cases[] = {
    {"/opt/tools/lib/x.c", false, {"M", "N"}, "$(M)/lib/x.c"},
    {"/opt/tools/lib/x.c", false, {"N", "M"}, "$(N)/tools/lib/x.c"},
    {"/opt/tools/x.c", false, {"M"}, "$(M)/x.c"},
    {"/opt/tools", true, {"M"}, "$(M)"},
    {"/opt/toolsextra/x.c", false, {"M"}, "../../opt/toolsextra/x.c"},
    {"/work/p/src/a.c", false, {"M"}, "src/a.c"},
    {"/work/p", true, {"M"}, "."},
    {"/work/q/b.c", false, {}, "../q/b.c"},
    {"rel/c.c", false, {"M"}, "rel/c.c"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ProjectWindow::portablePath("/work/p", c.path, c.folder, macro, c.macros), c.expected) << c.path;
  // Through the window: a file the project holds already is skipped quietly,
  // or asked about.
  auto *source = folderItem("Source Files");
  const QString main = directory.path() + "/hello/main.c";
  // The last argument decides whether the user is asked about a file that is already there.
  // Skipping quietly and answering No both return null, so a caller can't tell them apart by the
  // result.
  EXPECT_EQ(window->addFile(source, main, true), nullptr);
  {
    Answering answer(TolmDialog::No);
    EXPECT_EQ(window->addFile(source, main, false), nullptr);
    ASSERT_EQ(answer.texts.size(), 1);
    EXPECT_TRUE(answer.texts[0].startsWith("The file " + main + " is already in the project.")) << answer.texts[0];
  }
  writeFile(directory.path() + "/hello/extra.c", "int extra;\n");
  ProjectItem *added = window->addFile(source, directory.path() + "/hello/extra.c", false);
  ASSERT_NE(added, nullptr);
  // The file lies in the project's directory, so the bare name is stored, though an absolute path
  // was passed in.
  EXPECT_EQ(ProjectSystem::fileNameText(added->element()), "extra.c");
  EXPECT_EQ(window->tree()->currentItem(), added);
  // Undo takes the new file out of the project again, so added must not be used from here on.
  window->undo();
  EXPECT_EQ(nodeChildNames(source->element()), (QStringList{"main.c", "stats.c", "stats.h"}));
}

TEST_F(ProjectWindowTest, ContextMenuEntriesByRowKind)
{
  // The entries form a flat list in which the first character tells the kind: '#' begins a titled
  // section, '>' begins a submenu, and the others are command names. For "#Build" this keeps
  // "Build".
  auto sections = [](const QStringList &entries) {
    QStringList titles;
    for (const QString &e : entries)
      if (e.startsWith('#'))
        titles << e.mid(1);
    return titles;
  };
  const QStringList solution = window->contextMenuEntries(ProjectItem::cast(solutionRow()));
  EXPECT_EQ(sections(solution), (QStringList{"Solution Properties", "Build", "Solution", "Item"}));
  EXPECT_FALSE(solution.contains("EditRemove")); // the loaded solution itself
  EXPECT_TRUE(solution.contains("ProjectAddNewProject"));
  const QStringList project = window->contextMenuEntries(ProjectItem::cast(projectRow()));
  EXPECT_EQ(sections(project), (QStringList{"Project Properties", "Build", "Project", "Item"}));
  EXPECT_TRUE(project.contains("BuildLink"));
  EXPECT_FALSE(project.contains(">Project Only"));
  // The active project is not offered as active again; the other one is.
  EXPECT_FALSE(project.contains("ProjectSetActiveProject"));
  auto *other = ProjectItem::cast(childNamed(solutionRow(), "Project 'hello_debugio'"));
  EXPECT_TRUE(window->contextMenuEntries(other).contains("ProjectSetActiveProject"));
  // With dependencies the link step is in "Project Only".
  system->setPropertyValue(other->element(), system->propertyClass("project_dependencies"), "Common", "hello");
  const QStringList dependent = window->contextMenuEntries(other);
  const int only = dependent.indexOf(">Project Only");
  // indexOf gives -1 for a missing entry. Without this stop the next comparison would hold for any
  // BuildLink in the list, even with no submenu there.
  ASSERT_GE(only, 0);
  EXPECT_GT(dependent.indexOf("BuildLink"), only);
  const QStringList folder = window->contextMenuEntries(folderItem("Source Files"));
  EXPECT_EQ(sections(folder), (QStringList{"Folder Properties", "Build", "Folder", "Item"}));
  EXPECT_TRUE(folder.contains("ProjectExcludeFromBuild"));
  // The rows are sorted by name, so child 0 of this folder is main.c and child 2, used further
  // down, is stats.h.
  const QStringList file = window->contextMenuEntries(ProjectItem::cast(folderItem("Source Files")->child(0)));
  EXPECT_EQ(sections(file), (QStringList{"File Properties", "Build", "File", "Item"}));
  EXPECT_TRUE(file.contains("BuildCompile"));
  // The header is not compiled: no Build section.
  const QStringList header = window->contextMenuEntries(ProjectItem::cast(folderItem("Source Files")->child(2)));
  EXPECT_EQ(sections(header), (QStringList{"File Properties", "File", "Item"}));
  // The edit predicates by kind.
  window->tree()->setCurrentItem(solutionRow());
  // The predicates take no argument and judge the current row, so it has to be set first. Solution
  // and file are opposites here: the solution can be renamed but not copied or deleted, the file
  // can be copied and deleted but not renamed.
  EXPECT_FALSE(window->canCopy());
  EXPECT_FALSE(window->canDelete());
  EXPECT_TRUE(window->canRename());
  window->tree()->setCurrentItem(folderItem("Source Files")->child(0));
  EXPECT_TRUE(window->canCopy());
  EXPECT_TRUE(window->canDelete());
  EXPECT_FALSE(window->canRename());
}

TEST_F(ProjectWindowTest, ExcludeFromBuildWritesTheSettingOfTheBuildConfiguration)
{
  auto *file = ProjectItem::cast(folderItem("Source Files")->child(1));
  window->tree()->setCurrentItem(file);
  // Works on the current row as well, here stats.c, the second in sort order. The setting is read
  // back through the project system and switched both ways, so the second call has to undo the
  // first.
  window->excludeFromBuild(true);
  EXPECT_TRUE(system->isExcludedFromBuild(file->element(), "Common"));
  window->excludeFromBuild(false);
  EXPECT_FALSE(system->isExcludedFromBuild(file->element(), "Common"));
}

TEST_F(ProjectWindowTest, OutsideEditOfTheSolutionFileLosesNothing)
{
  // Read before the rename, so that the outside version built from it differs from the loaded
  // solution in both directions: it lacks "Ours" and has "Theirs".
  const QString original = readFile(solutionFile);
  // Ours: a renamed folder, not saved.  Theirs: a new project on disk.
  auto *source = folderItem("Source Files");
  source->setText(0, "Ours");
  window->itemRenamed(source, 0);
  QString theirs = original;
  theirs.replace("</solution>", "  <project Name=\"Theirs\" />\n</solution>");
  QTest::qWait(1100); // a newer modification time in whole seconds
  writeFile(solutionFile, theirs);
  {
    Answering answer(TolmDialog::No);
    window->checkProjectChanged();
    ASSERT_EQ(answer.texts.size(), 1);
    EXPECT_TRUE(answer.texts[0].startsWith("The project file been modified within ")) << answer.texts[0];
    EXPECT_TRUE(answer.texts[0].endsWith("Do you want to re-load the project?"));
    // No: the loaded solution stays; the outside version is kept beside it.
    window->checkProjectChanged();
    EXPECT_EQ(answer.texts.size(), 1) << "asked again without a further change";
  }
  // cmp -s prints nothing and returns 0 for equal files. Answering No doesn't write over the
  // solution file, so it still holds the outside text, and the kept copy must match it.
  EXPECT_EQ(QProcess::execute("cmp", {"-s", solutionFile, solutionFile + ".external"}), 0);
  EXPECT_NE(folderItem("Ours"), nullptr);
  // A second outside change, answered Yes: our unsaved state is kept beside
  // the file and the outside version is loaded.
  QTest::qWait(1100);
  // The extra line break gives a new content and the wait a newer time, so this counts as a change
  // of its own and not as the one already answered.
  writeFile(solutionFile, theirs + "\n");
  {
    Answering answer(TolmDialog::Yes);
    window->checkProjectChanged();
    EXPECT_EQ(answer.texts.size(), 1);
  }
  EXPECT_NE(childNamed(solutionRow(), "Project 'Theirs'"), nullptr);
  // The folder has its old name again because the outside version never had the rename. Our name
  // now lives on in the .unsaved file, which is checked next.
  EXPECT_NE(folderItem("Source Files"), nullptr);
  const QString unsaved = readFile(solutionFile + ".unsaved");
  EXPECT_TRUE(unsaved.contains("Name=\"Ours\"")) << unsaved;
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", solutionFile + ".unsaved"}), 0);
  // Our own save is no outside change.
  ProjectSystem::setAttribute(ProjectItem::cast(projectRow())->element(), "x_note", "1");
  ASSERT_TRUE(window->save());
  Answering none(TolmDialog::Yes);
  window->checkProjectChanged();
  EXPECT_TRUE(none.texts.isEmpty());
}

TEST_F(ProjectWindowTest, ParseErrorPutsTheCaretOnTheReportedLine)
{
  const QString bad = directory.path() + "/bad.kqp";
  QString text = "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"bad\" target=\"8\" version=\"2\">\n";
  for (int i = 0; i < 9; ++i)
    text += "  <project Name=\"p" + QString::number(i) + "\" />\n";
  text += "  <project Name=\"broken\" <\n</solution>\n"; // line 12
  writeFile(bad, text);
  // xmllint reports the fault on line 12 as well.
  QProcess lint;
  lint.start("xmllint", {"--noout", bad});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(lint.readAllStandardError()).contains(":12:"));
  QString openedPath;
  int openedLine = -1;
  // The callback refers to local variables, so it has to be removed before the test ends. That
  // happens right after the open, with no ASSERT in between that could return early.
  ProjectWindow::setTextFileOpener([&](const QString &path, int line, int) {
    openedPath = path;
    openedLine = line;
  });
  Answering answer(TolmDialog::Ok);
  QString path = bad;
  EXPECT_FALSE(window->openSolutionFile(path));
  ProjectWindow::setTextFileOpener(nullptr);
  ASSERT_EQ(answer.texts.size(), 1);
  EXPECT_TRUE(answer.texts[0].startsWith("The project file '")) << answer.texts[0];
  EXPECT_TRUE(answer.texts[0].contains("The reported error is '")) << answer.texts[0];
  EXPECT_TRUE(openedPath.endsWith("bad.kqp")) << openedPath;
  EXPECT_EQ(openedLine, 11);
}

TEST_F(ProjectWindowTest, CollapseToKindOpensTheAncestorsOfThatKind)
{
  // Everything is open at first, so the first command has to close rows. The second starts from
  // closed projects and has to open them and their folders again, which shows that it doesn't just
  // collapse.
  window->tree()->expandAll();
  window->collapseToProjects();
  EXPECT_TRUE(solutionRow()->isExpanded());
  EXPECT_FALSE(projectRow()->isExpanded());
  window->collapseToFiles();
  EXPECT_TRUE(projectRow()->isExpanded());
  EXPECT_TRUE(folderItem("System Files")->isExpanded());
  EXPECT_EQ(window->tree()->currentItem(), solutionRow());
}

TEST_F(ProjectWindowTest, SessionSavesAndRestoresTheOpenRows)
{
  window->tree()->collapseAll();
  // Each call writes into a new document, so the results don't add up. With an indent of -1
  // toString() puts in no line breaks or spaces, which makes the exact comparison with
  // "<ProjectWindow/>" possible.
  auto session = [&] {
    QDomDocument document;
    QDomElement element = document.createElement("ProjectWindow");
    document.appendChild(element);
    window->saveSession(document, element, directory.path());
    return document.toString(-1);
  };
  // A closed solution row writes nothing, even with open rows below it.
  projectRow()->setExpanded(true);
  EXPECT_EQ(session(), "<ProjectWindow/>");
  solutionRow()->setExpanded(true);
  folderItem("Source Files")->setExpanded(true);
  const QString saved = session();
  // Compares tags and attribute values instead of raw text, because QDom doesn't promise an order
  // for attributes when it writes an element.
  auto entries = [](const QString &text) {
    QDomDocument d;
    d.setContent(text);
    QStringList list;
    for (QDomElement e = d.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
      list << e.tagName() + " " + e.attribute("path") + " " + e.attribute("name");
    return list;
  };
  // A path joins the names from the solution down with semicolons. Solution and project are both
  // called hello, so "hello" is the solution row and "hello;hello" the project row. Parents come
  // before their children.
  EXPECT_EQ(entries(saved), (QStringList{"ProjectSessionItem hello unnamed", "ProjectSessionItem hello;hello unnamed",
                                         "ProjectSessionItem hello;hello;Source Files unnamed"}));
  // Reopened: the same rows open, no others.
  QString path = solutionFile;
  ASSERT_TRUE(window->openSolutionFile(path));
  // Starts from a fully closed tree, so that each row found open below was opened by the restore
  // and not by the loading.
  window->tree()->collapseAll();
  QDomDocument document;
  ASSERT_TRUE(document.setContent(saved + "<!-- -->"));
  QDomElement element = document.documentElement();
  // An unknown element and a stale path are passed over.
  element.appendChild(document.createElement("Other"));
  QDomElement stale = document.createElement("ProjectSessionItem");
  stale.setAttribute("path", "hello;gone");
  element.appendChild(stale);
  window->restoreSession(document, element);
  EXPECT_TRUE(solutionRow()->isExpanded());
  EXPECT_TRUE(projectRow()->isExpanded());
  EXPECT_TRUE(folderItem("Source Files")->isExpanded());
  EXPECT_FALSE(folderItem("System Files")->isExpanded());
  EXPECT_FALSE(childNamed(solutionRow(), "Project 'hello_debugio'")->isExpanded());
  // Saving again must give the same entries: the stale path and the unknown element leave no trace
  // in the next session.
  EXPECT_EQ(entries(session()), entries(saved));
}

TEST_F(ProjectWindowTest, SourceControlPasswordIsKeptUnderTheUsersOwnKey)
{
  // The directory is a setting of the whole process, so the old value is kept and put back in the
  // last line, for the tests that run after this one.
  const QString before = EnvironmentSettings::rootUserDirectory();
  QTemporaryDir home;
  EnvironmentSettings::setRootUserDirectory(home.path());
  // Asked for after the directory was changed, since the path of the key file is derived from it.
  // The key of the person running the tests is left alone.
  const QString keyFile = SessionPassword::keyFilePath();
  EXPECT_TRUE(keyFile.startsWith(home.path()));
  window->setSourceControlLogin("anna", "s3cret!");
  QDomDocument document;
  QDomElement element = document.createElement("ProjectWindow");
  document.appendChild(element);
  window->saveSession(document, element, QString());
  const QDomElement login = element.firstChildElement("SourceCodeControlLogin");
  ASSERT_FALSE(login.isNull());
  EXPECT_EQ(login.attribute("user"), "anna");
  const QString stored = login.attribute("password");
  EXPECT_TRUE(stored.startsWith("key:")) << stored;
  // Not the old form under the built-in key.
  EXPECT_NE(decryptPassword(stored.mid(4)), "s3cret!");
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
  // The mask drops the bits for the file type and leaves the permissions: reading and writing for
  // the owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The round trip through the session element.
  window->closeSolution();
  // Closing the solution drops the login, so the user and password found after the restore can
  // only come from the session element.
  EXPECT_FALSE(window->sourceControlConnected());
  QString path = solutionFile;
  ASSERT_TRUE(window->openSolutionFile(path));
  window->restoreSession(document, element);
  EXPECT_TRUE(window->sourceControlConnected());
  EXPECT_EQ(window->sourceControlUser(), "anna");
  EXPECT_EQ(window->sourceControlPassword(), "s3cret!");

  struct Case
  {
    QString attributes; // of the login element
    bool connected;
    QString user, password;
  };
  // The cases run in order on the same window, and each starts from the login the one before left.
  // That is why the third still expects carl. The second also shows that a login without a
  // password clears bob's, and the last that a session without a login element ends the
  // connection.
  const Case cases[] = {
    // The old form, under the built-in key, still reads.
    {QString("user=\"bob\" password=\"%1\"").arg(encryptPassword("old-pw")), true, "bob", "old-pw"},
    {"user=\"carl\"", true, "carl", ""},
    // Without a user the login stays as it was.
    {"password=\"00\"", true, "carl", ""},
    {"", false, "", ""},
  };
  for (const Case &c : cases) {
    QDomDocument d;
    // Empty attributes on a case that isn't connected mean no login element at all, which is
    // different from an element without attributes.
    const QString text = c.attributes.isEmpty() && !c.connected
                             ? QString("<ProjectWindow/>")
                             : "<ProjectWindow><SourceCodeControlLogin " + c.attributes + "/></ProjectWindow>";
    ASSERT_TRUE(d.setContent(text)) << text;
    QDomElement e = d.documentElement();
    window->restoreSession(d, e);
    EXPECT_EQ(window->sourceControlConnected(), c.connected) << c.attributes;
    EXPECT_EQ(window->sourceControlUser(), c.user) << c.attributes;
    EXPECT_EQ(window->sourceControlPassword(), c.password) << c.attributes;
  }
  // A key file others may read is not trusted: nothing is read or stored.
  ASSERT_TRUE(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  EXPECT_EQ(SessionPassword::decode(stored), "");
  EXPECT_EQ(SessionPassword::encode("x"), "");
  window->setSourceControlLogin("anna", "s3cret!");
  QDomDocument unsafe;
  QDomElement u = unsafe.createElement("ProjectWindow");
  unsafe.appendChild(u);
  window->saveSession(unsafe, u, QString());
  EXPECT_FALSE(u.firstChildElement("SourceCodeControlLogin").hasAttribute("password"));
  EnvironmentSettings::setRootUserDirectory(before);
}

TEST_F(ProjectWindowTest, LargeSolutionWithDynamicFoldersShowsEveryFile)
{
  QTemporaryDir large;
  QString path = writeLargeSolution(large.path(), 12, 10, 20);
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path}), 0);
  ASSERT_TRUE(window->openSolutionFile(path));
  int files = 0, folders = 0;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    if (ProjectItem *p = ProjectItem::cast(item)) {
      // The bool adds 0 or 1. A row that is neither file nor folder, such as a project or the
      // solution, changes neither count.
      files += p->isFile();
      folders += p->isFolder();
    }
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  walk(solutionRow());
  // 12 x (10 + 20) files; per project two folders and the dynamic folder's
  // subdirectory.
  EXPECT_EQ(files, 12 * 30);
  EXPECT_EQ(folders, 12 * 3);
  EXPECT_EQ(solutionRow()->childCount(), 12);
  // The counting is done by now; this sets up the picture, with the first project and its folders
  // open and the other projects closed.
  window->tree()->collapseAll();
  solutionRow()->setExpanded(true);
  auto *first = solutionRow()->child(0);
  first->setExpanded(true);
  for (int i = 0; i < first->childCount(); ++i)
    first->child(i)->setExpanded(true);
  window->resize(320, 700);
  window->show();
  // Lets the pending layout and paint events run, so that the grabbed picture shows the finished
  // window.
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->grab().save(screensDirectory() + "/project_explorer_large.png"));
}

TEST_F(ProjectWindowTest, PackagedSolutionOpensIntoAnEmptyDirectoryWithIdenticalFiles)
{
  const QString archive = directory.path() + "/hello.kqr";
  window->packageSolutionTo(archive);
  ASSERT_TRUE(QFileInfo::exists(archive));
  QTemporaryDir target;
  QString chosenStart;
  // Stands in for the directory dialog, which would otherwise wait for a user. It notes the
  // directory it was offered, which must be the one the archive lies in.
  ProjectWindow::setDirectoryChooser([&](const QString &start) {
    chosenStart = start;
    return target.path();
  });
  QString path = archive;
  // The result is kept and checked only after the chooser is removed. An ASSERT on the call itself
  // could leave the test with a chooser installed that refers to dead local variables.
  const bool opened = window->openSolutionFile(path);
  ProjectWindow::setDirectoryChooser(nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(chosenStart, directory.path());
  // The path passed in now names the extracted solution and no longer the archive, so it has to be
  // set again before the second open below.
  EXPECT_EQ(path, target.path() + "/hello.kqp");
  EXPECT_EQ(solutionRow()->text(0), "Solution 'hello'");
  // Every file of the solution that lies in its tree, byte for byte; the
  // file named with a macro stays out.
  for (const char *file : {"hello.kqp", "main.c", "stats.c", "stats.h", "startup.s", "memory_map.xml",
                           "placement.xml", "debugio_main.c", "debugio_startup.c", "debugio.ld"})
    EXPECT_EQ(QProcess::execute("cmp", {directory.path() + "/hello/" + file, target.path() + "/" + file}), 0)
        << file;
  EXPECT_FALSE(QFileInfo::exists(target.path() + "/debugio.c"));
  // Opening again into the same directory: equal times extract nothing and
  // ask nothing.
  Answering answer(TolmDialog::Cancel);
  ProjectWindow::setDirectoryChooser([&](const QString &) { return target.path(); });
  path = archive;
  EXPECT_TRUE(window->openSolutionFile(path));
  ProjectWindow::setDirectoryChooser(nullptr);
  EXPECT_TRUE(answer.texts.isEmpty());
}

TEST_F(ProjectWindowTest, DependencyEditorOffersNoCycles)
{
  ProjectElement *hello = ProjectSystem::findProject(system->solution(), "hello");
  ProjectElement *debugio = ProjectSystem::findProject(system->solution(), "hello_debugio");
  const PropertyClass *dependencies = system->propertyClass("project_dependencies");
  ASSERT_NE(dependencies, nullptr);
  // Has to be set before the editors are loaded, because they work out the possible cycles from
  // the dependencies that exist at that time.
  system->setPropertyValue(debugio, dependencies, "Common", "hello");
  // The explorer installed the editor for the class.
  std::unique_ptr<PropertyEditor> dedicated(PropertyWindowServices::propertyEditorFor(dependencies, nullptr));
  // The lookup returns the base type. The cast gives null for any other kind of editor, so this
  // fails if the class isn't tied to the dependency editor.
  ASSERT_NE(dynamic_cast<ProjectDependencyEditor *>(dedicated.get()), nullptr);
  // hello_debugio depends on hello: it can't become hello's dependency.
  ProjectPropertyValue helloValue(dependencies, "Common", hello);
  ProjectDependencyEditor editor;
  editor.load(&helloValue);
  ASSERT_EQ(editor.dependencyList()->topLevelItemCount(), 1);
  QTreeWidgetItem *row = editor.dependencyList()->topLevelItem(0);
  // A project that would close a cycle stays in the list with the reason in its label, but
  // disabled, so that it can't be checked.
  EXPECT_EQ(row->text(0), "hello_debugio (would cause cycle)");
  EXPECT_TRUE(row->isDisabled());
  EXPECT_EQ(editor.result(true), "");
  editor.resize(500, 380);
  editor.show();
  QCoreApplication::processEvents();
  // The class has no description: the buttons are the dialog's last row,
  // their size grip in its corner, no blank band below them.
  ASSERT_NE(editor.buttonFrame(), nullptr);
  // QRect's bottom() is top plus height minus one, so a frame that reaches the lower edge ends at
  // height() - 1 and not at height().
  EXPECT_EQ(editor.buttonFrame()->geometry().bottom(), editor.height() - 1);
  EXPECT_EQ(editor.findChild<QLabel *>("property-editor-description"), nullptr);
  EXPECT_TRUE(editor.grab().save(screensDirectory() + "/project_dependencies.png"));
  // hello_debugio's own list: hello checked first; cleared gives nothing.
  ProjectPropertyValue debugioValue(dependencies, "Common", debugio);
  ProjectDependencyEditor other;
  other.load(&debugioValue);
  ASSERT_EQ(other.dependencyList()->topLevelItemCount(), 1);
  auto *hello_row = dynamic_cast<TolmListViewItem *>(other.dependencyList()->topLevelItem(0));
  EXPECT_EQ(hello_row->text(0), "hello");
  EXPECT_TRUE(hello_row->isChecked());
  EXPECT_EQ(other.result(true), "hello");
  hello_row->setChecked(false);
  // The argument tells whether the edit is accepted. With true the result is built from the
  // checked rows, now none; with false it is the value that was loaded, whatever was changed
  // since.
  EXPECT_EQ(other.result(true), "");
  EXPECT_EQ(other.result(false), "hello");
}

TEST_F(ProjectWindowTest, NewFolderDialogAddsPlainAndDynamicFolders)
{
  window->tree()->setCurrentItem(projectRow());
  ASSERT_TRUE(window->canAddFolder());
  // The dialog as the user fills it: a dynamic folder over lib/ (two files).
  QDir(directory.path() + "/hello").mkpath("lib/sub");
  // The files stay empty, as names alone matter here. The directories had to be made first, since
  // opening a file doesn't create them. notes.txt is there to be left out by the filter.
  for (const char *f : {"lib/a.c", "lib/b.h", "lib/sub/c.c", "lib/notes.txt"}) {
    QFile file(directory.path() + "/hello/" + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Runs in place of the modal dialog: it fills in the fields and returns Accepted as a user's OK
  // would. The static_cast holds because the runner is installed just around newFolderClicked().
  ProjectWindow::setDialogRunner([&](QDialog *d) {
    auto *dialog = static_cast<NewFolderDialog *>(d);
    EXPECT_EQ(dialog->nameEdit()->text(), "New Folder");
    dialog->nameEdit()->setText("Library");
    dialog->sourceBox()->setText(directory.path() + "/hello/lib");
    dialog->filterEdit()->setText("*.c;*.h");
    dialog->recurseBox()->setChecked(true);
    dialog->adjustSize();
    dialog->resize(std::max(460, dialog->width()), dialog->sizeHint().height());
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(screensDirectory() + "/new_folder.png"));
    return int(QDialog::Accepted);
  });
  window->newFolderClicked();
  ProjectWindow::setDialogRunner(nullptr);
  ProjectItem *library = folderItem("Library");
  ASSERT_NE(library, nullptr);
  // The directory is kept relative to the project; the files are read.
  EXPECT_EQ(ProjectSystem::attribute(library->element(), "path"), "lib");
  EXPECT_EQ(ProjectSystem::attribute(library->element(), "recurse"), "Yes");
  QStringList texts;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    for (int i = 0; i < item->childCount(); ++i) {
      texts << item->child(i)->text(0);
      walk(item->child(i));
    }
  };
  walk(library);
  texts.sort();
  // The walk collects folders and files alike: sub is the subdirectory's own row and c.c the file
  // in it, found because recursion is on. notes.txt matches neither pattern.
  EXPECT_EQ(texts, (QStringList{"a.c", "b.h", "c.c", "sub"}));
  // No folder inside a dynamic one; a plain folder elsewhere; a clash.
  window->tree()->setCurrentItem(library);
  EXPECT_FALSE(window->canAddFolder());
  // An empty source directory is what makes a folder plain: no path is stored, even though a
  // filter is passed along.
  ProjectItem *plain = window->addFolder(folderItem("Source Files"), "Drivers", QString(), "*.c", false, QString());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(ProjectSystem::hasAttribute(plain->element(), "path"));
  Answering answer(TolmDialog::Ok);
  EXPECT_EQ(window->addFolder(ProjectItem::cast(projectRow()), "Library", QString(), QString(), false, QString()),
            nullptr);
  EXPECT_EQ(answer.texts, (QStringList{"The selected folder name is already in the project."}));
  // Undo takes the last addition back.
  window->undo();
  // Undo removes Drivers. The refused second Library left no step behind; otherwise this undo
  // would have been spent on it and Drivers would still be here.
  EXPECT_EQ(nodeChildNames(folderItem("Source Files")->element()), (QStringList{"main.c", "stats.c", "stats.h"}));
}

TEST_F(ProjectWindowTest, Picture)
{
  window->tree()->expandAll();
  window->tree()->setCurrentItem(childNamed(folderItem("Source Files"), "main.c"));
  window->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->grab().save(screensDirectory() + "/project_explorer.png"));
  // The same window is filtered while its tree is fully open, so the second picture shows the
  // matches among their remaining ancestors.
  window->startNameFiltering();
  window->searchBox()->lineEdit()->setText("stats");
  window->processFiltering();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->grab().save(screensDirectory() + "/project_explorer_filter.png"));
}

} // namespace
