#include "CodeEditParser.h"

void CodeEditParser::parse(const unsigned short *text, unsigned short *out, int *nestingDelta) {
  int n = 0;
  if (text)
    for (; text[n]; ++n) out[n] = text[n];
  out[n] = 0;
  if (nestingDelta) *nestingDelta = 0;
}
