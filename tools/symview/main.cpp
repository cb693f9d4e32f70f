// symview: prints what the ELF and DWARF reader sees in an ELF file or in
// every ELF member of an ar archive, disassembles the executable sections as
// assembler source, compares the executable sections of two files, writes a
// register-group document from a program's global pointer variables, and
// patches three things of a file in place.
#include "ARMArchitecture.h"
#include "ARMElfFile.h"
#include "ARMElfSymbol.h"
#include "ARMInstructionSetDisassembler.h"
#include "ArgParse.h"
#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "DwarfLocationExpressionEvaluator.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "HException.h"
#include "Path.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdio_ext.h>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Dwarf;

namespace {

// A run ends early with its status after one message on standard error.
struct Exit
{
  int status;
};

[[noreturn]] void fail(const char *format, const std::string &argument = std::string())
{
  fprintf(stderr, format, argument.c_str());
  throw Exit{1};
}

// Whether the two paths name one existing file.
bool sameFile(const char *a, const char *b)
{
  struct stat first, second;
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

const char usageText[] =
  "usage: symview [options] elffile [outputfile]\n"
  "\n"
  "  -arch=v4t|v5te|v6|v6t2|v6m|v7m|v7em|v7r|v7a|v8m_baseline|v8m_mainline specify architecture for disassembly\n"
  "                 (default: the one the file's .ARM.attributes name)\n"
  "  -cmp elffile2  compare text sections of <elffile> with <elffile2>\n"
  "  -dwarf         show dwarf debugging information\n"
  "  -disassemble   disassemble\n"
  "  -header        show header\n"
  "  -mm            create register groups from globals\n"
  "  -programs      show programs\n"
  "  -sections      show sections\n"
  "  -symbols       show symbols\n"
  "  -setVFPflags   set Elf header to indicate VFP float format\n"
  "  -deTISection   change TI section to ARM\n"
  "  -relocations   show relocation sections\n"
  "  -ual           disassemble UAL\n"
  "  -ThumbSymbols  set bottom address of STT_FUNC symbols in .text section\n"
  "  -ARMAttributes display ARM attributes section\n"
  "  -ignoreDebugAranges do not .debug_aranges section\n";

class DwarfDumpArgParse : public ArgParse
{
public:
  explicit DwarfDumpArgParse(ErrorChannel &channel) : ArgParse(channel)
  {
    addOption("-header", Flag, 1, nullptr, &header);
    addOption("-programs", Flag, 1, nullptr, &programs);
    addOption("-sections", Flag, 1, nullptr, &sections);
    addOption("-symbols", Flag, 1, nullptr, &symbols);
    addOption("-dwarf", Flag, 1, nullptr, &dwarf);
    addOption("-disassemble", Flag, 1, nullptr, &disassemble);
    addOption("-ual", Flag, 1, nullptr, &ual);
    addOption("-arch", NextWord, 1, &architectureName);
    // The usage shows the joined form: take it as well.
    addOption("-arch=", Joined, 1, &architectureName);
    addOption("-cmp", NextWord, 1, &compareFile);
    addOption("-mm", Flag, 1, nullptr, &registerMap);
    addOption("-relocations", Flag, 1, nullptr, &relocations);
    addOption("-ARMAttributes", Flag, 1, nullptr, &armAttributes);
    addOption("-setVFPflags", Flag, 1, nullptr, &setVFPflags);
    addOption("-deTISection", Flag, 1, nullptr, &deTISection);
    addOption("-ThumbSymbols", Flag, 1, nullptr, &thumbSymbols);
    addOption("-ignoreDebugAranges", Flag, 1, nullptr, &ignoreDebugAranges);
  }

  void argument(const char *word) override
  {
    if (elfFile.empty())
      elfFile = word;
    else
      outputFile = word;
  }

  std::string elfFile, outputFile;
  const char *compareFile = nullptr;
  const char *architectureName = nullptr;
  bool header = false, programs = false, sections = false, symbols = false, dwarf = false, disassemble = false,
       ual = false, registerMap = false, relocations = false, armAttributes = false, setVFPflags = false,
       deTISection = false, thumbSymbols = false, ignoreDebugAranges = false;
};

// The architecture id of a name as the project system spells it ("v7EM"),
// in any case; 0 for a name it does not know.
int architectureId(const char *name)
{
  if (!name)
    return 0;
  if (int id = architectureFromName(name))
    return id;
  for (int id = 1; id <= v8M_Mainline; ++id)
    if (strcasecmp(name, architectureName(id)) == 0)
      return id;
  return 0;
}

// The names -arch takes, for the message that refuses another.
std::string knownArchitectureNames()
{
  std::string names;
  for (int id = 1; id <= v8M_Mainline; ++id) {
    if (id > 1)
      names += ", ";
    for (const char *c = architectureName(id); *c; ++c)
      names += char(tolower(static_cast<unsigned char>(*c)));
  }
  return names;
}

// The disassembly's text, gathered in a buffer and handed to the stream in
// big pieces (a line is several small writes).  The buffer is used over and
// over: a small file's whole output would cost a page fault per 4 KB.
class SourceWriter
{
public:
  explicit SourceWriter(FILE *out) : out(out), buffer(new char[capacity]) {}
  ~SourceWriter() { flush(); }
  SourceWriter(const SourceWriter &) = delete;
  SourceWriter &operator=(const SourceWriter &) = delete;

  void put(const char *text, size_t length)
  {
    if (capacity - used < length) {
      flush();
      if (length > capacity) {
        fwrite_unlocked(text, 1, length, out);
        return;
      }
    }
    memcpy(buffer.get() + used, text, length);
    used += length;
  }
  void put(const char *text) { put(text, strlen(text)); }
  void put(const std::string &text) { put(text.data(), text.size()); }
  void put(char c)
  {
    if (used == capacity)
      flush();
    buffer[used++] = c;
  }
  // "0x" and value in digits lower-case hexadecimal digits.
  void putHex(uint32_t value, int digits)
  {
    char text[12] = {'0', 'x'};
    for (int i = 0; i < digits; ++i)
      text[2 + i] = "0123456789abcdef"[(value >> (4 * (digits - 1 - i))) & 15];
    put(text, size_t(2 + digits));
  }
  void flush()
  {
    if (used)
      fwrite_unlocked(buffer.get(), 1, used, out);
    used = 0;
  }

private:
  static constexpr size_t capacity = 1 << 16;
  FILE *out;
  std::unique_ptr<char[]> buffer;
  size_t used = 0;
};

// A branch through a relocation of a relocatable object: the name of the
// symbol it refers to (a section symbol by its section's name).
struct BranchRelocation
{
  const char *name;
  unsigned type = 0;
  // The symbol of an R_ARM_NONE at the same offset (an unwinding table's
  // personality routine), else null.
  const char *none = nullptr;
};

// The addresses of a table of names, a bit each in a table some eight
// times as long as the names are many: most branch targets are named by no
// symbol, and for them one bit answers where the table would be searched.
class NamedAddressFilter
{
public:
  explicit NamedAddressFilter(const std::unordered_map<uint32_t, const char *> &names)
  {
    size_t count = 64;
    while (count < names.size() * 8)
      count <<= 1;
    mask = uint32_t(count - 1);
    bits.assign(count / 64, 0);
    for (const auto &name : names) {
      const uint32_t at = slot(name.first);
      bits[at >> 6] |= uint64_t(1) << (at & 63);
    }
  }
  // False when no name has the address.
  bool mayName(uint32_t address) const
  {
    const uint32_t at = slot(address);
    return (bits[at >> 6] >> (at & 63)) & 1;
  }

private:
  uint32_t slot(uint32_t address) const { return (address >> 1) & mask; }
  uint32_t mask = 0;
  std::vector<uint64_t> bits;
};

// The disassembler of symview.  A branch target is named by the first
// symbol at the address, by the relocation's symbol where the instruction
// has one, else it is left as a marker (markerByte and the eight hex
// digits of the target) that the writer turns into a local label, an
// offset from the instruction or the address once every target of the
// section is known.  Literal words are not looked up, so every PC-relative
// load keeps its bracketed form and reassembles unchanged.
class MyARMInstructionSetDisassembler : public ARMInstructionSetDisassembler
{
public:
  static constexpr char markerByte = '\x01';

  MyARMInstructionSetDisassembler(int architecture, const std::unordered_map<uint32_t, const char *> &symbols,
                                  const NamedAddressFilter &named)
    : ARMInstructionSetDisassembler(architecture, 0), symbols(symbols), named(named)
  {
  }

  void printAddress() override
  {
    if (relocation) {
      // The final target is the symbol plus the branch's distance from
      // its own address (the encoded addend).
      putText(relocation->name, strlen(relocation->name));
      const uint32_t distance = targetAddress - lineAddress;
      if (distance) {
        char text[16];
        const int n = int32_t(distance) < 0 ? snprintf(text, sizeof text, "-0x%X", 0u - distance)
                                            : snprintf(text, sizeof text, "+0x%X", distance);
        putText(text, size_t(n));
      }
      return;
    }
    if (named.mayName(targetAddress)) {
      auto it = symbols.find(targetAddress);
      if (it != symbols.end()) {
        putText(it->second, strlen(it->second));
        return;
      }
    }
    targets.push_back(targetAddress);
    char text[10];
    text[0] = markerByte;
    for (int i = 0; i < 8; ++i)
      text[1 + i] = "0123456789ABCDEF"[(targetAddress >> (28 - 4 * i)) & 15];
    putText(text, 9);
  }

  bool readWord(uint32_t, uint32_t &value) override
  {
    value = 0;
    return false;
  }

  // The address of the line's instruction, and the branch relocation at it.
  uint32_t lineAddress = 0;
  const BranchRelocation *relocation = nullptr;
  // Every target left as a marker.
  std::vector<uint32_t> targets;

private:
  const std::unordered_map<uint32_t, const char *> &symbols;
  const NamedAddressFilter &named;
};

// The local label of a target: by its address, and in a relocatable
// object (whose sections all start at 0) by its section too.
void appendHex(std::string &text, uint32_t value, int digits)
{
  for (int i = digits - 1; i >= 0; --i)
    text += "0123456789ABCDEF"[(value >> (4 * i)) & 15];
}

void appendLocalLabelName(std::string &text, uint32_t address, int section)
{
  char name[32] = {'.', 'L'};
  size_t n = 2;
  if (section >= 0) {
    char digits[12];
    int count = 0;
    for (unsigned v = unsigned(section); count == 0 || v; v /= 10)
      digits[count++] = char('0' + v % 10);
    while (count)
      name[n++] = digits[--count];
    name[n++] = '_';
  }
  for (int i = 7; i >= 0; --i)
    name[n++] = "0123456789ABCDEF"[(address >> (4 * i)) & 15];
  text.append(name, n);
}

std::string localLabelName(uint32_t address, int section)
{
  std::string name;
  appendLocalLabelName(name, address, section);
  return name;
}

// What the assembler source has to respect of the file: the architecture
// it is disassembled for, and whether the floating-point unit has 32
// doubleword registers (else an instruction naming d16 to d31, which code
// may hold for other units, is written as its encoding).
struct SourceRules
{
  int architecture = 0;
  bool fpu = true; // a floating-point or Advanced SIMD unit
  bool d32 = true;
};

// Whether a text is of a VFP or Advanced SIMD instruction.
bool isFloatingPoint(const char *text)
{
  return text[0] == 'v' || text[0] == 'f';
}

// Whether a VFP or Advanced SIMD text names one of d16 to d31.
bool namesHighDoubleRegister(const char *text)
{
  if (!isFloatingPoint(text))
    return false;
  for (const char *p = strchr(text, ' '); p && *p; ++p) {
    if (*p != 'd' || isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '_' ||
        !isdigit(static_cast<unsigned char>(p[1])))
      continue;
    char *end = nullptr;
    const long n = strtol(p + 1, &end, 10);
    if (n >= 16 && !isalnum(static_cast<unsigned char>(*end)) && *end != '_')
      return true;
  }
  return false;
}

bool startsWith(const char *text, const char *prefix)
{
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The instruction word as the assembler writes it back: ".inst" in ARM
// state, ".inst.n" or ".inst.w" in Thumb state.
std::string instructionWord(uint32_t encoding, bool thumb, bool wide)
{
  char buffer[32];
  if (!thumb)
    snprintf(buffer, sizeof buffer, ".inst 0x%08x", encoding);
  else if (wide)
    snprintf(buffer, sizeof buffer, ".inst.w 0x%08x", encoding);
  else
    snprintf(buffer, sizeof buffer, ".inst.n 0x%04x", encoding);
  return buffer;
}

// A permanently undefined encoding as "udf" with its number; false for
// other encodings.  The assembler has no 32-bit Thumb form for v6-M and
// v8-M Baseline: the word is written, the instruction in a comment.
bool undefinedInstruction(uint32_t encoding, bool thumb, bool wide, int architecture, std::string &text)
{
  char buffer[32];
  if (!thumb) {
    // cccc 0111 1111 imm12 1111 imm4, only with the AL condition.
    if ((encoding & 0xFFF000F0u) != 0xE7F000F0u)
      return false;
    snprintf(buffer, sizeof buffer, "udf #%u", ((encoding >> 4) & 0xFFF0u) | (encoding & 15));
  } else if (wide) {
    // 11110111 1111 imm4 1010 imm12.
    if ((encoding & 0xFFF0F000u) != 0xF7F0A000u)
      return false;
    snprintf(buffer, sizeof buffer, "udf.w #%u", ((encoding >> 4) & 0xF000u) | (encoding & 0xFFF));
    if (architecture == v6M || architecture == v8M_Baseline) {
      text = instructionWord(encoding, true, true) + "\t@ " + buffer;
      return true;
    }
  } else {
    if ((encoding & 0xFF00u) != 0xDE00u)
      return false;
    snprintf(buffer, sizeof buffer, "udf #%u", encoding & 0xFF);
  }
  text = buffer;
  return true;
}

// Texts that the assembler rejects or would encode differently from the
// bytes they came from:
// - an encoding that was not decoded (undefined, or a placeholder text
//   with "?" or an impossible register list) is written as "udf" where it
//   is one, else as the instruction word with the text as a comment;
// - so is a floating-point instruction in a file for no floating-point
//   unit, and one naming d16 to d31 for a unit with 16 of them (code for
//   other units, chosen at run time);
// - "nop" (its encoding depends on the architecture the source is
//   assembled for) and a VFP immediate (read by the assembler as a value,
//   not as its encoding) as the instruction word with the text as a
//   comment;
// - a one-register push or pop made by a load or store multiple as that
//   multiple, since the assembler makes a single load or store of
//   "push {r0}";
// - a 16-bit Thumb branch gets the ".n" width, so that the assembler
//   keeps the short encoding for a target it cannot see yet.
// Returns false when the text stands as it is.
bool exactForm(const char *text, size_t length, bool thumb, bool wide, uint32_t encoding, const SourceRules &rules,
               std::string &out)
{
  // The placeholders of texts that were not decoded: a mnemonic of "?",
  // and in floating-point texts an unknown system register "?????", an
  // impossible register list "{invalid register list}" or the
  // "vtbl/vtbx" of a table lookup.
  bool placeholder = text[0] == '?';
  if (text[0] == 'v' || text[0] == 'f')
    for (const char *c = strpbrk(text, "?{/"); c && !placeholder; c = strpbrk(c + 1, "?{/"))
      placeholder = *c != '{' || strncmp(c, "{invalid", 8) == 0;
  const bool undefined = text[0] == 'u' && strcmp(text, "undefined opcode") == 0;
  if (!length || undefined || placeholder) {
    if (undefinedInstruction(encoding, thumb, wide, rules.architecture, out))
      return true;
    out = instructionWord(encoding, thumb, wide);
    if (length && !undefined)
      out.append("\t@ ").append(text, length);
    return true;
  }
  if ((!rules.fpu && isFloatingPoint(text)) || (!rules.d32 && namesHighDoubleRegister(text))) {
    out = instructionWord(encoding, thumb, wide);
    out.append("\t@ ").append(text, length);
    return true;
  }
  // A 32-bit Thumb data-processing instruction with a shifted register
  // whose register is SP or PC: the assembler takes neither there (v8.1-M
  // gives some of these encodings to its long shifts).
  if (thumb && wide && (encoding & 0xFE000000u) == 0xEA000000u && ((encoding & 15) == 13 || (encoding & 15) == 15)) {
    out = instructionWord(encoding, thumb, wide);
    out.append("\t@ ").append(text, length);
    return true;
  }
  switch (text[0]) {
  case 'n':
    if (strcmp(text, "nop") != 0)
      return false;
    out = instructionWord(encoding, thumb, wide) + "\t@ nop";
    return true;
  case 'v':
    if (!startsWith(text, "vmov") || !memchr(text, '#', length))
      return false;
    out = instructionWord(encoding, thumb, true);
    out.append("\t@ ").append(text, length);
    return true;
  case 'b': {
    if (!thumb || wide)
      return false;
    // b and b<cond>: the mnemonic is 1 or 3 letters; "bl", "bx" and the
    // like are no conditions.
    static const char conditions[] = "eqnecsccmiplvsvchilsgeltgtlehslo";
    const char *blank = static_cast<const char *>(memchr(text, ' ', length));
    if (!blank)
      return false;
    const size_t n = size_t(blank - text);
    bool conditional = n == 1;
    if (n == 3)
      for (const char *c = conditions; *c && !conditional; c += 2)
        conditional = text[1] == c[0] && text[2] == c[1];
    if (!conditional)
      return false;
    out.assign(text, n).append(".n").append(blank, length - n);
    return true;
  }
  case 'p': {
    const bool push = startsWith(text, "push ") || startsWith(text, "push.w ");
    const bool pop = startsWith(text, "pop ") || startsWith(text, "pop.w ");
    if (!push && !pop)
      return false;
    const bool multiple = thumb ? (wide && (encoding & 0xFE500000u) == 0xE8000000u)
                                : ((encoding & 0x0E000000u) == 0x08000000u);
    const char *open = strchr(text, '{');
    if (!multiple || !open || strpbrk(open, ",-"))
      return false;
    if (!thumb) {
      // Keep the condition suffix of the ARM form.
      const char *blank = strchr(text, ' ');
      const size_t from = push ? 4 : 3;
      const std::string condition(text + from, size_t(blank - text) - from);
      out = std::string(push ? "stmdb" : "ldmia") + condition + " sp!, " + open;
    } else {
      out = std::string(push ? "stmdb.w" : "ldmia.w") + " sp!, " + open;
    }
    return true;
  }
  default:
    return false;
  }
}

// Member locations of -mm: no target behind it.
class MyDwarfLocationExpressionEvaluator : public DwarfLocationExpressionEvaluator
{
public:
  using DwarfLocationExpressionEvaluator::DwarfLocationExpressionEvaluator;
  uint32_t readMemoryWord(uint32_t) override { return 0; }
  uint32_t stackPointer() override { return 0; }
  uint32_t programCounter() override { return 0; }
  uint32_t readRegister(uint32_t) override { return 0; }
  uint64_t readTypedRegister(uint32_t, DwarfDebuggingInformationEntry *) override { return 0; }
  uint32_t readSized(uint32_t, uint32_t) override { return 0; }
  uint32_t threadLocalBase() override { return 0; }
  uint32_t frameAddress() override { return 0; }
  uint32_t relocateAddress(uint32_t address) override { return address; }
  void error(const char *) override {}
  void errorWithNumber(const char *, int) override {}
};

// Makes the pages of a large buffer at once rather than one fault at a
// time.
void populate(void *buffer, size_t size)
{
  const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (uintptr_t(buffer) + pageSize - 1) & ~(pageSize - 1);
  const uintptr_t last = (uintptr_t(buffer) + size) & ~(pageSize - 1);
  if (last > first + 16 * pageSize)
    madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
}

// A whole input file in memory: a regular file is mapped (privately, so
// that patches stay in memory until they are written back; writable only
// when patches are asked for, since the kernel copies every page of a
// writable private mapping that it fills in advance); anything else (a
// pipe) is read.  A large file's pages are all mapped at once; a small
// file's are mapped as they are first read, a run of them at a time, since
// a dump reads only part of it (the disassembly reads none of the
// debugging information, most of a small program's bytes).
class WholeFile
{
public:
  WholeFile(const std::string &path, bool writable)
  {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      const size_t size = size_t(st.st_size);
      const int populate = size > (size_t(1) << 20) ? MAP_POPULATE : 0;
      void *p = mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_PRIVATE | populate, fd, 0);
      if (p != MAP_FAILED) {
        close(fd);
        mapped = static_cast<unsigned char *>(p);
        length = size;
        return;
      }
    }
    if (fd >= 0)
      close(fd);
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
      fail("cannot open %s\n", path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
      fail("cannot open %s\n", path);
    copy.assign(bytes.begin(), bytes.end());
    length = copy.size();
  }
  ~WholeFile()
  {
    if (mapped)
      munmap(mapped, length);
  }
  WholeFile(const WholeFile &) = delete;
  WholeFile &operator=(const WholeFile &) = delete;

  unsigned char *data() { return mapped ? mapped : copy.data(); }
  size_t size() const { return length; }

private:
  unsigned char *mapped = nullptr;
  size_t length = 0;
  std::vector<unsigned char> copy;
};

// Replaces a file by bytes through a temporary file renamed over it, so a
// failed write keeps the old file whole.
void writeWholeFile(const std::string &path, const unsigned char *data, size_t size)
{
  QSaveFile file(QString::fromLocal8Bit(path.c_str()));
  // Unbuffered, so a short write is seen before the commit.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    fail("cannot write %s\n", path);
  if (file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size) || file.size() != qint64(size)) {
    file.cancelWriting();
    fail("cannot write %s\n", path);
  }
  if (!file.commit())
    fail("cannot write %s\n", path);
}

// The lists of the two walks over a section.
// One entry of ".symtab" as the disassembly takes it, read straight from
// the image: the fields, the value with the Thumb bit cleared and moved by
// the file's offset, and whether it names ARM or Thumb code.
struct TableSymbol
{
  Elf32SymbolEntry entry;
  uint32_t value;
  int kind;
  unsigned type() const { return entry.st_info & 0xF; }
  unsigned binding() const { return entry.st_info >> 4; }
};

// Texts one after another in one block, which grows by doubling.
class TextPool
{
public:
  void clear() { used = 0; }
  size_t size() const { return used; }
  size_t capacity() const { return room; }
  const char *data() const { return block.get(); }
  char *begin() { return block.get(); }
  void reserve(size_t bytes)
  {
    if (bytes > room)
      grow(bytes);
  }
  void append(const char *text, size_t length)
  {
    if (room - used < length)
      grow(std::max(room * 2, used + length));
    std::memcpy(block.get() + used, text, length);
    used += length;
  }

private:
  void grow(size_t bytes)
  {
    std::unique_ptr<char[]> bigger(new char[bytes]);
    if (used)
      std::memcpy(bigger.get(), block.get(), used);
    block = std::move(bigger);
    room = bytes;
  }

  std::unique_ptr<char[]> block;
  size_t used = 0, room = 0;
};

// A set of the addresses of one section, a bit each: a look-up where a
// sorted list would take a search per branch.
class AddressMarks
{
public:
  void reset(uint32_t start, uint32_t size)
  {
    first = start;
    count = size;
    bits.assign((size_t(size) + 63) / 64, 0);
  }
  // Whether the address lies in the section.
  bool covers(uint32_t address) const { return address - first < count; }
  void insert(uint32_t address)
  {
    const uint32_t at = address - first;
    bits[at >> 6] |= uint64_t(1) << (at & 63);
  }
  bool contains(uint32_t address) const
  {
    const uint32_t at = address - first;
    return at < count && ((bits[at >> 6] >> (at & 63)) & 1);
  }

private:
  uint32_t first = 0, count = 0;
  std::vector<uint64_t> bits;
};

struct DisassemblyScratch
{
  struct Line
  {
    // The texts lie in the pool one after another in the order of the
    // lines, each ended by a NUL; the encoding is read again from the
    // section's bytes.
    uint32_t length; // bytes of the text
    uint8_t size; // bytes of the instruction
    bool wide;    // a 32-bit Thumb instruction
    bool marked;  // the text has a target marker
  };
  std::vector<Line> lines;
  TextPool pool;
  // The addresses where an instruction starts, and the targets that get
  // a local label, among the section's addresses.
  AddressMarks starts, labelledMarks;
  std::vector<uint32_t> targets, labelled;
  std::vector<std::pair<uint32_t, uint32_t>> dataRanges;
  std::vector<TableSymbol> symbols;
};

class Symview
{
public:
  Symview(DwarfDumpArgParse &options, FILE *out) : options(options), out(out), writer(out) {}

  // Dumps one image.  Returns true when a patch option changed its bytes
  // (the caller writes them back).
  // name is the file's, or the archive's and member's as "file(member)".
  bool dumpElfImage(unsigned char *data, size_t size, const std::string &name, std::vector<unsigned char> &patched);
  // Whether every dump asked for only reads the image (through the
  // model's byte-wise readers), so that it can stay where the file is.
  bool readsInPlace() const
  {
    return !(options.setVFPflags || options.deTISection || options.thumbSymbols || options.dwarf ||
             options.registerMap || options.compareFile);
  }

private:
  void printSymbols(ElfFile &elf);
  void disassemble(ElfFile &elf);
  // A label line.
  void writeLabel(SourceWriter &w, const char *name);
  void compare(ElfFile &elf);
  void printAttributes(ElfFile &elf);
  void printRelocations(ElfFile &elf);
  void writeRegisterMap(ElfFile &elf, DwarfInformation &dwarf);
  uint32_t writeRegisterGroupType(DwarfInformation &dwarf, DwarfDebuggingInformationEntry *type,
                                  const std::string &prefix, uint32_t offset, const char *access, int depth);

  DwarfDumpArgParse &options;
  FILE *out;
  std::set<DwarfDebuggingInformationEntry *> typesBeingWritten;
  DisassemblyScratch scratch;
  SourceWriter writer;
};

QByteArray latin1(const QString &text)
{
  return text.toLatin1();
}

const char *sectionNameOf(ElfFile &elf, unsigned index, QByteArray &storage)
{
  if (ElfSection *s = elf.section(int(index))) {
    storage = latin1(s->name());
    return storage.constData();
  }
  return "*ABS*";
}

// Every symbol of the image in the order of its symbol table.
std::vector<ElfSymbol *> symbolsInFileOrder(ElfFile &elf)
{
  std::vector<ElfSymbol *> all(elf.symbolsByName());
  all.insert(all.end(), elf.otherSymbols().begin(), elf.otherSymbols().end());
  std::sort(all.begin(), all.end(), [](ElfSymbol *a, ElfSymbol *b) { return a->location() < b->location(); });
  return all;
}

// Every entry of the symbol table in its order (the entries the model
// makes its symbols of).
void tableSymbols(ElfFile &elf, std::vector<TableSymbol> &out)
{
  out.clear();
  ElfSection *symtab = elf.sectionByName(QStringLiteral(".symtab"));
  if (!symtab)
    return;
  const Elf32SectionHeader &sh = symtab->header();
  uint32_t count = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
  count = std::min<uint32_t>(count, symtab->contentSize() / 16);
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char *p = symtab->contents() + i * 16;
    TableSymbol &t = out[i];
    t.entry.st_name = elf.read32(p);
    t.entry.st_value = elf.read32(p + 4);
    t.entry.st_size = elf.read32(p + 8);
    t.entry.st_info = p[12];
    t.entry.st_other = p[13];
    t.entry.st_shndx = elf.read16(p + 14);
    uint32_t raw = 0;
    t.kind = ARMElfSymbol::kindOf(t.entry, raw);
    t.value = elf.adjustAddress(raw);
  }
}

void Symview::printSymbols(ElfFile &elf)
{
  QByteArray storage;
  for (ElfSymbol *symbol : symbolsInFileOrder(elf)) {
    const Elf32SymbolEntry &e = symbol->entry();
    const auto *arm = dynamic_cast<ARMElfSymbol *>(symbol);
    fprintf(out, "0x%08x %s %s (0x%x,0x%x,0x%x) %s\n", symbol->value(), sectionNameOf(elf, e.st_shndx, storage),
            latin1(symbol->name()).constData(), unsigned(e.st_info), unsigned(e.st_other), unsigned(e.st_shndx),
            arm && arm->isThumb() ? "Thumb" : "Not Thumb");
  }
}

// The source rules of an image built as its ".ARM.attributes" say (the
// file-wide attributes of the "aeabi" subsection).  The architecture from
// Tag_CPU_arch and Tag_CPU_arch_profile (a v7 image without a profile is
// M-profile when it declares no ARM code and no Advanced SIMD unit), 0
// (every encoding decoded) without the section or for an architecture the
// decoder does not know.  A floating-point unit when Tag_FP_arch or
// Tag_Advanced_SIMD_arch names one (the whole file is taken as the unit's
// when the section is missing), with 32 doubleword registers unless
// Tag_FP_arch names a unit with 16 and there is no Advanced SIMD unit.
int architectureOf(int cpuArch, int profile, int armIsa, int simd);

SourceRules rulesFromAttributes(ElfFile &elf)
{
  SourceRules rules;
  ElfSection *section = elf.sectionByName(".ARM.attributes");
  if (!section || !section->contents() || section->contentSize() < 1 || section->contents()[0] != 'A')
    return rules;
  const unsigned char *p = section->contents() + 1;
  const unsigned char *end = section->contents() + section->contentSize();
  int cpuArch = -1, profile = 0, armIsa = -1, simd = 0, fp = -1;
  while (end - p >= 4) {
    const uint32_t length = elf.read32(p);
    if (length < 5 || length > uint32_t(end - p))
      break;
    const unsigned char *subsectionEnd = p + length;
    const unsigned char *vendor = p + 4;
    const unsigned char *nul = static_cast<const unsigned char *>(memchr(vendor, 0, size_t(subsectionEnd - vendor)));
    if (!nul || strcmp(reinterpret_cast<const char *>(vendor), "aeabi") != 0) {
      p = subsectionEnd;
      continue;
    }
    const unsigned char *q = nul + 1;
    while (subsectionEnd - q >= 5) {
      const unsigned kind = *q;
      const uint32_t size = elf.read32(q + 1);
      if (size < 5 || size > uint32_t(subsectionEnd - q))
        break;
      const unsigned char *a = q + 5;
      const unsigned char *attributesEnd = q + size;
      q = attributesEnd;
      if (kind != 1) // Tag_File only; section and symbol attributes refine it
        continue;
      while (a < attributesEnd) {
        const uint32_t tag = ElfFile::readULEB128(a, attributesEnd);
        // Texts: Tag_CPU_raw_name, Tag_CPU_name, Tag_conformance and the
        // odd tags from 32 up; Tag_compatibility is a number and a text.
        const bool text = tag == 4 || tag == 5 || tag == 67 || (tag > 32 && (tag & 1));
        if (tag == 32)
          ElfFile::readULEB128(a, attributesEnd);
        if (text || tag == 32) {
          const unsigned char *stop = static_cast<const unsigned char *>(memchr(a, 0, size_t(attributesEnd - a)));
          a = stop ? stop + 1 : attributesEnd;
          continue;
        }
        const uint32_t value = ElfFile::readULEB128(a, attributesEnd);
        switch (tag) {
        case 6: cpuArch = int(value); break;
        case 7: profile = int(value); break;
        case 8: armIsa = int(value); break;
        case 10: fp = int(value); break;
        case 12: simd = int(value); break;
        default: break;
        }
      }
    }
    p = subsectionEnd;
  }
  // VFPv2, VFPv3-D16, VFPv4-D16 and FPv5-D16 have 16.
  rules.fpu = fp > 0 || simd > 0;
  rules.d32 = simd > 0 || !(fp == 2 || fp == 4 || fp == 6 || fp == 8);
  rules.architecture = architectureOf(cpuArch, profile, armIsa, simd);
  return rules;
}

int architectureOf(int cpuArch, int profile, int armIsa, int simd)
{
  switch (cpuArch) {
  case 0: // pre-v4 and v4 hold no more than v4T decodes
  case 1:
  case 2: return v4T;
  case 3:
  case 4:
  case 5: return v5TE;
  case 6:
  case 7:
  case 9: return v6;
  case 8: return v6T2;
  case 10:
    if (profile == 'M' || (profile == 0 && armIsa == 0 && simd == 0))
      return v7M;
    return profile == 'R' ? v7R : v7A;
  case 11:
  case 12: return v6M;
  case 13: return v7EM;
  case 15: return v7R; // v8-R
  case 16: return v8M_Baseline;
  case 17:
  case 21: return v8M_Mainline; // v8.1-M decodes as v8-M Mainline
  case 14: // v8-A and later: their AArch32 code as v7-A
  case 18:
  case 19:
  case 20:
  case 22: return profile == 'R' ? v7R : v7A;
  default: return 0;
  }
}

// The text of one line with its target markers replaced: a local label
// where the target has one, an offset from the instruction inside the
// section (which the assembler resolves without a relocation), else the
// address.
void resolveTargets(const char *text, size_t length, uint32_t address, uint32_t sectionStart, uint32_t sectionEnd,
                    const std::vector<uint32_t> &labelled, const AddressMarks &labelledMarks, int labelSection,
                    std::string &resolved)
{
  resolved.clear();
  const char *end = text + length;
  while (text < end) {
    const char *marker =
      static_cast<const char *>(memchr(text, MyARMInstructionSetDisassembler::markerByte, size_t(end - text)));
    if (!marker || end - marker < 9) {
      resolved.append(text, size_t(end - text));
      break;
    }
    resolved.append(text, size_t(marker - text));
    uint32_t target = 0;
    for (int i = 1; i <= 8; ++i)
      target = (target << 4) | uint32_t(marker[i] <= '9' ? marker[i] - '0' : marker[i] - 'A' + 10);
    const bool hasLabel = labelledMarks.covers(target) ? labelledMarks.contains(target)
                                                       : std::binary_search(labelled.begin(), labelled.end(), target);
    if (hasLabel) {
      appendLocalLabelName(resolved, target, labelSection);
    } else if (target >= sectionStart && target < sectionEnd) {
      const uint32_t distance = target >= address ? target - address : address - target;
      resolved += target >= address ? ".+0x" : ".-0x";
      int digits = 1;
      while (digits < 8 && (distance >> (4 * digits)))
        ++digits;
      appendHex(resolved, distance, digits);
    } else {
      resolved += "0x";
      appendHex(resolved, target, 8);
    }
    text = marker + 9;
  }
}

// Whether a relocation type is one of a branch or call instruction.
bool isBranchRelocation(unsigned type)
{
  switch (type) {
  case 1:   // R_ARM_PC24
  case 10:  // R_ARM_THM_CALL
  case 27:  // R_ARM_PLT32
  case 28:  // R_ARM_CALL
  case 29:  // R_ARM_JUMP24
  case 30:  // R_ARM_THM_JUMP24
  case 51:  // R_ARM_THM_JUMP19
  case 102: // R_ARM_THM_JUMP11
  case 103: // R_ARM_THM_JUMP8
    return true;
  default:
    return false;
  }
}

// The branch relocations of every section of a relocatable object, by the
// offset of their instruction: the name of the symbol (a section symbol by
// its section's name).  Entries that lead outside their tables are left
// out; the branch then keeps its own target.
void collectBranchRelocations(ElfFile &elf, std::vector<std::unordered_map<uint32_t, BranchRelocation>> &out,
                              std::deque<std::string> &names)
{
  std::unordered_map<unsigned, const char *> sectionNames;
  for (int i = 0; i < elf.sectionCount(); ++i) {
    ElfSection *rel = elf.section(i);
    const Elf32SectionHeader &h = rel->header();
    if (h.sh_type != 9 || !rel->contents() || h.sh_info >= out.size())
      continue;
    // The relocations of the allocated sections: the code's branches and
    // literal words, the data's addresses (debugging sections are not
    // written).
    ElfSection *patched = elf.section(int(h.sh_info));
    if (!patched || !(patched->header().sh_flags & Elf::SHF_ALLOC))
      continue;
    ElfSection *symtab = elf.section(int(h.sh_link));
    if (!symtab || symtab->header().sh_type != 2 || !symtab->contents())
      continue;
    ElfSection *strtab = elf.section(int(symtab->header().sh_link));
    const uint32_t symbolCount = symtab->contentSize() / 16;
    for (uint32_t at = 0; at + 8 <= rel->contentSize(); at += 8) {
      const uint32_t offset = elf.read32(rel->contents() + at);
      const uint32_t info = elf.read32(rel->contents() + at + 4);
      if ((info >> 8) >= symbolCount || (info >> 8) == 0)
        continue;
      const unsigned char *entry = symtab->contents() + (info >> 8) * 16;
      const char *name = nullptr;
      if ((entry[12] & 0xF) == 3) {
        const unsigned index = elf.read16(entry + 14);
        if (ElfSection *target = elf.section(int(index))) {
          auto known = sectionNames.find(index);
          if (known == sectionNames.end()) {
            names.push_back(target->rawName());
            known = sectionNames.emplace(index, names.back().c_str()).first;
          }
          name = known->second;
        }
      } else if (strtab) {
        try {
          name = strtab->stringAt(elf.read32(entry));
        } catch (const HException &) {
          name = nullptr;
        }
      }
      if (name && *name) {
        // An R_ARM_NONE beside another relocation is kept beside it.
        auto &slot = out[h.sh_info];
        const unsigned type = info & 0xFF;
        auto known = slot.find(offset);
        if (known == slot.end())
          slot.emplace(offset, BranchRelocation{name, type});
        else if (type == 0)
          known->second.none = name;
        else if (known->second.type == 0)
          known->second = BranchRelocation{name, type, known->second.name};
        else
          known->second = BranchRelocation{name, type, known->second.none};
      }
    }
  }
}

// The section groups of a relocatable object, by the index of each member
// section: the group's signature (the name of the symbol its header
// names) and whether it is a COMDAT group.  Sections in no group have an
// empty name.
struct SectionGroup
{
  std::string signature;
  bool comdat = false;
};

void collectSectionGroups(ElfFile &elf, std::vector<SectionGroup> &out)
{
  out.assign(size_t(elf.sectionCount()), SectionGroup());
  for (int i = 0; i < elf.sectionCount(); ++i) {
    ElfSection *group = elf.section(i);
    const Elf32SectionHeader &h = group->header();
    if (h.sh_type != 17 || !group->contents() || group->contentSize() < 4)
      continue;
    ElfSection *symtab = elf.section(int(h.sh_link));
    if (!symtab || symtab->header().sh_type != 2 || !symtab->contents() || h.sh_info == 0 ||
        h.sh_info >= symtab->contentSize() / 16)
      continue;
    const unsigned char *entry = symtab->contents() + h.sh_info * 16;
    std::string signature;
    if ((entry[12] & 0xF) == 3) {
      if (ElfSection *named = elf.section(int(elf.read16(entry + 14))))
        signature = named->rawName();
    } else if (ElfSection *strtab = elf.section(int(symtab->header().sh_link))) {
      try {
        signature = strtab->stringAt(elf.read32(entry));
      } catch (const HException &) {
        signature.clear();
      }
    }
    if (signature.empty())
      continue;
    const bool comdat = elf.read32(group->contents()) & 1;
    for (uint32_t at = 4; at + 4 <= group->contentSize(); at += 4) {
      const uint32_t member = elf.read32(group->contents() + at);
      if (member < out.size() && out[member].signature.empty())
        out[member] = SectionGroup{signature, comdat};
    }
  }
}

// The end of a .section directive for a section of a group: the group's
// name and its linkage (after the type and the type's own arguments).
void putGroupArguments(SourceWriter &w, const SectionGroup &group)
{
  if (group.signature.empty())
    return;
  w.put(',');
  w.put(group.signature.c_str());
  if (group.comdat)
    w.put(",comdat");
}

const char *dataSectionType(unsigned type);

// The .section directive of a code or data section of an object: its name,
// flags, type and the type's arguments, and its group.
void putSectionDirective(SourceWriter &w, ElfFile &elf, ElfSection *section, const SectionGroup &group, bool code)
{
  const Elf32SectionHeader &h = section->header();
  w.put("\t.section\t");
  w.put(section->rawName());
  if (code) {
    w.put(group.signature.empty() ? ",\"ax\",%progbits" : ",\"axG\",%progbits");
    putGroupArguments(w, group);
    w.put('\n');
    return;
  }
  w.put(",\"a");
  if (h.sh_flags & Elf::SHF_WRITE)
    w.put('w');
  if (h.sh_flags & 0x10)
    w.put('M');
  if (h.sh_flags & 0x20)
    w.put('S');
  if (h.sh_flags & 0x400)
    w.put('T');
  // An unwinding table names the code it describes (SHF_LINK_ORDER).
  ElfSection *linked = (h.sh_flags & 0x80) ? elf.section(int(h.sh_link)) : nullptr;
  if (linked)
    w.put('o');
  if (!group.signature.empty())
    w.put('G');
  w.put("\",");
  w.put(dataSectionType(h.sh_type));
  if (h.sh_flags & 0x10) {
    w.put(',');
    w.put(std::to_string(h.sh_entsize ? h.sh_entsize : 1));
  }
  if (linked) {
    w.put(',');
    w.put(linked->rawName());
  }
  putGroupArguments(w, group);
  w.put('\n');
}

// The section types whose contents the source of an object writes as
// data, and the name the assembler gives each.
const char *dataSectionType(unsigned type)
{
  switch (type) {
  case 1:
    return "%progbits";
  case 7:
    return "%note";
  case 8:
    return "%nobits";
  case 14:
    return "%init_array";
  case 15:
    return "%fini_array";
  case 16:
    return "%preinit_array";
  case 0x70000001:
    return "%exidx";
  default:
    return nullptr;
  }
}

// The names of the relocations a data word can hold, as the assembler's
// .reloc takes them; null for the others.
const char *dataRelocationName(unsigned type)
{
  switch (type) {
  case 0: return "R_ARM_NONE";
  case 2: return "R_ARM_ABS32";
  case 3: return "R_ARM_REL32";
  case 5: return "R_ARM_ABS16";
  case 8: return "R_ARM_ABS8";
  case 24: return "R_ARM_GOTOFF32";
  case 25: return "R_ARM_BASE_PREL";
  case 26: return "R_ARM_GOT_BREL";
  case 38: return "R_ARM_TARGET1";
  case 39: return "R_ARM_SBREL31";
  case 41: return "R_ARM_TARGET2";
  case 42: return "R_ARM_PREL31";
  case 96: return "R_ARM_GOT_PREL";
  case 104: return "R_ARM_TLS_GD32";
  case 105: return "R_ARM_TLS_LDM32";
  case 106: return "R_ARM_TLS_LDO32";
  case 107: return "R_ARM_TLS_IE32";
  case 108: return "R_ARM_TLS_LE32";
  default: return nullptr;
  }
}

// A MOVW or MOVT whose immediate the linker fills in (R_ARM_MOVW_ABS_NC,
// R_ARM_MOVT_ABS and their Thumb forms): its text with the immediate as
// the half of the symbol plus the addend (the sign-extended immediate, as
// the relocations of REL sections keep it).
bool movRelocationText(const BranchRelocation &relocation, bool thumb, uint32_t encoding, const char *text,
                       size_t length, std::string &out)
{
  const unsigned type = relocation.type;
  const bool lower = type == 43 || type == 47, upper = type == 44 || type == 48;
  if (!(lower || upper) || (type >= 47) != thumb)
    return false;
  const std::string_view line(text, length);
  if (line.substr(0, 4) != "movw" && line.substr(0, 4) != "movt")
    return false;
  const size_t hash = line.rfind('#');
  if (hash == std::string_view::npos)
    return false;
  uint32_t imm16;
  if (thumb)
    imm16 = ((encoding >> 16) & 0xF) << 12 | ((encoding >> 26) & 1) << 11 | ((encoding >> 12) & 7) << 8 | (encoding & 0xFF);
  else
    imm16 = ((encoding >> 16) & 0xF) << 12 | (encoding & 0xFFF);
  const int addend = int16_t(uint16_t(imm16));
  out.assign(text, hash + 1);
  out += lower ? ":lower16:" : ":upper16:";
  out += relocation.name;
  if (addend) {
    char number[16];
    snprintf(number, sizeof number, addend < 0 ? "-0x%X" : "+0x%X", unsigned(addend < 0 ? -addend : addend));
    out += number;
  }
  return true;
}

void Symview::writeLabel(SourceWriter &w, const char *name)
{
  w.put(name);
  w.put(":\n", 2);
}

void Symview::disassemble(ElfFile &elf)
{
  // One writer for every image, flushed before the other dumps write.
  SourceWriter &w = writer;
  struct Flush
  {
    SourceWriter &w;
    ~Flush() { w.flush(); }
  } flush{w};
  if (options.ual)
    w.put("\t.syntax unified\n");
  SourceRules rules = rulesFromAttributes(elf);
  if (options.architectureName)
    rules.architecture = architectureId(options.architectureName);
  const int architecture = rules.architecture;
  // In a relocatable object every section starts at 0: a branch target is
  // looked up among the symbols of its own section, and a branch through
  // a relocation names the relocation's symbol.
  const bool relocatable = elf.header().e_type == 1;
  const int sectionCount = elf.sectionCount();
  auto isCode = [&elf](unsigned index) {
    ElfSection *s = elf.section(int(index));
    return s && s->header().sh_type == Elf::SHT_PROGBITS && (s->header().sh_flags & Elf::SHF_EXECINSTR);
  };
  // The sections of data an object's source holds as well: the allocated
  // ones that are not code (their bytes, symbols and relocations).
  const bool writesData = relocatable && options.ual;
  auto isData = [&elf](unsigned index) {
    ElfSection *s = elf.section(int(index));
    return s && (s->header().sh_flags & Elf::SHF_ALLOC) && !(s->header().sh_flags & Elf::SHF_EXECINSTR) &&
           dataSectionType(s->header().sh_type);
  };

  // Labels: the named symbols of the executable sections (the mapping
  // symbols and section and file symbols are no labels), by their names in
  // the symbol table, which is what the assembler takes.  A name that more
  // than one of them has (static functions of two files) is made unique
  // with the address, so that the source assembles.  The section's mapping
  // symbols mark where ARM code ($a), Thumb code ($t) and data ($d) begin.
  // What the walks over the code ask of every label is kept beside its
  // address (the symbol and the name are elsewhere in memory).
  struct Label
  {
    uint32_t address;
    int8_t kind;     // the symbol's ARMElfSymbol kind
    uint8_t binding; // the symbol's binding
    bool local;      // the name is a local one (".L")
    const TableSymbol *symbol;
    const char *name;
  };
  std::vector<std::vector<Label>> labels{size_t(sectionCount)};
  std::vector<std::vector<std::pair<uint32_t, char>>> mappings{size_t(sectionCount)};
  std::unordered_map<std::string_view, int> uses;
  std::vector<TableSymbol> &symbols = scratch.symbols;
  tableSymbols(elf, symbols);
  uses.reserve(symbols.size());
  for (const TableSymbol &symbol : symbols) {
    const unsigned shndx = symbol.entry.st_shndx;
    // Every undefined symbol is declared, so that the object keeps the ones
    // no relocation names; a weak reference stays weak (a call to it is
    // not resolved on reassembly, nor an error at a link that lacks it).
    if (relocatable && shndx == 0 && (symbol.binding() == 1 || symbol.binding() == 2) && options.ual) {
      const char *raw = elf.symbolName(symbol.entry.st_name);
      if (raw[0]) {
        w.put(symbol.binding() == 2 ? "\t.weak " : "\t.global ");
        w.put(raw);
        w.put('\n');
        // A reference keeps its visibility (a hidden __dso_handle must not
        // come back as a default one that a shared link would export).
        static const char *const visibilities[] = {nullptr, "\t.internal ", "\t.hidden ", "\t.protected "};
        if (const char *visibility = visibilities[symbol.entry.st_other & 3]) {
          w.put(visibility);
          w.put(raw);
          w.put('\n');
        }
      }
    }
    if (relocatable && options.ual && shndx == 0xFFF2) {
      // A common symbol: its size, and its alignment as its value.
      const char *raw = elf.symbolName(symbol.entry.st_name);
      if (raw[0]) {
        w.put("\t.comm ");
        w.put(raw);
        w.put(',');
        w.put(std::to_string(symbol.entry.st_size));
        w.put(',');
        w.put(std::to_string(symbol.entry.st_value));
        w.put('\n');
      }
      continue;
    }
    if (!isCode(shndx) && !(writesData && isData(shndx)))
      continue;
    const char *raw = elf.symbolName(symbol.entry.st_name);
    if (raw[0] == '$') {
      const char kind = raw[1];
      if ((kind == 'a' || kind == 't' || kind == 'd') && (raw[2] == 0 || raw[2] == '.'))
        mappings[shndx].emplace_back(symbol.entry.st_value & ~1u, kind);
      continue;
    }
    if (!raw[0] || symbol.type() == 3 || symbol.type() == 4)
      continue;
    labels[shndx].push_back({symbol.value, int8_t(symbol.kind), uint8_t(symbol.binding()), startsWith(raw, ".L"),
                             &symbol, raw});
    ++uses[raw];
  }
  std::deque<std::string> uniqueNames;
  std::unordered_map<uint32_t, const char *> allTargets;
  if (!relocatable)
    allTargets.reserve(symbols.size());
  for (auto &sectionLabels : labels) {
    for (Label &label : sectionLabels) {
      if (uses[label.name] > 1 && label.symbol->binding() != 1) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, ".%08X", label.address);
        uniqueNames.push_back(std::string(label.name) + suffix);
        label.name = uniqueNames.back().c_str();
      }
      if (!relocatable)
        allTargets.emplace(label.address, label.name);
    }
    std::stable_sort(sectionLabels.begin(), sectionLabels.end(),
                     [](const Label &a, const Label &b) { return a.address < b.address; });
  }
  const NamedAddressFilter allNamed(allTargets);
  for (auto &mapping : mappings)
    std::stable_sort(mapping.begin(), mapping.end(),
                     [](const std::pair<uint32_t, char> &a, const std::pair<uint32_t, char> &b) {
                       return a.first < b.first;
                     });

  // The branch relocations of each section of a relocatable object.
  std::vector<std::unordered_map<uint32_t, BranchRelocation>> branchRelocations{size_t(sectionCount)};
  std::deque<std::string> relocationNames;
  std::vector<SectionGroup> groups{size_t(sectionCount)};
  if (relocatable) {
    collectBranchRelocations(elf, branchRelocations, relocationNames);
    collectSectionGroups(elf, groups);
  }

  // The assembler numbers an object's sections in the order it first meets
  // them: each code and data section is named once here, in the object's
  // own order, before the code and then the data are written, so that the
  // sections (and each group's sections) keep their order.
  if (writesData)
    for (int i = 0; i < sectionCount; ++i) {
      ElfSection *section = elf.section(i);
      if ((isCode(unsigned(i)) && section->contents()) || isData(unsigned(i)))
        putSectionDirective(w, elf, section, groups[size_t(i)], isCode(unsigned(i)));
    }
  bool assemblerThumb = false;
  std::string resolved, exact, moved;
  for (int i = 0; i < sectionCount; ++i) {
    ElfSection *section = elf.section(i);
    const Elf32SectionHeader &h = section->header();
    if (!isCode(unsigned(i)) || !section->contents())
      continue;
    const std::vector<Label> &sectionLabels = labels[size_t(i)];
    const std::vector<std::pair<uint32_t, char>> &mapping = mappings[size_t(i)];
    const auto &relocations = branchRelocations[size_t(i)];
    // A target that the object reaches without a relocation is named by a
    // local symbol, or by a local label: the assembler relocates a branch
    // to a global or weak symbol (one a link may put elsewhere) instead of
    // resolving it, which the object did not have.
    std::unordered_map<uint32_t, const char *> sectionTargets;
    if (relocatable)
      for (const Label &label : sectionLabels)
        if (!options.ual || label.symbol->binding() == 0)
          sectionTargets.emplace(label.address, label.name);
    putSectionDirective(w, elf, section, groups[size_t(i)], true);
    // The section's alignment, so that the assembler places it as the
    // linker did (and does not warn of unaligned Thumb code).
    if (h.sh_addralign > 1 && !(h.sh_addralign & (h.sh_addralign - 1))) {
      int log2 = 0;
      while ((1u << log2) < h.sh_addralign)
        ++log2;
      w.put("\t.p2align\t");
      w.put(std::to_string(log2));
      w.put('\n');
    }

    // Two walks over the section.  The first decodes every instruction and
    // keeps its text, with the branch targets left as markers; the second
    // writes the source with local labels at the targets that start an
    // instruction or data, the other targets relative to the instruction
    // or as addresses.  The decoding state (ARM or Thumb, the IT block) is
    // the same in both, so the second takes the first's texts in order.
    // The walks' lists live from section to section (and file to file),
    // so that their memory is made once.
    using Line = DisassemblyScratch::Line;
    std::vector<Line> &lines = scratch.lines;
    TextPool &pool = scratch.pool;
    AddressMarks &starts = scratch.starts, &labelledMarks = scratch.labelledMarks;
    std::vector<uint32_t> &targets = scratch.targets, &labelled = scratch.labelled;
    std::vector<std::pair<uint32_t, uint32_t>> &dataRanges = scratch.dataRanges;
    lines.clear();
    pool.clear();
    starts.reset(h.sh_addr, section->contentSize());
    labelledMarks.reset(h.sh_addr, section->contentSize());
    targets.clear();
    labelled.clear();
    dataRanges.clear();
    // At most a line per two bytes of code; Thumb-2 code has about one per
    // 2.7 bytes, with 15 to 16 characters each.  Only the pages that are
    // likely to be used are made at once: making a page takes about as long as
    // decoding fifteen instructions.
    const size_t codeBytes = section->contentSize();
    if (lines.capacity() < codeBytes / 2 + 1) {
      lines.reserve(codeBytes / 2 + 1);
      populate(lines.data(), std::min(lines.capacity(), codeBytes * 2 / 5 + 1) * sizeof(Line));
    }
    if (pool.capacity() < codeBytes * 13 / 2 + 64) {
      pool.reserve(codeBytes * 13 / 2 + 64);
      populate(pool.begin(), pool.capacity());
    }
    std::optional<NamedAddressFilter> sectionNamed;
    if (relocatable)
      sectionNamed.emplace(sectionTargets);
    MyARMInstructionSetDisassembler disassembler(architecture, relocatable ? sectionTargets : allTargets,
                                                 relocatable ? *sectionNamed : allNamed);
    disassembler.unifiedSyntax = options.ual ? 1 : 0;
    const uint32_t sectionStart = h.sh_addr;
    const uint32_t size = section->contentSize();
    const uint32_t sectionEnd = sectionStart + size;
    const unsigned char *bytes = section->contents();
    const bool preThumb2 = architecture == v4T || architecture == v5TE || architecture == v6;
    const int labelSection = relocatable ? i : -1;
    for (int walk = 0; walk < 2; ++walk) {
      // Each section starts in ARM state.  The assembler keeps its state
      // from section to section; it is told of a change just before the
      // first instruction in the other state.
      bool thumb = false;
      uint32_t offset = 0;
      size_t nextLabel = 0, nextMapping = 0, nextLine = 0, nextLabelled = 0, nextText = 0;
      char region = 0;
      while (offset < size) {
        const uint32_t address = sectionStart + offset;
        for (; nextLabel < sectionLabels.size() && sectionLabels[nextLabel].address <= address; ++nextLabel) {
          const Label &label = sectionLabels[nextLabel];
          if (label.address < address)
            continue; // inside an instruction
          if (walk && (label.binding == 1 || label.binding == 2))
          {
            w.put(label.binding == 2 ? "\t.weak " : "\t.global ");
            w.put(label.name);
            w.put('\n');
          }
          // The assembler's .thumb_func passes over local (".L") labels,
          // and a relocation against a local label that is no function
          // becomes one against its section: such a Thumb function is
          // typed instead, in Thumb state.
          const bool localName = label.local;
          const bool typedThumb = relocatable && localName && label.symbol->type() == 2 &&
                                  label.symbol->kind == ARMElfSymbol::ThumbCode;
          if (walk && typedThumb && !assemblerThumb) {
            w.put("\t.thumb\n");
            assemblerThumb = true;
          }
          if (walk && relocatable && label.symbol->type() == 2 &&
              (label.symbol->kind != ARMElfSymbol::ThumbCode || typedThumb)) {
            w.put("\t.type ");
            w.put(label.name);
            w.put(", %function\n");
          }
          if (walk && relocatable && options.ual && (label.symbol->entry.st_other & 3)) {
            static const char *const visibilities[] = {nullptr, "\t.internal ", "\t.hidden ", "\t.protected "};
            w.put(visibilities[label.symbol->entry.st_other & 3]);
            w.put(label.name);
            w.put('\n');
          }
          if (walk && relocatable && options.ual && label.symbol->entry.st_size) {
            w.put("\t.size ");
            w.put(label.name);
            w.put(", ");
            w.put(std::to_string(label.symbol->entry.st_size));
            w.put('\n');
          }
          if (label.kind == ARMElfSymbol::ThumbCode) {
            if (walk && !typedThumb) {
              w.put("\t.thumb_func\n");
              assemblerThumb = true;
            }
            thumb = true;
          } else if (label.kind == ARMElfSymbol::ARMCode) {
            thumb = false;
          }
          if (walk)
            writeLabel(w, label.name);
        }
        if (walk) {
          while (nextLabelled < labelled.size() && labelled[nextLabelled] < address)
            ++nextLabelled;
          if (nextLabelled < labelled.size() && labelled[nextLabelled] == address)
          {
            w.put(localLabelName(address, labelSection));
            w.put(":\n");
          }
        }
        for (; nextMapping < mapping.size() && mapping[nextMapping].first <= address; ++nextMapping)
          region = mapping[nextMapping].second;
        if (region == 'a')
          thumb = false;
        else if (region == 't')
          thumb = true;
        if (region == 'd') {
          // Data up to the next mapping symbol or label (or, in the second
          // walk, local label): words where aligned, else halfwords and
          // bytes.
          uint32_t end = nextMapping < mapping.size() ? mapping[nextMapping].first : sectionEnd;
          if (nextLabel < sectionLabels.size())
            end = std::min(end, sectionLabels[nextLabel].address);
          if (walk) {
            auto target = std::upper_bound(labelled.begin(), labelled.end(), address);
            if (target != labelled.end())
              end = std::min(end, *target);
          } else if (!dataRanges.empty() && dataRanges.back().second == address) {
            dataRanges.back().second = end;
          } else {
            dataRanges.emplace_back(address, end);
          }
          const uint32_t left = std::min(end, sectionEnd) - address;
          if (left >= 4 && (address & 3) == 0) {
            if (walk) {
              w.put("\t.word\t");
              // A word the linker fills in (R_ARM_ABS32): its symbol and
              // the addend the word holds.
              auto r = relocations.find(address);
              if (r != relocations.end() && r->second.type == 2) {
                w.put(r->second.name);
                const uint32_t addend = elf.read32(bytes + offset);
                if (addend) {
                  const uint32_t magnitude = int32_t(addend) < 0 ? 0u - addend : addend;
                  int digits = 1;
                  while (digits < 8 && (magnitude >> (4 * digits)))
                    ++digits;
                  w.put(int32_t(addend) < 0 ? "-" : "+");
                  w.putHex(magnitude, digits);
                }
              } else {
                w.putHex(elf.read32(bytes + offset), 8);
              }
              w.put('\n');
            }
            offset += 4;
          } else if (left >= 2 && (address & 1) == 0) {
            if (walk) {
              w.put("\t.short\t");
              w.putHex(elf.read16(bytes + offset), 4);
              w.put('\n');
            }
            offset += 2;
          } else {
            if (walk) {
              w.put("\t.byte\t");
              w.putHex(bytes[offset], 2);
              w.put('\n');
            }
            offset += 1;
          }
          continue;
        }
        // One instruction: decoded in the first walk, written in the second.
        if (walk == 0) {
          Line line{0, 4, false, false};
          const size_t targetsBefore = disassembler.targets.size();
          int pending = 0;
          disassembler.lineAddress = address;
          disassembler.relocation = nullptr;
          if (!relocations.empty()) {
            auto r = relocations.find(address);
            if (r != relocations.end() && isBranchRelocation(r->second.type))
              disassembler.relocation = &r->second;
          }
          if (!thumb) {
            if (size - offset < 4)
              break;
            disassembler.disassemble(true, address, elf.read32(bytes + offset), pending);
          } else {
            if (size - offset < 2)
              break;
            const uint16_t first = elf.read16(bytes + offset);
            disassembler.disassemble(false, address, first, pending);
            // Before Thumb-2 a BL or BLX is a pair of 16-bit instructions,
            // which the assembler writes from one "bl": one line too.
            const bool pair = !pending && preThumb2 && (first & 0xF800) == 0xF000 && size - offset >= 4 &&
                              elf.read16(bytes + offset + 2) >= 0xE800;
            if (pending || pair) {
              if (size - offset < 4)
                break;
              const uint16_t second = elf.read16(bytes + offset + 2);
              disassembler.disassemble(false, address + 2, second, pending);
              line.wide = true;
            } else {
              line.size = 2;
            }
          }
          offset += line.size;
          starts.insert(address);
          line.length = uint32_t(disassembler.textLength());
          line.marked = disassembler.targets.size() != targetsBefore;
          pool.append(disassembler.text(), disassembler.textLength() + 1);
          lines.push_back(line);
          continue;
        }
        if (nextLine == lines.size())
          break;
        const Line &line = lines[nextLine++];
        const char *text = pool.data() + nextText;
        nextText += size_t(line.length) + 1;
        // An ARM word, a 32-bit Thumb instruction (its first halfword in
        // the high half) or a 16-bit one.
        uint32_t encoding;
        if (line.wide)
          encoding = (uint32_t(elf.read16(bytes + offset)) << 16) | elf.read16(bytes + offset + 2);
        else
          encoding = line.size == 2 ? elf.read16(bytes + offset) : elf.read32(bytes + offset);
        offset += line.size;
        if (thumb != assemblerThumb) {
          w.put(thumb ? "\t.thumb\n" : "\t.arm\n");
          assemblerThumb = thumb;
        }
        size_t length = line.length;
        if (line.marked) {
          resolveTargets(text, line.length, address, sectionStart, sectionEnd, labelled, labelledMarks, labelSection,
                         resolved);
          text = resolved.c_str();
          length = resolved.size();
        }
        if (exactForm(text, length, thumb, line.wide, encoding, rules, exact)) {
          text = exact.c_str();
          length = exact.size();
        }
        if (!relocations.empty()) {
          auto r = relocations.find(address);
          if (r != relocations.end() && movRelocationText(r->second, thumb, encoding, text, length, moved)) {
            text = moved.c_str();
            length = moved.size();
          }
        }
        w.put('\t');
        w.put(text, length);
        w.put('\n');
      }
      if (walk == 0) {
        // Local labels for the targets that start an instruction or data.
        targets.swap(disassembler.targets);
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        // The data ranges are in address order and do not overlap.
        for (uint32_t target : targets) {
          auto range = std::upper_bound(dataRanges.begin(), dataRanges.end(), target,
                                        [](uint32_t t, const std::pair<uint32_t, uint32_t> &r) { return t < r.first; });
          const bool inData = range != dataRanges.begin() && target < std::prev(range)->second;
          if (inData || starts.contains(target)) {
            labelled.push_back(target);
            if (labelledMarks.covers(target))
              labelledMarks.insert(target);
          }
        }
      }
    }
  }
  if (!writesData)
    return;

  // The data sections of an object: their bytes, their symbols (with their
  // binding, visibility, type and size) and their relocations, so that the
  // assembler gives back the object's data as the linker needs it.  A
  // word the linker fills in with an address (R_ARM_ABS32) is written as
  // the symbol and the addend the word holds; the other relocations are
  // named by .reloc in front of the bytes, which hold their addend.
  std::vector<uint32_t> relocationOffsets;
  auto putAddend = [&w](int32_t addend) {
    if (!addend)
      return;
    const uint32_t magnitude = addend < 0 ? 0u - uint32_t(addend) : uint32_t(addend);
    int digits = 1;
    while (digits < 8 && (magnitude >> (4 * digits)))
      ++digits;
    w.put(addend < 0 ? "-" : "+");
    w.putHex(magnitude, digits);
  };
  auto putSymbol = [&w](const Label &label, uint32_t behind) {
    const TableSymbol &symbol = *label.symbol;
    if (symbol.binding() == 1 || symbol.binding() == 2) {
      w.put(symbol.binding() == 2 ? "\t.weak " : "\t.global ");
      w.put(label.name);
      w.put('\n');
    }
    static const char *const visibilities[] = {nullptr, "\t.internal ", "\t.hidden ", "\t.protected "};
    if (const char *visibility = visibilities[symbol.entry.st_other & 3]) {
      w.put(visibility);
      w.put(label.name);
      w.put('\n');
    }
    const char *type = symbol.type() == 1 ? "%object" : symbol.type() == 2 ? "%function"
                     : symbol.type() == 6 ? "%tls_object" : nullptr;
    if (type) {
      w.put("\t.type ");
      w.put(label.name);
      w.put(", ");
      w.put(type);
      w.put('\n');
    }
    if (symbol.entry.st_size) {
      w.put("\t.size ");
      w.put(label.name);
      w.put(", ");
      w.put(std::to_string(symbol.entry.st_size));
      w.put('\n');
    }
    if (behind) {
      // Inside a word the linker fills in.
      w.put("\t.set ");
      w.put(label.name);
      w.put(", .-");
      w.put(std::to_string(behind));
      w.put('\n');
    } else {
      w.put(label.name);
      w.put(":\n");
    }
  };
  for (int i = 0; i < sectionCount; ++i) {
    if (!isData(unsigned(i)))
      continue;
    ElfSection *section = elf.section(i);
    const Elf32SectionHeader &h = section->header();
    const bool nobits = h.sh_type == 8;
    const unsigned char *bytes = section->contents();
    const uint32_t size = nobits ? h.sh_size : (bytes ? section->contentSize() : 0);
    putSectionDirective(w, elf, section, groups[size_t(i)], false);
    if (h.sh_addralign > 1 && !(h.sh_addralign & (h.sh_addralign - 1))) {
      int log2 = 0;
      while ((1u << log2) < h.sh_addralign)
        ++log2;
      w.put("\t.p2align\t");
      w.put(std::to_string(log2));
      w.put('\n');
    }
    std::vector<Label> &sectionLabels = labels[size_t(i)];
    std::stable_sort(sectionLabels.begin(), sectionLabels.end(),
                     [](const Label &a, const Label &b) { return a.symbol->entry.st_value < b.symbol->entry.st_value; });
    const auto &relocations = branchRelocations[size_t(i)];
    relocationOffsets.clear();
    if (!nobits)
      for (const auto &r : relocations)
        relocationOffsets.push_back(r.first);
    std::sort(relocationOffsets.begin(), relocationOffsets.end());
    uint32_t offset = 0;
    size_t nextLabel = 0, nextRelocation = 0;
    while (true) {
      for (; nextLabel < sectionLabels.size() && sectionLabels[nextLabel].symbol->entry.st_value <= offset; ++nextLabel)
        putSymbol(sectionLabels[nextLabel], offset - sectionLabels[nextLabel].symbol->entry.st_value);
      if (offset >= size)
        break;
      while (nextRelocation < relocationOffsets.size() && relocationOffsets[nextRelocation] < offset)
        ++nextRelocation;
      uint32_t end = size;
      if (nextLabel < sectionLabels.size())
        end = std::min(end, uint32_t(sectionLabels[nextLabel].symbol->entry.st_value));
      if (nextRelocation < relocationOffsets.size()) {
        const uint32_t at = relocationOffsets[nextRelocation];
        end = std::min(end, at);
        const BranchRelocation &r = relocations.at(at);
        const uint32_t width = r.type == 0 ? 0 : r.type == 5 ? 2 : r.type == 8 ? 1 : 4;
        const char *name = dataRelocationName(r.type);
        if (at == offset && r.none) {
          w.put("\t.reloc\t., R_ARM_NONE, ");
          w.put(r.none);
          w.put('\n');
        }
        if (at == offset && name && offset + width <= size) {
          ++nextRelocation;
          if (r.type == 2) {
            w.put("\t.word\t");
            w.put(r.name);
            putAddend(int32_t(elf.read32(bytes + offset)));
            w.put('\n');
            offset += 4;
            continue;
          }
          w.put("\t.reloc\t., ");
          w.put(name);
          w.put(", ");
          w.put(r.name);
          w.put('\n');
          if (width)
            end = offset + width;
          else
            continue;
        } else if (at == offset) {
          ++nextRelocation; // no form for it: the bytes only
          continue;
        }
      }
      if (nobits) {
        w.put("\t.space\t");
        w.put(std::to_string(end - offset));
        w.put('\n');
        offset = end;
        continue;
      }
      while (offset < end) {
        w.put("\t.byte\t");
        const uint32_t line = std::min(end, offset + 16);
        for (; offset < line; ++offset) {
          w.putHex(bytes[offset], 2);
          if (offset + 1 < line)
            w.put(',');
        }
        w.put('\n');
      }
    }
  }
}

void Symview::compare(ElfFile &elf)
{
  ARMElfFile other;
  try {
    other.load(Path(QString::fromLocal8Bit(options.compareFile)));
  } catch (const HException &e) {
    fail("open error %s\n", e.message);
  }
  bool different = false;
  for (int i = 0; i < elf.sectionCount(); ++i) {
    ElfSection *section = elf.section(i);
    const Elf32SectionHeader &h = section->header();
    if (h.sh_type != Elf::SHT_PROGBITS || !(h.sh_flags & Elf::SHF_EXECINSTR))
      continue;
    const std::string name = latin1(section->name()).toStdString();
    ElfSection *match = other.sectionByName(section->name());
    if (!match)
      fail("section %s not found\n", name);
    if (match->header().sh_addr != h.sh_addr)
      fail("section %s different start addresses\n", name);
    if (match->header().sh_size != h.sh_size) {
      fprintf(stderr, "section %s different lengths %d vs %d\n", name.c_str(), int(h.sh_size),
              int(match->header().sh_size));
      throw Exit{1};
    }
    const unsigned char *a = section->contents(), *b = match->contents();
    const uint32_t size = section->contentSize();
    if (size == 0 || std::memcmp(a, b, size) == 0)
      continue;
    for (uint32_t at = 0; at + 2 <= size; at += 2)
      if (elf.read16(a + at) != other.read16(b + at))
        fprintf(out, "section %s different contents at address 0x%x\n", name.c_str(), at);
    different = true;
    break;
  }
  if (different)
    throw Exit{1};
}

const char *const tagNames[71] = {
  "", "Tag_File", "Tag_Section", "Tag_Symbol", "Tag_CPU_raw_name", "Tag_CPU_name", "Tag_CPU_arch",
  "Tag_CPU_arch_profile", "Tag_ARM_ISA_use", "Tag_THUMB_ISA_use", "Tag_FP_arch", "Tag_WMMX_arch",
  "Tag_Advanced_SIMD_arch", "Tag_PCS_config", "Tag_ABI_PCS_R9_use", "Tag_ABI_PCS_RW_data", "Tag_ABI_PCS_RO_data",
  "Tag_ABI_PCS_GOT_use", "Tag_ABI_PCS_wchar_t", "Tag_ABI_FP_rounding", "Tag_ABI_FP_denormal",
  "Tag_ABI_FP_exceptions", "Tag_ABI_FP_user_exceptions", "Tag_ABI_FP_number_model", "Tag_ABI_align_needed",
  "Tag_ABI_align8_preserved", "Tag_ABI_enum_size", "Tag_ABI_HardFP_use", "Tag_ABI_VFP_args", "Tag_ABI_WMMX_args",
  "Tag_ABI_optimization_goals", "Tag_ABI_FP_optimization_goals", "Tag_compatibility", "",
  "Tag_CPU_unaligned_access", "", "Tag_FP_HP_extension", "", "Tag_ABI_FP_16bit_format", "", "", "",
  "Tag_MPextension_use", "", "Tag_DIV_use", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
  "", "Tag_nodefaults", "Tag_also_compatible_with", "Tag_T2EE_use", "Tag_conformance", "Tag_Virtualization_use",
  "", "Tag_MPExtension_use"};

const char *const architectureNames[15] = {"Pre-v4",  "ARM v4",   "ARM v4T", "ARM v5T",   "ARM v5TE",
                                           "ARM v5TEJ", "ARM v6", "ARM v6KZ", "ARM v6T2", "ARM v6K",
                                           "ARM v7",  "ARM v6-M", "ARM v6S-M", "ARM v7E-M", "ARM v8"};

void Symview::printAttributes(ElfFile &elf)
{
  ElfSection *section = elf.sectionByName(".ARM.attributes");
  if (!section || !section->contents())
    return;
  const unsigned char *data = section->contents();
  const uint32_t size = section->contentSize();
  if (size < 11 || data[0] != 'A' || std::memcmp(data + 5, "aeabi", 5) != 0)
    return;
  const uint32_t length = elf.read32(data + 1);
  // The subsection may not claim more than the section holds.
  if (length < 10 || uint64_t(length) + 1 > size) {
    fprintf(stderr, "invalid .ARM.attributes length %u at offset 0x%x\n", length, 1u);
    throw Exit{1};
  }
  const unsigned char *p = data + 11;
  const unsigned char *end = data + 1 + length;
  while (p < end) {
    const unsigned tag = *p++;
    if (tag > 70) {
      printf("unknown tag %d\n", int(tag));
      continue;
    }
    printf("%s ", tagNames[tag]);
    if (tag == 1) {
      if (end - p < 4)
        break;
      printf("%d\n", int(elf.read32(p)));
      p += 4;
    } else if (tag == 4 || tag == 5 || tag == 32 || tag == 65 || tag == 67) {
      const unsigned char *nul = static_cast<const unsigned char *>(memchr(p, 0, size_t(end - p)));
      const unsigned char *stop = nul ? nul : end;
      printf("%.*s\n", int(stop - p), reinterpret_cast<const char *>(p));
      p = nul ? nul + 1 : end;
    } else {
      const uint32_t value = ElfFile::readULEB128(p, end);
      if (tag == 6) {
        if (value <= 14)
          printf("%s\n", architectureNames[value]);
        else
          printf("unknown arch %d\n", int(value));
      } else if (tag == 7) {
        if (value != 0)
          printf("%c\n", int(value));
      } else {
        printf("%d\n", int(value));
      }
    }
  }
}

const char *relocationName(unsigned type)
{
  switch (type) {
  case 2: return "R_ARM_ABS32";
  case 3: return "R_ARM_REL32";
  case 10: return "R_ARM_THM_CALL";
  case 28: return "R_ARM_CALL";
  case 29: return "R_ARM_JUMP24";
  case 38: return "R_ARM_TARGET1";
  case 40: return "R_ARM_V4BX";
  case 43: return "R_ARM_MOVW_ABS_NC";
  case 44: return "R_ARM_MOVT_ABS";
  case 47: return "R_ARM_THM_MOVW_ABS_NC";
  case 48: return "R_ARM_THM_MOVT_ABS";
  default: return "";
  }
}

std::string relocationTypeText(unsigned type)
{
  char text[16];
  snprintf(text, sizeof text, "%d ", int(type));
  return std::string(text) + relocationName(type);
}

void Symview::printRelocations(ElfFile &elf)
{
  ElfSection *symtab = elf.sectionByName(".symtab");
  ElfSection *strtab = elf.sectionByName(".strtab");
  if (!symtab || !strtab || !symtab->contents())
    return;
  const uint32_t symbolCount = symtab->contentSize() / 16;
  QByteArray storage;
  for (int i = 0; i < elf.sectionCount(); ++i) {
    ElfSection *rel = elf.section(i);
    const Elf32SectionHeader &h = rel->header();
    if (h.sh_type != 9 || !rel->contents())
      continue;
    ElfSection *target = elf.section(int(h.sh_info));
    if (!target || !(target->header().sh_flags & Elf::SHF_ALLOC))
      continue;
    fprintf(out, "relocations for %s\n", latin1(target->name()).constData());
    for (uint32_t at = 0; at + 8 <= rel->contentSize(); at += 8) {
      const uint32_t offset = elf.read32(rel->contents() + at);
      const uint32_t info = elf.read32(rel->contents() + at + 4);
      const uint32_t index = info >> 8;
      if (index >= symbolCount) {
        fprintf(stderr, "invalid relocation symbol index %u in %s at offset 0x%x\n", index,
                latin1(rel->name()).constData(), h.sh_offset + at);
        throw Exit{1};
      }
      const unsigned char *entry = symtab->contents() + index * 16;
      const uint32_t nameOffset = elf.read32(entry);
      const unsigned shndx = elf.read16(entry + 14);
      const char *name = "";
      try {
        name = strtab->stringAt(nameOffset);
      } catch (const HException &) {
        fprintf(stderr, "invalid symbol name offset 0x%x in %s at offset 0x%x\n", nameOffset,
                latin1(rel->name()).constData(), h.sh_offset + at);
        throw Exit{1};
      }
      fprintf(out, "address 0x%08x type %s value %s %s\n", offset, relocationTypeText(info & 0xFF).c_str(),
              sectionNameOf(elf, shndx, storage), name);
    }
  }
}

// The global variable entry of a name, in any unit.
DwarfDebuggingInformationEntry *findVariable(DwarfInformation &dwarf, const QByteArray &name)
{
  for (DwarfCompilationUnit *unit : dwarf.compilationUnits()) {
    DwarfDebuggingInformationEntry *root = unit->root();
    if (!root)
      continue;
    for (DwarfDebuggingInformationEntry *e = root->firstChild(); e; e = e->nextSibling()) {
      if (e->tag != DW_TAG_variable)
        continue;
      const char *n = e->name();
      if (n && name == n) {
        // A declaration points at its definition's type just as well.
        return e;
      }
    }
  }
  return nullptr;
}

DwarfDebuggingInformationEntry *typeOf(DwarfInformation &dwarf, DwarfDebuggingInformationEntry *entry)
{
  DwarfAttribute a;
  if (!entry || !entry->attribute(DW_AT_type, false, a))
    return nullptr;
  return a.referencedEntry(dwarf);
}

bool constantAttribute(DwarfDebuggingInformationEntry *entry, uint32_t code, uint32_t &value)
{
  DwarfAttribute a;
  if (!entry->ownAttribute(code, a) || (a.kind != DwarfAttribute::Constant && a.kind != DwarfAttribute::SignedConstant))
    return false;
  value = a.unsignedValue();
  return true;
}

std::string nameOf(DwarfDebuggingInformationEntry *entry)
{
  const char *n = entry->name();
  return n ? n : "";
}

// The DWARF codes the register-group writer reads.
constexpr unsigned DW_TAG_array_type = 0x01, DW_TAG_member = 0x0d, DW_TAG_pointer_type = 0x0f,
                   DW_TAG_reference_type = 0x10, DW_TAG_subrange_type = 0x21;
constexpr uint32_t DW_AT_byte_size = 0x0b, DW_AT_bit_offset = 0x0c, DW_AT_bit_size = 0x0d,
                   DW_AT_upper_bound = 0x2f, DW_AT_data_member_location = 0x38, DW_AT_data_bit_offset = 0x6b;

// How deep nested types are followed: deeper (or cyclic) chains are cut.
constexpr int maximumTypeDepth = 32;

uint32_t Symview::writeRegisterGroupType(DwarfInformation &dwarf, DwarfDebuggingInformationEntry *type,
                                         const std::string &prefix, uint32_t offset, const char *access, int depth)
{
  if (!type || depth > maximumTypeDepth || typesBeingWritten.count(type))
    return offset;
  struct Guard
  {
    std::set<DwarfDebuggingInformationEntry *> &set;
    DwarfDebuggingInformationEntry *entry;
    ~Guard() { set.erase(entry); }
  } guard{typesBeingWritten, type};
  typesBeingWritten.insert(type);

  uint32_t byteSize = 0;
  const bool hasByteSize = constantAttribute(type, DW_AT_byte_size, byteSize);
  switch (type->tag) {
  case DW_TAG_pointer_type:
  case DW_TAG_reference_type:
  case DW_TAG_typedef:
  case DW_TAG_volatile_type:
    return writeRegisterGroupType(dwarf, typeOf(dwarf, type), prefix, offset, access, depth + 1);
  case DW_TAG_const_type:
    return writeRegisterGroupType(dwarf, typeOf(dwarf, type), prefix, offset, "ReadOnly", depth + 1);
  case DW_TAG_base_type:
    if (!hasByteSize)
      return offset;
    fprintf(out, "  <Register name=\"%s\" start=\"+0x%04x\" size=\"%d\" access=\"%s\"/>\n", prefix.c_str(), offset,
            int(byteSize), access);
    return offset + byteSize;
  case DW_TAG_structure_type:
  case DW_TAG_class_type: {
    // A bit field's size and its offset counted from the top of a
    // container of containerBits, as DW_AT_bit_offset gives it; a field
    // given by DW_AT_data_bit_offset (from the start of the structure) is
    // converted, its container's byte offset added to containerOffset.
    const bool bigEndian = dwarf.bigEndian;
    auto bitField = [bigEndian](DwarfDebuggingInformationEntry *m, uint32_t &bitSize, uint32_t &bitOffset,
                                uint32_t containerBits = 32, uint32_t *containerOffset = nullptr) {
      if (!constantAttribute(m, DW_AT_bit_size, bitSize))
        return false;
      if (constantAttribute(m, DW_AT_bit_offset, bitOffset))
        return true;
      uint32_t dataBitOffset = 0;
      if (!constantAttribute(m, DW_AT_data_bit_offset, dataBitOffset) || containerBits == 0)
        return false;
      const uint32_t inContainer = dataBitOffset % containerBits;
      if (containerOffset)
        *containerOffset += dataBitOffset / containerBits * (containerBits / 8);
      bitOffset = bigEndian ? inContainer : containerBits - inContainer - bitSize;
      return true;
    };
    if (!prefix.empty()) {
      if (!type->firstChild())
        return hasByteSize ? offset + byteSize : offset;
      bool anyBitField = false;
      for (DwarfDebuggingInformationEntry *m = type->firstChild(); m; m = m->nextSibling()) {
        uint32_t bs, bo;
        if (m->tag == DW_TAG_member && bitField(m, bs, bo))
          anyBitField = true;
      }
      if (anyBitField) {
        const uint32_t registerSize = hasByteSize ? byteSize : 4;
        fprintf(out, "  <Register name=\"%s\" start=\"+0x%04x\" size=\"%d\" access=\"%s\">\n", prefix.c_str(), offset,
                int(registerSize), access);
        for (DwarfDebuggingInformationEntry *m = type->firstChild(); m; m = m->nextSibling()) {
          uint32_t bs, bo;
          const std::string name = nameOf(m);
          if (m->tag != DW_TAG_member || !bitField(m, bs, bo, 8 * registerSize) || name.compare(0, 3, "res") == 0)
            continue;
          fprintf(out, "    <BitField name=\"%s\" start=\"%d\" size=\"%d\"/>\n", name.c_str(),
                  int(8 * registerSize - bo - bs), int(bs));
        }
        fprintf(out, "  </Register>\n");
        return offset + byteSize;
      }
    }
    for (DwarfDebuggingInformationEntry *m = type->firstChild(); m; m = m->nextSibling()) {
      if (m->tag != DW_TAG_member)
        continue;
      const std::string memberName = nameOf(m);
      if (memberName.compare(0, 3, "RES") == 0 || memberName.find("Reserved") != std::string::npos)
        continue;
      uint32_t location = 0;
      DwarfAttribute a;
      if (m->ownAttribute(DW_AT_data_member_location, a)) {
        if (a.kind == DwarfAttribute::Block && a.bytes()) {
          MyDwarfLocationExpressionEvaluator evaluator(dwarf.bigEndian);
          evaluator.push(0);
          evaluator.evaluate(a.bytes(), a.unsignedValue());
          bool isRegister = false, isValue = false;
          location = uint32_t(evaluator.result(isRegister, isValue));
        } else {
          location = a.unsignedValue();
        }
      }
      location += offset;
      const std::string name = prefix + memberName;
      uint32_t bs, bo;
      if (bitField(m, bs, bo, 32, &location)) {
        fprintf(out, "  <Register name=\"%s\" start=\"+0x%04x\" access=\"%s\">\n", memberName.c_str(), location,
                access);
        fprintf(out, "    <BitField name=\"%s\" start=\"%d\" size=\"%d\"/>\n", memberName.c_str(), int(32 - bo - bs),
                int(bs));
        fprintf(out, "  </Register>\n");
      } else if (DwarfDebuggingInformationEntry *memberType = typeOf(dwarf, m)) {
        writeRegisterGroupType(dwarf, memberType, name, location, access, depth + 1);
      }
    }
    return hasByteSize ? offset + byteSize : offset;
  }
  case DW_TAG_array_type: {
    DwarfDebuggingInformationEntry *element = typeOf(dwarf, type);
    DwarfDebuggingInformationEntry *range = type->firstChild();
    uint32_t upper = 0;
    if (!element || !range || range->tag != DW_TAG_subrange_type || !constantAttribute(range, DW_AT_upper_bound, upper))
      return offset;
    // A forged bound cannot make the document endless.
    upper = std::min<uint32_t>(upper, 65535);
    for (uint32_t i = 0; i <= upper; ++i)
      offset = writeRegisterGroupType(dwarf, element, prefix + std::to_string(i), offset, access, depth + 1);
    return offset;
  }
  case DW_TAG_union_type: {
    DwarfDebuggingInformationEntry *last = nullptr;
    for (DwarfDebuggingInformationEntry *m = type->firstChild(); m; m = m->nextSibling())
      if (m->tag == DW_TAG_member)
        last = m;
    if (last)
      if (DwarfDebuggingInformationEntry *t = typeOf(dwarf, last))
        writeRegisterGroupType(dwarf, t, nameOf(last), offset, access, depth + 1);
    return offset;
  }
  default:
    return offset;
  }
}

void Symview::writeRegisterMap(ElfFile &elf, DwarfInformation &dwarf)
{
  fprintf(out, "<Root>\n");
  for (ElfSymbol *symbol : symbolsInFileOrder(elf)) {
    ElfSection *section = elf.section(int(symbol->entry().st_shndx));
    if (!section || section->name() != QLatin1String(".data") || symbol->name().startsWith(QLatin1String("__")) ||
        symbol->name().isEmpty() || symbol->name().startsWith('$'))
      continue;
    const QByteArray name = latin1(symbol->name());
    unsigned char word[4] = {0, 0, 0, 0};
    elf.readMemory(symbol->value(), 4, true, word, 0);
    fprintf(out, "<RegisterGroup name=\"%s\" start=\"0x%08x\">\n", name.constData(), elf.read32(word));
    if (DwarfDebuggingInformationEntry *variable = findVariable(dwarf, name))
      writeRegisterGroupType(dwarf, typeOf(dwarf, variable), std::string(), 0, "Read/Write", 0);
    else
      fprintf(out, "ddie for %s not found\n", name.constData());
    fprintf(out, "</RegisterGroup>\n");
  }
  fprintf(out, "</Root>\n");
}

bool Symview::dumpElfImage(unsigned char *bytes, size_t size, const std::string &name,
                           std::vector<unsigned char> &patched)
{
  // Symbol names are demangled for the dumps that show them to people;
  // the disassembly writes the names the assembler takes.
  ARMElfFile elf(0, 0, options.symbols || options.registerMap || options.dwarf);
  // The disassembly and the header dumps read the symbol table themselves.
  elf.setSymbolObjects(options.symbols || options.thumbSymbols || options.dwarf || options.registerMap ||
                       options.compareFile);
  // Messages name the file, or the archive and member, as "file(member)".
  const Path path(QString::fromLocal8Bit(name.c_str()));
  try {
    if (size > 0xFFFFFFFFu)
      throw HException("file too large: " + path.toString());
    // The image is read in place (the file's pages), except where it may
    // be patched or read as the debugging information is: then the model
    // works on a copy of its own, aligned as a fresh block is.
    if (readsInPlace()) {
      elf.setImageView(bytes, uint32_t(size), path);
    } else {
      std::unique_ptr<unsigned char[]> image(new unsigned char[size ? size : 1]);
      populate(image.get(), size);
      if (size)
        std::memcpy(image.get(), bytes, size);
      elf.setImage(std::move(image), uint32_t(size), path);
    }
  } catch (const HException &e) {
    fail("open error %s\n", e.message);
  }
  if (options.header)
    elf.dumpHeader(out);
  if (options.programs)
    for (ElfSegment *segment : elf.segments())
      segment->dump(out);
  if (options.sections)
    for (int i = 0; i < elf.sectionCount(); ++i)
      elf.section(i)->dump(out);
  if (options.symbols)
    printSymbols(elf);
  std::unique_ptr<DwarfInformation> dwarf;
  if (options.dwarf || options.registerMap) {
    dwarf = std::make_unique<DwarfInformation>(elf.isBigEndian());
    dwarf->load(elf, 0, options.ignoreDebugAranges, false);
  }
  if (options.dwarf)
    dwarf->dump(out, true);
  if (options.disassemble)
    disassemble(elf);
  if (options.compareFile)
    compare(elf);

  bool modified = false;
  unsigned char *image = elf.image();
  const Elf32Header &header = elf.header();
  if (options.setVFPflags && size >= 52) {
    elf.write32(image + 36, 0x600);
    modified = true;
  }
  if (options.deTISection) {
    for (int i = 0; i < elf.sectionCount(); ++i) {
      if (elf.section(i)->header().sh_type != 0x7F000006)
        continue;
      const uint64_t at = uint64_t(header.e_shoff) + uint64_t(i) * header.e_shentsize + 4;
      if (at + 4 <= size) {
        elf.write32(image + at, 0x70000003);
        modified = true;
      }
    }
  }
  if (options.thumbSymbols) {
    for (ElfSymbol *symbol : symbolsInFileOrder(elf)) {
      ElfSection *section = elf.section(int(symbol->entry().st_shndx));
      if (!section || !section->name().startsWith(QLatin1String(".text")) || symbol->type() != 2 ||
          (symbol->entry().st_value & 1))
        continue;
      // The entry lives in the image: set bit 0 of st_value in place.
      unsigned char *entry = image + (symbol->location() - elf.image());
      elf.write32(entry + 4, symbol->entry().st_value | 1);
      modified = true;
    }
  }
  if (modified)
    patched.assign(image, image + size);
  if (options.registerMap)
    writeRegisterMap(elf, *dwarf);
  if (options.armAttributes)
    printAttributes(elf);
  if (options.relocations)
    printRelocations(elf);
  return modified;
}

uint32_t bigEndian32(const unsigned char *p)
{
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

[[noreturn]] void finish(int status);

// Ends the process at the end of a successful run, from inside it: the
// file's mapping and the disassembly's lists (several hundred kilobytes)
// would otherwise be given back page by page just before the process
// gives back everything at once.
int run(int argc, char **argv)
{
  ErrorChannel channel(argv[0], std::cerr);
  if (argc < 2) {
    fputs(usageText, stderr);
    return 0;
  }
  DwarfDumpArgParse options(channel);
  options.parse(argc - 1, argv + 1, 1);
  if (channel.errorCount > 0 || options.elfFile.empty()) {
    fputs(usageText, stderr);
    return 1;
  }
  if (options.architectureName && !architectureId(options.architectureName)) {
    fprintf(stderr, "unknown architecture %s for -arch; known: %s\n", options.architectureName,
            knownArchitectureNames().c_str());
    return 1;
  }
  FILE *out = stdout;
  if (!options.outputFile.empty()) {
    // Opening the output empties it: when it is the file to be read (a
    // repeated name, another spelling of the path, a hard link) the program
    // would be lost before it is read.
    for (const char *input : {options.elfFile.c_str(), options.compareFile})
      if (input && sameFile(input, options.outputFile.c_str()))
        fail("output file %s is a file to be read; it is left as it is\n", options.outputFile);
    out = fopen(options.outputFile.c_str(), "w");
    if (!out)
      fail("cannot create %s\n", options.outputFile);
  }
  // Dumps are many small writes: a large buffer, and no stream locking
  // (the program has one thread).
  setvbuf(out, nullptr, _IOFBF, 1 << 20);
  __fsetlocking(out, FSETLOCKING_BYCALLER);
  struct Closer
  {
    FILE *file;
    ~Closer()
    {
      if (file != stdout)
        fclose(file);
    }
  } closer{out};
  // Everything written reaches the output (a full disk, a closed pipe
  // are errors), or the run fails.  Each dump has flushed its writer by
  // then.
  const auto finishOutput = [&] {
    const std::string name = out == stdout ? std::string("the standard output") : options.outputFile;
    if (fflush(out) != 0 || ferror(out))
      fail("cannot write %s\n", name);
    if (out != stdout) {
      closer.file = stdout;
      if (fclose(out) != 0)
        fail("cannot write %s\n", name);
    }
  };

  WholeFile file(options.elfFile, options.setVFPflags || options.deTISection || options.thumbSymbols);
  Symview symview(options, out);
  static const char magic[] = "!<arch>\n";
  if (file.size() < 8 || std::memcmp(file.data(), magic, 8) != 0) {
    std::vector<unsigned char> patched;
    if (symview.dumpElfImage(file.data(), file.size(), options.elfFile, patched))
      writeWholeFile(options.elfFile, patched.data(), patched.size());
    finishOutput();
    finish(0);
  }

  // An ar archive: 60-byte member headers, data padded to even lengths.
  const size_t total = file.size();
  size_t at = 8;
  const unsigned char *longNames = nullptr;
  size_t longNamesSize = 0;
  bool first = true;
  bool archiveModified = false;
  while (at < total) {
    if (total - at < 60) {
      fprintf(stderr, "%s: truncated archive member header at offset %zu\n", options.elfFile.c_str(), at);
      throw Exit{1};
    }
    const unsigned char *header = file.data() + at;
    const std::string name(reinterpret_cast<const char *>(header), 16);
    const std::string sizeText(reinterpret_cast<const char *>(header + 48), 10);
    char *end = nullptr;
    const unsigned long long memberSize = strtoull(sizeText.c_str(), &end, 10);
    const size_t dataAt = at + 60;
    if (end == sizeText.c_str() || memberSize > total - dataAt) {
      fprintf(stderr, "%s: invalid archive member size at offset %zu\n", options.elfFile.c_str(), at + 48);
      throw Exit{1};
    }
    unsigned char *data = file.data() + dataAt;
    const size_t next = dataAt + memberSize + (memberSize & 1);
    if (first && name == "/               ") {
      if (options.symbols) {
        fprintf(out, "Archive Symbols:\n");
        if (memberSize >= 4) {
          const uint32_t count = bigEndian32(data);
          if (uint64_t(count) * 4 + 4 > memberSize) {
            fprintf(stderr, "%s: invalid archive symbol table at offset %zu\n", options.elfFile.c_str(), dataAt);
            throw Exit{1};
          }
          const char *names = reinterpret_cast<const char *>(data + 4 + size_t(count) * 4);
          const char *namesEnd = reinterpret_cast<const char *>(data + memberSize);
          for (uint32_t i = 0; i < count && names < namesEnd; ++i) {
            const size_t length = strnlen(names, size_t(namesEnd - names));
            fprintf(out, "%.*s 0x%08x\n", int(length), names, bigEndian32(data + 4 + i * 4));
            names += length + 1;
          }
        }
      }
    } else if (name == "//              ") {
      longNames = data;
      longNamesSize = memberSize;
    } else {
      std::string memberName;
      if (name[0] == '/') {
        const unsigned long offset = strtoul(name.c_str() + 1, nullptr, 10);
        if (!longNames || offset >= longNamesSize) {
          fprintf(stderr, "invalid long names table offset %d\n", int(offset));
          throw Exit{1};
        }
        const char *s = reinterpret_cast<const char *>(longNames + offset);
        const void *slash = memchr(s, '/', longNamesSize - offset);
        if (!slash)
          fail("invalid archive file name\n");
        memberName.assign(s, static_cast<const char *>(slash));
      } else {
        const size_t slash = name.find('/');
        if (slash == std::string::npos)
          fail("invalid archive file name\n");
        memberName = name.substr(0, slash);
      }
      fprintf(out, "File: %s(%s)\n", options.elfFile.c_str(), memberName.c_str());
      std::vector<unsigned char> patched;
      if (symview.dumpElfImage(data, memberSize, options.elfFile + "(" + memberName + ")", patched)) {
        // The member is rewritten in place; the archive keeps its layout.
        std::memcpy(file.data() + dataAt, patched.data(), patched.size());
        archiveModified = true;
      }
    }
    first = false;
    at = next;
  }
  if (archiveModified)
    writeWholeFile(options.elfFile, file.data(), file.size());
  finishOutput();
  finish(0);
}

// The end of the process once everything is written.  The libraries'
// exit handlers and the destructors of their static objects only give
// memory back to a process that is going away, and on a small file they
// take a tenth of a millisecond and some page faults: the process ends
// without them, unless a sanitizer checks the process at its exit.
[[noreturn]] void finish(int status)
{
  std::cout.flush();
  std::cerr.flush();
  if (fflush(stdout) != 0 && status == 0) {
    fprintf(stderr, "error: cannot write the standard output\n");
    status = 1;
  }
  fflush(stderr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  exit(status);
#else
  _exit(status);
#endif
}
} // namespace

int main(int argc, char **argv)
{
  int status = 0;
  try {
    status = run(argc, argv);
  } catch (const Exit &e) {
    status = e.status;
  } catch (const HException &e) {
    fprintf(stderr, "error: %s\n", e.text());
    status = 1;
  }
  finish(status);
}
