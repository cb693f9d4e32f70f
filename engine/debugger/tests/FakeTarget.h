#pragma once

// A debug expression parser over an in-memory target: four address spaces
// of bytes, sixteen 4-byte registers and a small symbol table of integer,
// array and structure variables.  It counts the target accesses so that
// tests can tell copied blocks from lazy ones.

#include "CStyleLexer.h"
#include "DebugExpressionParser.h"
#include "DebugMarkerType.h"
#include "Encodings.h"
#include "MemoryBlockInterface.h"
#include "ParserException.h"
#include "SimpleType.h"

#include <QMap>
#include <QSet>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

class FakeTarget;

class FakeVariable : public DebugMarkerType
{
public:
  enum Shape { Integer, Array, Struct };

  FakeVariable(FakeTarget *target, uint32_t kind, uint64_t location, uint32_t size, bool isSigned)
    : m_target(target), m_signed(isSigned)
  {
    setKind(kind);
    setLocation(location);
    setSize(size);
  }

  ExpressionValue value() override;
  void setRegister(const QString &name) override
  {
    setKind(Register);
    setLocation(name.mid(1).toUInt());
  }
  QString registerName() const override { return QStringLiteral("r%1").arg(location()); }

  bool isSigned() const { return m_signed; }
  Shape shape = Integer;
  uint32_t elementSize = 0;                       // arrays
  QMap<QString, FakeVariable *> members;          // structures (not owned)

private:
  FakeTarget *m_target;
  bool m_signed;
};

class FakeTarget : public DebugExpressionParser
{
public:
  explicit FakeTarget(bool bigEndian = false) : DebugExpressionParser(&m_lexer, bigEndian)
  {
    m_registers.resize(16 * 4, 0);
  }

  // Memory.
  std::map<uint32_t, unsigned char> memory[4];
  int reads = 0, writes = 0, registerReads = 0, registerWrites = 0;
  long bytesRead = 0;

  void poke(int space, uint32_t address, uint64_t value, int n)
  {
    unsigned char bytes[8];
    writeUintN(bytes, 0, value, n, bigEndian());
    for (int i = 0; i < n; ++i)
      memory[space][address + uint32_t(i)] = bytes[i];
  }
  uint64_t peek(int space, uint32_t address, int n)
  {
    unsigned char bytes[8] = {};
    for (int i = 0; i < n; ++i)
      bytes[i] = memory[space][address + uint32_t(i)];
    return readUintN(bytes, 0, n, bigEndian());
  }
  void setRegisterValue(int number, uint32_t value) { writeUint32(m_registers.data(), number * 4, value, bigEndian()); }
  uint32_t registerValue(int number) const { return readUint32(m_registers.data(), number * 4, bigEndian()); }

  // Symbols.
  FakeVariable *addVariable(const QString &name, uint32_t kind, uint64_t location, uint32_t size,
                            bool isSigned = true)
  {
    auto *variable = new FakeVariable(this, kind, location, size, isSigned);
    m_owned.emplace_back(variable);
    m_symbols.insert(name, variable);
    return variable;
  }
  FakeVariable *derived(const FakeVariable *base, int32_t extraOffset, uint32_t size, bool isSigned)
  {
    auto *variable = new FakeVariable(this, base->kind(), base->location(), size, isSigned);
    variable->setOffset(base->offset() + extraOffset);
    m_owned.emplace_back(variable);
    return variable;
  }
  QSet<QString> typeNames;

  MarkerType *lookupScoped(const QStringList &parts) override
  {
    return m_symbols.value(parts.join(QStringLiteral("::")));
  }
  MarkerType *lookupIdentifier(const char *name) override
  {
    MarkerType *marker = m_symbols.value(QString::fromLatin1(name));
    if (!marker)
      throw ParserException(QString::fromLatin1(name) + QStringLiteral(" symbol not found"));
    return marker;
  }
  MarkerType *lookupRegister(const char *name) override
  {
    QString text = QString::fromLatin1(name);
    if (!text.startsWith(QLatin1Char('r')))
      throw ParserException("unknown register");
    auto *variable = new FakeVariable(this, DebugMarkerType::Register, text.mid(1).toUInt(), 4, false);
    m_owned.emplace_back(variable);
    return variable;
  }
  int typeNameQueries = 0;
  bool isTypeName(const char *text) override
  {
    ++typeNameQueries;
    return typeNames.contains(QString::fromLatin1(text));
  }
  ExpressionValue cast(BaseType *type, const ExpressionValue &value) override
  {
    auto *simple = dynamic_cast<SimpleType *>(type);
    if (!simple)
      throw ParserException("cannot cast");
    static const int sizes[] = {1, 2, 4, 4, 8};
    ExpressionValue v = value;
    v.resolveMarker();
    int size = sizes[simple->kind()];
    return simple->isUnsigned() ? ExpressionValue::fromUnsigned(v.toRawBits(), size)
                                : ExpressionValue::fromSigned(v.toInt64(), size);
  }
  ExpressionValue index(MarkerType *marker, int32_t i) override
  {
    auto *variable = dynamic_cast<FakeVariable *>(marker);
    if (!variable || variable->shape != FakeVariable::Array)
      throw ParserException("cannot dereference");
    return ExpressionValue::fromVarInfo(
      derived(variable, i * int32_t(variable->elementSize), variable->elementSize, variable->isSigned()));
  }
  ExpressionValue member(MarkerType *marker, const char *name) override
  {
    auto *variable = dynamic_cast<FakeVariable *>(marker);
    FakeVariable *m = variable ? variable->members.value(QString::fromLatin1(name)) : nullptr;
    if (!m)
      throw ParserException(QStringLiteral("no member ") + QString::fromLatin1(name));
    FakeVariable *located = derived(variable, m->offset(), m->size(), m->isSigned());
    located->setBitOffset(m->bitOffset());
    located->setBitSize(m->bitSize());
    return ExpressionValue::fromVarInfo(located);
  }
  ExpressionValue scopedMember(MarkerType *, const QStringList &) override
  {
    throw ParserException("cannot dereference");
  }
  ExpressionValue addressOf(MarkerType *marker) override
  {
    auto *variable = static_cast<FakeVariable *>(marker);
    return ExpressionValue::fromUnsigned(uint32_t(variable->location()) + uint32_t(variable->offset()), 4);
  }
  ExpressionValue sizeofVariable(MarkerType *marker) override
  {
    return ExpressionValue::fromUnsigned(static_cast<FakeVariable *>(marker)->size(), 4);
  }
  ExpressionValue sizeofType(BaseType *type) override
  {
    auto *simple = dynamic_cast<SimpleType *>(type);
    static const int sizes[] = {1, 2, 4, 4, 8};
    return ExpressionValue::fromUnsigned(simple ? sizes[simple->kind()] : 0, 4);
  }
  ExpressionValue assign(MarkerType *marker, const ExpressionValue &value) override
  {
    auto *variable = static_cast<FakeVariable *>(marker);
    pushMemoryBlock(variable, false);
    MemoryBlockInterface *block = currentBlock();
    if (variable->bitSize() != 0)
      block->writeBitField(value.toRawBits(), 0, int(variable->size()), variable->bitOffset(),
                           variable->bitSize());
    else
      block->writeUint(value.toRawBits(), int(variable->size()));
    try {
      flushMemoryBlock(variable);
    } catch (...) {
      popMemoryBlock();
      throw;
    }
    popMemoryBlock();
    return variable->value();
  }
  ExpressionValue valueOf(MarkerType *marker) override { return marker->value(); }
  ExpressionValue call(MarkerType *, const QList<ExpressionValue> &arguments) override
  {
    // A function that answers the number of its arguments times 1000 plus
    // their sum, so tests see both.
    int64_t sum = 0;
    for (ExpressionValue a : arguments) {
      a.resolveMarker();
      sum += a.toInt64();
    }
    return ExpressionValue::fromSigned(int64_t(arguments.size()) * 1000 + sum, 8);
  }

  void readSpace0(uint32_t a, int n, void *d) override { readMemory(0, a, n, d); }
  void readSpace1(uint32_t a, int n, void *d) override { readMemory(1, a, n, d); }
  void readSpace2(uint32_t a, int n, void *d) override { readMemory(2, a, n, d); }
  void readSpace3(uint32_t a, int n, void *d) override { readMemory(3, a, n, d); }
  void writeSpace0(uint32_t a, int n, const void *s) override { writeMemory(0, a, n, s); }
  void writeSpace1(uint32_t a, int n, const void *s) override { writeMemory(1, a, n, s); }
  void writeSpace2(uint32_t a, int n, const void *s) override { writeMemory(2, a, n, s); }
  void writeSpace3(uint32_t a, int n, const void *s) override { writeMemory(3, a, n, s); }
  void readRegister(uint32_t number, int n, void *d) override
  {
    ++registerReads;
    std::memset(d, 0, size_t(n));
    size_t start = size_t(number) * 4;
    for (int i = 0; i < n && start + size_t(i) < m_registers.size(); ++i)
      static_cast<unsigned char *>(d)[i] = m_registers[start + size_t(i)];
  }
  void writeRegister(uint32_t number, int n, const void *s) override
  {
    ++registerWrites;
    size_t start = size_t(number) * 4;
    for (int i = 0; i < n && start + size_t(i) < m_registers.size(); ++i)
      m_registers[start + size_t(i)] = static_cast<const unsigned char *>(s)[i];
  }

private:
  void readMemory(int space, uint32_t address, int n, void *destination)
  {
    ++reads;
    bytesRead += n;
    auto *d = static_cast<unsigned char *>(destination);
    for (int i = 0; i < n; ++i) {
      auto it = memory[space].find(address + uint32_t(i));
      d[i] = it == memory[space].end() ? 0 : it->second;
    }
  }
  void writeMemory(int space, uint32_t address, int n, const void *source)
  {
    ++writes;
    auto *s = static_cast<const unsigned char *>(source);
    for (int i = 0; i < n; ++i)
      memory[space][address + uint32_t(i)] = s[i];
  }

  CStyleLexer m_lexer;
  std::vector<unsigned char> m_registers;
  QMap<QString, FakeVariable *> m_symbols;
  std::vector<std::unique_ptr<FakeVariable>> m_owned;
};

inline ExpressionValue FakeVariable::value()
{
  m_target->pushMemoryBlock(this, false);
  MemoryBlockInterface *block = m_target->currentBlock();
  uint64_t raw;
  int width = 0;
  if (bitSize() != 0) {
    raw = block->readBitField(0, int(size()), bitOffset(), bitSize());
    width = bitSize();
  } else {
    raw = block->readUint(int(size()));
  }
  m_target->popMemoryBlock();
  return m_signed ? ExpressionValue::fromSigned(int64_t(raw), int(size()), width)
                  : ExpressionValue::fromUnsigned(raw, int(size()), width);
}
