#include "ARMSourceCommands.h"
#include "ARMTestNode.h"
#include "ProductIdentity.h"
#include "ARMRunRecorded.h"
#include "RecordingBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Values = QMap<QString, QString>;

QStringList versions()
{
  return {"-D__MORVALEN_MAJOR_VERSION=" + QString::number(majorVersion()),
          "-D__MORVALEN_MINOR_VERSION=" + QString::number(minorVersion()),
          "-D__MORVALEN_REVISION=" + QString::number(releaseRevision())};
}

using GroupRecorder = RecordingBuilder;

struct ARMSourceCommandsTest : ::testing::Test
{
  GroupRecorder builder;
  std::unique_ptr<ARMTestNode> node;
  std::unique_ptr<ARMNodeProperties> properties;

  ARMSourceCommands::Source source(const Values &set, const QString &file = "/p/src/main.c",
                                   const QString &type = "C")
  {
    Values all = {{"arm_core_type", "Cortex-M3"},
                  {"gcc_c_language_standard", "gnu99"},
                  {"gcc_cplusplus_language_standard", "gnu++11"},
                  {"c_ignore_includes", "No"}};
    for (auto it = set.begin(); it != set.end(); ++it)
      all.insert(it.key(), it.value());
    node = std::make_unique<ARMTestNode>(all);
    properties = std::make_unique<ARMNodeProperties>(node->node());
    ARMSourceCommands::Source s;
    s.node = properties.get();
    s.configuration = "THUMB Debug";
    s.context.expandGlobal = [](const QString &text) {
      if (text.startsWith("$(CLANG:"))
        return QString("/inst/llvm/bin/clang");
      return text.mid(text.indexOf(':') + 1).chopped(1);
    };
    s.nodeName = file.section('/', -1);
    s.sourceFile = file;
    s.fileType = type;
    s.projectDirectory = "/p";
    s.intermediateDirectory = "/p/THUMB Debug";
    s.toolchainDirectory = "/tc";
    return s;
  }
};

const QStringList kM3Gcc = {"-mcpu=cortex-m3", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"};

TEST_F(ARMSourceCommandsTest, GccPreprocessOfACFile)
{
  const ARMSourceCommands::Source s = source({{"arm_compiler_variant", "gcc"}, {"c_user_include_directories", "inc"}});
  EXPECT_EQ(ARMSourceCommands::preprocess(s, &builder), "/p/THUMB Debug/main_PP.c");
  ASSERT_EQ(builder.commands.size(), 1u);
  QStringList want = {"/tc/cc1", "-fmessage-length=0", "-fno-diagnostics-show-caret", "-E", "-quiet"};
  want << kM3Gcc << QStringList{"-nostdinc", "-Iinc", "-D__SIZEOF_WCHAR_T=4", "-D__ARM_ARCH_7M__", "-D__MORVALEN_ARM"}
       << versions() << QStringList{"/p/src/main.c", "-o", "/p/THUMB Debug/main_PP.c"};
  EXPECT_EQ(builder.commands[0].arguments.join(' ').toStdString(), want.join(' ').toStdString());
  EXPECT_EQ(builder.commands[0].workingDirectory, "/p");
  EXPECT_EQ(builder.commands[0].outputFile, "/p/THUMB Debug/main_PP.c");
  EXPECT_EQ(builder.groups, QStringList({"begin Preprocessing main.c", "end"}));
}

TEST_F(ARMSourceCommandsTest, ClangPreprocessStartsTheFrontEnd)
{
  ARMSourceCommands::preprocess(source({{"arm_compiler_variant", "clang"}}), &builder);
  ASSERT_EQ(builder.commands.size(), 1u);
  const QStringList args = builder.commands[0].arguments;
  EXPECT_EQ(args.mid(0, 2), QStringList({"/inst/llvm/bin/clang", "-cc1"}));
  EXPECT_FALSE(args.contains("-quiet"));
  EXPECT_TRUE(args.contains("-triple"));
  EXPECT_TRUE(args.contains("-E"));
  EXPECT_TRUE(args.contains("-nostdsysteminc"));
  EXPECT_FALSE(args.contains("-MD") || args.contains("-dependency-file"));
}

TEST_F(ARMSourceCommandsTest, PreprocessorOutputNames)
{
  const struct
  {
    const char *file, *want;
  } rows[] = {{"/p/main.c", "/p/THUMB Debug/main_PP.c"},
              {"/p/a.b.c", "/p/THUMB Debug/a.b_PP.b.c"},
              {"/p/dir.x/prog.cpp", "/p/THUMB Debug/prog_PP.cpp"},
              {"/p/noext", "/p/THUMB Debug/noext_PP."}};
  for (const auto &row : rows) {
    QString output;
    ARMSourceCommands::preprocessCommand(source({{"arm_compiler_variant", "gcc"}}, row.file), output);
    EXPECT_EQ(output, row.want) << row.file;
  }
}

TEST_F(ARMSourceCommandsTest, GccSyntaxCheckOfCxxWithAnOddRttiValue)
{
  const ARMSourceCommands::Source s =
    source({{"arm_compiler_variant", "gcc"}, {"cpp_enable_rtti", "Maybe"}, {"cpp_enable_exceptions", "Yes"}},
           "/p/x.cpp", "C++");
  ARMSourceCommands::checkSyntax(s, &builder);
  ASSERT_EQ(builder.commands.size(), 1u);
  QStringList want = {"/tc/cc1plus", "-fmessage-length=0", "-fno-diagnostics-show-caret", "-fno-rtti",
                      "-std=gnu++11"};
  want << kM3Gcc << QStringList{"-nostdinc", "-D__SIZEOF_WCHAR_T=4", "-D__ARM_ARCH_7M__", "-D__MORVALEN_ARM"}
       << versions() << QStringList{"-fsyntax-only", "-quiet", "/p/x.cpp"};
  EXPECT_EQ(builder.commands[0].arguments.join(' ').toStdString(), want.join(' ').toStdString());
  EXPECT_TRUE(builder.commands[0].outputFile.isEmpty());
  EXPECT_EQ(builder.groups, QStringList({"begin Checking Syntax x.cpp", "end"}));

  // Preprocessing takes RTTI on only for "Yes" as well; the analyser leaves
  // it on for anything but "No".
  QString output;
  EXPECT_TRUE(ARMSourceCommands::preprocessCommand(s, output).contains("-fno-rtti"));
  const QStringList analyze = ARMSourceCommands::analyzeCommand(s);
  EXPECT_FALSE(analyze.contains("-fno-rtti"));
  EXPECT_TRUE(analyze.contains("-fcxx-exceptions"));
  EXPECT_TRUE(ARMSourceCommands::analyzeCommand(source({{"cpp_enable_rtti", "No"}}, "/p/x.cpp", "C++"))
                .contains("-fno-rtti"));
}

TEST_F(ARMSourceCommandsTest, AnalyserCommandIsClangWithTheIndexerOptions)
{
  const ARMSourceCommands::Source s = source({{"arm_compiler_variant", "gcc"}}, "/p/main.c", "C");
  ARMSourceCommands::analyze(s, &builder);
  ASSERT_EQ(builder.commands.size(), 1u);
  QStringList want = {"/inst/llvm/bin/clang", "--analyze", "-x", "c", "-fno-caret-diagnostics",
                      "-fno-diagnostics-fixit-info"};
  want << ARMSourceCommands::indexerOptions(s) << "/p/main.c";
  EXPECT_EQ(builder.commands[0].arguments.join(' ').toStdString(), want.join(' ').toStdString());
  EXPECT_EQ(builder.groups, QStringList({"begin Analyzing main.c", "end"}));
}

TEST_F(ARMSourceCommandsTest, IndexerOptions)
{
  QStringList want = {"-target", "arm-none-eabi", "-nostdinc", "-D__SIZEOF_WCHAR_T=4", "-D__ARM_ARCH_7M__",
                      "-D__MORVALEN_ARM"};
  want << versions() << QStringList{"-mcpu=cortex-m3", "-mfloat-abi=soft", "-mthumb", "-x", "c",
                                    "-std=gnu99"};
  EXPECT_EQ(ARMSourceCommands::indexerOptions(source({})).join(' ').toStdString(), want.join(' ').toStdString());

  // A header gets no language options.
  const QStringList header = ARMSourceCommands::indexerOptions(source({}, "/p/x.h", "Header"));
  EXPECT_FALSE(header.contains("-x"));
  for (const QString &arg : header)
    EXPECT_FALSE(arg.startsWith("-std=")) << arg.toStdString();

  // Endianness, interworking and the single-precision FPUs are left out.
  const QStringList big = ARMSourceCommands::indexerOptions(
    source({{"arm_core_type", "ARM926EJ-S"}, {"arm_endian", "Big"}, {"arm_interwork", "Yes"}}));
  EXPECT_FALSE(big.contains("-mbig-endian"));
  EXPECT_FALSE(big.contains("-mthumb-interwork"));
  EXPECT_TRUE(big.contains("-mcpu=arm926ej-s"));
  QStringList compile;
  ARMToolchainOptions::addGccTargetOptions(*properties, compile);
  EXPECT_TRUE(compile.contains("-mbig-endian"));

  const QStringList fpu = ARMSourceCommands::indexerOptions(
    source({{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}, {"arm_fp_abi", "Hard"}}, "/p/m.cpp",
           "C++"));
  EXPECT_FALSE(fpu.contains("-mfpu=fpv4-sp-d16"));
  EXPECT_TRUE(fpu.contains("-mfloat-abi=hard"));
  EXPECT_EQ(fpu.mid(fpu.size() - 3), QStringList({"-x", "c++", "-std=gnu++11"}));
}

// Every command runs through the installation's cc1 and cc1plus, and
// through clang, without an unknown option.
TEST(ARMSourceCommandsReal, ToolsAcceptEveryCommand)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString project = dir.path() + "/a \"b\" c";
  ASSERT_TRUE(QDir().mkpath(project + "/obj dir"));
  {
    QFile c(project + "/main.c");
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("#define TWICE(x) ((x) * 2)\nint f(int a) { return TWICE(a) + VALUE; }\n");
    QFile cpp(project + "/main.cpp");
    ASSERT_TRUE(cpp.open(QIODevice::WriteOnly));
    cpp.write("struct A { virtual int f() { return VALUE; } };\nint g() { A a; return a.f(); }\n");
  }
  const Values targets[] = {
    {{"arm_core_type", "Cortex-M3"}},
    {{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}, {"arm_fp_abi", "Hard"}},
    {{"arm_core_type", "ARM926EJ-S"}, {"arm_endian", "Big"}},
  };
  for (const Values &target : targets) {
    for (const char *compiler : {"gcc", "clang"}) {
      for (const char *file : {"main.c", "main.cpp"}) {
        Values set = target;
        set.insert("arm_compiler_variant", compiler);
        set.insert("c_preprocessor_definitions", "VALUE=42");
        set.insert("gcc_c_language_standard", "gnu99");
        set.insert("gcc_cplusplus_language_standard", "gnu++11");
        set.insert("cpp_enable_rtti", "Yes");
        ARMTestNode node(set);
        ARMNodeProperties properties = node.node();
        ARMSourceCommands::Source s;
        s.node = &properties;
        s.context.expandGlobal = [](const QString &text) {
          QString value = text.mid(text.indexOf(':') + 1).chopped(1);
          return value.replace("$(TolmDir)", MORVALEN_INSTALL_TREE);
        };
        s.nodeName = file;
        s.sourceFile = project + "/" + file;
        s.fileType = QString(file).endsWith(".c") ? "C" : "C++";
        s.projectDirectory = project;
        s.intermediateDirectory = project + "/obj dir";
        s.toolchainDirectory = MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin";
        RecordingBuilder builder;
        const QString preprocessed = ARMSourceCommands::preprocess(s, &builder);
        ARMSourceCommands::checkSyntax(s, &builder);
        ARMSourceCommands::analyze(s, &builder);
        ASSERT_EQ(builder.commands.size(), 3u);
        QFile::remove(preprocessed);
        for (const RecordingBuilder::Command &command : builder.commands)
          expectAccepted(command, true);
        QFile out(preprocessed);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << preprocessed.toStdString();
        const QByteArray text = out.readAll();
        EXPECT_TRUE(text.contains("return 42;") || text.contains("(a) * 2) + 42")) << compiler << file << text.toStdString();
        EXPECT_FALSE(text.contains("TWICE") || text.contains("VALUE")) << compiler << file;
      }
    }
  }
}

} // namespace
