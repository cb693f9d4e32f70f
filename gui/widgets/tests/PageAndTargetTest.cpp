#include "DialogTestHelpers.h"
#include "ForwardBackBox.h"
#include "PageDialog.h"
#include "SearchBox.h"
#include "TargetSelectionWidget.h"
#include "TestApplication.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmToolButton.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(PageDialog, StripButtonsShowTheirPages) {
  testApplication();
  TemporarySettings temporary;
  PageDialog dialog(nullptr, "environment-options", PageDialog::StripLeft, true, false, "Environment Options",
                    QSize(500, 400), {}, temporary.settings.get());
  QLabel general("General"), build("Build"), debug("Debug");
  dialog.addPage("General", &general);
  dialog.addPage("Build", &build);
  dialog.addPage("Debug", &debug);
  EXPECT_EQ(dialog.stripButton("Build")->text(), "  Build  ");
  dialog.showPage("Build");
  EXPECT_EQ(dialog.pages()->currentWidget(), &build);
  EXPECT_TRUE(dialog.stripButton("Build")->isChecked());
  dialog.show();
  QTest::mouseClick(dialog.stripButton("Debug"), Qt::LeftButton);
  EXPECT_EQ(dialog.pages()->currentWidget(), &debug);
  EXPECT_EQ(dialog.currentPageName(), "Debug");
  EXPECT_TRUE(dialog.stripButton("Debug")->isChecked());
  EXPECT_FALSE(dialog.stripButton("Build")->isChecked());
  EXPECT_TRUE(dialog.isVisible());  // a strip click does not end the dialog
  dialog.hideButtons();
  EXPECT_TRUE(dialog.strip()->isHidden());
  dialog.hide();
  // The one OK button accepts, and so stores the geometry.
  ASSERT_EQ(dialog.buttonCount(), 1);
  EXPECT_EQ(dialog.buttonAt(0)->text(), "OK");
  clickWhenShown("OK");
  EXPECT_EQ(dialog.exec(), 1);
  EXPECT_TRUE(temporary.savedVersionFile().contains("Environment/Environment Options/Geometry"));
}

TEST(TargetSelectionWidget, GroupsNarrowingAndChoosing) {
  testApplication();
  const QStringList names = {"J-Link", "Simulator", "ST-Link", "CMSIS-DAP", "Cortex-M Simulator", "Olimex ARM-USB"};
  const QStringList groups = {"USB Probes", "Simulators", "USB Probes", "USB Probes", "Simulators", "USB Probes"};
  TargetSelectionWidget chooser(true, true, true, names, groups);
  QSignalSpy chosen(&chooser, &TargetSelectionWidget::selected);
  chooser.show();
  chooser.updateMatches();
  QStringList rows;
  for (int i = 0; i < chooser.list()->count(); ++i)
    rows << chooser.list()->item(i)->text();
  EXPECT_EQ(rows, QStringList({"Simulators", " Cortex-M Simulator", " Simulator", "USB Probes", " CMSIS-DAP",
                               " J-Link", " Olimex ARM-USB", " ST-Link"}));
  EXPECT_EQ(chooser.list()->currentRow(), 1);  // the first entry under the title
  // Down from the last name of a group skips the next title.
  chooser.list()->setCurrentRow(2);
  QTest::keyClick(chooser.lineEdit(), Qt::Key_Down);
  EXPECT_EQ(chooser.list()->currentRow(), 4);
  QTest::keyClick(chooser.lineEdit(), Qt::Key_Up);
  EXPECT_EQ(chooser.list()->currentRow(), 2);
  // Narrowing, and the red badge when nothing is left.
  QTest::keyClicks(chooser.lineEdit(), "link");
  rows.clear();
  for (int i = 0; i < chooser.list()->count(); ++i)
    rows << chooser.list()->item(i)->text();
  EXPECT_EQ(rows, QStringList({"USB Probes", " J-Link", " ST-Link"}));
  QTest::keyClicks(chooser.lineEdit(), "zz");
  EXPECT_EQ(chooser.lineEdit()->badgeText(), "No match");
  EXPECT_FALSE(chooser.list()->isVisible());
  chooser.lineEdit()->setText("link");
  // Return chooses the current entry without its leading blank.
  QTest::keyClick(chooser.lineEdit(), Qt::Key_Down);
  QTest::keyClick(chooser.lineEdit(), Qt::Key_Return);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toString(), "ST-Link");
  // A click on a title chooses nothing.
  chooser.itemClicked(chooser.list()->item(0));
  EXPECT_EQ(chosen.count(), 1);
  // A name to select narrows nothing and selects it.
  chooser.lineEdit()->clear();
  chooser.updateMatches("Olimex");
  EXPECT_EQ(chooser.list()->currentItem()->text(), " Olimex ARM-USB");
}

TEST(ForwardBackBox, ButtonsAndFilterFlip) {
  testApplication();
  ForwardBackBox box;
  QSignalSpy back(&box, &ForwardBackBox::backClicked), forward(&box, &ForwardBackBox::forwardClicked);
  box.show();
  QTest::mouseClick(box.backButton(), Qt::LeftButton);
  QTest::mouseClick(box.forwardButton(), Qt::LeftButton);
  QTest::mouseClick(box.forwardButton(), Qt::LeftButton);
  EXPECT_EQ(back.count(), 1);
  EXPECT_EQ(forward.count(), 2);
  EXPECT_EQ(box.backButton()->toolTip(), "Back");

  TraceFilterBox filter;
  EXPECT_TRUE(filter.isFlipped());
  QSignalSpy flipped(&filter, &TraceFilterBox::filterFlipped);
  filter.show();
  QTest::mouseClick(filter.filterButton(), Qt::LeftButton);
  EXPECT_FALSE(filter.isFlipped());
  EXPECT_EQ(flipped.count(), 1);
}

// The filter box's badge is its line edit's: drawn inside the field, over
// the text's end, and taken away by an empty text.
TEST(TraceFilterBoxBadge, TheBadgeIsShownInTheField)
{
  testApplication();
  TraceFilterBox filter;
  filter.resize(240, 22);
  filter.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&filter));
  EXPECT_TRUE(filter.lineEdit()->badgeRect().isEmpty());
  const QImage before = filter.lineEdit()->grab().toImage();
  filter.setBadge(QStringLiteral("12 symbols"));
  EXPECT_EQ(filter.lineEdit()->badgeText(), QStringLiteral("12 symbols"));
  const QRect badge = filter.lineEdit()->badgeRect();
  ASSERT_FALSE(badge.isEmpty());
  EXPECT_TRUE(filter.lineEdit()->rect().contains(badge));
  const QImage with = filter.lineEdit()->grab().toImage();
  EXPECT_NE(with.copy(badge), before.copy(badge));
  filter.setBadge(QString());
  EXPECT_TRUE(filter.lineEdit()->badgeRect().isEmpty());
  EXPECT_EQ(filter.lineEdit()->grab().toImage(), before);
}
