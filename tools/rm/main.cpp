// rm: removes files, and with -r directories with their contents.  Links
// are removed as links: what they point to is left alone.
#include "CpArgParse.h"
#include "FileUtilities.h"
#include "ProductIdentity.h"
#include "SystemMacros.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <cstdio>
#include <iostream>

namespace {

void usage()
{
  printReleaseBanner("rm");
  fputs("Usage: rm [options] file...\n"
        "\n"
        "  -r           Remove directories and their contents recursively\n"
        "  -help        Print options help\n"
        "\n",
        stderr);
}

bool isRegularFile(const QString &path)
{
  struct stat s;
  return lstat(path.toLocal8Bit().constData(), &s) == 0 && S_ISREG(s.st_mode);
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  SystemMacros macros;
  ErrorChannel errors(argv[0], std::cerr);
  CpArgParse options(errors, usage);
  bool recursive = false;
  options.addFlag("-r", &recursive);
  options.addHelp();
  const int status = options.parseCommandLine(argc, argv, 1);
  if (status >= 0)
    return status;
  for (const QString &path : options.positional) {
    const bool removed = recursive && !isRegularFile(path) ? removeDirectoryTree(path) : removeFile(path);
    if (!removed) {
      fprintf(stderr, "rm failed: can't delete %s", path.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
