#include "ARMTestNode.h"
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

} // namespace
