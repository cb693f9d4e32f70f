#pragma once

#include <cstdint>
#include <functional>
#include <cstdio>
#include <map>
#include <vector>

class DwarfCursor;

// How the caller's value of one register (or the CFA) is found.
struct RegisterRule
{
  enum Kind : int32_t { Undefined = 0, SameValue = 1, Offset = 2, Register = 3, RegisterOffset = 4, Architectural = 5 };

  Kind kind = SameValue;
  int32_t reg = 0;
  int32_t offset = 0;

  bool operator==(const RegisterRule &o) const { return kind == o.kind && reg == o.reg && offset == o.offset; }
};

// Interpreter of ".debug_frame": the register rules that hold at one address.
class CallFrameInformation
{
public:
  using RuleTable = std::map<int32_t, RegisterRule>;

  CallFrameInformation(bool bigEndian, const unsigned char *data, uint32_t size, int32_t cfaKey);

  void setSection(bool linkedByAds, const unsigned char *data, uint32_t size);
  // True when an FDE covers pc; rules then holds the rules at pc.
  bool rulesForAddress(uint32_t pc);
  bool execute(DwarfCursor &cursor, FILE *stream = nullptr);
  bool advanceTo(uint32_t newLocation);
  RegisterRule &cfaRule();
  // The rule of a register; a missing one reads as same value.
  RegisterRule &rule(int32_t reg);
  const RuleTable &currentRules() const { return rules; }

  void dump(FILE *stream);
  void dumpRules(FILE *stream) const;
  void dumpInitialRules(FILE *stream) const;

  int32_t addressOffset = 0;
  // Entries at initial location 0 describe code only when the file places
  // something at 0; otherwise they are left over from discarded code.
  bool zeroAddressInUse = false;
  // With code at 0, whether an entry for [0, length) is a discarded
  // function's (the linker resolves their addresses to 0).
  std::function<bool(uint32_t length)> zeroRangeDiscarded;

  // Bounds of one interpretation, far above what a compiler writes: saved
  // states on the stack, registers with a rule, and rule copies made by
  // DW_CFA_remember_state and DW_CFA_restore_state.
  static constexpr size_t maxSavedStates = 64;
  static constexpr size_t maxRules = 1024;
  static constexpr size_t maxRuleCopies = size_t(1) << 20;

private:
  bool readCie(uint32_t cieOffset, DwarfCursor &instructions);
  void readCieFields(DwarfCursor &c, FILE *stream);

  bool linkedByAds = false;
  const unsigned char *data;
  uint32_t size;
  RuleTable rules;
  RuleTable initialRules;
  std::vector<RuleTable> savedRules;
  uint32_t location = 0;
  uint32_t targetAddress = 0;
  uint32_t codeAlignmentFactor = 1;
  int32_t dataAlignmentFactor = 1;
  uint8_t returnAddressRegister = 0;
  int32_t cfaKey;
  bool bigEndian;
  bool printing = false;
  size_t ruleCopies = 0;
};

const char *cfaOpcodeName(unsigned opcode);
