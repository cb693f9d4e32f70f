#pragma once

#include "Bookmark.h"

class QMimeData;
class QWidget;

// Bookmarks on the clipboard and in drags: the bookmark record under the
// format "x-tarvik/tarvik-bookmark-item", and its location as the only URI.
namespace BookmarkDrag {

constexpr const char *MimeType = "x-tarvik/tarvik-bookmark-item";

QMimeData *mimeData(const Bookmark &bookmark);
// The bookmark record when present, else the first URI of a URI list as
// location and title; false when neither is there.
bool decode(const QMimeData *data, Bookmark *bookmark);
// Drags the bookmark from the source widget (its icon as drag pixmap, hot
// spot 11, 11); returns when the drag ends.
void start(QWidget *source, const Bookmark &bookmark);

} // namespace BookmarkDrag
