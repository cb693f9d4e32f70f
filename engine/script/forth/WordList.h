// A word list: a map from upper-case name to header.
#pragma once

#include <QMap>
#include <QString>

class ForthInterpreter;
class PCFA;
class pcode;

class WordList
{
public:
  WordList(ForthInterpreter &f, pcode *vocabularyWord);
  pcode *find(const QString &name) const { return names.value(name, nullptr); }
  void insert(ForthInterpreter &f, PCFA *header);
  QString name() const;

  pcode *vocabularyWord;
  int identifier;
  QMap<QString, pcode *> names;
};
