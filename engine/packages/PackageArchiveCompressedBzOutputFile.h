#pragma once

#include "PackageArchiveCompressedOutputFile.h"

#include <cstdint>
#include <deque>
#include <future>
#include <vector>

// The bzip2 compressing stream; the level is the block size in units of
// 100 000 bytes (1 to 9).
//
// bzip2 compresses block by block, each block on its own, so the blocks are
// compressed on several threads: the input is cut where the library would
// end a block (the limit counts the bytes after its first run-length step),
// each piece becomes a one-block stream of its own, and the bits of those
// blocks are joined, in order, into one ordinary bzip2 stream with the
// combined check value.  At most a few blocks are in hand at once, so the
// memory is bounded by the block buffers, never by the size of the input.
class PackageArchiveCompressedBzOutputFile : public PackageArchiveCompressedOutputFile
{
public:
  // threads 0: as many as the machine has, at most maximumThreads.
  PackageArchiveCompressedBzOutputFile(FILE *file, int level, int threads = 0);
  ~PackageArchiveCompressedBzOutputFile() override;

  static constexpr int maximumThreads = 4;

protected:
  long writeCompressed(const void *buffer, long length) override;
  void initCompression() override;
  void finishCompression() override;
  void abandonCompression() override;

private:
  typedef std::vector<unsigned char> Bytes;

  // Hands the gathered block to a thread (after writing out the oldest one
  // when every thread is busy).
  void submitBlock();
  // Waits for the oldest block and appends its bits to the output.
  void collectBlock();
  void putBits(uint32_t value, int count);
  void putBitString(const unsigned char *bytes, uint64_t bitCount);
  void writeOutput(bool everything);

  int threads_;
  // The largest run-length-coded size a block may reach.
  long blockLimit_ = 0;
  Bytes block_;
  // The run-length coding of the block so far: the coded size of the
  // finished runs, and the run in progress.
  long codedSize_ = 0;
  int runByte_ = -1;
  int runLength_ = 0;
  std::deque<std::future<Bytes>> pending_;
  Bytes output_;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  uint32_t combinedCrc_ = 0;
};
