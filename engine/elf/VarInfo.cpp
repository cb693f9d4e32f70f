#include "VarInfo.h"

#include "DwarfAttribute.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfExpressionEvaluator.h"
#include "ExpressionValue.h"
#include "MemoryBlockInterface.h"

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

VarInfo *variableFromLocation(DwarfExpressionEvaluator *evaluator, DwarfDebuggingInformationEntry *entry,
                              const DwarfAttribute &location)
{
  const unsigned char *expression = nullptr;
  uint32_t length = 0;
  // An empty expression says the variable is optimised away here.
  if (!evaluator->locateExpression(entry, location, expression, length) || length == 0)
    return nullptr;
  evaluator->setCurrentEntry(entry);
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
