/*
 * Pairs exception entries with exits by name and folds each duration into a running record per
 * name.
 */
#include "TraceStatistics.h"

QString TraceStatistics::nameOf(const QString &text)
{
  const int blank = text.indexOf(QLatin1Char(' '));
  return blank < 0 ? text : text.left(blank);
}

void TraceStatistics::entered(const QString &text, uint64_t timestamp)
{
  if (timestamp != 0)
    open_[nameOf(text)] = uint32_t(timestamp);
}

uint32_t TraceStatistics::left(const QString &text, uint64_t timestamp, const void *item)
{
  const QString name = nameOf(text);
  if (timestamp == 0 || !open_.contains(name))
    return 0;
  // Unsigned subtraction stays right when the low 32 bits wrap: 0xFFFFFFF0 to 0x10 gives 0x20.
  const uint32_t x = uint32_t(timestamp) - open_.value(name);
  Record &r = records_[name];
  if (x < r.minimum) {
    r.minimum = x;
    r.minimumItem = item;
  }
  if (x > r.maximum) {
    r.maximum = x;
    r.maximumItem = item;
  }
  r.total += x;
  r.count += 1;
  const float m = r.mean;
  // Durations 10 then 20 give mean 15 and sumOfSquares 50, so deviation() is 5.
  r.mean = m + (float(x) - m) / float(r.count);
  r.sumOfSquares += (float(x) - r.mean) * (float(x) - m);
  return x;
}

void TraceStatistics::clear()
{
  records_.clear();
  open_.clear();
}
