// TarvikADIv5DebugInterface: the ARM Debug Interface v5 layer on the native
// engine: connecting to the JTAG-DP or SW-DP, powering it up, finding the
// access ports, and moving memory through the MEM-AP.  It is the memory
// access port the Cortex-M debug interface runs on.
#ifndef MORVALEN_TARVIKADIV5DEBUGINTERFACE_H
#define MORVALEN_TARVIKADIV5DEBUGINTERFACE_H

#include <QString>
#include <cstdint>
#include <functional>

#include "ARMDState.h"
#include "MemoryAccessPort.h"

class TarvikADIv5DebugInterface : public MemoryAccessPort
{
public:
  struct Host
  {
    std::function<void(const QString &)> logText;
    std::function<void(const QString &)> beginStatus;
    std::function<void()> endStatus;
    std::function<void()> resetForConnect;
    int memoryAccessTimeout = 1000;
  };
  // state is not owned.
  TarvikADIv5DebugInterface(ARMDState *state, Host host);

  ARMDState *armdState;
  int ahbAPNumber = -1;
  int apbAPNumber = -1;
  int maxAPNumber = 10;
  bool systemPowerUp = true;
  bool minimalDP = false;
  // The IDCODE read at the last connect.
  uint32_t lastIdcode = 0;

  // Throws "SWD adapter not detected" and "Cannot power up debug port".
  void connect(bool open, bool assertReset);
  void powerUpDebugPort();
  void logIdcode(uint32_t id);
  void discoverAPs();
  uint32_t idcode();

  // "Cannot get debug register" / "Cannot set debug register".
  uint32_t readDPRegister(int reg, int flag);
  void writeDPRegister(int reg, uint32_t value);
  bool readAPRegister(uint32_t address, uint32_t &out);
  bool writeAPRegister(uint32_t address, uint32_t value);
  void selectDefaultAP();
  void reselectAPAccess();

  // MEM-AP transfers.  A failed write and a failed read are reported
  // (false); the unread part of a failed read reads as 0xFE.  A transfer
  // that does not end within memoryAccessTimeout ms throws "Memory write
  // operation timed out" / "Memory read operation timed out".
  bool writeBytesAP(uint32_t address, uint32_t n, const uint8_t *data);
  bool readBytesAP(uint32_t address, uint32_t n, uint8_t *buffer);
  bool writeHalfwordsAP(uint32_t address, uint32_t n, const uint16_t *data, bool swap);
  bool readHalfwordsAP(uint32_t address, uint32_t n, uint16_t *buffer, bool swap);
  bool writeWordsAP(uint32_t address, uint32_t n, const uint32_t *data, bool swap);
  bool readWordsAP(uint32_t address, uint32_t n, uint32_t *buffer, bool swap);
  bool writePartialWord(uint32_t address, uint32_t n, const uint8_t *data, bool bigEndian);
  bool readPartialWord(uint32_t address, uint32_t n, uint8_t *buffer, bool bigEndian);
  bool writeMemoryAP(uint32_t address, uint32_t n, const uint8_t *data, bool swap);
  bool readMemoryAP(uint32_t address, uint32_t n, uint8_t *buffer, bool swap);
  bool verifyMemoryAP(uint32_t address, uint32_t n, const uint8_t *data, bool swap);

  // ---- The memory access port ---------------------------------------------
  bool readWord(uint32_t address, uint32_t &value) override;
  bool writeWord(uint32_t address, uint32_t value) override;
  bool readBytes(uint32_t address, uint32_t length, uint8_t *buffer) override;
  bool writeBytes(uint32_t address, uint32_t length, const uint8_t *data) override;
  uint32_t baseRegister() override;
  void setSystemReset(bool asserted) override;

private:
  template <typename T, typename Op>
  bool transferLoop(uint32_t address, uint32_t n, T *buffer, Op op, bool write);
  ARMDOperations &ops() { return armdState->operations; }
  Host host;
};

#endif
