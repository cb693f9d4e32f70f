#include "CodeEditXMLParser.h"

using namespace Colour;

unsigned short *CodeEditXMLParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text) return w.finish();
  w.marker(state_ == 1 ? Comment : state_ == 2 ? XMLAttribute : state_ == 4 ? Literal : Text);
  const unsigned short *p = text;
  while (*p) {
    const unsigned short c = *p;
    switch (state_) {
    case 1:
      if (c == '-' && p[1] == '-' && p[2] == '>') {
        w.put(*p++);
        w.put(*p++);
        w.style(Keyword);
        w.put(*p++);
        w.marker(Text);
        state_ = 0;
      } else {
        w.put(*p++);
      }
      break;
    case 4:
      if (c == '"') {
        w.style(Disassembly);
        w.put(*p++);
        w.marker(XMLAttribute);
        state_ = 2;
      } else {
        w.put(*p++);
      }
      break;
    case 2:
      if (c == '=') {
        w.style(Disassembly);
        w.put(*p++);
        w.marker(XMLAttribute);
      } else if (c == '"') {
        w.style(Disassembly);
        w.put(*p++);
        w.marker(Literal);
        state_ = 4;
      } else if (c == '>' || (c == '/' && p[1] == '>')) {
        w.style(Keyword);
        if (c == '/') w.put(*p++);
        w.put(*p++);
        w.marker(Text);
        state_ = 0;
      } else {
        w.put(*p++);
      }
      break;
    default:
      if (c == '&') {
        w.style(XMLMarkup);
        while (*p) {
          const unsigned short d = *p;
          w.put(*p++);
          if (d == ';') break;
        }
      } else if (c == '<') {
        w.style(Keyword);
        w.put(*p++);
        if (!*p) break;
        if (*p == '/') {
          w.put(*p++);
          w.marker(XMLMarkup);
          state_ = 2;
        } else if (p[0] == '!' && p[1] == '-' && p[2] == '-') {
          w.put(*p++);
          w.marker(Comment);
          w.put(*p++);
          w.put(*p++);
          state_ = 1;
        } else {
          w.marker(XMLMarkup);
          for (;;) {
            if (!*p) {
              state_ = 2;
              break;
            }
            if (isSpace(*p)) {
              w.put(*p++);
              w.marker(XMLAttribute);
              state_ = 2;
              break;
            }
            if (*p == '>') {
              w.style(Keyword);
              w.put(*p++);
              state_ = 0;
              break;
            }
            w.put(*p++);
          }
        }
      } else {
        w.style(Text);
        w.put(*p++);
      }
      break;
    }
  }
  return w.finish();
}
