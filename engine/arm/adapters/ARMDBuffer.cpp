#include <algorithm>
#include <cstring>

#include "ARMDState.h"

ARMDBuffer::ARMDBuffer(size_t capacity)
{
  start = new uint8_t[capacity > 0 ? capacity : 1];
  end = start + capacity;
  position = start;
}

ARMDBuffer::~ARMDBuffer() { delete[] start; }

void ARMD_appendToBuffer(ARMDState *s, const uint8_t *bytes, size_t n)
{
  ARMDBuffer *b = s->buffer.get();
  if (!b)
    return;
  while (n > 0) {
    if (size_t(b->end - b->position) < n && !b->empty()) {
      s->operations.ARMD_flush(s);
      if (!b->empty())
        return; // the flush could not send: nothing more fits
    }
    const size_t piece = std::min(n, size_t(b->end - b->position));
    if (piece == 0)
      return;
    std::memcpy(b->position, bytes, piece);
    b->position += piece;
    bytes += piece;
    n -= piece;
  }
}
