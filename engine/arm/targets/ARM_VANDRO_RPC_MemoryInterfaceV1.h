// ARM_VANDRO_RPC_MemoryInterfaceV1: a remote-call loader whose operations
// are the flash library's API functions, found by their symbols.
#ifndef MORVALEN_ARM_VANDRO_RPC_MEMORYINTERFACEV1_H
#define MORVALEN_ARM_VANDRO_RPC_MEMORYINTERFACEV1_H

#include "ARM_VANDRO_RPC_MemoryInterface.h"

class ARM_VANDRO_RPC_MemoryInterfaceV1 : public ARM_VANDRO_RPC_MemoryInterface
{
public:
  ARM_VANDRO_RPC_MemoryInterfaceV1(ARMTargetInterface *target, const ElfFile &loader, int operationTimeout,
                                   int longTimeout);

  int rpcWrite(uint32_t address, uint32_t buffer, uint32_t count) override;
  int rpcFill(uint32_t address, uint32_t value, uint32_t count) override;
  bool rpcCanRead(uint32_t address) override;
  int rpcRead(uint32_t buffer, uint32_t address, uint32_t count) override;
  // The loader stores the erased range in the first two words of the
  // communication buffer.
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
  // vandro_get_driver_sector_size, 0 without it.
  uint32_t rpcSectorSize(uint32_t address) override;

private:
  // The function's address; throws the "has not been linked" message that
  // names it when the loader lacks it.
  static uint32_t linked(uint32_t function, const char *name);

  uint32_t eraseFunction, eraseAllFunction, writeFunction, readFunction, fillFunction, lockFunction,
      lockAllFunction, unlockFunction, unlockAllFunction, flushFunction;
};

#endif
