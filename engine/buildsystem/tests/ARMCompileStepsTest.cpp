#include "ARMCompileSteps.h"
#include "ARMTestNode.h"
#include "ProductIdentity.h"
#include "ARMRunRecorded.h"
#include "RecordingBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

using Values = QMap<QString, QString>;

// The generic properties a C file of a new project reads, as the GCC
// project system defines them, with every Boolean "No".
Values generic()
{
  return {{"gcc_optimization_level", "None"},
          {"gcc_wchar_size", "32-Bit"},
          {"gcc_short_enum", "Minimal Container Size"},
          {"gcc_c_language_standard", "gnu99"},
          {"gcc_cplusplus_language_standard", "gnu++11"},
          {"gcc_emit_assembler_cfi", "No"},
          {"gcc_omit_frame_pointer", "No"},
          {"gcc_no_common", "No"},
          {"build_debug_information", "No"},
          {"build_quietly", "No"},
          {"build_treat_warnings_as_errors", "No"},
          {"build_suppress_warnings", "No"},
          {"build_remove_unused_symbols", "No"},
          {"gcc_enable_all_warnings", "No"},
          {"c_enforce_ansi_checking", "No"},
          {"c_ignore_includes", "No"},
          {"arm_supply_absolute_file_path", "No"},
          {"default_code_section", ".text"},
          {"default_data_section", ".data"},
          {"default_zeroed_section", ".bss"},
          {"default_const_section", ".rodata"}};
}

QStringList versions()
{
  return {"-D__MORVALEN_MAJOR_VERSION=" + QString::number(majorVersion()),
          "-D__MORVALEN_MINOR_VERSION=" + QString::number(minorVersion()),
          "-D__MORVALEN_REVISION=" + QString::number(releaseRevision())};
}

struct Fixture : ::testing::Test
{
  RecordingBuilder builder;
  bool failed = false;

  void run(const Values &set, int kind, const char *input, bool canRename = false, bool makeDependencies = true)
  {
    Values all = generic();
    for (auto it = set.begin(); it != set.end(); ++it)
      all.insert(it.key(), it.value());
    node = std::make_unique<ARMTestNode>(all);
    properties = std::make_unique<ARMNodeProperties>(node->node());
    ARMCompileSteps::Step step;
    step.node = properties.get();
    step.context.expandGlobal = [](const QString &text) {
      if (text.startsWith("$(CLANG:"))
        return QString("/inst/llvm/bin/clang");
      return text.mid(text.indexOf(':') + 1).chopped(1);
    };
    step.builder = &builder;
    step.kind = kind;
    step.nodeName = QString(input).section('/', -1);
    step.outputFile = "THUMB Debug/main.o";
    step.outputPath = "/p/THUMB Debug/main.o";
    step.inputs = QStringList{input};
    step.makeDependencies = makeDependencies;
    step.projectDirectory = "/p";
    step.intermediateDirectory = "/p/THUMB Debug";
    step.installationDirectory = "/inst";
    step.toolchainDirectory = "/tc";
    step.compilerCanRenameSections = canRename;
    step.fileEncoding = "Default";
    step.stopped = [this] { return failed; };
    step.preprocess = [this](const QString &in) {
      builder.runCommand("/p", {"preprocess", in}, "/p/THUMB Debug/main_PP.c");
      return QString("/p/THUMB Debug/main_PP.c");
    };
    if (kind == 4)
      ARMCompileSteps::assemble(step);
    else
      ARMCompileSteps::compile(step);
  }
  QStringList args(size_t i) const { return i < builder.commands.size() ? builder.commands[i].arguments : QStringList(); }

  std::unique_ptr<ARMTestNode> node;
  std::unique_ptr<ARMNodeProperties> properties;
};

using ARMCompileStepsTest = Fixture;

TEST_F(ARMCompileStepsTest, GccCFileOfANewProject)
{
  run({{"arm_core_type", "Cortex-M3"}}, 2, "main.c");
  ASSERT_EQ(builder.commands.size(), 3u);
  QStringList want = {"/tc/cc1", "-fmessage-length=0", "-fno-diagnostics-show-caret", "-mtp=soft",
                      "-mcpu=cortex-m3", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb", "-nostdinc",
                      "-D__SIZEOF_WCHAR_T=4", "-D__ARM_ARCH_7M__", "-D__MORVALEN_ARM"};
  want << versions()
       << QStringList{"-MD", "THUMB Debug/main.d", "-MQ", "THUMB Debug/main.o", "-v", "-std=gnu99",
                      "-fno-dwarf2-cfi-asm", "-fno-builtin", "-fshort-enums", "main.c", "-o", "/p/THUMB Debug/main.asm"};
  EXPECT_EQ(args(0), want);
  EXPECT_EQ(builder.commands[0].workingDirectory, "/p");
  EXPECT_EQ(builder.commands[0].outputFile, "/p/THUMB Debug/main.asm");
  EXPECT_EQ(args(1), QStringList({"/tc/as", "--traditional-format", "-mcpu=cortex-m3", "-mlittle-endian",
                                  "-mfloat-abi=soft", "-mthumb", "/p/THUMB Debug/main.asm", "-o",
                                  "THUMB Debug/main.o"}));
  EXPECT_EQ(builder.commands[1].outputFile, "/p/THUMB Debug/main.o");
  EXPECT_EQ(args(2), QStringList({"rm", "/p/THUMB Debug/main.asm"}));
  EXPECT_TRUE(builder.commands[2].outputFile.isEmpty());
  EXPECT_TRUE(builder.errors.isEmpty());
}

TEST_F(ARMCompileStepsTest, KeptAssemblyAndPreprocessorOutput)
{
  run({{"arm_keep_assembly", "Yes"}}, 2, "main.c");
  EXPECT_EQ(builder.commands.size(), 2u);
  builder.commands.clear();
  run({{"arm_keep_preprocessor_output", "Yes"}, {"arm_supply_absolute_file_path", "Yes"}}, 2, "src/main.c");
  ASSERT_EQ(builder.commands.size(), 4u);
  EXPECT_EQ(args(0), QStringList({"preprocess", "/p/src/main.c"}));
  EXPECT_TRUE(args(1).contains("-fpreprocessed"));
  EXPECT_FALSE(args(1).contains("-nostdinc"));
  EXPECT_FALSE(args(1).contains("-MD"));
  EXPECT_EQ(args(1).mid(args(1).size() - 3, 1), QStringList({"/p/THUMB Debug/main_PP.c"}));
}

TEST_F(ARMCompileStepsTest, SectionRenaming)
{
  const Values renamed = {{"default_code_section", ".fast"}, {"default_const_section", ".flashconst"}};
  run(renamed, 2, "main.c", true);
  ASSERT_EQ(builder.commands.size(), 3u);
  EXPECT_TRUE(args(0).contains("-mtext=.fast"));
  EXPECT_TRUE(args(0).contains("-mrodata=.flashconst"));
  EXPECT_FALSE(args(0).join(' ').contains("-mdata="));
  builder.commands.clear();
  run(renamed, 2, "main.c", false);
  ASSERT_EQ(builder.commands.size(), 4u);
  EXPECT_FALSE(args(0).join(' ').contains("-mtext="));
  EXPECT_EQ(args(1), QStringList({"/inst/bin/mungeas", "/p/THUMB Debug/main.asm", ".fast", ".data", ".bss",
                                  ".flashconst"}));
  EXPECT_TRUE(builder.commands[1].outputFile.isEmpty());
  builder.commands.clear();
  run({}, 2, "main.c", false);
  EXPECT_EQ(builder.commands.size(), 3u) << "no mungeas with the default names";
}

TEST_F(ARMCompileStepsTest, ClangCommands)
{
  run({{"arm_compiler_variant", "clang"}, {"gcc_optimization_level", "Debug"}, {"gcc_wchar_size", "16-Bit"},
       {"clang_merge_globals", "No"}, {"build_debug_information", "Yes"}, {"gcc_dwarf_version", "dwarf-4"},
       {"arm_core_type", "Cortex-M4"}},
      3, "m.cpp");
  ASSERT_EQ(builder.commands.size(), 3u);
  QStringList c = args(0);
  EXPECT_EQ(c.mid(0, 3), QStringList({"/inst/llvm/bin/clang", "-cc1", "-S"}));
  EXPECT_EQ(c[10], "c++");
  EXPECT_EQ(c[13], "-fno-rtti");
  for (const char *o : {"-O1", "-O2", "-Og", "-Os", "-mdisable-fp-elim", "-fshort-wchar", "-fno-short-enums"})
    EXPECT_FALSE(c.contains(o)) << o;
  for (const char *o : {"-mframe-pointer=all", "-fno-dwarf-directory-asm", "-mno-global-merge", "-fwchar-type=short",
                        "-fno-signed-wchar", "-dwarf-version=4", "-debug-info-kind=standalone", "-fshort-enums"})
    EXPECT_TRUE(c.contains(o)) << o;
  EXPECT_TRUE(args(1).endsWith("-dwarf-version=4"));
  EXPECT_EQ(args(1).mid(0, 2), QStringList({"/inst/llvm/bin/clang", "-cc1as"})) << "the listing is Clang's";
  builder.commands.clear();
  run({{"arm_compiler_variant", "clang"}, {"cpp_enable_exceptions", "Yes"}}, 3, "m.cpp");
  EXPECT_EQ(args(0).mid(13, 3), QStringList({"-fcxx-exceptions", "-fexceptions", "-fno-rtti"}));
}

TEST_F(ARMCompileStepsTest, NoDependencyOptionsWhenTheBuildSaysSo)
{
  run({}, 2, "main.c", false, false);
  EXPECT_FALSE(args(0).contains("-MD"));
  builder.commands.clear();
  run({}, 4, "start.s", false, false);
  EXPECT_FALSE(args(0).contains("-MD"));
}

TEST_F(ARMCompileStepsTest, GccDoubleIsFloatIsABuilderError)
{
  run({{"double_is_float", "Yes"}}, 2, "main.c");
  EXPECT_TRUE(builder.commands.empty());
  ASSERT_EQ(builder.errors.size(), 1);
  EXPECT_TRUE(builder.errors[0].contains("double_is_float"));
  builder.errors.clear();
  run({{"double_is_float", "Yes"}, {"arm_compiler_variant", "clang"}}, 2, "main.c");
  EXPECT_TRUE(builder.errors.isEmpty());
  EXPECT_EQ(builder.commands.size(), 3u);
}

TEST_F(ARMCompileStepsTest, OptionsFileErrorStopsTheStep)
{
  run({{"c_additional_options_from_file", "/missing opts"}}, 2, "main.c");
  EXPECT_TRUE(builder.commands.empty());
  EXPECT_EQ(builder.errors, QStringList({"Cannot load options file: /missing opts"}));
  builder.errors.clear();
  run({{"asm_additional_options_from_file", "/missing asm"}}, 4, "start.s");
  EXPECT_EQ(builder.commands.size(), 1u) << "only the preprocessing command ran";
  EXPECT_EQ(builder.errors, QStringList({"Cannot load options file: /missing asm"}));
}

TEST_F(ARMCompileStepsTest, AFailedCompileRunsNothingMore)
{
  failed = true;
  run({}, 2, "main.c");
  EXPECT_EQ(builder.commands.size(), 1u);
  builder.commands.clear();
  run({}, 4, "start.s");
  EXPECT_EQ(builder.commands.size(), 1u);
}

TEST_F(ARMCompileStepsTest, AssembleWithRenamedSections)
{
  run({{"default_data_section", ".fastdata"}, {"build_debug_information", "Yes"}, {"gcc_debugging_level", "Level 2"},
       {"build_treat_warnings_as_errors", "Yes"}},
      4, "start.s");
  ASSERT_EQ(builder.commands.size(), 4u);
  QStringList pp = args(0);
  EXPECT_EQ(pp.mid(0, 4), QStringList({"/tc/cc1", "-fmessage-length=0", "-fno-diagnostics-show-caret", "-E"}));
  EXPECT_FALSE(pp.contains("-P"));
  EXPECT_EQ(pp.mid(pp.size() - 5),
            QStringList({"-v", "-lang-asm", "start.s", "-o", "/p/THUMB Debug/start_PP.s"}));
  EXPECT_TRUE(pp.contains("-Werror"));
  EXPECT_EQ(args(1), QStringList({"/tc/as", "--traditional-format", "-march=armv4t", "-mlittle-endian",
                                  "-mfloat-abi=soft", "-mthumb-interwork", "/p/THUMB Debug/start_PP.s", "-o",
                                  "THUMB Debug/main.o", "-g", "-gdwarf-4", "--fatal-warnings"}));
  EXPECT_EQ(args(2), QStringList({"/tc/objcopy", "THUMB Debug/main.o", "--rename-section", ".data=.fastdata"}));
  EXPECT_EQ(args(3), QStringList({"rm", "/p/THUMB Debug/start_PP.s"}));
  builder.commands.clear();
  run({{"arm_keep_preprocessor_output", "Yes"}}, 4, "start.s");
  ASSERT_EQ(builder.commands.size(), 2u) << "default names: no objcopy; kept output: no rm";
  EXPECT_TRUE(args(0).contains("-P"));
}

// The recorded commands, run for real in a project directory whose name
// has blanks, quotes and "$": each argument arrives whole.
TEST(ARMCompileStepsReal, StepsBuildObjectsWithTheInstalledTools)
{
  QTemporaryDir dir;
  const QString project = dir.filePath("my \"pro ject\" $HOME;x");
  QDir().mkpath(project + "/src");
  QDir().mkpath(project + "/obj dir");
  QFile c(project + "/src/main.c");
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write("int counter = 1;\nconst int table[2] = {3, 4};\nint f(int i) { return table[i & 1] + counter; }\n");
  c.close();
  QFile s(project + "/src/start.s");
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write("\t.syntax unified\n\t.text\n\t.globl start\nstart:\n\tbx lr\n\t.data\nvalue:\t.word VALUE\n");
  s.close();
  for (const char *compiler : {"gcc", "clang"}) {
    for (int kind : {2, 4}) {
      Values set = generic();
      set.insert("arm_core_type", "Cortex-M4");
      set.insert("arm_fpu_type", "FPv4-SP-D16");
      set.insert("arm_fp_abi", "Hard");
      set.insert("arm_compiler_variant", compiler);
      set.insert("arm_assembler_variant", compiler);
      set.insert("build_debug_information", "Yes");
      set.insert("gcc_dwarf_version", "dwarf-4");
      set.insert("gcc_debugging_level", "Level 2");
      set.insert("build_quietly", "Yes");
      set.insert("arm_supply_absolute_file_path", "Yes");
      set.insert("c_preprocessor_definitions", "VALUE=42");
      set.insert("default_code_section", ".fast");
      set.insert("default_data_section", ".fastdata");
      ARMTestNode node(set);
      ARMNodeProperties properties = node.node();
      RecordingBuilder builder;
      ARMCompileSteps::Step step;
      step.node = &properties;
      step.context.expandGlobal = [](const QString &text) {
        QString value = text.mid(text.indexOf(':') + 1).chopped(1);
        return value.replace("$(TolmDir)", MORVALEN_INSTALL_TREE);
      };
      step.builder = &builder;
      step.kind = kind;
      step.nodeName = kind == 2 ? "main.c" : "start.s";
      step.outputFile = QString("obj dir/") + compiler + (kind == 2 ? "_main.o" : "_start.o");
      step.outputPath = project + "/" + step.outputFile;
      step.inputs = QStringList{kind == 2 ? "src/main.c" : "src/start.s"};
      step.projectDirectory = project;
      step.intermediateDirectory = project + "/obj dir";
      step.installationDirectory = MORVALEN_INSTALL_TREE;
      step.toolchainDirectory = MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin";
      if (kind == 2)
        ARMCompileSteps::compile(step);
      else
        ARMCompileSteps::assemble(step);
      ASSERT_TRUE(builder.errors.isEmpty()) << builder.errors.join('\n').toStdString();
      ASSERT_GE(builder.commands.size(), 3u);
      for (const RecordingBuilder::Command &command : builder.commands)
        expectAccepted(command);
      ASSERT_TRUE(QFile::exists(step.outputPath)) << compiler << kind;
      EXPECT_FALSE(QFile::exists(project + "/obj dir/" + compiler + "_main.asm"));
      EXPECT_FALSE(QFile::exists(project + "/obj dir/start_PP.s"));
      if (kind == 2)
        EXPECT_TRUE(QFile::exists(project + "/obj dir/" + compiler + "_main.d")) << compiler;
      QProcess readelf;
      readelf.start("arm-none-eabi-readelf", {"-S", "-W", "-A", "--debug-dump=info", step.outputPath});
      readelf.waitForFinished(60000);
      const QString elf = QString::fromLocal8Bit(readelf.readAll());
      EXPECT_TRUE(elf.contains(" .fast ")) << compiler << kind;
      EXPECT_TRUE(elf.contains(" .fastdata ")) << compiler << kind;
      EXPECT_TRUE(elf.contains("Tag_ABI_VFP_args: VFP registers") || kind == 4) << compiler;
      EXPECT_TRUE(elf.contains("Version:       4") || elf.contains("Version:                       4"))
        << compiler << kind;
    }
  }
}

// What the compile step adds for a processor variant, a file encoding and
// a unity folder, run through the installed compiler: gcc accepts each
// command, and what it made shows the option took effect (readelf's
// attributes as the driver makes them, the CMSE entry symbol, the string
// in UTF-8 as iconv converts it).
TEST(ARMCompileStepsReal, VariantsEncodingsAndUnityFoldersReachGcc)
{
  QTemporaryDir dir;
  const QString project = dir.filePath("p");
  QDir().mkpath(project + "/obj");
  auto write = [&](const QString &name, const QByteArray &text) {
    QFile f(project + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("mul.c", "int scale(int x) { return x * 10; }\n");
  write("entry.c", "int __attribute__((cmse_nonsecure_entry)) entry(int x) { return x + 1; }\n");
  write("latin.c", "const char word[] = \"caf\xe9 cr\xe8me\";\n");
  write("unity_all.c", "int a(void) { return 1; }\nint b(void) { return 2; }\n");
  auto tool = [](const QStringList &command) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.readAll();
  };
  const struct
  {
    const char *what;
    Values set;
    const char *input;
    QString encoding;
    bool unity;
    QString expectedArgument;
  } cases[] = {
    {"Cortex-M0 small multiplier", {{"arm_core_type", "Cortex-M0"}, {"arm_cm0_has_small_multiplier", "Yes"}}, "mul.c",
     "Default", false, "-mcpu=cortex-m0.small-multiply"},
    {"Cortex-M0+ small multiplier", {{"arm_core_type", "Cortex-M0+"}, {"arm_cm0_has_small_multiplier", "Yes"}},
     "mul.c", "Default", false, "-mcpu=cortex-m0plus.small-multiply"},
    {"Cortex-M1 small multiplier", {{"arm_core_type", "Cortex-M1"}, {"arm_cm0_has_small_multiplier", "Yes"}}, "mul.c",
     "Default", false, "-mcpu=cortex-m1.small-multiply"},
    {"v8-M CMSE", {{"arm_core_type", "v8M_Mainline"}, {"arm_v8M_has_cmse", "Yes"}}, "entry.c", "Default", false,
     "-mcmse"},
    {"Latin-1 source", {{"arm_core_type", "Cortex-M3"}}, "latin.c", "ISO 8859-1", false, "-finput-charset=ISO8859-1"},
    {"unity folder", {{"arm_core_type", "Cortex-M3"}}, "unity_all.c", "Default", true, QString()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Values set = generic();
    for (auto it = c.set.begin(); it != c.set.end(); ++it)
      set.insert(it.key(), it.value());
    ARMTestNode node(set);
    ARMNodeProperties properties = node.node();
    RecordingBuilder builder;
    ARMCompileSteps::Step step;
    step.node = &properties;
    step.context.expandGlobal = [](const QString &text) {
      QString value = text.mid(text.indexOf(':') + 1).chopped(1);
      return value.replace("$(TolmDir)", MORVALEN_INSTALL_TREE);
    };
    step.builder = &builder;
    step.kind = 2;
    step.nodeName = c.unity ? "unity" : c.input;
    step.unityFolder = c.unity;
    step.outputFile = QString("obj/") + QFileInfo(c.input).completeBaseName() + ".o";
    step.outputPath = project + "/" + step.outputFile;
    step.inputs = QStringList{c.input};
    step.projectDirectory = project;
    step.intermediateDirectory = project + "/obj";
    step.installationDirectory = MORVALEN_INSTALL_TREE;
    step.toolchainDirectory = MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin";
    step.fileEncoding = c.encoding;
    ARMCompileSteps::compile(step);
    ASSERT_TRUE(builder.errors.isEmpty()) << builder.errors.join('\n').toStdString();
    ASSERT_FALSE(builder.commands.empty());
    if (!c.expectedArgument.isEmpty())
      EXPECT_TRUE(builder.commands[0].arguments.contains(c.expectedArgument))
        << builder.commands[0].arguments.join(' ').toStdString();
    for (const RecordingBuilder::Command &command : builder.commands)
      expectAccepted(command, true);
    ASSERT_TRUE(QFile::exists(step.outputPath));
    const QString source = project + "/" + c.input;
    if (c.expectedArgument.endsWith(".small-multiply")) {
      const QString reference = dir.filePath("ref.o");
      tool({"arm-none-eabi-gcc", c.expectedArgument, "-mthumb", "-mfloat-abi=soft", "-c", source, "-o", reference});
      const QByteArray ours = tool({"arm-none-eabi-readelf", "-A", step.outputPath});
      EXPECT_EQ(ours.toStdString(), tool({"arm-none-eabi-readelf", "-A", reference}).toStdString());
      EXPECT_TRUE(ours.contains("Tag_CPU_arch: v6")) << ours.toStdString();
    } else if (c.expectedArgument == "-mcmse") {
      EXPECT_TRUE(tool({"arm-none-eabi-readelf", "-s", step.outputPath}).contains("__acle_se_entry"));
    } else if (c.unity) {
      EXPECT_EQ(builder.groups.value(0), "begin Compiling folder 'unity' in unity mode as unity_all.c");
    } else {
      const QByteArray utf8 = tool({"iconv", "-f", "ISO-8859-1", "-t", "UTF-8", source});
      const int open = int(utf8.indexOf('"')), close = int(utf8.lastIndexOf('"'));
      ASSERT_GT(close, open + 1);
      const QByteArray word = utf8.mid(open + 1, close - open - 1);
      const QString data = dir.filePath("rodata.bin");
      tool({"arm-none-eabi-objcopy", "-O", "binary", "-j", ".rodata", step.outputPath, data});
      QFile bytes(data);
      ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
      EXPECT_TRUE(bytes.readAll().contains(word)) << word.toStdString();
    }
  }
}

TEST(ARMCompileStepsNames, IntermediateFiles)
{
  EXPECT_EQ(ARMCompileSteps::listingName("THUMB Debug/main.o"), "main.asm");
  EXPECT_EQ(ARMCompileSteps::listingName("a.b/x.y.o"), "x.y.asm");
  // The listing is named after the output as QFileInfo names its stem.
  for (const char *output : {"main.o", "x", "a.b/x", "/abs/dir/y.o", "dir/.o", ".o", "a..o", "dir/", "a b/c d.obj"})
    EXPECT_EQ(ARMCompileSteps::listingName(output), QFileInfo(output).completeBaseName() + ".asm") << output;
  EXPECT_EQ(ARMCompileSteps::preprocessedName("src/main.s"), "main_PP.s");
  EXPECT_EQ(ARMCompileSteps::preprocessedName("/a/start.tar.S"), "start.tar_PP.tar.S");
  EXPECT_EQ(ARMCompileSteps::preprocessedName("noext"), "noext_PP.");
}

} // namespace
