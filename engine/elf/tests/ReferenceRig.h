#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

// The gdb and qemu reference of the debugger tests.  A program for the
// Cortex-M3 board is built during the test, run under qemu-system-arm
// (mps2-an385) waiting for gdb on a free port, and gdb-multiarch stops it at
// a table of breakpoints.  At each stop gdb's registers, its frame ("frame
// at" is the CFA), a dump of RAM and the answers to the test's commands are
// kept; ReferenceState turns one stop into what a test debugger reads.
namespace rig
{
// The rig's own sources (rig_program.c and its start-up code, rig.ld).
QString sourceDirectory();

struct Variant
{
  const char *name;   // "o0-dwarf5", ...
  const char *flags;  // optimisation and debug-information options
};
// Cortex-M3 at -O0 and -O2, with the default DWARF 5 and with -gdwarf-4.
const std::vector<Variant> &variants();

// Builds sources (names in the rig folder, or absolute paths) with the rig's
// start-up code and memory layout into an ELF file in the test's temporary
// folder; a C++ source is built with arm-none-eabi-g++.  Built once per
// name in a test process.  Empty, with a test failure, when the build fails.
QString buildProgram(const QString &name, const QStringList &sources, const QStringList &flags);
// rig_program.c built as the variant.
QString buildRigProgram(const Variant &variant);

// "file:line" of the line of source (in the rig folder) carrying the comment
// "stop: name"; empty, with a test failure, when there is none.
QString stopLocation(const QString &source, const QString &name);

// Whether qemu-system-arm and gdb-multiarch are installed.
bool referenceToolsPresent();

struct Register
{
  QString name;
  uint32_t value;
};

struct Stop
{
  QString location;                // as in the table
  std::vector<Register> registers;  // gdb's "info registers", in its order
  QString frameText;                // gdb's "info frame"
  uint32_t frameAt = 0xFFFFFFFFu;   // its "frame at" address (the CFA)
  QByteArray ram;                   // RAM from ramStart, as gdb dumped it
  std::map<QString, QString> answers;  // command -> gdb's output

  // The register of that name (r0..r12, sp, lr, pc, xpsr); 0 when absent.
  uint32_t reg(const QString &name) const;
  bool hasRegister(const QString &name) const;
  QString answer(const QString &command) const;
};

struct Options
{
  QStringList breakpoints;           // gdb locations, each stopped at once
  QStringList commands;              // answered at every stop
  std::map<QString, QStringList> perStop;  // location -> further commands
  uint32_t ramStart = 0x20000000;
  uint32_t ramSize = 0x10000;
  int maxStops = 64;
  int timeoutMs = 120000;
};

struct Run
{
  std::vector<Stop> stops;  // in the order the program reached them
  QStringList setup;        // gdb's answers while connecting and breaking
  uint32_t ramStart = 0;
  const Stop *stopAt(const QString &location) const;
};

// Runs the program under qemu and gdb.  Failures to start or to finish are
// test failures; the stops reached are kept.
Run runReference(const QString &elf, const Options &options);

// gdb's answers to commands over the program file, with no board.
std::map<QString, QString> staticAnswers(const QString &elf, const QStringList &commands);
}
