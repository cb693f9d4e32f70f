/*
 * Decodes one unit's .debug_line program into the unit's directory and file tables, the source map
 * of DwarfInformation and, in one mode, its address table. readLineProgram fills the file tables
 * from the header first, since the opcodes name files by number, then steps a state machine whose
 * opcodes move address, line and file and emit rows through one lambda. A read failure is noted as
 * a problem, and what was stored before it stays. collectExternalNames works from the unit's
 * entries alone and does not need the line program.
 */
#include "DwarfLineProgram.h"

#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfCursor.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"

#include <QDir>

#include <algorithm>
#include <new>

using namespace Dwarf;

namespace
{
enum { DW_LNCT_path = 1, DW_LNCT_directory_index = 2, DW_LNCT_timestamp = 3, DW_LNCT_size = 4 };

// Reads one DWARF 5 entry-format list and its entries (directories or files).
template <typename Handler>
void readFormattedEntries(DwarfCompilationUnit &unit, DwarfCursor &c, Handler handle)
{
  const uint8_t formatCount = c.u8();
  std::vector<std::pair<uint32_t, uint32_t>> format;
  // The pairs are read once and then applied to each entry in turn: two pairs and three entries
  // make six values.
  for (int i = 0; i < formatCount; ++i) {
    const uint32_t type = c.uleb();
    const uint32_t form = c.uleb();
    format.emplace_back(type, form);
  }
  const uint32_t count = c.uleb();
  // Every field of an entry takes at least one byte: a count the rest of
  // the header cannot hold is forged, and would otherwise run (and grow the
  // tables) without reading anything.
  if (count && (format.empty() || count / format.size() > c.remaining()))
    c.fail("entry count larger than the line program header holds");
  for (uint32_t i = 0; i < count; ++i) {
    QString path;
    uint32_t directoryIndex = 0;
    uint64_t time = 0, length = 0;
    for (const auto &f : format) {
      // Values of unknown content types are read too, because only the form tells how many bytes
      // lie before the next field.
      const DwarfAttribute a = readAttributeValue(unit, 0, f.second, 0, c);
      switch (f.first) {
      case DW_LNCT_path:
        if (a.text())
          path = QString::fromUtf8(a.text());
        break;
      case DW_LNCT_directory_index:
        directoryIndex = a.unsignedValue();
        break;
      case DW_LNCT_timestamp:
        time = a.unsignedValue();
        break;
      case DW_LNCT_size:
        length = a.unsignedValue();
        break;
      default:
        break;
      }
    }
    handle(path, directoryIndex, time, length);
  }
}

Path fullPath(const DwarfCompilationUnit &unit, uint32_t number)
{
  return unit.filePath(number);
}
}

// useAddressTable tells which way ranges flow. When true, the address table already says which
// unit owns an address, and rows it gives to another unit or to none are dropped. When false, the
// unit's own range is worked out here and added to the table at the end.
void readLineProgram(DwarfInformation &info, bool useAddressTable, DwarfCompilationUnit &unit)
{
  DwarfDebuggingInformationEntry *root = unit.unitEntry();
  if (!root)
    return;
  DwarfAttribute stmt;
  // Leaving here also skips the range step at the end, so a unit without DW_AT_stmt_list adds
  // nothing to the address table.
  if (!root->attribute(DW_AT_stmt_list, false, stmt))
    return;
  QString compilationDirectory;
  DwarfAttribute dir;
  if (root->attribute(DW_AT_comp_dir, false, dir) && dir.text())
    compilationDirectory = QString::fromUtf8(dir.text());

  // The unit's code as its statement rows and the ends of their sequences
  // show it: [lowest, highest).
  uint32_t lowest = 0xFFFFFFFFu, highest = 0;
  // Set with the first statement row that widens the range; until then lowest and highest hold
  // their inverted start values and must not be used.
  bool rows = false;
  // Lets only a sequence that gave a statement row raise highest with its end address, so a
  // dropped sequence cannot stretch the range.
  bool sequenceRows = false;
  const uint32_t offset = stmt.unsignedValue();
  if (info.lineData && offset < info.lineSize) {
    try {
      DwarfCursor c(info.lineData, info.lineData + offset, info.lineData + info.lineSize, info.bigEndian, ".debug_line");
      const uint32_t unitLength = c.u32();
      if (unitLength >= 0xFFFFFFF0u)
        c.fail("64-bit line program");
      if (unitLength > c.remaining())
        c.fail("line program runs past the end");
      // Narrowing the cursor to this program makes atEnd() and remaining() stop at its end instead
      // of the section's.
      c.end = c.p + unitLength;
      const uint16_t version = c.u16();
      uint8_t addressSize = 4;
      if (version >= 5) {
        addressSize = c.u8();
        c.u8();  // segment selector size
      }
      const uint32_t headerLength = c.u32();
      if (headerLength > c.remaining())
        c.fail("line program header runs past its end");
      // The header length counts from the byte after its own field, so the start of the opcodes
      // has to be fixed before more is read.
      const unsigned char *programStart = c.p + headerLength;
      const uint8_t minimumInstructionLength = c.u8();
      if (version >= 4)
        c.u8();  // maximum_operations_per_instruction: 1 on ARM
      const bool defaultIsStmt = c.u8() != 0;
      const int8_t lineBase = int8_t(c.u8());
      const uint8_t lineRange = c.u8();
      const uint8_t opcodeBase = c.u8();
      // Special opcodes divide by this value.
      if (lineRange == 0)
        c.fail("line_range of 0 in line program header");
      // The entry for opcode n sits at n - 1: a base of 13 gives twelve entries, for opcodes 1 to
      // 12.
      std::vector<uint8_t> opcodeLengths(opcodeBase ? opcodeBase - 1 : 0);
      for (uint8_t &n : opcodeLengths)
        n = c.u8();

      if (version >= 5) {
        // DWARF 5 numbers its directories and files from 0, earlier versions from 1; pathOf asks
        // the unit for the first number instead of assuming it.
        unit.setFileNumbering(0, 0);
        readFormattedEntries(unit, c, [&](const QString &path, uint32_t, uint64_t, uint64_t) {
          unit.addDirectory(path);
        });
        readFormattedEntries(unit, c, [&](const QString &path, uint32_t d, uint64_t t, uint64_t l) {
          unit.addFile(d, t, l, path, compilationDirectory);
        });
      } else {
        // Before version 5 both tables are plain runs of entries, each closed by an empty string.
        for (;;) {
          const char *text = c.cstring();
          if (!*text)
            break;
          unit.addDirectory(QString::fromUtf8(text));
        }
        for (;;) {
          const char *name = c.cstring();
          if (!*name)
            break;
          const uint32_t d = c.uleb();
          const uint64_t t = c.uleb64();
          const uint64_t l = c.uleb64();
          unit.addFile(d, t, l, QString::fromUtf8(name), compilationDirectory);
        }
      }
      // Jumping to the stated start skips header bytes that the table reading did not consume.
      c.p = programStart;

      // Full paths of the file numbers, made once.
      std::vector<Path> paths;
      // Gives an empty Path for a number outside the file table. The cache is topped up on demand
      // because an extended opcode can still add files while the program runs.
      auto pathOf = [&](uint32_t file) -> Path {
        const uint32_t index = file - unit.firstFileNumber();
        if (file < unit.firstFileNumber() || index >= unit.fileCount())
          return Path();
        while (paths.size() < unit.fileCount())
          paths.push_back(fullPath(unit, unit.firstFileNumber() + uint32_t(paths.size())));
        return paths[index];
      };

      // A sequence is placed by DW_LNE_set_address; one placed at 0 in a file
      // that has nothing at 0 belongs to code the linker dropped.
      uint32_t address = 0, file = 1;
      bool addressSet = false;
      int32_t line = 1;
      bool isStmt = defaultIsStmt;
      uint32_t lastFile = ~0u;
      SourceAddressMap::File *lastRecord = nullptr;
      // A sequence placed at 0 in a linked file may be a discarded
      // function's: its rows wait until its length and every unit's ranges
      // are known.
      DwarfInformation::ZeroSequence *atZero = nullptr;
      // Whether the sequence noted a row of the line-row table, whose end
      // then is noted too.
      bool sequenceLineRows = false;
      // Stores the current state as one row. It is dropped while no usable address is set, parked
      // in atZero for a sequence held back at 0, or written to the source map.
      auto row = [&]() {
        if (!addressSet)
          return;
        if (atZero) {
          if (file != lastFile) {
            lastFile = file;
            lastRecord = info.sourceMap.fileRecord(pathOf(file));
          }
          // The three vectors run in parallel, one element in each per row. The address is kept
          // without addressOffset.
          atZero->rows.emplace_back(lastRecord, line);
          atZero->addresses.push_back(address);
          atZero->statements.push_back(isStmt);
          return;
        }
        if (useAddressTable) {
          // The table is searched with the address as the file gives it; addressOffset is added
          // only for the source map.
          const DwarfAddressTable::Entry *e = info.addressTable.find(address);
          if (!e || e->unitOffset != unit.offset)
            return;
        } else if (isStmt) {
          rows = true;
          sequenceRows = true;
          lowest = std::min(lowest, address);
          // A row without a sequence end after it still takes a byte.
          highest = std::max(highest, address + 1);
        }
        if (file != lastFile) {
          lastFile = file;
          lastRecord = info.sourceMap.fileRecord(pathOf(file));
        }
        // Every row tells the line of its code; only statement rows are
        // places to stop at, whichever way the unit's range is known.
        info.sourceMap.addLineRow(lastRecord, line, address + uint32_t(info.addressOffset), isStmt);
        sequenceLineRows = true;
        if (isStmt)
          info.sourceMap.addRow(lastRecord, line, address + uint32_t(info.addressOffset));
      };
      // Restores the start state for the next sequence. Clearing addressSet drops rows that come
      // before its first set_address. The cached file record is left alone.
      auto reset = [&]() {
        address = 0;
        addressSet = false;
        file = 1;
        line = 1;
        isStmt = defaultIsStmt;
      };

      while (!c.atEnd()) {
        const uint8_t opcode = c.u8();
        if (opcode >= opcodeBase) {
          // A special opcode moves line and address together and emits a row. With line base -5,
          // range 14, opcode base 13 and instruction length 2, opcode 75 gives adjusted 62: the
          // line moves by -5 + 6 = 1 and the address by 4 * 2 = 8.
          const unsigned adjusted = opcode - opcodeBase;
          line = int32_t(uint32_t(line) + uint32_t(lineBase + int32_t(adjusted % lineRange)));
          address += minimumInstructionLength * (adjusted / lineRange);
          row();
          continue;
        }
        switch (opcode) {
        case 0: {
          const uint32_t length = c.uleb();
          if (length == 0 || length > c.remaining())
            c.fail("bad extended opcode length");
          const unsigned char *next = c.p + length;
          const uint8_t sub = c.u8();
          switch (sub) {
          case 1:
            // The end of a sequence is the first address past its code.
            if (sequenceRows)
              highest = std::max(highest, address);
            sequenceRows = false;
            if (sequenceLineRows)
              info.sourceMap.addSequenceEnd(address + uint32_t(info.addressOffset));
            sequenceLineRows = false;
            if (atZero) {
              // The sequence was placed at 0, so its end address is also its length.
              atZero->length = address;
              atZero = nullptr;
            }
            reset();
            break;
          case 2: {
            // The length includes the sub-opcode byte, so 5 means a four-byte address. Of a wider
            // operand only the low 32 bits are used.
            const uint64_t wide = length - 1 >= 8 ? c.u64() : length - 1 >= 4 ? c.u32() : c.uN(int(length - 1));
            const uint32_t operand = uint32_t(wide);
            address = operand;
            // The tombstones of a discarded section (-1, -2) place nothing.
            addressSet = (operand != 0 || info.zeroAddressInUse) && operand < 0xFFFFFFFEu;
            // A new address inside a parked sequence means its end can no longer give its length,
            // so the largest value is stored and parking stops.
            if (atZero) {
              atZero->length = 0xFFFFFFFFu;
              atZero = nullptr;
            }
            if (operand == 0 && addressSet && info.holdZeroSequences && !info.zero.relocatable) {
              // No pointer to an older element is held while the container grows, as atZero was
              // cleared just above.
              info.zeroSequences.push_back({0, {}, {}, {}, unit.offset, useAddressTable});
              atZero = &info.zeroSequences.back();
            }
            (void)addressSize;
            break;
          }
          case 3: {
            const char *name = c.cstring();
            const uint32_t d = c.uleb();
            const uint64_t t = c.uleb64();
            const uint64_t l = c.uleb64();
            unit.addFile(d, t, l, QString::fromUtf8(name), compilationDirectory);
            break;
          }
          default:
            break;
          }
          // Goes to the stated end whatever the case consumed, which is also how unknown
          // sub-opcodes are skipped.
          c.p = next;
          break;
        }
        case 1:
          row();
          break;
        case 2:
          address += c.uleb() * minimumInstructionLength;
          break;
        case 3:
          // Added as unsigned so that a hostile or huge advance wraps instead of overflowing a
          // signed value.
          line = int32_t(uint32_t(line) + uint32_t(c.sleb()));
          break;
        case 4:
          file = c.uleb();
          break;
        case 5:
          c.uleb();
          break;
        case 6:
          isStmt = !isStmt;
          break;
        case 8:
          // Advances the address as special opcode 255 would, but leaves the line alone and emits
          // no row. With base 13 and range 14 that is 242 / 14 = 17 instruction lengths.
          address += ((255 - opcodeBase) / lineRange) * minimumInstructionLength;
          break;
        case 9:
          // This operand is a byte count and is not scaled by the instruction length.
          address += c.u16();
          break;
        // The opcode is between 1 and opcodeBase - 1 here, which keeps the index into
        // opcodeLengths in range.
        default:
          // Opcodes this reader does not act on: skip their operands as the
          // header lists them.
          for (unsigned i = 0; i < opcodeLengths[opcode - 1]; ++i)
            c.uleb();
          break;
        }
      }
    } catch (const DwarfReadError &e) {
      info.addProblem(e.message + " (line program of unit at 0x" + QString::number(unit.offset, 16).toStdString() + ")");
    } catch (const std::bad_alloc &) {
      info.addProblem("out of memory reading the line program of unit at 0x" + QString::number(unit.offset, 16).toStdString() +
                      " of .debug_line");
    }
  }

  if (useAddressTable)
    return;
  DwarfAttribute a;
  DwarfAttribute high;
  // What the root entry states goes before what the rows show. Rows serve only if there is neither
  // DW_AT_ranges nor a pair of pc attributes; a pair that gives no valid range adds nothing. The
  // table takes start and length, so [0x100, 0x140) goes in as 0x100 and 0x40.
  if (root->attribute(DW_AT_ranges, false, a)) {
    for (const auto &r : readRanges(unit, a, root->lowPc()))
      info.addressTable.add(unit.offset, r.first, r.second - r.first);
  } else if (root->attribute(DW_AT_low_pc, false, a) && root->attribute(DW_AT_high_pc, false, high)) {
    uint32_t low, end;
    if (root->pcRange(low, end) && end > low)
      info.addressTable.add(unit.offset, low, end - low);
  } else if (rows) {
    info.addressTable.add(unit.offset, lowest, highest - lowest);
  }
}

void collectExternalNames(DwarfInformation &info, DwarfCompilationUnit &unit)
{
  auto collect = [&](const std::vector<DwarfDebuggingInformationEntry *> &list) {
    for (DwarfDebuggingInformationEntry *e : list) {
      DwarfAttribute a;
      // An entry needs a nonzero DW_AT_external and a name that is not empty.
      if (e->attribute(DW_AT_external, false, a) && a.value != 0 && *e->name())
        info.publicNames.add(e->name(), unit.offset, 0, e->offset);
    }
  };
  collect(unit.allVariables());
  collect(unit.allSubprograms());
}
