// The hardware target interface over the Cortex-M model: connection and
// identification lines, run control, breakpoints, vector catch and the
// memory checks.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>
#include <vector>

#include "ARMAccessPortTargetInterface.h"
#include "ARMBreakpoint.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMv7MDebugInterface.h"
#include "AddressRangeList.h"
#include "CM3BaseSimulator.h"
#include "CortexMDebugModel.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "TargetTestSupport.h"

namespace {

class CortexM3Helpers : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; } // v7M
  int coreType() override { return 16; }    // Cortex-M3
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

// Flash at 0, RAM at 0x20000000, as the project's memory map.
class MapHelper : public ttest::RecordingHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.clear();
    // The map declares flash read-only, which is what makes writes to it refusable and sends
    // breakpoints there to hardware comparators or, if so configured, into the image.
    ranges.addRange(0x00000000u, 0x0003FFFFu, AddressRange::ReadOnly, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
};

// One model with a small program in it and a target over it, not yet connected. A test sets the
// properties it needs first and then calls connect().
struct Target
{
  // The target is given the addresses of these three, so they are declared before it and are
  // destroyed after it.
  CortexMDebugModel model;
  MapHelper helper;
  CortexM3Helpers arm;
  std::unique_ptr<ARMAccessPortTargetInterface> target;
  // The default program counts in r0 and stores the count at 0x20000000: the add is at 0x106, the
  // store at 0x108, and the branch at 0x10A goes back to 0x106. The tests below rely on these
  // addresses.
  explicit Target(const std::vector<uint16_t> &code = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC},
                  const CortexMDebugModel::Options &options = CortexMDebugModel::Options())
      : model(options)
  {
    // Initial stack pointer, then the reset, NMI and HardFault entries. Bit 0 of an entry marks
    // Thumb code, so 0x101 starts at 0x100, and both fault entries lead to 0x200.
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    model.writeBytes(0x100, uint32_t(2 * code.size()), reinterpret_cast<const uint8_t *>(code.data()));
    // A branch to itself, so a core that enters a fault handler stays at 0x200.
    const uint16_t loop = 0xE7FE;
    model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
    // The core reads its stack pointer and start address from the vectors at reset, so the reset
    // has to follow the writes.
    model.setSystemReset(true);
    model.setSystemReset(false);
    target = std::make_unique<ARMAccessPortTargetInterface>(&model, &helper, &arm);
  }
  ~Target()
  {
    // Some tests disconnect by themselves or never get connected.
    if (target->isConnected())
      target->disconnect();
  }
  void connect()
  {
    target->connect(QString(), true);
    target->prepareConnection();
  }
  bool waitForStop()
  {
    // The limit of 200 polls turns a stop that never comes into a failed assertion rather than a
    // hang.
    for (int i = 0; i < 200; ++i) {
      int stopped = 0;
      target->isStopped(&stopped, nullptr);
      if (stopped)
        return true;
    }
    return false;
  }
  QStringList messages() const
  {
    QStringList out;
    for (const QString &c : helper.calls)
      if (c.startsWith("message "))
        out << c.mid(8);
    return out;
  }
};

} // namespace

// A get-part-name script names the device in place of the CPUID's name;
// the CPUID's name is still reported, and the script runs once, before
// the identification.
TEST(ARMHardwareTargetInterface, TheGetPartNameScriptNamesTheDevice)
{
  Target t;
  // The parentheses make the script add first, 60 + 8 = 68, and then join the result to the text.
  // The name checked below therefore proves that the script was evaluated and not merely copied.
  t.helper.properties["target_get_partname_script"] = "'LPC17' + (60 + 8)";
  t.connect();
  EXPECT_EQ(t.target->deviceType(), "LPC1768");
  const QStringList lines = t.messages();
  EXPECT_TRUE(lines.contains("Cortex-M3 r2p1")) << lines.join("\n").toStdString();
  // This also protects the next check: indexOf gives -1 for an absent entry, which would pass as
  // "earlier".
  EXPECT_EQ(t.helper.calls.count("evaluateScriptList"), 1);
  EXPECT_LT(t.helper.calls.indexOf("evaluateScriptList"), t.helper.calls.indexOf("message ROM Table 0xe00ff000"));
}

TEST(ARMHardwareTargetInterface, ConnectIdentifiesTheCoreAndStopsIt)
{
  Target t;
  t.connect();
  EXPECT_TRUE(t.target->isConnected());
  // The target's own view and the model's state are checked separately, since either could be
  // wrong alone.
  EXPECT_TRUE(t.target->isStopped());
  EXPECT_TRUE(t.model.halted());
  const QStringList lines = t.messages();
  EXPECT_TRUE(lines.contains("ROM Table 0xe00ff000")) << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.contains("Cortex-M3 r2p1"));
  EXPECT_TRUE(lines.contains("Num Breakpoints 6"));
  EXPECT_TRUE(lines.contains("Num Watchpoints 4"));
  EXPECT_EQ(t.target->deviceType(), "Cortex-M3 r2p1");
  EXPECT_EQ(t.target->type(), "SWD");
  EXPECT_EQ(t.target->profile(), 2);
  EXPECT_EQ(t.target->vectorCatchMask(), 0x7F0u);
  t.target->disconnect();
  EXPECT_FALSE(t.target->isConnected());
  uint32_t dhcsr;
  // Read straight from the model, because the target is no longer connected. Bit 0 of this
  // register, DHCSR, is C_DEBUGEN.
  ASSERT_TRUE(t.model.readWord(0xE000EDF0u, dhcsr));
  EXPECT_EQ(dhcsr & 1u, 0u) << "halting debug is off after disconnecting";
}

TEST(ARMHardwareTargetInterface, ACoreThatNeverHaltsFailsTheConnectionInBoundedTime)
{
  CortexMDebugModel::Options options;
  options.neverHalts = true;
  // The code is the default program, spelled out only because the options are the second
  // parameter.
  Target t({0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC}, options);
  t.helper.properties["arm_target_processor_stop_timeout"] = "100";
  // Called before connect() here, unlike in Target::connect(), so that the stop timeout is in
  // place when the connection tries to halt the core.
  t.target->prepareConnection();
  QElapsedTimer timer;
  timer.start();
  try {
    t.target->connect(QString(), true);
    FAIL() << "connected";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot stop processor");
  }
  // Elapsed time is in milliseconds. The limit is generous, so a slow machine does not fail the
  // test while an endless wait would.
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_FALSE(t.target->isConnected());
}

TEST(ARMHardwareTargetInterface, ResetGoStopAndRegisters)
{
  Target t;
  t.connect();
  t.target->reset(true, false);
  ARMTargetInterfaceRegisters *r = t.target->registers();
  // The reset entry 0x101 without its Thumb bit. Register 16 below is the status register, with
  // only its Thumb bit set after reset.
  EXPECT_EQ(r->readRegister(15), 0x100u);
  EXPECT_EQ(r->readRegister(13), 0x20001000u);
  EXPECT_EQ(r->readRegister(16), 0x01000000u);
  t.target->go();
  EXPECT_FALSE(t.target->isStopped());
  // Starts at 1 so that the check proves the call wrote a 0.
  int stopped = 1;
  t.target->isStopped(&stopped, nullptr);
  EXPECT_EQ(stopped, 0);
  t.target->stop();
  EXPECT_TRUE(t.target->isStopped());
  const uint32_t counter = r->readRegister(0);
  EXPECT_GT(counter, 0u);
  uint32_t stored = 0;
  ASSERT_TRUE(t.target->readUint32s(0x20000000u, 1, &stored));
  // The stop can fall between the add and the store. With r0 at 5, memory holds 5 if the store was
  // done and 4 if it was not.
  EXPECT_TRUE(stored == counter || stored + 1 == counter) << stored << " " << counter;
  // A register written while stopped is the core's when it goes on.
  r->writeRegister(0, 1000);
  // 0x106 is the add, so one step turns 1000 into 1001 and leaves the program counter at the
  // store, 0x108.
  r->writeRegister(15, 0x106);
  t.target->step(0, 0);
  EXPECT_EQ(r->readRegister(0), 1001u);
  EXPECT_EQ(r->readRegister(15), 0x108u);
}

TEST(ARMHardwareTargetInterface, HardwareAndSoftwareBreakpoints)
{
  // The loop in RAM (software breakpoints go to read-write memory).
  Target t;
  t.connect();
  t.target->reset(true, false);
  // Copy the loop to RAM at 0x20000100 and run it there.
  const uint16_t code[] = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC};
  // The copy runs unchanged at the new address because its only branch is relative. Its store is
  // now at 0x20000108, clear of the counter at 0x20000000.
  t.target->writeBytes(0x20000100u, sizeof code, reinterpret_cast<const unsigned char *>(code));
  ARMTargetInterfaceRegisters *r = t.target->registers();
  r->writeRegister(15, 0x20000100u);
  ARMBreakpoint *soft = t.target->setBreakpoint(0x20000108u, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  t.target->go();
  uint32_t placed = 0;
  // Read through the model, since the target's own reads hide the breakpoint. The address is
  // word-aligned, so the halfword wanted is the low one.
  t.model.readWord(0x20000108u, placed);
  EXPECT_EQ(placed & 0xFFFFu, 0xBE00u);
  ASSERT_TRUE(t.waitForStop()) << std::hex << t.model.machine().registerFile.values[15];
  EXPECT_EQ(r->readRegister(15), 0x20000108u);
  ASSERT_EQ(t.target->breakpointHits().size(), 1u);
  EXPECT_EQ(t.target->breakpointHits()[0], soft);
  // Reads show the program's instruction, not the breakpoint (str r0,[r1]).
  uint16_t shown = 0;
  ASSERT_TRUE(t.target->readUint16s(0x20000108u, 1, &shown));
  EXPECT_EQ(shown, 0x6008);
  uint32_t raw;
  ASSERT_TRUE(t.model.readWord(0x20000108u, raw));
  EXPECT_EQ(raw & 0xFFFFu, 0xBE00u) << "BKPT in memory";
  // Going on from the breakpoint executes the instruction under it first.
  const uint32_t r0 = r->readRegister(0);
  t.target->go();
  ASSERT_TRUE(t.waitForStop());
  EXPECT_EQ(r->readRegister(15), 0x20000108u);
  EXPECT_EQ(r->readRegister(0), r0 + 1) << "one more round of the loop";
  t.target->deleteBreakpoint(soft);
  ASSERT_TRUE(t.model.readWord(0x20000108u, raw));
  EXPECT_EQ(raw & 0xFFFFu, 0x6008u) << "instruction restored";

  // A hardware breakpoint in flash.
  r->writeRegister(15, 0x100);
  ARMBreakpoint *hard = t.target->setBreakpoint(0x10Au, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, true);
  t.target->go();
  ASSERT_TRUE(t.waitForStop());
  EXPECT_EQ(r->readRegister(15), 0x10Au);
  EXPECT_EQ(t.target->breakpointHits().size(), 1u);
  t.target->deleteBreakpoint(hard);
  uint32_t comp;
  // This is the first comparator of the breakpoint unit. Its bit 0 is the enable bit, so deleting
  // the breakpoint must have cleared it.
  ASSERT_TRUE(t.model.readWord(0xE0002008u, comp));
  EXPECT_EQ(comp & 1u, 0u);

  // A watchpoint: "Stopped by data breakpoint".
  ARMBreakpoint *watch =
      t.target->setBreakpoint(0x20000000u, 4, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::dataWrite, true);
  t.target->go();
  ASSERT_TRUE(t.waitForStop());
  EXPECT_TRUE(t.messages().contains("Stopped by data breakpoint"));
  EXPECT_EQ(r->readRegister(15), 0x10Au) << "after the store";
  t.target->deleteBreakpoint(watch);
}

TEST(ARMHardwareTargetInterface, HardFaultVectorCatchStopsWithItsCause)
{
  // cpsid i; svc #0: a forced HardFault.
  Target t({0xB672, 0xDF00, 0xE7FE});
  t.connect();
  t.target->reset(true, false);
  // Bit 10 selects HardFault, and the cause read back below uses the same bit.
  t.target->setVectorCatch(0x400);
  t.target->go();
  ASSERT_TRUE(t.waitForStop());
  EXPECT_TRUE(t.messages().contains("Stopped by vector catch"));
  EXPECT_EQ(t.target->vectorCatchCause(), 0x400u);
  EXPECT_TRUE(t.target->breakpointHits().empty());
  // The core is caught at the first instruction of the handler.
  EXPECT_EQ(t.target->registers()->readRegister(15), 0x200u);
}

TEST(ARMHardwareTargetInterface, RestrictedAccessesAreRefused)
{
  Target t;
  t.helper.properties["arm_target_restrict_memory_accesses"] = "Yes";
  t.connect();
  const unsigned char bytes[4] = {1, 2, 3, 4};
  // A write outside every segment, and one into read-only flash, are
  // refused with an error and change nothing.
  for (uint32_t address : {0x30000000u, 0x00000100u}) {
    uint32_t before;
    t.model.readWord(address, before);
    try {
      t.target->writeBytes(address, 4, bytes);
      ADD_FAILURE() << "write accepted at " << std::hex << address;
    } catch (const HException &e) {
      EXPECT_NE(e.message.find("Memory write refused"), std::string::npos) << e.message;
    }
    uint32_t after;
    t.model.readWord(address, after);
    EXPECT_EQ(before, after);
  }
  // A write that starts in RAM and runs past its end is refused too.
  EXPECT_THROW(t.target->writeBytes(0x2000FFFEu, 4, bytes), HException);
  EXPECT_NO_THROW(t.target->writeBytes(0x20000010u, 4, bytes));
  // A refused read fills with 0xFE and reports the failure.
  unsigned char word[4] = {0, 0, 0, 0};
  // The result must be checked by the caller: the buffer is filled either way, so its contents
  // alone do not show the failure.
  EXPECT_FALSE(t.target->readBytes(0x30000000u, 4, word));
  EXPECT_EQ(word[0], 0xFE);
  EXPECT_EQ(word[3], 0xFE);
  // A window over the end of RAM: the RAM part is read, the rest shows the
  // fill.
  unsigned char window[8];
  // Four bytes, 0x2000FFFC to 0x2000FFFF, are RAM, so the fill begins at index 4. Unlike readBytes
  // above, this call succeeds on a partly readable window.
  EXPECT_TRUE(t.target->readMemory(0x2000FFFCu, 8, window));
  EXPECT_EQ(window[4], 0xFE);
  EXPECT_EQ(window[7], 0xFE);
}

TEST(ARMHardwareTargetInterface, UnreadableMemoryIsAnErrorNotData)
{
  // Access restriction is not switched on here, so the failure has to be noticed from the access
  // itself.
  Target t;
  t.connect();
  // Nothing is mapped at 0x60000000: no 0xFE "data" reported as read.
  unsigned char buffer[4] = {0, 0, 0, 0};
  EXPECT_FALSE(t.target->readBytes(0x60000000u, 4, buffer));
  EXPECT_EQ(buffer[0], 0xFE) << "the display fill";
  const unsigned char bytes[4] = {1, 2, 3, 4};
  EXPECT_THROW(t.target->writeBytes(0x60000000u, 4, bytes), HException);
  EXPECT_THROW(t.target->peekUint32(0x60000000u), HException);
}

TEST(ARMHardwareTargetInterface, DebugInterfaceTypeAndVectorCatchDefaults)
{
  EXPECT_EQ(ARMHardwareTargetInterface::debugInterfaceTypeFor("Default", 8), 2);   // ARM926EJ-S: ARM9TDI
  EXPECT_EQ(ARMHardwareTargetInterface::debugInterfaceTypeFor("Default", 24), 5);  // Cortex-A8: ADIv5
  EXPECT_EQ(ARMHardwareTargetInterface::debugInterfaceTypeFor("Default", 28), 3);  // XScale: XScale (PXA25x)
  EXPECT_EQ(ARMHardwareTargetInterface::debugInterfaceTypeFor("Default", 0), 1);
  // A type given by name overrides the core: "ARM11" gives 6 even for core 16, a Cortex-M3.
  EXPECT_EQ(ARMHardwareTargetInterface::debugInterfaceTypeFor("ARM11", 16), 6);
  // The argument is an architecture number; 6 is v7M, as in CortexM3Helpers. 0x7F0 sets bits 4 to
  // 10, while 0x400 is bit 10 alone.
  EXPECT_EQ(ARMHardwareTargetInterface::initialVectorCatchMask(6), 0x7F0u);
  EXPECT_EQ(ARMHardwareTargetInterface::initialVectorCatchMask(5), 0x400u);
  EXPECT_EQ(ARMHardwareTargetInterface::initialVectorCatchMask(1), 0x1Bu);
}

TEST(ARMHardwareTargetInterface, PermanentBreakpointsArePatchedIntoTheImage)
{
  Target t;
  t.helper.properties["arm_target_read_only_software_breakpoints"] = "Permanent";
  t.connect();
  // An output of the call: returning false means no comparator is needed, and this flag then says
  // the breakpoint must be made permanent.
  bool permanent = false;
  EXPECT_FALSE(t.target->needsHardwareBreakpoint(0x108u, true, permanent));
  EXPECT_TRUE(permanent) << "outside a debug session a flash breakpoint is written into the image";
  // Set before the download, because the breakpoint is placed while the program is being written.
  ARMBreakpoint *b = t.target->setBreakpoint(0x108u, 2, 0, 0xFFFFFFFFu, 0,
                                             ARMBreakpoint::execution | ARMBreakpoint::permanent, false);
  // The program: the counter loop at 0x100 (str r0,[r1] at 0x108).
  const uint16_t code[] = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC};
  ttest::BlockLoadFile file(
      {ttest::named(".text", 0x100, QByteArray(reinterpret_cast<const char *>(code), sizeof code))});
  t.target->download(&file, "program", false, false);
  uint32_t word;
  ASSERT_TRUE(t.model.readWord(0x108u, word));
  EXPECT_EQ(word & 0xFFFFu, 0xBE00u) << "BKPT downloaded in place of str";
  const unsigned char *original = file.sections().at(0)->data(false);
  // The section starts at 0x100, so 0x108 is offset 8. The bytes are little-endian: 0x08 and 0x60
  // make 0x6008.
  EXPECT_EQ(original[8] | original[9] << 8, 0x6008) << "the file's own data is unchanged";
  uint16_t shown = 0;
  ASSERT_TRUE(t.target->readUint16s(0x108u, 1, &shown));
  EXPECT_EQ(shown, 0x6008);
  t.target->reset(true, false);
  t.target->go();
  ASSERT_TRUE(t.waitForStop());
  EXPECT_EQ(t.target->registers()->readRegister(15), 0x108u);
  ASSERT_EQ(t.target->breakpointHits().size(), 1u);
  EXPECT_EQ(t.target->breakpointHits()[0], b);
  try {
    // The breakpoint is part of the downloaded program, so it cannot be taken away like an
    // ordinary one, and the attempt must throw.
    t.target->deleteBreakpoint(b);
    ADD_FAILURE() << "deleted";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot delete permanent breakpoint");
  }
}

TEST(ARMHardwareTargetInterface, ResetScriptsUseTheDebugInterfaceMethods)
{
  Target t;
  // Gives the helper the object that scripts address as TargetInterface; it is needed before a
  // script runs.
  t.helper.target = t.target.get();
  t.connect();
  // The program runs away from the reset vector first.
  t.target->go();
  int stopped = 1;
  t.target->isStopped(&stopped, nullptr);
  ASSERT_EQ(stopped, 0);
  t.target->stop();
  // Without this check, finding 0x100 after the scripted reset would prove nothing.
  ASSERT_NE(t.target->registers()->readRegister(15), 0x100u);
  // The trailing 1 is the script's answer; a script that ends in 0 fails the reset, as shown
  // further down.
  t.helper.properties["target_reset_script"] = "TargetInterface.resetAndStop(0); 1";
  // Called after every change of the script property, so that the next reset uses the new text.
  t.target->prepareConnection();
  t.target->reset(true, false);
  EXPECT_EQ(t.target->registers()->readRegister(15), 0x100u);
  // The program has run before, so a count of zero shows that the model was reset and then stopped
  // before its first instruction.
  EXPECT_EQ(t.model.instructionsExecuted(), 0u);
  EXPECT_TRUE(t.helper.calls.contains("message Executing script TargetInterface.resetAndStop(0); 1"))
      << t.helper.calls.join("\n").toStdString();
  // A script that answers false fails the reset.
  t.helper.properties["target_reset_script"] = "0";
  t.target->prepareConnection();
  try {
    t.target->reset(true, false);
    ADD_FAILURE() << "reset succeeded";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Reset script error");
  }
  // An unknown debug-interface property is refused by name.
  t.helper.properties["target_reset_script"] =
      "TargetInterface.setDebugInterfaceProperty(\"no_such_property\", 1); 1";
  t.target->prepareConnection();
  try {
    t.target->reset(true, false);
    ADD_FAILURE() << "reset succeeded";
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("cannot set debug interface property : no_such_property"), std::string::npos)
        << e.message;
  }
}

namespace {
// A core type and trace setting for the wire-type rule, on an adapter with
// no preference.
class CoreHelpers : public CortexM3Helpers
{
public:
  explicit CoreHelpers(int core_) : core(core_) {}
  int coreType() override { return core; }
  int core;
};
// Stands in for an adapter that leaves the wire type open. The plain class is used where the table
// wants an adapter preferring SWD.
class NoPreference : public ARMAccessPortTargetInterface
{
public:
  using ARMAccessPortTargetInterface::ARMAccessPortTargetInterface;
  int prefersSWD(bool &out) override
  {
    out = false;
    return 0;
  }
};
} // namespace

TEST(ARMHardwareTargetInterface, DefaultWireTypeByCoreTraceAndAdapter)
{
  // The rows show which rule wins. Core 15 gets JTAG although both SWO and the adapter favour SWD,
  // so the core decides first; for core 16, SWO trace gives SWD without any adapter preference,
  // and only then does the adapter count.
  const struct
  {
    int core;
    const char *trace;
    bool adapterPrefersSWD;
    const char *wire;
  } cases[] = {
      {13, "None", false, "SWD"},  // Cortex-M0: always SWD
      {14, "None", false, "SWD"},  // Cortex-M0+
      {15, "SWO", true, "JTAG"},   // Cortex-M1: JTAG
      {16, "SWO", false, "SWD"},   // Cortex-M3 with SWO
      {16, "None", false, "JTAG"}, // Cortex-M3, adapter without preference
      {16, "None", true, "SWD"},   // Cortex-M3, adapter preferring SWD
      {17, "ETB", false, "JTAG"},
      {8, "None", true, "JTAG"},   // ARM926EJ-S
  };
  CortexMDebugModel model;
  for (const auto &c : cases) {
    MapHelper helper;
    helper.properties["arm_target_trace_interface_type"] = c.trace;
    CoreHelpers arm(c.core);
    std::unique_ptr<ARMAccessPortTargetInterface> t =
        c.adapterPrefersSWD ? std::make_unique<ARMAccessPortTargetInterface>(&model, &helper, &arm)
                            : std::make_unique<NoPreference>(&model, &helper, &arm);
    // The wire type is settled here, without a connection, so one model can serve all the cases.
    t->prepareConnection();
    EXPECT_EQ(t->type().toStdString(), c.wire) << "core " << c.core << " trace " << c.trace;
  }
  // A project's own choice stands.
  MapHelper helper;
  helper.properties["arm_target_interface_type"] = "JTAG";
  CortexM3Helpers arm;
  ARMAccessPortTargetInterface t(&model, &helper, &arm);
  t.prepareConnection();
  EXPECT_EQ(t.type(), "JTAG");
}

TEST(ARMHardwareTargetInterface, NestedDebugAccessHaltsARunningCoreOnceAndRestartsIt)
{
  Target t;
  t.connect();
  t.target->reset(true, false);
  t.target->go();
  ASSERT_FALSE(t.model.halted());
  // Accesses nest: the outermost begin halts a running core, and only the matching last end
  // restores its earlier state.
  t.target->beginDebugAccess();
  EXPECT_TRUE(t.model.halted());
  t.target->beginDebugAccess();
  t.target->endDebugAccess(0);
  EXPECT_TRUE(t.model.halted()) << "still inside the outer access";
  t.target->endDebugAccess(0);
  EXPECT_FALSE(t.model.halted()) << "running again as before";
  // Flag 2 keeps the core halted at the end.
  t.target->beginDebugAccess();
  // Overrides the restart even though the core was running when this access began.
  t.target->endDebugAccess(2);
  EXPECT_TRUE(t.model.halted());
  // A stopped core stays stopped.
  t.target->stop();
  t.target->beginDebugAccess();
  t.target->endDebugAccess(0);
  EXPECT_TRUE(t.model.halted());
}

TEST(ARMHardwareTargetInterface, AttachAndReleaseTakeOverAndGiveBackTheCore)
{
  Target t;
  t.connect();
  t.target->reset(true, false);
  t.target->go();
  // Attach to the running core: it keeps running.
  t.target->attach();
  EXPECT_FALSE(t.target->isStopped());
  EXPECT_FALSE(t.model.halted());
  t.target->stop();
  // A software breakpoint in RAM and a hardware one, then the release.
  const uint16_t code[] = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC};
  t.target->writeBytes(0x20000100u, sizeof code, reinterpret_cast<const unsigned char *>(code));
  t.target->setBreakpoint(0x20000108u, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, false);
  t.target->setBreakpoint(0x10Au, 2, 0, 0xFFFFFFFFu, 0, ARMBreakpoint::execution, true);
  // Puts the breakpoints in place without starting the core, so both can be inspected in the
  // model.
  t.target->applyBreakpoints();
  uint32_t word;
  ASSERT_TRUE(t.model.readWord(0x20000108u, word));
  ASSERT_EQ(word & 0xFFFFu, 0xBE00u);
  ASSERT_TRUE(t.model.readWord(0xE0002008u, word));
  // 0x10A is the upper halfword of the word at 0x108: 0x80000000 selects the upper half, 0x108 is
  // the word and 1 enables the comparator.
  ASSERT_EQ(word, 0x80000109u) << "FP_COMP0 on 0x10A";
  // Has to undo everything the debugger placed before letting the core run: a breakpoint
  // instruction left behind would have no debugger to handle it.
  t.target->releaseTarget();
  ASSERT_TRUE(t.model.readWord(0x20000108u, word));
  EXPECT_EQ(word & 0xFFFFu, 0x6008u) << "the software breakpoint is lifted";
  ASSERT_TRUE(t.model.readWord(0xE0002008u, word));
  EXPECT_EQ(word & 1u, 0u) << "the FPB comparator is off";
  EXPECT_TRUE(t.target->breakpointList().empty());
  EXPECT_EQ(t.target->debugInterface()->usedCodeComparators, 0u);
  EXPECT_FALSE(t.model.halted()) << "the program runs on after the release";
}

TEST(ARMHardwareTargetInterface, TheJTAGMixInOverAMemoryAccessPort)
{
  Target t;
  // The same object seen through its JTAG base. There is no scan chain behind a memory access
  // port, so scans must throw rather than return invented data.
  TargetJTAGInterface &jtag = *t.target;
  EXPECT_FALSE(jtag.hasJTAG());
  EXPECT_EQ(jtag.selectedDeviceType(), int(TargetJTAGInterface::ADIv5));
  try {
    jtag.scanIR(4, 1);
    ADD_FAILURE() << "scanned";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "JTAG scans are not available on this target interface");
  }
  EXPECT_THROW(jtag.getTDO(), HException);
  // Device codes 2, 3, 5, 6, 7 and 8 of the device table.
  for (int code = 0; code <= 10; ++code)
    EXPECT_EQ(ARMHardwareTargetInterface::supportsDeviceType(code),
              code == 2 || code == 3 || code == 5 || code == 6 || code == 7 || code == 8)
        << code;
}

TEST(ARMHardwareTargetInterface, TheCatchAllBreakpointIsUseCountedAndOnlyForV4T)
{
  Target t;
  t.connect();
  // A Cortex-M steps in hardware: the step catch-all takes nothing.
  t.target->setStepCatchAll(true);
  EXPECT_EQ(t.target->catchAllCount(), 0);
  EXPECT_EQ(t.target->debugInterface()->usedCodeComparators, 0u);
  // Its own use counting: one comparator for two uses, freed by the last.
  t.target->addCatchAllBreakpoint();
  // The second use shares the first one's comparator, so the use count rises to 2 while the
  // comparators in use stay the same.
  t.target->addCatchAllBreakpoint();
  EXPECT_EQ(t.target->catchAllCount(), 2);
  EXPECT_EQ(t.target->debugInterface()->usedCodeComparators, 1u);
  t.target->removeCatchAllBreakpoint();
  EXPECT_EQ(t.target->debugInterface()->usedCodeComparators, 1u);
  t.target->removeCatchAllBreakpoint();
  EXPECT_EQ(t.target->catchAllCount(), 0);
  EXPECT_EQ(t.target->debugInterface()->usedCodeComparators, 0u);
  // One removal too many must be ignored; a count of -1 would make the next use look like no use
  // at all.
  t.target->removeCatchAllBreakpoint();
  EXPECT_EQ(t.target->catchAllCount(), 0) << "no count below zero";
  // Held at disconnect, it goes with the connection.
  t.target->addCatchAllBreakpoint();
}
