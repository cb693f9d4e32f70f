#include "ARM_VANDRO_RPC_MemoryInterfaceV1.h"

#include <string>

#include "HException.h"

ARM_VANDRO_RPC_MemoryInterfaceV1::ARM_VANDRO_RPC_MemoryInterfaceV1(ARMTargetInterface *target, const ElfFile &loader,
                                                                   int operationTimeout, int longTimeout)
    : ARM_VANDRO_RPC_MemoryInterface(target, loader, operationTimeout, longTimeout)
{
  eraseFunction = symbol("vandro_erase");
  eraseAllFunction = symbol("vandro_erase_all");
  writeFunction = symbol("vandro_write");
  readFunction = symbol("vandro_read");
  fillFunction = symbol("vandro_fill");
  lockFunction = symbol("vandro_lock");
  lockAllFunction = symbol("vandro_lock_all");
  unlockFunction = symbol("vandro_unlock");
  unlockAllFunction = symbol("vandro_unlock_all");
  flushFunction = symbol("vandro_flush");
}

uint32_t ARM_VANDRO_RPC_MemoryInterfaceV1::linked(uint32_t function, const char *name)
{
  if (!function)
    throw HException(std::string("The function \"") + name + "\" has not been linked into the loader executable");
  return function;
}

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcWrite(uint32_t address, uint32_t buffer, uint32_t count)
{
  return (int)call(linked(writeFunction, "vandro_write"), address, buffer, count);
}

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcFill(uint32_t address, uint32_t value, uint32_t count)
{
  return (int)call(linked(fillFunction, "vandro_fill"), address, value, count);
}

bool ARM_VANDRO_RPC_MemoryInterfaceV1::rpcCanRead(uint32_t) { return readFunction != 0; }

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcRead(uint32_t buffer, uint32_t address, uint32_t count)
{
  return (int)call(linked(readFunction, "vandro_read"), buffer, address, count);
}

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcErase(uint32_t address, uint32_t size, uint32_t &erasedStart,
                                               uint32_t &erasedSize)
{
  const int status =
      (int)call(linked(eraseFunction, "vandro_erase_address"), address, size, bufferStart, bufferStart + 4);
  uint32_t words[2];
  readWords(bufferStart, 2, words);
  erasedStart = words[0];
  erasedSize = words[1];
  return status;
}

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcEraseAll()
{
  return (int)call(linked(eraseAllFunction, "vandro_erase_all"), 0, 0, 0, 0, longTimeout);
}

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcLock(uint32_t address, uint32_t size)
{
  return (int)call(linked(lockFunction, "vandro_lock"), address, size);
}

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcLockAll()
{
  return (int)call(linked(lockAllFunction, "vandro_lock_all"), 0, 0, 0, 0, longTimeout);
}

bool ARM_VANDRO_RPC_MemoryInterfaceV1::rpcCanUnlock(uint32_t) { return unlockFunction != 0; }

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcUnlock(uint32_t address, uint32_t size)
{
  return (int)call(linked(unlockFunction, "vandro_unlock_address"), address, size);
}

bool ARM_VANDRO_RPC_MemoryInterfaceV1::rpcCanUnlockAll() { return unlockAllFunction != 0; }

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcUnlockAll()
{
  return (int)call(linked(unlockAllFunction, "vandro_unlock_all_address"), 0, 0, 0, 0, longTimeout);
}

bool ARM_VANDRO_RPC_MemoryInterfaceV1::rpcCanFlush() { return flushFunction != 0; }

int ARM_VANDRO_RPC_MemoryInterfaceV1::rpcFlush()
{
  return (int)call(linked(flushFunction, "vandro_flush_address"));
}

uint32_t ARM_VANDRO_RPC_MemoryInterfaceV1::rpcSectorSize(uint32_t address)
{
  return sectorSizeFunction ? call(sectorSizeFunction, address) : 0;
}
