#pragma once
// A single-shot timer whose interval grows by a factor after every expiry,
// between a minimum and a maximum: polling that slows down while nothing
// happens.

#include <QObject>
#include <QTimer>

class BackoffTimer : public QObject {
  Q_OBJECT
public:
  BackoffTimer(QObject *parent, const QString &name, int minimumInterval, double factor, int maximumInterval);

  void start(bool fromMinimum = true);
  void start(int minimumInterval, int maximumInterval, bool fromMinimum, double factor);
  void stop();
  bool isActive() const { return active_; }
  // The wait before the next expiry, in milliseconds.
  int interval() const { return interval_; }
  bool isTimerRunning() const { return timer_.isActive(); }

public slots:
  void touch() { touch(true); }
  void touch(bool fromMinimum);
  void onTimeout();

signals:
  void timeout();

private:
  QTimer timer_;
  bool active_ = false;
  int minInterval_;
  int maxInterval_;
  int interval_;
  double factor_;
};

// Shows the wait cursor while it lives; scopes nest.
class BusyCursor {
public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor &) = delete;
  BusyCursor &operator=(const BusyCursor &) = delete;
};
