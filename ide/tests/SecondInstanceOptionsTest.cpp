// The options read only as a second sarnel starts: with an instance
// already running, a solution opens in an instance of its own only when
// "Permit Multiple Tolm Instances" is on; otherwise it is handed to the
// running one.
#include "IdeTestSupport.h"
#include "TolmApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(SecondInstanceOptions, ASolutionStartsItsOwnInstanceOnlyWithPermitMultipleInstances)
{
  testApplication();
  QTemporaryDir home;
  QDir().mkpath(home.filePath("run"));
  QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", home.filePath("run").toLocal8Bit());
  // This test process plays the running instance, listening on its channel.
  QLocalServer::removeServer(TolmApplication::instanceChannelName());
  QLocalServer listener;
  listener.setSocketOptions(QLocalServer::UserAccessOption);
  ASSERT_TRUE(listener.listen(TolmApplication::instanceChannelName()));
  QStringList received;
  QObject::connect(&listener, &QLocalServer::newConnection, [&] {
    if (QLocalSocket *socket = listener.nextPendingConnection())
      // Probes that only look whether an instance runs send nothing.
      QObject::connect(socket, &QLocalSocket::readyRead, [&received, socket] {
        const QByteArray data = socket->readAll();
        if (data.size() >= 4)
          received << QString::fromUtf8(data.mid(4));
      });
  });
  QFile solution(home.filePath("board.kqp"));
  ASSERT_TRUE(solution.open(QIODevice::WriteOnly));
  solution.write("<solution Name=\"board\"/>");
  solution.close();

  const struct
  {
    const char *permit;
    bool handedOver;
  } cases[] = {{"No", true}, {"Yes", false}, {"No", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.permit);
    received.clear();
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORVALEN_QUIT_WHEN_SHOWN", "1");
    env.insert("MORVALEN_ROOT_USER_DIR", home.filePath("user"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(home.path());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(installedProgram("sarnel"),
                 {"-disable-launcher", "-noclang", "-set-setting",
                  QStringLiteral("Environment/Permit Multiple Tolm Instances=") + QLatin1String(c.permit),
                  "-set-setting", "Environment/Splash Screen=Never", solution.fileName()});
    ASSERT_TRUE(second.waitForStarted());
    for (int i = 0; i < 2400 && second.state() != QProcess::NotRunning; ++i)
      QTest::qWait(50);
    ASSERT_EQ(second.state(), QProcess::NotRunning) << second.readAll().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    QTest::qWait(100);
    if (c.handedOver)
      EXPECT_EQ(received, QStringList{QFileInfo(solution.fileName()).absoluteFilePath()});
    else
      EXPECT_TRUE(received.isEmpty()) << received.join(", ").toStdString();
  }
  listener.close();
}
