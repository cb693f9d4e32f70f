#include "BuildLog.h"
#include "ClipboardRingWindow.h"
#include "TargetIOServerWindow.h"
#include "TolmDebugSession.h"
#include "MemoryUsageWindow.h"
#include "OutputWindow.h"
#include "ProjectSystem.h"
#include "DownloadsWindow.h"
#include "EnvironmentPropertyValue.h"
#include "ETMWindow.h"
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
#include "SessionObject.h"
#include "WindowsWindow.h"
#include "WorkspaceWindows.h"

#include <QDomDocument>
#include <QHash>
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

// The dock windows of the frame, in their order of creation.  A window made
// on first use is known by its entry until it is made: its caption and sites
// are the window's own.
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
  {"Calculator", "CalcpadWindow", "$ide_calcpad_window", nullptr, "=DockRightTop"},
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
  {"Frame Buffer", "FrameBufferWindow", "$ide_frame_buffer_window", "FrameBufferWindow", "=DockLeftBottom"},
  {"Execution &Trace", "ExecutionTraceWindow", "$ide_trace_window", "TraceWindow", "=DockBottom"},
  {"Dashboard", "Dashboard", "$ide_dashboard_window", nullptr, "Properties=DockEditLeft;=^DockEditLeft"},
  {"E&xecution Profile", "ExecutionProfileWindow", "$ide_execution_count_window", "ExecutionProfileWindow", "=DockBottom"},
  {"Source &Navigator", "SourceNavigatorWindow", "$ide_source_navigator", nullptr, "=DockLeftMiddle"},
};

// The ETM registers window, made with the Targets window.
const DockEntry kEtmDock = {"ETM Registers", "ETMWindow", "$arm_ide_etm_window", nullptr, "=DockBottom"};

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
  TolmDockWindow::showProgress(QStringLiteral("Creating Build Log..."));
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

// The debugger's windows that every perspective hides until the user shows
// them (the Debug perspective's own, the first watch, registers and memory
// windows among them, are made with the others): they can be made on first
// use.
bool isDebuggerDock(const DockEntry &entry)
{
  static const char *const names[] = {"$ide_immediate_window",       "$ide_threads_window",  "$ide_frame_buffer_window",
                                      "$ide_trace_window",           "$ide_calcpad_window",
                                      "$ide_execution_count_window"};
  for (const char *name : names)
    if (qstrcmp(entry.objectName, name) == 0)
      return true;
  static const char *const numbered[] = {"$ide_watch_window", "$ide_register_window", "$ide_memory_window"};
  const QByteArray action(entry.actionName);
  for (const char *name : numbered)
    if (qstrcmp(entry.objectName, name) == 0)
      return !action.contains('1');
  return false;
}

// The name of a debugger window's part of the session file, or none.
QString sessionNameOf(const DockEntry &entry)
{
  const QLatin1String object(entry.objectName);
  const QString action = QString::fromLatin1(entry.actionName);
  const auto numbered = [&action](const char *prefix, const char *name) {
    const int n = action.mid(int(qstrlen(prefix)), 1).toInt();
    return QString::fromLatin1(name) + QString::number(n < 1 ? 1 : n);
  };
  if (object == QLatin1String("$ide_watch_window"))
    return numbered("Watch", "Watch");
  if (object == QLatin1String("$ide_register_window"))
    return numbered("Registers", "Register");
  if (object == QLatin1String("$ide_memory_window"))
    return numbered("Memory", "Memory");
  if (object == QLatin1String("$ide_calls_window"))
    return QStringLiteral("CallsWindow");
  if (object == QLatin1String("$ide_trace_window"))
    return QStringLiteral("TraceWindow");
  if (object == QLatin1String("$ide_frame_buffer_window"))
    return QStringLiteral("FrameBufferWindow");
  return QString();
}

// A site string's entry for a perspective ("*" or "^" before a shown one).
QString siteOf(const DockEntry &entry, const QString &perspective)
{
  QMap<QString, QString> sites;
  for (const QString &part : QString::fromLatin1(entry.sites).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    sites.insert(part.section(QLatin1Char('='), 0, 0), part.section(QLatin1Char('='), 1));
  return sites.value(perspective, sites.value(QString(), QStringLiteral("DockRightMiddle")));
}

QString siteNameOf(const DockEntry &entry, const QString &perspective)
{
  QString site = siteOf(entry, perspective);
  if (site.startsWith(QLatin1Char('*')) || site.startsWith(QLatin1Char('^')))
    site.remove(0, 1);
  return site;
}

int defaultStateOf(const DockEntry &entry, const QString &perspective)
{
  const QString site = siteOf(entry, perspective);
  return site.startsWith(QLatin1Char('*')) ? 1 : site.startsWith(QLatin1Char('^')) ? 2 : 0;
}

// The caption the window gives itself (its commands' text, with "&").
QString windowCaptionOf(const DockEntry &entry) { return QString::fromUtf8(entry.caption); }

// The same without "&": the key of its settings.
QString captionOf(const DockEntry &entry) { return windowCaptionOf(entry).remove(QLatin1Char('&')); }

class DeferredDocks;

// A window's part of the session file while the window is not made: kept as
// it was read, written back as it was, and given to the window when it is
// made.
class PendingSession : public QObject, public SessionObject
{
public:
  PendingSession(DeferredDocks *docks, const QString &name);
  void resetState() override
  {
    restored_ = false;
    kept_ = QDomDocument();
  }
  void saveState(QDomDocument &document, QDomElement &element, const QString &) override
  {
    if (!restored_)
      return;
    const QDomElement kept = kept_.documentElement();
    if (kept.isNull())
      return;
    const QDomNamedNodeMap attributes = kept.attributes();
    for (int i = 0; i < attributes.count(); ++i)
      element.setAttribute(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    for (QDomNode child = kept.firstChild(); !child.isNull(); child = child.nextSibling())
      element.appendChild(document.importNode(child, true));
  }
  void restoreState(QDomDocument &document, QDomElement &element, const QString &directory) override;
  // Gives the kept part to the window's own session object.
  void handOver(SessionObject *real)
  {
    if (!restored_ || !real || real == this)
      return;
    QDomElement element = kept_.documentElement();
    real->restoreState(kept_, element, directory_);
  }
  QString name() const { return name_; }

private:
  DeferredDocks *docks_;
  QString name_;
  bool restored_ = false;
  QDomDocument kept_;
  QString directory_;
};

// The debugger windows of a main window not made yet, made when they are
// first looked up (by object name, by registered name, by their commands,
// by a perspective that shows them).
class DeferredDocks : public QObject
{
public:
  explicit DeferredDocks(TolmWindow *window) : QObject(window), window_(window)
  {
    all().insert(window, this);
    GUIBuilder::setObjectMaker([](const QString &name) -> QObject * {
      TolmWindow *main = TolmWindow::instance();
      DeferredDocks *docks = main ? all().value(main) : nullptr;
      return docks ? docks->makeByObjectName(name) : nullptr;
    });
    WindowGroup::setPendingDockWindows(
      [] {
        QList<WindowGroup::PendingDockWindow> list;
        for (DeferredDocks *docks : all())
          for (const DockEntry *entry : docks->pending_)
            list.append({captionOf(*entry), [entry](const QString &perspective) { return siteNameOf(*entry, perspective); }});
        return list;
      },
      [] {
        for (DeferredDocks *docks : all().values())
          docks->makeAll();
      });
  }
  ~DeferredDocks() override
  {
    all().remove(window_);
    if (all().isEmpty()) {
      GUIBuilder::setObjectMaker({});
      WindowGroup::setPendingDockWindows({}, {});
    }
  }
  static DeferredDocks *of(const TolmWindow *window) { return all().value(window); }

  void defer(const DockEntry &entry)
  {
    pending_.append(&entry);
    if (const QString session = sessionNameOf(entry); !session.isEmpty())
      sessions_.insert(session, new PendingSession(this, session));
    QPointer<DeferredDocks> self(this);
    TolmDockWindow::reserveCommands(window_, windowCaptionOf(entry), QString::fromLatin1(entry.actionName),
                                    [self, &entry]() -> TolmDockWindow * { return self ? self->make(&entry) : nullptr; });
  }
  bool isMade(const QString &sessionName) const { return !sessions_.contains(sessionName); }


  TolmDockWindow *makeByObjectName(const QString &name)
  {
    TolmDockWindow *made = nullptr;
    // (The trace window is also registered under its command name.)
    for (const DockEntry *entry : QList<const DockEntry *>(pending_))
      if (name == QLatin1String(entry->objectName) ||
          (name == QLatin1String("ExecutionTraceWindow") && name == QLatin1String(entry->actionName)))
        made = make(entry);
    return made;
  }
  TolmDockWindow *makeByRegisteredName(const QString &name)
  {
    for (const DockEntry *entry : QList<const DockEntry *>(pending_))
      if (entry->registeredName && name == QLatin1String(entry->registeredName))
        return make(entry);
    return nullptr;
  }
  // The windows a perspective shows, before it places its windows.
  void makeShownIn(const QString &perspective)
  {
    for (const DockEntry *entry : QList<const DockEntry *>(pending_))
      if (dockWindowState(perspective, captionOf(*entry), defaultStateOf(*entry, perspective))->intValue() > 0)
        make(entry);
  }
  void makeAll()
  {
    for (const DockEntry *entry : QList<const DockEntry *>(pending_))
      make(entry);
  }

  TolmDockWindow *make(const DockEntry *entry)
  {
    if (window_->isClosing() || !pending_.removeOne(entry))
      return nullptr;
    TolmDockWindow *dock =
      entry == &kEtmDock
        ? new ETMWindow(window_->debugWindowHost(), window_)
        : createDebuggerWindow(window_, QString::fromLatin1(entry->objectName), QString::fromLatin1(entry->actionName));
    if (!dock)
      return nullptr;
    if (entry->registeredName)
      window_->registerDockWindow(QString::fromLatin1(entry->registeredName), dock);
    if (QLatin1String(entry->actionName) == QLatin1String("ExecutionTraceWindow"))
      GUIBuilder::registerWidget(dock, QStringLiteral("ExecutionTraceWindow"));
    dock->hide();
    WindowGroup::setDockWindows(WindowGroup::dockWindows() << dock);
    // Where the current perspective keeps it, hidden until it is shown.
    const QString perspective =
      window_->perspective().isEmpty() ? QStringLiteral("Standard") : window_->perspective();
    WindowGroup *site = WindowGroup::group(dockSiteHost(perspective, dock)->propertyValue());
    if (!site)
      site = window_->dockSite(dock->dockSiteName(perspective));
    if (site)
      site->placeWindow(dock, WindowGroup::Hidden);
    // The part of the session read before it was made.
    if (const QString session = sessionNameOf(*entry); !session.isEmpty())
      if (PendingSession *kept = sessions_.take(session))
        kept->handOver(window_->sessionObjects().value(session));
    return dock;
  }

private:
  static QHash<const TolmWindow *, DeferredDocks *> &all()
  {
    static QHash<const TolmWindow *, DeferredDocks *> map;
    return map;
  }

  TolmWindow *window_;
  QList<const DockEntry *> pending_;
  QMap<QString, PendingSession *> sessions_;
};

PendingSession::PendingSession(DeferredDocks *docks, const QString &name) : QObject(docks), docks_(docks), name_(name)
{
  static_cast<TolmWindow *>(docks->parent())->registerSessionObject(name, this);
}

void PendingSession::restoreState(QDomDocument &document, QDomElement &element, const QString &directory)
{
  // Made since the session objects were listed: the window's own takes it.
  auto *window = static_cast<TolmWindow *>(docks_->parent());
  if (docks_->isMade(name_)) {
    if (SessionObject *real = window->sessionObjects().value(name_); real && real != this)
      real->restoreState(document, element, directory);
    return;
  }
  restored_ = true;
  directory_ = directory;
  kept_ = QDomDocument();
  if (!element.isNull())
    kept_.appendChild(kept_.importNode(element, true));
}

} // namespace

TolmDockWindow *makeDockWindowOnFirstUse(TolmWindow *window, const QString &registeredName)
{
  DeferredDocks *docks = DeferredDocks::of(window);
  return docks ? docks->makeByRegisteredName(registeredName) : nullptr;
}

void makeDockWindowsShownIn(TolmWindow *window, const QString &perspective)
{
  if (DeferredDocks *docks = DeferredDocks::of(window))
    docks->makeShownIn(perspective);
}

void createDockWindows(TolmWindow *window) { createDockWindows(window, false); }

void createDockWindows(TolmWindow *window, bool debuggerWindowsOnFirstUse)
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
  DeferredDocks *deferred = debuggerWindowsOnFirstUse ? new DeferredDocks(window) : nullptr;
  for (const DockEntry &entry : kDocks) {
    if (deferred && isDebuggerDock(entry)) {
      deferred->defer(entry);
      continue;
    }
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
  if (deferred)
    deferred->defer(kEtmDock);
  else
    (new ETMWindow(window->debugWindowHost(), window))->hide();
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
