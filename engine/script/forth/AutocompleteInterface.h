// Name completion for an input line.
#pragma once

#include <QString>
#include <QStringList>

class AutocompleteInterface
{
public:
  virtual ~AutocompleteInterface() {}
  virtual QStringList completions(const QString &prefix) = 0;
};
