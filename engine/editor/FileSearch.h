#pragma once
// Find in files over a list of files or a folder tree: every line that
// holds a match of a find request, as (file, line, column, text) rows.
//
// The walk is safe on any tree: links to folders are followed once (a set
// of visited folders, by device and inode, ends link loops and stops a
// folder reached twice from being searched twice), only regular files are
// opened (never a FIFO or a device, which could block), files holding a
// zero byte in their first block are binary and skipped, unreadable files
// and folders are counted and skipped, and files are mapped rather than
// read so that a huge file costs no heap.  Files are searched on several
// threads; rows come out grouped by file in the order of the walk.

#include "FindParameters.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

struct FileSearchMatch {
  int line = 0;     // from 1
  int column = 0;   // from 1, in UTF-16 units of the line as read
  int length = 0;   // of the match
  QString text;     // the whole line, without its line break
};

struct FileSearchResult {
  QString file;
  QVector<FileSearchMatch> matches;
};

class FileSearch {
public:
  FileSearch() = default;

  // The request: findText, the flags RegExp, WholeWord and MatchCase.
  void setParameters(const FindParameters &params) { params_ = params; }
  // File-name patterns ("*.c *.h", "C Files (*.c *.h)", "*.c;*.h"); empty,
  // "*" or "*.*" takes every file.
  void setFileTypes(const QString &fileTypes);
  QStringList filePatterns() const { return patterns_; }
  bool matchesFileName(const QString &name) const;
  void setThreads(int threads) { threads_ = qMax(1, threads); }
  // Half the processors, from 2 to 8.
  static int defaultThreads();
  // Leave out files and folders whose names start with "." (the IDE's
  // folder search does; grep does not).
  void setSkipHidden(bool on) { skipHidden_ = on; }
  // Called on the searching thread as each file of a search is done, in the
  // order of the list: (files done, files in the search).
  void setProgressReceiver(std::function<void(int, int)> receiver) { progress_ = std::move(receiver); }
  // Set from another thread to stop the search soon.
  void cancel() { cancelled_ = true; }
  bool wasCancelled() const { return cancelled_; }

  // Files of a folder (and of every folder below it when recursive), in
  // name order, folders before their successors; patterns applied.
  QStringList collectFiles(const QString &folder, bool recursive);
  // Searches the files; onFile is called for each file with a match, in
  // the order of the list, on the calling thread.
  void searchFiles(const QStringList &files, const std::function<void(const FileSearchResult &)> &onFile);
  // Both together.
  void searchFolder(const QString &folder, bool recursive,
                    const std::function<void(const FileSearchResult &)> &onFile);
  // One file's matching lines; false when it could not be read or is binary.
  bool searchFile(const QString &file, FileSearchResult &result) const;
  // The matching lines of a text already in memory (an open document).
  void searchLines(const QStringList &lines, FileSearchResult &result) const;

  int filesSearched() const { return filesSearched_; }
  int filesSkipped() const { return filesSkipped_; }   // unreadable or binary
  int foldersSkipped() const { return foldersSkipped_; } // unreadable or seen before
  QStringList errors() const { return errors_; }

private:
  // The compiled patterns of one thread: the request's, and for regular
  // expressions the same over a whole text with ^ and $ at line ends, which
  // finds the next line worth trying.
  struct Matcher {
    FindRegExp rx;
    QRegularExpression whole;
    bool useWhole = false;
  };
  Matcher makeMatcher() const;
  bool searchFile(const QString &file, FileSearchResult &result, Matcher &matcher) const;
  bool searchBytes(const char *data, qint64 size, FileSearchResult &result, Matcher &matcher) const;
  void searchLine(FindRegExp &rx, const QString &line, int number, FileSearchResult &result) const;

  FindParameters params_;
  QStringList patterns_;
  int threads_ = defaultThreads();
  bool skipHidden_ = false;
  std::atomic<bool> cancelled_{false};
  int filesSearched_ = 0;
  int filesSkipped_ = 0;
  int foldersSkipped_ = 0;
  QStringList errors_;
  std::function<void(int, int)> progress_;
};
