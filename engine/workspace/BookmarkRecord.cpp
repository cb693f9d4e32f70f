#include "BookmarkRecord.h"

#include "BookmarkStream.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace BookmarkRecord {

QString normaliseLocation(const QString &location)
{
  if (location.isEmpty())
    return location;
  const QUrl url(location);
  if (url.isLocalFile())
    return url.toLocalFile();
  return location;
}

void write(BookmarkStream &s, const Bookmark &b)
{
  s.writeString(b.location());
  s.writeString(b.title());
  s.writeInt(b.visits());
  s.writeDateTime(b.lastVisited());
  s.writeDateTime(b.lastClosed());
  s.writeInt(b.rating());
  s.writeString(b.category().isEmpty() ? QStringLiteral("Uncategorized") : b.category());
  s.writeInt(b.isPinned() ? 1 : 0);
  s.writeStringList(b.texts());
  s.writeString(b.tags());
  s.writeString(b.channel());
  s.writeString(b.description());
  s.writeString(b.contentType());
  s.writeDateTime(b.published());
  s.writeInt(b.kind());
  s.writeInt(b.colour());
  s.writeInt(-1);
  s.writeInt(b.line());
}

bool read(BookmarkStream &s, Bookmark &b, int version)
{
  b.setLocation(normaliseLocation(s.readString()));
  b.setTitle(s.readString());
  b.setVisits(s.readInt());
  b.setLastVisited(s.readDateTime());
  b.setLastClosed(s.readDateTime());
  if (version >= 2) {
    b.setRating(qBound(0, int(s.readInt()), 5));
    b.setCategory(s.readString());
  }
  if (version >= 3)
    b.setPinned(s.readInt() != 0);
  if (version >= 4) {
    b.setTexts(s.readStringList());
    b.setTags(s.readString());
  }
  if (version >= 5) {
    b.setChannel(s.readString());
    b.setDescription(s.readString());
    b.setContentType(s.readString());
    b.setPublished(s.readDateTime());
  }
  if (version >= 6)
    b.setKind(s.readInt());
  if (version >= 7)
    b.setColour(s.readInt());
  if (version >= 8)
    s.readInt();
  if (version >= 9)
    b.setLine(s.readInt());
  return !s.failed();
}

} // namespace BookmarkRecord

namespace BookmarkAttributes {

QStringList importanceTexts()
{
  return {QStringLiteral("Unrated"), QStringLiteral("Lowest"), QStringLiteral("Low"),
          QStringLiteral("Normal"), QStringLiteral("High"), QStringLiteral("Highest")};
}

QStringList ratingTexts()
{
  return {QStringLiteral("Unrated"), QStringLiteral("1 Star"), QStringLiteral("2 Stars"),
          QStringLiteral("3 Stars"), QStringLiteral("4 Stars"), QStringLiteral("5 Stars")};
}

namespace {
std::function<QString(const QString &)> &describer()
{
  static std::function<QString(const QString &)> d;
  return d;
}
} // namespace

void setFileTypeDescriber(std::function<QString(const QString &extension)> d) { describer() = std::move(d); }

QString fileTypeDescription(const QString &location)
{
  const QUrl url(location);
  const QString path = url.isLocalFile() ? url.toLocalFile() : (url.scheme().size() > 1 ? url.path() : location);
  const QString name = path.section(QLatin1Char('/'), -1);
  const int dot = int(name.lastIndexOf(QLatin1Char('.')));
  QString description;
  if (dot >= 0 && dot + 1 < name.size() && describer())
    description = describer()(name.mid(dot + 1).toLower());
  return description.isEmpty() ? QStringLiteral("(Other Files)") : description;
}

QString site(const QString &location)
{
  const QUrl url(location);
  if (url.scheme().isEmpty() || url.scheme() == QLatin1String("file") || url.scheme().size() == 1) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : location;
    return QFileInfo(path).absolutePath();
  }
  QString host = url.host();
  if (host.startsWith(QLatin1String("www.")))
    host = host.mid(4);
  return host;
}

namespace {

QString relativeDateText(const QDateTime &time)
{
  if (!time.isValid())
    return QString();
  const qint64 days = time.date().daysTo(QDate::currentDate());
  if (days == 0)
    return QStringLiteral("Today");
  if (days == 1)
    return QStringLiteral("Yesterday");
  if (days > 1 && days < 7)
    return QLocale::c().dayName(time.date().dayOfWeek());
  if (days >= 7 && days < 14)
    return QStringLiteral("Last Week");
  if (days >= 14 && days < 31)
    return QStringLiteral("Earlier This Month");
  return QLocale::c().toString(time.date(), QStringLiteral("MMMM yyyy"));
}

} // namespace

QVariant value(const Bookmark &b, int key)
{
  switch (key) {
  case 0: return QString();
  case 1: return b.title();
  case 2: return b.rating() == 0 ? 3 : b.rating();
  case 3: return b.rating();
  case 4: return b.location();
  case 5: {
    const QUrl url(b.location());
    const QString path = url.isValid() && !url.path().isEmpty() ? url.path() : b.location();
    return path.section(QLatin1Char('/'), -1);
  }
  case 6: return b.visits();
  case 7: return b.lastVisited();
  case 8: return b.lastClosed();
  case 9: return b.category().isEmpty() ? QStringLiteral("Uncategorized") : b.category();
  case 10: return int(b.isPinned());
  case 11: return site(b.location());
  case 12: return b.published();
  case 15:
  case 16: return b.channel();
  case 17: return b.tags();
  case 19: return b.kind();
  case 20: return b.line();
  case 21: return int(b.isPinned());
  case 22: return b.identifier().toString();
  case 23: return b.createdValue();
  case 24: return b.id();
  case 25: return fileTypeDescription(b.location());
  case 26: return b.visits();
  default: return QVariant();
  }
}

QString text(const Bookmark &b, int key)
{
  switch (key) {
  case 2: return importanceTexts().value(value(b, 2).toInt());
  case 3: return ratingTexts().value(b.rating());
  case 7: return relativeDateText(b.lastVisited());
  case 8: return relativeDateText(b.lastClosed());
  case 10: return b.isPinned() ? QStringLiteral("Pinned") : QStringLiteral("Unpinned");
  case 12: return relativeDateText(b.published());
  case 19: {
    static const char *const kinds[] = {"(None)", "Find", "Note", "Warning", "Error", "Fatal"};
    return b.kind() >= 0 && b.kind() <= 5 ? QString::fromLatin1(kinds[b.kind()]) : QString();
  }
  case 26: return b.visits() == 1 ? QStringLiteral("1 hit") : QStringLiteral("%1 hits").arg(b.visits());
  default: return value(b, key).toString();
  }
}

QString title(int key)
{
  switch (key) {
  case 0:
  case 1: return QStringLiteral("Title");
  case 2: return QStringLiteral("Importance");
  case 3: return QStringLiteral("Rating");
  case 5: return QStringLiteral("File");
  case 7: return QStringLiteral("Last Visited");
  case 8: return QStringLiteral("Last Closed");
  case 9: return QStringLiteral("Category");
  case 10: return QStringLiteral("Pin");
  case 11: return QStringLiteral("Site");
  case 12: return QStringLiteral("Published");
  case 15: return QStringLiteral("Project");
  case 16: return QStringLiteral("Channel");
  case 19: return QStringLiteral("Severity");
  case 20: return QStringLiteral("Line");
  case 25: return QStringLiteral("File Type");
  case 26: return QStringLiteral("Relevance");
  default: return QString();
  }
}

bool ascending(int key)
{
  switch (key) {
  case 0: case 1: case 4: case 5: case 9: case 11: case 15: case 16: case 17:
  case 20: case 21: case 22: case 24: case 25:
    return true;
  default:
    return false;
  }
}

void setValue(Bookmark &b, int key, const QVariant &v)
{
  switch (key) {
  case 1: b.setTitle(v.toString()); break;
  case 2:
  case 3: b.setRating(qBound(0, v.toInt(), 5)); break;
  case 4: b.setLocation(v.toString()); break;
  case 7: b.setLastVisited(v.toDateTime()); break;
  case 8: b.setLastClosed(v.toDateTime()); break;
  case 9: b.setCategory(v.toString()); break;
  case 12: b.setPublished(v.toDateTime()); break;
  case 13: b.setDescription(v.toString()); break;
  case 16: b.setChannel(v.toString()); break;
  case 23: b.setCreated(v.toDateTime()); break;
  default: break;
  }
}

} // namespace BookmarkAttributes

namespace {

// -1 when a < b, 0 when equal, 1 when a > b.
int compareValues(const QVariant &a, const QVariant &b)
{
  if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime) {
    const QDateTime x = a.toDateTime(), y = b.toDateTime();
    if (!x.isValid() || !y.isValid())
      return x.isValid() == y.isValid() ? 0 : (x.isValid() ? 1 : -1);
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString) {
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const qlonglong x = a.toLongLong(), y = b.toLongLong();
  return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

bool HistoryGrouping::lessThan(const Bookmark &a, const Bookmark &b) const
{
  for (int key : keys_) {
    if (key == 0)
      continue;
    const int c = compareValues(BookmarkAttributes::value(a, key), BookmarkAttributes::value(b, key));
    if (c != 0)
      return BookmarkAttributes::ascending(key) ? c < 0 : c > 0;
  }
  return false;
}
