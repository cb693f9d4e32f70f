// The Cortex-M debug interface run over the engine and the wire model, side
// by side with the same interface on the model directly: halting,
// stepping, registers, FPB and DWT stops must come out the same.
#include <gtest/gtest.h>

#include <memory>

#include "ARMBreakpoint.h"
#include "ARMRegisters.h"
#include "ARMv7MDebugInterface.h"
#include "WireRig.h"

namespace {

struct Case
{
  bool swd;
  Layer layer;
  const char *name;
};
const Case cases[] = {
  {false, Layer::Pins, "JTAGPins"}, {false, Layer::Pipelined, "JTAGPipelined"}, {true, Layer::Pins, "SWDPins"}};

struct Twin
{
  WireRig wired;
  CortexMDebugModel direct;
  std::unique_ptr<ARMv7MDebugInterface> overWire, onModel;
  QStringList wiredLines, directLines;
  explicit Twin(const Case &c) : wired(c.swd, c.layer)
  {
    // The same memory image in the directly reached model.
    std::vector<uint8_t> rom(0x300);
    wired.model.readBytes(0, uint32_t(rom.size()), rom.data());
    direct.writeBytes(0, uint32_t(rom.size()), rom.data());
    direct.setSystemReset(true);
    direct.setSystemReset(false);
    wired.connect();
    ARMv7MDebugInterface::Host a, b;
    a.output = [this](const QString &l) { wiredLines << l; };
    b.output = [this](const QString &l) { directLines << l; };
    a.stopTimeoutMs = b.stopTimeoutMs = 2000;
    overWire = std::make_unique<ARMv7MDebugInterface>(wired.adi.get(), a);
    onModel = std::make_unique<ARMv7MDebugInterface>(&direct, b);
    overWire->identify(true);
    onModel->identify(true);
  }
  static uint32_t reg(ARMv7MDebugInterface &d, int n)
  {
    ARMRegisters cache(false);
    d.readRegister(n, cache);
    return cache.values[n];
  }
  void expectSameRegisters()
  {
    for (int n = 0; n <= 16; ++n) {
      overWire->invalidateRegisters();
      onModel->invalidateRegisters();
      EXPECT_EQ(reg(*overWire, n), reg(*onModel, n)) << "register " << n;
    }
  }
};

class CortexMOverWire : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(CortexMOverWire, IdentifiesHaltsStepsAndMovesRegisters)
{
  Twin t(GetParam());
  EXPECT_EQ(t.wiredLines, t.directLines);
  EXPECT_EQ(t.overWire->coreName(), t.onModel->coreName());
  for (ARMv7MDebugInterface *d : {t.overWire.get(), t.onModel.get()}) {
    d->stop();
    EXPECT_TRUE(d->isHalted());
    d->writeRegister(15, 0x106);
    d->writeRegister(0, 99);
    d->writeRegister(1, 0x20000000u);
    d->step();
    d->invalidateRegisters();
    EXPECT_EQ(Twin::reg(*d, 15), 0x108u);
    EXPECT_EQ(Twin::reg(*d, 0), 100u);
    d->step();
  }
  uint32_t stored = 0;
  ASSERT_TRUE(t.wired.model.readWord(0x20000000u, stored));
  EXPECT_EQ(stored, 100u);
  t.expectSameRegisters();
}

TEST_P(CortexMOverWire, FPBBreakpointAndDWTWatchpointStopTheSame)
{
  Twin t(GetParam());
  for (ARMv7MDebugInterface *d : {t.overWire.get(), t.onModel.get()}) {
    d->stop();
    std::unique_ptr<ARMBreakpoint> bp(d->setHardwareBreakpoint(0x10A, 2, 0, 0xFFFFFFFFu, 0, 4));
    bp->apply();
    d->writeRegister(15, 0x100);
    d->go();
    ASSERT_TRUE(d->waitForDebugState(2000));
    EXPECT_EQ(d->stopReason(), 0);
    d->invalidateRegisters();
    EXPECT_EQ(Twin::reg(*d, 15), 0x10Au);
    bp->lift();
    std::unique_ptr<ARMBreakpoint> watch(d->setHardwareBreakpoint(0x20000000u, 4, 0, 0xFFFFFFFFu, 0, 0x10));
    watch->apply();
    d->go();
    ASSERT_TRUE(d->waitForDebugState(2000));
    EXPECT_EQ(d->stopReason(), 1);
    watch->lift();
  }
  t.expectSameRegisters();
  uint32_t a = 0, b = 0;
  t.wired.model.readWord(0x20000000u, a);
  t.direct.readWord(0x20000000u, b);
  EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(Layers, CortexMOverWire, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
