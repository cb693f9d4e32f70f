/*
 * Runs each USB packet written to it as one command on the model's own engine record and queues a
 * full-size reply, which later reads drain in order. bulkWrite cuts a write into packets and
 * execute decodes each by its first byte. The register transfer commands go through access, which
 * turns a request byte into one port operation and its outcome into an acknowledge. The connect
 * command opens the engine record that later transfers rely on. Commands and many of their
 * arguments are kept in public fields, so a test can check what the host sent as well as what it
 * got back.
 */
#include "CMSISDAPProbeModel.h"

#include <algorithm>
#include <cstring>

namespace {
uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put32(uint8_t *p, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}
} // namespace

CMSISDAPProbeModel::CMSISDAPProbeModel(const std::string &serial, const std::string &productText, uint16_t vendor,
                                       uint16_t product)
{
  setIds(vendor, product, serial, "Example", productText);
  UsbInterface itf;
  itf.number = 0;
  itf.interfaceClass = 3;
  itf.endpoints = {{0x81, 64}, {0x01, 64}};
  description.interfaces = {itf};
  // Initial stack pointer, then handler addresses with bit 0 set for Thumb; they point at the code
  // written to 0x100 and 0x200 below.
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  const uint16_t code[] = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC};
  model.writeBytes(0x100, sizeof code, reinterpret_cast<const uint8_t *>(code));
  const uint16_t loop = 0xE7FE;
  model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
  // The reset pulse comes after the memory is filled, so that the core starts from the vectors
  // just written.
  model.setSystemReset(true);
  model.setSystemReset(false);
  // Connecting binds the engine again, to whatever pins points at by then.
  ARMD_initPinOperations(&engine, &wire);
}

int CMSISDAPProbeModel::count(uint8_t command) const
{
  return int(std::count(commands.begin(), commands.end(), command));
}

int CMSISDAPProbeModel::control(int requestType, int request, int value, int, uint8_t *data, int n)
{
  // GET_DESCRIPTOR of the HID report descriptor: one Report Count.
  if (requestType == 0x81 && request == 6 && value == 0x2200 && n >= 2) {
    // The byte after 0x95 is the Report Count. It follows packetSize, so a test that changes the
    // size changes what the host is told; one byte holds at most 255.
    const uint8_t descriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                  0x75, 0x08, 0x95, uint8_t(packetSize), 0x09, 0x01, 0x81, 0x02, 0xC0};
    const int k = std::min(n, int(sizeof descriptor));
    std::memcpy(data, descriptor, size_t(k));
    return k;
  }
  return -32;
}

// Takes whole packets only: with 64-byte packets a write of 256 bytes runs four commands and
// queues 256 reply bytes.
int CMSISDAPProbeModel::bulkWrite(int endpoint, const uint8_t *data, int n)
{
  if (endpoint != 0x01 || n % packetSize)
    return -5;
  int blocks = 0;
  for (int at = 0; at < n; at += packetSize) {
    // The reply starts zeroed and is queued at full size, so bytes a command leaves unset read as
    // 0.
    std::vector<uint8_t> r(size_t(packetSize), 0);
    if (data[at] == 0x06)
      ++blocks;
    execute(data + at, r.data());
    replies.insert(replies.end(), r.begin(), r.end());
  }
  if (blocks)
    packetsPerWrite.push_back(blocks);
  return n;
}

int CMSISDAPProbeModel::bulkRead(int endpoint, uint8_t *data, int n)
{
  if (endpoint != 0x81 || replies.empty())
    return -110;
  const int k = std::min(n, int(replies.size()));
  std::copy(replies.begin(), replies.begin() + k, data);
  replies.erase(replies.begin(), replies.begin() + k);
  return k;
}

// Bit 0 of the request picks AP or DP, bit 1 read or write, bits 2 and 3 the register address.
// 0x05 is thus an AP write to address 4. value is the input of a write and the result of a read.
int CMSISDAPProbeModel::access(uint8_t request, uint32_t &value)
{
  ARMDState *s = &engine;
  const bool ap = request & 1, read = request & 2;
  const int address = request & 0x0C;
  s->operations.ARMD_selectPort(s, ap ? 1 : 0);
  const int ok = read ? s->operations.ARMD_readPortRegister(s, address, 1, &value)
                      : s->operations.ARMD_writePortRegister(s, address, value);
  if (ok)
    return 1;
  // Tell a fault from a port that stayed busy by the sticky error.
  s->operations.ARMD_selectPort(s, 0);
  uint32_t stat = 0;
  s->operations.ARMD_readPortRegister(s, 4, 1, &stat);
  // Bit 5 of CTRL/STAT is STICKYERR. stat starts at 0, so a status read that leaves it untouched
  // counts as WAIT.
  return (stat & 0x20) ? 4 : 2;
}

void CMSISDAPProbeModel::execute(const uint8_t *p, uint8_t *r)
{
  const int size = packetSize;
  commands.push_back(p[0]);
  r[0] = p[0];
  ARMDState *s = &engine;
  switch (p[0]) {
  case 0x00: {
    std::string text;
    if (p[1] == 0xFE) {
      r[1] = 1;
      r[2] = uint8_t(packetCount);
    } else if (p[1] == 0xFF) {
      r[1] = 2;
      r[2] = uint8_t(packetSize);
      r[3] = uint8_t(packetSize >> 8);
    } else if (p[1] == 4) {
      // The length includes the terminating zero: "1.10" is sent as 5 bytes.
      r[1] = uint8_t(firmware.size() + 1);
      std::memcpy(r + 2, firmware.c_str(), firmware.size() + 1);
    } else {
      r[1] = 0;
    }
    break;
  }
  case 0x01:
    if (p[1] == 0)
      hostStatusConnect = p[2];
    else
      hostStatusRunning = p[2];
    r[1] = 0;
    break;
  case 0x02: {
    // Port 0 asks for the probe's default, here SWD. With refuseSWD both 0 and 1 end as port 0:
    // nothing is opened and the reply tells the host to try another port. A request for 2 still
    // opens JTAG.
    int port = p[1] == 0 ? 1 : p[1];
    if (port == 1 && refuseSWD)
      port = 0;
    if (port == 1 || port == 2) {
      ARMDConfig c;
      c.configFlags = port == 1 ? ARMD_SWDMode : 0;
      ARMD_initPinOperations(s, pins);
      s->operations.ARMD_open(s, "probe", &c, nullptr);
      s->operations.ARMD_setNTRST(s, port == 1 ? 0 : 1);
    }
    connectedPort = port;
    r[1] = uint8_t(port);
    break;
  }
  case 0x03: connectedPort = 0; r[1] = 0; break;
  case 0x04:
    transferConfigure.assign(p + 1, p + 6);
    r[1] = 0;
    break;
  case 0x05: {
    ++singleTransfers;
    const int n = p[2];
    // Requests have no fixed stride: a write takes 1 + 4 bytes, a read only 1. After a write at
    // offset 3 the next request is at 8. The first acknowledge other than 1 ends the list, and
    // done leaves out the failed one.
    int at = 3, out = 3, done = 0, ack = 1;
    for (int i = 0; i < n && at < size; ++i) {
      const uint8_t request = p[at++];
      uint32_t value = 0;
      if (!(request & 2)) {
        value = get32(p + at);
        at += 4;
        if (request == 0x05)
          tarWrites.push_back(value);
      }
      ack = access(request, value);
      if (ack != 1)
        break;
      ++done;
      if ((request & 2) && out + 4 <= size) {
        put32(r + out, value);
        out += 4;
      }
    }
    r[1] = uint8_t(done);
    r[2] = uint8_t(ack);
    break;
  }
  case 0x06: {
    ++blockTransfers;
    const int n = p[2] | p[3] << 8;
    const uint8_t request = p[4];
    int done = 0, ack = 1;
    for (int i = 0; i < n; ++i) {
      uint32_t value = 0;
      if (!(request & 2)) {
        // The command header takes 5 bytes and the read reply header 4, so a 64-byte packet
        // carries at most 14 written or 15 read words. A larger count stops here with done telling
        // how many were moved.
        if (5 + 4 * i + 4 > size)
          break;
        value = get32(p + 5 + 4 * i);
      } else if (4 + 4 * i + 4 > size) {
        break;
      }
      ack = access(request, value);
      if (ack != 1)
        break;
      if (request & 2)
        put32(r + 4 + 4 * i, value);
      ++done;
    }
    r[1] = uint8_t(done);
    r[2] = uint8_t(done >> 8);
    r[3] = uint8_t(ack);
    break;
  }
  case 0x08: {
    uint32_t value = get32(p + 2);
    // Request 0x00 is a DP write to address 0, the ABORT register; its acknowledge is not passed
    // on.
    access(0x00, value);
    r[1] = 0;
    break;
  }
  case 0x10: {
    const uint8_t output = p[1], select = p[2];
    swjPins = select;
    if (select & 0x80)
      s->operations.ARMD_setNSRST(s, (output & 0x80) ? 1 : 0);
    if (select & 0x20)
      pins->setNTRST((output & 0x20) != 0);
    r[1] = output;
    break;
  }
  case 0x11: clock = get32(p + 1); r[1] = 0; break;
  case 0x12: {
    // A count byte of 0 means 256 bits. Bits go out on TMS, lowest bit of each byte first, with
    // TDI held high.
    const int bits = p[1] ? p[1] : 256;
    for (int i = 0; i < bits; ++i)
      pins->clock((p[2 + i / 8] >> (i % 8)) & 1, true, false);
    r[1] = 0;
    break;
  }
  case 0x13: r[1] = 0; break;
  case 0x14: {
    const int n = p[1];
    int at = 2, out = 2;
    for (int q = 0; q < n; ++q) {
      const uint8_t info = p[at++];
      // The low 6 bits give the clock count, 0 meaning 64. Info 0x85 is 5 clocks with TMS low and
      // capture on: one TDI byte is consumed and one TDO byte returned. Sequences without capture
      // add nothing to the reply.
      const int bits = (info & 0x3F) ? (info & 0x3F) : 64;
      const bool tms = info & 0x40, capture = info & 0x80;
      const int bytes = (bits + 7) / 8;
      std::vector<uint8_t> tdo(size_t(bytes), 0);
      for (int i = 0; i < bits; ++i) {
        const int bit = pins->clock(tms, (p[at + i / 8] >> (i % 8)) & 1, false);
        if (bit)
          tdo[size_t(i / 8)] |= uint8_t(1 << (i % 8));
      }
      at += bytes;
      if (capture) {
        std::copy(tdo.begin(), tdo.end(), r + out);
        out += bytes;
      }
    }
    r[1] = 0;
    break;
  }
  case 0x15:
    jtagConfiguration.assign(p + 2, p + 2 + p[1]);
    r[1] = 0;
    break;
  case 0x16: {
    // The probe's own TAP walk: from Run-Test/Idle to the IDCODE scan.
    s->operations.ARMD_scanIR(s, 14);
    put32(r + 2, s->operations.ARMD_readDR32(s));
    r[1] = 0;
    break;
  }
  default: r[0] = 0xFF; break;
  }
}
