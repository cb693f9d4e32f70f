#pragma once

#include "ESClass.h"

class BuildHostInterface;

// The script object "Build": builds and cleans of the solution or the active
// project, the build configuration, the active project and its target
// processor, carried out by the build host.  Without a host every build
// fails and every query gives undefined.
class BuildESClass : public ESClass
{
public:
  enum Method
  {
    BuildSolution = 0,
    CleanSolution,
    RebuildSolution,
    BatchBuildSolution,
    BatchCleanSolution,
    BatchRebuildSolution,
    BuildActiveProject,
    CleanActiveProject,
    RebuildActiveProject,
    BatchBuildActiveProject,
    BatchCleanActiveProject,
    BatchRebuildActiveProject,
    BuildConfiguration,
    SetBuildConfiguration,
    ActiveProject,
    SetActiveProject,
    ListTargetProcessors,
    TargetProcessor,
    SetTargetProcessor,
    BuildActiveProjectAllTargets
  };

  explicit BuildESClass(BuildHostInterface *host = nullptr) : ESClass("Build"), host(host) {}

  ESObject *initialise(ESContext *context) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

  void setHost(BuildHostInterface *buildHost) { host = buildHost; }
  // The build kind of methods 0 to 11.
  static int buildKind(int methodIndex);

private:
  bool buildAllTargets();

  BuildHostInterface *host;
};
