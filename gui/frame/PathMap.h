#pragma once
// Where the sources of a debugged program are on this machine: exact
// mappings from the paths the program records to local paths (what is
// stored with the session), and directory rules derived from them that map
// the differing leading directories, so that the other files of the same
// tree are found without asking again.

#include "Path.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

class PathMap
{
public:
  typedef QPair<QStringList, QStringList> Rule;

  void addMapping(const Path &source, const Path &target, bool deriveRule = true);
  void setMappings(const QStringList &pairs);
  QStringList toStringList() const;
  void removeMapping(const Path &path);
  // A rule of its own (leading directories looked for, their replacement),
  // unless the map has it already.
  void addRule(const QStringList &from, const QStringList &to)
  {
    if (!rules_.contains(Rule(from, to)))
      rules_.append(Rule(from, to));
  }
  void clear();

  // The exact mapping of a path; an empty path when there is none.
  Path exactLookup(const Path &source) const;
  // The path the first matching rule gives; an empty path when none does.
  Path ruleLookup(const Path &source) const;

  const QMap<Path, Path> &mappings() const { return exact_; }
  const QList<Rule> &rules() const { return rules_; }

  static QStringList components(const QString &text);

private:
  QMap<Path, Path> exact_;
  QList<Rule> rules_;
};
