/*
 * Resolves the names in a debugger's expressions to VarInfo objects backed by DWARF entries,
 * applies casts, indexing, member access and address-of to them, reads and writes their values,
 * and lists them as rows of a VariableListBuilder. A lookup finds an entry, variableFromEntry
 * turns it into a VarInfo with a place and a type, the operators return changed copies, and the
 * listing methods walk the type while moving the offset of the current memory block. Types the
 * program does not describe are built as entries without a unit, whose targets live in a side
 * table that typeOf consults. The evaluator owns the variables it makes until releaseVariables,
 * and its own entries beyond that. Two pieces of state need care: m_typeNameOverride, which the
 * next typeName call uses up, and the block offset, which must stand at an object before that
 * object is listed.
 */
#include "DwarfExpressionEvaluator.h"

#include "ArrayType.h"
#include "DwarfAttribute.h"
#include "DwarfCompilationUnit.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "Expression.h"
#include "ExpressionValue.h"
#include "MemoryBlockInterface.h"
#include "ParserException.h"
#include "PointerType.h"
#include "RegisterType.h"
#include "SimpleType.h"
#include "UserType.h"
#include "VarInfo.h"
#include "VariableListBuilder.h"
#include "XMLElement.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Codes of the entries and attributes read here.
enum : uint32_t {
  // Tags, attributes and encodings are three separate number spaces held in one enum, so values
  // repeat: 0x02 is TagClass, AttributeLocation and EncodingBoolean. The compiler does not notice
  // when one is passed where another is meant.
  TagArray = 0x01, TagClass = 0x02, TagEnumeration = 0x04, TagFormalParameter = 0x05, TagLabel = 0x0a,
  TagLexicalBlock = 0x0b, TagMember = 0x0d, TagPointer = 0x0f, TagReference = 0x10, TagCompileUnit = 0x11,
  TagStructure = 0x13, TagSubroutineType = 0x15, TagTypedef = 0x16, TagUnion = 0x17, TagInheritance = 0x1c,
  TagInlinedSubroutine = 0x1d, TagSubrange = 0x21, TagBase = 0x24, TagConst = 0x26, TagEnumerator = 0x28,
  TagSubprogram = 0x2e, TagVariable = 0x34, TagVolatile = 0x35, TagRestrict = 0x37, TagNamespace = 0x39,
  TagRvalueReference = 0x42, TagAtomic = 0x47, TagPartialUnit = 0x3c,
  AttributeLocation = 0x02, AttributeName = 0x03, AttributeByteSize = 0x0b, AttributeBitOffset = 0x0c,
  AttributeBitSize = 0x0d, AttributeLowPc = 0x11, AttributeHighPc = 0x12, AttributeConstValue = 0x1c,
  AttributeUpperBound = 0x2f, AttributeCount = 0x37, AttributeDataMemberLocation = 0x38,
  AttributeDeclFile = 0x3a, AttributeDeclLine = 0x3b, AttributeDeclaration = 0x3c, AttributeEncoding = 0x3e,
  AttributeExternal = 0x3f, AttributeSpecification = 0x47, AttributeType = 0x49, AttributeRanges = 0x55,
  AttributeDataBitOffset = 0x6b,
  EncodingBoolean = 0x02, EncodingComplexFloat = 0x03, EncodingFloat = 0x04, EncodingSigned = 0x05,
  EncodingSignedChar = 0x06, EncodingUnsigned = 0x07, EncodingUnsignedChar = 0x08, EncodingUtf = 0x10
};

// Typedefs count as qualifiers because, like const and volatile, they wrap one other type and add
// no layout of their own; stripTypedefs and typeSize walk through both alike.
bool isQualifier(uint32_t tag)
{
  return tag == TagTypedef || tag == TagConst || tag == TagVolatile || tag == TagRestrict || tag == TagAtomic;
}

// References are stored as addresses just like pointers, so reading, indexing and member access
// treat the three tags the same.
bool isPointer(uint32_t tag)
{
  return tag == TagPointer || tag == TagReference || tag == TagRvalueReference;
}

bool isStructure(uint32_t tag)
{
  return tag == TagStructure || tag == TagClass || tag == TagUnion;
}

// Looks at the entry's own attributes and accepts the two constant kinds alone; a block or a
// reference gives false. On failure value is left as it was, and callers that set a default first
// depend on that.
bool ownConstant(const DwarfDebuggingInformationEntry *entry, uint32_t code, int64_t &value)
{
  const DwarfAttribute *a = entry->findOwnAttribute(code);
  if (!a || (a->kind != DwarfAttribute::Constant && a->kind != DwarfAttribute::SignedConstant))
    return false;
  value = a->kind == DwarfAttribute::SignedConstant ? int64_t(a->value) : int64_t(a->unsignedValue());
  return true;
}

// The presence of the attribute counts as set, except that a plain constant of zero means unset.
// The lookup goes through attribute() and not through the own-attribute search that ownConstant
// uses.
bool hasFlag(const DwarfDebuggingInformationEntry *entry, uint32_t code)
{
  DwarfAttribute a;
  return entry->attribute(code, false, a) && (a.kind != DwarfAttribute::Constant || a.value != 0);
}

// An entry's name; null for none (the reader answers "").
const char *nameOf(DwarfDebuggingInformationEntry *entry)
{
  const char *n = entry ? entry->name() : nullptr;
  return n && *n ? n : nullptr;
}

// An entry without a name matches nothing, not even an empty string, because nameOf has already
// turned "" into null.
bool named(DwarfDebuggingInformationEntry *entry, const char *name)
{
  const char *n = nameOf(entry);
  return n && std::strcmp(n, name) == 0;
}

// The components of a type name: the name before its template arguments,
// then each top-level argument ("map<int, char>" gives map, int, char).
QStringList typeComponents(const QString &name)
{
  QStringList parts;
  const int open = int(name.indexOf('<'));
  // A name that has a '<' but does not end in '>' is returned whole, so "list<int>::node" stays
  // one component and is not cut at its template arguments.
  if (open < 0 || !name.trimmed().endsWith('>'))
    return {name.trimmed()};
  parts << name.left(open).trimmed();
  int depth = 0;
  int start = open + 1;
  const int close = int(name.lastIndexOf('>'));
  for (int i = open + 1; i < close; ++i) {
    // Parentheses nest like angle brackets, so a comma inside a function type or an inner template
    // does not split: "pair<map<int, char>, long>" gives pair, "map<int, char>" and long.
    const QChar c = name.at(i);
    if (c == '<' || c == '(')
      ++depth;
    else if (c == '>' || c == ')')
      --depth;
    else if (c == ',' && depth == 0) {
      parts << name.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  // The last argument has no comma after it and is added here. An empty argument list still adds
  // one empty part, so "a<>" gives "a" and "".
  parts << name.mid(start, close - start).trimmed();
  return parts;
}

// The element counts of an array's dimensions, up to the first one with
// neither a bound nor a count.
std::vector<uint32_t> arrayDimensions(const DwarfDebuggingInformationEntry *array)
{
  std::vector<uint32_t> dimensions;
  for (DwarfDebuggingInformationEntry *c = array ? array->firstChild() : nullptr; c; c = c->nextSibling()) {
    if (c->tag != TagSubrange)
      continue;
    int64_t n = 0;
    // An upper bound is the last index, so 9 stands for 10 elements and -1 for none, whereas a
    // count is taken as it is.
    if (ownConstant(c, AttributeUpperBound, n))
      ++n;
    else if (!ownConstant(c, AttributeCount, n))
      break;
    // A bound below -1 becomes a count of zero here, and a very large one is held at the 32-bit
    // maximum rather than wrapping to a small number.
    dimensions.push_back(uint32_t(std::clamp<int64_t>(n, 0, 0xFFFFFFFFll)));
  }
  return dimensions;
}
} // namespace

// Registers the basic C types as entries of the evaluator's own, so that casts and fallback types
// work with no debug information loaded. Int, void and pointers follow intSize, while long is 4
// bytes whatever intSize is. The base classes are set up first, which newEntry needs for the byte
// order.
DwarfExpressionEvaluator::DwarfExpressionEvaluator(bool bigEndian, int intSize, Lexer *lexer)
    : DwarfLocationExpressionEvaluator(bigEndian), DebugExpressionParser(lexer, bigEndian), m_intSize(intSize)
{
  struct BuiltIn
  {
    const char *name;
    int encoding;
    int size;
  };
  // These spellings are lookup keys: dwarfTypeOf, unsignedTypeOfSize and the fallbacks to
  // "unsigned int" ask builtInType for exactly these strings. Changing one here alone makes those
  // lookups return null.
  const BuiltIn builtIn[] = {
      {"char", EncodingSignedChar, 1},  {"unsigned char", EncodingUnsignedChar, 1},
      {"short", EncodingSigned, 2},     {"unsigned short", EncodingUnsigned, 2},
      {"int", EncodingSigned, intSize}, {"unsigned int", EncodingUnsigned, intSize},
      {"long", EncodingSigned, 4},      {"uint32_t", EncodingUnsigned, 4},
      {"long long", EncodingSigned, 8}, {"uint32_t long", EncodingUnsigned, 8},
      {"void", EncodingUnsigned, intSize}, {"double", EncodingFloat, 8},
      {"float", EncodingFloat, 4}};
  for (const BuiltIn &b : builtIn)
    m_builtIn.emplace_back(QString(b.name), addBaseType(b.name, b.encoding, b.size));
}

DwarfExpressionEvaluator::~DwarfExpressionEvaluator()
{
  releaseVariables();
}

// The type cache holds pointers to entries of the previous DwarfInformation as well as remembered
// misses, so it is emptied when that object changes. Setting the same object again keeps the
// cache.
void DwarfExpressionEvaluator::setDebugInformation(ElfFile *elf, DwarfInformation *dwarf)
{
  if (dwarf != m_dwarf)
    m_typeCache.clear();
  m_elf = elf;
  m_dwarf = dwarf;
}

// Finds the type an entry refers to. Null stands for void as well as for a type that cannot be
// resolved, so callers must give null a meaning of their own.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::typeOf(const DwarfDebuggingInformationEntry *entry) const
{
  if (!entry)
    return nullptr;
  // An entry without a unit was made by newEntry and carries no type reference; its target is kept
  // in m_syntheticTargets.
  if (!entry->unit()) {
    auto it = m_syntheticTargets.find(entry);
    return it == m_syntheticTargets.end() ? nullptr : it->second;
  }
  if (!m_dwarf)
    return nullptr;
  DwarfAttribute a;
  if (!entry->attribute(AttributeType, false, a) || a.kind != DwarfAttribute::Reference)
    return nullptr;
  return a.referencedEntry(*m_dwarf);
}

// Follows typedefs and qualifiers down to the first real type. Null comes back when the chain ends
// in void, as for const void, and also when it is longer than typeDepthLimit, which stops a chain
// that loops.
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
  // The flag is cleared once here and the recursive form can only set it, so an open array found
  // deep inside is not lost on the way back.
  if (openEnded)
    *openEnded = false;
  return typeSize(type, openEnded, 0);
}

uint32_t DwarfExpressionEvaluator::typeSize(DwarfDebuggingInformationEntry *type, bool *openEnded, int depth) const
{
  // Void, an unknown type and a chain that is too deep all count as one int, which is also what
  // readTypedValue reads for a null type.
  if (!type || depth >= typeDepthLimit)
    return uint32_t(m_intSize);
  int64_t size = 0;
  if (ownConstant(type, AttributeByteSize, size)) {
    // The size is already known here; the walk looks only for a trailing member that is an array
    // without a bound, as in struct { int n; char data[]; }. It matters just to callers that asked
    // for openEnded.
    if (openEnded && (type->tag == TagStructure || type->tag == TagClass)) {
      DwarfDebuggingInformationEntry *last = nullptr;
      for (DwarfDebuggingInformationEntry *c = type->firstChild(); c; c = c->nextSibling())
        if (c->tag == TagMember)
          last = c;
      DwarfDebuggingInformationEntry *lastType = last ? stripTypedefs(typeOf(last)) : nullptr;
      // Called for its effect on openEnded; the size it returns is dropped because the structure's
      // own byte size stands.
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
      // A typedef or qualifier usually has no byte size of its own, so the size is that of the
      // type beneath it.
      DwarfDebuggingInformationEntry *target = typeOf(type);
      return target ? typeSize(target, openEnded, depth + 1) : uint32_t(m_intSize);
    }
    return uint32_t(m_intSize);
  }
}

uint32_t DwarfExpressionEvaluator::arraySize(DwarfDebuggingInformationEntry *array, bool *openEnded, int depth) const
{
  // Multiplies the element size by each dimension: int[3][4] gives 4, then 12, then 48. A
  // dimension with neither bound nor count multiplies by nothing, so int[][3] gives 12 and sets
  // openEnded.
  uint64_t size = typeSize(typeOf(array), openEnded, depth + 1);
  for (DwarfDebuggingInformationEntry *c = array->firstChild(); c; c = c->nextSibling()) {
    if (c->tag != TagSubrange)
      continue;
    int64_t bound = 0;
    if (ownConstant(c, AttributeUpperBound, bound))
      size *= uint64_t(bound + 1);
    else if (ownConstant(c, AttributeCount, bound))
      size *= uint64_t(bound);
    else if (openEnded)
      *openEnded = true;
    // Testing after each step keeps the 64-bit product from growing over many dimensions; the
    // result stays at the 32-bit maximum instead of wrapping to a small size.
    if (size > 0xFFFFFFFFull)
      return 0xFFFFFFFFu;
  }
  return uint32_t(size);
}

// Reads a scalar of the given type at the current block's offset. Arrays, structures and other
// types without a single value give an undefined ExpressionValue, as does the absence of a current
// block.
ExpressionValue DwarfExpressionEvaluator::readTypedValue(DwarfDebuggingInformationEntry *type, uint32_t size)
{
  MemoryBlockInterface *block = currentBlock();
  DwarfDebuggingInformationEntry *t = stripTypedefs(type);
  if (!block)
    return ExpressionValue();
  // No type at all reads one word, while a type whose chain of qualifiers leads nowhere gives no
  // value; the two cases must stay apart, hence the test of type before t.
  if (!type)
    return ExpressionValue::fromUnsigned(block->readUint(m_intSize), m_intSize);
  if (!t)
    return ExpressionValue();
  int64_t n = 0;
  // Sizes outside 1 to 8 become 0 and mean unusable, because the reads and the shifts below work
  // on 64 bits.
  const int bytes = ownConstant(t, AttributeByteSize, n) && n > 0 && n <= 8 ? int(n) : 0;
  switch (t->tag) {
  case TagBase: {
    int64_t encoding = 0;
    ownConstant(t, AttributeEncoding, encoding);
    // A base type without a usable size cannot be read, so no value is made up for it.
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
      // Moves the value's top bit to bit 63 and back to extend the sign: the single byte 0xFE is
      // shifted by 56 and comes back as -2.
      const int shift = 64 - 8 * bytes;
      return ExpressionValue::fromSigned(int64_t(raw << shift) >> shift, bytes);
    }
    return ExpressionValue::fromUnsigned(raw, bytes);
  }
  case TagEnumeration: {
    // Enumerations are read as signed numbers, and one that has no byte size takes the size of an
    // int.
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

// The counterpart of readTypedValue: writes a scalar at the current block's offset and tells
// whether it did. It does not flush; assign does that afterwards.
bool DwarfExpressionEvaluator::writeTypedValue(DwarfDebuggingInformationEntry *type, uint32_t size,
                                               const ExpressionValue &value)
{
  MemoryBlockInterface *block = currentBlock();
  // A null type is written as one word, but a type that strips to nothing is refused, matching the
  // way such types are read.
  DwarfDebuggingInformationEntry *t = type ? stripTypedefs(type) : nullptr;
  if (!block || (type && !t))
    return false;
  int64_t n = 0;
  int bytes = t && ownConstant(t, AttributeByteSize, n) && n > 0 && n <= 8 ? int(n) : 0;
  // Void and pointers are as wide as an int. Structures, arrays and functions are refused, because
  // one value cannot fill them.
  if (!t || t->tag == TagPointer || t->tag == TagReference || t->tag == TagRvalueReference)
    bytes = m_intSize;
  else if (t->tag == TagEnumeration && bytes == 0)
    bytes = m_intSize;
  else if (t->tag != TagBase && t->tag != TagEnumeration)
    return false;
  // A type wider than the variable is refused so that the write does not spill into its neighbour.
  // A size of 0 means the width is unknown and skips that test.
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
    // A floating value is first cut to a signed integer, so 3.9 is stored as 3 and -1.5 as -1;
    // copying its raw bits would store the floating-point pattern instead.
    block->writeUint(value.kind() == ExpressionValue::Floating ? uint64_t(int64_t(value.toDouble()))
                                                                 : value.toRawBits(),
                     bytes);
  }
  return true;
}

// Hands out the pending override once and clears it, so that a typedef's name labels one row and
// not the rows under it. Code that wants the name of another type while an override is pending
// must save or clear it first, or call the overload with a depth.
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
  return declaredName(type, QString(), QStringList(), depth);
}

// Builds a C declarator from the inside out: inner is the text formed so far, and qualifiers wait
// for the type they belong to. For a pointer to an array of three const int, inner goes from "*"
// to "(*)" to "(*)[3]", then const is collected, and int completes "const int(*)[3]".
QString DwarfExpressionEvaluator::declaredName(DwarfDebuggingInformationEntry *type, const QString &inner,
                                               QStringList qualifiers, int depth)
{
  // A chain that does not end (forged or looping) stops with what it has.
  if (depth >= typeDepthLimit)
    return inner;
  // A declarator that starts with a name-like word is set off by a blank;
  // one that starts with punctuation follows the type at once.
  const auto around = [](const QString &left, const QString &right) {
    if (right.isEmpty())
      return left;
    const QChar first = right.at(0);
    return first.isLetterOrNumber() || first == QLatin1Char('_') ? left + QLatin1Char(' ') + right : left + right;
  };
  // Places the waiting qualifiers before the name and the declarator after it. An empty name gives
  // an empty string, which tells the caller that the type has no printable name.
  const auto named = [&](const QString &name) {
    if (name.isEmpty())
      return QString();
    return around(qualifiers.isEmpty() ? name : qualifiers.join(QLatin1Char(' ')) + QLatin1Char(' ') + name, inner);
  };
  if (!type)
    return named(QStringLiteral("void"));
  // C++ types carry the namespaces and classes that enclose them.
  const QString qualified = nameOf(type) ? qualifiedName(type) : QString();
  // The qualified name is built only for a type with a name of its own; otherwise an unnamed
  // structure inside a namespace would show just the namespace prefix. Such a type falls back to
  // its keyword below.
  const bool own = !qualified.isEmpty();
  switch (type->tag) {
  case TagConst:
  case TagVolatile: {
    const QString word = type->tag == TagConst ? QStringLiteral("const") : QStringLiteral("volatile");
    // A chain may hold the same qualifier twice; it is printed once.
    if (!qualifiers.contains(word))
      qualifiers << word;
    return declaredName(typeOf(type), inner, qualifiers, depth + 1);
  }
  case TagPointer:
  case TagReference:
  case TagRvalueReference: {
    QString declarator = type->tag == TagPointer ? QStringLiteral("*")
                         : type->tag == TagReference ? QStringLiteral("&")
                                                     : QStringLiteral("&&");
    // Qualifiers collected above a pointer belong to the pointer itself and go after the star: a
    // const pointer to char becomes "char* const". The recursion then starts with an empty list,
    // so what follows qualifies the target.
    if (!qualifiers.isEmpty())
      declarator += QLatin1Char(' ') + qualifiers.join(QLatin1Char(' '));
    declarator = qualifiers.isEmpty() ? declarator + inner : around(declarator, inner);
    DwarfDebuggingInformationEntry *target = typeOf(type);
    // With no target type the text is completed here as void and the walk ends.
    if (!target)
      return QStringLiteral("void ") + declarator;
    // A pointer to an array or a function binds before their brackets.
    DwarfDebuggingInformationEntry *bare = target;
    // Only const and volatile are looked through. A typedef of an array prints by its own name, so
    // a pointer to it needs no parentheses.
    for (int steps = 0; bare && (bare->tag == TagConst || bare->tag == TagVolatile) && steps < typeDepthLimit; ++steps)
      bare = typeOf(bare);
    if (bare && (bare->tag == TagArray || bare->tag == TagSubroutineType || bare->tag == TagSubprogram))
      declarator = QLatin1Char('(') + declarator + QLatin1Char(')');
    return declaredName(target, declarator, QStringList(), depth + 1);
  }
  case TagArray: {
    QString bounds;
    // Dimensions are printed in entry order, so upper bounds of 2 and 3 give "[3][4]". One with no
    // usable bound prints as "[]".
    for (DwarfDebuggingInformationEntry *c = type->firstChild(); c; c = c->nextSibling()) {
      if (c->tag != TagSubrange)
        continue;
      int64_t bound = 0;
      if (ownConstant(c, AttributeUpperBound, bound) && bound >= 0)
        bounds += QStringLiteral("[%1]").arg(bound + 1);
      else if (ownConstant(c, AttributeCount, bound) && bound >= 0)
        bounds += QStringLiteral("[%1]").arg(bound);
      else
        bounds += QStringLiteral("[]");
    }
    if (bounds.isEmpty())
      bounds = QStringLiteral("[]");
    // The qualifiers of an array are its elements'.
    return declaredName(typeOf(type), inner + bounds, qualifiers, depth + 1);
  }
  // The target of a function entry is its return type, and the parameters are not listed: a
  // pointer to a function returning int prints as "int(*)()".
  case TagSubroutineType:
  case TagSubprogram:
    // A function type on its own is shown as the pointer it is used as.
    return declaredName(typeOf(type), (inner.isEmpty() ? QStringLiteral("(*)") : inner) + QStringLiteral("()"),
                        QStringList(), depth + 1);
  case TagClass:
    return named(own ? qualified : QStringLiteral("class"));
  case TagEnumeration:
    return named(own ? qualified : QStringLiteral("enum"));
  case TagStructure:
    return named(own ? qualified : QStringLiteral("struct"));
  case TagUnion:
    return named(own ? qualified : QStringLiteral("union"));
  case TagBase:
    return named(own ? qualified : QStringLiteral("void"));
  // A typedef is printed by name and not resolved, and one without a name has no text.
  case TagTypedef:
    return own ? named(qualified) : QString();
  default:
    return QString();
  }
}

// Gives the text of the whole array type and, in count, the number of elements over its known
// dimensions: int[3][4] sets count to 12. The element's name comes from the typeName that uses up
// a pending override, so listArray puts that aside first.
QString DwarfExpressionEvaluator::arrayTypeText(DwarfDebuggingInformationEntry *array, uint32_t &count)
{
  QString text = typeName(typeOf(array));
  uint64_t total = 1;
  for (uint32_t n : arrayDimensions(array)) {
    text += QString("[%1]").arg(n);
    // The product is held at the 32-bit maximum at each dimension, so it cannot wrap to a small
    // count.
    total = std::min<uint64_t>(total * uint64_t(n), 0xFFFFFFFFull);
  }
  count = uint32_t(total);
  return text;
}

// Finds where a member lies in its structure. For a plain member only byteOffset is set and the
// other results stay 0; a nonzero bitSize marks a bit field, whose storageSize is the unit to read
// and whose bitOffset counts from the unit's most significant bit. False means the place cannot be
// expressed this way.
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
  // A member without a location attribute lies at offset 0, as the members of a union do.
  if (const DwarfAttribute *location = member->findOwnAttribute(AttributeDataMemberLocation)) {
    if (location->kind == DwarfAttribute::Block) {
      // DW_OP_plus_uconst n, the form older producers give.
      const unsigned char *p = location->bytes();
      const unsigned char *end = p ? p + location->unsignedValue() : p;
      // A computed place is accepted only when its expression starts with this one operation;
      // others cannot be reduced to a constant offset.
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
  // Without a bit size this is an ordinary member and the byte offset is the whole answer.
  if (!ownConstant(member, AttributeBitSize, size))
    return true;
  if (size <= 0 || size > 64)
    return false;
  bitSize = int32_t(size);
  int64_t unit = 0;
  // The storage unit is the member's own byte size when given, else the size of its type. A unit
  // that does not fit a 64-bit read falls back to an int.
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
    // Example with a 4-byte unit: a 3-bit field at bit 37 has first 4 and inUnit 5. Its bitOffset
    // is then 5 on a big-endian target and 32 - 5 - 3 = 24 on a little-endian one.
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
  // A field with a bit size but no position cannot be read and is refused.
  if (!ownConstant(member, AttributeBitOffset, offset))
    return false;
  bitOffset = int32_t(offset);
  // The field must lie wholly inside its storage unit, or the later read would take bits from
  // outside it.
  return bitOffset >= 0 && bitOffset + bitSize <= 8 * int32_t(unit);
}

// Reads a marker's value, taking a null marker as an undefined value so that callers need no test
// of their own.
ExpressionValue DwarfExpressionEvaluator::valueOf(MarkerType *marker)
{
  return marker ? marker->value() : ExpressionValue();
}

// The distance between addresses in the debug information and those of the running program. It is
// added to an address taken from an entry and subtracted from a program address before comparing
// that with entries.
uint32_t DwarfExpressionEvaluator::loadOffset() const
{
  return m_dwarf ? uint32_t(m_dwarf->addressOffset) : 0;
}

// Stores a value in a variable and returns what the variable then holds. An undefined result means
// nothing was written: the target was no VarInfo, had no memory block, or had a type that cannot
// take a single value.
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
    // Bit fields go through writeBitField, because a plain write of the storage unit would
    // overwrite the neighbouring fields.
    if (variable->bitOffset() != 0 || variable->bitSize() != 0) {
      block->writeBitField(value.toRawBits(), 0, int(variable->size()), variable->bitOffset(),
                           variable->bitSize());
      written = true;
    } else {
      written = writeTypedValue(variable->typeEntry(), variable->size(), value);
    }
    // The flush belongs inside the scope, while the variable's block is still the current one.
    if (written)
      flushMemoryBlock(variable);
  }
  // The variable is asked again after the scope has closed, so the result shows what a narrow type
  // kept and not simply the value passed in.
  return written ? variable->value() : ExpressionValue();
}

// Takes ownership of a variable made with new. It must not be deleted elsewhere, as
// releaseVariables deletes it.
void DwarfExpressionEvaluator::adoptVariable(VarInfo *variable)
{
  m_variables.push_back(variable);
}

// Ends the life of the adopted variables at once. Pointers obtained from lookups or operators,
// including those inside an ExpressionValue, must not be used afterwards.
void DwarfExpressionEvaluator::releaseVariables()
{
  for (VarInfo *v : m_variables)
    delete v;
  m_variables.clear();
}

// ---------------------------------------------------------------------------
// Entries of the evaluator's own.

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::newEntry(uint32_t tag)
{
  // The null unit is what marks an entry as the evaluator's own, and typeOf and blockContains test
  // for it. The entry is owned by m_synthetic and is not touched by releaseVariables, so types
  // handed out stay usable.
  m_synthetic.push_back(std::make_unique<DwarfStandaloneEntry>(tag, nullptr, targetBigEndian()));
  Entry *e = m_synthetic.back().get();
  // Taken after the insertion, so numbering starts at 1 and the entries have distinct offsets.
  e->offset = uint32_t(m_synthetic.size());
  return e;
}

// Adds an attribute in the form ownConstant can read back. The value is narrowed to 32 bits, which
// suits the sizes, counts and bit positions stored here.
void DwarfExpressionEvaluator::addConstant(Entry *entry, uint32_t attribute, int64_t value)
{
  DwarfAttribute a;
  a.attribute = int32_t(attribute);
  a.form = 0x0f;  // DW_FORM_udata
  a.kind = DwarfAttribute::Constant;
  a.value = int32_t(value);
  entry->addAttribute(a);
}

void DwarfExpressionEvaluator::addName(Entry *entry, const QString &name)
{
  m_syntheticNames.push_back(name.toStdString());
  DwarfAttribute a;
  a.attribute = AttributeName;
  a.form = 0x08;  // DW_FORM_string
  a.kind = DwarfAttribute::String;
  // The attribute points at the stored characters and does not own them, so m_syntheticNames must
  // neither move nor drop a string while its entry is in use.
  a.data = m_syntheticNames.back().c_str();
  entry->addAttribute(a);
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::addBaseType(const char *name, int encoding, int size)
{
  Entry *e = newEntry(TagBase);
  addName(e, name);
  addConstant(e, AttributeEncoding, encoding);
  addConstant(e, AttributeByteSize, size);
  return e;
}

// Compares the full spelling exactly; null means the name is not a built-in one.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::builtInType(const QString &name) const
{
  for (const auto &b : m_builtIn)
    if (b.first == name)
      return b.second;
  return nullptr;
}

// A size other than 1, 2, 4 or 8 falls back to unsigned int, so for the names used here the result
// is not null.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::unsignedTypeOfSize(int size) const
{
  switch (size) {
  case 1:
    return builtInType("unsigned char");
  case 2:
    return builtInType("unsigned short");
  case 4:
    return builtInType("uint32_t");
  case 8:
    return builtInType("uint32_t long");
  default:
    return builtInType("unsigned int");
  }
}

// A null target is recorded too and reads back through typeOf as void. Each call makes a new
// entry, so two pointers to the same type cannot be compared by entry address.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::pointerTypeTo(Entry *target)
{
  Entry *e = newEntry(TagPointer);
  addConstant(e, AttributeByteSize, m_intSize);
  m_syntheticTargets[e] = target;
  return e;
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::arrayTypeOf(Entry *element, uint32_t count)
{
  Entry *e = newEntry(TagArray);
  m_syntheticTargets[e] = element;
  // Adding the range may make m_synthetic grow, but the entries are held by unique_ptr, so e stays
  // valid.
  Entry *range = newEntry(TagSubrange);
  // Stored as a count and not as an upper bound, so that an array of zero elements needs no bound
  // of -1.
  addConstant(range, AttributeCount, int64_t(count));
  range->setParent(e);
  e->setFirstChild(range);
  return e;
}

// Prefixes the names of the enclosing namespaces and structures, as in "ns::Outer::x". The walk
// ends at the first parent that is neither, so a class local to a function keeps its short name,
// and an unnamed structure ends the prefix as well.
QString DwarfExpressionEvaluator::qualifiedName(Entry *entry) const
{
  QString name = QString::fromUtf8(nameOf(entry) ? nameOf(entry) : "");
  int steps = 0;
  for (Entry *p = entry ? entry->parent() : nullptr; p && steps < typeDepthLimit; p = p->parent(), ++steps) {
    if (p->tag == TagNamespace)
      name = QString::fromUtf8(nameOf(p) ? nameOf(p) : "(anonymous namespace)") + "::" + name;
    else if (isStructure(p->tag) && nameOf(p))
      name = QString::fromUtf8(nameOf(p)) + "::" + name;
    else
      break;
  }
  return name;
}

// ---------------------------------------------------------------------------
// Variables.

VarInfo *DwarfExpressionEvaluator::newVariable(uint32_t kind, uint64_t location, Entry *type, int32_t offset,
                                               uint32_t size)
{
  // The variable starts without bit-field data and belongs to the evaluator from here on, so
  // callers may drop the pointer freely.
  auto *v = new VarInfo(this, kind, location, type, offset, size, 0, 0, !targetBigEndian(), addressWidth());
  adoptVariable(v);
  return v;
}

// The operators work on copies, because the variable passed in may still be in use elsewhere in
// the expression.
VarInfo *DwarfExpressionEvaluator::copyOf(const VarInfo *variable)
{
  auto *v = new VarInfo(*variable);
  adoptVariable(v);
  return v;
}

// Turns a null marker, or one that is no VarInfo, into a parser error, so that the operators can
// use the result without testing it.
VarInfo *DwarfExpressionEvaluator::checkedVariable(MarkerType *marker) const
{
  auto *v = dynamic_cast<VarInfo *>(marker);
  if (!v)
    throw ParserException("bad expression type");
  return v;
}

// A function whose entry has no code of its own (the abstract instance of
// an inlined or cloned function, as -O2 and link-time optimisation leave
// it): the out-of-line copy that names it as its origin, when the program
// has one; else the entry itself.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::concreteInstance(Entry *entry) const
{
  if (!m_dwarf || !entry || entry->tag != TagSubprogram || entry->findOwnAttribute(AttributeLowPc) ||
      entry->findOwnAttribute(AttributeRanges))
    return entry;
  // Searches the direct children of each unit and takes the first that has code, names this very
  // entry as its origin and was not dropped at link time.
  for (DwarfCompilationUnit *u : m_dwarf->compilationUnits()) {
    Entry *root = u->root();
    for (Entry *c = root ? root->firstChild() : nullptr; c; c = c->nextSibling())
      if (c->tag == TagSubprogram && (c->findOwnAttribute(AttributeLowPc) || c->findOwnAttribute(AttributeRanges)) &&
          c->abstractOrigin() == entry &&
          !isDiscardedCopy(c))
        return c;
  }
  return entry;
}

// Tells whether an entry describes something that ended up at address zero, as a function or
// variable left out of the program does. Lookups use this to move on to a copy that is present.
bool DwarfExpressionEvaluator::isDiscardedCopy(Entry *entry) const
{
  if (const DwarfAttribute *l = entry->findOwnAttribute(AttributeLocation)) {
    // Five bytes are the address operation followed by a 4-byte address; when those four are zero
    // the variable has no place. An entry with some other location is not treated as discarded.
    if (l->kind == DwarfAttribute::Block && l->unsignedValue() == 5 && l->bytes()) {
      const unsigned char *b = l->bytes();
      return b[0] == 0x03 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0;
    }
    return false;
  }
  // A function starting at zero counts as discarded unless zeroAddressInUse says that the program
  // really has something there.
  DwarfAttribute low;
  return entry->attribute(AttributeLowPc, false, low) && low.unsignedValue() == 0 &&
         !(m_dwarf && m_dwarf->zeroAddressInUse);
}

// Turns an entry into a variable by trying, in this order, its location, its code address and its
// constant value. Null means the variable or parameter was optimised away, which callers report as
// having no location.
VarInfo *DwarfExpressionEvaluator::variableFromEntry(Entry *entry)
{
  if (!entry)
    return nullptr;
  DwarfAttribute a;
  if (entry->attribute(AttributeLocation, false, a))
    return variableFromLocation(this, entry, a);
  uint32_t low = 0, high = 0;
  if ((entry->tag == TagSubprogram || entry->tag == TagLabel) && entry->pcRange(low, high)) {
    // A function is its own type here. That is how addressOf and listVariable later recognise it,
    // and how its return type stays reachable through typeOf.
    Entry *type = entry->tag == TagSubprogram ? entry : typeOf(entry);
    if (!type)
      type = builtInType("unsigned int");
    uint32_t size = uint32_t(m_intSize);
    DwarfAttribute h;
    if (entry->attribute(AttributeHighPc, false, h) && high > low) {
      // DW_AT_high_pc is an address in the address forms, else a length.
      const bool address = h.form == 0x01 || h.form == 0x1b || (h.form >= 0x29 && h.form <= 0x2c) ||
                           h.form == 0x1f01;
      if (!address)
        size = high - low;
    }
    // A function's value is its address in the running program, hence the load offset.
    return newVariable(DebugMarkerType::Constant, uint64_t(low + loadOffset()), type, 0, size);
  }
  if (entry->attribute(AttributeConstValue, false, a)) {
    Entry *type = typeOf(entry);
    if (!type)
      type = builtInType("unsigned int");
    uint64_t value = 0;
    if (a.kind == DwarfAttribute::Block && a.bytes()) {
      // Up to 8 bytes are put together from the most significant one down: the bytes 34 12 on a
      // little-endian target are taken as 12, then 34, and give 0x1234.
      const uint32_t n = std::min<uint32_t>(a.unsignedValue(), 8);
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t at = targetBigEndian() ? i : n - 1 - i;
        value = value << 8 | a.bytes()[at];
      }
    } else if (a.kind == DwarfAttribute::SignedConstant) {
      // Goes through a signed 64-bit type so that a negative constant keeps its sign in the upper
      // half.
      value = uint64_t(int64_t(a.value));
    } else {
      value = a.unsignedValue();
    }
    return newVariable(DebugMarkerType::Constant, value, type, 0, typeSize(type));
  }
  // A variable or parameter with neither a place nor a value is optimised
  // away; any other entry (a data member met by name) is carried as itself.
  if (entry->tag == TagVariable || entry->tag == TagFormalParameter)
    return nullptr;
  // With the member entry as its type, index and listVariable can tell that the object is still
  // missing and reach it through this.
  return newVariable(DebugMarkerType::Constant, 0, entry, 0, uint32_t(m_intSize));
}

VarInfo *DwarfExpressionEvaluator::fromElfSymbol(const char *name)
{
  // The fallback for programs or symbols without debug information: the symbol table gives an
  // address and a size but no type.
  if (!m_elf)
    return nullptr;
  ElfSymbol *symbol = m_elf->findSymbol(QString::fromUtf8(name));
  if (!symbol)
    return nullptr;
  const uint32_t address = symbol->value();
  if (symbol->type() == 1) {  // STT_OBJECT
    const uint32_t size = symbol->entry().st_size;
    Entry *type = builtInType("unsigned int");
    // An object larger than an int is shown as an array of them, with the division dropping a
    // remainder: 10 bytes with a 4-byte int give two elements.
    if (size > uint32_t(m_intSize))
      type = arrayTypeOf(type, size / uint32_t(m_intSize));
    return newVariable(memorySpaceKind(), address, type, 0, typeSize(type));
  }
  // Symbols that are not data objects, functions among them, become a constant whose value is the
  // address.
  return newVariable(DebugMarkerType::Constant, address, builtInType("unsigned int"), 0, uint32_t(m_intSize));
}

// ---------------------------------------------------------------------------
// Scopes.

bool DwarfExpressionEvaluator::blockContains(Entry *block, uint32_t address) const
{
  // Expects an address of the debug information, without the load offset, since it is compared
  // with the entry's own ranges.
  if (block->containsAddress(address))
    return true;
  DwarfAttribute ranges;
  // One of the evaluator's own entries has no unit to read ranges from and contains nothing more.
  if (!block->unit() || !block->ownAttribute(AttributeRanges, ranges))
    return false;
  // The range list may count from the unit's low address, so that is passed along as the base.
  uint32_t base = 0;
  if (DwarfDebuggingInformationEntry *unit = block->unit()->unitEntry())
    base = unit->lowPc();
  // A range includes its first address and excludes its last.
  for (const auto &r : readRanges(*block->unit(), ranges, base))
    if (address >= r.first && address < r.second)
      return true;
  return false;
}

DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::scopeFunction()
{
  if (!m_dwarf || !hasScope())
    return nullptr;
  return m_dwarf->functionAt(scopeAddress());
}

// Goes down from the function through lexical blocks and inlined calls that contain the address
// and returns the deepest one, or the function itself when none does. The limit of 64 levels ends
// a nesting that does not.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::innermostBlock(Entry *function, uint32_t address)
{
  Entry *current = function;
  for (int depth = 0; current && depth < 64; ++depth) {
    Entry *inner = nullptr;
    for (Entry *c = current->firstChild(); c && !inner; c = c->nextSibling())
      if ((c->tag == TagLexicalBlock || c->tag == TagInlinedSubroutine) && blockContains(c, address))
        inner = c;
    if (!inner)
      break;
    current = inner;
  }
  return current;
}

// Searches direct children only and takes the first with the name. Without skipDeclarations a
// declaration is accepted as well, which lookupScoped needs to walk through classes.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::findChild(Entry *scope, const char *name,
                                                                    bool skipDeclarations) const
{
  for (Entry *c = scope ? scope->firstChild() : nullptr; c; c = c->nextSibling()) {
    if (!named(c, name))
      continue;
    if (skipDeclarations && c->findOwnAttribute(AttributeDeclaration))
      continue;
    return c;
  }
  return nullptr;
}

// Searches from the innermost block outwards, so an inner variable hides an outer one of the same
// name, as in C. Inlined calls on the way are searched too. The address must have the load offset
// removed.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::findInBlocks(Entry *function, uint32_t address,
                                                                       const char *name)
{
  for (Entry *block = innermostBlock(function, address); block; block = block->parent()) {
    for (Entry *c = block->firstChild(); c; c = c->nextSibling())
      if ((c->tag == TagFormalParameter || c->tag == TagVariable || c->tag == TagSubprogram) && named(c, name) &&
          !c->findOwnAttribute(AttributeDeclaration))
        return c;
    // Stops at the function; lookupIdentifier searches the enclosing scopes itself, after the
    // members of the class.
    if (block == function)
      break;
  }
  return nullptr;
}

// A member function defined outside its class sits in a namespace or unit, and its specification
// leads to the declaration inside the class; an inlined or cloned copy gets there through its
// abstract origin. Null means no class was found within eight steps.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::memberFunctionClass(Entry *function) const
{
  int steps = 0;
  for (Entry *f = function; f && steps < 8; ++steps) {
    if (f->parent() && isStructure(f->parent()->tag))
      return f->parent();
    Entry *next = f->specification();
    if (!next)
      next = f->abstractOrigin();
    if (next == f)
      break;
    f = next;
  }
  return nullptr;
}

// Finds a definition by its full name in passes of rising cost: external children of the units,
// the table of public names, and for qualified names a scan of the entries of the units.
// Declarations are passed over because they have no place to read from.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::findGlobal(const QStringList &parts)
{
  if (!m_dwarf || parts.isEmpty())
    return nullptr;
  const QString joined = parts.join("::");
  const QByteArray name = joined.toUtf8();
  // External functions with code and external variables with a place.
  for (DwarfCompilationUnit *u : m_dwarf->compilationUnits()) {
    Entry *root = u->root();
    for (Entry *c = root ? root->firstChild() : nullptr; c; c = c->nextSibling()) {
      if (!named(c, name.constData()) || !hasFlag(c, AttributeExternal))
        continue;
      if ((c->tag == TagSubprogram && c->findOwnAttribute(AttributeLowPc)) ||
          (c->tag == TagVariable && c->findOwnAttribute(AttributeLocation)))
        return c;
    }
  }
  // The program-wide names.
  const DwarfNamesTable &names = m_dwarf->publicNames;
  // The table is sorted by name, so entries with the same name stand together and the loop leaves
  // at the first that differs. The comparison with the end of the table must come before p->name
  // is read.
  for (const DwarfNamesTable::Entry *p = names.lowerBound(name.constData());
       p && p != names.entries().data() + names.entries().size() && std::strcmp(p->name, name.constData()) == 0;
       ++p) {
    if (DwarfCompilationUnit *u = m_dwarf->unitAtOffset(p->unitOffset))
      if (Entry *e = u->entryAtOffset(p->entryOffset))
        if (!e->findOwnAttribute(AttributeDeclaration))
          return e;
  }
  // A qualified name rebuilt from the namespaces of each candidate.
  if (parts.size() > 1) {
    // Only the last part is compared at first, because rebuilding a qualified name for each entry
    // is far more work.
    const QByteArray last = parts.back().toUtf8();
    for (DwarfCompilationUnit *u : m_dwarf->compilationUnits())
      for (Entry *e : u->allEntries())
        if (named(e, last.constData()) && !e->findOwnAttribute(AttributeDeclaration) &&
            (e->tag == TagVariable || e->tag == TagSubprogram) && qualifiedName(e) == joined)
          return e;
    // A static member or a member function defined outside its class names
    // its declaration.
    for (DwarfCompilationUnit *u : m_dwarf->compilationUnits())
      for (Entry *e : u->allEntries())
        if (((e->tag == TagVariable && e->findOwnAttribute(AttributeLocation)) ||
             (e->tag == TagSubprogram && (e->findOwnAttribute(AttributeLowPc) || e->findOwnAttribute(AttributeRanges)))) &&
            e->findOwnAttribute(AttributeSpecification)) {
          // The definition carries the address while the declaration carries the name and the
          // enclosing class; the test is made on the declaration and the definition is returned.
          Entry *s = e->specification();
          if (s && s != e && named(s, last.constData()) && qualifiedName(s) == joined)
            return e;
        }
  }
  return nullptr;
}

// Resolves a plain name in this order: a declaration at the scope's file and line, the blocks
// around the current address, the members of the function's class, the enclosing scopes, the
// globals, and the symbol table of the ELF file. A name found nowhere throws a ParserException.
MarkerType *DwarfExpressionEvaluator::lookupIdentifier(const char *name)
{
  // A name that was found but has no place ends the lookup with an error. Searching on would show
  // the value of some other variable that shares the name with an optimised-away local.
  auto located = [&](Entry *e) -> VarInfo * {
    VarInfo *v = variableFromEntry(e);
    if (!v)
      throw ParserException("no location for symbol");
    return v;
  };
  if (m_dwarf) {
    // A variable at its own declaration, as an editor's tool tip asks.
    const QString file = scopeFile();
    if (!file.isEmpty()) {
      // The same source: equal paths, or one names the other's tail.
      const QString wanted = Path(file).toString();
      auto sameSource = [&](const QString &path) {
        return path == wanted || path.endsWith("/" + wanted) || wanted.endsWith("/" + path);
      };
      for (DwarfCompilationUnit *u : m_dwarf->compilationUnits()) {
        Entry *root = u->root();
        for (Entry *c = root ? root->firstChild() : nullptr; c; c = c->nextSibling()) {
          int64_t line = 0, fileNumber = 0;
          if (named(c, name) && ownConstant(c, AttributeDeclLine, line) && line == scopeLine() &&
              ownConstant(c, AttributeDeclFile, fileNumber) && sameSource(u->filePath(uint32_t(fileNumber)).toString()))
            return located(c);
        }
      }
    }
    Entry *found = nullptr;
    if (Entry *function = scopeFunction()) {
      // scopeFunction works with the program's address, but blocks are compared with addresses
      // from the debug information, so the load offset comes off here.
      const uint32_t address = scopeAddress() - loadOffset();
      found = findInBlocks(function, address, name);
      if (!found)
        if (Entry *structure = memberFunctionClass(function)) {
          // A member of the class or of one of its bases.
          int32_t offset = 0;
          if (Entry *m = findMember(structure, name, offset, 0)) {
            // A member of the object needs this to be located, while a static one is a global
            // under the name of its class.
            if (m->tag == TagMember && !hasFlag(m, AttributeExternal))
              return throughThis(m);
            // The member may come from a base class, and the global is named after the class that
            // declares it.
            Entry *owner = m->parent() && isStructure(m->parent()->tag) ? m->parent() : structure;
            Entry *global = findGlobal({qualifiedName(owner), QString::fromUtf8(name)});
            // When no definition of the static member turns up, found stays null and the search
            // goes on in the enclosing scopes.
            if (global)
              return located(global);
          }
        }
      // The function, then each enclosing scope up to the unit.
      for (Entry *scope = function; !found && scope; scope = scope->parent()) {
        for (Entry *c = scope->firstChild(); c; c = c->nextSibling())
          if ((c->tag == TagVariable || c->tag == TagSubprogram || c->tag == TagFormalParameter) &&
              named(c, name) && !c->findOwnAttribute(AttributeDeclaration)) {
            // Leaves the inner loop; the outer one ends too, since it tests found, so the nearest
            // scope wins.
            found = c;
            break;
          }
        if (scope->tag == TagCompileUnit || scope->tag == TagPartialUnit)
          break;
      }
    }
    // A discarded copy sends the search on to the globals.
    if (found && isDiscardedCopy(found))
      found = nullptr;
    if (!found) {
      found = findGlobal({QString::fromUtf8(name)});
      if (found && isDiscardedCopy(found))
        found = nullptr;
    }
    // A function found through its abstract entry has no address, so its out-of-line copy is used
    // when there is one.
    if (found)
      return located(concreteInstance(found));
  }
  if (VarInfo *symbol = fromElfSymbol(name))
    return symbol;
  throw ParserException(QString::fromUtf8(name) + " symbol not found");
}

// Resolves a name with "::" in it. A definition under the full name comes first; failing that, the
// parts are followed one by one from the current class or from the top level of a unit, which also
// reaches members that have no definition of their own.
MarkerType *DwarfExpressionEvaluator::lookupScoped(const QStringList &parts)
{
  if (Entry *global = findGlobal(parts)) {
    if (VarInfo *v = variableFromEntry(global))
      return v;
    throw ParserException("no location for symbol");
  }
  const QString joined = parts.join("::");
  // The test for an empty list must come before parts.front() is used below.
  if (!m_dwarf || parts.isEmpty())
    throw ParserException(joined + " symbol not found");
  Entry *current = nullptr;
  // Inside a member function the first part may name the function's own class, which then takes
  // precedence over an equal name in another unit.
  if (Entry *function = scopeFunction())
    if (Entry *structure = memberFunctionClass(function))
      if (qualifiedName(structure) == parts.front() || named(structure, parts.front().toUtf8().constData()))
        current = structure;
  if (!current) {
    const QByteArray first = parts.front().toUtf8();
    for (DwarfCompilationUnit *u : m_dwarf->compilationUnits()) {
      if ((current = findChild(u->root(), first.constData(), false)))
        break;
    }
  }
  // Each further part must be a direct child of the one before; a part that is missing makes
  // current null and ends the walk.
  for (int i = 1; current && i < parts.size(); ++i)
    current = findChild(current, parts.at(i).toUtf8().constData(), false);
  if (!current)
    throw ParserException(joined + " symbol not found");
  // An ordinary member has no place by itself, so Class::member inside a member function means
  // this->member.
  if (current->tag == TagMember && !hasFlag(current, AttributeExternal))
    return throughThis(current);
  if (VarInfo *v = variableFromEntry(current))
    return v;
  throw ParserException("no location for symbol");
}

// Finds a member of the object that the current function runs on. The this parameter is met in the
// function's blocks before the members of its class are searched, so looking it up does not lead
// back here.
VarInfo *DwarfExpressionEvaluator::throughThis(Entry *member)
{
  VarInfo *self = nullptr;
  try {
    self = checkedVariable(lookupIdentifier("this"));
  } catch (ParserException &) {
    // Whatever kept this from being found, the user gets the one message that explains why a
    // member cannot be shown.
    throw ParserException("this symbol not found");
  }
  // The explicit this-> is needed, since the parameter called member hides the method of that
  // name.
  ExpressionValue v = this->member(self, nameOf(member) ? nameOf(member) : "");
  return checkedVariable(v.varInfo());
}

// The register number is stored as the location of a variable of the register kind, typed as an
// unsigned int. A negative number means the name is unknown.
MarkerType *DwarfExpressionEvaluator::lookupRegister(const char *name)
{
  const int number = registerNumber(QString::fromUtf8(name));
  if (number < 0)
    throw ParserException("unknown register");
  return newVariable(DebugMarkerType::Register, uint64_t(number), builtInType("unsigned int"), 0,
                     uint32_t(m_intSize));
}

// Tells a type name from other identifiers. Built-in names are tried first, so they are recognised
// without debug information; other names go through dwarfTypeOf, which caches both hits and
// misses.
bool DwarfExpressionEvaluator::isTypeName(const char *text)
{
  if (!text)
    return false;
  if (builtInType(QString::fromUtf8(text)))
    return true;
  if (!m_dwarf)
    return false;
  UserType t{QString::fromUtf8(text)};
  return dwarfTypeOf(&t) != nullptr;
}

// Turns a type written in an expression into an entry, building pointers, arrays and register
// layouts as entries of the evaluator's own. Null means that the type, or one it is made of, is
// unknown; an array count that is no integer throws.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::dwarfTypeOf(BaseType *type)
{
  if (auto *simple = dynamic_cast<SimpleType *>(type)) {
    // Indexed by kind and then by signedness; the strings must match the names registered in the
    // constructor.
    static const char *const names[][2] = {{"char", "unsigned char"}, {"short", "unsigned short"},
                                           {"int", "unsigned int"}, {"long", "uint32_t"},
                                           {"long long", "uint32_t long"}};
    const int k = std::clamp(simple->kind(), 0, 4);
    return builtInType(names[k][simple->isUnsigned() ? 1 : 0]);
  }
  if (auto *user = dynamic_cast<UserType *>(type)) {
    QString name = user->name().trimmed();
    uint32_t wanted = 0;
    static const std::pair<const char *, uint32_t> keywords[] = {
        {"struct ", TagStructure}, {"union ", TagUnion}, {"enum ", TagEnumeration}, {"class ", TagClass}};
    // A leading keyword is removed from the name and restricts the search to that tag; 0 stands
    // for no restriction.
    for (const auto &k : keywords)
      if (name.startsWith(k.first)) {
        name = name.mid(int(std::strlen(k.first))).trimmed();
        wanted = k.second;
      }
    if (Entry *b = builtInType(name))
      return b;
    if (!m_dwarf)
      return nullptr;
    // The tag is part of the key, because "struct node" and plain "node" may give different
    // answers: they are kept as "19:node" and "0:node".
    const QString key = QString::number(wanted) + ":" + name;
    if (auto it = m_typeCache.find(key); it != m_typeCache.end())
      return it.value();
    // Creates the cache slot with null before the search, so a name that is not found is
    // remembered as well and costs one search. The reference holds as long as nothing else is
    // inserted, which the code below does not do.
    Entry *&cached = m_typeCache[key];
    const QByteArray latin = name.toUtf8();
    if (!wanted)
      if ((cached = m_dwarf->typeByName(latin.constData())))
        return cached;
    // The parser offers every identifier it meets as a possible type name:
    // a plain name that the name index does not know is no type, and only
    // tagged or qualified names are looked for entry by entry.
    if (!wanted && !name.contains("::"))
      return nullptr;
    // Enumerations, tagged types and qualified names: every unit's entries.
    const QStringList parts = name.split("::");
    const QByteArray last = parts.back().toUtf8();
    for (DwarfCompilationUnit *u : m_dwarf->compilationUnits())
      for (Entry *e : u->allEntries()) {
        if (!named(e, last.constData()) || e->findOwnAttribute(AttributeDeclaration))
          continue;
        const bool typeTag = isStructure(e->tag) || e->tag == TagEnumeration || e->tag == TagTypedef ||
                             e->tag == TagBase;
        // The keyword struct also accepts a class, but class does not accept a structure.
        if (!typeTag || (wanted && e->tag != wanted && !(wanted == TagStructure && e->tag == TagClass)))
          continue;
        // A name of one part takes the first entry that bears it, in whatever namespace; a
        // qualified name must match in full.
        if (parts.size() == 1 || qualifiedName(e) == name)
          return cached = e;
      }
    return nullptr;
  }
  if (auto *pointer = dynamic_cast<PointerType *>(type)) {
    Entry *target = pointer->target() ? dwarfTypeOf(pointer->target()) : nullptr;
    // A pointer without a target is a pointer to void, but a target that was named and not found
    // makes the whole type unknown.
    if (pointer->target() && !target)
      return nullptr;
    return pointerTypeTo(target);
  }
  if (auto *array = dynamic_cast<ArrayType *>(type)) {
    Entry *element = dwarfTypeOf(array->element());
    if (!element)
      return nullptr;
    ExpressionValue count = array->count() ? array->count()->evaluate() : ExpressionValue::fromUnsigned(0);
    // The count may be a variable, in which case its current value is read. A missing count
    // becomes 0.
    if (MarkerType *m = count.varInfo())
      count = valueOf(m);
    if (!count.isInteger())
      throw ParserException("bad index type");
    return arrayTypeOf(element, uint32_t(count.toRawBits()));
  }
  if (auto *reg = dynamic_cast<RegisterType *>(type)) {
    const int bytes = reg->size() > 0 ? reg->size() : m_intSize;
    if (reg->fields().isEmpty())
      return unsignedTypeOfSize(bytes);
    // A register with named fields is described as a structure of bit fields that share one
    // storage unit at offset 0, so that the member and listing code handles it like one from the
    // program.
    Entry *s = newEntry(TagStructure);
    addConstant(s, AttributeByteSize, bytes);
    Entry *previous = nullptr;
    for (const RegisterType::Field &f : reg->fields()) {
      Entry *m = newEntry(TagMember);
      addName(m, f.name);
      m_syntheticTargets[m] = builtInType("unsigned int");
      addConstant(m, AttributeByteSize, bytes);
      addConstant(m, AttributeBitSize, f.bitSize);
      // memberPlace expects the bit offset from the most significant end. On a little-endian
      // target a 3-bit field at bit 4 of a 4-byte register is therefore stored as 32 - 4 - 3 = 25.
      addConstant(m, AttributeBitOffset,
                  targetBigEndian() ? f.bitOffset : bytes * 8 - f.bitOffset - f.bitSize);
      addConstant(m, AttributeDataMemberLocation, 0);
      m->setParent(s);
      if (previous)
        previous->setNextSibling(m);
      else
        s->setFirstChild(m);
      previous = m;
    }
    // Remembers that this structure stands for a register, so that listMembers can show the whole
    // register's value on the row above its fields.
    m_registerStructures[s] = bytes;
    return s;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Operators.

ExpressionValue DwarfExpressionEvaluator::convertValue(const ExpressionValue &value, Entry *type)
{
  // Converts a number as a C cast does and returns the resulting bits as an unsigned value of the
  // target's size. The bits are what a constant variable keeps as its location, so a floating
  // result comes back as its bit pattern.
  Entry *t = stripTypedefs(type);
  const int size = int(std::min<uint32_t>(typeSize(type), 8));
  int64_t encoding = 0;
  if (t && t->tag == TagBase)
    ownConstant(t, AttributeEncoding, encoding);
  if (encoding == EncodingFloat) {
    const double d = value.toDouble();
    uint64_t bits = 0;
    // A 4-byte target is rounded to float first and then copied bit by bit: 1.5 becomes
    // 0x3FC00000. Taking half of the double's bits would give another number.
    if (size == 4) {
      const float f = float(d);
      uint32_t b;
      std::memcpy(&b, &f, 4);
      bits = b;
    } else {
      std::memcpy(&bits, &d, 8);
    }
    return ExpressionValue::fromUnsigned(bits, size);
  }
  uint64_t raw = value.kind() == ExpressionValue::Floating ? uint64_t(int64_t(value.toDouble())) : value.toRawBits();
  // A narrow signed value is widened with its sign before it is cut to the target: a signed char
  // -1 has the raw bits 0xFF and becomes 0xFFFFFFFF as an int, not 255.
  if (value.kind() == ExpressionValue::Signed && value.size() < 8 && value.size() > 0) {
    const int shift = 64 - 8 * value.size();
    raw = uint64_t(int64_t(raw << shift) >> shift);
  }
  // Must come before the mask below, which would cut 256 to zero and turn a true value into false.
  if (encoding == EncodingBoolean)
    raw = raw != 0;
  // Eight bytes are passed through as they are, because shifting a 64-bit value by 64 is
  // undefined.
  return ExpressionValue::fromUnsigned(size >= 8 ? raw : raw & ((uint64_t(1) << (8 * size)) - 1), size);
}

// Between scalars the value is converted; in other cases a variable keeps its place and is merely
// seen as the new type. The result is a VarInfo in each case, so that a member, an index or a
// further cast can follow.
ExpressionValue DwarfExpressionEvaluator::cast(BaseType *type, const ExpressionValue &value)
{
  Entry *target = dwarfTypeOf(type);
  if (!target)
    throw ParserException("unknown type");
  Entry *stripped = stripTypedefs(target);
  auto scalar = [](Entry *t) {
    return t && (t->tag == TagBase || t->tag == TagEnumeration || isPointer(t->tag));
  };
  if (VarInfo *v = dynamic_cast<VarInfo *>(value.varInfo())) {
    Entry *from = stripTypedefs(v->typeEntry());
    // A variable with no type counts as a scalar, since it reads as one word. Bit fields do not
    // take this path.
    if (scalar(stripped) && (scalar(from) || !v->typeEntry()) && v->bitSize() == 0) {
      // A scalar becomes a value of the new type, as C converts it.
      const ExpressionValue converted = convertValue(valueOf(v), target);
      return ExpressionValue::fromVarInfo(
          newVariable(DebugMarkerType::Constant, converted.toRawBits(), target, 0, typeSize(target)));
    }
    // The same memory under another type, as when a buffer is viewed as a structure. The size
    // follows the new type and the bit-field data is dropped, since the new type covers the place
    // as a whole.
    VarInfo *c = copyOf(v);
    c->setTypeEntry(target);
    c->setSize(typeSize(target));
    c->setBitOffset(0);
    c->setBitSize(0);
    return ExpressionValue::fromVarInfo(c);
  }
  // An array cannot be held as a constant, so a plain number cast to an array type is taken as the
  // address at which the array lies.
  if (stripped && stripped->tag == TagArray)
    return ExpressionValue::fromVarInfo(newVariable(memorySpaceKind(), value.toRawBits() & 0xFFFFFFFFu, target, 0,
                                                    typeSize(target)));
  // Strings and undefined values have no bits that could be converted.
  if (!value.isNumeric() && value.kind() != ExpressionValue::Boolean)
    throw ParserException("bad expression type");
  const ExpressionValue converted = convertValue(value, target);
  return ExpressionValue::fromVarInfo(
      newVariable(DebugMarkerType::Constant, converted.toRawBits(), target, 0, typeSize(target)));
}

// Gives the object a pointer points to. The second argument must be the pointer's own entry with
// typedefs removed, as its target becomes the result's type; a void target leaves a null type with
// the size of an int.
VarInfo *DwarfExpressionEvaluator::dereference(VarInfo *variable, Entry *pointer)
{
  // The pointer's value is read before the copy is changed, while the variable still describes the
  // pointer and not its target.
  const ExpressionValue address = valueOf(variable);
  VarInfo *d = copyOf(variable);
  d->setKind(memorySpaceKind());
  d->setLocation(address.toRawBits() & 0xFFFFFFFFu);
  // The address read is complete, so the offset and bit position the pointer itself had must not
  // be applied to the target.
  d->setOffset(0);
  d->setBitOffset(0);
  d->setBitSize(0);
  Entry *target = typeOf(pointer);
  d->setTypeEntry(target);
  d->setSize(typeSize(target));
  return d;
}

// Indexes an array in place or goes through a pointer first. The index is not compared with the
// bound, so negative indexes and those past the end are computed as in C.
ExpressionValue DwarfExpressionEvaluator::index(MarkerType *marker, int32_t i)
{
  VarInfo *v = checkedVariable(marker);
  Entry *t = stripTypedefs(v->typeEntry());
  if (!t || (t->tag != TagArray && !isPointer(t->tag) && t->tag != TagMember))
    throw ParserException("not an array type");
  // A member found by name without its object is fetched through this first; its type must then be
  // an array or a pointer.
  if (t->tag == TagMember) {
    v = throughThis(t);
    t = stripTypedefs(v->typeEntry());
    if (!t || (t->tag != TagArray && !isPointer(t->tag)))
      throw ParserException("not an array type");
  }
  Entry *element = nullptr;
  VarInfo *result = nullptr;
  if (isPointer(t->tag)) {
    result = dereference(v, t);
    element = result->typeEntry();
  } else {
    result = copyOf(v);
    element = typeOf(t);
    // The remaining dimensions of a multi-dimensional array.
    Entry *first = nullptr;
    int dimensions = 0;
    for (Entry *c = t->firstChild(); c; c = c->nextSibling())
      if (c->tag == TagSubrange && dimensions++ == 0)
        first = c;
    // Indexing removes the first dimension. For int a[3][4] the element is built as int[4] with
    // size 16, so a[1] lies 16 bytes in and can be indexed again.
    if (dimensions > 1) {
      Entry *rest = newEntry(TagArray);
      m_syntheticTargets[rest] = element;
      Entry *previous = nullptr;
      bool past = false;
      for (Entry *c = t->firstChild(); c; c = c->nextSibling()) {
        if (c->tag != TagSubrange)
          continue;
        if (c == first && !past) {
          past = true;
          continue;
        }
        // The ranges are copied, because the program's own entries are already linked as children
        // and siblings of the original array.
        Entry *copy = newEntry(TagSubrange);
        int64_t n = 0;
        if (ownConstant(c, AttributeUpperBound, n))
          addConstant(copy, AttributeUpperBound, n);
        else if (ownConstant(c, AttributeCount, n))
          addConstant(copy, AttributeCount, n);
        copy->setParent(rest);
        if (previous)
          previous->setNextSibling(copy);
        else
          rest->setFirstChild(copy);
        previous = copy;
      }
      element = rest;
    }
  }
  const uint32_t size = typeSize(element);
  result->setTypeEntry(element);
  result->setSize(size);
  // Adds in unsigned 32-bit arithmetic, where wrapping is defined: index -1 with size 4 adds
  // 0xFFFFFFFC, which takes an offset of 8 to 4.
  result->setOffset(int32_t(uint32_t(result->offset()) + uint32_t(int64_t(i) * int64_t(size))));
  return ExpressionValue::fromVarInfo(result);
}

// Searches the structure itself and then its bases and unnamed members. On success offset is the
// distance to the structure that directly holds the member, without the member's own offset, which
// applyMember adds: for x at 4 in a base at 8 it is 8, and the member ends up at 12.
DwarfDebuggingInformationEntry *DwarfExpressionEvaluator::findMember(Entry *structure, const char *name,
                                                                     int32_t &offset, int depth)
{
  if (!structure || depth > typeDepthLimit)
    return nullptr;
  // The structure's own members are tried completely before any base, so a member hides one of the
  // same name in a base.
  for (Entry *c = structure->firstChild(); c; c = c->nextSibling())
    if ((c->tag == TagMember || c->tag == TagVariable) && named(c, name)) {
      offset = 0;
      return c;
    }
  for (Entry *c = structure->firstChild(); c; c = c->nextSibling()) {
    const bool base = c->tag == TagInheritance;
    // An unnamed member is an anonymous structure or union, whose members are used as if they
    // belonged to the outer one.
    if (!base && !(c->tag == TagMember && !nameOf(c)))
      continue;
    int32_t at = 0, bitOffset = 0, bitSize = 0;
    uint32_t storage = 0;
    // A base or member whose place is not a constant offset cannot be searched for a usable offset
    // and is passed over.
    if (!memberPlace(c, at, storage, bitOffset, bitSize))
      continue;
    int32_t inner = 0;
    if (Entry *m = findMember(stripTypedefs(typeOf(c)), name, inner, depth + 1)) {
      offset = at + inner;
      return m;
    }
  }
  return nullptr;
}

// Moves a variable from a structure to one of its members, where outer is the offset findMember
// returned. The variable is changed in place, so callers pass a copy; on failure it is left as it
// was.
bool DwarfExpressionEvaluator::applyMember(VarInfo *variable, Entry *member, int32_t outer)
{
  int32_t byteOffset = 0, bitOffset = 0, bitSize = 0;
  uint32_t storage = 0;
  if (!memberPlace(member, byteOffset, storage, bitOffset, bitSize))
    return false;
  Entry *type = typeOf(member);
  variable->setTypeEntry(type);
  variable->setOffset(variable->offset() + outer + byteOffset);
  if (bitSize) {
    // For a bit field the size is that of the storage unit to read, not that of the declared type.
    variable->setSize(storage);
    variable->setBitOffset(bitOffset);
    variable->setBitSize(bitSize);
  } else {
    variable->setSize(typeSize(type));
    variable->setBitOffset(0);
    variable->setBitSize(0);
  }
  return true;
}

// A pointer is followed first, so a dot and an arrow act alike here. The variable passed in is not
// changed, because both branches go on with a copy.
ExpressionValue DwarfExpressionEvaluator::member(MarkerType *marker, const char *name)
{
  VarInfo *v = checkedVariable(marker);
  Entry *t = stripTypedefs(v->typeEntry());
  if (t && isPointer(t->tag)) {
    v = dereference(v, t);
    t = stripTypedefs(v->typeEntry());
  } else {
    v = copyOf(v);
  }
  if (!t || !isStructure(t->tag))
    throw ParserException("not a structure type");
  int32_t outer = 0;
  Entry *m = findMember(t, name, outer, 0);
  if (!m)
    throw ParserException("unknown field");
  // A static member has no place inside the object; its definition is looked up as a global named
  // after the class.
  if (m->tag == TagVariable || hasFlag(m, AttributeExternal)) {
    Entry *global = findGlobal({qualifiedName(t), QString::fromUtf8(name)});
    VarInfo *s = global ? variableFromEntry(global) : nullptr;
    if (!s)
      throw ParserException("no location for symbol");
    return ExpressionValue::fromVarInfo(s);
  }
  if (!applyMember(v, m, outer))
    throw ParserException("unknown field");
  return ExpressionValue::fromVarInfo(v);
}

// Applies the parts from left to right, each to the result of the one before; an unknown part
// throws from member.
ExpressionValue DwarfExpressionEvaluator::scopedMember(MarkerType *marker, const QStringList &parts)
{
  ExpressionValue v = ExpressionValue::fromVarInfo(marker);
  for (const QString &part : parts)
    v = member(v.varInfo(), part.toUtf8().constData());
  return v;
}

ExpressionValue DwarfExpressionEvaluator::addressOf(MarkerType *marker)
{
  VarInfo *v = checkedVariable(marker);
  // A function is its address: &main is main, as in C.
  uint32_t low = 0, high = 0;
  if (v->kind() == DebugMarkerType::Constant && v->typeEntry() && v->typeEntry()->tag == TagSubprogram &&
      v->typeEntry()->pcRange(low, high))
    return ExpressionValue::fromVarInfo(v);
  // Registers and constants lie in no memory, so they have no address to take.
  if (v->kind() == DebugMarkerType::Register || v->kind() == DebugMarkerType::Constant)
    throw ParserException("can't take the address of a register/constant");
  if (!v->isMemory())
    return ExpressionValue();
  // Adds location and offset and keeps 32 bits, so a negative offset wraps to the right address.
  const uint64_t address = (v->location() + uint64_t(int64_t(v->offset()))) & 0xFFFFFFFFu;
  return ExpressionValue::fromVarInfo(newVariable(DebugMarkerType::Constant, address,
                                                  pointerTypeTo(v->typeEntry()), 0, uint32_t(m_intSize)));
}

ExpressionValue DwarfExpressionEvaluator::sizeofVariable(MarkerType *marker)
{
  // For a bit field this is the size of its storage unit, which applyMember stored as the
  // variable's size.
  return ExpressionValue::fromUnsigned(checkedVariable(marker)->size(), 4);
}

// An unknown type or a bad array count gives an undefined value here, where cast would throw.
ExpressionValue DwarfExpressionEvaluator::sizeofType(BaseType *type)
{
  Entry *t = nullptr;
  try {
    t = dwarfTypeOf(type);
  } catch (ParserException &) {
    return ExpressionValue();
  }
  if (!t)
    return ExpressionValue();
  return ExpressionValue::fromUnsigned(typeSize(t), 4);
}

ExpressionValue DwarfExpressionEvaluator::addressOfLine(const QString &fileName, int line)
{
  if (!m_dwarf)
    throw ParserException("filename not found");
  // The first source file of the units whose name ends with the one given.
  for (DwarfCompilationUnit *u : m_dwarf->compilationUnits())
    for (const QString &source : u->sourceFiles()) {
      if (!source.endsWith(fileName))
        continue;
      // The first source that ends with the given name decides; if it has no code for the line, no
      // later source is tried.
      const uint32_t lowest = m_dwarf->sourceMap.lowestAddressOfLine(Path(source), line);
      if (lowest == 0xFFFFFFFFu)
        throw ParserException("linenumber not found");
      return ExpressionValue::fromUnsigned(lowest + loadOffset(), 4);
    }
  throw ParserException("filename not found");
}

// ---------------------------------------------------------------------------
// Frames.

bool DwarfExpressionEvaluator::canonicalFrameAddress(uint32_t pc, uint32_t &cfa)
{
  // Computes the frame address for pc from the unwind rules and the current registers. It supports
  // a register with or without an offset; a frame address given in another way returns false and
  // leaves cfa untouched.
  if (!m_dwarf)
    return false;
  CallFrameInformation &frames = m_dwarf->frames;
  if (!frames.rulesForAddress(pc))
    return false;
  const RegisterRule rule = frames.cfaRule();
  if (rule.kind != RegisterRule::RegisterOffset && rule.kind != RegisterRule::Register)
    return false;
  cfa = static_cast<DwarfLocationExpressionEvaluator *>(this)->readRegister(uint32_t(rule.reg)) +
        uint32_t(rule.kind == RegisterRule::RegisterOffset ? rule.offset : 0);
  return true;
}

namespace
{
uint64_t readUleb(const unsigned char *&p, const unsigned char *end)
{
  return ElfFile::readULEB128(p, end);
}

int64_t readSleb(const unsigned char *&p, const unsigned char *end)
{
  return ElfFile::readSLEB128(p, end);
}

// The call-site entry of a function body whose return address is pc.
DwarfDebuggingInformationEntry *callSiteAt(DwarfDebuggingInformationEntry *scope, uint32_t pc, int depth)
{
  if (!scope || depth > 64)
    return nullptr;
  for (DwarfDebuggingInformationEntry *c = scope->firstChild(); c; c = c->nextSibling()) {
    if (c->tag == 0x48 || c->tag == 0x4109) {  // DW_TAG_call_site, DW_TAG_GNU_call_site
      DwarfAttribute a;
      // The attribute holds the address to which the call returns, so it is compared with the
      // return address and not with that of the call. The second attribute is where the GNU form
      // keeps it.
      if ((c->ownAttribute(0x7d, a) || c->ownAttribute(AttributeLowPc, a)) && a.unsignedValue() == pc)
        return c;
    }
    // Call sites may sit inside lexical blocks and inlined calls, so the whole tree of the
    // function is searched, up to 64 levels deep.
    if (DwarfDebuggingInformationEntry *inner = callSiteAt(c, pc, depth + 1))
      return inner;
  }
  return nullptr;
}
} // namespace

VarInfo *DwarfExpressionEvaluator::parameterEntryVariable(Entry *parameter)
{
  // Recovers the value a parameter had when its function was entered, for code that no longer
  // holds it. The parameter's location must name a single register, whose entry value is then
  // worked out from the caller's call site. Null means it cannot be recovered.
  if (!m_dwarf || !parameter)
    return nullptr;
  DwarfAttribute location;
  if (!parameter->attribute(AttributeLocation, false, location))
    return nullptr;
  auto *machine = static_cast<DwarfLocationExpressionEvaluator *>(this);
  // DW_OP_regN, or DW_OP_entry_value(DW_OP_regN) DW_OP_stack_value (and
  // the GNU form) where optimised code no longer holds the value.
  auto registerOf = [](const unsigned char *e, uint32_t length, uint32_t &reg) {
    // One byte names the register directly. The four-byte form wraps it: a3 01 50 9f stands for
    // the entry value of register 0.
    if (length == 1 && e[0] >= 0x50 && e[0] <= 0x6f) {
      reg = uint32_t(e[0] - 0x50);
      return true;
    }
    if (length == 4 && (e[0] == 0xa3 || e[0] == 0xf3) && e[1] == 1 && e[2] >= 0x50 && e[2] <= 0x6f &&
        e[3] == 0x9f) {
      reg = uint32_t(e[2] - 0x50);
      return true;
    }
    return false;
  };
  const unsigned char *e = nullptr;
  uint32_t length = 0, reg = 0;
  // At the current address only the four-byte entry-value form is accepted. A plain register there
  // tells where the value is now, which is not necessarily what was passed in.
  bool named = machine->locateExpression(parameter, location, e, length) && length == 4 && registerOf(e, length, reg);
  if (!named) {
    // Where the parameter was at the function's first instruction.
    Entry *function = m_dwarf->functionAt(scopeAddress());
    uint32_t low = 0, high = 0;
    if (!function || !function->pcRange(low, high))
      return nullptr;
    // Switches the location lookup to the function's first address, where a parameter passed in a
    // register is still there. The switch is shared state and must be turned off again before
    // other locations are looked up.
    machine->lookUpLocationsAt(true, low);
    named = machine->locateExpression(parameter, location, e, length) && e && registerOf(e, length, reg);
    machine->lookUpLocationsAt(false);
  }
  uint64_t value = 0;
  if (!named || !entryValueOfRegister(reg, value))
    return nullptr;
  Entry *type = typeOf(parameter);
  const uint32_t size = typeSize(type);
  if (size == 0 || size > 8)
    return nullptr;
  // Drops bits above the parameter's size, as the register may hold more: a one-byte parameter in
  // 0x12345641 is 0x41.
  if (size < 8)
    value &= (uint64_t(1) << (8 * size)) - 1;
  return newVariable(DebugMarkerType::Constant, value, type, 0, size);
}

bool DwarfExpressionEvaluator::entryValueOfRegister(uint32_t reg, uint64_t &value)
{
  if (!m_dwarf)
    return false;
  auto *machine = static_cast<DwarfLocationExpressionEvaluator *>(this);
  // The walk over frames needs a full set of registers to start from, since the frame rules may
  // refer to any of the sixteen.
  uint32_t registers[16];
  for (int r = 0; r < 16; ++r)
    registers[r] = machine->readRegister(uint32_t(r));
  return entryValueInFrame(programCounter(), registers, reg, value, 0);
}

// Works out what a register held when the function at pc was entered, by restoring the caller's
// registers and evaluating the value that the caller's call site records for it. It calls itself
// when that value is in turn an entry value of the caller.
bool DwarfExpressionEvaluator::entryValueInFrame(uint32_t pc, const uint32_t *registers, uint32_t reg,
                                                 uint64_t &value, int depth)
{
  // A chain of callers each passing on its own entry value ends here.
  if (!m_dwarf || depth > 8)
    return false;
  // The caller's registers as the rules at pc restore them.
  CallFrameInformation &frames = m_dwarf->frames;
  if (!frames.rulesForAddress(pc))
    return false;
  const RegisterRule frameRule = frames.cfaRule();
  // The register index is checked because it is used on a 16-element array next.
  if ((frameRule.kind != RegisterRule::RegisterOffset && frameRule.kind != RegisterRule::Register) ||
      frameRule.reg < 0 || frameRule.reg >= 16)
    return false;
  const uint32_t cfa =
      registers[frameRule.reg] + uint32_t(frameRule.kind == RegisterRule::RegisterOffset ? frameRule.offset : 0);
  uint32_t caller[16];
  for (int r = 0; r < 16; ++r) {
    const RegisterRule rule = frames.rule(r);
    // A register saved on the stack is read relative to the frame address, one moved to another
    // register is taken from there, and one without such a rule is assumed unchanged.
    switch (rule.kind) {
    case RegisterRule::Offset:
      caller[r] = readMemoryWord(cfa + uint32_t(rule.offset));
      break;
    case RegisterRule::Register:
      caller[r] = rule.reg >= 0 && rule.reg < 16 ? registers[rule.reg] : 0;
      break;
    default:
      caller[r] = registers[r];
      break;
    }
  }
  // The frame address is by convention the value of the stack pointer in the caller, so it
  // replaces whatever the rules gave for register 13.
  caller[13] = cfa;
  // Register 14 supplies the return address; its lowest bit is no part of the address and is
  // cleared.
  const uint32_t returnAddress = caller[14] & ~1u;
  const uint32_t callerPc = returnAddress - loadOffset();
  // One byte back lies inside the call instruction. When a call is the last instruction of a
  // function, the return address itself already belongs to the next one. The call site search
  // takes the address without the load offset.
  Entry *callerFunction = m_dwarf->functionAt(returnAddress - 1);
  Entry *site = callSiteAt(callerFunction, callerPc, 0);
  if (!site)
    return false;
  for (Entry *param = site->firstChild(); param; param = param->nextSibling()) {
    if (param->tag != 0x49 && param->tag != 0x410a)  // DW_TAG_call_site_parameter and its GNU form
      continue;
    DwarfAttribute location, callValue;
    if (!param->ownAttribute(AttributeLocation, location) || location.kind != DwarfAttribute::Block)
      continue;
    const unsigned char *l = location.bytes();
    const unsigned char *lend = l + location.unsignedValue();
    uint32_t named = 0xFFFFFFFFu;
    // The parameter is identified by the register it is passed in, given either as a one-byte
    // operation or as an operation followed by the number.
    if (l < lend && *l >= 0x50 && *l <= 0x6f && lend - l == 1)
      named = uint32_t(*l - 0x50);
    else if (l < lend && *l == 0x90) {
      ++l;
      named = uint32_t(readUleb(l, lend));
    }
    if (named != reg)
      continue;
    // The right register without a value expression means the caller did not record it, so the
    // search ends here.
    if ((!param->ownAttribute(0x7e, callValue) && !param->ownAttribute(0x2111, callValue)) ||
        callValue.kind != DwarfAttribute::Block)
      return false;
    // The caller's value expression: constants, the caller's registers and
    // addresses relative to them, its frame base when that is the CFA.
    const unsigned char *p = callValue.bytes();
    const unsigned char *end = p + callValue.unsignedValue();
    std::vector<uint64_t> stack;
    // A small stack machine for the operations that such values use. An operation it does not
    // know, or one whose operands are missing, ends in false, so that no wrong value is shown.
    while (p && p < end) {
      const unsigned char op = *p++;
      if (op >= 0x30 && op <= 0x4f) {
        stack.push_back(op - 0x30);
      } else if (op >= 0x50 && op <= 0x5f) {
        stack.push_back(caller[op - 0x50]);
      } else if (op >= 0x70 && op <= 0x7f) {
        // A register's value in the caller plus a signed offset; the caller's set is used, because
        // the expression is meant for the caller's frame.
        stack.push_back(uint64_t(caller[op - 0x70]) + uint64_t(readSleb(p, end)));
      } else if (op == 0x03 && end - p >= 4) {
        uint32_t a = 0;
        for (int i = 0; i < 4; ++i)
          a |= uint32_t(p[i]) << (targetBigEndian() ? 8 * (3 - i) : 8 * i);
        p += 4;
        // Addresses in expressions are those of the debug information and need the load offset to
        // match the running program.
        stack.push_back(a + loadOffset());
      } else if (op == 0x08 && p < end) {
        stack.push_back(*p++);
      } else if (op == 0x0a && end - p >= 2) {
        stack.push_back(targetBigEndian() ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0]);
        p += 2;
      } else if (op == 0x10) {
        stack.push_back(readUleb(p, end));
      } else if (op == 0x11) {
        stack.push_back(uint64_t(readSleb(p, end)));
      } else if (op == 0x23 && !stack.empty()) {
        stack.back() += readUleb(p, end);
      } else if (op == 0x91) {
        // DW_OP_fbreg of a caller whose frame base is its CFA.
        DwarfAttribute base;
        uint32_t callerCfa = 0;
        // The frames object holds the rules of the last address looked up, so those of the caller
        // are fetched anew here before cfaRule is asked. The test comes last, after the frame base
        // is known to be the frame address.
        if (!callerFunction || !callerFunction->attribute(0x40, false, base) || base.kind != DwarfAttribute::Block ||
            base.unsignedValue() != 1 || base.bytes()[0] != 0x9c || !frames.rulesForAddress(returnAddress - 1))
          return false;
        const RegisterRule rule = frames.cfaRule();
        if (rule.kind != RegisterRule::RegisterOffset || rule.reg < 0 || rule.reg > 15)
          return false;
        callerCfa = caller[rule.reg] + uint32_t(rule.offset);
        stack.push_back(uint64_t(callerCfa) + uint64_t(readSleb(p, end)));
      } else if (op == 0x06 && !stack.empty()) {
        stack.back() = readMemoryWord(uint32_t(stack.back()));
      } else if ((op == 0xa3 || op == 0xf3) && p < end) {
        // The caller's own entry value of a register: one frame further.
        const uint64_t size = readUleb(p, end);
        // Accepts only the entry value of a single register among the sixteen that are tracked.
        if (size != 1 || p >= end || *p < 0x50 || *p > 0x5f)
          return false;
        const uint32_t callerRegister = uint32_t(*p++ - 0x50);
        uint64_t passed = 0;
        // The caller now plays the part of the current function, with its restored registers. The
        // recursion leaves other rules loaded in frames, which does no harm because caller was
        // filled before.
        if (!entryValueInFrame(returnAddress - 1, caller, callerRegister, passed, depth + 1))
          return false;
        stack.push_back(passed);
      } else if (op == 0x22 && stack.size() >= 2) {
        const uint64_t b = stack.back();
        stack.pop_back();
        stack.back() += b;
      } else if (op == 0x1c && stack.size() >= 2) {
        const uint64_t b = stack.back();
        stack.pop_back();
        // The top of the stack is subtracted from the value below it, so the order of the two
        // matters.
        stack.back() -= b;
      } else if (op == 0x9f) {
        break;
      } else {
        return false;
      }
    }
    // A well-formed expression leaves exactly one value; anything else is taken as a failure.
    if (stack.size() != 1)
      return false;
    value = stack.back() & 0xFFFFFFFFu;
    return true;
  }
  return false;
}

// Decides whether walkList and walkTree may follow a node address. With this answer they stop
// before their first element and list an empty container.
bool DwarfExpressionEvaluator::isValidNode(uint32_t)
{
  return false;
}

// With no document findTypeView finds no view, so only templates supplied by the builder are used.
XMLElement *DwarfExpressionEvaluator::typeViewDocument()
{
  return nullptr;
}

// Decides which members listMembers leaves out; this answer leaves out none.
bool DwarfExpressionEvaluator::isReservedMember(const QString &) const
{
  return false;
}

// ---------------------------------------------------------------------------
// Listing.

namespace
{
// Counts the nesting of whole-variable listings (static members, views and
// the variables they name list variables in turn).
class NestingGuard
{
public:
  explicit NestingGuard(int &depth) : m_depth(depth) { ++m_depth; }
  ~NestingGuard() { --m_depth; }
  NestingGuard(const NestingGuard &) = delete;
  NestingGuard &operator=(const NestingGuard &) = delete;

private:
  int &m_depth;
};

// Restores the builder of an outer listing.
class BuilderScope
{
public:
  // The old pointer is saved before the body replaces it, and the destructor restores it when a
  // listing ends by an exception as well.
  BuilderScope(VariableListBuilder *&current, VariableListBuilder *builder) : m_current(current), m_saved(current)
  {
    m_current = builder;
  }
  ~BuilderScope() { m_current = m_saved; }
  BuilderScope(const BuilderScope &) = delete;
  BuilderScope &operator=(const BuilderScope &) = delete;

private:
  VariableListBuilder *&m_current;
  VariableListBuilder *m_saved;
};
} // namespace

// Adds the block's current offset to the variable's place, so it must be called while the block
// still stands at the object the row describes.
QString DwarfExpressionEvaluator::locationText(VarInfo *variable) const
{
  MemoryBlockInterface *block = currentBlock();
  return variable->text(block ? block->offset() : 0);
}

// Interprets bits already moved to the low end. Signed types and enumerations are extended from
// the field's own width: the 3 bits 110 are shifted by 61 and come back as -2. Extending from the
// storage size would show 6.
ExpressionValue DwarfExpressionEvaluator::bitFieldValue(uint64_t raw, Entry *type, int storageSize, int bitSize)
{
  Entry *t = stripTypedefs(type);
  int64_t encoding = 0;
  if (t && t->tag == TagBase)
    ownConstant(t, AttributeEncoding, encoding);
  const bool isSigned = encoding == EncodingSigned || encoding == EncodingSignedChar || (t && t->tag == TagEnumeration);
  if (encoding == EncodingBoolean)
    return ExpressionValue::fromBool(raw != 0);
  if (isSigned && bitSize > 0 && bitSize < 64) {
    const int shift = 64 - bitSize;
    return ExpressionValue::fromSigned(int64_t(raw << shift) >> shift, storageSize, bitSize);
  }
  return ExpressionValue::fromUnsigned(raw, storageSize, bitSize);
}

// Lists one whole variable. A type view is tried first and the default listing by type follows.
// Static members, pointers to this and views come back here for other variables, so the nesting is
// counted and ends at listDepthLimit.
void DwarfExpressionEvaluator::listVariable(const QString &name, const QString &expression, VarInfo *variable,
                                            VariableListBuilder *builder)
{
  if (!variable || !builder || m_listNesting >= listDepthLimit)
    return;
  NestingGuard nesting(m_listNesting);
  BuilderScope scope(m_builder, builder);
  try {
    if (listByTypeView(name, expression, variable, builder))
      return;
  } catch (ParserException &) {
    // The default listing follows.
  }
  // A view that failed halfway may have left a name pending, which would label the wrong row.
  m_typeNameOverride.clear();
  m_builder = builder;
  // Read only now, because the attempt with a view may have given the variable another type.
  Entry *type = variable->typeEntry();
  try {
    if (variable->bitOffset() != 0 || variable->bitSize() != 0) {
      MemoryBlockScope block(*this, variable);
      MemoryBlockInterface *b = currentBlock();
      if (!b)
        return;
      const uint64_t raw = b->readBitField(0, int(variable->size()), variable->bitOffset(), variable->bitSize());
      const QString text = typeName(type);
      builder->addValue(name, expression, bitFieldValue(raw, type, int(variable->size()), variable->bitSize()), text,
                        variable->text(0));
      return;
    }
    // A variable without a type is shown as one word with the type void.
    if (!type) {
      MemoryBlockScope block(*this, variable);
      MemoryBlockInterface *b = currentBlock();
      if (!b)
        return;
      builder->addValue(name, expression, ExpressionValue::fromUnsigned(b->readUint(m_intSize), m_intSize), "void",
                        QString());
      return;
    }
    // The variable stands for a member met without its object. A static one is listed through its
    // definition, another is fetched through this and listed in its place.
    if (type->tag == TagMember) {
      if (hasFlag(type, AttributeExternal)) {
        listStaticMember(QString::fromUtf8(nameOf(type) ? nameOf(type) : ""), type, builder);
        return;
      }
      VarInfo *m = throughThis(type);
      listVariable(name, "this->" + expression, m, builder);
      return;
    }
    if (type->tag == TagSubprogram) {
      // A function lists as its address.
      VarInfo *address = copyOf(variable);
      address->setSize(uint32_t(m_intSize));
      address->setTypeEntry(builtInType("unsigned int"));
      MemoryBlockScope block(*this, address);
      listByType(name, expression, address->typeEntry(), address, 0);
      return;
    }
    MemoryBlockScope block(*this, variable);
    listByType(name, expression, type, variable, 0);
  } catch (ParserException &) {
    // A variable that cannot be read ends its listing.
  }
}

// Adds the row or rows of one object of the given type, read at the current block offset. The
// caller places the block and clears m_typeNameOverride beforehand, unless a pending name is meant
// to label this object.
void DwarfExpressionEvaluator::listByType(const QString &name, const QString &expression, Entry *type,
                                          VarInfo *variable, int depth)
{
  MemoryBlockInterface *block = currentBlock();
  if (depth + 1 > listDepthLimit || !block || !m_builder)
    return;
  // Typedefs and qualifiers: the first one met names the type.
  for (int steps = 0; type && isQualifier(type->tag); ++steps) {
    if (steps >= typeDepthLimit)
      return;
    // The outermost name is kept, so a variable declared with a typedef shows that typedef and not
    // what it stands for.
    if (m_typeNameOverride.isEmpty())
      m_typeNameOverride = typeName(type, 0);
    type = typeOf(type);
  }
  if (!type) {
    // typeName is called with null only to fetch and clear the pending name.
    const QString text = m_typeNameOverride.isEmpty() ? QString("void") : typeName(nullptr);
    const QString location = locationText(variable);
    m_builder->addValue(name, expression, ExpressionValue::fromUnsigned(block->readUint(m_intSize), m_intSize), text,
                        location);
    return;
  }
  switch (type->tag) {
  case TagArray:
    listArray(name, expression, type, variable, depth);
    return;
  case TagClass:
  case TagStructure:
  case TagUnion:
    listMembers(type->tag, name, expression, type, variable, ".", depth);
    return;
  case TagEnumeration: {
    int64_t n = 0;
    const int bytes = ownConstant(type, AttributeByteSize, n) && n > 0 && n <= 8 ? int(n) : m_intSize;
    // The location text depends on the block's offset and is therefore taken before the read.
    const QString location = locationText(variable);
    const uint64_t raw = block->readUint(bytes);
    // Both sides are cut to the enumeration's size before they are compared, so an enumerator of
    // -1 matches the single byte 0xFF. The first enumerator that matches gives the name.
    const uint64_t mask = bytes >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * bytes)) - 1;
    ExpressionValue value;
    for (Entry *c = type->firstChild(); c && value.kind() == ExpressionValue::Undefined; c = c->nextSibling()) {
      int64_t v = 0;
      if (c->tag == TagEnumerator && nameOf(c) && ownConstant(c, AttributeConstValue, v) &&
          (uint64_t(v) & mask) == (raw & mask))
        value = ExpressionValue::fromString(QString::fromUtf8(nameOf(c)));
    }
    // A value that matches no enumerator, such as a combination of flags, is shown as a signed
    // number.
    if (value.kind() == ExpressionValue::Undefined) {
      const int shift = 64 - 8 * bytes;
      value = ExpressionValue::fromSigned(bytes >= 8 ? int64_t(raw) : int64_t(raw << shift) >> shift, bytes);
    }
    m_builder->addValue(name, expression, value, typeName(type), location);
    return;
  }
  case TagPointer:
  case TagReference:
  case TagRvalueReference:
    listPointer(name, expression, typeOf(type), variable, depth);
    return;
  case TagSubroutineType:
  case TagSubprogram: {
    // For a function the address is the value of interest: the names of the ELF functions at that
    // address, with or without its lowest bit, are joined by ";" and used as the row's name too,
    // so aliases are all visible.
    const uint32_t address = uint32_t(variable->location() + uint64_t(int64_t(variable->offset())) +
                                      uint64_t(block->offset()));
    QStringList names;
    if (m_elf)
      for (ElfSymbol *s : m_elf->symbolsByAddress())
        if ((s->value() == address || s->value() == (address & ~1u)) && s->type() == 2 && !s->name().isEmpty() &&
            !names.contains(s->name()))
          names << s->name();
    const QString text = names.join(";");
    m_typeNameOverride.clear();
    m_builder->addValue(text, expression, ExpressionValue::fromString(text), QString(), locationText(variable));
    return;
  }
  case TagBase: {
    int64_t encoding = 0, size = 0;
    ownConstant(type, AttributeEncoding, encoding);
    ownConstant(type, AttributeByteSize, size);
    const QString location = locationText(variable);
    // A complex number is two floating values in a row, shown as a structure with the parts
    // creal(x) and cimag(x). A size of 16 gives two doubles, another size is read as two floats.
    if (encoding == EncodingComplexFloat) {
      const int half = int(size / 2);
      const QString partType = half == 8 ? "double" : "float";
      const QString text = typeName(type);
      void *handle = m_builder->beginStruct(name, expression, ExpressionValue::fromString("<complex>"), text, location,
                                            uint32_t(size));
      const int start = block->offset();
      for (int part = 0; part < 2; ++part) {
        // The second part starts half the size further on; the position is counted from start and
        // does not rely on where the previous read left the block.
        block->setOffset(start + part * half);
        const QString partName = QString(part ? "cimag(" : "creal(") + expression + ")";
        const QString partLocation = locationText(variable);
        const double d = readFloat(half == 8 ? 8 : 4);
        m_builder->addValue(partName, partName, ExpressionValue::fromDouble(half == 8 ? 8 : 4, d), partType,
                            partLocation);
      }
      m_builder->endStruct(handle);
      return;
    }
    const QString text = typeName(type);
    const ExpressionValue value = readTypedValue(type, uint32_t(size));
    m_builder->addValue(name, expression, value, text, location);
    return;
  }
  default: {
    const QString text = typeName(type);
    m_builder->addValue(name, expression, ExpressionValue(), text, locationText(variable));
    return;
  }
  }
}

// Adds the row of a bit field. The block must stand at the start of the structure, since
// byteOffset is counted from there.
void DwarfExpressionEvaluator::listBitField(const QString &name, const QString &expression, Entry *member,
                                            Entry *type, VarInfo *variable, int32_t byteOffset, uint32_t storage,
                                            int32_t bitOffset, int32_t bitSize)
{
  (void)member;
  MemoryBlockInterface *block = currentBlock();
  const int start = block->offset();
  const uint64_t raw = block->readBitField(byteOffset, int(storage), bitOffset, bitSize);
  // A copy of the variable moved to the field exists only to produce the location text, so the
  // original stays in place for the next member.
  VarInfo field(*variable);
  field.setOffset(variable->offset() + start + byteOffset);
  field.setSize(storage);
  field.setBitOffset(bitOffset);
  field.setBitSize(bitSize);
  // A name still pending belongs to something else, and the field is labelled with its declared
  // type.
  m_typeNameOverride.clear();
  const QString text = typeName(type);
  m_builder->addValue(name, expression, bitFieldValue(raw, type, int(storage), bitSize), text, field.text(0));
}

// Lists the members of a structure that starts at the current block offset, inside a row of its
// own when name is given. An empty name adds the members to the row already open, as for anonymous
// structures and the target of a pointer.
void DwarfExpressionEvaluator::listMembers(uint32_t tag, const QString &name, const QString &expression,
                                           Entry *type, VarInfo *variable, const QString &separator, int depth)
{
  MemoryBlockInterface *block = currentBlock();
  if (depth + 1 > listDepthLimit || !block || !m_builder)
    return;
  const int base = block->offset();
  void *handle = nullptr;
  if (!name.isEmpty()) {
    ExpressionValue collapsed =
        ExpressionValue::fromString(tag == TagClass ? "<class>" : tag == TagUnion ? "<union>" : "<struct>");
    auto reg = m_registerStructures.find(type);
    if (reg != m_registerStructures.end()) {
      // A register shows its whole value on the collapsed row. The offset is set back afterwards,
      // because the location text below must describe the start.
      collapsed = ExpressionValue::fromUnsigned(block->readUint(reg->second), reg->second);
      block->setOffset(base);
    }
    const QString text = typeName(type);
    handle = m_builder->beginStruct(name, expression, collapsed, text, locationText(variable), typeSize(type));
  }
  m_typeNameOverride.clear();
  for (Entry *c = type->firstChild(); c; c = c->nextSibling()) {
    // Static members are not in the object's memory; they are listed through their definitions,
    // and the block is left alone.
    if (c->tag == TagVariable || (c->tag == TagMember && hasFlag(c, AttributeExternal))) {
      if (nameOf(c) && !isReservedMember(QString::fromUtf8(nameOf(c))))
        listStaticMember(QString::fromUtf8(nameOf(c)), c, m_builder);
      continue;
    }
    if (c->tag != TagMember && c->tag != TagInheritance)
      continue;
    int32_t byteOffset = 0, bitOffset = 0, bitSize = 0;
    uint32_t storage = 0;
    // A member whose place is not a constant offset gets no row.
    if (!memberPlace(c, byteOffset, storage, bitOffset, bitSize))
      continue;
    Entry *memberType = typeOf(c);
    if (c->tag == TagInheritance) {
      Entry *baseType = stripTypedefs(memberType);
      if (!baseType || !isStructure(baseType->tag))
        continue;
      block->setOffset(base + byteOffset);
      // A base class becomes a nested structure named after its type, but its members keep the
      // derived object's expression, since C++ reaches them without naming the base.
      listMembers(baseType->tag, typeName(baseType, 0), expression, baseType, variable, separator, depth + 1);
      continue;
    }
    const QString memberName = QString::fromUtf8(nameOf(c) ? nameOf(c) : "");
    if (!memberName.isEmpty() && isReservedMember(memberName))
      continue;
    // The previous member may have moved the block, and bit fields are addressed from the
    // structure's start.
    block->setOffset(base);
    if (bitSize) {
      listBitField(memberName, expression + separator + memberName, c, memberType, variable, byteOffset, storage,
                   bitOffset, bitSize);
      continue;
    }
    block->setOffset(base + byteOffset);
    Entry *stripped = stripTypedefs(memberType);
    if (memberName.isEmpty() && stripped && isStructure(stripped->tag)) {
      // An anonymous structure or union: its members in place.
      listMembers(stripped->tag, QString(), expression, stripped, variable, separator, depth + 1);
      continue;
    }
    m_typeNameOverride.clear();
    listByType(memberName, expression + separator + memberName, memberType, variable, depth + 1);
  }
  // The caller goes on from this offset, so the block is put back to where it was found.
  block->setOffset(base);
  if (handle || !name.isEmpty())
    m_builder->endStruct(handle);
}

void DwarfExpressionEvaluator::listArray(const QString &name, const QString &expression, Entry *type,
                                         VarInfo *variable, int depth)
{
  MemoryBlockInterface *block = currentBlock();
  if (!block || !m_builder)
    return;
  // The name of a typedef for the whole array is put aside, because naming the element type would
  // use it up for the wrong thing.
  const QString pendingName = m_typeNameOverride;
  m_typeNameOverride.clear();
  Entry *element = typeOf(type);
  uint32_t count = 0;
  QString text = arrayTypeText(type, count);
  if (!pendingName.isEmpty())
    text = pendingName;
  const std::vector<uint32_t> dimensions = arrayDimensions(type);
  const uint32_t elementSize = typeSize(element);
  const int base = block->offset();
  const QString location = locationText(variable);
  uint32_t shown = count;
  // The builder decides by the element's type ("char" lists as a string).
  const int answer = m_builder->arrayDisplay(expression, element ? typeName(element) : QString(), shown);
  // A forged bound cannot make a listing endless.
  shown = std::min({shown, count, uint32_t(maxListedElements)});
  auto collapsed = [&]() {
    // The collapsed text is the start of the contents for one-byte elements, up to 64 of them, and
    // a fixed word for others.
    if (elementSize != 1)
      return ExpressionValue::fromString("<array>");
    const int n = int(std::min<uint32_t>(count, 64));
    std::vector<char> chars(size_t(n) + 1, 0);
    block->setOffset(base);
    block->read(n, chars.data());
    // The read may have moved the block, and the element rows start from base.
    block->setOffset(base);
    return ExpressionValue::fromCharacters(chars.data(), n, true, true);
  };
  if (answer == VariableListBuilder::ByElement) {
    void *handle = m_builder->beginArray(name, expression, collapsed(), text, location,
                                         uint32_t(std::min<uint64_t>(uint64_t(count) * elementSize, 0xFFFFFFFFu)));
    for (uint32_t i = 0; i < shown; ++i) {
      QString elementName;
      if (dimensions.size() > 1) {
        uint32_t rest = i;
        QStringList parts;
        // Turns the running number into one index per dimension, last dimension first: in a 3 by 4
        // array element 7 is 7 % 4 = 3 and then 7 / 4 = 1, so it is named "[1][3]". A dimension of
        // zero is taken as 1 to avoid a division by zero.
        for (size_t d = dimensions.size(); d-- > 0;) {
          const uint32_t n = std::max<uint32_t>(dimensions[d], 1);
          parts.prepend(QString("[%1]").arg(rest % n));
          rest /= n;
        }
        elementName = parts.join(QString());
      } else {
        elementName = QString("[%1]").arg(i);
      }
      // Placed from base for each element, as listing the one before may have left the block
      // elsewhere.
      block->setOffset(int(base + int64_t(i) * elementSize));
      m_typeNameOverride.clear();
      listByType(elementName, expression + elementName, element, variable, depth + 1);
    }
    block->setOffset(base);
    m_builder->endArray(handle);
  } else if (answer == VariableListBuilder::AsString) {
    // Without a count up to 256 characters are read, otherwise at most 1 MiB. The buffer has one
    // extra zero so that the text is terminated even when it fills its space.
    const int n = count == 0 ? 256 : int(std::min<uint64_t>(uint64_t(shown ? shown : count) * elementSize, 1u << 20));
    std::vector<char> chars(size_t(n) + 1, 0);
    block->setOffset(base);
    block->readString(n, chars.data());
    m_builder->addValue(name, expression, ExpressionValue::fromCharacters(chars.data(), n, true, true), "char *",
                        location);
  } else if (answer == VariableListBuilder::Collapsed) {
    // Collapsed, the row still tells the size of all its elements.
    ExpressionValue value = collapsed();
    value.setSize(int(std::min<uint64_t>(uint64_t(count) * elementSize, 0x7FFFFFFFu)));
    m_builder->addValue(name, expression, value, text, location);
  }
}

void DwarfExpressionEvaluator::listStaticMember(const QString &memberName, Entry *member,
                                                VariableListBuilder *builder)
{
  const QString qualified = qualifiedName(member);
  // The definition is searched for by its full name, because the entry inside the class has no
  // address. A member without a definition or a location gets no row.
  Entry *global = findGlobal(qualified.split("::"));
  if (!global)
    return;
  DwarfAttribute location;
  if (!global->attribute(AttributeLocation, false, location))
    return;
  VarInfo *v = variableFromLocation(this, global, location);
  if (v)
    listVariable(memberName, qualified, v, builder);
}

// Adds the rows of a pointer, which the builder may want as a plain address, as the object it
// points to, as an array of objects or as a string. A followed target is listed one level deeper,
// so a chain of pointers that loops ends at the depth limit.
void DwarfExpressionEvaluator::listPointer(const QString &name, const QString &expression, Entry *pointee,
                                           VarInfo *pointer, int depth)
{
  MemoryBlockInterface *block = currentBlock();
  if (!block || !m_builder)
    return;
  const QString location = locationText(pointer);
  // The address is fetched after the location text, which depends on the block's offset.
  const uint32_t p = uint32_t(block->readUint(addressWidth()));
  // A typedef for the pointer itself names the row, but the target must be named by its own type.
  const QString ownText = m_typeNameOverride;
  m_typeNameOverride.clear();
  QString target = pointee ? typeName(pointee) : QString("void");
  if (target.isEmpty())
    target = "void";
  const QString pointerText = ownText.isEmpty() ? target + "*" : ownText;
  uint32_t count = 0;
  // A null pointer is shown as it is without asking the builder, so address 0 is not followed.
  const int answer = p == 0 ? VariableListBuilder::ShowPointer : m_builder->pointerDisplay(expression, target, p, count);
  const ExpressionValue value = ExpressionValue::fromUnsigned(p, addressWidth());
  Entry *stripped = stripTypedefs(pointee);
  const bool voidTarget = !pointee || (stripped && stripped->tag == TagBase && nameOf(stripped) &&
                                       std::strcmp(nameOf(stripped), "void") == 0);
  // A void target has no type to list, so the pointer is shown plainly unless a string was asked
  // for.
  if (answer == VariableListBuilder::ShowPointer || (voidTarget && answer != VariableListBuilder::ShowString)) {
    m_builder->addValue(name, expression, value, pointerText, location);
  } else if (answer == VariableListBuilder::ShowPointee) {
    VarInfo *object = newVariable(memorySpaceKind(), p, pointee, 0, typeSize(pointee));
    MemoryBlockScope scope(*this, object, true);
    if (stripped && isStructure(stripped->tag)) {
      // A structure's members are added without a row for the object and with "->" in their
      // expressions; other targets get a row for the pointer with one child named "*".
      listMembers(stripped->tag, QString(), expression, stripped, object, "->", depth + 1);
    } else {
      void *handle = m_builder->beginStruct(name, expression, value, pointerText, location, typeSize(pointee));
      listByType("*", "(*" + expression + ")", pointee, object, depth + 1);
      m_builder->endStruct(handle);
    }
  } else if (answer == VariableListBuilder::ShowArray) {
    const uint32_t elementSize = typeSize(pointee);
    // Limits the memory read to 1 MiB: with 4-byte elements at most 262144 are listed. A size of
    // zero lists none and avoids the division.
    count = std::min<uint32_t>(count, elementSize ? (1u << 20) / elementSize : 0);
    VarInfo *elements = newVariable(memorySpaceKind(), p, pointee, 0, count * elementSize);
    MemoryBlockScope scope(*this, elements);
    MemoryBlockInterface *b = currentBlock();
    void *handle = m_builder->beginArray(name, expression, value, QString("%1[%2]").arg(target).arg(count), location,
                                         count * elementSize);
    for (uint32_t i = 0; b && i < count; ++i) {
      b->setOffset(int(i * elementSize));
      const QString elementName = QString("[%1]").arg(i);
      m_typeNameOverride.clear();
      listByType(elementName, expression + elementName, pointee, elements, depth + 1);
    }
    m_builder->endArray(handle);
  } else if (answer == VariableListBuilder::ShowString) {
    VarInfo *text = newVariable(memorySpaceKind(), p, pointee, 0, 256);
    MemoryBlockScope scope(*this, text);
    // One byte more than is read and cleared at the start, so the text is terminated even if all
    // 256 characters are used.
    char chars[257] = {};
    if (MemoryBlockInterface *b = currentBlock())
      b->readString(256, chars);
    m_builder->addValue(name, expression, ExpressionValue::fromCharacters(chars, 256, true, true), "char *",
                        location);
  }
}

// ---------------------------------------------------------------------------
// Type views.

XMLElement *DwarfExpressionEvaluator::findTypeView(const QString &typeName)
{
  // Finds the view whose name fits a type. An exact name wins over a pattern, and among patterns
  // the first in the document does. On success the type's template arguments are kept in
  // m_viewArguments for the placeholders.
  XMLElement *document = typeViewDocument();
  if (!document || typeName.isEmpty())
    return nullptr;
  const QStringList wanted = typeComponents(typeName);
  auto children = [&](auto visit) {
    for (XMLNode *n = document->firstChild; n; n = n->nextSibling)
      if (auto *e = dynamic_cast<XMLElement *>(n))
        if (visit(e))
          return e;
    return static_cast<XMLElement *>(nullptr);
  };
  XMLElement *found = children([&](XMLElement *e) {
    const char *n = e->attribute("Name");
    return n && QString::fromUtf8(n) == typeName;
  });
  if (!found)
    found = children([&](XMLElement *e) {
      const char *n = e->attribute("Name");
      if (!n)
        return false;
      const QStringList view = typeComponents(QString::fromUtf8(n));
      // A final "*" stands for one or more remaining arguments: "vector<*>" fits "vector<int>" as
      // well as a vector with an allocator as second argument. A "*" elsewhere stands for exactly
      // one.
      const bool openTail = view.size() > 1 && view.back() == "*";
      if (view.size() != wanted.size() && !(openTail && wanted.size() >= view.size()))
        return false;
      for (int i = 0; i < view.size(); ++i)
        if (view.at(i) != "*" && view.at(i) != wanted.at(i))
          return false;
      return true;
    });
  if (found)
    m_viewArguments = wanted.mid(1);
  return found;
}

Expression *DwarfExpressionEvaluator::parseViewExpression(const QMap<QString, QString> &variables,
                                                          const QString &text)
{
  // Replaces the placeholders, such as $(T0), and parses the result. Null means the attribute was
  // empty, which callers use for optional parts; text that does not parse throws. The caller owns
  // the returned tree.
  QString substituted = text;
  for (auto it = variables.begin(); it != variables.end(); ++it)
    substituted.replace("$(" + it.key() + ")", it.value());
  if (substituted.trimmed().isEmpty())
    return nullptr;
  std::unique_ptr<Expression> tree;
  try {
    tree.reset(parse(substituted));
    // Text left over after a complete expression counts as a failure too, instead of being
    // silently ignored.
    if (!atEnd())
      tree.reset();
  } catch (ParserException &) {
    tree.reset();
  }
  if (!tree)
    throw ParserException("Expression " + text + " failed");
  return tree.release();
}

ExpressionValue DwarfExpressionEvaluator::evaluateView(Expression *expression, uint32_t head, uint32_t current)
{
  if (!expression)
    return ExpressionValue();
  // The identifiers are bound anew for each evaluation, because the same tree is used for one node
  // after another: HEAD is the address of the container and CURRENT that of the node.
  expression->bindIdentifier("HEAD", head);
  expression->bindIdentifier("CURRENT", current);
  return expression->evaluate();
}

uint32_t DwarfExpressionEvaluator::viewAddress(const ExpressionValue &value)
{
  // Reduces a result to an address: a variable is read first, and anything that is neither an
  // integer nor a boolean becomes 0.
  ExpressionValue v = value;
  if (MarkerType *m = v.varInfo())
    v = valueOf(m);
  return v.isInteger() || v.kind() == ExpressionValue::Boolean ? uint32_t(v.toRawBits()) : 0;
}

void DwarfExpressionEvaluator::listViewItem(const QString &name, const QString &expression,
                                            const ExpressionValue &value)
{
  // A result that is a variable is listed in full, with a view of its own if there is one; a plain
  // value becomes a single row.
  if (auto *v = dynamic_cast<VarInfo *>(value.varInfo())) {
    VariableListBuilder *builder = m_builder;
    listVariable(name, expression, v, builder);
    m_builder = builder;
  } else {
    m_builder->addValue(name, expression, value, value.typeName(), QString());
  }
}


void DwarfExpressionEvaluator::walkList(int limit, Expression *condition, Expression *head, Expression *element,
                                        Expression *next, const QString &name, const QString &expression,
                                        VarInfo *variable)
{
  // HEAD is the address of the container itself, which the view's expressions use to find the
  // first node.
  const uint32_t self = uint32_t(variable->location() + uint64_t(int64_t(variable->offset())));
  m_typeNameOverride.clear();
  const QString text = typeName(variable->typeEntry());
  void *handle = m_builder->beginArray(name, expression,
                                       ExpressionValue::fromString(text.contains("vector") ? "<vector>" : "<list>"),
                                       text, variable->text(0), variable->size());
  uint32_t node = viewAddress(evaluateView(head, self, 0));
  // Follows the links until a node is not valid, the condition fails or limit is reached; the
  // limit ends a list that runs in a circle. Without a Next expression the following node is 0.
  for (int i = 0; i < limit && isValidNode(node); ++i) {
    if (condition && !evaluateView(condition, self, node).isTrue())
      break;
    listViewItem(QString::number(i), expression + QString("[%1]").arg(i), evaluateView(element, self, node));
    node = next ? viewAddress(evaluateView(next, self, node)) : 0;
  }
  m_builder->endArray(handle);
}

void DwarfExpressionEvaluator::walkTree(int limit, Expression *condition, Expression *head, Expression *element,
                                        Expression *left, Expression *right, Expression *parent,
                                        const QString &name, const QString &expression, VarInfo *variable)
{
  // Walks a binary tree in order, starting from the node that Head gives and moving on through the
  // left, right and parent links.
  const uint32_t self = uint32_t(variable->location() + uint64_t(int64_t(variable->offset())));
  m_typeNameOverride.clear();
  const QString text = typeName(variable->typeEntry());
  void *handle = m_builder->beginArray(name, expression, ExpressionValue::fromString("<map>"), text,
                                       variable->text(0), variable->size());
  auto link = [&](Expression *e, uint32_t node) { return e ? viewAddress(evaluateView(e, self, node)) : 0; };
  uint32_t node = viewAddress(evaluateView(head, self, 0));
  int steps = 0;
  for (int i = 0; i < limit && isValidNode(node); ++i) {
    if (condition && !evaluateView(condition, self, node).isTrue())
      break;
    listViewItem(QString::number(i), expression + QString("[%1]").arg(i), evaluateView(element, self, node));
    // The in-order successor.
    const uint32_t r = link(right, node);
    if (isValidNode(r)) {
      node = r;
      // With a right subtree the next node is its leftmost one. The step count runs over the whole
      // walk and ends it when damaged links form a circle.
      for (uint32_t l = link(left, node); isValidNode(l) && ++steps < 16 * limit; l = link(left, node))
        node = l;
    } else {
      uint32_t x = node;
      uint32_t y = link(parent, x);
      // Without a right subtree the next node is the first ancestor reached from its left side, so
      // the climb goes on while x is a right child.
      while (isValidNode(y) && x == link(right, y) && ++steps < 16 * limit) {
        x = y;
        y = link(parent, y);
      }
      // Covers a tree whose header links back to the root. With a lone root R and a header whose
      // parent and right links are both R, the climb ends with x at the header and y at R; as
      // right(x) equals y, x is kept and the walk moves to the header instead of returning to R.
      // The Condition can stop it there.
      node = link(right, x) != y ? y : x;
    }
    if (steps >= 16 * limit)
      break;
  }
  m_builder->endArray(handle);
}

bool DwarfExpressionEvaluator::listByTypeView(const QString &name, const QString &expression, VarInfo *variable,
                                              VariableListBuilder *builder)
{
  // Clears a leftover name and makes the builder current for the attempt; the result tells whether
  // the view took over the listing.
  m_typeNameOverride.clear();
  BuilderScope scope(m_builder, builder);
  return listByTypeView(name, expression, variable, 0);
}

bool DwarfExpressionEvaluator::listByTypeView(const QString &name, const QString &expression, VarInfo *variable,
                                              int attempts)
{
  if (!m_builder || attempts > typeDepthLimit)
    return false;
  m_viewArguments.clear();
  // A template chosen by the builder for this expression applies to the first attempt only; after
  // a change of type the view must come from the new type's name.
  XMLElement *view = attempts == 0 ? static_cast<XMLElement *>(const_cast<void *>(m_builder->listTemplate(expression)))
                                   : nullptr;
  Entry *type = variable->typeEntry();
  if (!view) {
    view = findTypeView(typeName(type, 0));
    // A typedef without a view is tried once more under the type it names. When that one has a
    // view the variable takes over its type, so that $(T) and the listing agree with it.
    if (!view && type && type->tag == TagTypedef) {
      Entry *target = typeOf(type);
      if (target && (view = findTypeView(typeName(target, 0))))
        variable->setTypeEntry(target);
    }
  }
  if (!view || !view->tagName)
    return false;
  QMap<QString, QString> variables;
  variables["T"] = typeName(variable->typeEntry(), 0);
  // For map<int, char> the placeholder T is the full name, T0 is int, T1 is char, and E is the
  // expression being listed.
  for (int i = 0; i < m_viewArguments.size(); ++i)
    variables[QString("T%1").arg(i)] = m_viewArguments.at(i);
  variables["E"] = expression;
  auto text = [&](const char *attribute) {
    const char *a = view->attribute(attribute);
    return QString::fromUtf8(a ? a : "");
  };
  auto parsed = [&](const char *attribute) {
    return std::unique_ptr<Expression>(parseViewExpression(variables, text(attribute)));
  };
  const QString kind = QString::fromUtf8(view->tagName);
  const uint32_t self = uint32_t(variable->location() + uint64_t(int64_t(variable->offset())));
  // Such a view sends the variable on to another type. The attempts are counted, so types that
  // name one another do not recurse without end. The new type is kept even when no view fits it.
  if (kind == "Type") {
    QString wanted = text("Type");
    for (auto it = variables.begin(); it != variables.end(); ++it)
      wanted.replace("$(" + it.key() + ")", it.value());
    Entry *t = m_dwarf ? m_dwarf->typeByName(wanted.toUtf8().constData()) : nullptr;
    if (!t)
      return false;
    variable->setTypeEntry(t);
    if (listByTypeView(name, expression, variable, attempts + 1))
      return true;
    // No view of its own: the default listing of the new type.
    return false;
  }
  if (kind == "String") {
    std::unique_ptr<Expression> data = parsed("Data");
    std::unique_ptr<Expression> length = parsed("Length");
    ExpressionValue d = evaluateView(data.get(), self, 0);
    auto *dataVariable = dynamic_cast<VarInfo *>(d.varInfo());
    // Characters can only be read from memory. The view still counts as having handled the
    // variable, so no default listing follows.
    if (!dataVariable || !dataVariable->isMemory())
      return true;
    int count = viewLimit;
    if (length) {
      ExpressionValue l = evaluateView(length.get(), self, 0);
      if (MarkerType *m = l.varInfo())
        l = valueOf(m);
      const uint64_t n = l.toRawBits();
      // An empty string is written out here, so nothing is read from memory.
      if (n == 0) {
        m_builder->addValue(name, expression, ExpressionValue::fromString("\"\""), "char *", dataVariable->text(0));
        return true;
      }
      // One more than the length is read, up to viewLimit: a length of 5 gives a count of 6.
      count = n < uint64_t(viewLimit) ? int(n) + 1 : viewLimit;
    }
    VarInfo *bytes = newVariable(memorySpaceKind(), dataVariable->location() + uint64_t(int64_t(dataVariable->offset())),
                                 dataVariable->typeEntry(), 0, uint32_t(count));
    MemoryBlockScope block(*this, bytes);
    std::vector<char> chars(size_t(count) + 1, 0);
    if (MemoryBlockInterface *b = currentBlock())
      b->readString(count, chars.data());
    m_builder->addValue(name, expression, ExpressionValue::fromCharacters(chars.data(), count, true, true), "char *",
                        dataVariable->text(0));
    return true;
  }
  if (kind == "Expr") {
    std::unique_ptr<Expression> e = parsed("Expr");
    ExpressionValue v = evaluateView(e.get(), self, 0);
    // The row shows the expression with its placeholders replaced, so that it can be evaluated by
    // itself.
    QString exprText = text("Expr");
    for (auto it = variables.begin(); it != variables.end(); ++it)
      exprText.replace("$(" + it.key() + ")", it.value());
    if (auto *result = dynamic_cast<VarInfo *>(v.varInfo())) {
      VariableListBuilder *builder = m_builder;
      listVariable(name, exprText, result, builder);
      m_builder = builder;
    } else {
      m_builder->addValue(name, exprText, v, v.typeName(), QString());
    }
    return true;
  }
  if (kind == "List") {
    // The expressions are parsed before walkList opens a row, so one that does not parse throws
    // while nothing has been added, and listVariable falls back to the default listing.
    std::unique_ptr<Expression> condition = parsed("Condition"), head = parsed("Head"), data = parsed("Data"),
                                next = parsed("Next");
    walkList(viewLimit, condition.get(), head.get(), data.get(), next.get(), name, expression, variable);
    return true;
  }
  if (kind == "RBTree") {
    std::unique_ptr<Expression> condition = parsed("Condition"), head = parsed("Head"), data = parsed("Data"),
                                left = parsed("Left"), right = parsed("Right"), parent = parsed("Parent");
    walkTree(viewLimit, condition.get(), head.get(), data.get(), left.get(), right.get(), parent.get(), name,
             expression, variable);
    return true;
  }
  // An element of another kind is not a view that can be shown, so the default listing follows.
  return false;
}
