/* A tokenizer's state machine with many branches over generated input:
   identifiers, numbers, strings with escapes, comments and operators. */
#include "table_common.h"

static char input[6000];

enum State { Start, Ident, Number, Hex, String, Escape, Slash, LineComment, BlockComment, BlockStar, Op };

int main(void)
{
  static const char pieces[][12] = {"abc ", "x1_y ", "42 ", "0x1F ", "\"s\\n\" ", "// c\n", "/* b */", "+= ",
                                    "== ", "( ", ") ", "{\n", "}\n", "9876 ", "'q' ", "a<<=2; "};
  uint32_t length = 0, seed = 99;
  while (length < sizeof input - 16) {
    seed = seed * 1103515245u + 12345u;
    const char *p = pieces[(seed >> 16) & 15];
    while (*p)
      input[length++] = *p++;
  }
  input[length] = 0;
  uint32_t sum = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    enum State s = Start;
    uint32_t tokens = 0, idents = 0, numbers = 0, strings = 0, comments = 0, value = 0;
    for (uint32_t i = 0; i <= length; ++i) {
      const char ch = input[i];
      switch (s) {
      case Start:
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_')
          s = Ident;
        else if (ch == '0' && input[i + 1] == 'x') {
          s = Hex;
          ++i;
          value = 0;
        } else if (ch >= '0' && ch <= '9') {
          s = Number;
          value = (uint32_t)(ch - '0');
        } else if (ch == '"')
          s = String;
        else if (ch == '/')
          s = Slash;
        else if (ch == '+' || ch == '=' || ch == '<' || ch == '(' || ch == ')' || ch == '{' || ch == '}' || ch == ';')
          s = Op;
        break;
      case Ident:
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) {
          ++idents;
          ++tokens;
          s = Start;
          --i;
        }
        break;
      case Number:
        if (ch >= '0' && ch <= '9')
          value = value * 10 + (uint32_t)(ch - '0');
        else {
          numbers += value & 0xFF;
          ++tokens;
          s = Start;
          --i;
        }
        break;
      case Hex:
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'))
          value = value * 16 + (uint32_t)(ch <= '9' ? ch - '0' : ch - 'A' + 10);
        else {
          numbers += value;
          ++tokens;
          s = Start;
          --i;
        }
        break;
      case String:
        if (ch == '\\')
          s = Escape;
        else if (ch == '"') {
          ++strings;
          ++tokens;
          s = Start;
        }
        break;
      case Escape: s = String; break;
      case Slash:
        s = ch == '/' ? LineComment : ch == '*' ? BlockComment : Start;
        break;
      case LineComment:
        if (ch == '\n') {
          ++comments;
          s = Start;
        }
        break;
      case BlockComment:
        if (ch == '*')
          s = BlockStar;
        break;
      case BlockStar:
        if (ch == '/') {
          ++comments;
          s = Start;
        } else if (ch != '*')
          s = BlockComment;
        break;
      case Op:
        ++tokens;
        s = Start;
        if (ch != '=')
          --i;
        break;
      }
    }
    sum = mix(mix(mix(sum, tokens), idents ^ (numbers << 8)), strings + (comments << 16) + (uint32_t)round);
  }
  finish(sum);
}
