/*
 * Connects the DWARF expression evaluator to a running debugger. A caller picks the place of
 * evaluation with setContext or setFrame, which bind a program file, a frame and a lookup scope;
 * the overrides below then answer requests for registers and memory by asking the debugger about
 * that frame. Bulk memory access throws a ParserException on failure, whereas word reads and
 * register reads without a debugger yield 0. The private lexer calls back into macroDefinition, so
 * a subclass can supply macros.
 */
#include "ElfDwarfDebuggerDwarfExpressionEvaluator.h"

#include "CStyleLexer.h"
#include "DwarfInformation.h"
#include "ElfDwarfDebugger.h"
#include "ElfDwarfFile.h"
#include "ElfDwarfFrame.h"
#include "ElfFile.h"
#include "EvaluationContext.h"
#include "ParserException.h"

#include <cstring>

namespace
{
// The C lexer that expands the macros its evaluator knows.
class MacroExpandingLexer : public CStyleLexer
{
public:
  // Null until bindLexer runs; up to then no identifier is expanded.
  ElfDwarfDebuggerDwarfExpressionEvaluator *evaluator = nullptr;

  // A null result leaves the identifier as it is, so "no macro" and "macro with empty text" must
  // stay distinguishable.
  QString expandIdentifier(const QString &identifier) override
  {
    if (!evaluator)
      return QString();
    // The call is virtual, so a subclass's macro table is consulted here.
    const std::optional<QString> text = evaluator->macroDefinition(identifier);
    if (!text)
      return QString();
    // An empty definition still replaces the identifier (by nothing).
    return text->isNull() ? QStringLiteral("") : *text;
  }
};
}

ElfDwarfDebuggerLexerHolder::ElfDwarfDebuggerLexerHolder() : ownLexer(std::make_unique<MacroExpandingLexer>())
{
}

ElfDwarfDebuggerLexerHolder::~ElfDwarfDebuggerLexerHolder() = default;

void ElfDwarfDebuggerLexerHolder::bindLexer(ElfDwarfDebuggerDwarfExpressionEvaluator *evaluator)
{
  // The cast holds because the holder's constructor creates ownLexer as a MacroExpandingLexer; a
  // different lexer type there would need a change here too.
  static_cast<MacroExpandingLexer *>(ownLexer.get())->evaluator = evaluator;
}

// The holder is the first base, so ownLexer already exists when its pointer goes to
// DwarfExpressionEvaluator. Swapping the two bases would pass on a pointer read from an
// unconstructed member.
ElfDwarfDebuggerDwarfExpressionEvaluator::ElfDwarfDebuggerDwarfExpressionEvaluator(ElfDwarfDebugger *debugger,
                                                                                   bool bigEndian, int intSize)
  : DwarfExpressionEvaluator(bigEndian, intSize, ownLexer.get()), owner(debugger)
{
  bindLexer(this);
}

// Knows no macros, so each identifier goes on to the normal lookup unless a subclass overrides
// this.
std::optional<QString> ElfDwarfDebuggerDwarfExpressionEvaluator::macroDefinition(const QString &) const
{
  return std::nullopt;
}

ElfDwarfDebuggerDwarfExpressionEvaluator::~ElfDwarfDebuggerDwarfExpressionEvaluator() = default;

void ElfDwarfDebuggerDwarfExpressionEvaluator::setLoadFile(ElfDwarfFile *file)
{
  boundFile = file;
  // Both pointers are those the file holds at this moment; a null file clears them together, so
  // image and DWARF data stay a pair.
  setDebugInformation(file ? file->elfFile() : nullptr, file ? file->dwarfInformation() : nullptr);
}

// Resets all scope state before binding, so nothing of an earlier setContext survives.
void ElfDwarfDebuggerDwarfExpressionEvaluator::setFrame(Frame *f)
{
  releaseVariables();
  scopeAtAddress = false;
  scope = 0;
  scopeSource = Path();
  line = 0;
  // A null frame or a frame of another kind gives null here. Lookups then use the debugger's first
  // load file; with no debugger either, the file bound before stays bound.
  frame = dynamic_cast<ElfDwarfFrame *>(f);
  if (frame)
    setLoadFile(frame->file());
  else if (owner)
    setLoadFile(owner->firstLoadFile());
}

// Must call setFrame first, since that clears the scope fields filled in afterwards.
void ElfDwarfDebuggerDwarfExpressionEvaluator::setContext(const EvaluationContext &context)
{
  setFrame(context.frame);
  // Without a source file the scope is the frame's program counter.
  if (context.sourceFile.isEmpty())
    return;
  scopeSource = Path(context.sourceFile);
  line = context.line;
  const uint32_t address = owner ? owner->addressOfLine(QString(), context.sourceFile, context.line)
                                 : SymbolicDebuggerInterface::noAddress;
  // When the line has no code address, scopeFile and scopeLine still report the requested
  // position, but scopeAddress falls back to the program counter.
  if (address != SymbolicDebuggerInterface::noAddress) {
    scopeAtAddress = true;
    scope = address;
  }
}

uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::scopeAddress()
{
  return scopeAtAddress ? scope : programCounter();
}

// Reads the whole range or throws; a short read counts as failure. The message pads the address to
// eight hex digits, so 0x1f0 appears as 0x000001f0.
void ElfDwarfDebuggerDwarfExpressionEvaluator::readTarget(uint32_t address, int length, void *destination)
{
  // Also keeps a negative length from turning into a huge unsigned count in the cast below.
  if (length <= 0)
    return;
  if (!owner || owner->readBytes(QString(), address, uint32_t(length), static_cast<unsigned char *>(destination)) !=
                    uint32_t(length))
    throw ParserException(QString("cannot read memory at 0x%1").arg(address, 8, 16, QChar('0')));
}

// Counterpart of readTarget with the same all-or-throw rule. Part of the range may already be
// written when it throws.
void ElfDwarfDebuggerDwarfExpressionEvaluator::writeTarget(uint32_t address, int length, const void *source)
{
  if (length <= 0)
    return;
  if (!owner ||
      owner->writeBytes(QString(), address, uint32_t(length), static_cast<const unsigned char *>(source)) !=
          uint32_t(length))
    throw ParserException(QString("cannot write memory at 0x%1").arg(address, 8, 16, QChar('0')));
}

uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::readMemoryWord(uint32_t address)
{
  return readSized(address, 4);
}

// Reads up to four bytes as an unsigned number in target byte order. Unlike readTarget it reports
// failure as 0, which a caller cannot tell from a stored zero.
uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::readSized(uint32_t address, uint32_t size)
{
  if (size > 4)
    size = 4;
  unsigned char bytes[4] = {};
  if (!owner || owner->readBytes(QString(), address, size, bytes) != size)
    return 0;
  uint32_t value = 0;
  // The byte picked for each step is the next most significant one. Bytes 12 34 with size 2 give
  // 0x1234 on a big-endian target and 0x3412 on a little-endian one.
  for (uint32_t i = 0; i < size; ++i)
    value |= uint32_t(bytes[targetBigEndian() ? i : size - 1 - i]) << (8 * (size - 1 - i));
  return value;
}

uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::stackPointer()
{
  return owner ? owner->frameStackPointer(frame) : 0;
}

// Also serves scopeAddress when no source line set the scope. With no ELF/DWARF frame bound, the
// debugger's hook receives a null frame.
uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::programCounter()
{
  return owner ? owner->frameProgramCounter(frame) : 0;
}

uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::readRegister(uint32_t number)
{
  return owner ? owner->frameRegister(frame, number) : 0;
}

// Ignores the type and yields the same value as readRegister(number).
uint64_t ElfDwarfDebuggerDwarfExpressionEvaluator::readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *)
{
  return owner ? owner->frameRegister(frame, number) : 0;
}

uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::threadLocalBase()
{
  return owner ? uint32_t(owner->hostThreadLocalStorageBase()) : 0;
}

uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::frameAddress()
{
  return owner ? owner->frameAddress(frame) : 0;
}

// Applies the bound ELF file's address adjustment; with no file bound the address passes
// unchanged.
uint32_t ElfDwarfDebuggerDwarfExpressionEvaluator::relocateAddress(uint32_t address)
{
  return elfFile() ? elfFile()->adjustAddress(address) : address;
}

// The four numbered spaces all map to the same target memory here: reads go through readTarget and
// writes through writeTarget, with their exceptions.
void ElfDwarfDebuggerDwarfExpressionEvaluator::readSpace3(uint32_t address, int length, void *destination)
{
  readTarget(address, length, destination);
}

void ElfDwarfDebuggerDwarfExpressionEvaluator::writeSpace3(uint32_t address, int length, const void *source)
{
  writeTarget(address, length, source);
}

void ElfDwarfDebuggerDwarfExpressionEvaluator::readSpace2(uint32_t address, int length, void *destination)
{
  readTarget(address, length, destination);
}

void ElfDwarfDebuggerDwarfExpressionEvaluator::writeSpace2(uint32_t address, int length, const void *source)
{
  writeTarget(address, length, source);
}

void ElfDwarfDebuggerDwarfExpressionEvaluator::readSpace1(uint32_t address, int length, void *destination)
{
  readTarget(address, length, destination);
}

void ElfDwarfDebuggerDwarfExpressionEvaluator::writeSpace1(uint32_t address, int length, const void *source)
{
  writeTarget(address, length, source);
}

void ElfDwarfDebuggerDwarfExpressionEvaluator::readSpace0(uint32_t address, int length, void *destination)
{
  readTarget(address, length, destination);
}

void ElfDwarfDebuggerDwarfExpressionEvaluator::writeSpace0(uint32_t address, int length, const void *source)
{
  writeTarget(address, length, source);
}

// Register contents in the target's byte order, as memory would hold them.
void ElfDwarfDebuggerDwarfExpressionEvaluator::readRegister(uint32_t number, int length, void *destination)
{
  if (length <= 0)
    return;
  const uint64_t value = owner ? owner->readRegister(frame, number, length, true) : 0;
  auto *out = static_cast<unsigned char *>(destination);
  for (int i = 0; i < length; ++i) {
    // For length 2 and value 0x1234 the shifts are 8, 0 on a big-endian target, storing 12 34, and
    // 0, 8 on a little-endian one, storing 34 12.
    const int shift = 8 * (targetBigEndian() ? length - 1 - i : i);
    // Shifting a 64-bit value by 64 or more is undefined in C++, so bytes beyond the value's width
    // are stored as 0.
    out[i] = shift < 64 ? uint8_t(value >> shift) : 0;
  }
}

// Reverses readRegister: little-endian bytes 34 12 become 0x1234 again. Without a debugger the
// write is dropped silently.
void ElfDwarfDebuggerDwarfExpressionEvaluator::writeRegister(uint32_t number, int length, const void *source)
{
  if (length <= 0 || !owner)
    return;
  const auto *in = static_cast<const unsigned char *>(source);
  uint64_t value = 0;
  for (int i = 0; i < length && i < 8; ++i)
    value |= uint64_t(in[i]) << (8 * (targetBigEndian() ? length - 1 - i : i));
  owner->writeRegister(frame, number, length, value, true);
}

int ElfDwarfDebuggerDwarfExpressionEvaluator::registerNumber(const QString &name)
{
  return owner ? owner->registerNumber(name) : -1;
}

// Names the register by number alone, so a part of a register gets the name of the whole.
QString ElfDwarfDebuggerDwarfExpressionEvaluator::registerNameOf(uint32_t number, uint32_t, int32_t)
{
  return owner ? owner->registerName(int(number)) : QString();
}

ExpressionValue ElfDwarfDebuggerDwarfExpressionEvaluator::call(MarkerType *, const QList<ExpressionValue> &)
{
  // Ends the evaluation of an expression that contains a call; nothing is run on the target.
  throw ParserException("function calling not implemented");
}
