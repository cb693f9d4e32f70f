#pragma once
// A row with a gauge, as the memory usage displays draw them: a name, a
// range text, a usage text, a capacity and coloured bands (offset, length,
// colour and the name of what fills the band) drawn as a meter under the
// name.  Segment rows are marked: they draw the memory icon and hold their
// sections as children.

#include "TolmListViewItem.h"

#include <QColor>
#include <QList>

class MeterListViewItem : public TolmListViewItem
{
public:
  struct Band
  {
    quint64 offset, length;
    QColor colour;
    QString name;
  };

  MeterListViewItem(QTreeWidget *list, const QString &name);
  MeterListViewItem(QTreeWidgetItem *parent, const QString &name);
  // After a given row: name, range text, usage text and capacity.
  MeterListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name, const QString &range,
                    const QString &usage, quint64 capacity);
  MeterListViewItem(QTreeWidget *list, QTreeWidgetItem *after, const QString &name, const QString &range,
                    const QString &usage, quint64 capacity);

  QString name() const { return name_; }
  QString rangeText() const { return range_; }
  QString usageText() const { return usage_; }
  quint64 capacity() const { return capacity_; }
  const QList<Band> &bands() const { return bands_; }
  void setTexts(const QString &range, const QString &usage) { range_ = range, usage_ = usage; }
  void setCapacity(quint64 c) { capacity_ = c; }
  void addBand(quint64 offset, quint64 length, const QColor &colour, const QString &name = QString());
  // A band in the next colour of the meter's own series.
  void addSegment(quint64 start, quint64 size, const QString &name);
  // The bytes the bands cover.
  quint64 used() const;
  void setSegmentRow(bool on) { segment_ = on; }
  bool isSegmentRow() const { return segment_; }

  void updateHeight() override;
  int width(const QFontMetrics &metrics, int column) const override;
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
  QString name_, range_, usage_;
  quint64 capacity_ = 0;
  QList<Band> bands_;
  bool segment_ = false;
};
