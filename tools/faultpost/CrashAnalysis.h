#pragma once

#include "ModuleSymbols.h"
#include "UnwindTable.h"

#include <QList>
#include <QString>

#include <map>

class CrashDump;
class SymbolArchive;

// One frame of the crashed thread, symbolised.
struct CrashFrame
{
  uint64_t pc = 0;
  uint64_t sp = 0;
  QString module;
  QString function;
  QString file;
  uint32_t line = 0;
  // How the frame was found: "context", "call frame information",
  // "frame pointer" or "stack scan".
  QString trust;
};

// Walks the crashed thread's stack of a dump and symbolises its frames:
// with the symbol file of the archive for the module's build id, else from
// the module's own ELF file when it is still on disk.  Messages about where
// symbols came from go to the log, failures to the errors.
class CrashAnalysis
{
public:
  CrashAnalysis(const CrashDump &dump, SymbolArchive *archive, QString &log, QString &errors);
  ~CrashAnalysis();

  QList<CrashFrame> frames();
  // The frames of the other thread of index i of the dump's threads.
  QList<CrashFrame> threadFrames(int i);
  // The printed description: signal, fault address, the frames and the
  // loaded objects.
  QString describe();

  static constexpr int maxFrames = 1024;
  // How far a walk goes to count the frames past maxFrames.
  static constexpr int walkLimit = 1 << 20;

  // Why the last walk of frames() ended, and how many frames it cut.
  const QString &stopReason() const { return stop_; }
  int framesCut() const { return framesCut_; }

private:
  struct Module;
  static QString describeFrame(int i, const CrashFrame &frame);
  Module *moduleFor(const QString &path);
  bool symbolise(CrashFrame &frame, bool caller);
  bool hasLines(uint64_t pc, bool caller);
  bool isReturnAddress(uint64_t address);
  UnwindTable::StepResult unwindStep(uint64_t pc, bool caller, std::map<int, uint64_t> &registers,
                                     uint64_t &returnAddress);
  bool isCode(uint64_t address) const;
  QString describeStop() const;

  // The crashed thread's dump, or while threadFrames() walks another
  // thread, that thread's.
  const CrashDump *dump_;
  SymbolArchive *archive_;
  QString &log_;
  QString &errors_;
  QList<Module *> modules_;
  QString stop_;
  int framesCut_ = 0;
};

// Reads the dump, prints its description into crash info and what was met
// into log and errors; true when the dump was read and described.
bool analyseMinidump(const QString &dumpPath, SymbolArchive *archive, QString &crashInfo, QString &log,
                     QString &errors);
