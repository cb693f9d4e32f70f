#pragma once

#include "DwarfAttribute.h"
#include "DwarfDebuggingInformationEntry.h"
#include "Path.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DwarfAbbreviation;
class DwarfAbbreviationTable;
class DwarfInformation;

// One compilation unit of ".debug_info": its header, its abbreviation table
// (read at construction), its line-program file table and, built on first
// use, its tree of entries with the indexes over it.
class DwarfCompilationUnit
{
public:
  DwarfCompilationUnit(bool bigEndian, DwarfInformation *information, uint32_t offset);
  ~DwarfCompilationUnit();

  DwarfCompilationUnit(const DwarfCompilationUnit &) = delete;
  DwarfCompilationUnit &operator=(const DwarfCompilationUnit &) = delete;

  // False when the header could not be read; such a unit has no entries.
  bool isValid() const { return valid; }
  DwarfDebuggingInformationEntry *unitEntry() const { return firstEntry; }
  const DwarfAbbreviation *abbreviation(uint32_t code) const;

  DwarfDebuggingInformationEntry *root();
  DwarfDebuggingInformationEntry *entryAtOffset(uint32_t offset);
  DwarfDebuggingInformationEntry *functionContaining(uint32_t address);
  DwarfDebuggingInformationEntry *variableAtAddress(uint32_t address);
  DwarfDebuggingInformationEntry *typeByName(const char *name);
  DwarfEntryList allEntries();
  const std::vector<DwarfDebuggingInformationEntry *> &allSubprograms();
  const std::vector<DwarfDebuggingInformationEntry *> &allVariables();

  // Line-program tables.  Numbers are those the unit's DW_AT_decl_file and
  // line program use: from 1 up to DWARF 4, from 0 in DWARF 5.
  void addDirectory(const QString &text);
  const QString *directory(uint32_t index) const;
  void addFile(uint32_t directoryIndex, uint64_t modificationTime, uint64_t length, const QString &name,
               const QString &compilationDirectory);
  // directory + "/" + name (or the name alone) as a Path; empty for a
  // number outside the table.
  Path filePath(uint32_t number) const;
  // filePath as the dumps print it, made once per number.
  const QByteArray &filePathText(uint32_t number) const;
  bool hasFile(const Path &path) const;
  QStringList sourceFiles() const;
  uint32_t firstFileNumber() const { return fileBase; }
  uint32_t fileCount() const { return uint32_t(fileNames.size()); }
  void setFileNumbering(uint32_t firstFile, uint32_t firstDirectory) { fileBase = firstFile; directoryBase = firstDirectory; }

  void dumpEntries(FILE *stream);

  // For the loader only, before anyone has seen the unit's entries: frees
  // the tree that the load needed for the external names, so that it is
  // built again on first use and the trees of units nobody looks at take no
  // memory.  Stored names stay, because the names table points at them.
  void releaseTree();

  // Text kept alive as long as the unit; returns its characters.
  const char *storeName(const std::string &text);

  uint32_t offset;
  uint16_t version = 0;
  uint8_t unitType = 1;
  uint8_t addressSize = 4;
  const unsigned char *start = nullptr;
  const unsigned char *end = nullptr;
  const unsigned char *cursor = nullptr;
  DwarfInformation *information;
  bool bigEndian;
  // DWARF 5 bases of the unit's indexed forms.
  uint32_t strOffsetsBase = 8;
  uint32_t addrBase = 8;
  uint32_t rnglistsBase = 0;
  uint32_t loclistsBase = 0;

  std::vector<std::pair<QString, QString>> fileNames;  // name, directory (empty: none)
  std::vector<QString> directories;

  // The attributes of the tree's entries, each entry's in one run.
  std::vector<DwarfAttribute> attributeStore;
  // The name an entry is indexed by where it is not the entry's own: a
  // demangled linkage name or that of its DW_AT_specification; null for the
  // others.
  const char *derivedName(const DwarfDebuggingInformationEntry *e) const;

private:
  void readAbbreviations(uint32_t abbrevOffset);
  void buildTree();
  // Appends the attributes of an entry of abbreviation a at position to
  // list, and moves position past them.
  void readAttributes(const unsigned char *&position, const DwarfAbbreviation &a, std::vector<DwarfAttribute> &list);
  DwarfStandaloneEntry *readUnitEntry(const unsigned char *&position, uint32_t code);
  void readUnitBases();

  // The dumps' texts of filePath, by number.
  mutable std::map<uint32_t, QByteArray> filePathTexts;
  bool valid = false;
  bool built = false;
  // Problems of the tree are reported by its first building only.
  bool treeReported = false;
  DwarfDebuggingInformationEntry *rootEntry = nullptr;
  DwarfStandaloneEntry *firstEntry = nullptr;
  // The tree's entries in the order of their offsets, after a first slot
  // that holds this unit for them.
  std::vector<DwarfDebuggingInformationEntry> entries;
  // derivedName's names, by entry.
  std::vector<std::pair<const DwarfDebuggingInformationEntry *, const char *>> derivedNames;
  std::shared_ptr<const DwarfAbbreviationTable> abbreviations;
  std::vector<DwarfDebuggingInformationEntry *> subprograms;
  struct CodeRange
  {
    uint32_t low;
    uint32_t high;
    DwarfDebuggingInformationEntry *entry;
  };
  // The subprograms with code, by low pc.
  std::vector<CodeRange> functionRanges;
  // The variables with a static address, by address.
  std::vector<std::pair<uint32_t, DwarfDebuggingInformationEntry *>> variableAddresses;
  std::vector<DwarfDebuggingInformationEntry *> variables;
  std::vector<DwarfDebuggingInformationEntry *> namedEntries;
  std::deque<std::string> nameStore;
  uint32_t fileBase = 1;
  uint32_t directoryBase = 1;
};
