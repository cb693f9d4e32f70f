// DebugWireModel: the wire side of a Cortex-M's debug port, for the tests:
// an IEEE 1149.1 TAP with a JTAG-DP (4-bit instruction register: IDCODE,
// DPACC, APACC, ABORT, BYPASS) and a SW-DP, one debug port behind both,
// and one MEM-AP (an AHB-AP) in front of a memory access port (the
// Cortex-M model); further MEM-APs can be added behind it (APSEL 1, 2,
// ...), each in front of its own port with its own CSW and TAR.  The wire starts in JTAG; the JTAG-to-SWD and
// SWD-to-JTAG sequences on TMS/SWDIO switch it.  Faults can be injected:
// WAIT answers, bus faults, damaged read parity.
#ifndef MORVALEN_DEBUGWIREMODEL_H
#define MORVALEN_DEBUGWIREMODEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "ARMDState.h"
#include "TapModel.h"

class MemoryAccessPort;

class DebugWireModel : public ARMDPinPort, public TapStates
{
public:
  enum : uint32_t { jtagIdcode = 0x4BA00477u, swdIdcode = 0x2BA01477u, ahbIDR = 0x24770011u };

  // port answers APSEL 0, whose identification register reads idr.
  explicit DebugWireModel(MemoryAccessPort *port, uint32_t idr = ahbIDR);
  // Adds a MEM-AP at the next APSEL (1, 2, ...); answers its APSEL.
  int addAccessPort(MemoryAccessPort *port, uint32_t idr);
  // Memory accesses through each AP since the start, by APSEL.
  uint64_t memoryAccessesThrough(int apsel) const
  {
    return apsel >= 0 && size_t(apsel) < aps.size() ? aps[size_t(apsel)].accesses : 0;
  }

  // ---- The pins -------------------------------------------------------------
  int clock(bool tms, bool tdi, bool released) override;
  int level() const override;
  void setNSRST(bool level) override;
  void setNTRST(bool level) override;

  bool swd() const { return swdMode; }
  TapState tapState() const { return tap; }
  uint32_t instruction() const { return ir; }

  // ---- Faults ------------------------------------------------------------------
  // The next n AP accesses answer WAIT before they are taken.
  void injectWaits(int n) { waitsToGive = n; }
  // Every AP access keeps the bus busy for n clocks: a DP or AP access
  // before they have passed answers WAIT (a slow bus).
  void setAPLatency(int n) { apLatency = n; }
  // The next memory access of the MEM-AP fails on the bus.
  void injectBusFault() { busFaultNext = true; }
  // The span within which the TAR auto-increment wraps (a Cortex-M3's
  // AHB-AP: 4 KB; the least the architecture allows: 1 KB).
  void setIncrementBlock(uint32_t bytes) { incrementBlock = bytes; }
  // The next SWD read sends its data with the wrong parity bit.
  void injectParityError(int n = 1) { parityErrors = n; }

  // ---- What happened -------------------------------------------------------------
  uint32_t ctrlStat() const { return ctrl; }
  uint32_t tar() const { return tarReg; }
  uint64_t apAccesses = 0, tarWrites = 0, waitsGiven = 0, faultsGiven = 0;
  // Every JTAG scan: 'I' or 'D', the bits shifted in (first bit first) and
  // the bits shifted out.
  struct Scan
  {
    char kind;
    std::string in, out;
  };
  std::vector<Scan> scans;
  bool recordScans = false;

private:
  // ---- Debug port and access port --------------------------------------------------
  enum Ack { OK = 1, WAIT = 2, FAULT = 4 };
  // One DP or AP transaction; `value` in for a write, out for a read.
  Ack transact(bool ap, bool read, int address, uint32_t &value);
  bool sticky() const { return ctrl & 0xB2; }
  uint32_t readAP(int address, bool &fault);
  void writeAP(int address, uint32_t value, bool &fault);
  bool memoryRead(uint32_t &value);
  bool memoryWrite(uint32_t value);
  void abort(uint32_t value);

  // ---- JTAG --------------------------------------------------------------------------
  void tapClock(bool tms, bool tdi);
  void captureDR();
  void updateDR();
  void tapReset();

  // ---- SWD ---------------------------------------------------------------------------
  void swdClock(bool swdio, bool released);
  void watchSequences(bool bit);

  // The access ports; port, csw and tarReg below are those of the one
  // SELECT names (port null for an APSEL with no AP).
  struct AccessPort
  {
    MemoryAccessPort *port;
    uint32_t idr;
    uint32_t csw = 0x03000040u, tar = 0;
    uint64_t accesses = 0;
  };
  std::vector<AccessPort> aps;
  uint32_t currentAP = 0;
  void selectAccessPort(uint32_t apsel);

  MemoryAccessPort *port;
  bool swdMode = false;
  // TMS/SWDIO history, newest in bit 63.
  uint64_t history = 0;
  uint64_t ones = 0;

  TapState tap = TestLogicReset;
  uint32_t ir = 0xE;
  uint64_t shift = 0;
  int shiftLength = 0;
  int tdoLevel = 1;
  std::string scanIn, scanOut;
  int drAck = 0; // the ACK captured for the scan in progress

  // DP
  uint32_t ctrl = 0, select = 0, rdbuff = 0, jtagResult = 0;
  // MEM-AP
  uint32_t csw = 0x03000040u, tarReg = 0;
  int waitsToGive = 0, apLatency = 0;
  uint64_t clockCount = 0, busyUntil = 0;
  bool busFaultNext = false;
  int parityErrors = 0;

  // SWD packet state
  enum Phase { Idle, Header, Turn1, AckBits, ReadData, Turn2, WriteData, Lockout } phase = Lockout;
  int bitIndex = 0;
  uint32_t header = 0, data = 0;
  Ack ack = OK;
  bool packetAP = false, packetRead = false;
  int packetAddress = 0;
  int driveLevel = 1;
  bool lineReset = false;
  uint32_t incrementBlock = 0x1000;
};

#endif
