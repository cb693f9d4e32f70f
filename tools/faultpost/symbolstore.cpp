// Makes the symbol archive of the installed programs during the build:
//
//   symbolstore <archive> <program>...
//
// Each program's symbols are stored as a text symbol file under its file
// name and build id.  A program without a build id is left out with a
// warning, as a crash of it could not be matched to its symbols.
#include "HException.h"
#include "ModuleSymbols.h"
#include "SymbolArchive.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: symbolstore <archive> <program>...\n");
    return 1;
  }
  try {
    SymbolArchive archive;
    for (int i = 2; i < argc; ++i) {
      const QString path = QString::fromLocal8Bit(argv[i]);
      const ModuleSymbols symbols = ModuleSymbols::fromElfFile(path);
      if (symbols.buildId.isEmpty()) {
        std::fprintf(stderr, "symbolstore: warning: %s has no build id\n", argv[i]);
        continue;
      }
      archive.addData(symbols.toText(), QDateTime::currentDateTime(), 0644,
                      SymbolArchive::memberName(symbols.moduleName, symbols.buildId));
    }
    archive.save(QString::fromLocal8Bit(argv[1]));
  } catch (const HException &e) {
    std::fprintf(stderr, "error: %s\n", e.text());
    return 1;
  }
  return 0;
}
