#include "DwarfDebuggingInformationEntry.h"

#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfCursor.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"
#include "ElfFile.h"

using namespace Dwarf;

namespace
{
// Steps through DW_AT_specification / DW_AT_abstract_origin references that
// one lookup may take; a forged file can make these references circular.
constexpr int referenceBudget = 32;

bool isAddressForm(uint32_t form)
{
  return form == DW_FORM_addr || form == DW_FORM_addrx || (form >= DW_FORM_addrx1 && form <= DW_FORM_addrx4) ||
         form == DW_FORM_GNU_addr_index;
}

bool lookUp(const DwarfDebuggingInformationEntry *e, uint32_t code, bool searchParents, DwarfAttribute &out,
            int &budget)
{
  for (const DwarfDebuggingInformationEntry *current = e; current; current = current->parent()) {
    if (const DwarfAttribute *own = current->findOwnAttribute(code)) {
      out = *own;
      return true;
    }
    if (budget-- <= 0)
      return false;
    const DwarfDebuggingInformationEntry *s = current->specification();
    if (!s)
      s = current->abstractOrigin();
    if (s && s != current && lookUp(s, code, searchParents, out, budget))
      return true;
    if (!searchParents)
      return false;
  }
  return false;
}

DwarfDebuggingInformationEntry *enclosing(const DwarfDebuggingInformationEntry *e, int &budget)
{
  if (!e || budget-- <= 0)
    return nullptr;
  if (DwarfDebuggingInformationEntry *p = e->parent(); p && p->tag == DW_TAG_structure_type)
    return p;
  if (DwarfDebuggingInformationEntry *s = e->specification())
    if (DwarfDebuggingInformationEntry *found = enclosing(s, budget))
      return found;
  return enclosing(e->abstractOrigin(), budget);
}
}

DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry(uint32_t tag, bool big)
  : tag(uint16_t(tag)), attributeCount(0), bigEndian(big), standalone(0), hasFirstChild(0), topLevel(0)
{
}

DwarfStandaloneEntry::DwarfStandaloneEntry(uint32_t tag, DwarfCompilationUnit *unit, bool big)
  : DwarfDebuggingInformationEntry(tag, big), unitLink(unit)
{
  standalone = 1;
}

DwarfAttributeRange DwarfDebuggingInformationEntry::attributes() const
{
  if (standalone) {
    auto &own = const_cast<DwarfStandaloneEntry *>(static_cast<const DwarfStandaloneEntry *>(this))->ownAttributes;
    return DwarfAttributeRange(own.data(), own.size());
  }
  return DwarfAttributeRange(unit()->attributeStore.data() + firstAttribute, attributeCount);
}

void DwarfDebuggingInformationEntry::setParent(DwarfDebuggingInformationEntry *e)
{
  if (standalone)
    static_cast<DwarfStandaloneEntry *>(this)->parentLink = e;
}

void DwarfDebuggingInformationEntry::setFirstChild(DwarfDebuggingInformationEntry *e)
{
  if (standalone)
    static_cast<DwarfStandaloneEntry *>(this)->firstChildLink = e;
}

void DwarfDebuggingInformationEntry::setNextSibling(DwarfDebuggingInformationEntry *e)
{
  if (standalone)
    static_cast<DwarfStandaloneEntry *>(this)->nextSiblingLink = e;
}

void DwarfDebuggingInformationEntry::addAttribute(const DwarfAttribute &a)
{
  if (standalone)
    static_cast<DwarfStandaloneEntry *>(this)->ownAttributes.push_back(a);
}

const DwarfAttribute *DwarfDebuggingInformationEntry::findOwnAttribute(uint32_t code) const
{
  for (const DwarfAttribute &a : attributes())
    if (uint32_t(a.attribute) == code)
      return &a;
  return nullptr;
}

bool DwarfDebuggingInformationEntry::ownAttribute(uint32_t code, DwarfAttribute &out) const
{
  if (const DwarfAttribute *a = findOwnAttribute(code)) {
    out = *a;
    return true;
  }
  return false;
}

bool DwarfDebuggingInformationEntry::attribute(uint32_t code, bool searchParents, DwarfAttribute &out) const
{
  int budget = referenceBudget;
  return lookUp(this, code, searchParents, out, budget);
}

DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::referenced(uint32_t code) const
{
  const DwarfAttribute *a = findOwnAttribute(code);
  DwarfCompilationUnit *u = a ? unit() : nullptr;
  return u ? a->referencedEntry(*u->information) : nullptr;
}

DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::specification() const
{
  return referenced(DW_AT_specification);
}

DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::abstractOrigin() const
{
  return referenced(DW_AT_abstract_origin);
}

const char *DwarfDebuggingInformationEntry::name()
{
  if (standalone) {
    const char *&cached = static_cast<DwarfStandaloneEntry *>(this)->cachedName;
    if (!cached) {
      DwarfAttribute a;
      cached = attribute(DW_AT_name, false, a) && a.text() ? a.text() : "";
    }
    return cached;
  }
  if (const char *derived = unit()->derivedName(this))
    return derived;
  if (const DwarfAttribute *own = findOwnAttribute(DW_AT_name); own && own->text())
    return own->text();
  DwarfAttribute a;
  return attribute(DW_AT_name, false, a) && a.text() ? a.text() : "";
}

uint32_t DwarfDebuggingInformationEntry::lowPc() const
{
  DwarfAttribute a;
  return attribute(DW_AT_low_pc, false, a) ? a.unsignedValue() : 0;
}

uint32_t DwarfDebuggingInformationEntry::highPc() const
{
  DwarfAttribute a;
  if (!attribute(DW_AT_high_pc, false, a))
    return 0;
  if (isAddressForm(a.form))
    return a.unsignedValue();
  return lowPc() + a.unsignedValue();
}

bool DwarfDebuggingInformationEntry::pcRange(uint32_t &low, uint32_t &high) const
{
  DwarfAttribute a;
  if (!attribute(DW_AT_low_pc, false, a))
    return false;
  low = a.unsignedValue();
  high = low;
  if (attribute(DW_AT_high_pc, false, a))
    high = isAddressForm(a.form) ? a.unsignedValue() : low + a.unsignedValue();
  return true;
}

bool DwarfDebuggingInformationEntry::containsAddress(uint32_t address) const
{
  uint32_t low, high;
  return pcRange(low, high) && low <= address && address < high;
}

uint32_t DwarfDebuggingInformationEntry::staticAddress() const
{
  uint32_t address = 0;
  return staticAddress(address) ? address : 0;
}

bool DwarfDebuggingInformationEntry::staticAddress(uint32_t &address) const
{
  const DwarfAttribute *a = findOwnAttribute(DW_AT_location);
  if (!a || a->kind != DwarfAttribute::Block || !a->data)
    return false;
  const unsigned char *b = a->bytes();
  if (a->value == 5 && b[0] == DW_OP_addr) {
    address = bigEndian ? (uint32_t(b[1]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 8 | b[4])
                        : (uint32_t(b[4]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[2]) << 8 | b[1]);
    return true;
  }
  if (a->value >= 2 && b[0] == 0xa1 && unit()) {  // DW_OP_addrx
    const unsigned char *p = b + 1;
    const uint32_t index = ElfFile::readULEB128(p, b + a->value);
    if (p == b + a->value) {
      address = indexedAddress(*unit(), index);
      return true;
    }
  }
  return false;
}

DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::enclosingStructure() const
{
  int budget = referenceBudget;
  return enclosing(this, budget);
}

void DwarfDebuggingInformationEntry::declarationDetails(DwarfDeclarationDetails &details) const
{
  DwarfAttribute a;
  if (attribute(DW_AT_type, false, a) && unit())
    if (DwarfDebuggingInformationEntry *type = a.referencedEntry(*unit()->information)) {
      DwarfAttribute n;
      if (type->attribute(DW_AT_name, false, n) && n.text())
        details.type = n.text();
    }
  if (attribute(DW_AT_decl_file, false, a) && unit())
    details.file = unit()->filePath(a.unsignedValue()).toString().toStdString();
  if (attribute(DW_AT_decl_line, false, a))
    details.line = a.value;
}

DwarfDebuggingInformationEntry *DwarfDebuggingInformationEntry::stripQualifier(const DwarfInformation &information)
{
  if (tag == DW_TAG_typedef || tag == DW_TAG_const_type || tag == DW_TAG_volatile_type) {
    DwarfAttribute a;
    if (ownAttribute(DW_AT_type, a))
      if (DwarfDebuggingInformationEntry *e = a.referencedEntry(information))
        return e;
  }
  return this;
}

DwarfDebuggingInformationEntry *DwarfAttribute::referencedEntry(const DwarfInformation &information) const
{
  if (kind != Reference)
    return nullptr;
  switch (form) {
  case DW_FORM_ref_addr: {
    DwarfCompilationUnit *u = information.unitContaining(uint32_t(value));
    return u ? u->entryAtOffset(uint32_t(value) - u->offset) : nullptr;
  }
  case DW_FORM_ref1:
  case DW_FORM_ref2:
  case DW_FORM_ref4:
  case DW_FORM_ref_udata: {
    auto *u = static_cast<DwarfCompilationUnit *>(const_cast<void *>(data));
    return u ? u->entryAtOffset(uint32_t(value)) : nullptr;
  }
  default:
    return nullptr;
  }
}

void collectEntriesWithTag(DwarfDebuggingInformationEntry *root, uint32_t tag,
                           std::vector<DwarfDebuggingInformationEntry *> &list)
{
  if (!root)
    return;
  if (root->tag == tag)
    list.push_back(root);
  // Depth first without recursion: the tree of a forged file may be deep.
  DwarfDebuggingInformationEntry *e = root->firstChild();
  while (e) {
    if (e->tag == tag)
      list.push_back(e);
    if (DwarfDebuggingInformationEntry *child = e->firstChild()) {
      e = child;
      continue;
    }
    while (e && e != root && !e->nextSibling())
      e = e->parent();
    if (!e || e == root)
      break;
    e = e->nextSibling();
  }
}
