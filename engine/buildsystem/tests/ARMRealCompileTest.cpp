#include "ARMBuildMacros.h"
#include "ARMLinkSteps.h"
#include "ARMTestNode.h"
#include "RecordingBuilder.h"
#include "ARMToolchainOptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Compiles with the option builders through the installation's tool-chain
// links, and compares the objects with what the GCC driver makes of the same
// source for the same processor.

namespace {

using Values = QMap<QString, QString>;

const QString toolchain = QStringLiteral(MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
const QString clang = QStringLiteral(MORVALEN_INSTALL_TREE "/llvm/bin/clang");

struct Result
{
  int status = -1;
  QString out;
};

Result exec(QStringList args, const QString &directory = QString())
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  if (!directory.isEmpty())
    p.setWorkingDirectory(directory);
  const QString program = args.takeFirst();
  p.start(program, args);
  Result r;
  if (!p.waitForStarted(20000))
    return r;
  p.waitForFinished(120000);
  r.out = QString::fromLocal8Bit(p.readAll());
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

ARMToolchainOptions::Context context()
{
  ARMToolchainOptions::Context c;
  // The global expansion of "$(NAME:default)" with no such macro defined.
  c.expandGlobal = [](const QString &text) {
    QRegularExpressionMatch m = QRegularExpression("^\\$\\(\\w+:(.*)\\)$").match(text);
    QString value = m.hasMatch() ? m.captured(1) : text;
    return value.replace("$(TolmDir)", MORVALEN_INSTALL_TREE);
  };
  return c;
}

// The ELF header facts and build attributes that say which processor and
// ABI an object is for.
QString identity(const QString &object)
{
  Result header = exec({"arm-none-eabi-readelf", "-h", object});
  Result attributes = exec({"arm-none-eabi-readelf", "-A", object});
  QStringList keep;
  for (const QString &line : header.out.split('\n'))
    if (line.contains("Class:") || line.contains("Data:") || line.contains("Machine:") || line.contains("Flags:"))
      keep << line.trimmed();
  return keep.join('\n') + '\n' + attributes.out;
}

struct Target
{
  const char *what;
  Values set;
  QStringList driver;
};

const Target kTargets[] = {
  {"Cortex-M3", {{"arm_core_type", "Cortex-M3"}}, {"-mcpu=cortex-m3", "-mthumb", "-mfloat-abi=soft"}},
  {"Cortex-M4 hard float",
   {{"arm_core_type", "Cortex-M4"}, {"arm_fpu_type", "FPv4-SP-D16"}, {"arm_fp_abi", "Hard"}},
   {"-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16"}},
  {"ARM926EJ-S big-endian", {{"arm_core_type", "ARM926EJ-S"}, {"arm_endian", "Big"}},
   {"-mcpu=arm926ej-s", "-mbig-endian", "-mfloat-abi=soft", "-mthumb-interwork"}},
};

const char kSource[] = "int counter;\n"
                       "float scale(float x) { return x * 1.5f; }\n"
                       "double mul(double x, double y) { return x * y; }\n"
                       "int step(int i) { counter += i; return counter / (i | 1); }\n";

TEST(ARMRealCompile, GccObjectsAgreeWithTheDriver)
{
  ASSERT_TRUE(QFile::exists(toolchain + "/cc1")) << "the installation's tool-chain links are missing";
  QTemporaryDir dir;
  const QString source = dir.filePath("src dir/a \"q\" $x.c");
  QDir().mkpath(dir.filePath("src dir"));
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(kSource);
  f.close();
  for (const Target &t : kTargets) {
    ARMTestNode node(t.set);
    QStringList compile;
    ARMToolchainOptions::startCCompilerCommand(true, context(), toolchain, compile);
    compile << "-mtp=soft";
    ARMToolchainOptions::addGccTargetOptions(node.node(), compile);
    ARMToolchainOptions::addPreprocessorArguments(true, node.node(), context(), "obj/a.o", compile, true);
    compile << "-quiet" << "-std=gnu99" << "-O1" << source << "-o" << dir.filePath("a.asm");
    QDir().mkpath(dir.filePath("obj"));
    Result c = exec(compile, dir.path());
    ASSERT_EQ(c.status, 0) << t.what << c.out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("obj/a.d"))) << t.what;
    QStringList assemble;
    ASSERT_TRUE(ARMToolchainOptions::makeAssemblerCommand(true, node.node(), context(), nullptr, toolchain,
                                                          dir.filePath("a.asm"), dir.filePath("a.o"), assemble));
    Result a = exec(assemble);
    ASSERT_EQ(a.status, 0) << t.what << a.out.toStdString();

    QStringList driver{"arm-none-eabi-gcc"};
    driver << t.driver << "-O1" << "-c" << source << "-o" << dir.filePath("ref.o");
    Result r = exec(driver);
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_EQ(identity(dir.filePath("a.o")).toStdString(), identity(dir.filePath("ref.o")).toStdString()) << t.what;
  }
}

TEST(ARMRealCompile, ClangObjectsMatchTheProcessor)
{
  ASSERT_TRUE(QFile::exists(clang)) << "the installation's clang link is missing";
  QTemporaryDir dir;
  const QString source = dir.filePath("b.c");
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(kSource);
  f.close();
  for (const Target &t : kTargets) {
    ARMTestNode node(t.set);
    QStringList compile;
    ARMToolchainOptions::startCCompilerCommand(false, context(), toolchain, compile);
    ARMToolchainOptions::addClangTargetOptions(node.node(), compile, true);
    ARMToolchainOptions::addPreprocessorArguments(false, node.node(), context(), "b.o", compile, true);
    compile << "-O1" << source << "-o" << dir.filePath("b.asm");
    Result c = exec(compile, dir.path());
    ASSERT_EQ(c.status, 0) << t.what << c.out.toStdString();
    EXPECT_FALSE(c.out.contains("not a recognized feature")) << c.out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("b.d")));
    QStringList assemble;
    ASSERT_TRUE(ARMToolchainOptions::makeAssemblerCommand(true, node.node(), context(), nullptr, toolchain,
                                                          dir.filePath("b.asm"), dir.filePath("b.o"), assemble));
    Result a = exec(assemble);
    ASSERT_EQ(a.status, 0) << t.what << a.out.toStdString();
    QString header = exec({"arm-none-eabi-readelf", "-h", dir.filePath("b.o")}).out;
    const bool big = t.set.value("arm_endian") == "Big";
    EXPECT_TRUE(header.contains(big ? "big endian" : "little endian")) << header.toStdString();
    const bool hard = t.set.value("arm_fp_abi") == "Hard";
    QString attributes = exec({"arm-none-eabi-readelf", "-A", dir.filePath("b.o")}).out;
    EXPECT_EQ(attributes.contains("Tag_ABI_VFP_args: VFP registers"), hard) << t.what << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(QString("Tag_CPU_name: \"") + t.driver[0].mid(6) + "\"", Qt::CaseInsensitive)) << attributes.toStdString();
    QString dump = exec({"arm-none-eabi-objdump", "-d", "-r", dir.filePath("b.o")}).out;
    EXPECT_FALSE(dump.contains("vmul.f64")) << t.what;
    EXPECT_TRUE(dump.contains("__aeabi_dmul")) << t.what << dump.toStdString();
    EXPECT_EQ(dump.contains("vmul.f32"), hard) << t.what;
  }
}

// The header facts, build attributes and global symbols of a linked file.
QString linkedIdentity(const QString &file, bool withAttributes)
{
  QString out = identity(file);
  if (!withAttributes)
    out = out.section("\nAttribute Section", 0, 0);
  QStringList symbols;
  for (const QString &line : exec({"arm-none-eabi-readelf", "-s", "-W", file}).out.split('\n')) {
    const QStringList f = line.simplified().split(' ');
    if (f.size() >= 8 && f[4] == "GLOBAL" && (f[3] == "FUNC" || f[3] == "OBJECT") && !f[7].startsWith("__aeabi") &&
        !f[7].startsWith("__"))
      symbols << f[3] + " " + f[7];
  }
  symbols.sort();
  return out + "\n" + symbols.join('\n');
}

// Objects of the option builders, GCC and Clang, linked by the link step
// with stand-in standard libraries named by LibExt, against the same
// sources compiled and linked by the GCC driver for the same processor.
TEST(ARMRealCompile, LinkedOutputAgreesWithTheDriver)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString project = dir.filePath("linked \"x\" dir");
  ASSERT_TRUE(QDir().mkpath(project + "/obj"));
  auto write = [&](const QString &name, const QByteArray &text) {
    QFile f(project + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("app.c", QByteArray(kSource) + "void reset_handler(void)\n{\n  for (;;)\n"
                                       "    counter = step(counter) + (int)mul(scale(1.0f), 2.0);\n}\n");
  write("helpers.c", "int __aeabi_fmul(int a, int b) { return a ^ b; }\n"
                     "long long __aeabi_f2d(int a) { return a; }\n"
                     "long long __aeabi_dmul(long long a, long long b) { return a ^ b; }\n"
                     "int __aeabi_d2iz(long long a) { return (int)a; }\n"
                     "int __aeabi_idiv(int a, int b) { return a ^ b; }\n");
  write("printf.c", "int __vfprintf_int;\n");
  write("scanf.c", "int __vfscanf_int;\n");
  write("app.ld", "MEMORY { FLASH (rx) : ORIGIN = 0, LENGTH = 256K RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 64K }\n"
                  "SECTIONS { .text : { KEEP(*(.text*)) *(.rodata*) } > FLASH\n"
                  " .data : { *(.data*) } > RAM AT > FLASH\n .bss : { *(.bss* COMMON) } > RAM }\n");
  for (const Target &t : kTargets) {
    Values set = t.set;
    set.insert("gcc_entry_point", "reset_handler");
    set.insert("build_quietly", "Yes");
    set.insert("link_include_standard_libraries", "Yes");
    set.insert("link_standard_libraries_directory", project + "/lib");
    set.insert("linker_keep_symbols", "reset_handler");
    // GCC objects carry no stack note and Clang objects do; ld warns when
    // the two meet.
    set.insert("arm_linker_treat_warnings_as_errors", "No");
    set.insert("build_treat_warnings_as_errors", "No");
    ARMTestNode target(set);
    const ARMNodeProperties properties = target.node();
    const QString libExt = ARMBuildMacros::libExt(properties, "Executable");
    ASSERT_FALSE(libExt.isEmpty()) << t.what;

    // The stand-in libraries: libc holds the run-time helpers the source
    // calls (as integers: only the link is under test), the others are empty
    // archives, the printf and scanf variants one object each.
    QDir(project + "/lib").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(project + "/lib"));
    const QStringList driverFlags = t.driver;
    ASSERT_EQ(exec(QStringList{"arm-none-eabi-gcc"} << driverFlags << "-O1" << "-c"
                                                    << "helpers.c" << "-o" << "helpers.o",
                   project)
                .status,
              0);
    QStringList standIns;
    QStringList names;
    for (const char *debugIO : {"mempoll", "dcc", "bkpt"})
      for (const QString &name : ARMLinkSteps::standardLibraries(properties, debugIO))
        if (!names.contains(name))
          names << name;
    for (const QString &name : names) {
      const QString file = project + "/lib" + QString(name).replace("$(LibExt)", libExt) + ".a";
      QStringList ar = {"arm-none-eabi-ar", "rcs", file};
      if (name.startsWith("/libc$"))
        ar << project + "/helpers.o";
      ASSERT_EQ(exec(ar).status, 0);
      standIns << file;
    }
    for (const char *io : {"printf", "scanf"}) {
      ASSERT_EQ(exec(QStringList{"arm-none-eabi-gcc"} << driverFlags << "-c" << QString(io) + ".c" << "-o"
                                                      << project + "/lib/libvf" + io + libExt + ".o",
                     project)
                  .status,
                0);
      standIns << project + "/lib/libvf" + io + libExt + ".o";
    }

    // The driver's build.
    ASSERT_EQ(exec(QStringList{"arm-none-eabi-gcc"} << driverFlags << "-O1" << "-c" << "app.c" << "-o" << "ref.o",
                   project).status, 0);
    const Result refLink = exec(QStringList{"arm-none-eabi-gcc"} << driverFlags << "-nostdlib" << "-Tapp.ld"
                                  << "-Wl,-e,reset_handler" << "ref.o" << standIns
                                  << "-o" << "ref.elf",
                                project);
    ASSERT_EQ(refLink.status, 0) << refLink.out.toStdString();

    for (bool gcc : {true, false}) {
      const QString object = project + (gcc ? "/obj/gcc.o" : "/obj/clang.o");
      QStringList compile;
      ARMToolchainOptions::startCCompilerCommand(gcc, context(), toolchain, compile);
      if (gcc) {
        compile << "-mtp=soft";
        ARMToolchainOptions::addGccTargetOptions(properties, compile);
      } else {
        ARMToolchainOptions::addClangTargetOptions(properties, compile, true);
      }
      ARMToolchainOptions::addPreprocessorArguments(gcc, properties, context(), QString(), compile, false);
      if (gcc)
        compile << "-quiet" << "-std=gnu99";
      // As the compile step gives it for the default enumeration size.
      compile << "-fshort-enums" << "-O1" << project + "/app.c" << "-o" << project + "/app.asm";
      const Result c = exec(compile, project);
      ASSERT_EQ(c.status, 0) << t.what << c.out.toStdString();
      QStringList assemble;
      ASSERT_TRUE(ARMToolchainOptions::makeAssemblerCommand(true, properties, context(), nullptr, toolchain,
                                                            project + "/app.asm", object, assemble));
      ASSERT_EQ(exec(assemble).status, 0) << t.what;

      RecordingBuilder builder;
      ARMLinkSteps::LinkStep step;
      step.node = &properties;
      step.builder = &builder;
      step.outputFile = gcc ? "obj/gcc.elf" : "obj/clang.elf";
      step.outputPath = project + "/" + step.outputFile;
      step.inputs = {object};
      step.projectDirectory = project;
      step.intermediateDirectory = project + "/obj";
      step.toolchainDirectory = toolchain;
      step.ownLinkerScript = project + "/app.ld";
      step.printfVariant = "int";
      step.scanfVariant = "int";
      step.expandMacros = [&](QString text) { return text.replace("$(LibExt)", libExt); };
      ARMLinkSteps::link(step);
      ASSERT_TRUE(builder.errors.isEmpty()) << builder.errors.join('\n').toStdString();
      ASSERT_FALSE(builder.commands.empty());
      const QStringList ld = builder.commands[0].arguments;
      EXPECT_TRUE(ld.contains(project + "/lib/libc" + libExt + ".a")) << t.what;
      for (const RecordingBuilder::Command &command : builder.commands) {
        const Result r = exec(command.arguments, command.workingDirectory);
        EXPECT_EQ(r.status, 0) << t.what << " " << command.arguments.join(' ').toStdString() << "\n"
                               << r.out.toStdString();
      }
      ASSERT_TRUE(QFile::exists(step.outputPath)) << t.what;
      // Clang writes a build-attribute set of its own; the processor, the
      // ABI and the symbols still agree.
      EXPECT_EQ(linkedIdentity(step.outputPath, gcc).toStdString(),
                linkedIdentity(project + "/ref.elf", gcc).toStdString())
        << t.what << (gcc ? " gcc" : " clang");
      const QString attributes = exec({"arm-none-eabi-readelf", "-A", step.outputPath}).out;
      EXPECT_EQ(attributes.contains("Tag_ABI_VFP_args: VFP registers"), set.value("arm_fp_abi") == "Hard") << t.what;
    }
  }
}

} // namespace
