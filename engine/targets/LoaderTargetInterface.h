#pragma once

#include <string>

#include "LoaderProtocol.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"

class HDataLink;
class HIOInterface;

// A target that runs a small resident loader reached over a byte link: no
// debug access, only download, read-back, erase and verification through the
// loader protocol.  It is its own memory interface, so the generic
// programming procedures work over it unchanged.
class LoaderTargetInterface : public TargetInterface, public TargetMemoryInterface
{
public:
  LoaderTargetInterface(const char *name, TargetInterfaceHelperFunctions *helper);
  ~LoaderTargetInterface() override;

  virtual void loaderWriteMemory(unsigned address, unsigned length, const unsigned char *data);
  virtual bool loaderReadMemory(unsigned address, unsigned length, unsigned char *data);
  virtual bool loaderVerifyMemory(unsigned address, unsigned length, const unsigned char *data);
  virtual void loaderEraseMemory(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength);
  virtual unsigned loaderWriteLimit();
  virtual unsigned loaderFurtherLimit();
  virtual unsigned loaderReadLimit();
  virtual unsigned loaderFillLimit();
  virtual unsigned loaderEraseLimit();
  virtual unsigned loaderVerifyLimit();
  // Opens the byte link to the loader.
  virtual HDataLink *createLink() = 0;
  // The time-out of both directions of the link, in milliseconds.
  virtual int linkTimeout();
  // What the link is, as its errors name it ("serial link /dev/ttyS0").
  virtual std::string linkName();

  // Memory interface.
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override;
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override;
  bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override;
  void erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength) override;
  // Both the memory's and the interface's: the loader's erase-all request,
  // without log group or progress.
  void eraseAll() override;
  unsigned writeBlockLimit() override;
  unsigned readBlockLimit() override;
  unsigned furtherBlockLimitC() override;
  unsigned fillBlockLimit() override;
  unsigned eraseBlockLimit() override;
  unsigned verifyBlockLimit() override;

  // Target interface.
  using TargetInterface::connect;
  void connect(const QString &connection, bool identify) override;
  // When the loader does not answer, the link stays and the interface stays
  // connected.
  void disconnect() override;
  bool isConnected() override;
  bool isStopped() override;
  TargetMemoryInterface *flashMemory() override;
  TargetMemoryInterface *memory() override;
  void reset(bool stayHalted, bool forDownload) override;
  void go() override;
  void resumeWith(int, int) override;
  void step(int, int) override;
  void stop() override;
  void prepareToVerify(bool) override;
  bool eraseAllBeforeDownload() override;

  void loaderInfo(LoaderInfo &info);

  // Exact transfers for the data-link code over a loader's link: fewer bytes
  // than asked throw "read timed out" or "write timed out".
  static void readAll(HIOInterface &link, void *buffer, int count);
  static void writeAll(HIOInterface &link, const void *buffer, int count);

protected:
  HDataLink &connectedLink();

  HDataLink *link = nullptr;
  int timeout = 5000;
};
