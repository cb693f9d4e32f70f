#include "BuildLogEventQueue.h"

#include "BuildLogEvent.h"

BuildLogEventQueue::BuildLogEventQueue() = default;

BuildLogEventQueue::~BuildLogEventQueue()
{
  discard();
}

BuildLogEventQueue &BuildLogEventQueue::global()
{
  static BuildLogEventQueue queue;
  return queue;
}

BuildLogEvent *BuildLogEventQueue::post(BuildLogEvent *event)
{
  pending_.append(event);
  return event;
}

BuildLogEvent *BuildLogEventQueue::take()
{
  if (pending_.isEmpty())
    return nullptr;
  BuildLogEvent *event = pending_.takeFirst();
  applied_.append(event);
  return event;
}

void BuildLogEventQueue::discard()
{
  qDeleteAll(pending_);
  qDeleteAll(applied_);
  pending_.clear();
  applied_.clear();
}
