// The IDE's command line: each option in its pass, the errors of pass 0,
// and the program's answers to a wrong line or a missing GUI description.
#include "ArgParse.h"
#include "EnvironmentSettings.h"
#include "IdeTestSupport.h"
#include "ProductIdentity.h"
#include "SarnelArgParse.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Parsed
{
  std::ostringstream errors;
  ErrorChannel channel{"sarnel", errors};
  SarnelArgParse options{channel};
  int pass0Errors = 0;

  explicit Parsed(std::vector<const char *> words)
  {
    options.parse(int(words.size()), words.data(), 0);
    pass0Errors = channel.errorCount;
    options.parse(int(words.size()), words.data(), 1);
  }
};

} // namespace

TEST(SarnelArgParse, OptionsTakeEffectInTheirPass)
{
  const QString before = EnvironmentSettings::rootUserDirectory();
  Parsed p({"-save-settings-off", "-set-setting", "A=B", "-set-setting", "A=B=C", "-set-setting", "K==V",
            "-disable-launcher", "-permit-multiple-tolm-instances", "-rootuserdir", "/tmp/sarnel-root-test",
            "-packagesdir", "/tmp/pk", "-D", "NAME", "-D", "A=B=C", "-gcc", "-host", "-templatesfile", "t.xml",
            "-noclang", "-noindex", "-enable-crash-test", "-disable-crash-handler", "-nostyle", "a.kqp", "b.kqp"});
  EXPECT_EQ(p.pass0Errors, 0) << p.errors.str();
  EXPECT_FALSE(p.options.saveSettings);
  ASSERT_EQ(p.options.settingsToSet.size(), 2u);
  EXPECT_EQ(p.options.settingsToSet[0].first, "A");
  EXPECT_EQ(p.options.settingsToSet[0].second, "B");
  // A doubled "=" still sets the setting: empty pieces do not count.
  EXPECT_EQ(p.options.settingsToSet[1].first, "K");
  EXPECT_EQ(p.options.settingsToSet[1].second, "V");
  EXPECT_FALSE(p.options.launcher);
  EXPECT_TRUE(p.options.permitMultipleInstances);
  EXPECT_EQ(EnvironmentSettings::rootUserDirectory(), "/tmp/sarnel-root-test");
  EXPECT_EQ(p.options.packagesDirectory, "/tmp/pk");
  ASSERT_EQ(p.options.macroDefinitions.size(), 2u);
  EXPECT_EQ(p.options.macroDefinitions[0].first, "NAME");
  EXPECT_EQ(p.options.macroDefinitions[0].second, "");
  EXPECT_EQ(p.options.macroDefinitions[1].first, "A");
  EXPECT_EQ(p.options.macroDefinitions[1].second, "B=C");
  EXPECT_TRUE(p.options.gcc);
  EXPECT_TRUE(p.options.host);
  EXPECT_EQ(p.options.templatesFile, "t.xml");
  EXPECT_TRUE(p.options.noClang);
  EXPECT_TRUE(p.options.noIndex);
  EXPECT_TRUE(SarnelArgParse::crashTestEnabled());
  EXPECT_TRUE(p.options.noStyle);
  // The last positional argument wins, made absolute against the current
  // directory.
  EXPECT_EQ(p.options.file, QDir::current().absoluteFilePath("b.kqp"));
  EnvironmentSettings::setRootUserDirectory(before);
}

TEST(SarnelArgParse, ErrorsOfThePasses)
{
  const struct
  {
    std::vector<const char *> words;
    const char *errors;
  } table[] = {
    {{"-x"}, "sarnel: error: unrecognised option -x\n"},
    {{"-D"}, "sarnel: error: expected argument for option -D\n"},
    {{"-x", "-y", "file"}, "sarnel: error: unrecognised option -x\nsarnel: error: unrecognised option -y\n"},
    {{"-gcc", "-set-setting"}, "sarnel: error: expected argument for option -set-setting\n"},
    {{"-D", "-x"}, ""},  // -x is the macro's name
  };
  for (const auto &row : table) {
    std::ostringstream errors;
    ErrorChannel channel("sarnel", errors);
    SarnelArgParse options(channel);
    options.parse(int(row.words.size()), const_cast<const char **>(row.words.data()), 0);
    EXPECT_EQ(errors.str(), row.errors) << row.words[0];
  }
}

TEST(SarnelProgram, AWrongCommandLineOrAMissingDescriptionFails)
{
  testApplication();
  QTemporaryDir home;
  ProcessResult r = runProgram(installedProgram("sarnel"), {"-x"}, home.path(), {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.contains("sarnel: error: unrecognised option -x")) << r.output;
  r = runProgram(installedProgram("sarnel"), {"a", "-D"}, home.path(), {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.contains("sarnel: error: expected argument for option -D")) << r.output;

  // An installation without its GUI description, or with a broken one.
  QTemporaryDir install;
  QDir().mkpath(install.filePath("bin"));
  ASSERT_TRUE(QFile::copy(installedProgram("sarnel"), install.filePath("bin/sarnel")));
  QFile::setPermissions(install.filePath("bin/sarnel"), QFile::permissions(installedProgram("sarnel")));
  r = runProgram(install.filePath("bin/sarnel"), {}, home.path(), {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.contains("'tolm.xml' user interface configuration file can't be found or isn't valid XML."))
    << r.output;
  // The box went through the answer seam, which writes it out.
  EXPECT_TRUE(r.output.contains(QString(tolmName()) + ": 'tolm.xml' user interface")) << r.output;
  QFile broken(install.filePath("bin/tolm.xml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<tolm><definemenubar name=\"MainMenuBar\"></tolm>");
  broken.close();
  r = runProgram(install.filePath("bin/sarnel"), {}, home.path(), {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.contains("can't be found or isn't valid XML")) << r.output;
}

namespace {

struct SplitRun
{
  int status = -1;
  QString out;
  QString err;
};

// The program with its two channels apart and no display at all.
SplitRun runSplit(const QStringList &arguments, const QString &home)
{
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("MORVALEN_ROOT_USER_DIR", home + "/user");
  env.insert("XDG_RUNTIME_DIR", home + "/run");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QDir().mkpath(home + "/run");
  QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  process.setProcessEnvironment(env);
  process.start(installedProgram("sarnel"), arguments);
  SplitRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

} // namespace

TEST(SarnelProgram, HelpPrintsTheUsageAndAWrongOptionPrintsItOnStandardError)
{
  testApplication();
  QTemporaryDir home;
  // Every option the README gives for the IDE.
  const QStringList options = {"-rootuserdir", "-packagesdir", "-D", "-set-setting", "-save-settings-off",
                               "-disable-launcher", "-permit-multiple-tolm-instances", "-gcc", "-host",
                               "-templatesfile", "-nostyle", "-noclang", "-noindex"};
  for (const char *help : {"-help", "--help", "-h"}) {
    const SplitRun run = runSplit({help}, home.path());
    EXPECT_EQ(run.status, 0) << help << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("usage: sarnel [options] [file]\n")) << run.out.toStdString();
    for (const QString &option : options)
      EXPECT_TRUE(run.out.contains("  " + option + " ") || run.out.contains("  " + option + "\n"))
        << help << " lacks " << option.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  }
  // "-D -h" defines a macro named -h: no usage, the IDE starts (and the
  // test ends it as soon as it is shown).
  QProcess started;
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("MORVALEN_ROOT_USER_DIR", home.path() + "/user");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORVALEN_QUIT_WHEN_SHOWN", "1");
    started.setProcessEnvironment(env);
    started.start(installedProgram("sarnel"), {"-D", "-h", "-permit-multiple-tolm-instances"});
    ASSERT_TRUE(started.waitForFinished(120000));
    EXPECT_EQ(started.exitCode(), 0);
    EXPECT_FALSE(QString::fromLocal8Bit(started.readAllStandardOutput()).contains("usage:"));
  }

  const SplitRun wrong = runSplit({"-nosuchoption"}, home.path());
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(wrong.out.isEmpty()) << wrong.out.toStdString();
  EXPECT_TRUE(wrong.err.startsWith("sarnel: error: unrecognised option -nosuchoption\nusage: sarnel [options] [file]\n"))
    << wrong.err.toStdString();
  // Without a terminal the box is shown too (here through the answer seam,
  // which writes its title and text).
  EXPECT_TRUE(wrong.err.contains("Command Line Error: sarnel: error: unrecognised option -nosuchoption"))
    << wrong.err.toStdString();
}

// A restart runs from the directory the IDE started in with every word
// that names a file or folder there made absolute: a debug session moves
// the working directory, and "hello/hello.kqp" must not become
// ".../hello/hello/hello.kqp".
TEST(SarnelArgParse, RestartWordsNameTheStartDirectorysFilesAbsolutely)
{
  QTemporaryDir start;
  ASSERT_TRUE(QDir(start.path()).mkpath("hello"));
  ASSERT_TRUE(QDir(start.path()).mkpath("my user dir"));
  for (const char *name : {"hello/hello.kqp", "bin-sarnel"}) {
    QFile f(start.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString s = start.path();
  const struct
  {
    QStringList words, expected;
  } rows[] = {
    // A relative solution and a relative option value.
    {{"sarnel", "hello/hello.kqp", "-rootuserdir", "my user dir"},
     {"sarnel", s + "/hello/hello.kqp", "-rootuserdir", s + "/my user dir"}},
    // A program named by a relative path; "./" and ".." are resolved.
    {{"./bin-sarnel", "./hello/../hello/hello.kqp"}, {s + "/bin-sarnel", s + "/hello/hello.kqp"}},
    // Options, settings, absolute paths and words that name nothing stay.
    {{"/usr/bin/sarnel", "-set-setting", "Environment/Splash Screen=0", "-noclang", "/etc/hosts", "missing.kqp"},
     {"/usr/bin/sarnel", "-set-setting", "Environment/Splash Screen=0", "-noclang", "/etc/hosts", "missing.kqp"}},
    // A word like an option is never taken for a file, even when one of
    // that name exists.
    {{"sarnel", "-noclang"}, {"sarnel", "-noclang"}},
  };
  for (const auto &row : rows)
    EXPECT_EQ(SarnelArgParse::restartWords(row.words, s), row.expected) << row.words.join(' ').toStdString();
}
