#include "CodeEditXCParser.h"

const QStringList &CodeEditXCParser::keywords() {
  static const QStringList words = {
      "auto", "else", "return", "union", "break", "enum", "short", "unsigned", "case", "extern", "signed",
      "void", "char", "for", "sizeof", "volatile", "const", "if", "static", "while", "continue", "int",
      "struct", "default", "long", "switch", "do", "register", "typedef", "buffered", "inline", "out",
      "slave", "chan", "isnull", "par", "streaming", "chanend", "master", "port", "timer", "core", "null",
      "select", "transaction", "in", "on", "service", "when", "clock", "accept", "claim", "float",
      "restrict", "asm", "double", "module"};
  return words;
}

CodeEditXCParser::CodeEditXCParser() : CodeEditStandardParser(true) { lists_[0] = keywords(); }
