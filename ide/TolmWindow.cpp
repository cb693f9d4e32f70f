#include "TolmWindow.h"

#include "ElfDwarfLoadFileFactory.h"
#include "ARMElfDwarfFiles.h"
#include "ElfDisassemblyCodeEdit.h"
#include "ElfDwarfScriptObjects.h"
#include "DisassemblyWindow.h"
#include "DiagnosticPopup.h"
#include "PaintHelpers.h"
#include "TolmLabel.h"
#include "TolmDebugSession.h"
#include "DebugScriptObjectClass.h"

#include "AboutDialog.h"
#include "Actions.h"
#include "EnvironmentPropertyValue.h"
#include "FluentRibbon.h"
#include "CodeEditCommands.h"
#include "CodeEditDocument.h"
#include "GUIBuilder.h"
#include "EnvironmentOptionsDialog.h"
#include "FindFilesDialog.h"
#include "FindWindow.h"
#include "KeyboardMapDialog.h"
#include "PropertyAction.h"
#include "ProxyAction.h"
#include "STAPLScriptFileType.h"
#include "STAPLScripts.h"
#include "SarnelArgParse.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "EnvironmentSettings.h"
#include "TolmMessageBox.h"
#include "TolmStatusBar.h"
#include "TolmPopupMenu.h"
#include "TargetWindow.h"
#include "TolmToolButton.h"
#include "WindowGroup.h"
#include "WindowsWindow.h"
#include "EditorFields.h"
#include "TolmCodeEdit.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "HUD.h"
#include "BinaryFileESClass.h"
#include "BuildESClass.h"
#include "BuiltinScript.h"
#include "ESContext.h"
#include "ESNativeGlobal.h"
#include "HostPlatform.h"
#include "MVSysESClass.h"
#include "TolmScriptObject.h"
#include "TolmScriptSystem.h"
#include "IdeFileTypes.h"
#include "JavaScriptFileType.h"
#include "PackageSystem.h"
#include "ScriptApproveAll.h"
#include "GenericLibraryApproval.h"
#include "PropertyClass.h"
#include "SystemMacros.h"
#include "SourceCodeControlSystem.h"
#include "TolmSplitter.h"
#include "HException.h"
#include "HistoryManager.h"
#include "OutputWindow.h"
#include "WorkspaceLinks.h"
#include "WorkspaceWindows.h"
#include "Waypoints.h"

#include <QCloseEvent>
#include <QPointer>
#include <QDialog>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QShowEvent>

#include <QApplication>
#include <QClipboard>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <QEvent>
#include <QKeyEvent>
#include <QTime>
#include <QTimerEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <cctype>
#include <QVBoxLayout>

namespace {

// The data views' shared fixed-pitch font: the user's "Application
// Monospace Font", read when the window is made and each time it changes.
void applyMonospaceFontSetting()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
    settings ? settings->option(QStringLiteral("Environment/Application Monospace Font")) : nullptr;
  QFont font;
  if (value && !value->valueText().isEmpty() && font.fromString(value->valueText()))
    setFixedPitchFont(font);
}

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
  : QMainWindow(parent), builder_(builder), templatesFile_(templatesFile), fileTypes_(this),
    tolmScript_(std::make_unique<TolmScriptObject>()), builtinScript_(std::make_unique<BuiltinScript>()),
    mvsysScript_(std::make_unique<MVSysESClass>()), binaryFileScript_(std::make_unique<BinaryFileESClass>()),
    elfDwarfScript_(std::make_unique<ElfDwarfScriptObjects>()),
    buildScript_(std::make_unique<BuildESClass>()), consoleApproval_(std::make_unique<ScriptApproveAll>())
{
  // The consoles and the user's own script files may change files and run
  // programs; scripts of solutions go through their own approval.
  mvsysScript_->setApprovalHook(consoleApproval_.get());
  // A generic debug library from outside the trusted directories is loaded
  // only when the user says so.
  installGenericLibraryApproval(this);
  TolmDockWindow::showProgress(QStringLiteral("Creating Script System..."));
  scriptSystem_ = new TolmScriptSystem(this, this);
  scriptSystem_->setInstallDirectory(installDirectory());
  scriptSystem_->setContextInitialiser([this](ESContext *context) { initialiseScriptContext(context); });
  IdeFileTypes::registerAll(this, fileTypes_);
  IdeFileTypes::installIconSource(&fileTypes_);
  // ELF listings read their file from the shared files, with the active
  // project's loading choices; a listing outliving its window reads alone.
  {
    QPointer<TolmWindow> self(this);
    ElfDisassemblyCodeEdit::setFileSource(
      [self](const QString &path) -> ElfDwarfFile * {
        if (!self || self->isClosing())
          return nullptr;
        return self->debugFields()->openProjectElf(Path(path), self->activeProject(), self->buildConfiguration());
      },
      [self](ElfDwarfFile *file) {
        if (self && self->debug_)
          self->debug_->files->close(file);
      });
  }
  stapl_ = std::make_unique<STAPLScriptRunner>(this);
  // The workspace windows' links: their own filter keeps downloaded content
  // to web pages; what passes it is the user's own or a plain web page.
  WorkspaceLinks::setDispatcher([this](const QString &link) { followInternalLink(link); });
  // Scripts play on the JTAG chain of the connected target.
  stapl_->setTargetProvider([this] { return isTargetConnected() ? targetInterface() : nullptr; });
  for (const QString &extension : STAPLScriptFileType::extensions())
    fileTypes_.registerFileType(extension, new STAPLScriptFileTypeEntry(stapl_.get(), this));
  theWindow = this;
  applyMonospaceFontSetting();
  setObjectName(QStringLiteral("Main Window"));
  setWindowTitle(QString::fromUtf8(tolmName()));
  setDockNestingEnabled(true);
  // Files dropped on the window open in editors.
  setAcceptDrops(true);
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
  // The ten dock sites in nested splitters around the editing area; each
  // splitter and group shows itself once it holds a window.
  WindowGroup::setMainWindow(this);
  WindowGroup::setPerspectiveNames(perspectiveNames());
  auto splitter = [](const QList<float> &proportions, Qt::Orientation orientation, QWidget *parent, const char *name) {
    auto *s = new TolmSplitter(proportions, orientation, parent, QString::fromLatin1(name));
    s->hide();
    return s;
  };
  TolmSplitter *mainSplitter = splitter({0.2f, 0.6f, 0.2f}, Qt::Horizontal, central, "Main Splitter");
  centralLayout->addWidget(mainSplitter, 100);
  TolmSplitter *left = splitter({0.33f, 0.33f, 0.33f}, Qt::Vertical, mainSplitter, "Left Splitter");
  TolmSplitter *middle = splitter({0.8f, 0.2f}, Qt::Vertical, mainSplitter, "Central Splitter");
  TolmSplitter *right = splitter({0.33f, 0.33f, 0.33f}, Qt::Vertical, mainSplitter, "Right Splitter");
  TolmSplitter *edit = splitter({0.5f, 0.5f}, Qt::Horizontal, middle, "Edit Splitter");
  TolmSplitter *bottom = splitter({0.5f, 0.5f}, Qt::Horizontal, middle, "Bottom Splitter");
  // The Standard perspective shows the Project Explorer, the Targets window
  // and the Properties window on the right and nothing on the left: the
  // right column gets the room the explorer's names beside their Code and
  // Data columns need, and the property grid the most of its height (the
  // Targets window lists a few targets).
  mainSplitter->setDefaultProportions(QStringLiteral("Standard"), {0.2f, 0.6f, 0.28f});
  right->setDefaultProportions(QStringLiteral("Standard"), {0.3f, 0.2f, 0.5f});
  for (TolmSplitter *s : {left, middle, right})
    mainSplitter->addWidget(s);
  middle->addWidget(edit);
  middle->addWidget(bottom);
  const struct
  {
    TolmSplitter *splitter;
    const char *name;
    const char *caption;
  } sites[] = {{left, "DockLeftTop", "Left Top"},         {left, "DockLeftMiddle", "Left Middle"},
               {left, "DockLeftBottom", "Left Bottom"},   {edit, "DockEditLeft", "Edit Left"},
               {edit, "DockEditRight", "Edit Right"},     {bottom, "DockBottom", "Bottom Left"},
               {bottom, "DockBottomRight", "Bottom Right"}, {right, "DockRightTop", "Right Top"},
               {right, "DockRightMiddle", "Right Middle"}, {right, "DockRightBottom", "Right Bottom"}};
  for (const auto &site : sites) {
    auto *group = new WindowGroup(site.splitter, QString::fromLatin1(site.name), QString::fromLatin1(site.caption));
    // A site keeps the size its splitters give it whichever of its windows
    // is current: the splitters do not read the shown window's wishes (a
    // switch to a window that wanted more room than the site had moved the
    // splitters on every tab switch).  The heading stays reachable.
    group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    group->setMinimumSize(48, 48);
    site.splitter->addWidget(group);
    group->hide();
    sites_.insert(group->objectName(), group);
  }
  setCentralWidget(central);
  auto *status = new TolmStatusBar(this, QStringLiteral("TolmStatusBar"));
  setStatusBar(status);
  connect(status, &TolmStatusBar::contextMenuRequested, this, &TolmWindow::showStatusBarMenu);
  // Important messages stay up for the error display time-out.
  applyErrorDisplayTimeout();
  statusBar()->showMessage(QStringLiteral("Ready"));
  resize(1280, 800);
  actions_ = new Actions(this, SarnelArgParse::crashTestEnabled());
  // Commands are carried out once their windows and engines are part of the
  // program: makeConnections enables the ones this window carries out.  The
  // setting commands work by themselves.
  for (TolmAction *action : actions_->all()) {
    if (!qobject_cast<PropertyAction *>(action))
      action->setEnabled(false);
    // A command's key works anywhere in the window, also for a command that
    // no menu shows (Insert Hard Tab's Ctrl+Q, Tab).
    addAction(action);
  }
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
  // The permanent items of the status bar, each shown by its setting.
  const struct
  {
    const char *name;
    const char *object;
    const char *text;
    const char *tip;
  } items[] = {{"Show Target", "target-status-label", "Disconnected", "The target connection"},
               {"Show Build Status", "build-status-label", "Built OK", "The last build's result"},
               {"Show Insert Mode", "insert-mode-label", "INS", "Insert or overwrite mode of the editor"},
               {"Show Read Only", "read-only-label", "R/W", "Whether the document may be changed"},
               {"Show Caret Pos", "caret-position-label", "Ln 1 Col 1", "Where the caret is in the document"}};
  for (const auto &item : items) {
    // The build indicator shows its counts in three text and icon cells.
    QLabel *label = QByteArray(item.name) == "Show Build Status" ? newBuildIndicator(status)
                                                                 : new QLabel(QString::fromLatin1(item.text), status);
    label->setObjectName(QString::fromLatin1(item.object));
    label->setToolTip(QString::fromLatin1(item.tip));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 16);
    // The caret's and the insert mode's texts sized their fields; until an
    // editor has a caret they are empty.
    if (QByteArray(item.name) == "Show Caret Pos" || QByteArray(item.name) == "Show Insert Mode")
      label->clear();
    status->addPermanentWidget(label, 0);
    statusItems_.insert(QString::fromLatin1(item.name), label);
  }
  // The editor field after the target's: the current editor's title and
  // icon, "(No editor)" without one; it is kept hidden.
  auto *editorField = new TextIconLabel(status, QStringLiteral("editor-status-label"));
  editorField->setText(0, QStringLiteral("(No editor)"));
  status->insertPermanentWidget(1, editorField, 0);
  editorField->hide();
  // The clock in the status bar, refreshed with the run indicator.
  clock_ = new QLabel(QStringLiteral("00:00"), status);
  clock_->setObjectName(QStringLiteral("clock-label"));
  clock_->setAlignment(Qt::AlignCenter);
  clock_->setFixedWidth(clock_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6);
  status->addPermanentWidget(clock_, 0);
  statusItems_.insert(QStringLiteral("Show Time"), clock_);
  clearBuildIndicator();
  clockTimer_ = startTimer(333);
  guiUpdateTimer_.setSingleShot(true);
  connect(&guiUpdateTimer_, &QTimer::timeout, this, &TolmWindow::updateGUI);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  updateBrowseActions();
  editorFields(); // the editors' lists and where located places open
  applySyncEditor();
  applyBuildProgressDisplay();
  applyToolChainRoot();
  qApp->installEventFilter(this);
}

TolmWindow::~TolmWindow()
{
  closing_ = true;
  WorkspaceLinks::setDispatcher(nullptr);
  IdeFileTypes::removeIconSource(&fileTypes_);
  removeGenericLibraryApproval();
  qApp->removeEventFilter(this);
  deleteDebugFields();
  if (settingConnection_)
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      settings->disconnectSettingChanged(settingConnection_);
  windowList.clear();
  if (editorFields_) {
    disconnect(editorFields_->focusConnection);
    // The editors (closed ones too) go with the window's children, after
    // this part of it: none may call back into it then.
    for (TolmCodeEdit *code : findChildren<TolmCodeEdit *>()) {
      disconnect(code->document(), nullptr, this, nullptr);
      disconnect(code, nullptr, this, nullptr);
    }
    for (QWidget *editor : editorFields_->binary)
      disconnect(editor, nullptr, this, nullptr);
    // Editors closed but not deleted yet are in no list any more.
    for (QObject *child : findChildren<QObject *>())
      disconnect(child, &QObject::destroyed, this, nullptr);
    WindowsWindow::setEditorSource({});
    ProjectWindow::setTextFileOpener(nullptr);
    delete editorFields_;
    editorFields_ = nullptr;
  }
  qDeleteAll(toolBarSettings_);
  qDeleteAll(toolBarClasses_);
  if (theWindow == this)
    theWindow = nullptr;
}

void TolmWindow::loadGUIConfiguration()
{
  if (!builder_)
    return;
  createSelectors();
  createLogMenu();
  createToolbarMenu();
  createSearchField();
  createTools();
  createDropdowns();
  builder_->populate(menuBar(), QStringLiteral("MainMenuBar"));
  followConnectedTargetCommands();
  populateBrowserStrip();
  if (!builder_->findDefinition(QStringLiteral("MainRibbon")).isNull()) {
    builder_->populate(ribbon_, QStringLiteral("MainRibbon"));
    ribbon_->addStretch();
  }
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *showRibbon =
    settings ? settings->option(QStringLiteral("Environment/General/Ribbon/Show")) : nullptr;
  ribbon_->setVisible(showRibbon && showRibbon->toBool());
  ribbonToggle_ = new QToolButton(menuBar());
  ribbonToggle_->setObjectName(QStringLiteral("ribbon-toggle-button"));
  ribbonToggle_->setAutoRaise(true);
  connect(ribbonToggle_, &QToolButton::clicked, this, &TolmWindow::toggleRibbon);
  menuBar()->setCornerWidget(ribbonToggle_, Qt::TopRightCorner);
  settingChanged(QStringLiteral("Environment/General/Ribbon/Show"));
  QList<TolmToolBar *> described;
  for (const QString &name : builder_->toolBarNames()) {
    auto *bar = new TolmToolBar(this, name);
    builder_->populate(bar, name);
    described.append(bar);
  }
  // The perspective selector, in every perspective.
  auto *bar = new TolmToolBar(this, QStringLiteral("PerspectiveToolBar"));
  bar->setWindowTitle(QStringLiteral("Perspective"));
  bar->setPerspectives(perspectiveNames().join(QLatin1Char(',')));
  perspectiveCombo_ = new QComboBox(bar);
  perspectiveCombo_->setObjectName(QStringLiteral("active-perspective-combo"));
  perspectiveCombo_->setToolTip(QStringLiteral("Perspective"));
  perspectiveCombo_->addItems(perspectiveNames());
  perspectiveCombo_->setCurrentIndex(-1);
  perspectiveCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(perspectiveCombo_, &QComboBox::textActivated, this, qOverload<const QString &>(&TolmWindow::setPerspective));
  bar->addWidget(perspectiveCombo_);
  // The first bar of the description and the selector share the top row,
  // the other bars take the row below it.
  for (int i = 0; i < described.size(); ++i) {
    if (i == 1) {
      addToolBar(Qt::TopToolBarArea, bar);
      addToolBarBreak(Qt::TopToolBarArea);
    }
    addToolBar(Qt::TopToolBarArea, described[i]);
    toolBars_.append(described[i]);
  }
  if (described.size() < 2)
    addToolBar(Qt::TopToolBarArea, bar);
  toolBars_.append(bar);
  // Each bar is shown by default in the perspectives its definition names.
  for (TolmToolBar *b : toolBars_) {
    for (const QString &p : b->perspectives())
      toolBarShowSetting(b, p, true);
    connect(b, &QToolBar::visibilityChanged, this, &TolmWindow::toolbarVisibilityChanged);
  }
}

void TolmWindow::makeConnections()
{
  installEditorHooks();
  // The project system is made after the window: the tool chain root
  // reaches its projects now.
  applyToolChainRoot();
  connectProjectExplorer();
  // Refresh every state-dependent command.
  const int remembered = state_;
  state_ = NoState;
  setState(remembered == NoState ? Idle : remembered);
  // The commands this window carries out, by the name of their slot.  A
  // row whose slot is not part of the window yet (its window comes later)
  // leaves its command disabled.
  for (const WiringRow &row : wiringTable()) {
    if (QLatin1String(row.command) == QLatin1String("CrashTest") && !SarnelArgParse::crashTestEnabled())
      continue;
    auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(row.command)));
    if (!action || !hasWiredSlot(row.slot))
      continue;
    if (!isStateManaged(row.command))
      action->setEnabled(true);
    const char *slot = row.slot;
    connect(action, &QAction::triggered, this, [this, slot] { runWiredSlot(slot); });
  }
  if (QAction *pause = command("MacroPauseRecording"))
    connect(pause, &QAction::toggled, this, &TolmWindow::pauseRecording);
  if (QAction *autoStep = command("Debug.AutoStep"))
    connect(autoStep, &QAction::toggled, this, &TolmWindow::debugAutoStepToggled);
  // Run and Stop Script follow whether a script runs; Stop asks it to end.
  if (QAction *stop = command("JavaScriptStopScript"))
    stop->setEnabled(false);
  if (QAction *run = command("ScriptRun"))
    run->setEnabled(true);
  scriptSystem_->setActions(command("ScriptRun"), command("JavaScriptStopScript"));
  // Stopping the debugger also stops a script that runs it.
  connect(this, &TolmWindow::stoppingDebugger, scriptSystem_, &ScriptSystem::requestStop, Qt::UniqueConnection);
  connectBuildCommands();
  connectUndoDropDowns();
  installDropdownMenus();
  connectDockHeadingCommands();
  // A code template chosen from its menu goes into the current code editor
  // at the caret, in place of nothing: the selection is dropped first, and
  // the whole insertion undoes as one.
  connect(builder_, &GUIBuilder::templateChosen, this, [this](const QString &expansion) {
    TolmCodeEdit *edit = currentCodeEdit(false);
    if (!edit)
      return;
    CodeEditDocument *d = edit->document();
    d->beginTransaction(0, CodeEditTransaction::TemplateExpansion);
    d->clearSelection();
    edit->expandTemplate(CodeTemplateEntry{QString(), QString(), expansion, 0, 0});
    d->endTransaction(CodeEditDocument::RepaintAll);
  });
  projectHistoryChanged();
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
{"EditInsertHardTab", "insertHardTab()"},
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
{"EditRestoreTextSize", "restoreTextSize()"},
{"EditSelectBlock", "selectBlock()"},
{"EditIncreaseTabSize", "increaseTabSize()"},
{"EditDecreaseTabSize", "decreaseTabSize()"}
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
  connectDebuggerWindows();
}

const QList<TolmWindow::WiringRow> &TolmWindow::wiringTable()
{
  static const QList<WiringRow> rows = {
    {"FileOpenFile", "fileOpenFileClicked"},
    {"DebugLoadSymbols", "debugLoadSymbols"},
    {"DebugUnLoadSymbols", "debugUnLoadSymbols"},
    {"FileOpenSolution", "fileOpenSolutionClicked"},
    {"FileOpenFromSolution", "openFromSolutionClicked"},
    {"OpenPackagesDirectory", "openInFileExplorer"},
    {"OpenSamplesDirectory", "openInFileExplorer"},
    {"OpenTargetsDirectory", "openInFileExplorer"},
    {"OpenTolmDirectory", "openInFileExplorer"},
    {"OpenProjectDirectory", "openInFileExplorer"},
    {"OpenTolmUserDirectory", "openInFileExplorer"},
    {"OpenToolsConfigurationFile", "openToolsDotXML"},
    {"FileClose", "fileCloseClicked"},
    {"FileCloseSolution", "closeSolution"},
    {"FileSaveAll", "fileSaveAllClicked"},
    {"FilePrint", "print"},
    {"FilePrintPreview", "printPreview"},
    {"FileSelectInExplorer", "selectInFileExplorer"},
    {"FileCopyFullPath", "copyFullPath"},
    {"FilePageSetup", "pageSetup"},
    {"FileExit", "exit"},
    {"FileSaveAllAndExit", "fileSaveAllAndExit"},
    {"FileNewBlankFile", "newBlankFile"},
    {"EditPasteAsNewDocument", "pasteNewDocument"},
    {"FileNewFile", "newFile"},
    {"FileNewProject", "newProject"},
    {"EditFindSymbol", "findSymbolClicked"},
    {"EditFindInProject", "findInProject"},
    {"EditFindInSolution", "findInSolution"},
    {"EditFindInDocument", "findInDocument"},
    {"ToolFindInFiles", "findInFiles"},
    {"EditFindFixmeTags", "findFixmeTags"},
    {"EditFindAttentionTags", "findAttentionTags"},
    {"EditFindLintTags", "findLintTags"},
    {"BuildFindConfiguration", "findBuildConfiguration"},
    {"ProjectFindProject", "findProject"},
    {"TargetFindConnection", "findTargetConnection"},
    {"EditLocateNext", "locateNext"},
    {"EditLocatePrev", "locatePrevious"},
    {"DebugLocate", "locateToAddress"},
    {"EditProperties", "viewEditorProperties"},
    {"EditClearClipboard", "clearClipboard"},
    {"EditClearClipboardRing", "clearClipboardRing"},
    {"ShowAllToolbars", "showAllToolbars"},
    {"HideAllToolbars", "hideAllToolbars"},
    {"ViewShowDockToolbars", "showDockToolbars"},
    {"ViewHideDockToolbars", "hideDockToolbars"},
    {"ViewToggleDocks", "viewToggleDocks"},
    {"ShowWebBrowser", "viewWebBrowser"},
    {"NewBinaryFileComparison", "binaryCompare"},
    {"HideTolm", "showMinimized"},
    {"WindowReverseLayout", "reverseLayout"},
    {"WindowCloseOtherWindows", "closeOtherWindows"},
    {"WindowCloseWindowsLeft", "closeAllLeft"},
    {"WindowCloseWindowsRight", "closeAllRight"},
    {"WindowSortAlphabetically", "tabsSortAlphabetically"},
    {"EditorNext", "editorNextClicked"},
    {"WindowNext", "editorNextClicked"},
    {"EditorPrev", "editorPrevClicked"},
    {"WindowPrev", "editorPrevClicked"},
    {"EditorNextTab", "editorNextTabClicked"},
    {"EditorPrevTab", "editorPrevTabClicked"},
    {"WindowResetLayout", "windowResetLayout"},
    {"WindowSwitchPrev", "windowSwitchPreviousClicked"},
    {"ProjectReload", "openLastProject"},
    {"AddToFavorites", "addToFavorites"},
    {"ViewProjectDependencies", "editProjectDependencies"},
    {"ViewProjectMacros", "viewProjectMacrosClicked"},
    {"ViewProperties", "viewProjectProperties"},
    {"ViewProjectConfigurations", "editProjectConfigurations"},
    {"ViewBatchBuildConfigurations", "editBatchBuildConfigurations"},
    {"ProjectAddExistingFileToSelection", "addExistingFileToSelection"},
    {"ProjectAddNewFileToSelection", "addNewFileToSelection"},
    {"ProjectAddExistingItem", "addExistingFileToActiveProject"},
    {"ProjectAddNewFile", "addNewFileToActiveProject"},
    {"ProjectAddNewProject", "addNewProjectToSolution"},
    {"BuildCancelBuild", "cancelBuild"},
    {"BuildAndDebug", "buildAndDebug"},
    {"BuildAndRun", "buildAndRun"},
    {"BuildShowLog", "showTranscript"},
    {"DebugDownloadActive", "debugDownloadActiveClicked"},
    {"Debug.StartActive", "debugStartActiveClicked"},
    {"DebugStepIntoActive", "debugStepIntoActiveClicked"},
    {"DebugResetActive", "debugResetActiveClicked"},
    {"DebugAttachActive", "debugAttachActiveClicked"},
    {"DebugExecuteActive", "debugExecuteActiveClicked"},
    {"DebugVerifyActive", "debugVerifyActiveClicked"},
    {"DebugStart", "debugStartSelectedClicked"},
    {"DebugStepIntoSelected", "debugStepIntoSelectedClicked"},
    {"DebugReset", "debugResetSelectedClicked"},
    {"DebugAttach", "debugAttachSelectedClicked"},
    {"DebugExecute", "debugExecuteSelectedClicked"},
    {"DebugVerify", "debugVerifySelectedClicked"},
    {"Debug.Go", "debugGoClicked"},
    {"Debug.Continue", "debugContinueClicked"},
    {"Debug.RunToMain", "debugRunToMainClicked"},
    {"Debug.Break", "debugBreakClicked"},
    {"Debug.Stop", "debugStopClicked"},
    {"Debug.Restart", "debugRestartClicked"},
    {"Debug.SwitchDebugMode", "debugSwitchDebugModeClicked"},
    {"Debug.StepInto", "debugStepIntoClicked"},
    {"Debug.StepOver", "debugStepOverClicked"},
    {"Debug.StepOut", "debugStepOutClicked"},
    {"Debug.RunToCursor", "debugRunToClicked"},
    {"Debug.ShowNextStatement", "debugShowNextClicked"},
    {"Debug.SetNextStatement", "debugSetNextStatementClicked"},
    {"Debug.FrameUp", "debugFrameUpClicked"},
    {"Debug.FrameDown", "debugFrameDownClicked"},
    {"HelpKeyboardMap", "keyboardMapClicked"},
    {"HelpAbout", "helpAboutClicked"},
    {"HelpF1Help", "helpHelpClicked"},
    {"HelpFAQ", "helpFAQClicked"},
    {"HelpSuggestion", "helpSuggestionClicked"},
    {"HelpSupport", "helpSupportClicked"},
    {"HelpSupportReport", "helpSupportReportClicked"},
    {"HelpTarvikHomePage", "helpHomePageClicked"},
    {"HelpSyncContents", "helpSyncContents"},
    {"HelpReload", "helpReload"},
    {"Waypoint.SnapPoint", "waypointSnapPoint"},
    {"Waypoint.Back", "waypointBack"},
    {"Waypoint.Forward", "waypointForward"},
    {"Browser.Back", "browseBack"},
    {"Browser.Forward", "browseForward"},
    {"Browser.Refresh", "browseRefresh"},
    {"BrowserWelcome", "browseHome"},
    {"BrowserOpenExternal", "browseOpenExternal"},
    {"BrowserIncreaseTextSize", "browseIncreaseTextSize"},
    {"BrowserDecreaseTextSize", "browseDecreaseTextSize"},
    {"BrowserSmallestTextSize", "browseSmallestTextSize"},
    {"BrowserSmallerTextSize", "browseSmallerTextSize"},
    {"BrowserMediumTextSize", "browseMediumTextSize"},
    {"BrowserLargerTextSize", "browseLargerTextSize"},
    {"BrowserLargestTextSize", "browseLargestTextSize"},
    {"ToolOptions", "toolOptionsClicked"},
    {"ToolPreferences", "toolOptionsClicked"},
    {"RestoreDefaultEnvironmentSettings", "restoreDefaultEnvironmentSettingsClicked"},
    {"RestoreDefaultWindowSettings", "restoreDefaultWindowSettingsClicked"},
    {"RemoveAllUserData", "removeAllUserDataClicked"},
    {"CrashTest", "crashTestClicked"},
    {"MacroStartRecording", "startRecording"},
    {"MacroStopRecording", "stopRecording"},
    {"MacroCancelRecording", "cancelRecording"},
    {"MacroPlayRecording", "playRecording"},
    {"ToggleTargetDeviceStatus", "toggleTargetDeviceStatusDisplay"},
    {"ToggleBuildStatus", "toggleBuildStatusDisplay"},
    {"ToggleInsertOverwriteStatus", "toggleInsertOverwriteStatusDisplay"},
    {"ToggleReadOnlyStatus", "toggleReadOnlyStatusDisplay"},
    {"ToggleCaretPositionStatus", "toggleCaretPositionStatusDisplay"},
    {"ToggleTimeStatus", "toggleTimeDisplay"},
    {"ToggleStatusBarSizeGrip", "toggleStatusBarSizeGrip"},
    {"ToggleStatusBar", "toggleStatusBar"},
    {"CopyStatusBarMessage", "copyStatusBarMessage"},
    {"HideStatusBar", "hideStatusBar"},
    {"ShowStatusBar", "showStatusBar"},
    {"InstallPackages", "installPackages"},
    {"UpdatePackages", "updatePackages"},
    {"RemovePackages", "removePackages"},
    {"ReinstallPackages", "reinstallPackages"},
    {"ManagePackages", "managePackages"},
    {"ManualInstallPackages", "manualInstallPackages"},
    {"ViewPackages", "viewPackages"},
    {"DownloadPackages", "downloadPackages"},
    {"WindowCloseFocused", "windowCloseFocused"},
    {"WindowCloseTab", "windowCloseFocused"},
    {"WindowCloseAll", "windowCloseAllClicked"},
    {"WindowCloseAllUnedited", "closeAllUneditedWindows"}};
  return rows;
}

bool TolmWindow::hasWiredSlot(const char *slot) const
{
  return metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0;
}

bool TolmWindow::isStateManaged(const char *command)
{
  // Enabled by the state, the solution and the target (setState).
  const QByteArray name(command);
  if (name == "BuildShowLog" || name == "BuildFindConfiguration")
    return false;
  // The recording commands other than Start and Play wait for a recording.
  if (name == "MacroStopRecording" || name == "MacroCancelRecording" || name == "MacroPauseRecording")
    return true;
  return name.startsWith("Debug") || name.startsWith("Build") || (name.startsWith("View") && name.contains("Config")) ||
         name == "ViewProjectDependencies" || name == "ProjectSetActiveProject";
}

void TolmWindow::runWiredSlot(const char *slot) { QMetaObject::invokeMethod(this, slot); }

void TolmWindow::requestRestart() { restartRequested_ = true; }

void TolmWindow::restart()
{
  // The caller has had the close guard agree and saved what it keeps.  The
  // window is not closed, since closing writes its own settings again and
  // would undo a restore of the default window settings; the event loop
  // ends and the program starts the IDE again.
  requestRestart();
  HistoryManager::saveAll();
  QCoreApplication::quit();
}


void TolmWindow::initialiseScriptContext(ESContext *context)
{
  if (!context)
    return;
  tolmScript_->initialise(context);
  if (context->globalClass)
    context->globalClass->addLoadPath(installDirectory());
  builtinScript_->defineScriptObject(context);
  // The script system brings its own MVSys.
  if (context->getProperty(context->globalObject, internAtom(QStringLiteral("MVSys"))).isUndefined())
    mvsysScript_->initialise(context);
  binaryFileScript_->initialise(context);
  elfDwarfScript_->initialise(context);
  buildFields(); // the script object's builds go to this window
  buildScript_->initialise(context);
  // Debug.evaluate reaches the debugger of the session.
  context->defineDebugObject(debugFields()->debugScriptClass.get());
}

bool TolmWindow::openScriptFile(const QString &path)
{
  if (auto *type = dynamic_cast<JavaScriptFileType *>(fileTypes_.fileType(path)))
    return type->open(path);
  return false;
}

void TolmWindow::runScript()
{
  // The Run command on the script shown in the current editor, as saved.
  TolmCodeEdit *code = currentCodeEdit(false);
  if (!code || !code->document()->hasPath())
    return;
  if (code->isModified() && !code->save())
    return;
  // A STAPL script plays the editor's text; the others run from the file.
  const QString path = code->filePath();
  runScript(path, STAPLScriptFileType::isScript(path) ? code->text() : path);
}

void TolmWindow::runScript(const QString &path, const QString &name)
{
  // A STAPL script is played from the given text (an editor's contents).
  if (STAPLScriptFileType::isScript(path))
    stapl_->play(path, name);
  else if (path.endsWith(QLatin1String(".js")) || path.endsWith(QLatin1String(".fs")))
    scriptSystem_->runFile(name);
  else
    emit message(QStringLiteral("No script engine registered for this file"));
}

QStringList TolmWindow::perspectiveNames() const
{
  QStringList names = {QStringLiteral("Welcome"), QStringLiteral("Standard"), QStringLiteral("Debug"),
                       QStringLiteral("Properties")};
  if (EnvironmentPropertyValue *user = environmentOption("Environment/Perspectives"))
    names << user->stringListValue();
  return names;
}

QToolButton *TolmWindow::newPerspectiveButton(QWidget *parent, const QPixmap &icon, const QString &name)
{
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(name);
  button->setIcon(QIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setMinimumSize(64, 56);
  button->setAutoRaise(true);
  button->setCheckable(true);
  button->setChecked(name == perspective_);
  connect(button, &QToolButton::clicked, this, qOverload<>(&TolmWindow::setPerspective));
  perspectiveButtons_.insert(name, button);
  return button;
}

EnvironmentPropertyValue *TolmWindow::toolBarShowSetting(TolmToolBar *bar, const QString &perspective, bool fallback)
{
  const QString caption = bar->windowTitle();
  const QString key = QStringLiteral("Environment/%1 Toolbar/Perspectives/%2/Show").arg(caption, perspective);
  if (EnvironmentPropertyValue *known = toolBarSettings_.value(key))
    return known;
  auto *cls = new PropertyClass(key, PropertyClass::Boolean, QString(), QStringLiteral("Perspective Settings"),
                                QStringLiteral("Show ") + caption + QStringLiteral(" Toolbar"),
                                QStringLiteral("Show or hide the %1 toolbar in the %2 perspective").arg(caption, perspective),
                                fallback ? QStringLiteral("Yes") : QStringLiteral("No"));
  toolBarClasses_.append(cls);
  auto *value = new EnvironmentPropertyValue(cls, EnvironmentPropertyValue::VersionScope);
  toolBarSettings_.insert(key, value);
  return value;
}

void TolmWindow::toolbarVisibilityChanged(bool)
{
  auto *bar = qobject_cast<TolmToolBar *>(sender());
  // Only the user's own showing and hiding counts, not the window's.
  if (!bar || restoringToolBars_ || closing_ || !isVisible() || perspective_.isEmpty())
    return;
  toolBarShowSetting(bar, perspective_, false)->setValue(!bar->isHidden());
}

void TolmWindow::storeSplitterStates()
{
  if (perspective_.isEmpty())
    return;
  for (TolmSplitter *s : findChildren<TolmSplitter *>())
    if (s->window() == this)
      s->saveSizes(perspective_);
}

void TolmWindow::restoreSplitterStates()
{
  if (perspective_.isEmpty())
    return;
  for (TolmSplitter *s : findChildren<TolmSplitter *>())
    if (s->window() == this)
      s->restoreSizes(perspective_);
}

void TolmWindow::setDisplayEnabled(bool on)
{
  displayEnabled_ = on;
  setUpdatesEnabled(on);
  if (on)
    updateGUI();
}

void TolmWindow::setPerspective(const QString &name)
{
  if (name == perspective_ || !displayEnabled_ || name.isEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QPointer<QWidget> focus = focusWidget();
  setDisplayEnabled(false);
  try {
    for (QToolButton *button : perspectiveButtons_)
      button->setChecked(false);
    if (QToolButton *button = perspectiveButtons_.value(name))
      button->setChecked(true);
    storeSplitterStates();
    perspective_ = name;
    WindowGroup::setCurrentPerspective(name);
    if (perspectiveCombo_) {
      const QSignalBlocker block(perspectiveCombo_);
      perspectiveCombo_->setCurrentIndex(perspectiveCombo_->findText(name));
    }
    makeDockWindowsShownIn(this, name);
    for (WindowGroup *group : WindowGroup::allGroups())
      group->restorePerspective(name);
    for (WindowGroup *group : WindowGroup::allGroups())
      group->updateEmptyState();
    restoringToolBars_ = true;
    for (TolmToolBar *bar : toolBars_) {
      if (bar->windowTitle().isEmpty())
        continue;
      const QSignalBlocker block(bar);
      bar->setVisible(toolBarShowSetting(bar, name, false)->toBool());
    }
    restoringToolBars_ = false;
    restoreSplitterStates();
    for (HUD *hud : HUD::all())
      hud->applyPerspective(name);
  } catch (...) {
    restoringToolBars_ = false;
    setDisplayEnabled(true);
    QApplication::restoreOverrideCursor();
    throw;
  }
  setDisplayEnabled(true);
  QApplication::restoreOverrideCursor();
  emit perspectiveChanged(name);
  if (focus)
    focus->setFocus();
}

void TolmWindow::setPerspective()
{
  auto *button = qobject_cast<QToolButton *>(sender());
  if (!button)
    return;
  const QString previous = perspective_;
  const QString label = button->text();
  setPerspective(label);
  if (label == QLatin1String("Welcome"))
    showDashboard();
  else if (label == QLatin1String("Debug") && previous != QLatin1String("Debug")) {
    if (QAction *step = command("Debug.StepOver"); step && step->isEnabled())
      step->trigger();
  } else if (label == QLatin1String("Standard")) {
    if (QAction *stop = command("Debug.Stop"); stop && stop->isEnabled())
      stop->trigger();
  }
}

void TolmWindow::activePerspectiveSelected(int index) { setPerspective(perspectiveNames().value(index)); }

void TolmWindow::viewToggleDocks()
{
  // "Hide Docks" is one of the perspectives (the window has no button bar
  // of them, so its list is asked).
  QPointer<TolmCodeEdit> editor = currentCodeEdit(false);
  if (perspective_ != QLatin1String("Hide Docks") &&
      (perspectiveButtons_.contains(QStringLiteral("Hide Docks")) ||
       perspectiveNames().contains(QStringLiteral("Hide Docks"))))
    setPerspective(QStringLiteral("Hide Docks"));
  else if (state_ == Running || state_ == Stopped)
    setPerspective(QStringLiteral("Debug"));
  else if (isSolutionLoaded())
    setPerspective(QStringLiteral("Standard"));
  else
    setPerspective(QStringLiteral("Welcome"));
  if (editor)
    focusEdit(editor);
}

void TolmWindow::windowResetLayout()
{
  WindowGroup::resetLayout(perspective_);
  for (TolmSplitter *s : findChildren<TolmSplitter *>())
    if (s->window() == this)
      s->setSizes(s->defaultSizes(perspective_));
}

void TolmWindow::stopDebugging()
{
  emit stoppingDebugger();
  setState(Idle);
  setPerspective(QStringLiteral("Standard"));
  autoStepping_ = false;
  if (QAction *autoStep = command("Debug.AutoStep")) {
    const QSignalBlocker block(autoStep);
    autoStep->setChecked(false);
  }
  endDebugSession(this, debug_);
}

void TolmWindow::clearClipboard() { QApplication::clipboard()->clear(); }

WindowGroup *TolmWindow::focusedOrEditGroup() const
{
  WindowGroup *group = groupOf(QApplication::focusWidget());
  return group ? group : editGroup();
}

void TolmWindow::closeEditorsBeside(int side)
{
  WindowGroup *group = focusedOrEditGroup();
  if (!group)
    return;
  QWidget *current = group->currentWindow();
  const QList<QWidget *> all = editors();
  const QList<QWidget *> shown = group->shownWindows();
  const int at = int(shown.indexOf(current));
  if (at < 0)
    return;
  QList<QWidget *> closing;
  for (int i = 0; i < shown.size(); ++i)
    if ((side < 0 ? i < at : i > at) && all.contains(shown.at(i)))
      closing.append(shown.at(i));
  // Stops at the first editor whose own question is answered Cancel.
  for (QWidget *editor : closing) {
    if (auto *code = qobject_cast<CodeEdit *>(editor))
      if (code->document()->maybeSave() < 0)
        break;
    if (!editor->close())
      break;
    group->removeWindow(editor);
    editorDestroyed(editor);
  }
  focusEdit(current);
}

void TolmWindow::closeAllLeft() { closeEditorsBeside(-1); }
void TolmWindow::closeAllRight() { closeEditorsBeside(1); }

void TolmWindow::tabsSortAlphabetically()
{
  WindowGroup *group = focusedOrEditGroup();
  if (!group)
    return;
  QWidget *current = group->currentWindow();
  const QList<QWidget *> all = editors();
  QList<QWidget *> sorted;
  for (QWidget *w : group->shownWindows())
    if (all.contains(w))
      sorted.append(w);
  std::stable_sort(sorted.begin(), sorted.end(), [](const QWidget *a, const QWidget *b) {
    return QString::localeAwareCompare(a->windowTitle(), b->windowTitle()) < 0;
  });
  // Each editor hidden and shown again in turn: its button goes last.
  for (QWidget *w : sorted) {
    group->setWindowState(w, WindowGroup::Hidden);
    group->setWindowState(w, WindowGroup::Shown);
  }
  if (current)
    group->showWidget(current, true);
}

void TolmWindow::showTranscript()
{
  if (OutputWindow *output = outputWindow()) {
    output->showLog(QStringLiteral("&Transcript"));
    output->showWindow();
    return;
  }
  if (auto *dock = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_output_window"))))
    dock->showWindow();
}

namespace {
// The next or previous editor: through the selector when it is on, else
// one step in the editors' group.
void stepEditors(QWidget *window, int step)
{
  const EditorSource &source = WindowsWindow::editorSource();
  const QList<EditorEntry> editors = source.editors ? source.editors() : QList<EditorEntry>();
  if (editors.isEmpty())
    return;
  EnvironmentPropertyValue *selector = environmentOption("Environment/Show Selector");
  if (selector && selector->toBool() && window->isVisible()) {
    auto *popup = new WindowSelector(window, QStringLiteral("window-selector"), step);
    popup->exec();
    delete popup;
    return;
  }
  QWidget *current = source.current ? source.current() : nullptr;
  WindowGroup *group = WindowGroup::groupOf(current);
  // On a page of the editors' tabs that is no editor (the Dashboard) there
  // is no current editor: the step goes on from that page in the editors'
  // group, rather than leaving the user there.
  if (!group)
    group = WindowGroup::groupOf(editors.first().window);
  if (group)
    group->step(step);
}
} // namespace

void TolmWindow::editorNextClicked() { stepEditors(this, 1); }

void TolmWindow::editorPrevClicked() { stepEditors(this, -1); }

void TolmWindow::showDashboard()
{
  if (auto *dock = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_dashboard_window"))))
    dock->showWindow();
}

void TolmWindow::focusWindowsWindow()
{
  if (auto *dock = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_windows_window"))))
    dock->focusWindow();
}

void TolmWindow::linkHighlighted(const QString &link)
{
  hoveredLink_ = link;
  if (link.isEmpty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(link);
}

bool TolmWindow::isTextFile(const QString &path)
{
  QFile file(path);
  // A file that cannot be read is not known to be text.
  if (!file.open(QIODevice::ReadOnly))
    return false;
  while (!file.atEnd()) {
    const QByteArray block = file.read(65536);
    if (block.isEmpty() && file.error() != QFileDevice::NoError)
      return false;
    for (char c : block) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (!(std::isprint(u) || std::isspace(u) || u == 13 || u == 10 || u == 26))
        return false;
    }
  }
  return true;
}

bool TolmWindow::isBuildOutputFile(const QString &path)
{
  for (const char *suffix : {".o", ".kqo", ".obj", ".elf", ".kqx", ".exe", ".a", ".kqa", ".lib"})
    if (path.endsWith(QLatin1String(suffix)))
      return true;
  return false;
}

void TolmWindow::showEvent(QShowEvent *event)
{
  QMainWindow::showEvent(event);
  // The default proportions need the window's real extent.
  if (!shownOnce_ && !event->spontaneous()) {
    shownOnce_ = true;
    QApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    restoreSplitterStates();
  }
}

void TolmWindow::saveSettings()
{
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    saveWindowSettings();
    HistoryManager::saveAll();
    settings->saveSettings();
  }
}

void TolmWindow::closeEvent(QCloseEvent *event)
{
  try {
    storeSplitterStates();
    if (!okToClose(QStringLiteral("Exit"))) {
      event->ignore();
      return;
    }
    saveSettings();
    event->accept();
  } catch (const TolmCancelException &) {
    event->ignore();
  } catch (const HException &e) {
    // An unexpected failure keeps the window open: nothing is lost unsaved.
    event->ignore();
    displayError(QStringLiteral("Can't close: %1").arg(QString::fromUtf8(e.text())));
  } catch (...) {
    event->ignore();
    displayError(QStringLiteral("Can't close: internal error"));
  }
}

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
  const int previous = state_;
  state_ = state;
  showBuildStateInIndicator(previous, state);
  if (state != Stopped)
    showExecutionLine();
  const bool solution = state != Building && isSolutionLoaded();
  updateDebugActions();
  // The Targets window's commands of the connected target depend on
  // whether a session runs or is stopped.
  const auto debugging = [](int s) { return s == Running || s == Stopped; };
  if (debugging(previous) != debugging(state))
    if (auto *targets = findChild<TargetWindow *>())
      targets->refresh();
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
  if (solution)
    updateCompileCommand();
  for (const char *name : {"BreakpointNewSourceCodeBreakpoint", "BreakpointNewFunctionBreakpoint",
                           "BreakpointNewDataBreakpoint"})
    if (QAction *action = command(name))
      action->setEnabled(isSolutionLoaded() && isTargetConnected());
  // The choice of configuration and active project, with a solution and
  // while no program runs or stands stopped.
  const bool choose = solution && state != Running && state != Stopped;
  if (configurationCombo_)
    configurationCombo_->setEnabled(choose);
  if (QAction *setActive = command("ProjectSetActiveProject"))
    setActive->setEnabled(choose);
  for (const char *name : {"BuildConfigurationMenu", "ActiveProjectMenu"})
    if (auto *menu = qobject_cast<QMenu *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      menu->menuAction()->setEnabled(choose);
  if (state != Stopped) {
    callFrame_ = -1;
    refreshCallFrameSelector();
  }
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
    // Starts the active project as Start does, and runs it to main.
    {"Debug.RunToMain", canStart && activeOK},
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
    // The search paths and the source path map are edited in any state.
    {"DebugEditFileSearchPaths", true},
  };
  for (const auto &rule : rules)
    if (QAction *action = command(rule.name))
      action->setEnabled(rule.enabled);
  updateInterruptActions();
  updateSwitchProject();
}

namespace {
// Whether the widget or one of its parents has the slot, and (when a
// property is named and the widget has it) the property reads true.
bool canTake(QWidget *focus, const char *slot, const char *property)
{
  if (!slot)
    return false;
  const QByteArray signature = QMetaObject::normalizedSignature(slot);
  for (QWidget *w = focus; w; w = w->parentWidget()) {
    if (w->metaObject()->indexOfSlot(signature.constData()) < 0)
      continue;
    if (property) {
      const QVariant value = w->property(property);
      if (value.isValid() && !value.toBool())
        return false;
    }
    return true;
  }
  return false;
}
} // namespace

void TolmWindow::updateGUI()
{
  if (closing_ || !displayEnabled_ || QCoreApplication::closingDown())
    return;
  QWidget *focus = QApplication::focusWidget();
  if (QApplication::activePopupWidget() || qobject_cast<QMenuBar *>(focus) ||
      (focus && qobject_cast<QDialog *>(focus->window())))
    return;
  // No editor is part of the window yet: the commands follow the focused
  // widget's slots.
  const struct
  {
    const char *command;
    const char *slot;
    const char *property;
  } rules[] = {{"EditCut", "cut()", nullptr},
               {"EditCopy", "copy()", nullptr},
               {"EditFind", "find()", nullptr},
               {"EditFindNext", "findNext()", nullptr},
               {"EditFindNextSelected", "findNextSelected()", nullptr},
               {"EditFindPrev", "findPrev()", nullptr},
               {"EditReplace", "replace()", nullptr},
               {"EditPaste", "paste()", nullptr},
               {"EditPasteAll", "pasteAll()", nullptr},
               {"EditUndo", nullptr, nullptr},
               {"EditRedo", nullptr, nullptr},
               {"EditUndoAll", nullptr, nullptr},
               {"EditRedoAll", nullptr, nullptr},
               {"BookmarkToggle", "bookmarkToggle()", nullptr},
               {"EditToggleVisibleWhitespace", "viewWhitespace()", nullptr},
               {"EditToggleReadOnly", "toggleReadOnly()", "isSaved"},
               {"ToolCheckSyntax", "checkSyntax()", "canCheckSyntax"},
               {"ToolTidyDocument", "tidyDocument()", "canTidyDocument"},
               {"FileSave", "save()", nullptr},
               {"FileSaveAs", "saveAs()", nullptr},
               {"FileSaveCopyAs", "saveCopyAs()", nullptr},
               {"FileSaveAndClose", "saveAndClose()", nullptr},
               {"FilePrint", "print()", nullptr},
               {"EditInsertFile", nullptr, nullptr},
               {"NewFileComparison", "toolDiffClicked()", nullptr},
               {"CompareNextDifference", "nextDifference()", nullptr},
               {"ComparePreviousDifference", "prevDifference()", nullptr},
               {"CompareSideBySide", "viewSideBySide()", nullptr},
               {"CompareAboveAndBelow", "viewAboveAndBelow()", nullptr},
               {"CompareRedo", "recompare()", nullptr},
               {"CompareSwapFiles", "swapFiles()", nullptr},
               {"EditDelete", "del()", "canDelete"},
               {"EditRemove", "del()", "canDelete"},
               {"EditRename", "rename()", "canRename"},
               {"EditSelectAll", "selectAll()", nullptr},
               {"EditGoToLine", nullptr, nullptr}};
  for (const auto &rule : rules)
    if (QAction *action = command(rule.command))
      action->setEnabled(canTake(focus, rule.slot, rule.property));
  // The save commands reach the current editor when the focus can't take
  // them, as their forwarders do.
  if (QWidget *edit = currentEdit(false))
    for (const auto &save : {std::pair{"FileSave", "save()"}, std::pair{"FileSaveAs", "saveAs()"},
                             std::pair{"FileSaveCopyAs", "saveCopyAs()"}, std::pair{"FileSaveAndClose", "saveAndClose()"}})
      if (QAction *action = command(save.first); action && !action->isEnabled())
        action->setEnabled(canTake(edit, save.second, nullptr));
  // The read-only field is empty without an editor.
  if (QLabel *readOnly = statusItems_.value(QStringLiteral("Show Read Only")))
    readOnly->clear();
  updateCaption();
  updateEditorCommands(focus);
  updateProjectCommands();
}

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

void TolmWindow::createToolbarMenu()
{
  if (findChild<TolmPopupMenu *>(QStringLiteral("ToolbarMenu"), Qt::FindDirectChildrenOnly))
    return;
  auto *menu = new TolmPopupMenu(this, QStringLiteral("ToolbarMenu"));
  menu->setObjectName(QStringLiteral("ToolbarMenu"));
  GUIBuilder::registerWidget(menu, menu->objectName());
  connect(menu, &QMenu::aboutToShow, this, &TolmWindow::toolbarMenuAboutToShow);
}

void TolmWindow::toolbarMenuAboutToShow()
{
  auto *menu = findChild<TolmPopupMenu *>(QStringLiteral("ToolbarMenu"), Qt::FindDirectChildrenOnly);
  if (!menu)
    return;
  menu->clear();
  for (TolmToolBar *bar : toolBars_) {
    if (bar->windowTitle().isEmpty())
      continue;
    QAction *item = menu->addAction(bar->windowTitle());
    item->setCheckable(true);
    item->setChecked(bar->isVisibleTo(this));
    QPointer<TolmToolBar> target(bar);
    connect(item, &QAction::toggled, this, [target](bool on) {
      if (target)
        target->setVisible(on);
    });
  }
  menu->addSeparator();
  for (const char *name : {"ShowAllToolbars", "HideAllToolbars"})
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      menu->addAction(action);
}

QMenu *TolmWindow::createPopupMenu()
{
  // The View menu's own entries in a menu of the caller's (it deletes it).
  QMenu *view = nullptr;
  for (QAction *action : menuBar()->actions())
    if (action->menu() && action->menu()->objectName().section(QLatin1Char(':'), 0, 0) == QLatin1String("ViewMenu"))
      view = action->menu();
  if (!view)
    return QMainWindow::createPopupMenu();
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("ViewMenu"));
  Q_EMIT view->aboutToShow();
  menu->addActions(view->actions());
  return menu;
}

void TolmWindow::showDockToolbars()
{
  // Every window's setting: the windows left for their first use are made.
  WindowGroup::makePendingDockWindows();
  for (TolmDockWindow *dock : findChildren<TolmDockWindow *>())
    if (dock->hasToolStrip())
      dock->showToolbar();
}

void TolmWindow::hideDockToolbars()
{
  // Every window's setting: the windows left for their first use are made.
  WindowGroup::makePendingDockWindows();
  for (TolmDockWindow *dock : findChildren<TolmDockWindow *>())
    if (dock->hasToolStrip())
      dock->hideToolbar();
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

namespace {
// A menu of the GUI description popped up at the position; deleted once
// it closes.
void popUpDescribedMenu(QWidget *parent, GUIBuilder *builder, const QString &name, const QPoint &globalPosition)
{
  if (!builder)
    return;
  auto *menu = new TolmPopupMenu(parent, name);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  builder->populate(menu, name);
  if (menu->actions().isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(globalPosition);
}
} // namespace

void TolmWindow::showStatusBarMenu(const QPoint &globalPosition)
{
  if (QAction *copy = command("CopyStatusBarMessage"))
    copy->setEnabled(!static_cast<TolmStatusBar *>(statusBar())->currentMessage().isEmpty());
  popUpDescribedMenu(this, builder_, QStringLiteral("StatusBarMenu"), globalPosition);
}

void TolmWindow::webBrowserContextMenuRequested(const QPoint &globalPosition)
{
  popUpDescribedMenu(this, builder_, QStringLiteral("BrowserContextMenu"), globalPosition);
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

// The build's installation directory: the "ARM/Build/TolmDir Directory"
// setting when it names one, else the product's own installation.
// At start-up (onlyWhenSet) the default leaves the macro as defined.
void applyTolmDirSetting(bool onlyWhenSet)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *v = settings ? settings->option(QStringLiteral("ARM/Build/TolmDir Directory")) : nullptr;
  SystemMacros *macros = SystemMacros::instance();
  if (!v || !macros)
    return;
  const QString value = v->propertyValue();
  const bool set = value != QLatin1String("$(TolmDir)") && !value.isEmpty();
  if (!set && onlyWhenSet)
    return;
  macros->setMacro(QStringLiteral("TolmDir"),
                   Path(set ? value : installDirectory()),
                   QStringLiteral("The install directory of the product."));
}

void applyToolVariantDefault(const QString &key);

// The product's name in the caption; an IDE that builds with an external
// GCC says so.
QString TolmWindow::productCaption() const
{
  const QString name = QString::fromUtf8(tolmName());
  return externalGcc_ ? name + QStringLiteral(" (ARM-GCC)") : name;
}

void TolmWindow::settingChanged(const QString &key)
{
  if (!changedSettings_.contains(key))
    changedSettings_.append(key);
  // A new installation directory for the build: the open solution is read
  // again so that its paths follow, once the close guard agrees.
  if (key == QLatin1String("ElfDwarf/Environment/Executable File Extensions"))
    debugFields()->loadFileFactory->setPatterns(elfExecutablePatterns());
  if (key == QLatin1String("ARM/Build/TolmDir Directory")) {
    applyTolmDirSetting(false);
    const QString solution = editorFields()->solutionPath;
    if (isSolutionLoaded() && !solution.isEmpty() && okToClose(QStringLiteral("Reload")))
      openSolution(solution);
  }
  auto on = [](const QString &k) {
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    EnvironmentPropertyValue *v = settings ? settings->option(k) : nullptr;
    return v && v->toBool();
  };
  // The listing's own settings (labels, source lines) reach the listing
  // directly; any other disassembly setting lists it again from here.
  if (key.startsWith(QLatin1String("Environment/Debugger/Disassembly")) &&
      key != QLatin1String("Environment/Debugger/Disassembly Show Labels") &&
      key != QLatin1String("Environment/Debugger/Disassembly Show Source"))
    if (auto *listing = findChild<DisassemblyWindow *>())
      listing->refreshDisassembly();
  if (key == QLatin1String("Environment/Debugger/Maximum Backtrace Calls"))
    applyBacktraceLimit();
  if (key == QLatin1String("Environment/General/Large Icons"))
    applyLargeIcons();
  if (key == QLatin1String("Environment/General/Show Contents While Sizing"))
    applyShowContentsWhileSizing();
  // The caption names the solution by its name or its full path.
  if (key == QLatin1String("Environment/General/Title Bar/Show Full Solution Path"))
    updateCaption();
  if (key == QLatin1String("Environment/Error Display Timeout"))
    applyErrorDisplayTimeout();
  if (key == QLatin1String("Environment/Project Explorer/Sync Editor"))
    applySyncEditor();
  if (key == QLatin1String("Environment/Build/Tool Chain Root Directory"))
    applyToolChainRoot();
  // Unity builds turned off: the unity file names an earlier build gave the
  // folders go, so that the folders build file by file.
  if (key == QLatin1String("Environment/Build/Disable Unity Build") && on(key))
    if (ProjectSystem *system = ProjectSystem::instance())
      system->clearFolderFileNames();
  if (key == QLatin1String("Environment/Build/Display Progress Bar") ||
      key == QLatin1String("Environment/Build/Display ETA") || key == QLatin1String("Environment/Size Display Unit"))
    applyBuildProgressDisplay();
  // A provider's option (its program, say) reaches the provider at once.
  if (key.startsWith(QLatin1String("Environment/Source Code Control/")))
    if (SourceCodeControlSystem *system = SourceCodeControlSystem::instance())
      system->optionChanged(key);
  if (key == QLatin1String("Environment/General/Ribbon/Show")) {
    const bool shown = on(key);
    ribbon_->setVisible(shown);
    if (ribbonToggle_) {
      ribbonToggle_->setToolTip(shown ? QStringLiteral("Minimize the ribbon") : QStringLiteral("Expand the ribbon"));
      ribbonToggle_->setIcon(style()->standardIcon(shown ? QStyle::SP_TitleBarShadeButton : QStyle::SP_TitleBarUnshadeButton));
    }
  }
  if (key.startsWith(QLatin1String("Environment/Status Bar"))) {
    const bool shown = on(QStringLiteral("Environment/Status Bar"));
    if (!isFullScreen())
      statusBar()->setVisible(shown);
    if (QAction *toggle = command("ToggleStatusBar"))
      toggle->setChecked(shown);
  }
  if (key.startsWith(QLatin1String("Environment/General/Status Bar"))) {
    const QString base = QStringLiteral("Environment/General/Status Bar/");
    const struct
    {
      const char *name;
      const char *toggle;
    } rows[] = {{"Show Target", "ToggleTargetDeviceStatus"},   {"Show Build Status", "ToggleBuildStatus"},
                {"Show Insert Mode", "ToggleInsertOverwriteStatus"}, {"Show Caret Pos", "ToggleCaretPositionStatus"},
                {"Show Read Only", "ToggleReadOnlyStatus"},    {"Show Time", "ToggleTimeStatus"},
                {"Show Size Grip", "ToggleStatusBarSizeGrip"}};
    for (const auto &row : rows) {
      const QString name = QString::fromLatin1(row.name);
      const bool shown = on(base + name);
      if (QLabel *item = statusItems_.value(name))
        item->setVisible(shown);
      else if (!isMaximized())
        statusBar()->setSizeGripEnabled(shown);
      if (QAction *toggle = command(row.toggle)) {
        const QSignalBlocker block(toggle);
        toggle->setCheckable(true);
        toggle->setChecked(shown);
      }
    }
    statusBar()->update();
  }
  editorSettingChanged(key);
  // The data views take a new fixed-pitch font at once; the application
  // font takes effect in a new run.
  if (key == QLatin1String("Environment/Application Monospace Font"))
    applyMonospaceFontSetting();
  if (key == QLatin1String("Environment/Application Main Font"))
    fontsChanged_ = true;
  // The project system is made for one tool chain at start-up: a change of
  // tool chain takes effect in a new run.
  if (key == QLatin1String("ARM/Build/Use External GCC"))
    fontsChanged_ = true;
  if (!externalGcc_ && key.startsWith(QLatin1String("ARM/Build/")) && key.endsWith(QLatin1String("Variant Default")))
    applyToolVariantDefault(key);
  if (key == QLatin1String("Environment/Macros/Global Macros"))
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      if (EnvironmentPropertyValue *list = settings->globalMacros())
        if (SystemMacros *macros = SystemMacros::instance())
          macros->setGlobalMacros(SystemMacros::macrosFromList(list->stringListValue()));
}

bool TolmWindow::eventFilter(QObject *watched, QEvent *event)
{
  if (closing_)
    return QMainWindow::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type == QEvent::Show)
    browserShown(watched);
  if (type == QEvent::KeyPress || type == QEvent::Shortcut)
    if (auto *status = qobject_cast<TolmStatusBar *>(statusBar()))
      status->clearMessage();
  // The diagnostic popup goes at a mouse press elsewhere, a shortcut, a
  // move or resize of the window, and Escape (which it consumes).
  if (DiagnosticPopup::isOpen()) {
    QWidget *widget = watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr;
    const bool inPopup = widget && DiagnosticPopup::current()->isAncestorOf(widget);
    if (((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && widget && !inPopup &&
         widget != DiagnosticPopup::current()) ||
        type == QEvent::Shortcut || ((type == QEvent::Move || type == QEvent::Resize) && watched == this))
      DiagnosticPopup::closePopup();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
      DiagnosticPopup::closePopup();
      return true;
    }
  }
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
  // The pane of results the user last clicked in or moved the focus to is
  // the one Locate Next and Locate Previous step through.
  if ((type == QEvent::MouseButtonPress || type == QEvent::FocusIn) && watched->isWidgetType() &&
      !QApplication::activePopupWidget())
    for (QWidget *w = static_cast<QWidget *>(watched); w && w != this; w = w->parentWidget())
      if (auto *target = dynamic_cast<LocateInterface *>(w)) {
        setLocateTarget(target);
        break;
      }
  // Focus moving to a widget refreshes the commands shortly after.
  if (type == QEvent::FocusIn && !QApplication::activePopupWidget() && watched != centralWidget() &&
      watched->isWidgetType())
    guiUpdateTimer_.start(200);
  // A code editor of a file taking the focus is the place the user works at
  // now: the waypoints follow it.
  if (type == QEvent::FocusIn)
    if (auto *code = qobject_cast<TolmCodeEdit *>(watched))
      if (code->document()->hasPath() && editors().contains(code)) {
        const int line = code->document()->caret().line;
        WorkspaceHistories::of(this)->trail()->trackLocation(
            Bookmark(Path(code->filePath()), line + 1, -1, code->lines().value(line).trimmed()));
      }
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
  WindowGroup::makePendingDockWindows();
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

TolmDockWindow *TolmWindow::dockWindow(const QString &name) const
{
  if (TolmDockWindow *made = named_.value(name))
    return made;
  return makeDockWindowOnFirstUse(const_cast<TolmWindow *>(this), name);
}

void TolmWindow::hideWindow(TolmDockWindow *window)
{
  if (window)
    window->hideWindow();
}

void TolmWindow::handleMessage(const QString &message)
{
  lastMessage_ = message;
  // Another start of the program names a file: a solution opens, a
  // package installs, a file to edit opens in an editor (nothing in it
  // runs; a directory or other non-file is refused with a message by the
  // opening). Of the other files only those whose type opens them for editing are
  // taken; an unknown type, or one that loads, runs or builds, is passed
  // over (the extension of a solution or package is matched exactly, so
  // "x.KQP" is no solution either).
  if (!message.isEmpty() && QFileInfo::exists(message)) {
    const QString extension = QFileInfo(message).isFile() ? QFileInfo(message).completeSuffix() : QString();
    if (extension == QLatin1String("kqp")) {
      showMessage(QStringLiteral("Opening %1").arg(message));
      openSolution(message);
    } else if (extension == QLatin1String("kqq")) {
      showMessage(QStringLiteral("Opening %1").arg(message));
      QString name = QFileInfo(message).fileName().section(QLatin1Char('.'), 0, 0);
      packageSystem()->installPackage(message, name, true);
    } else if (const FileType *type = fileTypes().fileType(message);
               type && (type->defaultOperations() & FileType::Edit)) {
      showMessage(QStringLiteral("Opening %1").arg(message));
      openFile(Path(message), 0);
    }
  }
  if (isMinimized())
    showNormal();
  raise();
  activateWindow();
  emit messageHandled(message);
}

// Tools › Options: the environment options on the page shown last.
void TolmWindow::toolOptionsClicked()
{
  clearChangedSettings();
  fontsChanged_ = false;
  {
    EnvironmentOptionsDialog dialog(this);
    dialog.showRememberedPage();
    dialog.exec();
  }
  // The application fonts take effect in a new run.
  if (!fontsChanged_)
    return;
  const QString name = QString::fromUtf8(tolmName());
  const int answer = TolmMessageBox::run(
    TolmMessageBox::Warning, this, name, QStringLiteral("Restart Required"),
    QStringLiteral("<p>") + name +
      QStringLiteral(" needs to be restarted in order for the setting changes to take effect.</p><p>Do you want to "
                     "restart now?</p>"),
    TolmMessageBox::Yes, TolmMessageBox::No | TolmMessageBox::DefaultButton | TolmMessageBox::EscapeButton) & 0xff;
  if (answer != TolmMessageBox::Yes || !okToClose(QStringLiteral("Restarting")))
    return;
  // The window's own settings are kept as on an exit: restart does not
  // close the window.
  storeSplitterStates();
  saveSettings();
  restart();
}

// Search › Find in Files: the request is made in the dialog and runs in the
// Find And Replace window.
void TolmWindow::findInFiles()
{
  FindFilesDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // Through findWindow(), which hands the window this window's editors and
  // project files to search.
  FindWindow *window = findWindow();
  if (!window)
    return;
  window->showWindow();
  window->find(dialog.request());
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
