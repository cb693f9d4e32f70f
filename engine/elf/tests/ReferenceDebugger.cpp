/*
 * Answers a DWARF debugger's requests from one recorded stop instead of a live processor. The
 * constructor copies the state's register table, and register reads, register writes and the
 * frame's pc work on that copy, while memory and the CFA come from the state itself. Load files
 * are opened and closed through the cache, and a symbol summary takes one more use of its file
 * there. Without a state there is no frame and no memory, and registers read as 0.
 */
#include "ReferenceDebugger.h"

#include "ElfDwarfObjectFileInterface.h"
#include "ElfSymbol.h"
#include "ReferenceState.h"

namespace rig
{
namespace
{
// In an ELF file for Thumb code bit 0 of a function symbol marks the instruction set and is no
// part of the address. Clearing it turns 0x101 into 0x100; data symbols keep their value, since
// theirs may be odd. The raw value stays readable in entry().st_value.
class ThumbSymbol : public ElfSymbol
{
public:
  using ElfSymbol::ElfSymbol;
  uint32_t value() const override
  {
    return type() == Elf::STT_FUNC ? entry().st_value & ~1u : entry().st_value;
  }
};

// The index is the register number, in the same order as the table ReferenceState builds, so sp is
// 13, pc 15 and xpsr 16. Both lists must change together.
const char *const registerNames[] = {"r0", "r1", "r2",  "r3",  "r4",  "r5", "r6", "r7", "r8",
                                     "r9", "r10", "r11", "r12", "sp", "lr", "pc", "xpsr"};
constexpr int registerCount = int(sizeof registerNames / sizeof *registerNames);
}

ElfSymbol *ThumbElfFile::newSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location)
{
  return new ThumbSymbol(name, entry, location);
}

ElfDwarfFile *ReferenceFiles::create(const Path &path, bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1,
                                     bool dwarfOption2, bool loadBySections)
{
  auto file = std::make_unique<ThumbElfDwarfFile>(path);
  // The unique_ptr still owns the file here, so an exception from open() frees it; ownership
  // passes to the caller at release().
  file->open(loadDebugInfo, addressOffset, dwarfOption1, dwarfOption2, loadBySections);
  return file.release();
}

ReferenceDebugger::ReferenceDebugger(ReferenceState *state, bool functionsFromGlobals)
  : ElfDwarfDebugger(nullptr, nullptr, functionsFromGlobals), state(state),
    evaluatorObject(std::make_unique<ElfDwarfDebuggerDwarfExpressionEvaluator>(this, false, 4))
{
  // The evaluator needs this debugger, so it can't exist yet when the base is constructed, and is
  // handed over here.
  setEvaluator(evaluatorObject.get());
  if (state)
    registers = state->registers();
}

ReferenceDebugger::~ReferenceDebugger()
{
  // The evaluator lets go of its frame and file before the files are unloaded. Unloading must
  // happen in this destructor: once the base's runs, virtual calls no longer reach this class's
  // overrides and its cache is gone.
  evaluatorObject->setFrame(nullptr);
  evaluatorObject->setLoadFile(nullptr);
  unloadSymbols(QString());
}

ElfDwarfFrame *ReferenceDebugger::stopFrame()
{
  if (!state)
    return nullptr;
  // The frame is made once, with r15 as its pc, and then reused; its file is set again on every
  // call, because the loaded file may have changed since.
  if (!frameObject)
    frameObject = std::make_unique<ElfDwarfFrame>(findLoadFile(QString()), registers.size() > 15 ? registers[15] : 0);
  frameObject->setFile(findLoadFile(QString()));
  return frameObject.get();
}

uint32_t ReferenceDebugger::frameRegister(ElfDwarfFrame *, uint32_t number)
{
  // There is one frame, so the frame argument doesn't matter. Number 17 is past the 17 entries and
  // gives 0.
  return number < registers.size() ? registers[number] : 0;
}

uint32_t ReferenceDebugger::frameProgramCounter(ElfDwarfFrame *frame)
{
  return frame ? frame->pc() : 0;
}

uint32_t ReferenceDebugger::frameStackPointer(ElfDwarfFrame *frame)
{
  return frameRegister(frame, 13);
}

uint32_t ReferenceDebugger::frameAddress(ElfDwarfFrame *)
{
  return state ? state->cfa() : 0;
}

ElfDwarfFile *ReferenceDebugger::openLoadFile(const QString &path, bool loadDebugInformation)
{
  ElfDwarfFile *file = cache.open(Path(path), loadDebugInformation, 0, false, false, true);
  // A failed open isn't counted, so openFiles balances when closeLoadFile is called once for each
  // file returned.
  if (file)
    ++openFiles;
  return file;
}

void ReferenceDebugger::closeLoadFile(ElfDwarfFile *file)
{
  --openFiles;
  cache.close(file);
}

// A summary holds a use of its file, so it outlives the file's unloading.
ObjectFileInterface *ReferenceDebugger::newSymbolInformation(ElfDwarfFile *file)
{
  ++liveSymbolInformation;
  // This use goes straight to the cache and is not part of openFiles; releaseSymbolInformation
  // gives it back.
  cache.addUse(file);
  auto *information = new ElfDwarfObjectFileInterface(file);
  summaryFiles[information] = file;
  return information;
}

void ReferenceDebugger::releaseSymbolInformation(ObjectFileInterface *information)
{
  --liveSymbolInformation;
  auto it = summaryFiles.find(information);
  // The summary goes before its file's use is given back, since that close may be the last one and
  // free the file the summary was made from.
  delete information;
  if (it != summaryFiles.end()) {
    cache.close(it->second);
    summaryFiles.erase(it);
  }
}

TargetMemoryInterface *ReferenceDebugger::memoryInterface(const QString &space)
{
  // The memory belongs to the state, and just the unnamed space has one.
  return state && space.isEmpty() ? &state->memory() : nullptr;
}

int ReferenceDebugger::frameCount()
{
  return state ? 1 : 0;
}

Frame *ReferenceDebugger::frame(int index)
{
  return index == 0 ? stopFrame() : nullptr;
}

bool ReferenceDebugger::describeFrame(Frame *frame, QString &function, QString &returnType, QString &sourceFile,
                                      int &line, uint32_t &pc, uint32_t &sp)
{
  // A frame of another kind is refused with the outputs untouched.
  auto *f = dynamic_cast<ElfDwarfFrame *>(frame);
  if (!f)
    return false;
  Position p;
  positionOf(f->pc(), p);
  function = p.function;
  returnType = p.returnType;
  sourceFile = p.sourceFile.toString();
  line = p.line;
  pc = f->pc();
  sp = frameStackPointer(f);
  return true;
}

QString ReferenceDebugger::codeAddressText(uint32_t address)
{
  // Pads to eight digits: 0x1a0 becomes "0x000001a0".
  return QString("0x%1").arg(address, 8, 16, QChar('0'));
}

QString ReferenceDebugger::dataAddressText(uint32_t address)
{
  return codeAddressText(address);
}

int ReferenceDebugger::registerNumber(const QString &name)
{
  for (int i = 0; i < registerCount; ++i)
    if (name == registerNames[i])
      return i;
  // The table lists these three by their role names, so the plain numbers are accepted as well:
  // "sp" and "r13" both give 13.
  if (name == "r13")
    return 13;
  if (name == "r14")
    return 14;
  if (name == "r15")
    return 15;
  return -1;
}

QString ReferenceDebugger::registerName(int number)
{
  return number >= 0 && number < registerCount ? QString(registerNames[number]) : QString();
}

uint64_t ReferenceDebugger::readRegister(Frame *, uint32_t location, int, bool)
{
  return location < registers.size() ? registers[location] : 0;
}

void ReferenceDebugger::writeRegister(Frame *, uint32_t location, int, uint64_t value, bool)
{
  // Changes the debugger's copy alone, so the state's CFA stays that of the recorded stop. The
  // value is cut to 32 bits, and a number outside the table is ignored.
  if (location < registers.size())
    registers[location] = uint32_t(value);
}

void ReferenceDebugger::readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer)
{
  readBytes(QString(), address, length, buffer);
}
}
