// faultpost: the crash-report program.
//
//   faultpost <dump>                 shows the report dialog for the dump
//   faultpost --test [port [host]]   mails a test report, prints OK or FAILED
#include "FaultPost.h"
#include "FaultReport.h"
#include "HostPlatform.h"
#include "SmtpMail.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
  if (argc < 2)
    return 0;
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
    std::printf("%s\n", sendCrashReportMail(body, port, host) ? "OK" : "FAILED");
    std::fflush(stdout);
    return 0;
  }
  FaultPost dialog(QString::fromLocal8Bit(argv[1]));
  dialog.exec();
  return 0;
}
