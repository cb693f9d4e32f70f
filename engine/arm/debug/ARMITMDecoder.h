#pragma once

#include <cstdint>

// The decoder of the ITM and DWT packet protocol: software (stimulus)
// packets, exception trace, PC samples, data trace, local and global
// timestamps and overflow.
class ARMITMDecoder
{
public:
  virtual ~ARMITMDecoder();

  virtual bool nextByte(uint8_t &byte) = 0;
  // The address of DWT comparator n.
  virtual uint32_t comparatorAddress(int comparator) = 0;
  virtual void packetRecord(uint32_t address, int size, uint32_t value, int kind) = 0;
  virtual void timestamp(uint64_t value) = 0;

  // Packets until nextByte ends.
  void decode();
  // For an ITM that is not the Cortex-M one: software packets, overflow
  // and timestamps only.
  void decodeSoftwareOnly();

  uint64_t currentTimestamp() const { return timestampValue; }

private:
  bool payload(int bytes, uint32_t &value);
  bool addSevenBitGroups(int most);

  uint64_t timestampValue = 0;
};
