/*
 * Lowercases both texts before searching; a null haystack never matches, not even empty text.
 */
#include "MatchIterator.h"

MatchIterator::~MatchIterator() = default;

int MatchIterator::find(const QString &haystack, const QString &text)
{
  if (haystack.isNull())
    return -1;
  return int(haystack.toLower().indexOf(text.toLower()));
}
