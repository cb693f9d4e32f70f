#include "BuildESClass.h"

#include "BuildHostInterface.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"

namespace {

const ESHostMethod buildMethods[] = {
    {"buildSolution", "Build.prototype.buildSolution", 0, 0, "<b>Build.buildSolution()</b> builds the current solution."},
    {"cleanSolution", "Build.prototype.cleanSolution", 0, 1, "<b>Build.cleanSolution()</b> cleans the current solution."},
    {"rebuildSolution", "Build.prototype.rebuildSolution", 0, 2, "<b>Build.rebuildSolution()</b> rebuilds the current solution."},
    {"batchBuildSolution", "Build.prototype.batchBuildSolution", 0, 3, "<b>Build.batchBuildSolution()</b> batch builds the current solution."},
    {"batchCleanSolution", "Build.prototype.batchCleanSolution", 0, 4, "<b>Build.batchCleanSolution()</b> batch cleans the current solution."},
    {"batchRebuildSolution", "Build.prototype.batchRebuildSolution", 0, 5, "<b>Build.batchRebuildSolution()</b> batch rebuilds the current solution."},
    {"buildActiveProject", "Build.prototype.buildActiveProject", 0, 6, "<b>Build.buildActiveProject()</b> builds the current active project."},
    {"cleanActiveProject", "Build.prototype.cleanActiveProject", 0, 7, "<b>Build.cleanActiveProject()</b> cleans the current active project."},
    {"rebuildActiveProject", "Build.prototype.rebuildActiveProject", 0, 8, "<b>Build.rebuildActiveProject()</b> rebuilds the current active project."},
    {"batchBuildActiveProject", "Build.prototype.batchBuildActiveProject", 0, 9, "<b>Build.batchBuildActiveProject()</b> batch builds the current active project."},
    {"batchCleanActiveProject", "Build.prototype.batchCleanActiveProject", 0, 10, "<b>Build.batchCleanActiveProject()</b> batch cleans the current active project."},
    {"batchRebuildActiveProject", "Build.prototype.batchRebuildActiveProject", 0, 11, "<b>Build.batchRebuildActiveProject()</b> batch rebuilds the current active project."},
    {"buildConfiguration", "Build.prototype.buildConfiguration", 0, 12, "<b>Build.buildConfiguration()</b> returns the current build configuration."},
    {"setBuildConfiguration", "Build.prototype.setBuildConfiguration", 1, 13, "<b>Build.setBuildConfiguration(configuration)</b> sets the current build configuration to <i>configuration</i>."},
    {"activeProject", "Build.prototype.activeProject", 0, 14, "<b>Build.activeProject(project)</b> returns the active project."},
    {"setActiveProject", "Build.prototype.setActiveProject", 1, 15, "<b>Build.setActiveProject(project)</b> sets the active project to <i>project</i>."},
    {"listTargetProcessors", "Build.prototype.listTargetProcessors", 0, 16, "<b>Build.listTargetProcessors()</b> returns a list of all the possible target processors for the current active project."},
    {"targetProcessor", "Build.prototype.targetProcessor", 1, 17, "<b>Build.targetProcessor()</b> returns the target processor selected for the current active project."},
    {"setTargetProcessor", "Build.prototype.setTargetProcessor", 1, 18, "<b>Build.setTargetProcessor(target)</b> sets the target processor for the current active project to <i>target</i>."},
    {"buildActiveProjectAllTargets", "Build.prototype.buildActiveProjectAllTargets", 0, 19, "<b>Build.buildActiveProjectAllTargets()</b> builds the current active project for all target processors."},
};

// Method index to build kind for the twelve build methods.
const int buildKinds[] = {0, 2, 1, 3, 5, 4, 7, 9, 8, 10, 12, 11};

} // namespace

int BuildESClass::buildKind(int methodIndex)
{
  return methodIndex >= 0 && methodIndex <= BatchRebuildActiveProject ? buildKinds[methodIndex] : -1;
}

ESObject *BuildESClass::initialise(ESContext *context)
{
  return ESHostObject::define(context, className, buildMethods, this);
}

void BuildESClass::call(ESContext *c, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  const int index = function->methodIndex;
  if (index <= BatchRebuildActiveProject) {
    args[0] = ESValue::fromBool(host && host->build(buildKind(index), true, false));
    return;
  }
  if (index == BuildActiveProjectAllTargets) {
    args[0] = ESValue::fromBool(buildAllTargets());
    return;
  }
  if (!host || index > BuildActiveProjectAllTargets) {
    ESClass::call(c, function, thisObject, argc, args);
    return;
  }
  switch (index) {
  case BuildConfiguration:
    args[0] = ESValue::fromText(host->buildConfiguration());
    return;
  case SetBuildConfiguration:
    host->setBuildConfiguration(toString(c, args[0]));
    break;
  case ActiveProject:
    args[0] = ESValue::fromText(host->activeProject());
    return;
  case SetActiveProject:
    host->setActiveProject(toString(c, args[0]));
    break;
  case ListTargetProcessors: {
    QStringList values;
    args[0] = host->targetProcessors(values) ? c->stringArrayValue(values) : ESValue();
    return;
  }
  case TargetProcessor: {
    QString value;
    args[0] = host->targetProcessor(value) ? ESValue::fromText(value) : ESValue();
    return;
  }
  case SetTargetProcessor:
    host->setTargetProcessor(toString(c, args[0]));
    break;
  }
  args[0] = ESValue();
}

bool BuildESClass::buildAllTargets()
{
  QStringList values;
  QString former;
  if (!host || !host->targetProcessors(values) || !host->targetProcessor(former))
    return false;
  bool ok = true;
  for (const QString &value : values) {
    host->setTargetProcessor(value);
    if (!host->build(buildKind(BuildActiveProject), true, false)) {
      ok = false;
      break;
    }
  }
  host->setTargetProcessor(former);
  return ok;
}
