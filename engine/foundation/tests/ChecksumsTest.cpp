/*
 * Checks the CRC and MD5 code against fixed values and against the bzip2 and md5sum programs, run
 * on the same generated bytes. The tests need both tools and fail if one cannot be found. The last
 * test covers the exception types: what a rethrow keeps and which handler catches what.
 */
#include "Checksums.h"
#include "Encodings.h"
#include "HException.h"
#include "MD5Sum.h"
#include "ReferenceTool.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Bytes whose pattern does not repeat within a 64-byte block.
std::string patternBytes(size_t n)
{
  std::string s(n, 0);
  // The fixed start value gives the same bytes on each run, so a failing length can be repeated.
  uint32_t x = 0x12345678u;
  for (size_t i = 0; i < n; ++i)
  {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat quickly: the lowest
    // byte has a period of at most 256.
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

} // namespace

TEST(Crc32, KnownValues)
{
  EXPECT_EQ(crc32("", 0), 0u);
  // This is the check value of the bzip2 form of CRC-32; the zlib form gives 0xCBF43926 for the
  // same digits.
  EXPECT_EQ(crc32("123456789", 9), 0xFC891918u);
  EXPECT_EQ(crc32("a", 1), 0x19939B6Bu);
}

// bzip2 stores the CRC of each block, big-endian, after the block magic; a
// small input makes one block whose CRC is ours.
TEST(Crc32, AgreesWithBzip2BlockCrc)
{
  std::string bzip2 = ReferenceTool::requireTool("bzip2");
  ASSERT_FALSE(bzip2.empty());
  for (size_t n : {1u, 9u, 55u, 56u, 64u, 1000u})
  {
    std::string input = n == 9 ? std::string("123456789") : patternBytes(n);
    std::string packed = ReferenceTool::runTool({bzip2, "-c"}, input);
    // Four bytes of stream header, six of block magic and four of CRC make 14, which puts the CRC
    // at offset 10.
    ASSERT_GE(packed.size(), 14u);
    ASSERT_EQ(packed.substr(4, 6), std::string("\x31\x41\x59\x26\x53\x59"));
    EXPECT_EQ(readUint32(packed.data(), 10, true), crc32(input.data(), input.size())) << "length " << n;
  }
}

TEST(MD5Sum, AgreesWithMd5sum)
{
  std::string md5sum = ReferenceTool::requireTool("md5sum");
  ASSERT_FALSE(md5sum.empty());
  // MD5 padding needs at least 9 bytes, so 55 is the longest input that ends within one 64-byte
  // block and 56 needs a second. 119 and 120 repeat that edge one block later.
  for (size_t n : {0u, 1u, 3u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 70000u})
  {
    SCOPED_TRACE(testing::Message() << "length " << n);
    std::string input = patternBytes(n);
    std::string reference = ReferenceTool::runTool({md5sum}, input).substr(0, 32);

    MD5Sum whole(input.data(), input.size());
    EXPECT_EQ(std::string(whole.hexDigest()), reference);

    // The same bytes in uneven pieces.
    MD5Sum pieces;
    size_t at = 0, step = 1;
    while (at < n)
    {
      size_t take = std::min(step, n - at);
      pieces.update(input.data() + at, take);
      at += take;
      // Pieces of 1, 4, 13, 40 and 121 bytes end inside blocks and run across their borders.
      // Length 0 makes no update call at all.
      step = step * 3 + 1;
    }
    EXPECT_EQ(std::string(pieces.hexDigest()), reference);
  }
}

TEST(MD5Sum, KnownDigestsAndRepeatedRead)
{
  MD5Sum empty;
  EXPECT_STREQ(empty.hexDigest(), "d41d8cd98f00b204e9800998ecf8427e");
  MD5Sum abc("abc", 3);
  const char *first = abc.hexDigest();
  EXPECT_STREQ(first, "900150983cd24fb0d6963f7d28e17f72");
  abc.update("more", 4); // ignored once the digest is final
  EXPECT_EQ(abc.hexDigest(), first);
  EXPECT_STREQ(abc.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Sum, FileDigestAgreesWithMd5sum)
{
  std::string md5sum = ReferenceTool::requireTool("md5sum");
  ASSERT_FALSE(md5sum.empty());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string path = dir.filePath("data.bin").toStdString();
  std::string input = patternBytes(200000);
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(input.data(), 1, input.size(), f);
  // Closing writes out the buffered bytes before the file is read back.
  std::fclose(f);

  char digest[33];
  ASSERT_TRUE(MD5Sum::fileHexDigest(path.c_str(), digest));
  EXPECT_EQ(std::string(digest), ReferenceTool::runTool({md5sum, path}).substr(0, 32));
  EXPECT_FALSE(MD5Sum::fileHexDigest((path + ".missing").c_str(), digest));
}

TEST(HException, KeepsMessageThroughRethrow)
{
  try
  {
    try
    {
      throw HException("memory read failed");
    }
    catch (HException &e)
    {
      throw;
    }
  }
  catch (const HException &e)
  {
    EXPECT_STREQ(e.text(), "memory read failed");
  }
  EXPECT_STREQ(HException("").text(), "");
  // The inner handler swallows an HException, so the expectation holds only while
  // TolmCancelException is not derived from it.
  EXPECT_THROW(
      {
        try
        {
          throw TolmCancelException();
        }
        catch (const HException &)
        {
        }
      },
      TolmCancelException);
}
