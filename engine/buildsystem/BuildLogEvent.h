#pragma once

#include "Bookmark.h"

#include <QString>

#include <memory>

class BuildLogItem;
class ProjectElement;

// One report of a build, queued for the build log: builders and the idler
// append records to the one process-wide queue (BuildLogEventQueue) and the
// log applies them in order.  Later records name their group by its type-1
// record, so rows can be made and used in one pass over the queue.
class BuildLogEvent
{
public:
  enum Type
  {
    Applied = 0,
    BeginGroup = 1,
    EndGroup = 2,
    BeginNode = 3,
    SetStepCount = 4,
    SetStepsDone = 5,
    StepDone = 6,
    PlainOutput = 7,
    Result = 8,
    Message = 9,
    Terminated = 10
  };

  int type = Applied;
  // Row flags (1, 7, 8, 9), the step count (4) or the steps done (5).
  int value = 0;
  // The reporting builder's job number; 0 for the idler.
  int jobNumber = 0;
  int buildFlags = 0;
  QString text;
  BuildLogEvent *parent = nullptr;
  ProjectElement *node = nullptr;
  QString configuration;
  // The row made when a type-1 record is applied.
  BuildLogItem *item = nullptr;
  // The diagnostic of a type-8 record.
  std::unique_ptr<Bookmark> result;
};
