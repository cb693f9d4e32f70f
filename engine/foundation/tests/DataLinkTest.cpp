#include "ExceptionText.h"
#include "HDataLink.h"
#include "HException.h"
#include "HFileInputByteStream.h"
#include "HTransport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

// A link that moves at most `limit` bytes per call, as a link that times out
// part way would.
class ShortLink : public HDataLink
{
public:
  explicit ShortLink(int limit) : limit(limit) {}
  int read(void *buffer, int count) override
  {
    // An empty request returns before the counter, so reads counts just the calls that asked for
    // data.
    if (count < 1)
      return 0;
    int n = count < limit ? count : limit;
    std::memset(buffer, 0x5A, static_cast<size_t>(n));
    ++reads;
    return n;
  }
  int write(const void *, int count) override
  {
    if (count < 1)
      return 0;
    ++writes;
    // The data is ignored; only the returned count matters to the callers.
    return count < limit ? count : limit;
  }
  int limit;
  int reads = 0;
  int writes = 0;
};

// Holds a reference to the caller's counter, which must therefore outlive the object.
class CountedInterface : public HIOInterface
{
public:
  explicit CountedInterface(int &alive) : alive(alive) { ++alive; }
  ~CountedInterface() override { --alive; }
  int read(void *, int) override { return 0; }
  int write(const void *, int) override { return 0; }
  int &alive;
};

// Forwards to inner without a null check, so an instance built on nullptr may be created and
// destroyed but not read or written.
class PassThrough : public HTransport
{
public:
  using HTransport::HTransport;
  int read(void *buffer, int count) override { return inner->read(buffer, count); }
  int write(const void *buffer, int count) override { return inner->write(buffer, count); }
};

} // namespace

TEST(DataLink, ExactCountsThrowOnShortfall)
{
  struct Case
  {
    int limit;
    int count;
    const char *readMessage;
    const char *writeMessage;
  };
  const char *readFailed = "hardware error: target JTAG adapter data link read timed out";
  // An error is due when min(limit, count) is below count: limit 3 with count 4 falls one byte
  // short. A count of 0 is met by moving nothing, so it doesn't throw.
  const Case cases[] = {
      {4, 4, nullptr, nullptr},
      {3, 4, readFailed, "write timed out"},
      {0, 1, readFailed, "write timed out"},
      {8, 0, nullptr, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " count " << c.count);
    ShortLink link(c.limit);
    unsigned char buffer[8] = {};
    if (c.readMessage)
    {
      EXPECT_EQ(exceptionText([&] { link.readAll(buffer, c.count); }), c.readMessage);
      // The free functions must fail with the same text as the member functions.
      EXPECT_EQ(exceptionText([&] { readExact(link, buffer, c.count); }), c.readMessage);
    }
    else
      EXPECT_EQ(link.readAll(buffer, c.count), c.count);
    if (c.writeMessage)
    {
      EXPECT_EQ(exceptionText([&] { link.writeAll(buffer, c.count); }), c.writeMessage);
      EXPECT_EQ(exceptionText([&] { writeExact(link, buffer, c.count); }), c.writeMessage);
    }
    else
      EXPECT_EQ(writeExact(link, buffer, c.count), c.count);
  }
}

TEST(DataLink, TimeoutsAndFlush)
{
  ShortLink link(1);
  EXPECT_EQ(link.getReadTimeout(), 1000);
  EXPECT_EQ(link.getWriteTimeout(), 1000);
  link.setTimeouts(10, 20);
  EXPECT_EQ(link.getReadTimeout(), 10);
  EXPECT_EQ(link.getWriteTimeout(), 20);
  link.setTimeout(250);
  EXPECT_EQ(link.getReadTimeout(), 250);
  EXPECT_EQ(link.getWriteTimeout(), 250);
  link.flush();
  link.purge();
  // Neither flush nor purge may move data through the link.
  EXPECT_EQ(link.reads + link.writes, 0);
}

TEST(DataLink, TransportOwnsInnerOnlyWhenAsked)
{
  int alive = 0;
  // The borrowing transport has to come first: the owning one deletes the object, and kept dangles
  // from then on.
  CountedInterface *kept = new CountedInterface(alive);
  {
    PassThrough transport(kept, false);
    EXPECT_EQ(transport.read(nullptr, 0), 0);
  }
  EXPECT_EQ(alive, 1);
  {
    PassThrough transport(kept, true);
  }
  EXPECT_EQ(alive, 0);
  PassThrough empty(nullptr, true); // nothing to delete
}

TEST(ByteStream, FileContents)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case
  {
    const char *name;
    std::string contents;
  };
  // The explicit length of 4 keeps the NUL inside "small.bin", and 5003 bytes go well past the
  // 1024 a fresh stream has room for.
  const Case cases[] = {
      {"empty.bin", std::string()},
      {"small.bin", std::string("a\0b\xff", 4)},
      {"big.bin", std::string(5000, 'x') + "end"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string path = dir.filePath(c.name).toStdString();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.contents.data(), 1, c.contents.size(), f);
    // Closing writes out what stdio still buffers; the stream opened next would otherwise find a
    // short file.
    std::fclose(f);

    HFileInputByteStream stream(path.c_str());
    EXPECT_EQ(stream.size(), static_cast<long>(c.contents.size()));
    EXPECT_EQ(stream.getPosition(), stream.data());
    // A loaded file fills its buffer exactly, with no spare room between end and limit.
    EXPECT_EQ(stream.getEnd(), stream.getLimit());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(stream.data()), c.contents.size()), c.contents);
    if (c.contents.empty())
    {
      EXPECT_EQ(stream.getPosition(), stream.getEnd());
    }
  }

  HByteStream fresh;
  EXPECT_EQ(fresh.getLimit() - fresh.data(), 1024);
  EXPECT_EQ(fresh.getEnd(), fresh.data());
}

TEST(ByteStream, UnreadableFilesThrow)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string missing = dir.filePath("missing.bin").toStdString();
  EXPECT_EQ(exceptionText([&] { HFileInputByteStream s(missing.c_str()); }), "can't open file " + missing);
  // A directory gets past the open and fails at the read, so it reaches the second message.
  std::string directory = dir.path().toStdString();
  EXPECT_EQ(exceptionText([&] { HFileInputByteStream s(directory.c_str()); }), "can't read file " + directory);
}
