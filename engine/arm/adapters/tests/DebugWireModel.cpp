#include "DebugWireModel.h"

#include "MemoryAccessPort.h"

namespace {

int parity(uint32_t v)
{
  v ^= v >> 16;
  v ^= v >> 8;
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return int(v & 1);
}

enum : uint32_t { STICKYORUN = 0x2, STICKYCMP = 0x10, STICKYERR = 0x20, WDATAERR = 0x80 };

} // namespace

DebugWireModel::DebugWireModel(MemoryAccessPort *p, uint32_t idr) : port(p) { aps.push_back({p, idr}); }

int DebugWireModel::addAccessPort(MemoryAccessPort *p, uint32_t idr)
{
  aps.push_back({p, idr});
  return int(aps.size()) - 1;
}

void DebugWireModel::selectAccessPort(uint32_t apsel)
{
  if (apsel == currentAP)
    return;
  if (currentAP < aps.size()) {
    aps[currentAP].csw = csw;
    aps[currentAP].tar = tarReg;
  }
  currentAP = apsel;
  if (apsel < aps.size()) {
    port = aps[apsel].port;
    csw = aps[apsel].csw;
    tarReg = aps[apsel].tar;
  } else {
    port = nullptr;
  }
}

// ---- Pins ------------------------------------------------------------------------

int DebugWireModel::level() const
{
  if (!swdMode)
    return tdoLevel;
  if (phase == AckBits)
    return (int(ack) >> bitIndex) & 1;
  if (phase == ReadData)
    return driveLevel;
  return 1; // nobody drives: the pull-up
}

int DebugWireModel::clock(bool tms, bool tdi, bool released)
{
  const int sampled = level();
  ++clockCount;
  if (!swdMode) {
    watchSequences(tms);
    if (!swdMode)
      tapClock(tms, tdi);
  } else {
    swdClock(tms, released);
  }
  return sampled;
}

void DebugWireModel::setNSRST(bool levelHigh) { aps[0].port->setSystemReset(!levelHigh); }

void DebugWireModel::setNTRST(bool levelHigh)
{
  if (!levelHigh && !swdMode)
    tapReset();
}

void DebugWireModel::watchSequences(bool bit)
{
  history = (history >> 1) | (uint64_t(bit) << 63);
  ones = bit ? ones + 1 : 0;
  const bool longOnes = (history & 0xFFFFFFFFFFFFull) == 0xFFFFFFFFFFFFull;
  const uint32_t last16 = uint32_t(history >> 48);
  if (!swdMode && longOnes && last16 == 0xE79E) {
    swdMode = true;
    phase = Lockout;
    history = 0;
  } else if (swdMode && longOnes && last16 == 0xE73C) {
    swdMode = false;
    tapReset();
    history = 0;
  }
}

// ---- JTAG ----------------------------------------------------------------------------

void DebugWireModel::tapReset()
{
  tap = TestLogicReset;
  ir = 0xE;
}

void DebugWireModel::tapClock(bool tms, bool tdi)
{
  if (tap == ShiftDR || tap == ShiftIR) {
    const int out = int(shift & 1);
    shift = (shift >> 1) | (uint64_t(tdi) << (shiftLength - 1));
    if (recordScans) {
      scanIn += tdi ? '1' : '0';
      scanOut += out ? '1' : '0';
    }
  }
  const TapState was = tap;
  tap = nextTapState(tap, tms);
  if ((was == ShiftDR || was == ShiftIR) && tap != was && recordScans) {
    scans.push_back({was == ShiftIR ? 'I' : 'D', scanIn, scanOut});
    scanIn.clear();
    scanOut.clear();
  }
  switch (tap) {
  case TestLogicReset:
    ir = 0xE;
    break;
  case CaptureIR:
    shift = 0x1;
    shiftLength = 4;
    break;
  case CaptureDR:
    captureDR();
    break;
  case UpdateIR:
    ir = uint32_t(shift & 0xF);
    break;
  case UpdateDR:
    updateDR();
    break;
  default:
    break;
  }
  if (tap == ShiftDR || tap == ShiftIR)
    tdoLevel = int(shift & 1);
}

void DebugWireModel::captureDR()
{
  switch (ir) {
  case 0xE:
    shift = jtagIdcode;
    shiftLength = 32;
    break;
  case 0xA:
  case 0xB: {
    // WAIT while the last AP access is still on the bus (or one is
    // injected); the request of this scan is then not taken.
    bool wait = false;
    if (ir == 0xB && clockCount < busyUntil) {
      wait = true;
    } else if (ir == 0xB && waitsToGive > 0) {
      --waitsToGive;
      wait = true;
    }
    if (wait) {
      ++waitsGiven;
      if (ctrl & 1)
        ctrl |= STICKYORUN;
    }
    drAck = wait ? 1 : 2;
    shift = (uint64_t(jtagResult) << 3) | uint64_t(drAck);
    shiftLength = 35;
    break;
  }
  case 0x8:
    shift = 0;
    shiftLength = 35;
    break;
  default:
    shift = 0;
    shiftLength = 1;
    break;
  }
}

void DebugWireModel::updateDR()
{
  if (ir == 0x8) {
    abort(uint32_t(shift >> 3));
    return;
  }
  if ((ir != 0xA && ir != 0xB) || drAck != 2)
    return;
  const bool read = shift & 1;
  const int address = int((shift >> 1) & 3) << 2;
  uint32_t value = uint32_t(shift >> 3);
  // Overrun detection: once an overrun is seen no access port access is
  // taken until the flag is cleared.
  if ((ctrl & 1) && (ctrl & STICKYORUN) && ir == 0xB)
    return;
  transact(ir == 0xB, read, address, value);
  if (read)
    jtagResult = value;
}

// ---- Debug port and MEM-AP ---------------------------------------------------------------

void DebugWireModel::abort(uint32_t value)
{
  if (value & 0x1)
    busyUntil = 0;
  if (value & 0x2)
    ctrl &= ~STICKYCMP;
  if (value & 0x4)
    ctrl &= ~STICKYERR;
  if (value & 0x8)
    ctrl &= ~WDATAERR;
  if (value & 0x10)
    ctrl &= ~STICKYORUN;
}

DebugWireModel::Ack DebugWireModel::transact(bool ap, bool read, int address, uint32_t &value)
{
  if (!ap) {
    switch (address) {
    case 0x0:
      if (read)
        value = swdMode ? swdIdcode : 0;
      else if (swdMode)
        abort(value);
      break;
    case 0x4:
      if (read) {
        value = ctrl;
      } else {
        const uint32_t writable = 0x54000F0Du; // power and reset requests, MASKLANE, TRNMODE, ORUNDETECT
        uint32_t next = (ctrl & ~writable) | (value & writable);
        if (!swdMode)
          next &= ~(value & (STICKYORUN | STICKYCMP | STICKYERR)); // write one to clear
        // The acknowledges follow the requests.
        next = (next & ~0xA8000000u) | ((next & 0x54000000u) << 1);
        ctrl = next;
      }
      break;
    case 0x8:
      if (read)
        value = select;
      else {
        select = value;
        selectAccessPort(value >> 24);
      }
      break;
    case 0xC:
      if (read)
        value = swdMode ? rdbuff : 0;
      break;
    }
    return OK;
  }
  ++apAccesses;
  busyUntil = clockCount + uint64_t(apLatency);
  bool fault = false;
  if (!(ctrl & (1u << 29))) {
    // No debug power: the access port does not answer.
    ctrl |= STICKYERR;
    value = 0;
    return OK;
  }
  if (read) {
    const uint32_t got = readAP(address, fault);
    value = got;
  } else {
    writeAP(address, value, fault);
  }
  if (fault)
    ctrl |= STICKYERR;
  return OK;
}

bool DebugWireModel::memoryRead(uint32_t &value)
{
  value = 0;
  ++aps[currentAP].accesses;
  if (busFaultNext) {
    busFaultNext = false;
    ++faultsGiven;
    return false;
  }
  const uint32_t size = csw & 7;
  bool ok;
  if (size == 0) {
    uint8_t b = 0;
    ok = port->readBytes(tarReg, 1, &b);
    value = uint32_t(b) << (8 * (tarReg & 3));
  } else if (size == 1) {
    uint8_t b[2] = {};
    ok = port->readBytes(tarReg & ~1u, 2, b);
    value = (uint32_t(b[0]) | uint32_t(b[1]) << 8) << (8 * (tarReg & 2));
  } else if (size == 2) {
    ok = port->readWord(tarReg & ~3u, value);
  } else {
    ok = false;
  }
  return ok;
}

bool DebugWireModel::memoryWrite(uint32_t value)
{
  ++aps[currentAP].accesses;
  if (busFaultNext) {
    busFaultNext = false;
    ++faultsGiven;
    return false;
  }
  const uint32_t size = csw & 7;
  if (size == 0) {
    const uint8_t b = uint8_t(value >> (8 * (tarReg & 3)));
    return port->writeBytes(tarReg, 1, &b);
  }
  if (size == 1) {
    const uint32_t h = value >> (8 * (tarReg & 2));
    const uint8_t b[2] = {uint8_t(h), uint8_t(h >> 8)};
    return port->writeBytes(tarReg & ~1u, 2, b);
  }
  if (size == 2)
    return port->writeWord(tarReg & ~3u, value);
  return false;
}

uint32_t DebugWireModel::readAP(int address, bool &fault)
{
  const uint32_t reg = (select & 0xF0) | uint32_t(address);
  if (!port)
    return 0;
  switch (reg) {
  case 0x00:
    return csw | 0x40;
  case 0x04:
    return tarReg;
  case 0x0C: {
    uint32_t value = 0;
    fault = !memoryRead(value);
    if (((csw >> 4) & 3) == 1) {
      const uint32_t step = 1u << (csw & 3);
      tarReg = (tarReg & ~(incrementBlock - 1)) | ((tarReg + step) & (incrementBlock - 1));
    }
    return value;
  }
  case 0x10:
  case 0x14:
  case 0x18:
  case 0x1C: {
    uint32_t value = 0;
    fault = !port->readWord((tarReg & ~0xFu) | (reg & 0xC), value);
    return value;
  }
  case 0xF4:
    return 0;
  case 0xF8:
    return port->baseRegister();
  case 0xFC:
    return aps[currentAP].idr;
  default:
    return 0;
  }
}

void DebugWireModel::writeAP(int address, uint32_t value, bool &fault)
{
  const uint32_t reg = (select & 0xF0) | uint32_t(address);
  if (!port)
    return;
  switch (reg) {
  case 0x00: {
    // No packed transfers: an increment mode of 2 reads back as off.
    uint32_t v = value & 0xFF000F37u;
    if (((v >> 4) & 3) >= 2)
      v &= ~0x30u;
    csw = v;
    break;
  }
  case 0x04:
    tarReg = value;
    ++tarWrites;
    break;
  case 0x0C:
    if (((ctrl >> 2) & 3) == 1) {
      // Pushed compare: the word against memory, in the lanes MASKLANE keeps.
      uint32_t mask = 0;
      for (int lane = 0; lane < 4; ++lane)
        if (ctrl & (0x100u << lane))
          mask |= 0xFFu << (8 * lane);
      uint32_t there = 0;
      fault = !memoryRead(there);
      if (!fault && ((there ^ value) & mask))
        ctrl |= STICKYCMP;
    } else {
      fault = !memoryWrite(value);
    }
    if (((csw >> 4) & 3) == 1) {
      const uint32_t step = 1u << (csw & 3);
      tarReg = (tarReg & ~(incrementBlock - 1)) | ((tarReg + step) & (incrementBlock - 1));
    }
    break;
  case 0x10:
  case 0x14:
  case 0x18:
  case 0x1C:
    fault = !port->writeWord((tarReg & ~0xFu) | (reg & 0xC), value);
    break;
  default:
    break;
  }
}

// ---- SWD -------------------------------------------------------------------------------

void DebugWireModel::swdClock(bool swdio, bool released)
{
  const bool hostDrives = phase == Idle || phase == Header || phase == WriteData || phase == Lockout;
  if (hostDrives && !released) {
    watchSequences(swdio);
    if (!swdMode)
      return;
    if (ones >= 50) {
      phase = Lockout;
      lineReset = true;
      return;
    }
  }
  switch (phase) {
  case Lockout:
    // After a line reset the first low bit starts the idle line.
    if (!released && !swdio && lineReset) {
      phase = Idle;
      lineReset = false;
    }
    break;
  case Idle:
    if (!released && swdio) {
      phase = Header;
      header = 1;
      bitIndex = 1;
    }
    break;
  case Header: {
    header |= uint32_t(swdio) << bitIndex;
    if (++bitIndex < 8)
      break;
    const bool start = header & 1, stop = (header >> 6) & 1, park = (header >> 7) & 1;
    packetAP = (header >> 1) & 1;
    packetRead = (header >> 2) & 1;
    packetAddress = int((header >> 3) & 3) << 2;
    const int p = ((header >> 1) ^ (header >> 2) ^ (header >> 3) ^ (header >> 4)) & 1;
    if (!start || stop || !park || p != int((header >> 5) & 1)) {
      phase = Lockout; // no answer: the host must reset the line
      break;
    }
    // The answer.
    const bool exempt = !packetAP && ((packetRead && (packetAddress == 0 || packetAddress == 4 || packetAddress == 8)) ||
                                      (!packetRead && packetAddress == 0));
    if (clockCount < busyUntil && !exempt) {
      ack = WAIT;
    } else if (packetAP && waitsToGive > 0) {
      --waitsToGive;
      ack = WAIT;
    } else if (sticky() && !exempt) {
      ack = FAULT;
    } else {
      ack = OK;
    }
    if (ack == WAIT)
      ++waitsGiven;
    if (ack == FAULT)
      ++faultsGiven;
    if (ack == OK && packetRead) {
      uint32_t value = 0;
      transact(packetAP, true, packetAddress, value);
      if (packetAP) {
        data = rdbuff; // posted: the previous access's result
        rdbuff = value;
      } else {
        data = value;
      }
    }
    phase = Turn1;
    break;
  }
  case Turn1:
    phase = AckBits;
    bitIndex = 0;
    break;
  case AckBits:
    if (++bitIndex < 3)
      break;
    if (ack == OK && packetRead) {
      phase = ReadData;
      bitIndex = 0;
      driveLevel = int(data & 1);
    } else {
      phase = Turn2;
    }
    break;
  case ReadData:
    ++bitIndex;
    if (bitIndex < 32) {
      driveLevel = int((data >> bitIndex) & 1);
    } else if (bitIndex == 32) {
      driveLevel = parity(data);
      if (parityErrors > 0) {
        --parityErrors;
        driveLevel ^= 1;
      }
    } else {
      phase = Turn2;
    }
    break;
  case Turn2:
    if (ack == OK && !packetRead) {
      phase = WriteData;
      bitIndex = 0;
      data = 0;
    } else {
      phase = Idle;
    }
    break;
  case WriteData:
    if (bitIndex < 32) {
      data |= uint32_t(swdio) << bitIndex;
      ++bitIndex;
      break;
    }
    if (int(swdio) != parity(data)) {
      ctrl |= WDATAERR;
    } else {
      uint32_t value = data;
      transact(packetAP, false, packetAddress, value);
    }
    phase = Idle;
    break;
  }
}
