// prepcopy: runs the XML preprocessor over a file with the macros of the
// command line and writes the resulting document.
#include "HostPlatform.h"
#include "SystemMacros.h"
#include "XMLPP2.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The preprocessed document, without the comments of the input.  A problem
// of the preprocessor ends the program before anything is written.
class MyXMLPP2 : public XMLPP2
{
public:
  MyXMLPP2() : XMLPP2(false) {}

  void warning(const QString &message) override { fatalError(message); }

  [[noreturn]] void fatalError(const QString &message)
  {
    fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    exit(1);
  }
};

char *copyOf(const char *text)
{
  char *copy = new char[strlen(text) + 1];
  strcpy(copy, text);
  return copy;
}

// The line at the end of the file at path, counted from 1, as the memory
// map readers of the other generators count it.
int lastLine(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  return int(file.readAll().count('\n')) + 1;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  SystemMacros macros;
  initInstallDirectories(executablePath().toLocal8Bit().constData(), 1);
  if (argc < 3) {
    fprintf(stderr, "%s: <infile> <outfile> [macro1=value;macro2=value;..]\n", argv[0]);
    return 1;
  }
  macros.setMacro("TolmDir", installDirectory(), QString());

  MyXMLPP2 document;
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString macroText = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
  if (!document.load(input, macroText, true)) {
    // The parser counts lines from 0; a file that can't be read has none.
    const bool unreadable = strncmp(document.errorText, "couldn't read", 13) == 0;
    fprintf(stderr, "load error %s at %d\n", document.errorText, unreadable ? 0 : document.errorLine + 1);
    return 1;
  }
  if (!document.root) {
    // A truncated document (its root element never closed) or a file that
    // holds no element at all: writing it would leave an empty or partial
    // copy behind, and with the input as the output lose the input.
    fprintf(stderr, "load error no complete document element in %s at %d\n", argv[1], lastLine(input));
    return 1;
  }
  if (argc == 5) {
    delete[] document.doctype;
    document.doctype = copyOf(argv[4]);
  }
  if (!document.saveFile(QString::fromLocal8Bit(argv[2]), 2, 0)) {
    fprintf(stderr, "%s\n", document.errorText);
    return 1;
  }
  return 0;
}
