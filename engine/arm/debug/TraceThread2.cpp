#include "TraceThread2.h"

#include "HDataLink.h"

#include <cstring>

TraceThread2::TraceThread2(HDataLink *link, QMutex *lock) : link(link), lock(lock), ring(new uint8_t[bufferSize])
{
}

TraceThread2::~TraceThread2()
{
  // Never terminated: the thread is asked to stop and waited for.
  running = false;
  wait();
}

void TraceThread2::startCapture()
{
  running = true;
  start();
}

bool TraceThread2::stopCapture(unsigned long milliseconds)
{
  running = false;
  return wait(QDeadlineTimer(qint64(milliseconds)));
}

void TraceThread2::run()
{
  {
    QMutexLocker locker(lock);
    writePosition = 0;
    wrapped = false;
  }
  while (running.load()) {
    {
      QMutexLocker locker(lock);
      const int want = int(bufferSize - writePosition);
      const int got = link->read(ring.get() + writePosition, want);
      if (got < 0) {
        running = false;
        break;
      }
      writePosition += size_t(got);
      if (writePosition >= bufferSize) {
        writePosition = 0;
        wrapped = true;
      }
    }
    while (waiting.load() > 0 && running.load())
      QThread::yieldCurrentThread();
  }
}

std::vector<uint8_t> TraceThread2::snapshot()
{
  ++waiting;
  QMutexLocker locker(lock);
  --waiting;
  std::vector<uint8_t> bytes;
  if (wrapped) {
    bytes.resize(bufferSize);
    std::memcpy(bytes.data(), ring.get() + writePosition, bufferSize - writePosition);
    std::memcpy(bytes.data() + (bufferSize - writePosition), ring.get(), writePosition);
  } else {
    bytes.assign(ring.get(), ring.get() + writePosition);
  }
  return bytes;
}
