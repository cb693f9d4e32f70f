// The main window's side of the language-service windows: the outline
// follows the focused code editor, the documentation generator reads the
// unsaved text of open editors, the symbol browser lists the active
// project's executable and hands its symbol commands to the debugger's
// windows, and each loaded solution gets its libclang bridge for the source
// navigator.

#include "TolmWindow.h"
#include "LanguageSources.h"

#include "Bookmark.h"
#include "BreakpointWindow.h"
#include "BuildLog.h"
#include "ClangInterface.h"
#include "CodeEditDocument.h"
#include "DocGenSystem.h"
#include "ElfDwarfFile.h"
#include "ElfDisassemblyCodeEdit.h"
#include "ElfDwarfObjectFileInterface.h"
#include "ARMElfDwarfObjectFileInterface.h"
#include "ElfDwarfFiles.h"
#include "TolmDebugSession.h"
#include "FileTypes.h"
#include "FindWindow.h"
#include "GUIBuilder.h"
#include "OutlineWindow.h"
#include "OutputWindow.h"
#include "Path.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ReferencesWindow.h"
#include "SourceNavigatorWindow.h"
#include "SymbolsWindow.h"
#include "TolmCodeEdit.h"
#include "TolmDockWindow.h"
#include "WatchWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace
{
// A bridge goes with its solution.  One in the middle of a call (whose wait
// runs the event loop, where the solution may close) is deleted only once
// that call has returned.
void retireBridge(ClangInterface *bridge)
{
  if (!bridge)
    return;
  if (!bridge->isBusy()) {
    delete bridge;
    return;
  }
  auto *timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QObject::destroyed, [bridge] { delete bridge; });
  QObject::connect(timer, &QTimer::timeout, timer, [timer, bridge] {
    if (!bridge->isBusy()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

// What the documentation generator asks of the IDE: the lines of the code
// editor that shows a file, and the texts of the GUI description beside
// the program.
class EditorDocGenSystem : public DocGenSystem
{
public:
  explicit EditorDocGenSystem(TolmWindow *window) : window_(window)
  {
    QString error;
    const QString gui = QCoreApplication::applicationDirPath() + QStringLiteral("/tolm.xml");
    if (QFileInfo(gui).isFile())
      loadGuiDefinitions(gui, error);
  }

  bool editorLines(const QString &path, QStringList &lines) const override
  {
    if (!window_ || window_->isClosing())
      return false;
    auto *code = qobject_cast<CodeEdit *>(window_->findEditor(Path(path)));
    if (!code)
      return false;
    lines = code->lines();
    return true;
  }

private:
  QPointer<TolmWindow> window_;
};

// The state the hook-up keeps, a child of the main window: the installed
// documentation answers, the executable the symbol browser shows, and the
// bridge of the loaded solution.
class LanguageWindowsState : public QObject
{
public:
  explicit LanguageWindowsState(TolmWindow *window) : QObject(window), window(window), docgen(window)
  {
    setObjectName(QStringLiteral("LanguageWindowsState"));
    DocGenSystem::install(&docgen);
  }
  ~LanguageWindowsState() override
  {
    release();
    if (DocGenSystem::instance() == &docgen)
      DocGenSystem::install(nullptr);
    if (clangBridge == bridge)
      clangBridge = nullptr;
    retireBridge(bridge);
  }

  // The object file of the executable at path, taken from the window's
  // shared files and taken again when the file changed since; null when
  // there is none.
  ObjectFileInterface *objectFile(const QString &path)
  {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
      release();
      return nullptr;
    }
    if (path != filePath || info.lastModified() != fileTime || !object) {
      release();
      ElfDwarfFiles *shared = window->elfFiles();
      if (!shared)
        return nullptr;
      filePath = path;
      fileTime = info.lastModified();
      try {
        file = shared->open(Path(path), true, 0, false, false, true);
        if (file) {
          files = shared;
          object = std::make_unique<ARMElfDwarfObjectFileInterface>(file);
        }
      } catch (...) {
        // Not an ELF file the reader accepts: nothing to list.
        release();
      }
    }
    return object.get();
  }
  // Gives the file back to the shared files.
  void release()
  {
    object.reset();
    if (file && files)
      files->close(file);
    file = nullptr;
    files = nullptr;
  }

  TolmWindow *window;
  EditorDocGenSystem docgen;
  QString filePath;
  QDateTime fileTime;
  ElfDwarfFiles *files = nullptr;
  ElfDwarfFile *file = nullptr;
  std::unique_ptr<ElfDwarfObjectFileInterface> object;
  ClangInterface *bridge = nullptr;
};

// Gives the outline window the current code editor whenever it is shown.
class OutlineShowFilter : public QObject
{
public:
  OutlineShowFilter(TolmWindow *window, OutlineWindow *outline) : QObject(outline), window_(window), outline_(outline)
  {
  }
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == outline_ && event->type() == QEvent::Show && window_ && !window_->isClosing())
      outline_->setEditor(window_->currentCodeEdit(false));
    return false;
  }

private:
  QPointer<TolmWindow> window_;
  OutlineWindow *outline_;
};

// What the index parses a source with: the project's options for it, their
// macros expanded as a build expands them, then the source itself.
// A file's index arguments: its project's options, the project directory as
// the working directory, and the file itself.
QStringList indexArguments(ProjectSystem *ps, ProjectElement *node, const QString &configuration, const QString &path)
{
  QStringList arguments;
  for (const QString &argument : ps->indexerArguments(node, configuration))
    arguments << (argument.contains(QLatin1String("$(")) ? ps->expandMacros(node, argument, configuration) : argument);
  arguments << QStringLiteral("-working-directory=") + ps->projectDirectory(node);
  arguments << path;
  return arguments;
}

QList<ClangNavigator::ProjectSource> projectSources(TolmWindow *window)
{
  QList<ClangNavigator::ProjectSource> sources;
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *project = window->activeProject();
  if (!ps || !project)
    return sources;
  const QString configuration = window->buildConfiguration();
  for (ProjectElement *node : ProjectSystem::fileNodes(project)) {
    const QString path = ps->absoluteFilePath(node, configuration);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("c") && suffix != QLatin1String("cpp") && suffix != QLatin1String("cc") &&
        suffix != QLatin1String("cxx"))
      continue;
    sources.append({path, indexArguments(ps, node, configuration, path)});
  }
  return sources;
}

// Go To Disassembly without a debug session: the active project's program,
// opened by its file type when no editor shows it, its listing at the
// address, focused.
void locateInProgramListing(TolmWindow *window, uint32_t address)
{
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *project = window->activeProject();
  const QString program = ps && project ? ps->outputFileName(project, window->buildConfiguration(), true) : QString();
  if (program.isEmpty() || !QFileInfo::exists(program))
    return;
  auto *listing = qobject_cast<ElfDisassemblyCodeEdit *>(window->findEditor(Path(program)));
  if (!listing) {
    FileType *type = window->fileTypes().fileType(Path(program));
    if (!type || !type->disassemble(Path(program), project))
      return;
    listing = qobject_cast<ElfDisassemblyCodeEdit *>(window->findEditor(Path(program)));
  }
  if (!listing || !listing->locateAddress(address))
    return;
  window->focusEdit(listing);
}
} // namespace

void releaseSymbolBrowserFile(TolmWindow *window)
{
  // (The state is the window's only child of that name.)
  if (QObject *state = window ? window->findChild<QObject *>(QStringLiteral("LanguageWindowsState"),
                                                             Qt::FindDirectChildrenOnly)
                              : nullptr)
    static_cast<LanguageWindowsState *>(state)->release();
}

QStringList indexArgumentsOf(TolmWindow *window, const QString &path)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (window && ps && ps->solution()) {
    const QString configuration = window->buildConfiguration();
    if (ProjectElement *node = ps->findNodeByPath(ps->solution(), configuration, Path(path))) {
      // A project kept out of indexing gives its files nothing to parse.
      if (ps->propertyValue(node, QStringLiteral("project_inhibit_indexing"), configuration) == QLatin1String("Yes"))
        return QStringList();
      return indexArguments(ps, node, configuration, path);
    }
  }
  return QStringList{path};
}

QList<ClangNavigator::ProjectSource> indexedSources(TolmWindow *window)
{
  return window ? projectSources(window) : QList<ClangNavigator::ProjectSource>();
}

void TolmWindow::attachLanguageWindows()
{
  // Once per window.
  if (findChild<QObject *>(QStringLiteral("LanguageWindowsState"), Qt::FindDirectChildrenOnly))
    return;
  auto *state = new LanguageWindowsState(this);

  // The outline shows the focused code editor, and keeps the last one while
  // the focus is elsewhere.
  if (auto *outline = findChild<OutlineWindow *>()) {
    // (The window may be part way through its destruction when the focus
    // moves: only the widgets are asked.)
    QWidget *mainWindow = this;
    connect(qApp, &QApplication::focusChanged, outline, [outline, mainWindow](QWidget *, QWidget *now) {
      if (!now)
        return;
      for (QWidget *w = now; w; w = w->parentWidget())
        if (auto *code = qobject_cast<TolmCodeEdit *>(w); code && code->window() == mainWindow) {
          outline->setEditor(code);
          return;
        }
    });
    outline->installEventFilter(new OutlineShowFilter(this, outline));
    connect(outline, &OutlineWindow::navigated, this, [this] {
      if (TolmCodeEdit *code = currentCodeEdit(false))
        code->setFocus();
    });
  }

  // The symbol browser: the active project's executable.
  if (auto *symbols = findChild<SymbolsWindow *>()) {
    QPointer<LanguageWindowsState> guard(state);
    symbols->setObjectFileProvider([this, guard]() -> SymbolsWindow::ObjectFiles {
      ProjectSystem *ps = ProjectSystem::instance();
      ProjectElement *project = activeProject();
      if (!guard || !ps || !project)
        return {};
      const QString path = ps->outputFileName(project, buildConfiguration(), true);
      ObjectFileInterface *object = guard->objectFile(path);
      if (!object)
        return {};
      return {{QFileInfo(path).fileName(), object}};
    });
    connect(symbols, &SymbolsWindow::openSource, this,
            [this](const QString &file, int line) { openFileAtLine(Path(file), 1, line); });
    connect(symbols, &SymbolsWindow::locateMemoryRequested, this, [this](quint32 address, quint32 size) {
      // The first memory window on show, else the first one.
      TolmDockWindow *memory = nullptr;
      for (const char *name : {"Memory1", "Memory2", "Memory3", "Memory4"})
        if (TolmDockWindow *w = dockWindow(QString::fromLatin1(name)); w && (!memory || (w->isVisible() && !memory->isVisible())))
          memory = w;
      if (memory && QMetaObject::invokeMethod(memory, "update", Q_ARG(unsigned, unsigned(address)),
                                              Q_ARG(unsigned, unsigned(size))))
        memory->showWindow();
    });
    connect(symbols, &SymbolsWindow::locateDisassemblyRequested, this, [this](quint32 address) {
      // Without a session: the listing of the active project's program.
      if (this->state() != Running && this->state() != Stopped) {
        locateInProgramListing(this, address);
        return;
      }
      auto *disassembly = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_disassembly_window")));
      QLineEdit *field = disassembly ? disassembly->findChild<QLineEdit *>() : nullptr;
      if (!field)
        return;
      disassembly->showWindow();
      field->setText(QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')));
      QMetaObject::invokeMethod(disassembly, "locate");
    });
    connect(symbols, &SymbolsWindow::addToWatchRequested, this,
            [this](const QString &name, const QString &file, int line) {
              WatchWindow *watch = WatchWindow::activeWatchWindow();
              if (!watch)
                watch = qobject_cast<WatchWindow *>(dockWindow(QStringLiteral("Watch1")));
              if (watch) {
                watch->addWatch(file, line, name, name);
                watch->showWindow();
              }
            });
    connect(symbols, &SymbolsWindow::expressionBreakpointRequested, this, [this](const QString &expression) {
      if (BreakpointWindow *breakpoints = breakpointWindow()) {
        breakpoints->showWindow();
        breakpoints->setExpressionBreakpoint(expression);
      }
    });
    connect(symbols, &SymbolsWindow::exportText, this, [this](const QString &text) {
      if (TolmCodeEdit *editor = newTextDocument(QStringLiteral("Symbols%1.txt")))
        editor->setText(text);
    });
    connect(symbols, &SymbolsWindow::findInFilesRequested, this, [this](const QString &text, int scope) {
      FindParameters request;
      request.findText = text;
      request.context = scope == SymbolsWindow::ProjectScope ? int(FindWindow::CurrentProject)
                                                             : int(FindWindow::EntireSolution);
      request.flags = FindParameters::WholeWord | FindParameters::MatchCase;
      request.fileTypes = QStringLiteral("*.*");
      if (FindWindow *window = findWindow()) {
        window->showWindow();
        window->find(request);
      }
    });
  }

  // Each loaded solution gets a bridge of its own for the navigator; the
  // previous one goes with the previous solution.  Its references go to the
  // references window, whose places open in the editor.
  auto *references = findChild<ReferencesWindow *>();
  if (references)
    connect(references, &ReferencesWindow::locateBookmark, this, [this](const Bookmark &place) {
      openFileAtLine(Path(place.location()), place.column(), place.line());
    });
  if (auto *navigator = findChild<SourceNavigatorWindow *>()) {
    connect(navigator, &SourceNavigatorWindow::openLocation, this,
            [this](const QString &file, int line, int column) { openFileAtLine(Path(file), column + 1, line + 1); });
    if (references)
      connect(navigator, &SourceNavigatorWindow::referencesFound, references,
              [references](const QString &name, const std::vector<SourceNavigatorModel::Location> &places) {
                references->showWindow();
                references->showReferences(name, places);
              });
    navigator->setSourceProvider([this] { return projectSources(this); });
    // The parse log becomes the output window's "Source Navigator" pane.
    connect(navigator, &SourceNavigatorWindow::logCreated, this,
            [this](BuildLog *log) { addOutputPane(log, QStringLiteral("Source Navigator")); });
    connect(navigator, &SourceNavigatorWindow::showLogRequested, this, [this] {
      if (OutputWindow *output = outputWindow()) {
        output->showLog(QStringLiteral("Source Navigator"));
        output->show();
      }
    });
    if (ProjectSystem *ps = ProjectSystem::instance()) {
      QPointer<LanguageWindowsState> guard(state);
      // A closed solution's bridge goes with it (its index server ends).
      connect(ps, &ProjectSystem::solutionClosed, navigator, [guard, navigator] {
        if (!guard || !guard->bridge)
          return;
        navigator->setBridge(nullptr);
        navigator->invalidate();
        if (clangBridge == guard->bridge)
          clangBridge = nullptr;
        retireBridge(guard->bridge);
        guard->bridge = nullptr;
        if (auto *references = guard->parent()->findChild<ReferencesWindow *>()) {
          references->clear();
          references->setIndexerAvailable(false);
        }
      });
      connect(ps, &ProjectSystem::solutionLoaded, navigator, [guard, navigator] {
        if (!guard)
          return;
        navigator->setBridge(nullptr);
        if (clangBridge == guard->bridge)
          clangBridge = nullptr;
        retireBridge(guard->bridge);
        guard->bridge = createClangBridge();
        if (!clangBridge)
          clangBridge = guard->bridge;
        navigator->setBridge(guard->bridge);
        navigator->invalidate();
        if (auto *references = guard->parent()->findChild<ReferencesWindow *>()) {
          references->clear();
          references->setIndexerAvailable(guard->bridge != nullptr);
        }
      });
    }
  }
}
