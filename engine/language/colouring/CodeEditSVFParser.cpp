#include "CodeEditSVFParser.h"

using namespace Colour;

CodeEditSVFParser::CodeEditSVFParser() {
  commands_ = QStringList{
      "enddr", "endir", "frequency", "hdr", "hir", "pio", "piomap", "runtest", "sdr", "sir", "state", "tdr",
      "tir", "trst", "tdi", "tdo", "mask", "smask", "endstate", "maximum"};
  parameters_ = QStringList{
      "reset", "idle", "drselect", "drcapture", "drshift", "drpause", "drexit1", "drexit2", "drupdate",
      "irselect", "ircapture", "irshift", "irpause", "irexit1", "irexit2", "irupdate", "hz", "in", "out",
      "tck", "inout", "sec", "on", "off", "z", "absent"};
}

unsigned short *CodeEditSVFParser::parseLine(const unsigned short *text, unsigned short *out, int *) {
  ColourWriter w(out);
  if (!text) return w.finish();
  const unsigned short *p = text;
  while (*p) {
    const unsigned short c = *p;
    if (c == '!' || (c == '/' && p[1] == '/')) {
      w.style(Comment);
      w.copyRest(p);
    } else if (isLetterOrDigit(c)) {
      const unsigned short *e = p;
      while (*e && isWordCharacter(*e)) ++e;
      const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(p), e - p).toLower();
      w.style(commands_.contains(word) ? Keyword : parameters_.contains(word) ? Preprocessor : Literal);
      while (p < e) w.put(*p++);
    } else if (isPunctuation(c)) {
      w.style(Operator);
      w.put(*p++);
    } else {
      if (c != ' ') w.style(Text);
      w.put(*p++);
    }
  }
  return w.finish();
}
