#include "HistoryManager.h"

#include "BookmarkStream.h"
#include "EnvironmentPropertyValue.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

QList<HistoryManager *> &registry()
{
  static QList<HistoryManager *> managers;
  return managers;
}

std::function<QDateTime()> &storeClock()
{
  static std::function<QDateTime()> c;
  return c;
}

} // namespace

bool UuidLess::operator()(const QUuid &a, const QUuid &b) const
{
  if (a.data1 != b.data1)
    return a.data1 < b.data1;
  if (a.data2 != b.data2)
    return a.data2 < b.data2;
  if (a.data3 != b.data3)
    return a.data3 < b.data3;
  return std::lexicographical_compare(a.data4, a.data4 + 8, b.data4, b.data4 + 8);
}

void HistoryManager::setClock(std::function<QDateTime()> c) { storeClock() = std::move(c); }

QDateTime HistoryManager::now() { return storeClock() ? storeClock()() : QDateTime::currentDateTime(); }

HistoryManager::HistoryManager(const QString &key, int mode, EnvironmentSettings *settings, QObject *parent)
  : QObject(parent), key_(key), mode_(mode)
{
  if (!key.isEmpty()) {
    const QString internal = QStringLiteral("(Internal)");
    propertyClass_ = new PropertyClass(key + QLatin1Char(' ') + QLatin1String(majorMinorVersionString()),
                                       PropertyClass::StringList, internal, internal, internal, internal,
                                       QString());
    value_ = new EnvironmentPropertyValue(propertyClass_, EnvironmentPropertyValue::VersionScope, settings);
    loadText(value_->propertyValue().toLatin1());
  }
  registry().append(this);
}

HistoryManager::~HistoryManager()
{
  registry().removeAll(this);
  delete value_;
  delete propertyClass_;
}

bool HistoryManager::prunesByAge() const
{
  // Favourites (chosen and added by the system) and the project history are
  // lists the user keeps; only the plain histories age.
  return !key_.contains(QLatin1String("Favorites")) && key_ != QLatin1String("Environment/Project History");
}

bool HistoryManager::contains(const Bookmark &bookmark) const
{
  return entries_.count(bookmark.identifier()) != 0;
}

bool HistoryManager::containsLocation(const Bookmark &bookmark) const
{
  for (const auto &e : entries_)
    if (e.second.location() == bookmark.location())
      return true;
  return false;
}

bool HistoryManager::containsLocationAndTitle(const Bookmark &bookmark) const
{
  for (const auto &e : entries_)
    if (e.second.location() == bookmark.location() && e.second.title() == bookmark.title())
      return true;
  return false;
}

bool HistoryManager::isPinned(const Bookmark &bookmark) const
{
  auto it = entries_.find(bookmark.identifier());
  return it != entries_.end() && it->second.isPinned();
}

int HistoryManager::highestId() const
{
  int highest = -1;
  for (const auto &e : entries_)
    highest = std::max(highest, e.second.id());
  return highest;
}

Bookmark HistoryManager::entry(const Bookmark &bookmark) const
{
  auto it = entries_.find(bookmark.identifier());
  return it == entries_.end() ? Bookmark() : it->second;
}

QList<Bookmark> HistoryManager::sortedBookmarks(const HistoryGrouping &grouping, int maximum) const
{
  QList<Bookmark> list;
  list.reserve(int(entries_.size()));
  for (const auto &e : entries_)
    list.append(e.second);
  if (grouping.key(0) != 0 || grouping.key(1) != 0) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const Bookmark &a, const Bookmark &b) { return grouping.lessThan(a, b); });
    while (list.size() > std::max(0, maximum))
      list.removeLast();
  }
  return list;
}

void HistoryManager::addBookmark(const Bookmark &bookmark)
{
  if (!enabled_)
    return;
  if (!containsLocation(bookmark))
    {
      const QUuid id = bookmark.identifier();
      entries_[id] = bookmark;
    }
  const QDateTime time = now();
  for (auto &e : entries_) {
    Bookmark &b = e.second;
    if (b.location() != bookmark.location())
      continue;
    b.setVisits(b.visits() + 1);
    b.setLastVisited(time);
    if (bookmark.line() >= 0)
      b.setLine(bookmark.line());
    if (!bookmark.title().isEmpty())
      b.setTitle(bookmark.title());
  }
  emit changed();
}

void HistoryManager::addFavorite(const QString &title, const QString &location, const QString &category,
                                 int rating, bool pinned, const QString &tags)
{
  QUuid found;
  for (const auto &e : entries_)
    if (e.second.location() == location && e.second.title() == title)
      found = e.first;
  Bookmark bookmark(location, -1, -1, title, Bookmark::Location);
  if (!found.isNull())
    bookmark.setIdentifier(found);
  addBookmark(bookmark);
  setCategory(bookmark, category);
  setRating(bookmark, rating);
  setPinned(bookmark, pinned);
  setTags(bookmark, tags);
}

void HistoryManager::insertBookmark(const Bookmark &bookmark)
{
  if (!enabled_)
    return;
  setBookmark(bookmark);
}

void HistoryManager::setBookmark(const Bookmark &bookmark)
{
  {
    const QUuid id = bookmark.identifier();
    entries_[id] = bookmark;
  }
  emit changed();
}

void HistoryManager::removeBookmark(const Bookmark &bookmark)
{
  if (entries_.erase(bookmark.identifier()))
    emit changed();
}

void HistoryManager::removeLocation(const QString &location)
{
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->second.location() == location) {
      entries_.erase(it);
      emit changed();
      return;
    }
  }
}

void HistoryManager::removeFrom(const Bookmark &bookmark)
{
  if (bookmark.location().isEmpty())
    return;
  bool removed = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.id() >= bookmark.id()) {
      it = entries_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed)
    emit changed();
}

void HistoryManager::removeTagged(const QString &tag)
{
  bool removed = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.tags().split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(tag)) {
      it = entries_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed)
    emit changed();
}

void HistoryManager::clear()
{
  entries_.clear();
  emit changed();
}

template <typename F> void HistoryManager::setField(const Bookmark &bookmark, F apply)
{
  if (!enabled_)
    return;
  auto it = entries_.find(bookmark.identifier());
  if (it == entries_.end())
    return;
  if (apply(it->second))
    emit changed();
}

#define HISTORY_SETTER(name, type, getter, setter)                                                     \
  void HistoryManager::name(const Bookmark &bookmark, type value)                                      \
  {                                                                                                    \
    setField(bookmark, [&](Bookmark &b) {                                                              \
      if (b.getter() == value)                                                                         \
        return false;                                                                                  \
      b.setter(value);                                                                                 \
      return true;                                                                                     \
    });                                                                                                \
  }

HISTORY_SETTER(setVisits, int, visits, setVisits)
HISTORY_SETTER(setRating, int, rating, setRating)
HISTORY_SETTER(setPinned, bool, isPinned, setPinned)
HISTORY_SETTER(setCategory, const QString &, category, setCategory)
HISTORY_SETTER(setTags, const QString &, tags, setTags)
HISTORY_SETTER(setExtraTexts, const QStringList &, texts, setTexts)
HISTORY_SETTER(setColour, int, colour, setColour)

void HistoryManager::setDescription(const Bookmark &bookmark, const QString &description,
                                    const QString &contentType)
{
  setField(bookmark, [&](Bookmark &b) {
    if (b.description() == description && b.contentType() == contentType)
      return false;
    b.setDescription(description);
    b.setContentType(contentType);
    return true;
  });
}

QByteArray HistoryManager::storedText() const
{
  BookmarkStream stream(BookmarkStream::Printable);
  stream.writeInt(BookmarkRecord::CurrentVersion);
  for (const auto &e : entries_)
    BookmarkRecord::write(stream, e.second);
  return stream.data();
}

void HistoryManager::loadText(const QByteArray &text)
{
  if (text.isEmpty())
    return;
  BookmarkStream stream(text, BookmarkStream::Printable);
  const int version = stream.readInt();
  const QDate today = now().date();
  const bool prune = prunesByAge();
  while (!stream.atEnd() && !stream.failed()) {
    Bookmark b;
    // A record the text cuts short is dropped: its later fields are unknown.
    if (!BookmarkRecord::read(stream, b, version))
      break;
    if (prune && b.lastVisited().isValid() && b.lastVisited().date().daysTo(today) > 60)
      continue;
    if (prune && b.published().isValid() && b.published().date().daysTo(today) > 60)
      continue;
    if (mode_ == 1 ? containsLocationAndTitle(b) : containsLocation(b))
      continue;
    {
      const QUuid id = b.identifier();
      entries_[id] = b;
    }
  }
  emit changed();
}

void HistoryManager::save()
{
  if (value_)
    value_->setPropertyValue(QString::fromLatin1(storedText()));
}

void HistoryManager::saveAll()
{
  const QList<HistoryManager *> managers = registry();
  for (HistoryManager *m : managers)
    m->save();
}

namespace {

QDomElement firstBelow(const QDomNode &node, const QString &tag)
{
  if (node.isDocument())
    return node.toDocument().elementsByTagName(tag).item(0).toElement();
  return node.toElement().elementsByTagName(tag).item(0).toElement();
}

QString textBelow(const QDomNode &node, const QString &tag)
{
  return firstBelow(node, tag).text();
}

QString decodeReferences(QString text)
{
  static const struct { const char *ref; const char16_t ch; } refs[] = {
    {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&apos;", u'\''},
    {"&nbsp;", u' '}, {"&middot;", u'\u00b7'}, {"&amp;", u'&'}};
  for (const auto &r : refs)
    text.replace(QLatin1String(r.ref), QString(QChar(r.ch)));
  return text;
}

QDateTime rssDate(const QString &text)
{
  const QStringList p = text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
  if (p.size() < 5)
    return QDateTime();
  static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  int month = 0;
  const QString name = p[2].left(3).toLower();
  for (int i = 0; i < 12; ++i)
    if (name == QLatin1String(months[i]))
      month = i + 1;
  bool dayOk = false, yearOk = false;
  const int day = p[1].toInt(&dayOk);
  int year = p[3].toInt(&yearOk);
  if (!month || !dayOk || !yearOk)
    return QDateTime();
  if (p[3].size() == 2)
    year += year < 50 ? 2000 : 1900;
  QTime time = QTime::fromString(p[4], QStringLiteral("HH:mm:ss"));
  if (!time.isValid())
    time = QTime::fromString(p[4], QStringLiteral("HH:mm"));
  const QDate date(year, month, day);
  if (!date.isValid() || !time.isValid())
    return QDateTime();
  return QDateTime(date, time);
}

QDateTime atomDate(const QString &text)
{
  const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
  if (!date.isValid())
    return QDateTime();
  QString rest = text.mid(11);
  // The zone suffix is not read: the time is the one written.
  rest = rest.left(8);
  QTime time = QTime::fromString(rest, QStringLiteral("HH:mm:ss"));
  if (!time.isValid())
    time = QTime(0, 0);
  return QDateTime(date, time);
}

} // namespace

void HistoryManager::parseFeed(const QDomDocument &document)
{
  const bool atom = !document.elementsByTagName(QStringLiteral("feed")).isEmpty();
  const QDomElement channelElement = firstBelow(document, atom ? QStringLiteral("feed") : QStringLiteral("channel"));
  // The channel's own title: a title further down belongs to an item.
  QString channel = channelElement.firstChildElement(QStringLiteral("title")).text();
  channel = channel.simplified();
  if (channel.isEmpty())
    channel = QStringLiteral("(No channel)");

  const QDomNodeList items = document.elementsByTagName(atom ? QStringLiteral("entry") : QStringLiteral("item"));
  const QString emptyParagraph = QStringLiteral("<p>&nbsp;</p>");
  for (int i = 0; i < items.size(); ++i) {
    const QDomElement item = items.item(i).toElement();
    Bookmark b;
    if (atom) {
      b.setTitle(decodeReferences(textBelow(item, QStringLiteral("title")).simplified()).simplified());
      if (b.title().isEmpty())
        continue;
      b.setLocation(firstBelow(item, QStringLiteral("link")).attribute(QStringLiteral("href")));
      b.setCategory(channel);
      const QDomElement content = firstBelow(item, QStringLiteral("content"));
      const QDomNode first = content.firstChild();
      QString description = first.isText() ? first.toText().data() : QString();
      b.setContentType(content.attribute(QStringLiteral("type")));
      if (b.contentType() == QLatin1String("html"))
        description.remove(emptyParagraph);
      b.setDescription(description);
      b.setPublished(atomDate(textBelow(item, QStringLiteral("published")).trimmed()));
    } else {
      b.setTitle(textBelow(item, QStringLiteral("title")).simplified());
      if (b.title().isEmpty())
        continue;
      b.setLocation(textBelow(item, QStringLiteral("link")).trimmed());
      const QString category = textBelow(item, QStringLiteral("category"));
      b.setCategory(category.isEmpty() ? channel : category);
      QString description = QStringLiteral("<p>") + textBelow(item, QStringLiteral("description")) +
                            QStringLiteral("</p>");
      description.remove(emptyParagraph);
      b.setDescription(description);
      b.setPublished(rssDate(textBelow(item, QStringLiteral("pubDate"))));
    }
    b.setChannel(channel);

    // An item read again keeps what the user and the store gave it.
    for (auto it = entries_.begin(); it != entries_.end();) {
      const Bookmark &old = it->second;
      if (old.location() == b.location() && old.title() == b.title()) {
        b.setVisits(std::max(b.visits(), old.visits()));
        b.setRating(old.rating());
        b.setPinned(old.isPinned());
        b.setTags(old.tags());
        b.setColour(old.colour());
        if (old.lastVisited().isValid())
          b.setLastVisited(old.lastVisited());
        if (old.lastClosed().isValid())
          b.setLastClosed(old.lastClosed());
        if (old.createdValue().isValid())
          b.setCreated(old.createdValue());
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    {
      const QUuid id = b.identifier();
      entries_[id] = b;
    }
  }
  emit changed();
}

bool HistoryManager::readFeed(const QByteArray &data, const QString &source, QDomDocument *document,
                              QString *message)
{
  if (data.size() > MaximumFeedSize) {
    *message = QStringLiteral("%1: the feed is larger than %2 MB and was not read")
                 .arg(source)
                 .arg(MaximumFeedSize / (1024 * 1024));
    return false;
  }
  // A first pass bounds the nesting and refuses document type declarations
  // (and with them every entity definition) before a tree is built.
  QXmlStreamReader reader(data);
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD) {
      *message = QStringLiteral("%1:%2:%3: document type declarations are not accepted in feeds")
                   .arg(source)
                   .arg(reader.lineNumber())
                   .arg(reader.columnNumber());
      return false;
    }
    if (token == QXmlStreamReader::StartElement && ++depth > 256) {
      *message = QStringLiteral("%1:%2:%3: elements nested deeper than 256 levels")
                   .arg(source)
                   .arg(reader.lineNumber())
                   .arg(reader.columnNumber());
      return false;
    }
    if (token == QXmlStreamReader::EndElement)
      --depth;
  }
  if (reader.hasError()) {
    *message = QStringLiteral("%1:%2:%3: %4")
                 .arg(source)
                 .arg(reader.lineNumber())
                 .arg(reader.columnNumber())
                 .arg(reader.errorString());
    return false;
  }
  QDomDocument parsed;
  QString error;
  int line = 0, column = 0;
  if (!parsed.setContent(data, &error, &line, &column)) {
    *message = QStringLiteral("%1:%2:%3: %4").arg(source).arg(line).arg(column).arg(error);
    return false;
  }
  *document = parsed;
  return true;
}
