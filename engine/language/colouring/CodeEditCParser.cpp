#include "CodeEditCParser.h"

const QStringList &CodeEditCParser::keywords() {
  // Built once per process; every parser copies the shared list.
  static const QStringList words = {
      "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Imaginary", "_Noreturn", "_Static_assert",
      "_Thread_local", "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool",
      "break", "case", "catch", "char", "char16_t", "char32_t", "class", "compl", "const", "constexpr",
      "const_cast", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else",
      "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
      "int", "long", "mutable", "namespace", "new", "noexcept", "noreturn", "not", "not_eq", "nullptr",
      "operator", "or", "or_eq", "overload", "private", "protected", "public", "register",
      "reinterpret_cast", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
      "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
      "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while",
      "xor", "xor_eq", "size_t", "ptrdiff_t", "wchar_t", "sfrb", "sfrw", "__code", "__monitor",
      "__interrupt", "__toplevel", "__packed", "__attribute__", "__asm__", "__inline__", "__label__"};
  return words;
}

CodeEditCParser::CodeEditCParser() : CodeEditStandardParser(true) { lists_[0] = keywords(); }
