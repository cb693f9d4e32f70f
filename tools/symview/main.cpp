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

#include <algorithm>
#include <cstdio>
#include <stdio_ext.h>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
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

const char usageText[] =
  "usage: symview [options] elffile [outputfile]\n"
  "\n"
  "  -arch=v4t|v5te|v6|v6m|v7m|v7em|v7a|v7r specify architecture for disassembly\n"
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

// The disassembler of symview: branch targets by the name of the first
// symbol at the address, else by a local label where the target starts an
// instruction of the section; literal words are not looked up, so every
// PC-relative load keeps its bracketed form and reassembles unchanged.
class MyARMInstructionSetDisassembler : public ARMInstructionSetDisassembler
{
public:
  MyARMInstructionSetDisassembler(int architecture, const std::map<uint32_t, std::vector<ElfSymbol *>> &symbols,
                                  std::map<ElfSymbol *, std::string> &names)
    : ARMInstructionSetDisassembler(architecture, 0), symbols(symbols), names(names)
  {
  }

  void printAddress() override
  {
    auto it = symbols.find(targetAddress);
    if (it != symbols.end() && !it->second.empty()) {
      put(names[it->second.front()].c_str());
      return;
    }
    if (localLabels.count(targetAddress)) {
      put(localLabelName(targetAddress).c_str());
      return;
    }
    targets.insert(targetAddress);
    if (targetAddress >= sectionStart && targetAddress < sectionEnd) {
      // Inside the section but not at a line of its own: relative to the
      // instruction, which the assembler resolves without a relocation.
      char text[24];
      if (targetAddress >= lineAddress)
        snprintf(text, sizeof text, ".+0x%X", targetAddress - lineAddress);
      else
        snprintf(text, sizeof text, ".-0x%X", lineAddress - targetAddress);
      put(text);
      return;
    }
    ARMInstructionSetDisassembler::printAddress();
  }

  // The section being written, and the address of the line's instruction.
  uint32_t sectionStart = 0, sectionEnd = 0, lineAddress = 0;

  bool readWord(uint32_t, uint32_t &value) override
  {
    value = 0;
    return false;
  }

  static std::string localLabelName(uint32_t address)
  {
    char name[16];
    snprintf(name, sizeof name, ".L%08X", address);
    return name;
  }

  // Targets printed as numbers so far, and the ones printed as labels.
  std::set<uint32_t> targets;
  std::set<uint32_t> localLabels;

private:
  void put(const char *text)
  {
    while (*text)
      *cursor++ = *text++;
    *cursor = 0;
  }

  const std::map<uint32_t, std::vector<ElfSymbol *>> &symbols;
  std::map<ElfSymbol *, std::string> &names;
};

// A register list of one VFP register written "{d7-d7}" as "{d7}": the
// assembler takes only that form for doubleword lists on a single-precision
// unit.
std::string withSingleRegisterLists(std::string text)
{
  const size_t open = text.find('{');
  const size_t dash = text.find('-', open);
  const size_t close = text.find('}', open);
  if (open == std::string::npos || dash == std::string::npos || close == std::string::npos || dash > close)
    return text;
  if (text.compare(open + 1, dash - open - 1, text, dash + 1, close - dash - 1) == 0)
    text.erase(dash, close - dash);
  return text;
}

// Texts that the assembler would encode differently from the bytes they
// came from: "nop" (its encoding depends on the architecture the source
// is assembled for) is written as the instruction word with the text as a
// comment; a one-register push or pop made by a load or store multiple is
// written as that multiple, since the assembler makes a single load or
// store of "push {r0}".
std::string exactForm(const std::string &text, bool thumb, bool wide, uint32_t encoding)
{
  char buffer[64];
  if (text == "nop") {
    if (!thumb)
      snprintf(buffer, sizeof buffer, ".inst 0x%08x\t@ nop", encoding);
    else if (wide)
      snprintf(buffer, sizeof buffer, ".inst.w 0x%08x\t@ nop", encoding);
    else
      snprintf(buffer, sizeof buffer, ".inst.n 0x%04x\t@ nop", encoding);
    return buffer;
  }
  // A VFP immediate is written as its encoded number, which the assembler
  // reads as a value.
  if (text.compare(0, 4, "vmov") == 0 && text.find('#') != std::string::npos) {
    if (!thumb)
      snprintf(buffer, sizeof buffer, ".inst 0x%08x\t@ ", encoding);
    else
      snprintf(buffer, sizeof buffer, ".inst.w 0x%08x\t@ ", encoding);
    return buffer + text;
  }
  const bool push = text.compare(0, 5, "push ") == 0 || text.compare(0, 7, "push.w ") == 0;
  const bool pop = text.compare(0, 4, "pop ") == 0 || text.compare(0, 6, "pop.w ") == 0;
  if (!push && !pop)
    return text;
  const bool multiple = thumb ? (wide && (encoding & 0xFE500000u) == 0xE8000000u)
                              : ((encoding & 0x0E000000u) == 0x08000000u);
  const size_t open = text.find('{');
  if (!multiple || open == std::string::npos || text.find_first_of(",-", open) != std::string::npos)
    return text;
  if (!thumb) {
    // Keep the condition suffix of the ARM form.
    const size_t blank = text.find(' ');
    const std::string condition = text.substr(push ? 4 : 3, blank - (push ? 4 : 3));
    return std::string(push ? "stmdb" : "ldmia") + condition + " sp!, " + text.substr(open);
  }
  return std::string(push ? "stmdb.w" : "ldmia.w") + " sp!, " + text.substr(open);
}

// A 16-bit Thumb branch gets the ".n" width, so that the assembler keeps
// the short encoding for a target it cannot see yet.
std::string withNarrowWidth(const char *text)
{
  static const char *const conditions[] = {"",   "eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc", "hi",
                                           "ls", "ge", "lt", "gt", "le", "hs", "lo", "al"};
  const char *blank = strchr(text, ' ');
  if (!blank || text[0] != 'b')
    return text;
  const std::string mnemonic(text, blank);
  for (const char *c : conditions)
    if (mnemonic == std::string("b") + c)
      return mnemonic + ".n" + blank;
  return text;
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

std::vector<unsigned char> readWholeFile(const std::string &path)
{
  QFile file(QString::fromLocal8Bit(path.c_str()));
  if (!file.open(QIODevice::ReadOnly))
    fail("cannot open %s\n", path);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    fail("cannot open %s\n", path);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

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

class Symview
{
public:
  Symview(DwarfDumpArgParse &options, FILE *out) : options(options), out(out) {}

  // Dumps one image.  Returns true when a patch option changed its bytes
  // (the caller writes them back).
  bool dumpElfImage(const unsigned char *data, size_t size, const std::string &name, std::vector<unsigned char> &patched);

private:
  void printSymbols(ElfFile &elf);
  void disassemble(ElfFile &elf);
  void compare(ElfFile &elf);
  void printAttributes(ElfFile &elf);
  void printRelocations(ElfFile &elf);
  void writeRegisterMap(ElfFile &elf, DwarfInformation &dwarf);
  uint32_t writeRegisterGroupType(DwarfInformation &dwarf, DwarfDebuggingInformationEntry *type,
                                  const std::string &prefix, uint32_t offset, const char *access, int depth);

  DwarfDumpArgParse &options;
  FILE *out;
  std::set<DwarfDebuggingInformationEntry *> typesBeingWritten;
  std::map<ElfSymbol *, std::string> labelNames;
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

void Symview::disassemble(ElfFile &elf)
{
  if (options.ual)
    fprintf(out, "\t.syntax unified\n");
  const int architecture = architectureId(options.architectureName);
  // Labels: the named symbols of the executable sections (the mapping
  // symbols and section and file symbols are no labels).  A name that more
  // than one of them has (static functions of two files) is made unique
  // with the address, so that the source assembles.
  auto isCode = [&elf](unsigned index) {
    ElfSection *s = elf.section(int(index));
    return s && s->header().sh_type == Elf::SHT_PROGBITS && (s->header().sh_flags & Elf::SHF_EXECINSTR);
  };
  std::vector<ElfSymbol *> labelSymbols;
  std::map<QString, int> uses;
  for (ElfSymbol *symbol : symbolsInFileOrder(elf)) {
    if (!isCode(symbol->entry().st_shndx) || symbol->name().isEmpty() || symbol->name().startsWith('$') ||
        symbol->type() == 3 || symbol->type() == 4)
      continue;
    labelSymbols.push_back(symbol);
    ++uses[symbol->name()];
  }
  labelNames.clear();
  std::map<uint32_t, std::vector<ElfSymbol *>> allLabels;
  for (ElfSymbol *symbol : labelSymbols) {
    std::string name = latin1(symbol->name()).toStdString();
    if (uses[symbol->name()] > 1 && symbol->binding() != 1) {
      char suffix[16];
      snprintf(suffix, sizeof suffix, ".%08X", symbol->value());
      name += suffix;
    }
    labelNames[symbol] = name;
    allLabels[symbol->value()].push_back(symbol);
  }
  bool assemblerThumb = false;
  for (int i = 0; i < elf.sectionCount(); ++i) {
    ElfSection *section = elf.section(i);
    const Elf32SectionHeader &h = section->header();
    if (h.sh_type != Elf::SHT_PROGBITS || !(h.sh_flags & Elf::SHF_EXECINSTR) || !section->contents())
      continue;
    std::map<uint32_t, std::vector<ElfSymbol *>> labels;
    for (ElfSymbol *symbol : labelSymbols)
      if (symbol->entry().st_shndx == unsigned(i))
        labels[symbol->value()].push_back(symbol);
    // The section's mapping symbols mark where ARM code ($a), Thumb code
    // ($t) and data ($d) begin; data is written as data, so that the
    // source assembles back to the same bytes.
    std::map<uint32_t, char> mapping;
    for (ElfSymbol *symbol : elf.otherSymbols()) {
      const QString &name = symbol->name();
      if (symbol->entry().st_shndx != unsigned(i) || name.size() < 2 || name[0] != '$')
        continue;
      const char kind = name[1].toLatin1();
      if ((kind == 'a' || kind == 't' || kind == 'd') && (name.size() == 2 || name[2] == '.'))
        mapping[symbol->entry().st_value & ~1u] = kind;
    }
    fprintf(out, "\t.section\t%s,\"ax\",%%progbits\n", latin1(section->name()).constData());
    // Two walks: the first finds the branch targets that start an
    // instruction, the second prints with labels at them.
    std::set<uint32_t> starts, labelled;
    std::vector<std::pair<uint32_t, uint32_t>> dataRanges;
    for (int walk = 0; walk < 2; ++walk) {
      MyARMInstructionSetDisassembler disassembler(architecture, allLabels, labelNames);
      disassembler.unifiedSyntax = options.ual ? 1 : 0;
      disassembler.localLabels = labelled;
      disassembler.sectionStart = h.sh_addr;
      disassembler.sectionEnd = h.sh_addr + section->contentSize();
      // Each section starts in ARM state.  The assembler keeps its state
      // from section to section; it is told of a change just before the
      // first instruction in the other state.
      bool thumb = false;
      const unsigned char *bytes = section->contents();
      const uint32_t size = section->contentSize();
      uint32_t offset = 0;
      char text[ARMInstructionSetDisassembler::maximumLineLength];
      while (offset < size) {
        const uint32_t address = h.sh_addr + offset;
        auto it = labels.find(address);
        if (it != labels.end()) {
          for (ElfSymbol *symbol : it->second) {
            if (symbol->binding() == 1 && walk)
              fprintf(out, "\t.global %s\n", labelNames[symbol].c_str());
            const auto *arm = dynamic_cast<ARMElfSymbol *>(symbol);
            if (arm && arm->isThumb()) {
              if (walk) {
                fprintf(out, "\t.thumb_func\n");
                assemblerThumb = true;
              }
              thumb = true;
            } else if (arm && arm->isARM()) {
              thumb = false;
            }
            if (walk)
              fprintf(out, "%s:\n", labelNames[symbol].c_str());
          }
        }
        if (walk && labelled.count(address))
          fprintf(out, "%s:\n", MyARMInstructionSetDisassembler::localLabelName(address).c_str());
        auto mapped = mapping.upper_bound(address);
        const uint32_t mappingEnd = mapped == mapping.end() ? h.sh_addr + size : mapped->first;
        const char region = mapped == mapping.begin() ? 0 : std::prev(mapped)->second;
        if (region == 'a')
          thumb = false;
        else if (region == 't')
          thumb = true;
        if (region == 'd') {
          // Data up to the next mapping symbol or label: words where
          // aligned, else halfwords and bytes.
          auto nextLabel = labels.upper_bound(address);
          uint32_t end = mappingEnd;
          if (nextLabel != labels.end() && nextLabel->first < end)
            end = nextLabel->first;
          auto nextTarget = labelled.upper_bound(address);
          if (nextTarget != labelled.end() && *nextTarget < end)
            end = *nextTarget;
          if (walk == 0) {
            if (!dataRanges.empty() && dataRanges.back().second == address)
              dataRanges.back().second = end;
            else
              dataRanges.emplace_back(address, end);
          }
          const uint32_t left = std::min(end, h.sh_addr + size) - address;
          if (left >= 4 && (address & 3) == 0) {
            if (walk)
              fprintf(out, "\t.word\t0x%08x\n", elf.read32(bytes + offset));
            offset += 4;
          } else if (left >= 2 && (address & 1) == 0) {
            if (walk)
              fprintf(out, "\t.short\t0x%04x\n", unsigned(elf.read16(bytes + offset)));
            offset += 2;
          } else {
            if (walk)
              fprintf(out, "\t.byte\t0x%02x\n", unsigned(bytes[offset]));
            offset += 1;
          }
          continue;
        }
        starts.insert(address);
        disassembler.lineAddress = address;
        int pending = 0;
        bool narrow = false;
        uint32_t encoding = 0;
        if (!thumb) {
          if (size - offset < 4)
            break;
          encoding = elf.read32(bytes + offset);
          disassembler.disassemble(true, address, encoding, text, pending);
          offset += 4;
        } else {
          if (size - offset < 2)
            break;
          encoding = elf.read16(bytes + offset);
          disassembler.disassemble(false, address, encoding, text, pending);
          if (pending) {
            if (size - offset < 4)
              break;
            const uint16_t second = elf.read16(bytes + offset + 2);
            encoding = (encoding << 16) | second;
            disassembler.disassemble(false, address + 2, second, text, pending);
            offset += 4;
          } else {
            narrow = true;
            offset += 2;
          }
        }
        if (walk && thumb != assemblerThumb) {
          fprintf(out, thumb ? "\t.thumb\n" : "\t.arm\n");
          assemblerThumb = thumb;
        }
        if (walk) {
          std::string line = narrow ? withNarrowWidth(text) : std::string(text);
          line = exactForm(withSingleRegisterLists(line), thumb, thumb && !narrow, encoding);
          fprintf(out, "\t%s\n", line.c_str());
        }
      }
      if (walk == 0)
        for (uint32_t target : disassembler.targets) {
          bool inData = false;
          for (const auto &range : dataRanges)
            if (target >= range.first && target < range.second)
              inData = true;
          if (starts.count(target) || inData)
            labelled.insert(target);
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
    for (DwarfDebuggingInformationEntry *e = root->firstChild; e; e = e->nextSibling) {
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
      if (!type->firstChild)
        return hasByteSize ? offset + byteSize : offset;
      bool anyBitField = false;
      for (DwarfDebuggingInformationEntry *m = type->firstChild; m; m = m->nextSibling) {
        uint32_t bs, bo;
        if (m->tag == DW_TAG_member && bitField(m, bs, bo))
          anyBitField = true;
      }
      if (anyBitField) {
        const uint32_t registerSize = hasByteSize ? byteSize : 4;
        fprintf(out, "  <Register name=\"%s\" start=\"+0x%04x\" size=\"%d\" access=\"%s\">\n", prefix.c_str(), offset,
                int(registerSize), access);
        for (DwarfDebuggingInformationEntry *m = type->firstChild; m; m = m->nextSibling) {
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
    for (DwarfDebuggingInformationEntry *m = type->firstChild; m; m = m->nextSibling) {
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
    DwarfDebuggingInformationEntry *range = type->firstChild;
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
    for (DwarfDebuggingInformationEntry *m = type->firstChild; m; m = m->nextSibling)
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

bool Symview::dumpElfImage(const unsigned char *data, size_t size, const std::string &name,
                           std::vector<unsigned char> &patched)
{
  ARMElfFile elf;
  // Messages name the file, or the archive and member, as "file(member)".
  const Path path(QString::fromLocal8Bit(name.c_str()));
  try {
    if (size > 0xFFFFFFFFu)
      throw HException("file too large: " + path.toString());
    std::unique_ptr<unsigned char[]> image(new unsigned char[size ? size : 1]);
    if (size)
      std::memcpy(image.get(), data, size);
    elf.setImage(std::move(image), uint32_t(size), path);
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
  FILE *out = stdout;
  if (!options.outputFile.empty()) {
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

  std::vector<unsigned char> file = readWholeFile(options.elfFile);
  Symview symview(options, out);
  static const char magic[] = "!<arch>\n";
  if (file.size() < 8 || std::memcmp(file.data(), magic, 8) != 0) {
    std::vector<unsigned char> patched;
    if (symview.dumpElfImage(file.data(), file.size(), options.elfFile, patched))
      writeWholeFile(options.elfFile, patched.data(), patched.size());
    fflush(out);
    return 0;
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
    const unsigned char *data = file.data() + dataAt;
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
  fflush(out);
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  try {
    return run(argc, argv);
  } catch (const Exit &e) {
    fflush(stdout);
    return e.status;
  } catch (const HException &e) {
    fprintf(stderr, "error: %s\n", e.text());
    return 1;
  }
}
