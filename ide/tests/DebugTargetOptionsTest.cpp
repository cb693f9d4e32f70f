// The debugger's, the target's and the build's options take effect in the
// running IDE when changed in Tools > Options: where a stopped program's
// moved source is looked for, whether a debug start connects the target,
// whether the IDE's downloads are differential, and which tool chain a
// project without a tool chain directory of its own builds with.  Paths
// come from the ELF file as arm-none-eabi-readelf reads its line table.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "BreakpointEntry.h"
#include "BreakpointList.h"
#include "BreakpointWindow.h"
#include "DebuggerBreakpoint.h"
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyOptionsWidget.h"
#include "EnvironmentPropertyValue.h"
#include "LocalsWindow.h"
#include "ProjectSystem.h"
#include "TargetDefinitionList.h"
#include "TargetInterface.h"
#include "TargetWindow.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "TolmDebugSession.h"
#include "TolmProjectTargetInterfaceHelperFunctions.h"
#include "TolmStatusBar.h"
#include "VariableView.h"
#include "VariableViewItem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <map>

#include <gtest/gtest.h>

namespace {

// The compilation directory and name of the file as the ELF file's line
// table records them (arm-none-eabi-readelf --debug-dump=info).
QString recordedPath(const QString &elf, const QString &fileName)
{
  const QString info = toolOutput("arm-none-eabi-readelf", {"--debug-dump=info", elf});
  QString directory, name;
  const QRegularExpression attribute("DW_AT_(name|comp_dir)\\s*:\\s*(?:\\(indirect [^)]*\\):\\s*)?(\\S.*)$");
  for (const QString &line : info.split('\n')) {
    const auto m = attribute.match(line);
    if (!m.hasMatch())
      continue;
    if (m.captured(1) == "name" && QFileInfo(m.captured(2).trimmed()).fileName() == fileName)
      name = m.captured(2).trimmed();
    else if (m.captured(1) == "comp_dir" && !name.isEmpty() && directory.isEmpty())
      directory = m.captured(2).trimmed();
  }
  if (name.isEmpty())
    return QString();
  return QFileInfo(name).isAbsolute() ? name : QDir::cleanPath(directory + "/" + name);
}

class DebugTargetOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([this](TolmMessageBox &box) {
      boxes_ << box.text();
      // The program is built once; its moved source leaves the project
      // out of date, and the session goes on with what was built.
      if (box.text().contains("out of date"))
        return int(buildFirst_ ? TolmDialog::Yes : TolmDialog::No);
      if (box.text().startsWith("Ignore searches for"))
        return int(ignoreAnswer_);
      return int(TolmDialog::Yes);
    }));
    makeWindow();
  }
  void TearDown() override
  {
    setSourceFileChooser(nullptr);
    tearDownIde();
  }

  // The example built and debugged once, stopped at main in debugio_main.c,
  // then stopped and its two sources moved to another directory.
  void builtThenMoved()
  {
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
    ASSERT_EQ(QFileInfo(window_->stopFile()).fileName(), "debugio_main.c");
    window_->debugStopClicked();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
    recorded_ = recordedPath(elf_, "debugio_main.c");
    ASSERT_FALSE(recorded_.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(recorded_)) << recorded_.toStdString();
    moved_ = sample_ + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(moved_));
    ASSERT_TRUE(QFile::rename(recorded_, moved_ + "/debugio_main.c"));
    recordedStats_ = recordedPath(elf_, "stats.c");
    ASSERT_FALSE(recordedStats_.isEmpty());
    ASSERT_TRUE(QFile::rename(recordedStats_, moved_ + "/stats.c"));
    buildFirst_ = false;
    boxes_.clear();
  }

  QString stopShown() { return QFileInfo(window_->stopFile()).canonicalFilePath(); }
  QString movedFile() { return QFileInfo(moved_ + "/debugio_main.c").canonicalFilePath(); }

  QStringList boxes_;
  int ignoreAnswer_ = TolmDialog::Yes;
  bool buildFirst_ = true;
  QString recorded_, recordedStats_, moved_;
};

} // namespace

// A moved source is found through the global Source Path set in Tools >
// Options (by its file name under a listed folder), with no question.
TEST_F(DebugTargetOptions, AMovedSourceIsFoundUnderTheSourcePath)
{
  ASSERT_NO_FATAL_FAILURE(builtThenMoved());
  int chooserCalls = 0;
  setSourceFileChooser([&](QWidget *, const QString &, const QString &, const QString &) {
    ++chooserCalls;
    return QString();
  });
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Debugger/Source Path", moved_}}));
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  EXPECT_EQ(stopShown(), movedFile());
  EXPECT_EQ(chooserCalls, 0);
  EXPECT_FALSE(boxes_.join("\n").contains("Ignore searches")) << boxes_.join("\n").toStdString();
  window_->debugStopClicked();
}

// Without a search path the user is asked to locate the file: the dialog's
// caption names the recorded path and its filter the file name; the file
// chosen is shown, kept in the session's map and not asked for again.  A
// cancelled dialog asks whether to ignore the file: Yes ignores it for
// good (no editor, no more questions); No asks again next time.
TEST_F(DebugTargetOptions, AMissingSourceIsLocatedOrIgnoredAsTheUserAnswers)
{
  ASSERT_NO_FATAL_FAILURE(builtThenMoved());
  QStringList captions, filters;
  QString answer;
  setSourceFileChooser([&](QWidget *, const QString &caption, const QString &, const QString &filter) {
    captions << caption;
    filters << filter;
    return answer;
  });
  const struct
  {
    const char *what;
    bool locate;
    int ignore;
    bool askedAfter;
  } rows[] = {{"cancelled, No", false, TolmDialog::No, true},
              {"cancelled, Yes", false, TolmDialog::Yes, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    window_->setDebugSearchFileMap({});
    captions.clear();
    boxes_.clear();
    answer.clear();
    ignoreAnswer_ = row.ignore;
    ASSERT_TRUE(startToStop());
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.first(), "Locate " + recorded_);
    EXPECT_EQ(filters.first(), "debugio_main.c");
    EXPECT_TRUE(boxes_.contains(QString("Ignore searches for '%1' in future?").arg(recorded_)))
      << boxes_.join("\n").toStdString();
    EXPECT_NE(stopShown(), movedFile());
    window_->debugStopClicked();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
    captions.clear();
    ASSERT_TRUE(startToStop());
    EXPECT_EQ(!captions.isEmpty(), row.askedAfter);
    window_->debugStopClicked();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  }
  // Located: shown, remembered in the session's map, not asked again.
  window_->setDebugSearchFileMap({});
  captions.clear();
  answer = moved_ + "/debugio_main.c";
  ASSERT_TRUE(startToStop());
  EXPECT_EQ(captions.size(), 1) << captions.join("\n").toStdString();
  EXPECT_EQ(stopShown(), movedFile());
  const QStringList map = window_->debugSearchFileMap();
  const int at = map.indexOf(recorded_);
  ASSERT_GE(at, 0) << map.join("\n").toStdString();
  ASSERT_LT(at + 1, map.size());
  EXPECT_EQ(QFileInfo(map[at + 1]).canonicalFilePath(), movedFile());
  // The other file of the moved tree is found through the directory the
  // located file gave, without asking.
  BreakpointEntry *entry =
    window_->breakpointWindow()->model()->setBreakpoint(Path(recordedStats_), 19, BreakpointEnabled);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->state, BreakpointEnabled) << entry->reason.toStdString();
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  ASSERT_EQ(function(), "count_primes");
  EXPECT_EQ(stopShown(), QFileInfo(moved_ + "/stats.c").canonicalFilePath());
  EXPECT_EQ(captions.size(), 1) << captions.join("\n").toStdString();
  window_->breakpointWindow()->model()->setBreakpoint(Path(recordedStats_), 19, BreakpointDeleted);
  window_->debugStopClicked();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
  captions.clear();
  answer.clear();
  ASSERT_TRUE(startToStop());
  EXPECT_TRUE(captions.isEmpty()) << captions.join("\n").toStdString();
  EXPECT_EQ(stopShown(), movedFile());
  window_->debugStopClicked();
}

// "Automatically Connect When Starting Debug" off: a debug start with no
// target connected says so and starts nothing; on again, it connects the
// last connected target and stops at main.
TEST_F(DebugTargetOptions, AutoConnectDecidesWhetherADebugStartConnects)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Target/Auto Connect", "No"}}));
  ASSERT_FALSE(window_->isTargetConnected());
  window_->setState(TolmWindow::Idle);
  window_->debugStartActiveClicked();
  QApplication::processEvents();
  EXPECT_FALSE(window_->isTargetConnected());
  EXPECT_NE(window_->state(), TolmWindow::Stopped);
  auto *status = qobject_cast<TolmStatusBar *>(window_->statusBar());
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->currentMessage().startsWith("No target is connected")) << status->currentMessage().toStdString();
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Target/Auto Connect", "Yes"}}));
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  EXPECT_TRUE(window_->isTargetConnected());
  EXPECT_EQ(function(), "main");
  window_->debugStopClicked();
}

// The IDE's download helper answers "Enable Differential Download" as it
// stands when a download asks.
TEST_F(DebugTargetOptions, TheDownloadHelperAnswersDifferentialDownload)
{
  TolmProjectTargetInterfaceHelperFunctions helper(nullptr);
  for (const char *value : {"No", "Yes", "No"}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Target/Enable Differential Download", value}}));
    EXPECT_EQ(helper.differentialDownloadEnabled(), QString(value) == "Yes");
  }
}

// A project without a tool chain directory of its own builds with the tool
// chain under the root chosen in Tools > Options: each tool of a chosen
// root logs its run, and the program is linked.
TEST_F(DebugTargetOptions, AProjectBuildsWithTheToolChainUnderTheChosenRoot)
{
  ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  project_ = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello");
  ASSERT_NE(project_, nullptr);
  window_->setActiveProject(project_);
  window_->setBuildConfiguration("Debug");
  // The chosen root: each tool logs its name and runs the installation's.
  const QString chain = root_.filePath("chain"), log = root_.filePath("chain.log");
  ASSERT_TRUE(QDir().mkpath(chain));
  const QDir installed(MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  for (const QString &tool : installed.entryList(QDir::Files | QDir::System)) {
    QFile script(chain + "/" + tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\necho %1 >> '%2'\nexec '%3' \"$@\"\n")
                   .arg(tool, log, QFileInfo(installed.filePath(tool)).canonicalFilePath())
                   .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Build/Tool Chain Root Directory", chain}}));
  const QString elf = ProjectSystem::instance()->outputFileName(project_, "Debug", true);
  window_->updateGUI();
  QAction *build = command("BuildBuildProject");
  ASSERT_NE(build, nullptr);
  ASSERT_TRUE(build->isEnabled());
  build->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  EXPECT_TRUE(QFileInfo::exists(elf)) << elf.toStdString();
  QFile ran(log);
  ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "no tool of the chosen root ran";
  const QStringList tools = QString::fromUtf8(ran.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(tools.contains("cc1")) << tools.join(",").toStdString();
  EXPECT_TRUE(tools.contains("ld")) << tools.join(",").toStdString();
}

// "Show Registers In Locals Window" lists the frame's core registers among
// the locals when set, at once and without a new stop, and takes them away
// when cleared.  At the stop at main the pc lies in main as
// arm-none-eabi-nm gives it and the sp in the simulator's RAM.
TEST_F(DebugTargetOptions, TheLocalsWindowShowsTheFramesRegistersWhenAsked)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->show();
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  auto *locals = window_->findChild<LocalsWindow *>();
  ASSERT_NE(locals, nullptr);
  locals->showWindow();
  QApplication::processEvents();
  auto rows = [&] {
    std::map<QString, QString> shown;
    for (VariableViewItem *row : locals->view()->topLevelRows())
      shown[row->text(VariableView::ExpressionColumn)] = row->text(VariableView::ValueColumn);
    return shown;
  };
  const char *const registers[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8",
                                   "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
  // main's address and size as the symbol table gives them.
  uint32_t mainStart = 0, mainSize = 0;
  const QRegularExpression symbol("^([0-9a-f]+) ([0-9a-f]+) T main$");
  for (const QString &line : toolOutput("arm-none-eabi-nm", {"-S", elf_}).split('\n'))
    if (const auto m = symbol.match(line.trimmed()); m.hasMatch()) {
      mainStart = m.captured(1).toUInt(nullptr, 16) & ~1u;
      mainSize = m.captured(2).toUInt(nullptr, 16);
    }
  ASSERT_GT(mainSize, 0u);
  for (const char *value : {"Yes", "No"}) {
    SCOPED_TRACE(value);
    const bool on = QString(value) == "Yes";
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Debugger/Locals Display Registers", value}}));
    QApplication::processEvents();
    const auto shown = rows();
    for (const char *name : registers)
      EXPECT_EQ(shown.count(name), on ? 1u : 0u) << name;
    if (!on)
      continue;
    bool ok = false;
    const uint32_t pc = shown.at("pc").toUInt(&ok, 0);
    ASSERT_TRUE(ok) << shown.at("pc").toStdString();
    EXPECT_GE(pc, mainStart);
    EXPECT_LT(pc, mainStart + mainSize);
    const uint32_t sp = shown.at("sp").toUInt(&ok, 0);
    ASSERT_TRUE(ok) << shown.at("sp").toStdString();
    EXPECT_GE(sp, 0x20000000u);
    EXPECT_LE(sp, 0x20100000u);
  }
  window_->debugStopClicked();
}

// The Targets window's download dialog offers the ELF files of the
// executable extensions setting: by default elf, axf and out files.
TEST_F(DebugTargetOptions, TheTargetsWindowOffersTheExecutableExtensionsOfTheSetting)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  auto *list = qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow"));
  ASSERT_NE(list, nullptr);
  TargetInterface *simulator = list->findTargetByName("ARM Simulator");
  ASSERT_NE(simulator, nullptr);
  list->listView()->setCurrentItem(list->itemOf(simulator));
  list->itemOf(simulator)->setSelected(true);
  list->connectTargetInterfaceByIndex(list->targets().rowOf(simulator));
  ASSERT_TRUE(window_->isTargetConnected()) << list->lastError().toStdString() << boxes_.join("; ").toStdString();
  const QString dir = root_.filePath("programs");
  ASSERT_TRUE(QDir().mkpath(dir));
  for (const char *name : {"a.elf", "b.axf", "c.out", "d.exe", "e.txt"}) {
    QFile file(dir + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString shown;
  list->setLoadFileChooser([&](const QString &, const QString &filter) {
    shown = filter;
    return QString();
  });
  // The files of the dialog's first filter, as a file dialog lists them
  // (patterns separated by blanks).
  auto offered = [&] {
    shown.clear();
    list->downloadLoadFile(0);
    const QRegularExpressionMatch m = QRegularExpression("^[^(]*\\(([^)]*)\\)").match(shown);
    const QStringList patterns = m.hasMatch() ? m.captured(1).split(' ', Qt::SkipEmptyParts) : QStringList();
    return QDir(dir).entryList(patterns, QDir::Files, QDir::Name);
  };
  EXPECT_EQ(offered(), (QStringList{"a.elf", "b.axf", "c.out"})) << shown.toStdString();
}
