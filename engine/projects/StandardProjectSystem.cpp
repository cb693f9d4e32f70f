/*
 * Decides what each node of a solution tree shows and builds: its property lists, its file type,
 * its build kind, the number of its build steps and the names of its outputs. Most build answers
 * start at fileType, which buildKind turns into a kind that the step counts and exclusion tests
 * read. Property lists are gathered as property classes first and wrapped as values for a node at
 * the end. Kinds are remembered only while build values are being cached, and forgetBuildValues
 * must drop them when those values may change. The link-output helpers derive their names from the
 * main output path, so that listing, checking and cleaning agree on the same files.
 */
#include "StandardProjectSystem.h"

#include "Builder.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "PropertyGroupFileCache.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"
#include "PropertyValueGroupValue.h"
#include "PropertyValueList.h"
#include "Wildcards.h"
#include "XMLDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One opener serves every instance, since it is a variable of this file and not a member. While it
// is null, openPropertyFile still works out the path but opens nothing.
StandardProjectSystem::FileOpener fileOpener = nullptr;

const QString common()
{
  return QStringLiteral("Common");
}

const QString yes()
{
  return QStringLiteral("Yes");
}

// The node and its following siblings that are tree nodes.
template <typename Visit> void forEachFrom(ProjectElement *first, Visit visit)
{
  // The next sibling is read before the visit, so a visitor may unlink the node it is given
  // without ending the walk early. Siblings that are not tree nodes are stepped over.
  for (XMLNode *at = first; at;) {
    XMLNode *next = at->nextSibling;
    if (auto *element = ProjectElement::of(at))
      visit(element);
    at = next;
  }
}

// Accepts null and then returns null, which lets the recursive walks pass its result straight on:
// a null first node simply visits nothing.
ProjectElement *firstElementChild(ProjectElement *node)
{
  for (XMLNode *child = node ? node->firstChild : nullptr; child; child = child->nextSibling)
    if (auto *element = ProjectElement::of(child))
      return element;
  return nullptr;
}

QString sibling(const QString &outputPath, const QString &extension)
{
  // Only the last suffix is replaced, because completeBaseName keeps the earlier ones: with "map",
  // "/p/out/app.v2.elf" becomes "/p/out/app.v2.map". The extension is given without its dot, and a
  // relative path comes back absolute.
  QFileInfo info(outputPath);
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
         extension;
}

} // namespace

// The base receives the file types, project types and templates path; the load file types and the
// compiler property XML go to createBuildPropertyClasses. That call has to stay last, after the
// macro descriptions are registered.
StandardProjectSystem::StandardProjectSystem(const QStringList &fileTypes,
                                             const QStringList &projectTypes,
                                             const QString &templatesPath,
                                             const QStringList &loadFileTypes,
                                             const QString &compilerPropertyXml)
  : ProjectSystem(fileTypes, projectTypes, templatesPath)
{
  // The macros the build sets for its commands.
  static const char *const buildMacros[][2] = {
      {"CombiningOutputFilePath", "The full path of the output file of the combining command."},
      {"CombiningRelInputPaths", "The relative inputs to the combining command."},
      {"StageOutputFilePath", "The full path of the output file of the stage command."},
      {"TargetPath", "The full path of the output file of the link or compile command."},
      {"RelTargetPath", "The project directory relative path of the output file of the link or "
                        "compile command."},
      {"PostLinkOutputFilePath", "The full path of the output file of the post link command."},
      {"MapPath", "The full path of the map file of the external link command."},
      {"DependencyPath", "The path of the dependency file for the external compile command."},
      {"Defines", "The preprocessor defines property value for the external compile command."},
      {"Includes", "The user includes property value for the external compile command."},
      {"Objects", "A space seperated list of files for the external archive or link command."},
      {"ObjectsFilePath",
       "The filename containing the files for the external archive or link command."},
      {"LinkerScriptPath", "The full path of the linker script file for the link command."},
      {"AsmOptions",
       "A space seperated list of assembler options for the external assemble command."},
      {"COptions", "A space seperated list of compiler options for the external c and c++ "
                   "compile commands."},
      {"COnlyOptions",
       "A space seperated list of compiler options for the external c compile command."},
      {"CppOnlyOptions",
       "A space seperated list of compiler options for the external c++ compile command."},
      {"LinkOptions",
       "A space seperated list of compiler options for the external link command."}};
  // Each row holds a macro's name and then its description, so a new macro needs just one more
  // row.
  for (const auto &row : buildMacros)
    addMacroDescription(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
  // The external commands' descriptions name the macros above.
  createBuildPropertyClasses(loadFileTypes, compilerPropertyXml);
}

StandardProjectSystem::~StandardProjectSystem() = default;

// Replaces the opener for all instances at once; null turns opening off.
void StandardProjectSystem::setFileOpener(FileOpener opener)
{
  fileOpener = opener;
}

// ---- Lists a node shows -----------------------------------------------------------

namespace {

// Keeps the first position of a class and drops null. The lists overlap a good deal, so this is
// what lets one group be appended after another without showing a property twice.
void appendUnique(PropertyClassList &list, PropertyClass *c)
{
  if (c && !list.contains(c))
    list << c;
}

} // namespace

// A name for which propertyClass gives null adds nothing, so a list may name properties that a
// given setup does not define. The order of the names becomes the order in the list.
void StandardProjectSystem::appendNamed(PropertyClassList &list,
                                        std::initializer_list<const char *> names) const
{
  for (const char *name : names)
    appendUnique(list, propertyClass(QString::fromLatin1(name)));
}

// Holds what C, C++ and assembler sources share. It is reached through both
// compilerPropertyClasses and assemblerPropertyClasses, so a project that shows both runs it twice
// on one list; the second run adds nothing new.
PropertyClassList &StandardProjectSystem::commonCompilerPropertyClasses(ProjectElement *,
                                                                        const QString &,
                                                                        PropertyClassList &list)
{
  appendNamed(list, {"c_preprocessor_definitions", "c_preprocessor_undefinitions",
                     "c_user_include_directories", "c_system_include_directories",
                     "c_undefine_all_preprocessor_definitions", "c_ignore_includes"});
  for (PropertyClass *c : {build_treat_warnings_as_errors, build_suppress_warnings,
                           build_debug_information, build_quietly})
    appendUnique(list, c);
  appendNamed(list, {"default_code_section", "default_data_section", "default_zeroed_section",
                     "default_const_section", "default_vector_section", "default_isr_section",
                     "compile_pre_build_command", "compile_pre_build_command_output_file_name",
                     "compile_pre_build_command_wd", "compile_post_build_command",
                     "compile_post_build_command_wd"});
  // Classes that came from the compiler property XML follow the built-in ones, and one that is
  // already listed keeps its earlier place.
  for (PropertyClass *c : std::as_const(xmlCompilerClasses_))
    appendUnique(list, c);
  return list;
}

// The C options go in ahead of the shared ones, so they lead the list. The returned reference is
// the caller's own list, not a new one.
PropertyClassList &StandardProjectSystem::compilerPropertyClasses(ProjectElement *node,
                                                                  const QString &configuration,
                                                                  PropertyClassList &list)
{
  appendNamed(list, {"c_additional_options", "c_additional_options_from_file",
                     "c_only_additional_options", "c_only_additional_options_from_file",
                     "c_enforce_ansi_checking"});
  return commonCompilerPropertyClasses(node, configuration, list);
}

// Adds only what C++ has beyond C. It does not call compilerPropertyClasses, so a caller that
// wants the full set for a C++ file must call both, as propertyClasses does.
PropertyClassList &StandardProjectSystem::cppPropertyClasses(ProjectElement *, const QString &,
                                                             PropertyClassList &list)
{
  appendNamed(list, {"cpp_only_additional_options", "cpp_only_additional_options_from_file",
                     "cpp_enable_exceptions", "cpp_enable_rtti"});
  return list;
}

PropertyClassList &StandardProjectSystem::assemblerPropertyClasses(ProjectElement *node,
                                                                   const QString &configuration,
                                                                   PropertyClassList &list)
{
  appendNamed(list, {"asm_additional_options", "asm_additional_options_from_file"});
  return commonCompilerPropertyClasses(node, configuration, list);
}

PropertyClassList &StandardProjectSystem::linkerPropertyClasses(ProjectElement *, const QString &,
                                                                PropertyClassList &list)
{
  appendNamed(list,
              {"double_is_float", "linker_memory_map_file", "linker_memory_map_macros",
               "linker_map_file", "linker_section_placement_file",
               "linker_section_placement_macros", "linker_section_placements_segments",
               "link_include_standard_libraries", "link_standard_libraries_directory",
               "link_use_multi_threaded_libraries", "linker_additional_files",
               "linker_additional_options", "linker_additional_options_from_file",
               "linker_output_format", "linker_printf_fmt_level", "linker_printf_fp_enabled",
               "linker_printf_wchar_enabled", "linker_printf_width_precision_supported",
               "linker_scanf_fmt_level", "linker_scanf_fp_enabled",
               "linker_scanf_character_group_matching_enabled", "linker_pre_build_command",
               "linker_pre_build_command_wd", "linker_patch_build_command",
               "linker_patch_build_command_wd", "linker_post_build_command",
               "linker_post_build_command_wd", "linker_post_build_command_output_file",
               "link_symbol_definitions", "linker_keep_symbols"});
  // Linker classes from the XML come after the named ones, under the same rule that the first
  // place wins.
  for (PropertyClass *c : std::as_const(xmlLinkerClasses_))
    appendUnique(list, c);
  return list;
}

// Adds nothing at this level. It is called for a "Library" project after the source properties and
// before the library file name, so anything added here would appear between them.
void StandardProjectSystem::archiverPropertyClasses(ProjectElement *, const QString &,
                                                    PropertyClassList &)
{
}

// Appends the properties of one project type in the order in which they are to be shown. The type
// is matched by its exact text, including case, and any other text leaves the list unchanged. The
// node need not be of that type: folders and solutions pass a type of their choosing.
void StandardProjectSystem::projectTypePropertyClasses(ProjectElement *node,
                                                       const QString &configuration,
                                                       PropertyClassList &list,
                                                       const QString &projectType)
{
  auto add = [&list](std::initializer_list<PropertyClass *> classes) {
    for (PropertyClass *c : classes)
      appendUnique(list, c);
  };
  // The order matters for display: C options and the shared set come first, then the C++ extras,
  // and from the assembler only its own options, because the shared set is already present.
  auto code = [&] {
    compilerPropertyClasses(node, configuration, list);
    cppPropertyClasses(node, configuration, list);
    assemblerPropertyClasses(node, configuration, list);
  };
  // Shared by "Executable" and "Externally Built Executable", both of which can describe a load
  // file produced elsewhere.
  auto loadFile = [&] {
    appendNamed(list, {"external_build_file_name", "external_load_address",
                       "external_load_file_type", "external_debug_symbols_file_name",
                       "external_debug_symbols_load_address"});
  };
  if (projectType == QLatin1String("Executable")) {
    add({build_toolchain_directory, build_output_directory, build_intermediate_directory,
         build_object_file_name});
    code();
    linkerPropertyClasses(node, configuration, list);
    debugPropertyClasses(node, configuration, list);
    add({build_executable_file_name, property_groups_file_path});
    loadFile();
  } else if (projectType == QLatin1String("Library")) {
    add({build_toolchain_directory, build_output_directory, build_intermediate_directory,
         build_object_file_name});
    code();
    archiverPropertyClasses(node, configuration, list);
    add({build_library_file_name});
  } else if (projectType == QLatin1String("Object file")) {
    add({build_output_directory, build_object_file_name});
    code();
  } else if (projectType == QLatin1String("Staging")) {
    add({build_output_directory, stage_post_build_command, stage_post_build_command_wd,
         stage_command, stage_command_wd, stage_output_filepath, stage_set_readonly});
  } else if (projectType == QLatin1String("Combining")) {
    add({build_output_directory, combine_command, combine_command_wd, combine_output_filepath,
         combine_set_readonly});
  } else if (projectType == QLatin1String("Externally Built Executable")) {
    // Here the external commands lead and no compiler or linker groups follow. The two memory map
    // properties, which otherwise come with the linker group, are therefore named one by one.
    appendNamed(list, {"external_build_command", "external_clean_command"});
    loadFile();
    debugPropertyClasses(node, configuration, list);
    add({property_groups_file_path});
    appendNamed(list, {"linker_memory_map_file", "linker_memory_map_macros"});
  }
}

// Builds the union over the types, used for a solution, whose properties may concern projects of
// different types. A class stays where the first type put it: build_output_directory enters with
// "Executable" and is not repeated for "Library", "Staging" or "Combining".
void StandardProjectSystem::allProjectTypePropertyClasses(ProjectElement *node,
                                                          const QString &configuration,
                                                          PropertyClassList &list)
{
  static const char *const types[] = {"Executable", "Library", "Object file",
                                      "Staging",    "Combining", "Externally Built Executable"};
  for (const char *type : types)
    projectTypePropertyClasses(node, configuration, list, QString::fromLatin1(type));
}

void StandardProjectSystem::debugPropertyClasses(ProjectElement *, const QString &,
                                                 PropertyClassList &list)
{
  // Properties of the target come first, ahead of the general debug ones.
  for (PropertyClass *c : std::as_const(targetPropertyClasses_))
    appendUnique(list, c);
  appendNamed(list, {"debug_command_arguments", "debug_working_directory",
                     "debug_leave_target_running", "debug_threads_script", "debug_threads_max"});
  // There are four load file slots and the first has no number: i = 0 gives
  // debug_additional_load_file, and i = 1 to 3 give debug_additional_load_file1 to
  // debug_additional_load_file3. Each slot's file, address and type are added together so that
  // they stay side by side.
  for (int i = 0; i < 4; ++i) {
    const QString suffix = i ? QString::number(i) : QString();
    for (const char *name : {"debug_additional_load_file", "debug_additional_load_file_address",
                             "debug_additional_load_file_type"})
      appendUnique(list, propertyClass(QLatin1String(name) + suffix));
  }
  appendNamed(list, {"debug_start_from_entry_point_symbol", "debug_entry_point_symbol",
                     "debug_startup_completion_point", "debug_dependent_projects",
                     "debug_initial_breakpoint", "debug_initial_breakpoint_set_option",
                     "debug_register_definition_file"});
}

void StandardProjectSystem::processorPropertyClasses(ProjectElement *, const QString &,
                                                     PropertyClassList &)
{
}

// Adds no names at this level. Both outputFileNames and cleanLinkOutputs call it, so a name added
// here would be listed as an output and, for a link, also deleted by a clean.
void StandardProjectSystem::additionalOutputFiles(ProjectElement *, const QString &, int,
                                                  const QString &, QStringList &)
{
}

// The main output comes first, so a caller may rely on its position. Post-link and map files are
// asked for only when the node is linked, and any further outputs follow for whatever kind the
// node has.
void StandardProjectSystem::outputFileNames(ProjectElement *node, const QString &configuration,
                                            QStringList &names)
{
  const QString output = outputFileName(node, configuration, true);
  names << output;
  const int kind = buildKind(node, configuration);
  // Reused for both queries; it is read only after a call has returned true, which is when it has
  // been set.
  QString file;
  if (kind == ExecutableBuild) {
    if (postLinkOutputFile(node, configuration, output, file))
      names << file;
    if (mapFile(node, configuration, output, file))
      names << file;
  }
  additionalOutputFiles(node, configuration, kind, output, names);
}

// ---- Project queries --------------------------------------------------------------

QString StandardProjectSystem::projectType(ProjectElement *node, const QString &configuration)
{
  return propertyValue(node, project_type, configuration);
}

// Externally built executables count as well, though this code may have no link step for them. A
// null node is simply not executable.
bool StandardProjectSystem::isExecutableProject(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return false;
  const QString type = projectType(node, configuration);
  return type == QLatin1String("Executable") || type == QLatin1String("Externally Built Executable");
}

bool StandardProjectSystem::canBuildInParallel(ProjectElement *project,
                                               const QString &configuration)
{
  return projectCanBuildInParallel(project, configuration);
}

// Read from the "Common" configuration, so a node has one platform whatever configuration is being
// built. Without a node the system's own platform name is the answer.
QString StandardProjectSystem::nodePlatform(ProjectElement *node)
{
  return node ? propertyValue(node, Platform, common()) : QString::fromLatin1(platformName());
}

QString StandardProjectSystem::fileCodec(ProjectElement *node)
{
  return node ? propertyValue(node, file_codec, common()) : QString();
}

// Only the exact text "Yes" excludes; an empty value does not.
bool StandardProjectSystem::excludedByProperty(ProjectElement *node, const QString &configuration)
{
  return propertyValue(node, build_exclude_from_build, configuration) == yes();
}

// The base's values and the caches kept here must go together. A kind left in buildKinds_ would
// outlive a change to the properties it was worked out from, and a file just excluded could still
// be compiled.
void StandardProjectSystem::forgetBuildValues()
{
  ProjectSystem::forgetBuildValues();
  buildKinds_.clear();
  objectSources_.clear();
  dependencyLines_.clear();
}

// Only files are remembered, and only while build values are being cached; outside a build each
// call works the kind out afresh, so edits to properties show at once. The key includes the
// configuration because one file may be compiled in one and excluded in another.
int StandardProjectSystem::buildKind(ProjectElement *node, const QString &configuration)
{
  // During a build the values a file's kind follows from stay what they are.
  if (!cachingBuildMacros() || !isFile(node))
    return uncachedBuildKind(node, configuration);
  return remembered(buildKinds_, qMakePair(static_cast<const ProjectElement *>(node), configuration),
                    [&] { return uncachedBuildKind(node, configuration); });
}

// Works through the cases in a fixed order: project, node without a build, exclusion, the
// project's type, and finally the file's type. The order carries meaning, since an earlier case
// hides the later ones.
int StandardProjectSystem::uncachedBuildKind(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return NoBuild;
  // A project's kind describes its own final step, not those of its files. An "Object file"
  // project has no such step, and a type not named here is treated as an executable to be linked.
  if (isProject(node)) {
    const QString type = projectType(node, configuration);
    if (type == QLatin1String("Library") || type == QLatin1String("Externally Built Library"))
      return LibraryBuild;
    if (type == QLatin1String("Object file"))
      return NoBuild;
    if (type == QLatin1String("Staging"))
      return StagedBuild;
    if (type == QLatin1String("Combining"))
      return CombiningBuild;
    // With an external link command there is something to run, so the project counts as a link.
    // Without one its file is taken as ready made, and buildStepCount gives it no steps.
    if (type == QLatin1String("Externally Built Executable"))
      return propertyValue(node, QStringLiteral("external_link_command"), configuration).isEmpty()
                 ? LinkInputBuild
                 : ExecutableBuild;
    return ExecutableBuild;
  }
  if (!isFile(node) && !isFolder(node))
    return NoBuild;
  // A folder takes part in its own right only if it has a file name; a purely organising folder
  // stops here, before exclusion is looked at.
  if (isFolder(node) && fileName(node, configuration).isEmpty())
    return NoBuild;
  // Tested before the project and file types, so an excluded file reports ExcludedBuild whatever
  // it contains, even a header that would otherwise have no build.
  if (excludedByProperty(node, configuration))
    return ExcludedBuild;
  ProjectElement *project = projectOf(node);
  if (!project)
    return NoBuild;
  const QString type = projectType(project, configuration);
  // In a staging project the file's type is irrelevant: a header or a text file is staged just
  // like a C source.
  if (type == QLatin1String("Staging"))
    return StagedBuild;
  // Files of a combining project are inputs to the project's single command and have no step of
  // their own.
  if (type == QLatin1String("Combining"))
    return NoBuild;
  const QString kind = fileType(node, configuration);
  if (kind == QLatin1String("C"))
    return CBuild;
  if (kind == QLatin1String("C++"))
    return CppBuild;
  if (kind == QLatin1String("Assembly"))
    return AssemblyBuild;
  // These are already built, so they go to the linker as they are and add no step.
  if (kind == QLatin1String("Object file") || kind == QLatin1String("Executable") ||
      kind == QLatin1String("Library"))
    return LinkInputBuild;
  return NoBuild;
}

// A file goes through buildKind so that the remembered kind serves during a build. Folders and
// projects ask the property directly, because buildKind can answer NoBuild for a folder without
// saying whether it is excluded. Null is not excluded.
bool StandardProjectSystem::isExcludedFromBuild(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return false;
  if (isFile(node)) {
    const int kind = buildKind(node, configuration);
    if (kind != NoBuild)
      return kind == ExcludedBuild;
    const QString type = fileType(node, configuration);
    return (type == QLatin1String("Memory Map") || type == QLatin1String("Section Placement") ||
            type == QLatin1String("Linker Script")) &&
           excludedByProperty(node, configuration);
  }
  return excludedByProperty(node, configuration);
}

// Staged files count as compiled, as they too have a command run for each of them; link inputs do
// not.
bool StandardProjectSystem::isCompiled(ProjectElement *node, const QString &configuration)
{
  const int kind = buildKind(node, configuration);
  return kind == CBuild || kind == CppBuild || kind == AssemblyBuild || kind == StagedBuild;
}

// An excluded node counts too, whatever its type, because ExcludedBuild replaces the kind it would
// otherwise have had.
bool StandardProjectSystem::isCompilable(ProjectElement *node, const QString &configuration)
{
  return buildKind(node, configuration) == ExcludedBuild || isCompiled(node, configuration);
}

// An explicit choice in the file_type property wins, then the type remembered on the node, then a
// guess from the extension. An empty result means that the type is unknown.
QString StandardProjectSystem::fileType(ProjectElement *node, const QString &configuration)
{
  if (!node)
    return QString();
  const QString chosen = propertyValue(node, file_type, configuration);
  // Empty and "Default" both mean that the type follows from the file. The property is read before
  // the cache, so choosing a type takes effect even after one has been remembered.
  if (!chosen.isEmpty() && chosen != QLatin1String("Default"))
    return chosen;
  if (!node->fileTypeCache.isEmpty())
    return node->fileTypeCache;
  // Lower case makes the comparisons below ignore case: "MAIN.CPP" is C++ and "start.S" is
  // assembly.
  const QString extension = fileExtension(node, configuration, true).toLower();
  QString type;
  if (extension == QLatin1String("c")) {
    type = QStringLiteral("C");
  } else if (extension == QLatin1String("cpp") || extension == QLatin1String("cxx") ||
             extension == QLatin1String("cc")) {
    type = QStringLiteral("C++");
  } else if (extension == QLatin1String("h") || extension == QLatin1String("hpp")) {
    type = QStringLiteral("Header");
  } else if (extension == QLatin1String("asm") || extension == QLatin1String("s") ||
             (extraAssemblerExtensions() &&
              extension == QString::fromLatin1(extraAssemblerExtensions()))) {
    type = QStringLiteral("Assembly");
  } else if (extension == QLatin1String("xml")) {
    // The extension says too little for XML, so the file's document type decides. This opens the
    // file, which is a good reason to remember the result. A missing or different document type
    // leaves the type empty.
    const char *doctype = readXmlDoctype(absoluteFilePath(node, configuration));
    const QString documentType = doctype ? QString::fromLatin1(doctype) : QString();
    if (documentType == QLatin1String("Board_Memory_Definition_File"))
      type = QStringLiteral("Memory Map");
    else if (documentType == QLatin1String("Linker_Placement_File"))
      type = QStringLiteral("Section Placement");
    else if (documentType == QLatin1String("Register_Definition_File"))
      type = QStringLiteral("Register Definitions");
  } else if (!extension.isEmpty() && QLatin1Char('.') + extension == objectFileExtension()) {
    type = QStringLiteral("Object file");
  } else if (!extension.isEmpty() && QLatin1Char('.') + extension == executableFileExtension()) {
    type = QStringLiteral("Executable");
  } else if (!extension.isEmpty() && QLatin1Char('.') + extension == libraryFileExtension()) {
    type = QStringLiteral("Library");
  } else if (extension == QLatin1String("ld")) {
    type = QStringLiteral("Linker Script");
  }
  // Only a known type is remembered. An XML file that could not be recognised is therefore read
  // again on the next call and can gain a type once its content allows it.
  if (!type.isEmpty())
    node->fileTypeCache = type;
  return type;
}

// Returns a newly allocated list in every case, empty and never null for a null node or a
// configuration node. Classes are collected first, depending on what the node is and which project
// holds it, and become values bound to the node and configuration at the end.
PropertyValueList *StandardProjectSystem::propertyClasses(ProjectElement *node,
                                                          const QString &configuration)
{
  auto *values = new PropertyValueList;
  if (!node || isConfiguration(node))
    return values;
  PropertyClassList list;
  // Unlike appendNamed this does not look for duplicates; a class added twice is dropped later,
  // when its value is refused by the value list.
  auto add = [&](std::initializer_list<const char *> names) {
    for (const char *n : names)
      if (PropertyClass *c = propertyClass(QString::fromLatin1(n)))
        list << c;
  };
  ProjectElement *project = projectOf(node);
  if (isFile(node) && project) {
    const QString type = projectType(project, configuration);
    // Staged files are never compiled, so they show the stage command's properties and none of the
    // compiler's.
    if (type == QLatin1String("Staging")) {
      add({"stage_output_filepath", "stage_command", "stage_command_wd",
           "build_exclude_from_build", "stage_set_readonly"});
    } else {
      add({"file_codec", "file_open_with", "file_type", "build_exclude_from_build",
           "build_always_rebuild"});
      // Sources of externally built projects show a short list, the additional options and
      // commonSet, in place of the full compiler groups that other projects get.
      const bool external = type == QLatin1String("Externally Built Executable") ||
                            type == QLatin1String("Externally Built Library");
      auto commonSet = [&] {
        add({"c_preprocessor_definitions", "c_user_include_directories",
             "compile_pre_build_command", "compile_pre_build_command_output_file_name",
             "compile_pre_build_command_wd", "compile_post_build_command",
             "compile_post_build_command_wd"});
      };
      const QString kind = fileType(node, configuration);
      if (kind == QLatin1String("C")) {
        if (external) {
          add({"c_additional_options", "c_only_additional_options"});
          commonSet();
        } else {
          compilerPropertyClasses(node, configuration, list);
        }
        add({"build_object_file_name"});
      } else if (kind == QLatin1String("C++")) {
        if (external) {
          add({"c_additional_options", "cpp_only_additional_options"});
          commonSet();
        } else {
          compilerPropertyClasses(node, configuration, list);
          cppPropertyClasses(node, configuration, list);
        }
        add({"build_object_file_name"});
      } else if (kind == QLatin1String("Assembly")) {
        if (external) {
          add({"asm_additional_options"});
          commonSet();
        } else {
          assemblerPropertyClasses(node, configuration, list);
        }
        add({"build_object_file_name"});
      }
    }
  } else if (isFile(node)) {
    // A file outside any project is not built, which leaves only how it is opened, decoded and
    // typed.
    add({"file_codec", "file_open_with", "file_type"});
  } else if (isFolder(node)) {
    if (project) {
      const QString type = projectType(project, configuration);
      if (type == QLatin1String("Executable") || type == QLatin1String("Library") ||
          type == QLatin1String("Object file")) {
        // All three project types give a folder the "Object file" set, since what a folder can
        // pass down concerns compiling its files and not linking or archiving them. The unity
        // build properties are added here because they belong to folders.
        projectTypePropertyClasses(node, configuration, list, QStringLiteral("Object file"));
        add({"build_intermediate_directory", "unity_build_file_name",
             "unity_build_exclude_filter"});
      } else if (type == QLatin1String("Staging")) {
        projectTypePropertyClasses(node, configuration, list, QStringLiteral("Staging"));
      }
    }
    add({"build_exclude_from_build", "build_always_rebuild", "file_type", "file_codec"});
  } else if (isProject(node)) {
    projectTypePropertyClasses(node, configuration, list, projectType(node, configuration));
    add({"build_exclude_from_build", "build_always_rebuild", "file_codec"});
  } else if (isSolution(node)) {
    allProjectTypePropertyClasses(node, configuration, list);
    add({"file_codec"});
  }
  // Each class is wrapped for this node and configuration. When appendUnique refuses a value as a
  // duplicate the list has not taken it, so it has to be deleted here.
  for (PropertyClass *c : std::as_const(list)) {
    auto *value = new ProjectPropertyValue(c, configuration, node);
    if (!values->appendUnique(value))
      delete value;
  }
  // Property groups come from a file named by a property, so they exist only for a project with
  // that path set. They are appended last and follow the same rule for refused values.
  if (isProject(node))
    if (PropertyValueGroupFile *groups = propertyGroupsFile(node, configuration))
      for (PropertyValueGroupClass *group : groups->groups()) {
        auto *value = new PropertyValueGroupValue(group, node, configuration);
        if (!values->appendUnique(value))
          delete value;
      }
  return values;
}

// Searches depth first, testing the start node before its children, and returns the first match in
// tree order. With two linker scripts in a project the upper one wins, unless its exclusion
// property is something other than "No".
ProjectElement *StandardProjectSystem::findFileOfType(ProjectElement *start,
                                                      const QString &configuration,
                                                      const QString &type)
{
  if (!start)
    return nullptr;
  if (isFile(start) && fileType(start, configuration) == type &&
      propertyValue(start, build_exclude_from_build, configuration) == QLatin1String("No"))
    return start;
  ProjectElement *found = nullptr;
  for (XMLNode *child = start->firstChild; child && !found; child = child->nextSibling)
    if (auto *element = ProjectElement::of(child))
      found = findFileOfType(element, configuration, type);
  return found;
}

// Null when no path is set. The file object comes from a shared cache, and the callers here use it
// without deleting it.
PropertyValueGroupFile *StandardProjectSystem::propertyGroupsFile(ProjectElement *node,
                                                                  const QString &configuration)
{
  const QString file = expandedPropertyValue(node, property_groups_file_path, configuration);
  if (file.isEmpty())
    return nullptr;
  return propertyGroupFileCache()->file(file);
}

PropertyValueGroupClass *StandardProjectSystem::propertyGroup(ProjectElement *node,
                                                              const QString &configuration,
                                                              const QString &groupName)
{
  PropertyValueGroupFile *file = propertyGroupsFile(node, configuration);
  return file ? file->group(groupName) : nullptr;
}

QString StandardProjectSystem::openPropertyFile(ProjectElement *node,
                                                const PropertyClass *property,
                                                const QString &configuration)
{
  // Macros are expanded before the path is tested, since an expanded macro may make it absolute. A
  // relative result is taken from the project's directory: "maps/a.xml" in a project at "/p" opens
  // "/p/maps/a.xml". An empty value returns at once and the opener is not called.
  QString file = expandedPropertyValue(node, property, configuration);
  if (file.isEmpty())
    return file;
  if (QDir::isRelativePath(file))
    file = projectDirectory(projectOf(node)) + QLatin1Char('/') + file;
  if (fileOpener)
    fileOpener(file);
  return file;
}

// ---- Unity builds and build steps -------------------------------------------------------

bool StandardProjectSystem::isUnityBuildFolder(ProjectElement *node, const QString &configuration,
                                               int flags)
{
  // The flag overrides the property, so a whole build can be run file by file without editing any
  // folder.
  return isFolder(node) &&
         !propertyValue(node, QStringLiteral("unity_build_file_name"), configuration).isEmpty() &&
         !(flags & UnityBuildsOffFlag);
}

// Patterns are separated by semicolons and empty parts are dropped, so "*_test.c;;old*" gives two
// patterns and an unset filter gives none.
QStringList StandardProjectSystem::unityExcludePatterns(ProjectElement *folder,
                                                        const QString &configuration)
{
  return propertyValue(folder, QStringLiteral("unity_build_exclude_filter"), configuration)
      .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Sorts the files below a unity folder into those compiled together (included) and those that
// match a pattern and are compiled alone (excluded). It appends to both lists without clearing
// them, which the recursion depends on.
void StandardProjectSystem::partitionUnityFiles(ProjectElement *first,
                                                const QString &configuration,
                                                const QStringList &patterns, NodeList &included,
                                                NodeList &excluded)
{
  forEachFrom(first, [&](ProjectElement *x) {
    if (isFile(x)) {
      // A file kept out of the build lands in neither list; "excluded" here means outside the
      // unity file, not outside the build.
      if (propertyValue(x, build_exclude_from_build, configuration) != QLatin1String("No"))
        return;
      const QString name = expandedFileName(x, configuration);
      bool matched = false;
      for (const QString &pattern : patterns)
        if (wildcardSearch(pattern, name)) {
          matched = true;
          break;
        }
      (matched ? excluded : included) << x;
      return;
    }
    // Nested folders are flattened into the same two lists, under the patterns of the folder where
    // the walk began.
    partitionUnityFiles(firstElementChild(x), configuration, patterns, included, excluded);
  });
}

// Gives the number of steps in a subtree. A node counts itself as one if it has a kind that
// builds, plus its children: an executable project with three C files and a header counts 1 + 3 +
// 0 = 4.
int StandardProjectSystem::buildStepCount(ProjectElement *node, const QString &configuration,
                                          int flags)
{
  if (!node || isConfiguration(node))
    return 0;
  const int kind = buildKind(node, configuration);
  // An excluded node ends the descent, so nothing below it is counted either.
  if (kind == ExcludedBuild || kind == LinkInputBuild || (flags & ChildrenHaveStepsFlag))
    return 0;
  if (isFolder(node) && !(flags & UnityBuildsOffFlag) &&
      !expandedPropertyValue(node, QStringLiteral("unity_build_file_name"), configuration)
           .isEmpty()) {
    NodeList included, excluded;
    partitionUnityFiles(firstElementChild(node), configuration,
                        unityExcludePatterns(node, configuration), included, excluded);
    // The included files share one step and each excluded file has its own: ten files of which two
    // match a pattern give 2 + 1 = 3. Returning here keeps the children from being counted again
    // below.
    return int(excluded.size()) + 1;
  }
  int count = kind != NoBuild ? 1 : 0;
  for (XMLNode *child = node->firstChild; child; child = child->nextSibling) {
    // A stop request ends the count early, and the sum so far is returned; it is then not a full
    // total.
    if (terminateRequested)
      break;
    if (auto *element = ProjectElement::of(child))
      count += buildStepCount(element, configuration, flags);
  }
  return count;
}

// Appends outputs in tree order, each node before its children. Nodes without an output name add
// nothing.
void StandardProjectSystem::collectOutputFiles(ProjectElement *first, const QString &configuration,
                                               QStringList &outputs, bool final, int flags)
{
  forEachFrom(first, [&](ProjectElement *x) {
    const QString output = outputFileName(x, configuration, final);
    if (!output.isEmpty())
      outputs << output;
    if (isFolder(x) && !(flags & UnityBuildsOffFlag) &&
        !expandedPropertyValue(x, QStringLiteral("unity_build_file_name"), configuration)
             .isEmpty()) {
      NodeList included, excluded;
      partitionUnityFiles(firstElementChild(x), configuration,
                          unityExcludePatterns(x, configuration), included, excluded);
      // The folder's own output already stands for its included files, so only the files compiled
      // alone add names. The return below then skips the normal descent, which would have listed
      // an object for each included file.
      for (ProjectElement *file : std::as_const(excluded)) {
        const QString own = outputFileName(file, configuration, final);
        if (!own.isEmpty())
          outputs << own;
      }
      return;
    }
    collectOutputFiles(firstElementChild(x), configuration, outputs, final, flags);
  });
}

// Appends the expanded names of the files below the given nodes whose exclusion property is "No",
// at any depth. Folders add no name of their own.
void StandardProjectSystem::collectInputFileNames(ProjectElement *first,
                                                  const QString &configuration,
                                                  QStringList &names)
{
  forEachFrom(first, [&](ProjectElement *x) {
    if (isFile(x)) {
      if (propertyValue(x, build_exclude_from_build, configuration) == QLatin1String("No"))
        names << expandedFileName(x, configuration);
      return;
    }
    collectInputFileNames(firstElementChild(x), configuration, names);
  });
}

// Turns the files below a node into steps in tree order. Plain folders dissolve into their
// contents, while a unity folder becomes a single step and its files are not visited. The build
// kind is not looked at, so a header receives a step as well.
void StandardProjectSystem::addFileSteps(ProjectElement *node, const QString &configuration,
                                         int flags, std::vector<BuildStep> &steps)
{
  forEachFrom(firstElementChild(node), [&](ProjectElement *x) {
    if (isFolder(x) && !isUnityBuildFolder(x, configuration, flags)) {
      addFileSteps(x, configuration, flags, steps);
    } else if (isFolder(x) || isFile(x)) {
      BuildStep step;
      step.node = x;
      step.configuration = configuration;
      step.flags = uint32_t(flags);
      steps.push_back(step);
    }
  });
}

// ---- Outputs of the link step ---------------------------------------------------------------

bool StandardProjectSystem::outputExists(const QString &directory, const QString &fileName,
                                         QString &absolutePath, QDateTime &time,
                                         Builder *builder, bool quiet)
{
  QString full = QDir::isRelativePath(fileName) ? directory + QLatin1Char('/') + fileName
                                                : fileName;
  // The cleaned path is set even when the file is missing, whereas time is changed only when it
  // exists, so time may be read only after a true result. With directory "/p", the name
  // "out/../app.elf" gives "/p/app.elf".
  absolutePath = QDir::cleanPath(QFileInfo(full).absoluteFilePath());
  QFileInfo info(absolutePath);
  if (info.exists()) {
    time = info.lastModified();
    return true;
  }
  if (!quiet && builder)
    builder->status(fileName + QStringLiteral(" does not exist."));
  return false;
}

// Names the map file without looking for it on disk: "/p/out/app.elf" gives "/p/out/app.map". The
// result is left alone when no map is wanted.
bool StandardProjectSystem::mapFile(ProjectElement *node, const QString &configuration,
                                    const QString &outputPath, QString &result)
{
  if (propertyValue(node, QStringLiteral("linker_map_file"), configuration) != yes())
    return false;
  result = sibling(outputPath, QStringLiteral("map"));
  return true;
}

bool StandardProjectSystem::mapFileExists(ProjectElement *node, const QString &configuration,
                                          const QString &outputPath, Builder *builder, bool quiet)
{
  QString file;
  // Having no map file to expect counts as success, just like finding it. A missing one makes the
  // answer false only when quiet is off; the message goes out only if there is a builder to take
  // it.
  if (!mapFile(node, configuration, outputPath, file) || QFileInfo::exists(file))
    return true;
  if (quiet)
    return true;
  if (builder)
    builder->status(file + QStringLiteral(" does not exist."));
  return false;
}

bool StandardProjectSystem::postLinkOutputFile(ProjectElement *node, const QString &configuration,
                                               const QString &outputPath, QString &result)
{
  const QString format =
      propertyValue(node, QStringLiteral("linker_output_format"), configuration);
  // No format (a toolchain without the property) converts nothing.
  if (!format.isEmpty() && format != QLatin1String("None")) {
    // The format's name serves as the extension, so "hex" turns "/p/out/app.elf" into
    // "/p/out/app.hex". A format takes precedence: the post-build command's output file is then
    // not considered.
    result = sibling(outputPath, format);
    return true;
  }
  const QString file = expandedPropertyValue(
      node, QStringLiteral("linker_post_build_command_output_file"), configuration);
  if (file.isEmpty())
    return false;
  // The command's output file is named relative to its working directory: "app.bin" with "/p/out"
  // gives "/p/out/app.bin".
  result = expandedPropertyValue(node, QStringLiteral("linker_post_build_command_wd"),
                                 configuration) +
           QLatin1Char('/') + file;
  return true;
}

// Follows the same rule as mapFileExists: false requires an expected file that is missing while
// quiet is off.
bool StandardProjectSystem::postLinkOutputExists(ProjectElement *node,
                                                 const QString &configuration,
                                                 const QString &outputPath, Builder *builder,
                                                 bool quiet)
{
  QString file;
  if (!postLinkOutputFile(node, configuration, outputPath, file) || QFileInfo::exists(file))
    return true;
  if (quiet)
    return true;
  if (builder)
    builder->status(QFileInfo(file).absoluteFilePath() + QStringLiteral(" does not exist."));
  return false;
}

// False means either that there was nothing to remove or that removal failed; only the second sets
// buildFailed, so a caller that must tell them apart has to look there.
bool StandardProjectSystem::removeBuildFile(const QString &path, Builder *builder, bool quiet)
{
  QFileInfo info(path);
  // A symbolic link whose target is gone does not count as existing, so it is asked for
  // separately; otherwise a clean would leave it behind.
  if (!info.exists() && !info.isSymLink())
    return false;
  // In this mode the removal is only reported, and the answer is true as if it had been done. The
  // disk and buildFailed stay untouched.
  if (builder && builder->showsOnly) {
    if (!quiet)
      builder->note(QStringLiteral("Remove ") + path);
    return true;
  }
  const bool removed = QFile::remove(path);
  // Called after the attempt whether or not it worked.
  noteFilesChanged();
  if (!removed) {
    // A clean that leaves an output behind has failed, quiet or not.
    buildFailed = true;
    if (builder)
      builder->error(QStringLiteral("Cannot remove ") + path);
  } else if (!quiet && builder) {
    builder->note(QStringLiteral("Remove ") + path);
  }
  return removed;
}

// Takes the names from the same helpers that outputFileNames uses, so a clean follows the current
// properties: after a change of output format, the file of the old format is no longer named here.
// Missing files are passed over, and a failed removal does not stop the others.
void StandardProjectSystem::cleanLinkOutputs(ProjectElement *node, const QString &configuration,
                                             const QString &outputPath, bool quiet,
                                             Builder *builder)
{
  removeBuildFile(outputPath, builder, quiet);
  QString file;
  if (postLinkOutputFile(node, configuration, outputPath, file))
    removeBuildFile(file, builder, quiet);
  if (mapFile(node, configuration, outputPath, file))
    removeBuildFile(file, builder, quiet);
  QStringList further;
  additionalOutputFiles(node, configuration, ExecutableBuild, outputPath, further);
  for (const QString &extra : std::as_const(further))
    removeBuildFile(extra, builder, quiet);
}

// Uses the first linker script that findFileOfType meets below the node. The result is set only
// when true is returned.
bool StandardProjectSystem::linkerScriptFile(ProjectElement *node, const QString &configuration,
                                             QString &result)
{
  ProjectElement *script = findFileOfType(node, configuration, QStringLiteral("Linker Script"));
  if (!script || excludedByProperty(script, configuration))
    return false;
  result = path(script, configuration).toString();
  return true;
}
