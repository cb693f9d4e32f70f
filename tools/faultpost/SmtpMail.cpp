#include "SmtpMail.h"

#include "HException.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QLocale>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

constexpr int maxLineLength = 4095;
constexpr int maxReplyLines = 1000;

class SmtpConnection
{
public:
  SmtpConnection(const QString &host, int port, const SmtpOptions &options) : host_(host), options_(options)
  {
    if (!options.extraCertificates.isEmpty()) {
      QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
      QList<QSslCertificate> all = configuration.caCertificates();
      all += options.extraCertificates;
      configuration.setCaCertificates(all);
      socket_.setSslConfiguration(configuration);
    }
    if (port <= 0 || port > 65535)
      throw HException(QStringLiteral("unable to connect to %1").arg(host));
    socket_.connectToHost(host, quint16(port));
    if (!socket_.waitForConnected(options.timeoutMilliseconds)) {
      if (socket_.error() == QAbstractSocket::HostNotFoundError)
        throw HException(QStringLiteral("unknown host %1").arg(host));
      if (socket_.error() == QAbstractSocket::SocketTimeoutError)
        throw HException(QStringLiteral("timed out connecting to %1").arg(host));
      throw HException(QStringLiteral("unable to connect to %1").arg(host));
    }
  }

  void sendLine(const QByteArray &line)
  {
    const QByteArray bytes = line + "\r\n";
    if (socket_.write(bytes) != bytes.size())
      throw HException("HSocketLink write error");
    QElapsedTimer timer;
    timer.start();
    while (socket_.bytesToWrite() > 0) {
      if (socket_.state() != QAbstractSocket::ConnectedState)
        throw HException("HSocketLink write connection closed");
      const int left = options_.timeoutMilliseconds - int(timer.elapsed());
      if (left <= 0 || !socket_.waitForBytesWritten(left)) {
        if (socket_.state() != QAbstractSocket::ConnectedState)
          throw HException("HSocketLink write connection closed");
        throw HException("timed out sending to " + host_.toStdString());
      }
    }
  }

  // One line without its CR LF; a longer one than the limit ends in error.
  QByteArray readLine(QElapsedTimer &timer)
  {
    for (;;) {
      const qsizetype end = buffer_.indexOf('\n');
      if (end >= 0) {
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        if (line.endsWith('\r'))
          line.chop(1);
        if (line.size() > maxLineLength)
          throw HException("reply line too long");
        return line;
      }
      if (buffer_.size() > maxLineLength + 1)
        throw HException("reply line too long");
      if (socket_.bytesAvailable() > 0) {
        buffer_ += socket_.readAll();
        continue;
      }
      if (socket_.state() != QAbstractSocket::ConnectedState)
        throw HException("HSocketLink read connection closed");
      const int left = options_.timeoutMilliseconds - int(timer.elapsed());
      if (left <= 0)
        throw HException("timed out waiting for a reply from " + host_.toStdString());
      if (!socket_.waitForReadyRead(left) && socket_.bytesAvailable() == 0) {
        if (socket_.state() != QAbstractSocket::ConnectedState)
          throw HException("HSocketLink read connection closed");
        if (socket_.error() == QAbstractSocket::SocketTimeoutError || timer.elapsed() >= options_.timeoutMilliseconds)
          throw HException("timed out waiting for a reply from " + host_.toStdString());
        throw HException("HSocketLink read error");
      }
    }
  }

  // A whole reply: "ddd-text" lines up to the "ddd text" one.  Returns its
  // code (0 when not digits) and its lines.
  int readReply(QList<QByteArray> &lines)
  {
    lines.clear();
    QElapsedTimer timer;
    timer.start();
    for (;;) {
      const QByteArray line = readLine(timer);
      lines.append(line);
      const bool more = line.size() > 3 && line[3] == '-';
      if (!more)
        break;
      if (lines.size() >= maxReplyLines)
        throw HException("reply too long");
    }
    const QByteArray last = lines.last();
    bool ok = last.size() >= 3;
    int code = 0;
    for (int i = 0; i < 3 && ok; ++i) {
      ok = last[i] >= '0' && last[i] <= '9';
      code = code * 10 + (last[i] - '0');
    }
    return ok ? code : 0;
  }

  QList<QByteArray> expect(int wanted)
  {
    QList<QByteArray> lines;
    const int code = readReply(lines);
    if (code != wanted)
      throw HException(QStringLiteral("unexpected response: ") + QString::fromUtf8(lines.join('\n')));
    return lines;
  }

  void command(const QByteArray &line, int wanted)
  {
    sendLine(line);
    expect(wanted);
  }

  void startTls()
  {
    // Left-over bytes before the handshake would be the server's, unasked.
    if (!buffer_.isEmpty() || socket_.bytesAvailable() > 0)
      throw HException("unexpected data before the TLS handshake");
    socket_.setPeerVerifyName(host_);
    socket_.startClientEncryption();
    if (!socket_.waitForEncrypted(options_.timeoutMilliseconds)) {
      QString why = socket_.errorString();
      const QList<QSslError> errors = socket_.sslHandshakeErrors();
      if (!errors.isEmpty())
        why = errors.first().errorString();
      throw HException(QStringLiteral("TLS with %1 failed: %2").arg(host_, why));
    }
  }

  bool encrypted() const { return socket_.isEncrypted(); }

private:
  QString host_;
  SmtpOptions options_;
  QSslSocket socket_;
  QByteArray buffer_;
};

// A message identifier unique to this mail: the time, a random number and
// the greeting domain (a dot-atom, so the identifier stays well formed even
// when the setting holds something else).
QByteArray messageId(const QString &domain)
{
  QByteArray right;
  for (const char c : domain.toUtf8())
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.')
      right += c;
  while (right.startsWith('.'))
    right.remove(0, 1);
  while (right.endsWith('.'))
    right.chop(1);
  while (right.contains(".."))
    right.replace("..", ".");
  if (right.isEmpty())
    right = "localhost";
  const quint64 random = QRandomGenerator::system()->generate64();
  return "<" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "." + QByteArray::number(random, 16) +
         ".faultpost@" + right + ">";
}

bool offers(const QList<QByteArray> &reply, const QByteArray &keyword)
{
  for (int i = 1; i < reply.size(); ++i)
    if (reply[i].mid(4).trimmed().toUpper().split(' ').value(0) == keyword)
      return true;
  return false;
}

} // namespace

bool sendSmtpMail(const QString &host, const QString &greetingDomain, const QString &sender,
                  const QStringList &recipients, const QString &subject, const QString &body, int port,
                  const SmtpOptions &options)
{
  SmtpConnection smtp(host, port, options);
  smtp.expect(220);
  const QByteArray greeting = greetingDomain.toUtf8();
  smtp.sendLine("EHLO " + greeting);
  QList<QByteArray> reply;
  int code = smtp.readReply(reply);
  if (code == 250) {
    if (offers(reply, "STARTTLS")) {
      smtp.command("STARTTLS", 220);
      smtp.startTls();
      smtp.command("EHLO " + greeting, 250);
    }
  } else if (code >= 500 && code < 600) {
    // A server of the old protocol: greet it as it knows.
    smtp.command("HELO " + greeting, 250);
  } else {
    throw HException(QStringLiteral("unexpected response: ") + QString::fromUtf8(reply.join('\n')));
  }
  smtp.command("MAIL FROM: " + sender.toUtf8(), 250);
  for (const QString &recipient : recipients)
    if (!recipient.isEmpty())
      smtp.command("RCPT TO: " + recipient.toUtf8(), 250);
  smtp.command("DATA", 354);
  smtp.sendLine("From: " + sender.toUtf8());
  smtp.sendLine("Subject: " + subject.toUtf8());
  smtp.sendLine("Date: " + QLocale::c()
                               .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                               .toLatin1() +
                " +0000");
  smtp.sendLine("Message-ID: " + messageId(greetingDomain));
  for (const QString &recipient : recipients)
    smtp.sendLine("To: " + recipient.toUtf8());
  smtp.sendLine("User-Agent: Morvalen Relaymate");
  smtp.sendLine("Content-Type: text/plain; charset=utf-8");
  smtp.sendLine(QByteArray());
  QString text = body;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n')))
    lines.removeLast();
  for (const QString &line : lines) {
    QByteArray bytes = line.toUtf8();
    if (bytes.startsWith('.'))
      bytes.prepend('.');
    smtp.sendLine(bytes);
  }
  smtp.command(".", 250);
  return true;
}

ReportSettings ReportSettings::load()
{
  ReportSettings settings;
  const QString path = installDirectory() + QStringLiteral("/bin/faultpost.ini");
  QSettings file(path, QSettings::IniFormat);
  settings.host = file.value(QStringLiteral("Report/Host"), settings.host).toString();
  settings.sender = file.value(QStringLiteral("Report/Sender"), settings.sender).toString();
  settings.recipient = file.value(QStringLiteral("Report/Recipient"), settings.recipient).toString();
  settings.domain = file.value(QStringLiteral("Report/Domain"), settings.domain).toString();
  return settings;
}

QString crashReportSubject()
{
  return QString::fromUtf8(productName()) + QLatin1Char(' ') + QString::fromUtf8(majorMinorVersionString()) +
         QLatin1Char('.') + QString::number(releaseRevision()) + QStringLiteral(" Crash Report");
}

bool sendCrashReportMail(const QString &report, int port, const QString &host, const SmtpOptions &options)
{
  QString error;
  return sendCrashReportMail(report, port, host, error, options);
}

bool sendCrashReportMail(const QString &report, int port, const QString &host, QString &error,
                         const SmtpOptions &options)
{
  error.clear();
  try {
    const ReportSettings settings = ReportSettings::load();
    return sendSmtpMail(host, settings.domain, settings.sender, QStringList() << settings.recipient,
                        crashReportSubject(), report, port, options);
  } catch (const HException &failure) {
    error = QString::fromUtf8(failure.text());
  } catch (const std::exception &failure) {
    error = QString::fromLocal8Bit(failure.what());
  } catch (...) {
    error = QStringLiteral("unknown error");
  }
  if (error.isEmpty())
    error = QStringLiteral("unknown error");
  return false;
}
