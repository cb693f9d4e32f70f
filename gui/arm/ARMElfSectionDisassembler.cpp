#include "ARMElfSectionDisassembler.h"

#include "ARMArchitecture.h"
#include "ARMAttributes.h"
#include "ARMElfDwarfFiles.h"
#include "ARMRangeDisassembler.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfObjectPlacement.h"
#include "HException.h"
#include "SarnelWindowARMDebugger.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "LineAddressTable.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace
{
bool settingOn(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  return !value || value->toBool();
}

enum class Kind { Arm, Thumb, Data };

struct Mark
{
  uint32_t offset;
  Kind kind;
};

// The kind a mapping symbol names ("$t", "$t.1", ...), false for others.
bool mappingKind(const QString &name, Kind &kind)
{
  if (name.size() < 2 || name[0] != QLatin1Char('$') || (name.size() > 2 && name[2] != QLatin1Char('.')))
    return false;
  switch (name[1].toLatin1()) {
  case 'a': kind = Kind::Arm; return true;
  case 't': kind = Kind::Thumb; return true;
  case 'd': kind = Kind::Data; return true;
  default: return false;
  }
}

void listData(uint32_t address, const unsigned char *bytes, uint32_t size, bool bigEndian, QStringList &lines)
{
  uint32_t at = 0;
  for (; at + 4 <= size; at += 4) {
    const uint32_t word = bigEndian ? uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                        uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]
                                    : uint32_t(bytes[at + 3]) << 24 | uint32_t(bytes[at + 2]) << 16 |
                                        uint32_t(bytes[at + 1]) << 8 | bytes[at];
    lines << QStringLiteral("%1  %2    .word 0x%3")
               .arg(address + at, 8, 16, QLatin1Char('0'))
               .arg(word, 8, 16, QLatin1Char('0'))
               .arg(word, 8, 16, QLatin1Char('0'))
               .toUpper()
               .replace(QLatin1String(".WORD 0X"), QLatin1String(".word 0x"));
  }
  for (; at < size; ++at)
    lines << QStringLiteral("%1  %2          .byte 0x%3")
               .arg(address + at, 8, 16, QLatin1Char('0'))
               .arg(bytes[at], 2, 16, QLatin1Char('0'))
               .arg(bytes[at], 2, 16, QLatin1Char('0'))
               .toUpper()
               .replace(QLatin1String(".BYTE 0X"), QLatin1String(".byte 0x"));
}
} // namespace

namespace
{
// A debugger of its own over the file with its debugging information, for
// the listing's labels and source lines: kept while the listing of one
// file goes on, made again when the file changed on the disk.
struct ListingDebugger
{
  QString path;
  QDateTime modified;
  qint64 size = -1;
  std::unique_ptr<ARMElfDwarfFiles> files;
  std::unique_ptr<SarnelWindowARMDebugger> debugger;
  ElfDwarfFile *file = nullptr;
};

ListingDebugger *listingDebugger(ElfFile &elf, int architecture)
{
  static ListingDebugger kept;
  const QFileInfo info(elf.path().toString());
  if (!info.exists())
    return nullptr;
  if (kept.debugger && kept.path == info.absoluteFilePath() && kept.modified == info.lastModified() &&
      kept.size == info.size())
    return kept.file ? &kept : nullptr;
  kept.debugger.reset();
  kept.files.reset();
  kept.file = nullptr;
  kept.path = info.absoluteFilePath();
  kept.modified = info.lastModified();
  kept.size = info.size();
  try {
    kept.files = std::make_unique<ARMElfDwarfFiles>();
    // An object file's sections are listed apart, so its source lines are
    // looked up where the placement puts each section.
    kept.files->setPlaceObjectSections(true);
    kept.debugger = std::make_unique<SarnelWindowARMDebugger>(kept.files.get(), nullptr, nullptr, architecture, 0,
                                                             elf.isBigEndian(), SarnelWindowARMDebugger::Host());
    // Its answer says nothing: the file is there when it could be opened.
    kept.debugger->loadSymbols(kept.path, true);
    kept.file = kept.debugger->findLoadFile(QString());
  } catch (const HException &) {
    kept.file = nullptr;
  }
  return kept.file ? &kept : nullptr;
}
} // namespace

void ARMElfSectionDisassembler::disassemble(ElfSection *section, QStringList &lines, LineAddressTable &table)
{
  if (!section || !section->file() || !section->contents())
    return;
  ElfFile &file = *section->file();
  const uint32_t size = section->contentSize();
  const uint32_t base = section->header().sh_addr;
  const bool bigEndian = file.isBigEndian();
  const int cpu = ARMAttributes::cpuArch(file);
  const QString name = cpu >= 0 ? ARMAttributes::projectArchitecture(cpu) : QString();
  const int architecture = name.isEmpty() ? int(unknownArchitecture) : architectureFromName(qPrintable(name));

  // An executable is listed as the debugger lists it: labels and source
  // lines as "Show Labels In Disassembly" and "Show Source In Disassembly"
  // ask, each instruction's address in the table (the editor's margin).
  if (size > 0 && file.header().e_type == 2)
    if (ListingDebugger *listing = listingDebugger(file, architecture)) {
      QStringList part;
      LineAddressTable local;
      std::vector<unsigned char> bytes(section->contents(), section->contents() + size);
      bytes.resize(size_t(size) + 4, 0xFE);
      listing->debugger->listDisassembly(listing->file, section->index(), base, base + size - 1, bytes.data(), part,
                                         local, listing->debugger->hostShowLabels(), false,
                                         listing->debugger->hostShowSource());
      local.sort();
      const uint32_t first = uint32_t(lines.size());
      for (int l = 0; l < part.size(); ++l) {
        uint32_t address = 0, length = 0;
        if (local.addressForLine(uint32_t(l + 1), &address, &length))
          table.add(first + uint32_t(l), address, length);
      }
      lines << part;
      return;
    }

  // The ranges of the section by its mapping symbols; without any, the whole
  // section is Thumb on an M-profile core and ARM code elsewhere.
  std::vector<Mark> marks;
  for (ElfSymbol *symbol : file.otherSymbols()) {
    Kind kind;
    if (int(symbol->entry().st_shndx) != section->index() || !mappingKind(symbol->name(), kind))
      continue;
    const uint32_t value = symbol->entry().st_value;
    // A relocatable file's sections start at 0: values are offsets either way.
    const uint32_t offset = value - base;
    if (offset < size)
      marks.push_back({offset, kind});
  }
  std::stable_sort(marks.begin(), marks.end(), [](const Mark &a, const Mark &b) { return a.offset < b.offset; });
  const Kind fallback = isMProfileArchitecture(architecture) ? Kind::Thumb : Kind::Arm;
  if (marks.empty() || marks.front().offset != 0)
    marks.insert(marks.begin(), {0, fallback});

  // The section's functions and labels by address, for the label lines
  // "Show Labels In Disassembly" asks for.
  std::multimap<uint32_t, QString> labels;
  if (settingOn("Environment/Debugger/Disassembly Show Labels"))
    for (ElfSymbol *symbol : file.symbolsByName()) {
      const unsigned type = symbol->type();
      if (int(symbol->entry().st_shndx) != section->index() || (type != 0 && type != 2))
        continue;
      const uint32_t offset = (symbol->entry().st_value & ~1u) - base;
      if (offset < size)
        labels.emplace(base + offset, symbol->name());
    }

  // The source lines of an object file's code, as "Show Source In
  // Disassembly" asks: looked up where the debugging information places
  // the section (its relocations applied), listed at the section's own
  // offsets.
  ListingDebugger *sources = nullptr;
  uint32_t placed = 0;
  if (file.header().e_type == 1 && size > 0 && settingOn("Environment/Debugger/Disassembly Show Source"))
    if ((sources = listingDebugger(file, architecture))) {
      const std::vector<uint32_t> addresses = ElfObjectPlacement::sectionAddresses(file);
      placed = size_t(section->index()) < addresses.size() ? addresses[size_t(section->index())] : 0;
    }
  QString lastFile;
  int lastLine = 0;
  auto listSource = [&](uint32_t offset) {
    QString path;
    int current = 0;
    if (!sources || !sources->debugger->lineStartingAt(placed + offset, path, current) || current <= 0 ||
        (current == lastLine && path == lastFile))
      return;
    // Up to four lines before it that no earlier code showed; code of an
    // earlier line (a loop's test) shows that line alone.
    int first = std::max(path == lastFile ? lastLine + 1 : 1, current - 4);
    if (first > current)
      first = current;
    const QString header = QStringLiteral("--- ") + path.section(QLatin1Char('/'), -1) + QStringLiteral(" -- ") +
                           QString::number(first) + QLatin1Char(' ') + QString(50, QLatin1Char('-'));
    lines << header.left(60);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int n = first; n <= current; ++n) {
      const QString text = sources->debugger->hostSourceLine(path, n).replace(blanks, QStringLiteral(" ")).trimmed();
      if (!text.isEmpty())
        lines << text;
    }
    lastFile = path;
    lastLine = current;
  };

  for (size_t m = 0; m < marks.size(); ++m) {
    const uint32_t from = marks[m].offset;
    const uint32_t to = m + 1 < marks.size() ? marks[m + 1].offset : size;
    if (to <= from)
      continue;
    QStringList part;
    if (marks[m].kind == Kind::Data)
      listData(base + from, section->contents() + from, to - from, bigEndian, part);
    else
      ARMRangeDisassembler::list(architecture, 0, marks[m].kind == Kind::Thumb, bigEndian, base + from, to - from,
                                 section->contents() + from, part);
    for (const QString &line : part) {
      const uint32_t address = line.left(8).toUInt(nullptr, 16);
      if (marks[m].kind != Kind::Data)
        listSource(address - base);
      for (auto range = labels.equal_range(address); range.first != range.second; ++range.first)
        lines << QLatin1Char('<') + range.first->second + QLatin1Char('>');
      const int opcodeLength = line.mid(10, 8).trimmed().size();
      table.add(uint32_t(lines.size()), address, uint32_t(opcodeLength / 2));
      // The address goes to the margin: four blanks lead the opcode, as in
      // the debugger's listing.
      lines << QStringLiteral("    ") + line.mid(10);
    }
  }
}
