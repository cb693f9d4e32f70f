// The command line of cc, parsed in process into the project it builds:
// every option against the property values it leaves on the project in
// "Common", the flags, the file nodes, and every error text.
#include "ARMProjectSystem.h"
#include "ProjectElement.h"
#include "PropertyValueGroupClass.h"
#include "SystemMacros.h"
#include "ZephBuildArgParse.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

const QString common = QStringLiteral("Common");

void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

class CcOptionsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(directory.isValid());
    solution = projectSystem.newSolution(QString(), directory.path());
    project = projectSystem.newProject(solution, QString(), QString(), QString());
    templatesFile = directory.filePath("project_templates.xml");
  }

  // Parses the words (and settles the project as the program does before
  // a build when finish is set); the errors are left in errors.
  ZephBuildArgParse &parse(std::vector<const char *> words, bool finish = false)
  {
    parser = std::make_unique<ZephBuildArgParse>(channel, projectSystem, project, templatesFile);
    parser->parse(int(words.size()), words.data(), 1);
    if (finish)
      parser->finish();
    return *parser;
  }

  // A new project and no errors so far, for the next row of a table.
  void reset()
  {
    SetUp();
    stream.str(std::string());
    channel.errorCount = 0;
  }

  QString local(const char *name, ProjectElement *node = nullptr) const
  {
    const PropertyClass *p = projectSystem.propertyClass(QString::fromLatin1(name));
    EXPECT_NE(p, nullptr) << name;
    return ProjectSystem::localPropertyValue(node ? node : project, p, common);
  }

  std::string errors() const { return stream.str(); }

  SystemMacros macros;
  QTemporaryDir directory;
  ARMProjectSystem projectSystem{QString(), {QString()}, false};
  ProjectElement *solution = nullptr;
  ProjectElement *project = nullptr;
  QString templatesFile;
  std::ostringstream stream;
  ErrorChannel channel{"cc", stream};
  std::unique_ptr<ZephBuildArgParse> parser;
};

struct PropertyRow
{
  std::vector<const char *> words;
  const char *property;
  const char *value;
};

const PropertyRow propertyRows[] = {
  {{"-arch=v7M"}, "arm_architecture", "v7M"},
  {{"-be"}, "arm_endian", "Big"},
  {{"-cpu=Cortex-M3"}, "arm_core_type", "Cortex-M3"},
  // gcc's spellings, core names in any case.
  {{"-mcpu=cortex-m4"}, "arm_core_type", "Cortex-M4"},
  {{"-cpu=cortex-m0"}, "arm_core_type", "Cortex-M0"},
  {{"-mcpu=CORTEX-M7"}, "arm_core_type", "Cortex-M7"},
  {{"-mfloat-abi=hard"}, "arm_fp_abi", "Hard"},
  {{"-mfloat-abi=softfp"}, "arm_fp_abi", "SoftFP"},
  {{"-mbig-endian"}, "arm_endian", "Big"},
  {{"-be", "-mlittle-endian"}, "arm_endian", "Little"},
  {{"-mthumb"}, "arm_instruction_set", "Thumb"},
  {{"-dstack_size=0x400"}, "link_symbol_definitions", ";stack_size=0x400"},
  {{"-Dfoo", "-Dbar=1"}, "c_preprocessor_definitions", ";foo;bar=1"},
  {{"-e", "start"}, "gcc_entry_point", "start"},
  {{"-exceptions"}, "cpp_enable_exceptions", "Yes"},
  {{"-fpabi=SoftFP"}, "arm_fp_abi", "SoftFP"},
  {{"-fpu=FPv4-SP-D16"}, "arm_fpu_type", "FPv4-SP-D16"},
  {{"-Fbin"}, "linker_output_format", "bin"},
  {{"-Fhex"}, "linker_output_format", "hex"},
  {{"-Fsrec"}, "linker_output_format", "srec"},
  {{"-g1"}, "gcc_debugging_level", "Level 1"},
  {{"-I-"}, "c_ignore_includes", "Yes"},
  {{"-Iinc", "-Iinc two"}, "c_user_include_directories", ";inc;inc two"},
  {{"-Jsys"}, "c_system_include_directories", ";sys"},
  {{"-Kmain", "-Kisr"}, "linker_keep_symbols", ";main;isr"},
  {{"-L/opt/lib", "-L/usr/lib"}, "link_standard_libraries_directory", "/usr/lib"},
  {{"-l-"}, "link_include_standard_libraries", "No"},
  {{"-M"}, "linker_map_file", "Yes"},
  {{"-O0"}, "gcc_optimization_level", "None"},
  {{"-O1"}, "gcc_optimization_level", "Level 1"},
  {{"-O2"}, "gcc_optimization_level", "Level 2"},
  {{"-O2fast"}, "gcc_optimization_level", "Level 2"},
  {{"-O3"}, "gcc_optimization_level", "Level 3"},
  {{"-O3", "-O1"}, "gcc_optimization_level", "Level 1"},
  {{"-Og"}, "gcc_optimization_level", "Debug"},
  {{"-OG"}, "gcc_optimization_level", "Debug"},
  {{"-Os"}, "gcc_optimization_level", "Optimize For Size"},
  {{"-OS"}, "arm_library_optimization", "Small"},
  {{"-printf=i"}, "linker_printf_fmt_level", "int"},
  {{"-printf=l"}, "linker_printf_fmt_level", "long"},
  {{"-printf=ll"}, "linker_printf_fmt_level", "long long"},
  {{"-printf=f"}, "linker_printf_fp_enabled", "Yes"},
  {{"-printf=wp"}, "linker_printf_width_precision_supported", "Yes"},
  {{"-printf=wc"}, "linker_printf_wchar_enabled", "Yes"},
  {{"-rtti"}, "cpp_enable_rtti", "Yes"},
  {{"-Rc,.fast_code"}, "default_code_section", ".fast_code"},
  {{"-Rd,.fast_data"}, "default_data_section", ".fast_data"},
  {{"-Ri,.isr_code"}, "default_isr_section", ".isr_code"},
  {{"-Rk,.consts"}, "default_const_section", ".consts"},
  {{"-Rv,.vector_table"}, "default_vector_section", ".vector_table"},
  {{"-Rz,.zeroed"}, "default_zeroed_section", ".zeroed"},
  {{"-scanf=i"}, "linker_scanf_fmt_level", "int"},
  {{"-scanf=l"}, "linker_scanf_fmt_level", "long"},
  {{"-scanf=ll"}, "linker_scanf_fmt_level", "long long"},
  {{"-scanf=f"}, "linker_scanf_fp_enabled", "Yes"},
  {{"-scanf=wp"}, "linker_scanf_character_group_matching_enabled", "Yes"},
  {{"-sd"}, "double_is_float", "Yes"},
  {{"-Thumb"}, "arm_instruction_set", "Thumb"},
  {{"-Thumb"}, "arm_library_instruction_set", "Thumb"},
  {{"-UNDEBUG"}, "c_preprocessor_undefinitions", ";NDEBUG"},
  {{"-w"}, "build_suppress_warnings", "Yes"},
  {{"-w"}, "build_treat_warnings_as_errors", ""},
  {{"-we"}, "build_treat_warnings_as_errors", "Yes"},
  {{"-we"}, "build_suppress_warnings", ""},
  {{"-Wa,--defsym=X=1"}, "asm_additional_options", ";--defsym=X=1"},
  {{"-Wc,-ffast-math", "-Wc,-fno-common"}, "c_additional_options", ";-ffast-math;-fno-common"},
  {{"-Wl,--gc-sections"}, "linker_additional_options", ";--gc-sections"},
  // -z sets a property by its name, choosing among an enumeration's values.
  {{"-zc_preprocessor_definitions=A;B"}, "c_preprocessor_definitions", "A;B"},
  {{"-zarm_fp_abi=Hard"}, "arm_fp_abi", "Hard"},
  {{"-zbuild_quietly="}, "build_quietly", ""},
  {{"-zlinker_additional_options=a=b"}, "linker_additional_options", "a=b"},
  // A later option overrides an earlier one.
  {{"-cpu=Cortex-M3", "-zarm_core_type=Cortex-M4"}, "arm_core_type", "Cortex-M4"},
};

TEST_F(CcOptionsTest, EachOptionSetsItsProperty)
{
  for (const PropertyRow &row : propertyRows) {
    reset();
    parse(row.words);
    const std::string what = std::string(row.words[0]) + (row.words.size() > 1 ? " ..." : "");
    EXPECT_EQ(local(row.property).toStdString(), row.value) << what;
    EXPECT_EQ(errors(), "") << what;
    EXPECT_EQ(channel.errorCount, 0) << what;
  }
}

TEST_F(CcOptionsTest, FlagsAreKeptForTheRun)
{
  ZephBuildArgParse &p = parse({"-ansi", "-ar", "-c", "-E", "-g", "-makedepend", "-make", "-n", "-nostderr", "-v"});
  EXPECT_TRUE(p.ansi && p.archive && p.compileOnly && p.preprocessOnly && p.debug && p.makeDepend && p.make &&
              p.dryRun && p.noStderr && p.verbose);
  EXPECT_EQ(errors(), "");
  ZephBuildArgParse &q = parse({"-o", "out.elf"});
  EXPECT_FALSE(q.ansi || q.archive || q.compileOnly || q.preprocessOnly || q.debug || q.makeDepend || q.make ||
               q.dryRun || q.noStderr || q.verbose || q.help);
  EXPECT_EQ(q.outputFile, "out.elf");
  EXPECT_TRUE(parse({"-help"}).help);
  // -g1 asks for debug information as -g does.
  EXPECT_TRUE(parse({"-g1"}).debug);
}

TEST_F(CcOptionsTest, TheFlagsDecideTheProjectTypeAndTheOutput)
{
  struct Row
  {
    std::vector<const char *> words;
    const char *type, *objectName, *outputName, *debug, *ansi, *keepScript;
    int flags;
  } rows[] = {
    {{"-c", "a.c"}, "Object file", "", "", "No", "No", "No", 778},
    {{"-c", "-o", "obj/x.o", "a.c"}, "Object file", "obj/x.o", "", "No", "No", "No", 778},
    {{"-E", "-o", "x.i", "a.c"}, "Object file", "x.i", "", "No", "No", "No", 778},
    {{"-ar", "-o", "libx.a", "a.o"}, "Library", "", "libx.a", "No", "No", "No", 778},
    {{"-o", "app.elf", "-g", "-ansi", "a.c"}, "Executable", "", "app.elf", "Yes", "Yes", "No", 778},
    {{"-g1", "-o", "app.elf", "a.c"}, "Executable", "", "app.elf", "Yes", "No", "No", 778},
    {{"-make", "-o", "app.elf", "a.c"}, "Executable", "", "app.elf", "No", "No", "", 256},
    {{"-makedepend", "-c", "a.c"}, "Object file", "", "", "No", "No", "No", 266},
    {{"-makedepend", "-make", "-c", "a.c"}, "Object file", "", "", "No", "No", "", 266},
  };
  for (const Row &row : rows) {
    reset();
    parse(row.words, true);
    const std::string what = row.words[0] + std::string(" ") + row.words[1];
    EXPECT_EQ(errors(), "") << what;
    EXPECT_EQ(local("project_type").toStdString(), row.type) << what;
    EXPECT_EQ(local("build_object_file_name").toStdString(), row.objectName) << what;
    EXPECT_EQ(local("build_output_file_name").toStdString(), row.outputName) << what;
    EXPECT_EQ(local("build_debug_information").toStdString(), row.debug) << what;
    EXPECT_EQ(local("c_enforce_ansi_checking").toStdString(), row.ansi) << what;
    EXPECT_EQ(local("arm_supply_absolute_file_path").toStdString(), "No") << what;
    EXPECT_EQ(local("keep_linker_script_file").toStdString(), row.keepScript) << what;
    EXPECT_EQ(parser->buildFlags(), row.flags) << what;
  }
}

TEST_F(CcOptionsTest, FilesBecomeFileNodesWithTheTypeCurrentAtTheirPlace)
{
  ZephBuildArgParse &p = parse({"first.c", "-xc", "second.txt", "-xasm", "dir/third.c", "-xpascal", "fourth",
                                "-xc++", "five.c", "-xld", "six", "-xo", "seven.bin", "-xa", "eight"});
  EXPECT_EQ(errors(), "cc: error: pascal unsupported file type\n");
  std::vector<std::pair<std::string, std::string>> files;
  for (ProjectElement *node = ProjectSystem::firstChild(project); node; node = ProjectSystem::nextSibling(node))
    if (ProjectSystem::isFile(node))
      files.emplace_back(ProjectSystem::fileNameText(node).toStdString(), local("file_type", node).toStdString());
  const std::vector<std::pair<std::string, std::string>> expected = {
    {"first.c", ""},       {"second.txt", "C"},       {"dir/third.c", "Assembly"}, {"fourth", "Assembly"},
    {"five.c", "C++"},     {"six", "Linker Script"}, {"seven.bin", "Object file"}, {"eight", "Library"}};
  EXPECT_EQ(files, expected);
  // A file without a type takes the one its extension gives.
  ProjectElement *first = ProjectSystem::firstChild(project);
  while (first && !ProjectSystem::isFile(first))
    first = ProjectSystem::nextSibling(first);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(projectSystem.fileType(first, common), "C");
  EXPECT_EQ(ProjectSystem::fileNameText(p.lastFile()), "eight");
  EXPECT_EQ(p.currentFileType, "Library");
}

struct ErrorRow
{
  std::vector<const char *> words;
  const char *text;
};

const ErrorRow errorRows[] = {
  {{"-fpabi=hard"}, "cc: error: hard unsupported - choose from:\nSoft\nSoftFP\nHard\nNone\n"},
  {{"-Fbinary"}, "cc: error: binary unsupported - choose from:\nNone\nbin\nsrec\nhex\n"},
  {{"-arch=v9A"},
   "cc: error: v9A unsupported - choose from:\nv4T\nv5TE\nv6\nv6M\nv7M\nv7EM\nv7R\nv7A\nv8M_Baseline\nv8M_Mainline\n"},
  {{"-O"}, "cc: error:  unsupported optimization level\n"},
  {{"-Ox2"}, "cc: error: x2 unsupported optimization level\n"},
  {{"-printf=q"}, "cc: error: q unsupported printf option\n"},
  {{"-printf="}, "cc: error:  unsupported printf option\n"},
  {{"-scanf=wc"}, "cc: error: wc unsupported scanf option\n"},
  {{"-xcpp"}, "cc: error: cpp unsupported file type\n"},
  {{"-ynothing"}, "cc: error: nothing can't find template\n"},
  {{"-zarm_fp_abi"}, "cc: error: arm_fp_abi missing =\n"},
  {{"-zno_such_property=1"}, "cc: error: no_such_property=1 unable to find property\n"},
  {{"-zarm_fp_abi=hard"}, "cc: error: hard unsupported - choose from:\nSoft\nSoftFP\nHard\nNone\n"},
  {{"-Wall"}, "cc: error: unrecognised option -Wall\n"},
  {{"-lm"}, "cc: error: unrecognised option -lm\n"},
  {{"-o"}, "cc: error: expected argument for option -o\n"},
  {{"-e"}, "cc: error: expected argument for option -e\n"},
};

TEST_F(CcOptionsTest, EachErrorTextIsReportedAndCounted)
{
  for (const ErrorRow &row : errorRows) {
    reset();
    parse(row.words);
    EXPECT_EQ(errors(), row.text) << row.words[0];
    EXPECT_EQ(channel.errorCount, 1) << row.words[0];
  }
}

TEST_F(CcOptionsTest, FailedChoicesLeaveTheValue)
{
  // An unsupported level still chooses "None"; an unsupported file type or
  // choice leaves what was there.
  parse({"-O2", "-O"});
  EXPECT_EQ(local("gcc_optimization_level"), "None");
  parse({"-fpabi=Hard", "-fpabi=hard", "-xc", "-xcpp", "a"});
  EXPECT_EQ(local("arm_fp_abi"), "Hard");
  EXPECT_EQ(parser->currentFileType, "C");
  EXPECT_EQ(channel.errorCount, 3);
}

TEST_F(CcOptionsTest, SeveralErrorsAreReportedInOneRun)
{
  parse({"-Ox", "-xq", "a.c"}, true);
  EXPECT_EQ(errors(), "cc: error: x unsupported optimization level\n"
                      "cc: error: q unsupported file type\n"
                      "cc: error: -o option required\n");
  EXPECT_EQ(channel.errorCount, 3);
}

TEST_F(CcOptionsTest, LinkOrArchiveNeedsAnOutputName)
{
  for (auto words : {std::vector<const char *>{"a.c"}, std::vector<const char *>{"-ar", "a.o"}}) {
    reset();
    parse(words, true);
    EXPECT_EQ(errors(), "cc: error: -o option required\n") << words[0];
    EXPECT_EQ(channel.errorCount, 1);
  }
  for (auto words : {std::vector<const char *>{"-c", "a.c"}, std::vector<const char *>{"-E", "a.c"}}) {
    reset();
    parse(words, true);
    EXPECT_EQ(errors(), "") << words[0];
  }
}

// As the GNU driver: a compile or preprocessing run without a file is an
// error, also when the word after an option that takes one was the file.
TEST_F(CcOptionsTest, CompileOrPreprocessNeedsAnInputFile)
{
  for (auto words : {std::vector<const char *>{"-c"}, std::vector<const char *>{"-E"},
                     std::vector<const char *>{"-c", "-o", "a.c"},
                     std::vector<const char *>{"-E", "-e", "a.c"}}) {
    reset();
    parse(words, true);
    EXPECT_EQ(errors(), "cc: error: no input files\n") << words.back();
    EXPECT_EQ(channel.errorCount, 1) << words.back();
  }
}

TEST_F(CcOptionsTest, OptionFilesAddOptions)
{
  const QString file = directory.filePath("options.txt");
  writeFile(file, "# compile for the M3\n-cpu=Cortex-M3 -Dfoo\n\"-DMESSAGE=two words\"\n");
  const QByteArray word = "@" + QFile::encodeName(file);
  parse({word.constData(), "-Dlast"});
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(local("arm_core_type"), "Cortex-M3");
  EXPECT_EQ(local("c_preprocessor_definitions"), ";foo;MESSAGE=two words;last");
}

TEST_F(CcOptionsTest, TemplateSetsItsPropertiesSoItComesFirst)
{
  writeFile(templatesFile, "<projects>\n"
                           "  <project template_name=\"Board\" type=\"Executable\">\n"
                           "    <property name=\"arm_core_type\" value=\"Cortex-M4\"/>\n"
                           "    <property name=\"c_preprocessor_definitions\" value=\"BOARD\"/>\n"
                           "  </project>\n"
                           "</projects>\n");
  parse({"-yBoard", "-Dfoo", "-Thumb"});
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(local("arm_core_type"), "Cortex-M4");
  EXPECT_EQ(local("c_preprocessor_definitions"), "BOARD;foo");
  EXPECT_EQ(local("arm_instruction_set"), "Thumb");
  // Given later, the template fills in only what the options left unset,
  // so its definitions are lost.
  reset();
  parse({"-Dfoo", "-cpu=Cortex-M3", "-yBoard"});
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(local("arm_core_type"), "Cortex-M3");
  EXPECT_EQ(local("c_preprocessor_definitions"), ";foo");
  EXPECT_EQ(local("project_type"), "Executable");
  // The templates are loaded once; a second -y finds them again.
  parse({"-yBoard", "-yMissing", "-yBoard"});
  EXPECT_EQ(errors(), "cc: error: Missing can't find template\n");
}

TEST_F(CcOptionsTest, PropertyGroupsAreSetByName)
{
  const QString groups = directory.filePath("groups.xml");
  writeFile(groups, "<propertyGroups>\n"
                    "  <group name=\"Heap\" default=\"Small\">\n"
                    "    <groupEntry name=\"Small\"><cdefine name=\"HEAP_SIZE\" value=\"1024\"/></groupEntry>\n"
                    "    <groupEntry name=\"None\"/>\n"
                    "  </group>\n"
                    "</propertyGroups>\n");
  projectSystem.setLocalValue(project, "property_groups_file_path", common, groups);
  parse({"-zHeap=None"});
  EXPECT_EQ(errors(), "");
  PropertyValueGroupClass *heap = projectSystem.propertyGroup(project, common, "Heap");
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, heap, common), "None");
  parse({"-zHeap=Huge"});
  EXPECT_EQ(errors(), "cc: error: Huge unsupported - choose from:\nSmall\nNone\n");
}

} // namespace
