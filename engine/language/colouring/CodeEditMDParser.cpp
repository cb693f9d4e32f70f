#include "CodeEditMDParser.h"

const QStringList &CodeEditMDParser::keywords() {
  static const QStringList words = {
      "module", "note", "is", "at", "size", "type", "device", "family", "manufacturer", "version", "file",
      "for", "section", "feature", "memory", "ditto", "r", "w", "w1"};
  return words;
}

CodeEditMDParser::CodeEditMDParser() : CodeEditStandardParser(false) { lists_[0] = keywords(); }
