#pragma once

#include "TraceRecord.h"

#include <QString>

#include <cstdint>

// What the trace decoders ask of the target they decode for: the program's
// instructions, the trace list, the message log and progress display, the
// console (for SWO text), execution counts and debug reads.  The ARM
// target interface answers; tests answer from a program image.
class TraceHost
{
public:
  virtual ~TraceHost() = default;

  // A halfword (Thumb) or word (ARM) of the program; false when it cannot
  // be read.
  virtual bool fetchInstruction(uint32_t address, bool arm, uint32_t &instruction) = 0;
  virtual TraceRecordList &traceList() = 0;
  virtual void traceMessage(const QString &text) = 0;
  virtual void traceProgress(uint32_t position) { (void)position; }
  virtual void consoleOutput(const QString &text) { (void)text; }
  virtual void countExecution(uint32_t address) { (void)address; }
  // A word read through the core's debug interface; false when it fails.
  virtual bool readDebugWord(uint32_t address, uint32_t &value)
  {
    (void)address;
    value = 0;
    return false;
  }
};
