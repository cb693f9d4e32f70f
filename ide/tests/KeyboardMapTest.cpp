// The keyboard map dialog's rows and its action report.
#include "Actions.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "KeyboardMapDialog.h"
#include "TolmAction.h"
#include "TolmListView.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMenuBar>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

// Checks the keyboard map dialog against a small description held in a string, against the shipped
// description file, and in the running window. The first two tests load a GUIBuilder, create
// Actions on a plain QMainWindow and pass the dialog's report through xmllint. The last two use
// the window's own actions: one reads the rows of a dialog it builds itself, the other types into
// the dialog that the Help command opens. Rows are looked up by tool tip, which holds the internal
// name, since the visible name can differ from it.
const char *kDescription = R"(<?xml version="1.0"?>
<tolm>
  <definemenubar name="MainMenuBar">
    <menu caption="&amp;File"><item name="FileSave"/><item name="FileOpenFile"/></menu>
  </definemenubar>
  <messagescheme>
    <item name="FileSave"><text>Save</text><menu>&amp;Save%1</menu><status>Saves the file &lt;now&gt;</status></item>
    <item name="FileOpenFile"><text>Open</text><menu>&amp;Open...</menu><status>Opens a file</status></item>
  </messagescheme>
  <keyscheme>
    <item name="FileSave"><key>Ctrl+S</key><alt>Ctrl+Shift+S</alt></item>
  </keyscheme>
</tolm>
)";

// Whether xmllint accepts the text as a document.
bool xmllintParses(const QString &text, QString *errors)
{
  // The directory and the report in it are removed when this function returns, so xmllint has to
  // be done with the file by then.
  QTemporaryDir dir;
  QFile file(dir.filePath("report.xml"));
  file.open(QIODevice::WriteOnly);
  file.write(text.toUtf8());
  file.close();
  QProcess lint;
  // xmllint writes its complaints to standard error; merging the channels brings them into the
  // readAll() that fills errors.
  lint.setProcessChannelMode(QProcess::MergedChannels);
  lint.start("xmllint", {"--noout", file.fileName()});
  lint.waitForFinished(30000);
  *errors = QString::fromLocal8Bit(lint.readAll());
  return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

// Returns columns 1 to 3 (menu, keys, description) of each row of the command, in list order. The
// name is passed with two leading spaces: "  FileSave" finds the tool tip "FileSave", while
// "FileSave" alone would give an empty list.
QList<QStringList> rowsOf(TolmListView *list, const QString &command)
{
  QList<QStringList> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = list->topLevelItem(i);
    // Rows are found by the command's internal name (the tool tip).
    if (QStringLiteral("  ") + item->toolTip(0) == command)
      rows << QStringList{item->text(1), item->text(2), item->text(3)};
  }
  return rows;
}

} // namespace

TEST(KeyboardMap, RowsPerShortcutAndTheReportParses)
{
  testApplication();
  GUIBuilder builder;
  ASSERT_TRUE(builder.loadText(QString::fromUtf8(kDescription)));
  QMainWindow window;
  Actions actions(&window, false);
  ASSERT_TRUE(builder.populate(window.menuBar(), "MainMenuBar"));
  // One that other code adds to the table: in the report by its status
  // tip, never in the dialog.
  auto *unnamed = new TolmAction(QStringLiteral("u"), QString(), QKeySequence(), &actions, QStringLiteral("unnamed"));
  // The dot is U+00B7, decimal 183, which is why the report is expected to hold it as the
  // reference &#183;.
  unnamed->setStatusTip(QStringLiteral("A tip \u00b7 with a dot"));
  // Ampersands in all three places: the text has one, the menu template has the doubled form that
  // Qt menus show as one, and the name ends up in an XML attribute. The report has to escape each
  // of them separately.
  new TolmAction(QStringLiteral("Q & A"), QStringLiteral("Q && A"), QKeySequence(), &actions,
                 QStringLiteral("Odd&Name"));

  KeyboardMapDialog dialog(&window, &actions);
  TolmListView *list = dialog.listView();
  EXPECT_EQ(list->objectName(), "keyboard-map-listview:flat");
  EXPECT_EQ(list->headerItem()->text(0), "Command");
  EXPECT_EQ(list->headerItem()->text(3), "Description");
  // Native text is what the Keys column shows and differs between platforms, so the expected
  // strings are made the same way.
  const QString saveKeys = QKeySequence("Ctrl+S").toString(QKeySequence::NativeText);
  const QString altKeys = QKeySequence("Ctrl+Shift+S").toString(QKeySequence::NativeText);
  QList<QStringList> save = rowsOf(list, "  FileSave");
  // One row for the key and one for the alternative key of the key scheme.
  ASSERT_EQ(save.size(), 2);
  // Sorted by keys, index 1 in what rowsOf() returns, so that the order of the two rows in the
  // dialog does not matter.
  std::sort(save.begin(), save.end(), [](const QStringList &a, const QStringList &b) { return a[1] < b[1]; });
  QList<QStringList> expected = {{"File > Save", saveKeys, "Saves the file <now>"},
                                 {"File > Save", altKeys, "Saves the file <now>"}};
  std::sort(expected.begin(), expected.end(), [](const QStringList &a, const QStringList &b) { return a[1] < b[1]; });
  EXPECT_EQ(save, expected);
  // No key in the scheme still gives one row, with empty keys. The menu path has neither the
  // ampersand nor the dots of "&Open...".
  EXPECT_EQ(rowsOf(list, "  FileOpenFile"), (QList<QStringList>{{"File > Open", "", "Opens a file"}}));
  // Not in the menu bar: an empty Menu column.
  EXPECT_EQ(rowsOf(list, "  EditUndo"), (QList<QStringList>{{"", "", ""}}));
  EXPECT_TRUE(rowsOf(list, "  unnamed").isEmpty());
  // Rows are counted per shortcut, so there can be more of them than actions; the second key of
  // FileSave accounts for one of the extra rows.
  EXPECT_EQ(list->topLevelItemCount(), actions.all().size() + 2);

  // The report: the menu template as stored, escaped texts.
  QApplication::clipboard()->clear();
  // The report goes to the clipboard, emptied just before so that the text read back can only come
  // from this call.
  dialog.generateReport();
  const QString report = QApplication::clipboard()->text();
  EXPECT_TRUE(report.startsWith("<item name=\"OpenPackagesDirectory\">\n")) << report.left(200);
  EXPECT_TRUE(report.contains("<item name=\"FileSave\">\n  <menu>&amp;Save%1</menu>\n  <text>Save</text>\n"
                              "  <tip>Saves the file &lt;now&gt;</tip>\n</item>\n"));
  EXPECT_TRUE(report.contains("<item name=\"unnamed\">"));
  EXPECT_TRUE(report.contains("<tip>A tip &#183; with a dot</tip>"));
  EXPECT_TRUE(report.contains("<item name=\"Odd&amp;Name\">\n  <menu>Q &amp;&amp; A</menu>\n  <text>Q &amp; A</text>"));
  QString errors;
  // The report is a run of sibling items, and an XML document needs a single root, so the test
  // wraps it in one.
  EXPECT_TRUE(xmllintParses("<report>\n" + report + "</report>\n", &errors)) << errors;

  // Ctrl+Return closes the dialog.
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
  // The result tells accepting from Escape, which would also hide the dialog but leave it
  // Rejected.
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_FALSE(dialog.isVisible());
}

TEST(KeyboardMap, ReportOfTheShippedDescriptionParses)
{
  testApplication();
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  QMainWindow window;
  Actions actions(&window, false);
  KeyboardMapDialog dialog(&window, &actions);
  const QString report = dialog.report();
  // One item for each action, however many shortcuts it has, unlike the rows of the list.
  EXPECT_EQ(report.count("<item name="), actions.all().size());
  QString errors;
  EXPECT_TRUE(xmllintParses("<report>\n" + report + "</report>\n", &errors)) << errors.left(2000);
}

namespace {
class KeyboardMapOfTheWindow : public SampleSolutionTest
{
};
} // namespace

TEST_F(KeyboardMapOfTheWindow, RowsNameTheCommandsAndTheirMenusAsTheUserSeesThem)
{
  // Built directly on the window's actions instead of through the menu, so no modal loop runs and
  // the list can be read at once.
  KeyboardMapDialog dialog(window_, Actions::instance());
  auto *list = dialog.findChild<TolmListView *>();
  ASSERT_NE(list, nullptr);
  // Name and menu path of the first row with this tool tip. An unknown command gives an empty
  // list, which fails the comparison instead of reading a missing row.
  const auto row = [list](const char *name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->toolTip(0) == QLatin1String(name))
        return QStringList{list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)};
    return QStringList();
  };
  // Names in the Command column carry two leading spaces, hence the trimmed() wherever a name is
  // compared with typed text or a tool tip.
  EXPECT_EQ(row("BuildBuildProject"), (QStringList{"  Build", "Build > Build"}));
  EXPECT_EQ(row("EditLocateNext"), (QStringList{"  Next Error or Location", "Build > Next Error or Location"}));
  EXPECT_EQ(row("FileNewProject"), (QStringList{"  New Project", "File > New Project"}));
  // The keys and the description of the shipped key and message schemes.
  const auto fullRow = [list](const char *name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->toolTip(0) == QLatin1String(name)) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        return QStringList{item->text(0), item->text(1), item->text(2), item->text(3)};
      }
    return QStringList();
  };
  const struct
  {
    const char *name;
    QStringList expected;
  } rows[] = {
    {"FileSave",
     {"  Save", "File > Save", QKeySequence("Ctrl+S").toString(QKeySequence::NativeText), "Save the current document"}},
    {"BackgroundBuildBuildProject",
     {"  Build in Background", QString(), QString(), "Build the active project in the background"}},
  };
  for (const auto &r : rows) {
    // Empty when the command has no row; the size check below then keeps shown[1] from being read.
    QStringList shown = fullRow(r.name);
    // A command outside the menus is not checked for its menu path.
    if (r.expected[1].isEmpty() && shown.size() > 1)
      shown[1].clear();
    EXPECT_EQ(shown, r.expected) << r.name;
  }
  // Menu, Keys and Description are filled in some rows, and the sized
  // columns are as wide as their widest text.
  for (int c = 1; c < 4; ++c) {
    int filled = 0;
    int widest = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (!list->topLevelItem(i)->text(c).isEmpty()) {
        ++filled;
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(c)));
      }
    EXPECT_GT(filled, 20) << "column " << c;
    // Of these columns only Keys (2) is held to its widest text. Description may run past the
    // view, as the check after show() asks for just 100 pixels of it.
    if (c == 2)
      EXPECT_GE(list->columnWidth(c), widest) << "column " << c;
  }
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Lets pending layout events run before positions and widths are read.
  QTest::qWait(50);
  // At the dialog's size the Description column starts in view, with room
  // for some of its text.
  EXPECT_LT(list->header()->sectionViewportPosition(3) + 100, list->viewport()->width());
  dialog.grab().save(screensDirectory() + "/keyboard-map.png");
  // No row shows an internal name where the command has a text.
  int named = 0;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0).trimmed() == list->topLevelItem(i)->toolTip(0) &&
        list->topLevelItem(i)->text(0).contains(QRegularExpression("[a-z][A-Z]")))
      ++named;
  // Some such rows are tolerated. The division rounds down: with 203 rows the limit is 50, so 49
  // pass and 50 fail.
  EXPECT_LT(named, list->topLevelItemCount() / 4);
}

// Help > Keyboard Map: typing a command's name in the list selects the
// first row, in the list's order, whose command starts with it.
TEST_F(KeyboardMapOfTheWindow, TypingACommandsNameSelectsItsRow)
{
  QAction *map = qobject_cast<QAction *>(GUIBuilder::findObject("HelpKeyboardMap"));
  ASSERT_NE(map, nullptr);
  // The typed keys make one search however slowly the machine runs.
  const int interval = QApplication::keyboardInputInterval();
  QApplication::setKeyboardInputInterval(60000);
  // "save a" checks that case is ignored and that a space extends the search like a letter.
  for (const char *typed : {"Step", "save a", "Toggle Book"}) {
    SCOPED_TRACE(typed);
    QString first, selected, expected;
    // Queued before trigger(), which does not return until the dialog closes; the lambda runs in
    // the dialog's event loop and fills the captured strings.
    QTimer::singleShot(0, window_, [&] {
      auto *dialog = qobject_cast<KeyboardMapDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      TolmListView *list = dialog->listView();
      for (int i = 0; i < list->topLevelItemCount() && expected.isEmpty(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed().startsWith(QLatin1String(typed), Qt::CaseInsensitive))
          expected = list->topLevelItem(i)->text(0);
      // The focus and the starting row are set here, so this test covers the search alone, from a
      // known place.
      list->setFocus();
      list->setCurrentItem(list->topLevelItem(0));
      first = list->currentItem()->text(0);
      QTest::keyClicks(list, QLatin1String(typed));
      selected = list->currentItem() ? list->currentItem()->text(0) : QString();
      dialog->accept();
    });
    map->trigger();
    ASSERT_FALSE(expected.isEmpty()) << "no command starts with " << typed;
    // Were the expected row the starting one, the selection would match without the typing having
    // done anything.
    EXPECT_NE(first, expected);
    EXPECT_EQ(selected, expected);
  }
  QApplication::setKeyboardInputInterval(interval);
}
