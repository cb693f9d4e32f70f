#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
  *out << '"' << text.toStdString() << '"';
}

// The crasher's faults reach the crash handler, not the sanitizer runtime.
inline QProcessEnvironment crasherEnvironment()
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             QStringLiteral("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0"));
  return env;
}

// Crashes the crasher the given way with the handler writing into dir;
// returns the dump's path.
inline QString crashInto(const QString &how, const QString &dir,
                         const QString &crasher = QStringLiteral(FAULTPOST_CRASHER))
{
  QProcess process;
  process.setProcessEnvironment(crasherEnvironment());
  process.start(crasher, {how, dir, QStringLiteral("-")});
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  const QStringList dumps = QDir(dir).entryList(QStringList() << QStringLiteral("*.dmp"), QDir::Files);
  EXPECT_EQ(dumps.size(), 1);
  return dumps.isEmpty() ? QString() : dir + QLatin1Char('/') + dumps.first();
}

// A helper script run by the system's python3, kept running while the
// object lives; it prints "port <n>" once it listens.
class PythonPeer
{
public:
  explicit PythonPeer(const QStringList &arguments)
  {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(FAULTPOST_PYTHON), arguments);
    if (!process.waitForStarted(10000))
      return;
    for (int i = 0; i < 200 && port == 0; ++i) {
      if (!process.canReadLine())
        process.waitForReadyRead(100);
      while (process.canReadLine()) {
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("port ")))
          port = line.mid(5).toInt();
      }
      if (process.state() != QProcess::Running)
        break;
    }
  }
  ~PythonPeer()
  {
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  QProcess process;
  int port = 0;
};

inline QString testScript(const char *name)
{
  return QStringLiteral(MORVALEN_TEST_DATA) + QLatin1Char('/') + QString::fromLatin1(name);
}

inline QString readText(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline bool waitForFile(const QString &path, int milliseconds = 10000)
{
  for (int waited = 0; waited < milliseconds; waited += 50) {
    if (QFile::exists(path))
      return true;
    QThread::msleep(50);
  }
  return false;
}

// A parsed stored message: the asked headers and the decoded body.
inline QString parseMail(const QString &path, const QStringList &headers)
{
  QProcess process;
  process.start(QStringLiteral(FAULTPOST_PYTHON), QStringList{testScript("parse_mail.py"), path} + headers);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}
