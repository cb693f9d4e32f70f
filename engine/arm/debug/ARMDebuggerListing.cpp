// The ARM debugger's disassembly listing: the range around a located
// address, the listing of a range with labels, source lines and literal
// pools, the cache of finished listings and the line/address lookups.
#include "ARMDebugger.h"

#include "ARMDisassemblyImage.h"
#include "ARMDwarfExpressionEvaluator.h"
#include "ARMElfFile.h"
#include "ARMElfSymbol.h"
#include "ARMTargetInterface.h"
#include "AddressRangeList.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "LineAddressTable.h"
#include "MyARMInstructionSetDisassembler.h"

#include <QRegularExpression>

#include <algorithm>

struct ARMDebugger::ListingCacheEntry
{
  uint32_t start = 0;
  uint32_t end = 0;
  int instructionSet = ARMState;
  LineAddressTable table;
  QStringList lines;

  bool holds(uint32_t address) const { return start <= address && address <= end; }
};

namespace
{
// The program file as the disassembler sees it: its loaded bytes and its
// symbols at the addresses the debugger lists (moved by the load offset).
class ListingImage : public ARMDisassemblyImage
{
public:
  explicit ListingImage(ElfFile *elf) : elf(elf)
  {
    if (auto *arm = dynamic_cast<ARMElfFile *>(elf))
      offset = arm->loadOffset();
  }
  const uint8_t *readMemory(uint32_t address, uint32_t length) override
  {
    return elf ? elf->readMemory(address - offset, length, true) : nullptr;
  }
  bool isBigEndian() const override { return elf && elf->isBigEndian(); }
  bool symbolsAtAddress(uint32_t address, std::vector<ARMDisassemblySymbol> &out) override
  {
    out.clear();
    std::vector<ElfSymbol *> list;
    if (!elf || !elf->symbolsAtAddress(address, list))
      return false;
    for (ElfSymbol *s : list)
      if (s->value() == address) {
        auto *a = dynamic_cast<ARMElfSymbol *>(s);
        out.push_back({s->name().toStdString(), a ? a->kind() : ARMElfSymbol::Other});
      }
    return !out.empty();
  }

private:
  ElfFile *elf;
  uint32_t offset = 0;
};

bool inExecutableSection(ElfFile *elf, ElfSymbol *s)
{
  ElfSection *section = elf->section(s->entry().st_shndx);
  return section && (section->header().sh_flags & Elf::SHF_EXECINSTR);
}

// Whether a symbol belongs to a section that is loaded and holds code.
bool inLoadedCodeSection(ElfFile *elf, ElfSymbol *s)
{
  ElfSection *section = elf->section(s->entry().st_shndx);
  const auto flags = section ? section->header().sh_flags : 0;
  return (flags & Elf::SHF_ALLOC) && (flags & Elf::SHF_EXECINSTR);
}

// The mapping symbols of a program file: where ARM code ($a), Thumb code
// ($t) and data ($d) begin, in address order.  A mapping symbol marks the
// section it belongs to, so only those of loaded code sections describe code
// addresses: the ones of .debug_frame or .rodata hold offsets or addresses of
// other contents that merely coincide with code addresses.
struct MappingRegions
{
  enum Kind { arm = 'a', thumb = 't', data = 'd' };
  std::vector<std::pair<uint32_t, char>> starts;
  // The address ranges [first, end) of the sections that hold them: a
  // mapping symbol says nothing about memory beyond its section's end.
  std::vector<std::pair<uint64_t, uint64_t>> sections;

  explicit MappingRegions(ElfFile *elf)
  {
    if (!elf)
      return;
    for (ElfSymbol *s : elf->otherSymbols()) {
      const QString &n = s->name();
      if (!inLoadedCodeSection(elf, s))
        continue;
      if (n.size() >= 2 && n[0] == QLatin1Char('$') && (n.size() == 2 || n[2] == QLatin1Char('.'))) {
        const char kind = n[1].toLatin1();
        if (kind == arm || kind == thumb || kind == data) {
          starts.emplace_back(s->value(), kind);
          if (ElfSection *section = elf->section(s->entry().st_shndx)) {
            const uint64_t first = elf->adjustAddress(section->header().sh_addr);
            const std::pair<uint64_t, uint64_t> range(first, first + section->header().sh_size);
            if (std::find(sections.begin(), sections.end(), range) == sections.end())
              sections.push_back(range);
          }
        }
      }
    }
    std::stable_sort(starts.begin(), starts.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
  }
  bool inSection(uint32_t address) const
  {
    for (const auto &range : sections)
      if (address >= range.first && address < range.second)
        return true;
    return false;
  }
  // The mapping kind in force at an address; 0 before the first one and
  // outside the sections that have them.
  char at(uint32_t address) const
  {
    if (!inSection(address))
      return 0;
    auto it = std::upper_bound(starts.begin(), starts.end(), address,
                               [](uint32_t a, const auto &entry) { return a < entry.first; });
    return it == starts.begin() ? 0 : std::prev(it)->second;
  }
  // The mapping kind that starts exactly at an address; 0 when none.
  char startingAt(uint32_t address) const
  {
    auto it = std::lower_bound(starts.begin(), starts.end(), address,
                               [](const auto &entry, uint32_t a) { return entry.first < a; });
    char kind = 0;
    for (; it != starts.end() && it->first == address; ++it)
      kind = it->second;
    return kind;
  }
};


// A code symbol of the file at exactly the address; null when none.
ARMElfSymbol *codeSymbolAt(ElfFile *elf, uint32_t address)
{
  std::vector<ElfSymbol *> list;
  if (!elf || !elf->symbolsAtAddress(address, list))
    return nullptr;
  for (ElfSymbol *s : list)
    if (auto *a = dynamic_cast<ARMElfSymbol *>(s))
      if (a->value() == address && a->kind() != ARMElfSymbol::Other && inExecutableSection(elf, s))
        return a;
  return nullptr;
}

QString hex8(uint32_t value)
{
  return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}
}

ARMDwarfExpressionEvaluator *ARMDebugger::dwarfExpressionEvaluator() const
{
  return static_cast<ARMDwarfExpressionEvaluator *>(evaluatorObject.get());
}

// ---------------------------------------------------------------------------
// The range

void ARMDebugger::setDisassemblyWindow(uint32_t before, uint32_t after)
{
  listBefore = before;
  listAfter = after;
}

ARMDebugger::ListingCacheEntry *ARMDebugger::cachedListing(uint32_t start, uint32_t end) const
{
  for (const auto &entry : listingCache)
    if (entry->start == start && entry->end == end && entry->instructionSet == defaultInstructionSet)
      return entry.get();
  return nullptr;
}

ARMDebugger::ListingCacheEntry *ARMDebugger::cachedListingHolding(uint32_t address) const
{
  for (const auto &entry : listingCache)
    if (entry->instructionSet == defaultInstructionSet && entry->holds(address))
      return entry.get();
  return nullptr;
}

void ARMDebugger::locateDisassembly(uint32_t address)
{
  listLocated = address;
  if (ListingCacheEntry *entry = cachedListingHolding(address)) {
    listStart = entry->start;
    listEnd = entry->end;
    return;
  }
  uint32_t regionStart = 0, regionEnd = 0xFFFFFFFFu;
  if (TargetMemoryInterface *memory = targetMemoryInterface())
    if (const AddressRange *range = memory->accessibleRanges().find(address)) {
      regionStart = range->first();
      regionEnd = range->last();
    }
  if (listBefore == 0)
    listStart = address;
  else
    listStart = std::max(regionStart, listBefore < address ? address - listBefore : 0u);
  if (listAfter == 0) {
    listEnd = address;
  } else {
    const uint32_t last = address + listAfter - 1;  // modulo 2 to the 32
    listEnd = last < listStart ? regionEnd : std::min(last, regionEnd);
  }
}

void ARMDebugger::extendDisassemblyRange(bool backwards)
{
  if (backwards)
    listStart = addressBefore(listStart, listBefore);
  else
    listEnd = addressAfter(listEnd, listAfter);
}

// ---------------------------------------------------------------------------
// The listing and its cache

QStringList ARMDebugger::disassembly()
{
  ++listingRequests;
  if (!armTarget()) {
    QStringList empty;
    for (int i = 0; i < 200; ++i)
      empty << QString();
    return empty;
  }
  if (ListingCacheEntry *entry = cachedListing(listStart, listEnd))
    return entry->lines;
  // One read of the whole range, whole words and one more word for an
  // instruction that runs past the end.
  const uint64_t span = (uint64_t(listEnd) - listStart + 1) & ~uint64_t(3);
  const uint64_t length = (listEnd < listStart ? ((uint64_t(1) << 32) - listStart + listEnd + 1) & ~uint64_t(3)
                                               : span) + 4;
  std::vector<unsigned char> bytes(size_t(length), 0xFE);
  // A range past the top of the address space is read in two parts.
  const uint64_t first = std::min<uint64_t>(length, (uint64_t(1) << 32) - listStart);
  readMemoryFilled(listStart, uint32_t(first), bytes.data());
  if (first < length)
    readMemoryFilled(0, uint32_t(length - first), bytes.data() + first);
  auto entry = std::make_shared<ListingCacheEntry>();
  entry->start = listStart;
  entry->end = listEnd;
  entry->instructionSet = defaultInstructionSet;
  listDisassembly(loadFileAt(listLocated), 0, listStart, listEnd, bytes.data(), entry->lines, entry->table,
                  hostShowLabels(), listShowAddresses, hostShowSource());
  entry->table.sort();
  listingCache.push_back(entry);
  return entry->lines;
}

int ARMDebugger::disassemblyLineOf(uint32_t address)
{
  // The listing of the current range first: after the range grew, an
  // older, smaller listing holds the address too.
  ListingCacheEntry *entry = cachedListing(listStart, listEnd);
  if (!entry || !entry->holds(address))
    entry = cachedListingHolding(address);
  if (!entry) {
    locateDisassembly(address);
    entry = cachedListingHolding(address);
  }
  uint32_t line = 0;
  if (!entry || !entry->table.lineForAddress(address, &line))
    return -1;
  return int(line);
}

uint32_t ARMDebugger::disassemblyAddressOf(int line)
{
  ListingCacheEntry *entry = cachedListing(listStart, listEnd);
  uint32_t address = 0, length = 0;
  if (line < 0 || !entry || !entry->table.addressForLine(uint32_t(line), &address, &length))
    return noAddress;
  return address;
}

void ARMDebugger::clearDisassemblyCache()
{
  listingCache.clear();
}

QString ARMDebugger::formatAddress(uint32_t address) const
{
  return QStringLiteral("0x") + hex8(address & ~1u);
}

// ---------------------------------------------------------------------------
// Listing a range

QString ARMDebugger::instructionLine(uint32_t address, const unsigned char *bytes, uint32_t available, bool thumb,
                                     int &unit)
{
  // unit in: 2 when a 32-bit Thumb instruction may not be taken (code
  // starts at the second halfword).
  const bool narrowOnly = unit == 2;
  char text[ARMInstructionSetDisassembler::maximumLineLength];
  text[0] = 0;
  int pending = 0;
  auto half = [&](uint32_t at) -> uint32_t {
    if (at + 2 > available)
      return 0xFEFE;
    return bigEndian ? uint32_t(bytes[at] << 8 | bytes[at + 1]) : uint32_t(bytes[at] | bytes[at + 1] << 8);
  };
  QString opcode;
  if (!thumb) {
    uint32_t word = 0xFEFEFEFEu;
    if (available >= 4)
      word = bigEndian ? uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]
                       : uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
    disassemblerObject->disassemble(true, address, word, text, pending);
    unit = 4;
    opcode = hex8(word) + QStringLiteral("    ");
  } else {
    const uint32_t first = half(0);
    disassemblerObject->disassemble(false, address, first, text, pending);
    unit = 2;
    if (pending && narrowOnly) {
      disassemblerObject->resetState();
      opcode = QStringLiteral("%1").arg(first, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral("        ");
      return opcode + QStringLiteral(".short 0x%1").arg(first, 4, 16, QLatin1Char('0'));
    }
    if (pending) {
      const uint32_t second = half(2);
      disassemblerObject->disassemble(false, address + 2, second, text, pending);
      unit = 4;
      // The first halfword in the upper half; a big-endian target shows
      // the halfwords the same way, in execution order.
      opcode = hex8(first << 16 | second) + QStringLiteral("    ");
    } else {
      opcode = QStringLiteral("%1").arg(first, 4, 16, QLatin1Char('0')).toUpper() + QStringLiteral("        ");
    }
  }
  return opcode + QString::fromLatin1(text).trimmed();
}

uint32_t ARMDebugger::listDisassembly(ElfDwarfFile *file, int section, uint32_t start, uint32_t end,
                                      const unsigned char *bytes, QStringList &out, LineAddressTable &table,
                                      bool showLabels, bool showAddresses, bool showSource)
{
  if (end < start) {
    // The top of the address space, then on from 0 with the bytes after it.
    const uint64_t topLength = (uint64_t(1) << 32) - start;
    listDisassembly(file, section, start, 0xFFFFFFFFu, bytes, out, table, showLabels, showAddresses, showSource);
    return listDisassembly(file, section, 0, end, bytes + topLength, out, table, showLabels, showAddresses,
                           showSource);
  }
  ElfFile *elf = file ? file->elfFile() : nullptr;
  ListingImage image(elf);
  const bool executable = elf && elf->header().e_type == 2;
  disassemblerObject->setImage(elf ? &image : nullptr, section, showLabels, executable);
  // The IT state carries from one instruction to the next, so that the
  // instructions of an IT block show their conditions; it starts afresh
  // with the range and at every code symbol.
  disassemblerObject->resetState();
  const MappingRegions regions(elf);

  bool thumb = defaultInstructionSet == ThumbState;
  if (isMProfile()) {
    thumb = true;
  } else if (ARMElfSymbol *s = codeSymbolAt(elf, start)) {
    thumb = s->isThumb();
  } else if (const char kind = regions.at(start)) {
    if (kind != MappingRegions::data)
      thumb = kind == MappingRegions::thumb;
  }

  const QString prefix = showAddresses ? QString() : QStringLiteral("    ");
  const uint64_t available = uint64_t(end) - start + 1 + 4;
  QString lastFile;
  int lastLine = 0;
  uint64_t a = start;
  while (a <= end) {
    const uint32_t address = uint32_t(a);
    const uint32_t offset = uint32_t(a - start);
    const bool inData = regions.at(address) == MappingRegions::data;
    QString linePrefix = prefix;
    if (showAddresses)
      linePrefix = hex8(address) + QStringLiteral("       ");

    // Source lines that end at the statement starting here.
    bool sourceShown = false;
    Position position;
    if (showSource && file && !inData && positionOf(address, position) && position.file == file &&
        position.first == address && position.line > 0 &&
        !(position.line == lastLine && position.sourceFile.toString() == lastFile)) {
      const QString path = position.sourceFile.toString();
      const int current = position.line;
      int first = path == lastFile ? lastLine + 1 : 1;
      first = std::max(first, current - 4);
      // Code of an earlier line (a loop's test) shows that line alone.
      if (first > current)
        first = current;
      QString header = QStringLiteral("--- ") + path.section(QLatin1Char('/'), -1) + QStringLiteral(" -- ") +
                       QString::number(first) + QStringLiteral(" ") + QString(50, QLatin1Char('-'));
      out << header.left(60);
      static const QRegularExpression blanks(QStringLiteral("\\s+"));
      for (int n = first; n <= current; ++n) {
        const QString text = hostSourceLine(path, n).replace(blanks, QStringLiteral(" ")).trimmed();
        if (!text.isEmpty())
          out << text;
      }
      lastFile = path;
      lastLine = current;
      sourceShown = true;
    }

    // Labels, and the instruction set that code symbols and mapping
    // symbols start.
    if (elf) {
      std::vector<ElfSymbol *> list;
      bool switched = false;
      if (elf->symbolsAtAddress(address, list))
        for (ElfSymbol *s : list) {
          if (s->value() != address || !inExecutableSection(elf, s))
            continue;
          if (section > 0 && int(s->entry().st_shndx) != section)
            continue;
          auto *arm = dynamic_cast<ARMElfSymbol *>(s);
          if (arm && !switched && arm->kind() != ARMElfSymbol::Other) {
            if (!isMProfile())
              thumb = arm->isThumb();
            switched = true;
            disassemblerObject->resetState();
          }
          if (showLabels && !sourceShown)
            out << QLatin1Char('<') + s->name() + QLatin1Char('>');
        }
      const char kind = regions.startingAt(address);
      if (!switched && !isMProfile() && (kind == MappingRegions::arm || kind == MappingRegions::thumb))
        thumb = kind == MappingRegions::thumb;
    }

    // A code symbol two bytes on starts an instruction of its own.
    int unit = thumb && (codeSymbolAt(elf, address + 2) || regions.startingAt(address + 2)) ? 2 : 4;
    const unsigned char *at = bytes + offset;
    const uint32_t left = uint32_t(std::min<uint64_t>(available - offset, 0xFFFFFFFFu));
    if (inData) {
      unit = 4;
      const uint32_t word = bigEndian ? uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]
                                      : uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
      out << linePrefix + hex8(word) + QStringLiteral("    .word 0x") + hex8(word);
      // Data of fewer than 4 bytes before the next code keeps the code in step.
      const uint32_t next = uint32_t(std::min<uint64_t>(uint64_t(address) + 4, 0xFFFFFFFFu));
      for (uint32_t b = address + 1; b < next && b > address; ++b)
        if (regions.startingAt(b) == MappingRegions::arm || regions.startingAt(b) == MappingRegions::thumb) {
          unit = int(b - address);
          break;
        }
    } else {
      out << linePrefix + instructionLine(address, at, left, thumb, unit);
    }
    table.add(uint32_t(out.size()), address, uint32_t(unit));
    a += uint64_t(unit);
  }
  disassemblerObject->setImage(nullptr, 0, false, false);
  return uint32_t(a);
}
