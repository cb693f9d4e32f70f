// pagegen: writes the assembler source of a first-level MMU translation
// table that maps the 4 GB address space flat in one-megabyte sections and
// makes the sections of the named memory segments cacheable.
#include "FileUtilities.h"
#include "AddressRangeList.h"
#include "GeneratorProgram.h"
#include "MemoryMap.h"
#include "MyArgParse.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>

namespace {

// The memory map of the table: a plain MemoryMap.
class MyMemoryMap : public MemoryMap
{
};

// Adds the range of every listed segment reached through Root and
// Processor elements.
void collectCacheableSegments(const MemoryMapElement *first, const QStringList &names, AddressRangeList &ranges)
{
  for (const MemoryMapElement *e = first; e; e = e->nextElementSibling()) {
    if (e->kind() == MemoryMapElement::Root || e->kind() == MemoryMapElement::Processor) {
      collectCacheableSegments(e->firstElementChild(), names, ranges);
      continue;
    }
    if (e->kind() != MemoryMapElement::MemorySegment || !names.contains(e->name()))
      continue;
    // An empty segment covers nothing; one that runs past the end of the
    // address space ends there.
    if (e->size() == 0)
      continue;
    uint64_t last = uint64_t(e->start()) + e->size() - 1;
    if (last > 0xFFFFFFFFull) {
      std::cerr << "warning: segment " << e->name().toStdString() << " runs past 0xFFFFFFFF and is cut there"
                << std::endl;
      last = 0xFFFFFFFFull;
    }
    ranges.addRange(e->start(), uint32_t(last), e->isReadOnly() ? AddressRange::ReadOnly : AddressRange::ReadWrite,
                    true);
  }
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  GeneratorProgram program;
  ErrorChannel errors(argv[0], std::cerr);
  MyArgParse options(errors);
  const int status = program.start(options, argc, argv);
  if (status >= 0)
    return status;
  // The output replaces its file: the map itself would be lost.
  if (isSameFile(options.input(), options.output())) {
    fprintf(stderr, "pagegen: the output file %s is the input file; it is left as it is\n",
            QFile::encodeName(options.output()).constData());
    return 1;
  }

  const QStringList segments = options.positional.value(2).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  MyMemoryMap map;
  if (!GeneratorProgram::loadMap(map, options))
    return 1;
  AddressRangeList cacheable;
  if (!segments.isEmpty())
    collectCacheableSegments(map.rootElement(), segments, cacheable);

  QByteArray text = GeneratorProgram::notice("pagegen", options.input()) + "\n\n";
  text += "  .section .mmu_translation_table,\"a\",%progbits\n";
  text += "  .type mmu_translation_table, %object\n";
  text += "  .size\tmmu_translation_table, 16384\n";
  text += "mmu_translation_table:\n";
  for (uint32_t i = 0; i < 4096; ++i) {
    const unsigned flags = cacheable.find(i << 20) ? 0x1a : 0x12;
    char line[32];
    snprintf(line, sizeof line, "  .word 0x%03x000%02x\n", i, flags);
    text += line;
  }
  return GeneratorProgram::writeOutput(options.output(), text, "pagegen") ? 0 : 1;
}
