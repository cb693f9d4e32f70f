#pragma once

#include "Idler.h"

#include <QList>
#include <QString>

// The idler of real builds: a project's group of steps becomes a timed
// group record of the build-log queue, its steps step-done records; while
// the scheduler waits it drains the queue on the GUI thread, and with busy
// slots it waits on all their children at once.
class TolmIdler : public Idler
{
public:
  TolmIdler();
  ~TolmIdler() override;

  void idle() override;
  void beginProject(ProjectElement *node, const QString &title, const QString &configuration,
                    int stepCount) override;
  void projectStepDone(ProjectElement *node, const QString &configuration) override;
  void endProject(ProjectElement *node, const QString &configuration) override;
  BuildLogEvent *findGroup(ProjectElement *node, const QString &configuration) override;
  void clear() override;
  // Sleeps until one of the busy builders' children has output or ends
  // (at most 100 ms), then idles.
  void idleWhileBusy(int count, Builder *const *builders) override;

private:
  struct OpenGroup
  {
    ProjectElement *node;
    QString configuration;
    BuildLogEvent *group;
  };
  QList<OpenGroup> groups_;
};
