// faultpost: the crash-report program.
//
//   faultpost <dump>                 shows the report dialog for the dump
//   faultpost --test [port [host]]   mails a test report, prints OK or FAILED
//                                    (status 1 when it failed)
#include "FaultPost.h"
#include "FaultReport.h"
#include "HostPlatform.h"
#include "SmtpMail.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void printUsage()
{
  std::fputs("Usage:\n"
             "  faultpost <dump>                 shows the crash-report dialog for the dump\n"
             "  faultpost --test [port [host]]   mails a test report and prints OK or FAILED\n"
             "\n"
             "The programs of the installation start faultpost with the dump of a crash.\n"
             "--test exits with status 0 when the mail was accepted, 1 when it failed.\n",
             stderr);
}

} // namespace

int main(int argc, char **argv)
{
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-help") == 0) {
    printUsage();
    return argc < 2 ? 1 : 0;
  }
  const bool test = std::strcmp(argv[1], "--test") == 0;
  // The test mode needs no display.
  std::unique_ptr<QCoreApplication> application(test ? new QCoreApplication(argc, argv)
                                                     : new QApplication(argc, argv));
  initInstallDirectories(executablePath().toLocal8Bit().constData(), 1);
  if (test) {
    int port = 25;
    if (argc > 2) {
      port = 0;
      for (const char *p = argv[2]; *p >= '0' && *p <= '9' && port < 100000; ++p)
        port = port * 10 + (*p - '0');
    }
    const QString host = argc > 3 ? QString::fromLocal8Bit(argv[3]) : ReportSettings::load().host;
    const QString body =
        reportHeader() + QStringLiteral("\nTesting port ") + QString::number(port) + QStringLiteral(" - please ignore\n");
    QString error;
    const bool sent = sendCrashReportMail(body, port, host, error);
    std::printf("%s\n", sent ? "OK" : "FAILED");
    std::fflush(stdout);
    if (!sent)
      std::fprintf(stderr, "error: %s\n", error.toLocal8Bit().constData());
    return sent ? 0 : 1;
  }
  FaultPost dialog(QString::fromLocal8Bit(argv[1]));
  dialog.exec();
  return 0;
}
