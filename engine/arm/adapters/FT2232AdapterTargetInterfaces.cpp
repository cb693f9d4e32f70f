// The rows of the FT2232 adapter table and the leaves' pin rewrites.
#include "AmontecJTAGkeyTargetInterface.h"
#include "GenericFT2232TargetInterface.h"
#include "HolvardTargetInterface.h"
#include "OlimexARMUSBTargetInterface.h"
#include "TarvikFT2232TargetInterface.h"
#include "XverveSignalyzerHTargetInterface.h"

#include <cstring>

namespace {
// Pin words: value, pins, value 2, nTRST, inv., nSRST, inv., four SWD
// masks, connected LED, inv., running LED, inv., disconnected value, pins.
FT2232Pins row(uint16_t value, uint16_t direction, uint16_t trst, uint16_t srst, uint16_t srstXor, uint16_t connected,
               uint16_t connectedXor, uint16_t running, uint16_t runningXor, uint16_t disconnectedValue,
               uint16_t disconnectedDirection)
{
  FT2232Pins p;
  p.outputValue = value;
  p.outputDirection = direction;
  p.trstMask = trst;
  p.srstMask = srst;
  p.srstXORMask = srstXor;
  p.connectedLedMask = connected;
  p.connectedLedXORMask = connectedXor;
  p.runningLedMask = running;
  p.runningLedXORMask = runningXor;
  p.disconnectedOutputValue = disconnectedValue;
  p.disconnectedOutputDirection = disconnectedDirection;
  return p;
}

bool yes(const QString &v) { return v == QLatin1String("Yes"); }
} // namespace

const FTD2xxARMTargetInterface::Row GenericFT2232TargetInterface::row = {
  "0x0403", "0x6001;0x6010;0x6011;0x6014", "", ::row(0x0C08, 0x0F1B, 0x0400, 0x0200, 0, 0, 0, 0, 0, 0, 0), Channel};
const FTD2xxARMTargetInterface::Row TarvikFT2232TargetInterface::row = {
  "0x0403", "0x6010", "Tarvik FT2232", ::row(0x0308, 0x031B, 0x0100, 0x0200, 0, 0x0010, 0x0010, 0, 0, 0, 0), 0};
const FTD2xxARMTargetInterface::Row XverveSignalyzerHTargetInterface::row = {
  "0x0403", "0xBCA2", "Xverve Signalyzer H", ::row(0x0008, 0x1F0B, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  Channel | SRSTOpenDrain | TRSTOpenDrain};
const FTD2xxARMTargetInterface::Row AmontecJTAGkeyTargetInterface::row = {
  "0x0403", "0xCFF8", "Amontec JTAGkey", ::row(0x0C08, 0x0F1B, 0, 0, 0, 0x1000, 0, 0x2000, 0, 0x0010, 0x0010),
  SRSTOpenDrain | TRSTOpenDrain};
const FTD2xxARMTargetInterface::Row HolvardTargetInterface::row = {
  "0x0403", "0x6010", "Holvard", ::row(0x0708, 0x0FFB, 0x0200, 0x0100, 0, 0x0800, 0x0800, 0x0400, 0x0400, 0, 0), 0};

FTD2xxARMTargetInterface::Row OlimexARMUSBTargetInterface::rowFor(const char *productIds, const char *displayName)
{
  return {"0x15BA", productIds, displayName, ::row(0x0408, 0x0F1B, 0x0400, 0x0200, 0x0200, 0, 0, 0x0800, 0x0800, 0, 0x0200),
          TRSTOpenDrain};
}

GenericFT2232TargetInterface::GenericFT2232TargetInterface(TargetInterfaceHelperFunctions *h,
                                                           ARMTargetInterfaceHelperFunctions *a)
    : FTD2xxARMTargetInterface("GenericFT2232TargetInterface", row, h, a)
{
  showsPins = true;
}

TarvikFT2232TargetInterface::TarvikFT2232TargetInterface(TargetInterfaceHelperFunctions *h,
                                                         ARMTargetInterfaceHelperFunctions *a)
    : FTD2xxARMTargetInterface("TarvikFT2232TargetInterface", row, h, a)
{
}

HolvardTargetInterface::HolvardTargetInterface(TargetInterfaceHelperFunctions *h, ARMTargetInterfaceHelperFunctions *a)
    : FTD2xxARMTargetInterface("HolvardTargetInterface", row, h, a)
{
}

XverveSignalyzerHTargetInterface::XverveSignalyzerHTargetInterface(TargetInterfaceHelperFunctions *h,
                                                                   ARMTargetInterfaceHelperFunctions *a)
    : FTD2xxARMTargetInterface("XverveSignalyzerHTargetInterface", row, h, a)
{
}

AmontecJTAGkeyTargetInterface::AmontecJTAGkeyTargetInterface(TargetInterfaceHelperFunctions *h,
                                                             ARMTargetInterfaceHelperFunctions *a)
    : FTD2xxARMTargetInterface("AmontecJTAGkeyTargetInterface", row, h, a)
{
}

OlimexARMUSBTargetInterface::OlimexARMUSBTargetInterface(TargetInterfaceHelperFunctions *h,
                                                         ARMTargetInterfaceHelperFunctions *a, const char *productIds,
                                                         const char *displayName)
    : FTD2xxARMTargetInterface(std::strcmp(displayName, "Olimex ARM-USB-TINY") == 0 ? "OlimexARMUSBTinyTargetInterface"
                                                                                    : "OlimexARMUSBOCDTargetInterface",
                               rowFor(productIds, displayName), h, a)
{
}

// The pin rewrites from the open-drain options (o nTRST, s nSRST).
void OlimexARMUSBTargetInterface::adjustPinConfiguration()
{
  const bool o = yes(option("trstOpenDrain"));
  const uint16_t v = pin(0);
  setPin(0, uint16_t((v & ~0x0500) + (o ? 0x0400 : 0x0100)));
  setPin(3, o ? 0x0400 : 0x0100);
}

void AmontecJTAGkeyTargetInterface::adjustPinConfiguration()
{
  const bool o = yes(option("trstOpenDrain")), s = yes(option("srstOpenDrain"));
  const uint16_t t = uint16_t((pin(0) & ~0x0500) + (o ? 0x0400 : 0x0100));
  setPin(0, uint16_t((t & ~0x0A00) + (s ? 0x0800 : 0x0200)));
  setPin(3, o ? 0x0400 : 0x0100);
  setPin(5, s ? 0x0800 : 0x0200);
}

void XverveSignalyzerHTargetInterface::adjustPinConfiguration()
{
  const bool o = yes(option("trstOpenDrain")), s = yes(option("srstOpenDrain"));
  const uint16_t t = uint16_t((pin(0) & ~0x0600) + (o ? 0x0400 : 0x0200));
  setPin(0, uint16_t((t & ~0x1800) + (s ? 0x1000 : 0x0800)));
  setPin(3, o ? 0x0400 : 0x0200);
  setPin(5, s ? 0x1000 : 0x0800);
}
