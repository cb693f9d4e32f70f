#pragma once
// The execution profile window: per function the total of the execution
// counts the debugger collected, with a bar against the busiest function,
// and under it each counted instruction with its count.

#include "DisplayWindow.h"
#include "TolmListViewItem.h"

#include <QTimer>

class TopLevelCountItem : public TolmListViewItem
{
public:
  TopLevelCountItem(QTreeWidget *list, const QString &name, const int *largest);
  int total = 0;
  void setTotal(int value);
  int compare(const QTreeWidgetItem *other, int column) const override;
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
  // The bar's width in a cell of the width.
  int barWidth(int cellWidth) const;

private:
  const int *largest_;
};

class EListViewItem : public TolmListViewItem
{
public:
  EListViewItem(QTreeWidgetItem *parent, int count, uint32_t address, const QString &instruction);
  int count;
  uint32_t address;
  int compare(const QTreeWidgetItem *other, int column) const override;
};

class ExecutionCountWindow : public DisplayWindow
{
  Q_OBJECT
public:
  ExecutionCountWindow(DebugWindowHost *host, QWidget *parent = nullptr);

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;
  // The progress picture in the empty list; true when it was redrawn (the
  // split moved since the last one drawn).
  bool showProgress(const QString &text, double fraction);
  void addPopupItems(TolmPopupMenu *menu) override;

  TolmListView *listView() const { return list_; }
  bool autoRefreshing() const { return autoRefresh_; }
  QTimer *timer() { return &timer_; }
  int largestTotal() const { return largest_; }

signals:
  void locateAddress(uint32_t address);

public slots:
  void gotoSource(QTreeWidgetItem *item);
  void timerUpdate();
  void switched(ProjectElement *project, const QString &configuration) override;
  void start(ProjectElement *project, const QString &configuration) override;
  void reset() override;
  void autoRefresh();
  void clear();

private:
  bool autoRefresh_ = false;
  QTimer timer_;
  int largest_ = 1;
  TolmListView *list_;
};
