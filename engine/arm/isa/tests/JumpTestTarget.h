// A target interface over the simulators' flat memory, for the tests of the
// jump calculator, the stack computer and the step simulator: memory reads
// and writes go to the flat memory and are counted.
#ifndef MORVALEN_JUMPTESTTARGET_H
#define MORVALEN_JUMPTESTTARGET_H

#include <cstdint>
#include <functional>

#include "HException.h"
#include "SimulatorFlatMemory.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"

namespace simtest {

class FlatTargetMemory : public TargetMemoryInterface
{
public:
  explicit FlatTargetMemory(SimulatorFlatMemory *memory_)
      : TargetMemoryInterface(memory_->isBigEndian(), 4, false), memory(memory_)
  {
  }
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override
  {
    ++writes;
    if (!memory->writeBytes(address, length, data))
      throw HException(QStringLiteral("write failed"));
  }
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override
  {
    ++reads;
    if (memory->readBytes(address, length, data))
      return true;
    uint32_t value = 0;
    if (length != 4 || !systemWord || !systemWord(address, value))
      return false;
    for (int i = 0; i < 4; ++i)
      data[i] = (unsigned char)(value >> (8 * i));
    return true;
  }
  SimulatorFlatMemory *memory;
  // Word reads outside the flat memory (a machine's system registers).
  std::function<bool(uint32_t, uint32_t &)> systemWord;
  int reads = 0, writes = 0;
};

class FlatTarget : public TargetInterface
{
public:
  explicit FlatTarget(SimulatorFlatMemory *memory) : TargetInterface(0, "Test", nullptr), flat(memory) {}
  using TargetInterface::connect;
  void connect(const QString &, bool) override {}
  void disconnect() override {}
  bool isConnected() override { return true; }
  bool isStopped() override { return true; }
  TargetMemoryInterface *flashMemory() override { return &flat; }
  TargetMemoryInterface *memory() override { return &flat; }
  void reset(bool, bool) override {}
  void go() override {}
  void resumeWith(int, int) override {}
  void step(int, int) override {}
  void stop() override {}
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  FlatTargetMemory flat;
};

} // namespace simtest

#endif
