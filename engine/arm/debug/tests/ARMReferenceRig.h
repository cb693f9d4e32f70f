#pragma once

// The gdb and qemu reference of the ARM debugger's tests.  The reference
// program (programs/reference) is built with arm-none-eabi-gcc for the
// Cortex-M3 board (qemu -M mps2-an385) and for the ARM926 board (qemu -M
// versatilepb, Thumb code in the middle of an ARM call chain), at -O0 and
// -O2, with and without call-frame information.  One gdb-multiarch run per
// program stops qemu at a table of breakpoints, or runs a script of step
// commands, and answers as JSON; a Session runs the same program on the
// simulator target under our debugger.

#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ElfDwarfFiles.h"
#include "ARMElfDwarfFiles.h"
#include "SarnelARMDebugger.h"
#include "TargetTestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

namespace armref
{
struct Machine
{
  const char *name;     // "m3", "arm9"
  int architecture;
  int coreType;
  const char *coreName;
  const char *board;    // qemu's machine
  const char *startup;  // start-up source in programs/reference
  const char *linkerScript;
  const char *flags;    // code generation options
  const char *memory;   // the simulator's memory map
  const char *statusRegister;  // gdb's name of register 16
};

struct Variant
{
  const Machine *machine;
  const char *optimisation;  // "-O0", "-O2"
  bool frameInformation;     // false: built without unwind tables, ".debug_frame" removed
  const char *debugFormat = nullptr;  // "-gdwarf-4", "-gdwarf-5"; the compiler's own when null
  QString name() const;
  bool isMProfile() const;
};
void PrintTo(const Variant &v, std::ostream *out);

// Both boards, both optimisation levels, with and without frame information.
const std::vector<Variant> &variants();
// The Cortex-M3 program with frame information at -O0, -O2 and -Os, its
// line tables in DWARF 4 and in DWARF 5.
const std::vector<Variant> &lineTableVariants();

bool toolsPresent();
// The variants that `keep` accepts.
std::vector<Variant> variantsWhere(bool (*keep)(const Variant &));
// A test's name for its variant ("m3_O0_cfi").
std::string testName(const testing::TestParamInfo<Variant> &info);

// A test over the reference programs; skipped without the tools.
class ReferenceTest : public testing::TestWithParam<Variant>
{
protected:
  void SetUp() override;
};
QString sourcePath(const QString &name);
// The line of the source (in programs/reference) carrying the comment
// "/* marker */".
int markerLine(const QString &marker, const QString &source = QStringLiteral("ref_program.c"));
// "ref_program.c:LINE" for gdb.
QString gdbLocation(const QString &marker);
// The program, built once per variant in a test process; empty on failure.
QString build(const Variant &v);
// Another program of programs/reference with the machine's start-up.
QString build(const Variant &v, const QString &program);

// Runs the program under qemu and gdb with the settings ("breakpoints",
// "registers", "expressions", "steps", gdb's "settings"); the script's result, empty (with a
// test failure) when the run did not finish.
QJsonObject runReference(const Variant &v, const QString &elf, QJsonObject config);

// gdb's register names of frame 0: r0-r12, sp, lr, pc and the status register.
QStringList registerNames(const Variant &v);

// Intended differences from gdb, read from reference_differences.txt:
// "variant<TAB>stop<TAB>item<TAB>reason", each field a wildcard pattern.
class Differences
{
public:
  Differences();
  bool covers(const QString &variant, const QString &stop, const QString &item) const;

private:
  struct Line
  {
    QString variant, stop, item;
  };
  std::vector<Line> lines;
};

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  explicit CoreHelpers(const Machine &m) : m(m) {}
  bool isBigEndian() override { return false; }
  int architecture() override { return m.architecture; }
  int coreType() override { return m.coreType; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override;
  QString coreTypeName(int coreType) override;
  const Machine &m;
};

// Stops a run that would never end (a debugger fault) after many event
// rounds.
class SessionHelper : public ttest::RecordingHelper
{
public:
  ARMSimulatorTargetInterface *simulator = nullptr;
  int rounds = 0;
  void processEvents() override;
  QString projectName() override { return QStringLiteral("reference"); }
};

// Where frame 0 is: function, source file name (no folder), line and PC.
struct Place
{
  QString function;
  QString file;
  int line = -1;
  uint32_t pc = 0;
};

// The program on the simulator target under our debugger, held at reset.
struct Session
{
  explicit Session(const Variant &v, const QString &elf);
  ~Session();

  bool waitForStop();
  // The register as the current processor mode sees it.
  uint32_t reg(int number);
  Place place(int frame);
  DebuggerBreakpoint *breakAt(int line, const QString &source = QStringLiteral("ref_program.c"));

  SessionHelper helper;
  CoreHelpers arm;
  std::unique_ptr<ARMSimulatorTargetInterface> target;
  ARMElfDwarfFiles files;
  std::unique_ptr<SarnelARMDebugger> debugger;
};
}
