#include "BuildLog.h"
#include "ClipboardRingWindow.h"
#include "TargetIOServerWindow.h"
#include "TolmDebugSession.h"
#include "MemoryUsageWindow.h"
#include "OutputWindow.h"
#include "ProjectSystem.h"
#include "DownloadsWindow.h"
#include "HelpBrowser.h"
#include "HelpContentsWindow.h"
#include "HistoryMenu.h"
#include "HistoryWindow.h"
#include "FindWindow.h"
#include "ARMProjectSystem.h"
#include "GCCProjectSystem.h"
#include "GCCSarnelWindow.h"
#include "ProjectWindow.h"
#include "ProjectItem.h"
#include "SarnelProjectWindow.h"
#include "PropertiesWindow.h"
#include "FSConsole.h"
#include "QHttpDownloader.h"
#include "TolmPelliskIde.h"
#include "JavaScriptConsole.h"
#include "OutlineWindow.h"
#include "GUIBuilder.h"
#include "ScriptWindow.h"
#include "SarnelArgParse.h"
#include "ReferencesWindow.h"
#include "SourceNavigatorWindow.h"
#include "SymbolsWindow.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmWindow.h"
#include "WindowGroup.h"
#include "WindowsWindow.h"
#include "WorkspaceWindows.h"

#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

struct DockEntry
{
  const char *caption;
  const char *actionName;
  const char *objectName;
  const char *registeredName; // null: not registered
  // The dock site per perspective: "Perspective=site;...;=site of the others",
  // "*" before a site shows the window there, "^" makes it current.
  const char *sites;
};

// A dock window whose content comes with a later part of the program.
class PlaceholderWindow : public TolmDockWindow
{
public:
  PlaceholderWindow(const QString &caption, const QString &actionName, QWidget *parent, const QString &name,
                    const char *sites)
    : TolmDockWindow(caption, actionName, parent, name)
  {
    for (const QString &entry : QString::fromLatin1(sites).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      sites_.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  }
  QString defaultDockSite(const QString &perspective) const override
  {
    return sites_.value(perspective, sites_.value(QString(), QStringLiteral("DockRightMiddle")));
  }

private:
  QMap<QString, QString> sites_;
};

// The dock windows of the frame, in their order of creation.
const DockEntry kDocks[] = {
  {"M&emory Usage", "MemoryUsageWindow", "$ide_memory_usage_window", nullptr, "Standard=*DockRightTop;=DockRightTop"},
  {"&Downloads", "DownloadsWindow", "$ide_downloads_window", nullptr, "=DockBottom"},
  {"Latest &News", "LatestNewsWindow", "$ide_latest_news_window", nullptr, "=DockRightMiddle"},
  {"Recent Files", "FileHistoryWindow", "$ide_file_history_window", nullptr, "=DockLeftMiddle"},
  {"Recent Projects", "ProjectHistoryWindow", "$ide_project_history_window", nullptr, "=DockLeftMiddle"},
  {"Favorites", "FavoritesWindow", "$ide_favorites_window", nullptr, "=DockLeftMiddle"},
  {"Waypoints", "WaypointsWindow", "$ide_waypoint_window", nullptr, "=DockLeftMiddle"},
  {"Browser History", "BrowserHistoryWindow", "$ide_browser_history_window", nullptr, "=DockLeftMiddle"},
  {"Tasks", "TasksWindow", "$ide_tasks_window", nullptr, "=DockBottom"},
  {"Calcpad", "CalcpadWindow", "$ide_calcpad_window", nullptr, "=DockRightMiddle"},
  {"Properties &Window", "PropertiesWindow", "$ide_properties_window", nullptr, "Standard=*DockRightBottom;Properties=*DockEditLeft;=DockRightBottom"},
  {"Ter&minal Emulator", "TerminalEmulatorWindow", "$ide_terminal_emulator_window", nullptr, "Debug=*DockBottom;=DockBottom"},
  {"Boo&kmarks", "BookmarksWindow", "$ide_bookmarks_window", "Bookmarks", "=DockRightMiddle"},
  {"Error List", "ErrorsWindow", "$ide_errors_window", nullptr, "=DockBottom"},
  {"Clipboard &Ring", "ClipboardRingWindow", "$ide_clipboard_ring", nullptr, "=DockRightMiddle"},
  {"&Windows", "WindowsWindow", "$ide_windows_window", nullptr, "=DockRightMiddle"},
  {"&Output", "OutputWindow", "$ide_output_window", nullptr, "Standard=^DockBottom;Debug=*DockBottom;=DockBottom"},
  {"Find And Replace", "FindWindow", "$ide_find_window", nullptr, "=DockLeftMiddle"},
  {"References", "ReferencesWindow", "$ide_references_window", nullptr, "=DockLeftMiddle"},
  {"&Script Console", "ScriptWindow", "$ide_script_console_window", nullptr, "=DockBottomRight"},
  {"S&ymbol Browser", "SymbolBrowserWindow", "$ide_symbols_window", nullptr, "=DockRightMiddle"},
  {"&Breakpoints", "BreakpointsWindow", "$ide_breakpoint_window", "Breakpoints", "Debug=*DockBottomRight;=DockRightMiddle"},
  {"Code O&utline", "OutlineWindow", "$ide_outline_window", nullptr, "=DockLeftMiddle"},
  {"&Immediate", "DebugImmediateWindow", "$ide_immediate_window", nullptr, "=DockBottom"},
  {"Pending Changes", "PendingChangesWindow", "$ide_pending_changes", nullptr, "=DockBottom"},
  {"&Locals", "LocalsWindow", "$ide_locals_window", nullptr, "Debug=*DockRightMiddle;=DockRightMiddle"},
  {"&Globals", "GlobalsWindow", "$ide_globals_window", nullptr, "Debug=*DockRightMiddle;=DockRightMiddle"},
  {"&Autos", "AutosWindow", "$ide_autos_window", nullptr, "Debug=*DockRightMiddle;=DockRightMiddle"},
  {"Watch &1", "Watch1Window", "$ide_watch_window", "Watch1", "Debug=*DockRightMiddle;=DockRightMiddle"},
  {"Watch &2", "Watch2Window", "$ide_watch_window", "Watch2", "=DockRightMiddle"},
  {"Watch &3", "Watch3Window", "$ide_watch_window", "Watch3", "=DockRightMiddle"},
  {"Watch &4", "Watch4Window", "$ide_watch_window", "Watch4", "=DockRightMiddle"},
  {"Registers &1", "Registers1Window", "$ide_register_window", "Register1", "Debug=^DockRightBottom;=DockRightBottom"},
  {"Registers &2", "Registers2Window", "$ide_register_window", "Register2", "=DockRightBottom"},
  {"Registers &3", "Registers3Window", "$ide_register_window", "Register3", "=DockRightBottom"},
  {"Registers &4", "Registers4Window", "$ide_register_window", "Register4", "=DockRightBottom"},
  {"T&hreads", "ThreadsWindow", "$ide_threads_window", nullptr, "=DockRightMiddle"},
  {"&Call Stack", "CallsWindow", "$ide_calls_window", nullptr, "Debug=*DockBottomRight;=DockBottomRight"},
  {"Memory &1", "Memory1Window", "$ide_memory_window", "Memory1", "Debug=*DockBottom;=DockBottom"},
  {"Memory &2", "Memory2Window", "$ide_memory_window", "Memory2", "=DockBottom"},
  {"Memory &3", "Memory3Window", "$ide_memory_window", "Memory3", "=DockBottom"},
  {"Memory &4", "Memory4Window", "$ide_memory_window", "Memory4", "=DockBottom"},
  {"Disassembly", "DisassemblyWindow", "$ide_disassembly_window", nullptr, "Debug=*DockLeftTop;=DockLeftTop"},
  {"Fra&me Buffer", "FrameBufferWindow", "$ide_frame_buffer_window", "FrameBufferWindow", "=DockLeftBottom"},
  {"Execution &Trace", "ExecutionTraceWindow", "$ide_trace_window", "TraceWindow", "=DockBottom"},
  {"Dashboard", "Dashboard", "$ide_dashboard_window", nullptr, "Properties=DockEditLeft;=^DockEditLeft"},
  {"E&xecution Profile", "ExecutionProfileWindow", "$ide_execution_count_window", "ExecutionProfileWindow", "=DockBottom"},
  {"Source &Navigator", "SourceNavigatorWindow", "$ide_source_navigator", nullptr, "=DockLeftMiddle"},
};

TolmDockWindow *placeholder(TolmWindow *window, const char *caption, const char *actionName, const char *objectName,
                            const char *sites)
{
  auto *dock = new PlaceholderWindow(QString::fromUtf8(caption), QString::fromLatin1(actionName), window,
                                     QString::fromLatin1(objectName), sites);
  auto *label = new QLabel(QStringLiteral("No content"), dock);
  label->setAlignment(Qt::AlignCenter);
  label->setEnabled(false);
  dock->mainLayout()->addWidget(label);
  return dock;
}

// The output window with the build transcript and the target log.
void createOutputWindow(TolmWindow *window)
{
  auto *output = new OutputWindow(window);
  auto *transcript = new BuildLog(output, QStringLiteral("#Build_Log"));
  auto *target = new BuildLog(output, QStringLiteral("#Target_Log"));
  window->setBuildLog(transcript, output);
  QList<QAction *> options;
  for (const char *name : {"BuildShowCommandLinesOn", "BuildShowRawErrorOutput", "BuildShowBuildInformation"})
    if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      options << action;
  window->addOutputPane(transcript, QStringLiteral("&Transcript"), options);
  window->addOutputPane(target, QStringLiteral("&Target"));
  output->showLog(QStringLiteral("&Transcript"));
  output->hide();
  // With connection debugging on, every step of a download goes to the
  // "&Network Log" pane, made at the first line.
  QPointer<TolmWindow> owner(window);
  QPointer<BuildLog> networkLog;
  QHttpDownloader::setNetworkLogSink([owner, networkLog](const QString &line) mutable {
    if (!owner || !owner->outputWindow())
      return;
    if (!networkLog) {
      networkLog = new BuildLog(owner->outputWindow(), QStringLiteral("#Network_Log"));
      owner->addOutputPane(networkLog, QStringLiteral("&Network Log"));
    }
    networkLog->addMessage(line);
  });
}

// The menus over the history windows' stores, placed by name in the menus
// (the File menu's recent solutions and files among them); an entry chosen
// there, or opened in a history window (recent files and solutions,
// favourites, waypoints, browser history, tasks, the error list), opens its
// place: a solution, a file at its line, a page.
void createHistoryMenus(TolmWindow *window)
{
  for (const char *name : {"RecentFilesMenu", "MostVisitedFilesMenu", "RecentProjectsMenu", "MostVisitedProjectsMenu",
                           "FavoritesMenu", "BrowserHistoryMenu", "MostVisitedPagesMenu", "TasksMenu"})
    if (HistoryMenu *menu = createHistoryMenu(window, QString::fromLatin1(name))) {
      GUIBuilder::registerWidget(menu, menu->objectName());
      QObject::connect(menu, &HistoryMenu::bookmarkSelected, window, &TolmWindow::locateBookmark);
    }
  // Their rows' context menus offer the main window's open-with menu for
  // the row's place.
  HistoryWindow::setOpenWithMenu([](const Bookmark &bookmark) -> QMenu * {
    TolmWindow *main = TolmWindow::instance();
    if (!main)
      return nullptr;
    main->setContextBookmark(bookmark);
    return main->openWithMenu();
  });
  for (const char *name : {"$ide_file_history_window", "$ide_project_history_window", "$ide_favorites_window",
                           "$ide_waypoint_window", "$ide_browser_history_window", "$ide_tasks_window",
                           "$ide_errors_window"})
    if (auto *history = window->findChild<HistoryWindow *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
      QObject::connect(history, &HistoryWindow::locateBookmark, window, &TolmWindow::locateBookmark);
}

} // namespace

void createDockWindows(TolmWindow *window)
{
  ProjectWindow *explorer = window->createProjectExplorer();
  // The active project the explorer makes is the one the Build tool bar's
  // selectors show.
  QObject::connect(explorer, &ProjectWindow::activeProjectChanged, window, &TolmWindow::activeProjectChanged);
  // Compile names the selected file while the explorer has the focus.
  // (The window is looked up by its class: rows change while it is being
  // destroyed, when it is no longer a TolmWindow.)
  QPointer<QWidget> self(window);
  QObject::connect(explorer->tree(), &QTreeWidget::currentItemChanged, window, [self] {
    auto *w = qobject_cast<TolmWindow *>(self.data());
    if (w && !w->isClosing())
      w->updateCompileCommand();
  });
  window->createSourceControlSystem(explorer);
  // The explorer owns the IDE's project system, so its rows go before the
  // nodes they show.
  if (!ProjectSystem::instance())
    (new ARMProjectSystem(window->templatesFile(), QStringList{QString()}, false))->setParent(explorer);
  else if (auto *host = qobject_cast<GCCSarnelWindow *>(window); host && !host->projectSystem()->QObject::parent())
    host->projectSystem()->setParent(explorer); // the host window's own

  window->registerDockWindow(QStringLiteral("Project"), explorer);
  for (const DockEntry &entry : kDocks) {
    const bool script = QLatin1String(entry.actionName) == QLatin1String("ScriptWindow");
    const bool ring = QLatin1String(entry.objectName) == QLatin1String("$ide_clipboard_ring");
    const bool windows = QLatin1String(entry.objectName) == QLatin1String("$ide_windows_window");
    if (QLatin1String(entry.objectName) == QLatin1String("$ide_memory_usage_window")) {
      auto *memory = new MemoryUsageWindow(window, [window]() -> QString {
        ProjectSystem *ps = ProjectSystem::instance();
        ProjectElement *project = window->activeProject();
        return ps && project ? ps->outputFileName(project, window->buildConfiguration(), true) : QString();
      });
      memory->setMemoryMapProvider([window]() -> QString {
        ProjectSystem *ps = ProjectSystem::instance();
        ProjectElement *project = window->activeProject();
        QString map;
        return ps && project && ps->memoryMapFile(project, window->buildConfiguration(), map) ? map : QString();
      });
      memory->hide();
      continue;
    }
    // The terminal emulator comes with the Targets window.
    if (QLatin1String(entry.objectName) == QLatin1String("$ide_terminal_emulator_window"))
      continue;
    if (QLatin1String(entry.objectName) == QLatin1String("$ide_output_window")) {
      createOutputWindow(window);
      continue;
    }
    const QLatin1String objectName(entry.objectName);
    TolmDockWindow *dock = nullptr;
    if (windows)
      dock = new WindowsWindow(window);
    else if (script)
      dock = new ScriptWindow(QString::fromUtf8(entry.caption), QString::fromLatin1(entry.actionName), window,
                              QString::fromLatin1(entry.objectName));
    else if (ring) {
      dock = new ClipboardRingWindow(window);
      window->attachClipboardRing(static_cast<ClipboardRingWindow *>(dock));
    }
    else if (objectName == QLatin1String("$ide_properties_window"))
      dock = new PropertiesWindow(window);
    else if (objectName == QLatin1String("$ide_find_window")) {
      auto *find = new FindWindow(window);
      window->attachFindWindow(find);
      dock = find;
    }
    else if (objectName == QLatin1String("$ide_downloads_window"))
      dock = new DownloadsWindow(window->downloadManager(), window);
    else if ((dock = createWorkspaceWindow(window, QString::fromLatin1(entry.objectName))))
      ;
    else if ((dock = createDebuggerWindow(window, QString::fromLatin1(entry.objectName),
                                          QString::fromLatin1(entry.actionName))))
      ;
    else if (objectName == QLatin1String("$ide_outline_window"))
      dock = new OutlineWindow(window);
    else if (objectName == QLatin1String("$ide_symbols_window"))
      dock = new SymbolsWindow(window);
    else if (objectName == QLatin1String("$ide_source_navigator"))
      dock = new SourceNavigatorWindow(window);
    else if (objectName == QLatin1String("$ide_references_window"))
      dock = new ReferencesWindow(window);
    else
      dock = placeholder(window, entry.caption, entry.actionName, entry.objectName, entry.sites);
    if (script) {
      auto *scripts = static_cast<ScriptWindow *>(dock);
      // The Forth console's IDE words act on this window.
      auto *ide = new TolmPelliskIde(window, scripts);
      ide->setPage(scripts->addPage(new FSConsole(nullptr, nullptr, ide), QStringLiteral("Forth")));
      scripts->javaScriptConsole()->setContextInitialiser(
        [window](ESContext *context) { window->initialiseScriptContext(context); });
    }
    if (entry.registeredName)
      window->registerDockWindow(QString::fromLatin1(entry.registeredName), dock);
    if (QLatin1String(entry.actionName) == QLatin1String("ExecutionTraceWindow"))
      GUIBuilder::registerWidget(dock, QStringLiteral("ExecutionTraceWindow"));
    dock->hide();
  }
  createHistoryMenus(window);
  // The Bookmarks window's commands and its part of the session file.
  window->connectEditorBookmarks(nullptr);
  (new TargetIOServerWindow(window))->hide();
  window->createTargetWindows();
  // The debug session finds its terminal and target log.
  window->attachDebugWindows();
  // The outline, symbol browser and navigator follow the editors and the
  // loaded solution.
  window->attachLanguageWindows();
  window->attachSourceControlLog();
  window->packageSystem();
  window->createHelpWindows();
  window->helpContentsWindow()->hide();
  window->helpBrowser()->hide();
  // Every dock window starts at its default site; the first perspective
  // then places each where it was left.
  QList<TolmDockWindow *> docks = window->findChildren<TolmDockWindow *>(Qt::FindDirectChildrenOnly);
  WindowGroup::setDockWindows(docks);
  for (TolmDockWindow *dock : docks)
    if (WindowGroup *site = window->dockSite(dock->dockSiteName(QStringLiteral("Standard"))))
      site->placeWindow(dock, WindowGroup::Hidden);
}
