/*
 * Expression texts are parsed and evaluated here against the memory and registers of a
 * rig::ReferenceState, and the results are matched with gdb's printed answers. BytesEvaluator
 * reduces word, sized and numbered-space accesses to two byte-level calls, which StateEvaluator
 * answers from the state. Recorder keeps a listing as a flat vector whose depth numbers preserve
 * the nesting. The text helpers strip gdb's answers down to what can be compared. StateEvaluator
 * holds the state by reference, so the state must outlive it.
 */
#pragma once

#include "ReferenceRig.h"
#include "ReferenceState.h"

#include "CStyleLexer.h"
#include "DwarfExpressionEvaluator.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "Expression.h"
#include "ExpressionValue.h"
#include "ParserException.h"
#include "VarInfo.h"
#include "VariableListBuilder.h"
#include "XMLElement.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// The evaluator bound to one stop of a reference run, and a builder that
// records what a listing gives.
namespace evaltest
{
// A base class rather than a member of BytesEvaluator: bases are built in declaration order, so
// the lexer exists before DwarfExpressionEvaluator's constructor gets its address, and is
// destroyed after that base.
struct OwnedLexer
{
  CStyleLexer ownLexer;
};

// An evaluator over target bytes that a subclass reads and writes, in the
// target's byte order, with every address space the same memory.
class BytesEvaluator : private OwnedLexer, public DwarfExpressionEvaluator
{
public:
  explicit BytesEvaluator(bool bigEndian) : DwarfExpressionEvaluator(bigEndian, 4, &ownLexer) {}

  virtual void readBytes(uint32_t address, int length, void *destination) = 0;
  virtual void writeBytes(uint32_t address, int length, const void *source) = 0;

  uint32_t readMemoryWord(uint32_t address) override
  {
    unsigned char b[4];
    readBytes(address, 4, b);
    // Bytes 12 34 56 78 (hex) give 0x12345678 on a big-endian target and 0x78563412 on a
    // little-endian one, whatever the host's own order.
    return targetBigEndian() ? uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]
                             : uint32_t(b[3]) << 24 | b[2] << 16 | b[1] << 8 | b[0];
  }
  uint32_t readSized(uint32_t address, uint32_t size) override
  {
    unsigned char b[4] = {};
    readBytes(address, int(std::min<uint32_t>(size, 4)), b);
    uint32_t v = 0;
    // The shift depends on the size, so a short value ends up in the low bits: size 2 with bytes
    // 12 34 (hex) gives 0x1234 big-endian and 0x3412 little-endian.
    for (uint32_t i = 0; i < size && i < 4; ++i)
      v |= uint32_t(b[i]) << (targetBigEndian() ? 8 * (size - 1 - i) : 8 * i);
    return v;
  }
  // The four spaces differ in name only; each forwards to the same pair of byte calls, so a
  // subclass implements just those two.
  void readSpace3(uint32_t a, int n, void *d) override { readBytes(a, n, d); }
  void writeSpace3(uint32_t a, int n, const void *s) override { writeBytes(a, n, s); }
  void readSpace2(uint32_t a, int n, void *d) override { readBytes(a, n, d); }
  void writeSpace2(uint32_t a, int n, const void *s) override { writeBytes(a, n, s); }
  void readSpace1(uint32_t a, int n, void *d) override { readBytes(a, n, d); }
  void writeSpace1(uint32_t a, int n, const void *s) override { writeBytes(a, n, s); }
  void readSpace0(uint32_t a, int n, void *d) override { readBytes(a, n, d); }
  void writeSpace0(uint32_t a, int n, const void *s) override { writeBytes(a, n, s); }
};

class StateEvaluator : public BytesEvaluator
{
public:
  explicit StateEvaluator(rig::ReferenceState &state) : BytesEvaluator(state.elf().isBigEndian()), state(state)
  {
    setDebugInformation(&state.elf(), &state.dwarf());
  }

  void readBytes(uint32_t address, int length, void *destination) override
  {
    // Must come before the cast below, which would turn a negative length into a huge unsigned
    // count.
    if (length <= 0)
      return;
    // An unreadable range reads as zeros instead of failing, so a caller cannot tell it from
    // memory that holds zeros.
    if (!state.memory().readBytes(address, uint32_t(length), static_cast<unsigned char *>(destination)))
      std::memset(destination, 0, size_t(length));
  }
  void writeBytes(uint32_t address, int length, const void *source) override
  {
    state.memory().writeBytes(address, uint32_t(length), static_cast<const unsigned char *>(source));
  }

  uint32_t stackPointer() override { return state.reg(13); }
  uint32_t programCounter() override { return state.reg(15); }
  // Numbers 0 to 16 match the table in registerNumber, with 16 as xpsr; higher ones read as 0
  // without asking the state.
  uint32_t readRegister(uint32_t number) override { return number < 17 ? state.reg(int(number)) : 0; }
  uint64_t readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *) override
  {
    return readRegister(number);
  }
  uint32_t threadLocalBase() override { return 0; }
  uint32_t frameAddress() override
  {
    // Worked out afresh from the current program counter on each call; 0 stands for a frame
    // address that could not be found.
    uint32_t cfa = 0;
    return canonicalFrameAddress(programCounter(), cfa) ? cfa : 0;
  }

  void readRegister(uint32_t number, int length, void *destination) override
  {
    // Clears the whole destination first, as a register supplies at most 4 bytes: with length 8,
    // bytes 4 to 7 stay zero.
    std::memset(destination, 0, size_t(length));
    const uint32_t v = readRegister(number);
    for (int i = 0; i < length && i < 4; ++i)
      static_cast<unsigned char *>(destination)[i] = uint8_t(v >> (8 * i));
  }
  // Register writes are dropped, so later reads still give the state's value.
  void writeRegister(uint32_t, int, const void *) override {}

  int registerNumber(const QString &name) override
  {
    // The index is the register number, so "sp" gives 13. The match is exact and case-sensitive;
    // other names give -1.
    static const char *const names[] = {"r0", "r1", "r2",  "r3", "r4", "r5", "r6", "r7",  "r8",
                                        "r9", "r10", "r11", "r12", "sp", "lr", "pc", "xpsr"};
    for (int i = 0; i < 17; ++i)
      if (name == names[i])
        return i;
    return -1;
  }
  QString registerNameOf(uint32_t number, uint32_t, int32_t) override { return QString("r%1").arg(number); }

  bool hasScope() override { return true; }
  // Scope follows the stop's program counter, while the file and line come from the fields a test
  // may set.
  uint32_t scopeAddress() override { return programCounter(); }
  QString scopeFile() override { return sourceFile; }
  int scopeLine() override { return sourceLine; }

  bool isValidNode(uint32_t address) override
  {
    const auto &memory = state.memory();
    // The whole 4-byte word has to lie in RAM. The sums are 64-bit because 0xFFFFFFFE + 4 would
    // wrap to 2 in 32 bits and pass the upper bound.
    return address >= memory.ramStart && uint64_t(address) + 4 <= uint64_t(memory.ramStart) + memory.ram.size();
  }
  XMLElement *typeViewDocument() override { return views; }

  // The value of an expression text (a variable is read); throws what the
  // evaluation throws.
  ExpressionValue evaluateText(const QString &text, bool read = true)
  {
    // The parsed tree is owned here, so it is freed even when evaluate() throws.
    std::unique_ptr<Expression> tree(parse(text));
    if (!tree)
      throw ParserException("empty");
    ExpressionValue v = tree->evaluate();
    // A result that still names a variable is replaced by that variable's value; with read false
    // it stays unread, which variableOf relies on.
    if (read)
      if (MarkerType *m = v.varInfo())
        v = valueOf(m);
    return v;
  }
  VarInfo *variableOf(const QString &text)
  {
    const ExpressionValue v = evaluateText(text, false);
    // Gives null when the expression names no variable or its marker is not a VarInfo.
    return dynamic_cast<VarInfo *>(v.varInfo());
  }

  rig::ReferenceState &state;
  XMLElement *views = nullptr;
  // A source position scoping the lookups (an editor's tool tip).
  QString sourceFile;
  int sourceLine = 0;
};

// One recorded call. End items close a Struct or Array and carry only their depth; their texts and
// value are empty.
struct Item
{
  enum Kind { Leaf, Struct, Array, End };
  Kind kind;
  QString name, expression, type, location;
  ExpressionValue value;
  int depth;
};

// Records every call; pointers are shown as the test asks, arrays element
// by element.
class Recorder : public VariableListBuilder
{
public:
  // The answers given to the builder's display questions; a test sets them before it builds a
  // listing.
  int pointerAnswer = ShowPointer;
  uint32_t pointerCount = 0;
  int arrayAnswer = ByElement;

  int pointerDisplay(const QString &, const QString &, uint32_t, uint32_t &count) override
  {
    count = pointerCount;
    return pointerAnswer;
  }
  int arrayDisplay(const QString &, const QString &, uint32_t &) override { return arrayAnswer; }
  void addValue(const QString &name, const QString &expression, const ExpressionValue &value, const QString &type,
                const QString &location) override
  {
    items.push_back({Item::Leaf, name, expression, type, location, value, depth});
  }
  void *beginStruct(const QString &name, const QString &expression, const ExpressionValue &value,
                    const QString &type, const QString &location, uint32_t) override
  {
    // The item takes the current depth and its members one more: a struct at 0 has members at 1,
    // and its End returns to 0 through --depth. Each begin therefore needs its matching end.
    items.push_back({Item::Struct, name, expression, type, location, value, depth++});
    // Only a token, which endStruct ignores. The address of the new Item would not do, since a
    // later push_back may move the items.
    return &items;
  }
  void endStruct(void *) override { items.push_back({Item::End, {}, {}, {}, {}, {}, --depth}); }
  void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value, const QString &type,
                   const QString &location, uint32_t) override
  {
    items.push_back({Item::Array, name, expression, type, location, value, depth++});
    return &items;
  }
  void endArray(void *) override { items.push_back({Item::End, {}, {}, {}, {}, {}, --depth}); }

  std::vector<Item> leaves() const
  {
    std::vector<Item> list;
    for (const Item &i : items)
      if (i.kind == Item::Leaf)
        list.push_back(i);
    return list;
  }
  const Item *find(const QString &expression) const
  {
    // The first match wins when an expression was recorded twice. The pointer goes stale once
    // another item is added.
    for (const Item &i : items)
      if (i.kind != Item::End && i.expression == expression)
        return &i;
    return nullptr;
  }

  std::vector<Item> items;
  int depth = 0;
};

// gdb's value text of a "print" answer: what follows "$n = ".
inline QString gdbValue(const QString &answer)
{
  // "$3 = 42" becomes "42"; a text without this head, such as an error message, comes back whole
  // but trimmed.
  static const QRegularExpression head("^\\$\\d+ = ");
  QString text = answer.trimmed();
  const auto m = head.match(text);
  return m.hasMatch() ? text.mid(int(m.capturedLength())) : text;
}

// A type text with the spellings that differ between gdb and the compiler's
// names taken out: blanks, the "struct"/"union"/"enum" keywords, and gdb's
// short forms of the base types.
inline QString normalType(QString text)
{
  text = text.trimmed();
  if (text.startsWith("type = "))
    text = text.mid(7);
  // Together with the blank removal below, "type = struct node *" becomes "node*".
  static const QRegularExpression keyword("\\b(struct|union|enum|class) ");
  text.replace(keyword, "");
  // Compared with the whole text, and before the blanks go, because the keys contain blanks:
  // "unsigned short" ends as "shortunsignedint".
  static const std::pair<const char *, const char *> shortened[] = {
      {"unsigned long long", "long long unsigned int"}, {"long long", "long long int"},
      {"unsigned short", "short unsigned int"}, {"short", "short int"}};
  for (const auto &s : shortened)
    if (text == s.first)
      text = s.second;
  text.remove(' ');
  return text;
}

// Whether a value equals gdb's text of it; why says what differed.
inline bool sameValue(const ExpressionValue &ours, bool pointer, const QString &gdbText, QString &why)
{
  const QString g = gdbValue(gdbText);
  // Filled before the first comparison, so every false return leaves both texts for the failure
  // message; it is set on success too.
  why = "gdb: " + g + ", ours: " + ours.toText(10);
  if (g.startsWith("error:") || g.contains("<optimized out>"))
    return false;
  // gdb may print more after the string, so a blank following our text also counts as a match.
  if (ours.kind() == ExpressionValue::String)
    return g == ours.text() || g.startsWith(ours.text() + " ");
  if (ours.kind() == ExpressionValue::Floating) {
    bool ok = false;
    const double d = g.section(' ', 0, 0).toDouble(&ok);
    if (!ok)
      return false;
    // gdb's decimal for a 4-byte float is rounded to that precision: "0.1" read as a double
    // differs from 0.1f widened, so both sides are narrowed first.
    if (ours.size() == 4)
      return float(d) == float(ours.toDouble());
    // NaN never equals itself, hence the separate test.
    return d == ours.toDouble() || (std::isnan(d) && std::isnan(ours.toDouble()));
  }
  if (ours.kind() == ExpressionValue::Boolean)
    return g == (ours.boolValue() ? "true" : "false") || g == (ours.boolValue() ? "1" : "0");
  if (!ours.isInteger())
    return false;
  static const QRegularExpression hex("0x([0-9a-f]+)");
  static const QRegularExpression number("^(-?\\d+)");
  // The first hex number counts and any cast before it is skipped: "(node *) 0x20000010" compares
  // 0x20000010 with the low 32 bits of our value.
  if (pointer || g.startsWith("(") || g.startsWith("0x")) {
    const auto m = hex.match(g);
    return m.hasMatch() && m.captured(1).toULongLong(nullptr, 16) == (ours.toRawBits() & 0xFFFFFFFFull);
  }
  if (g == "true" || g == "false")
    return ours.toRawBits() == (g == "true" ? 1u : 0u);
  // Only the leading digits count, so a character printed as 97 'a' compares as 97.
  const auto m = number.match(g);
  if (!m.hasMatch())
    return false;
  if (ours.kind() == ExpressionValue::Signed)
    return m.captured(1).toLongLong() == ours.toInt64();
  return m.captured(1).toULongLong() == ours.toRawBits();
}
} // namespace evaltest
