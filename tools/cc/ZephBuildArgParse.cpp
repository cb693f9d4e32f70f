/*
 * Turns a compiler-style command line into property values and file elements of one project, all
 * stored under the "Common" configuration. The constructor registers each option either with a
 * switch to set or with a handler; handlers look up a table row, check or convert the value and
 * write it to the project at once, so the order of the words matters. Plain words become file
 * children. Wrong input is reported through error() and parsing goes on, while a property missing
 * from the project system throws. finish() must run after the last word, since it derives the
 * project type and output name from the collected switches.
 */
#include "ZephBuildArgParse.h"

#include "ARMProjectSystem.h"
#include "HException.h"
#include "ProjectElement.h"
#include "ProjectTemplates.h"
#include "PropertyClass.h"
#include "PropertyValueGroupClass.h"
#include "SystemMacros.h"

#include <cstring>
#include <iterator>

namespace {

const QString common = QStringLiteral("Common");

typedef void (ZephBuildArgParse::*Handler)(const char *, const char *);

// An option that turns into a property value: the property it sets and,
// for options without an argument, the value it gives.
struct PropertyOption
{
  // The spelling exactly as registered with addOption, including a trailing "=" or "," where there
  // is one.
  const char *option;
  const char *property;
  // Null means that the value comes from the command line; otherwise this text is used and the
  // word's own text is ignored.
  const char *value;
};

// The table says which property an option sets, not how: the handler registered in the constructor
// decides whether the value is checked against choices, stored as it is or appended. An option
// registered with onChoose, onSet or onAppend therefore needs a row here.
const PropertyOption propertyOptions[] = {
  {"-arch=", "arm_architecture", nullptr},
  {"-be", "arm_endian", "Big"},
  {"-cpu=", "arm_core_type", nullptr},
  // gcc's spellings of the same choices.
  {"-mcpu=", "arm_core_type", nullptr},
  {"-mfloat-abi=", "arm_fp_abi", nullptr},
  {"-mbig-endian", "arm_endian", "Big"},
  {"-mlittle-endian", "arm_endian", "Little"},
  {"-d", "link_symbol_definitions", nullptr},
  {"-D", "c_preprocessor_definitions", nullptr},
  {"-e", "gcc_entry_point", nullptr},
  {"-exceptions", "cpp_enable_exceptions", "Yes"},
  {"-fpabi=", "arm_fp_abi", nullptr},
  {"-fpu=", "arm_fpu_type", nullptr},
  {"-F", "linker_output_format", nullptr},
  {"-I-", "c_ignore_includes", "Yes"},
  {"-I", "c_user_include_directories", nullptr},
  {"-J", "c_system_include_directories", nullptr},
  {"-K", "linker_keep_symbols", nullptr},
  {"-L", "link_standard_libraries_directory", nullptr},
  {"-l-", "link_include_standard_libraries", "No"},
  {"-M", "linker_map_file", "Yes"},
  {"-rtti", "cpp_enable_rtti", "Yes"},
  {"-Rc,", "default_code_section", nullptr},
  {"-Rd,", "default_data_section", nullptr},
  {"-Ri,", "default_isr_section", nullptr},
  {"-Rk,", "default_const_section", nullptr},
  {"-Rv,", "default_vector_section", nullptr},
  {"-Rz,", "default_zeroed_section", nullptr},
  {"-sd", "double_is_float", "Yes"},
  {"-U", "c_preprocessor_undefinitions", nullptr},
  // The usage text's pairing: -w suppresses warnings, -we makes them
  // errors.
  {"-w", "build_suppress_warnings", "Yes"},
  {"-we", "build_treat_warnings_as_errors", "Yes"},
  {"-Wa,", "asm_additional_options", nullptr},
  {"-Wc,", "c_additional_options", nullptr},
  {"-Wl,", "linker_additional_options", nullptr},
};

// Compares whole spellings with case, so -d and -D or -I and -I- find different rows. The
// exception is for an option registered without a row, not for user input.
const PropertyOption &propertyOption(const char *option)
{
  for (const PropertyOption &row : propertyOptions)
    if (strcmp(row.option, option) == 0)
      return row;
  throw HException(QStringLiteral("no property for option ") + QString::fromLatin1(option));
}

// The -x names and the file types they give.
const char *const fileTypes[][2] = {
  {"a", "Library"},
  {"asm", "Assembly"},
  {"c", "C"},
  {"c++", "C++"},
  {"ld", "Linker Script"},
  // The project system's own name of the type, so that the link takes the
  // file as an object.
  {"o", "Object file"},
};

typedef ZephBuildArgParse::FormatWord FormatWord;

// Each row fills either the level or the feature. Level words replace one another in a single
// property, while feature words each switch on a property of their own, so -printf=l and -printf=f
// can be combined.
const FormatWord printfWords[] = {
  {"i", "int", nullptr},
  {"l", "long", nullptr},
  {"ll", "long long", nullptr},
  {"f", nullptr, "linker_printf_fp_enabled"},
  {"wp", nullptr, "linker_printf_width_precision_supported"},
  {"wc", nullptr, "linker_printf_wchar_enabled"},
};

const FormatWord scanfWords[] = {
  {"i", "int", nullptr},
  {"l", "long", nullptr},
  {"ll", "long long", nullptr},
  {"f", nullptr, "linker_scanf_fp_enabled"},
  {"wp", nullptr, "linker_scanf_character_group_matching_enabled"},
};

} // namespace

ZephBuildArgParse::ZephBuildArgParse(ErrorChannel &channel, ARMProjectSystem &projectSystem,
                                     ProjectElement *project, const QString &templatesList)
  : ArgParse(channel), projectSystem_(projectSystem), project_(project), templatesList_(templatesList)
{
  const int pass = 1;
  // These switches only fill members. They are read by finish(), buildFlags() or the owner of the
  // parser and have no handler.
  addOption("-ansi", Flag, pass, nullptr, &ansi);
  addOption("-ar", Flag, pass, nullptr, &archive);
  addOption("-c", Flag, pass, nullptr, &compileOnly);
  addOption("-E", Flag, pass, nullptr, &preprocessOnly);
  addOption("-g", Flag, pass, nullptr, &debug);
  addOption("-help", Flag, pass, nullptr, &help);
  addOption("-makedepend", Flag, pass, nullptr, &makeDepend);
  addOption("-make", Flag, pass, nullptr, &make);
  addOption("-n", Flag, pass, nullptr, &dryRun);
  addOption("-nostderr", Flag, pass, nullptr, &noStderr);
  addOption("-v", Flag, pass, nullptr, &verbose);

  // Values checked against the property's list of choices.
  for (const char *option : {"-arch=", "-cpu=", "-mcpu=", "-fpabi=", "-mfloat-abi=", "-fpu=", "-F"})
    addOption(option, Joined, pass, &ZephBuildArgParse::onChoose);
  for (const char *option : {"-be", "-mbig-endian", "-mlittle-endian"})
    addOption(option, Flag, pass, &ZephBuildArgParse::onChoose);
  addOption("-mthumb", Flag, pass, &ZephBuildArgParse::onThumb);
  // Values stored without a check, a repeated option replacing the earlier value.
  for (const char *option : {"-exceptions", "-I-", "-l-", "-M", "-rtti", "-sd"})
    addOption(option, Flag, pass, &ZephBuildArgParse::onSet);
  for (const char *option : {"-L", "-Rc,", "-Rd,", "-Ri,", "-Rk,", "-Rv,", "-Rz,", "-w", "-we"})
    addOption(option, Joined, pass, &ZephBuildArgParse::onSet);
  addOption("-e", NextWord, pass, &ZephBuildArgParse::onSet);
  // Options that may be repeated and build up a list.
  for (const char *option : {"-d", "-D", "-I", "-J", "-K", "-U", "-Wa,", "-Wc,", "-Wl,"})
    addOption(option, Joined, pass, &ZephBuildArgParse::onAppend);

  addOption("-o", NextWord, pass, &ZephBuildArgParse::onOutput);
  addOption("-g1", Flag, pass, &ZephBuildArgParse::onDebugLevel1);
  addOption("-Thumb", Flag, pass, &ZephBuildArgParse::onThumb);
  addOption("-O", Joined, pass, &ZephBuildArgParse::onOptimization);
  addOption("-printf=", Joined, pass, &ZephBuildArgParse::onPrintf);
  addOption("-scanf=", Joined, pass, &ZephBuildArgParse::onScanf);
  addOption("-x", Joined, pass, &ZephBuildArgParse::onFileType);
  addOption("-y", Joined, pass, &ZephBuildArgParse::onTemplate);
  addOption("-z", Joined, pass, &ZephBuildArgParse::onProperty);
}

ZephBuildArgParse::~ZephBuildArgParse() = default;

// Command line words are in the local 8-bit encoding, unlike the table texts, which are converted
// as Latin-1. Null gives a null string.
QString ZephBuildArgParse::text(const char *value)
{
  return value ? QString::fromLocal8Bit(value) : QString();
}

// For names written in this code, where a miss is an internal error and throws. Names typed by the
// user go through onProperty, which reports them instead.
PropertyClass *ZephBuildArgParse::property(const char *name) const
{
  PropertyClass *found = projectSystem_.propertyClass(QString::fromLatin1(name));
  if (!found)
    throw HException(QStringLiteral("the project system has no property ") + QString::fromLatin1(name));
  return found;
}

void ZephBuildArgParse::set(const char *name, const QString &value)
{
  projectSystem_.setPropertyValue(project_, property(name), common, value);
}

// Adds to the project's own value with a semicolon in front, whether or not there was a value
// before. Starting from an empty one, -DA -DB gives ";A;B", so the list can begin with an empty
// item.
void ZephBuildArgParse::append(const char *name, const char *value)
{
  const PropertyClass *p = property(name);
  projectSystem_.setPropertyValue(project_, p, common,
                                  ProjectSystem::localPropertyValue(project_, p, common) + QLatin1Char(';') +
                                      text(value));
}

// Stores the spelling from the list of choices, never the user's: with anyCase, "cortex-m4" is
// stored as "Cortex-M4". The exact pass comes first so that a choice spelled precisely wins over
// one that differs only in case. If nothing matches, the property keeps its value and the error
// lists the choices.
void ZephBuildArgParse::chooseValue(const PropertyClass *p, const QString &value, bool anyCase)
{
  const QStringList choices = p->enumerates();
  for (const QString &choice : choices) {
    if (choice == value) {
      projectSystem_.setPropertyValue(project_, p, common, choice);
      return;
    }
  }
  if (anyCase)
    for (const QString &choice : choices)
      if (choice.compare(value, Qt::CaseInsensitive) == 0) {
        projectSystem_.setPropertyValue(project_, p, common, choice);
        return;
      }
  error() << value.toLocal8Bit().constData() << " unsupported - choose from:\n"
          << choices.join(QLatin1Char('\n')).toLocal8Bit().constData() << '\n';
}

void ZephBuildArgParse::chooseValue(const char *propertyName, const QString &value)
{
  chooseValue(property(propertyName), value);
}

// The file type in force is copied to the file when its name is read, so -x affects only the files
// after it: in "a.c -xc++ b.c" just b.c is marked as C++. With no -x so far, the type is left
// unset.
void ZephBuildArgParse::argument(const char *word)
{
  auto *file = new ProjectElement("file");
  ProjectSystem::appendChild(project_, file);
  ProjectSystem::setFileName(file, text(word));
  if (!currentFileType.isEmpty())
    projectSystem_.setPropertyValue(file, projectSystem_.file_type, common, currentFileType);
  // Also serves finish() as the sign that there was any input at all.
  lastFile_ = file;
}

void ZephBuildArgParse::onChoose(const char *option, const char *value)
{
  const PropertyOption &row = propertyOption(option);
  // Core names in any case (cortex-m4 for Cortex-M4), and gcc's spelling
  // of the floating-point ABIs (hard for Hard).
  const bool anyCase = !strcmp(option, "-cpu=") || !strcmp(option, "-mcpu=") || !strcmp(option, "-mfloat-abi=");
  // For example, "-mfloat-abi=hard" has no fixed value in its row, so "hard" is looked up and
  // stored as "Hard", while "-be" takes "Big" from its row.
  chooseValue(property(row.property), row.value ? QString::fromLatin1(row.value) : text(value), anyCase);
}

void ZephBuildArgParse::onSet(const char *option, const char *value)
{
  const PropertyOption &row = propertyOption(option);
  set(row.property, row.value ? QString::fromLatin1(row.value) : text(value));
}

void ZephBuildArgParse::onAppend(const char *option, const char *value)
{
  append(propertyOption(option).property, value);
}

void ZephBuildArgParse::onOutput(const char *, const char *value)
{
  // Only remembered here, because the property it belongs to depends on switches that may still
  // follow. The last -o wins.
  outputFile = text(value);
}

void ZephBuildArgParse::onDebugLevel1(const char *, const char *)
{
  chooseValue("gcc_debugging_level", QStringLiteral("Level 1"));
  // Without this, finish() would write "No" for the debug information unless -g was given as well.
  debug = true;
}

// Both properties change together, so that the libraries chosen match the instruction set of the
// compiled code.
void ZephBuildArgParse::onThumb(const char *, const char *)
{
  chooseValue("arm_instruction_set", QStringLiteral("Thumb"));
  chooseValue("arm_library_instruction_set", QStringLiteral("Thumb"));
}

// Only the first character of the value is looked at. An empty value has its terminating zero
// there and ends in the default case.
void ZephBuildArgParse::onOptimization(const char *, const char *value)
{
  QString level;
  switch (value[0]) {
  case '0':
    level = QStringLiteral("None");
    break;
  case '1':
    level = QStringLiteral("Level 1");
    break;
  case '2':
    level = QStringLiteral("Level 2");
    break;
  case '3':
    level = QStringLiteral("Level 3");
    break;
  case 'g':
  case 'G':
    level = QStringLiteral("Debug");
    break;
  case 's':
  case 'S':
    // The only level that also selects a library variant; the others leave that property as it is.
    chooseValue("arm_library_optimization", QStringLiteral("Small"));
    level = QStringLiteral("Optimize For Size");
    break;
  default:
    error() << value << " unsupported optimization level\n";
    // After the error a valid level is still needed for the call below.
    level = QStringLiteral("None");
  }
  chooseValue("gcc_optimization_level", level);
}

// The first row with the same word decides. With the printf table, "ll" chooses "long long" for
// levelProperty, and "wp" sets its own property to "Yes" without touching the level. The parameter
// what is used only in the error text.
void ZephBuildArgParse::applyFormatWord(const FormatWord *words, size_t count, const char *levelProperty,
                                        const char *value, const char *what)
{
  for (size_t i = 0; i < count; ++i) {
    if (strcmp(words[i].word, value) != 0)
      continue;
    if (words[i].level)
      chooseValue(levelProperty, QString::fromLatin1(words[i].level));
    else
      set(words[i].feature, QStringLiteral("Yes"));
    return;
  }
  error() << value << " unsupported " << what << " option\n";
}

void ZephBuildArgParse::onPrintf(const char *, const char *value)
{
  applyFormatWord(printfWords, std::size(printfWords), "linker_printf_fmt_level", value, "printf");
}

void ZephBuildArgParse::onScanf(const char *, const char *value)
{
  applyFormatWord(scanfWords, std::size(scanfWords), "linker_scanf_fmt_level", value, "scanf");
}

// Sets the type for the files that follow, until the next -x. An unknown name is reported and
// leaves the previous type in force.
void ZephBuildArgParse::onFileType(const char *, const char *value)
{
  for (const auto &row : fileTypes) {
    if (strcmp(row[0], value) == 0) {
      currentFileType = QString::fromLatin1(row[1]);
      return;
    }
  }
  error() << value << " unsupported file type\n";
}

void ZephBuildArgParse::onTemplate(const char *, const char *value)
{
  // The template list is loaded at the first -y and kept for later ones, so command lines without
  // -y never read it. Without a SystemMacros instance the path is used unexpanded.
  if (!templates_) {
    const SystemMacros *macros = SystemMacros::instance();
    const QString list = macros ? macros->expandMacros({}, templatesList_) : templatesList_;
    templates_ = std::make_unique<ProjectTemplates>(list);
  }
  XMLElement *found = templates_->findTemplate(text(value));
  if (!found) {
    error() << value << " can't find template\n";
    return;
  }
  templates_->expandProject(ProjectSystem::solutionOf(project_), project_, found, QStringList());
}

void ZephBuildArgParse::onProperty(const char *, const char *value)
{
  // Splits at the first equals sign, so "name=a=b" sets name to "a=b", and nothing after the sign
  // gives an empty value.
  const char *equals = strchr(value, '=');
  if (!equals) {
    error() << value << " missing =\n";
    return;
  }
  const QString name = QString::fromLocal8Bit(value, int(equals - value));
  const QString propertyValue = text(equals + 1);
  const PropertyClass *found = projectSystem_.propertyClass(name);
  // A name that is no property may still be a property group. The group is then kept in found, so
  // it also passes through the type check and the write at the end.
  if (!found) {
    if (PropertyValueGroupClass *group = projectSystem_.propertyGroup(project_, common, name)) {
      projectSystem_.setPropertyGroupValue(project_, common, group, propertyValue);
      found = group;
    }
  }
  if (!found) {
    error() << value << " unable to find property\n";
    return;
  }
  // An enumeration is checked with the exact spelling of its choices; other types accept the text
  // unchecked.
  if (found->type() == PropertyClass::Enumeration)
    chooseValue(found, propertyValue);
  else
    projectSystem_.setPropertyValue(project_, found, common, propertyValue);
}

// Its errors do not stop it: the remaining properties are set all the same, and the caller has to
// look at the error channel before building.
void ZephBuildArgParse::finish()
{
  // Linking and archiving need a name for their result. With -c or -E a missing -o is accepted,
  // and the object file name property is then left alone.
  if (!compileOnly && !preprocessOnly && outputFile.isEmpty())
    error() << "-o option required\n";
  // Compiling or preprocessing nothing is a wrong command line, not a
  // build that succeeded.
  else if ((compileOnly || preprocessOnly) && !lastFile_)
    error() << "no input files\n";

  QString type;
  const char *outputProperty;
  // Tested before archive, so -c or -E together with -ar still gives an object file project.
  if (compileOnly || preprocessOnly) {
    type = QStringLiteral("Object file");
    outputProperty = "build_object_file_name";
  } else if (archive) {
    type = QStringLiteral("Library");
    outputProperty = "build_output_file_name";
  } else {
    type = QStringLiteral("Executable");
    outputProperty = "build_output_file_name";
  }
  projectSystem_.setPropertyValue(project_, projectSystem_.project_type, common, type);
  if (!outputFile.isEmpty())
    set(outputProperty, outputFile);
  // The next three properties are written whether or not their switches were given, so they
  // replace a value set earlier through -z.
  const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
  set("build_debug_information", debug ? yes : no);
  set("c_enforce_ansi_checking", ansi ? yes : no);
  set("arm_supply_absolute_file_path", no);
  // With -make the property is not touched, so a value from a template or -z stays.
  if (!make)
    set("keep_linker_script_file", no);
  // Comes last, after the files and all properties are in place, so that the index covers the
  // finished project.
  projectSystem_.reindex();
}

// -makedepend is tested first and therefore wins when -make is given too. Call it after parsing,
// since it reads the switches as they stand.
int ZephBuildArgParse::buildFlags() const
{
  if (makeDepend)
    return 266;
  if (make)
    return 256;
  return 778;
}
