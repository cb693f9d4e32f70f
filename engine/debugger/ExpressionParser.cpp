#include "ExpressionParser.h"

#include "AddressofExpression.h"
#include "AddressofLineExpression.h"
#include "ArrayType.h"
#include "AssignExpression.h"
#include "BitAndExpression.h"
#include "BitNotExpression.h"
#include "BitOrExpression.h"
#include "BitXorExpression.h"
#include "CStyleLexer.h"
#include "CallExpression.h"
#include "CastExpression.h"
#include "DivideExpression.h"
#include "DotExpression.h"
#include "Encodings.h"
#include "EqExpression.h"
#include "FloatConstantExpression.h"
#include "GeExpression.h"
#include "GtExpression.h"
#include "IdentifierExpression.h"
#include "IntegerConstantExpression.h"
#include "LeExpression.h"
#include "LeftSquareBracketExpression.h"
#include "LogicalAndExpression.h"
#include "LogicalNotExpression.h"
#include "LogicalOrExpression.h"
#include "LshiftExpression.h"
#include "LtExpression.h"
#include "BinaryExpression.h"
#include "MinusExpression.h"
#include "ModExpression.h"
#include "MultiplyExpression.h"
#include "NeExpression.h"
#include "NegateExpression.h"
#include "ParserException.h"
#include "PlusExpression.h"
#include "PointerType.h"
#include "RegisterExpression.h"
#include "RegisterType.h"
#include "RshiftExpression.h"
#include "ScopedIdentifierExpression.h"
#include "SimpleType.h"
#include "SizeofExpression.h"
#include "StringConstantExpression.h"
#include "StructType.h"
#include "UserType.h"

#include <cstdint>
#include <memory>

using Token = CStyleLexer;
using ExpressionPtr = std::unique_ptr<Expression>;
using TypePtr = std::unique_ptr<BaseType>;

namespace {

// Counts the nesting of parseUnary, which every parenthesis, unary operator
// and cast passes through.
class NestingGuard
{
public:
  NestingGuard(int &depth, int limit, bool &tooDeep) : m_depth(depth)
  {
    tooDeep = ++m_depth > limit;
  }
  ~NestingGuard() { --m_depth; }

private:
  int &m_depth;
};

Expression *makeBinary(int code, Expression *left, Expression *right)
{
  switch (code) {
  case Token::Star:
  case Token::StarAssign:
    return new MultiplyExpression(left, right);
  case Token::Slash:
  case Token::SlashAssign:
    return new DivideExpression(left, right);
  case Token::Percent:
  case Token::PercentAssign:
    return new ModExpression(left, right);
  case Token::Plus:
  case Token::PlusAssign:
    return new PlusExpression(left, right);
  case Token::Minus:
  case Token::MinusAssign:
    return new MinusExpression(left, right);
  case Token::ShiftLeft:
  case Token::ShiftLeftAssign:
    return new LshiftExpression(left, right);
  case Token::ShiftRight:
  case Token::ShiftRightAssign:
    return new RshiftExpression(left, right);
  case Token::Less:
    return new LtExpression(left, right);
  case Token::LessEqual:
    return new LeExpression(left, right);
  case Token::Greater:
    return new GtExpression(left, right);
  case Token::GreaterEqual:
    return new GeExpression(left, right);
  case Token::EqualEqual:
    return new EqExpression(left, right);
  case Token::NotEqual:
    return new NeExpression(left, right);
  case Token::Ampersand:
  case Token::AndAssign:
    return new BitAndExpression(left, right);
  case Token::Caret:
  case Token::XorAssign:
    return new BitXorExpression(left, right);
  case Token::Bar:
  case Token::OrAssign:
    return new BitOrExpression(left, right);
  case Token::AndAnd:
    return new LogicalAndExpression(left, right);
  case Token::OrOr:
    return new LogicalOrExpression(left, right);
  default:
    return nullptr;
  }
}

Expression *integerOne()
{
  return new IntegerConstantExpression(ExpressionValue::fromSigned(1, 8));
}

}  // namespace

ExpressionParser::ExpressionParser(Lexer *lexer) : m_lexer(lexer), m_depth(0), m_nodes(0) {}

ExpressionParser::~ExpressionParser() = default;

ExpressionValue ExpressionParser::addressOf(MarkerType *)
{
  throw ParserException("addressof not implemented");
}

ExpressionValue ExpressionParser::sizeofVariable(MarkerType *)
{
  throw ParserException("sizeof expression not implemented");
}

ExpressionValue ExpressionParser::sizeofType(BaseType *)
{
  throw ParserException("sizeof(typename) not implemented");
}

ExpressionValue ExpressionParser::addressOfLine(const QString &, int)
{
  throw ParserException("addressof not implemented");
}

ExpressionValue ExpressionParser::call(MarkerType *, const QList<ExpressionValue> &)
{
  throw ParserException("function calling not implemented");
}

namespace {

// The value of an integer literal as C reads it: 0x hexadecimal, 0b binary,
// a leading 0 octal, else decimal, with an optional U/L suffix.  False when
// a digit does not belong to the base, no digit follows the prefix, or the
// value needs more than 64 bits.  Every integer literal is 64 bits wide; it
// is unsigned with a U suffix, or when it is 2^63 or above, which no signed
// 64-bit number holds.
bool integerLiteralValue(const QString &token, uint64_t &value, bool &isUnsigned)
{
  int n = int(token.size());
  isUnsigned = false;
  while (n > 0 && (token.at(n - 1) == QLatin1Char('U') || token.at(n - 1) == QLatin1Char('L') ||
                   token.at(n - 1) == QLatin1Char('u') || token.at(n - 1) == QLatin1Char('l'))) {
    if (token.at(n - 1) == QLatin1Char('U') || token.at(n - 1) == QLatin1Char('u'))
      isUnsigned = true;
    --n;
  }
  int i = 0;
  unsigned base = 10;
  const QChar prefix = n >= 2 ? token.at(1).toLower() : QChar();
  if (n >= 2 && token.at(0) == QLatin1Char('0') && (prefix == QLatin1Char('x') || prefix == QLatin1Char('b'))) {
    base = prefix == QLatin1Char('x') ? 16 : 2;
    i = 2;
    if (i == n)
      return false;
  } else if (n >= 2 && token.at(0) == QLatin1Char('0')) {
    base = 8;
    i = 1;
  }
  if (i >= n)
    return n > 0;
  value = 0;
  for (; i < n; ++i) {
    int digitValue = 0;
    if (!hexDigitValue(token.at(i).unicode(), digitValue) || unsigned(digitValue) >= base)
      return false;
    const unsigned digit = unsigned(digitValue);
    if (value > (~uint64_t(0) - digit) / base)
      return false;
    value = value * base + digit;
  }
  if (value > uint64_t(INT64_MAX))
    isUnsigned = true;
  return true;
}

}  // namespace

void ExpressionParser::fail(const char *message) const
{
  throw ParserException(message, m_lexer->tokenStart());
}

void ExpressionParser::expect(int code, const char *message) const
{
  if (m_lexer->tokenCode() != code)
    fail(message);
}

void ExpressionParser::countNode()
{
  if (++m_nodes > MaxNodes)
    fail("expression too long");
}

Expression *ExpressionParser::parse(const QString &text, int *endPosition)
{
  if (text.isEmpty()) {
    if (endPosition)
      *endPosition = 0;
    return nullptr;
  }
  m_depth = 0;
  m_nodes = 0;
  try {
    m_lexer->setText(text);
    ExpressionPtr expression(parseExpression(-4));
    if (endPosition)
      *endPosition = m_lexer->position();
    return expression.release();
  } catch (ParserException &e) {
    e.setContext(text, m_lexer->tokenStart());
    throw;
  }
}

bool ExpressionParser::atEnd() const
{
  return m_lexer->tokenCode() == Lexer::EndCode;
}

// Precedence climbing: the same trees as one recursive step per level, in
// a fraction of the calls.  Every level associates to the left.
Expression *ExpressionParser::parseExpression(int level)
{
  return parseOperators(parseUnary(), level);
}

Expression *ExpressionParser::parseOperators(Expression *first, int level)
{
  ExpressionPtr left(first);
  for (;;) {
    int precedence = m_lexer->tokenPrecedence();
    if (precedence < level || precedence > 9)
      return left.release();
    int code = m_lexer->tokenCode();
    if (code == Token::UnsignedShiftRight || code == Token::UnsignedShiftRightAssign ||
        code == Token::Question || code == Token::Comma)
      fail("operator not supported");
    countNode();
    int at = m_lexer->tokenStart();
    // A compound assignment stores into a copy of its target.
    ExpressionPtr target;
    if (precedence == -3)
      target.reset(left->duplicate());
    m_lexer->advance();
    ExpressionPtr right(parseUnary());
    // Operators that bind more tightly belong to the right operand.
    int next = m_lexer->tokenPrecedence();
    if (next > precedence && next <= 9)
      right.reset(parseOperators(right.release(), precedence + 1));
    if (precedence == -2) {
      Expression *l = left.release();
      left.reset(new AssignExpression(l, right.release(), this));
    } else if (precedence == -3) {
      ExpressionPtr value(makeBinary(code, left.release(), right.release()));
      value->setPosition(at);
      left.reset(new AssignExpression(target.release(), value.release(), this));
    } else {
      Expression *node = makeBinary(code, left.get(), right.get());
      if (!node)
        fail("operator not supported");
      if (code == Token::Plus || code == Token::Minus)
        static_cast<BinaryExpression *>(node)->setParser(this);
      left.release();
      right.release();
      left.reset(node);
    }
    left->setPosition(at);
  }
}

QString ExpressionParser::stringTokenContents() const
{
  QString token = m_lexer->tokenString();
  return token.mid(1, token.size() - 2);
}

Expression *ExpressionParser::parseUnary()
{
  bool tooDeep = false;
  NestingGuard guard(m_depth, MaxNesting, tooDeep);
  if (tooDeep)
    fail("expression nested too deeply");
  countNode();

  int start = m_lexer->tokenStart();
  ExpressionPtr node;
  switch (m_lexer->tokenCode()) {
  case Token::DecimalInteger:
  case Token::HexadecimalInteger:
  case Token::BinaryInteger: {
    uint64_t value = 0;
    bool isUnsigned = false;
    if (!integerLiteralValue(m_lexer->tokenString(), value, isUnsigned))
      fail("bad integer constant");
    node.reset(new IntegerConstantExpression(isUnsigned ? ExpressionValue::fromUnsigned(value, 8)
                                                        : ExpressionValue::fromSigned(int64_t(value), 8)));
    m_lexer->advance();
    break;
  }
  case Token::DecimalFraction:
    node.reset(new FloatConstantExpression(ExpressionValue::fromDouble(8, m_lexer->tokenDouble())));
    m_lexer->advance();
    break;
  case Token::StringToken:
    node.reset(new StringConstantExpression(ExpressionValue::fromString(stringTokenContents(), 0)));
    m_lexer->advance();
    break;
  case Token::Identifier:
    if (m_lexer->tokenIs("sizeof")) {
      m_lexer->advance();
      if (m_lexer->tokenCode() != Token::LeftParenthesis) {
        ExpressionPtr operand(parseExpression(-4));
        node.reset(new SizeofExpression(operand.release(), nullptr, this));
      } else {
        m_lexer->advance();
        Lexer::State state = m_lexer->saveState();
        TypePtr type(parseTypeName());
        if (type)
          type.reset(parseTypeSuffixes(type.release()));
        ExpressionPtr operand;
        if (!type) {
          m_lexer->restoreState(state);
          operand.reset(parseExpression(-4));
        }
        expect(Token::RightParenthesis, "')' expected");
        m_lexer->advance();
        node.reset(new SizeofExpression(operand.release(), type.release(), this));
      }
    } else if (m_lexer->tokenIs("addressof")) {
      m_lexer->advance();
      expect(Token::LeftParenthesis, "'(' expected");
      m_lexer->advance();
      expect(Token::StringToken, "string expected");
      QString fileName = stringTokenContents();
      m_lexer->advance();
      expect(Token::Comma, "',' expected");
      m_lexer->advance();
      expect(Token::DecimalInteger, "int expected");
      int line = int(m_lexer->tokenInt64());
      m_lexer->advance();
      expect(Token::RightParenthesis, "')' expected");
      m_lexer->advance();
      node.reset(new AddressofLineExpression(fileName, line, this));
    } else {
      node.reset(parseIdentifier(false));
    }
    break;
  case Token::RegisterName:
    node.reset(new RegisterExpression(m_lexer->tokenString().mid(1), this));
    m_lexer->advance();
    break;
  case Token::Scope:
    m_lexer->advance();
    node.reset(parseIdentifier(true));
    break;
  case Token::LeftParenthesis:
    m_lexer->advance();
    node.reset(tryCast());
    if (!node) {
      node.reset(parseExpression(-4));
      expect(Token::RightParenthesis, "')' expected");
      m_lexer->advance();
    }
    break;
  case Token::Increment:
  case Token::Decrement: {
    bool increment = m_lexer->tokenCode() == Token::Increment;
    m_lexer->advance();
    ExpressionPtr operand(parseUnary());
    ExpressionPtr target(operand->duplicate());
    ExpressionPtr one(integerOne());
    ExpressionPtr value(increment ? static_cast<Expression *>(new PlusExpression(operand.get(), one.get()))
                                  : new MinusExpression(operand.get(), one.get()));
    operand.release();
    one.release();
    node.reset(new AssignExpression(target.release(), value.release(), this));
    break;
  }
  case Token::Tilde:
    m_lexer->advance();
    node.reset(parseUnary());
    node.reset(new BitNotExpression(node.release()));
    break;
  case Token::Not:
    m_lexer->advance();
    node.reset(parseUnary());
    node.reset(new LogicalNotExpression(node.release()));
    break;
  case Token::Star: {
    m_lexer->advance();
    ExpressionPtr operand(parseUnary());
    ExpressionPtr zero(new IntegerConstantExpression(ExpressionValue::fromUnsigned(0, 2)));
    node.reset(new LeftSquareBracketExpression(operand.get(), zero.get(), this));
    operand.release();
    zero.release();
    break;
  }
  case Token::Plus:
    m_lexer->advance();
    node.reset(parseUnary());
    break;
  case Token::Minus:
    m_lexer->advance();
    node.reset(parseUnary());
    node.reset(new NegateExpression(node.release()));
    break;
  case Token::Ampersand:
    m_lexer->advance();
    node.reset(parseUnary());
    node.reset(new AddressofExpression(node.release(), this));
    break;
  default:
    fail("expression expected");
  }
  if (node->position() < 0)
    node->setPosition(start);
  return parsePostfix(node.release());
}

Expression *ExpressionParser::parsePostfix(Expression *operand)
{
  ExpressionPtr node(operand);
  for (;;) {
    int at = m_lexer->tokenStart();
    switch (m_lexer->tokenCode()) {
    case Token::LeftBracket: {
      countNode();
      m_lexer->advance();
      ExpressionPtr index(parseExpression(-4));
      expect(Token::RightBracket, "expected ']'");
      m_lexer->advance();
      Expression *array = node.release();
      node.reset(new LeftSquareBracketExpression(array, index.release(), this));
      node->setPosition(at);
      break;
    }
    case Token::LeftParenthesis: {
      countNode();
      m_lexer->advance();
      QList<Expression *> arguments;
      try {
        while (m_lexer->tokenCode() != Token::RightParenthesis) {
          // Each argument is a whole expression short of the comma: f(a-b)
          // passes a-b.  The comma between arguments may be left out.
          arguments.append(parseExpression(-3));
          if (m_lexer->tokenCode() == Token::Comma)
            m_lexer->advance();
        }
      } catch (...) {
        qDeleteAll(arguments);
        throw;
      }
      // The call owns its arguments before the lexer reads on, which fails
      // on a token it does not know.
      Expression *callee = node.release();
      node.reset(new CallExpression(callee, arguments, this));
      node->setPosition(at);
      m_lexer->advance();
      break;
    }
    case Token::Period:
    case Token::Arrow: {
      countNode();
      m_lexer->advance();
      ExpressionPtr memberName(parseIdentifier(false));
      Expression *object = node.release();
      node.reset(new DotExpression(object, memberName.release(), this));
      node->setPosition(at);
      break;
    }
    case Token::Increment:
    case Token::Decrement: {
      countNode();
      bool increment = m_lexer->tokenCode() == Token::Increment;
      ExpressionPtr target(node->duplicate());
      m_lexer->advance();
      ExpressionPtr one(integerOne());
      ExpressionPtr value(increment ? static_cast<Expression *>(new PlusExpression(node.get(), one.get()))
                                    : new MinusExpression(node.get(), one.get()));
      node.release();
      one.release();
      node.reset(new AssignExpression(target.release(), value.release(), this));
      node->setPosition(at);
      break;
    }
    default:
      return node.release();
    }
  }
}

Expression *ExpressionParser::parseIdentifier(bool leadingScope)
{
  expect(Token::Identifier, "identifier expected");
  QStringList parts;
  parts.append(m_lexer->tokenString());
  m_lexer->advance();
  while (m_lexer->tokenCode() == Token::Scope) {
    m_lexer->advance();
    expect(Token::Identifier, "identifier expected after '::'");
    parts.append(m_lexer->tokenString());
    m_lexer->advance();
  }
  if (parts.size() == 1 && !leadingScope)
    return new IdentifierExpression(parts.front(), this);
  return new ScopedIdentifierExpression(parts, this);
}

Expression *ExpressionParser::tryCast()
{
  if (m_lexer->tokenCode() != Token::Identifier)
    return nullptr;
  Lexer::State state = m_lexer->saveState();
  TypePtr type;
  if (m_lexer->tokenIs("struct")) {
    type.reset(parseStruct());
  } else if (m_lexer->tokenIs("register")) {
    type.reset(parseRegister());
  } else {
    type.reset(parseTypeName());
    if (!type) {
      m_lexer->restoreState(state);
      return nullptr;
    }
  }
  type.reset(parseTypeSuffixes(type.release()));
  expect(Token::RightParenthesis, "')' expected");
  m_lexer->advance();
  // A cast binds as tightly as the other unary operators, as in C:
  // (float)a / 3 divides the converted a, (char)x + 1 adds to the char.
  ExpressionPtr operand(parseUnary());
  Expression *cast = new CastExpression(type.get(), operand.get(), this);
  type.release();
  operand.release();
  return cast;
}

BaseType *ExpressionParser::parseStruct()
{
  m_lexer->advance();
  if (m_lexer->tokenCode() == Token::Identifier) {
    // The tag may be of any length: it is kept in a string, not in a
    // fixed buffer.
    QString name = QStringLiteral("struct ") + m_lexer->tokenString();
    QByteArray latin = name.toLatin1();
    if (!isTypeName(latin.constData()))
      fail("struct type not found");
    m_lexer->advance();
    return new UserType(name);
  }
  if (m_lexer->tokenCode() != Token::LeftBrace)
    fail("'{' expected");
  m_lexer->advance();
  std::unique_ptr<StructType> type(new StructType);
  while (m_lexer->tokenCode() != Token::RightBrace) {
    countNode();
    TypePtr memberType(parseTypeName());
    if (!memberType)
      fail("struct parse error");
    memberType.reset(parseTypeSuffixes(memberType.release()));
    QString name;
    if (m_lexer->tokenCode() == Token::Identifier) {
      name = m_lexer->tokenString();
      m_lexer->advance();
    }
    int bitSize = 0;
    if (m_lexer->tokenCode() == Token::Colon) {
      m_lexer->advance();
      expect(Token::DecimalInteger, "integer must follow ':'");
      bitSize = int(m_lexer->tokenInt64());
      m_lexer->advance();
    }
    expect(Token::Semicolon, "';' expected");
    m_lexer->advance();
    type->addMember(name, memberType.release(), bitSize);
  }
  m_lexer->advance();
  return type.release();
}

BaseType *ExpressionParser::parseRegister()
{
  m_lexer->advance();
  expect(Token::DecimalInteger, "size expected");
  std::unique_ptr<RegisterType> type(new RegisterType(int(m_lexer->tokenInt64())));
  m_lexer->advance();
  while (m_lexer->tokenCode() != Token::Semicolon) {
    countNode();
    int code = m_lexer->tokenCode();
    if (code != Token::Identifier && code != Token::StringToken)
      fail("fieldname expected");
    QString name = m_lexer->tokenString();
    m_lexer->advance();
    expect(Token::DecimalInteger, "bitoffset expected");
    int bitOffset = int(m_lexer->tokenInt64());
    m_lexer->advance();
    expect(Token::DecimalInteger, "bitsize expected");
    int bitSize = int(m_lexer->tokenInt64());
    m_lexer->advance();
    type->addField(name, bitOffset, bitSize);
  }
  m_lexer->advance();
  return type.release();
}

BaseType *ExpressionParser::parseTypeSuffixes(BaseType *base)
{
  TypePtr type(base);
  for (;;) {
    int code = m_lexer->tokenCode();
    if (code == Token::Star || code == Token::LeftBracket)
      countNode();
    if (code == Token::Star) {
      m_lexer->advance();
      type.reset(new PointerType(type.release()));
    } else if (m_lexer->tokenCode() == Token::LeftBracket) {
      m_lexer->advance();
      ExpressionPtr count(parseExpression(-4));
      expect(Token::RightBracket, "']' expected");
      m_lexer->advance();
      type.reset(new ArrayType(type.release(), count.release()));
    } else {
      return type.release();
    }
  }
}

// A type name of several tokens ("std::vector<int>", "Foo *"): tokens are
// added one by one and the name offered to isTypeName after each.  When no
// name is accepted the tokens read are given back.
BaseType *ExpressionParser::parseLongTypeName()
{
  Lexer::State state = m_lexer->saveState();
  QString name = m_lexer->tokenString();
  bool lastWasIdentifier = true;
  m_lexer->advance();
  for (int tokens = 1;; ++tokens) {
    int code = m_lexer->tokenCode();
    // No type name is this long: the text is an expression, and offering
    // ever longer names would take time quadratic in its length.
    if (tokens > MaxTypeNameTokens)
      code = Lexer::EndCode;
    switch (code) {
    case Token::Identifier:
      if (lastWasIdentifier)
        name += QLatin1Char(' ');
      name += m_lexer->tokenString();
      break;
    case Token::Scope:
      name += QStringLiteral("::");
      break;
    case Token::Star:
      name += QLatin1Char('*');
      break;
    case Token::Ampersand:
      name += QLatin1Char('&');
      break;
    case Token::Less:
      name += QLatin1Char('<');
      break;
    case Token::Greater:
      name += name.endsWith(QLatin1Char('>')) ? QStringLiteral(" >") : QStringLiteral(">");
      break;
    case Token::ShiftRight:
      name += QStringLiteral("> >");
      break;
    case Token::Comma:
      name += QStringLiteral(", ");
      break;
    default:
      m_lexer->restoreState(state);
      return nullptr;
    }
    lastWasIdentifier = code == Token::Identifier;
    m_lexer->advance();
    QByteArray latin = name.toLatin1();
    if (isTypeName(latin.constData()))
      return new UserType(name);
  }
}

BaseType *ExpressionParser::parseTypeName()
{
  bool sawKeyword = false, sawLong = false, isUnsigned = false;
  TypePtr type;
  while (!type && m_lexer->tokenCode() == Token::Identifier) {
    if (m_lexer->tokenIs("long")) {
      sawKeyword = true;
      if (sawLong)
        type.reset(new SimpleType(SimpleType::LongLong, isUnsigned));
      sawLong = true;
      m_lexer->advance();
    } else if (m_lexer->tokenIs("int")) {
      type.reset(new SimpleType(SimpleType::Int, isUnsigned));
      m_lexer->advance();
    } else if (m_lexer->tokenIs("short")) {
      type.reset(new SimpleType(SimpleType::Short, isUnsigned));
      m_lexer->advance();
    } else if (m_lexer->tokenIs("char")) {
      type.reset(new SimpleType(SimpleType::Char, isUnsigned));
      m_lexer->advance();
    } else if (m_lexer->tokenIs("unsigned")) {
      sawKeyword = true;
      isUnsigned = true;
      m_lexer->advance();
    } else if (m_lexer->tokenIs("signed") || m_lexer->tokenIs("const") || m_lexer->tokenIs("volatile")) {
      sawKeyword = true;
      m_lexer->advance();
    } else {
      if (isTypeName(m_lexer->tokenText())) {
        type.reset(new UserType(m_lexer->tokenString()));
        m_lexer->advance();
      } else {
        type.reset(parseLongTypeName());
        if (!type)
          break;
      }
    }
  }
  if (!type && sawKeyword)
    type.reset(new SimpleType(sawLong ? SimpleType::Long : SimpleType::Int, isUnsigned));
  return type.release();
}
