// Help > Keyboard Map opens with the keyboard in its list: the name of a
// command typed at once selects the command's row.
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "KeyboardMapDialog.h"
#include "TolmListView.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the Help command itself and types into whichever widget has the focus, so a dialog that
// opens with the focus elsewhere fails. A zero timer queued before the command is triggered finds
// the modal dialog, works out the expected row, types, records the selection and closes the
// dialog; the checks follow once the command returns.
class KeyboardMapFocus : public SampleSolutionTest
{
};

TEST_F(KeyboardMapFocus, TypingAtOnceSelectsTheCommandsRow)
{
  QAction *map = qobject_cast<QAction *>(GUIBuilder::findObject("HelpKeyboardMap"));
  ASSERT_NE(map, nullptr);
  const int interval = QApplication::keyboardInputInterval();
  // Keys less than a minute apart extend one search string. With a short interval a slow run could
  // start a new search partway through the word.
  QApplication::setKeyboardInputInterval(60000);
  for (const char *typed : {"Step", "Toggle Book"}) {
    SCOPED_TRACE(typed);
    QString expected, selected;
    bool inList = false;
    QTimer::singleShot(0, window_, [&] {
      auto *dialog = qobject_cast<KeyboardMapDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      if (!QTest::qWaitForWindowActive(dialog)) {
        dialog->reject();
        return;
      }
      TolmListView *list = dialog->listView();
      // The first match from the top is the expected row; trimmed() drops the indent before the
      // name.
      for (int i = 0; i < list->topLevelItemCount() && expected.isEmpty(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed().startsWith(QLatin1String(typed), Qt::CaseInsensitive))
          expected = list->topLevelItem(i)->text(0);
      // The keys go where the focus is, as the user's do.
      QWidget *focus = QApplication::focusWidget();
      inList = focus && (focus == list || list->isAncestorOf(focus));
      if (focus)
        QTest::keyClicks(focus, QLatin1String(typed));
      selected = list->currentItem() ? list->currentItem()->text(0) : QString();
      dialog->accept();
    });
    map->trigger();
    ASSERT_FALSE(expected.isEmpty()) << "no command starts with " << typed;
    EXPECT_TRUE(inList);
    EXPECT_EQ(selected, expected);
  }
  QApplication::setKeyboardInputInterval(interval);
}

} // namespace
