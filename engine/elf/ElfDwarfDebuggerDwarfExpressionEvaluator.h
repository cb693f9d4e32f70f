#pragma once

#include "DwarfExpressionEvaluator.h"

#include "Path.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class ElfDwarfDebugger;
class ElfDwarfDebuggerDwarfExpressionEvaluator;
class ElfDwarfFile;
class ElfDwarfFrame;
class Frame;
struct EvaluationContext;

// The DWARF evaluator bound to one ELF/DWARF debugger and its current call
// frame: the location machine reads the frame's registers through the
// debugger's hooks and target memory through its memory interface; the
// scope of lookups is a source position or the frame's program counter.
// Floating values go through the parser's reader in the target's byte
// order, so a double of a little-endian target reads low word first.
// The evaluator's own C lexer, made before the bases that keep a pointer to
// it; it asks the evaluator for the macro definition of each identifier.
struct ElfDwarfDebuggerLexerHolder
{
  ElfDwarfDebuggerLexerHolder();
  ~ElfDwarfDebuggerLexerHolder();
  void bindLexer(ElfDwarfDebuggerDwarfExpressionEvaluator *evaluator);
  std::unique_ptr<Lexer> ownLexer;
};

class ElfDwarfDebuggerDwarfExpressionEvaluator : private ElfDwarfDebuggerLexerHolder, public DwarfExpressionEvaluator
{
public:
  ElfDwarfDebuggerDwarfExpressionEvaluator(ElfDwarfDebugger *debugger, bool bigEndian, int intSize);
  ~ElfDwarfDebuggerDwarfExpressionEvaluator() override;

  // Frees the previous evaluation's variables, clears the scope and binds
  // the frame (when it is an ELF/DWARF frame) with its program file.
  void setFrame(Frame *frame);
  // setFrame of the context's frame; a context naming a source line scopes
  // lookups to that line's first code address.
  void setContext(const EvaluationContext &context);
  // Binds a loaded program file's ELF image and DWARF data; null unbinds.
  void setLoadFile(ElfDwarfFile *file);
  ElfDwarfFile *loadFile() const { return boundFile; }

  ElfDwarfDebugger *debugger() const { return owner; }
  ElfDwarfFrame *currentFrame() const { return frame; }
  bool hasScope() override { return scopeAtAddress || frame; }
  // The set scope address, else the frame's program counter.
  uint32_t scopeAddress() override;
  QString scopeFile() override { return scopeSource.toString(); }
  int scopeLine() override { return line; }

  uint32_t readMemoryWord(uint32_t address) override;
  uint32_t stackPointer() override;
  uint32_t programCounter() override;
  uint32_t readRegister(uint32_t number) override;
  uint64_t readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *type) override;
  uint32_t readSized(uint32_t address, uint32_t size) override;
  uint32_t threadLocalBase() override;
  uint32_t frameAddress() override;
  uint32_t relocateAddress(uint32_t address) override;

  void readSpace3(uint32_t address, int length, void *destination) override;
  void writeSpace3(uint32_t address, int length, const void *source) override;
  void readSpace2(uint32_t address, int length, void *destination) override;
  void writeSpace2(uint32_t address, int length, const void *source) override;
  void readSpace1(uint32_t address, int length, void *destination) override;
  void writeSpace1(uint32_t address, int length, const void *source) override;
  void readSpace0(uint32_t address, int length, void *destination) override;
  void writeSpace0(uint32_t address, int length, const void *source) override;
  void readRegister(uint32_t number, int length, void *destination) override;
  void writeRegister(uint32_t number, int length, const void *source) override;

  int registerNumber(const QString &name) override;
  QString registerNameOf(uint32_t number, uint32_t size, int32_t offset) override;
  ExpressionValue call(MarkerType *function, const QList<ExpressionValue> &arguments) override;

  // The replacement text of a preprocessor macro that an identifier of an
  // expression names; the lexer reads it in place of the identifier, as
  // the C preprocessor would, before any variable of that name is looked
  // up.  None here.
  virtual std::optional<QString> macroDefinition(const QString &identifier) const;

private:
  void readTarget(uint32_t address, int length, void *destination);
  void writeTarget(uint32_t address, int length, const void *source);

  ElfDwarfDebugger *owner;
  bool scopeAtAddress = false;
  uint32_t scope = 0;
  Path scopeSource;
  int line = 0;
  ElfDwarfFrame *frame = nullptr;
  ElfDwarfFile *boundFile = nullptr;
};
