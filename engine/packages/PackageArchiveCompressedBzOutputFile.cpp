#include "PackageArchiveCompressedBzOutputFile.h"

#include "HException.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace
{
const uint64_t blockMagic = 0x314159265359ull;
const uint64_t endMagic = 0x177245385090ull;
const size_t outputChunk = 65536;

// The size a run of equal bytes takes after bzip2's first run-length step:
// runs of four or more become four bytes and a count.
inline long codedRun(int length)
{
  return length < 4 ? length : 5;
}

// Compresses one block as a complete stream of its own.
std::vector<unsigned char> compressBlock(const std::vector<unsigned char> &input, int level)
{
  unsigned int size = unsigned(input.size() + input.size() / 100 + 600);
  std::vector<unsigned char> stream(size);
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char *>(stream.data()), &size,
                               reinterpret_cast<char *>(const_cast<unsigned char *>(input.data())),
                               unsigned(input.size()), level, 0, 30) != BZ_OK)
    throw HException("error compressing stream");
  stream.resize(size);
  return stream;
}

uint64_t bitsAt(const std::vector<unsigned char> &bytes, uint64_t position, int count)
{
  uint64_t value = 0;
  for (int i = 0; i < count; ++i, ++position)
    value = value << 1 | ((bytes[size_t(position >> 3)] >> (7 - (position & 7))) & 1u);
  return value;
}
} // namespace

PackageArchiveCompressedBzOutputFile::PackageArchiveCompressedBzOutputFile(FILE *file, int level, int threads)
  : PackageArchiveCompressedOutputFile(file, level), threads_(threads)
{
  if (threads_ <= 0)
    threads_ = int(std::min<unsigned>(std::max(std::thread::hardware_concurrency(), 1u), maximumThreads));
  initCompression();
  started_ = true;
}

PackageArchiveCompressedBzOutputFile::~PackageArchiveCompressedBzOutputFile()
{
  closeQuietly();
}

void PackageArchiveCompressedBzOutputFile::initCompression()
{
  if (level_ < 1 || level_ > 9)
    throw HException("cannot initialise deflate");
  // The library ends a block once its coded size reaches 100 000 * level
  // - 19 with input left: staying below that keeps every piece one block.
  blockLimit_ = 100000L * level_ - 19 - 1;
  block_.reserve(size_t(blockLimit_));
  output_.reserve(outputChunk * 2);
  const unsigned char header[4] = {'B', 'Z', 'h', (unsigned char)('0' + level_)};
  output_.insert(output_.end(), header, header + 4);
}

long PackageArchiveCompressedBzOutputFile::writeCompressed(const void *buffer, long length)
{
  if (length <= 0)
    return length;
  const unsigned char *in = static_cast<const unsigned char *>(buffer);
  long start = 0;
  long coded = codedSize_;
  int runByte = runByte_;
  int runLength = runLength_;
  for (long i = 0; i < length; ++i)
  {
    const int byte = in[i];
    long grown;
    if (byte == runByte && runLength < 255)
      grown = coded - codedRun(runLength) + codedRun(runLength + 1);
    else
      grown = coded + 1;
    if (grown > blockLimit_)
    {
      block_.insert(block_.end(), in + start, in + i);
      start = i;
      submitBlock();
      coded = 0;
      runByte = -1;
      runLength = 0;
      grown = 1;
    }
    if (byte == runByte && runLength < 255)
      ++runLength;
    else
    {
      runByte = byte;
      runLength = 1;
    }
    coded = grown;
  }
  block_.insert(block_.end(), in + start, in + length);
  codedSize_ = coded;
  runByte_ = runByte;
  runLength_ = runLength;
  return length;
}

void PackageArchiveCompressedBzOutputFile::submitBlock()
{
  if (block_.empty())
    return;
  while (int(pending_.size()) >= threads_)
    collectBlock();
  Bytes input;
  input.swap(block_);
  block_.reserve(size_t(blockLimit_));
  codedSize_ = 0;
  runByte_ = -1;
  runLength_ = 0;
  const int level = level_;
  try
  {
    pending_.push_back(std::async(std::launch::async, [input = std::move(input), level]() {
      return compressBlock(input, level);
    }));
  }
  catch (const std::system_error &)
  {
    // No thread to be had: the block is compressed when collected.
    pending_.push_back(std::async(std::launch::deferred, [input = std::move(input), level]() {
      return compressBlock(input, level);
    }));
  }
}

void PackageArchiveCompressedBzOutputFile::collectBlock()
{
  const Bytes stream = pending_.front().get();
  pending_.pop_front();
  // "BZh" and the level, the block (its magic, its check value and its
  // data), then the end magic, the stream's check value and padding bits.
  // With one block the stream's check value is the block's.
  const uint64_t totalBits = uint64_t(stream.size()) * 8;
  if (stream.size() < 4 + 10 + 10 || memcmp(stream.data(), "BZh", 3) != 0 ||
      bitsAt(stream, 32, 48) != blockMagic)
    throw HException("error compressing stream");
  const uint32_t crc = uint32_t(bitsAt(stream, 80, 32));
  uint64_t end = 0;
  for (int padding = 0; padding < 8 && end == 0; ++padding)
  {
    const uint64_t at = totalBits - uint64_t(padding) - 80;
    if (bitsAt(stream, at, 48) == endMagic && bitsAt(stream, at + 48, 32) == crc &&
        bitsAt(stream, totalBits - uint64_t(padding), padding) == 0)
      end = at;
  }
  if (end <= 32)
    throw HException("error compressing stream");
  putBitString(stream.data() + 4, end - 32);
  combinedCrc_ = ((combinedCrc_ << 1) | (combinedCrc_ >> 31)) ^ crc;
  writeOutput(false);
}

void PackageArchiveCompressedBzOutputFile::putBits(uint32_t value, int count)
{
  for (int i = count - 1; i >= 0; --i)
  {
    bitBuffer_ = (bitBuffer_ << 1) | ((value >> i) & 1u);
    if (++bitCount_ == 8)
    {
      output_.push_back((unsigned char)bitBuffer_);
      bitBuffer_ = 0;
      bitCount_ = 0;
    }
  }
}

void PackageArchiveCompressedBzOutputFile::putBitString(const unsigned char *bytes, uint64_t bitCount)
{
  const size_t whole = size_t(bitCount / 8);
  if (bitCount_ == 0)
    output_.insert(output_.end(), bytes, bytes + whole);
  else
  {
    // Each output byte takes the pending bits and the top of the next byte.
    const int shift = bitCount_;
    uint32_t pending = bitBuffer_;
    const size_t first = output_.size();
    output_.resize(first + whole);
    unsigned char *out = output_.data() + first;
    for (size_t i = 0; i < whole; ++i)
    {
      const uint32_t byte = bytes[i];
      out[i] = (unsigned char)((pending << (8 - shift)) | (byte >> shift));
      pending = byte & ((1u << shift) - 1);
    }
    bitBuffer_ = pending;
  }
  const int rest = int(bitCount % 8);
  if (rest > 0)
    putBits(uint32_t(bytes[whole] >> (8 - rest)), rest);
}

void PackageArchiveCompressedBzOutputFile::writeOutput(bool everything)
{
  if (!everything && output_.size() < outputChunk)
    return;
  if (!output_.empty() && fwrite(output_.data(), 1, output_.size(), file_) != output_.size())
    throw HException("error writing to compressed stream");
  output_.clear();
}

void PackageArchiveCompressedBzOutputFile::finishCompression()
{
  submitBlock();
  while (!pending_.empty())
    collectBlock();
  putBits(uint32_t(endMagic >> 24), 24);
  putBits(uint32_t(endMagic & 0xFFFFFF), 24);
  putBits(combinedCrc_, 32);
  if (bitCount_ > 0)
    putBits(0, 8 - bitCount_);
  writeOutput(true);
}

void PackageArchiveCompressedBzOutputFile::abandonCompression()
{
  // Waits for the threads still compressing (a future of a thread waits
  // when destroyed); their results are dropped.
  pending_.clear();
}
