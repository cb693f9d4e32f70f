// Search > Find in Files remembers what was searched for and where across
// a restart of the IDE over the same settings files: the second start's
// dialog offers the first start's strings and folders, latest first.
#include "IdeTestSupport.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Search
{
  QString text, folder;
};

// Opens Find in Files from its command as the menu does.  With a search
// given, types it in, chooses Folder And Sub-folders and presses Find;
// else cancels.  The find field's and folder field's entries as the
// dialog offered them on opening.
void runFindInFiles(const Search *search, QStringList &findEntries, QStringList &folderEntries)
{
  QTimer::singleShot(0, qApp, [&] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog)
      return;
    auto *find = dialog->findChild<QComboBox *>("find-in-files-dialog-find-string:flat");
    auto *folder = dialog->findChild<QComboBox *>("find-in-files-dialog-folder:flat");
    auto *context = dialog->findChild<QComboBox *>("find-in-files-dialog-find-context:flat");
    if (!find || !folder || !context)
      return;
    for (int i = 0; i < find->count(); ++i)
      findEntries << find->itemText(i);
    for (int i = 0; i < folder->count(); ++i)
      folderEntries << folder->itemText(i);
    QPushButton *go = nullptr;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
      if (b->text() == QLatin1String("&Find"))
        go = b;
    if (!search || !go) {
      QMetaObject::invokeMethod(dialog, "reject");
      return;
    }
    find->setEditText(search->text);
    context->setCurrentIndex(context->findText("Folder And Sub-folders"));
    folder->setEditText(search->folder);
    go->click();
  });
  QAction *command = qobject_cast<QAction *>(GUIBuilder::findObject("ToolFindInFiles"));
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->isEnabled());
  command->trigger();
}

} // namespace

TEST(FindHistoryRestart, FindInFilesOffersTheLastStartsSearchesLatestFirst)
{
  testApplication();
  QTemporaryDir root, places;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(places.isValid());
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Ok); });
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  // Two folders, each with a file that holds its string.
  const Search searches[] = {{"first_needle", places.filePath("one")}, {"second_needle", places.filePath("two")}};
  for (const Search &s : searches) {
    ASSERT_TRUE(QDir().mkpath(s.folder));
    QFile file(s.folder + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("A line with " + s.text + " in it.\n").toUtf8());
  }
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    EnvironmentSettings settings(new NoSaving);
    settings.defineSettings();
    auto *window = new TolmWindow(&builder, QString());
    createDockWindows(window);
    window->loadGUIConfiguration();
    window->makeConnections();
    window->setPerspective("Standard");
    window->restoreWindowSettings();
    window->updateGUI();
    QApplication::processEvents();
    QStringList finds, folders;
    if (start == 0) {
      for (const Search &s : searches) {
        finds.clear();
        folders.clear();
        ASSERT_NO_FATAL_FAILURE(runFindInFiles(&s, finds, folders));
      }
      // The second search already offers the first one's.
      EXPECT_EQ(finds, QStringList({"first_needle"}));
      EXPECT_EQ(folders, QStringList({searches[0].folder}));
    } else {
      ASSERT_NO_FATAL_FAILURE(runFindInFiles(nullptr, finds, folders));
      EXPECT_EQ(finds, QStringList({"second_needle", "first_needle"}));
      EXPECT_EQ(folders, QStringList({searches[1].folder, searches[0].folder}));
    }
    // The search ends before the window may close.
    EXPECT_TRUE(QTest::qWaitFor([window] { return window->close(); }, 30000));
    delete window;
    EXPECT_TRUE(settings.saveSettings());
  }
  TolmMessageBox::setAnswerer({});
  EnvironmentSettings::setRootUserDirectory(before);
}
