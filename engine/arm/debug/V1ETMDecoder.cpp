#include "V1ETMDecoder.h"

#include "TraceHost.h"

bool V1ETMDecoder::readInstruction(uint32_t address, bool arm, uint32_t &instruction)
{
  return host.fetchInstruction(address, arm, instruction);
}

void V1ETMDecoder::message(const QString &text)
{
  host.traceMessage(text);
}

void V1ETMDecoder::instructionRecord(uint32_t address, bool executed)
{
  host.traceList().push_back(instructionTraceRecord(address, executed));
}

void V1ETMDecoder::dataRecord(bool load, uint32_t address, int size, uint32_t value)
{
  host.traceList().push_back(
    packetTraceRecord(load ? TraceRecord::DataRead : TraceRecord::DataWrite, address, size, value));
}

void V1ETMDecoder::progress(size_t index)
{
  host.traceProgress(uint32_t(index));
}
