#pragma once
// A memory segment row of the memory usage list: three texts, the
// segment's size, and the parts of it that are used (start, size, name),
// drawn as a gauge in the second column.

#include "TolmListViewItem.h"

#include <QList>

class MeterListViewItem : public TolmListViewItem
{
public:
  struct Segment
  {
    int start;
    int size;
    QString name;
  };

  MeterListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &a, const QString &b,
                    const QString &c, int total);
  MeterListViewItem(QTreeWidget *list, QTreeWidgetItem *after, const QString &a, const QString &b, const QString &c,
                    int total);

  void addSegment(int start, int size, const QString &name);
  const QList<Segment> &segments() const { return segments_; }
  int total() const { return total_; }
  void setFlag(bool on) { flag_ = on; }
  bool flag() const { return flag_; }
  // The used bytes: the sum of the segments' sizes.
  int used() const;

  int width(const QFontMetrics &metrics, int column) const override;
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
  int total_;
  QList<Segment> segments_;
  bool flag_ = false;
};
