#pragma once

#include "Bookmark.h"
#include "BookmarkRecord.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QUuid>

#include <map>

#include <functional>

class EnvironmentPropertyValue;
class EnvironmentSettings;
class PropertyClass;
class QDomDocument;

// Orders identifiers as the stored maps do: the first 32-bit field, then the
// two 16-bit fields, then the eight bytes, all unsigned.
struct UuidLess
{
  bool operator()(const QUuid &a, const QUuid &b) const;
};

// The store behind a remembered list of places: recent files and projects,
// browser history and favourites, news items, waypoints.  Entries are
// bookmarks under their identifiers; the store counts visits, keeps
// attributes, answers sorted lists and keeps itself in the environment
// settings as printable text when it has a settings key.
class HistoryManager : public QObject
{
  Q_OBJECT

public:
  // Mode 1 tells entries apart by location and title, mode 0 by location
  // alone (the de-duplication rule of loading).
  HistoryManager(const QString &key, int mode, EnvironmentSettings *settings = nullptr,
                 QObject *parent = nullptr);
  ~HistoryManager() override;

  const QString &key() const { return key_; }
  int mode() const { return mode_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  bool isEmpty() const { return entries_.empty(); }
  int count() const { return int(entries_.size()); }

  bool contains(const Bookmark &bookmark) const;
  bool containsLocation(const Bookmark &bookmark) const;
  bool containsLocationAndTitle(const Bookmark &bookmark) const;
  bool isPinned(const Bookmark &bookmark) const;
  int highestId() const;
  // The entry under the bookmark's identifier (a default bookmark if none).
  Bookmark entry(const Bookmark &bookmark) const;
  QList<Bookmark> sortedBookmarks(const HistoryGrouping &grouping, int maximum) const;
  QList<Bookmark> sortedBookmarks(int key, int maximum) const
  {
    return sortedBookmarks(HistoryGrouping(key, 0, 0), maximum);
  }

  void addBookmark(const Bookmark &bookmark);
  void addFavorite(const QString &title, const QString &location, const QString &category, int rating,
                   bool pinned, const QString &tags);
  void insertBookmark(const Bookmark &bookmark);
  void setBookmark(const Bookmark &bookmark);

  void removeBookmark(const Bookmark &bookmark);
  void removeLocation(const QString &location);
  void removeFrom(const Bookmark &bookmark);
  void removeTagged(const QString &tag);

  void setVisits(const Bookmark &bookmark, int visits);
  void setRating(const Bookmark &bookmark, int rating);
  void setPinned(const Bookmark &bookmark, bool pinned);
  void setCategory(const Bookmark &bookmark, const QString &category);
  void setTags(const Bookmark &bookmark, const QString &tags);
  void setDescription(const Bookmark &bookmark, const QString &description, const QString &contentType);
  void setExtraTexts(const Bookmark &bookmark, const QStringList &texts);
  void setColour(const Bookmark &bookmark, int colour);

  // The stored form, and reading one (entries are added under new
  // identifiers, by the pruning and de-duplication rules).
  QByteArray storedText() const;
  void loadText(const QByteArray &text);
  void save();
  static void saveAll();

  // Adds the entries of an RSS 2.0 or Atom document; an entry that is
  // already there keeps its visits, rating, pin, tags and times.
  void parseFeed(const QDomDocument &document);
  // Reads feed text into a document, with limits on size and nesting; on
  // failure returns false and a message naming the source and the place.
  static bool readFeed(const QByteArray &data, const QString &source, QDomDocument *document,
                       QString *message);

  // True when the entries of this store are dropped after 60 days without a
  // visit: plain histories only, never favourites or the project history.
  bool prunesByAge() const;

  // The clock the store reads (tests give a fixed one).
  static void setClock(std::function<QDateTime()> clock);
  static QDateTime now();

  static constexpr int MaximumFeedSize = 8 * 1024 * 1024;

public slots:
  void clear();

signals:
  void changed();

private:
  template <typename F> void setField(const Bookmark &bookmark, F apply);

  QString key_;
  int mode_;
  bool enabled_ = true;
  std::map<QUuid, Bookmark, UuidLess> entries_;
  PropertyClass *propertyClass_ = nullptr;
  EnvironmentPropertyValue *value_ = nullptr;
};
