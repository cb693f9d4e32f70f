#pragma once

#include "DwarfAttribute.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class DwarfCompilationUnit;
class DwarfInformation;

// Declaration details that the symbol information asks of an entry.
struct DwarfDeclarationDetails
{
  std::string type;
  std::string file;
  int line = -1;
};

// One debugging information entry (DIE) of a unit's tree.
class DwarfDebuggingInformationEntry
{
public:
  DwarfDebuggingInformationEntry(uint32_t tag, DwarfCompilationUnit *unit, bool bigEndian);
  DwarfDebuggingInformationEntry(const DwarfDebuggingInformationEntry &other);
  virtual ~DwarfDebuggingInformationEntry();

  bool ownAttribute(uint32_t code, DwarfAttribute &out) const;
  const DwarfAttribute *findOwnAttribute(uint32_t code) const;
  // Own attribute, else through DW_AT_specification or DW_AT_abstract_origin,
  // else (searchParents) the same on the parents.  Reference chains are cut
  // after a fixed number of steps, so cycles end.
  bool attribute(uint32_t code, bool searchParents, DwarfAttribute &out) const;
  DwarfDebuggingInformationEntry *specification() const;
  DwarfDebuggingInformationEntry *abstractOrigin() const;
  const char *name();
  uint32_t lowPc() const;
  uint32_t highPc() const;
  // The entry's [low, high) when it has DW_AT_low_pc (0 is an address like
  // any other); false without one.
  bool pcRange(uint32_t &low, uint32_t &high) const;
  // low <= address < high: an entry without a low pc or with an empty
  // range contains no address.
  bool containsAddress(uint32_t address) const;
  // The address of a DW_OP_addr or DW_OP_addrx location; 0 without one.
  uint32_t staticAddress() const;
  // The same, false for an entry without such a location (0 is an address).
  bool staticAddress(uint32_t &address) const;
  DwarfDebuggingInformationEntry *enclosingStructure() const;
  void declarationDetails(DwarfDeclarationDetails &details) const;
  DwarfDebuggingInformationEntry *stripQualifier(const DwarfInformation &information);

  void dump(FILE *stream, int depth) const;

  uint32_t tag;
  uint32_t offset = 0;
  DwarfDebuggingInformationEntry *nextSibling = nullptr;
  DwarfDebuggingInformationEntry *firstChild = nullptr;
  DwarfDebuggingInformationEntry *parent = nullptr;
  DwarfCompilationUnit *unit;
  uint32_t bigEndian;
  std::vector<DwarfAttribute> attributes;
  const char *cachedName = nullptr;

private:
  DwarfDebuggingInformationEntry *referenced(uint32_t code) const;
};

// Appends every entry of the subtree at root (root first, then depth first)
// whose tag equals tag.
void collectEntriesWithTag(DwarfDebuggingInformationEntry *root, uint32_t tag,
                           std::vector<DwarfDebuggingInformationEntry *> &list);
// Prints an entry at depth, then its children at depth + 1.
void dumpEntryTree(FILE *stream, const DwarfDebuggingInformationEntry *entry, int depth);
