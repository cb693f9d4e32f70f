#include "ElfFileESClass.h"

#include "Checksums.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "ElfSymbol.h"
#include "HException.h"

#include <memory>
#include <vector>

namespace {

const ESHostMethod elfFileMethods[] = {
    {"load", "ElfFile.prototype.load", 1, 0, "<b>ElfFile.load(path)</b> loads Elf file from <i>path</i>."},
    {"save", "ElfFile.prototype.save", 1, 1, "<b>ElfFile.save(path)</b> saves Elf file to <i>path</i>."},
    {"peekUint32", "ElfFile.prototype.peekUint32", 2, 2, "<b>ElfFile.peekUint32(address, virtualNotPhysical)</b> returns a 32-bit word peeked from <i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address otherwise it is a physical address."},
    {"pokeUint32", "ElfFile.prototype.pokeUint32", 3, 3, "<b>ElfFile.pokeUint32(address, value, virtualNotPhysical)</b> poke a <i>value</i> to 32-bit word located at <i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address otherwise it is a physical address."},
    {"peekBytes", "ElfFile.prototype.peekBytes", 4, 4, "<b>ElfFile.peekBytes(address, length, virtualNotPhysical, padding)</b> returns byte array containing <i>length</i> bytes peeked from <i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address otherwise it is a physical address. If <i>padding</i> is defined, it specifies the byte value used to fill gaps in the program."},
    {"pokeBytes", "ElfFile.prototype.pokeBytes", 3, 5, "<b>ElfFile.pokeBytes(address, byteArray, virtualNotPhysical)</b> poke byte array <i>byteArray</i> to <i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address otherwise it is a physical address."},
    {"crc32", "ElfFile.prototype.crc32", 4, 6, "<b>ElfFile.crc32(address, length, virtualNotPhysical, padding)</b> returns the CRC-32 checksum of an address range <i>length</i> bytes long, located at <i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address otherwise it is a physical address. If <i>padding</i> is defined, it specifies the byte value used to fill gaps in the program. This function computes a CRC-32 checksum on a block of data using the standard CRC-32 polynomial (0x04C11DB7) with an initial value of 0xFFFFFFFF. Note that this implementation doesn't reflect the input or the output and the result is inverted."},
    {"symbolValue", "ElfFile.prototype.symbolValue", 1, 7, "<b>ElfFile.symbolValue(symbol)</b> returns the value of <i>symbol</i> in Elf file."},
    {"isLittleEndian", "ElfFile.prototype.isLittleEndian", 0, 8, "<b>ElfFile.isLittleEndian()</b> returns true if the Elf file has numbers encoded as little endian."},
    {"getEntryPoint", "ElfFile.prototype.getEntryPoint", 0, 9, "<b>ElfFile.getEntryPoint()</b> returns the entry point in the ELF file."},
    {"findProgram", "ElfFile.prototype.findProgram", 1, 10, "<b>ElfFile.findProgram(address)</b> returns an object with <i>start</i>, the <i>data</i> and the <i>size</i> to allocate of the Elf program that contains <i>address</i>."},
    {"getSection", "ElfFile.prototype.getSection", 1, 11, "<b>ElfFile.getSection(name)</b> returns an object with <i>start</i> and the <i>data</i> of the Elf section corresponding to the <i>name</i>."},
};

void setProperty(ESContext *c, ESObject *object, const char *name, const ESValue &value)
{
  c->putProperty(object, internAtom(QString::fromLatin1(name)), value);
}

// Byte arrays of section and segment contents; the engine's arrays take an
// int count.
ESValue byteArray(ESContext *c, const unsigned char *bytes, uint32_t count)
{
  return c->byteArrayValue(bytes, bytes ? int(std::min<uint32_t>(count, 0x7FFFFFFF)) : 0);
}

} // namespace

ElfFileESClass::ElfFileESClass() : ESClass("ElfFile"), elfFile(true, true) {}

ESObject *ElfFileESClass::initialise(ESContext *context)
{
  return ESHostObject::define(context, className, elfFileMethods, this);
}

void ElfFileESClass::call(ESContext *c, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  switch (function->methodIndex) {
  case Load:
  case Save: {
    const QString path = toString(c, args[0]);
    if (function->methodIndex == Save) {
      // Saving an empty model would replace the file by nothing.
      if (!elfFile.isLoaded())
        c->throwPlainError(QStringLiteral("no ELF file loaded"));
      // As the other writers of scripts: true when the file is written,
      // false when it can't be opened or written (a full device).
      bool saved = true;
      try {
        elfFile.save(Path(path));
      } catch (const HException &) {
        saved = false;
      }
      args[0] = ESValue::fromBool(saved);
      return;
    }
    try {
      elfFile.load(Path(path));
    } catch (const HException &e) {
      c->throwPlainError(QString::fromStdString(e.message));
    }
    args[0] = ESValue();
    return;
  }
  case PeekUint32: {
    const unsigned char *p = elfFile.readMemory(toUint32(c, args[0]), 4, ESHostObject::flagArgument(args[1]));
    args[0] = p ? ESValue::fromNumber(elfFile.read32(p)) : ESValue();
    return;
  }
  case PokeUint32: {
    const uint32_t address = toUint32(c, args[0]);
    const uint32_t value = toUint32(c, args[1]);
    unsigned char *p = elfFile.readMemory(address, 4, ESHostObject::flagArgument(args[2]));
    if (p)
      elfFile.write32(p, value);
    args[0] = ESValue();
    return;
  }
  case PeekBytes:
    args[0] = readBytes(c, args, false);
    return;
  case Crc32:
    args[0] = readBytes(c, args, true);
    return;
  case PokeBytes: {
    const uint32_t address = toUint32(c, args[0]);
    int count = 0;
    std::unique_ptr<uint8_t[]> bytes(c->toByteArray(args[1], count));
    const bool isVirtual = ESHostObject::flagArgument(args[2]);
    unsigned char *p = count > 0 ? elfFile.readMemory(address, uint32_t(count), isVirtual) : nullptr;
    if (p)
      std::copy(bytes.get(), bytes.get() + count, p);
    args[0] = ESValue::fromBool(p != nullptr);
    return;
  }
  case SymbolValue: {
    const ElfSymbol *symbol = elfFile.findSymbol(toString(c, args[0]));
    if (!symbol) {
      args[0] = ESValue();
      return;
    }
    // An ARM function's value carries the Thumb state in bit 0; scripts get
    // the function's address, as the ARM tools show it.
    uint32_t value = symbol->value();
    if (elfFile.header().e_machine == 40 && symbol->type() == 2)
      value &= ~1u;
    args[0] = ESValue::fromNumber(value);
    return;
  }
  case IsLittleEndian:
    args[0] = ESValue::fromBool(elfFile.isLoaded() && elfFile.header().e_ident[Elf::EI_DATA] == 1);
    return;
  case GetEntryPoint:
    args[0] = ESValue::fromNumber(elfFile.header().e_entry);
    return;
  case FindProgram: {
    const uint32_t address = doubleToUint32(stringToNumber(toString(c, args[0])));
    const ElfSegment *segment = elfFile.segmentContaining(address);
    if (!segment) {
      args[0] = ESValue();
      return;
    }
    const Elf32ProgramHeader &h = segment->header();
    ESObject *result = c->newPlainObject();
    setProperty(c, result, "start", ESValue::fromNumber(h.p_paddr));
    setProperty(c, result, "size", ESValue::fromNumber(h.p_memsz));
    setProperty(c, result, "data", byteArray(c, segment->contents(), h.p_filesz));
    args[0] = ESValue::fromObject(result);
    return;
  }
  case GetSection: {
    const ElfSection *section = elfFile.sectionByName(toString(c, args[0]));
    if (!section) {
      args[0] = ESValue();
      return;
    }
    ESObject *result = c->newPlainObject();
    setProperty(c, result, "start", ESValue::fromNumber(section->header().sh_addr));
    setProperty(c, result, "data", byteArray(c, section->contents(), section->contentSize()));
    args[0] = ESValue::fromObject(result);
    return;
  }
  default:
    ESClass::call(c, function, thisObject, argc, args);
    return;
  }
}

ESValue ElfFileESClass::readBytes(ESContext *c, ESValue *args, bool checksum)
{
  const uint32_t address = toUint32(c, args[0]);
  const int32_t length = toInt32(c, args[1]);
  const bool isVirtual = ESHostObject::flagArgument(args[2]);
  const uint8_t padding = args[3].isUndefined() ? 0 : uint8_t(toUint32(c, args[3]));
  if (length < 1)
    return ESValue();
  // A byte array is a script array of numbers: keep it to the size the
  // engine converts arrays of.
  if (!checksum && length > (1 << 26))
    c->throwRangeError(QStringLiteral("length too large"));
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(size_t(length));
  } catch (const std::bad_alloc &) {
    c->throwRangeError(QStringLiteral("length too large"));
  }
  elfFile.readMemory(address, uint32_t(length), isVirtual, buffer.data(), padding);
  if (checksum)
    return ESValue::fromNumber(crc32(buffer.data(), buffer.size()));
  return c->byteArrayValue(buffer.data(), length);
}
