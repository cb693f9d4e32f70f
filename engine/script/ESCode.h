#pragma once

#include "ESObject.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The text a code was compiled from, for error reports.
struct ESSource
{
  QString fileName;
  QStringList lines;
};

enum ESOpcode : uint8_t
{
  OP_NUM = 0, OP_NUM_0, OP_NUM_1, OP_NUM_2, OP_NUM_3, OP_NUM_4, OP_NUM_M1, OP_NULL, OP_TRUE, OP_FALSE,
  OP_UNDEFINED = 10, OP_THIS, OP_STR, OP_NEW, OP_NEWA, OP_DROP, OP_DUP, OP_VOID, OP_TYPEOF, OP_ENUM,
  OP_NEXT = 20, OP_CLOSURE, OP_MKARRAY, OP_NEWOBJ, OP_WITH, OP_ENDWITH, OP_INITF, OP_CALLW, OP_CALLF, OP_CALLG,
  OP_CALLA = 30, OP_CALLAM, OP_CALLL, OP_CALLLM, OP_CALLX, OP_GETW, OP_GETF, OP_GETG, OP_GETA, OP_GETL,
  OP_GETAM = 40, OP_GETLM, OP_GETX, OP_PUTW, OP_PUTF, OP_PUTG, OP_PUTA, OP_PUTL, OP_PUTAM, OP_PUTLM,
  OP_PUTX = 50, OP_ADD, OP_ADDX, OP_SUB, OP_SUBX, OP_MUL, OP_MULX, OP_DIV, OP_DIVX, OP_MOD,
  OP_MODX = 60, OP_BITAND, OP_BITANDX, OP_BITOR, OP_BITORX, OP_BITXOR, OP_BITXORX, OP_SHL, OP_SHLX, OP_SHR,
  OP_SHRX = 70, OP_USHR, OP_USHRX, OP_INC, OP_INCG, OP_INCA, OP_INCL, OP_INCM, OP_INCLM, OP_DEC,
  OP_DECG = 80, OP_DECA, OP_DECL, OP_DECAM, OP_DECLM, OP_PREINCX, OP_POSTINCX, OP_PREDECX, OP_POSTDECX, OP_DELETEW,
  OP_DELETEX = 90, OP_LT, OP_LE, OP_EQ, OP_NE, OP_IDENTITY, OP_NIDENTITY, OP_LOGNOT, OP_BITNOT, OP_POS,
  OP_NEG = 100, OP_LOGAND, OP_LOGOR, OP_J, OP_JT, OP_JF, OP_JT_DROP, OP_JLT, OP_RET, OP_RETU,
  // Exception handling and calls of computed callees.
  OP_TRY = 110,    // T: a handler whose catch code starts at T
  OP_ENDTRY,       // the innermost handler is removed
  OP_THROW,        // raises acc
  OP_CATCHSCOPE,   // atom: a scope node binding the name to acc; acc = pop
  OP_CALLV,        // N: [.. a1..aN] acc = function: call with this = the global object
  OP_INCX,         // [.. obj] acc = key: obj[key] += 1 (prefix); acc = new value
  OP_DECX,         // as OP_INCX, decreasing
  OP_POSTINCXP,    // as OP_INCX; acc = old value as a number
  OP_POSTDECXP,    // as OP_DECX; acc = old value as a number
  OP_WIDE,         // high: the high 16 bits of the target of the jump that follows
  OP_LAST = OP_WIDE
};

// Operand forms for the disassembler.
enum ESOperandForm
{
  FORM_NONE, FORM_NUMBER, FORM_ATOM, FORM_GLOBAL, FORM_LOCAL, FORM_ATOM_COUNT, FORM_GLOBAL_COUNT,
  FORM_LOCAL_COUNT, FORM_COUNT, FORM_FUNCTION, FORM_JUMP, FORM_UNLISTED
};

struct ESOpcodeInfo
{
  const char *name;
  ESOperandForm form;
  int operands;  // 0, 1 or 2 16-bit operands
};

const ESOpcodeInfo &opcodeInfo(int opcode);

// Compiled code of a program or function.
class ESCode
{
public:
  ESCode();
  ~ESCode();

  std::vector<uint8_t> code;    // length = code.size()
  std::vector<int32_t> lines;   // source line of each code byte
  std::vector<double> numbers;  // number constants
  std::vector<ESAtom *> atoms;  // name constants, indexed by the atom operands
  int parameterCount = 0;
  int localCount = 0;
  bool evalFlag = false;
  bool needsActivation = false;
  std::vector<ESProperty> declaredNames;
  // The codes of the function literals written in this code, indexed by the
  // CLOSURE operand.  Owned by the context that compiled them.
  std::vector<ESCode *> functions;
  std::shared_ptr<ESSource> source;
  // Reached in the collector's current marking.
  bool marked = false;

private:
  std::unordered_map<const ESAtom *, int> atomIndex;
  // The number constants by their bit patterns (so 0 and -0 stay apart).
  std::unordered_map<uint64_t, int> numberIndex;

public:

  // About the bytes this code and the codes of its function literals hold.
  size_t storageBytes() const;

  int length() const { return int(code.size()); }
  void appendByte(uint8_t byte, int line)
  {
    code.push_back(byte);
    lines.push_back(line);
  }
  void append16(int value, int line)
  {
    appendByte(uint8_t((value >> 8) & 0xff), line);
    appendByte(uint8_t(value & 0xff), line);
  }
  int read16(int offset) const { return (int(code[size_t(offset)]) << 8) | code[size_t(offset) + 1]; }
  void write16(int offset, int value)
  {
    code[size_t(offset)] = uint8_t((value >> 8) & 0xff);
    code[size_t(offset) + 1] = uint8_t(value & 0xff);
  }
  // Index of the number constant, entered when new (equal values share one).
  int numberConstant(double value);
  // Index of the name constant, entered when new.
  int atomConstant(ESAtom *atom);
  void truncate(int length)
  {
    code.resize(size_t(length));
    lines.resize(size_t(length));
  }
};
