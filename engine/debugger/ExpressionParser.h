#pragma once

#include "ExpressionValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class BaseType;
class Expression;
class Lexer;
class MarkerType;

// The grammar of the debug expression language and the symbol operations
// that connect a parsed tree to a symbol source.  The grammar is not
// virtual, so that every parser reads the same language; subclasses supply
// identifiers, registers, types, member access and assignment.
class ExpressionParser
{
public:
  // Deeper nesting or more operators than these raise a ParserException, so
  // that no text can exhaust the stack while parsing, evaluating or freeing.
  static const int MaxNesting = 200;
  static const int MaxNodes = 5000;
  // A type name of more tokens than this is not looked for.
  static const int MaxTypeNameTokens = 256;

  explicit ExpressionParser(Lexer *lexer);

  virtual MarkerType *lookupScoped(const QStringList &parts) = 0;
  virtual MarkerType *lookupIdentifier(const char *name) = 0;
  virtual MarkerType *lookupRegister(const char *name) = 0;
  virtual bool isTypeName(const char *text) = 0;
  virtual ExpressionValue cast(BaseType *type, const ExpressionValue &value) = 0;
  virtual ExpressionValue index(MarkerType *marker, int32_t index) = 0;
  virtual ExpressionValue member(MarkerType *marker, const char *name) = 0;
  virtual ExpressionValue scopedMember(MarkerType *marker, const QStringList &parts) = 0;
  virtual ExpressionValue addressOf(MarkerType *marker);
  virtual ExpressionValue sizeofVariable(MarkerType *marker);
  virtual ExpressionValue sizeofType(BaseType *type);
  virtual ExpressionValue addressOfLine(const QString &fileName, int line);
  virtual ExpressionValue assign(MarkerType *target, const ExpressionValue &value) = 0;
  virtual ExpressionValue valueOf(MarkerType *marker) = 0;
  virtual ExpressionValue call(MarkerType *function, const QList<ExpressionValue> &arguments);
  virtual ~ExpressionParser();

  // Parses one expression; an empty text gives null.  Text after the
  // expression is left unread (see atEnd).  The caller owns the tree.
  // Failures raise ParserException with the text and the position.
  Expression *parse(const QString &text, int *endPosition = nullptr);
  // True when the last parse read the whole text.
  bool atEnd() const;

  Lexer *lexer() const { return m_lexer; }

  // The grammar's steps.
  Expression *parseExpression(int level);
  Expression *parseUnary();
  Expression *parsePostfix(Expression *operand);
  Expression *parseIdentifier(bool leadingScope);
  Expression *tryCast();
  BaseType *parseTypeName();
  BaseType *parseStruct();
  BaseType *parseRegister();
  BaseType *parseTypeSuffixes(BaseType *type);

protected:
  ExpressionParser(const ExpressionParser &) = delete;
  ExpressionParser &operator=(const ExpressionParser &) = delete;

private:
  [[noreturn]] void fail(const char *message) const;
  void expect(int code, const char *message) const;
  void countNode();
  // The operators of levels from level to 9 that follow the first operand.
  Expression *parseOperators(Expression *first, int level);
  BaseType *parseLongTypeName();
  QString stringTokenContents() const;

  Lexer *m_lexer;
  int m_depth;
  int m_nodes;
};
