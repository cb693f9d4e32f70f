#include "VarInfo.h"

#include "DwarfAttribute.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfExpressionEvaluator.h"
#include "ElfFile.h"
#include "ExpressionValue.h"
#include "MemoryBlockInterface.h"

#include <vector>

VarInfo::VarInfo(DwarfExpressionEvaluator *evaluator, uint32_t kind, uint64_t location,
                 DwarfDebuggingInformationEntry *typeEntry, int32_t offset, uint32_t size, int32_t bitOffset,
                 int32_t bitSize, bool reverseBitOrder, int addressWidth)
    : m_typeEntry(typeEntry), m_evaluator(evaluator)
{
  setKind(kind);
  setLocation(location);
  setOffset(offset);
  setSize(size);
  setBitOffset(bitOffset);
  setBitSize(bitSize);
  setReverseBitOrder(reverseBitOrder);
  setAddressWidth(addressWidth);
}

VarInfo::VarInfo(const VarInfo &other) = default;

VarInfo::VarInfo(DwarfExpressionEvaluator *evaluator, uint32_t registerNumber, int32_t bitOffset,
                 bool reverseBitOrder, int addressWidth)
    : VarInfo(evaluator, Register, registerNumber, nullptr, 0, 0, bitOffset, 0, reverseBitOrder, addressWidth)
{
}

VarInfo::~VarInfo() = default;

ExpressionValue VarInfo::value()
{
  // A function or label is its address.
  if (kind() == Constant && m_typeEntry && m_typeEntry->tag == 0x2e)
    return ExpressionValue::fromUnsigned(uint32_t(location()), addressWidth());
  DwarfExpressionEvaluator::MemoryBlockScope scope(*m_evaluator, this);
  MemoryBlockInterface *block = m_evaluator->currentBlock();
  if (!block)
    return ExpressionValue();
  if (bitOffset() != 0 || bitSize() != 0)
    return m_evaluator->bitFieldValue(block->readBitField(0, int(size()), bitOffset(), bitSize()), m_typeEntry,
                                      int(size()), bitSize());
  return m_evaluator->readTypedValue(m_typeEntry, size());
}

void VarInfo::setRegister(const QString &registerName)
{
  setKind(Register);
  setLocation(uint64_t(int64_t(m_evaluator->registerNumber(registerName))));
}

QString VarInfo::registerName() const
{
  return m_evaluator->registerNameOf(uint32_t(location()), size(), offset());
}

namespace
{
// The position after the operation at p (its operands read), with its
// opcode; null for an opcode this walk does not know.
const unsigned char *nextOperation(const unsigned char *p, const unsigned char *end, unsigned char &op)
{
  auto uleb = [&]() { return uint64_t(ElfFile::readULEB128(p, end)); };
  auto skip = [&](uint64_t n) { p = n > uint64_t(end - p) ? end : p + n; };
  op = *p++;
  switch (op) {
  case 0x03: case 0x0c: case 0x0d: case 0x99: case 0x9a: skip(4); break;
  case 0x08: case 0x09: case 0x15: case 0x94: case 0x95: skip(1); break;
  case 0x0a: case 0x0b: case 0x28: case 0x2f: case 0x98: skip(2); break;
  case 0x0e: case 0x0f: skip(8); break;
  case 0x10: case 0x23: case 0x90: case 0x93: case 0xa1: case 0xa2: case 0xa8:
  case 0xa9: case 0xf7: case 0xf9: case 0xfb: case 0xfc:
    uleb();
    break;
  case 0x11: case 0x91: ElfFile::readSLEB128(p, end); break;
  case 0x92: uleb(); ElfFile::readSLEB128(p, end); break;
  case 0x9d: case 0xa5: case 0xf5: uleb(); uleb(); break;
  case 0x9e: case 0xa3: case 0xf3: skip(uleb()); break;
  case 0xa0: case 0xf2: skip(4); ElfFile::readSLEB128(p, end); break;
  case 0xa4: case 0xf4: uleb(); skip(p < end ? *p++ : 0); break;
  case 0xa6: case 0xa7: case 0xf6: skip(1); uleb(); break;
  case 0xfa: skip(4); break;
  default:
    if (op >= 0x70 && op <= 0x8f)
      ElfFile::readSLEB128(p, end);
    else if (op < 0x06 || (op > 0xa9 && op != 0xe0 && op != 0xf0))
      return nullptr;
    break;
  }
  return p;
}

// Whether an expression needs what only the caller's frame knows (the
// value a register had on entry) or names a value without a place: such a
// variable is not located here.
bool needsCallerFrame(const unsigned char *p, uint32_t length)
{
  const unsigned char *end = p + length;
  while (p && p < end) {
    unsigned char op = 0;
    p = nextOperation(p, end, op);
    if (op == 0xa3 || op == 0xf3 || op == 0xa0 || op == 0xf2 || op == 0xfa)
      return true;
  }
  return false;
}

// A variable given in pieces (DW_OP_piece, DW_OP_bit_piece) of registers,
// memory and values, read now into one value of at most 8 bytes.  False
// when the expression has no pieces, is larger, or has no piece with a
// place.
bool composePieces(DwarfExpressionEvaluator *evaluator, const unsigned char *expression, uint32_t length,
                   bool &hasPieces, uint64_t &value)
{
  hasPieces = false;
  value = 0;
  const unsigned char *p = expression, *end = expression + length, *start = expression;
  const bool big = evaluator->targetBigEndian();
  auto *machine = static_cast<DwarfLocationExpressionEvaluator *>(evaluator);
  unsigned bit = 0;
  bool any = false;
  unsigned char bytes[8] = {};
  while (p && p < end) {
    const unsigned char *at = p;
    unsigned char op = 0;
    p = nextOperation(p, end, op);
    if (!p)
      return false;
    if (op != 0x93 && op != 0x9d)
      continue;
    hasPieces = true;
    const unsigned char *operands = at + 1;
    uint64_t bits = ElfFile::readULEB128(operands, end);
    uint64_t offset = 0;
    if (op == 0x93)
      bits *= 8;
    else
      offset = ElfFile::readULEB128(operands, end);
    if (bits == 0 || bit + bits > 64 || offset >= 64 || (big && (bits % 8 || offset % 8)))
      return false;
    uint64_t source = 0;
    if (at > start) {
      machine->evaluate(start, uint32_t(at - start));
      bool isRegister = false, isValue = false;
      const uint64_t v = machine->result(isRegister, isValue);
      any = true;
      if (isRegister) {
        source = machine->readRegister(uint32_t(v));
      } else if (isValue) {
        source = v;
      } else {
        const unsigned n = unsigned((offset + bits + 7) / 8);
        for (unsigned k = 0; k < n && k < 8; ++k) {
          const uint64_t b = machine->readSized(uint32_t(v + k), 1) & 0xFF;
          source |= big ? b << (8 * (n - 1 - k)) : b << (8 * k);
        }
      }
    }
    source >>= offset;
    if (bits < 64)
      source &= (uint64_t(1) << bits) - 1;
    if (big) {
      // Byte pieces in memory order.
      const unsigned n = unsigned(bits / 8);
      for (unsigned k = 0; k < n; ++k)
        bytes[bit / 8 + k] = uint8_t(source >> (8 * (n - 1 - k)));
    } else {
      value |= source << bit;
    }
    bit += unsigned(bits);
    start = p;
  }
  if (!hasPieces || !any)
    return false;
  if (big) {
    const unsigned n = (bit + 7) / 8;
    for (unsigned k = 0; k < n; ++k)
      value = value << 8 | bytes[k];
  }
  return true;
}
} // namespace

VarInfo *variableFromLocation(DwarfExpressionEvaluator *evaluator, DwarfDebuggingInformationEntry *entry,
                              const DwarfAttribute &location)
{
  const unsigned char *expression = nullptr;
  uint32_t length = 0;
  // An empty expression says the variable is optimised away here.
  if (!evaluator->locateExpression(entry, location, expression, length) || length == 0)
    return nullptr;
  // A register's value on entry, the way optimised code gives an argument
  // it no longer holds: DW_OP_entry_value(DW_OP_regN) DW_OP_stack_value.
  const unsigned char *e = expression;
  if (length == 4 && (e[0] == 0xa3 || e[0] == 0xf3) && e[1] == 1 && e[2] >= 0x50 && e[2] <= 0x6f && e[3] == 0x9f) {
    uint64_t value = 0;
    if (!evaluator->entryValueOfRegister(uint32_t(e[2] - 0x50), value))
      return nullptr;
    DwarfDebuggingInformationEntry *type = evaluator->typeOf(entry);
    auto *variable = new VarInfo(evaluator, DebugMarkerType::Constant, value, type, 0, evaluator->typeSize(type), 0,
                                 0, !evaluator->targetBigEndian(), evaluator->addressWidth());
    evaluator->adoptVariable(variable);
    return variable;
  }
  if (needsCallerFrame(expression, length))
    return nullptr;
  evaluator->setCurrentEntry(entry);
  bool hasPieces = false;
  uint64_t composed = 0;
  const bool read = composePieces(evaluator, expression, length, hasPieces, composed);
  if (hasPieces) {
    DwarfDebuggingInformationEntry *type = evaluator->typeOf(entry);
    const uint32_t size = evaluator->typeSize(type);
    if (!read || size > 8)
      return nullptr;
    auto *variable = new VarInfo(evaluator, DebugMarkerType::Constant, composed, type, 0, size, 0, 0,
                                 !evaluator->targetBigEndian(), evaluator->addressWidth());
    evaluator->adoptVariable(variable);
    return variable;
  }
  evaluator->evaluate(expression, length);
  bool isRegister = false;
  bool isValue = false;
  const uint64_t place = evaluator->result(isRegister, isValue);
  DwarfDebuggingInformationEntry *type = evaluator->typeOf(entry);
  const uint32_t kind = isRegister ? DebugMarkerType::Register
                        : isValue  ? DebugMarkerType::Constant
                                   : evaluator->memorySpaceKind();
  auto *variable = new VarInfo(evaluator, kind, place, type, 0, evaluator->typeSize(type), 0, 0,
                               !evaluator->targetBigEndian(), evaluator->addressWidth());
  evaluator->adoptVariable(variable);
  return variable;
}

void releaseVariables(DwarfExpressionEvaluator *evaluator)
{
  evaluator->releaseVariables();
}
