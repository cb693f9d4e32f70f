#include "TarvikARMv7MDebugInterface.h"

TarvikARMv7MDebugInterface::TarvikARMv7MDebugInterface(ARMDState *state, ARMv7MDebugInterface::Host host,
                                                       TarvikADIv5DebugInterface::Host adiHost)
    : TarvikADIv5DebugInterface(state, std::move(adiHost)), ARMv7MDebugInterface(this, std::move(host))
{
}

template <class F> auto TarvikARMv7MDebugInterface::bracketed(uint32_t address, F f) -> decltype(f())
{
  if (!peekFlashWorkaround || address >= 0x20000000u || !beginDebugAccess)
    return f();
  beginDebugAccess();
  struct End
  {
    std::function<void()> &end;
    ~End()
    {
      if (end)
        end();
    }
  } closing{endDebugAccess};
  return f();
}

void TarvikARMv7MDebugInterface::readMemory(uint32_t address, uint32_t length, uint8_t *buffer)
{
  bracketed(address, [&] { ARMv7MDebugInterface::readMemory(address, length, buffer); });
}

uint32_t TarvikARMv7MDebugInterface::readHalfword(uint32_t address)
{
  return bracketed(address, [&] { return ARMv7MDebugInterface::readHalfword(address); });
}

uint32_t TarvikARMv7MDebugInterface::peekWord(uint32_t address)
{
  return bracketed(address, [&] { return ARMv7MDebugInterface::peekWord(address); });
}

bool TarvikARMv7MDebugInterface::setDebugInterfaceProperty(const QString &name, uint32_t value)
{
  if (name != QLatin1String("peek_flash_workaround"))
    return false;
  peekFlashWorkaround = value != 0;
  return true;
}

void TarvikARMv7MDebugInterface::connect(bool open, bool assertReset)
{
  peekFlashWorkaround = false;
  TarvikADIv5DebugInterface::connect(open, assertReset);
}
