#include "CodeEditOmbrelParser.h"

using namespace Colour;

const QStringList &CodeEditOmbrelParser::keywords() {
  static const QStringList words = {
      "ELSE", "LIST", "PRINT", "WRITE", "GOTO", "GOSUB", "RETURN", "IF", "EACH", "FOR", "WHILE", "REPEAT",
      "CASE", "WHEN", "OTHERWISE", "ENDCASE", "DEFPROC", "DEFFN", "NEXT", "WEND", "UNTIL", "ENDPROC",
      "ENDFN", "EXIT", "END", "ENDIF", "TRY", "THROW", "STOP", "CALL", "REM", "NEW", "LET", "RUN", "MAT",
      "CORE", "INSTALL", "REPORT", "ERROR", "RECYCLE", "CONTINUE", "READ", "DATA", "RESTORE", "DUMP",
      "RANDOMIZE", "SORT", "REVERSE", "SHUFFLE", "CLS", "VDU", "VERSION", "DIM", "PAUSE", "WAIT", "SYSTEM",
      "TIMER", "USING", "INPUT", "OUTPUT", "ANALOG", "DIGITAL", "MOD", "AND", "OR", "XOR", "EQV", "IMP",
      "MAX", "MIN", "CNJ", "ARG", "RE", "IM", "NOT", "SGN", "ABS", "INV", "RND", "SQR", "EXP", "LOG", "LOG2",
      "LOG10", "FIX", "FLT", "INT", "CINT", "STR", "VAL", "INF", "NAN", "LEN", "HIGH", "TYP", "ZER", "IDN",
      "CON", "COL", "ROW", "TRN", "DET", "GEN", "SAMPLE", "SUM", "PI", "CMPLX", "QUAT", "MERGE", "CLONE",
      "LEFT", "MID", "RIGHT", "INNER", "REDUCE", "SELECT", "PICK", "IFF", "TO", "IN", "ON", "OFF", "THEN",
      "STEP", "AS", "UCASE", "LCASE", "LTRIM", "RTRIM", "TRIM", "TRUTH", "SPC", "ASC", "CHR", "UTF", "HEX",
      "SHA1$", "MORSE$", "PHONETIC$", "ROMAN$", "NUMBER$", "SPOKEN$", "URI$", "BASE64$", "SPLIT", "JOIN",
      "MATCH", "MKI", "MKF", "CVI", "CVU", "EXPAND", "SUBST$", "INSERT$", "DELETE$", "STRING$", "REPEAT$",
      "PAPER", "INK", "TAB", "INSTR", "CENTER", "TIME$", "DATE$", "JUSTIFY$", "$NUL", "$BEL", "$BS", "$TAB",
      "$NL", "$LF", "$VT", "$FF", "$CR", "$EOF", "$ESC", "$CRLF", "$CSI", "$OFF", "$ON", "$WS", "$BLACK",
      "$RED", "$GREEN", "$YELLOW", "$BLUE", "$MAGENTA", "$CYAN", "$WHITE", "$BOLD", "$REGULAR", "$BLINK",
      "$STEADY", "$NEGATIVE", "$POSITIVE", "$UP", "$DOWN", "$RIGHT", "$LEFT", "$BOOT", "$RUN", "$NET",
      "$WORK", "%NUL", "%BEL", "%BS", "%TAB", "%LF", "%VT", "%FF", "%CR", "%EOF", "%ESC", "%WIDTH", "%HEIGT",
      "CIS", "SIN", "COS", "TAN", "ASN", "ACS", "ATN", "DEG", "RAD", "SINH", "COSH", "TANH", "ASNH", "ACSH",
      "ATNH", "CEIL", "ATN2", "DOT", "CROSS", "ROT", "%E", "%PI", "%I", "%TRUE", "%FALSE", "TRUE", "FALSE",
      "NET", "MAIL", "DNS", "IP$", "SOCKET", "HELP", "WEB", "EXAMPLE", "GFX", "RED", "GREEN", "BLUE",
      "COLOR$", "RGB", "CLG", "ORIGIN", "SCALE", "ANGLE", "MOVE", "LINE", "PLOT", "FILL", "RECTANGLE",
      "CIRCLE", "FONT", "COLOR", "DRAW", "CONTRAST", "BACKLIGHT", "FORWARD", "BACK", "TURTLE", "%BLACK",
      "%RED", "%GREEN", "%BLUE", "%YELLOW", "%CYAN", "%MAGENTA", "%WHITE", "%COLOR", "CATALOG", "DIR",
      "CHDIR", "MKDIR", "RMDIR", "KILL", "LOAD", "CHAIN", "SAVE", "NAME", "MORE", "OPEN", "CLOSE", "FLUSH",
      "EOF", "EXT", "PTR", "GET$", "GET", "%OUT", "%IN", "EDIT", "DEBUG", "RENUMBER", "DELETE", "AUTO",
      "CHECK", "CRUNCH", "PIN", "I2C", "SPI", "CREDITS", "REBOOT", "BYE", "FIRMWARE", "WATCHDOG"};
  return words;
}

CodeEditOmbrelParser::CodeEditOmbrelParser() : keywords_(&keywords()) {}
CodeEditOmbrelParser::CodeEditOmbrelParser(const QStringList *keywords) : keywords_(keywords) {}

namespace {
bool isNameCharacter(unsigned short c) {
  const unsigned short b = c & 0xFF;
  return b == '_' || b == '$' || b == '%' || (b > 0 && QChar(b).isLetterOrNumber());
}
}

unsigned short *CodeEditOmbrelParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text) return w.finish();
  const unsigned short *p = text;
  w.copyWhile(p, isSpace);
  if (*p >= '0' && *p <= '9') {
    w.marker(Disassembly);
    w.copyWhile(p, [](unsigned short c) { return c >= '0' && c <= '9'; });
  }
  while (*p) {
    const unsigned short c = *p;
    if (c == '"') {
      w.style(Literal);
      w.put(*p++);
      while (*p) {
        const unsigned short d = *p;
        w.put(*p++);
        if (d == '"') break;
      }
    } else if (c == '\'') {
      w.style(Comment);
      w.copyRest(p);
    } else if (c == '.') {
      w.put(*p++);
      w.copyWhile(p, isNameCharacter);
    } else if (isDigit(c)) {
      w.style(Literal);
      w.put(*p++);
      w.copyWhile(p, isLetterOrDigit);
    } else if (isNameCharacter(c)) {
      const unsigned short *e = p;
      while (*e && isNameCharacter(*e)) ++e;
      const QString upper = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p).toUpper();
      if (upper == QLatin1String("REM")) {
        w.style(Comment);
        w.copyRest(p);
        break;
      }
      w.style(keywords_ && keywords_->contains(upper) ? Keyword : Text);
      while (p < e) w.put(*p++);
    } else if (isPunctuation(c)) {
      w.style(Operator);
      w.put(*p++);
    } else if (isSpace(c)) {
      w.copyWhile(p, isSpace);
    } else {
      w.style(Text);
      w.put(*p++);
    }
  }
  return w.finish();
}
