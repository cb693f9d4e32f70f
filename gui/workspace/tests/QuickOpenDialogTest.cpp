#include "GuiTestSupport.h"
#include "HistoryManager.h"
#include "QuickOpenDialog.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "WidgetStrip.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

StoreLocation folder(const QString &path)
{
  StoreLocation l;
  l.type = StoreLocation::Folder;
  l.directory = QDir(path);
  return l;
}

} // namespace

TEST(QuickOpenDialog, NarrowsEntersFoldersAndOpensFiles)
{
  testApplication();
  QMainWindow frame;
  HistoryManager files(QString(), 0), projects(QString(), 0);
  VirtualStoreSources sources;
  const QString source = QStringLiteral(MORVALEN_SOURCE_DIR);
  sources.projectMacros = [source] {
    return QList<QPair<QString, QString>>{{"ProjectDir", source + "/gui"}, {"Configuration", "Debug"}};
  };
  QuickOpenDialog popup(folder(source + "/gui/workspace"), &files, &projects, sources, &frame, "QuickOpen",
                        Qt::Widget);
  popup.resize(350, 420);
  popup.show();
  popup.searchField()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(popup.searchField()->placeholderText(), QStringLiteral("workspace"));
  EXPECT_TRUE(popup.rowTexts().contains(QStringLiteral("tests"))) << popup.rowTexts().join('|');
  EXPECT_LE(popup.rowTexts().size(), QuickOpenDialog::MaximumRows);

  // Typing narrows; the first row beginning with the text is current.
  QTest::keyClicks(popup.searchField(), "dashboard");
  const QStringList narrowed = popup.rowTexts();
  EXPECT_EQ(narrowed, (QStringList{"Dashboard.cpp", "Dashboard.h", "DashboardPane.cpp", "DashboardPane.h"}))
    << narrowed.join('|');
  EXPECT_EQ(popup.currentRow(), 0);
  // Tab wraps from the last row; Down stops there.
  for (int i = 0; i < 3; ++i)
    QTest::keyClick(popup.searchField(), Qt::Key_Tab);
  EXPECT_EQ(popup.currentRow(), 3);
  QTest::keyClick(popup.searchField(), Qt::Key_Tab);
  EXPECT_EQ(popup.currentRow(), 0);
  QTest::keyClick(popup.searchField(), Qt::Key_Backtab);
  EXPECT_EQ(popup.currentRow(), 3);
  QTest::keyClick(popup.searchField(), Qt::Key_Down);
  EXPECT_EQ(popup.currentRow(), 3);
  QTest::keyClick(popup.searchField(), Qt::Key_Up);
  EXPECT_EQ(popup.currentRow(), 2);
  // Home in the field moves the text cursor, not the list.
  QTest::keyClick(popup.searchField(), Qt::Key_Home);
  EXPECT_EQ(popup.currentRow(), 2);
  EXPECT_EQ(popup.searchField()->cursorPosition(), 0);
  ASSERT_TRUE(popup.grab().save(screensDirectory() + "/quick-open-popup.png"));

  // Nothing matches: no rows.
  popup.searchField()->setText(QStringLiteral("zzzz-no-such"));
  EXPECT_TRUE(popup.rowTexts().isEmpty());

  // "$" shows the macros with an empty field; a macro entry enters its folder.
  popup.searchField()->setText(QStringLiteral("$"));
  EXPECT_TRUE(popup.searchField()->text().isEmpty());
  EXPECT_EQ(popup.store()->currentLocation().type, int(StoreLocation::Macros));
  EXPECT_EQ(popup.rowTexts(), QStringList{QStringLiteral("$(ProjectDir)")});
  EXPECT_FALSE(popup.upAction()->isEnabled()); // a virtual place
  QTest::keyClick(popup.searchField(), Qt::Key_Return);
  EXPECT_EQ(QDir(popup.store()->currentLocation().directory).absolutePath(), QDir(source + "/gui").absolutePath());
  EXPECT_TRUE(popup.rowTexts().contains(QStringLiteral("workspace")));
  // A folder entry clears the text and shows the folder.
  popup.searchField()->setText(QStringLiteral("workspa"));
  QTest::keyClick(popup.searchField(), Qt::Key_Return);
  EXPECT_TRUE(popup.searchField()->text().isEmpty());
  EXPECT_EQ(popup.store()->currentLocation().directory.dirName(), QStringLiteral("workspace"));
  // A file entry closes the popup and asks for the file.
  QSignalSpy chosen(&popup, &QuickOpenDialog::fileChosen);
  popup.searchField()->setText(QStringLiteral("quickopendialog.h"));
  QTest::keyClick(popup.searchField(), Qt::Key_Return);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), source + "/gui/workspace/QuickOpenDialog.h");

  // Up from the root shows Computer; Up in Computer does nothing.
  popup.store()->navigateTo(folder(QStringLiteral("/")));
  popup.cdUp();
  EXPECT_EQ(popup.store()->currentLocation().type, int(StoreLocation::Computer));
  popup.cdUp();
  EXPECT_EQ(popup.store()->currentLocation().type, int(StoreLocation::Computer));
  // "~" goes home.
  popup.searchField()->setText(QStringLiteral("~"));
  EXPECT_EQ(popup.store()->currentLocation().type, int(StoreLocation::Home));
  // A place action.
  popup.placeAction(StoreLocation::Computer)->trigger();
  EXPECT_EQ(popup.store()->currentLocation().type, int(StoreLocation::Computer));
  // Ctrl+O asks for the project open dialog.
  QSignalSpy project(&popup, &QuickOpenDialog::projectOpenRequested);
  popup.show();
  popup.searchField()->setFocus();
  QTest::keyClick(popup.searchField(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(project.size(), 1);

  // Opened at Open Files: no strip.
  QuickOpenDialog open(locationForType(StoreLocation::OpenFiles), &files, &projects, sources, &frame, "QuickOpen2",
                       Qt::Widget);
  EXPECT_TRUE(open.strip()->isHidden());
}
