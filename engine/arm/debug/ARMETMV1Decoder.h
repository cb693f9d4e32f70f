#pragma once

#include "ARMETMDecoder.h"

#include <cstddef>
#include <cstdint>

// The decoder of the ETM architecture version 1 trace of ARM7 and ARM9
// cores: a pipeline status per trace cycle and packets of branch addresses
// and data on a 4, 8 or 16-bit trace packet bus.
class ARMETMV1Decoder : public ARMETMDecoder
{
public:
  // One trace cycle as the trace buffer holds it.
  struct CycleItem
  {
    uint8_t status;      // pipeline status 0-7
    uint8_t syncFlag;    // a branch address starts on the bus in this cycle
    uint16_t packetBus;  // trace packet bus, little-endian
  };
  enum PortMode { FourBit = 0, EightBit = 1, SixteenBit = 2 };

  // Item indexes that are multiples of 1024, as decoding reaches them.
  virtual void progress(size_t index) { (void)index; }

  void decode(int portMode, const CycleItem *items, size_t count);

private:
  // The packet byte number `n` of a packet starting at item `start`; false
  // past the items.  `itemsUsed` is how many items the bytes so far took.
  bool packetByte(int portMode, const CycleItem *items, size_t count, size_t start, int n, uint8_t &byte) const;
  bool packetAddress(int portMode, const CycleItem *items, size_t count, size_t start, int &n, uint32_t &address) const;
  void advance(bool thumbTwoHalves, uint32_t &address, const CycleItem *items, size_t count, size_t &i);
};
