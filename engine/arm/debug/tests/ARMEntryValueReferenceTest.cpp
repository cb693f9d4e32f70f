// A caller's arguments in the call stack beside gdb's "bt": optimised code
// reuses the registers that brought them, and describes them by location
// lists read at the caller's return address and by their values on entry,
// which the callers' call sites record.  Every frame's argument text
// equals gdb's (print entry-values default) at each stop, at -O0, -O1 and
// -O2 on both boards.
#include "ARMReferenceRig.h"

#include "TextVariableView.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace armref;

namespace
{
const QString program = QStringLiteral("ref_entry.c");

const QStringList &stops()
{
  static const QStringList markers = {"stop: leaf", "stop: last", "stop: deepest"};
  return markers;
}

// The function name and argument text of each frame line of gdb's "bt".
std::vector<std::pair<QString, QString>> backtraceArguments(const QString &bt)
{
  std::vector<std::pair<QString, QString>> frames;
  static const QRegularExpression line(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\((.*?)\\)(?: at .+)?$"),
                                       QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(bt); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    frames.emplace_back(m.captured(1), m.captured(2));
  }
  return frames;
}

const std::vector<Variant> &entryVariants()
{
  static std::vector<Variant> list;
  if (list.empty())
    for (const Variant &v : variants())
      if (v.frameInformation && QByteArray(v.optimisation) == "-O0")
        for (const char *level : {"-O0", "-O1", "-O2"})
          list.push_back({v.machine, level, true});
  return list;
}

class ARMEntryValueReferenceTest : public ReferenceTest
{
};
} // namespace

TEST_P(ARMEntryValueReferenceTest, EveryFramesArgumentsReadAsGdbsBacktrace)
{
  const Variant &v = GetParam();
  const QString elf = build(v, program);
  ASSERT_FALSE(elf.isEmpty());

  QJsonArray breakpoints;
  for (const QString &m : stops())
    breakpoints.append(program + ":" + QString::number(markerLine(m, program)));
  const QJsonObject reference =
      runReference(v, elf, {{"breakpoints", breakpoints}, {"registers", QJsonArray()}, {"expressions", QJsonArray()},
                            {"settings", QJsonArray{"set print entry-values default"}}});
  const QJsonArray gdbStops = reference["stops"].toArray();
  ASSERT_EQ(gdbStops.size(), stops().size());

  Session s(v, elf);
  ASSERT_TRUE(s.debugger);
  std::vector<DebuggerBreakpoint *> set;
  for (const QString &m : stops())
    set.push_back(s.breakAt(markerLine(m, program), program));
  s.debugger->start(QString(), false);
  int entryForms = 0;
  for (int stopIndex = 0; stopIndex < gdbStops.size(); ++stopIndex) {
    const QString bt = gdbStops[stopIndex].toObject()["bt"].toString();
    SCOPED_TRACE((v.name() + " at " + stops()[stopIndex] + "\n" + bt).toStdString());
    ASSERT_TRUE(s.waitForStop());
    ASSERT_EQ(s.place(0).line, markerLine(stops()[stopIndex], program));
    s.debugger->deleteBreakpoint(set[size_t(stopIndex)]);

    const auto frames = backtraceArguments(bt);
    ASSERT_GE(frames.size(), 3u);
    ASSERT_GE(s.debugger->frameCount(), int(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(s.place(int(i)).function, frames[i].first) << "frame " << i;
      TextVariableView text(10, 0, false, true, true, false, nullptr, true, false, false);
      s.debugger->arguments(s.debugger->frame(int(i)), &text);
      EXPECT_EQ(text.text().toStdString(), frames[i].second.toStdString()) << "frame " << i;
      entryForms += frames[i].second.count(QStringLiteral("@entry"));
    }
    if (stopIndex + 1 < gdbStops.size())
      s.debugger->go();
  }
  // Optimised code is what needs entry values: gdb shows some there.
  if (QByteArray(v.optimisation) != "-O0")
    EXPECT_GT(entryForms, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, ARMEntryValueReferenceTest, testing::ValuesIn(entryVariants()), testName);
