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
  ErrorChannel errors(argv[0], std::cerr);
  CpArgParse options(errors, usage, true);
  bool writable = false, readOnly = false;
  options.addFlag("+w", &writable);
  // Accepted for the familiar spelling. It has the effect of giving no option, since writable
  // stays false and the file becomes read-only.
  options.addFlag("-w", &readOnly);
  options.addHelp();
  // Zero or more is a finished run and becomes the exit status, 0 after the help text and 1 after
  // an unknown option; a negative value means go on.
  const int status = options.parseCommandLine(argc, argv, 1);
  if (status >= 0)
    return status;
  // Of several names the last one is changed.
  const QString file = options.positional.last();
  if (!setFileWritable(file, writable)) {
    fprintf(stderr, "chmod failed: can't make %s %s", file.toLocal8Bit().constData(),
            writable ? "writable" : "readonly");
    return 1;
  }
  return 0;
}
