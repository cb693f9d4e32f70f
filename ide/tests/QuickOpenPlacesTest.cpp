// The quick-open popup over a loaded solution: "$" lists the active
// project's directory macros with the directories they stand for, and a
// macro's row goes to its folder; the open editors are a place of their own.
#include "IdeTestSupport.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "QuickOpenDialog.h"
#include "TolmLineEdit.h"
#include "VirtualStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class QuickOpenPlaces : public SampleSolutionTest
{
protected:
  void SetUp() override
  {
    SampleSolutionTest::SetUp();
    ASSERT_TRUE(window_->openSolution(solution_));
    ProjectElement *project = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello");
    ASSERT_NE(project, nullptr);
    window_->setActiveProject(project);
    window_->setBuildConfiguration("Debug");
    project_ = project;
    window_->show();
  }
  // File > Open with Control held, as the user opens the popup.
  QuickOpenDialog *openPopup()
  {
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
    QTest::keyPress(focus, Qt::Key_Control);
    command("FileOpenFile")->trigger();
    QTest::keyRelease(focus, Qt::Key_Control);
    QuickOpenDialog *popup = window_->findChild<QuickOpenDialog *>();
    if (popup)
      QTest::qWaitFor([popup] { return popup->isVisible(); }, 5000);
    return popup;
  }
  static QString canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }
  ProjectElement *project_ = nullptr;
};

TEST_F(QuickOpenPlaces, DollarListsTheProjectsDirectoryMacrosWithTheirDirectories)
{
  QuickOpenDialog *popup = openPopup();
  ASSERT_NE(popup, nullptr);
  QTest::keyClicks(popup->searchField(), QStringLiteral("$"));
  QApplication::processEvents();
  EXPECT_EQ(popup->searchField()->text(), QString());
  EXPECT_EQ(popup->searchField()->placeholderText(), QStringLiteral("Macros"));

  // Every row is a macro whose name ends in "dir", in name order.
  const QList<MatchEntry> entries = popup->store()->entries();
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(popup->rowTexts().size(), qMin(int(entries.size()), 20));
  QStringList names;
  QHash<QString, QString> paths;
  const QRegularExpression shape(QStringLiteral("^\\$\\((\\w*[Dd][Ii][Rr])\\)$"));
  for (const MatchEntry &entry : entries) {
    const QRegularExpressionMatch m = shape.match(entry.text);
    ASSERT_TRUE(m.hasMatch()) << entry.text.toStdString();
    names << m.captured(1);
    paths.insert(m.captured(1), entry.secondText);
  }
  QStringList sorted = names;
  sorted.sort(Qt::CaseSensitive);
  EXPECT_EQ(names, sorted);

  // The directories they name: the solution's own folder for the project
  // and the solution, and the folder the build writes the program to.
  const QString folder = canonical(QFileInfo(solution_).absolutePath());
  ASSERT_TRUE(paths.contains("ProjectDir"));
  ASSERT_TRUE(paths.contains("SolutionDir"));
  EXPECT_EQ(canonical(paths["ProjectDir"]), folder);
  EXPECT_EQ(canonical(paths["SolutionDir"]), folder);
  const QString program = ProjectSystem::instance()->outputFileName(project_, "Debug", true);
  ASSERT_TRUE(paths.contains("OutDir"));
  // A relative directory is the project's own sub-folder, where the build
  // puts the program.
  EXPECT_EQ(QDir::cleanPath(paths["OutDir"]), QDir::cleanPath(QFileInfo(QDir(folder), program).absolutePath()));
  for (const MatchEntry &entry : entries)
    EXPECT_FALSE(QDir::isRelativePath(entry.secondText) && !entry.secondText.isEmpty()) << entry.text.toStdString();

  // Return on $(ProjectDir) goes to that folder: its files are listed.
  popup->searchField()->setText(QStringLiteral("projectdir"));
  QApplication::processEvents();
  ASSERT_EQ(popup->rowTexts().value(popup->currentRow()), QStringLiteral("$(ProjectDir)"));
  QTest::keyClick(popup->searchField(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(popup->store()->currentLocation().type, StoreLocation::Folder);
  EXPECT_EQ(canonical(popup->store()->currentLocation().directory.absolutePath()), folder);
  EXPECT_TRUE(popup->rowTexts().contains(QStringLiteral("main.c"))) << popup->rowTexts().join(", ").toStdString();
  popup->close();
}

TEST_F(QuickOpenPlaces, TheOpenFilesPlaceListsTheOpenEditors)
{
  ASSERT_NE(window_->openTextFile(Path(file("main.c"))), nullptr);
  ASSERT_NE(window_->openTextFile(Path(file("stats.h"))), nullptr);
  QuickOpenDialog *popup = openPopup();
  ASSERT_NE(popup, nullptr);
  StoreLocation place;
  place.type = StoreLocation::OpenFiles;
  popup->store()->navigateTo(place);
  QStringList shown;
  for (const MatchEntry &entry : popup->store()->entries())
    shown << entry.text + " " + canonical(entry.secondText);
  EXPECT_EQ(shown, (QStringList{"main.c " + canonical(file("main.c")), "stats.h " + canonical(file("stats.h"))}));
  popup->close();
}

} // namespace
