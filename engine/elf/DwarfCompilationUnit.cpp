#include "DwarfCompilationUnit.h"

#include "DwarfAbbreviation.h"
#include "DwarfAbbreviationTable.h"
#include "DwarfConstants.h"
#include "DwarfCursor.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfDebuggingInformationSubprogram.h"
#include "DwarfDebuggingInformationVariable.h"
#include "Encodings.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"
#include "ElfFile.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <new>
#include <cstring>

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
  for (DwarfDebuggingInformationEntry *e : entries)
    delete e;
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

DwarfDebuggingInformationEntry *DwarfCompilationUnit::readEntry(const unsigned char *&position, uint32_t code)
{
  const DwarfAbbreviation *a = abbreviation(code);
  if (!a)
    return nullptr;
  DwarfDebuggingInformationEntry *e;
  if (a->tag == DW_TAG_subprogram)
    e = new DwarfDebuggingInformationSubprogram(a->tag, this, bigEndian);
  else if (a->tag == DW_TAG_variable)
    e = new DwarfDebuggingInformationVariable(a->tag, this, bigEndian);
  else
    e = new DwarfDebuggingInformationEntry(a->tag, this, bigEndian);
  e->attributes.reserve(a->specifications.size());
  DwarfCursor c(information->infoData, position, end, bigEndian, ".debug_info");
  try {
    for (const DwarfAttributeSpecification &s : a->specifications)
      e->attributes.push_back(readAttributeValue(*this, s.attribute, s.form, s.implicitConst, c));
  } catch (...) {
    delete e;
    throw;
  }
  position = c.p;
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
  firstEntry = readEntry(p, code);
  firstEntry->offset = uint32_t(cursor - start);
  bool rebase = false;
  for (const DwarfAttribute &attr : firstEntry->attributes) {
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
    firstEntry = readEntry(p, code);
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
  DwarfDebuggingInformationEntry *parent = nullptr;
  DwarfDebuggingInformationEntry *previous = nullptr;
  const unsigned char *position = cursor;
  const uint64_t attributeBudget = 4 * uint64_t(end - start) + 1024;
  uint64_t storedAttributes = 0;
  try {
    while (position < end) {
      const unsigned char *p = position;
      DwarfCursor c(information->infoData, position, end, bigEndian, ".debug_info");
      const uint32_t code = c.uleb();
      position = c.p;
      if (code == 0) {
        if (!parent)
          break;
        previous = parent;
        parent = parent->parent;
        continue;
      }
      // Attributes of no bytes (DW_FORM_flag_present, DW_FORM_implicit_const)
      // still take a record each: the tree may hold a few per byte of the
      // unit, which no compiler comes near, and a forged abbreviation with
      // thousands of them cannot make a small unit take gigabytes.
      if (const DwarfAbbreviation *a = abbreviation(code)) {
        storedAttributes += a->specifications.size();
        if (storedAttributes > attributeBudget)
          c.fail("entries hold more attributes than the unit has bytes");
      }
      DwarfDebuggingInformationEntry *e = readEntry(position, code);
      if (!e) {
        if (unknownCodes++ < maxAbbreviationMessages && !treeReported) {
          printf("what is happening couldn't find abbrev 0x%x offset 0x%x, %p, %p\n", code, unsigned(p - start),
                 static_cast<const void *>(position), static_cast<const void *>(end));
          const unsigned char *from = std::max(position - 10, information->infoData);
          const unsigned char *sectionEnd = information->infoData + information->infoSize;
          dumpBytes(int(std::min<ptrdiff_t>(16, sectionEnd - from)), from);
        }
        continue;
      }
      e->offset = uint32_t(p - start);
      if (isIndexedTag(e->tag) && !e->findOwnAttribute(DW_AT_declaration)) {
        if (const DwarfAttribute *n = e->findOwnAttribute(DW_AT_name); n && n->text()) {
          e->cachedName = n->text();
          namedEntries.push_back(e);
        } else {
          unnamedEntries.push_back(e);
        }
      }
      if (e->tag == DW_TAG_subprogram)
        subprograms.push_back(e);
      else if (e->tag == DW_TAG_variable)
        variables.push_back(e);
      e->parent = parent;
      entries.push_back(e);
      if (previous)
        previous->nextSibling = e;
      else if (parent)
        parent->firstChild = e;
      else
        rootEntry = e;
      if (abbreviation(code)->hasChildren) {
        parent = e;
        previous = nullptr;
      } else {
        previous = e;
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

  auto byOffset = [](const DwarfDebuggingInformationEntry *a, const DwarfDebuggingInformationEntry *b) {
    return a->offset < b->offset;
  };
  if (!std::is_sorted(entries.begin(), entries.end(), byOffset))
    std::sort(entries.begin(), entries.end(), byOffset);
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

  for (DwarfDebuggingInformationEntry *e : unnamedEntries) {
    DwarfAttribute a;
    if ((e->attribute(DW_AT_MIPS_linkage_name, false, a) || e->attribute(DW_AT_linkage_name, false, a)) && a.text()) {
      const QString demangled = demangleSymbolName(a.text(), false);
      if (!demangled.isEmpty()) {
        e->cachedName = storeName(demangled.toStdString());
        namedEntries.push_back(e);
      }
    } else if (DwarfDebuggingInformationEntry *s = e->specification()) {
      e->cachedName = s == e ? "" : s->name();
      namedEntries.push_back(e);
    }
  }
  std::sort(namedEntries.begin(), namedEntries.end(),
            [](DwarfDebuggingInformationEntry *a, DwarfDebuggingInformationEntry *b) {
              return std::strcmp(a->name(), b->name()) < 0;
            });
  treeReported = true;
  // The tree never changes again: give back what the vectors grew beyond
  // their contents.
  entries.shrink_to_fit();
  subprograms.shrink_to_fit();
  functionRanges.shrink_to_fit();
  variableAddresses.shrink_to_fit();
  variables.shrink_to_fit();
  namedEntries.shrink_to_fit();
  unnamedEntries.shrink_to_fit();
}

const QByteArray &DwarfCompilationUnit::filePathText(uint32_t number) const
{
  auto it = filePathTexts.find(number);
  if (it == filePathTexts.end())
    it = filePathTexts.emplace(number, filePath(number).toString().toLocal8Bit()).first;
  return it->second;
}

void DwarfCompilationUnit::releaseTree()
{
  for (DwarfDebuggingInformationEntry *e : entries)
    delete e;
  entries = {};
  subprograms = {};
  functionRanges = {};
  variableAddresses = {};
  variables = {};
  namedEntries = {};
  unnamedEntries = {};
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

const std::vector<DwarfDebuggingInformationEntry *> &DwarfCompilationUnit::allEntries()
{
  buildTree();
  return entries;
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
  auto it = std::lower_bound(entries.begin(), entries.end(), entryOffset,
                             [](const DwarfDebuggingInformationEntry *e, uint32_t o) { return e->offset < o; });
  return it != entries.end() && (*it)->offset == entryOffset ? *it : nullptr;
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
