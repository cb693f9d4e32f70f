/*
 * Pins down three building blocks: a table that gives equal texts one shared atom, a pool that
 * hands out memory from larger blocks, and a bitmap of the blocks an address range touches. The
 * atom tests compare pointers, since two texts count as equal when they yield the same atom. The
 * pool tests follow one block through its used and total sizes, and put back the process-wide
 * default pool they replace. The bitmap tests check both the marks and the count of blocks marked
 * for the first time.
 */
#include "Atoms.h"
#include "BlockBitmap.h"
#include "BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

TEST(Atoms, SameTextSameAtom)
{
  struct Case
  {
    const char *a;
    const char *b;
    int mode;
    bool same;
    const char *stored; // text of the atom of a
  };
  const Case cases[] = {
      {"abc", "abc", AtomExact, true, "abc"},
      {"abc", "ABC", AtomUpperCase, true, "ABC"},
      {"abc", "ABC", AtomExact, false, "abc"},
      {"MixedCase", "mixedcase", AtomLowerCase, true, "mixedcase"},
      {"a\\b", "a/b", AtomLowerCase | AtomForwardSlashes, true, "a/b"},
      {"A\\B", "a/b", 0x11, true, "a/b"},
      {"x/y", "x\\y", 0x03 | AtomBackslashes, true, "x\\y"},
      {"x/Y", "x/y", 0x03, false, "x/Y"}, // case left alone
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " mode " << c.mode);
    const Atom *a = internZeroTerminated(c.a, c.mode);
    const Atom *b = internZeroTerminated(c.b, c.mode);
    // Pointer equality is compared with the expected answer both ways, so a wrong merge fails just
    // as a missed one does.
    EXPECT_EQ(a == b, c.same);
    EXPECT_STREQ(a->text, c.stored);
    EXPECT_EQ(a->length, static_cast<int32_t>(std::strlen(c.stored)));
  }
  // The caller's text is never changed by normalising.
  char text[] = "Keep\\Me";
  internZeroTerminated(text, 0x10);
  EXPECT_STREQ(text, "Keep\\Me");
}

TEST(Atoms, LengthsBinaryAndMany)
{
  // The source goes on with "cdef", so the string comparison passes only if the atom holds its own
  // terminating zero after two characters.
  const Atom *ab = internString("abcdef", 2, AtomExact);
  EXPECT_STREQ(ab->text, "ab");
  EXPECT_EQ(ab, internZeroTerminated("ab", AtomExact));
  // The two binary texts differ only after the zero byte. A comparison that stopped there would
  // give them one atom.
  const Atom *binary = internString("a\0b", 3, AtomExact);
  EXPECT_EQ(binary->length, 3);
  EXPECT_NE(binary, internString("a\0c", 3, AtomExact));
  EXPECT_EQ(internString("", 0, AtomExact), internZeroTerminated("", AtomExact));

  // Enough atoms to fill several arena chunks and share buckets; all stay
  // distinct and intact, and a long text gets a chunk of its own.
  std::vector<const Atom *> atoms;
  std::set<const Atom *> distinct;
  for (int i = 0; i < 5000; ++i)
  {
    std::string text = "symbol_" + std::to_string(i);
    atoms.push_back(internZeroTerminated(text.c_str(), AtomExact));
    distinct.insert(atoms.back());
  }
  std::string longText(20000, 'q');
  const Atom *longAtom = internZeroTerminated(longText.c_str(), AtomExact);
  EXPECT_EQ(std::string(longAtom->text), longText);
  EXPECT_EQ(distinct.size(), 5000u);
  // This pass runs after everything has been interned, the long text included, so it shows that
  // later atoms neither overwrite nor replace earlier ones.
  for (int i = 0; i < 5000; ++i)
  {
    std::string text = "symbol_" + std::to_string(i);
    ASSERT_STREQ(atoms[i]->text, text.c_str());
    ASSERT_EQ(atoms[i], internZeroTerminated(text.c_str(), AtomExact));
  }
}

TEST(Atoms, IntegersHexAndNames)
{
  struct Case
  {
    int32_t value;
    const char *text;
  };
  // INT32_MIN is the edge case: its positive counterpart does not fit in int32_t, so digits cannot
  // be made by simply negating the value.
  const Case cases[] = {{0, "0"}, {42, "42"}, {-7, "-7"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
  for (const Case &c : cases)
  {
    EXPECT_STREQ(internInteger(c.value)->text, c.text);
    EXPECT_EQ(internInteger(c.value), internZeroTerminated(c.text, AtomExact));
  }
  // Digit pairs become bytes with or without spaces between them: 41 42 43 gives "ABC".
  EXPECT_EQ(internHexBytes("41 42 43"), internZeroTerminated("ABC", AtomExact));
  EXPECT_EQ(internHexBytes("616263"), internZeroTerminated("abc", AtomExact));
  EXPECT_EQ(internHexBytes("")->length, 0);

  EXPECT_EQ(formatNameAndNumber({"r", 12}), "r(12)");
  EXPECT_EQ(formatNameAndNumber({"item", -1}), "item(-1)");
  EXPECT_EQ(debugTrace("%s %d", "x", 1), 0);
}

TEST(BlockPool, AllocationAndReuse)
{
  BlockPool pool;
  struct Case
  {
    size_t request;
    size_t taken;
  };
  // Requests are rounded up to a multiple of 8, so the used count runs 8, 16, 32, 32, 136. The
  // zero request takes nothing, and the request for 100 then starts at the same address.
  const Case cases[] = {{1, 8}, {8, 8}, {9, 16}, {0, 0}, {100, 104}};
  size_t used = 0;
  unsigned char *previous = nullptr;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.request);
    auto *p = static_cast<unsigned char *>(pool.allocate(c.request));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    if (previous)
    {
      // Neighbouring allocations touch, with no gap or header between them.
      EXPECT_EQ(p, previous);
    }
    used += c.taken;
    EXPECT_EQ(pool.bytesUsed(), used);
    EXPECT_EQ(pool.blockSize(), 8192u);
    previous = p + c.taken;
  }
  std::memset(pool.allocate(8000), 0x11, 8000); // does not fit: a new block

  auto *big = static_cast<unsigned char *>(pool.allocate(10000));
  // Both counters describe the current block alone: they read 10000 here, without the bytes taken
  // from earlier blocks.
  EXPECT_EQ(pool.blockSize(), 10000u) << "a large request gets a block of its own size";
  EXPECT_EQ(pool.bytesUsed(), 10000u);
  std::memset(big, 0x22, 10000);

  pool.releaseAll();
  EXPECT_EQ(pool.blockSize(), 0u);
  EXPECT_EQ(big[0], 0xFE) << "released storage is filled"; // the block stays on the free list

  // The next allocation takes a freed block that is large enough.
  auto *again = static_cast<unsigned char *>(pool.allocate(9000));
  // 9000 bytes exceed the usual 8192, so the freed block of 10000 is the one that fits. It keeps
  // its full size while its used count starts again from zero.
  EXPECT_EQ(again, big);
  EXPECT_EQ(pool.blockSize(), 10000u);
  EXPECT_EQ(pool.bytesUsed(), 9000u);
}

TEST(BlockPool, DefaultPool)
{
  BlockPool mine;
  BlockPool *previous = setDefaultPool(&mine);
  void *p = allocateFromDefaultPool(24);
  EXPECT_EQ(mine.bytesUsed(), 24u);
  EXPECT_NE(p, nullptr);
  // The setter returns the pool it replaces. Restoring the previous one here also keeps the
  // default from pointing at a local pool.
  EXPECT_EQ(setDefaultPool(previous), &mine);
  void *q = allocateFromDefaultPool(8); // made on first use when none is set
  EXPECT_NE(q, nullptr);
  EXPECT_EQ(mine.bytesUsed(), 24u);
}

TEST(BlockPool, DestroyedDefaultPoolIsNoLongerTheDefault)
{
  // Starting from no default makes the last check meaningful: the null found there must come from
  // the end of the temporary pool's life.
  BlockPool *previous = setDefaultPool(nullptr);
  {
    BlockPool temporary;
    setDefaultPool(&temporary);
    EXPECT_NE(allocateFromDefaultPool(16), nullptr);
  }
  EXPECT_EQ(setDefaultPool(previous), nullptr) << "the default must not point at a destroyed pool";
}

TEST(BlockPool, ImpossibleSizesAreRefused)
{
  BlockPool pool;
  // Rounding these sizes up must not wrap: SIZE_MAX - 6 plus 7 is 0, which would look like a tiny
  // request. The last size survives rounding to 8 with 64-bit pointers, but adding a pointer's
  // size then wraps.
  for (size_t n : {SIZE_MAX, SIZE_MAX - 6, SIZE_MAX - sizeof(void *)})
  {
    SCOPED_TRACE(n);
    EXPECT_THROW(pool.allocate(n), std::bad_alloc);
    EXPECT_EQ(pool.bytesUsed(), 0u);
  }
  // A refused request leaves the pool usable.
  EXPECT_NE(pool.allocate(16), nullptr);
  EXPECT_EQ(pool.bytesUsed(), 16u);
}

TEST(BlockBitmap, MarkRanges)
{
  struct Step
  {
    uint64_t address;
    uint64_t length;
    uint32_t newlyMarked;
  };
  struct Case
  {
    const char *name;
    std::vector<Step> steps;
    std::vector<bool> marks;
  };
  // The bitmap covers 0x1000 to 0x13FF in four blocks of 0x100. Two bytes at 0x10FF touch blocks 0
  // and 1, and marking them again counts 0. In the last case address plus length wraps to 0x124F,
  // yet blocks 2 and 3 must be marked.
  const std::vector<Case> cases = {
      {"straddle twice", {{0x10FF, 2, 2}, {0x10FF, 2, 0}}, {true, true, false, false}},
      {"zero length", {{0x1000, 0, 0}}, {false, false, false, false}},
      {"one byte", {{0x1200, 1, 1}}, {false, false, true, false}},
      {"last byte of block", {{0x11FF, 1, 1}}, {false, true, false, false}},
      {"whole range", {{0x1000, 0x400, 4}, {0x1000, 0x400, 0}}, {true, true, true, true}},
      {"before and after", {{0x0F00, 0x100, 0}, {0x1400, 0x100, 0}}, {false, false, false, false}},
      {"overlapping the start", {{0x0F00, 0x101, 1}}, {true, false, false, false}},
      {"overlapping the end", {{0x13FF, 0x1000, 1}}, {false, false, false, true}},
      {"to the top of memory", {{0x1250, UINT64_MAX, 2}}, {false, false, true, true}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    BlockBitmap bitmap(0x1000, 0x100, 4);
    for (const Step &s : c.steps)
      EXPECT_EQ(bitmap.markRange(s.address, s.length), s.newlyMarked);
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(bitmap.isMarked(i), c.marks[i]) << "block " << i;
    // An index one past the last block reads as unmarked.
    EXPECT_FALSE(bitmap.isMarked(4));
  }
  BlockBitmap wide(0, 16, 1000);
  // The last byte marked is 8 + 15968 - 1 = 15975, which lies in block 998, so blocks 0 to 998
  // make 999.
  EXPECT_EQ(wide.markRange(8, 16 * 998), 999u);
  EXPECT_TRUE(wide.isMarked(998));
  EXPECT_FALSE(wide.isMarked(999));
}
