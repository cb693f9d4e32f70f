// The command table of the main window: names and order, kinds, groups,
// shared images, shift-click forms and the setting commands.
#include "Actions.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "PropertyAction.h"
#include "PropertyClass.h"
#include "TolmAction.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QActionGroup>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test builds an Actions object on a bare window and reads it back by three routes: operation
// code through sourceControl(), object name through find() and the static
// GUIBuilder::findObject(), and creation order through names(), which copies the object names in
// the sequence of all(). testApplication() comes first because Qt widgets need an application
// object. The window is declared before the Actions that hold a pointer to it, so it is destroyed
// after them. Mouse clicks, trigger() and activateByName() then drive single commands, while
// signal spies or check states show what happened.
QStringList names(const Actions &actions)
{
  QStringList list;
  for (TolmAction *a : actions.all())
    list << a->objectName();
  return list;
}

} // namespace

// A code is the operation, 0 to 8, plus 16 for the recursive form and 32 for the immediate one.
// Code 53 is 32 + 16 + 5, so it is Add, immediate and recursive:
// "SourceControlAddImmediateRecursive".
TEST(CommandTable, SourceControlNamesByCode)
{
  testApplication();
  QWidget window;
  Actions actions(&window, false);
  // The commands of the operation codes, as the table lists them.
  const std::map<int, const char *> expected = {
    {0, "SourceControlCommit"}, {1, "SourceControlUpdate"}, {2, "SourceControlRevert"}, {3, "SourceControlLock"},
    {4, "SourceControlUnlock"}, {5, "SourceControlAdd"}, {6, "SourceControlRemove"}, {7, "SourceControlResolved"},
    {8, "SourceControlGet"}, {16, "SourceControlCommitRecursive"}, {17, "SourceControlUpdateRecursive"},
    {18, "SourceControlRevertRecursive"}, {19, "SourceControlLockRecursive"}, {20, "SourceControlUnlockRecursive"},
    {21, "SourceControlAddRecursive"}, {22, "SourceControlRemoveRecursive"}, {23, "SourceControlResolvedRecursive"},
    {24, "SourceControlGetRecursive"}, {32, "SourceControlCommitImmediate"}, {33, "SourceControlUpdateImmediate"},
    {34, "SourceControlRevertImmediate"}, {35, "SourceControlLockImmediate"}, {36, "SourceControlUnlockImmediate"},
    {37, "SourceControlAddImmediate"}, {38, "SourceControlRemoveImmediate"},
    {39, "SourceControlResolvedImmediate"}, {40, "SourceControlGetImmediate"},
    {48, "SourceControlCommitImmediateRecursive"}, {49, "SourceControlUpdateImmediateRecursive"},
    {50, "SourceControlRevertImmediateRecursive"}, {51, "SourceControlLockImmediateRecursive"},
    {52, "SourceControlUnlockImmediateRecursive"}, {53, "SourceControlAddImmediateRecursive"},
    {54, "SourceControlRemoveImmediateRecursive"}, {55, "SourceControlResolvedImmediateRecursive"},
    {56, "SourceControlGetImmediateRecursive"},
  };
  // The loop walks the gaps as well as the listed codes: 9 to 15, 25 to 31 and 41 to 47 belong to
  // no operation and must give null, not a neighbouring command.
  for (int code = 0; code < 57; ++code) {
    const auto it = expected.find(code);
    TolmAction *action = actions.sourceControl(code);
    if (it == expected.end()) {
      EXPECT_EQ(action, nullptr) << code;
      continue;
    }
    // This is an assertion because the next line dereferences the pointer.
    ASSERT_NE(action, nullptr) << code;
    EXPECT_EQ(action->objectName(), it->second) << code;
    // Comparing pointers, not names, shows that the lookup by name reaches the very object that
    // the code lookup returned.
    EXPECT_EQ(GUIBuilder::findObject(QString::fromLatin1(it->second)), action);
  }
  // 56 is the highest code in use, so 57 and -1 are the nearest values outside the range on either
  // side.
  EXPECT_EQ(actions.sourceControl(57), nullptr);
  EXPECT_EQ(actions.sourceControl(-1), nullptr);
  // Created operation by operation, each with its four forms.
  const QStringList all = names(actions);
  const int first = all.indexOf("SourceControlCommit");
  // indexOf() gives -1 for a missing name, and the slice below needs a real starting position.
  ASSERT_GE(first, 0);
  // List order is not code order: Commit appears as codes 0, 16, 32, 48, and only then comes
  // Update with code 1.
  EXPECT_EQ(all.mid(first, 5), (QStringList{"SourceControlCommit", "SourceControlCommitRecursive",
                                            "SourceControlCommitImmediate", "SourceControlCommitImmediateRecursive",
                                            "SourceControlUpdate"}));

  // A shift-click on a plain command's strip button runs its immediate form.
  WidgetStrip strip(&window);
  TolmAction *commit = actions.sourceControl(0);
  TolmAction *immediate = actions.sourceControl(32);
  // The shift-click partner is the command 32 codes higher with the same recursion: 0 leads to 32
  // and 16 to 48. An immediate command is the end of the chain and has no partner.
  EXPECT_EQ(commit->shiftClickAction(), immediate);
  EXPECT_EQ(actions.sourceControl(16)->shiftClickAction(), actions.sourceControl(48));
  EXPECT_EQ(actions.sourceControl(32)->shiftClickAction(), nullptr);
  TolmToolButton *button = commit->createToolButton(&strip, false);
  ASSERT_NE(button, nullptr);
  strip.resize(200, 30);
  strip.show();
  // Both spies are connected before the first click and are never cleared, so the counts add up
  // over the two clicks.
  QSignalSpy plain(commit, &TolmAction::activated), now(immediate, &TolmAction::activated);
  QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(plain.count(), 0);
  EXPECT_EQ(now.count(), 1);
  // The plain click raises only the first count, from 0 to 1; the immediate command stays at the 1
  // it got from the shift-click.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(plain.count(), 1);
  EXPECT_EQ(now.count(), 1);
  // Commit has an image, Lock none.
  EXPECT_FALSE(commit->icon().isNull());
  // Copies of one QIcon share a cache key, while icons built separately get different keys even
  // from equal pixels. Equality here means the forms of Commit share one icon.
  EXPECT_EQ(commit->icon().cacheKey(), actions.sourceControl(48)->icon().cacheKey());
  EXPECT_TRUE(actions.sourceControl(3)->icon().isNull());
}

TEST(CommandTable, OrderKindsAndTheCrashTestCommand)
{
  testApplication();
  QWidget window;
  {
    // This table ends with the enclosing block, before the second one registers the same names, so
    // the two never answer a lookup side by side.
    Actions actions(&window, false);
    const QStringList all = names(actions);
    EXPECT_EQ(all.mid(0, 8), (QStringList{"OpenPackagesDirectory", "OpenSamplesDirectory", "OpenTargetsDirectory",
                                          "OpenTolmDirectory", "OpenProjectDirectory", "OpenTolmUserDirectory",
                                          "OpenToolsConfigurationFile", "AddToFavorites"}));
    EXPECT_EQ(all.last(), "HideTolm");
    EXPECT_FALSE(all.contains("CrashTest"));
    // removeDuplicates() works on a temporary copy and returns how many entries it dropped; 0
    // means each name occurs once.
    EXPECT_EQ(QStringList(all).removeDuplicates(), 0);
    // Families in their order.
    EXPECT_LT(all.indexOf("EditSetArgument9"), all.indexOf("EditUndo"));
    EXPECT_LT(all.indexOf("RemoveAllUserData"), all.indexOf("NewFileComparison"));
    // Adding 1 demands direct neighbours, not just the right order. A missing first name gives -1
    // + 1 = 0, which is the place of "OpenPackagesDirectory", so the check fails then too.
    EXPECT_EQ(all.indexOf("BuildShowRawErrorOutput") + 1, all.indexOf("EditLocateNext"));
    EXPECT_EQ(all.indexOf("EditFindToggleMatchRegexp") + 1, all.indexOf("EditFindNextFunction"));
    EXPECT_EQ(all.indexOf("BookmarkSet9") + 1, all.indexOf("BookmarkGoTo1"));
    // The menu argument keeps its macro unexpanded, so the text compared is the macro itself and
    // not a directory of this machine.
    EXPECT_EQ(actions.find("OpenTolmUserDirectory")->menuTextArgument(), "$(TolmUserDir)");
    EXPECT_EQ(actions.find("OpenToolsConfigurationFile")->menuTextArgument(), "$(TolmUserDir)/tools.xml");

    // Kinds.
    for (const char *name : {"BuildBuildSolution", "ExportBuildSelectionOnly", "WindowCloseFocused", "WindowCloseAll",
                             "WindowCloseAllUnedited"})
      EXPECT_NE(qobject_cast<DeferredTolmAction *>(actions.find(name)), nullptr) << name;
    // Similar names do not imply the same kind: WindowCloseAll is deferred,
    // WindowCloseOtherWindows is not.
    for (const char *name : {"BuildCancelBuild", "WindowCloseOtherWindows", "FileSave"})
      EXPECT_EQ(qobject_cast<DeferredTolmAction *>(actions.find(name)), nullptr) << name;
    for (const char *name : {"ViewFullScreen", "MacroPauseRecording", "Debug.AutoStep", "ToggleStatusBar"})
      EXPECT_TRUE(actions.find(name)->isCheckable()) << name;
    EXPECT_FALSE(actions.find("FileSave")->isCheckable());
    EXPECT_EQ(actions.find("Debug.Go")->shiftClickAction(), actions.find("DebugResetActive"));
    for (const char *name : {"Debug.StepInto", "Debug.StepOver", "Debug.StepOut"})
      EXPECT_TRUE(actions.find(name)->focusDockOnActivate()) << name;
    EXPECT_FALSE(actions.find("Debug.Go")->focusDockOnActivate());
    EXPECT_EQ(GUIBuilder::findObject("CrashTest"), nullptr);
  }
  // The second constructor argument alone decides whether the crash test command exists; the
  // window is the same one as before.
  Actions withCrash(&window, true);
  const QStringList all = names(withCrash);
  EXPECT_EQ(all.indexOf("CrashTest"), all.indexOf("RemoveAllUserData") + 1);
  EXPECT_NE(GUIBuilder::findObject("CrashTest"), nullptr);
}

TEST(CommandTable, ExclusiveGroupsAndSharedImages)
{
  testApplication();
  QWidget window;
  Actions actions(&window, false);
  QStringList sizes = {"BrowserLargestTextSize", "BrowserLargerTextSize", "BrowserMediumTextSize",
                       "BrowserSmallerTextSize", "BrowserSmallestTextSize"};
  for (const QString &name : sizes)
    EXPECT_EQ(actions.find(name)->actionGroup(), actions.textSizeGroup());
  // Two triggers are needed: the second must also uncheck what the first checked, which one
  // trigger could not show.
  actions.find("BrowserLargerTextSize")->trigger();
  actions.find("BrowserMediumTextSize")->trigger();
  for (const QString &name : sizes)
    EXPECT_EQ(actions.find(name)->isChecked(), name == "BrowserMediumTextSize") << name.toStdString();
  TolmAction *structure = actions.find("OutlineWindowStructureView");
  TolmAction *preview = actions.find("OutlineWindowPreviewView");
  // Triggering the preview first makes sure that the structure view has a checked rival to
  // displace.
  preview->trigger();
  structure->trigger();
  EXPECT_TRUE(structure->isChecked());
  EXPECT_FALSE(preview->isChecked());

  // Compares icon identity, not pixels. Null icons all have key 0 and would count as the same, so
  // the presence of an image is checked separately with isNull() below.
  auto same = [&](const char *a, const char *b) {
    return actions.find(a)->icon().cacheKey() == actions.find(b)->icon().cacheKey();
  };
  EXPECT_TRUE(same("EditPaste", "EditPasteAsComment"));
  EXPECT_TRUE(same("EditDelete", "BookmarkDelete"));
  EXPECT_TRUE(same("EditDelete", "BreakpointDeleteGroup"));
  EXPECT_TRUE(same("ViewRefresh", "SourceControlRefresh"));
  EXPECT_TRUE(same("EditProperties", "BreakpointProperties"));
  EXPECT_TRUE(same("AddToFavorites", "ViewFavoriteProperties"));
  EXPECT_TRUE(same("BookmarkSet3", "BookmarkGoTo3"));
  EXPECT_FALSE(same("BookmarkSet3", "BookmarkSet4"));
  EXPECT_TRUE(same("DebugDownloadActive", "DebugStart"));
  EXPECT_TRUE(same("Debug.RunToMain", "Debug.StepOver"));
  EXPECT_TRUE(same("HelpPrevTopic", "Browser.Back"));
  EXPECT_TRUE(same("BrowserIncreaseTextSize", "EditIncreaseTextSize"));
  EXPECT_FALSE(same("EditCut", "EditCopy"));
  EXPECT_FALSE(same("Debug.Go", "Debug.Continue"));
  for (const char *name : {"FileClose", "EditSelectAll", "HelpAbout", "BuildRebuildSolution", "HTMLHeading1",
                           "EditSetArgument0", "BrowserWelcome", "ToggleStatusBar"})
    EXPECT_TRUE(actions.find(name)->icon().isNull()) << name;
  for (const char *name : {"FileSave", "EditUndo", "BuildBuildSolution", "HTMLBold", "Debug.Restart"})
    EXPECT_FALSE(actions.find(name)->icon().isNull()) << name;
  // The run-control image sets have a large form with active and disabled looks.
  const QIcon go = actions.find("Debug.Go")->icon();
  // Qt's pixmap icons report sizes for each mode separately, so the active and disabled looks must
  // have been supplied at 32 by 32 and not derived from the normal one.
  EXPECT_TRUE(go.availableSizes(QIcon::Normal).contains(QSize(32, 32)));
  EXPECT_TRUE(go.availableSizes(QIcon::Active).contains(QSize(32, 32)));
  EXPECT_TRUE(go.availableSizes(QIcon::Disabled).contains(QSize(32, 32)));
  EXPECT_TRUE(actions.find("Browser.Back")->icon().availableSizes(QIcon::Disabled).contains(QSize(16, 16)));
}

TEST(CommandTable, SettingCommandsFollowTheirSetting)
{
  testApplication();
  QTemporaryDir root;
  // The root directory is static state shared with other tests, so its old value is kept and put
  // back in the last line.
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    // The settings are created before the Actions and so destroyed after them, which keeps the
    // option values alive while property commands are bound to them.
    EnvironmentSettings settings(new NoSaving);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QWidget window;
    Actions actions(&window, false);
    auto *matchCase = qobject_cast<PropertyAction *>(actions.find("EditFindToggleMatchCase"));
    ASSERT_NE(matchCase, nullptr);
    EnvironmentPropertyValue *value = settings.option("Text Editor/Find/Match Case");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(matchCase->isCheckable());
    EXPECT_EQ(matchCase->labelText(), "Case Sensitive Matching");
    EXPECT_EQ(matchCase->statusTip(), "Enables or disables the case sensitivity of letters when searching.");
    // Starting unchecked matters: setting the value to true below is then a real change that the
    // command has to pick up.
    EXPECT_FALSE(matchCase->isChecked());
    // Changed elsewhere (the options dialog): the command shows it.
    value->setValue(true);
    EXPECT_TRUE(matchCase->isChecked());
    // Toggled: the setting follows.
    matchCase->trigger();
    EXPECT_FALSE(value->toBool());
    for (const char *name : {"EditFindToggleMatchWholeWord", "EditFindToggleMatchRegexp", "BuildShowCommandLinesOn",
                             "BuildAutoBuildBeforeDebug", "BuildShowBuildInformation", "BuildShowRawErrorOutput"}) {
      auto *action = qobject_cast<PropertyAction *>(actions.find(name));
      ASSERT_NE(action, nullptr) << name;
      // A non-null value shows that the command is bound to a defined setting.
      EXPECT_NE(action->value(), nullptr) << name;
      EXPECT_FALSE(action->labelText().isEmpty()) << name;
    }
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

// Activation by name succeeds only for a known, enabled command. With FileSave disabled the call
// returns false and the spy stays at 1, so a refusal emits nothing.
TEST(CommandTable, ActivateByNameAndTheTranscriptCommands)
{
  testApplication();
  QWidget window;
  Actions actions(&window, false);
  TolmAction *save = actions.find("FileSave");
  QSignalSpy spy(save, &TolmAction::activated);
  EXPECT_TRUE(actions.activateByName("FileSave"));
  EXPECT_EQ(spy.count(), 1);
  save->setEnabled(false);
  EXPECT_FALSE(actions.activateByName("FileSave"));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(actions.activateByName("NoSuchCommand"));
  const QList<TolmAction *> transcript = actions.transcriptPaneActions();
  ASSERT_EQ(transcript.size(), 3);
  EXPECT_EQ(transcript[0]->objectName(), "BuildShowCommandLinesOn");
  EXPECT_EQ(transcript[1]->objectName(), "BuildShowRawErrorOutput");
  EXPECT_EQ(transcript[2]->objectName(), "BuildShowBuildInformation");
  // The lists hold pointers, so equality means that a second call hands out the same three actions
  // in the same order instead of creating new ones.
  EXPECT_EQ(actions.transcriptPaneActions(), transcript);
}
