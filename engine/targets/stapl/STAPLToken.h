#pragma once

// Token codes of the STAPL lexer; they are also the tags of syntax-tree nodes.
struct STAPLToken
{
  enum Code
  {
    EndOfFile = 0, Label = 1, Identifier = 2, Number = 3, BitVector = 4, IntegerArrayLiteral = 5, String = 6,
    Semicolon = 7, Assign = 8, Equal = 9, NotEqual = 10, LessEqual = 11, GreaterEqual = 12, Less = 13,
    Greater = 14, Comma = 15, LeftBracket = 16, RightBracket = 17, LeftParen = 18, RightParen = 19, Times = 20,
    Divide = 21, Plus = 22, Minus = 23, Modulo = 24, BitAnd = 25, LogicalAnd = 26, BitOr = 27, LogicalOr = 28,
    Not = 29, Complement = 30, Xor = 31, ShiftLeft = 32, ShiftRight = 33, Range = 34, Colon = 35,
    ACTION = 36, BOOLEAN, CALL, CRC, DATA, DRSCAN, DRSTOP, ENDDATA, ENDPROC, EXIT, EXPORT, FOR, GOTO, IF,
    INTEGER, IRSCAN, IRSTOP, NEXT, NOTE, POP, POSTDR, POSTIR, PREDR, PREIR, PRINT, PROCEDURE, PUSH, STATE,
    TRST, WAIT, BOOL, CAPTURE, CHR, COMPARE, CYCLES, INT, MAX, OPTIONAL, RECOMMENDED,
    Unmarked = 75,
    STEP = 76, THEN, TO, USES, USEC, VECTOR, VMAP, FREQUENCY, BEGIN, END, ELSE, WHILE, WEND, REPEAT, UNTIL,
    RESET = 91, IDLE, DRSELECT, DRCAPTURE, DRSHIFT, DREXIT1, DRPAUSE, DREXIT2, DRUPDATE, IRSELECT, IRCAPTURE,
    IRSHIFT, IREXIT1, IRPAUSE, IREXIT2, IRUPDATE = 106,
    // Tree tags of the player's own that no keyword produces.
    Index = LeftBracket,
    WaitNode = WAIT,
    Block = BEGIN
  };

  static bool isState(int code) { return code >= RESET && code <= IRUPDATE; }
  static bool isStableState(int code) { return code == RESET || code == IDLE || code == DRPAUSE || code == IRPAUSE; }
};
