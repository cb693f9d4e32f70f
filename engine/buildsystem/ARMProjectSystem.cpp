/*
 * Adapts the GCC project system to ARM targets: it registers the ARM properties, supplies the ARM
 * macros and turns a node and configuration into compile, link, archive, preprocess, syntax check
 * and analysis commands. A command reads its node through nodeProperties(), gathers paths and
 * callbacks into a step or source struct, and hands that to ARMCompileSteps, ARMLinkSteps or
 * ARMSourceCommands. During a build, nodeProperties() and macros() reuse earlier results on the
 * ground that property values stand still; forgetBuildValues() drops the shared sets. With an
 * external GCC, build steps, syntax checks and preprocessor arguments go to the base class
 * instead.
 */
#include "ARMProjectSystem.h"

#include "ARMBuildMacros.h"
#include "ARMCompileSteps.h"
#include "ARMCoreModel.h"
#include "ARMLinkSteps.h"
#include "ARMNodeProperties.h"
#include "ARMProperties.h"
#include "ARMPropertyLists.h"
#include "ARMRegisterDefinitions.h"
#include "ARMSourceCommands.h"
#include "Builder.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "MacroPropertyClass.h"
#include "ProjectElement.h"
#include "PropertyClass.h"
#include "SVDFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// A literal's text, made at compile time: no conversion or allocation
// each time a property is read by its name.
#define lit(s) QStringLiteral(s)

} // namespace

ARMProjectSystem::ARMProjectSystem(const QString &templatesPath, const QStringList &loadFileTypes,
                                   bool useExternalGcc)
  : GCCProjectSystem(templatesPath, useExternalGcc ? lit(".axf") : lit(".elf"), loadFileTypes,
                     lit("$(ARMGCCPREFIX)"), lit("$(TolmDir)/gcc/$(GCCTarget)/bin"), true, true),
    useExternalGcc_(useExternalGcc), properties_(std::make_unique<ARMProperties>()),
    registerDefinitionCache_(std::make_unique<ARMRegisterDefinitions>()),
    lists_(std::make_unique<ARMPropertyLists>(*properties_, useExternalGcc,
                                              [this](const QString &name) { return propertyClass(name); }))
{
  const std::vector<PropertyClass *> &classes = properties_->classes();
  // classes() and rebuildKinds() run in parallel: index i names the same property in both, and a
  // change of that property then counts for each kind listed for it.
  for (size_t i = 0; i < classes.size(); ++i) {
    registerPropertyClass(classes[i]);
    for (int kind : properties_->rebuildKinds(int(i)))
      addBuildKindProperty(classes[i], kind);
  }
  const char *const defaults[][2] = {{"property_groups_file_path", "None"},
                                     {"linker_keep_symbols", "_vectors"},
                                     {"gcc_entry_point", "reset_handler"},
                                     {"double_is_float", "No"}};
  // Defaults are set by name, so this has to come after the registration above; a name that finds
  // no class is passed over.
  for (const auto &row : defaults)
    if (PropertyClass *p = propertyClass(QString::fromLatin1(row[0])))
      p->setDefaultValue(QString::fromLatin1(row[1]));
  if (useExternalGcc_) {
    if (PropertyClass *p = propertyClass(lit("build_toolchain_directory")))
      p->setDefaultValue(lit("$(ARMGCCDIR)"));
    setToolChainRootDefault(lit("$(ARMGCCDIR)"));
  }
  for (MacroPropertyClass *description : properties_->macroClasses())
    appendMacroDescription(description);
  // A project may set the simulator's memory map before any simulator
  // exists (a build checks the names it sets).
  simulatorMemory_ = std::make_unique<PropertyClass>(
      lit("arm_simulator_memory_simulation_parameter"), PropertyClass::String, lit("Debugging"),
      lit("Simulator Options"), lit("Memory Simulation Parameter"),
      lit("Parameter passed to the memory simulation.The format of this is specific to the memory simulation. The "
          "default memory simulation takes a list of ROM|RAM;START;SIZE for example ROM;0x0;0x10000;RAM;0x20000000;0x1000"),
      lit("ROM;0x0;0x100000;RAM;0x20000000;0x100000"));
  registerPropertyClass(simulatorMemory_.get());
}

QString ARMProjectSystem::upgradeValue(const QString &text)
{
  return ARMPropertyLists::updateLegacyPath(text);
}

// Rewrites legacy paths in the attributes of the node and, by recursion, of everything below it. A
// null node is accepted and does nothing.
void ARMProjectSystem::upgradeNode(ProjectElement *node)
{
  if (!node)
    return;
  bool changed = false;
  // Only values are assigned, no key is added or removed, so the iterator stays good throughout
  // the loop.
  for (auto it = node->attributeMap.begin(); it != node->attributeMap.end(); ++it) {
    const QString updated = ARMPropertyLists::updateLegacyPath(it.value());
    if (updated != it.value()) {
      it.value() = updated;
      changed = true;
    }
  }
  // The flags change only on a node whose own text changed; a changed child does not mark its
  // parent. Paths resolved from the old text no longer hold, hence pathsResolved goes back to
  // false.
  if (changed) {
    node->modified = true;
    node->pathsResolved = false;
  }
  for (ProjectElement *child = firstChild(node); child; child = nextSibling(child))
    upgradeNode(child);
}

// The members are destroyed after this body, so the classes are unregistered here while
// properties_ and simulatorMemory_ still exist. Otherwise the registry would keep pointers to
// destroyed objects.
ARMProjectSystem::~ARMProjectSystem()
{
  for (PropertyClass *p : properties_->classes())
    unregisterPropertyClass(p);
  // The name is looked up first, so a different class registered under the same name by now is
  // left in place.
  if (propertyClass(simulatorMemory_->name()) == simulatorMemory_.get())
    unregisterPropertyClass(simulatorMemory_.get());
}

// Makes the property view of one node and configuration. Its callbacks hold this and the bare node
// pointer, so the view must not outlive either; callers here use it as a local.
ARMNodeProperties ARMProjectSystem::nodeProperties(ProjectElement *node, const QString &configuration)
{
  std::shared_ptr<ARMNodeProperties::Shared> shared;
  // During a build values stay what they are, and a node without values of
  // its own reads what the nearest node above it with values reads.
  if (node && cachingBuildMacros()) {
    // Finds the node whose values are really read. For a file and a folder without configurations
    // in a project that has some, both end at the project and share one set. If no node up to the
    // root has any, from ends as null, which is a key like any other.
    const ProjectElement *from = node;
    while (from && from->configurations.isEmpty())
      from = parent(from);
    // The configuration is part of the key, since the same node can read different values in Debug
    // and in Release.
    std::shared_ptr<ARMNodeProperties::Shared> &made = sharedProperties_[qMakePair(from, configuration)];
    if (!made)
      made = std::make_shared<ARMNodeProperties::Shared>();
    shared = made;
  }
  ARMNodeProperties properties([this, node, configuration](const QString &name) {
                                  return propertyValue(node, name, configuration);
                                },
                                [this, node, configuration](const QString &text) {
                                  return expandMacros(node, text, configuration);
                                },
                                shared);
  // The files of a parent that read the same values share what expands
  // alike for them.
  if (shared && isFile(node) && node->configurations.isEmpty())
    properties.shareAlikeExpansions(
        [this, node, configuration](const QString &text) {
          return expandsAlikeForSiblings(node, text, configuration);
        },
        parent(node));
  return properties;
}

// A view made earlier keeps its set alive through its own shared_ptr, but the next
// nodeProperties() call starts with an empty one. lastARMMacros_ can stay: macros() skips
// comparing its reads only within the same buildGeneration.
void ARMProjectSystem::forgetBuildValues()
{
  GCCProjectSystem::forgetBuildValues();
  sharedProperties_.clear();
}

int ARMProjectSystem::coreType(ProjectElement *node, const QString &configuration) const
{
  return ARMCoreModel::coreFromName(propertyValue(node, lit("arm_core_type"), configuration));
}

// Follows the same rule as ARMNodeProperties::architecture(), and the two must agree: a core id
// other than 0 decides, and arm_architecture is read only when there is no core. This one reads
// through propertyValue() directly, so it touches no shared set.
int ARMProjectSystem::architecture(ProjectElement *node, const QString &configuration) const
{
  const int core = coreType(node, configuration);
  if (core != 0)
    return ARMCoreModel::coreArchitecture(core);
  return ARMCoreModel::architectureFromName(propertyValue(node, lit("arm_architecture"), configuration));
}

// Takes the base class's macros for the node and adds the ARM ones, which come from a one-entry
// memory of the last result where possible. A null node gets the ARM macros that need no
// properties and leaves that memory untouched.
ProjectSystem::MacroMap ARMProjectSystem::macros(ProjectElement *node, const QString &configuration)
{
  MacroMap map = ProjectSystem::macros(node, configuration);
  if (!node) {
    ARMBuildMacros::add(map, nullptr, QString());
    return map;
  }
  // The macros are read unexpanded, so no expansion runs back into here.
  // They follow from the values read alone: a node that reads as the last
  // one did gets what that one got, without working them out again.
  // During a build, values do not change, and a node without values of its
  // own reads what its parent reads: a sibling of the last node (both
  // without values) needs no reads compared.
  ARMMacros &last = lastARMMacros_;
  // The order of the tests matters: last.node is looked into only after the generation has
  // matched, because a node remembered from an earlier build might no longer exist. For two files
  // of one folder, both without configurations, the second passes all of them and reads nothing.
  const bool sibling = last.valid && cachingBuildMacros() && last.buildGeneration == buildGeneration &&
                       last.node && last.node->configurations.isEmpty() && node->configurations.isEmpty() &&
                       parent(last.node) && parent(last.node) == parent(node);
  const QString type = sibling ? last.projectType : projectType(node, configuration);
  bool same = sibling || (last.valid && last.projectType == type);
  // Reads again just the names the last run asked for and stops at the first difference. Which
  // names are asked for can depend on the values before them, but if every recorded value matches,
  // the run would take the same course.
  for (size_t i = 0; same && !sibling && i < last.reads.size(); ++i)
    same = propertyValue(node, last.reads[i].first, configuration) == last.reads[i].second;
  if (same) {
    // The memory moves on to this node, so the next file is tested against its nearest
    // predecessor.
    last.node = node;
    last.buildGeneration = buildGeneration; // the reads hold for the rest of this build
  } else {
    // valid stays false until add() has returned, so an entry with half of its reads or macros is
    // not taken for a finished one.
    last.valid = false;
    last.node = node;
    last.buildGeneration = buildGeneration;
    last.projectType = type;
    last.reads.clear();
    last.added.clear();
    // Made without a Shared on purpose of the record: value() then calls this reader on each
    // request, so every value that the macros depend on lands in last.reads. Going through
    // nodeProperties() would let cached values bypass it.
    ARMNodeProperties properties([this, node, configuration, &last](const QString &name) {
      QString value = propertyValue(node, name, configuration);
      last.reads.emplace_back(name, value);
      return value;
    });
    ARMBuildMacros::add(last.added, &properties, type);
    last.valid = true;
  }
  // last.added holds the ARM macros alone. The base macros in map were worked out for this very
  // node and are not remembered.
  for (auto it = last.added.cbegin(); it != last.added.cend(); ++it)
    map.insert(it.key(), it.value());
  return map;
}

// The calls run in the order base compiler, base assembler, ARM assembler, ARM compiler, since
// assemblerPropertyClasses() calls its own base first. The compiler thus also offers what the
// assembler does.
PropertyClassList &ARMProjectSystem::compilerPropertyClasses(ProjectElement *node, const QString &configuration,
                                                            PropertyClassList &list)
{
  GCCProjectSystem::compilerPropertyClasses(node, configuration, list);
  assemblerPropertyClasses(node, configuration, list);
  // The assembler classes are in already; this adds the compiler's own.
  lists_->appendCompilerClasses(nodeProperties(node, configuration), list);
  return list;
}

PropertyClassList &ARMProjectSystem::assemblerPropertyClasses(ProjectElement *node, const QString &configuration,
                                                             PropertyClassList &list)
{
  GCCProjectSystem::assemblerPropertyClasses(node, configuration, list);
  lists_->appendAssemblerClasses(nodeProperties(node, configuration), list);
  return list;
}

// Unlike its neighbours this adjusts the list, so the base class has to fill it first.
PropertyClassList &ARMProjectSystem::linkerPropertyClasses(ProjectElement *node, const QString &configuration,
                                                          PropertyClassList &list)
{
  GCCProjectSystem::linkerPropertyClasses(node, configuration, list);
  lists_->adjustLinkerClasses(nodeProperties(node, configuration), list);
  return list;
}

void ARMProjectSystem::archiverPropertyClasses(ProjectElement *node, const QString &configuration,
                                               PropertyClassList &list)
{
  GCCProjectSystem::archiverPropertyClasses(node, configuration, list);
  lists_->appendArchiverClasses(list);
}

void ARMProjectSystem::debugPropertyClasses(ProjectElement *node, const QString &configuration,
                                            PropertyClassList &list)
{
  GCCProjectSystem::debugPropertyClasses(node, configuration, list);
  lists_->appendDebugClasses(nodeProperties(node, configuration), list);
}

void ARMProjectSystem::processorPropertyClasses(ProjectElement *node, const QString &configuration,
                                                PropertyClassList &list)
{
  GCCProjectSystem::processorPropertyClasses(node, configuration, list);
  lists_->appendProcessorClasses(list);
}

QString ARMProjectSystem::platform() const
{
  return ProjectSystem::platform();
}

// An SVD file, recognised by its type or file property, is loaded through registerDefinitionCache_
// with the core kind and FPU presence; everything else is left to the base class.
MemoryMap *ARMProjectSystem::registerDefinitions(ProjectElement *node, const QString &configuration)
{
  const QString type = expandedPropertyValue(node, lit("debug_register_definition_file_type"), configuration);
  const QString file = expandedPropertyValue(node, lit("debug_register_definition_file"), configuration);
  if (!ARMRegisterDefinitions::isSvdFile(type, file))
    return GCCProjectSystem::registerDefinitions(node, configuration);
  const int kind = ARMCoreModel::cortexMCoreKind(coreType(node, configuration));
  // Any text but "None" counts as having an FPU, an empty value included.
  const bool fpu = expandedPropertyValue(node, lit("arm_fpu_type"), configuration) != QLatin1String("None");
  return registerDefinitionCache_->load(file, kind, fpu);
}

// Names the side files that a step of this kind leaves besides its output. Compile and assemble
// files are listed by their settings alone, whether or not they exist yet; link and archive files
// only when they are on disk.
void ARMProjectSystem::additionalOutputFiles(ProjectElement *node, const QString &configuration, int kind,
                                             const QString &outputFile, QStringList &list)
{
  // Lets kinds 2, 3, 4, 7 and 8 through: 1 fails the first test, 5, 6 and 9 the second.
  if (kind < 2 || (kind > 4 && kind != 7 && kind != 8))
    return;
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  const QString projectDir = projectDirectory(node);
  const QString intermediate = QDir::cleanPath(ARMCoreModel::makeAbsolutePath(
    expandedPropertyValue(node, lit("build_intermediate_directory"), configuration), projectDir));
  const QString slash = QStringLiteral("/");
  if (kind == 2 || kind == 3 || kind == 4) {
    // Kind 4 is the assembler step, see runToolchainStep(), and has no listing to name. The
    // listing is named after the output file, the preprocessed file below after the input.
    if (kind != 4 && properties.isYes(lit("arm_keep_assembly")))
      list << intermediate + slash + ARMCompileSteps::listingName(outputFile);
    if (properties.isYes(lit("arm_keep_preprocessor_output"))) {
      const QString input = ARMCoreModel::makeAbsolutePath(expandedFileName(node, configuration), projectDir);
      list << intermediate + slash + ARMCompileSteps::preprocessedName(input);
    }
    return;
  }
  // The names below must come out as the link and archive steps make them, so both start from the
  // absolute output path and the cleaned intermediate directory.
  const QString output = ARMCoreModel::makeAbsolutePath(outputFile, projectDir);
  const QString indirect = ARMLinkSteps::indirectFileName(output, intermediate);
  if (kind == 7) {
    QString own;
    // completeBaseName() cuts only the last suffix: "a.b.c" gives "a.b" and so "a.b.ld". The
    // script is listed only if the node names no script of its own; own just receives that name.
    const QString script = intermediate + slash + QFileInfo(indirect).completeBaseName() + lit(".ld");
    if (!linkerScriptFile(node, configuration, own) && QFileInfo::exists(script))
      list << script;
    if (properties.isYes(lit("arm_linker_indirect_file")) && QFileInfo::exists(indirect))
      list << indirect;
  } else if (properties.isYes(lit("arm_archiver_indirect_file")) && QFileInfo::exists(indirect)) {
    list << indirect;
  }
}

QStringList ARMProjectSystem::libraryFiles(ProjectElement *node, const QString &configuration)
{
  return ARMLinkSteps::smallLibraryFiles(GCCProjectSystem::libraryFiles(node, configuration),
                                         expandMacros(node, lit("$(TolmDir)"), configuration));
}

// Gives the options that tell GCC the target, with the entry symbol and linker script only for
// kind 7. It returns true for every node, and the builder is not used.
bool ARMProjectSystem::linkerTargetOptions(ProjectElement *node, const QString &configuration, int kind,
                                           QStringList &arguments, Builder *)
{
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  // The program starts at the project's entry symbol, as the ARM link does.
  const QString entry = properties.value(lit("gcc_entry_point")).trimmed();
  // The value is taken as written, without macro expansion. With the default, "reset_handler",
  // this gives "-Wl,--entry=reset_handler"; a value of only blanks is trimmed to nothing and adds
  // no option.
  if (kind == 7 && !entry.isEmpty())
    arguments << lit("-Wl,--entry=") + entry;
  ARMToolchainOptions::addGccArchitectureOptions(properties, arguments);
  // M-profile cores execute Thumb code only, so arm_instruction_set is not consulted for them. For
  // the others, anything except exactly "ARM" selects Thumb, an unset property included.
  if (ARMCoreModel::isMProfileArchitecture(properties.architecture()) ||
      properties.value(lit("arm_instruction_set")) != QLatin1String("ARM"))
    arguments << lit("-mthumb");
  else
    arguments << lit("-marm");
  QString script;
  if (kind == 7 && linkerScriptFile(node, configuration, script))
    arguments << lit("-T") + ARMCoreModel::makeAbsolutePath(script, projectDirectory(node));
  return true;
}

// Runs one step of a build: 7 links, 8 archives, 4 assembles, 2 and 3 compile. Other kinds, and
// every kind with an external GCC, go to the base class, and only there are quiet, clean and
// notInverted used.
void ARMProjectSystem::runToolchainStep(ProjectElement *node, const QString &configuration, int kind,
                                        const QString &outputFile, const QString &absoluteOutput,
                                        const QStringList &inputs, Builder *builder, int flags, bool quiet,
                                        bool clean, bool notInverted)
{
  if (useExternalGcc_ || (kind != 2 && kind != 3 && kind != 4 && kind != 7 && kind != 8)) {
    GCCProjectSystem::runToolchainStep(node, configuration, kind, outputFile, absoluteOutput, inputs, builder,
                                       flags, quiet, clean, notInverted);
    return;
  }
  // Each step struct below points at this local, so a step must not be kept beyond this call.
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  const QString projectDir = projectDirectory(node);
  QString intermediate = expandedPropertyValue(node, lit("build_intermediate_directory"), configuration);
  intermediate = QDir::cleanPath(ARMCoreModel::makeAbsolutePath(intermediate, projectDir));
  // If the builder does not write files, the directory is not created, but the step still gets the
  // same paths and learns of it through writesFiles.
  const bool writes = writesFiles(builder);
  if (writes)
    QDir().mkpath(intermediate);
  const QString toolchain = expandedPropertyValue(node, lit("build_toolchain_directory"), configuration);
  // A callback and not a value, so a step that runs several commands can notice a failure or a
  // request to stop that comes after it has begun.
  auto stopped = [this] { return buildFailed || terminateRequested; };

  if (kind == 7) {
    ARMLinkSteps::LinkStep step;
    step.node = &properties;
    step.element = node;
    step.configuration = configuration;
    step.builder = builder;
    step.buildFlags = flags;
    step.outputFile = outputFile;
    step.outputPath = absoluteOutput;
    step.inputs = inputs;
    step.projectDirectory = projectDir;
    step.intermediateDirectory = intermediate;
    step.installationDirectory = expandMacros(node, lit("$(TolmDir)"), configuration);
    step.toolchainDirectory = toolchain;
    // path serves three lookups in turn, so each result has to go into the step before the next
    // call overwrites it. A lookup that finds no file leaves its field at the default.
    QString path;
    if (linkerScriptFile(node, configuration, path))
      step.ownLinkerScript = ARMCoreModel::makeAbsolutePath(path, projectDir);
    if (memoryMapFile(node, configuration, path))
      step.memoryMapFile = ARMCoreModel::makeAbsolutePath(path, projectDir);
    if (sectionPlacementFile(node, configuration, path))
      step.sectionPlacementFile = ARMCoreModel::makeAbsolutePath(path, projectDir);
    step.stopped = stopped;
    step.printfVariant = printfLibraryVariant(node, configuration);
    step.scanfVariant = scanfLibraryVariant(node, configuration);
    // The segments are expanded when the link step calls this, not when the step is set up.
    step.writeSegmentMemoryMap = [this, node, configuration](const QString &file) {
      return ARMLinkSteps::writeSegmentMemoryMap(
        expandedPropertyValue(node, lit("linker_section_placements_segments"), configuration), file);
    };
    step.runLinkPatchCommand = [this, node, configuration, absoluteOutput, builder] {
      runLinkPatchCommand(node, configuration, absoluteOutput, builder);
    };
    // True if none of the named properties has changed since file was written. The first one out
    // of date ends the search; an empty list gives true, and so does a name without a class.
    step.propertiesUnchanged = [this, node, configuration, builder](const QStringList &names, const QString &file) {
      // For a file that does not exist, lastModified() is an invalid time, and that is what
      // propertyUpToDate() then gets.
      const QDateTime since = QFileInfo(file).lastModified();
      for (const QString &name : names) {
        const PropertyClass *p = propertyClass(name);
        if (p && !propertyUpToDate(node, p, configuration, since, builder, true, false))
          return false;
      }
      return true;
    };
    step.expandMacros = [this, node, configuration](const QString &text) {
      return expandMacros(node, text, configuration);
    };
    step.loadOptionsFile = [](const QString &file, QStringList &options) {
      return ProjectSystem::loadOptionsFile(file, options);
    };
    step.writesFiles = writes;
    step.planned = planningCommands();
    ARMLinkSteps::link(step);
    return;
  }

  if (kind == 8) {
    ARMLinkSteps::ArchiveStep step;
    step.node = &properties;
    step.element = node;
    step.configuration = configuration;
    step.builder = builder;
    step.outputFile = outputFile;
    step.outputPath = absoluteOutput;
    step.inputs = inputs;
    step.projectDirectory = projectDir;
    step.intermediateDirectory = intermediate;
    step.toolchainDirectory = toolchain;
    step.stopped = stopped;
    step.writesFiles = writes;
    ARMLinkSteps::archive(step);
    return;
  }

  ARMCompileSteps::Step step;
  step.node = &properties;
  step.element = node;
  step.configuration = configuration;
  step.context = toolchainContext(node, configuration);
  step.builder = builder;
  step.kind = kind;
  step.nodeName = ProjectSystem::nodeName(node);
  step.outputFile = outputFile;
  step.outputPath = absoluteOutput;
  step.inputs = inputs;
  // Tests a single bit: flags of 0x201 turn dependencies off, flags of 0x1 leave them on.
  step.makeDependencies = !(flags & 0x200);
  step.projectDirectory = projectDir;
  step.intermediateDirectory = intermediate;
  step.installationDirectory = expandMacros(node, lit("$(TolmDir)"), configuration);
  step.toolchainDirectory = toolchain;
  // Without settings, or without this option in them, compilerCanRenameSections keeps the default
  // of the struct.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *rename = settings->option(lit("ARM/Build/Compiler Can Rename Sections")))
      step.compilerCanRenameSections = settings->value(rename) == QLatin1String("Yes");
  step.fileEncoding = fileCodec(node);
  step.stopped = stopped;
  // The argument is ignored: the callback preprocesses the node's own file, and
  // preprocessCommand() builds a view and a source of its own for that.
  step.preprocess = [this, node, configuration, builder](const QString &) {
    return preprocessCommand(node, configuration, builder);
  };
  if (kind == 4)
    ARMCompileSteps::assemble(step);
  else
    ARMCompileSteps::compile(step);
}

// The context's expandGlobal holds this and the node, so a context is good only while both exist.
// The options file loader captures nothing.
ARMToolchainOptions::Context ARMProjectSystem::toolchainContext(ProjectElement *node, const QString &configuration)
{
  ARMToolchainOptions::Context context;
  context.expandGlobal = [this, node, configuration](const QString &text) {
    return expandMacros(node, text, configuration);
  };
  context.loadOptionsFile = [](const QString &file, QStringList &options) {
    return ProjectSystem::loadOptionsFile(file, options);
  };
  return context;
}

// Collects what ARMSourceCommands needs to know about one file. The result points at properties
// and does not copy it, so the caller's object has to live as long as the source is in use.
ARMSourceCommands::Source ARMProjectSystem::source(ProjectElement *node, const QString &configuration,
                                                   const ARMNodeProperties &properties)
{
  ARMSourceCommands::Source source;
  source.node = &properties;
  source.element = node;
  source.configuration = configuration;
  source.context = toolchainContext(node, configuration);
  source.nodeName = ProjectSystem::nodeName(node);
  // Set before sourceFile and intermediateDirectory, which are both resolved against it.
  source.projectDirectory = projectDirectory(node);
  // cleanPath() takes out "." and ".." parts, so "/p/src/../a.c" becomes "/p/a.c" and one file
  // does not appear under two spellings.
  source.sourceFile =
    QDir::cleanPath(ARMCoreModel::makeAbsolutePath(expandedFileName(node, configuration), source.projectDirectory));
  source.fileType = fileType(node, configuration);
  const QString intermediate = expandedPropertyValue(node, lit("build_intermediate_directory"), configuration);
  source.intermediateDirectory = QDir::cleanPath(ARMCoreModel::makeAbsolutePath(intermediate, source.projectDirectory));
  source.toolchainDirectory = expandedPropertyValue(node, lit("build_toolchain_directory"), configuration);
  return source;
}

// Serves direct requests and the preprocess callback of a compile step alike. A null node or
// builder gives an empty string, and the intermediate directory is created only for a builder that
// writes files.
QString ARMProjectSystem::preprocessCommand(ProjectElement *node, const QString &configuration, Builder *builder)
{
  if (!node || !builder)
    return QString();
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  const ARMSourceCommands::Source file = source(node, configuration, properties);
  if (writesFiles(builder))
    QDir().mkpath(file.intermediateDirectory);
  return ARMSourceCommands::preprocess(file, builder);
}

// With an external GCC the arguments are passed on as they are, before the null tests, which guard
// only the ARM route.
void ARMProjectSystem::syntaxCheckCommand(ProjectElement *node, const QString &configuration, Builder *builder)
{
  if (useExternalGcc_) {
    GCCProjectSystem::syntaxCheckCommand(node, configuration, builder);
    return;
  }
  if (!node || !builder)
    return;
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  ARMSourceCommands::checkSyntax(source(node, configuration, properties), builder);
}

// Analysis is offered for exactly the nodes that can be preprocessed.
bool ARMProjectSystem::canAnalyze(ProjectElement *node, const QString &configuration)
{
  return canPreprocess(node, configuration);
}

void ARMProjectSystem::analyzeCommand(ProjectElement *node, const QString &configuration, Builder *builder)
{
  if (!node || !builder)
    return;
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  ARMSourceCommands::analyze(source(node, configuration, properties), builder);
}

// Needs no builder: the options are returned to the caller and no command is run here.
QStringList ARMProjectSystem::indexerArguments(ProjectElement *node, const QString &configuration)
{
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  return ARMSourceCommands::indexerOptions(source(node, configuration, properties));
}

// Appends to the caller's list, so what is already in it stays in front. On the ARM route, macros
// in the options expand for this node and configuration through the context made here.
void ARMProjectSystem::appendPreprocessorArguments(ProjectElement *node, const QString &configuration,
                                                   const QString &objectFile, QStringList &arguments)
{
  if (useExternalGcc_) {
    GCCProjectSystem::appendPreprocessorArguments(node, configuration, objectFile, arguments);
    return;
  }
  const ARMNodeProperties properties = nodeProperties(node, configuration);
  ARMToolchainOptions::addPreprocessorArguments(true, properties, toolchainContext(node, configuration), objectFile,
                                                arguments, false);
}
