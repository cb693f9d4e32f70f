// The installation's C and C++ library with the default tool chain: the
// shipped example, a C++ program using the standard library and a
// hard-float Cortex-M4 program are built by the installed zephbuild without
// -gcc (the compiler passes and the linker straight, on the installation's
// include and lib directories), served on the simulator by the installed
// zephload, and their output and exit status equal the same sources built
// and run on the host.
#include "ZephLoadProgramSupport.h"

#include <QDirIterator>

using namespace zephloadtest;

namespace {

QString quotedWord(const QString &text)
{
  QString t = text;
  return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

class ZephLoadCLibrary : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(directory.isValid());
    dir = directory.path();
    user = dir + QStringLiteral("/user");
  }

  // zephbuild with the default tool chain only.
  ProgramRun build(const QString &solution, const QStringList &more = {})
  {
    return runProgram(installedProgram("zephbuild"), QStringList{QStringLiteral("-config")} + more + QStringList{solution},
                      dir, user);
  }
  ProgramRun serve(const QString &solution, const QString &project, const QString &configuration,
                   const QStringList &arguments)
  {
    return runProgram(installedProgram("zephload"),
                      QStringList{QStringLiteral("-target"), QStringLiteral("sim"), QStringLiteral("-quiet"),
                                  QStringLiteral("-solution"), solution, QStringLiteral("-project"), project,
                                  QStringLiteral("-config"), configuration, QStringLiteral("-serve")} +
                          arguments,
                      dir, user);
  }
  // The host build of the sources, run with an empty argument 0 as the
  // target's is.
  ProgramRun host(const QString &compiler, const QStringList &compile, const QStringList &arguments)
  {
    const ProgramRun built = runProgram(compiler, compile + QStringList{QStringLiteral("-o"), QStringLiteral("host")},
                                        dir, user);
    EXPECT_EQ(built.status, 0) << built.err.toStdString();
    QString command = QStringLiteral("exec -a '' ./host");
    for (const QString &a : arguments)
      command += QLatin1Char(' ') + quotedWord(a);
    return runProgram(QStringLiteral("bash"), {QStringLiteral("-c"), command}, dir, user);
  }
  void copyFixtures()
  {
    for (const char *name : {"clibrary.kqp", "stl.cpp", "float_m4.c", "startup.c", "program.ld", "headers.c"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(MORVALEN_TEST_DATA "/clibrary/") + QLatin1String(name),
                              dir + QLatin1Char('/') + QLatin1String(name)));
  }
  // The project served on the simulator beside the host build of its
  // sources: the same output and exit status; the target's run.
  ProgramRun serveBesideHost(const QString &solution, const QString &project, const QString &configuration,
                             const QStringList &arguments, const QString &compiler, const QStringList &compile)
  {
    const ProgramRun target = serve(solution, project, configuration, arguments);
    EXPECT_TRUE(target.finished);
    const ProgramRun reference = host(compiler, compile, arguments);
    EXPECT_FALSE(reference.out.isEmpty());
    EXPECT_EQ(target.out, reference.out) << target.err.toStdString();
    EXPECT_EQ(target.status, reference.status);
    return target;
  }
  QString readelfAttributes(const QString &elf)
  {
    const ProgramRun r = runProgram(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-A"), elf}, dir, user);
    return r.out;
  }

  QTemporaryDir directory;
  QString dir;
  QString user;
};

TEST_F(ZephLoadCLibrary, TheExamplesDebugIOProjectBuildsWithTheDefaultToolChain)
{
  const QString sample = QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello");
  QDirIterator it(sample, QDir::Files);
  while (it.hasNext()) {
    it.next();
    ASSERT_TRUE(QFile::copy(it.filePath(), dir + QLatin1Char('/') + it.fileName()));
  }
  const ProgramRun built = build(QStringLiteral("hello.kqp"), {QStringLiteral("DebugIO")});
  ASSERT_EQ(built.status, 0) << (built.out + built.err).toStdString();
  EXPECT_FALSE(built.out.contains(QStringLiteral("arm-none-eabi-gcc"))) << "the default tool chain is not the driver";

  const ProgramRun target =
    serveBesideHost(QStringLiteral("hello.kqp"), QStringLiteral("hello_debugio"), QStringLiteral("DebugIO"),
                    {QStringLiteral("first"), QStringLiteral("second")}, QStringLiteral("cc"),
                    {QStringLiteral("-O1"), QStringLiteral("debugio_main.c"), QStringLiteral("stats.c")});
  EXPECT_EQ(target.status, 42);
}

TEST_F(ZephLoadCLibrary, ACxxProgramUsingTheStandardLibraryRuns)
{
  copyFixtures();
  const ProgramRun built = build(QStringLiteral("clibrary.kqp"),
                                 {QStringLiteral("Debug"), QStringLiteral("-project"), QStringLiteral("stl")});
  ASSERT_EQ(built.status, 0) << (built.out + built.err).toStdString();
  const ProgramRun target =
    serveBesideHost(QStringLiteral("clibrary.kqp"), QStringLiteral("stl"), QStringLiteral("Debug"),
                    {QStringLiteral("12"), QStringLiteral("x7"), QStringLiteral("300")}, QStringLiteral("c++"),
                    {QStringLiteral("-std=gnu++14"), QStringLiteral("stl.cpp")});
  EXPECT_TRUE(target.out.contains(QStringLiteral("caught: not a number: x7")));
}

TEST_F(ZephLoadCLibrary, AHardFloatCortexM4ProgramRuns)
{
  copyFixtures();
  const ProgramRun built = build(QStringLiteral("clibrary.kqp"),
                                 {QStringLiteral("Debug"), QStringLiteral("-project"), QStringLiteral("float_m4")});
  ASSERT_EQ(built.status, 0) << (built.out + built.err).toStdString();
  const QString attributes = readelfAttributes(dir + QStringLiteral("/float_m4 Debug/float_m4.elf"));
  EXPECT_TRUE(attributes.contains(QStringLiteral("Tag_ABI_VFP_args: VFP registers"))) << attributes.toStdString();
  EXPECT_TRUE(attributes.contains(QStringLiteral("Tag_CPU_arch: v7E-M"))) << attributes.toStdString();

  const ProgramRun target =
    serveBesideHost(QStringLiteral("clibrary.kqp"), QStringLiteral("float_m4"), QStringLiteral("Debug"),
                    {QStringLiteral("2"), QStringLiteral("1764"), QStringLiteral("0.25")}, QStringLiteral("cc"),
                    {QStringLiteral("-O0"), QStringLiteral("float_m4.c"), QStringLiteral("-lm")});
  EXPECT_EQ(target.status, 42);
}

TEST_F(ZephLoadCLibrary, EveryCHeaderCompilesForCortexM0)
{
  copyFixtures();
  const ProgramRun built = build(QStringLiteral("clibrary.kqp"),
                                 {QStringLiteral("Debug"), QStringLiteral("-project"), QStringLiteral("headers")});
  EXPECT_EQ(built.status, 0) << (built.out + built.err).toStdString();
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/headers Debug/headers.a")));
  const QString attributes = readelfAttributes(dir + QStringLiteral("/headers Debug/headers.o"));
  EXPECT_TRUE(attributes.contains(QStringLiteral("Tag_CPU_arch: v6S-M"))) << attributes.toStdString();
}

} // namespace
