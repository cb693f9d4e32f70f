/*
 * Presents an opened ELF file as section sizes, a stream of symbols, and lists of segments and
 * sections. The constructor adds up the sizes; nextSymbol then walks the sections and after them
 * the symbols, keeping its position in two members that rewind resets. segments and sections rely
 * on naming conventions of linker-defined symbols, and keep no state between calls.
 */
#include "ElfDwarfObjectFileInterface.h"

#include "ELFSymbolInformation.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "SectionInformation.h"
#include "SegmentInformation.h"

using namespace Elf;

namespace
{
bool isImageSection(const Elf32SectionHeader &h)
{
  // Leaves out tables such as symbols, strings and relocations.
  return h.sh_type == SHT_PROGBITS || h.sh_type == SHT_NOBITS;
}
} // namespace

// The file must already be open, as its image is used unchecked.
ElfDwarfObjectFileInterface::ElfDwarfObjectFileInterface(ElfDwarfFile *file) : file(file)
{
  ElfFile *elf = file->elfFile();
  for (int i = 0; i < elf->sectionCount(); ++i) {
    ElfSection *s = elf->section(i);
    // The mark lives in the ELF model, so building another interface on the same file clears it
    // there as well.
    s->listed = false;
    const Elf32SectionHeader &h = s->header();
    if (!isImageSection(h))
      continue;
    // The order of tests decides: an executable section counts as code even if writable, and
    // allocated sections that are neither become constants. Sections without these flags, such as
    // debug data, count nowhere.
    if (h.sh_flags & SHF_EXECINSTR)
      code += h.sh_size;
    else if ((h.sh_flags & SHF_WRITE) && (h.sh_flags & SHF_ALLOC))
      data += h.sh_size;
    else if (h.sh_flags & SHF_ALLOC)
      constant += h.sh_size;
  }
  // Common symbols have no section yet, so their sizes are missing from the sums above and are
  // added to data here.
  for (const ElfSymbol *symbol : elf->symbolsByName())
    if (!symbol->name().isEmpty() && symbol->entry().st_shndx == SHN_COMMON)
      data += symbol->entry().st_size;
}

ElfDwarfObjectFileInterface::~ElfDwarfObjectFileInterface() = default;

void ElfDwarfObjectFileInterface::rewind()
{
  nextSectionIndex = 0;
  nextSymbolPosition = 0;
}

QString ElfDwarfObjectFileInterface::path() const
{
  return file->path().toString();
}

// Returns false, with kind untouched, for section and file symbols; nextSymbol reports sections
// from the section table instead.
bool ElfDwarfObjectFileInterface::symbolKind(unsigned elfType, int &kind) const
{
  switch (elfType) {
  case STT_OBJECT:
    kind = SymbolInformation::DataObject;
    return true;
  case STT_FUNC:
    kind = SymbolInformation::Function;
    return true;
  case STT_SECTION:
  case STT_FILE:
    return false;
  default:
    kind = SymbolInformation::OtherSymbol;
    return true;
  }
}

bool ElfDwarfObjectFileInterface::isReported(const ElfSection *section) const
{
  const Elf32SectionHeader &h = section->header();
  // One of the three flags is enough; debug sections, which normally carry none, drop out.
  return isImageSection(h) && (h.sh_flags & (SHF_ALLOC | SHF_EXECINSTR | SHF_WRITE));
}

// A section named X_run at the same address as a section X is the run-time
// copy of X and is listed once, as X.
bool ElfDwarfObjectFileInterface::isRunCopy(const ElfSection *section) const
{
  const QString name = section->name();
  if (!name.endsWith("_run"))
    return false;
  // Cuts the four characters of "_run", so ".data_run" is compared with ".data".
  const ElfSection *original = file->elfFile()->sectionByName(name.left(name.size() - 4));
  return original && original->header().sh_addr == section->header().sh_addr;
}

// Returns a new object per call and null at the end. Both positions advance before the filters
// run, so a skipped entry is not visited again.
SymbolInformation *ElfDwarfObjectFileInterface::nextSymbol()
{
  ElfFile *elf = file->elfFile();
  while (nextSectionIndex < elf->sectionCount()) {
    ElfSection *s = elf->section(nextSectionIndex++);
    if (!isReported(s) || isRunCopy(s))
      continue;
    s->listed = true;
    return new ELFSymbolInformation(file->dwarfInformation(), SymbolInformation::Section, s->name(),
                                    elf->adjustAddress(s->header().sh_addr), s->header().sh_size, QString(),
                                    QString(), QString(), 0, false);
  }
  const std::vector<ElfSymbol *> &symbols = elf->symbolsByName();
  while (nextSymbolPosition < symbols.size()) {
    const ElfSymbol *symbol = symbols[nextSymbolPosition++];
    int kind = 0;
    // Names beginning with '$' include the ARM mapping symbols $a, $t and $d, which mark code and
    // data ranges rather than objects.
    if (symbol->name().isEmpty() || symbol->name().startsWith('$') || !symbolKind(symbol->type(), kind))
      continue;
    // An absolute symbol that is neither code nor data names a value.
    if (kind == SymbolInformation::OtherSymbol && symbol->entry().st_shndx == SHN_ABS)
      kind = SymbolInformation::Equate;
    // May be null, for instance for reserved indices such as SHN_ABS; the section name is then
    // empty.
    const ElfSection *section = elf->section(symbol->entry().st_shndx);
    // The binding sits in the upper four bits of st_info, so a value below 16 means a local
    // symbol: 0x02 is a local function, 0x12 a global one.
    return new ELFSymbolInformation(file->dwarfInformation(), kind, symbol->name(), symbol->value(),
                                    symbol->entry().st_size, QString(), section ? section->name() : QString(),
                                    QString(), 0, symbol->entry().st_info < 16);
  }
  return nullptr;
}

// Collects segments from symbols such as __FLASH_segment_start__. A segment is added once its
// start, end and used end have been seen, which needs its symbols to stand next to each other in
// the list: any other symbol in between changes the current name and drops what was gathered.
bool ElfDwarfObjectFileInterface::segments(std::vector<SegmentInformation> &list)
{
  enum Suffix { None, Start, End, Size, UsedEnd };
  static const struct
  {
    const char *text;
    Suffix suffix;
  } suffixes[] = {{"_segment_start__", Start},
                  {"_segment_end__", End},
                  {"_segment_size__", Size},
                  {"_segment_used_end__", UsedEnd}};
  bool startSeen = false, endSeen = false, usedSeen = false;
  uint32_t start = 0, end = 0, usedEnd = 0;
  QString previous;
  for (const ElfSymbol *symbol : file->elfFile()->symbolsByName()) {
    const QString &name = symbol->name();
    Suffix suffix = None;
    QString segment;
    // The length test demands at least one character between prefix and suffix.
    if (name.startsWith("__"))
      for (const auto &s : suffixes)
        if (name.endsWith(s.text) && name.size() > 2 + int(qstrlen(s.text))) {
          suffix = s.suffix;
          // For __FLASH_segment_start__ this takes 23 - 2 - 16 = 5 characters from position 2,
          // giving FLASH.
          segment = name.mid(2, name.size() - 2 - int(qstrlen(s.text)));
          break;
        }
    const bool changed = segment != previous;
    switch (suffix) {
    case Start:
      if (changed)
        endSeen = usedSeen = false;
      startSeen = true;
      start = symbol->value();
      break;
    case End:
      if (changed)
        startSeen = usedSeen = false;
      endSeen = true;
      end = symbol->value();
      break;
    // The symbol's value is not used, since the size is computed from start and end.
    case Size:
      if (changed)
        startSeen = usedSeen = false;
      break;
    case UsedEnd:
      if (changed)
        startSeen = endSeen = false;
      usedSeen = true;
      usedEnd = symbol->value();
      break;
    case None:
      break;
    }
    previous = segment;
    if (startSeen && endSeen && usedSeen) {
      // Start 0x1000, end 0x1400 and used end 0x1100 give size 0x400 with 0x100 used.
      list.push_back(SegmentInformation{segment, QString(), start, end - start, usedEnd - start});
      startSeen = endSeen = usedSeen = false;
    }
  }
  return !list.empty();
}

// Lists just those sections for which a load start symbol exists: .text needs __text_load_start__.
bool ElfDwarfObjectFileInterface::sections(std::vector<SectionInformation> &list)
{
  ElfFile *elf = file->elfFile();
  for (int i = 0; i < elf->sectionCount(); ++i) {
    const ElfSection *s = elf->section(i);
    if (!isReported(s))
      continue;
    const QString name = s->name();
    const QString base = name.startsWith('.') ? name.mid(1) : name;
    const ElfSymbol *loadStart = elf->findSymbol("__" + base + "_load_start__");
    if (!loadStart)
      continue;
    const Elf32SectionHeader &h = s->header();
    const bool isData = !(h.sh_flags & SHF_EXECINSTR);
    list.push_back(SectionInformation{name, QString(), h.sh_addr, h.sh_size, isData});
    // Different load and run addresses mean the section is copied at startup, so its stored image
    // gets an entry too. It is added only if the load symbols span the section's size: 0x08000400
    // to 0x08000500 fits a size of 0x100.
    if (loadStart->value() != h.sh_addr) {
      const ElfSymbol *loadEnd = elf->findSymbol("__" + base + "_load_end__");
      if (loadEnd && loadEnd->value() - loadStart->value() == h.sh_size)
        list.push_back(SectionInformation{name + " (load image)", QString(), loadStart->value(), h.sh_size, isData});
    }
  }
  return true;
}
