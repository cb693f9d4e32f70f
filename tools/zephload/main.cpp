// zephload: loads programs into a target without the IDE, and serves or
// debugs them from the console.
#include "HException.h"
#include "HostPlatform.h"
#include "SolutionLoadError.h"
#include "System.h"
#include "SystemMacros.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A standard descriptor the caller closed is opened on /dev/null: a closed
// input reads as its end, as the program on a host would find it, and no
// file the loader opens later takes the number and receives the program's
// output or is read as its input.
void openClosedStandardDescriptors()
{
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
}

} // namespace

int main(int argc, char **argv)
{
  openClosedStandardDescriptors();
  // The process-wide macro table lives as long as the program.
  static std::unique_ptr<SystemMacros> macros(new SystemMacros);
  initInstallDirectories(QFile::encodeName(executablePath()).constData(), 1);
  QCoreApplication application(argc, argv);
  static ErrorChannel channel(argv[0], std::cerr);
  System::setErrorChannel(&channel);
  System *system = System::instance();
  system->setToolName("Loader");
  try {
    return system->run(argc, argv);
  } catch (const HException &e) {
    QString text = QString::fromUtf8(e.text());
    text.replace(QStringLiteral("<p>"), QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n\n", text.toLocal8Bit().constData());
  } catch (const SolutionLoadError &e) {
    std::fflush(stdout);
    if (e.located)
      std::fprintf(stderr, "load error: bad XML file - %s\n\n", e.text().toLocal8Bit().constData());
    else
      std::fprintf(stderr, "load error: %s\n\n", e.text().toLocal8Bit().constData());
  } catch (...) {
    std::fflush(stdout);
    std::fputs("error: abnormal program termination\n", stderr);
  }
  return 1;
}
