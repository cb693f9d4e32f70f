// The main window's editors and the session file: opening files, the
// untitled names, the header and source switch, the window list, the close
// guard, files changed on disk, the undo list, the load progress, and the
// session file written and read back.
#include "Bookmark.h"
#include "BuildLog.h"
#include "BookmarkRecord.h"
#include "HistoryManager.h"
#include "WorkspaceWindows.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "FindWindow.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "QMyListBox.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmProjectLoadProgress.h"
#include "TolmWindow.h"
#include "WindowGroup.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <QUrl>

#include <QXmlStreamReader>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>

namespace {

// The assertion needs a function returning void, and on failure it leaves this helper, not the
// test that called it. The file is closed when the helper returns, so the bytes are written out
// before the caller opens the same path through the window.
void writeFile(const QString &path, const QByteArray &data)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
  file.write(data);
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that depends
// on the difference checks QFileInfo::exists() first.
QByteArray readFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window over a copy of the example solution.
class Editors : public SampleSolutionTest
{
protected:
  EnvironmentPropertyValue *option(const char *key) { return settings_->option(QString::fromLatin1(key)); }
};

TEST_F(Editors, UntitledDocumentsShareOneCounterAndAFileOpensOnce)
{
  window_->newBlankFile();
  // The %1 takes the number. The pattern changes between the calls but the count goes on, so the
  // three titles carry 1, 2 and 3 and the second blank file is File3, not File2.
  window_->newTextDocument("Report%1.txt");
  window_->newBlankFile();
  EXPECT_EQ(titles(), (QStringList{"File1.txt", "Report2.txt", "File3.txt"}));
  // Untitled documents are not on disk and are not recorded as files.
  for (QWidget *e : window_->editors())
    EXPECT_TRUE(TolmWindow::editorPath(e).isEmpty());
  TolmCodeEdit *first = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(first, nullptr);
  // Both openings return the editor already there, through openTextFile() and through openFile(),
  // so the count below is the three untitled documents and main.c, four in all.
  EXPECT_EQ(window_->openTextFile(Path(file("main.c"))), first);
  EXPECT_EQ(window_->openFile(Path(file("main.c")), 0), first);
  EXPECT_EQ(window_->codeEditors().size(), 4);
  // Each opening is a visit in the file history, the second one too.
  int visits = 0;
  // Stays 0 if no bookmark has this location, which fails the check below as well. The expected 3
  // is the two openTextFile() calls and the one openFile() call on main.c above.
  for (const Bookmark &b : WorkspaceHistories::of(window_)->files()->sortedBookmarks(HistoryGrouping(0), 100))
    if (b.location() == file("main.c"))
      visits = b.visits();
  EXPECT_EQ(visits, 3);
  EXPECT_EQ(WindowGroup::groupOf(first), window_->editGroup());
  // A missing file gives null and leaves no empty editor behind: the count is still the four from
  // above.
  EXPECT_EQ(window_->openTextFile(Path(file("no-such-file.c"))), nullptr);
  EXPECT_EQ(window_->codeEditors().size(), 4);
  // At a line and column: 1-based in, 0-based in the document.
  TolmCodeEdit *stats = window_->openFileAtLine(Path(file("stats.c")), 3, 5);
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->document()->caret().line, 4);
  EXPECT_EQ(stats->document()->caret().column, 2);
  // A located build result or find opens its place in the editor.
  window_->locateBookmark(Bookmark(file("stats.h"), 3, 1));
  TolmCodeEdit *header = qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(file("stats.h"))));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->document()->caret().line, 2);
  EXPECT_EQ(window_->currentCodeEdit(true), header);
}

TEST_F(Editors, TheHeaderSwitchFindsTheCounterpartByExactExtension)
{
  QTemporaryDir dir;
  // Names such as main.h and MAIN.h differ in case alone, so the table needs a file system that
  // keeps them apart. The pairs main.S with main.h and only.h with only.S show that the search
  // from a source to its header is not the mirror of the search from a header.
  for (const char *name : {"main.S", "main.h", "MAIN.C", "MAIN.h", "util.h", "util.c", "only.h", "only.S", "x.cpp",
                           "x.hpp"})
    writeFile(dir.path() + "/" + name, "/* text */\n");
  const struct
  {
    const char *from;
    const char *to; // null: nothing opens
  } rows[] = {{"main.S", "main.h"}, {"util.h", "util.c"}, {"util.c", "util.h"}, {"x.cpp", "x.hpp"},
              // A header never looks for an upper-case .S; MAIN.C is not "c".
              {"only.h", nullptr},  {"MAIN.C", nullptr}};
  // Editors stay open from row to row. By the third row both util files are open already, so that
  // row checks a switch to an open editor, while the second one checks a switch that has to open
  // util.c.
  for (const auto &row : rows) {
    TolmCodeEdit *from = window_->openTextFile(Path(dir.path() + "/" + row.from));
    ASSERT_NE(from, nullptr) << row.from;
    window_->focusEdit(from);
    // Counted after the row's own file is open, so that a difference below can come from the
    // switch alone.
    const int before = int(window_->editors().size());
    window_->goToHeader();
    TolmCodeEdit *now = window_->currentCodeEdit(true);
    if (row.to) {
      ASSERT_NE(now, nullptr);
      EXPECT_EQ(QFileInfo(now->filePath()).fileName(), row.to) << row.from;
    } else {
      // With no counterpart the switch must leave both the number of editors and the current
      // editor as they were; checking the focus alone would miss an editor opened in the
      // background.
      EXPECT_EQ(int(window_->editors().size()), before) << row.from;
      EXPECT_EQ(now, from) << row.from;
    }
  }
  // The opposite group: the header opens in the right-hand editor group.
  TolmCodeEdit *source = window_->openTextFile(Path(dir.path() + "/main.S"));
  // main.h is still open from the first row of the table, so this also checks that a header
  // already open ends up in the right-hand group and is not left where it was.
  window_->focusEdit(source);
  window_->goToHeaderOpposite();
  QWidget *header = window_->findEditor(Path(dir.path() + "/main.h"));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(WindowGroup::groupOf(header), window_->dockSite("DockEditRight"));
}

TEST_F(Editors, TheWindowListShowsTheSettingsNumberOfEditors)
{
  for (const char *name : {"main.c", "stats.c", "stats.h"})
    ASSERT_NE(window_->openTextFile(Path(file(name))), nullptr);
  // With three files open the settings 1, 2, 3 and 9 give 1, 2, 3 and 3 entries: the setting is an
  // upper limit, and a larger one adds no empty entries.
  for (int setting : {1, 2, 3, 9}) {
    option("Environment/Max Window Menu Items")->setValue(setting);
    // The list is rebuilt by this call, so it has to follow each change of the setting. The editor
    // passed is the first one, and after the last pass the first entry is expected to be checked.
    window_->refreshWindowActions(window_->editors().first());
    int visible = 0;
    for (TolmAction *a : TolmWindow::windowListActions())
      visible += a->isVisible();
    EXPECT_EQ(visible, qMin(setting, 3)) << setting;
    EXPECT_EQ(window_->listedEditorCount(), qMin(setting, 3)) << setting;
    EXPECT_FALSE(window_->noOpenEditorsAction()->isVisible());
  }
  EXPECT_TRUE(TolmWindow::windowListActions().first()->isChecked());
  EXPECT_TRUE(TolmWindow::windowListActions().first()->statusTip().startsWith("Activates the window containing "));
}

TEST_F(Editors, TheCloseGuardRefusesWhileBusyAndAsksAboutUnsavedEdits)
{
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  // In each of these states the guard gives one message and returns false before it touches an
  // editor. Running and Stopped share one text, since a stopped program is still being debugged.
  const struct
  {
    int state;
    const char *text;
  } refusals[] = {{TolmWindow::Building, "You cannot exit or close a solution while building."},
                  {TolmWindow::Running, "You cannot exit or close a solution while debugging."},
                  {TolmWindow::Stopped, "You cannot exit or close a solution while debugging."}};
  for (const auto &row : refusals) {
    boxes_.clear();
    window_->setState(row.state);
    EXPECT_FALSE(window_->okToClose("Exit"));
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_.first().endsWith(row.text)) << boxes_.first();
    EXPECT_EQ(window_->editors().size(), 1);
    // A refusal must also leave the display enabled, or the window would stay frozen after the
    // message is gone.
    EXPECT_TRUE(window_->isDisplayEnabled());
  }
  // Without this the guard would refuse at the state check, and the questions about unsaved files
  // below would not be reached.
  window_->setState(TolmWindow::Idle);
  // An edited file: Cancel keeps everything open.
  const QByteArray original = readFile(file("main.c"));
  main->document()->typeText("/* edited */");
  ASSERT_TRUE(main->isModified());
  boxes_.clear();
  // The answers_ list holds the replies that the next message boxes get, in order, and boxes_
  // collects the texts they showed. Both come from the fixture, so a test sets the replies before
  // the call that asks.
  answers_ = {TolmDialog::Cancel};
  EXPECT_FALSE(window_->okToClose("Exit"));
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_.first().contains("The following files have been edited but not saved:\n\n   main.c"))
    << boxes_.first();
  ASSERT_EQ(window_->editors().size(), 1);
  EXPECT_TRUE(main->isModified());
  // Save None closes it without writing the file.
  answers_ = {TolmDialog::SaveNone};
  // A successful close removes the editors, so main is not used after this call and the file is
  // opened again below as a new editor.
  EXPECT_TRUE(window_->okToClose("Exit"));
  EXPECT_TRUE(window_->editors().isEmpty());
  EXPECT_EQ(readFile(file("main.c")), original);
  // Save All writes it.
  TolmCodeEdit *again = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(again, nullptr);
  again->document()->typeText("/* kept */");
  answers_ = {TolmDialog::SaveAll};
  EXPECT_TRUE(window_->okToClose("Exit"));
  EXPECT_TRUE(readFile(file("main.c")).contains("/* kept */"));
  // Nothing to save, nothing running: no question at all.
  boxes_.clear();
  EXPECT_TRUE(window_->okToClose("Exit"));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n");
}

TEST_F(Editors, ASessionBringsBackItsEditorsCaretsAndFocus)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  TolmCodeEdit *header = window_->openTextFile(Path(file("stats.h")));
  ASSERT_TRUE(main && stats && header);
  // Gives Save All a changed source file to write as well as the session. The check for this text
  // in main.c further down shows that both were saved.
  main->document()->typeText("/* session */");
  stats->document()->setCaret(9, 5);
  window_->show();
  window_->focusEdit(stats);
  QApplication::processEvents();
  ASSERT_EQ(window_->currentCodeEdit(false), stats);
  // Set to something to look for: it is stored in the window's own record, the last element of the
  // session, and has to come back when the solution is opened again.
  window_->setBuildConfiguration("Release");
  window_->fileSaveAllClicked();
  const QString session = work_.path() + "/hello/hello.kqs";
  ASSERT_TRUE(QFileInfo::exists(session));
  // The xmllint program must be installed: execute() gives a negative value when a program cannot
  // be started, which fails here just as a file that is not well formed does.
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", session}), 0);
  const QByteArray text = readFile(session);
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Sarnel_Session_File>"))
    << text.left(120).constData();
  QDomDocument document;
  ASSERT_TRUE(document.setContent(text));
  const QDomElement root = document.documentElement();
  EXPECT_EQ(root.tagName(), "session");
  const QDomElement files = root.firstChildElement("Files");
  ASSERT_FALSE(files.isNull());
  QStringList paths;
  for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    EXPECT_EQ(e.tagName(), "SessionOpenFile");
    for (const char *a : {"x", "y", "top", "left", "selected", "path", "debugPath", "codecName", "useBinaryEdit",
                          "useTextEdit", "name"})
      EXPECT_TRUE(e.hasAttribute(a)) << a;
    // The count goes with the list of names above: together they fix the exact set, so an
    // attribute added to the session record has to be added here too.
    EXPECT_EQ(e.attributes().count(), 11);
    paths << e.attribute("path");
  }
  // The paths are relative to the session's directory and in opening order. The last part of this
  // test, which moves the whole directory, depends on their being relative.
  EXPECT_EQ(paths, (QStringList{"main.c", "stats.c", "stats.h"}));
  EXPECT_EQ(root.lastChildElement().tagName(), "TolmWindow");
  EXPECT_EQ(root.lastChildElement().attribute("buildConfiguration"), "Release");
  EXPECT_FALSE(root.firstChildElement("Project").isNull());
  EXPECT_TRUE(readFile(file("main.c")).contains("/* session */"));
  // Every element writes its attributes in one fixed order (by name), so
  // that saving an unchanged session gives the same bytes in every run.
  {
    // A stream reader is used here because it reports attributes in the order of the text, which a
    // DOM tree does not promise to keep.
    QXmlStreamReader reader(text);
    int checked = 0;
    while (!reader.atEnd()) {
      if (reader.readNext() != QXmlStreamReader::StartElement)
        continue;
      QStringList names;
      for (const QXmlStreamAttribute &a : reader.attributes())
        names << a.name().toString();
      QStringList sorted = names;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(names, sorted) << reader.name().toString().toStdString();
      // Counts elements with three or more attributes, because shorter lists can be in order by
      // chance. The three file records give three, so the minimum of 4 asks for at least one more
      // element of that kind.
      if (names.size() > 2)
        ++checked;
    }
    // The reader is also at its end after an error, so without this check a text that breaks off
    // early would pass with the elements read so far.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_GE(checked, 4);
    // Nothing has changed since the first save, so the bytes must match exactly, not just the
    // elements.
    ASSERT_TRUE(window_->saveSession());
    EXPECT_EQ(readFile(session), text);
  }

  // Close and open again: the same editors, caret and focus.
  ASSERT_TRUE(window_->okToClose("Close"));
  EXPECT_TRUE(window_->editors().isEmpty());
  // Cleared so that the Release found after the reopening can come from the session file alone,
  // and not from what the window still held.
  window_->setBuildConfiguration(QString());
  ASSERT_TRUE(window_->openSolution(solution_));
  QApplication::processEvents();
  EXPECT_EQ(titles(), (QStringList{"main.c", "stats.c", "stats.h"}));
  TolmCodeEdit *restored = qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(file("stats.c"))));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->document()->caret().line, 9);
  EXPECT_EQ(restored->document()->caret().column, 5);
  EXPECT_EQ(window_->currentCodeEdit(false), restored);
  EXPECT_EQ(window_->buildConfiguration(), "Release");

  // The whole directory moved: relative paths still find the files.
  ASSERT_TRUE(window_->okToClose("Close"));
  const QString moved = work_.path() + "/moved";
  // The editors are closed first, and the session moves along with the solution it lies beside.
  // From here on solution_ names a path that no longer exists, so the new path is spelled out.
  ASSERT_TRUE(QDir().rename(work_.path() + "/hello", moved));
  ASSERT_TRUE(window_->openSolution(moved + "/hello.kqp"));
  EXPECT_EQ(titles(), (QStringList{"main.c", "stats.c", "stats.h"}));
}

TEST_F(Editors, TerminationSignalsSaveTheSessionAsAQuitDoes)
{
  const QString session = work_.path() + "/hello/hello.kqs";
  for (int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(window_->openSolution(solution_));
    // Removed after the solution is open, so that the file found below must have been written by
    // the signal. Otherwise the second pass could read what the first one left.
    QFile::remove(session);
    TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
    ASSERT_NE(stats, nullptr);
    stats->document()->setCaret(7, 3);
    window_->setBuildConfiguration("Release");
    int quits = 0;
    // The callback stands in for quitting the application, which would end the test run. It counts
    // its calls, so that a signal that quits twice is noticed too.
    TolmWindow::installTerminationSignals(window_, [&quits] { ++quits; });
    ASSERT_EQ(raise(number), 0);
    // Waits at most 500 times 10 ms, about 5 seconds, with the event loop running, and stops at
    // the first call of the callback.
    for (int i = 0; i < 500 && quits == 0; ++i)
      QTest::qWait(10);
    // The callback holds a reference to quits, a variable of this pass, so it has to be taken out
    // before the pass ends. It also puts an end to the handling before the second signal installs
    // it anew.
    TolmWindow::uninstallTerminationSignals();
    EXPECT_EQ(quits, 1);
    ASSERT_TRUE(QFileInfo::exists(session));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(readFile(session)));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.lastChildElement("TolmWindow").attribute("buildConfiguration"), "Release");
    bool found = false;
    for (QDomElement e = root.firstChildElement("Files").firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
      if (e.attribute("path") == "stats.c") {
        found = true;
        // y is the line and x the column, both as the document counts them: setCaret(7, 3) is
        // stored as y 7 and x 3.
        EXPECT_EQ(e.attribute("y"), "7");
        EXPECT_EQ(e.attribute("x"), "3");
      }
    EXPECT_TRUE(found);
    ASSERT_TRUE(window_->okToClose("Close"));
    window_->setBuildConfiguration(QString());
  }
}

TEST_F(Editors, AFileThatIsNotASolutionIsRefusedWithoutClosingTheOpenOne)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  // The document type is not closed, so this file fails in the XML parser and the message can give
  // a line. The other file is well formed but has another document type, which takes a separate
  // check and a separate message.
  writeFile(work_.path() + "/broken.kqp", "<?xml version=\"1.0\"?>\n<!DOCTYPE Sarnel_Project_File\n<solution>\n");
  writeFile(work_.path() + "/other.kqp", "<!DOCTYPE html>\n<html></html>\n");
  const struct
  {
    QString path;
    const char *said;
  } rows[] = {{file("main.c"), "is not a solution file: "},
              {work_.path() + "/other.kqp", "a solution file begins with <!DOCTYPE Sarnel_Project_File>"},
              {work_.path() + "/broken.kqp", "is not a solution file: line "}};
  for (const auto &row : rows) {
    boxes_.clear();
    EXPECT_FALSE(window_->openSolution(row.path)) << row.path.toStdString();
    ASSERT_EQ(boxes_.size(), 1) << row.path.toStdString();
    EXPECT_TRUE(boxes_.first().contains(row.said)) << boxes_.first().toStdString();
    EXPECT_TRUE(boxes_.first().contains(row.path)) << boxes_.first().toStdString();
    // The open solution and its editors stay.
    EXPECT_TRUE(window_->isSolutionLoaded());
    // The same pointer as before shows that the editor was kept all along, not closed and opened
    // again after the refusal.
    EXPECT_EQ(window_->findEditor(Path(file("main.c"))), main);
  }
}

TEST_F(Editors, OldLatinOneSessionsAreReadAndAnUnreadableOneIsKept)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  const QString session = work_.path() + "/hello/hello.kqs";
  // Written by earlier versions: Latin-1, no declaration.
  writeFile(file("caf\xc3\xa9.c"), "int x;\n");
  writeFile(session, "<!DOCTYPE Sarnel_Session_File>\n<session>\n <Files>\n  <SessionOpenFile x=\"2\" y=\"0\" "
                     "path=\"caf\xe9.c\" useTextEdit=\"1\" selected=\"1\" codecName=\"Default\"/>\n </Files>\n"
                     "</session>\n");
  EXPECT_TRUE(window_->readSessionFile(window_->sessionObjects(), session));
  ASSERT_EQ(titles(), QStringList{QString::fromUtf8("caf\xc3\xa9.c")});
  EXPECT_TRUE(boxes_.isEmpty());

  // A damaged file: reported with its place, nothing reset, kept.
  const QByteArray damaged = "<?xml version=\"1.0\"?>\n<session>\n <Files>\n  <SessionOpenFile path=\"main.c\"\n";
  writeFile(session, damaged);
  boxes_.clear();
  EXPECT_FALSE(window_->readSessionFile(window_->sessionObjects(), session));
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_.first().contains(session)) << boxes_.first();
  EXPECT_TRUE(boxes_.first().contains("line ")) << boxes_.first();
  EXPECT_EQ(titles(), QStringList{QString::fromUtf8("caf\xc3\xa9.c")});
  EXPECT_EQ(readFile(session), damaged);
  // The next save keeps the damaged file beside the new one.
  EXPECT_TRUE(window_->saveSession());
  // The damaged text is moved aside under a new name before the session is written, so whatever
  // could still be rescued from it by hand is not lost to a save.
  EXPECT_EQ(readFile(session + ".unreadable"), damaged);
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", session}), 0);
  // A second save writes over its own file only.
  EXPECT_TRUE(window_->saveSession());
  EXPECT_EQ(readFile(session + ".unreadable"), damaged);
  EXPECT_FALSE(QFileInfo::exists(session + ".unreadable2"));
}

TEST_F(Editors, TheReaderRestoresOnlyTheWindowsOwnSelectionsAndOpensNoFileByType)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  const QString session = work_.path() + "/hello/hello.kqs";
  // The script writes this file when it runs, so its absence is the proof that the script was only
  // opened.
  const QString marker = work_.path() + "/ran.txt";
  writeFile(file("evil.js"), ("MVSys.writeStringToFile(\"" + marker + "\", \"ran\");\n").toUtf8());
  // A true copy of the solution, so it would load if the reader chose the way of opening by the
  // file's type.
  writeFile(file("other.kqp"), readFile(solution_));
  const QString before = window_->objectName();
  // The window's record mixes properties that a session may set with some it may not, such as the
  // object name and the style sheet. The &#10; is a line break that survives in an attribute,
  // where a plain one would be read as a space; it separates the two search directories.
  writeFile(session, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<session>\n <Files>\n"
                     "  <SessionOpenFile path=\"evil.js\"/>\n"
                     "  <SessionOpenFile path=\"other.kqp\"/>\n </Files>\n"
                     " <TolmWindow objectName=\"hijacked\" windowTitle=\"hijacked\" styleSheet=\"* { color: red }\""
                     " fileDialogDefaultFilter=\"*.c\" debugSearchPath=\"/a&#10;/b\"/>\n</session>\n");
  ASSERT_TRUE(window_->readSessionFile(window_->sessionObjects(), session));
  EXPECT_EQ(window_->objectName(), before);
  EXPECT_NE(window_->windowTitle(), "hijacked");
  EXPECT_TRUE(window_->styleSheet().isEmpty());
  EXPECT_EQ(window_->fileDialogDefaultFilter(), "*.c");
  EXPECT_EQ(window_->debugSearchPath(), (QStringList{"/a", "/b"}));
  // Both records open as text; the script does not run and the other
  // solution is not loaded.
  EXPECT_EQ(titles(), (QStringList{"evil.js", "other.kqp"}));
  // Gives a script start that was merely queued the chance to happen before the marker is looked
  // for.
  QApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(marker));
  EXPECT_TRUE(window_->isSolutionLoaded());
}

TEST_F(Editors, ScriptsDroppedOrSentByAnotherStartOpenWithoutRunning)
{
  const QString marker = work_.path() + "/ran.txt";
  writeFile(file("drop.js"), ("MVSys.writeStringToFile(\"" + marker + "\", \"ran\");\n").toUtf8());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file("drop.js")), QUrl::fromLocalFile(file("main.c")),
                QUrl::fromLocalFile(file("stats.h"))});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Delivered as the window's drop handling sees it at the end of a drag.
  static_cast<QObject *>(window_)->event(&drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(titles(), (QStringList{"drop.js", "main.c", "stats.h"}));
  // The file is open already, so the message has to find its editor: the count stays at three and
  // the script still does not run.
  window_->handleMessage(file("drop.js"));
  QApplication::processEvents();
  EXPECT_EQ(window_->editors().size(), 3);
  EXPECT_FALSE(QFileInfo::exists(marker));
  // The Run command on the editor runs it.
  window_->focusEdit(window_->findEditor(Path(file("drop.js"))));
  // This is also the control for the checks above: the marker appears now, so its absence before
  // was not due to a script that could not work.
  window_->runScript();
  EXPECT_TRUE(QFileInfo::exists(marker));
  // A solution sent by another start opens as a solution.
  window_->handleMessage(solution_);
  EXPECT_TRUE(window_->isSolutionLoaded());
}

TEST_F(Editors, AFileChangedOnDiskIsReloadedOnActivationAndAnEditIsNeverLostSilently)
{
  window_->show();
  QApplication::setActiveWindow(window_);
  TolmCodeEdit *clean = window_->openTextFile(Path(file("stats.h")));
  TolmCodeEdit *edited = window_->openTextFile(Path(file("stats.c")));
  ASSERT_TRUE(clean && edited);
  edited->document()->typeText("/* mine */");
  // The time is set ahead by hand because two writes in quick succession can carry the same
  // modification time and the change would go unseen. The second change to stats.c uses 20
  // seconds, not 10, so that it differs from the first. The file must be open for setFileTime() to
  // work.
  const auto changeOnDisk = [](const QString &path, const QByteArray &text, int seconds) {
    writeFile(path, text);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
  };
  changeOnDisk(file("stats.h"), "/* outside */\n", 10);
  changeOnDisk(file("stats.c"), "/* outside too */\n", 10);
  // Turns off the question for files without edits. The edited file must still be asked about,
  // which is why exactly one box is expected.
  option("Text Editor/Confirm Modified File Reload")->setValue(false);
  // The edited one is asked about (No keeps the edit); the clean one
  // reloads without a question.
  answers_ = {TolmDialog::No};
  boxes_.clear();
  // Activating a window that is active already changes nothing, so another window takes the
  // activation first and the main window then gets it back.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::setActiveWindow(window_);
  QTRY_VERIFY_WITH_TIMEOUT(clean->document()->text().contains("outside"), 30000);
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_.first().contains("has also been modified externally")) << boxes_.first();
  EXPECT_TRUE(edited->document()->text().contains("/* mine */"));
  EXPECT_TRUE(edited->isModified());
  // Not asked again until the file changes once more.
  window_->refreshEditors();
  // The list of boxes was not cleared, so 1 means no new question, and the 2 further down means
  // one more after the second change on disk.
  EXPECT_EQ(boxes_.size(), 1);
  changeOnDisk(file("stats.c"), "/* outside again */\n", 20);
  answers_ = {TolmDialog::Yes};
  window_->refreshEditors();
  EXPECT_EQ(boxes_.size(), 2);
  EXPECT_TRUE(edited->document()->text().contains("outside again"));
  EXPECT_FALSE(edited->isModified());
}

TEST_F(Editors, TheUndoListChoosesWithTheLeftButtonOverARow)
{
  TolmCodeEdit *code = window_->newTextDocument("File%1.txt");
  for (const char *text : {"a\n", "b\n", "c\n"}) {
    CodeEditDocument *d = code->document();
    // Each insertion gets a transaction of its own, so that it becomes a separate step of the undo
    // list and not part of one joined step.
    d->beginTransaction();
    d->insertText(d->caret(), QString::fromLatin1(text));
    d->endTransaction();
  }
  const int steps = int(code->document()->undoList().size());
  ASSERT_EQ(steps, 3);
  window_->focusEdit(code);
  // The tool bars' Undo and Redo buttons drop these lists down.
  EXPECT_NE(window_->findChild<QMenu *>("undo-menu"), nullptr);
  EXPECT_NE(window_->findChild<QMenu *>("redo-menu"), nullptr);
  QMenu menu;
  QObject::connect(&menu, &QMenu::aboutToShow, window_, &TolmWindow::undoMenuAboutToShow);
  // Emits the signal by hand: the list gets filled as it would before the menu drops down, without
  // a popup that would wait for input.
  emit menu.aboutToShow();
  auto *list = qobject_cast<QMyListBox *>(window_->undoListBox(false));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), steps);
  // A fixed size gives the rows real positions and leaves room below the three of them, where the
  // point (5, 195) hits no row.
  list->resize(300, 200);
  QSignalSpy chosen(list, &QMyListBox::selected);
  const QPoint row1 = list->visualItemRect(list->item(1)).center();
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row1);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(5, 195));
  EXPECT_EQ(chosen.count(), 0);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row1);
  ASSERT_EQ(chosen.count(), 1);
  // Rows count from 0 and choosing one undoes everything down to it. Row 1 means two steps, so of
  // the three one stays in the undo list and two move to the redo list.
  EXPECT_EQ(chosen.first().first().toInt(), 1);
  EXPECT_EQ(int(code->document()->undoList().size()), 1);
  EXPECT_EQ(int(code->document()->redoList().size()), 2);
}

TEST_F(Editors, TheSearchCommandsAskTheFindWindowForTheWordOrTheTags)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  // NOTFIXME is there to be left out: it has no comment opening before it and the tag is not a
  // whole word in it. The other two lines are the 2 matching lines expected at the end.
  writeFile(file("main.c"), readFile(file("main.c")) + "\n/* FIXME: one */\n// TODO two\nint NOTFIXME;\n");
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.h")));
  ASSERT_NE(stats, nullptr);
  window_->show();
  window_->focusEdit(stats);
  // The word at the caret, whole and in its case, in the whole solution.
  const QStringList lines = stats->document()->lines();
  int line = 0;
  while (line < lines.size() && !lines[line].contains("count_primes"))
    ++line;
  // Stops the test when the word is not in the file, since the next line would then read past the
  // end of the list.
  ASSERT_LT(line, lines.size());
  // Two characters into the word, so the command has to look both ways from the caret to get all
  // of it.
  stats->document()->setCaret(line, int(lines[line].indexOf("count_primes")) + 2);
  auto *find = qobject_cast<FindWindow *>(GUIBuilder::findObject("$ide_find_window"));
  ASSERT_NE(find, nullptr);
  window_->findInSolution();
  // The search goes on after the command returns, so the results are read once it has finished,
  // with 30 seconds as the limit.
  QTRY_VERIFY_WITH_TIMEOUT(!find->isSearching(), 30000);
  FindParameters asked = find->currentRequest();
  EXPECT_EQ(asked.findText, "count_primes");
  EXPECT_EQ(asked.context, int(FindWindow::EntireSolution));
  // The mask leaves other flags open and requires just these two.
  EXPECT_EQ(asked.flags & (FindParameters::WholeWord | FindParameters::MatchCase),
            FindParameters::WholeWord | FindParameters::MatchCase);
  // stats.h declares it, stats.c defines it, main.c calls it.
  EXPECT_GE(find->filesWithMatches(), 3) << find->statusText();
  // The tags: a comment opening, then either word, whole.
  option("Text Editor/FIXME Tags")->setStringList(QStringList{"FIXME", "TODO"});
  window_->findFixmeTags();
  QTRY_VERIFY_WITH_TIMEOUT(!find->isSearching(), 30000);
  asked = find->currentRequest();
  EXPECT_EQ(asked.findText, "(//|/\\*)\\s*\\b(FIXME|TODO)\\b");
  EXPECT_TRUE(asked.flags & FindParameters::RegExp);
  EXPECT_EQ(find->matchingLines(), 2) << find->statusText();
}

TEST_F(Editors, ChangedApplicationFontsAskForARestartThatTheCloseGuardAllows)
{
  window_->show();
  const auto runOptions = [this](bool changeFont) {
    // toolOptionsClicked() does not return while its dialog is open. The timer is queued before
    // the call and fires inside the dialog's event loop, where it changes the font and closes the
    // dialog. Started after the call it would come too late.
    QTimer::singleShot(0, window_, [this, changeFont] {
      if (changeFont)
        option("Environment/Application Main Font")->setValue(QString("DejaVu Sans,11"));
      if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->reject();
    });
    window_->toolOptionsClicked();
  };
  // Nothing that needs a restart: no question.
  boxes_.clear();
  runOptions(false);
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n");
  // No keeps running.
  answers_ = {TolmDialog::No};
  runOptions(true);
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_.first().contains("needs to be restarted")) << boxes_.first();
  EXPECT_FALSE(window_->isRestartRequested());
  // Yes while building: the close guard refuses and nothing restarts.
  window_->setState(TolmWindow::Building);
  // Two boxes are answered: Yes to the restart, then Ok to the guard's message that a build is
  // running.
  answers_ = {TolmDialog::Yes, TolmDialog::Ok};
  runOptions(true);
  EXPECT_FALSE(window_->isRestartRequested());
  // The state must be idle again, or the last run would be refused like the one before.
  window_->setState(TolmWindow::Idle);
  answers_ = {TolmDialog::Yes};
  runOptions(true);
  EXPECT_TRUE(window_->isRestartRequested());
}

TEST_F(Editors, AnExportedBuildOpensAsTheNextUntitledDocument)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  window_->newBlankFile();
  ASSERT_TRUE(window_->exportBuild(window_->activeProject(), false));
  EXPECT_EQ(titles(), (QStringList{"File1.txt", "File2.txt"}));
  auto *document = qobject_cast<TolmCodeEdit *>(window_->editors().last());
  ASSERT_NE(document, nullptr);
  // Keeps the comparison below from passing with two empty texts.
  ASSERT_FALSE(window_->lastExport().isEmpty());
  EXPECT_EQ(document->document()->text(), window_->lastExport().join("\n"));
  EXPECT_TRUE(document->document()->text().contains("main.c"));
}

TEST_F(Editors, TheCloseCommandsStopAtAnEditorThatStaysOpen)
{
  window_->show();
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  TolmCodeEdit *stats = window_->openTextFile(Path(file("stats.c")));
  TolmCodeEdit *header = window_->openTextFile(Path(file("stats.h")));
  ASSERT_TRUE(main && stats && header);
  stats->document()->typeText("/* edited */");
  // Unedited windows only.
  window_->closeAllUneditedWindows();
  QApplication::processEvents();
  EXPECT_EQ(titles(), QStringList{"stats.c"});
  // Close All asks about the edited one: Cancel keeps it.
  window_->openTextFile(Path(file("main.c")));
  answers_ = {TolmDialog::Cancel};
  // stats.c was opened before the new main.c and is asked about first. Had the command gone on
  // after Cancel, main.c would be gone, so the exact titles below tell stopping from skipping.
  command("WindowCloseAll")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(titles().contains("stats.c"));
  EXPECT_TRUE(stats->isModified());
  // It comes first in opening order, so nothing after it closed either.
  EXPECT_EQ(titles(), (QStringList{"stats.c", "main.c"}));
  // The focused editor closes by its command.
  TolmCodeEdit *again = qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(file("main.c"))));
  ASSERT_NE(again, nullptr);
  window_->focusEdit(again);
  QApplication::processEvents();
  command("WindowCloseFocused")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window_->findEditor(Path(file("main.c"))), nullptr);
  EXPECT_EQ(titles(), QStringList{"stats.c"});
}

TEST_F(Editors, EscapeInAnEditorPutsTheBottomAreaAwayAndAltZeroBringsItBack)
{
  window_->show();
  // Keyboard focus needs an active window; without this the check of hasFocus() below could fail
  // before a key is pressed.
  QApplication::setActiveWindow(window_);
  auto *bottom = window_->findChild<QWidget *>("Bottom Splitter");
  ASSERT_NE(bottom, nullptr);
  // Puts the area into a known state, so that the Escape below has something to hide.
  bottom->show();
  TolmCodeEdit *main = window_->openTextFile(Path(file("main.c")));
  ASSERT_NE(main, nullptr);
  window_->focusEdit(main);
  QApplication::processEvents();
  ASSERT_TRUE(main->hasFocus());
  QTest::keyClick(main, Qt::Key_Escape);
  // isHidden() reports whether the widget itself was hidden, whatever the state of its parents.
  // After it, the first Alt+0 shows the area and the second hides it again, so the key is a
  // toggle.
  EXPECT_TRUE(bottom->isHidden());
  QTest::keyClick(main, Qt::Key_0, Qt::AltModifier);
  EXPECT_FALSE(bottom->isHidden());
  QTest::keyClick(main, Qt::Key_0, Qt::AltModifier);
  EXPECT_TRUE(bottom->isHidden());
  // Neither key changed the text.
  EXPECT_FALSE(main->isModified());
}

TEST_F(Editors, TheProjectHistoryReopensTheLastSolutionAndForgetsAMissingOne)
{
  window_->makeConnections();
  auto *reload = qobject_cast<TolmAction *>(command("ProjectReload"));
  ASSERT_NE(reload, nullptr);
  // No solution has been opened yet, so the history is empty and there is nothing to reload.
  window_->projectHistoryChanged();
  EXPECT_FALSE(reload->isEnabled());
  EXPECT_EQ(reload->menuTextArgument(), "Project");
  // A second solution beside the first.
  ASSERT_EQ(QProcess::execute("cp", {"-r", work_.path() + "/hello", work_.path() + "/other"}), 0);
  // The copy gets a name of its own, so the history holds two entries that the messages and paths
  // below can tell apart.
  ASSERT_TRUE(QFile::rename(work_.path() + "/other/hello.kqp", work_.path() + "/other/other.kqp"));
  ASSERT_TRUE(window_->openSolution(solution_));
  ASSERT_TRUE(window_->openSolution(work_.path() + "/other/other.kqp"));
  EXPECT_TRUE(reload->isEnabled());
  ASSERT_TRUE(window_->okToClose("Close"));
  EXPECT_FALSE(window_->isSolutionLoaded());
  // Takes the most recent entry, which is the second solution, even though it has been closed.
  window_->openLastProject();
  ASSERT_TRUE(window_->isSolutionLoaded());
  EXPECT_EQ(ProjectSystem::instance()->path(ProjectSystem::instance()->solution(), "Common").absFilePath(),
            work_.path() + "/other/other.kqp");
  // Deleted since: reported by name and gone from the history.
  ASSERT_TRUE(window_->okToClose("Close"));
  ASSERT_TRUE(QFile::remove(work_.path() + "/other/other.kqp"));
  boxes_.clear();
  // The missing file ends this call with one message. The entry is dropped on the way, and the
  // next call reaches the solution opened before it.
  window_->openLastProject();
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_.first().contains("The project file '" + work_.path() + "/other/other.kqp' cannot be read."))
    << boxes_.first();
  // The next most recent is offered now.
  window_->openLastProject();
  EXPECT_TRUE(window_->isSolutionLoaded());
  EXPECT_EQ(ProjectSystem::instance()->path(ProjectSystem::instance()->solution(), "Common").absFilePath(),
            solution_);
}

TEST(SessionFile, ItIsNamedAfterTheSolutionBesideIt)
{
  // A bare file name gets "./" in front, while a file in the root directory must not get a second
  // slash. In app.v2.kqp the part .v2 belongs to the name and stays.
  const struct
  {
    const char *solution, *session;
  } rows[] = {{"/w/app/app.kqp", "/w/app/app.kqs"},
              // Only the last extension goes; the directory stays as written.
              {"sub/app.v2.kqp", "sub/app.v2.kqs"},
              {"app.kqp", "./app.kqs"},
              {"/app.kqp", "/app.kqs"}};
  for (const auto &row : rows)
    EXPECT_EQ(TolmWindow::sessionFilePath(row.solution), row.session) << row.solution;
}

TEST(LoadProgress, NestedGroupsCountOnTheOutermostAndQuietStillShowsLines)
{
  // This test has no fixture, so it calls testApplication() itself before it creates the log.
  testApplication();
  BuildLog log(nullptr, "#Load_Log");
  TolmProjectLoadProgress progress(&log);
  progress.beginGroup("Loading solution", 0);
  BuildLogItem *outer = progress.currentGroup();
  ASSERT_NE(outer, nullptr);
  progress.beginGroup("Preparing project 'hello'", 1);
  EXPECT_EQ(progress.depth(), 2);
  // The inner group adds to the depth, but the item that carries the progress stays the outer one.
  // The setProgress(1, 2) sent from inside the inner group is therefore found on the outer item,
  // as 1 step done of 2.
  EXPECT_EQ(progress.currentGroup(), outer);
  progress.setProgress(1, 2);
  EXPECT_EQ(outer->totalSteps(), 2);
  EXPECT_EQ(outer->stepsDone(), 1);
  progress.endGroup();
  progress.endGroup();
  EXPECT_EQ(progress.depth(), 0);
  ASSERT_EQ(log.topLevelItems().size(), 1);
  EXPECT_EQ(log.topLevelItems().first()->childCount(), 1);
  TolmProjectLoadProgress quiet(&log, true);
  quiet.beginGroup("Hidden", 0);
  // A quiet group is not counted, so its endGroup() below arrives at depth 0 and must do no harm.
  // The line itself goes to the top level and makes the second item beside the loading group.
  EXPECT_EQ(quiet.depth(), 0);
  quiet.addLine("a line");
  quiet.endGroup();
  EXPECT_EQ(log.topLevelItems().size(), 2);
}

TEST_F(Editors, PictureOfTheExampleSolutionWithItsEditors)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  for (const char *name : {"main.c", "stats.h", "stats.c"})
    ASSERT_NE(window_->openTextFile(Path(file(name))), nullptr);
  if (auto *explorer = ProjectWindow::instance())
    explorer->showWindow();
  window_->show();
  QApplication::processEvents();
  window_->updateGUI();
  QApplication::processEvents();
  // The title begins with the solution's name, taken from hello.kqp, so the picture is known to
  // show the loaded solution.
  EXPECT_TRUE(window_->windowTitle().startsWith("hello - ")) << window_->windowTitle();
  EXPECT_TRUE(window_->grab().save(screensDirectory() + "/ide-solution-editors.png"));
}

} // namespace

namespace {
// Ends a reader's wait on a FIFO should the code under test open it: after
// 30 s without done a writer opens it (and the test is failed by the
// caller through unblocked()).
class FifoWatchdog
{
public:
  explicit FifoWatchdog(const QString &path) : path_(path.toStdString())
  {
    // Started in the constructor's body, when all the members the thread uses have been
    // initialized.
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate is checked before the wait too, so a finish() that comes before the thread
      // gets here is not missed, and a wakeup without cause does not count as the end. The result
      // is false only when 30 seconds have passed with done_ still unset.
      if (!done_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
        unblocked_ = true;
        // Without O_NONBLOCK this open would itself wait for a reader. With it, it fails at once
        // when nobody is reading; when a reader is waiting, the open lets it go on, and the close
        // then gives it the end of the file.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
          ::close(fd);
      }
    });
  }
  // Joins the thread also when an assertion leaves the test early; destroying a std::thread that
  // is still joinable ends the program.
  ~FifoWatchdog() { finish(); }
  // Returns true if the 30 seconds ran out before this call. A second call, such as the one from
  // the destructor, finds the thread joined and returns the same answer.
  bool finish()
  {
    {
      // The lock is released before join(), because the thread has to take the mutex again to
      // leave its wait; holding it here would block both.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    if (thread_.joinable())
      thread_.join();
    // Read without the lock: the thread that writes it has ended with the join.
    return unblocked_;
  }

private:
  std::string path_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  bool unblocked_ = false;
  std::thread thread_;
};
} // namespace

// What is not a regular file (a FIFO, a directory) is refused by every road
// that opens a file, with a message naming it: no editor, no wait for a
// writer; a file replaced by a FIFO while open is not reloaded and keeps
// its text.
TEST_F(Editors, AFifoOrADirectoryIsRefusedByEveryOpeningRoadWithoutWaiting)
{
  // Both names end in .c, so nothing in the name gives away that they are not ordinary source
  // files.
  const QString fifo = file("pipe.c");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString directory = file("folder.c");
  ASSERT_TRUE(QDir().mkdir(directory));
  struct Road
  {
    const char *name;
    std::function<void(const QString &)> open;
  };
  // The same two paths go through each of these, ten openings in all, and each must refuse by
  // itself with exactly one message.
  const Road roads[] = {
    {"openFile", [this](const QString &p) { window_->openFile(Path(p), 0); }},
    {"openTextFile", [this](const QString &p) { window_->openTextFile(Path(p)); }},
    {"openBinaryFile", [this](const QString &p) { window_->openBinaryFile(Path(p)); }},
    {"Open With Binary Editor", [this](const QString &p) { window_->openFile(Path(p), QStringLiteral("Binary Editor")); }},
    {"another start", [this](const QString &p) { window_->handleMessage(p); }},
  };
  for (const QString &path : {fifo, directory}) {
    for (const Road &road : roads) {
      SCOPED_TRACE(road.name + std::string(" ") + path.toStdString());
      boxes_.clear();
      // Made before the opening, since a thread stuck on the FIFO could not start it afterwards,
      // and asked right after it. For the directory it has nothing to release and simply ends.
      FifoWatchdog watchdog(fifo);
      road.open(path);
      EXPECT_FALSE(watchdog.finish()) << "the opening waited on the FIFO";
      EXPECT_EQ(window_->findEditor(Path(path)), nullptr);
      ASSERT_EQ(boxes_.size(), 1) << boxes_.join('\n').toStdString();
      EXPECT_TRUE(boxes_.first().contains(path)) << boxes_.first().toStdString();
    }
  }
  // An open file that something replaces by a FIFO stays as it was.
  TolmCodeEdit *code = window_->openTextFile(Path(file("stats.h")));
  ASSERT_NE(code, nullptr);
  const QString before = code->document()->text();
  // The editor holds the text in memory, so the file can be taken away under it and a FIFO put in
  // its place under the same name.
  ASSERT_TRUE(QFile::remove(file("stats.h")));
  ASSERT_EQ(::mkfifo(file("stats.h").toLocal8Bit().constData(), 0600), 0);
  // Agrees to any question about reloading, so that the text is kept because the FIFO is refused
  // and not because of the answer.
  answers_ = {TolmDialog::Yes};
  boxes_.clear();
  FifoWatchdog watchdog(file("stats.h"));
  window_->refreshEditors();
  EXPECT_FALSE(watchdog.finish()) << "the reload waited on the FIFO";
  EXPECT_EQ(code->document()->text(), before);
}
