#include "STAPLPlayer.h"

#include "STAPLDataBlock.h"
#include "STAPLLog.h"
#include "STAPLProcedure.h"
#include "STAPLToken.h"
#include "STAPLTree.h"

#include <QFileInfo>

namespace {

const struct
{
  const char *text;
  int code;
} keywordTable[] = {
    {"ACTION", 36}, {"BOOLEAN", 37}, {"CALL", 38}, {"CRC", 39}, {"DATA", 40}, {"DRSCAN", 41}, {"DRSTOP", 42},
    {"ENDDATA", 43}, {"ENDPROC", 44}, {"EXIT", 45}, {"EXPORT", 46}, {"FOR", 47}, {"GOTO", 48}, {"IF", 49},
    {"INTEGER", 50}, {"IRSCAN", 51}, {"IRSTOP", 52}, {"NEXT", 53}, {"NOTE", 54}, {"POP", 55}, {"POSTDR", 56},
    {"POSTIR", 57}, {"PREDR", 58}, {"PREIR", 59}, {"PRINT", 60}, {"PROCEDURE", 61}, {"PUSH", 62}, {"STATE", 63},
    {"TRST", 64}, {"WAIT", 65}, {"BOOL", 66}, {"CAPTURE", 67}, {"CHR$", 68}, {"COMPARE", 69}, {"CYCLES", 70},
    {"INT", 71}, {"MAX", 72}, {"OPTIONAL", 73}, {"RECOMMENDED", 74}, {"STEP", 76}, {"THEN", 77}, {"TO", 78},
    {"USES", 79}, {"USEC", 80}, {"VECTOR", 81}, {"VMAP", 82}, {"FREQUENCY", 83}, {"BEGIN", 84}, {"END", 85},
    {"ELSE", 86}, {"WHILE", 87}, {"WEND", 88}, {"REPEAT", 89}, {"UNTIL", 90}, {"RESET", 91}, {"IDLE", 92},
    {"DRSELECT", 93}, {"DRCAPTURE", 94}, {"DRSHIFT", 95}, {"DREXIT1", 96}, {"DRPAUSE", 97}, {"DREXIT2", 98},
    {"DRUPDATE", 99}, {"IRSELECT", 100}, {"IRCAPTURE", 101}, {"IRSHIFT", 102}, {"IREXIT1", 103},
    {"IRPAUSE", 104}, {"IREXIT2", 105}, {"IRUPDATE", 106},
};

const char *const punctuators[] = {";",  "=",  "==", "!=", "<=", ">=", "<", ">",  ",", "[", "]", "(", ")", "*", "/",
                                   "+",  "-",  "%",  "&",  "&&", "|",  "||", "!", "~", "^", "<<", ">>", "..", ":"};

// Deepest nesting of expressions and statements the parser follows.
constexpr int maxDepth = 100;
// Longest bit-vector literal, in bits (arrays hold at most 16384 elements).
constexpr int maxLiteralBits = 65536;

bool isLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isSpace(char16_t c) { return c == '\t' || c == '\n' || c == '\v' || c == ' '; }
int hexValue(char16_t c)
{
  if (isDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool beginsStatement(int t)
{
  switch (t) {
  case STAPLToken::Identifier: case STAPLToken::BOOLEAN: case STAPLToken::CALL: case STAPLToken::DRSCAN:
  case STAPLToken::DRSTOP: case STAPLToken::EXIT: case STAPLToken::FOR: case STAPLToken::GOTO: case STAPLToken::IF:
  case STAPLToken::INTEGER: case STAPLToken::IRSCAN: case STAPLToken::IRSTOP: case STAPLToken::POSTDR:
  case STAPLToken::POSTIR: case STAPLToken::PREDR: case STAPLToken::PREIR: case STAPLToken::PRINT:
  case STAPLToken::STATE: case STAPLToken::WAIT: case STAPLToken::BEGIN: case STAPLToken::WHILE:
  case STAPLToken::REPEAT:
    return true;
  default:
    return false;
  }
}

// The binary operators of each expression level, loosest (11) to tightest (2).
bool atLevel(int level, int t)
{
  using T = STAPLToken;
  switch (level) {
  case 11: return t == T::LogicalOr;
  case 10: return t == T::LogicalAnd;
  case 9: return t == T::BitOr;
  case 8: return t == T::Xor;
  case 7: return t == T::BitAnd;
  case 6: return t == T::Equal || t == T::NotEqual;
  case 5: return t == T::Less || t == T::LessEqual || t == T::Greater || t == T::GreaterEqual;
  case 4: return t == T::ShiftLeft || t == T::ShiftRight;
  case 3: return t == T::Plus || t == T::Minus;
  case 2: return t == T::Times || t == T::Divide || t == T::Modulo;
  default: return false;
  }
}

} // namespace

STAPLPlayer::STAPLPlayer()
{
  for (const auto &k : keywordTable)
    keywords_.insert(QString::fromLatin1(k.text), k.code);
}

STAPLPlayer::~STAPLPlayer() = default;

int STAPLPlayer::errorCount() const { return errors_; }

void STAPLPlayer::message(const QString &text)
{
  if (log_)
    log_->addMessage(text);
}

void STAPLPlayer::reportError(const QString &message, int line)
{
  errors_++;
  if (log_)
    log_->processOutput(QStringLiteral("%1(%2): error: %3").arg(path_).arg(line < 0 ? tokenLine_ : line).arg(message),
                        true);
}

QString STAPLPlayer::tokenName(int code) const
{
  switch (code) {
  case STAPLToken::EndOfFile: return QStringLiteral("end of file");
  case STAPLToken::Identifier: return QStringLiteral("identifier");
  case STAPLToken::Number: return QStringLiteral("decimal number");
  case STAPLToken::BitVector: return QStringLiteral("bit vector");
  case STAPLToken::String: return QStringLiteral("string");
  default: break;
  }
  if (code >= STAPLToken::Semicolon && code <= STAPLToken::Colon)
    return QLatin1Char('\'') + QLatin1String(punctuators[code - STAPLToken::Semicolon]) + QLatin1Char('\'');
  for (auto it = keywords_.cbegin(); it != keywords_.cend(); ++it)
    if (it.value() == code)
      return it.key();
  return QStringLiteral("unknown");
}

void STAPLPlayer::readChar()
{
  for (;;) {
    if (position_ >= text_.size()) {
      ch_ = 0;
      return;
    }
    ch_ = text_.at(position_++).unicode();
    if (ch_ == '\r')
      continue;
    if (ch_ == '\n')
      line_++;
    return;
  }
}

void STAPLPlayer::nextToken()
{
  using T = STAPLToken;
  tokenText_.clear();
  previousLine_ = tokenLine_;
  for (;;) {
    tokenLine_ = line_;
    if (ch_ == 0 || stopped_) {
      token_ = T::EndOfFile;
      return;
    }
    if (isSpace(ch_)) {
      readChar();
      continue;
    }
    if (ch_ == '\'') {
      while (ch_ != 0 && ch_ != '\n')
        readChar();
      continue;
    }
    if (isLetter(ch_)) {
      QString word;
      while (isLetter(ch_) || isDigit(ch_) || ch_ == '_' || ch_ == '$') {
        word += QChar(ch_);
        readChar();
      }
      const auto it = keywords_.constFind(word);
      if (it != keywords_.cend()) {
        token_ = it.value();
      } else {
        token_ = T::Identifier;
        tokenText_ = word;
      }
      return;
    }
    if (isDigit(ch_)) {
      uint32_t v = 0;
      while (isDigit(ch_)) {
        v = v * 10u + uint32_t(ch_ - '0');
        readChar();
      }
      number_ = int32_t(v);
      token_ = T::Number;
      return;
    }
    if (ch_ == '"') {
      readChar();
      while (ch_ != 0 && ch_ != '"' && ch_ != '\n') {
        tokenText_ += QChar(ch_);
        readChar();
      }
      if (ch_ == '"')
        readChar();
      token_ = T::String;
      return;
    }
    if (ch_ == '$') {
      // Hexadecimal: the last digit written holds bits 0 to 3.
      std::vector<int> digits;
      readChar();
      bool tooLong = false;
      for (;;) {
        const int d = hexValue(ch_);
        if (d < 0 && !isSpace(ch_))
          break;
        if (d >= 0) {
          if (digits.size() < size_t(maxLiteralBits / 4)) {
            digits.push_back(d);
          } else if (!tooLong) {
            reportError(QStringLiteral("bit vector too long"), tokenLine_);
            tooLong = true;
          }
        }
        readChar();
      }
      bits_.clear();
      bits_.reserve(int(digits.size() * 4));
      for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        for (int b = 0; b < 4; b++)
          bits_.append((*it >> b) & 1);
      token_ = T::BitVector;
      return;
    }
    if (ch_ == '#') {
      // Binary: the first digit written is element 0.
      bits_.clear();
      readChar();
      bool tooLong = false;
      while (ch_ == '0' || ch_ == '1' || isSpace(ch_)) {
        if (!isSpace(ch_) && bits_.size() == maxLiteralBits && !tooLong) {
          reportError(QStringLiteral("bit vector too long"), tokenLine_);
          tooLong = true;
        }
        if (!isSpace(ch_) && bits_.size() < maxLiteralBits)
          bits_.append(ch_ - '0');
        readChar();
      }
      token_ = T::BitVector;
      return;
    }
    const char16_t c = ch_;
    auto pair = [&](char16_t second, int two, int one) {
      readChar();
      if (ch_ == second) {
        readChar();
        token_ = two;
      } else {
        token_ = one;
      }
    };
    switch (c) {
    case ';': readChar(); token_ = T::Semicolon; return;
    case ',': readChar(); token_ = T::Comma; return;
    case '[': readChar(); token_ = T::LeftBracket; return;
    case ']': readChar(); token_ = T::RightBracket; return;
    case '(': readChar(); token_ = T::LeftParen; return;
    case ')': readChar(); token_ = T::RightParen; return;
    case '*': readChar(); token_ = T::Times; return;
    case '/': readChar(); token_ = T::Divide; return;
    case '+': readChar(); token_ = T::Plus; return;
    case '-': readChar(); token_ = T::Minus; return;
    case '%': readChar(); token_ = T::Modulo; return;
    case '~': readChar(); token_ = T::Complement; return;
    case '^': readChar(); token_ = T::Xor; return;
    case ':': readChar(); token_ = T::Colon; return;
    case '=': pair('=', T::Equal, T::Assign); return;
    case '!': pair('=', T::NotEqual, T::Not); return;
    case '&': pair('&', T::LogicalAnd, T::BitAnd); return;
    case '|': pair('|', T::LogicalOr, T::BitOr); return;
    case '<':
      readChar();
      if (ch_ == '=') { readChar(); token_ = T::LessEqual; }
      else if (ch_ == '<') { readChar(); token_ = T::ShiftLeft; }
      else token_ = T::Less;
      return;
    case '>':
      readChar();
      if (ch_ == '=') { readChar(); token_ = T::GreaterEqual; }
      else if (ch_ == '>') { readChar(); token_ = T::ShiftRight; }
      else token_ = T::Greater;
      return;
    case '.':
      readChar();
      if (ch_ == '.') {
        readChar();
        token_ = T::Range;
        return;
      }
      reportError(QStringLiteral("bad character ignored"), tokenLine_);
      continue;
    default:
      reportError(QStringLiteral("bad character ignored"), tokenLine_);
      readChar();
      continue;
    }
  }
}

bool STAPLPlayer::accept(int code)
{
  if (token_ != code)
    return false;
  nextToken();
  return true;
}

bool STAPLPlayer::expect(int code, QString &text)
{
  text.clear();
  if (token_ != code) {
    reportError(tokenName(code) + QStringLiteral(" expected"));
    return false;
  }
  text = tokenText_;
  nextToken();
  return true;
}

void STAPLPlayer::skipToSemicolon()
{
  while (token_ != STAPLToken::Semicolon && token_ != STAPLToken::EndOfFile)
    nextToken();
  accept(STAPLToken::Semicolon);
}

bool STAPLPlayer::expect(int code)
{
  if (accept(code))
    return true;
  // A missing ';' belongs to the line it should have ended.
  reportError(tokenName(code) + QStringLiteral(" expected"), code == STAPLToken::Semicolon ? previousLine_ : -1);
  if (code == STAPLToken::Semicolon)
    skipToSemicolon();
  return false;
}

bool STAPLPlayer::enter()
{
  if (++depth_ > maxDepth) {
    // Too deep to follow: report once and read no further.
    if (!stopped_)
      reportError(QStringLiteral("nesting too deep"));
    stopped_ = true;
    token_ = STAPLToken::EndOfFile;
    depth_--;
    return false;
  }
  return true;
}

STAPLTree *STAPLPlayer::node(int tag)
{
  nodes_.push_back(std::make_unique<STAPLTree>(tag, tokenLine_));
  return nodes_.back().get();
}

STAPLTree *STAPLPlayer::parseExpression(int level)
{
  if (level <= 1) {
    if (token_ == STAPLToken::Not || token_ == STAPLToken::Complement) {
      STAPLTree *n = node(token_);
      nextToken();
      n->children << parsePrimary();
      return n;
    }
    return parsePrimary();
  }
  STAPLTree *left = parseExpression(level - 1);
  while (atLevel(level, token_)) {
    STAPLTree *n = node(token_);
    nextToken();
    n->children << left << parseExpression(level - 1);
    left = n;
  }
  return left;
}

STAPLTree *STAPLPlayer::parsePrimary()
{
  using T = STAPLToken;
  switch (token_) {
  case T::Number: {
    STAPLTree *n = node(T::Number);
    n->value = number_;
    nextToken();
    return n;
  }
  case T::BitVector: {
    STAPLTree *n = node(T::BitVector);
    n->valueKind = STAPLValue::BooleanArray;
    n->data = bits_;
    nextToken();
    return n;
  }
  case T::Identifier: {
    STAPLTree *n = node(T::Identifier);
    n->text = tokenText_;
    nextToken();
    if (token_ == T::LeftBracket)
      return parseIndex(n);
    return n;
  }
  case T::LeftParen: {
    if (!enter())
      return nullptr;
    nextToken();
    STAPLTree *n = parseExpression();
    expect(T::RightParen);
    leave();
    return n;
  }
  default:
    reportError(QStringLiteral("bad expression"));
    return nullptr;
  }
}

STAPLTree *STAPLPlayer::parseIndex(STAPLTree *identifier)
{
  using T = STAPLToken;
  STAPLTree *index = node(T::Index);
  accept(T::LeftBracket);
  index->children << identifier;
  if (accept(T::RightBracket)) {
    index->children << node(T::Range);
    return index;
  }
  if (!enter())
    return index;
  STAPLTree *from = parseExpression();
  if (accept(T::Range)) {
    STAPLTree *range = node(T::Range);
    range->children << from << parseExpression();
    index->children << range;
  } else {
    index->children << from;
  }
  leave();
  expect(T::RightBracket);
  return index;
}

STAPLTree *STAPLPlayer::parseVariable()
{
  STAPLTree *v = parseExpression();
  if (!v || (v->tag != STAPLToken::Identifier && v->tag != STAPLToken::Index))
    reportError(QStringLiteral("variable expected"));
  return v;
}

STAPLTree *STAPLPlayer::parseStateNode(const QString &invalidMessage)
{
  // A stable state, else the message; a token that is no state at all is
  // read unless it is ';'.
  STAPLTree *n = node(STAPLToken::IDLE);
  if (STAPLToken::isState(token_)) {
    if (STAPLToken::isStableState(token_)) {
      n->tag = token_;
      nextToken();
    } else {
      reportError(invalidMessage);
    }
  } else {
    reportError(QStringLiteral("expected JTAG state machine state"));
    if (token_ != STAPLToken::Semicolon)
      nextToken();
  }
  return n;
}

STAPLTree *STAPLPlayer::parseStopState(int keyword)
{
  STAPLTree *n = node(keyword);
  n->children << parseStateNode(QStringLiteral("invalid stop state"));
  expect(STAPLToken::Semicolon);
  return n;
}

STAPLTree *STAPLPlayer::parseScan(int keyword)
{
  using T = STAPLToken;
  STAPLTree *n = node(keyword);
  STAPLTree *length = parseExpression();
  expect(T::Comma);
  STAPLTree *data = parseExpression();
  STAPLTree *capture = nullptr, *compare = nullptr;
  auto parseCompare = [&]() {
    compare = node(T::COMPARE);
    STAPLTree *bits = parseExpression();
    expect(T::Comma);
    STAPLTree *mask = parseExpression();
    expect(T::Comma);
    compare->children << bits << mask << parseVariable();
  };
  if (accept(T::Comma)) {
    if (accept(T::CAPTURE)) {
      capture = node(T::CAPTURE);
      capture->children << parseVariable();
      if (accept(T::Comma)) {
        if (accept(T::COMPARE))
          parseCompare();
        else
          reportError(QStringLiteral("expected 'CAPTURE' or 'COMPARE'"));
      }
    } else if (accept(T::COMPARE)) {
      parseCompare();
    } else {
      reportError(QStringLiteral("expected 'CAPTURE' or 'COMPARE'"));
    }
  }
  expect(T::Semicolon);
  n->children << length << data << capture << compare;
  return n;
}

STAPLTree *STAPLPlayer::parseWait()
{
  // WAIT [wait-state,] count (USEC | CYCLES [, time USEC]) [[,] end-state];
  // children: wait-state, cycles, microseconds, end-state (each or null).
  using T = STAPLToken;
  STAPLTree *n = node(T::WAIT);
  STAPLTree *waitState = nullptr, *cycles = nullptr, *usec = nullptr, *endState = nullptr;
  if (T::isState(token_)) {
    const bool stable = T::isStableState(token_);
    waitState = parseStateNode(QStringLiteral("invalid wait-state for WAIT"));
    if (!stable)
      nextToken();
    if (token_ != T::Semicolon)
      expect(T::Comma);
  }
  auto parseEnd = [&]() {
    const bool invalid = T::isState(token_) && !T::isStableState(token_);
    endState = parseStateNode(QStringLiteral("invalid end-state for WAIT"));
    if (invalid)
      nextToken();
  };
  if (token_ != T::Semicolon) {
    STAPLTree *count = parseExpression();
    if (accept(T::USEC)) {
      usec = count;
    } else if (accept(T::CYCLES)) {
      cycles = count;
      if (accept(T::Comma)) {
        if (T::isState(token_)) {
          parseEnd();
        } else {
          usec = parseExpression();
          expect(T::USEC);
        }
      }
    } else {
      reportError(QStringLiteral("'CYCLES' or 'USEC' expected"));
    }
    if (!endState) {
      if (accept(T::Comma) || T::isState(token_))
        parseEnd();
    }
  }
  expect(T::Semicolon);
  n->children << waitState << cycles << usec << endState;
  return n;
}

STAPLTree *STAPLPlayer::parseStatement()
{
  using T = STAPLToken;
  if (!enter())
    return nullptr;
  STAPLTree *result = nullptr;
  const int keyword = token_;
  const QString name = tokenText_;
  const int line = tokenLine_;
  nextToken();
  switch (keyword) {
  case T::Identifier: {
    if (accept(T::Colon)) {
      result = node(T::Label);
      result->text = name;
      break;
    }
    STAPLTree *target = node(T::Identifier);
    target->text = name;
    target->line = line;
    if (token_ == T::LeftBracket)
      target = parseIndex(target);
    result = node(T::Assign);
    expect(T::Assign);
    result->children << target << parseExpression();
    expect(T::Semicolon);
    break;
  }
  case T::BOOLEAN:
  case T::INTEGER:
    result = parseDeclaration(keyword);
    break;
  case T::CALL:
    result = node(T::CALL);
    expect(T::Identifier, result->text);
    expect(T::Semicolon);
    break;
  case T::DRSCAN:
  case T::IRSCAN:
    result = parseScan(keyword);
    break;
  case T::DRSTOP:
  case T::IRSTOP:
    result = parseStopState(keyword);
    break;
  case T::EXIT:
    result = node(T::EXIT);
    result->children << parseExpression();
    expect(T::Semicolon);
    break;
  case T::FOR: {
    result = node(T::FOR);
    STAPLTree *var = node(T::Identifier);
    expect(T::Identifier, var->text);
    expect(T::Assign);
    STAPLTree *from = parseExpression();
    expect(T::TO);
    STAPLTree *to = parseExpression();
    STAPLTree *stepBy = nullptr;
    if (accept(T::STEP)) {
      stepBy = parseExpression();
    } else {
      stepBy = node(T::Number);
      stepBy->value = 1;
    }
    expect(T::Semicolon);
    STAPLTree *body = parseStatementList();
    QString ignored;
    expect(T::NEXT);
    expect(T::Identifier, ignored);
    expect(T::Semicolon);
    result->children << var << from << to << stepBy << body;
    break;
  }
  case T::GOTO:
    result = node(T::GOTO);
    expect(T::Identifier, result->text);
    expect(T::Semicolon);
    break;
  case T::IF: {
    result = node(T::IF);
    STAPLTree *condition = parseExpression();
    expect(T::THEN);
    STAPLTree *then = parseStatement();
    STAPLTree *otherwise = nullptr;
    if (accept(T::ELSE))
      otherwise = parseStatement();
    result->children << condition << then << otherwise;
    break;
  }
  case T::PREDR:
  case T::PREIR:
  case T::POSTDR:
  case T::POSTIR: {
    result = node(keyword);
    STAPLTree *length = parseExpression();
    STAPLTree *data = nullptr;
    if (accept(T::Comma))
      data = parseExpression();
    expect(T::Semicolon);
    result->children << length << data;
    break;
  }
  case T::PRINT:
    result = node(T::PRINT);
    if (token_ != T::Semicolon) {
      do {
        if (token_ == T::String) {
          STAPLTree *s = node(T::String);
          s->text = tokenText_;
          nextToken();
          result->children << s;
        } else {
          result->children << parseExpression();
        }
      } while (accept(T::Comma));
    }
    expect(T::Semicolon);
    break;
  case T::STATE: {
    result = node(T::STATE);
    STAPLTree *last = nullptr;
    while (T::isState(token_)) {
      STAPLTree *s = node(token_);
      s->children << last;
      last = s;
      nextToken();
    }
    if (!last)
      reportError(QStringLiteral("bad state requested"));
    result->children << last;
    expect(T::Semicolon);
    break;
  }
  case T::BEGIN:
    result = parseStatementList();
    expect(T::END);
    expect(T::Semicolon);
    break;
  case T::WHILE: {
    result = node(T::WHILE);
    STAPLTree *condition = parseExpression();
    expect(T::Semicolon);
    STAPLTree *body = parseStatementList();
    expect(T::WEND);
    expect(T::Semicolon);
    result->children << condition << body;
    break;
  }
  case T::REPEAT: {
    result = node(T::REPEAT);
    expect(T::Semicolon);
    STAPLTree *body = parseStatementList();
    expect(T::UNTIL);
    STAPLTree *condition = parseExpression();
    expect(T::Semicolon);
    result->children << body << condition;
    break;
  }
  case T::WAIT:
    result = parseWait();
    break;
  case T::POP:
    break;
  case T::PUSH:
    nextToken();
    break;
  default:
    reportError(QStringLiteral("bad statement"), line);
    skipToSemicolon();
    break;
  }
  if (result)
    result->line = line;
  leave();
  return result;
}

STAPLTree *STAPLPlayer::parseStatementList()
{
  STAPLTree *block = nullptr;
  while (beginsStatement(token_)) {
    if (!block)
      block = node(STAPLToken::Block);
    block->children << parseStatement();
  }
  return block;
}

STAPLTree *STAPLPlayer::parseDeclaration(int keyword)
{
  using T = STAPLToken;
  STAPLTree *block = node(T::Block);
  STAPLTree *declaration = node(keyword);
  expect(T::Identifier, declaration->text);
  STAPLTree *size = nullptr;
  if (accept(T::LeftBracket)) {
    size = parseExpression();
    expect(T::RightBracket);
  }
  declaration->children << size;
  STAPLTree *target = node(T::Identifier);
  target->text = declaration->text;
  STAPLTree *initial = nullptr;
  if (accept(T::Assign))
    initial = parseExpression();
  if (size) {
    STAPLTree *whole = node(T::Index);
    whole->children << target << node(T::Range);
    target = whole;
    if (!initial) {
      initial = node(keyword == T::BOOLEAN ? T::BitVector : T::IntegerArrayLiteral);
      initial->valueKind = keyword == T::BOOLEAN ? STAPLValue::BooleanArray : STAPLValue::IntegerArray;
    }
  } else if (!initial) {
    initial = node(T::Number);
  }
  STAPLTree *assignment = node(T::Assign);
  assignment->children << target << initial;
  block->children << declaration << assignment;
  expect(T::Semicolon);
  return block;
}

STAPLTree *STAPLPlayer::parseProcedure()
{
  using T = STAPLToken;
  nodes_.push_back(std::make_unique<STAPLProcedure>(tokenLine_));
  STAPLTree *procedure = nodes_.back().get();
  expect(T::Identifier, procedure->text);
  message(QStringLiteral("Parsing procedure \u2018%1\u2019").arg(procedure->text));
  STAPLTree *uses = nullptr;
  if (accept(T::USES)) {
    do {
      STAPLTree *entry = node(T::USES);
      if (!expect(T::Identifier, entry->text))
        break;
      entry->children << uses;
      uses = entry;
    } while (accept(T::Comma));
  }
  expect(T::Semicolon);
  STAPLTree *body = parseStatementList();
  expect(T::ENDPROC);
  expect(T::Semicolon);
  procedure->children << uses << body;
  return procedure;
}

STAPLTree *STAPLPlayer::parseDataBlock()
{
  using T = STAPLToken;
  nodes_.push_back(std::make_unique<STAPLDataBlock>(tokenLine_));
  STAPLTree *block = nodes_.back().get();
  expect(T::Identifier, block->text);
  message(QStringLiteral("Parsing data block \u2018%1\u2019").arg(block->text));
  expect(T::Semicolon);
  while (token_ == T::BOOLEAN || token_ == T::INTEGER) {
    const int keyword = token_;
    nextToken();
    STAPLTree *declaration = parseDeclaration(keyword);
    block->children << declaration->children;
  }
  expect(T::ENDDATA);
  expect(T::Semicolon);
  return block;
}

STAPLTree *STAPLPlayer::parseAction()
{
  using T = STAPLToken;
  STAPLTree *action = node(T::ACTION);
  expect(T::Identifier, action->text);
  if (token_ == T::String)
    nextToken();
  expect(T::Assign);
  for (;;) {
    STAPLTree *entry = node(T::Unmarked);
    if (!expect(T::Identifier, entry->text))
      break;
    if (accept(T::OPTIONAL)) {
      entry->tag = T::OPTIONAL;
      entry->value = T::OPTIONAL;
    } else if (accept(T::RECOMMENDED)) {
      entry->tag = T::OPTIONAL;
      entry->value = T::RECOMMENDED;
    }
    action->children << entry;
    if (accept(T::Semicolon))
      break;
    if (accept(T::Comma))
      continue;
    reportError(QStringLiteral("',' expected"));
    reportError(QStringLiteral("identifier or ';' expected"));
    break;
  }
  return action;
}

STAPLTree *STAPLPlayer::parseScript(const QString &path, const QString &text)
{
  using T = STAPLToken;
  path_ = path;
  text_ = text;
  position_ = 0;
  line_ = 1;
  tokenLine_ = previousLine_ = 1;
  depth_ = 0;
  stopped_ = false;
  root_ = nullptr;
  readChar();
  nextToken();
  while (accept(T::NOTE)) {
    expect(T::String);
    expect(T::String);
    expect(T::Semicolon);
  }
  while (token_ != T::EndOfFile && token_ != T::CRC) {
    STAPLTree *item = nullptr;
    const int line = tokenLine_;
    if (accept(T::ACTION))
      item = parseAction();
    else if (accept(T::DATA))
      item = parseDataBlock();
    else if (accept(T::PROCEDURE))
      item = parseProcedure();
    else {
      reportError(QStringLiteral("unexpected token"));
      nextToken();
    }
    if (item) {
      item->line = line;
      if (!root_)
        root_ = node(T::Block);
      root_->children << item;
    }
    if (errorCount() > 99) {
      reportError(QStringLiteral("too many errors"));
      break;
    }
  }
  return root_;
}
