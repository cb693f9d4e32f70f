#pragma once

#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class HDataLink;

// Captures a byte stream (serial wire output) into a 4 MiB ring buffer in
// its own thread until stopped or until the link fails.
class TraceThread2 : public QThread
{
public:
  static constexpr size_t bufferSize = 4194304;

  // The link and the lock stay the owner's.
  TraceThread2(HDataLink *link, QMutex *lock);
  ~TraceThread2() override;

  // Starts the thread with the running flag set (so a stop right after
  // the start is not lost).
  void startCapture();
  // Clears the running flag and waits for the thread to end, at most
  // `milliseconds` (it ends within one read time-out of the link); true
  // when it ended.
  bool stopCapture(unsigned long milliseconds = 100);
  bool isCapturing() const { return running.load(); }
  bool hasWrapped() const { return wrapped.load(); }
  // The captured bytes, oldest first: after a wrap the whole buffer from
  // the write position on, else the bytes written so far.
  std::vector<uint8_t> snapshot();

protected:
  void run() override;

private:
  HDataLink *link;
  QMutex *lock;
  std::atomic<bool> running{false};
  std::atomic<bool> wrapped{false};
  // Snapshots waiting for the lock: the thread does not take it again
  // while one waits (the lock is not fair, and the thread holds it through
  // every read of the link, so a waiting snapshot could wait for ever).
  std::atomic<int> waiting{0};
  size_t writePosition = 0;
  std::unique_ptr<uint8_t[]> ring;
};
