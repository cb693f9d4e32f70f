// Options of the main window and the Project Explorer take effect in the
// running IDE: changed in Tools > Options and accepted, and after a
// restart over the same settings files.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyOptionsWidget.h"
#include "BuildLog.h"
#include "CodeEditDocument.h"
#include "EnvironmentPropertyValue.h"
#include "OutputWindow.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SourceCodeControlSystem.h"
#include "TolmCodeEdit.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "TolmStatusBar.h"
#include "TolmToolButton.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs xmllint on the file and hands back what it prints. A count() comes out as plain digits, so
// callers take toInt() of it; any text that is no number becomes 0 there, which the callers'
// "greater than 1" checks turn into a failure.
QString xpath(const QString &file, const QString &expression)
{
  return toolOutput("xmllint", {"--xpath", expression, file});
}

class OptionEffects : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // An ASSERT inside a called function only leaves that function. The wrapper also ends SetUp,
    // so that makeWindow() never runs on an IDE that was only partly set up.
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return 1; })));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  QStringList boxes_;
};

} // namespace

TEST_F(OptionEffects, TheStatusBarKeepsErrorsForTheChosenTimeAndTheIconsFollowLargeIcons)
{
  // The cast gives null when the status bar is of another class, and the check below ends the test
  // before anything is read through it.
  auto *status = qobject_cast<TolmStatusBar *>(window_->statusBar());
  ASSERT_NE(status, nullptr);
  // The timeout option is in seconds and the status bar counts in milliseconds, so "7" is expected
  // as 7000. Both values differ between the two rows, so a setting left over from the first row
  // fails in the second.
  const struct
  {
    const char *timeout;
    const char *large;
    int milliseconds;
    int icon;
  } rows[] = {{"7", "Yes", 7000, 32}, {"4", "No", 4000, 16}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.timeout);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Error Display Timeout", row.timeout},
                                       {"Environment/General/Large Icons", row.large}}));
    EXPECT_EQ(status->minimumDisplayTime(), row.milliseconds);
    EXPECT_EQ(window_->iconSize(), QSize(row.icon, row.icon));
  }
}

TEST_F(OptionEffects, TheProjectExplorerCountsColoursAndMarksNodesAsItsOptionsSay)
{
  // The test rewrites the solution file below, so it works on a copy and leaves the installed
  // sample as it is.
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  // A file with a property of its own, so that one row has one to show.
  {
    QFile f(sample_ + "/hello.kqp");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    const int at = text.indexOf("<file file_name=\"main.c\"");
    ASSERT_GE(at, 0) << text.toStdString();
    const int end = text.indexOf("/>", at);
    text.replace(end, 2, "><configuration Name=\"Debug\" gcc_optimization_level=\"Level 1\" /></file>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file object goes out of scope right after this, which flushes and closes it. The new
    // text is therefore on disk before activate() opens the solution.
    f.write(text.toUtf8());
  }
  const QString kqp = sample_ + "/hello.kqp";
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  ProjectElement *solution = ProjectSystem::instance()->solution();
  ProjectElement *folder = nullptr, *file = nullptr;
  for (ProjectElement *n = ProjectSystem::firstChild(project_); n; n = ProjectSystem::nextSibling(n))
    if (ProjectSystem::isFolder(n) && ProjectSystem::nodeName(n) == "Source Files")
      folder = n;
  ASSERT_NE(folder, nullptr);
  for (ProjectElement *n = ProjectSystem::firstChild(folder); n; n = ProjectSystem::nextSibling(n))
    if (ProjectSystem::isFile(n) && ProjectSystem::fileNameText(n) == "main.c")
      file = n;
  ASSERT_NE(file, nullptr);
  // These four row pointers are kept through every round of the dialog, so the options have to act
  // on the rows already in the tree. Rows made anew would leave the pointers dangling.
  ProjectItem *solutionRow = ProjectSystem::nodeItem(solution), *projectRow = ProjectSystem::nodeItem(project_),
              *folderRow = ProjectSystem::nodeItem(folder), *fileRow = ProjectSystem::nodeItem(file);
  ASSERT_TRUE(solutionRow && projectRow && folderRow && fileRow);

  // The counts as xmllint finds them in the solution file.
  const int projects = xpath(kqp, "count(/solution/project)").toInt();
  const int files = xpath(kqp, "count(/solution/project[@Name='hello']/folder[@Name='Source Files']/file)").toInt();
  // The expected badges are worded in the plural, "%1 projects" and "%1 files", so the sample
  // needs more than one of each.
  ASSERT_GT(projects, 1);
  ASSERT_GT(files, 1);
  const QString projectCount = QString("%1 projects").arg(projects), fileCount = QString("%1 files").arg(files);
  // Without the colours every row has the list's own.
  const QColor base = solutionRow->TolmListViewItem::textColor(0);
  // The qualified call takes the colour from TolmListViewItem itself, past any override in
  // ProjectItem. The rounds below call textColor() unqualified and compare it with this base
  // colour.
  ASSERT_EQ(projectRow->TolmListViewItem::textColor(0), base);
  // Each row sets all four options, so no row depends on what the one before it left. With the
  // colours on, the solution and the folder share one blue while the project has its own red; the
  // following rows expect the base colour back. The last row turns everything off and expects no
  // badge at all.
  const struct
  {
    const char *countProjects, *countFiles, *modified, *colour;
    QString solution, folder, file;
    QColor solutionColour, projectColour;
  } rows[] = {
    {"Yes", "No", "No", "No", projectCount, "", "", base, base},
    {"No", "Yes", "No", "Yes", "", fileCount, "", QColor(0, 0, 160), QColor(160, 0, 0)},
    {"No", "Yes", "Yes", "No", "", fileCount, "modified properties", base, base},
    {"No", "No", "Yes", "No", "", "", "modified properties", base, base},
    {"No", "No", "No", "No", "", "", "", base, base},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.countProjects) + row.countFiles + row.modified + row.colour);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Project Explorer/Count Projects", row.countProjects},
                                       {"Environment/Project Explorer/Count Files", row.countFiles},
                                       {"Environment/Project Explorer/Show Modified Properties", row.modified},
                                       {"Environment/Project Explorer/Color Nodes", row.colour}}));
    EXPECT_EQ(solutionRow->badgeText(), row.solution);
    EXPECT_EQ(folderRow->badgeText(), row.folder);
    EXPECT_EQ(fileRow->badgeText(), row.file);
    // The badge's picture and its text go together: the pixmap is null exactly when the expected
    // text is empty.
    EXPECT_EQ(solutionRow->badgePixmap(0, 0).isNull(), row.solution.isEmpty());
    EXPECT_EQ(solutionRow->textColor(0), row.solutionColour);
    EXPECT_EQ(folderRow->textColor(0), row.solutionColour);
    EXPECT_EQ(projectRow->textColor(0), row.projectColour);
  }
}

// A running build row of the main window's log: the bar framed in
// RGB 164, 191, 229 and the "done of total, ETA" text, each as its option says.
TEST_F(OptionEffects, ARunningBuildShowsItsProgressBarAndEstimateAsTheOptionsSay)
{
  auto *log = new BuildLog(window_, QStringLiteral("Progress"));
  BuildLogItem *row = log->beginGroup(nullptr, QStringLiteral("Building 'hello'"), BuildLogItem::Timed);
  const QDateTime now = QDateTime::currentDateTime();
  // The row looks as if it had run for four seconds with 3 of 10 steps done. The same "now" serves
  // for the start time and for updateTimes(), so the elapsed time is 4000 ms however slowly the
  // test runs.
  row->setStartTime(now.addMSecs(-4000));
  row->setTotalSteps(10);
  row->setStepsDoneValue(3);
  row->updateTimes(now);
  ASSERT_FALSE(row->timeText().isEmpty());
  const QColor frame(164, 191, 229);
  // Paints the row into an image off the screen and looks for the frame's colour. One pixel of
  // exactly that colour is enough to count as a bar.
  auto framed = [&] {
    QImage image(240, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Without the fill, leftover memory could happen to match
    // the frame's colour.
    image.fill(Qt::white);
    QPainter painter(&image);
    row->paintCell(&painter, log->listView()->palette(), 1, image.width(), 0);
    // The painter has to finish before the image's pixels are read.
    painter.end();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == frame)
          return true;
    return false;
  };
  // The two options work separately: the bar can be drawn without text and the text shown without
  // a bar. The estimate option governs the whole text, so turning it off removes "3 of 10" along
  // with the ETA. The time itself is taken from the row, which leaves the wording and the count as
  // what is checked here.
  const struct
  {
    const char *bar, *estimate;
    bool framed;
    QString text;
  } rows[] = {{"No", "Yes", false, "3 of 10, ETA " + row->timeText()},
              {"Yes", "No", true, ""},
              {"Yes", "Yes", true, "3 of 10, ETA " + row->timeText()}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.bar) + " " + r.estimate);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Build/Display Progress Bar", r.bar},
                                                               {"Environment/Build/Display ETA", r.estimate}}));
    EXPECT_EQ(framed(), r.framed);
    EXPECT_EQ(row->progressText(), r.text);
  }
}

TEST_F(OptionEffects, TheProjectExplorerFollowsTheEditorWithSynchronizeWithEditor)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_NO_FATAL_FAILURE(activate("hello.kqp", "hello", "Debug"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  window_->show();
  // Qt gives keyboard focus to widgets of the active window only, and the explorer is to follow
  // focus changes between the editors.
  QApplication::setActiveWindow(window_);
  TolmCodeEdit *main = window_->openTextFile(Path(sample_ + "/main.c"));
  TolmCodeEdit *header = window_->openTextFile(Path(sample_ + "/stats.h"));
  ASSERT_TRUE(main && header);
  // Finds a file's row exactly two levels below the project "hello", inside one of its folders. It
  // returns null when there is none, which the check after the two calls catches.
  auto rowOf = [](const QString &name) -> ProjectItem * {
    for (ProjectElement *p = ProjectSystem::firstChild(ProjectSystem::instance()->solution()); p;
         p = ProjectSystem::nextSibling(p))
      if (ProjectSystem::nodeName(p) == "hello")
        for (ProjectElement *f = ProjectSystem::firstChild(p); f; f = ProjectSystem::nextSibling(f))
          for (ProjectElement *n = ProjectSystem::firstChild(f); n; n = ProjectSystem::nextSibling(n))
            if (ProjectSystem::isFile(n) && ProjectSystem::fileNameText(n) == name)
              return ProjectSystem::nodeItem(n);
    return nullptr;
  };
  ProjectItem *mainRow = rowOf("main.c"), *headerRow = rowOf("stats.h");
  ASSERT_TRUE(mainRow && headerRow);
  ProjectItem *solutionRow = ProjectSystem::nodeItem(ProjectSystem::instance()->solution());
  // With the option off, the current row must stay where the test put it, on the solution. The
  // last row repeats "No" after two rounds of "Yes", so turning the option off again is covered
  // too.
  const struct
  {
    const char *sync;
    TolmCodeEdit *editor;
    ProjectItem *current;
  } rows[] = {{"No", header, solutionRow}, {"Yes", header, headerRow}, {"Yes", main, mainRow}, {"No", header, solutionRow}};
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.sync) + " " + row.editor->document()->path().toString().toStdString());
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Project Explorer/Sync Editor", row.sync}}));
    // The explorer somewhere else, the file's folder closed.
    explorer->tree()->setCurrentItem(solutionRow);
    headerRow->parent()->setExpanded(false);
    mainRow->parent()->setExpanded(false);
    // Into the other editor first, so that the focus moves into this one.
    window_->focusEdit(row.editor == main ? static_cast<QWidget *>(header) : main);
    // Lets whatever the explorer does about this first focus change happen now, rather than mixed
    // with the change under test.
    QApplication::processEvents();
    // With the option on, entering the other editor may already have moved the current row and
    // opened a folder. Both are put back, so that what is checked below can only come from the
    // next focus change.
    explorer->tree()->setCurrentItem(solutionRow);
    headerRow->parent()->setExpanded(false);
    mainRow->parent()->setExpanded(false);
    window_->focusEdit(row.editor);
    QApplication::processEvents();
    EXPECT_EQ(explorer->tree()->currentItem(), row.current);
    // The folder was closed just before, so finding it open shows that the explorer opened it to
    // reach the file. For the solution's row there is nothing to open.
    if (row.current != solutionRow) {
      EXPECT_TRUE(row.current->parent()->isExpanded());
    }
  }
}

TEST_F(OptionEffects, AChangedGitProgramAndTheStatusColumnTakeEffectWithoutARestart)
{
  if (QStandardPaths::findExecutable("git").isEmpty())
    GTEST_SKIP() << "needs git";
  ASSERT_NE(SourceCodeControlSystem::instance(), nullptr);
  // git refuses to commit without a user name and an e-mail address, so an identity is set up
  // before the commit below.
  useTestGitIdentity();
  sample_ = root_.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
  gitOutput(sample_, {"init", "-q", "-b", "main"});
  gitOutput(sample_, {"add", "."});
  gitOutput(sample_, {"commit", "-q", "-m", "first"});
  // A git that notes each command it runs, chosen as the provider's program.
  const QString log = root_.filePath("git-commands.log"), wrapper = root_.filePath("noting git");
  {
    // The wrapper's name has a space in it, so the option's value has to be taken as one path and
    // not split into a program and arguments.
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script appends its arguments to the log and then replaces itself with the real git. The
    // quoted "$@" keeps arguments with spaces whole, and the output and exit code that the caller
    // sees are git's own.
    script.write(QString("#!/bin/sh\necho \"$*\" >> '%1'\nexec git \"$@\"\n").arg(log).toUtf8());
    script.close();
    // A newly written file is normally not executable, and the script could not be started by its
    // path without this bit.
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
  }
  // The program is chosen before the solution is opened, so the first status queries already go
  // through the wrapper.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Source Code Control/Git/Program", wrapper},
                                     {"Environment/Project Explorer/Show Source Control Column", "Yes"}}));
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_TRUE(explorer->sourceControlActive()) << explorer->sourceControlLog().join("\n").toStdString();
  // The status queries are worked off while the event loop runs, so the test waits, for at most a
  // minute, until the queue is empty. Only then is the log complete enough to read.
  ASSERT_TRUE(QTest::qWaitFor([explorer] { return explorer->statusQueue().isEmpty(); }, 60000));
  QFile noted(log);
  // The log is made by the script's ">>", so it exists only if the wrapper was started.
  ASSERT_TRUE(noted.open(QIODevice::ReadOnly)) << "the chosen program never ran";
  EXPECT_FALSE(noted.readAll().trimmed().isEmpty());
  EXPECT_FALSE(explorer->tree()->isColumnHidden(ProjectItem::StatusColumn));
  EXPECT_EQ(explorer->tree()->columnWidth(ProjectItem::StatusColumn), int(ProjectItem::StatusColumnWidth));
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                    {{"Environment/Project Explorer/Show Source Control Column", "No"}}));
  EXPECT_TRUE(explorer->tree()->isColumnHidden(ProjectItem::StatusColumn));
}

// Two starts over the same settings files: the first leaves the window
// where the user put it, the second shows it there.
TEST(OptionEffectsRestart, TheMainWindowsGeometryStateToolBarsAndOutputViewComeBack)
{
  // This is a plain TEST without the fixture, and a QApplication has to exist before any window is
  // made.
  testApplication();
  QTemporaryDir root;
  // The root directory is shared by the whole process, so the old one is kept here and put back at
  // the end for the tests that follow.
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Half the screen's size and a little off its corner: on a free area of 1920 by 1080 at (0, 0)
  // this is 960 by 540 at (40, 30). It lies within the screen and is clearly not the maximized
  // size.
  const QRect chosen(area.x() + 40, area.y() + 30, area.width() / 2, area.height() / 2);
  struct Run
  {
    const char *how; // "normal", "maximized", or "garbage" (the geometry's text spoiled)
  } runs[] = {{"normal"}, {"maximized"}, {"garbage"}};
  for (const Run &run : runs) {
    SCOPED_TRACE(run.how);
    QString toolBarName, viewText;
    // Start 0 arranges the window and saves; start 1 builds everything anew and compares. The two
    // names declared above the loop carry the expected tool bar and view from one start to the
    // next.
    for (int start = 0; start < 2; ++start) {
      // Each start has its own settings object, so what the second one knows of the first can only
      // have come through the files.
      EnvironmentSettings settings(new NoSaving);
      settings.defineSettings();
      auto *window = new TolmWindow(&builder, QString());
      createDockWindows(window);
      window->loadGUIConfiguration();
      window->makeConnections();
      window->setPerspective("Standard");
      // The restoring comes after the dock windows and tool bars have been made, since it needs
      // them there to put them in their places.
      window->restoreWindowSettings();
      QApplication::processEvents();
      OutputWindow *output = window->outputWindow();
      ASSERT_NE(output, nullptr);
      QComboBox *views = output->viewSelector();
      ASSERT_GT(views->count(), 1);
      if (start == 0) {
        // A first start fills the screen.
        if (QByteArray(run.how) == "normal") {
          // Only the first run begins with an empty settings directory. The later runs share it
          // and start from what the run before them saved.
          EXPECT_TRUE(window->isMaximized());
        }
        // The window leaves the maximized state first, so that the rectangle set next is its
        // normal one.
        window->showNormal();
        QApplication::processEvents();
        window->setGeometry(chosen);
        QApplication::processEvents();
        if (QByteArray(run.how) == "maximized") {
          // Maximized only after the normal rectangle was set, so that there is a rectangle to
          // remember; the end of this run checks that it was kept.
          window->showMaximized();
          QApplication::processEvents();
        }
        // A tool bar moved to the bottom.
        TolmToolBar *bar = nullptr;
        // Takes the last visible bar that is still at the top. It needs an object name, as the
        // second start finds it by that. A bar that an earlier run moved to the bottom is passed
        // over, so each run moves a fresh one.
        for (TolmToolBar *b : window->findChildren<TolmToolBar *>())
          if (!b->objectName().isEmpty() && b->isVisible() && window->toolBarArea(b) == Qt::TopToolBarArea)
            bar = b;
        ASSERT_NE(bar, nullptr);
        toolBarName = bar->objectName();
        window->addToolBar(Qt::BottomToolBarArea, bar);
        // The last of the views chosen in the output window's selector.
        views->setCurrentIndex(views->count() - 1);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user. Sending it by hand makes the change count as such a choice.
        emit views->activated(views->count() - 1);
        viewText = views->currentText();
        ASSERT_NE(viewText, "Tasks");
        EXPECT_TRUE(window->close());
        // The geometry is spoiled after the window has closed and before the settings are saved,
        // so the bad text is what the second start reads.
        if (QByteArray(run.how) == "garbage")
          settings.option("Environment/Main Window/Geometry")->setValue(QString("nonsense"));
        EXPECT_TRUE(settings.saveSettings());
      } else {
        if (QByteArray(run.how) == "maximized") {
          EXPECT_TRUE(window->isMaximized());
        } else if (QByteArray(run.how) == "normal") {
          EXPECT_FALSE(window->isMaximized());
          EXPECT_EQ(window->geometry(), chosen);
        } else {
          // The rectangle from (50, 50) to (699, 489), within the screen.
          EXPECT_EQ(window->geometry(), QRect(QPoint(50, 50), QPoint(699, 489)).intersected(area));
        }
        auto *bar = window->findChild<TolmToolBar *>(toolBarName);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(window->toolBarArea(bar), Qt::BottomToolBarArea);
        EXPECT_EQ(views->currentText(), viewText);
        EXPECT_EQ(output->view(), views->count() - 1);
      }
      if (start == 1)
        EXPECT_TRUE(window->close());
      // The window goes before the settings object, which lives until the end of this loop body.
      delete window;
    }
    // A maximized run keeps the normal rectangle: a start shown normally
    // after it puts the window there.
    if (QByteArray(run.how) == "maximized") {
      {
        // A scope of its own ends this settings object before the next is made. Only the state is
        // changed to "Normal"; the saved geometry stays as the maximized run left it.
        EnvironmentSettings settings(new NoSaving);
        settings.defineSettings();
        settings.option("Environment/Main Window/State")->setValue(QString("Normal"));
        EXPECT_TRUE(settings.saveSettings());
      }
      EnvironmentSettings settings(new NoSaving);
      settings.defineSettings();
      auto *window = new TolmWindow(&builder, QString());
      createDockWindows(window);
      window->loadGUIConfiguration();
      window->makeConnections();
      window->restoreWindowSettings();
      QApplication::processEvents();
      EXPECT_FALSE(window->isMaximized());
      // The rectangle set before maximizing comes back, and not the size the window had while it
      // filled the screen.
      EXPECT_EQ(window->geometry(), chosen);
      delete window;
    }
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
