#pragma once

#include "Path.h"

#include <QDateTime>
#include <QMap>
#include <QString>

// A flat table of named text values kept in an XML file.  The table tracks
// which entries were set or removed since the file was last read or written,
// so that when another process rewrote the file meanwhile the local changes
// are laid over its new content instead of overwriting it.  Every write goes
// to a temporary file first and keeps the previous file as a backup.
class Settings
{
public:
  // The state of an entry since the last read or write.
  enum State { Unchanged = 0, Set = 1, Removed = 2 };

  struct Entry
  {
    QString value;
    int state = Unchanged;
  };

  Settings();
  // Saves (merging with changes on disk first), then frees the table.
  virtual ~Settings();

  Settings(const Settings &) = delete;
  Settings &operator=(const Settings &) = delete;

  // Sets the path, then reloads.
  bool load(const Path &path);
  // Reads the file; false when it can't be.  A missing file leaves the table
  // as it was; a file that exists but does not read is copied aside (see
  // errorString) and the settings read before the fault are taken over.
  bool reload();

  QString value(const QString &key, const QString &defaultValue = QString()) const;
  bool setValue(const QString &key, const QString &value);
  bool remove(const QString &key);
  // Removes every entry whose whole key matches the wildcard pattern
  // ('*', '?', '[...]'; '/' is an ordinary character), case-sensitive.
  void removeMatching(const QString &pattern);

  // Writes the file; false (keeping the changes) when it can't be written.
  bool save();
  // Brings the table and the file together; true when the file had changed
  // on disk since the last read or write.
  bool synchronise();
  // Empties the table and moves the file to its backup.
  void clear();

  bool isDirty() const { return dirty; }
  const Path &filePath() const { return path; }
  QString backupPath() const;
  // The text of the last failed read or write.
  const QString &errorString() const { return lastError; }

  // The escaped form used for keys and values in the file.
  static QString escape(const QString &text);

protected:
  QMap<QString, Entry> values;
  Path path;
  QDateTime fileTime;
  bool dirty;

private:
  // Reads the file into table; false when it can't be read, with *corrupt
  // set when it exists but is not a whole settings file (table then holds
  // the settings read before the fault).
  bool readFile(QMap<QString, Entry> &table, bool *corrupt = nullptr);
  // Copies the file to a name no save overwrites; the name, or empty.
  QString keepCorruptFile();
  bool writeFile();
  // What identifies one version of the file on disk: a save replaces the
  // file by a new one, so the inode changes with every write.
  struct Stamp
  {
    bool exists = false;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    qint64 size = 0;
    quint64 inode = 0;
    bool operator==(const Stamp &o) const
    {
      return exists == o.exists && seconds == o.seconds && nanoseconds == o.nanoseconds &&
             size == o.size && inode == o.inode;
    }
  };
  Stamp currentStamp() const;
  void recordStamp(const Stamp &stamp);

  Stamp stamp;
  QString lastError;
};
