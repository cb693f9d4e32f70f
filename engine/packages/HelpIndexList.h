#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class HelpContentsItem;

// One page of a word's index list: the contents node id, the item it
// names (bound on first use, within the tree of the file it was read
// from) and the word's weight on that page.
struct HelpIndexEntry
{
  qint32 id = 0;
  qint32 count = 0;
  const HelpContentsItem *fileRoot = nullptr;
  mutable const HelpContentsItem *item = nullptr;
  mutable bool bound = false;
};
using HelpIndexPage = QList<HelpIndexEntry>;

// One page found by a help search.
struct HelpSearchResult
{
  QString title;
  QString link;
  int total = 0;
  int hits = 0;
};

// The word index of the help: for each word (folded to lower case) the
// pages it occurs on.  The lists of every contents file read are kept
// side by side, so the documentation of a package never hides the pages
// of the shipped documentation.
class HelpIndexList
{
public:
  void clear() { words_.clear(); }
  void add(const QString &word, const HelpIndexPage &pages);
  // Drops the entries read from the contents files under these roots.
  void removeFiles(const std::function<bool(const HelpContentsItem *)> &isDropped);
  const HelpIndexPage *pages(const QString &word) const;
  int wordCount() const { return int(words_.size()); }

  // Runs a search: every word's pages, ranked by the sum of the counts of
  // the words found on them, highest first.
  QList<HelpSearchResult> search(const QStringList &words) const;

private:
  QHash<QString, HelpIndexPage> words_;
};

// The words of a search text: maximal runs of A-Z, a-z, 0-9 and
// ! # $ % & / @ \ _ - (the text taken as Latin-1), in order.
QStringList tokenizeHelpSearch(const QString &text);
bool isHelpWordCharacter(char c);
