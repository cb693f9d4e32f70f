#pragma once
// The call stack window: one row per frame of the stopped program (call
// address, function with its parameters, location, stack pointer, frame
// size and cumulative stack use); switches the selected frame, opens a
// frame's source and toggles a breakpoint at its location.

#include "CallStackModel.h"
#include "DisplayWindow.h"
#include "TolmListViewItem.h"

#include <QPointer>

class BreakpointList;
class QAction;
class TolmPopupMenu;

class CallStackItem : public TolmListViewItem
{
public:
  CallStackItem(QTreeWidget *parent, const CallStackRow &row) : TolmListViewItem(parent), row(row) {}
  CallStackRow row;
};

class CallsWindow : public DisplayWindow
{
  Q_OBJECT
public:
  CallsWindow(DebugWindowHost *host, QWidget *parent = nullptr);
  ~CallsWindow() override;
  // Reads the "Environment/Call Stack/..." settings (when the process has
  // its environment settings).
  void readSettings();

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;

  void setBreakpointList(BreakpointList *list);
  CallStackModel::Settings &settings() { return settings_; }
  TolmListView *listView() const { return list_; }
  // The rows' texts, one string per row with the shown columns joined by " | ".
  QStringList rowTexts() const;
  TolmPopupMenu *makeContextMenu(QTreeWidgetItem *item);
  // Whether the frames past main are listed (the context menu's check).
  bool showsFramesPastMain() const { return settings_.pastMain; }
  void setShowFramesPastMain(bool on);

  void selectFrame(int index);
  void clear();

public slots:
  void start(ProjectElement *project, const QString &configuration) override;
  void reset() override;
  void switchToFrame();
  void goToSource();
  void toggleBreakpoint();
  void setUpColumns();
  void settingChanged(const QString &key);

signals:
  void frameSelected(int index);
  void openSourceFile(const Path &file, int line);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void decorate(CallStackItem *item);
  // Columns as wide as their texts; when they are wider together than the
  // list, the Function column gives way so that the others stay in view.
  void fitColumns();

  QAction *goToSourceAction;
  QAction *switchToFrameAction;
  TolmListView *list_;
  QPointer<BreakpointList> breakpoints_;
  CallStackModel::Settings settings_;
  int settingsConnection_ = -1;
};
