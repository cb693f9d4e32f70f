#pragma once

#include "AddressRangeList.h"

#include <QString>
#include <cstdint>

// The memory-access part of a target connection.  A subclass supplies the two
// primitives writeBytes and readBytes; typed accesses in the target's byte
// order, fills, string reads, comparisons and chunking are built on them here.
// The capability queries and block limits tell memory programming what the
// memory can do and how large a block each operation takes (0xFFFFFFFF: no
// limit).
class TargetMemoryInterface
{
public:
  TargetMemoryInterface(bool bigEndian, int wordSize, bool canErase);
  virtual ~TargetMemoryInterface();
  TargetMemoryInterface(const TargetMemoryInterface &) = delete;
  TargetMemoryInterface &operator=(const TargetMemoryInterface &) = delete;

  static const unsigned unlimited = 0xFFFFFFFFu;

  virtual bool supportsDifferentialDownload();
  virtual bool canEraseAll();
  virtual bool canErase();
  virtual bool needsEraseBeforeProgramming();
  virtual bool canLockAll();
  virtual bool canLock();
  virtual bool canUnlockAll();
  virtual bool canUnlock();
  virtual bool canVerify();
  virtual bool furtherCapability();

  virtual void writeBytes(unsigned address, unsigned length, const unsigned char *data) = 0;
  // False when the read failed.
  virtual bool readBytes(unsigned address, unsigned length, unsigned char *data) = 0;
  // Latin-1 characters up to a zero byte or maxLength bytes, read in blocks of
  // at most 64 bytes.  A failed read throws (it never returns stale bytes).
  virtual QString readString(unsigned address, unsigned maxLength);
  virtual void writeBlock(unsigned address, unsigned length, const unsigned char *data);
  // last marks the final block of a download, for memories that buffer.
  virtual void writeBlock(unsigned address, unsigned length, const unsigned char *data, bool last);
  virtual bool readBlock(unsigned address, unsigned length, unsigned char *data);
  virtual void fillBytes(unsigned address, unsigned length, unsigned char value);
  // Compares in blocks of at most 1024 bytes; false at the first difference
  // or failed read.
  virtual bool verifyBytes(unsigned address, unsigned length, const unsigned char *data);
  virtual void beginErase();
  virtual void endErase();
  // Erases at least the range and reports the area actually erased through
  // the out-arguments that are not null; the base reports the range itself.
  virtual void erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength);
  virtual void eraseAll();
  virtual bool canEraseFlag();
  virtual void blankCheck(unsigned address, unsigned length);
  virtual void lock(unsigned address, unsigned length);
  virtual void lockAll();
  virtual void unlock(unsigned address, unsigned length);
  virtual void unlockAll();
  virtual void writeUint16s(unsigned address, unsigned count, const uint16_t *values);
  virtual bool readUint16s(unsigned address, unsigned count, uint16_t *values);
  virtual void fillUint16(unsigned address, unsigned count, uint16_t value);
  virtual void writeUint32s(unsigned address, unsigned count, const uint32_t *values);
  virtual bool readUint32s(unsigned address, unsigned count, uint32_t *values);
  virtual void fillUint32(unsigned address, unsigned count, uint32_t value);
  // The single-value peeks throw HException naming the address when the read
  // fails.
  virtual void pokeUint8(unsigned address, unsigned value);
  virtual unsigned peekUint8(unsigned address);
  virtual void pokeUint16(unsigned address, unsigned value);
  virtual unsigned peekUint16(unsigned address);
  virtual void pokeUint32(unsigned address, unsigned value);
  virtual unsigned peekUint32(unsigned address);
  virtual void pokeWord(unsigned address, uint64_t value);
  virtual uint64_t peekWord(unsigned address);
  virtual void pokeValue(unsigned address, int size, uint64_t value);
  virtual uint64_t peekValue(unsigned address, int size);
  virtual bool isBigEndian();
  // True when one accessible range holds the whole of [address, address + length - 1].
  virtual bool isAccessible(unsigned address, unsigned length);
  virtual AddressRangeList &accessibleRanges();
  virtual void flush();
  virtual unsigned furtherBlockLimitA();
  virtual unsigned furtherBlockLimitB();
  virtual unsigned writeBlockLimit();
  virtual unsigned readBlockLimit();
  virtual unsigned furtherBlockLimitC();
  virtual unsigned fillBlockLimit();
  virtual unsigned eraseBlockLimit();
  virtual unsigned lockBlockLimit();
  virtual unsigned unlockBlockLimit();
  virtual unsigned verifyBlockLimit();

  void setBigEndian(bool on) { bigEndian = on; }
  int wordSizeInBytes() const { return wordSize; }
  int hexDigitCount() const { return hexDigits; }
  void setHexDigitCount(int digits) { hexDigits = digits; }
  // How many bytes may be read in one go from the address: up to the last
  // address of the accessible range holding it, 0 when none holds it.
  uint64_t readableLength(unsigned address) const;

  // The message of a failed read at an address.
  static QString readFailedText(unsigned address);

protected:
  // Reads or throws the failed-read error.
  void readOrThrow(unsigned address, unsigned length, unsigned char *data);

  bool bigEndian;
  int wordSize;
  AddressRangeList *ranges;
  bool canEraseValue;
  int hexDigits;
};
