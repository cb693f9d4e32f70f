#include "BackoffTimer.h"

#include <QApplication>
#include <QCursor>

BackoffTimer::BackoffTimer(QObject *parent, const QString &name, int minimumInterval, double factor,
                           int maximumInterval)
    : QObject(parent), minInterval_(minimumInterval), maxInterval_(maximumInterval), interval_(minimumInterval),
      factor_(factor) {
  setObjectName(name);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &BackoffTimer::onTimeout);
}

void BackoffTimer::start(bool fromMinimum) {
  interval_ = fromMinimum ? minInterval_ : maxInterval_;
  active_ = true;
  timer_.start(interval_);
}

void BackoffTimer::start(int minimumInterval, int maximumInterval, bool fromMinimum, double factor) {
  minInterval_ = minimumInterval;
  maxInterval_ = maximumInterval;
  factor_ = factor;
  start(fromMinimum);
}

void BackoffTimer::stop() {
  active_ = false;
  timer_.stop();
}

void BackoffTimer::touch(bool fromMinimum) {
  if (!active_)
    return;
  interval_ = fromMinimum ? minInterval_ : maxInterval_;
  timer_.start(interval_);
}

void BackoffTimer::onTimeout() {
  emit timeout();
  if (!active_)
    return;
  // The product is computed in double and clamped before it becomes an int.
  double next = interval_ * factor_;
  if (next > maxInterval_)
    next = maxInterval_;
  interval_ = qMax(int(next), minInterval_);
  timer_.start(interval_);
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }
