#pragma once

#include <QDir>
#include <QString>

// The crash handler of a program: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT it writes a crash dump (CrashDump.h) into the dump directory,
// starts the report program with the dump's path and ends the process with
// status 1.  Everything the signal handler needs is prepared when the
// handler is installed; after the crash nothing is allocated.
class CrashHandlerData
{
public:
  // Hands the crash back to the default handling (no report program).
  bool doNotReport = false;
  QDir dumpDirectory;
  // Absolute path of the dump directory in UTF-8.
  char *dumpDirectoryText = nullptr;
  // Path of the report program in UTF-8, or null for none.
  char *reportProgramText = nullptr;
};

class CrashHandler
{
public:
  CrashHandler(int argc, char **argv, const char *text, const QDir &dumpDirectory, const QString &reportProgram,
               bool doNotReport);
  virtual ~CrashHandler();

  CrashHandlerData *data() const { return data_; }

private:
  CrashHandler(const CrashHandler &) = delete;
  CrashHandler &operator=(const CrashHandler &) = delete;

  CrashHandlerData *data_;
};

// The user directory of this version followed by "/dumps".
QString crashDumpDirectory();
// Deletes old dumps ("*.dmp", plain files) of the directory, the oldest
// first: while the total is above 16 MiB, or when a dump was last changed
// more than 14 days before today (or lies in the future).
void removeOldCrashDumps();
void removeOldCrashDumps(const QString &directory);
// Creates the dump directory and installs the handler, which lives as long
// as the program.  With a report program, that is the installation's
// "bin/faultpost".
void installCrashHandler(int argc, char **argv, bool doNotReport, bool withReportProgram);
// The same with the dump directory and report program given (none when
// empty); for programs that keep their dumps elsewhere.
CrashHandler *installCrashHandlerIn(const QString &dumpDirectory, const QString &reportProgram, bool doNotReport);
