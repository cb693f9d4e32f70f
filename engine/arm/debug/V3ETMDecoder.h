#pragma once

#include "ARMETMV3Decoder.h"
#include "Deformatter.h"
#include "TraceRecord.h"

class TraceHost;

// The ETMv3 decoder of a target: its instructions and trace list come from
// the host; the stream is the capture, through the formatter when the ETM
// has a trace source ID.
class V3ETMDecoder : public ARMETMV3Decoder, protected Deformatter
{
public:
  V3ETMDecoder(TraceHost &host, const uint8_t *capture, size_t size, int traceID);

  bool readInstruction(uint32_t address, bool arm, uint32_t &instruction) override;
  void message(const QString &text) override;
  void instructionRecord(uint32_t address, bool executed) override;
  void dataRecord(bool load, uint32_t address, int size, uint32_t value) override;
  void timestamp(uint64_t value) override;
  void exceptionRecord(uint32_t number, bool entered) override;
  bool nextByte(uint8_t &byte) override;

protected:
  void progress(size_t position) override;
  void append(TraceRecord record);

  TraceHost &host;
  int traceID;
};
