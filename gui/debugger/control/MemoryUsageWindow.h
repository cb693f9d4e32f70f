#pragma once
// The memory usage dock window: the segments of the active project's
// output with gauges of their use, filled by the build system.

#include "TolmDockWindow.h"

class MemoryUsageListView;

class MemoryUsageWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  explicit MemoryUsageWindow(QWidget *parent = nullptr);
  QString defaultDockSite(const QString &perspective) const override;
  MemoryUsageListView *listView() const { return list_; }

private:
  MemoryUsageListView *list_;
};
