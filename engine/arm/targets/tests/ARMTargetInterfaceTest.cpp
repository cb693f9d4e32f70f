// The shared run control, channel and console operations of the ARM target
// interface, over a fake connection that counts debug access and records
// the breakpoints it is asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ARMSimulatorBreakpoint.h"
#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceRegisters.h"
#include "AddressRange.h"
#include "DebuggerBreakpointFailure.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESNativeObject.h"
#include "HException.h"
#include "PropertyClass.h"
#include "TargetTestSupport.h"

namespace {

class ConsoleHelper : public ttest::RecordingHelper
{
public:
  char *readTerminalLine(char *buffer, unsigned size) override
  {
    output += buffer;
    return RecordingHelper::readTerminalLine(buffer, size);
  }
  std::string output;
};

class FakeARMTarget : public ARMTargetInterface
{
public:
  explicit FakeARMTarget(TargetInterfaceHelperFunctions *helper = nullptr)
      : ARMTargetInterface(0, "Fake ARM", helper, nullptr), bytes(0x10000, 0)
  {
    regs.setARMState(true);
    regs.values[16] = 0x13;
  }
  ~FakeARMTarget() override
  {
    for (ARMBreakpoint *b : live)
      delete b;
  }

  // Memory mix-in: 64 KB at 0.
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override
  {
    if (address + (uint64_t)length > bytes.size())
      throw HException("write outside memory");
    std::memcpy(&bytes[address], data, length);
    ++writes;
  }
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override
  {
    if (address + (uint64_t)length > bytes.size())
      return false;
    std::memcpy(data, &bytes[address], length);
    return true;
  }

  ARMBreakpoint *setBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                               int flags, bool) override
  {
    if (refuseBreakpoints)
      throw DebuggerBreakpointFailure("Not enough hardware breakpoints");
    ARMBreakpoint *b = new ARMSimulatorBreakpoint(address, length, data, dataMask, count, flags);
    live.insert(b);
    lastBreakpointFlags = flags;
    lastBreakpointAddress = address;
    return b;
  }
  void deleteBreakpoint(ARMBreakpoint *b) override
  {
    live.erase(b);
    delete b;
  }
  void commWrite(unsigned count, const uint32_t *words, int, bool) override
  {
    written.assign(words, words + count);
  }
  bool commRead(unsigned count, uint32_t *words, int) override
  {
    wordsRead = count;
    for (unsigned i = 0; i < count; ++i)
      words[i] = i < toRead.size() ? toRead[i] : 0;
    return true;
  }
  bool commReadReady() override { return true; }
  ARMTargetInterfaceRegisters *registers() override { return &regs; }
  bool runAndWait(int timeoutMs) override
  {
    if (run)
      return run(timeoutMs);
    regs.values[15] = lastBreakpointAddress;
    return true;
  }
  int beginDebugAccess() override { return ++depth; }
  void endDebugAccess(int) override { --depth; }
  bool executeFunctionCore(uint32_t address, uint32_t r0, uint32_t r1, uint32_t, uint32_t, uint32_t sp, int,
                           uint32_t *result, uint32_t *secondResult) override
  {
    calledWithSP = sp;
    // The function runs on the registers and clobbers them.
    for (int n : {0, 1, 2, 3, 12, 13, 14})
      regs.values[n] = 0xDEAD0000u + n;
    if (clobberBanked)
      for (int n = 17; n < ARMRegisters::valueCount; ++n)
        regs.values[n] = 0xBAD00000u + n;
    regs.values[15] = address;
    regs.values[16] = 0x1F;
    if (coreThrows)
      throw HException("target lost");
    *result = r0 + r1;
    if (secondResult)
      *secondResult = r0 - r1;
    return !coreTimesOut;
  }

  using TargetInterface::connect;
  void connect(const QString &, bool) override {}
  void disconnect() override {}
  bool isStopped() override { return true; }
  void reset(bool, bool) override {}
  void go() override {}
  void resumeWith(int, int) override {}
  void step(int, int) override {}
  void stop() override { ++stops; }
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  QString implementation() override { return QStringLiteral("fake_implementation"); }
  QString type() override { return QStringLiteral("fake"); }

  std::vector<unsigned char> bytes;
  ARMTargetInterfaceRegisters regs;
  std::set<ARMBreakpoint *> live;
  int depth = 0, stops = 0, writes = 0;
  bool refuseBreakpoints = false, coreThrows = false, coreTimesOut = false, clobberBanked = false;
  int lastBreakpointFlags = 0;
  uint32_t lastBreakpointAddress = 0, calledWithSP = 0;
  std::function<bool(int)> run;
  std::vector<uint32_t> written, toRead;
  unsigned wordsRead = 0;
};

TEST(ARMTargetInterfaceTest, ExecuteFunctionRestoresTheRegistersOnEveryPath)
{
  FakeARMTarget t;
  for (int n = 0; n <= 16; ++n)
    t.regs.values[n] = 0x100 + n;
  const ARMTargetInterfaceRegisters before(t.regs);
  auto unchanged = [&]() {
    for (int n = 0; n <= 16; ++n)
      EXPECT_EQ(t.regs.values[n], before.values[n]) << "register " << n;
    EXPECT_EQ(t.depth, 0);
  };
  uint32_t second = 0;
  EXPECT_EQ(t.executeFunction(0x2000, 7, 5, 0, 0, 0xFFFFFFFFu, 100, &second), 12u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(t.calledWithSP, 0x10Du); // the target's own r13
  unchanged();
  EXPECT_EQ(t.executeFunction(0x2000, 1, 1, 0, 0, 0x8000, 100, nullptr), 2u);
  EXPECT_EQ(t.calledWithSP, 0x8000u);

  t.coreTimesOut = true;
  try {
    t.executeFunction(0x2000, 1, 2, 0, 0, 0xFFFFFFFFu, 100, nullptr);
    FAIL() << "no time-out reported";
  } catch (const HException &e) {
    EXPECT_STREQ(e.text(), "execute function timed out");
  }
  unchanged();
  t.coreTimesOut = false;
  t.coreThrows = true;
  EXPECT_THROW(t.executeFunction(0x2000, 1, 2, 0, 0, 0xFFFFFFFFu, 100, nullptr), HException);
  unchanged();
}

TEST(ARMTargetInterfaceTest, ExecuteFunctionRunsOnTheCurrentModesStack)
{
  // In a mode with its own stack pointer and link register the call runs on
  // that stack, and both come back afterwards.
  FakeARMTarget t;
  t.regs.values[16] = 0xD3; // SVC
  const int sp = t.regs.bankedNumber(13), lr = t.regs.bankedNumber(14);
  ASSERT_NE(sp, 13);
  t.regs.values[13] = 0x111;
  t.regs.values[sp] = 0x2000F000;
  t.regs.values[lr] = 0x4321;
  t.clobberBanked = true;
  EXPECT_EQ(t.executeFunction(0x2000, 2, 3, 0, 0, 0xFFFFFFFFu, 100, nullptr), 5u);
  EXPECT_EQ(t.calledWithSP, 0x2000F000u);
  EXPECT_EQ(t.regs.values[sp], 0x2000F000u);
  EXPECT_EQ(t.regs.values[lr], 0x4321u);
  EXPECT_EQ(t.regs.values[13], 0x111u);
  EXPECT_EQ(t.regs.values[16], 0xD3u);
  // The base's own queries: the memory to download to and the stop state.
  EXPECT_EQ(t.flashMemory(), static_cast<TargetMemoryInterface *>(&t));
  int stopped = 0, ready = 0;
  static_cast<ARMTargetInterface &>(t).isStopped(&stopped, &ready);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(ready, 0);
}

TEST(ARMTargetInterfaceTest, RunToAddressBalancesAndDeletesItsBreakpoint)
{
  FakeARMTarget t;
  EXPECT_TRUE(t.runToAddress(0x1234, 100));
  EXPECT_EQ(t.lastBreakpointAddress, 0x1234u);
  EXPECT_EQ(t.lastBreakpointFlags, ARMBreakpoint::execution);
  EXPECT_TRUE(t.live.empty());
  EXPECT_EQ(t.depth, 0);

  // A time-out, a failing run and a refused breakpoint.
  t.run = [](int) { return false; };
  EXPECT_FALSE(t.runToAddress(0x1234, 100));
  EXPECT_EQ(t.stops, 0);
  t.run = [](int) -> bool { throw HException("adapter gone"); };
  EXPECT_THROW(t.runToAddress(0x1234, 100), HException);
  EXPECT_TRUE(t.live.empty());
  EXPECT_EQ(t.depth, 0);
  t.refuseBreakpoints = true;
  try {
    t.runToAddress(0x1234, 100);
    FAIL() << "no error";
  } catch (const HException &e) {
    EXPECT_STREQ(e.text(), "cannot run to address: Not enough hardware breakpoints");
  }
  EXPECT_EQ(t.depth, 0);
}

TEST(ARMTargetInterfaceTest, RunFromAddressSetsTheStateFromBitZero)
{
  FakeARMTarget t;
  t.run = [](int) { return false; };
  EXPECT_FALSE(t.runFromAddress(0x3001, 100));
  EXPECT_EQ(t.regs.values[15], 0x3000u);
  EXPECT_TRUE(t.regs.values[16] & 0x20);
  EXPECT_EQ(t.stops, 1); // stopped after the time-out
  EXPECT_EQ(t.depth, 0);
  t.run = nullptr;
  EXPECT_TRUE(t.runFromToAddress(0x4000, 0x4010, 100));
  EXPECT_FALSE(t.regs.values[16] & 0x20);
  EXPECT_EQ(t.regs.values[15], 0x4010u);
  EXPECT_TRUE(t.live.empty());
  EXPECT_EQ(t.depth, 0);
  t.refuseBreakpoints = true;
  EXPECT_THROW(t.runFromToAddress(0x4000, 0x4010, 100), HException);
  EXPECT_EQ(t.depth, 0);
}

TEST(ARMTargetInterfaceTest, ChannelBytesArePackedLowByteFirst)
{
  FakeARMTarget t;
  const unsigned char out[5] = {1, 2, 3, 4, 5};
  t.commWriteBytes(5, out, 100, false);
  ASSERT_EQ(t.written.size(), 2u);
  EXPECT_EQ(t.written[0], 0x04030201u);
  EXPECT_EQ(t.written[1], 0x05u);
  t.toRead = {0x44332211u, 0x88776655u};
  unsigned char in[6] = {0, 0, 0, 0, 0, 0xEE};
  ASSERT_TRUE(t.commReadBytes(5, in, 100));
  EXPECT_EQ(t.wordsRead, 2u);
  const unsigned char expected[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0xEE};
  EXPECT_EQ(std::memcmp(in, expected, 6), 0);
}

TEST(ARMTargetInterfaceTest, SoftwareBreakpointPolicy)
{
  struct PolicyTarget : FakeARMTarget
  {
    int readOnlySoftwareBreakpointMode() override { return readOnlyMode; }
    int readWriteSoftwareBreakpointMode() override { return readWriteMode; }
    int readOnlyMode = 0, readWriteMode = 2;
  } t;
  t.accessibleRanges().addRange(0x0, 0xFFFF, AddressRange::ReadOnly, false);
  t.accessibleRanges().addRange(0x20000000, 0x2000FFFF, AddressRange::ReadWrite, false);
  bool permanent = true;
  EXPECT_TRUE(t.needsHardwareBreakpoint(0x20000000, false, permanent));
  EXPECT_FALSE(permanent);
  EXPECT_TRUE(t.needsHardwareBreakpoint(0x100, true, permanent));         // flash: disabled
  EXPECT_FALSE(t.needsHardwareBreakpoint(0x20000100, true, permanent));   // RAM: dynamic
  EXPECT_TRUE(t.needsHardwareBreakpoint(0x40000000, true, permanent));    // unknown: as read-only
  t.readOnlyMode = 1;
  EXPECT_FALSE(t.needsHardwareBreakpoint(0x100, true, permanent)); // permanent outside a session
  EXPECT_TRUE(permanent);
}

TEST(ARMTargetInterfaceTest, CapabilitiesFollowTheFlags)
{
  FakeARMTarget t;
  EXPECT_FALSE(t.canEraseAll());
  EXPECT_FALSE(t.canErase());
  EXPECT_TRUE(t.canVerifyWithoutDownload());
  EXPECT_TRUE(t.canVerify());
  t.setFlags(ARMTargetInterface::canEraseAllFlag | ARMTargetInterface::canOnlyVerifyWithDownloadFlag |
                 ARMTargetInterface::canEraseRangeFlag,
             true);
  EXPECT_TRUE(t.canEraseAll());
  EXPECT_TRUE(t.canErase());
  EXPECT_FALSE(t.canVerify());
  TargetMemoryInterface *m = t.memory();
  EXPECT_TRUE(m->canEraseAll());
  EXPECT_FALSE(m->canLockAll());
}

// The control block: up descriptor at +24, down descriptor at +72.
void descriptor(FakeARMTarget &t, uint32_t at, uint32_t buffer, uint32_t size, uint32_t write, uint32_t read)
{
  const uint32_t words[6] = {0, buffer, size, write, read, 0};
  t.writeUint32s(at, 6, words);
}

TEST(ARMTargetInterfaceTest, ConsoleMovesOutputUpAndInputDown)
{
  ConsoleHelper host;
  host.terminalInput = QStringLiteral("abcdef");
  FakeARMTarget t(&host);
  const uint32_t block = 0x1000;
  t.setKWNControlBlock(true, block);
  // Up: 16 bytes at 0x2000 holding "lo wor" wrapping at the end.
  const char upText[] = "ld\n_____________";
  std::memcpy(&t.bytes[0x2000], upText, 16);
  std::memcpy(&t.bytes[0x2000 + 11], "hello", 5);
  descriptor(t, block + 24, 0x2000, 16, 3, 11);
  // Down: 8 bytes at 0x3000, write offset 5.
  descriptor(t, block + 72, 0x3000, 8, 5, 5);
  t.pollKWN();
  EXPECT_EQ(host.output, "hellold\n");
  EXPECT_EQ(t.peekUint32(block + 24 + 16), 3u); // read offset caught up
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&t.bytes[0x3000]), 8), std::string("def\0\0abc", 8));
  EXPECT_EQ(t.peekUint32(block + 72 + 12), 3u);
  // Nothing new: nothing read or written.
  host.output.clear();
  const int writes = t.writes;
  t.pollKWN();
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(t.writes, writes);
}

// A host whose typed text is taken by the first poll that asks for it.
class TypingHelper : public ConsoleHelper
{
public:
  char *readTerminalLine(char *buffer, unsigned size) override
  {
    char *end = ConsoleHelper::readTerminalLine(buffer, size);
    terminalInput.clear();
    return end;
  }
};

TEST(ARMTargetInterfaceTest, ConsoleInputNeverOverwritesUnreadBytes)
{
  TypingHelper host;
  FakeARMTarget t(&host);
  const uint32_t block = 0x1000;
  t.setKWNControlBlock(true, block);
  // Down: 8 bytes at 0x3000 holding 5 unread bytes, "uvxyz" from offset 6.
  std::memcpy(&t.bytes[0x3000], "xyz___uv", 8);
  descriptor(t, block + 72, 0x3000, 8, 3, 6);
  // One piece of output brings 26 bytes of input.
  host.terminalInput = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  std::memcpy(&t.bytes[0x2000], "> ", 2);
  descriptor(t, block + 24, 0x2000, 16, 2, 0);
  t.pollKWN();
  EXPECT_EQ(host.output, "> ");
  EXPECT_TRUE(host.terminalInput.isEmpty());
  // Only the two free bytes are written; the unread ones stay.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&t.bytes[0x3000]), 8), "xyzAB_uv");
  EXPECT_EQ(t.peekUint32(block + 72 + 12), 5u);

  // The program reads at most three bytes a round, as a slow reader would,
  // while the rest of the input follows on polls without further output.
  std::string received;
  uint32_t read = 6;
  for (int round = 0; round < 40 && received.size() < 31; ++round) {
    if (round)
      t.pollKWN();
    const uint32_t write = t.peekUint32(block + 72 + 12);
    for (int i = 0; i < 3 && read != write; ++i, read = (read + 1) % 8)
      received += char(t.bytes[0x3000 + read]);
    t.pokeUint32(block + 72 + 16, read);
  }
  EXPECT_EQ(received, "uvxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(host.output, "> ");
  // Everything delivered: later polls write nothing.
  const int writes = t.writes;
  t.pollKWN();
  EXPECT_EQ(t.writes, writes);
}

TEST(ARMTargetInterfaceTest, ConsoleLeavesBrokenDescriptorsAlone)
{
  ConsoleHelper host;
  host.terminalInput = QStringLiteral("x");
  FakeARMTarget t(&host);
  const uint32_t block = 0x1000;
  t.setKWNControlBlock(true, block);
  struct Case
  {
    uint32_t buffer, size, write, read;
  } cases[] = {
    {0x2000, 0, 1, 0},          // no size
    {0x2000, 16, 20, 0},        // write offset past the end
    {0x2000, 16, 1, 17},        // read offset past the end
    {0x2000, 0x100000, 1, 0},   // larger than the staging buffer
    {0xFFFFFFF0, 0x100, 1, 0},  // wraps the address space
    {0, 16, 1, 0},              // no buffer
  };
  for (const Case &c : cases) {
    descriptor(t, block + 24, c.buffer, c.size, c.write, c.read);
    const int writes = t.writes;
    t.pollKWN();
    EXPECT_EQ(t.writes, writes) << "size " << c.size;
    EXPECT_EQ(host.output, "");
  }
  // Reported once for the control block.
  EXPECT_EQ(host.calls.filter(QStringLiteral("errorMessage")).size(), 1);
  EXPECT_TRUE(host.calls.filter(QStringLiteral("errorMessage")).first().contains(QStringLiteral("0x00001018")));
  // A sound up buffer with a broken down buffer: output only.
  std::memcpy(&t.bytes[0x2000], "ok", 2);
  descriptor(t, block + 24, 0x2000, 16, 2, 0);
  descriptor(t, block + 72, 0x3000, 8, 9, 0);
  t.pollKWN();
  EXPECT_EQ(host.output, "ok");
  EXPECT_EQ(t.bytes[0x3000], 0);
  t.setKWNControlBlock(false, block);
  EXPECT_EQ(t.kwnControlBlockAddress(), 0u);
}

} // namespace

namespace {

class PreparedTarget : public ::testing::Test
{
protected:
  PreparedTarget() : target(&host) {}
  ConsoleHelper host;
  FakeARMTarget target;
};

TEST_F(PreparedTarget, PropertiesAreRegistered)
{
  QStringList names;
  for (PropertyClass *p : host.registered)
    names << p->name();
  for (const char *name :
       {"arm_target_restrict_memory_accesses", "target_loader_reset_script", "arm_target_flash_loader_file_path",
        "arm_target_flash_loader_load_offset", "arm_target_loader_parameter", "arm_target_loader_first_program_section",
        "arm_target_loader_last_program_section", "arm_target_loader_reset_after_download",
        "arm_target_loader_can_erase_range", "arm_target_loader_can_erase_all", "arm_target_loader_can_lock_range",
        "arm_target_loader_can_lock_all", "arm_target_loader_can_unlock_range", "arm_target_loader_can_unlock_all",
        "arm_target_loader_can_only_verify_with_download", "arm_target_loader_can_only_download_after_erase",
        "arm_target_loader_can_peek", "arm_target_loader_applicable_loaders", "arm_target_loader_default_loader",
        "target_get_partname_script", "target_match_partname_script", "arm_target_loader_erase_all_timeout",
        "arm_target_loader_operation_timeout", "arm_target_device_name"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
}

TEST_F(PreparedTarget, WithoutALoaderOnlyPeekingRemains)
{
  target.setFlags(0xFFFFFFFFu, true);
  target.prepareConnection();
  EXPECT_FALSE(target.hasLoader());
  EXPECT_TRUE(target.flags() & ARMTargetInterface::canPeekFlag);
  EXPECT_FALSE(target.canEraseAll());
  EXPECT_FALSE(target.canEraseRange());
  EXPECT_FALSE(target.canOnlyDownloadAfterErase());
  EXPECT_FALSE(target.canLockAll());
  EXPECT_FALSE(target.canLockRange());
  EXPECT_FALSE(target.canUnlockAll());
  EXPECT_FALSE(target.canUnlockRange());
  EXPECT_TRUE(target.canVerifyWithoutDownload());
  TargetMemoryInterface *m = target.memory();
  EXPECT_FALSE(m->canEraseAll());
  EXPECT_TRUE(m->canVerify());
  target.startLoader();
  EXPECT_EQ(target.depth, 1);
  target.stopLoader();
  EXPECT_EQ(target.depth, 0);
}

TEST_F(PreparedTarget, LoaderSettings)
{
  host.properties[QStringLiteral("arm_target_flash_loader_file_path")] = QStringLiteral("/nonexistent/Loader.exe");
  host.properties[QStringLiteral("arm_target_loader_can_erase_all")] = QStringLiteral("Yes");
  host.properties[QStringLiteral("arm_target_loader_can_lock_all")] = QStringLiteral("No");
  host.properties[QStringLiteral("arm_target_loader_can_peek")] = QStringLiteral("Yes");
  host.properties[QStringLiteral("arm_target_restrict_memory_accesses")] = QStringLiteral("Yes");
  host.properties[QStringLiteral("arm_target_loader_first_program_section")] = QStringLiteral("loader_ram");
  target.prepareConnection();
  EXPECT_TRUE(target.hasLoader());
  EXPECT_EQ(target.loaderPath(), QStringLiteral("/nonexistent/Loader.elf"));
  EXPECT_EQ(target.loaderLastSection(), QStringLiteral("loader_ram"));
  EXPECT_TRUE(target.canEraseAll());
  EXPECT_FALSE(target.canLockAll());
  EXPECT_TRUE(target.memoryAccessesRestricted());
  // No loader image yet: start and stop fall back to debug access.
  target.startLoader();
  EXPECT_EQ(target.depth, 1);
  EXPECT_EQ(target.activeMemoryInterface(), static_cast<TargetMemoryInterface *>(&target));
  target.stopLoader();
  EXPECT_EQ(target.depth, 0);
}

TEST_F(PreparedTarget, ExistingExeLoaderIsKept)
{
  const QString path = QString::fromLatin1(::testing::TempDir().c_str()) + QStringLiteral("/arm_loader_kept.exe");
  FILE *f = std::fopen(path.toLocal8Bit().constData(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  host.properties[QStringLiteral("arm_target_flash_loader_file_path")] = path;
  target.prepareConnection();
  EXPECT_EQ(target.loaderPath(), path);
  std::remove(path.toLocal8Bit().constData());
}

TEST_F(PreparedTarget, MatchPartName)
{
  EXPECT_TRUE(target.matchPartName(QStringLiteral("STM32F407")));
  host.properties[QStringLiteral("target_match_partname_script")] = QStringLiteral("[\"false\"]");
  EXPECT_FALSE(target.matchPartName(QStringLiteral("STM32F407")));
  host.properties[QStringLiteral("target_match_partname_script")] = QStringLiteral("[\"true\"]");
  EXPECT_TRUE(target.matchPartName(QStringLiteral("STM32F407")));
}

} // namespace

namespace {

class ScriptMethods : public ::testing::Test
{
protected:
  ScriptMethods() : target(&host) { host.target = &target; }
  QStringList run(const char *script)
  {
    try {
      return host.evaluateScriptList(QString::fromUtf8(script), QStringLiteral("t.js"));
    } catch (const HException &e) {
      ADD_FAILURE() << script << ": " << e.text();
      throw;
    }
  }
  ConsoleHelper host;
  FakeARMTarget target;
};

TEST_F(ScriptMethods, RegistersByName)
{
  target.regs.values[13] = 0x20001000;
  EXPECT_EQ(run("[TargetInterface.getRegister(\"SP\")]"), QStringList{QStringLiteral("536875008")});
  EXPECT_EQ(run("[typeof TargetInterface.getRegister(\"nosuch\")]"), QStringList{QStringLiteral("undefined")});
  run("TargetInterface.setRegister(\"r14_irq\", 0x1234)");
  EXPECT_EQ(target.regs.values[32], 0x1234u);
  run("TargetInterface.setRegister(\"nosuch\", 1)");
}

TEST_F(ScriptMethods, RunControlAndFunctions)
{
  EXPECT_EQ(run("[TargetInterface.executeFunction(0x2000, 40, 100)]"), QStringList{QStringLiteral("40")});
  EXPECT_EQ(target.depth, 0);
  run("TargetInterface.runToAddress(0x1234, 100)");
  EXPECT_EQ(target.lastBreakpointAddress, 0x1234u);
  target.run = [](int) { return false; };
  for (const char *name : {"runToAddress(0x1234, 100)", "runFromAddress(0x1001, 100)", "runFromToAddress(0x1000, 0x1010, 100)"}) {
    try {
      host.evaluateScriptList(QString::fromStdString(std::string("TargetInterface.") + name), QStringLiteral("t.js"));
      FAIL() << name;
    } catch (const HException &e) {
      const std::string method(name, std::strchr(name, '(') - name);
      EXPECT_NE(std::string(e.text()).find("TargetInterface." + method + "() timed out"), std::string::npos) << e.text();
    }
  }
  EXPECT_EQ(target.depth, 0);
  EXPECT_TRUE(target.live.empty());
}

TEST_F(ScriptMethods, ChannelAndIdentity)
{
  target.toRead = {0xCAFE};
  EXPECT_EQ(run("[TargetInterface.commReadWord()]"), QStringList{QStringLiteral("51966")});
  run("TargetInterface.commWriteWord(0x55)");
  ASSERT_EQ(target.written.size(), 1u);
  EXPECT_EQ(target.written[0], 0x55u);
  EXPECT_EQ(run("[TargetInterface.implementation(), TargetInterface.type()]"),
            (QStringList{QStringLiteral("fake_implementation"), QStringLiteral("fake")}));
  // The target interface's own methods stay.
  target.bytes[0x100] = 0x7A;
  EXPECT_EQ(run("[TargetInterface.peekByte(0x100)]"), QStringList{QStringLiteral("122")});
}

TEST_F(ScriptMethods, SharedTableAddsItsDescriptors)
{
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  ESObject *object = context->newObject(context->objectPrototype, context->objectClass);
  for (int index = 50; index <= 74; ++index)
    ARMTargetInterface::registerScriptMethod(*context, object, &target, index);
  context->setProperty(context->globalObject, 0, internAtom(QStringLiteral("Shared")), ESValue::fromObject(object));
  const ESEvalResult r = context->evaluate(QStringLiteral("t.js"), QStringLiteral(
      "[typeof Shared.setICEBreakerBreakpoint, typeof Shared.trst, typeof Shared.resetDebugInterface, "
      "typeof Shared.setDebugRegister, typeof Shared.executeMRC, typeof Shared.implementation, "
      "Shared.setICEBreakerBreakpoint.length].join()"));
  EXPECT_EQ(toString(context.get(), r.value), QStringLiteral("function,function,function,function,function,undefined,7"));
}

} // namespace
