// zephload as a user runs it on cores other than Cortex-M: the Wiggler cable
// model with the ARM7TDMI or ARM926EJ-S EmbeddedICE model, the ARM11 scan-
// chain model or the Cortex-A9 debug block model behind it.  An ARM-state
// program with Thumb functions stops at a breakpoint in a Thumb function and
// in an ARM one, and its call stack and locals equal gdb-multiarch's on
// qemu-system-arm (versatilepb) at the same places; a Cortex-A9 program
// stopped at a breakpoint shows the registers qemu's gdb stub shows
// (vexpress-a9).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <map>

#include "ARMReferenceRig.h"

#if defined(ARM7_PROGRAM) && defined(CORTEXA9_PROGRAM)
namespace {
// Runs the fake-probe zephload with the script; answers its output.
QString runZephLoad(const QString &core, const QString &script, const QString &elf, const QStringList &extra)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.js"));
  {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.toUtf8());
  }
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.setProcessChannelMode(QProcess::MergedChannels);
  QStringList arguments{QStringLiteral("wiggler:0:") + core, QStringLiteral("-target"), QStringLiteral("wiggler20"),
                        QStringLiteral("-setprop"), QStringLiteral("Parallel Port=/dev/parport-model")};
  arguments << extra << QStringLiteral("-debug") << QStringLiteral("-script") << path << elf;
  p.start(QStringLiteral(FAKE_PROBES), arguments);
  p.closeWriteChannel();
  const bool finished = p.waitForFinished(120000);
  if (!finished)
    p.kill();
  p.waitForFinished(30000);
  const QString out = QString::fromLocal8Bit(p.readAll());
  EXPECT_TRUE(finished) << out.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  return out;
}

std::map<QString, uint32_t> readSymbols(const QString &path)
{
  std::map<QString, uint32_t> symbols;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QStringList parts = in.readLine().split(' ', Qt::SkipEmptyParts);
    if (parts.size() == 3)
      symbols[parts[2]] = parts[0].toUInt(nullptr, 16);
  }
  return symbols;
}

// One stop as our script printed it: the call stack and each frame's
// locals.
struct OurFrame
{
  QString function;
  int line = 0;
  std::map<QString, uint32_t> locals;
};
std::vector<std::vector<OurFrame>> parseStops(const QString &out)
{
  std::vector<std::vector<OurFrame>> stops;
  const QRegularExpression where(QStringLiteral("^(\\d+)\\) ([A-Za-z_0-9]+)\\(.*\\)\\t.*:(\\d+)$"));
  const QRegularExpression local(QStringLiteral("^([A-Za-z_0-9]+)=0x([0-9a-f]+)$"));
  int frame = -1;
  for (const QString &line : out.split('\n')) {
    if (line.startsWith(QLatin1String("stop "))) {
      stops.emplace_back();
      frame = -1;
      continue;
    }
    if (stops.empty())
      continue;
    if (line.startsWith(QLatin1String("frame "))) {
      frame = line.mid(6).toInt();
      continue;
    }
    const auto w = where.match(line);
    if (w.hasMatch() && frame < 0) {
      OurFrame f;
      f.function = w.captured(2);
      f.line = w.captured(3).toInt();
      stops.back().push_back(f);
      continue;
    }
    const auto l = local.match(line);
    if (l.hasMatch() && frame >= 0 && frame < int(stops.back().size()))
      stops.back()[size_t(frame)].locals[l.captured(1)] = l.captured(2).toUInt(nullptr, 16);
  }
  return stops;
}
} // namespace

class ZephLoadClassicCores : public ::testing::TestWithParam<const char *>
{
};
INSTANTIATE_TEST_SUITE_P(Cores, ZephLoadClassicCores, ::testing::Values("arm7tdmi", "arm926ejs", "arm1136", "xscale"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// On the ARM7TDMI the breakpoints are the pattern its catch-all watchpoint
// unit stops on; on the ARM926EJ-S and the ARM1136J-S (the ARM11 scan-chain
// model; the project names the core) BKPT instructions; on the XScale
// (PXA255 model, the core and its debug interface named by the project)
// its instruction breakpoint registers and BKPT, through our handler in the
// mini instruction cache.
TEST_P(ZephLoadClassicCores, CallStackAndLocalsEqualGdbOnQemu)
{
  const QString core = QString::fromLatin1(GetParam());
  if (!armref::toolsPresent())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  static const armref::Machine board = {"arm7", 1, 1, "ARM7TDMI", "versatilepb", "", "", "", "", "cpsr"};
  const armref::Variant variant{&board, "-O0", true};
  QJsonObject config;
  config["breakpoints"] = QJsonArray{"thumb_mix", "stop_here"};
  config["registers"] = QJsonArray::fromStringList(armref::registerNames(variant));
  config["expressions"] = QJsonArray();
  const QJsonObject result = armref::runReference(variant, ARM7_PROGRAM ".elf", config);
  const QJsonArray gdbStops = result["stops"].toArray();
  ASSERT_EQ(gdbStops.size(), 2) << QJsonDocument(result).toJson().toStdString();

  // Ours: held at main, then breakpoints on the two lines where gdb
  // stopped (a Thumb one and an ARM one: software breakpoints caught by a
  // watchpoint unit).
  auto top = [&](int s) { return gdbStops[s].toObject()["frames"].toArray()[0].toObject(); };
  const QString script = QStringLiteral(
      "Debug.wait(60000);\n"
      "var points = [Debug.breakline('%1', %2, false, 0, false), Debug.breakline('%3', %4, false, 0, false)];\n"
      "for (var s = 0; s < 2; ++s) {\n"
      "  Debug.go();\n"
      "  Debug.wait(60000);\n"
      "  Debug.echo('stop ' + s);\n"
      "  Debug.where();\n"
      "  for (var k = 0; k < 4; ++k) { Debug.echo('frame ' + k); Debug.locate(k); Debug.printlocals(); }\n"
      "  Debug.locate(0);\n"
      "  Debug.deletebreak(points[s]);\n"
      "}\n"
      "Debug.quit();\n")
                             .arg(top(0)["file"].toString())
                             .arg(top(0)["line"].toInt())
                             .arg(top(1)["file"].toString())
                             .arg(top(1)["line"].toInt());
  QStringList extra;
  if (core == QLatin1String("arm926ejs"))
    extra << QStringLiteral("-setprop") << QStringLiteral("arm_core_type=ARM926EJ-S");
  if (core == QLatin1String("arm1136"))
    extra << QStringLiteral("-setprop") << QStringLiteral("arm_core_type=ARM1136J-S");
  if (core == QLatin1String("xscale"))
    extra << QStringLiteral("-setprop") << QStringLiteral("arm_core_type=XScale") << QStringLiteral("-setprop")
          << QStringLiteral("arm_target_debug_interface_type=XScale");
  const QString out = runZephLoad(core, script, QStringLiteral(ARM7_PROGRAM ".elf"),
                                  extra + QStringList{QStringLiteral("-break"), QStringLiteral("main"),
                                   // Without a memory map every address counts as read-only:
                                   // software breakpoints there too, not just the two units.
                                   QStringLiteral("-setprop"), QStringLiteral("arm_target_read_only_software_breakpoints=Dynamic")});
  const auto ours = parseStops(out);
  ASSERT_EQ(ours.size(), 2u) << out.toStdString();
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE("stop " + std::to_string(s));
    const QJsonArray frames = gdbStops[s].toObject()["frames"].toArray();
    ASSERT_GE(frames.size(), 3) << out.toStdString();
    ASSERT_GE(ours[size_t(s)].size(), 3u) << out.toStdString();
    // The frames down to main, each with the same function, line and locals.
    int compared = 0;
    for (int k = 0; k < frames.size() && k < int(ours[size_t(s)].size()); ++k) {
      const QJsonObject f = frames[k].toObject();
      const OurFrame &o = ours[size_t(s)][size_t(k)];
      EXPECT_EQ(o.function.toStdString(), f["function"].toString().toStdString()) << "frame " << k;
      EXPECT_EQ(o.line, f["line"].toInt()) << "frame " << k << " " << o.function.toStdString();
      const QJsonObject locals = f["locals"].toObject();
      for (auto it = locals.begin(); it != locals.end(); ++it) {
        const QJsonObject value = it.value().toObject();
        if (!value.contains("int"))
          continue;
        ASSERT_TRUE(o.locals.count(it.key())) << "frame " << k << " lacks " << it.key().toStdString() << "\n"
                                              << out.toStdString();
        EXPECT_EQ(o.locals.at(it.key()), uint32_t(value["int"].toInteger()))
            << "frame " << k << " " << it.key().toStdString();
        ++compared;
      }
      if (f["function"].toString() == QLatin1String("main"))
        break;
    }
    EXPECT_GE(compared, 3) << "arguments and locals compared";
  }
  EXPECT_EQ(ours[0][0].function, QStringLiteral("thumb_mix")) << "the first stop is in Thumb code";
}

// "Stop CPU Using DBGRQ" reaches the ARM7 and ARM9 cores' stop: with it
// the core is stopped by a debug request, without it by a watchpoint unit
// on any fetch; the program reaches main either way.
TEST(ZephLoadLegacyCores, StopCPUUsingDBGRQStopsByDebugRequest)
{
  const QRegularExpression stops(QStringLiteral("fake: core stops by debug request=(\\d+) by breakpoint=(\\d+) "));
  for (const char *core : {"arm7tdmi", "arm926ejs"}) {
    for (const bool dbgrq : {true, false}) {
      SCOPED_TRACE(std::string(core) + (dbgrq ? " with DBGRQ" : " without"));
      QStringList extra{QStringLiteral("-break"), QStringLiteral("main")};
      if (QLatin1String(core) == QLatin1String("arm926ejs"))
        extra << QStringLiteral("-setprop") << QStringLiteral("arm_core_type=ARM926EJ-S");
      if (dbgrq)
        extra << QStringLiteral("-setprop") << QStringLiteral("Stop CPU Using DBGRQ=Yes");
      const QString out = runZephLoad(QString::fromLatin1(core), QStringLiteral("Debug.wait(20000);\nDebug.where();\nDebug.quit();\n"),
                                      QStringLiteral(ARM7_PROGRAM ".elf"), extra);
      const QRegularExpressionMatch m = stops.match(out);
      ASSERT_TRUE(m.hasMatch()) << out.toStdString();
      if (dbgrq)
        EXPECT_GE(m.captured(1).toInt(), 1) << out.toStdString();
      else
        EXPECT_EQ(m.captured(1).toInt(), 0) << out.toStdString();
      EXPECT_GE(m.captured(2).toInt(), 1) << "main's breakpoint";
      EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\\bmain\\b")))) << out.toStdString();
    }
  }
}

#ifdef PROGRAM_FOR_CORE_PREFIX
// "Do Not Use bkpt Instruction" on the ARM926EJ-S (which has BKPT): the
// software breakpoint at main is the ARM7's instruction pattern caught by
// a watchpoint unit, not a BKPT; without it the program's stops at three
// software breakpoints (more than the two units hold) are on BKPTs.
TEST(ZephLoadLegacyCores, DoNotUseBkptSetsPatternBreakpoints)
{
  const QRegularExpression stops(
      QStringLiteral("fake: core stops by debug request=(\\d+) by breakpoint=(\\d+) of them on bkpt=(\\d+)"));
  for (const bool noBKPT : {true, false}) {
    SCOPED_TRACE(noBKPT ? "without bkpt" : "with bkpt");
    QStringList extra{QStringLiteral("-break"), QStringLiteral("main"), QStringLiteral("-setprop"),
                      QStringLiteral("arm_core_type=ARM926EJ-S"), QStringLiteral("-setprop"),
                      QStringLiteral("arm_target_read_only_software_breakpoints=Dynamic")};
    if (noBKPT)
      extra << QStringLiteral("-setprop") << QStringLiteral("Do Not Use bkpt Instruction=Yes");
    // Held at main, then three software breakpoints: more than the two units.
    const QString out = runZephLoad(
        QStringLiteral("arm926ejs"),
        QStringLiteral("Debug.wait(20000);\n"
                       "var points = [Debug.breakexpr('thumb_sum', false, 0, false), Debug.breakexpr('stop_here', "
                       "false, 0, false), Debug.breakexpr('arm_caller', false, 0, false)];\n"
                       "for (var s = 0; s < 3; ++s) { Debug.go(); Debug.wait(20000); Debug.where(); }\n"
                       "Debug.quit();\n"),
        QStringLiteral(PROGRAM_FOR_CORE_PREFIX "arm926ej-s.elf"), extra);
    const QRegularExpressionMatch m = stops.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_GE(m.captured(2).toInt(), 1) << out.toStdString();
    if (noBKPT)
      EXPECT_EQ(m.captured(3).toInt(), 0) << out.toStdString();
    else
      EXPECT_GE(m.captured(3).toInt(), 1) << out.toStdString();
    for (const char *function : {"arm_caller", "thumb_sum", "stop_here"})
      EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(function)))) << out.toStdString();
  }
}
#endif

#ifdef PROGRAM_FOR_CORE_PREFIX
// A coprocessor the ARM926EJ-S's debug interface cannot reach (CP14, the
// comms channel) is written by a script's executeMCR from RAM at the
// "Coprocessor Instruction Execution Address": the core's program side of
// the channel holds the word, and the program still runs to main from
// where it was (the word at the address given back).  Without the address
// nothing is done.
TEST(ZephLoadLegacyCores, CoprocessorInstructionsRunFromTheExecutionAddress)
{
  const QRegularExpression seen(QStringLiteral("fake: core stops .* dcc=0x([0-9a-f]{8})"));
  for (const bool withAddress : {true, false}) {
    SCOPED_TRACE(withAddress ? "with an execution address" : "without one");
    QStringList extra{QStringLiteral("-break"), QStringLiteral("main"), QStringLiteral("-setprop"),
                      QStringLiteral("arm_core_type=ARM926EJ-S"), QStringLiteral("-setprop"),
                      // MCR p14, 0, r0, c1, c0, 0: the comms channel's write register.
                      QStringLiteral("Debug Begin Script=TargetInterface.executeMCR(0xEE010E10, 0x5A5A1234)")};
    if (withAddress)
      extra << QStringLiteral("-setprop") << QStringLiteral("Coprocessor Instruction Execution Address=0x30000");
    const QString out = runZephLoad(QStringLiteral("arm926ejs"),
                                    QStringLiteral("Debug.wait(20000);\nDebug.where();\nDebug.quit();\n"),
                                    QStringLiteral(PROGRAM_FOR_CORE_PREFIX "arm926ej-s.elf"), extra);
    const QRegularExpressionMatch m = seen.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_EQ(m.captured(1), withAddress ? QStringLiteral("5a5a1234") : QStringLiteral("00000000")) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\\bmain\\(\\)")))) << out.toStdString();
  }
}
#endif

#ifdef ARM_DEBUG_HANDLER
// "Use Debug Handler" with the handler's file and load address: the
// debug session loads the handler file at the address (the target's word
// there is the file's first word) and the program still runs to main.
// With "No" nothing is loaded.
TEST(ZephLoadLegacyCores, TheDebugHandlerIsLoadedAtItsAddress)
{
  QFile handler(QStringLiteral(ARM_DEBUG_HANDLER));
  ASSERT_TRUE(handler.open(QIODevice::ReadOnly));
  const QByteArray head = handler.read(4);
  ASSERT_EQ(head.size(), 4);
  const uint32_t first = uint32_t(uint8_t(head[0])) | uint32_t(uint8_t(head[1])) << 8 |
                         uint32_t(uint8_t(head[2])) << 16 | uint32_t(uint8_t(head[3])) << 24;
  for (const bool use : {true, false}) {
    SCOPED_TRACE(use ? "used" : "not used");
    const QStringList extra{QStringLiteral("-break"), QStringLiteral("main"), QStringLiteral("-setprop"),
                            QStringLiteral("Use Debug Handler=") + (use ? "Yes" : "No"), QStringLiteral("-setprop"),
                            QStringLiteral("Debug Handler File Path=" ARM_DEBUG_HANDLER), QStringLiteral("-setprop"),
                            QStringLiteral("Debug Handler Load Address=0x70000")};
    const QString out = runZephLoad(QStringLiteral("arm7tdmi"),
                                    QStringLiteral("Debug.wait(20000);\nDebug.where();\n"
                                                   "Debug.print('*(unsigned int *)0x70000', 'x');\nDebug.quit();\n"),
                                    QStringLiteral(ARM7_PROGRAM ".elf"), extra);
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\\bmain\\(\\)")))) << out.toStdString();
    const QString word = QStringLiteral("*(unsigned int *)0x70000=0x%1").arg(use ? first : 0u, 8, 16, QLatin1Char('0'));
    EXPECT_TRUE(out.contains(word)) << word.toStdString() << "\n" << out.toStdString();
  }
}
#endif

// A core that never enters debug state: the connection ends with the
// core's own message once the stop time-out has passed, never a hang.
TEST(ZephLoadLegacyCores, ACoreThatNeverStopsEndsWithItsMessage)
{
  struct Case
  {
    const char *core, *project, *message;
  } cases[] = {{"arm7tdmi-stuck", "ARM7TDMI", "error: Cannot stop target"},
               {"arm926ejs-stuck", "ARM926EJ-S", "error: Cannot stop target"},
               {"arm1136-stuck", "ARM1136J-S", "error: Cannot stop processor"},
               {"cortex-a9-stuck", "Cortex-A9", "error: Cannot stop processor"},
               // The XScale's way into debug state is the handler download.
               {"xscale-stuck", "XScale", "error: Debug monitor not responding"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.core);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(FAKE_PROBES),
            {QStringLiteral("wiggler:0:") + c.core, QStringLiteral("-target"), QStringLiteral("wiggler20"),
             QStringLiteral("-setprop"), QStringLiteral("Parallel Port=/dev/parport-model"), QStringLiteral("-setprop"),
             QStringLiteral("arm_core_type=") + c.project, QStringLiteral("-setprop"),
             QStringLiteral("arm_target_processor_stop_timeout=300"), QStringLiteral("-setprop"),
             QStringLiteral("arm_target_debug_interface_type=") +
                 (QString::fromLatin1(c.project) == QLatin1String("XScale") ? "XScale" : "Default"),
             QStringLiteral(ARM7_PROGRAM ".elf")});
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(120000);
    if (!finished)
      p.kill();
    p.waitForFinished(30000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    EXPECT_TRUE(finished) << out.toStdString();
    EXPECT_NE(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String(c.message))) << out.toStdString();
  }
}

TEST(ZephLoadLegacyCores, CortexA9RegistersAtABreakpointEqualQemus)
{
  if (!armref::toolsPresent())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  const auto symbols = readSymbols(QStringLiteral(CORTEXA9_PROGRAM ".sym"));
  const uint32_t stop = symbols.at("stop_here");
  static const armref::Machine board = {"a9", 9, 25, "Cortex-A9", "vexpress-a9", "", "", "", "", "cpsr"};
  const armref::Variant variant{&board, "-O0", true};
  QJsonObject config;
  config["breakpoints"] = QJsonArray{"*0x" + QString::number(stop, 16)};
  const QStringList names = armref::registerNames(variant);
  config["registers"] = QJsonArray::fromStringList(names);
  config["expressions"] = QJsonArray();
  const QJsonObject result = armref::runReference(variant, CORTEXA9_PROGRAM ".elf", config);
  const QJsonArray stops = result["stops"].toArray();
  ASSERT_EQ(stops.size(), 1) << QJsonDocument(result).toJson().toStdString();
  const QJsonObject reference = stops[0].toObject()["registers"].toObject();

  QString script = QStringLiteral("Debug.echo('hit ' + Debug.wait(60000));\n");
  for (const QString &name : names)
    script += QStringLiteral("Debug.echo('reg %1=' + Debug.evaluate('$%1'));\n").arg(name);
  script += QStringLiteral("Debug.quit();\n");
  // The ELF names no core: the project setting a user gives for it.
  const QString out = runZephLoad(QStringLiteral("cortex-a9"), script, QStringLiteral(CORTEXA9_PROGRAM ".elf"),
                                  {QStringLiteral("-setprop"), QStringLiteral("arm_core_type=Cortex-A9"),
                                   QStringLiteral("-break"), QStringLiteral("stop_here"), QStringLiteral("-verbose")});
  EXPECT_TRUE(out.contains(QLatin1String("Cortex-A9 r2p0"))) << out.toStdString();
  for (const QString &name : names) {
    const QRegularExpression line(QStringLiteral("^reg %1=(\\d+)$").arg(name), QRegularExpression::MultilineOption);
    const auto m = line.match(out);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString() << "\n" << out.toStdString();
    EXPECT_EQ(m.captured(1).toUInt(), uint32_t(reference[name].toInteger())) << name.toStdString();
  }
  EXPECT_TRUE(out.contains(QStringLiteral("reg pc=%1\n").arg(stop))) << out.toStdString();
}
#endif
