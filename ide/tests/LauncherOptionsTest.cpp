// The launcher's settings decide what the next start of sarnel does with a
// solution of another product: a start that saves "Launcher Enabled" (and
// "Launcher Use Latest Installations Only"), then a start with the
// solution.  With the launcher on, the installation of that product is
// started with the file and this one ends; with it off, this IDE opens.
#include "IdeTestSupport.h"
#include "ProductIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Home
{
  QTemporaryDir dir;
  QString path(const QString &name) const { return dir.filePath(name); }

  // An installation of another product: bin/sarnel notes its arguments.
  QString install(const QString &product, const QString &key)
  {
    const QString place = path(product + "-" + key);
    QDir().mkpath(place + "/bin");
    QFile program(place + "/bin/sarnel");
    EXPECT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(QString("#!/bin/sh\necho \"$@\" > '%1/started'\n").arg(place).toUtf8());
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The installer's record, where the started program looks for it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("config"));
    QSettings records(QSettings::NativeFormat, QSettings::UserScope, QString(), QStringLiteral("sarnel"));
    records.setValue("/" + QString(companyName()) + "/" + product + "/Installer/" + key + "/DestDir", place);
    records.sync();
    return place;
  }

  // sarnel run to its window and ended; the exit status, -1 when it did
  // not end.
  int run(const QStringList &arguments, QString &output)
  {
    QProcess sarnel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORVALEN_QUIT_WHEN_SHOWN", "1");
    env.insert("MORVALEN_ROOT_USER_DIR", path("user"));
    env.insert("XDG_CONFIG_HOME", path("config"));
    env.insert("XDG_RUNTIME_DIR", path("run"));
    sarnel.setProcessEnvironment(env);
    sarnel.setWorkingDirectory(dir.path());
    sarnel.setProcessChannelMode(QProcess::MergedChannels);
    sarnel.start(installedProgram("sarnel"), QStringList{"-noclang", "-set-setting", "Environment/Splash Screen=Never"} +
                                               arguments);
    if (!sarnel.waitForStarted())
      return -1;
    for (int i = 0; i < 2400 && sarnel.state() != QProcess::NotRunning; ++i)
      QTest::qWait(50);
    output = QString::fromUtf8(sarnel.readAll());
    if (sarnel.state() != QProcess::NotRunning) {
      sarnel.kill();
      sarnel.waitForFinished();
      return -1;
    }
    return sarnel.exitCode();
  }
};

} // namespace

TEST(LauncherOptions, TheNextStartHandsAnotherProductsSolutionToItsInstallationOnlyWithTheLauncherOn)
{
  testApplication();
  Home home;
  ASSERT_TRUE(home.dir.isValid());
  QDir().mkpath(home.path("run"));
  QFile::setPermissions(home.path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString older = home.install("Morvalen for AVR", "2.0");
  const QString newer = home.install("Morvalen for AVR", "2.3");
  // A solution of the AVR family (target 1).
  const QString solution = home.path("board.kqp");
  QFile file(solution);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<!DOCTYPE Morvalen_Solution_File>\n<solution target=\"1\" Name=\"board\"/>\n");
  file.close();

  const struct
  {
    const char *enabled, *latestOnly;
    bool handedOver;
  } cases[] = {{"Yes", "Yes", true}, {"No", "Yes", false}, {"Yes", "Yes", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("enabled ") + c.enabled);
    QFile::remove(older + "/started");
    QFile::remove(newer + "/started");
    QString output;
    // The start that chooses the settings (the launcher has no file then).
    ASSERT_EQ(home.run({"-set-setting", QStringLiteral("Environment/Launcher Enabled=") + c.enabled, "-set-setting",
                        QStringLiteral("Environment/Launcher Use Latest Installations Only=") + c.latestOnly},
                       output),
              0)
      << output.toStdString();
    EXPECT_FALSE(QFile::exists(newer + "/started"));
    // The next start with the solution.
    ASSERT_EQ(home.run({solution}, output), 0) << output.toStdString();
    // The latest of the two AVR versions only: no question is asked.
    EXPECT_FALSE(QFile::exists(older + "/started"));
    QFile started(newer + "/started");
    if (!c.handedOver)
      EXPECT_FALSE(started.exists());
    else {
      // The installation is started on its own and may write after this
      // start has ended.
      ASSERT_TRUE(QTest::qWaitFor([&] { return started.exists() && started.size() > 0; }, 10000));
      ASSERT_TRUE(started.open(QIODevice::ReadOnly));
      EXPECT_EQ(QString::fromUtf8(started.readAll()).trimmed(),
                QFileInfo(solution).absoluteFilePath() + " -disable-launcher");
    }
  }
}

// With "Launcher Use Latest Installations Only" off, every installed
// version of the solution's product is offered in the launcher's chooser,
// the one chosen last time first; with it on, only the latest is, and
// nothing is asked.  The child has no person to answer: the chooser is
// written to its standard error and takes the installation it offers
// first, which the solution is handed to.
TEST(LauncherOptions, WithEveryInstallationTheChooserHandsTheSolutionToTheOneChosen)
{
  testApplication();
  Home home;
  ASSERT_TRUE(home.dir.isValid());
  QDir().mkpath(home.path("run"));
  QFile::setPermissions(home.path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString older = home.install("Morvalen for AVR", "2.0");
  const QString newer = home.install("Morvalen for AVR", "2.3");
  const QString solution = home.path("board.kqp");
  QFile file(solution);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<!DOCTYPE Morvalen_Solution_File>\n<solution target=\"1\" Name=\"board\"/>\n");
  file.close();
  const QString chooser = QString::fromLatin1(tolmNameShort()) + " Launcher:";
  const struct
  {
    const char *latestOnly, *lastChosen;
    QString asked; // the chooser's line, empty when none
    QString startedIn;
  } cases[] = {
    {"Yes", "2.0", QString(), newer},
    {"No", "2.0", chooser + " [ ] Morvalen for AVR 2.3 [x] Morvalen for AVR 2.0", older},
    {"No", "2.3", chooser + " [x] Morvalen for AVR 2.3 [ ] Morvalen for AVR 2.0", newer},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.latestOnly) + ", last chosen " + c.lastChosen);
    QFile::remove(older + "/started");
    QFile::remove(newer + "/started");
    QString output;
    ASSERT_EQ(home.run({"-set-setting", "Environment/Launcher Enabled=Yes", "-set-setting",
                        QStringLiteral("Environment/Launcher Use Latest Installations Only=") + c.latestOnly},
                       output),
              0)
      << output.toStdString();
    // The version chosen last time, where the chooser keeps it.
    {
      QSettings records(QSettings::NativeFormat, QSettings::UserScope, QString(), QStringLiteral("sarnel"));
      const QString last = QString::fromLatin1(companyName()) + "/Sarnel Launcher/Last Selected/1/";
      records.setValue(last + "Product", "Morvalen for AVR");
      records.setValue(last + "Version", c.lastChosen);
      records.sync();
    }
    ASSERT_EQ(home.run({solution}, output), 0) << output.toStdString();
    const QStringList lines = output.split('\n');
    if (c.asked.isEmpty())
      EXPECT_FALSE(output.contains(chooser)) << output.toStdString();
    else
      EXPECT_TRUE(lines.contains(c.asked)) << output.toStdString();
    const QString other = c.startedIn == older ? newer : older;
    QFile started(c.startedIn + "/started");
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.exists() && started.size() > 0; }, 10000)) << output.toStdString();
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Versions after 2.1 are told not to run their own launcher again.
    EXPECT_EQ(QString::fromUtf8(started.readAll()).trimmed(),
              QFileInfo(solution).absoluteFilePath() + (c.startedIn == newer ? " -disable-launcher" : ""));
    EXPECT_FALSE(QFile::exists(other + "/started"));
  }
}
