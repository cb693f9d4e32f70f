// The parser stage of ScriptCompiler: recursive descent into SyntaxNode trees.
#include "ESContext.h"
#include "ESConversions.h"
#include "ScriptCompiler.h"

#include <algorithm>

namespace {
// Statements and expressions may nest this deep before the parse stops.
const int maximumNesting = 300;
// Left-nested chains (a + b + c ..., a.b.c ...) may grow this high.
const int maximumTreeDepth = 2000;

struct NestingGuard
{
  int &n;
  ~NestingGuard() { n--; }
};
} // namespace

SyntaxNode *ScriptCompiler::newNode(int kind, SyntaxNode *first, SyntaxNode *second)
{
  nodes.emplace_back();
  SyntaxNode *n = &nodes.back();
  n->kind = kind;
  n->first = first;
  n->second = second;
  n->line = line;
  int below = std::max(first ? first->depth : 0, second ? second->depth : 0);
  n->depth = below + 1;
  // The generator walks trees recursively: bound their height.
  if (n->depth > maximumTreeDepth)
    compileError(QStringLiteral("expression too complex"));
  return n;
}

void ScriptCompiler::enterNesting()
{
  if (++nesting > maximumNesting) {
    nesting = 0;
    compileError(QStringLiteral("program nested too deeply"));
  }
}

bool ScriptCompiler::labelFollows() const
{
  const QChar *s = source.constData();
  int p = position;
  while (p < length) {
    int c = s[p].unicode();
    if (c == 9 || c == 11 || c == 12 || c == 32) {
      p++;
      continue;
    }
    return c == ':';
  }
  return false;
}

void ScriptCompiler::semicolon()
{
  int t = peekToken();
  if (t == ';') {
    nextToken();
    return;
  }
  if (t == '}' || t == T_EOF || newlineBefore)
    return;
  expect(';');
}

SyntaxNode *ScriptCompiler::parseStatementList(int terminator)
{
  SyntaxNode *list = newNode(';');
  SyntaxNode **functions = &list->first;
  SyntaxNode **statementTail = &list->second;
  for (;;) {
    int t = peekToken();
    if (t == terminator || t == T_EOF)
      break;
    if (t == T_FUNCTION) {
      nextToken();
      SyntaxNode *f = parseFunction(true);
      SyntaxNode *target = newNode(T_IDENT);
      target->name = f->name;
      SyntaxNode *assignment = newNode('=', target, f);
      *functions = assignment;
      functions = &assignment->link;
      continue;
    }
    SyntaxNode *s = parseStatement();
    if (!s)
      s = newNode(N_EMPTY);
    *statementTail = s;
    statementTail = &s->link;
  }
  return list;
}

SyntaxNode *ScriptCompiler::parseBlock()
{
  expect('{');
  SyntaxNode *list = parseStatementList('}');
  expect('}');
  return list;
}

SyntaxNode *ScriptCompiler::parseStatement()
{
  enterNesting();
  NestingGuard guard{nesting};
  int t = peekToken();
  switch (t) {
  case ';':
    nextToken();
    return nullptr;
  case '{':
    return parseBlock();
  case T_WHILE: {
    nextToken();
    expect('(');
    SyntaxNode *condition = parseExpression();
    expect(')');
    SyntaxNode *body = parseStatement();
    return newNode(T_WHILE, condition, body);
  }
  case T_FOR: {
    nextToken();
    expect('(');
    SyntaxNode *init = nullptr;
    if (peekToken() == T_VAR) {
      nextToken();
      init = parseVarList();
      if (peekToken() == T_IN && init->kind == ',')
        compileError(QStringLiteral("too many variables in for-in expression"));
    } else if (peekToken() != ';' && peekToken() != ')') {
      init = parseExpression();
    }
    if (peekToken() == T_IN) {
      nextToken();
      SyntaxNode *object = parseExpression();
      expect(')');
      SyntaxNode *body = parseStatement();
      SyntaxNode *n = newNode(N_FORIN, init, object);
      n->next = body;
      return n;
    }
    expect(';');
    SyntaxNode *condition = peekToken() == ';' ? nullptr : parseExpression();
    expect(';');
    SyntaxNode *update = peekToken() == ')' ? nullptr : parseExpression();
    expect(')');
    SyntaxNode *body = parseStatement();
    SyntaxNode *n = newNode(T_FOR, init, condition);
    n->third = update;
    n->next = body;
    return n;
  }
  case T_BREAK:
  case T_CONTINUE: {
    nextToken();
    SyntaxNode *n = newNode(t);
    if (peekToken() == T_IDENT) {
      nextToken();
      n->name = tokenAtom;
    }
    semicolon();
    return n;
  }
  case T_RETURN: {
    nextToken();
    if (functionDepth == 0)
      compileError(QStringLiteral("return") + QStringLiteral(" not in a function"));
    SyntaxNode *value = nullptr;
    int next = peekToken();
    if (next != '}' && next != ';' && next != T_EOF && !newlineBefore)
      value = parseExpression();
    semicolon();
    return newNode(T_RETURN, value);
  }
  case T_VAR: {
    nextToken();
    SyntaxNode *n = parseVarList();
    semicolon();
    return n;
  }
  case T_IF: {
    nextToken();
    expect('(');
    SyntaxNode *condition = parseExpression();
    expect(')');
    SyntaxNode *then = parseStatement();
    SyntaxNode *n = newNode(T_IF, condition, then);
    if (peekToken() == T_ELSE) {
      nextToken();
      n->third = parseStatement();
    }
    return n;
  }
  case T_SWITCH:
    return parseSwitch();
  case T_DO: {
    nextToken();
    SyntaxNode *body = parseBlock();
    expect(T_WHILE);
    expect('(');
    SyntaxNode *condition = parseExpression();
    expect(')');
    return newNode(T_DO, body, condition);
  }
  case T_WITH: {
    nextToken();
    expect('(');
    SyntaxNode *object = parseExpression();
    expect(')');
    parseWithDepth++;
    SyntaxNode *body = parseStatement();
    parseWithDepth--;
    return newNode(T_WITH, object, body);
  }
  case T_THROW: {
    nextToken();
    SyntaxNode *value = parseExpression();
    semicolon();
    return newNode(T_THROW, value);
  }
  case T_TRY:
    return parseTry();
  case T_IDENT:
    if (labelFollows()) {
      nextToken();
      ESAtom *label = tokenAtom;
      nextToken();
      SyntaxNode *statement = parseStatement();
      SyntaxNode *n = newNode(N_LABEL, statement);
      n->name = label;
      return n;
    }
    break;
  default:
    break;
  }
  SyntaxNode *e = parseExpression();
  semicolon();
  return e;
}

SyntaxNode *ScriptCompiler::parseTry()
{
  nextToken();
  SyntaxNode *block = parseBlock();
  SyntaxNode *n = newNode(T_TRY, block);
  if (peekToken() == T_CATCH) {
    nextToken();
    expect('(');
    expect(T_IDENT);
    n->name = tokenAtom;
    expect(')');
    parseWithDepth++;
    n->second = parseBlock();
    parseWithDepth--;
  }
  if (peekToken() == T_FINALLY) {
    nextToken();
    n->third = parseBlock();
  }
  if (!n->second && !n->third)
    compileError(QStringLiteral("'catch' or 'finally' clause expected after 'try'"));
  return n;
}

SyntaxNode *ScriptCompiler::parseSwitch()
{
  nextToken();
  expect('(');
  SyntaxNode *discriminant = parseExpression();
  expect(')');
  expect('{');
  SyntaxNode *n = newNode(T_SWITCH, discriminant);
  SyntaxNode **clauseTail = &n->second;
  bool haveDefault = false;
  for (;;) {
    int t = peekToken();
    if (t == '}') {
      nextToken();
      break;
    }
    SyntaxNode *clause;
    if (t == T_CASE) {
      nextToken();
      SyntaxNode *e = parseExpression();
      expect(':');
      clause = newNode(T_CASE, e);
    } else if (t == T_DEFAULT) {
      if (haveDefault)
        compileError(QStringLiteral("default case already defined"));
      haveDefault = true;
      nextToken();
      expect(':');
      clause = newNode(T_DEFAULT);
    } else {
      compileError(QStringLiteral("expected 'case' or 'default' but found '") + tokenName(t) + QStringLiteral("'"));
    }
    SyntaxNode **statementTail = &clause->second;
    for (;;) {
      int s = peekToken();
      if (s == T_CASE || s == T_DEFAULT || s == '}' || s == T_EOF)
        break;
      SyntaxNode *statement = parseStatement();
      if (!statement)
        statement = newNode(N_EMPTY);
      *statementTail = statement;
      statementTail = &statement->link;
    }
    *clauseTail = clause;
    clauseTail = &clause->link;
  }
  return n;
}

SyntaxNode *ScriptCompiler::parseFunction(bool nameRequired)
{
  SyntaxNode *savedFunction = currentFunction;
  ESCode *savedCode = currentCode;
  ESAtom *name = nullptr;
  if (nameRequired) {
    expect(T_IDENT);
    name = tokenAtom;
  } else if (peekToken() == T_IDENT) {
    nextToken();
    name = tokenAtom;
  }
  if (name)
    declareVariable(name, 0, true);
  expect('(');
  ESCode *code = new ESCode();
  context->adoptCode(code);
  code->source = sourceRecord;
  SyntaxNode *f = newNode(T_FUNCTION);
  f->name = name;
  f->code = code;
  f->enclosingFunction = currentFunction;
  f->withNesting = parseWithDepth;
  f->functionNumber = int(currentCode->functions.size());
  if (f->functionNumber > 0xFFFF)
    compileError(QStringLiteral("too many functions in one code"));
  currentCode->functions.push_back(code);
  currentFunction = f;
  currentCode = code;
  if (peekToken() != ')') {
    for (;;) {
      expect(T_IDENT);
      declareVariable(tokenAtom, ES_PARAMETER | ES_DONTDELETE, true);
      if (peekToken() != ',')
        break;
      nextToken();
    }
  }
  expect(')');
  functionDepth++;
  int savedWithDepth = parseWithDepth;
  parseWithDepth = 0;
  f->first = parseBlock();
  parseWithDepth = savedWithDepth;
  functionDepth--;
  currentFunction = savedFunction;
  currentCode = savedCode;
  finishedFunctions.push_back(f);
  return f;
}

SyntaxNode *ScriptCompiler::parseVarList()
{
  expect(T_IDENT);
  SyntaxNode *n = newNode(T_IDENT);
  n->name = tokenAtom;
  declareVariable(n->name, ES_DONTENUM | ES_DONTDELETE, false);
  if (peekToken() == '=') {
    nextToken();
    SyntaxNode *value = parseAssignment();
    n = newNode('=', n, value);
  }
  if (peekToken() == ',') {
    nextToken();
    SyntaxNode *rest = parseVarList();
    n = newNode(',', n, rest);
  }
  return n;
}

SyntaxNode *ScriptCompiler::parseExpression()
{
  SyntaxNode *left = parseAssignment();
  while (peekToken() == ',') {
    nextToken();
    SyntaxNode *right = parseAssignment();
    left = newNode(',', left, right);
  }
  return left;
}

SyntaxNode *ScriptCompiler::parseAssignment()
{
  enterNesting();
  NestingGuard guard{nesting};
  SyntaxNode *target = parseConditional();
  int t = peekToken();
  if (t == '=' || (t >= T_ANDASSIGN && t <= T_MODASSIGN)) {
    nextToken();
    SyntaxNode *value = parseAssignment();
    return newNode(t, target, value);
  }
  return target;
}

SyntaxNode *ScriptCompiler::parseConditional()
{
  SyntaxNode *condition = parseLogicalOr();
  if (peekToken() != '?')
    return condition;
  nextToken();
  SyntaxNode *then = parseAssignment();
  expect(':');
  SyntaxNode *otherwise = parseAssignment();
  SyntaxNode *n = newNode('?', condition, then);
  n->third = otherwise;
  return n;
}

SyntaxNode *ScriptCompiler::parseLogicalOr()
{
  SyntaxNode *left = parseLogicalAnd();
  while (peekToken() == T_OROR) {
    nextToken();
    SyntaxNode *right = parseLogicalAnd();
    left = newNode(T_OROR, left, right);
  }
  return left;
}

SyntaxNode *ScriptCompiler::parseLogicalAnd()
{
  SyntaxNode *left = parseBinary(0);
  while (peekToken() == T_ANDAND) {
    nextToken();
    SyntaxNode *right = parseBinary(0);
    left = newNode(T_ANDAND, left, right);
  }
  return left;
}

namespace {
bool atLevel(int t, int level)
{
  switch (level) {
  case 0: return t == '|';
  case 1: return t == '^';
  case 2: return t == '&';
  case 3: return t == T_EQ || t == T_NE;
  case 4: return t == '<' || t == '>' || t == T_LE || t == T_GE;
  case 5: return t == T_SHL || t == T_SHR || t == T_USHR;
  case 6: return t == '+' || t == '-';
  case 7: return t == '*' || t == '/' || t == '%';
  default: return false;
  }
}
} // namespace

SyntaxNode *ScriptCompiler::parseBinary(int n)
{
  SyntaxNode *left = parseUnary();
  for (int level = 7; level >= n; level--) {
    while (atLevel(peekToken(), level)) {
      int t = nextToken();
      SyntaxNode *right = parseBinary(level + 1);
      left = newNode(t, left, right);
    }
  }
  return left;
}

SyntaxNode *ScriptCompiler::parseUnary()
{
  enterNesting();
  NestingGuard guard{nesting};
  int t = peekToken();
  switch (t) {
  case T_DELETE: case T_VOID: case T_TYPEOF: case T_INC: case T_DEC: case '+': case '-': case '~': case '!': {
    nextToken();
    SyntaxNode *operand = parseUnary();
    int kind = t == '+' ? N_POS : t == '-' ? N_NEG : t;
    return newNode(kind, operand);
  }
  default:
    return parsePostfix();
  }
}

SyntaxNode *ScriptCompiler::parsePostfix()
{
  SyntaxNode *e = parseLeftHandSide();
  int t = peekToken();
  if ((t == T_INC || t == T_DEC) && !newlineBefore) {
    nextToken();
    return newNode(t == T_INC ? N_POSTINC : N_POSTDEC, e);
  }
  return e;
}

SyntaxNode *ScriptCompiler::parseArguments(SyntaxNode *callee)
{
  nextToken();
  SyntaxNode *call = newNode(N_CALL, callee);
  SyntaxNode **tail = &call->second;
  if (peekToken() != ')') {
    for (;;) {
      SyntaxNode *argument = parseAssignment();
      SyntaxNode *holder = newNode(N_ITEM, argument);
      *tail = holder;
      tail = &holder->link;
      if (peekToken() != ',')
        break;
      nextToken();
    }
  }
  expect(')');
  return call;
}

// new, its constructor (a member expression) and its argument list; the
// calls and member accesses after that apply to the new object.
SyntaxNode *ScriptCompiler::parseNew()
{
  enterNesting();
  NestingGuard guard{nesting};
  nextToken();
  SyntaxNode *e = peekToken() == T_NEW ? parseNew() : parsePrimary();
  e = parseMemberChain(e, true);
  if (peekToken() == '(')
    e = parseArguments(e);
  return newNode(T_NEW, e);
}

SyntaxNode *ScriptCompiler::parseLeftHandSide()
{
  SyntaxNode *e = peekToken() == T_NEW ? parseNew() : parsePrimary();
  return parseMemberChain(e, false);
}

// The member accesses ('.name', '[key]') after e and, unless e is the
// constructor of a new (whose argument list ends the chain), the calls among
// them. Outside a constructor a constant string or number key becomes a
// named member access.
SyntaxNode *ScriptCompiler::parseMemberChain(SyntaxNode *e, bool constructor)
{
  for (;;) {
    int t = peekToken();
    if (t == '.') {
      nextToken();
      expect(T_IDENT);
      SyntaxNode *m = newNode('.', e);
      m->name = tokenAtom;
      e = m;
    } else if (t == '[') {
      nextToken();
      SyntaxNode *key = parseExpression();
      expect(']');
      if (!constructor && key->kind == T_STRING) {
        SyntaxNode *m = newNode('.', e);
        m->name = key->name;
        e = m;
      } else if (!constructor && key->kind == T_NUMBER) {
        SyntaxNode *m = newNode('.', e);
        m->name = toAtom(context, ESValue::fromNumber(key->number));
        e = m;
      } else {
        e = newNode('[', e, key);
      }
    } else if (t == '(' && !constructor) {
      e = parseArguments(e);
    } else {
      return e;
    }
  }
}

SyntaxNode *ScriptCompiler::parsePrimary()
{
  int t = nextToken();
  switch (t) {
  case '(': {
    SyntaxNode *e = parseExpression();
    expect(')');
    return e;
  }
  case '[': {
    SyntaxNode *array = newNode(N_ARRAY);
    SyntaxNode **tail = &array->first;
    auto add = [&](SyntaxNode *element) {
      SyntaxNode *holder = newNode(N_ITEM, element);
      *tail = holder;
      tail = &holder->link;
    };
    bool haveElement = false;
    for (;;) {
      int k = peekToken();
      if (k == ']') {
        nextToken();
        break;
      }
      if (k == ',') {
        nextToken();
        if (!haveElement)
          add(newNode(N_ELISION));
        haveElement = false;
        if (peekToken() == ']')
          add(newNode(N_ELISION));
        continue;
      }
      add(parseAssignment());
      haveElement = true;
      k = peekToken();
      if (k != ',' && k != ']')
        compileError(QStringLiteral("']' or ',' expected, found ") + tokenName(k));
    }
    return array;
  }
  case '{': {
    SyntaxNode *object = newNode(N_OBJECT);
    SyntaxNode **tail = &object->first;
    for (;;) {
      int k = nextToken();
      if (k == '}')
        break;
      ESAtom *key;
      if (k == T_NUMBER)
        key = toAtom(context, ESValue::fromNumber(tokenNumber));
      else if (k == T_STRING || k == T_IDENT)
        key = tokenAtom;
      else
        compileError(QStringLiteral("number, string, or identifier expected in object initialiser"));
      expect(':');
      SyntaxNode *value = parseAssignment();
      SyntaxNode *property = newNode(':', value);
      property->name = key;
      *tail = property;
      tail = &property->link;
      int after = peekToken();
      if (after == ',') {
        nextToken();
        continue;
      }
      if (after != '}')
        expect('}');
    }
    return object;
  }
  case T_NUMBER: {
    SyntaxNode *n = newNode(T_NUMBER);
    n->number = tokenNumber;
    return n;
  }
  case T_IDENT:
  case T_STRING: {
    SyntaxNode *n = newNode(t);
    n->name = tokenAtom;
    return n;
  }
  case T_THIS: case T_TRUE: case T_FALSE: case T_NULL:
    return newNode(t);
  case T_FUNCTION: {
    SyntaxNode *f = parseFunction(false);
    if (!f->name)
      return f;
    SyntaxNode *target = newNode(T_IDENT);
    target->name = f->name;
    return newNode('=', target, f);
  }
  default:
    compileError(QStringLiteral("expected an expression, found ") + tokenName(t));
  }
}
