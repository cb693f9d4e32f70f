#pragma once

#include "ElfDwarfDebuggerDwarfExpressionEvaluator.h"

#include <QString>

#include <cstdint>
#include <optional>

class ARMDebugger;
class ARMFrame;
class ARMTargetInterface;
class TargetMemoryInterface;

// The expression and location evaluator of the ARM debugger.  It answers
// the DWARF machine's register and memory questions from the selected ARM
// call frame and the ARM target:
//  - DWARF registers 0-15 are r0-r15 of the frame; 64-95 are the VFP
//    single registers s0-s31, read from the target through the coprocessor
//    moves (an 8-byte value at 64 + 2k is dk, a 16-byte one dk and dk+1);
//  - a number with bit 31 set is a value in pieces: each byte of the low 31
//    bits, lowest first, names the register of the next 4 bytes;
//  - calls of target functions pass the AAPCS argument words in r0-r3 and
//    on the stack and run the function through the target.
// Without a selected frame the frame's registers read as 0.
class ARMDwarfExpressionEvaluator : public ElfDwarfDebuggerDwarfExpressionEvaluator
{
public:
  // First DWARF number of the VFP single-precision registers.
  enum { vfpBase = 64, vfpLast = 95 };
  // The time a called function may run.
  enum { callTimeoutMs = 1000 };

  ARMDwarfExpressionEvaluator(ARMDebugger *debugger, bool bigEndian);
  ~ARMDwarfExpressionEvaluator() override;

  ARMDebugger *armDebugger() const { return arm; }
  // The selected frame as an ARM frame; null without one.
  ARMFrame *selectedFrame() const;

  // The location machine's questions.
  uint32_t readMemoryWord(uint32_t address) override;
  uint32_t stackPointer() override;
  uint32_t programCounter() override;
  uint32_t locationAddress() override;
  uint32_t readRegister(uint32_t number) override;
  uint64_t readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *type) override;
  uint32_t readSized(uint32_t address, uint32_t size) override;
  uint32_t frameAddress() override;

  // Memory of the four kinds: 3 ordinary memory (a failed read is "Memory
  // read failure"), 2 the download memory (the flash loader's while it
  // runs), 1 none on ARM targets, 0 the target memory with its own errors.
  void readSpace3(uint32_t address, int length, void *destination) override;
  void writeSpace3(uint32_t address, int length, const void *source) override;
  void readSpace2(uint32_t address, int length, void *destination) override;
  void writeSpace2(uint32_t address, int length, const void *source) override;
  void readSpace1(uint32_t address, int length, void *destination) override;
  void writeSpace1(uint32_t address, int length, const void *source) override;
  void readSpace0(uint32_t address, int length, void *destination) override;
  void writeSpace0(uint32_t address, int length, const void *source) override;

  // Register contents, each 4-byte piece in the target's byte order.
  void readRegister(uint32_t number, int length, void *destination) override;
  void writeRegister(uint32_t number, int length, const void *source) override;

  int registerNumber(const QString &name) override;
  // The text that names a register location ("r0+r1", "s3", "d2", ...).
  QString registerNameOf(uint32_t number, uint32_t size, int32_t offset) override;
  static QString registerLocationText(uint32_t number, uint32_t size, int32_t offset);

  // Whether the bound program passes floating-point arguments in VFP
  // registers (its build attributes say so).
  bool usesVFPCalls() const;
  // Runs the function with the argument values (see the class comment).
  ExpressionValue call(MarkerType *function, const QList<ExpressionValue> &arguments) override;

  bool isValidNode(uint32_t address) override;
  XMLElement *typeViewDocument() override;
  // Members whose lower-cased name holds the debugger's reserved text are
  // not listed.
  bool isReservedMember(const QString &name) const override;
  // The replacement text of a preprocessor macro at the evaluation's
  // source position (the context's source line, else the source line of
  // the frame's program counter), from the macro information of the unit
  // that holds the source file (programs built with -g3); none without
  // one.
  std::optional<QString> macroDefinition(const QString &identifier) const override;

  // The VFP registers through the target's coprocessor moves; false when
  // the target cannot reach them.
  bool readSingle(int n, uint32_t &value) const;
  bool writeSingle(int n, uint32_t value) const;
  bool readDouble(int k, uint64_t &value) const;
  bool writeDouble(int k, uint64_t value) const;

private:
  ARMTargetInterface *target() const;
  uint32_t coreRegister(int number) const;
  void setCoreRegister(int number, uint32_t value);
  // One 4-byte piece of a register, in and out of target byte order.
  void storePiece(unsigned char *out, uint32_t value, int length) const;
  uint32_t loadPiece(const unsigned char *in, int length) const;
  void readTargetMemory(TargetMemoryInterface *memory, uint32_t address, int length, void *destination,
                        bool passErrors);
  void writeTargetMemory(TargetMemoryInterface *memory, uint32_t address, int length, const void *source);

  ARMDebugger *arm;
};
