#pragma once

#include "DwarfAttribute.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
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

// The attributes of one entry: a run of its unit's attribute store, or the
// entry's own list.
class DwarfAttributeRange
{
public:
  DwarfAttributeRange(DwarfAttribute *first, size_t count) : first(first), count(count) {}
  DwarfAttribute *begin() const { return first; }
  DwarfAttribute *end() const { return first + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  DwarfAttribute &operator[](size_t i) const { return first[i]; }

private:
  DwarfAttribute *first;
  size_t count;
};

// One debugging information entry (DIE) of a unit's tree.
//
// A unit keeps its tree in one array of these, in the order of their
// offsets, and their attributes in one store: an entry holds its links as
// distances within the array and its attributes as a run of the store, so
// that it takes 20 bytes beside 16 per attribute.  The array's first slot
// holds the unit, which every entry reaches through its top-level entry.
// Entries made outside a tree (a unit's entry read before its tree, the
// evaluator's own types) are standalone: a DwarfStandaloneEntry keeps its
// unit, links and attributes itself.
class DwarfDebuggingInformationEntry
{
public:
  DwarfDebuggingInformationEntry(uint32_t tag, bool bigEndian);

  DwarfCompilationUnit *unit() const;
  DwarfDebuggingInformationEntry *parent() const;
  DwarfDebuggingInformationEntry *firstChild() const;
  DwarfDebuggingInformationEntry *nextSibling() const;
  DwarfAttributeRange attributes() const;

  // Links and attributes of a standalone entry; a tree entry's are read
  // from the file and never change.
  void setParent(DwarfDebuggingInformationEntry *e);
  void setFirstChild(DwarfDebuggingInformationEntry *e);
  void setNextSibling(DwarfDebuggingInformationEntry *e);
  void addAttribute(const DwarfAttribute &a);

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

  uint32_t offset = 0;
  uint16_t tag;
  // The largest number of attributes an entry may have.
  static constexpr uint32_t maxAttributes = 0xfff;
  uint16_t attributeCount : 12;
  uint16_t bigEndian : 1;
  uint16_t standalone : 1;
  // The first child is the next entry of the array.
  uint16_t hasFirstChild : 1;
  // A top-level entry of its unit's tree: it has no parent, and its parent
  // distance leads to the array's first slot.
  uint16_t topLevel : 1;

private:
  friend class DwarfCompilationUnit;

  // Entries back to the parent and on to the next sibling; 0: none.
  uint32_t parentDistance = 0;
  uint32_t siblingDistance = 0;
  // The first attribute in the unit's store.
  uint32_t firstAttribute = 0;

  DwarfDebuggingInformationEntry *referenced(uint32_t code) const;
};

static_assert(sizeof(DwarfDebuggingInformationEntry) == 20, "DwarfDebuggingInformationEntry grew past 20 bytes");
static_assert(std::is_trivially_copyable_v<DwarfDebuggingInformationEntry>, "the unit slot is copied as bytes");

// An entry outside a unit's tree, with its own links and attributes.
class DwarfStandaloneEntry : public DwarfDebuggingInformationEntry
{
public:
  DwarfStandaloneEntry(uint32_t tag, DwarfCompilationUnit *unit, bool bigEndian);

  DwarfCompilationUnit *unitLink;
  DwarfDebuggingInformationEntry *parentLink = nullptr;
  DwarfDebuggingInformationEntry *firstChildLink = nullptr;
  DwarfDebuggingInformationEntry *nextSiblingLink = nullptr;
  std::vector<DwarfAttribute> ownAttributes;
  const char *cachedName = nullptr;
};

inline DwarfCompilationUnit *DwarfDebuggingInformationEntry::unit() const
{
  if (standalone)
    return static_cast<const DwarfStandaloneEntry *>(this)->unitLink;
  // Every parent distance is at least 1, so the walk ends.
  const DwarfDebuggingInformationEntry *e = this;
  while (!e->topLevel)
    e -= e->parentDistance;
  DwarfCompilationUnit *u;
  std::memcpy(&u, e - e->parentDistance, sizeof u);
  return u;
}

inline DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::parent() const
{
  if (standalone)
    return static_cast<const DwarfStandaloneEntry *>(this)->parentLink;
  return topLevel ? nullptr : const_cast<DwarfDebuggingInformationEntry *>(this) - parentDistance;
}

inline DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::firstChild() const
{
  if (standalone)
    return static_cast<const DwarfStandaloneEntry *>(this)->firstChildLink;
  return hasFirstChild ? const_cast<DwarfDebuggingInformationEntry *>(this) + 1 : nullptr;
}

inline DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::nextSibling() const
{
  if (standalone)
    return static_cast<const DwarfStandaloneEntry *>(this)->nextSiblingLink;
  return siblingDistance ? const_cast<DwarfDebuggingInformationEntry *>(this) + siblingDistance : nullptr;
}

// The entries of a unit's array, as pointers.
class DwarfEntryList
{
public:
  class iterator
  {
  public:
    explicit iterator(DwarfDebuggingInformationEntry *p) : p(p) {}
    DwarfDebuggingInformationEntry *operator*() const { return p; }
    iterator &operator++()
    {
      ++p;
      return *this;
    }
    bool operator==(const iterator &o) const { return p == o.p; }
    bool operator!=(const iterator &o) const { return p != o.p; }

  private:
    DwarfDebuggingInformationEntry *p;
  };

  DwarfEntryList(DwarfDebuggingInformationEntry *first, size_t count) : first(first), count(count) {}
  iterator begin() const { return iterator(first); }
  iterator end() const { return iterator(first + count); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  DwarfDebuggingInformationEntry *operator[](size_t i) const { return first + i; }

private:
  DwarfDebuggingInformationEntry *first;
  size_t count;
};

// Appends every entry of the subtree at root (root first, then depth first)
// whose tag equals tag.
void collectEntriesWithTag(DwarfDebuggingInformationEntry *root, uint32_t tag,
                           std::vector<DwarfDebuggingInformationEntry *> &list);
// Prints an entry at depth, then its children at depth + 1.
void dumpEntryTree(FILE *stream, const DwarfDebuggingInformationEntry *entry, int depth);
