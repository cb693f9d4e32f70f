// Defining words, dictionary look-up, word lists and the search order.
#include "ForthWordSupport.h"
#include "WordList.h"

namespace {
QString parseName(ForthInterpreter &f)
{
  QString name = f.parseWord(' ', true, false);
  if (name.isEmpty())
    throw ForthException(-16);
  return name;
}

template <class T> T *newHeader(ForthInterpreter &f, const QString &name)
{
  T *header = new T;
  header->name = name;
  header->fileName = f.lastWordPosition.fileName;
  header->line = f.lastWordPosition.line;
  header->column = f.lastWordPosition.column;
  return header;
}

// The execution token and 1 for an immediate word, -1 for another.
void pushFound(ForthInterpreter &f, pcode *h)
{
  f.push(h->cfa());
  f.pushInteger(h->isImmediate() ? 1 : -1);
}

class FVocabularyChild final : public pcode
{
public:
  explicit FVocabularyChild(WordList *list) : list(list) {}
  void execute(ForthInterpreter &f, pcode *) override
  {
    if (f.searchDepth == 0)
      throw ForthException(-50, QStringLiteral("No search order (VOCABULARY)"));
    f.searchOrder[f.searchDepth - 1] = list;
  }
  WordList *list;
};
} // namespace

FORTH_WORD(PCreate)
{
  f.sealCurrent();
  QString name = parseName(f);
  PColonChild *header = newHeader<PColonChild>(f, name);
  PMemory *space = f.newDataSpace(name, true);
  header->parameterField = space;
  header->append(new PLiteralChild(ForthCell(space, 0)));
  f.currentDataSpace = space;
  f.addDefinition(header);
  f.currentDefinition = header;
}
FORTH_WORD(PVariable)
{
  f.sealCurrent();
  QString name = parseName(f);
  PColonChild *header = newHeader<PColonChild>(f, name);
  PMemory *space = f.newDataSpace(name, false);
  space->allot(1, f.allottedCells, f.dataSpaceLimit);
  header->parameterField = space;
  header->append(new PLiteralChild(ForthCell(space, 0)));
  header->seal();
  f.addDefinition(header);
  f.currentDefinition = nullptr;
  f.currentDataSpace = nullptr;
}
FORTH_WORD(PConstant)
{
  f.sealCurrent();
  ForthCell x = f.dataStack.pop();
  QString name = parseName(f);
  PConstantChild *header = newHeader<PConstantChild>(f, name);
  header->value = x;
  header->seal();
  f.addDefinition(header);
  f.currentDefinition = nullptr;
  f.currentDataSpace = nullptr;
}
FORTH_WORD(PValue)
{
  ForthCell x = f.dataStack.pop();
  QString name = parseName(f);
  PValueChild *header = newHeader<PValueChild>(f, name);
  PMemory *space = f.newDataSpace(name, true);
  space->allot(1, f.allottedCells, f.dataSpaceLimit);
  space->storeCell(0, x);
  header->parameterField = space;
  header->seal();
  PPrivateCFA *store = new PPrivateCFA;
  store->name = name;
  store->append(new PLiteralChild(ForthCell(space, 0)));
  store->append(newStoreElement());
  store->seal();
  header->storeMethodHeader = store;
  f.addDefinition(header);
  f.currentDefinition = nullptr;
  f.currentDataSpace = nullptr;
}
FORTH_WORD(PTo)
{
  QString name = f.parseWord(' ', false, false);
  pcode *h = f.lookUp(name);
  if (!h)
    throw ForthException(-13, name);
  pcode *store = h->storeMethod();
  if (f.state != 0)
    f.compile(new PCall(store));
  else
    f.runCode(store);
}
FORTH_WORD(PDoes)
{
  f.requireCompiling();
  f.requireOpenDefinition();
  PCFA *d = f.currentDefinition;
  PDoesChild *does = new PDoesChild;
  does->name = d->name + QStringLiteral("-DOES>");
  f.compile(new PPostponeRun(does));
  d->seal();
  f.addDefinition(d);
  f.currentDefinition = does;
  f.localsWordList = nullptr;
}
FORTH_WORD(PToBody)
{
  pcode *h = f.dataStack.pop().asCode();
  if (dynamic_cast<Unwrapper *>(h))
    throw ForthException(-1, QStringLiteral(">BODY not allowed on imported word ") + h->name);
  f.push(ForthCell(h->pfa(), 0));
}
FORTH_WORD(FFind)
{
  QString name = f.dataStack.pick(0).asString().toUpper();
  pcode *h = f.findInSearchOrder(name);
  if (!h) {
    f.pushInteger(0);
    return;
  }
  f.dataStack.pop();
  pushFound(f, h);
}
FORTH_WORD(FSearchWordList)
{
  qint64 id = f.popInteger();
  QString name = f.popString().toUpper();
  WordList *list = f.wordListById(id);
  pcode *h = list->find(name);
  if (!h)
    f.pushInteger(0);
  else
    pushFound(f, h);
}
FORTH_WORD(FWords)
{
  if (f.searchDepth == 0)
    throw ForthException(-50);
  if (!f.messages)
    return;
  WordList *list = f.searchOrder[f.searchDepth - 1];
  QString text;
  int column = 1;
  for (auto it = list->names.cbegin(); it != list->names.cend(); ++it) {
    int length = int(it.key().size());
    if (length + column + 1 > 80) {
      text += QLatin1Char('\n');
      column = 1;
    }
    text += it.key() + QLatin1Char(' ');
    column += length + 1;
  }
  text += QLatin1Char('\n');
  f.output(text);
}
FORTH_WORD(FVocabulary)
{
  QString name = parseName(f);
  if (f.wordListCount >= ForthInterpreter::WordListTableSize)
    throw ForthException(-49);
  PColonChild *header = newHeader<PColonChild>(f, name);
  WordList *list = new WordList(f, header);
  header->append(new FVocabularyChild(list));
  header->seal();
  f.addDefinition(header);
}
FORTH_WORD(FForth)
{
  if (f.searchDepth == 0)
    throw ForthException(-50);
  f.searchOrder[f.searchDepth - 1] = f.forthWordList;
}
FORTH_WORD(FOnly)
{
  for (WordList *&w : f.searchOrder)
    w = nullptr;
  f.searchOrder[0] = f.forthWordList;
  f.searchDepth = 1;
}
FORTH_WORD(FAlso)
{
  if (f.searchDepth == 0)
    throw ForthException(-50);
  f.pushSearchOrder(f.searchOrder[f.searchDepth - 1]);
}
FORTH_WORD(FPrevious)
{
  f.popSearchOrder();
}
FORTH_WORD(FOrder) {}
FORTH_WORD(FDefinitions)
{
  f.compilationWordList = f.searchDepth ? f.searchOrder[f.searchDepth - 1] : f.forthWordList;
}
FORTH_WORD(FGetOrder)
{
  for (int i = 0; i < f.searchDepth; i++)
    f.pushInteger(f.searchOrder[i]->identifier);
  f.pushInteger(f.searchDepth);
}
FORTH_WORD(FSetOrder)
{
  qint64 n = f.popInteger();
  if (n == -1) {
    for (WordList *&w : f.searchOrder)
      w = nullptr;
    f.searchOrder[0] = f.forthWordList;
    f.searchDepth = 1;
    return;
  }
  if (n > ForthInterpreter::SearchOrderSize)
    throw ForthException(-49);
  if (n < 0)
    throw ForthException(-50);
  WordList *lists[ForthInterpreter::SearchOrderSize];
  for (qint64 i = 0; i < n; i++)
    lists[i] = f.wordListById(f.popInteger());
  // The first popped id is searched first.
  for (int i = 0; i < ForthInterpreter::SearchOrderSize; i++)
    f.searchOrder[i] = i < n ? lists[n - 1 - i] : nullptr;
  f.searchDepth = int(n);
}
FORTH_WORD(FGetCurrent)
{
  f.pushInteger(f.compilationWordList->identifier);
}
FORTH_WORD(FSetCurrent)
{
  f.compilationWordList = f.wordListById(f.popInteger());
}
FORTH_WORD(FWordList)
{
  if (f.wordListCount >= 8)
    throw ForthException(-49);
  WordList *list = new WordList(f, nullptr);
  f.pushInteger(list->identifier);
}
FORTH_WORD(FForthWordList)
{
  f.pushInteger(f.forthWordList->identifier);
}
FORTH_WORD(PDotS)
{
  QString text = QStringLiteral("\n");
  for (int i = 0; i < f.dataStack.depth(); i++)
    text += f.dataStack.at(i).text() + QLatin1Char(' ');
  text += QStringLiteral("<-Top ");
  f.output(text);
}

const ForthWordFactory forthDictionaryFactories[] = {
  FORTH_FACTORY("CREATE", PCreate),
  FORTH_FACTORY("VARIABLE", PVariable),
  FORTH_FACTORY("CONSTANT", PConstant),
  FORTH_FACTORY("VALUE", PValue),
  FORTH_FACTORY("TO", PTo),
  FORTH_FACTORY("DOES>", PDoes),
  FORTH_FACTORY(">BODY", PToBody),
  FORTH_FACTORY("FIND", FFind),
  FORTH_FACTORY("SEARCH-WORDLIST", FSearchWordList),
  FORTH_FACTORY("WORDS", FWords),
  FORTH_FACTORY("VOCABULARY", FVocabulary),
  FORTH_FACTORY("FORTH", FForth),
  FORTH_FACTORY("ONLY", FOnly),
  FORTH_FACTORY("ALSO", FAlso),
  FORTH_FACTORY("PREVIOUS", FPrevious),
  FORTH_FACTORY("ORDER", FOrder),
  FORTH_FACTORY("DEFINITIONS", FDefinitions),
  FORTH_FACTORY("GET-ORDER", FGetOrder),
  FORTH_FACTORY("SET-ORDER", FSetOrder),
  FORTH_FACTORY("GET-CURRENT", FGetCurrent),
  FORTH_FACTORY("SET-CURRENT", FSetCurrent),
  FORTH_FACTORY("WORDLIST", FWordList),
  FORTH_FACTORY("FORTH-WORDLIST", FForthWordList),
  FORTH_FACTORY(".S", PDotS),
  {nullptr, nullptr},
};
