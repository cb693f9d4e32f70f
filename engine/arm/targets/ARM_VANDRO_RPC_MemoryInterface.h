// ARM_VANDRO_RPC_MemoryInterface: flash programming through a loader that
// runs on the target as a server of remote calls.  The host starts the
// loader, which reports its communication buffer and stops at a
// breakpoint; from then on every flash operation sets the core registers,
// runs one function of the loader until it returns and reads its result.
// Data travel through the communication buffer in target RAM.  The two
// protocol versions differ in how they find the functions: V1 by the
// library's API symbols, V2 through the loader's driver table.
#ifndef MORVALEN_ARM_VANDRO_RPC_MEMORYINTERFACE_H
#define MORVALEN_ARM_VANDRO_RPC_MEMORYINTERFACE_H

#include <cstdint>
#include <functional>
#include <vector>

#include "ARMChannelMemoryInterface.h"

class ARMTargetInterfaceRegisters;
class ElfFile;

class ARM_VANDRO_RPC_MemoryInterface : public ARMChannelMemoryInterface
{
public:
  // The time-out of the start breakpoint.
  enum { startTimeout = 5000 };
  // Read-back pieces of a verify without a CRC function.
  enum : uint32_t { verifyPiece = 16384 };
  // The largest page of the host page cache.
  enum : uint32_t { maximumCachePage = 0x100000 };

  // A V2 loader when the image defines vandro_drivers, else a V1 loader.
  static ARM_VANDRO_RPC_MemoryInterface *create(ARMTargetInterface *target, const ElfFile &loader,
                                                int operationTimeout, int longTimeout);
  ARM_VANDRO_RPC_MemoryInterface(ARMTargetInterface *target, const ElfFile &loader, int operationTimeout,
                                 int longTimeout);
  ~ARM_VANDRO_RPC_MemoryInterface() override;

  // ---- Loader operations ------------------------------------------------------
  void startLoader(uint32_t entry, bool hasParameter, uint32_t parameter, bool thumb) override;
  void stopLoader() override;
  void loaderErase(uint32_t address, uint32_t length, uint32_t &erasedStart, uint32_t &erasedLength) override;
  void loaderWrite(uint32_t address, uint32_t length, const unsigned char *data) override;
  void loaderRead(uint32_t address, uint32_t length, unsigned char *buffer) override;
  void loaderFill(uint32_t address, uint32_t length, unsigned char value) override;
  bool loaderVerify(uint32_t address, uint32_t length, const unsigned char *data) override;

  // ---- Remote calls: each answers a status (1 success or an error code) --------
  virtual int rpcWrite(uint32_t address, uint32_t buffer, uint32_t count) = 0;
  virtual int rpcFill(uint32_t address, uint32_t value, uint32_t count) = 0;
  virtual bool rpcCanRead(uint32_t address) = 0;
  virtual int rpcRead(uint32_t buffer, uint32_t address, uint32_t count) = 0;
  virtual int rpcErase(uint32_t address, uint32_t size, uint32_t &erasedStart, uint32_t &erasedSize) = 0;
  virtual int rpcEraseAll() = 0;
  virtual int rpcLock(uint32_t address, uint32_t size) = 0;
  virtual int rpcLockAll() = 0;
  virtual bool rpcCanUnlock(uint32_t address) = 0;
  virtual int rpcUnlock(uint32_t address, uint32_t size) = 0;
  virtual bool rpcCanUnlockAll() = 0;
  virtual int rpcUnlockAll() = 0;
  virtual bool rpcCanFlush() = 0;
  virtual int rpcFlush() = 0;
  bool rpcHasCRC() const { return crcFunction != 0; }
  // The loader's CRC register after the range (not complemented).
  uint32_t rpcCRC(uint32_t address, uint32_t size, uint32_t initial);
  virtual uint32_t rpcSectorSize(uint32_t address) = 0;

  // The sector that holds the address: its start (the address rounded down
  // to a multiple of the sector size) and size; 0 and 0 when unknown.
  void sectorContaining(uint32_t address, uint32_t length, uint32_t &start, uint32_t &size);

  // ---- TargetMemoryInterface ---------------------------------------------------
  // True when the loader has vandro_crc32.
  bool supportsDifferentialDownload() override;
  void eraseAll() override;
  void lock(unsigned address, unsigned length) override;
  void lockAll() override;
  void unlock(unsigned address, unsigned length) override;
  void unlockAll() override;
  // Writes the cached page, or asks the loader to flush.
  void flush() override;

  // ---- State -----------------------------------------------------------------
  bool serverIsRunning() const { return serverRunning; }
  uint32_t communicationBuffer() const { return bufferStart; }
  uint32_t communicationBufferSize() const { return bufferSize; }
  uint32_t loaderStackPointer() const { return loaderStack; }
  uint32_t loaderReturnAddress() const { return loaderReturn; }
  bool hasCache() const { return !cache.empty(); }
  uint32_t cachePageSize() const { return (uint32_t)cache.size(); }
  bool sectorsKnown() const { return geometryKnown; }
  uint32_t crcFunctionAddress() const { return crcFunction; }
  uint32_t exitFunctionAddress() const { return exitFunction; }

protected:
  // The address of a defined symbol of the loader, 0 when there is none.
  uint32_t symbol(const char *name) const;
  // A remote call on the loader's stack (or the given one); its r0.
  uint32_t call(uint32_t function, uint32_t r0 = 0, uint32_t r1 = 0, uint32_t r2 = 0, uint32_t r3 = 0,
                int timeoutMs = -1, uint32_t sp = 0);
  // Called once the server has started: V2 reads its driver table.
  virtual void serverStarted() {}
  // The sector of the loader's flash that holds the address; false when
  // none is known.  V2 walks its drivers' geometry, V1 asks the loader.
  virtual bool sectorAt(uint32_t address, uint32_t &start, uint32_t &size);
  // Every sector of every driver, for sector-wise erase all; false when
  // the loader has no geometry to walk.
  virtual bool allSectors(std::vector<std::pair<uint32_t, uint32_t>> &sectors);
  // Reads words of target memory in its byte order or throws.
  void readWords(uint32_t address, uint32_t count, uint32_t *words);

  const ElfFile &loader;
  TargetMemoryInterface *memory; // the target's own, for buffer transfers
  bool serverRunning = false;
  uint32_t crcFunction = 0;
  uint32_t exitFunction = 0;
  uint32_t sectorSizeFunction = 0;
  uint32_t bufferStart = 0;
  uint32_t loaderStack = 0;
  uint32_t loaderReturn = 0;
  uint32_t bufferSize = 0;
  // The host page cache: one page of cachePageSize() bytes at cachePage.
  std::vector<unsigned char> cache;
  uint32_t cacheMask = 0;
  uint32_t cachePage = 0xFFFFFFFFu;
  bool cacheValid = false;
  bool geometryKnown = false;

private:
  struct BreakpointRegisters
  {
    uint32_t r0 = 0, r1 = 0, r2 = 0, r3 = 0, sp = 0, lr = 0;
  };
  // Runs the loader to its next breakpoint after `prepare` has set its
  // registers, inside debug access (ended on every path); false when it
  // did not stop in time.
  bool runToBreakpoint(int timeoutMs, BreakpointRegisters &stop,
                       const std::function<void(ARMTargetInterfaceRegisters &)> &prepare);
  // Reports a loader's exit: success is silent, a message or an error code
  // other than the host's last status throws.
  void reportExit(uint32_t status, uint32_t messageAddress);
  // A zero-terminated UTF-8 text of target memory, at most 1024 bytes.
  QString readMessage(uint32_t address);
  // Sets the PC (and the Thumb state from bit 0) for a run of the loader.
  void setPC(uint32_t address);
  // Erases one block, unlocking it and trying once more when it is locked.
  int eraseWithRetry(uint32_t address, uint32_t size, uint32_t &erasedStart, uint32_t &erasedSize);
  void eraseSectorWise(uint32_t address, uint32_t length, uint32_t &erasedStart, uint32_t &erasedLength);
  // Writes through the communication buffer in pieces.
  void writeThroughBuffer(uint32_t address, uint32_t length, const unsigned char *data);
  // Writes the cached page to the loader (when one is cached).
  void flushCache();
};

#endif
