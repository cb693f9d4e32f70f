// ETM trace into the ETB on the Cortex-M model: the hardware target sets up
// the ETM and the ETB, the model's ETM encodes what its core executes, and
// the ETMv3 decoder gives back the executed addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "ARMAccessPortTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "CortexMDebugModel.h"
#include "ARMBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "TargetTestSupport.h"
#include "TraceRecord.h"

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

// 0x100 movs r0,#0; 0x102 bl 0x10C; 0x106 adds r1,#1; 0x108 b 0x102;
// 0x10A nop; 0x10C adds r0,#1; 0x10E bx lr: direct branches the protocol
// infers, and a return it must send as a branch address.
const uint16_t kCalls[] = {0x2000, 0xF000, 0xF803, 0x3101, 0xE7FB, 0xBF00, 0x3001, 0x4770};

} // namespace

TEST(ARMHardwareTrace, TheETBCaptureDecodesToTheExecutedInstructions)
{
  CortexMDebugModel::Options options;
  options.withETB = true;
  options.etbDepth = 256;
  options.quantum = 300;
  CortexMDebugModel model(options);
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  model.writeBytes(0x100, sizeof kCalls, reinterpret_cast<const uint8_t *>(kCalls));
  model.setSystemReset(true);
  model.setSystemReset(false);

  ttest::RecordingHelper helper;
  helper.properties["arm_target_trace_interface_type"] = "ETB";
  CortexM3 arm;
  ARMAccessPortTargetInterface target(&model, &helper, &arm);
  target.prepareConnection();
  target.connect(QString(), true);
  target.setStepMode(1, 0); // the debugger enables trace
  EXPECT_TRUE(helper.calls.contains("message CSETB Rev 0 Base Address 0xe0042000"))
      << helper.calls.join("\n").toStdString();
  EXPECT_TRUE(helper.calls.contains("message ETM-M3 Rev 3 Base Address 0xe0041000"));
  target.reset(true, false);
  ASSERT_EQ(target.traceSourceCount(), 1);
  int id = 0;
  EXPECT_EQ(target.traceSourceName(0, id), "ETM");
  EXPECT_EQ(id, 1);

  target.goFrom(false, 0);
  int stopped = 0;
  target.isStopped(&stopped, nullptr); // one quantum of instructions
  EXPECT_EQ(stopped, 0);
  target.stop();

  const std::vector<uint32_t> &executed = model.tracedInstructions();
  ASSERT_GT(executed.size(), 100u);
  // The program's own sequence, independently of the model's log.
  const uint32_t loop[] = {0x103, 0x10D, 0x10F, 0x107, 0x109};
  EXPECT_EQ(executed[0], 0x101u);
  for (size_t i = 1; i < executed.size(); ++i)
    ASSERT_EQ(executed[i], loop[(i - 1) % 5]) << i;

  target.decodeTrace();
  std::vector<uint32_t> decoded;
  while (const SimulatorTraceRecord *r = target.nextPCSample()) {
    EXPECT_EQ(r->word[0], 0u) << "executed";
    decoded.push_back(r->word[1]);
  }
  EXPECT_EQ(decoded, executed);

  // Execution counts: each instruction of the loop as often as it ran.
  std::map<uint32_t, uint32_t> counts;
  target.collectExecutionCounts(counts);
  EXPECT_EQ(counts[0x100], 1u);
  EXPECT_GT(counts[0x10E], 10u);
  EXPECT_LE(counts[0x102] - counts[0x10E], 1u);
  target.disconnect();
}

TEST(ARMHardwareTrace, AWrappedETBDecodesFromItsNextSynchronisation)
{
  CortexMDebugModel::Options options;
  options.withETB = true;
  options.etbDepth = 512; // 2 KB: the trace wraps, and the ETM synchronises every 1 KB
  options.quantum = 20000;
  CortexMDebugModel model(options);
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
  model.writeBytes(0x100, sizeof kCalls, reinterpret_cast<const uint8_t *>(kCalls));
  model.setSystemReset(true);
  model.setSystemReset(false);
  ttest::RecordingHelper helper;
  helper.properties["arm_target_trace_interface_type"] = "ETB";
  CortexM3 arm;
  ARMAccessPortTargetInterface target(&model, &helper, &arm);
  target.prepareConnection();
  target.connect(QString(), true);
  target.setStepMode(1, 0); // the debugger enables trace
  target.reset(true, false);
  target.goFrom(false, 0);
  int stopped = 0;
  target.isStopped(&stopped, nullptr);
  target.stop();
  uint32_t status = 0;
  ASSERT_TRUE(model.readWord(0xE004200Cu, status));
  EXPECT_EQ(status & 1u, 1u) << "the ETB is full";
  target.decodeTrace();
  std::vector<uint32_t> decoded;
  while (const SimulatorTraceRecord *r = target.nextPCSample())
    decoded.push_back(r->word[1]);
  const std::vector<uint32_t> &executed = model.tracedInstructions();
  ASSERT_GT(decoded.size(), 100u);
  ASSERT_LT(decoded.size(), executed.size());
  // The newest instructions, from a synchronisation to the stop.
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), executed.end() - long(decoded.size())));
  target.disconnect();
}

namespace {

// The calls program on a connected model with the given trace properties;
// trace enabled as the debugger enables it.
struct TraceSession
{
  explicit TraceSession(const CortexMDebugModel::Options &options, const QMap<QString, QString> &properties,
                        const uint32_t (&vectors)[4] = kDefaultVectors, bool traceEnabled = true,
                        const std::vector<uint16_t> &program = std::vector<uint16_t>(std::begin(kCalls),
                                                                                     std::end(kCalls)))
      : model(options)
  {
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    model.writeBytes(0x100, uint32_t(program.size() * 2), reinterpret_cast<const uint8_t *>(program.data()));
    model.setSystemReset(true);
    model.setSystemReset(false);
    for (auto it = properties.begin(); it != properties.end(); ++it)
      helper.properties[it.key()] = it.value();
    target = std::make_unique<ARMAccessPortTargetInterface>(&model, &helper, &arm);
    target->prepareConnection();
    target->connect(QString(), true);
    if (traceEnabled)
      target->setStepMode(1, 0);
    target->reset(true, false);
  }
  ~TraceSession() { target->disconnect(); }
  uint32_t word(uint32_t address)
  {
    uint32_t v = 0;
    EXPECT_TRUE(model.readWord(address, v)) << std::hex << address;
    return v;
  }
  // Runs for `polls` polls of the target, then stops it.
  void run(int polls)
  {
    target->goFrom(false, 0);
    for (int i = 0; i < polls; ++i) {
      int stopped = 0;
      target->isStopped(&stopped, nullptr);
      ASSERT_EQ(stopped, 0);
    }
    target->stop();
  }
  std::vector<SimulatorTraceRecord> records()
  {
    target->decodeTrace();
    std::vector<SimulatorTraceRecord> list;
    while (const SimulatorTraceRecord *r = target->nextPCSample())
      list.push_back(*r);
    return list;
  }
  static constexpr uint32_t kDefaultVectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  CortexMDebugModel model;
  ttest::RecordingHelper helper;
  CortexM3 arm;
  std::unique_ptr<ARMAccessPortTargetInterface> target;
};

const uint32_t kLoop[] = {0x100, 0x102, 0x106, 0x108, 0x10C, 0x10E};

bool inLoop(uint32_t address)
{
  return std::find(std::begin(kLoop), std::end(kLoop), address & ~1u) != std::end(kLoop);
}

} // namespace

// Serial wire output: the ITM, the DWT's PC sampling and the TPIU set as
// the ARMv7-M architecture defines their registers, the packets the model
// sent decoded back to the samples it took.
TEST(ARMHardwareTrace, SerialWireOutputCarriesThePCSamplesOfTheDWT)
{
  CortexMDebugModel::Options options;
  options.quantum = 3000;
  TraceSession s(options, {{"arm_target_trace_interface_type", "SWO"},
                           {"arm_target_trace_SWO_speed", "2000000"},
                           {"arm_target_dwt_PC_sampling_enable", "1024"},
                           {"target_trace_initialize_script", "var traceType = \"$(TraceInterfaceType)\";"}});
  ASSERT_EQ(s.target->traceSourceCount(), 1);
  int id = -1;
  EXPECT_EQ(s.target->traceSourceName(0, id), "ITM");
  EXPECT_EQ(id, 0);
  EXPECT_EQ(s.target->supportedTraceActions(), 0x100000u);
  EXPECT_TRUE(s.helper.calls.contains("message Executing script var traceType = \"SWO\";"))
      << s.helper.calls.join("\n").toStdString();
  s.target->goFrom(false, 0);
  // TPIU: NRZ (SPPR 2), a prescaler of 50 MHz / 2 MBd - 1, the formatter
  // bypassed with TRIGIN (FFCR 0x100).
  EXPECT_EQ(s.word(CortexMDebugModel::TPIU_SPPR), 2u);
  EXPECT_EQ(s.word(CortexMDebugModel::TPIU_ACPR), 24u);
  EXPECT_EQ(s.word(CortexMDebugModel::TPIU_FFCR) & 0x102u, 0x100u);
  // ITM: ITMENA, TSENA (local timestamps), DWTENA, bus ID 0; every port.
  EXPECT_EQ(s.word(CortexMDebugModel::ITM_TCR), 0xBu);
  EXPECT_EQ(s.word(CortexMDebugModel::ITM_TER), 0xFFFFFFFFu);
  // DWT_CTRL: CYCCNTENA, CYCTAP (bit 10 of the counter: 1024 cycles),
  // POSTPRESET 0, PCSAMPLENA, EXCTRCENA.
  EXPECT_EQ(s.word(CortexMDebugModel::DWT_CTRL) & 0x0FFFFFFFu, 0x00011201u);
  for (int i = 0; i < 4; ++i) {
    int stopped = 0;
    s.target->isStopped(&stopped, nullptr);
  }
  s.target->stop();
  EXPECT_EQ(s.word(CortexMDebugModel::ITM_TCR), 0u) << "the ITM is disabled at the stop";

  const std::vector<uint32_t> &sent = s.model.sampledPCs();
  ASSERT_GE(sent.size(), 5u);
  std::vector<uint32_t> decoded;
  for (const SimulatorTraceRecord &r : s.records()) {
    EXPECT_EQ(r.word[0], 0u);
    decoded.push_back(r.word[1] & ~1u);
  }
  EXPECT_EQ(decoded, sent);
  for (uint32_t pc : decoded)
    EXPECT_TRUE(inLoop(pc)) << std::hex << pc;
  std::map<uint32_t, uint32_t> counts;
  s.target->collectExecutionCounts(counts);
  uint32_t total = 0;
  for (const auto &[pc, n] : counts) {
    EXPECT_TRUE(inLoop(pc)) << std::hex << pc;
    total += n;
  }
  EXPECT_EQ(total, sent.size());
}

// "PC Sampling": the PC is read from DWT_PCSR at every poll of the running
// core, nothing is set up in the ITM or the TPIU.
TEST(ARMHardwareTrace, PCSamplingReadsThePCAtEveryPoll)
{
  CortexMDebugModel::Options options;
  options.quantum = 37;
  TraceSession s(options, {{"arm_target_trace_interface_type", "PC Sampling"},
                           {"target_trace_initialize_script", "var traceType = \"$(TraceInterfaceType)\";"}});
  EXPECT_EQ(s.target->traceSourceCount(), 0);
  s.run(40);
  EXPECT_EQ(s.word(CortexMDebugModel::ITM_TCR), 0u);
  EXPECT_EQ(s.word(CortexMDebugModel::TPIU_SPPR), 1u) << "the TPIU keeps its reset value";
  EXPECT_TRUE(s.helper.callsStartingWith({"message Executing script"}).isEmpty());
  std::map<uint32_t, uint32_t> counts;
  s.target->collectExecutionCounts(counts);
  uint32_t total = 0;
  for (const auto &[pc, n] : counts) {
    EXPECT_TRUE(inLoop(pc)) << std::hex << pc;
    total += n;
  }
  EXPECT_EQ(total, 40u);
  // Counts are taken once; the samples stay until the next run.
  std::map<uint32_t, uint32_t> again;
  s.target->collectExecutionCounts(again);
  EXPECT_TRUE(again.empty());
}

// "None", and trace not enabled by the debugger: nothing is set up.
TEST(ARMHardwareTrace, WithoutTraceNothingIsSetUpOrDecoded)
{
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    CortexMDebugModel::Options options;
    options.withETB = true;
    TraceSession s(options,
                   {{"arm_target_trace_interface_type", enabled ? "None" : "ETB"},
                    {"target_trace_initialize_script", "var traceType = \"$(TraceInterfaceType)\";"}},
                   TraceSession::kDefaultVectors, enabled);
    const uint32_t dwt = s.word(CortexMDebugModel::DWT_CTRL);
    s.run(3);
    EXPECT_EQ(s.word(CortexMDebugModel::ITM_TCR), 0u);
    EXPECT_EQ(s.word(CortexMDebugModel::TPIU_SPPR), 1u);
    EXPECT_EQ(s.word(CortexMDebugModel::DWT_CTRL), dwt);
    EXPECT_EQ(s.word(CortexMDebugModel::ETB_BASE + 0x20) & 1u, 0u) << "ETB capture never started";
    EXPECT_TRUE(s.records().empty());
    EXPECT_TRUE(s.helper.callsStartingWith({"message Executing script"}).isEmpty());
  }
}

// The parallel port: SPPR 0 and the port size in CSPSR (bit n - 1 for n
// bits), from "Trace Port Size".
TEST(ARMHardwareTrace, TracePortTakesItsWidthFromTheProperty)
{
  const struct
  {
    const char *size;
    uint32_t cspsr;
  } cases[] = {{"1-bit", 1}, {"4-bit", 8}, {"16-bit", 0x8000}, {"32-bit", 0x80000000u}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    CortexMDebugModel::Options options;
    options.tracePortSizes = 0xFFFFFFFFu;
    TraceSession s(options, {{"arm_target_trace_interface_type", "TracePort"}, {"arm_target_trace_port_size", c.size}});
    s.target->goFrom(false, 0);
    EXPECT_EQ(s.word(CortexMDebugModel::TPIU_SPPR), 0u);
    EXPECT_EQ(s.word(CortexMDebugModel::TPIU_CSPSR), c.cspsr);
    s.target->stop();
  }
}

// The MTB: POSITION and MASTER as its architecture defines them, the
// branches it recorded read back oldest first, after a wrap from the
// oldest record on.
TEST(ARMHardwareTrace, TheMTBGivesBackTheBranchesOfTheRun)
{
  const struct
  {
    const char *size;
    uint32_t mask;
    int polls;
    bool wraps;
  } cases[] = {{"1024", 6, 1, false}, {"256", 4, 6, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    CortexMDebugModel::Options options;
    options.withMTB = true;
    options.quantum = 40;
    TraceSession s(options, {{"arm_target_trace_interface_type", "MTB"},
                             {"arm_target_mtb_ram_address", "0x20008000"},
                             {"arm_target_mtb_ram_size", c.size}});
    EXPECT_EQ(s.target->supportedTraceActions(), 0u);
    s.target->goFrom(false, 0);
    EXPECT_EQ(s.word(CortexMDebugModel::MTB_BASE + 4), 0x80000000u | c.mask);
    for (int i = 0; i < c.polls; ++i) {
      int stopped = 0;
      s.target->isStopped(&stopped, nullptr);
    }
    s.target->stop();
    EXPECT_EQ(s.word(CortexMDebugModel::MTB_BASE + 4) & 0x80000000u, 0u) << "recording stopped";
    EXPECT_EQ((s.word(CortexMDebugModel::MTB_BASE) & 4u) != 0, c.wraps);
    const auto &branches = s.model.mtbBranches();
    const size_t held = std::min<size_t>(branches.size(), (16u << c.mask) / 8);
    ASSERT_GT(held, 4u);
    std::vector<uint32_t> expected;
    for (size_t i = branches.size() - held; i < branches.size(); ++i) {
      expected.push_back(branches[i].first | 1u);
      expected.push_back(branches[i].second | 1u);
    }
    std::vector<uint32_t> decoded;
    for (const SimulatorTraceRecord &r : s.records()) {
      EXPECT_EQ(r.word[0], 0u);
      decoded.push_back(r.word[1]);
    }
    EXPECT_EQ(decoded, expected);
  }
}

// MTB records of an exception: the source with bit 0 set; the entry's
// number is the vector that holds its destination, the return (source
// 0xFFFFFFF9) takes the number of the exception entered last.
TEST(ARMHardwareTrace, MTBExceptionRecordsNameTheirVector)
{
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x181u, 0x201u};
  CortexMDebugModel::Options options;
  options.withMTB = true;
  TraceSession s(options, {{"arm_target_trace_interface_type", "MTB"}, {"arm_target_mtb_ram_address", "0x20008000"}},
                 vectors);
  s.target->goFrom(false, 0);
  s.target->stop();
  // The buffer as the MTB writes it: a branch (the first after the start,
  // S set), an exception entry from 0x104, its return to 0x106.
  const uint32_t words[6] = {0x108u, 0x103u, 0x105u, 0x200u, 0xFFFFFFF9u, 0x106u};
  ASSERT_TRUE(s.model.writeBytes(0x20008000u, sizeof words, reinterpret_cast<const uint8_t *>(words)));
  ASSERT_TRUE(s.model.writeWord(CortexMDebugModel::MTB_BASE, 0x20008000u + sizeof words));
  std::vector<std::pair<uint32_t, uint32_t>> decoded;
  for (const SimulatorTraceRecord &r : s.records())
    decoded.push_back({r.word[0], r.word[0] == 0 ? r.word[1] : r.word[3]});
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {TraceRecord::InstructionExecuted, 0x109}, {TraceRecord::InstructionExecuted, 0x103},
      {TraceRecord::ExceptionEntered, 3},       {TraceRecord::InstructionExecuted, 0x201},
      {TraceRecord::ExceptionReturned, 3},      {TraceRecord::InstructionExecuted, 0x107}};
  EXPECT_EQ(decoded, expected);
}

namespace {

// 0x100 ldr r2, [pc, #12] (0x20000100); 0x102 movs r1, #0; 0x104 adds r1, #1;
// 0x106 str r1, [r2]; 0x108 b 0x104; then the literal at 0x110.
const std::vector<uint16_t> kCounter = {0x4A03, 0x2100, 0x3101, 0x6011, 0xE7FC, 0xBF00, 0xBF00, 0xBF00,
                                        0x0100, 0x2000};

} // namespace

// A data tracepoint on the counter the program stores: the DWT sends the
// PC of the store and each value written, in program order.
TEST(ARMHardwareTrace, DataTraceSendsEachValueWrittenWithItsPC)
{
  CortexMDebugModel::Options options;
  options.quantum = 500;
  TraceSession s(options, {{"arm_target_trace_interface_type", "SWO"}, {"arm_target_trace_SWO_speed", "1000000"}},
                 TraceSession::kDefaultVectors, true, kCounter);
  EXPECT_EQ(s.target->supportedTraceActions(), 0x100000u);
  ARMBreakpoint *b = s.target->setBreakpoint(0x20000100u, 4, 0, 0xFFFFFFFFu, 0,
                                             ARMBreakpoint::dataWrite | 0x100000, true);
  ASSERT_NE(b, nullptr);
  s.target->goFrom(false, 0);
  // DWT FUNCTION: 15, the data value and the PC on writes.
  EXPECT_EQ(s.word(CortexMDebugModel::DWT_COMP0 + 16 * 3 + 8) & 0xFu, 15u);
  for (int i = 0; i < 3; ++i) {
    int stopped = 0;
    s.target->isStopped(&stopped, nullptr);
    ASSERT_EQ(stopped, 0) << "a data tracepoint never halts the core";
  }
  s.target->stop();
  uint32_t counter = 0;
  ASSERT_TRUE(s.model.readWord(0x20000100u, counter));
  ASSERT_GT(counter, 50u);
  std::vector<uint32_t> values;
  int pcs = 0;
  for (const SimulatorTraceRecord &r : s.records()) {
    if (r.word[0] == uint32_t(TraceRecord::DataWrite)) {
      EXPECT_EQ(r.word[1], 0x20000100u);
      values.push_back(r.word[3]);
    } else {
      ASSERT_EQ(r.word[0], uint32_t(TraceRecord::InstructionExecuted));
      EXPECT_EQ(r.word[1] & ~1u, 0x106u);
      ++pcs;
    }
  }
  ASSERT_EQ(values.size(), size_t(counter));
  for (size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(values[i], i + 1);
  EXPECT_EQ(pcs, int(counter));
  s.target->deleteBreakpoint(b);
}

// ETM start and stop points: the trace holds only the instructions from
// each start point to the next stop point (the function called in the
// loop), each stretch starting with a synchronisation.
TEST(ARMHardwareTrace, StartAndStopPointsLimitTheETMTrace)
{
  CortexMDebugModel::Options options;
  options.withETB = true;
  options.quantum = 300;
  TraceSession s(options, {{"arm_target_trace_interface_type", "ETB"}});
  EXPECT_EQ(s.target->supportedTraceActions(), 0xC0000u);
  ARMBreakpoint *start = s.target->setBreakpoint(0x10C, 2, 0, 0xFFFFFFFFu, 0, 4 | 0x40000, true);
  ARMBreakpoint *stop = s.target->setBreakpoint(0x10E, 2, 0, 0xFFFFFFFFu, 0, 4 | 0x80000, true);
  s.target->goFrom(false, 0);
  // Both comparators signal the ETM on a PC match (function 8);
  // ETMTESSEICR names the start in its low half and the stop in its high
  // half; ETMTECR1 traces everything (exclude, no ranges) under start/stop.
  int startComparator = -1, stopComparator = -1;
  for (int n = 0; n < 4; ++n) {
    const uint32_t comp = s.word(CortexMDebugModel::DWT_COMP0 + 16 * n);
    const uint32_t function = s.word(CortexMDebugModel::DWT_COMP0 + 16 * n + 8) & 0xFu;
    if (function == 8 && comp == 0x10C)
      startComparator = n;
    if (function == 8 && comp == 0x10E)
      stopComparator = n;
  }
  ASSERT_GE(startComparator, 0);
  ASSERT_GE(stopComparator, 0);
  EXPECT_EQ(s.word(CortexMDebugModel::ETM_BASE + 4 * 124),
            (1u << startComparator) | (1u << (stopComparator + 16)));
  EXPECT_EQ(s.word(CortexMDebugModel::ETM_BASE + 4 * 9) & 0x03000000u, 0x03000000u);
  int stopped = 0;
  s.target->isStopped(&stopped, nullptr);
  EXPECT_EQ(stopped, 0);
  s.target->stop();
  std::vector<uint32_t> decoded;
  for (const SimulatorTraceRecord &r : s.records())
    decoded.push_back(r.word[1]);
  ASSERT_GE(decoded.size(), 10u);
  for (size_t i = 0; i < decoded.size(); ++i)
    ASSERT_EQ(decoded[i], i % 2 == 0 ? 0x10Du : 0x10Fu) << i;
  // The model traced the same.
  EXPECT_EQ(decoded, s.model.tracedInstructions());
  // Deleting the start point takes its event out of the next start.
  s.target->deleteBreakpoint(start);
  s.target->goFrom(false, 0);
  EXPECT_EQ(s.word(CortexMDebugModel::ETM_BASE + 4 * 124), 1u << (stopComparator + 16));
  s.target->stop();
  s.target->deleteBreakpoint(stop);
}

// What the DWT cannot do as a trace action is refused with its reason.
TEST(ARMHardwareTrace, TraceActionsTheCoreCannotDoAreRefused)
{
  const struct
  {
    const char *type;
    int flags;
    const char *message;
  } cases[] = {
      {"ETB", 4 | 0x10000, "Trace include/exclude ranges not supported."},
      {"ETB", 4 | 0x20000, "Trace include/exclude ranges not supported."},
      {"SWO", 4 | 0x40000, "Trace start/stop not supported."},
      {"None", 0x10 | 0x100000, "Trace data not supported."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    CortexMDebugModel::Options options;
    options.withETB = true;
    TraceSession s(options, {{"arm_target_trace_interface_type", c.type}, {"arm_target_trace_SWO_speed", "1000000"}});
    try {
      s.target->setBreakpoint(0x20000100u, 4, 0, 0xFFFFFFFFu, 0, c.flags, true);
      ADD_FAILURE() << "accepted";
    } catch (const DebuggerBreakpointFailure &e) {
      EXPECT_EQ(e.message, c.message);
    }
    EXPECT_TRUE(s.target->breakpointList().empty());
  }
}
