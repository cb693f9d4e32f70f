// The main window's side of the code editors: the execution line of the
// stopped program in the editor of its file, and what the method and
// include searches ask of the loaded solution (which files are in it, where
// an included file is, how to open a place).

#include "TolmWindow.h"
#include "LanguageSources.h"

#include "BookmarkIcons.h"
#include "BreakpointWindow.h"
#include "BuildLog.h"
#include "CodeEditFindMethodDialog.h"
#include "GUIBuilder.h"
#include "MemoryWindow.h"
#include "ProjectWindow.h"
#include "ReferencesWindow.h"
#include "TolmDialog.h"
#include "Path.h"
#include "Bookmark.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProductIdentity.h"
#include "TolmMessageBox.h"
#include "SourceNavigatorWindow.h"
#include "SourceNavigatorModel.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmDockWindow.h"
#include "QuickWatchDialog.h"
#include "WatchWindow.h"
#include "MethodMatcher.h"
#include "ProjectSystem.h"
#include "StandardProjectSystem.h"
#include "SuggestionPopup.h"
#include "TolmCodeEdit.h"
#include "Tools.h"
#include "WindowGroup.h"
#include "HistoryManager.h"
#include "WorkspaceWindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace {
bool sameEditorFile(const QString &a, const QString &b)
{
  if (a.isEmpty() || b.isEmpty())
    return false;
  if (a == b)
    return true;
  const QFileInfo fa(a), fb(b);
  return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

const QList<const char *> &codeEditorCommands()
{
  // The forwarded commands only a code editor takes and no other rule of
  // the window enables (the debugger's and the breakpoints' follow the
  // debug state and the solution).
  static const QList<const char *> names = {
    "EditCycleClipboardRing", "EditSetArgument0", "EditSetArgument1", "EditSetArgument2", "EditSetArgument3",
    "EditSetArgument4", "EditSetArgument5", "EditSetArgument6", "EditSetArgument7", "EditSetArgument8",
    "EditSetArgument9", "EditCutAppend", "EditCutLines", "EditCutLinesAppend", "EditCutMarked",
    "EditCutMarkedAppend", "EditCopyAppend", "EditCopyLines", "EditCopyLinesAppend", "EditCopyMarked",
    "EditCopyMarkedAppend", "EditPasteAsString", "EditPasteAsComment", "EditPasteAsHTML", "EditDeleteStartOfLine",
    "EditDeleteEndOfLine", "EditDeleteWord", "EditSwapAnchors", "EditSelectWord", "EditIndent", "EditOutdent", "EditColumnTidy", "EditFormat",
    "EditDeleteTrailingWhitespace", "EditJoinLines", "EditJoinLinesWithoutSpace", "EditComment", "EditUncomment",
    "EditSortAscending", "EditSortDescending", "EditDuplicateLine", "EditTransposeLines", "EditTransposeWords",
    "EditGoToDefinition", "EditGoToDeclaration", "EditFindReferences", "EditMatchDelimiter", "EditInsertHardTab",
    "EditTabify", "EditUntabify",
    "EditAlignLeft", "EditAlignRight", "EditCenter", "EditConvertToHTML", "EditConvertToString", "EditUppercase",
    "EditLowercase", "EditSwitchcase", "EditCamelcase", "EditSplitcase", "EditFindIncremental", "EditFindMethod",
    "EditFindInclude", "EditReplaceNext", "EditReplaceAll", "EditFindMarkAll", "EditFindNextFunction",
    "EditFindPrevFunction", "HTMLBold", "HTMLItalic", "HTMLUnderline", "DebugAddToWatch", "DebugDeleteWatch",
    "EditIncreaseTextSize", "EditDecreaseTextSize", "EditShowSuggestions", "HTMLSuperscript", "HTMLSubscript",
    "HTMLBulletList", "HTMLNumberedList", "HTMLListItem", "HTMLHorizontalLine", "HTMLHeading1", "HTMLHeading2",
    "HTMLHeading3", "HTMLHeading4", "HTMLHeading5", "HTMLHeading6", "EditRestoreTextSize", "EditSelectBlock",
    "EditIncreaseTabSize", "EditDecreaseTabSize"};
  return names;
}
} // namespace

void TolmWindow::showExecutionLine()
{
  const bool stopped = state() == Stopped && stopLine() > 0;
  const QString file = stopped ? stopFile() : QString();
  for (TolmCodeEdit *edit : codeEditors())
    edit->setExecutionLine(stopped && sameEditorFile(edit->filePath(), file) ? stopLine() - 1 : -1);
}

void TolmWindow::installEditorHooks()
{
  QPointer<TolmWindow> window(this);
  // The code editor's own commands go to the focused code editor, else the
  // current one: they can be chosen while there is one.
  // (The window is looked up by its class each time: focus moves while it
  // is being destroyed, when it is no longer a TolmWindow.)
  QPointer<QWidget> self(this);
  connect(qApp, &QApplication::focusChanged, this, [self](QWidget *, QWidget *now) {
    auto *window = qobject_cast<TolmWindow *>(self.data());
    if (!window || window->isClosing())
      return;
    bool editor = window->currentCodeEdit(false) != nullptr;
    for (QWidget *w = now; w && !editor; w = w->parentWidget())
      editor = qobject_cast<CodeEdit *>(w) != nullptr;
    for (const char *name : codeEditorCommands())
      if (auto *a = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
        if (window->forwarder(QString::fromLatin1(name)))
          a->setEnabled(editor);
    // Compile follows the focus: the editor's file, else the selection.
    window->updateCompileCommand();
  });
  // A closed editor's place (its caret line) goes into the file history,
  // so that Recent Files brings the user back there.
  CodeEdit::setCloseRecorder([window](CodeEdit *, const Bookmark &place) {
    if (window && window->isDisplayEnabled())
      WorkspaceHistories::of(window)->files()->addBookmark(place);
  });
  // A file of the loaded solution is indexed as it is; any other file has
  // no index data.
  MethodMatcher::setCompileArguments([window](const QString &path) {
    ProjectSystem *system = ProjectSystem::instance();
    if (!window || !system || !system->solution() || path.isEmpty())
      return QStringList();
    if (!system->findNodeByPath(system->solution(), window->buildConfiguration(), Path(path)))
      return QStringList();
    return QStringList{path};
  });
  CodeEditFindMethodDialog::setIncludeFinder([window](const QString &name, bool, const QString &directory) {
    auto *system = dynamic_cast<StandardProjectSystem *>(ProjectSystem::instance());
    if (!window || !system || !system->solution() || !window->isSolutionLoaded())
      return QString();
    return system->findIncludeFile(directory, name, window->activeProject(), window->buildConfiguration());
  });
  // The editors' menus take the main window's actions and follow its debug
  // state.
  TolmCodeEdit::Services &services = TolmCodeEdit::services();
  // Check Syntax in a source file of the loaded solution: the project
  // system's syntax check of its node, run by the Syntax Checker tool (its
  // output pane shows the compiler's verdict).
  auto syntaxNode = [window](const QString &path) -> ProjectElement * {
    ProjectSystem *system = ProjectSystem::instance();
    if (!window || !system || !system->solution() || !window->isSolutionLoaded() || path.isEmpty())
      return nullptr;
    ProjectElement *node = system->findNodeByPath(system->solution(), window->buildConfiguration(), Path(path));
    return node && system->canPreprocess(node, window->buildConfiguration()) ? node : nullptr;
  };
  // Files dropped on an editor open beside it, in its window group.
  services.openDroppedFile = [window](TolmCodeEdit *editor, const QString &path) {
    if (window)
      window->openTextFile(Path(path), 0, QString(), QPixmap(), editor ? WindowGroup::groupOf(editor) : nullptr);
  };
  services.projectCanCheckSyntax = [syntaxNode](const QString &path) { return syntaxNode(path) != nullptr; };
  services.projectCheckSyntax = [window, syntaxNode](const QString &path) {
    ProjectElement *node = syntaxNode(path);
    if (!node)
      return;
    for (Tool *tool : window->internalTools())
      if (tool->objectName() == QLatin1String("Tool.SyntaxChecker")) {
        tool->setTarget(node, window->buildConfiguration());
        tool->execute();
        return;
      }
  };
  // Go to definition that libclang can't answer: the source browser's
  // list when it is indexed, a note at the caret while it indexes, else
  // the offer to index the project.
  services.definitionInIndex = [window](const QString &symbol, const QString &usr) {
    auto *navigator = window ? window->findChild<SourceNavigatorWindow *>() : nullptr;
    if (!navigator || navigator->state() != SourceNavigatorWindow::Indexed)
      return false;
    const SourceNavigatorModel::Entry *hit = nullptr;
    for (const SourceNavigatorModel::Entry &entry : navigator->model().entries())
      if (!usr.isEmpty() && entry.usr == usr) {
        hit = &entry;
        break;
      }
    if (!hit)
      for (const SourceNavigatorModel::Entry &entry : navigator->model().entries())
        if (entry.displayName.startsWith(symbol)) {
          hit = &entry;
          break;
        }
    if (!hit || hit->location.line < 0)
      return false;
    window->goToBookmarkWithSnapback(
      Bookmark(Path(hit->location.file), hit->location.line + 1, hit->location.column + 1));
    return true;
  };
  services.definitionNotFound = [window](const QString &path, const QString &symbol, const QString &, int line,
                                         int column) {
    auto *navigator = window ? window->findChild<SourceNavigatorWindow *>() : nullptr;
    if (!navigator)
      return false;
    // Indexed: the list had no entry either; nothing more to offer.
    if (navigator->state() == SourceNavigatorWindow::Indexed)
      return true;
    if (navigator->state() == SourceNavigatorWindow::Indexing) {
      window->locateBookmark(Bookmark(Path(path), line + 1, column + 1,
                                      QStringLiteral("Definition of '%1' not found").arg(symbol), Bookmark::Warning));
      return true;
    }
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    EnvironmentPropertyValue *ask = settings ? settings->option(QStringLiteral("Text Editor/Ask For Index")) : nullptr;
    // Without asking (the option off, or the box's "show again" cleared)
    // the solution is indexed, as Yes does.
    const int answer = TolmMessageBox::run(
      TolmMessageBox::Question, window, QString::fromUtf8(tolmName()), QStringLiteral("Can't find symbol"),
      QStringLiteral("Can't find the symbol '%1' do you want to index the project?").arg(symbol),
      TolmDialog::Yes | TolmDialog::DefaultButton | TolmDialog::AnswerIfFalse, TolmDialog::No, 0, ask);
    if (answer == TolmDialog::Yes)
      navigator->showWindow();
    return true;
  };
  // Go to an included file looks the name up as the project system does.
  services.findIncludeFile = [window](const QString &, const QString &directory, const QString &name) {
    auto *system = dynamic_cast<StandardProjectSystem *>(ProjectSystem::instance());
    if (!window || !system || !system->solution() || !window->isSolutionLoaded())
      return QString();
    return system->findIncludeFile(directory, name, window->activeProject(), window->buildConfiguration());
  };
  // The build's notes, warnings and errors of the caret's line enter the
  // suggestion popup, each with its icon of the severity context.
  services.lineDiagnostics = [window](const QString &path, int line) {
    QList<Bookmark> out;
    BuildLog *log = window ? window->buildLog() : nullptr;
    if (!log || path.isEmpty())
      return out;
    for (int i = 0; i < log->resultCount(); ++i) {
      const Bookmark b = log->trackedBookmark(i);
      if (b.kind() >= Bookmark::Note && b.line() == line + 1 &&
          (Path(b.location()) == Path(path) || sameEditorFile(b.location(), path)))
        out << b;
    }
    return out;
  };
  SuggestionPopup::setBookmarkIcon(&BookmarkIcons::cachedIcon);
  services.sharedAction = [](const QString &name) { return qobject_cast<QAction *>(GUIBuilder::findObject(name)); };
  services.debugging = [window] {
    return window && (window->state() == TolmWindow::Running || window->state() == TolmWindow::Stopped);
  };
  services.stopped = [window] { return window && window->state() == TolmWindow::Stopped; };
  services.dataTip = [window](const QString &file, int line, const QString &expression) {
    return window ? window->dataTip(file, line, expression) : QString();
  };
  services.hasDebugger = [window] { return window && window->currentDebugger(); };
  services.sourceControlled = [window](const QString &path) {
    ProjectWindow *explorer = ProjectWindow::instance();
    ProjectSystem *system = ProjectSystem::instance();
    if (!window || !explorer || !system || !explorer->sourceControlActive())
      return false;
    ProjectElement *current = explorer->currentElement();
    return current && ProjectSystem::isFile(current) &&
           sameEditorFile(system->absoluteFilePath(current, window->buildConfiguration()), path);
  };
  services.toolsMenu = [window](const QString &path) -> QMenu * {
    if (!window)
      return nullptr;
    // The file's project node is the tools' context, where the window
    // keeps one.
    ProjectSystem *system = ProjectSystem::instance();
    ProjectElement *node = system && system->solution() && !path.isEmpty()
                             ? system->findNodeByPath(system->solution(), window->buildConfiguration(), Path(path))
                             : nullptr;
    window->setContextElement(node);
    auto *tools = window->findChild<QMenu *>(QStringLiteral("ToolsMenu"));
    return tools && !tools->actions().isEmpty() ? tools : nullptr;
  };
  services.webSearchTools = [window] {
    QList<QAction *> tools;
    if (window)
      for (WebSearchTool *tool : window->webSearchTools())
        tools << tool;
    return tools;
  };
  // The index arguments of a file of the solution, and the active
  // project's C and C++ sources, for the symbol commands: as the index
  // parses them.
  services.compileArguments = [window](const QString &path) { return indexArgumentsOf(window, path); };
  // A jump from the editor leaves a waypoint where the caret was.
  services.recordWaypoint = [window] {
    if (window)
      window->waypointSnapPoint();
  };
  services.projectSources = [window](const QString &) { return indexedSources(window); };
  services.findReferences = [window](const QString &name, const QString &usr) {
    auto *references = window ? window->findChild<ReferencesWindow *>() : nullptr;
    if (!references || !clangBridge)
      return;
    references->showWindow();
    references->showReferences(name, SourceNavigatorModel::references(
                                       clangBridge, TolmCodeEdit::services().projectSources(QString()), usr));
  };
  // The editor's debugger commands on the word at its caret.
  services.debugCommand = [window](const QString &command, const QString &word, const QString &file, int line) {
    if (!window)
      return;
    if (command == QLatin1String("locateMemory")) {
      // The most recently used memory window, else the first one.
      MemoryWindow *memory = MemoryWindow::mostRecent();
      if (!memory)
        memory = qobject_cast<MemoryWindow *>(window->dockWindow(QStringLiteral("Memory1")));
      if (!memory)
        return;
      memory->showWindow();
      memory->update(QLatin1Char('&') + word, QStringLiteral("sizeof ") + word);
      return;
    }
    if (command == QLatin1String("locateDisassembly")) {
      SymbolicDebuggerInterface *debugger = window->currentDebugger();
      if (!debugger || file.isEmpty())
        return;
      const uint32_t address = debugger->addressOfLine(QString(), file, line);
      if (address == SymbolicDebuggerInterface::noAddress)
        return;
      auto *disassembly =
        qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_disassembly_window")));
      QLineEdit *field = disassembly ? disassembly->findChild<QLineEdit *>() : nullptr;
      if (!field)
        return;
      disassembly->showWindow();
      field->setText(QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')));
      QMetaObject::invokeMethod(disassembly, "locate");
      return;
    }
    if (command == QLatin1String("quickWatch")) {
      QuickWatchDialog dialog(window->debugWindowHost(), window, file, line);
      if (!word.isEmpty())
        dialog.evaluate(word);
      if (TolmCodeEdit::services().runDialog)
        TolmCodeEdit::services().runDialog(&dialog);
      else
        dialog.exec();
      return;
    }
    if (command == QLatin1String("editBreakpoint")) {
      if (BreakpointWindow *breakpoints = window->breakpointWindow())
        breakpoints->editBreakpoint(Path(file), line);
      return;
    }
    if (command == QLatin1String("setExpressionBreakpoint")) {
      if (BreakpointWindow *breakpoints = window->breakpointWindow())
        breakpoints->setExpressionBreakpoint(word);
      return;
    }
    WatchWindow *watch = WatchWindow::activeWatchWindow();
    if (!watch)
      watch = qobject_cast<WatchWindow *>(window->dockWindow(QStringLiteral("Watch1")));
    if (!watch)
      return;
    if (command == QLatin1String("addToWatch")) {
      watch->addWatch(file, line, word, word);
      if (window->state() == TolmWindow::Running || window->state() == TolmWindow::Stopped)
        watch->showWindow();
    } else if (command == QLatin1String("removeFromWatch")) {
      watch->removeWatch(word);
    }
  };
  CodeEditFindMethodDialog::setPlaceOpener([window](const QString &path, int line, const QString &select) {
    if (!window)
      return;
    if (TolmCodeEdit *edit = window->openFileAtLine(Path(path), 0, line))
      if (!select.isEmpty())
        edit->gotoLineAndSelect(line, select);
  });
}
