#pragma once

#include "MatchEntry.h"

#include <QList>
#include <QString>

// The source of a chooser's list: asked afresh with every change of the
// search text, it answers the entries that contain the text (ignoring
// case), in the order of its source list.
class MatchIterator
{
public:
  virtual QList<MatchEntry> match(const QString &text) = 0;
  virtual ~MatchIterator();

  // The position of text in haystack ignoring case; -1 when it is not
  // there (an empty text is found at 0 in every non-null haystack).
  static int find(const QString &haystack, const QString &text);
};
