#include "WigglerOperations.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <linux/ppdev.h>
#include <map>
#include <string>

#include "ParallelPort.h"

namespace {

enum : uint8_t { TMS = 0x02, TCK = 0x04, TDI = 0x08 };

struct Driver
{
  int descriptor = -1;
  int variant = 0;
  uint8_t dataShadow = 0;
  // The reason of the last failed open; owned here, so a long path or
  // error text never runs past a fixed buffer.
  std::string error;
};

std::map<const ARMDState *, Driver> &drivers()
{
  static std::map<const ARMDState *, Driver> all;
  return all;
}
Driver &driver(ARMDState *s) { return drivers()[s]; }

uint8_t nsrstBit(const Driver &d) { return d.variant ? 0x10 : 0x01; }

void writeData(Driver &d)
{
  uint8_t v = d.dataShadow;
  parallelPort().ioctl(d.descriptor, PPWDATA, &v);
}

void setBit(ARMDState *s, uint8_t bit, int level)
{
  Driver &d = driver(s);
  const uint8_t next = level ? uint8_t(d.dataShadow | bit) : uint8_t(d.dataShadow & ~bit);
  if (next == d.dataShadow)
    return;
  d.dataShadow = next;
  writeData(d);
}

int wOpen(ARMDState *s, const char *path, const ARMDConfig *config, char *info)
{
  Driver &d = driver(s);
  if (info)
    info[0] = 0;
  const uint32_t flags = config ? config->configFlags : s->configFlags;
  d.variant = (flags & Wiggler14Pin) ? 1 : 0;
  const char *name = path ? path : "";
  const int fd = parallelPort().open(name, O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    d.error = std::string("cannot open ") + name + " (" + std::strerror(errno) + ")";
    s->errorMessage = d.error.c_str();
    return 0;
  }
  // A device that takes no parallel-port requests (a plain file, a
  // terminal) is no parallel port; a port another program holds is busy.
  auto refused = [&](int why) {
    parallelPort().close(fd);
    d.error = why == ENOTTY || why == EINVAL || why == ENOSYS ? std::string(name) + " is not a parallel port"
                                                              : std::string("parallel port ") + name + " already in use";
    s->errorMessage = d.error.c_str();
    return 0;
  };
  if (!(flags & WigglerSharing) && parallelPort().ioctl(fd, PPEXCL, nullptr) < 0)
    return refused(errno);
  if (parallelPort().ioctl(fd, PPCLAIM, nullptr) < 0)
    return refused(errno);
  d.descriptor = fd;
  uint8_t data = 0;
  parallelPort().ioctl(fd, PPRDATA, &data);
  d.dataShadow = uint8_t(data | (d.variant ? 0xE0 : 0xF0));
  // The reset released at the connector, whichever way the cable drives it.
  if (flags & WigglerNSRSTNotInverted)
    d.dataShadow |= nsrstBit(d);
  else
    d.dataShadow &= uint8_t(~nsrstBit(d));
  writeData(d);
  if (config)
    s->setConfig(*config);
  return 1;
}

int wClose(ARMDState *s)
{
  auto it = drivers().find(s);
  if (it == drivers().end() || it->second.descriptor < 0)
    return 1;
  parallelPort().ioctl(it->second.descriptor, PPRELEASE, nullptr);
  parallelPort().close(it->second.descriptor);
  drivers().erase(it);
  return 1;
}

int wSetSpeed(ARMDState *s, uint32_t frequency)
{
  uint64_t delay = 600000u / (uint64_t(frequency) + 1) + 1;
  if (delay > 255)
    delay = 255;
  s->configFlags = (s->configFlags & ~0xFF00u) | (uint32_t(delay) << 8);
  return 1;
}

void wSetTDI(ARMDState *s, int level) { setBit(s, TDI, level); }
void wSetTMS(ARMDState *s, int level) { setBit(s, TMS, level); }
void wSetTCK(ARMDState *s, int level) { setBit(s, TCK, level); }

void wClockTCK(ARMDState *s)
{
  Driver &d = driver(s);
  ++s->clocks;
  int n = int((s->configFlags >> 8) & 0xFF);
  if (n < 1)
    n = 1;
  d.dataShadow = uint8_t(d.dataShadow & ~TCK);
  for (int i = 0; i < n; ++i)
    writeData(d);
  d.dataShadow = uint8_t(d.dataShadow | TCK);
  for (int i = 0; i < n; ++i)
    writeData(d);
}

int wGetTDO(ARMDState *s)
{
  uint8_t status = 0;
  parallelPort().ioctl(driver(s).descriptor, PPRSTATUS, &status);
  return (status & 0x80) ? 0 : 1;
}

void wSetNSRST(ARMDState *s, int level)
{
  const Driver &d = driver(s);
  const bool notInverted = s->configFlags & WigglerNSRSTNotInverted;
  setBit(s, nsrstBit(d), notInverted ? level : !level);
}

} // namespace

uint8_t Wiggler_dataShadow(const ARMDState *s)
{
  auto it = drivers().find(s);
  return it == drivers().end() ? 0 : it->second.dataShadow;
}

void ARMD_initWigglerOperations(ARMDState *s, int variant)
{
  ARMD_resetOperations(s);
  ARMD_initScanOperations(s);
  ARMDOperations &o = s->operations;
  o.ARMD_open = wOpen;
  o.ARMD_close = wClose;
  o.ARMD_setSpeed = wSetSpeed;
  o.ARMD_setTDI = wSetTDI;
  o.ARMD_setTMS = wSetTMS;
  o.ARMD_setTCK = wSetTCK;
  o.ARMD_clockTCK = wClockTCK;
  o.ARMD_getTDO = wGetTDO;
  o.ARMD_setNSRST = wSetNSRST;
  Driver &d = driver(s);
  d = Driver();
  d.variant = variant;
}
