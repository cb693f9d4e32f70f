// An ARM-state program with Thumb functions, downloaded through the ARM7
// debug interface into the EmbeddedICE model and stopped at a breakpoint,
// shows what gdb-multiarch shows on qemu-system-arm (versatilepb) at the
// same place: the registers, the arguments and locals in memory, and the
// return addresses of the call stack saved where gdb says they are.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <map>

#include "ARMBaseSimulator.h"
#include "ARMReferenceRig.h"
#include "EmbeddedICEModel.h"
#include "TarvikARMDIDebugInterface.h"

#ifdef ARM7_PROGRAM
TEST(ARM7Qemu, AStopAtABreakpointEqualsGdbOnQemu)
{
  if (!armref::toolsPresent())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  std::map<QString, uint32_t> symbols;
  {
    QFile f(ARM7_PROGRAM ".sym");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QStringList parts = in.readLine().split(' ', Qt::SkipEmptyParts);
      if (parts.size() == 3)
        symbols[parts[2]] = parts[0].toUInt(nullptr, 16);
    }
  }
  static const armref::Machine board = {"arm7", 1, 1, "ARM7TDMI", "versatilepb", "", "", "", "", "cpsr"};
  const armref::Variant variant{&board, "-O0", true};
  QJsonObject config;
  config["breakpoints"] = QJsonArray{"stop_here"};
  const QStringList names = armref::registerNames(variant);
  config["registers"] = QJsonArray::fromStringList(names);
  config["expressions"] = QJsonArray{"&value", "&other", "value", "other"};
  const QJsonObject result = armref::runReference(variant, ARM7_PROGRAM ".elf", config);
  const QJsonArray stops = result["stops"].toArray();
  ASSERT_EQ(stops.size(), 1) << QJsonDocument(result).toJson().toStdString();
  const QJsonObject stopRecord = stops[0].toObject();
  const QJsonObject reference = stopRecord["registers"].toObject();
  const QJsonArray frames = stopRecord["frames"].toArray();
  ASSERT_GE(frames.size(), 3) << stopRecord["bt"].toString().toStdString();
  EXPECT_EQ(frames[1].toObject()["function"].toString(), "arm_caller");
  const uint32_t stopPC = uint32_t(reference["pc"].toInteger());

  // Ours: stopped at 0 after reset, the image downloaded through the
  // interface, a breakpoint on a watchpoint unit where gdb stopped.
  QFile image(ARM7_PROGRAM ".bin");
  ASSERT_TRUE(image.open(QIODevice::ReadOnly));
  QByteArray bytes = image.readAll();
  while (bytes.size() % 4)
    bytes.append('\0');
  EmbeddedICEModel model;
  ARMDState state;
  ARMD_initPinOperations(&state, &model);
  ARMDConfig cfg;
  state.operations.ARMD_open(&state, "wire", &cfg, nullptr);
  TarvikARMDIDebugInterface debug(&state, {});
  debug.connect(true, false);
  debug.resetAndStopAtZero(1);
  const uint32_t start = symbols.at("_start");
  ASSERT_TRUE(debug.writeWords(start, uint32_t(bytes.size() / 4), reinterpret_cast<const uint32_t *>(bytes.constData())));
  std::vector<uint32_t> back(size_t(bytes.size() / 4));
  ASSERT_TRUE(debug.readWords(start, uint32_t(back.size()), back.data()));
  EXPECT_EQ(0, memcmp(back.data(), bytes.constData(), size_t(bytes.size()))) << "download verified";
  debug.coreRegisters().values[16] = 0xD3;
  debug.coreRegisters().setRegisterValue(15, start);
  std::unique_ptr<ARMDIHardwareBreakpoint> bp(debug.setHardwareBreakpoint(stopPC, 4, 0, 0xFFFFFFFFu, 0, 0x24));
  bp->apply();
  debug.go();
  ASSERT_TRUE(debug.waitForDebugState(10000));
  ARMRegisters &r = debug.coreRegisters();
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(r.registerValue(i), uint32_t(reference[names[i]].toInteger())) << names[i].toStdString();
  EXPECT_EQ(r.values[16], uint32_t(reference["cpsr"].toInteger()));

  // The arguments where gdb has them, read through the interface.
  const QJsonObject expressions = stopRecord["expressions"].toObject();
  for (const char *arg : {"value", "other"}) {
    const uint32_t at = uint32_t(expressions[QString("&") + arg].toObject()["int"].toInteger());
    uint32_t word = 0;
    ASSERT_TRUE(debug.readWords(at, 1, &word));
    EXPECT_EQ(word, uint32_t(expressions[arg].toObject()["int"].toInteger())) << arg;
  }
  // The caller's locals, which it also stored in `results`.
  const QJsonObject callerLocals = frames[1].toObject()["locals"].toObject();
  uint32_t stored[2] = {};
  ASSERT_TRUE(debug.readWords(symbols.at("results"), 2, stored));
  EXPECT_EQ(stored[0], uint32_t(callerLocals["local_sum"].toObject()["int"].toInteger()));
  EXPECT_EQ(stored[1], uint32_t(callerLocals["local_twice"].toObject()["int"].toInteger()));
  // Each caller's return address is in memory where gdb found the saved lr.
  const QRegularExpression savedLR(QStringLiteral("lr at (0x[0-9a-f]+)"));
  int checked = 0;
  for (int k = 0; k + 1 < frames.size() && k < 2; ++k) {
    const auto m = savedLR.match(frames[k].toObject()["info"].toString());
    if (!m.hasMatch())
      continue;
    ++checked;
    uint32_t saved = 0;
    ASSERT_TRUE(debug.readWords(m.captured(1).toUInt(nullptr, 16), 1, &saved));
    EXPECT_EQ(saved & ~1u, uint32_t(frames[k + 1].toObject()["pc"].toInteger()) & ~1u) << "frame " << k + 1;
  }
  EXPECT_GE(checked, 1) << "gdb names a saved lr";
}
#endif
