#pragma once

#include "SoftwareTAPDevice.h"
#include "TargetJTAGInterface.h"

#include <QString>

#include <vector>

// A software JTAG scan chain driven bit by bit through TMS, TDI and TCK, the
// way an adapter drives a real one: scripts and chain measurement run on it
// without hardware.
class SoftwareTAPChain : public TargetJTAGInterface
{
public:
  explicit SoftwareTAPChain(std::vector<SoftwareTAPDevice> devices = {}, int maxScan = 8192);

  // A chain from a description "idcode:irlength[:instruction],...", the
  // device nearest TDI first; an idcode of 0 is a device without IDCODE.
  // The instruction defaults to 1.  False with a message on a bad text.
  static bool parse(const QString &description, std::vector<SoftwareTAPDevice> &devices, QString &message);

  std::vector<SoftwareTAPDevice> devices; // devices[0] is nearest TDI
  int maxScan;
  bool tms = false, tdi = false, tdo = false;
  int irPre = 0, irPost = 0, drPre = 0, drPost = 0;
  std::vector<bool> buffer;
  long clocks = 0;

  void selectDevice(int irPre, int irPost, int drPre, int drPost) override;
  int maxScanLength(bool instructionRegister) override;
  void packScanChain(unsigned data, int lsb, int msb) override;
  unsigned unpackScanChain(int lsb, int msb) override;
  void fillScanChain(bool value, int lsb, int msb) override;
  void scanIR(int length, int count) override;
  void scanDR(int length, int count) override;
  void setTMS(bool on) override { tms = on; }
  void setTDI(bool on) override { tdi = on; }
  int getTDO() override { return tdo ? 1 : 0; }
  void clockTCK() override;
  int selectedDeviceType() override { return OtherDevice; }

  SoftwareTAPDevice::State state() const
  {
    return devices.empty() ? SoftwareTAPDevice::TestLogicReset : devices.front().state;
  }

private:
  void scan(bool instructionRegister, int length, int pre, int post);
  void ensure(int bits);
};
