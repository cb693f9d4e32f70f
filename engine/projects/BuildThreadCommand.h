#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class Builder;
class ProjectElement;

// One call of a per-node build recorded by a BuildThread, replayed later
// on the slot's builder or the scheduler's idler.
struct BuildThreadCommand
{
  enum Type
  {
    BeginGroup = 0,
    EndGroup = 1,
    Command = 2,
    Wait = 3,
    BeginProject = 4,
    ProjectStepDone = 5,
    EndProject = 6,
    BeginNode = 8,
    DropStepRecord = 9,
    StoreStepRecord = 10,
    AfterCommands = 11
  };

  int type = BeginGroup;
  ProjectElement *node = nullptr;
  QString configuration;
  QString title;
  // The group flags (BeginGroup) or the step count (BeginProject).
  int number = 0;
  QString workingDirectory;
  QStringList arguments;
  QString outputFile;
  // The record of a StoreStepRecord (whose file is outputFile).
  QByteArray record;
  // The action of an AfterCommands, run with the slot's builder.
  std::function<void(Builder *)> action;
};
