// The road a new user walks first, through the main window as the user
// drives it: the example opens with the project the simulator runs, the
// save commands write the editor's bytes, a build takes the unsaved text,
// F5 debugs what F7 built, the tool bar's lists open wide enough to pick
// from, Find in Files finds in every scope (grep gives the counts), the
// memory usage of the board's segments, and editor tabs carry their names.
#include "ARMSarnelEnvironmentSettings.h"
#include "BuildLog.h"
#include "CodeEdit.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "FindFilesDialog.h"
#include "FindWindow.h"
#include "FileSelectorComboBox.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "MemorySummary.h"
#include "MemoryUsageWindow.h"
#include "MeterListViewItem.h"
#include "NewProjectDialog.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SearchBox.h"
#include "SymbolicDebuggerInterface.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmDebugSession.h"
#include "TolmDockWindow.h"
#include "TolmLabel.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTreeWidget>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QByteArray bytesOf(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// grep's count of matching lines and of files with a match.
QPair<int, int> grepCounts(const QString &word, const QStringList &files)
{
  QProcess grep;
  grep.start("grep", QStringList{"-n", "-H", "-F", word} + files);
  grep.waitForFinished(30000);
  const QStringList lines = QString::fromLocal8Bit(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  QSet<QString> matched;
  for (const QString &line : lines)
    matched.insert(line.section(':', 0, 0));
  return {int(lines.size()), int(matched.size())};
}

// arm-none-eabi-size's Berkeley figures of an executable: the bytes of
// code and constants, of initial values of data and of zeroed data.
struct BerkeleySizes
{
  quint64 text = 0, data = 0, bss = 0;
};
BerkeleySizes berkeleySizes(const QString &elf)
{
  BerkeleySizes sizes;
  const QStringList lines = toolOutput("arm-none-eabi-size", {elf}).split('\n');
  const QStringList words = lines.value(1).simplified().split(' ');
  if (words.size() >= 3) {
    sizes.text = words[0].toULongLong();
    sizes.data = words[1].toULongLong();
    sizes.bss = words[2].toULongLong();
  }
  return sizes;
}

// The physical (load) address readelf -l gives the LOAD entry whose
// virtual address is the one given; -1 when there is none.
qint64 loadAddressOf(const QString &elf, quint64 virtualAddress)
{
  for (const QString &line : toolOutput("arm-none-eabi-readelf", {"-lW", elf}).split('\n')) {
    const QStringList words = line.simplified().split(' ');
    if (words.size() >= 4 && words[0] == "LOAD" && words[2].toULongLong(nullptr, 16) == virtualAddress)
      return qint64(words[3].toULongLong(nullptr, 16));
  }
  return -1;
}

// The address readelf -S gives the section; -1 when there is none.
qint64 sectionAddress(const QString &elf, const QString &name)
{
  for (const QString &line : toolOutput("arm-none-eabi-readelf", {"-SW", elf}).split('\n')) {
    QString rest = line.mid(line.indexOf(']') + 1).simplified();
    const QStringList words = rest.split(' ');
    if (line.contains('[') && words.size() >= 3 && words[0] == name)
      return qint64(words[2].toULongLong(nullptr, 16));
  }
  return -1;
}

// A row of the Memory Usage window by its name, and a child of it.
MeterListViewItem *meterRow(QTreeWidget *list, const QString &name, MeterListViewItem *parent = nullptr)
{
  const int count = parent ? parent->childCount() : list->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    auto *row = static_cast<MeterListViewItem *>(parent ? parent->child(i) : list->topLevelItem(i));
    if (row->name() == name)
      return row;
  }
  return nullptr;
}

// What xmllint finds at the XPath in the file.
QString xpathOf(const QString &file, const QString &xpath) { return toolOutput("xmllint", {"--xpath", xpath, file}); }

const char kTemplates[] = MORVALEN_INSTALL_TREE "/targets/project_templates.xml";

class FirstRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, "|", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setPerspective("Standard");
    window_->resize(1280, 800);
    // The example as the user copies it from the installation.
    sample_ = root_.filePath("my example");
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"), sample_}), 0);
    ASSERT_TRUE(QFileInfo::exists(sample_ + "/hello.kqs"));
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    ps_ = ProjectSystem::instance();
    ASSERT_NE(ps_, nullptr);
    // The installation's tool chain, as the installed program finds it.
    for (const char *name : {"hello", "hello_debugio"})
      ps_->setLocalValue(ProjectSystem::findProject(ps_->solution(), name), "build_toolchain_directory", "Common",
                         MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  }
  void TearDown() override
  {
    CodeEdit::setFileChooser(nullptr);
    if (window_ && window_->state() != TolmWindow::Idle && window_->state() != TolmWindow::NoState)
      window_->debugStopClicked();
    tearDownIde();
  }

  QString file(const char *name) const { return sample_ + "/" + name; }

  TolmCodeEdit *openAndFocus(const char *name)
  {
    TolmCodeEdit *code = window_->openTextFile(Path(file(name)));
    if (!code)
      return nullptr;
    window_->focusEdit(code);
    code->setFocus();
    QApplication::processEvents();
    return code;
  }
  // Types at the start of the document, as the user does.
  void typeAtStart(TolmCodeEdit *code, const QString &text)
  {
    code->documentStart();
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0)
        QTest::keyClick(code, Qt::Key_Return);
      QTest::keyClicks(code, lines[i]);
    }
    QApplication::processEvents();
  }
  // The command as the menu runs it: the window refreshes its commands
  // first, and only an enabled one runs.
  bool runEnabled(const char *name)
  {
    QAction *action = command(name);
    if (!action)
      return false;
    window_->updateGUI();
    if (!action->isEnabled())
      return false;
    action->trigger();
    QApplication::processEvents();
    return true;
  }
  QToolButton *toolButtonFor(const char *name)
  {
    QAction *action = command(name);
    for (TolmToolBar *bar : window_->toolBars())
      if (bar->isVisible())
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)); button && button->isVisible())
          return button;
    for (QToolButton *button : window_->findChildren<QToolButton *>())
      if (button->defaultAction() == action && button->isVisible())
        return button;
    return nullptr;
  }
  bool waitForStop() override
  {
    return QTest::qWaitFor([this] { return window_->state() == TolmWindow::Stopped; }, 60000);
  }
  QString stopFunction() { return function(); }
  QString lastBuildOutcome()
  {
    const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
    for (int i = rows.size() - 1; i >= 0; --i)
      if (rows[i]->message().startsWith(QLatin1String("Build ")))
        return rows[i]->message();
    return QString();
  }

  // File > New Project: a new solution of the installation's Cortex-M
  // program template named name, made active and built with the
  // installation's tool chain; the solution file written.
  QString newTemplateProject(const QString &name)
  {
    const QString description =
      xpathOf(kTemplates, "string(//project[@template_name='Cortex_M_Executable']/@description)");
    QString written;
    ProjectWindow::setDialogRunner([&](QDialog *shown) {
      auto *dialog = qobject_cast<NewProjectDialog *>(shown);
      if (!dialog)
        return int(QDialog::Rejected);
      if (dialog->currentPage() == dialog->wherePage() && dialog->newSolutionButton())
        QTest::mouseClick(dialog->newSolutionButton(), Qt::LeftButton);
      if (!dialog->selectTemplate(description))
        return int(QDialog::Rejected);
      dialog->nameEdit()->setText(name);
      dialog->locationBox()->setText(root_.filePath(name));
      dialog->next();
      dialog->accept();
      written = dialog->solutionFile();
      return dialog->result();
    });
    trigger("FileNewProject");
    ProjectWindow::setDialogRunner(nullptr);
    ProjectElement *project = ProjectSystem::findProject(ps_->solution(), name);
    if (!project)
      return QString();
    window_->setActiveProject(project);
    window_->setBuildConfiguration("Debug");
    ps_->setLocalValue(project, "build_toolchain_directory", "Common", MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
    return written;
  }

  ProjectSystem *ps_ = nullptr;
  QStringList boxes_;
};

} // namespace

TEST_F(FirstRoad, SaveCommandsWriteTheCodeEditorsBytesToDisk)
{
  TolmCodeEdit *code = openAndFocus("stats.c");
  ASSERT_NE(code, nullptr);
  // Each way the user saves: the File menu's command, Ctrl+S in the
  // editor, the Save tool button.
  const struct
  {
    const char *how;
    std::function<bool()> save;
  } ways[] = {
    {"File > Save", [&] { return runEnabled("FileSave"); }},
    {"Ctrl+S",
     [&] {
       QTest::keyClick(code, Qt::Key_S, Qt::ControlModifier);
       QApplication::processEvents();
       return true;
     }},
    {"Save tool button",
     [&] {
       window_->updateGUI();
       QToolButton *button = toolButtonFor("FileSave");
       if (!button || !button->isEnabled())
         return false;
       QTest::mouseClick(button, Qt::LeftButton);
       QApplication::processEvents();
       return true;
     }},
  };
  int n = 0;
  for (const auto &way : ways) {
    typeAtStart(code, QStringLiteral("/* edit %1 */\n").arg(++n));
    ASSERT_TRUE(code->isModified()) << way.how;
    window_->updateGUI();
    for (const char *name : {"FileSave", "FileSaveAs", "FileSaveAndClose"})
      EXPECT_TRUE(command(name)->isEnabled()) << name << " while the editor is modified";
    EXPECT_TRUE(way.save()) << way.how;
    EXPECT_FALSE(code->isModified()) << way.how;
    EXPECT_EQ(bytesOf(file("stats.c")), code->text().toUtf8()) << way.how;
    EXPECT_TRUE(bytesOf(file("stats.c")).startsWith(QStringLiteral("/* edit %1 */\n").arg(n).toUtf8())) << way.how;
  }

  // Save As: the chosen file gets the text and the editor takes its name.
  const QString renamed = file("stats renamed.c");
  QStringList asked;
  CodeEdit::setFileChooser([&](bool save, const QString &start, QWidget *) {
    asked << QStringLiteral("%1 %2").arg(save).arg(QFileInfo(start).fileName());
    return renamed;
  });
  typeAtStart(code, "/* as */\n");
  ASSERT_TRUE(runEnabled("FileSaveAs"));
  EXPECT_EQ(asked, QStringList{"1 stats.c"});
  EXPECT_EQ(bytesOf(renamed), code->text().toUtf8());
  EXPECT_EQ(code->filePath().toString(), renamed);
  EXPECT_FALSE(code->isModified());

  // Save Copy As: a copy is written; the editor keeps its file and its
  // unsaved state.
  const QString copy = file("copy of stats.c");
  CodeEdit::setFileChooser([&](bool, const QString &, QWidget *) { return copy; });
  typeAtStart(code, "/* copy */\n");
  const QByteArray before = bytesOf(renamed);
  ASSERT_TRUE(runEnabled("FileSaveCopyAs"));
  EXPECT_EQ(bytesOf(copy), code->text().toUtf8());
  EXPECT_EQ(bytesOf(renamed), before);
  EXPECT_EQ(code->filePath().toString(), renamed);
  EXPECT_TRUE(code->isModified());

  // Save and Close: written, and the editor goes.
  QPointer<TolmCodeEdit> closing(code);
  const QString expected = code->text();
  ASSERT_TRUE(runEnabled("FileSaveAndClose"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
  EXPECT_EQ(bytesOf(renamed), expected.toUtf8());
  for (QWidget *editor : window_->editors())
    EXPECT_NE(TolmWindow::editorPath(editor), renamed);
  CodeEdit::setFileChooser(nullptr);
}

TEST_F(FirstRoad, TheExampleOpensWithTheSimulatorsProjectAndF5DebugsWhatF7Built)
{
  // What the simulator runs is active: hello_debugio in DebugIO.
  EXPECT_EQ(window_->activeProjectName(), "hello_debugio");
  EXPECT_EQ(window_->buildConfiguration(), "DebugIO");
  ASSERT_NE(window_->projectCombo(), nullptr);
  EXPECT_EQ(window_->projectCombo()->currentText(), "hello_debugio");
  EXPECT_EQ(window_->configurationCombo()->currentText(), "DebugIO");

  // F7 builds it, F5 debugs that very executable and stops at main.
  const QString elf = ps_->outputFileName(window_->activeProject(), "DebugIO", true);
  EXPECT_TRUE(elf.endsWith("hello_debugio DebugIO/hello_debugio.elf")) << elf.toStdString();
  QTest::keyClick(window_, Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  EXPECT_EQ(lastBuildOutcome(), "Build complete");
  ASSERT_TRUE(QFileInfo::exists(elf));
  QTest::keyClick(window_, Qt::Key_F5);
  ASSERT_TRUE(waitForStop()) << boxes_.join("; ").toStdString();
  EXPECT_EQ(stopFunction(), "main");
  window_->debugStopClicked();
  ASSERT_EQ(window_->state(), TolmWindow::Idle);

  // A project chosen with the keyboard in the tool bar's list is the one
  // the commands use.
  QComboBox *projects = window_->projectCombo();
  projects->setFocus();
  QTest::keyClick(projects, Qt::Key_Up);
  EXPECT_EQ(projects->currentText(), "hello");
  EXPECT_EQ(window_->activeProjectName(), "hello");
  QTest::keyClick(projects, Qt::Key_Down);
  EXPECT_EQ(window_->activeProjectName(), "hello_debugio");
}

TEST_F(FirstRoad, F7OnAProjectExcludedFromTheConfigurationFailsAndF5StartsNoSession)
{
  // The example's hello is left out of the build in DebugIO, the
  // configuration the tool bar shows.
  QComboBox *projects = window_->projectCombo();
  projects->setFocus();
  QTest::keyClick(projects, Qt::Key_Up);
  ASSERT_EQ(window_->activeProjectName(), "hello");
  ASSERT_EQ(window_->configurationCombo()->currentText(), "DebugIO");
  const QString elf = ps_->outputFileName(window_->activeProject(), "DebugIO", true);
  ASSERT_FALSE(elf.isEmpty());
  ASSERT_FALSE(QFileInfo::exists(elf));

  QTest::keyClick(window_, Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  QStringList rows;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    rows << static_cast<BuildLogItem *>(row)->message();
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (BuildLogItem *row : window_->buildLog()->topLevelItems())
    walk(row);
  EXPECT_EQ(lastBuildOutcome(), "Build failed") << rows.join(" | ").toStdString();
  EXPECT_TRUE(rows.contains("Project 'hello' is excluded from build in configuration 'DebugIO'"))
    << rows.join(" | ").toStdString();
  for (const char *success : {"Build up to date", "Build complete"})
    EXPECT_FALSE(rows.contains(success)) << rows.join(" | ").toStdString();
  // No memory summary of a program that is not there.
  EXPECT_FALSE(rows.join(" | ").contains("no such file")) << rows.join(" | ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(elf));

  // F5 says why there is nothing to debug, and no session starts.
  boxes_.clear();
  QTest::keyClick(window_, Qt::Key_F5);
  QApplication::processEvents();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  ASSERT_EQ(boxes_.size(), 1) << boxes_.join("; ").toStdString();
  EXPECT_TRUE(boxes_.first().contains("The project 'hello' is excluded from build in configuration 'DebugIO'"))
    << boxes_.first().toStdString();

  // The configuration that builds it makes the program.
  QComboBox *configurations = window_->configurationCombo();
  configurations->setFocus();
  while (configurations->currentIndex() > configurations->findText("Debug"))
    QTest::keyClick(configurations, Qt::Key_Up);
  ASSERT_EQ(window_->buildConfiguration(), "Debug");
  QTest::keyClick(window_, Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  EXPECT_EQ(lastBuildOutcome(), "Build complete");
  EXPECT_TRUE(QFileInfo::exists(ps_->outputFileName(window_->activeProject(), "Debug", true)));
}

TEST_F(FirstRoad, CloseSolutionClearsTheTargetTheBuildResultAndTheCounterFromTheStatusBar)
{
  auto *build = qobject_cast<TextIconLabel *>(window_->statusItem("Show Build Status"));
  QLabel *target = window_->statusItem("Show Target");
  ASSERT_NE(build, nullptr);
  ASSERT_NE(target, nullptr);
  QLabel *counter = nullptr;
  for (QLabel *label : window_->statusBar()->findChildren<QLabel *>())
    if (actionNamed(label->actions(), "DebugCycleCounterReset"))
      counter = label;
  ASSERT_NE(counter, nullptr);

  // Built, debugged to main and stopped: the fields tell of that session.
  QTest::keyClick(window_, Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  ASSERT_EQ(lastBuildOutcome(), "Build complete");
  EXPECT_EQ(build->cellText(0), " Built OK ");
  QTest::keyClick(window_, Qt::Key_F5);
  ASSERT_TRUE(waitForStop()) << boxes_.join("; ").toStdString();
  window_->debugStopClicked();
  ASSERT_EQ(window_->state(), TolmWindow::Idle);
  const QString connected = target->text().trimmed();
  ASSERT_FALSE(connected.startsWith("Disconnected")) << connected.toStdString();
  ASSERT_TRUE(counter->isVisibleTo(window_->statusBar())) << counter->text().toStdString();
  ASSERT_TRUE(counter->text().contains(QRegularExpression(" [0-9,]+ (Instructions|Cycles) ")))
    << counter->text().toStdString();

  // File > Close Solution: nothing of the closed solution's session stays.
  ASSERT_TRUE(runEnabled("FileCloseSolution"));
  ASSERT_FALSE(window_->isSolutionLoaded());
  EXPECT_TRUE(target->text().trimmed().startsWith("Disconnected")) << target->text().toStdString();
  EXPECT_FALSE(target->text().contains(connected)) << target->text().toStdString();
  EXPECT_FALSE(counter->isVisibleTo(window_->statusBar())) << counter->text().toStdString();
  for (int cell = 0; cell < 3; ++cell) {
    EXPECT_EQ(build->cellText(cell), QString()) << cell;
    EXPECT_TRUE(build->cellPixmap(cell).isNull()) << cell;
  }
}

TEST_F(FirstRoad, TheCaretPositionFieldFollowsTheCurrentEditorsCaret)
{
  QLabel *place = window_->statusItem("Show Caret Pos");
  ASSERT_NE(place, nullptr);
  auto caretText = [](TolmCodeEdit *code) {
    const CodeBufferPosition c = code->document()->caret();
    return QStringLiteral("Ln %1 Col %2").arg(c.line + 1).arg(c.column + 1);
  };
  // The sample's files hold no tabs: the caret's column is the one shown.
  for (const char *name : {"debugio_main.c", "stats.c"})
    ASSERT_FALSE(bytesOf(file(name)).contains('\t')) << name;

  // A file opened from the Project Explorer with a double-click.
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  explorer->showWindow();
  QTreeWidget *tree = explorer->tree();
  tree->expandAll();
  auto openFromExplorer = [&](const char *name) -> TolmCodeEdit * {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      auto *row = dynamic_cast<ProjectItem *>(*it);
      ProjectElement *node = row ? row->element() : nullptr;
      if (!node || !ProjectSystem::isFile(node) || ProjectSystem::nodeName(node) != name ||
          ProjectSystem::nodeName(ProjectSystem::projectOf(node)) != "hello_debugio")
        continue;
      tree->scrollToItem(row);
      QApplication::processEvents();
      const QPoint at = tree->visualItemRect(row).center();
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
      QApplication::processEvents();
      TolmCodeEdit *code = window_->currentCodeEdit(true);
      return code && QFileInfo(code->filePath()).fileName() == name ? code : nullptr;
    }
    return nullptr;
  };
  TolmCodeEdit *stats = openFromExplorer("stats.c");
  ASSERT_NE(stats, nullptr);
  QTest::qWaitFor([stats] { return stats->isVisible(); }, 30000);
  // A click into line 12, column 9 of the text.
  auto cell = [](TolmCodeEdit *edit, int line, int column) {
    return QPoint(edit->gutterWidth() + edit->characterWidth() * (column - edit->leftColumn()) + 1,
                  (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
  };
  // The explorer keeps the focus after its double-click, as under a window
  // manager; the click moves it into the text.
  tree->setFocus();
  QApplication::processEvents();
  QTest::mouseClick(stats, Qt::LeftButton, {}, cell(stats, 11, 8));
  QApplication::processEvents();
  ASSERT_EQ(caretText(stats), "Ln 12 Col 9");
  EXPECT_EQ(place->text(), caretText(stats)) << "after a click";
  // Keys that move the caret.
  const struct
  {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Down, {}}, {Qt::Key_Right, {}}, {Qt::Key_End, {}}, {Qt::Key_Up, {}},
              {Qt::Key_Home, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Home, Qt::ControlModifier}};
  for (const auto &k : keys) {
    const QString before = caretText(stats);
    QTest::keyClick(stats, k.key, k.modifiers);
    QApplication::processEvents();
    EXPECT_EQ(place->text(), caretText(stats)) << "after key " << k.key << " from " << before.toStdString();
  }
  QTest::keyClicks(stats, "/* x */");
  QApplication::processEvents();
  EXPECT_EQ(place->text(), caretText(stats)) << "after typing";

  // Another editor, its caret elsewhere; switching back and forth shows
  // each editor's own place.
  TolmCodeEdit *main = openFromExplorer("debugio_main.c");
  ASSERT_NE(main, nullptr);
  tree->setFocus();
  QApplication::processEvents();
  QTest::mouseClick(main, Qt::LeftButton, {}, cell(main, 3, 2));
  QApplication::processEvents();
  ASSERT_NE(caretText(main), caretText(stats));
  EXPECT_EQ(place->text(), caretText(main)) << "after a click in the second editor";
  for (TolmCodeEdit *expected : {stats, main, stats}) {
    WindowGroup *group = WindowGroup::groupOf(expected);
    ASSERT_NE(group, nullptr);
    TolmToolButton *tab = group->buttonOf(expected);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->isVisible());
    QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
    QApplication::processEvents();
    ASSERT_EQ(window_->currentCodeEdit(true), expected);
    EXPECT_EQ(place->text(), caretText(expected)) << "after the tab of " << expected->windowTitle().toStdString();
  }

  // A build error's double-click moves the caret to the error.
  stats->documentStart();
  QTest::keyClicks(stats, "int broken = undeclared_name;");
  QTest::keyClick(stats, Qt::Key_Return);
  QTest::keyClick(window_->focusWidget(), Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  ASSERT_EQ(lastBuildOutcome(), "Build failed");
  BuildLogItem *error = nullptr;
  QStringList rows;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    auto *item = static_cast<BuildLogItem *>(row);
    rows << QString::number(item->kind()) + ":" + item->message();
    if (!error && item->message().contains("undeclared_name"))
      error = item;
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (BuildLogItem *row : window_->buildLog()->topLevelItems())
    walk(row);
  ASSERT_NE(error, nullptr) << rows.join(" | ").toStdString();
  // The caret away from the error first, in the other editor.
  window_->focusEdit(main);
  QApplication::processEvents();
  QTreeWidget *list = window_->buildLog()->listView();
  list->expandAll();
  list->scrollToItem(error);
  QApplication::processEvents();
  const QPoint at = list->visualItemRect(error).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  ASSERT_EQ(window_->currentCodeEdit(true), stats);
  EXPECT_EQ(stats->document()->caret().line, 0);
  EXPECT_EQ(place->text(), caretText(stats)) << "after the error's double-click";
}

TEST_F(FirstRoad, ABuildSavesTheEditorsFirstAndFailsOnTheirUnsavedError)
{
  TolmCodeEdit *code = openAndFocus("stats.c");
  ASSERT_NE(code, nullptr);
  typeAtStart(code, "int broken = undeclared_name;\n");
  ASSERT_TRUE(code->isModified());
  QTest::keyClick(code, Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  // The file on disk holds what the editor showed, and gcc saw it.
  EXPECT_FALSE(code->isModified());
  EXPECT_TRUE(bytesOf(file("stats.c")).startsWith("int broken = undeclared_name;\n"));
  EXPECT_EQ(lastBuildOutcome(), "Build failed");
  QProcess gcc;
  gcc.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-fsyntax-only", file("stats.c")});
  ASSERT_TRUE(gcc.waitForFinished(60000));
  EXPECT_NE(gcc.exitCode(), 0) << "gcc takes the planted error as an error";
}

TEST_F(FirstRoad, DropDownListsOpenAsWideAsTheirEntries)
{
  auto expectWide = [](QComboBox *combo, const char *what) {
    ASSERT_NE(combo, nullptr) << what;
    ASSERT_GT(combo->count(), 0) << what;
    combo->showPopup();
    QApplication::processEvents();
    QWidget *popup = combo->view()->window();
    ASSERT_TRUE(popup->isVisible()) << what;
    // Every entry's text fits, and the list is no narrower than the box.
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
      widest = qMax(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(i)));
    EXPECT_GE(popup->width(), widest) << what;
    EXPECT_GE(popup->width(), combo->width()) << what;
    // Over the box's columns, not at the screen's corner.
    const int left = combo->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_LT(popup->geometry().left(), left + combo->width()) << what;
    EXPECT_GT(popup->geometry().right(), left) << what;
    combo->hidePopup();
    QApplication::processEvents();
  };
  expectWide(window_->projectCombo(), "active project");
  expectWide(window_->configurationCombo(), "build configuration");
  // Find in Files' "Search In", in the dialog the command opens.
  bool dialogSeen = false;
  QTimer::singleShot(0, window_, [&] {
    auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
    if (dialog) {
      dialogSeen = true;
      expectWide(dialog->contextField(), "Search In");
      dialog->reject();
    }
  });
  command("ToolFindInFiles")->trigger();
  EXPECT_TRUE(dialogSeen);
  // The Find pane's "in:" list.
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  find->showWindow();
  QApplication::processEvents();
  expectWide(find->lookInField(), "in:");
}

// The four search settings of Find in Files are shown both by the dialog
// and by the Find pane: a box ticked in one shows in the other at once, and
// the pane's next search uses it.
TEST_F(FirstRoad, FindInFilesSettingsShowInTheDialogAndThePaneAlike)
{
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  find->showWindow();
  QApplication::processEvents();
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  ASSERT_NE(settings, nullptr);
  const struct
  {
    const char *dialogBox, *paneBox, *key;
    int flag;
  } rows[] = {
    {"Match &case", "Match case", "Find In Files/Match Case", FindParameters::MatchCase},
    {"Match &whole word only", "Whole word", "Find In Files/Match Whole Word", FindParameters::WholeWord},
    {"Regular &expression", "Use regexp", "Find In Files/Use RegExp", FindParameters::RegExp},
    {"Search &dependencies", "Dependencies", "Find In Files/Search Dependencies", FindParameters::Dependencies},
  };
  auto box = [](QWidget *in, const char *text) -> QCheckBox * {
    for (QCheckBox *b : in->findChildren<QCheckBox *>())
      if (b->text() == QLatin1String(text))
        return b;
    return nullptr;
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.key);
    EnvironmentPropertyValue *option = settings->option(QLatin1String(row.key));
    ASSERT_NE(option, nullptr);
    option->setValue(false);
    QCheckBox *pane = box(find, row.paneBox);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->isChecked());
    for (bool on : {true, false}) {
      // Ticked (or cleared) in the dialog that Find in Files opens.
      bool seen = false;
      QTimer::singleShot(0, window_, [&] {
        auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
          return;
        QCheckBox *inDialog = box(dialog, row.dialogBox);
        if (inDialog) {
          seen = true;
          EXPECT_EQ(inDialog->isChecked(), !on);
          inDialog->click();
        }
        dialog->reject();
      });
      command("ToolFindInFiles")->trigger();
      ASSERT_TRUE(seen);
      EXPECT_EQ(option->toBool(), on);
      EXPECT_EQ(pane->isChecked(), on);
      EXPECT_EQ((find->currentRequest().flags & row.flag) != 0, on);
    }
    // Ticked in the pane: the option follows.
    pane->click();
    EXPECT_TRUE(option->toBool());
    pane->click();
    EXPECT_FALSE(option->toBool());
  }
}

TEST_F(FirstRoad, FindInFilesFindsInEveryScopeAsGrepDoes)
{
  TolmCodeEdit *code = openAndFocus("stats.c");
  ASSERT_NE(code, nullptr);
  const QString debugio = QStringLiteral(MORVALEN_INSTALL_TREE "/targets/debugio/debugio.c");
  // The .c files of each scope, as hello.kqp and the folder hold them.
  const struct
  {
    const char *scope;
    bool folder;
    QStringList files;
  } rows[] = {
    {"Entire Solution", false, {file("main.c"), file("stats.c"), file("debugio_main.c"), file("debugio_startup.c"), debugio}},
    {"Current Project", false, {file("debugio_main.c"), file("stats.c"), file("debugio_startup.c"), debugio}},
    {"Current Document", false, {file("stats.c")}},
    {"Folder And Sub-folders", true, {file("main.c"), file("stats.c"), file("debugio_main.c"), file("debugio_startup.c")}},
  };
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  for (const auto &row : rows) {
    QTimer::singleShot(0, window_, [&] {
      auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findField()->setEditText("stats_calls");
      dialog->contextField()->setCurrentIndex(dialog->contextField()->findText(row.scope));
      // The folder left empty: the default, the solution's folder.
      dialog->folderField()->setEditText(QString());
      dialog->fileTypesField()->setEditText("*.c");
      dialog->findButton()->click();
    });
    command("ToolFindInFiles")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 60000)) << row.scope;
    QApplication::processEvents();
    const QPair<int, int> expected = grepCounts("stats_calls", row.files);
    ASSERT_GT(expected.first, 0) << row.scope;
    EXPECT_EQ(find->matchingLines(), expected.first) << row.scope;
    EXPECT_EQ(find->filesWithMatches(), expected.second) << row.scope;
  }
}

// A match found in files opens its file at the match: double-clicked,
// Return on its row, the Locate entry of the results' context menu, and F4
// and Shift+F4 from the editor, each against grep's lines.
TEST_F(FirstRoad, FindInFilesMatchesOpenAtTheirLineAndColumn)
{
  TolmCodeEdit *stats = openAndFocus("stats.c");
  ASSERT_NE(stats, nullptr);
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  QTimer::singleShot(0, window_, [&] {
    auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findField()->setEditText("calls");
    dialog->contextField()->setCurrentIndex(dialog->contextField()->findText("Folder And Sub-folders"));
    dialog->folderField()->setEditText(QString());
    dialog->fileTypesField()->setEditText("*.c *.h");
    dialog->findButton()->click();
  });
  command("ToolFindInFiles")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 60000));
  QApplication::processEvents();

  // grep's matching lines (case ignored, as the default options): file,
  // line, and the column of the first match in the line.
  QProcess grep;
  grep.start("grep", {"-r", "-n", "-H", "-i", "-F", "--include=*.c", "--include=*.h", "calls", sample_});
  ASSERT_TRUE(grep.waitForFinished(30000));
  QStringList expected;
  for (const QString &out : QString::fromLocal8Bit(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const QString path = out.section(':', 0, 0), line = out.section(':', 1, 1), text = out.section(':', 2);
    expected << QStringLiteral("%1:%2:%3").arg(QFileInfo(path).canonicalFilePath(), line)
                  .arg(text.indexOf("calls", 0, Qt::CaseInsensitive) + 1);
  }
  expected.sort();
  ASSERT_GE(expected.size(), 4);
  ASSERT_EQ(find->matchingLines(), expected.size());

  // Where the editor in front stands, as file:line:column (from 1).
  auto place = [&]() -> QString {
    TolmCodeEdit *code = window_->currentCodeEdit(true);
    if (!code)
      return QStringLiteral("no editor");
    return QStringLiteral("%1:%2:%3").arg(QFileInfo(code->filePath()).canonicalFilePath())
      .arg(code->document()->caret().line + 1).arg(code->document()->caret().column + 1);
  };
  // The rows of the matches in order, and where grep says each one is.
  QTreeWidget *list = find->resultList();
  QList<QTreeWidgetItem *> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    for (int k = 0; k < list->topLevelItem(i)->childCount(); ++k)
      rows << list->topLevelItem(i)->child(k);
  ASSERT_EQ(rows.size(), expected.size());
  auto grepPlaceOf = [&](QTreeWidgetItem *row) {
    // The row shows the line number first; the file is its group's.
    const QString file = QFileInfo(row->parent()->toolTip(0)).canonicalFilePath();
    const QString line = row->text(0).section(':', 0, 0);
    for (const QString &e : expected)
      if (e.startsWith(file + ":" + line + ":"))
        return e;
    return QStringLiteral("not in grep's lines: ") + row->text(0);
  };

  // F4 and Shift+F4 from the editor step through every match once.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  window_->focusEdit(stats);
  stats->setFocus();
  QApplication::processEvents();
  QStringList stepped;
  for (int i = 0; i < rows.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_F4);
    QApplication::processEvents();
    stepped << place();
  }
  QStringList sorted = stepped;
  sorted.sort();
  EXPECT_EQ(sorted, expected);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_F4);
  QApplication::processEvents();
  EXPECT_EQ(static_cast<TolmStatusBar *>(window_->statusBar())->messageText(), QStringLiteral("No more tags"));
  for (int back : {1, 2}) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_F4,
                    Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(place(), stepped.value(stepped.size() - back)) << "Shift+F4 " << back;
  }

  // A double click on a match of another file than the one in front.
  QTreeWidgetItem *other = nullptr;
  for (QTreeWidgetItem *row : rows)
    if (!grepPlaceOf(row).contains("/stats.c:")) {
      other = row;
      break;
    }
  ASSERT_NE(other, nullptr);
  window_->focusEdit(stats);
  QApplication::processEvents();
  list->scrollToItem(other);
  QApplication::processEvents();
  const QPoint on = list->visualItemRect(other).center();
  // The first click of the two, then the second as a double click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, on);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, on);
  QApplication::processEvents();
  EXPECT_EQ(place(), grepPlaceOf(other));

  // Return on the row with the keyboard focus.
  QTreeWidgetItem *last = rows.last();
  list->setFocus();
  list->setCurrentItem(last);
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(place(), grepPlaceOf(last));

  // The results' own context menu, its Locate entry naming the file and line.
  QTreeWidgetItem *first = rows.first();
  list->scrollToItem(first);
  QString entry;
  QTimer::singleShot(0, window_, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
      return;
    for (QAction *action : menu->actions())
      if (action->data().toInt() == 1) {
        entry = action->text();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    menu->close();
  });
  const QPoint at = list->visualItemRect(first).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &click);
  QApplication::processEvents();
  const QString firstPlace = grepPlaceOf(first);
  EXPECT_EQ(entry, QStringLiteral("&Locate \"%1\", line %2")
                     .arg(QFileInfo(firstPlace.section(':', 0, 0)).fileName(), firstPlace.section(':', 1, 1)));
  EXPECT_EQ(place(), firstPlace);
}

// A second search replaces the first one's rows and counts; Clear in the
// results' context menu leaves the window as before any search, and F4
// then has nothing to step to.  Rows and counts against grep -rn.
TEST_F(FirstRoad, FindInFilesClearAndASecondSearchLeaveNoOldCounts)
{
  TolmCodeEdit *stats = openAndFocus("stats.c");
  ASSERT_NE(stats, nullptr);
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
  ASSERT_NE(find, nullptr);
  TolmLineEdit *refine = find->refineField()->lineEdit();
  ASSERT_NE(refine, nullptr);
  EXPECT_EQ(refine->placeholderText(), QStringLiteral("Search within results"));
  QTreeWidget *list = find->resultList();
  auto search = [&](const char *word) {
    QTimer::singleShot(0, window_, [&] {
      auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findField()->setEditText(word);
      dialog->contextField()->setCurrentIndex(dialog->contextField()->findText("Folder And Sub-folders"));
      dialog->folderField()->setEditText(QString());
      dialog->fileTypesField()->setEditText("*.c *.h");
      dialog->findButton()->click();
    });
    command("ToolFindInFiles")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 60000)) << word;
    QApplication::processEvents();
  };
  // grep's matching lines as canonical file:line, case ignored as the
  // default options.
  auto grepLines = [&](const char *word) {
    QProcess grep;
    grep.start("grep", {"-r", "-n", "-H", "-i", "-F", "--include=*.c", "--include=*.h", word, sample_});
    grep.waitForFinished(30000);
    QStringList lines;
    for (const QString &out : QString::fromLocal8Bit(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      lines << QFileInfo(out.section(':', 0, 0)).canonicalFilePath() + ":" + out.section(':', 1, 1);
    lines.sort();
    return lines;
  };
  // The window's match rows the same way, and its file rows.
  auto shownLines = [&](int *fileRows) {
    QStringList lines;
    *fileRows = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem *top = list->topLevelItem(i);
      if (top->childCount())
        ++*fileRows;
      for (int k = 0; k < top->childCount(); ++k)
        lines << QFileInfo(top->toolTip(0)).canonicalFilePath() + ":" + top->child(k)->text(0).section(':', 0, 0);
    }
    lines.sort();
    return lines;
  };
  auto fileCount = [](const QStringList &lines) {
    QSet<QString> files;
    for (const QString &l : lines)
      files.insert(l.section(':', 0, -2));
    return int(files.size());
  };

  // The second word's matches are a subset of the first's: appended rows or
  // counts would show.
  for (const char *word : {"calls", "stats_calls"}) {
    SCOPED_TRACE(word);
    ASSERT_NO_FATAL_FAILURE(search(word));
    const QStringList expected = grepLines(word);
    ASSERT_GE(expected.size(), 2);
    int fileRows = 0;
    EXPECT_EQ(shownLines(&fileRows), expected);
    EXPECT_EQ(fileRows, fileCount(expected));
    EXPECT_EQ(find->matchingLines(), expected.size());
    EXPECT_EQ(find->filesWithMatches(), fileCount(expected));
    EXPECT_TRUE(refine->placeholderText().startsWith("Search complete ")) << refine->placeholderText().toStdString();
    EXPECT_TRUE(refine->placeholderText().endsWith(
      QStringLiteral(" %1 matches in %2 file").arg(expected.size()).arg(fileCount(expected)) +
      (fileCount(expected) > 1 ? "s" : "")))
      << refine->placeholderText().toStdString();
  }

  // Right-click on a match, Clear.
  ASSERT_GT(list->topLevelItemCount(), 0);
  QTreeWidgetItem *match = list->topLevelItem(0)->child(0);
  ASSERT_NE(match, nullptr);
  list->scrollToItem(match);
  QApplication::processEvents();
  bool chosen = false;
  QTimer::singleShot(0, window_, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
      return;
    for (QAction *action : menu->actions())
      if (action->text() == QLatin1String("Clea&r") && action->isEnabled()) {
        chosen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    menu->close();
  });
  const QPoint at = list->visualItemRect(match).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &click);
  QApplication::processEvents();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(refine->placeholderText(), QStringLiteral("Search within results"));
  EXPECT_EQ(find->matchingLines(), 0);
  EXPECT_EQ(find->filesWithMatches(), 0);
  EXPECT_EQ(find->resultLog()->listView()->emptyText(), QStringLiteral("No results"));

  // F4 from the editor: nothing to step to, and the caret stays.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  window_->focusEdit(stats);
  stats->setFocus();
  QApplication::processEvents();
  auto *status = static_cast<TolmStatusBar *>(window_->statusBar());
  status->removeMessage();
  const auto caret = stats->document()->caret();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_F4);
  QApplication::processEvents();
  EXPECT_EQ(status->messageText(), QStringLiteral("No more tags"));
  EXPECT_EQ(window_->currentCodeEdit(true), stats);
  EXPECT_EQ(stats->document()->caret().line, caret.line);
  EXPECT_EQ(stats->document()->caret().column, caret.column);
}

// The Find pane starts, as the dialog does, at the scope chosen last, also
// in the next session.
TEST_F(FirstRoad, TheFindPaneStartsAtTheScopeChosenLast)
{
  auto lookIn = [] {
    auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
    return find ? find->lookInField()->currentText() : QStringLiteral("no find window");
  };
  EXPECT_EQ(lookIn(), QStringLiteral("Current Project")); // the setting's default
  for (const char *scope : {"Entire Solution", "Current Document"}) {
    QTimer::singleShot(0, window_, [&] {
      auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findField()->setEditText("stats_calls");
      dialog->contextField()->setCurrentIndex(dialog->contextField()->findText(scope));
      dialog->findButton()->click();
    });
    command("ToolFindInFiles")->trigger();
    auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_find_window")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find->isSearching(); }, 60000));
    // The program restarted with the settings kept.
    delete window_;
    window_ = nullptr;
    makeWindow();
    window_->setPerspective("Standard");
    EXPECT_EQ(lookIn(), QString::fromLatin1(scope));
    EXPECT_EQ(settings_->value(settings_->option("Find In Files/Context")), QString::fromLatin1(scope));
    ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  }
}

TEST_F(FirstRoad, MemoryUsageShowsTheBoardsSegmentsOfTheMemoryMap)
{
  // hello (Debug) is linked by the memory map's FLASH and RAM.
  window_->setActiveProjectName("hello");
  window_->setBuildConfiguration("Debug");
  ASSERT_TRUE(window_->build(7, true, false));
  const QString elf = ps_->outputFileName(window_->activeProject(), "Debug", true);
  ASSERT_TRUE(QFileInfo::exists(elf));
  // The build transcript's summary row: a gauge per board segment.
  const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
  ASSERT_FALSE(rows.isEmpty());
  auto *summary = dynamic_cast<MemorySummaryListViewItem *>(rows.last());
  ASSERT_NE(summary, nullptr);
  QStringList names;
  for (const auto &entry : summary->entries()) {
    names << entry.name;
    if (entry.name == "FLASH")
      EXPECT_EQ(entry.capacity, 0x40000u);
    if (entry.name == "RAM")
      EXPECT_EQ(entry.capacity, 0x10000u);
  }
  EXPECT_TRUE(names.contains("FLASH")) << names.join(",").toStdString();
  // The window: FLASH first, its range and free bytes from the map and
  // the section sizes arm-none-eabi-size gives.
  auto *memory = qobject_cast<MemoryUsageWindow *>(GUIBuilder::findObject("$ide_memory_usage_window"));
  ASSERT_NE(memory, nullptr);
  memory->fill();
  ASSERT_GE(memory->listView()->topLevelItemCount(), 2);
  QStringList shown;
  for (int i = 0; i < memory->listView()->topLevelItemCount(); ++i)
    shown << static_cast<MeterListViewItem *>(memory->listView()->topLevelItem(i))->name();
  EXPECT_EQ(shown.mid(0, 2), (QStringList{"FLASH", "RAM"}));
  // FLASH holds the code and constants and the initial values of data
  // (size's text and data).
  const BerkeleySizes sizes = berkeleySizes(elf);
  ASSERT_GT(sizes.data, 0u);
  const quint64 flashUsed = sizes.text + sizes.data;
  for (const auto &entry : summary->entries())
    if (entry.name == "FLASH")
      EXPECT_EQ(entry.used, flashUsed);
  auto *flash = static_cast<MeterListViewItem *>(memory->listView()->topLevelItem(0));
  EXPECT_EQ(flash->rangeText(), "00000000-0003ffff");
  const QString usage = flash->usageText();
  EXPECT_TRUE(usage.contains(" free of ")) << usage.toStdString();
  EXPECT_TRUE(usage.endsWith(MemoryUsageWindow::sizeText(0x40000))) << usage.toStdString();
  EXPECT_TRUE(usage.startsWith(MemoryUsageWindow::sizeText(0x40000 - flashUsed))) << usage.toStdString();
}

// A project made from the installation's template names the files it
// links from the installation as the template does, so that the solution
// still builds when the installation moves; built, it shows the gauges of
// its FLASH and RAM, each section counted where the program headers load
// it: the initial values of data in FLASH as well as the data in RAM.
TEST_F(FirstRoad, ANewProjectFromTheTemplateKeepsItsInstallationPathsAndShowsItsMemory)
{
  const QString solution = newTemplateProject("Blinky");
  ASSERT_FALSE(solution.isEmpty()) << boxes_.join("; ").toStdString();
  ASSERT_TRUE(QFileInfo::exists(solution));
  const QString linked =
    xpathOf(kTemplates, "string(//project[@template_name='Cortex_M_Executable']//file[contains(@name,'debugio.c')]/@name)");
  ASSERT_TRUE(linked.startsWith("$(")) << linked.toStdString();
  EXPECT_EQ(xpathOf(solution, "string(//project[@Name='Blinky']//file[contains(@file_name,'debugio.c')]/@file_name)"),
            linked);

  ASSERT_TRUE(window_->build(7, true, false)) << lastBuildOutcome().toStdString();
  const QString elf = ps_->outputFileName(window_->activeProject(), "Debug", true);
  ASSERT_TRUE(QFileInfo::exists(elf));
  const BerkeleySizes size = berkeleySizes(elf);
  ASSERT_GT(size.text, 0u);
  ASSERT_GT(size.data, 0u) << "the program has initial values of data";
  // The summary row of the transcript.
  const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
  ASSERT_FALSE(rows.isEmpty());
  auto *summary = dynamic_cast<MemorySummaryListViewItem *>(rows.last());
  ASSERT_NE(summary, nullptr);
  QMap<QString, quint64> summed;
  for (const auto &entry : summary->entries())
    summed.insert(entry.name, entry.used);
  EXPECT_EQ(summed.keys(), (QStringList{"FLASH", "RAM"}));
  EXPECT_EQ(summed.value("FLASH"), size.text + size.data);
  EXPECT_EQ(summed.value("RAM"), size.data + size.bss);
  // The window: the used bytes in the usage text, .data under FLASH at the
  // address its program header loads it and under RAM where it runs.
  auto *memory = qobject_cast<MemoryUsageWindow *>(GUIBuilder::findObject("$ide_memory_usage_window"));
  ASSERT_NE(memory, nullptr);
  memory->fill();
  EXPECT_NE(memory->listView()->emptyText(), QString());
  MeterListViewItem *flash = meterRow(memory->listView(), "FLASH");
  MeterListViewItem *ram = meterRow(memory->listView(), "RAM");
  ASSERT_NE(flash, nullptr);
  ASSERT_NE(ram, nullptr);
  EXPECT_EQ(flash->rangeText(), "00000000-0003ffff");
  EXPECT_TRUE(flash->usageText().startsWith(MemoryUsageWindow::sizeText(0x40000 - size.text - size.data)))
    << flash->usageText().toStdString();
  EXPECT_TRUE(ram->usageText().startsWith(MemoryUsageWindow::sizeText(0x10000 - size.data - size.bss)))
    << ram->usageText().toStdString();
  const qint64 runAt = sectionAddress(elf, ".data");
  const qint64 loadAt = loadAddressOf(elf, quint64(runAt));
  ASSERT_GE(runAt, 0);
  ASSERT_GE(loadAt, 0);
  ASSERT_NE(runAt, loadAt);
  MeterListViewItem *image = meterRow(memory->listView(), ".data", flash);
  MeterListViewItem *data = meterRow(memory->listView(), ".data", ram);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(image->rangeText().startsWith(QString::asprintf("%08llx-", loadAt))) << image->rangeText().toStdString();
  EXPECT_TRUE(data->rangeText().startsWith(QString::asprintf("%08llx-", runAt))) << data->rangeText().toStdString();
}

// File > Import uVision/EWARM Project... closes the loaded solution only
// once a project to import is chosen: cancelling its file dialog leaves the
// title, the explorer and the solution as they were; a chosen project
// closes the solution (its save question answered) before the import.
TEST_F(FirstRoad, TheImportCommandClosesTheSolutionOnlyOnceAProjectIsChosen)
{
  const QString title = window_->windowTitle();
  ASSERT_TRUE(title.contains("hello")) << title.toStdString();
  ProjectElement *hello = ProjectSystem::findProject(ps_->solution(), "hello");
  ASSERT_NE(ProjectWindow::instance()->itemOf(hello), nullptr);
  struct Case
  {
    const char *what;
    QString chosen;
  } cases[] = {{"cancelled", QString()}, {"a missing project chosen", root_.filePath("none/missing.uvprojx")}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int loadedWhenChoosing = -1;
    setImportProjectFileChooser([&] {
      loadedWhenChoosing = window_->isSolutionLoaded();
      return c.chosen;
    });
    boxes_.clear();
    trigger("FileImportProject");
    setImportProjectFileChooser(nullptr);
    EXPECT_EQ(loadedWhenChoosing, 1);
    if (c.chosen.isEmpty()) {
      EXPECT_TRUE(window_->isSolutionLoaded());
      EXPECT_EQ(window_->windowTitle(), title);
      EXPECT_EQ(ps_->solution() ? ProjectSystem::nodeName(ps_->solution()) : QString(), "hello");
      EXPECT_NE(ProjectWindow::instance()->itemOf(ProjectSystem::findProject(ps_->solution(), "hello")), nullptr);
      EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
    } else {
      // The choice closed the solution after its save question; the
      // import's error names the file.
      EXPECT_FALSE(window_->isSolutionLoaded());
      ASSERT_EQ(boxes_.size(), 2) << boxes_.join("; ").toStdString();
      EXPECT_TRUE(boxes_[0].contains("save the changes")) << boxes_[0].toStdString();
      EXPECT_TRUE(boxes_[1].contains(c.chosen)) << boxes_[1].toStdString();
    }
  }
}

// Build > Clean Project removes what the build made, and the status bar's
// build field no longer says the build is OK.
TEST_F(FirstRoad, CleanTakesTheBuildResultFromTheStatusBar)
{
  auto *build = qobject_cast<TextIconLabel *>(window_->statusItem("Show Build Status"));
  ASSERT_NE(build, nullptr);
  window_->setActiveProjectName("hello");
  window_->setBuildConfiguration("Debug");
  const QString elf = ps_->outputFileName(window_->activeProject(), "Debug", true);
  ASSERT_TRUE(runEnabled("BuildBuildProject"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  ASSERT_EQ(lastBuildOutcome(), "Build complete");
  ASSERT_TRUE(QFileInfo::exists(elf));
  ASSERT_EQ(build->cellText(0), " Built OK ");
  ASSERT_TRUE(runEnabled("BuildCleanProject"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  EXPECT_FALSE(QFileInfo::exists(elf));
  for (int cell = 0; cell < 3; ++cell) {
    EXPECT_EQ(build->cellText(cell), QString()) << cell;
    EXPECT_TRUE(build->cellPixmap(cell).isNull()) << cell;
  }
}

// File > Read Only on a code editor's file: enabled for a file on disk; a
// file its owner may write loses every write permission, one it may not
// gets the owner's (the modes as chmod sets them and stat reads them).
TEST_F(FirstRoad, ReadOnlyTogglesTheWritePermissionOfTheCodeEditorsFile)
{
  TolmCodeEdit *code = openAndFocus("stats.c");
  ASSERT_NE(code, nullptr);
  const QString path = file("stats.c");
  const struct
  {
    const char *before, *after;
  } cases[] = {{"644", "-r--r--r--"}, {"444", "-rw-r--r--"}, {"664", "-r--r--r--"}, {"400", "-rw-------"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    ASSERT_EQ(QProcess::execute("chmod", {c.before, path}), 0);
    window_->focusEdit(code);
    code->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(runEnabled("EditToggleReadOnly"));
    EXPECT_EQ(toolOutput("stat", {"-c", "%A", path}), QString::fromLatin1(c.after));
  }
  // The file keeps its text.
  EXPECT_EQ(bytesOf(path), bytesOf(QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello/stats.c")));
}

TEST_F(FirstRoad, EditorsOpenedDuringTheSessionAreNamedOnTheirTabs)
{
  TolmCodeEdit *stats = openAndFocus("stats.c");
  TolmCodeEdit *main = openAndFocus("main.c");
  ASSERT_NE(stats, nullptr);
  ASSERT_NE(main, nullptr);
  QApplication::processEvents();
  for (TolmCodeEdit *code : {stats, main}) {
    WindowGroup *group = nullptr;
    for (QWidget *w = code->parentWidget(); w && !group; w = w->parentWidget())
      group = qobject_cast<WindowGroup *>(w);
    ASSERT_NE(group, nullptr);
    // The tab that stands for the editor shows the file's name.
    bool named = false;
    for (TolmToolButton *button : group->findChildren<TolmToolButton *>())
      if (button->isVisible() && button->text() == QFileInfo(code->filePath().toString()).fileName() &&
          button->toolButtonStyle() != Qt::ToolButtonIconOnly && button->width() > button->fontMetrics().horizontalAdvance(button->text()))
        named = true;
    EXPECT_TRUE(named) << code->filePath().toString().toStdString();
  }
  EXPECT_TRUE(window_->grab().save(screensDirectory() + "/everyday_road_editor_tabs.png"));
}

TEST_F(FirstRoad, AStopAtASemihostingCallSaysSoAndGoingOnStaysThere)
{
  // hello (Debug) writes through semihosting, which the simulator does not
  // serve.
  window_->setActiveProjectName("hello");
  window_->setBuildConfiguration("Debug");
  ASSERT_EQ(window_->activeProjectName(), "hello");
  ASSERT_TRUE(window_->build(7, false, false));
  QTest::keyClick(window_, Qt::Key_F5);
  ASSERT_TRUE(waitForStop()) << boxes_.join("; ").toStdString();
  // objdump's instruction at the stop's pc.
  const QString elf = ps_->outputFileName(window_->activeProject(), "Debug", true);
  const auto stopPC = [this] {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    QString f, r, source;
    int line = 0;
    uint32_t at = 0, sp = 0;
    if (d && d->frameCount() > 0)
      d->describeFrame(d->frame(0), f, r, source, line, at, sp);
    return at;
  };
  const auto instructionAt = [&elf](uint32_t at) {
    QProcess objdump;
    objdump.start("arm-none-eabi-objdump", {"-d", QStringLiteral("--start-address=0x%1").arg(at, 0, 16),
                                            QStringLiteral("--stop-address=0x%1").arg(at + 2, 0, 16), elf});
    objdump.waitForFinished(30000);
    return QString::fromLocal8Bit(objdump.readAllStandardOutput());
  };
  // On from main until the program stops in its output routine: at the
  // semihosting call (objdump: bkpt 0x00ab), and the window says why.
  for (int i = 0; i < 4 && !instructionAt(stopPC()).contains("bkpt\t0x00ab"); ++i) {
    QTest::keyClick(window_, Qt::Key_F5);
    ASSERT_TRUE(waitForStop()) << "continue " << i;
  }
  const uint32_t at = stopPC();
  ASSERT_TRUE(instructionAt(at).contains("bkpt\t0x00ab")) << instructionAt(at).toStdString();
  // In write_text, as nm places it.
  QProcess nm;
  nm.start("arm-none-eabi-nm", {elf});
  ASSERT_TRUE(nm.waitForFinished(30000));
  uint32_t writeText = 0;
  for (const QString &line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n'))
    if (line.endsWith(" write_text"))
      writeText = line.section(' ', 0, 0).toUInt(nullptr, 16) & ~1u;
  ASSERT_NE(writeText, 0u);
  EXPECT_GE(at, writeText);
  EXPECT_LT(at, writeText + 64);
  EXPECT_TRUE(window_->statusBar()->currentMessage().contains("semihosting")) << window_->statusBar()->currentMessage().toStdString();
  // F5 again: no "Running" in place; the program is stopped at the same
  // call, and says so again.
  window_->statusBar()->clearMessage();
  QTest::keyClick(window_, Qt::Key_F5);
  EXPECT_TRUE(QTest::qWaitFor(
    [this] {
      return window_->state() == TolmWindow::Stopped &&
             window_->statusBar()->currentMessage().contains("semihosting");
    },
    30000))
    << "state " << window_->state() << ": " << window_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(stopPC(), at);
  window_->debugStopClicked();
}

TEST_F(FirstRoad, TabsInADockGroupDoNotWidenTheMainWindow)
{
  QApplication::processEvents();
  const int before = window_->minimumSizeHint().width();
  WindowGroup *group = WindowGroup::group("DockRightTop");
  ASSERT_NE(group, nullptr);
  int added = 0;
  for (TolmDockWindow *dock : WindowGroup::dockWindows())
    if (added < 12 && WindowGroup::groupOf(dock) != group) {
      group->addWindow(dock, WindowGroup::Shown);
      ++added;
    }
  QApplication::processEvents();
  ASSERT_GE(group->windowCount(), 12);
  // The window's least width stays as it was and within a laptop's screen.
  EXPECT_LE(window_->minimumSizeHint().width(), before + 4);
  EXPECT_LE(window_->minimumSizeHint().width(), 1280);
  // Switching tabs keeps the group's width; the current tab is in view
  // whole and the row never starts with a cut tab.
  QWidget *row = group->findChild<QWidget *>("DockHeadingButtons");
  ASSERT_NE(row, nullptr);
  const int width = group->width();
  for (QWidget *w : group->shownWindows()) {
    group->setWindowState(w, WindowGroup::Current);
    QApplication::processEvents();
    EXPECT_EQ(group->width(), width) << w->objectName().toStdString();
    const QRect current(group->buttonOf(w)->mapTo(row, QPoint(0, 0)), group->buttonOf(w)->size());
    EXPECT_TRUE(row->rect().contains(current)) << w->objectName().toStdString();
    for (QWidget *other : group->shownWindows()) {
      const int x = group->buttonOf(other)->mapTo(row, QPoint(0, 0)).x();
      EXPECT_FALSE(x < 0 && x + group->buttonOf(other)->width() > 0)
        << other->windowTitle().toStdString() << " cut at " << x << " with " << w->windowTitle().toStdString()
        << " current";
    }
  }
  EXPECT_TRUE(window_->grab().save(screensDirectory() + "/everyday_road_many_tabs.png"));
}

TEST_F(FirstRoad, BuildActiveProjectChosenWithTheKeyboardTakesEffect)
{
  window_->setActiveProjectName("hello");
  ASSERT_EQ(window_->activeProjectName(), "hello");
  auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject("ActiveProjectMenu"));
  ASSERT_NE(menu, nullptr);
  menu->popup(window_->mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
  QApplication::processEvents();
  // The user types part of the name and takes the match with Return; the
  // keys go where the window system sends them while a menu is open: the
  // menu's focus widget, else the menu.
  const auto receiver = [menu]() -> QWidget * { return menu->focusWidget() ? menu->focusWidget() : menu; };
  QTest::keyClicks(receiver(), "debugio");
  QApplication::processEvents();
  QTest::keyClick(receiver(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(window_->activeProjectName(), "hello_debugio");
  EXPECT_EQ(window_->projectCombo()->currentText(), "hello_debugio");
}

namespace {

QString readelfEntry(const QString &elf)
{
  QProcess p;
  p.start("arm-none-eabi-readelf", {"-h", elf});
  p.waitForFinished(60000);
  const QRegularExpressionMatch m =
    QRegularExpression("Entry point address:\\s+(0x[0-9a-f]+)").match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1) : QString();
}

// The symbol's address as nm prints it, Thumb bit set for a function as
// the ELF header's entry has it.
QString nmAddress(const QString &elf, const QString &symbol)
{
  QProcess p;
  p.start("arm-none-eabi-nm", {elf});
  p.waitForFinished(60000);
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.section(' ', 2) == symbol)
      return "0x" + QString::number(line.section(' ', 0, 0).toUInt(nullptr, 16) | 1, 16);
  return QString();
}

} // namespace

TEST_F(FirstRoad, ExportBuildOfTheSelectedRowIsAScriptThatBuildsWhatTheBuildCommandBuilds)
{
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  ProjectElement *project = ProjectSystem::findProject(ps_->solution(), "hello_debugio");
  ASSERT_NE(project, nullptr);
  const QString elf = ps_->outputFileName(project, "DebugIO", true);
  // The user clicks the project's row, then Build > Export Build.
  ProjectItem *row = ProjectSystem::nodeItem(project);
  ASSERT_NE(row, nullptr);
  QTreeWidget *tree = explorer->tree();
  tree->scrollToItem(row);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
  QApplication::processEvents();
  ASSERT_EQ(explorer->currentElement(), project);
  const int before = int(window_->editors().size());
  ASSERT_TRUE(runEnabled("ExportBuildSelection"));
  ASSERT_EQ(int(window_->editors().size()), before + 1) << "no document opened";
  auto *document = qobject_cast<TolmCodeEdit *>(window_->editors().last());
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(document->windowTitle().startsWith("File")) << document->windowTitle().toStdString();
  const QString text = document->document()->text();
  EXPECT_FALSE(QFileInfo::exists(elf)) << "exporting ran the build";
  // Every source of the project is compiled by the script, with the
  // installation's tools named in full.
  for (const char *source : {"debugio_main.c", "stats.c", "debugio_startup.c"})
    EXPECT_TRUE(text.contains(QString("/%1'").arg(source))) << source << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("$(TolmDir)")) << text.toStdString();

  // The script, run by the shell, makes the executable.
  QFile script(root_.filePath("exported build.sh"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("set -e\n" + text.toUtf8() + "\n");
  script.close();
  QProcess sh;
  sh.setProcessChannelMode(QProcess::MergedChannels);
  sh.start("sh", {script.fileName()});
  ASSERT_TRUE(sh.waitForFinished(120000));
  ASSERT_EQ(sh.exitCode(), 0) << sh.readAll().toStdString() << "\n" << text.toStdString();
  ASSERT_TRUE(QFileInfo::exists(elf));
  const QString entry = readelfEntry(elf);
  EXPECT_FALSE(entry.isEmpty());
  EXPECT_EQ(entry, nmAddress(elf, "reset_handler"));
  const QByteArray exported = bytesOf(elf);

  // The IDE's own build of that row makes the same bytes.
  ASSERT_TRUE(QFile::remove(elf));
  ASSERT_TRUE(runEnabled("BuildBuildSelection"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 120000));
  EXPECT_EQ(lastBuildOutcome(), "Build complete");
  EXPECT_EQ(bytesOf(elf), exported);
}

TEST_F(FirstRoad, SwitchingTabsOfADockGroupKeepsItsGeometry)
{
  QApplication::processEvents();
  WindowGroup *group = WindowGroup::group("DockRightTop");
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->isVisible());
  const int width = group->width();
  // Windows of every size: some ask for less than the group has, some for
  // more (the watch, registers and memory windows want more room than a
  // side dock of a 1280 pixel window gives).
  QList<TolmDockWindow *> wider, narrower;
  for (TolmDockWindow *dock : WindowGroup::dockWindows()) {
    const int wants = dock->minimumSizeHint().width();
    const bool another = std::none_of(wider.begin(), wider.end(), [dock](TolmDockWindow *w) {
      return w->objectName() == dock->objectName();
    });
    if (wants > width + 20 && wider.size() < 4 && another)
      wider << dock;
    else if (wants < width - 20 && dock->sizeHint().width() != width && narrower.size() < 4)
      narrower << dock;
  }
  // Tool strips no longer widen their windows (they are cut off at the
  // window's edge): windows whose own content asks for more room stand in.
  for (TolmDockWindow *dock : WindowGroup::dockWindows()) {
    const bool another = std::none_of(wider.begin(), wider.end(), [dock](TolmDockWindow *w) {
      return w->objectName() == dock->objectName();
    });
    if (wider.size() < 2 && another && !narrower.contains(dock)) {
      dock->setMinimumWidth(width + 100);
      wider << dock;
    }
  }
  ASSERT_GE(wider.size(), 2);
  ASSERT_GE(narrower.size(), 2);
  QList<TolmDockWindow *> docks;
  for (int i = 0; i < 4; ++i)
    docks << narrower.value(i) << wider.value(i);
  docks.removeAll(nullptr);
  for (TolmDockWindow *dock : docks)
    group->addWindow(dock, WindowGroup::Shown);
  QApplication::processEvents();
  // Where the group and the editing area are, in the main window.
  const auto placeOf = [this](QWidget *w) { return QRect(w->mapTo(window_, QPoint(0, 0)), w->size()); };
  const QRect before = placeOf(group);
  const QRect editing = placeOf(window_->editGroup());
  // The user clicks the tabs in turn, twice round.
  for (int round = 0; round < 2; ++round)
    for (TolmDockWindow *dock : docks) {
      SCOPED_TRACE(dock->windowTitle().toStdString());
      TolmToolButton *tab = group->buttonOf(dock);
      ASSERT_NE(tab, nullptr);
      QTest::mouseClick(tab, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_EQ(group->currentWindow(), dock);
      EXPECT_EQ(placeOf(group), before) << dock->minimumSizeHint().width() << " wide at least";
      EXPECT_EQ(placeOf(window_->editGroup()), editing);
      // The window shown fills the group's width.
      EXPECT_GE(dock->width(), before.width() - 8);
    }
  EXPECT_TRUE(window_->grab().save(screensDirectory() + "/dock_group_tab_switch.png"));
}
