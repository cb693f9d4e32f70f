#pragma once
// Per-exception timing of a trace listing: entries paired with exits, each
// exit's duration folded into its exception's minimum, maximum, mean and
// standard deviation (Welford's running update; the deviation is the
// population one, rounded up to whole ticks).

#include <QMap>
#include <QString>

#include <cmath>
#include <cstdint>

class TraceStatistics
{
public:
  struct Record
  {
    uint32_t minimum = 0xFFFFFFFFu;
    uint32_t maximum = 0;
    float mean = 0;
    float sumOfSquares = 0;
    uint32_t total = 0;
    uint32_t count = 0;
    const void *minimumItem = nullptr;
    const void *maximumItem = nullptr;

    uint32_t meanTicks() const { return count ? total / count : 0; }
    uint32_t deviation() const { return count ? uint32_t(std::ceil(std::sqrt(sumOfSquares / float(count)))) : 0; }
  };

  // The name of an entry's text: up to its first blank.
  static QString nameOf(const QString &text);

  void error() { open_.clear(); }
  void entered(const QString &text, uint64_t timestamp);
  // The duration of the exit (0 when it pairs with no entry).
  uint32_t left(const QString &text, uint64_t timestamp, const void *item);

  const QMap<QString, Record> &records() const { return records_; }
  void clear();

private:
  QMap<QString, Record> records_;
  QMap<QString, uint32_t> open_;
};
