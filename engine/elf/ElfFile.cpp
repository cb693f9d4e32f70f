#include "ElfFile.h"

#include "ElfSection.h"
#include "ElfSegment.h"
#include "ElfSymbol.h"
#include "FileReplacement.h"
#include "HException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr bool hostBigEndian()
{
  return false;  // every host we build for is little-endian
}

uint32_t reverse32(uint32_t v)
{
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

uint16_t reverse16(uint16_t v)
{
  return uint16_t((v >> 8) | (v << 8));
}

}

ElfFile::ElfFile(bool armSymbols, bool demangle)
  : armSymbols(armSymbols), demangle(demangle)
{
}

ElfFile::~ElfFile()
{
  clear();
}

void ElfFile::clear()
{
  for (ElfSymbol *s : byName)
    delete s;
  for (ElfSymbol *s : others)
    delete s;
  for (ElfSegment *s : segmentList)
    delete s;
  byName.clear();
  byAddress.clear();
  others.clear();
  sectionList.clear();
  sectionStore.clear();
  segmentList.clear();
  sectionsNamed = false;
  stringTable = nullptr;
  linkedByAds = false;
  imageData.reset();
  size = 0;
  bigEndian = false;
  elfHeader = Elf32Header{};
  filePath = Path();
}

bool ElfFile::isElfFile(const Path &path)
{
  QFile file(path.toString());
  if (!file.open(QIODevice::ReadOnly))
    return false;
  char bytes[52];
  if (file.read(bytes, 52) != 52)
    return false;
  return bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

void ElfFile::load(const Path &path)
{
  clear();
  const QString name = path.toString();
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw HException("cannot open " + name);
  const qint64 fileSize = file.size();
  if (fileSize < 0 || fileSize > qint64(0xFFFFFFFFu))
    throw HException("cannot read " + name);
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[fileSize ? fileSize : 1]);
  if (!bytes)
    throw HException("out of memory reading " + name);
  if (file.read(reinterpret_cast<char *>(bytes.get()), fileSize) != fileSize) {
    file.close();
    throw HException("cannot read " + name);
  }
  file.close();
  if (fileSize < 4 || std::memcmp(bytes.get(), "\x7F" "ELF", 4) != 0)
    throw HException("invalid ELF file: " + name);
  try {
    adopt(bytes.release(), true, uint32_t(fileSize), path);
  } catch (const std::bad_alloc &) {
    clear();
    throw HException("out of memory reading " + name);
  } catch (...) {
    clear();
    throw;
  }
}

void ElfFile::truncated() const
{
  throw HException("truncated ELF file: " + filePath.toString());
}

uint32_t ElfFile::swap32(uint32_t value) const
{
  return bigEndian != hostBigEndian() ? reverse32(value) : value;
}

uint16_t ElfFile::swap16(uint16_t value) const
{
  return bigEndian != hostBigEndian() ? reverse16(value) : value;
}

void ElfFile::swap32InPlace(void *location) const
{
  uint32_t v;
  std::memcpy(&v, location, 4);
  v = swap32(v);
  std::memcpy(location, &v, 4);
}

void ElfFile::swap16InPlace(void *location) const
{
  uint16_t v;
  std::memcpy(&v, location, 2);
  v = swap16(v);
  std::memcpy(location, &v, 2);
}

uint32_t ElfFile::read32(const unsigned char *p) const
{
  return bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

uint16_t ElfFile::read16(const unsigned char *p) const
{
  return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

void ElfFile::write32(unsigned char *p, uint32_t v) const
{
  for (int i = 0; i < 4; ++i)
    p[bigEndian ? 3 - i : i] = uint8_t(v >> (8 * i));
}

void ElfFile::decodeHeader()
{
  const unsigned char *p = imageData.get();
  std::memcpy(elfHeader.e_ident, p, 16);
  elfHeader.e_type = read16(p + 16);
  elfHeader.e_machine = read16(p + 18);
  elfHeader.e_version = read32(p + 20);
  elfHeader.e_entry = read32(p + 24);
  elfHeader.e_phoff = read32(p + 28);
  elfHeader.e_shoff = read32(p + 32);
  elfHeader.e_flags = read32(p + 36);
  elfHeader.e_ehsize = read16(p + 40);
  elfHeader.e_phentsize = read16(p + 42);
  elfHeader.e_phnum = read16(p + 44);
  elfHeader.e_shentsize = read16(p + 46);
  elfHeader.e_shnum = read16(p + 48);
  elfHeader.e_shstrndx = read16(p + 50);
}

void ElfFile::setImage(std::unique_ptr<unsigned char[]> image, uint32_t imageBytes, const Path &name)
{
  take(image.release(), true, imageBytes, name);
}

void ElfFile::setImageView(unsigned char *image, uint32_t imageBytes, const Path &name)
{
  take(image, false, imageBytes, name);
}

void ElfFile::take(unsigned char *image, bool owned, uint32_t imageBytes, const Path &name)
{
  try {
    adopt(image, owned, imageBytes, name);
  } catch (const std::bad_alloc &) {
    clear();
    throw HException(name.isEmpty() ? QString("out of memory reading an ELF image") : "out of memory reading " + name.toString());
  } catch (...) {
    clear();
    throw;
  }
}

void ElfFile::adopt(unsigned char *image, bool owned, uint32_t imageBytes, const Path &from)
{
  // The image is the model's (or borrowed) from here on, whatever fails.
  std::unique_ptr<unsigned char[], ElfImageRelease> held(image, ElfImageRelease{owned});
  clear();
  filePath = from;
  imageData = std::move(held);
  size = imageBytes;
  if (!imageData || size < Elf::EhdrSize || std::memcmp(imageData.get(), "\x7F" "ELF", 4) != 0) {
    clear();
    throw HException("invalid ELF file: " + from.toString());
  }
  const unsigned char elfClass = imageData[Elf::EI_CLASS];
  if (elfClass != Elf::ELFCLASS32) {
    clear();
    throw HException(QString("unsupported ELF file (%1): ")
                         .arg(elfClass == Elf::ELFCLASS64 ? QString("ELFCLASS64")
                                                          : QString("class %1").arg(elfClass))
                     + from.toString());
  }
  bigEndian = imageData[Elf::EI_DATA] != Elf::ELFDATA2LSB;
  decodeHeader();
  unsigned char *base = imageData.get();

  // The bytes from offset on for length bytes; an offset at or past the end
  // of the image is truncation even for no bytes.
  auto bytesAt = [&](uint64_t offset, uint64_t length) {
    if (offset >= size || length > size - offset)
      truncated();
    return base + offset;
  };
  auto readWords = [this](const unsigned char *p, uint32_t *w, int count) {
    for (int k = 0; k < count; ++k)
      w[k] = read32(p + 4 * k);
  };

  // Segments.  The table offset must lie inside the image even for an empty
  // table.
  const unsigned char *table = bytesAt(elfHeader.e_phoff, uint64_t(elfHeader.e_phnum) * Elf::PhdrSize);
  for (unsigned i = 0; i < elfHeader.e_phnum; ++i) {
    Elf32ProgramHeader h;
    readWords(table + i * Elf::PhdrSize, &h.p_type, 8);
    unsigned char *contents = nullptr;
    if (h.p_filesz)
      contents = bytesAt(h.p_offset, h.p_filesz);
    segmentList.push_back(new ElfSegment(this, h, contents));
  }

  // Sections.
  table = bytesAt(elfHeader.e_shoff, uint64_t(elfHeader.e_shnum) * Elf::ShdrSize);
  // The sections live in one block; the list points into it (the block is
  // never grown past what is reserved here).
  sectionStore.reserve(elfHeader.e_shnum);
  sectionList.reserve(elfHeader.e_shnum);
  for (unsigned i = 0; i < elfHeader.e_shnum; ++i) {
    Elf32SectionHeader h;
    readWords(table + i * Elf::ShdrSize, &h.sh_name, 10);
    unsigned char *contents = nullptr;
    if (h.sh_type != Elf::SHT_NOBITS && h.sh_type != Elf::SHT_NULL && h.sh_size)
      contents = bytesAt(h.sh_offset, h.sh_size);
    sectionStore.emplace_back(this, int(i), h, contents);
    sectionList.push_back(&sectionStore.back());
  }

  // Names.
  // Every name is read once here, so that a bad one fails the load.
  if (elfHeader.e_shstrndx && section(elfHeader.e_shstrndx)) {
    for (ElfSection *s : sectionList)
      s->rawName();
    sectionsNamed = true;
  }
  stringTable = sectionByName(".strtab");

  if (ElfSection *comment = sectionByName(".comment")) {
    static const char ads[] = "ARM Linker, ADS1.2";
    linkedByAds = comment->contentSize() >= sizeof ads - 1 && std::memcmp(comment->contents(), ads, sizeof ads - 1) == 0;
  }

  // Symbols.
  if (ElfSection *symtab = sectionByName(".symtab")) {
    const Elf32SectionHeader &sh = symtab->header();
    uint32_t count = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
    // The entries are 16 bytes apart whatever sh_entsize says: keep the
    // count inside the section's bytes.
    count = std::min<uint32_t>(count, symtab->contentSize() / Elf::SymSize);
    if (!symbolObjects) {
      if (stringTable)
        for (uint32_t i = 0; i < count; ++i)
          symbolName(read32(symtab->contents() + i * Elf::SymSize));
      count = 0;
    }
    byName.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const unsigned char *p = symtab->contents() + i * Elf::SymSize;
      Elf32SymbolEntry e;
      e.st_name = read32(p);
      e.st_value = read32(p + 4);
      e.st_size = read32(p + 8);
      e.st_info = p[12];
      e.st_other = p[13];
      e.st_shndx = read16(p + 14);
      const char *raw = stringTable ? symbolName(e.st_name) : "";
      QString name = demangle ? demangleSymbolName(raw, linkedByAds) : QString::fromLatin1(raw);
      ElfSymbol *symbol = newSymbol(name, e, p);
      if (name.isEmpty() || name.startsWith('$')) {
        others.push_back(symbol);
      } else {
        byName.push_back(symbol);
        if (section(e.st_shndx))
          byAddress.push_back(symbol);
      }
    }
  }
  std::sort(byName.begin(), byName.end(), [](ElfSymbol *a, ElfSymbol *b) { return a->name() < b->name(); });
  std::sort(byAddress.begin(), byAddress.end(), [](ElfSymbol *a, ElfSymbol *b) { return a->value() < b->value(); });
}

ElfSymbol *ElfFile::newSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location)
{
  return new ElfSymbol(name, entry, location);
}

void ElfFile::save(const Path &path) const
{
  const QString name = path.toString();
  // A regular file is replaced only once the whole image is written; a
  // device or FIFO is written to, never replaced by a file.
  FileReplacement file(name);
  if (!file.open())
    throw HException("cannot open " + name);
  if (!file.write(reinterpret_cast<const char *>(imageData.get()), size) || !file.commit())
    throw HException("write read " + name);
}

ElfSection *ElfFile::section(int index) const
{
  if (index < 0 || index >= int(sectionList.size()))
    return nullptr;
  return sectionList[size_t(index)];
}

ElfSection *ElfFile::sectionByName(const QString &name) const
{
  // Few sections, few lookups: a scan, the last of equal names winning.
  if (!sectionsNamed)
    return nullptr;
  for (size_t i = sectionList.size(); i-- > 0;)
    if (name == QLatin1StringView(sectionList[i]->rawName()))
      return sectionList[i];
  return nullptr;
}

const char *ElfFile::symbolName(uint32_t offset) const
{
  if (!stringTable)
    return "";
  return stringTable->stringAt(offset);
}

const char *ElfFile::sectionString(const QString &sectionName, uint32_t offset) const
{
  ElfSection *s = sectionByName(sectionName);
  if (!s)
    throw HException("no section " + sectionName + " in ELF file: " + filePath.toString());
  return s->stringAt(offset);
}

ElfSymbol *ElfFile::findSymbol(const QString &name) const
{
  auto it = std::lower_bound(byName.begin(), byName.end(), name,
                             [](ElfSymbol *s, const QString &n) { return s->name() < n; });
  return it != byName.end() && (*it)->name() == name ? *it : nullptr;
}

ElfSymbol *ElfFile::symbolAt(uint32_t address) const
{
  if (byAddress.empty())
    return nullptr;
  auto it = std::lower_bound(byAddress.begin(), byAddress.end(), address,
                             [](ElfSymbol *s, uint32_t a) { return s->value() < a; });
  if (it != byAddress.end() && (*it)->value() == address)
    return *it;
  if (it == byAddress.begin())
    return nullptr;
  return *(it - 1);
}

namespace
{
bool isObjectSymbol(const ElfSymbol *s)
{
  return s->type() == Elf::STT_OBJECT;
}

// The first of the address-sorted symbols valued value or more.
std::vector<ElfSymbol *>::const_iterator firstValued(const std::vector<ElfSymbol *> &byAddress, uint32_t value)
{
  return std::lower_bound(byAddress.begin(), byAddress.end(), value,
                          [](ElfSymbol *s, uint32_t a) { return s->value() < a; });
}
}

// The first symbol meeting test among those valued address, else (with
// searchBackwards) the nearest earlier symbol meeting it.
template <typename Test>
static ElfSymbol *symbolMeeting(const std::vector<ElfSymbol *> &byAddress, uint32_t address, bool searchBackwards,
                                Test test)
{
  auto it = firstValued(byAddress, address);
  for (auto at = it; at != byAddress.end() && (*at)->value() == address; ++at)
    if (test(*at))
      return *at;
  if (!searchBackwards)
    return nullptr;
  while (it != byAddress.begin()) {
    --it;
    if (test(*it))
      return *it;
  }
  return nullptr;
}

ElfSymbol *ElfFile::objectSymbolAt(uint32_t address, bool searchBackwards) const
{
  return symbolMeeting(byAddress, address, searchBackwards, isObjectSymbol);
}

ElfSymbol *ElfFile::functionSymbolAt(uint32_t address, bool searchBackwards, bool functionsFromGlobals) const
{
  return symbolMeeting(byAddress, address, searchBackwards, [&](const ElfSymbol *s) {
    if (s->type() == Elf::STT_FUNC || s->type() == 13)
      return true;
    if (!functionsFromGlobals || s->binding() != Elf::STB_GLOBAL)
      return false;
    const ElfSection *in = section(s->entry().st_shndx);
    return in && (in->header().sh_flags & Elf::SHF_EXECINSTR);
  });
}

bool ElfFile::symbolExtent(uint32_t address, bool &isFunction, uint32_t &length) const
{
  const ElfSymbol *at = symbolAt(address);
  if (!at)
    return false;
  const uint32_t value = at->value();
  auto it = firstValued(byAddress, value);
  for (; it != byAddress.end() && (*it)->value() == value; ++it) {
    if ((*it)->type() == Elf::STT_FUNC || isObjectSymbol(*it)) {
      isFunction = (*it)->type() == Elf::STT_FUNC;
      break;
    }
  }
  for (; it != byAddress.end(); ++it) {
    if ((*it)->value() > value && ((*it)->type() == Elf::STT_FUNC || isObjectSymbol(*it))) {
      length = (*it)->value() - address;
      break;
    }
  }
  return true;
}

bool ElfFile::symbolsAtAddress(uint32_t address, std::vector<ElfSymbol *> &list) const
{
  const ElfSymbol *at = symbolAt(address);
  if (!at)
    return false;
  const uint32_t value = at->value();
  for (auto it = firstValued(byAddress, value); it != byAddress.end() && (*it)->value() == value; ++it)
    list.push_back(*it);
  return true;
}

ElfSegment *ElfFile::segmentContaining(uint32_t address) const
{
  for (ElfSegment *s : segmentList) {
    const Elf32ProgramHeader &h = s->header();
    if (h.p_type == Elf::PT_LOAD && h.p_filesz && h.p_vaddr <= address && uint64_t(address) < uint64_t(h.p_vaddr) + h.p_memsz)
      return s;
  }
  return nullptr;
}

ElfSegment *ElfFile::segmentAtOffset(uint32_t offset) const
{
  for (ElfSegment *s : segmentList) {
    const Elf32ProgramHeader &h = s->header();
    if (h.p_type == Elf::PT_LOAD && h.p_filesz && h.p_offset <= offset && uint64_t(offset) < uint64_t(h.p_offset) + h.p_filesz)
      return s;
  }
  return nullptr;
}

unsigned char *ElfFile::readMemory(uint32_t address, uint32_t length, bool virtualNotPhysical,
                                   unsigned char *destination, unsigned char fill)
{
  const uint64_t end = uint64_t(address) + length;
  if (end > 0xFFFFFFFFull + 1 || (end > 0xFFFFFFFFull && length))
    return nullptr;
  if (!destination) {
    for (ElfSegment *s : segmentList) {
      const Elf32ProgramHeader &h = s->header();
      const uint32_t base = virtualNotPhysical ? h.p_vaddr : h.p_paddr;
      if (s->contents() && base <= address && end <= uint64_t(base) + h.p_filesz)
        return s->contents() + (address - base);
    }
    return nullptr;
  }
  std::memset(destination, fill, length);
  for (ElfSegment *s : segmentList) {
    const Elf32ProgramHeader &h = s->header();
    if (!s->contents())
      continue;
    const uint64_t base = virtualNotPhysical ? h.p_vaddr : h.p_paddr;
    const uint64_t from = std::max<uint64_t>(base, address);
    const uint64_t to = std::min<uint64_t>(base + h.p_filesz, end);
    if (from < to)
      std::memcpy(destination + (from - address), s->contents() + (from - base), size_t(to - from));
  }
  return destination;
}

uint32_t ElfFile::adjustAddress(uint32_t address) const
{
  return address;
}

uint32_t ElfFile::readULEB128(const unsigned char *&cursor, const unsigned char *end)
{
  uint32_t result = 0;
  unsigned shift = 0;
  while (cursor < end) {
    const unsigned char byte = *cursor++;
    if (shift < 32)
      result |= uint32_t(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80))
      break;
  }
  return result;
}

int32_t ElfFile::readSLEB128(const unsigned char *&cursor, const unsigned char *end)
{
  uint32_t result = 0;
  unsigned shift = 0;
  unsigned char byte = 0;
  while (cursor < end) {
    byte = *cursor++;
    if (shift < 32)
      result |= uint32_t(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80))
      break;
  }
  if ((byte & 0x40) && shift < 32)
    result |= ~uint32_t(0) << shift;
  return int32_t(result);
}
