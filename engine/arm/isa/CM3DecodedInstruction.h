// CM3DecodedInstruction: one Thumb instruction of the Cortex-M machine as
// the decoder classified it, kept in the machine's decoded-instruction
// cache so that executing it again needs no classification.
//
// An entry depends only on the instruction's encoding (and the machine's
// architecture, fixed for a machine): offsets are kept relative to the
// instruction's address, so an entry is valid wherever the encoding sits.
// The step compares the encoding with the halfwords it fetched every time,
// which makes any write to code (by the program, the debugger or the memory
// plug-in itself) safe without telling the cache.
#ifndef MORVALEN_CM3DECODEDINSTRUCTION_H
#define MORVALEN_CM3DECODEDINSTRUCTION_H

#include <cstdint>

struct CM3DecodedInstruction
{
  // The operations the step carries out itself.  decode16 and decode32 run
  // the decoder's classifier on the encoding (and so the ordinary hook);
  // fill classifies the instruction and stores the entry first.
  enum Operation : uint8_t {
    fill = 0,
    decode16,
    decode32,
    // 16-bit data processing (flags set: outside an IT block)
    shiftImmediate,    // rd := rm shifted by type x, amount imm; NZC
    addRegister,       // rd := rn + rm; NZCV
    subtractRegister,  // rd := rn - rm; NZCV
    addImmediate,      // rd := rn + imm; NZCV
    subtractImmediate, // rd := rn - imm; NZCV
    moveImmediate,     // rd := imm; NZ, C kept
    compareImmediate,  // flags of rn - imm
    dataProcessing16,  // register operation x on rd and rm
    extend16,          // SXTH, SXTB, UXTH, UXTB (x) of rm
    addHigh,           // rd := rd + rm, no flags (rd not PC)
    compareHigh,       // flags of rn - rm
    moveHigh,          // rd := rm (rd not PC)
    // Addresses and moves without flags
    addToPC,           // rd := Align(PC, 4) + imm
    addToRegister,     // rd := rn + imm (ADD rd, SP, #imm; ADDW; SUBW)
    adjustStack,       // SP := SP + imm
    moveWide,          // MOVW (x = 0) or MOVT (x = 1) of imm
    // 32-bit data processing: operation x (S: y) of rn and the operand
    dataImmediate,     // operand imm; shifter carry rm (0, 1, or 2: C kept)
    dataShifted,       // operand rm shifted by type imm >> 8, amount imm & 0xFF
    // Branches
    branch,            // PC := PC + imm
    branchConditional, // when condition x holds
    compareBranchZero, // x: branch when rn is non-zero, else when zero
    branchLink,        // LR := next | 1, PC := PC + imm
    branchExchange,    // BX/BLX rm (x: link, y: bits 2:0); y 8: MOV PC, rm
    noOperation,
    // Loads and stores of one register rd (not PC): the address is rn + imm,
    // or for the register forms rn + (rm << imm)
    loadLiteral,       // rd := word at Align(PC, 4) + imm
    loadWord, loadByte, loadSignedByte, loadHalfword, loadSignedHalfword,
    storeWord, storeByte, storeHalfword,
    loadWordRegister, loadByteRegister, loadSignedByteRegister, loadHalfwordRegister,
    loadSignedHalfwordRegister, storeWordRegister, storeByteRegister, storeHalfwordRegister,
    // With base write-back: x the transfer (bit 3 signed, bit 2 load, bits
    // 1:0 size), y 1 pre-indexed (address rn + imm) or 0 post-indexed
    transferIndexed,
    // Several registers (imm: the list, y: how many); x bit 0 write-back,
    // for stores bit 1 decrement before (else increment after); for loads
    // rm bytes more are written back past the words loaded (LDR PC, [Rn], #imm)
    loadMultiple,
    storeMultiple,
    // 32-bit multiply, divide and bit operations on r0-r12
    multiply32,        // rd := rn * rm (x 0), ra (y) + that (x 1), ra - that (x 2)
    divide,            // rd := rn / rm (x: unsigned); a zero divisor is the decoder's
    countLeadingZeros, // rd := CLZ rm
    extend32,          // rd := extension x of rm rotated right by imm (+ rn unless rn is 15)
    bitField,          // x 0/1: rd := signed/unsigned field of rn at bit imm, y bits wide;
                       // x 2: the y bits of rd at bit imm := the low bits of rn (0 when rn is 15)
    ifThen,            // IT: first condition x, mask imm (not 0)
    reverse,           // rd := REV (x 0), REV16 (1), REVSH (2), RBIT (3) of rm
    multiplyLong,      // y:rd (RdHi:RdLo) := rn * rm, x bit 0 signed, bit 1 + y:rd;
                       // x 4: rn * rm + y + rd (UMAAL); y differs from rd
    shiftRegister,     // rd := rn shifted by type x by the low byte of rm; y: NZC
    transferDual,      // LDRD/STRD of rd and y at rn (+ imm when x bit 1), x bit 0 load,
                       // bit 2 rn := rn + imm; rn not PC, rd and y r0-r12 or LR, no
                       // write-back to rd or y
    multiplyHalfwords, // rd := half of rn (x bit 0: top) * half of rm (x bit 1: top),
                       // + ra (y) with Q on overflow when x bit 2 (SMULxy, SMLAxy)
    floatTransfer,     // S register imm & 0x3F: x 0 := rd, 1 rd := it (VMOV, rd r0-r12, LR);
                       // x 2 load, 3 store of it at (R(rn) & ~3) + imm >> 8 words (y 1)
                       // or - (y 0) (VLDR, VSTR); x 4 FPSCR := rd (VMSR), 5 rd := FPSCR,
                       // 6 APSR.NZCV := FPSCR.NZCV (VMRS); x 7 it and the next := rd and
                       // rm, 8 rd and rm := them (VMOV of two, rd and rm r0-r12 or LR)
    floatOperation,    // data-processing opcode x of coprocessor y (10, 11) on the unit's
                       // register indices rd, rn, rm (as the unit numbers them)
    floatMultiple,     // VLDM, VSTM, VPUSH, VPOP, double VLDR/VSTR: imm & 0x7F words from
                       // S register rd on; address (R(rn) & ~3) -/+ (imm >> 8) words (x bit 3:
                       // +) when x bit 2 (pre), else R(rn) & ~3; x bit 1 write-back, bit 0
                       // load; y 1 doubles (word pairs); rn PC only for a double's VLDR
    mediaOperation,    // the DSP multiplies, SIMD adds and saturations, PKH, SEL, USAD8(A), the
                       // dual extensions, MRS and MSR of the program status registers: the
                       // processor's operation x (CM3BaseSimulator::mediaOperation) on the 5-bit
                       // fields of imm, r0-r12 and LR only
    tableBranch,       // TBB (x 0), TBH (x 1): PC := PC + 2 * the byte at R(rn) + rm, or the
                       // halfword at R(rn) + 2 * rm (rn may be PC; rm r0-r12)
    exclusive,         // LDREX/STREX(B/H) of rd at R(rn) + imm: x bit 0 load, bits 2:1 size
                       // (0 byte, 1 halfword, 2 word); a store's status to y; rn not PC,
                       // rd and y r0-r12, y neither rd nor rn
    floatUnconditional, // the unit's unconditional data processing (VSEL, VMAXNM, VMINNM,
                       // VRINTA/N/P/M, VCVTA/N/P/M): opcode x of coprocessor y on the unit's
                       // register indices rd, rn, rm; VSEL reads the flags
    operationCount
  };

  uint32_t encoding; // the halfword, or first | second << 16
  uint32_t imm;      // immediate, offset or register list
  uint8_t operation;
  uint8_t size;      // 2 or 4 (0 in an empty entry)
  uint8_t rd, rn, rm, x, y;
  uint8_t reserved;
};

static_assert(sizeof(CM3DecodedInstruction) == 16, "cache entries are 16 bytes");

#endif
