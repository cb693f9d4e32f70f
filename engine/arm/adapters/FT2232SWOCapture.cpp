#include "FT2232SWOCapture.h"

#include "HSerialLink.h"
#include "TraceThread2.h"

FT2232SWOCapture::FT2232SWOCapture(const QString &portName)
{
  const QByteArray name = portName.toLocal8Bit();
  link = std::make_unique<HSerialLink>(name.constData(), 115200, 8, 0, false, 0);
  link->setTimeouts(1, 1);
  lock = std::make_unique<QMutex>();
  thread = std::make_unique<TraceThread2>(link.get(), lock.get());
}

FT2232SWOCapture::~FT2232SWOCapture()
{
  stop();
  thread.reset();
  lock.reset();
  link.reset();
}

void FT2232SWOCapture::setBaudRate(int baud) { link->setBaudRate(baud); }

void FT2232SWOCapture::start()
{
  if (!thread->isRunning())
    thread->startCapture();
}

bool FT2232SWOCapture::stop()
{
  if (!thread->isRunning() && !thread->isCapturing())
    return true;
  if (thread->stopCapture(100))
    return true;
  // The thread is inside a read: it sees the cleared flag within one read
  // time-out, so waiting is bounded; it is never terminated.
  ++longStops;
  thread->wait();
  return false;
}

bool FT2232SWOCapture::isCapturing() const { return thread->isCapturing(); }

std::vector<uint8_t> FT2232SWOCapture::bytes() { return thread->snapshot(); }
