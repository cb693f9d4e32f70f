// The GUI builder over a description that uses every element: what lands in
// menus, menu bars, tool bars and strips, the exact warnings, the string
// table and the colour scheme.
#include "FrameTestSupport.h"
#include "GUIBuilder.h"
#include "TolmAction.h"
#include "TolmPopupMenu.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

const char *kDescription = R"(<?xml version="1.0"?>
<tolm>
  <definemenubar name="Bar">
    <menu name="FileMenu"/>
    <menu caption="&amp;Inline">
      <item name="A2"/>
      <menu caption="Deeper"><item name="A3"/></menu>
    </menu>
    <menu name="NothingHere"/>
    <menu caption="Dropped"><item name="Missing1"/></menu>
    <menu name="RegisteredMenu" caption="Reg"><item name="A3"/></menu>
    <menu name="W1"/>
    <menu name="NoCaption"/>
    <separator/>
    <space width="30"/>
  </definemenubar>
  <definemenu name="FileMenu" caption="&amp;File">
    <item name="A1"/>
    <separator/>
    <item/>
    <item name="A1,*A2"/>
    <item name="A1,*Missing2"/>
    <item name="*A1"/>
    <strip><item name="W2"/><stretch/></strip>
    <tip text="A hint"/>
    <title text="Section"/>
    <placeholder caption="Later"/>
    <template name="">
      <expansion>for (|;;)\n{}</expansion>
      <key>  fo  r </key>
    </template>
    <template name="a&amp;b"><expansion>x</expansion></template>
    <xcustom anything="1"/>
    <bogus/>
    <stretch/>
    <space width="10"/>
  </definemenu>
  <definemenu name="NothingHere"><item name="Missing3"/></definemenu>
  <definemenu name="NoCaption"><item name="A1"/></definemenu>
  <definetoolbar name="Tools" caption="Tools bar" perspectives="Standard, Debug">
    <item name="A1"/>
    <separator/>
    <item name="A2" label="yes" big="yes"><item name="A3"/></item>
    <dropdown action="A1" menu="RegisteredMenu" name="Drop" text="Drop text"/>
    <dropdown menu="FileMenu"/>
    <dropdown action="A1"/>
    <dropdown action="Nope" menu="RegisteredMenu" text="x"/>
    <dropdown action="A1" menu="W1"/>
    <option><item name="A3"/></option>
    <item name="W1" stretchable="yes"/>
  </definetoolbar>
  <definestrip name="Strip">
    <item name="W3" stretch="2"/>
    <space width="0"/>
    <space width="101"/>
    <space width="100"/>
    <space width="abc"/>
    <split/>
    <stretch/>
    <separator/>
  </definestrip>
  <definemenu name="Inside" caption="Outer"><dropdown action="A1" menu="RegisteredMenu"/></definemenu>
  <messagescheme>
    <item name="A1"><text>&amp;First</text><status>About $(TOLM_NAME) by $(OWNER)</status><tip><b>x</b></tip></item>
    <item name="A2"><text>Second</text><menu>Second in menus</menu>
      <!-- a comment inside an item does no harm -->
      <key>Ctrl+M</key></item>
    <item name="RegisteredMenu"><caption>Registered caption</caption></item>
  </messagescheme>
  <messagescheme><item name="A3"><text>never read</text></item></messagescheme>
  <keyscheme>
    <item name="A1"><key>Ctrl+1</key><alt>Ctrl+Shift+1</alt></item>
    <item name="A3"><note>$(TOLM_NAME)</note></item>
    <item name="A2"><key>Ctrl+2</key></item>
  </keyscheme>
  <colorscheme name="Other"><color name="notacolour" value="#000001"/></colorscheme>
  <colorscheme name="Office 2007">
    <color name="paper" value="#FAFAF0"/>
    <!-- colours after a comment still count -->
    <color name="ink" value="#101020"/>
    <color name="paper" value="#FFFFF0"/>
    <element name="panel" background="paper"/>
    <class name="QLabel" base="ink"/>
  </colorscheme>
  <searchproviders><item name="Web"><query>https://example.org/?q=%1<x>y</x></query></item></searchproviders>
</tolm>
)";

struct Fixture
{
  Fixture()
  {
    EXPECT_TRUE(builder.loadText(QString::fromUtf8(kDescription)));
    a1 = new TolmAction(&owner, QStringLiteral("A1"));
    a2 = new TolmAction(&owner, QStringLiteral("A2"));
    a3 = new TolmAction(&owner, QStringLiteral("A3"));
    registered = new TolmPopupMenu(&owner, QStringLiteral("RegisteredMenu"));
    GUIBuilder::registerObject(registered);
    w1 = new QLabel(QStringLiteral("w1"), &owner);
    w1->setObjectName(QStringLiteral("W1"));
    GUIBuilder::registerObject(w1);
    w2 = new QLabel(QStringLiteral("w2"), &owner);
    GUIBuilder::registerWidget(w2, QStringLiteral("W2"));
    w3 = new QLabel(QStringLiteral("w3"), &owner);
    GUIBuilder::registerWidget(w3, QStringLiteral("W3"));
  }
  QApplication *app = testApplication();
  GUIBuilder builder;
  QWidget owner;
  TolmAction *a1, *a2, *a3;
  TolmPopupMenu *registered;
  QLabel *w1, *w2, *w3;
};

QStringList menuTitles(QMenuBar &bar)
{
  QStringList titles;
  for (QAction *action : bar.actions())
    titles << (action->menu() ? action->menu()->title() : QStringLiteral("<widget>"));
  return titles;
}

} // namespace

TEST(GUIBuilder, MenuBarFromItsDefinitionWithTheExactWarnings)
{
  Fixture f;
  WarningCatcher catcher;
  QMenuBar bar;
  bar.setObjectName(QStringLiteral("the-bar"));
  ASSERT_TRUE(f.builder.populate(&bar, QStringLiteral("Bar")));
  // File from its definition, the inline menu, the registered one (kept even
  // though only A3 is in it), a separator and a space; "NothingHere" and
  // "Dropped" made no items and are gone without a menu warning.
  EXPECT_EQ(menuTitles(bar),
            (QStringList{" &File ", " &Inline ", " Reg ", "<widget>", "<widget>"}));
  const QString p = QStringLiteral("GUIBuilder::iterateAndPopulate(): ");
  const QStringList expected{
    p + "object without attribute name.",
    p + "object  isn't in the dictionary.",
    p + "tolm action *Missing2 isn't in the dictionary.",
    p + "object *A1 isn't in the dictionary.",
    p + "bad tag name <bogus>",
    p + "bad widget for stretch",
    p + "bad widget for space",
    p + "object Missing3 isn't in the dictionary.",
    p + "object Missing1 isn't in the dictionary.",
    p + "W1 used in <menu>, but isn't a menu.",
    "Empty menu caption",
  };
  EXPECT_EQ(catcher.warnings.join("\n"), expected.join("\n"));

  QMenu *file = bar.actions().at(0)->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->objectName(), "FileMenu");
  QList<QAction *> items = file->actions();
  EXPECT_TRUE(items.contains(f.a1));
  EXPECT_EQ(f.a1->text(), "&First");
  // The multi-actions put their actions into the menu (a menu holds an
  // action once).
  int a1Count = 0, a2Count = 0;
  for (QAction *a : items) {
    a1Count += a == f.a1;
    a2Count += a == f.a2;
  }
  EXPECT_EQ(a1Count, 1);
  EXPECT_EQ(a2Count, 1);
  EXPECT_EQ(f.a2->text(), "Second in menus");
  EXPECT_EQ(f.a2->iconText(), "Second");
  EXPECT_EQ(f.registered->title(), " Reg ");
  EXPECT_EQ(f.registered->actions().size(), 1);

  // The template items: the nameless one shows its expansion, an ellipsis
  // for the bar and the key after U+21E5; ampersands are doubled.
  QStringList texts;
  for (QAction *a : items)
    texts << a->text();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("for (\u2026;;) {}\u21e5fo r"))) << texts.join("|");
  EXPECT_TRUE(texts.contains("a&&b"));
  EXPECT_TRUE(texts.contains("Later"));
  ASSERT_EQ(f.builder.templates().size(), 2u);
  EXPECT_EQ(f.builder.templates()[0].expansion, "for (|;;)\n{}");
  EXPECT_EQ(f.builder.templates()[0].key, "fo r");
  QAction *templateItem = nullptr;
  for (QAction *a : items)
    if (a->text().startsWith("for ("))
      templateItem = a;
  ASSERT_NE(templateItem, nullptr);
  QString chosen;
  QObject::connect(&f.builder, &GUIBuilder::templateChosen, [&](const QString &text) { chosen = text; });
  templateItem->trigger();
  EXPECT_EQ(chosen, "for (|;;)\n{}");

  // The menu paths of the main menu bar.
  EXPECT_EQ(GUIBuilder::menuPath(f.a2), "Inline > Second in menus");
  QMenu *inlineMenu = bar.actions().at(1)->menu();
  QMenu *deeper = nullptr;
  for (QAction *a : inlineMenu->actions())
    if (a->menu())
      deeper = a->menu();
  ASSERT_NE(deeper, nullptr);
  EXPECT_EQ(GUIBuilder::menuPath(deeper), "Inline > Deeper");
}

TEST(GUIBuilder, ToolBarsAndStrips)
{
  Fixture f;
  {
    WarningCatcher catcher;
    TolmToolBar bar(nullptr, QStringLiteral("Tools"));
    ASSERT_TRUE(f.builder.populate(&bar, QStringLiteral("Tools")));
    EXPECT_EQ(bar.windowTitle(), "Tools bar");
    EXPECT_EQ(bar.perspectives(), (QStringList{"Standard", "Debug"}));
    const QString p = QStringLiteral("GUIBuilder::iterateAndPopulate(): ");
    EXPECT_EQ(catcher.warnings.join("\n"),
              (QStringList{p + "dropdown without action name.", p + "dropdown without menu name.",
                           p + "dropdown action Nope isn't an action or doesn't exist.", p + "dropdown menu W1 isn't a menu."})
                .join("\n"));
    // A tool button per action, the labelled big one with its popup, the
    // drop-down triggering A1, the options button, the stretchable widget
    // and the closing decoration.
    QList<QToolButton *> buttons = bar.findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);

    QToolButton *big = nullptr, *drop = nullptr;
    for (QToolButton *b : buttons) {
      if (b->defaultAction() == f.a2)
        big = b;
      if (b->defaultAction() && b->defaultAction()->objectName() == "Drop")
        drop = b;
    }
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    ASSERT_NE(big->menu(), nullptr);
    EXPECT_TRUE(big->menu()->actions().contains(f.a3));
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->defaultAction()->iconText(), "Drop text");
    int triggered = 0;
    QObject::connect(f.a1, &QAction::triggered, [&] { ++triggered; });
    drop->defaultAction()->trigger();
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(f.w1->parentWidget(), &bar);
    EXPECT_EQ(f.w1->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QWidget *last = bar.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).last();
    EXPECT_TRUE(last->inherits("ToolBarDecoration"));
    bool options = false;
    for (QToolButton *b : buttons)
      if (b->defaultAction() && b->defaultAction()->iconText() == "Options")
        options = b->popupMode() == QToolButton::InstantPopup && b->menu() && b->menu()->actions().contains(f.a3);
    EXPECT_TRUE(options);
  }
  {
    // A missing definition fills nothing but the decoration still ends the bar.
    TolmToolBar bar(nullptr, QStringLiteral("None"));
    EXPECT_FALSE(f.builder.populate(&bar, QStringLiteral("No such bar")));
    ASSERT_EQ(bar.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size() >= 1, true);
    EXPECT_TRUE(bar.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).last()->inherits("ToolBarDecoration"));
  }
  {
    WarningCatcher catcher;
    WidgetStrip strip;
    ASSERT_TRUE(f.builder.populate(&strip, QStringLiteral("Strip")));
    EXPECT_TRUE(catcher.warnings.isEmpty()) << catcher.warnings.join("\n");
    EXPECT_EQ(f.w3->parentWidget(), &strip);
    EXPECT_EQ(strip.rowCount(), 2);
    // Of the four spaces only the width 100 is one.
    int spacings = 0;
    for (QObject *child : strip.children())
      (void)child;
    const QList<QLayout *> rows = strip.findChildren<QLayout *>();
    for (QLayout *row : rows)
      for (int i = 0; i < row->count(); ++i)
        if (QSpacerItem *spacer = row->itemAt(i)->spacerItem())
          if (spacer->sizeHint().width() == 100)
            ++spacings;
    EXPECT_EQ(spacings, 1);
  }
  {
    // A drop-down inside a menu is refused.
    WarningCatcher catcher;
    QMenu menu;
    f.builder.populate(&menu, QStringLiteral("Inside"));
    EXPECT_EQ(catcher.warnings,
              QStringList{"GUIBuilder::iterateAndPopulate(): dropdown not on toolbar or widget strip."});
  }
}

TEST(GUIBuilder, StringTableAndColourScheme)
{
  Fixture f;
  // Message texts get the product's short name and the maker; key texts
  // stay as written and replace a message text of the same key.
  EXPECT_EQ(f.builder.text("A1.status"), "About Sarnel by Tarvik Associates Limited");
  EXPECT_EQ(f.builder.text("A3.note"), "$(TOLM_NAME)");
  EXPECT_EQ(f.builder.text("A2.key"), "Ctrl+2");
  EXPECT_EQ(f.builder.text("A1.tip"), "");   // an element, not a text
  EXPECT_EQ(f.builder.text("A3.text"), "");  // the second message scheme is not read
  EXPECT_EQ(f.builder.text("Nothing.text"), "");
  EXPECT_EQ(f.builder.text("Web.query"), "https://example.org/?q=%1y");
  EXPECT_EQ(f.builder.text("Web.query.x"), "y");
  EXPECT_EQ(f.a1->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+1"), QKeySequence("Ctrl+Shift+1")}));
  // The colours: only the Office 2007 scheme, a later colour replaces an
  // earlier one, and a comment does not end the scheme.
  EXPECT_EQ(f.builder.color("paper"), QColor(0xFFFFF0));
  EXPECT_EQ(f.builder.color("ink"), QColor(0x101020));
  EXPECT_FALSE(f.builder.color("notacolour").isValid());
  EXPECT_EQ(f.builder.color("#123456"), QColor(0x123456));
  EXPECT_EQ(f.builder.elementStyle("panel").attribute("background"), "paper");
  EXPECT_EQ(f.builder.classStyle("QLabel").attribute("base"), "ink");
  EXPECT_EQ(f.builder.toolBarNames(), QStringList{"Tools"});
  EXPECT_EQ(f.builder.definitionNames("definemenu"), (QStringList{"FileMenu", "NothingHere", "NoCaption", "Inside"}));
  EXPECT_EQ(f.builder.findDefinition("Strip").tagName(), "definestrip");
  EXPECT_TRUE(f.builder.findDefinition("strip").isNull());
  // The property system reads its texts through the builder.
  ASSERT_NE(StringProvider::instance(), nullptr);
  EXPECT_EQ(StringProvider::instance()->text("A2.text"), "Second");
}

TEST(GUIBuilder, RegistryAndLoadFailures)
{
  testApplication();
  QObject first, second;
  first.setObjectName("Same:flat");
  second.setObjectName("Same");
  GUIBuilder::registerObject(&first);
  EXPECT_EQ(GUIBuilder::findObject("Same"), &first);
  GUIBuilder::registerObject(&second);
  EXPECT_EQ(GUIBuilder::findObject("Same"), &second);
  EXPECT_EQ(GUIBuilder::findObject("Same:flat"), nullptr);

  GUIBuilder builder;
  QTemporaryDir dir;
  EXPECT_FALSE(builder.load(dir.filePath("missing.xml")));
  QFile bad(dir.filePath("bad.xml"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<tolm><definemenu name=\"x\"></tolm>");
  bad.close();
  EXPECT_FALSE(builder.load(bad.fileName()));
}

TEST(GUIBuilder, DocumentationMenuPaths)
{
  testApplication();
  QTemporaryDir dir;
  QFile file(dir.filePath("doc.xml"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(<tolm>
  <definemenubar name="Bar"><item name="Top"/></definemenubar>
  <definemenu name="M" caption="&amp;Edit"><menu caption="Ad&amp;vanced"><item name="Deep"/></menu></definemenu>
  <messagescheme><item name="Deep"><text>Deep $(TOLM_NAME)</text></item><item name="Top"><text>Top</text></item>
  <item name="Orphan"><text>Orphan</text></item></messagescheme>
</tolm>)");
  file.close();
  loadDocumentationSchemes(file.fileName());
  // The documentation table is not expanded.
  EXPECT_EQ(documentationMenuPath("Deep"), "Edit > Advanced > Deep $(TOLM_NAME)");
  EXPECT_EQ(documentationMenuPath("Top"), "Top");
  EXPECT_EQ(documentationMenuPath("Orphan"), "");
  EXPECT_EQ(documentationMenuPath("Unknown"), "");
}

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"

#include <QSlider>

TEST(GUIBuilder, PropertyMenusFollowTheirSettings)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    // As at start-up: the description first, then the settings.
    GUIBuilder builder;
    ASSERT_TRUE(builder.loadText(R"(<tolm><definemenu name="M" caption="Options">
        <property key="Environment/Status Bar"/>
        <property key="Environment/Build/Building Threads" title="Threads"/>
        <property key="Environment/General/Skin" title="Theme"/>
        <property key="No/Such/Setting"/>
      </definemenu></tolm>)"));
    EnvironmentSettings settings;
    settings.setSaveEnabled(false);
    settings.defineSettings();
    settings.connectSettingChanged([&](const QString &key) { builder.environmentSettingChanged(key); });
    TolmPopupMenu menu;
    ASSERT_TRUE(builder.populate(&menu, "M"));
    EnvironmentPropertyValue *statusBar = settings.option("Environment/Status Bar");
    EnvironmentPropertyValue *threads = settings.option("Environment/Build/Building Threads");
    EnvironmentPropertyValue *skin = settings.option("Environment/General/Skin");
    ASSERT_TRUE(statusBar && threads && skin);
    ASSERT_FALSE(statusBar->propertyClass()->shortDescription().isEmpty());

    // The Boolean: one check item with the short description; choosing it
    // flips the setting, and a change made elsewhere moves the check mark.
    QAction *check = nullptr;
    for (QAction *a : menu.actions())
      if (a->text() == statusBar->propertyClass()->shortDescription())
        check = a;
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isCheckable());
    EXPECT_EQ(check->isChecked(), statusBar->toBool());
    const bool was = statusBar->toBool();
    check->trigger();
    EXPECT_EQ(statusBar->toBool(), !was);
    statusBar->setValue(was ? "Yes" : "No");  // as the options dialog writes it
    EXPECT_EQ(check->isChecked(), was);

    // The range: a titled slider over the class's range; moving it sets
    // the setting and the title's badge.
    QSlider *slider = menu.findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), threads->propertyClass()->minimum());
    EXPECT_EQ(slider->maximum(), threads->propertyClass()->maximum());
    EXPECT_EQ(slider->pageStep(), 5);
    slider->setValue(3);
    EXPECT_EQ(threads->intValue(), 3);
    MenuTitle *title = nullptr;
    for (MenuTitle *t : menu.findChildren<MenuTitle *>())
      if (t->text() == "Threads")
        title = t;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->badgeText(), "3");

    // The enumeration: one exclusive item per choice, the current one on.
    QStringList choices;
    QString on;
    for (QAction *a : menu.actions())
      if (a->actionGroup()) {
        choices << a->text();
        if (a->isChecked())
          on = a->text();
      }
    EXPECT_EQ(choices, skin->propertyClass()->enumerates());
    EXPECT_EQ(on, skin->valueText().isEmpty() ? skin->propertyClass()->defaultValue() : skin->valueText());

    // A second menu shows the same items.  A choice made elsewhere (the
    // options dialog) moves the mark in both; choosing an item stores it.
    TolmPopupMenu again;
    ASSERT_TRUE(builder.populate(&again, "M"));
    auto itemOf = [](QMenu &m, const QString &text) -> QAction * {
      for (QAction *a : m.actions())
        if (a->actionGroup() && a->text() == text)
          return a;
      return nullptr;
    };
    ASSERT_EQ(choices.size(), 2);
    for (const QString &choice : {choices[0], choices[1], choices[0]}) {
      skin->setValue(choice);
      for (QMenu *m : {static_cast<QMenu *>(&menu), static_cast<QMenu *>(&again)})
        for (const QString &other : choices) {
          QAction *item = itemOf(*m, other);
          ASSERT_NE(item, nullptr) << other.toStdString();
          EXPECT_EQ(item->isChecked(), other == choice) << choice.toStdString() << " " << other.toStdString();
        }
    }
    itemOf(again, choices[1])->trigger();
    EXPECT_EQ(skin->valueText(), choices[1]);
    EXPECT_TRUE(itemOf(menu, choices[1])->isChecked());
    EXPECT_FALSE(itemOf(menu, choices[0])->isChecked());
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
