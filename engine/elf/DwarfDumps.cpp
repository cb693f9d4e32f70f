// Text dumps of the DWARF information.

#include "DwarfAbbreviation.h"
#include "DwarfAttribute.h"
#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfCursor.h"
#include "DwarfDebuggingInformationEntry.h"
#include "Encodings.h"
#include "DwarfInformation.h"
#include "DwarfLocationListTable.h"
#include "DwarfMacroTable.h"
#include "DwarfNames.h"

using namespace Dwarf;

void DwarfInformation::dump(FILE *s, bool releaseTrees)
{
  fprintf(s, "Line\n");
  fprintf(s, "----\n");
  sourceMap.dump(s);
  fprintf(s, "Frame\n");
  fprintf(s, "-----\n");
  frames.dump(s);
  fprintf(s, "Debugging Information\n");
  fprintf(s, "---------------------\n");
  for (DwarfCompilationUnit *u : units) {
    u->dumpEntries(s);
    if (releaseTrees)
      u->releaseTree();
  }
  fprintf(s, "\nPubnames\n");
  fprintf(s, "--------\n");
  publicNames.dump(s);
  fprintf(s, "\nPubtypes\n");
  fprintf(s, "--------\n");
  publicTypes.dump(s);
  fprintf(s, "\nAranges\n");
  fprintf(s, "-------\n");
  addressTable.dump(s);
  fprintf(s, "\nMacros\n");
  fprintf(s, "-------\n");
  macros.dump(s);
}

void DwarfCompilationUnit::dumpEntries(FILE *s)
{
  // Walks the tree without recursion: a forged file's tree may be deep.
  int depth = 1;
  const DwarfDebuggingInformationEntry *e = root();
  while (e) {
    e->dump(s, depth);
    if (e->firstChild()) {
      e = e->firstChild();
      ++depth;
      continue;
    }
    while (e && !e->nextSibling()) {
      e = e->parent();
      --depth;
    }
    if (e)
      e = e->nextSibling();
  }
}

void dumpEntryTree(FILE *s, const DwarfDebuggingInformationEntry *entry, int depth)
{
  if (!entry)
    return;
  entry->dump(s, depth);
  const int base = depth;
  const DwarfDebuggingInformationEntry *e = entry->firstChild();
  ++depth;
  while (e && depth > base) {
    e->dump(s, depth);
    if (e->firstChild()) {
      e = e->firstChild();
      ++depth;
      continue;
    }
    while (e && e != entry && !e->nextSibling()) {
      e = e->parent();
      --depth;
    }
    if (!e || e == entry)
      break;
    e = e->nextSibling();
  }
}

namespace {

// The dump's numbers, written without printf (a large program's dump is
// millions of them).
void putHex(FILE *s, uint32_t value, bool upper, int minimumDigits = 1)
{
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[8];
  int n = 0;
  do {
    text[n++] = digits[value & 0xF];
    value >>= 4;
  } while (value || n < minimumDigits);
  fputc('0', s);
  fputc('x', s);
  while (n)
    fputc(text[--n], s);
}

void putDecimal(FILE *s, int32_t value)
{
  char text[12];
  int n = 0;
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  do {
    text[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0)
    fputc('-', s);
  while (n)
    fputc(text[--n], s);
}

// "name (0xOFFSET)"
void putTagAndOffset(FILE *s, uint32_t tag, uint32_t offset)
{
  fputs(dwarfTagName(tag), s);
  fputs(" (", s);
  putHex(s, offset, true);
  fputc(')', s);
}

} // namespace

void DwarfDebuggingInformationEntry::dump(FILE *s, int depth) const
{
  auto indent = [&]() {
    for (int i = 0; i < depth; ++i)
      fputs("  ", s);
  };
  indent();
  putTagAndOffset(s, tag, offset);
  fputc('\n', s);
  for (const DwarfAttribute &a : attributes()) {
    indent();
    a.dump(s);
    switch (uint32_t(a.attribute)) {
    case DW_AT_abstract_origin:
      if (const DwarfDebuggingInformationEntry *o = abstractOrigin())
        putTagAndOffset(s, o->tag, o->offset);
      else
        fprintf(s, "getAbstractOrigin() failed");
      break;
    case DW_AT_specification:
      if (const DwarfDebuggingInformationEntry *o = specification())
        putTagAndOffset(s, o->tag, o->offset);
      else
        fprintf(s, "getSpecification() failed");
      break;
    case DW_AT_decl_file:
      if (DwarfCompilationUnit *u = unit())
        fputs(u->filePathText(a.unsignedValue()).constData(), s);
      break;
    default:
      break;
    }
    fputc('\n', s);
  }
  fputc('\n', s);
}

void DwarfAttribute::dump(FILE *s) const
{
  fputs(dwarfAttributeName(uint32_t(attribute)), s);
  fputc(' ', s);
  fputs(dwarfFormName(form), s);
  fputc(' ', s);
  switch (kind) {
  case Constant:
  case Reference:
    putHex(s, unsignedValue(), false);
    fputc(' ', s);
    break;
  case SignedConstant:
    putDecimal(s, value);
    fputc(' ', s);
    break;
  case Block:
    for (int32_t i = 0; data && i < value; ++i) {
      putHex(s, bytes()[i], false, 2);
      fputc(' ', s);
    }
    break;
  case String:
    if (data)
      fputs(static_cast<const char *>(data), s);
    break;
  }
}

void DwarfAbbreviation::dump(FILE *s) const
{
  fprintf(s, "0x%x %s ", code, dwarfTagName(tag));
  fprintf(s, "%s\n", dwarfChildrenName(hasChildren ? 1 : 0));
  for (const DwarfAttributeSpecification &spec : specifications) {
    fprintf(s, "  %s ", dwarfAttributeName(spec.attribute));
    fprintf(s, "%s\n", dwarfFormName(spec.form));
  }
}

namespace
{
// Skips one operand of a macro opcode that the unit's opcode table
// declares, by its form.
void skipMacroOperand(DwarfCursor &c, uint8_t form, bool wide)
{
  switch (form) {
  case DW_FORM_data1: case DW_FORM_flag: case DW_FORM_strx1: c.skip(1); break;
  case DW_FORM_data2: case DW_FORM_strx2: c.skip(2); break;
  case DW_FORM_strx3: c.skip(3); break;
  case DW_FORM_data4: case DW_FORM_strx4: c.skip(4); break;
  case DW_FORM_data8: c.skip(8); break;
  case DW_FORM_data16: c.skip(16); break;
  case DW_FORM_udata: case DW_FORM_strx: c.uleb64(); break;
  case DW_FORM_sdata: c.sleb(); break;
  case DW_FORM_string: c.cstring(); break;
  case DW_FORM_strp: case DW_FORM_line_strp: case DW_FORM_sec_offset: c.skip(wide ? 8 : 4); break;
  case DW_FORM_block1: c.skip(c.u8()); break;
  case DW_FORM_block2: c.skip(c.u16()); break;
  case DW_FORM_block4: c.skip(c.u32()); break;
  case DW_FORM_block: case DW_FORM_exprloc: c.skip(c.uleb64()); break;
  case DW_FORM_flag_present: break;
  default: c.fail("bad form in opcode operands table");
  }
}
} // namespace

void DwarfMacroTable::dump(FILE *s) const
{
  if (sections.empty()) {
    if (data)
      dumpSection(s, data, size);
    return;
  }
  for (const Section &section : sections)
    dumpSection(s, section.data, section.size);
}

void DwarfMacroTable::dumpSection(FILE *s, const unsigned char *sectionData, uint32_t sectionSize) const
{
  uint64_t unitStart = 0;
  try {
    while (unitStart < sectionSize) {
      DwarfCursor c(sectionData, sectionData + unitStart, sectionData + sectionSize, bigEndian, ".debug_macro");
      const uint16_t version = c.u16();
      const uint8_t flags = c.u8();
      fprintf(s, "\noffset 0x%x version 0x%x flags 0x%02x\n", unsigned(unitStart), version, flags);
      const bool wide = flags & 1;
      auto sectionOffset = [&]() -> uint64_t { return wide ? c.u64() : c.u32(); };
      if (flags & 2)
        fprintf(s, "debug_line offset 0x%llx\n", (unsigned long long)sectionOffset());
      // Operands of the opcodes the table declares, by form: the unit's own
      // opcodes are skipped with them.
      std::vector<std::vector<uint8_t>> operandForms(256);
      if (flags & 4) {
        const uint8_t count = c.u8();
        for (unsigned i = 0; i < count; ++i) {
          const uint8_t opcode = c.u8();
          const uint32_t n = c.uleb();
          if (n > c.remaining())
            c.fail("bad opcode operands table");
          for (uint32_t k = 0; k < n; ++k)
            operandForms[opcode].push_back(c.u8());
        }
      }
      bool ended = false;
      while (!c.atEnd() && !ended) {
        const uint8_t op = c.u8();
        switch (op) {
        case 0:
          ended = true;
          break;
        case 1:
        case 2: {
          const uint32_t line = c.uleb();
          const char *text = c.cstring();
          fprintf(s, op == 1 ? "DW_MACRO_define lineno %d macro %s\n" : "DW_MACRO_undef lineno %d macro %s\n",
                  int(line), text);
          break;
        }
        case 3: {
          const uint32_t line = c.uleb();
          const uint32_t file = c.uleb();
          fprintf(s, "DW_MACRO_start_file lineno %d filenum %d\n", int(line), int(file));
          break;
        }
        case 4:
          fprintf(s, "DW_MACRO_end_file\n");
          break;
        case 5:
        case 6: {
          const uint32_t line = c.uleb();
          const uint64_t at = sectionOffset();
          const char *text = at <= 0xFFFFFFFFu ? information->stringAt(uint32_t(at)) : nullptr;
          fprintf(s, op == 5 ? "DW_MACRO_define_indirect lineno %d macro %s\n"
                             : "DW_MACRO_undef_indirect lineno %d macro %s\n",
                  int(line), text ? text : "");
          break;
        }
        case 7:
          fprintf(s, "DW_MACRO_transparent_include offset 0x%llx\n", (unsigned long long)sectionOffset());
          break;
        case 8:
        case 9: {
          const uint32_t line = c.uleb();
          const uint64_t at = sectionOffset();
          fprintf(s, op == 8 ? "DW_MACRO_define_sup lineno %d offset 0x%llx\n" : "DW_MACRO_undef_sup lineno %d offset 0x%llx\n",
                  int(line), (unsigned long long)at);
          break;
        }
        case 10:
          fprintf(s, "DW_MACRO_import_sup offset 0x%llx\n", (unsigned long long)sectionOffset());
          break;
        case 11:
        case 12: {
          const uint32_t line = c.uleb();
          const uint32_t index = c.uleb();
          fprintf(s, op == 11 ? "DW_MACRO_define_strx lineno %d index %u\n" : "DW_MACRO_undef_strx lineno %d index %u\n",
                  int(line), index);
          break;
        }
        default: {
          if (operandForms[op].empty() && !(flags & 4))
            c.fail("unknown macro opcode");
          fprintf(s, "DW_MACRO 0x%x\n", op);
          for (uint8_t form : operandForms[op])
            skipMacroOperand(c, form, wide);
          break;
        }
        }
      }
      unitStart = c.offset();
    }
  } catch (const DwarfReadError &e) {
    fprintf(s, "%s\n", e.message.c_str());
  }
}

void DwarfLocationListTable::dump(FILE *) const
{
  if (!data)
    return;
  dumpBytes(int(size), data);
  try {
    DwarfCursor c(data, data, data + size, bigEndian, ".debug_loc");
    while (!c.atEnd()) {
      printf("offset  : 0x%x\n", c.offset());
      const uint32_t a1 = c.u32();
      const uint32_t a2 = c.u32();
      printf("address1: 0x%08X\n", a1);
      printf("address2: 0x%08X\n", a2);
      if (a1 || a2) {
        const int16_t n = int16_t(c.u16());
        printf("length  : %d\n", n);
        const uint32_t count = n < 0 ? 0 : uint32_t(n);
        dumpBytes(int(count), c.skip(count));
      }
    }
  } catch (const DwarfReadError &e) {
    printf("%s\n", e.message.c_str());
  }
}
