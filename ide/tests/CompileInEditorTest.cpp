// Build > Compile (Ctrl+F7) typed in an editor compiles the editor's file
// in the project that builds it in the chosen configuration: the example's
// stats.c belongs to both of its projects, and the DebugIO configuration
// excludes the first of them from the build.
#include "CodeEdit.h"
#include "IdeTestFixture.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The files under the directory whose names end so, as find lists them.
QSet<QString> filesEndingIn(const QString &directory, const QString &suffix)
{
  QSet<QString> names;
  for (const QString &line : toolOutput("find", {directory, "-type", "f", "-name", "*" + suffix}).split('\n'))
    if (!line.trimmed().isEmpty())
      names.insert(QFileInfo(line.trimmed()).fileName());
  return names;
}

class CompileInEditor : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, "|", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setPerspective("Standard");
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  }
  void TearDown() override { tearDownIde(); }

  QStringList boxes_;
};

TEST_F(CompileInEditor, CompilesTheFileInTheProjectTheConfigurationBuilds)
{
  const struct
  {
    const char *project, *configuration, *directory;
  } cases[] = {{"hello", "Debug", "hello Debug"}, {"hello_debugio", "DebugIO", "hello_debugio DebugIO"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.configuration);
    // A fresh copy of the example each time: nothing built yet.
    const QString sample = root_.filePath(QString::fromLatin1(c.configuration));
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"), sample}), 0);
    ASSERT_TRUE(window_->openSolution(sample + "/hello.kqp"));
    ProjectSystem *ps = ProjectSystem::instance();
    ASSERT_NE(ps, nullptr);
    for (const char *name : {"hello", "hello_debugio"})
      ps->setLocalValue(ProjectSystem::findProject(ps->solution(), name), "build_toolchain_directory", "Common",
                        MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
    window_->setActiveProjectName(c.project);
    window_->setBuildConfiguration(c.configuration);
    TolmCodeEdit *code = window_->openTextFile(Path(sample + "/stats.c"));
    ASSERT_NE(code, nullptr);
    window_->focusEdit(code);
    code->setFocus();
    QApplication::processEvents();
    window_->updateGUI();
    QAction *compile = command("BuildCompile");
    ASSERT_NE(compile, nullptr);
    EXPECT_TRUE(compile->isEnabled());
    EXPECT_EQ(compile->text().remove('&'), "Compile stats.c");
    QTest::keyClick(code, Qt::Key_F7, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 180000));
    // One object file, in the built project's output folder; nothing linked.
    EXPECT_EQ(filesEndingIn(sample, ".o"), QSet<QString>{"stats.o"});
    EXPECT_TRUE(QFileInfo::exists(sample + "/" + c.directory + "/stats.o")) << boxes_.join("; ").toStdString();
    EXPECT_TRUE(filesEndingIn(sample, ".elf").isEmpty());
    window_->closeSolution();
    ASSERT_FALSE(window_->isSolutionLoaded());
  }
}

} // namespace
