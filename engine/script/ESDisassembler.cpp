#include "ESDisassembler.h"

#include "ESCode.h"
#include "ESContext.h"

#include <cstdarg>
#include <cstdio>

namespace {
ESTraceHook traceHook = nullptr;

QByteArray nameText(const ESAtom *atom)
{
  return atom ? atom->text.toUtf8() : QByteArray("(none)");
}
} // namespace

void setESTraceHook(ESTraceHook hook)
{
  traceHook = hook;
}

void esTrace(const char *format, ...)
{
  if (!traceHook)
    return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  traceHook(buffer);
}

int disassembleInstruction(ESContext *context, ESCode *code, int offset)
{
  const int length = code->length();
  esTrace("%04x:  ", unsigned(offset));
  int op = code->code[size_t(offset)];
  const ESOpcodeInfo &info = opcodeInfo(op);
  if (!info.name)
    return offset + 1;
  if (offset + 1 + 2 * info.operands > length) {
    esTrace("%s\t(truncated)", info.name);
    return length;
  }
  int n = info.operands > 0 ? code->read16(offset + 1) : 0;
  int m = info.operands > 1 ? code->read16(offset + 3) : 0;
  auto atomName = [&](int i) -> QByteArray {
    return i < int(code->atoms.size()) ? nameText(code->atoms[size_t(i)]) : QByteArray("?");
  };
  auto globalName = [&](int i) -> QByteArray {
    ESObject *g = context ? context->globalObject : nullptr;
    return g && i < int(g->properties.size()) ? nameText(g->properties[size_t(i)].name) : QByteArray("?");
  };
  auto localName = [&](int i) -> QByteArray {
    bool local = op == OP_GETL || op == OP_GETLM || op == OP_PUTL || op == OP_PUTLM || op == OP_INCL ||
                 op == OP_INCLM || op == OP_DECL || op == OP_DECLM || op == OP_CALLL || op == OP_CALLLM;
    int entry = local ? i + code->parameterCount : i;
    return entry < int(code->declaredNames.size()) ? nameText(code->declaredNames[size_t(entry)].name)
                                                   : QByteArray("?");
  };
  switch (info.form) {
  case FORM_NUMBER:
    esTrace("NUM\t%g", n < int(code->numbers.size()) ? code->numbers[size_t(n)] : 0.0);
    break;
  case FORM_ATOM:
    esTrace("%s\t%s", info.name, atomName(n).constData());
    break;
  case FORM_GLOBAL:
    esTrace("%s\t%s [idx=%d]", info.name, globalName(n).constData(), n);
    break;
  case FORM_LOCAL:
    esTrace("%s\t%s", info.name, localName(n).constData());
    break;
  case FORM_ATOM_COUNT:
    esTrace("%s\t%s", info.name, atomName(n).constData());
    esTrace(", #%d", m);
    break;
  case FORM_GLOBAL_COUNT:
    esTrace("%s\t%s [idx=%d]", info.name, globalName(n).constData(), n);
    esTrace(", #%d", m);
    break;
  case FORM_LOCAL_COUNT:
    esTrace("%s\t%s", info.name, localName(n).constData());
    esTrace(", #%d", m);
    break;
  case FORM_COUNT:
  case FORM_FUNCTION:
    esTrace("%s\t#%d", info.name, n);
    break;
  case FORM_JUMP:
    esTrace("%s\t%04x", info.name, unsigned(n));
    break;
  default:
    esTrace("%s", info.name);
    break;
  }
  return offset + 1 + 2 * info.operands;
}

void dumpCode(ESContext *context, ESCode *code)
{
  int offset = 0;
  while (offset < code->length()) {
    offset = disassembleInstruction(context, code, offset);
    esTrace("\n");
  }
}
