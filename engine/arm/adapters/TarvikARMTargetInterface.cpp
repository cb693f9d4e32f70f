#include "TarvikARMTargetInterface.h"

#include "HException.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TarvikARMv7MDebugInterface.h"

TarvikARMTargetInterface::TarvikARMTargetInterface(const char *name, TargetInterfaceHelperFunctions *helper_,
                                                   ARMTargetInterfaceHelperFunctions *armHelper)
    : ARMHardwareTargetInterface(name, helper_, armHelper)
{
  ARMD_resetOperations(&engine);
}

void TarvikARMTargetInterface::connect(const QString &connection, bool identify)
{
  ARMHardwareTargetInterface::connect(connection, identify);
  int major = 0, minor = 0;
  const char *text = engine.operations.ARMD_getVersion(&engine, &major, &minor);
  interfaceVersion = QString::number(major) + "." + QString::number(minor);
  if (text && *text)
    interfaceVersion += QStringLiteral(" - ") + QString::fromUtf8(text);
}

void TarvikARMTargetInterface::disconnect()
{
  interfaceVersion.clear();
  ARMHardwareTargetInterface::disconnect();
}

void TarvikARMTargetInterface::fillAdapterConfiguration(ARMDConfig *config)
{
  uint32_t flags = 0;
  if (debugInterfaceType == 2)
    flags |= 0x2;
  if (debugInterfaceType == 7)
    flags |= 0x100002;
  if (fastMemoryAccessesEnabled)
    flags |= ARMD_FastMemory;
  if (debugInterfaceType != 0)
    flags |= 0x10;
  if (debugInterfaceType == 4)
    flags |= ARMD_LongIR;
  if (!usesJTAG())
    flags |= ARMD_SWDMode;
  flags |= uint32_t(jtagDivider % 256) << 8;
  config->configFlags = flags;
  auto number = [this](const char *name) {
    return helper ? helper->projectPropertyByName(QString::fromLatin1(name), true, QString()).toInt() : 0;
  };
  config->postIRBits = number("arm_linker_jtag_pad_post_ir");
  config->preIRBits = number("arm_linker_jtag_pad_pre_ir");
  config->postDRDevices = number("arm_linker_jtag_pad_post_dr");
  config->preDRDevices = number("arm_linker_jtag_pad_pre_dr");
}

void TarvikARMTargetInterface::setMaximumJTAGFrequency(uint32_t frequency)
{
  if (!engine.operations.ARMD_setSpeed(&engine, frequency))
    throw HException("cannot set maximum JTAG frequency using this target interface");
}

void TarvikARMTargetInterface::throwOpenError(const QString &message)
{
  if (engine.errorMessage) {
    const QString reason = QString::fromUtf8(engine.errorMessage);
    engine.errorMessage = nullptr;
    throw HException(message + ": " + reason);
  }
  throw HException(message);
}

ARMv7MDebugInterface *TarvikARMTargetInterface::createDebugInterface(int type, int coreType)
{
  const bool mProfile = (coreType >= 13 && coreType <= 18) || coreType == 26 || coreType == 27;
  if (type != 5 || !mProfile)
    return nullptr;
  TarvikADIv5DebugInterface::Host adiHost;
  const ARMv7MDebugInterface::Host host = debugHost();
  adiHost.logText = host.output;
  adiHost.memoryAccessTimeout = memoryAccessTimeout;
  auto *d = new TarvikARMv7MDebugInterface(&engine, host, adiHost);
  try {
    d->connect(true, connectWithReset);
  } catch (...) {
    delete d;
    throw;
  }
  return d;
}

void TarvikARMTargetInterface::adapterSelectDevice(int a, int b, int c, int d)
{
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  config.postIRBits = a;
  config.preIRBits = b;
  config.postDRDevices = c;
  config.preDRDevices = d;
  engine.operations.ARMD_configure(&engine, &config);
}

void TarvikARMTargetInterface::closeAdapter()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
}

void TarvikARMTargetInterface::packScanChain(unsigned value, int from, int to) { ::packScanChain(scanBuffer, value, from, to); }

unsigned TarvikARMTargetInterface::unpackScanChain(int from, int to) { return ::unpackScanChain(captureBuffer, from, to); }

void TarvikARMTargetInterface::fillScanChain(bool bit, int from, int to)
{
  if (to < from)
    return;
  ::fillScanChain(scanBuffer, bit ? 1 : 0, from, to);
}

void TarvikARMTargetInterface::scanIR(int bits, int count)
{
  if (bits * count > 8 * int(sizeof scanBuffer))
    throw HException("ARMD_shiftInOut scan too long");
  engine.operations.ARMD_shiftInOut(&engine, bits, count, scanBuffer, captureBuffer, 1);
}

void TarvikARMTargetInterface::scanDR(int bits, int count)
{
  if (bits * count > 8 * int(sizeof scanBuffer))
    throw HException("ARMD_shiftInOut scan too long");
  engine.operations.ARMD_shiftInOut(&engine, bits, count, scanBuffer, captureBuffer, 0);
}

void TarvikARMTargetInterface::setTMS(bool level) { engine.operations.ARMD_setTMS(&engine, level); }
void TarvikARMTargetInterface::setTDI(bool level) { engine.operations.ARMD_setTDI(&engine, level); }
int TarvikARMTargetInterface::getTDO() { return engine.operations.ARMD_getTDO(&engine); }
void TarvikARMTargetInterface::clockTCK() { engine.operations.ARMD_clockTCK(&engine); }
