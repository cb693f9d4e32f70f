#include "Wildcards.h"

#include <fnmatch.h>

bool wildcardMatch(const QString &pattern, const QString &text)
{
  return ::fnmatch(pattern.toUtf8().constData(), text.toUtf8().constData(), 0) == 0;
}

bool wildcardSearch(const QString &pattern, const QString &text)
{
  // A part of the text matches P exactly when the whole text matches *P*.
  return wildcardMatch(QLatin1Char('*') + pattern + QLatin1Char('*'), text);
}
