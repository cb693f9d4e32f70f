#include "LoaderTargetInterface.h"

#include "HDataLink.h"
#include "HException.h"

namespace {

// The byte links' own time-out text speaks of an adapter; a loader's
// link is named instead.
template <typename F>
auto onLink(LoaderTargetInterface *target, F f) -> decltype(f())
{
  try {
    return f();
  } catch (HException &e) {
    if (e.message == "hardware error: target JTAG adapter data link read timed out")
      e.message = "hardware error: " + target->linkName() + " read timed out";
    throw;
  }
}

} // namespace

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
  onLink(this, [&] { loaderWrite(connectedLink(), address, length, data); });
}

bool LoaderTargetInterface::loaderReadMemory(unsigned address, unsigned length, unsigned char *data)
{
  onLink(this, [&] { loaderRead(connectedLink(), address, length, data); });
  return true;
}

bool LoaderTargetInterface::loaderVerifyMemory(unsigned address, unsigned length, const unsigned char *data)
{
  return onLink(this, [&] { return loaderVerify(connectedLink(), address, length, data); });
}

void LoaderTargetInterface::loaderEraseMemory(unsigned address, unsigned length, unsigned *erasedAddress,
                                              unsigned *erasedLength)
{
  onLink(this, [&] { loaderErase(connectedLink(), address, length); });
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
std::string LoaderTargetInterface::linkName() { return "loader link"; }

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
  onLink(this, [&] { loaderEraseAll(connectedLink()); });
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
    onLink(this, [&] { loaderConnect(*opened, true); });
  } catch (...) {
    delete opened;
    throw;
  }
  delete link;
  link = opened;
}

void LoaderTargetInterface::disconnect()
{
  onLink(this, [&] { loaderDisconnect(connectedLink()); });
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
  onLink(this, [&] { loaderGetInfo(connectedLink(), info); });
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
