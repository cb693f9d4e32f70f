#include "V3ETMITMDecoder.h"

#include "ITMDecoder.h"
#include "TraceHost.h"

#include <algorithm>

V3ETMITMDecoder::V3ETMITMDecoder(TraceHost &host, const uint8_t *capture, size_t size, int etmID, int itmID)
  : V3ETMDecoder(host, capture, size, etmID), itmID(itmID)
{
}

void V3ETMITMDecoder::otherSourceByte(int id, uint8_t byte)
{
  if (id == itmID)
    itmBytes.emplace_back(byte, host.traceList().size() - etmStart);
}

void V3ETMITMDecoder::decodeBoth(bool synchronised, bool alternativeEncoding)
{
  etmSide = true;
  etmStart = host.traceList().size();
  itmBytes.clear();
  V3ETMDecoder::decode(synchronised, alternativeEncoding);
  etmSide = false;
  itmIndex = 0;
  itmRecords.clear();
  havePC = false;
  ARMITMDecoder::decode();

  std::stable_sort(itmRecords.begin(), itmRecords.end(),
                   [](const Placed &a, const Placed &b) { return a.position < b.position; });
  // Each ITM record before the ETM record whose index is its position,
  // in order; past the end: appended.
  TraceRecordList &list = host.traceList();
  TraceRecordList merged(list.begin(), list.begin() + long(etmStart));
  const size_t etmCount = list.size() - etmStart;
  size_t next = 0;
  for (size_t i = 0; i <= etmCount; ++i) {
    while (next < itmRecords.size() && itmRecords[next].position <= i) {
      merged.push_back(itmRecords[next].record);
      ++next;
    }
    if (i < etmCount)
      merged.push_back(list[etmStart + i]);
  }
  for (; next < itmRecords.size(); ++next)
    merged.push_back(itmRecords[next].record);
  list.swap(merged);
}

bool V3ETMITMDecoder::nextByte(uint8_t &byte)
{
  if (etmSide)
    return V3ETMDecoder::nextByte(byte);
  if (itmIndex >= itmBytes.size())
    return false;
  byte = itmBytes[itmIndex].first;
  lastBytePosition = itmBytes[itmIndex].second;
  ++itmIndex;
  return true;
}

uint32_t V3ETMITMDecoder::comparatorAddress(int comparator)
{
  return dwtComparatorAddress(host, comparator);
}

void V3ETMITMDecoder::packetRecord(uint32_t address, int size, uint32_t value, int kind)
{
  itmRecords.push_back({packetTraceRecord(kind, address, size, value, itmID), lastBytePosition});
  if (kind == TraceRecord::InstructionExecuted) {
    lastPCPosition = lastBytePosition;
    havePC = true;
  }
}

void V3ETMITMDecoder::timestamp(uint64_t value)
{
  if (etmSide) {
    V3ETMDecoder::timestamp(value);
    return;
  }
  if (itmRecords.empty() || itmRecords.back().record.timestamp != 0)
    return;
  Placed &latest = itmRecords.back();
  latest.record.timestamp = value;
  // Data trace follows the PC sample it belongs to.
  if ((latest.record.kind == TraceRecord::DataWrite || latest.record.kind == TraceRecord::DataRead) && havePC)
    latest.position = lastPCPosition;
}
