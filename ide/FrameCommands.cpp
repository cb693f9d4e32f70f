#include "ClipboardRingWindow.h"
#include "FSConsole.h"
#include "GUIBuilder.h"
#include "ScriptWindow.h"
#include "SarnelArgParse.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct DockEntry
{
  const char *caption;
  const char *actionName;
  const char *objectName;
  const char *registeredName; // null: not registered
};

// The dock windows of the frame, in their order of creation.
const DockEntry kDocks[] = {
  {"M&emory Usage", "MemoryUsageWindow", "$ide_memory_usage_window", nullptr},
  {"&Downloads", "DownloadsWindow", "$ide_downloads_window", nullptr},
  {"Latest &News", "LatestNewsWindow", "$ide_latest_news_window", nullptr},
  {"Recent Files", "FileHistoryWindow", "$ide_file_history_window", nullptr},
  {"Recent Projects", "ProjectHistoryWindow", "$ide_project_history_window", nullptr},
  {"Favorites", "FavoritesWindow", "$ide_favorites_window", nullptr},
  {"Waypoints", "WaypointsWindow", "$ide_waypoint_window", nullptr},
  {"Browser History", "BrowserHistoryWindow", "$ide_browser_history_window", nullptr},
  {"Tasks", "TasksWindow", "$ide_tasks_window", nullptr},
  {"Calcpad", "CalcpadWindow", "$ide_calcpad_window", nullptr},
  {"Properties &Window", "PropertiesWindow", "$ide_properties_window", nullptr},
  {"Ter&minal Emulator", "TerminalEmulatorWindow", "$ide_terminal_emulator_window", nullptr},
  {"Boo&kmarks", "BookmarksWindow", "$ide_bookmarks_window", "Bookmarks"},
  {"Error List", "ErrorsWindow", "$ide_errors_window", nullptr},
  {"Clipboard &Ring", "ClipboardRingWindow", "$ide_clipboard_ring", nullptr},
  {"&Windows", "WindowsWindow", "$ide_windows_window", nullptr},
  {"&Output", "OutputWindow", "$ide_output_window", nullptr},
  {"Find And Replace", "FindWindow", "$ide_find_window", nullptr},
  {"References", "ReferencesWindow", "$ide_references_window", nullptr},
  {"&Script Console", "ScriptWindow", "$ide_script_console_window", nullptr},
  {"S&ymbol Browser", "SymbolBrowserWindow", "$ide_symbols_window", nullptr},
  {"&Breakpoints", "BreakpointsWindow", "$ide_breakpoint_window", "Breakpoints"},
  {"Code O&utline", "OutlineWindow", "$ide_outline_window", nullptr},
  {"&Immediate", "DebugImmediateWindow", "$ide_immediate_window", nullptr},
  {"Pending Changes", "PendingChangesWindow", "$ide_pending_changes", nullptr},
  {"&Locals", "LocalsWindow", "$ide_locals_window", nullptr},
  {"&Globals", "GlobalsWindow", "$ide_globals_window", nullptr},
  {"&Autos", "AutosWindow", "$ide_autos_window", nullptr},
  {"Watch &1", "Watch1Window", "$ide_watch_window", "Watch1"},
  {"Watch &2", "Watch2Window", "$ide_watch_window", "Watch2"},
  {"Watch &3", "Watch3Window", "$ide_watch_window", "Watch3"},
  {"Watch &4", "Watch4Window", "$ide_watch_window", "Watch4"},
  {"Registers &1", "Registers1Window", "$ide_register_window", "Register1"},
  {"Registers &2", "Registers2Window", "$ide_register_window", "Register2"},
  {"Registers &3", "Registers3Window", "$ide_register_window", "Register3"},
  {"Registers &4", "Registers4Window", "$ide_register_window", "Register4"},
  {"T&hreads", "ThreadsWindow", "$ide_threads_window", nullptr},
  {"&Call Stack", "CallsWindow", "$ide_calls_window", nullptr},
  {"Memory &1", "Memory1Window", "$ide_memory_window", "Memory1"},
  {"Memory &2", "Memory2Window", "$ide_memory_window", "Memory2"},
  {"Memory &3", "Memory3Window", "$ide_memory_window", "Memory3"},
  {"Memory &4", "Memory4Window", "$ide_memory_window", "Memory4"},
  {"Disassembly", "DisassemblyWindow", "$ide_disassembly_window", nullptr},
  {"Fra&me Buffer", "FrameBufferWindow", "$ide_frame_buffer_window", "FrameBufferWindow"},
  {"Execution &Trace", "ExecutionTraceWindow", "$ide_trace_window", "TraceWindow"},
  {"Dashboard", "Dashboard", "$ide_dashboard_window", nullptr},
  {"E&xecution Profile", "ExecutionProfileWindow", "$ide_execution_count_window", "ExecutionProfileWindow"},
  {"Source &Navigator", "SourceNavigatorWindow", "$ide_source_navigator", nullptr},
};

TolmDockWindow *placeholder(TolmWindow *window, const char *caption, const char *actionName, const char *objectName)
{
  auto *dock = new TolmDockWindow(QString::fromUtf8(caption), QString::fromLatin1(actionName), window,
                                  QString::fromLatin1(objectName));
  auto *label = new QLabel(QStringLiteral("No content"), dock);
  label->setAlignment(Qt::AlignCenter);
  label->setEnabled(false);
  dock->mainLayout()->addWidget(label);
  return dock;
}

} // namespace

void createDockWindows(TolmWindow *window)
{
  TolmDockWindow *explorer =
    placeholder(window, "&Project Explorer", "ProjectExplorerWindow", "$ide_project_explorer");
  window->registerDockWindow(QStringLiteral("Project"), explorer);
  window->addDockWidget(Qt::LeftDockWidgetArea, explorer);
  TolmDockWindow *previous = nullptr;
  for (const DockEntry &entry : kDocks) {
    const bool script = QLatin1String(entry.actionName) == QLatin1String("ScriptWindow");
    const bool ring = QLatin1String(entry.objectName) == QLatin1String("$ide_clipboard_ring");
    TolmDockWindow *dock = script ? new ScriptWindow(QString::fromUtf8(entry.caption), QString::fromLatin1(entry.actionName),
                                                     window, QString::fromLatin1(entry.objectName))
                           : ring ? new ClipboardRingWindow(window)
                                  : placeholder(window, entry.caption, entry.actionName, entry.objectName);
    if (script)
      static_cast<ScriptWindow *>(dock)->addPage(new FSConsole, QStringLiteral("Forth"));
    if (entry.registeredName)
      window->registerDockWindow(QString::fromLatin1(entry.registeredName), dock);
    if (QLatin1String(entry.actionName) == QLatin1String("ExecutionTraceWindow"))
      GUIBuilder::registerWidget(dock, QStringLiteral("ExecutionTraceWindow"));
    const bool bottom = QByteArray(entry.objectName).contains("output") || QByteArray(entry.objectName).contains("watch") ||
                        QByteArray(entry.objectName).contains("memory_window") || script;
    window->addDockWidget(bottom ? Qt::BottomDockWidgetArea : Qt::RightDockWidgetArea, dock);
    dock->hide();
    previous = dock;
  }
  (void)previous;
  if (TolmDockWindow *properties = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_properties_window")))) {
    window->addDockWidget(Qt::LeftDockWidgetArea, properties);
    window->splitDockWidget(explorer, properties, Qt::Vertical);
    properties->show();
    window->resizeDocks({explorer}, {280}, Qt::Horizontal);
  }
}
