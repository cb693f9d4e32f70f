#pragma once

#include "ARMITMDecoder.h"
#include "Deformatter.h"

#include <vector>

class TraceHost;

// The ITM decoder of a formatted (or raw) capture: records into the
// host's trace list.
class ITMDecoder : public ARMITMDecoder, protected Deformatter
{
public:
  ITMDecoder(TraceHost &host, const uint8_t *capture, size_t size, int traceID);

  bool nextByte(uint8_t &byte) override;
  uint32_t comparatorAddress(int comparator) override;
  void packetRecord(uint32_t address, int size, uint32_t value, int kind) override;
  void timestamp(uint64_t value) override;

protected:
  void progress(size_t position) override;

  TraceHost &host;
  int traceID;
};

// The ITM decoder of serial wire output: port-0 characters are console
// text, every other packet a record; PC samples also count as executions.
class SWOITMDecoder : public ARMITMDecoder
{
public:
  SWOITMDecoder(TraceHost &host, const uint8_t *bytes, size_t size);

  bool nextByte(uint8_t &byte) override;
  uint32_t comparatorAddress(int comparator) override;
  void packetRecord(uint32_t address, int size, uint32_t value, int kind) override;
  void timestamp(uint64_t value) override;

private:
  TraceHost &host;
  const uint8_t *bytes;
  size_t size;
  size_t position = 0;
};

// The DWT comparator register of comparator n.
uint32_t dwtComparatorAddress(TraceHost &host, int comparator);
