// WireRig: a Cortex-M model behind the debug wire model, and the engine on
// a pin-level adapter in front of it, connected over JTAG or SWD.
#ifndef MORVALEN_WIRERIG_H
#define MORVALEN_WIRERIG_H

#include <QStringList>
#include <memory>
#include <vector>

#include "ARMDState.h"
#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "TarvikADIv5DebugInterface.h"

enum class Layer { Pins, Scans, Pipelined };

struct WireRig
{
  CortexMDebugModel model;
  DebugWireModel wire{&model};
  ARMDState state;
  QStringList log;
  std::unique_ptr<TarvikADIv5DebugInterface> adi;

  explicit WireRig(bool swd, Layer layer = Layer::Pins,
                   const std::vector<uint16_t> &code = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC})
  {
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    model.writeBytes(0x100, uint32_t(2 * code.size()), reinterpret_cast<const uint8_t *>(code.data()));
    const uint16_t loop = 0xE7FE;
    model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
    model.setSystemReset(true);
    model.setSystemReset(false);
    ARMD_initPinOperations(&state, &wire);
    ARMDConfig config;
    config.configFlags = (swd ? ARMD_SWDMode : 0) | (layer == Layer::Pipelined ? ARMD_FastMemory : 0);
    if (layer == Layer::Scans)
      ARMD_initScanOperations(&state);
    else if (layer == Layer::Pipelined)
      ARMD_initGenericAdapterOperations(&state, &config);
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
    TarvikADIv5DebugInterface::Host host;
    host.logText = [this](const QString &line) { log << line; };
    adi = std::make_unique<TarvikADIv5DebugInterface>(&state, host);
  }
  void connect() { adi->connect(true, false); }
};

#endif
