#pragma once

#include "Bookmark.h"

#include <QVariant>

#include <functional>

class BookmarkStream;

// The record form of a bookmark, as kept in history stores and carried by
// drags.  Records are written in the current version; older versions lack
// the later fields, which read as a new bookmark's defaults.
namespace BookmarkRecord {

constexpr int CurrentVersion = 9;

void write(BookmarkStream &stream, const Bookmark &bookmark);
// Reads one record of the given version into the bookmark.  False when the
// data ended inside the record (the fields before the end are read).
bool read(BookmarkStream &stream, Bookmark &bookmark, int version);

// The location as stored: a local file URL becomes its plain path.
QString normaliseLocation(const QString &location);

} // namespace BookmarkRecord

// The numbered attributes through which lists of bookmarks are shown,
// grouped and sorted.
namespace BookmarkAttributes {

QVariant value(const Bookmark &bookmark, int key);
QString text(const Bookmark &bookmark, int key);
QString title(int key);
// True for the keys that sort ascending.
bool ascending(int key);
void setValue(Bookmark &bookmark, int key, const QVariant &value);
// The site of a location: the directory of a local file, or the web host
// without a leading "www.".
QString site(const QString &location);

// The description of the file type registered for an extension (key 25);
// "(Other Files)" for none, and while no registry is installed.
void setFileTypeDescriber(std::function<QString(const QString &extension)> describer);
QString fileTypeDescription(const QString &location);

QStringList importanceTexts();
QStringList ratingTexts();

} // namespace BookmarkAttributes

// Up to three attribute keys by which a list is sorted; 0 is no key.
class HistoryGrouping
{
public:
  HistoryGrouping(int first = 0, int second = 0, int third = 0) : keys_{first, second, third} {}
  int key(int index) const { return index >= 0 && index < 3 ? keys_[index] : 0; }
  bool operator==(const HistoryGrouping &other) const
  {
    return keys_[0] == other.keys_[0] && keys_[1] == other.keys_[1] && keys_[2] == other.keys_[2];
  }
  // True when a comes before b.
  bool lessThan(const Bookmark &a, const Bookmark &b) const;

private:
  int keys_[3];
};
