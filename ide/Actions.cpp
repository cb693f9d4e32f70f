#include "Actions.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyAction.h"
#include "PropertyClass.h"
#include "PropertyValueAction.h"
#include "TolmAction.h"

#include <QActionGroup>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

Actions *theActions = nullptr;

// Image keys: nullptr no image, "=" the command's own image, else the key
// of an image several commands share.
const char *const Own = "=";

// The letters a drawn image shows: the capitals of the key's last word.
QString glyphLetters(const QString &key)
{
  QString word = key;
  for (const char *prefix : {"Debug.", "Waypoint.", "Browser.", "Edit", "Debug", "View", "Project", "Build", "File",
                             "SourceControl", "Breakpoint", "Bookmark", "Window", "HTML", "Macro", "Help", "Tool"})
    if (word.startsWith(QLatin1String(prefix)) && word.size() > int(qstrlen(prefix)))
      word = word.mid(int(qstrlen(prefix)));
  QString letters;
  for (QChar c : word)
    if (c.isUpper() || c.isDigit())
      letters += c;
  if (letters.isEmpty())
    letters = word.left(1).toUpper();
  return letters.left(2);
}

QPixmap drawnImage(const QString &key, int size, QIcon::Mode mode)
{
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const int hue = int(qHash(key) % 360);
  QColor fill = QColor::fromHsv(hue, mode == QIcon::Disabled ? 0 : 150, mode == QIcon::Disabled ? 190 : 170);
  if (mode == QIcon::Active)
    fill = fill.lighter(125);
  QPainterPath path;
  path.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
  p.fillPath(path, fill);
  p.setPen(fill.darker(150));
  p.drawPath(path);
  QFont font = p.font();
  const QString letters = glyphLetters(key);
  font.setPixelSize(letters.size() > 1 ? size * 9 / 16 : size * 11 / 16);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letters);
  return pm;
}

QPixmap fileOrDrawn(const QString &key, int size, QIcon::Mode mode)
{
  const QString path = QStringLiteral(":/icons/actions/%1.png").arg(key);
  if (QFile::exists(path)) {
    QPixmap pm(path);
    // Scaled pixel for pixel: the styles copy only fully opaque pixels.
    if (pm.width() != size)
      pm = pm.scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (mode == QIcon::Disabled)
      return QIcon(pm).pixmap(size, size, QIcon::Disabled);
    return pm;
  }
  return drawnImage(key, size, mode);
}

const char *const kOperationWords[] = {"Commit", "Update", "Revert",  "Lock", "Unlock",
                                       "Add",    "Remove", "Resolved", "Get"};

} // namespace

QIcon Actions::image(const QString &key)
{
  static QHash<QString, QIcon> cache;
  const auto it = cache.constFind(key);
  if (it != cache.constEnd())
    return *it;
  QIcon icon;
  if (key == QLatin1String("Back") || key == QLatin1String("Forward")) {
    // Small normal and small disabled.
    icon.addPixmap(fileOrDrawn(key, 16, QIcon::Normal), QIcon::Normal);
    icon.addPixmap(fileOrDrawn(key, 16, QIcon::Disabled), QIcon::Disabled);
  } else if (key == QLatin1String("Debug.Go") || key == QLatin1String("Debug.Continue") ||
             key == QLatin1String("Debug.Break") || key == QLatin1String("Debug.Stop")) {
    // Small normal; large normal, disabled and active.
    icon.addPixmap(fileOrDrawn(key, 16, QIcon::Normal), QIcon::Normal);
    icon.addPixmap(fileOrDrawn(key, 32, QIcon::Normal), QIcon::Normal);
    icon.addPixmap(fileOrDrawn(key, 32, QIcon::Disabled), QIcon::Disabled);
    icon.addPixmap(fileOrDrawn(key, 32, QIcon::Active), QIcon::Active);
  } else {
    // One small picture: scaled copies of the thin-lined images lose their
    // partly transparent pixels in the styles.
    icon.addPixmap(fileOrDrawn(key, 16, QIcon::Normal));
  }
  cache.insert(key, icon);
  return icon;
}

Actions::Actions(QWidget *mainWindow, bool crashTest) : QObject(mainWindow), window_(mainWindow)
{
  theActions = this;
  makeAll(crashTest);
}

Actions::~Actions()
{
  if (theActions == this)
    theActions = nullptr;
}

Actions *Actions::instance() { return theActions; }

TolmAction *Actions::find(const QString &name) const
{
  for (TolmAction *action : all_)
    if (action->objectName() == name)
      return action;
  return nullptr;
}

bool Actions::activateByName(const QString &name) const
{
  TolmAction *action = find(name);
  if (!action) {
    for (QObject *child : children())
      if (auto *a = qobject_cast<TolmAction *>(child); a && a->objectName() == name) {
        action = a;
        break;
      }
  }
  if (!action || !action->isEnabled())
    return false;
  emit action->activated();
  return true;
}

QList<TolmAction *> Actions::transcriptPaneActions()
{
  if (transcriptActions_.isEmpty())
    for (const char *name : {"BuildShowCommandLinesOn", "BuildShowRawErrorOutput", "BuildShowBuildInformation"})
      if (TolmAction *action = find(QString::fromLatin1(name)))
        transcriptActions_.append(action);
  return transcriptActions_;
}

TolmAction *Actions::sourceControl(int code) const
{
  if (code < 0 || code >= SourceControlCodes)
    return nullptr;
  return sourceControl_[size_t(code)];
}

QString Actions::sourceControlName(int code)
{
  if (code < 0 || code >= SourceControlCodes)
    return QString();
  const int operation = code & 15;
  if (operation > 8)
    return QString();
  QString name = QStringLiteral("SourceControl") + QLatin1String(kOperationWords[operation]);
  if (code & Immediate)
    name += QLatin1String("Immediate");
  if (code & Recursive)
    name += QLatin1String("Recursive");
  return name;
}

TolmAction *Actions::make(const char *name, Kind kind, const char *image, QObject *parent, const char *setting)
{
  QObject *owner = parent ? parent : window_;
  const QString objectName = QString::fromLatin1(name);
  const QIcon icon = !image ? QIcon() : Actions::image(image == Own ? objectName : QString::fromLatin1(image));
  TolmAction *action = nullptr;
  switch (kind) {
  case Plain:
    action = new TolmAction(icon, owner, objectName, false);
    break;
  case Toggle:
    action = new TolmAction(icon, owner, objectName, true);
    break;
  case Deferred:
    action = new DeferredTolmAction(icon, owner, objectName, false);
    break;
  case Setting:
    action = new PropertyAction(QString::fromLatin1(setting), icon, owner, objectName);
    break;
  }
  if (auto *group = qobject_cast<QActionGroup *>(owner))
    group->addAction(action);
  all_.append(action);
  return action;
}

void Actions::makeAll(bool crashTest)
{
  // 1. Folder and file shortcuts, with their menu-text arguments.
  const char *const folders[][2] = {
    {"OpenPackagesDirectory", "$(PackagesDir)"},  {"OpenSamplesDirectory", "$(SamplesDir)"},
    {"OpenTargetsDirectory", "$(TargetsDir)"},    {"OpenTolmDirectory", "$(TolmDir)"},
    {"OpenProjectDirectory", "$(ProjectDir)"},    {"OpenTolmUserDirectory", "$(TolmUserDir)"},
    {"OpenToolsConfigurationFile", "$(TolmUserDir)/tools.xml"},
  };
  for (const auto &folder : folders)
    make(folder[0], Plain, nullptr)->setMenuTextArgument(QString::fromLatin1(folder[1]));

  // 2. Files.
  make("AddToFavorites", Plain, "ViewFavoriteProperties");
  for (const char *name : {"WindowReverseLayout", "FileOpenFromSolution", "FileOpenFile", "FileOpenSolution"})
    make(name, Plain, Own);
  make("FileClose", Plain, nullptr);
  make("FileCloseSolution", Plain, Own);
  make("FileSave", Plain, Own);
  make("FileSaveAs", Plain, nullptr);
  make("FileSaveCopyAs", Plain, nullptr);
  make("FileSaveAndClose", Plain, Own);
  make("FileSaveAll", Plain, Own);
  make("FileSaveAllAndExit", Plain, nullptr);
  for (const char *name : {"FilePrint", "FilePrintPreview", "FilePageSetup", "FileExit", "EditToggleReadOnly",
                           "FileNewBlankFile"})
    make(name, Plain, Own);

  // 3. Outline window views, one of the two at a time.
  outlineGroup_ = new QActionGroup(window_);
  outlineGroup_->setExclusive(true);
  make("OutlineWindowStructureView", Plain, Own, outlineGroup_)->setCheckable(true);
  make("OutlineWindowPreviewView", Plain, Own, outlineGroup_)->setCheckable(true);
  make("OutlineWindowRefreshPreview", Plain, "ViewRefresh");

  // 4. Searching in files.
  make("ToolFindInFiles", Plain, Own);
  for (const char *name : {"EditFindInProject", "EditFindInSolution", "EditFindInDocument"})
    make(name, Plain, nullptr);
  for (const char *name : {"EditFindFixmeTags", "EditFindAttentionTags", "EditFindLintTags"})
    make(name, Plain, Own);

  // 5. Argument setters.
  for (int i = 0; i < 10; ++i)
    make(QStringLiteral("EditSetArgument%1").arg(i).toLatin1().constData(), Plain, nullptr);

  // 6. Editing.
  struct Entry
  {
    const char *name;
    const char *image;
  };
  const Entry editing[] = {
    {"EditUndo", Own}, {"EditRedo", Own}, {"EditUndoAll", nullptr}, {"EditRedoAll", nullptr}, {"EditCut", Own},
    {"EditCutAppend", Own}, {"EditCutMarked", nullptr}, {"EditCutMarkedAppend", nullptr}, {"EditCutLines", nullptr},
    {"EditCutLinesAppend", nullptr}, {"EditCutToNewDocument", nullptr}, {"EditCopy", Own}, {"EditCopyAppend", Own},
    {"EditCopyMarked", nullptr}, {"EditCopyMarkedAppend", nullptr}, {"EditCopyLines", nullptr},
    {"EditCopyLinesAppend", nullptr}, {"EditCopyToNewDocument", nullptr}, {"EditPaste", "EditPaste"},
    {"EditPasteAsString", "EditPaste"}, {"EditPasteAsHTML", "EditPaste"}, {"EditPasteAsComment", "EditPaste"},
    {"EditPasteAll", Own}, {"EditPasteAsNewDocument", nullptr}, {"EditConvertToString", nullptr},
    {"EditConvertToHTML", nullptr}, {"EditDelete", "EditDelete"}, {"EditDeleteWord", "EditDelete"},
    {"EditDeleteStartOfLine", "EditDelete"}, {"EditDeleteEndOfLine", "EditDelete"}, {"EditRemove", "EditDelete"},
    {"EditClearClipboard", "EditClearClipboard"}, {"EditClearClipboardRing", "EditClearClipboard"},
    {"EditCycleClipboardRing", nullptr}, {"EditRename", Own}, {"EditSwapAnchors", nullptr}, {"EditInsertFile", Own},
    {"EditShowSuggestions", Own}, {"EditSelectAll", nullptr}, {"EditSelectWord", nullptr}, {"EditTabify", Own},
    {"EditUntabify", Own}, {"EditUppercase", Own}, {"EditLowercase", Own}, {"EditSwitchcase", Own},
    {"EditSplitcase", nullptr}, {"EditCamelcase", nullptr}, {"EditIndent", Own}, {"EditOutdent", Own},
    {"EditColumnTidy", nullptr}, {"EditFormat", nullptr}, {"EditDeleteTrailingWhitespace", nullptr},
    {"EditJoinLines", nullptr}, {"EditJoinLinesWithoutSpace", nullptr}, {"EditComment", Own},
    {"EditUncomment", Own}, {"EditSortAscending", Own}, {"EditSortDescending", Own},
    {"EditToggleVisibleWhitespace", Own}, {"EditDuplicateLine", nullptr}, {"EditTransposeLines", Own},
    {"EditTransposeWords", Own}, {"EditMatchDelimiter", nullptr}, {"EditInsertHardTab", nullptr}, {"EditAlignLeft", Own}, {"EditAlignRight", Own},
    {"EditCenter", Own}, {"EditProperties", "ViewProperties"}, {"EditScrollToTop", Own},
    {"EditScrollToMiddle", Own}, {"EditScrollToBottom", Own},
  };
  for (const Entry &e : editing)
    make(e.name, Plain, e.image);

  // 7. Finding and navigating.
  const Entry finding[] = {
    {"EditFind", Own}, {"EditFindIncremental", nullptr}, {"EditFindMethod", "EditFindSymbol"},
    {"EditFindSymbol", "EditFindSymbol"}, {"BuildFindConfiguration", nullptr}, {"TargetFindConnection", nullptr},
    {"ProjectFindProject", nullptr}, {"EditFindInclude", nullptr}, {"EditReplace", "EditReplace"},
    {"EditReplaceNext", "EditReplace"}, {"EditReplaceAll", "EditReplace"}, {"EditFindNext", Own},
    {"EditFindPrev", Own}, {"EditFindNextSelected", Own}, {"EditFindMarkAll", Own}, {"EditGoToLine", Own},
    {"EditGoToDefinition", Own}, {"EditGoToDeclaration", Own}, {"EditFindReferences", Own},
    {"EditGoToHeader", nullptr}, {"EditGoToHeaderOpposite", nullptr},
  };
  for (const Entry &e : finding)
    make(e.name, Plain, e.image);
  make("EditFindToggleMatchCase", Setting, Own, nullptr, "Text Editor/Find/Match Case");
  make("EditFindToggleMatchWholeWord", Setting, Own, nullptr, "Text Editor/Find/Match Whole Word");
  make("EditFindToggleMatchRegexp", Setting, Own, nullptr, "Text Editor/Find/Use RegExp");
  make("EditFindNextFunction", Plain, Own);
  make("EditFindPrevFunction", Plain, Own);

  // 8. HTML editing.
  for (const char *name : {"HTMLBold", "HTMLItalic", "HTMLUnderline", "HTMLSuperscript", "HTMLSubscript",
                           "HTMLBulletList", "HTMLNumberedList", "HTMLListItem", "HTMLHorizontalLine"})
    make(name, Plain, Own);
  for (const char *name : {"HTMLHeading1", "HTMLHeading2", "HTMLHeading3", "HTMLHeading4", "HTMLHeading5",
                           "HTMLHeading6"})
    make(name, Plain, nullptr);

  // 9. Macro recording.
  make("MacroStartRecording", Plain, Own);
  make("MacroPauseRecording", Toggle, Own);
  make("MacroStopRecording", Plain, Own);
  make("MacroCancelRecording", Plain, Own);
  make("MacroPlayRecording", Plain, Own);

  // 10. Views.
  make("ViewRefresh", Plain, "ViewRefresh");
  make("ViewProperties", Plain, "ViewProperties");
  make("ViewFavoriteProperties", Plain, "ViewFavoriteProperties");
  make("ViewFullScreen", Toggle, Own);
  make("ViewToggleDocks", Plain, Own);
  make("ShowWebBrowser", Plain, Own);
  make("BuildShowLog", Plain, nullptr);

  // 11. Project.
  make("ProjectAddNewFileToSelection", Plain, "FileNewFile");
  make("ProjectAddNewFile", Plain, "FileNewFile");
  make("FileNewFile", Plain, "FileNewFile");
  make("ProjectExplorerDelete", Plain, "EditDelete");
  make("ProjectAddLinkToSolution", Plain, Own);
  make("ProjectAddExistingFileToSelection", Plain, "ProjectAddExistingItem");
  make("ProjectAddExistingItem", Plain, "ProjectAddExistingItem");
  make("FileNewProject", Plain, "FileNewProject");
  make("ProjectAddNewProject", Plain, "FileNewProject");
  make("ProjectLoadAndInstall", Plain, Own);
  make("ProjectNewFolder", Plain, Own);
  make("ProjectReload", Plain, Own);

  // 12. Window layout.
  for (const char *name : {"ViewToggleDockTitles", "ViewHideDockToolbars", "ViewShowDockToolbars", "HideAllToolbars",
                           "ShowAllToolbars", "WindowMoveOpposite", "ViewSingleDocumentButton",
                           "ViewMultipleDocumentButtons"})
    make(name, Plain, nullptr);

  // 13. Building: never inside a nested event loop.
  const Entry building[] = {
    {"BuildBuildSolution", Own}, {"BuildRebuildSolution", nullptr}, {"BuildCleanSolution", nullptr},
    {"BuildBatchBuildSolution", nullptr}, {"BuildBatchRebuildSolution", nullptr}, {"BuildBatchCleanSolution", nullptr},
    {"ExportBatchBuildSolution", nullptr}, {"BuildBuildProject", "BuildBuildProject"},
    {"BackgroundBuildBuildProject", "BuildBuildProject"}, {"BuildRebuildProject", nullptr},
    {"BuildCleanProject", nullptr}, {"BuildBatchBuildProject", nullptr}, {"BuildBatchRebuildProject", nullptr},
    {"BuildBatchCleanProject", nullptr}, {"ExportBatchBuildProject", nullptr}, {"BuildCompile", "BuildCompile"},
    {"BuildLink", "BuildCompile"}, {"BuildBuildSelection", "BuildBuildProject"}, {"BuildRebuildSelection", nullptr},
    {"BuildCleanSelection", nullptr}, {"ExportBuildSelection", nullptr}, {"BatchBuildBuildSelection", nullptr},
    {"BatchBuildRebuildSelection", nullptr}, {"BatchBuildCleanSelection", nullptr},
    {"BatchExportBuildSelection", nullptr}, {"BuildBuildSelectionOnly", "BuildBuildProject"},
    {"BuildRebuildSelectionOnly", nullptr}, {"BuildCleanSelectionOnly", nullptr},
    {"ExportBuildSelectionOnly", nullptr},
  };
  for (const Entry &e : building)
    make(e.name, Deferred, e.image);
  make("BuildCancelBuild", Plain, Own);
  make("BuildAndDebug", Plain, Own);
  make("BuildAndRun", Plain, Own);
  make("BuildShowCommandLinesOn", Setting, nullptr, nullptr, "Environment/Build/Show Command Lines");
  make("BuildAutoBuildBeforeDebug", Setting, nullptr, nullptr, "Environment/Build/Build Before Debug");
  make("BuildShowBuildInformation", Setting, nullptr, nullptr, "Environment/Build/Show Build Information");
  make("BuildShowRawErrorOutput", Setting, nullptr, nullptr, "Environment/Build/Show Unparsed Error Output");

  // 14. Locating, project views and tools.
  const Entry tools[] = {
    {"EditLocateNext", Own}, {"EditLocatePrev", Own}, {"ViewProjectDependencies", Own},
    {"ViewProjectMacros", nullptr}, {"ViewProjectConfigurations", "ViewProjectConfigurations"},
    {"ProjectSetActiveProject", nullptr}, {"ViewBatchBuildConfigurations", "ViewProjectConfigurations"},
    {"FocusProjectFilter", Own}, {"ToolCheckSyntax", Own}, {"ToolAnalyze", nullptr}, {"ToolTidyDocument", nullptr},
    {"ToolOptions", nullptr}, {"ToolPreferences", nullptr}, {"RestoreDefaultEnvironmentSettings", nullptr},
    {"RestoreDefaultWindowSettings", nullptr}, {"RemoveAllUserData", nullptr},
  };
  for (const Entry &e : tools)
    make(e.name, Plain, e.image);
  if (crashTest)
    make("CrashTest", Plain, nullptr);

  // 15. Comparing files.
  for (const char *name : {"NewFileComparison", "CompareRedo", "CompareNextDifference", "ComparePreviousDifference",
                           "CompareSideBySide", "CompareAboveAndBelow", "CompareSwapFiles"})
    make(name, Plain, Own);
  make("NewBinaryFileComparison", Plain, nullptr);

  // 16. Help.
  const Entry help[] = {
    {"HelpF1Help", Own}, {"HelpAbout", nullptr}, {"HelpFAQ", Own}, {"HelpSuggestion", nullptr},
    {"HelpSupport", nullptr}, {"HelpSupportReport", nullptr}, {"HelpTarvikHomePage", nullptr},
    {"HelpKeyboardMap", Own}, {"HelpSyncContents", Own}, {"HelpPrevTopic", "Back"}, {"HelpNextTopic", "Forward"},
    {"HelpReload", nullptr},
  };
  for (const Entry &e : help)
    make(e.name, Plain, e.image);

  // 17. Navigation history and the web browser.
  const Entry browsing[] = {
    {"Waypoint.Forward", "Forward"}, {"Waypoint.Back", "Back"}, {"Waypoint.SnapPoint", Own},
    {"Browser.Forward", "Forward"}, {"Browser.Back", "Back"}, {"Browser.Refresh", "ViewRefresh"},
    {"BrowserWelcome", nullptr}, {"BrowserOpenExternal", nullptr},
    {"BrowserIncreaseTextSize", "EditIncreaseTextSize"}, {"BrowserDecreaseTextSize", "EditDecreaseTextSize"},
  };
  for (const Entry &e : browsing)
    make(e.name, Plain, e.image);
  textSizeGroup_ = new QActionGroup(window_);
  textSizeGroup_->setExclusive(true);
  // Each size is one choice of the browser's text-size option: the checked
  // one is the option's, whichever command or dialog set it.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *textSize =
    settings ? settings->option(QStringLiteral("Environment/Browser/Text Size")) : nullptr;
  const QStringList sizes = textSize && textSize->propertyClass() ? textSize->propertyClass()->enumerates()
                                                                  : QStringList();
  const char *const sizeNames[] = {"BrowserSmallestTextSize", "BrowserSmallerTextSize", "BrowserMediumTextSize",
                                   "BrowserLargerTextSize", "BrowserLargestTextSize"};
  for (int i = 4; i >= 0; --i) {
    const char *name = sizeNames[i];
    if (sizes.size() != 5) {
      make(name, Toggle, nullptr, textSizeGroup_);
      continue;
    }
    const QString objectName = QString::fromLatin1(name);
    auto *action = new PropertyValueAction(textSize, sizes.at(i), QString(), QKeySequence(), textSizeGroup_, objectName);
    action->loadTexts(objectName);
    action->setText(textSize->propertyClass()->shortDescription());
    action->setCheckable(true);
    const QString current = textSize->valueText().isEmpty() ? textSize->propertyClass()->defaultValue()
                                                            : textSize->valueText();
    const bool blocked = action->blockSignals(true);
    action->setChecked(current == sizes.at(i));
    action->blockSignals(blocked);
    textSizeGroup_->addAction(action);
    all_.append(action);
  }

  // 18. Status bar.
  for (const char *name : {"ToggleTargetDeviceStatus", "ToggleBuildStatus", "ToggleInsertOverwriteStatus",
                           "ToggleReadOnlyStatus", "ToggleCaretPositionStatus", "ToggleTimeStatus",
                           "ToggleStatusBarSizeGrip", "ToggleStatusBar"})
    make(name, Toggle, nullptr);
  for (const char *name : {"CopyStatusBarMessage", "HideStatusBar", "ShowStatusBar"})
    make(name, Plain, nullptr);

  // 19. Bookmarks.
  const Entry bookmarks[] = {
    {"BookmarkDelete", "EditDelete"}, {"BookmarkGoTo", nullptr}, {"BookmarkEdit", nullptr},
    {"BookmarkToggle", Own}, {"BookmarkNext", "BookmarkNext"}, {"BookmarkPrev", "BookmarkPrev"},
    {"BookmarkFirst", nullptr}, {"BookmarkLast", nullptr}, {"BookmarkClearAll", "BookmarkClearAll"},
    {"BookmarkNextInDocument", "BookmarkNext"}, {"BookmarkPrevInDocument", "BookmarkPrev"},
    {"BookmarkFirstInDocument", nullptr}, {"BookmarkLastInDocument", nullptr},
    {"BookmarkClearAllInDocument", "BookmarkClearAll"}, {"BookmarkClear", nullptr},
  };
  for (const Entry &e : bookmarks)
    make(e.name, Plain, e.image);
  for (int n = 1; n <= 9; ++n)
    make(QStringLiteral("BookmarkSet%1").arg(n).toLatin1().constData(), Plain,
         QStringLiteral("Bookmark%1").arg(n).toLatin1().constData());
  for (int n = 1; n <= 9; ++n)
    make(QStringLiteral("BookmarkGoTo%1").arg(n).toLatin1().constData(), Plain,
         QStringLiteral("Bookmark%1").arg(n).toLatin1().constData());

  // 20. Text size and scripts.
  make("EditIncreaseTextSize", Plain, "EditIncreaseTextSize");
  make("EditDecreaseTextSize", Plain, "EditDecreaseTextSize");
  make("EditRestoreTextSize", Plain, nullptr);
  // Editor commands of the Edit menu that carry no image.
  make("EditSelectBlock", Plain, nullptr);
  make("EditIncreaseTabSize", Plain, nullptr);
  make("EditDecreaseTabSize", Plain, nullptr);
  make("ScriptRun", Plain, Own);
  make("JavaScriptStopScript", Plain, Own);

  // 21. Editors and windows.
  make("EditorNext", Plain, "EditorNext");
  make("EditorPrev", Plain, "EditorPrev");
  make("EditorNextTab", Plain, "EditorNext");
  make("EditorPrevTab", Plain, "EditorPrev");
  make("WindowSwitchPrev", Plain, nullptr);
  make("WindowCloseFocused", Deferred, "WindowCloseFocused");
  make("WindowCloseTab", Deferred, "WindowCloseFocused");
  make("WindowCloseAll", Deferred, Own);
  make("WindowCloseAllUnedited", Deferred, nullptr);
  for (const char *name : {"WindowCloseOtherWindows", "WindowCloseWindowsLeft", "WindowCloseWindowsRight",
                           "WindowSortAlphabetically", "WindowNext", "WindowPrev", "WindowResetLayout"})
    make(name, Plain, nullptr);

  // 22. Debugging.
  const Entry debugging[] = {
    {"DebugDownloadActive", "DebugStart"}, {"Debug.StartActive", "DebugStart"},
    {"DebugStepIntoActive", "Debug.StepInto"}, {"DebugResetActive", "DebugReset"},
    {"DebugAttachActive", "DebugAttach"}, {"DebugExecuteActive", "DebugExecute"},
    {"DebugVerifyActive", "DebugVerify"}, {"DebugStart", "DebugStart"}, {"DebugStepIntoSelected", "Debug.StepInto"},
    {"DebugReset", "DebugReset"}, {"DebugAttach", "DebugAttach"}, {"DebugExecute", "DebugExecute"},
    {"DebugVerify", "DebugVerify"}, {"Debug.Go", "Debug.Go"}, {"Debug.Continue", "Debug.Continue"},
    {"Debug.RunToMain", "Debug.StepOver"}, {"Debug.Restart", Own}, {"Debug.SwitchDebugMode", nullptr},
    {"Debug.Break", "Debug.Break"}, {"Debug.Stop", "Debug.Stop"}, {"Debug.StepInto", "Debug.StepInto"},
    {"Debug.StepOver", "Debug.StepOver"}, {"Debug.StepOut", Own},
  };
  for (const Entry &e : debugging)
    make(e.name, Plain, e.image);
  make("Debug.AutoStep", Toggle, Own);
  const Entry debugging2[] = {
    {"Debug.RunToCursor", Own}, {"Debug.ShowNextStatement", Own}, {"Debug.FrameUp", Own}, {"Debug.FrameDown", Own},
    {"DebugEditFileSearchPaths", nullptr}, {"DebugLoadSymbols", nullptr}, {"DebugUnLoadSymbols", nullptr},
    {"Debug.SetNextStatement", Own}, {"DebugAddToWatch", Own}, {"DebugDeleteWatch", "EditDelete"},
    {"DebugQuickWatch", Own}, {"DebugLocate", nullptr}, {"DebugLocateMemory", Own}, {"DebugSetToZero", Own},
    {"DebugSetToOne", Own}, {"DebugIncrement", Own}, {"DebugDecrement", Own}, {"DebugNegate", Own},
    {"DebugInvert", Own},
  };
  for (const Entry &e : debugging2)
    make(e.name, Plain, e.image);
  find(QStringLiteral("Debug.Go"))->setShiftClickAction(find(QStringLiteral("DebugResetActive")));
  for (const char *name : {"Debug.StepInto", "Debug.StepOver", "Debug.StepOut"})
    find(QString::fromLatin1(name))->setFocusDockOnActivate();

  // 23. Breakpoints.
  const Entry breakpoints[] = {
    {"BreakpointDelete", Own}, {"BreakpointDeleteAll", Own}, {"BreakpointDisableAll", "BreakpointDisableAll"},
    {"BreakpointEnableAll", "BreakpointEnableAll"}, {"BreakpointToggle", Own}, {"BreakpointToggleEnable", Own},
    {"BreakpointGoToNext", Own}, {"BreakpointGoToPrev", Own}, {"BreakpointNewSourceCodeBreakpoint", nullptr},
    {"BreakpointNewFunctionBreakpoint", nullptr}, {"BreakpointNewDataBreakpoint", nullptr},
    {"BreakpointNewGroup", Own}, {"BreakpointDeleteGroup", "EditDelete"},
    {"BreakpointDisableGroup", "BreakpointDisableAll"}, {"BreakpointEnableGroup", "BreakpointEnableAll"},
    {"SetExpressionBreakpoint", nullptr}, {"BreakpointProperties", "ViewProperties"},
  };
  for (const Entry &e : breakpoints)
    make(e.name, Plain, e.image);

  // 24. Source control; then the operations by code.
  const Entry sourceControl[] = {
    {"SourceControlConfigure", Own}, {"SourceControlRefresh", "ViewRefresh"}, {"SourceControlShowStatus", nullptr},
    {"SourceControlShowHistory", nullptr}, {"SourceControlCompare", Own}, {"SourceControlMerge", nullptr},
    {"SourceControlRepositoryExplorer", nullptr}, {"SourceControlShowLog", nullptr},
  };
  for (const Entry &e : sourceControl)
    make(e.name, Plain, e.image);
  for (int operation = 0; operation <= 8; ++operation) {
    const bool imaged = operation != 3 && operation != 4 && operation != 8;
    const QByteArray imageKey = (QStringLiteral("SourceControl") + QLatin1String(kOperationWords[operation])).toLatin1();
    for (int bits : {0, int(Recursive), int(Immediate), Immediate | Recursive}) {
      const int code = operation + bits;
      sourceControl_[size_t(code)] =
        make(sourceControlName(code).toLatin1().constData(), Plain, imaged ? imageKey.constData() : nullptr);
    }
    sourceControl_[size_t(operation)]->setShiftClickAction(sourceControl_[size_t(operation + Immediate)]);
    sourceControl_[size_t(operation + Recursive)]->setShiftClickAction(
      sourceControl_[size_t(operation + Immediate + Recursive)]);
  }

  // 25. Packages and the rest.
  const Entry packages[] = {
    {"InstallPackages", Own},      {"UpdatePackages", nullptr},   {"RemovePackages", Own},
    {"ReinstallPackages", nullptr}, {"ManagePackages", nullptr},  {"ManualInstallPackages", nullptr},
    {"ViewPackages", Own},          {"DownloadPackages", Own},    {"FileSelectInExplorer", Own},
    {"FileCopyFullPath", nullptr},  {"HideTolm", nullptr},
  };
  for (const Entry &e : packages)
    make(e.name, Plain, e.image);
}
