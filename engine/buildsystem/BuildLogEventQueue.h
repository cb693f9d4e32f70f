#pragma once

#include <QList>

class BuildLogEvent;

// The FIFO of build reports between the builders and the build log.  The
// consumer takes records from the head and keeps applied ones (a later
// record may still name them as its group) until discard frees them all.
// Used from one thread only; it has no lock.
class BuildLogEventQueue
{
public:
  BuildLogEventQueue();
  ~BuildLogEventQueue();
  BuildLogEventQueue(const BuildLogEventQueue &) = delete;
  BuildLogEventQueue &operator=(const BuildLogEventQueue &) = delete;

  static BuildLogEventQueue &global();

  // Takes ownership; returns the record.
  BuildLogEvent *post(BuildLogEvent *event);
  // The next record not yet taken, or null; it moves to the applied list.
  BuildLogEvent *take();
  const QList<BuildLogEvent *> &pending() const { return pending_; }
  const QList<BuildLogEvent *> &applied() const { return applied_; }
  // Frees every record of both lists.
  void discard();

private:
  QList<BuildLogEvent *> pending_;
  QList<BuildLogEvent *> applied_;
};
