#pragma once
// The package tests' local HTTP (or HTTPS) server, range_server.py: serves
// a folder on a free port of 127.0.0.1, logs the requests it answers, and
// ends by itself after two minutes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <functional>

// Starts the server on root with its request log (and the certificate and
// key files for HTTPS); the port it listens on, 0 when it did not start
// within 30 s (output then holds what it printed).
inline int startPackageServer(QProcess &server, const QString &root, const QString &requestLog,
                              const QStringList &tlsFiles = QStringList(), QByteArray *output = nullptr)
{
  server.setProcessChannelMode(QProcess::MergedChannels);
  server.start("timeout", QStringList{"120", "python3", "-u", QStringLiteral(MORVALEN_PACKAGE_SERVER), root,
                                      requestLog, "120"} +
                              tlsFiles);
  QByteArray printed;
  QElapsedTimer clock;
  clock.start();
  static const QRegularExpression port("^(\\d+)\\s*$", QRegularExpression::MultilineOption);
  while (clock.elapsed() < 30000) {
    server.waitForReadyRead(500);
    printed += server.readAll();
    const QRegularExpressionMatch m = port.match(QString::fromLatin1(printed));
    if (m.hasMatch())
      return m.captured(1).toInt();
  }
  if (output)
    *output = printed;
  return 0;
}

// Lets events run until the condition holds; false after ms.
inline bool waitForCondition(const std::function<bool()> &condition, int ms = 60000)
{
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  return true;
}
