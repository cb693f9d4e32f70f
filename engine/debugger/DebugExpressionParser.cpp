#include "DebugExpressionParser.h"

#include "DebugMarkerType.h"
#include "Encodings.h"
#include "LazyMemoryBlock.h"
#include "MemoryBlock.h"
#include "ParserException.h"

#include <algorithm>
#include <cstring>
#include <memory>

DebugExpressionParser::DebugExpressionParser(Lexer *lexer, bool bigEndian)
  : ExpressionParser(lexer), m_bigEndian(bigEndian)
{
}

DebugExpressionParser::~DebugExpressionParser()
{
  qDeleteAll(m_blocks);
}

MemoryBlockInterface *DebugExpressionParser::currentBlock() const
{
  return m_blocks.isEmpty() ? nullptr : m_blocks.front();
}

double DebugExpressionParser::readFloat(int size)
{
  MemoryBlockInterface *block = currentBlock();
  if (!block)
    return 0.0;
  if (size == 8) {
    uint64_t bits = block->readUint(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  uint32_t bits = uint32_t(block->readUint(4));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return double(f);
}

void DebugExpressionParser::writeFloat(int size, double value)
{
  MemoryBlockInterface *block = currentBlock();
  if (!block)
    return;
  if (size == 8) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    block->writeUint(bits, 8);
    return;
  }
  float f = float(value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  block->writeUint(bits, 4);
}

void DebugExpressionParser::readSpace(uint32_t space, uint32_t address, int length, void *destination)
{
  switch (space) {
  case 0:
    readSpace0(address, length, destination);
    break;
  case 1:
    readSpace1(address, length, destination);
    break;
  case 2:
    readSpace2(address, length, destination);
    break;
  default:
    readSpace3(address, length, destination);
    break;
  }
}

void DebugExpressionParser::writeSpace(uint32_t space, uint32_t address, int length, const void *source)
{
  switch (space) {
  case 0:
    writeSpace0(address, length, source);
    break;
  case 1:
    writeSpace1(address, length, source);
    break;
  case 2:
    writeSpace2(address, length, source);
    break;
  default:
    writeSpace3(address, length, source);
    break;
  }
}

void DebugExpressionParser::pushMemoryBlock(const DebugMarkerType *marker, bool lazy)
{
  if (!marker || marker->kind() > DebugMarkerType::Constant)
    return;
  uint32_t n = marker->size();
  uint32_t offset = uint32_t(marker->offset());
  MemoryBlockInterface *block = nullptr;
  if (marker->kind() == DebugMarkerType::Register) {
    uint64_t total = uint64_t(n) + offset;
    if (total > uint64_t(MaxRegisterSize))
      throw ParserException("register too large");
    auto copy = std::make_unique<MemoryBlock>(int(total), m_bigEndian);
    if (total > 0)
      readRegister(uint32_t(marker->location()), int(total), copy->data());
    copy->setOffset(int(offset));
    block = copy.release();
  } else if (marker->kind() == DebugMarkerType::Constant) {
    // A constant holds at most its 64-bit value; a part of it (a member of
    // a structure held as a value) starts at the marker's offset.
    const int size = int(std::min<uint64_t>(uint64_t(n) + offset, 8));
    auto *copy = new MemoryBlock(size, m_bigEndian);
    if (size > 0)
      writeUintN(copy->data(), 0, marker->location(), size, m_bigEndian);
    copy->setOffset(int(std::min<uint32_t>(offset, uint32_t(size))));
    block = copy;
  } else {
    uint32_t address = uint32_t(marker->location()) + offset;
    if (lazy || n > uint32_t(MaxCopiedSize)) {
      block = new LazyMemoryBlock(this, m_bigEndian, int(marker->kind()), address);
    } else {
      auto copy = std::make_unique<MemoryBlock>(int(n), m_bigEndian);
      if (n > 0)
        readSpace(marker->kind(), address, int(n), copy->data());
      block = copy.release();
    }
  }
  m_blocks.prepend(block);
}

void DebugExpressionParser::popMemoryBlock()
{
  if (m_blocks.isEmpty())
    return;
  delete m_blocks.takeFirst();
}

void DebugExpressionParser::flushMemoryBlock(const DebugMarkerType *marker)
{
  MemoryBlockInterface *block = currentBlock();
  if (!block || !marker)
    return;
  block->rewind();
  auto *copy = dynamic_cast<MemoryBlock *>(block);
  if (!copy)
    return;
  uint32_t offset = uint32_t(marker->offset());
  switch (marker->kind()) {
  case DebugMarkerType::Constant:
    throw ParserException("can't update a constant");
  case DebugMarkerType::Register: {
    uint64_t total = std::min<uint64_t>(uint64_t(marker->size()) + offset, uint64_t(copy->size()));
    if (total > 0)
      writeRegister(uint32_t(marker->location()), int(total), copy->data());
    break;
  }
  default:
    if (marker->kind() <= DebugMarkerType::Space3) {
      int n = int(std::min<uint64_t>(marker->size(), uint64_t(copy->size())));
      if (n > 0)
        writeSpace(marker->kind(), uint32_t(marker->location()) + offset, n, copy->data());
    }
    break;
  }
}
