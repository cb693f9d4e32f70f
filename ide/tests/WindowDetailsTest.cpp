// Details of the main window on the example solution that a user sees at
// once: the caret's column after Waypoint Back, Tab leaving the template
// list of File › New Project, the compare view's colours for the current
// difference and its marking of changed words, and the room the Project
// Explorer and the Properties window get on a 1280×800 screen.

#include "CodeEditDocument.h"
#include "GUIBuilder.h"
#include "ProjectSystem.h"
#include "PropertyListView.h"
#include "TolmDockWindow.h"
#include "DiffDisplayWidget.h"
#include "DiffDocument.h"
#include "DiffTextView.h"
#include "GuiTestSupport.h"
#include "IdeTestFixture.h"
#include "IdeTestSupport.h"
#include "NewProjectDialog.h"
#include "Path.h"
#include "ProjectWindow.h"
#include "TolmCodeEdit.h"
#include "TolmListView.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WindowDetails : public SampleSolutionTest
{
protected:
  void TearDown() override
  {
    ProjectWindow::setDialogRunner(nullptr);
    SampleSolutionTest::TearDown();
  }
  bool run(const char *name)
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
  void focus(QWidget *editor)
  {
    window_->focusEdit(editor);
    QApplication::processEvents();
  }
  // The File Comparison document of the window comparing the two texts.
  DiffDocument *compare(const QStringList &left, const QStringList &right)
  {
    const QString a = work_.path() + "/left.txt", b = work_.path() + "/right.txt";
    for (const auto &[path, lines] : {std::pair(a, left), std::pair(b, right)}) {
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write((lines.join('\n') + '\n').toUtf8());
    }
    if (!run("NewFileComparison"))
      return nullptr;
    DiffDocument *document = nullptr;
    for (QWidget *e : window_->editors())
      if (auto *d = qobject_cast<DiffDocument *>(e))
        document = d;
    if (!document)
      return nullptr;
    document->setLeftFileName(a);
    document->setRightFileName(b);
    focus(document);
    if (!run("CompareRedo"))
      return nullptr;
    // The first difference is located from the event loop.
    QApplication::processEvents();
    QApplication::processEvents();
    return document;
  }
};

// The IDE as sarnel starts it with the ARM settings, whose project
// templates File › New Project offers.
class WizardDetails : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); }));
    makeWindow();
  }
  void TearDown() override
  {
    ProjectWindow::setDialogRunner(nullptr);
    tearDownIde();
  }
};

QString runTool(const QString &program, const QStringList &arguments, const QString &directory = QString())
{
  QProcess process;
  if (!directory.isEmpty())
    process.setWorkingDirectory(directory);
  process.start(program, arguments);
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The texts a view draws in the colour of a changed character (role 1),
// one entry per run of them.
QStringList markedTexts(const DiffTextView *view, int row)
{
  QStringList texts;
  QString current;
  for (const TextLogWidget::Run &run : view->lineRuns(row)) {
    if ((run.attributes & 7) == 1) {
      current += run.text;
    } else if (!current.isEmpty()) {
      texts << current;
      current.clear();
    }
  }
  if (!current.isEmpty())
    texts << current;
  return texts;
}

} // namespace

// Snap points at a line and a column each; Waypoint Back and Forward put
// the caret back on that line and that column, as the status bar shows.
TEST_F(WindowDetails, WaypointsReturnToTheColumnTooNotOnlyTheLine)
{
  window_->show();
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  ASSERT_TRUE(main && stats);
  // Places inside the text of lines that are long enough, as awk counts.
  auto longLine = [&](const char *name, int skip) {
    const QStringList rows =
        runTool("awk", {"length($0) > 12 { print NR }", file(name)}).split('\n', Qt::SkipEmptyParts);
    return rows.size() > skip ? rows.at(skip).toInt() : -1;
  };
  const struct
  {
    TolmCodeEdit *editor;
    const char *file;
    int line, column;
  } snaps[] = {{main, "main.c", longLine("main.c", 0), 5},
               {main, "main.c", longLine("main.c", 2), 9},
               {stats, "stats.c", longLine("stats.c", 1), 7}};
  for (const auto &s : snaps) {
    ASSERT_GT(s.line, 0) << s.file;
    focus(s.editor);
    CodeEditDocument *document = s.editor->document();
    document->beginTransaction();
    document->setCaret(s.line - 1, s.column - 1);
    document->endTransaction();
    QApplication::processEvents();
    ASSERT_TRUE(run("Waypoint.SnapPoint"));
  }
  // Elsewhere in the last file before going back: Back goes to the last
  // snap point first.
  {
    CodeEditDocument *document = stats->document();
    document->beginTransaction();
    document->setCaret(0, 0);
    document->endTransaction();
    QApplication::processEvents();
  }
  auto place = [&] {
    TolmCodeEdit *code = window_->currentCodeEdit(true);
    return code ? QStringLiteral("%1:%2:%3")
                      .arg(QFileInfo(code->filePath()).fileName())
                      .arg(code->document()->caret().line + 1)
                      .arg(code->document()->caret().column + 1)
                : QStringLiteral("none");
  };
  auto at = [&](int i) { return QStringLiteral("%1:%2:%3").arg(snaps[i].file).arg(snaps[i].line).arg(snaps[i].column); };
  const struct
  {
    const char *command;
    int snap;
  } steps[] = {{"Waypoint.Back", 2},    {"Waypoint.Back", 1},    {"Waypoint.Back", 0},
               {"Waypoint.Forward", 1}, {"Waypoint.Forward", 2}};
  for (const auto &step : steps) {
    ASSERT_TRUE(run(step.command)) << step.command;
    QApplication::processEvents();
    EXPECT_EQ(place(), at(step.snap)) << step.command;
  }
}

// File › New Project is a wizard: Tab in its template list moves on to the
// page's next field and Shift+Tab comes back, as in any dialog.
TEST_F(WizardDetails, TabLeavesTheNewProjectWizardsTemplateList)
{
  window_->show();
  QString after, back, why;
  bool inList = false;
  ProjectWindow::setDialogRunner([&](QDialog *shown) {
    auto *dialog = qobject_cast<NewProjectDialog *>(shown);
    if (!dialog)
      return why = "not the New Project dialog", int(QDialog::Rejected);
    if (dialog->currentPage() == dialog->wherePage() && dialog->newSolutionButton())
      QTest::mouseClick(dialog->newSolutionButton(), Qt::LeftButton);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitForWindowActive(dialog, 30000))
      return why = "the dialog is not active", int(QDialog::Rejected);
    TolmListView *list = dialog->templateList();
    if (!list || list->topLevelItemCount() == 0)
      return why = "no templates", int(QDialog::Rejected);
    // A click on a template's row (not a group's heading), as the user
    // picks a template.
    QTreeWidgetItem *pick = nullptr;
    for (QTreeWidgetItemIterator it(list); *it && !pick; ++it)
      if ((*it)->childCount() == 0 && !(*it)->isHidden())
        pick = *it;
    if (!pick)
      return why = "no template row", int(QDialog::Rejected);
    list->scrollToItem(pick);
    const QRect row = list->visualItemRect(pick);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    inList = QApplication::focusWidget() == list;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    after = !next ? QStringLiteral("(none)")
            : next == list || list->isAncestorOf(next) ? QStringLiteral("(the list)")
            : !dialog->isAncestorOf(next)              ? QStringLiteral("(outside the dialog)")
                                                       : QStringLiteral("a field of the dialog");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    back = QApplication::focusWidget() == list ? QStringLiteral("the list") : QStringLiteral("elsewhere");
    dialog->reject();
    return int(QDialog::Rejected);
  });
  QAction *newProject = command("FileNewProject");
  ASSERT_NE(newProject, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(newProject->isEnabled());
  newProject->trigger();
  ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  EXPECT_TRUE(inList);
  EXPECT_EQ(after, "a field of the dialog");
  EXPECT_EQ(back, "the list");
}

// The current difference is selected in both views; the selected rows keep
// the colour of their kind of change, the colour the legend gives it (the
// views' role 4, RGB (0, 0, 224), for deleted lines), on a light ground,
// not white on dark blue.
TEST_F(WindowDetails, TheCurrentDifferenceKeepsItsLegendColour)
{
  window_->show();
  focus(window_->openTextFile(Path(file("main.c"))));
  DiffDocument *document = compare({"first", "deleted line here", "last"}, {"first", "last"});
  ASSERT_NE(document, nullptr);
  DiffDisplayWidget *display = document->displayWidget();
  ASSERT_EQ(display->differences().size(), 1);
  DiffTextView *left = display->leftView();
  const int row = display->differences().first().first;
  ASSERT_TRUE(left->hasSelection());
  const QImage image = left->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect text = left->textRect();
  const int top = text.top() + 2 + (row - left->topLine()) * left->lineHeight();
  const int dpr = int(left->devicePixelRatioF());
  int navy = 0, blue = 0;
  QHash<QRgb, int> grounds;
  for (int y = top * dpr; y < (top + left->lineHeight()) * dpr && y < image.height(); ++y)
    for (int x = (text.left() + 2) * dpr; x < text.right() * dpr && x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      grounds[c.rgb()] += 1;
      if (c == QColor(Qt::darkBlue))
        ++navy;
      // The deleted rows' blue, drawn on the ground (anti-aliased edges
      // come nearer the ground, the strokes' middles are the colour).
      if (c.blue() >= 200 && c.red() <= 40 && c.green() <= 40)
        ++blue;
    }
  QRgb ground = 0;
  for (auto it = grounds.begin(); it != grounds.end(); ++it)
    if (it.value() > grounds.value(ground))
      ground = it.key();
  EXPECT_EQ(navy, 0) << "the selected row is painted dark blue";
  EXPECT_GT(blue, 0) << "the deleted row's text is not in the blue of its legend";
  EXPECT_GT(QColor(ground).lightness(), 192) << QColor(ground).name().toStdString();
  image.save(screensDirectory() + "/compare-current-difference.png");
}

// A changed line's words that the character comparison cuts up are marked
// whole on both sides: the marked texts are the words git's word diff
// (words being identifiers, other characters one by one) gives as removed
// and added.
TEST_F(WindowDetails, AChangedLinesCutUpWordsAreMarkedWhole)
{
  window_->show();
  const struct
  {
    const char *left, *right;
  } cases[] = {
      {"int count = 0;", "int total = 0;"},
      {"  return values_total(x);", "  return values_count(x);"},
  };
  focus(window_->openTextFile(Path(file("main.c"))));
  for (const auto &c : cases) {
    const QString left = QString::fromUtf8(c.left), right = QString::fromUtf8(c.right);
    DiffDocument *document = compare({"same", left, "end"}, {"same", right, "end"});
    ASSERT_NE(document, nullptr) << c.left;
    DiffDisplayWidget *display = document->displayWidget();
    ASSERT_EQ(display->differences().size(), 1) << c.left;
    const int row = display->differences().first().first;
    // git's removed and added words of the two files.
    QStringList removed, added;
    const QString diff = runTool("git", {"diff", "--no-index", "--no-color", "--word-diff=porcelain",
                                         "--word-diff-regex=[A-Za-z0-9_]+|[^[:space:]]", "left.txt", "right.txt"},
                                 work_.path());
    for (const QString &line : diff.split('\n')) {
      if (line.startsWith("---") || line.startsWith("+++"))
        continue;
      if (line.startsWith('-'))
        removed << line.mid(1);
      else if (line.startsWith('+'))
        added << line.mid(1);
    }
    ASSERT_FALSE(removed.isEmpty()) << diff.toStdString();
    EXPECT_EQ(markedTexts(display->leftView(), row), removed) << c.left;
    EXPECT_EQ(markedTexts(display->rightView(), row), added) << c.right;
    focus(document);
    ASSERT_TRUE(run("FileClose"));
    focus(window_->openTextFile(Path(file("main.c"))));
  }
}

// On a 1280×800 screen the Standard perspective's default layout gives the
// Project Explorer the width its names need beside its Code and Data
// columns (no name cut short, nothing to scroll sideways to), and the
// Properties window a grid of at least eight rows, both measured with the
// fonts the windows use.
TEST_F(WindowDetails, ExplorerNamesAndPropertyGridFitA1280By800Screen)
{
  window_->resize(1280, 800);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  ASSERT_TRUE(window_->openSolution(solution_));
  // A file row selected, as the user picks one, so that the grid shows its
  // properties.
  auto *tree = window_->findChild<QTreeWidget *>(QStringLiteral("ProjectListView"));
  ASSERT_NE(tree, nullptr);
  tree->expandAll();
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
  QTreeWidgetItem *fileRow = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == QLatin1String("main.c"))
      fileRow = *it;
  ASSERT_NE(fileRow, nullptr);
  tree->setCurrentItem(fileRow);
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
  ASSERT_TRUE(tree->isVisible());
  QHeaderView *header = tree->header();
  const int viewport = tree->viewport()->width();
  // Every row's name, in its own font (a bold active project), its
  // indentation and icon.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem *item = *it;
    if (item->isHidden() || (item->parent() && !item->parent()->isExpanded()))
      continue;
    const QModelIndex index = tree->indexFromItem(item, 0);
    const QFontMetrics metrics(item->font(0));
    const QRect cell = tree->visualRect(index);
    const int iconRoom = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
    const int needed = metrics.horizontalAdvance(item->text(0)) + iconRoom;
    EXPECT_GE(header->sectionPosition(0) + header->sectionSize(0) - cell.left(), needed)
        << item->text(0).toStdString() << " is cut short";
  }
  for (int c = 0; c < tree->columnCount(); ++c)
    if (!tree->isColumnHidden(c))
      EXPECT_LE(header->sectionPosition(c) + header->sectionSize(c), viewport) << "column " << c << " out of view";
  auto *grid = window_->findChild<PropertyListView *>(QStringLiteral("properties-window-property-view"));
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->isVisible());
  ASSERT_GT(grid->topLevelItemCount(), 0);
  // The height of a property's row (not a group's heading).
  QTreeWidgetItem *property = nullptr;
  for (QTreeWidgetItemIterator it(grid); *it && !property; ++it)
    if ((*it)->childCount() == 0 && !(*it)->isHidden())
      property = *it;
  ASSERT_NE(property, nullptr);
  const int rowHeight = std::max(grid->visualItemRect(property).height(), QFontMetrics(grid->font()).height());
  EXPECT_GE(grid->viewport()->height(), 8 * rowHeight)
      << "the grid shows " << grid->viewport()->height() / std::max(1, rowHeight) << " rows";
  window_->grab().save(screensDirectory() + "/standard-layout-1280x800.png");
}

// The Windows window's tool strip shows all of its five buttons inside the
// window at the width its dock site has on a 1280×800 screen.
TEST_F(WindowDetails, TheWindowsWindowsButtonsAreAllInsideIt)
{
  window_->resize(1280, 800);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  ASSERT_TRUE(window_->openSolution(solution_));
  auto *dock = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_windows_window")));
  ASSERT_NE(dock, nullptr);
  dock->showWindow();
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
  ASSERT_TRUE(dock->isVisible());
  QList<QToolButton *> buttons;
  for (QToolButton *b : dock->findChildren<QToolButton *>())
    if (b->objectName().startsWith(QLatin1String("Window")) && b->isVisibleTo(dock))
      buttons << b;
  QStringList names;
  for (QToolButton *b : buttons)
    names << b->objectName();
  ASSERT_EQ(buttons.size(), 5) << names.join(", ").toStdString();
  const QRect inside = dock->rect();
  for (QToolButton *b : buttons) {
    const QRect shown(b->mapTo(dock, QPoint(0, 0)), b->size());
    EXPECT_TRUE(inside.contains(shown)) << b->objectName().toStdString() << " lies outside the window";
    // Its visible part is the whole button, not a sliver at the clip's edge.
    EXPECT_EQ(b->visibleRegion().boundingRect().size(), b->size()) << b->objectName().toStdString();
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
  }
  dock->grab().save(screensDirectory() + "/windows-window-1280x800.png");
}
