#pragma once

#include "Bookmark.h"

#include <QPixmap>
#include <QString>

#include <functional>

// The icon of a bookmark, chosen by the bookmark's kind, fill, title and
// location and by the context that shows it: the attribute number by which
// the showing list is grouped or sorted, 1 for menus, buttons and drag
// pixmaps, 19 for the editor's suggestions.
namespace BookmarkIcons {

enum Kind {
  None = 0,
  Pinned,
  Plain,
  Search,
  Note,
  Warning,
  Error,
  Swatch,
  Staff,
  Comment,
  ForumIdea,
  CompletedIdea,
  DeclinedIdea,
  Package,
  Video,
  Release,
  NewsFeed,
  FileType,
  Link,
  // Icons of list headers and cells.
  Time,
  Group,
  HighImportance,
  LowImportance,
  PinnedCell,
  UnpinnedCell,
  Update,
  KindCount
};

// The rule's answer for the bookmark in that context.
Kind kindFor(const Bookmark &bookmark, int contextKey);
// The icon of the rule; an empty pixmap when it gives none.
QPixmap icon(const Bookmark &bookmark, int contextKey);
// The same, remembered in the bookmark with its context key: a second
// request in the same context reads the remembered answer, another context
// replaces it (changing the bookmark forgets it).
QPixmap cachedIcon(Bookmark &bookmark, int contextKey);
// The picture of an icon kind (for kinds without a picture of their own,
// such as Swatch and FileType, an empty pixmap).
QPixmap pixmap(Kind kind);
// The icon of the group header of a flat or grouped list for a group key.
QPixmap groupHeaderIcon(const Bookmark &entry, int groupKey);

// The icon the file-type registry of the main window knows for a location
// (empty when none); the default knows the file kinds of the file filters.
void setFileTypeIconLookup(std::function<QPixmap(const QString &location)> lookup);
QPixmap fileTypeIcon(const QString &location);

// The names of the maker's staff and the maker's hosts the rule compares
// against.
const QStringList &staffNames();
QString supportHost();
QString feedbackHost();
QString downloadHost();
QString makerDomain();

} // namespace BookmarkIcons
