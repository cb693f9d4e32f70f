#include "DwarfExpressionEvaluator.h"

#include "DwarfAttribute.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ExpressionValue.h"
#include "MemoryBlockInterface.h"
#include "VarInfo.h"

namespace
{
// Codes of the type entries read here.
enum : uint32_t {
  TagArray = 0x01, TagEnumeration = 0x04, TagMember = 0x0d, TagPointer = 0x0f, TagReference = 0x10,
  TagStructure = 0x13, TagSubroutineType = 0x15, TagTypedef = 0x16, TagUnion = 0x17, TagSubrange = 0x21,
  TagBase = 0x24, TagConst = 0x26, TagSubprogram = 0x2e, TagVolatile = 0x35, TagRestrict = 0x37,
  TagRvalueReference = 0x42, TagAtomic = 0x47, TagClass = 0x02,
  AttributeByteSize = 0x0b, AttributeUpperBound = 0x2f, AttributeCount = 0x37, AttributeEncoding = 0x3e,
  AttributeType = 0x49, AttributeLowPc = 0x11,
  EncodingBoolean = 0x02, EncodingFloat = 0x04, EncodingSigned = 0x05, EncodingSignedChar = 0x06
};

bool isQualifier(uint32_t tag)
{
  return tag == TagTypedef || tag == TagConst || tag == TagVolatile || tag == TagRestrict || tag == TagAtomic;
}

bool ownConstant(const DwarfDebuggingInformationEntry *entry, uint32_t code, int64_t &value)
{
  const DwarfAttribute *a = entry->findOwnAttribute(code);
  if (!a || (a->kind != DwarfAttribute::Constant && a->kind != DwarfAttribute::SignedConstant))
    return false;
  value = a->kind == DwarfAttribute::SignedConstant ? int64_t(a->value) : int64_t(a->unsignedValue());
  return true;
}
} // namespace

DwarfExpressionEvaluator::DwarfExpressionEvaluator(bool bigEndian, int intSize, Lexer *lexer)
    : DwarfLocationExpressionEvaluator(bigEndian), DebugExpressionParser(lexer, bigEndian), m_intSize(intSize)
{
}

DwarfExpressionEvaluator::~DwarfExpressionEvaluator()
{
  releaseVariables();
}

void DwarfExpressionEvaluator::setDebugInformation(ElfFile *elf, DwarfInformation *dwarf)
{
  m_elf = elf;
  m_dwarf = dwarf;
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::typeOf(const DwarfDebuggingInformationEntry *entry) const
{
  if (!entry || !m_dwarf)
    return nullptr;
  DwarfAttribute a;
  if (!entry->attribute(AttributeType, false, a) || a.kind != DwarfAttribute::Reference)
    return nullptr;
  return a.referencedEntry(*m_dwarf);
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::stripTypedefs(DwarfDebuggingInformationEntry *type) const
{
  for (int depth = 0; type && isQualifier(type->tag); ++depth) {
    if (depth >= typeDepthLimit)
      return nullptr;
    type = typeOf(type);
  }
  return type;
}

uint32_t DwarfExpressionEvaluator::typeSize(DwarfDebuggingInformationEntry *type, bool *openEnded) const
{
  if (openEnded)
    *openEnded = false;
  return typeSize(type, openEnded, 0);
}

uint32_t DwarfExpressionEvaluator::typeSize(DwarfDebuggingInformationEntry *type, bool *openEnded, int depth) const
{
  if (!type || depth >= typeDepthLimit)
    return uint32_t(m_intSize);
  int64_t size = 0;
  if (ownConstant(type, AttributeByteSize, size)) {
    if (openEnded && (type->tag == TagStructure || type->tag == TagClass)) {
      DwarfDebuggingInformationEntry *last = nullptr;
      for (DwarfDebuggingInformationEntry *c = type->firstChild; c; c = c->nextSibling)
        if (c->tag == TagMember)
          last = c;
      DwarfDebuggingInformationEntry *lastType = last ? stripTypedefs(typeOf(last)) : nullptr;
      if (lastType && lastType->tag == TagArray)
        arraySize(lastType, openEnded, depth + 1);
    }
    return uint32_t(size);
  }
  switch (type->tag) {
  case TagArray:
    return arraySize(type, openEnded, depth);
  case TagPointer:
  case TagReference:
  case TagRvalueReference:
    return uint32_t(m_intSize);
  default:
    if (isQualifier(type->tag)) {
      DwarfDebuggingInformationEntry *target = typeOf(type);
      return target ? typeSize(target, openEnded, depth + 1) : uint32_t(m_intSize);
    }
    return uint32_t(m_intSize);
  }
}

uint32_t DwarfExpressionEvaluator::arraySize(DwarfDebuggingInformationEntry *array, bool *openEnded, int depth) const
{
  uint64_t size = typeSize(typeOf(array), openEnded, depth + 1);
  for (DwarfDebuggingInformationEntry *c = array->firstChild; c; c = c->nextSibling) {
    if (c->tag != TagSubrange)
      continue;
    int64_t bound = 0;
    if (ownConstant(c, AttributeUpperBound, bound))
      size *= uint64_t(bound + 1);
    else if (ownConstant(c, AttributeCount, bound))
      size *= uint64_t(bound);
    else if (openEnded)
      *openEnded = true;
    if (size > 0xFFFFFFFFull)
      return 0xFFFFFFFFu;
  }
  return uint32_t(size);
}

ExpressionValue DwarfExpressionEvaluator::readTypedValue(DwarfDebuggingInformationEntry *type, uint32_t size)
{
  MemoryBlockInterface *block = currentBlock();
  DwarfDebuggingInformationEntry *t = stripTypedefs(type);
  if (!block)
    return ExpressionValue();
  if (!type)
    return ExpressionValue::fromUnsigned(block->readUint(m_intSize), m_intSize);
  if (!t)
    return ExpressionValue();
  int64_t n = 0;
  const int bytes = ownConstant(t, AttributeByteSize, n) && n > 0 && n <= 8 ? int(n) : 0;
  switch (t->tag) {
  case TagBase: {
    int64_t encoding = 0;
    ownConstant(t, AttributeEncoding, encoding);
    if (bytes == 0)
      return ExpressionValue();
    if (encoding == EncodingFloat) {
      if (bytes != 4 && bytes != 8)
        return ExpressionValue();
      return ExpressionValue::fromDouble(bytes, readFloat(bytes));
    }
    const uint64_t raw = block->readUint(bytes);
    if (encoding == EncodingBoolean)
      return ExpressionValue::fromBool(raw != 0);
    if (encoding == EncodingSigned || encoding == EncodingSignedChar) {
      const int shift = 64 - 8 * bytes;
      return ExpressionValue::fromSigned(int64_t(raw << shift) >> shift, bytes);
    }
    return ExpressionValue::fromUnsigned(raw, bytes);
  }
  case TagEnumeration: {
    const int b = bytes ? bytes : m_intSize;
    const int shift = 64 - 8 * b;
    return ExpressionValue::fromSigned(int64_t(block->readUint(b) << shift) >> shift, b);
  }
  case TagPointer:
  case TagReference:
  case TagRvalueReference:
    return ExpressionValue::fromUnsigned(block->readUint(m_intSize), m_intSize);
  default:
    (void)size;
    return ExpressionValue();
  }
}

bool DwarfExpressionEvaluator::writeTypedValue(DwarfDebuggingInformationEntry *type, uint32_t size,
                                               const ExpressionValue &value)
{
  MemoryBlockInterface *block = currentBlock();
  DwarfDebuggingInformationEntry *t = type ? stripTypedefs(type) : nullptr;
  if (!block || (type && !t))
    return false;
  int64_t n = 0;
  int bytes = t && ownConstant(t, AttributeByteSize, n) && n > 0 && n <= 8 ? int(n) : 0;
  if (!t || t->tag == TagPointer || t->tag == TagReference || t->tag == TagRvalueReference)
    bytes = m_intSize;
  else if (t->tag == TagEnumeration && bytes == 0)
    bytes = m_intSize;
  else if (t->tag != TagBase && t->tag != TagEnumeration)
    return false;
  if (bytes == 0 || (size != 0 && uint32_t(bytes) > size))
    return false;
  int64_t encoding = 0;
  if (t && t->tag == TagBase)
    ownConstant(t, AttributeEncoding, encoding);
  if (encoding == EncodingFloat) {
    if (bytes != 4 && bytes != 8)
      return false;
    writeFloat(bytes, value.toDouble());
  } else {
    block->writeUint(value.kind() == ExpressionValue::Floating ? uint64_t(int64_t(value.toDouble()))
                                                                 : value.toRawBits(),
                     bytes);
  }
  return true;
}

ExpressionValue DwarfExpressionEvaluator::valueOf(MarkerType *marker)
{
  return marker ? marker->value() : ExpressionValue();
}

ExpressionValue DwarfExpressionEvaluator::assign(MarkerType *target, const ExpressionValue &value)
{
  auto *variable = dynamic_cast<VarInfo *>(target);
  if (!variable)
    return ExpressionValue();
  pushMemoryBlock(variable, false);
  MemoryBlockInterface *block = currentBlock();
  bool written = false;
  if (block) {
    if (variable->bitOffset() != 0 || variable->bitSize() != 0) {
      block->writeBitField(value.toRawBits(), 0, int(variable->size()), variable->bitOffset(),
                           variable->bitSize());
      written = true;
    } else {
      written = writeTypedValue(variable->typeEntry(), variable->size(), value);
    }
    if (written) {
      try {
        flushMemoryBlock(variable);
      } catch (...) {
        popMemoryBlock();
        throw;
      }
    }
  }
  popMemoryBlock();
  return written ? variable->value() : ExpressionValue();
}

void DwarfExpressionEvaluator::adoptVariable(VarInfo *variable)
{
  m_variables.push_back(variable);
}

void DwarfExpressionEvaluator::releaseVariables()
{
  for (VarInfo *v : m_variables)
    delete v;
  m_variables.clear();
}
