/*
 * Drives ProjectOpenDialog over a small file tree in a temporary directory. Lambdas supply the
 * solution and project files, so the rows depend on five known paths. Text put in the search field
 * filters the list, and openFile() then acts on the row left current, entering a folder or
 * accepting the dialog with a file. The last step builds a second dialog to see that the search
 * text outlives the first.
 */
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "HistoryManager.h"
#include "ProjectOpenDialog.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The parent folders are made first because QFile::open creates a file but no directories. The
// ASSERT leaves only this helper when it fails; the calling test runs on.
void touch(const QString &path)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path;
  f.write("int x;\n");
}

QStringList rows(TolmListView *list)
{
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    texts << list->topLevelItem(i)->text(0);
  return texts;
}

} // namespace

TEST(ProjectOpenDialog, FiltersByNameEntersFoldersAndKeepsTheText)
{
  testApplication();
  QTemporaryDir root, tree;
  // The root is set before the settings object is made, and the inner block destroys settings and
  // dialogs before it is set back.
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings;
    settings.setSaveEnabled(false);
    settings.defineSettings();
    const QString t = tree.path();
    touch(t + "/src/main.c");
    touch(t + "/src/Domain.h");
    touch(t + "/src/uart.c");
    touch(t + "/lib/main.c");
    touch(t + "/lib/libmain.a");
    HistoryManager files(QString(), 0), projects(QString(), 0);
    VirtualStoreSources sources;
    sources.solutionFiles = [t] {
      return QStringList{t + "/src/main.c", t + "/src/Domain.h", t + "/src/uart.c", t + "/lib/main.c",
                         t + "/lib/libmain.a"};
    };
    sources.projectFiles = sources.solutionFiles;
    {
      ProjectOpenDialog dialog(nullptr, StoreLocation::SolutionFiles, &files, &projects, sources);
      EXPECT_EQ(dialog.objectName(), QStringLiteral("ProjectOpenDialog"));
      EXPECT_TRUE(dialog.placeButtons().contains(QStringLiteral("Files in Solution")));
      EXPECT_EQ(dialog.placeButtons().first(), QStringLiteral("Recent Projects"));
      // Empty text: every entry, the first row selected.
      EXPECT_EQ(dialog.listView()->topLevelItemCount(), 5);
      EXPECT_EQ(dialog.listView()->currentItem(), dialog.listView()->topLevelItem(0));
      // The keys arrive one at a time, so the list is filtered by "m", "ma", "mai" and then
      // "main". The text may sit anywhere in a name, as in Domain.h; of the five files only uart.c
      // drops out.
      QTest::keyClicks(dialog.searchBox()->lineEdit(), "main");
      const QStringList matched = rows(dialog.listView());
      EXPECT_EQ(matched.size(), 4) << matched.join('|'); // Domain.h, libmain.a, main.c twice
      ASSERT_NE(dialog.listView()->currentItem(), nullptr);
      // A name that begins with the text becomes current ahead of names that merely contain it,
      // such as Domain.h.
      EXPECT_EQ(dialog.listView()->currentItem()->text(0), QStringLiteral("main.c"));
      EXPECT_TRUE(dialog.button(TolmDialog::Ok)->isEnabled());
      // A folder and a slash before the name: filtered by the name.
      dialog.searchBox()->lineEdit()->setText(QStringLiteral("src/uart"));
      EXPECT_EQ(rows(dialog.listView()), QStringList{QStringLiteral("uart.c")});
      // An extension narrows by it.
      dialog.searchBox()->lineEdit()->setText(QStringLiteral("main.a"));
      // The part before the dot still matches inside a name, so libmain.a stays, while main.c and
      // Domain.h fail on the extension.
      EXPECT_EQ(rows(dialog.listView()), QStringList{QStringLiteral("libmain.a")});
      // No rows: OK disabled, Return does nothing.
      dialog.searchBox()->lineEdit()->setText(QStringLiteral("zzz"));
      EXPECT_EQ(dialog.listView()->topLevelItemCount(), 0);
      EXPECT_FALSE(dialog.button(TolmDialog::Ok)->isEnabled());
      QTest::keyClick(dialog.searchBox()->lineEdit(), Qt::Key_Return);
      EXPECT_TRUE(dialog.chosenFile().isEmpty());
      // A folder row is entered, back returns.
      dialog.store()->navigateTo([&] {
        StoreLocation l;
        l.type = StoreLocation::Folder;
        l.directory = QDir(t);
        return l;
      }());
      dialog.searchBox()->lineEdit()->setText(QStringLiteral("src"));
      dialog.openFile();
      EXPECT_EQ(dialog.store()->currentLocation().directory.dirName(), QStringLiteral("src"));
      dialog.store()->back();
      EXPECT_EQ(QDir(dialog.store()->currentLocation().directory).absolutePath(), QDir(t).absolutePath());
      // A file row accepts the dialog with it.
      dialog.store()->navigateTo(locationForType(StoreLocation::SolutionFiles, sources));
      // This is the last text given to the dialog, and the second dialog below expects to find it.
      dialog.searchBox()->lineEdit()->setText(QStringLiteral("uart"));
      dialog.resize(640, 360);
      dialog.show();
      QCoreApplication::processEvents();
      ASSERT_TRUE(dialog.grab().save(screensDirectory() + "/project-open-dialog.png"));
      // A spy records only what is emitted after it is made, so it has to precede openFile().
      QSignalSpy chosen(&dialog, &ProjectOpenDialog::fileChosen);
      dialog.openFile();
      ASSERT_EQ(chosen.size(), 1);
      EXPECT_EQ(dialog.chosenFile(), t + "/src/uart.c");
      EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    // The text typed in one run is in the next run's search field; without
    // a solution the project buttons are missing.
    ProjectOpenDialog next(nullptr, StoreLocation::RecentFiles, &files, &projects);
    EXPECT_EQ(next.searchBox()->lineEdit()->text(), QStringLiteral("uart"));
    EXPECT_FALSE(next.placeButtons().contains(QStringLiteral("Files in Project")));
  }
  EnvironmentSettings::setRootUserDirectory(QString());
}
