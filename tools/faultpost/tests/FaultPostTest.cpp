#include "FaultPost.h"
#include "FaultReport.h"
#include "MessageBoxTitleLabel.h"
#include "ProductIdentity.h"
#include "TestSupport.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QImage>
#include <QStandardPaths>
#include <QTimer>

// fontconfig keeps its caches until the process ends; they are not leaks of
// the code under test.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication &application()
{
  static int argc = 1;
  static char name[] = "faultpost_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

QString screensDirectory()
{
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR) + QStringLiteral("/screens");
  QDir().mkpath(dir);
  return dir;
}

// Answers the confirmation with the given button, remembering its text.
struct Confirmation
{
  explicit Confirmation(int answer)
  {
    previous = TolmMessageBox::setAnswerer([this, answer](TolmMessageBox &box) {
      asked = true;
      text = box.text();
      texts.append(text);
      return answer;
    });
  }
  ~Confirmation() { TolmMessageBox::setAnswerer(previous); }
  TolmMessageBox::Answerer previous;
  bool asked = false;
  QString text;
  QStringList texts;
};

QString runProgram(const QStringList &arguments, int *exitCode, QString *errors = nullptr)
{
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(MORVALEN_INSTALL_TREE) + QStringLiteral("/bin/faultpost"), arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  if (errors)
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

TEST(FaultPost, ReportHeaderHasSixLines)
{
  const QString header = reportHeader();
  const QStringList lines = header.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], QStringLiteral("Product: ") + QString::fromUtf8(productName()));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Version: ") + QString::fromUtf8(majorMinorVersionString()) + QLatin1Char('.')));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Variant: Linux armv7l ")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Operating System: Linux ")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Date: [A-Z][a-z]{2} [A-Z][a-z]{2} \\d{1,2} \\d{4}$")).match(lines[4]).hasMatch());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Time: \\d\\d:\\d\\d:\\d\\d$")).match(lines[5]).hasMatch());
  EXPECT_EQ(lines[6], QString());
}

TEST(FaultPost, ReportPartsDependOnDumpDescriptionAndArchive)
{
  QTemporaryDir temp;
  bool marked = true;
  // A missing dump: only an error part.
  const QString missing = temp.path() + QStringLiteral("/gone.dmp");
  QString report = buildCrashReport(missing, QString(), temp.path() + QStringLiteral("/symbols.sym"), marked);
  EXPECT_FALSE(marked);
  EXPECT_TRUE(report.startsWith(reportHeader().section(QLatin1Char('\n'), 0, 0)));
  EXPECT_FALSE(report.contains(QStringLiteral("\nDescription\n")));
  EXPECT_FALSE(report.contains(QStringLiteral("\nCrash Info\n")));
  EXPECT_TRUE(report.endsWith(QStringLiteral("\nErrors\n------\nDump file '") + missing + QStringLiteral("' does not exist\n")));

  // A real dump, a description of several lines, no archive.
  const QString dump = crashInto(QStringLiteral("segv"), temp.path());
  const QString id = QFileInfo(dump).fileName().section(QLatin1Char('.'), 0, 0);
  const QString description = QStringLiteral("opened a project\n.\nthen it crashed");
  report = buildCrashReport(dump, description, temp.path() + QStringLiteral("/symbols.sym"), marked);
  EXPECT_TRUE(marked);
  EXPECT_TRUE(report.contains(QStringLiteral("\nDescription\n-----------\n") + description + QStringLiteral("\n\nCrash Info\n----------\nID: ") + id + QStringLiteral("\n\nSignal: SIGSEGV")));
  EXPECT_TRUE(report.contains(QStringLiteral("foundation_crasher!crashNow [")));
  EXPECT_TRUE(report.contains(QStringLiteral("\nErrors\n------\n") + temp.path() + QStringLiteral("/symbols.sym not found\n")));
  EXPECT_TRUE(report.contains(QStringLiteral("\nLog\n---\nsymbols of foundation_crasher from ")));

  // A foreign file as symbol archive: the ID line only, one error.
  const QString foreign = temp.path() + QStringLiteral("/foreign.sym");
  QFile file(foreign);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("PK this is not a symbol archive");
  file.close();
  report = buildCrashReport(dump, QString(), foreign, marked);
  EXPECT_TRUE(report.contains(QStringLiteral("\nCrash Info\n----------\nID: ") + id + QStringLiteral("\n\n\nErrors\n------\nReport Generation Error: not a symbol file\n")))
      << report.toStdString();
}

TEST(FaultPost, DialogAsksBeforeSendingDeletesTheDumpOnlyAfterTheMailWentOut)
{
  application();
  if (QByteArray(FAULTPOST_PYTHON).isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  QTemporaryDir temp;
  const QString dump = crashInto(QStringLiteral("abrt"), temp.path());
  const QString mails = temp.path() + QStringLiteral("/mails");
  QDir().mkpath(mails);
  PythonPeer sink({testScript("smtp_sink.py"), mails});
  ASSERT_GT(sink.port, 0);

  {
    SCOPED_TRACE("the user declines at the confirmation");
    FaultPost dialog(dump);
    dialog.setMailServer(QStringLiteral("127.0.0.1"), sink.port);
    dialog.show();
    Confirmation confirm(TolmDialog::No);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("send")), Qt::LeftButton);
    EXPECT_TRUE(confirm.asked);
    EXPECT_TRUE(confirm.text.contains(QStringLiteral("<b>127.0.0.1</b>")));
    EXPECT_TRUE(confirm.text.contains(QStringLiteral("Crash Info")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QFile::exists(dump));
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(mails + QStringLiteral("/1.eml")));
  }
  {
    SCOPED_TRACE("Don't Send");
    FaultPost dialog(dump);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("dontSend")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(QFile::exists(dump));
  }
  {
    SCOPED_TRACE("a failed send says why, keeps the dump and the report, and the dialog stays for another try");
    FaultPost dialog(dump);
    dialog.setMailServer(QStringLiteral("127.0.0.1"), 1);
    dialog.show();
    QTest::keyClicks(dialog.descriptionBox(), QStringLiteral("opened the board <view>"));
    Confirmation confirm(TolmDialog::Yes);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("send")), Qt::LeftButton);
    EXPECT_FALSE(dialog.lastSendSucceeded());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QFile::exists(dump));
    // The confirmation, then the failure with the connection's reason.
    ASSERT_EQ(confirm.texts.size(), 2);
    EXPECT_TRUE(confirm.texts[1].contains(QStringLiteral("could not be sent"))) << confirm.texts[1].toStdString();
    EXPECT_TRUE(confirm.texts[1].contains(QStringLiteral("unable to connect to 127.0.0.1")))
        << confirm.texts[1].toStdString();
    EXPECT_EQ(dialog.lastSendError(), QStringLiteral("unable to connect to 127.0.0.1"));
    const QString kept = dump + QStringLiteral(".report.txt");
    EXPECT_EQ(dialog.keptReportPath(), kept);
    EXPECT_TRUE(confirm.texts[1].contains(kept.toHtmlEscaped()));
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(keptFile.readAll()), dialog.lastReport());
    EXPECT_TRUE(dialog.lastReport().contains(QStringLiteral("opened the board <view>")));
    // Nothing reached the server.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(mails + QStringLiteral("/1.eml")));
  }
  {
    SCOPED_TRACE("sent");
    FaultPost dialog(dump);
    dialog.setMailServer(QStringLiteral("127.0.0.1"), sink.port);
    dialog.show();
    for (const char *line : {"pressed F5", ".", "and it went"}) {
      if (*line != 'p')
        QTest::keyClick(dialog.descriptionBox(), Qt::Key_Return);
      QTest::keyClicks(dialog.descriptionBox(), QString::fromLatin1(line));
    }
    Confirmation confirm(TolmDialog::Yes);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("send")), Qt::LeftButton);
    EXPECT_TRUE(dialog.lastSendSucceeded());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(QFile::exists(dump));
    // The report the failed try kept has gone out with this one.
    EXPECT_FALSE(QFile::exists(dump + QStringLiteral(".report.txt")));
    ASSERT_TRUE(waitForFile(mails + QStringLiteral("/1.eml")));
    const QString parsed = parseMail(mails + QStringLiteral("/1.eml"), {QStringLiteral("Subject")});
    EXPECT_EQ(parsed, QStringLiteral("Subject: ") + QString::fromUtf8(productName()) + QLatin1Char(' ') +
                          QString::fromUtf8(majorMinorVersionString()) + QLatin1Char('.') +
                          QString::number(releaseRevision()) + QStringLiteral(" Crash Report\n--body--\n") +
                          dialog.lastReport());
    EXPECT_TRUE(dialog.lastReport().contains(QStringLiteral("\nDescription\n-----------\npressed F5\n.\nand it went\n")));
    EXPECT_TRUE(dialog.lastReport().contains(QStringLiteral("foundation_crasher!crashNow [")));
  }
}

TEST(FaultPost, DialogPicture)
{
  application();
  QTemporaryDir temp;
  FaultPost dialog(temp.path() + QStringLiteral("/0b7c2d9e-5a41-4c0f-9e55-13f0a8b2c6d1.dmp"));
  dialog.show();
  QTest::keyClicks(dialog.descriptionBox(), QStringLiteral("I pressed Build and then Debug while the board was resetting."));
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("FaultPost"));
  EXPECT_EQ(dialog.descriptionBox()->size(), QSize(400, 100));
  ASSERT_TRUE(dialog.grab().save(screensDirectory() + QStringLiteral("/faultpost.png")));
}

TEST(FaultPostProgram, CommandLineForms)
{
  int code = -1;
  QString errors;
  // No argument: the usage on standard error, status 1.
  EXPECT_EQ(runProgram({}, &code, &errors), QString());
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(errors.startsWith(QStringLiteral("Usage:\n"))) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("faultpost --test [port [host]]"))) << errors.toStdString();
  // A port that is no number is port 0, which fails: FAILED, the reason and
  // status 1.
  EXPECT_EQ(runProgram({QStringLiteral("--test"), QStringLiteral("none"), QStringLiteral("127.0.0.1")}, &code, &errors),
            QStringLiteral("FAILED\n"));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(errors, QStringLiteral("error: unable to connect to 127.0.0.1\n"));
  if (QByteArray(FAULTPOST_PYTHON).isEmpty())
    return;
  // Against aiosmtpd as a user starts it.
  QProcess server;
  int port = 0;
  for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int candidate = probe.serverPort();
    probe.close();
    server.start(QStringLiteral(FAULTPOST_PYTHON),
                 {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                  QStringLiteral("127.0.0.1:%1").arg(candidate)});
    server.waitForStarted(10000);
    for (int i = 0; i < 100; ++i) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, quint16(candidate));
      if (socket.waitForConnected(100)) {
        port = candidate;
        break;
      }
      if (server.state() != QProcess::Running)
        break;
      QThread::msleep(50);
    }
  }
  ASSERT_GT(port, 0);
  EXPECT_EQ(runProgram({QStringLiteral("--test"), QString::number(port), QStringLiteral("127.0.0.1")}, &code),
            QStringLiteral("OK\n"));
  EXPECT_EQ(code, 0);
  server.terminate();
  server.waitForFinished(5000);
  const QString printed = QString::fromUtf8(server.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QStringLiteral("Testing port %1 - please ignore").arg(port))) << printed.toStdString();
}

// The road a user sees: a program crashes, its handler starts the installed
// faultpost with the dump, and the dialog comes up on the display.
TEST(FaultPostProgram, CrashStartsTheInstalledReportDialogUnderXvfb)
{
  const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
  if (xvfbRun.isEmpty() || import.isEmpty())
    GTEST_SKIP() << "xvfb-run or import is not installed";
  QTemporaryDir temp;
  const QString dumps = temp.path() + QStringLiteral("/dumps");
  QDir().mkpath(dumps);
  const QString pidFile = temp.path() + QStringLiteral("/faultpost.pid");
  // The report program as the handler starts it, through a wrapper that
  // notes its process id.
  const QString reporter = temp.path() + QStringLiteral("/report");
  {
    QFile file(reporter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec '%2' \"$@\"\n")
                   .arg(pidFile, QStringLiteral(MORVALEN_INSTALL_TREE) + QStringLiteral("/bin/faultpost"))
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString picture = screensDirectory() + QStringLiteral("/faultpost-xvfb.png");
  QFile::remove(picture);
  const QString script = QStringLiteral(
      "'%1' segv '%2' '%3'; echo crashed=$?;"
      "i=0; while [ ! -s '%4' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done;"
      "sleep 3; import -window root '%5'; kill $(cat '%4')")
                             .arg(QStringLiteral(FAULTPOST_CRASHER), dumps, reporter, pidFile, picture);
  QProcess run;
  QProcessEnvironment env = crasherEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  run.setProcessEnvironment(env);
  run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 640x480x24"),
                      QStringLiteral("/bin/sh"), QStringLiteral("-c"), script});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_TRUE(QString::fromLocal8Bit(run.readAllStandardOutput()).contains(QStringLiteral("crashed=1")));
  EXPECT_TRUE(QFile::exists(picture));
  // "Don't Send" was not pressed and nothing was sent: the dump stays.
  EXPECT_EQ(QDir(dumps).entryList(QStringList() << QStringLiteral("*.dmp"), QDir::Files).size(), 1);
  // The picture shows the dialog: the heading's red band is on the screen.
  QImage image(picture);
  ASSERT_FALSE(image.isNull());
  int red = 0;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
    }
  EXPECT_GT(red, 100);
}
