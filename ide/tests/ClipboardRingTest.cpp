// The clipboard ring as the IDE's editors and its Clipboard Ring window
// reach it: what is copied or cut in an editor becomes a clip of the
// window, a clip pastes into the editor, the editor's Cycle Clipboard Ring
// steps back through the clips, a clip's Delete and Edit > Clear Clipboard
// Ring remove clips, and "Preserve Contents Between Runs" keeps the ring
// for the next run.
#include "ClipboardRing.h"
#include "ClipboardRingWindow.h"
#include "ClipboardScrollView.h"
#include "EnvironmentPropertyValue.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "Path.h"
#include "Settings.h"
#include "TolmCodeEdit.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"
#include "WidgetStrip.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ClipboardRingCommands : public SampleSolutionTest
{
protected:
  void SetUp() override
  {
    SampleSolutionTest::SetUp();
    QFile f(file("main.c"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file as it is on disk: the reference of every text below.
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n'))
      if (line.trimmed().size() > 3 && !lines_.contains(line))
        lines_ << line;
    ASSERT_GE(lines_.size(), 3);
    window_->show();
    openEditor();
  }

  void openEditor()
  {
    edit_ = qobject_cast<TolmCodeEdit *>(window_->openFile(Path(file("main.c"))));
    ASSERT_NE(edit_, nullptr);
    focusEditor();
  }

  // The editor has the keyboard focus, so that its commands are on.
  void focusEditor()
  {
    window_->activateWindow();
    edit_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return edit_->hasFocus(); }, 30000));
    window_->updateGUI();
  }

  ClipboardRingWindow *ringWindow() const
  {
    return qobject_cast<ClipboardRingWindow *>(GUIBuilder::findObject("$ide_clipboard_ring"));
  }

  // The clips the window shows, oldest first; "*" marks the one that is on.
  QStringList clips() const
  {
    QStringList list;
    for (ClipboardToolButton *button : ringWindow()->clipButtons())
      list << (button->isChecked() ? "*" : "") + button->clipText();
    return list;
  }

  // Selects the whole of a line of the editor holding that text and runs
  // the command on it.
  void onLine(const QString &text, const char *commandName)
  {
    const int line = int(edit_->lines().indexOf(text));
    ASSERT_GE(line, 0) << text.toStdString();
    edit_->document()->setSelection(CodeBufferPosition(line, 0), CodeBufferPosition(line, int(text.size())));
    focusEditor();
    ASSERT_TRUE(command(commandName)->isEnabled()) << commandName;
    command(commandName)->trigger();
  }

  // Puts the caret at the start of a new empty last line.
  void caretAtNewEnd()
  {
    const int last = int(edit_->lines().size()) - 1;
    edit_->document()->clearSelection();
    edit_->document()->setCaret(last, int(edit_->lines().at(last).size()));
    edit_->insertAsPaste("\n");
  }

  QString lastLine() const { return edit_->lines().last(); }

  QStringList lines_;
  TolmCodeEdit *edit_ = nullptr;
};

TEST_F(ClipboardRingCommands, CopiedTextsBecomeClipsThatPasteCycleAndGo)
{
  ASSERT_NE(ringWindow(), nullptr);
  EXPECT_EQ(clips(), QStringList());

  onLine(lines_[0], "EditCopy");
  onLine(lines_[1], "EditCopy");
  // The same text again is no new clip.
  onLine(lines_[1], "EditCopy");
  EXPECT_EQ(clips(), (QStringList{lines_[0], "*" + lines_[1]}));
  EXPECT_EQ(QApplication::clipboard()->text(), lines_[1]);

  // Clicking a clip pastes it at the caret and makes it the current one.
  caretAtNewEnd();
  ringWindow()->clipButtons().at(0)->click();
  EXPECT_EQ(lastLine(), lines_[0]);
  EXPECT_EQ(clips(), (QStringList{"*" + lines_[0], lines_[1]}));

  // Cycle Clipboard Ring: the current clip, then the one before it,
  // wrapping from the oldest to the newest, in place of the first.
  caretAtNewEnd();
  focusEditor();
  ASSERT_TRUE(command("EditCycleClipboardRing")->isEnabled());
  command("EditCycleClipboardRing")->trigger();
  EXPECT_EQ(lastLine(), lines_[0]);
  command("EditCycleClipboardRing")->trigger();
  EXPECT_EQ(lastLine(), lines_[1]);
  EXPECT_EQ(clips(), (QStringList{lines_[0], "*" + lines_[1]}));

  // Cut adds too.
  onLine(lines_[2], "EditCut");
  EXPECT_EQ(clips(), (QStringList{lines_[0], lines_[1], "*" + lines_[2]}));

  // Delete from a clip's menu removes that clip only.
  QMenu *menu = ringWindow()->clipButtons().at(1)->findChild<QMenu *>();
  ASSERT_NE(menu, nullptr);
  QAction *remove = nullptr;
  for (QAction *a : menu->actions())
    if (a->text() == "&Delete")
      remove = a;
  ASSERT_NE(remove, nullptr);
  remove->trigger();
  EXPECT_EQ(clips(), (QStringList{lines_[0], "*" + lines_[2]}));
  EXPECT_EQ(window_->clipboardRing()->items(), (QStringList{lines_[0], lines_[2]}));

  // The window's strip holds Paste All and Clear Clipboard Ring.
  QStringList strip;
  for (QToolButton *button : ringWindow()->toolStrip()->findChildren<QToolButton *>())
    if (button->defaultAction())
      strip << button->defaultAction()->objectName();
  EXPECT_TRUE(strip.contains("EditPasteAll")) << strip.join(", ").toStdString();
  EXPECT_TRUE(strip.contains("EditClearClipboardRing")) << strip.join(", ").toStdString();

  // Paste All inserts every clip, oldest first, without separator.
  caretAtNewEnd();
  focusEditor();
  command("EditPasteAll")->trigger();
  EXPECT_EQ(lastLine(), lines_[0] + lines_[2]);

  // Edit > Clipboard > Clear Clipboard Ring.
  command("EditClearClipboardRing")->trigger();
  EXPECT_EQ(clips(), QStringList());
  EXPECT_TRUE(window_->clipboardRing()->items().isEmpty());
}

TEST_F(ClipboardRingCommands, TheRingIsKeptForTheNextRunOnlyWhenItsSettingSaysSo)
{
  struct Case
  {
    bool preserve;
    bool kept;
  };
  const Case cases[] = {{false, false}, {true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.preserve ? "preserved" : "not preserved");
    settings_->option("Environment/Clipboard Ring/Save")->setValue(c.preserve);
    command("EditClearClipboardRing")->trigger();
    onLine(lines_[0], "EditCopy");
    onLine(lines_[2], "EditCopy");
    ASSERT_EQ(clips(), (QStringList{lines_[0], "*" + lines_[2]}));
    // What the settings file holds: the texts only when they are kept.
    const QString stored = settings_->settingsFile(1)->value("Environment/Clipboard Ring/Contents");
    EXPECT_EQ(stored.contains(lines_[0]) && stored.contains(lines_[2]), c.kept) << stored.toStdString();

    // The next run: the main window made again over the same settings.
    delete window_;
    window_ = makeMainWindow(builder_);
    window_->setPerspective("Standard");
    window_->show();
    if (c.kept)
      EXPECT_EQ(clips(), (QStringList{lines_[0], "*" + lines_[2]}));
    else
      EXPECT_EQ(clips(), QStringList());
    openEditor();
    // The new window's editors feed its own ring.
    onLine(lines_[1], "EditCopy");
    EXPECT_EQ(window_->clipboardRing()->items().last(), lines_[1]);
  }
}

} // namespace

// More clips than the window shows: the clips scroll in the window's view,
// the newest at the top, each button as wide as the view and as tall as
// its text's lines (at most three) plus four pixels, and the oldest comes
// into view at the end of the scroll bar's range.
TEST_F(ClipboardRingCommands, ManyClipsScrollInTheWindowsView)
{
  ClipboardRingWindow *ring = ringWindow();
  ASSERT_NE(ring, nullptr);
  ring->showWindow();
  window_->resize(1000, 640);
  QApplication::processEvents();

  // Ten texts of up to four lines each, from the file's own lines.
  const QStringList file = edit_->lines();
  QStringList copied;
  for (int first = 0; copied.size() < 10 && first + 4 < file.size(); ++first) {
    const int span = 2 + first % 3;
    edit_->document()->setSelection(CodeBufferPosition(first, 0), CodeBufferPosition(first + span, 0));
    const QString text = edit_->document()->selectedText();
    if (text.trimmed().isEmpty() || copied.contains(text))
      continue;
    focusEditor();
    ASSERT_TRUE(command("EditCopy")->isEnabled());
    command("EditCopy")->trigger();
    copied << text;
  }
  ASSERT_EQ(copied.size(), 10);
  const QList<ClipboardToolButton *> buttons = ring->clipButtons();
  ASSERT_EQ(buttons.size(), 10);
  ring->resize(ring->width(), 220);
  ring->view()->resize(ring->view()->width(), 180);
  QApplication::processEvents();

  QScrollBar *bar = ring->view()->verticalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_TRUE(bar->isVisible());
  const QRect port = ring->view()->viewport()->rect();
  auto inView = [&](ClipboardToolButton *button) {
    const QRect r(button->mapTo(ring->view()->viewport(), QPoint(0, 0)), button->size());
    return port.contains(r);
  };
  for (int i = 0; i < buttons.size(); ++i) {
    ClipboardToolButton *button = buttons[i];
    const int lines = qMin(3, int(copied[i].split('\n', Qt::SkipEmptyParts).size()));
    EXPECT_EQ(button->height(), lines * button->fontMetrics().lineSpacing() + 4) << i;
    EXPECT_LE(button->width(), port.width()) << i;
    EXPECT_GT(button->width(), port.width() / 2) << i;
  }
  // The newest at the top, in view; the oldest below, out of view.
  bar->setValue(0);
  QApplication::processEvents();
  EXPECT_LT(buttons.last()->y(), buttons.first()->y());
  EXPECT_TRUE(inView(buttons.last()));
  EXPECT_FALSE(inView(buttons.first()));
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(inView(buttons.first()));
  EXPECT_FALSE(inView(buttons.last()));
  window_->grab().save(screensDirectory() + "/clipboard-ring-scrolled.png");
}
