#include "WordList.h"
#include "ForthInterpreter.h"
#include "PelliskMessageInterface.h"
#include "pcode.h"

WordList::WordList(ForthInterpreter &f, pcode *vocabularyWord) : vocabularyWord(vocabularyWord), identifier(int(f.wordListCount))
{
  if (f.wordListCount >= ForthInterpreter::WordListTableSize)
    throw ForthException(-49);
  f.wordListTable[f.wordListCount++] = this;
}

QString WordList::name() const
{
  return vocabularyWord ? vocabularyWord->name : QStringLiteral("ANON-WORDLIST");
}

void WordList::insert(ForthInterpreter &f, PCFA *header)
{
  if (header->name.isNull())
    return;
  pcode *earlier = find(header->name);
  header->vocabulary = vocabularyWord;
  if (earlier && f.messages) {
    MessageLocation here{header->fileName, header->line, header->column};
    if (!earlier->fileName.isEmpty()) {
      f.messages->printMessage(here, QStringLiteral("redefining ") + header->name + QStringLiteral(" in vocabulary ") + name());
      MessageLocation there{earlier->fileName, earlier->line, earlier->column};
      f.messages->printMessage(there, header->name + QStringLiteral(" previously defined here"));
    } else {
      f.messages->printMessage(here, QStringLiteral("redefining built-in ") + header->name + QStringLiteral(" in vocabulary ") + name());
    }
  }
  names.insert(header->name, header);
}
