// The main window's caption and the Project Explorer's starred files follow
// Tools > Options in the running IDE: a changed option, accepted, shows on
// the open window without reopening the solution.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "ProjectElement.h"
#include "ProjectIcons.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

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
