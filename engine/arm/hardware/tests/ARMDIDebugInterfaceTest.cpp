// The ARM7/ARM9 debug interface's own logic over a recording EmbeddedICE:
// which registers a watchpoint request writes, the values and masks of
// hardware breakpoints and their refusals, vector catch and the comms
// word kept while polling.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ARMDIDebugInterface.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"

namespace {

// EmbeddedICE registers in memory; every write recorded.  The core is in
// debug state when `halted`.
class RecordingICE : public ARMDIDebugInterface
{
public:
  explicit RecordingICE(Host h = {}) : ARMDIDebugInterface(std::move(h)) {}
  void writeICEBreakerRegister(int reg, uint32_t value) override
  {
    writes.push_back({reg, value});
    ice[reg] = value;
  }
  uint32_t readICEBreakerRegister(int reg) override
  {
    if (reg == DebugStatus)
      return halted ? 1 : 0;
    if (reg == CommsControl)
      return toHost.empty() ? 0 : 2;
    if (reg == CommsData) {
      const uint32_t w = toHost.front();
      toHost.erase(toHost.begin());
      return w;
    }
    return ice[reg];
  }
  void hardReset() override {}
  void restartCore(const ARMRegisters &) override { halted = false; }
  void readCoreRegisters(ARMRegisters &r) override { r.setRegisterValue(15, pc); }
  void writeCoreRegisters(const ARMRegisters &) override {}
  void setNSRST(int) override {}
  bool readWordsDirect(uint32_t, uint32_t, uint32_t *) override { return false; }
  bool writeWordsDirect(uint32_t, uint32_t, const uint32_t *) override { return false; }

  std::vector<std::pair<int, uint32_t>> writes;
  std::map<int, uint32_t> ice;
  std::vector<uint32_t> toHost;
  bool halted = false;
  uint32_t pc = 0;
};

std::string failureOf(RecordingICE &d, uint32_t address, uint32_t length, int flags)
{
  try {
    std::unique_ptr<ARMDIHardwareBreakpoint> b(d.setHardwareBreakpoint(address, length, 0, 0xFFFFFFFFu, 0, flags));
    return "none";
  } catch (const DebuggerBreakpointFailure &e) {
    return e.message;
  }
}

using Unit = ARMDIHardwareBreakpoint::Unit;

} // namespace

TEST(ARMDIWatchpoints, AnyFetchRequestProgramsUnitZeroInOrder)
{
  RecordingICE d;
  d.setWatchpoint(0, {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0x100, 0xF7});
  const std::vector<std::pair<int, uint32_t>> expected = {
      {8 + 4, 0}, {8, 0}, {9, 0xFFFFFFFFu}, {10, 0}, {11, 0xFFFFFFFFu}, {13, 0xF7}, {12, 0x100}};
  EXPECT_EQ(d.writes, expected);
}

TEST(ARMDIWatchpoints, UnchangedRequestsWriteNothingAndChangesWriteOnlyWhatDiffers)
{
  RecordingICE d;
  const Unit at100 = {0x100, 3, 0, 0xFFFFFFFFu, 0x100, 0xFFFFFFF7u};
  d.setWatchpoint(1, at100);
  d.writes.clear();
  d.setWatchpoint(1, at100);
  EXPECT_TRUE(d.writes.empty());
  // Another address: control off, the address, control on.
  Unit at200 = at100;
  at200.addressValue = 0x200;
  d.setWatchpoint(1, at200);
  const std::vector<std::pair<int, uint32_t>> moved = {{20, 0}, {16, 0x200}, {20, 0x100}};
  EXPECT_EQ(d.writes, moved);
  // Disabled: only the control value; disabled again: nothing.
  d.writes.clear();
  d.setWatchpoint(1, {0, 0, 0, 0, 0, 0});
  const std::vector<std::pair<int, uint32_t>> off = {{20, 0}};
  EXPECT_EQ(d.writes, off);
  d.writes.clear();
  d.setWatchpoint(1, {0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(d.writes.empty());
}

TEST(ARMDIWatchpoints, ARM7DIConvertsControlValueAndMask)
{
  ARMDIDebugInterface::Host host;
  host.debugInterfaceType = ARMDIDebugInterface::ARM7DI;
  RecordingICE d(host);
  d.setWatchpoint(0, {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0x109, 0xFFFFFFF6u});
  EXPECT_EQ(d.ice[12], 0x85u);        // bit 0 kept, bit 3 to 2, bit 8 to 7
  EXPECT_EQ(d.ice[13], 0xFFFFFFFAu);  // mask bit 3 clear: bits 0 (copied) and 2 cleared
  d.setWatchpoint(1, {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0x100, 0xFFFFFFFFu});
  EXPECT_EQ(d.ice[21], 0xFFFFFFFFu);
}

TEST(ARMDIWatchpoints, HardwareBreakpointValuesAndRefusals)
{
  RecordingICE d;
  struct Case
  {
    uint32_t address, length, data, dataMask;
    int flags;
    Unit expected;
  } cases[] = {
      // execute, ARM (flag 0x20) and Thumb: a Thumb instruction ignores only
      // bit 0 of the address, so it never matches the halfword before it
      {0x1000, 4, 0, 0xFFFFFFFFu, 0x24, {0x1000, 3, 0, 0xFFFFFFFFu, 0x100, 0xFFFFFFF7u}},
      {0x1002, 2, 0, 0xFFFFFFFFu, 0x4, {0x1002, 1, 0, 0xFFFFFFFFu, 0x100, 0xFFFFFFF7u}},
      // read, write, read and write of a word
      {0x2000, 4, 0, 0xFFFFFFFFu, 0x8, {0x2000, 3, 0, 0xFFFFFFFFu, 0x108, 0xFFFFFFF6u}},
      {0x2000, 4, 0, 0xFFFFFFFFu, 0x10, {0x2000, 3, 0, 0xFFFFFFFFu, 0x109, 0xFFFFFFF6u}},
      {0x2000, 16, 0, 0xFFFFFFFFu, 0x18, {0x2000, 15, 0, 0xFFFFFFFFu, 0x108, 0xFFFFFFF7u}},
      // a byte written at 1 mod 4: bits 16-23
      {0x2001, 1, 0xAB, 0, 0x10, {0x2001, 0, 0xAB0000u, 0xFF00FFFFu, 0x109, 0xFFFFFFF6u}},
      // a halfword at 2 mod 4: bits 0-15
      {0x2002, 2, 0x1234, 0, 0x8, {0x2002, 1, 0x1234u, 0xFFFF0000u, 0x108, 0xFFFFFFF6u}},
      // any address
      {0, 0, 0, 0xFFFFFFFFu, 0x4, {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0x100, 0xFFFFFFF7u}},
  };
  for (const Case &c : cases) {
    std::unique_ptr<ARMDIHardwareBreakpoint> b(
        d.setHardwareBreakpoint(c.address, c.length, c.data, c.dataMask, 0, c.flags));
    const Unit &u = b->values();
    SCOPED_TRACE(c.address);
    EXPECT_EQ(u.addressValue, c.expected.addressValue);
    EXPECT_EQ(u.addressMask, c.expected.addressMask);
    EXPECT_EQ(u.dataValue, c.expected.dataValue);
    EXPECT_EQ(u.dataMask, c.expected.dataMask);
    EXPECT_EQ(u.controlValue, c.expected.controlValue);
    EXPECT_EQ(u.controlMask, c.expected.controlMask);
  }
  EXPECT_EQ(failureOf(d, 0x100, 4, 0x1), "Breakpoint must be execute, data read or data write");
  EXPECT_EQ(failureOf(d, 0x100, 0, 0x8), "Invalid ranged hardware breakpoint length");
  EXPECT_EQ(failureOf(d, 0x100, 3, 0x8), "Invalid ranged hardware breakpoint length");
  EXPECT_EQ(failureOf(d, 0x104, 8, 0x8), "Invalid ranged hardware breakpoint address");
  std::unique_ptr<ARMDIHardwareBreakpoint> first(d.setHardwareBreakpoint(0x100, 4, 0, 0xFFFFFFFFu, 0, 0x4));
  std::unique_ptr<ARMDIHardwareBreakpoint> second(d.setHardwareBreakpoint(0x200, 4, 0, 0xFFFFFFFFu, 0, 0x4));
  EXPECT_EQ(first->unit(), 0);
  EXPECT_EQ(second->unit(), 1);
  EXPECT_EQ(failureOf(d, 0x300, 4, 0x4), "Not enough hardware breakpoints");
  EXPECT_EQ(failureOf(d, 0x300, 4, 0x84), "Watchpoint 1 in use");
  EXPECT_EQ(failureOf(d, 0x300, 4, 0x104), "Watchpoint 0 in use");
  second.reset();
  std::unique_ptr<ARMDIHardwareBreakpoint> chained(d.setHardwareBreakpoint(0x300, 4, 0, 0xFFFFFFFFu, 0, 0x84));
  EXPECT_EQ(chained->unit(), 1);
  EXPECT_EQ(chained->values().controlValue, 0u) << "flag 0x80 clears ENABLE";
}

TEST(ARMDIDebugInterface, VectorCatchOnlyOnARM9AndTheCauseOfAStop)
{
  RecordingICE arm7;
  arm7.setVectorCatch(0x1B);
  EXPECT_EQ(arm7.ice.count(2), 0u);
  ARMDIDebugInterface::Host host;
  host.debugInterfaceType = ARMDIDebugInterface::ARM9TDI;
  RecordingICE arm9(host);
  arm9.setVectorCatch(0x1B);
  EXPECT_EQ(arm9.ice[2], 0x1Bu);
  arm9.ice[2] = 0x4;
  arm9.halted = true;
  arm9.pc = 0x8;
  arm9.attach();
  EXPECT_EQ(arm9.stopReason(), 2);
  EXPECT_EQ(arm9.vectorCatchCause(), 4u);
  arm9.pc = 0x100;
  arm9.coreRegisters().setRegisterValue(15, 0x100);
  EXPECT_EQ(arm9.stopReason(), 0);
}

TEST(ARMDIDebugInterface, ACommsWordSeenWhilePollingComesFirst)
{
  ARMDIDebugInterface::Host host;
  host.useDebugHandler = true;
  RecordingICE d(host);
  d.debugBegin(); // the handler is in the application
  d.toHost = {0x11111111u, 0x22222222u};
  bool stopped = true, other = false;
  d.pollStopped(stopped, other);
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(other);
  uint32_t w = 0;
  ASSERT_TRUE(d.commRead(w, 100));
  EXPECT_EQ(w, 0x11111111u);
  ASSERT_TRUE(d.commRead(w, 100));
  EXPECT_EQ(w, 0x22222222u);
  EXPECT_FALSE(d.commRead(w, 50));
}

TEST(ARMDIDebugInterface, HandlerSetUpRefusals)
{
  ARMDIDebugInterface::Host host;
  host.useDebugHandler = true;
  host.handlerFile = "/nonexistent/handler.bin";
  RecordingICE noAddress(host);
  try {
    noAddress.debugBegin();
    ADD_FAILURE();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "No debug handler load address specified");
  }
  host.handlerLoadAddress = "0x40000000";
  RecordingICE noFile(host);
  try {
    noFile.debugBegin();
    ADD_FAILURE();
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot open file: /nonexistent/handler.bin");
  }
}

TEST(ARMDIDebugInterface, CRC32IsTheOneOfTheHandler)
{
  // CRC-32/MPEG-2 (polynomial 0x04C11DB7, initial 0xFFFFFFFF, no
  // reflection, no final XOR) of "123456789" is 0x0376E6E7.
  const char *text = "123456789";
  EXPECT_EQ(ARMDIDebugInterface::crc32(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(text), 9), 0x0376E6E7u);
}

TEST(ARMDIDebugInterface, ScriptAccessToTheDebugLogic)
{
  RecordingICE d;
  d.setICEBreakerRegister(9, 0xFFFFFFFFu);
  EXPECT_EQ(d.ice[9], 0xFFFFFFFFu);
  d.ice[2] = 0x1B;
  EXPECT_EQ(d.getICEBreakerRegister(2), 0x1Bu);
  // Units other than 0 (the ETB, the ETM) are not EmbeddedICE registers.
  d.writes.clear();
  d.setICEBreakerRegister(0x9070000u | 3, 1);
  EXPECT_TRUE(d.writes.empty());
  d.setDBGRQ(true);
  EXPECT_EQ(d.ice[0] & 2u, 2u);
  d.setDBGRQ(false);
  EXPECT_EQ(d.ice[0] & 2u, 0u);
  // A unit number other than 0 or 1 does nothing; in debug access the
  // request is kept for later.
  d.writes.clear();
  d.setICEBreakerBreakpoint(2, {1, 2, 3, 4, 0x100, 5});
  EXPECT_TRUE(d.writes.empty());
  d.setInDebugAccess(true);
  d.setICEBreakerBreakpoint(1, {0x40, 3, 0, 0xFFFFFFFFu, 0x100, 0xF7});
  EXPECT_TRUE(d.writes.empty());
  EXPECT_EQ(d.requestedWatchpoint(1).addressValue, 0x40u);
}
