#include "MyESContext.h"

#include <QApplication>

bool MyESContext::keepRunning() {
  if (processEvents)
    QApplication::processEvents(QEventLoop::AllEvents, 3000);
  return !(stopRequested && stopRequested());
}

bool MyESContext2::keepRunning() {
  if (calls >= 10) {
    calls = 0;
    QApplication::processEvents(QEventLoop::AllEvents, 3000);
  } else {
    ++calls;
  }
  return running > 0 && !stopping;
}
