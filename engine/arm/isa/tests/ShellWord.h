// A word for a command line the shell reads: the text in single quotes,
// each single quote in it written as '\''.  Paths with blanks, parentheses,
// commas or quotes reach the program as they are.
#ifndef MORVALEN_TEST_SHELLWORD_H
#define MORVALEN_TEST_SHELLWORD_H

#include <string>

namespace simtest {

inline std::string shellWord(const std::string &text)
{
  std::string word = "'";
  for (char c : text) {
    if (c == '\'')
      word += "'\\''";
    else
      word += c;
  }
  return word + "'";
}

} // namespace simtest

#endif
