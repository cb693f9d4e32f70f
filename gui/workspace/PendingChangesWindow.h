#pragma once
// The "Pending Changes" dock window: the files of the open solution that
// have something to commit, update or resolve, one row per repository
// path, fed by the Project Explorer items' source-control records, with
// the source-control commands for the selected rows.

#include "SourceControlRecord.h"
#include "TolmDockWindow.h"
#include "TolmListViewItem.h"

#include <QMap>

#include <array>
#include <functional>

class QMenu;
class QPoint;
class QSignalMapper;
class QTreeWidgetItem;
class TolmAction;
class TolmListView;

class PendingChangesItem : public TolmListViewItem
{
public:
  PendingChangesItem(QTreeWidget *list, const SourceControlRecord &record, const QString &subDirectory);
  const SourceControlRecord &record() const { return record_; }

private:
  SourceControlRecord record_;
};

class PendingChangesWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  enum { CommandCodes = 57 };
  explicit PendingChangesWindow(QWidget *parent = nullptr);
  ~PendingChangesWindow() override;
  static PendingChangesWindow *instance();

  QString defaultDockSite(const QString &perspective) const override;
  TolmListView *list() const { return list_; }
  // The window's action for a command code, or null.
  TolmAction *action(int code) const;
  TolmAction *showLogAction() const { return showLog_; }

  // What the window asks of the Project Explorer: whether a command
  // applies to the first project item of a repository path (false when
  // none shows it; command -1 asks only whether one shows it), and running a command on the items of paths.
  typedef std::function<bool(int command, const QString &repositoryPath)> AppliesHook;
  typedef std::function<void(int code, const QStringList &repositoryPaths)> RunHook;
  typedef std::function<void()> ShowLogHook;
  static void setHooks(AppliesHook applies, RunHook run, ShowLogHook showLog = {});
  // Comparing the file of a repository path with a revision of it (an
  // empty revision is the file's base revision).
  typedef std::function<void(const QString &repositoryPath, const QString &revision)> CompareHook;
  static void setCompareHook(CompareHook compare);
  void setSubDirectory(const QString &subDirectory) { subDirectory_ = subDirectory; }

  void updatePendingItem(const SourceControlRecord &record);
  void clearPendingItems();
  PendingChangesItem *itemForPath(const QString &repositoryPath) const { return rows_.value(repositoryPath); }
  // The repository paths of the selected rows that a project item shows.
  QStringList selectedPaths() const;
  // The entries of the context menu (object names, "-" for a separator).
  QStringList contextMenuEntries() const;

public slots:
  void listViewDoubleClicked(QTreeWidgetItem *item);
  void listViewContextMenuRequested(const QPoint &point);
  void showLog();
  void runVCS(int code);
  void selectAll();
  void selectionChanged();

private:
  TolmListView *list_ = nullptr;
  QMap<QString, PendingChangesItem *> rows_;
  std::array<TolmAction *, CommandCodes> actions_{};
  TolmAction *showLog_ = nullptr;
  QSignalMapper *mapper_ = nullptr;
  QString subDirectory_;
};
