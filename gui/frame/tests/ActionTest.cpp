// The action classes: texts from the string table, menu-text templates,
// shortcuts, enable notifications, multi, combo, deferred and proxy
// actions, tool buttons in strips and ribbon panels.
#include "FluentAction.h"
#include "FluentRibbon.h"
#include "FrameTestSupport.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "PropertyAction.h"
#include "PropertyClass.h"
#include "ProxyAction.h"
#include "TolmAction.h"
#include "TolmComboAction.h"
#include "TolmLineEdit.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Each test's SetUp loads this description, and the tests rely on its names: an action built under
// the name "Tmpl" takes the item "Tmpl" as its texts. A name may have an entry in both schemes, in
// one or in none, and the tests use all three cases. The XML escapes the ampersand, so
// "&amp;Open%1" arrives as "&Open%1". The first panel's caption has to stay wider than its
// buttons, or the elision checks of the ribbon test would have nothing to elide.
const char *kTexts = R"(<?xml version="1.0"?>
<tolm>
  <messagescheme>
    <item name="Tmpl"><text>Build</text><menu>Build%1</menu></item>
    <item name="Open"><text>Open</text><menu>&amp;Open%1</menu></item>
    <item name="TipOnly"><text>&amp;Tip only</text><tip>The tip text</tip></item>
    <item name="Both"><text>Both</text><tip>Tool tip</tip><status>Status text</status></item>
    <item name="Badged"><text>Badged</text><menu>Badged item</menu><badge>B</badge></item>
    <item name="Big"><text>Big</text></item>
    <item name="Small1"><text>Small one</text></item>
    <item name="Small2"><text>Small two</text></item>
    <item name="Small3"><text>Small three</text></item>
    <item name="IconOnly"><text>Icon only</text></item>
    <item name="Described"><text>Described</text><menu>&amp;Described item</menu></item>
  </messagescheme>
  <keyscheme>
    <item name="MetaKey"><key>Meta+K</key></item>
    <item name="EmptyKey"><key></key></item>
    <item name="Both"><key>Ctrl+B</key><alt>Ctrl+Shift+B</alt></item>
  </keyscheme>
  <defineribbon name="MainRibbon">
    <panel caption="A caption far longer than any of the buttons of this panel">
      <stack><item name="Big" label="yes" big="yes"/></stack>
      <stack>
        <item name="Small1" label="yes"/>
        <item name="Small2" label="yes"/>
        <item name="Small3" label="yes"/>
      </stack>
    </panel>
    <panel caption="Second">
      <item name="IconOnly"/>
    </panel>
  </defineribbon>
</tolm>
)";

// Google Test builds a new fixture for each test, so the builder and the owner start fresh. The
// actions take the owner as their parent and go with it, which keeps names such as "Tmpl" and
// "Open" free for the next test.
struct ActionFixture : ::testing::Test
{
  // A fatal failure in SetUp skips the test body, so no test runs against a description that did
  // not load.
  void SetUp() override { ASSERT_TRUE(builder.loadText(QString::fromUtf8(kTexts))); }
  // This stays the first member: members are initialised in declaration order, and Qt needs the
  // application object before any QWidget, such as the owner below, is constructed.
  QApplication *app = testApplication();
  GUIBuilder builder;
  QWidget owner;
};

// A filled pixmap gives an icon that is not null, which the property action test checks with
// isNull(). The fill matters because a new QPixmap has undefined contents. It needs the
// application object, so call it from inside a test and not from a static initialiser.
QIcon someIcon()
{
  QPixmap pm(16, 16);
  pm.fill(Qt::darkBlue);
  return QIcon(pm);
}

TEST_F(ActionFixture, MenuTextTemplateAndArgument)
{
  // The placeholder takes its separating space along: with "A&B", "Build%1" becomes "Build A&&B",
  // and with an empty argument it becomes "Build", with no trailing space.
  auto *build = new TolmAction(&owner, QStringLiteral("Tmpl"));
  EXPECT_EQ(build->menuTextTemplate(), "Build%1");
  EXPECT_EQ(build->menuText(), "Build");
  build->setMenuTextArgument(QStringLiteral("A&B"));
  EXPECT_EQ(build->menuTextArgument(), "A&B");
  // The ampersand is doubled so that a name cannot make a mnemonic.
  EXPECT_EQ(build->menuText(), "Build A&&B");
  // Clearing the argument expands the stored template again. If the template were overwritten by
  // its expansion, the earlier "A&&B" would still be in the text here.
  build->setMenuTextArgument(QString());
  EXPECT_EQ(build->menuText(), "Build");

  // The doubling applies to the argument alone. The template's own ampersand stays single and
  // keeps "O" as the mnemonic.
  auto *open = new TolmAction(&owner, QStringLiteral("Open"));
  open->setMenuTextArgument(QStringLiteral("main.c"));
  EXPECT_EQ(open->menuText(), "&Open main.c");
  // A template without the placeholder is the text itself.
  EXPECT_EQ(TolmAction::expandMenuText(QStringLiteral("Plain"), QStringLiteral("x")), "Plain");
  EXPECT_EQ(TolmAction::expandMenuText(QStringLiteral("&Open%1"), QString()), "&Open");
  // The label of the buttons is ".text", untouched by the template.
  EXPECT_EQ(open->labelText(), "Open");
}

TEST_F(ActionFixture, StatusAndTipRules)
{
  // "TipOnly" has a tip but no status entry, so the tip becomes the status tip and the tool tip is
  // left to Qt, which derives "Tip only" from "&Tip only".
  auto *tipOnly = new TolmAction(&owner, QStringLiteral("TipOnly"));
  EXPECT_EQ(tipOnly->statusTip(), "The tip text");
  // Qt's default tool tip: the text without its mnemonic.
  EXPECT_EQ(tipOnly->toolTip(), "Tip only");

  // With both entries present each goes to its own place: the tip to the tool tip, the status to
  // the status tip.
  auto *both = new TolmAction(&owner, QStringLiteral("Both"));
  EXPECT_EQ(both->statusTip(), "Status text");
  EXPECT_EQ(both->toolTip(), "Tool tip");

  // No entry at all: empty texts, no badge, no shortcut; still registered.
  auto *none = new TolmAction(&owner, QStringLiteral("NoEntryAnywhere"));
  EXPECT_TRUE(none->labelText().isEmpty());
  EXPECT_TRUE(none->menuText().isEmpty());
  EXPECT_TRUE(none->badgeText().isEmpty());
  EXPECT_TRUE(none->shortcut().isEmpty());
  EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("NoEntryAnywhere")), none);
}

TEST_F(ActionFixture, KeysFromTheTable)
{
  // A Meta key is ignored: the shortcut given before stays.
  auto *meta = new TolmAction(QStringLiteral("m"), QString(), QKeySequence(QStringLiteral("Ctrl+K")), &owner,
                              QStringLiteral("MetaKey"));
  // loadTexts runs after the constructor has set Ctrl+K, so the check shows what the table does to
  // a shortcut that is already there.
  meta->loadTexts(QStringLiteral("MetaKey"));
  EXPECT_EQ(meta->accel(), QKeySequence(QStringLiteral("Ctrl+K")));

  // A present but empty entry clears it; a missing one keeps it.
  auto *empty = new TolmAction(QStringLiteral("e"), QString(), QKeySequence(QStringLiteral("Ctrl+E")), &owner,
                               QStringLiteral("EmptyKey"));
  // "TipOnly" has an entry in the message scheme but none in the key scheme, which makes it the
  // case of a missing key rather than an empty one.
  auto *missing = new TolmAction(QStringLiteral("x"), QString(), QKeySequence(QStringLiteral("Ctrl+X")), &owner,
                                 QStringLiteral("TipOnly"));
  empty->loadTexts(QStringLiteral("EmptyKey"));
  missing->loadTexts(QStringLiteral("TipOnly"));
  EXPECT_TRUE(empty->accel().isEmpty());
  EXPECT_TRUE(empty->shortcuts().isEmpty());
  EXPECT_EQ(missing->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));

  // This constructor is given no key, so both shortcuts come from the "Both" item: its key becomes
  // the main shortcut and its alt the alternate one.
  auto *both = new TolmAction(&owner, QStringLiteral("Both"));
  EXPECT_EQ(both->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
  EXPECT_EQ(both->alternateAccel(), QKeySequence(QStringLiteral("Ctrl+Shift+B")));

  // Setting an accelerator never changes whether the action is enabled.
  both->setEnabled(false);
  both->setAccel(QKeySequence(QStringLiteral("Ctrl+J")));
  EXPECT_FALSE(both->isEnabled());
}

TEST_F(ActionFixture, AlternateAcceleratorSetTwiceLeavesOneItem)
{
  auto *action = new TolmAction(QStringLiteral("a"), QString(), QKeySequence(QStringLiteral("Ctrl+A")), &owner,
                                QStringLiteral("AltTwice"));
  // The second alternate must replace the first, not join it: the list stays at two entries,
  // Ctrl+A then Ctrl+2, with the main key first. The replacement also gets a new id, so an id read
  // before the change no longer belongs to the current alternate.
  action->setAlternateAccel(QKeySequence(QStringLiteral("Ctrl+1")));
  const int firstId = action->alternateAccelId();
  action->setAlternateAccel(QKeySequence(QStringLiteral("Ctrl+2")));
  EXPECT_EQ(action->shortcuts(),
            (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+A")), QKeySequence(QStringLiteral("Ctrl+2"))}));
  EXPECT_NE(action->alternateAccelId(), firstId);
  // A new accelerator keeps the alternate one.
  action->setAccel(QKeySequence(QStringLiteral("Ctrl+Q")));
  EXPECT_EQ(action->shortcuts(),
            (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Q")), QKeySequence(QStringLiteral("Ctrl+2"))}));
  EXPECT_EQ(action->accel(), QKeySequence(QStringLiteral("Ctrl+Q")));

  // Both keys reach the action in a shown window.
  QWidget window;
  window.addAction(action);
  window.show();
  window.activateWindow();
  // Qt delivers window shortcuts to the active window, so without this wait the key clicks could
  // go unanswered and the count would depend on timing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy activated(action, &TolmAction::activated);
  // Three keys are pressed but two activations are expected: Ctrl+2 and Ctrl+Q are current, while
  // Ctrl+1 was replaced above and must do nothing.
  QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(activated.count(), 2);
}

TEST_F(ActionFixture, OneEnableChangedPerChange)
{
  auto *action = new TolmAction(&owner, QStringLiteral("Tmpl"));
  QSignalSpy spy(action, &TolmAction::enableChanged);
  // A new action is already enabled, so this call changes nothing and must not notify.
  action->setEnabled(true);
  EXPECT_EQ(spy.count(), 0);
  action->setEnabled(false);
  EXPECT_EQ(spy.count(), 1);
  action->setEnabled(false);
  EXPECT_EQ(spy.count(), 1);
  // Through the Qt base as well.
  static_cast<QAction *>(action)->setEnabled(true);
  EXPECT_EQ(spy.count(), 2);
  static_cast<QAction *>(action)->setEnabled(true);
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(ActionFixture, BadgeGoesAfterTheMenuText)
{
  auto *badged = new TolmAction(&owner, QStringLiteral("Badged"));
  EXPECT_EQ(badged->badgeText(), "B");
  // The badge is joined to the menu text by U+21E5, an arrow to a bar. Setting another badge
  // replaces the part after it, and an empty badge removes the arrow as well.
  EXPECT_EQ(badged->menuText(), QString::fromUtf8("Badged item\u21e5B"));
  EXPECT_TRUE(TolmAction::badgeActions().contains(badged));
  badged->setBadge(QStringLiteral("C"));
  EXPECT_EQ(badged->menuText(), QString::fromUtf8("Badged item\u21e5C"));
  // The action was already listed when its badge changed from "B" to "C", so a second setBadge
  // must not list it twice.
  EXPECT_EQ(TolmAction::badgeActions().count(badged), 1);
  badged->setBadge(QString());
  EXPECT_EQ(badged->menuText(), "Badged item");
  // The list of badge actions is static and holds pointers, so it outlives each action. An action
  // has to leave it when it is destroyed, or the list would keep a dangling pointer.
  delete badged;
  EXPECT_FALSE(TolmAction::badgeActions().contains(badged));
}

// The selection is worked out in three steps: the first enabled member in the order of addAction,
// then the default action, then the first member. The multi action shows the label of the selected
// member and is itself enabled while some member is.
TEST_F(ActionFixture, MultiActionSelectsFirstEnabledElseDefaultElseFirst)
{
  auto *m1 = new TolmAction(QStringLiteral("One"), QString(), QKeySequence(), &owner, QStringLiteral("M1"));
  auto *m2 = new TolmAction(QStringLiteral("Two"), QString(), QKeySequence(), &owner, QStringLiteral("M2"));
  auto *m3 = new TolmAction(QStringLiteral("Three"), QString(), QKeySequence(), &owner, QStringLiteral("M3"));
  // The first member is disabled before it is added, so the selection has to pass over it and land
  // on the second.
  m1->setEnabled(false);
  auto *multi = new MultiAction(&owner, QStringLiteral("Multi"));
  multi->addAction(m1);
  multi->addAction(m2);
  multi->addAction(m3);
  EXPECT_EQ(multi->selectedAction(), m2);
  EXPECT_EQ(multi->labelText(), "Two");
  EXPECT_TRUE(multi->isEnabled());

  QSignalSpy a1(m1, &TolmAction::activated), a2(m2, &TolmAction::activated), a3(m3, &TolmAction::activated);
  multi->activate();
  EXPECT_EQ(a2.count(), 1);

  // The first member comes back: it is selected again.
  m1->setEnabled(true);
  EXPECT_EQ(multi->selectedAction(), m1);
  EXPECT_EQ(multi->labelText(), "One");

  // None enabled: the default action, else the first member.
  m1->setEnabled(false);
  m2->setEnabled(false);
  m3->setEnabled(false);
  EXPECT_EQ(multi->selectedAction(), m1);
  // The default matters here because no member is enabled. It wins over the first member, so the
  // selection moves from the first to the third even though both are disabled.
  multi->setDefaultAction(m3);
  EXPECT_EQ(multi->selectedAction(), m3);
  EXPECT_EQ(multi->labelText(), "Three");
  EXPECT_FALSE(multi->isEnabled());
  // Neither way of running a disabled multi action may reach a member, so the counts stay as they
  // were; the 1 for the second member is from the activation near the start.
  multi->activate();
  multi->trigger();
  EXPECT_EQ(a1.count(), 0);
  EXPECT_EQ(a2.count(), 1);
  EXPECT_EQ(a3.count(), 0);
}

TEST_F(ActionFixture, ComboActionKeepsThreeStripsInStep)
{
  auto *combo = new TolmComboAction(&owner, QStringLiteral("Configurations"));
  WidgetStrip s1(&owner), s2(&owner), s3(&owner);
  // Two strips are connected before the items exist and a third after them, so the test covers
  // both ways a combo box gets its contents: being updated along with the action, and being filled
  // on creation.
  ASSERT_TRUE(combo->addTo(&s1));
  ASSERT_TRUE(combo->addTo(&s2));
  combo->insertItem(QStringLiteral("Debug"));
  combo->insertItem(QStringLiteral("Release"));
  QSignalSpy activated(combo, &TolmComboAction::activated);
  // Changing the current item by code updates the boxes but does not emit activated. The signal
  // stands for a choice by the user, so setting the item in a handler of it cannot start a loop.
  combo->setCurrentItem(1);
  EXPECT_EQ(activated.count(), 0);
  // Created after the items: starts with them and the current one.
  ASSERT_TRUE(combo->addTo(&s3));
  // Anything but a strip or tool bar is refused.
  QMenu menu;
  EXPECT_FALSE(combo->addTo(&menu));

  EXPECT_EQ(combo->count(), 2);
  ASSERT_EQ(combo->comboBoxes().size(), 4); // the template and three strips
  for (const auto &box : combo->comboBoxes()) {
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "Debug");
    EXPECT_EQ(box->itemText(1), "Release");
    EXPECT_EQ(box->currentIndex(), 1);
  }
  EXPECT_FALSE(combo->templateComboBox()->isVisible());
  EXPECT_EQ(s3.findChild<TolmComboBox *>()->objectName(), "Configurations:flat");

  // A choice in any strip's combo box is the action's signal.
  TolmComboBox *third = s3.findChild<TolmComboBox *>();
  // Emitting the box's own signal stands in for a user's choice. The action passes the index on as
  // its argument, and the count of exactly 1 shows that the other boxes do not repeat it.
  emit third->activated(0);
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).toInt(), 0);

  combo->clear();
  for (const auto &box : combo->comboBoxes())
    EXPECT_EQ(box->count(), 0);
  // Emptying the boxes is a change by code too, so the count is still the 1 from the choice above.
  EXPECT_EQ(activated.count(), 1);
}

TEST_F(ActionFixture, DeferredActionWaitsForTheModalDialog)
{
  auto *action = new DeferredTolmAction(QStringLiteral("d"), QString(), QKeySequence(), &owner,
                                        QStringLiteral("Deferred"));
  QSignalSpy deferred(action, &DeferredTolmAction::deferredActivated);
  // The start value of -1 tells a timer that never ran apart from one that ran and counted 0
  // signals.
  int duringDialog = -1;
  bool dialogEnded = false;
  QEventLoop outer;
  // The zero timer opens the dialog from inside the outer loop, so dialog.exec() is a nested loop.
  // The action is triggered at 10 ms, the count is read and the dialog accepted at 80 ms, and the
  // outer loop quits 20 ms after that. The delayed signal has to arrive within those last 20 ms.
  QTimer::singleShot(0, [&] {
    QDialog dialog;
    // The dialog is the context object of both inner timers, so neither can fire after it has been
    // destroyed.
    QTimer::singleShot(10, &dialog, [&] { action->trigger(); });
    QTimer::singleShot(80, &dialog, [&] {
      duringDialog = deferred.count();
      dialog.accept();
    });
    dialog.exec();
    dialogEnded = true;
    // Not yet: the retry runs on the next pass of the loop.
    EXPECT_EQ(deferred.count(), 0);
    QTimer::singleShot(20, &outer, &QEventLoop::quit);
  });
  outer.exec();
  EXPECT_TRUE(dialogEnded);
  EXPECT_EQ(duringDialog, 0);
  EXPECT_EQ(deferred.count(), 1);

  // Outside any nested loop it fires at once.
  action->trigger();
  EXPECT_EQ(deferred.count(), 2);
}

TEST_F(ActionFixture, ProxyActionReachesTheFocusedLineEdit)
{
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *first = new QLineEdit(QStringLiteral("first"), &window);
  auto *edit = new QLineEdit(QStringLiteral("cut me"), &window);
  layout->addWidget(first);
  layout->addWidget(edit);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  edit->setFocus();
  // The proxy picks its target by focus, and focus can arrive late after setFocus, so the test
  // polls for it before triggering.
  QTRY_COMPARE(QApplication::focusWidget(), edit);
  edit->selectAll();

  // The leading "1" is the code that Qt's SLOT() macro puts before a signature; the string equals
  // SLOT(cut()).
  ProxyAction cut(&owner, "1cut()");
  auto *action = new TolmAction(QStringLiteral("Cut"), QString(), QKeySequence(), &owner, QStringLiteral("ProxyCut"));
  QObject::connect(action, &TolmAction::activated, &cut, &ProxyAction::activated);
  // An empty clipboard at the start means that "cut me" can have got there just through this cut.
  // The untouched first edit shows that the command reached one widget.
  QApplication::clipboard()->clear();
  action->trigger();
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(first->text(), "first");
  EXPECT_EQ(QApplication::clipboard()->text(), "cut me");

  // The active widget wins over the focus; a child without the slot hands
  // it to its parents.
  first->selectAll();
  ProxyAction::setActiveWidget(first);
  action->trigger();
  // The active widget is static state shared by all proxy actions. It is reset before the test
  // ends because the line edit dies with the local window, and a later test would otherwise find a
  // pointer to it.
  ProxyAction::setActiveWidget(nullptr);
  EXPECT_EQ(first->text(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "first");

  // A command no widget has is dropped.
  ProxyAction nothing(&owner, "1noSuchSlot()");
  // There is nothing to compare here: the call passes if it returns without a crash.
  nothing.activated();
}

TEST_F(ActionFixture, ShiftClickRunsTheOtherAction)
{
  WidgetStrip strip(&owner);
  auto *plain = new TolmAction(QStringLiteral("Commit"), someIcon(), QString(), QKeySequence(), &owner,
                               QStringLiteral("PlainCommit"));
  auto *immediate = new TolmAction(QStringLiteral("Commit now"), someIcon(), QString(), QKeySequence(), &owner,
                                   QStringLiteral("ImmediateCommit"));
  plain->setShiftClickAction(immediate);
  TolmToolButton *button = plain->createToolButton(&strip, false);
  ASSERT_NE(button, nullptr);
  strip.resize(200, 30);
  strip.show();
  QSignalSpy plainSpy(plain, &TolmAction::activated), immediateSpy(immediate, &TolmAction::activated);
  // Shift is looked at for each click: this one runs the other action and not the plain one, and
  // the click without Shift that follows runs the plain action again. Each click runs exactly one
  // of the two.
  QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(plainSpy.count(), 0);
  EXPECT_EQ(immediateSpy.count(), 1);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(plainSpy.count(), 1);
  EXPECT_EQ(immediateSpy.count(), 1);
  EXPECT_EQ(button->height(), 24);

  // A toggle action's strip button toggles it.
  auto *toggle = new TolmAction(QStringLiteral("T"), someIcon(), QString(), QKeySequence(), &owner,
                                QStringLiteral("StripToggle"), true);
  TolmToolButton *tb = toggle->createToolButton(&strip, false);
  tb->show();
  // One click has to toggle exactly once. If the button and the action each toggled on their own,
  // the two changes could cancel out and leave the action unchecked.
  QTest::mouseClick(tb, Qt::LeftButton);
  EXPECT_TRUE(toggle->isChecked());
  // And the action's state shows on the button.
  toggle->setOn(false);
  EXPECT_FALSE(tb->isChecked());
  toggle->setEnabled(false);
  EXPECT_FALSE(tb->isEnabled());
}

TEST_F(ActionFixture, TextOnlyStripButtonWidths)
{
  WidgetStrip strip(&owner);
  auto *text = new TolmAction(QStringLiteral("Tx"), QString(), QKeySequence(), &owner, QStringLiteral("TextOnly"));
  QMenu popup;
  auto *drop = new DropdownAction(QStringLiteral("Dx"), QIcon(), QString(), QKeySequence(), &owner, &popup,
                                  QStringLiteral("TextDrop"), false, 0);
  ASSERT_TRUE(text->addTo(&strip));
  ASSERT_TRUE(drop->addTo(&strip));
  // The buttons are found by object name, which is "ToolButton-" followed by the action's name.
  auto *b1 = strip.findChild<QToolButton *>(QStringLiteral("ToolButton-TextOnly"));
  auto *b2 = strip.findChild<QToolButton *>(QStringLiteral("ToolButton-TextDrop"));
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(b1->width(), 22);
  EXPECT_EQ(b1->height(), 22);
  // The drop-down button is 10 pixels wider than the plain one, 32 against 22. In MenuButtonPopup
  // mode a QToolButton has a separate arrow part that opens the menu, while the rest triggers the
  // action.
  EXPECT_EQ(b2->width(), 32);
  EXPECT_EQ(b2->menu(), &popup);
  EXPECT_EQ(b2->popupMode(), QToolButton::MenuButtonPopup);
  drop->setEnabled(false);
  EXPECT_FALSE(b2->isEnabled());
  // In a menu the drop-down action is a submenu entry.
  QMenu menu;
  drop->addTo(&menu);
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.actions().at(0)->menu(), &popup);
}

TEST_F(ActionFixture, RibbonButtonSizesAndColumns)
{
  // The actions must exist before populate, because the ribbon's description refers to them just
  // by name. That is why the three small ones need no variable: their names and their parent are
  // enough.
  auto *big = new TolmAction(someIcon(), &owner, QStringLiteral("Big"));
  new TolmAction(someIcon(), &owner, QStringLiteral("Small1"));
  new TolmAction(someIcon(), &owner, QStringLiteral("Small2"));
  new TolmAction(someIcon(), &owner, QStringLiteral("Small3"));
  auto *iconOnly = new TolmAction(someIcon(), &owner, QStringLiteral("IconOnly"));
  FluentRibbon ribbon(nullptr, QStringLiteral("MainRibbon"));
  // The catcher is set up before populate so that a warning about an item that cannot be resolved
  // fails the test.
  WarningCatcher catcher;
  ASSERT_TRUE(builder.populate(&ribbon, QStringLiteral("MainRibbon")));
  ribbon.addStretch();
  EXPECT_TRUE(catcher.warnings.isEmpty()) << catcher.warnings.join("\n").toStdString();
  ribbon.resize(800, 110);
  ribbon.show();
  // The layout gets its final geometry once the ribbon is shown and its events are processed;
  // sizes and positions read earlier would not be reliable.
  QApplication::processEvents();

  const QList<FluentPanel *> panels = ribbon.findChildren<FluentPanel *>();
  ASSERT_EQ(panels.size(), 2);
  FluentPanel *first = panels.at(0);
  auto *bigButton = first->findChild<FluentToolButton *>(QStringLiteral("Big-button"));
  ASSERT_NE(bigButton, nullptr);
  EXPECT_EQ(bigButton->size(), QSize(60, 80));
  EXPECT_EQ(bigButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(big->toolButtons().size(), 1);
  QList<FluentToolButton *> small;
  for (const char *name : {"Small1-button", "Small2-button", "Small3-button"}) {
    auto *b = first->findChild<FluentToolButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->height(), 24);
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    small.append(b);
  }
  // The second column: one above the other, 2 pixels apart, right of the big one.
  EXPECT_EQ(small[1]->y(), small[0]->y() + 24 + 2);
  EXPECT_EQ(small[2]->y(), small[1]->y() + 24 + 2);
  EXPECT_EQ(small[0]->x(), small[1]->x());
  EXPECT_GE(small[0]->x(), bigButton->x() + 60);
  // The long caption does not widen the panel.
  EXPECT_LT(first->width(), first->label()->fontMetrics().horizontalAdvance(first->label()->text()));
  // Each caption is drawn whole or elided at its end, never cut at both
  // sides: its ink is that of a plain label holding the text Qt elides to
  // the label's width.
  for (FluentPanel *panel : panels) {
    FluentPanelLabel *label = panel->label();
    SCOPED_TRACE(label->text().toStdString());
    const QString elided = label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->width());
    EXPECT_EQ(label->shownText(), elided);
    // The reference label gets the same font, alignment and size, so any difference in the ink
    // comes from the text that was drawn or from its position.
    QLabel reference(elided);
    reference.setFont(label->font());
    reference.setAlignment(Qt::AlignCenter);
    reference.resize(label->size());
    // This collects the positions of pixels darker than mid grey. Comparing these and not the
    // whole images leaves out light differences in the background, while shifted or clipped
    // letters still show up.
    const auto ink = [](const QImage &image) {
      QList<QPoint> dark;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qGray(image.pixel(x, y)) < 128)
            dark << QPoint(x, y);
      return dark;
    };
    const QList<QPoint> shown = ink(label->grab().toImage());
    // Without this check two blank labels would compare as equal and the test would pass with no
    // caption drawn.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown == ink(reference.grab().toImage())) << "the caption is not drawn as \"" << elided.toStdString() << '"';
  }
  EXPECT_TRUE(first->label()->shownText().startsWith("A caption"));
  // U+2026 is the ellipsis that Qt puts at the cut, so the first caption is shortened at its right
  // end and still starts with its first words.
  EXPECT_TRUE(first->label()->shownText().endsWith(QChar(0x2026)));

  // An item without a label attribute becomes a plain 22 by 22 button named "ToolButton-" plus the
  // name, unlike the labelled ones, which are named with "-button" at the end. Its tool tip takes
  // over the text that is not shown.
  auto *iconButton = panels.at(1)->findChild<QToolButton *>(QStringLiteral("ToolButton-IconOnly"));
  ASSERT_NE(iconButton, nullptr);
  EXPECT_EQ(iconButton->size(), QSize(22, 22));
  EXPECT_EQ(iconButton->toolTip(), "Icon only");
  QSignalSpy spy(iconOnly, &TolmAction::activated);
  QTest::mouseClick(iconButton, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 1);

  // The frame pen: the palette's mid colour until a colour is set.
  EXPECT_EQ(first->framePen(), first->palette().color(QPalette::Mid));
  first->setFrameColor(QColor(Qt::red));
  EXPECT_EQ(first->framePen(), QColor(Qt::red));
  // Saving a pixmap does not create directories, so the folder is made first. The picture is for
  // looking at; no check reads it.
  QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens"));
  ribbon.grab().save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/ribbon.png"));
}

} // namespace

TEST_F(ActionFixture, FluentActionTakesNoDescriptionTextsAndKeepsTheArgumentsMarks)
{
  // "Open" has texts in the description: a Fluent action neither loads
  // them nor registers under its name.
  auto *open = new FluentAction(&owner, QStringLiteral("Open"));
  EXPECT_TRUE(open->labelText().isEmpty());
  EXPECT_TRUE(open->menuText().isEmpty());
  // findObject is static, so this also needs any earlier action called "Open" to have left the
  // registry when its fixture's owner was destroyed.
  EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("Open")), nullptr);
  EXPECT_EQ(open->index(), -1);

  auto *build = new FluentAction(QStringLiteral("Build"), QStringLiteral("&Build%1"), QKeySequence("F7"),
                                 QKeySequence("Ctrl+F7"), &owner, QStringLiteral("FluentBuild"));
  EXPECT_EQ(build->labelText(), "Build");
  EXPECT_EQ(build->menuText(), "&Build");
  EXPECT_EQ(build->shortcuts(), (QList<QKeySequence>{QKeySequence("F7"), QKeySequence("Ctrl+F7")}));
  EXPECT_GT(build->alternateAccelId(), 0);
  // The argument's "&" stays a mark (a TolmAction doubles it).
  build->setMenuTextArgument(QStringLiteral("A&B"));
  EXPECT_EQ(build->menuText(), "&Build A&B");
  auto *tolm = new TolmAction(QStringLiteral("Build"), QStringLiteral("&Build%1"), QKeySequence(), &owner,
                              QStringLiteral("TolmBuild"));
  tolm->setMenuTextArgument(QStringLiteral("A&B"));
  EXPECT_EQ(tolm->menuText(), "&Build A&&B");
  build->setMenuTextArgument(QString());
  EXPECT_EQ(build->menuText(), "&Build");

  // One enableChanged per change, none for setting the same state.
  QSignalSpy changes(build, &FluentAction::enableChanged);
  // Of the three calls the first and the third change the state and the second repeats it, hence 2
  // signals. The last one also leaves the action enabled for the activation below.
  build->setEnabled(false);
  build->setEnabled(false);
  build->setEnabled(true);
  EXPECT_EQ(changes.count(), 2);
  // activate runs a plain action only while it is enabled.
  QSignalSpy runs(build, &FluentAction::activated);
  build->activate();
  build->setEnabled(false);
  build->activate();
  EXPECT_EQ(runs.count(), 1);
}

TEST_F(ActionFixture, FluentActionMakesIconButtonsInPanelsOnly)
{
  FluentRibbon ribbon(nullptr, QStringLiteral("FluentRibbon"));
  auto *panel = new FluentPanel(QStringLiteral("Edit"), &ribbon);
  panel->newColumn();
  panel->newRow();
  auto *wrap = new FluentAction(QStringLiteral("&Wrap"), someIcon(), QString(), QKeySequence(), &owner,
                                QStringLiteral("Wrap"), true);
  ASSERT_TRUE(wrap->addTo(panel));
  ASSERT_EQ(wrap->toolButtons().size(), 1);
  QToolButton *button = wrap->toolButtons().first();
  EXPECT_EQ(button->objectName(), "ToolButton-Wrap");
  EXPECT_EQ(button->size(), QSize(22, 22));
  EXPECT_EQ(button->toolTip(), "Wrap");
  ribbon.show();
  QApplication::processEvents();
  // A toggle follows its button and the button its action.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(wrap->isOn());
  wrap->setOn(false);
  EXPECT_FALSE(button->isChecked());
  wrap->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  // The buttons' labels are not refreshed from the action.
  wrap->setText(QStringLiteral("Other"));
  // Text and tool tip behave differently: the button keeps the text it was created with, while a
  // new tool tip on the action still reaches it.
  EXPECT_EQ(button->text(), "Wrap");
  wrap->setToolTip(QStringLiteral("Wrap long lines"));
  EXPECT_EQ(button->toolTip(), "Wrap long lines");

  // A plain action's button activates it; a destroyed button leaves the list.
  auto *find = new FluentAction(QStringLiteral("Find"), someIcon(), QString(), QKeySequence(), &owner,
                                QStringLiteral("FluentFind"));
  ASSERT_TRUE(find->addTo(panel));
  QSignalSpy runs(find, &FluentAction::activated);
  QTest::mouseClick(find->toolButtons().first(), Qt::LeftButton);
  EXPECT_EQ(runs.count(), 1);
  // The button is deleted directly, as happens when its panel goes away, and the action must drop
  // its pointer. The empty list is also the starting point for the checks below, which show that a
  // menu and a strip add no button.
  delete find->toolButtons().first();
  EXPECT_TRUE(find->toolButtons().isEmpty());

  // Any other container takes the action itself, no button.
  QMenu menu;
  WidgetStrip strip(&owner, QStringLiteral("Strip"));
  ASSERT_TRUE(find->addTo(&menu));
  ASSERT_TRUE(find->addTo(&strip));
  EXPECT_TRUE(menu.actions().contains(find));
  EXPECT_TRUE(strip.actions().contains(find));
  EXPECT_TRUE(find->toolButtons().isEmpty());
  EXPECT_FALSE(find->addTo(nullptr));
}

// Every form of the action bound to a Boolean option: the label is the given
// text or the option's short description, the menu text the given one, the
// description's or the short description, the status tip the option's
// description; the check mark and the option follow each other.
TEST_F(ActionFixture, PropertyActionFormsFollowTheirOption)
{
  QTemporaryDir root;
  // The root directory is a global setting. It is kept here and put back at the end, and in
  // between the settings work in a temporary directory and leave the user's own alone. The inner
  // block destroys the settings object before the root is switched back.
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings;
    settings.setSaveEnabled(false);
    settings.defineSettings();
    EnvironmentPropertyValue *option = settings.option(QStringLiteral("Text Editor/Find/Match Case"));
    ASSERT_NE(option, nullptr);
    const PropertyClass *cls = option->propertyClass();
    const QString shortText = cls->shortDescription();
    // The short description is the expected label or menu text in most rows, so an empty one would
    // let those checks pass without showing anything.
    ASSERT_FALSE(shortText.isEmpty());
    // Each row names a constructor form and what it should give. "Described" has an entry in the
    // texts above and "NotDescribed" has none, so forms 3 and 4 run once with the menu text from
    // the description and once falling back to the short description. Form 4 is the one without an
    // icon.
    const struct
    {
      int form;
      const char *name;
      QString label, menu;
      bool icon;
    } rows[] = {
      {1, "GivenText", QStringLiteral("Case"), QStringLiteral("Match &Case"), true},
      {2, "GivenMenu", shortText, QStringLiteral("Match &Case"), true},
      {3, "Described", shortText, QStringLiteral("&Described item"), true},
      {4, "Described", shortText, QStringLiteral("&Described item"), false},
      {3, "NotDescribed", shortText, shortText, true},
      {4, "NotDescribed", shortText, shortText, false},
    };
    for (const auto &row : rows) {
      SCOPED_TRACE(std::to_string(row.form) + " " + row.name);
      option->setValue(QStringLiteral("Yes"));
      const QString name = QString::fromLatin1(row.name);
      const QKeySequence key(QStringLiteral("Ctrl+Alt+M"));
      PropertyAction *action = nullptr;
      switch (row.form) {
      case 1:
        action = new PropertyAction(option, QStringLiteral("Case"), someIcon(), QStringLiteral("Match &Case"), key,
                                    &owner, name);
        break;
      case 2:
        action = new PropertyAction(option, someIcon(), QStringLiteral("Match &Case"), key, &owner, name);
        break;
      case 3:
        action = new PropertyAction(option, someIcon(), &owner, name);
        break;
      default:
        action = new PropertyAction(option, &owner, name);
        break;
      }
      // The action is deleted at the end of each pass. Otherwise two actions named "Described"
      // would exist at once, and the actions of earlier rows would go on following the same
      // option.
      std::unique_ptr<PropertyAction> owned(action);
      EXPECT_TRUE(action->isCheckable());
      EXPECT_EQ(action->value(), option);
      EXPECT_EQ(action->labelText(), row.label);
      EXPECT_EQ(action->menuText(), row.menu);
      EXPECT_EQ(action->statusTip(), cls->description());
      EXPECT_EQ(action->icon().isNull(), !row.icon);
      // Forms 3 and 4 are not given a key, so there is nothing to compare for them.
      if (row.form <= 2)
        EXPECT_EQ(action->accel(), key);
      EXPECT_TRUE(action->isChecked());
      // Switched off by the user: the option reads "No".
      action->trigger();
      EXPECT_EQ(option->valueText(), QStringLiteral("No"));
      // Switched on by code.
      action->setOn(true);
      EXPECT_EQ(option->valueText(), QStringLiteral("Yes"));
      // Changed elsewhere: the mark follows.
      option->setValue(QStringLiteral("No"));
      EXPECT_FALSE(action->isChecked());
      option->setValue(QStringLiteral("Yes"));
      EXPECT_TRUE(action->isChecked());
    }
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
