#pragma once

#include <cstdint>
#include <vector>

// One record of decoded trace: an instruction, a data access, a software
// (instrumentation) packet, an exception event, sleep or overflow.
struct TraceRecord
{
  enum Kind
  {
    InstructionExecuted = 0, // also a PC sample
    InstructionNotExecuted = 1,
    DataWrite = 2,
    DataRead = 3,
    Instrumentation = 4,
    ExceptionEntered = 5,
    ExceptionExited = 6,
    ExceptionReturned = 7,
    Sleeping = 8,
    Overflow = 9
  };

  int kind = InstructionExecuted;
  // Instruction address with bit 0 for Thumb state; data address; ITM
  // port; 0xFFFFFFFF for exception records.
  uint32_t address = 0;
  int size = 0;
  uint32_t value = 0;
  uint64_t timestamp = 0;
  int source = 0; // trace source ID; 0 unformatted

  bool operator==(const TraceRecord &o) const
  {
    return kind == o.kind && address == o.address && size == o.size && value == o.value &&
           timestamp == o.timestamp && source == o.source;
  }
};

typedef std::vector<TraceRecord> TraceRecordList;

// The record of an instruction, executed or not.
inline TraceRecord instructionTraceRecord(uint32_t address, bool executed)
{
  TraceRecord r;
  r.kind = executed ? TraceRecord::InstructionExecuted : TraceRecord::InstructionNotExecuted;
  r.address = address;
  return r;
}

// The record of a data access, or of any packet: kind, address, size, value.
inline TraceRecord packetTraceRecord(int kind, uint32_t address, int size, uint32_t value, int source = 0)
{
  TraceRecord r;
  r.kind = kind;
  r.address = address;
  r.size = size;
  r.value = value;
  r.source = source;
  return r;
}

// A timestamp report: it belongs to the most recent record when that one
// has none yet.
inline void applyTimestamp(TraceRecordList &list, uint64_t timestamp)
{
  if (!list.empty() && list.back().timestamp == 0)
    list.back().timestamp = timestamp;
}
