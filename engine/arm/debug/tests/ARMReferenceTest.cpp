// The ARM debugger beside gdb: the reference program stops at the same
// breakpoints on the simulator target under our debugger and on qemu under
// gdb-multiarch, and at each stop every frame's function, file:line, PC and
// SP, the registers, each frame's locals and a table of expressions agree,
// apart from the intended differences listed in reference_differences.txt.
#include "ARMReferenceRig.h"

#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "VariableListBuilder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>

using namespace armref;

namespace
{
// Our value as gdb prints it: unsigned values zero-extended.
uint32_t bitsOf(const ExpressionValue &value)
{
  return uint32_t(value.kind() == ExpressionValue::Unsigned ? value.toRawBits() : uint64_t(value.toInt64()));
}

// The top-level names and integer values of a variable list.
class Collector : public VariableListBuilder
{
public:
  struct Entry
  {
    bool integer = false;
    int64_t value = 0;
  };
  std::map<QString, Entry> entries;

  void addValue(const QString &name, const QString &, const ExpressionValue &value, const QString &,
                const QString &) override
  {
    if (depth == 0)
      entries[name] = {value.isInteger(), value.isInteger() ? int64_t(bitsOf(value)) : 0};
  }
  void *beginStruct(const QString &name, const QString &, const ExpressionValue &, const QString &, const QString &,
                    uint32_t) override
  {
    if (depth++ == 0)
      entries[name] = {};
    return this;
  }
  void endStruct(void *) override { --depth; }
  void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                   const QString &type, const QString &location, uint32_t size) override
  {
    return beginStruct(name, expression, value, type, location, size);
  }
  void endArray(void *) override { --depth; }

private:
  int depth = 0;
};

const QStringList &stopMarkers()
{
  static const QStringList markers = {"stop: level4", "stop: exception", "stop: main"};
  return markers;
}

// Expressions in gdb's syntax; ours names registers with "@".
const QStringList &expressions()
{
  static const QStringList list = {"table[1].b",    "table[2].b",    "table[0].c[2]", "table[2].c[3]", "*cursor",
                                   "cursor[3]",     "&table[2]",     "cursor",        "halves[1]",     "halves[0] >> 4",
                                   "sizeof(table)", "sizeof(struct pair)", "counter * 2 + 1", "handled",
                                   "-table[0].b",   "(char)halves[0]", "$sp",         "$pc",           "$lr",
                                   "$r0"};
  return list;
}

QString ours(QString expression)
{
  return expression.replace('$', '@');
}

// gdb's JSON value of an integer, masked to 32 bits for a comparison with
// ours (which widens signed values).
bool gdbInteger(const QJsonObject &value, int64_t &out)
{
  if (!value.contains("int") || value["int"].isNull())
    return false;
  out = value["int"].toVariant().toLongLong();
  return true;
}

class ARMReferenceTest : public ReferenceTest
{
};
}

TEST_P(ARMReferenceTest, FramesRegistersLocalsAndExpressionsEqualGdbs)
{
  const Variant &v = GetParam();
  const QString variant = v.name();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  const Differences differences;

  QJsonArray breakpoints, registers, table;
  for (const QString &m : stopMarkers())
    breakpoints.append(gdbLocation(m));
  const QStringList names = registerNames(v);
  for (const QString &r : names)
    registers.append(r);
  for (const QString &e : expressions())
    table.append(e);
  const QJsonObject reference =
      runReference(v, elf, {{"breakpoints", breakpoints}, {"registers", registers}, {"expressions", table}});
  const QJsonArray stops = reference["stops"].toArray();
  ASSERT_EQ(stops.size(), stopMarkers().size()) << QJsonDocument(reference["setup"].toArray()).toJson().toStdString();

  Session s(v, elf);
  ASSERT_TRUE(s.debugger);
  std::vector<DebuggerBreakpoint *> set;
  for (const QString &m : stopMarkers())
    set.push_back(s.breakAt(markerLine(m)));
  s.debugger->start(QString(), false);

  for (int stopIndex = 0; stopIndex < stops.size(); ++stopIndex) {
    const QJsonObject gdb = stops[stopIndex].toObject();
    const QString stop = stopMarkers()[stopIndex].mid(6);
    SCOPED_TRACE((variant + " at " + stop).toStdString());
    ASSERT_TRUE(s.waitForStop());
    ASSERT_EQ(s.place(0).line, markerLine(stopMarkers()[stopIndex]));
    s.debugger->deleteBreakpoint(set[size_t(stopIndex)]);

    // Frame 0's registers are "info registers".
    const QJsonObject gdbRegisters = gdb["registers"].toObject();
    for (int r = 0; r < names.size(); ++r) {
      const QString item = "register " + names[r];
      if (differences.covers(variant, stop, item))
        continue;
      // Bits of a register that differ by intent.
      uint32_t mask = 0xFFFFFFFFu;
      if (differences.covers(variant, stop, item + " bit 8"))
        mask &= ~0x100u;
      if (differences.covers(variant, stop, item + " flags"))
        mask &= 0x0FFFFFFFu;
      const uint32_t expected = uint32_t(gdbRegisters[names[r]].toVariant().toLongLong());
      EXPECT_EQ(s.reg(r) & mask, expected & mask) << names[r].toStdString();
    }

    // The frames of "bt" without gdb's pseudo frame of an exception entry.
    std::vector<QJsonObject> frames;
    bool afterException = false;
    std::vector<bool> exceptionCaller;
    for (const QJsonValue &f : gdb["frames"].toArray()) {
      if (f.toObject()["signal"].toBool()) {
        afterException = true;
        continue;
      }
      frames.push_back(f.toObject());
      exceptionCaller.push_back(afterException);
      afterException = false;
    }
    // gdb ends its backtrace at main; ours goes on into the start-up code.
    if (!differences.covers(variant, stop, "frames")) {
      if (!frames.empty() && frames.back()["function"].toString() == "main")
        EXPECT_GE(s.debugger->frameCount(), int(frames.size())) << gdb["bt"].toString().toStdString();
      else
        EXPECT_EQ(s.debugger->frameCount(), int(frames.size())) << gdb["bt"].toString().toStdString();
    }
    const int common = std::min(s.debugger->frameCount(), int(frames.size()));
    for (int i = 0; i < common; ++i) {
      const QJsonObject &f = frames[size_t(i)];
      const Place p = s.place(i);
      const QString item = "frame " + QString::number(i);
      SCOPED_TRACE((item + " " + f["function"].toString()).toStdString());
      const uint32_t gdbPc = uint32_t(f["pc"].toVariant().toLongLong());
      const uint32_t gdbSp = uint32_t(f["sp"].toVariant().toLongLong());
      if (!differences.covers(variant, stop, item + " function"))
        EXPECT_EQ(p.function.toStdString(), f["function"].toString().toStdString());
      if (!differences.covers(variant, stop, item + " line")) {
        EXPECT_EQ(p.file.toStdString(), QFileInfo(f["file"].toString()).fileName().toStdString());
        EXPECT_EQ(p.line, f["line"].toInt());
      }
      if (!differences.covers(variant, stop, item + " pc")) {
        // A caller's PC is its call instruction, gdb's the return address.
        if (i == 0 || exceptionCaller[size_t(i)])
          EXPECT_EQ(p.pc, gdbPc);
        else
          EXPECT_TRUE(p.pc % 2 == 0 && (gdbPc - p.pc == 4 || gdbPc - p.pc == 2))
              << std::hex << "ours 0x" << p.pc << ", gdb's 0x" << gdbPc;
      }
      if (!differences.covers(variant, stop, item + " sp"))
        EXPECT_EQ(s.debugger->armFrame(i)->reg(13), gdbSp) << f["info"].toString().toStdString();

      // The frame's locals: the same names, the same integer values; what
      // gdb shows as optimised out we leave out.
      Collector collected;
      s.debugger->locals(s.debugger->frame(i), &collected);
      const QJsonObject locals = f["locals"].toObject();
      for (auto it = locals.begin(); it != locals.end(); ++it) {
        const QString local = item + " local " + it.key();
        if (differences.covers(variant, stop, local))
          continue;
        const QJsonObject value = it.value().toObject();
        auto found = collected.entries.find(it.key());
        if (value["text"].toString() == "<optimized out>") {
          EXPECT_TRUE(found == collected.entries.end() || !found->second.integer) << local.toStdString();
          continue;
        }
        int64_t expected = 0;
        ASSERT_TRUE(found != collected.entries.end()) << local.toStdString() << " (gdb: "
                                                      << value["text"].toString().toStdString() << ")";
        if (gdbInteger(value, expected))
          EXPECT_EQ(uint32_t(found->second.value), uint32_t(expected)) << local.toStdString();
      }
      for (const auto &[name, entry] : collected.entries)
        if (!differences.covers(variant, stop, item + " local " + name))
          EXPECT_TRUE(locals.contains(name)) << "our local " << name.toStdString() << " is not gdb's";
    }

    // Where gdb's frames are known to be wrong, ours are checked against
    // the program: the handler, the code that took the SVC, and main at
    // its call.
    if (stop == "exception") {
      ASSERT_GE(s.debugger->frameCount(), 3);
      EXPECT_EQ(s.place(0).line, markerLine("stop: exception"));
      EXPECT_EQ(s.place(1).function.toStdString(), "raise_exception");
      // (An M-profile core stacks the address after the SVC.)
      if (!v.isMProfile())
        EXPECT_EQ(s.place(1).line, markerLine("call: exception"));
      EXPECT_EQ(s.place(2).function.toStdString(), "main");
      if (!differences.covers(variant, stop, "frame 2 line"))
        EXPECT_EQ(s.place(2).line, markerLine("call: raise"));
    }

    // The table of expressions in frame 0.
    const QJsonObject values = gdb["expressions"].toObject();
    EvaluationContext context;
    context.frame = s.debugger->frame(0);
    for (const QString &e : expressions()) {
      if (differences.covers(variant, stop, "p " + e))
        continue;
      int64_t expected = 0;
      ASSERT_TRUE(gdbInteger(values[e].toObject(), expected)) << e.toStdString() << ": "
                                                               << values[e].toObject()["text"].toString().toStdString();
      ExpressionValue value;
      ASSERT_TRUE(s.debugger->evaluate(context, ours(e), value)) << e.toStdString();
      EXPECT_EQ(bitsOf(value), uint32_t(expected)) << e.toStdString();
    }
    if (stopIndex + 1 < stops.size())
      s.debugger->go();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ARMReferenceTest, testing::ValuesIn(variants()), testName);
INSTANTIATE_TEST_SUITE_P(LineTables, ARMReferenceTest, testing::ValuesIn(lineTableVariants()), testName);
