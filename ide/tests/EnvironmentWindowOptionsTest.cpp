// The main window's caption and the Project Explorer's starred files follow
// Tools > Options in the running IDE: a changed option, accepted, shows on
// the open window without reopening the solution.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "BuildLog.h"
#include "ProjectElement.h"
#include "ProjectIcons.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QImage image(const QPixmap &pixmap)
{
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

class EnvironmentWindowOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
    ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  }
  void TearDown() override { tearDownIde(); }

  static void settle()
  {
    for (int i = 0; i < 20; ++i)
      QApplication::processEvents();
  }

  // The rows of the project's "Source Files" folder, top to bottom.
  QList<ProjectItem *> sourceRows() const
  {
    QList<ProjectItem *> rows;
    for (ProjectElement *n = ProjectSystem::firstChild(project_); n; n = ProjectSystem::nextSibling(n))
      if (ProjectSystem::isFolder(n) && ProjectSystem::nodeName(n) == QLatin1String("Source Files"))
        if (ProjectItem *folder = ProjectSystem::nodeItem(n))
          for (int i = 0; i < folder->childCount(); ++i)
            if (ProjectItem *row = ProjectItem::cast(folder->child(i)); row && row->isFile())
              rows << row;
    return rows;
  }
};

} // namespace

TEST_F(EnvironmentWindowOptions, TheCaptionNamesTheSolutionByNameOrWholePath)
{
  // The solution's file as the file system names it.
  const QString file = QFileInfo(sample_ + "/hello.kqp").canonicalFilePath();
  ASSERT_FALSE(file.isEmpty());
  const struct
  {
    const char *value;
    bool wholePath;
  } rows[] = {{"Yes", true}, {"No", false}, {"Yes", true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/General/Title Bar/Show Full Solution Path", row.value}}));
    const QString expected = (row.wholePath ? file : QStringLiteral("hello")) + QStringLiteral(" - ");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->windowTitle().startsWith(expected); }, 5000))
      << window_->windowTitle().toStdString() << " expected to begin with " << expected.toStdString();
  }
}

TEST_F(EnvironmentWindowOptions, StarredFilesTakeTheStarAndSortFirstInTheOpenTree)
{
  settle();
  QList<ProjectItem *> rows = sourceRows();
  ASSERT_EQ(rows.size(), 3);
  const QImage star = image(ProjectIcons::pixmap(ProjectIcons::Star));
  // The sample's source files in their plain order (by name), and with
  // patterns that match some of them anywhere in the name.
  const struct
  {
    const char *patterns;
    QStringList order, starred;
  } cases[] = {
    {"", {"main.c", "stats.c", "stats.h"}, {}},
    {"*.h", {"stats.h", "main.c", "stats.c"}, {"stats.h"}},
    {"stat", {"stats.c", "stats.h", "main.c"}, {"stats.c", "stats.h"}},
    {"nothing*;main*", {"main.c", "stats.c", "stats.h"}, {"main.c"}},
    {"", {"main.c", "stats.c", "stats.h"}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.patterns);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Project Explorer/Starred File Names", c.patterns}}));
    settle();
    rows = sourceRows();
    QStringList order;
    for (ProjectItem *row : rows)
      order << row->text(0);
    EXPECT_EQ(order, c.order);
    for (ProjectItem *row : rows)
      EXPECT_EQ(image(row->pixmap(0)) == star, c.starred.contains(row->text(0))) << row->text(0).toStdString();
  }
}

// The rows a built file shows under its own: its output files in a group,
// and the files it depends on (as gcc -MM names them) in a group of their
// own or among its rows, as Tools > Options says.
TEST_F(EnvironmentWindowOptions, ABuiltFileShowsItsOutputsAndDependenciesAsTheOptionsSay)
{
  window_->buildActiveProject();
  ASSERT_EQ(window_->lastBuildResult(), 1);
  ProjectItem *main = nullptr;
  for (ProjectItem *row : sourceRows())
    if (row->text(0) == QLatin1String("main.c"))
      main = row;
  ASSERT_NE(main, nullptr);
  const QString object = QFileInfo(sample_ + "/hello Debug/main.o").canonicalFilePath();
  ASSERT_FALSE(object.isEmpty());
  // gcc's own list of the user headers main.c reads.
  const QString mm = toolOutput("arm-none-eabi-gcc", {"-MM", sample_ + "/main.c"});
  QStringList headers;
  for (QString word : mm.section(QLatin1Char(':'), 1).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (word != QLatin1String("\\") && !word.endsWith(QLatin1String("main.c")))
      headers << QFileInfo(QDir(sample_).absoluteFilePath(word)).canonicalFilePath();
  ASSERT_FALSE(headers.isEmpty()) << mm.toStdString();

  // The canonical paths of the generated rows directly under a row.
  const auto generated = [](QTreeWidgetItem *row) {
    QStringList paths;
    for (int i = 0; row && i < row->childCount(); ++i)
      if (ProjectItem *child = ProjectItem::cast(row->child(i)); child && child->isGeneratedFile())
        paths << QFileInfo(child->path()).canonicalFilePath();
    return paths;
  };
  const auto group = [main](const char *title) -> QTreeWidgetItem * {
    for (int i = 0; i < main->childCount(); ++i)
      if (main->child(i)->text(0) == QLatin1String(title))
        return main->child(i);
    return nullptr;
  };
  enum Place { Nowhere, Grouped, AmongRows };
  const struct
  {
    const char *outputs, *dependencies;
    bool outputsShown;
    Place place;
  } cases[] = {
    {"Yes", "None", true, Nowhere},
    {"No", "Separate", false, Grouped},
    {"No", "Combined", false, AmongRows},
    {"Yes", "Separate", true, Grouped},
    {"No", "None", false, Nowhere},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.outputs) + " / " + c.dependencies);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Project Explorer/Show Output Files", c.outputs},
                                       {"Environment/Project Explorer/Dependencies Display", c.dependencies}}));
    // The rows are made as the tree shows them.
    main->treeWidget()->expandAll();
    settle();
    QTreeWidgetItem *outputs = group("Output Files");
    EXPECT_EQ(outputs != nullptr, c.outputsShown);
    if (c.outputsShown)
      EXPECT_TRUE(generated(outputs).contains(object)) << generated(outputs).join(", ").toStdString();
    QTreeWidgetItem *dependencies = group("Dependencies");
    EXPECT_EQ(dependencies != nullptr, c.place == Grouped);
    const QStringList listed = generated(c.place == Grouped ? dependencies : main);
    for (const QString &header : headers)
      EXPECT_EQ(listed.contains(header), c.place != Nowhere) << header.toStdString();
    EXPECT_FALSE(listed.contains(QFileInfo(sample_ + "/main.c").canonicalFilePath()));
  }
}

// A failing compile ends the build, unless Keep Going On Error is on: the
// build then notes that it goes on after the failure.  The log's errors are
// gcc's own for the failing source either way.
TEST_F(EnvironmentWindowOptions, KeepGoingOnErrorNotesThatTheBuildGoesOnAfterAFailure)
{
  const QString path = sample_ + "/main.c";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("\nint made_to_fail = ;\n");
  file.close();
  const QString out =
    toolOutput("sh", {"-c", "arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -c '" + path + "' -o /dev/null 2>&1; true"});
  const int gccErrors = int(out.count(QRegularExpression(QStringLiteral("(^|\n)[^:\n]+:\\d+:\\d+: error: "))));
  ASSERT_EQ(gccErrors, 1) << out.toStdString();
  int rebuild = -1;
  for (int n = 0; n < TolmWindow::buildCommands().size(); ++n)
    if (qstrcmp(TolmWindow::buildCommands()[n].action, "BuildRebuildProject") == 0)
      rebuild = n;
  ASSERT_GE(rebuild, 0);
  const QString note = QStringLiteral("Build failed - continuing because 'keep going on error' has been enabled");
  const struct
  {
    const char *keepGoing;
    bool noted;
  } cases[] = {{"No", false}, {"Yes", true}, {"No", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keepGoing);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Build/Building Threads", "1"},
                                                               {"Environment/Build/Keep Going On Error", c.keepGoing}}));
    EXPECT_FALSE(window_->build(rebuild, false, false));
    EXPECT_EQ(window_->lastBuildResult(), 2);
    int errors = 0;
    QStringList messages;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
      messages << static_cast<BuildLogItem *>(row)->message();
      for (int i = 0; i < row->childCount(); ++i)
        walk(row->child(i));
    };
    for (BuildLogItem *row : window_->buildLog()->topLevelItems()) {
      errors += row->errorCount();
      walk(row);
    }
    EXPECT_EQ(errors, gccErrors);
    EXPECT_EQ(messages.contains(note), c.noted) << messages.join("\n").toStdString();
  }
}
