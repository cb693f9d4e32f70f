// FT2232SWOCapture: serial wire output captured through a separate UART
// (the FT2232 adapters have no SWO input of their own): a serial link at
// 115200 baud 8N1 with 1 ms time-outs, and a capture thread that fills its
// ring buffer under the capture's lock.  The thread is only ever asked to
// stop and waited for: it is never killed, so it cannot be left holding
// the ring's lock.
#ifndef MORVALEN_FT2232SWOCAPTURE_H
#define MORVALEN_FT2232SWOCAPTURE_H

#include <QMutex>
#include <QString>
#include <memory>
#include <vector>

class HSerialLink;
class TraceThread2;

class FT2232SWOCapture
{
public:
  // Opens the port; the link's errors propagate.
  explicit FT2232SWOCapture(const QString &portName);
  // Stops the thread (asks, then waits as long as it takes), then deletes
  // the thread, the lock and the link in that order.
  ~FT2232SWOCapture();
  FT2232SWOCapture(const FT2232SWOCapture &) = delete;
  FT2232SWOCapture &operator=(const FT2232SWOCapture &) = delete;

  void setBaudRate(int baud);
  void start();
  // True when the thread ended within the first wait; it has ended in any
  // case when this returns.
  bool stop();
  bool isCapturing() const;
  std::vector<uint8_t> bytes();
  // How many stops needed more than the first wait (the thread was busy).
  int longStops = 0;

private:
  std::unique_ptr<HSerialLink> link;
  std::unique_ptr<QMutex> lock;
  std::unique_ptr<TraceThread2> thread;
};

#endif
