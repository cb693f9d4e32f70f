/*
 * Connects the packet decoder to a trace host, once for a capture read through the deformatter and
 * once for plain serial bytes. Both turn packets into entries of the host's trace list and apply
 * timestamps to that list. Neither copies its input, so the bytes and the host must outlive the
 * decoder.
 */
#include "ITMDecoder.h"

#include "TraceHost.h"

uint32_t dwtComparatorAddress(TraceHost &host, int comparator)
{
  uint32_t value = 0;
  // The comparators' registers lie 16 bytes apart: comparator 2 is read at 0xE0001040.
  host.readDebugWord(0xE0001020u + 16u * uint32_t(comparator), value);
  return value;
}

ITMDecoder::ITMDecoder(TraceHost &host, const uint8_t *capture, size_t size, int traceID)
  : Deformatter(capture, size, traceID), host(host), traceID(traceID)
{
}

bool ITMDecoder::nextByte(uint8_t &byte)
{
  // Joins the two bases: the packet decoder's pure virtual call is answered by the deformatter.
  // Without the qualifier this would call itself.
  return Deformatter::nextByte(byte);
}

uint32_t ITMDecoder::comparatorAddress(int comparator)
{
  return dwtComparatorAddress(host, comparator);
}

void ITMDecoder::packetRecord(uint32_t address, int size, uint32_t value, int kind)
{
  host.traceList().push_back(packetTraceRecord(kind, address, size, value, traceID));
}

void ITMDecoder::timestamp(uint64_t value)
{
  applyTimestamp(host.traceList(), value);
}

void ITMDecoder::progress(size_t position)
{
  host.traceProgress(uint32_t(position));
}

SWOITMDecoder::SWOITMDecoder(TraceHost &host, const uint8_t *bytes, size_t size)
  : host(host), bytes(bytes), size(size)
{
}

bool SWOITMDecoder::nextByte(uint8_t &byte)
{
  if (position >= size)
    return false;
  byte = bytes[position++];
  return true;
}

uint32_t SWOITMDecoder::comparatorAddress(int comparator)
{
  return dwtComparatorAddress(host, comparator);
}

void SWOITMDecoder::packetRecord(uint32_t address, int size, uint32_t value, int kind)
{
  // Only single printable bytes or line feeds on port 0 become text; 0x0D or a two-byte write
  // there is still recorded.
  if (kind == TraceRecord::Instrumentation && address == 0 && size == 1 &&
      ((value >= 0x20 && value <= 0x7E) || value == 0x0A)) {
    host.consoleOutput(QString(QChar(char16_t(value))));
    return;
  }
  host.traceList().push_back(packetTraceRecord(kind, address, size, value));
  if (kind == TraceRecord::InstructionExecuted)
    host.countExecution(address);
}

void SWOITMDecoder::timestamp(uint64_t value)
{
  applyTimestamp(host.traceList(), value);
}
