#include "CodeEditVHDLParser.h"

using namespace Colour;

CodeEditVHDLParser::CodeEditVHDLParser() {
  lists_[0] = QStringList{
      "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert", "attribute",
      "begin", "block", "body", "buffer", "bus", "case", "component", "configuration", "constant",
      "disconnect", "downto", "else", "elsif", "end", "entity", "exit", "file", "for", "function",
      "generate", "generic", "group", "guarded", "if", "impure", "in", "inertial", "inout", "is", "label",
      "library", "linkage", "literal", "loop", "map", "mod", "nand", "new", "next", "nor", "null", "of",
      "on", "open", "or", "others", "out", "package", "port", "postponed", "procedure", "process", "pure",
      "range", "record", "register", "reject", "rem", "report", "return", "rol", "ror", "select", "severity",
      "signal", "sla", "sll", "sra", "srl", "subtype", "then", "to", "transport", "type", "unaffected",
      "units", "until", "use", "variable", "wait", "when", "while", "with", "xnor", "xor"};
}

unsigned short *CodeEditVHDLParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text) return w.finish();
  const unsigned short *p = text;
  bool afterName = false;
  while (*p) {
    const unsigned short c = *p;
    if (state_ != 34 && c == '\'' && afterName) {
      w.style(Operator);
      w.put(*p++);
      afterName = false;
      continue;
    }
    if (state_ == 0 && c != '"' && c != '\'') {
      if (c == '-' && p[1] == '-') {
        w.style(Comment);
        w.copyRest(p);
      } else if (isLetter(c)) {
        const unsigned short *e = p;
        while (*e && isWordCharacter(*e)) ++e;
        const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p);
        w.style(lists_[0].contains(word) ? Keyword : Text);
        while (p < e) w.put(*p++);
        afterName = true;
      } else if (isDigit(c)) {
        w.style(Literal);
        w.put(*p++);
        w.copyWhile(p, isLetterOrDigit);
        afterName = false;
      } else if (isPunctuation(c) && c != '$' && c != '@') {
        w.style(Operator);
        w.put(*p++);
        afterName = false;
      } else {
        if (c != ' ') w.style(Text);
        w.put(*p++);
        if (c < 255 && !isSpace(c)) afterName = false;
      }
      continue;
    }
    // String or character literal, continued over the line end by a backslash.
    w.style(Literal);
    if (state_ == 0) state_ = c;
    w.put(*p++);
    for (;;) {
      if (!*p) {
        state_ = 0;
        return w.finish();
      }
      if (*p == '\\') {
        w.put(*p++);
        if (!*p) return w.finish();
        w.put(*p++);
        continue;
      }
      if (*p == state_) {
        w.put(*p++);
        state_ = 0;
        break;
      }
      w.put(*p++);
    }
  }
  return w.finish();
}
