#pragma once

class ESContext;
class ESCode;

// The engine's trace output: printf-style; discarded unless a hook is set.
void esTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));
typedef void (*ESTraceHook)(const char *text);
void setESTraceHook(ESTraceHook hook);

// Writes one instruction (no line end) to the trace; returns the offset of
// the next instruction.
int disassembleInstruction(ESContext *context, ESCode *code, int offset);
// Lists a whole code, one instruction a line.
void dumpCode(ESContext *context, ESCode *code);
