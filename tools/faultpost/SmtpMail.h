#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

// A minimal SMTP client for one plain-text message per connection.  Every
// line sent ends with CR LF; body lines beginning with "." get one more in
// front.  Replies are read whole (a multi-line reply is one reply, its code
// that of its last line), and connecting, the TLS handshake and every reply
// have a time limit.  When the server offers STARTTLS the conversation
// continues encrypted; a certificate that cannot be verified ends it before
// anything of the message is sent.
struct SmtpOptions
{
  int timeoutMilliseconds = 30000;
  // Certificates trusted besides the system's.
  QList<QSslCertificate> extraCertificates;
};

// True when the server accepted the message; raises HException otherwise
// ("unexpected response: " + the reply, "timed out waiting for ...", the
// connection's errors).
bool sendSmtpMail(const QString &host, const QString &greetingDomain, const QString &sender,
                  const QStringList &recipients, const QString &subject, const QString &body, int port,
                  const SmtpOptions &options = SmtpOptions());

// The report settings of the crash-report program, from the installation's
// "bin/faultpost.ini" (section [Report]: Host, Sender, Recipient, Domain).
struct ReportSettings
{
  QString host = QStringLiteral("localhost");
  QString sender = QStringLiteral("faultpost@localhost");
  QString recipient = QStringLiteral("crash-reports@localhost");
  QString domain = QStringLiteral("localhost");
  static ReportSettings load();
};

QString crashReportSubject();
// Sends the report to the report address; never raises.
bool sendCrashReportMail(const QString &report, int port, const QString &host,
                         const SmtpOptions &options = SmtpOptions());
// The same; when it fails, error says why (the server's reply or the
// connection's error).
bool sendCrashReportMail(const QString &report, int port, const QString &host, QString &error,
                         const SmtpOptions &options = SmtpOptions());
