#include "HException.h"
#include "SmtpMail.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString sendError(int port, const QString &body, const SmtpOptions &options = SmtpOptions(),
                  const QStringList &recipients = {QStringLiteral("crash@example.test")})
{
  try {
    sendSmtpMail(QStringLiteral("127.0.0.1"), QStringLiteral("tester.example.test"), QStringLiteral("faultpost@example.test"),
                 recipients, QStringLiteral("A Crash Report"), body, port, options);
  } catch (const HException &e) {
    return QString::fromUtf8(e.text());
  }
  return QString();
}

} // namespace

TEST(SmtpMail, ReportArrivesWholeThroughARealServerWithDotsStuffed)
{
  if (QByteArray(FAULTPOST_PYTHON).isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  QTemporaryDir temp;
  PythonPeer sink({testScript("smtp_sink.py"), temp.path()});
  ASSERT_GT(sink.port, 0) << sink.process.readAllStandardError().toStdString();
  const QString body = QStringLiteral("Product: Morvalen\n\nDescription\n-----------\n.\n..two dots\n"
                                      ".leading dot\nplain line\nünïcödé\n\n");
  EXPECT_EQ(sendError(sink.port, body, SmtpOptions(), {QStringLiteral("crash@example.test"), QString()}), QString());
  ASSERT_TRUE(waitForFile(temp.path() + QStringLiteral("/1.eml")));
  const QString parsed = parseMail(temp.path() + QStringLiteral("/1.eml"),
                                   {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Subject"),
                                    QStringLiteral("User-Agent"), QStringLiteral("Content-Type")});
  EXPECT_EQ(parsed, QStringLiteral("From: faultpost@example.test\nTo: crash@example.test\nSubject: A Crash Report\n"
                                   "User-Agent: Morvalen Relaymate\nContent-Type: text/plain; charset=utf-8\n--body--\n") +
                        body);
  // Received over plain SMTP: this server offers no STARTTLS.
  EXPECT_FALSE(QFile::exists(temp.path() + QStringLiteral("/1.tls")));
  // The date is the RFC 5322 form in UTC.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\nDate: [A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d \\+0000\r?\n"))
                  .match(readText(temp.path() + QStringLiteral("/1.eml")))
                  .hasMatch());
}

// Each mail carries its own Message-ID, well formed as Python's email
// module reads RFC 5322 (no defects), with the greeting domain on the right.
TEST(SmtpMail, EveryMailHasItsOwnWellFormedMessageId)
{
  if (QByteArray(FAULTPOST_PYTHON).isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  QTemporaryDir temp;
  PythonPeer sink({testScript("smtp_sink.py"), temp.path()});
  ASSERT_GT(sink.port, 0) << sink.process.readAllStandardError().toStdString();
  ASSERT_EQ(sendError(sink.port, QStringLiteral("first\n")), QString());
  ASSERT_EQ(sendError(sink.port, QStringLiteral("second\n")), QString());
  QStringList ids;
  for (const char *name : {"/1.eml", "/2.eml"}) {
    const QString file = temp.path() + QString::fromLatin1(name);
    ASSERT_TRUE(waitForFile(file));
    QProcess process;
    process.start(QStringLiteral(FAULTPOST_PYTHON), {testScript("message_id.py"), file});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << process.readAllStandardError().toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("defects: ")) << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[^<>@\\s]+@tester\\.example\\.test>$")).match(lines[0]).hasMatch())
        << lines[0].toStdString();
    ids.append(lines[0]);
  }
  EXPECT_NE(ids[0], ids[1]);
}

TEST(SmtpMail, ScriptedPeersRefusalsMultiLineRepliesSilenceAndLongLines)
{
  if (QByteArray(FAULTPOST_PYTHON).isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  struct Case
  {
    const char *mode;
    const char *error; // empty: accepted
    const char *sentLast;
  };
  const Case cases[] = {
      {"greet421", "unexpected response: 421 service not available", ""},
      // A reply of three lines is one reply: the later ones keep step.
      {"multiline", "", "."},
      {"refuse550", "unexpected response: 550 no such user", "RCPT TO: crash@example.test"},
      {"hang", "timed out waiting for a reply from 127.0.0.1", ""},
      {"longline", "reply line too long", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    QTemporaryDir temp;
    const QString transcript = temp.path() + QStringLiteral("/transcript");
    PythonPeer peer({testScript("scripted_smtp.py"), transcript, QString::fromLatin1(c.mode)});
    ASSERT_GT(peer.port, 0);
    SmtpOptions options;
    options.timeoutMilliseconds = 1500;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sendError(peer.port, QStringLiteral("line\n"), options), QString::fromLatin1(c.error));
    EXPECT_LT(timer.elapsed(), 10000);
    peer.process.closeWriteChannel();
    peer.process.waitForFinished(10000);
    const QStringList sent = readText(transcript).trimmed().split(QLatin1Char('\n'));
    if (*c.sentLast)
      EXPECT_EQ(sent.last(), QString::fromLatin1(c.sentLast));
    if (QByteArray(c.mode) == "multiline") {
      EXPECT_EQ(sent.first(), QStringLiteral("EHLO tester.example.test"));
      EXPECT_TRUE(sent.contains(QStringLiteral("DATA")));
    }
    if (QByteArray(c.mode) == "greet421")
      EXPECT_EQ(readText(transcript).trimmed(), QString());
  }
  // Nobody listening.
  EXPECT_EQ(sendError(1, QStringLiteral("x")), QStringLiteral("unable to connect to 127.0.0.1"));
  // sendCrashReportMail never raises.
  EXPECT_FALSE(sendCrashReportMail(QStringLiteral("x"), 1, QStringLiteral("127.0.0.1")));
  EXPECT_FALSE(sendCrashReportMail(QStringLiteral("x"), 0, QStringLiteral("127.0.0.1")));
}

TEST(SmtpMail, StartTlsWhenOfferedAndNothingSentToAnUnverifiedServer)
{
  if (QByteArray(FAULTPOST_PYTHON).isEmpty() || QByteArray(FAULTPOST_OPENSSL).isEmpty())
    GTEST_SKIP() << "python3 or openssl is not installed";
  QTemporaryDir temp;
  const QString cert = temp.path() + QStringLiteral("/cert.pem");
  const QString key = temp.path() + QStringLiteral("/key.pem");
  ASSERT_EQ(QProcess::execute(QStringLiteral(FAULTPOST_OPENSSL),
                              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                               QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                               QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                               QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert}),
            0);
  const QString mails = temp.path() + QStringLiteral("/mails");
  QDir().mkpath(mails);
  PythonPeer sink({testScript("smtp_sink.py"), mails, cert, key});
  ASSERT_GT(sink.port, 0) << sink.process.readAllStandardError().toStdString();
  // The server's certificate is not trusted: the conversation ends at the
  // handshake, before anything of the report is sent.
  const QString error = sendError(sink.port, QStringLiteral("secret\n"));
  EXPECT_TRUE(error.startsWith(QStringLiteral("TLS with 127.0.0.1 failed: "))) << error.toStdString();
  // Trusted, the report goes encrypted.
  SmtpOptions options;
  options.extraCertificates = QSslCertificate::fromPath(cert);
  ASSERT_EQ(options.extraCertificates.size(), 1);
  EXPECT_EQ(sendError(sink.port, QStringLiteral("secret\n"), options), QString());
  ASSERT_TRUE(waitForFile(mails + QStringLiteral("/1.eml")));
  EXPECT_TRUE(QFile::exists(mails + QStringLiteral("/1.tls")));
  EXPECT_TRUE(parseMail(mails + QStringLiteral("/1.eml"), {}).endsWith(QStringLiteral("--body--\nsecret\n")));
  EXPECT_FALSE(QFile::exists(mails + QStringLiteral("/2.eml")));
}
