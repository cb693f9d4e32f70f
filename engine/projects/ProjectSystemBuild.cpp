// The build side of the project system: the plan of build steps in
// dependency order and the scheduler that runs it on the job jobSlots.

#include "BuildThread.h"
#include "Builder.h"
#include "Idler.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PunctuationProvider.h"

#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace {

QString quoted(const QString &text)
{
  return PunctuationProvider::global().singleQuoted(text);
}

bool inPlan(const std::vector<BuildStep> &plan, ProjectElement *node, const QString &configuration)
{
  for (const BuildStep &step : plan)
    if (step.node == node && step.configuration == configuration)
      return true;
  return false;
}

void addBarrier(std::vector<BuildStep> &plan)
{
  plan.push_back(BuildStep());
}

} // namespace

int ProjectSystem::buildNode(ProjectElement *, const QString &, Builder *, Idler *, int)
{
  return 0;
}

bool ProjectSystem::projectCanBuildInParallel(ProjectElement *project,
                                              const QString &configuration)
{
  const QString value = propertyValue(project, project_can_build_in_parallel, configuration);
  if (value != QLatin1String("Default"))
    return value == QLatin1String("Yes");
  const QString type = propertyValue(project, project_type, configuration);
  return type != QLatin1String("Staging") && type != QLatin1String("Combining");
}

QString ProjectSystem::buildStepText(ProjectElement *node, const QString &configuration, int flags)
{
  if (flags & NoProgressTextFlag)
    return QString();
  QString text;
  if (flags & CheckOnlyFlag)
    text = QStringLiteral("Checking");
  else if (!(flags & RebuildFlag))
    text = QStringLiteral("Building");
  else if (flags & CleanFlag)
    text = QStringLiteral("Cleaning");
  else
    text = QStringLiteral("Rebuilding");
  text += QLatin1Char(' ');
  if (isFile(node) || isFolder(node))
    text += quoted(nodeName(node)) + QStringLiteral(" from project ");
  ProjectElement *project = projectOf(node);
  text += quoted(nodeName(project)) + QStringLiteral(" from solution ") +
          quoted(nodeName(solutionOf(project ? project : node))) +
          QStringLiteral(" in configuration ") + quoted(configuration);
  return text;
}

void ProjectSystem::addChildBuildSteps(ProjectElement *node, const QString &configuration,
                                       int flags, std::vector<BuildStep> &plan)
{
  for (XMLNode *at = node ? node->firstChild : nullptr; at; at = at->nextSibling) {
    auto *child = ProjectElement::of(at);
    if (!child)
      continue;
    if (isFolder(child)) {
      if (isUnityBuildFolder(child, configuration, flags))
        plan.push_back({child, configuration, uint32_t(flags), QString()});
      else
        addChildBuildSteps(child, configuration, flags, plan);
    } else if (isFile(child)) {
      plan.push_back({child, configuration, uint32_t(flags), QString()});
    }
  }
}

void ProjectSystem::addProjectBuildSteps(ProjectElement *project, const QString &configuration,
                                         int flags, bool batch, Builder *builder, Idler *idler,
                                         bool wholeProject, bool withDependencies,
                                         std::vector<BuildStep> &plan)
{
  if (!project)
    return;
  const QStringList configurations =
      batch ? batchBuildConfigurations(project, configuration) : QStringList{configuration};
  planWalk_.append(project);
  for (const QString &c : configurations) {
    if (propertyValue(project, build_exclude_from_build, c) != QLatin1String("No"))
      continue;
    bool problemGroup = false;
    bool dependencyAdded = false;
    auto problem = [&](const QString &text) {
      if (!builder)
        return;
      if (!problemGroup)
        builder->beginGroup(nullptr,
                            QStringLiteral("Dependency error detected in ") +
                                quoted(nodeName(project)),
                            configuration, 0);
      problemGroup = true;
      builder->warning(text);
    };
    if (withDependencies) {
      const QStringList names = propertyValue(project, project_dependencies, configuration)
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts);
      for (const QString &name : names) {
        if (idler)
          idler->idle();
        if (terminateRequested) {
          if (problemGroup && builder)
            builder->endGroup(nullptr, configuration);
          planWalk_.removeLast();
          return;
        }
        ProjectElement *dependency = findProject(project, name);
        if (!dependency) {
          problem(QStringLiteral("Can't find project ") + quoted(name));
          continue;
        }
        if (!isConfigurationName(dependency, c) && c != QLatin1String("Common")) {
          problem(QStringLiteral("Configuration ") + quoted(c) +
                  QStringLiteral(" doesn't apply to dependent project ") +
                  quoted(nodeName(dependency)));
          continue;
        }
        // A project that depends on itself, directly or through others,
        // would be walked without end: the back edge is reported and left.
        const int cycleStart = planWalk_.indexOf(dependency);
        if (cycleStart >= 0) {
          QStringList cycle;
          for (int i = cycleStart; i < planWalk_.size(); ++i)
            cycle << quoted(nodeName(planWalk_[i]));
          cycle << quoted(nodeName(dependency));
          problem(QStringLiteral("Dependency cycle ") + cycle.join(QStringLiteral(" -> ")));
          continue;
        }
        if (inPlan(plan, dependency, c))
          continue;
        const bool parallel = projectCanBuildInParallel(dependency, c);
        if (!parallel)
          addBarrier(plan);
        addProjectBuildSteps(dependency, c, flags, batch, builder, idler, wholeProject,
                             withDependencies, plan);
        if (!parallel)
          addBarrier(plan);
        dependencyAdded = true;
        if (terminateRequested)
          break;
      }
    }
    if (problemGroup && builder)
      builder->endGroup(nullptr, configuration);
    if (terminateRequested)
      break;
    if (dependencyAdded)
      addBarrier(plan);
    if (inPlan(plan, project, c))
      continue;
    const uint32_t announcement =
        (uint32_t(buildStepCount(project, c, flags)) << 16) | AnnouncementFlag;
    plan.push_back({project, c, announcement, buildStepText(project, c, flags)});
    if (wholeProject) {
      plan.push_back({project, c, uint32_t(flags) | CompletionFlag, QString()});
    } else {
      addChildBuildSteps(project, c, flags, plan);
      addBarrier(plan);
      plan.push_back(
          {project, c, uint32_t(flags) | CompletionFlag | OwnChildStepsFlag, QString()});
    }
  }
  planWalk_.removeLast();
}

void ProjectSystem::addSolutionBuildSteps(ProjectElement *node, const QString &configuration,
                                          int flags, bool batch, Builder *builder, Idler *idler,
                                          bool wholeProject, std::vector<BuildStep> &plan)
{
  for (XMLNode *at = node ? node->firstChild : nullptr; at && !terminateRequested;
       at = at->nextSibling) {
    auto *child = ProjectElement::of(at);
    if (!child)
      continue;
    if (isProject(child))
      addProjectBuildSteps(child, configuration, flags, batch, builder, idler, wholeProject,
                           true, plan);
    else if (isSolution(child) || isFolder(child))
      addSolutionBuildSteps(child, configuration, flags, batch, builder, idler, wholeProject,
                            plan);
  }
}

int ProjectSystem::buildSolution(ProjectElement *solution, const QString &configuration,
                                 int jobCount, Builder **builders, Idler *idler, int flags,
                                 bool batch)
{
  const bool wholeProject = jobCount == 1 || batch || (flags & WholeProjectsFlag);
  std::vector<BuildStep> plan;
  planWalk_.clear();
  addSolutionBuildSteps(solution, configuration, flags, batch, builders[0], idler, wholeProject,
                        plan);
  return runBuildSteps(plan, jobCount, builders, idler);
}

int ProjectSystem::buildProject(ProjectElement *project, const QString &configuration,
                                int jobCount, Builder **builders, Idler *idler, int flags,
                                bool batch, bool withDependencies)
{
  bool wholeProject = jobCount == 1 || batch || (flags & (OwnChildStepsFlag | WholeProjectsFlag));
  if (!wholeProject && isFolder(project))
    wholeProject = isUnityBuildFolder(project, configuration, flags);
  // A project (or folder) asked for by itself in a configuration it is
  // excluded from has nothing to build: that is no success, since its
  // output is not made.  A batch build goes through its own list of
  // configurations, a dependency is left out quietly, and a clean of it
  // has nothing to remove.
  if (!batch && !(flags & CleanFlag) && (isProject(project) || isFolder(project)) &&
      propertyValue(project, build_exclude_from_build, configuration) != QLatin1String("No")) {
    if (Builder *builder = builders[0]) {
      builder->beginGroup(nullptr, buildStepText(project, configuration, flags), configuration, 0);
      builder->error((isProject(project) ? QStringLiteral("Project ") : QStringLiteral("Folder ")) +
                     quoted(nodeName(project)) +
                     QStringLiteral(" is excluded from build in configuration ") +
                     quoted(configuration));
      builder->endGroup(nullptr, configuration);
    }
    return 2;
  }
  std::vector<BuildStep> plan;
  planWalk_.clear();
  addProjectBuildSteps(project, configuration, flags, batch, builders[0], idler, wholeProject,
                       withDependencies, plan);
  return runBuildSteps(plan, jobCount, builders, idler);
}

int ProjectSystem::build(ProjectElement *node, const QString &configuration, int jobCount,
                         Builder **builders, Idler *idler, int flags, bool withDependencies,
                         bool batch)
{
  buildFailed = false;
  terminateRequested = false;
  failedAndKeptGoing = false;
  ++buildGeneration;
  if (!node || !builders || jobCount < 1)
    return 0;
  // The build macros stay what they are for the build.  The cache is only
  // consulted during a build, so it is emptied when the next one starts
  // (or a value changes), not as this one ends.
  // The same goes for the file times, as far as nothing writes the files.
  struct MacroCaching
  {
    explicit MacroCaching(ProjectSystem &system) : system(system)
    {
      system.forgetBuildValues();
      system.buildProperties_.clear();
      for (const PropertyClass *property : std::as_const(system.registry_))
        system.buildProperties_.insert(property);
      system.cachingMacros_ = true;
      system.noteFilesChanged();
      system.cachingFileTimes = true;
    }
    ~MacroCaching()
    {
      system.cachingMacros_ = false;
      system.cachingFileTimes = false;
      system.noteFilesChanged();
    }
    ProjectSystem &system;
  } caching(*this);
  int result;
  if (isSolution(node)) {
    result = buildSolution(node, configuration, jobCount, builders, idler, flags, batch);
  } else if (isProject(node) || isFolder(node)) {
    result = buildProject(node, configuration, jobCount, builders, idler, flags, batch,
                          withDependencies);
  } else {
    std::vector<BuildStep> plan;
    plan.push_back({node, configuration,
                    (uint32_t(buildStepCount(node, configuration, flags)) << 16) |
                        AnnouncementFlag,
                    buildStepText(node, configuration, flags)});
    plan.push_back({node, configuration, uint32_t(flags) | CompletionFlag, QString()});
    result = runBuildSteps(plan, 1, builders, idler);
  }
  if (buildFailed || terminateRequested) {
    builders[0]->endGroup(node, QString());
    return terminateRequested ? 3 : 2;
  }
  // Keep going finishes the other steps; a step that failed still fails
  // the build.
  if (failedAndKeptGoing)
    return 2;
  return result;
}

int ProjectSystem::runBuildSteps(const std::vector<BuildStep> &steps, int jobCount,
                                 Builder **builders, Idler *callback)
{
  const int n = qMax(1, jobCount);
  std::vector<std::unique_ptr<BuildThread>> jobSlots(static_cast<size_t>(n));
  std::vector<Builder *> busy(static_cast<size_t>(n));
  Idler fallback;
  Idler *idler = callback ? callback : &fallback;
  int result = 0;
  bool stopped = buildFailed || terminateRequested;
  builtChildSteps_.clear();
  // The plan index of each slot's step.
  constexpr size_t none = std::numeric_limits<size_t>::max();
  std::vector<size_t> slotStep(static_cast<size_t>(n), none);
  // Projects' closing steps held back by their barriers while the steps
  // after them go on, in plan order, each with the index of its barrier:
  // one starts once every step before its barrier has ended, the closing
  // steps held back before it among them.
  struct Held
  {
    size_t closing, barrier;
  };
  std::deque<Held> deferred;
  // Whether the first held-back closing step may start: nothing before its
  // barrier runs (the ones held back after it come later in the plan).
  auto deferredReady = [&] {
    if (deferred.empty())
      return false;
    for (size_t t : slotStep)
      if (t != none && t < deferred.front().barrier)
        return false;
    return true;
  };
  // The closing step of a project that cannot build in parallel (staging
  // copies files that later steps read): while it runs no later step
  // starts.
  size_t fence = none;
  auto fenced = [&] {
    if (fence == none)
      return false;
    for (size_t t : slotStep)
      if (t == fence)
        return true;
    fence = none;
    return false;
  };
  // A slot's step has ended: its result, its completion, and with keep
  // going its failure noted once and forgotten.
  auto finished = [&](int k) {
    slotStep[size_t(k)] = none;
    std::unique_ptr<BuildThread> &slot = jobSlots[size_t(k)];
    if (slot->result())
      result = 1;
    // A step that built something has written files; so may a failed one.
    if (slot->result() || buildFailed)
      noteFilesChanged();
    if (slot->result() && !(slot->stepFlags() & CompletionFlag))
      builtChildSteps_.insert(qMakePair(static_cast<const ProjectElement *>(projectOf(slot->node())),
                                        slot->configuration()));
    if (slot->stepFlags() & CompletionFlag)
      idler->endProject(slot->node(), slot->configuration());
    if (buildFailed && (slot->stepFlags() & KeepGoingFlag)) {
      builders[k]->note(QStringLiteral(
          "Build failed - continuing because 'keep going on error' has been enabled"));
      builders[k]->endGroup(nullptr, QString());
      buildFailed = false;
      failedAndKeptGoing = true;
    }
    slot.reset();
  };

  for (size_t s = 0; s < steps.size() && !stopped; ++s) {
    const BuildStep &step = steps[s];
    if ((step.flags & 0xFFFF) == AnnouncementFlag) {
      idler->beginProject(step.node, step.text, step.configuration, int(step.flags >> 16));
      if (buildFailed)
        stopped = true;
    } else if (n == 1) {
      if (step.node) {
        builders[0]->pushGroup(idler->findGroup(step.node, step.configuration));
        const int built = buildNode(step.node, step.configuration, builders[0], idler, int(step.flags));
        result |= built;
        if (built || buildFailed)
          noteFilesChanged();
        if (built && !(step.flags & CompletionFlag))
          builtChildSteps_.insert(qMakePair(static_cast<const ProjectElement *>(projectOf(step.node)),
                                            step.configuration));
        if (step.flags & CompletionFlag)
          idler->endProject(step.node, step.configuration);
        if (buildFailed && (step.flags & KeepGoingFlag)) {
          // Keep going means the same on one slot as on several.
          builders[0]->note(QStringLiteral(
              "Build failed - continuing because 'keep going on error' has been enabled"));
          buildFailed = false;
          failedAndKeptGoing = true;
        }
        if (buildFailed)
          stopped = true;
      }
    } else {
      bool barrier = step.node == nullptr;
      // The barrier between a project's own steps and its closing step
      // holds only the closing step when what follows (another project's
      // steps, which a barrier would be added before if they needed this
      // project's outputs) may run beside it.  Any number of closing steps
      // may be held back so: a program's compilations need not wait for
      // the archives of the libraries before it.  A staging project's
      // closing step is not held back, and fences what follows.
      auto ownClosing = [](const BuildStep &b) {
        return b.node && (b.flags & CompletionFlag) && (b.flags & OwnChildStepsFlag);
      };
      if (barrier && s + 2 < steps.size() && ownClosing(steps[s + 1]) && steps[s + 2].node &&
          projectCanBuildInParallel(steps[s + 1].node, steps[s + 1].configuration)) {
        deferred.push_back({s + 1, s});
        ++s;
        continue;
      }
      const bool fences = ownClosing(step) && !projectCanBuildInParallel(step.node, step.configuration);
      bool placed = false;
      // Starts plan step t on free slot k.
      auto start = [&](int k, size_t t) {
        const BuildStep &b = steps[t];
        std::unique_ptr<BuildThread> &slot = jobSlots[size_t(k)];
        builders[k]->pushGroup(idler->findGroup(b.node, b.configuration));
        slot.reset(new BuildThread(b.node, b.configuration, builders[k], idler, int(b.flags)));
        slotStep[size_t(k)] = t;
        // A command of another slot may write any file while this step
        // looks at them: no times are kept across that.
        bool othersBusy = false;
        for (int other = 0; other < n; ++other)
          othersBusy = othersBusy || (other != k && jobSlots[size_t(other)]);
        if (othersBusy)
          noteFilesChanged();
        const bool caching = cachingFileTimes;
        cachingFileTimes = caching && !othersBusy;
        slot->run();
        cachingFileTimes = caching;
        // The step's first command starts now, not a pass later; a step
        // with nothing to run is done at once.
        if (slot->poll())
          finished(k);
      };
      for (;;) {
        int count = 0;
        int occupied = 0;
        for (int k = 0; k < n; ++k)
          if (jobSlots[size_t(k)])
            busy[size_t(count++)] = builders[k];
        occupied = count;
        // Wait on every busy child at once, but only when no slot is free
        // for the step; otherwise just let the log catch up.
        if (occupied == n || barrier || placed || fenced())
          idler->idleWhileBusy(count, busy.data());
        else
          idler->idle();
        for (int k = 0; k < n; ++k) {
          std::unique_ptr<BuildThread> &slot = jobSlots[size_t(k)];
          if (slot && slot->poll())
            finished(k);
        }
        // The held-back closing steps first, each once nothing before its
        // barrier runs.
        while (!buildFailed && !terminateRequested && deferredReady()) {
          int k = 0;
          while (k < n && jobSlots[size_t(k)])
            ++k;
          if (k == n)
            break;
          const size_t t = deferred.front().closing;
          deferred.pop_front();
          start(k, t);
        }
        for (int k = 0; k < n; ++k) {
          if (!jobSlots[size_t(k)] && !barrier && !placed && !buildFailed && !terminateRequested && !fenced()) {
            start(k, s);
            placed = true;
            if (fences && jobSlots[size_t(k)])
              fence = s;
            break; // later slots wait for the next pass
          }
        }
        occupied = 0;
        for (const auto &slot : jobSlots)
          occupied += slot ? 1 : 0;
        if ((occupied == 0 && deferred.empty()) || buildFailed || terminateRequested)
          break;
        if (barrier || !placed)
          continue;
        if (s + 1 == steps.size()) {
          barrier = true; // the last step waits for every slot
          continue;
        }
        break;
      }
      if (buildFailed)
        stopped = true;
    }
    if (terminateRequested)
      stopped = true;
  }

  // Closing steps still held back when the plan ended (only announcements
  // came after them): each runs once the steps before its barrier have
  // ended, and the build waits for them.
  while (!stopped && !deferred.empty()) {
    int count = 0;
    for (int k = 0; k < n; ++k)
      if (jobSlots[size_t(k)])
        busy[size_t(count++)] = builders[k];
    if (count)
      idler->idleWhileBusy(count, busy.data());
    for (int k = 0; k < n; ++k)
      if (jobSlots[size_t(k)] && jobSlots[size_t(k)]->poll())
        finished(k);
    if (buildFailed || terminateRequested) {
      stopped = true;
      break;
    }
    if (!deferredReady())
      continue;
    for (int k = 0; k < n; ++k)
      if (!jobSlots[size_t(k)]) {
        const size_t t = deferred.front().closing;
        const BuildStep &b = steps[t];
        deferred.pop_front();
        builders[k]->pushGroup(idler->findGroup(b.node, b.configuration));
        jobSlots[size_t(k)].reset(new BuildThread(b.node, b.configuration, builders[k], idler, int(b.flags)));
        slotStep[size_t(k)] = t;
        noteFilesChanged();
        jobSlots[size_t(k)]->run();
        break;
      }
  }
  if (!stopped) {
    // Every slot's step ends before the build does.
    for (;;) {
      int count = 0;
      for (int k = 0; k < n; ++k)
        if (jobSlots[size_t(k)])
          busy[size_t(count++)] = builders[k];
      if (!count)
        break;
      idler->idleWhileBusy(count, busy.data());
      for (int k = 0; k < n; ++k)
        if (jobSlots[size_t(k)] && jobSlots[size_t(k)]->poll())
          finished(k);
    }
    if (buildFailed || terminateRequested)
      stopped = true;
  }
  if (stopped) {
    idler->idle();
    for (;;) {
      bool running = false;
      for (auto &slot : jobSlots)
        if (slot) {
          if (slot->poll()) {
            if (slot->result())
              result = 1;
            slot.reset();
          } else {
            running = true;
          }
        }
      if (!running)
        break;
      int count = 0;
      for (int k = 0; k < n; ++k)
        if (jobSlots[size_t(k)])
          busy[size_t(count++)] = builders[k];
      idler->idleWhileBusy(count, busy.data());
    }
    if (buildFailed)
      for (int k = 0; k < n; ++k)
        builders[k]->terminate();
  }
  jobSlots.clear();
  idler->clear();
  return result;
}
