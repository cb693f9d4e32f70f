#include "VarInfo.h"

#include "DwarfAttribute.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfExpressionEvaluator.h"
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
// Whether an expression needs what only the caller's frame knows (the
// value a register had on entry) or names a value without a place: such a
// variable is not located here.
bool needsCallerFrame(const unsigned char *p, uint32_t length)
{
  const unsigned char *end = p + length;
  auto uleb = [&]() {
    uint64_t v = 0;
    int shift = 0;
    while (p < end) {
      const unsigned char b = *p++;
      if (shift < 64)
        v |= uint64_t(b & 0x7f) << shift;
      shift += 7;
      if (!(b & 0x80))
        break;
    }
    return v;
  };
  auto skip = [&](uint64_t n) { p = n > uint64_t(end - p) ? end : p + n; };
  while (p < end) {
    const unsigned char op = *p++;
    switch (op) {
    case 0xa3: case 0xf3:  // entry values
    case 0xa0: case 0xf2:  // implicit pointers
    case 0xfa:             // parameter references
      return true;
    case 0x03: case 0x0c: case 0x0d: case 0x99: case 0x9a: skip(4); break;
    case 0x08: case 0x09: case 0x15: case 0x94: case 0x95: skip(1); break;
    case 0x0a: case 0x0b: case 0x28: case 0x2f: case 0x98: skip(2); break;
    case 0x0e: case 0x0f: skip(8); break;
    case 0x10: case 0x11: case 0x23: case 0x90: case 0x91: case 0x93: case 0xa1: case 0xa2: case 0xa8:
    case 0xa9: case 0xf7: case 0xf9: case 0xfb: case 0xfc:
      uleb();
      break;
    case 0x92: case 0x9d: case 0xa5: case 0xf5: uleb(); uleb(); break;
    case 0x9e: skip(uleb()); break;
    case 0xa4: case 0xf4: uleb(); skip(p < end ? *p++ : 0); break;
    case 0xa6: case 0xa7: case 0xf6: skip(1); uleb(); break;
    default:
      if (op >= 0x70 && op <= 0x8f)
        uleb();
      else if (op < 0x06 || (op > 0xa9 && op != 0xe0 && op != 0xf0))
        return false;  // not an opcode read here: the machine decides
      break;
    }
  }
  return false;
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
  if (needsCallerFrame(expression, length))
    return nullptr;
  evaluator->setCurrentEntry(entry);
  evaluator->evaluate(expression, length);
  DwarfDebuggingInformationEntry *pieceType = evaluator->typeOf(entry);
  bool pieces = false;
  for (const auto &e : evaluator->entries())
    pieces = pieces || e.kind == DwarfLocationExpressionEvaluator::Piece;
  if (pieces) {
    // A variable in pieces (registers, memory, values) is read now into one
    // value of at most 8 bytes.
    std::vector<unsigned char> bytes;
    bool any = false;
    const auto &stack = evaluator->entries();
    for (size_t i = 0; i < stack.size(); ++i) {
      uint64_t n = stack[i].kind == DwarfLocationExpressionEvaluator::Piece ? stack[i].value : 0;
      const bool hasPlace = stack[i].kind != DwarfLocationExpressionEvaluator::Piece;
      if (hasPlace && i + 1 < stack.size() && stack[i + 1].kind == DwarfLocationExpressionEvaluator::Piece)
        n = stack[++i].value;
      else if (hasPlace)
        break;
      if (n > 8 || bytes.size() + n > 8) {
        bool r = false, v = false;
        evaluator->result(r, v);
        return nullptr;
      }
      const auto &place = stack[hasPlace ? i - 1 : i];
      uint64_t v = 0;
      if (hasPlace) {
        any = true;
        if (place.kind == DwarfLocationExpressionEvaluator::RegisterNumber)
          v = static_cast<DwarfLocationExpressionEvaluator *>(evaluator)->readRegister(uint32_t(place.value));
        else if (place.kind == DwarfLocationExpressionEvaluator::ImplicitValue)
          v = place.value;
        else
          for (uint64_t k = 0; k < n; ++k)
            v |= uint64_t(evaluator->readSized(uint32_t(place.value + k), 1) & 0xFF) << (8 * k);
      }
      for (uint64_t k = 0; k < n; ++k)
        bytes.push_back(uint8_t(v >> (8 * k)));
    }
    bool isRegister = false, isValue = false;
    evaluator->result(isRegister, isValue);
    if (!any || bytes.empty())
      return nullptr;
    uint64_t value = 0;
    for (size_t k = 0; k < bytes.size(); ++k) {
      const size_t at = evaluator->targetBigEndian() ? k : bytes.size() - 1 - k;
      value = value << 8 | bytes[at];
    }
    auto *variable = new VarInfo(evaluator, DebugMarkerType::Constant, value, pieceType, 0,
                                 evaluator->typeSize(pieceType), 0, 0, !evaluator->targetBigEndian(),
                                 evaluator->addressWidth());
    evaluator->adoptVariable(variable);
    return variable;
  }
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
