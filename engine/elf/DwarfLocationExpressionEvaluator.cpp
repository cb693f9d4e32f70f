/*
 * Runs DWARF location expressions for a target with 32-bit addresses, on a stack of 64-bit values
 * each tagged as plain, register number, implicit value or piece. A caller finds the bytes with
 * locateExpression(), runs them with evaluate(), which calls step() for each opcode, and then
 * takes the outcome from result(), which folds the stack into one value and empties it. Frame
 * bases and entry values run as nested evaluations that share the depth and step counters, so the
 * limits cover the whole tree of runs.
 */
#include "DwarfLocationExpressionEvaluator.h"

#include "DwarfAttribute.h"
#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "DwarfValueReaders.h"
#include "ElfFile.h"

#include <cstring>

using namespace Dwarf;

namespace
{
constexpr uint32_t atByteSize = 0x0b;
constexpr uint32_t atEncoding = 0x3e;
constexpr uint64_t encodingFloat = 4, encodingSigned = 5, encodingSignedChar = 6, encodingSignedFixed = 0x0d;

uint64_t low(uint64_t v)
{
  return v & 0xFFFFFFFFu;
}

// Keeps a negative 32-bit number negative in a 64-bit entry: 0xFFFFFFFE becomes
// 0xFFFFFFFFFFFFFFFE, still -2.
uint64_t signExtend32(uint32_t v)
{
  return uint64_t(int64_t(int32_t(v)));
}

// Indexed by opcode minus 0x97, so the order of the strings must follow the opcode numbers.
const char *const unsupported[] = {
    // 0x97 .. 0x9b
    "unsupported opcode DW_OP_push_object_address\n", "unsupported opcode DW_OP_call2\n",
    "unsupported opcode DW_OP_call4\n", "unsupported opcode DW_OP_call_ref\n",
    "unsupported opcode DW_OP_form_tls_address\n"};
} // namespace

DwarfLocationExpressionEvaluator::DwarfLocationExpressionEvaluator(bool bigEndian) : bigEndian(bigEndian)
{
}

DwarfLocationExpressionEvaluator::~DwarfLocationExpressionEvaluator() = default;

// Returns the address unchanged here. step() passes the operands of DW_OP_addr and DW_OP_addrx
// through it, but not constants.
uint32_t DwarfLocationExpressionEvaluator::relocateAddress(uint32_t address)
{
  return address;
}

// Discards the message. Reporting an error does not by itself end a run: step() returns and
// evaluate() goes on with the next opcode.
void DwarfLocationExpressionEvaluator::error(const char *)
{
}

void DwarfLocationExpressionEvaluator::errorWithNumber(const char *, int)
{
}

// Stack -------------------------------------------------------------------------

void DwarfLocationExpressionEvaluator::push(uint64_t value, int kind, DwarfDebuggingInformationEntry *type)
{
  stack.push_back(Entry{value, kind, type});
}

// An empty stack is reported and yields 0, so an operator with too few operands still gets a value
// and never touches a missing entry.
uint64_t DwarfLocationExpressionEvaluator::pop()
{
  if (stack.empty()) {
    error("stack underflow\n");
    return 0;
  }
  const uint64_t v = stack.back().value;
  stack.pop_back();
  return v;
}

uint64_t DwarfLocationExpressionEvaluator::top()
{
  if (stack.empty()) {
    error("stack empty\n");
    return 0;
  }
  return stack.back().value;
}

// Counts from the top, where index 0 is the top itself: with 10, 20, 30 pushed in that order,
// pick(1) gives 20.
uint64_t DwarfLocationExpressionEvaluator::pick(uint32_t index)
{
  if (index >= stack.size()) {
    error("index bigger than number of stack entries\n");
    return 0;
  }
  return stack[stack.size() - 1 - index].value;
}

// Takes the low 32 bits as the float's bit pattern; memcpy reinterprets them, where a cast would
// convert the number.
float DwarfLocationExpressionEvaluator::popFloat()
{
  const uint32_t bits = uint32_t(pop());
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

double DwarfLocationExpressionEvaluator::popDouble()
{
  const uint64_t bits = pop();
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void DwarfLocationExpressionEvaluator::pushFloat(float value, DwarfDebuggingInformationEntry *type)
{
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  push(bits, ImplicitValue, type);
}

void DwarfLocationExpressionEvaluator::pushDouble(double value, DwarfDebuggingInformationEntry *type)
{
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  push(bits, ImplicitValue, type);
}

// Operands: never read past the end; a short operand ends the run.

bool DwarfLocationExpressionEvaluator::have(uint32_t bytes)
{
  // Relies on cursor never being past end, as the difference is taken as unsigned.
  if (uint32_t(end - cursor) >= bytes)
    return true;
  // Moving to the end makes the loop in evaluate() stop after the current opcode.
  cursor = end;
  return false;
}

uint8_t DwarfLocationExpressionEvaluator::u8()
{
  return have(1) ? *cursor++ : 0;
}

// Reads bytes in the target's order: 12 34 gives 0x1234 on a big-endian target and 0x3412 on a
// little-endian one. A short operand gives 0, so callers that must tell it from a real 0 compare
// how far cursor moved.
uint64_t DwarfLocationExpressionEvaluator::uN(int bytes)
{
  if (!have(uint32_t(bytes)))
    return 0;
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const uint64_t b = cursor[i];
    v |= bigEndian ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
  }
  cursor += bytes;
  return v;
}

uint32_t DwarfLocationExpressionEvaluator::uleb()
{
  return ElfFile::readULEB128(cursor, end);
}

int32_t DwarfLocationExpressionEvaluator::sleb()
{
  return ElfFile::readSLEB128(cursor, end);
}

// A base type named by its offset in the current entry's unit; null outside
// the unit.
DwarfDebuggingInformationEntry *DwarfLocationExpressionEvaluator::typeAt(uint32_t unitOffset) const
{
  // Offset 0 is how typed operators name the generic type, which has no entry.
  if (!currentEntry || !currentEntry->unit() || unitOffset == 0)
    return nullptr;
  return currentEntry->unit()->entryAtOffset(unitOffset);
}

// Running -------------------------------------------------------------------------

void DwarfLocationExpressionEvaluator::evaluate(const unsigned char *expression, uint32_t length)
{
  if (depth >= nestingLimit) {
    error("expression nested too deeply\n");
    return;
  }
  // Only the outermost run clears the count. Nested runs draw on the same budget, which also ends
  // an expression that branches backwards forever.
  if (depth == 0)
    steps = 0;
  // A nested run moves these three to its own block, so the outer run's values are put back
  // afterwards. The stack is not saved: what a run leaves there is its outcome.
  const unsigned char *savedEnd = end, *savedCursor = cursor, *savedBegin = begin;
  ++depth;
  begin = cursor = expression;
  // A null expression keeps all pointers null, and the loop does not start.
  end = expression ? expression + length : expression;
  while (cursor && cursor < end) {
    if (++steps > stepLimit) {
      error("expression takes too many steps\n");
      break;
    }
    step();
  }
  --depth;
  end = savedEnd;
  cursor = savedCursor;
  begin = savedBegin;
  if (depth == 0)
    steps = 0;
}

// Applies one opcode. Where two operands are popped in one declaration, the first popped is the
// former top: pushing 5 and then 3 before DW_OP_minus gives t = 3, s = 5 and the result 2.
void DwarfLocationExpressionEvaluator::step()
{
  const uint8_t op = u8();
  if (op >= 0x30 && op <= 0x4f) {
    push(op - 0x30);
    return;
  }
  // Pushes the number of the register, not its contents; the tag lets result() tell the caller so.
  if (op >= 0x50 && op <= 0x6f) {
    push(op - 0x50, RegisterNumber);
    return;
  }
  if (op >= 0x70 && op <= 0x8f) {
    const int32_t offset = sleb();
    // The sum wraps at 32 bits: a register holding 0x20001000 with offset -8 gives 0x20000FF8.
    push(low(uint32_t(readRegister(op - 0x70)) + uint32_t(offset)));
    return;
  }
  switch (op) {
  case 0x03: {  // addr
    const unsigned char *before = cursor;
    const uint32_t a = uint32_t(uN(4));
    // A truncated operand also reads as 0, so the distance moved decides whether there is an
    // address to push.
    if (cursor - before == 4)
      push(relocateAddress(a));
    break;
  }
  case 0x06:  // deref
    push(readMemoryWord(uint32_t(pop())));
    break;
  case 0x08: push(uN(1)); break;
  case 0x09: push(uint64_t(int64_t(int8_t(uN(1))))); break;
  case 0x0a: push(uN(2)); break;
  case 0x0b: push(uint64_t(int64_t(int16_t(uN(2))))); break;
  case 0x0c: push(uN(4)); break;
  case 0x0d: push(signExtend32(uint32_t(uN(4)))); break;
  // Signed and unsigned eight-byte constants share a case, since they fill the entry and need no
  // extension.
  case 0x0e:
  case 0x0f: push(uN(8)); break;
  case 0x10: push(uleb()); break;
  case 0x11: push(uint64_t(int64_t(sleb()))); break;
  case 0x12: push(top()); break;
  case 0x13: pop(); break;
  case 0x14: push(pick(1)); break;
  case 0x15: push(pick(u8())); break;
  case 0x16: {
    const uint64_t t = low(pop()), s = low(pop());
    push(t);
    push(s);
    break;
  }
  // The top goes below the next two: 1, 2, 3 with 3 on top becomes 3, 1, 2 with 2 on top. As with
  // swap, only the low 32 bits are kept and the tags become plain.
  case 0x17: {
    const uint64_t t = low(pop()), s = low(pop()), u = low(pop());
    push(t);
    push(u);
    push(s);
    break;
  }
  case 0x18: error("unsupported opcode DW_OP_xderef\n"); break;
  case 0x19: {
    const int32_t v = int32_t(uint32_t(pop()));
    // Negated as unsigned because -INT32_MIN does not fit; that one value stays as it is.
    push(signExtend32(v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v)));
    break;
  }
  case 0x1a: { const uint64_t t = pop(), s = pop(); push(s & t); break; }
  case 0x21: { const uint64_t t = pop(), s = pop(); push(s | t); break; }
  case 0x27: { const uint64_t t = pop(), s = pop(); push(s ^ t); break; }
  case 0x1b: {  // div
    const uint32_t t = uint32_t(pop());
    if (t == 0) {
      error("DW_OP_div division by zero");
      break;
    }
    const int32_t s = int32_t(uint32_t(pop()));
    // INT_MIN / -1 overflows: its result wraps to INT_MIN.
    const int32_t q = (s == INT32_MIN && int32_t(t) == -1) ? INT32_MIN : s / int32_t(t);
    push(signExtend32(uint32_t(q)));
    break;
  }
  // Wraps at 32 bits and leaves the upper half zero: 3 - 5 gives 0xFFFFFFFE.
  case 0x1c: { const uint32_t t = uint32_t(pop()), s = uint32_t(pop()); push(uint32_t(s - t)); break; }
  case 0x1d: {  // mod; by zero gives 0
    const uint32_t t = uint32_t(pop()), s = uint32_t(pop());
    push(t ? s % t : 0);
    break;
  }
  case 0x1e: { const uint64_t t = pop(), s = pop(); push(s * t); break; }
  case 0x1f: push(uint64_t(0) - pop()); break;
  case 0x20: push(~pop()); break;
  case 0x22: typedPlus(); break;
  case 0x23: { const uint64_t v = pop(); push(v + uleb()); break; }
  case 0x24:
  case 0x25:
  case 0x26: {
    const uint32_t count = uint32_t(pop()) & 0xFF;
    const uint32_t s = uint32_t(pop());
    // Counts of 32 and more need branches of their own, because C++ does not define such a shift
    // of a 32-bit value. The arithmetic shift then gives all sign bits, the other two give 0.
    if (op == 0x26)
      push(signExtend32(uint32_t(count >= 32 ? (int32_t(s) < 0 ? -1 : 0) : int32_t(s) >> count)));
    else if (count >= 32)
      push(0);
    else
      push(op == 0x24 ? uint32_t(s << count) : uint32_t(s >> count));
    break;
  }
  case 0x28:
  case 0x2f: {  // bra, skip
    if (!have(2))
      break;
    // The operand is read before the condition is tested, so a branch not taken goes on after it.
    // The offset counts from the byte behind the operand: -3 leads back to this very opcode.
    const int16_t offset = int16_t(uN(2));
    if (op == 0x28 && pop() == 0)
      break;
    // A move to or beyond either end of the expression ends the run.
    if (offset >= end - cursor || -intptr_t(offset) > cursor - begin)
      cursor = end;
    else
      cursor += offset;
    break;
  }
  case 0x29: { const uint64_t t = pop(), s = pop(); push(s == t); break; }
  case 0x2e: { const uint64_t t = pop(), s = pop(); push(s != t); break; }
  case 0x2a: { const uint64_t t = pop(), s = pop(); push(s >= t); break; }
  case 0x2b: { const uint64_t t = pop(), s = pop(); push(s > t); break; }
  case 0x2c: { const uint64_t t = pop(), s = pop(); push(s <= t); break; }
  case 0x2d: { const uint64_t t = pop(), s = pop(); push(s < t); break; }
  case 0x90: push(uleb(), RegisterNumber); break;
  case 0x91: {  // fbreg
    int64_t base = 0;
    bool ok = false;
    frameBaseRegister(base, ok);
    if (ok) {
      const int32_t offset = sleb();
      push(uint64_t(base + int64_t(offset)));
    }
    break;
  }
  case 0x92: {
    const uint32_t reg = uleb();
    const int32_t offset = sleb();
    push(uint32_t(readRegister(reg) + uint32_t(offset)));
    break;
  }
  // Pushes a marker holding the byte count above the location it describes; result() reads the two
  // as a pair.
  case 0x93: push(uleb(), Piece); break;
  case 0x94: {
    const uint32_t address = uint32_t(pop());
    const uint8_t size = u8();
    push(readSized(address, size));
    break;
  }
  case 0x95: error("unsupported opcode DW_OP_xderef_size\n"); break;
  case 0x96: break;
  case 0x97:
  case 0x98:
  case 0x99:
  case 0x9a:
  case 0x9b: error(unsupported[op - 0x97]); break;
  case 0x9c: push(frameAddress()); break;
  case 0x9d: error("unsupported opcode DW_OP_bit_piece\n"); break;
  case 0x9e: {
    const uint32_t n = uleb();
    // Only these sizes fit an entry. A block of another length pushes nothing, but is stepped over
    // so that the next opcode is read from the right place.
    if (n == 1 || n == 2 || n == 4 || n == 8) {
      const unsigned char *before = cursor;
      const uint64_t v = uN(int(n));
      if (uint32_t(cursor - before) == n)
        push(v, ImplicitValue);
    } else {
      errorWithNumber("unsupported DW_OP_implicit_value length %d\n", int(n));
      if (have(n))
        cursor += n;
    }
    break;
  }
  // Pushes the top again with a new tag, which makes result() report a value instead of an
  // address.
  case 0x9f: push(pop(), ImplicitValue); break;
  case 0xe0: { const uint64_t v = pop(); push(v + threadLocalBase()); break; }
  case 0xf0: error("unsupported opcode DW_OP_GNU_uninit\n"); break;
  case 0xf1: error("unsupported opcode DW_OP_GNU_encoded_addr\n"); break;
  case 0xa0:
  case 0xf2: {
    // An implicit pointer names a value that has no address: the location
    // is unavailable.  The operands are skipped so the run stays in step.
    error("unsupported opcode DW_OP_GNU_implicit_pointer\n");
    uN(4);
    sleb();
    break;
  }
  case 0xa3:
  case 0xf3: entryValue(); break;
  case 0xa4:
  case 0xf4: {  // const_type
    DwarfDebuggingInformationEntry *type = typeAt(uleb());
    const uint8_t n = u8();
    if (n == 1 || n == 2 || n == 4 || n == 8) {
      const unsigned char *before = cursor;
      const uint64_t v = uN(n);
      if (uint32_t(cursor - before) == n)
        push(v, ImplicitValue, type);
    } else {
      errorWithNumber("unsupported DW_OP_GNU_const_type size", n);
      if (have(n))
        cursor += n;
    }
    break;
  }
  case 0xa5:
  case 0xf5: {  // regval_type
    const uint32_t reg = uleb();
    DwarfDebuggingInformationEntry *type = typeAt(uleb());
    push(readTypedRegister(reg, type), ImplicitValue, type);
    break;
  }
  case 0xa6:
  case 0xf6: {  // deref_type: size, type; the value read is typed
    const uint8_t size = u8();
    DwarfDebuggingInformationEntry *type = typeAt(uleb());
    const uint32_t address = uint32_t(pop());
    push(size == 4 ? readMemoryWord(address) : readSized(address, size), Plain, type);
    break;
  }
  case 0xa8:
  case 0xf7:
  case 0xa9:
  case 0xf9: {  // convert, reinterpret: the value is kept, typed anew
    // No bits change. The type matters to a later DW_OP_plus, which picks its arithmetic by it;
    // offset 0 clears it.
    DwarfDebuggingInformationEntry *type = typeAt(uleb());
    if (!stack.empty())
      stack.back().type = type;
    break;
  }
  case 0xfa: error("unsupported opcode DW_OP_GNU_parameter_ref\n"); uN(4); break;
  case 0xa1:
  case 0xfb: {  // addrx
    const uint32_t index = uleb();
    const uint32_t a = currentEntry && currentEntry->unit() ? indexedAddress(*currentEntry->unit(), index) : 0;
    push(relocateAddress(a));
    break;
  }
  case 0xa2:
  case 0xfc: {  // constx
    const uint32_t index = uleb();
    // Reads the same address table as DW_OP_addrx but skips relocateAddress(), as the entry is
    // used as a constant. Without a current entry or its unit the value is 0.
    push(currentEntry && currentEntry->unit() ? indexedAddress(*currentEntry->unit(), index) : 0);
    break;
  }
  default:
    errorWithNumber("unsupported opcode 0x%02x\n", op);
    break;
  }
}

// Chooses the arithmetic by the type of the top entry alone; the type of the one below is not
// consulted. With no type, or an encoding not listed here, the two are added as plain 64-bit
// values.
void DwarfLocationExpressionEvaluator::typedPlus()
{
  DwarfDebuggingInformationEntry *type = stack.empty() ? nullptr : stack.back().type;
  DwarfAttribute size, encoding;
  if (type && type->ownAttribute(atByteSize, size) && type->ownAttribute(atEncoding, encoding)) {
    const uint32_t bytes = size.unsignedValue();
    switch (encoding.unsignedValue()) {
    case encodingFloat:
      if (bytes == 4) {
        const float t = popFloat(), s = popFloat();
        pushFloat(s + t, type);
      } else {
        const double t = popDouble(), s = popDouble();
        pushDouble(s + t, type);
      }
      return;
    case encodingSigned:
    case encodingSignedChar:
    case encodingSignedFixed:
      if (bytes == 1 || bytes == 2) {
        const uint64_t t = pop(), s = pop();
        // Both operands are cut to the type's width before the sum: with one byte, 0xFF and 0x02
        // count as -1 and 2 and give 1.
        const int32_t a = bytes == 1 ? int8_t(t) : int16_t(t);
        const int32_t b = bytes == 1 ? int8_t(s) : int16_t(s);
        push(signExtend32(uint32_t(a) + uint32_t(b)));
      } else if (bytes == 4) {
        const uint32_t t = uint32_t(pop()), s = uint32_t(pop());
        push(signExtend32(s + t));
      } else if (bytes == 8) {
        const uint64_t t = pop(), s = pop();
        // Keeps tag and type, so a following DW_OP_plus is again done in this type.
        push(s + t, ImplicitValue, type);
      }
      return;
    default:
      break;
    }
  }
  const uint64_t t = pop(), s = pop();
  push(s + t);
}

// The frame base, computed on a stack of its own so that what was pushed
// before DW_OP_fbreg stays.
void DwarfLocationExpressionEvaluator::frameBaseRegister(int64_t &base, bool &ok)
{
  // Stays false on each early return, and DW_OP_fbreg then pushes nothing.
  ok = false;
  DwarfAttribute attribute;
  if (!currentEntry || !currentEntry->attribute(DW_AT_frame_base, true, attribute))
    return;
  const unsigned char *expression = nullptr;
  uint32_t length = 0;
  if (!locateExpression(currentEntry, attribute, expression, length))
    return;
  // evaluate() would refuse at this depth too, but the empty stack would then pass for a frame
  // base of 0 with ok set. A frame base that itself uses DW_OP_fbreg gets here by recursion.
  if (depth >= nestingLimit) {
    error("expression nested too deeply\n");
    return;
  }
  std::vector<Entry> outer;
  outer.swap(stack);
  evaluate(expression, length);
  bool isRegister = false, isValue = false;
  const uint64_t v = result(isRegister, isValue);
  // result() has emptied the inner stack, so the swap brings back just the caller's entries.
  stack.swap(outer);
  // A frame base given as a register means the contents of that register: for DW_OP_reg7, v is 7
  // and base is what register 7 holds. Any other outcome is the base itself.
  base = int64_t(isRegister ? uint64_t(readRegister(uint32_t(v))) : v);
  ok = true;
}

void DwarfLocationExpressionEvaluator::entryValue()
{
  const uint32_t n = uleb();
  if (n == 0 || !have(n))
    return;
  const unsigned char *block = cursor;
  // Stepping over the block first lets the outer run go on behind it, since evaluate() restores
  // cursor to this position. The block runs on the same stack, so its outcome stays for the outer
  // expression.
  cursor += n;
  evaluate(block, n);
}

// Walks from the top of the stack down and consumes it, so it can be asked only once per run. An
// empty stack gives 0 with both flags false.
uint64_t DwarfLocationExpressionEvaluator::result(bool &isRegister, bool &isValue)
{
  isRegister = false;
  isValue = false;
  uint64_t v = 0;
  int pieces = 0;
  uint32_t pieceBytes = 0;
  for (size_t i = stack.size(); i-- > 0;) {
    const Entry &e = stack[i];
    switch (e.kind) {
    case Plain: v = e.value; break;
    case ImplicitValue: v = e.value; isValue = true; break;
    case RegisterNumber: v = e.value; isRegister = true; break;
    case Piece: {
      ++pieces;
      // A piece at the bottom has no location under it and adds nothing; stepping down from index
      // 0 would leave the stack.
      if (i == 0)
        break;
      // Moving i here uses up the location together with its piece, so the loop does not count it
      // a second time.
      const Entry &below = stack[--i];
      if (below.kind == ImplicitValue) {
        // The walk meets the last piece first: each earlier piece moves the
        // ones after it up, so the first piece ends in the lowest bytes.
        isValue = true;
        const uint64_t n = e.value;
        // Pieces of 2 bytes holding 0x1111 and then 0x2222 are met in reverse: v is first 0x2222,
        // then 0x22221111. Sizes of 8 and more avoid the shift, which would be undefined at 64
        // bits.
        const uint64_t part = n >= 8 ? below.value : below.value & ((uint64_t(1) << (8 * n)) - 1);
        v = pieceBytes == 0 ? part : (n >= 8 ? part : (v << (8 * n)) | part);
        pieceBytes += uint32_t(n);
      } else if (below.kind == RegisterNumber) {
        isRegister = true;
        // Packs register numbers one per byte, with the first piece in the lowest byte.
        v = (v << 8) | below.value;
      } else if (below.kind == Plain) {
        // Two addresses share the result: the first piece's in the low half, the second's in the
        // high half. A single piece leaves just its address.
        v = (low(v) << 32) | below.value;
      }
      break;
    }
    default:
      break;
    }
  }
  // Marks a value made of register pieces by setting the upper half and bit 31. Registers 4 and
  // then 5 pack to 0x0504 and come back as 0xFFFFFFFF80000504.
  if (isRegister && pieces > 0)
    v = (uint64_t(0xFFFFFFFFu) << 32) | (low(v) | 0x80000000u);
  stack.clear();
  return v;
}

// Finds the bytes to evaluate: the attribute's own block, or the location list entry that fits the
// current pc. False means there is no expression to run, and callers must check it before using
// the outputs.
bool DwarfLocationExpressionEvaluator::locateExpression(DwarfDebuggingInformationEntry *entry,
                                                        const DwarfAttribute &attribute,
                                                        const unsigned char *&expression, uint32_t &length)
{
  if (attribute.kind == DwarfAttribute::Block) {
    expression = attribute.bytes();
    length = uint32_t(attribute.unsignedValue());
    return expression != nullptr;
  }
  if (attribute.kind != DwarfAttribute::Constant && attribute.kind != DwarfAttribute::Reference)
    return false;
  if (!entry || !entry->unit() || !entry->unit()->information)
    return false;
  DwarfCompilationUnit &unit = *entry->unit();
  const DwarfInformation &info = *unit.information;
  // Stays 0 when the root is not a compile unit; list addresses are then taken without a unit
  // base.
  uint32_t base = 0;
  DwarfDebuggingInformationEntry *root = unit.root();
  if (root && root->tag == DW_TAG_compile_unit)
    base = root->lowPc();
  // locationAddress() includes addressOffset, so it is taken off to match the addresses in the
  // file. A fixed lookup address is used as it stands.
  const uint32_t pc = fixedLookup ? fixedLookupAddress : locationAddress() - uint32_t(info.addressOffset);
  const DwarfLocationListTable &lists = info.locationLists;
  if (unit.version >= 5) {
    uint32_t offset = attribute.unsignedValue();
    if (attribute.form == DW_FORM_loclistx) {
      // An index into the unit's table of list offsets.
      const uint64_t at = uint64_t(unit.loclistsBase) + uint64_t(offset) * 4;
      if (!lists.data5 || at + 4 > lists.size5)
        return false;
      const unsigned char *p = lists.data5 + at;
      const uint32_t relative = bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                                          : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
      offset = unit.loclistsBase + relative;
    }
    return lists.find5(unit, offset, base, pc, expression, length);
  }
  // Lists before DWARF 5 are searched with a pc relative to the unit's base, whereas find5() gets
  // base and pc separately.
  return lists.find(attribute.unsignedValue(), pc - base, expression, length);
}
