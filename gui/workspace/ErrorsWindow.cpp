#include "ErrorsWindow.h"

#include "HistoryManager.h"

ErrorsWindow::ErrorsWindow(QWidget *parent, const QString &title, const QString &name)
  : HistoryWindow(title, QStringLiteral("ErrorsWindow"), parent, name, new HistoryManager(QString(), 1))
{
  // The store belongs to the window.
  manager()->setParent(this);
  setDefaultDockSite(QStringLiteral("DockBottom"));
  setEmptyText(QStringLiteral("No issues"));
  // Title, File (5), Project (15); grouped by nothing, Severity (19), File
  // or Project; in the order the diagnostics came (24).
  setFlatGrouping(HistoryGrouping(0, 24, 0));
  setColumns({1, 5, 15}, {0, 19, 5, 15}, HistoryGrouping(0, 24, 0));
  clear();
  groupView();
}

void ErrorsWindow::clear()
{
  listView()->clear();
  manager()->clear();
}

void addDiagnosticEntry(ErrorsWindow *window, const Bookmark &bookmark)
{
  if (!window || bookmark.kind() <= 0)
    return;
  window->manager()->setBookmark(bookmark);
  window->listView()->refresh();
}
