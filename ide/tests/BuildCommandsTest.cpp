// The main window's build commands end to end: a two-file Cortex-M project
// built through the commands with the installation's tool chain, the build
// transcript's last lines and counts against gcc's own output, stepping to
// gcc's file and line, the memory summary against arm-none-eabi-size, and
// the table of the 29 commands.
#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "Bookmark.h"
#include "BookmarkIcons.h"
#include "BuildLog.h"
#include "ClangDLL.h"
#include "DiagnosticPopup.h"
#include "TolmLabel.h"
#include "SuggestionPopup.h"
#include "EnvironmentPropertyValue.h"
#include "ErrorsWindow.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "GUIBuilder.h"
#include "TolmPopupMenu.h"
#include "TolmListBox.h"
#include "ProjectSelector.h"
#include "ConfigurationSelector.h"
#include "IdeTestSupport.h"
#include "JavaScriptConsole.h"
#include "ScriptWindow.h"
#include "LocationOpener.h"
#include "HostPlatform.h"
#include "MemorySummary.h"
#include "MemoryUsageWindow.h"
#include "OutputWindow.h"
#include "CodeEditBuffer.h"
#include "CodeEditMarks.h"
#include "TolmCodeEdit.h"
#include "ProjectElement.h"
#include "SystemMacros.h"
#include "TolmWindow.h"
#include <QMenuBar>
#include "Tools.h"
#include "TolmLabel.h"
#include "TolmAction.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QClipboard>
#include <QApplication>
#include <QContextMenuEvent>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// The fixture's linker script, marking its two segments with the symbols
// the memory usage displays read, and the same script without them.
const char kSegmentScript[] =
    "MEMORY { FLASH (rx) : ORIGIN = 0, LENGTH = 64K RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K }\n"
    "__FLASH_segment_start__ = ORIGIN(FLASH); __FLASH_segment_end__ = ORIGIN(FLASH) + LENGTH(FLASH);\n"
    "__RAM_segment_start__ = ORIGIN(RAM); __RAM_segment_end__ = ORIGIN(RAM) + LENGTH(RAM);\n"
    "SECTIONS { .vectors : { KEEP(*(.vectors)) } > FLASH .text : { *(.text*) } > FLASH\n"
    " .data : { *(.data*) } > RAM AT > FLASH __FLASH_segment_used_end__ = LOADADDR(.data) + SIZEOF(.data);\n"
    " .bss : { *(.bss*) *(COMMON) } > RAM __RAM_segment_used_end__ = .; }\n";
const char kUnmarkedScript[] =
    "MEMORY { FLASH (rx) : ORIGIN = 0, LENGTH = 64K RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K }\n"
    "SECTIONS { .vectors : { KEEP(*(.vectors)) } > FLASH .text : { *(.text*) } > FLASH\n"
    " .data : { *(.data*) } > RAM AT > FLASH .bss : { *(.bss*) *(COMMON) } > RAM }\n";

QString runTool(QStringList args, const QString &directory = QString())
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  if (!directory.isEmpty())
    p.setWorkingDirectory(directory);
  p.start(args.takeFirst(), args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAll());
}

// Records every place the window asks to show.
class RecordingOpener : public LocationOpener
{
public:
  bool openLocation(const Bookmark &b) override
  {
    opened << b;
    return true;
  }
  QList<Bookmark> opened;
};

// Records the builds instead of running them.
class RecordingWindow : public TolmWindow
{
public:
  using TolmWindow::TolmWindow;
  struct Call
  {
    ProjectElement *node;
    int flags;
    bool withDependencies, batch;
    int jobs;
  };
  QList<Call> calls;

protected:
  int runProjectBuild(ProjectElement *node, const QString &, int jobs, Builder **, Idler *, int flags,
                      bool withDependencies, bool batch) override
  {
    calls << Call{node, flags, withDependencies, batch, jobs};
    return 0;
  }
};

const QByteArray kBroken = "extern int twice(int);\n"
                           "int counter;\n"
                           "#warning \"planted warning\"\n"
                           "void reset_handler(void)\n"
                           "{\n"
                           "  for (;;)\n"
                           "    counter = twice(counter) + 1\n"
                           "}\n";
const QByteArray kFixed = "extern int twice(int);\n"
                          "int counter;\n"
                          "void reset_handler(void)\n"
                          "{\n"
                          "  for (;;)\n"
                          "    counter = twice(counter) + 1;\n"
                          "}\n";

class BuildCommands : public ::testing::Test
{
protected:
  template <class Window = TolmWindow> Window *makeWindow()
  {
    auto *w = new Window(&builder_, QString());
    createDockWindows(w);
    w->loadGUIConfiguration();
    w->makeConnections();
    window_ = w;
    return w;
  }

  void SetUp() override
  {
    testApplication();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<ARMSarnelEnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    dir_ = root_.filePath("cortex m4");
    writeFile(dir_ + "/app/main.c", kBroken);
    writeFile(dir_ + "/app/util.c", "int twice(int x) { return 2 * x; }\n");
    writeFile(dir_ + "/app/vectors.s", "\t.syntax unified\n\t.section .vectors,\"ax\"\n\t.word 0x20004000\n"
                                       "\t.word reset_handler\n");
    writeFile(dir_ + "/app/app.ld", kSegmentScript);
    system_ = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    auto *solution = new ProjectElement("solution");
    ProjectSystem::setName(solution, "Fixture");
    solution->setPath(Path(dir_ + "/fixture.kqp"));
    system_->setSolution(solution);
    system_->newConfiguration(solution, "Debug");
    app_ = new ProjectElement("project");
    ProjectSystem::setName(app_, "app");
    ProjectSystem::appendChild(solution, app_);
    auto set = [this](ProjectElement *node, const char *name, const QString &value) {
      system_->setLocalValue(node, name, "Common", value);
    };
    set(app_, "project_directory", "app");
    set(app_, "project_type", "Executable");
    set(app_, "arm_core_type", "Cortex-M4");
    set(app_, "build_toolchain_directory", MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
    set(app_, "link_include_standard_libraries", "No");
    for (const char *name : {"main.c", "util.c", "vectors.s", "app.ld"}) {
      auto *f = new ProjectElement("file");
      ProjectSystem::appendChild(app_, f);
      f->setFileName(name);
      if (QByteArray(name) == "main.c")
        main_ = f;
    }
    system_->reindex();
    // Message boxes are answered from a queue (closed when it is empty)
    // and recorded as "title|text": no test waits on a question.
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes_ << box.windowTitle() + "|" + box.text();
      return answers_.isEmpty() ? 0 : answers_.takeFirst();
    });
  }

  void TearDown() override
  {
    TolmMessageBox::setAnswerer({});
    delete window_;
    system_.reset();
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  void set(const char *key, const char *value)
  {
    EnvironmentPropertyValue *option = settings_->option(key);
    ASSERT_NE(option, nullptr) << key;
    option->setValue(value);
  }

  // The last top-level row that tells a build's outcome.
  QString buildOutcome()
  {
    const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
    for (int i = rows.size() - 1; i >= 0; --i)
      if (rows[i]->message().startsWith(QLatin1String("Build ")))
        return rows[i]->message();
    return QString();
  }

  // The last top-level row of the transcript.
  BuildLogItem *lastRow()
  {
    const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
    return rows.isEmpty() ? nullptr : rows.last();
  }

  QTemporaryDir root_;
  QString before_;
  QString dir_;
  std::unique_ptr<EnvironmentSettings> settings_;
  std::unique_ptr<ARMProjectSystem> system_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  ProjectElement *app_ = nullptr;
  ProjectElement *main_ = nullptr;
  QList<int> answers_;
  QStringList boxes_;
};

// gcc's own diagnostics of a file: (errors, warnings, first error's line).
struct GccCounts
{
  int errors = 0, warnings = 0, errorLine = -1;
};

GccCounts gccCounts(const QString &file)
{
  const QString out = runTool({"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-c", file, "-o", "/dev/null"});
  GccCounts c;
  const QRegularExpression re(QStringLiteral("^[^:\\n]+:(\\d+):\\d+: (error|warning): "),
                              QRegularExpression::MultilineOption);
  for (auto it = re.globalMatch(out); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(2) == QLatin1String("error")) {
      if (c.errorLine < 0)
        c.errorLine = m.captured(1).toInt();
      ++c.errors;
    } else {
      ++c.warnings;
    }
  }
  return c;
}

TEST_F(BuildCommands, FailedThenCompleteThenUpToDate)
{
  TolmWindow *w = makeWindow();
  RecordingOpener opener;
  w->setLocationOpener(&opener);
  w->setBuildConfiguration("Debug");
  OutputWindow *output = w->outputWindow();
  output->setParent(nullptr);
  output->setFloating(true);
  output->resize(900, 420);
  output->show();
  auto picture = [output](const char *name) {
    QApplication::processEvents();
    const QPixmap shot = output->grab();
    shot.save(screensDirectory() + "/" + name);
    QDir().mkpath(MORVALEN_BUILD_DIR "/screens/buildlog");
    shot.save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/buildlog/") + name);
  };
  const GccCounts expected = gccCounts(dir_ + "/app/main.c");
  ASSERT_EQ(expected.errors, 1);
  ASSERT_EQ(expected.warnings, 1);

  EXPECT_FALSE(w->build(7, false, false));
  EXPECT_EQ(w->lastBuildResult(), 2);
  ASSERT_NE(lastRow(), nullptr);
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Build failed"));
  EXPECT_EQ(lastRow()->flags() & 0xff, 4);
  // The project whose own compile failed says so: it was not stopped.
  {
    QStringList groups;
    for (BuildLogItem *row : w->buildLog()->topLevelItems())
      if (row->childCount() > 0)
        groups << row->message() + "|" + row->status() + "|" + QString::number(row->flags() & 0x4000000);
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_TRUE(groups.first().contains("'app'")) << groups.join("\n").toStdString();
    EXPECT_TRUE(groups.first().endsWith("|Failed|0")) << groups.join("\n").toStdString();
  }
  int errors = 0, warnings = 0;
  for (BuildLogItem *row : w->buildLog()->topLevelItems()) {
    errors += row->errorCount();
    warnings += row->warningCount();
  }
  EXPECT_EQ(errors, expected.errors);
  EXPECT_EQ(warnings, expected.warnings);
  EXPECT_EQ(w->state(), TolmWindow::Idle);
  EXPECT_EQ(w->locateTarget(), w->outputWindow());
  picture("build-log-failed.png");

  // Stepping goes to gcc's file and line, the error first.
  w->locateNext();
  ASSERT_FALSE(opener.opened.isEmpty());
  EXPECT_EQ(QFileInfo(opener.opened[0].location()).canonicalFilePath(),
            QFileInfo(dir_ + "/app/main.c").canonicalFilePath());
  EXPECT_EQ(opener.opened[0].line(), expected.errorLine);
  EXPECT_EQ(opener.opened[0].kind(), 4);
  // "Build failed" is a result too (an error without a place); the warning
  // follows it.
  for (int i = 0; i < 3 && opener.opened.size() < 2; ++i)
    w->locateNext();
  ASSERT_GE(opener.opened.size(), 2);
  EXPECT_EQ(opener.opened[1].kind(), 3);
  EXPECT_EQ(opener.opened[1].line(), 3);
  // Lines inserted above the error in the editor move it down.
  emit w->fileLinesChanged(Path(opener.opened[0].location()), 1, 3);
  w->buildLog()->rewind();
  opener.opened.clear();
  w->locateNext();
  ASSERT_FALSE(opener.opened.isEmpty());
  EXPECT_EQ(opener.opened[0].line(), expected.errorLine + 3);

  // Mended: the build completes, then it is up to date.
  writeFile(dir_ + "/app/main.c", kFixed);
  EXPECT_TRUE(w->build(7, false, false));
  EXPECT_EQ(w->lastBuildResult(), 1);
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Build complete"));
  EXPECT_TRUE(lastRow()->flags() & 0x1000000); // green for an ordinary build
  EXPECT_EQ(w->buildIndicator()->cellText(0), QStringLiteral(" Built OK "));
  picture("build-log-complete.png");
  EXPECT_TRUE(w->build(7, false, false));
  EXPECT_EQ(w->lastBuildResult(), 0);
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Build up to date"));

  // With the memory summary (the active-project slot) the line is plain and
  // the summary's sections are the executable's allocated sections as
  // arm-none-eabi-size lists them.
  w->buildActiveProject();
  const QList<BuildLogItem *> rows = w->buildLog()->topLevelItems();
  ASSERT_GE(rows.size(), 2);
  auto *summary = dynamic_cast<MemorySummaryListViewItem *>(rows.last());
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(rows[rows.size() - 2]->message(), QStringLiteral("Build up to date"));
  EXPECT_FALSE(rows[rows.size() - 2]->flags() & 0x1000000);
  const QString elf = system_->outputFileName(app_, "Debug", true);
  QList<SegmentInformation> segments;
  QList<SectionInformation> sections;
  QString error;
  ASSERT_TRUE(readMemoryUsage(elf, segments, sections, error)) << error;
  const QString sizeA = runTool({"arm-none-eabi-size", "-A", elf});
  QMap<QString, QPair<quint64, quint64>> reference; // name -> (size, address)
  for (const QString &line : sizeA.split('\n')) {
    const QStringList words = line.simplified().split(' ');
    if (words.size() == 3 && words[0].startsWith('.'))
      reference.insert(words[0], qMakePair(words[1].toULongLong(), words[2].toULongLong()));
  }
  // Every section of ours as size lists it; every section size places at
  // an address is ours.
  quint64 summed = 0, shown = 0;
  QStringList names;
  for (const SectionInformation &s : sections) {
    names << s.name;
    ASSERT_TRUE(reference.contains(s.name)) << s.name << "\n" << sizeA;
    EXPECT_EQ(reference[s.name], qMakePair(quint64(s.size), quint64(s.start))) << s.name;
    summed += reference[s.name].first;
  }
  for (auto it = reference.begin(); it != reference.end(); ++it)
    if (it.value().second != 0)
      EXPECT_TRUE(names.contains(it.key())) << it.key();
  EXPECT_TRUE(names.contains(".vectors") && names.contains(".text") && names.contains(".bss")) << sizeA;
  for (const auto &e : summary->entries())
    shown += e.used;
  EXPECT_EQ(shown, summed);
  // The gauges are the script's segments as nm lists their symbols: the
  // start and, for the capacity, the end less the start.
  QMap<QString, quint64> marks;
  for (const QString &line : runTool({"arm-none-eabi-nm", elf}).split('\n')) {
    const QStringList words = line.simplified().split(' ');
    if (words.size() == 3 && words[2].contains("_segment_"))
      marks.insert(words[2], words[0].toULongLong(nullptr, 16));
  }
  QStringList gauges;
  for (const auto &e : summary->entries()) {
    gauges << e.name;
    ASSERT_TRUE(marks.contains("__" + e.name + "_segment_end__")) << e.name;
    EXPECT_EQ(e.start, marks["__" + e.name + "_segment_start__"]) << e.name;
    EXPECT_EQ(e.capacity, marks["__" + e.name + "_segment_end__"] - marks["__" + e.name + "_segment_start__"]);
    EXPECT_LT(e.used, e.capacity) << e.name << ": a few bytes of a board's memory";
  }
  EXPECT_EQ(gauges, QStringList({"FLASH", "RAM"}));
  picture("build-log-memory-summary.png");

  // Without a memory map and without the segment marks nothing says how
  // large the memories are: no summary, and the window says so.
  writeFile(dir_ + "/app/app.ld", kUnmarkedScript);
  EXPECT_TRUE(w->build(7, false, false));
  ASSERT_TRUE(runTool({"arm-none-eabi-nm", elf}).contains("reset_handler"));
  EXPECT_FALSE(runTool({"arm-none-eabi-nm", elf}).contains("_segment_"));
  w->buildActiveProject();
  ASSERT_FALSE(w->buildLog()->topLevelItems().isEmpty());
  EXPECT_EQ(dynamic_cast<MemorySummaryListViewItem *>(w->buildLog()->topLevelItems().last()), nullptr);
  auto *memory = qobject_cast<MemoryUsageWindow *>(GUIBuilder::findObject("$ide_memory_usage_window"));
  ASSERT_NE(memory, nullptr);
  memory->fill();
  EXPECT_EQ(memory->listView()->topLevelItemCount(), 0);
  EXPECT_EQ(memory->listView()->emptyText(), QStringLiteral("No usage information"));
}

// gcc's own warnings and errors of the project's C files.
GccCounts gccProjectCounts(const QStringList &files)
{
  GccCounts sum;
  for (const QString &file : files) {
    const GccCounts c = gccCounts(file);
    sum.errors += c.errors;
    sum.warnings += c.warnings;
  }
  return sum;
}

// The Error List shows the last build's diagnostics, each at gcc's file
// and line, and is empty ("No issues") once a build has none.
TEST_F(BuildCommands, TheErrorListHoldsTheLastBuildsDiagnostics)
{
  TolmWindow *w = makeWindow();
  RecordingOpener opener;
  w->setLocationOpener(&opener);
  w->setBuildConfiguration("Debug");
  auto *errors = qobject_cast<ErrorsWindow *>(GUIBuilder::findObject("$ide_errors_window"));
  ASSERT_NE(errors, nullptr);
  // gcc's own diagnostics of the file, as "line kind".
  const QString out = runTool({"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-c", dir_ + "/app/main.c", "-o",
                               "/dev/null"});
  QStringList expected;
  const QRegularExpression re(QStringLiteral("^[^:\\n]+:(\\d+):\\d+: (error|warning): "),
                              QRegularExpression::MultilineOption);
  for (auto it = re.globalMatch(out); it.hasNext();) {
    const auto m = it.next();
    expected << m.captured(1) + (m.captured(2) == QLatin1String("error") ? " 4" : " 3");
  }
  ASSERT_EQ(expected.size(), 2) << out.toStdString();

  EXPECT_FALSE(w->build(7, false, false));
  QStringList listed;
  for (const Bookmark &b : errors->manager()->sortedBookmarks(24, 100)) {
    EXPECT_EQ(QFileInfo(b.location()).canonicalFilePath(), QFileInfo(dir_ + "/app/main.c").canonicalFilePath());
    EXPECT_EQ(b.channel(), QStringLiteral("app"));
    if (b.kind() >= 3)
      listed << QString::number(b.line()) + " " + QString::number(b.kind());
  }
  listed.sort();
  expected.sort();
  EXPECT_EQ(listed, expected);
  EXPECT_GT(errors->listView()->topLevelItemCount(), 0);
  // Return on the error's row goes to its place.
  QTreeWidgetItem *errorRow = nullptr;
  for (QTreeWidgetItemIterator it(errors->listView()); *it && !errorRow; ++it)
    if ((*it)->type() == HistoryListViewItem::ItemType &&
        static_cast<HistoryListViewItem *>(*it)->bookmark().kind() == 4)
      errorRow = *it;
  ASSERT_NE(errorRow, nullptr);
  errors->listView()->setCurrentItem(errorRow);
  opener.opened.clear();
  QTest::keyClick(errors->listView(), Qt::Key_Return);
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(QFileInfo(opener.opened[0].location()).canonicalFilePath(),
            QFileInfo(dir_ + "/app/main.c").canonicalFilePath());
  EXPECT_EQ(QString::number(opener.opened[0].line()) + " 4", expected.filter(" 4").value(0));

  writeFile(dir_ + "/app/main.c", kFixed);
  EXPECT_TRUE(w->build(7, false, false));
  EXPECT_TRUE(errors->manager()->isEmpty());
  EXPECT_EQ(errors->listView()->topLevelItemCount(), 0);
  EXPECT_EQ(errors->listView()->emptyText(), QStringLiteral("No issues"));
}

TEST_F(BuildCommands, ErrorsShowTheirPlaceInTheLogTheOutputAndTheGutter)
{
  TolmWindow *w = makeWindow();
  RecordingOpener opener;
  w->setLocationOpener(&opener);
  w->setBuildConfiguration("Debug");
  set("Environment/Build/Show Command Lines", "No");
  const GccCounts expected = gccCounts(dir_ + "/app/main.c");
  ASSERT_EQ(expected.errors, 1);
  // Before any build the indicator claims nothing.
  EXPECT_EQ(w->buildIndicator()->cellText(0), QString());
  EXPECT_FALSE(w->build(7, false, false));

  // The error row names gcc's file and line; its tool tip the whole path.
  BuildLogItem *errorRow = nullptr, *compileRow = nullptr;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    auto *row = dynamic_cast<BuildLogItem *>(item);
    if (row && row->bookmark().kind() >= 4 && row->bookmark().line() > 0 && !errorRow)
      errorRow = row;
    if (row && row->message().startsWith("Compiling 'main.c'"))
      compileRow = row;
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  for (BuildLogItem *row : w->buildLog()->topLevelItems())
    walk(row);
  ASSERT_NE(errorRow, nullptr);
  const QString place = "main.c:" + QString::number(expected.errorLine) + ": ";
  EXPECT_TRUE(errorRow->message().startsWith(place)) << errorRow->message().toStdString();
  EXPECT_TRUE(errorRow->toolTip(0).startsWith(dir_ + "/app/main.c:" + QString::number(expected.errorLine)))
    << errorRow->toolTip(0).toStdString();
  // With Echo off the step's tool tip says where its command line is,
  // naming the menu item as the Build menu shows it.
  ASSERT_NE(compileRow, nullptr);
  QString shown;
  for (QAction *top : w->menuBar()->actions())
    if (top->menu() && top->text().remove('&').trimmed() == "Build")
      for (QAction *sub : top->menu()->actions())
        if (sub->menu() && sub->text().remove('&') == "Options")
          for (QAction *item : sub->menu()->actions())
            if (item->objectName() == "BuildShowCommandLinesOn")
              shown = item->text().remove('&');
  EXPECT_EQ(shown, "Echo Build Command Lines");
  EXPECT_TRUE(compileRow->toolTip(0).contains("turn on Build > Options > Echo Build Command Lines to see"))
    << compileRow->toolTip(0).toStdString();

  // An editor of the file marks the error's line (and only it) in its gutter.
  TolmCodeEdit *main = w->openTextFile(Path(dir_ + "/app/main.c"));
  ASSERT_NE(main, nullptr);
  const CodeEditBuffer &buffer = main->document()->buffer();
  EXPECT_TRUE(main->diagnosticIcons());
  for (int line = 0; line < buffer.lineCount(); ++line)
    EXPECT_EQ(bool(buffer.lineFlags(line) & CodeEditBuffer::BuildError), line == expected.errorLine - 1) << line;
  EXPECT_TRUE(buffer.lineFlags(2) & CodeEditBuffer::BuildWarning); // the #warning on line 3

  // Pictures: the opened error row in the task list, the marked gutter.
  OutputWindow *output = w->outputWindow();
  output->setParent(nullptr);
  output->setFloating(true);
  output->resize(900, 420);
  output->show();
  w->buildLog()->listView()->expandAll();
  QApplication::processEvents();
  output->grab().save(screensDirectory() + "/build-log-error-places.png");
  main->resize(700, 300);
  main->show();
  QApplication::processEvents();
  main->grab().save(screensDirectory() + "/code-edit-build-marks.png");
  main->hide();

  // A double click on gcc's line in the Output view goes to the place.
  output->showView(1);
  OutputLog *text = w->buildLog()->textLog();
  int at = -1;
  for (int i = 0; i < text->lineCount() && at < 0; ++i)
    if (text->line(i).contains("main.c:" + QString::number(expected.errorLine) + ":") && text->line(i).contains("error"))
      at = i;
  ASSERT_GE(at, 0);
  QApplication::processEvents();
  text->setTopLine(at);
  QApplication::processEvents();
  const int row = at - text->topLine();
  ASSERT_TRUE(row >= 0 && row < text->visibleLines()) << at << " " << text->topLine();
  opener.opened.clear();
  QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(40, row * text->lineHeight() + text->lineHeight() / 2 + 3));
  ASSERT_FALSE(opener.opened.isEmpty());
  EXPECT_EQ(QFileInfo(opener.opened.last().location()).canonicalFilePath(),
            QFileInfo(dir_ + "/app/main.c").canonicalFilePath());
  EXPECT_EQ(opener.opened.last().line(), expected.errorLine);

  // The next-error command is in the Build menu with a key of its own.
  QAction *next = qobject_cast<QAction *>(GUIBuilder::findObject("EditLocateNext"));
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(GUIBuilder::menuPath(next).startsWith("Build > ")) << GUIBuilder::menuPath(next).toStdString();
  EXPECT_FALSE(next->shortcut().isEmpty());
  w->buildLog()->rewind();
  opener.opened.clear();
  next->trigger();
  ASSERT_FALSE(opener.opened.isEmpty());
  EXPECT_EQ(opener.opened.last().line(), expected.errorLine);

  // Mended and built again: the marks go (the editor keeps its text; the
  // build reads the file).
  writeFile(dir_ + "/app/main.c", kFixed);
  EXPECT_TRUE(w->build(7, false, false));
  for (int line = 0; line < main->document()->buffer().lineCount(); ++line)
    EXPECT_FALSE(main->document()->buffer().lineFlags(line) &
                 (CodeEditBuffer::BuildError | CodeEditBuffer::BuildWarning))
      << line;
  // The build only read main.c: it asked nothing about reloading it.
  for (const QString &box : boxes_)
    EXPECT_FALSE(box.contains("re-load")) << box.toStdString();
  EXPECT_EQ(main->text(), QString::fromUtf8(kBroken));
}

// Files that a build rewrites (the dependency list gcc writes for util.c),
// open in editors, follow the IDE's rules for files changed on disk: with
// "Confirm Modified File Reload" off they show the new text at once; with
// it on the question names the file and the answer decides.  A file
// changed before the build, which the build only reads, is left to the
// window's own check.
TEST_F(BuildCommands, OpenFilesThatTheBuildRewritesAreReloadedAsTheSettingSays)
{
  struct Case
  {
    const char *confirm;
    int answer; // the button pressed on the question, 0 when none is expected
    bool reloaded;
  } cases[] = {
    {"No", 0, true},
    {"Yes", TolmDialog::Yes, true},
    {"Yes", TolmDialog::No, false},
  };
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  writeFile(dir_ + "/app/main.c", kFixed);
  ASSERT_TRUE(w->build(7, false, false)) << buildOutcome().toStdString();
  const QString elf = system_->outputFileName(app_, "Debug", true);
  const QString depends = QFileInfo(elf).absolutePath() + "/util.d";
  auto onDisk = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  int round = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.confirm) + " " + std::to_string(c.answer));
    set("Text Editor/Confirm Modified File Reload", c.confirm);
    const QString before = onDisk(depends);
    ASSERT_TRUE(before.contains("util.c")) << depends.toStdString();
    TolmCodeEdit *editor = w->openTextFile(Path(depends));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), before);
    TolmCodeEdit *source = w->openTextFile(Path(dir_ + "/app/main.c"));
    ASSERT_NE(source, nullptr);
    const QString sourceText = source->text();

    // util.c includes a header of its own each round: gcc lists it in the
    // file it writes.  main.c changes under its editor before the build.
    const QString header = QStringLiteral("extra%1.h").arg(++round);
    writeFile(dir_ + "/app/" + header, "#define FACTOR 2\n");
    writeFile(dir_ + "/app/util.c",
              "#include \"" + header.toUtf8() + "\"\nint twice(int x) { return FACTOR * x; }\n");
    writeFile(dir_ + "/app/main.c", kFixed + QByteArray("/* round */\n"));
    boxes_.clear();
    if (c.answer)
      answers_ << c.answer;
    ASSERT_TRUE(w->build(7, false, false)) << buildOutcome().toStdString();
    const QString after = onDisk(depends);
    ASSERT_TRUE(after.contains(header)) << after.toStdString();
    EXPECT_EQ(editor->text(), c.reloaded ? after : before);
    EXPECT_FALSE(w->isEditorModified(editor));
    // Only the rewritten file was asked about, once, by its path.
    ASSERT_EQ(boxes_.size(), c.answer ? 1 : 0) << boxes_.join("\n").toStdString();
    if (c.answer) {
      EXPECT_TRUE(boxes_[0].contains(depends)) << boxes_[0].toStdString();
      EXPECT_TRUE(boxes_[0].contains("re-load this file?")) << boxes_[0].toStdString();
    }
    EXPECT_TRUE(answers_.isEmpty());
    EXPECT_EQ(source->text(), sourceText);
    // The window's own check then offers main.c (and not the declined
    // dependency list again).
    boxes_.clear();
    answers_ << TolmDialog::Yes;
    w->refreshEditors();
    EXPECT_EQ(source->text(), onDisk(dir_ + "/app/main.c"));
    for (const QString &box : boxes_)
      EXPECT_FALSE(box.contains(depends)) << box.toStdString();
    answers_.clear();
  }
}

// The build's diagnostics of the caret's line in the editor's suggestion
// popup: gcc's messages of that line, its first three at most, each with
// the icon of its severity.
// The transcript's context menu in the Output window: its entries, Copy
// Line, Locate at gcc's line, and Clear disabled while a build runs.
TEST_F(BuildCommands, TheTranscriptsContextMenuCopiesLocatesAndKeepsARunningBuild)
{
  TolmWindow *w = makeWindow();
  RecordingOpener opener;
  w->setLocationOpener(&opener);
  w->setBuildConfiguration("Debug");
  w->resize(1200, 800);
  w->show();
  const GccCounts expected = gccCounts(dir_ + "/app/main.c");
  ASSERT_EQ(expected.errors, 1);
  BuildLogListView *list = w->buildLog()->listView();

  // Opens the menu on a row (the empty area without one), hands it to
  // choose, and returns its entries.
  auto contextMenu = [&](QTreeWidgetItem *row, const std::function<void(QMenu *)> &choose) {
    QStringList entries;
    QPoint at(4, list->viewport()->height() - 4);
    if (row) {
      list->scrollToItem(row);
      at = list->visualItemRect(row).center();
    }
    QTimer::singleShot(0, list, [&] {
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!menu)
        return;
      for (QAction *a : menu->actions())
        entries << (a->isSeparator()            ? QStringLiteral("-")
                    : !a->objectName().isEmpty() ? a->objectName()
                                                 : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
      choose(menu);
      if (menu->isVisible())
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    return entries;
  };
  auto pick = [](const QString &text) {
    return [text](QMenu *menu) {
      for (QAction *a : menu->actions())
        if (a->text() == text) {
          menu->setActiveAction(a);
          QTest::keyClick(menu, Qt::Key_Return);
        }
    };
  };

  // While the build runs, Clear is offered disabled.
  QStringList duringBuild;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (w->state() != TolmWindow::Building || !duringBuild.isEmpty())
      return;
    probe.stop();
    duringBuild = contextMenu(nullptr, [](QMenu *) {});
  });
  probe.start();
  EXPECT_FALSE(w->build(7, false, false));
  probe.stop();
  EXPECT_TRUE(duringBuild.contains("Clea&r (off)")) << duringBuild.join(" | ").toStdString();

  BuildLogItem *errorRow = nullptr;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    auto *row = dynamic_cast<BuildLogItem *>(item);
    if (row && row->bookmark().kind() >= 4 && row->bookmark().line() > 0 && !errorRow)
      errorRow = row;
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  for (BuildLogItem *row : w->buildLog()->topLevelItems())
    walk(row);
  ASSERT_NE(errorRow, nullptr);

  const QString locate = "&Locate \"main.c\", line " + QString::number(expected.errorLine);
  QApplication::clipboard()->clear();
  const QStringList entries = contextMenu(errorRow, pick("&Copy Line"));
  EXPECT_EQ(entries, (QStringList{"&Copy Line", "Copy &All", "Clea&r", "-", locate, "-", "BuildShowCommandLinesOn",
                                  "BuildShowBuildInformation", "BuildShowRawErrorOutput"}))
    << entries.join(" | ").toStdString();
  EXPECT_EQ(QApplication::clipboard()->text(), errorRow->message());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("main.c:" + QString::number(expected.errorLine) + ": "))
    << QApplication::clipboard()->text().toStdString();

  opener.opened.clear();
  contextMenu(errorRow, pick(locate));
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(QFileInfo(opener.opened[0].location()).canonicalFilePath(),
            QFileInfo(dir_ + "/app/main.c").canonicalFilePath());
  EXPECT_EQ(opener.opened[0].line(), expected.errorLine);

  // Clear, once the build is over, empties the transcript.
  contextMenu(errorRow, pick("Clea&r"));
  EXPECT_TRUE(w->buildLog()->topLevelItems().isEmpty());
}

// The transcript's rows from the keyboard and the mouse: Return on gcc's
// error row goes to gcc's file and line; a left click near the left edge
// of a project's row opens or closes it, a click further right does not.
TEST_F(BuildCommands, TranscriptRowsOpenWithReturnAndToggleWithAClickAtTheirLeftEdge)
{
  TolmWindow *w = makeWindow();
  RecordingOpener opener;
  w->setLocationOpener(&opener);
  w->setBuildConfiguration("Debug");
  const GccCounts expected = gccCounts(dir_ + "/app/main.c");
  ASSERT_EQ(expected.errors, 1);
  EXPECT_FALSE(w->build(7, false, false));
  OutputWindow *output = w->outputWindow();
  output->setParent(nullptr);
  output->setFloating(true);
  output->resize(900, 420);
  output->show();
  output->showView(0);
  BuildLogListView *list = w->buildLog()->listView();
  QApplication::processEvents();

  BuildLogItem *group = nullptr, *errorRow = nullptr;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    auto *row = dynamic_cast<BuildLogItem *>(item);
    if (row && row->bookmark().kind() == 4 && row->bookmark().line() > 0 && !errorRow)
      errorRow = row;
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  for (BuildLogItem *row : w->buildLog()->topLevelItems()) {
    if (!group && row->childCount() > 0)
      group = row;
    walk(row);
  }
  ASSERT_NE(group, nullptr);
  ASSERT_NE(errorRow, nullptr);

  // Return on the error row.
  list->expandAll();
  list->scrollToItem(errorRow);
  list->setCurrentItem(errorRow);
  list->setFocus();
  opener.opened.clear();
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(QFileInfo(opener.opened[0].location()).canonicalFilePath(),
            QFileInfo(dir_ + "/app/main.c").canonicalFilePath());
  EXPECT_EQ(opener.opened[0].line(), expected.errorLine);

  // Clicks on the project's row.
  list->scrollToItem(group);
  QApplication::processEvents();
  const QRect rect = list->visualItemRect(group);
  const struct
  {
    int x;
    bool toggles;
  } clicks[] = {{6, true}, {6, true}, {24, true}, {120, false}, {400, false}};
  for (const auto &click : clicks) {
    SCOPED_TRACE(click.x);
    const bool before = group->isExpanded();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(click.x, rect.center().y()));
    QApplication::processEvents();
    EXPECT_EQ(group->isExpanded(), click.toggles ? !before : before);
  }
}

TEST_F(BuildCommands, TheCaretLinesDiagnosticsEnterTheSuggestionPopup)
{
  const QByteArray source = "extern int twice(int);\n"
                            "int counter;\n"
                            "#warning \"planted warning\"\n"
                            "int spread = x1 + x2 + x3 + x4;\n"
                            "void reset_handler(void)\n"
                            "{\n"
                            "  for (;;)\n"
                            "    counter = tw(counter) + 1\n"
                            "}\n";
  writeFile(dir_ + "/app/main.c", source);
  // gcc's diagnostics by line: (kind, message) in its order.
  QMap<int, QList<QPair<int, QString>>> reference;
  const QRegularExpression re(QStringLiteral("^[^:\\n]+:(\\d+):\\d+: (error|warning): ([^\\n]*)$"),
                              QRegularExpression::MultilineOption);
  const QString gcc =
    runTool({"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-c", dir_ + "/app/main.c", "-o", "/dev/null"});
  for (auto it = re.globalMatch(gcc); it.hasNext();) {
    const auto m = it.next();
    reference[m.captured(1).toInt()] << qMakePair(m.captured(2) == "error" ? 4 : 3, m.captured(3));
  }
  ASSERT_EQ(reference.value(3).size(), 1) << gcc.toStdString();
  ASSERT_EQ(reference.value(4).size(), 4) << gcc.toStdString();
  ASSERT_FALSE(reference.value(8).isEmpty()) << gcc.toStdString();

  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  EXPECT_FALSE(w->build(7, false, false));
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  struct Reset
  {
    ~Reset()
    {
      SuggestionPopup::closePopup();
      clangBridge = nullptr;
    }
  } reset;
  w->resize(1000, 700);
  w->show();
  TolmCodeEdit *edit = w->openTextFile(Path(dir_ + "/app/main.c"));
  ASSERT_NE(edit, nullptr);
  w->activateWindow();
  w->focusEdit(edit);
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));

  const struct
  {
    int line;          // 1-based
    const char *after; // the caret stands after this text of the line
    bool command;      // the Show Suggestions command, else Ctrl+Space
  } cases[] = {
    {3, "#warning \"planted warning\"", true},
    {4, "x1 + x2 + x3 + x4;", false},
    {8, "counter = tw", true},
    {8, "counter = tw", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    SuggestionPopup::closePopup();
    const QString text = edit->document()->buffer().lineText(c.line - 1);
    ASSERT_GE(text.indexOf(c.after), 0);
    edit->document()->setCaret(c.line - 1, int(text.indexOf(c.after) + strlen(c.after)));
    if (c.command) {
      auto *show = qobject_cast<QAction *>(GUIBuilder::findObject("EditShowSuggestions"));
      ASSERT_NE(show, nullptr);
      EXPECT_TRUE(show->isEnabled());
      show->trigger();
    } else {
      QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return SuggestionPopup::isOpen(); }, 30000));
    SuggestionPopup *popup = SuggestionPopup::current();
    QListWidget *rows = popup->diagnosticsList();
    EXPECT_FALSE(rows->isHidden());
    const QList<QPair<int, QString>> expected = reference.value(c.line).mid(0, 3);
    ASSERT_EQ(rows->count(), expected.size());
    for (int i = 0; i < rows->count(); ++i) {
      EXPECT_EQ(rows->item(i)->text(), expected[i].second);
      const QPixmap icon = BookmarkIcons::pixmap(expected[i].first == 4 ? BookmarkIcons::Error : BookmarkIcons::Warning);
      EXPECT_EQ(rows->item(i)->icon().pixmap(icon.size()).toImage(), icon.toImage()) << i;
    }
    EXPECT_EQ(popup->bookmarks().size(), expected.size());
    if (c.line == 8) {
      // The completions of the word come below them.
      QStringList words;
      for (int i = 0; i < popup->suggestionsList()->count(); ++i)
        words << popup->suggestionsList()->item(i)->text().trimmed();
      EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const QString &w) { return w.startsWith("twice("); }))
        << words.join(' ').toStdString();
    }
  }
  // Typing a number, which asks for no completion, closes the popup and
  // brings no diagnostics back; typing a word brings them with it.
  ASSERT_TRUE(TolmCodeEdit::completionSettings().suggestWhileTyping);
  edit->document()->setCaret(2, int(edit->document()->buffer().lineText(2).size()));
  QTest::keyClicks(edit, " 1");
  QApplication::processEvents();
  EXPECT_FALSE(SuggestionPopup::isOpen());
  QTest::keyClicks(edit, " tw");
  ASSERT_TRUE(QTest::qWaitFor([] { return SuggestionPopup::isOpen(); }, 30000));
  EXPECT_EQ(SuggestionPopup::current()->diagnosticsList()->count(), 1);
}

// Going to a build diagnostic (a double click on its row of the build log)
// shows gcc's message at the place: the error's and the warning's icon, a
// warning's option name in a badge of its own, bold when asked; Escape
// closes it, and with the option off none comes.
TEST_F(BuildCommands, GoingToADiagnosticShowsItsMessageBesideTheCaret)
{
  // gcc's diagnostics of the file: line -> (kind, message, option).
  struct Expected
  {
    int kind;
    QString message, option;
  };
  QMap<int, Expected> reference;
  const QRegularExpression re(QStringLiteral("^[^:\\n]+:(\\d+):\\d+: (error|warning): ([^\\n]*?)(?: \\[([^\\]\\n]+)\\])?$"),
                              QRegularExpression::MultilineOption);
  const QString gcc =
    runTool({"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-c", dir_ + "/app/main.c", "-o", "/dev/null"});
  for (auto it = re.globalMatch(gcc); it.hasNext();) {
    const auto m = it.next();
    reference[m.captured(1).toInt()] = {m.captured(2) == "error" ? 4 : 3, m.captured(3), m.captured(4)};
  }
  ASSERT_EQ(reference.size(), 2) << gcc.toStdString();

  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  EXPECT_FALSE(w->build(7, false, false));
  w->resize(1000, 700);
  w->show();
  w->activateWindow();
  // The build log's rows of gcc's diagnostics, in their order.
  QList<BuildLogItem *> rows;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    auto *row = dynamic_cast<BuildLogItem *>(item);
    if (row && row->bookmark().kind() >= 3 && row->bookmark().line() > 0)
      rows << row;
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  for (BuildLogItem *row : w->buildLog()->topLevelItems())
    walk(row);
  ASSERT_EQ(rows.size(), 2);
  OutputWindow *output = w->outputWindow();
  output->setParent(nullptr);
  output->setFloating(true);
  output->resize(900, 420);
  output->show();
  w->buildLog()->listView()->expandAll();
  QApplication::processEvents();
  struct Close
  {
    ~Close() { DiagnosticPopup::closePopup(); }
  } close;
  auto open = [&](BuildLogItem *row) {
    QTreeWidget *list = w->buildLog()->listView();
    list->scrollToItem(row);
    QApplication::processEvents();
    const QPoint at = list->visualItemRect(row).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  };
  const struct
  {
    int row;
    bool bold;
  } cases[] = {{0, false}, {1, true}, {0, true}, {1, false}};
  QSet<int> seen;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row * 2 + c.bold);
    set("Text Editor/Bold Popup Diagnostics", c.bold ? "Yes" : "No");
    open(rows[c.row]);
    ASSERT_TRUE(QTest::qWaitFor([] { return DiagnosticPopup::isOpen(); }, 30000));
    TolmCodeEdit *edit = w->currentCodeEdit(false);
    ASSERT_NE(edit, nullptr);
    const int line = edit->document()->caret().line + 1;
    ASSERT_TRUE(reference.contains(line)) << line;
    seen << line;
    const Expected &e = reference[line];
    DiagnosticPopup *popup = DiagnosticPopup::current();
    EXPECT_EQ(popup->objectName(), "DiagnosticPopup");
    EXPECT_EQ(popup->label()->cellText(0), e.message);
    EXPECT_EQ(popup->label()->font().bold(), c.bold);
    EXPECT_EQ(popup->label()->cellPixmap(0).toImage(),
              CodeEditMarks::pixmap(e.kind == 4 ? CodeEditMarks::Error : CodeEditMarks::Warning).toImage());
    ASSERT_EQ(popup->optionButton() != nullptr, !e.option.isEmpty());
    if (popup->optionButton())
      EXPECT_EQ(popup->optionButton()->text(), e.option);
    // Beside the caret: 20 pixels right of it, 32 above its row's top.
    const int rowTop = (edit->document()->caret().line - edit->topLine()) * edit->lineHeight();
    EXPECT_EQ(popup->pos(), edit->mapToGlobal(QPoint(edit->caretX() + 20, rowTop - 32)));
    EXPECT_FALSE(popup->hasFocus());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(DiagnosticPopup::isOpen());
  }
  EXPECT_EQ(seen.size(), 2);
  // Switched off: going there shows nothing.
  set("Text Editor/Enable Popup Diagnostics", "No");
  open(rows[1]);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(w->currentCodeEdit(false)->document()->caret().line + 1, rows[1]->bookmark().line());
  EXPECT_FALSE(DiagnosticPopup::isOpen());
}

// The gutter's tip over a line names the build's diagnostics of that line
// as gcc printed them; a line without any has no tip.
TEST_F(BuildCommands, TheGutterTipOfALineNamesItsDiagnostics)
{
  QMap<int, QStringList> reference;
  const QRegularExpression re(QStringLiteral("^[^:\\n]+:(\\d+):\\d+: (?:error|warning): ([^\\n]*)$"),
                              QRegularExpression::MultilineOption);
  const QString gcc =
    runTool({"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-c", dir_ + "/app/main.c", "-o", "/dev/null"});
  for (auto it = re.globalMatch(gcc); it.hasNext();) {
    const auto m = it.next();
    reference[m.captured(1).toInt()] << m.captured(2);
  }
  ASSERT_EQ(reference.size(), 2) << gcc.toStdString();
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  EXPECT_FALSE(w->build(7, false, false));
  w->resize(1000, 700);
  w->show();
  TolmCodeEdit *edit = w->openTextFile(Path(dir_ + "/app/main.c"));
  ASSERT_NE(edit, nullptr);
  edit->setTopLine(0);
  QApplication::processEvents();
  for (int line = 1; line <= 8; ++line) {
    SCOPED_TRACE(line);
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 30000));
    const QPoint at(2, (line - 1 - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
    QHelpEvent hover(QEvent::ToolTip, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &hover);
    EXPECT_EQ(QToolTip::isVisible(), reference.contains(line));
    if (reference.contains(line))
      EXPECT_EQ(QToolTip::text(), reference[line].join('\n'));
  }
  QToolTip::hideText();
}

TEST_F(BuildCommands, BuildFromTheMenuShowsGccsCountsInTheStatusBar)
{
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  writeFile(dir_ + "/app/main.c", "extern int twice(int);\n"
                                  "int counter;\n"
                                  "#warning \"planted warning\"\n"
                                  "void reset_handler(void)\n"
                                  "{\n"
                                  "  for (;;)\n"
                                  "    counter = twice(counter) + 1;\n"
                                  "}\n");
  const GccCounts expected = gccProjectCounts({dir_ + "/app/main.c", dir_ + "/app/util.c"});
  ASSERT_EQ(expected.errors, 0);
  ASSERT_EQ(expected.warnings, 1);
  w->activeProjectChanged(app_);
  w->resize(1100, 720);
  w->show();
  w->setState(TolmWindow::Idle);
  QAction *entry = nullptr;
  for (QAction *top : w->menuBar()->actions())
    if (QMenu *menu = top->menu())
      for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("BuildBuildProject"))
          entry = a;
  ASSERT_NE(entry, nullptr) << "Build Project is not in the menus";
  ASSERT_TRUE(entry->isEnabled());
  w->buildLog()->clear();
  entry->trigger();
  // Build Project from the menu adds the memory summary after the outcome.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !buildOutcome().isEmpty(); }, 60000)) << "the build did not end";
  EXPECT_EQ(buildOutcome(), QStringLiteral("Build complete"));
  TextIconLabel *cells = w->buildIndicator();
  ASSERT_NE(cells, nullptr);
  // Warnings without errors: the error count beside the error icon, then
  // gcc's warning count beside the warning icon; no notes.
  EXPECT_EQ(cells->cellText(0), QStringLiteral(" %1 ").arg(expected.errors));
  EXPECT_EQ(cells->cellText(1), QStringLiteral(" %1 ").arg(expected.warnings));
  EXPECT_FALSE(cells->cellPixmap(0).isNull());
  EXPECT_FALSE(cells->cellPixmap(1).isNull());
  EXPECT_TRUE(cells->cellText(2).isEmpty());
  EXPECT_TRUE(cells->cellPixmap(2).isNull());
  int errors = -1, warnings = -1, notes = -1;
  TolmWindow::buildErrorCounts(errors, warnings, notes);
  EXPECT_EQ(errors, expected.errors);
  EXPECT_EQ(warnings, expected.warnings);
  // The build log after the build, with the indicator in the status bar.
  w->showTranscript();
  QApplication::processEvents();
  const QPixmap shot = w->grab();
  shot.save(screensDirectory() + "/main-window-build-log.png");
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/ide-build-menus");
  shot.save(MORVALEN_BUILD_DIR "/screens/ide-build-menus/main-window-build-log.png");
  // Without the warning the next build shows the success icon and
  // " Built OK " once the state leaves Building.
  writeFile(dir_ + "/app/main.c", kFixed);
  w->buildLog()->clear();
  entry->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !buildOutcome().isEmpty(); }, 60000)) << "the build did not end";
  EXPECT_EQ(buildOutcome(), QStringLiteral("Build complete"));
  EXPECT_EQ(cells->cellText(0), QStringLiteral(" Built OK "));
  EXPECT_FALSE(cells->cellPixmap(0).isNull());
  EXPECT_TRUE(cells->cellText(1).isEmpty());
}

TEST_F(BuildCommands, TheSupportReportListsTheBuildCommandLinesWithoutBuilding)
{
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  writeFile(dir_ + "/app/main.c", kFixed);
  QString text;
  {
    QTextStream out(&text);
    w->writeSupportReport(out);
  }
  const QStringList lines = text.split('\n');
  EXPECT_TRUE(lines.contains("Current Solution: " + dir_ + "/fixture.kqp")) << text;
  EXPECT_TRUE(lines.contains("Active Project: app")) << text;
  EXPECT_TRUE(lines.contains("Active Build Configuration: Debug")) << text;
  const int section = lines.indexOf("Build Command Lines");
  ASSERT_GE(section, 0) << text;
  EXPECT_EQ(lines.value(section + 1), QString(19, '-'));
  bool compile = false, link = false;
  for (const QString &line : lines.mid(section + 2)) {
    compile = compile || (line.contains("/cc1'") && line.contains("/main.c'"));
    link = link || line.contains("app.ld");
  }
  EXPECT_TRUE(compile && link) << text;
  // Recorded, not run.
  EXPECT_FALSE(QFile::exists(system_->outputFileName(app_, "Debug", true)));
}

// Records the commands the window runs by slot name.
class SlotRecordingWindow : public TolmWindow
{
public:
  using TolmWindow::TolmWindow;
  QStringList ranSlots;

protected:
  void runWiredSlot(const char *slot) override { ranSlots << QString::fromLatin1(slot); }
};

QStringList menuTexts(const char *name, QStringList *checked = nullptr)
{
  auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(name));
  QStringList texts;
  if (!menu)
    return {"(no menu)"};
  emit menu->aboutToShow();
  for (QAction *a : menu->actions()) {
    if (a->isSeparator() || a->text().isEmpty()) // the menu's own title row
      continue;
    texts << a->text() + (a->isEnabled() ? "" : " (disabled)");
    if (checked && a->isChecked())
      *checked << a->text();
  }
  return texts;
}

QStringList chooserTexts(ChoiceNarrowingWidget *chooser)
{
  QStringList texts;
  for (int i = 0; i < chooser->list()->count(); ++i)
    texts << chooser->list()->item(i)->text();
  return texts;
}

QListWidgetItem *chooserItem(ChoiceNarrowingWidget *chooser, const QString &text)
{
  for (int i = 0; i < chooser->list()->count(); ++i)
    if (chooser->list()->item(i)->text() == text)
      return chooser->list()->item(i);
  return nullptr;
}

TEST_F(BuildCommands, TheConfigurationProjectAndPerspectiveSelectors)
{
  system_->newConfiguration(system_->solution(), "Release");
  auto *w = makeWindow<SlotRecordingWindow>();
  EXPECT_EQ(w->buildConfigurationList(), (QStringList{"Debug", "Release"}));
  // An unknown name selects the first configuration.
  w->setBuildConfiguration("Nope");
  EXPECT_EQ(w->buildConfiguration(), "Debug");
  QComboBox *combo = w->configurationCombo();
  ASSERT_NE(combo, nullptr);
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i)
    entries << combo->itemText(i);
  EXPECT_EQ(entries, (QStringList{"Debug", "Release", "", "<Edit Build Configurations...>"}));
  EXPECT_EQ(combo->currentText(), "Debug");
  // Chosen in the combo.
  emit combo->activated(1);
  EXPECT_EQ(w->buildConfiguration(), "Release");
  EXPECT_EQ(combo->currentText(), "Release");
  // The edit entry keeps the choice and opens the configuration editor.
  combo->setCurrentIndex(3);
  emit combo->activated(3);
  EXPECT_EQ(combo->currentText(), "Release");
  EXPECT_EQ(w->buildConfiguration(), "Release");
  EXPECT_EQ(w->ranSlots, QStringList{"editProjectConfigurations"});
  // The popup holds a chooser of them, the current one first in line;
  // choosing one makes it current.
  auto *configurationMenu = qobject_cast<QMenu *>(GUIBuilder::findObject("BuildConfigurationMenu"));
  ASSERT_NE(configurationMenu, nullptr);
  emit configurationMenu->aboutToShow();
  auto *configurationChooser = configurationMenu->findChild<ConfigurationSelector *>();
  ASSERT_NE(configurationChooser, nullptr);
  EXPECT_GE(configurationChooser->minimumWidth(), 350);
  // Its title row reads as text, without the mnemonic mark.
  QStringList titles;
  for (MenuTitle *title : configurationMenu->findChildren<MenuTitle *>())
    titles << title->text();
  EXPECT_EQ(titles, QStringList{"Build Configuration"});
  EXPECT_EQ(chooserTexts(configurationChooser), (QStringList{"Debug", "Release"}));
  EXPECT_EQ(configurationChooser->list()->currentItem()->text(), "Release");
  configurationChooser->itemClicked(chooserItem(configurationChooser, "Debug"));
  EXPECT_EQ(w->buildConfiguration(), "Debug");
  // Shown again it is filled anew: one chooser, the new choice current.
  emit configurationMenu->aboutToShow();
  EXPECT_EQ(configurationMenu->findChildren<ConfigurationSelector *>().size(), 1);
  QApplication::processEvents();
  EXPECT_EQ(configurationMenu->findChild<ConfigurationSelector *>()->list()->currentItem()->text(), "Debug");

  // The active project: its combo, its menu and the build commands' texts.
  w->activeProjectChanged(app_);
  ASSERT_NE(w->projectCombo(), nullptr);
  EXPECT_EQ(w->projectCombo()->count(), 1);
  EXPECT_EQ(w->projectCombo()->currentText(), system_->projectKey(app_));
  EXPECT_EQ(w->buildConfiguration(), "Debug");
  auto *buildProject = qobject_cast<TolmAction *>(GUIBuilder::findObject("BuildBuildProject"));
  ASSERT_NE(buildProject, nullptr);
  EXPECT_EQ(buildProject->menuTextArgument(), "app");
  auto *projectMenu = qobject_cast<QMenu *>(GUIBuilder::findObject("ActiveProjectMenu"));
  ASSERT_NE(projectMenu, nullptr);
  emit projectMenu->aboutToShow();
  auto *projectChooser = projectMenu->findChild<ProjectSelector *>();
  ASSERT_NE(projectChooser, nullptr);
  EXPECT_EQ(projectChooser->width(), 370);
  EXPECT_EQ(chooserTexts(projectChooser), QStringList{system_->projectKey(app_)});
  projectChooser->itemClicked(chooserItem(projectChooser, system_->projectKey(app_)));
  EXPECT_EQ(w->activeProjectName(), system_->projectKey(app_));
  QStringList checked;

  // The perspectives, built-in then the user's, with no merging.
  set("Environment/Perspectives", "Debug;Review");
  w->setPerspective("Debug");
  checked.clear();
  EXPECT_EQ(menuTexts("ActivePerspectiveMenu", &checked),
            (QStringList{"Welcome", "Standard", "Debug", "Properties", "Debug", "Review"}));
  EXPECT_EQ(checked, (QStringList{"Debug", "Debug"}));

  // The debugger's source search path: one empty entry is none.
  w->setDebugSearchPath({""});
  EXPECT_TRUE(w->debugSearchPath().isEmpty());
  w->setDebugSearchPath({"/src", ""});
  EXPECT_EQ(w->debugSearchPath(), (QStringList{"/src", ""}));

  // Without a solution there is nothing to choose.
  delete window_;
  window_ = nullptr;
  main_ = app_ = nullptr;
  system_.reset();
  makeWindow();
  EXPECT_EQ(menuTexts("BuildConfigurationMenu"), QStringList{"(No Configurations) (disabled)"});
  EXPECT_EQ(menuTexts("ActiveProjectMenu"), QStringList{"(No Projects) (disabled)"});
}

TEST_F(BuildCommands, CleanReportsItsRealOutcome)
{
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  writeFile(dir_ + "/app/main.c", kFixed);
  ASSERT_TRUE(w->build(7, false, false));
  const QString elf = system_->outputFileName(app_, "Debug", true);
  ASSERT_TRUE(QFile::exists(elf));
  EXPECT_TRUE(w->build(9, false, false));
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Cleaned"));
  EXPECT_FALSE(QFile::exists(elf));
  // An output that cannot be removed (a directory with a file where the
  // executable belongs): the clean fails and says so.
  ASSERT_TRUE(w->build(7, false, false));
  ASSERT_TRUE(QFile::remove(elf));
  writeFile(elf + "/keep", "x");
  EXPECT_FALSE(w->build(9, false, false));
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Clean failed"));
  EXPECT_TRUE(QFileInfo(elf).isDir());
  QDir(elf).removeRecursively();
  // Command 11 (batch rebuild of the project) reports the build's outcome.
  system_->setLocalValue(app_, "batch_build_configurations", "Common", "Debug");
  writeFile(dir_ + "/app/main.c", kBroken);
  EXPECT_FALSE(w->build(11, false, false));
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Build failed"));
  writeFile(dir_ + "/app/main.c", kFixed);
  EXPECT_TRUE(w->build(11, false, false));
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Build complete"));
}

TEST_F(BuildCommands, NothingRunsWithoutASolution)
{
  main_ = app_ = nullptr;
  system_.reset();
  RecordingWindow *w = makeWindow<RecordingWindow>();
  for (int n = 0; n < 29; ++n)
    EXPECT_FALSE(w->build(n, false, false)) << n;
  EXPECT_TRUE(w->calls.isEmpty());
}

TEST_F(BuildCommands, TheTwentyNineCommands)
{
  RecordingWindow *w = makeWindow<RecordingWindow>();
  w->setCurrentElement(main_);
  set("Environment/Build/Building Threads", "3");
  set("Environment/Build/Show Build Information", "Yes");
  // The batch commands build in the chosen batch configurations.
  system_->setLocalValue(app_, "batch_build_configurations", "Common", "Debug");
  struct Row
  {
    int target;     // 0 solution, 1 project, 2 selection
    int flags;      // as handed to the project system (-1: clean or export)
    bool deps, batch, cleared;
  };
  const Row rows[29] = {
    {0, 0x0, false, false, false}, {0, 0x3, false, false, false}, {0, 0x7, false, false, true},
    {0, 0x0, true, true, false},   {0, 0x3, true, true, false},   {0, 0x7, false, true, true},
    {0, 0xA, true, true, false},   {1, 0x0, true, false, false},  {1, 0x3, true, false, false},
    {1, 0x7, true, false, true},   {1, 0x0, true, true, false},   {1, 0x3, true, true, false},
    {1, 0x7, true, true, true},    {1, 0xA, true, true, false},   {1, 0x0, true, false, false},
    {2, 0x2, false, false, false}, {2, 0x12, false, false, false}, {2, 0x0, true, false, false},
    {2, 0x3, true, false, false},  {2, 0x7, true, false, true},   {2, 0xA, true, false, false},
    {2, 0x0, true, true, false},   {2, 0x3, true, true, false},   {2, 0x7, true, true, true},
    {2, 0xA, true, true, false},   {2, 0x0, false, false, false}, {2, 0x3, false, false, false},
    {2, 0x7, false, false, false}, {2, 0xA, true, false, false}};
  ASSERT_EQ(TolmWindow::buildCommands().size(), 29);
  for (int n = 0; n < 29; ++n) {
    w->calls.clear();
    BuildLog *log = w->buildLog();
    log->clear();
    log->addMessage(QStringLiteral("marker"), 0);
    EXPECT_TRUE(w->build(n, false, false)) << n;
    ASSERT_EQ(w->calls.size(), 1) << n;
    const RecordingWindow::Call &c = w->calls[0];
    ProjectElement *expected = rows[n].target == 0 ? system_->solution() : rows[n].target == 1 ? app_ : main_;
    EXPECT_EQ(c.node, expected) << n;
    EXPECT_EQ(c.flags, rows[n].flags) << n;
    EXPECT_EQ(c.withDependencies, rows[n].deps) << n;
    EXPECT_EQ(c.batch, rows[n].batch) << n;
    const bool kept = !log->topLevelItems().isEmpty() && log->topLevelItems().first()->message() == "marker";
    // Builds clear the log themselves; the clean table says which cleans do.
    const bool build = TolmWindow::buildCommands()[n].operation == TolmWindow::BuildCommand::Build;
    EXPECT_EQ(!kept, build || rows[n].cleared) << n;
    if (build)
      EXPECT_EQ(c.jobs, 3) << n;
  }
  // The commands reach build(int) through their actions.
  w->calls.clear();
  auto *action = qobject_cast<QAction *>(GUIBuilder::findObject("BuildCompile"));
  ASSERT_NE(action, nullptr);
  action->setEnabled(true);
  action->trigger();
  QApplication::processEvents();
  ASSERT_EQ(w->calls.size(), 1);
  EXPECT_EQ(w->calls[0].node, main_);
  EXPECT_EQ(w->calls[0].flags, 0x2);
  // Build information off: flag 0x8.
  set("Environment/Build/Show Build Information", "No");
  w->calls.clear();
  w->build(7, false, false);
  ASSERT_EQ(w->calls.size(), 1);
  EXPECT_EQ(w->calls[0].flags, 0x8);
  EXPECT_FALSE(w->build(29, false, false));
  EXPECT_FALSE(w->build(-1, false, false));
}

} // namespace

namespace {
QString enterScriptLine(ConsoleWidget *console, const QString &line)
{
  const int before = console->lineCount();
  QTest::keyClicks(console, line);
  QTest::keyClick(console, Qt::Key_Return);
  QStringList out;
  for (int i = before; i < console->lineCount() - 1; ++i)
    out.append(console->line(i));
  return out.join(QLatin1Char('\n'));
}
} // namespace

TEST_F(BuildCommands, TheBuildScriptObjectBuildsTheActiveProject)
{
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  writeFile(dir_ + "/app/main.c", kFixed);
  auto *scripts = qobject_cast<ScriptWindow *>(GUIBuilder::findObject("$ide_script_console_window"));
  ASSERT_NE(scripts, nullptr);
  JavaScriptConsole *console = scripts->javaScriptConsole();
  ASSERT_NE(console, nullptr);
  console->show();
  EXPECT_EQ(enterScriptLine(console, "Build.buildConfiguration()"), "Debug");
  EXPECT_EQ(enterScriptLine(console, "Build.activeProject()"), system_->projectKey(app_));
  EXPECT_EQ(enterScriptLine(console, "Build.buildActiveProject()"), "true");
  EXPECT_EQ(lastRow() ? lastRow()->message() : QString(), QStringLiteral("Memory Usage"));
  EXPECT_TRUE(QFile::exists(system_->outputFileName(app_, "Debug", true)));
  writeFile(dir_ + "/app/main.c", kBroken);
  EXPECT_EQ(enterScriptLine(console, "Build.rebuildActiveProject()"), "false");
  EXPECT_EQ(lastRow()->message(), QStringLiteral("Build failed"));
}

TEST(ToolPatterns, MatchAnywhereInTheName)
{
  const struct { const char *patterns, *name; bool match; } rows[] = {
    {"*.c;*.h", "main.c", true}, {"*.c;*.h", "util.h", true}, {"*.c;*.h", "main.cpp", true},
    {"*.c;*.h", "app.ld", false}, {"", "app.ld", true}, {"*.S", "start.s", false}};
  for (const auto &r : rows)
    EXPECT_EQ(Tool::matchesPatterns(r.patterns, r.name), r.match) << r.patterns << " " << r.name;
}

TEST_F(BuildCommands, UserToolsFromTheToolsFileRunOnMatchingFiles)
{
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  writeFile(dir_ + "/tools.xml",
            "<tools>\n"
            " <item name=\"CountLines\" wait=\"YES\">\n"
            "  <message>\n    Counting   lines\n  </message>\n"
            "  <commands>wc -l $(InputPath)</commands>\n"
            "  <match>*.c;*.h</match>\n"
            " </item>\n"
            " <item name=\"Background\" wait=\"no\"><message>bg</message><commands>true</commands></item>\n"
            " <item name=\"Plain\"><message>plain</message><commands>wc -l /no/such/file</commands></item>\n"
            " <item name=\"Args\"><message>args</message>"
            "<commands>printf [%s]\\n $(DEFINES) $(INCLUDES)</commands><match>main.c</match></item>\n"
            "</tools>\n");
  QString error;
  const QList<ExternalTool *> tools = readToolsFile(w, dir_ + "/tools.xml", &error);
  ASSERT_EQ(tools.size(), 4) << error;
  EXPECT_TRUE(tools[0]->waits());
  EXPECT_FALSE(tools[1]->waits());
  EXPECT_TRUE(tools[2]->waits());
  EXPECT_EQ(tools[0]->message(), QStringLiteral("Counting   lines"));
  EXPECT_EQ(tools[0]->matchPatterns(), QStringLiteral("*.c;*.h"));

  // wc -l on the two C files of the project, its output in the tool's log.
  tools[0]->setTarget(app_, "Debug");
  tools[0]->trigger();
  EXPECT_EQ(tools[0]->processed(), 2);
  EXPECT_EQ(tools[0]->statuses(), (QList<int>{0, 0}));
  BuildLog *log = tools[0]->log();
  ASSERT_NE(log, nullptr);
  QStringList text;
  for (int i = 0; i < log->textLog()->lineCount(); ++i)
    text << log->textLog()->line(i);
  for (const char *file : {"main.c", "util.c"}) {
    const QString path = QFileInfo(dir_ + "/app/" + file).absoluteFilePath();
    const QString reference = runTool({"wc", "-l", path}).trimmed();
    bool found = false;
    for (const QString &l : text)
      found = found || QFileInfo(l.section(' ', 1)).canonicalFilePath() == QFileInfo(path).canonicalFilePath() &&
                         l.section(' ', 0, 0) == reference.section(' ', 0, 0);
    EXPECT_TRUE(found) << reference << "\n" << text.join("\n");
  }
  ASSERT_FALSE(log->topLevelItems().isEmpty());
  EXPECT_EQ(log->topLevelItems().last()->message(), QStringLiteral("Finished Counting lines"));
  EXPECT_TRUE(w->outputWindow()->findLog(tools[0]->text()) == log);

  // A command that fails shows its status and the run ends failed.
  tools[2]->setTarget(main_, "Debug");
  tools[2]->trigger();
  ASSERT_EQ(tools[2]->statuses().size(), 1);
  const int status = tools[2]->statuses().first();
  EXPECT_NE(status, 0);
  EXPECT_EQ(status, QProcess::execute("wc", {"-l", "/no/such/file"}));
  QStringList messages;
  for (QTreeWidgetItem *i : tools[2]->log()->listView()->allItems())
    messages << static_cast<BuildLogItem *>(i)->message();
  EXPECT_TRUE(messages.contains(QStringLiteral("wc failed with exit status %1").arg(status))) << messages.join("\n");
  EXPECT_TRUE(tools[2]->log()->topLevelItems().last()->message().startsWith("Failed plain")) << messages.join("\n");

  // Defines from the solution reach the command as one argument each:
  // quotes and blanks inside them add no arguments.  They come from the
  // node's compile options in their order (the toolchain's own defines
  // first), the defines before the include directories.
  system_->setLocalValue(app_, "c_preprocessor_definitions", "Common", "GREETING=\"a b\" -o /tmp/x;X=1");
  system_->setLocalValue(app_, "c_user_include_directories", "Common", "/inc dir");
  system_->setLocalValue(app_, "c_system_include_directories", "Common", "/sys inc");
  tools[3]->setTarget(app_, "Debug");
  tools[3]->trigger();
  QStringList args;
  for (int i = 0; i < tools[3]->log()->textLog()->lineCount(); ++i)
    if (tools[3]->log()->textLog()->line(i).startsWith('['))
      args << tools[3]->log()->textLog()->line(i);
  const int greeting = args.indexOf("[-DGREETING=\"a b\" -o /tmp/x]");
  ASSERT_GE(greeting, 0) << args.join("\n");
  EXPECT_EQ(args.value(greeting + 1), "[-DX=1]") << args.join("\n");
  EXPECT_TRUE(args.contains("[-I/inc dir]")) << args.join("\n");
  EXPECT_TRUE(args.contains("[-I/sys inc]")) << args.join("\n");
  int lastDefine = -1, firstInclude = int(args.size());
  for (int i = 0; i < args.size(); ++i) {
    EXPECT_TRUE(args[i].startsWith("[-D") || args[i].startsWith("[-I")) << args[i];
    if (args[i].startsWith("[-D"))
      lastDefine = i;
    else
      firstInclude = std::min(firstInclude, i);
  }
  EXPECT_LT(lastDefine, firstInclude) << args.join("\n");
  // Exactly the defines and include directories the compile options hold.
  QStringList wanted;
  for (const QString &option : system_->indexerArguments(app_, "Debug"))
    if (option.startsWith("-D"))
      wanted << "[" + system_->expandMacros(app_, option, "Debug") + "]";
  for (const QString &option : system_->indexerArguments(app_, "Debug"))
    if (option.startsWith("-isystem"))
      wanted << "[-I" + system_->expandMacros(app_, option.mid(8), "Debug") + "]";
    else if (option.startsWith("-I"))
      wanted << "[" + system_->expandMacros(app_, option, "Debug") + "]";
  QStringList gotSorted = args, wantedSorted = wanted;
  gotSorted.sort();
  wantedSorted.sort();
  EXPECT_EQ(gotSorted, wantedSorted);
}

TEST_F(BuildCommands, TheMemoryUsageWindowShowsTheBuiltExecutable)
{
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  auto *memory = qobject_cast<MemoryUsageWindow *>(GUIBuilder::findObject("$ide_memory_usage_window"));
  ASSERT_NE(memory, nullptr);
  memory->setParent(nullptr);
  memory->setFloating(true);
  memory->resize(420, 360);
  memory->show();
  EXPECT_EQ(memory->listView()->topLevelItemCount(), 0); // nothing built yet
  writeFile(dir_ + "/app/main.c", kFixed);
  ASSERT_TRUE(w->build(7, false, false));
  EXPECT_TRUE(memory->isUpToDate());
  const QString elf = system_->outputFileName(app_, "Debug", true);
  QList<SegmentInformation> segments;
  QList<SectionInformation> sections;
  QString error;
  ASSERT_TRUE(readMemoryUsage(elf, segments, sections, error)) << error;
  ASSERT_EQ(memory->listView()->topLevelItemCount(), segments.size());
  int children = 0;
  for (int i = 0; i < memory->listView()->topLevelItemCount(); ++i) {
    auto *row = static_cast<MeterListViewItem *>(memory->listView()->topLevelItem(i));
    row->setExpanded(true);
    children += row->childCount();
    EXPECT_TRUE(row->rangeText().contains('-')) << row->rangeText();
  }
  EXPECT_EQ(children, sections.size());
  QApplication::processEvents();
  const QPixmap shot = memory->grab();
  shot.save(screensDirectory() + "/memory-usage-window.png");
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/buildlog");
  shot.save(MORVALEN_BUILD_DIR "/screens/buildlog/memory-usage-window.png");
}

// In the Memory Usage window a left click on a segment row opens it to
// show the sections placed in it (sections objdump lists in the built
// executable) and a second click closes it; a double click toggles it
// once; the row's context menu offers Show or Hide Memory Sections as the
// row is closed or open.
TEST_F(BuildCommands, MemoryUsageSegmentsOpenByClickAndByTheirContextMenu)
{
  TolmWindow *w = makeWindow();
  w->setBuildConfiguration("Debug");
  w->resize(1400, 900);
  w->show();
  writeFile(dir_ + "/app/main.c", kFixed);
  ASSERT_TRUE(w->build(7, false, false));
  auto *show = qobject_cast<QAction *>(GUIBuilder::findObject("ShowMemoryUsageWindow"));
  ASSERT_NE(show, nullptr);
  show->trigger();
  auto *memory = qobject_cast<MemoryUsageWindow *>(GUIBuilder::findObject("$ide_memory_usage_window"));
  ASSERT_NE(memory, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([memory] { return memory->isVisible(); }, 30000));
  memory->update();
  QApplication::processEvents();
  QTreeWidget *list = memory->listView();
  // objdump's section names of the executable.
  QProcess objdump;
  objdump.start("arm-none-eabi-objdump", {"-h", system_->outputFileName(app_, "Debug", true)});
  ASSERT_TRUE(objdump.waitForFinished(60000));
  QSet<QString> sectionNames;
  const QRegularExpression header("^\\s*\\d+\\s+(\\S+)\\s+[0-9a-f]{8}\\s");
  for (const QString &line : QString::fromUtf8(objdump.readAllStandardOutput()).split('\n'))
    if (const QRegularExpressionMatch m = header.match(line); m.hasMatch())
      sectionNames << m.captured(1);
  ASSERT_FALSE(sectionNames.isEmpty());
  QTreeWidgetItem *segment = nullptr;
  for (int i = 0; i < list->topLevelItemCount() && !segment; ++i)
    if (list->topLevelItem(i)->childCount() > 0)
      segment = list->topLevelItem(i);
  ASSERT_NE(segment, nullptr);
  for (int i = 0; i < segment->childCount(); ++i)
    EXPECT_TRUE(sectionNames.contains(segment->child(i)->text(0).trimmed()))
      << segment->child(i)->text(0).toStdString();
  segment->setExpanded(false);
  list->scrollToItem(segment);
  auto at = [list, segment] { return list->visualItemRect(segment).center(); };

  // Clicks.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at());
  EXPECT_TRUE(segment->isExpanded());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at());
  EXPECT_FALSE(segment->isExpanded());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at());
  EXPECT_TRUE(segment->isExpanded());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at());
  EXPECT_FALSE(segment->isExpanded());

  // The context menu, chosen twice.
  for (const char *expected : {"&Show Memory Sections", "&Hide Memory Sections"}) {
    SCOPED_TRACE(expected);
    const bool wasOpen = segment->isExpanded();
    QStringList entries;
    QTimer::singleShot(0, [&entries] {
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!menu)
        return;
      for (QAction *a : menu->actions())
        entries << a->text();
      QAction *first = menu->actions().value(0);
      menu->hide();
      if (first)
        first->trigger();
    });
    emit list->customContextMenuRequested(at());
    QApplication::processEvents();
    EXPECT_EQ(entries, QStringList{expected});
    EXPECT_EQ(segment->isExpanded(), !wasOpen);
  }
  // No menu outside the rows.
  bool menuShown = false;
  QTimer::singleShot(0, [&menuShown] {
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      menuShown = true;
      menu->hide();
    }
  });
  emit list->customContextMenuRequested(QPoint(5, list->viewport()->height() - 2));
  QApplication::processEvents();
  EXPECT_FALSE(menuShown);
}

// The build's installation directory setting moves $(TolmDir) while the
// IDE runs; its default "$(TolmDir)" means the product's own installation.
TEST_F(BuildCommands, TheInstallationDirectorySettingMovesTolmDir)
{
  std::unique_ptr<SystemMacros> own;
  if (!SystemMacros::instance())
    own = std::make_unique<SystemMacros>();
  SystemMacros *macros = SystemMacros::instance();
  const QString before = macros->systemMacro("TolmDir");
  makeWindow();
  const auto tolmDir = [macros] { return QDir::cleanPath(macros->systemMacro("TolmDir")); };
  // The default leaves the directory the IDE started with.
  EXPECT_EQ(tolmDir(), QDir::cleanPath(before));

  const QString other = root_.filePath("other tolm/install");
  set("ARM/Build/TolmDir Directory", other.toUtf8().constData());
  EXPECT_EQ(tolmDir(), QDir::cleanPath(other));
  set("ARM/Build/TolmDir Directory", "$(TolmDir)");
  EXPECT_EQ(tolmDir(), QDir::cleanPath(installDirectory()));
  macros->setMacro("TolmDir", before);
}
