// ARMAccessPortTargetInterface: the hardware target interface over a memory
// access port that is already open, as an adapter's engine or an in-process
// model of a core provides it.  Its debug interface is the Cortex-M one.
#ifndef MORVALEN_ARMACCESSPORTTARGETINTERFACE_H
#define MORVALEN_ARMACCESSPORTTARGETINTERFACE_H

#include "ARMHardwareTargetInterface.h"

class MemoryAccessPort;

class ARMAccessPortTargetInterface : public ARMHardwareTargetInterface
{
public:
  // port is not owned and must outlive the connection.
  ARMAccessPortTargetInterface(MemoryAccessPort *port, TargetInterfaceHelperFunctions *helper,
                               ARMTargetInterfaceHelperFunctions *armHelper);
  QString implementation() override { return QStringLiteral("morvalen_access_port"); }

  // No scan chain behind a memory access port: the scans are refused with
  // "JTAG scans are not available on this target interface".
  bool hasJTAG() override { return false; }
  void packScanChain(unsigned, int, int) override { noScans(); }
  unsigned unpackScanChain(int, int) override { noScans(); }
  void fillScanChain(bool, int, int) override { noScans(); }
  void scanIR(int, int) override { noScans(); }
  void scanDR(int, int) override { noScans(); }
  void setTMS(bool) override { noScans(); }
  void setTDI(bool) override { noScans(); }
  int getTDO() override { noScans(); }
  void clockTCK() override { noScans(); }
  int selectedDeviceType() override { return ADIv5; }

protected:
  void openAdapter(bool, bool) override;
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;
  void closeAdapter() override {}
  // A memory access port is reached as over SWD.
  int prefersSWD(bool &out) override
  {
    out = true;
    return 1;
  }

private:
  [[noreturn]] static void noScans();
  MemoryAccessPort *port;
};

#endif
