#include "TolmScriptObject.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"
#include "HException.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {
const ESHostMethod tolmMethods[] = {
  {"Delay", "Tolm.prototype.Delay", 1, TolmScriptObject::Delay, nullptr},
  {"SetError", "Tolm.prototype.SetError", 1, TolmScriptObject::SetError, nullptr},
};
} // namespace

ESObject *TolmScriptObject::initialise(ESContext *context)
{
  return ESHostObject::define(context, className, tolmMethods, this);
}

void TolmScriptObject::wait(ESContext *context, uint64_t microseconds)
{
  if (microseconds == 0)
    return;
  const QDeadlineTimer deadline(qint64(std::min<uint64_t>(microseconds / 1000 + (microseconds % 1000 ? 1 : 0),
                                                          uint64_t(INT64_MAX / 2))),
                                Qt::PreciseTimer);
  // The window keeps painting and answering meanwhile; a stop request of
  // the script ends the wait early.
  while (!deadline.hasExpired() && !(context && context->stopRequested)) {
    QEventLoop loop;
    const qint64 left = std::clamp<qint64>(deadline.remainingTime(), 0, 100);
    QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

void TolmScriptObject::call(ESContext *context, ESObject *function, ESObject *, int argc, ESValue *args)
{
  const ESValue first = argument(0, argc, args);
  switch (function->methodIndex) {
  case Delay:
    wait(context, delayMicroseconds(toUint32(context, first)));
    args[0] = ESValue();
    return;
  case SetError:
    throw HException(toString(context, first, 10));
  default:
    args[0] = ESValue();
    return;
  }
}
