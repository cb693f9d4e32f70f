#include "TemplateArguments.h"

QStringList templateArguments(const QString &typeName)
{
  QStringList pieces;
  int open = typeName.indexOf(QLatin1Char('<'));
  if (open < 0)
    return pieces;
  int depth = 0;
  int start = open + 1;
  for (int i = start; i < typeName.size(); ++i) {
    QChar c = typeName[i];
    if (c == QLatin1Char('<')) {
      ++depth;
    } else if (c == QLatin1Char('>')) {
      if (depth == 0) {
        pieces.append(typeName.mid(start, i - start));
        return pieces;
      }
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      pieces.append(typeName.mid(start, i - start));
      start = i + 1;
    }
  }
  if (start < typeName.size())
    pieces.append(typeName.mid(start));
  return pieces;
}
