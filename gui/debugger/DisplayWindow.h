#pragma once
// The base of every dock window that shows debugger state.  It follows the
// debug session through the host's signals, shows a one-line state text in
// its list while there is nothing to show, keeps its contents lazily up to
// date (a hidden window that was invalidated rereads the debugger when it is
// next shown, a visible one at once) and offers Refresh, Save To File and
// Export To Tolm on its context menu.

#include "DebugWindowHost.h"
#include "TolmDockWindow.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class DebugWindowHost;
class QTreeWidget;
class ProjectElement;
class TolmListView;
class TolmPopupMenu;

class DisplayWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  // followInvalidations: update at the host's invalidateDisplayWindows (every
  // window but the call stack and threads windows, which the main window's
  // frame handling brings up to date).
  DisplayWindow(DebugWindowHost *host, const QString &caption, const QString &actionName, QWidget *parent,
                const QString &name, const QPixmap &icon = QPixmap(), bool followInvalidations = true);
  ~DisplayWindow() override;

  DebugWindowHost *host() const { return host_; }
  bool isValid() const { return valid_; }

  // Reread everything from the debugger; implementations call
  // showStateText() first.
  virtual void updateDisplay() = 0;
  virtual bool canSaveText() const { return false; }
  virtual QStringList textLines() const { return {}; }
  virtual void addPopupItems(TolmPopupMenu *menu);

  // The list whose empty-list text shows the window's state, and the text
  // shown while the target is stopped with nothing to list.
  void setStateList(TolmListView *list, const QString &emptyText);
  TolmListView *stateList() const { return stateList_; }
  QString emptyText() const { return emptyText_; }
  // Puts the state text for the host's connection and state in the list.
  void showStateText();
  // Updates when the contents are stale.
  void updateIfStale();

  // Builds the context menu (the window's own entries, then Refresh, then
  // the text entries when offered); the caller owns it.
  TolmPopupMenu *makePopupMenu();

  // The save-file question of Save To File (a test answers it).
  using SaveNameAsker = std::function<QString(QWidget *parent, const QString &caption, const QString &dialogName)>;
  static void setSaveNameAsker(SaveNameAsker asker);

public slots:
  void invalidate();
  virtual void onConnect();
  virtual void onDisconnect();
  virtual void start(ProjectElement *project, const QString &configuration);
  virtual void switched(ProjectElement *project, const QString &configuration);
  virtual void reset();
  virtual void targetExecuting();
  void refresh();
  void saveToFile();
  void exportToTolm();

protected:
  // Export as Text of a window's list: the lines the list printer prints
  // (every row, the columns lined up) in a new editor named by the time of
  // the export, "dd-MMM-yy hh-mm-ss.txt".  Nothing for an empty list.
  void exportListAsText(QTreeWidget *list);
  void showEvent(QShowEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void setStateText(const QString &text);

private:
  QPointer<DebugWindowHost> host_;
  bool valid_ = true;
  TolmListView *stateList_ = nullptr;
  QString emptyText_;
};
