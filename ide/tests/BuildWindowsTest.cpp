// The main window's build commands, its tools and the build log, driven as
// the user drives them: building while a debug session runs, the solution
// saved before a build, stepping past the ends of a failed build's results,
// a tool's run locating its first error and the quotes of its groups, and
// byte counts in the unit the size setting names.
#include "BuildLog.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"
#include "OutputWindow.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "Path.h"
#include "PunctuationProvider.h"
#include "RecordingOpener.h"
#include "SystemMacros.h"
#include "Tools.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char kTools[] = "<tools>\n"
                      "  <item name=\"Tool.CountLines\" wait=\"YES\">\n"
                      "    <menu>&amp;Count Lines</menu>\n"
                      "    <text>Count Lines</text>\n"
                      "    <match>*.c</match>\n"
                      "    <message>Counting lines</message>\n"
                      "    <commands>wc -l $(InputPath)</commands>\n"
                      "  </item>\n"
                      "</tools>\n";

QString readAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void append(const QString &path, const QByteArray &text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::Append)) << path.toStdString();
  file.write(text);
}

// gcc's errors of a C file of the example, as "line: message".
QStringList gccErrors(const QString &directory, const QString &file)
{
  QProcess gcc;
  gcc.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-fsyntax-only", "-I", directory, file});
  EXPECT_TRUE(gcc.waitForFinished(60000));
  QStringList found;
  const QRegularExpression error(R"(:(\d+):\d+: error: (.*)$)");
  for (const QString &line : QString::fromUtf8(gcc.readAllStandardError()).split('\n')) {
    const QRegularExpressionMatch m = error.match(line);
    if (m.hasMatch())
      found << m.captured(1) + ": " + m.captured(2);
  }
  return found;
}

// numfmt's size, truncated to one decimal, with the unit the log names.
QString numfmtSize(unsigned bytes, const char *to, const char *unit)
{
  QProcess numfmt;
  numfmt.start("numfmt", {QStringLiteral("--to=") + to, "--round=down", "--format=%.1f", QString::number(bytes)});
  EXPECT_TRUE(numfmt.waitForFinished(10000));
  QString text = QString::fromUtf8(numfmt.readAllStandardOutput()).trimmed();
  // "2.3Mi" -> "2.3" and the log's own unit.
  while (!text.isEmpty() && !text.back().isDigit())
    text.chop(1);
  return text + QLatin1Char(' ') + QLatin1String(unit);
}

class BuildWindows : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [this] {
      return answers_.isEmpty() ? int(TolmDialog::Yes) : answers_.takeFirst();
    })));
    const QString tools = SystemMacros::instance()->expandMacros({}, "$(TolmUserDir)/tools.xml");
    ASSERT_FALSE(tools.startsWith("$(")) << tools.toStdString();
    QDir().mkpath(QFileInfo(tools).absolutePath());
    QFile file(tools);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kTools);
    file.close();
    makeWindow();
    window_->setLocationOpener(&opener_);
  }
  void TearDown() override
  {
    PunctuationProvider::setPlainPunctuation();
    tearDownIde();
  }

  void setOption(const char *key, const QString &value)
  {
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{key, value}})) << key;
    ASSERT_EQ(settings_->option(key)->valueText(), value) << key;
  }
  QStringList rows() const
  {
    QStringList messages;
    if (BuildLog *log = window_->buildLog())
      for (BuildLogItem *row : log->topLevelItems())
        messages << row->message();
    return messages;
  }
  // The example's bare program (project hello, Debug).
  void openHello()
  {
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    QFile::remove(sample_ + "/hello.kqs");
  }

  QStringList boxes_;
  QList<int> answers_;
  RecordingOpener opener_;
};

} // namespace

// A build asked for while a session runs stops the debugger first: after
// the question when "Confirm Debugger Stop" is on (Cancel keeps the session
// and builds nothing), at once when it is off.
TEST_F(BuildWindows, BuildingDuringADebugSessionStopsTheDebuggerFirst)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  const QString question = "Debugger: This operation needs to stop the debugger.  Stop the debugger?";
  const struct
  {
    const char *what;
    const char *confirm;
    int answer; // 0: no question expected
    bool builds;
  } cases[] = {
    {"asked, cancelled", "Yes", TolmDialog::Cancel, false},
    {"asked, stopped", "Yes", TolmDialog::Yes, true},
    {"stopped without asking", "No", 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    setOption("Environment/Build/Confirm Debugger Stop", c.confirm);
    ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
    window_->clearAndShowBuildLog();
    boxes_.clear();
    answers_.clear();
    if (c.answer)
      answers_ << c.answer;
    trigger("BuildBuildProject");
    EXPECT_EQ(boxes_, c.answer ? QStringList{question} : QStringList()) << boxes_.join("; ").toStdString();
    EXPECT_TRUE(answers_.isEmpty());
    const QStringList log = rows();
    const bool built = log.contains("Build up to date") || log.contains("Build complete");
    EXPECT_EQ(built, c.builds) << log.join(" | ").toStdString();
    EXPECT_EQ(window_->state() == TolmWindow::Stopped, !c.builds);
    if (window_->state() != TolmWindow::Idle)
      window_->debugStopClicked();
    ASSERT_EQ(window_->state(), TolmWindow::Idle);
  }
}

// An unsaved change to the solution reaches its file before the build
// exactly when "Save Project File On Build" is on.
TEST_F(BuildWindows, SaveProjectFileOnBuildWritesTheSolutionFirst)
{
  openHello();
  ASSERT_FALSE(HasFatalFailure());
  ProjectSystem *ps = ProjectSystem::instance();
  const QString file = sample_ + "/hello.kqp";
  for (const char *saves : {"No", "Yes"}) {
    SCOPED_TRACE(saves);
    setOption("Environment/Build/Save Project File On Build", saves);
    const QString marker = QStringLiteral("-DMARKER_%1").arg(saves);
    ps->setLocalValue(project_, "c_additional_options", "Common", marker);
    ASSERT_TRUE(ps->isSolutionModified());
    trigger("BuildBuildProject");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->state() == TolmWindow::Idle; }, 120000));
    EXPECT_TRUE(rows().contains("Build complete")) << rows().join(" | ").toStdString();
    EXPECT_EQ(readAll(file).contains(marker), QLatin1String(saves) == "Yes");
    EXPECT_EQ(ps->isSolutionModified(), QLatin1String(saves) == "No");
  }
}

// F4 and Shift+F4 past the ends of a failed build's results say so in the
// status bar; every press before that locates one of gcc's errors or a line
// of the log.
TEST_F(BuildWindows, LocatingPastTheEndsOfTheBuildResultsSaysSo)
{
  openHello();
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  append(sample_ + "/main.c", "void f1(void) { undeclared_a = 1; }\nvoid f2(void) { undeclared_b = 2; }\n");
  const QStringList errors = gccErrors(sample_, sample_ + "/main.c");
  ASSERT_EQ(errors.size(), 2);
  trigger("BuildBuildProject");
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows().contains("Build failed"); }, 120000)) << rows().join(" | ").toStdString();
  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  const int results = int(log->results().size());
  ASSERT_GE(results, 2);
  // The located errors, in order, are gcc's.
  QStringList located;
  for (const char *step : {"EditLocateNext", "EditLocatePrev"}) {
    SCOPED_TRACE(step);
    window_->statusBar()->clearMessage();
    int presses = 0;
    const QString end = QLatin1String(step) == "EditLocateNext" ? "No more errors" : "No previous errors";
    while (presses <= results + 1 && window_->statusBar()->currentMessage() != end) {
      trigger(step);
      ++presses;
      if (window_->statusBar()->currentMessage() != end) {
        ASSERT_GE(log->currentResult(), 0);
        const Bookmark &b = log->results()[log->currentResult()].bookmark;
        if (QLatin1String(step) == "EditLocateNext" && (b.kind() & 0xff) >= 4 &&
            QFileInfo(b.location()).fileName() == "main.c")
          located << QString::number(b.line()) + ": " + b.title();
      }
    }
    EXPECT_EQ(window_->statusBar()->currentMessage(), end);
    EXPECT_GE(presses, 2);
    EXPECT_LE(presses, results + 1);
  }
  EXPECT_EQ(located, errors);
}

// A tool run rewinds its log and, with "Find Error After Build", locates
// its first diagnostic: the editor opens at the line of gcc's error.
TEST_F(BuildWindows, AToolRunFindsItsFirstErrorWhenSoSet)
{
  openHello();
  ASSERT_FALSE(HasFatalFailure());
  append(sample_ + "/main.c", "int broken = ;\n");
  const QStringList errors = gccErrors(sample_, sample_ + "/main.c");
  ASSERT_EQ(errors.size(), 1);
  const int line = errors.first().section(':', 0, 0).toInt();
  ProjectElement *main = nullptr;
  for (ProjectElement *c = ProjectSystem::firstChild(project_); c && !main; c = ProjectSystem::nextSibling(c))
    for (ProjectElement *f = ProjectSystem::firstChild(c); f; f = ProjectSystem::nextSibling(f))
      if (ProjectSystem::isFile(f) && QFileInfo(ProjectSystem::instance()->fileName(f, "Debug")).fileName() == "main.c")
        main = f;
  ASSERT_NE(main, nullptr);
  Tool *checker = window_->internalTools().value(7);
  ASSERT_NE(checker, nullptr);
  ASSERT_EQ(checker->objectName(), "Tool.SyntaxChecker");
  for (const char *find : {"No", "Yes"}) {
    SCOPED_TRACE(find);
    setOption("Environment/Build/Find Error After Build", find);
    opener_.opened.clear();
    window_->setContextElement(main);
    ASSERT_TRUE(checker->isEnabled());
    checker->trigger();
    BuildLog *log = checker->log();
    ASSERT_NE(log, nullptr);
    if (QLatin1String(find) == "Yes") {
      ASSERT_GE(log->currentResult(), 0);
      ASSERT_FALSE(opener_.opened.isEmpty());
      EXPECT_EQ(QFileInfo(opener_.opened.last().location()).fileName(), "main.c");
      EXPECT_EQ(opener_.opened.last().line(), line);
    } else {
      EXPECT_EQ(log->currentResult(), -1);
      EXPECT_TRUE(opener_.opened.isEmpty());
    }
  }
}

// A user tool over a project opens one group per project whose title
// quotes the project and the configuration in the build's punctuation.
TEST_F(BuildWindows, AToolsProjectGroupQuotesItsNames)
{
  openHello();
  ASSERT_FALSE(HasFatalFailure());
  ExternalTool *count = window_->userTools().value(0);
  ASSERT_NE(count, nullptr);
  const struct
  {
    bool typographic;
    const char *title;
  } cases[] = {
    {false, "Counting lines 'hello' in configuration 'Debug'"},
    {true, "Counting lines \u2018hello\u2019 in configuration \u2018Debug\u2019"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    PunctuationProvider::global().setTypographic(c.typographic);
    window_->setContextElement(project_);
    count->trigger();
    ASSERT_NE(count->log(), nullptr);
    QStringList titles;
    for (BuildLogItem *row : count->log()->topLevelItems())
      titles << row->message();
    EXPECT_TRUE(titles.contains(QString::fromUtf8(c.title))) << titles.join(" | ").toStdString();
  }
}

// A progress count in bytes follows "Size Display Unit" as it is chosen in
// Tools > Options, for a finished and a running item.
TEST_F(BuildWindows, ByteCountsFollowTheSizeUnit)
{
  const unsigned total = 2500000, done = 1300000;
  const struct
  {
    const char *choice, *numfmt, *unit;
  } cases[] = {
    {"Decimal (kB)", "si", "MB"},
    {"Binary (KB)", "iec", "MB"},
    {"Binary (KiB)", "iec", "MiB"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.choice);
    setOption("Environment/Size Display Unit", c.choice);
    window_->clearAndShowBuildLog();
    BuildLog *log = window_->buildLog();
    ASSERT_NE(log, nullptr);
    BuildLogItem *finished =
      log->addSuccess("Downloaded", 0x4000 | 0x8000, QDateTime::currentDateTime().addSecs(-2), int(total));
    ASSERT_NE(finished, nullptr);
    EXPECT_TRUE(finished->progressText().startsWith(numfmtSize(total, c.numfmt, c.unit) + " in "))
      << finished->progressText().toStdString();
    BuildLogItem *running = log->beginGroup("Downloading", 0x4000 | 0x8000);
    ASSERT_NE(running, nullptr);
    log->setStepCount(running, int(total));
    log->setStepsDone(running, int(done));
    EXPECT_TRUE(running->progressText().startsWith(numfmtSize(done, c.numfmt, c.unit) + " of " +
                                                    numfmtSize(total, c.numfmt, c.unit) + ", ETA "))
      << running->progressText().toStdString();
    log->endGroup();
  }
}

// With output files shown, a file's row lists its object as soon as the
// file's compile has ended, while the rest of the build (here a command
// after the link) still runs.
TEST_F(BuildWindows, AFilesRowShowsItsOutputWhileTheBuildGoesOn)
{
  openHello();
  ASSERT_FALSE(HasFatalFailure());
  setOption("Environment/Project Explorer/Show Output Files", "Yes");
  window_->show();
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *main = ps->findNodeByPath(project_, "Debug", Path(sample_ + "/main.c"));
  ASSERT_NE(main, nullptr);
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  // The build goes on for a second after the link.
  ps->setLocalValue(project_, "linker_post_build_command", "Common", "sleep 1");
  // What the row lists while the window still builds.
  QStringList listedWhileBuilding;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (window_->state() != TolmWindow::Building || !listedWhileBuilding.isEmpty())
      return;
    QTreeWidgetItem *row = explorer->itemOf(main);
    for (int i = 0; row && i < row->childCount(); ++i)
      if (row->child(i)->text(0) == "Output Files")
        for (int k = 0; k < row->child(i)->childCount(); ++k)
          listedWhileBuilding << row->child(i)->child(k)->text(0);
  });
  watch.start();
  trigger("BuildBuildProject");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->state() == TolmWindow::Idle; }, 120000));
  watch.stop();
  EXPECT_TRUE(rows().contains("Build complete")) << rows().join(" | ").toStdString();
  const QString object = QFileInfo(ps->outputFileName(main, "Debug", true)).fileName();
  ASSERT_FALSE(object.isEmpty());
  EXPECT_TRUE(listedWhileBuilding.join(" ").contains(object)) << listedWhileBuilding.join(" | ").toStdString();
}

// A row the restored session had open that was not there yet (a folder
// that a dynamic folder gains when it is reloaded) is opened when the next
// build starts.
TEST_F(BuildWindows, ARowTheSessionHadOpenOpensAtTheNextBuildOnceItIsThere)
{
  openHello();
  ASSERT_FALSE(HasFatalFailure());
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  auto write = [](const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write(sample_ + "/gen/first.c", "int first(void) { return 1; }\n");
  ProjectItem *generated =
    explorer->addFolder(explorer->itemOf(project_), "Generated", sample_ + "/gen", "*.c", true, "");
  ASSERT_NE(generated, nullptr);
  ProjectElement *generatedFolder = ps->childFolder(project_, "Generated");
  ASSERT_NE(generatedFolder, nullptr);
  ASSERT_TRUE(explorer->itemOf(generatedFolder)->isExpanded());
  QDomDocument document;
  QDomElement element = document.createElement("ProjectWindow");
  explorer->saveSession(document, element, sample_);
  // The session also had the folder's subdirectory "later" open.
  QString generatedPath;
  for (QDomElement e = element.firstChildElement("ProjectSessionItem"); !e.isNull();
       e = e.nextSiblingElement("ProjectSessionItem"))
    if (e.attribute("path").endsWith(";Generated"))
      generatedPath = e.attribute("path");
  ASSERT_FALSE(generatedPath.isEmpty());
  QDomElement later = document.createElement("ProjectSessionItem");
  later.setAttribute("path", generatedPath + ";later");
  later.setAttribute("name", "unnamed");
  element.appendChild(later);
  explorer->restoreSession(document, element);

  write(sample_ + "/gen/later/later.c", "int later(void) { return 7; }\n");
  ProjectItem *generatedRow = explorer->itemOf(generatedFolder);
  generatedRow->treeWidget()->setCurrentItem(generatedRow);
  explorer->reloadDynamicFolder();
  QApplication::processEvents();
  ProjectElement *laterFolder = ps->childFolder(generatedFolder, "later");
  ASSERT_NE(laterFolder, nullptr);
  ASSERT_NE(explorer->itemOf(laterFolder), nullptr);
  ASSERT_GT(explorer->itemOf(laterFolder)->childCount(), 0);
  EXPECT_FALSE(explorer->itemOf(laterFolder)->isExpanded());
  trigger("BuildBuildProject");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->state() == TolmWindow::Idle; }, 120000));
  EXPECT_TRUE(rows().contains("Build complete")) << rows().join(" | ").toStdString();
  ASSERT_NE(explorer->itemOf(laterFolder), nullptr);
  EXPECT_TRUE(explorer->itemOf(laterFolder)->isExpanded());
}

// "Show Command Lines" set in Tools > Options echoes each command into the
// build log before it runs: the compile of main.c is there, and the line,
// run again as it reads in the project's directory, is accepted by the
// compiler and makes the object.  Without it no command line is shown.
TEST_F(BuildWindows, ShowCommandLinesEchoesWhatTheBuildRuns)
{
  openHello();
  ASSERT_FALSE(HasFatalFailure());
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *main = ps->findNodeByPath(project_, "Debug", Path(sample_ + "/main.c"));
  ASSERT_NE(main, nullptr);
  const QString listing = QFileInfo(ps->outputFileName(main, "Debug", true)).completeBaseName() + ".asm";
  for (const char *show : {"No", "Yes"}) {
    SCOPED_TRACE(show);
    setOption("Environment/Build/Show Command Lines", show);
    trigger("BuildRebuildProject");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->state() == TolmWindow::Idle; }, 120000));
    ASSERT_TRUE(rows().contains("Build complete")) << rows().join(" | ").toStdString();
    // The echoed lines of the log, at any depth.
    QStringList compiles;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
      // (The program is the line's first word, quoted where its path has
      // spaces.)
      if (auto *row = dynamic_cast<BuildLogItem *>(item))
        if ((row->flags() & 0x100000) && row->message().contains("main.c")) {
          const QStringList words = QProcess::splitCommand(row->message());
          if (!words.isEmpty() && words.first().endsWith("/cc1"))
            compiles << row->message();
        }
      for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i));
    };
    for (BuildLogItem *row : window_->buildLog()->topLevelItems())
      walk(row);
    if (QLatin1String(show) == "No") {
      EXPECT_TRUE(compiles.isEmpty()) << compiles.join("\n").toStdString();
      continue;
    }
    ASSERT_EQ(compiles.size(), 1);
    QStringList words = QProcess::splitCommand(compiles.first());
    ASSERT_FALSE(words.isEmpty());
    const int out = int(words.indexOf("-o"));
    ASSERT_GT(out, 0);
    ASSERT_LT(out + 1, words.size());
    QFile::remove(words[out + 1].startsWith('/') ? words[out + 1] : sample_ + "/" + words[out + 1]);
    QProcess compiler;
    compiler.setWorkingDirectory(ps->projectDirectory(project_));
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(words.takeFirst(), words);
    ASSERT_TRUE(compiler.waitForFinished(60000));
    EXPECT_EQ(compiler.exitCode(), 0) << compiler.readAll().toStdString();
    EXPECT_TRUE(words.last().endsWith(listing)) << words.last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(ps->projectDirectory(project_)).absoluteFilePath(words.last())));
  }
}
