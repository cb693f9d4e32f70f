// Holding Control in an open menu of the main window shows each command's
// key after the hint mark (U+21E5) of its menu text; letting go of Control,
// or closing the menu, takes the hints away again. A command without a key
// gets no hint.
#include "IdeTestFixture.h"
#include "TolmAction.h"
#include "TolmPopupMenu.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MenuShortcutHints : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    makeWindow();
    window_->show();
  }
  void TearDown() override { tearDownIde(); }

  TolmPopupMenu *menuTitled(const QString &title)
  {
    for (QAction *a : window_->menuBar()->actions())
      if (a->text().remove('&').trimmed() == title)
        return qobject_cast<TolmPopupMenu *>(a->menu());
    return nullptr;
  }
};

TEST_F(MenuShortcutHints, ControlHeldInAnOpenMenuShowsTheKeys)
{
  TolmPopupMenu *file = menuTitled("File");
  ASSERT_NE(file, nullptr);
  // The File menu's commands with and without a key.
  QList<TolmAction *> keyed, plain;
  QStringList before;
  for (QAction *a : file->actions()) {
    auto *action = qobject_cast<TolmAction *>(a);
    if (!action || action->isSeparator() || action->menuText().contains(QChar(0x21E5)))
      continue;
    (action->accel().isEmpty() ? plain : keyed) << action;
  }
  ASSERT_FALSE(keyed.isEmpty());
  ASSERT_FALSE(plain.isEmpty());
  for (TolmAction *action : keyed)
    before << action->menuText();

  file->popup(window_->mapToGlobal(QPoint(10, 10)));
  QTest::qWait(20);
  QTest::keyPress(file, Qt::Key_Control, Qt::ControlModifier);
  for (int i = 0; i < keyed.size(); ++i) {
    SCOPED_TRACE(keyed[i]->objectName().toStdString());
    EXPECT_EQ(keyed[i]->menuText(),
              before[i] + QChar(0x21E5) + keyed[i]->accel().toString(QKeySequence::NativeText));
  }
  for (TolmAction *action : plain)
    EXPECT_FALSE(action->menuText().contains(QChar(0x21E5))) << action->objectName().toStdString();
  QTest::keyRelease(file, Qt::Key_Control, Qt::NoModifier);
  for (int i = 0; i < keyed.size(); ++i)
    EXPECT_EQ(keyed[i]->menuText(), before[i]);

  // Closing the menu with Control still down takes them away too.
  QTest::keyPress(file, Qt::Key_Control, Qt::ControlModifier);
  ASSERT_NE(keyed.first()->menuText(), before.first());
  file->hide();
  QApplication::processEvents();
  for (int i = 0; i < keyed.size(); ++i)
    EXPECT_EQ(keyed[i]->menuText(), before[i]);
}

} // namespace
