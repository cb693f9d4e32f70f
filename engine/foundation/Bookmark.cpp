/*
 * Builds bookmarks and changes their attributes. The constructors with a location end in the one
 * that takes text, which fills in a missing title, and every new object draws its number from a
 * shared counter. Each setter here stores its value and then calls changed(), which zeroes both
 * cached values; a new setter must do the same or the windows may show stale ones. The identifier
 * and the creation time are filled in only when first asked for.
 */
#include "Bookmark.h"

#include <atomic>

namespace {

// "docs/list.html" gives "list.html"; text without a slash is returned whole, and text ending in
// one gives an empty name.
QString fileNameOf(const QString &location)
{
  int slash = location.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? location : location.mid(slash + 1);
}

} // namespace

int Bookmark::nextId()
{
  // Atomic, so bookmarks made on different threads never draw the same number; the first one is 0.
  static std::atomic<int> counter{0};
  return counter.fetch_add(1);
}

Bookmark::Bookmark()
  : m_line(-1), m_column(-1), m_rating(0), m_id(nextId()), m_extraNumber(0), m_pinned(false),
    m_kind(Location), m_element(nullptr), m_cached1(0), m_cached2(0)
{
}

// Delegates, so only one number is drawn and an empty title is taken from the normalised text.
Bookmark::Bookmark(const Path &location, int line, int column, const QString &title, int kind,
                   const void *element, const QString &extraText, int extraNumber)
  : Bookmark(location.toString(), line, column, title, kind, element, extraText, extraNumber)
{
}

Bookmark::Bookmark(const QString &location, int line, int column, const QString &title, int kind,
                   const void *element, const QString &extraText, int extraNumber)
  : m_location(location), m_title(title.isEmpty() ? fileNameOf(location) : title), m_line(line),
    m_column(column), m_rating(0), m_id(nextId()), m_extraNumber(extraNumber), m_pinned(false),
    m_kind(kind), m_extraText(extraText), m_element(element), m_cached1(0), m_cached2(0)
{
}

Bookmark::~Bookmark() = default;

// The title stays as it was, even when it was derived from the old location.
void Bookmark::setLocation(const QString &location) { m_location = location; changed(); }
void Bookmark::setTitle(const QString &title) { m_title = title; changed(); }
void Bookmark::setLine(int line) { m_line = line; changed(); }
void Bookmark::setColumn(int column) { m_column = column; changed(); }
void Bookmark::setRating(int rating) { m_rating = rating; changed(); }
void Bookmark::setPinned(bool pinned) { m_pinned = pinned; changed(); }
void Bookmark::setKind(int kind) { m_kind = kind; changed(); }
void Bookmark::setCategory(const QString &category) { m_category = category; changed(); }
void Bookmark::setExtraText(const QString &text) { m_extraText = text; changed(); }
void Bookmark::setExtraNumber(int number) { m_extraNumber = number; changed(); }
void Bookmark::setPublished(const QDateTime &time) { m_published = time; changed(); }
void Bookmark::setLastVisited(const QDateTime &time) { m_lastVisited = time; changed(); }
void Bookmark::setLastClosed(const QDateTime &time) { m_lastClosed = time; changed(); }
void Bookmark::setTexts(const QStringList &texts) { m_texts = texts; changed(); }
// Only the pointer is kept: the bookmark never deletes the element, and copies point to the same
// one.
void Bookmark::setElement(const void *element) { m_element = element; changed(); }

void Bookmark::setVisits(int visits) { m_visits = visits; changed(); }
void Bookmark::setTags(const QString &tags) { m_tags = tags; changed(); }
void Bookmark::setChannel(const QString &channel) { m_channel = channel; changed(); }
void Bookmark::setDescription(const QString &description) { m_description = description; changed(); }
void Bookmark::setContentType(const QString &type) { m_contentType = type; changed(); }
void Bookmark::setColour(int colour) { m_colour = colour; changed(); }
void Bookmark::setFindText(const QString &text) { m_findText = text; changed(); }

QUuid Bookmark::identifier() const
{
  // Writes a mutable member from a const method. Copies made before the first call each get an
  // identifier of their own, and setting a null one makes the next call create another.
  if (m_identifier.isNull())
    m_identifier = QUuid::createUuid();
  return m_identifier;
}

QDateTime Bookmark::created()
{
  // This is the time of the first request, not of construction; createdValue() reads the member
  // without setting it.
  if (!m_created.isValid())
    m_created = QDateTime::currentDateTime();
  return m_created;
}
