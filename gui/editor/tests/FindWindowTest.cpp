// The find-in-files window: a folder search on a worker thread fills the
// result log, the refine field filters it, a row locates its match, Stop
// ends a search; a picture of the window with results.

#include "Bookmark.h"
#include "BuildLog.h"
#include "CodeEdit.h"
#include "EnvironmentSettings.h"
#include "FindFilesDialog.h"
#include "FindWindow.h"
#include "PunctuationProvider.h"
#include "DisclosurePanel.h"
#include "SearchBox.h"
#include "TolmToolButton.h"
#include "TolmLineEdit.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <unistd.h>

namespace {
QApplication *application() { return testApplication(); }

// Drops the callback it is handed, so a save that the settings schedule through it does not run
// during a test.
struct NoSave : EnvironmentSettings::SaveScheduler {
  void start(int, std::function<void()>) override {}
};

// Creates the file or truncates an existing one. A failed ASSERT_TRUE returns from this helper but
// not from the test that called it; gtest's fatal assertions also need the void return type.
void write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// qWaitFor() keeps the event loop running while it polls, so signals queued by the worker thread
// are delivered. The result is false if the search is still running after 60000 ms.
bool waitForEnd(FindWindow &w) {
  return QTest::qWaitFor([&] { return !w.isSearching(); }, 60000);
}
} // namespace

TEST(FindWindow, FolderTreeSearchFillsTheLog) {
  application();
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  auto settings = std::make_unique<EnvironmentSettings>(new NoSave);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  {
    QTemporaryDir tree;
    const QString t = tree.path();
    QDir(t).mkpath("src/drivers");
    QDir(t).mkpath(".hidden");
    write(t + "/src/main.c", "#include \"uart.h\"\nint main(void)\n{\n    uart_init(115200);\n    for (;;) uart_poll();\n}\n");
    write(t + "/src/drivers/uart.c", "void uart_init(int baud)\n{\n  UART0->BAUD = baud;\n}\nvoid uart_poll(void) {}\n");
    write(t + "/src/drivers/uart.h", "void uart_init(int baud);\nvoid uart_poll(void);\n");
    // Holds the search word too, but its name fits neither *.c nor *.h.
    write(t + "/src/notes.txt", "uart_init is called first\n");
    write(t + "/.hidden/copy.c", "uart_init();\n");
    // The link's target is relative to src/drivers, so it leads back to src. A search that
    // followed it would meet the same files again, and the row count below would no longer be 4.
    ASSERT_EQ(::symlink("..", QFile::encodeName(t + "/src/drivers/loop").constData()), 0);

    FindWindow w;
    w.resize(760, 420);
    w.show();
    // The spy must exist before find() starts, or it could miss the signal.
    QSignalSpy finished(&w, &FindWindow::searchFinished);
    FindParameters p;
    p.context = FindWindow::FolderTree;
    p.findText = "uart_init";
    p.flags = FindParameters::MatchCase | FindParameters::WholeWord;
    p.fileTypes = "C Files (*.c *.h)";
    p.folder = t;
    ASSERT_TRUE(w.find(p));
    EXPECT_FALSE(w.find(p)); // one search at a time
    ASSERT_TRUE(waitForEnd(w)) << "the search did not end";
    // The refused second find() adds no signal of its own.
    EXPECT_EQ(finished.size(), 1);
    QTreeWidget *log = w.resultList();
    // Three files (the hidden folder and the text file are left out), then the closing row.
    ASSERT_EQ(log->topLevelItemCount(), 4);
    // Paths are collected and sorted before the comparison, so the test does not depend on the
    // order in which the search reports files.
    QStringList files;
    int rows = 0;
    for (int i = 0; i < 3; ++i) {
      files << log->topLevelItem(i)->toolTip(0);
      rows += log->topLevelItem(i)->childCount();
      EXPECT_EQ(static_cast<BuildLogItem *>(log->topLevelItem(i))->countText(),
                QStringLiteral("%1 matches").arg(log->topLevelItem(i)->childCount()));
    }
    files.sort();
    EXPECT_EQ(files, (QStringList{t + "/src/drivers/uart.c", t + "/src/drivers/uart.h", t + "/src/main.c"}));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(log->topLevelItem(3)->text(0), QStringLiteral("Find complete"));
    EXPECT_EQ(w.statusText(), QStringLiteral("Search complete -- 3 matches in 3 files"));
    // Leading blanks go from the row text.
    bool sawMain = false;
    for (int i = 0; i < 3; ++i)
      if (log->topLevelItem(i)->toolTip(0).endsWith("main.c")) {
        EXPECT_EQ(log->topLevelItem(i)->child(0)->text(0), QStringLiteral("4: uart_init(115200);"));
        sawMain = true;
      }
    // Without this the loop above would pass unnoticed if no row belonged to main.c.
    EXPECT_TRUE(sawMain);
    // Activating a row locates the match: its file, line and column.
    QList<Bookmark> located;
    QObject::connect(&w, &FindWindow::locateBookmark, [&](const Bookmark &b) { located << b; });
    QTreeWidgetItem *row = log->topLevelItem(0)->child(0);
    // Emitting the tree's own signal stands in for the user's double click or Return on the row.
    emit log->itemActivated(row, 0);
    ASSERT_EQ(located.size(), 1);
    const Bookmark at = located.first();
    EXPECT_EQ(at.location(), log->topLevelItem(0)->toolTip(0));
    // A row reads "4: uart_init(115200);", so the part before the first ": " is the line number,
    // which has to equal the bookmark's line.
    const QStringList shown = row->text(0).split(QStringLiteral(": "));
    EXPECT_EQ(at.line(), shown.value(0).toInt());
    // Text precedes the match in all three files, blanks in main.c and "void " in the other two,
    // so the column is above zero whichever file comes first.
    EXPECT_GT(at.column(), 0);

    // A broader search for the picture, then the refine field.
    p.findText = "uart";
    // The file types and the folder stay in p from the first search; only the text and the flags
    // change, so "uart" may now match inside a word and in any case.
    p.flags = 0;
    ASSERT_TRUE(w.find(p));
    ASSERT_TRUE(waitForEnd(w));
    QApplication::processEvents();
    w.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/find-window.png"));
    w.grab().save(MORVALEN_BUILD_DIR "/screens/edit-cmds/find-window.png");
    w.refineField()->lineEdit()->setText("poll");
    // Called directly so that the check does not depend on when the field would apply its text.
    w.filterResults();
    int visible = 0;
    for (int i = 0; i < log->topLevelItemCount(); ++i)
      for (int k = 0; k < log->topLevelItem(i)->childCount(); ++k)
        if (!log->topLevelItem(i)->child(k)->isHidden()) ++visible;
    EXPECT_EQ(visible, 3);
    EXPECT_GT(w.filteredOut(), 0);
    // prepend() puts the number before the literal: a count of 5 gives "5 filtered out", which
    // must end the status text.
    EXPECT_TRUE(w.statusText().endsWith(QStringLiteral(" filtered out").prepend(QString::number(w.filteredOut()))));
  }
  // A search stopped at once ends; a big tree does not hang the window.
  {
    FindWindow w;
    FindParameters p;
    p.context = FindWindow::FolderTree;
    p.findText = "include";
    p.folder = "/usr/include";
    ASSERT_TRUE(w.find(p));
    w.stopFind();
    ASSERT_TRUE(waitForEnd(w)) << "a stopped search did not end";
    QTreeWidget *log = w.resultList();
    // The search may have finished before the stop reached it, so both outcomes are accepted and
    // the closing row is checked only for an interrupted one.
    if (w.wasInterrupted()) {
      ASSERT_GT(log->topLevelItemCount(), 0);
      EXPECT_EQ(log->topLevelItem(log->topLevelItemCount() - 1)->text(0), QStringLiteral("Find interrupted"));
    }
  }
  // The blocks above have closed by now, so the windows are destroyed before the settings object.
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(QString());
}

TEST(FindFilesDialog, DescribesTheRequestAndKeepsTheSettings) {
  application();
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  auto settings = std::make_unique<EnvironmentSettings>(new NoSave);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  {
    FindFilesDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Find in Files"));
    EXPECT_EQ(d.contextField()->currentText(), QStringLiteral("Current Project")); // the setting's default
    EXPECT_TRUE(d.disclosurePanel()->disclosureWidget()->isConcealed());
    d.setFindText("uart_init");
    // The enumerator doubles as the row of the context box, so the order of the box's entries must
    // follow the enum.
    d.contextField()->setCurrentIndex(FindWindow::FolderTree);
    d.contextChanged();
    EXPECT_FALSE(d.disclosurePanel()->disclosureWidget()->isConcealed());
    d.folderField()->setEditText("/tmp/src");
    d.fileTypesField()->setEditText("*.c *.h");
    const FindParameters p = d.request();
    EXPECT_EQ(p.context, int(FindWindow::FolderTree));
    EXPECT_EQ(p.findText, QStringLiteral("uart_init"));
    EXPECT_EQ(p.folder, QStringLiteral("/tmp/src"));
    d.show();
    d.adjustSize();
    QApplication::processEvents();
    d.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/find-in-files-dialog.png"));
    d.grab().save(MORVALEN_BUILD_DIR "/screens/edit-cmds/find-in-files-dialog.png");
    d.accept();
    // value(0) gives an empty string for an empty history, so a missing entry fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(historyEntries(*settings, "Find In Files/Find History", false).value(0), QString("uart_init"));
    // The context is stored as the text of its entry, not as an index.
    EXPECT_EQ(settings->value(settings->option("Find In Files/Context")), QStringLiteral("Folder And Sub-folders"));
    // An empty folder stands for the solution's folder.
    d.folderField()->setEditText(QString());
    EXPECT_EQ(d.request().folder, QStringLiteral("$(SolutionDir)"));
  }
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(QString());
}

TEST(FindWindow, OpenDocumentsAreSearchedAndReplacedInMemory) {
  application();
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  auto settings = std::make_unique<EnvironmentSettings>(new NoSave);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  {
    // Declared before the window, so the editors outlive it: the two sources below hand out their
    // addresses.
    CodeEdit a, b;
    a.setText("int count;\ncount = 1; // count\naccount");
    b.setText("no match here\n  count++;");
    a.setWindowTitle("a.c");
    b.setWindowTitle("b.c");
    FindWindow w;
    w.setCurrentEditorSource([&] { return &a; });
    w.setOpenEditorsSource([&] { return QList<CodeEdit *>{&a, &b}; });
    FindParameters p;
    p.context = FindWindow::AllOpenDocuments;
    p.findText = "count";
    p.flags = FindParameters::WholeWord | FindParameters::MatchCase;
    ASSERT_TRUE(w.find(p));
    ASSERT_TRUE(waitForEnd(w));
    QTreeWidget *log = w.resultList();
    // One row for each of the two documents and the closing row.
    ASSERT_EQ(log->topLevelItemCount(), 3);
    EXPECT_EQ(log->topLevelItem(0)->childCount(), 2); // one row per line, "account" is no whole word
    EXPECT_EQ(log->topLevelItem(1)->child(0)->text(0), QStringLiteral("2: count++;"));
    EXPECT_TRUE(w.replaceAllButton()->isEnabled());
    // Replace in every open document, each one undo step.
    w.replaceField()->setEditText("total");
    w.replaceAll();
    EXPECT_EQ(a.text(), QStringLiteral("int total;\ntotal = 1; // total\naccount"));
    EXPECT_EQ(b.text(), QStringLiteral("no match here\n  total++;"));
    // The three replacements in this document form a single undo step.
    EXPECT_EQ(a.document()->undoList().size(), 1);
    // The current document only.
    p.context = FindWindow::CurrentDocument;
    p.findText = "total";
    ASSERT_TRUE(w.find(p));
    ASSERT_TRUE(waitForEnd(w));
    // "total" occurs three times in the current document, but on two lines, and the count goes by
    // lines. A search of one document names no files.
    EXPECT_EQ(w.statusText(), QStringLiteral("Search complete -- 2 matches"));
    // With typographic punctuation the dash is an em dash.
    PunctuationProvider::global().setTypographic(true);
    // The text changes without a new search, so the status is put together with the punctuation in
    // force when it is asked for.
    EXPECT_EQ(w.statusText(), QString::fromUtf8("Search complete \xE2\x80\x94 2 matches"));
    // The provider is global; left on, the setting would reach the checks below and later tests.
    PunctuationProvider::global().setTypographic(false);
    // Nothing found: no closing row.
    p.findText = "nowhere";
    ASSERT_TRUE(w.find(p));
    ASSERT_TRUE(waitForEnd(w));
    // The rows of the previous search are gone as well.
    EXPECT_EQ(log->topLevelItemCount(), 0);
    EXPECT_EQ(w.statusText(), QStringLiteral("Search complete -- no matches"));
  }
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(QString());
}

// The dialog's options start concealed for a project search: the header
// says which options are on, and a click on it shows the folder, the file
// types and the option boxes.
TEST(FindFilesDialog, TheConcealedOptionsOpenFromTheirHeader) {
  application();
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  auto settings = std::make_unique<EnvironmentSettings>(new NoSave);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  {
    // Set before the dialog is built, so that it starts out with both options on.
    settings->setSetting("Find In Files/Match Case", "Yes");
    settings->setSetting("Find In Files/Use RegExp", "Yes");
    FindFilesDialog d;
    d.show();
    QApplication::processEvents();
    DisclosureWidget *header = d.disclosurePanel()->disclosureWidget();
    ASSERT_TRUE(header->isConcealed());
    EXPECT_FALSE(d.folderField()->isVisible());
    // The ampersand marks the mnemonic letter and is part of the label's text.
    EXPECT_EQ(header->label()->text(), QStringLiteral("Fin&d options: match case, regexp"));
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(header->isConcealed());
    EXPECT_TRUE(d.folderField()->isVisible());
    EXPECT_TRUE(d.fileTypesField()->isVisible());
    // Once the boxes themselves can be seen, the header no longer lists the options that are on.
    EXPECT_EQ(header->label()->text(), QStringLiteral("Fin&d options:"));
  }
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(QString());
}
