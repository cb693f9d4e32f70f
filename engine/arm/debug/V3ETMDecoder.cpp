#include "V3ETMDecoder.h"

#include "TraceHost.h"

V3ETMDecoder::V3ETMDecoder(TraceHost &host, const uint8_t *capture, size_t size, int traceID)
  : Deformatter(capture, size, traceID), host(host), traceID(traceID)
{
}

bool V3ETMDecoder::readInstruction(uint32_t address, bool arm, uint32_t &instruction)
{
  return host.fetchInstruction(address, arm, instruction);
}

void V3ETMDecoder::message(const QString &text)
{
  host.traceMessage(text);
}

void V3ETMDecoder::append(TraceRecord record)
{
  record.source = traceID;
  host.traceList().push_back(record);
}

void V3ETMDecoder::instructionRecord(uint32_t address, bool executed)
{
  append(instructionTraceRecord(address, executed));
}

void V3ETMDecoder::dataRecord(bool load, uint32_t address, int size, uint32_t value)
{
  append(packetTraceRecord(load ? TraceRecord::DataRead : TraceRecord::DataWrite, address, size, value));
}

void V3ETMDecoder::exceptionRecord(uint32_t number, bool entered)
{
  append(packetTraceRecord(entered ? TraceRecord::ExceptionEntered : TraceRecord::ExceptionExited, 0xFFFFFFFFu, 0,
                           number));
}

void V3ETMDecoder::timestamp(uint64_t value)
{
  applyTimestamp(host.traceList(), value);
}

bool V3ETMDecoder::nextByte(uint8_t &byte)
{
  return Deformatter::nextByte(byte);
}

void V3ETMDecoder::progress(size_t position)
{
  host.traceProgress(uint32_t(position));
}
