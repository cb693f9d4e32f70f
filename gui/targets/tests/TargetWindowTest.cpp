/*
 * Drives the target window through its public methods with fakes on every side. A factory creates
 * fake targets from the definitions, a store keeps the saved list in memory, and the fake host
 * carries out connections, so a test can act on the window and then look at its rows, badges,
 * menus, saved text or connection count. Message boxes are answered by a callback, which keeps
 * modal dialogs from blocking a run. The fixture writes a default definition file of three targets
 * for the window to load.
 */
#include "ConnectionSelector.h"
#include "HException.h"
#include "TargetDefinitionList.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TargetGuiTestSupport.h"
#include "TargetInterfaceFactory.h"
#include "TargetTestSupport.h"
#include "TargetWindow.h"
#include "TolmAction.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

// A probe the presence scan finds, with a choice of host connections.
class Probe : public FakeTarget
{
public:
  // The base class fields are overwritten here so the probe starts disconnected and offers two
  // connections to choose from.
  Probe(TargetInterfaceHelperFunctions *helper, FakeMemory *memory) : FakeTarget(helper, memory, nullptr, "Probe")
  {
    connected = false;
    choice = true;
    available = {"USB 1", "USB 2"};
  }
  bool isHardwarePresent() override { return present; }
  QStringList memoryInterfaceNames() override { return {"Flash"}; }
  bool present = true;
};

// Creates targets by the class name that is also the element name in the definition XML. Each call
// makes a new object, and an unregistered name gives null.
class Factory : public TargetInterfaceFactory
{
public:
  explicit Factory(TargetInterfaceHelperFunctions *h) : TargetInterfaceFactory(h)
  {
    registerType("Probe", "probe", "&Debug Probe");
    registerType("Board", "board", "&Evaluation Board");
  }
  TargetInterface *create(const char *className) override
  {
    if (QByteArray(className) == "Probe")
      return new Probe(helperFunctions(), &memory);
    if (QByteArray(className) == "Board") {
      auto *board = new FakeTarget(helperFunctions(), &memory, nullptr, "Board");
      board->connected = false;
      return board;
    }
    return nullptr;
  }
  // Every target made here points at this one memory, so the factory has to outlive them.
  FakeMemory memory{0, 0x1000};
};

// Keeps the settings in plain members, so a test can preset the stored text before load() and read
// what was saved afterwards.
class Store : public TargetDefinitionStore
{
public:
  QString targetsText() override { return text; }
  void setTargetsText(const QString &t) override { text = t; }
  QStringList initialisedTargets() override { return initialised; }
  void setInitialisedTargets(const QStringList &n) override { initialised = n; }
  bool backgroundScan() override { return scan; }
  QString setAsideDirectory() override { return aside; }
  QString text;
  QStringList initialised;
  bool scan = true;
  QString aside;
};

struct TargetWindowTest : ::testing::Test
{
  void SetUp() override
  {
    // Qt requires the application object before any widget is constructed.
    targetTestApplication();
    ASSERT_TRUE(tmp.isValid());
    store.aside = tmp.filePath("aside");
    defaults = tmp.filePath("targets.xml");
    QFile f(defaults);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Just one entry is a favourite, and it is not the first, so sorting visibly changes the
    // order.
    f.write("<!DOCTYPE Sarnel_Target_Definition_File>\n<objects>\n"
            "  <Probe name=\"J-Probe on USB\"/>\n"
            "  <Board name=\"STM32F4 Discovery\" favorite=\"Yes\"/>\n"
            "  <Board name=\"LPC1768 Board\"/>\n"
            "</objects>\n");
    // Each box is recorded by title and answered with the current value of the answer member, read
    // at call time, so a test may change it midway. The callback captures this fixture, so
    // TearDown has to put the previous one back.
    previous = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes << box.windowTitle();
      return answer;
    });
  }
  void TearDown() override { TolmMessageBox::setAnswerer(previous); }

  QStringList rowTexts(TargetWindow &window)
  {
    QStringList texts;
    for (int i = 0; i < window.listView()->topLevelItemCount(); ++i)
      texts << window.listView()->topLevelItem(i)->text(0);
    return texts;
  }
  QStringList menuTexts(QMenu *menu)
  {
    QStringList texts;
    for (QAction *a : menu->actions())
      texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
  }
  // Makes the row both current and selected, as a click would. A name that is not in the list
  // changes nothing.
  void select(TargetWindow &window, const QString &name)
  {
    for (int i = 0; i < window.listView()->topLevelItemCount(); ++i)
      if (window.listView()->topLevelItem(i)->text(0) == name) {
        window.listView()->setCurrentItem(window.listView()->topLevelItem(i));
        window.listView()->topLevelItem(i)->setSelected(true);
      }
  }

  QTemporaryDir tmp;
  QString defaults;
  RecordingHelper helper;
  // The factory is given the helper's address, so the helper is declared first: it is built
  // earlier and destroyed later.
  Factory factory{&helper};
  Store store;
  FakeTargetHost host;
  int answer = TolmDialog::Yes;
  QStringList boxes;
  TolmMessageBox::Answerer previous;
};

TEST_F(TargetWindowTest, RowsActionsMenusAndPicture)
{
  TargetWindow window(nullptr, &factory, &store, &host, defaults);
  window.load();
  // Favourites sort first.
  EXPECT_EQ(rowTexts(window), (QStringList{"STM32F4 Discovery", "J-Probe on USB", "LPC1768 Board"}));
  // Badge numbers follow the order in the definition file, not the sorted rows. Number 0 is the
  // probe, shown in the second row, and number 1 is the STM32F4 board.
  EXPECT_EQ(window.badgeText(0), "Present");
  EXPECT_EQ(window.badgeText(1), "");

  select(window, "J-Probe on USB");
  EXPECT_TRUE(window.action("TargetConnectSelected")->isEnabled());
  // The connect action takes the name of the selected target as its text.
  EXPECT_EQ(window.action("TargetConnectSelected")->text(), "J-Probe on USB");
  EXPECT_FALSE(window.action("TargetDisconnectSelected")->isEnabled());
  EXPECT_FALSE(window.action("ProgramConnectedTarget")->isEnabled());

  // The caller owns the menu that is returned, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(window.buildContextMenu(window.listView()->currentItem()));
  const QStringList texts = menuTexts(menu.get());
  EXPECT_EQ(texts.first(), "&Select Target Connection");
  for (const char *text : {"&Copy", "&Paste", "De&lete", "Rena&me", "Make &Favorite", "&New Target Interface",
                           "&Admin"})
    EXPECT_TRUE(texts.contains(text)) << text;

  window.connectSelectedTargetInterface();
  EXPECT_EQ(host.connects, 1);
  EXPECT_EQ(window.badgeText(0), "Connected");
  EXPECT_TRUE(window.action("TargetDisconnectSelected")->isEnabled());
  EXPECT_TRUE(window.action("ProgramConnectedTarget")->isEnabled());
  // Connecting turns the actions round: connect is disabled, while disconnect and program become
  // available.
  EXPECT_FALSE(window.action("TargetConnectSelected")->isEnabled());
  // A menu shows the state at the time it was built, so a new one is needed after connecting.
  menu.reset(window.buildContextMenu(window.listView()->currentItem()));
  EXPECT_FALSE(menuTexts(menu.get()).contains("&Select Target Connection"));
  for (QAction *a : menu->actions())
    if (a->text() == "De&lete" || a->text() == "Rena&me")
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

  // The connect menu's chooser lists the connections and narrows them.
  {
    // With no text entered the chooser lists all three targets.
    ConnectionSelector selector(&window, nullptr, false);
    EXPECT_EQ(selector.list()->count(), 3);
    // Matching ignores case and finds text inside the name: "lpc" finds "LPC1768 Board".
    selector.lineEdit()->setText("lpc");
    selector.updateMatches(true);
    ASSERT_EQ(selector.list()->count(), 1);
    EXPECT_EQ(selector.list()->item(0)->text(), "LPC1768 Board");
  }
  window.resize(320, 220);
  window.show();
  ASSERT_TRUE(saveScreen(&window, "targets_window"));
  window.disconnectConnectedTargetInterface();
  // Disconnecting does not clear the badge, because the probe is still found as present.
  EXPECT_EQ(window.badgeText(0), "Present");
  // The connect menu holds the chooser.
  window.targetMenuAboutToShow();
  ASSERT_EQ(window.connectMenu()->actions().size(), 1);
  // Activating a chooser entry connects its row.
  ConnectionSelector selector(&window, nullptr, false);
  selector.lineEdit()->setText("probe");
  selector.updateMatches(true);
  ASSERT_EQ(selector.list()->count(), 1);
  // The filter "probe" leaves one entry, and clicking it goes through the same host as the
  // window's own connect call, bringing the count to 2.
  selector.itemClicked(selector.list()->item(0));
  EXPECT_EQ(host.connects, 2);
  EXPECT_EQ(window.badgeText(0), "Connected");
  window.disconnectConnectedTargetInterface();
}

// Favourites are saved at once; export, xmllint and import give the same
// list; copy and paste name the copy.
TEST_F(TargetWindowTest, FavouritesExportImportCopyPaste)
{
  TargetWindow window(nullptr, &factory, &store, &host, defaults);
  window.load();
  select(window, "LPC1768 Board");
  window.toggleFavorite();
  // No save() is called here: toggling the favourite has already written the list to the store.
  EXPECT_TRUE(store.text.contains("<Board name=\"LPC1768 Board\" favorite=\"Yes\"/>")) << store.text.toStdString();
  // Favourites are sorted by name among themselves, so LPC1768 now comes before STM32F4.
  EXPECT_EQ(rowTexts(window).mid(0, 2), (QStringList{"LPC1768 Board", "STM32F4 Discovery"}));

  select(window, "J-Probe on USB");
  window.copy();
  window.paste();
  EXPECT_TRUE(rowTexts(window).contains("Copy Of J-Probe on USB"));

  const QString exported = tmp.filePath("targets-export.xml");
  // One callback serves both directions; the saving flag tells them apart, and a suggested file
  // name is checked only for export.
  window.setFileChooser([&](const QString &caption, const QString &, const QString &suggested, bool saving) {
    EXPECT_EQ(caption, saving ? "Export Target Definitions To XML File" : "Import Target Definitions From XML File");
    if (saving)
      EXPECT_EQ(suggested, "targets.xml");
    return exported;
  });
  window.exportTargetDefinitions();
  ASSERT_TRUE(QFile::exists(exported));
  // The well-formedness check is an extra: without xmllint the rest of the test still runs.
  if (!QStandardPaths::findExecutable("xmllint").isEmpty()) {
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start("xmllint", {"--noout", exported});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().constData();
  }
  // Exporting again over the file asks first.
  boxes.clear();
  // The fixture answers Yes, so the export goes ahead and the file is there for the import below.
  window.exportTargetDefinitions();
  EXPECT_EQ(boxes, QStringList{"File already exists"});

  // The second window starts with an empty store and no defaults path, so its rows can only come
  // from the imported file.
  Store other;
  TargetWindow second(nullptr, &factory, &other, &host, QString());
  second.setFileChooser([&](const QString &, const QString &, const QString &, bool) { return exported; });
  second.importTargetDefinitions();
  EXPECT_EQ(rowTexts(second), rowTexts(window));
  // Equal stored text also covers what the row names do not show, such as the favourite marks.
  EXPECT_EQ(other.text, store.text);

  // Deleting asks and removes the row.
  select(window, "Copy Of J-Probe on USB");
  // The deletion is confirmed by the fixture's Yes answer.
  window.del();
  EXPECT_FALSE(rowTexts(window).contains("Copy Of J-Probe on USB"));
}

// A corrupt stored list: the error is shown, the list is empty, the text
// is kept aside and the stored text stays as it was.
TEST_F(TargetWindowTest, CorruptStoredListIsShownAndKept)
{
  // The Board element is never closed, so this is not well-formed XML.
  store.text = "<objects><Board name=\"Mine\"></objects>";
  answer = TolmDialog::Ok;
  TargetWindow window(nullptr, &factory, &store, &host, defaults);
  window.load();
  // The defaults hold three targets, yet none appear: a damaged list is not replaced by the
  // default one.
  EXPECT_EQ(window.listView()->topLevelItemCount(), 0);
  EXPECT_NE(window.lastError().indexOf("kept in"), -1) << window.lastError().toStdString();
  // An unchanged store shows that the empty list was not saved over the user's text.
  EXPECT_EQ(store.text, "<objects><Board name=\"Mine\"></objects>");
  EXPECT_FALSE(window.targets().setAsidePath().isEmpty());
}

} // namespace

// A store whose writes fail while failures is above zero.
class FailingStore : public Store
{
public:
  // Counts every call, including those that throw. A failing call leaves the text alone, so the
  // stored text changes only on success.
  void setTargetsText(const QString &t) override
  {
    ++attempts;
    if (failures > 0) {
      --failures;
      throw HException("settings store is read-only");
    }
    Store::setTargetsText(t);
  }
  int failures = 0;
  int attempts = 0;
};

// A save that fails asks "Can't write file" with Retry (the default) and
// Cancel: Retry writes again, Cancel gives up with the list unchanged.
TEST_F(TargetWindowTest, AFailedSaveOffersRetryAndCancel)
{
  FailingStore failing;
  failing.aside = store.aside;
  TargetWindow window(nullptr, &factory, &failing, &host, defaults);
  window.load();
  ASSERT_EQ(window.listView()->topLevelItemCount(), 3);
  struct Box
  {
    QStringList labels, buttons;
  };
  QList<Box> shown;
  int reply = TolmDialog::Retry;
  // Replaces the fixture's callback to record what each box shows. It refers to local variables,
  // so it is valid only during this test; TearDown installs the earlier callback again.
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    Box b;
    for (QLabel *label : box.findChildren<QLabel *>())
      b.labels << label->text();
    // Buttons without a text are left out, so only captions are compared.
    for (QAbstractButton *button : box.findChildren<QAbstractButton *>())
      if (!button->text().isEmpty())
        b.buttons << button->text();
    shown << b;
    return reply;
  });

  struct Case
  {
    int failures, reply, boxes, attempts;
    bool written;
  };
  // With Retry there is one box per failure and one attempt more than failures: 2 failures give 2
  // boxes and 3 attempts. With Cancel the first failure is also the last attempt.
  const Case cases[] = {
    {1, TolmDialog::Retry, 1, 2, true},   // retried once, then written
    {2, TolmDialog::Retry, 2, 3, true},   // asked again while it fails
    {1, TolmDialog::Cancel, 1, 1, false}, // given up
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.failures * 10 + c.reply);
    shown.clear();
    // The text and the counter are reset for each case, so a non-empty text proves that this save
    // wrote it.
    failing.text.clear();
    failing.failures = c.failures;
    failing.attempts = 0;
    reply = c.reply;
    window.save();
    EXPECT_EQ(failing.attempts, c.attempts);
    EXPECT_EQ(shown.size(), c.boxes);
    EXPECT_EQ(!failing.text.isEmpty(), c.written);
    if (c.written)
      EXPECT_TRUE(failing.text.contains("STM32F4 Discovery")) << failing.text.toStdString();
    // This has to be ASSERT because first() must not be called on an empty list.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().labels.contains("Can't write file")) << shown.first().labels.join("|").toStdString();
    // The exception's own text follows the fixed sentence after a blank line, so the user sees why
    // the write failed.
    EXPECT_TRUE(shown.first().labels.contains("Cannot write the target definition file:\n\nsettings store is read-only"))
      << shown.first().labels.join("|").toStdString();
    EXPECT_TRUE(shown.first().buttons.contains("&Retry")) << shown.first().buttons.join("|").toStdString();
    EXPECT_TRUE(shown.first().buttons.contains("Cancel")) << shown.first().buttons.join("|").toStdString();
  }
}
