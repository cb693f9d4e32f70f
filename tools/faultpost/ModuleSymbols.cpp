#include "ModuleSymbols.h"

#include "HException.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <cstdlib>
#include <elf.h>
#include <map>
#include <lzma.h>
#include <zlib.h>

namespace {

// A bounds-checked reader over one byte range of a file.
class Cursor
{
public:
  Cursor(const QByteArray &bytes, uint64_t start, uint64_t end, const QString &name)
      : bytes_(bytes), at_(start), end_(std::min<uint64_t>(end, uint64_t(bytes.size()))), name_(name)
  {
    if (at_ > end_)
      at_ = end_;
  }

  [[noreturn]] void fail(const QString &what) const
  {
    throw HException(QStringLiteral("%1: offset %2: %3").arg(name_).arg(at_).arg(what));
  }
  void need(uint64_t n) const
  {
    if (n > end_ - at_)
      fail(QStringLiteral("unexpected end of data"));
  }
  uint64_t u(int size)
  {
    need(uint64_t(size));
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | uint8_t(bytes_[qsizetype(at_ + uint64_t(i))]);
    at_ += uint64_t(size);
    return value;
  }
  uint8_t u8() { return uint8_t(u(1)); }
  uint16_t u16() { return uint16_t(u(2)); }
  uint32_t u32() { return uint32_t(u(4)); }
  uint64_t u64() { return u(8); }
  uint64_t uleb()
  {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = u8();
      if (shift < 64)
        value |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80))
        return value;
      if (shift > 70)
        fail(QStringLiteral("LEB128 number too long"));
    }
  }
  int64_t sleb()
  {
    int64_t value = 0;
    int shift = 0;
    uint8_t b;
    do {
      b = u8();
      if (shift < 64)
        value |= int64_t(uint64_t(b & 0x7f) << shift);
      shift += 7;
      if (shift > 77)
        fail(QStringLiteral("LEB128 number too long"));
    } while (b & 0x80);
    if (shift < 64 && (b & 0x40))
      value |= int64_t(~uint64_t(0) << shift);
    return value;
  }
  QByteArray cstring()
  {
    const char *base = bytes_.constData();
    uint64_t stop = at_;
    while (stop < end_ && base[stop])
      ++stop;
    if (stop >= end_)
      fail(QStringLiteral("unterminated string"));
    QByteArray s(base + at_, qsizetype(stop - at_));
    at_ = stop + 1;
    return s;
  }
  void skip(uint64_t n)
  {
    need(n);
    at_ += n;
  }
  uint64_t at() const { return at_; }
  uint64_t end() const { return end_; }
  void seek(uint64_t to)
  {
    if (to > end_)
      fail(QStringLiteral("offset out of range"));
    at_ = to;
  }

private:
  const QByteArray &bytes_;
  uint64_t at_;
  uint64_t end_;
  QString name_;
};

struct Section
{
  QByteArray name;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
  uint64_t entsize = 0;
  uint64_t flags = 0;
};

QByteArray stringAt(const QByteArray &bytes, const Section *table, uint64_t offset)
{
  if (!table || offset >= table->size)
    return QByteArray();
  const char *base = bytes.constData() + table->offset + offset;
  const size_t room = size_t(table->size - offset);
  return QByteArray(base, qsizetype(strnlen(base, room)));
}

struct ElfImage
{
  std::vector<Section> sections;
  const Section *find(const char *name) const
  {
    for (const Section &s : sections)
      if (s.name == name)
        return &s;
    return nullptr;
  }
};

ElfImage readElf(const QByteArray &bytes, const QString &name, ModuleSymbols &symbols)
{
  Cursor c(bytes, 0, uint64_t(bytes.size()), name);
  c.need(64);
  if (std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0)
    c.fail(QStringLiteral("not an ELF file"));
  if (uint8_t(bytes[EI_CLASS]) != ELFCLASS64 || uint8_t(bytes[EI_DATA]) != ELFDATA2LSB)
    c.fail(QStringLiteral("not a 64-bit little-endian ELF file"));
  c.seek(32);
  const uint64_t phoff = c.u64();
  const uint64_t shoff = c.u64();
  c.seek(54);
  const uint16_t phentsize = c.u16();
  const uint16_t phnum = c.u16();
  const uint16_t shentsize = c.u16();
  const uint16_t shnum = c.u16();
  const uint16_t shstrndx = c.u16();
  if (phnum && phentsize < sizeof(Elf64_Phdr))
    c.fail(QStringLiteral("bad program header size"));
  for (uint16_t i = 0; i < phnum; ++i) {
    Cursor p(bytes, 0, uint64_t(bytes.size()), name);
    p.seek(std::min<uint64_t>(phoff + uint64_t(i) * phentsize, uint64_t(bytes.size())));
    const uint32_t type = p.u32();
    p.u32();
    ModuleSymbols::Segment segment;
    segment.offset = p.u64();
    segment.address = p.u64();
    p.u64();
    segment.size = p.u64();
    if (type == PT_LOAD)
      symbols.segments.push_back(segment);
  }
  ElfImage image;
  if (shnum && shentsize < sizeof(Elf64_Shdr))
    c.fail(QStringLiteral("bad section header size"));
  for (uint16_t i = 0; i < shnum; ++i) {
    Cursor s(bytes, 0, uint64_t(bytes.size()), name);
    s.seek(std::min<uint64_t>(shoff + uint64_t(i) * shentsize, uint64_t(bytes.size())));
    Section section;
    const uint32_t nameOffset = s.u32();
    section.type = s.u32();
    section.flags = s.u64();
    s.u64();
    section.offset = s.u64();
    section.size = s.u64();
    section.link = s.u32();
    s.u32();
    s.u64();
    section.entsize = s.u64();
    if (section.type != SHT_NOBITS &&
        (section.offset > uint64_t(bytes.size()) || section.size > uint64_t(bytes.size()) - section.offset))
      s.fail(QStringLiteral("section %1 lies outside the file").arg(i));
    if (section.type == SHT_NOBITS)
      section.size = 0;
    section.name = QByteArray::number(nameOffset); // resolved below
    image.sections.push_back(section);
  }
  if (shstrndx < image.sections.size()) {
    const Section names = image.sections[shstrndx];
    for (Section &s : image.sections)
      s.name = stringAt(bytes, &names, s.name.toULongLong());
  }
  return image;
}

// The most a compressed section may grow to: far above any real line
// table, low enough that a forged size cannot exhaust memory.
constexpr uint64_t maxInflatedSection = uint64_t(1) << 30;

// Replaces a section compressed in the file (SHF_COMPRESSED, as
// `objcopy --compress-debug-sections` and distributions' debug files have
// them) by its inflated bytes, appended to bytes.  A section compressed in
// a way this reader does not know is dropped (size 0).
void inflateSection(QByteArray &bytes, Section &section, const QString &name)
{
  if (!(section.flags & SHF_COMPRESSED) || section.size == 0)
    return;
  Cursor c(bytes, section.offset, section.offset + section.size, name);
  const uint32_t type = c.u32();
  c.u32();
  const uint64_t size = c.u64();
  c.u64();
  if (type != ELFCOMPRESS_ZLIB) {
    section.size = 0;
    return;
  }
  if (size > maxInflatedSection)
    c.fail(QStringLiteral("compressed section %1 claims %2 bytes").arg(QString::fromLatin1(section.name)).arg(size));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  z_stream z = {};
  if (inflateInit(&z) != Z_OK)
    c.fail(QStringLiteral("cannot inflate"));
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()) + c.at());
  z.avail_in = uInt(c.end() - c.at());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(size);
  const int result = inflate(&z, Z_FINISH);
  const uint64_t produced = z.total_out;
  inflateEnd(&z);
  if (result != Z_STREAM_END || produced != size)
    c.fail(QStringLiteral("damaged compressed section %1").arg(QString::fromLatin1(section.name)));
  section.offset = uint64_t(bytes.size());
  section.size = size;
  section.flags &= ~uint64_t(SHF_COMPRESSED);
  bytes += out;
}

// The xz stream of .gnu_debugdata (an ELF file of its own holding the
// symbols a stripped library keeps for backtraces), decoded.
QByteArray unxz(const char *data, size_t size, const QString &name)
{
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&z, 256u << 20, 0) != LZMA_OK)
    throw HException(QStringLiteral("%1: cannot decode .gnu_debugdata").arg(name));
  QByteArray out;
  char chunk[65536];
  z.next_in = reinterpret_cast<const uint8_t *>(data);
  z.avail_in = size;
  lzma_ret result = LZMA_OK;
  while (result == LZMA_OK) {
    z.next_out = reinterpret_cast<uint8_t *>(chunk);
    z.avail_out = sizeof chunk;
    result = lzma_code(&z, LZMA_FINISH);
    out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
    if (uint64_t(out.size()) > maxInflatedSection)
      result = LZMA_MEMLIMIT_ERROR;
  }
  lzma_end(&z);
  if (result != LZMA_STREAM_END)
    throw HException(QStringLiteral("%1: damaged .gnu_debugdata").arg(name));
  return out;
}

void readSymbols(const QByteArray &bytes, const ElfImage &image, const Section *table, ModuleSymbols &symbols)
{
  if (!table || table->link >= image.sections.size())
    return;
  const Section *strings = &image.sections[table->link];
  const uint64_t count = table->size / sizeof(Elf64_Sym);
  for (uint64_t i = 0; i < count; ++i) {
    Elf64_Sym sym;
    std::memcpy(&sym, bytes.constData() + table->offset + i * sizeof(Elf64_Sym), sizeof sym);
    if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_value == 0)
      continue;
    ModuleSymbols::Function f;
    f.address = sym.st_value;
    f.size = sym.st_size;
    f.name = displayFunctionName(stringAt(bytes, strings, sym.st_name));
    symbols.functions.push_back(f);
  }
}

// One DWARF line program unit of .debug_line.
void readLineUnit(const QByteArray &bytes, Cursor &c, const Section *lineStrings, const Section *strings,
                  ModuleSymbols &symbols)
{
  uint64_t length = c.u32();
  bool dwarf64 = false;
  if (length == 0xffffffff) {
    length = c.u64();
    dwarf64 = true;
  }
  c.need(length);
  const uint64_t unitEnd = c.at() + length;
  Cursor u = c;
  c.seek(unitEnd);
  const uint16_t version = u.u16();
  if (version < 2 || version > 5)
    u.fail(QStringLiteral("unsupported line table version %1").arg(version));
  int addressSize = 8;
  if (version >= 5) {
    addressSize = u.u8();
    u.u8();
  }
  const uint64_t headerLength = dwarf64 ? u.u64() : u.u32();
  u.need(headerLength);
  const uint64_t programStart = u.at() + headerLength;
  const uint8_t minInstruction = u.u8();
  if (version >= 4)
    u.u8();
  const bool defaultIsStmt = u.u8() != 0;
  const int8_t lineBase = int8_t(u.u8());
  const uint8_t lineRange = u.u8();
  const uint8_t opcodeBase = u.u8();
  if (lineRange == 0)
    u.fail(QStringLiteral("line range of 0"));
  std::vector<uint8_t> standardLengths(opcodeBase ? opcodeBase - 1 : 0);
  for (uint8_t &n : standardLengths)
    n = u.u8();

  QStringList directories;
  QStringList files;
  auto formString = [&](uint64_t form) -> QByteArray {
    switch (form) {
    case 0x08: // string
      return u.cstring();
    case 0x1f: // line_strp
      return stringAt(bytes, lineStrings, dwarf64 ? u.u64() : u.u32());
    case 0x0e: // strp
      return stringAt(bytes, strings, dwarf64 ? u.u64() : u.u32());
    default:
      u.fail(QStringLiteral("unsupported string form 0x%1").arg(form, 0, 16));
    }
  };
  auto skipForm = [&](uint64_t form) -> uint64_t {
    switch (form) {
    case 0x0b: return u.u8();
    case 0x05: return u.u16();
    case 0x06: return u.u32();
    case 0x07: return u.u64();
    case 0x0f: return u.uleb();
    case 0x1e: u.skip(16); return 0;
    case 0x09: u.skip(u.uleb()); return 0;
    default: u.fail(QStringLiteral("unsupported form 0x%1").arg(form, 0, 16));
    }
  };
  if (version >= 5) {
    for (int pass = 0; pass < 2; ++pass) {
      const uint8_t formatCount = u.u8();
      std::vector<std::pair<uint64_t, uint64_t>> format;
      for (uint8_t i = 0; i < formatCount; ++i) {
        const uint64_t type = u.uleb();
        format.emplace_back(type, u.uleb());
      }
      const uint64_t count = u.uleb();
      if (count > 1000000)
        u.fail(QStringLiteral("implausible entry count %1").arg(count));
      for (uint64_t i = 0; i < count; ++i) {
        QByteArray path;
        uint64_t directory = 0;
        for (const auto &f : format) {
          if (f.first == 1) // DW_LNCT_path
            path = formString(f.second);
          else if (f.first == 2) // DW_LNCT_directory_index
            directory = skipForm(f.second);
          else
            skipForm(f.second);
        }
        QString text = QString::fromUtf8(path);
        if (pass == 1 && !text.startsWith(QLatin1Char('/')) && directory < uint64_t(directories.size()))
          text = directories[int(directory)] + QLatin1Char('/') + text;
        (pass == 0 ? directories : files).append(text);
      }
    }
  } else {
    directories.append(QString());
    for (;;) {
      const QByteArray d = u.cstring();
      if (d.isEmpty())
        break;
      directories.append(QString::fromUtf8(d));
    }
    files.append(QString());
    for (;;) {
      const QByteArray f = u.cstring();
      if (f.isEmpty())
        break;
      const uint64_t directory = u.uleb();
      u.uleb();
      u.uleb();
      QString text = QString::fromUtf8(f);
      if (!text.startsWith(QLatin1Char('/')) && directory > 0 && directory < uint64_t(directories.size()))
        text = directories[int(directory)] + QLatin1Char('/') + text;
      files.append(text);
    }
  }
  const uint32_t fileBase = uint32_t(symbols.files.size());
  symbols.files += files;

  u.seek(programStart);
  uint64_t address = 0;
  uint32_t file = 1, line = 1;
  bool isStmt = defaultIsStmt;
  (void)isStmt;
  std::vector<ModuleSymbols::Line> rows;
  auto appendRow = [&] {
    ModuleSymbols::Line row;
    row.address = address;
    row.line = line;
    row.file = fileBase + file;
    rows.push_back(row);
  };
  auto endSequence = [&] {
    // A row is followed by a higher address in a sound table; one that is
    // not covers nothing (never the wrapped-around difference).
    for (size_t i = 0; i + 1 < rows.size(); ++i)
      rows[i].size = rows[i + 1].address > rows[i].address ? rows[i + 1].address - rows[i].address : 0;
    if (!rows.empty())
      rows.back().size = address > rows.back().address ? address - rows.back().address : 0;
    // Rows of one line that follow each other are one range.
    for (const ModuleSymbols::Line &row : rows) {
      if (row.size == 0 || row.address == 0)
        continue;
      ModuleSymbols::Line *last = symbols.lines.empty() ? nullptr : &symbols.lines.back();
      if (last && last->line == row.line && last->file == row.file && last->address + last->size == row.address)
        last->size += row.size;
      else
        symbols.lines.push_back(row);
    }
    rows.clear();
  };
  // The program ends with its unit; the next unit's header is not code.
  while (u.at() < unitEnd) {
    const uint8_t op = u.u8();
    if (op >= opcodeBase) {
      const uint8_t adjusted = uint8_t(op - opcodeBase);
      address += uint64_t(adjusted / lineRange) * minInstruction;
      line = uint32_t(int64_t(line) + lineBase + adjusted % lineRange);
      appendRow();
    } else if (op == 0) {
      const uint64_t size = u.uleb();
      u.need(size);
      const uint64_t next = u.at() + size;
      if (size > 0) {
        const uint8_t sub = u.u8();
        if (sub == 1) { // end_sequence
          appendRow();
          endSequence();
          address = 0;
          file = 1;
          line = 1;
        } else if (sub == 2) {
          address = u.u(std::min<int>(addressSize, int(size - 1)));
        }
      }
      u.seek(next);
    } else {
      switch (op) {
      case 1: appendRow(); break;
      case 2: address += u.uleb() * minInstruction; break;
      case 3: line = uint32_t(int64_t(line) + u.sleb()); break;
      case 4: file = uint32_t(u.uleb()); break;
      case 5: u.uleb(); break;
      case 6: isStmt = !isStmt; break;
      case 7: break;
      case 8: address += uint64_t((255 - opcodeBase) / lineRange) * minInstruction; break;
      case 9: address += u.u16(); break;
      case 10: case 11: break;
      case 12: u.uleb(); break;
      default:
        for (uint8_t i = 0; i < standardLengths[op - 1]; ++i)
          u.uleb();
      }
    }
  }
  // A v4 table counts its files from 1 with our entry 0 empty; a v5 one
  // from 0.  Entries naming no file are dropped later.
}

QString buildIdFrom(const QByteArray &bytes, const ElfImage &image)
{
  for (const Section &s : image.sections) {
    if (s.type != SHT_NOTE || s.name != ".note.gnu.build-id" || s.size < 16)
      continue;
    Cursor c(bytes, s.offset, s.offset + s.size, QString());
    const uint32_t nameSize = c.u32();
    const uint32_t descSize = c.u32();
    const uint32_t type = c.u32();
    c.skip((nameSize + 3) & ~3u);
    if (type != NT_GNU_BUILD_ID || descSize > s.size)
      return QString();
    c.need(descSize);
    return QString::fromLatin1(bytes.mid(qsizetype(c.at()), qsizetype(descSize)).toHex());
  }
  return QString();
}

} // namespace

QString displayFunctionName(const QByteArray &symbol)
{
  int status = 0;
  char *demangled = abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status);
  QString name = status == 0 && demangled ? QString::fromUtf8(demangled) : QString::fromUtf8(symbol);
  std::free(demangled);
  // Parts the compiler split off ("[clone .cold]", "[clone .isra.0]") are
  // the function they came from.
  while (name.endsWith(QLatin1Char(']'))) {
    const int at = name.lastIndexOf(QStringLiteral(" [clone "));
    if (at < 0)
      break;
    name.truncate(at);
  }
  // Drop the parameter list: the last top-level "(...)" group ending the
  // name, keeping "operator()" and template arguments.
  if (name.endsWith(QLatin1Char(')')) || name.endsWith(QStringLiteral(") const"))) {
    int depth = 0;
    for (int i = name.size() - 1; i >= 0; --i) {
      const QChar ch = name[i];
      if (ch == QLatin1Char(')'))
        ++depth;
      else if (ch == QLatin1Char('(') && --depth == 0) {
        if (!name.left(i).endsWith(QStringLiteral("operator")))
          name.truncate(i);
        break;
      }
    }
  }
  return name;
}

namespace {

QStringList &debugFileDirectoryList()
{
  static QStringList dirs{QStringLiteral("/usr/lib/debug")};
  return dirs;
}

// What one ELF file holds and where its symbols may be found apart.
struct ElfReading
{
  bool hadSymbolTable = false;
  bool hadLines = false;
  QByteArray debugLink;
  uint32_t debugLinkCrc = 0;
};

void readElfInto(const QByteArray &fileBytes, const QString &name, ModuleSymbols &symbols, ElfReading &reading,
                 int depth)
{
  QByteArray bytes = fileBytes;
  ElfImage image = readElf(bytes, name, symbols);
  symbols.buildId = buildIdFrom(bytes, image);
  for (Section &section : image.sections)
    if (section.name == ".debug_line" || section.name == ".debug_line_str" || section.name == ".debug_str")
      inflateSection(bytes, section, name);
  const Section *symtab = image.find(".symtab");
  reading.hadSymbolTable = symtab && symtab->size > 0;
  readSymbols(bytes, image, symtab, symbols);
  readSymbols(bytes, image, image.find(".dynsym"), symbols);
  if (const Section *mini = image.find(".gnu_debugdata"); mini && mini->size > 0 && depth == 0) {
    // The symbols of the mini debug information are those of this file.
    const QByteArray inner = unxz(bytes.constData() + mini->offset, size_t(mini->size), name);
    ModuleSymbols extra;
    ElfReading ignored;
    readElfInto(inner, name + QStringLiteral(" (.gnu_debugdata)"), extra, ignored, depth + 1);
    symbols.functions.insert(symbols.functions.end(), extra.functions.begin(), extra.functions.end());
  }
  if (const Section *lines = image.find(".debug_line"); lines && lines->size > 0) {
    reading.hadLines = true;
    Cursor c(bytes, lines->offset, lines->offset + lines->size, name);
    const Section *lineStrings = image.find(".debug_line_str");
    const Section *strings = image.find(".debug_str");
    while (c.at() < c.end())
      readLineUnit(bytes, c, lineStrings, strings, symbols);
  }
  if (const Section *link = image.find(".gnu_debuglink"); link && link->size > 4) {
    Cursor c(bytes, link->offset, link->offset + link->size, name);
    reading.debugLink = c.cstring();
    c.seek(std::min<uint64_t>(link->offset + ((uint64_t(reading.debugLink.size()) + 4) & ~uint64_t(3)), c.end()));
    reading.debugLinkCrc = c.u32();
  }
}

QByteArray readWholeFile(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 31))
    return QByteArray();
  return file.readAll();
}

// The separate debug file of an object, found as gdb finds it: by build id
// below each debug directory, then by the debug link's name beside the
// object, in its .debug folder and below each debug directory; a file
// found by its link counts only when its CRC is the one the link records.
QString separateDebugFile(const QString &path, const QString &buildId, const ElfReading &reading)
{
  for (const QString &dir : debugFileDirectoryList())
    if (buildId.size() > 2) {
      const QString candidate =
          QStringLiteral("%1/.build-id/%2/%3.debug").arg(dir, buildId.left(2), buildId.mid(2));
      if (QFileInfo(candidate).isFile() && ModuleSymbols::buildIdOf(candidate) == buildId)
        return candidate;
    }
  if (reading.debugLink.isEmpty())
    return QString();
  const QString link = QString::fromUtf8(reading.debugLink);
  if (link.contains(QLatin1Char('/')))
    return QString();
  const QString objectDir = QFileInfo(path).absolutePath();
  QStringList candidates{objectDir + QLatin1Char('/') + link, objectDir + QStringLiteral("/.debug/") + link};
  for (const QString &dir : debugFileDirectoryList())
    candidates.append(dir + objectDir + QLatin1Char('/') + link);
  for (const QString &candidate : candidates) {
    if (QFileInfo(candidate).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
      continue;
    const QByteArray bytes = readWholeFile(candidate);
    if (bytes.isEmpty())
      continue;
    const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    if (crc == reading.debugLinkCrc)
      return candidate;
  }
  return QString();
}

} // namespace

void ModuleSymbols::setDebugFileDirectories(const QStringList &directories)
{
  debugFileDirectoryList() = directories;
}

ModuleSymbols ModuleSymbols::fromElfFile(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("cannot open %1").arg(path));
  if (file.size() > (qint64(1) << 31))
    throw HException(QStringLiteral("%1: file too large").arg(path));
  ModuleSymbols symbols;
  symbols.moduleName = QFileInfo(path).fileName();
  ElfReading reading;
  readElfInto(file.readAll(), path, symbols, reading, 0);
  if (!reading.hadSymbolTable || !reading.hadLines) {
    const QString debugPath = separateDebugFile(path, symbols.buildId, reading);
    if (!debugPath.isEmpty()) {
      // The debug file's symbols and lines at the object's own addresses;
      // its segments are those of the object.
      ModuleSymbols debug;
      ElfReading ignored;
      readElfInto(readWholeFile(debugPath), debugPath, debug, ignored, 0);
      symbols.functions.insert(symbols.functions.end(), debug.functions.begin(), debug.functions.end());
      if (!reading.hadLines) {
        const uint32_t base = uint32_t(symbols.files.size());
        symbols.files += debug.files;
        for (Line l : debug.lines) {
          l.file += base;
          symbols.lines.push_back(l);
        }
      }
    }
  }
  symbols.finish();
  return symbols;
}

ModuleSymbols ModuleSymbols::fromElf(const QByteArray &bytes, const QString &name)
{
  ModuleSymbols symbols;
  symbols.moduleName = QFileInfo(name).fileName();
  ElfReading reading;
  readElfInto(bytes, name, symbols, reading, 0);
  symbols.finish();
  return symbols;
}

QString ModuleSymbols::buildIdOf(const QString &path)
{
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return QString();
    const QByteArray bytes = file.readAll();
    ModuleSymbols ignored;
    return buildIdFrom(bytes, readElf(bytes, path, ignored));
  } catch (const HException &) {
    return QString();
  }
}

void ModuleSymbols::finish()
{
  std::sort(functions.begin(), functions.end(), [](const Function &a, const Function &b) {
    return a.address < b.address || (a.address == b.address && a.name.size() < b.name.size());
  });
  functions.erase(std::unique(functions.begin(), functions.end(),
                              [](const Function &a, const Function &b) { return a.address == b.address; }),
                  functions.end());
  std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.address < b.address; });
}

bool ModuleSymbols::addressOfFileOffset(uint64_t offset, uint64_t &address) const
{
  for (const Segment &s : segments)
    if (offset >= s.offset && offset - s.offset < s.size) {
      address = s.address + (offset - s.offset);
      return true;
    }
  return false;
}

const ModuleSymbols::Function *ModuleSymbols::functionAt(uint64_t address) const
{
  auto it = std::upper_bound(functions.begin(), functions.end(), address,
                             [](uint64_t a, const Function &f) { return a < f.address; });
  if (it == functions.begin())
    return nullptr;
  --it;
  if (address - it->address < std::max<uint64_t>(it->size, 1))
    return &*it;
  return nullptr;
}

bool ModuleSymbols::lineAt(uint64_t address, QString &file, uint32_t &line) const
{
  auto it = std::upper_bound(lines.begin(), lines.end(), address,
                             [](uint64_t a, const Line &l) { return a < l.address; });
  // Rows of several sequences may start at the same place; take the
  // last one covering address.
  while (it != lines.begin()) {
    --it;
    if (address - it->address < it->size) {
      if (it->file >= uint32_t(files.size()) || files[int(it->file)].isEmpty())
        return false;
      file = files[int(it->file)];
      line = it->line;
      return true;
    }
    if (address - it->address > (uint64_t(1) << 20))
      break;
  }
  return false;
}

QByteArray ModuleSymbols::toText() const
{
  QByteArray out;
  out.reserve(qsizetype(64 + 40 * (functions.size() + lines.size())));
  char row[64];
  auto put = [&](int n) { out.append(row, qsizetype(std::min<int>(n, int(sizeof row) - 1))); };
  out += "MODULE " + (buildId.isEmpty() ? QByteArray("0") : buildId.toLatin1()) + ' ' + moduleName.toUtf8() + '\n';
  for (const Segment &s : segments)
    put(std::snprintf(row, sizeof row, "LOAD %llx %llx %llx\n", (unsigned long long)s.offset,
                      (unsigned long long)s.address, (unsigned long long)s.size));
  for (int i = 0; i < files.size(); ++i)
    if (!files[i].isEmpty())
      out += "FILE " + QByteArray::number(i) + ' ' + files[i].toUtf8() + '\n';
  for (const Function &f : functions) {
    put(std::snprintf(row, sizeof row, "FUNC %llx %llx ", (unsigned long long)f.address, (unsigned long long)f.size));
    out += f.name.toUtf8();
    out += '\n';
  }
  for (const Line &l : lines)
    if (l.file < uint32_t(files.size()) && !files[int(l.file)].isEmpty())
      put(std::snprintf(row, sizeof row, "LINE %llx %llx %u %u\n", (unsigned long long)l.address,
                        (unsigned long long)l.size, l.line, l.file));
  return out;
}

ModuleSymbols ModuleSymbols::fromText(const QByteArray &text, const QString &name)
{
  ModuleSymbols symbols;
  int lineNumber = 0;
  auto fail = [&](const char *what) {
    throw HException(QStringLiteral("%1:%2: %3").arg(name).arg(lineNumber).arg(QLatin1String(what)));
  };
  std::map<uint32_t, QString> files;
  for (const QByteArray &row : text.split('\n')) {
    ++lineNumber;
    if (row.isEmpty())
      continue;
    const int space = row.indexOf(' ');
    const QByteArray kind = row.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : row.mid(space + 1);
    auto fields = [&](int n) {
      QList<QByteArray> parts;
      QByteArray tail = rest;
      for (int i = 0; i + 1 < n; ++i) {
        const int s = tail.indexOf(' ');
        if (s < 0)
          fail("missing field");
        parts.append(tail.left(s));
        tail = tail.mid(s + 1);
      }
      parts.append(tail);
      return parts;
    };
    auto number = [&](const QByteArray &field, int base) {
      bool ok = false;
      const qulonglong v = field.toULongLong(&ok, base);
      if (!ok)
        fail("bad number");
      return uint64_t(v);
    };
    if (kind == "MODULE") {
      const QList<QByteArray> f = fields(2);
      symbols.buildId = f[0] == "0" ? QString() : QString::fromLatin1(f[0]);
      symbols.moduleName = QString::fromUtf8(f[1]);
    } else if (kind == "LOAD") {
      const QList<QByteArray> f = fields(3);
      symbols.segments.push_back({number(f[0], 16), number(f[1], 16), number(f[2], 16)});
    } else if (kind == "FILE") {
      const QList<QByteArray> f = fields(2);
      const uint64_t n = number(f[0], 10);
      if (n > 10000000)
        fail("file number too large");
      files[uint32_t(n)] = QString::fromUtf8(f[1]);
    } else if (kind == "FUNC") {
      const QList<QByteArray> f = fields(3);
      symbols.functions.push_back({number(f[0], 16), number(f[1], 16), QString::fromUtf8(f[2])});
    } else if (kind == "LINE") {
      const QList<QByteArray> f = fields(4);
      Line l;
      l.address = number(f[0], 16);
      l.size = number(f[1], 16);
      l.line = uint32_t(number(f[2], 10));
      l.file = uint32_t(number(f[3], 10));
      if (!files.count(l.file))
        fail("line names an unknown file");
      symbols.lines.push_back(l);
    } else {
      fail("unknown record");
    }
  }
  if (symbols.moduleName.isEmpty())
    throw HException(QStringLiteral("%1: no MODULE record").arg(name));
  uint32_t highest = files.empty() ? 0 : files.rbegin()->first;
  for (uint32_t i = 0; i <= highest && !files.empty(); ++i)
    symbols.files.append(files.count(i) ? files[i] : QString());
  symbols.finish();
  return symbols;
}
