#pragma once

#include "ElfSection.h"
#include "ElfTypes.h"
#include "Path.h"

#include <QString>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

class ElfSection;
class ElfSegment;
class ElfSymbol;

// Frees the image an ElfFile owns, leaves one it borrows.
struct ElfImageRelease
{
  bool owned = true;
  void operator()(unsigned char *p) const
  {
    if (owned)
      delete[] p;
  }
};

// One 32-bit ELF file (executable or object) held in memory as one image.
// Headers are decoded once at load into host-order records; the image keeps
// the file's bytes, so patches made through readMemory pointers are exactly
// what save writes back.  Every table and offset taken from the file is
// checked against the image before use.
class ElfFile
{
public:
  ElfFile(bool armSymbols = true, bool demangle = true);
  virtual ~ElfFile();

  ElfFile(const ElfFile &) = delete;
  ElfFile &operator=(const ElfFile &) = delete;

  // Replaces the model by the file's contents.  Throws HException "cannot
  // open ", "cannot read ", "invalid ELF file: " or "truncated ELF file: "
  // followed by the path; a failed load leaves the model empty.
  void load(const Path &path);
  // Replaces the model by an image already in memory (ownership passes).
  // An image held in memory; name is what messages and path() give for it
  // (a file, or an archive member as "archive(member)").
  void setImage(std::unique_ptr<unsigned char[]> image, uint32_t size, const Path &name = Path());
  // The same for an image the model only borrows: the caller keeps it
  // alive (and writable, where the model's users patch it) until the model
  // is cleared, loaded again or destroyed.
  void setImageView(unsigned char *image, uint32_t size, const Path &name = Path());
  // Writes the image to path through a temporary file that is renamed over
  // the target, so a failed write leaves both the model and the old file.
  void save(const Path &path) const;
  void clear();

  static bool isElfFile(const Path &path);

  // Whether a load makes an object for every symbol (the default).  A
  // reader that walks ".symtab" itself turns them off: the symbol lists
  // stay empty and the lookups find nothing, while a load still checks
  // every symbol's name as it does with them.
  void setSymbolObjects(bool make) { symbolObjects = make; }
  bool makesSymbolObjects() const { return symbolObjects; }

  bool isBigEndian() const { return bigEndian; }
  bool isLinkedByAds() const { return linkedByAds; }
  bool isLoaded() const { return imageData != nullptr; }
  // The file the image was loaded from; after setImage, the name given.
  const Path &path() const { return filePath; }
  // The decoded ELF header; zeroes when empty.
  const Elf32Header &header() const { return elfHeader; }
  const unsigned char *image() const { return imageData.get(); }
  unsigned char *image() { return imageData.get(); }
  uint32_t imageSize() const { return size; }

  int sectionCount() const { return int(sectionList.size()); }
  ElfSection *section(int index) const;
  ElfSection *sectionByName(const QString &name) const;
  const std::vector<ElfSegment *> &segments() const { return segmentList; }

  const std::vector<ElfSymbol *> &symbolsByName() const { return byName; }
  const std::vector<ElfSymbol *> &symbolsByAddress() const { return byAddress; }
  const std::vector<ElfSymbol *> &otherSymbols() const { return others; }

  const char *symbolName(uint32_t offset) const;
  const char *sectionString(const QString &sectionName, uint32_t offset) const;
  ElfSymbol *findSymbol(const QString &name) const;
  ElfSymbol *symbolAt(uint32_t address) const;
  // Among the symbols valued address, the first data object; else, with
  // searchBackwards, the nearest earlier one; else null.
  ElfSymbol *objectSymbolAt(uint32_t address, bool searchBackwards) const;
  // The same for functions (STT_FUNC, or 13 for Thumb code); with
  // functionsFromGlobals a global symbol in an executable section counts
  // as a function too.
  ElfSymbol *functionSymbolAt(uint32_t address, bool searchBackwards, bool functionsFromGlobals) const;
  // Whether the symbol at or below address is a function or a data object,
  // and the distance from address to the next later function or object
  // (length left alone when there is none); false without a symbol.
  bool symbolExtent(uint32_t address, bool &isFunction, uint32_t &length) const;
  // Every symbol valued as symbolAt(address), in address order; false when
  // none.
  bool symbolsAtAddress(uint32_t address, std::vector<ElfSymbol *> &list) const;

  ElfSegment *segmentContaining(uint32_t virtualAddress) const;
  ElfSegment *segmentAtOffset(uint32_t fileOffset) const;

  // Bytes of the program image.  Without destination: a writable pointer
  // into the image when one segment holds the whole range, else null.  With
  // destination: the destination filled with fill, then every segment's
  // overlapping file bytes copied to their places.
  unsigned char *readMemory(uint32_t address, uint32_t length, bool virtualNotPhysical,
                            unsigned char *destination = nullptr, unsigned char fill = 0);

  virtual uint32_t adjustAddress(uint32_t address) const;

  // Byte order of the file against the host.
  uint32_t swap32(uint32_t value) const;
  uint16_t swap16(uint16_t value) const;
  int32_t swapSigned32(int32_t value) const { return int32_t(swap32(uint32_t(value))); }
  int16_t swapSigned16(int16_t value) const { return int16_t(swap16(uint16_t(value))); }
  void swap32InPlace(void *location) const;
  void swap16InPlace(void *location) const;
  // File-order words inside the image, read safely at any alignment.
  uint32_t read32(const unsigned char *location) const;
  uint16_t read16(const unsigned char *location) const;
  void write32(unsigned char *location, uint32_t value) const;

  // LEB128 numbers at a cursor that stops at end; the cursor ends after the
  // last byte read.  Bits beyond the 32nd are dropped.
  static uint32_t readULEB128(const unsigned char *&cursor, const unsigned char *end);
  static int32_t readSLEB128(const unsigned char *&cursor, const unsigned char *end);

  // Text dumps.
  void dump(FILE *stream) const;
  void dumpHeader(FILE *stream) const;

protected:
  // Makes the symbol object of one entry; a derived file makes its own kind.
  virtual ElfSymbol *newSymbol(const QString &name, const Elf32SymbolEntry &entry,
                               const unsigned char *location);

  bool armSymbols;
  bool demangle;

private:
  void adopt(unsigned char *image, bool owned, uint32_t size, const Path &path);
  void take(unsigned char *image, bool owned, uint32_t size, const Path &name);
  [[noreturn]] void truncated() const;
  void decodeHeader();

  Elf32Header elfHeader{};
  std::vector<ElfSegment *> segmentList;
  std::vector<ElfSection *> sectionList;
  std::vector<ElfSection> sectionStore;
  // Whether sections are found by name (the file has a section-header
  // string table).
  bool sectionsNamed = false;
  bool symbolObjects = true;
  std::vector<ElfSymbol *> byName;
  std::vector<ElfSymbol *> byAddress;
  std::vector<ElfSymbol *> others;
  bool linkedByAds = false;
  Path filePath;
  std::unique_ptr<unsigned char[], ElfImageRelease> imageData;
  uint32_t size = 0;
  bool bigEndian = false;
  ElfSection *stringTable = nullptr;
};

// Display name of a symbol: names beginning "_Z" or "__Z" demangled, others
// unchanged.
QString demangleSymbolName(const char *rawName, bool linkedByAds);
