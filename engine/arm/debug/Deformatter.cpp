/*
 * Hands out one source's bytes on demand, decoding a frame only when the bytes of the last one are
 * used up. The current source and a pending change of it live on from frame to frame, so frames
 * must be decoded in order. The capture is read in place and must outlive the object. Nothing is
 * decoded before the first full synchronisation, unless the wanted ID is 0, when the bytes pass
 * straight through.
 */
#include "Deformatter.h"

Deformatter::Deformatter(const uint8_t *data, size_t size, int wantedID) : data(data), size(size), wanted(wantedID)
{
}

Deformatter::~Deformatter() = default;

void Deformatter::otherSourceByte(int, uint8_t)
{
}

void Deformatter::progress(size_t)
{
}

void Deformatter::reportProgress()
{
  // Each multiple of 1024 once, as the position passes it.
  const size_t block = at / 1024;
  // size_t(-1) means nothing reported yet. It needs its own test because no block number is
  // greater, and position 0 would never be reported.
  if (reported == size_t(-1) || block > reported) {
    reported = block;
    progress(block * 1024);
  }
}

bool Deformatter::nextByte(uint8_t &byte)
{
  reportProgress();
  if (wanted == 0) {
    if (at >= size)
      return false;
    byte = data[at++];
    return true;
  }
  if (outputIndex >= 0 && outputIndex < outputLength) {
    byte = output[outputIndex++];
    if (outputIndex >= outputLength)
      outputIndex = -1;
    return true;
  }
  outputIndex = -1;
  // A frame may hold no byte of the wanted source, so frames are decoded until one does.
  while (nextFrame()) {
    if (outputLength > 0) {
      byte = output[0];
      outputIndex = outputLength > 1 ? 1 : -1;
      return true;
    }
  }
  return false;
}

bool Deformatter::nextFrame()
{
  // Find the start of a frame: past full synchronisations (and, before
  // the first, past anything), past half-word synchronisations.
  for (;;) {
    if (size - at > 4 && data[at] == 0xFF && data[at + 1] == 0xFF && data[at + 2] == 0xFF && data[at + 3] == 0x7F) {
      at += 4;
      ++synchronisations;
      continue;
    }
    if (synchronisations == 0) {
      if (at >= size)
        return false;
      ++at;
      continue;
    }
    if (size - at > 2 && data[at] == 0xFF && data[at + 1] == 0x7F) {
      at += 2;
      continue;
    }
    break;
  }
  // A tail shorter than a whole frame is left unread.
  if (at > size || size - at < 16)
    return false;
  const uint8_t *frame = data + at;
  const uint8_t auxiliary = frame[15];
  outputLength = 0;
  for (int k = 0; k < 15; ++k) {
    uint8_t b = frame[k];
    if (!(k & 1)) {
      if (b & 1) {
        if (b == 0xFF) {
          // Skipped with the byte after it.
          ++k;
          continue;
        }
        const int id = b >> 1;
        // A set auxiliary bit delays the change by one byte: 0x03 at byte 0 with auxiliary bit 0
        // set makes ID 1 current only after byte 1.
        if ((auxiliary >> (k / 2)) & 1) {
          pending = id;
        } else if (k == 14) {
          pending = id;
          break;
        } else {
          current = id;
        }
        continue;
      }
      // Bit 0 of an even byte marks an ID, so the data's own bit 0 travels in the auxiliary byte:
      // 0x40 at byte 4 with auxiliary bit 2 set is 0x41.
      b = uint8_t(b | ((auxiliary >> (k / 2)) & 1));
    }
    if (current == wanted)
      output[outputLength++] = b;
    else if (current != 0 && current != 0x7D)
      otherSourceByte(current, b);
    if (pending >= 0) {
      current = pending;
      pending = -1;
    }
  }
  at += 16;
  ++frames;
  return true;
}
