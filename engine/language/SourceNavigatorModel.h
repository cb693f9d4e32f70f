#pragma once

#include "ClangNavigator.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ClangInterface;

// What the source navigator knows of a project: the functions, variables,
// classes and typedefs libclang declares in its sources, one entry per
// symbol (its definition when there is one), and the references to a
// symbol across the sources.
class SourceNavigatorModel
{
public:
  enum Category { Functions = 0, Variables = 1, Classes = 2, Typedefs = 3 };

  // A place in a file; line and column 0-based, line -1 for none.
  struct Location
  {
    QString file;
    int line = -1;
    int column = 0;
    bool operator<(const Location &o) const
    {
      return file != o.file ? file < o.file : line != o.line ? line < o.line : column < o.column;
    }
    bool operator==(const Location &o) const { return file == o.file && line == o.line && column == o.column; }
  };

  struct Entry
  {
    int category = Functions;
    QString usr;
    QString displayName;
    Location location;
    bool isDefinition = false;
  };

  // One diagnostic of a parse: kind 0 plain, 2 note, 3 warning, 4 error,
  // 5 fatal; the file name absolute.
  struct Diagnostic
  {
    QString file;
    int line = 0;
    int column = 0;
    QString message;
    int kind = 0;
  };
  // What indexing one source reported: that it did not parse, or the
  // diagnostics of its parse with the arguments it was parsed with.
  struct ParseReport
  {
    QString path;
    QStringList arguments;
    bool failed = false;
    std::vector<Diagnostic> diagnostics;
  };

  // The log kind of a libclang diagnostic severity (0 ignored .. 4 fatal).
  static int diagnosticKind(int severity);

  // The category of a declaration's cursor kind; -1 for kinds not listed.
  static int categoryOf(int cursorKind);
  static QString categoryName(int category);

  // Parses every source (its whole argument list, the path last) and keeps
  // one entry per USR: the last definition among its declarations, else the
  // first.  A source that does not parse adds "Parsing failed" to the log;
  // its diagnostics are logged as "file:line:column: message".  Stops early
  // when stop() says so.  False without a bridge.
  bool index(ClangInterface *bridge, const QList<ClangNavigator::ProjectSource> &sources,
             const std::function<bool()> &stop = {});
  void clear() { entries_.clear(); }

  const std::vector<Entry> &entries() const { return entries_; }
  // The entries whose name, cut before its first "(", contains the filter
  // text (trimmed, any case); every entry for an empty filter.  The match
  // start of each goes to starts when given.
  std::vector<const Entry *> matching(const QString &filter, std::vector<int> *starts = nullptr) const;
  QStringList log() const { return log_; }
  // The sources of the last indexing that failed or had diagnostics, in
  // the order parsed.
  const std::vector<ParseReport> &reports() const { return reports_; }

  // Every place in the sources that refers to the symbol, each once, in
  // file and line order.
  static std::vector<Location> references(ClangInterface *bridge, const QList<ClangNavigator::ProjectSource> &sources,
                                          const QString &usr);

private:
  std::vector<Entry> entries_;
  QStringList log_;
  std::vector<ParseReport> reports_;
};
