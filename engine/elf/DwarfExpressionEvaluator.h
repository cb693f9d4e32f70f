#pragma once

#include "DebugExpressionParser.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfLocationExpressionEvaluator.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DwarfInformation;
class ElfFile;
class ExpressionValue;
class VarInfo;
class VariableListBuilder;
class XMLElement;

// C expressions over a program's DWARF description: names are looked up by
// scope from the program counter, operators (casts, members, indexing, "&",
// sizeof) work on variable handles, and the location machine places each
// variable.  A binding subclass gives the stopped target's registers and
// memory and the scope (program counter, or a source file and line).
//
// The evaluator also lists variables into a VariableListBuilder: one leaf
// per scalar, one group per structure or array, pointers as the builder
// asks, and type views (XML definitions that show containers by their
// contents).  Type chains (typedefs, qualifiers, array elements) are
// followed at most typeDepthLimit steps, and listings nest at most
// listDepthLimit levels, so a forged or cyclic description ends.
class DwarfExpressionEvaluator : public DwarfLocationExpressionEvaluator, public DebugExpressionParser
{
public:
  static constexpr int typeDepthLimit = 32;
  static constexpr int listDepthLimit = 10;
  // The most elements or nodes a type view lists.
  static constexpr int viewLimit = 256;
  // The most elements of one array a listing shows.
  static constexpr int maxListedElements = 1 << 16;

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
  // The load offset of the bound file's addresses.
  uint32_t loadOffset() const;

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

  // Built-in types: "char", "unsigned char", "short", "unsigned short",
  // "int", "unsigned int", "long", "uint32_t", "long long",
  // "uint32_t long", "void", "double" and "float"; null for another name.
  DwarfDebuggingInformationEntry *builtInType(const QString &name) const;
  // The unsigned built-in type of a byte size ("unsigned int" for a size
  // with none of its own).
  DwarfDebuggingInformationEntry *unsignedTypeOfSize(int size) const;
  // A new pointer type to target, owned by the evaluator.
  DwarfDebuggingInformationEntry *pointerTypeTo(DwarfDebuggingInformationEntry *target);
  // A new array type of count elements of type element.
  DwarfDebuggingInformationEntry *arrayTypeOf(DwarfDebuggingInformationEntry *element, uint32_t count);

  // Symbol operations of the expression parser.
  MarkerType *lookupScoped(const QStringList &parts) override;
  MarkerType *lookupIdentifier(const char *name) override;
  MarkerType *lookupRegister(const char *name) override;
  bool isTypeName(const char *text) override;
  ExpressionValue cast(BaseType *type, const ExpressionValue &value) override;
  ExpressionValue index(MarkerType *marker, int32_t index) override;
  ExpressionValue member(MarkerType *marker, const char *name) override;
  ExpressionValue scopedMember(MarkerType *marker, const QStringList &parts) override;
  ExpressionValue addressOf(MarkerType *marker) override;
  ExpressionValue sizeofVariable(MarkerType *marker) override;
  ExpressionValue sizeofType(BaseType *type) override;
  ExpressionValue addressOfLine(const QString &fileName, int line) override;
  ExpressionValue valueOf(MarkerType *marker) override;
  ExpressionValue assign(MarkerType *target, const ExpressionValue &value) override;

  // The variable an entry describes at the scope: located by its
  // DW_AT_location, a function or label as its address, a constant as its
  // value; null when it has no location at the scope.
  VarInfo *variableFromEntry(DwarfDebuggingInformationEntry *entry);
  // The global of a (qualified) name: external functions and variables of
  // the units, then the program-wide names, then names rebuilt from their
  // namespaces; null when none.
  DwarfDebuggingInformationEntry *findGlobal(const QStringList &parts);
  DwarfDebuggingInformationEntry *concreteInstance(DwarfDebuggingInformationEntry *entry) const;
  // The DWARF type of a type of the expression language; null when none.
  DwarfDebuggingInformationEntry *dwarfTypeOf(BaseType *type);
  // The function holding the scope address, and the innermost lexical block
  // of it that holds the address (the function itself without one).
  DwarfDebuggingInformationEntry *scopeFunction();
  DwarfDebuggingInformationEntry *innermostBlock(DwarfDebuggingInformationEntry *function, uint32_t address);
  // Whether a block's DW_AT_low_pc/DW_AT_high_pc or DW_AT_ranges hold a
  // (file-relative) address.
  bool blockContains(DwarfDebuggingInformationEntry *block, uint32_t address) const;
  // The canonical frame address at pc from the call-frame information and
  // the frame's registers; false when no rule covers pc.
  bool canonicalFrameAddress(uint32_t pc, uint32_t &cfa);

  // The value register had when the frame's function was entered, from
  // the caller's call-site parameter for it (DW_TAG_call_site_parameter
  // and its GNU form), evaluated in the caller's frame as the call-frame
  // rules restore it; false when the caller does not record it or its
  // value expression reads what the caller's frame cannot give.
  bool entryValueOfRegister(uint32_t reg, uint64_t &value);
  // A parameter's value on entry to the frame's function, as a constant of
  // its type: the entry value of the register that held it at the
  // function's start; null when that is not a register or the caller does
  // not record its value.
  VarInfo *parameterEntryVariable(DwarfDebuggingInformationEntry *parameter);
  // The entry value of a register of the frame at pc holding `registers`
  // (r0-r15); `depth` counts the callers gone through.
  bool entryValueInFrame(uint32_t pc, const uint32_t *registers, uint32_t reg, uint64_t &value, int depth);

  // Register numbers and names of the target.
  virtual int registerNumber(const QString &name) = 0;
  virtual QString registerNameOf(uint32_t number, uint32_t size, int32_t offset) = 0;

  // The scope of an evaluation: an address (normally the frame's program
  // counter), or a source file and line.
  virtual bool hasScope() = 0;
  virtual uint32_t scopeAddress() = 0;
  virtual QString scopeFile() = 0;
  virtual int scopeLine() = 0;

  // Whether a node of a container view lies in accessible memory; the
  // document of type views.  Neither is known here.
  virtual bool isValidNode(uint32_t address);
  virtual XMLElement *typeViewDocument();
  // Whether a member of a structure is left out of member listings; none
  // is here.
  virtual bool isReservedMember(const QString &name) const;

  // Listing into a builder.
  void listVariable(const QString &name, const QString &expression, VarInfo *variable, VariableListBuilder *builder);
  void listByType(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *type,
                  VarInfo *variable, int depth);
  void listMembers(uint32_t tag, const QString &name, const QString &expression,
                   DwarfDebuggingInformationEntry *type, VarInfo *variable, const QString &separator, int depth);
  void listArray(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *type,
                 VarInfo *variable, int depth);
  void listStaticMember(const QString &memberName, DwarfDebuggingInformationEntry *member,
                        VariableListBuilder *builder);
  void listPointer(const QString &name, const QString &expression, DwarfDebuggingInformationEntry *pointee,
                   VarInfo *pointer, int depth);
  // True when a type view listed the variable.
  bool listByTypeView(const QString &name, const QString &expression, VarInfo *variable,
                      VariableListBuilder *builder);
  // The view whose "Name" matches a type name, component by component
  // ("*" matches any component); null when none.
  XMLElement *findTypeView(const QString &typeName);
  // An attribute text of a view with its view variables substituted,
  // parsed; null for an empty text.
  Expression *parseViewExpression(const QMap<QString, QString> &variables, const QString &text);
  VariableListBuilder *currentBuilder() const { return m_builder; }

  // A variable's memory block on the stack for the lifetime of the scope.
  class MemoryBlockScope
  {
  public:
    MemoryBlockScope(DebugExpressionParser &parser, const DebugMarkerType *marker, bool lazy = false)
        : m_parser(parser), m_count(parser.memoryBlockCount())
    {
      m_parser.pushMemoryBlock(marker, lazy);
    }
    ~MemoryBlockScope()
    {
      if (m_parser.memoryBlockCount() > m_count)
        m_parser.popMemoryBlock();
    }
    MemoryBlockScope(const MemoryBlockScope &) = delete;
    MemoryBlockScope &operator=(const MemoryBlockScope &) = delete;

  private:
    DebugExpressionParser &m_parser;
    int m_count;
  };

  void adoptVariable(VarInfo *variable);
  void releaseVariables();
  const std::vector<VarInfo *> &variables() const { return m_variables; }

private:
  using Entry = DwarfDebuggingInformationEntry;

  uint32_t typeSize(Entry *type, bool *openEnded, int depth) const;
  uint32_t arraySize(Entry *array, bool *openEnded, int depth) const;
  QString typeName(Entry *type, int depth);
  // The type written as C declares it around the declarator inner, with
  // the qualifiers met above it (a qualified array's go to its elements,
  // a pointer's after its star).
  QString declaredName(Entry *type, const QString &inner, QStringList qualifiers, int depth);

  Entry *newEntry(uint32_t tag);
  void addConstant(Entry *entry, uint32_t attribute, int64_t value);
  void addName(Entry *entry, const QString &name);
  Entry *addBaseType(const char *name, int encoding, int size);

  VarInfo *newVariable(uint32_t kind, uint64_t location, Entry *type, int32_t offset, uint32_t size);
  VarInfo *copyOf(const VarInfo *variable);
  VarInfo *checkedVariable(MarkerType *marker) const;
  bool isDiscardedCopy(Entry *entry) const;
  Entry *findChild(Entry *scope, const char *name, bool skipDeclarations) const;
  Entry *findInBlocks(Entry *function, uint32_t address, const char *name);
  Entry *memberFunctionClass(Entry *function) const;
  Entry *findMember(Entry *structure, const char *name, int32_t &offset, int depth);
  bool applyMember(VarInfo *variable, Entry *member, int32_t offset);
  VarInfo *dereference(VarInfo *variable, Entry *pointer);
  VarInfo *throughThis(Entry *member);
  VarInfo *fromElfSymbol(const char *name);
  QString qualifiedName(Entry *entry) const;
  ExpressionValue convertValue(const ExpressionValue &value, Entry *type);
public:
  // A bit field's value: signed fields and enumerations sign-extended.
  ExpressionValue bitFieldValue(uint64_t raw, Entry *type, int storageSize, int bitSize);

private:
  void listBitField(const QString &name, const QString &expression, Entry *member, Entry *type, VarInfo *variable,
                    int32_t byteOffset, uint32_t storage, int32_t bitOffset, int32_t bitSize);
  QString locationText(VarInfo *variable) const;
  QString stringAt(VarInfo *variable, int count);
  ExpressionValue evaluateView(Expression *expression, uint32_t head, uint32_t current);
  uint32_t viewAddress(const ExpressionValue &value);
  void listViewItem(const QString &name, const QString &expression, const ExpressionValue &value);
  void walkList(int limit, Expression *condition, Expression *head, Expression *element, Expression *next,
                const QString &name, const QString &expression, VarInfo *variable);
  void walkTree(int limit, Expression *condition, Expression *head, Expression *element, Expression *left,
                Expression *right, Expression *parent, const QString &name, const QString &expression,
                VarInfo *variable);
  bool listByTypeView(const QString &name, const QString &expression, VarInfo *variable, int attempts);

  int m_intSize;
  QString m_typeNameOverride;
  ElfFile *m_elf = nullptr;
  DwarfInformation *m_dwarf = nullptr;
  VariableListBuilder *m_builder = nullptr;
  std::vector<VarInfo *> m_variables;
  // Entries the evaluator made (built-in, pointer and array types), and the
  // type each of them designates.
  std::deque<std::unique_ptr<DwarfStandaloneEntry>> m_synthetic;
  std::deque<std::string> m_syntheticNames;
  std::unordered_map<const Entry *, Entry *> m_syntheticTargets;
  std::vector<std::pair<QString, Entry *>> m_builtIn;
  // Structures made from register types: listed with the register's value.
  std::unordered_map<const Entry *, int> m_registerStructures;
  QStringList m_viewArguments;
  int m_listNesting = 0;
  // Type names already looked up in the bound DWARF data.
  QHash<QString, Entry *> m_typeCache;
};
