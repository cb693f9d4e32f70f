#include "HelpIndexList.h"

#include "HelpContentsItem.h"

#include <algorithm>

bool isHelpWordCharacter(char c)
{
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    return true;
  switch (c) {
  case '!': case '#': case '$': case '%': case '&': case '/': case '@': case '\\': case '_': case '-':
    return true;
  default:
    return false;
  }
}

QStringList tokenizeHelpSearch(const QString &text)
{
  const QByteArray latin = text.toLatin1();
  QStringList words;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= latin.size(); ++i) {
    const bool word = i < latin.size() && isHelpWordCharacter(latin[i]);
    if (word && start < 0)
      start = i;
    else if (!word && start >= 0) {
      words << QString::fromLatin1(latin.mid(start, i - start));
      start = -1;
    }
  }
  return words;
}

void HelpIndexList::add(const QString &word, const HelpIndexPage &pages)
{
  words_[word.toLower()] += pages;
}

void HelpIndexList::removeFiles(const std::function<bool(const HelpContentsItem *)> &isDropped)
{
  for (auto it = words_.begin(); it != words_.end();) {
    HelpIndexPage &list = it.value();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const HelpIndexEntry &e) { return isDropped(e.fileRoot); }),
               list.end());
    if (list.isEmpty())
      it = words_.erase(it);
    else
      ++it;
  }
}

const HelpIndexPage *HelpIndexList::pages(const QString &word) const
{
  auto it = words_.constFind(word.toLower());
  return it == words_.constEnd() ? nullptr : &it.value();
}

QList<HelpSearchResult> HelpIndexList::search(const QStringList &words) const
{
  std::vector<HelpSearchResult> results; // sorted by link
  for (const QString &word : words) {
    const HelpIndexPage *list = pages(word);
    if (!list)
      continue;
    for (const HelpIndexEntry &entry : *list) {
      if (!entry.bound) {
        entry.bound = true;
        entry.item = nullptr;
        if (entry.fileRoot)
          entry.fileRoot->walk([&](const HelpContentsItem *i) {
            if (!entry.item && i->id() == entry.id)
              entry.item = i;
          });
      }
      if (!entry.item)
        continue;
      const QString link = entry.item->link(true);
      auto at = std::lower_bound(results.begin(), results.end(), link,
                                 [](const HelpSearchResult &r, const QString &l) { return r.link < l; });
      if (at == results.end() || at->link != link)
        at = results.insert(at, HelpSearchResult{entry.item->title(), link, 0, 0});
      at->total += entry.count;
      at->hits += 1;
    }
  }
  std::stable_sort(results.begin(), results.end(),
                   [](const HelpSearchResult &a, const HelpSearchResult &b) { return a.total > b.total; });
  return QList<HelpSearchResult>(results.begin(), results.end());
}
