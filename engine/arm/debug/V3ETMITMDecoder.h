#pragma once

#include "ARMITMDecoder.h"
#include "V3ETMDecoder.h"

#include <utility>
#include <vector>

// An ETM and an ITM in one formatted capture.  The ETM side decodes the
// capture, collecting the ITM's bytes as they pass with the number of ETM
// records made so far; the ITM side then decodes them, and its records go
// into the trace list among the ETM records at the places their bytes
// came.
class V3ETMITMDecoder : public V3ETMDecoder, public ARMITMDecoder
{
public:
  V3ETMITMDecoder(TraceHost &host, const uint8_t *capture, size_t size, int etmID, int itmID);

  // Both streams, merged into the host's trace list.
  void decodeBoth(bool synchronised, bool alternativeEncoding);

  // The ITM side.
  bool nextByte(uint8_t &byte) override;
  uint32_t comparatorAddress(int comparator) override;
  void packetRecord(uint32_t address, int size, uint32_t value, int kind) override;
  void timestamp(uint64_t value) override;

protected:
  void otherSourceByte(int id, uint8_t byte) override;

private:
  int itmID;
  bool etmSide = true;
  size_t etmStart = 0;
  std::vector<std::pair<uint8_t, size_t>> itmBytes; // byte, ETM records before it
  size_t itmIndex = 0;
  size_t lastBytePosition = 0;
  struct Placed
  {
    TraceRecord record;
    size_t position;
  };
  std::vector<Placed> itmRecords;
  size_t lastPCPosition = 0;
  bool havePC = false;
};
