// Software breakpoints in flash on the Cortex-M model: the remote-call flash
// loader of the ARM target tests programs them sector by sector (its flash
// is RAM that it models as sectors erasing to 0xFF, with a lock bit per
// sector), and a sector whose programming fails after its erase is not
// lost.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ARMAccessPortTargetInterface.h"
#include "ARMBreakpoint.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "AddressRangeList.h"
#include "CortexMDebugModel.h"
#include "FakeLoaderTarget.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"

namespace {

class CortexM3 : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

class FlashHelper : public loadertest::ElfOpeningHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.clear();
    ranges.addRange(0x00000000u, 0x0001FFFFu, AddressRange::ReadOnly, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
    ranges.addRange(0x40000000u, 0x400000FFu, AddressRange::ReadWrite, false);
  }
};

CortexMDebugModel::Options flashBoard()
{
  CortexMDebugModel::Options o;
  o.memory = "RAM;0x0;0x20000;RAM;0x00100000;0x8000;RAM;0x20000000;0x10000;RAM;0x40000000;0x100";
  return o;
}

// The counter loop in flash at 0x100: movs r0,#0; movs r1,#0x20;
// lsls r1,r1,#24; 1: adds r0,#1; str r0,[r1]; b 1b.  Its counter word is
// 0x20008000 here (lsls by 24 of 0x20, plus 0x8000), away from the
// loader's RAM: movs r2,#1; lsls r2,r2,#15; adds r1,r1,r2.
const uint16_t kLoop[] = {0x2000, 0x2120, 0x0609, 0x2201, 0x03D2, 0x1889, 0x3001, 0x6008, 0xE7FC};

struct FlashTarget
{
  CortexMDebugModel model{flashBoard()};
  FlashHelper helper;
  CortexM3 arm;
  std::unique_ptr<ARMAccessPortTargetInterface> target;
  FlashTarget()
  {
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    model.writeBytes(0x100, sizeof kLoop, reinterpret_cast<const uint8_t *>(kLoop));
    const uint16_t loop = 0xE7FE;
    model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
    model.setSystemReset(true);
    model.setSystemReset(false);
    auto &p = helper.properties;
    p["arm_target_flash_loader_file_path"] = QStringLiteral(ARMTARGET_LOADERS_DIR "/loader_v1.elf");
    p["arm_target_loader_first_program_section"] = "loader";
    p["arm_target_loader_operation_timeout"] = "10000";
    p["arm_target_read_only_software_breakpoints"] = "Dynamic";
    target = std::make_unique<ARMAccessPortTargetInterface>(&model, &helper, &arm);
    target->prepareConnection();
    target->connect(QString(), true);
    target->prepareConnection();
    target->reset(true, false);
  }
  ~FlashTarget()
  {
    if (target->isConnected())
      target->disconnect();
  }
  uint16_t flashHalfword(uint32_t address)
  {
    uint32_t w = 0;
    EXPECT_TRUE(model.readWord(address & ~3u, w));
    return uint16_t(w >> (8 * (address & 2)));
  }
  bool waitForStop()
  {
    for (int i = 0; i < 200; ++i) {
      int stopped = 0;
      target->isStopped(&stopped, nullptr);
      if (stopped)
        return true;
    }
    return false;
  }
  int programmingSteps() const
  {
    int n = 0;
    for (const QString &c : helper.calls)
      if (c.contains("Programming 4096 bytes at address 0x00000000"))
        ++n;
    return n;
  }
};

} // namespace

TEST(ARMFlashBreakpoint, BreakpointsInFlashGoThroughTheLoaderOneSectorAtATime)
{
  FlashTarget t;
  EXPECT_TRUE(t.target->loaderSupportsFlashBreakpoints());
  bool permanent = false;
  EXPECT_FALSE(t.target->needsHardwareBreakpoint(0x10Cu, true, permanent)) << "a software breakpoint in flash";
  // Two breakpoints in sector 0 (0x0-0xFFF): one erase and one program.
  ARMBreakpoint *a = t.target->setBreakpoint(0x10Eu, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  ARMBreakpoint *b = t.target->setBreakpoint(0x110u, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  ARMTargetInterfaceRegisters *r = t.target->registers();
  const uint32_t sp = r->readRegister(13);
  // The program's RAM where the loader runs (0x20000000, 16 KB).
  std::vector<unsigned char> ram(0x4000);
  for (size_t i = 0; i < ram.size(); ++i)
    ram[i] = uint8_t(i * 7 + 3);
  t.target->writeBytes(0x20000000u, uint32_t(ram.size()), ram.data());
  t.target->go();
  EXPECT_EQ(t.programmingSteps(), 1);
  std::vector<unsigned char> after(ram.size());
  ASSERT_TRUE(t.model.readBytes(0x20000000u, uint32_t(after.size()), after.data()));
  size_t firstDifference = 0;
  while (firstDifference < ram.size() && after[firstDifference] == ram[firstDifference])
    ++firstDifference;
  size_t lastDifference = ram.size();
  while (lastDifference > 0 && after[lastDifference - 1] == ram[lastDifference - 1])
    --lastDifference;
  EXPECT_TRUE(after == ram) << "the RAM under the loader is given back; differs from 0x" << std::hex
                            << firstDifference << " to 0x" << lastDifference;
  EXPECT_EQ(t.flashHalfword(0x10E), 0xBE00);
  EXPECT_EQ(t.flashHalfword(0x110), 0xBE00);
  // The rest of the sector is what it was: the vector table, the loop.
  uint32_t w;
  ASSERT_TRUE(t.model.readWord(0, w));
  EXPECT_EQ(w, 0x20001000u);
  EXPECT_EQ(t.flashHalfword(0x10C), 0x3001);
  ASSERT_TRUE(t.waitForStop());
  EXPECT_EQ(r->readRegister(15), 0x10Eu);
  EXPECT_EQ(r->readRegister(13), sp) << "the program's registers survive the loader";
  ASSERT_EQ(t.target->breakpointHits().size(), 1u);
  EXPECT_EQ(t.target->breakpointHits()[0], a);
  // Reads show the program.
  uint16_t shown = 0;
  ASSERT_TRUE(t.target->readUint16s(0x10E, 1, &shown));
  EXPECT_EQ(shown, 0x6008);
  // Deleting both gives the flash its instructions back.
  t.target->deleteBreakpoint(a);
  t.target->deleteBreakpoint(b);
  EXPECT_EQ(t.flashHalfword(0x10E), 0x6008);
  EXPECT_EQ(t.flashHalfword(0x110), 0xE7FC);
}

TEST(ARMFlashBreakpoint, AFailedProgrammingKeepsThePendingWritesAndTheOldContents)
{
  FlashTarget t;
  ARMBreakpoint *a = t.target->setBreakpoint(0x10Eu, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  (void)a;
  // When the loader's erase of sector 0 writes its last word, the sector's
  // lock bit is set: its programming, and the programming back, fail.
  t.model.whenStored(0x00000FFCu, [&t]() {
    uint32_t lock = 0;
    t.model.readWord(0x40000000u, lock);
    t.model.writeWord(0x40000000u, lock | 1u);
  });
  try {
    t.target->go();
    ADD_FAILURE() << "programming a locked sector succeeded";
  } catch (const HException &e) {
    const std::string text = e.message;
    EXPECT_NE(text.find("programming 0x00000000-0x00000fff failed"), std::string::npos) << text;
    EXPECT_NE(text.find("previous contents are kept by the debugger"), std::string::npos) << text;
  }
  // The erased sector's old contents are kept, and the write is pending.
  ASSERT_EQ(t.target->lostFlashSectors().size(), 1u);
  const auto &lost = t.target->lostFlashSectors()[0];
  EXPECT_EQ(lost.start, 0u);
  ASSERT_EQ(lost.contents.size(), 4096u);
  EXPECT_EQ(lost.contents[0x10E] | lost.contents[0x10F] << 8, 0x6008);
  EXPECT_EQ(lost.contents[0] | lost.contents[1] << 8 | lost.contents[2] << 16 | lost.contents[3] << 24,
            0x20001000);
  EXPECT_FALSE(t.target->context()->pendingFlashWrites.empty());
  EXPECT_TRUE(t.target->isStopped());

  // Unlocked again, the next flush writes the breakpoint into the sector.
  uint32_t lock = 0;
  t.model.readWord(0x40000000u, lock);
  t.model.writeWord(0x40000000u, lock & ~1u);
  t.target->applyBreakpoints();
  EXPECT_TRUE(t.target->context()->pendingFlashWrites.empty());
  EXPECT_EQ(t.flashHalfword(0x10E), 0xBE00);
}

TEST(ARMFlashBreakpoint, GoingOnFromAFlashBreakpointLeavesItInPlace)
{
  FlashTarget t;
  ARMBreakpoint *a = t.target->setBreakpoint(0x10Eu, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  t.target->go();
  ASSERT_TRUE(t.waitForStop());
  ARMTargetInterfaceRegisters *r = t.target->registers();
  ASSERT_EQ(r->readRegister(15), 0x10Eu);
  const uint32_t r0 = r->readRegister(0);
  EXPECT_EQ(t.programmingSteps(), 1);
  // The str under the breakpoint is performed in the host: the counter
  // word gets r0, and the flash is not programmed again.
  t.target->go();
  ASSERT_TRUE(t.waitForStop());
  EXPECT_EQ(r->readRegister(15), 0x10Eu);
  EXPECT_EQ(r->readRegister(0), r0 + 1);
  uint32_t counter = 0;
  ASSERT_TRUE(t.model.readWord(0x20008000u, counter));
  EXPECT_EQ(counter, r0);
  EXPECT_EQ(t.programmingSteps(), 1) << "no sector programmed to step off the breakpoint";
  EXPECT_EQ(t.flashHalfword(0x10E), 0xBE00);
  ASSERT_EQ(t.target->breakpointHits().size(), 1u);
  EXPECT_EQ(t.target->breakpointHits()[0], a);
}

TEST(ARMFlashBreakpoint, WithALoaderButNotDynamicAFlashBreakpointIsRefused)
{
  FlashTarget t;
  t.helper.properties["arm_target_read_only_software_breakpoints"] = "Disabled";
  t.target->prepareConnection();
  EXPECT_FALSE(t.target->loaderSupportsFlashBreakpoints());
  try {
    t.target->setBreakpoint(0x10Eu, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
    ADD_FAILURE() << "set";
  } catch (const DebuggerBreakpointFailure &f) {
    EXPECT_EQ(f.message, "Loader does not support flash breakpoints");
  }
  EXPECT_TRUE(t.target->breakpointList().empty());
}

TEST(ARMFlashBreakpoint, AFailedProgrammingIsUndoneByProgrammingTheOldContentsBack)
{
  FlashTarget t;
  t.target->setBreakpoint(0x10Eu, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  std::vector<unsigned char> before(0x1000);
  ASSERT_TRUE(t.model.readBytes(0, 0x1000, before.data()));
  // Sector 0 is locked when its erase ends, so that programming the
  // breakpoint fails; it is unlocked again when the next sector's worth of
  // data reaches the loader's buffer: the old contents.
  bool armed = false;
  int sectorWrites = 0;
  auto setLock = [&t](bool on) {
    uint32_t lock = 0;
    t.model.readWord(0x40000000u, lock);
    t.model.writeWord(0x40000000u, on ? lock | 1u : lock & ~1u);
  };
  t.model.whenStored(0x00000FFCu, [&]() {
    setLock(true);
    armed = true;
  });
  t.model.onDebuggerWrite([&](uint32_t address, uint32_t length) {
    if (armed && length == 0x1000 && address >= 0x20000000u && address < 0x20004000u && ++sectorWrites == 2)
      setLock(false);
  });
  try {
    t.target->go();
    ADD_FAILURE() << "programming a locked sector succeeded";
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("the sector's previous contents were programmed back"), std::string::npos)
        << e.message;
  }
  EXPECT_EQ(sectorWrites, 2);
  std::vector<unsigned char> after(0x1000);
  ASSERT_TRUE(t.model.readBytes(0, 0x1000, after.data()));
  EXPECT_TRUE(after == before) << "sector 0 holds its program again";
  EXPECT_TRUE(t.target->lostFlashSectors().empty());
  EXPECT_FALSE(t.target->context()->pendingFlashWrites.empty()) << "the breakpoint is still to be written";
}
