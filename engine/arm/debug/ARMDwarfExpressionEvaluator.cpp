/*
 * Evaluates variable locations and expressions against a stopped ARM target, reading core
 * registers through the selected frame and VFP registers and memory through the debugger's target
 * interfaces. A register number picks the path: 0-15 goes to the frame, 64-95 to coprocessor
 * transfers, and a number with bit 31 set is split into pieces that take one of those two paths.
 * The word-sized reads used by location programs answer 0 when something cannot be reached, while
 * the memory-space methods throw so that the expression fails. Values pass between host integers
 * and byte buffers in target byte order. A function call builds on the same helpers: it converts
 * the arguments, places them in registers and on the stack, runs the function, and restores what
 * it overwrote before wrapping the result.
 */
#include "ARMDwarfExpressionEvaluator.h"

#include "ARMDebugger.h"
#include "ARMElfSymbol.h"
#include "ARMFileAttributes.h"
#include "ARMFrame.h"
#include "ARMTargetInterface.h"
#include "AddressRangeList.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSymbol.h"
#include "ExpressionValue.h"
#include "HException.h"
#include "ParserException.h"
#include "VarInfo.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <cstring>
#include <vector>

namespace
{
// The DWARF codes a call reads.
constexpr uint32_t DW_TAG_formal_parameter = 0x05;
constexpr uint32_t DW_TAG_pointer_type = 0x0f;
constexpr uint32_t DW_TAG_base_type = 0x24;
constexpr uint32_t DW_TAG_subprogram = 0x2e;
constexpr uint32_t DW_AT_byte_size = 0x0b;
constexpr uint32_t DW_AT_encoding = 0x3e;

// Both ends are included: 64 is s0 and 95 is s31. Callers subtract vfpBase to get the single's
// index, so this test has to come before that subtraction.
bool isVFP(uint32_t number)
{
  return number >= ARMDwarfExpressionEvaluator::vfpBase && number <= ARMDwarfExpressionEvaluator::vfpLast;
}

// Test this before the plain ranges. A composite number is 0x80000000 or more, so without the test
// it would match no range and the value would be treated as unavailable.
bool isComposite(uint32_t number)
{
  return (number & 0x80000000u) != 0;
}

// The register of piece `index` of a composite number.
uint32_t pieceRegister(uint32_t number, int index)
{
  // The mask drops the composite flag, so it does not leak into the top byte; the fourth piece can
  // therefore name numbers up to 0x7F. For 0x80000100, piece 0 is r0 and piece 1 is r1. From the
  // fifth piece on the answer is 0xFF, which is neither a core nor a VFP number, so reads give 0
  // there and writes skip it.
  return index < 4 ? ((number & 0x7FFFFFFFu) >> (8 * index)) & 0xFF : 0xFF;
}
}

ARMDwarfExpressionEvaluator::ARMDwarfExpressionEvaluator(ARMDebugger *debugger, bool bigEndian)
  : ElfDwarfDebuggerDwarfExpressionEvaluator(debugger, bigEndian, 4), arm(debugger)
{
}

ARMDwarfExpressionEvaluator::~ARMDwarfExpressionEvaluator() = default;

// The cast gives null both when no frame is selected and when the frame is not an ARM one, so
// callers test the result before using it.
ARMFrame *ARMDwarfExpressionEvaluator::selectedFrame() const
{
  return dynamic_cast<ARMFrame *>(currentFrame());
}

ARMTargetInterface *ARMDwarfExpressionEvaluator::target() const
{
  return arm ? arm->armTarget() : nullptr;
}

// ---------------------------------------------------------------------------
// The location machine

uint32_t ARMDwarfExpressionEvaluator::readMemoryWord(uint32_t address)
{
  return readSized(address, 4);
}

// Failure and a stored zero look the same to the caller: a missing memory interface, a size of 0,
// a refused read and an HException all return 0. Use the readSpace methods where an error must
// surface.
uint32_t ARMDwarfExpressionEvaluator::readSized(uint32_t address, uint32_t size)
{
  TargetMemoryInterface *memory = arm ? arm->targetMemoryInterface() : nullptr;
  if (!memory || size == 0)
    return 0;
  // The buffer and the result hold four bytes, so a larger request is cut to the first four bytes
  // at the address.
  if (size > 4)
    size = 4;
  unsigned char bytes[4] = {};
  try {
    if (!memory->readBytes(address, size, bytes))
      return 0;
  } catch (const HException &) {
    return 0;
  }
  uint32_t value = 0;
  // The first byte is the lowest on a little-endian target and the highest on a big-endian one.
  // The bytes 12 34 with size 2 give 0x3412 or 0x1234.
  for (uint32_t i = 0; i < size; ++i)
    value |= uint32_t(bytes[i]) << (8 * (targetBigEndian() ? size - 1 - i : i));
  return value;
}

uint32_t ARMDwarfExpressionEvaluator::coreRegister(int number) const
{
  ARMFrame *f = selectedFrame();
  return f ? f->reg(number) : 0;
}

uint32_t ARMDwarfExpressionEvaluator::stackPointer()
{
  return coreRegister(ARMDebugger::SP);
}

uint32_t ARMDwarfExpressionEvaluator::programCounter()
{
  return coreRegister(ARMDebugger::PC);
}

// With a positive call length the result is the last byte of the span that starts at the program
// counter, not the first byte after it. A program counter of 0x1000 and a length of 4 give 0x1003,
// so a lookup by address still falls inside that span even where a range ends with it.
uint32_t ARMDwarfExpressionEvaluator::locationAddress()
{
  ARMFrame *f = selectedFrame();
  if (!f)
    return 0;
  return f->callLength() > 0 ? f->reg(ARMDebugger::PC) + uint32_t(f->callLength()) - 1 : f->reg(ARMDebugger::PC);
}

// Numbers outside 0-15 and 64-95 give 0. Composite numbers are not split here; the overload that
// fills a buffer does that.
uint32_t ARMDwarfExpressionEvaluator::readRegister(uint32_t number)
{
  if (number < 16)
    return coreRegister(int(number));
  // A value in pieces may lie in VFP registers.
  uint32_t value = 0;
  if (isVFP(number))
    readSingle(int(number - vfpBase), value);
  return value;
}

// Without a type the value counts as four bytes wide. A core value of up to 4 bytes is the whole
// register, not masked to its size, and one of 5 to 8 bytes takes its low word from the named
// register and its high word from the next. Combinations of number and size not matched below give
// 0.
uint64_t ARMDwarfExpressionEvaluator::readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *type)
{
  const uint32_t size = type ? typeSize(type) : 4;
  if (number <= 14) {
    if (size <= 4)
      return coreRegister(int(number));
    if (size <= 8)
      return uint64_t(coreRegister(int(number))) | uint64_t(coreRegister(int(number) + 1)) << 32;
    return 0;
  }
  if (isVFP(number)) {
    if (size == 4) {
      uint32_t v = 0;
      return readSingle(int(number - vfpBase), v) ? v : 0;
    }
    if (size == 8) {
      uint64_t v = 0;
      // Two singles overlay one double, so the single's index is halved: DWARF number 66 is s2 and
      // therefore d1.
      return readDouble(int(number - vfpBase) / 2, v) ? v : 0;
    }
  }
  return 0;
}

// The debugger computes the address, so both a selected ARM frame and a debugger are needed;
// otherwise it is 0.
uint32_t ARMDwarfExpressionEvaluator::frameAddress()
{
  ARMFrame *f = selectedFrame();
  return f && arm ? arm->frameAddress(f) : 0;
}

// ---------------------------------------------------------------------------
// VFP registers, as the VMOV instructions reach them

bool ARMDwarfExpressionEvaluator::readSingle(int n, uint32_t &value) const
{
  ARMTargetInterface *t = target();
  value = 0;
  try {
    // The single's number is split as the instruction encodes it, with the lowest bit apart from
    // the other four: s5 passes 4 and 2, s4 passes 0 and 2. The range check runs before the
    // transfer, and a result other than 1 counts as failure.
    return t && n >= 0 && n < 32 && t->readCoprocessor(10, 0, (n & 1) * 4, n >> 1, 0, value) == 1;
  } catch (const HException &) {
    return false;
  }
}

bool ARMDwarfExpressionEvaluator::writeSingle(int n, uint32_t value) const
{
  ARMTargetInterface *t = target();
  try {
    return t && n >= 0 && n < 32 && t->writeCoprocessor(10, 0, (n & 1) * 4, n >> 1, 0, value) == 1;
  } catch (const HException &) {
    return false;
  }
}

// Covers d0 to d15, the doubles that overlay s0-s31. The value is set to 0 first and assigned
// again only after a successful transfer, so on failure the caller sees 0 along with false.
bool ARMDwarfExpressionEvaluator::readDouble(int k, uint64_t &value) const
{
  ARMTargetInterface *t = target();
  uint32_t words[2] = {0, 0};
  value = 0;
  try {
    if (!t || k < 0 || k >= 16 || t->readCoprocessor64(11, 1, k, words) != 1)
      return false;
  } catch (const HException &) {
    return false;
  }
  value = uint64_t(words[0]) | uint64_t(words[1]) << 32;
  return true;
}

bool ARMDwarfExpressionEvaluator::writeDouble(int k, uint64_t value) const
{
  ARMTargetInterface *t = target();
  try {
    // The low word goes first, matching the order in which readDouble joins its two words.
    return t && k >= 0 && k < 16 && t->writeCoprocessor64(11, 1, k, uint32_t(value), uint32_t(value >> 32)) == 1;
  } catch (const HException &) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Memory of the four kinds

void ARMDwarfExpressionEvaluator::readTargetMemory(TargetMemoryInterface *memory, uint32_t address, int length,
                                                   void *destination, bool passErrors)
{
  // A length of zero or less succeeds without touching the memory, even when there is no memory
  // interface. That is why this test precedes the null check.
  if (length <= 0)
    return;
  if (!memory)
    throw ParserException("Memory read failure");
  auto *out = static_cast<unsigned char *>(destination);
  // With passErrors set, an HException from the memory reaches the caller unchanged and a plain
  // false becomes one that names the address. Otherwise both end as the same ParserException
  // below. A null memory interface gives a ParserException in either mode.
  if (passErrors) {
    if (!memory->readBytes(address, unsigned(length), out))
      throw HException(TargetMemoryInterface::readFailedText(address).toStdString());
    return;
  }
  bool ok = false;
  try {
    ok = memory->readBytes(address, unsigned(length), out);
  } catch (const HException &) {
    ok = false;
  }
  if (!ok)
    throw ParserException("Memory read failure");
}

// Nothing is caught here, so an exception thrown by the memory interface reaches the caller as it
// is.
void ARMDwarfExpressionEvaluator::writeTargetMemory(TargetMemoryInterface *memory, uint32_t address, int length,
                                                    const void *source)
{
  if (length <= 0)
    return;
  if (!memory)
    throw ParserException("Memory write failure");
  memory->writeBytes(address, unsigned(length), static_cast<const unsigned char *>(source));
}

void ARMDwarfExpressionEvaluator::readSpace3(uint32_t address, int length, void *destination)
{
  readTargetMemory(arm ? arm->targetMemoryInterface() : nullptr, address, length, destination, false);
}

void ARMDwarfExpressionEvaluator::writeSpace3(uint32_t address, int length, const void *source)
{
  // The debugger's write checks the memory took the bytes and reports a
  // failure; the evaluator turns it into the expression's error.
  if (length <= 0)
    return;
  if (!arm || !arm->writeMemoryBlock(address, uint32_t(length), static_cast<const unsigned char *>(source)))
    throw ParserException("Memory write failure");
}

// Differs from kind 3 in asking the target for its active memory interface at the moment of
// access, so the answer can change between two calls. Do not cache it.
void ARMDwarfExpressionEvaluator::readSpace2(uint32_t address, int length, void *destination)
{
  ARMTargetInterface *t = target();
  readTargetMemory(t ? t->activeMemoryInterface() : nullptr, address, length, destination, false);
}

void ARMDwarfExpressionEvaluator::writeSpace2(uint32_t address, int length, const void *source)
{
  ARMTargetInterface *t = target();
  writeTargetMemory(t ? t->activeMemoryInterface() : nullptr, address, length, source);
}

// A zero-length access passes quietly, as it does for the other kinds; any real access is an
// error.
void ARMDwarfExpressionEvaluator::readSpace1(uint32_t, int length, void *)
{
  if (length > 0)
    throw ParserException("ARM targets have no memory of this kind");
}

void ARMDwarfExpressionEvaluator::writeSpace1(uint32_t, int length, const void *)
{
  if (length > 0)
    throw ParserException("ARM targets have no memory of this kind");
}

// Passes true for passErrors, the one difference from readSpace3, so the memory's own error text
// is kept.
void ARMDwarfExpressionEvaluator::readSpace0(uint32_t address, int length, void *destination)
{
  readTargetMemory(arm ? arm->targetMemoryInterface() : nullptr, address, length, destination, true);
}

void ARMDwarfExpressionEvaluator::writeSpace0(uint32_t address, int length, const void *source)
{
  writeTargetMemory(arm ? arm->targetMemoryInterface() : nullptr, address, length, source);
}

// ---------------------------------------------------------------------------
// Registers

void ARMDwarfExpressionEvaluator::storePiece(unsigned char *out, uint32_t value, int length) const
{
  // A short last piece takes the low-order bytes.
  for (int i = 0; i < length; ++i)
    out[i] = uint8_t(value >> (8 * (targetBigEndian() ? length - 1 - i : i)));
}

// The inverse of storePiece. With fewer than four bytes the missing high-order bits are 0, so
// writing a 2-byte value to a register clears its upper half: the big-endian bytes 12 34 become
// 0x00001234.
uint32_t ARMDwarfExpressionEvaluator::loadPiece(const unsigned char *in, int length) const
{
  uint32_t value = 0;
  for (int i = 0; i < length; ++i)
    value |= uint32_t(in[i]) << (8 * (targetBigEndian() ? length - 1 - i : i));
  return value;
}

void ARMDwarfExpressionEvaluator::readRegister(uint32_t number, int length, void *destination)
{
  if (length <= 0)
    return;
  auto *out = static_cast<unsigned char *>(destination);
  // Clearing first defines the result for the paths that store nothing, such as a VFP length other
  // than 4, 8 or 16, an unknown number or a failed status register read. No error is reported for
  // these; the caller gets zero bytes.
  std::memset(out, 0, size_t(length));
  if (isComposite(number)) {
    for (int at = 0, index = 0; at < length; at += 4, ++index) {
      const uint32_t r = pieceRegister(number, index);
      uint32_t v = 0;
      if (r < 16)
        v = coreRegister(int(r));
      else if (isVFP(r))
        readSingle(int(r - vfpBase), v);
      // The last piece may be short: a length of 6 stores four bytes of the first register and two
      // of the second.
      storePiece(out + at, v, std::min(4, length - at));
    }
    return;
  }
  if (number < 16) {
    // Consecutive registers supply consecutive words. Past r15 the words are 0, so 12 bytes from
    // register 14 are r14, r15 and a zero word.
    for (int at = 0, r = int(number); at < length; at += 4, ++r)
      storePiece(out + at, r < 16 ? coreRegister(r) : 0, std::min(4, length - at));
    return;
  }
  if (isVFP(number)) {
    const int n = int(number - vfpBase);
    if (length == 4) {
      uint32_t v = 0;
      readSingle(n, v);
      storePiece(out, v, 4);
    } else if (length == 8 || length == 16) {
      // A 16-byte value is two neighbouring doubles, the lower-numbered one first in either byte
      // order. Only the words inside a double swap places: on a big-endian target the low word
      // goes to offset 4, so 0x1122334455667788 is stored as 11 22 up to 88.
      for (int part = 0; part < length / 8; ++part) {
        uint64_t v = 0;
        readDouble(n / 2 + part, v);
        storePiece(out + 8 * part + (targetBigEndian() ? 4 : 0), uint32_t(v), 4);
        storePiece(out + 8 * part + (targetBigEndian() ? 0 : 4), uint32_t(v >> 32), 4);
      }
    }
    return;
  }
  // The status and banked registers named in expressions ("cpsr",
  // "sp_main", ...) are the debugger's own numbers.
  if (number < 64 && arm && length <= 8) {
    uint64_t v = 0;
    // When the debugger cannot supply the register, the buffer keeps the zeros set at the start.
    // The limit of 8 bytes in the condition above comes from the 64-bit intermediate value.
    if (arm->readRegisterValue(selectedFrame(), number, length, true, v))
      for (int i = 0; i < length; ++i)
        out[i] = uint8_t(v >> (8 * (targetBigEndian() ? length - 1 - i : i)));
  }
}

// Updates the frame's own copy first, so later reads through that frame see the new value. The
// write to the core follows only for frame 0; with an outer frame selected, this method sends
// nothing to the core, whose registers belong to the innermost call. Without an ARM frame or a
// debugger it does nothing.
void ARMDwarfExpressionEvaluator::setCoreRegister(int number, uint32_t value)
{
  ARMFrame *f = selectedFrame();
  if (!f || !arm)
    return;
  f->setReg(number, value);
  // The innermost frame's registers are the core's.
  if (arm->frameCount() > 0 && arm->armFrame(0) == f)
    arm->writeRegisterValue(nullptr, uint32_t(number), 4, value, true);
}

// Mirrors the buffer form of readRegister in layout and byte order, but leaves out the program
// counter on each path. Numbers and lengths that match no case are ignored without an error.
void ARMDwarfExpressionEvaluator::writeRegister(uint32_t number, int length, const void *source)
{
  if (length <= 0)
    return;
  const auto *in = static_cast<const unsigned char *>(source);
  if (isComposite(number)) {
    for (int at = 0, index = 0; at < length; at += 4, ++index) {
      // Pieces naming r15, or lying beyond the fourth, match neither branch below, so their bytes
      // are dropped while the remaining pieces are still written.
      const uint32_t r = pieceRegister(number, index);
      const uint32_t v = loadPiece(in + at, std::min(4, length - at));
      if (r < 15)
        setCoreRegister(int(r), v);
      else if (isVFP(r))
        writeSingle(int(r - vfpBase), v);
    }
    return;
  }
  if (number < 15) {
    // The program counter is not written this way.
    for (int at = 0, r = int(number); at < length && r < 15; at += 4, ++r)
      setCoreRegister(r, loadPiece(in + at, std::min(4, length - at)));
    return;
  }
  if (isVFP(number)) {
    const int n = int(number - vfpBase);
    if (length == 4) {
      writeSingle(n, loadPiece(in, 4));
    } else if (length == 8 || length == 16) {
      for (int part = 0; part < length / 8; ++part) {
        // The offsets must stay the same as in readRegister, or a value read and written back on a
        // big-endian target would have its words exchanged.
        const uint32_t low = loadPiece(in + 8 * part + (targetBigEndian() ? 4 : 0), 4);
        const uint32_t high = loadPiece(in + 8 * part + (targetBigEndian() ? 0 : 4), 4);
        writeDouble(n / 2 + part, uint64_t(low) | uint64_t(high) << 32);
      }
    }
    return;
  }
  // Register 15 reaches this point because the core branch stops at 14, so it has to be excluded
  // here as well. What remains is 16-63, which the debugger writes itself for the selected frame.
  if (number != 15 && number < 64 && arm && length <= 8) {
    uint64_t v = 0;
    for (int i = 0; i < length; ++i)
      v |= uint64_t(in[i]) << (8 * (targetBigEndian() ? length - 1 - i : i));
    arm->writeRegisterValue(selectedFrame(), number, length, v, true);
  }
}

int ARMDwarfExpressionEvaluator::registerNumber(const QString &name)
{
  return arm ? arm->registerNumber(name) : ARMDebugger::unknownRegister;
}

QString ARMDwarfExpressionEvaluator::registerNameOf(uint32_t number, uint32_t size, int32_t offset)
{
  return registerLocationText(number, size, offset);
}

// The offset counts bytes from the start of the register and moves the name on by whole registers:
// number 4, size 8 and offset 4 give "r5+r6". A negative offset also works, since the unsigned
// addition wraps back: r4 with -4 is r3. Composite numbers and 16-byte VFP values ignore the
// offset.
QString ARMDwarfExpressionEvaluator::registerLocationText(uint32_t number, uint32_t size, int32_t offset)
{
  if (isComposite(number)) {
    QString text;
    // One name is produced for each four bytes of size. 0x80004100 with size 8 has the pieces 0x00
    // and 0x41, which is 65, and reads "r0+s1". A piece that names neither kind ends the text,
    // keeping the names found so far.
    for (uint32_t at = 0, index = 0; at < size; at += 4, ++index) {
      const uint32_t r = pieceRegister(number, int(index));
      QChar letter;
      uint32_t n = 0;
      if (r < 16) {
        letter = QLatin1Char('r');
        n = r;
      } else if (isVFP(r)) {
        letter = QLatin1Char('s');
        n = r - vfpBase;
      } else {
        break;
      }
      if (index > 0)
        text += QLatin1Char('+');
      text += letter + QString::number(n);
    }
    return text;
  }
  if (number < 16) {
    uint32_t r = number + uint32_t(offset / 4);
    QString text = QStringLiteral("r%1").arg(r);
    for (uint32_t at = 4; at < size; at += 4)
      text += QStringLiteral("+r%1").arg(++r);
    return text;
  }
  if (isVFP(number)) {
    const uint32_t n = number - vfpBase;
    switch (size) {
    case 4:
      return QStringLiteral("s%1").arg(n + uint32_t(offset / 4));
    case 8:
      return QStringLiteral("d%1").arg(n / 2 + uint32_t(offset / 8));
    case 16:
      return QStringLiteral("d%1+d%2").arg(n / 2).arg(n / 2 + 1);
    default:
      return QString();
    }
  }
  return QString();
}

// ---------------------------------------------------------------------------
// Queries of the debugger

bool ARMDwarfExpressionEvaluator::isValidNode(uint32_t address)
{
  TargetMemoryInterface *memory = arm ? arm->targetMemoryInterface() : nullptr;
  if (!memory)
    return false;
  const AddressRangeList &ranges = memory->accessibleRanges();
  // Keeps address + 3 from wrapping: 0xFFFFFFFD would end at 0, below its own start. 0xFFFFFFFC is
  // the last address whose four bytes fit.
  if (address > 0xFFFFFFFCu)
    return false;
  return ranges.findRange(address, address + 3) != nullptr;
}

XMLElement *ARMDwarfExpressionEvaluator::typeViewDocument()
{
  XMLDocument *document = arm ? arm->typeInterpretationDocument() : nullptr;
  if (!document)
    return nullptr;
  // The document may start with nodes that are not elements, so the top-level siblings are walked
  // until the first element is found.
  for (XMLNode *n = document->root; n; n = n->nextSibling)
    if (auto *e = dynamic_cast<XMLElement *>(n))
      return e;
  return nullptr;
}

bool ARMDwarfExpressionEvaluator::isReservedMember(const QString &name) const
{
  if (!arm)
    return false;
  const QString reserved = arm->reservedMemberName();
  // The empty test is needed because contains() is true for an empty text, which would hide every
  // member. The reserved text is compared as the debugger gives it, so it must be lower case to
  // match the lowered name.
  return !reserved.isEmpty() && name.toLower().contains(reserved);
}

std::optional<QString> ARMDwarfExpressionEvaluator::macroDefinition(const QString &identifier) const
{
  DwarfInformation *information = dwarf();
  auto *self = const_cast<ARMDwarfExpressionEvaluator *>(this);
  if (!information)
    return std::nullopt;
  QString file = self->scopeFile();
  if (file.isEmpty() && arm && self->hasScope()) {
    QString program;
    // A negative line means the address has no source line. The file name is cleared then, so that
    // nothing the lookup may have put there is used for the macro search.
    if (arm->lineOfAddress(self->scopeAddress(), program, file) < 0)
      file.clear();
  }
  if (file.isEmpty())
    return std::nullopt;
  const std::optional<std::string> value = information->macroValueAt(identifier.toLatin1().constData(), Path(file));
  if (!value)
    return std::nullopt;
  return QString::fromStdString(*value);
}

// ---------------------------------------------------------------------------
// Calling a function of the program

bool ARMDwarfExpressionEvaluator::usesVFPCalls() const
{
  // Tag_ABI_VFP_args (28) of the "aeabi" attributes: 1 for VFP registers.
  return armFileAttribute(elfFile(), 28) == 1u;
}

// Works in stages whose order matters: convert and check the arguments, find the entry address and
// instruction set, assign registers and stack words, save and overwrite target state, run,
// restore. Count and type errors are thrown before this method has written anything to the target,
// so they need no clean-up.
ExpressionValue ARMDwarfExpressionEvaluator::call(MarkerType *function, const QList<ExpressionValue> &arguments)
{
  auto *marker = dynamic_cast<VarInfo *>(function);
  DwarfDebuggingInformationEntry *entry = marker ? marker->typeEntry() : nullptr;
  if (!marker || !entry || entry->tag != DW_TAG_subprogram)
    throw ParserException("not a function");
  const uint32_t address = uint32_t(marker->location());

  // The arguments, parameter by parameter: raw bits, size in bytes and
  // whether they are floating point.
  struct Argument
  {
    uint64_t bits;
    int size;
    bool floating;
  };
  std::vector<Argument> values;
  int used = 0;
  int parameters = 0;
  for (DwarfDebuggingInformationEntry *child = entry->firstChild(); child; child = child->nextSibling()) {
    if (child->tag != DW_TAG_formal_parameter)
      continue;
    // Reading stops after 64 parameters. If arguments are still left over then, the check after
    // the loop rejects the call as having too many.
    if (++parameters > 64)
      break;
    if (used >= arguments.size())
      throw ParserException("not enough arguments");
    ExpressionValue value = arguments[used++];
    value.resolveMarker();
    // A parameter without a type takes the argument with its own size and kind.
    if (DwarfDebuggingInformationEntry *declared = typeOf(child)) {
      DwarfDebuggingInformationEntry *type = stripTypedefs(declared);
      if (!type || (type->tag != DW_TAG_base_type && type->tag != DW_TAG_pointer_type))
        throw ParserException("only integer and pointer argument types are supported");
      DwarfAttribute attribute;
      // The declared byte size wins, a pointer without one counts as 4 bytes, and otherwise the
      // argument's own size stands.
      int size = value.size();
      if (type->ownAttribute(DW_AT_byte_size, attribute))
        size = int(attribute.unsignedValue());
      else if (type->tag == DW_TAG_pointer_type)
        size = 4;
      int encoding = 0;
      if (type->ownAttribute(DW_AT_encoding, attribute))
        encoding = int(attribute.unsignedValue());
      int kind = ExpressionValue::Unsigned;
      // These are the DW_ATE codes of the DWARF standard: 2 is boolean, 3 and 4 are complex and
      // real floating point, 5 and 6 are signed integer and signed character, 13 is signed fixed
      // point. Anything else, including the 0 left for a pointer without an encoding, is passed as
      // unsigned.
      switch (encoding) {
      case 2: kind = ExpressionValue::Boolean; break;
      case 3:
      case 4: kind = ExpressionValue::Floating; break;
      case 5:
      case 6:
      case 13: kind = ExpressionValue::Signed; break;
      default: kind = ExpressionValue::Unsigned; break;
      }
      if (kind == ExpressionValue::Floating) {
        value = ExpressionValue::fromDouble(size, value.toDouble());
      } else if (kind == ExpressionValue::Boolean) {
        value = ExpressionValue::fromBool(value.isTrue());
      } else {
        // A floating argument for an integer parameter is cut towards zero, so 3.9 becomes 3 and
        // -3.9 becomes -3.
        const int64_t integer = value.kind() == ExpressionValue::Floating ? int64_t(value.toDouble())
                                                                          : value.toInt64();
        value = kind == ExpressionValue::Signed ? ExpressionValue::fromSigned(integer, size)
                                                : ExpressionValue::fromUnsigned(uint64_t(integer), size);
      }
      // fromBool takes no size, so the declared size is applied here, before the size decides
      // between one and two words below.
      value.setSize(size);
    }
    // Arguments travel in whole words: a size of 1 to 4 takes one word, a larger one two.
    values.push_back({value.toRawBits(), value.size() > 4 ? 8 : 4, value.kind() == ExpressionValue::Floating});
  }
  if (used < arguments.size())
    throw ParserException("too many arguments");

  ARMTargetInterface *t = target();
  if (!t || !arm)
    throw ParserException("no target to call the function on");

  // Thumb code is entered with bit 0 set.
  uint32_t entryAddress = address & ~1u;
  // The fallback when no symbol decides: M-profile cores run only Thumb code, other cores are
  // taken to start in ARM state.
  bool thumb = arm->isMProfile();
  if (ElfFile *elf = elfFile()) {
    std::vector<ElfSymbol *> symbols;
    // Bit 0 was cleared before the lookup, so that a Thumb function is found by its real address.
    // The first ARM symbol at exactly this address whose kind is not Other decides. A Thumb
    // function at 0x8000 is entered as 0x8001, an ARM one as 0x8000.
    if (elf->symbolsAtAddress(entryAddress, symbols))
      for (ElfSymbol *s : symbols)
        if (auto *a = dynamic_cast<ARMElfSymbol *>(s))
          if (a->value() == entryAddress && a->kind() != ARMElfSymbol::Other) {
            thumb = a->isThumb();
            break;
          }
  }
  if (thumb)
    entryAddress |= 1u;

  // The procedure call standard: words in r0-r3, then on the stack; an
  // 8-byte value starts in an even register or at an 8-byte aligned stack
  // offset, and is never split between registers and stack.  A program
  // built for VFP calls takes floating-point values in s0-s15 (doubles in
  // d0-d7, singles filling the gaps) until they run out.
  const bool vfpCalls = usesVFPCalls();
  uint32_t r[4] = {0, 0, 0, 0};
  std::vector<uint32_t> stackWords;
  std::vector<std::pair<int, uint32_t>> vfpArguments;  // single register, word
  // Bit n is set once single n is taken; a double takes two neighbouring bits.
  uint32_t singlesUsed = 0;
  bool vfpFull = false;
  int next = 0;
  for (const auto &v : values) {
    const uint32_t low = uint32_t(v.bits), high = uint32_t(v.bits >> 32);
    if (vfpCalls && v.floating && !vfpFull) {
      int at = -1;
      // The search restarts at s0 for each value, which is how singles fill gaps. For float,
      // double, float the first takes s0, the double skips to s2 and s3 because s0 is taken, and
      // the last float gets s1.
      for (int n = 0; n < 16 && at < 0; n += v.size == 8 ? 2 : 1) {
        const uint32_t need = v.size == 8 ? 3u << n : 1u << n;
        if (!(singlesUsed & need))
          at = n;
      }
      if (at >= 0) {
        singlesUsed |= v.size == 8 ? 3u << at : 1u << at;
        vfpArguments.emplace_back(at, low);
        if (v.size == 8)
          vfpArguments.emplace_back(at + 1, high);
        continue;
      }
      vfpFull = true;
      if (v.size == 8 && (stackWords.size() & 1))
        stackWords.push_back(0);
      stackWords.push_back(low);
      if (v.size == 8)
        stackWords.push_back(high);
      continue;
    }
    if (v.size == 8) {
      // Rounds up to an even register. After one integer, an 8-byte value goes to r2 and r3 and r1
      // stays unused; after three integers, 3 becomes 4 and both words go to the stack.
      next = (next + 1) & ~1;
      if (next + 2 <= 4) {
        r[next++] = low;
        r[next++] = high;
        continue;
      }
      next = 4;
      // An odd word count would put the value at an offset that is not a multiple of 8, so a zero
      // word pads it. This relies on the stack pointer itself being aligned to 8 below.
      if (stackWords.size() & 1)
        stackWords.push_back(0);
      stackWords.push_back(low);
      stackWords.push_back(high);
    } else if (next < 4) {
      r[next++] = low;
    } else {
      stackWords.push_back(low);
    }
  }

  // The stack words go below the current stack pointer, which stays 8-byte
  // aligned; the words they replace are put back after the call, also when
  // it fails or does not return in time.
  const uint32_t extra = uint32_t(stackWords.size());
  // Read without a frame, so the stack pointer does not come from the selected frame. With an
  // outer frame selected, that frame's value could place the arguments over the stack of inner
  // calls.
  uint32_t sp = uint32_t(arm->readRegister(nullptr, ARMDebugger::SP, 4, true));
  std::vector<std::pair<uint32_t, uint32_t>> saved;
  // Writes back just the words recorded so far, so it also suits a failure halfway through the
  // copying.
  auto restoreStack = [&]() {
    for (const auto &word : saved)
      t->writeUint32s(word.first, 1, &word.second);
  };
  if (extra) {
    // Rounding down can leave a gap above the arguments, which is harmless: three words below
    // 0x20001000 give 0x20000FF4, aligned to 0x20000FF0.
    sp = (sp - 4 * extra) & ~7u;
    try {
      for (uint32_t i = 0; i < extra; ++i) {
        const uint32_t at = sp + 4 * i;
        uint32_t old = 0;
        if (!t->readUint32s(at, 1, &old))
          throw ParserException("Memory read failure");
        // Recorded before the overwrite, so that a write that throws still has its old word put
        // back.
        saved.emplace_back(at, old);
        t->writeUint32s(at, 1, &stackWords[i]);
      }
    } catch (...) {
      restoreStack();
      throw;
    }
  } else {
    // With no stack words, no address is prepared and all ones are passed in place of a stack
    // pointer.
    sp = 0xFFFFFFFFu;
  }

  // The VFP argument registers are the caller's again afterwards.
  DwarfDebuggingInformationEntry *returnType = typeOf(entry);
  const uint32_t size = returnType ? typeSize(returnType) : 0;
  DwarfDebuggingInformationEntry *plainReturn = returnType ? stripTypedefs(returnType) : nullptr;
  DwarfAttribute returnEncoding;
  // Only a real floating-point result of 4 or 8 bytes in a VFP-call program is fetched from s0 and
  // s1. Everything else, floating-point results of other programs included, is taken from r0 and
  // r1.
  const bool floatReturn = vfpCalls && plainReturn && plainReturn->tag == DW_TAG_base_type &&
                           plainReturn->ownAttribute(DW_AT_encoding, returnEncoding) &&
                           returnEncoding.unsignedValue() == 4 && (size == 4 || size == 8);
  uint32_t callerSingles[16] = {};
  // Must run before the argument registers are loaded below, or the saved values would be the
  // arguments.
  if (vfpCalls)
    for (int n = 0; n < 16; ++n)
      readSingle(n, callerSingles[n]);
  auto restoreSingles = [&]() {
    if (vfpCalls)
      for (int n = 0; n < 16; ++n)
        writeSingle(n, callerSingles[n]);
  };

  uint32_t r0 = 0, r1 = 0;
  try {
    for (const auto &a : vfpArguments)
      writeSingle(a.first, a.second);
    r0 = t->executeFunction(entryAddress, r[0], r[1], r[2], r[3], sp, callTimeoutMs, &r1);
    // The result has to be copied into locals here, because restoreSingles overwrites s0 and s1
    // afterwards.
    if (floatReturn) {
      readSingle(0, r0);
      if (size == 8)
        readSingle(1, r1);
    }
  } catch (...) {
    // A failed or timed-out call undoes the same state as a successful one and then passes the
    // original exception on.
    restoreStack();
    restoreSingles();
    throw;
  }
  restoreStack();
  restoreSingles();

  // A subprogram without a type returns nothing, so the expression gets an undefined value and r0
  // is ignored.
  if (!returnType)
    return ExpressionValue::undefinedValue();
  // The result becomes a constant holding the raw bits under the declared return type, with r1 as
  // the high word: r0 = 0x55667788 and r1 = 0x11223344 give 0x1122334455667788. The size comes
  // from the return type and tells how much of this counts.
  auto *result = new VarInfo(this, DebugMarkerType::Constant, uint64_t(r0) | uint64_t(r1) << 32, returnType, 0,
                             size, 0, 0, false, 4);
  adoptVariable(result);
  return valueOf(result);
}
