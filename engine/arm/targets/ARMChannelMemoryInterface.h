// ARMChannelMemoryInterface: the memory of an ARM target while a flash
// loader runs on it.  The memory operations become six loader operations
// (erase, write, read, fill, verify and the loader's start and stop) that a
// derived class carries out over its protocol.  A window of target memory
// may be kept as a host copy: the loader's own RAM, saved before the loader
// was downloaded.  Accesses inside the window use the copy and never reach
// the target, so a program that overwrites the loader's RAM is held back
// until the loader has stopped and the copy is written back.
#ifndef MORVALEN_ARMCHANNELMEMORYINTERFACE_H
#define MORVALEN_ARMCHANNELMEMORYINTERFACE_H

#include <QString>
#include <cstdint>
#include <vector>

#include "TargetMemoryInterface.h"

class ARMTargetInterface;

class ARMChannelMemoryInterface : public TargetMemoryInterface
{
public:
  // Loader status codes: 1 success, -1 to -10 the errors below.
  enum Status {
    statusOK = 1,
    statusTimedOut = -1,
    statusLocked = -2,
    statusNotImplemented = -3,
    statusNoGeometryMemory = -4,
    statusNoDriver = -5,
    statusCFIError = -6,
    statusInvalidRange = -7,
    statusInvalidParameter = -8,
    statusInvalidWidth = -9,
    statusInvalidDevice = -10
  };

  ARMChannelMemoryInterface(ARMTargetInterface *target, int operationTimeout, int longTimeout);
  ~ARMChannelMemoryInterface() override;

  // ---- Loader operations ------------------------------------------------------
  // Starts the loader at its entry point; the base only resets the status.
  virtual void startLoader(uint32_t entry, bool hasParameter, uint32_t parameter, bool thumb);
  virtual void stopLoader() = 0;
  virtual void loaderErase(uint32_t address, uint32_t length, uint32_t &erasedStart, uint32_t &erasedLength) = 0;
  virtual void loaderWrite(uint32_t address, uint32_t length, const unsigned char *data) = 0;
  virtual void loaderRead(uint32_t address, uint32_t length, unsigned char *buffer) = 0;
  virtual void loaderFill(uint32_t address, uint32_t length, unsigned char value) = 0;
  virtual bool loaderVerify(uint32_t address, uint32_t length, const unsigned char *data) = 0;

  // ---- The saved window -------------------------------------------------------
  // Reads [start, end] of target memory into the host copy; an earlier copy
  // is written back (when changed) and freed first.
  void saveWindow(uint32_t start, uint32_t end);
  // True when the loader's memory operations changed the copy.
  bool windowOverwritten() const { return windowBuffer != nullptr && windowDirty; }
  // Writes the copy to the target and clears the mark.
  void restoreWindow();
  // Frees the copy without writing it.
  void discardWindow();
  bool hasWindow() const { return windowBuffer != nullptr; }
  uint32_t windowFirst() const { return windowStart; }
  uint32_t windowLast() const { return windowEnd; }

  // ---- TargetMemoryInterface ---------------------------------------------------
  // The checksum-verify capability: false here.
  bool supportsDifferentialDownload() override;
  bool canEraseAll() override;
  bool canErase() override;
  bool needsEraseBeforeProgramming() override;
  bool canLockAll() override;
  bool canLock() override;
  bool canUnlockAll() override;
  bool canUnlock() override;
  bool canVerify() override;
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override;
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override;
  void fillBytes(unsigned address, unsigned length, unsigned char value) override;
  bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override;
  void erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength) override;
  void lock(unsigned address, unsigned length) override;
  void lockAll() override;
  void unlock(unsigned address, unsigned length) override;
  void unlockAll() override;
  // The target's memory description.
  AddressRangeList &accessibleRanges() override;
  bool isAccessible(unsigned address, unsigned length) override;

  // ---- Measured speeds and status --------------------------------------------
  int measuredWriteSpeed() const { return writeSpeed; }
  int measuredEraseSpeed() const { return eraseSpeed; }
  int measuredVerifySpeed() const { return verifySpeed; }
  int status() const { return lastStatus; }
  int operationTimeoutMs() const { return operationTimeout; }
  int longTimeoutMs() const { return longTimeout; }
  ARMTargetInterface *targetInterface() const { return target; }

  // The operation's failure text with the error code's text appended
  // (": memory is locked" for -2); other codes leave it alone.
  static QString failureText(const char *operation, int code);
  // The text of an error code, empty for codes without one.
  static const char *statusText(int code);
  // Throws the operation's failure text with the code's text; the code
  // becomes the last status.
  [[noreturn]] void fail(const char *operation, int code);

protected:
  // True when both ends of [address, address + length) lie in read-write
  // ranges of the target's memory description.
  bool inReadWriteMemory(uint32_t address, uint32_t length);
  // Bytes per second for a transfer, rounded down to a multiple of 4; the
  // old value when no time has passed.
  static int speedOf(uint64_t bytes, int64_t elapsedMs, int old);

  ARMTargetInterface *target; // not owned
  int operationTimeout;
  int longTimeout;
  unsigned char *windowBuffer = nullptr;
  uint32_t windowStart = 0, windowEnd = 0, windowSize = 0;
  bool windowDirty = false;
  int writeSpeed = 0, eraseSpeed = 0, verifySpeed = 0;
  int lastStatus = statusOK;

private:
  // The parts of [address, address + length) before, inside and after the
  // window; each call gets an offset into the range and a length.
  template <typename Outside, typename Inside>
  void split(uint32_t address, uint32_t length, Outside outside, Inside inside);
};

#endif
