// zephbuild: builds a solution, one of its projects, or a project made on
// the spot from a project template or a project type, without the IDE.
#include "PropertyCheck.h"
#include "PlannedCommandsFile.h"
#include "ARMProjectSystem.h"
#include "BuildRecord.h"
#include "BuildRecorder.h"
#include "EnvironmentSettings.h"
#include "GCCDiagnosticParser.h"
#include "GCCProjectSystem.h"
#include "HException.h"
#include "HostPlatform.h"
#include "ProjectElement.h"
#include "ProjectTemplates.h"
#include "PropertyValue.h"
#include "PropertyValueGroupFile.h"
#include "PropertyValueList.h"
#include "PunctuationProvider.h"
#include "SolutionLoadError.h"
#include "StandardProjectSystem.h"
#include "SystemMacros.h"
#include "ZephBuildArgParse.h"
#include "ZephBuildBuilder.h"
#include "ZephbuildProjectLoadProgress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

extern char **environ;

namespace {

// The environment variable naming a file the engine appends a line to,
// telling whether the steps' commands were taken from the planned commands
// kept or planned (for the tests; not a user setting).
const char *const planTraceVariable = "MORVALEN_PLANNED_COMMANDS_TRACE";

QByteArray local(const QString &text)
{
  return text.toLocal8Bit();
}

// A lookup that found nothing: the heading and every known name on
// standard output.
int listFailure(const char *format, const QString &name, const QStringList &names)
{
  std::printf(format, local(name).constData());
  for (const QString &n : names)
    std::printf("%s\n", local(n).constData());
  return 1;
}

// The GNU toolchain of -gcc: $(ARMGCCPREFIX) is "arm-none-eabi-" and
// $(ARMGCCDIR) the directory of $(ARMGCCPREFIX)gcc on the PATH, where the
// command line, the settings or the environment give neither.
void findGccToolchain(SystemMacros &macros)
{
  auto known = [&macros](const char *name) {
    const QString reference = QStringLiteral("$(") + QLatin1String(name) + QLatin1Char(')');
    return macros.expandMacros(SystemMacros::MacroMap(), reference) != reference;
  };
  if (!known("ARMGCCPREFIX"))
    macros.setGlobalMacro(QStringLiteral("ARMGCCPREFIX"), QStringLiteral("arm-none-eabi-"));
  if (known("ARMGCCDIR"))
    return;
  const QString prefix = macros.expandMacros(SystemMacros::MacroMap(), QStringLiteral("$(ARMGCCPREFIX)"));
  const QString gcc = QStandardPaths::findExecutable(prefix + QStringLiteral("gcc"));
  if (!gcc.isEmpty())
    macros.setGlobalMacro(QStringLiteral("ARMGCCDIR"), QFileInfo(gcc).absolutePath());
}

class ZephBuild
{
public:
  ZephBuild(ZephBuildArgParse &options, ErrorChannel &channel, PlannedCommandsFile *plan)
    : options(options), channel(channel), plan(plan)
  {
  }

  int run();
  // When the process started (CLOCK_REALTIME, nanoseconds).
  int64_t startNs = 0;
  // True after a build in which no builder printed or ran anything.
  bool ranNothing = false;
  // The signal that stopped the build, or 0.
  int interruptedBy = 0;

private:
  int fail(const QString &text)
  {
    *channel.stream << channel.programName << ": error: " << local(text).constData() << "\n";
    channel.stream->flush();
    return 1;
  }
  int chooseNode();
  int newProjectNode();
  int applyProperties();
  void savePlannedCommands();

  ZephBuildArgParse &options;
  ErrorChannel &channel;
  PlannedCommandsFile *plan;
  std::unique_ptr<ProjectSystem> system;
  ProjectElement *node = nullptr;
};

int ZephBuild::run()
{
  const QString problem = options.consistencyError();
  if (!problem.isEmpty())
    return fail(problem);
  SystemMacros &macros = *SystemMacros::instance();
  QString templatesPath = options.templatesFiles;
  if (!options.templatesFilesGiven) {
    macros.setMacro(QStringLiteral("PROJECT_TEMPLATE_FILE"),
                    QString::fromLatin1(options.host  ? "host_project_templates"
                                        : options.gcc ? "gcc_project_templates"
                                                      : "project_templates"),
                    QStringLiteral("system project templates filename"));
    templatesPath = QStringLiteral(
        "$(TolmDir)/targets/$(PROJECT_TEMPLATE_FILE:project_templates).xml;"
        "$(TargetsDir)/*/project_templates*.xml;$(TargetsDir)/*/*/project_templates*.xml");
  }
  if (options.gcc && options.host)
    system.reset(new GCCProjectSystem(templatesPath, QString(), {QString()}, QString(),
                                      QStringLiteral("$(GCCDIR)"), true, false));
  else
    system.reset(new ARMProjectSystem(templatesPath, {QString()}, options.gcc));
  const int flags = options.buildFlags();

  defineTolmMacros(options.installDirectory);
  setPackagesDirectory(macros.expandMacros(SystemMacros::MacroMap(), options.packagesDirectory));
  for (const auto &entry : options.globalMacros)
    macros.setGlobalMacro(entry.first, entry.second);
  if (options.gcc && !options.host)
    findGccToolchain(macros);

  // While everything the kept commands' planning read is as it was, the
  // solution's loading need not note what it reads.  (Until then the looks
  // are noted as ever: they are the planning's inputs should the kept
  // commands not be taken.)
  if (plan && plan->finishLoading())
    BuildRecorder::collectInputs(false);
  if (const int status = chooseNode())
    return status;
  if (const int status = applyProperties())
    return status;
  if (!options.solutionFile.isEmpty()) {
    const XMLNode *top = node;
    while (top && top->parent && dynamic_cast<const ProjectElement *>(top->parent))
      top = top->parent;
    for (const QString &warning :
         propertyWarnings(*system, static_cast<const ProjectElement *>(top), options.solutionFile))
      std::printf("%s\n", warning.toUtf8().constData());
  }
  // The values given on the command line are no changes since the outputs
  // were built: each step's record of what it ran tells whether they change
  // anything.
  system->clearChangeLog();
  const QStringList configurations = system->configurationNames(node, ProjectSystem::WithVisible);
  if (!configurations.contains(options.configuration))
    return listFailure("can't find configuration '%s' supported configurations:\n",
                       options.configuration, configurations);

  QElapsedTimer timer;
  timer.start();
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const int count = options.threadCount > 0 ? options.threadCount : int(processors > 0 ? processors : 1);
  std::vector<std::unique_ptr<GCCDiagnosticParser>> parsers;
  std::vector<std::unique_ptr<ZephBuildBuilder>> builders;
  std::vector<Builder *> jobSlots;
  for (int i = 1; i <= count; ++i) {
    parsers.emplace_back(new GCCDiagnosticParser);
    builders.emplace_back(new ZephBuildBuilder(count == 1 ? 0 : i, options.echo || options.show,
                                               options.show, options.noStderr,
                                               parsers.back().get(), options.wait));
    jobSlots.push_back(builders.back().get());
  }
  ZephBuildBuilder::installInterruptHandlers();
  // The records and dependency lists of the steps come from each build
  // directory's state; a listing reads the files beside the outputs and
  // writes nothing.
  auto *standard = dynamic_cast<StandardProjectSystem *>(system.get());
  if (standard && !options.show) {
    standard->keepStepStates(true);
    StepStateFile::setAccess(BuildRecorder::unwatched);
  }
  // What the up-to-date checks look at is no input of the planning: the
  // planning's own looks are noted while it runs.
  BuildRecorder::collectInputs(false);
  if (standard && !options.show && plan) {
    plan->commands.watch = [](bool on) { BuildRecorder::collectInputs(on); };
    standard->usePlannedCommands(&plan->commands);
  } else {
    plan = nullptr;
  }
  const int result = system->build(node, options.configuration, count, jobSlots.data(),
                                   builders.front().get(), flags, true, options.batch);
  if (standard && !ZephBuildBuilder::interruptSignal())
    standard->saveStepStates();
  if (plan) {
    standard->usePlannedCommands(nullptr);
    savePlannedCommands();
  }
  if (const int number = ZephBuildBuilder::interruptSignal()) {
    // What the steps under way had begun to write is not an output.
    for (const auto &builder : builders)
      builder->removeUnfinishedOutputs();
    std::fflush(stdout);
    std::fprintf(stderr, "Build stopped by signal %d (%s)\n", number, strsignal(number));
    interruptedBy = number;
    return 1;
  }
  if (options.time)
    std::printf("build time %d seconds\n", int(timer.elapsed() / 1000));
  std::fflush(stdout);

  // Every builder's failed commands count; a build that failed without a
  // failed command (an error of the project system itself) counts as one.
  int errors = 0;
  for (const auto &builder : builders)
    errors += builder->errorCount();
  ranNothing = std::all_of(builders.begin(), builders.end(),
                           [](const std::unique_ptr<ZephBuildBuilder> &b) { return b->didNothing(); });
  if (errors == 0 && result >= 2)
    errors = 1;
  builders.clear();
#if defined(__SANITIZE_ADDRESS__)
  system.reset();
  options.settings.reset();
#else
  // What is left is memory alone: the ending process gives it back at once,
  // faster than freeing the solution and the settings piece by piece.  The
  // checked builds free it, so that their leak checks look at it.
  (void)system.release();
  (void)options.settings.release();
#endif
  if (errors > 0) {
    std::fprintf(stderr, "There were %d build errors\n", errors);
    return 1;
  }
  return 0;
}

// Keeps the commands planned by this build (with every input of their
// planning) when any were planned.
void ZephBuild::savePlannedCommands()
{
  StandardProjectSystem::PlannedCommands &commands = plan->commands;
  const std::string loaded = commands.reuse ? std::string("kept") : plan->reason();
  bool saved = false;
  std::string why;
  if (commands.changed || !commands.reuse) {
    BuildRecorder::collectSystemFiles();
    const char *unsure = nullptr;
    std::vector<buildrecord::ConsultedPath> inputs = BuildRecorder::inputs(unsure);
    if (!unsure && SystemMacros::clockReads() != 0)
      unsure = "a macro read the clock";
    BuildRecorder::unwatched([&] {
      saved = plan->save(std::move(inputs), startNs, unsure);
      why = plan->reason();
    });
  }
  const char *trace = getenv(planTraceVariable);
  if (!trace || !*trace)
    return;
  BuildRecorder::unwatched([&] {
    if (FILE *f = std::fopen(trace, "a")) {
      std::fprintf(f, "plan: %s, reused %d, planned %d, %s\n",
                   loaded.c_str(), commands.reused, commands.planned,
                   saved ? "saved" : why.empty() ? "unchanged" : why.c_str());
      std::fclose(f);
    }
  });
}

int ZephBuild::chooseNode()
{
  if (options.solutionFile.isEmpty())
    return newProjectNode();
  ZephbuildProjectLoadProgress progress;
  system->openSolution(QFileInfo(options.solutionFile).absoluteFilePath(), nullptr, nullptr,
                       &progress);
  node = system->solution();
  if (!options.projectName.isEmpty()) {
    ProjectElement *project = ProjectSystem::findProject(node, options.projectName);
    if (!project) {
      QStringList names = system->projectNames();
      names.sort();
      return listFailure("can't find project '%s' supported projects:\n", options.projectName,
                         names);
    }
    node = project;
  } else if (!options.solutionName.isEmpty()) {
    ProjectElement *solution = system->solutionMap().value(options.solutionName);
    if (!solution)
      return listFailure("can't find solution '%s' supported solutions:\n",
                         options.solutionName, system->solutionMap().keys());
    node = solution;
  }
  return 0;
}

int ZephBuild::newProjectNode()
{
  // The made solution lives in the working directory, so that relative
  // file names and the build's outputs are taken from there.
  ProjectElement *solution = system->newSolution(options.projectName, QDir::currentPath());
  QString type = options.projectType;
  if (!type.isEmpty()) {
    const QStringList types = system->project_type->enumerates();
    if (!types.contains(type))
      return listFailure("can't find project type '%s' project types:\n", type, types);
  }
  node = system->newProject(solution, options.projectName, QString(), type);
  if (options.projectType.isEmpty()) {
    ProjectTemplates templates(system->projectTemplatesPath());
    XMLElement *element = templates.findTemplate(options.templateName);
    if (!element)
      return listFailure("can't find template '%s' installed templates:\n", options.templateName,
                         templates.templateNames());
    templates.expandProject(solution, node, element, QStringList());
  }
  for (const QString &file : options.files) {
    ProjectElement *child = new ProjectElement("file");
    ProjectSystem::appendChild(node, child);
    ProjectSystem::setFileName(child, file);
  }
  system->reindex();
  return 0;
}

int ZephBuild::applyProperties()
{
  for (const QString &assignment : options.properties) {
    const int equals = assignment.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? assignment : assignment.left(equals);
    const QString value = equals < 0 ? QString() : assignment.mid(equals + 1);
    if (PropertyClass *property = system->propertyClass(name)) {
      system->setPropertyValue(node, property, options.configuration, value);
      continue;
    }
    PropertyValueGroupFile *groups = system->groupsFileOf(node, options.configuration);
    if (PropertyValueGroupClass *group = groups ? groups->group(name) : nullptr) {
      system->setPropertyGroupValue(node, options.configuration, group, value);
      continue;
    }
    std::printf("can't find property '%s' supported properties:\n", local(name).constData());
    std::unique_ptr<PropertyValueList> list(system->propertyClasses(node, options.configuration));
    for (PropertyValue *v : *list)
      if (const PropertyClass *property = v->propertyClass())
        std::printf("%s=%s\n", local(property->name()).constData(),
                    local(system->propertyValue(node, property, options.configuration)).constData());
    return 1;
  }
  return 0;
}

} // namespace

// The heap in huge pages where the system gives them on request: a build
// fills a megabyte or two of new heap, and each small page of it costs a
// page fault of its own.  The heap is grown ahead and kept (the C library
// returns no top of it), the allocations go on from the next huge-page
// boundary (the stretch below it is held, never touched), and what lies
// above it is marked for huge pages.
void growHeapInHugePages()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && defined(MADV_HUGEPAGE)
  const size_t huge = size_t(2) << 20, ahead = size_t(4) << 20;
  if (mallopt(M_TRIM_THRESHOLD, int(8 * ahead)) != 1 || mallopt(M_MMAP_THRESHOLD, int(2 * ahead)) != 1)
    return;
  // A block from the top of the heap (larger than any kept free), given
  // back at once: where the top starts.
  void *top = malloc(ahead);
  if (!top)
    return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(top);
  free(top);
  const uintptr_t boundary = (at + 64 + huge - 1) & ~uintptr_t(huge - 1);
  // Held for good: the stretch up to the boundary.
  if (!malloc(boundary - at - 32))
    return;
  // The heap grown beyond the boundary.
  char *above = static_cast<char *>(malloc(ahead));
  if (!above)
    return;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(above) + ahead) & ~uintptr_t(huge - 1);
  free(above);
  if (end > boundary)
    madvise(reinterpret_cast<void *>(boundary), end - boundary, MADV_HUGEPAGE);
#endif
}

// A plain build (not a clean, a listing or a timed build) that printed and
// ran nothing and answered 0 is recorded, for the launcher to answer the
// same build from while nothing it consulted changes.
void finishRecord(const ZephBuildArgParse &options, const ZephBuild *build, int status)
{
  const bool plain = !options.help && !options.clean && !options.show && !options.order &&
                     !options.time && !options.rebuild;
  const char *against = nullptr;
  if (status != 0 || !plain || !build || !build->ranNothing)
    against = "not a plain build found up to date";
  else if (SystemMacros::clockReads() != 0)
    against = "a macro read the clock";
  BuildRecorder::finish(against, status);
  if (const char *trace = getenv(buildrecord::traceVariable)) {
    if (FILE *f = *trace ? std::fopen(trace, "a") : nullptr) {
      const std::string why = BuildRecorder::reason();
      std::fprintf(f, "engine: %s\n", why.empty() ? "recorded" : why.c_str());
      std::fclose(f);
    }
  }
}

int main(int argc, char **argv)
{
  // First, before anything looks at a file or the environment changes.
  BuildRecorder::start(argc, argv);
  // Before the kept commands are read: their file and what is made of it
  // are the first few hundred kilobytes of the heap.
  growHeapInHugePages();
  // The commands planned by an earlier build of this command line, read
  // and their inputs looked at while the settings and the project system
  // are made (the build takes them once the solution is to be loaded).
  std::unique_ptr<PlannedCommandsFile> plan;
  BuildRecorder::unwatched(
      [&] { plan.reset(new PlannedCommandsFile(argc, argv, environ, buildrecord::installDirectory())); });
  plan->startLoading();
  // With TZ unset the C library reads /etc/localtime again on every local
  // time conversion (each file time the up-to-date checks compare); naming
  // the zone once keeps it loaded.
  if (!getenv("TZ"))
    setenv("TZ", ":/etc/localtime", 1);
  std::unique_ptr<SystemMacros> macros(new SystemMacros);
  initInstallDirectories(QFile::encodeName(executablePath()).constData(), 1);
  PunctuationProvider::setPlainPunctuation();
  ErrorChannel channel(argv[0], std::cerr);
  ZephBuildArgParse options(channel);
  const int checked = options.checkOptions(argc, argv);
  if (checked >= 0) {
    plan->finishLoading();
    finishRecord(options, nullptr, checked);
    return checked;
  }
  if (options.help) {
    printZephBuildUsage();
    plan->finishLoading();
    finishRecord(options, nullptr, 0);
    return 0;
  }
  int status = 1;
  ZephBuild build(options, channel, plan.get());
  build.startNs = BuildRecorder::startTime();
  try {
    status = build.run();
  } catch (const SolutionLoadError &e) {
    std::fflush(stdout);
    if (e.located)
      std::fprintf(stderr, "load error: bad XML file - %s\n", local(e.text()).constData());
    else
      std::fprintf(stderr, "load error: %s\n", local(e.text()).constData());
  } catch (const HException &e) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", e.text());
  } catch (...) {
    std::fflush(stdout);
    std::fprintf(stderr, "Internal error detected\n");
  }
  // The reading of the kept commands is over, whatever way the build ended,
  // before the record is written.
  plan->finishLoading();
  finishRecord(options, &build, status);
  if (build.interruptedBy) {
    // Ended as the signal ends a program, for the shell or make that waits.
    std::signal(build.interruptedBy, SIG_DFL);
    std::raise(build.interruptedBy);
  }
  return status;
}
