#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>


// What the up-to-date checks read beside the outputs of a build directory
// (each step's record of its commands and the compiler's dependency file),
// kept in one file of that directory, ".steps.state", so that a build that
// finds its steps up to date reads one file per directory instead of
// opening and reading two per step.
//
// The files themselves stay what every builder writes and reads: the state
// only remembers a file's contents under what stat says of it (modification
// and change times, size and inode), and a file that stat shows changed in
// any way (written, replaced, removed) is read again.  A file changed less
// than racyNanoseconds before it is looked at is never remembered: on a file
// system with coarse times it could change again without its times
// changing.
class StepStateFile
{
public:
  StepStateFile() = default;
  // It points into itself (the directory looked in last).
  StepStateFile(const StepStateFile &) = delete;
  StepStateFile &operator=(const StepStateFile &) = delete;

  // What stat says of a file; modified is -1 for a file that does not exist.
  struct Stamp
  {
    qint64 modified = -1;
    qint64 changed = -1;
    qint64 size = -1;
    quint64 inode = 0;
    bool exists() const { return modified >= 0; }
    bool operator==(const Stamp &o) const
    {
      return modified == o.modified && changed == o.changed && size == o.size && inode == o.inode;
    }
  };
  static Stamp stampOf(const QString &path);
  // The path as the file system takes it (QFile::encodeName), written into
  // buffer when it is plain ASCII and fits (most build paths: no allocation
  // for each of the thousands of looks of a build), else into spare.
  static const char *encodedPath(const QString &path, char *buffer, qsizetype size, QByteArray &spare);
  static const qint64 racyNanoseconds = 2000000000;

  // The two files beside an output that the state keeps: the step's record
  // and the compiler's dependency file.
  enum Part
  {
    Record,
    Dependencies
  };

  // The state's name in a build directory.
  static QString fileName();

  // The contents of the file (an absolute, clean path) as the state
  // remembers them under this stamp; false when it does not.  The bytes
  // may be the state's own (not copied): they last as long as the state.
  bool lookUp(const QString &path, const Stamp &stamp, QByteArray &bytes);
  // Remembers what was read of the file while it had this stamp (unless it
  // changed too recently to be sure of).
  void remember(const QString &path, const Stamp &stamp, const QByteArray &bytes);

  // How the state's own file is read and written: at once, or through the
  // hook a program sets (one that watches what a build looks at leaves the
  // state out: it stands in only for files whose status is looked at).
  using Access = std::function<void(const std::function<void()> &)>;
  static void setAccess(Access access);

  // Stamps taken ahead.  As a directory's state is read, a helper thread
  // takes the stamps of the files it keeps and of the outputs they lie
  // beside ("X" for ".X.cmd"), while the build goes on with its other
  // work.  Each such stamp stands in for the stat of its file once, as if
  // that stat had been made a moment earlier.  The stamps belong to a
  // generation of the files, which the caller names: naming another one
  // (the build may have written files since) drops every stamp not used
  // yet, and generation 0 (the start) takes none.
  void setFilesGeneration(quint64 generation);
  // The stamp of the file now: taken ahead when there is one, else from
  // stat.  The directory's state is read first when it has not been.
  Stamp stampNow(const QString &path);
  // stampNow and lookUp at once: the file's stamp now, and whether the
  // state remembers its contents under it (then in bytes).
  bool lookUpNow(const QString &path, Stamp &stamp, QByteArray &bytes);
  // The stamp of the file taken ahead, in a directory whose state was read
  // already; false (and no state read) when there is none.
  bool takeStampTakenAhead(const QString &path, Stamp &stamp);
  // The stamp taken ahead of the first prerequisite that a dependency file
  // kept by the state names (an absolute path, as the compiler wrote it),
  // when that is this path (absolute and clean).  False when there is
  // none; no state is read for it.
  bool takePrerequisiteStamp(const QString &dependencyFile, const QString &prerequisite, Stamp &stamp);
  // Waits until the helper threads have taken every stamp they are to.
  void finishTakingStamps();

  // Writes the state of each directory whose state changed, through a
  // temporary file renamed over the old one.  False when one could not be
  // written.
  bool save();

private:
  struct Ahead;
  struct Entry
  {
    Stamp stamp;
    QByteArray bytes;
    // The stamps taken ahead of this file and of the output it is the
    // record of: their places in the directory's Ahead, or -1.
    int ahead = -1;
    int outputAhead = -1;
    // For a dependency file, its first prerequisite's.
    int prerequisiteAhead = -1;
  };
  struct Directory
  {
    QHash<QString, Entry> entries; // by file name
    // The state's file as read, which the entries read from it point into.
    QByteArray text;
    bool changed = false;
    std::shared_ptr<Ahead> ahead;
  };
  Directory &directoryOf(const QString &path, QString &name);
  static void load(const QString &directory, Directory &into);
  static void takeAhead(const QString &directory, Directory &state);
  bool taken(const Directory &state, int slot, Stamp &stamp) const;
  const Directory *loadedDirectoryOf(const QString &path, QStringView &name) const;
  static void removeAbandonedTemporaries(const QString &directory);
  bool write(const QString &directory, const Directory &state);

  QHash<QString, Directory> directories_;
  // The directory looked in last: the steps of a folder come one after
  // another.  (Null whenever directories_ gains one, which may move them.)
  Directory *lastDirectory_ = nullptr;
  QString lastDirectoryPath_;
  quint64 filesGeneration_ = 0;
};
