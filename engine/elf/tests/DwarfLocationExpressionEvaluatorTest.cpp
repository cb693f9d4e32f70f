/*
 * Runs DWARF location expressions through the evaluator and compares results with values worked
 * out by hand, printed by llvm-dwarfdump or taken from the symbol table. A test subclass stands in
 * for the target: registers and memory answer by fixed formulas, so a result shows which callback
 * produced it. Tests go through one helper that evaluates bytes, takes the result and expects an
 * empty stack, so a machine can be used again; its message list, however, grows until a test
 * clears it. For compiled fixtures, the program counter and current entry must be set before a
 * location is looked up or evaluated.
 */
#include "DwarfLocationExpressionEvaluator.h"

#include "DwarfAttribute.h"
#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "ElfTestSupport.h"

#include <QRegularExpression>

#include <random>
#include <string>
#include <vector>

using namespace elftest;

namespace
{
// Registers hold 0x1000 + their number, a memory word is its address plus
// 0x10, the frame address is 0x20000100.
class FrameMachine : public DwarfLocationExpressionEvaluator
{
public:
  explicit FrameMachine(bool big = false) : DwarfLocationExpressionEvaluator(big) {}
  uint32_t readMemoryWord(uint32_t address) override { return address + 0x10; }
  uint32_t stackPointer() override { return 0x20000080; }
  uint32_t programCounter() override { return pc; }
  uint32_t readRegister(uint32_t number) override { return 0x1000 + number; }
  // Needs more than 32 bits on purpose: register 3 gives 0x500000003, so a result cut to 32 bits,
  // or one taken from readRegister (0x1003), fails the comparison.
  uint64_t readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *) override { return 0x500000000ull + number; }
  // The size lands in the low byte and the address above it, so both arguments are visible:
  // address 2 with size 2 gives 0x202. The four-byte typed read in the table expects 0x12 instead,
  // which is readMemoryWord's answer for address 2.
  uint32_t readSized(uint32_t address, uint32_t size) override { return (address & 0xFFFF) * 0x100 + size; }
  uint32_t threadLocalBase() override { return 0x30000000; }
  uint32_t frameAddress() override { return 0x20000100; }
  void error(const char *message) override { errors.push_back(message); }
  void errorWithNumber(const char *format, int number) override
  {
    // Formatted here and kept in the same list as the plain messages, so tests can check the order
    // in which both kinds arrive.
    errors.push_back(QString::asprintf(format, number).toStdString());
  }
  // Selects the range when a location list is searched, so it has to be set before
  // locateExpression. The hand-made expressions leave it at 0.
  uint32_t pc = 0;
  std::vector<std::string> errors;
};

// The flags say how to read the value: with isRegister it is a register number for a single
// register, with isValue it is the object's value itself, and with neither it is an address or a
// plain stack result.
struct Outcome
{
  uint64_t value;
  bool isRegister;
  bool isValue;
};

Outcome run(FrameMachine &m, const std::vector<uint8_t> &bytes)
{
  // After evaluate the entries are still on the stack; the result call below takes the top one and
  // is expected to clear the rest, which the check after it confirms for every expression run this
  // way.
  m.evaluate(bytes.data(), uint32_t(bytes.size()));
  Outcome o{};
  o.value = m.result(o.isRegister, o.isValue);
  EXPECT_TRUE(m.entries().empty());
  return o;
}
} // namespace

TEST(DwarfLocationExpressionEvaluator, Opcodes)
{
  struct Case
  {
    const char *what;
    std::vector<uint8_t> bytes;
    // Compared in all 64 bits, so the width of each operation shows: 1 - 2 is expected as
    // 0xFFFFFFFF, while negating 1 gives 64 one bits and 0x10000 * 0x10000 keeps its bit 32.
    uint64_t value;
    bool isRegister, isValue;
  };
  // Each row can be traced on a stack. For "rot", 1 2 3 becomes 3 1 2, then 1 - 2 = -1 and 3 -
  // (-1) = 4. For "bra taken", the offset 1 counts from the byte after the two operand bytes, so
  // it steps over 0x35 and runs 0x36, giving 6. In the value and address pieces, the first piece
  // is the low word.
  const Case cases[] = {
      {"lit1 lit2 gt", {0x31, 0x32, 0x2b}, 0, false, false},
      {"lit2 lit1 gt", {0x32, 0x31, 0x2b}, 1, false, false},
      {"lit1 lit2 minus", {0x31, 0x32, 0x1c}, 0xFFFFFFFF, false, false},
      {"const1s 0xff", {0x09, 0xFF}, ~uint64_t(0), false, false},
      {"const1u 0xff", {0x08, 0xFF}, 255, false, false},
      {"const2s", {0x0b, 0x00, 0x80}, uint64_t(int64_t(-32768)), false, false},
      {"const4u", {0x0c, 0x78, 0x56, 0x34, 0x12}, 0x12345678, false, false},
      {"const4s", {0x0d, 0xFE, 0xFF, 0xFF, 0xFF}, ~uint64_t(1), false, false},
      {"const8u", {0x0e, 1, 2, 3, 4, 5, 6, 7, 8}, 0x0807060504030201ull, false, false},
      {"constu", {0x10, 0xE5, 0x8E, 0x26}, 624485, false, false},
      {"consts", {0x11, 0x7F}, ~uint64_t(0), false, false},
      {"addr", {0x03, 0x00, 0x10, 0x00, 0x20}, 0x20001000, false, false},
      {"addr deref", {0x03, 0x00, 0x10, 0x00, 0x20, 0x06}, 0x20001010, false, false},
      {"deref_size", {0x32, 0x94, 0x02}, 0x202, false, false},
      {"dup plus", {0x35, 0x12, 0x22}, 10, false, false},
      {"over", {0x35, 0x36, 0x14, 0x1c, 0x1c}, 5 - 1 + 0, false, false},
      {"pick 2", {0x31, 0x32, 0x33, 0x15, 0x02, 0x1c, 0x1c, 0x1c}, uint32_t(1 - (2 - (3 - 1))), false, false},
      {"swap", {0x31, 0x35, 0x16, 0x1c}, 4, false, false},
      {"rot", {0x31, 0x32, 0x33, 0x17, 0x1c, 0x1c}, uint32_t(3 - (1 - 2)), false, false},
      {"drop", {0x37, 0x38, 0x13}, 7, false, false},
      {"abs", {0x11, 0x7B, 0x19}, 5, false, false},
      {"and or xor", {0x3c, 0x3a, 0x1a, 0x31, 0x21, 0x3f, 0x27}, ((12 & 10) | 1) ^ 15, false, false},
      {"div signed", {0x11, 0x79, 0x32, 0x1b}, uint64_t(int64_t(-3)), false, false},
      {"div by zero pushes nothing", {0x37, 0x30, 0x1b}, 7, false, false},
      {"mod", {0x3b, 0x34, 0x1d}, 3, false, false},
      {"mod by zero gives 0", {0x37, 0x30, 0x1d}, 0, false, false},
      {"mul 64-bit", {0x0c, 0, 0, 1, 0, 0x0c, 0, 0, 1, 0, 0x1e}, 0x100000000ull, false, false},
      {"neg", {0x31, 0x1f}, ~uint64_t(0), false, false},
      {"not", {0x30, 0x20}, ~uint64_t(0), false, false},
      {"plus_uconst", {0x31, 0x23, 0x80, 0x01}, 129, false, false},
      {"shl", {0x31, 0x34, 0x24}, 16, false, false},
      {"shl by 32", {0x31, 0x08, 32, 0x24}, 0, false, false},
      {"shr", {0x08, 0x80, 0x33, 0x25}, 16, false, false},
      {"shra", {0x11, 0x70, 0x32, 0x26}, uint64_t(int64_t(-4)), false, false},
      {"shra by 40", {0x11, 0x70, 0x08, 40, 0x26}, ~uint64_t(0), false, false},
      {"eq ne", {0x33, 0x33, 0x29, 0x33, 0x34, 0x2e, 0x22}, 2, false, false},
      {"ge le lt", {0x33, 0x33, 0x2a, 0x34, 0x33, 0x2c, 0x22, 0x34, 0x33, 0x2d, 0x22}, 1, false, false},
      {"skip forward", {0x2f, 0x01, 0x00, 0x31, 0x32}, 2, false, false},
      {"bra taken", {0x31, 0x28, 0x01, 0x00, 0x35, 0x36}, 6, false, false},
      {"bra not taken", {0x30, 0x28, 0x01, 0x00, 0x35, 0x36}, 5, false, false},
      {"skip to end", {0x31, 0x2f, 0x10, 0x00, 0x35}, 1, false, false},
      {"reg5", {0x55}, 5, true, false},
      {"regx", {0x90, 0x22}, 0x22, true, false},
      {"breg13 -8", {0x7d, 0x78}, 0x1000 + 13 - 8, false, false},
      {"bregx 13 8", {0x92, 0x0d, 0x08}, 0x1000 + 13 + 8, false, false},
      {"call_frame_cfa", {0x9c}, 0x20000100, false, false},
      {"implicit_value 2", {0x9e, 0x02, 0x34, 0x12}, 0x1234, false, true},
      {"implicit_value 3 skipped", {0x9e, 0x03, 0x31, 0x32, 0x33, 0x37}, 7, false, false},
      {"stack_value", {0x33, 0x9f}, 3, false, true},
      {"stack_value on an empty stack", {0x9f}, 0, false, true},
      {"push_tls_address", {0x34, 0xe0}, 0x30000004, false, false},
      {"nop", {0x96, 0x31}, 1, false, false},
      {"unknown opcode then on", {0x01, 0x33}, 3, false, false},
      {"reg pieces", {0x50, 0x93, 0x04, 0x51, 0x93, 0x04}, 0xFFFFFFFF80000100ull, true, false},
      {"value pieces", {0x33, 0x9f, 0x93, 0x04, 0x34, 0x9f, 0x93, 0x04}, 0x0000000400000003ull, false, true},
      {"address pieces", {0x03, 0, 0, 0, 0x20, 0x93, 0x04, 0x03, 4, 0, 0, 0x20, 0x93, 0x04}, 0x2000000420000000ull, false, false},
      {"regval_type", {0xf5, 0x03, 0x00}, 0x500000003ull, false, true},
      {"DWARF 5 regval_type", {0xa5, 0x03, 0x00}, 0x500000003ull, false, true},
      {"const_type", {0xf4, 0x00, 0x02, 0x34, 0x12}, 0x1234, false, true},
      {"DWARF 5 const_type", {0xa4, 0x00, 0x04, 1, 0, 0, 0}, 1, false, true},
      {"const_type size 3 skipped", {0xa4, 0x00, 0x03, 1, 2, 3, 0x36}, 6, false, false},
      {"deref_type 2", {0x32, 0xa6, 0x02, 0x00}, 0x202, false, false},
      {"GNU deref_type 4", {0x32, 0xf6, 0x04, 0x00}, 0x12, false, false},
      {"convert keeps the value", {0x35, 0xa8, 0x00, 0xf7, 0x00}, 5, false, false},
      {"reinterpret keeps the value", {0x35, 0xa9, 0x00, 0xf9, 0x00}, 5, false, false},
      {"entry_value", {0xa3, 0x01, 0x52, 0x9f}, 2, false, true},
      {"GNU entry_value", {0xf3, 0x02, 0x7d, 0x04}, 0x1000 + 13 + 4, false, false},
      {"implicit_pointer skips its operands", {0xa0, 1, 2, 3, 4, 0x05, 0x37}, 7, false, false},
      {"fbreg without a frame base", {0x91, 0x08}, 0, false, false},
      {"short operand ends the run", {0x33, 0x0c, 0x01, 0x02}, 3, false, false},
      {"short addr", {0x03, 0x01}, 0, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new machine for every row, so that neither messages nor entries of one expression can
    // reach the next.
    FrameMachine m;
    const Outcome o = run(m, c.bytes);
    EXPECT_EQ(o.value, c.value);
    EXPECT_EQ(o.isRegister, c.isRegister);
    EXPECT_EQ(o.isValue, c.isValue);
  }
}

TEST(DwarfLocationExpressionEvaluator, BigEndianOperandsAndMessages)
{
  FrameMachine big(true);
  EXPECT_EQ(run(big, {0x0a, 0x12, 0x34}).value, 0x1234u);
  // Read in big-endian order 0x00 0x01 is a skip of 1, which passes over lit1 and leaves 2; in the
  // other order it would be 0x0100.
  EXPECT_EQ(run(big, {0x2f, 0x00, 0x01, 0x31, 0x32}).value, 2u);

  FrameMachine m;
  run(m, {0x9f});
  ASSERT_EQ(m.errors.size(), 1u);
  EXPECT_EQ(m.errors[0], "stack underflow\n");
  // The checks below look at index 0, so messages of the previous run must go first.
  m.errors.clear();
  run(m, {0x12});
  EXPECT_EQ(m.errors[0], "stack empty\n");
  m.errors.clear();
  run(m, {0x31, 0x15, 0x05});
  EXPECT_EQ(m.errors[0], "index bigger than number of stack entries\n");
  m.errors.clear();
  // One expression that raises five messages: a reported operation does not stop the run, and the
  // messages arrive in the order of the opcodes.
  run(m, {0x31, 0x30, 0x1b, 0x18, 0x9d, 0x02, 0x9e, 0x03, 0, 0, 0});
  ASSERT_EQ(m.errors.size(), 5u);
  EXPECT_EQ(m.errors[0], "DW_OP_div division by zero");
  EXPECT_EQ(m.errors[1], "unsupported opcode DW_OP_xderef\n");
  EXPECT_EQ(m.errors[2], "unsupported opcode DW_OP_bit_piece\n");
  EXPECT_EQ(m.errors[3], "unsupported opcode 0x02\n");
  EXPECT_EQ(m.errors[4], "unsupported DW_OP_implicit_value length 3\n");
}

TEST(DwarfLocationExpressionEvaluator, LoopsAndNestingEnd)
{
  // skip -3 lands on itself: an endless loop without a step limit.
  FrameMachine m;
  // 0xfd 0xff is -3 in little-endian order, counted from offset 3, just past the operand, so the
  // target is offset 0.
  run(m, {0x2f, 0xfd, 0xff});
  EXPECT_FALSE(m.errors.empty());
  EXPECT_EQ(m.errors.back(), "expression takes too many steps\n");
  // A backward bra whose condition stays true.
  FrameMachine n;
  // The offset -4 counts from offset 4 and leads back to lit1. Each round pushes the condition
  // again and bra takes it off, so the stack does not grow and only the step limit can end the
  // run.
  run(n, {0x31, 0x28, 0xfc, 0xff});
  EXPECT_EQ(n.errors.back(), "expression takes too many steps\n");
  // A skip before the start of the expression ends the run.
  FrameMachine before;
  // The operand is -32768, far before the first byte. The lit4 behind the skip is not run, so the
  // 3 pushed earlier remains the result.
  EXPECT_EQ(run(before, {0x33, 0x2f, 0x00, 0x80, 0x34}).value, 3u);
  // Entry values nested in entry values stop at the depth limit.
  std::vector<uint8_t> nested = {0x31};
  // Each round wraps the previous bytes in an entry value, adding an opcode and a length byte: 1,
  // 3, 5 and so on up to 81 bytes after 40 rounds. The bound of 127 keeps the length within one
  // LEB128 byte.
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> outer = {0xa3, uint8_t(nested.size())};
    outer.insert(outer.end(), nested.begin(), nested.end());
    if (outer.size() > 127)
      break;
    nested = outer;
  }
  FrameMachine deep;
  run(deep, nested);
  EXPECT_EQ(deep.errors.back(), "expression nested too deeply\n");

  // Random bytes: every run ends and leaves an empty stack.
  std::mt19937 random(20261226);
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 39, so empty expressions occur too. The fixed seed makes the byte
    // strings the same in every run, so a failing one can be reproduced.
    std::vector<uint8_t> bytes(random() % 40);
    for (uint8_t &b : bytes)
      b = uint8_t(random());
    // Odd rounds read operands as big-endian, even rounds as little-endian. Values are not
    // compared; the check is the empty stack expected inside run.
    FrameMachine r(i & 1);
    run(r, bytes);
  }
}

namespace
{
struct Loaded
{
  ElfFile elf;
  // Held by pointer because its constructor needs the byte order, which is known only once the
  // file is loaded. Declared after elf, it is also destroyed before it.
  std::unique_ptr<DwarfInformation> dwarf;
  explicit Loaded(const char *name)
  {
    elf.load(Path(fixture(name)));
    dwarf = std::make_unique<DwarfInformation>(elf.isBigEndian());
    dwarf->load(elf);
  }
  DwarfDebuggingInformationEntry *entryAt(uint32_t offset) const
  {
    // The offset counts from the start of the section, while the unit looks up entries relative to
    // its own start, hence the subtraction. Null when no unit contains the offset.
    DwarfCompilationUnit *u = dwarf->unitContaining(offset);
    return u ? u->entryAtOffset(offset - u->offset) : nullptr;
  }
};
} // namespace

// Location lists of .debug_loc (DWARF 4) and .debug_loclists (DWARF 5)
// against llvm-dwarfdump: at the start of every range the expression found
// evaluates to what the dump's operations say.
TEST(DwarfLocationExpressionEvaluator, LocationListsMatchLlvmDwarfdump)
{
  const QRegularExpression entryLine("^(0x[0-9a-f]+):\\s+DW_TAG_");
  // The line must end right after the list offset, which leaves out locations printed as a single
  // expression. The optional part is how DWARF 5 lists reached through an index are printed.
  const QRegularExpression listStart("DW_AT_location\\s+\\((indexed \\(0x[0-9a-f]+\\) loclist = )?0x[0-9a-f]+:\\s*$");
  // The lazy group and the optional parenthesis drop the one that closes the attribute after its
  // last range: "DW_OP_reg0 R0)" is captured as "DW_OP_reg0 R0".
  const QRegularExpression rangeLine("^\\s*\\[(0x[0-9a-f]+), (0x[0-9a-f]+)\\): (.*?)\\)?$");
  // Anchored at both ends, like the two patterns below, so an expression with further operations,
  // such as pieces, does not match and its value is not compared.
  const QRegularExpression reg("^DW_OP_reg(\\d+) \\S+$");
  const QRegularExpression lit("^DW_OP_lit(\\d+), DW_OP_stack_value$");
  const QRegularExpression breg("^DW_OP_breg(\\d+) \\S+?([+-]\\d+)$");
  for (const char *name : {"thumb-o2-dwarf4", "arm-o2-dwarf5", "arm-o2-macros4", "clang-thumb-o2"}) {
    SCOPED_TRACE(name);
    Loaded l(name);
    const QStringList lines = runTool("llvm-dwarfdump-14", {"--debug-info", fixture(name)}).split('\n');
    // Attribute lines carry no entry offset of their own, so the offset of the last entry line
    // seen is kept for them.
    uint32_t entryOffset = 0;
    int checked = 0;
    for (int i = 0; i < lines.size(); ++i) {
      const auto e = entryLine.match(lines[i]);
      if (e.hasMatch())
        entryOffset = e.captured(1).toUInt(nullptr, 16);
      if (!listStart.match(lines[i]).hasMatch())
        continue;
      DwarfDebuggingInformationEntry *entry = l.entryAt(entryOffset);
      ASSERT_NE(entry, nullptr) << entryOffset;
      DwarfAttribute location;
      ASSERT_TRUE(entry->ownAttribute(Dwarf::DW_AT_location, location));
      std::vector<std::pair<uint32_t, uint32_t>> seen;
      for (int j = i + 1; j < lines.size(); ++j) {
        const auto r = rangeLine.match(lines[j]);
        if (!r.hasMatch())
          break;
        const uint32_t low = r.captured(1).toUInt(nullptr, 16), high = r.captured(2).toUInt(nullptr, 16);
        // A range is left out when it is empty or when an earlier range of the list already holds
        // its start, since the lookup could then answer with the earlier expression. After [0x10,
        // 0x20), a range [0x18, 0x30) is skipped.
        bool shadowed = low >= high;
        for (auto [a, b] : seen)
          shadowed = shadowed || (a <= low && low < b);
        // Recorded before the skip below, so skipped ranges also count when later ones are judged.
        seen.push_back({low, high});
        if (shadowed)
          continue;
        FrameMachine m;
        m.pc = low;
        m.setCurrentEntry(entry);
        const unsigned char *expression = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(m.locateExpression(entry, location, expression, length)) << lines[j].toStdString();
        const Outcome o = run(m, std::vector<uint8_t>(expression, expression + length));
        // Only three forms have their value compared with the dump. Any other expression must
        // still be found and leave an empty stack.
        const QString ops = r.captured(3);
        SCOPED_TRACE(ops.toStdString());
        if (auto x = reg.match(ops); x.hasMatch()) {
          EXPECT_TRUE(o.isRegister);
          EXPECT_EQ(o.value, x.captured(1).toUInt());
        } else if (auto y = lit.match(ops); y.hasMatch()) {
          EXPECT_TRUE(o.isValue);
          EXPECT_EQ(o.value, y.captured(1).toUInt());
        } else if (auto z = breg.match(ops); z.hasMatch()) {
          EXPECT_EQ(o.value, uint32_t(0x1000 + z.captured(1).toInt() + z.captured(2).toInt()));
        }
        ++checked;
        // Just past the end of a range the list gives another entry or none.
        m.pc = high;
        const unsigned char *after = nullptr;
        uint32_t afterLength = 0;
        if (m.locateExpression(entry, location, after, afterLength))
          EXPECT_TRUE(after != expression || high < low) << std::hex << high;
      }
    }
    // Guards against an empty pass: if the dump's format no longer fitted the patterns, no range
    // would be compared and the loop alone would succeed.
    EXPECT_GT(checked, 5);
  }
}

// DW_OP_fbreg of real locals: the frame base (DW_OP_call_frame_cfa) plus the
// offset, and entries pushed before it stay.
TEST(DwarfLocationExpressionEvaluator, FrameBaseOfRealFunctions)
{
  Loaded l("thumb-o0-dwarf5");
  int checked = 0;
  for (DwarfCompilationUnit *u : l.dwarf->compilationUnits())
    for (DwarfDebuggingInformationEntry *v : u->allVariables()) {
      DwarfAttribute location;
      // The order matters: the attribute is filled in first, then its kind and length are checked,
      // and only then is the first byte read as the opcode, 0x91 for DW_OP_fbreg.
      if (!v->ownAttribute(Dwarf::DW_AT_location, location) || location.kind != DwarfAttribute::Block ||
          location.unsignedValue() < 2 || location.bytes()[0] != 0x91)
        continue;
      FrameMachine m;
      // The frame base belongs to the enclosing function and is reached from this entry. With no
      // frame base to find, the same opcode gives 0, as in the opcode table.
      m.setCurrentEntry(v);
      std::vector<uint8_t> bytes(location.bytes(), location.bytes() + location.unsignedValue());
      const unsigned char *p = bytes.data() + 1;
      const int32_t offset = ElfFile::readSLEB128(p, bytes.data() + bytes.size());
      // The offset is signed and usually negative for locals: -12 gives 0x200000F4.
      EXPECT_EQ(run(m, bytes).value, uint64_t(0x20000100 + int64_t(offset))) << v->name();
      // lit7 before the fbreg stays below its result.
      bytes.insert(bytes.begin(), 0x37);
      // Calls evaluate directly instead of run, because taking the result empties the stack and
      // both entries have to be seen first. Index 0 is the bottom.
      m.evaluate(bytes.data(), uint32_t(bytes.size()));
      ASSERT_EQ(m.entries().size(), 2u);
      EXPECT_EQ(m.entries()[0].value, 7u);
      EXPECT_EQ(m.entries()[1].value, uint64_t(0x20000100 + int64_t(offset)));
      bool isRegister, isValue;
      m.result(isRegister, isValue);
      ++checked;
    }
  EXPECT_GT(checked, 3);
}

// DW_OP_addrx of clang's DWARF 5 globals through .debug_addr: the address of
// the symbol of the same name.
TEST(DwarfLocationExpressionEvaluator, IndexedAddressesOfGlobals)
{
  Loaded l("clang-thumb-o2");
  int checked = 0;
  for (DwarfCompilationUnit *u : l.dwarf->compilationUnits())
    for (DwarfDebuggingInformationEntry *v : u->allVariables()) {
      DwarfAttribute location;
      if (!v->ownAttribute(Dwarf::DW_AT_location, location) || location.kind != DwarfAttribute::Block ||
          location.unsignedValue() < 2 || location.bytes()[0] != 0xa1)
        continue;
      // The symbol table gives the address independently of the debugging information, so a wrong
      // index base or entry size would show as a mismatch.
      const ElfSymbol *symbol = l.elf.findSymbol(v->name());
      ASSERT_NE(symbol, nullptr) << v->name();
      FrameMachine m;
      // An index has a meaning only within its unit, whose base in the address section is found
      // through the entry.
      m.setCurrentEntry(v);
      EXPECT_EQ(run(m, std::vector<uint8_t>(location.bytes(), location.bytes() + location.unsignedValue())).value,
                symbol->value())
          << v->name();
      ++checked;
    }
  // Makes the test fail if the fixture stops using indexed addresses, when every variable would be
  // passed over.
  EXPECT_GT(checked, 3);
}
