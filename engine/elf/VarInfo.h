#pragma once

#include "DebugMarkerType.h"

#include <cstdint>

class DwarfDebuggingInformationEntry;
class DwarfExpressionEvaluator;
struct DwarfAttribute;

// A variable of the debugged program described by DWARF: where it lives
// (memory, a register or a constant), its type entry and the evaluator that
// made it and reads its value.  Neither the type nor the evaluator is owned.
class VarInfo : public DebugMarkerType
{
public:
  VarInfo(DwarfExpressionEvaluator *evaluator, uint32_t kind, uint64_t location,
          DwarfDebuggingInformationEntry *typeEntry, int32_t offset, uint32_t size, int32_t bitOffset,
          int32_t bitSize, bool reverseBitOrder, int addressWidth);
  VarInfo(const VarInfo &other);
  VarInfo(DwarfExpressionEvaluator *evaluator, uint32_t registerNumber, int32_t bitOffset, bool reverseBitOrder,
          int addressWidth);
  ~VarInfo() override;

  ExpressionValue value() override;
  void setRegister(const QString &registerName) override;
  QString registerName() const override;

  DwarfDebuggingInformationEntry *typeEntry() const { return m_typeEntry; }
  void setTypeEntry(DwarfDebuggingInformationEntry *type) { m_typeEntry = type; }
  DwarfExpressionEvaluator *evaluator() const { return m_evaluator; }

private:
  DwarfDebuggingInformationEntry *m_typeEntry;
  DwarfExpressionEvaluator *m_evaluator;
};

// The variable that entry's location attribute gives at the evaluator's
// program counter, appended to the evaluator's list; null when no
// expression covers it.
VarInfo *variableFromLocation(DwarfExpressionEvaluator *evaluator, DwarfDebuggingInformationEntry *entry,
                              const DwarfAttribute &location);
// Deletes every variable the evaluator made.
void releaseVariables(DwarfExpressionEvaluator *evaluator);
