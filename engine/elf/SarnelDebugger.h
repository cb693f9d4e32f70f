#pragma once

#include "SymbolicDebuggerInterface.h"

class TargetInterface;
class TargetMemoryInterface;

// A debugger bound to a target connection: target memory is read and written
// through the memory interface that serves each memory space.
class SarnelDebugger : public SymbolicDebuggerInterface
{
public:
  // Neither is owned; both may be null until a target is connected.
  SarnelDebugger(TargetInterface *target, void *context);

  uint32_t readableLength(const QString &space, uint32_t address) override;
  void readMemory(const QString &space, uint32_t address, uint32_t length, int width, bool sized,
                  MemoryDump *receiver) override;
  void writeValue(const QString &space, uint32_t address, uint64_t value, int width, bool sized) override;
  uint32_t readBytes(const QString &space, uint32_t address, uint32_t length, unsigned char *buffer) override;
  uint32_t writeBytes(const QString &space, uint32_t address, uint32_t length, const unsigned char *bytes) override;

  // The memory interface serving a memory space, null when none does.
  virtual TargetMemoryInterface *memoryInterface(const QString &space) = 0;

  TargetInterface *targetInterface() const { return target; }
  void setTargetInterface(TargetInterface *t) { target = t; }
  void *debuggerContext() const { return context; }

private:
  TargetInterface *target;
  void *context;
};
