#pragma once
// The memory usage dock window: one gauge row per memory segment of the
// active project's executable, its sections as child rows.  It fills
// lazily: an invalidation while hidden only marks it stale.

#include "MemorySummary.h"
#include "TolmDockWindow.h"
#include "MemoryUsageListView.h"
#include "MeterListViewItem.h"

#include <functional>

class MemoryUsageWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  // The executable to show: asked at every fill (empty: none).
  explicit MemoryUsageWindow(QWidget *parent = nullptr, std::function<QString()> executable = {});
  QString defaultDockSite(const QString &perspective) const override;
  // The memory map whose segments the executable is shown in (empty: the
  // executable's own segments); asked at every fill.
  void setMemoryMapProvider(std::function<QString()> memoryMap) { memoryMap_ = std::move(memoryMap); }
  MemoryUsageListView *listView() const { return list_; }
  bool isUpToDate() const { return upToDate_; }
  void fill();
  // Sizes as the window writes them ("1.5 kB").
  static QString sizeText(quint64 bytes);

public slots:
  void invalidate();
  void refreshIfNeeded();

protected:
  void showEvent(QShowEvent *event) override;

private:
  MemoryUsageListView *list_;
  bool upToDate_ = false;
  std::function<QString()> executable_;
  std::function<QString()> memoryMap_;
};
