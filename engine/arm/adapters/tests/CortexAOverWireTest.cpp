// The Cortex-A/R debug interface on the native engine: the Cortex-A9
// debug block model behind the debug wire model's access port, reached
// over JTAG and SWD through the pins.
#include <gtest/gtest.h>

#include <QStringList>

#include "ARMBaseSimulator.h"
#include "CortexAV7DebugModel.h"
#include "DebugWireModel.h"
#include "TarvikARMv7ARDebugInterface.h"

class CortexAOverWire : public ::testing::TestWithParam<bool>
{
};

TEST_P(CortexAOverWire, IdentifiesHaltsReadsAndResumes)
{
  CortexAV7DebugModel model;
  const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
  for (uint32_t i = 0; i < 6; ++i)
    model.store(0x100 + 4 * i, code[i]);
  for (uint32_t i = 0; i < 16; ++i)
    model.store(0x60003000u + 4 * i, 0x0BADC0DEu + i);
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0x1D3;
  r.setRegisterValue(13, 0x60008000u);
  r.setRegisterValue(15, 0x100);
  model.advance(300);
  DebugWireModel wire(&model);
  ARMDState state;
  ARMD_initPinOperations(&state, &wire);
  ARMDConfig config;
  config.configFlags = GetParam() ? ARMD_SWDMode : 0;
  state.operations.ARMD_open(&state, "wire", &config, nullptr);
  QStringList lines;
  ARMv7ARDebugInterface::Host host;
  host.output = [&lines](const QString &l) { lines << l; };
  TarvikARMv7ARDebugInterface leaf(&state, {}, host);
  leaf.connect(true, false);
  EXPECT_TRUE(lines.contains("Cortex-A9 r2p0")) << lines.join("\n").toStdString();
  ARMv7ARDebugInterface &a9 = leaf.core();
  a9.stop();
  ASSERT_TRUE(model.halted());
  const uint32_t *expected = model.registersAtHalt();
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(a9.coreRegisters().registerValue(i), expected[i]) << "r" << i;
  EXPECT_EQ(a9.coreRegisters().values[16], expected[16]);
  uint32_t words[16] = {};
  ASSERT_TRUE(a9.readMemoryWords(0x60003000u, 16, words));
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(words[i], 0x0BADC0DEu + i);
  a9.go();
  EXPECT_FALSE(model.halted());
  a9.stop();
  EXPECT_GE(a9.coreRegisters().registerValue(0), expected[0]);
}

INSTANTIATE_TEST_SUITE_P(Transports, CortexAOverWire, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "SWD" : "JTAG"); });
