// chmod: makes a file read-only or writable for its owner; the other mode
// bits stay.
#include "CpArgParse.h"
#include "FileUtilities.h"
#include "ProductIdentity.h"
#include "SystemMacros.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>

namespace {

void usage()
{
  printReleaseBanner("chmod");
  fputs("Usage: chmod [option] file\n"
        "\n"
        "  -help                  Print options help\n"
        "  +w                     Make file writeable\n"
        "\n",
        stderr);
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  SystemMacros macros;
  if (argc < 2) {
    usage();
    return 0;
  }
  ErrorChannel errors(argv[0], std::cerr);
  CpArgParse options(errors, usage, true);
  bool writable = false, readOnly = false;
  options.addFlag("+w", &writable);
  options.addFlag("-w", &readOnly);
  options.addHelp();
  options.parse(argc - 1, argv + 1, 1);
  if (errors.errorCount)
    return 1;
  if (options.positional.isEmpty()) {
    usage();
    return 0;
  }
  const QString file = options.positional.last();
  if (!setFileWritable(file, writable)) {
    fprintf(stderr, "chmod failed: can't make %s %s", file.toLocal8Bit().constData(),
            writable ? "writable" : "readonly");
    return 1;
  }
  return 0;
}
