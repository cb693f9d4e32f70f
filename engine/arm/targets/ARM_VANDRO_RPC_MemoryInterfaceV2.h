// ARM_VANDRO_RPC_MemoryInterfaceV2: a remote-call loader that lists its
// flash drivers in a table (the symbol vandro_drivers); the host reads the
// table when the server starts and calls each driver's functions directly,
// with the driver's handle as the first argument.
#ifndef MORVALEN_ARM_VANDRO_RPC_MEMORYINTERFACEV2_H
#define MORVALEN_ARM_VANDRO_RPC_MEMORYINTERFACEV2_H

#include <utility>
#include <vector>

#include "ARM_VANDRO_RPC_MemoryInterface.h"
#include "VandroRPCLoader.h"

class ARM_VANDRO_RPC_MemoryInterfaceV2 : public ARM_VANDRO_RPC_MemoryInterface
{
public:
  // One driver as read from target memory.
  struct Driver
  {
    uint32_t handleAddress = 0;
    uint32_t handle[VANDRO_HANDLE_WORDS] = {};
    uint32_t functions[VANDRO_FUNCTION_WORDS] = {};
    uint32_t extensions[VANDRO_EXTENSION_WORDS] = {};
    // (sector count, sector size) pairs.
    std::vector<std::pair<uint32_t, uint32_t>> geometry;

    uint32_t start() const { return handle[VANDRO_HANDLE_START]; }
    uint32_t size() const { return handle[VANDRO_HANDLE_SIZE]; }
  };

  ARM_VANDRO_RPC_MemoryInterfaceV2(ARMTargetInterface *target, const ElfFile &loader, int operationTimeout,
                                   int longTimeout);

  int rpcWrite(uint32_t address, uint32_t buffer, uint32_t count) override;
  int rpcFill(uint32_t address, uint32_t value, uint32_t count) override;
  bool rpcCanRead(uint32_t address) override;
  int rpcRead(uint32_t buffer, uint32_t address, uint32_t count) override;
  int rpcErase(uint32_t address, uint32_t size, uint32_t &erasedStart, uint32_t &erasedSize) override;
  int rpcEraseAll() override;
  int rpcLock(uint32_t address, uint32_t size) override;
  int rpcLockAll() override;
  bool rpcCanUnlock(uint32_t address) override;
  int rpcUnlock(uint32_t address, uint32_t size) override;
  bool rpcCanUnlockAll() override;
  int rpcUnlockAll() override;
  bool rpcCanFlush() override;
  int rpcFlush() override;
  // From the geometry of the address's driver; 0 when none holds it.
  uint32_t rpcSectorSize(uint32_t address) override;

  // Reads the driver table again (the server's start does it).
  void readDrivers();
  const std::vector<Driver> &drivers() const { return driverList; }
  // The driver that covers the address, or null.
  const Driver *driverFor(uint32_t address);

protected:
  void serverStarted() override;
  bool sectorAt(uint32_t address, uint32_t &start, uint32_t &size) override;
  bool allSectors(std::vector<std::pair<uint32_t, uint32_t>> &sectors) override;

private:
  // The driver's function of the table slot for the address: the status
  // -5 without a driver, -3 without the function.
  int functionFor(uint32_t address, int slot, const Driver *&driver, uint32_t &function);
  // Calls the function on each driver that has it, over its whole range;
  // stops at the first status other than 1.
  template <typename Call> int eachDriver(int slot, Call call);
  // The slot's function on each driver's whole range (lock, unlock).
  int overWholeRanges(int slot);
  bool anyDriverHas(int slot) const;
  // An erase with its two-word output area just above the call's stack.
  int eraseCall(uint32_t function, const Driver &driver, uint32_t address, uint32_t size, int timeoutMs,
                uint32_t &erasedStart, uint32_t &erasedSize);

  uint32_t driversSymbol;
  std::vector<Driver> driverList;
};

#endif
