#pragma once

#include <QString>
#include <QStringList>

class TolmWindow;

// A debug session of the ARM program at elf on the built-in simulator, run
// in the window as a user runs one: the program opened as an externally
// built executable, the session started, stepped, the disassembly, call
// stack and locals shown, a locals row's tip and an array expanded, a data
// tip asked in the stopped source's editor, Run to Cursor on a line without
// code (the debugger's error shown), a build asked for and its question to
// stop the debugger cancelled, an instruction stepped in the listing, the
// listing switched away from and the session stopped.  Each step is told in trace ("debug ..."), a failure
// as "debug failed: ..." with what did not happen.
void runDebugWorkload(TolmWindow *window, const QString &elf, QStringList &trace);
