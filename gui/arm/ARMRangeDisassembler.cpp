/*
 * Walks a block of code bytes from the start and writes one listing line per instruction, with a
 * single decoder object for the whole run. ARM code advances by 4 bytes; Thumb code advances by 2,
 * or by 4 when the decoder asks for a second halfword. The decoder carries state from the first
 * half to the second, so the halves must reach it in address order.
 */
#include "ARMRangeDisassembler.h"

#include "MyARMInstructionSetDisassembler.h"

void ARMRangeDisassembler::list(int architecture, int coreType, bool thumb, bool bigEndian, uint32_t address,
                                uint32_t size, const unsigned char *bytes, QStringList &lines)
{
  MyARMInstructionSetDisassembler disassembler(architecture, coreType);
  char text[ARMInstructionSetDisassembler::maximumLineLength];
  auto half = [&](uint32_t at) -> uint32_t {
    if (at + 2 > size)
      return 0xFEFE;
    return bigEndian ? uint32_t(bytes[at] << 8 | bytes[at + 1]) : uint32_t(bytes[at] | bytes[at + 1] << 8);
  };
  uint32_t at = 0;
  while (at < size) {
    const uint32_t pc = address + at;
    QString opcode;
    int pending = 0;
    uint32_t unit = thumb ? 2 : 4;
    if (!thumb) {
      // A tail shorter than one word ends the listing without a line.
      if (at + 4 > size)
        break;
      const uint32_t word = bigEndian ? uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                            uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]
                                      : uint32_t(bytes[at + 3]) << 24 | uint32_t(bytes[at + 2]) << 16 |
                                            uint32_t(bytes[at + 1]) << 8 | bytes[at];
      disassembler.disassemble(true, pc, word, text, pending);
      opcode = QStringLiteral("%1    ").arg(word, 8, 16, QLatin1Char('0')).toUpper();
    } else {
      if (at + 2 > size)
        break;
      const uint32_t first = half(at);
      disassembler.disassemble(false, pc, first, text, pending);
      // A nonzero pending means a second halfword is needed; F000 followed by F801 is shown as
      // F000F801 in either byte order.
      if (pending && at + 4 <= size) {
        const uint32_t second = half(at + 2);
        disassembler.disassemble(false, pc + 2, second, text, pending);
        unit = 4;
        opcode = QStringLiteral("%1    ").arg(first << 16 | second, 8, 16, QLatin1Char('0')).toUpper();
      } else {
        if (pending) {
          // The range ends between the two halves, so the decoder's waiting state is dropped and
          // the lone halfword is shown as data, such as .short 0xf000.
          disassembler.resetState();
          qstrcpy(text, QStringLiteral(".short 0x%1").arg(first, 4, 16, QLatin1Char('0')).toLatin1().constData());
        }
        // Four digits and eight blanks are as wide as eight digits and four blanks, which keeps
        // the instruction column aligned.
        opcode = QStringLiteral("%1        ").arg(first, 4, 16, QLatin1Char('0')).toUpper();
      }
    }
    lines << QStringLiteral("%1  ").arg(pc, 8, 16, QLatin1Char('0')).toUpper() + opcode +
                 QString::fromLatin1(text).trimmed();
    at += unit;
  }
}
