#pragma once

#include <QString>

class BuildLogEvent;
class Builder;
class ProjectElement;

// The progress callback of a build: the scheduler tells it when a
// project's group of steps begins, advances and ends, and calls idle while
// it waits for commands.  Every operation of the base does nothing.
class Idler
{
public:
  Idler();
  virtual ~Idler();

  virtual void idle();
  virtual void beginProject(ProjectElement *node, const QString &title,
                            const QString &configuration, int stepCount);
  virtual void projectStepDone(ProjectElement *node, const QString &configuration);
  virtual void endProject(ProjectElement *node, const QString &configuration);
  virtual BuildLogEvent *findGroup(ProjectElement *node, const QString &configuration);
  virtual void clear();
  // Called once per scheduler pass with the builders of the busy slots;
  // the default calls idle.
  virtual void idleWhileBusy(int count, Builder *const *builders);
};
