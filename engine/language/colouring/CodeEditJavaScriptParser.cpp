#include "CodeEditJavaScriptParser.h"

const QStringList &CodeEditJavaScriptParser::keywords() {
  static const QStringList words = {
      "break", "case", "catch", "continue", "default", "delete", "do", "else", "finally", "for", "function",
      "if", "in", "instanceof", "new", "return", "switch", "this", "throw", "try", "typeof", "var", "void",
      "while", "with", "abstract", "boolean", "byte", "char", "class", "const", "debugger", "double", "enum",
      "export", "extends", "final", "float", "goto", "implements", "import", "int", "interface", "long",
      "native", "package", "private", "protected", "public", "short", "static", "super", "synchronized",
      "throws", "transient", "volatile"};
  return words;
}

CodeEditJavaScriptParser::CodeEditJavaScriptParser() : CodeEditStandardParser(true) { lists_[0] = keywords(); }
