// What the generic debug interfaces share over the user-supplied library.
//
// The one instruction the generic debug interfaces of the ARM11, Cortex-M
// and Cortex-A/R cores execute for the debugger: VMOV between two core
// registers and a doubleword floating-point register (encoding
// 0xEC400B00 under the mask 0xFFE00F00; bits 3:0 name Dm, bit 20 set moves
// to the core registers).  The library reaches the doubleword register as
// coprocessor 10 with CRn = m, CRm 0 and opc1 0: opc2 0 its low word,
// opc2 4 its high word.
#ifndef MORVALEN_GENERICLIBRARYCALLS_H
#define MORVALEN_GENERICLIBRARYCALLS_H

#include <cstdint>
#include <vector>

class ARMGenericDebugInterface;

enum : uint32_t { genericCoreRegisterMoveMask = 0xFFE00F00u, genericCoreRegisterMoveCode = 0xEC400B00u };

// Executes `opcode` through the library: from Dm into out[0] (low word)
// and out[1] (high word), or from in[0] and in[1] into Dm.  Answers false,
// doing nothing, for any other opcode or when fewer than two words are
// given; a refusal of the library throws HException with its error text.
bool genericCoreRegisterMove(ARMGenericDebugInterface *library, uint32_t opcode, int inCount, const uint32_t *in,
                             int outCount, uint32_t *out);

// The debug comms channel with one word read ahead: `pending` and `word`
// are the interface's own.  Ready when a word is pending or the library
// hands one at once (it is kept as the pending word).
bool genericCommReadReady(ARMGenericDebugInterface *library, bool &pending, uint32_t &word);
// Up to `count` words into `words`, the pending word first and the rest
// from the library; answers how many were read.
int genericCommRead(ARMGenericDebugInterface *library, bool &pending, uint32_t word, int count, uint32_t *words,
                    int timeoutMs);

// The words the library captured for its trace, released back to it.
std::vector<uint32_t> genericTraceWords(ARMGenericDebugInterface *library);

#endif
