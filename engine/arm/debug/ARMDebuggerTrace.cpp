// The ARM debugger's trace listing: the target's trace records (the
// decoders' or the simulator's) read one by one into listed entries with an
// address, a timestamp, a text and a kind bit, filtered by kind, function
// and trace source; and the per-instruction execution counts.
//
// A record of the target is eight words: the kind, the address (the port
// of an instrumentation record), the payload size, the value, the
// timestamp's low and high words and the trace source.
#include "ARMDebugger.h"

#include "ARMElfFile.h"
#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "ARMTargetInterface.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "MyARMInstructionSetDisassembler.h"
#include "TraceRecord.h"

// One listed entry may stand for several target records: readTraceEntry merges runs of characters
// and of sleep records. recordIndex is the zero-based index of the first record merged. address
// stays noAddress for entries that have none, such as plain text output.
struct ARMDebugger::TraceEntry
{
  uint32_t address = noAddress;
  uint64_t timestamp = 0;
  QString text;
  int kindBit = traceInstruction;
  uint32_t recordIndex = 0;
  int source = 0;
};

namespace
{
int kindOf(const SimulatorTraceRecord &r)
{
  return int(r.word[0]);
}

// The high word is widened before the shift, as a 32-bit value can't be shifted by 32. Low word 1
// and high word 2 give 0x200000001.
uint64_t timestampOf(const SimulatorTraceRecord &r)
{
  return uint64_t(r.word[4]) | uint64_t(r.word[5]) << 32;
}

bool printable(uint32_t c)
{
  return c >= 0x20 && c < 0x7F;
}

// An instrumentation record of one character on port 0.
bool isPortZeroCharacter(const SimulatorTraceRecord &r)
{
  return kindOf(r) == TraceRecord::Instrumentation && r.word[1] == 0 && r.word[2] == 1 && printable(r.word[3] & 0xFF);
}
}

// Gives an empty name unless the address lies within the symbol's own size. The address is checked
// against the start first because the subtraction is unsigned and would wrap. A symbol of size 0
// counts as one byte, so it matches at its start alone.
QString ARMDebugger::functionContaining(uint32_t address) const
{
  ElfDwarfFile *file = loadFileAt(address);
  ElfFile *elf = file ? file->elfFile() : nullptr;
  ElfSymbol *s = elf ? elf->functionSymbolAt(address, true, false) : nullptr;
  if (!s || address < s->value())
    return QString();
  const uint32_t size = s->entry().st_size;
  if (address - s->value() >= std::max<uint32_t>(size, 1))
    return QString();
  return s->name();
}

// Disassembles one instruction from the program file's bytes, not from target memory, and gives an
// empty text where the file lacks them. It uses the same disassembler object as the listing and
// leaves it without an image.
QString ARMDebugger::imageInstructionText(uint32_t address, bool thumb)
{
  ElfDwarfFile *file = loadFileAt(address);
  ElfFile *elf = file ? file->elfFile() : nullptr;
  if (!elf)
    return QString();
  unsigned char bytes[4];
  unsigned char check[4];
  uint32_t offset = 0;
  if (auto *arm = dynamic_cast<ARMElfFile *>(elf))
    offset = arm->loadOffset();
  // Both fills agree only where the image holds the bytes.
  const uint32_t at = address - offset;
  elf->readMemory(at, 4, true, bytes, 0);
  elf->readMemory(at, 4, true, check, 1);
  // A Thumb instruction needs just its first halfword; the second may be missing at the end of the
  // image.
  const uint32_t need = thumb ? 2 : 4;
  for (uint32_t i = 0; i < need; ++i)
    if (bytes[i] != check[i])
      return QString();
  uint32_t available = 4;
  for (uint32_t i = need; i < 4; ++i)
    if (bytes[i] != check[i])
      available = i;
  disassemblerObject->setImage(nullptr, 0, false, false);
  disassemblerObject->resetState();
  // A second halfword that is not wholly present makes unit 2, so instructionLine shows the first
  // as .short instead of joining it with filler.
  int unit = thumb && available < 4 ? 2 : 4;
  // The opcode column is 12 characters wide in both forms: eight digits and four spaces, or four
  // digits and eight spaces.
  const QString line = instructionLine(address, bytes, available, thumb, unit);
  // Without the opcode column.
  return line.mid(12);
}

// Starts a new pass over the trace. The record read ahead must be dropped, or the new pass would
// begin with a leftover of the old one.
void ARMDebugger::rewindTrace(int skip)
{
  ARMTargetInterface *t = armTarget();
  if (t)
    t->decodeTrace();
  pendingRecord.reset();
  exceptionNamesByNumber.clear();
  const bool mCore = (core >= 13 && core <= 18) || core == 26 || core == 27;
  if (mCore) {
    // A failed read or an address with any of the low seven bits set gives table address 0:
    // 0x20000080 is kept, 0x20000040 is not.
    if (!readWord(0xE000ED08u, vectorTable) || (vectorTable & 0x7F))
      vectorTable = 0;
  } else {
    vectorTable = 0;
  }
  traceRecordsRead = 0;
  if (skip > 0) {
    TraceEntry entry;
    // skip counts records from one: 5 stops once four are read, so the next entry has recordIndex
    // 4, unless a merged run carried the count further. 0 and 1 skip nothing.
    while (traceRecordsRead + 1 < uint32_t(skip) && readTraceEntry(true, entry)) {
    }
  }
}

// Turns the next record, and those that merge with it, into one entry; false means the records
// have run out. skipDisassembly leaves instruction texts empty but changes neither kind, address
// nor merging, so a count made with it agrees with the listing.
bool ARMDebugger::readTraceEntry(bool skipDisassembly, TraceEntry &entry)
{
  ARMTargetInterface *t = armTarget();
  // The next record: the one read ahead, else the target's.
  auto next = [&](SimulatorTraceRecord &record) {
    if (pendingRecord) {
      record = *pendingRecord;
      pendingRecord.reset();
      return true;
    }
    const SimulatorTraceRecord *r = t ? t->nextPCSample() : nullptr;
    if (!r)
      return false;
    record = *r;
    return true;
  };
  // One slot is enough: next empties it before reading on, and each merging loop stops right after
  // filling it. The kept record is not yet in traceRecordsRead; the call that takes it up counts
  // it.
  auto keep = [&](const SimulatorTraceRecord &record) {
    pendingRecord = std::make_shared<SimulatorTraceRecord>(record);
  };

  SimulatorTraceRecord record;
  if (!next(record))
    return false;
  // Callers reuse the same entry, so the previous text, address and kind must be cleared here.
  entry = TraceEntry();
  entry.timestamp = timestampOf(record);
  entry.recordIndex = traceRecordsRead;
  entry.source = int(record.word[6]);
  ++traceRecordsRead;
  const uint32_t address = record.word[1];
  const uint32_t size = record.word[2];
  const uint32_t value = record.word[3];

  switch (kindOf(record)) {
  case TraceRecord::DataWrite:
  case TraceRecord::DataRead:
    entry.kindBit = kindOf(record) == TraceRecord::DataWrite ? traceDataWrite : traceDataRead;
    entry.address = address;
    entry.text = QString::number(value);
    break;
  case TraceRecord::Instrumentation: {
    entry.kindBit = traceInstrumentation;
    const uint32_t port = address;
    if (isPortZeroCharacter(record)) {
      // A run of characters on port 0 is one entry.
      entry.text = QChar(char(value & 0xFF));
      SimulatorTraceRecord following;
      while (next(following)) {
        if (!isPortZeroCharacter(following)) {
          keep(following);
          break;
        }
        ++traceRecordsRead;
        entry.text += QChar(char(following.word[3] & 0xFF));
      }
      break;
    }
    if (size == 4 && port == 28) {
      entry.address = value & ~1u;
      entry.text = QString::number(port);
    } else if (size == 4 && (port == 29 || port == 30)) {
      // Ports 29 to 31 take their special kind only if a name is found. Otherwise the text stays
      // empty and the record is listed below as plain instrumentation.
      const QString name = functionContaining(value & ~1u);
      if (!name.isEmpty()) {
        entry.text = name + (port == 29 ? QStringLiteral(" Returned") : QStringLiteral(" Called"));
        entry.kindBit = port == 29 ? traceFunctionReturned : traceFunctionCalled;
      }
    } else if (size == 4 && port == 31) {
      const QString name = hostNameForAddress(value);
      if (!name.isEmpty()) {
        entry.text = name + QStringLiteral(" Scheduled");
        entry.kindBit = traceThreadScheduled;
      }
    }
    if (entry.text.isEmpty()) {
      // The hex width follows the payload size, at most 8 digits: port 3, size 2, value 0x1f gives
      // "#3 0x001f".
      if (size == 1 && printable(value & 0xFF))
        entry.text = QLatin1Char('#') + QString::number(port) + QLatin1Char(' ') + QChar(char(value & 0xFF));
      else
        entry.text = QLatin1Char('#') + QString::number(port) + QStringLiteral(" 0x") +
                     QStringLiteral("%1").arg(value, int(std::min<uint32_t>(size, 4) * 2), 16, QLatin1Char('0'));
    }
    break;
  }
  case TraceRecord::ExceptionEntered:
  case TraceRecord::ExceptionExited:
  case TraceRecord::ExceptionReturned: {
    static const char *const suffix[] = {" Entered", " Exited", " Resumed"};
    static const int bits[] = {traceExceptionEntered, traceExceptionExited, traceExceptionResumed};
    // Indexes both tables, so the three exception kinds must be numbered consecutively in the
    // order of the case labels.
    const int i = kindOf(record) - TraceRecord::ExceptionEntered;
    entry.text = exceptionName(int(value)) + QLatin1String(suffix[i]);
    entry.kindBit = bits[i];
    entry.address = address;
    break;
  }
  case TraceRecord::Sleeping: {
    entry.text = QStringLiteral("Sleeping");
    entry.kindBit = traceSleeping;
    SimulatorTraceRecord following;
    while (next(following)) {
      if (kindOf(following) != TraceRecord::Sleeping) {
        keep(following);
        break;
      }
      ++traceRecordsRead;
      // The entry ends with the timestamp of the last sleep record, whereas a run of characters
      // keeps that of its first.
      entry.timestamp = timestampOf(following);
    }
    break;
  }
  case TraceRecord::Overflow:
    entry.text = QStringLiteral("Trace Overflow");
    entry.kindBit = traceInvalid;
    break;
  default:
    // Tested on the raw word, before bit 0 is cleared.
    if (address == noAddress) {
      entry.text = QStringLiteral("***Invalid PC****");
      entry.kindBit = traceInvalid;
      break;
    }
    entry.address = address & ~1u;
    if (!skipDisassembly) {
      // Bit 0 of the recorded address selects Thumb: 0x8001 is listed as address 0x8000 in Thumb
      // state.
      entry.text = imageInstructionText(entry.address, (address & 1) || isMProfile());
      if (kindOf(record) == TraceRecord::InstructionNotExecuted)
        entry.text += QStringLiteral(" (Instruction Not Executed)");
    }
    break;
  }
  return true;
}

// An entry must pass the kind mask, the source and the function ranges in turn. Source number 0
// accepts all sources, and without ranges the include flag has no effect.
bool ARMDebugger::traceEntryPasses(const TraceEntry &entry, uint32_t kindMask) const
{
  if (!(uint32_t(entry.kindBit) & kindMask))
    return false;
  if (traceSourceNumber != 0 && entry.source != traceSourceNumber)
    return false;
  if (traceFilterRanges.empty())
    return true;
  bool inside = false;
  for (const auto &range : traceFilterRanges)
    if (entry.address >= range.first && entry.address < range.second) {
      inside = true;
      break;
    }
  // Including keeps entries inside a range, excluding keeps those outside.
  return inside == traceFilterInclude;
}

// Continues from the current position, so rewindTrace comes first for a full listing. The outputs
// are written only when true is returned.
bool ARMDebugger::nextTraceEntry(uint32_t kindMask, uint32_t &address, uint64_t &timestamp, QString &text,
                                 int &kindBit, uint32_t &recordIndex)
{
  TraceEntry entry;
  while (readTraceEntry(false, entry)) {
    if (!traceEntryPasses(entry, kindMask))
      continue;
    address = entry.address;
    timestamp = entry.timestamp;
    text = entry.text;
    kindBit = entry.kindBit;
    recordIndex = entry.recordIndex;
    return true;
  }
  return false;
}

// Reads the trace to its end; listing entries afterwards needs another rewindTrace.
int ARMDebugger::countTraceEntries(uint32_t kindMask)
{
  rewindTrace(0);
  int count = 0;
  TraceEntry entry;
  while (readTraceEntry(true, entry))
    if (traceEntryPasses(entry, kindMask))
      ++count;
  return count;
}

// Looks names up in the first loaded file only and skips those it can't find. Old ranges are
// dropped even when no file is loaded.
void ARMDebugger::setTraceFunctionFilter(bool include, const QStringList &functions)
{
  traceFilterInclude = include;
  traceFilterRanges.clear();
  ElfFile *elf = loadedFileList().empty() ? nullptr : loadedFileList().front()->elfFile();
  if (!elf)
    return;
  for (const QString &name : functions) {
    ElfSymbol *s = elf->findSymbol(name);
    if (!s)
      continue;
    const uint32_t address = s->value();
    uint32_t size = s->entry().st_size;
    if (size == 0) {
      bool isFunction = false;
      uint32_t length = 0;
      if (elf->symbolExtent(address, isFunction, length))
        size = length;
    }
    // The end is summed in 64 bits and capped: 0xFFFFFFF0 plus 0x20 would otherwise wrap to 0x10
    // and the range would hold nothing.
    if (address != 0 && size != 0)
      traceFilterRanges.emplace_back(address, uint32_t(std::min<uint64_t>(uint64_t(address) + size, 0xFFFFFFFFu)));
  }
}

// The list is empty for fewer than two sources, as there is nothing to choose between.
QStringList ARMDebugger::traceSources()
{
  ARMTargetInterface *t = armTarget();
  QStringList names;
  const int count = t ? t->traceSourceCount() : 0;
  if (count <= 1)
    return names;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    names << t->traceSourceName(i, id);
  }
  names << QStringLiteral("All");
  return names;
}

// Falls back to all sources when the name is unknown or there is no choice.
void ARMDebugger::selectTraceSource(const QString &name)
{
  traceSourceSelected = QStringLiteral("All");
  traceSourceNumber = 0;
  ARMTargetInterface *t = armTarget();
  const int count = t ? t->traceSourceCount() : 0;
  if (count <= 1)
    return;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    if (t->traceSourceName(i, id) == name) {
      traceSourceSelected = name;
      traceSourceNumber = id;
      return;
    }
  }
}

void ARMDebugger::clearExecutionCounts()
{
  executionCounts.clear();
  // Clearing the container invalidates its iterators, so the cursor must not be used until
  // loadExecutionCounts sets it again.
  executionCursorValid = false;
}

void ARMDebugger::loadExecutionCounts()
{
  if (ARMTargetInterface *t = armTarget())
    t->collectExecutionCounts(executionCounts);
  // Set after collecting, since filling the container may move its beginning.
  executionCursor = executionCounts.begin();
  executionCursorValid = true;
}

// The address is returned with bit 0 as stored, while the text is made from the even address.
bool ARMDebugger::nextExecutionCount(uint32_t &address, uint32_t &count, uint32_t &flags, QString &text)
{
  if (!executionCursorValid || executionCursor == executionCounts.end())
    return false;
  address = executionCursor->first;
  count = executionCursor->second;
  flags = 0;
  text = imageInstructionText(address & ~1u, (address & 1) || isMProfile());
  ++executionCursor;
  return true;
}
