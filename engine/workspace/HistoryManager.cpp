#include "HistoryManager.h"

#include "BookmarkStream.h"
#include "EnvironmentPropertyValue.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"

#include <QDomDocument>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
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

// A zone's offset from UTC in seconds: "+hhmm", "-hh:mm", "Z" or one of the
// names RFC 822 gives; a zone of another name counts as UTC.
int zoneOffset(const QString &zone)
{
  static const QRegularExpression numeric(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})?$"));
  const QRegularExpressionMatch m = numeric.match(zone);
  if (m.hasMatch()) {
    const int seconds = m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60;
    return m.captured(1) == QLatin1String("-") ? -seconds : seconds;
  }
  static const struct { const char *name; int hours; } names[] = {
    {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
  for (const auto &n : names)
    if (zone.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
      return n.hours * 3600;
  return 0;
}

// The instant of a date and time written in a zone, in local time.
QDateTime instant(const QDate &date, const QTime &time, int offset)
{
  if (!date.isValid() || !time.isValid())
    return QDateTime();
  return QDateTime(date, time, Qt::UTC).addSecs(-offset).toLocalTime();
}

// ISO 8601 as feeds write it: a date, optionally a time (seconds and their
// fraction optional) and a zone; a time without a zone is UTC.
QDateTime isoDate(const QString &text)
{
  static const QRegularExpression form(QStringLiteral(
    "^(\\d{4})-(\\d{2})-(\\d{2})(?:[Tt ](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?)?\\s*(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
  const QRegularExpressionMatch m = form.match(text.trimmed());
  if (!m.hasMatch())
    return QDateTime();
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  const QString zone = m.captured(7);
  return instant(date, time, zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0 ? 0 : zoneOffset(zone));
}

// An RSS date: RFC 822 ("Tue, 10 Jun 2003 04:00:00 GMT"; the day name, the
// seconds and the time are optional, hours may have one digit, the year
// two), or ISO 8601, which feeds also write there.  A comment may follow
// the time ("+0000 (UTC)"); standing in place of the zone it names it.
QDateTime rssDate(const QString &text)
{
  static const QRegularExpression form(QStringLiteral(
    "^(?:[A-Za-z]+\\s*,?\\s*)?(\\d{1,2})\\s+([A-Za-z]{3,})\\.?,?\\s+(\\d{2}|\\d{4})"
    "(?:,?\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([A-Za-z]+|[+-]\\d{2}:?\\d{2}))?"
    "(?:\\s*\\(\\s*([A-Za-z]*)[^)]*\\)?.*)?)?\\s*$"));
  const QString trimmed = text.trimmed();
  const QRegularExpressionMatch m = form.match(trimmed);
  if (!m.hasMatch())
    return isoDate(trimmed);
  static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  int month = 0;
  const QString name = m.captured(2).left(3).toLower();
  for (int i = 0; i < 12; ++i)
    if (name == QLatin1String(months[i]))
      month = i + 1;
  if (!month)
    return QDateTime();
  int year = m.captured(3).toInt();
  if (m.captured(3).size() == 2)
    year += year < 50 ? 2000 : 1900;
  const bool timed = !m.captured(4).isEmpty();
  const bool commented = m.capturedStart(8) >= 0;
  QString zone = m.captured(7);
  if (zone.isEmpty() && commented)
    zone = m.captured(8);
  // A time without a zone says nothing of the instant.
  if (timed && zone.isEmpty() && !commented)
    return QDateTime();
  const QTime time = timed ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
  return instant(QDate(year, month, m.captured(1).toInt()), time, zoneOffset(zone));
}

// Every entity reference of HTML text (named, decimal or hexadecimal)
// made its character.
QString decodeHtmlEntities(const QString &text)
{
  static const QHash<QString, QString> named = [] {
    QHash<QString, QString> h;
    static const struct { const char *name; char32_t ch; } table[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xa0},
      {"copy", 0xa9}, {"reg", 0xae}, {"trade", 0x2122}, {"middot", 0xb7}, {"hellip", 0x2026},
      {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201c},
      {"rdquo", 0x201d}, {"laquo", 0xab}, {"raquo", 0xbb}, {"bull", 0x2022}, {"deg", 0xb0},
      {"euro", 0x20ac}, {"pound", 0xa3}, {"yen", 0xa5}, {"cent", 0xa2}, {"sect", 0xa7}, {"para", 0xb6},
      {"times", 0xd7}, {"divide", 0xf7}, {"plusmn", 0xb1}, {"micro", 0xb5}, {"shy", 0xad},
      {"iexcl", 0xa1}, {"iquest", 0xbf}, {"szlig", 0xdf}, {"Agrave", 0xc0}, {"Aacute", 0xc1},
      {"Acirc", 0xc2}, {"Atilde", 0xc3}, {"Auml", 0xc4}, {"Aring", 0xc5}, {"AElig", 0xc6},
      {"Ccedil", 0xc7}, {"Egrave", 0xc8}, {"Eacute", 0xc9}, {"Ecirc", 0xca}, {"Euml", 0xcb},
      {"Igrave", 0xcc}, {"Iacute", 0xcd}, {"Icirc", 0xce}, {"Iuml", 0xcf}, {"Ntilde", 0xd1},
      {"Ograve", 0xd2}, {"Oacute", 0xd3}, {"Ocirc", 0xd4}, {"Otilde", 0xd5}, {"Ouml", 0xd6},
      {"Oslash", 0xd8}, {"Ugrave", 0xd9}, {"Uacute", 0xda}, {"Ucirc", 0xdb}, {"Uuml", 0xdc},
      {"Yacute", 0xdd}, {"agrave", 0xe0}, {"aacute", 0xe1}, {"acirc", 0xe2}, {"atilde", 0xe3},
      {"auml", 0xe4}, {"aring", 0xe5}, {"aelig", 0xe6}, {"ccedil", 0xe7}, {"egrave", 0xe8},
      {"eacute", 0xe9}, {"ecirc", 0xea}, {"euml", 0xeb}, {"igrave", 0xec}, {"iacute", 0xed},
      {"icirc", 0xee}, {"iuml", 0xef}, {"ntilde", 0xf1}, {"ograve", 0xf2}, {"oacute", 0xf3},
      {"ocirc", 0xf4}, {"otilde", 0xf5}, {"ouml", 0xf6}, {"oslash", 0xf8}, {"ugrave", 0xf9},
      {"uacute", 0xfa}, {"ucirc", 0xfb}, {"uuml", 0xfc}, {"yacute", 0xfd}, {"yuml", 0xff}};
    for (const auto &e : table)
      h.insert(QLatin1String(e.name), QString::fromUcs4(&e.ch, 1));
    return h;
  }();
  static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"));
  QString result;
  qsizetype at = 0;
  QRegularExpressionMatchIterator it = reference.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    result += text.mid(at, m.capturedStart() - at);
    at = m.capturedEnd();
    const QString body = m.captured(1);
    QString replacement = m.captured(0);
    if (body.startsWith(QLatin1Char('#'))) {
      bool ok = false;
      const bool hex = body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
      const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
      if (ok && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)) {
        const char32_t c = code;
        replacement = QString::fromUcs4(&c, 1);
      }
    } else if (named.contains(body)) {
      replacement = named.value(body);
    }
    result += replacement;
  }
  result += text.mid(at);
  return result;
}

// The text of HTML as it reads: tags and comments dropped, the contents of
// script, style and applet elements too; a "<" that starts no tag (followed
// by no letter, "/", "!" or "?") or whose tag is never closed stays text.
// Entity references are left for decodeHtmlEntities.
QString htmlWithoutTags(const QString &html)
{
  QString text;
  const qsizetype n = html.size();
  qsizetype i = 0;
  // The index just past the ">" of the markup starting at "<" at, or -1.
  const auto markupEnd = [&](qsizetype at) -> qsizetype {
    if (html.mid(at, 4) == QLatin1String("<!--")) {
      const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
      return end < 0 ? -1 : end + 3;
    }
    QChar quote;
    for (qsizetype k = at + 1; k < n; ++k) {
      const QChar c = html.at(k);
      if (!quote.isNull()) {
        if (c == quote)
          quote = QChar();
      } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        quote = c;
      } else if (c == QLatin1Char('>')) {
        return k + 1;
      }
    }
    return -1;
  };
  while (i < n) {
    const QChar c = html.at(i);
    const QChar next = i + 1 < n ? html.at(i + 1) : QChar();
    const bool starts = c == QLatin1Char('<') && (next.isLetter() || next == QLatin1Char('/') ||
                                                  next == QLatin1Char('!') || next == QLatin1Char('?'));
    const qsizetype end = starts ? markupEnd(i) : -1;
    if (end < 0) {
      text += c;
      ++i;
      continue;
    }
    // An element whose contents are no text: skip to its end tag.
    static const QRegularExpression hidden(QStringLiteral("^<(script|style|applet)(?=[\\s/>])"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = hidden.match(QStringView(html).mid(i, end - i));
    i = end;
    if (m.hasMatch()) {
      const QString close = QStringLiteral("</") + m.captured(1);
      const qsizetype at = html.indexOf(close, i, Qt::CaseInsensitive);
      if (at < 0) {
        i = n;
      } else {
        const qsizetype after = markupEnd(at);
        i = after < 0 ? n : after;
      }
    }
  }
  return text;
}

// The base URI an element's relative references resolve against: the
// xml:base attributes of the element and its ancestors, outermost first.
QUrl baseOf(const QDomElement &element)
{
  QStringList bases;
  for (QDomNode n = element; !n.isNull() && n.isElement(); n = n.parentNode())
    if (n.toElement().hasAttribute(QStringLiteral("xml:base")))
      bases.prepend(n.toElement().attribute(QStringLiteral("xml:base")).trimmed());
  QUrl base;
  for (const QString &b : std::as_const(bases))
    base = base.resolved(QUrl(b));
  return base;
}

// An Atom entry's link: its alternate representation, the first link with
// rel "alternate" or no rel, a web page before other types (RFC 4287).
QString atomLink(const QDomElement &entry)
{
  QDomElement chosen;
  for (QDomElement link = entry.firstChildElement(QStringLiteral("link")); !link.isNull();
       link = link.nextSiblingElement(QStringLiteral("link"))) {
    const QString rel = link.attribute(QStringLiteral("rel")).trimmed();
    if (!rel.isEmpty() && rel != QLatin1String("alternate") &&
        rel != QLatin1String("http://www.iana.org/assignments/relation/alternate"))
      continue;
    const QString type = link.attribute(QStringLiteral("type")).trimmed().toLower();
    const bool page = type.isEmpty() || type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml");
    if (page) {
      chosen = link;
      break;
    }
    if (chosen.isNull())
      chosen = link;
  }
  if (chosen.isNull())
    return QString();
  const QString href = chosen.attribute(QStringLiteral("href")).trimmed();
  const QUrl base = baseOf(chosen);
  return base.isEmpty() ? href : base.resolved(QUrl(href)).toString();
}

// An RSS item's link: its "link", else its guid unless isPermaLink is "false".
QString rssLink(const QDomElement &item)
{
  const QString link = textBelow(item, QStringLiteral("link")).trimmed();
  if (!link.isEmpty())
    return link;
  const QDomElement guid = firstBelow(item, QStringLiteral("guid"));
  if (guid.isNull() || guid.attribute(QStringLiteral("isPermaLink")).trimmed().toLower() == QLatin1String("false"))
    return QString();
  return guid.text().trimmed();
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
      const QDomElement title = firstBelow(item, QStringLiteral("title"));
      const QString titleText = title.text().simplified();
      // A title written as HTML shows as the text it reads as.
      b.setTitle((title.attribute(QStringLiteral("type")).trimmed() == QLatin1String("html")
                    ? decodeHtmlEntities(htmlWithoutTags(titleText))
                    : decodeReferences(titleText)).simplified());
      if (b.title().isEmpty())
        continue;
      b.setLocation(atomLink(item));
      b.setCategory(channel);
      const QDomElement content = firstBelow(item, QStringLiteral("content"));
      const QDomNode first = content.firstChild();
      QString description = first.isText() ? first.toText().data() : QString();
      b.setContentType(content.attribute(QStringLiteral("type")));
      if (b.contentType() == QLatin1String("html"))
        description.remove(emptyParagraph);
      b.setDescription(description);
      // "updated" is the date every entry has; "published" the first one.
      QString date = textBelow(item, QStringLiteral("published")).trimmed();
      if (date.isEmpty())
        date = textBelow(item, QStringLiteral("updated")).trimmed();
      b.setPublished(isoDate(date));
    } else {
      b.setTitle(textBelow(item, QStringLiteral("title")).simplified());
      if (b.title().isEmpty())
        continue;
      b.setLocation(rssLink(item));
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

namespace
{
// Whether a document type declaration's text holds an internal subset: a
// "[" outside the quoted literals of its external identifier.
bool hasInternalSubset(QStringView declaration)
{
  QChar quote;
  for (const QChar c : declaration) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
    } else if (c == QLatin1Char('[')) {
      return true;
    }
  }
  return false;
}
} // namespace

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
    // A declaration naming only its external subset (RSS 0.91's, say)
    // defines nothing here, since no external entity is ever fetched; an
    // internal subset could define entities and is refused.
    if (token == QXmlStreamReader::DTD && hasInternalSubset(reader.text())) {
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
