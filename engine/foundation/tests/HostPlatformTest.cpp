#include "HostPlatform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace
{
// Sets or clears environment variables for one test and puts them back after.
class EnvironmentGuard
{
public:
  ~EnvironmentGuard()
  {
    for (auto &saved : values)
    {
      if (saved.second.first)
        setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
      else
        unsetenv(saved.first.c_str());
    }
  }
  void set(const char *name, const char *value)
  {
    remember(name);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

private:
  void remember(const char *name)
  {
    if (values.count(name))
      return;
    const char *old = getenv(name);
    values[name] = {old != nullptr, old ? old : ""};
  }
  std::map<std::string, std::pair<bool, std::string>> values;
};

std::map<std::string, std::string> runProbe(const QString &program)
{
  QProcess p;
  p.start(program, QStringList());
  EXPECT_TRUE(p.waitForFinished(20000)) << program.toStdString();
  std::map<std::string, std::string> result;
  for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
  {
    int eq = line.indexOf('=');
    if (eq > 0)
      result[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
  }
  return result;
}
} // namespace

TEST(HostPlatform, InstallDirectoryFoundThroughSymbolicLinks)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString root = QFileInfo(tmp.path()).canonicalFilePath();
  ASSERT_TRUE(QDir().mkpath(root + "/srv/x/bin"));
  ASSERT_TRUE(QFile::copy(FOUNDATION_PROBE, root + "/srv/x/bin/probe"));
  QFile::setPermissions(root + "/srv/x/bin/probe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The installation reached through a linked parent, a linked bin and a
  // link to the program itself.
  ASSERT_TRUE(QFile::link(root + "/srv/x", root + "/opt-x"));
  ASSERT_TRUE(QDir().mkpath(root + "/inst"));
  ASSERT_TRUE(QFile::link(root + "/srv/x/bin", root + "/inst/bin"));
  ASSERT_TRUE(QDir().mkpath(root + "/usr/bin"));
  ASSERT_TRUE(QFile::link(root + "/srv/x/bin/probe", root + "/usr/bin/tool"));

  const std::string install = (root + "/srv/x").toStdString();
  const std::string bin = (root + "/srv/x/bin").toStdString();
  for (const QString &program : {root + "/srv/x/bin/probe", root + "/opt-x/bin/probe", root + "/inst/bin/probe",
                                 root + "/usr/bin/tool"})
  {
    auto facts = runProbe(program);
    EXPECT_EQ(facts["install"], install) << program.toStdString();
    EXPECT_EQ(facts["bin"], bin) << program.toStdString();
    EXPECT_EQ(facts["exe"], bin + "/probe") << program.toStdString();
  }
}

TEST(HostPlatform, InitInstallDirectoriesLevels)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString root = QFileInfo(tmp.path()).canonicalFilePath();
  ASSERT_TRUE(QDir().mkpath(root + "/real/a/b/bin"));
  ASSERT_TRUE(QFile::link(root + "/real", root + "/link"));
  const QByteArray tool = QFile::encodeName(root + "/link/a/b/bin/tool");
  struct Case
  {
    unsigned levels;
    QString expected;
  } cases[] = {{0, root + "/real/a/b/bin"}, {1, root + "/real/a/b"}, {2, root + "/real/a"}, {3, root + "/real"}};
  for (const Case &c : cases)
  {
    initInstallDirectories(tool.constData(), c.levels);
    EXPECT_EQ(installDirectory(), c.expected) << c.levels;
    EXPECT_EQ(executableDirectoryPath(), root + "/real/a/b/bin");
  }
  initInstallDirectories("/nonexistent-root/x/bin/tool", 1);
  EXPECT_EQ(installDirectory(), QStringLiteral("/nonexistent-root/x")) << "a path that isn't there is kept as written";
  initInstallDirectories("/bin/sh", 40);
  EXPECT_EQ(installDirectory(), QStringLiteral("/")) << "going up stops at the root";

  initInstallDirectories(tool.constData(), 1);
  EXPECT_TRUE(isInInstallDirectory(root + "/real/a/b/lib/x.a"));
  EXPECT_TRUE(isInInstallDirectory(root + "/real/a/b/./bin/../lib"));
  EXPECT_FALSE(isInInstallDirectory(root + "/real/a/other"));
  EXPECT_FALSE(isInInstallDirectory(root + "/REAL/a/b/lib"));
  EXPECT_TRUE(isInInstallDirectory(root + "/real/a/b"));
  EXPECT_TRUE(isInInstallDirectory(root + "/real/a/b/"));
  EXPECT_FALSE(isInInstallDirectory(root + "/real/a/bc/lib/x.a")) << "a sibling sharing the name's start";
  EXPECT_FALSE(isInInstallDirectory(root + "/real/a/b.old"));
  initInstallDirectories("/bin/sh", 40);
  EXPECT_TRUE(isInInstallDirectory("/usr/lib/x.a")) << "everything is inside the root";
  initInstallDirectories(tool.constData(), 1);

  EXPECT_EQ(executablePath(), QFileInfo("/proc/self/exe").symLinkTarget());
  EXPECT_EQ(executableDirectory(), QFileInfo(executablePath()).absolutePath());
}

TEST(HostPlatform, TemporaryDirectoryOrder)
{
  struct Case
  {
    const char *tmp, *temp, *tmpdir, *expected;
  } cases[] = {
      {"/t1", "/t2", "/t3", "/t1"},
      {nullptr, "/t2", "/t3", "/t2"},
      {nullptr, nullptr, "/t3", "/t3"},
      {nullptr, nullptr, nullptr, "/tmp"},
      {nullptr, "", "/t3", ""},
      {"", nullptr, nullptr, ""},
  };
  for (const Case &c : cases)
  {
    EnvironmentGuard env;
    env.set("TMP", c.tmp);
    env.set("TEMP", c.temp);
    env.set("TMPDIR", c.tmpdir);
    EXPECT_EQ(tempDirectory().toStdString(), c.expected);
    EXPECT_FALSE(tempDirectory().isNull());
  }
}

TEST(HostPlatform, UserDirectories)
{
  EnvironmentGuard env;
  env.set("HOME", "/home/a b");
  EXPECT_EQ(userDataDirectory("My Company Ltd"), QStringLiteral("/home/a_b/.my_company_ltd"));
  EXPECT_EQ(homeDotDirectory("Tarvik Associates Limited"), QStringLiteral("/home/a_b/.tarvik_associates_limited"));
  EXPECT_EQ(homeDirectory(), QStringLiteral("/home/a b"));
  EXPECT_EQ(documentsDirectory(), QStringLiteral("/home/a b/Documents"));
  EXPECT_EQ(desktopDirectory(), QStringLiteral("/home/a b/Desktop"));
  env.set("HOME", nullptr);
  EXPECT_TRUE(homeDirectory().isNull());
  setHomeFromPasswordDatabase();
  EXPECT_FALSE(homeDirectory().isEmpty());
}

TEST(HostPlatform, HostFacts)
{
  QProcess uname;
  uname.start("uname", {"-s", "-r", "-m"});
  ASSERT_TRUE(uname.waitForFinished(10000));
  const QStringList words = QString::fromLocal8Bit(uname.readAllStandardOutput()).simplified().split(' ');
  ASSERT_EQ(words.size(), 3);
  EXPECT_EQ(hostOperatingSystem(), words[0] + " " + words[1]);
  EXPECT_EQ(hostMachineName(), words[2]);
  EXPECT_EQ(hostArchitectureName(), QStringLiteral("x86"));
  EXPECT_EQ(processorCount(), int(sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_EQ(isSuperUser(), getuid() == 0);
  EXPECT_TRUE(isParentProcess(int(getppid())));
  EXPECT_FALSE(isParentProcess(int(getpid())));
  EXPECT_EQ(osDirectory(), QStringLiteral("/"));
  EXPECT_EQ(osApplicationDataDirectory(), QStringLiteral("/usr/share"));
}

TEST(HostPlatform, ClockAndSleep)
{
  const uint32_t start = millisecondClock();
  sleepMilliseconds(60);
  const uint32_t elapsed = millisecondClock() - start;
  EXPECT_GE(elapsed, 59u);
  EXPECT_LT(elapsed, 5000u);
  const int32_t s1 = millisecondClockSigned();
  const uint32_t u1 = millisecondClock();
  EXPECT_LT(u1 - uint32_t(s1), 1000u);
}

TEST(HostPlatform, DynamicLibraries)
{
  void *zlib = loadLibrary("libz.so.1");
  ASSERT_NE(zlib, nullptr) << libraryError();
  typedef const char *(*VersionFunction)();
  auto version = reinterpret_cast<VersionFunction>(resolveSymbol(zlib, "zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), zlibVersion());
  EXPECT_EQ(resolveSymbol(zlib, "no_such_symbol_here"), nullptr);
  EXPECT_NE(libraryError(), nullptr);
  unloadLibrary(zlib);

  EXPECT_EQ(loadLibrary("/nonexistent/libnothing.so"), nullptr);
  const char *error = libraryError();
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::string(error).find("libnothing.so"), std::string::npos);
}

TEST(HostPlatform, InertHostHooks)
{
  EXPECT_FALSE(openUrl("https://www.example.com/"));
  EXPECT_FALSE(mailTo("a@example.com", "s", "b"));
  EXPECT_EQ(adjustDialogPosition(QPoint(3, 4)), QPoint(3, 4));
  EXPECT_EQ(progressBarHook(42, 1), 42);
  bool byPage = true;
  EXPECT_EQ(wheelScrollLines(byPage), 3);
  EXPECT_FALSE(byPage);
  setWheelScrollLinesSource([] { return 7; });
  EXPECT_EQ(wheelScrollLines(), 7);
  setWheelScrollLinesSource(nullptr);
  QString host = "keep";
  int port = 8080;
  EXPECT_FALSE(systemProxy(host, port));
  EXPECT_EQ(host, QStringLiteral("keep"));
  EXPECT_EQ(port, 8080);
  QString label = "x";
  int number = 5;
  driveVolumeInformation("/", label, number);
  EXPECT_TRUE(label.isNull());
  EXPECT_EQ(number, 0);
}
