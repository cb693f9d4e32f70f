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
  TraceRecord r;
  r.kind = executed ? TraceRecord::InstructionExecuted : TraceRecord::InstructionNotExecuted;
  r.address = address;
  host.traceList().push_back(r);
}

void V1ETMDecoder::dataRecord(bool load, uint32_t address, int size, uint32_t value)
{
  TraceRecord r;
  r.kind = load ? TraceRecord::DataRead : TraceRecord::DataWrite;
  r.address = address;
  r.size = size;
  r.value = value;
  host.traceList().push_back(r);
}

void V1ETMDecoder::progress(size_t index)
{
  host.traceProgress(uint32_t(index));
}
