#pragma once

#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "TraceRecord.h"

#include <cstring>

// A decoded record in the eight words a target interface hands the
// debugger: kind, address, size, value, the timestamp's low and high words,
// the trace source.
inline SimulatorTraceRecord simulatorTraceRecord(const TraceRecord &r)
{
  SimulatorTraceRecord s;
  std::memset(&s, 0, sizeof s);
  s.word[0] = uint32_t(r.kind);
  s.word[1] = r.address;
  s.word[2] = uint32_t(r.size);
  s.word[3] = r.value;
  s.word[4] = uint32_t(r.timestamp);
  s.word[5] = uint32_t(r.timestamp >> 32);
  s.word[6] = uint32_t(r.source);
  return s;
}
