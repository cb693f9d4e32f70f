#pragma once
// The threads window: the tasks of the debugged program as the project's
// threads script lists them (the script walks the operating system's data
// through the debugger's script objects and fills the list through the
// "Threads" object), and the switch of the debugger to a thread's saved
// registers.

#include "DisplayWindow.h"
#include "ThreadListInterface.h"
#include "TolmListViewItem.h"

#include <QSet>

#include <memory>
#include <vector>

class ESContext;
class QAction;
class ThreadsWindow;
class ThreadsWindowScriptObjectClass;
struct ESEvalResult;

class ThreadsWindowListViewItem : public TolmListViewItem
{
public:
  ThreadsWindowListViewItem(ThreadsWindow *window, QTreeWidget *list, QTreeWidgetItem *after, const QStringList &texts,
                            int ordinal);
  ThreadsWindowListViewItem(ThreadsWindow *window, QTreeWidgetItem *parent, QTreeWidgetItem *after,
                            const QStringList &texts, int ordinal);
  uint32_t handle = 0;
  std::vector<uint32_t> registers;
  int ordinal;
  int compare(const QTreeWidgetItem *other, int column) const override;

private:
  ThreadsWindow *window_;
};

class ThreadsWindow : public DisplayWindow, public ThreadListInterface
{
  Q_OBJECT
public:
  ThreadsWindow(DebugWindowHost *host, QWidget *parent = nullptr);
  ~ThreadsWindow() override;

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;
  void addPopupItems(TolmPopupMenu *menu) override;

  // The script of a project (found by the main window in the project):
  // its path, empty without one, and the most threads to list.
  void setProjectScript(const QString &projectName, const QString &scriptPath, int maxThreads);

  TolmListView *listView() const { return list_; }
  QAction *action(const QString &name) const;
  ThreadsWindowListViewItem *currentThread() const { return currentThread_; }
  bool isNumericColumn(int column) const { return numericColumns_.contains(column); }
  QStringList errors() const { return errors_; }
  QStringList rowTexts() const;

  uint32_t threadLocalStorageBase();
  QString nameForAddress(uint32_t address);
  void clear();

  // ThreadListInterface
  int rowLimit() const override;
  void clearRows() override;
  int addQueueRow(const QString &text) override;
  int addThreadRow(int parent, const QStringList &columns, const QList<uint32_t> &values) override;
  void addColumn(const QString &title) override;
  void setSortByNumber(const QString &title) override;

public slots:
  void start(ProjectElement *project, const QString &configuration) override;
  void switched(ProjectElement *project, const QString &configuration) override;
  void reset() override;
  void reload();
  void switchToThread();
  void editScript();

signals:
  void errorReported(const QString &message);
  void openTextFile(const QString &path);
  // The debugger's frames changed: the main window brings its windows up to
  // date.
  void framesChanged();

private:
  struct Script;
  void loadScript(Script *script);
  void initialise();
  bool run(const QString &text, const QString &fileName, ESEvalResult *result = nullptr);
  void removeColumns();
  QTreeWidgetItem *rowAt(int number) const;

  TolmListView *list_;
  QAction *reloadAction_;
  QAction *refreshAction_;
  QAction *editAction_;
  bool updatesEnabled_ = false;
  ThreadsWindowListViewItem *currentThread_ = nullptr;
  std::vector<std::unique_ptr<Script>> scripts_;
  Script *current_ = nullptr;
  std::unique_ptr<ThreadsWindowScriptObjectClass> scriptObject_;
  QSet<int> numericColumns_;
  QStringList errors_;
  // The rows the script made, by the numbers the script object knows them by.
  std::vector<QTreeWidgetItem *> rows_;
  QTreeWidgetItem *lastQueue_ = nullptr;
  QTreeWidgetItem *lastTop_ = nullptr;
};
