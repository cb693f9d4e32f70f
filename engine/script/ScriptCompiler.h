#pragma once

#include "ESCode.h"
#include "ESValue.h"

#include <QHash>
#include <QString>
#include <deque>
#include <vector>

class ESContext;
class ESObject;

// Token kinds: single characters are their own code; the rest from 128 up.
enum ScriptToken
{
  T_EOF = 128,
  T_ANDASSIGN = 129, T_ORASSIGN, T_XORASSIGN, T_SHLASSIGN, T_SHRASSIGN, T_USHRASSIGN, T_ADDASSIGN,
  T_SUBASSIGN, T_MULASSIGN, T_DIVASSIGN, T_MODASSIGN,
  T_OROR = 140, T_ANDAND, T_SEQ, T_SNE, T_EQ, T_NE, T_LE, T_GE, T_SHL, T_SHR, T_USHR, T_INC, T_DEC,
  T_NUMBER = 153, T_IDENT = 159, T_STRING = 161,
  T_THIS = 162, T_TYPEOF, T_DELETE, T_VOID, T_WHILE, T_FOR, T_BREAK, T_CONTINUE, T_WITH, T_RETURN,
  T_FUNCTION = 172, T_VAR, T_IF, T_ELSE, T_IN, T_NEW, T_CASE, T_DEFAULT, T_SWITCH,
  T_TRUE = 181, T_FALSE, T_NULL,
  N_POSTINC = 186, N_POSTDEC, N_NEG, N_POS, N_CALL, N_FORIN = 192, N_ARRAY = 195, N_OBJECT, N_ELISION,
  N_LABEL = 198,
  T_CATCH = 199, T_CLASS, T_CONST, T_DEBUGGER, T_DO, T_ENUM, T_EXPORT, T_EXTENDS, T_FINALLY, T_IMPORT,
  T_SUPER, T_THROW, T_TRY,
  N_EMPTY = 230, N_CATCHSCOPE, N_TRYBLOCK, N_ITEM
};

// One node of the syntax tree.
struct SyntaxNode
{
  int breakChain = 0xFFFF;
  int continueChain = 0xFFFF;
  int kind = 0;
  double number = 0;     // number nodes: the constant's value
  ESAtom *name = nullptr;
  int functionNumber = -1;
  SyntaxNode *first = nullptr, *second = nullptr, *third = nullptr, *next = nullptr;
  SyntaxNode *link = nullptr;  // the next element of a sequence
  SyntaxNode *enclosingFunction = nullptr;
  ESCode *code = nullptr;
  int line = 0;
  int withNesting = 0;  // functions: written inside a with or catch body
  int depth = 1;        // height of the expression tree below this node
};

// One compilation: the lexer, the parser and the code generator.
class ScriptCompiler
{
public:
  explicit ScriptCompiler(ESContext *context);
  ~ScriptCompiler();

  void setSource(const QString &text);
  // The file name recorded in the codes for error reports.
  void setFileName(const QString &name) { fileName = name; }
  ESCode *compileProgram();
  ESObject *compileFunction(const QString &parameters, const QString &body);
  [[noreturn]] void compileError(const QString &message);

  // Lexer.
  int nextToken();
  int peekToken();
  void expect(int kind);
  static QString tokenName(int kind);

  // Process-wide switch: bit 2 dumps every compiled code to the trace hook.
  static int debugFlags;

private:
  // Lexer.
  int scanToken();
  int scanNumber();
  int scanString(QChar quote);
  [[noreturn]] void lexError(const QString &message);

  // Parser.
  SyntaxNode *newNode(int kind, SyntaxNode *first = nullptr, SyntaxNode *second = nullptr);
  SyntaxNode *parseStatementList(int terminator);
  SyntaxNode *parseBlock();
  SyntaxNode *parseStatement();
  SyntaxNode *parseFunction(bool nameRequired);
  SyntaxNode *parseVarList();
  SyntaxNode *parseExpression();
  SyntaxNode *parseAssignment();
  SyntaxNode *parseConditional();
  SyntaxNode *parseLogicalOr();
  SyntaxNode *parseLogicalAnd();
  SyntaxNode *parseBinary(int level);
  SyntaxNode *parseUnary();
  SyntaxNode *parsePostfix();
  SyntaxNode *parseLeftHandSide();
  SyntaxNode *parseNew();
  SyntaxNode *parseMemberChain(SyntaxNode *e, bool constructor);
  SyntaxNode *parseArguments(SyntaxNode *callee);
  SyntaxNode *parsePrimary();
  SyntaxNode *parseTry();
  SyntaxNode *parseSwitch();
  void semicolon();
  bool labelFollows() const;
  void enterNesting();

  // Declarations and names.
  void declareVariable(ESAtom *name, uint32_t flags, bool rename);
  ESAtom *hiddenName();
  struct Resolution
  {
    int kind;  // 0 global slot, 1 argument, 2 local, 3 by name
    int index;
    ESAtom *name;
  };
  Resolution resolveName(ESAtom *name);
  void markActivation(SyntaxNode *function);

  // Code generation.
  void generateFunction(SyntaxNode *function);
  void generateStatement(SyntaxNode *node, bool valueWanted);
  void generateStatementList(SyntaxNode *list, bool valueWanted);
  void generateExpression(SyntaxNode *node, bool valueWanted);
  void generateCall(SyntaxNode *node);
  void generateLoad(SyntaxNode *nameNode);
  void generateStore(SyntaxNode *target);
  void generateIncrement(SyntaxNode *node, bool valueWanted);
  void generateCompound(SyntaxNode *node, bool valueWanted);
  void generateCondition(SyntaxNode *condition, bool jumpWhenTrue, int &chain);
  void generateBreak(SyntaxNode *node, bool isContinue);
  void generateReturn(SyntaxNode *node);
  void generateTry(SyntaxNode *node, bool valueWanted);
  void unwindTo(size_t depth);
  bool hasSideEffects(const SyntaxNode *node, bool followLink = false) const;
  void generateFinally(SyntaxNode *block, size_t depth);
  void resetChains(SyntaxNode *node);
  void emitCode(int byte);
  void emitOperand(int value);
  void emitOp(int op, int operand);
  void emitOp2(int op, int operand1, int operand2);
  int emitJump(int op, int &chain);
  void emitBackJump(int op, int target);
  void patchChain(int &chain, int target);
  int here() const { return currentCode->length(); }
  int atomOperand(ESAtom *atom);

  ESContext *context;
  QString fileName;
  std::shared_ptr<ESSource> sourceRecord;

  // Lexer state.
  QString source;
  int length = 0;
  int position = 0;
  int line = 1;
  bool newlineBefore = false;
  int peeked = -1;
  bool peekedNewline = false;
  double tokenNumber = 0;
  ESAtom *tokenAtom = nullptr;
  int tokenLine = 1;
  QHash<QString, int> keywords;

  // Parser state.
  SyntaxNode *currentFunction = nullptr;
  ESCode *currentCode = nullptr;
  ESCode *programCode = nullptr;
  int functionDepth = 0;
  int nesting = 0;
  int parseWithDepth = 0;
  std::vector<SyntaxNode *> finishedFunctions;
  std::deque<SyntaxNode> nodes;

  // Generator state.
  int pass = 1;
  int withDepth = 0;
  std::vector<SyntaxNode *> statements;
  int nodeLine = 0;
  bool generatingProgram = false;
};
