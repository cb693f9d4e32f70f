#pragma once

#include "CallFrameInformation.h"
#include "DwarfAddressTable.h"
#include "DwarfLocationListTable.h"
#include "DwarfMacroTable.h"
#include "DwarfNamesTable.h"
#include "SourceAddressMap.h"
#include "Path.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DwarfAbbreviationTable;
class DwarfCompilationUnit;
class DwarfDebuggingInformationEntry;
class ElfFile;

// The DWARF debugging information of one ELF file, read in place from the
// file's image.  Loading never throws: what cannot be read is left out and
// noted in problems().
class DwarfInformation
{
public:
  explicit DwarfInformation(bool bigEndian);
  ~DwarfInformation();

  DwarfInformation(const DwarfInformation &) = delete;
  DwarfInformation &operator=(const DwarfInformation &) = delete;

  // An object file's debugging information is read with its relocations
  // applied: with every section at 0 (addresses are offsets into their
  // sections), or with placeObjectSections at the addresses
  // ElfObjectPlacement::sectionAddresses gives, its code sections apart.
  DwarfInformation *load(ElfFile &file, int32_t addressOffset = 0, bool dwarfOption1 = false, bool dwarfOption2 = false,
                         bool placeObjectSections = false);

  DwarfCompilationUnit *unitAtOffset(uint32_t offset) const;
  DwarfCompilationUnit *unitContaining(uint32_t offset) const;
  DwarfDebuggingInformationEntry *functionAt(uint32_t address) const;
  DwarfDebuggingInformationEntry *variableAt(uint32_t address) const;
  DwarfDebuggingInformationEntry *typeByName(const char *name) const;
  const char *stringAt(uint32_t offset) const;
  const char *lineStringAt(uint32_t offset) const;
  std::optional<std::string> macroValueAt(const char *name, const Path &sourceFile) const;

  const std::vector<DwarfCompilationUnit *> &compilationUnits() const { return units; }
  // Messages naming the file and the place of everything that could not be read.
  const std::vector<std::string> &problems() const { return problemList; }
  void addProblem(const std::string &text);
  // The abbreviation table at an offset of ".debug_abbrev", read on first
  // use and shared by the units that name it.
  std::shared_ptr<const DwarfAbbreviationTable> abbreviationTable(uint32_t offset);
  const Path &filePath() const { return path; }

  // With releaseTrees, each unit's entry tree is freed once printed (a
  // dump of a large program then holds one unit's tree at a time); entries
  // of the units must not be held across such a dump.
  void dump(FILE *stream, bool releaseTrees = false);

  SourceAddressMap sourceMap;
  int32_t addressOffset = 0;
  const unsigned char *stringData = nullptr;
  uint32_t stringSize = 0;
  const unsigned char *abbrevData = nullptr;
  uint32_t abbrevSize = 0;
  const unsigned char *infoData = nullptr;
  uint32_t infoSize = 0;
  const unsigned char *lineData = nullptr;
  uint32_t lineSize = 0;
  const unsigned char *lineStringData = nullptr;
  uint32_t lineStringSize = 0;
  const unsigned char *strOffsetsData = nullptr;
  uint32_t strOffsetsSize = 0;
  const unsigned char *addrData = nullptr;
  uint32_t addrSize = 0;
  const unsigned char *rangeData = nullptr;
  uint32_t rangeSize = 0;
  const unsigned char *rnglistsData = nullptr;
  uint32_t rnglistsSize = 0;
  std::vector<DwarfCompilationUnit *> units;
  CallFrameInformation frames;
  DwarfLocationListTable locationLists;
  DwarfNamesTable publicNames;
  DwarfNamesTable publicTypes;
  DwarfAddressTable addressTable;
  DwarfMacroTable macros;
  bool bigEndian;
  bool hasPublicNamesSection = false;
  bool addressTableFromSection = false;
  // Something of the file is placed at address 0 (or the file is not linked
  // yet): line sequences, address ranges and frame entries at 0 describe it.
  // Otherwise they are what the linker left of discarded code.
  bool zeroAddressInUse = false;

  // What the sections and symbols place at address 0.  The linker resolves
  // every address of a discarded section (--gc-sections, a COMDAT copy) to
  // 0 and keeps its length, so in a file with code at 0 the debugging
  // information may claim [0, length) for code that is not there.
  struct ZeroPlacement
  {
    bool placed = false;               // known from a loaded file
    bool relocatable = false;          // an object file: everything is at 0
    uint32_t executableSize = 0;       // size of the executable section at 0, 0 without one
    bool dataObject = false;           // a data object symbol covers 0
    std::vector<std::string> names;    // the function symbols at 0
    std::vector<std::string> dataNames; // the data object symbols at 0
    uint32_t firstOtherCode = 0xFFFFFFFFu; // the lowest address above 0 that a unit's range starts at
  };
  ZeroPlacement zero;
  // Of an object file: the debugging sections with their relocations
  // applied, which the section pointers above then point into.
  std::vector<std::vector<unsigned char>> relocatedSections;
  // Whether code claimed at [0, length), by the function of that name when
  // given, is what the linker left of discarded code: nothing at 0 is
  // executable, the claim runs past the section at 0 or over a range of a
  // unit placed above 0 (real ranges never overlap), a data object lies at
  // 0, or the function symbols at 0 have another name.
  bool discardedAtZero(uint32_t length, const char *name = nullptr) const;
  // Whether a variable of that name placed at 0 is there (an object file, or
  // a data object symbol of the name at 0, such as a vector table), not
  // what the linker left of a discarded one.
  bool variableAtZero(const char *name) const;
  // The rows of a line sequence placed at 0, held until every unit's
  // ranges are known; the address table's own ranges at 0 are checked then.
  struct ZeroSequence
  {
    uint32_t length;
    std::vector<std::pair<SourceAddressMap::File *, int32_t>> rows; // file and line
    std::vector<uint32_t> addresses;
    std::vector<bool> statements;  // the row's is_stmt
    uint32_t unitOffset;
    // The rows are checked against the unit's ranges of the address table.
    bool checkUnit;
  };
  std::deque<ZeroSequence> zeroSequences;
  bool holdZeroSequences = false;

private:
  void placeZero(ElfFile &file);
  void settleZero();
  void loadSections(ElfFile &file, bool dwarfOption1, bool dwarfOption2, bool placeObjectSections);
  void loadUnits();
  // The unit whose address ranges hold the unit-relative address a.
  DwarfCompilationUnit *unitForAddress(uint32_t a) const;
  std::vector<std::string> problemList;
  std::map<uint32_t, std::shared_ptr<const DwarfAbbreviationTable>> abbreviationTables;
  Path path;
};
