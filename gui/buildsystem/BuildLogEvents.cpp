#include "BuildLogEvents.h"

#include "BuildLog.h"
#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "TolmBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
std::function<void(ProjectElement *, const QString &)> &groupEndedHandler()
{
  static std::function<void(ProjectElement *, const QString &)> handler;
  return handler;
}
} // namespace

void setBuildGroupEndedHandler(std::function<void(ProjectElement *, const QString &)> handler)
{
  groupEndedHandler() = std::move(handler);
}

void processBuildLogEvents(bool pumpEvents, BuildLog *log)
{
  if (!log)
    log = BuildLog::buildLog();
  BuildLogEventQueue &queue = BuildLogEventQueue::global();
  // Re-read the queue each time: applying one event may post others.
  while (BuildLogEvent *e = queue.take()) {
    if (!log)
      continue;
    BuildLogItem *parent = e->parent ? e->parent->item : nullptr;
    switch (e->type) {
    case BuildLogEvent::BeginGroup:
      e->item = log->beginGroup(parent, e->text, e->value, e->jobNumber);
      break;
    case BuildLogEvent::EndGroup:
      log->endGroup(parent, QString(), QString());
      if (e->node && groupEndedHandler())
        groupEndedHandler()(e->node, e->configuration);
      break;
    case BuildLogEvent::SetStepCount:
      log->setStepCount(parent, e->value);
      break;
    case BuildLogEvent::SetStepsDone:
      log->setStepsDone(parent, e->value);
      break;
    case BuildLogEvent::StepDone:
      log->stepDone(parent);
      break;
    case BuildLogEvent::PlainOutput:
      log->addPlainOutput(e->jobNumber, e->text);
      break;
    case BuildLogEvent::Result:
      if (e->result)
        log->addDiagnostic(e->jobNumber, parent, *e->result);
      break;
    case BuildLogEvent::Message:
      log->addMessage(e->jobNumber, parent, e->text, e->value);
      break;
    case BuildLogEvent::Terminated:
      // A value of 1: the group's own command failed.
      if (e->parent)
        log->terminated(parent, e->value == 1);
      break;
    default:
      break;
    }
    // The record stays on the applied list (a later record may name it as
    // its group); its text and bookmark are no longer needed.
    if (e->type != BuildLogEvent::BeginGroup)
      e->text.clear();
    e->result.reset();
  }
  // The builders call this between every poll of their children; the GUI
  // is pumped at most every 20 ms (50 times a second is enough to stay
  // responsive), so that painting does not hold up the start of new jobs.
  static QElapsedTimer lastPump;
  if (pumpEvents && QCoreApplication::instance() && (!lastPump.isValid() || lastPump.elapsed() >= 20)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    lastPump.start();
  }
}

void discardBuildLogEvents() { BuildLogEventQueue::global().discard(); }

namespace {
void drainOnGuiThread(bool pump)
{
  QCoreApplication *app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread())
    processBuildLogEvents(pump);
}
} // namespace

void installBuildLogEventProcessor() { TolmBuilder::setEventProcessor(&drainOnGuiThread); }
