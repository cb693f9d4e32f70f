// The code generator stage of ScriptCompiler and the compile entry points.
#include "ESContext.h"
#include "ESConversions.h"
#include "ESDisassembler.h"
#include "ESNativeFunction.h"
#include "ScriptCompiler.h"

#include <cmath>

namespace {

bool isLoop(int kind)
{
  return kind == T_FOR || kind == N_FORIN || kind == T_WHILE || kind == T_DO;
}

int binaryOpcode(int kind)
{
  switch (kind) {
  case T_EQ: return OP_EQ;
  case T_NE: return OP_NE;
  case '<': return OP_LT;
  case T_LE: return OP_LE;
  case '+': return OP_ADD;
  case '-': return OP_SUB;
  case '*': return OP_MUL;
  case '/': return OP_DIV;
  case '%': return OP_MOD;
  case '&': return OP_BITAND;
  case '|': return OP_BITOR;
  case '^': return OP_BITXOR;
  case T_SHL: return OP_SHL;
  case T_SHR: return OP_SHR;
  case T_USHR: return OP_USHR;
  default: return -1;
  }
}

// The plain and property opcodes of a compound assignment token.
void compoundOpcodes(int kind, int &plain, int &property)
{
  switch (kind) {
  case T_ANDASSIGN: plain = OP_BITAND; property = OP_BITANDX; break;
  case T_ORASSIGN: plain = OP_BITOR; property = OP_BITORX; break;
  case T_XORASSIGN: plain = OP_BITXOR; property = OP_BITXORX; break;
  case T_SHLASSIGN: plain = OP_SHL; property = OP_SHLX; break;
  case T_SHRASSIGN: plain = OP_SHR; property = OP_SHRX; break;
  case T_USHRASSIGN: plain = OP_USHR; property = OP_USHRX; break;
  case T_ADDASSIGN: plain = OP_ADD; property = OP_ADDX; break;
  case T_SUBASSIGN: plain = OP_SUB; property = OP_SUBX; break;
  case T_MULASSIGN: plain = OP_MUL; property = OP_MULX; break;
  case T_DIVASSIGN: plain = OP_DIV; property = OP_DIVX; break;
  default: plain = OP_MOD; property = OP_MODX; break;
  }
}

int hiddenCounter = 0;

} // namespace

// ---------------------------------------------------------------- declarations

ESAtom *ScriptCompiler::hiddenName()
{
  return internAtom(QStringLiteral("CG%1").arg(hiddenCounter++));
}

void ScriptCompiler::declareVariable(ESAtom *name, uint32_t flags, bool rename)
{
  ESCode *code = currentCode;
  if (currentFunction) {
    if (flags & ES_PARAMETER)
      code->parameterCount++;
    else
      code->localCount++;
  } else {
    ESObject *g = context->globalObject;
    if (!g->hasOwnProperty(name))
      g->append(name, flags, ESValue());
  }
  bool present = false;
  for (ESProperty &p : code->declaredNames)
    if (p.name == name) {
      if (rename)
        p.name = hiddenName();
      else
        present = true;
    }
  if (!present)
    code->declaredNames.push_back(ESProperty{name, flags, ESValue()});
}

void ScriptCompiler::markActivation(SyntaxNode *function)
{
  for (SyntaxNode *f = function; f; f = f->enclosingFunction)
    f->code->needsActivation = true;
}

ScriptCompiler::Resolution ScriptCompiler::resolveName(ESAtom *name)
{
  const ESAtoms &atoms = esAtoms();
  if (pass == 1 && currentFunction) {
    if (name == atoms.arguments) {
      markActivation(currentFunction);
      declareVariable(atoms.arguments, ES_DONTENUM, true);
    } else if (name == atoms.eval) {
      if (currentFunction->enclosingFunction)
        currentFunction->enclosingFunction->code->evalFlag = true;
      declareVariable(atoms.arguments, ES_DONTENUM, true);
    }
  }
  if (withDepth > 0) {
    if (currentFunction)
      markActivation(currentFunction);
    return Resolution{3, 0, name};
  }
  if (currentFunction) {
    const std::vector<ESProperty> &names = currentCode->declaredNames;
    for (size_t i = 0; i < names.size(); i++)
      if (names[i].name == name) {
        if (names[i].flags & ES_PARAMETER)
          return Resolution{1, int(i), name};
        return Resolution{2, int(i) - currentCode->parameterCount, name};
      }
    for (SyntaxNode *f = currentFunction->enclosingFunction; f; f = f->enclosingFunction)
      for (const ESProperty &p : f->code->declaredNames)
        if (p.name == name) {
          markActivation(currentFunction);
          return Resolution{3, 0, name};
        }
  }
  ESObject *g = context->globalObject;
  int slot = g->findOwn(name);
  if (slot < 0) {
    g->append(name, 0, ESValue());
    slot = int(g->properties.size()) - 1;
  }
  if (slot > 0xFFFF)
    compileError(QStringLiteral("too many global names"));
  return Resolution{0, slot, name};
}

// ---------------------------------------------------------------- emitting

void ScriptCompiler::emitCode(int byte)
{
  currentCode->appendByte(uint8_t(byte), nodeLine);
}

void ScriptCompiler::emitOperand(int value)
{
  if (value < 0 || value > 0xFFFF)
    compileError(QStringLiteral("code too large"));
  currentCode->append16(value, nodeLine);
}

void ScriptCompiler::emitOp(int op, int operand)
{
  emitCode(op);
  emitOperand(operand);
}

void ScriptCompiler::emitOp2(int op, int operand1, int operand2)
{
  emitCode(op);
  emitOperand(operand1);
  emitOperand(operand2);
}

// A forward jump is emitted as the jump with a 16-bit target while the code
// is small.  A code that outgrows 16-bit targets is generated again with every
// forward jump in the wide form: WIDE with the high half of the target, then
// the jump with the low half.  The chain of pending jumps runs through their
// target fields.
namespace {
struct LongJumpsNeeded
{
};
} // namespace

int ScriptCompiler::emitJump(int op, int &chain)
{
  if (wideJumps) {
    uint32_t link = uint32_t(chain);
    emitOp(OP_WIDE, int(link >> 16));
    emitCode(op);
    int at = here();
    currentCode->append16(int(link & 0xFFFF), nodeLine);
    chain = at;
    return at;
  }
  emitCode(op);
  int at = here();
  if (at >= 0xFFFF)
    throw LongJumpsNeeded();
  currentCode->append16(chain & 0xFFFF, nodeLine);
  chain = at;
  return at;
}

void ScriptCompiler::emitBackJump(int op, int target)
{
  if (target > 0xFFFF)
    emitOp(OP_WIDE, target >> 16);
  emitCode(op);
  currentCode->append16(target & 0xFFFF, nodeLine);
}

void ScriptCompiler::patchChain(int &chain, int target)
{
  while (chain != noChain) {
    int link;
    if (wideJumps) {
      uint32_t wide = (uint32_t(currentCode->read16(chain - 3)) << 16) | uint32_t(currentCode->read16(chain));
      link = wide == 0xFFFFFFFFu ? noChain : int(wide);
      currentCode->write16(chain - 3, target >> 16);
      currentCode->write16(chain, target & 0xFFFF);
    } else {
      if (target > 0xFFFF)
        throw LongJumpsNeeded();
      link = currentCode->read16(chain);
      if (link == 0xFFFF)
        link = noChain;
      currentCode->write16(chain, target);
    }
    chain = link;
  }
}

void ScriptCompiler::generateCode(SyntaxNode *list, bool valueWanted, int endOp)
{
  wideJumps = false;
  for (;;) {
    const size_t savedStatements = statements.size();
    const int savedWith = withDepth;
    try {
      resetChains(list);
      currentCode->truncate(0);
      generateStatementList(list, valueWanted);
      nodeLine = line;
      emitCode(endOp);
      wideJumps = false;
      return;
    } catch (LongJumpsNeeded &) {
      if (wideJumps)
        throw ESFatalError(QStringLiteral("compiler error: ") + QStringLiteral("patch constant too large"));
      wideJumps = true;
      statements.resize(savedStatements);
      withDepth = savedWith;
    }
  }
}

int ScriptCompiler::atomOperand(ESAtom *atom)
{
  int index = currentCode->atomConstant(atom);
  if (index > 0xFFFF)
    compileError(QStringLiteral("too many names in one code"));
  return index;
}

bool ScriptCompiler::hasSideEffects(const SyntaxNode *node, bool followLink) const
{
  // Walks the tree with an explicit work list: long operator chains make
  // deep trees.  Children are searched with their links.
  std::vector<const SyntaxNode *> work;
  auto visit = [&](const SyntaxNode *n) -> bool {
    switch (n->kind) {
    case '=': case T_ANDASSIGN: case T_ORASSIGN: case T_XORASSIGN: case T_SHLASSIGN: case T_SHRASSIGN:
    case T_USHRASSIGN: case T_ADDASSIGN: case T_SUBASSIGN: case T_MULASSIGN: case T_DIVASSIGN: case T_MODASSIGN:
    case T_INC: case T_DEC: case N_POSTINC: case N_POSTDEC: case T_DELETE: case N_CALL: case T_THROW:
      return true;
    default:
      break;
    }
    for (const SyntaxNode *child : {n->first, n->second, n->third, n->next})
      if (child)
        work.push_back(child);
    return false;
  };
  for (; node; node = followLink ? node->link : nullptr)
    if (visit(node))
      return true;
  while (!work.empty()) {
    const SyntaxNode *n = work.back();
    work.pop_back();
    for (; n; n = n->link)
      if (visit(n))
        return true;
  }
  return false;
}

void ScriptCompiler::resetChains(SyntaxNode *node)
{
  // An explicit work list: long operator chains make deep trees.
  std::vector<SyntaxNode *> work{node};
  while (!work.empty()) {
    SyntaxNode *n = work.back();
    work.pop_back();
    for (; n; n = n->link) {
      n->breakChain = noChain;
      n->continueChain = noChain;
      if (n->kind == T_FUNCTION)
        continue;
      for (SyntaxNode *child : {n->first, n->second, n->third, n->next})
        if (child)
          work.push_back(child);
    }
  }
}

// ---------------------------------------------------------------- statements

void ScriptCompiler::generateStatementList(SyntaxNode *list, bool valueWanted)
{
  for (SyntaxNode *d = list->first; d; d = d->link)
    generateExpression(d, false);
  if (!list->second) {
    if (valueWanted)
      emitCode(OP_UNDEFINED);
    return;
  }
  for (SyntaxNode *s = list->second; s; s = s->link)
    generateStatement(s, valueWanted && !s->link);
}

void ScriptCompiler::generateStatement(SyntaxNode *node, bool valueWanted)
{
  statements.push_back(node);
  const int savedLine = nodeLine;
  nodeLine = node->line;
  bool plainStatement = true;
  switch (node->kind) {
  case N_EMPTY:
    break;
  case ';':
    generateStatementList(node, valueWanted);
    patchChain(node->breakChain, here());
    statements.pop_back();
    nodeLine = savedLine;
    return;
  case T_WHILE: {
    int top = here();
    generateExpression(node->first, true);
    emitJump(OP_JF, node->breakChain);
    if (node->second)
      generateStatement(node->second, false);
    nodeLine = node->line;
    emitBackJump(OP_J, top);
    patchChain(node->continueChain, top);
    break;
  }
  case T_FOR: {
    if (node->first)
      generateExpression(node->first, false);
    int testChain = noChain;
    emitJump(OP_J, testChain);
    int body = here();
    if (node->next)
      generateStatement(node->next, false);
    int cont = here();
    patchChain(node->continueChain, cont);
    if (node->third)
      generateExpression(node->third, false);
    patchChain(testChain, here());
    nodeLine = node->line;
    SyntaxNode *condition = node->second;
    if (!condition) {
      emitBackJump(OP_J, body);
    } else if (condition->kind == '<') {
      generateExpression(condition->first, true);
      generateExpression(condition->second, true);
      nodeLine = condition->line;
      emitBackJump(OP_JLT, body);
    } else {
      generateExpression(condition, true);
      emitBackJump(OP_JT, body);
    }
    break;
  }
  case N_FORIN: {
    ESAtom *hidden = hiddenName();
    declareVariable(hidden, ES_DONTENUM | ES_DONTDELETE, false);
    SyntaxNode hiddenNode;
    hiddenNode.kind = T_IDENT;
    hiddenNode.name = hidden;
    hiddenNode.line = node->line;
    generateExpression(node->second, true);
    emitCode(OP_ENUM);
    generateStore(&hiddenNode);
    int testChain = noChain;
    emitJump(OP_J, testChain);
    int body = here();
    generateStore(node->first);
    if (node->next)
      generateStatement(node->next, false);
    nodeLine = node->line;
    patchChain(testChain, here());
    patchChain(node->continueChain, here());
    generateLoad(&hiddenNode);
    emitBackJump(OP_NEXT, body);
    break;
  }
  case T_DO: {
    int top = here();
    generateStatement(node->first, false);
    int test = here();
    patchChain(node->continueChain, test);
    generateExpression(node->second, true);
    nodeLine = node->line;
    emitBackJump(OP_JT, top);
    break;
  }
  case T_WITH:
    generateExpression(node->first, true);
    emitCode(OP_WITH);
    withDepth++;
    if (node->second)
      generateStatement(node->second, false);
    withDepth--;
    nodeLine = node->line;
    emitCode(OP_ENDWITH);
    break;
  case T_RETURN:
    generateReturn(node);
    break;
  case T_IF: {
    // An else-if chain is generated by this loop, its ends joined in one
    // chain.
    int endChain = noChain;
    for (SyntaxNode *n = node;;) {
      nodeLine = n->line;
      generateExpression(n->first, true);
      int elseChain = noChain;
      emitJump(OP_JF, elseChain);
      if (n->second)
        generateStatement(n->second, false);
      if (!n->third) {
        patchChain(elseChain, here());
        break;
      }
      nodeLine = n->line;
      emitJump(OP_J, endChain);
      patchChain(elseChain, here());
      if (n->third->kind != T_IF) {
        generateStatement(n->third, false);
        break;
      }
      n = n->third;
    }
    patchChain(endChain, here());
    nodeLine = node->line;
    break;
  }
  case T_SWITCH: {
    generateExpression(node->first, true);
    SyntaxNode *defaultClause = nullptr;
    for (SyntaxNode *c = node->second; c; c = c->link) {
      if (c->kind == T_DEFAULT) {
        defaultClause = c;
        continue;
      }
      nodeLine = c->line;
      emitCode(OP_DUP);
      generateExpression(c->first, true);
      emitCode(OP_IDENTITY);
      emitJump(OP_JT_DROP, c->continueChain);
    }
    nodeLine = node->line;
    emitCode(OP_DROP);
    int endChain = noChain;
    emitJump(OP_J, defaultClause ? defaultClause->continueChain : endChain);
    for (SyntaxNode *c = node->second; c; c = c->link) {
      patchChain(c->continueChain, here());
      for (SyntaxNode *s = c->second; s; s = s->link)
        generateStatement(s, false);
    }
    patchChain(endChain, here());
    break;
  }
  case T_BREAK:
    generateBreak(node, false);
    break;
  case T_CONTINUE:
    generateBreak(node, true);
    break;
  case N_LABEL:
    if (node->first)
      generateStatement(node->first, valueWanted);
    else if (valueWanted)
      emitCode(OP_UNDEFINED);
    patchChain(node->breakChain, here());
    statements.pop_back();
    nodeLine = savedLine;
    return;
  case T_THROW:
    generateExpression(node->first, true);
    nodeLine = node->line;
    emitCode(OP_THROW);
    break;
  case T_TRY:
    // The try or catch block gives the statement's value.
    plainStatement = false;
    generateTry(node, valueWanted);
    break;
  default:
    plainStatement = false;
    generateExpression(node, valueWanted);
    break;
  }
  patchChain(node->breakChain, here());
  if (plainStatement && valueWanted) {
    nodeLine = node->line;
    emitCode(OP_UNDEFINED);
  }
  statements.pop_back();
  nodeLine = savedLine;
}

void ScriptCompiler::unwindTo(size_t depth)
{
  for (size_t i = statements.size(); i-- > depth;) {
    SyntaxNode *s = statements[i];
    if (s->kind == T_WITH || s->kind == N_CATCHSCOPE) {
      emitCode(OP_ENDWITH);
    } else if (s->kind == N_TRYBLOCK) {
      emitCode(OP_ENDTRY);
      if (s->third)
        generateFinally(s->third, i);
    }
  }
}

void ScriptCompiler::generateFinally(SyntaxNode *block, size_t depth)
{
  std::vector<SyntaxNode *> inner(statements.begin() + long(depth), statements.end());
  statements.resize(depth);
  const int savedLine = nodeLine;
  resetChains(block);
  generateStatement(block, false);
  nodeLine = savedLine;
  statements.insert(statements.end(), inner.begin(), inner.end());
}

void ScriptCompiler::generateBreak(SyntaxNode *node, bool isContinue)
{
  const int top = int(statements.size()) - 2;  // the entry below the break itself
  int target = -1;
  if (!node->name) {
    for (int i = top; i >= 0; i--) {
      int k = statements[size_t(i)]->kind;
      if (isLoop(k) || (!isContinue && k == T_SWITCH)) {
        target = i;
        break;
      }
    }
    if (target < 0)
      compileError(isContinue ? QStringLiteral("'continue' not in a loop")
                              : QStringLiteral("'break' not in a 'for' or 'while' loop"));
  } else {
    int label = -1;
    for (int i = top; i >= 0; i--)
      if (statements[size_t(i)]->kind == N_LABEL && statements[size_t(i)]->name == node->name) {
        label = i;
        break;
      }
    if (label < 0)
      compileError(QStringLiteral("can't find label ") + node->name->text);
    for (int i = label + 1; i < int(statements.size()); i++)
      if (statements[size_t(i)]->kind != N_LABEL) {
        target = i;
        break;
      }
    if (target < 0)
      target = label;
    if (isContinue && !isLoop(statements[size_t(target)]->kind))
      compileError(QStringLiteral("labeled 'continue' doesn't mark a loop"));
  }
  SyntaxNode *t = statements[size_t(target)];
  unwindTo(size_t(target) + 1);
  nodeLine = node->line;
  emitJump(OP_J, isContinue ? t->continueChain : t->breakChain);
}

void ScriptCompiler::generateReturn(SyntaxNode *node)
{
  bool finallyPending = false;
  for (SyntaxNode *s : statements)
    if (s->kind == N_TRYBLOCK && s->third)
      finallyPending = true;
  if (node->first)
    generateExpression(node->first, true);
  else if (finallyPending)
    emitCode(OP_UNDEFINED);
  if (finallyPending)
    unwindTo(0);
  nodeLine = node->line;
  emitCode(node->first || finallyPending ? OP_RET : OP_RETU);
}

void ScriptCompiler::generateTry(SyntaxNode *node, bool valueWanted)
{
  SyntaxNode *finallyBlock = node->third;
  SyntaxNode *catchBlock = node->second;
  int catchChain = noChain;
  emitJump(OP_TRY, catchChain);
  SyntaxNode marker;
  marker.kind = N_TRYBLOCK;
  marker.third = finallyBlock;
  statements.push_back(&marker);
  generateStatement(node->first, valueWanted);
  statements.pop_back();
  nodeLine = node->line;
  emitCode(OP_ENDTRY);
  if (finallyBlock)
    generateFinally(finallyBlock, statements.size());
  int endChain = noChain;
  nodeLine = node->line;
  emitJump(OP_J, endChain);
  patchChain(catchChain, here());
  if (catchBlock) {
    int finallyChain = noChain;
    if (finallyBlock) {
      emitJump(OP_TRY, finallyChain);
      statements.push_back(&marker);
    }
    emitOp(OP_CATCHSCOPE, atomOperand(node->name));
    SyntaxNode scopeMarker;
    scopeMarker.kind = N_CATCHSCOPE;
    statements.push_back(&scopeMarker);
    withDepth++;
    generateStatement(catchBlock, valueWanted);
    withDepth--;
    statements.pop_back();
    nodeLine = node->line;
    emitCode(OP_ENDWITH);
    if (finallyBlock) {
      statements.pop_back();
      emitCode(OP_ENDTRY);
      generateFinally(finallyBlock, statements.size());
      nodeLine = node->line;
      emitJump(OP_J, endChain);
      patchChain(finallyChain, here());
      generateFinally(finallyBlock, statements.size());
      nodeLine = node->line;
      emitCode(OP_THROW);
    } else {
      emitJump(OP_J, endChain);
    }
  } else {
    generateFinally(finallyBlock, statements.size());
    nodeLine = node->line;
    emitCode(OP_THROW);
  }
  patchChain(endChain, here());
}

// ---------------------------------------------------------------- expressions

void ScriptCompiler::generateLoad(SyntaxNode *nameNode)
{
  Resolution r = resolveName(nameNode->name);
  bool activation = currentFunction && currentCode->needsActivation;
  switch (r.kind) {
  case 0: emitOp(OP_GETG, r.index); break;
  case 1: emitOp(activation ? OP_GETAM : OP_GETA, r.index); break;
  case 2: emitOp(activation ? OP_GETLM : OP_GETL, r.index); break;
  default: emitOp(OP_GETW, atomOperand(r.name)); break;
  }
}

void ScriptCompiler::generateStore(SyntaxNode *target)
{
  switch (target->kind) {
  case T_IDENT: {
    Resolution r = resolveName(target->name);
    bool activation = currentFunction && currentCode->needsActivation;
    switch (r.kind) {
    case 0: emitOp(OP_PUTG, r.index); break;
    case 1: emitOp(activation ? OP_PUTAM : OP_PUTA, r.index); break;
    case 2: emitOp(activation ? OP_PUTLM : OP_PUTL, r.index); break;
    default: emitOp(OP_PUTW, atomOperand(r.name)); break;
    }
    break;
  }
  case '.':
    generateExpression(target->first, true);
    emitOp(OP_PUTF, atomOperand(target->name));
    break;
  case '[':
    generateExpression(target->first, true);
    generateExpression(target->second, true);
    emitCode(OP_PUTX);
    break;
  default:
    compileError(QStringLiteral("not lsh?"));
  }
}

int ScriptCompiler::generateArguments(SyntaxNode *arguments)
{
  int n = 0;
  for (SyntaxNode *a = arguments; a; a = a->link)
    n++;
  if (n <= ESContext::maximumArguments) {
    for (SyntaxNode *a = arguments; a; a = a->link)
      generateExpression(a->first, true);
    return n;
  }
  // More arguments than the value stack can hold: they are evaluated for
  // their effects, in order, and the call instruction with their count
  // raises the RangeError the script can catch.
  for (SyntaxNode *a = arguments; a; a = a->link)
    generateExpression(a->first, false);
  return std::min(n, 0xFFFF);
}

void ScriptCompiler::generateCall(SyntaxNode *node)
{
  const int n = generateArguments(node->second);
  SyntaxNode *callee = node->first;
  nodeLine = node->line;
  switch (callee->kind) {
  case '.':
    generateExpression(callee->first, true);
    nodeLine = node->line;
    emitOp2(OP_CALLF, atomOperand(callee->name), n);
    break;
  case '[':
    generateExpression(callee->first, true);
    generateExpression(callee->second, true);
    nodeLine = node->line;
    emitOp(OP_CALLX, n);
    break;
  case T_IDENT: {
    Resolution r = resolveName(callee->name);
    bool activation = currentFunction && currentCode->needsActivation;
    switch (r.kind) {
    case 0: emitOp2(OP_CALLG, r.index, n); break;
    case 1: emitOp2(activation ? OP_CALLAM : OP_CALLA, r.index, n); break;
    case 2: emitOp2(activation ? OP_CALLLM : OP_CALLL, r.index, n); break;
    default: emitOp2(OP_CALLW, atomOperand(r.name), n); break;
    }
    break;
  }
  default:
    generateExpression(callee, true);
    nodeLine = node->line;
    emitOp(OP_CALLV, n);
    break;
  }
}

void ScriptCompiler::generateIncrement(SyntaxNode *node, bool valueWanted)
{
  const bool prefix = node->kind == T_INC || node->kind == T_DEC;
  const bool up = node->kind == T_INC || node->kind == N_POSTINC;
  SyntaxNode *operand = node->first;
  switch (operand->kind) {
  case T_IDENT: {
    Resolution r = resolveName(operand->name);
    if (r.kind == 3) {
      emitOp(OP_STR, atomOperand(r.name));
      nodeLine = node->line;
      emitCode(prefix ? (up ? OP_PREINCX : OP_PREDECX) : (up ? OP_POSTINCX : OP_POSTDECX));
      if (!valueWanted)
        emitCode(OP_DROP);
      return;
    }
    if (valueWanted && !prefix) {
      generateLoad(operand);
      emitCode(OP_POS);
    }
    bool activation = currentFunction && currentCode->needsActivation;
    nodeLine = node->line;
    switch (r.kind) {
    case 0: emitOp(up ? OP_INCG : OP_DECG, r.index); break;
    case 1: emitOp(up ? (activation ? OP_INCM : OP_INCA) : (activation ? OP_DECAM : OP_DECA), r.index); break;
    default: emitOp(up ? (activation ? OP_INCLM : OP_INCL) : (activation ? OP_DECLM : OP_DECL), r.index); break;
    }
    if (valueWanted && prefix)
      generateLoad(operand);
    return;
  }
  case '.':
    generateExpression(operand->first, true);
    emitOp(OP_STR, atomOperand(operand->name));
    break;
  case '[':
    generateExpression(operand->first, true);
    generateExpression(operand->second, true);
    break;
  default:
    compileError(QStringLiteral("not lsh?"));
  }
  nodeLine = node->line;
  if (prefix || !valueWanted)
    emitCode(up ? OP_INCX : OP_DECX);
  else
    emitCode(up ? OP_POSTINCXP : OP_POSTDECXP);
  if (!valueWanted)
    emitCode(OP_DROP);
}

void ScriptCompiler::generateCompound(SyntaxNode *node, bool valueWanted)
{
  int plain, property;
  compoundOpcodes(node->kind, plain, property);
  SyntaxNode *target = node->first;
  switch (target->kind) {
  case T_IDENT:
    generateLoad(target);
    generateExpression(node->second, true);
    nodeLine = node->line;
    emitCode(plain);
    if (valueWanted)
      emitCode(OP_DUP);
    generateStore(target);
    return;
  case '.':
    generateExpression(node->second, true);
    generateExpression(target->first, true);
    emitOp(OP_STR, atomOperand(target->name));
    break;
  case '[':
    generateExpression(node->second, true);
    generateExpression(target->first, true);
    generateExpression(target->second, true);
    break;
  default:
    compileError(QStringLiteral("not lsh?"));
  }
  nodeLine = node->line;
  emitCode(property);
  if (!valueWanted)
    emitCode(OP_DROP);
}

void ScriptCompiler::generateOperatorChain(SyntaxNode *node)
{
  // The left operands of a chain such as a + b - c || d form a spine: the
  // innermost is generated first, then each right operand with its operator.
  std::vector<SyntaxNode *> spine;
  SyntaxNode *n = node;
  for (; chainFamily(n->kind) == 2; n = n->first)
    spine.push_back(n);
  generateExpression(n, true);
  for (size_t i = spine.size(); i-- > 0;) {
    SyntaxNode *s = spine[i];
    if (s->kind == T_ANDAND || s->kind == T_OROR) {
      int chain = noChain;
      nodeLine = s->line;
      emitJump(s->kind == T_ANDAND ? OP_LOGAND : OP_LOGOR, chain);
      generateExpression(s->second, true);
      patchChain(chain, here());
    } else {
      generateExpression(s->second, true);
      nodeLine = s->line;
      emitCode(binaryOpcode(s->kind));
    }
  }
  nodeLine = node->line;
}

void ScriptCompiler::generateExpression(SyntaxNode *node, bool valueWanted)
{
  if (!valueWanted && !hasSideEffects(node))
    return;
  const int savedLine = nodeLine;
  nodeLine = node->line;
  struct LineRestore
  {
    int &line;
    int saved;
    ~LineRestore() { line = saved; }
  } restore{nodeLine, savedLine};

  switch (node->kind) {
  case T_NUMBER: {
    double v = node->number;
    if (v == 0 && !std::signbit(v))
      emitCode(OP_NUM_0);
    else if (v == 1 || v == 2 || v == 3 || v == 4)
      emitCode(OP_NUM_0 + int(v));
    else if (v == -1)
      emitCode(OP_NUM_M1);
    else
      emitOp(OP_NUM, currentCode->numberConstant(v));
    break;
  }
  case T_STRING:
    emitOp(OP_STR, atomOperand(node->name));
    break;
  case T_IDENT:
    generateLoad(node);
    break;
  case T_THIS: emitCode(OP_THIS); break;
  case T_TRUE: emitCode(OP_TRUE); break;
  case T_FALSE: emitCode(OP_FALSE); break;
  case T_NULL: emitCode(OP_NULL); break;
  case N_ELISION: emitCode(OP_UNDEFINED); break;
  case T_FUNCTION:
    emitOp(OP_CLOSURE, node->functionNumber);
    break;
  case '.':
    generateExpression(node->first, true);
    nodeLine = node->line;
    emitOp(OP_GETF, atomOperand(node->name));
    break;
  case '[':
    generateExpression(node->first, true);
    generateExpression(node->second, true);
    nodeLine = node->line;
    emitCode(OP_GETX);
    break;
  case N_CALL:
    generateCall(node);
    break;
  case T_NEW: {
    SyntaxNode *operand = node->first;
    if (operand->kind == N_CALL) {
      const int n = generateArguments(operand->second);
      generateExpression(operand->first, true);
      nodeLine = node->line;
      emitOp(OP_NEWA, n);
    } else {
      generateExpression(operand, true);
      nodeLine = node->line;
      emitCode(OP_NEW);
    }
    break;
  }
  case N_ARRAY: {
    // The first items are made into the array on the value stack; those of
    // a long literal (a data table) are then stored one by one, so the stack
    // holds a bounded number of them whatever the literal's length.
    int n = 0;
    SyntaxNode *e = node->first;
    for (; e && n < arrayLiteralPiece; e = e->link) {
      generateExpression(e->first, true);
      n++;
    }
    nodeLine = node->line;
    emitOp(OP_MKARRAY, n);
    for (uint32_t index = uint32_t(n); e; e = e->link, index++) {
      generateExpression(e->first, true);
      nodeLine = node->line;
      emitOp(OP_INITF, atomOperand(indexAtom(index)));
    }
    break;
  }
  case N_OBJECT:
    emitCode(OP_NEWOBJ);
    for (SyntaxNode *p = node->first; p; p = p->link) {
      generateExpression(p->first, true);
      nodeLine = p->line;
      emitOp(OP_INITF, atomOperand(p->name));
    }
    break;
  case ',': {
    std::vector<SyntaxNode *> spine;
    SyntaxNode *n = node;
    for (; n->kind == ','; n = n->first)
      spine.push_back(n);
    generateExpression(n, false);
    for (size_t i = spine.size(); i-- > 0;)
      generateExpression(spine[i]->second, i == 0 ? valueWanted : false);
    return;
  }
  case '=': {
    int k = node->first->kind;
    if (k != T_IDENT && k != '.' && k != '[')
      compileError(QStringLiteral("not lsh?"));
    generateExpression(node->second, true);
    nodeLine = node->line;
    if (valueWanted)
      emitCode(OP_DUP);
    generateStore(node->first);
    return;
  }
  case T_ANDASSIGN: case T_ORASSIGN: case T_XORASSIGN: case T_SHLASSIGN: case T_SHRASSIGN: case T_USHRASSIGN:
  case T_ADDASSIGN: case T_SUBASSIGN: case T_MULASSIGN: case T_DIVASSIGN: case T_MODASSIGN:
    generateCompound(node, valueWanted);
    return;
  case '?': {
    generateExpression(node->first, true);
    int elseChain = noChain, endChain = noChain;
    emitJump(OP_JF, elseChain);
    generateExpression(node->second, true);
    emitJump(OP_J, endChain);
    patchChain(elseChain, here());
    generateExpression(node->third, true);
    patchChain(endChain, here());
    break;
  }
  case T_ANDAND:
  case T_OROR:
    generateOperatorChain(node);
    break;
  case '>':
  case T_GE:
    generateExpression(node->second, true);
    generateExpression(node->first, true);
    nodeLine = node->line;
    emitCode(node->kind == '>' ? OP_LT : OP_LE);
    break;
  case '!':
  case '~':
    generateExpression(node->first, true);
    nodeLine = node->line;
    emitCode(node->kind == '!' ? OP_LOGNOT : OP_BITNOT);
    break;
  case N_POS:
  case N_NEG:
  case T_TYPEOF:
    generateExpression(node->first, true);
    nodeLine = node->line;
    emitCode(node->kind == N_POS ? OP_POS : node->kind == N_NEG ? OP_NEG : OP_TYPEOF);
    break;
  case T_VOID:
    if (!hasSideEffects(node->first)) {
      if (!valueWanted)
        return;
      emitCode(OP_UNDEFINED);
      return;
    }
    generateExpression(node->first, true);
    emitCode(OP_VOID);
    break;
  case T_DELETE: {
    SyntaxNode *operand = node->first;
    if (operand->kind == T_IDENT) {
      Resolution r = resolveName(operand->name);
      if (r.kind != 3) {
        if (valueWanted)
          emitCode(OP_FALSE);
        return;
      }
      emitOp(OP_DELETEW, atomOperand(r.name));
    } else if (operand->kind == '.') {
      generateExpression(operand->first, true);
      emitOp(OP_STR, atomOperand(operand->name));
      nodeLine = node->line;
      emitCode(OP_DELETEX);
    } else if (operand->kind == '[') {
      generateExpression(operand->first, true);
      generateExpression(operand->second, true);
      nodeLine = node->line;
      emitCode(OP_DELETEX);
    } else {
      compileError(QStringLiteral("not lsh?"));
    }
    break;
  }
  case T_INC: case T_DEC: case N_POSTINC: case N_POSTDEC:
    generateIncrement(node, valueWanted);
    return;
  default: {
    if (binaryOpcode(node->kind) < 0)
      compileError(QStringLiteral("expected an expression, found ") + tokenName(node->kind));
    generateOperatorChain(node);
    break;
  }
  }
  if (!valueWanted)
    emitCode(OP_DROP);
}

// ---------------------------------------------------------------- entry points

void ScriptCompiler::generateFunction(SyntaxNode *f)
{
  currentFunction = f;
  currentCode = f->code;
  bool insideWith = false;
  for (SyntaxNode *e = f; e; e = e->enclosingFunction)
    if (e->withNesting > 0)
      insideWith = true;
  for (int p = 1; p <= 2; p++) {
    if (p == 2 && !f->code->needsActivation && !f->code->evalFlag)
      break;
    pass = p;
    withDepth = insideWith ? 1 : 0;
    statements.clear();
    generateCode(f->first, false, OP_RETU);
  }
  if (debugFlags & 2) {
    esTrace("\n\n");
    dumpCode(context, f->code);
  }
}

ESCode *ScriptCompiler::compileProgram()
{
  programCode = new ESCode();
  programCode->source = sourceRecord;
  try {
    currentFunction = nullptr;
    currentCode = programCode;
    SyntaxNode *list = parseStatementList(T_EOF);
    expect(T_EOF);
    for (SyntaxNode *f : finishedFunctions)
      generateFunction(f);
    currentFunction = nullptr;
    currentCode = programCode;
    pass = 1;
    withDepth = 0;
    statements.clear();
    generateCode(list, true, OP_RET);
  } catch (...) {
    delete programCode;
    programCode = nullptr;
    finishedFunctions.clear();
    nodes.clear();
    throw;
  }
  finishedFunctions.clear();
  nodes.clear();
  if (debugFlags & 2) {
    esTrace("\n\n");
    dumpCode(context, programCode);
  }
  ESCode *result = programCode;
  programCode = nullptr;
  // The codes of its functions stay until the collector finds them
  // unreachable: they count towards the next collection.
  context->noteAllocation(result->storageBytes() + sourceBytes());
  return result;
}

size_t ScriptCompiler::sourceBytes() const
{
  size_t bytes = sizeof(ESSource);
  if (sourceRecord)
    for (const QString &line : sourceRecord->lines)
      bytes += 16 + size_t(line.size()) * sizeof(QChar);
  return bytes;
}

ESObject *ScriptCompiler::compileFunction(const QString &parameters, const QString &body)
{
  ESCode *code = new ESCode();
  context->adoptCode(code);
  SyntaxNode *f = newNode(T_FUNCTION);
  f->code = code;
  currentFunction = f;
  currentCode = code;
  setSource(parameters);
  for (;;) {
    if (peekToken() == T_EOF)
      break;
    expect(T_IDENT);
    declareVariable(tokenAtom, ES_PARAMETER | ES_DONTDELETE, true);
    if (peekToken() != ',')
      break;
    nextToken();
  }
  expect(T_EOF);
  setSource(body);
  code->source = sourceRecord;
  functionDepth = 1;
  f->first = parseStatementList(T_EOF);
  expect(T_EOF);
  for (SyntaxNode *inner : finishedFunctions)
    generateFunction(inner);
  currentFunction = f;
  currentCode = code;
  code->needsActivation = code->needsActivation || code->evalFlag;
  generateFunction(f);
  finishedFunctions.clear();
  nodes.clear();
  context->noteAllocation(code->storageBytes() + sourceBytes());

  ESClosure *record = context->newClosure(code->parameterCount, code->localCount, code, context->scopeChain);
  ESObject *function = context->newFunctionObject(context->functionPrototype, record, record,
                                                  context->functionClass);
  function->value = ESValue::fromAtom(internAtom(QStringLiteral("anonymous")));
  const ESAtoms &atoms = esAtoms();
  function->append(atoms.length, ES_READONLY | ES_DONTENUM | ES_DONTDELETE, ESValue::fromNumber(code->parameterCount));
  ESObject *prototype = context->newPlainObject();
  function->append(atoms.prototype, ES_DONTENUM, ESValue::fromObject(prototype));
  prototype->append(atoms.constructor, ES_DONTENUM, ESValue::fromObject(function));
  return function;
}
