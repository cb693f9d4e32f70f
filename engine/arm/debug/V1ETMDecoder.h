#pragma once

#include "ARMETMV1Decoder.h"

class TraceHost;

// The ETMv1 decoder of a target: instructions and trace list from the host.
class V1ETMDecoder : public ARMETMV1Decoder
{
public:
  explicit V1ETMDecoder(TraceHost &host) : host(host) {}

  bool readInstruction(uint32_t address, bool arm, uint32_t &instruction) override;
  void message(const QString &text) override;
  void instructionRecord(uint32_t address, bool executed) override;
  void dataRecord(bool load, uint32_t address, int size, uint32_t value) override;
  void progress(size_t index) override;

private:
  TraceHost &host;
};
