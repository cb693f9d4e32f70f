// linkgen: writes a GNU ld script from a memory-map file and an optional
// section-placement file.
#include "FileUtilities.h"
#include "HException.h"
#include "LinkerScriptWriter.h"
#include "MemoryMap.h"
#include "ProductIdentity.h"
#include "SystemMacros.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

// The maps of the script: the size of a program section may be a symbol
// that only the linker knows (a -symbols name, __STACKSIZE__), so the
// loader's note that such a size has no number is left out.
class LinkerMemoryMap : public MemoryMap
{
public:
  void warning(const QString &message) override
  {
    if (!message.contains(QLatin1String(" of ProgramSection does not evaluate")))
      MemoryMap::warning(message);
  }
};

void usage()
{
  printReleaseBanner("linkgen");
  fputs("\n"
        "Usage:\n"
        "\n"
        "  linkgen -memory-map-file <memory-map> [options] <ld-script>\n"
        "\n"
        "  <ld-script>                        ld script output file\n"
        "  <memory-map>                       Memory map file\n"
        "  -check-segment-overflow            Add checks for segment overflow\n"
        "  -default-fill-pattern <pattern>    Specifies the default fill pattern for unspecified regions of memory\n"
        "  -memory-map-file <file>            Generate ld script from memory map file\n"
        "  -memory-map-macros <macros>        Define memory map file macros\n"
        "  -section-placement-file <file>     Use section placement file\n"
        "  -section-placment-macros <macros>  Define section placement file macros\n"
        "  -symbols <symbol-definitions>      Add symbol definitions to ld script\n"
        "  -verbose                           Enable verbose output\n",
        stderr);
}

class Arguments
{
public:
  Arguments(int argc, char **argv) : count(argc), words(argv) {}

  bool atEnd() const { return index >= count; }
  const char *next() { return words[index++]; }
  // The value of an option, or an HException with the option's message.
  QString nextArgument(const char *message = "argument expected")
  {
    if (atEnd())
      throw HException(message);
    return QString::fromLocal8Bit(next());
  }

private:
  int count;
  char **words;
  int index = 1;
};

void appendMacros(QString &macros, const QString &more)
{
  if (!macros.isEmpty())
    macros += QLatin1Char(';');
  macros += more;
}

int run(int argc, char **argv, QString &output)
{
  Arguments arguments(argc, argv);
  QString memoryMapFile, memoryMapMacros, placementFile, placementMacros, defaultFill;
  LinkerScriptWriter::SymbolTable symbols;
  bool checkOverflow = false, verbose = false;
  QStringList positional;
  while (!arguments.atEnd()) {
    const char *word = arguments.next();
    if (!strcmp(word, "-check-segment-overflow"))
      checkOverflow = true;
    else if (!strcmp(word, "-default-fill-pattern"))
      defaultFill = arguments.nextArgument("pattern required for -default-fill-pattern");
    else if (!strcmp(word, "-memory-map-file"))
      memoryMapFile = arguments.nextArgument("file required for -memory-map-file");
    else if (!strcmp(word, "-memory-map-macros"))
      appendMacros(memoryMapMacros, arguments.nextArgument("macro definition required for -memory-map-macros"));
    else if (!strcmp(word, "-section-placement-file"))
      placementFile = arguments.nextArgument("file required for -section-placement-file");
    else if (!strcmp(word, "-section-placment-macros"))
      appendMacros(placementMacros,
                   arguments.nextArgument("macro definition required for -section-placment-macros"));
    else if (!strcmp(word, "-symbols"))
      LinkerScriptWriter::addSymbols(symbols, arguments.nextArgument("symbol definition required for -symbol"));
    else if (!strcmp(word, "-verbose"))
      verbose = true;
    else if (word[0] == '-')
      throw HException(std::string("unknown option option ") + word);
    else {
      positional.append(QString::fromLocal8Bit(word));
      if (positional.size() == 1)
        output = positional[0];
    }
  }
  if (positional.size() != 1 || memoryMapFile.isEmpty()) {
    output.clear();
    usage();
    return 1;
  }

  if (verbose)
    printf("Using memory map file %s\n", memoryMapFile.toLocal8Bit().constData());
  // The script replaces its file: one that is an input would be lost.
  for (const QString &input : {memoryMapFile, placementFile})
    if (isSameFile(input, output))
      throw HException(QStringLiteral("the ld script %1 is an input file; it is left as it is").arg(output));
  LinkerMemoryMap memoryMap;
  if (!memoryMap.load(memoryMapFile, memoryMapMacros))
    throw HException("cannot load memory map file");
  LinkerMemoryMap placementMap;
  if (!placementFile.isEmpty()) {
    if (verbose)
      printf("Using section placement file %s\n", placementFile.toLocal8Bit().constData());
    if (!placementMap.load(placementFile, placementMacros))
      throw HException("cannot load section placement file");
  }
  LinkerScriptWriter writer(memoryMap, placementFile.isEmpty() ? nullptr : &placementMap);
  writer.verbose = verbose;
  writer.writeLinkerScript(output, symbols, checkOverflow, defaultFill);
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  SystemMacros macros;
  QString output;
  try {
    return run(argc, argv, output);
  } catch (const HException &e) {
    fflush(stdout);
    fprintf(stderr, "error: %s\n", e.text());
    // A script of an earlier run must not pass for the result of this one;
    // but a file named as an input anywhere on the command line (before the
    // fault was met or after it) is no script to remove.
    bool input = false;
    for (int i = 1; i + 1 < argc; ++i)
      if (!strcmp(argv[i], "-memory-map-file") || !strcmp(argv[i], "-section-placement-file"))
        input = input || isSameFile(QString::fromLocal8Bit(argv[i + 1]), output);
    if (!output.isEmpty() && QFileInfo::exists(output) && !input)
      QFile::remove(output);
    return 1;
  }
}
