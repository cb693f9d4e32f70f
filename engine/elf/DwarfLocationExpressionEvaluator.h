#pragma once

#include <cstdint>
#include <vector>

class DwarfDebuggingInformationEntry;
struct DwarfAttribute;

// The stack machine of DWARF location expressions.  It knows nothing of
// targets: memory, registers and the frame's addresses come from a subclass
// bound to one stopped frame.  Every run ends: operands never read past the
// expression, a run takes a bounded number of steps, and nested runs (frame
// base, entry values) are bounded in depth.
class DwarfLocationExpressionEvaluator
{
public:
  // Kinds of stack entry.
  enum Kind { Plain = 0, ImplicitValue = 1, Piece = 2, RegisterNumber = 3 };
  struct Entry
  {
    uint64_t value;
    int kind;
    DwarfDebuggingInformationEntry *type;
  };
  // Bounds of one top-level run.
  static constexpr int stepLimit = 100000;
  static constexpr int nestingLimit = 8;

  explicit DwarfLocationExpressionEvaluator(bool bigEndian);
  virtual ~DwarfLocationExpressionEvaluator();

  virtual uint32_t readMemoryWord(uint32_t address) = 0;
  virtual uint32_t stackPointer() = 0;
  virtual uint32_t programCounter() = 0;
  // The address at which location lists are looked up: the PC, but in a
  // caller's frame the last byte of its call, since the compiler describes
  // a variable's place at the return address, where the callee returns to.
  virtual uint32_t locationAddress() { return programCounter(); }
  virtual uint32_t readRegister(uint32_t number) = 0;
  virtual uint64_t readTypedRegister(uint32_t number, DwarfDebuggingInformationEntry *type) = 0;
  virtual uint32_t readSized(uint32_t address, uint32_t size) = 0;
  virtual uint32_t threadLocalBase() = 0;
  virtual uint32_t frameAddress() = 0;
  virtual uint32_t relocateAddress(uint32_t address);
  virtual void error(const char *message);
  virtual void errorWithNumber(const char *format, int number);

  // Location lists looked up at a fixed (file-relative) address in place of
  // the frame's, while `on`.
  void lookUpLocationsAt(bool on, uint32_t address = 0)
  {
    fixedLookup = on;
    fixedLookupAddress = address;
  }
  void setCurrentEntry(DwarfDebuggingInformationEntry *entry) { currentEntry = entry; }
  DwarfDebuggingInformationEntry *entry() const { return currentEntry; }
  void evaluate(const unsigned char *expression, uint32_t length);
  void step();
  uint64_t result(bool &isRegister, bool &isValue);
  void push(uint64_t value, int kind = Plain, DwarfDebuggingInformationEntry *type = nullptr);
  uint64_t pop();
  uint64_t top();
  uint64_t pick(uint32_t index);
  float popFloat();
  double popDouble();
  void pushFloat(float value, DwarfDebuggingInformationEntry *type);
  void pushDouble(double value, DwarfDebuggingInformationEntry *type);
  const std::vector<Entry> &entries() const { return stack; }

  // The expression of a location attribute of entry: its block, or the
  // location-list entry that holds at the program counter; false for none.
  bool locateExpression(DwarfDebuggingInformationEntry *entry, const DwarfAttribute &attribute,
                        const unsigned char *&expression, uint32_t &length);

private:
  uint8_t u8();
  uint64_t uN(int bytes);
  uint32_t uleb();
  int32_t sleb();
  bool have(uint32_t bytes);
  DwarfDebuggingInformationEntry *typeAt(uint32_t unitOffset) const;
  void typedPlus();
  void frameBaseRegister(int64_t &base, bool &ok);
  void entryValue();

  const unsigned char *begin = nullptr;
  const unsigned char *end = nullptr;
  const unsigned char *cursor = nullptr;
  std::vector<Entry> stack;
  DwarfDebuggingInformationEntry *currentEntry = nullptr;
  bool bigEndian;
  int depth = 0;
  int steps = 0;

private:
  bool fixedLookup = false;
  uint32_t fixedLookupAddress = 0;
};
