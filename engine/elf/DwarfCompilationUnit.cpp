#include "DwarfCompilationUnit.h"

#include "DwarfAbbreviation.h"
#include "DwarfAbbreviationTable.h"
#include "DwarfConstants.h"
#include "DwarfCursor.h"
#include "DwarfDebuggingInformationEntry.h"
#include "Encodings.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"
#include "ElfFile.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <new>
#include <cstring>
#include <unordered_map>

using namespace Dwarf;

namespace
{
// Messages about unknown abbreviation codes printed per unit before the
// rest are only counted: a corrupted unit would otherwise print one line for
// nearly every byte.
constexpr int maxAbbreviationMessages = 8;

bool isIndexedTag(uint32_t tag)
{
  switch (tag) {
  case DW_TAG_class_type:
  case DW_TAG_structure_type:
  case DW_TAG_typedef:
  case DW_TAG_union_type:
  case DW_TAG_base_type:
  case DW_TAG_subprogram:
  case DW_TAG_variable:
    return true;
  default:
    return false;
  }
}

bool isTypeTag(uint32_t tag)
{
  return tag == DW_TAG_class_type || tag == DW_TAG_structure_type || tag == DW_TAG_typedef ||
         tag == DW_TAG_union_type || tag == DW_TAG_base_type;
}
}

DwarfCompilationUnit::DwarfCompilationUnit(bool big, DwarfInformation *info, uint32_t unitOffset)
  : offset(unitOffset), information(info), bigEndian(big)
{
  const unsigned char *section = info->infoData;
  const unsigned char *sectionEnd = section + info->infoSize;
  start = section + offset;
  end = start;
  cursor = start;
  char where[64];
  snprintf(where, sizeof where, "unit at 0x%x", offset);
  try {
    DwarfCursor c(section, start, sectionEnd, big, ".debug_info");
    uint64_t length = c.u32();
    if (length == 0xFFFFFFFFu) {
      length = c.u64();
      end = c.p + std::min<uint64_t>(length, c.remaining());
      info->addProblem(std::string("64-bit DWARF is not read: ") + where + " of .debug_info");
      return;
    }
    if (length >= 0xFFFFFFF0u) {
      end = sectionEnd;
      info->addProblem(std::string("reserved unit length: ") + where + " of .debug_info");
      return;
    }
    if (length > c.remaining()) {
      end = sectionEnd;
      info->addProblem(std::string("unit runs past the end of the section: ") + where + " of .debug_info");
    } else {
      end = c.p + length;
    }
    c.end = end;
    version = c.u16();
    uint32_t abbrevOffset;
    if (version >= 5) {
      unitType = c.u8();
      addressSize = c.u8();
      abbrevOffset = c.u32();
      if (unitType == 2 || unitType == 6)  // type units: signature and type offset
        c.skip(12);
      else if (unitType == 4 || unitType == 5)  // skeleton and split units: unit id
        c.skip(8);
    } else {
      abbrevOffset = c.u32();
      addressSize = c.u8();
    }
    if (version < 2 || version > 5) {
      info->addProblem("unsupported DWARF version " + std::to_string(version) + ": " + where + " of .debug_info");
      return;
    }
    if (addressSize != 2 && addressSize != 4 && addressSize != 8) {
      info->addProblem("unsupported address size " + std::to_string(addressSize) + ": " + where + " of .debug_info");
      return;
    }
    cursor = c.p;
    readAbbreviations(abbrevOffset);
    valid = true;
    readUnitBases();
  } catch (const DwarfReadError &e) {
    info->addProblem(e.message + " (" + where + ")");
  }
}

DwarfCompilationUnit::~DwarfCompilationUnit()
{
  delete firstEntry;
}

void DwarfCompilationUnit::readAbbreviations(uint32_t abbrevOffset)
{
  DwarfInformation &info = *information;
  if (!info.abbrevData || abbrevOffset >= info.abbrevSize) {
    info.addProblem("abbreviation offset outside .debug_abbrev for unit at 0x" + QString::number(offset, 16).toStdString());
    return;
  }
  abbreviations = info.abbreviationTable(abbrevOffset);
}

const DwarfAbbreviation *DwarfCompilationUnit::abbreviation(uint32_t code) const
{
  return abbreviations ? abbreviations->find(code) : nullptr;
}

void DwarfCompilationUnit::readAttributes(const unsigned char *&position, const DwarfAbbreviation &a,
                                          std::vector<DwarfAttribute> &list)
{
  DwarfCursor c(information->infoData, position, end, bigEndian, ".debug_info");
  if (a.specifications.size() > DwarfDebuggingInformationEntry::maxAttributes)
    c.fail("abbreviation with more attributes than an entry may have");
  const size_t first = list.size();
  try {
    for (const DwarfAttributeSpecification &s : a.specifications)
      list.push_back(readAttributeValue(*this, s.attribute, s.form, s.implicitConst, c));
  } catch (...) {
    list.resize(first);
    throw;
  }
  position = c.p;
}

DwarfStandaloneEntry *DwarfCompilationUnit::readUnitEntry(const unsigned char *&position, uint32_t code)
{
  const DwarfAbbreviation *a = abbreviation(code);
  if (!a)
    return nullptr;
  auto *e = new DwarfStandaloneEntry(a->tag, this, bigEndian);
  try {
    readAttributes(position, *a, e->ownAttributes);
  } catch (...) {
    delete e;
    throw;
  }
  e->attributeCount = uint16_t(e->ownAttributes.size());
  return e;
}

void DwarfCompilationUnit::readUnitBases()
{
  const unsigned char *p = cursor;
  DwarfCursor c(information->infoData, p, end, bigEndian, ".debug_info");
  const uint32_t code = c.uleb();
  const DwarfAbbreviation *a = abbreviation(code);
  if (!a || a->tag != DW_TAG_compile_unit)
    return;
  p = c.p;
  const unsigned char *entryStart = p;
  firstEntry = readUnitEntry(p, code);
  firstEntry->offset = uint32_t(cursor - start);
  bool rebase = false;
  for (const DwarfAttribute &attr : firstEntry->attributes()) {
    switch (uint32_t(attr.attribute)) {
    case DW_AT_str_offsets_base: strOffsetsBase = attr.unsignedValue(); rebase = true; break;
    case DW_AT_addr_base: addrBase = attr.unsignedValue(); rebase = true; break;
    case DW_AT_rnglists_base: rnglistsBase = attr.unsignedValue(); break;
    case DW_AT_loclists_base: loclistsBase = attr.unsignedValue(); break;
    default: break;
    }
  }
  if (rebase) {
    // Indexed strings and addresses of the unit entry itself need the bases.
    delete firstEntry;
    firstEntry = nullptr;
    p = entryStart;
    firstEntry = readUnitEntry(p, code);
    firstEntry->offset = uint32_t(cursor - start);
  }
}

namespace
{
// The name the symbol table gives the function: its own linkage name, else
// its own name when nothing else names it (C); null when unknown.
const char *symbolName(const DwarfDebuggingInformationEntry *e)
{
  for (uint32_t code : {uint32_t(DW_AT_linkage_name), uint32_t(DW_AT_MIPS_linkage_name)})
    if (const DwarfAttribute *a = e->findOwnAttribute(code); a && a->text())
      return a->text();
  if (e->findOwnAttribute(DW_AT_specification) || e->findOwnAttribute(DW_AT_abstract_origin))
    return nullptr;
  const DwarfAttribute *a = e->findOwnAttribute(DW_AT_name);
  return a ? a->text() : nullptr;
}
} // namespace

void DwarfCompilationUnit::buildTree()
{
  if (built)
    return;
  built = true;
  if (!valid)
    return;
  int unknownCodes = 0;
  // Entries by their index in the array while it grows.
  constexpr uint32_t none = 0xFFFFFFFFu;
  uint32_t parent = none;
  uint32_t previous = none;
  // The first slot holds the unit (set once the array is final).
  entries.emplace_back(0, bigEndian);
  const unsigned char *position = cursor;
  const uint64_t attributeBudget = 4 * uint64_t(end - start) + 1024;
  uint64_t storedAttributes = 0;
  // The shared run of each abbreviation whose values are implied.
  std::unordered_map<const DwarfAbbreviation *, uint32_t> impliedRuns;
  try {
    while (position < end) {
      const unsigned char *p = position;
      DwarfCursor c(information->infoData, position, end, bigEndian, ".debug_info");
      const uint32_t code = c.uleb();
      position = c.p;
      if (code == 0) {
        if (parent == none)
          break;
        previous = parent;
        parent = entries[parent].topLevel ? none : parent - entries[parent].parentDistance;
        continue;
      }
      const DwarfAbbreviation *a = abbreviation(code);
      if (!a) {
        if (unknownCodes++ < maxAbbreviationMessages && !treeReported) {
          printf("what is happening couldn't find abbrev 0x%x offset 0x%x, %p, %p\n", code, unsigned(p - start),
                 static_cast<const void *>(position), static_cast<const void *>(end));
          const unsigned char *from = std::max(position - 10, information->infoData);
          const unsigned char *sectionEnd = information->infoData + information->infoSize;
          dumpBytes(int(std::min<ptrdiff_t>(16, sectionEnd - from)), from);
        }
        continue;
      }
      // The attributes of the tree are bounded by the unit's bytes (a few
      // per byte, which no compiler comes near), so that a forged
      // abbreviation with thousands of attributes of no bytes cannot make a
      // small unit take gigabytes or every walk over the attributes hours.
      storedAttributes += a->specifications.size();
      if (storedAttributes > attributeBudget)
        c.fail("entries hold more attributes than the unit has bytes");
      // The entries of an abbreviation whose attributes all take no bytes
      // (DW_FORM_flag_present, DW_FORM_implicit_const) share one run of the
      // store: their values are the abbreviation's.
      size_t firstAttribute = attributeStore.size();
      size_t attributeCount = 0;
      auto shared = a->valuesImplied ? impliedRuns.find(a) : impliedRuns.end();
      if (shared != impliedRuns.end()) {
        firstAttribute = shared->second;
        attributeCount = a->specifications.size();
      } else {
        readAttributes(position, *a, attributeStore);
        attributeCount = attributeStore.size() - firstAttribute;
        if (a->valuesImplied)
          impliedRuns.emplace(a, uint32_t(firstAttribute));
      }
      const uint32_t index = uint32_t(entries.size());
      entries.emplace_back(a->tag, bigEndian);
      DwarfDebuggingInformationEntry &e = entries.back();
      e.offset = uint32_t(p - start);
      e.firstAttribute = uint32_t(firstAttribute);
      e.attributeCount = uint16_t(attributeCount);
      if (parent != none) {
        e.parentDistance = index - parent;
        if (previous == none)
          entries[parent].hasFirstChild = 1;  // the entry after its parent
      } else {
        e.topLevel = 1;
        e.parentDistance = index;  // back to the first slot
      }
      if (previous != none)
        entries[previous].siblingDistance = index - previous;
      if (a->hasChildren) {
        parent = index;
        previous = none;
      } else {
        previous = index;
      }
    }
  } catch (const DwarfReadError &error) {
    if (!treeReported)
      information->addProblem(error.message + " (unit at 0x" + QString::number(offset, 16).toStdString() + ")");
  } catch (const std::bad_alloc &) {
    if (!treeReported)
      information->addProblem("out of memory reading the entries of unit at 0x" + QString::number(offset, 16).toStdString() +
                              " of .debug_info");
  }
  if (unknownCodes && !treeReported)
    information->addProblem(std::to_string(unknownCodes) + " unknown abbreviation codes in unit at 0x" +
                            QString::number(offset, 16).toStdString() + " of .debug_info");

  // The arrays never change again: they give back what they grew beyond
  // their contents before anyone points into them.
  entries.shrink_to_fit();
  attributeStore.shrink_to_fit();
  DwarfCompilationUnit *self = this;
  std::memcpy(static_cast<void *>(&entries.front()), &self, sizeof self);
  // The first entry is the root; entries after it at the top level are
  // its siblings.
  rootEntry = entries.size() > 1 ? &entries[1] : nullptr;
  std::vector<DwarfDebuggingInformationEntry *> unnamedEntries;
  for (DwarfDebuggingInformationEntry *e : allEntries()) {
    if (isIndexedTag(e->tag) && !e->findOwnAttribute(DW_AT_declaration)) {
      if (const DwarfAttribute *n = e->findOwnAttribute(DW_AT_name); n && n->text()) {
        namedEntries.push_back(e);
      } else {
        unnamedEntries.push_back(e);
      }
    }
    if (e->tag == DW_TAG_subprogram)
      subprograms.push_back(e);
    else if (e->tag == DW_TAG_variable)
      variables.push_back(e);
  }

  std::vector<std::pair<uint32_t, DwarfDebuggingInformationEntry *>> keyed;
  keyed.reserve(subprograms.size());
  for (DwarfDebuggingInformationEntry *e : subprograms)
    keyed.emplace_back(e->lowPc(), e);
  std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i)
    subprograms[i] = keyed[i].second;
  for (DwarfDebuggingInformationEntry *e : subprograms) {
    uint32_t low, high;
    // A function at 0 that the linker discarded keeps its length there.
    if (e->pcRange(low, high) && low < high && (low != 0 || !information->discardedAtZero(high, symbolName(e))))
      functionRanges.push_back({low, high, e});
  }
  keyed.clear();
  for (DwarfDebuggingInformationEntry *e : variables)
    keyed.emplace_back(e->staticAddress(), e);
  std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i)
    variables[i] = keyed[i].second;
  for (DwarfDebuggingInformationEntry *e : variables) {
    uint32_t address;
    if (e->staticAddress(address))
      variableAddresses.emplace_back(address, e);
  }

  // Names that are not the entries' own, in the order of the entries: a
  // DW_AT_specification's entry gives the name it has by then.
  std::map<const DwarfDebuggingInformationEntry *, const char *> derived;
  auto nameNow = [&](DwarfDebuggingInformationEntry *e) {
    auto it = derived.find(e);
    return it != derived.end() ? it->second : e->name();
  };
  for (DwarfDebuggingInformationEntry *e : unnamedEntries) {
    DwarfAttribute a;
    if ((e->attribute(DW_AT_MIPS_linkage_name, false, a) || e->attribute(DW_AT_linkage_name, false, a)) && a.text()) {
      const QString demangled = demangleSymbolName(a.text(), false);
      if (!demangled.isEmpty()) {
        derived[e] = storeName(demangled.toStdString());
        namedEntries.push_back(e);
      }
    } else if (DwarfDebuggingInformationEntry *s = e->specification()) {
      derived[e] = s == e ? "" : nameNow(s);
      namedEntries.push_back(e);
    }
  }
  derivedNames.assign(derived.begin(), derived.end());
  derived.clear();
  {
    std::vector<std::pair<const char *, DwarfDebuggingInformationEntry *>> byName;
    byName.reserve(namedEntries.size());
    for (DwarfDebuggingInformationEntry *e : namedEntries)
      byName.emplace_back(e->name(), e);
    std::sort(byName.begin(), byName.end(),
              [](const auto &a, const auto &b) { return std::strcmp(a.first, b.first) < 0; });
    for (size_t i = 0; i < byName.size(); ++i)
      namedEntries[i] = byName[i].second;
  }
  treeReported = true;
  subprograms.shrink_to_fit();
  functionRanges.shrink_to_fit();
  variableAddresses.shrink_to_fit();
  variables.shrink_to_fit();
  namedEntries.shrink_to_fit();
  derivedNames.shrink_to_fit();
}

const char *DwarfCompilationUnit::derivedName(const DwarfDebuggingInformationEntry *e) const
{
  auto it = std::lower_bound(derivedNames.begin(), derivedNames.end(), e,
                             [](const auto &d, const DwarfDebuggingInformationEntry *x) { return d.first < x; });
  return it != derivedNames.end() && it->first == e ? it->second : nullptr;
}

const QByteArray &DwarfCompilationUnit::filePathText(uint32_t number) const
{
  auto it = filePathTexts.find(number);
  if (it == filePathTexts.end())
    it = filePathTexts.emplace(number, filePath(number).toString().toLocal8Bit()).first;
  return it->second;
}

namespace
{
// Empties a vector and gives back its memory ("v = {}" keeps the capacity).
template <typename T> void release(std::vector<T> &v)
{
  std::vector<T>().swap(v);
}
} // namespace

void DwarfCompilationUnit::releaseTree()
{
  release(entries);
  release(attributeStore);
  release(derivedNames);
  release(subprograms);
  release(functionRanges);
  release(variableAddresses);
  release(variables);
  release(namedEntries);
  rootEntry = nullptr;
  built = false;
}

const char *DwarfCompilationUnit::storeName(const std::string &text)
{
  nameStore.push_back(text);
  return nameStore.back().c_str();
}

DwarfDebuggingInformationEntry *DwarfCompilationUnit::root()
{
  buildTree();
  return rootEntry;
}

DwarfEntryList DwarfCompilationUnit::allEntries()
{
  buildTree();
  return entries.empty() ? DwarfEntryList(nullptr, 0) : DwarfEntryList(entries.data() + 1, entries.size() - 1);
}

const std::vector<DwarfDebuggingInformationEntry *> &DwarfCompilationUnit::allSubprograms()
{
  buildTree();
  return subprograms;
}

const std::vector<DwarfDebuggingInformationEntry *> &DwarfCompilationUnit::allVariables()
{
  buildTree();
  return variables;
}

DwarfDebuggingInformationEntry *DwarfCompilationUnit::entryAtOffset(uint32_t entryOffset)
{
  buildTree();
  if (entries.empty())
    return nullptr;
  auto it = std::lower_bound(entries.begin() + 1, entries.end(), entryOffset,
                             [](const DwarfDebuggingInformationEntry &e, uint32_t o) { return e.offset < o; });
  return it != entries.end() && it->offset == entryOffset ? &*it : nullptr;
}

DwarfDebuggingInformationEntry *DwarfCompilationUnit::functionContaining(uint32_t address)
{
  buildTree();
  // The function with the greatest low pc not above the address that holds
  // it; a few before are looked at for functions that nest or overlap.
  auto it = std::upper_bound(functionRanges.begin(), functionRanges.end(), address,
                             [](uint32_t a, const CodeRange &r) { return a < r.low; });
  for (int looked = 0; it != functionRanges.begin() && looked < 16; ++looked) {
    --it;
    if (address < it->high)
      return it->entry;
  }
  return nullptr;
}

DwarfDebuggingInformationEntry *DwarfCompilationUnit::variableAtAddress(uint32_t address)
{
  buildTree();
  auto it = std::lower_bound(variableAddresses.begin(), variableAddresses.end(), address,
                             [](const auto &v, uint32_t a) { return v.first < a; });
  return it != variableAddresses.end() && it->first == address ? it->second : nullptr;
}

DwarfDebuggingInformationEntry *DwarfCompilationUnit::typeByName(const char *name)
{
  buildTree();
  auto it = std::lower_bound(namedEntries.begin(), namedEntries.end(), name,
                             [](DwarfDebuggingInformationEntry *e, const char *n) { return std::strcmp(e->name(), n) < 0; });
  for (; it != namedEntries.end() && std::strcmp((*it)->name(), name) == 0; ++it)
    if (isTypeTag((*it)->tag))
      return *it;
  return nullptr;
}

void DwarfCompilationUnit::addDirectory(const QString &text)
{
  directories.push_back(text);
}

const QString *DwarfCompilationUnit::directory(uint32_t index) const
{
  if (index < directoryBase || index - directoryBase >= directories.size())
    return nullptr;
  return &directories[index - directoryBase];
}

void DwarfCompilationUnit::addFile(uint32_t directoryIndex, uint64_t, uint64_t, const QString &name,
                                   const QString &compilationDirectory)
{
  QString dir;
  if (!QDir::isAbsolutePath(name)) {
    const QString *d = directory(directoryIndex);
    dir = d ? *d : compilationDirectory;
    // A relative include directory is relative to the compilation directory.
    if (!dir.isEmpty() && !QDir::isAbsolutePath(dir) && !compilationDirectory.isEmpty())
      dir = compilationDirectory + "/" + dir;
  }
  fileNames.emplace_back(name, dir);
}

Path DwarfCompilationUnit::filePath(uint32_t number) const
{
  if (number < fileBase || number - fileBase >= fileNames.size())
    return Path();
  const auto &f = fileNames[number - fileBase];
  return Path(f.second.isEmpty() ? f.first : f.second + "/" + f.first);
}

bool DwarfCompilationUnit::hasFile(const Path &path) const
{
  for (uint32_t i = 0; i < fileNames.size(); ++i)
    if (filePath(fileBase + i) == path)
      return true;
  return false;
}

QStringList DwarfCompilationUnit::sourceFiles() const
{
  QStringList list;
  for (uint32_t i = 0; i < fileNames.size(); ++i) {
    const QString p = filePath(fileBase + i).toString();
    if (!list.contains(p))
      list.append(p);
  }
  return list;
}
