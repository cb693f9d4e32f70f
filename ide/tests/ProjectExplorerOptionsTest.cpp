// The Project Explorer's marks and property rows follow Tools > Options in
// the running IDE: a changed option, accepted, shows on the open tree
// without reopening the solution.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyOptionsWidget.h"
#include "EnvironmentPropertyValue.h"
#include "ProjectElement.h"
#include "ProjectIcons.h"
#include "ProjectItem.h"
#include "ProjectPropertyRows.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "SourceCodeControlSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The tests drive the options dialog against a copied sample solution, then read pictures and
// texts back from the tree's own row items. Expected values come from elsewhere: xmllint reads the
// solution file, git reports the working copy, and ProjectIcons composes the marked pictures. The
// items of nodes are looked up once per test and kept across option changes, so the explorer has
// to update them in place. Property rows are searched for again after each change, once settle()
// has run the event loop.
QImage image(const QPixmap &pixmap)
{
  // QPixmap has no comparison by content, while QImage has. Converting both sides to one format
  // keeps two equal pictures from differing just by their storage format.
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// XPath's string() gives an empty text when nothing matches and the first node in document order
// when several do, so callers check for empty results before using them.
QString xpath(const QString &file, const QString &expression)
{
  return toolOutput("xmllint", {"--xpath", expression, file});
}

// Replaces the first occurrence of a text in a file.
bool edit(const QString &path, const QString &from, const QString &to)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  QString text = QString::fromUtf8(f.readAll());
  f.close();
  // A missing text returns false, so the caller's assertion stops the test instead of letting it
  // run on an unedited file.
  const int at = text.indexOf(from);
  if (at < 0)
    return false;
  text.replace(at, from.size(), to);
  // The file was closed above because an open QFile can't be opened again. Truncating keeps no
  // tail of the old text when the new one is shorter.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  return f.write(text.toUtf8()) > 0;
}

// Searches one level only; deeper nodes are reached by chaining calls. A file matches by its name
// as written or by its last path component: "main.c" finds "src/main.c" but not "xmain.c". The
// first match among the siblings wins, and null means none.
ProjectElement *childNamed(ProjectElement *parent, const QString &name)
{
  for (ProjectElement *n = ProjectSystem::firstChild(parent); n; n = ProjectSystem::nextSibling(n))
    if ((ProjectSystem::isFolder(n) && ProjectSystem::nodeName(n) == name) ||
        (ProjectSystem::isFile(n) && (ProjectSystem::fileNameText(n) == name ||
                                      ProjectSystem::fileNameText(n).endsWith('/' + name))) ||
        (ProjectSystem::isProject(n) && ProjectSystem::nodeName(n) == name))
      return n;
  return nullptr;
}

// A row without this role yields an invalid QVariant, which converts to 0. Zero therefore stands
// for a row that is no property row, and the check of the project's first child relies on that.
int kindOf(const QTreeWidgetItem *row)
{
  return row->data(0, ProjectPropertyRows::KindRole).toInt();
}

// The rows of a kind directly under a row, by their texts.
QStringList childTexts(const QTreeWidgetItem *row, int kind)
{
  QStringList texts;
  for (int i = 0; i < row->childCount(); ++i)
    if (kindOf(row->child(i)) == kind)
      texts << row->child(i)->text(0);
  return texts;
}

// Kind and text must both match, so a folder that happens to share a configuration's name is not
// taken for it. Gives null when no direct child fits.
const QTreeWidgetItem *childRow(const QTreeWidgetItem *row, int kind, const QString &text)
{
  for (int i = 0; i < row->childCount(); ++i)
    if (kindOf(row->child(i)) == kind && row->child(i)->text(0) == text)
      return row->child(i);
  return nullptr;
}

class ProjectExplorerOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // The callback answers Yes to message boxes, so none waits for a user. A fatal assertion
    // inside a helper leaves just that helper; the macro is what ends SetUp() as well.
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  // Lets the explorer apply what it has marked for update.
  static void settle()
  {
    // Handling one event can post further ones, so a single round may not be enough. The fixed
    // count keeps the wait bounded, but no condition is checked.
    for (int i = 0; i < 20; ++i)
      QApplication::processEvents();
  }
};

} // namespace

TEST_F(ProjectExplorerOptions, DynamicFoldersAndFilesOutsideTheProjectAreMarkedAsTheOptionsSay)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  // A folder filled from the directory "extra" of the project, holding one
  // file, and a file of the directory above the project's.
  ASSERT_TRUE(QDir(sample_).mkpath("extra"));
  for (const QString &path : {sample_ + "/extra/one.c", sample_ + "/../shared.c"}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("int one;\n");
  }
  // Both edits must precede activate(), which loads the file. The replacement repeats the text it
  // searched for, so the existing folder stays and the new one lands before it.
  ASSERT_TRUE(edit(sample_ + "/hello.kqp", "<folder Name=\"System Files\">",
                   "<folder Name=\"Extra\" path=\"extra\" filter=\"*.c\" />\n    <folder Name=\"System Files\">"));
  ASSERT_TRUE(edit(sample_ + "/hello.kqp", "<file file_name=\"main.c\" />",
                   "<file file_name=\"main.c\" />\n      <file file_name=\"../shared.c\" />"));
  const QString kqp = sample_ + "/hello.kqp";
  // edit() changes the first occurrence wherever it is. These queries confirm that both entries
  // ended up inside the "hello" project before the IDE's behaviour is judged.
  ASSERT_EQ(xpath(kqp, "string(/solution/project[@Name='hello']/folder[@Name='Extra']/@path)"), "extra");
  ASSERT_EQ(xpath(kqp, "count(/solution/project[@Name='hello']/folder/file[@file_name='../shared.c'])"), "1");
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));

  ProjectElement *dynamic = childNamed(project_, "Extra");
  ASSERT_NE(dynamic, nullptr);
  ProjectElement *inside = childNamed(dynamic, "one.c");
  ASSERT_NE(inside, nullptr) << "the folder was not filled from its directory";
  ProjectElement *local = childNamed(childNamed(project_, "Source Files"), "main.c");
  ProjectElement *outside = childNamed(childNamed(project_, "Source Files"), "../shared.c");
  ASSERT_TRUE(local && outside);
  ProjectItem *folderRow = ProjectSystem::nodeItem(dynamic), *insideRow = ProjectSystem::nodeItem(inside),
              *localRow = ProjectSystem::nodeItem(local), *outsideRow = ProjectSystem::nodeItem(outside);
  ASSERT_TRUE(folderRow && insideRow && localRow && outsideRow);

  // Each row's picture without any mark, then with the marks each option
  // asks for.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Project Explorer/Show Dynamic Overlay", "No"},
                                     {"Environment/Project Explorer/Show Non-Local Overlay", "No"}}));
  // These are copies by value, so they keep the unmarked look while the rows change later.
  const QPixmap plainFolder = folderRow->pixmap(0), plainInside = insideRow->pixmap(0),
                plainLocal = localRow->pixmap(0), plainOutside = outsideRow->pixmap(0);
  // Checks that the baseline really is unmarked, against the bare icon. The folder's icon depends
  // on whether its row is expanded, so the expected one is chosen by that state.
  EXPECT_EQ(image(plainFolder), image(ProjectIcons::pixmap(folderRow->isExpanded() ? ProjectIcons::FolderOpen
                                                                                    : ProjectIcons::FolderClosed)));
  EXPECT_EQ(image(plainInside), image(plainLocal)) << "two C files without marks";
  const QImage dynamicFolder = image(ProjectIcons::withOverlay(plainFolder, ProjectIcons::DynamicOverlay)),
               dynamicFile = image(ProjectIcons::withOverlay(plainInside, ProjectIcons::DynamicOverlay)),
               nonLocalFile = image(ProjectIcons::withOverlay(plainOutside, ProjectIcons::NonLocalOverlay));
  // If an overlay drew nothing, the marked and plain pictures would be equal and the comparisons
  // below would pass whatever the options did.
  ASSERT_NE(dynamicFolder, image(plainFolder));
  ASSERT_NE(nonLocalFile, image(plainOutside));
  // The dynamic option governs the folder and the file inside it, the non-local option only the
  // outside file. With "Yes"/"No", for example, the first two are marked and shared.c stays plain.
  // The closing "No"/"No" follows "Yes"/"Yes", so it also proves that marks are taken away again.
  const struct
  {
    const char *dynamic, *nonLocal;
    QImage folder, inside, outside;
  } rows[] = {
    {"Yes", "No", dynamicFolder, dynamicFile, image(plainOutside)},
    {"No", "Yes", image(plainFolder), image(plainInside), nonLocalFile},
    {"Yes", "Yes", dynamicFolder, dynamicFile, nonLocalFile},
    {"No", "No", image(plainFolder), image(plainInside), image(plainOutside)},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.dynamic) + "/" + row.nonLocal);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Project Explorer/Show Dynamic Overlay", row.dynamic},
                                       {"Environment/Project Explorer/Show Non-Local Overlay", row.nonLocal}}));
    // There is no settle() here: the new pictures must be in place once the dialog helper returns.
    EXPECT_EQ(image(folderRow->pixmap(0)), row.folder);
    EXPECT_EQ(image(insideRow->pixmap(0)), row.inside);
    EXPECT_EQ(image(outsideRow->pixmap(0)), row.outside);
    // A file of the project's own directory never gets a mark.
    EXPECT_EQ(image(localRow->pixmap(0)), image(plainLocal));
  }
}

TEST_F(ProjectExplorerOptions, TheOpenTreeShowsThePropertyRowsTheOptionsAskFor)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  const QString kqp = sample_ + "/hello.kqp";
  // The project's own settings as xmllint reads them: its "Common"
  // configuration and one other.
  const QString core = xpath(kqp, "string(/solution/project[@Name='hello']/configuration[@Name='Common']/@arm_core_type)");
  // Takes the first configuration not named "Common". The exact comparison of configuration rows
  // below requires it to be the only one shown besides "Common".
  const QString other = xpath(kqp, "string(/solution/project[@Name='hello']/configuration[@Name!='Common']/@Name)");
  const QString excluded = xpath(
      kqp, "string(/solution/project[@Name='hello']/configuration[@Name!='Common']/@build_exclude_from_build)");
  // An empty value would weaken the later checks: with an empty core the pattern becomes ": $",
  // and with an empty exclusion value a row would just have to end in ": ".
  ASSERT_FALSE(core.isEmpty());
  ASSERT_FALSE(other.isEmpty());
  ASSERT_FALSE(excluded.isEmpty());
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  ProjectItem *projectRow = ProjectSystem::nodeItem(project_);
  ASSERT_NE(projectRow, nullptr);

  // The property rows of the "Common" settings of the project row: under a
  // "Common" row, or directly under the node's (or group's) row.
  auto commonRows = [&](const QTreeWidgetItem *under, bool commonRow) {
    const QTreeWidgetItem *parent = commonRow ? childRow(under, ProjectPropertyRows::ConfigurationKind, "Common") : under;
    // A missing "Common" row gives an empty list, so the checks on its contents fail instead of a
    // null row being read.
    return parent ? childTexts(parent, ProjectPropertyRows::PropertyKind) : QStringList();
  };
  // "All" brings the group row and "Yes" the "Common" row. Every step flips the grouping, so each
  // pass has to rebuild the layout. The last entry must stay "All"/"Yes", because the favourites
  // check after the loop looks for both rows.
  const struct
  {
    const char *display, *common;
    bool group, commonRow;
  } rows[] = {
    {"Modified", "Yes", false, true},
    {"All", "No", true, false},
    {"Modified", "No", false, false},
    {"All", "Yes", true, true},
  };
  // Negative means not yet set: the first pass stores its count and the later passes are held to
  // it.
  int commonCount = -1;
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.display) + "/" + row.common);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Project Explorer/Properties Display", row.display},
                                       {"Environment/Project Explorer/Common Properties Display", row.common}}));
    settle();
    // The property rows come before the project's folders.
    ASSERT_GT(projectRow->childCount(), 0);
    EXPECT_NE(kindOf(projectRow->child(0)), 0) << projectRow->child(0)->text(0).toStdString();
    const QStringList groups = childTexts(projectRow, ProjectPropertyRows::GroupKind);
    EXPECT_EQ(groups, row.group ? QStringList{"Project Properties"} : QStringList());
    // The comparison above does not stop the test, so a missing group falls back to the project
    // row rather than calling first() on an empty list.
    const QTreeWidgetItem *under = row.group && !groups.isEmpty()
                                       ? childRow(projectRow, ProjectPropertyRows::GroupKind, groups.first())
                                       : projectRow;
    ASSERT_NE(under, nullptr);
    QStringList configurations = childTexts(under, ProjectPropertyRows::ConfigurationKind);
    // Comparing whole lists also fixes the order, with "Common" ahead of the other configuration.
    EXPECT_EQ(configurations, row.commonRow ? QStringList({"Common", other}) : QStringList{other});
    const QStringList common = commonRows(under, row.commonRow);
    // The same rows whichever way they are grouped.
    if (commonCount < 0)
      commonCount = int(common.size());
    EXPECT_EQ(common.size(), commonCount) << common.join(" | ").toStdString();
    // Rows read as name, colon, value. The value is escaped and anchored at the end: for "M4", a
    // row ending in ": M4" counts and one ending in ": M4F" does not.
    EXPECT_EQ(common.filter(QRegularExpression(": " + QRegularExpression::escape(core) + "$")).size(), 1)
        << common.join(" | ").toStdString();
    const QTreeWidgetItem *otherRow = childRow(under, ProjectPropertyRows::ConfigurationKind, other);
    ASSERT_NE(otherRow, nullptr);
    const QStringList otherTexts = childTexts(otherRow, ProjectPropertyRows::PropertyKind);
    ASSERT_EQ(otherTexts.size(), 1);
    EXPECT_TRUE(otherTexts.first().endsWith(": " + excluded)) << otherTexts.first().toStdString();
  }

  // A property made a favourite moves to the front of its rows.
  const QStringList before = commonRows(childRow(projectRow, ProjectPropertyRows::GroupKind, "Project Properties"), true);
  ASSERT_EQ(before.size(), commonCount);
  // Unlike filter(), indexOf() needs the expression to match the whole text, hence the leading
  // ".*".
  const int coreAt = before.indexOf(QRegularExpression(".*: " + QRegularExpression::escape(core)));
  // From position 0 a move to the front could not be seen. The check also catches -1, when no row
  // matched.
  ASSERT_GT(coreAt, 0) << "the core's row is first already: " << before.join(" | ").toStdString();
  // The favourite is named by its attribute in the solution file, not by the text its row shows.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Properties Windows/Favorites Grouped", "Yes"},
                                     {"Environment/Project Explorer/Favorite Properties", "arm_core_type"}}));
  settle();
  const QStringList after = commonRows(childRow(projectRow, ProjectPropertyRows::GroupKind, "Project Properties"), true);
  // An unchanged count shows that the row was moved, not added a second time.
  ASSERT_EQ(after.size(), commonCount);
  EXPECT_EQ(after.first(), before.at(coreAt)) << after.join(" | ").toStdString();

  // "None" takes every property row away.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Project Explorer/Properties Display", "None"}}));
  settle();
  EXPECT_TRUE(childTexts(projectRow, ProjectPropertyRows::GroupKind).isEmpty());
  EXPECT_TRUE(childTexts(projectRow, ProjectPropertyRows::ConfigurationKind).isEmpty());
  EXPECT_TRUE(childTexts(projectRow, ProjectPropertyRows::PropertyKind).isEmpty());
}

TEST_F(ProjectExplorerOptions, SourceControlStatesMarkTheFilesOnlyWithTheAnnotationOption)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  ASSERT_NE(SourceCodeControlSystem::instance(), nullptr);
  useTestGitIdentity();
  sample_ = root_.filePath("hello");
  // The target does not exist yet, so cp makes it the copy itself; into an existing directory it
  // would nest the sample one level deeper.
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
  gitOutput(sample_, {"init", "-q", "-b", "main"});
  gitOutput(sample_, {"add", "."});
  gitOutput(sample_, {"commit", "-q", "-m", "first"});
  {
    // The block ends the QFile's life, which flushes and closes it before git examines the file.
    QFile main(sample_ + "/main.c");
    ASSERT_TRUE(main.open(QIODevice::Append));
    main.write("/* changed */\n");
  }
  // git says main.c is modified, stats.c is not.
  ASSERT_EQ(gitOutput(sample_, {"status", "--porcelain", "main.c", "stats.c"}).trimmed(), "M main.c");
  // Set before the solution is opened, so the first pictures are taken with the annotation off.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Project Explorer/Show Source Control Annotation", "No"}}));
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
  ProjectElement *project = childNamed(ProjectSystem::instance()->solution(), "hello");
  ASSERT_NE(project, nullptr);
  ProjectElement *folder = childNamed(project, "Source Files");
  ProjectItem *mainRow = ProjectSystem::nodeItem(childNamed(folder, "main.c")),
              *statsRow = ProjectSystem::nodeItem(childNamed(folder, "stats.c"));
  ASSERT_TRUE(mainRow && statsRow);
  // The rows' pictures once the explorer has applied what it queued.
  auto pictures = [&] {
    // The lambda returns a value, so a fatal assertion, which returns nothing, can't be used here.
    // Both queues must be empty before the pictures are read; the minute is an upper limit, not a
    // fixed delay.
    EXPECT_TRUE(QTest::qWaitFor(
        [explorer] { return explorer->statusQueue().isEmpty() && explorer->displayQueue().isEmpty(); }, 60000));
    settle();
    return qMakePair(image(mainRow->pixmap(0)), image(statsRow->pixmap(0)));
  };
  // Without the annotation the modified file looks as the unmodified one.
  const auto off = pictures();
  EXPECT_EQ(off.first, off.second);
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Project Explorer/Show Source Control Annotation", "Yes"}}));
  const auto on = pictures();
  EXPECT_NE(on.first, off.first);
  // The unmodified file may carry a mark of its own, so its picture is only required to differ
  // from the modified file's.
  EXPECT_NE(on.first, on.second) << "a modified file is marked as an unmodified one";
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Project Explorer/Show Source Control Annotation", "No"}}));
  const auto offAgain = pictures();
  EXPECT_EQ(offAgain.first, offAgain.second);
  // Equality between the two files alone would also hold if both had kept the same mark; this
  // compares with the picture from before the option was turned on.
  EXPECT_EQ(offAgain.first, off.first);
}
