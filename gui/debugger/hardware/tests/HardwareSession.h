/*
 * Gives the hardware window tests a stopped program to look at and an independent answer to
 * compare with. A test builds a Session, which wires helper, simulator target and debugger
 * together and downloads the program, then calls runTo() with a marker comment from the program's
 * source. It points a Host at that debugger and hands the Host to the window under test. gdbAt()
 * turns the same marker into a breakpoint in a separate gdb run, and gdbAnswer() cuts its output
 * apart by command. The application, the work folder and the converted memory map are shared by
 * all tests of the process.
 */
#pragma once
// The test program on the simulator target under the ARM debugger, stopped
// at its marked line, with the SysTick SVD converted by regconv as the
// memory map; a host for the windows; and gdb-multiarch on qemu-system-arm
// stopped at the same line as the reference.

#include "ARMArchitecture.h"
#include "ARMElfDwarfFiles.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "DebugWindowHost.h"
#include "ElfDwarfFile.h"
#include "LoopbackPort.h"
#include "SarnelARMDebugger.h"
#include "TargetTestSupport.h"
#include "XMLDocument.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

namespace hwtest
{
// The test support of the GUI libraries cannot be included beside the
// target tests' (both print QStrings): its application and picture folder.
inline QApplication *application()
{
  // QApplication keeps a reference to argc and the argv pointer, so these have to live as long as
  // the application, which is never deleted.
  static int argc = 1;
  static char name[] = "hardware_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
      return existing;
    // A platform chosen in the environment wins; otherwise the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

inline QString screens()
{
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens");
  QDir().mkpath(dir);
  return dir;
}

inline QString tool(const QString &name) { return QStandardPaths::findExecutable(name); }

inline QTemporaryDir &workDirectory()
{
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/morvalen-hardware-XXXXXX"));
  return dir;
}

inline int markerLine(const char *marker)
{
  QFile file(QStringLiteral(HARDWARE_PROGRAM_SOURCE));
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(QStringLiteral("/* ") + QLatin1String(marker) + QStringLiteral(" */")))
      return i + 1;
  return -1;
}

inline bool programPresent() { return QFile::exists(QStringLiteral(HARDWARE_PROGRAM)); }

// The SVD file converted by the installed regconv, once per test process.
inline QString memoryMapFile()
{
  // Only a successful conversion is remembered. After a failure the path stays empty, so the next
  // call runs regconv again and records another test failure.
  static QString path;
  if (!path.isEmpty())
    return path;
  const QString out = workDirectory().path() + QStringLiteral("/uart.xml");
  QProcess regconv;
  regconv.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/regconv"), {QStringLiteral(HARDWARE_SVD), out});
  const bool ok = regconv.waitForFinished(60000) && regconv.exitCode() == 0;
  EXPECT_TRUE(ok) << regconv.readAllStandardError().toStdString();
  if (ok)
    path = out;
  return path;
}

// Describes the simulated core. The architecture and core type must agree with the v7M and 16 that
// Session passes to MappedDebugger.
class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return v7M; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
  QString coreTypeName(int type) override { return type == 16 ? QStringLiteral("Cortex-M3") : QString(); }
};

class SessionHelper : public ttest::RecordingHelper
{
public:
  ARMSimulatorTargetInterface *simulator = nullptr;
  int rounds = 0;
  void processEvents() override
  {
    // The count runs over the whole session and is not reset between runs. Past 200000 rounds each
    // call stops the simulator, so a program that misses its breakpoint cannot hang the test.
    if (++rounds > 200000 && simulator)
      simulator->stop();
  }
  QString projectName() override { return QStringLiteral("hardware"); }
  // The board's memory as the project's memory map describes it.
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.clear();
    // Both ends are inclusive and match the simulator's memory parameter in Session: RAM at
    // 0x20000000 with 0x10000 bytes ends at 0x2000FFFF. Change the two together, or the address
    // check and the readable memory drift apart.
    ranges.addRange(0x00000000u, 0x000FFFFFu, true);
    ranges.addRange(0x20000000u, 0x2000FFFFu, true);
    ranges.addRange(0x40004000u, 0x40004FFFu, true);
  }
};

// The debugger with the register description and the memory map as the
// main window hands them over.
class MappedDebugger : public SarnelARMDebugger
{
public:
  using SarnelARMDebugger::SarnelARMDebugger;
  // The reset has to happen here, while the overrides and the map below still exist; a virtual
  // call from the base destructor would no longer reach them.
  ~MappedDebugger() override { reset(); }
  XMLDocument *hostRegisterDescription() override
  {
    // The caller owns the document until it gives it back through
    // hostReleaseRegisterDescription(), which deletes it.
    auto *document = new XMLDocument;
    EXPECT_TRUE(document->load(CPU_REGISTERS_XML));
    return document;
  }
  void hostReleaseRegisterDescription(XMLDocument *document) override { delete document; }
  XMLElement *hostMemoryMap() override
  {
    const QString path = mapPath.isEmpty() ? memoryMapFile() : mapPath;
    if (path.isEmpty())
      return nullptr;
    // The returned root points into this document, so it is valid until hostReleaseMemoryMap() or
    // the next call here. A null result means that there is no usable map.
    map = std::make_unique<XMLDocument>();
    if (!map->load(QFile::encodeName(path).constData()))
      return nullptr;
    return dynamic_cast<XMLElement *>(map->root);
  }
  void hostReleaseMemoryMap(XMLElement *) override { map.reset(); }
  std::unique_ptr<XMLDocument> map;
  QString mapPath;  // another memory map than the UART's
};

struct Session
{
  Session()
  {
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
        QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x10000;RAM;0x40004000;0x1000");
    helper.properties[QStringLiteral("arm_architecture")] = QStringLiteral("v7M");
    helper.properties[QStringLiteral("arm_fpu_type")] = QStringLiteral("None");
    target = std::make_unique<ARMSimulatorTargetInterface>(&helper, &arm);
    helper.simulator = target.get();
    target->connect(QString(), false);
    target->prepareConnection();
    target->reset(true, false);
    // The debugger reads the symbols first because the download takes its file from
    // findLoadFile(). The second reset makes the core fetch its stack pointer and start address
    // from the vector table just written.
    debugger = std::make_unique<MappedDebugger>(&files, target.get(), nullptr, v7M, 16, false);
    debugger->loadSymbols(QStringLiteral(HARDWARE_PROGRAM), true);
    if (ElfDwarfFile *file = debugger->findLoadFile(QString()))
      target->download(file, "hardware_program.elf", false, false);
    target->reset(true, false);
  }
  ~Session()
  {
    // The debugger holds a plain pointer to the target, so it goes before the target is
    // disconnected.
    debugger.reset();
    if (target)
      target->disconnect();
  }
  // Runs to the marked line; true once stopped there.
  bool runTo(const char *marker)
  {
    const int line = markerLine(marker);
    if (!debugger->setLineBreakpoint(QString(), QStringLiteral(HARDWARE_PROGRAM_SOURCE), line, 0, false, 0,
                                     QStringLiteral("Stop"), QString()))
      return false;
    debugger->start(QString(), false);
    // Polls at most 100 times. A stop alone is not enough: register 15, the program counter, must
    // equal the address of the marked line, so a stop anywhere else returns false.
    for (int i = 0; i < 100; ++i)
      if (debugger->poll())
        return target->registers()->readRegister(15) ==
               debugger->addressOfLine(QString(), QStringLiteral(HARDWARE_PROGRAM_SOURCE), line);
    return false;
  }

  // The order matters: members are destroyed in reverse, and the target points to helper and arm,
  // the debugger to files and target.
  SessionHelper helper;
  CoreHelpers arm;
  std::unique_ptr<ARMSimulatorTargetInterface> target;
  ARMElfDwarfFiles files;
  std::unique_ptr<MappedDebugger> debugger;
};

// Tests set the public fields to pose as another main window state; clearing connected does not
// touch the real target.
class Host : public DebugWindowHost
{
public:
  SymbolicDebuggerInterface *debugger = nullptr;
  bool connected = true;
  int currentState = Stopped;
  QStringList editorLines;
  bool isTargetConnected() const override { return connected; }
  int state() const override { return currentState; }
  SymbolicDebuggerInterface *currentDebugger() const override { return debugger; }
  void openTextInNewEditor(const QString &, const QStringList &lines) override { editorLines = lines; }
};

using testsupport::freePort;

inline bool referencePresent()
{
  return programPresent() && !tool(QStringLiteral("qemu-system-arm")).isEmpty() &&
         !tool(QStringLiteral("gdb-multiarch")).isEmpty();
}

// gdb-multiarch's output of the commands at the marked line of the program
// running on qemu's Cortex-M3 board; empty when the run did not finish.
inline QString gdbAt(const char *marker, const QStringList &commands)
{
  // Another process can take the free port before qemu binds it, so each attempt picks a new one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const QString remote = QStringLiteral("127.0.0.1:") + QString::number(freePort());
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    // -S holds the processor at reset until gdb continues it, so the breakpoint is in place before
    // the program runs.
    board.start(tool(QStringLiteral("qemu-system-arm")),
                {"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", QStringLiteral(HARDWARE_PROGRAM),
                 "-nographic", "-monitor", "none", "-serial", "null"});
    if (!board.waitForStarted(10000))
      return QString();
    QStringList arguments{"-batch", "-nx", "-ex", "set pagination off", "-ex", "set confirm off"};
    // qemu listens a moment after it starts: the connection is retried.
    arguments << "-ex" << "python import time\nfor i in range(300):\n  try:\n    gdb.execute('target remote " + remote +
                              "')\n    break\n  except gdb.error:\n    time.sleep(0.1)\n";
    // The marker printed here ends gdb's start-up and breakpoint messages; each command then
    // prints one more after its answer.
    arguments << "-ex" << QStringLiteral("break hardware_program.c:%1").arg(markerLine(marker)) << "-ex" << "continue"
              << "-ex" << "echo @@@\\n";
    for (const QString &c : commands)
      arguments << "-ex" << c << "-ex" << "echo @@@\\n";
    arguments << "-ex" << "kill" << QStringLiteral(HARDWARE_PROGRAM);
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(tool(QStringLiteral("gdb-multiarch")), arguments);
    const bool finished = gdb.waitForFinished(120000);
    if (!finished)
      gdb.kill();
    gdb.waitForFinished(5000);
    // qemu does not rely on gdb's kill to end: it is stopped on every attempt, even after a
    // timeout.
    board.kill();
    board.waitForFinished(5000);
    const QString out = QString::fromUtf8(gdb.readAll());
    // Two commands need three markers. Fewer mean that gdb stopped early, so the output is dropped
    // and the run repeated; a failure is recorded on the third attempt alone.
    if (finished && out.count(QStringLiteral("@@@")) == commands.size() + 1)
      return out;
    if (attempt == 2)
      ADD_FAILURE() << "gdb-multiarch gave no answer:\n" << out.toStdString();
  }
  return QString();
}

// The answer of command i of gdbAt's output.
inline QString gdbAnswer(const QString &output, int index)
{
  // Part 0 is the text before the first marker, so answer 0 is part 1. An index past the parts
  // gives an empty string.
  const QStringList parts = output.split(QStringLiteral("@@@\n"));
  return index + 1 < parts.size() ? parts[index + 1] : QString();
}
}
