// The build export: the shell text of each command, and the export of the
// example solution run as a script, making what zephbuild makes.
#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "EnvironmentPropertyValue.h"
#include "ExportBuilder.h"
#include "IdeTestSupport.h"
#include "ProjectElement.h"
#include "SystemMacros.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the exported build script first as text, then by its effect. The first test feeds
// commands to the builder, compares the lines it collects and has a real shell read one quoted
// word back. The second exports the sample solution, runs the script, builds a fresh copy with
// zephbuild and compares the two trees by the hashes that tree() returns, so a difference in one
// output byte fails it.
TEST(ExportBuilder, LinesOfShellText)
{
  ExportBuilder b;
  b.installationDirectory = "/opt/morvalen";
  // The directory is cleaned to /w/proj, and a cd line comes out only when it differs from the
  // previous command's, so the next call adds none.
  b.runCommand("/w/./proj//", {"arm-none-eabi-gcc", "-c", "my file.c", "-o", "it's.o"}, QString());
  b.runCommand("/w/./proj//", {"cp", "a", "b"}, QString());
  // A program given with its path keeps it, while the bare cp above is taken from the
  // installation's libexec; rmdir stays bare.
  b.runCommand("/w/other", {"/usr/bin/cp", "x", "y"}, QString());
  b.runCommand("/w/other", {"rmdir", "x"}, QString());
  // Both lines of the message must come out behind a #, or the shell would run the second.
  b.error("linker failed\n$(rm -rf ~)");
  b.runCommand("/w/other", {"./tools/../bin/tool", ""}, QString());
  EXPECT_EQ(b.lines, (QStringList{"cd '/w/proj'",
                                  "'arm-none-eabi-gcc' '-c' 'my file.c' '-o' 'it'\\''s.o'",
                                  "'/opt/morvalen/libexec/cp' 'a' 'b'",
                                  "cd '/w/other'",
                                  "'/usr/bin/cp' 'x' 'y'",
                                  "'rmdir' 'x'",
                                  "# ERROR occurred linker failed",
                                  "# $(rm -rf ~)",
                                  "'bin/tool' ''"}));
  // The shell reads every word back as it was.
  QTemporaryDir dir;
  QFile script(dir.filePath("words.sh"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // printf repeats its format for extra arguments, so a word split by bad quoting would show as
  // several bracketed pieces.
  script.write("printf '[%s]' " + ExportBuilder::shellQuoted("it's a \"$HOME\" `x` \\ test").toUtf8() + "\n");
  script.close();
  QProcess sh;
  sh.start("sh", {script.fileName()});
  ASSERT_TRUE(sh.waitForFinished());
  EXPECT_EQ(QString::fromUtf8(sh.readAll()), "[it's a \"$HOME\" `x` \\ test]");
}

namespace {

// Every file under the directory (relative path -> SHA-1), without the
// build records.
QMap<QString, QByteArray> tree(const QString &root)
{
  QMap<QString, QByteArray> files;
  // Hidden is needed for names starting with a dot to be listed at all.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(root).relativeFilePath(path);
    // Both conditions must hold: .main.o.cmd is skipped, run.cmd is kept.
    if (QFileInfo(path).fileName().startsWith('.') && path.endsWith(".cmd"))
      continue;
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    files.insert(relative, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
  }
  return files;
}

} // namespace

TEST(ExportBuilder, TheExportedExampleBuildsWhatZephbuildBuilds)
{
  QTemporaryDir work;
  const QString install = MORVALEN_INSTALL_TREE;
  const QString sample = work.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", install + "/samples/hello", sample}), 0);
  const QMap<QString, QByteArray> sources = tree(sample);

  // The export, as the IDE's settings and macros make it.
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(work.filePath("user"));
  QStringList lines;
  {
    // The objects of this block are gone before the root user directory is put back.
    SystemMacros macros;
    ARMSarnelEnvironmentSettings settings;
    settings.setSaveEnabled(false);
    settings.defineSettings();
    defineTolmMacros(install);
    setPackagesDirectory(macros.expandMacros(
      SystemMacros::MacroMap(), settings.value(settings.option("Environment/Package/Destination Directory"))));
    ARMProjectSystem system(QString(), {QString()}, false);
    system.openSolution(sample + "/hello.kqp", nullptr, nullptr, nullptr);
    ASSERT_NE(system.solution(), nullptr);
    lines = exportBuild(system, system.solution(), "Debug", false, install);
  }
  EnvironmentSettings::setRootUserDirectory(before);
  // An empty script would exit with 0, so the run below could not tell that nothing was exported.
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(tree(sample), sources) << "the export wrote into the tree";

  QFile script(work.filePath("build.sh"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // With set -e the first failing command ends the script; otherwise the exit code would be that
  // of the last command.
  script.write("set -e\n" + lines.join("\n").toUtf8() + "\n");
  script.close();
  // sh -n only parses, which reports a syntax error before anything runs.
  EXPECT_EQ(QProcess::execute("sh", {"-n", script.fileName()}), 0);
  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start("sh", {script.fileName()});
  ASSERT_TRUE(run.waitForFinished(120000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString() << "\n" << lines.join("\n").toStdString();
  // Taken now because the tree is deleted next.
  const QMap<QString, QByteArray> exported = tree(sample);

  // The same tree built by zephbuild.
  ASSERT_EQ(QProcess::execute("rm", {"-rf", sample}), 0);
  // The copy goes to the same path, so an absolute path recorded in an output is the same in both
  // builds.
  ASSERT_EQ(QProcess::execute("cp", {"-r", install + "/samples/hello", sample}), 0);
  QProcess zephbuild;
  zephbuild.setWorkingDirectory(sample);
  zephbuild.setProcessChannelMode(QProcess::MergedChannels);
  zephbuild.start(install + "/bin/zephbuild",
                  {"-rootuserdir", work.filePath("user2"), "-config", "Debug", "hello.kqp"});
  ASSERT_TRUE(zephbuild.waitForFinished(120000));
  ASSERT_EQ(zephbuild.exitCode(), 0) << zephbuild.readAll().toStdString();
  const QMap<QString, QByteArray> built = tree(sample);
  // Without new files, two builds that made nothing would compare equal.
  EXPECT_GT(built.size(), sources.size());
  // Finds files only the export made, which the loop over zephbuild's files would miss.
  EXPECT_EQ(exported.keys(), built.keys());
  for (const QString &file : built.keys())
    EXPECT_EQ(exported.value(file), built.value(file)) << file;
}
