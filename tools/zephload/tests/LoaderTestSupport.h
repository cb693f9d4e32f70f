#pragma once

// What the Loader tests share: the test program of tests/debug built with
// arm-none-eabi-gcc during the run (and converted with objcopy), and host
// helper functions that answer the ARM questions of a Cortex-M3 project.

#include "../../../engine/targets/tests/TargetTestSupport.h"

#include "ARMArchitecture.h"
#include "ARMTargetInterfaceHelperFunctions.h"

#include <QFile>

#include <functional>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace loadertest {

inline QString debugSource(const char *name)
{
  return QStringLiteral(MORVALEN_TEST_DATA "/debug/") + QLatin1String(name);
}

inline QTemporaryDir &buildDirectory()
{
  static QTemporaryDir dir;
  return dir;
}

inline bool runTool(const QString &tool, const QStringList &args, const QString &directory = QString())
{
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) {
    ADD_FAILURE() << tool.toStdString() << " is not installed";
    return false;
  }
  QProcess p;
  if (!directory.isEmpty())
    p.setWorkingDirectory(directory);
  p.start(program, args);
  const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  EXPECT_TRUE(ok) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
  return ok;
}

// The Cortex-M3 test program at -O0 with debug information, built once per
// test process from the sources' own directory (so the line table names
// them as program.c and startup.c); empty on failure.
inline QString programElf()
{
  static QString built;
  static bool tried = false;
  if (tried)
    return built;
  tried = true;
  const QString out = buildDirectory().path() + QStringLiteral("/program.elf");
  if (runTool(QStringLiteral("arm-none-eabi-gcc"),
              {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), QStringLiteral("-O0"),
               QStringLiteral("-g"), QStringLiteral("-ffreestanding"), QStringLiteral("-nostdlib"),
               QStringLiteral("-T"), QStringLiteral("program.ld"), QStringLiteral("-o"), out,
               QStringLiteral("startup.c"), QStringLiteral("program.c")},
              QStringLiteral(MORVALEN_TEST_DATA "/debug")))
    built = out;
  return built;
}

// An objcopy conversion of the program: the format, optional sections
// only, and an address change; empty on failure.
inline QString converted(const QString &name, const QStringList &options)
{
  const QString elf = programElf();
  if (elf.isEmpty())
    return QString();
  const QString out = buildDirectory().path() + QLatin1Char('/') + name;
  if (QFile::exists(out))
    return out;
  return runTool(QStringLiteral("arm-none-eabi-objcopy"), QStringList(options) << elf << out) ? out : QString();
}

// A symbol's value in the program, as arm-none-eabi-nm reads it; 0 when
// it has none.
inline uint32_t symbolValue(const char *name)
{
  const QString elf = programElf();
  const QString nm = QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-nm"));
  if (elf.isEmpty() || nm.isEmpty())
    return 0;
  QProcess p;
  p.start(nm, {elf});
  p.waitForFinished(60000);
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.section(QLatin1Char(' '), 2) == QLatin1String(name))
      return line.section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 16);
  ADD_FAILURE() << "no symbol " << name;
  return 0;
}

// The source line carrying the marker comment.
inline int markerLine(const char *marker)
{
  QFile file(debugSource("program.c"));
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(QStringLiteral("/* ") + QLatin1String(marker) + QStringLiteral(" */")))
      return i + 1;
  ADD_FAILURE() << "no marker " << marker;
  return -1;
}

// Project helpers of a Cortex-M3 project, with the simulator's memory
// plug-in of the build tree.
class CortexM3Helper : public ttest::RecordingHelper, public ARMTargetInterfaceHelperFunctions
{
public:
  CortexM3Helper()
  {
    properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
        QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
    properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x10000");
    properties[QStringLiteral("arm_architecture")] = QStringLiteral("v7M");
  }
  // What the target asks while it runs; a test may act there as a user at
  // the console does.
  std::function<void()> idle;
  void processEvents() override
  {
    if (idle)
      idle();
  }
  bool isBigEndian() override { return false; }
  int architecture() override { return v7M; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
  QString coreTypeName(int type) override { return type == 16 ? QStringLiteral("Cortex-M3") : QString(); }
  QString projectName() override { return QStringLiteral("program"); }
};

} // namespace loadertest
