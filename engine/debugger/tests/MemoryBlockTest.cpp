/*
 * Exercises the blocks of target memory that an expression parser stacks while it evaluates a
 * variable. Most tests fill a FakeTarget, describe a variable with a marker, push a block for it
 * and then read or write at the block's cursor. A copied block fetches its bytes at the push and
 * gives changes back at a flush, while a lazy block goes to the target at each access, so the
 * tests compare results as well as the target's read and write counters. Pushes and pops have to
 * balance within a test, except where the last test leaves blocks behind on purpose.
 */
#include "FakeTarget.h"
#include "LazyMemoryBlock.h"
#include "MemoryBlock.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A marker whose place is set directly by the test. For a register the location is its number, and
// for a constant it is the value itself. The overrides return fixed answers, since the tests look
// at the block and not at the marker's value.
class Variable : public DebugMarkerType
{
public:
  Variable(uint32_t kind, uint64_t location, int32_t offset, uint32_t size)
  {
    setKind(kind);
    setLocation(location);
    setOffset(offset);
    setSize(size);
  }
  ExpressionValue value() override { return ExpressionValue(); }
  void setRegister(const QString &) override {}
  QString registerName() const override { return QStringLiteral("r"); }
};

TEST(MemoryBlockTest, CopiedVariableReadsInTheTargetByteOrder)
{
  for (bool bigEndian : {false, true}) {
    FakeTarget target(bigEndian);
    const unsigned char bytes[] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i)
      target.memory[0][0x100 + uint32_t(i)] = bytes[i];
    Variable v(DebugMarkerType::Space0, 0x100, 0, 4);
    target.pushMemoryBlock(&v, false);
    MemoryBlockInterface *block = target.currentBlock();
    ASSERT_NE(dynamic_cast<MemoryBlock *>(block), nullptr);
    EXPECT_EQ(block->readUint(4), bigEndian ? 0x11223344u : 0x44332211u);
    EXPECT_EQ(block->offset(), 4);
    // The cursor is already at the end of the 4 bytes, so the read gives 0 and leaves the cursor
    // where it was.
    EXPECT_EQ(block->readUint(4), 0u);  // outside the copy: nothing read
    EXPECT_EQ(block->offset(), 4);
    block->rewind();
    EXPECT_EQ(block->readUint(2), bigEndian ? 0x1122u : 0x2211u);
    // The 2-byte read left the cursor at 2, so skipping 1 reaches the last byte, 0x44. A single
    // byte reads the same in both orders.
    block->skip(1);
    EXPECT_EQ(block->readUint(1), 0x44u);
    // The one read happened at the push; the later reads came from the copy.
    EXPECT_EQ(target.reads, 1);
    target.popMemoryBlock();
    EXPECT_EQ(target.currentBlock(), nullptr);
    target.popMemoryBlock();  // harmless on an empty stack
  }
}

TEST(MemoryBlockTest, SizeAndFlagChooseCopiedOrLazyBlocks)
{
  FakeTarget target;
  // 1024 bytes is the largest size that is still copied and 1025 the first that turns lazy by
  // itself. The flag makes even 4 bytes lazy, and size 0 costs no target read.
  struct Case {
    uint32_t size;
    bool lazy;
    bool expectLazy;
  } cases[] = {{1024, false, false}, {1025, false, true}, {4, true, true}, {0, false, false}};
  for (const Case &c : cases) {
    Variable v(DebugMarkerType::Space1, 0x4000, 0, c.size);
    // The target is shared by the cases, so reads are counted as a difference from here.
    int before = target.reads;
    target.pushMemoryBlock(&v, c.lazy);
    bool isLazy = dynamic_cast<LazyMemoryBlock *>(target.currentBlock()) != nullptr;
    EXPECT_EQ(isLazy, c.expectLazy) << c.size;
    // A copy is read in one target read; a lazy block reads nothing yet.
    EXPECT_EQ(target.reads - before, c.expectLazy || c.size == 0 ? 0 : 1) << c.size;
    target.popMemoryBlock();
  }
}

TEST(MemoryBlockTest, LazyBlockReadsAndWritesPieceByPiece)
{
  FakeTarget target(true);
  Variable big(DebugMarkerType::Space3, 0x8000, 0x10, 100000);
  // The variable starts at 0x8000 + 0x10 = 0x8010, and offsets within the block count from there.
  // Its size is far over the copy limit, so the push below gives a lazy block although the flag is
  // false.
  target.poke(3, 0x8010 + 50000, 0xA1B2C3D4, 4);
  target.pushMemoryBlock(&big, false);
  MemoryBlockInterface *block = target.currentBlock();
  block->setOffset(50000);
  EXPECT_EQ(block->readUint(4), 0xA1B2C3D4u);
  EXPECT_EQ(block->offset(), 50004);
  EXPECT_LE(target.bytesRead, 8);  // never the whole array
  // The cursor stands at 50004 after the read, so these two bytes land right behind the value, and
  // the target has them at once.
  block->writeUint(0x0102, 2);
  EXPECT_EQ(target.peek(3, 0x8010 + 50004, 2), 0x0102u);
  unsigned char raw[3] = {9, 8, 7};
  // Continues at 50006, because writeUint moved the cursor by its 2 bytes.
  block->write(3, raw);
  EXPECT_EQ(target.peek(3, 0x8010 + 50006, 3), 0x090807u);
  block->setOffset(50000);
  unsigned char back[4];
  block->read(4, back);
  EXPECT_EQ(back[0], 0xA1);
  // The 4-byte read moved the cursor to 50004. From there lie 01 02, then 09 08 07, then three
  // bytes that were not set and read as 0, which makes exactly 8 bytes although 12 were asked for.
  EXPECT_EQ(block->readUint(12), 0x0102090807000000u);  // at most 8 bytes
  char text[5];
  target.poke(3, 0x8010 + 7, 0x41424300, 4);
  block->setOffset(7);
  block->readString(4, text);
  EXPECT_STREQ(text, "ABC");
  // Unlike the integer reads, readString leaves the cursor in place.
  EXPECT_EQ(block->offset(), 7);
  // Writing through a lazy block needs no flush and the flush writes nothing.
  int writes = target.writes;
  // The flush still rewinds the cursor, as it does for a copied block.
  target.flushMemoryBlock(&big);
  EXPECT_EQ(target.writes, writes);
  EXPECT_EQ(block->offset(), 0);
  target.popMemoryBlock();
}

TEST(MemoryBlockTest, ReadStringTerminatesWithinTheCount)
{
  FakeTarget target;
  // The count includes the terminator: of 'a' to 'd' with a count of 4, the last byte gives way to
  // the 0 and "abc" remains. An earlier 0 in the memory ends the string sooner.
  struct Case {
    const char bytes[4];
    const char *expected;
  } cases[] = {{{'a', 'b', 'c', 'd'}, "abc"}, {{'a', 0, 'c', 'd'}, "a"}, {{0, 'b', 'c', 'd'}, ""}};
  for (const Case &c : cases) {
    for (int i = 0; i < 4; ++i)
      target.memory[0][0x10 + uint32_t(i)] = static_cast<unsigned char>(c.bytes[i]);
    Variable v(DebugMarkerType::Space0, 0x10, 0, 4);
    for (bool lazy : {false, true}) {
      target.pushMemoryBlock(&v, lazy);
      char out[8];
      // The fill makes untouched bytes visible, so a write past the count or for a count of 0
      // would show up.
      std::memset(out, 'x', sizeof out);
      target.currentBlock()->readString(4, out);
      EXPECT_STREQ(out, c.expected);
      EXPECT_EQ(out[4], 'x');  // nothing beyond the count
      EXPECT_EQ(target.currentBlock()->offset(), 0);
      // A count of 0 copies nothing and writes no terminator.
      target.currentBlock()->readString(0, out + 6);
      EXPECT_EQ(out[6], 'x');
      target.popMemoryBlock();
    }
  }
  // A string beyond the copy stays cleared.
  Variable small(DebugMarkerType::Space0, 0x10, 0, 2);
  // Here the count of 4 exceeds the 2 bytes of the copy. The buffer must still come back as an
  // empty string and not with its old contents.
  target.pushMemoryBlock(&small, false);
  char out[4] = {'x', 'x', 'x', 'x'};
  target.currentBlock()->readString(4, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 0);
  target.popMemoryBlock();
}

TEST(MemoryBlockTest, BitFieldsOfEveryWidth)
{
  // The bit offset counts from the most significant bit of a unit of n bytes, so a field is
  // shifted by 8 * n - bitOffset - bitSize. For n = 2, offset 12 and 4 bits the shift is 16 - 12 -
  // 4 = 0, and writing 5 turns 0xFFF0 into 0xFFF5. Bits outside the field must survive, and the
  // 64-bit row covers a mask of full width.
  struct Case {
    int n, bitOffset, bitSize;
    uint64_t unit, written, expectedUnit, readBack;
  } cases[] = {
    // n = 4, bit offset 3, 5 bits: bits 24 to 28; 0x3F is cut to 0x1F.
    {4, 3, 5, 0x00000000, 0x3F, 0x1F000000, 0x1F},
    {4, 3, 5, 0xFFFFFFFF, 0x00, 0xE0FFFFFF, 0x00},
    {1, 0, 8, 0x00, 0x1AB, 0xAB, 0xAB},
    {2, 12, 4, 0xFFF0, 0x5, 0xFFF5, 0x5},
    {8, 0, 33, 0x0, 0x3FFFFFFFFULL, 0xFFFFFFFF80000000ULL, 0x1FFFFFFFFULL},
    {8, 16, 40, 0xFFFFFFFFFFFFFFFFULL, 0x12345678ABULL, 0xFFFF12345678ABFFULL, 0x12345678ABULL},
    {8, 1, 63, 0x8000000000000000ULL, 0x0, 0x8000000000000000ULL, 0x0},
    {8, 1, 63, 0x0, ~0ULL, 0x7FFFFFFFFFFFFFFFULL, 0x7FFFFFFFFFFFFFFFULL},
    {8, 0, 64, 0x0, 0x0123456789ABCDEFULL, 0x0123456789ABCDEFULL, 0x0123456789ABCDEFULL},
    {8, 33, 31, 0x0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (bool bigEndian : {false, true}) {
    for (bool lazy : {false, true}) {
      for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " offset " << c.bitOffset << " size " << c.bitSize
                                        << (bigEndian ? " big" : " little") << (lazy ? " lazy" : " copied"));
        FakeTarget target(bigEndian);
        // The unit sits 2 bytes into the variable.
        target.poke(0, 0x102, c.unit, c.n);
        Variable v(DebugMarkerType::Space0, 0x100, 0, uint32_t(c.n + 2));
        target.pushMemoryBlock(&v, lazy);
        MemoryBlockInterface *block = target.currentBlock();
        // The second argument is the byte offset of the unit in the block. It is given explicitly,
        // so the cursor is neither used nor moved.
        block->writeBitField(c.written, 2, c.n, c.bitOffset, c.bitSize);
        EXPECT_EQ(block->readBitField(2, c.n, c.bitOffset, c.bitSize), c.readBack);
        EXPECT_EQ(block->offset(), 0);
        // A copied block has changed only its own bytes so far; without the flush the target would
        // still hold the old unit.
        if (!lazy)
          target.flushMemoryBlock(&v);
        EXPECT_EQ(target.peek(0, 0x102, c.n), c.expectedUnit);
        // The two bytes before the unit must not be touched by the merge.
        EXPECT_EQ(target.peek(0, 0x100, 2), 0u);
        target.popMemoryBlock();
      }
    }
  }
}

TEST(MemoryBlockTest, BitFieldsOutsideTheUnitAreIgnored)
{
  MemoryBlock block(4, false);
  // With every bit set, a wrongly accepted write of zeros below would change the final read.
  block.writeUint(0xFFFFFFFF, 4);
  block.rewind();
  EXPECT_EQ(block.readBitField(0, 4, 30, 5), 0u);  // does not fit in 32 bits
  EXPECT_EQ(block.readBitField(2, 4, 0, 4), 0u);   // unit beyond the copy
  EXPECT_EQ(block.readBitField(0, 9, 0, 4), 0u);   // no such unit size
  EXPECT_EQ(block.readBitField(0, 4, 0, 0), 0u);
  // The unit would span bytes 2 to 5 of a 4-byte block. The next call has a negative bit offset,
  // and both must leave the block as it was.
  block.writeBitField(0, 2, 4, 0, 4);
  block.writeBitField(0, 0, 4, -1, 4);
  EXPECT_EQ(block.readUint(4), 0xFFFFFFFFu);
  // A negative cursor can be set, but a read there gives 0 and does not move it.
  block.setOffset(-2);
  EXPECT_EQ(block.readUint(2), 0u);
  EXPECT_EQ(block.offset(), -2);
}

TEST(MemoryBlockTest, RegistersAndConstants)
{
  FakeTarget target;
  target.setRegisterValue(3, 0xAABBCCDD);
  Variable reg(DebugMarkerType::Register, 3, 2, 2);
  target.pushMemoryBlock(&reg, false);
  MemoryBlockInterface *block = target.currentBlock();
  EXPECT_EQ(block->offset(), 2);  // four register bytes read, cursor at the offset
  // The block spans offset plus size, 2 + 2 = 4 bytes, so that the part of the register before the
  // variable is kept for the write back.
  EXPECT_EQ(static_cast<MemoryBlock *>(block)->size(), 4);
  // In little-endian order the register's bytes are DD CC BB AA, so offset 2 holds its upper half.
  EXPECT_EQ(block->readUint(2), 0xAABBu);
  block->setOffset(2);
  block->writeUint(0x1234, 2);
  target.flushMemoryBlock(&reg);
  // Only the upper half changes; CCDD comes from the bytes fetched at the push.
  EXPECT_EQ(target.registerValue(3), 0x1234CCDDu);
  EXPECT_EQ(target.registerWrites, 1);
  target.popMemoryBlock();

  Variable huge(DebugMarkerType::Register, 3, 0, 0x7FFFFFFF);
  // A register variable of this size is refused with an exception, and no block may stay on the
  // stack.
  EXPECT_THROW(target.pushMemoryBlock(&huge, false), ParserException);
  EXPECT_EQ(target.memoryBlockCount(), 0);

  for (bool bigEndian : {false, true}) {
    FakeTarget t(bigEndian);
    Variable constant(DebugMarkerType::Constant, 0x0102030405060708ULL, 0, 4);
    t.pushMemoryBlock(&constant, false);
    // The low four bytes of the value, in either byte order.
    EXPECT_EQ(t.currentBlock()->readUint(4), 0x05060708u);
    try {
      // A constant has no place to write to, so the flush must throw; reaching the next line is a
      // failure.
      t.flushMemoryBlock(&constant);
      ADD_FAILURE();
    } catch (const ParserException &e) {
      EXPECT_EQ(e.message(), QStringLiteral("can't update a constant"));
    }
    t.popMemoryBlock();
  }
  // A kind that the push does not handle adds no block and throws nothing.
  Variable unknown(6, 0, 0, 4);
  target.pushMemoryBlock(&unknown, false);
  EXPECT_EQ(target.memoryBlockCount(), 0);
}

TEST(MemoryBlockTest, FlushWritesTheCopyBackInOneWrite)
{
  FakeTarget target;
  Variable v(DebugMarkerType::Space2, 0x300, 8, 8);
  target.pushMemoryBlock(&v, false);
  target.currentBlock()->writeUint(0x1122334455667788ULL, 8);
  // The variable lies at 0x300 + 8 = 0x308. Until the flush the new value exists only in the copy.
  EXPECT_EQ(target.peek(2, 0x308, 8), 0u);  // not yet written
  target.flushMemoryBlock(&v);
  EXPECT_EQ(target.writes, 1);
  EXPECT_EQ(target.peek(2, 0x308, 8), 0x1122334455667788ULL);
  EXPECT_EQ(target.currentBlock()->offset(), 0);
  target.popMemoryBlock();
}

TEST(MemoryBlockTest, FloatsThroughTheCurrentBlock)
{
  for (bool bigEndian : {false, true}) {
    FakeTarget target(bigEndian);
    // Without a current block a read gives 0.0 and a write is dropped, so neither needs a check by
    // the caller.
    EXPECT_EQ(target.readFloat(8), 0.0);  // no block: nothing
    target.writeFloat(8, 1.0);
    Variable v(DebugMarkerType::Space0, 0x500, 0, 12);
    target.pushMemoryBlock(&v, false);
    target.writeFloat(4, 1.5);
    target.writeFloat(8, -2.25);
    target.flushMemoryBlock(&v);
    // These are the IEEE 754 patterns of 1.5 and -2.25. The 4-byte and the 8-byte value lie one
    // after the other, because each write moves the cursor by its own size.
    EXPECT_EQ(target.peek(0, 0x500, 4), 0x3FC00000u);
    EXPECT_EQ(target.peek(0, 0x504, 8), 0xC002000000000000ULL);
    target.currentBlock()->rewind();
    EXPECT_EQ(target.readFloat(4), 1.5);
    EXPECT_EQ(target.readFloat(8), -2.25);
    target.popMemoryBlock();
  }
}

TEST(MemoryBlockTest, NestedBlocksStackAndTheParserFreesTheRest)
{
  FakeTarget target;
  target.poke(0, 0x10, 0x11, 1);
  target.poke(0, 0x20, 0x22, 1);
  Variable outer(DebugMarkerType::Space0, 0x10, 0, 1), inner(DebugMarkerType::Space0, 0x20, 0, 1);
  target.pushMemoryBlock(&outer, false);
  target.pushMemoryBlock(&inner, false);
  EXPECT_EQ(target.memoryBlockCount(), 2);
  EXPECT_EQ(target.currentBlock()->readUint(1), 0x22u);
  target.popMemoryBlock();
  // The pop uncovers the outer block, whose cursor was not moved by the reads of the inner one.
  EXPECT_EQ(target.currentBlock()->readUint(1), 0x11u);
  target.pushMemoryBlock(&inner, true);
  // The parser's destructor frees both blocks (checked by the leak sanitizer).
}

}  // namespace
