// Installed versions from the installer's records in a temporary
// configuration directory, the chooser and the launcher's decision.
#include "IdeTestSupport.h"
#include "ProductIdentity.h"
#include "TolmInstallations.h"
#include "TolmMessageBox.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct Installs
{
  QTemporaryDir config, root;
  Installs()
  {
    testApplication();
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QSettings().clear();
  }
  ~Installs()
  {
    QSettings().clear();
  }
  // An installation directory with bin/sarnel (a script that records its
  // arguments) and an optional bin/version.txt.
  QString add(const QString &product, const QString &key, const QString &versionText = QString(),
              bool executable = true)
  {
    const QString dir = root.filePath(product + "-" + key);
    QDir().mkpath(dir + "/bin");
    QFile program(dir + "/bin/sarnel");
    EXPECT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(QString("#!/bin/sh\necho \"$@\" > '%1/started'\n").arg(dir).toUtf8());
    program.close();
    if (executable)
      program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!versionText.isEmpty()) {
      QFile version(dir + "/bin/version.txt");
      EXPECT_TRUE(version.open(QIODevice::WriteOnly));
      version.write(versionText.toUtf8() + "\n");
    }
    QSettings().setValue("/" + QString(companyName()) + "/" + product + "/Installer/" + key + "/DestDir", dir);
    return dir;
  }
  static QString runningKey() { return QString(majorVersionString()) + minorVersionString(); }
};

QStringList names(const TolmInstallations &list)
{
  QStringList out;
  for (const auto &i : list.list())
    out << i->product + " " + i->version.toString(true, true, true);
  return out;
}

} // namespace

TEST(TolmInstallations, SortedRecordsLatestOnlyAndTheRunningOne)
{
  Installs f;
  f.add("Morvalen for AVR", "2.0");
  f.add("Morvalen for AVR", "2.3");
  f.add("Morvalen for MSP430", "1.9", "1.9.4.beta.77");
  QSettings().setValue("/" + QString(companyName()) + "/Morvalen for AVR/Installer/9.9/DestDir", "/nonexistent");
  {
    TolmInstallations all(0, false);
    // Sorted by product, newest first; the running installation (not
    // registered) is added; a missing executable is skipped.
    const QString running = QString(productName()) + " " +
                            versionFromText(QString(majorMinorVersionString()) + "." +
                                            QString::number(releaseRevision()) + "." + buildNumberString() + "." +
                                            sourceRevisionString())
                              .toString(true, true, true);
    EXPECT_EQ(names(all), (QStringList{"Morvalen for ARM" + running.mid(QString(productName()).size()),
                                       "Morvalen for AVR 2.3", "Morvalen for AVR 2.0",
                                       "Morvalen for MSP430 1.9.4.beta.77"}));
  }
  {
    TolmInstallations latest(0, true);
    EXPECT_EQ(latest.count(), 3);
    EXPECT_EQ(latest.at(1)->version.toString(false), "2.3");
  }
  {
    // Another family's code offers only that family, without the running one.
    TolmInstallations avr(1, false);
    EXPECT_EQ(names(avr), (QStringList{"Morvalen for AVR 2.3", "Morvalen for AVR 2.0"}));
  }
}

TEST(TolmInstallations, AVersionFileWithARevisionIsStillTheRunningInstallation)
{
  Installs f;
  const QString dir = f.add(productName(), Installs::runningKey(),
                            QString(majorMinorVersionString()) + ".7.beta.2026122701");
  TolmInstallations list(8, false);
  ASSERT_EQ(list.count(), 1);  // found among the records: not added again
  EXPECT_EQ(list.at(0)->executable, dir + "/bin/sarnel");
  EXPECT_EQ(list.at(0)->version.revision(), 7);
  EXPECT_TRUE(isRunningInstallation(*list.at(0)));
  TolmInstallation other{productName(), versionFromText("1.0.3"), "x"};
  EXPECT_FALSE(isRunningInstallation(other));
  int major, minor, revision, build;
  QString suffix;
  parseVersionText("4..5.6.rc.99.extra", major, minor, revision, suffix, build);
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 5);
  EXPECT_EQ(revision, 6);
  EXPECT_EQ(suffix, "rc");
  EXPECT_EQ(build, 99);
  parseVersionText("3", major, minor, revision, suffix, build);
  EXPECT_EQ(minor, -1);
  EXPECT_EQ(suffix, "");
}

TEST(TolmInstallations, ChooserPreselectsTheLastChoice)
{
  Installs f;
  f.add("Morvalen for AVR", "2.0");
  f.add("Morvalen for AVR", "2.3");
  TolmInstallations list(1, false);
  {
    TolmChooserDialog dialog(list, 1);
    EXPECT_EQ(dialog.windowTitle(), "Sarnel Launcher");
    EXPECT_EQ(dialog.objectName(), "sarnel-chooser-dialog");
    ASSERT_EQ(dialog.buttons().size(), 2);
    EXPECT_EQ(dialog.buttons()[0]->text(), "Morvalen for AVR 2.3");
    EXPECT_EQ(dialog.selection(), list.at(0));  // the first, with nothing remembered
    dialog.buttons()[1]->click();
    dialog.onOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(QSettings().value(launcherSettingsKey(1, "Version")).toString(), "2.0");
  EXPECT_EQ(launcherSettingsKey(1, "Product"), QString(companyName()) + "/Sarnel Launcher/Last Selected/1/Product");
  TolmChooserDialog again(list, 1);
  EXPECT_EQ(again.selection(), list.at(1));
  EXPECT_TRUE(again.buttons()[1]->isChecked());
}

TEST(Launcher, StartsTheChosenInstallationOrReportsWhyNot)
{
  Installs f;
  const QString avr = f.add("Morvalen for AVR", "2.3");
  QTemporaryDir work;
  const QString solution = work.filePath("board.kqp");
  QFile s(solution);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write("<!DOCTYPE Morvalen_Solution_File>\n<solution target=\"1\" Name=\"board\"/>\n");
  s.close();
  EXPECT_EQ(familyCodeOfFile(solution), 1);
  EXPECT_EQ(familyCodeOfFile(work.filePath("nothing.kqp")), 0);

  // One installation suits the file: it is started with the file and
  // -disable-launcher (newer than 2.1); this instance ends.
  EXPECT_EQ(runLauncher(solution, false), LauncherResult::Started);
  for (int i = 0; i < 100 && !QFile::exists(avr + "/started"); ++i)
    QThread::msleep(50);
  QFile started(avr + "/started");
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(started.readAll()).trimmed(), solution + " -disable-launcher");

  // Several: the chooser decides; cancelling ends the program.
  f.add("Morvalen for AVR", "2.0");
  int asked = 0;
  EXPECT_EQ(runLauncher(solution, false,
                        [&](const TolmInstallations &list, int code) {
                          ++asked;
                          EXPECT_EQ(code, 1);
                          EXPECT_EQ(list.count(), 2);
                          return nullptr;
                        }),
            LauncherResult::Cancelled);
  EXPECT_EQ(asked, 1);

  // A chosen installation that cannot be started is reported, and this
  // instance goes on.
  const QString broken = f.add("Morvalen for AVR", "3.0", QString(), false);
  QStringList reported;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    reported << box.text();
    return 1;
  });
  EXPECT_EQ(runLauncher(solution, true), LauncherResult::GoOn);
  TolmMessageBox::setAnswerer({});
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported[0].contains(broken + "/bin/sarnel")) << reported[0];
  EXPECT_FALSE(QFile::exists(broken + "/started"));
}
