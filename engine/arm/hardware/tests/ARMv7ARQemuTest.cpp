// A Cortex-A9 program stopped at a breakpoint shows the same registers
// through the Cortex-A/R debug interface on the debug block model as
// through qemu's gdb stub (qemu-system-arm -M vexpress-a9, gdb-multiarch).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <map>

#include "ARMBaseSimulator.h"
#include "ARMReferenceRig.h"
#include "ARMv7ARDebugInterface.h"
#include "CortexAV7DebugModel.h"

#ifdef CORTEXA9_PROGRAM
// Runs one program image twice, under qemu with gdb and in the debug block model, and compares the
// registers at the same breakpoint. The symbol file supplies the load address and the place to
// stop. The reference run comes first and returns its registers as JSON; the model then gets the
// raw image, a start state and a hardware breakpoint. The test is built only if CORTEXA9_PROGRAM
// is defined, and is skipped without the tools.
TEST(ARMv7ARQemu, RegistersAtABreakpointEqualQemus)
{
  if (!armref::toolsPresent())
    GTEST_SKIP() << "qemu-system-arm or gdb-multiarch not found";
  std::map<QString, uint32_t> symbols;
  {
    QFile f(CORTEXA9_PROGRAM ".sym");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QStringList parts = in.readLine().split(' ', Qt::SkipEmptyParts);
      // Only lines of three fields, address, type and name, are kept; at() below throws if either
      // symbol is missing.
      if (parts.size() == 3)
        symbols[parts[2]] = parts[0].toUInt(nullptr, 16);
    }
  }
  const uint32_t start = symbols.at("_start"), stop = symbols.at("stop_here");

  // qemu's answer.
  static const armref::Machine board = {"a9", 9, 25, "Cortex-A9", "vexpress-a9", "", "", "", "", "cpsr"};
  // The variant keeps a pointer to board, which must therefore outlive it.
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

  // Ours: the same image in the model, a breakpoint pair on the same place.
  QFile image(CORTEXA9_PROGRAM ".bin");
  ASSERT_TRUE(image.open(QIODevice::ReadOnly));
  const QByteArray bytes = image.readAll();
  CortexAV7DebugModel model;
  // The raw image carries no addresses, so _start has to be its first byte.
  model.load(start, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ARMRegisters &core = model.machine().registerFile;
  // Supervisor mode with asynchronous aborts, IRQ and FIQ masked. The whole CPSR is compared with
  // qemu's at the end, so mask bits the program leaves alone must match from the start.
  core.values[16] = 0x1D3;
  core.setRegisterValue(15, start);
  ARMv7ARDebugInterface debug(&model, {});
  debug.identify(true);
  debug.stop();
  std::unique_ptr<ARMv7ARBreakpoint> bp(debug.setHardwareBreakpoint(stop, 4, 0, 0xFFFFFFFFu, 0, 0x24));
  bp->apply();
  // The core may have run before the halt, so the CPSR and PC are set again to take the program
  // from _start with the breakpoint in place.
  debug.coreRegisters().values[16] = 0x1D3;
  debug.coreRegisters().setRegisterValue(15, start);
  debug.go();
  ASSERT_TRUE(debug.waitForDebugState(10000));
  // Relies on names listing r0 to r15 first and in that order, since i indexes both sides.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(debug.coreRegisters().registerValue(i), uint32_t(reference[names[i]].toInteger()))
        << names[i].toStdString();
  EXPECT_EQ(debug.coreRegisters().values[16], uint32_t(reference["cpsr"].toInteger()));
  EXPECT_EQ(debug.coreRegisters().registerValue(15), stop);
  EXPECT_EQ(debug.coreRegisters().registerValue(6), 102334155u) << "fib(40)";
  EXPECT_EQ(debug.coreRegisters().registerValue(7), 5050u);
  // The stack the program pushed, through the core in Fast mode.
  uint32_t pushed[4] = {};
  ASSERT_TRUE(debug.readMemoryWords(debug.coreRegisters().registerValue(13), 4, pushed));
  // A push stores higher-numbered registers at higher addresses, so r6 and r7 are the upper two of
  // the four words at sp.
  EXPECT_EQ(pushed[2], 102334155u);
  EXPECT_EQ(pushed[3], 5050u);
}
#endif
