// The text editor's options as a user sets them: each changed value
// reaches the editors already open and the ones opened later, and shows
// its effect in the editor (what it draws, what the keys and the mouse do,
// the bytes a save writes).
#include "EditorColorScheme.h"
#include "EditorColorSchemeOptions.h"
#include "BuildLog.h"
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyOptionsWidget.h"
#include "OutputWindow.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "PropertyClass.h"
#include "IdeTestFixture.h"
#include "IdeTestSupport.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ClangDLL.h"
#include "CodeEditCommentServices.h"
#include "MySpellChecker.h"
#include "ClangServer.h"
#include "HostPlatform.h"
#include "SourceFormatter.h"
#include "SuggestionPopup.h"
#include "TolmCodeEdit.h"
#include "CodeBufferPosition.h"
#include "TolmDialog.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QFileDevice>
#include <QFontMetrics>
#include <QListWidget>
#include <QMimeData>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tools > Options as the user opens it: each option's row gets its text,
// then OK.  False when the dialog or a row is missing.
bool changeInOptionsDialog(const QList<QPair<QString, QString>> &changes)
{
  // Filled in by the timer callback below, which captures it and the changes by reference. This
  // relies on the trigger further down returning only once the dialog is closed, so the callback
  // runs inside the dialog's own event loop while these locals still exist.
  bool done = false;
  // Queued before the dialog is opened, because the code after the trigger gets control only when
  // the dialog has gone. A zero timeout fires as soon as the dialog's event loop starts turning.
  QTimer::singleShot(0, qApp, [&] {
    auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    int found = 0;
    // A change counts as found only if the option exists, a page of the dialog has a row for it
    // and that row takes the text. An unknown key is skipped here and shows up later as a count
    // that is too low.
    for (const auto &change : changes) {
      EnvironmentPropertyValue *value = EnvironmentSettings::instance()->option(change.first);
      if (!value)
        continue;
      // The pages are searched in order and the search stops at the first one with a row for the
      // option, so one change adds at most one to the count.
      for (const QString &name : dialog->pageNames())
        if (PropertyGridItem *row = dialog->optionsPage(name)->grid()->rowFor(value->propertyClass())) {
          if (row->setValue(row->propertyValue(), change.second))
            ++found;
          break;
        }
    }
    // With three changes and one unknown key the count is 2, so the result is false. The dialog is
    // accepted all the same: leaving it open would keep the trigger from returning and hang the
    // test.
    done = found == changes.size();
    dialog->accept();
  });
  QAction *options = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("ToolOptions")));
  if (!options)
    return false;
  // The focus goes back where it was when the dialog closes, as a window
  // manager gives it back.
  QPointer<QWidget> focus = QApplication::focusWidget();
  options->trigger();
  // The pointer is guarded, as the widget may be destroyed while the dialog is up. The wait also
  // ends when that happens, and its result is not looked at: focus that does not return within ten
  // seconds does not turn the answer into false.
  if (focus) {
    focus->activateWindow();
    focus->setFocus();
    QTest::qWaitFor([focus] { return !focus || focus->hasFocus(); }, 10000);
  }
  return done;
}

// Tests of one editor option at a time on a copy of the sample solution. setOption writes straight
// to the stored option, while inOptionsDialog goes through the dialog's rows and OK; a test that
// uses the second also covers the path from the property grid to the editors. The file helpers
// work on the same files that the editors open, so a test can compare what the editor shows with
// what is on disk.
class EditorOptions : public SampleSolutionTest
{
protected:
  // The option's text as the options dialog stores it when OK is pressed.
  void setOption(const char *key, const QString &value)
  {
    // An unknown key is a fatal failure of this helper, but in googletest that ends only the
    // helper: the test goes on with its next statement and is reported as failed at the end.
    EnvironmentPropertyValue *option = settings_->option(QString::fromLatin1(key));
    ASSERT_NE(option, nullptr) << key;
    option->setPropertyValue(value);
  }
  bool inOptionsDialog(const QList<QPair<QString, QString>> &changes) { return changeInOptionsDialog(changes); }
  TolmCodeEdit *open(const char *name)
  {
    // Null stands for two outcomes, a file that did not open and an editor that did not get the
    // keyboard focus within 30 seconds. Callers assert on the result before they use it.
    TolmCodeEdit *edit = window_->openTextFile(Path(file(name)));
    if (!edit)
      return nullptr;
    window_->show();
    window_->activateWindow();
    window_->focusEdit(edit);
    edit->setFocus();
    if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000))
      return nullptr;
    return edit;
  }
  void write(const char *name, const QByteArray &bytes)
  {
    // Truncation matters where a test writes the same name again for its next case: no tail of a
    // longer earlier text stays behind. The file is closed as the function returns, so the bytes
    // can be read by an editor or another program straight afterwards.
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray disk(const QString &path) const
  {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
    // expected bytes fails with a readable message.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // A program's standard output for the file.
  static QByteArray output(const QString &program, const QStringList &arguments)
  {
    QProcess p;
    p.start(program, arguments);
    // A program that cannot be started, runs for more than 60 seconds or exits with a code other
    // than 0 gives the marker instead of its output. Error output is not part of the result.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
      return QByteArray("<failed>");
    return p.readAllStandardOutput();
  }
  // The first empty line from a line on, -1 when none.
  static int emptyLine(TolmCodeEdit *edit, int from)
  {
    for (int i = from; i < edit->document()->lineCount(); ++i)
      if (edit->document()->buffer().lineLength(i) == 0)
        return i;
    return -1;
  }
  // The colour of a line's row a few columns into the text area (past the
  // text on an empty line).
  static QRgb rowEnd(TolmCodeEdit *edit, int line)
  {
    const QImage picture = edit->grab().toImage();
    const int y = (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2;
    return picture.pixel(edit->gutterWidth() + edit->characterWidth() * 3, y);
  }
};

// Each option is switched off and on with one editor open, then switched off again before a second
// editor is opened. The second editor must therefore pick up the current value, and the first must
// have followed the last change too.
TEST_F(EditorOptions, ViewOptionsReachOpenEditorsAndNewOnes)
{
  struct Case
  {
    const char *key;
    const char *off;
    const char *on;
    // Asks one editor whether the option's effect is there. Tests call it after the change, on the
    // editor that was open and on the one opened later, so it must work for either.
    std::function<bool(TolmCodeEdit *)> shown;
  };
  const Case cases[] = {
    {"Text Editor/HScroll Bar", "No", "Yes", [](TolmCodeEdit *e) { return e->horizontalScrollBar()->isVisibleTo(e); }},
    {"Text Editor/VScroll Bar", "No", "Yes", [](TolmCodeEdit *e) { return e->verticalScrollBar()->isVisibleTo(e); }},
    {"Text Editor/Icon Gutter", "No", "Yes", [](TolmCodeEdit *e) { return e->iconGutterWidth() == 30; }},
    {"Text Editor/Diagnostic Icons", "No", "Yes", [](TolmCodeEdit *e) { return e->diagnosticIcons(); }},
    // The band: the caret line's empty end is drawn unlike an empty end of
    // another line.
    {"Text Editor/Highlight Cursor Line", "No", "Yes",
     [this](TolmCodeEdit *e) {
       // The second search starts one line after the first hit. If the text has no empty line both
       // are -1, and with a single one the second is -1, so the test that the second lies after
       // the first rejects both situations.
       const int empty[2] = {emptyLine(e, 0), emptyLine(e, emptyLine(e, 0) + 1)};
       e->document()->setCaret(empty[0], 0);
       e->update();
       return empty[1] > empty[0] && rowEnd(e, empty[0]) != rowEnd(e, empty[1]);
     }},
  };
  ASSERT_TRUE(window_->openSolution(solution_));
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  for (const Case &c : cases) {
    // Starting with the off value makes the following on value a real change, whatever the
    // option's default is.
    setOption(c.key, c.off);
    EXPECT_FALSE(c.shown(main)) << c.key;
    setOption(c.key, c.on);
    EXPECT_TRUE(c.shown(main)) << c.key;
    setOption(c.key, c.off);
    TolmCodeEdit *stats = open("stats.c");
    ASSERT_NE(stats, nullptr);
    EXPECT_FALSE(c.shown(stats)) << c.key;
    EXPECT_FALSE(c.shown(main)) << c.key;
    // The option is left on, so the next case runs with the earlier view features showing.
    setOption(c.key, c.on);
  }
}

TEST_F(EditorOptions, TheScrollBarsGiveTheirRoomToTheText)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  setOption("Text Editor/HScroll Bar", "Yes");
  // Measured while the bar takes part of the height, as the figure to compare with once it is
  // gone.
  const int lines = main->visibleLines();
  setOption("Text Editor/HScroll Bar", "No");
  // Integer division: a partly visible last line does not count. At a height of 410 and a line
  // height of 16 that is 25 lines. A bar of 12 pixels would leave 398, which is 24 lines, but one
  // of 8 leaves 402, still 25; hence the next check accepts an equal count.
  EXPECT_EQ(main->visibleLines(), main->height() / main->lineHeight());
  EXPECT_GE(main->visibleLines(), lines);
}

TEST_F(EditorOptions, VirtualSpaceLetsTheCaretPassTheLineEnd)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  const int length = main->document()->buffer().lineLength(0);
  // The caret has to be able to stand at column 2 of the second line after wrapping, so that line
  // must hold more than two characters.
  ASSERT_GT(main->document()->buffer().lineLength(1), 2);
  // End, then three times Right: without virtual space the caret wraps to
  // the next line, with it it stands three columns past the end.
  const struct
  {
    const char *value;
    int line, column;
  } cases[] = {{"No", 1, 2}, {"Yes", 0, length + 3}};
  for (const auto &c : cases) {
    setOption("Text Editor/Enable Virtual Space", c.value);
    main->document()->setCaret(0, 0);
    QTest::keyClick(main, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
      QTest::keyClick(main, Qt::Key_Right);
    EXPECT_EQ(main->document()->caret().line, c.line) << c.value;
    EXPECT_EQ(main->document()->caret().column, c.column) << c.value;
  }
}

TEST_F(EditorOptions, TheFontSettingAndTheControlWheel)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  QFont chosen(QStringLiteral("DejaVu Sans Mono"));
  chosen.setPointSize(15);
  setOption("Text Editor/Font", chosen.toString());
  EXPECT_EQ(main->font().pointSize(), 15);
  EXPECT_EQ(main->font().family(), chosen.family());
  // The row may be taller than the font's own height but must not be smaller, or neighbouring
  // lines would overlap.
  EXPECT_GE(main->lineHeight(), QFontMetrics(main->font()).height());
  TolmCodeEdit *stats = open("stats.c");
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->font().pointSize(), 15);
  // Sends one wheel step with Ctrl held straight to the editor. Qt measures the angle in eighths
  // of a degree, so 120 is the 15 degrees of one usual notch and the sign gives the direction.
  auto wheel = [](TolmCodeEdit *e, int delta) {
    const QPointF at(e->width() / 2, e->height() / 2);
    QWheelEvent event(at, e->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(e, &event);
  };
  setOption("Text Editor/Mouse Wheel Adjusts Font Size", "No");
  wheel(main, 120);
  EXPECT_EQ(main->font().pointSize(), 15);
  setOption("Text Editor/Mouse Wheel Adjusts Font Size", "Yes");
  // From 15 points, one notch up gives 16 and two notches down give 14. Ending below the
  // configured size makes it possible to tell a size kept by the editor from one that has fallen
  // back to the setting.
  wheel(main, 120);
  EXPECT_EQ(main->font().pointSize(), 16);
  wheel(main, -120);
  wheel(main, -120);
  EXPECT_EQ(main->font().pointSize(), 14);
  // A size chosen in the editor stays through later changes of the settings.
  setOption("Text Editor/Highlight Cursor Line", "Yes");
  EXPECT_EQ(main->font().pointSize(), 14);
  // The wheel changed only the editor it was turned over: the other one still has the size from
  // the setting.
  EXPECT_EQ(stats->font().pointSize(), 15);
}

TEST_F(EditorOptions, ReadOnlyFilesAreEditedOnlyWhenTheOptionSaysSo)
{
  struct Case
  {
    const char *name;
    const char *value;
    bool editable;
  };
  // The two values use different files, so each editor is opened fresh under its own value and
  // does not carry over a state from the other case.
  const Case cases[] = {{"refused.h", "No", false}, {"edited.h", "Yes", true}};
  for (const Case &c : cases) {
    write(c.name, "int shown;\n");
    // Opened as a file that may not be written (the permission bits alone
    // do not tell, as the superuser may write any file).
    QFile::setPermissions(file(c.name), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // Set before the file is opened, so the value is in force when the editor is created for a
    // file that is declared read-only in the call.
    setOption("Text Editor/Edit Read Only", c.value);
    TolmCodeEdit *edit = window_->openTextFile(Path(file(c.name)), CodeEditDocument::ReadOnlyFile);
    ASSERT_NE(edit, nullptr);
    window_->focusEdit(edit);
    edit->setFocus();
    edit->document()->setCaret(0, 0);
    QTest::keyClicks(edit, "zz");
    EXPECT_EQ(edit->text().startsWith("zz"), c.editable) << c.value;
    // Holds for both values. Refused typing leaves the text as it was, and accepted typing gives
    // "zzint shown;", which has the original text at its end.
    EXPECT_TRUE(edit->text().endsWith("int shown;\n")) << c.value;
    edit->document()->markSaved();
    QFile::setPermissions(file(c.name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

TEST_F(EditorOptions, CopyOnMouseSelectPutsTheDraggedTextOnTheClipboard)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  const QString line = main->document()->buffer().lineText(0);
  // The drag ends just inside column 5, so the line needs a sixth character for that point to be
  // over text.
  ASSERT_GE(line.size(), 6);
  auto drag = [&] {
    // The selection of the previous round is removed and a known word is put on the clipboard. An
    // untouched clipboard then reads "before", which cannot be confused with text left there by an
    // earlier drag.
    main->document()->clearSelection();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const int y = main->lineHeight() / 2;
    // Both points lie one pixel inside a column, the first in column 0 and the second in column 5.
    // The drag between them covers columns 0 to 4, which is why five characters are expected.
    const int x0 = main->gutterWidth() + 1, x1 = main->gutterWidth() + main->characterWidth() * 5 + 1;
    QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y));
    // The event names the left button as held down but no button as its cause, which is how Qt
    // describes movement during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(x1, y), main->mapToGlobal(QPointF(x1, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &move);
    QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, QPoint(x1, y));
    return QApplication::clipboard()->text();
  };
  setOption("Text Editor/Copy On Mouse Select", "No");
  EXPECT_FALSE(CodeEdit::copyOnMouseSelect());
  EXPECT_EQ(drag(), "before");
  setOption("Text Editor/Copy On Mouse Select", "Yes");
  EXPECT_EQ(drag(), line.left(5));
}

// The expected bytes come from sed, expand and unexpand run on a copy of the same text, so the
// editor's result is compared with independent tools and not with strings written by hand. Each
// case goes through write, copy, open, type, save, compare and undo.
TEST_F(EditorOptions, SaveCleanUpsWriteWhatTheReferenceToolsWrite)
{
  const QByteArray text = "int\tx = 1;   \n\tint y;\t\n        char  *s = \"a\tb\";  \n";
  struct Case
  {
    const char *key;
    const char *value;
    QString program;
    QStringList arguments;
  };
  write("main.c", text);
  // Opened just to learn the tab width in force. The reference tools get the same width, as their
  // output would differ at another one.
  TolmCodeEdit *probe = open("main.c");
  ASSERT_NE(probe, nullptr);
  const QString tab = QString::number(probe->tabSize());
  probe->close();
  const Case cases[] = {
    {"Text Editor/Delete Trailing Space On Save", "Yes", "sed", {"s/[[:space:]]*$//"}},
    {"Text Editor/Cleanup Tabs On Save", "Tabs To Spaces", "expand", {"-t", tab}},
    {"Text Editor/Cleanup Tabs On Save", "Spaces To Tabs", "unexpand", {"-a", "-t", tab}},
  };
  for (const Case &c : cases) {
    write("main.c", text);
    // QFile::copy refuses to overwrite, so the copy of the previous case has to go first. The new
    // copy is taken before the editor saves anything to main.c.
    QFile::remove(file("reference.c"));
    ASSERT_TRUE(QFile::copy(file("main.c"), file("reference.c")));
    const QByteArray expected = output(c.program, c.arguments + QStringList{file("reference.c")});
    setOption(c.key, c.value);
    TolmCodeEdit *edit = open("main.c");
    ASSERT_NE(edit, nullptr);
    // An edit at the end that both tools leave alone.
    edit->document()->setCaret(3, 0);
    // Gives the document a change to save. The letter is typed on the last, empty line, so the
    // saved file must be the tool's output followed by "z" without a newline.
    QTest::keyClicks(edit, "z");
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(disk(file("main.c")), expected + "z") << c.key;
    // The clean-up is one step of its own: one undo brings the text back.
    edit->undo();
    EXPECT_EQ(edit->text().toUtf8(), text + "z") << c.key;
    edit->document()->markSaved();
    edit->close();
    // Carries out pending deferred deletions now instead of at some later turn of the event loop,
    // so the closed editor is not still around when the next case opens the same file.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Puts the option back, so that two clean-ups are not active together. The prefix "Text
    // Editor/" is 12 characters long, so index 12 is the first letter of the option's own name:
    // 'D' for the Delete option, whose neutral value is "No", and 'C' for the Cleanup one, whose
    // neutral value is "None".
    setOption(c.key, c.key[12] == 'D' ? "No" : "None");
  }
}

// Follows the file through three saves. With depth 2 the first save puts the original in .bak. The
// second moves it on to .bak.2 and puts the first saved version in .bak. With depth 0 the third
// save must not create .bak again.
TEST_F(EditorOptions, BackupFilesKeepThePreviousSaves)
{
  const QByteArray original = disk(file("main.c"));
  setOption("Text Editor/Backup File Depth", "2");
  TolmCodeEdit *edit = open("main.c");
  ASSERT_NE(edit, nullptr);
  edit->document()->setCaret(0, 0);
  QTest::keyClicks(edit, "a");
  ASSERT_TRUE(edit->save());
  const QByteArray first = disk(file("main.c"));
  EXPECT_EQ(disk(file("main.c.bak")), original);
  QTest::keyClicks(edit, "b");
  ASSERT_TRUE(edit->save());
  EXPECT_EQ(disk(file("main.c.bak")), first);
  EXPECT_EQ(disk(file("main.c.bak.2")), original);
  // No backups: nothing new beside the file.
  setOption("Text Editor/Backup File Depth", "0");
  // Removed before the third save, as the backup of an earlier save would otherwise be mistaken
  // for a new one.
  QFile::remove(file("main.c.bak"));
  QTest::keyClicks(edit, "c");
  ASSERT_TRUE(edit->save());
  EXPECT_FALSE(QFile::exists(file("main.c.bak")));
}

TEST_F(EditorOptions, TheColorSchemesPageOfTheOptionsDialogRecoloursTheEditors)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  // The scheme at index 1 is the one picked in the page's combo box below, so the two lists must
  // agree in order. If there is no such entry, value() gives a default-constructed scheme, which
  // the check on the background colour is there to catch.
  const EditorColorScheme dark = EditorColorScheme::builtIn().value(1);
  ASSERT_TRUE(dark.entries[EditorColorScheme::Background].text.isValid());
  bool found = false;
  // As in changeInOptionsDialog, the callback is queued first and runs while the dialog is open.
  // It accepts the dialog even when the page is not found, so the call that opened it can return
  // and the test can fail on the flag.
  QTimer::singleShot(0, window_, [&] {
    auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    auto *page = dialog->findChild<EditorColorSchemeOptions *>();
    found = page != nullptr;
    if (page) {
      dialog->showPage(QStringLiteral("Color Schemes"));
      // Setting the index from code does not emit activated, which Qt keeps for a choice by the
      // user, so the signal is emitted by hand to make the page react.
      page->schemeCombo()->setCurrentIndex(1);
      emit page->schemeCombo()->activated(1);
    }
    dialog->accept();
  });
  window_->viewEnvironmentOptionsDialog(QStringLiteral("Text Editor"));
  ASSERT_TRUE(found);
  EnvironmentPropertyValue *stored = settings_->option(QStringLiteral("Text Editor/Color Scheme V4"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->stringListValue(), dark.write());
  // The empty end of a line far from the caret shows the scheme's background.
  main->document()->setCaret(0, 0);
  setOption("Text Editor/Highlight Cursor Line", "No");
  EXPECT_EQ(QColor(rowEnd(main, emptyLine(main, 1))), dark.entries[EditorColorScheme::Background].text);
  TolmCodeEdit *stats = open("stats.c");
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(QColor(rowEnd(stats, emptyLine(stats, 1))), dark.entries[EditorColorScheme::Background].text);
}

// A debug session of the hello sample on the simulator, for the data tips.
class DataTips : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // The handler answers Yes to the message boxes it is given, so no question waits for a user. A
    // fatal failure inside setUpIde also stops SetUp before a window is made.
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
  // The tip the editor shows when the mouse rests on a column of a line.
  static QString tipAt(TolmCodeEdit *edit, int line, int column)
  {
    // QToolTip hides with a delay, so a tip from an earlier call could still be visible and be
    // read as this one's answer. The call therefore waits up to five seconds for it to go.
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000);
    // One pixel inside the column, halfway down the row, both relative to the scrolled view. With
    // a gutter of 40, a character width of 8 and no horizontal scrolling, column 4 gives x = 40 +
    // 32 + 1 = 73.
    const QPoint at(edit->gutterWidth() + edit->characterWidth() * (column - edit->leftColumn()) + 1,
                    (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
    QHelpEvent help(QEvent::ToolTip, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &help);
    // No visible tip gives an empty string, which the tests compare with directly.
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
  // The integers of a text, in order.
  static QStringList numbers(const QString &text)
  {
    QStringList out;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("-?\\d+")).globalMatch(text);
    while (it.hasNext())
      out << it.next().captured(0);
    return out;
  }
};

// Compares the value in the editor's data tip with the one gdb reads from the program file. The
// order matters: the tip is first shown to be absent without a session, then the program is
// started and stopped, then the option is switched on and off while it is stopped.
TEST_F(DataTips, HoveringAVariableAtABreakShowsItsValue)
{
  const QString sample = root_.filePath("hello");
  // The project is built and changed in a copy, so the installation's own sample stays as it was.
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample}), 0);
  ASSERT_TRUE(window_->openSolution(sample + "/hello.kqp"));
  ProjectElement *project = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello_debugio");
  ASSERT_NE(project, nullptr);
  window_->setActiveProject(project);
  window_->setBuildConfiguration("DebugIO");
  ProjectSystem::instance()->setLocalValue(project, "build_toolchain_directory", "Common",
                                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  // The path of the program that the DebugIO configuration builds. It is set before the session
  // starts and is used again below for gdb.
  elf_ = ProjectSystem::instance()->outputFileName(project, "DebugIO", true);
  TolmCodeEdit *edit = window_->openTextFile(Path(sample + "/stats.c"));
  ASSERT_NE(edit, nullptr);
  window_->show();
  int callsLine = -1;
  const QStringList lines = edit->lines();
  for (int i = 0; i < lines.size() && callsLine < 0; ++i)
    if (lines[i].startsWith("static int calls;"))
      callsLine = i;
  ASSERT_GE(callsLine, 0);
  // Two columns into the name, so the mouse is well inside the word. In "static int calls;" the
  // name starts at column 11, which makes this column 13, the first "l".
  const int column = int(lines[callsLine].indexOf("calls")) + 2;
  // Not debugging: no data tip.
  settings_->setSetting(QStringLiteral("Text Editor/Show Tooltip"), QStringLiteral("No"));
  EXPECT_FALSE(tipAt(edit, callsLine, column).contains("calls ="));
  ASSERT_TRUE(startToStop());
  // The value the start-up code gives it, as gdb reads it from the program.
  QProcess run;
  // Error output is merged in, so that a complaint from gdb appears in the failure message of the
  // check for "=".
  run.setProcessChannelMode(QProcess::MergedChannels);
  // The quoted file name picks the variable belonging to stats.c, which is needed for a static
  // that is not visible under a plain global name. gdb runs in batch mode on the file alone and
  // does not start the program.
  run.start("gdb-multiarch", {"-batch", "-ex", "print 'stats.c'::calls", elf_});
  ASSERT_TRUE(run.waitForFinished(60000));
  const QString gdb = QString::fromUtf8(run.readAll()).trimmed();
  ASSERT_TRUE(gdb.contains('=')) << elf_.toStdString() << ": " << gdb.toStdString();
  // gdb prints a line such as "$1 = 5". Only the part after the first "=" is searched, as the 1 of
  // "$1" would count as a number too. Exactly one number must remain.
  const QStringList expected = numbers(gdb.section('=', 1));
  ASSERT_EQ(expected.size(), 1) << gdb.toStdString();
  settings_->setSetting(QStringLiteral("Environment/Debugger/Show Data Tips"), QStringLiteral("Yes"));
  const QString tip = tipAt(edit, callsLine, column);
  EXPECT_TRUE(tip.contains("calls = ")) << tip.toStdString();
  // The value in the variable windows' radix: the same number.
  bool ok = false;
  // Takes the text between the first "=" and a following "&", if there is one. Base 0 lets the
  // prefix decide, so "0x10" and "16" both become 16, and the number is then written in decimal to
  // match gdb's form.
  const qlonglong shown = tip.section('=', 1).section('&', 0, 0).trimmed().toLongLong(&ok, 0);
  EXPECT_TRUE(ok) << tip.toStdString();
  EXPECT_EQ(QString::number(shown), expected.value(0)) << tip.toStdString();
  // On white space no tip; with the option off none either.
  EXPECT_EQ(tipAt(edit, callsLine, int(lines[callsLine].indexOf(' '))), QString());
  settings_->setSetting(QStringLiteral("Environment/Debugger/Show Data Tips"), QStringLiteral("No"));
  // The session is still stopped and the mouse is on the same column as for the successful tip, so
  // the option is the one thing that differs.
  EXPECT_EQ(tipAt(edit, callsLine, column), QString());
}

// The IDE with its installation's macros, so that "$(TolmDir)/bin/styles.xml"
// names the styles file of the build's installation.
class FormattingStyles : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
  }
  bool inOptionsDialog(const QList<QPair<QString, QString>> &changes) { return changeInOptionsDialog(changes); }
  void TearDown() override { tearDownIde(); }
  // The files live directly in the test's own directory. These helpers work like the ones of
  // EditorOptions, which this class cannot share because it has a different base.
  QString file(const char *name) const { return root_.filePath(QLatin1String(name)); }
  void write(const char *name, const QByteArray &bytes)
  {
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  void setOption(const char *key, const QString &value)
  {
    EnvironmentPropertyValue *option = settings_->option(QString::fromLatin1(key));
    ASSERT_NE(option, nullptr) << key;
    option->setPropertyValue(value);
  }
  TolmCodeEdit *open(const char *name)
  {
    TolmCodeEdit *edit = window_->openTextFile(Path(file(name)));
    if (!edit)
      return nullptr;
    window_->show();
    window_->activateWindow();
    window_->focusEdit(edit);
    edit->setFocus();
    if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000))
      return nullptr;
    return edit;
  }
  static QByteArray output(const QString &program, const QStringList &arguments)
  {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
      return QByteArray("<failed>");
    return p.readAllStandardOutput();
  }
};

TEST_F(FormattingStyles, SourceFormatFormatsAsClangFormatDoesWithTheChosenOptions)
{
  // The same release has to be used for the reference, since the layout a style produces can
  // change from one release to the next.
  const QString clang = QStandardPaths::findExecutable(QStringLiteral("clang-format-14"));
  ASSERT_FALSE(clang.isEmpty());
  // Cramped on purpose: several statements on a line, no blanks around operators and no
  // indentation, so that every style has something to change and the results of different styles
  // can be told apart.
  const QByteArray source = "int f(int a){if(a){return 1;}\nfor(int i=0;i<a;i++){a+=i;}return a;}\n"
                            "struct s{int x;char *p;};\n";
  struct Case
  {
    const char *style;                              // "Text Editor/FormattingStyle", or none
    std::vector<std::pair<const char *, const char *>> options; // then these
    const char *reference;                          // clang-format-14's -style
  };
  const Case cases[] = {
    {nullptr, {{"IndentWidth", "8"}, {"BreakBeforeBraces", "Allman"}},
     "{BasedOnStyle: LLVM, IndentWidth: 8, BreakBeforeBraces: Allman}"},
    {"GNU", {}, "GNU"},
    {"WebKit", {}, "WebKit"},
    {"Mozilla", {{"UseTab", "Always"}, {"TabWidth", "4"}}, "{BasedOnStyle: Mozilla, UseTab: Always, TabWidth: 4}"},
  };
  for (const Case &c : cases) {
    write("fmt.c", source);
    QFile::remove(file("reference.c"));
    ASSERT_TRUE(QFile::copy(file("fmt.c"), file("reference.c")));
    const QByteArray expected =
      output(clang, {QStringLiteral("-style=") + QLatin1String(c.reference), file("reference.c")});
    // The style is set before the single options because choosing one rewrites them. In the other
    // order, Mozilla's own values would replace UseTab and TabWidth. A case without a style starts
    // from LLVM, which also clears what the previous case set.
    setOption("Text Editor/FormattingStyle", QLatin1String(c.style ? c.style : "LLVM"));
    for (const auto &[name, value] : c.options)
      setOption((std::string("Text Editor/Formatting/") + name).c_str(), QLatin1String(value));
    TolmCodeEdit *edit = open("fmt.c");
    ASSERT_NE(edit, nullptr);
    QAction *format = qobject_cast<QAction *>(GUIBuilder::findObject("EditFormat"));
    ASSERT_NE(format, nullptr);
    QStringList messages;
    // The editor's messages are collected just to be printed if the texts differ, where they may
    // say why the formatting did not happen.
    QObject::connect(edit, &CodeEdit::message, edit, [&](const QString &m) { messages << m; });
    format->trigger();
    EXPECT_EQ(edit->text().toUtf8(), expected) << c.reference << "\n" << messages.join('\n').toStdString();
    // Only the text in the editor is checked and nothing is saved. Clearing the modified state
    // before closing drops the formatted text, and the next case writes fmt.c anew.
    edit->document()->markSaved();
    edit->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Every formatting option, changed in Tools > Options, reaches the style
// Source Format gives clang-format: its configuration, as clang-format-14
// dumps it, holds the new value of each (an old name under the name that
// replaced it).
TEST_F(FormattingStyles, EveryFormattingOptionChangedInTheOptionsDialogReachesClangFormat)
{
  const QString clang = QStandardPaths::findExecutable(QStringLiteral("clang-format-14"));
  ASSERT_FALSE(clang.isEmpty());
  const QString prefix = QStringLiteral("Text Editor/Formatting/");
  QList<QPair<QString, QString>> changes;
  // The name clang-format dumps, and the value it shows, for each change.
  QMap<QString, QString> expected;
  for (EnvironmentPropertyValue *v : settings_->definedValues()) {
    const PropertyClass *c = v ? v->propertyClass() : nullptr;
    if (!c || !c->name().startsWith(prefix))
      continue;
    const QString name = c->name().mid(prefix.size()).trimmed();
    const QString now = settings_->value(v).trimmed();
    QString next, shown;
    switch (c->type()) {
    case PropertyClass::Boolean:
      // Flips the current value. "Yes" in any case and "true" count as on; other text, the empty
      // one included, counts as off and becomes "Yes". The dump shows booleans as true and false,
      // hence the second form.
      next = now.compare("Yes", Qt::CaseInsensitive) == 0 || now == "true" ? "No" : "Yes";
      shown = next == "Yes" ? "true" : "false";
      break;
    case PropertyClass::Enumeration:
      // Takes the first enumerator that differs from the current one. If there is none, the value
      // stays empty and the check after the switch fails with the option's name.
      for (const QString &e : c->enumerates())
        if (e != now && next.isEmpty())
          next = e;
      shown = next;
      break;
    case PropertyClass::StringList:
      // Adds to the list and keeps its present items, so "foreach" becomes "foreach;each_item".
      // Just the added item is looked for afterwards, as it cannot be there unless the change
      // arrived.
      next = now.isEmpty() ? QStringLiteral("each_item") : now + QStringLiteral(";each_item");
      shown = QStringLiteral("each_item");
      break;
    case PropertyClass::String:
      next = QStringLiteral("^ pragma-");
      shown = next;
      break;
    default:
      // Adds 3 to the number, so 80 becomes 83. Text that is not a number reads as 0 and gives 3.
      next = QString::number(now.toLongLong() + 3);
      shown = next;
      break;
    }
    ASSERT_FALSE(next.isEmpty()) << name.toStdString();
    changes << qMakePair(c->name(), next);
    // Booleans clang-format reads as the enumerators that replaced them
    // (clang-format's documentation of each option), and the standards by
    // the names it shows.
    static const QMap<QString, QPair<QString, QString>> successors = {
      {"AlignAfterOpenBracket", {"Align", "DontAlign"}},
      {"AlignConsecutiveAssignments", {"Consecutive", "None"}},
      {"AlignOperands", {"Align", "DontAlign"}},
      {"AllowShortBlocksOnASingleLine", {"Always", "Never"}},
      {"AllowShortIfStatementsOnASingleLine", {"WithoutElse", "Never"}},
      {"AlwaysBreakAfterDefinitionReturnType", {"All", "None"}},
      {"AlwaysBreakTemplateDeclarations", {"Yes", "MultiLine"}},
      {"BreakBeforeBinaryOperators", {"All", "None"}},
      {"SpacesInAngles", {"Always", "Never"}}};
    // Applies to options whose new value is a boolean: AlignOperands switched on is expected as
    // "Align" and switched off as "DontAlign". If one of these is an enumeration here, its
    // enumerator is already the name to look for and is left alone.
    if (successors.contains(name) && (shown == "true" || shown == "false"))
      shown = shown == "true" ? successors[name].first : successors[name].second;
    if (name == "Standard")
      shown = QMap<QString, QString>{{"Cpp03", "c++03"}, {"Cpp11", "c++11"}, {"Auto", "Auto"}}.value(shown, shown);
    // Names clang-format reads and shows under their successors.
    if (name == "ConstructorInitializerAllOnOneLineOrOnePerLine")
      expected.insert("PackConstructorInitializers", shown == "true" ? "NextLine" : "BinPack");
    else if (name == "AlignEscapedNewlinesLeft")
      expected.insert("AlignEscapedNewlines", shown == "true" ? "Left" : "Right");
    else if (name == "DerivePointerBinding")
      expected.insert("DerivePointerAlignment", shown);
    else if (name == "BreakConstructorInitializersBeforeComma")
      expected.insert("BreakConstructorInitializers", shown == "true" ? "BeforeComma" : "BeforeColon");
    else
      expected.insert(name, shown);
  }
  // Guards against a test that passes for lack of work: if the prefix no longer matched the
  // options' names, the loops would have nothing to check.
  ASSERT_GT(changes.size(), 50);
  ASSERT_TRUE(inOptionsDialog(changes));
  const QString style = SourceFormatter::styleArgument(TolmCodeEdit::formattingOptions());
  const QByteArray config = output(clang, {style, "-dump-config"});
  ASSERT_NE(config, QByteArray("<failed>")) << style.toStdString();
  // "Name: value" lines, and a list's items on the lines after its name.
  QMap<QString, QString> dumped;
  // The name of the latest top-level line. List items that follow are added to its value.
  QString list;
  for (const QByteArray &raw : config.split('\n')) {
    const QString line = QString::fromUtf8(raw);
    if (line.startsWith(QLatin1String("  - ")) && !list.isEmpty()) {
      // For "  - foreach" the first four characters go and "foreach" is added with a blank after
      // it. A list with two items thus ends up as "foreach each_item ", which the check below can
      // split at the blanks.
      dumped[list] += line.mid(4).trimmed() + QLatin1Char(' ');
      continue;
    }
    const int colon = line.indexOf(QLatin1Char(':'));
    // Indented lines that are not list items belong to a nested group. They are skipped so that an
    // inner name cannot overwrite a top-level option with the same name. Lines without a colon,
    // such as the document marker, are skipped too.
    if (line.startsWith(QLatin1Char(' ')) || colon < 0)
      continue;
    list = line.left(colon);
    dumped.insert(list, line.mid(colon + 1).trimmed());
  }
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    ASSERT_TRUE(dumped.contains(it.key())) << it.key().toStdString() << "\n" << style.toStdString();
    EXPECT_TRUE(dumped.value(it.key()).split(QLatin1Char(' ')).contains(it.value()) ||
                dumped.value(it.key()) == it.value())
      << it.key().toStdString() << ": " << dumped.value(it.key()).toStdString() << " instead of "
      << it.value().toStdString();
  }
}

TEST_F(FormattingStyles, ANamedStyleSetsTheFormattingOptionsToClangFormatsValues)
{
  // A value that GNU does not have, set first, so the check also shows that choosing a style
  // replaces an option changed by hand.
  setOption("Text Editor/Formatting/ColumnLimit", "33");
  setOption("Text Editor/FormattingStyle", "GNU");
  // GNU's values as clang-format-14 gives them.
  const QByteArray config = output(QStringLiteral("clang-format-14"), {"-style=GNU", "-dump-config"});
  for (const char *name : {"ColumnLimit", "IndentWidth", "BreakBeforeBraces", "SpaceBeforeParens"}) {
    QString expected;
    // The colon is part of the search, so a longer name that merely begins alike does not match.
    // The value is what follows the name and the colon with the padding trimmed: "ColumnLimit:
    // 79" gives "79".
    for (const QByteArray &line : config.split('\n'))
      if (line.startsWith(QByteArray(name) + ':'))
        expected = QString::fromUtf8(line.mid(qstrlen(name) + 1)).trimmed();
    EnvironmentPropertyValue *option = settings_->option(QStringLiteral("Text Editor/Formatting/") + name);
    ASSERT_NE(option, nullptr) << name;
    EXPECT_EQ(settings_->value(option), expected) << name;
  }
  // The choices are the styles of the styles file.
  EnvironmentPropertyValue *style = settings_->option(QStringLiteral("Text Editor/FormattingStyle"));
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(style->propertyClass()->enumerates().contains("GNU"));
  EXPECT_TRUE(style->propertyClass()->enumerates().contains("LLVM"));
}

// Runs through a whole recovery: an unsaved edit is copied by the editor, the copy is put back
// after a normal close to imitate a session that broke off, and the next opening must ask and then
// show the recovered text.
TEST_F(EditorOptions, AutoRecoveryWritesACopyThatTheNextOpeningOffers)
{
  setOption("Text Editor/Auto Recovery Backup Time", "1");
  TolmCodeEdit *edit = open("main.c");
  ASSERT_NE(edit, nullptr);
  edit->document()->setCaret(0, 0);
  QTest::keyClicks(edit, "recovered");
  const QString edited = edit->text();
  // The copy's place: the user directory's "backups", the md5 of the
  // file's directory, the file's name.
  const QString directory = QFileInfo(file("main.c")).absolutePath();
  // The directory is handed to the shell as $0, so blanks or special characters in it need no
  // escaping, and printf adds no newline that would change the sum. md5sum prints 32 hexadecimal
  // digits and then the input's name, so the first 32 characters are the sum.
  const QString md5 = QString::fromLatin1(output("sh", {"-c", "printf %s \"$0\" | md5sum", directory}).left(32));
  const QString copy = EnvironmentSettings::tolmUserDir() + "/backups/" + md5 + "/main.c";
  // QFileInfo::size() is 0 for a file that does not exist, so this waits for a copy with content
  // and not just for its creation.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(copy).size() > 0; }, 75000)) << copy.toStdString();
  EXPECT_EQ(QString::fromUtf8(disk(copy)).split('\n').first(), edited.split('\n').first());
  // A session that ends without saving leaves the copy behind; the next
  // opening of the file offers it.
  const QByteArray left = disk(copy);
  // The file itself is never saved, so its text on disk lacks the typed word. Closing in the
  // ordinary way removes the copy, which is why its bytes were read beforehand and are written
  // back below.
  edit->document()->markSaved();
  edit->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(QFile::exists(copy));
  QDir().mkpath(QFileInfo(copy).absolutePath());
  {
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(left);
  }
  // Boxes from earlier in the test are forgotten, so the text checked below comes from this
  // opening, and Recover is set as the answer to be given.
  boxes_.clear();
  answers_ = {int(TolmDialog::Recover)};
  TolmCodeEdit *again = open("main.c");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(boxes_.join('\n').contains("from another session has been found")) << boxes_.join('\n').toStdString();
  // The word is nowhere but in the recovery copy, so the editor can only have it from there.
  EXPECT_TRUE(again->text().startsWith("recovered")) << again->text().left(40).toStdString();
}

// The start-up deletes recovery copies older than the keep time and
// leaves newer ones.
TEST(EditorStartup, OldRecoveryCopiesGoAtStartUp)
{
  testApplication();
  QTemporaryDir home;
  const QString before = EnvironmentSettings::rootUserDirectory();
  // The user directory is switched just long enough to work out where the started program will
  // keep its copies, then put back at once, so this process goes on with its own.
  EnvironmentSettings::setRootUserDirectory(home.path() + "/user");
  const QString backups = EnvironmentSettings::tolmUserDir() + "/backups";
  EnvironmentSettings::setRootUserDirectory(before);
  const QString oldDir = backups + "/00000000000000000000000000000001";
  const QString newDir = backups + "/00000000000000000000000000000002";
  for (const QString &d : {oldDir, newDir}) {
    ASSERT_TRUE(QDir().mkpath(d));
    QFile f(d + "/main.c");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int main;\n");
  }
  // Moves the modification time back 30 days. With the keep time of 7 given to the program below,
  // this copy is too old, while the other, written a moment ago, is not.
  ASSERT_EQ(QProcess::execute("touch", {"-d", "30 days ago", oldDir + "/main.c"}), 0);
  // Runs the real start-up as a separate process that uses the temporary home and draws offscreen.
  // The settings on its command line ask for the splash screen and set the keep time; the run may
  // take up to 150 seconds.
  ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                               {"-disable-launcher", "-noclang", "-set-setting", "Environment/Splash Screen=Show",
                                "-set-setting", "Text Editor/Auto Recovery Keep Time=7"},
                               home.path(), {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1"}, 150000);
  ASSERT_TRUE(r.finished) << r.output.toStdString();
  EXPECT_FALSE(QFile::exists(oldDir + "/main.c"));
  EXPECT_FALSE(QFileInfo::exists(oldDir));
  EXPECT_TRUE(QFile::exists(newDir + "/main.c"));
  const int connections = int(r.output.indexOf("Making Connections..."));
  const int recovery = int(r.output.indexOf("Initialising Auto Recovery..."));
  // A message that was not printed has position -1, so a missing recovery message fails here.
  // Otherwise the recovery step has to come after the connections are made.
  EXPECT_GT(recovery, connections) << r.output.toStdString();
}

// A table of option, command and expected outcome. For each row the option is set, the action is
// run, what is seen is compared with what is expected, and the text is taken back to how it was
// opened.
TEST_F(EditorOptions, EditingOptionsChangeWhatTheCommandsDo)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  const QString first = main->document()->buffer().lineText(0);
  const QString second = main->document()->buffer().lineText(1);
  auto run = [](const char *name) {
    QAction *a = qobject_cast<QAction *>(GUIBuilder::findObject(QLatin1String(name)));
    if (a)
      a->trigger();
    return a != nullptr;
  };
  struct Case
  {
    const char *key;
    const char *value;
    // Functions and not ready values, since the table is built before any option is set: the
    // action and the look at the result must happen later, inside the loop.
    std::function<void()> act;
    std::function<QString()> expected;
    std::function<QString()> seen;
  };
  auto clip = [] { return QApplication::clipboard()->text(); };
  auto atStart = [main] {
    main->document()->clearSelection();
    main->document()->setCaret(0, 0);
  };
  // The first word of the first line selected.
  const int word = int(first.indexOf(' ', 3));
  ASSERT_GT(word, 3);
  auto selectWord = [&] {
    main->document()->setSelection(CodeBufferPosition(0, 3), CodeBufferPosition(0, word));
  };
  auto lineZero = [main] { return main->document()->buffer().lineText(0); };
  const QString selected = first.mid(3, word - 3);
  const Case cases[] = {
    // Typing an opening bracket over a selection surrounds it, or replaces it.
    {"Text Editor/Auto Surround", "Yes", [&] { selectWord(); QTest::keyClicks(main, "("); },
     [&] { return first.left(3) + "(" + selected + ")" + first.mid(word); }, lineZero},
    {"Text Editor/Auto Surround", "No", [&] { selectWord(); QTest::keyClicks(main, "("); },
     [&] { return first.left(3) + "(" + first.mid(word); }, lineZero},
    // Cut with nothing selected: nothing, or the caret line.
    {"Text Editor/Cut Action", "Nothing", [&] { atStart(); QApplication::clipboard()->setText("kept"); run("EditCut"); },
     [&] { return "kept|" + first; }, [&] { return clip() + "|" + lineZero(); }},
    {"Text Editor/Cut Action", "Caret Line", [&] { atStart(); QApplication::clipboard()->setText("kept"); run("EditCut"); },
     [&] { return first + "\n|" + second; }, [&] { return clip() + "|" + lineZero(); }},
    // Copy with nothing selected: nothing, or the caret line.
    {"Text Editor/Copy Action", "Nothing", [&] { atStart(); QApplication::clipboard()->setText("kept"); run("EditCopy"); },
     [] { return QStringLiteral("kept"); }, clip},
    {"Text Editor/Copy Action", "Caret Line", [&] { atStart(); QApplication::clipboard()->setText("kept"); run("EditCopy"); },
     [&] { return first + "\n"; }, clip},
    // Undo takes back one typed character, or the typed word.
    {"Text Editor/Undo Mode", "Individual Characters",
     [&] { atStart(); QTest::keyClicks(main, "qwe"); run("EditUndo"); }, [&] { return "qw" + first; },
     [&] { return main->document()->buffer().lineText(0); }},
    {"Text Editor/Undo Mode", "Individual Words",
     [&] { atStart(); QTest::keyClicks(main, "qwe"); run("EditUndo"); }, [&] { return first; },
     [&] { return main->document()->buffer().lineText(0); }},
  };
  for (const Case &c : cases) {
    setOption(c.key, c.value);
    c.act();
    EXPECT_EQ(c.seen(), c.expected()) << c.key << " = " << c.value;
    // Undoes until the document counts as unmodified, which is the text as it was opened. Every
    // case therefore starts from the same first and second line, as the expected strings assume. A
    // copy changes nothing, so the loop then does not run.
    while (main->document()->isModified())
      main->undo();
  }
}

TEST_F(EditorOptions, ThePointerFollowsTheIbeamAndHideWhileTypingOptions)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  const QPoint inText(main->gutterWidth() + main->characterWidth() * 2, main->lineHeight() / 2);
  // The pointer's shape is decided when a move event arrives, so each change of the I-beam option
  // is followed by a move. The event carries no button, unlike a drag.
  auto moveTo = [main](const QPoint &p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), main->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(main, &move);
  };
  setOption("Text Editor/Ibeam cursor", "No");
  moveTo(inText);
  EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
  setOption("Text Editor/Ibeam cursor", "Yes");
  moveTo(inText);
  EXPECT_EQ(main->cursor().shape(), Qt::IBeamCursor);
  // Over the gutter the arrow, whatever the option.
  moveTo(QPoint(2, main->lineHeight() / 2));
  EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
  moveTo(inText);
  setOption("Text Editor/Hide Cursor When Typing", "No");
  QTest::keyClicks(main, "a");
  EXPECT_EQ(main->cursor().shape(), Qt::IBeamCursor);
  setOption("Text Editor/Hide Cursor When Typing", "Yes");
  QTest::keyClicks(main, "b");
  // Typing hides the pointer by giving the editor the blank shape. The move that follows must
  // bring back the shape that fits the place, here the I-beam, and must not leave the pointer
  // hidden.
  EXPECT_EQ(main->cursor().shape(), Qt::BlankCursor);
  moveTo(inText);
  EXPECT_EQ(main->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(EditorOptions, TheDefaultCodecReadsFilesAsIconvDoes)
{
  // The two bytes stand alone and are not valid UTF-8, so reading the file with the wrong codec
  // gives a different text. iconv supplies the same text in UTF-8 for the comparison.
  write("latin.c", "/* caf\xe9 \xa3 */\n");
  const QByteArray utf8 = output("iconv", {"-f", "ISO-8859-1", "-t", "UTF-8", file("latin.c")});
  ASSERT_FALSE(utf8.startsWith("<failed>"));
  // Set before the file is opened, as the codec is needed when the bytes are turned into text.
  setOption("Text Editor/Default Codec", "ISO-8859-1");
  TolmCodeEdit *edit = open("latin.c");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QString::fromUtf8(utf8));
}

TEST_F(EditorOptions, SmallFontsAreDrawnWithoutAntialiasingBelowTheThreshold)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  QFont chosen(QStringLiteral("DejaVu Sans Mono"));
  chosen.setPointSize(10);
  setOption("Text Editor/Font", chosen.toString());
  setOption("Text Editor/Antialias Threshold", "12");
  // The strategy is a set of flags, so the mask looks at this one alone. The font has 10 points:
  // below a threshold of 12 it is drawn without smoothing, and above a threshold of 8 the flag
  // must be clear again.
  EXPECT_EQ(main->font().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
  setOption("Text Editor/Antialias Threshold", "8");
  EXPECT_EQ(main->font().styleStrategy() & QFont::NoAntialias, 0);
}

TEST_F(EditorOptions, TheMiniToolbarShowsOverAMouseSelectionOnlyWhenSwitchedOn)
{
  TolmCodeEdit *main = open("main.c");
  ASSERT_NE(main, nullptr);
  auto select = [main] {
    main->document()->clearSelection();
    const int y = main->lineHeight() / 2;
    const QPoint a(main->gutterWidth() + 1, y), b(main->gutterWidth() + main->characterWidth() * 4 + 1, y);
    QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, a);
    QMouseEvent move(QEvent::MouseMove, QPointF(b), main->mapToGlobal(QPointF(b)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(main, &move);
    QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, b);
    // An editor may have no mini toolbar object at all, which counts as not shown.
    return main->miniToolbar() && main->miniToolbar()->isVisible();
  };
  setOption("Text Editor/Mini Toolbar", "No");
  EXPECT_FALSE(select());
  setOption("Text Editor/Mini Toolbar", "Yes");
  EXPECT_TRUE(select());
}

TEST_F(EditorOptions, MateMatchingModeSaysWhenABracketIsPairedWithItsMate)
{
  // In "int f(int a)" the opening bracket is at column 5 and its mate at column 11. The two
  // helpers that move the caret and the checks on the pair depend on these positions.
  write("pairs.c", "int f(int a)\n{\n  return (a + 1);\n}\n");
  TolmCodeEdit *edit = open("pairs.c");
  ASSERT_NE(edit, nullptr);
  // First the caret goes where no bracket is (the empty last line), then
  // onto the opening bracket of "f(" by keys or by a click.
  auto away = [edit] { QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier); };
  auto byKeys = [edit] {
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
      QTest::keyClick(edit, Qt::Key_Right);
  };
  auto byClick = [edit] {
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier,
                      QPoint(edit->gutterWidth() + edit->characterWidth() * 5 + 1, edit->lineHeight() / 2));
  };
  const struct
  {
    const char *mode;
    bool afterKeys, afterClick;
  } cases[] = {{"Never Match", false, false}, {"Match When Typing", true, false}, {"Always Match", true, true}};
  // By default the pair shows; switched off, it goes at once.
  byKeys();
  // Shows that a match is there before the first case, so that "Never Match" has something to
  // remove when the dialog closes.
  ASSERT_TRUE(edit->braceMatchActive());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/Mate Matching Mode", c.mode}}));
    if (!c.afterKeys)
      EXPECT_FALSE(edit->braceMatchActive());
    for (const auto &[how, expected] : {std::pair<std::function<void()>, bool>(byKeys, c.afterKeys),
                                        std::pair<std::function<void()>, bool>(byClick, c.afterClick)}) {
      away();
      // Each way of getting to the bracket must start without a match. A pair left from the
      // previous step would otherwise look like the result of this one.
      ASSERT_FALSE(edit->braceMatchActive());
      how();
      // Both ways must end at exactly the same place, so that a difference in the match can only
      // come from how the caret got there. The keys do it with five steps to the right from the
      // start, the click one pixel inside column 5.
      ASSERT_EQ(edit->document()->caret(), CodeBufferPosition(0, 5));
      EXPECT_EQ(edit->braceMatchActive(), expected);
      if (edit->braceMatchActive()) {
        EXPECT_EQ(edit->braceFirst(), CodeBufferPosition(0, 5));
        EXPECT_EQ(edit->braceSecond(), CodeBufferPosition(0, 11));
      }
    }
  }
}

TEST_F(EditorOptions, TheKeepMarginsFenceTheCaretFromTheViewsEdges)
{
  // One line of 400 characters for the horizontal margins, followed by 299 short ones for the
  // vertical margins.
  QByteArray text = QByteArray(400, 'x') + "\n";
  for (int i = 1; i < 300; ++i)
    text += "line " + QByteArray::number(i) + "\n";
  write("long.c", text);
  TolmCodeEdit *edit = open("long.c");
  ASSERT_NE(edit, nullptr);
  const int lines = edit->visibleLines();
  const int columns = edit->textAreaWidth() / edit->characterWidth();
  // The numbers used below need some room: the view must be high and wide enough that the margins
  // on both sides do not meet and the caret positions fit in.
  ASSERT_GT(lines, 16);
  ASSERT_GT(columns, 60);
  auto press = [edit](Qt::Key key, int times) {
    for (int i = 0; i < times; ++i)
      QTest::keyClick(edit, key);
  };
  const struct
  {
    const char *enabled;
    // Top line after moving up from line 20 to 12 under top line 10, and
    // after moving down from line 0 to the last visible line.
    int topAfterUp, topAfterDown;
  } cases[] = {
    // Top margin 3: the caret coming within 3 lines of the top leaves 4
    // lines above it; bottom margin 4: 4 lines stay below it.
    {"Yes", 8, 4},
    {"No", 10, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.enabled);
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/Margins/Enabled", c.enabled},
                                 {"Text Editor/Margins/Top", "3"},
                                 {"Text Editor/Margins/Bottom", "4"},
                                 {"Text Editor/Margins/Left", "5"},
                                 {"Text Editor/Margins/Right", "6"}}));
    const bool on = QLatin1String(c.enabled) == QLatin1String("Yes");
    edit->document()->clearSelection();
    edit->document()->setCaret(20, 0);
    edit->setTopLine(10);
    press(Qt::Key_Up, 8);
    EXPECT_EQ(edit->document()->caret().line, 12);
    EXPECT_EQ(edit->topLine(), c.topAfterUp);
    edit->document()->setCaret(0, 0);
    edit->setTopLine(0);
    edit->setLeftColumn(0);
    press(Qt::Key_Down, lines - 1);
    EXPECT_EQ(edit->document()->caret().line, lines - 1);
    EXPECT_EQ(edit->topLine(), c.topAfterDown);
    // Along the long first line: End leaves the right margin's 6 columns
    // right of the caret; without the margins the view jumps 10 columns
    // past it.
    edit->document()->setCaret(0, 0);
    edit->setTopLine(0);
    edit->setLeftColumn(0);
    QTest::keyClick(edit, Qt::Key_End);
    ASSERT_EQ(edit->document()->caret().column, 400);
    // With 100 columns the left column must be 307, as 400 - 307 = 93 = 100 - 1 - 6; the last
    // visible column is then 406, six past the caret. Without margins, a character width of 8 and
    // a text area of 800 pixels give (3200 - 800) / 8 + 10 = 310.
    if (on)
      EXPECT_EQ(400 - edit->leftColumn(), columns - 1 - 6);
    else
      EXPECT_EQ(edit->leftColumn(), (400 * edit->characterWidth() - edit->textAreaWidth()) / edit->characterWidth() + 10);
    // Leftwards in a scrolled view: the left margin's 5 columns stay left
    // of the caret; without the margins the view stays until the caret
    // leaves it.
    edit->setLeftColumn(300);
    edit->document()->setCaret(0, 350);
    // From column 350 this leads to 304. Under left column 300 only four columns would be left of
    // the caret, so a margin of 5 scrolls the view to 299. Without margins column 304 is still in
    // view and nothing moves.
    press(Qt::Key_Left, 46);
    ASSERT_EQ(edit->document()->caret().column, 304);
    EXPECT_EQ(edit->leftColumn(), on ? 299 : 300);
  }
}

TEST_F(EditorOptions, CutBlankLinesDecidesWhetherABlankLineIsCut)
{
  write("blank.c", "int a;\n\nint b;\n");
  TolmCodeEdit *edit = open("blank.c");
  ASSERT_NE(edit, nullptr);
  const struct
  {
    const char *value;
    const char *clipboard;
    const char *text;
  } cases[] = {{"Yes", "\n", "int a;\nint b;\n"}, {"No", "kept", "int a;\n\nint b;\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    // Both options are set in one visit: a cut without a selection acts on the caret line only
    // with the first one, and the second then decides about a line that is empty.
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/Cut Action", "Caret Line"}, {"Text Editor/Cut Blank Lines", c.value}}));
    edit->document()->clearSelection();
    edit->document()->setCaret(1, 0);
    QApplication::clipboard()->setText("kept");
    command("EditCut")->trigger();
    // With "Yes" the blank line goes and its newline is what reaches the clipboard. With "No" both
    // the text and the word placed on the clipboard before stay as they were.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.clipboard));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    while (edit->document()->isModified())
      edit->undo();
  }
}

// A mouse chord over the text runs the action Tools > Options gives it:
// Ctrl+Left set to Paste pastes where the mouse is; back to Default it
// selects the word there.
TEST_F(EditorOptions, AMouseChordRunsTheActionTheOptionsGiveIt)
{
  write("chord.c", "alpha beta gamma\n");
  TolmCodeEdit *edit = open("chord.c");
  ASSERT_NE(edit, nullptr);
  edit->show();
  QApplication::processEvents();
  const int y = edit->lineHeight() / 2;
  auto at = [&](int column) { return QPoint(edit->gutterWidth() + edit->characterWidth() * column + 1, y); };
  ASSERT_TRUE(inOptionsDialog({{"Environment/Project Explorer/Ctrl+Left Click Action", "Paste"}}));
  QApplication::clipboard()->setText("X");
  // Column 6 is the "b" of "beta", so the pasted letter lands before that word. The caret has not
  // been placed there first: the position has to come from the click.
  QTest::mouseClick(edit, Qt::LeftButton, Qt::ControlModifier, at(6));
  EXPECT_EQ(edit->lines().at(0), "alpha Xbeta gamma");
  ASSERT_TRUE(inOptionsDialog({{"Environment/Project Explorer/Ctrl+Left Click Action", "Default"}}));
  // The pasted letter has moved the rest one column to the right, so "gamma" now starts at column
  // 12 and column 13 is inside it. The clipboard still holds the letter, and the unchanged line
  // shows that the chord no longer pastes.
  QTest::mouseClick(edit, Qt::LeftButton, Qt::ControlModifier, at(13));
  EXPECT_EQ(edit->document()->selectedText(), "gamma");
  EXPECT_EQ(edit->lines().at(0), "alpha Xbeta gamma");
}

TEST_F(EditorOptions, DragDropEditingTakesTextDroppedOnTheEditor)
{
  write("drop.c", "int a;\nint b;\n");
  TolmCodeEdit *edit = open("drop.c");
  ASSERT_NE(edit, nullptr);
  const QPoint at(edit->gutterWidth() + 1, edit->lineHeight() + edit->lineHeight() / 2);
  const struct
  {
    const char *value;
    bool accepted;
    const char *text;
  } cases[] = {{"Yes", true, "int a;\n/* dropped */int b;\n"}, {"No", false, "int a;\nint b;\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/Drag Drop Editing", c.value}}));
    // Text dragged in from another program onto the start of line 1.
    QMimeData data;
    data.setText("/* dropped */");
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(enter.isAccepted(), c.accepted);
    // The drop is sent even when the drag was refused, so the "No" case also shows that the editor
    // leaves its text alone when a drop reaches it anyway. The data must outlive both events,
    // which only point to it.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    while (edit->document()->isModified())
      edit->undo();
  }
}

TEST_F(EditorOptions, AutoCommentCommentsTheSelectedLinesAtASlash)
{
  const QString original = QStringLiteral("a = 1;\nb = 2;\nc = 3;\n");
  write("comment.c", original.toLatin1());
  TolmCodeEdit *edit = open("comment.c");
  ASSERT_NE(edit, nullptr);
  const struct
  {
    const char *value;
    QString text;
  } cases[] = {
    // "//" before every line of the selection's range.
    {"Yes", QStringLiteral("//a = 1;\n//b = 2;\nc = 3;\n")},
    // The selection ("a = 1;\nb =") typed over.
    {"No", QStringLiteral("/ 2;\nc = 3;\n")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/Auto Comment", c.value}}));
    edit->document()->setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(1, 3));
    QTest::keyClicks(edit, "/");
    EXPECT_EQ(edit->text(), c.text);
    while (edit->document()->isModified())
      edit->undo();
    ASSERT_EQ(edit->text(), original);
  }
}

TEST_F(EditorOptions, DiagnosticCycleModeOrdersNextError)
{
  ASSERT_TRUE(window_->openSolution(solution_));
  BuildLog *log = window_->buildLog();
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(log, nullptr);
  ASSERT_NE(output, nullptr);
  const struct
  {
    const char *value;
    // The kinds of the results Next Error visits, in turn.
    std::vector<int> kinds;
  } cases[] = {{"By Severity", {Bookmark::Error, Bookmark::Warning, Bookmark::Note}},
               {"In Order", {Bookmark::Note, Bookmark::Warning, Bookmark::Error}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/Diagnostic Cycle Mode", c.value}}));
    log->clear();
    log->addResult(Bookmark(Path(file("main.c")), 2, 1, "a note", Bookmark::Note), 0);
    log->addResult(Bookmark(Path(file("main.c")), 3, 1, "a warning", Bookmark::Warning), 0);
    log->addResult(Bookmark(Path(file("main.c")), 4, 1, "an error", Bookmark::Error), 0);
    output->showLog(QStringLiteral("&Transcript"));
    // Next Error acts on the current locate target. The output window, with the build transcript
    // showing, is made that target so the command steps through the results just added.
    window_->setLocateTarget(output);
    std::vector<int> visited;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      command("EditLocateNext")->trigger();
      const int current = log->currentResult();
      // -1 records that no result was current after the step, which makes the comparison fail
      // instead of reading outside the list.
      visited.push_back(current >= 0 ? log->results()[current].bookmark.kind() : -1);
    }
    EXPECT_EQ(visited, c.kinds);
  }
}

TEST_F(EditorOptions, TheCommentTagsColourTheirWordsInOpenEditors)
{
  write("tags.c", "/* HACK later */\n/* FIXME later */\n");
  TolmCodeEdit *edit = open("tags.c");
  ASSERT_NE(edit, nullptr);
  // The first tag list's words stand on their colour-scheme entry's
  // background, which plain comments do not have.
  const int fixme = 10;
  const QColor tagged = EditorColorScheme::current().entries[fixme].background;
  ASSERT_TRUE(tagged.isValid());
  // Whether a word of a line (from column 3) is drawn in the colour.
  auto drawnIn = [edit](int line, int length, const QColor &colour) {
    // The caret goes to the empty last line, so that a highlight of the caret line does not change
    // the rows being examined.
    edit->document()->setCaret(2, 0);
    const QImage picture = edit->grab().toImage();
    const int y0 = (line - edit->topLine()) * edit->lineHeight();
    const int x0 = edit->gutterWidth() + edit->characterWidth() * 3;
    // Looks for a single pixel with exactly this colour anywhere in the word's cells. The letters
    // cover part of the background, so one fixed point could fall on a glyph.
    for (int y = y0; y < y0 + edit->lineHeight(); ++y)
      for (int x = x0; x < x0 + edit->characterWidth() * length; ++x)
        if (QColor(picture.pixel(x, y)) == colour)
          return true;
    return false;
  };
  const struct
  {
    const char *tags;
    bool hack, fixme;
  } cases[] = {{"HACK", true, false}, {"FIXME;TODO", false, true}};
  // The two lists exclude each other's word, so each round shows one word gaining the colour and
  // the other being without it. This catches a new list that is added to the old one instead of
  // replacing it.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tags);
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/FIXME Tags", c.tags}}));
    EXPECT_EQ(drawnIn(0, 4, tagged), c.hack);
    EXPECT_EQ(drawnIn(1, 5, tagged), c.fixme);
  }
}

TEST_F(EditorOptions, TemplateSuggestionsWaitForTheChosenNumberOfCharacters)
{
  // A GUI description with one code template, as a user's own may have.
  QFile shipped(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  QString description = QString::fromUtf8(shipped.readAll());
  const QString menu = QStringLiteral("<definemenu name=\"EditMenu\" caption=\"&amp;Edit\">");
  // Replacing text that is not there would quietly do nothing, and the test would later fail for
  // want of the template. Checking first shows the cause.
  ASSERT_TRUE(description.contains(menu));
  description.replace(menu, menu + QStringLiteral("<template name=\"for loop\"><key>forloop</key><expansion>for (|;;)\\n{\\n}</expansion></template>"));
  // The window made by the fixture was built from the unchanged description. It is deleted before
  // the builder gets the new one, and a window made from that takes its place, so the fixture's
  // member stays valid.
  delete window_;
  ASSERT_TRUE(builder_.loadText(description, shipped.fileName()));
  window_ = makeMainWindow(builder_);
  window_->setPerspective("Standard");
  window_->resize(1280, 800);
  // Suggestions are collated once libclang has answered.
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  // Takes the global pointer back on every way out, including a failed assertion. It is declared
  // after the bridge and so destroyed before it, which means the pointer does not outlast the
  // object it names.
  struct Reset
  {
    ~Reset() { clangBridge = nullptr; }
  } reset;
  write("typed.c", "int x;\n\n");
  TolmCodeEdit *edit = open("typed.c");
  ASSERT_NE(edit, nullptr);
  const struct
  {
    const char *characters;
    const char *typed;
    bool suggested;
  } cases[] = {{"2", "fo", true}, {"3", "fo", false}, {"3", "for", true}, {"4", "for", false}};
  // The template is offered when at least the chosen number of characters has been typed: "fo" is
  // enough for 2 but not for 3, and "for" is enough for 3 but not for 4. Each limit is thus tested
  // on both sides.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.characters) + " " + c.typed);
    ASSERT_TRUE(inOptionsDialog({{"Text Editor/Template Suggestions", "Yes"},
                                 {"Text Editor/Template Suggestions Characters", c.characters}}));
    edit->document()->clearSelection();
    edit->document()->setCaret(1, 0);
    // An indented line: a word at the very start of a line is not taken as
    // the start of a template.
    QTest::keyClicks(edit, QStringLiteral("  ") + c.typed);
    // Edit > Show Suggestions.
    command("EditShowSuggestions")->trigger();
    // The request is answered later, so the popup is read only once the editor no longer waits for
    // it. No popup at all gives an empty list, which is a valid outcome in the cases that expect
    // no template.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->completionRequested(); }, 60000));
    QStringList shown;
    if (SuggestionPopup *popup = SuggestionPopup::current())
      for (int i = 0; i < popup->suggestionsList()->count(); ++i)
        shown << popup->suggestionsList()->item(i)->text().trimmed();
    EXPECT_EQ(shown.contains("for loop"), c.suggested) << shown.join(", ").toStdString();
    // Closed before the typed text is undone, so a popup from this case is not read as the answer
    // to the next.
    SuggestionPopup::closePopup();
    while (edit->document()->isModified())
      edit->undo();
  }
}

TEST(EditorOptionsRestart, OptionsChangedInTheDialogTakeEffectInTheNextRun)
{
  testApplication();
  QTemporaryDir root, work;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  const QString path = work.filePath("kept.c");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int f(int a)\n{\n  return a;\n}\n" + QByteArray(300, 'x') + "\n");
  }
  // The first pass changes the options and saves them, the second builds new settings and a new
  // window over the same user directory and checks the effects. Nothing but the saved settings is
  // meant to connect the two.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    EnvironmentSettings settings(new NoSaving);
    settings.defineSettings();
    // The start-up of the program: the window, then the editors' settings.
    auto *window = new TolmWindow(&builder, QString());
    createDockWindows(window);
    window->loadGUIConfiguration();
    window->makeConnections();
    window->startEditorSettings();
    window->setPerspective("Standard");
    window->resize(1280, 800);
    window->show();
    if (start == 0) {
      ASSERT_TRUE(changeInOptionsDialog({{"Text Editor/Mate Matching Mode", "Never Match"},
                                         {"Text Editor/Auto Comment", "No"},
                                         {"Text Editor/Drag Drop Editing", "No"},
                                         {"Text Editor/Margins/Enabled", "Yes"},
                                         {"Text Editor/Margins/Right", "6"}}));
      // The window is closed and deleted before the settings are written, in the order of a normal
      // end of the program, so that what closing stores is part of the saved state.
      EXPECT_TRUE(window->close());
      delete window;
      EXPECT_TRUE(settings.saveSettings());
      {
        // What this process's editors share goes back to the defaults (the
        // settings of an empty user directory), so that only the settings
        // files can bring the changes back.
        QTemporaryDir empty;
        // The settings objects find their files through this directory. It points to the empty one
        // only while the defaults are read, and must be back at the real one before the second
        // pass defines its settings. Saving is switched off for the object that holds the
        // defaults.
        EnvironmentSettings::setRootUserDirectory(empty.path());
        EnvironmentSettings defaults(new NoSaving);
        defaults.setSaveEnabled(false);
        defaults.defineSettings();
        TolmCodeEdit::readSettings(defaults);
        EnvironmentSettings::setRootUserDirectory(root.path());
      }
      continue;
    }
    TolmCodeEdit *edit = window->openTextFile(Path(path));
    ASSERT_NE(edit, nullptr);
    window->activateWindow();
    window->focusEdit(edit);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
    // Never Match: the caret on "(" by keys pairs nothing.
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    // The first line has its bracket at column 5, so five steps to the right from the start put
    // the caret on it.
    for (int i = 0; i < 5; ++i)
      QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_FALSE(edit->braceMatchActive());
    // Keep margins: End on the long line keeps 6 columns right of the caret.
    edit->document()->setCaret(4, 0);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(300 - edit->leftColumn(), edit->textAreaWidth() / edit->characterWidth() - 1 - 6);
    // No drop taken.
    QMimeData data;
    data.setText("dropped");
    const QPoint at(edit->gutterWidth() + 1, edit->lineHeight() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // A slash over a selection replaces it.
    edit->document()->setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(0, 3));
    // The selection is the word "int", so replacing it leaves "/ f(int a)". With Auto Comment
    // still on, the line would have been kept and given slashes in front.
    QTest::keyClicks(edit, "/");
    EXPECT_EQ(edit->document()->buffer().lineText(0), "/ f(int a)");
    edit->document()->markSaved();
    EXPECT_TRUE(window->close());
    delete window;
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

TEST_F(EditorOptions, SpellCheckingMarksMisspeltWordsOfComments)
{
  // The installation's dictionary, as the installed program finds it
  // beside itself.
  MySpellChecker::installForEditors(QStringLiteral(MORVALEN_INSTALL_TREE));
  ASSERT_NE(CodeEditCommentServices::spellChecker(), nullptr);
  // hunspell over the same dictionary says which of the comment's words
  // is misspelt.
  // (hunspell reads -d as a list split at commas: the dictionary is named
  // from its own folder, whatever that folder's path holds.)
  write("words.txt", "wrold world\n");
  // With -l hunspell lists just the words it does not accept, so the answer confirms that "wrold"
  // is wrong and "world" is right in this very dictionary.
  ASSERT_EQ(toolOutput("hunspell", {"-d", "./en_us", "-l", file("words.txt")}, QStringLiteral(MORVALEN_INSTALL_TREE "/bin")),
            "wrold");
  write("spelling.c", "/* wrold */\nint x;\n");
  TolmCodeEdit *edit = open("spelling.c");
  ASSERT_NE(edit, nullptr);
  // The pixels under the word "wrold" (columns 3 to 7) that are not the
  // background of the line: the marks drawn under the text.
  auto marked = [edit] {
    edit->document()->setCaret(1, 0);
    const QImage picture = edit->grab().toImage();
    const int x0 = edit->gutterWidth() + edit->characterWidth() * 3, x1 = x0 + edit->characterWidth() * 5;
    // The comment is 11 characters long and this point lies at column 12, past its end, so it
    // shows the bare background at the height where the marks are drawn.
    const QRgb background = picture.pixel(x1 + edit->characterWidth() * 4, edit->lineHeight() - 2);
    int count = 0;
    // Looks at the lowest three pixel rows of the line. None of the letters in "wrold" goes below
    // the baseline, so a pixel that differs there belongs to a mark and not to the text.
    for (int y = edit->lineHeight() - 3; y < edit->lineHeight(); ++y)
      for (int x = x0; x < x1; ++x)
        count += picture.pixel(x, y) != background;
    return count;
  };
  ASSERT_TRUE(inOptionsDialog({{"Text Editor/Spell Checking", "No"}}));
  EXPECT_EQ(marked(), 0);
  ASSERT_TRUE(inOptionsDialog({{"Text Editor/Spell Checking", "Yes"}}));
  EXPECT_GT(marked(), 0);
  // Switched off once more, so that marks already drawn must disappear from an editor that stays
  // open.
  ASSERT_TRUE(inOptionsDialog({{"Text Editor/Spell Checking", "No"}}));
  EXPECT_EQ(marked(), 0);
}

} // namespace
