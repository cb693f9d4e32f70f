#include "CrashAnalysis.h"

#include "CrashDump.h"
#include "HException.h"
#include "SymbolArchive.h"
#include "UnwindTable.h"

#include <QFile>
#include <QFileInfo>

#include <elf.h>
#include <memory>

struct CrashAnalysis::Module
{
  QString path;
  bool loaded = false;
  std::unique_ptr<ModuleSymbols> symbols;
  // Whether the file at path is the object that crashed (same build id),
  // so that its bytes may be read for the analysis.
  bool fileMatches = true;
  std::unique_ptr<QFile> file;
  bool unwindLoaded = false;
  std::unique_ptr<UnwindTable> unwind;
};

CrashAnalysis::CrashAnalysis(const CrashDump &dump, SymbolArchive *archive, QString &log, QString &errors)
    : dump_(&dump), archive_(archive), log_(log), errors_(errors)
{
}

CrashAnalysis::~CrashAnalysis()
{
  qDeleteAll(modules_);
}

CrashAnalysis::Module *CrashAnalysis::moduleFor(const QString &path)
{
  for (Module *m : modules_)
    if (m->path == path)
      return m;
  Module *m = new Module;
  m->path = path;
  modules_.append(m);
  if (path.isEmpty() || path.startsWith(QLatin1Char('[')))
    return m;
  const QString name = QFileInfo(path).fileName();
  // The build id recorded at the crash names the object that ran; the file
  // now at its path may be another (the program reinstalled since).
  QString recorded;
  for (const CrashDumpMapping &mapping : dump_->mappings)
    if (mapping.path == path && !mapping.buildId.isEmpty())
      recorded = mapping.buildId;
  const QString onDisk = ModuleSymbols::buildIdOf(path);
  const QString buildId = recorded.isEmpty() ? onDisk : recorded;
  if (!recorded.isEmpty() && onDisk != recorded) {
    m->fileMatches = false;
    log_ += QStringLiteral("%1 is not the object that crashed (build id %2, at the crash %3)\n")
                .arg(path, onDisk.isEmpty() ? QStringLiteral("none") : onDisk, recorded);
  }
  try {
    if (archive_ && !buildId.isEmpty()) {
      const QString member = SymbolArchive::memberName(name, buildId);
      if (archive_->findFile(member)) {
        m->symbols.reset(new ModuleSymbols(ModuleSymbols::fromText(archive_->fileData(member), member)));
        log_ += QStringLiteral("symbols of %1 from the archive (%2)\n").arg(name, member);
      }
    }
    if (!m->symbols && m->fileMatches && QFileInfo(path).isFile()) {
      m->symbols.reset(new ModuleSymbols(ModuleSymbols::fromElfFile(path)));
      log_ += QStringLiteral("symbols of %1 from %2\n").arg(name, path);
    }
  } catch (const HException &e) {
    m->symbols.reset();
    errors_ += QStringLiteral("symbols of %1: %2\n").arg(name, QString::fromUtf8(e.text()));
  }
  if (!m->symbols)
    log_ += QStringLiteral("no symbols for %1\n").arg(name);
  return m;
}

bool CrashAnalysis::symbolise(CrashFrame &frame, bool caller)
{
  const CrashDumpMapping *mapping = dump_->mappingAt(frame.pc);
  if (!mapping)
    return false;
  frame.module = QFileInfo(mapping->path).fileName();
  Module *module = moduleFor(mapping->path);
  if (!module->symbols)
    return false;
  // A return address lies after its call: the call is what the caller's
  // line holds.
  const uint64_t pc = caller ? frame.pc - 1 : frame.pc;
  uint64_t address = 0;
  if (!module->symbols->addressOfFileOffset(pc - mapping->start + mapping->offset, address))
    return false;
  if (const ModuleSymbols::Function *f = module->symbols->functionAt(address))
    frame.function = f->name;
  module->symbols->lineAt(address, frame.file, frame.line);
  return true;
}

bool CrashAnalysis::hasLines(uint64_t pc, bool caller)
{
  CrashFrame probe;
  probe.pc = pc;
  return symbolise(probe, caller) && !probe.file.isEmpty();
}

// A word on the stack is taken for a return address when it points into
// code just after a call instruction.
bool CrashAnalysis::isReturnAddress(uint64_t address)
{
  const CrashDumpMapping *mapping = dump_->mappingAt(address);
  if (!mapping || !mapping->permissions.contains(QLatin1Char('x')) || address - mapping->start < 8)
    return false;
  if (dump_->machine != EM_X86_64)
    return true;
  Module *module = moduleFor(mapping->path);
  if (!module->fileMatches) {
    // The code that ran is gone; a word pointing into a function of the
    // crashed build's symbols past its first byte has to do.
    uint64_t at = 0;
    const ModuleSymbols::Function *f =
        module->symbols && module->symbols->addressOfFileOffset(address - 1 - mapping->start + mapping->offset, at)
            ? module->symbols->functionAt(at)
            : nullptr;
    return f && at > f->address;
  }
  if (!module->file) {
    module->file.reset(new QFile(mapping->path));
    if (!module->file->open(QIODevice::ReadOnly))
      return false;
  }
  if (!module->file->isOpen() || !module->file->seek(qint64(address - mapping->start + mapping->offset - 8)))
    return false;
  const QByteArray before = module->file->read(8);
  if (before.size() != 8)
    return false;
  auto at = [&](int back) { return uint8_t(before[8 - back]); };
  if (at(5) == 0xe8)
    return true;
  for (int back : {2, 3, 4, 6, 7})
    if (at(back) == 0xff && ((at(back - 1) >> 3) & 7) == 2)
      return true;
  return false;
}

UnwindTable::StepResult CrashAnalysis::unwindStep(uint64_t pc, bool caller, std::map<int, uint64_t> &registers,
                                                  uint64_t &returnAddress)
{
  if (dump_->machine != EM_X86_64)
    return UnwindTable::NoRules;
  const CrashDumpMapping *mapping = dump_->mappingAt(pc);
  if (!mapping)
    return UnwindTable::NoRules;
  Module *module = moduleFor(mapping->path);
  if (!module->unwindLoaded && module->fileMatches) {
    module->unwindLoaded = true;
    QFile file(mapping->path);
    if (file.open(QIODevice::ReadOnly) && file.size() < (qint64(1) << 31)) {
      try {
        module->unwind.reset(new UnwindTable(UnwindTable::fromElf(file.readAll(), mapping->path)));
      } catch (const HException &e) {
        errors_ += QStringLiteral("call frame information of %1: %2\n")
                       .arg(QFileInfo(mapping->path).fileName(), QString::fromUtf8(e.text()));
      }
    }
  }
  if (!module->unwind || module->unwind->empty() || !module->symbols)
    return UnwindTable::NoRules;
  uint64_t address = 0;
  const uint64_t at = caller ? pc - 1 : pc;
  if (!module->symbols->addressOfFileOffset(at - mapping->start + mapping->offset, address))
    return UnwindTable::NoRules;
  return module->unwind->step(address, registers, returnAddress,
                              [this](uint64_t a, uint64_t &v) { return dump_->readStackWord(a, v); });
}

bool CrashAnalysis::isCode(uint64_t address) const
{
  const CrashDumpMapping *mapping = dump_->mappingAt(address);
  return mapping && mapping->permissions.contains(QLatin1Char('x'));
}

QList<CrashFrame> CrashAnalysis::frames()
{
  QList<CrashFrame> result;
  stop_.clear();
  framesCut_ = 0;
  CrashFrame frame;
  frame.pc = dump_->pc;
  frame.sp = dump_->sp;
  frame.trust = QStringLiteral("context");
  // The registers of the frame by their DWARF numbers.
  std::map<int, uint64_t> registers;
  if (dump_->machine == EM_X86_64 && dump_->registers.size() >= 3 + 17) {
    // The context's order: r8..r15, rdi, rsi, rbp, rbx, rdx, rax, rcx, rsp.
    const int fromContext[16] = {13, 12, 14, 11, 9, 8, 10, 15, 0, 1, 2, 3, 4, 5, 6, 7};
    for (int reg = 0; reg < 16; ++reg)
      registers[reg] = dump_->registers[size_t(3 + fromContext[reg])];
  }
  registers[6] = dump_->fp;
  registers[7] = dump_->sp;
  // Past maxFrames the walk goes on only to count what is cut (a runaway
  // recursion), up to walkLimit.
  for (int n = 0;; ++n) {
    if (n >= walkLimit) {
      stop_ = QStringLiteral("The walk gives up after %1 frames.").arg(walkLimit);
      break;
    }
    const bool caller = n > 0;
    symbolise(frame, caller);
    if (result.size() < maxFrames)
      result.append(frame);
    else
      ++framesCut_;
    // As a debugger's backtrace: the program's frames end at main; what
    // lies below it is the C library's start-up.
    if (frame.function == QLatin1String("main")) {
      stop_ = QStringLiteral("The walk ends at main, the program's outermost frame.");
      break;
    }
    CrashFrame next;
    bool found = false;
    {
      std::map<int, uint64_t> callerRegisters = registers;
      uint64_t returnAddress = 0;
      switch (unwindStep(frame.pc, caller, callerRegisters, returnAddress)) {
      case UnwindTable::Outermost:
        stop_ = QStringLiteral("The walk ends where the call frame information marks the thread's outermost frame.");
        break;
      case UnwindTable::Stepped:
        // The call frame information is the authority on where the caller
        // is: a return address outside every object's code ends the walk,
        // never a guess from the stack.
        if (!isCode(returnAddress))
          stop_ = QStringLiteral("The walk ends at the return address 0x%1, which lies outside every object's code.").arg(returnAddress, 0, 16);
        else if (callerRegisters[7] <= frame.sp)
          stop_ = QStringLiteral("The walk ends because the caller's stack pointer does not lie above this frame's.");
        else {
          next.pc = returnAddress;
          next.sp = callerRegisters[7];
          next.trust = QStringLiteral("call frame information");
          registers = callerRegisters;
          found = true;
        }
        break;
      case UnwindTable::NoRules:
        break;
      }
    }
    if (!stop_.isEmpty())
      break;
    uint64_t fp = registers.count(6) ? registers[6] : 0;
    if (!found && hasLines(frame.pc, caller)) {
      // Code with line tables and no call frame information is taken to
      // keep frame pointers: [fp] is the caller's fp, [fp + 8] the return
      // address.  When the fp in hand does not lead on, look for the frame
      // record above sp.
      auto leadsOn = [&](uint64_t at) {
        uint64_t saved = 0, ra = 0;
        return at >= frame.sp && dump_->readStackWord(at, saved) && dump_->readStackWord(at + 8, ra) &&
               (saved == 0 || saved > at) && isReturnAddress(ra);
      };
      uint64_t at = fp;
      if (!leadsOn(at)) {
        at = 0;
        for (uint64_t probe = frame.sp; probe < frame.sp + 65536 && dump_->stackHolds(probe, 16); probe += 8)
          if (leadsOn(probe)) {
            at = probe;
            break;
          }
      }
      if (at) {
        dump_->readStackWord(at, registers[6]);
        dump_->readStackWord(at + 8, next.pc);
        next.sp = at + 16;
        registers[7] = next.sp;
        next.trust = QStringLiteral("frame pointer");
        found = true;
      }
    }
    if (!found) {
      for (uint64_t slot = frame.sp; slot < frame.sp + 65536 && dump_->stackHolds(slot, 8); slot += 8) {
        uint64_t word = 0;
        dump_->readStackWord(slot, word);
        if (isReturnAddress(word)) {
          next.pc = word;
          next.sp = slot + 8;
          registers[7] = next.sp;
          next.trust = QStringLiteral("stack scan");
          found = true;
          break;
        }
      }
    }
    if (!found) {
      stop_ = QStringLiteral("The walk ends because no caller was found on the stack.");
      break;
    }
    if (next.sp <= frame.sp) {
      stop_ = QStringLiteral("The walk ends because the caller's stack pointer does not lie above this frame's.");
      break;
    }
    frame = next;
  }
  return result;
}

QString CrashAnalysis::describeStop() const
{
  QString text;
  if (framesCut_ > 0)
    text += QStringLiteral("    ... %1 more frames cut (the first %2 are shown)\n").arg(framesCut_).arg(maxFrames);
  if (!stop_.isEmpty())
    text += QStringLiteral("    (%1)\n").arg(stop_);
  return text;
}

QString CrashAnalysis::describeFrame(int i, const CrashFrame &f)
{
  QString line = QStringLiteral("%1  ").arg(i, 2);
  line += f.module.isEmpty() ? QStringLiteral("0x%1").arg(f.pc, 0, 16) : f.module;
  if (!f.function.isEmpty())
    line += QLatin1Char('!') + f.function;
  if (!f.file.isEmpty())
    line += QStringLiteral(" [%1 : %2]").arg(f.file).arg(f.line);
  line += QStringLiteral("  pc 0x%1 (%2)\n").arg(f.pc, 0, 16).arg(f.trust);
  return line;
}

QList<CrashFrame> CrashAnalysis::threadFrames(int thread)
{
  const CrashDump copy = dump_->forThread(thread);
  const CrashDump *crashed = dump_;
  dump_ = &copy;
  QList<CrashFrame> list;
  try {
    list = frames();
  } catch (...) {
    dump_ = crashed;
    throw;
  }
  dump_ = crashed;
  return list;
}

QString CrashAnalysis::describe()
{
  QString out;
  out += QStringLiteral("Signal: %1 (code %2)\n").arg(CrashDump::signalName(dump_->signal)).arg(dump_->code);
  // Only a fault the kernel raised for an instruction has an address; the
  // field of a signal sent by a process (abort's SIGABRT, kill) holds the
  // sender's process id.
  if (CrashDump::hasFaultAddress(dump_->signal, dump_->code))
    out += QStringLiteral("Fault address: 0x%1\n").arg(dump_->faultAddress, 16, 16, QLatin1Char('0'));
  out += QStringLiteral("Process: %1, crashed thread: %2\n").arg(dump_->processId).arg(dump_->threadId);
  out += QStringLiteral("\nCrashed thread\n");
  QList<CrashFrame> list = frames();
  for (int i = 0; i < list.size(); ++i)
    out += describeFrame(i, list[i]);
  out += describeStop();
  for (size_t t = 0; t < dump_->threads.size(); ++t) {
    out += QStringLiteral("\nThread %1\n").arg(dump_->threads[t].threadId);
    list = threadFrames(int(t));
    for (int i = 0; i < list.size(); ++i)
      out += describeFrame(i, list[i]);
    out += describeStop();
  }
  out += QStringLiteral("\nLoaded objects\n");
  QString last;
  for (const CrashDumpMapping &m : dump_->mappings) {
    if (m.path.isEmpty() || m.path == last || m.offset != 0)
      continue;
    last = m.path;
    out += QStringLiteral("0x%1  %2\n").arg(m.start, 12, 16, QLatin1Char('0')).arg(m.path);
  }
  return out;
}

bool analyseMinidump(const QString &dumpPath, SymbolArchive *archive, QString &crashInfo, QString &log,
                     QString &errors)
{
  try {
    const CrashDump dump = CrashDump::read(dumpPath);
    CrashAnalysis analysis(dump, archive, log, errors);
    crashInfo += analysis.describe();
    return true;
  } catch (const HException &e) {
    errors += QString::fromUtf8(e.text()) + QLatin1Char('\n');
    return false;
  }
}
