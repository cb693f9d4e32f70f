// End to end: the debugger's reference program, built with arm-none-eabi-gcc
// during the run, downloaded through the hardware target interface into the
// Cortex-M model and debugged with the ARM debugger.  At the same stops the
// registers, frames and locals equal gdb-multiarch's over qemu-system-arm
// and the simulator target's; stepping visits the lines the simulator
// target's session visits.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>
#include <set>

#include "ARMAccessPortTargetInterface.h"
#include "ARMReferenceRig.h"
#include "ARMTargetInterfaceRegisters.h"
#include "AddressRangeList.h"
#include "CortexMDebugModel.h"
#include "ElfDwarfFile.h"
#include "VariableListBuilder.h"
#include "ExpressionValue.h"

using namespace armref;

namespace {

// The program's memory is read-write (as on the qemu board), so the
// debugger's breakpoints are software breakpoints in it.
class ModelHelper : public ttest::RecordingHelper
{
public:
  int rounds = 0;
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.clear();
    // Both ends of a range are inclusive, so this one covers 1 MB and the next covers 64 KB.
    ranges.addRange(0x00000000u, 0x000FFFFFu, AddressRange::ReadWrite, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
  QString projectName() override { return QStringLiteral("reference"); }
};

// The memory comes from the variant's own machine, so the model and the reference run are laid out
// alike. The ETB depth is set even without an ETB; it only matters when withETB is true.
CortexMDebugModel::Options modelOptions(const Variant &v, bool withETB = false)
{
  CortexMDebugModel::Options o;
  o.memory = v.machine->memory;
  o.quantum = 20000;
  o.withETB = withETB;
  o.etbDepth = 65536;
  return o;
}

// The program on the hardware target over the model, held at reset.
struct HardwareSession
{
  // The sequence matters: the symbols must be loaded before findLoadFile can return a file to
  // download, and the target must be connected and reset before it can take the download.
  explicit HardwareSession(const Variant &v, const QString &elf, bool trace = false)
      : model(modelOptions(v, trace)), arm(*v.machine)
  {
    // Set before the target exists, so that the connection already sees the trace type.
    if (trace)
      helper.properties["arm_target_trace_interface_type"] = "ETB";
    target = std::make_unique<ARMAccessPortTargetInterface>(&model, &helper, &arm);
    target->connect(QString(), true);
    target->prepareConnection();
    target->reset(true, false);
    debugger = std::make_unique<SarnelARMDebugger>(&files, target.get(), nullptr, v.machine->architecture,
                                                   v.machine->coreType, false);
    debugger->loadSymbols(elf, true);
    if (ElfDwarfFile *file = debugger->findLoadFile(QString()))
      target->download(file, "reference.elf", false, false);
    // This second reset makes the core take its stack pointer and start address from the vector
    // table just downloaded; the first one ran before the program was in memory.
    target->reset(true, false);
  }
  // The debugger holds a raw pointer to the target, so it goes first, while the target is still
  // connected.
  ~HardwareSession()
  {
    debugger.reset();
    if (target)
      target->disconnect();
  }
  // Gives up after 200 polls, so a program that never reaches its breakpoint fails the test
  // instead of hanging it.
  bool waitForStop()
  {
    for (int i = 0; i < 200; ++i)
      if (debugger->poll())
        return true;
    return false;
  }
  uint32_t reg(int number) { return target->registers()->readRegister(number); }
  Place place(int frame)
  {
    Place p;
    QString returnType, file;
    uint32_t sp = 0;
    debugger->describeFrame(debugger->frame(frame), p.function, returnType, file, p.line, p.pc, sp);
    // Only the file name is kept, so places compare equal whatever directory the debug information
    // names. The stack pointer is read because the call returns it, and is then dropped.
    p.file = QFileInfo(file).fileName();
    return p;
  }
  DebuggerBreakpoint *breakAt(int line)
  {
    return debugger->setLineBreakpoint(QString(), sourcePath("ref_program.c"), line, 0, false, 0, "Stop", QString());
  }

  // Declaration order is part of the design: the target is given the addresses of the model,
  // helper and arm, and the debugger those of files and target. Members are destroyed in reverse,
  // so each user goes before what it uses.
  CortexMDebugModel model;
  ModelHelper helper;
  CoreHelpers arm;
  std::unique_ptr<ARMAccessPortTargetInterface> target;
  ARMElfDwarfFiles files;
  std::unique_ptr<SarnelARMDebugger> debugger;
};

// The top-level integer locals of a frame.
class Locals : public VariableListBuilder
{
public:
  std::map<QString, int64_t> values;
  void addValue(const QString &name, const QString &, const ExpressionValue &value, const QString &,
                const QString &) override
  {
    // Values are cut to their low 32 bits, so both sessions yield one form whatever the
    // signedness: a signed -1 becomes 0xFFFFFFFF and is stored as 4294967295. A second local of
    // the same name replaces the first.
    if (depth == 0 && value.isInteger())
      values[name] = int64_t(uint32_t(value.kind() == ExpressionValue::Unsigned ? value.toRawBits()
                                                                                  : uint64_t(value.toInt64())));
  }
  void *beginStruct(const QString &, const QString &, const ExpressionValue &, const QString &, const QString &,
                    uint32_t) override
  {
    // While the depth is above zero, addValue ignores what it is given, so members of a struct do
    // not land among the locals. Each end call must undo exactly one begin call.
    ++depth;
    return this;
  }
  void endStruct(void *) override { --depth; }
  void *beginArray(const QString &, const QString &, const ExpressionValue &, const QString &, const QString &,
                   uint32_t) override
  {
    ++depth;
    return this;
  }
  void endArray(void *) override { --depth; }

private:
  int depth = 0;
};

bool cortexM(const Variant &v)
{
  return v.isMProfile();
}

class HardwareDebugSession : public ReferenceTest
{
};

// The order is that in which the program reaches the stops: the first test matches gdb's stops,
// the breakpoints and these markers by index. Each begins with the six characters "stop: ", which
// mid(6) removes to get the stop's short name.
const QStringList &stopMarkers()
{
  static const QStringList markers = {"stop: level4", "stop: exception", "stop: main"};
  return markers;
}

} // namespace

TEST_P(HardwareDebugSession, StopsRegistersFramesAndLocalsEqualGdbAndTheSimulator)
{
  const Variant &v = GetParam();
  const QString variant = v.name();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  const Differences differences;

  QJsonArray breakpoints, registers;
  for (const QString &m : stopMarkers())
    breakpoints.append(gdbLocation(m));
  const QStringList names = registerNames(v);
  for (const QString &r : names)
    registers.append(r);
  const QJsonObject reference =
      runReference(v, elf, {{"breakpoints", breakpoints}, {"registers", registers}, {"expressions", QJsonArray{}}});
  const QJsonArray stops = reference["stops"].toArray();
  // A failed reference run shows up here as too few stops, and its setup output is printed to tell
  // why. The loop below relies on the sizes being equal.
  ASSERT_EQ(stops.size(), stopMarkers().size()) << QJsonDocument(reference["setup"].toArray()).toJson().toStdString();

  HardwareSession h(v, elf);
  Session s(v, elf);
  ASSERT_TRUE(h.debugger);
  ASSERT_TRUE(s.debugger);
  EXPECT_EQ(h.target->deviceType(), "Cortex-M3 r2p1");
  // hs and ss run parallel to stopMarkers(), so index i names the same source line in both
  // sessions.
  std::vector<DebuggerBreakpoint *> hs, ss;
  for (const QString &m : stopMarkers()) {
    hs.push_back(h.breakAt(markerLine(m)));
    ss.push_back(s.breakAt(markerLine(m)));
  }
  h.debugger->start(QString(), false);
  s.debugger->start(QString(), false);

  for (int stopIndex = 0; stopIndex < stops.size(); ++stopIndex) {
    const QJsonObject gdb = stops[stopIndex].toObject();
    const QString stop = stopMarkers()[stopIndex].mid(6);
    SCOPED_TRACE((variant + " at " + stop).toStdString());
    ASSERT_TRUE(h.waitForStop());
    ASSERT_TRUE(s.waitForStop());
    ASSERT_EQ(h.place(0).line, markerLine(stopMarkers()[stopIndex]));
    // Removed at once on both sides, so that running on cannot stop here again and put the stops
    // out of step with gdb's list.
    h.debugger->deleteBreakpoint(hs[size_t(stopIndex)]);
    s.debugger->deleteBreakpoint(ss[size_t(stopIndex)]);

    // Registers: gdb's "info registers" (apart from the listed intended
    // differences of the debugger), and the simulator target's, all of them.
    const QJsonObject gdbRegisters = gdb["registers"].toObject();
    // The index r doubles as the target's register number, so registerNames must list the
    // registers in the target's numbering.
    for (int r = 0; r < names.size(); ++r) {
      EXPECT_EQ(h.reg(r), s.reg(r)) << "register " << names[r].toStdString() << " against the simulator";
      const QString item = "register " + names[r];
      // A listed difference excuses the register from gdb's value only; the comparison with the
      // simulator has already been made.
      if (differences.covers(variant, stop, item))
        continue;
      // Smaller differences blank out just their bits: "bit 8" leaves 0xFFFFFEFF, "flags" drops
      // the top four bits, and both together leave 0x0FFFFEFF.
      uint32_t mask = 0xFFFFFFFFu;
      if (differences.covers(variant, stop, item + " bit 8"))
        mask &= ~0x100u;
      if (differences.covers(variant, stop, item + " flags"))
        mask &= 0x0FFFFFFFu;
      // Read as a 64-bit number because a value such as 0xFFFFFFFF does not fit an int, for which
      // toInt() would give 0.
      const uint32_t expected = uint32_t(gdbRegisters[names[r]].toVariant().toLongLong());
      EXPECT_EQ(h.reg(r) & mask, expected & mask) << names[r].toStdString() << " against gdb";
    }

    // "where": the same frames as the simulator session, and gdb's
    // functions and lines for the frames gdb shows.
    ASSERT_EQ(h.debugger->frameCount(), s.debugger->frameCount());
    for (int i = 0; i < h.debugger->frameCount(); ++i) {
      const Place hp = h.place(i), sp = s.place(i);
      EXPECT_EQ(hp.function.toStdString(), sp.function.toStdString()) << "frame " << i;
      EXPECT_EQ(hp.line, sp.line) << "frame " << i;
      EXPECT_EQ(hp.pc, sp.pc) << "frame " << i;
      Locals hl, sl;
      h.debugger->locals(h.debugger->frame(i), &hl);
      s.debugger->locals(s.debugger->frame(i), &sl);
      EXPECT_EQ(hl.values, sl.values) << "locals of frame " << i;
    }
    const QJsonArray gdbFrames = gdb["frames"].toArray();
    // Counts gdb's frames without its signal frames, which the debugger does not list. If gdb
    // shows two functions, a signal frame and a third function, the third is compared with frame 2
    // here, and the listed differences use that number too.
    int ours = 0;
    for (const QJsonValue &fv : gdbFrames) {
      const QJsonObject f = fv.toObject();
      if (f["signal"].toBool())
        continue;
      const QString item = "frame " + QString::number(ours);
      // gdb may unwind further than the debugger does; its extra outer frames are not compared.
      if (ours >= h.debugger->frameCount())
        break;
      const Place p = h.place(ours);
      if (!differences.covers(variant, stop, item + " function"))
        EXPECT_EQ(p.function.toStdString(), f["function"].toString().toStdString()) << item.toStdString();
      if (!differences.covers(variant, stop, item + " line"))
        EXPECT_EQ(p.line, f["line"].toInt()) << item.toStdString();
      ++ours;
    }
    // After the last stop no breakpoint is left, so the programs are not set running again.
    if (stopIndex + 1 < stops.size()) {
      h.debugger->go();
      s.debugger->go();
    }
  }
}

TEST_P(HardwareDebugSession, SteppingVisitsTheLinesOfTheSimulatorSession)
{
  const Variant &v = GetParam();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  HardwareSession h(v, elf);
  Session s(v, elf);
  DebuggerBreakpoint *hb = h.breakAt(markerLine("call: main"));
  DebuggerBreakpoint *sb = s.breakAt(markerLine("call: main"));
  h.debugger->start(QString(), false);
  s.debugger->start(QString(), false);
  ASSERT_TRUE(h.waitForStop());
  ASSERT_TRUE(s.waitForStop());
  h.debugger->deleteBreakpoint(hb);
  s.debugger->deleteBreakpoint(sb);
  const QStringList commands = {"step", "step", "next", "finish", "next", "stepi", "stepi", "stepi",
                                "nexti", "next", "next", "step", "next", "finish", "next"};
  std::set<QString> visited;
  const uint64_t before = h.model.instructionsExecuted();
  for (int i = 0; i < commands.size(); ++i) {
    const QString &c = commands[i];
    SCOPED_TRACE((v.name() + " step " + QString::number(i) + " " + c).toStdString());
    // Both sessions get the same command before either is waited for: side 0 is the hardware
    // target, side 1 the simulator.
    for (int side = 0; side < 2; ++side) {
      ARMDebugger *d = side ? static_cast<ARMDebugger *>(s.debugger.get()) : h.debugger.get();
      if (c == "step")
        d->stepInto(false);
      else if (c == "next")
        d->stepOver(false);
      else if (c == "stepi")
        d->stepInto(true);
      else if (c == "nexti")
        d->stepOver(true);
      else if (d->frameCount() >= 2)
        d->stepOut(d->frame(1));
    }
    ASSERT_TRUE(h.waitForStop());
    ASSERT_TRUE(s.waitForStop());
    const Place hp = h.place(0), sp = s.place(0);
    EXPECT_EQ(hp.function.toStdString(), sp.function.toStdString());
    EXPECT_EQ(hp.line, sp.line);
    EXPECT_EQ(hp.pc, sp.pc);
    EXPECT_EQ(h.reg(13), s.reg(13));
    visited.insert(hp.function + ":" + QString::number(hp.line));
  }
  // The steps went somewhere, on the model's core.
  EXPECT_GE(visited.size(), 5u);
  EXPECT_GT(h.model.instructionsExecuted(), before);
}

TEST_P(HardwareDebugSession, TheETBTraceOfARunEqualsTheSimulatorTargetsTrace)
{
  const Variant &v = GetParam();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  HardwareSession h(v, elf, true);
  Session s(v, elf);
  s.helper.properties["arm_simulator_num_trace_entries"] = "200000";
  s.target->setStepMode(1, 0);
  // Both targets get the same step mode before the start, and both stop at the same line, so the
  // two traces cover the same run.
  h.target->setStepMode(1, 0);
  h.breakAt(markerLine("stop: level4"));
  s.breakAt(markerLine("stop: level4"));
  h.debugger->start(QString(), false);
  s.debugger->start(QString(), false);
  ASSERT_TRUE(h.waitForStop());
  ASSERT_TRUE(s.waitForStop());
  // Instruction records only (the simulator's also has its events).
  auto instructions = [](ARMTargetInterface &t) {
    std::vector<std::pair<uint32_t, uint32_t>> list;
    t.decodeTrace();
    while (const SimulatorTraceRecord *r = t.nextPCSample())
      if (r->word[0] <= 1)
        list.push_back({r->word[0], r->word[1] | 1u});
    return list;
  };
  const auto ours = instructions(*h.target);
  const auto simulator = instructions(*s.target);
  // Two empty traces would be equal as well, so a minimum length is required first.
  ASSERT_GT(ours.size(), 50u);
  ASSERT_EQ(ours.size(), simulator.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    // The address is checked before the condition, and the first mismatch ends the test: once the
    // traces diverge, later entries no longer describe the same instruction.
    ASSERT_EQ(ours[i].second, simulator[i].second) << "instruction " << i;
    ASSERT_EQ(ours[i].first, simulator[i].first) << "condition of instruction " << i << std::hex << " at 0x"
                                                 << ours[i].second;
  }
}

// Each variant that passes cortexM runs every test of the suite, under a name made by testName.
INSTANTIATE_TEST_SUITE_P(Programs, HardwareDebugSession, testing::ValuesIn(variantsWhere(cortexM)), testName);
