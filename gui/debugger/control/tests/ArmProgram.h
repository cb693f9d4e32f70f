#pragma once
// The control windows' test program on the simulator target under the ARM
// debugger, and the same program on qemu under gdb-multiarch as the
// reference: built once per test process with arm-none-eabi-gcc for the
// Cortex-M3 board.

#include "ARMReferenceRig.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ctltest
{
bool toolsPresent();
QString programSource();
// The line carrying "/* mark: NAME */" in the program.
int markLine(const QString &name);
// The program built at the optimisation ("-O0", "-O2"); empty on failure.
QString buildProgram(const QString &optimisation = QStringLiteral("-O0"));
// Runs gdb-multiarch over qemu with the commands after the connection;
// gdb's output.
QString runGdb(const QString &elf, const QStringList &commands);

struct GdbFrame
{
  QString function;
  QString file;
  int line = 0;
};
// The frames of "bt" output, each "#N ... FUNCTION (...) at FILE:LINE";
// the outputs of several bt commands are split at "#0".
std::vector<std::vector<GdbFrame>> backtraces(const QString &output);
// The values of "print" commands in order ("$N = VALUE").
QStringList printedValues(const QString &output);

// The Cortex-M3 reference variant the session of the rig runs.
const armref::Variant &cortexM3();
} // namespace ctltest
