#include "TolmWindow.h"

#include "AboutDialog.h"
#include "Actions.h"
#include "EnvironmentPropertyValue.h"
#include "FluentRibbon.h"
#include "GUIBuilder.h"
#include "KeyboardMapDialog.h"
#include "PropertyAction.h"
#include "ProxyAction.h"
#include "SarnelArgParse.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "EnvironmentSettings.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmToolButton.h"
#include "WindowGroup.h"

#include <QApplication>
#include <QClipboard>
#include <QStyle>
#include <QToolButton>
#include <QEvent>
#include <QKeyEvent>
#include <QTime>
#include <QTimerEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
TolmWindow *theWindow = nullptr;
QList<TolmAction *> windowList;

EnvironmentPropertyValue *environmentOption(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))); }
} // namespace

const QList<TolmAction *> &TolmWindow::windowListActions() { return windowList; }

TolmWindow *TolmWindow::instance() { return theWindow; }

TolmWindow::TolmWindow(GUIBuilder *builder, const QString &templatesFile, QWidget *parent)
  : QMainWindow(parent), builder_(builder), templatesFile_(templatesFile), fileTypes_(this)
{
  theWindow = this;
  setObjectName(QStringLiteral("TolmWindow"));
  setWindowTitle(QString::fromUtf8(tolmName()));
  setDockNestingEnabled(true);
  // The central area: the ribbon (hidden unless its setting is on) above
  // the editing area.
  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("central-area"));
  auto *centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(2, 2, 2, 2);
  centralLayout->setSpacing(3);
  ribbon_ = new FluentRibbon(central, QStringLiteral("MainRibbon"));
  ribbon_->hide();
  centralLayout->addWidget(ribbon_, 0);
  auto *centre = new QWidget(central);
  centre->setObjectName(QStringLiteral("editor-area"));
  centre->setAutoFillBackground(true);
  centre->setBackgroundRole(QPalette::Dark);
  centralLayout->addWidget(centre, 100);
  setCentralWidget(central);
  auto *status = new TolmStatusBar(this, QStringLiteral("TolmStatusBar"));
  // Important messages stay up for the error display time-out.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *timeout = settings->option(QStringLiteral("Environment/Error Display Timeout")))
      status->setMinimumDisplayTime(timeout->intValue() * 1000);
  setStatusBar(status);
  statusBar()->showMessage(QStringLiteral("Ready"));
  resize(1280, 800);
  actions_ = new Actions(this, SarnelArgParse::crashTestEnabled());
  // Commands are carried out once their windows and engines are part of the
  // program: makeConnections enables the ones this window carries out.  The
  // setting commands work by themselves.
  for (TolmAction *action : actions_->all())
    if (!qobject_cast<PropertyAction *>(action))
      action->setEnabled(false);
  // The window list: one hidden toggle action per editor position.
  windowList.clear();
  for (int i = 1; i <= 20; ++i) {
    auto *entry = new TolmAction(this, QStringLiteral("(ShowWindow%1)").arg(i), true);
    entry->setVisible(false);
    entry->setIndex(i - 1);
    windowList.append(entry);
  }
  noOpenEditors_ = new TolmAction(this, QStringLiteral("WindowNoOpenEditors"));
  noOpenEditors_->setText(QStringLiteral("(No Open Editors)"));
  noOpenEditors_->setEnabled(false);
  noOpenEditors_->setVisible(false);
  // The status bar follows its setting.
  if (EnvironmentPropertyValue *shown = environmentOption("Environment/Status Bar")) {
    statusBar()->setVisible(shown->toBool());
    if (QAction *toggle = command("ToggleStatusBar")) {
      toggle->setCheckable(true);
      toggle->setChecked(shown->toBool());
    }
  }
  connect(this, &TolmWindow::message, this, &TolmWindow::showMessage);
  // The clock in the status bar, refreshed with the run indicator.
  clock_ = new QLabel(QStringLiteral("00:00"), status);
  clock_->setObjectName(QStringLiteral("clock-label"));
  clock_->setAlignment(Qt::AlignCenter);
  clock_->setFixedWidth(clock_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6);
  status->addPermanentWidget(clock_, 0);
  clockTimer_ = startTimer(333);
  guiUpdateTimer_.setSingleShot(true);
  connect(&guiUpdateTimer_, &QTimer::timeout, this, &TolmWindow::updateGUI);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  updateBrowseActions();
  qApp->installEventFilter(this);
}

TolmWindow::~TolmWindow()
{
  closing_ = true;
  qApp->removeEventFilter(this);
  if (settingConnection_)
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      settings->disconnectSettingChanged(settingConnection_);
  windowList.clear();
  if (theWindow == this)
    theWindow = nullptr;
}

void TolmWindow::loadGUIConfiguration()
{
  if (!builder_)
    return;
  builder_->populate(menuBar(), QStringLiteral("MainMenuBar"));
  if (!builder_->findDefinition(QStringLiteral("MainRibbon")).isNull()) {
    builder_->populate(ribbon_, QStringLiteral("MainRibbon"));
    ribbon_->addStretch();
  }
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *showRibbon =
    settings ? settings->option(QStringLiteral("Environment/General/Ribbon/Show")) : nullptr;
  ribbon_->setVisible(showRibbon && showRibbon->toBool());
  for (const QString &name : builder_->toolBarNames()) {
    auto *bar = new TolmToolBar(this, name);
    builder_->populate(bar, name);
    addToolBar(Qt::TopToolBarArea, bar);
    toolBars_.append(bar);
  }
}

void TolmWindow::makeConnections()
{
  auto connectCommand = [this](const char *name, auto slot) {
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))) {
      action->setEnabled(true);
      connect(action, &QAction::triggered, this, slot);
    }
  };
  // Refresh every state-dependent command.
  const int remembered = state_;
  state_ = NoState;
  setState(remembered == NoState ? Idle : remembered);
  connectCommand("FileExit", &TolmWindow::exit);
  connectCommand("HideTolm", &QWidget::showMinimized);
  connectCommand("ShowAllToolbars", &TolmWindow::showAllToolbars);
  connectCommand("HideAllToolbars", &TolmWindow::hideAllToolbars);
  connectCommand("ToggleStatusBar", &TolmWindow::toggleStatusBar);
  connectCommand("HideStatusBar", &TolmWindow::hideStatusBar);
  connectCommand("ShowStatusBar", &TolmWindow::showStatusBar);
  connectCommand("BrowserIncreaseTextSize", &TolmWindow::browseIncreaseTextSize);
  connectCommand("BrowserDecreaseTextSize", &TolmWindow::browseDecreaseTextSize);
  connectCommand("BrowserLargestTextSize", &TolmWindow::browseLargestTextSize);
  connectCommand("BrowserLargerTextSize", &TolmWindow::browseLargerTextSize);
  connectCommand("BrowserMediumTextSize", &TolmWindow::browseMediumTextSize);
  connectCommand("BrowserSmallerTextSize", &TolmWindow::browseSmallerTextSize);
  connectCommand("BrowserSmallestTextSize", &TolmWindow::browseSmallestTextSize);
  connectCommand("WindowReverseLayout", &TolmWindow::reverseLayout);
  connectCommand("CopyStatusBarMessage", &TolmWindow::copyStatusBarMessage);
  connectCommand("ToggleTargetDeviceStatus", &TolmWindow::toggleTargetDeviceStatusDisplay);
  connectCommand("ToggleBuildStatus", &TolmWindow::toggleBuildStatusDisplay);
  connectCommand("ToggleInsertOverwriteStatus", &TolmWindow::toggleInsertOverwriteStatusDisplay);
  connectCommand("ToggleReadOnlyStatus", &TolmWindow::toggleReadOnlyStatusDisplay);
  connectCommand("ToggleCaretPositionStatus", &TolmWindow::toggleCaretPositionStatusDisplay);
  connectCommand("ToggleTimeStatus", &TolmWindow::toggleTimeDisplay);
  connectCommand("ToggleStatusBarSizeGrip", &TolmWindow::toggleStatusBarSizeGrip);
  // Editing commands go to whichever widget has the focus (or the current
  // editor) through one forwarder each.
  static const char *const forwarded[][2] = {
{"DebugLocateMemory", "locateMemory()"},
{"FileSave", "save()"},
{"FileSaveAndClose", "saveAndClose()"},
{"FileSaveAs", "saveAs()"},
{"FileSaveCopyAs", "saveCopyAs()"},
{"EditCycleClipboardRing", "cycleClipboardRing()"},
{"EditSetArgument0", "setArgument0()"},
{"EditSetArgument1", "setArgument1()"},
{"EditSetArgument2", "setArgument2()"},
{"EditSetArgument3", "setArgument3()"},
{"EditSetArgument4", "setArgument4()"},
{"EditSetArgument5", "setArgument5()"},
{"EditSetArgument6", "setArgument6()"},
{"EditSetArgument7", "setArgument7()"},
{"EditSetArgument8", "setArgument8()"},
{"EditSetArgument9", "setArgument9()"},
{"EditCut", "cut()"},
{"EditCutAppend", "cutAppend()"},
{"EditCutLines", "cutLines()"},
{"EditCutLinesAppend", "cutLinesAppend()"},
{"EditCutMarked", "cutMarked()"},
{"EditCutMarkedAppend", "cutMarkedAppend()"},
{"EditCopy", "copy()"},
{"EditCopyAppend", "copyAppend()"},
{"EditCopyLines", "copyLines()"},
{"EditCopyLinesAppend", "copyLinesAppend()"},
{"EditCopyMarked", "copyMarked()"},
{"EditCopyMarkedAppend", "copyMarkedAppend()"},
{"ToolCheckSyntax", "checkSyntax()"},
{"ToolTidyDocument", "tidyDocument()"},
{"NewFileComparison", "toolDiffClicked()"},
{"CompareRedo", "recompare()"},
{"CompareSwapFiles", "swapFiles()"},
{"CompareNextDifference", "nextDifference()"},
{"ComparePreviousDifference", "prevDifference()"},
{"CompareSideBySide", "viewSideBySide()"},
{"CompareAboveAndBelow", "viewAboveAndBelow()"},
{"ViewRefresh", "refresh()"},
{"EditSwapAnchors", "swapAnchors()"},
{"EditScrollToTop", "scrollTop()"},
{"EditScrollToMiddle", "scrollMiddle()"},
{"EditScrollToBottom", "scrollBottom()"},
{"EditPaste", "paste()"},
{"EditPasteAsString", "pasteAsString()"},
{"EditPasteAsComment", "pasteAsComment()"},
{"EditPasteAsHTML", "pasteAsHTML()"},
{"EditPasteAll", "pasteAll()"},
{"EditDelete", "del()"},
{"EditDeleteWord", "deleteWord()"},
{"EditDeleteStartOfLine", "deleteStartOfLine()"},
{"EditDeleteEndOfLine", "deleteEndOfLine()"},
{"EditRemove", "remove()"},
{"EditRename", "rename()"},
{"EditInsertFile", "insertFile()"},
{"EditShowSuggestions", "showSuggestions()"},
{"EditUndo", "undo()"},
{"EditRedo", "redo()"},
{"EditUndoAll", "undoAll()"},
{"EditRedoAll", "redoAll()"},
{"EditSelectAll", "selectAll()"},
{"EditSelectWord", "selectWord()"},
{"EditIndent", "tab()"},
{"EditOutdent", "backtab()"},
{"EditColumnTidy", "columnTidy()"},
{"EditFormat", "sourceFormat()"},
{"EditDeleteTrailingWhitespace", "deleteTrailingWhitespace()"},
{"EditJoinLines", "joinLines()"},
{"EditJoinLinesWithoutSpace", "joinLinesWithoutSpace()"},
{"EditComment", "commentSelection()"},
{"EditUncomment", "uncommentSelection()"},
{"EditSortAscending", "sortAscending()"},
{"EditSortDescending", "sortDescending()"},
{"EditToggleVisibleWhitespace", "viewWhitespace()"},
{"EditDuplicateLine", "duplicateLine()"},
{"EditTransposeLines", "transposeLines()"},
{"EditTransposeWords", "transposeWords()"},
{"EditGoToLine", "gotoLine()"},
{"EditGoToDefinition", "goToDefinition()"},
{"EditGoToDeclaration", "goToDeclaration()"},
{"EditGoToHeader", "goToHeader()"},
{"EditGoToHeaderOpposite", "goToHeaderOpposite()"},
{"WindowMoveOpposite", "windowMoveOpposite()"},
{"EditMatchDelimiter", "matchDelimiter()"},
{"EditTabify", "tabify()"},
{"EditUntabify", "untabify()"},
{"EditAlignLeft", "alignLeft()"},
{"EditAlignRight", "alignRight()"},
{"EditCenter", "center()"},
{"EditConvertToHTML", "convertToHTML()"},
{"EditConvertToString", "convertToString()"},
{"EditUppercase", "uppercase()"},
{"EditLowercase", "lowercase()"},
{"EditSwitchcase", "switchcase()"},
{"EditCamelcase", "camelcase()"},
{"EditSplitcase", "splitcase()"},
{"EditFind", "find()"},
{"EditFindIncremental", "findIncremental()"},
{"EditFindMethod", "findMethod()"},
{"EditFindReferences", "findReferences()"},
{"EditFindInclude", "findInclude()"},
{"EditReplace", "replace()"},
{"EditReplaceNext", "replaceNext()"},
{"EditReplaceAll", "replaceAll()"},
{"EditFindNext", "findNext()"},
{"EditFindPrev", "findPrev()"},
{"EditFindNextSelected", "findNextSelected()"},
{"EditFindMarkAll", "markAllSelected()"},
{"EditFindNextFunction", "findNextFunction()"},
{"EditFindPrevFunction", "findPrevFunction()"},
{"HTMLBold", "bold()"},
{"HTMLItalic", "italic()"},
{"HTMLUnderline", "underline()"},
{"HTMLSuperscript", "superscript()"},
{"HTMLSubscript", "subscript()"},
{"HTMLNumberedList", "numberedList()"},
{"HTMLBulletList", "bulletList()"},
{"HTMLListItem", "listItem()"},
{"HTMLHorizontalLine", "horizontalLine()"},
{"HTMLHeading1", "heading1()"},
{"HTMLHeading2", "heading2()"},
{"HTMLHeading3", "heading3()"},
{"HTMLHeading4", "heading4()"},
{"HTMLHeading5", "heading5()"},
{"HTMLHeading6", "heading6()"},
{"EditToggleReadOnly", "toggleReadOnly()"},
{"DebugAddToWatch", "addToWatch()"},
{"DebugDeleteWatch", "deleteWatch()"},
{"DebugQuickWatch", "quickWatch()"},
{"DebugEditFileSearchPaths", "debugEditSearchPaths()"},
{"DebugLoadSymbols", "debugLoadSymbols()"},
{"DebugUnLoadSymbols", "debugUnLoadSymbols()"},
{"BookmarkToggle", "bookmarkToggle()"},
{"ProjectExplorerDelete", "del()"},
{"BreakpointToggle", "toggleBreakpoint()"},
{"BreakpointToggleEnable", "toggleBreakpointEnable()"},
{"BreakpointDelete", "deleteBreakpoint()"},
{"BreakpointNewSourceCodeBreakpoint", "newSourceCodeBreakpoint()"},
{"BreakpointNewFunctionBreakpoint", "newFunctionBreakpoint()"},
{"BreakpointNewDataBreakpoint", "newDataBreakpoint()"},
{"SetExpressionBreakpoint", "setExpressionBreakpoint()"},
{"DebugSetToZero", "dataSetToZero()"},
{"DebugSetToOne", "dataSetToOne()"},
{"DebugIncrement", "dataIncrement()"},
{"DebugDecrement", "dataDecrement()"},
{"DebugInvert", "dataInvert()"},
{"DebugNegate", "dataNegate()"},
{"ScriptRun", "runScript()"},
{"EditIncreaseTextSize", "increaseTextSize()"},
{"EditDecreaseTextSize", "decreaseTextSize()"},
{"EditRestoreTextSize", "restoreTextSize()"}
  };
  for (const auto &row : forwarded) {
    auto *action = qobject_cast<TolmAction *>(GUIBuilder::findObject(QString::fromLatin1(row[0])));
    if (!action || forwarders_.contains(action->objectName()))
      continue;
    auto *proxy = new ProxyAction(this, row[1]);
    // Enabled by the GUI refresh while a widget can take the command.
    forwarders_.insert(action->objectName(), proxy);
    connect(action, &TolmAction::activated, proxy, &ProxyAction::activated);
  }
  if (QAction *full = command("ViewFullScreen")) {
    full->setEnabled(true);
    connect(full, &QAction::toggled, this, &TolmWindow::viewFullScreenToggled);
  }
  connectCommand("RestoreDefaultWindowSettings", &TolmWindow::restoreDefaultWindowSettingsClicked);
  connectCommand("RestoreDefaultEnvironmentSettings", &TolmWindow::restoreDefaultEnvironmentSettingsClicked);
  connectCommand("HelpKeyboardMap", &TolmWindow::keyboardMapClicked);
  connectCommand("HelpAbout", &TolmWindow::helpAboutClicked);
  if (SarnelArgParse::crashTestEnabled())
    connectCommand("CrashTest", &TolmWindow::crashTestClicked);
}

void TolmWindow::requestRestart() { restartRequested_ = true; }

void TolmWindow::restart()
{
  requestRestart();
  close();
}

bool TolmWindow::okToClose(const QString &) { return true; }

namespace {

bool confirmRestore(QWidget *parent, const QString &heading, const QString &what)
{
  const QString text = QStringLiteral("<p>All %1 will be reset to their default value.</p><p>This operation cannot be "
                                      "undone, are you certain you want to continue?</p>")
                         .arg(what);
  // Yes, and No as the default and Escape button.
  return TolmMessageBox::run(TolmMessageBox::Warning, parent, QString::fromUtf8(tolmName()), heading, text,
                             TolmMessageBox::Yes, TolmMessageBox::No | TolmMessageBox::DefaultButton | TolmMessageBox::EscapeButton) ==
         TolmMessageBox::Yes;
}

void informRestart(QWidget *parent)
{
  const QString name = QString::fromUtf8(tolmName());
  TolmMessageBox::run(TolmMessageBox::Warning, parent, name, QStringLiteral("Restarting ") + name,
                      name + QStringLiteral(" will now restart"), TolmMessageBox::Ok);
}

} // namespace

void TolmWindow::restoreDefaultWindowSettingsClicked()
{
  const QString heading = QStringLiteral("Restoring Default Window Settings");
  if (!confirmRestore(this, heading, QStringLiteral("window settings")) || !okToClose(heading))
    return;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    for (const char *pattern : {"Environment/Main Window/*", "Environment/HUD *", "Environment/*/Perspectives/*"})
      settings->removeSettings(QString::fromLatin1(pattern));
    settings->invalidateCachedValues();
    settings->saveSettings();
  }
  informRestart(this);
  restart();
}

void TolmWindow::restoreDefaultEnvironmentSettingsClicked()
{
  const QString heading = QStringLiteral("Restoring Default Environment Options");
  if (!confirmRestore(this, heading, QStringLiteral("environment options")) || !okToClose(heading))
    return;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settings->restoreDefaults();
  informRestart(this);
  restart();
}

void TolmWindow::displayError(const QString &text)
{
  // The status bar carries errors when it is shown and the setting says so;
  // otherwise a message box does.
  EnvironmentPropertyValue *mode = environmentOption("Environment/Error Display Mode");
  if (statusBar()->isVisible() && mode && mode->intValue() != 0) {
    QString line = text;
    line.replace(QStringLiteral("<p>"), QStringLiteral(" "));
    showError(line);
    return;
  }
  TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()), QStringLiteral("Error reported"),
                      text, TolmMessageBox::Ok);
}

void TolmWindow::showMessage(const QString &text)
{
  auto *status = static_cast<TolmStatusBar *>(statusBar());
  if (text.isEmpty())
    status->removeMessage();
  status->showMessage(text);
}

void TolmWindow::showError(const QString &text) { static_cast<TolmStatusBar *>(statusBar())->error(text); }

void TolmWindow::showWarning(const QString &text) { static_cast<TolmStatusBar *>(statusBar())->warning(text); }

void TolmWindow::showNote(const QString &text) { statusBar()->showMessage(text); }

void TolmWindow::setState(int state)
{
  state_ = state;
  const bool solution = state != Building && isSolutionLoaded();
  updateDebugActions();
  if (QAction *cancel = command("BuildCancelBuild"))
    cancel->setEnabled(state == Building && isSolutionLoaded());
  static const char *const withSolution[] = {
    "ViewProjectDependencies", "ViewProjectConfigurations", "ViewBatchBuildConfigurations",
    // The build commands, in their order in the command table.
    "BuildBuildSolution", "BuildRebuildSolution", "BuildCleanSolution", "BuildBatchBuildSolution",
    "BuildBatchRebuildSolution", "BuildBatchCleanSolution", "ExportBatchBuildSolution", "BuildBuildProject",
    "BuildRebuildProject", "BuildCleanProject", "BuildBatchBuildProject", "BuildBatchRebuildProject",
    "BuildBatchCleanProject", "ExportBatchBuildProject", "BackgroundBuildBuildProject", "BuildCompile", "BuildLink",
    "BuildBuildSelection", "BuildRebuildSelection", "BuildCleanSelection", "ExportBuildSelection",
    "BatchBuildBuildSelection", "BatchBuildRebuildSelection", "BatchBuildCleanSelection", "BatchExportBuildSelection",
    "BuildBuildSelectionOnly", "BuildRebuildSelectionOnly", "BuildCleanSelectionOnly", "ExportBuildSelectionOnly",
    // Breakpoints.
    "BreakpointDelete", "BreakpointDeleteAll", "BreakpointDisableAll", "BreakpointEnableAll", "BreakpointToggle",
    "BreakpointToggleEnable", "BreakpointGoToNext", "BreakpointGoToPrev", "BreakpointNewGroup",
    "BreakpointDisableGroup", "BreakpointEnableGroup", "SetExpressionBreakpoint"};
  for (const char *name : withSolution)
    if (QAction *action = command(name))
      action->setEnabled(QByteArray(name).startsWith("Breakpoint") || QByteArray(name) == "SetExpressionBreakpoint"
                           ? isSolutionLoaded()
                           : solution);
  for (const char *name : {"BreakpointNewSourceCodeBreakpoint", "BreakpointNewFunctionBreakpoint",
                           "BreakpointNewDataBreakpoint"})
    if (QAction *action = command(name))
      action->setEnabled(isSolutionLoaded() && isTargetConnected());
  if (state != Stopped)
    callFrame_ = -1;
  updateGUI();
}

void TolmWindow::updateDebugActions()
{
  const bool stopped = state_ == Stopped;
  const bool running = state_ == Running;
  const bool free = !autoStepping_;
  const int frames = stopped ? frameCount() : 0;
  const int selected = stopped ? callFrame_ : 0;
  const bool connected = isTargetConnected() || hasTargetConnection();
  const bool idleWithSolution = isSolutionLoaded() && state_ == Idle;
  const bool canStart = idleWithSolution && connected && targetCanLoad() && targetCanDebug();
  const bool canExecute = idleWithSolution && connected && targetCanLoad() && targetCanExecute();
  const bool canVerify = idleWithSolution && connected && targetCanVerify();
  const bool canAttach = idleWithSolution && connected && targetAvailable();
  const bool activeOK = isActiveProjectDebuggable();
  const bool selectedOK = isSelectionDebuggable();
  const struct
  {
    const char *name;
    bool enabled;
  } rules[] = {
    {"BuildAndDebug", canStart && activeOK},
    {"BuildAndRun", canExecute && activeOK},
    {"DebugDownloadActive", canExecute && activeOK},
    {"DebugExecuteActive", canExecute && activeOK},
    {"Debug.StartActive", canStart && activeOK},
    {"DebugStepIntoActive", canStart && activeOK},
    {"DebugResetActive", canStart && activeOK},
    {"DebugAttachActive", canAttach && activeOK},
    {"DebugVerifyActive", canVerify && activeOK},
    {"DebugStart", canStart && selectedOK},
    {"DebugStepIntoSelected", canStart && selectedOK},
    {"DebugReset", canStart && selectedOK},
    {"DebugAttach", canAttach && selectedOK},
    {"DebugExecute", canExecute && selectedOK},
    {"DebugVerify", canVerify && selectedOK},
    {"Debug.Go", canStart || (stopped && free)},
    {"Debug.Stop", running || stopped},
    {"Debug.Break", running || (stopped && autoStepping_)},
    {"Debug.AutoStep", stopped},
    {"Debug.Continue", stopped && free},
    {"Debug.SwitchDebugMode", stopped && free},
    {"Debug.RunToCursor", stopped && free},
    {"Debug.SetNextStatement", stopped && free},
    {"Debug.StepInto", canStart || (stopped && frames > 0 && free)},
    {"Debug.StepOver", canStart || (stopped && frames > 0 && free)},
    {"Debug.StepOut", stopped && frames > 1 && free},
    {"Debug.ShowNextStatement", stopped && frames > 0 && free},
    {"Debug.FrameUp", stopped && selected != -1 && selected + 1 < frames && free},
    {"Debug.FrameDown", stopped && selected != -1 && selected > 0 && free},
    {"Debug.Restart", (running || stopped) && targetCanRestart()},
    {"DebugLoadSymbols", (running || stopped) && free},
    {"DebugUnLoadSymbols", (running || stopped) && free},
    {"DebugLocate", (running || stopped) && free},
    {"DebugQuickWatch", (running || stopped) && free},
    {"DebugLocateMemory", isTargetConnected() && targetCanAccessMemory(0, 0)},
  };
  for (const auto &rule : rules)
    if (QAction *action = command(rule.name))
      action->setEnabled(rule.enabled);
}

void TolmWindow::updateGUI() {}

void TolmWindow::exit() { close(); }

void TolmWindow::showAllToolbars()
{
  for (TolmToolBar *bar : toolBars_)
    bar->show();
}

void TolmWindow::hideAllToolbars()
{
  for (TolmToolBar *bar : toolBars_)
    bar->hide();
}

void TolmWindow::viewFullScreenToggled(bool on)
{
  if (QAction *full = command("ViewFullScreen")) {
    const bool blocked = full->blockSignals(true);
    full->setChecked(on);
    full->blockSignals(blocked);
  }
  delete exitFullScreen_;
  exitFullScreen_ = nullptr;
  if (on) {
    exitFullScreen_ = menuBar()->addAction(QStringLiteral("Exit Full Screen"));
    exitFullScreen_->setObjectName(QStringLiteral("exit-full-screen"));
    connect(exitFullScreen_, &QAction::triggered, this, &TolmWindow::exitFullScreenMode);
    statusBar()->hide();
    showFullScreen();
  } else {
    EnvironmentPropertyValue *shown = environmentOption("Environment/Status Bar");
    if (shown && shown->toBool())
      statusBar()->show();
    showNormal();
  }
}

void TolmWindow::exitFullScreenMode() { viewFullScreenToggled(false); }

namespace {
void setOption(const char *key, bool value)
{
  if (EnvironmentPropertyValue *option = environmentOption(key))
    option->setValue(value);
}

void negateOption(const char *key)
{
  if (EnvironmentPropertyValue *option = environmentOption(key))
    option->setValue(!option->toBool());
}

void setTextSize(int size)
{
  if (EnvironmentPropertyValue *option = environmentOption("Environment/Browser/Text Size"))
    option->setValue(size);
}

int textSize()
{
  EnvironmentPropertyValue *option = environmentOption("Environment/Browser/Text Size");
  return option ? option->intValue() : 0;
}
} // namespace

void TolmWindow::toggleTargetDeviceStatusDisplay() { negateOption("Environment/General/Status Bar/Show Target"); }
void TolmWindow::toggleBuildStatusDisplay() { negateOption("Environment/General/Status Bar/Show Build Status"); }
void TolmWindow::toggleInsertOverwriteStatusDisplay() { negateOption("Environment/General/Status Bar/Show Insert Mode"); }
void TolmWindow::toggleReadOnlyStatusDisplay() { negateOption("Environment/General/Status Bar/Show Read Only"); }
void TolmWindow::toggleCaretPositionStatusDisplay() { negateOption("Environment/General/Status Bar/Show Caret Pos"); }
void TolmWindow::toggleTimeDisplay() { negateOption("Environment/General/Status Bar/Show Time"); }
void TolmWindow::toggleStatusBarSizeGrip() { negateOption("Environment/General/Status Bar/Show Size Grip"); }

void TolmWindow::copyStatusBarMessage()
{
  QApplication::clipboard()->setText(static_cast<TolmStatusBar *>(statusBar())->currentMessage());
}

void TolmWindow::showStopButton()
{
  cancelRequested_ = false;
  removeStopButton();
  cancelRequested_ = false;
  stopButton_ = new QToolButton;
  stopButton_->setObjectName(QStringLiteral("stop-button"));
  stopButton_->setText(QStringLiteral("Stop"));
  stopButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  // Permanent, so that the progress messages of the operation do not hide it.
  statusBar()->addPermanentWidget(stopButton_, 0);
  connect(stopButton_, &QToolButton::clicked, this, &TolmWindow::cancelOperation);
}

void TolmWindow::removeStopButton()
{
  cancelRequested_ = false;
  delete stopButton_;
  stopButton_ = nullptr;
}

void TolmWindow::cancelOperation() { cancelRequested_ = true; }

void TolmWindow::toggleRibbon() { negateOption("Environment/General/Ribbon/Show"); }
void TolmWindow::toggleStatusBar() { negateOption("Environment/Status Bar"); }
void TolmWindow::hideStatusBar() { setOption("Environment/Status Bar", false); }
void TolmWindow::showStatusBar() { setOption("Environment/Status Bar", true); }
void TolmWindow::browseIncreaseTextSize() { setTextSize((textSize() + 1) % 5); }
void TolmWindow::browseDecreaseTextSize() { setTextSize((textSize() + 4) % 5); }
void TolmWindow::setWebBrowserTextSize(int size) { setTextSize(size); }
void TolmWindow::browseLargestTextSize() { setTextSize(4); }
void TolmWindow::browseLargerTextSize() { setTextSize(3); }
void TolmWindow::browseMediumTextSize() { setTextSize(2); }
void TolmWindow::browseSmallerTextSize() { setTextSize(1); }
void TolmWindow::browseSmallestTextSize() { setTextSize(0); }
void TolmWindow::emit_invalidateDisplayWindows() { emit invalidateDisplayWindows(); }
void TolmWindow::emit_invalidateMemoryWindows() { emit invalidateMemoryWindows(); }

void TolmWindow::settingChanged(const QString &key)
{
  if (key == QLatin1String("Environment/Status Bar")) {
    EnvironmentPropertyValue *shown = environmentOption("Environment/Status Bar");
    const bool on = shown && shown->toBool();
    if (!isFullScreen())
      statusBar()->setVisible(on);
    if (QAction *toggle = command("ToggleStatusBar"))
      toggle->setChecked(on);
  } else if (key == QLatin1String("Environment/General/Status Bar/Show Size Grip")) {
    EnvironmentPropertyValue *grip = environmentOption("Environment/General/Status Bar/Show Size Grip");
    statusBar()->setSizeGripEnabled(grip && grip->toBool());
  } else if (key == QLatin1String("Environment/General/Ribbon/Show")) {
    EnvironmentPropertyValue *shown = environmentOption("Environment/General/Ribbon/Show");
    ribbon_->setVisible(shown && shown->toBool());
  }
}

bool TolmWindow::eventFilter(QObject *watched, QEvent *event)
{
  if (closing_)
    return QMainWindow::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::Shortcut)
    if (auto *status = qobject_cast<TolmStatusBar *>(statusBar()))
      status->clearMessage();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto *key = static_cast<QKeyEvent *>(event);
    const bool press = type == QEvent::KeyPress;
    if (key->key() == Qt::Key_Control)
      quickOpen_ = press;
    // The modifier of the next-editor shortcut, Alt before Control before Meta.
    if (QAction *next = command("EditorNext")) {
      const QKeyCombination first = next->shortcut().isEmpty() ? QKeyCombination() : next->shortcut()[0];
      const Qt::KeyboardModifiers held = first.keyboardModifiers();
      const struct
      {
        int key;
        Qt::KeyboardModifier modifier;
      } order[] = {{Qt::Key_Alt, Qt::AltModifier}, {Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Meta, Qt::MetaModifier}};
      for (const auto &entry : order)
        if (key->key() == entry.key && (held & entry.modifier)) {
          cycling_ = press;
          break;
        }
    }
    // The numeric keypad as line cut and copy keys.
    EnvironmentPropertyValue *keypad = environmentOption("Text Editor/Numeric Keypad Enabled");
    if (press && keypad && keypad->toBool() && (key->modifiers() & Qt::KeypadModifier)) {
      const bool shift = key->modifiers() & Qt::ShiftModifier;
      const char *name = nullptr;
      if (key->key() == Qt::Key_Minus)
        name = shift ? "EditCutLinesAppend" : "EditCutLines";
      else if (key->key() == Qt::Key_Plus)
        name = shift ? "EditCopyLinesAppend" : "EditCopyLines";
      if (name) {
        if (QAction *action = command(name))
          action->trigger();
        return true;
      }
    }
  }
  // Focus moving to a widget refreshes the commands shortly after.
  if (type == QEvent::FocusIn && !QApplication::activePopupWidget() && watched != centralWidget() &&
      watched->isWidgetType())
    guiUpdateTimer_.start(200);
  return QMainWindow::eventFilter(watched, event);
}

void TolmWindow::setBrowseHistory(const QStringList &back, const QStringList &forward)
{
  backList_ = back;
  forwardList_ = forward;
  updateBrowseActions();
}

void TolmWindow::updateBrowseActions()
{
  if (QAction *forward = command("Browser.Forward"))
    forward->setEnabled(!forwardList_.isEmpty());
  if (QAction *back = command("Browser.Back"))
    back->setEnabled(!backList_.isEmpty());
}

void TolmWindow::reverseLayout()
{
  // Each dock window outside the editor groups moves to the group named
  // with Left and Right exchanged, keeping whether it was shown; each
  // group then shows the window it showed before.
  QList<QWidget *> current;
  QList<QWidget *> shown;
  const QList<TolmDockWindow *> docks = findChildren<TolmDockWindow *>();
  for (TolmDockWindow *dock : docks)
    if (WindowGroup *group = WindowGroup::groupOf(dock)) {
      if (group->currentWindow() == dock)
        current.append(dock);
      if (group->shownWindows().contains(dock))
        shown.append(dock);
    }
  for (TolmDockWindow *dock : docks) {
    WindowGroup *group = WindowGroup::groupOf(dock);
    if (!group || group->objectName().contains(QLatin1String("Edit")))
      continue;
    QString mirrored = group->objectName();
    if (mirrored.contains(QLatin1String("Left")))
      mirrored.replace(QLatin1String("Left"), QLatin1String("Right"));
    else if (mirrored.contains(QLatin1String("Right")))
      mirrored.replace(QLatin1String("Right"), QLatin1String("Left"));
    else
      continue;
    for (WindowGroup *target : WindowGroup::allGroups())
      if (target->objectName() == mirrored)
        target->addWindow(dock, shown.contains(dock) ? WindowGroup::Shown : WindowGroup::Hidden);
  }
  for (QWidget *window : current)
    if (WindowGroup *group = WindowGroup::groupOf(window))
      group->setWindowState(window, WindowGroup::Current);
}

void TolmWindow::webClearHistory()
{
  backList_.clear();
  forwardList_.clear();
  currentUrl_.clear();
  updateBrowseActions();
}

void TolmWindow::timerEvent(QTimerEvent *event)
{
  if (event->timerId() != clockTimer_) {
    QMainWindow::timerEvent(event);
    return;
  }
  clock_->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
}

void TolmWindow::registerDockWindow(const QString &name, TolmDockWindow *window) { named_.insert(name, window); }

void TolmWindow::hideWindow(TolmDockWindow *window)
{
  if (window)
    window->hide();
}

void TolmWindow::handleMessage(const QString &message)
{
  lastMessage_ = message;
  if (isMinimized())
    showNormal();
  raise();
  activateWindow();
  if (!message.isEmpty())
    showMessage(QStringLiteral("Opening %1").arg(message));
  emit messageHandled(message);
}

void TolmWindow::keyboardMapClicked()
{
  auto *dialog = new KeyboardMapDialog(this, actions_);
  dialog->exec();
  delete dialog;
}

// A write to an address no program maps, for trying the crash handler.
void TolmWindow::crashTestClicked()
{
  int *volatile address = reinterpret_cast<int *>(uintptr_t(16));
  *address = 1;
}

void TolmWindow::helpAboutClicked()
{
  AboutDialog dialog(this);
  dialog.exec();
}
