// The dictionary of a new interpreter: the FORTH word list and every
// built-in word in registration order.
#include "ForthWordSupport.h"
#include "WordList.h"

#include <cstring>

namespace {
// Row order matters here: registerWords treats the first row as the word that stands for the whole
// word list, and it fills the search order when it reaches the row named [UNDEFINED]. Except for
// TRUE and FALSE, a row also needs an entry with exactly the same spelling in one of the four
// factory tables, or registration stops with an exception.
const ForthWordInfo builtinWords[] = {
  {"FORTH", false, false},
  {"DEFINITIONS", false, false},
  {"FIND", false, false},
  {"FORTH-WORDLIST", false, false},
  {"GET-CURRENT", false, false},
  {"GET-ORDER", false, false},
  {"SEARCH-WORDLIST", false, false},
  {"SET-CURRENT", false, false},
  {"SET-ORDER", false, false},
  {"WORDLIST", false, false},
  {"WORDS", false, false},
  {"ALSO", false, false},
  {"ORDER", false, false},
  {"ONLY", false, false},
  {"PREVIOUS", false, false},
  {"VOCABULARY", false, false},
  {".S", false, false},
  {"AHEAD", true, false},
  {"[DEFINED]", true, false},
  {"[UNDEFINED]", true, false},
  {"!", false, false},
  {"'", false, false},
  {"(", true, false},
  {"*", false, false},
  {"*/", false, false},
  {"*/MOD", false, false},
  {"+", false, false},
  {"+!", false, false},
  {"+LOOP", true, false},
  {",", false, false},
  {"-", false, false},
  {"-ROT", false, false},
  {".", false, false},
  {".\"", true, true},
  {"/", false, false},
  {"/MOD", false, false},
  {"0<", false, false},
  {"0=", false, false},
  {"1+", false, false},
  {"1-", false, false},
  {"2!", false, false},
  {"2*", false, false},
  {"2/", false, false},
  {"2@", false, false},
  {"2DROP", false, false},
  {"2DUP", false, false},
  {"2OVER", false, false},
  {"2SWAP", false, false},
  {":", false, false},
  {";", true, false},
  {"<", false, false},
  {"=", false, false},
  {">", false, false},
  {">=", false, false},
  {">BODY", false, false},
  {">NUMBER", false, false},
  {">R", false, false},
  {"?DUP", false, false},
  {"@", false, false},
  {"ABORT", false, false},
  {"ABS", false, false},
  {"ALLOT", false, false},
  {"AND", false, false},
  {"BEGIN", true, false},
  {"CHAR", false, false},
  {"CHAR+", false, false},
  {"CHARS", false, false},
  {"CONSTANT", false, false},
  {"COUNT", false, false},
  {"CR", false, false},
  {"CREATE", false, false},
  {"DEPTH", false, false},
  {"DO", true, false},
  {"DOES>", true, true},
  {"DROP", false, false},
  {"DUP", false, false},
  {"ELSE", true, false},
  {"EMIT", false, false},
  {"EXECUTE", false, false},
  {"EXIT", true, false},
  {"HERE", false, false},
  {"I", true, false},
  {"IF", true, false},
  {"IMMEDIATE", false, false},
  {"INVERT", false, false},
  {"J", true, false},
  {"LEAVE", true, false},
  {"LITERAL", true, false},
  {"LOOP", true, false},
  {"LSHIFT", false, false},
  {"MAX", false, false},
  {"MIN", false, false},
  {"MOD", false, false},
  {"MOVE", false, false},
  {"NEGATE", false, false},
  {"OR", false, false},
  {"OVER", false, false},
  {"POSTPONE", true, false},
  {"R>", false, false},
  {"R@", false, false},
  {"RECURSE", true, false},
  {"REPEAT", true, false},
  {"ROT", false, false},
  {"RSHIFT", false, false},
  {"S\"", true, false},
  {"SPACE", false, false},
  {"SPACES", false, false},
  {"STATE", false, false},
  {"SWAP", false, false},
  {"THEN", true, false},
  {"U<", false, false},
  {"UNTIL", true, false},
  {"VARIABLE", false, false},
  {"WHILE", true, false},
  {"WORD", false, false},
  {"XOR", false, false},
  {"[", true, true},
  {"[']", true, true},
  {"[CHAR]", true, true},
  {"]", true, false},
  {".(", true, false},
  {".R", false, false},
  {"0<>", false, false},
  {"0>", false, false},
  {"0>=", false, false},
  {"2>R", false, false},
  {"2R>", false, false},
  {"2R@", false, false},
  {":NONAME", false, false},
  {"<>", false, false},
  {"?DO", true, false},
  {"AGAIN", true, false},
  {"CASE", true, false},
  {"COMPILE,", false, false},
  {"CONVERT", false, false},
  {"ENDCASE", true, false},
  {"ENDOF", true, false},
  {"FALSE", false, false},
  {"NIP", false, false},
  {"OF", true, false},
  {"PARSE", false, false},
  {"PICK", false, false},
  {"QUERY", false, false},
  {"REFILL", false, false},
  {"RESTORE-INPUT", false, false},
  {"ROLL", false, false},
  {"SAVE-INPUT", false, false},
  {"SOURCE-ID", false, false},
  {"TO", true, false},
  {"TRUE", false, false},
  {"TUCK", false, false},
  {"U>", false, false},
  {"UNUSED", false, false},
  {"VALUE", false, false},
  {"WITHIN", false, false},
  {"[COMPILE]", true, false},
  {"\\", true, false},
  {"[IF]", true, false},
  {"[ELSE]", true, false},
  {"[THEN]", true, false},
  {"FLOOR", false, false},
  {"FSIN", false, false},
  {"FCOS", false, false},
  {"FTAN", false, false},
  {"(LOCAL)", false, false},
  {"(TEMP)", false, false},
  {"LOCALS|", true, false},
  {"TEMPS|", true, false},
  {"BIN", false, false},
  {"CLOSE-FILE", false, false},
  {"CREATE-FILE", false, false},
  {"DELETE-FILE", false, false},
  {"FILE-POSITION", false, false},
  {"INCLUDE-FILE", false, false},
  {"INCLUDED", false, false},
  {"OPEN-FILE", false, false},
  {"R/O", false, false},
  {"R/W", false, false},
  {"READ-FILE", false, false},
  {"READ-LINE", false, false},
  {"REPOSITION-FILE", false, false},
  {"RESIZE-FILE", false, false},
  {"W/O", false, false},
  {"WRITE-FILE", false, false},
  {"WRITE-LINE", false, false},
  {"INCLUDE", false, false},
  {"THROW", false, false},
  {"CATCH", false, false},
  {"HTML-ESCAPE", false, false},
  {",,", false, false},
  {"STRING-ARG", false, false},
};

// Returns the factory itself without calling it, so the caller can both build an element and keep
// the function. The comparison is case-sensitive, and the first match wins: a name present in two
// tables is taken from the one listed earlier.
pcode *(*builtinFactory(const char *name))()
{
  // Each table must end with an entry whose name is null, since that is the only thing that stops
  // the inner loop.
  for (const ForthWordFactory *table : {forthCoreFactories, forthControlFactories, forthDictionaryFactories, forthTextFactories})
    for (const ForthWordFactory *w = table; w->name; w++)
      if (std::strcmp(w->name, name) == 0)
        return w->make;
  return nullptr;
}
} // namespace

// Gives code outside this file access to the table. The array has static storage, so the pointer
// stays valid for the whole run; count is written unconditionally and must not be null. The count
// comes from the array size, so added rows are included without further change.
const ForthWordInfo *forthBuiltinWords(int *count)
{
  *count = int(sizeof builtinWords / sizeof builtinWords[0]);
  return builtinWords;
}

// Builds the word list first, then walks the table once, turning each row into a constant or a
// header around a factory-made element. An exception part way leaves the words defined so far in
// place.
void ForthInterpreter::registerWords()
{
  // Every ForthObject registers with the arena active at its construction, so the scope must open
  // before the first one is made. Otherwise it would go to an outer arena or to none, and this
  // interpreter would not free it. The previous arena comes back on return and on an exception
  // alike.
  ForthArena::Scope scope(&arena);
  forthWordList = new WordList(*this, nullptr);
  compilationWordList = forthWordList;
  int count = 0;
  const ForthWordInfo *words = forthBuiltinWords(&count);
  for (int i = 0; i < count; i++) {
    const ForthWordInfo &w = words[i];
    QString name = QString::fromLatin1(w.name);
    // These two are constants and need no factory, so they leave the loop before the lookup. TRUE
    // is stored as -1, which has all bits set, and FALSE as 0; bitwise operations on such flags
    // therefore give logical results, for example inverting 0 yields -1.
    if (name == QLatin1String("FALSE") || name == QLatin1String("TRUE")) {
      definePrivateConstant(name, ForthCell::fromInteger(name == QLatin1String("TRUE") ? -1 : 0));
      continue;
    }
    pcode *(*make)() = builtinFactory(w.name);
    // Checked before the call below, which would otherwise go through a null function pointer.
    if (!make)
      throw ForthException(-267, name);
    PCFA *header = defineBuiltin(make(), name, w.immediate);
    header->makeElement = make;
    // Row 0 is FORTH: its header becomes the word list's vocabulary word and names itself as its
    // own vocabulary.
    if (i == 0) {
      forthWordList->vocabularyWord = header;
      header->vocabulary = header;
      currentDataSpace = nullptr;
      lastWordPosition = MessageLocation();
      source = nullptr;
      state = 0;
      toIn = 0;
      sourceId = 0;
    }
    // In a new interpreter searchDepth stays 0 through the first nineteen rows. From this row,
    // index 19, slot 0 holds the FORTH list and the depth is 1; if the name were dropped from the
    // table, the search order would stay empty.
    if (name == QLatin1String("[UNDEFINED]")) {
      searchOrder[0] = forthWordList;
      searchDepth = 1;
    }
  }
}
