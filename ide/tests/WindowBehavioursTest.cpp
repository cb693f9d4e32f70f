// Behaviours of the debugger, target and workspace windows as the main
// window reaches them: the scripts' Debug object against the stopped
// program (values as gdb-multiarch reads them), the watch windows following
// edits and their session element, the load address asked for a raw
// binary by the Targets window, the programming and upload values kept in
// the session, and the file-type icons of the quick-open popup.
#include "ARMSarnelEnvironmentSettings.h"
#include "BookmarkDrag.h"
#include "BreakpointList.h"
#include "BuildLog.h"
#include "BreakpointWindow.h"
#include "FileTypes.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "LoadAddressDialog.h"
#include "MemoryWindow.h"
#include "MemoryWindowView.h"
#include "PathDisplay.h"
#include "ProjectItem.h"
#include "ProjectWindow.h"
#include "ConfigurationComboBox.h"
#include "PropertiesWindow.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "PropertyValue.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "QuickOpenDialog.h"
#include "SourceNavigatorWindow.h"
#include "ClangInterface.h"
#include "ReferencesWindow.h"
#include "SourceNavigatorModel.h"
#include "TolmListView.h"
#include "SystemMacros.h"
#include "TargetDefinitionList.h"
#include "TargetInterface.h"
#include "TargetWindow.h"
#include "ConnectionSelector.h"
#include "TolmListBox.h"
#include "TolmCodeEdit.h"
#include "TolmDebugSession.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"
#include "TolmScriptSystem.h"
#include "TolmScrollBar.h"
#include "TolmWindow.h"
#include "VariableViewItem.h"
#include "VirtualStore.h"
#include "WatchVariableView.h"
#include "WatchWindow.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMimeData>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QWheelEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// What gdb-multiarch prints for an expression of the program's initial
// data ("$1 = 5" gives "5").
QString gdbValue(const QString &elf, const QString &expression)
{
  QProcess gdb;
  gdb.setProcessChannelMode(QProcess::MergedChannels);
  gdb.start("gdb-multiarch", {"-batch", "-nx", "-ex", "print " + expression, elf});
  gdb.waitForFinished(60000);
  const QString out = QString::fromUtf8(gdb.readAll());
  const QRegularExpressionMatch m = QRegularExpression("\\$1 = (.*)").match(out);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

class WindowBehaviours : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // Boxes are answered No (no comparison window after a failed verify);
    // each is recorded as "title: text".
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(
      boxes_, ": ", [this] { return answers_.isEmpty() ? int(TolmDialog::No) : answers_.takeFirst(); })));
    makeWindow();
  }

  void TearDown() override
  {
    LoadAddressDialog::setRunner(nullptr);
    tearDownIde();
  }

  void open() { IdeTestFixture::open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO"); }

  // The script's value as the IDE's script system gives it.
  QString script(const QString &source)
  {
    const QStringList out = window_->scriptSystem()->evaluate(source, false, QStringLiteral("test.js"));
    return out.isEmpty() ? QStringLiteral("<none>") : out.last();
  }

  TolmCodeEdit *editorOf(const QString &name)
  {
    for (TolmCodeEdit *code : window_->findChildren<TolmCodeEdit *>())
      if (QFileInfo(code->filePath()).fileName() == name)
        return code;
    return nullptr;
  }

  TargetWindow *targets() { return qobject_cast<TargetWindow *>(window_->dockWindow("TargetWindow")); }

  void connectSimulator()
  {
    TargetWindow *list = targets();
    ASSERT_NE(list, nullptr);
    TargetInterface *simulator = list->findTargetByName("ARM Simulator");
    ASSERT_NE(simulator, nullptr);
    list->listView()->setCurrentItem(list->itemOf(simulator));
    list->itemOf(simulator)->setSelected(true);
    list->connectTargetInterfaceByIndex(list->targets().rowOf(simulator));
    ASSERT_TRUE(window_->isTargetConnected()) << boxes_.join("; ").toStdString() << list->lastError().toStdString();
  }

  QStringList boxes_;
  QList<int> answers_;
};

TEST_F(WindowBehaviours, TheScriptsDebugObjectEvaluatesInTheStoppedProgram)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty() ||
      QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc or gdb-multiarch not found";
  open();
  ASSERT_FALSE(HasFatalFailure());
  // Not listed among the global object's properties; its methods' lengths
  // are the table's, not their parameters'.
  EXPECT_EQ(script("var s = ''; for (var k in this) s += k + ','; s.indexOf('Debug')"), "-1");
  EXPECT_EQ(script("typeof Debug.evaluate"), "function");
  EXPECT_EQ(script("Debug.evaluate.length + ',' + Debug.print.length"), "1,1");
  // Nothing is debugged: no value.
  EXPECT_EQ(script("String(Debug.evaluate('weights[3]'))"), "undefined");

  // Without optimisation the array stays in the program's data.
  ProjectSystem::instance()->setLocalValue(project_, "gcc_optimization_level", "DebugIO", "None");
  ASSERT_TRUE(window_->build(7, false, false));
  ASSERT_TRUE(QFileInfo::exists(elf_)) << elf_.toStdString();
  // The file's own static array, named as gdb names it without a frame.
  const QString expected = gdbValue(elf_, "'stats.c'::weights[3]");
  ASSERT_FALSE(expected.isEmpty()) << toolOutput("gdb-multiarch", {"-batch", "-nx", "-ex", "print 'stats.c'::weights[3]", elf_}).toStdString();
  const QString stats = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  window_->breakpointWindow()->model()->setBreakpoint(Path(stats), 27, BreakpointEnabled);
  auto *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->isEnabled());
  start->trigger();
  ASSERT_TRUE(waitForStop()) << window_->statusBar()->currentMessage().toStdString();
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  ASSERT_EQ(QFileInfo(window_->stopFile()).fileName() + ":" + QString::number(window_->stopLine()), "stats.c:27");

  EXPECT_EQ(script("String(Debug.evaluate('weights[3]'))"), expected);
  EXPECT_EQ(script("Debug.evaluate('weights[1] + weights[4]')"),
            gdbValue(elf_, "'stats.c'::weights[1] + 'stats.c'::weights[4]"));
  // A bad expression or an unknown name: no value, no script error.
  boxes_.clear();
  EXPECT_EQ(script("String(Debug.evaluate('weights[['))"), "undefined");
  EXPECT_EQ(script("String(Debug.evaluate('no_such_symbol'))"), "undefined");
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
  // The IDE carries out evaluate alone.
  EXPECT_EQ(script("var r; try { Debug.go(); r = 'went'; } catch (e) { r = e.name + ': ' + e.message; } r"),
            "Error: Not supported");
  EXPECT_EQ(window_->state(), TolmWindow::Stopped);
  window_->debugStopClicked();
  EXPECT_EQ(script("String(Debug.evaluate('weights[3]'))"), "undefined");
}

TEST_F(WindowBehaviours, WatchesFollowTheEditorsLinesAndRefuseAnExpressionWatchedTwice)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  auto *watch = qobject_cast<WatchWindow *>(window_->dockWindow("Watch1"));
  ASSERT_NE(watch, nullptr);
  const QString stats = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  const QString main = QFileInfo(sample_ + "/main.c").absoluteFilePath();
  watch->addWatch(stats, 27, "sum", "sum");
  watch->addWatch(stats, 12, "count", "count");
  watch->addWatch(main, 27, "argc", "argc");
  auto row = [watch](const QString &name) -> VariableViewItem * {
    for (VariableViewItem *r : watch->watchView()->topLevelRows())
      if (r->text(0) == name)
        return r;
    return nullptr;
  };
  ASSERT_NE(row("sum"), nullptr);
  ASSERT_NE(row("count"), nullptr);
  ASSERT_NE(row("argc"), nullptr);
  BreakpointEntry *breakpoint = window_->breakpointWindow()->model()->setBreakpoint(Path(stats), 27, BreakpointEnabled);
  ASSERT_NE(breakpoint, nullptr);

  // Three lines typed in the editor above line 27 (after line 20).
  window_->openFile(Path(stats));
  TolmCodeEdit *code = editorOf("stats.c");
  ASSERT_NE(code, nullptr);
  code->document()->setCaret(20, 0);
  code->document()->typeText("\n\n\n");
  // The watch moves with the breakpoint of its line; one before the edit
  // and one of another file stay.
  EXPECT_EQ(window_->breakpointWindow()->model()->findEntry(Path(stats), 30), breakpoint);
  EXPECT_EQ(row("sum")->lineContext, 30);
  EXPECT_EQ(row("count")->lineContext, 12);
  EXPECT_EQ(row("argc")->lineContext, 27);
  // Deleting the lines that hold a watch marks it for removal.
  watch->editorLinesChanged(stats, 29, -2);
  EXPECT_EQ(row("sum")->state, VariableViewItem::Stale);

  // Typing an expression that another row watches: that row is selected,
  // the edited row gets back the name it had, the status bar says why.
  VariableViewItem *argc = row("argc");
  VariableViewItem *count = row("count");
  watch->clickedItem(argc, 0);
  argc->setText(0, "count");
  EXPECT_EQ(argc->text(0), "argc");
  EXPECT_EQ(watch->watchView()->currentItem(), count);
  EXPECT_EQ(window_->statusBar()->currentMessage(), "'count' already watched");
  // The empty row stays last and alone.
  const QList<VariableViewItem *> rows = watch->watchView()->topLevelRows();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_TRUE(rows.last()->text(0).isEmpty());
  int empty = 0;
  for (VariableViewItem *r : rows)
    empty += r->text(0).isEmpty();
  EXPECT_EQ(empty, 1);
}

TEST_F(WindowBehaviours, TheWatchSessionElementRestoresDefaultsAsWritten)
{
  auto *watch = qobject_cast<WatchWindow *>(window_->dockWindow("Watch2"));
  ASSERT_NE(watch, nullptr);
  ASSERT_NE(watch->frequencyCombo(), nullptr);
  struct Case
  {
    const char *element;
    int radix;      // of the first watch
    QString update; // the combo's entry afterwards
  } cases[] = {
    {"<Watches update='Two Seconds'><Watchpoint name='a' expression='a' radix='0'/></Watches>", -1, "Two Seconds"},
    {"<Watches update='Never'><Watchpoint name='a' expression='a' radix='16'/></Watches>", 16, "Never"},
    {"<Watches update='Each Second'><Watchpoint name='a' expression='a'/></Watches>", -1, "Each Second"},
    // Without "update" the combo keeps its entry; a watch without a name
    // is skipped.
    {"<Watches><Watchpoint expression='b'/><Watchpoint name='a' expression='a' radix='8'/></Watches>", 8,
     "Each Second"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.element);
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(QString::fromLatin1(c.element))));
    watch->restoreSession(document.documentElement(), root_.path());
    const QList<VariableViewItem *> rows = watch->watchView()->topLevelRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->text(0), "a");
    EXPECT_EQ(rows[0]->radix, c.radix);
    EXPECT_EQ(watch->frequencyCombo()->currentText(), c.update);
  }
}

TEST_F(WindowBehaviours, TheTargetsWindowAsksWhereARawBinaryGoes)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  connectSimulator();
  ASSERT_FALSE(HasFatalFailure());
  TargetWindow *list = targets();
  // 256 bytes no load file places: a raw binary.
  const QString bin = root_.filePath("image.bin");
  {
    QFile file(bin);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
      bytes.append(char(i * 7 + 3));
    file.write(bytes);
  }
  QStringList filters;
  list->setLoadFileChooser([&](const QString &, const QString &filter) {
    filters << filter;
    return bin;
  });
  QStringList asked;
  QStringList answers;
  LoadAddressDialog::setRunner([&](QInputDialog &dialog) {
    asked << dialog.windowTitle() + "|" + dialog.labelText();
    if (answers.isEmpty())
      return int(QDialog::Rejected);
    dialog.setTextValue(answers.takeFirst());
    return int(QDialog::Accepted);
  });
  const int binary = 1; // after the ELF format, the raw binary

  // Cancelled: nothing is downloaded and the reason is given.
  list->downloadLoadFile(binary);
  ASSERT_FALSE(filters.isEmpty());
  ASSERT_TRUE(filters[0].contains("*.bin")) << filters[0].toStdString();
  EXPECT_EQ(asked, QStringList{"Specify Load Address|Enter program load address:"});
  EXPECT_EQ(list->lastError(), "No load address specified");

  // Placed where the answer says: verifying there finds no errors, one
  // word further finds them; text that is no address is refused by name.
  answers = QStringList{"0x20000100", "0x20000100", "0x20000104", "20k"};
  boxes_.clear();
  asked.clear();
  list->downloadLoadFile(binary);
  list->verifyLoadFile(binary);
  EXPECT_TRUE(boxes_.join("; ").contains("Verifier has found no errors")) << boxes_.join("; ").toStdString();
  boxes_.clear();
  list->verifyLoadFile(binary);
  EXPECT_TRUE(boxes_.join("; ").contains("Do you want to compare the differences?")) << boxes_.join("; ").toStdString();
  list->downloadLoadFile(binary);
  EXPECT_EQ(list->lastError(), "bad load address '20k'");
  EXPECT_EQ(asked.size(), 4);
}

TEST_F(WindowBehaviours, TheProgrammingAndUploadValuesAreKeptInTheSession)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  TargetWindow *list = targets();
  ASSERT_NE(list, nullptr);
  const QStringList program = {"Flash", sample_ + "/out.hex", "Intel Hex", "0x08000000", "4096", "Program"};
  const QStringList upload = {"RAM", sample_ + "/dump.bin", "Binary", "0x20000000", "512"};
  list->setProgramValues(program);
  list->setUploadValues(upload);
  const QString session = sample_ + "/hello.kqs";
  ASSERT_TRUE(window_->writeSessionFile(window_->sessionObjects(), session));
  QFile file(session);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QDomDocument document;
  ASSERT_TRUE(bool(document.setContent(&file)));
  const QDomElement element = document.documentElement().firstChildElement("TargetWindow");
  ASSERT_FALSE(element.isNull()) << document.toString().toStdString();
  EXPECT_EQ(element.attribute("programLoadAddress"), "0x08000000");
  EXPECT_EQ(element.attribute("uploadSize"), "512");

  list->setProgramValues({});
  list->setUploadValues({});
  ASSERT_TRUE(window_->readSessionFile(window_->sessionObjects(), session));
  EXPECT_EQ(list->programValues(), program);
  EXPECT_EQ(list->uploadValues(), upload);
}

TEST_F(WindowBehaviours, TheQuickOpenPopupShowsEachFilesTypeIcon)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1200, 800);
  window_->show();
  QuickOpenDialog *popup = window_->openQuickClicked();
  ASSERT_NE(popup, nullptr);
  const FileType *c = window_->fileTypes().fileType(QStringLiteral("x.c"));
  const FileType *h = window_->fileTypes().fileType(QStringLiteral("x.h"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(c->ownPixmap(), nullptr);
  ASSERT_NE(h->ownPixmap(), nullptr);
  const QImage generic = PathIcons::file()->toImage();
  int typed = 0;
  for (const MatchEntry &entry : popup->store()->entries()) {
    SCOPED_TRACE(entry.text.toStdString());
    const FileType *type = window_->fileTypes().fileType(entry.secondText);
    if (type && type->ownPixmap()) {
      EXPECT_EQ(entry.icon.toImage(), type->ownPixmap()->toImage());
      EXPECT_NE(entry.icon.toImage(), generic);
      ++typed;
    } else {
      EXPECT_EQ(entry.icon.toImage(), generic);
    }
  }
  EXPECT_GE(typed, 2);
  // A C file and a header look different.
  EXPECT_NE(c->ownPixmap()->toImage(), h->ownPixmap()->toImage());
  popup->close();
}

} // namespace

namespace {

TEST_F(WindowBehaviours, TheMemoryViewsGrooveMovesTheStartAddressAPage)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  connectSimulator();
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1200, 800);
  window_->show();
  auto *show = command("ShowMemory1Window");
  ASSERT_NE(show, nullptr);
  show->trigger();
  auto *memory = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory1"));
  ASSERT_NE(memory, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([memory] { return memory->isVisible(); }, 5000));
  memory->resize(600, 300);
  memory->update(0x20001000u);
  QApplication::processEvents();
  MemoryWindowView *view = memory->view();
  auto *bar = view->findChild<TolmScrollBar *>("memory-view-vertical-scroll-bar");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  // The automatic row count leaves the bar no range.
  ASSERT_EQ(bar->minimum(), bar->maximum());
  const int page = view->visibleLines() * view->columns() * view->entrySize();
  ASSERT_GT(page, 0);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() * 3 / 4));
  EXPECT_EQ(memory->address(), 0x20001000u + uint32_t(page));
  // Two clicks, apart so that they are no double click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 4));
  EXPECT_EQ(memory->address(), 0x20001000u);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 4));
  EXPECT_EQ(memory->address(), 0x20001000u - uint32_t(page));
  EXPECT_EQ(memory->addressEdit()->text(), "0x" + QString::number(0x20001000u - uint32_t(page), 16).toUpper());

  // The wheel over the data: a notch is four lines, past either end the
  // start address moves by them.
  const uint32_t before = memory->address();
  const int line = view->columns() * view->entrySize();
  const QPoint over(view->width() / 2, view->height() / 2);
  QWheelEvent up(QPointF(over), QPointF(view->mapToGlobal(over)), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &up);
  EXPECT_EQ(memory->address(), before - uint32_t(4 * line));
  QWheelEvent down(QPointF(over), QPointF(view->mapToGlobal(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &down);
  EXPECT_EQ(memory->address(), before);
}

} // namespace

namespace {

TEST_F(WindowBehaviours, TheReferencesPaneOpensWideEnoughForItsRows)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1280, 800);
  window_->show();
  auto *references = window_->findChild<ReferencesWindow *>();
  ASSERT_NE(references, nullptr);
  const QString stats = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  std::vector<SourceNavigatorModel::Location> places;
  SourceNavigatorModel::Location at;
  at.file = stats;
  at.line = 28;
  at.column = 12;
  places.push_back(at);
  references->showWindow();
  references->showReferences(QStringLiteral("weights"), places);
  QApplication::processEvents();
  ASSERT_TRUE(references->isVisible());
  // A row as the window shows it: the file's group and the source line.
  const QFontMetrics metrics(references->listView()->font());
  const int row = metrics.horizontalAdvance(QStringLiteral("  stats.c(28):   for (unsigned i = 0; i < sizeof weights"));
  EXPECT_GE(references->listView()->viewport()->width(), row) << references->width();
  // The editing area keeps most of the window.
  EXPECT_LT(references->width(), window_->width() / 2);
}

TEST_F(WindowBehaviours, TheReferencesPaneCountsEachFilesReferencesInWords)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1280, 800);
  window_->show();
  auto *references = window_->findChild<ReferencesWindow *>();
  ASSERT_NE(references, nullptr);
  const QString stats = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  // grep's lines with the name, each a place at the name's first column.
  std::vector<SourceNavigatorModel::Location> all;
  for (const QString &line : toolOutput("grep", {"-n", "-w", "weights", stats}).split('\n', Qt::SkipEmptyParts)) {
    SourceNavigatorModel::Location at;
    at.file = stats;
    at.line = line.section(':', 0, 0).toInt() - 1;
    at.column = int(line.section(':', 1).indexOf(QRegularExpression("\\bweights\\b")));
    all.push_back(at);
  }
  ASSERT_GE(all.size(), 2u);
  struct Case
  {
    size_t places;
    QString count;
  } cases[] = {{1, "1 reference"}, {all.size(), QString::number(all.size()) + " references"}};
  references->showWindow();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count.toStdString());
    references->showReferences(QStringLiteral("weights"),
                               std::vector<SourceNavigatorModel::Location>(all.begin(), all.begin() + c.places));
    QApplication::processEvents();
    TolmListView *list = references->listView();
    ASSERT_GE(list->topLevelItemCount(), 1);
    auto *group = static_cast<BuildLogItem *>(list->topLevelItem(0));
    EXPECT_EQ(group->childCount(), int(c.places));
    EXPECT_EQ(group->countText(), c.count);
  }
}

} // namespace

namespace {

TEST_F(WindowBehaviours, TheTargetLabelOffersTheTargetsCommandsAndOpensTheTargetsWindow)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  connectSimulator();
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1200, 800);
  window_->show();
  QLabel *label = window_->statusItem(QStringLiteral("Show Target"));
  ASSERT_NE(label, nullptr);
  TargetWindow *list = targets();
  // What the Targets window's own menu offers for the connected target.
  QStringList expected;
  {
    std::unique_ptr<QMenu> menu(list->buildContextMenu(list->itemOf(window_->targetInterface())));
    for (QAction *action : menu->actions())
      if (!action->isSeparator())
        expected << action->text().remove(QLatin1Char('&'));
  }
  ASSERT_FALSE(expected.isEmpty());
  QStringList shown;
  setStatusMenuRunner([&](QMenu *menu, const QPoint &) {
    for (QAction *action : menu->actions())
      if (!action->isSeparator())
        shown << action->text();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), label->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(label, &event);
  setStatusMenuRunner(nullptr);
  EXPECT_EQ(shown, expected);

  list->hide();
  QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
}

} // namespace

namespace {

TEST_F(WindowBehaviours, AnErrorOfTheBuildLogDragsItsBookmark)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  open();
  ASSERT_FALSE(HasFatalFailure());
  // An undeclared name on line 29 of stats.c, as gcc reports it.
  const QString stats = QFileInfo(sample_ + "/stats.c").absoluteFilePath();
  QFile file(stats);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QList<QByteArray> lines = file.readAll().split('\n');
  file.close();
  ASSERT_GT(lines.size(), 29);
  lines[28] = "    sum += undeclared_weight;";
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(lines.join('\n'));
  file.close();
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start("arm-none-eabi-gcc", {"-fsyntax-only", "-mcpu=cortex-m3", "-mthumb", stats});
  ASSERT_TRUE(check.waitForFinished(60000));
  const QString reference = QString::fromUtf8(check.readAll());
  const QRegularExpressionMatch where = QRegularExpression("stats\\.c:(\\d+):\\d+: error:").match(reference);
  ASSERT_TRUE(where.hasMatch()) << reference.toStdString();

  window_->build(7, false, false);
  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  BuildLogItem *error = nullptr, *plain = nullptr;
  for (QTreeWidgetItemIterator it(log->listView()); *it; ++it)
    if (auto *row = dynamic_cast<BuildLogItem *>(*it)) {
      if (!error && row->bookmark().kind() == Bookmark::Error && row->bookmark().location().endsWith("stats.c"))
        error = row;
      if (!plain && row->bookmark().kind() == Bookmark::Location)
        plain = row;
    }
  ASSERT_NE(error, nullptr);
  std::unique_ptr<QMimeData> data(log->listView()->dragObject(error));
  ASSERT_NE(data, nullptr);
  Bookmark dragged;
  ASSERT_TRUE(data->hasFormat("x-tarvik/tarvik-bookmark-item")) << data->formats().join(", ").toStdString();
  ASSERT_TRUE(BookmarkDrag::decode(data.get(), &dragged));
  EXPECT_EQ(QFileInfo(dragged.location()).canonicalFilePath(), QFileInfo(stats).canonicalFilePath());
  EXPECT_EQ(dragged.line(), where.captured(1).toInt());
  EXPECT_EQ(dragged.kind(), int(Bookmark::Error));
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(QFileInfo(data->urls()[0].toLocalFile()).canonicalFilePath(), QFileInfo(stats).canonicalFilePath());
  // A plain line drags nothing.
  if (plain)
    EXPECT_EQ(std::unique_ptr<QMimeData>(log->listView()->dragObject(plain)), nullptr);
}

} // namespace

namespace {

TEST_F(WindowBehaviours, GoToDefinitionOnAnIncludeLineOpensTheFileTheProjectFinds)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  window_->resize(1200, 800);
  window_->show();
  const QString main = QFileInfo(sample_ + "/debugio_main.c").absoluteFilePath();
  window_->openFile(Path(main));
  TolmCodeEdit *code = editorOf("debugio_main.c");
  ASSERT_NE(code, nullptr);
  int line = -1;
  for (int i = 0; i < code->document()->lineCount(); ++i)
    if (code->document()->buffer().lineText(i).startsWith("#include \"stats.h\""))
      line = i;
  ASSERT_GE(line, 0);
  code->document()->setCaret(line, 3);
  code->goToDefinition();
  EXPECT_TRUE(QTest::qWaitFor([this] { return editorOf("stats.h") != nullptr; }, 10000));
  ASSERT_NE(editorOf("stats.h"), nullptr);
  EXPECT_EQ(QFileInfo(editorOf("stats.h")->filePath()).canonicalFilePath(),
            QFileInfo(sample_ + "/stats.h").canonicalFilePath());

  // A header nobody has: the warning box names it.
  code->document()->setCaret(0, 0);
  code->document()->insertText(code->document()->caret(), QStringLiteral("#include <no_such_board.h>\n"));
  code->document()->setCaret(0, 3);
  boxes_.clear();
  code->goToDefinition();
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0].contains("Can't find the file 'no_such_board.h' for reading in any directory."))
    << boxes_[0].toStdString();
}

} // namespace

namespace {

TEST_F(WindowBehaviours, GoToDefinitionOfAnUnknownNameOffersToIndexTheProject)
{
  // The index in this process, through the libclang the system ships.
  setClangConfiguration(false, defaultLibclangPath());
  window_->resize(1200, 800);
  window_->show();
  open();
  ASSERT_FALSE(HasFatalFailure());
  const QString main = QFileInfo(sample_ + "/main.c").absoluteFilePath();
  window_->openFile(Path(main));
  TolmCodeEdit *code = editorOf("main.c");
  ASSERT_NE(code, nullptr);
  // A name nothing declares.
  const int last = code->document()->lineCount() - 1;
  code->document()->insertText(CodeBufferPosition(last, code->document()->buffer().lineText(last).size()),
                               QStringLiteral("\nint unknown_use(void) { return undeclared_thing; }\n"));
  const int line = code->document()->lineCount() - 2;
  ASSERT_TRUE(code->document()->buffer().lineText(line).contains("undeclared_thing"));
  auto *navigator = window_->findChild<SourceNavigatorWindow *>();
  ASSERT_NE(navigator, nullptr);
  ASSERT_EQ(navigator->state(), SourceNavigatorWindow::NotIndexed);
  navigator->hide();
  code->document()->setCaret(line, int(code->document()->buffer().lineText(line).indexOf("undeclared_thing")) + 3);
  boxes_.clear();
  answers_ = {int(TolmDialog::Yes)};
  code->goToDefinition();
  ASSERT_EQ(boxes_.size(), 1) << window_->statusBar()->currentMessage().toStdString() << " caret "
                              << code->document()->caret().line << ":" << code->document()->caret().column << " "
                              << (clangBridge ? "bridge" : "no bridge");
  EXPECT_TRUE(boxes_[0].contains("Can't find the symbol 'undeclared_thing' do you want to index the project?"))
    << boxes_[0].toStdString();
  // Yes shows the source browser, which indexes the project.
  EXPECT_TRUE(QTest::qWaitFor([navigator] { return navigator->isVisible(); }, 5000));
  EXPECT_EQ(code->document()->caret().line, line);
}

} // namespace

// Find Target Connection pops up a chooser 370 pixels wide that lists the
// Targets window's connections and narrows them as the user types.
TEST_F(WindowBehaviours, FindTargetConnectionListsAndNarrowsTheTargetsWindowsConnections)
{
  open();
  ASSERT_FALSE(HasFatalFailure());
  TargetWindow *targets = this->targets();
  ASSERT_NE(targets, nullptr);
  QStringList all;
  for (int row = 0; row < targets->targets().count(); ++row)
    all << targets->targets().at(row).name;
  ASSERT_FALSE(all.isEmpty());
  QAction *find = command("TargetFindConnection");
  ASSERT_NE(find, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(find->isEnabled());
  find->trigger();
  auto *chooser = window_->findChild<ConnectionSelector *>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->width(), 370);
  const auto listed = [chooser] {
    QStringList names;
    for (int i = 0; i < chooser->list()->count(); ++i)
      names << chooser->list()->item(i)->text();
    return names;
  };
  QStringList shown = listed();
  for (const QString &name : all)
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString &s) { return s.contains(name); }))
        << name.toStdString();
  // Typing the whole of one name leaves only the names that hold it.
  const QString wanted = all.last();
  QTest::keyClicks(chooser->lineEdit(), wanted.toLower());
  QApplication::processEvents();
  shown = listed();
  ASSERT_FALSE(shown.isEmpty());
  for (const QString &s : shown)
    EXPECT_TRUE(s.contains(wanted, Qt::CaseInsensitive)) << s.toStdString();
  // A text no connection's name holds leaves none.
  chooser->lineEdit()->clear();
  QTest::keyClicks(chooser->lineEdit(), "qqxqq");
  QApplication::processEvents();
  EXPECT_EQ(listed(), QStringList());
}


namespace {

void settle()
{
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QTest::qWait(20);
  }
}

// The explorer's name column, beside the size columns, holds every row's
// whole name as the row paints it (the active project in bold) when the
// window gives the explorer room for it.
TEST_F(WindowBehaviours, TheExplorersNameColumnHoldsTheActiveProjectsBoldName)
{
  open();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  // A wide main window: the explorer's side of it is wide too.
  window_->resize(window_->width() * 2, window_->height());
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  explorer->showWindow();
  QTreeWidget *tree = explorer->tree();
  // Only the solution's own rows in view: the projects are the widest.
  tree->collapseAll();
  ASSERT_GT(tree->topLevelItemCount(), 0);
  tree->topLevelItem(0)->setExpanded(true);
  settle();
  QHeaderView *header = tree->header();
  ASSERT_FALSE(tree->isColumnHidden(1)) << "the size columns stand beside the names";
  bool sawBold = false;
  for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i) {
    auto *row = dynamic_cast<TolmListViewItem *>(tree->topLevelItem(0)->child(i));
    ASSERT_NE(row, nullptr);
    const QFont font = row->cellFont(0);
    sawBold = sawBold || (font.bold() && row->text(0) == "Project 'hello_debugio'");
    const int text = QFontMetrics(font).horizontalAdvance(row->text(0));
    const int icon = row->pixmap(0).deviceIndependentSize().toSize().width();
    // The row paints its icon 4 pixels in and its text 5 pixels after it.
    const QModelIndex index = tree->indexFromItem(row, 0);
    const QRect rect = tree->visualRect(index);
    EXPECT_GE(rect.width(), 4 + icon + 5 + text)
        << row->text(0).toStdString() << " column " << header->sectionSize(0) << " viewport "
        << tree->viewport()->width();
  }
  EXPECT_TRUE(sawBold) << "the active project's row is bold";
  tree->grab().save(screensDirectory() + "/project-explorer-active-project.png");
}

// The properties window of an assembler file shows the two assembler option
// properties as two rows of their own, each name whole in the name column
// when the window gives the properties room for it.
TEST_F(WindowBehaviours, ThePropertiesWindowShowsEachAssemblerOptionsWholeName)
{
  open();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  // A wide main window: the properties' side of it is wide too.
  window_->resize(window_->width() * 3, window_->height());
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  explorer->showWindow();
  QTreeWidget *tree = explorer->tree();
  tree->expandAll();
  settle();
  QTreeWidgetItem *startup = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it && !startup; ++it)
    if ((*it)->text(0) == "startup.s")
      startup = *it;
  ASSERT_NE(startup, nullptr);
  tree->setCurrentItem(startup);
  PropertiesWindow *properties = PropertiesWindow::instance();
  ASSERT_NE(properties, nullptr);
  properties->showWindow();
  settle();
  PropertyListView *grid = properties->grid();
  ASSERT_TRUE(grid->isVisible());
  QMap<QString, QStringList> keysByName;
  for (QTreeWidgetItemIterator it(grid); *it; ++it) {
    auto *row = dynamic_cast<PropertyGridItem *>(*it);
    if (!row || !row->text(0).startsWith("Additional Assembler"))
      continue;
    keysByName[row->text(0)] << row->propertyValue()->propertyClass()->name();
    // Column 0 starts 15 pixels in under a group, the icon (16 by default)
    // and the text 4 pixels after it.
    const int icon = row->pixmap(0).isNull() ? 16 : row->pixmap(0).deviceIndependentSize().toSize().width();
    const int text = QFontMetrics(row->cellFont(0)).horizontalAdvance(row->text(0));
    EXPECT_GE(grid->columnWidth(0), 15 + icon + 4 + text)
        << row->text(0).toStdString() << " viewport " << grid->viewport()->width();
  }
  const QMap<QString, QStringList> expected{
      {"Additional Assembler Options", {"asm_additional_options"}},
      {"Additional Assembler Options From File", {"asm_additional_options_from_file"}}};
  EXPECT_EQ(keysByName, expected);
  // The setting column stays wide enough for its heading.
  EXPECT_GE(grid->header()->sectionSize(1), grid->fontMetrics().horizontalAdvance("Setting"));
  properties->grab().save(screensDirectory() + "/properties-assembler-options.png");
}

// The Properties window is titled with the text of the explorer row whose
// properties it shows, followed by " Properties": the solution's and the
// project's rows name their kind, a folder or a file row its name alone.
TEST_F(WindowBehaviours, ThePropertiesWindowIsTitledWithTheSelectedRowsText)
{
  open();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  explorer->showWindow();
  QTreeWidget *tree = explorer->tree();
  tree->expandAll();
  settle();
  PropertiesWindow *properties = PropertiesWindow::instance();
  ASSERT_NE(properties, nullptr);
  properties->showWindow();
  const struct
  {
    const char *row, *title;
  } cases[] = {{"Solution 'hello'", "Solution 'hello' Properties"},
               {"Project 'hello'", "Project 'hello' Properties"},
               {"Source Files", "Source Files Properties"},
               {"main.c", "main.c Properties"},
               {"Project 'hello_debugio'", "Project 'hello_debugio' Properties"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !row; ++it)
      if ((*it)->text(0) == c.row)
        row = *it;
    ASSERT_NE(row, nullptr);
    tree->setCurrentItem(row);
    settle();
    EXPECT_EQ(properties->grid()->headerItem()->text(0).toStdString(), c.title);
  }
  // Another configuration chosen keeps the row's title.
  ConfigurationComboBox *chooser = properties->configurationBox();
  ASSERT_GT(chooser->count(), 1);
  const int before = chooser->currentIndex();
  const QString shownBefore = properties->shownConfiguration();
  chooser->setFocus();
  QTest::keyClick(chooser, Qt::Key_Down);
  settle();
  ASSERT_NE(chooser->currentIndex(), before);
  EXPECT_NE(properties->shownConfiguration(), shownBefore);
  EXPECT_EQ(properties->grid()->headerItem()->text(0).toStdString(), "Project 'hello_debugio' Properties")
      << "configuration " << chooser->currentText().toStdString();
}

// In the default layout the Properties window of a project shows its Setting
// column beside the names, with nothing to scroll sideways: a name wider
// than its column is cut short and at least its first eight characters
// show.  The values of the information rows, which can't be edited, are
// greyed but no lighter than mid grey.
TEST_F(WindowBehaviours, ThePropertiesWindowKeepsTheSettingColumnInView)
{
  open();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  explorer->showWindow();
  QTreeWidget *tree = explorer->tree();
  settle();
  QTreeWidgetItem *project = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it && !project; ++it)
    if ((*it)->text(0) == "Project 'hello'")
      project = *it;
  ASSERT_NE(project, nullptr);
  tree->setCurrentItem(project);
  PropertiesWindow *properties = PropertiesWindow::instance();
  ASSERT_NE(properties, nullptr);
  properties->showWindow();
  settle();
  PropertyListView *grid = properties->grid();
  ASSERT_TRUE(grid->isVisible());
  ASSERT_TRUE(grid->headerItem()->text(0).contains("hello")) << grid->headerItem()->text(0).toStdString();
  QHeaderView *header = grid->header();
  const int viewport = grid->viewport()->width();
  ASSERT_GT(viewport, 0);
  for (int c = 0; c < 2; ++c) {
    EXPECT_GE(header->sectionViewportPosition(c), 0) << "column " << c;
    EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), viewport)
        << "column " << c << " viewport " << viewport;
  }
  EXPECT_GE(header->sectionSize(1), grid->fontMetrics().horizontalAdvance("Setting") + 24);
  EXPECT_EQ(header->length(), viewport);
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);

  PropertyGridItem *information = nullptr, *editable = nullptr;
  for (QTreeWidgetItemIterator it(grid); *it; ++it) {
    auto *row = dynamic_cast<PropertyGridItem *>(*it);
    if (!row)
      continue;
    // Column 0 starts 15 pixels in under a group, the icon (16 by default)
    // and the text 4 pixels after it.
    const int icon = row->pixmap(0).isNull() ? 16 : row->pixmap(0).deviceIndependentSize().toSize().width();
    const QFontMetrics metrics(row->cellFont(0));
    const QString name = row->text(0);
    const int room = grid->columnWidth(0) - 15 - icon - 4;
    EXPECT_GE(room, metrics.horizontalAdvance(name) <= room ? metrics.horizontalAdvance(name)
                                                             : metrics.horizontalAdvance(name.left(8) + "..."))
        << name.toStdString();
    PropertyValue *value = row->propertyValue();
    if (!information && value->isReadOnly() && value->propertyClass()->name() == "full_project_directory")
      information = row;
    if (!editable && !value->isReadOnly() && value->propertyClass()->name() == "project_type")
      editable = row;
  }
  ASSERT_NE(information, nullptr);
  ASSERT_NE(editable, nullptr);
  ASSERT_FALSE(information->propertyValue()->valueText().isEmpty());
  // The darkest pixel of a value cell: its text's colour.
  const auto darkest = [&](QTreeWidgetItem *row) {
    grid->setCurrentItem(nullptr);
    grid->scrollToItem(row);
    settle();
    const QRect cell = grid->visualItemRect(row).intersected(
        QRect(header->sectionViewportPosition(1), 0, header->sectionSize(1), grid->viewport()->height()));
    EXPECT_FALSE(cell.isEmpty());
    const QImage shot = grid->viewport()->grab().toImage();
    int dark = 255;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (shot.rect().contains(x, y))
          dark = std::min(dark, qGray(shot.pixel(x, y)));
    return dark;
  };
  const int informationDark = darkest(information), editableDark = darkest(editable);
  EXPECT_LE(informationDark, 128) << "the information value is too light to read";
  // Greyed: lighter than the black of a value that can be edited.
  EXPECT_GT(informationDark, editableDark + 40);
  grid->scrollToItem(information);
  settle();
  properties->grab().save(screensDirectory() + "/properties-project-default-layout.png");
}

} // namespace

namespace {

ProjectItem *explorerRow(QTreeWidget *tree, const QStringList &names)
{
  QTreeWidgetItem *row = nullptr;
  for (const QString &name : names) {
    QTreeWidgetItem *found = nullptr;
    const int count = row ? row->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count && !found; ++i) {
      QTreeWidgetItem *child = row ? row->child(i) : tree->topLevelItem(i);
      if (ProjectItem *item = ProjectItem::cast(child); item && item->displayName() == name)
        found = child;
    }
    if (!found)
      return nullptr;
    row = found;
  }
  return ProjectItem::cast(row);
}

// Closing the solution writes the explorer's open rows into the session
// file; opening it again opens those rows and no others.
TEST_F(WindowBehaviours, TheExplorersOpenRowsComeBackWithTheSolution)
{
  open();
  const QString solutionFile = sample_ + "/hello.kqp";
  // The names as the solution file gives them (xmllint reads it).
  const QString solutionName = toolOutput("xmllint", {"--xpath", "string(/solution/@Name)", solutionFile});
  const QString project = toolOutput("xmllint", {"--xpath", "string(/solution/project[1]/@Name)", solutionFile});
  const QString folder = toolOutput("xmllint", {"--xpath", "string(/solution/project[1]/folder[2]/@Name)", solutionFile});
  const QString closedFolder =
      toolOutput("xmllint", {"--xpath", "string(/solution/project[1]/folder[1]/@Name)", solutionFile});
  ASSERT_FALSE(solutionName.isEmpty() || project.isEmpty() || folder.isEmpty() || closedFolder.isEmpty());
  ProjectWindow *explorer = ProjectWindow::instance();
  ASSERT_NE(explorer, nullptr);
  QTreeWidget *tree = explorer->tree();
  tree->collapseAll();
  const QStringList opened[] = {{solutionName}, {solutionName, project}, {solutionName, project, folder}};
  for (const QStringList &path : opened) {
    ProjectItem *row = explorerRow(tree, path);
    ASSERT_NE(row, nullptr) << path.join(";").toStdString();
    row->setExpanded(true);
  }
  QAction *close = command("FileCloseSolution");
  ASSERT_NE(close, nullptr);
  window_->updateGUI();
  close->trigger();
  QApplication::processEvents();
  ASSERT_FALSE(window_->isSolutionLoaded());
  const QString session = TolmWindow::sessionFilePath(solutionFile);
  ASSERT_TRUE(QFileInfo::exists(session));
  // Depth-first, each row the chain of names from the top.
  QStringList written;
  const int count = toolOutput("xmllint", {"--xpath", "count(//ProjectSessionItem)", session}).toInt();
  for (int i = 1; i <= count; ++i)
    written << toolOutput("xmllint", {"--xpath", QString("string((//ProjectSessionItem)[%1]/@path)").arg(i), session});
  QStringList expected;
  for (const QStringList &path : opened)
    expected << path.join(";");
  EXPECT_EQ(written, expected);
  EXPECT_EQ(toolOutput("xmllint", {"--xpath", "string((//ProjectSessionItem)[1]/@name)", session}), "unnamed");

  ASSERT_TRUE(window_->openSolution(solutionFile));
  QApplication::processEvents();
  for (const QStringList &path : opened) {
    ProjectItem *row = explorerRow(tree, path);
    ASSERT_NE(row, nullptr) << path.join(";").toStdString();
    EXPECT_TRUE(row->isExpanded()) << path.join(";").toStdString();
  }
  // A folder left closed stays closed.
  ProjectItem *closed = explorerRow(tree, {solutionName, project, closedFolder});
  ASSERT_NE(closed, nullptr);
  EXPECT_FALSE(closed->isExpanded());
}

} // namespace
