#pragma once

#include "ARMETMDecoder.h"

#include <cstdint>
#include <vector>

// The decoder of the ETM architecture version 3 packet protocol: A-sync,
// I-sync, P-headers, branch addresses with exceptions, data, timestamps
// and exception returns.  Cycle counts, context IDs and VMIDs are not
// decoded (their packets count as one byte).
class ARMETMV3Decoder : public ARMETMDecoder
{
public:
  virtual void timestamp(uint64_t value) = 0;
  virtual void exceptionRecord(uint32_t number, bool entered) = 0;
  // The next byte of the ETM stream; false at its end.
  virtual bool nextByte(uint8_t &byte) = 0;

  // One pass over the stream.  synchronised: the stream starts aligned
  // (no A-sync needed); alternativeEncoding: the ETM uses the alternative
  // branch address encoding.  The timestamp flags are taken for the
  // record; decoding does not depend on them.
  void decode(bool synchronised, bool alternativeEncoding, bool timestampSize = false, bool timestampEncoding = false);

private:
  bool branchAddress(uint8_t header, bool alternative, uint32_t &exception, bool &hasException);
  bool exceptionInformation(uint32_t &number);
  bool dataAddress(uint32_t &address);
  bool dataValue(int sizeCode, uint32_t &value);

  uint32_t current = 0;  // A: bit 0 Thumb state
  uint32_t branch = 0;   // B
  uint32_t dataAt = 0;   // D
  uint32_t lastInstruction = 0; // the instruction of the latest atom
  uint64_t lastTimestamp = 0;
  std::vector<uint32_t> openExceptions;
};
