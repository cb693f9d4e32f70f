#include "DwarfExpressionEvaluator.h"

#include "DwarfAttribute.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ExpressionValue.h"
#include "MemoryBlockInterface.h"
#include "VarInfo.h"

#include <algorithm>

namespace
{
// Codes of the type entries read here.
enum : uint32_t {
  TagArray = 0x01, TagEnumeration = 0x04, TagMember = 0x0d, TagPointer = 0x0f, TagReference = 0x10,
  TagStructure = 0x13, TagSubroutineType = 0x15, TagTypedef = 0x16, TagUnion = 0x17, TagSubrange = 0x21,
  TagBase = 0x24, TagConst = 0x26, TagSubprogram = 0x2e, TagVolatile = 0x35, TagRestrict = 0x37,
  TagRvalueReference = 0x42, TagAtomic = 0x47, TagClass = 0x02,
  AttributeByteSize = 0x0b, AttributeUpperBound = 0x2f, AttributeCount = 0x37, AttributeEncoding = 0x3e,
  AttributeType = 0x49, AttributeLowPc = 0x11, AttributeBitOffset = 0x0c, AttributeBitSize = 0x0d,
  AttributeDataMemberLocation = 0x38, AttributeDataBitOffset = 0x6b,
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

QString DwarfExpressionEvaluator::typeName(DwarfDebuggingInformationEntry *type)
{
  if (!m_typeNameOverride.isEmpty()) {
    QString name;
    name.swap(m_typeNameOverride);
    return name;
  }
  return typeName(type, 0);
}

QString DwarfExpressionEvaluator::typeName(DwarfDebuggingInformationEntry *type, int depth)
{
  if (!type || depth >= typeDepthLimit)
    return QString();
  const char *own = type->name();
  auto target = [&](const char *none) {
    DwarfDebuggingInformationEntry *t = typeOf(type);
    return t ? typeName(t, depth + 1) : QString(none);
  };
  switch (type->tag) {
  case TagArray:
    return target("") + "[]";
  case TagClass:
    return own ? QString(own) : QString("class");
  case TagEnumeration:
    return own ? QString(own) : QString("enum");
  case TagStructure:
    return own ? QString(own) : QString("struct");
  case TagUnion:
    return own ? QString(own) : QString("union");
  case TagBase:
    return own ? QString(own) : QString("void");
  case TagPointer:
  case TagReference:
  case TagRvalueReference:
    return typeOf(type) ? typeName(typeOf(type), depth + 1) + "*" : QString("void *");
  case TagSubroutineType:
  case TagSubprogram:
    return typeOf(type) ? typeName(typeOf(type), depth + 1) + "(*)()" : QString("void (*)()");
  case TagTypedef:
    return own ? QString(own) : QString();
  case TagConst:
    return "const " + target("void");
  case TagVolatile:
    return "volatile " + target("void");
  default:
    return QString();
  }
}

QString DwarfExpressionEvaluator::arrayTypeText(DwarfDebuggingInformationEntry *array, uint32_t &count)
{
  QString text = typeName(typeOf(array));
  uint64_t total = 1;
  for (DwarfDebuggingInformationEntry *c = array ? array->firstChild : nullptr; c; c = c->nextSibling) {
    if (c->tag != TagSubrange)
      continue;
    int64_t n = 0;
    if (ownConstant(c, AttributeUpperBound, n))
      ++n;
    else if (!ownConstant(c, AttributeCount, n))
      break;
    if (n < 0)
      n = 0;
    text += QString("[%1]").arg(n);
    total = std::min<uint64_t>(total * uint64_t(n), 0xFFFFFFFFull);
  }
  count = uint32_t(total);
  return text;
}

bool DwarfExpressionEvaluator::memberPlace(DwarfDebuggingInformationEntry *member, int32_t &byteOffset,
                                           uint32_t &storageSize, int32_t &bitOffset, int32_t &bitSize)
{
  byteOffset = 0;
  bitOffset = 0;
  bitSize = 0;
  storageSize = 0;
  if (!member)
    return false;
  int64_t n = 0;
  if (const DwarfAttribute *location = member->findOwnAttribute(AttributeDataMemberLocation)) {
    if (location->kind == DwarfAttribute::Block) {
      // DW_OP_plus_uconst n, the form older producers give.
      const unsigned char *p = location->bytes();
      const unsigned char *end = p ? p + location->unsignedValue() : p;
      if (!p || p == end || *p != 0x23)
        return false;
      ++p;
      byteOffset = int32_t(ElfFile::readULEB128(p, end));
    } else if (ownConstant(member, AttributeDataMemberLocation, n)) {
      byteOffset = int32_t(n);
    } else {
      return false;
    }
  }
  int64_t size = 0;
  if (!ownConstant(member, AttributeBitSize, size))
    return true;
  if (size <= 0 || size > 64)
    return false;
  bitSize = int32_t(size);
  int64_t unit = 0;
  if (!ownConstant(member, AttributeByteSize, unit) || unit <= 0)
    unit = typeSize(typeOf(member));
  if (unit <= 0 || unit > 8)
    unit = m_intSize;
  storageSize = uint32_t(unit);
  int64_t offset = 0;
  if (ownConstant(member, AttributeDataBitOffset, offset)) {
    // Counted from the start of the structure: the storage unit holding
    // the field's first bit, then the field's place in that unit.
    if (offset < 0)
      return false;
    const int64_t unitBits = 8 * unit;
    int64_t first = (offset / unitBits) * unit;
    int64_t inUnit = offset - 8 * first;
    if (inUnit + size > unitBits) {
      // A field that crosses an aligned unit is read from its first byte.
      first = offset / 8;
      inUnit = offset - 8 * first;
      if (inUnit + size > unitBits)
        return false;
    }
    byteOffset += int32_t(first);
    bitOffset = targetBigEndian() ? int32_t(inUnit) : int32_t(unitBits - inUnit - size);
    return true;
  }
  if (!ownConstant(member, AttributeBitOffset, offset))
    return false;
  bitOffset = int32_t(offset);
  return bitOffset >= 0 && bitOffset + bitSize <= 8 * int32_t(unit);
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
  bool written = false;
  {
    MemoryBlockScope scope(*this, variable);
    MemoryBlockInterface *block = currentBlock();
    if (!block)
      return ExpressionValue();
    if (variable->bitOffset() != 0 || variable->bitSize() != 0) {
      block->writeBitField(value.toRawBits(), 0, int(variable->size()), variable->bitOffset(),
                           variable->bitSize());
      written = true;
    } else {
      written = writeTypedValue(variable->typeEntry(), variable->size(), value);
    }
    if (written)
      flushMemoryBlock(variable);
  }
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
