#pragma once

#include "Lexer.h"

// The lexer of the C-like debug expression language: white space, strings,
// hexadecimal, binary, fractional and decimal numbers, identifiers, register
// names ("@r0") and the C punctuation and operators with their binary
// precedences.
class CStyleLexer : public Lexer
{
public:
  // Token codes.
  enum {
    DecimalInteger = 3,
    HexadecimalInteger = 4,
    BinaryInteger = 5,
    DecimalFraction = 6,
    StringToken = 7,
    Identifier = 8,
    RegisterName = 9,
    Semicolon = 10,
    Colon = 11,
    Scope = 12,
    LeftParenthesis = 13,
    RightParenthesis = 14,
    LeftBracket = 15,
    RightBracket = 16,
    LeftBrace = 17,
    RightBrace = 18,
    Period = 19,
    Arrow = 20,
    Increment = 21,
    Decrement = 22,
    Tilde = 23,
    Not = 24,
    Star = 25,
    Slash = 26,
    Percent = 27,
    Plus = 28,
    Minus = 29,
    ShiftLeft = 30,
    ShiftRight = 31,
    UnsignedShiftRight = 32,
    Less = 33,
    LessEqual = 34,
    Greater = 35,
    GreaterEqual = 36,
    EqualEqual = 37,
    NotEqual = 38,
    Ampersand = 39,
    Caret = 40,
    Bar = 41,
    AndAnd = 42,
    OrOr = 43,
    Question = 44,
    Assign = 45,
    PlusAssign = 46,
    MinusAssign = 47,
    StarAssign = 48,
    SlashAssign = 49,
    PercentAssign = 50,
    ShiftRightAssign = 51,
    ShiftLeftAssign = 52,
    UnsignedShiftRightAssign = 53,
    AndAssign = 54,
    XorAssign = 55,
    OrAssign = 56,
    Comma = 57
  };

  CStyleLexer();
};
