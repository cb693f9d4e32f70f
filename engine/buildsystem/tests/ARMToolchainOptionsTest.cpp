#include "ARMTestNode.h"
#include "ARMToolchainOptions.h"
#include "ProductIdentity.h"
#include "RecordingBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Values = QMap<QString, QString>;

enum Builder_ { GccTarget, ClangTarget, ClangTargetNoAbi, GccPreprocessor, ClangPreprocessor };

struct OptionCase
{
  const char *what;
  Values set;
  Builder_ builder;
  QStringList want;
};

QStringList build(const OptionCase &c, const QString &dependencyTarget = QString())
{
  ARMTestNode node(c.set);
  QStringList args;
  ARMToolchainOptions::Context context;
  switch (c.builder) {
  case GccTarget: ARMToolchainOptions::addGccTargetOptions(node.node(), args); break;
  case ClangTarget: ARMToolchainOptions::addClangTargetOptions(node.node(), args, true); break;
  case ClangTargetNoAbi: ARMToolchainOptions::addClangTargetOptions(node.node(), args, false); break;
  case GccPreprocessor:
  case ClangPreprocessor:
    ARMToolchainOptions::addPreprocessorArguments(c.builder == GccPreprocessor, node.node(), context, dependencyTarget,
                                                  args, true);
    break;
  }
  return args;
}

QStringList versions()
{
  return {"-D__MORVALEN_MAJOR_VERSION=" + QString::number(majorVersion()),
          "-D__MORVALEN_MINOR_VERSION=" + QString::number(minorVersion()),
          "-D__MORVALEN_REVISION=" + QString::number(releaseRevision())};
}

const Values M4Hard = {{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}, {"arm_fp_abi", "Hard"}};

std::vector<OptionCase> goldenCases()
{
  return {
    {"gcc defaults", {}, GccTarget, {"-march=armv4t", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb-interwork"}},
    {"gcc Cortex-M0+", {{"arm_core_type", "Cortex-M0+"}}, GccTarget,
     {"-mcpu=cortex-m0plus", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"}},
    {"gcc Cortex-M3", {{"arm_core_type", "Cortex-M3"}}, GccTarget,
     {"-mcpu=cortex-m3", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"}},
    {"gcc Cortex-M4 hard", M4Hard, GccTarget,
     {"-mcpu=cortex-m4", "-mlittle-endian", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16", "-mthumb"}},
    {"gcc ARM926EJ-S big", {{"arm_core_type", "ARM926EJ-S"}, {"arm_endian", "Big"}}, GccTarget,
     {"-mcpu=arm926ej-s", "-mbig-endian", "-mfloat-abi=soft", "-mthumb-interwork"}},
    {"gcc XScale thumb", {{"arm_core_type", "XScale"}, {"arm_instruction_set", "Thumb"}}, GccTarget,
     {"-mcpu=xscale", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb", "-mthumb-interwork"}},
    {"gcc ARM968E-S", {{"arm_core_type", "ARM968E-S"}}, GccTarget,
     {"-mcpu=arm966e-s", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb-interwork"}},
    {"gcc v8M baseline core", {{"arm_core_type", "v8M_Baseline"}}, GccTarget,
     {"-march=armv8-m.base", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"}},
    {"gcc v8M mainline core", {{"arm_core_type", "v8M_Mainline"}}, GccTarget,
     {"-march=armv8-m.main", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"}},
    {"gcc v7R divide ARM", {{"arm_architecture", "v7R"}, {"arm_v7_has_divide_instructions", "Yes"}}, GccTarget,
     {"-mcpu=cortex-r5", "-march=armv7ve", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb-interwork"}},
    {"gcc v7R divide Thumb",
     {{"arm_architecture", "v7R"}, {"arm_v7_has_divide_instructions", "Yes"}, {"arm_instruction_set", "Thumb"}},
     GccTarget, {"-march=armv7-r", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb", "-mthumb-interwork"}},
    {"gcc v7A divide", {{"arm_architecture", "v7A"}, {"arm_v7_has_divide_instructions", "Yes"}}, GccTarget,
     {"-march=armv7ve", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb-interwork"}},
    {"gcc v7A NEON VFPv4",
     {{"arm_architecture", "v7A"}, {"arm_fpu_type", "VFPv4-D32"}, {"arm_advanced_SIMD_type", "NEON"},
      {"arm_fp_abi", "SoftFP"}, {"arm_interwork", "No"}},
     GccTarget, {"-march=armv7-a", "-mlittle-endian", "-mfloat-abi=softfp", "-mfpu=neon-vfpv4"}},
    {"gcc v7A VFPv3 NEON", {{"arm_core_type", "Cortex-A8"}, {"arm_fpu_type", "VFPv3-D32"},
                            {"arm_advanced_SIMD_type", "NEON"}, {"arm_fp_abi", "Hard"}}, GccTarget,
     {"-mcpu=cortex-a8", "-mlittle-endian", "-mfloat-abi=hard", "-mfpu=neon", "-mthumb-interwork"}},
    {"gcc soft ignores the FPU", {{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}}, GccTarget,
     {"-mcpu=cortex-m4", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"}},
    {"gcc ABI None", {{"arm_core_type", "Cortex-M7"}, {"arm_fpu_type", "FPv5-D16"}, {"arm_fp_abi", "None"}},
     GccTarget, {"-mcpu=cortex-m7", "-mlittle-endian", "-mthumb"}},
    {"gcc M-profile architecture value wins thumb",
     {{"arm_architecture", "v7M"}, {"arm_interwork", "Yes"}}, GccTarget,
     {"-march=armv7-m", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb", "-mthumb-interwork"}},
    {"gcc Default interwork on Thumb-only", {{"arm_core_type", "Cortex-M3"}, {"arm_interwork", "Default"}},
     GccTarget, {"-mcpu=cortex-m3", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"}},
    {"gcc instruction set in any case", {{"arm_instruction_set", "thumb"}, {"arm_interwork", "No"}}, GccTarget,
     {"-march=armv4t", "-mlittle-endian", "-mfloat-abi=soft", "-mthumb"}},
    {"gcc no architecture", {{"arm_architecture", "v9"}}, GccTarget,
     {"-mlittle-endian", "-mfloat-abi=soft", "-mthumb-interwork"}},

    {"clang Cortex-M0+", {{"arm_core_type", "Cortex-M0+"}}, ClangTargetNoAbi,
     {"-triple", "thumbv6m-none-eabi", "-target-cpu", "cortex-m0plus", "-target-feature", "+strict-align"}},
    {"clang Cortex-M4 hard", M4Hard, ClangTarget,
     {"-triple", "thumbv7em-none-eabi", "-target-cpu", "cortex-m4", "-target-abi", "aapcs", "-mfloat-abi", "hard",
      "-target-feature", "+vfp4", "-target-feature", "-fp64", "-target-feature", "-d32"}},
    {"clang big v5TE ARM", {{"arm_architecture", "v5TE"}, {"arm_endian", "Big"}}, ClangTarget,
     {"-triple", "armebv5te-none-eabi", "-target-cpu", "generic", "-target-feature", "+strict-align",
      "-target-feature", "+soft-float", "-target-feature", "+soft-float-abi", "-msoft-float", "-target-abi", "aapcs",
      "-mfloat-abi", "soft"}},
    {"clang SoftFP without FPU", {{"arm_core_type", "ARM926EJ-S"}, {"arm_fp_abi", "SoftFP"}}, ClangTarget,
     {"-triple", "armv5te-none-eabi", "-target-cpu", "arm926ej-s", "-target-feature", "+strict-align",
      "-target-feature", "+soft-float-abi", "-target-abi", "aapcs", "-mfloat-abi", "soft", "-target-feature",
      "+vfp2"}},
    {"clang v7A divide NEON",
     {{"arm_core_type", "Cortex-A9"}, {"arm_v7_has_divide_instructions", "Yes"}, {"arm_fpu_type", "VFPv3-D32"},
      {"arm_advanced_SIMD_type", "NEON"}, {"arm_fp_abi", "Hard"}, {"arm_instruction_set", "Thumb"}},
     ClangTarget,
     {"-triple", "thumbv7a-none-eabi", "-target-cpu", "cortex-a9", "-target-feature", "+hwdiv", "-target-feature",
      "+hwdiv-arm", "-target-abi", "aapcs", "-mfloat-abi", "hard", "-target-feature", "+vfp3", "-target-feature",
      "+neon"}},
    {"clang VFPv4-D32 without NEON", {{"arm_core_type", "Cortex-A7"}, {"arm_fpu_type", "VFPv4-D32"},
                                      {"arm_fp_abi", "SoftFP"}}, ClangTargetNoAbi,
     {"-triple", "armv7a-none-eabi", "-target-cpu", "cortex-a7", "-target-feature", "+vfp4", "-target-feature",
      "-neon"}},
    {"clang FPv5-SP", {{"arm_core_type", "Cortex-M7"}, {"arm_fpu_type", "FPv5-SP-D16"}, {"arm_fp_abi", "Hard"}},
     ClangTargetNoAbi,
     {"-triple", "thumbv7em-none-eabi", "-target-cpu", "cortex-m7", "-target-feature", "+fp-armv8",
      "-target-feature", "-fp64", "-target-feature", "-d32"}},
    {"clang FPv5-D16 v8M mainline", {{"arm_core_type", "v8M_Mainline"}, {"arm_fpu_type", "FPv5-D16"},
                                     {"arm_fp_abi", "Hard"}}, ClangTargetNoAbi,
     {"-triple", "thumbv8m.main-none-eabi", "-target-cpu", "generic", "-target-feature", "+fp-armv8",
      "-target-feature", "-d32"}},
    {"clang VFPv3-D16 R4F", {{"arm_core_type", "Cortex-R4F"}, {"arm_fpu_type", "VFPv3-D16"}, {"arm_fp_abi", "Hard"}},
     ClangTargetNoAbi,
     {"-triple", "armv7r-none-eabi", "-target-cpu", "cortex-r4f", "-target-feature", "+vfp3", "-target-feature",
      "-d32"}},
    {"clang ABI None", {{"arm_core_type", "Cortex-M3"}, {"arm_fp_abi", "None"}}, ClangTarget,
     {"-triple", "thumbv7m-none-eabi", "-target-cpu", "cortex-m3", "-target-feature", "+soft-float",
      "-target-feature", "+soft-float-abi", "-msoft-float", "-target-abi", "aapcs", "-mfloat-abi", "soft"}},
    {"clang v8M baseline", {{"arm_architecture", "v8M_Baseline"}}, ClangTargetNoAbi,
     {"-triple", "thumbv8m.base-none-eabi", "-target-cpu", "generic", "-target-feature", "+strict-align"}},

    {"gcc preprocessor defaults", {}, GccPreprocessor,
     QStringList({"-nostdinc", "-D__SIZEOF_WCHAR_T=4", "-D__ARM_ARCH_4T__", "-D__MORVALEN_ARM"}) + versions()},
    {"clang preprocessor v8M", {{"arm_architecture", "v8M_Mainline"}, {"gcc_wchar_size", "16-Bit"},
                                {"double_is_float", "Yes"}}, ClangPreprocessor,
     QStringList({"-nostdsysteminc", "-nobuiltininc", "-D__SHORT_WCHAR", "-D__SIZEOF_WCHAR_T=2",
                  "-D__ARM_ARCH_V8M_MAINLINE__", "-D__MORVALEN_ARM"}) + versions()},
    {"gcc preprocessor hard FPU and lists",
     {{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}, {"arm_fp_abi", "Hard"},
      {"double_is_float", "Yes"}, {"c_ignore_includes", "No"}, {"c_system_include_directories", "/s one;;/s2"},
      {"c_user_include_directories", "inc"}, {"c_preprocessor_definitions", "A=1;B=x\\;y;C=\"q $(x)\""},
      {"c_preprocessor_undefinitions", "U1;U2"}},
     GccPreprocessor,
     QStringList({"-nostdinc", "-isystem/s one", "-isystem/s2", "-Iinc", "-D__SIZEOF_WCHAR_T=4", "-D__SHORT_DOUBLES",
                  "-D__ARM_ARCH_7EM__", "-D__MORVALEN_ARM", "-D__ARM_ARCH_FPV4_SP_D16__"}) +
       versions() + QStringList({"-DA=1", "-DB=x;y", "-DC=\"q $(x)\"", "-UU1", "-UU2"})},
    {"includes ignored unless exactly No", {{"c_system_include_directories", "/s"}, {"c_ignore_includes", ""}},
     GccPreprocessor,
     QStringList({"-nostdinc", "-D__SIZEOF_WCHAR_T=4", "-D__ARM_ARCH_4T__", "-D__MORVALEN_ARM"}) + versions()},
    {"undefine all", {{"c_undefine_all_preprocessor_definitions", "Yes"}, {"arm_fp_abi", "Hard"},
                      {"arm_fpu_type", "VFP"}, {"c_preprocessor_definitions", "X"}}, GccPreprocessor,
     {"-nostdinc", "-D__SIZEOF_WCHAR_T=4", "-undef", "-DX"}},
    {"soft never defines the FPU", {{"arm_fpu_type", "VFP"}}, GccPreprocessor,
     QStringList({"-nostdinc", "-D__SIZEOF_WCHAR_T=4", "-D__ARM_ARCH_4T__", "-D__MORVALEN_ARM"}) + versions()},
  };
}

TEST(ARMToolchainOptions, GoldenOptionTable)
{
  for (const OptionCase &c : goldenCases())
    EXPECT_EQ(build(c), c.want) << c.what << "\n got: " << build(c).join(' ').toStdString();
}

TEST(ARMToolchainOptions, DependencyOptions)
{
  OptionCase gcc{"", {}, GccPreprocessor, {}};
  QStringList args = build(gcc, "THUMB Debug/main.o");
  EXPECT_EQ(args.mid(args.size() - 4), QStringList({"-MD", "THUMB Debug/main.d", "-MQ", "THUMB Debug/main.o"}));
  OptionCase clang{"", {}, ClangPreprocessor, {}};
  args = build(clang, "main.o");
  EXPECT_EQ(args.mid(args.size() - 5),
            QStringList({"-dependency-file", "./main.d", "-sys-header-deps", "-MT", "main.o"}));
  EXPECT_EQ(ARMToolchainOptions::dependencyFileName("a.b/x.y.o"), "a.b/x.d");
  // Without a target there are none.
  EXPECT_FALSE(build(gcc).contains("-MD"));
}

TEST(ARMToolchainOptions, CompilerHeads)
{
  ARMToolchainOptions::Context context;
  context.expandGlobal = [](const QString &text) {
    if (text == "$(CC1:/tc/cc1)")
      return QString("/tc/cc1");
    if (text == "$(CC1PLUS:/tc/cc1plus)")
      return QString("/my cc1plus");
    return QString("/inst/llvm/bin/clang");
  };
  QStringList c;
  ARMToolchainOptions::startCCompilerCommand(true, context, "/tc", c);
  EXPECT_EQ(c, QStringList({"/tc/cc1", "-fmessage-length=0", "-fno-diagnostics-show-caret"}));
  QStringList cxx;
  ARMToolchainOptions::startCxxCompilerCommand(true, false, false, context, "/tc", cxx);
  EXPECT_EQ(cxx, QStringList({"/my cc1plus", "-fmessage-length=0", "-fno-diagnostics-show-caret", "-fno-exceptions",
                              "-fno-rtti"}));
  QStringList gccExceptions;
  ARMToolchainOptions::startCxxCompilerCommand(true, true, true, context, "/tc", gccExceptions);
  EXPECT_EQ(gccExceptions.size(), 3);
  QStringList clang;
  ARMToolchainOptions::startCxxCompilerCommand(false, true, false, context, "/tc", clang);
  EXPECT_EQ(clang, QStringList({"/inst/llvm/bin/clang", "-cc1", "-S", "-disable-free", "-disable-llvm-verifier",
                                "-mrelocation-model", "static", "-fmath-errno", "-mconstructor-aliases", "-x", "c++",
                                "-fno-caret-diagnostics", "-fno-diagnostics-fixit-info", "-fcxx-exceptions",
                                "-fexceptions", "-fno-rtti"}));
  QStringList clangC;
  ARMToolchainOptions::startCCompilerCommand(false, context, "/tc", clangC);
  EXPECT_EQ(clangC[10], "c");
  EXPECT_EQ(clangC.size(), 13);
}

TEST(ARMToolchainOptions, AssemblerCommands)
{
  ARMTestNode node({{"arm_core_type", "Cortex-M3"}, {"asm_additional_options", "--defsym;X=1\\;2;;"}});
  ARMToolchainOptions::Context context;
  context.expandGlobal = [](const QString &) { return QString("/inst/llvm/bin/clang"); };
  RecordingBuilder builder;
  QStringList args{"left over"};
  ASSERT_TRUE(ARMToolchainOptions::makeAssemblerCommand(true, node.node(), context, &builder, "/tc dir", "a $x.s",
                                                        "o/a.o", args));
  EXPECT_EQ(args, QStringList({"/tc dir/as", "--traditional-format", "-mcpu=cortex-m3", "-mlittle-endian",
                               "-mfloat-abi=soft", "-mthumb", "--defsym", "X=1;2", "a $x.s", "-o", "o/a.o"}));
  ASSERT_TRUE(ARMToolchainOptions::makeAssemblerCommand(false, node.node(), context, &builder, "/tc", "a.s", "a.o",
                                                        args));
  EXPECT_EQ(args, QStringList({"/inst/llvm/bin/clang", "-cc1as", "-filetype", "obj", "-triple", "thumbv7m-none-eabi",
                               "-target-cpu", "cortex-m3", "--defsym", "X=1;2", "a.s", "-o", "a.o"}));
  EXPECT_TRUE(builder.errors.isEmpty());

  ARMTestNode withFile({{"asm_additional_options_from_file", "/no/such options.txt"}});
  context.loadOptionsFile = [](const QString &file, QStringList &lines) {
    if (file != "/here.txt")
      return false;
    lines << "-g" << "--gdwarf-4";
    return true;
  };
  args.clear();
  EXPECT_FALSE(ARMToolchainOptions::makeAssemblerCommand(true, withFile.node(), context, &builder, "/tc", "a.s",
                                                         "a.o", args));
  EXPECT_EQ(builder.errors, QStringList({"Cannot load options file: /no/such options.txt"}));
  EXPECT_FALSE(args.contains("-o"));
  ARMTestNode good({{"asm_additional_options_from_file", "/here.txt"}});
  ASSERT_TRUE(ARMToolchainOptions::makeAssemblerCommand(true, good.node(), context, &builder, "/tc", "a.s", "a.o",
                                                        args));
  EXPECT_EQ(args.mid(args.size() - 5), QStringList({"-g", "--gdwarf-4", "a.s", "-o", "a.o"}));
}

// Runs a program; its output and status for the caller to judge.
struct ToolRun
{
  int status = -1;
  QString output;
};

ToolRun run(const QString &program, const QStringList &args)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  ToolRun r;
  if (!process.waitForStarted(20000))
    return r;
  process.waitForFinished(120000);
  r.output = QString::fromLocal8Bit(process.readAll());
  r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return r;
}

QString gccProgram(const char *name)
{
  ToolRun r = run("arm-none-eabi-gcc", {QString("-print-prog-name=") + name});
  return QFileInfo(r.output.trimmed()).canonicalFilePath();
}

bool rejected(const QString &output)
{
  return output.contains("unrecognized") || output.contains("unknown argument") ||
         output.contains("not a recognized feature") || output.contains("error");
}

// The tools themselves take every option the builders produce.
TEST(ARMToolchainOptionsRealTools, Cc1AndClangAcceptEveryGoldenOption)
{
  const QString cc1 = gccProgram("cc1");
  ASSERT_FALSE(cc1.isEmpty()) << "arm-none-eabi-gcc's cc1 not found";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath("in.c");
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("int f(int a, int b) { return a * b; }\n"
             "double g(double a) { return a * 3.0; }\n");
  file.close();
  const QString out = dir.filePath("out.s");
  for (const OptionCase &c : goldenCases()) {
    QStringList args = build(c);
    ToolRun r;
    if (c.builder == GccTarget || c.builder == GccPreprocessor) {
      QStringList all = args;
      if (c.builder == GccPreprocessor)
        all << "-isystem/usr/lib/gcc/arm-none-eabi/12.2.1/include";
      all << "-quiet" << source << "-o" << out;
      r = run(cc1, all);
    } else {
      QStringList all{"-cc1", "-S"};
      if (c.builder == ClangPreprocessor)
        all << "-triple" << "thumbv7m-none-eabi";
      all << args << source << "-o" << out;
      r = run("clang-14", all);
    }
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.output.toStdString();
    EXPECT_FALSE(rejected(r.output)) << c.what << ": " << r.output.toStdString();
  }
}

TEST(ARMToolchainOptionsRealTools, AssemblersAcceptTheirCommands)
{
  const QString as = gccProgram("as");
  ASSERT_FALSE(as.isEmpty());
  QTemporaryDir dir;
  const QString source = dir.filePath("in $x.s");
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\t.text\n\t.globl f\nf:\n\tbx lr\n");
  file.close();
  ARMToolchainOptions::Context context;
  context.expandGlobal = [](const QString &) { return QString("clang-14"); };
  for (const Values &set : {M4Hard, Values{{"arm_core_type", "ARM926EJ-S"}, {"arm_endian", "Big"}},
                            Values{{"arm_core_type", "Cortex-M0+"}}, Values{{"arm_architecture", "v7A"}}}) {
    for (bool gcc : {true, false}) {
      QStringList args;
      ASSERT_TRUE(ARMToolchainOptions::makeAssemblerCommand(gcc, ARMTestNode(set).node(), context, nullptr,
                                                            QFileInfo(as).path(), source, dir.filePath("o.o"), args));
      ToolRun r = run(args.takeFirst(), args);
      EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << r.output.toStdString();
      EXPECT_FALSE(rejected(r.output)) << r.output.toStdString();
      EXPECT_TRUE(QFile::exists(dir.filePath("o.o")));
      QFile::remove(dir.filePath("o.o"));
    }
  }
}

// With the single-precision features spelled as Clang 14 reads them, a
// double multiply on an FPv4-SP core is a library call, not vmul.f64.
TEST(ARMToolchainOptionsRealTools, ClangCortexM4DoubleMultiplyIsALibraryCall)
{
  QTemporaryDir dir;
  const QString source = dir.filePath("d.c");
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("double mul(double a, double b) { return a * b; }\nfloat fmul(float a, float b) { return a * b; }\n");
  file.close();
  QStringList args{"-cc1", "-emit-obj"};
  ARMToolchainOptions::addClangTargetOptions(ARMTestNode(M4Hard).node(), args, true);
  args << "-O2" << source << "-o" << dir.filePath("d.o");
  ToolRun compile = run("clang-14", args);
  ASSERT_EQ(compile.status, 0) << compile.output.toStdString();
  EXPECT_FALSE(rejected(compile.output)) << compile.output.toStdString();
  ToolRun dump = run("arm-none-eabi-objdump", {"-d", "-r", dir.filePath("d.o")});
  ASSERT_EQ(dump.status, 0);
  EXPECT_TRUE(dump.output.contains("__aeabi_dmul")) << dump.output.toStdString();
  EXPECT_FALSE(dump.output.contains("vmul.f64")) << dump.output.toStdString();
  EXPECT_TRUE(dump.output.contains("vmul.f32")) << dump.output.toStdString();
}

} // namespace
