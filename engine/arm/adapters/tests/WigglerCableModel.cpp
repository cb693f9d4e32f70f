/*
 * Answers ppdev requests from one modelled data register. The constructor installs the object as
 * the port and the destructor puts the previous one back, so nested models must be destroyed in
 * reverse order. A data write updates nSRST, may clock the wire and keeps the TDO bit, which
 * status reads report until the next clock.
 */
#include "WigglerCableModel.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <linux/ppdev.h>

WigglerCableModel::WigglerCableModel(int v, std::string p) : variant(v), path(std::move(p))
{
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  const uint16_t loop = 0xE7FE;
  model.writeBytes(0x100, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
  model.setSystemReset(true);
  model.setSystemReset(false);
  before = setParallelPort(this);
}

WigglerCableModel::~WigglerCableModel() { setParallelPort(before); }

int WigglerCableModel::open(const char *p, int)
{
  if (path != p) {
    errno = ENOENT;
    return -1;
  }
  return 42;
}

int WigglerCableModel::close(int)
{
  ++closes;
  return 0;
}

int WigglerCableModel::ioctl(int descriptor, unsigned long request, void *argument)
{
  if (descriptor != 42) {
    errno = EBADF;
    return -1;
  }
  uint8_t *byte = static_cast<uint8_t *>(argument);
  switch (request) {
  case PPEXCL:
    ++exclusiveRequests;
    if (heldByAnother) {
      errno = EBUSY;
      return -1;
    }
    return 0;
  case PPCLAIM:
    // A client that shares the port skips PPEXCL and meets the other holder only here.
    if (heldByAnother) {
      errno = EBUSY;
      return -1;
    }
    ++claims;
    return 0;
  case PPRELEASE: ++releases; return 0;
  case PPRDATA: *byte = data; return 0;
  case PPWDATA: {
    ++dataWrites;
    const uint8_t old = data;
    data = *byte;
    const uint8_t resetBit = variant ? 0x10 : 0x01;
    const bool pin = data & resetBit;
    pins->setNSRST(nsrstInverted ? !pin : pin);
    // Only a rising TCK clocks: 0x00 then 0x06 gives one clock with TMS high and TDI low, and
    // writing 0x06 again gives none.
    if (!(old & 0x04) && (data & 0x04))
      tdo = pins->clock(data & 0x02, data & 0x08, false);
    return 0;
  }
  case PPRSTATUS: *byte = tdo ? 0x00 : 0x80; return 0;
  default: errno = EINVAL; return -1;
  }
}
