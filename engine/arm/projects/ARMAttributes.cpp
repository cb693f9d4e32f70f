/*
 * Decodes the build attributes of an ARM ELF file, either to the bare architecture number or to a
 * text listing. Both walks first get a bounded byte run from attributeRun, then move one cursor
 * through it, reading a tag and then a value whose encoding depends on that tag. A value read in
 * the wrong encoding would leave the cursor out of step for the tags after it. The name lookups
 * work on plain numbers and give an empty string for those they don't know, including the -1 that
 * stands for no architecture found.
 */
#include "ARMAttributes.h"

#include "ElfFile.h"
#include "ElfSection.h"

#include <cstring>

namespace {

// The tag number is the index, so the empty entries must stay to keep later names in place: 34 is
// Tag_CPU_unaligned_access only because 33 is held open. The bound 71 is repeated in tagName and
// describe.
const char *const tagNames[71] = {
  "", "Tag_File", "Tag_Section", "Tag_Symbol", "Tag_CPU_raw_name", "Tag_CPU_name", "Tag_CPU_arch",
  "Tag_CPU_arch_profile", "Tag_ARM_ISA_use", "Tag_THUMB_ISA_use", "Tag_FP_arch", "Tag_WMMX_arch",
  "Tag_Advanced_SIMD_arch", "Tag_PCS_config", "Tag_ABI_PCS_R9_use", "Tag_ABI_PCS_RW_data",
  "Tag_ABI_PCS_RO_data", "Tag_ABI_PCS_GOT_use", "Tag_ABI_PCS_wchar_t", "Tag_ABI_FP_rounding",
  "Tag_ABI_FP_denormal", "Tag_ABI_FP_exceptions", "Tag_ABI_FP_user_exceptions",
  "Tag_ABI_FP_number_model", "Tag_ABI_align_needed", "Tag_ABI_align8_preserved", "Tag_ABI_enum_size",
  "Tag_ABI_HardFP_use", "Tag_ABI_VFP_args", "Tag_ABI_WMMX_args", "Tag_ABI_optimization_goals",
  "Tag_ABI_FP_optimization_goals", "Tag_compatibility", "", "Tag_CPU_unaligned_access", "",
  "Tag_FP_HP_extension", "", "Tag_ABI_FP_16bit_format", "", "", "", "Tag_MPextension_use", "",
  "Tag_DIV_use", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
  "Tag_nodefaults", "Tag_also_compatible_with", "Tag_T2EE_use", "Tag_conformance",
  "Tag_Virtualization_use", "", "Tag_MPExtension_use"};

const char *const architectureNames[18] = {
  "Pre-v4", "ARM v4", "ARM v4T", "ARM v5T", "ARM v5TE", "ARM v5TEJ", "ARM v6", "ARM v6KZ", "ARM v6T2",
  "ARM v6K", "ARM v7", "ARM v6-M", "ARM v6S-M", "ARM v7E-M", "ARM v8", "", "ARM v8-M Baseline",
  "ARM v8-M Mainline"};

// These tags carry NUL-terminated text. Read as a number, the first character would pass for the
// value and the next one for a tag.
bool isStringTag(unsigned tag)
{
  return tag == 4 || tag == 5 || tag == 32 || tag == 65 || tag == 67;
}

// The attribute bytes of the file: where the first tag begins and how many
// bytes of tags there are (never past the section's end).
struct AttributeRun
{
  const unsigned char *begin = nullptr;
  const unsigned char *end = nullptr;
  long length = 0; // the subsection's own length field
};

bool attributeRun(const ElfFile &file, AttributeRun &run)
{
  const ElfSection *section = file.sectionByName(QStringLiteral(".ARM.attributes"));
  if (!section || !section->contents())
    return false;
  const unsigned char *data = section->contents();
  const uint32_t size = section->contentSize();
  // The header takes 11 bytes: the version 'A', a four-byte length and "aeabi" with its NUL, which
  // the six-byte comparison includes. The size test comes first so that these reads stay inside
  // the section.
  if (size < 11 || data[0] != 'A' || std::memcmp(data + 5, "aeabi", 6) != 0)
    return false;
  run.length = long(file.read32(data + 1));
  run.begin = data + 11;
  // The length counts its own four bytes and the six of the name, but not the version byte. A
  // length of 50 leaves 40 bytes of tags, and the section is then at least 51 bytes long unless it
  // is cut short.
  long budget = run.length - 10;
  if (budget < 0)
    budget = 0;
  if (budget > long(size - 11))
    budget = long(size - 11);
  run.end = run.begin + budget;
  return true;
}

// A NUL-terminated string at the cursor, never read past end.
QString readString(const unsigned char *&cursor, const unsigned char *end)
{
  const unsigned char *start = cursor;
  while (cursor < end && *cursor)
    ++cursor;
  QString text = QString::fromLatin1(reinterpret_cast<const char *>(start), int(cursor - start));
  // Without a NUL the cursor stays at end, which stops the caller's loop.
  if (cursor < end)
    ++cursor;
  return text;
}

} // namespace

QString ARMAttributes::tagName(int tag)
{
  return tag >= 0 && tag < 71 ? QString::fromLatin1(tagNames[tag]) : QString();
}

QString ARMAttributes::architectureName(int value)
{
  return value >= 0 && value < 18 ? QString::fromLatin1(architectureNames[value]) : QString();
}

QString ARMAttributes::projectArchitecture(int value)
{
  // Several attribute values share one project name, and v5T (3) maps down to v4T. Values not
  // listed, such as 0 or 14, give an empty string.
  switch (value) {
  case 2: case 3: return QStringLiteral("v4T");
  case 4: case 5: return QStringLiteral("v5TE");
  case 6: case 7: case 9: return QStringLiteral("v6");
  case 8: return QStringLiteral("v6T2");
  case 10: return QStringLiteral("v7R");
  case 11: case 12: return QStringLiteral("v6M");
  case 13: return QStringLiteral("v7EM");
  default: return QString();
  }
}

int ARMAttributes::cpuArch(const ElfFile &file)
{
  AttributeRun run;
  if (!attributeRun(file, run))
    return -1;
  const unsigned char *p = run.begin;
  int arch = -1;
  while (p < run.end) {
    const unsigned tag = ElfFile::readULEB128(p, run.end);
    if (tag == 1) {
      // Tag 1 has a fixed four-byte size, not a ULEB128. Only the size is skipped, so the walk
      // goes on into the tags it covers.
      p = run.end - p < 4 ? run.end : p + 4;
    } else if (isStringTag(tag)) {
      // Called only to move the cursor; the text is dropped.
      readString(p, run.end);
    } else {
      const unsigned value = ElfFile::readULEB128(p, run.end);
      // A later architecture tag replaces an earlier one.
      if (tag == 6)
        arch = int(value);
    }
  }
  return arch;
}

void ARMAttributes::describe(const ElfFile &file, QStringList &lines)
{
  AttributeRun run;
  if (!attributeRun(file, run))
    return;
  lines << QStringLiteral("section .ARM.attributes") << QString();
  // A length of 10 covers just the length field and the name, so only the heading and blank lines
  // are written.
  if (run.length != 10) {
    const unsigned char *p = run.begin;
    while (p < run.end) {
      const unsigned char *start = p;
      const unsigned tag = ElfFile::readULEB128(p, run.end);
      QString line = tag < 71 ? tagName(int(tag)) + QLatin1Char(' ')
                              : QStringLiteral("unknown tag %1 ").arg(tag);
      if (tag == 1) {
        // Leaving here drops the unfinished line, but the closing blank line is still added.
        if (run.end - p < 4)
          break;
        line += QString::number(int32_t(file.read32(p)));
        p += 4;
      } else if (tag == 2 || tag == 3) {
        // A section or symbol subsection: its size counts from the tag byte.
        line += QStringLiteral("skipping...");
        if (run.end - p < 4)
          break;
        const uint32_t size = file.read32(p);
        // Counted from start: a tag at offset 20 with size 12 puts the next one at 32. A size past
        // the run is cut to its end, and a size of zero also goes there, since otherwise the
        // cursor would return to the same tag.
        p = size > uint32_t(run.end - start) ? run.end : start + size;
        if (size == 0)
          p = run.end;
      } else if (isStringTag(tag)) {
        line += readString(p, run.end);
      } else if (tag == 6) {
        const unsigned value = ElfFile::readULEB128(p, run.end);
        line += value < 18 ? architectureName(int(value)) : QStringLiteral("unknown arch %1").arg(value);
      } else if (tag == 7) {
        // The value is a character code, so 0x4D prints as M; zero leaves the tag name alone.
        const unsigned value = ElfFile::readULEB128(p, run.end);
        if (value)
          line += QChar(char16_t(value & 0xFF));
      } else {
        line += QString::number(ElfFile::readULEB128(p, run.end));
      }
      // Ends the walk if a pass has not moved the cursor forward, which would otherwise repeat
      // forever.
      if (p <= start)
        break;
      lines << line;
    }
  }
  lines << QString();
}
