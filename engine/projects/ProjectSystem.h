#pragma once

#include "BuildStep.h"
#include "Path.h"
#include "PropertyChange.h"
#include "PropertyClass.h"
#include "PropertyTraceEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Builder;
class Idler;
class MacroPropertyClass;
class PackageArchiveInterface;
class ProjectElement;
class ProjectItem;
class ProjectFileNotFoundErrorHandler;
class ProjectLoadProgressInterface;
class ProjectWindowProjectFileSaveErrorHandler;
class TemplateNotFoundErrorHandler;
class XMLElement;
class PropertyGroupFileCache;
class PropertyValueGroupClass;
class PropertyValueGroupFile;
class PropertyValueList;
class SystemMacros;

// The project model: owns the loaded solution tree, the registry of project
// property definitions, the build-macro descriptions, the change log of
// property edits, the cache of property-group files and the two flags of a
// running build.  One instance exists per program (instance()); the
// toolchain's subclass is made at start-up.
//
// Conventions.  Tree operations take the node first and accept a null node,
// answering false, null or an empty text.  Configurations are given by
// name.  A property is looked up on the node and then on every enclosing
// node, at each level under the configuration, the configurations it
// inherits and "Common"; string lists collect the pieces of every level.
//
// The solution-file reader and writer, the build and the explorer extend
// this class in their own source files; the operations here are the tree,
// the lookup, configurations, structural edits, the build macros and the
// change log.
class ProjectSystem : public QObject
{
  Q_OBJECT

public:
  typedef QMap<QString, QString> MacroMap;
  typedef QList<ProjectElement *> NodeList;

  // fileTypes and projectTypes are the enumerations of "file_type" and
  // "project_type"; templatesPath is the ";"-separated search list of
  // project-template files (macros allowed).  The new instance becomes the
  // process's project system.
  ProjectSystem(const QStringList &fileTypes, const QStringList &projectTypes,
                const QString &templatesPath);
  // Destroys the property definitions and a solution still loaded.
  ~ProjectSystem() override;

  static ProjectSystem *instance();

  // ---- The tree ----------------------------------------------------------

  ProjectElement *newConfiguration(ProjectElement *parent, const QString &name);
  // A detached deep copy (copy-constructed nodes sharing attribute maps).
  ProjectElement *copySubtree(const ProjectElement *node);

  static bool isSolution(const ProjectElement *node);
  static bool isConfiguration(const ProjectElement *node);
  static bool isProject(const ProjectElement *node);
  static bool isFolder(const ProjectElement *node);
  static bool isFile(const ProjectElement *node);
  // "Solution", "Configuration", "Project", "Folder", "File"; null text for
  // no node or another kind.
  static QString kindName(const ProjectElement *node);
  static QString kindElementName(const ProjectElement *node);
  static ProjectElement *parent(const ProjectElement *node);
  static ProjectElement *firstChild(const ProjectElement *node);
  static ProjectElement *nextSibling(const ProjectElement *node);
  static ProjectElement *parentFolder(const ProjectElement *node);
  // The nearest project (solution) at or above the node.
  static ProjectElement *projectOf(const ProjectElement *node);
  static ProjectElement *solutionOf(const ProjectElement *node);

  ProjectElement *solution() const { return root_; }
  // Goes up whenever nodes of the tree are deleted (a node removed, the
  // solution closed or replaced): a pointer kept from before may be stale.
  quint64 treeGeneration() const { return treeGeneration_; }
  // Whether the node is in the loaded tree, found by pointer alone (the
  // node itself is never read, so a stale pointer is safe to ask about).
  bool containsNode(const void *node) const;
  bool hasSolution() const { return root_ != nullptr; }
  // The loaded solution set aside whole (its tree, indexes and change log),
  // leaving none loaded, so that another can be made in its place and the
  // first brought back unchanged, its unsaved changes with it.  One at a
  // time; parking while one is parked does nothing.
  void parkSolution();
  bool hasParkedSolution() const { return parked_.root != nullptr; }
  ProjectElement *parkedSolution() const { return parked_.root; }
  // The loaded and the parked solution change places.
  void swapParkedSolution();
  // Closes the loaded solution, if any, and loads the parked one again.
  void restoreParkedSolution();
  // Makes root (detached, owned from now on) the loaded solution and
  // rebuilds the indexes.  A solution loaded before is destroyed first.
  void setSolution(ProjectElement *root);
  // A new empty solution "directory/name.kqp" (version "2", no
  // configurations) made the loaded solution; its directory is created.
  virtual ProjectElement *newSolution(const QString &name, const QString &directory);

  static ProjectItem *nodeItem(const ProjectElement *node);
  static void setNodeItem(ProjectElement *node, ProjectItem *item);
  static bool isImported(const ProjectElement *node);

  static bool hasAttribute(const ProjectElement *node, const QString &name);
  static QString attribute(const ProjectElement *node, const QString &name);
  static void setAttribute(ProjectElement *node, const QString &name, const QString &value);
  // Removes the node's own attribute (marking the node modified when it had it).
  static void removeAttribute(ProjectElement *node, const QString &name);
  static void setName(ProjectElement *node, const QString &name);
  static void setFileName(ProjectElement *node, const QString &fileName);
  static QString fileNameText(const ProjectElement *node);

  // Appends child; a configuration child enters the parent's configuration
  // map under its display name.  Marks the parent modified.
  static void appendChild(ProjectElement *parent, ProjectElement *child);
  // Unlinks child (not destroyed) and drops it from the configuration map.
  static void removeChild(ProjectElement *parent, ProjectElement *child);
  // Unlinks the node, destroys it when asked, and rebuilds the indexes when
  // it was a project or a solution.
  void removeNode(ProjectElement *node, bool destroy);
  static void deleteNode(ProjectElement *node);
  static ProjectElement *configurationNode(const ProjectElement *node, const QString &name);
  static const QMap<QString, ProjectElement *> &configurationMap(const ProjectElement *node);
  static ProjectElement *findFileChild(const ProjectElement *parent, const QString &fileName);
  // The first child folder whose display name is name.
  ProjectElement *childFolder(const ProjectElement *node, const QString &name);
  // Depth-first from the node itself: the first node of that display name.
  ProjectElement *findNode(ProjectElement *node, const QString &name);
  static QStringList inheritedConfigurations(const ProjectElement *node, const QString &name);
  static bool isConfigurationName(const ProjectElement *node, const QString &name);

  // Project nodes among the node, its following siblings and all below.
  static int projectCount(const ProjectElement *node);
  // Files of the node and, recursively, of its folders.
  static int fileCount(const ProjectElement *node);
  static int childProjectCount(const ProjectElement *node);

  // Drops the unity file name a build gave the loaded solution's folders
  // (dynamic folders keep theirs); the folders that lose it are not left
  // marked modified by it.
  void clearFolderFileNames();

  // With recursive cleared, nested solutions are not entered.
  static bool isModified(const ProjectElement *node, bool recursive);
  bool isSolutionModified() const;
  static void clearModified(ProjectElement *node, bool recursive);

  // Path queries resolve the node for the configuration first.
  Path path(ProjectElement *node, const QString &configuration);
  QString filePath(ProjectElement *node, const QString &configuration);
  QString absoluteFilePath(ProjectElement *node, const QString &configuration);
  // The input files the node's output depends on in the configuration
  // (none here; a project system that builds knows them).
  virtual void buildDependencies(ProjectElement *node, const QString &configuration, int flags,
                                 QStringList &list);
  // The absolute paths of the file nodes below the node, with each file's
  // build dependencies when asked; sorted, each once.
  QStringList solutionFilePaths(ProjectElement *node, const QString &configuration,
                                bool withDependencies);
  QString fileName(ProjectElement *node, const QString &configuration);
  QString fileExtension(ProjectElement *node, const QString &configuration, bool lastDot);
  QString baseName(ProjectElement *node, const QString &configuration, bool lastDot);
  QString dirPath(ProjectElement *node, const QString &configuration, bool absolute);
  QString expandedFileName(ProjectElement *node, const QString &configuration);
  bool isInBaseDirectory(ProjectElement *node, const QString &configuration);
  // Forgets the resolved paths of the project and everything in it; emits
  // projectChanged.
  void invalidatePaths(ProjectElement *project);
  static QString directoryOrDot(const QString &text);

  // "Name", else the last component of the file name, else "<NULL>".
  static QString nodeName(ProjectElement *node);

  ProjectElement *findNodeByPath(ProjectElement *start, const QString &configuration,
                                 const Path &path);
  bool containsPath(ProjectElement *node, const QString &configuration, const Path &path);
  ProjectElement *findFileByExpandedName(ProjectElement *start, const QString &configuration,
                                         const QString &name);

  // The key of a project in the root's project map; empty when absent.
  QString projectKey(const ProjectElement *node) const;
  // By key in the node's solution, then each enclosing solution.
  static ProjectElement *findProject(const ProjectElement *node, const QString &name);
  void reindex(ProjectLoadProgressInterface *progress = nullptr);
  void rename(ProjectElement *node, const QString &name);
  void closeSolution();

  const QMap<QString, ProjectElement *> &solutionMap() const { return solutions_; }
  const QStringList &projectNames() const { return projectNames_; }
  const QStringList &solutionNames() const { return solutionNames_; }

  // ---- Property lookup ---------------------------------------------------

  // The value with inheritance (see the class comment); the class default
  // when no level sets it.  The trace, when given, receives every value
  // found in lookup order, and the default when it was used.
  QString propertyValue(const ProjectElement *node, const PropertyClass *property,
                        const QString &configuration, PropertyTrace *trace = nullptr) const;
  // The value of the registered property of that name (an unregistered name
  // is looked up as a plain string with an empty default).
  QString propertyValue(const ProjectElement *node, const QString &name,
                        const QString &configuration) const;
  // The node's own value for exactly that configuration; null when none.
  static QString localPropertyValue(const ProjectElement *node, const PropertyClass *property,
                                    const QString &configuration);
  // One step of the lookup; accumulator takes the piece in front.
  static bool lookUpOn(const ProjectElement *node, const QString &configuration,
                       const QString &name, QString &accumulator, PropertyTrace *trace);
  // Stores a value without logging it.
  void setLocalValue(ProjectElement *node, const QString &name, const QString &configuration,
                     const QString &value);
  // Stores a value, logs the change and emits propertyChanged.
  void setPropertyValue(ProjectElement *node, const PropertyClass *property,
                        const QString &configuration, const QString &value);
  // setPropertyValue on the node's project, and asks for its explorer item
  // to show the properties again.
  void setProjectPropertyValue(ProjectElement *node, const PropertyClass *property,
                               const QString &configuration, const QString &value);
  void appendPropertyValue(ProjectElement *node, const QString &configuration,
                           const PropertyClass *property, const QString &text);

  QString expandMacros(ProjectElement *node, const QString &text, const QString &configuration);
  // True when the text expands for the node (a file) as it does for every
  // file of the node's parent that reads the same values, as far as a
  // build's macros tell: no macro of the file itself reaches it.  False
  // outside a build, or where that cannot be told.
  bool expandsAlikeForSiblings(ProjectElement *node, const QString &text, const QString &configuration);
  QStringList expandMacrosInList(ProjectElement *node, const QStringList &list,
                                 const QString &configuration);
  QString expandedPropertyValue(ProjectElement *node, const PropertyClass *property,
                                const QString &configuration);
  QString expandedPropertyValue(ProjectElement *node, const QString &name,
                                const QString &configuration);
  QString expandedPropertyValueWith(ProjectElement *node, const PropertyClass *property,
                                    const QString &configuration, const MacroMap &extraMacros);
  // One option per list item: prefix + item, or prefix + "\"" + item + "\"".
  QStringList optionList(const QString &prefix, ProjectElement *node,
                         const PropertyClass *property, const QString &configuration,
                         bool expand, bool escaped, bool quote);

  QStringList projectDependencyNames(const ProjectElement *node, const QString &configuration,
                                     bool localOnly) const;
  NodeList projectDependencies(const ProjectElement *node, const QString &configuration) const;
  // The node, then its dependencies depth-first in first-visit order.  A
  // dependency cycle ends the walk; when cycle is given it receives the
  // names of the first cycle met, its first project repeated at the end
  // ("A", "B", "A"), and stays empty without one.
  NodeList dependencyClosure(ProjectElement *node, const QString &configuration,
                             QStringList *cycle = nullptr) const;
  // Each project after the projects it depends on, each once; a cycle is
  // broken at the project being visited and named as above.
  NodeList projectsInBuildOrder(ProjectElement *node, const QString &configuration,
                                QStringList *cycle = nullptr) const;
  NodeList indexedSourceFiles(ProjectElement *node, const QString &configuration);

  // ---- Property values ---------------------------------------------------

  // What the property grid shows for a property group on a node.
  QString propertyGroupValue(ProjectElement *node, const QString &configuration,
                             const PropertyValueGroupClass *group) const;

  // ---- Configurations ----------------------------------------------------

  enum ConfigurationNameFlags
  {
    WithCommon = 1,
    WithHidden = 2,
    WithVisible = 4
  };
  // Sorted names of the node's solution (the loaded one for no node) and
  // the solutions around it; "Common" alone when none qualifies.
  QStringList configurationNames(const ProjectElement *node, int flags) const;
  static bool isShownConfiguration(const ProjectElement *node);
  static bool isHiddenConfiguration(const ProjectElement *node);
  void setInheritedConfigurations(ProjectElement *node, const QString &configuration,
                                  const QStringList &list);
  void removeConfigurationEverywhere(ProjectElement *node, const QString &name);
  QStringList batchBuildConfigurations(const ProjectElement *node,
                                       const QString &configuration) const;
  // Rebuilds a solution's inherited-configurations map.
  static void rebuildInheritedConfigurations(ProjectElement *solution);

  // ---- Structural edits --------------------------------------------------

  // A new file under the parent, or under its first folder whose filter
  // takes the file's extension.
  ProjectElement *addFile(ProjectElement *parent, const QString &path);
  ProjectElement *findOrCreateFolder(ProjectElement *parent, const QString &name,
                                     const QString &filter);
  // A project with its "Common" configuration ("project_directory" relative
  // to the parent's directory when possible, "project_type").
  virtual ProjectElement *newProject(ProjectElement *parent, const QString &name,
                                     const QString &directory, const QString &projectType);
  void setDynamicFolder(ProjectElement *folder, const QString &path, const QString &filter,
                        bool recurse, const QString &exclude);
  // Fills a dynamic folder from its directory; returns the directory used.
  QString refreshDynamicFolder(ProjectElement *folder);

  // ---- Project system ----------------------------------------------------

  // The registry of project property definitions; a later class of a name
  // replaces the earlier one.
  void registerPropertyClass(PropertyClass *propertyClass);
  void unregisterPropertyClass(PropertyClass *propertyClass);
  PropertyClass *propertyClass(const QString &name) const;
  // The names of every registered property, in order.
  QStringList propertyClassNames() const { return registry_.keys(); }
  const QMap<QString, PropertyClass *> &registry() const { return registry_; }
  // The build-macro descriptions, in their order.
  const PropertyClassList &macroDescriptions() const { return macroDescriptions_; }
  // A new list (owned by the caller) of the values that apply to the node.
  virtual PropertyValueList *propertyClasses(ProjectElement *node,
                                             const QString &configuration) = 0;
  // A solution's file directory, a project's directory, the project
  // directory of a folder or file; empty for a configuration.
  virtual QString directory(ProjectElement *node);
  virtual QString fileType(ProjectElement *node, const QString &configuration) = 0;
  virtual QString objectFileExtension() const;
  virtual QString libraryFileExtension() const;
  virtual QString executableFileExtension() const;
  virtual QString projectTemplatesPath() const;
  // The build macros of a node for a configuration.
  virtual MacroMap macros(ProjectElement *node, const QString &configuration);
  // Rewrites values of older releases in the node and its descendants;
  // opening a solution calls it on the root as soon as the file is read.
  // Nothing here.
  virtual void upgradeNode(ProjectElement *node);
  // Rewrites one value of an older release (a template file's source path,
  // for one); the text unchanged here.
  virtual QString upgradeValue(const QString &text);
  virtual QString platform() const;
  virtual QString outputFileName(ProjectElement *node, const QString &configuration,
                                 bool final) = 0;
  virtual void outputFileNames(ProjectElement *node, const QString &configuration,
                               QStringList &names);
  virtual bool isExecutableProject(ProjectElement *node, const QString &configuration) = 0;
  virtual bool isCompilable(ProjectElement *node, const QString &configuration) = 0;
  virtual bool isCompiled(ProjectElement *node, const QString &configuration) = 0;
  virtual bool isExcludedFromBuild(ProjectElement *node, const QString &configuration) = 0;
  // Runs the preprocessor over a source file on the builder (one log
  // group) and answers the file it writes.
  virtual QString preprocessCommand(ProjectElement *node, const QString &configuration,
                                    Builder *builder) = 0;
  // The include, define and undefine options of a source file.
  virtual QStringList preprocessorArguments(ProjectElement *node,
                                            const QString &configuration) = 0;
  // The options the source index parses the file with; the preprocessor
  // arguments here.
  virtual QStringList indexerArguments(ProjectElement *node, const QString &configuration);
  // Appends the preprocessor options of a compile writing objectFile (its
  // dependency file options too, unless objectFile is empty); nothing here.
  virtual void appendPreprocessorArguments(ProjectElement *node, const QString &configuration,
                                           const QString &objectFile, QStringList &arguments);
  virtual int buildStepCount(ProjectElement *node, const QString &configuration, int flags) = 0;
  virtual bool isUnityBuildFolder(ProjectElement *node, const QString &configuration,
                                  int flags) = 0;
  // Whether the file can be preprocessed and syntax-checked; false here.
  virtual bool canPreprocess(ProjectElement *node, const QString &configuration);
  // Checks the syntax of a source file on the builder; nothing here.
  virtual void syntaxCheckCommand(ProjectElement *node, const QString &configuration,
                                  Builder *builder);
  virtual bool canAnalyze(ProjectElement *node, const QString &configuration);
  // Runs a static analysis of a source file on the builder; nothing here.
  virtual void analyzeCommand(ProjectElement *node, const QString &configuration,
                              Builder *builder);

  // The expanded "build_intermediate_directory" of the node, in the
  // project directory when relative; made with its parents when missing.
  QString intermediateDirectory(ProjectElement *node, const QString &configuration);
  // A file of that name in the intermediate directory: where toolchains
  // put the preprocessor output and other by-products.
  QString intermediateFilePath(ProjectElement *node, const QString &configuration,
                               const QString &fileName);

  QString projectDirectory(ProjectElement *node);
  QString solutionDirectory();
  // A file of the type below the node, else the file the toolchain property
  // names (as written when it exists, else in the project directory).
  bool memoryMapFile(ProjectElement *node, const QString &configuration, QString &path);
  bool sectionPlacementFile(ProjectElement *node, const QString &configuration, QString &path);
  // The output file a node of a build kind makes (see the build kinds of the
  // standard project system).
  QString outputFileOfKind(int kind, ProjectElement *node, const QString &configuration,
                           bool absolute);

  // Packages named in "package_dependencies" of every project, in tree
  // order, each once.
  void collectPackageDependencies(ProjectElement *solution, QStringList &names);
  // Adds the files of a tree to an archive under names relative to the
  // base directory.
  void addFilesToArchive(const QString &baseDirectory, ProjectElement *first,
                         PackageArchiveInterface *archive);

  // ---- Change log --------------------------------------------------------

  void clearProperty(ProjectElement *node, const QString &propertyName,
                     const QString &configuration);
  void resetProperty(ProjectElement *node, const PropertyClass *property,
                     const QString &configuration);
  void revertChangesSince(const QDateTime &time);
  // Whether the newest logged change was made at or after the time.
  bool hasChangesSince(const QDateTime &time) const;
  // The same by the changes' places in the log, which unlike their times
  // never tie: the number of the newest change so far, and the changes
  // logged after it.
  quint64 lastChangeSerial() const { return changeSerial_; }
  bool hasChangesAfter(quint64 serial) const;
  void revertChangesAfter(quint64 serial);
  // Renames a configuration of the solution, with the items of every
  // inheritance list and the configuration children of the nodes below.
  bool renameConfiguration(ProjectElement *solution, const QString &oldName,
                           const QString &newName);
  static void replaceInAttributes(ProjectElement *node, const QString &from, const QString &to);
  static NodeList fileNodes(const ProjectElement *node);
  static bool hasLocalSettings(const ProjectElement *node);
  // Newest first.
  const QList<PropertyChange> &changeLog() const { return changeLog_; }
  void clearChangeLog() { changeLog_.clear(); }
  // The clock of the change log (tests set their own; null: the real one).
  void setClock(QDateTime (*clock)()) { clock_ = clock; }

  // ---- Solution files --------------------------------------------------
  // (reading in SolutionReading.cpp, writing in SolutionWriting.cpp,
  // opening with templated projects in SolutionOpening.cpp)

  // Reads a solution file with its imports and load command; throws
  // SolutionLoadError.  A relative name that is not found as it stands is
  // taken from baseDirectory.  macros is the preprocessor's "name=value;"
  // text.
  ProjectElement *loadSolution(const QString &baseDirectory, const QString &fileName,
                               ProjectFileNotFoundErrorHandler *handler,
                               ProjectLoadProgressInterface *progress, const QString &macros);
  ProjectElement *readNode(const QString &baseDirectory, ProjectElement *element,
                           ProjectFileNotFoundErrorHandler *handler,
                           ProjectLoadProgressInterface *progress);
  // Decides whether a solution file's load command may run: asked with the
  // file's absolute path and the expanded command.  Without one, no load
  // command runs and such a file fails to read.
  typedef std::function<bool(const QString &file, const QString &command)> LoadCommandApprover;
  void setLoadCommandApprover(LoadCommandApprover approver) { loadCommandApprover_ = approver; }
  // Reads fileName and appends it to the node's solution as an imported
  // solution (a child already linked to that name is returned as it is).
  ProjectElement *linkSolution(ProjectElement *parent, const QString &fileName,
                               ProjectLoadProgressInterface *progress,
                               ProjectFileNotFoundErrorHandler *handler);
  // Closes the loaded solution, reads the file, expands templated projects,
  // maps the projects, fills dynamic folders and emits solutionLoaded.
  void openSolution(const QString &filePath, ProjectFileNotFoundErrorHandler *loadErrorHandler,
                    TemplateNotFoundErrorHandler *templateHandler,
                    ProjectLoadProgressInterface *progress);
  // Replaces the project-templates search list (the "-templatesfile"
  // option of the programs).
  void setTemplatesSearchList(const QString &list) { templatesPath_ = list; }
  const QStringList &loadingStack() const { return loadingStack_; }
  const NodeList &templatedProjects() const { return templatedProjects_; }
  const NodeList &dynamicFolders() const { return dynamicFolders_; }
  // Called with the solution after it was opened or a template applied.
  virtual void postLoad(ProjectElement *solution);

  // Writes one solution's file (imported solutions below it are written as
  // references).  False when the file can't be written; the old file then
  // stays as it was.
  bool writeSolution(ProjectElement *solution);
  // Writes every modified solution; throws SolutionSaveError.
  bool saveModifiedSolutions(ProjectWindowProjectFileSaveErrorHandler *handler);
  // Writes the solution to another file; its own path stays.
  bool saveSolutionCopy(ProjectElement *solution, const QString &newPath);
  bool anySolutionChangedOnDisk();
  void refreshSolutionTimes();
  // The product family code written into new solution files.
  static constexpr int targetFamily = 8;

  // ---- Property groups of a node ----------------------------------------

  // The node's groups turned into plain properties; the node no longer
  // names a property-groups file afterwards.
  void importPropertyGroups(ProjectElement *node);
  void addIncludeOptions(ProjectElement *node, const QString &configuration,
                         QStringList &options);
  // "-D__TARGET_PROCESSOR=" + the "Target" group's value first when asked.
  void addDefineOptions(ProjectElement *node, const QString &configuration, QStringList &options,
                        bool withTargetProcessor);
  void setPropertyGroupValue(ProjectElement *node, const QString &configuration,
                             const PropertyValueGroupClass *group, const QString &value);
  PropertyValueGroupClass *findPropertyGroup(const QString &path, const QString &groupName);
  // What choosing a value of a group means for a node: the entry's
  // properties and files, then the value itself (a value without an entry
  // is replaced by the group's default).
  void applyPropertyGroupEntry(ProjectElement *node, const PropertyValueGroupClass *group,
                               const QString &configuration, const QString &value);
  // The node's property-groups file for the configuration, or null.
  PropertyValueGroupFile *groupsFileOf(ProjectElement *node, const QString &configuration);

  // ---- Build state -------------------------------------------------------

  // Runs "linker_patch_build_command" (with $(TargetPath)) over a freshly
  // linked output; nothing after a failure or a stop.
  void runLinkPatchCommand(ProjectElement *node, const QString &configuration,
                           const QString &outputPath, Builder *builder);

  bool buildFailed = false;
  bool terminateRequested = false;
  // Set when keep going forgave a failed step: the build still fails.
  bool failedAndKeptGoing = false;
  // Counts builds, so that what a build may remember ends with it.
  int buildGeneration = 0;
  // While a build runs, the up-to-date checks keep the times of the files
  // they look at from one check to the next, as long as nothing can have
  // written a file in between: every step that built something, every file
  // the build writes itself and every command still running elsewhere (a
  // busy job slot) ends what was kept.  fileTimesEpoch counts those ends.
  int fileTimesEpoch = 0;
  bool cachingFileTimes = false;
  void noteFilesChanged() { ++fileTimesEpoch; }
  // Whether a step of its own of one of the project's children was built
  // (or, with no build, would be) in this build: then so is the project, as
  // when it builds its children itself.
  bool childStepsBuilt(const ProjectElement *project, const QString &configuration) const
  {
    return builtChildSteps_.contains(qMakePair(project, configuration));
  }

  // ---- Builds ------------------------------------------------------------

  enum BuildFlags
  {
    RebuildFlag = 0x1,
    CleanFlag = 0x4,
    OwnChildStepsFlag = 0x10,
    CheckOnlyFlag = 0x40,
    KeepGoingFlag = 0x80,
    NoProgressTextFlag = 0x100,
    WholeProjectsFlag = 0x1000,
    AnnouncementFlag = 0x2000,
    CompletionFlag = 0x4000
  };
  // Builds the node (a solution, project, folder or file) on the job slots
  // (one builder each; slot 0 receives the dependency reports): 0 up to
  // date, 1 built, 2 failed, 3 terminated.
  int build(ProjectElement *node, const QString &configuration, int jobCount,
            Builder **builders, Idler *idler, int flags, bool withDependencies, bool batch);
  int buildSolution(ProjectElement *solution, const QString &configuration, int jobCount,
                    Builder **builders, Idler *idler, int flags, bool batch);
  int buildProject(ProjectElement *project, const QString &configuration, int jobCount,
                   Builder **builders, Idler *idler, int flags, bool batch,
                   bool withDependencies);
  void addSolutionBuildSteps(ProjectElement *node, const QString &configuration, int flags,
                             bool batch, Builder *builder, Idler *idler, bool wholeProject,
                             std::vector<BuildStep> &plan);
  void addProjectBuildSteps(ProjectElement *project, const QString &configuration, int flags,
                            bool batch, Builder *builder, Idler *idler, bool wholeProject,
                            bool withDependencies, std::vector<BuildStep> &plan);
  void addChildBuildSteps(ProjectElement *node, const QString &configuration, int flags,
                          std::vector<BuildStep> &plan);
  QString buildStepText(ProjectElement *node, const QString &configuration, int flags);
  // Carries out a plan on jobCount slots: 1 when some step built something.
  int runBuildSteps(const std::vector<BuildStep> &steps, int jobCount, Builder **builders,
                    Idler *callback);
  // Builds one node of a plan; 1 when it built something.
  virtual int buildNode(ProjectElement *node, const QString &configuration, Builder *builder,
                        Idler *idler, int flags);
  // The options of an options file: one per line (any length, the last line
  // also without a line feed), comment lines ("//", "#" and "/* ... */"
  // blocks) left out; false when the file can't be read.
  static bool loadOptionsFile(const QString &path, QStringList &options);
  // "project_can_build_in_parallel", or by project type when "Default".
  bool projectCanBuildInParallel(ProjectElement *project, const QString &configuration);

  // How the window layer learns that a node's explorer item needs updates
  // (flags 1 children, 2 label and properties, 4 source-control status).
  typedef void (*ItemUpdateHook)(ProjectItem *item, int flags);
  static void setItemUpdateHook(ItemUpdateHook hook);

  PropertyGroupFileCache *propertyGroupFileCache() const { return groupFiles_.get(); }

  // The shared enumerations of "file_flag" and friends, and of
  // "file_codec" (value~~group, "Default" first).
  static QStringList paletteColorNames();
  static QStringList fileCodecNames();

  // The property definitions, by member.
  PropertyClass *date_created, *date_modified, *Platform, *full_path, *relative_path, *Name,
      *file_name, *file_codec, *file_open_with, *file_type, *file_flag, *project_flag,
      *solution_flag, *filter, *path_, *dynamic_filter, *recurse, *exclude, *project_type,
      *name, *project_directory, *full_project_directory, *project_dependencies,
      *project_can_build_in_parallel, *macros_, *package_dependencies,
      *batch_build_configurations, *inherited_configurations, *public_configurations,
      *private_configurations, *project_inhibit_indexing, *build_toolchain_directory,
      *build_treat_warnings_as_errors, *build_suppress_warnings, *build_intermediate_directory,
      *build_output_directory, *build_root_output_directory, *build_object_file_name,
      *build_executable_file_name, *build_library_file_name, *build_quietly,
      *build_debug_information, *build_exclude_from_build, *build_always_rebuild,
      *stage_output_filepath, *stage_command, *stage_command_wd, *stage_set_readonly,
      *stage_post_build_command, *stage_post_build_command_wd, *combine_output_filepath,
      *combine_command, *combine_command_wd, *combine_set_readonly, *property_groups_file_path;

signals:
  void solutionLoaded();
  // The loaded solution's tree is gone (closed, or replaced by a load).
  void solutionClosed();
  void solutionPackageDependencies(const QStringList &names);
  void fileSaved(const Path &path);
  void configurationsChanged(ProjectElement *solution);
  void projectChanged(ProjectElement *project);
  void propertyChanged(const PropertyClass *property);
  // A remark of a save the user should see (a backup kept, for example).
  void saveNote(const QString &text);

protected:
  // Appends a description to the build-macro descriptions; the caller keeps
  // ownership.
  void appendMacroDescription(PropertyClass *description) { macroDescriptions_.append(description); }
  // Expands with the global and system macro tables only.
  QString expandGlobalMacros(const QString &text) const;
  SystemMacros *systemMacros() const;
  QDateTime now() const;
  // Appends a read-only description of the build macro $(name) (owned,
  // not registered as a property).
  void addMacroDescription(const QString &name, const QString &description);
  // Removes the configuration child when only its "Name" is left.
  void dropEmptyConfiguration(ProjectElement *node, ProjectElement *configurationChild);
  // True during a build, when property values stay what they are.
  bool cachingBuildMacros() const { return cachingMacros_; }

private:
  PropertyClass *make(PropertyClass *propertyClass, bool registered = true);
  void createPropertyClasses(const QStringList &fileTypes, const QStringList &projectTypes);
  void fill(ProjectElement *folder, const QString &directory, const QString &writtenDirectory,
            const QString &filter, bool recursion, const QStringList &excludes,
            QStringList &walk, QSet<QString> &entered);
  bool findFileOfTypeBelow(ProjectElement *node, const QString &configuration,
                           const QString &type, QString &result);
  // Projects depth-first through their dependencies, each once; with
  // dependenciesFirst a project follows the projects it depends on.
  NodeList walkDependencies(const NodeList &starts, const QString &configuration,
                            QStringList *cycle, bool dependenciesFirst) const;
  bool namedFile(ProjectElement *node, const QString &configuration, const QString &type,
                 const QString &propertyName, QString &path);
  // The projects whose steps are being collected, innermost last (a
  // dependency back to one of them is a cycle).
  QList<ProjectElement *> planWalk_;
  QSet<QPair<const ProjectElement *, QString>> builtChildSteps_;

  ProjectElement *root_ = nullptr;
  quint64 treeGeneration_ = 0;
  // What belongs to one loaded solution, for parkSolution.
  struct SolutionState
  {
    ProjectElement *root = nullptr;
    QMap<QString, ProjectElement *> solutions;
    QStringList projectNames, solutionNames, loadingStack;
    QList<PropertyChange> changeLog;
    std::unique_ptr<PropertyGroupFileCache> groupFiles;
    QString openedSolutionFileName;
    NodeList templatedProjects, dynamicFolders, replacedImports;
  };
  void exchangeSolutionState(SolutionState &state);
  SolutionState parked_;
  QMap<QString, PropertyClass *> registry_;
  // The same by name, for the lookups of every build step.
  QHash<QString, PropertyClass *> registryIndex_;
  // The answers of recent lookups by the text of the name asked with: most
  // names are literals, asked for again and again from the same storage.
  // An entry keeps its name (so the text it stands for cannot change or go
  // away) and holds while the registry is as it was.
  quint64 registryGeneration_ = 0;
  struct ClassLookup
  {
    QString name;
    PropertyClass *propertyClass = nullptr;
    quint64 generation = ~quint64(0);
  };
  mutable ClassLookup classLookups_[64];
  std::vector<std::unique_ptr<PropertyClass>> owned_;
  PropertyClassList macroDescriptions_;
  QMap<QString, ProjectElement *> solutions_;
  QStringList projectNames_;
  QStringList solutionNames_;
  QString templatesPath_;
  QList<PropertyChange> changeLog_;
  quint64 changeSerial_ = 0;
  std::unique_ptr<PropertyGroupFileCache> groupFiles_;
  std::unique_ptr<SystemMacros> ownMacros_;
  QDateTime (*clock_)() = nullptr;
  QString openedSolutionFileName_;
  LoadCommandApprover loadCommandApprover_;
  QStringList loadingStack_;
  NodeList templatedProjects_;
  NodeList dynamicFolders_;
  NodeList replacedImports_;
  // The modified flag of the configuration child the last setLocalValue or
  // clearProperty touched, before it did.
  bool lastConfigurationModified_ = false;
  // While a build runs, the build macros of a node in a configuration are
  // made once (a no-op build of a large project expands them for every
  // file many times); any property written empties the cache.
  MacroMap buildMacros(ProjectElement *node, const QString &configuration);
  bool cachingMacros_ = false;
  QHash<QPair<const ProjectElement *, QString>, MacroMap> macroCache_;
  // The macros of a node that follow from the node itself rather than from
  // the values it reads: its name and its input file.
  void addNodeMacros(ProjectElement *node, const QString &configuration, MacroMap &map);
  // The value of the one of them at that index, in the order of their names
  // (a node that is neither a file nor a folder has only its name, 0).
  static constexpr int nodeMacroCount = 7;
  QString nodeMacroValue(ProjectElement *node, const QString &configuration, int index);
  // Files without values of their own read what their parent reads, so
  // their macro maps differ only in those of addNodeMacros, unless a
  // directory macro expands one of them or a macro list or property group
  // defines one: the map of the first such file of a parent, with whether
  // the others may take it (keyed by the parent and the configuration).
  struct TextTemplate
  {
    QString text;
    bool usable = false;
    // The node macros whose marks the text holds (bit i for macro i).
    unsigned marks = 0;
  };
  struct SharedMacros
  {
    MacroMap map;
    bool shared = false;
    // The file whose own macros the map holds.
    const ProjectElement *node = nullptr;
    // Texts expanded for all the files, with marks for their own macros.
    QHash<QString, TextTemplate> templates;
  };
  QHash<QPair<const ProjectElement *, QString>, SharedMacros> siblingMacros_;
  // The last answers of expandMacros's two lookups (a step expands many
  // texts for one file, and its siblings share the parent's entry): good
  // while macrosGeneration_ is what it was, which every change of
  // macroCache_ or siblingMacros_ moves on.
  quint64 macrosGeneration_ = 0;
  struct MacroLookups
  {
    quint64 generation = ~quint64(0);
    QString configuration;
    const ProjectElement *node = nullptr;
    bool nodeHasMap = false;
    const ProjectElement *up = nullptr;
    SharedMacros *shared = nullptr;
  } macroLookups_;
  // The parent's shared map for a file that may take it during a build, or
  // null; the text made of it once for all those files.
  SharedMacros *siblingMacrosOf(ProjectElement *node, const QString &configuration);
  const TextTemplate &siblingTemplate(SharedMacros &shared, const QString &text);
  // While macros() makes the map of such a first file: set when the map
  // cannot be shared.
  bool probingNodeMacros_ = false;
  bool macrosFollowNode_ = false;
  // The output names of files, worked out once per build like their macros.
  struct OutputKey
  {
    const ProjectElement *node;
    int kind;
    bool absolute;
    QString configuration;
    bool operator==(const OutputKey &other) const
    {
      return node == other.node && kind == other.kind && absolute == other.absolute &&
             configuration == other.configuration;
    }
  };
  friend size_t qHash(const OutputKey &key, size_t seed)
  {
    return qHashMulti(seed, key.node, key.kind, key.absolute, key.configuration);
  }
  QHash<OutputKey, QString> outputNames_;
  // Property values read during a build, by the node whose values they are.
  struct ValueKey
  {
    const ProjectElement *node;
    const PropertyClass *property;
    QString configuration;
    bool operator==(const ValueKey &other) const
    {
      return node == other.node && property == other.property &&
             configuration == other.configuration;
    }
  };
  // The configuration is compared but not hashed: a build reads one or a
  // few, and hashing its name was a good part of every read.
  friend size_t qHash(const ValueKey &key, size_t seed)
  {
    return qHashMulti(seed, key.property, key.node);
  }
  mutable QHash<ValueKey, QString> values_;
  // The registered property classes when the build started.
  QSet<const PropertyClass *> buildProperties_;
  QString lookUpValue(const ProjectElement *node, const PropertyClass *property,
                      const QString &configuration, PropertyTrace *trace) const;
  QString uncachedOutputFileOfKind(int kind, ProjectElement *node, const QString &configuration,
                                   bool absolute);

protected:
  // Forgets what a build keeps of the values read (they have changed, or a
  // build starts).
  virtual void forgetBuildValues();
  // The value kept under the key; made and kept when there is none.
  template <typename Hash, typename Make>
  static auto remembered(Hash &hash, const typename Hash::key_type &key, Make make)
  {
    auto at = hash.constFind(key);
    if (at != hash.constEnd())
      return *at;
    const auto value = make();
    hash.insert(key, value);
    return value;
  }
};
