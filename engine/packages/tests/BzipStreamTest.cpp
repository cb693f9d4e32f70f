#include "PackageArchiveCompressedBzOutputFile.h"
#include "PackagesTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <bzlib.h>

#include <random>

using namespace PackagesTest;

namespace
{
// Inputs that put the block cut in different places: bzip2's first
// run-length step makes runs of four 25% longer and runs of 255 fifty
// times shorter, so a block holds from 80% of its size to several times it.
QByteArray input(const char *kind, int size)
{
  std::mt19937 generator(size);
  QByteArray bytes;
  bytes.reserve(size + 300);
  const std::string kindName(kind);
  while (bytes.size() < size)
  {
    if (kindName == "random")
      bytes += char(generator());
    else if (kindName == "runs of four")
      bytes += QByteArray(4, char('a' + generator() % 26));
    else if (kindName == "long runs")
      bytes += QByteArray(250 + int(generator() % 12), char(generator() % 3));
    else if (kindName == "zeros")
      bytes += QByteArray(4096, '\0');
    else
    {
      static const char *const words[] = {"int ", "return ", "x;\n", "for (i = 0; i < n; i++)\n", "  ", "0x40021000"};
      bytes += words[generator() % 6];
    }
  }
  bytes.truncate(size);
  return bytes;
}

// Compresses with the stream, written in pieces of the given size.
QByteArray compress(const QString &path, const QByteArray &data, int level, int threads, int piece)
{
  FILE *file = fopen(QFile::encodeName(path).constData(), "wb");
  EXPECT_NE(file, nullptr);
  PackageArchiveCompressedBzOutputFile out(file, level, threads);
  for (int at = 0; at < data.size(); at += piece)
  {
    const int count = std::min(piece, int(data.size()) - at);
    EXPECT_EQ(out.write(data.constData() + at, count), count);
  }
  out.close();
  return readAll(path);
}

// Decompresses with the library: exactly one stream, nothing after it.
bool decompressOneStream(const QByteArray &stream, QByteArray &result)
{
  bz_stream z = {};
  if (BZ2_bzDecompressInit(&z, 0, 0) != BZ_OK)
    return false;
  z.next_in = const_cast<char *>(stream.constData());
  z.avail_in = unsigned(stream.size());
  char buffer[65536];
  int status = BZ_OK;
  while (status == BZ_OK)
  {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = BZ2_bzDecompress(&z);
    result.append(buffer, int(sizeof buffer - z.avail_out));
  }
  const bool whole = status == BZ_STREAM_END && z.avail_in == 0;
  BZ2_bzDecompressEnd(&z);
  return whole;
}
} // namespace

TEST(BzipStream, BlocksCompressedApartMakeOneOrdinaryStream)
{
  QTemporaryDir dir;
  const QString file = dir.path() + "/s.bz2";
  for (const char *kind : {"text", "random", "runs of four", "long runs", "zeros"})
    for (int level : {1, 9})
    {
      SCOPED_TRACE(std::string(kind) + " level " + std::to_string(level));
      const QByteArray data = input(kind, level == 1 ? 2500000 : 3000000);
      const QByteArray stream = compress(file, data, level, 4, 16384);
      ASSERT_TRUE(stream.startsWith(QByteArray("BZh") + char('0' + level)));
      QByteArray back;
      EXPECT_TRUE(decompressOneStream(stream, back));
      EXPECT_TRUE(back == data);
      // The bzip2 program checks every block and the combined value.
      QProcess bzip2;
      bzip2.start("bzip2", {"-t", file});
      ASSERT_TRUE(bzip2.waitForFinished(60000));
      EXPECT_EQ(bzip2.exitCode(), 0) << bzip2.readAllStandardError().constData();
      // The same bytes whatever the threads and the pieces written.
      EXPECT_TRUE(compress(file, data, level, 1, 7) == stream);
      EXPECT_TRUE(compress(file, data, level, 3, 1000000) == stream);
      // Blocks as full as the library's own: the size is that of one run.
      unsigned int size = unsigned(data.size() + data.size() / 100 + 600);
      QByteArray whole(int(size), '\0');
      ASSERT_EQ(BZ2_bzBuffToBuffCompress(whole.data(), &size, const_cast<char *>(data.constData()),
                                         unsigned(data.size()), level, 0, 30),
                BZ_OK);
      EXPECT_LE(double(stream.size()), size * 1.002 + 64);
    }
}

TEST(BzipStream, EmptyTinyAndRefused)
{
  QTemporaryDir dir;
  const QString file = dir.path() + "/s.bz2";
  for (const QByteArray &data : {QByteArray(), QByteArray("x"), QByteArray(300, 'y')})
  {
    const QByteArray stream = compress(file, data, 9, 2, 16384);
    QByteArray back;
    EXPECT_TRUE(decompressOneStream(stream, back));
    EXPECT_EQ(back, data);
    // The library's own stream of the same bytes is the same stream.
    unsigned int size = 1000;
    QByteArray whole(int(size), '\0');
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(whole.data(), &size, const_cast<char *>(data.constData()),
                                       unsigned(data.size()), 9, 0, 30),
              BZ_OK);
    EXPECT_EQ(stream, whole.left(int(size)));
  }
  // Block sizes are 1 to 9: level 0 is refused, the file closed.
  for (int level : {0, 10})
  {
    FILE *f = fopen(QFile::encodeName(file).constData(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(errorOf([&] { PackageArchiveCompressedBzOutputFile out(f, level); }), "cannot initialise deflate");
  }
  // An abandoned stream (deleted before close) waits for its threads.
  {
    FILE *f = fopen(QFile::encodeName(file).constData(), "wb");
    ASSERT_NE(f, nullptr);
    PackageArchiveCompressedBzOutputFile out(f, 1, 4);
    const QByteArray data = input("random", 1000000);
    out.write(data.constData(), long(data.size()));
  }
}
