// The per-node build of the standard project system: the build properties
// and their build-kind sets, the up-to-date checks with the compilers'
// dependency files, and the compile, link, archive, staging and external
// build rules.

#include "Builder.h"
#include "FileUtilities.h"
#include "Idler.h"
#include "ProjectElement.h"
#include "PropertyGroupFileOperations.h"
#include "PropertyValueGroupClass.h"
#include "PunctuationProvider.h"
#include "QTxProcess.h"
#include "StandardProjectSystem.h"
#include "Wildcards.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The configuration name that stands for all configurations: changeApplies takes a property change
// made under it as applying to whichever configuration is being built.
const QString common()
{
  return QStringLiteral("Common");
}

QString quoted(const QString &text)
{
  return PunctuationProvider::global().quoted(text);
}

// QDir::isRelativePath without making a file information object (this
// runs for every prerequisite of every object): a name is absolute when it
// starts with a slash, or with a colon as a resource does.
bool isRelativeName(const QString &file)
{
  // An empty name counts as not relative, so inDirectory hands it back empty instead of turning it
  // into the directory with a slash after it. Callers depend on that, for example an unset
  // pre-compile output name stays empty and is then ignored.
  return !file.isEmpty() && file.front() != QLatin1Char('/') && file.front() != QLatin1Char(':');
}

QString inDirectory(const QString &directory, const QString &file)
{
  // With directory "/p", the name "src/a.c" becomes "/p/src/a.c", while "/x/a.h", ":/res" and an
  // empty name come back as they are. An empty directory also leaves the name alone, as joining
  // would turn "a.c" into "/a.c" at the root.
  if (!isRelativeName(file) || directory.isEmpty())
    return file;
  return directory % QLatin1Char('/') % file;
}

QString messageTime(qint64 nanoseconds)
{
  // File times are held in nanoseconds since the epoch and QDateTime takes milliseconds, hence the
  // division. The text is in local time and goes into messages; comparisons use the numbers.
  return QDateTime::fromMSecsSinceEpoch(nanoseconds / 1000000)
      .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Dependency files are the compiler's; anything beyond this is not one.
const qint64 maximumDependencyFileSize = 64 * 1024 * 1024;

} // namespace

// ---- Properties -----------------------------------------------------------------

void StandardProjectSystem::createBuildPropertyClasses(const QStringList &loadFileTypes,
                                                       const QString &compilerPropertyXml)
{
  // ProjectSystem's own properties that shape compiles, links and staging.
  for (int kind : {2, 3, 4, 7}) {
    // Kinds 2, 3 and 4 are the C, C++ and assembly compiles and 7 is the link of an executable.
    // Putting a property in the set of a kind means that a logged change of it makes the outputs
    // of that kind out of date in propertiesUnchangedSince.
    addBuildKindProperty(build_toolchain_directory, kind);
    addBuildKindProperty(build_treat_warnings_as_errors, kind);
    addBuildKindProperty(build_suppress_warnings, kind);
    addBuildKindProperty(build_debug_information, kind);
    addBuildKindProperty(build_quietly, kind);
  }
  // Kind 9 is staging. No step record is kept for a staged file, so these sets are how an edit of
  // the stage command or its directory leads to a new copy.
  for (PropertyClass *c : {stage_output_filepath, stage_command, stage_command_wd,
                           stage_set_readonly, stage_post_build_command,
                           stage_post_build_command_wd})
    addBuildKindProperty(c, 9);
  // Kind 10 is combining, which like staging keeps no step record and so depends on this set to
  // notice an edited command.
  for (PropertyClass *c :
       {combine_output_filepath, combine_command, combine_command_wd, combine_set_readonly})
    addBuildKindProperty(c, 10);

  // One property of the table below. The texts are literals that are converted to QString when the
  // class is made, so the table itself can go when this method returns.
  struct Row
  {
    const char *name;
    int type;
    // Written as text for each type; for an integer range it is turned into a number when the
    // class is made, so "25" becomes 25.
    const char *defaultValue;
    const char *page;
    const char *group;
    const char *display;
    // The build kinds whose outputs a change of this property makes out of date. An empty list, as
    // the debugger and loader rows have, means that a change is no reason by itself to build
    // anything again.
    std::initializer_list<int> kinds;
    // When false the class is still made, owned and entered in its kind sets, but it is not handed
    // to registerPropertyClass.
    bool registered;
    const char *description;
    // "|"-separated values of an enumeration; "minimum|maximum" of a range.
    const char *values;
  };
  const char *cc = "C/C++";
  const char *ld = "Linker";
  const char *gen = "General";
  const char *dbg = "Debugging";
  const char *levels = "int|long|long long";
  const Row rows[] = {
      {"c_enforce_ansi_checking", PropertyClass::Boolean, "No", cc, "Compiler Options",
       "Enforce ANSI Checking", {2, 3}, true, nullptr, nullptr},
      {"c_additional_options", PropertyClass::StringList, "", cc, "Compiler Options",
       "Additional C/C++ Compiler Options", {2, 3}, true, nullptr, nullptr},
      {"c_additional_options_from_file", PropertyClass::ProjFileName, "", cc, "Compiler Options",
       "Additional C/C++ Compiler Options From File", {2, 3}, true, nullptr, nullptr},
      {"c_only_additional_options", PropertyClass::StringList, "", cc, "Compiler Options",
       "Additional C Compiler Only Options", {2}, true, nullptr, nullptr},
      {"c_only_additional_options_from_file", PropertyClass::ProjFileName, "", cc,
       "Compiler Options", "Additional C Compiler Only Options From File", {2}, true, nullptr,
       nullptr},
      {"cpp_only_additional_options", PropertyClass::StringList, "", cc, "Compiler Options",
       "Additional C++ Compiler Only Options", {3}, true, nullptr, nullptr},
      {"cpp_only_additional_options_from_file", PropertyClass::ProjFileName, "", cc,
       "Compiler Options", "Additional C++ Compiler Only Options From File", {3}, true, nullptr,
       nullptr},
      {"c_undefine_all_preprocessor_definitions", PropertyClass::Boolean, "No", cc,
       "Preprocessor Options", "Undefine All Preprocessor Definitions", {2, 3, 4}, true, nullptr,
       nullptr},
      {"c_preprocessor_definitions", PropertyClass::StringList, "", cc, "Preprocessor Options",
       "Preprocessor Definitions", {2, 3, 4}, true, nullptr, nullptr},
      {"c_preprocessor_undefinitions", PropertyClass::StringList, "", cc, "Preprocessor Options",
       "Preprocessor Undefinitions", {2, 3, 4}, true, nullptr, nullptr},
      {"c_ignore_includes", PropertyClass::Boolean, "No", cc, "Preprocessor Options",
       "Ignore Includes", {2, 3, 4}, true, nullptr, nullptr},
      {"c_system_include_directories", PropertyClass::StringList,
       "$(TolmDir)/include;$(PackagesDir)/include", cc, "Preprocessor Options",
       "System Include Directories", {2, 3, 4}, true, nullptr, nullptr},
      {"c_user_include_directories", PropertyClass::StringList, ".", cc, "Preprocessor Options",
       "User Include Directories", {2, 3, 4}, true, nullptr, nullptr},
      {"cpp_enable_exceptions", PropertyClass::Boolean, "No", cc, "Code Generation Options",
       "Enable Exception Support", {3}, true, nullptr, nullptr},
      {"cpp_enable_rtti", PropertyClass::Boolean, "No", cc, "Code Generation Options",
       "Enable RTTI Support", {3}, true, nullptr, nullptr},
      {"double_is_float", PropertyClass::Boolean, "Yes", cc, "Code Generation Options",
       "Treat 'double' as 'float'", {2, 3}, true, nullptr, nullptr},
      {"asm_additional_options", PropertyClass::StringList, "", cc, "Assembler Options",
       "Additional Assembler Options", {4}, true, nullptr, nullptr},
      {"asm_additional_options_from_file", PropertyClass::ProjFileName, "", cc,
       "Assembler Options", "Additional Assembler Options From File", {4}, true, nullptr,
       nullptr},
      {"default_code_section", PropertyClass::String, ".text", cc, "Section Options",
       "Code Section Name", {2, 3, 4}, true, nullptr, nullptr},
      {"default_data_section", PropertyClass::String, ".data", cc, "Section Options",
       "Data Section Name", {2, 3, 4}, true, nullptr, nullptr},
      {"default_zeroed_section", PropertyClass::String, ".bss", cc, "Section Options",
       "Zeroed Section Name", {2, 3, 4}, true, nullptr, nullptr},
      {"default_const_section", PropertyClass::String, ".rodata", cc, "Section Options",
       "Constant Section Name", {2, 3, 4}, true, nullptr, nullptr},
      {"default_vector_section", PropertyClass::String, ".vectors", cc, "Section Options",
       "Vector Section Name", {2, 3, 4}, true, nullptr, nullptr},
      {"default_isr_section", PropertyClass::String, ".text", cc, "Section Options",
       "ISR Section Name", {2, 3, 4}, true, nullptr, nullptr},
      {"compile_pre_build_command", PropertyClass::BuildCommand, "", cc,
       "User Build Step Options", "Pre-Compile Command", {2, 3, 4}, true, nullptr, nullptr},
      {"compile_pre_build_command_output_file_name", PropertyClass::String, "", cc,
       "User Build Step Options", "Pre-Compile Command Output File Path", {2, 3, 4}, true,
       nullptr, nullptr},
      {"compile_pre_build_command_wd", PropertyClass::DirPath, "$(ProjectDir)", cc,
       "User Build Step Options", "Pre-Compile Working Directory", {2, 3, 4}, true, nullptr,
       nullptr},
      {"compile_post_build_command", PropertyClass::BuildCommand, "", cc,
       "User Build Step Options", "Post-Compile Command", {2, 3, 4}, true,
       "A command to run after the compile command has completed. This property will have macro "
       "expansion applied to it with the additional <b>$(TargetPath)</b> macro set to the output "
       "filepath of the compiler command.",
       nullptr},
      {"compile_post_build_command_wd", PropertyClass::DirPath, "$(ProjectDir)", cc,
       "User Build Step Options", "Post-Compile Working Directory", {2, 3, 4}, true, nullptr,
       nullptr},
      {"link_symbol_definitions", PropertyClass::StringList, "", ld, "Linker Options",
       "Linker Symbol Definitions", {7}, true, nullptr, nullptr},
      {"linker_keep_symbols", PropertyClass::StringList, "", ld, "Linker Options",
       "Keep Symbols", {7}, true, nullptr, nullptr},
      {"linker_additional_files", PropertyClass::StringList, "", ld, "Linker Options",
       "Additional Input Files", {7}, true, nullptr, nullptr},
      {"linker_additional_options", PropertyClass::StringList, "", ld, "Linker Options",
       "Additional Linker Options", {7}, true, nullptr, nullptr},
      {"linker_additional_options_from_file", PropertyClass::ProjFileName, "", ld,
       "Linker Options", "Additional Linker Options From File", {7}, true, nullptr, nullptr},
      {"linker_section_placement_file", PropertyClass::ProjFileName,
       "$(TolmDir)/targets/section_placement.xml", ld, "Linker Options",
       "Section Placement File", {7}, true, nullptr, nullptr},
      {"linker_section_placement_macros", PropertyClass::StringList, "", ld, "Linker Options",
       "Section Placement Macros", {7}, true, nullptr, nullptr},
      {"linker_section_placements_segments", PropertyClass::StringList, "", ld,
       "Linker Options", "Section Placement Segments", {7}, true,
       "The start and size of named segments in the section placement file, these are used when "
       "no memory map file is available.Each segment is specified by NAME RWX HEXSTART HEXSIZE "
       "for example FLASH RX 0x08000000 0x00010000",
       nullptr},
      // The toolchain gives the formats and the default.
      {"linker_output_format", PropertyClass::Enumeration, "", ld, "Linker Options",
       "Additional Output Format", {7}, true, nullptr, ""},
      {"linker_map_file", PropertyClass::Boolean, "Yes", ld, "Linker Options",
       "Generate Map File", {7}, true, nullptr, nullptr},
      {"link_include_standard_libraries", PropertyClass::Boolean, "Yes", ld, "Library Options",
       "Include Standard Libraries", {7}, true, nullptr, nullptr},
      {"link_standard_libraries_directory", PropertyClass::String, "$(TolmDir)/lib", ld,
       "Library Options", "Standard Libraries Directory", {7}, true, nullptr, nullptr},
      {"link_use_multi_threaded_libraries", PropertyClass::Boolean, "No", ld, "Library Options",
       "Exclude Default Library Helper Functions", {7}, true, nullptr, nullptr},
      {"linker_printf_fmt_level", PropertyClass::Enumeration, "long long", ld,
       "Printf/Scanf Options", "Printf Integer Support", {7}, true,
       "The largest integer type supported by the printf function group.", levels},
      {"linker_printf_width_precision_supported", PropertyClass::Boolean, "Yes", ld,
       "Printf/Scanf Options", "Printf Width/Precision Supported", {7}, true, nullptr, nullptr},
      {"linker_printf_fp_enabled", PropertyClass::Boolean, "Yes", ld, "Printf/Scanf Options",
       "Printf Floating Point Supported", {7}, true, nullptr, nullptr},
      {"linker_printf_wchar_enabled", PropertyClass::Boolean, "No", ld, "Printf/Scanf Options",
       "Wide Characters Supported", {7}, true, nullptr, nullptr},
      {"linker_scanf_fmt_level", PropertyClass::Enumeration, "long long", ld,
       "Printf/Scanf Options", "Scanf Integer Support", {7}, true,
       "The largest integer type supported by the scanf function group.", levels},
      {"linker_scanf_fp_enabled", PropertyClass::Boolean, "Yes", ld, "Printf/Scanf Options",
       "Scanf Floating Point Supported", {7}, true, nullptr, nullptr},
      {"linker_scanf_character_group_matching_enabled", PropertyClass::Boolean, "Yes", ld,
       "Printf/Scanf Options", "Scanf Classes Supported", {7}, true, nullptr, nullptr},
      {"linker_pre_build_command", PropertyClass::BuildCommand, "", ld,
       "User Build Step Options", "Pre-Link Command", {7}, true, nullptr, nullptr},
      {"linker_pre_build_command_wd", PropertyClass::DirPath, "$(ProjectDir)", ld,
       "User Build Step Options", "Pre-Link Working Directory", {7}, true, nullptr, nullptr},
      {"linker_patch_build_command", PropertyClass::BuildCommand, "", ld,
       "User Build Step Options", "Link Patch Command", {7}, true, nullptr, nullptr},
      {"linker_patch_build_command_wd", PropertyClass::DirPath, "$(ProjectDir)", ld,
       "User Build Step Options", "Link Patch Working Directory", {7}, true, nullptr, nullptr},
      {"linker_post_build_command", PropertyClass::BuildCommand, "", ld,
       "User Build Step Options", "Post-Link Command", {7}, true, nullptr, nullptr},
      {"linker_post_build_command_wd", PropertyClass::DirPath, "$(ProjectDir)", ld,
       "User Build Step Options", "Post-Link Working Directory", {7}, true, nullptr, nullptr},
      {"linker_post_build_command_output_file", PropertyClass::String, "", ld,
       "User Build Step Options", "Post-Link Output File", {7}, true, nullptr, nullptr},
      {"linker_memory_map_file", PropertyClass::ProjFileName, "", gen, "Build Options",
       "Memory Map File", {7}, true, nullptr, nullptr},
      {"linker_memory_map_macros", PropertyClass::StringList, "", gen, "Build Options",
       "Memory Map Macros", {7}, true,
       "Macro values to substitue in memory map nodes. Each macro is defined as "
       "<b>name=value</b> and are seperated by <b>;</b>.",
       nullptr},
      {"build_remove_unused_symbols", PropertyClass::Boolean, "Yes", gen, "Build Options",
       "Enable Unused Symbol Removal", {2, 3, 7}, true, nullptr, nullptr},
      {"unity_build_file_name", PropertyClass::FileName, "", gen, "Folder Options",
       "Unity Build File Name", {2, 3}, true,
       "The file name created that #includes all files in the folder for the unity build.",
       nullptr},
      {"unity_build_exclude_filter", PropertyClass::String, "", gen, "Folder Options",
       "Unity Build Exclude Filter", {2, 3}, true,
       "The filter specification to exclude from the unity build - ; seperated wildcards.",
       nullptr},
      {"external_build_command", PropertyClass::BuildCommand, "", gen, "External Build Options",
       "Build Command", {}, true, nullptr, nullptr},
      {"external_clean_command", PropertyClass::BuildCommand, "", gen, "External Build Options",
       "Clean Command", {}, true, nullptr, nullptr},
      // The external compile, link and archive commands and the objects
      // file are not offered in the registry; the build reads them by name.
      {"external_c_compile_command", PropertyClass::BuildCommand, "", gen,
       "External Build Options", "C Compile Command", {2}, false,
       "The command line to compile a C source file.", nullptr},
      {"external_cpp_compile_command", PropertyClass::BuildCommand, "", gen,
       "External Build Options", "C++ Compile Command", {3}, false,
       "The command line to compile a C++ source file.", nullptr},
      {"external_assemble_command", PropertyClass::BuildCommand, "", gen,
       "External Build Options", "Assemble Command", {4}, false,
       "The command line to assemble an assembly source file.", nullptr},
      {"external_link_command", PropertyClass::BuildCommand, "", gen, "External Build Options",
       "Link Command", {7}, false, "The command line to link an executable.", nullptr},
      {"external_archive_command", PropertyClass::BuildCommand, "", gen,
       "External Build Options", "Archive Command", {8}, false,
       "The command line to archive object files.", nullptr},
      {"external_objects_file_name", PropertyClass::BuildCommand, "", gen,
       "External Build Options", "Objects File", {7, 8}, false,
       "The name of the file containing the list of files to archive or link, generated from "
       "the source files of the project.This property will have macro expansion applied to it. "
       "The macro $(ObjectsFilePath) is set to this value.",
       nullptr},
      {"debug_register_definition_file", PropertyClass::ProjFileName, "", dbg,
       "Debugger Options", "Register Definition File", {}, true, nullptr, nullptr},
      {"external_start_address", PropertyClass::String, "", dbg, "Debugger Options",
       "Start Address", {}, true, nullptr, nullptr},
      {"external_debug_symbols_file_name", PropertyClass::ProjFileName, "", dbg,
       "Debugger Options", "Debug Symbols File", {}, true, nullptr, nullptr},
      {"external_debug_symbols_load_address", PropertyClass::String, "", dbg,
       "Debugger Options", "Debug Symbols Load Address", {}, true, nullptr, nullptr},
      {"debug_working_directory", PropertyClass::DirPath, "$(ProjectDir)", dbg,
       "Debugger Options", "Working Directory", {}, true, nullptr, nullptr},
      {"debug_command_arguments", PropertyClass::String, "$(ProjectName)$(EXE)", dbg,
       "Debugger Options", "Command Arguments", {}, true, nullptr, nullptr},
      {"debug_start_from_entry_point_symbol", PropertyClass::Boolean, "Yes", dbg,
       "Debugger Options", "Start From Entry Point Symbol", {}, true,
       "If yes the debugger will start execution from the entry point symbol.If no the debugger "
       "will start execution from the core specific location.",
       nullptr},
      {"debug_entry_point_symbol", PropertyClass::String, "", dbg, "Debugger Options",
       "Entry Point Symbol", {}, true, nullptr, nullptr},
      {"debug_startup_completion_point", PropertyClass::String, "", dbg, "Debugger Options",
       "Startup Completion Point", {}, true,
       "Specifies the point in the program where startup is complete. Software breakpoints and "
       "debugIO will be enabled after this point has been reached.",
       nullptr},
      {"debug_dependent_projects", PropertyClass::Boolean, "No", dbg, "Debugger Options",
       "Debug Dependent Projects", {}, true, nullptr, nullptr},
      {"debug_initial_breakpoint", PropertyClass::String, "main", dbg, "Debugger Options",
       "Set Initial Breakpoint At", {}, true, nullptr, nullptr},
      {"debug_initial_breakpoint_set_option", PropertyClass::Enumeration, "Always", dbg,
       "Debugger Options", "Initial Breakpoint Is Set", {}, true, nullptr,
       "Always|Only With No Breakpoints Set|Never"},
      {"debug_leave_target_running", PropertyClass::Boolean, "Yes", dbg, "Debugger Options",
       "Leave Target Running", {}, true, nullptr, nullptr},
      {"debug_threads_script", PropertyClass::ProjFileName, "", dbg, "Debugger Options",
       "Threads Script File", {}, true, nullptr, nullptr},
      {"debug_threads_max", PropertyClass::IntegerRange, "25", dbg, "Debugger Options",
       "Thread Maximum", {}, true, "The maximum number of threads to show.", "1|1000"},
      {"external_build_file_name", PropertyClass::ProjFileName, "", dbg, "Loader Options",
       "Load File", {}, true,
       "The name of the main load file. This property will have macro expansion applied to it. "
       "If it is not defined then the output filepath of the linker command is used.",
       nullptr},
      {"external_load_address", PropertyClass::String, "", dbg, "Loader Options",
       "Load File Address", {}, true, nullptr, nullptr},
  };
  // The macros the external commands are expanded with, as an HTML list.
  auto macroList = [this](std::initializer_list<const char *> names) {
    // Builds the tail of a command property's description. Each macro name is wrapped as "$(Name)"
    // and looked up among the known macro descriptions; a name that has none is still listed, with
    // no text after it.
    QString list = QStringLiteral(" The following macros are set:<ul>");
    for (const char *name : names) {
      const QString macro = QStringLiteral("$(") + QLatin1String(name) + QLatin1Char(')');
      QString description;
      for (const PropertyClass *d : macroDescriptions())
        if (d->name() == macro)
          description = d->longDescription();
      list += QStringLiteral("<li><b>") + macro + QStringLiteral("</b> ") + description +
              QStringLiteral("</li>");
    }
    return list + QStringLiteral("</ul>");
  };
  // Keyed by property name. The loop over the rows appends the value found here to each
  // description, and a name that is not a key gives an empty text, so the other rows stay as
  // written. The lists should match the macros that runCompileCommands and runLinkCommands set.
  const QMap<QString, QString> commandMacros = {
      {QStringLiteral("external_c_compile_command"),
       macroList({"TargetPath", "RelTargetPath", "DependencyPath", "Defines", "Includes",
                  "COptions", "COnlyOptions"})},
      {QStringLiteral("external_cpp_compile_command"),
       macroList({"TargetPath", "RelTargetPath", "DependencyPath", "Defines", "Includes",
                  "COptions", "CppOnlyOptions"})},
      {QStringLiteral("external_assemble_command"),
       macroList({"TargetPath", "RelTargetPath", "DependencyPath", "Defines", "Includes",
                  "AsmOptions"})},
      {QStringLiteral("external_link_command"),
       macroList({"TargetPath", "RelTargetPath", "MapPath", "LinkOptions", "LinkerScriptPath",
                  "Objects", "ObjectsFilePath"})},
      {QStringLiteral("external_archive_command"),
       macroList({"TargetPath", "RelTargetPath", "Objects", "ObjectsFilePath"})}};
  // "Detect" comes first and is also the default of the load file type properties made further
  // down; the types passed in follow in their given order.
  const QStringList loadTypes = QStringList(QStringLiteral("Detect")) + loadFileTypes;
  // Each class made in this method goes through here. buildClasses_ takes ownership at once, while
  // the registry, the kind sets and the XML lists hold plain pointers, so a class must not be
  // taken out of buildClasses_ while those still refer to it.
  auto keep = [this](PropertyClass *c, std::initializer_list<int> kinds, bool registered) {
    buildClasses_.emplace_back(c);
    if (registered)
      registerPropertyClass(c);
    for (int kind : kinds)
      addBuildKindProperty(c, kind);
    return c;
  };
  for (const Row &row : rows) {
    const QString name = QString::fromLatin1(row.name);
    QString description = row.description ? QString::fromUtf8(row.description) : QString();
    description += commandMacros.value(name);
    PropertyClass *c;
    // The values text is read by type. For a range "1|1000" gives the minimum 1 and the maximum
    // 1000. For an enumeration it is split into the choices with empty parts skipped, so the empty
    // text of linker_output_format gives an empty list and not one blank choice.
    if (row.type == PropertyClass::IntegerRange) {
      const QStringList range = QString::fromLatin1(row.values).split(QLatin1Char('|'));
      c = new PropertyClass(name, row.type, range.value(0).toInt(), range.value(1).toInt(),
                            QString::fromLatin1(row.page), QString::fromLatin1(row.group),
                            QString::fromUtf8(row.display), description,
                            QString::fromLatin1(row.defaultValue).toInt());
    } else if (row.type == PropertyClass::Enumeration)
      c = new PropertyClass(name, row.type,
                            QString::fromLatin1(row.values).split(QLatin1Char('|'),
                                                                  Qt::SkipEmptyParts),
                            QString::fromLatin1(row.page), QString::fromLatin1(row.group),
                            QString::fromUtf8(row.display), description,
                            QString::fromLatin1(row.defaultValue));
    else
      c = new PropertyClass(name, row.type, QString::fromLatin1(row.page),
                            QString::fromLatin1(row.group), QString::fromUtf8(row.display),
                            description, QString::fromLatin1(row.defaultValue));
    keep(c, row.kinds, row.registered);
  }
  const QString loadTypeList = loadTypes.join(QStringLiteral(", "));
  // Made apart from the table because its choices depend on the file types passed in, which a row
  // of literals cannot hold. It has no build kinds: how a file is loaded does not change what is
  // built.
  keep(
      new PropertyClass(QStringLiteral("external_load_file_type"), PropertyClass::Enumeration,
                        loadTypes, QString::fromLatin1(dbg), QStringLiteral("Loader Options"),
                        QStringLiteral("Load File Type"),
                        QStringLiteral("The file type of the main load file. The options are <b>") +
                            loadTypeList + QStringLiteral("</b>."),
                        QStringLiteral("Detect")),
      {}, true);
  // Four sets of three properties. The first has no number in its name and the others do, so the
  // names run debug_additional_load_file, then the same with 1, 2 and 3, while the displayed
  // titles count from [0] to [3].
  for (int i = 0; i < 4; ++i) {
    const QString suffix = i ? QString::number(i) : QString();
    const QString index = QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
    keep(new PropertyClass(QStringLiteral("debug_additional_load_file") + suffix,
                           PropertyClass::ProjFileName, QString::fromLatin1(dbg),
                           QStringLiteral("Loader Options"),
                           QStringLiteral("Additional Load File") + index,
                           QStringLiteral("An additional file to load."), QString()),
         {}, true);
    keep(new PropertyClass(QStringLiteral("debug_additional_load_file_address") + suffix,
                           PropertyClass::String, QString::fromLatin1(dbg),
                           QStringLiteral("Loader Options"),
                           QStringLiteral("Additional Load File Address") + index,
                           QStringLiteral("The address to load the additional file at."),
                           QString()),
         {}, true);
    keep(new PropertyClass(
             QStringLiteral("debug_additional_load_file_type") + suffix, PropertyClass::Enumeration,
             loadTypes, QString::fromLatin1(dbg), QStringLiteral("Loader Options"),
             QStringLiteral("Additional Load File Type") + index,
             QStringLiteral("The file type of the additional load file. The options are <b>") +
                 loadTypeList + QStringLiteral("</b>."),
             QStringLiteral("Detect")),
         {}, true);
  }
  // These lookups need the loop over the rows to have registered the classes already. A name that
  // is not found is passed over.
  for (const char *name :
       {"linker_memory_map_file", "linker_section_placement_file", "debug_register_definition_file"})
    if (PropertyClass *c = propertyClass(QString::fromLatin1(name)))
      c->setSpecialValue(QStringLiteral("XML (*.xml)"));

  // Further compiler and linker definitions given as XML.
  XMLDocument document;
  // An empty or unparsable text adds no classes and is not reported. The document is local, so
  // whatever a class needs from its element has to be taken while the class is being made.
  const QByteArray xml = compilerPropertyXml.toUtf8();
  if (!xml.isEmpty() && document.parse(xml.constData()) && document.root) {
    for (XMLNode *child = document.root->firstChild; child; child = child->nextSibling) {
      // Nodes that are not elements are passed over, as is an element without a "tool" attribute:
      // without it there is no telling which build kinds the definition belongs to.
      auto *element = dynamic_cast<XMLElement *>(child);
      if (!element)
        continue;
      const char *tool = element->attribute("tool");
      if (!tool)
        continue;
      auto *c = new PropertyClass(element);
      const QString kind = QString::fromUtf8(tool);
      // A compiler definition counts for the C and C++ kinds but not for assembly, so changing it
      // leaves assembled objects up to date.
      if (kind == QLatin1String("compiler")) {
        keep(c, {2, 3}, true);
        // This list and xmlLinkerClasses_ record which classes came from the XML, apart from the
        // built-in ones. They share the pointers that keep has stored and own nothing.
        xmlCompilerClasses_ << c;
      } else if (kind == QLatin1String("linker")) {
        keep(c, {7}, true);
        xmlLinkerClasses_ << c;
      } else {
        // Another tool's property is registered and can be set, but a change of it alone makes no
        // output out of date.
        keep(c, {}, true);
      }
    }
  }
}

// Gives the classes in the order they were made, including those that were not registered. The
// pointers stay owned by buildClasses_; callers must not delete them.
PropertyClassList StandardProjectSystem::ownPropertyClasses() const
{
  PropertyClassList list;
  for (const auto &c : buildClasses_)
    list << c.get();
  return list;
}

// Names are unique in this list. A second class with a name already present is dropped without
// notice and the first stays, so replacing one means removing it first.
void StandardProjectSystem::addTargetPropertyClass(PropertyClass *property)
{
  if (property && !findTargetPropertyClass(property->name()))
    targetPropertyClasses_ << property;
}

// Matches by name and not by pointer, so a different class object with the same name takes the
// held one out. The object itself is not deleted here.
void StandardProjectSystem::removeTargetPropertyClass(PropertyClass *property)
{
  if (!property)
    return;
  for (int i = 0; i < targetPropertyClasses_.size(); ++i)
    if (targetPropertyClasses_[i]->name() == property->name()) {
      targetPropertyClasses_.removeAt(i);
      // Leaving at once is enough since addTargetPropertyClass lets each name in once, and it
      // keeps the loop from going on over a list whose indices have just shifted.
      return;
    }
}

PropertyClass *StandardProjectSystem::findTargetPropertyClass(const QString &name) const
{
  for (PropertyClass *c : targetPropertyClasses_)
    if (c->name() == name)
      return c;
  return nullptr;
}

// Null properties and kinds outside 0 to 10 are ignored, because the kind is used directly as an
// index. Adding the same property twice to a kind changes nothing, as the sets hold each pointer
// once.
void StandardProjectSystem::addBuildKindProperty(PropertyClass *property, int kind)
{
  if (property && kind >= 0 && kind <= 10)
    buildKindProperties_[kind].insert(property);
}

// Looks for the pointer first, which is the cheap and usual case, and compares names only when
// that fails. Runs for the changes newer than an output, so an out-of-range kind answers false
// instead of indexing past the sets.
bool StandardProjectSystem::isBuildKindProperty(ProjectElement *, const QString &,
                                                const PropertyClass *property, int kind) const
{
  if (kind < 0 || kind > 10 || !property)
    return false;
  const auto &set = buildKindProperties_[kind];
  if (set.count(property))
    return true;
  // A toolchain may register a class of the same name later.
  for (const PropertyClass *c : set)
    if (c->name() == property->name())
      return true;
  return false;
}

// The files of the chosen property groups come first and those of linker_additional_files after
// them. linkOrArchive appends them to the link inputs in this order, so a reordering here changes
// the recorded inputs and makes the executables link again.
QStringList StandardProjectSystem::libraryFiles(ProjectElement *node, const QString &configuration)
{
  QStringList files;
  if (!node)
    return files;
  if (PropertyValueGroupFile *groups = propertyGroupsFile(node, configuration))
    files = PropertyGroupFileOperations(*this, groups).libraryFiles(node, configuration);
  // The expanded value is split at semicolons with empty parts skipped: "a.a;;b.a" gives two
  // files. Names may be relative to the project directory; the callers resolve them where they
  // need to look at the disk.
  files += expandedPropertyValue(node, QStringLiteral("linker_additional_files"), configuration)
               .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  return files;
}

// Runs nothing. A compile, link or archive that has no external command set ends up here for its
// main work, so with this body the step consists of its user commands alone.
void StandardProjectSystem::runToolchainStep(ProjectElement *, const QString &, int,
                                             const QString &, const QString &,
                                             const QStringList &, Builder *, int, bool, bool,
                                             bool)
{
}

// ---- Changed properties ---------------------------------------------------------

namespace {

// Decides whether a logged change touches a node in a configuration. The change must sit on the
// node itself or on one of its ancestors, since values are passed down: a change on the project
// applies to its files, a change on one file does not apply to its sibling.
bool changeApplies(const PropertyChange &change, const ProjectElement *node,
                   const QString &configuration)
{
  bool above = false;
  for (const ProjectElement *at = node; at && !above; at = ProjectSystem::parent(at))
    above = change.node == at;
  if (!above)
    return false;
  // A change made for the configuration itself or for "Common" applies directly. The inherited
  // configurations are worked out only if neither matches.
  if (change.configuration == configuration || change.configuration == common())
    return true;
  return ProjectSystem::inheritedConfigurations(node, configuration)
      .contains(change.configuration);
}

} // namespace

// Compares by property name, so a change logged for another class object of the same name still
// counts. A null node or property gives true, as there is nothing that could have changed.
bool StandardProjectSystem::propertyUnchangedSince(ProjectElement *node,
                                                   const PropertyClass *property,
                                                   const QString &configuration,
                                                   const QDateTime &since) const
{
  if (!node || !property)
    return true;
  for (const PropertyChange &change : changeLog()) {
    // The first entry that is not newer than the given time ends the search, which is correct as
    // long as entries are put at the front of the log.
    if (change.time <= since)
      break; // newest first
    if (change.property && change.property->name() == property->name() &&
        changeApplies(change, node, configuration))
      return false;
  }
  return true;
}

// For a property whose value names a file, such as a file of extra compiler options: looks at the
// file's own time, not at edits of the property. An unset property and a file that cannot be found
// both count as unchanged.
bool StandardProjectSystem::fileUnchangedSince(ProjectElement *node, const QString &configuration,
                                               const QDateTime &since,
                                               const QString &propertyName, Builder *builder,
                                               bool quiet)
{
  const QString file = expandedPropertyValue(node, propertyName, configuration);
  if (file.isEmpty())
    return true;
  const qint64 time = buildFileTime(file);
  // The file time is cut down to milliseconds to match QDateTime. A file at 5000999999 ns counts
  // as 5000 ms and so is not newer than an output at 5000 ms, although it may be by less than one
  // millisecond.
  if (time >= 0 && time / 1000000 > since.toMSecsSinceEpoch()) {
    if (!quiet && builder)
      builder->status(file + QStringLiteral(" has been modified."));
    return false;
  }
  return true;
}

// Two checks in turn: the log of property edits, then the option files that the properties name.
// The log is in memory and costs least, so it goes first. The first reason found is reported,
// unless quiet, and ends the check.
bool StandardProjectSystem::propertiesUnchangedSince(ProjectElement *node,
                                                     const QString &configuration,
                                                     const QDateTime &since, int kind,
                                                     Builder *builder, bool quiet)
{
  for (const PropertyChange &change : changeLog()) {
    if (change.time <= since)
      break;
    const PropertyClass *p = change.property;
    if (!p)
      continue;
    // A change of a property group counts for each build kind, because a group can supply values
    // for many properties and the log entry does not say which outputs those reach.
    const bool counts = dynamic_cast<const PropertyValueGroupClass *>(p) ||
                        isBuildKindProperty(node, configuration, p, kind);
    if (counts && changeApplies(change, node, configuration)) {
      if (!quiet && builder)
        builder->note(p->shortDescription() + QStringLiteral(" property has changed."));
      return false;
    }
  }
  // The four option files are looked at whichever compile kind is asked for, so saving the C++
  // options file also makes the C and assembly objects below the same setting out of date.
  if (kind >= 2 && kind <= 4) {
    static const QString names[] = {QStringLiteral("c_additional_options_from_file"),
                                    QStringLiteral("c_only_additional_options_from_file"),
                                    QStringLiteral("cpp_only_additional_options_from_file"),
                                    QStringLiteral("asm_additional_options_from_file")};
    for (const QString &name : names)
      if (!fileUnchangedSince(node, configuration, since, name, builder, quiet))
        return false;
  } else if (kind == 7) {
    return fileUnchangedSince(node, configuration, since,
                              QStringLiteral("linker_additional_options_from_file"), builder,
                              quiet);
  }
  return true;
}

// ---- Dependency files -----------------------------------------------------------

qint64 StandardProjectSystem::fileTime(const QString &path)
{
  // Asks the disk each time, with no caching. Any failure of stat gives -1, be it a missing file
  // or a directory that may not be entered, and callers take a negative time as "does not exist".
  struct stat st;
  char buffer[1024];
  QByteArray spare;
  // The encoded name may lie in the buffer or in the spare array, so both have to live until stat
  // has returned.
  if (::stat(StepStateFile::encodedPath(path, buffer, sizeof buffer, spare), &st) != 0)
    return -1;
  // Seconds and nanoseconds go into one 64-bit number: 2 s and 5 ns become 2000000005. The cast
  // comes before the multiplication so that it is done in 64 bits.
  return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The modification time out of the cached stamp. Unlike fileTime, it can answer from memory while
// file times are being cached, so a file that a command has just written needs noteFilesChanged
// before it is asked for again.
qint64 StandardProjectSystem::buildFileTime(const QString &path)
{
  return buildFileStamp(path).modified;
}

// The path to a file's stamp during a build: the in-memory table, then a stamp that the step
// states took ahead, then the disk. With caching off, the disk is asked on each call.
StepStateFile::Stamp StandardProjectSystem::buildFileStamp(const QString &path)
{
  if (!cachingFileTimes)
    return StepStateFile::stampOf(path);
  // The epoch tells whether the remembered stamps still hold. A change of it empties the whole
  // table at the next question, which saves going through the tables at the moment files change.
  if (fileTimesSeen_ != fileTimesEpoch) {
    fileTimes_.clear();
    fileTimesSeen_ = fileTimesEpoch;
  }
  return remembered(fileTimes_, path, [&] {
    StepStateFile::Stamp stamp;
    if (stepStates_) {
      // The step states are told the current files generation before they are asked, since they
      // have no other way here to learn that files were changed since their stamps were taken.
      stepStates_->setFilesGeneration(filesGeneration());
      if (stepStates_->takeStampTakenAhead(path, stamp))
        return stamp;
    }
    return StepStateFile::stampOf(path);
  });
}

// Puts the input's stamp into the table before compiledFileUpToDate asks for it, if the step
// states hold one for a prerequisite of this object's dependency file. Doing nothing is always
// allowed: the stamp is then found by buildFileStamp in the usual way.
void StandardProjectSystem::primeInputStamp(const QString &absoluteOutput, const QString &input)
{
  if (!stepStates_ || !cachingFileTimes || absoluteOutput.isEmpty())
    return;
  // The same emptying as in buildFileStamp, needed before the insert. Without it the stamp would
  // go into an old table and be thrown out by the very next question.
  if (fileTimesSeen_ != fileTimesEpoch) {
    fileTimes_.clear();
    fileTimesSeen_ = fileTimesEpoch;
  }
  // A stamp already in the table stays, so one file has one answer during an epoch.
  if (fileTimes_.contains(input))
    return;
  stepStates_->setFilesGeneration(filesGeneration());
  StepStateFile::Stamp stamp;
  if (stepStates_->takePrerequisiteStamp(dependencyFilePath(absoluteOutput), input, stamp))
    fileTimes_.insert(input, stamp);
}

// Whether QDir::cleanPath would give the path back as it is: absolute, with
// no empty, "." or ".." part and no slash at its end.  (Each output of a
// build is cleaned before it is looked at; most are clean already.)
bool StandardProjectSystem::isCleanAbsolutePath(const QString &path)
{
  // A false answer costs a call of cleanPath and nothing more, so doubtful paths are refused. "/"
  // itself is too short and is refused too.
  const qsizetype n = path.size();
  if (n < 2 || path.front() != QLatin1Char('/') || path.back() == QLatin1Char('/'))
    return false;
  const QChar *c = path.constData();
  for (qsizetype i = 0; i < n; ++i) {
    if (c[i] == QLatin1Char('\\'))
      return false; // cleanPath leaves it, but be plain about what is taken as is
    if (c[i] != QLatin1Char('/'))
      continue;
    // A part starts after this slash: not empty, not "." or "..".
    if (i + 1 < n && c[i + 1] == QLatin1Char('/'))
      return false;
    // The dots have to be the whole part to matter: "/a/.b" and "/a/..b" are clean, while "/a/."
    // and "/a/../b" are not. The length tests come before each look ahead, as the path may end
    // right after a dot.
    if (i + 1 < n && c[i + 1] == QLatin1Char('.')) {
      const bool endsAfterOne = i + 2 == n || c[i + 2] == QLatin1Char('/');
      const bool endsAfterTwo =
          i + 2 < n && c[i + 2] == QLatin1Char('.') && (i + 3 == n || c[i + 3] == QLatin1Char('/'));
      if (endsAfterOne || endsAfterTwo)
        return false;
    }
  }
  return true;
}

// Swaps the extension for ".d": "/o/a.o" gives "/o/a.d". The compiler must be told to write its
// dependencies to this same name, which external commands get as $(DependencyPath).
QString StandardProjectSystem::dependencyFilePath(const QString &objectFile)
{
  const int slash = objectFile.lastIndexOf(QLatin1Char('/'));
  const int dot = objectFile.lastIndexOf(QLatin1Char('.'));
  // The dot has to lie in the file name and not at its start. "/o.x/a" has its dot before the last
  // slash and gives "/o.x/a.d"; "/o/.a" keeps its name and gives "/o/.a.d".
  const QString stem = dot > slash + 1 ? objectFile.left(dot) : objectFile;
  return stem + QStringLiteral(".d");
}

void StandardProjectSystem::readDependencyEntry(const QString &projectDirectory, QStringList &list,
                                                const QString &entry)
{
  QString name = entry;
  name.replace(QStringLiteral("$$"), QStringLiteral("$"));
  name.replace(QStringLiteral("\\ "), QStringLiteral(" "));
  name.replace(QStringLiteral("\\#"), QStringLiteral("#"));
  if (name.isEmpty())
    return;
  list << inDirectory(projectDirectory, name);
}

namespace {

// The prerequisites of one line as readDependencyEntry and the rule below
// take them, for a line of plain ASCII (the usual case): on the bytes, without
// making a QString of every piece.
void readAsciiDependencyLine(const QString &projectDirectory, QStringList &list, const char *line,
                             qsizetype length)
{
  const char *rest = line;
  const char *end = line + length;
  // A line that starts without a blank is a rule, and its prerequisites begin after the first
  // colon that a blank follows. Asking for the blank keeps a colon inside a name from ending the
  // target. A line starting with a blank goes on with the rule before it and is taken whole.
  if (length > 0 && line[0] != ' ' && line[0] != '\t') {
    const char *colon = nullptr;
    for (const char *at = line; at + 1 < end; ++at)
      if (at[0] == ':' && at[1] == ' ') {
        colon = at;
        break;
      }
    if (!colon)
      return; // an empty rule ("header.h:") or no rule at all
    rest = colon + 2;
  }
  // The backslash at the end says that the rule goes on in the next line. It is no part of a name,
  // and has to go before the trimming, which then takes off the blank in front of it.
  if (end > rest && end[-1] == '\\')
    --end;
  // QString::trimmed on ASCII.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (rest < end && space(*rest))
    ++rest;
  while (end > rest && space(end[-1]))
    --end;
  auto entry = [&](const char *from, const char *to) {
    // "$$" a dollar, "\\ " a blank and "\\#" a hash: readDependencyEntry's
    // replacements, which can neither make nor break one another, in one
    // pass; a relative name in the project directory.
    const bool relative = *from != '/' && *from != ':' && !projectDirectory.isEmpty();
    const qsizetype base = relative ? projectDirectory.size() + 1 : 0;
    QString name(base + (to - from), Qt::Uninitialized);
    QChar *out = name.data();
    if (relative) {
      std::copy(projectDirectory.cbegin(), projectDirectory.cend(), out);
      out[base - 1] = QLatin1Char('/');
    }
    out += base;
    for (const char *at = from; at < to; ++at) {
      // Steps over the first character of an escaped pair so that the second is written as it is.
      // The pair is consumed together, so "$$$$" gives "$$".
      if (at + 1 < to && ((at[0] == '$' && at[1] == '$') ||
                          (at[0] == '\\' && (at[1] == ' ' || at[1] == '#'))))
        ++at;
      *out++ = QLatin1Char(*at);
    }
    name.truncate(out - name.constData());
    if (name.size() > base)
      list << name;
  };
  // Entries end at blanks that no backslash escapes.
  const char *start = rest;
  for (const char *at = rest; at < end; ++at) {
    if (*at != ' ' && *at != '\t')
      continue;
    if (at > rest && at[-1] == '\\')
      continue;
    // Two blanks in a row leave at equal to start, so no empty entry is made. This also keeps the
    // entry lambda from being called with nothing to read, as it looks at the first character
    // unchecked.
    if (at > start)
      entry(start, at);
    start = at + 1;
  }
  // The last name has no blank after it, the trimming having taken that off, and so is added after
  // the loop.
  if (start < end)
    entry(start, end);
}

} // namespace

// Reads text line by line, each line standing alone, so a piece of a dependency file gives the
// same names as it would within the whole. readDependencyFile depends on this to parse and
// remember single lines. A last line without a newline is read too.
QStringList StandardProjectSystem::parseDependencyText(const QString &projectDirectory,
                                                       const QByteArray &text)
{
  QStringList list;
  const char *data = text.constData();
  const qsizetype size = text.size();
  for (qsizetype from = 0; from < size;) {
    qsizetype to = text.indexOf('\n', from);
    if (to < 0)
      to = size;
    const qsizetype length = to - from;
    const char *line = data + from;
    from = to + 1;
    if (length == 0)
      continue;
    bool ascii = true;
    // One byte of 0x80 or above sends the line down the slower path, because it then has to be
    // decoded as UTF-8 before names can be cut from it.
    for (qsizetype i = 0; i < length && ascii; ++i)
      ascii = uchar(line[i]) < 0x80;
    if (ascii) {
      // A carriage return before the newline is left out of the length. The length is at least 1
      // here, so looking at the last byte is allowed.
      readAsciiDependencyLine(projectDirectory, list, line,
                              length - (line[length - 1] == '\r' ? 1 : 0));
      continue;
    }
    // Other text as it is decoded, with QString's idea of blanks.
    QString all = QString::fromUtf8(line, length);
    if (all.endsWith(QLatin1Char('\r')))
      all.chop(1);
    QString rest;
    if (all.startsWith(QLatin1Char(' ')) || all.startsWith(QLatin1Char('\t'))) {
      rest = all;
    } else {
      // From here on the steps are those of readAsciiDependencyLine, done on the decoded text. The
      // two have to agree, or a header would be named differently depending on whether its line
      // holds an accented letter.
      const int colon = int(all.indexOf(QStringLiteral(": ")));
      if (colon < 0)
        continue;
      rest = all.mid(colon + 2);
    }
    if (rest.endsWith(QLatin1Char('\\')))
      rest.chop(1);
    rest = rest.trimmed();
    int start = 0;
    for (int i = 0; i < rest.size(); ++i) {
      if (rest[i] != QLatin1Char(' ') && rest[i] != QLatin1Char('\t'))
        continue;
      if (i > 0 && rest[i - 1] == QLatin1Char('\\'))
        continue;
      if (i > start)
        readDependencyEntry(projectDirectory, list, rest.mid(start, i - start));
      start = i + 1;
    }
    if (start < rest.size())
      readDependencyEntry(projectDirectory, list, rest.mid(start));
  }
  return list;
}

// The names in the dependency file that belongs to an output, made absolute with the project
// directory. An empty list means there is nothing to go by: compiledFileUpToDate then checks the
// source file in its place.
QStringList StandardProjectSystem::readDependencyFile(const QString &projectDirectory,
                                                      const QString &,
                                                      const QString &absoluteOutput)
{
  QByteArray text;
  if (!fileBesideOutput(absoluteOutput, StepStateFile::Dependencies, text))
    return QStringList();
  // A file with a NUL byte in it is no make rule.
  if (text.isEmpty() || text.contains('\0'))
    return QStringList();
  // Each line is read on its own.  The lines that go on a rule (starting
  // with a blank) name the same headers in many files of a project, as
  // the compiler wraps them: each such text is read once per build.
  const char *data = text.constData();
  const qsizetype size = text.size();
  qsizetype from = text.indexOf('\n');
  // With a single line there is nothing to remember, so the text is parsed directly.
  if (from < 0 || from + 1 >= size)
    return parseDependencyText(projectDirectory, text);
  QStringList list = parseDependencyText(projectDirectory, QByteArray::fromRawData(data, from));
  // The table is kept per project directory because the remembered names are already resolved
  // against it: the same line " inc/a.h" stands for different files in two projects.
  QHash<QByteArray, QStringList> &known = dependencyLines_[projectDirectory];
  for (++from; from < size;) {
    qsizetype to = text.indexOf('\n', from);
    if (to < 0)
      to = size;
    // A view into the text, made without copying. It may be used for lookups and parsing but must
    // not be stored.
    const QByteArray line = QByteArray::fromRawData(data + from, to - from);
    from = to + 1;
    if (line.isEmpty())
      continue;
    // A further rule in the file names its own target, so its text is unlikely to come again and
    // it is parsed without being remembered.
    if (line[0] != ' ' && line[0] != '\t') {
      list += parseDependencyText(projectDirectory, line);
      continue;
    }
    auto at = known.constFind(line);
    // The key is built as a real copy of the line. Storing the view itself would leave the table
    // pointing into text, which is gone when this method returns.
    if (at == known.cend())
      at = known.insert(QByteArray(line.constData(), line.size()), parseDependencyText(projectDirectory, line));
    list += *at;
  }
  return list;
}

// Reads the step record or the dependency file of an output straight from the disk. The bytes are
// emptied first, so after a false answer there is nothing left over from an earlier use. False
// means that the file could not be opened.
bool StandardProjectSystem::readBesideOutput(const QString &absoluteOutput, StepStateFile::Part part,
                                             QByteArray &bytes)
{
  bytes.clear();
  const QString path = part == StepStateFile::Record ? stepRecordFile(absoluteOutput)
                                                     : dependencyFilePath(absoluteOutput);
  // One open and plain reads: this runs for every step of a build that
  // keeps no state.
  char name[1024];
  QByteArray spare;
  const int fd = ::open(StepStateFile::encodedPath(path, name, sizeof name, spare), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  // Read as much as there is (a huge dependency file only up to the limit).
  const qint64 limit = part == StepStateFile::Record ? std::numeric_limits<qint64>::max()
                                                     : maximumDependencyFileSize;
  char buffer[16384];
  for (;;) {
    const qint64 room = limit - bytes.size();
    if (room <= 0)
      break;
    const size_t asked = size_t(std::min<qint64>(room, sizeof buffer));
    const ssize_t got = ::read(fd, buffer, asked);
    // A signal that interrupts the read is no end of the file, so the read is tried again.
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    bytes.append(buffer, qsizetype(got));
    // A regular file reads short only at its end: no read to find that out.
    if (size_t(got) < asked)
      break;
  }
  ::close(fd);
  return true;
}

// The way to a file beside an output that spares the disk when step states are kept. lookUpNow
// either supplies the bytes, or leaves the stamp of the file as it is now; a stamp that does not
// exist answers false without trying to open anything.
bool StandardProjectSystem::fileBesideOutput(const QString &absoluteOutput, StepStateFile::Part part,
                                             QByteArray &bytes)
{
  if (!stepStates_)
    return readBesideOutput(absoluteOutput, part, bytes);
  const QString path = part == StepStateFile::Record ? stepRecordFile(absoluteOutput)
                                                     : dependencyFilePath(absoluteOutput);
  stepStates_->setFilesGeneration(filesGeneration());
  StepStateFile::Stamp stamp;
  bytes.clear();
  if (stepStates_->lookUpNow(path, stamp, bytes))
    return true;
  if (!stamp.exists())
    return false;
  if (!readBesideOutput(absoluteOutput, part, bytes))
    return false;
  // Remembered under the stamp that was taken before the read, so the bytes are at least as new as
  // the stamp they are filed with.
  stepStates_->remember(path, stamp, bytes);
  return true;
}

// Turning it on twice keeps the states already gathered. Turning it off drops them without
// writing, so saveStepStates has to be called first if they are wanted in the next run.
void StandardProjectSystem::keepStepStates(bool on)
{
  if (on && !stepStates_)
    stepStates_ = std::make_unique<StepStateFile>();
  else if (!on)
    stepStates_.reset();
}

// With no states kept there is nothing to write, which counts as success.
bool StandardProjectSystem::saveStepStates()
{
  if (!stepStates_)
    return true;
  return stepStates_->save();
}

// True if each listed file exists and is not newer than the output. An empty list gives true. The
// first file that fails decides, and is named in a message unless quiet. The skipped name is
// compared as text before any resolving, so it has to be written just as it is in the list.
bool StandardProjectSystem::dependenciesAreOlder(const QString &projectDirectory,
                                                 const QString &outputFile, qint64 outputTime,
                                                 const QStringList &dependencies,
                                                 Builder *builder, bool quiet, const QString *skipped)
{
  const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
  // Times of files outside the solution last for one build generation, longer than those of
  // buildFileTime, which are emptied when the build itself changes files. System headers turn up
  // in nearly all objects, so this saves many looks at the disk.
  if (outsideFileTimesGeneration_ != buildGeneration) {
    outsideFileTimes_.clear();
    outsideFileTimesGeneration_ = buildGeneration;
  }
  const QString solutionDir = solutionDirectory();
  // Without a solution directory the project directory takes its place, so that the test below has
  // something to compare with.
  const QString &solutionBase = solutionDir.isEmpty() ? projectDirectory : solutionDir;
  // Whether path lies below the directory (starts with it and a slash).
  auto below = [](const QString &path, const QString &directory) {
    // The slash is tested as well as the start of the text, since "/p/app2/x.h" starts with
    // "/p/app" but does not lie in it. Testing the single character first rejects most paths
    // cheaply.
    return path.size() > directory.size() && path.at(directory.size()) == QLatin1Char('/') &&
           path.startsWith(directory);
  };
  for (const QString &dependency : dependencies) {
    if (skipped && dependency == *skipped)
      continue;
    const QString path = inDirectory(projectDirectory, dependency);
    // Files of the solution may be written by the build itself; the others
    // are looked at once per build.
    const bool outside = !projectDirectory.isEmpty() && !below(path, projectDirectory) &&
                         !below(path, solutionBase) && QDir::isAbsolutePath(path);
    qint64 t;
    // A missing outside file is remembered too, as a negative time, so it is not looked for again
    // during this build.
    if (outside) {
      auto at = outsideFileTimes_.constFind(path);
      if (at != outsideFileTimes_.constEnd()) {
        t = *at;
      } else {
        t = fileTime(path);
        outsideFileTimes_.insert(path, t);
      }
    } else {
      t = buildFileTime(path);
    }
    // A prerequisite that is gone makes the output out of date instead of failing the build: it
    // may be a header that was renamed, and compiling again writes a new list without it.
    if (t < 0) {
      if (!quiet && builder)
        builder->status(dependency + QStringLiteral(" does not exist."));
      return false;
    }
    // More than one second ahead of the clock is reported. The message decides nothing; whether
    // the output is out of date is settled by the comparison that follows.
    if (t > now + 1000000000 && !quiet && builder)
      builder->status(QStringLiteral("clock skew detected on ") + dependency +
                      QLatin1Char('.'));
    // Equal times count as up to date, so an output written in the same clock tick as its input is
    // not built again and again.
    if (t > outputTime) {
      if (!quiet && builder)
        builder->status(dependency + QStringLiteral(" (") + messageTime(t) +
                        QStringLiteral(") is newer than ") + outputFile + QStringLiteral(" (") +
                        messageTime(outputTime) + QStringLiteral(")."));
      return false;
    }
  }
  return true;
}

// Reads one option per line, trimmed, and appends to the list without emptying it. The file is
// read whole before the first option is added, so after a false answer the list is as it was.
bool ProjectSystem::loadOptionsFile(const QString &path, QStringList &options)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray all = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return false;
  bool inComment = false;
  for (QString line : QString::fromUtf8(all).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    const QString text = line.trimmed();
    // Inside a block comment lines are dropped up to and including the one that holds the closing
    // mark; an option written after the mark on that line is dropped with it.
    if (inComment) {
      if (text.contains(QStringLiteral("*/")))
        inComment = false;
      continue;
    }
    // Comment marks count at the start of a line. "-DA=1 // note" is therefore kept whole as an
    // option, note included.
    if (text.isEmpty() || text.startsWith(QStringLiteral("//")) ||
        text.startsWith(QLatin1Char('#')))
      continue;
    if (text.startsWith(QStringLiteral("/*"))) {
      inComment = !text.mid(2).contains(QStringLiteral("*/"));
      continue;
    }
    options << text;
  }
  return true;
}

// ---- Up-to-date checks ----------------------------------------------------------

qint64 StandardProjectSystem::outputTimeOf(const QString &directory, const QString &fileName,
                                           QString &absolutePath, Builder *builder, bool quiet)
{
  const QString full = fileName.isEmpty() || isRelativeName(fileName)
                           ? QString(directory % QLatin1Char('/') % fileName)
                           : fileName;
  // The clean form matters as this path is the key of the time and dependency tables:
  // "/p/out/../a.o" and "/p/a.o" would otherwise be two entries for one file.
  absolutePath = isCleanAbsolutePath(full) ? full : QDir::cleanPath(full);
  const qint64 time = buildFileTime(absolutePath);
  if (time < 0 && !quiet && builder)
    builder->status(fileName + QStringLiteral(" does not exist."));
  return time;
}

// The check for links, archives, staged and combined files. The order is from cheap to dear: the
// output itself, its dependencies, then the property log and option files. A result of 1 means the
// build is forced or something below was built, which settles it without looking further.
bool StandardProjectSystem::outputUpToDate(ProjectElement *node, const QString &configuration,
                                           int kind, const QString &outputFile,
                                           const QStringList &dependencies, int result,
                                           Builder *builder, bool quiet, QString &absoluteOutput)
{
  const QString directory = projectDirectory(projectOf(node));
  const qint64 outputTime = outputTimeOf(directory, outputFile, absoluteOutput, builder, quiet);
  if (outputTime < 0 || result == 1)
    return false;
  if (!dependenciesAreOlder(directory, outputFile, outputTime, dependencies, builder, quiet))
    return false;
  // The nanosecond time is cut to milliseconds for the comparison with the log. An edit in the
  // same millisecond as the output does not count as newer.
  return propertiesUnchangedSince(node, configuration,
                                  QDateTime::fromMSecsSinceEpoch(outputTime / 1000000, Qt::UTC), kind,
                                  builder, quiet);
}

// The check for compiled files, which adds the headers from the compiler's dependency file. The
// list is cached for as long as the object stays up to date and removed on every way out that
// answers false, because compiling writes the dependency file anew.
bool StandardProjectSystem::compiledFileUpToDate(ProjectElement *node,
                                                 const QString &configuration, int kind,
                                                 const QString &outputFile,
                                                 const QString &inputFile, int result,
                                                 Builder *builder, bool quiet,
                                                 QString &absoluteOutput)
{
  const QString directory = projectDirectory(projectOf(node));
  const qint64 outputTime = outputTimeOf(directory, outputFile, absoluteOutput, builder, quiet);
  if (outputTime < 0 || result == 1) {
    dependencyCache_.remove(absoluteOutput);
    return false;
  }
  const QString input = inDirectory(directory, inputFile);
  // Has to come before the first question about the input's time, or the stamp would already have
  // been fetched from the disk.
  primeInputStamp(absoluteOutput, input);
  // The source file is checked alone before the dependency file is read: if it is newer, the
  // object has to be compiled anyway and the reading is saved.
  if (!dependenciesAreOlder(directory, outputFile, outputTime, {inputFile}, builder, quiet)) {
    dependencyCache_.remove(absoluteOutput);
    return false;
  }
  QStringList list = dependencyCache_.value(absoluteOutput);
  if (list.isEmpty())
    list = readDependencyFile(directory, inputFile, absoluteOutput);
  // With no dependency list, as when the compiler wrote none, the node's own file is all that can
  // be checked. Edits to headers then go unnoticed by this object.
  if (list.isEmpty())
    list << absoluteFilePath(node, configuration);
  // The input itself, the first prerequisite of the rule, is known to be
  // older already.
  if (dependenciesAreOlder(directory, outputFile, outputTime, list, builder, quiet, &input) &&
      propertiesUnchangedSince(node, configuration,
                               QDateTime::fromMSecsSinceEpoch(outputTime / 1000000, Qt::UTC), kind,
                               builder, quiet)) {
    // Kept for buildDependencies and for the next check of the same object, which can then do
    // without the dependency file.
    dependencyCache_.insert(absoluteOutput, list);
    return true;
  }
  dependencyCache_.remove(absoluteOutput);
  return false;
}

// ---- Records of what a step ran -------------------------------------------------

namespace {

// The builder a step's commands are planned on: it runs and writes nothing
// and keeps each command's directory and words, and the errors reported.
class StepRecordCollector : public Builder
{
public:
  // showsOnly makes writesFiles answer false for this builder, so code that plans a step on it
  // leaves the unity and objects files on the disk alone.
  StepRecordCollector()
  {
    runsEveryCommand = true;
    showsOnly = true;
  }
  // Adds one line to the text: the directory, a NUL before each word, and a newline. The words
  // stay apart, so {"a b"} and {"a", "b"} give different records. The output file is not written
  // down.
  void runCommand(const QString &workingDirectory, const QStringList &arguments,
                  const QString &) override
  {
    // Words between NUL characters, which no word holds.  Kept as text and
    // encoded once, when the step's planning is done.
    const qsizetype from = text.size();
    // The size is the exact number of characters: for "/p" with {"cc", "-c"} it is 2 + 2 + 1 + 4 =
    // 9, which is the directory, two NULs, the newline and the words. The writing below goes
    // through a plain pointer, so this sum has to match it.
    qsizetype size = from + workingDirectory.size() + arguments.size() + 1;
    for (const QString &word : arguments)
      size += word.size();
    // Doubles the room so that a step of many commands does not copy its text for each one.
    if (size > text.capacity())
      text.reserve(std::max(size, 2 * text.capacity()));
    // Written in place: one resize, then the characters.
    text.resize(size);
    // The pointer is taken after the resize, which may have moved the text.
    QChar *out = text.data() + from;
    out = std::copy(workingDirectory.cbegin(), workingDirectory.cend(), out);
    for (const QString &word : arguments) {
      *out++ = QChar(0);
      out = std::copy(word.cbegin(), word.cend(), out);
    }
    *out = QLatin1Char('\n');
  }
  void startCommand(const QString &workingDirectory, const QStringList &arguments,
                    const QString &outputFile) override
  {
    // A command meant to run in the background is recorded just like one that is waited for, so
    // the number of parallel jobs does not change a record.
    runCommand(workingDirectory, arguments, outputFile);
  }
  // Nothing was started, so there is nothing to wait for.
  bool poll() override { return true; }
  void error(const QString &message) override
  {
    // An error becomes a line of the record with no NUL in it, which is how linkerScriptCommand
    // tells it from a command.
    text += QLatin1String("error ") + message + QLatin1Char('\n');
  }
  // Planning must leave the real records alone, so this and the method after it do nothing.
  void dropStepRecord(const QString &) override {}
  void storeStepRecord(const QString &, const QByteArray &) override {}
  QString text;
};

} // namespace

// Names the hidden file that holds an output's commands, next to the output: "/o/a.o" gives
// "/o/.a.o.cmd". The full name is kept, extension included, so that "a.o" and "a.elf" in one
// directory have records of their own.
QString StandardProjectSystem::stepRecordFile(const QString &absoluteOutput)
{
  if (absoluteOutput.isEmpty())
    return QString();
  const qsizetype slash = absoluteOutput.lastIndexOf(QLatin1Char('/'));
  const QStringView whole(absoluteOutput);
  QString file;
  // The five extra characters are the leading dot and ".cmd".
  file.reserve(absoluteOutput.size() + 5);
  file += whole.left(slash + 1);
  file += QLatin1Char('.');
  file += whole.mid(slash + 1);
  file += QLatin1String(".cmd");
  return file;
}

namespace {

// A 128-bit digest of the texts that name a step, in two lanes that mix
// each 8-byte word differently: no text is built for the thousands of
// steps of a build.
class StepKeyDigest
{
public:
  // Takes the text in words of 8 bytes and then mixes in one closing word for what remains. The
  // bytes are copied into the word instead of being read through a cast, since the text may not be
  // aligned for that.
  void add(const void *data, size_t size)
  {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (; size >= 8; p += 8, size -= 8) {
      quint64 word;
      std::memcpy(&word, p, 8);
      mix(word);
    }
    quint64 last = 0;
    std::memcpy(&last, p, size);
    // The length ends each text, so that no two lists of texts run together.
    mix(last ^ (quint64(size + 1) << 56));
  }
  void add(const QString &text) { add(text.constData(), size_t(text.size()) * sizeof(QChar)); }
  void add(quint64 number) { mix(number); }
  QByteArray bytes() const
  {
    // The lanes are copied as they lie in memory, so the 16 bytes depend on the machine's byte
    // order.
    QByteArray out(16, Qt::Uninitialized);
    std::memcpy(out.data(), &a_, 8);
    std::memcpy(out.data() + 8, &b_, 8);
    return out;
  }

private:
  // Each step works on the state left by the one before, so the same words in another order give
  // another digest. Lane a combines by exclusive or and shifts, lane b by addition and rotation.
  void mix(quint64 word)
  {
    a_ ^= word;
    a_ *= 0xff51afd7ed558ccdULL;
    a_ ^= a_ >> 33;
    b_ += word ^ 0x9e3779b97f4a7c15ULL;
    b_ *= 0xc4ceb9fe1a85ec53ULL;
    b_ = (b_ << 29) | (b_ >> 35);
  }
  quint64 a_ = 0x243f6a8885a308d3ULL, b_ = 0x13198a2e03707344ULL;
};

} // namespace

// Names a step by what its planning depends on, so that a record planned before can be found
// again. Something that changes a step's commands but is missing here has to be caught by other
// means, or an old record would be reused. The key is empty when no planned commands are kept.
QByteArray StandardProjectSystem::plannedStepKey(const char *step, ProjectElement *node,
                                                 const QString &configuration, int kind, int flags,
                                                 const Builder *builder, const QString &absoluteOutput,
                                                 const QString &outputFile, const QStringList &inputs)
{
  if (!plannedCommands_)
    return QByteArray();
  StepKeyDigest digest;
  digest.add(step, std::strlen(step));
  // Kind and flags share a word, kind in the upper half: kind 7 with flags 5 gives 0x700000005.
  // The casts to unsigned keep a negative value from spreading into the other half.
  digest.add(quint64(uint(kind)) << 32 | uint(flags));
  digest.add(quint64(builder ? uint(builder->buildFlags) : 0));
  digest.add(configuration);
  digest.add(absoluteOutput);
  digest.add(outputFile);
  // The number of inputs goes in before them, which marks where the inputs end and the node names
  // begin.
  digest.add(quint64(inputs.size()));
  for (const QString &input : inputs)
    digest.add(input);
  // Where the node sits: two nodes may name the same files with properties
  // of their own.
  for (const XMLNode *at = node; at; at = at->parent) {
    const auto *element = dynamic_cast<const ProjectElement *>(at);
    if (!element)
      break;
    digest.add(nodeName(const_cast<ProjectElement *>(element)));
  }
  return digest.bytes();
}

// Runs the commands on a collector to get the text of what the step would run. The same function
// is later called with the real builder, so it must behave alike on both: whatever it changes
// outside the builder has to be guarded by writesFiles.
QByteArray StandardProjectSystem::plannedStepRecord(Builder *builder, const QByteArray &key,
                                                    const std::function<void(Builder *)> &commands)
{
  PlannedCommands *kept = plannedCommands_;
  // A record planned earlier is returned without running the function at all. An empty key stands
  // for a step that cannot be named and is planned afresh.
  if (kept && kept->reuse && !key.isEmpty()) {
    const auto found = kept->records.constFind(key);
    if (found != kept->records.constEnd()) {
      ++kept->reused;
      return *found;
    }
  }
  StepRecordCollector collector;
  collector.buildFlags = builder ? builder->buildFlags : 0;
  // Planning goes through the normal build code, which may raise these flags. They are saved and
  // put back, so that planning a step that is in fact up to date cannot stop the build.
  const bool failed = buildFailed;
  const bool stopped = terminateRequested;
  const bool planning = planningCommands_;
  planningCommands_ = true;
  // (A step planned within another's planning is watched with it.)
  const bool watching = kept && kept->watch && !planning;
  if (watching)
    kept->watch(true);
  commands(&collector);
  if (watching)
    kept->watch(false);
  // Put back to the earlier value and not to false, as this may be a planning within another one.
  planningCommands_ = planning;
  QByteArray record = collector.text.toUtf8();
  // An error of the planning itself comes again, reported, when the step
  // runs.
  const bool planningFailed = (buildFailed && !failed) || (terminateRequested && !stopped);
  // The extra line makes the record differ from that of a planning that went through, so the
  // output is not taken as built by these commands.
  if (buildFailed && !failed)
    record += "failed\n";
  buildFailed = failed;
  terminateRequested = stopped;
  // A record from a failed planning is returned but not kept, so that the next build plans the
  // step again and gets its errors again.
  if (kept && !key.isEmpty() && !planningFailed) {
    kept->records.insert(key, record);
    kept->changed = true;
    ++kept->planned;
  }
  return record;
}

// The line of a step record that runs linkgen (the generated linker
// script's command), empty when the step runs none.  A record's lines are
// the working directory and the words, each word after a NUL.
QByteArray StandardProjectSystem::linkerScriptCommand(const QByteArray &record)
{
  qsizetype from = 0;
  while (from < record.size()) {
    qsizetype end = record.indexOf('\n', from);
    if (end < 0)
      end = record.size();
    const qsizetype first = record.indexOf('\0', from);
    // A line whose first NUL lies beyond its end has no words, as with an error line, and is
    // passed over.
    if (first >= 0 && first < end) {
      qsizetype second = record.indexOf('\0', first + 1);
      // A command of one word has no second NUL of its own; the end of the line then closes the
      // program name, so that the search does not run into the next line.
      if (second < 0 || second > end)
        second = end;
      const QByteArrayView program(record.constData() + first + 1, second - first - 1);
      // The path is compared by its end, so the toolchain may be installed anywhere. The whole
      // line is returned, arguments and directory included, because linkOrArchive compares it with
      // the stored one.
      if (program.endsWith("/bin/linkgen"))
        return record.mid(from, end - from);
    }
    from = end + 1;
  }
  return QByteArray();
}

// Compares the planned record with the stored one byte for byte, which catches changes that leave
// file times alone, such as another compiler option in the solution file. A missing record counts
// as changed, so an output without one is built once more and then has it.
bool StandardProjectSystem::stepRecordUnchanged(const QString &absoluteOutput, const QByteArray &record,
                                                const QString &outputFile, Builder *builder,
                                                bool quiet)
{
  QByteArray stored;
  const bool exists = fileBesideOutput(absoluteOutput, StepStateFile::Record, stored);
  const bool same = exists && stored == record;
  if (!same && !quiet && builder)
    builder->status(exists ? QLatin1Char('\'') + outputFile +
                                 QStringLiteral("' was built by other commands.")
                           : QStringLiteral("No record of the commands that built '") +
                                 outputFile + QStringLiteral("'."));
  return same;
}

// To be asked before the build writes a file itself instead of through a command. It is false
// while a step is being planned and when the builder only shows its commands; a null builder does
// not stop the writing.
bool StandardProjectSystem::writesFiles(const Builder *builder) const
{
  return !planningCommands_ && !(builder && builder->showsOnly);
}

// ---- The per-node build ---------------------------------------------------------

bool StandardProjectSystem::runUserCommand(ProjectElement *node, const QString &configuration,
                                           const QString &title, const QString &commandProperty,
                                           const QString &directoryProperty,
                                           const MacroMap &macros, Builder *builder)
{
  PropertyClass *command = propertyClass(commandProperty);
  // Most nodes have none: no macros are made for an empty command.
  if (!command || propertyValue(node, command, configuration).isEmpty())
    return false;
  const QString text = expandedPropertyValueWith(node, command, configuration, macros);
  const QStringList arguments = splitCommandLine(text);
  // A value can be set and still come to nothing, for instance when it is a macro that expands to
  // an empty text.
  if (arguments.isEmpty())
    return false;
  builder->beginGroup(node, title, configuration, 0);
  builder->runCommand(expandedPropertyValue(node, directoryProperty, configuration), arguments,
                      QString());
  builder->endGroup(node, configuration);
  return true;
}

// Builds a node after its children and returns 1 if something was built or, with NoBuildFlag,
// needs to be. The parent takes a child's 1 as its own starting result, so one compiled file makes
// its project link. 0 stands for up to date, nothing to do and failure alike; buildFailed tells
// the last apart.
int StandardProjectSystem::buildNode(ProjectElement *node, const QString &configuration,
                                     Builder *builder, Idler *idler, int flags)
{
  if (!node || isConfiguration(node) || !builder)
    return 0;
  if (idler)
    idler->idle();
  // From here on a result of 1 means "build without asking": the up-to-date checks answer false as
  // soon as they see it.
  int result = (flags & ForceFlag) ||
                       propertyValue(node, build_always_rebuild, configuration) == QLatin1String("Yes")
                   ? 1
                   : 0;
  // With this flag the children are steps of their own and are not visited below, so their outcome
  // is asked for instead.
  if ((flags & ChildrenHaveStepsFlag) && childStepsBuilt(node, configuration))
    result = 1;
  builder->beginNode(node, configuration);
  bool unity = false;
  if (isFolder(node) && !(flags & UnityBuildsOffFlag) &&
      !propertyValue(node, QStringLiteral("unity_build_file_name"), configuration).isEmpty()) {
    // The unity folder sees to its files itself: the excluded ones are built one by one and the
    // included ones through the generated file. The general loop over the children must then be
    // skipped, or each file would also be compiled alone.
    result = buildUnityFolder(node, configuration, builder, idler, flags, result);
    unity = true;
  }
  const int kind = buildKind(node, configuration);
  // An externally built project has no children built here, since its own command does all the
  // work.
  if (kind != LinkInputBuild && !unity && !(flags & ChildrenHaveStepsFlag)) {
    // Keeping going on error, a child that failed does not keep its
    // siblings from being built; the node itself then fails.
    bool childFailed = false;
    for (XMLNode *at = node->firstChild; at; at = at->nextSibling) {
      auto *child = ProjectElement::of(at);
      if (!child)
        continue;
      // Tested before each child, so after a failure or a request to stop no further step is
      // begun.
      if (buildFailed || terminateRequested)
        break;
      if (buildNode(child, configuration, builder, idler, flags) == 1) {
        result = 1;
        noteFilesChanged(); // its commands have run (one job slot) or will
      }
      // The failure is noted and the flag lowered so that the siblings can go on. A request to
      // stop is not treated this way and ends the loop.
      if (buildFailed && !terminateRequested && (flags & KeepGoingFlag)) {
        childFailed = true;
        buildFailed = false;
      }
    }
    // Raised again after the last child, which makes the test below leave before the node links or
    // archives with an object missing.
    if (childFailed)
      buildFailed = true;
  }
  if (buildFailed || terminateRequested)
    return 0;
  switch (kind) {
  case NoBuild:
    // A folder builds nothing but has to pass on what its children did. Without that a change in a
    // file within a folder would not reach the project.
    return isFolder(node) ? result : 0;
  case ExcludedBuild:
    return 0;
  case CBuild:
  case CppBuild:
  case AssemblyBuild:
    return compileNode(node, configuration, kind, builder, idler, flags, result);
  case LinkInputBuild:
    return isProject(node) ? buildExternalProject(node, configuration, builder, flags) : 0;
  case ExecutableBuild:
  case LibraryBuild:
    return linkOrArchive(node, configuration, kind, builder, idler, flags, result);
  case CombiningBuild:
    return combine(node, configuration, builder, idler, flags, result);
  case StagedBuild:
    // The files of a staged project were copied when the children were visited. What is left for
    // the project is its post-stage command, run if at least one file was copied or the build is
    // forced, and not when only asking.
    if (isProject(node)) {
      if (result == 1 && !(flags & NoBuildFlag))
        runUserCommand(node, configuration, QStringLiteral("Post-stage command"),
                       QStringLiteral("stage_post_build_command"),
                       QStringLiteral("stage_post_build_command_wd"), MacroMap(), builder);
      return result;
    }
    return stageFile(node, configuration, builder, idler, flags, result);
  default:
    return 1;
  }
}

// Writes a source file that includes the folder's files and lets the folder be compiled as that
// one file. Returns the result to go on with; if the file cannot be written it raises buildFailed,
// and buildNode then stops before compiling.
int StandardProjectSystem::buildUnityFolder(ProjectElement *folder, const QString &configuration,
                                            Builder *builder, Idler *idler, int flags, int result)
{
  NodeList included, excluded;
  partitionUnityFiles(firstChild(folder), configuration,
                      unityExcludePatterns(folder, configuration), included, excluded);
  const QString unityPath =
      projectDirectory(projectOf(folder)) + QLatin1Char('/') +
      expandedPropertyValue(folder, QStringLiteral("unity_build_file_name"), configuration);
  const bool quiet = flags & QuietFlag;
  if (flags & CleanNodeFlag)
    removeBuildFile(unityPath, builder, quiet);
  if (!(flags & NoBuildFlag)) {
    QByteArray text;
    // The files are named by absolute path, so the text does not depend on where the unity file
    // lies. The order is the one in which partitionUnityFiles listed them.
    for (ProjectElement *file : std::as_const(included))
      text += "#include \"" + absoluteFilePath(file, configuration).toUtf8() + "\"\n";
    // Rewritten whenever its text would change, so that a file added to or
    // removed from the folder reaches the unity build.
    QFile existing(unityPath);
    // A file that already has this text is left alone and keeps its time, so that the unity object
    // stays up to date. A file that cannot be opened counts as different.
    const bool same = existing.open(QIODevice::ReadOnly) && existing.readAll() == text;
    existing.close();
    if ((!same || result == 1) && writesFiles(builder)) {
      createParentDirectories(unityPath);
      // The cached file times have to go before the compile asks for the time of the file that is
      // about to be written.
      noteFilesChanged();
      QFile out(unityPath);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() ||
          !out.flush()) {
        builder->error(QStringLiteral("Cannot write unity build file ") + unityPath);
        buildFailed = true;
        return 0;
      }
    }
  }
  // The folder takes the generated file as its own. This has to come before buildNode asks for the
  // folder's build kind, which happens after this method returns. It is done for NoBuildFlag as
  // well, so that a query sees the same node as a build.
  setFileName(folder, unityPath);
  for (ProjectElement *file : std::as_const(excluded))
    if (buildNode(file, configuration, builder, idler, flags) == 1) {
      result = 1;
      noteFilesChanged();
    }
  return result;
}

// Compiles or assembles one file if its times, properties or commands call for it. The order is
// fixed: check the times, which also gives the absolute output, plan the record, compare, clean,
// drop the old record, run, and store the new record.
int StandardProjectSystem::compileNode(ProjectElement *node, const QString &configuration,
                                       int kind, Builder *builder, Idler *idler, int flags,
                                       int result)
{
  if (idler)
    idler->projectStepDone(node, configuration);
  const bool quiet = flags & QuietFlag;
  const bool clean = flags & CleanNodeFlag;
  const QString outputFile = outputFileOfKind(kind, node, configuration, false);
  // Two files of an executable compiled to one object (a file listed
  // twice, or two of the same name) would write the same files at once on
  // parallel builds; the link refuses the pair anyway, so the second is
  // refused now.
  ProjectElement *project = projectOf(node);
  // This is checked for files of an executable. In other projects two files with one object name
  // are not refused at this point.
  if (!outputFile.isEmpty() && project && buildKind(project, configuration) == ExecutableBuild) {
    // The reference leads into the table, where a new key starts as null. The first node to ask is
    // entered as the owner; the same node coming again is let through and a different one is
    // refused.
    const ProjectElement *&source = objectSources_[ObjectKey{project, configuration, outputFile}];
    if (source && source != node) {
      builder->error(QStringLiteral("The object file ") + outputFile +
                     QStringLiteral(" has been supplied more than once"));
      buildFailed = true;
      return 0;
    }
    source = node;
  }
  QString inputFile = expandedFileName(node, configuration);
  QString absoluteOutput;
  // Called before the planning since it fills in absoluteOutput, which the record's name and the
  // commands need. It does so for a missing output as well.
  const bool timesUpToDate = compiledFileUpToDate(node, configuration, kind, outputFile, inputFile,
                                                  result, builder, quiet, absoluteOutput);
  const QString recordFile = stepRecordFile(absoluteOutput);
  // Planned even when the times already call for a build, as the record has to be stored after
  // that build.
  const QByteArray record =
      plannedStepRecord(builder,
                        plannedStepKey("compile", node, configuration, kind, flags, builder,
                                       absoluteOutput, outputFile, {inputFile}),
                        [&](Builder *planner) {
        runCompileCommands(node, configuration, kind, outputFile, absoluteOutput, inputFile,
                           planner, flags, quiet, clean);
      });
  // The stored record is read only if the times find nothing, so one reason is reported and not
  // two.
  if (timesUpToDate && stepRecordUnchanged(absoluteOutput, record, outputFile, builder, quiet)) {
    if (!quiet)
      builder->message(QLatin1Char('\'') + outputFile + QStringLiteral("' is up to date"));
    return result;
  }
  if (clean) {
    removeBuildFile(absoluteOutput, builder, quiet);
    // The record goes with the object. Quietly, as the user knows nothing of it and it need not
    // exist.
    removeBuildFile(recordFile, builder, true);
    QStringList more;
    additionalOutputFiles(node, configuration, kind, absoluteOutput, more);
    for (const QString &f : std::as_const(more))
      removeBuildFile(f, builder, quiet);
  }
  // Asked only whether something needs doing, or to clean without building: the answer is yes, and
  // nothing is run.
  if (flags & NoBuildFlag)
    return 1;
  // The old record goes before the first command runs. If the build is cut off half way, the
  // object on the disk then has no record and is built again next time.
  builder->dropStepRecord(recordFile);
  runCompileCommands(node, configuration, kind, outputFile, absoluteOutput, inputFile, builder,
                     flags, quiet, clean);
  // Stored only when nothing failed, so a record stands for a step whose commands all went
  // through.
  if (!buildFailed && !terminateRequested)
    builder->storeStepRecord(recordFile, record);
  return 1;
}

// The commands of one compile: pre-compile, the compiler, post-compile. Called twice for a file
// that is built, first with the planning collector and then with the real builder, and both calls
// must give the same commands. The input file is taken by value because the pre-compile command
// can replace it.
void StandardProjectSystem::runCompileCommands(ProjectElement *node, const QString &configuration,
                                               int kind, const QString &outputFile,
                                               const QString &absoluteOutput, QString inputFile,
                                               Builder *builder, int flags, bool quiet, bool clean)
{
  const QString projectDir = projectDirectory(projectOf(node));
  // Pre-compile.
  {
    const QStringList arguments =
        splitCommandLine(expandedPropertyValue(node, QStringLiteral("compile_pre_build_command"),
                                               configuration));
    if (!arguments.isEmpty()) {
      const QString wd =
          expandedPropertyValue(node, QStringLiteral("compile_pre_build_command_wd"), configuration);
      QString out = expandedPropertyValue(
          node, QStringLiteral("compile_pre_build_command_output_file_name"), configuration);
      // A relative output name is taken from the command's working directory, not from the
      // project's.
      out = inDirectory(wd, out);
      builder->beginGroup(node, QStringLiteral("Pre-compile command "), configuration, 0);
      builder->runCommand(wd, arguments, out);
      builder->endGroup(node, configuration);
      // The compile goes on with what the command made. Without an output name the command counts
      // as a side step and the original source is compiled.
      if (!out.isEmpty())
        inputFile = out;
    }
  }
  if (!buildFailed && !terminateRequested) {
    static const char *const externals[] = {"external_c_compile_command",
                                            "external_cpp_compile_command",
                                            "external_assemble_command"};
    // The kind less 2 is the index: C at 0, C++ at 1, assembly at 2. The method must therefore be
    // called with one of these three kinds.
    const QString externalName = QString::fromLatin1(externals[kind - 2]);
    if (!propertyValue(node, externalName, configuration).isEmpty()) {
      MacroMap macros;
      // TargetPath is absolute and RelTargetPath is the name as the project gives it. Commands run
      // in the project directory, so both lead to the same file.
      macros.insert(QStringLiteral("TargetPath"), absoluteOutput);
      macros.insert(QStringLiteral("RelTargetPath"), outputFile);
      macros.insert(QStringLiteral("DependencyPath"), dependencyFilePath(absoluteOutput));
      // Gives the values of a list property as one text of options, each with the prefix: "A;B"
      // with "-D" becomes "-DA -DB". The include directories are asked for with quoting so that a
      // blank in a path does not split it.
      auto options = [&](const char *name, const QString &prefix, bool quote) {
        PropertyClass *c = propertyClass(QString::fromLatin1(name));
        return c ? optionList(prefix, node, c, configuration, true, true, quote)
                       .join(QLatin1Char(' '))
                 : QString();
      };
      macros.insert(QStringLiteral("Defines"),
                    options("c_preprocessor_definitions", QStringLiteral("-D"), false));
      macros.insert(QStringLiteral("Includes"),
                    options("c_user_include_directories", QStringLiteral("-I"), true));
      if (kind != AssemblyBuild)
        macros.insert(QStringLiteral("COptions"), options("c_additional_options", QString(), false));
      if (kind == CBuild)
        macros.insert(QStringLiteral("COnlyOptions"),
                      options("c_only_additional_options", QString(), false));
      if (kind == CppBuild)
        macros.insert(QStringLiteral("CppOnlyOptions"),
                      options("cpp_only_additional_options", QString(), false));
      if (kind == AssemblyBuild)
        macros.insert(QStringLiteral("AsmOptions"),
                      options("asm_additional_options", QString(), false));
      // With no class to expand, the value is found by name and gets the general macros, without
      // those set above.
      PropertyClass *command = propertyClass(externalName);
      const QString text =
          command ? expandedPropertyValueWith(node, command, configuration, macros)
                  : expandMacros(node, propertyValue(node, externalName, configuration),
                                 configuration);
      const QStringList arguments = splitCommandLine(text);
      if (!arguments.isEmpty()) {
        builder->beginGroup(node,
                            (kind == AssemblyBuild ? QStringLiteral("Assembling ")
                                                   : QStringLiteral("Compiling ")) +
                                quoted(nodeName(node)),
                            configuration, 0);
        builder->runCommand(projectDir, arguments, absoluteOutput);
        builder->endGroup(node, configuration);
      }
    } else {
      // The toolchain step gets the same kind, paths and flags as an external command would be
      // made from. The last argument is true unless InvertedToToolchainFlag is set.
      runToolchainStep(node, configuration, kind, outputFile, absoluteOutput, {inputFile},
                       builder, flags, quiet, clean, !(flags & InvertedToToolchainFlag));
    }
  }
  // Most files have no post-compile command: no macros are made for none.
  if (!buildFailed && !terminateRequested &&
      !propertyValue(node, QStringLiteral("compile_post_build_command"), configuration).isEmpty()) {
    MacroMap macros;
    macros.insert(QStringLiteral("TargetPath"), absoluteOutput);
    macros.insert(QStringLiteral("RelTargetPath"), outputFile);
    runUserCommand(node, configuration, QStringLiteral("Post-compile command "),
                   QStringLiteral("compile_post_build_command"),
                   QStringLiteral("compile_post_build_command_wd"), macros, builder);
  }
}

// Links an executable or archives a library. It gathers the inputs, compares times, properties and
// commands, then cleans and runs as compileNode does. Inputs are what goes into the output;
// dependencies also hold files that shape it, such as the linker script.
int StandardProjectSystem::linkOrArchive(ProjectElement *node, const QString &configuration,
                                         int kind, Builder *builder, Idler *idler, int flags,
                                         int result)
{
  if (idler)
    idler->projectStepDone(node, configuration);
  const bool quiet = flags & QuietFlag;
  const bool clean = flags & CleanNodeFlag;
  const QString projectDir = projectDirectory(node);
  const QString outputFile = outputFileOfKind(kind, node, configuration, false);
  QStringList inputs;
  collectOutputFiles(firstChild(node), configuration, inputs, false, flags);
  QStringList dependencies = inputs;
  if (kind == ExecutableBuild) {
    // A sorted copy puts equal names next to each other for the check. The inputs themselves keep
    // their order, which is the order of the link.
    QStringList sorted = inputs;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 1; i < sorted.size(); ++i)
      if (sorted[i] == sorted[i - 1]) {
        builder->error(QStringLiteral("The object file ") + sorted[i] +
                       QStringLiteral(" has been supplied more than once"));
        buildFailed = true;
        return 0;
      }
    // Projects that this one depends on add to the link according to their type: a library its
    // archive, an object file project its single objects. Other types have an effect on the order
    // of the build but not on the link.
    for (ProjectElement *p : dependencyClosure(node, configuration)) {
      if (propertyValue(p, build_exclude_from_build, configuration) != QLatin1String("No"))
        continue;
      const QString type = projectType(p, configuration);
      if (type == QLatin1String("Library") || type == QLatin1String("Externally Built Library")) {
        inputs << outputFileOfKind(LibraryBuild, p, configuration, true);
      } else if (type == QLatin1String("Object file")) {
        collectOutputFiles(firstChild(p), configuration, inputs, true, flags);
      }
    }
    for (const QString &library : libraryFiles(node, configuration)) {
      // A library that is not there is reported and left out, and the link goes on without it. If
      // it turns up later the list of inputs changes, and with it the record, so the executable is
      // linked again.
      if (QFileInfo::exists(inDirectory(projectDir, library)))
        inputs << library;
      else
        builder->status(library + QStringLiteral(" does not exist."));
    }
    dependencies = inputs;
    QString file;
    // A linker script that is given stands alone. Otherwise the script is generated from the
    // memory map and the section placement file, so an edit of either has to lead to a new link.
    // These files are no inputs and are left out of the list that is recorded.
    if (linkerScriptFile(node, configuration, file)) {
      dependencies << file;
    } else {
      if (memoryMapFile(node, configuration, file) && QFileInfo::exists(file))
        dependencies << file;
      if (sectionPlacementFile(node, configuration, file) && QFileInfo::exists(file))
        dependencies << file;
    }
  }
  QString absoluteOutput;
  bool upToDate = outputUpToDate(node, configuration, kind, outputFile, dependencies, result,
                                 builder, quiet, absoluteOutput);
  // An executable also needs its post-link output and its map file to be there. These two looks at
  // the disk are skipped when quiet.
  if (upToDate && kind == ExecutableBuild)
    upToDate = (quiet || postLinkOutputExists(node, configuration, absoluteOutput, builder, quiet)) &&
               (quiet || mapFileExists(node, configuration, absoluteOutput, builder, quiet));
  // The inputs themselves are part of what the step ran: a member gone from
  // a library, or a library gone from a link, makes the output again.
  const QString recordFile = stepRecordFile(absoluteOutput);
  QByteArray record = plannedStepRecord(builder,
                                       plannedStepKey("link", node, configuration, kind, flags,
                                                      builder, absoluteOutput, outputFile, inputs),
                                       [&](Builder *planner) {
    runLinkCommands(node, configuration, kind, outputFile, absoluteOutput, inputs, planner, flags,
                    quiet, clean);
  });
  // Added after the planning, so the copy kept under the step's key is without it. The line reads
  // "inputs" followed by a NUL and the name for each input, and compares the names in their order:
  // swapping two objects also makes the output again.
  record += "inputs";
  for (const QString &input : std::as_const(inputs))
    record += '\0' + input.toUtf8();
  record += '\n';
  if (upToDate)
    upToDate = stepRecordUnchanged(absoluteOutput, record, outputFile, builder, quiet);
  if (upToDate) {
    if (!quiet)
      builder->message(QLatin1Char('\'') + outputFile + QStringLiteral("' is up to date"));
    return kind == ExecutableBuild ? 0 : result;
  }
  if (clean) {
    // An executable may leave several files beside it, so its cleaning has a method of its own. A
    // library has its archive and whatever additionalOutputFiles names.
    if (kind == ExecutableBuild) {
      cleanLinkOutputs(node, configuration, absoluteOutput, quiet, builder);
    } else {
      removeBuildFile(absoluteOutput, builder, quiet);
      QStringList more;
      additionalOutputFiles(node, configuration, kind, absoluteOutput, more);
      for (const QString &f : std::as_const(more))
        removeBuildFile(f, builder, quiet);
    }
    removeBuildFile(recordFile, builder, true);
  }
  if (flags & NoBuildFlag)
    return 1;
  // A link whose linker-script command changed makes the script again: the
  // script's own check sees only the property edits of this session, not a
  // value changed in the solution file (a stack size, say).
  int linkFlags = flags;
  const QByteArray scriptCommand = linkerScriptCommand(record);
  if (!scriptCommand.isEmpty()) {
    QByteArray stored;
    // The line that runs linkgen is compared between the stored and the planned record. If they
    // differ, or there is no stored one, the flag forces the script to be made again. It must be
    // read before the old record is dropped below.
    if (!fileBesideOutput(absoluteOutput, StepStateFile::Record, stored) ||
        linkerScriptCommand(stored) != scriptCommand)
      linkFlags |= ForceFlag;
  }
  builder->dropStepRecord(recordFile);
  runLinkCommands(node, configuration, kind, outputFile, absoluteOutput, inputs, builder, linkFlags,
                  quiet, clean);
  if (!buildFailed && !terminateRequested)
    builder->storeStepRecord(recordFile, record);
  return 1;
}

// The commands of a link or an archive: pre-link, the main command, post-link. Like
// runCompileCommands it is called for planning and for the real run. The pre-link and post-link
// commands are for executables; a library has the main command alone.
void StandardProjectSystem::runLinkCommands(ProjectElement *node, const QString &configuration,
                                            int kind, const QString &outputFile,
                                            const QString &absoluteOutput,
                                            const QStringList &inputs, Builder *builder, int flags,
                                            bool quiet, bool clean)
{
  const QString projectDir = projectDirectory(node);
  if (kind == ExecutableBuild)
    runUserCommand(node, configuration, QStringLiteral("Pre-link command "),
                   QStringLiteral("linker_pre_build_command"),
                   QStringLiteral("linker_pre_build_command_wd"), MacroMap(), builder);
  if (buildFailed || terminateRequested)
    return;
  const QString external = kind == ExecutableBuild ? QStringLiteral("external_link_command")
                                                   : QStringLiteral("external_archive_command");
  if (!propertyValue(node, external, configuration).isEmpty()) {
    MacroMap macros;
    const QString objectsFile =
        expandedPropertyValue(node, QStringLiteral("external_objects_file_name"), configuration);
    // The inputs reach an external command in one of two ways: through a file that lists them, one
    // quoted name to a line, or as one quoted text in $(Objects). Only the macro of the chosen way
    // is set. The file helps when the names would be too long for a command line.
    if (!objectsFile.isEmpty()) {
      const QString path = inDirectory(projectDir, objectsFile);
      QByteArray text;
      for (const QString &input : std::as_const(inputs))
        text += '"' + input.toUtf8() + "\"\n";
      // While planning, the file is not written but its macro is still set, so the planned command
      // matches the one that runs.
      if (writesFiles(builder)) {
        QFile out(path);
        noteFilesChanged();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text) != text.size() || !out.flush()) {
          builder->error(QStringLiteral("Cannot write objects file ") + path);
          buildFailed = true;
          return;
        }
      }
      macros.insert(QStringLiteral("ObjectsFilePath"), path);
    } else {
      QStringList quotedInputs;
      for (const QString &input : std::as_const(inputs))
        quotedInputs << QLatin1Char('"') + input + QLatin1Char('"');
      macros.insert(QStringLiteral("Objects"), quotedInputs.join(QLatin1Char(' ')));
    }
    macros.insert(QStringLiteral("TargetPath"), absoluteOutput);
    macros.insert(QStringLiteral("RelTargetPath"), outputFile);
    QString map;
    if (kind == ExecutableBuild) {
      // MapPath, LinkOptions and LinkerScriptPath are set for executables, the first and the last
      // only if such a file is given.
      if (mapFile(node, configuration, absoluteOutput, map))
        macros.insert(QStringLiteral("MapPath"), map);
      if (PropertyClass *c = propertyClass(QStringLiteral("linker_additional_options")))
        macros.insert(QStringLiteral("LinkOptions"),
                      optionList(QString(), node, c, configuration, true, true, false)
                          .join(QLatin1Char(' ')));
      QString script;
      if (linkerScriptFile(node, configuration, script))
        macros.insert(QStringLiteral("LinkerScriptPath"), script);
    }
    PropertyClass *command = propertyClass(external);
    const QString text = command ? expandedPropertyValueWith(node, command, configuration, macros)
                                 : expandMacros(node, propertyValue(node, external, configuration),
                                                configuration);
    QString expanded = text;
    // The general expansion knows nothing of the macros made here, so without a class they are put
    // in by plain replacement: "$(TargetPath)" becomes the absolute output.
    if (!command)
      for (auto it = macros.cbegin(); it != macros.cend(); ++it)
        expanded.replace(QStringLiteral("$(") + it.key() + QLatin1Char(')'), it.value());
    const QStringList arguments = splitCommandLine(expanded);
    if (!arguments.isEmpty()) {
      builder->beginGroup(node,
                          (kind == ExecutableBuild ? QStringLiteral("Linking ")
                                                   : QStringLiteral("Archiving ")) +
                              quoted(QFileInfo(absoluteOutput).fileName()),
                          configuration, 0);
      builder->runCommand(projectDir, arguments, absoluteOutput);
      builder->endGroup(node, configuration);
    }
  } else {
    runToolchainStep(node, configuration, kind, outputFile, absoluteOutput, inputs, builder,
                     flags, quiet, clean, !(flags & InvertedToToolchainFlag));
  }
  // Runs after the external command as well as after the toolchain's own link, and not if either
  // failed.
  if (kind == ExecutableBuild && !buildFailed && !terminateRequested) {
    MacroMap macros;
    macros.insert(QStringLiteral("TargetPath"), absoluteOutput);
    macros.insert(QStringLiteral("RelTargetPath"), outputFile);
    macros.insert(QStringLiteral("PostLinkOutputFilePath"),
                  expandedPropertyValue(node, QStringLiteral("linker_post_build_command_output_file"),
                                        configuration));
    runUserCommand(node, configuration, QStringLiteral("Post-link command "),
                   QStringLiteral("linker_post_build_command"),
                   QStringLiteral("linker_post_build_command_wd"), macros, builder);
  }
}

// Copies one file to its staging place with the stage command. There is no step record: times and
// the properties of kind 9 decide.
int StandardProjectSystem::stageFile(ProjectElement *node, const QString &configuration,
                                     Builder *builder, Idler *idler, int flags, int result)
{
  if (idler)
    idler->projectStepDone(node, configuration);
  const bool quiet = flags & QuietFlag;
  const QString projectDir = projectDirectory(projectOf(node));
  const QString outputFile = expandedPropertyValue(node, stage_output_filepath, configuration);
  const QString inputPath = inDirectory(projectDir, expandedFileName(node, configuration));
  QString absoluteOutput;
  // With no output path there is nothing to compare, so the command runs each time and its output
  // macro is empty. The checks further down for an empty absoluteOutput are for this case.
  if (!outputFile.isEmpty() &&
      outputUpToDate(node, configuration, StagedBuild, outputFile, {inputPath}, result, builder,
                     quiet, absoluteOutput)) {
    if (!quiet)
      builder->message(QLatin1Char('\'') + outputFile + QStringLiteral("' is up to date."));
    return 0;
  }
  if ((flags & CleanNodeFlag) && !absoluteOutput.isEmpty())
    removeBuildFile(absoluteOutput, builder, quiet);
  if (flags & NoBuildFlag)
    return 1;
  MacroMap macros;
  macros.insert(QStringLiteral("StageOutputFilePath"), absoluteOutput);
  const QStringList arguments =
      splitCommandLine(expandedPropertyValueWith(node, stage_command, configuration, macros));
  const QString wd = expandedPropertyValue(node, stage_command_wd, configuration);
  builder->beginGroup(node, QStringLiteral("Copying ") + quoted(nodeName(node)), configuration, 0);
  builder->runCommand(wd, arguments, absoluteOutput);
  return finishCopy(node, configuration, wd, absoluteOutput,
                    propertyValue(node, stage_set_readonly, configuration), builder);
}

// The common end of staging and combining, called with the group still open. "Yes" takes away the
// right to write, "Don't" leaves the file as the command made it, and other values add the right.
// Returns 1 if all went well and 0 otherwise.
int StandardProjectSystem::finishCopy(ProjectElement *node, const QString &configuration,
                                      const QString &directory, const QString &absoluteOutput,
                                      const QString &readOnly, Builder *builder)
{
  // A failed copy still closes its group.
  if (!buildFailed && !terminateRequested && !absoluteOutput.isEmpty() &&
      readOnly != QLatin1String("Don't"))
    builder->runCommand(directory,
                        {QStringLiteral("chmod"),
                         readOnly == QLatin1String("Yes") ? QStringLiteral("-w")
                                                          : QStringLiteral("+w"),
                         absoluteOutput},
                        absoluteOutput);
  builder->endGroup(node, configuration);
  return buildFailed || terminateRequested ? 0 : 1;
}

// Makes one file out of all the input files below a project with a single command. It works like
// stageFile, with many inputs in place of one.
int StandardProjectSystem::combine(ProjectElement *node, const QString &configuration,
                                   Builder *builder, Idler *idler, int flags, int result)
{
  if (idler)
    idler->projectStepDone(node, configuration);
  const bool quiet = flags & QuietFlag;
  const QString outputFile = expandedPropertyValue(node, combine_output_filepath, configuration);
  QStringList inputs;
  collectInputFileNames(firstChild(node), configuration, inputs);
  QString absoluteOutput;
  // The input names may be relative; the check resolves them against the project directory.
  if (outputUpToDate(node, configuration, CombiningBuild, outputFile, inputs, result, builder,
                     quiet, absoluteOutput)) {
    if (!quiet)
      builder->message(QLatin1Char('\'') + outputFile + QStringLiteral("' is up to date"));
    return 0;
  }
  if (flags & CleanNodeFlag)
    removeBuildFile(absoluteOutput, builder, quiet);
  if (flags & NoBuildFlag)
    return 1;
  QStringList quotedInputs;
  // The quotes keep a name with a blank in one piece when the expanded command is split into
  // words.
  for (const QString &input : std::as_const(inputs))
    quotedInputs << QLatin1Char('"') + input + QLatin1Char('"');
  MacroMap macros;
  macros.insert(QStringLiteral("CombiningOutputFilePath"), absoluteOutput);
  macros.insert(QStringLiteral("CombiningRelInputPaths"), quotedInputs.join(QLatin1Char(' ')));
  const QStringList arguments =
      splitCommandLine(expandedPropertyValueWith(node, combine_command, configuration, macros));
  const QString wd = expandedPropertyValue(node, combine_command_wd, configuration);
  builder->beginGroup(node, QStringLiteral("Combining ") + quoted(nodeName(node)), configuration,
                      0);
  builder->runCommand(wd, arguments, absoluteOutput);
  return finishCopy(node, configuration, wd, absoluteOutput,
                    propertyValue(node, combine_set_readonly, configuration), builder);
}

// Tries each directory against both bases before going to the next, so the order of the
// directories has more weight than the base. Gives the first hit, or an empty text.
QString StandardProjectSystem::findFileInDirectories(const QString &firstBase,
                                                     const QString &secondBase,
                                                     const QString &name,
                                                     const QStringList &directories)
{
  for (const QString &d : directories) {
    if (d.isEmpty())
      continue;
    // An absolute directory stands alone; a base that is not known is not
    // tried (it would turn "inc" into "/inc").
    const bool absolute = QDir::isAbsolutePath(d);
    // For "inc" and "a.h" with the bases "/n" and "/p" the order is "/n/inc/a.h", "inc/a.h",
    // "/p/inc/a.h". The middle one is relative to the process's working directory. An absolute
    // directory leaves just the middle one, already complete.
    const QString plain = d + QLatin1Char('/') + name;
    const QString candidates[] = {
        absolute || firstBase.isEmpty() ? QString() : firstBase + QLatin1Char('/') + plain, plain,
        absolute || secondBase.isEmpty() ? QString() : secondBase + QLatin1Char('/') + plain};
    for (const QString &candidate : candidates)
      if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
        return candidate;
  }
  return QString();
}

// Finds the file an include names, trying in turn the name as given, the given directory, then the
// node's user, group and system directories. The first hit wins, so a user's header hides a system
// header of the same name. Without a node the search ends after the first two.
QString StandardProjectSystem::findIncludeFile(const QString &directory, const QString &fileName,
                                               ProjectElement *node, const QString &configuration)
{
  if (QFileInfo(fileName).isFile())
    return fileName;
  if (!directory.isEmpty() && QFileInfo(directory + QLatin1Char('/') + fileName).isFile())
    return directory + QLatin1Char('/') + fileName;
  if (!node)
    return QString();
  const QString nodeDirectory = dirPath(node, configuration, true);
  const QString projectDir = projectDirectory(projectOf(node));
  const auto directoriesOf = [&](const char *list) {
    return expandedPropertyValue(node, QString::fromLatin1(list), configuration)
        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  };
  QString found = findFileInDirectories(nodeDirectory, projectDir, fileName,
                                        directoriesOf("c_user_include_directories"));
  // The include directories of the chosen group entries come between the
  // user's and the system's.
  if (found.isEmpty())
    if (PropertyValueGroupFile *groups = propertyGroupsFile(node, configuration))
      found = findFileInDirectories(
          nodeDirectory, projectDir, fileName,
          PropertyGroupFileOperations(*this, groups).includeDirectories(node, configuration));
  if (found.isEmpty())
    found = findFileInDirectories(nodeDirectory, projectDir, fileName,
                                  directoriesOf("c_system_include_directories"));
  return found;
}

// Appends the files a node's output depends on, as the last build knew them, without building or
// checking anything. Other build kinds than compiles, executables and libraries add nothing.
void StandardProjectSystem::buildDependencies(ProjectElement *node, const QString &configuration,
                                              int flags, QStringList &list)
{
  if (!node)
    return;
  const int kind = buildKind(node, configuration);
  if (kind == CBuild || kind == CppBuild || kind == AssemblyBuild) {
    const QString directory = projectDirectory(projectOf(node));
    const QString object = outputFileOfKind(kind, node, configuration, true);
    if (object.isEmpty())
      return;
    const QString absoluteObject = inDirectory(directory, object);
    // Shares the table that compiledFileUpToDate fills, and reads the dependency file if there is
    // no entry. An object not yet compiled has neither, and adds nothing. Empty lists are not
    // stored, so a file that appears later is still found.
    QStringList found = dependencyCache_.value(absoluteObject);
    if (found.isEmpty()) {
      found = readDependencyFile(directory, absoluteFilePath(node, configuration), absoluteObject);
      if (!found.isEmpty())
        dependencyCache_.insert(absoluteObject, found);
    }
    list += found;
    return;
  }
  // The link inputs of a project's children, each in the project's directory.
  const auto addLinkInputs = [&](ProjectElement *project) {
    QStringList inputs;
    collectOutputFiles(firstChild(project), configuration, inputs, true, flags);
    const QString directory = projectDirectory(project);
    for (const QString &input : std::as_const(inputs))
      list << inDirectory(directory, input);
  };
  if (kind == ExecutableBuild) {
    addLinkInputs(node);
    // The node itself is passed over because its inputs were added just before.
    for (ProjectElement *p : projectsInBuildOrder(node, configuration)) {
      if (p == node)
        continue;
      const QString type = projectType(p, configuration);
      if (type == QLatin1String("Library"))
        list << outputFileOfKind(LibraryBuild, p, configuration, true);
      else if (type == QLatin1String("Object file"))
        addLinkInputs(p);
    }
    QString file;
    // The same choice as in linkOrArchive: a given script replaces the two files that one would be
    // generated from.
    if (linkerScriptFile(node, configuration, file)) {
      list << file;
    } else {
      if (sectionPlacementFile(node, configuration, file) && QFileInfo::exists(file))
        list << file;
      if (memoryMapFile(node, configuration, file) && QFileInfo::exists(file))
        list << file;
    }
    list += libraryFiles(node, configuration);
  } else if (kind == LibraryBuild) {
    addLinkInputs(node);
  }
}

// Runs the user's own clean and build commands. What the build command does is unknown here, so
// there is no check whether it is needed: it runs on each build. Returns 1 when it was run, which
// makes the projects above go on.
int StandardProjectSystem::buildExternalProject(ProjectElement *node, const QString &configuration,
                                                Builder *builder, int flags)
{
  const QString projectDir = projectDirectory(node);
  const QString cleanCommand =
      expandedPropertyValue(node, QStringLiteral("external_clean_command"), configuration);
  if ((flags & CleanNodeFlag) && !cleanCommand.isEmpty()) {
    builder->beginGroup(node, QStringLiteral("Running Clean command ") + nodeName(node),
                        configuration, 0);
    builder->runCommand(projectDir, splitCommandLine(cleanCommand), QString());
    builder->endGroup(node, configuration);
    // The clean command may have removed files whose times are still remembered.
    noteFilesChanged();
  }
  const QString buildCommand =
      expandedPropertyValue(node, QStringLiteral("external_build_command"), configuration);
  // A failed clean stops here, so the build does not run on a half-cleaned tree. An empty build
  // command is a project with nothing to build.
  if (buildFailed || terminateRequested || (flags & NoBuildFlag) || buildCommand.isEmpty())
    return 0;
  builder->beginGroup(node, QStringLiteral("Running Build command ") + nodeName(node),
                      configuration, 0);
  builder->runCommand(projectDir, splitCommandLine(buildCommand),
                      outputFileOfKind(LinkInputBuild, node, configuration, true));
  builder->endGroup(node, configuration);
  return 1;
}

// ---- Link-step operations -------------------------------------------------------

void ProjectSystem::runLinkPatchCommand(ProjectElement *node, const QString &configuration,
                                        const QString &outputPath, Builder *builder)
{
  if (buildFailed || terminateRequested || !builder)
    return;
  MacroMap macros;
  macros.insert(QStringLiteral("TargetPath"), outputPath);
  PropertyClass *command = propertyClass(QStringLiteral("linker_patch_build_command"));
  if (!command)
    return;
  const QStringList arguments =
      splitCommandLine(expandedPropertyValueWith(node, command, configuration, macros));
  if (!arguments.isEmpty())
    builder->runCommand(
        expandedPropertyValue(node, QStringLiteral("linker_patch_build_command_wd"), configuration),
        arguments, QString());
}

// The check for a single property, for steps that depend on one and not on a whole build kind. It
// looks at edits of the property, then at edits of groups, and on request at the file the property
// names.
bool StandardProjectSystem::propertyUpToDate(ProjectElement *node, const PropertyClass *property,
                                             const QString &configuration,
                                             const QDateTime &since, Builder *builder, bool quiet,
                                             bool checkFile)
{
  if (!propertyUnchangedSince(node, property, configuration, since)) {
    if (!quiet && builder)
      builder->note(property->shortDescription() + QStringLiteral(" property has changed."));
    return false;
  }
  // A property group (the target device, say) may give the property its
  // value: a change of any group that applies counts as a change.
  for (const PropertyChange &change : changeLog()) {
    if (change.time <= since)
      break; // newest first
    if (dynamic_cast<const PropertyValueGroupClass *>(change.property) &&
        changeApplies(change, node, configuration)) {
      if (!quiet && builder)
        builder->note(change.property->shortDescription() + QStringLiteral(" property has changed."));
      return false;
    }
  }
  if (checkFile && property) {
    const QString file = expandedPropertyValue(node, property, configuration);
    // Asks the disk directly and not the cached times. An unset property or a missing file has a
    // negative time and counts as unchanged.
    const qint64 time = file.isEmpty() ? -1 : fileTime(file);
    if (time >= 0 && time / 1000000 > since.toMSecsSinceEpoch()) {
      if (!quiet && builder)
        builder->status(file + QStringLiteral(" has been modified."));
      return false;
    }
  }
  return true;
}

namespace {

// Turns a level into the form used in library names, "long long" becoming "long_long". An unknown
// level gives an empty text, so the suffixes added later would stand alone.
QString integerVariant(const QString &level)
{
  if (level == QLatin1String("int"))
    return QStringLiteral("int");
  if (level == QLatin1String("long"))
    return QStringLiteral("long");
  if (level == QLatin1String("long long"))
    return QStringLiteral("long_long");
  return QString();
}

} // namespace

// Puts together the name of the printf variant that fits the settings. With the defaults it is
// "float_long_long". With floating point off, level "int", no width or precision and wide
// characters on, it is "int_nwp_wchar".
QString StandardProjectSystem::printfLibraryVariant(ProjectElement *node,
                                                    const QString &configuration)
{
  const QString level = propertyValue(node, QStringLiteral("linker_printf_fmt_level"), configuration);
  QString variant;
  if (propertyValue(node, QStringLiteral("linker_printf_fp_enabled"), configuration) ==
      QLatin1String("Yes")) {
    // With floating point there are two levels: "int" and "long" both give "float_long". The width
    // and precision setting is not looked at on this branch.
    variant = level == QLatin1String("long long") ? QStringLiteral("float_long_long")
                                                  : QStringLiteral("float_long");
  } else {
    variant = integerVariant(level);
    if (propertyValue(node, QStringLiteral("linker_printf_width_precision_supported"),
                      configuration) == QLatin1String("No"))
      variant += QStringLiteral("_nwp");
  }
  if (propertyValue(node, QStringLiteral("linker_printf_wchar_enabled"), configuration) ==
      QLatin1String("Yes"))
    variant += QStringLiteral("_wchar");
  return variant;
}

// Built like the printf name, with "_cc" for character classes as its one suffix. The defaults
// give "float_long_long_cc"; with floating point and classes off, level "long" gives "long".
QString StandardProjectSystem::scanfLibraryVariant(ProjectElement *node,
                                                   const QString &configuration)
{
  const QString level = propertyValue(node, QStringLiteral("linker_scanf_fmt_level"), configuration);
  QString variant;
  if (propertyValue(node, QStringLiteral("linker_scanf_fp_enabled"), configuration) ==
      QLatin1String("Yes"))
    variant = level == QLatin1String("long long") ? QStringLiteral("float_long_long")
                                                  : QStringLiteral("float_long");
  else
    variant = integerVariant(level);
  if (propertyValue(node, QStringLiteral("linker_scanf_character_group_matching_enabled"),
                    configuration) == QLatin1String("Yes"))
    variant += QStringLiteral("_cc");
  return variant;
}
