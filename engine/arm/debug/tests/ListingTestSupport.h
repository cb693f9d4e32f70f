// What the evaluator, listing and trace tests share: programs of
// tests/programs/listing built with arm-none-eabi-gcc during the run, and a
// debugger session over the simulator target with one of them loaded.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "ARMArchitecture.h"
#include "ARMElfDwarfFiles.h"
#include "ARMElfSymbol.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "ElfDwarfFile.h"
#include "SarnelARMDebugger.h"
#include "TargetTestSupport.h"

namespace listing
{
struct Variant
{
  const char *name;
  int architecture;
  int coreType;
  const char *coreName;
  bool fpu;
  const char *flags;
};

// Cortex-M3 (Thumb-2), Cortex-M4F with hard-float calls, and ARM926 with
// Thumb functions among ARM ones.
inline const Variant m3O0 = {"m3-O0", v7M, 16, "Cortex-M3", false, "-mcpu=cortex-m3 -mthumb -O0"};
inline const Variant m3O2 = {"m3-O2", v7M, 16, "Cortex-M3", false, "-mcpu=cortex-m3 -mthumb -O2"};
inline const Variant m4fO0 = {"m4f-O0", v7EM, 17, "Cortex-M4", true,
                              "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -O0"};
inline const Variant m4fO2 = {"m4f-O2", v7EM, 17, "Cortex-M4", true,
                              "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -O2"};
inline const Variant arm9O0 = {"arm9-O0", v5TE, 8, "ARM926EJ-S", false,
                               "-mcpu=arm926ej-s -marm -mthumb-interwork -DTHUMB_MIX -O0"};
inline const Variant arm9O2 = {"arm9-O2", v5TE, 8, "ARM926EJ-S", false,
                               "-mcpu=arm926ej-s -marm -mthumb-interwork -DTHUMB_MIX -O2"};

inline void PrintTo(const Variant &v, std::ostream *out)
{
  *out << v.name;
}

inline bool toolchainPresent()
{
  return *ARMDEBUG_ARM_GCC != 0;
}

// A tool of the ARM toolchain beside gcc ("objdump", ...).
inline QString toolchainTool(const char *name)
{
  QString gcc = QStringLiteral(ARMDEBUG_ARM_GCC);
  return gcc.left(gcc.size() - 3) + QLatin1String(name);
}

inline QString sourcePath(const char *name)
{
  return QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/listing/") + QLatin1String(name);
}

inline QTemporaryDir &buildDirectory()
{
  static QTemporaryDir dir;
  return dir;
}

inline bool isMProfileVariant(const Variant &v)
{
  return isMProfileArchitecture(v.architecture);
}

// Builds a program of the listing folder as the variant, once per test
// process; empty (with a failure) when gcc fails.  Extra flags are part of
// the name under which it is kept.
inline QString buildProgram(const Variant &v, const char *source, const QStringList &extra = QStringList())
{
  static std::map<std::string, QString> built;
  const std::string key = std::string(v.name) + "-" + source + "-" + extra.join(QLatin1Char('_')).toStdString();
  auto it = built.find(key);
  if (it != built.end())
    return it->second;
  QString safe = QString::fromStdString(key);
  for (QChar &c : safe)
    if (!c.isLetterOrNumber())
      c = QLatin1Char('_');
  const QString out = buildDirectory().path() + QLatin1Char('/') + safe + QStringLiteral(".elf");
  QStringList args = QString::fromLatin1(v.flags).split(QLatin1Char(' '));
  args << extra << QStringLiteral("-g") << QStringLiteral("-ffreestanding") << QStringLiteral("-nostdlib")
       << QStringLiteral("-T") << QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/debugged.ld") << QStringLiteral("-o")
       << out;
  if (isMProfileVariant(v))
    args << sourcePath("startup.c");
  else
    args << QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/startup_arm.S");
  args << sourcePath(source) << QStringLiteral("-lgcc");
  QProcess gcc;
  gcc.start(QStringLiteral(ARMDEBUG_ARM_GCC), args);
  const bool ok = gcc.waitForFinished(120000) && gcc.exitCode() == 0;
  EXPECT_TRUE(ok) << gcc.readAllStandardError().toStdString();
  built[key] = ok ? out : QString();
  return built[key];
}

// The line of a listing source that carries the comment "/* marker */".
inline int markerLine(const char *source, const char *marker)
{
  QFile file(sourcePath(source));
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(QStringLiteral("/* ") + QLatin1String(marker) + QStringLiteral(" */")))
      return i + 1;
  ADD_FAILURE() << "no marker " << marker << " in " << source;
  return -1;
}

// Runs a program to its end; false (with a failure) when it fails.  Its
// output goes to `out` when given.
inline bool runTool(const QString &program, const QStringList &args, QString *out = nullptr, int timeoutMs = 120000)
{
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return false;
  }
  if (out)
    *out = QString::fromUtf8(p.readAllStandardOutput());
  return true;
}

// gdb-multiarch's answers to commands at breakpoints of a program run under
// qemu-system-arm (which gdb starts over a pipe): for each stop in the order
// reached, the output of each command.  Empty when the tools are missing.
inline bool gdbReferencePresent()
{
  return !QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("qemu-system-arm")).isEmpty();
}

inline std::vector<std::map<QString, QString>> gdbStops(const QString &elf, const QString &machine,
                                                        const QStringList &breakpoints, const QStringList &commands)
{
  QStringList args = {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"),
                      QStringLiteral("set pagination off"), QStringLiteral("-ex"), QStringLiteral("file ") + elf,
                      QStringLiteral("-ex"),
                      QStringLiteral("target remote | qemu-system-arm -M %1 -nographic -monitor none -serial none "
                                     "-S -gdb stdio -kernel %2")
                          .arg(machine, elf)};
  for (const QString &b : breakpoints)
    args << QStringLiteral("-ex") << QStringLiteral("break ") + b;
  for (int i = 0; i < breakpoints.size(); ++i) {
    args << QStringLiteral("-ex") << QStringLiteral("continue");
    for (const QString &c : commands)
      args << QStringLiteral("-ex") << QStringLiteral("echo @@@") + c + QStringLiteral("\\n") << QStringLiteral("-ex")
           << c;
    args << QStringLiteral("-ex") << QStringLiteral("echo @@@end\\n");
  }
  args << QStringLiteral("-ex") << QStringLiteral("kill");
  // gdb's status is not the answer: the kill races with qemu's own exit
  // ("Remote communication error") and the commands of one stop fail at
  // another ("No symbol").  Every stop that ended is in the output.
  QProcess gdb;
  gdb.start(QStringLiteral("gdb-multiarch"), args);
  if (!gdb.waitForFinished(120000) || gdb.exitStatus() != QProcess::NormalExit) {
    gdb.kill();
    gdb.waitForFinished();
    ADD_FAILURE() << "gdb-multiarch did not finish: " << gdb.readAllStandardError().toStdString();
    return {};
  }
  const QString out = QString::fromUtf8(gdb.readAllStandardOutput());
  std::vector<std::map<QString, QString>> stops;
  std::map<QString, QString> stop;
  QString current;
  for (const QString &line : out.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("@@@"))) {
      current = line.mid(3);
      if (current == QLatin1String("end")) {
        stops.push_back(stop);
        stop.clear();
        current.clear();
      }
    } else if (!current.isEmpty()) {
      stop[current] += line + QLatin1Char('\n');
    }
  }
  return stops;
}

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  explicit CoreHelpers(const Variant &v) : v(v) {}
  bool isBigEndian() override { return false; }
  int architecture() override { return v.architecture; }
  int coreType() override { return v.coreType; }
  bool hasFPU() override { return v.fpu; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return isARMStateArchitecture(v.architecture) ? 1 : 2; }
  QString coreTypeName(int coreType) override
  {
    return coreType == v.coreType ? QString::fromLatin1(v.coreName) : QString();
  }
  Variant v;
};

// Stops a run that would never end after many event rounds.
class SessionHelper : public ttest::RecordingHelper
{
public:
  ARMSimulatorTargetInterface *simulator = nullptr;
  int rounds = 0;
  void processEvents() override
  {
    if (++rounds > 200000 && simulator)
      simulator->stop();
  }
  QString projectName() override { return QStringLiteral("listing"); }
};

// The simulator with the program downloaded and a debugger that knows it.
// A test may make its own kind of simulator target.
struct Session
{
  using TargetMaker = std::function<std::unique_ptr<ARMSimulatorTargetInterface>(SessionHelper &, CoreHelpers &)>;

  Session(const Variant &v, const char *source, const QStringList &extra = QStringList(),
          const TargetMaker &make = TargetMaker(), const std::map<QString, QString> &properties = {})
    : arm(v), source(source)
  {
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
        QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x10000");
    for (const auto &p : properties)
      helper.properties[p.first] = p.second;
    target = make ? make(helper, arm) : std::make_unique<ARMSimulatorTargetInterface>(&helper, &arm);
    helper.simulator = target.get();
    target->connect(QString(), false);
    target->prepareConnection();
    target->reset(true, false);
    path = buildProgram(v, source, extra);
    if (path.isEmpty())
      return;
    debugger = std::make_unique<SarnelARMDebugger>(&files, target.get(), nullptr, v.architecture, v.coreType, false);
    debugger->loadSymbols(path, true);
    if (ElfDwarfFile *file = debugger->findLoadFile(QString()))
      target->download(file, "listing.elf", false, false);
    target->reset(true, false);
  }
  ~Session()
  {
    debugger.reset();
    if (target)
      target->disconnect();
  }

  uint32_t symbol(const char *name)
  {
    ARMElfSymbol *s = debugger->findSymbol(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value() : 0;
  }
  bool waitForStop()
  {
    for (int i = 0; i < 100; ++i)
      if (debugger->poll())
        return true;
    return false;
  }
  // Starts the program from reset and runs to the marked line.
  bool runTo(const char *marker)
  {
    debugger->setLineBreakpoint(QString(), sourcePath(source), markerLine(source, marker), 0, false, 0,
                                QStringLiteral("Stop"), QString());
    debugger->start(QString(), false);
    return waitForStop();
  }

  SessionHelper helper;
  CoreHelpers arm;
  const char *source;
  std::unique_ptr<ARMSimulatorTargetInterface> target;
  ARMElfDwarfFiles files;
  std::unique_ptr<SarnelARMDebugger> debugger;
  QString path;
};
}
