// The clipboard ring window, the macro recorder and small helpers.
#include "ClipboardRingWindow.h"
#include "FrameHelpers.h"
#include "FrameTestSupport.h"
#include "TolmToolButton.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(ClipboardRing, SelectPreviousPasteDeleteAndClear)
{
  testApplication();
  QMainWindow window;
  auto *ring = new ClipboardRingWindow(&window);
  window.addDockWidget(Qt::RightDockWidgetArea, ring);
  EXPECT_EQ(ring->defaultDockSite("Debug"), "DockRightMiddle");
  EXPECT_EQ(ring->objectName(), "$ide_clipboard_ring");
  ring->selectPrevious(); // nothing to select
  ring->addClip("third clip");
  ring->addClip("second clip");
  ring->addClip("int first = 1;\nint next = 2;\nreturn first + next;\n/* more */");
  QList<ClipboardToolButton *> clips = ring->clipButtons();
  ASSERT_EQ(clips.size(), 3);
  auto checked = [&] {
    int at = -1;
    const QList<ClipboardToolButton *> list = ring->clipButtons();
    for (int i = 0; i < list.size(); ++i)
      if (list[i]->isChecked())
        at = i;
    return at;
  };
  // None on: the third; the first on: the third; the third on: the second.
  ring->selectPrevious();
  EXPECT_EQ(checked(), 2);
  clips[0]->setChecked(true);
  ring->selectPrevious();
  EXPECT_EQ(checked(), 2);
  ring->selectPrevious();
  EXPECT_EQ(checked(), 1);

  QSignalSpy pasted(ring, &ClipboardRingWindow::pasteText);
  window.resize(500, 400);
  window.show();
  QApplication::processEvents();
  window.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/clipboard-ring.png"));
  QTest::mouseClick(clips[1], Qt::LeftButton);
  ASSERT_EQ(pasted.count(), 1);
  // The clip's menu pastes or deletes the clip it belongs to.
  QMenu *menu = clips[2]->findChild<QMenu *>();
  ASSERT_NE(menu, nullptr);
  menu->actions().at(0)->trigger();
  ASSERT_EQ(pasted.count(), 2);
  EXPECT_EQ(pasted.at(1).at(0).toString(), clips[2]->clipText());
  menu->actions().at(1)->trigger();
  EXPECT_EQ(ring->clipButtons().size(), 2);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ring->clearRing();
  EXPECT_TRUE(ring->clipButtons().isEmpty());
}

TEST(MacroRecorder, StatesAndTheSharedList)
{
  MacroRecorder::cancel();
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  MacroRecorder::resume(); // idle: nothing
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  MacroRecorder::start();
  MacroRecorder::record(7, "a");
  MacroRecorder::pause();
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Paused);
  MacroRecorder::record(8, "not while paused");
  MacroRecorder::start(); // paused: nothing
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Paused);
  MacroRecorder::resume();
  MacroRecorder::record(9, "b");
  MacroRecorder::pause();
  MacroRecorder::stop(); // keeps the list
  EXPECT_EQ(MacroRecorder::state(), MacroRecorder::Idle);
  const MacroRecorder::Macro kept = MacroRecorder::macro();
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0].first, 7);
  EXPECT_EQ(kept[1].second, "b");
  MacroRecorder::start();
  EXPECT_TRUE(MacroRecorder::macro().isEmpty());
  EXPECT_EQ(kept.size(), 2); // a copy held elsewhere keeps its contents
  MacroRecorder::cancel();
  EXPECT_TRUE(MacroRecorder::macro().isEmpty());
}

TEST(FrameHelpers, ShortCaptionAndComboItems)
{
  testApplication();
  const QString thirty(30, 'x');
  EXPECT_EQ(shortCaption(thirty), thirty);
  EXPECT_EQ(shortCaption(thirty + "y"), QString(27, 'x') + "...");
  QComboBox combo;
  combo.addItems({"a", "b"});
  insertComboItems(&combo, QPixmap(), {"c", "d"}, -1);
  insertComboItems(&combo, QPixmap(), {"z"}, 0);
  QStringList items;
  for (int i = 0; i < combo.count(); ++i)
    items << combo.itemText(i);
  EXPECT_EQ(items, (QStringList{"z", "a", "b", "c", "d"}));
}
