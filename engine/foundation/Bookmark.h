#pragma once

#include "Path.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

// A place the user can return to: a file with a line and a column, a web
// page, a help topic, a news item or a diagnostic of the build log.  Passed
// by value; every bookmark made gets a number of its own (copies keep it), so
// two bookmarks for one place can still be told apart.
class Bookmark
{
public:
  enum Kind { Location = 0, SearchEntry = 1, Note = 2, Warning = 3, Error = 4 };

  // The numbers by which the bookmark windows address attributes.
  enum Attribute {
    TitleAttribute = 1,
    ImportanceAttribute = 2,
    RatingAttribute = 3,
    LocationAttribute = 4,
    LastVisitedAttribute = 7,
    LastClosedAttribute = 8,
    CategoryAttribute = 9,
    PinAttribute = 10,
    PublishedAttribute = 12,
    ChannelAttribute = 16
  };

  // Fields owned by the history, bookmark and news windows, which give them
  // their meaning; they start empty and are copied with the value.
  struct WindowFields
  {
    int count = 0;
    QString text1;
    QString text2;
    QDateTime time;
    QString text3;
    QString displayValue;
    bool displayComputed = false;
    bool flag1 = false;
    bool flag2 = false;
    QDateTime time2;
    QDateTime time3;
  };

  Bookmark();
  // The location is the path's normalised text; an empty title becomes the
  // location's file name.
  Bookmark(const Path &location, int line = -1, int column = -1, const QString &title = QString(),
           int kind = Location, const void *element = nullptr, const QString &extraText = QString(),
           int extraNumber = 0);
  // The same with the location text stored unchanged.
  Bookmark(const QString &location, int line = -1, int column = -1, const QString &title = QString(),
           int kind = Location, const void *element = nullptr, const QString &extraText = QString(),
           int extraNumber = 0);
  ~Bookmark();

  Bookmark(const Bookmark &) = default;
  Bookmark &operator=(const Bookmark &) = default;

  const QString &location() const { return m_location; }
  const QString &title() const { return m_title; }
  int line() const { return m_line; }
  int column() const { return m_column; }
  int rating() const { return m_rating; }
  int id() const { return m_id; }
  int extraNumber() const { return m_extraNumber; }
  bool isPinned() const { return m_pinned; }
  int kind() const { return m_kind; }
  const QString &category() const { return m_category; }
  const QString &extraText() const { return m_extraText; }
  const QDateTime &published() const { return m_published; }
  const QDateTime &lastVisited() const { return m_lastVisited; }
  const QDateTime &lastClosed() const { return m_lastClosed; }
  const QStringList &texts() const { return m_texts; }
  const void *element() const { return m_element; }
  int visits() const { return m_visits; }
  const QString &tags() const { return m_tags; }
  const QString &channel() const { return m_channel; }
  const QString &description() const { return m_description; }
  const QString &contentType() const { return m_contentType; }
  int colour() const { return m_colour; }
  // The text the place was found by (a match of a search, a referenced
  // name); opening the place makes it the editor's find text.  Empty when
  // made.
  const QString &findText() const { return m_findText; }
  // Made on first request (a random identifier, shared by copies made
  // afterwards); never stored, so every loaded bookmark gets a new one.
  QUuid identifier() const;
  void setIdentifier(const QUuid &identifier) { m_identifier = identifier; }
  // Set to the current time on first request.
  QDateTime created();
  const QDateTime &createdValue() const { return m_created; }
  void setCreated(const QDateTime &time) { m_created = time; }

  // Setters of the attributes; each clears the cached values.
  void setLocation(const QString &location);
  void setTitle(const QString &title);
  void setLine(int line);
  void setColumn(int column);
  void setRating(int rating);
  void setPinned(bool pinned);
  void setKind(int kind);
  void setCategory(const QString &category);
  void setExtraText(const QString &text);
  void setExtraNumber(int number);
  void setPublished(const QDateTime &time);
  void setLastVisited(const QDateTime &time);
  void setLastClosed(const QDateTime &time);
  void setTexts(const QStringList &texts);
  void setElement(const void *element);
  void setVisits(int visits);
  void setTags(const QString &tags);
  void setChannel(const QString &channel);
  void setDescription(const QString &description);
  void setContentType(const QString &type);
  void setColour(int colour);
  void setFindText(const QString &text);

  // Two values the windows cache per bookmark; cleared by every setter.
  int cachedValue(int which) const { return which ? m_cached2 : m_cached1; }
  void setCachedValue(int which, int value) { (which ? m_cached2 : m_cached1) = value; }

  WindowFields window;

private:
  void changed() { m_cached1 = m_cached2 = 0; }
  static int nextId();

  QString m_location;
  QString m_title;
  int m_line;
  int m_column;
  int m_rating;
  int m_id;
  int m_extraNumber;
  bool m_pinned;
  int m_kind;
  QString m_category;
  QString m_extraText;
  QDateTime m_published;
  QDateTime m_lastVisited;
  QDateTime m_lastClosed;
  QStringList m_texts;
  const void *m_element;
  int m_visits = 0;
  QString m_tags;
  QString m_channel;
  QString m_description;
  QString m_contentType;
  int m_colour = 0;
  QString m_findText;
  mutable QUuid m_identifier;
  QDateTime m_created;
  int m_cached1;
  int m_cached2;
};
