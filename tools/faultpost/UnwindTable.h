#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The call frame information of a host ELF file (".eh_frame"): for a code
// address, how the caller's stack pointer, return address and saved
// registers are found.  Registers are numbered as DWARF numbers them for
// the machine (x86-64: 6 rbp, 7 rsp, 16 the return address).
class UnwindTable
{
public:
  struct Rule
  {
    enum Kind { Undefined, SameValue, Offset, ValOffset, Register, Expression } kind = SameValue;
    int64_t offset = 0;
    int reg = 0;
  };
  struct Rules
  {
    int cfaRegister = -1;
    int64_t cfaOffset = 0;
    int returnAddressRegister = 16;
    std::map<int, Rule> registers;
  };

  // Raises HException naming the file and place on a damaged ELF file; a
  // file without the section gives an empty table.
  static UnwindTable fromElf(const QByteArray &bytes, const QString &name);

  // The rules at a virtual address of the file; false when no entry covers
  // it or its entry uses what this reader does not evaluate.
  bool rulesAt(uint64_t address, Rules &rules) const;
  bool empty() const { return entries_.empty(); }

  // One unwinding step: from the registers of a frame to its caller's.
  // read fetches a stack word.  Outermost when the rules leave the return
  // address undefined (the first frame of a thread, as _start and clone
  // mark theirs); NoRules when no entry covers the address, it uses what
  // this reader does not evaluate, or a register it needs is unknown.
  enum StepResult { Stepped, Outermost, NoRules };
  StepResult step(uint64_t address, std::map<int, uint64_t> &registers, uint64_t &returnAddress,
                  const std::function<bool(uint64_t, uint64_t &)> &read) const;

private:
  struct Entry
  {
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t instructions = 0; // offsets into section_
    uint64_t instructionsEnd = 0;
    uint64_t cie = 0;
  };
  struct Cie
  {
    uint64_t codeAlign = 1;
    int64_t dataAlign = 1;
    int returnAddressRegister = 16;
    uint8_t pointerEncoding = 0;
    bool augmentationData = false;
    uint64_t instructions = 0;
    uint64_t instructionsEnd = 0;
  };
  bool execute(uint64_t from, uint64_t to, const Cie &cie, uint64_t startAddress, uint64_t target, Rules &rules,
               const Rules *initial) const;

  QByteArray section_;
  uint64_t sectionAddress_ = 0;
  std::map<uint64_t, Cie> cies_;
  std::vector<Entry> entries_; // sorted by start
};
