/*
 * Reads the debugging sections of an ELF file, builds its units, names and address ranges, and
 * answers lookups by offset, address and name. load() works out what lies at address 0 first,
 * because reading the sections depends on it, then loads the units and settles the sequences held
 * at 0 last, when the ranges are known. The address table keeps the file's own addresses, while
 * the source map's are moved by addressOffset. Lookups return null when nothing matches, and the
 * pointers they return stay owned by this object's units.
 */
#include "DwarfInformation.h"

#include "DwarfAbbreviationTable.h"
#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfLineProgram.h"
#include "DwarfValueReaders.h"
#include "ElfFile.h"
#include "ElfObjectPlacement.h"
#include "ElfSection.h"
#include "ElfSymbol.h"

#include <algorithm>
#include <new>
#include <cstring>

using namespace Dwarf;

DwarfInformation::DwarfInformation(bool big)
  : frames(big, nullptr, 0, -1), locationLists(big), publicNames(big), publicTypes(big), addressTable(big),
    macros(big, this), bigEndian(big)
{
}

DwarfInformation::~DwarfInformation()
{
  for (DwarfCompilationUnit *u : units)
    delete u;
}

void DwarfInformation::addProblem(const std::string &text)
{
  // A corrupted file can produce one message per unit: keep a bounded list.
  if (problemList.size() < 100)
    problemList.push_back(text + ": " + path.toString().toStdString());
}

std::shared_ptr<const DwarfAbbreviationTable> DwarfInformation::abbreviationTable(uint32_t offset)
{
  // A new slot starts out null, which marks a table not read yet. A table with a problem is kept
  // as well, so its message is added once per offset, not once per unit.
  auto &slot = abbreviationTables[offset];
  if (!slot) {
    auto table = std::make_shared<DwarfAbbreviationTable>(abbrevData, abbrevSize, offset, bigEndian);
    if (!table->problem.empty())
      addProblem(table->problem);
    slot = table;
  }
  return slot;
}

DwarfInformation *DwarfInformation::load(ElfFile &file, int32_t offset, bool dwarfOption1, bool dwarfOption2,
                                         bool placeObjectSections)
{
  path = file.path();
  addressOffset = offset;
  frames.addressOffset = offset;
  // An object file (type 1) is not placed yet: everything in it is at 0.
  zeroAddressInUse = file.header().e_type == 1;
  // The loop stops at the first allocated, non-empty section at 0, so a later section can't
  // overwrite the true result.
  for (int i = 0; i < file.sectionCount() && !zeroAddressInUse; ++i)
    if (ElfSection *s = file.section(i)) {
      const Elf32SectionHeader &h = s->header();
      zeroAddressInUse = (h.sh_flags & Elf::SHF_ALLOC) && h.sh_addr == 0 && h.sh_size != 0;
    }
  frames.zeroAddressInUse = zeroAddressInUse;
  // Has to come before loadSections, which looks at zero.relocatable to decide whether relocations
  // are applied.
  placeZero(file);
  // The callback reads zero at the time of the call, so its answer can change once settleZero has
  // lowered firstOtherCode.
  frames.zeroRangeDiscarded = [this](uint32_t length) { return discardedAtZero(length); };
  try {
    loadSections(file, dwarfOption1, dwarfOption2, placeObjectSections);
    holdZeroSequences = true;
    loadUnits();
    settleZero();
  } catch (const std::bad_alloc &) {
    // Sequences still held are dropped, as the ranges needed to judge them may be incomplete.
    zeroSequences.clear();
    holdZeroSequences = false;
    // What was read stays usable; the rest is left out.
    addProblem("out of memory reading the debugging information");
  }
  // unitAtOffset and unitContaining do binary searches over this order.
  std::sort(units.begin(), units.end(), [](DwarfCompilationUnit *a, DwarfCompilationUnit *b) { return a->offset < b->offset; });
  if (!addressTableFromSection)
    addressTable.sort();
  if (!hasPublicNamesSection)
    publicNames.sort();
  // Comes after settleZero, which still adds rows to the map.
  sourceMap.commitRows();
  return this;
}

void DwarfInformation::placeZero(ElfFile &file)
{
  zero = ZeroPlacement();
  zero.placed = true;
  zero.relocatable = file.header().e_type == 1;
  for (int i = 0; i < file.sectionCount(); ++i)
    if (ElfSection *s = file.section(i)) {
      const Elf32SectionHeader &h = s->header();
      // Several executable sections can start at 0, as in an object file; the largest one sets the
      // limit.
      if ((h.sh_flags & Elf::SHF_ALLOC) && (h.sh_flags & Elf::SHF_EXECINSTR) && h.sh_addr == 0 && h.sh_size != 0)
        zero.executableSize = std::max(zero.executableSize, h.sh_size);
    }
  for (ElfSymbol *symbol : file.symbolsByAddress()) {
    const Elf32SymbolEntry &e = symbol->entry();
    const unsigned type = symbol->type();
    const bool function = type == 2 || type == 13;
    if (e.st_shndx == 0 || e.st_shndx >= 0xff00)
      continue;
    // The names as stored (mangled), as the linkage names of the units.
    if (function && (e.st_value & ~1u) == 0) {
      if (const char *raw = file.symbolName(e.st_name))
        zero.names.push_back(raw);
    } else if (type == 1 && e.st_value == 0 && e.st_size != 0) {
      zero.dataObject = true;
      if (const char *raw = file.symbolName(e.st_name))
        zero.dataNames.push_back(raw);
    }
  }
}

// The tests run from the general to the specific, and the first that applies decides. With
// executableSize 0x400 and firstOtherCode 0x8000, a length of 0x500 is discarded for its size. A
// length of 0x100 passes that test and is then discarded only if a name is given and the function
// symbols at 0 don't include it.
bool DwarfInformation::discardedAtZero(uint32_t length, const char *name) const
{
  // Before load() has run there is no placement to consult, so the flag alone decides.
  if (!zero.placed)
    return !zeroAddressInUse;
  if (zero.relocatable)
    return false;
  if (!zeroAddressInUse || zero.executableSize == 0 || zero.dataObject)
    return true;
  // A length equal to either limit is accepted, because the end of the range is exclusive.
  if (length > zero.executableSize || length > zero.firstOtherCode)
    return true;
  if (name && *name && !zero.names.empty())
    return std::find(zero.names.begin(), zero.names.end(), std::string(name)) == zero.names.end();
  return false;
}

bool DwarfInformation::variableAtZero(const char *name) const
{
  // With every section at 0, the address says nothing about whether the variable was kept.
  if (zero.relocatable)
    return true;
  return name && *name && std::find(zero.dataNames.begin(), zero.dataNames.end(), std::string(name)) != zero.dataNames.end();
}

void DwarfInformation::settleZero()
{
  // Every unit's ranges are known now: those above 0 are where the linker
  // put code, and bound what may be at 0.
  for (const DwarfAddressTable::Entry &e : addressTable.entries())
    if (e.start != 0 && e.length != 0)
      zero.firstOtherCode = std::min(zero.firstOtherCode, e.start);
  // firstOtherCode has to be final here, since discardedAtZero compares each length with it.
  addressTable.removeIf([this](const DwarfAddressTable::Entry &e) { return e.start == 0 && discardedAtZero(e.length); });
  bool added = false;
  for (const ZeroSequence &sequence : zeroSequences) {
    if (sequence.length == 0 || discardedAtZero(sequence.length))
      continue;
    if (!sequence.checkUnit) {
      // Units whose ranges come from their rows get this one too.
      addressTable.add(sequence.unitOffset, 0, sequence.length);
      added = true;
    }
    for (size_t i = 0; i < sequence.rows.size(); ++i) {
      // The row's address is looked up as stored, before addressOffset is added, because the table
      // holds unmoved addresses. A row that falls in no range, or in another unit's, is left out.
      if (sequence.checkUnit) {
        const DwarfAddressTable::Entry *e = addressTable.find(sequence.addresses[i]);
        if (!e || e->unitOffset != sequence.unitOffset)
          continue;
      }
      // Unsigned wraparound makes negative offsets work: 0x100 with an offset of -0x20 gives 0xE0.
      const uint32_t address = sequence.addresses[i] + uint32_t(addressOffset);
      // Every accepted row becomes a line row, but only statement rows are also entered with
      // addRow.
      sourceMap.addLineRow(sequence.rows[i].first, sequence.rows[i].second, address, sequence.statements[i]);
      if (sequence.statements[i])
        sourceMap.addRow(sequence.rows[i].first, sequence.rows[i].second, address);
    }
    // A length of 0xFFFFFFFF gets no end mark, though its rows are still added.
    if (!sequence.rows.empty() && sequence.length != 0xFFFFFFFFu)
      sourceMap.addSequenceEnd(sequence.length + uint32_t(addressOffset));
  }
  if (added)
    addressTable.sort();
  zeroSequences.clear();
  holdZeroSequences = false;
}

void DwarfInformation::loadSections(ElfFile &file, bool dwarfOption1, bool dwarfOption2, bool placeObjectSections)
{
  relocatedSections.clear();
  int infoIndex = -1;
  // Looks a section up by name and returns whether it has contents. The outputs are cleared first,
  // so a missing section leaves null and 0 instead of values from the previous lookup, which
  // matters for the shared data and size below.
  auto section = [&](const char *name, const unsigned char *&data, uint32_t &size) {
    data = nullptr;
    size = 0;
    if (ElfSection *s = file.sectionByName(QString::fromLatin1(name))) {
      data = s->contents();
      size = s->contentSize();
      if (data && std::strcmp(name, ".debug_info") == 0)
        infoIndex = s->index();
      // An object file's addresses and offsets are its relocations'.
      static const char *const relocated[] = {".debug_info", ".debug_aranges", ".debug_ranges", ".debug_rnglists",
                                              ".debug_line"};
      if (data && zero.relocatable &&
          std::any_of(std::begin(relocated), std::end(relocated), [&](const char *r) { return !std::strcmp(r, name); })) {
        std::vector<unsigned char> bytes;
        // If relocating fails or changes the size, the section's stored contents stay in use.
        if (ElfObjectPlacement::relocatedContents(file, s->index(), bytes, placeObjectSections) &&
            bytes.size() == size) {
          // Later push_backs may move the inner vectors, but moving keeps their buffers, so
          // pointers already handed out stay valid.
          relocatedSections.push_back(std::move(bytes));
          data = relocatedSections.back().data();
        }
      }
    }
    return data != nullptr;
  };
  section(".debug_abbrev", abbrevData, abbrevSize);
  section(".debug_info", infoData, infoSize);
  section(".debug_loc", locationLists.data, locationLists.size);
  section(".debug_loclists", locationLists.data5, locationLists.size5);
  section(".debug_str", stringData, stringSize);
  section(".debug_line_str", lineStringData, lineStringSize);
  section(".debug_str_offsets", strOffsetsData, strOffsetsSize);
  section(".debug_addr", addrData, addrSize);
  const unsigned char *data;
  uint32_t size;
  std::string problem;
  if (section(".debug_pubnames", data, size)) {
    // Set even if reading then reports a problem, so loadUnits doesn't collect names from the
    // units in that case either.
    hasPublicNamesSection = true;
    if (!publicNames.read(data, size, problem))
      addProblem(problem);
  }
  if (section(".debug_pubtypes", data, size) && !publicTypes.read(data, size, problem))
    addProblem(problem);
  // With dwarfOption1 the section is ignored and addressTableFromSection stays false, which is
  // what loadUnits passes to readLineProgram.
  if (!dwarfOption1 && section(".debug_aranges", data, size)) {
    addressTableFromSection = true;
    addressTable.zeroAddressInUse = zeroAddressInUse;
    if (!addressTable.read(data, size, problem))
      addProblem(problem);
  }
  section(".debug_ranges", rangeData, rangeSize);
  section(".debug_rnglists", rnglistsData, rnglistsSize);
  section(".debug_line", lineData, lineSize);
  if (!dwarfOption2 && section(".debug_frame", data, size))
    frames.setSection(file.isLinkedByAds(), data, size);
  section(".debug_macro", macros.data, macros.size);
  // A lookup by name yields one section, but an object file can have several of this name, so all
  // are gathered by index. macroIndexes runs parallel to macros.sections.
  macros.sections.clear();
  std::vector<int> macroIndexes;
  for (int i = 0; i < file.sectionCount(); ++i)
    if (ElfSection *s = file.section(i); s && s->contents()) {
      if (s->name() == QLatin1String(".debug_macro")) {
        macros.sections.push_back({s->contents(), s->contentSize(), {}});
        macroIndexes.push_back(i);
      }
    }
  // An object file's units import each other across sections through
  // relocations; a linked file has one section with final offsets.
  if (zero.relocatable && !macroIndexes.empty())
    macros.readRelocations(file, macroIndexes, infoIndex);
}

void DwarfInformation::loadUnits()
{
  if (infoData && infoSize) {
    uint32_t unitOffset = 0;
    while (unitOffset < infoSize) {
      auto *unit = new DwarfCompilationUnit(bigEndian, this, unitOffset);
      // Added to the list before its lines are read, so the destructor frees the unit even if that
      // reading runs out of memory.
      units.push_back(unit);
      if (DwarfDebuggingInformationEntry *root = unit->unitEntry()) {
        DwarfAttribute producer;
        // A producer containing "clang" gets false even when .debug_aranges filled the table. The
        // table is then sorted again, so that ranges added by the unit can be found.
        if (root->attribute(DW_AT_producer, false, producer) && producer.text() &&
            std::strstr(producer.text(), "clang")) {
          readLineProgram(*this, false, *unit);
          addressTable.sort();
        } else {
          readLineProgram(*this, addressTableFromSection, *unit);
        }
      }
      if (!hasPublicNamesSection) {
        // The names need the unit's tree; nothing else has seen it yet, so
        // it is given back and built again when the unit is looked at.
        collectExternalNames(*this, *unit);
        unit->releaseTree();
      }
      const uint64_t next = uint64_t(unit->end - infoData);
      // A unit whose end doesn't lie beyond its start would repeat forever, so the walk stops
      // there.
      if (next <= unitOffset)
        break;
      unitOffset = uint32_t(next);
    }
  }
}

DwarfCompilationUnit *DwarfInformation::unitAtOffset(uint32_t offset) const
{
  // Matches only the exact start of a unit: with units at 0 and 0x80, offset 0x80 finds the second
  // and 0x84 finds none.
  auto it = std::lower_bound(units.begin(), units.end(), offset, [](DwarfCompilationUnit *u, uint32_t o) { return u->offset < o; });
  return it != units.end() && (*it)->offset == offset ? *it : nullptr;
}

DwarfCompilationUnit *DwarfInformation::unitContaining(uint32_t offset) const
{
  // Finds the first unit starting after the offset and steps back one. With units at 0 and 0x80,
  // 0x84 gives the second, provided it lies before that unit's end.
  auto it = std::upper_bound(units.begin(), units.end(), offset, [](uint32_t o, DwarfCompilationUnit *u) { return o < u->offset; });
  if (it == units.begin())
    return nullptr;
  DwarfCompilationUnit *u = *(it - 1);
  return infoData + offset < u->end ? u : nullptr;
}

DwarfCompilationUnit *DwarfInformation::unitForAddress(uint32_t a) const
{
  const DwarfAddressTable::Entry *e = addressTable.find(a);
  return e ? unitAtOffset(e->unitOffset) : nullptr;
}

DwarfDebuggingInformationEntry *DwarfInformation::functionAt(uint32_t address) const
{
  // Callers pass moved addresses: with addressOffset 0x1000, 0x1234 is looked up as 0x234.
  const uint32_t a = address - uint32_t(addressOffset);
  DwarfCompilationUnit *u = unitForAddress(a);
  return u ? u->functionContaining(a) : nullptr;
}

DwarfDebuggingInformationEntry *DwarfInformation::variableAt(uint32_t address) const
{
  const uint32_t a = address - uint32_t(addressOffset);
  DwarfCompilationUnit *u = unitForAddress(a);
  return u ? u->variableAtAddress(a) : nullptr;
}

// Tries the public types first, then each unit in order, then removes one known prefix and starts
// over. Each round shortens the name, so the loop ends. The name must not be null.
DwarfDebuggingInformationEntry *DwarfInformation::typeByName(const char *wanted) const
{
  // An entry marked as a declaration is passed over, so that the search can go on to a full
  // definition elsewhere.
  auto usable = [](DwarfDebuggingInformationEntry *e) {
    DwarfAttribute d;
    return e && (!e->ownAttribute(DW_AT_declaration, d) || d.value == 0);
  };
  std::string name = wanted;
  for (;;) {
    // lowerBound may land on a different name, hence the comparison. An index entry that leads to
    // nothing usable falls through to the units.
    if (const DwarfNamesTable::Entry *p = publicTypes.lowerBound(name.c_str()); p && name == p->name) {
      if (DwarfCompilationUnit *u = unitAtOffset(p->unitOffset))
        if (DwarfDebuggingInformationEntry *e = u->entryAtOffset(p->entryOffset)) {
          e = e->stripQualifier(*this);
          if (usable(e))
            return e;
        }
    }
    for (DwarfCompilationUnit *u : units)
      if (DwarfDebuggingInformationEntry *e = u->typeByName(name.c_str())) {
        e = e->stripQualifier(*this);
        if (usable(e))
          return e;
      }
    // The longer prefix comes first: "stlpmtx_std::priv::X" becomes "X", whereas the second prefix
    // would leave "priv::X".
    static const char *const prefixes[] = {"stlpmtx_std::priv::", "stlpmtx_std::", "std::"};
    bool shortened = false;
    for (const char *prefix : prefixes) {
      if (name.compare(0, std::strlen(prefix), prefix) == 0) {
        name.erase(0, std::strlen(prefix));
        shortened = true;
        break;
      }
    }
    if (!shortened)
      return nullptr;
  }
}

namespace
{
const char *stringIn(const unsigned char *data, uint32_t size, uint32_t offset)
{
  if (!data || offset >= size)
    return nullptr;
  const char *text = reinterpret_cast<const char *>(data) + offset;
  // Text without a terminator inside the section is refused, so callers can't read past its end.
  return std::memchr(text, 0, size - offset) ? text : nullptr;
}
}

const char *DwarfInformation::stringAt(uint32_t offset) const
{
  return stringIn(stringData, stringSize, offset);
}

const char *DwarfInformation::lineStringAt(uint32_t offset) const
{
  return stringIn(lineStringData, lineStringSize, offset);
}

// The first unit that has the source file and a macro attribute decides, even if the name isn't
// found there. Units with the file but no such attribute are skipped.
std::optional<std::string> DwarfInformation::macroValueAt(const char *name, const Path &sourceFile) const
{
  for (DwarfCompilationUnit *u : units) {
    DwarfDebuggingInformationEntry *root = u->unitEntry();
    if (!root || !u->hasFile(sourceFile))
      continue;
    DwarfAttribute a;
    if (root->attribute(DW_AT_GNU_macros, false, a) || root->attribute(DW_AT_macros, false, a)) {
      // The unit's byte range within .debug_info selects its own macro section where one is known;
      // otherwise the offset is used with the table as a whole.
      const uint32_t from = uint32_t(u->start - infoData), to = uint32_t(u->end - infoData);
      if (const DwarfMacroTable::Section *section = macros.unitSection(from, to))
        return findMacroValue(macros, *section, a.unsignedValue(), name);
      return findMacroValue(macros, a.unsignedValue(), name);
    }
  }
  return std::nullopt;
}
