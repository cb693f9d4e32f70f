#pragma once

#include "ExpressionParser.h"

#include <QList>

class DebugMarkerType;
class MemoryBlockInterface;

// The expression parser that reaches a debugged target: a stack of memory
// blocks over the variables being decoded or assigned, read and written in
// the target's byte order.  Subclasses give the target's memory of four
// address spaces and its registers through the ten pure operations below,
// and the symbol operations of ExpressionParser.
class DebugExpressionParser : public ExpressionParser
{
public:
  // Blocks of variables up to this size are copied in one target read.
  static const int MaxCopiedSize = 1024;
  // Register contents larger than this are refused ("register too large").
  static const int MaxRegisterSize = 4096;

  DebugExpressionParser(Lexer *lexer, bool bigEndian);
  ~DebugExpressionParser() override;

  // Through the current block: size 8 an IEEE double, otherwise a single.
  virtual double readFloat(int size);
  virtual void writeFloat(int size, double value);
  virtual void readSpace3(uint32_t address, int length, void *destination) = 0;
  virtual void writeSpace3(uint32_t address, int length, const void *source) = 0;
  virtual void readSpace2(uint32_t address, int length, void *destination) = 0;
  virtual void writeSpace2(uint32_t address, int length, const void *source) = 0;
  virtual void readSpace1(uint32_t address, int length, void *destination) = 0;
  virtual void writeSpace1(uint32_t address, int length, const void *source) = 0;
  virtual void readSpace0(uint32_t address, int length, void *destination) = 0;
  virtual void writeSpace0(uint32_t address, int length, const void *source) = 0;
  virtual void readRegister(uint32_t number, int length, void *destination) = 0;
  virtual void writeRegister(uint32_t number, int length, const void *source) = 0;

  // Makes a block for the marker's bytes and puts it on top of the stack.
  void pushMemoryBlock(const DebugMarkerType *marker, bool lazy);
  // Deletes the top block; nothing on an empty stack.
  void popMemoryBlock();
  // Writes a changed copy back to where the marker lives.
  void flushMemoryBlock(const DebugMarkerType *marker);
  // The top block, null when the stack is empty.
  MemoryBlockInterface *currentBlock() const;
  int memoryBlockCount() const { return int(m_blocks.size()); }
  bool bigEndian() const { return m_bigEndian; }

  // The space's operation above: 0, 1 or 2, any other space is space 3.
  void readSpace(uint32_t space, uint32_t address, int length, void *destination);
  void writeSpace(uint32_t space, uint32_t address, int length, const void *source);

private:
  QList<MemoryBlockInterface *> m_blocks;  // the front is the current block
  bool m_bigEndian;
};
