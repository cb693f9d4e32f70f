#pragma once

#include "ARMNodeProperties.h"
#include "ARMSourceCommands.h"
#include "GCCProjectSystem.h"

#include <QHash>
#include <QPair>

#include <memory>
#include <utility>
#include <vector>

class ARMProperties;
class ARMPropertyLists;
class ARMRegisterDefinitions;

// The project system of ARM projects: the ARM properties and the lists a
// node shows, the core model, the ARM build macros, the GCC and Clang
// command lines of the compile, assemble and archive steps, and register
// descriptions from SVD files.  With useExternalGcc the project is built by
// an outside GCC tool chain and the GCC project system's steps are used.
class ARMProjectSystem : public GCCProjectSystem
{
  Q_OBJECT

public:
  ARMProjectSystem(const QString &templatesPath, const QStringList &loadFileTypes, bool useExternalGcc);
  ~ARMProjectSystem() override;

  bool useExternalGcc() const { return useExternalGcc_; }
  const ARMProperties &armProperties() const { return *properties_; }

  int coreType(ProjectElement *node, const QString &configuration) const;
  int architecture(ProjectElement *node, const QString &configuration) const;
  // The node's properties as the ARM decisions read them.
  ARMNodeProperties nodeProperties(ProjectElement *node, const QString &configuration);

  MacroMap macros(ProjectElement *node, const QString &configuration) override;
  PropertyClassList &compilerPropertyClasses(ProjectElement *node, const QString &configuration,
                                             PropertyClassList &list) override;
  PropertyClassList &assemblerPropertyClasses(ProjectElement *node, const QString &configuration,
                                              PropertyClassList &list) override;
  PropertyClassList &linkerPropertyClasses(ProjectElement *node, const QString &configuration,
                                           PropertyClassList &list) override;
  void archiverPropertyClasses(ProjectElement *node, const QString &configuration, PropertyClassList &list) override;
  void debugPropertyClasses(ProjectElement *node, const QString &configuration, PropertyClassList &list) override;
  void processorPropertyClasses(ProjectElement *node, const QString &configuration,
                                PropertyClassList &list) override;
  QString platform() const override;
  // The old vmk library locations, "$(TolmDir)/vmk" and
  // "$(PackagesDir)/vmk", become "$(PackagesDir)/libraries/libvmk": in
  // every attribute of the node and its descendants, and in one value.
  void upgradeNode(ProjectElement *node) override;
  QString upgradeValue(const QString &text) override;
  MemoryMap *registerDefinitions(ProjectElement *node, const QString &configuration) override;
  QStringList libraryFiles(ProjectElement *node, const QString &configuration) override;
  // Appends the intermediate files the node's step of the kind leaves besides
  // its output, which a cleaning build removes with it.
  void additionalOutputFiles(ProjectElement *node, const QString &configuration, int kind,
                             const QString &outputFile, QStringList &list) override;
  // The target options the outside GCC tool chain's commands take.
  bool linkerTargetOptions(ProjectElement *node, const QString &configuration, int kind, QStringList &arguments,
                           Builder *builder) override;
  void runToolchainStep(ProjectElement *node, const QString &configuration, int kind, const QString &outputFile,
                        const QString &absoluteOutput, const QStringList &inputs, Builder *builder, int flags,
                        bool quiet, bool clean, bool notInverted) override;

  // The single-file commands on a C or C++ source and the options the
  // source index parses it with.  preprocessCommand answers the file it
  // writes.  With useExternalGcc the syntax check and the preprocessor
  // options are the outside GCC tool chain's.
  QString preprocessCommand(ProjectElement *node, const QString &configuration,
                            Builder *builder) override;
  void syntaxCheckCommand(ProjectElement *node, const QString &configuration,
                          Builder *builder) override;
  // preprocessCommand, by the name the command-line compiler driver uses.
  QString preprocess(ProjectElement *node, const QString &configuration, Builder *builder)
  {
    return preprocessCommand(node, configuration, builder);
  }
  // What can be syntax-checked can be analysed.
  bool canAnalyze(ProjectElement *node, const QString &configuration) override;
  void analyzeCommand(ProjectElement *node, const QString &configuration, Builder *builder) override;
  QStringList indexerArguments(ProjectElement *node, const QString &configuration) override;
  // The GCC form of the ARM preprocessor options, never with dependency
  // options.
  void appendPreprocessorArguments(ProjectElement *node, const QString &configuration,
                                   const QString &objectFile, QStringList &arguments) override;

protected:
  void forgetBuildValues() override;

private:
  ARMToolchainOptions::Context toolchainContext(ProjectElement *node, const QString &configuration);
  // The source facts of a node; properties must outlive the answer.
  ARMSourceCommands::Source source(ProjectElement *node, const QString &configuration,
                                   const ARMNodeProperties &properties);

  bool useExternalGcc_;
  std::unique_ptr<ARMProperties> properties_;
  std::unique_ptr<ARMRegisterDefinitions> registerDefinitionCache_;
  std::unique_ptr<ARMPropertyLists> lists_;
  // The simulator's memory map as a project sets it; the simulator, when
  // it runs, registers its own class of the same name over this one.
  std::unique_ptr<PropertyClass> simulatorMemory_;
  // The ARM build macros of the last node that needed them: the project
  // type and the property values they were made from, and what they added.
  struct ARMMacros
  {
    bool valid = false;
    const ProjectElement *node = nullptr;
    int buildGeneration = -1;
    QString projectType;
    std::vector<std::pair<QString, QString>> reads;
    MacroMap added;
  } lastARMMacros_;
  // During a build, what the nodes that read the same values share: by the
  // nearest node with values of its own (the node itself or one above it)
  // and the configuration.
  QHash<QPair<const ProjectElement *, QString>, std::shared_ptr<ARMNodeProperties::Shared>> sharedProperties_;
};
