#pragma once

#include "DebugExpressionParser.h"
#include "DwarfLocationExpressionEvaluator.h"

#include <QString>

#include <cstdint>
#include <vector>

class DwarfInformation;
class ElfFile;
class ExpressionValue;
class VarInfo;

// Values of a program's variables from its DWARF description: the location
// machine places a variable, its type entry says how its bytes read.  A
// binding subclass gives the stopped target's registers and memory and the
// symbol lookups of the expression parser.  Type chains (typedefs,
// qualifiers, array elements) are followed at most typeDepthLimit steps, so
// a forged or cyclic chain ends.
class DwarfExpressionEvaluator : public DwarfLocationExpressionEvaluator, public DebugExpressionParser
{
public:
  static constexpr int typeDepthLimit = 32;

  DwarfExpressionEvaluator(bool bigEndian, int intSize, Lexer *lexer);
  ~DwarfExpressionEvaluator() override;

  // Binds the ELF image and its DWARF data (both may be null).
  void setDebugInformation(ElfFile *elf, DwarfInformation *dwarf);
  ElfFile *elfFile() const { return m_elf; }
  DwarfInformation *dwarf() const { return m_dwarf; }

  bool targetBigEndian() const { return DebugExpressionParser::bigEndian(); }
  int intSize() const { return m_intSize; }
  int addressWidth() const { return m_intSize; }
  uint32_t memorySpaceKind() const { return 3; }

  // The entry that entry's DW_AT_type designates; null without one or when
  // it cannot be resolved.
  DwarfDebuggingInformationEntry *typeOf(const DwarfDebuggingInformationEntry *entry) const;
  // The byte size of a type; int size without a type.  openEnded is set for
  // an array with an unbounded dimension or a structure ending in one.
  uint32_t typeSize(DwarfDebuggingInformationEntry *type, bool *openEnded = nullptr) const;
  // The type with typedefs and qualifiers removed (null for a chain longer
  // than the depth limit).
  DwarfDebuggingInformationEntry *stripTypedefs(DwarfDebuggingInformationEntry *type) const;

  // The value of type read from the current memory block: base types by
  // encoding and size, enumerations, pointers and references as unsigned
  // values of pointer size, functions as their address; anything else is
  // the undefined value.
  ExpressionValue readTypedValue(DwarfDebuggingInformationEntry *type, uint32_t size);
  // Writes value as type into the current memory block; false when the
  // type cannot hold a plain value.
  bool writeTypedValue(DwarfDebuggingInformationEntry *type, uint32_t size, const ExpressionValue &value);

  // The C text of a type; a pending override (the first typedef met on the
  // way to the type) is used once instead.
  QString typeName(DwarfDebuggingInformationEntry *type);
  void setTypeNameOverride(const QString &name) { m_typeNameOverride = name; }
  // An array's text: element type and one "[n]" per dimension; count is the
  // number of elements (the dimensions up to the first unbounded one).
  QString arrayTypeText(DwarfDebuggingInformationEntry *array, uint32_t &count);
  // Where a data member lives in its structure: the byte offset of its
  // storage unit, and for a bit field the unit's size and the field's
  // offset from the unit's most significant bit (bitSize 0 for a plain
  // member).  Both the older DW_AT_bit_offset form and DW_AT_data_bit_offset
  // are read; false when the member has no usable place.
  bool memberPlace(DwarfDebuggingInformationEntry *member, int32_t &byteOffset, uint32_t &storageSize,
                   int32_t &bitOffset, int32_t &bitSize);

  ExpressionValue valueOf(MarkerType *marker) override;
  ExpressionValue assign(MarkerType *target, const ExpressionValue &value) override;

  // Register numbers and names of the target.
  virtual int registerNumber(const QString &name) = 0;
  virtual QString registerNameOf(uint32_t number, uint32_t size, int32_t offset) = 0;

  // A variable's memory block on the stack for the lifetime of the scope.
  class MemoryBlockScope
  {
  public:
    MemoryBlockScope(DebugExpressionParser &parser, const DebugMarkerType *marker) : m_parser(parser)
    {
      m_parser.pushMemoryBlock(marker, false);
    }
    ~MemoryBlockScope() { m_parser.popMemoryBlock(); }
    MemoryBlockScope(const MemoryBlockScope &) = delete;
    MemoryBlockScope &operator=(const MemoryBlockScope &) = delete;

  private:
    DebugExpressionParser &m_parser;
  };

  void adoptVariable(VarInfo *variable);
  void releaseVariables();
  const std::vector<VarInfo *> &variables() const { return m_variables; }

private:
  uint32_t typeSize(DwarfDebuggingInformationEntry *type, bool *openEnded, int depth) const;
  uint32_t arraySize(DwarfDebuggingInformationEntry *array, bool *openEnded, int depth) const;

  QString typeName(DwarfDebuggingInformationEntry *type, int depth);

  int m_intSize;
  QString m_typeNameOverride;
  ElfFile *m_elf = nullptr;
  DwarfInformation *m_dwarf = nullptr;
  std::vector<VarInfo *> m_variables;
};
