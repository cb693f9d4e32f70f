// The ARM debugger's trace listing and execution counts: the texts, kind
// bits and merging of listed entries for records of every kind (also as the
// ITM decoder gives them back from packets), the function and trace-source
// filters, and the execution counts and instruction entries of a simulator
// run of a real program against an independent count of the same program
// single-stepped.
#include "ListingTestSupport.h"
#include "TraceRecordWords.h"

#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "ITMDecoder.h"
#include "SimulatorArithmetic.h"
#include "TraceHost.h"
#include "TraceRecord.h"

using namespace listing;

namespace
{
// A simulator target whose trace records and sources the test gives.
class ScriptedTraceTarget : public ARMSimulatorTargetInterface
{
public:
  using ARMSimulatorTargetInterface::ARMSimulatorTargetInterface;

  void decodeTrace() override { next = 0; }
  const SimulatorTraceRecord *nextPCSample() override
  {
    return next < records.size() ? &records[next++] : nullptr;
  }
  int traceSourceCount() override { return int(sources.size()); }
  QString traceSourceName(int index, int &id) override
  {
    if (index < 0 || index >= int(sources.size()))
      return QString();
    id = sources[size_t(index)].second;
    return sources[size_t(index)].first;
  }
  void collectExecutionCounts(std::map<uint32_t, uint32_t> &counts) override
  {
    for (const auto &c : executionCounts)
      counts[c.first] += c.second;
  }

  void setRecords(const TraceRecordList &list)
  {
    records.clear();
    for (const TraceRecord &r : list)
      records.push_back(simulatorTraceRecord(r));
    next = 0;
  }

  std::vector<SimulatorTraceRecord> records;
  size_t next = 0;
  std::vector<std::pair<QString, int>> sources;
  std::map<uint32_t, uint32_t> executionCounts;
};

Session::TargetMaker scripted()
{
  return [](SessionHelper &helper, CoreHelpers &arm) {
    return std::make_unique<ScriptedTraceTarget>(&helper, &arm);
  };
}

ScriptedTraceTarget &scriptedTarget(Session &s)
{
  return *static_cast<ScriptedTraceTarget *>(s.target.get());
}

TraceRecord record(int kind, uint32_t address, int size = 0, uint32_t value = 0, uint64_t timestamp = 0,
                   int source = 0)
{
  TraceRecord r = packetTraceRecord(kind, address, size, value, source);
  r.timestamp = timestamp;
  return r;
}

struct Entry
{
  uint32_t address;
  uint64_t timestamp;
  QString text;
  int kind;
  uint32_t index;
};

std::vector<Entry> listAll(ARMDebugger &d, uint32_t mask = 0xFFFFFFFFu)
{
  std::vector<Entry> entries;
  d.rewindTrace(0);
  Entry e;
  while (d.nextTraceEntry(mask, e.address, e.timestamp, e.text, e.kind, e.index))
    entries.push_back(e);
  return entries;
}

class TraceListing : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!toolchainPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
};

TEST_F(TraceListing, EntriesOfEveryKind)
{
  Session s(m3O0, "traced.c", {}, scripted());
  ASSERT_TRUE(s.debugger);
  const uint32_t accumulate = s.symbol("accumulate");
  const uint32_t main = s.symbol("main");
  TraceRecordList records;
  for (char c : QByteArray("Hello"))
    records.push_back(record(TraceRecord::Instrumentation, 0, 1, uint8_t(c), 10 + uint64_t(records.size())));
  records.push_back(record(TraceRecord::DataWrite, 0x20000004, 4, 1234, 20));
  records.push_back(record(TraceRecord::Instrumentation, 0, 1, 0x07));
  records.push_back(record(TraceRecord::Instrumentation, 5, 2, 0x1234));
  records.push_back(record(TraceRecord::Instrumentation, 3, 1, 'A'));
  records.push_back(record(TraceRecord::Instrumentation, 9, 4, 0xBEEF));
  records.push_back(record(TraceRecord::Instrumentation, 28, 4, main | 1));
  records.push_back(record(TraceRecord::Instrumentation, 30, 4, accumulate | 1));
  records.push_back(record(TraceRecord::Instrumentation, 29, 4, accumulate | 1));
  records.push_back(record(TraceRecord::Instrumentation, 30, 4, 0x00FFFFF0));  // no function there
  records.push_back(record(TraceRecord::Sleeping, 0xFFFFFFFF, 0, 0, 100));
  records.push_back(record(TraceRecord::Sleeping, 0xFFFFFFFF, 0, 0, 110));
  records.push_back(record(TraceRecord::Sleeping, 0xFFFFFFFF, 0, 0, 120));
  records.push_back(record(TraceRecord::ExceptionEntered, 0xFFFFFFFF, 0, 11, 130));
  records.push_back(record(TraceRecord::ExceptionExited, 0xFFFFFFFF, 0, 11));
  records.push_back(record(TraceRecord::ExceptionReturned, 0xFFFFFFFF, 0, 15));
  records.push_back(record(TraceRecord::Overflow, 0xFFFFFFFF));
  records.push_back(record(TraceRecord::InstructionExecuted, 0xFFFFFFFF));
  records.push_back(record(TraceRecord::InstructionExecuted, main | 1, 0, 0, 140));
  records.push_back(record(TraceRecord::InstructionNotExecuted, main | 1));
  records.push_back(record(42, accumulate | 1));  // an unknown kind lists as an instruction
  scriptedTarget(s).setRecords(records);

  const int dataWrite = ARMDebugger::traceDataWrite, instrumentation = ARMDebugger::traceInstrumentation;
  const struct
  {
    uint32_t address;
    const char *text;
    int kind;
    uint32_t index;
  } expected[] = {
      {0xFFFFFFFF, "Hello", instrumentation, 0},
      {0x20000004, "1234", dataWrite, 5},
      {0xFFFFFFFF, "#0 0x07", instrumentation, 6},
      {0xFFFFFFFF, "#5 0x1234", instrumentation, 7},
      {0xFFFFFFFF, "#3 A", instrumentation, 8},
      {0xFFFFFFFF, "#9 0x0000beef", instrumentation, 9},
      {main, "28", instrumentation, 10},
      {0xFFFFFFFF, "accumulate Called", ARMDebugger::traceFunctionCalled, 11},
      {0xFFFFFFFF, "accumulate Returned", ARMDebugger::traceFunctionReturned, 12},
      {0xFFFFFFFF, "#30 0x00fffff0", instrumentation, 13},
      {0xFFFFFFFF, "Sleeping", ARMDebugger::traceSleeping, 14},
      {0xFFFFFFFF, "SVCall Entered", ARMDebugger::traceExceptionEntered, 17},
      {0xFFFFFFFF, "SVCall Exited", ARMDebugger::traceExceptionExited, 18},
      {0xFFFFFFFF, "SysTick Resumed", ARMDebugger::traceExceptionResumed, 19},
      {0xFFFFFFFF, "Trace Overflow", ARMDebugger::traceInvalid, 20},
      {0xFFFFFFFF, "***Invalid PC****", ARMDebugger::traceInvalid, 21},
      {main, nullptr, ARMDebugger::traceInstruction, 22},
      {main, nullptr, ARMDebugger::traceInstruction, 23},
      {accumulate, nullptr, ARMDebugger::traceInstruction, 24},
  };
  const std::vector<Entry> entries = listAll(*s.debugger);
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].address, expected[i].address);
    if (expected[i].text)
      EXPECT_EQ(entries[i].text, QLatin1String(expected[i].text));
    EXPECT_EQ(entries[i].kind, expected[i].kind);
    EXPECT_EQ(entries[i].index, expected[i].index);
  }
  // The first record's timestamp; merged sleep takes the last one's.
  EXPECT_EQ(entries[0].timestamp, 10u);
  EXPECT_EQ(entries[10].timestamp, 120u);
  // Instructions from the program image: main's first one, and the same
  // one not executed.
  LineAddressTable table;
  QStringList lines;
  std::vector<unsigned char> bytes(8, 0xFE);
  s.debugger->readMemoryFilled(main, 8, bytes.data());
  s.debugger->listDisassembly(nullptr, 0, main, main + 1, bytes.data(), lines, table, false, false, false);
  ASSERT_FALSE(lines.isEmpty());
  const QString first = lines[0].mid(16);
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(entries[16].text, first);
  EXPECT_EQ(entries[17].text, first + QStringLiteral(" (Instruction Not Executed)"));

  // Masks, counting, and rewinding past records.
  EXPECT_EQ(s.debugger->countTraceEntries(0xFFFFFFFFu), int(entries.size()));
  EXPECT_EQ(s.debugger->countTraceEntries(ARMDebugger::traceInstruction), 3);
  EXPECT_EQ(s.debugger->countTraceEntries(instrumentation), 7);
  EXPECT_EQ(s.debugger->countTraceEntries(ARMDebugger::traceInvalid | ARMDebugger::traceSleeping), 3);
  EXPECT_EQ(listAll(*s.debugger, dataWrite).size(), 1u);
  // Rewinding to record 8 reads 7 records ahead.
  s.debugger->rewindTrace(8);
  Entry e;
  ASSERT_TRUE(s.debugger->nextTraceEntry(0xFFFFFFFFu, e.address, e.timestamp, e.text, e.kind, e.index));
  EXPECT_EQ(e.text, QStringLiteral("#5 0x1234"));
  EXPECT_EQ(e.index, 7u);
}

TEST_F(TraceListing, ClassicCoreExceptionNames)
{
  Session s(arm9O0, "traced.c", {}, scripted());
  ASSERT_TRUE(s.debugger);
  scriptedTarget(s).setRecords({record(TraceRecord::ExceptionEntered, 0xFFFFFFFF, 0, 14),
                                record(TraceRecord::ExceptionExited, 0xFFFFFFFF, 0, 15)});
  const std::vector<Entry> entries = listAll(*s.debugger);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, QStringLiteral("IRQ Entered"));
  EXPECT_EQ(entries[1].text, QStringLiteral("FIQ Exited"));
}

TEST_F(TraceListing, FunctionAndSourceFilters)
{
  Session s(m3O0, "traced.c", {}, scripted());
  ASSERT_TRUE(s.debugger);
  const uint32_t accumulate = s.symbol("accumulate");
  const uint32_t main = s.symbol("main");
  scriptedTarget(s).setRecords({record(0, main | 1, 0, 0, 0, 1), record(0, accumulate | 1, 0, 0, 0, 1),
                                record(0, (accumulate + 2) | 1, 0, 0, 0, 2), record(0, (main + 2) | 1, 0, 0, 0, 2)});
  auto addresses = [&]() {
    std::vector<uint32_t> out;
    for (const Entry &e : listAll(*s.debugger))
      out.push_back(e.address);
    return out;
  };
  EXPECT_EQ(addresses(), (std::vector<uint32_t>{main, accumulate, accumulate + 2, main + 2}));
  s.debugger->setTraceFunctionFilter(true, {QStringLiteral("accumulate")});
  EXPECT_EQ(addresses(), (std::vector<uint32_t>{accumulate, accumulate + 2}));
  s.debugger->setTraceFunctionFilter(false, {QStringLiteral("accumulate"), QStringLiteral("no_such_function")});
  EXPECT_EQ(addresses(), (std::vector<uint32_t>{main, main + 2}));
  s.debugger->setTraceFunctionFilter(true, {});
  EXPECT_EQ(addresses().size(), 4u);

  // One source: no list, and every selection is "All".
  EXPECT_TRUE(s.debugger->selectedTraceSource().isEmpty());
  scriptedTarget(s).sources = {{QStringLiteral("ETM"), 1}};
  EXPECT_TRUE(s.debugger->traceSources().isEmpty());
  s.debugger->selectTraceSource(QStringLiteral("ETM"));
  EXPECT_EQ(s.debugger->selectedTraceSource(), QStringLiteral("All"));
  // Two sources: their names and "All"; a selection filters by number.
  scriptedTarget(s).sources = {{QStringLiteral("ETM"), 1}, {QStringLiteral("ITM"), 2}};
  EXPECT_EQ(s.debugger->traceSources(),
            (QStringList{QStringLiteral("ETM"), QStringLiteral("ITM"), QStringLiteral("All")}));
  s.debugger->selectTraceSource(QStringLiteral("ITM"));
  EXPECT_EQ(s.debugger->selectedTraceSource(), QStringLiteral("ITM"));
  EXPECT_EQ(addresses(), (std::vector<uint32_t>{accumulate + 2, main + 2}));
  s.debugger->selectTraceSource(QStringLiteral("nothing"));
  EXPECT_EQ(s.debugger->selectedTraceSource(), QStringLiteral("All"));
  EXPECT_EQ(addresses().size(), 4u);
}

// Whether an instruction's condition holds on the flags of psr: the
// instruction's halfwords low and high (an ARM word's two halves), in
// Thumb state from the IT state or a conditional branch's own field.
bool instructionConditionHolds(uint32_t low, uint32_t high, uint32_t psr, bool thumb)
{
  uint32_t cond = 14;
  if (!thumb) {
    cond = high >> 12;
  } else if (const uint32_t it = ((psr >> 8) & 0xFC) | ((psr >> 25) & 3); it & 0xF) {
    cond = it >> 4;
  } else if ((low & 0xF000) == 0xD000) {
    cond = (low >> 8) & 15; // 14 and 15: UDF and SVC
  } else if ((low & 0xF800) == 0xF000 && (high & 0xD000) == 0x8000) {
    cond = (low >> 6) & 15; // 14 and 15: other encodings
  }
  return simarith::conditionHolds(cond, psr >> 28) != 0;
}

// The trace decoders' host: records into a list.
class ListHost : public TraceHost
{
public:
  bool fetchInstruction(uint32_t, bool, uint32_t &) override { return false; }
  TraceRecordList &traceList() override { return records; }
  void traceMessage(const QString &text) override { messages << text; }
  TraceRecordList records;
  QStringList messages;
};

// ITM software packets of the simulator's stimulus writes: the header
// names the port and payload size, the payload follows least significant
// byte first.
std::vector<uint8_t> itmPackets(const std::vector<SimulatorTraceRecord> &records)
{
  std::vector<uint8_t> bytes;
  for (const SimulatorTraceRecord &r : records) {
    if (r.word[0] != uint32_t(TraceRecord::Instrumentation))
      continue;
    const uint32_t size = r.word[2];
    const uint8_t code = size == 1 ? 1 : size == 2 ? 2 : 3;
    bytes.push_back(uint8_t(r.word[1] << 3 | code));
    for (uint32_t i = 0; i < (code == 3 ? 4u : size); ++i)
      bytes.push_back(uint8_t(r.word[3] >> (8 * i)));
  }
  return bytes;
}

// The simulator's trace of a real program: instruction entries per
// address and the execution counts equal the same program single-stepped,
// and its stimulus writes list as text and call markers, also after a
// round trip through ITM packets and the ITM decoder.
class TracedProgram : public ::testing::TestWithParam<Variant>
{
protected:
  void SetUp() override
  {
    if (!toolchainPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
};

TEST_P(TracedProgram, CountsEqualSingleStepping)
{
  const std::map<QString, QString> bigTrace = {{QStringLiteral("arm_simulator_num_trace_entries"),
                                                QStringLiteral("65536")}};
  // The independent count: every instruction address the core executes
  // from reset to the stop line, one step at a time.
  std::map<uint32_t, uint32_t> stepped, failed;
  uint32_t stop = 0;
  {
    Session s(GetParam(), "traced.c");
    ASSERT_TRUE(s.debugger);
    stop = s.debugger->addressOfLine(QString(), sourcePath("traced.c"), markerLine("traced.c", "stop: traced"));
    ASSERT_NE(stop, SymbolicDebuggerInterface::noAddress);
    // Held at the start address, as a run starts.
    s.debugger->start(QString(), true);
    ARMTargetInterfaceRegisters *r = s.target->registers();
    ARMInstructionSetSimulatorWithRegisters *core = s.target->currentSimulator();
    ASSERT_TRUE(core);
    for (int i = 0; i < 100000 && (r->readRegister(15) & ~1u) != stop; ++i) {
      const uint32_t pc = r->readRegister(15) & ~1u;
      ++stepped[pc];
      uint8_t bytes[4] = {};
      ASSERT_TRUE(s.target->readMemory(pc, 4, bytes));
      const uint32_t low = bytes[0] | uint32_t(bytes[1]) << 8, high = bytes[2] | uint32_t(bytes[3]) << 8;
      if (!instructionConditionHolds(low, high, core->readCPSR(), core->isThumb() != 0))
        ++failed[pc];
      s.target->step(0, 0);
    }
    ASSERT_EQ(r->readRegister(15) & ~1u, stop);
  }

  Session s(GetParam(), "traced.c", {}, Session::TargetMaker(), bigTrace);
  ASSERT_TRUE(s.debugger);
  // The trace window's switch: the debugger's trace enable is the target's.
  EXPECT_FALSE(s.debugger->isTraceEnabled());
  s.debugger->setTraceEnabled(true);
  ASSERT_TRUE(s.debugger->isTraceEnabled());
  EXPECT_EQ(s.target->stepMode(), 1);
  s.debugger->clearExecutionCounts();
  s.target->reset(true, false);
  ASSERT_TRUE(s.runTo("stop: traced"));
  ASSERT_EQ(s.debugger->armFrame(0)->reg(15) & ~1u, stop);

  // Trace records of instructions whose condition failed are not counted
  // as executions; stepping passes them all the same.  Exactly the steps
  // whose condition failed list as not executed.
  std::map<uint32_t, uint32_t> listed, notExecuted;
  for (const Entry &e : listAll(*s.debugger, ARMDebugger::traceInstruction)) {
    ++listed[e.address];
    if (e.text.endsWith(QLatin1String(" (Instruction Not Executed)")))
      ++notExecuted[e.address];
  }
  EXPECT_EQ(listed, stepped);
  EXPECT_EQ(notExecuted, failed);
  EXPECT_FALSE(failed.empty());

  // Execution counts: address (Thumb bit kept), count, the instruction.
  s.debugger->loadExecutionCounts();
  std::map<uint32_t, uint32_t> counted;
  uint32_t address = 0, count = 0, flags = 1;
  QString text;
  int withText = 0;
  while (s.debugger->nextExecutionCount(address, count, flags, text)) {
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(address & 1, isMProfileVariant(GetParam()) ? 1u : 0u) << std::hex << address;
    counted[address & ~1u] += count;
    withText += !text.isEmpty();
  }
  EXPECT_EQ(withText, int(counted.size()));
  // The executions alone: every step but those whose condition failed.
  std::map<uint32_t, uint32_t> held = stepped;
  for (const auto &f : failed)
    if ((held[f.first] -= f.second) == 0)
      held.erase(f.first);
  EXPECT_EQ(counted, held);

  // Per line: the loop body ran 7 + 3 times (the statement starts of the
  // line that the loop runs through).
  const std::vector<uint32_t> body = [&]() {
    std::vector<uint32_t> out;
    ElfDwarfDebugger::Position p;
    for (const auto &c : stepped)
      if (s.debugger->positionOf(c.first, p) && p.line == markerLine("traced.c", "line: loop body") &&
          p.first == c.first)
        out.push_back(c.first);
    return out;
  }();
  ASSERT_FALSE(body.empty());
  uint32_t most = 0;
  for (uint32_t a : body)
    most = std::max(most, stepped.at(a));
  EXPECT_EQ(most, 10u);

  if (!isMProfileVariant(GetParam())) {
    // Switched off, the next run records nothing.
    s.debugger->setTraceEnabled(false);
    EXPECT_FALSE(s.debugger->isTraceEnabled());
    s.target->reset(true, false);
    ASSERT_TRUE(s.runTo("stop: traced"));
    EXPECT_EQ(s.debugger->traceEntryCount(ARMDebugger::traceInstruction), 0);
    return;
  }
  // The stimulus writes of the run; the instructions between the
  // characters end each run of text.
  std::vector<QString> software;
  for (const Entry &e : listAll(*s.debugger, ~uint32_t(ARMDebugger::traceInstruction)))
    software.push_back(e.text);
  EXPECT_EQ(software, (std::vector<QString>{QStringLiteral("H"), QStringLiteral("e"), QStringLiteral("l"),
                                            QStringLiteral("l"), QStringLiteral("o"),
                                            QStringLiteral("accumulate Called"), QStringLiteral("accumulate Returned"),
                                            QStringLiteral("#5 0x1234"), QStringLiteral("#0 0x07")}));
  const std::vector<QString> expected = {QStringLiteral("Hello"), QStringLiteral("accumulate Called"),
                                         QStringLiteral("accumulate Returned"), QStringLiteral("#5 0x1234"),
                                         QStringLiteral("#0 0x07")};

  // The same writes as ITM packets, decoded and listed again.
  std::vector<SimulatorTraceRecord> raw;
  s.target->decodeTrace();
  while (const SimulatorTraceRecord *r = s.target->nextPCSample())
    raw.push_back(*r);
  const std::vector<uint8_t> packets = itmPackets(raw);
  ListHost host;
  ITMDecoder decoder(host, packets.data(), packets.size(), 0);
  decoder.decode();
  EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(QLatin1Char('\n')).toStdString();
  Session replay(GetParam(), "traced.c", {}, scripted());
  ASSERT_TRUE(replay.debugger);
  scriptedTarget(replay).setRecords(host.records);
  const std::vector<Entry> decoded = listAll(*replay.debugger);
  ASSERT_EQ(decoded.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(decoded[i].text, expected[i]);
}

INSTANTIATE_TEST_SUITE_P(Variants, TracedProgram, ::testing::Values(m3O0, m3O2, arm9O0, arm9O2),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                           return QString::fromLatin1(info.param.name).remove(QLatin1Char('-')).toStdString();
                         });

// Records the ITM decoder gives for the packets of its protocol, listed.
TEST_F(TraceListing, DecodedPacketsOfEveryKind)
{
  Session s(m3O0, "traced.c", {}, scripted());
  ASSERT_TRUE(s.debugger);
  const std::vector<uint8_t> packets = {0x01, 'O', 0x01, 'K', 0x0E, 0x0B, 0x10, 0x0E, 0x0B, 0x20,
                                        0x15, 0x00, 0x15, 0x00, 0x70, 0x0B, 0x34, 0x12, 0x00, 0x00};
  ListHost host;
  ITMDecoder decoder(host, packets.data(), packets.size(), 0);
  decoder.decode();
  scriptedTarget(s).setRecords(host.records);
  std::vector<QString> texts;
  for (const Entry &e : listAll(*s.debugger))
    texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("OK"), QStringLiteral("SVCall Entered"),
                                         QStringLiteral("SVCall Exited"), QStringLiteral("Sleeping"),
                                         QStringLiteral("Trace Overflow"), QStringLiteral("#1 0x00001234")}));
}

// Records with any words at all: every record is listed or merged, in
// order, and nothing is read twice.
TEST_F(TraceListing, ForgedRecordsEndCleanly)
{
  Session s(m3O0, "traced.c", {}, scripted());
  ASSERT_TRUE(s.debugger);
  std::vector<SimulatorTraceRecord> records(5000);
  uint32_t seed = 99;
  auto next = [&]() {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (SimulatorTraceRecord &r : records) {
    for (uint32_t &w : r.word)
      w = next();
    r.word[0] %= 12;  // mostly the known kinds, some unknown ones
    if (next() & 1)
      r.word[1] %= 32;
    if (next() & 1)
      r.word[2] %= 6;
  }
  scriptedTarget(s).records = records;
  uint32_t lastIndex = 0;
  int count = 0;
  s.debugger->rewindTrace(0);
  uint32_t address = 0, index = 0;
  uint64_t timestamp = 0;
  QString text;
  int kind = 0;
  while (s.debugger->nextTraceEntry(0xFFFFFFFFu, address, timestamp, text, kind, index)) {
    if (count++)
      EXPECT_GT(index, lastIndex);
    lastIndex = index;
    EXPECT_LT(index, records.size());
  }
  EXPECT_GT(count, 1000);
  EXPECT_EQ(s.debugger->countTraceEntries(0xFFFFFFFFu), count);
}
}
