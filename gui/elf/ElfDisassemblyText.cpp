#include "ElfDisassemblyText.h"

#include "ElfFile.h"
#include "ElfSection.h"
#include "LineAddressTable.h"

namespace
{
constexpr uint32_t programBits = 1;  // SHT_PROGBITS
constexpr uint32_t allocated = 0x2;  // SHF_ALLOC
constexpr uint32_t executable = 0x4; // SHF_EXECINSTR
}

QStringList ElfDisassemblyText::listing(const unsigned char *bytes, uint32_t size)
{
  QStringList lines;
  for (uint32_t at = 0; at < size; at += 16) {
    QString line;
    for (uint32_t i = 0; i < 16; ++i)
      line += at + i < size ? QString::asprintf(" %02X", bytes[at + i]) : QStringLiteral("   ");
    line += QStringLiteral("  ");
    for (uint32_t i = 0; i < 16; ++i) {
      if (at + i >= size) {
        line += QLatin1Char(' ');
        continue;
      }
      const unsigned char c = bytes[at + i];
      line += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(QLatin1Char('.'));
    }
    lines << line;
  }
  return lines;
}

void ElfDisassemblyText::build(ElfFile &file, const HeaderWriter &header, const SectionDisassembler &disassemble,
                               QStringList &lines, LineAddressTable &table)
{
  table.clear();
  if (header)
    header(file, lines);
  for (int i = 0; i < file.sectionCount(); ++i) {
    ElfSection *section = file.section(i);
    if (!section)
      continue;
    const auto &h = section->header();
    if (h.sh_type != programBits)
      continue;
    if (h.sh_flags & executable) {
      lines << QStringLiteral("section ") + section->name();
      if (disassemble)
        disassemble(section, lines, table);
      lines << QString();
    } else if ((h.sh_flags & allocated) && section->name() != QLatin1String(".interp")) {
      lines << QStringLiteral("section ") + section->name();
      const QStringList listed = listing(section->contents(), section->contentSize());
      for (int l = 0; l < listed.size(); ++l) {
        table.add(uint32_t(lines.size()), h.sh_addr + 16u * uint32_t(l), 2);
        lines << listed[l];
      }
      lines << QString();
    }
  }
  table.sort();
}
