#include "ESCode.h"

#include <cstring>

ESCode::ESCode()
{
  code.reserve(200);
  lines.reserve(200);
}

ESCode::~ESCode() = default;

int ESCode::numberConstant(double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  auto it = numberIndex.find(bits);
  if (it != numberIndex.end())
    return it->second;
  numbers.push_back(value);
  const int index = int(numbers.size() - 1);
  numberIndex.emplace(bits, index);
  return index;
}

int ESCode::atomConstant(ESAtom *atom)
{
  auto it = atomIndex.find(atom);
  if (it != atomIndex.end())
    return it->second;
  atoms.push_back(atom);
  int index = int(atoms.size()) - 1;
  atomIndex.emplace(atom, index);
  return index;
}

namespace {

const ESOpcodeInfo opcodeTable[] = {
  {"NUM", FORM_NUMBER, 1}, {"NUM_0", FORM_NONE, 0}, {"NUM_1", FORM_NONE, 0}, {"NUM_2", FORM_NONE, 0},
  {"NUM_3", FORM_NONE, 0}, {"NUM_4", FORM_NONE, 0}, {"NUM_M1", FORM_NONE, 0}, {"NULL", FORM_NONE, 0},
  {"TRUE", FORM_NONE, 0}, {"FALSE", FORM_NONE, 0}, {"UNDEFINED", FORM_NONE, 0}, {"THIS", FORM_NONE, 0},
  {"STR", FORM_ATOM, 1}, {"NEW", FORM_NONE, 0}, {"NEWA", FORM_COUNT, 1}, {"DROP", FORM_NONE, 0},
  {"DUP", FORM_NONE, 0}, {"VOID", FORM_NONE, 0}, {"TYPEOF", FORM_NONE, 0}, {"ENUM", FORM_NONE, 0},
  {"NEXT", FORM_JUMP, 1}, {"CLOSURE", FORM_FUNCTION, 1}, {"MKARRAY", FORM_COUNT, 1}, {"NEWOBJ", FORM_NONE, 0},
  {"WITH", FORM_NONE, 0}, {"ENDWITH", FORM_NONE, 0}, {"INITF", FORM_ATOM, 1}, {"CALLW", FORM_ATOM_COUNT, 2},
  {"CALLF", FORM_ATOM_COUNT, 2}, {"CALLG", FORM_GLOBAL_COUNT, 2}, {"CALLA", FORM_LOCAL_COUNT, 2},
  {"CALLAM", FORM_LOCAL_COUNT, 2}, {"CALLL", FORM_LOCAL_COUNT, 2}, {"CALLLM", FORM_LOCAL_COUNT, 2},
  {"CALLX", FORM_COUNT, 1}, {"GETW", FORM_ATOM, 1}, {"GETF", FORM_ATOM, 1}, {"GETG", FORM_GLOBAL, 1},
  {"GETA", FORM_LOCAL, 1}, {"GETL", FORM_LOCAL, 1}, {"GETAM", FORM_LOCAL, 1}, {"GETLM", FORM_LOCAL, 1},
  {"GETX", FORM_NONE, 0}, {"PUTW", FORM_ATOM, 1}, {"PUTF", FORM_ATOM, 1}, {"PUTG", FORM_GLOBAL, 1},
  {"PUTA", FORM_LOCAL, 1}, {"PUTL", FORM_LOCAL, 1}, {"PUTAM", FORM_LOCAL, 1}, {"PUTLM", FORM_LOCAL, 1},
  {"PUTX", FORM_NONE, 0}, {"ADD", FORM_NONE, 0}, {"ADDX", FORM_NONE, 0}, {"SUB", FORM_NONE, 0},
  {"SUBX", FORM_NONE, 0}, {"MUL", FORM_NONE, 0}, {"MULX", FORM_NONE, 0}, {"DIV", FORM_NONE, 0},
  {"DIVX", FORM_NONE, 0}, {"MOD", FORM_NONE, 0}, {"MODX", FORM_NONE, 0}, {"BITAND", FORM_NONE, 0},
  {"BITANDX", FORM_NONE, 0}, {"BITOR", FORM_NONE, 0}, {"BITORX", FORM_NONE, 0}, {"BITXOR", FORM_NONE, 0},
  {"BITXORX", FORM_NONE, 0}, {"SHL", FORM_NONE, 0}, {"SHLX", FORM_NONE, 0}, {"SHR", FORM_NONE, 0},
  {"SHRX", FORM_NONE, 0}, {"USHR", FORM_NONE, 0}, {"USHRX", FORM_NONE, 0}, {"INC", FORM_NONE, 0},
  {"INCG", FORM_GLOBAL, 1}, {"INCA", FORM_LOCAL, 1}, {"INCL", FORM_LOCAL, 1}, {"INCM", FORM_LOCAL, 1},
  {"INCLM", FORM_LOCAL, 1}, {"DEC", FORM_NONE, 0}, {"DECG", FORM_GLOBAL, 1}, {"DECA", FORM_LOCAL, 1},
  {"DECL", FORM_LOCAL, 1}, {"DECAM", FORM_LOCAL, 1}, {"DECLM", FORM_LOCAL, 1}, {"PREINCX", FORM_NONE, 0},
  {"POSTINCX", FORM_NONE, 0}, {"PREDECX", FORM_NONE, 0}, {"POSTDECX", FORM_NONE, 0},
  {"DELETEW", FORM_ATOM, 1}, {"DELETEX", FORM_NONE, 0}, {"LT", FORM_NONE, 0}, {"LE", FORM_NONE, 0},
  {"EQ", FORM_NONE, 0}, {"NE", FORM_NONE, 0}, {"IDENTITY", FORM_NONE, 0}, {nullptr, FORM_UNLISTED, 0},
  {"LOGNOT", FORM_NONE, 0}, {"BITNOT", FORM_NONE, 0}, {"POS", FORM_NONE, 0}, {"NEG", FORM_NONE, 0},
  {"LOGAND", FORM_JUMP, 1}, {"LOGOR", FORM_JUMP, 1}, {"J", FORM_JUMP, 1}, {"JT", FORM_JUMP, 1},
  {"JF", FORM_JUMP, 1}, {"JT_DROP", FORM_JUMP, 1}, {"JLT", FORM_JUMP, 1}, {"RET", FORM_NONE, 0},
  {"RETU", FORM_NONE, 0},
  {"TRY", FORM_JUMP, 1}, {"ENDTRY", FORM_NONE, 0}, {"THROW", FORM_NONE, 0}, {"CATCHSCOPE", FORM_ATOM, 1},
  {"CALLV", FORM_COUNT, 1}, {"INCX", FORM_NONE, 0}, {"DECX", FORM_NONE, 0}, {"POSTINCXP", FORM_NONE, 0},
  {"POSTDECXP", FORM_NONE, 0}, {"WIDE", FORM_COUNT, 1},
};

const ESOpcodeInfo unknownOpcode = {nullptr, FORM_UNLISTED, 0};

} // namespace

static_assert(sizeof(opcodeTable) / sizeof(opcodeTable[0]) == OP_LAST + 1, "opcode table");

const ESOpcodeInfo &opcodeInfo(int opcode)
{
  if (opcode < 0 || opcode > OP_LAST)
    return unknownOpcode;
  return opcodeTable[opcode];
}

size_t ESCode::storageBytes() const
{
  size_t bytes = sizeof(ESCode) + code.capacity() + lines.capacity() * sizeof(int32_t) +
                 numbers.capacity() * sizeof(double) + atoms.capacity() * sizeof(ESAtom *) +
                 declaredNames.capacity() * sizeof(ESProperty) + functions.capacity() * sizeof(ESCode *) +
                 (atomIndex.size() + numberIndex.size()) * 32;
  for (const ESCode *inner : functions)
    bytes += inner->storageBytes();
  return bytes;
}
