// Every truncation and a few thousand random mutations of valid files must
// end in a clean error or in data, never in a crash, a hang or memory out of
// proportion to the file (run under AddressSanitizer).
#include "CodeBuffer.h"
#include "LoadFileFactory.h"
#include "LoadFileTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace lftest;

namespace {

// A valid file of each format, written through the writers so that it has
// several sections, address records and an end.
QByteArray validFile(const char *key, const Scratch &dir)
{
  QString path = dir.path(QString("valid.") + key);
  std::unique_ptr<CodeBuffer> w(createCodeBuffer(key, path));
  const struct
  {
    uint32_t address;
    int size;
  } runs[] = {{0x0800FFE0, 70}, {0x20000000, 20}, {0x10, 5}};
  int seed = 1;
  for (const auto &r : runs)
  {
    w->setAddress(r.address);
    for (char c : randomBytes(r.size, uint32_t(seed++)))
      w->putByte((unsigned char)c);
  }
  w->finish(0x0800FFE1);
  w.reset();
  return readAll(path);
}

const QRegularExpression &knownError()
{
  static const QRegularExpression re(
      "^(invalid ASCII encoded byte|invalid checksum|no leading 'S' character|incorrect data record count|"
      "invalid end of file in hex file|missing record mark in hex file|unexpected end of file|invalid address|"
      "invalid seperator|data beyond the end of the address space) : line [0-9]+$");
  return re;
}

// Reads contents as format; returns "" on success or the error text.
std::string readAs(const QString &path, const char *format, const QByteArray &contents, const Scratch &dir)
{
  dir.write("fuzz.input", contents);
  LoadFileFactory factory;
  std::unique_ptr<LoadFileInterface> file;
  std::string error = errorOf([&] { file.reset(factory.create(path, format)); });
  if (file)
  {
    // The data can never be larger than the text that holds it.
    EXPECT_LE(file->sections().totalSize(), uint64_t(contents.size()));
    for (const LoadFileSectionInterface *s : file->sections().list())
      EXPECT_LE(uint64_t(s->address()) + s->size(), 0x100000000ull);
    // One block of the sections stays within the bound or is refused.
    LoadFileInterface::setMaximumContiguousSpan(1 << 20);
    const std::string contiguous = errorOf([&] { file->makeContiguous(0xFF); });
    LoadFileInterface::setMaximumContiguousSpan(LoadFileInterface::defaultMaximumContiguousSpan);
    if (contiguous.empty())
      EXPECT_LE(file->sections().totalSize(), uint64_t(1 << 20));
    else
      EXPECT_EQ(contiguous.rfind("cannot make the load file contiguous: sections 0x", 0), 0u) << contiguous;
  }
  return error;
}

struct Format
{
  const char *key, *format;
};
const Format formats[] = {{"hex", "ihex"}, {"srec", "srec"}, {"txt", "tihex"}, {"lst", "hex"}};

} // namespace

TEST(LoadFileFuzz, EveryTruncation)
{
  Scratch dir;
  QString path = dir.path("fuzz.input");
  for (const Format &f : formats)
  {
    QByteArray valid = validFile(f.key, dir);
    ASSERT_EQ(readAs(path, f.format, valid, dir), "") << f.key;
    int failures = 0;
    for (int n = 0; n < valid.size(); ++n)
    {
      std::string error = readAs(path, f.format, valid.left(n), dir);
      if (!error.empty())
      {
        ++failures;
        EXPECT_TRUE(knownError().match(QString::fromStdString(error)).hasMatch()) << f.key << " at " << n << ": " << error;
      }
    }
    // The formats with an end record fail on every cut that loses any of
    // it but its final newline.
    if (f.key == std::string("hex") || f.key == std::string("txt"))
    {
      EXPECT_EQ(failures, valid.size() - 1) << f.key;
    }
  }
}

TEST(LoadFileFuzz, RandomMutations)
{
  Scratch dir;
  QString path = dir.path("fuzz.input");
  const char interesting[] = "0123456789ABCDEFabcdef:S@q \r\n\t-";
  for (const Format &f : formats)
  {
    QByteArray valid = validFile(f.key, dir);
    uint32_t x = 12345;
    auto next = [&]() {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    int errors = 0, successes = 0;
    for (int round = 0; round < 1500; ++round)
    {
      QByteArray m = valid;
      int edits = 1 + int(next() % 4);
      for (int e = 0; e < edits && !m.isEmpty(); ++e)
      {
        int at = int(next() % uint32_t(m.size()));
        switch (next() % 5)
        {
        case 0: m[at] = interesting[next() % (sizeof interesting - 1)]; break;
        case 1: m[at] = char(next()); break;
        case 2: m.remove(at, 1 + int(next() % 3)); break;
        case 3: m.insert(at, interesting[next() % (sizeof interesting - 1)]); break;
        case 4: m.insert(at, m.mid(int(next() % uint32_t(m.size())), 1 + int(next() % 40))); break;
        }
      }
      std::string error = readAs(path, f.format, m, dir);
      if (error.empty())
        ++successes;
      else
      {
        ++errors;
        EXPECT_TRUE(knownError().match(QString::fromStdString(error)).hasMatch()) << f.key << " round " << round << ": " << error;
      }
    }
    EXPECT_GT(errors, 0) << f.key;
  }
}
