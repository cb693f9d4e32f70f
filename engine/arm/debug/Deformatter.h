#pragma once

#include <cstddef>
#include <cstdint>

// Takes one trace source's bytes out of a capture in the 16-byte frames of
// the trace formatter (sources interleaved, each known by a 7-bit ID), or
// hands the capture through unchanged when the wanted ID is 0.  Bytes of
// other sources go to otherSourceByte.
class Deformatter
{
public:
  Deformatter(const uint8_t *data, size_t size, int wantedID);
  virtual ~Deformatter();

  // The next byte of the wanted source; false at the end of the capture.
  bool nextByte(uint8_t &byte);

  size_t position() const { return at; }
  int synchronisationCount() const { return synchronisations; }
  int frameCount() const { return frames; }
  int wantedID() const { return wanted; }

protected:
  // A byte of a source other than the wanted one (and other than the null
  // and trigger sources).
  virtual void otherSourceByte(int id, uint8_t byte);
  // Capture positions that are multiples of 1024, 0 included, as reading
  // reaches them.
  virtual void progress(size_t position);

private:
  bool nextFrame();
  void reportProgress();

  const uint8_t *data;
  size_t size;
  size_t at = 0;
  size_t reported = size_t(-1);
  int synchronisations = 0;
  int wanted;
  int current = 0;
  int pending = -1;
  uint8_t output[15];
  int outputLength = 0;
  int outputIndex = -1;
  int frames = 0;
};
