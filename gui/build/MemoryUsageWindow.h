#pragma once
// The memory usage dock window: one gauge row per memory segment of the
// active project's executable, its sections as child rows.  It fills
// lazily: an invalidation while hidden only marks it stale.

#include "MemorySummary.h"
#include "TolmDockWindow.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <functional>

// A row with a gauge: name, range text, usage text, capacity and coloured
// bands (offset, length, colour).
class MeterListViewItem : public TolmListViewItem
{
public:
  struct Band
  {
    quint64 offset, length;
    QColor colour;
  };
  MeterListViewItem(QTreeWidget *list, const QString &name);
  MeterListViewItem(QTreeWidgetItem *parent, const QString &name);
  QString name() const { return name_; }
  QString rangeText() const { return range_; }
  QString usageText() const { return usage_; }
  quint64 capacity() const { return capacity_; }
  const QList<Band> &bands() const { return bands_; }
  void setTexts(const QString &range, const QString &usage) { range_ = range, usage_ = usage; }
  void setCapacity(quint64 c) { capacity_ = c; }
  void addBand(quint64 offset, quint64 length, const QColor &colour) { bands_.append({offset, length, colour}); }
  void setSegmentRow(bool on) { segment_ = on; }
  bool isSegmentRow() const { return segment_; }
  void updateHeight() override;
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
  QString name_, range_, usage_;
  quint64 capacity_ = 0;
  QList<Band> bands_;
  bool segment_ = false;
};

class MemoryUsageWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  // The executable to show: asked at every fill (empty: none).
  MemoryUsageWindow(QWidget *parent, std::function<QString()> executable);
  QString defaultDockSite(const QString &perspective) const override;
  TolmListView *listView() const { return list_; }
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
  TolmListView *list_;
  bool upToDate_ = false;
  std::function<QString()> executable_;
};
