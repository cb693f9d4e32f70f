#pragma once

#include "Bookmark.h"

#include <QList>
#include <QString>

// A provider of the IDE's quick search: for the typed text it gives its
// matches as search entries of its channel (kind SearchEntry, no line or
// column), which spotlightFind adds to the one result store the search
// shows; a place two providers find becomes one entry with two visits.
// The store is the workspace's history store; it is a parameter of the
// template so that a provider needs none of its code.
class SpotlightInterface
{
public:
  virtual ~SpotlightInterface() = default;
  virtual QList<Bookmark> spotlightEntries(const QString &text) const = 0;

  template <typename Results>
  void spotlightFind(const QString &text, Results *results) const
  {
    if (!results)
      return;
    for (const Bookmark &entry : spotlightEntries(text))
      results->addBookmark(entry);
  }

protected:
  static Bookmark spotlightEntry(const QString &channel, const QString &location, const QString &title)
  {
    Bookmark entry(location, -1, -1, title, Bookmark::SearchEntry);
    entry.setChannel(channel);
    return entry;
  }
};
