/*
 * Packs a bookmark into MIME data, unpacks it again and runs a drag with it. The data holds a
 * versioned binary record and, for a bookmark with a location, that location as a URL. Decoding
 * tries the record first and falls back to the URL, so writer and reader must keep the same order:
 * version, then record.
 */
#include "BookmarkDrag.h"

#include "BookmarkIcons.h"
#include "BookmarkRecord.h"
#include "BookmarkStream.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace BookmarkDrag {

QMimeData *mimeData(const Bookmark &bookmark)
{
  auto *data = new QMimeData;
  BookmarkStream stream(BookmarkStream::Binary);
  // The version goes first because decode() needs it to choose how to read the record and to
  // refuse a higher version than it knows.
  stream.writeInt(BookmarkRecord::CurrentVersion);
  BookmarkRecord::write(stream, bookmark);
  data->setData(QString::fromLatin1(MimeType), stream.data());
  if (!bookmark.location().isEmpty()) {
    // A plain absolute path becomes a file URL here; decode() turns it back with toLocalFile().
    const QUrl url = QUrl::fromUserInput(bookmark.location());
    data->setUrls({url});
  }
  return data;
}

bool decode(const QMimeData *data, Bookmark *bookmark)
{
  if (!data)
    return false;
  if (data->hasFormat(QString::fromLatin1(MimeType))) {
    BookmarkStream stream(data->data(QString::fromLatin1(MimeType)), BookmarkStream::Binary);
    const int version = stream.readInt();
    // Reading into a local keeps the caller's bookmark untouched when the record fails halfway;
    // control then falls through to the URLs.
    Bookmark b;
    if (!stream.failed() && version >= 0 && version <= BookmarkRecord::CurrentVersion &&
        BookmarkRecord::read(stream, b, version)) {
      *bookmark = b;
      return true;
    }
  }
  if (data->hasUrls() && !data->urls().isEmpty()) {
    const QUrl url = data->urls().first();
    // Only the first URL counts. Line and column are set to -1, as a URL list carries neither.
    const QString location = url.isLocalFile() ? url.toLocalFile() : url.toString();
    *bookmark = Bookmark(location, -1, -1, location);
    return true;
  }
  return false;
}

void start(QWidget *source, const Bookmark &bookmark)
{
  auto *drag = new QDrag(source);
  // The drag takes ownership of the MIME data.
  drag->setMimeData(mimeData(bookmark));
  // cachedIcon() writes its answer into the bookmark it is given, so it gets a copy of the const
  // argument.
  Bookmark copy = bookmark;
  const QPixmap icon = BookmarkIcons::cachedIcon(copy, 1);
  if (!icon.isNull()) {
    drag->setPixmap(icon);
    drag->setHotSpot(QPoint(11, 11));
  }
  // Runs the drag to its end before returning, with copy as the preferred action; the result is
  // not passed on.
  drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

} // namespace BookmarkDrag
