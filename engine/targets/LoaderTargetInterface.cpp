#include "LoaderTargetInterface.h"

#include "HDataLink.h"
#include "HException.h"

LoaderTargetInterface::LoaderTargetInterface(const char *name, TargetInterfaceHelperFunctions *helper)
    : TargetInterface(0x14F, name, helper), TargetMemoryInterface(false, 0, true)
{
}

LoaderTargetInterface::~LoaderTargetInterface()
{
  delete link;
}

HDataLink &LoaderTargetInterface::connectedLink()
{
  if (!link)
    throw HException("target not connected");
  return *link;
}

void LoaderTargetInterface::loaderWriteMemory(unsigned address, unsigned length, const unsigned char *data)
{
  loaderWrite(connectedLink(), address, length, data);
}

bool LoaderTargetInterface::loaderReadMemory(unsigned address, unsigned length, unsigned char *data)
{
  loaderRead(connectedLink(), address, length, data);
  return true;
}

bool LoaderTargetInterface::loaderVerifyMemory(unsigned address, unsigned length, const unsigned char *data)
{
  return loaderVerify(connectedLink(), address, length, data);
}

void LoaderTargetInterface::loaderEraseMemory(unsigned address, unsigned length, unsigned *erasedAddress,
                                              unsigned *erasedLength)
{
  loaderErase(connectedLink(), address, length);
  if (erasedAddress)
    *erasedAddress = address;
  if (erasedLength)
    *erasedLength = length;
}

unsigned LoaderTargetInterface::loaderWriteLimit() { return 1024; }
unsigned LoaderTargetInterface::loaderFurtherLimit() { return 1024; }
unsigned LoaderTargetInterface::loaderReadLimit() { return 1024; }
unsigned LoaderTargetInterface::loaderFillLimit() { return 1024; }
unsigned LoaderTargetInterface::loaderEraseLimit() { return 10240; }
unsigned LoaderTargetInterface::loaderVerifyLimit() { return 65536; }
int LoaderTargetInterface::linkTimeout() { return timeout; }

void LoaderTargetInterface::writeBytes(unsigned address, unsigned length, const unsigned char *data)
{
  loaderWriteMemory(address, length, data);
}

bool LoaderTargetInterface::readBytes(unsigned address, unsigned length, unsigned char *data)
{
  return loaderReadMemory(address, length, data);
}

bool LoaderTargetInterface::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
  return loaderVerifyMemory(address, length, data);
}

void LoaderTargetInterface::erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength)
{
  loaderEraseMemory(address, length, erasedAddress, erasedLength);
}

void LoaderTargetInterface::eraseAll()
{
  loaderEraseAll(connectedLink());
}

unsigned LoaderTargetInterface::writeBlockLimit() { return loaderWriteLimit(); }
unsigned LoaderTargetInterface::readBlockLimit() { return loaderReadLimit(); }
unsigned LoaderTargetInterface::furtherBlockLimitC() { return loaderFurtherLimit(); }
unsigned LoaderTargetInterface::fillBlockLimit() { return loaderFillLimit(); }
unsigned LoaderTargetInterface::eraseBlockLimit() { return loaderEraseLimit(); }
unsigned LoaderTargetInterface::verifyBlockLimit() { return loaderVerifyLimit(); }

void LoaderTargetInterface::connect(const QString &, bool)
{
  HDataLink *opened = createLink();
  try {
    const int ms = linkTimeout();
    opened->setTimeouts(ms, ms);
    loaderConnect(*opened, true);
  } catch (...) {
    delete opened;
    throw;
  }
  delete link;
  link = opened;
}

void LoaderTargetInterface::disconnect()
{
  loaderDisconnect(connectedLink());
  delete link;
  link = nullptr;
}

bool LoaderTargetInterface::isConnected() { return link != nullptr; }
bool LoaderTargetInterface::isStopped() { return false; }
TargetMemoryInterface *LoaderTargetInterface::flashMemory() { return this; }
TargetMemoryInterface *LoaderTargetInterface::memory() { return this; }
void LoaderTargetInterface::reset(bool, bool) {}
void LoaderTargetInterface::go() {}
void LoaderTargetInterface::resumeWith(int, int) {}
void LoaderTargetInterface::step(int, int) {}
void LoaderTargetInterface::stop() {}
void LoaderTargetInterface::prepareToVerify(bool) {}
bool LoaderTargetInterface::eraseAllBeforeDownload() { return false; }

void LoaderTargetInterface::loaderInfo(LoaderInfo &info)
{
  loaderGetInfo(connectedLink(), info);
}

void LoaderTargetInterface::readAll(HIOInterface &link, void *buffer, int count)
{
  if (count > 0 && link.read(buffer, count) < count)
    throw HException("read timed out");
}

void LoaderTargetInterface::writeAll(HIOInterface &link, const void *buffer, int count)
{
  if (count > 0 && link.write(buffer, count) < count)
    throw HException("write timed out");
}
