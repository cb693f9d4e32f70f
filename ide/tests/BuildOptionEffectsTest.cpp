// The build options of Tools > Options reach the build the IDE runs: the
// number of compiles run at once follows "Parallel Building Threads", with
// "Parallel Project Building" the projects of a solution build side by side
// each in one step, and with "Keep Going On Error" a failed compile does not
// keep the project's other sources from being compiled.  The tools are the installation's,
// each behind a wrapper that logs when it starts and ends.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "BuildLog.h"
#include "ProjectSystem.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

// gcc quotes with typographic marks in a UTF-8 locale, plain ones in C.
QString plainQuotes(QString text)
{
  return text.replace(QChar(0x2018), QLatin1Char('\'')).replace(QChar(0x2019), QLatin1Char('\''));
}

class BuildOptionEffects : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
    ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    project_ = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello");
    ASSERT_NE(project_, nullptr);
    window_->setActiveProject(project_);
    window_->setBuildConfiguration("Debug");
    // The tool chain: every tool of the installation, the compiler proper
    // and the assembler behind a wrapper that notes "+ name file" as it
    // starts and "- name" as it ends, a second apart so that compiles
    // allowed to run at once do overlap.
    const QString chain = root_.filePath("chain");
    log_ = root_.filePath("chain.log");
    ASSERT_TRUE(QDir().mkpath(chain));
    const QDir installed(MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
    for (const QString &tool : installed.entryList(QDir::Files | QDir::System)) {
      const QString real = QFileInfo(installed.filePath(tool)).canonicalFilePath();
      QFile script(chain + "/" + tool);
      ASSERT_TRUE(script.open(QIODevice::WriteOnly));
      if (tool == "cc1" || tool == "as")
        script.write(QString("#!/bin/sh\n"
                             "for a; do case \"$a\" in *.c|*.s) f=\"${a##*/}\";; esac; done\n"
                             "echo \"+ %1 $f\" >> '%2'\n"
                             "sleep 1\n"
                             "'%3' \"$@\"\n"
                             "s=$?\n"
                             "echo \"- %1\" >> '%2'\n"
                             "exit $s\n")
                       .arg(tool, log_, real)
                       .toUtf8());
      else
        script.write(QString("#!/bin/sh\nexec '%1' \"$@\"\n").arg(real).toUtf8());
      script.close();
      ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ProjectSystem::instance()->setLocalValue(project_, "build_toolchain_directory", "Common", chain);
  }
  void TearDown() override { tearDownIde(); }

  // Rebuild Project as its menu entry runs it, to the end of the build.
  void rebuild()
  {
    QFile::remove(log_);
    window_->updateGUI();
    QAction *action = command("BuildRebuildProject");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 180000));
  }

  // The wrapper's lines of the last build.
  QStringList logged() const
  {
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  // The most tools that ran at the same time.
  int mostAtOnce() const
  {
    int running = 0, most = 0;
    for (const QString &line : logged()) {
      running += line.startsWith('+') ? 1 : -1;
      most = qMax(most, running);
    }
    return most;
  }

  // The source files the compiler proper was started for.
  QStringList compiled() const
  {
    QStringList files;
    for (const QString &line : logged())
      if (line.startsWith("+ cc1 ") && line.endsWith(".c"))
        files << line.mid(6);
    files.sort();
    return files;
  }

  // Every row's message and the sum of the top rows' error counts.
  void logRows(QStringList &messages, int &errors) const
  {
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
      messages << static_cast<BuildLogItem *>(row)->message();
      for (int i = 0; i < row->childCount(); ++i)
        walk(row->child(i));
    };
    errors = 0;
    for (BuildLogItem *row : window_->buildLog()->topLevelItems()) {
      errors += row->errorCount();
      walk(row);
    }
  }

  QString log_;
};

} // namespace

// The project has three sources to compile (main.c, stats.c and
// startup.s): no more of them run at once than the threads chosen.
TEST_F(BuildOptionEffects, TheCompilesRunAtOnceAreAsManyAsTheBuildingThreads)
{
  const struct
  {
    const char *threads;
    int atOnce;
  } cases[] = {{"1", 1}, {"3", 3}, {"2", 2}, {"1", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.threads);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Build/Building Threads", c.threads}}));
    ASSERT_NO_FATAL_FAILURE(rebuild());
    EXPECT_EQ(window_->lastBuildResult(), 1);
    EXPECT_EQ(compiled(), QStringList({"main.c", "stats.c"}));
    EXPECT_EQ(mostAtOnce(), c.atOnce) << logged().join("\n").toStdString();
  }
}

// Two sources that do not compile: with Keep Going On Error both are
// compiled and gcc's error of each is listed; without it the build stops
// at the first.  The errors are those arm-none-eabi-gcc gives for each
// file.
TEST_F(BuildOptionEffects, KeepGoingOnErrorCompilesEveryFailingSource)
{
  const struct
  {
    const char *file, *line;
  } broken[] = {{"main.c", "\nint made_to_fail = ;\n"}, {"stats.c", "\nunknown_stats_type made_to_fail_too;\n"}};
  QStringList gccMessages;
  for (const auto &b : broken) {
    const QString path = sample_ + "/" + b.file;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(b.line);
    file.close();
    const QString out = toolOutput(
      "sh", {"-c", "LC_ALL=C arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -c '" + path + "' -o /dev/null 2>&1; true"});
    const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("(?:^|\n)[^:\n]+:\\d+:\\d+: error: ([^\n]+)")).match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    ASSERT_EQ(out.count(QRegularExpression(QStringLiteral("(^|\n)[^:\n]+:\\d+:\\d+: error: "))), 1)
      << out.toStdString();
    gccMessages << plainQuotes(m.captured(1).trimmed());
  }
  ASSERT_NE(gccMessages[0], gccMessages[1]);

  const struct
  {
    const char *keepGoing;
    int compiles, errors;
  } cases[] = {{"Yes", 2, 2}, {"No", 1, 1}, {"Yes", 2, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keepGoing);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Build/Building Threads", "1"},
                                                               {"Environment/Build/Keep Going On Error", c.keepGoing}}));
    ASSERT_NO_FATAL_FAILURE(rebuild());
    EXPECT_EQ(window_->lastBuildResult(), 2);
    EXPECT_EQ(compiled().size(), c.compiles) << logged().join("\n").toStdString();
    QStringList messages;
    int errors = 0;
    logRows(messages, errors);
    EXPECT_EQ(errors, c.errors) << messages.join("\n").toStdString();
    int listed = 0;
    for (const QString &message : gccMessages)
      for (const QString &row : messages)
        if (plainQuotes(row).contains(message)) {
          ++listed;
          break;
        }
    EXPECT_EQ(listed, c.errors) << messages.join("\n").toStdString();
  }
}

// The solution's two projects, hello and hello_debugio (made to build in
// Debug too), rebuilt by Rebuild Solution on two threads.  With "Parallel
// Project Building" each project is one step: its sources compile one after
// the other while the other project's compile beside them.  Without it the
// sources of one project compile two at a time.  Each run of the compiler
// proper is known by the file it writes in its project's intermediate
// directory.
TEST_F(BuildOptionEffects, ParallelProjectBuildingBuildsEachProjectAsOneStep)
{
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *debugio = ProjectSystem::findProject(ps->solution(), "hello_debugio");
  ASSERT_NE(debugio, nullptr);
  ps->setLocalValue(debugio, "build_exclude_from_build", "Debug", "No");
  const QString chain = root_.filePath("chain");
  ps->setLocalValue(debugio, "build_toolchain_directory", "Common", chain);
  // The compiler proper notes the listing it writes as it starts and ends.
  const QString real =
    QFileInfo(QDir(MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin").filePath("cc1")).canonicalFilePath();
  ASSERT_FALSE(real.isEmpty());
  QFile script(chain + "/cc1");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
  script.write(QString("#!/bin/sh\n"
                       "o=; p=\n"
                       "for a; do [ \"$p\" = -o ] && o=\"$a\"; p=\"$a\"; done\n"
                       "echo \"+ $o\" >> '%1'\n"
                       "sleep 1\n"
                       "'%2' \"$@\"\n"
                       "s=$?\n"
                       "echo \"- $o\" >> '%1'\n"
                       "exit $s\n")
                 .arg(log_, real)
                 .toUtf8());
  script.close();
  const QString debugioDirectory = ps->expandedPropertyValue(debugio, "build_intermediate_directory", "Debug");
  const QString helloDirectory = ps->expandedPropertyValue(project_, "build_intermediate_directory", "Debug");
  ASSERT_NE(QFileInfo(debugioDirectory).fileName(), QFileInfo(helloDirectory).fileName());
  auto projectOf = [&](const QString &listing) {
    return listing.contains(QFileInfo(debugioDirectory).fileName() + "/") ? 1 : 0;
  };

  const struct
  {
    const char *parallelProjects;
    int mostOfOneProject, mostOfBoth;
  } cases[] = {{"Yes", 1, 2}, {"No", 2, 2}, {"Yes", 1, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.parallelProjects);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"),
                                      {{"Environment/Build/Building Threads", "2"},
                                       {"Environment/Build/Parallel Project Building", c.parallelProjects}}));
    QFile::remove(log_);
    window_->updateGUI();
    QAction *action = command("BuildRebuildSolution");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 180000));
    EXPECT_EQ(window_->lastBuildResult(), 1);
    int running[2] = {0, 0}, most[2] = {0, 0}, mostBoth = 0, compiles[2] = {0, 0};
    QStringList compilerLines;
    for (const QString &line : logged())
      if (line.mid(2).startsWith(sample_ + "/"))
        compilerLines << line;
    for (const QString &line : compilerLines) {
      const int project = projectOf(line.mid(2));
      if (line.startsWith('+')) {
        ++compiles[project];
        ++running[project];
      } else {
        --running[project];
      }
      most[project] = qMax(most[project], running[project]);
      mostBoth = qMax(mostBoth, running[0] + running[1]);
    }
    const std::string trace = compilerLines.join("\n").toStdString();
    // hello: main.c, stats.c and the preprocessing of startup.s;
    // hello_debugio: debugio_main.c, stats.c, debugio_startup.c and
    // debugio.c.
    EXPECT_EQ(compiles[0], 3) << trace;
    EXPECT_EQ(compiles[1], 4) << trace;
    EXPECT_EQ(qMax(most[0], most[1]), c.mostOfOneProject) << trace;
    EXPECT_EQ(mostBoth, c.mostOfBoth) << trace;
  }
}
