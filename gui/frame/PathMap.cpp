#include "PathMap.h"

QStringList PathMap::components(const QString &text)
{
  return text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

void PathMap::addMapping(const Path &source, const Path &target, bool deriveRule)
{
  exact_.insert(source, target);
  if (!deriveRule)
    return;
  const QStringList a = components(source.toString());
  const QStringList b = components(target.toString());
  if (a.isEmpty() || b.isEmpty())
    return;
  int j = a.size() - 1;
  int i = b.size() - 1;
  while (a[j] == b[i] && j > 0 && i > 0) {
    --j;
    --i;
  }
  if (a[j] == b[i])
    return; // reached the start of one list without a difference
  const QStringList sourcePrefix = a.mid(0, j + 1);
  const QStringList targetPrefix = b.mid(0, i + 1);
  // At least one common trailing component, and both prefixes non-empty.
  if (sourcePrefix.size() >= a.size() || targetPrefix.size() >= b.size())
    return;
  for (const Rule &rule : rules_)
    if (rule.first == sourcePrefix)
      return;
  rules_.append(Rule(sourcePrefix, targetPrefix));
}

void PathMap::setMappings(const QStringList &pairs)
{
  clear();
  for (int k = 0; k + 1 < pairs.size(); k += 2)
    addMapping(Path(pairs[k]), Path(pairs[k + 1]), true);
}

QStringList PathMap::toStringList() const
{
  QStringList list;
  for (auto it = exact_.constBegin(); it != exact_.constEnd(); ++it)
    list << it.key().toString() << it.value().toString();
  return list;
}

void PathMap::removeMapping(const Path &path)
{
  if (exact_.remove(path) > 0)
    return;
  const QStringList parts = components(path.toString());
  for (int k = 0; k < rules_.size(); ++k)
    if (rules_[k].first == parts) {
      rules_.removeAt(k);
      return;
    }
}

void PathMap::clear()
{
  exact_.clear();
  rules_.clear();
}

Path PathMap::exactLookup(const Path &source) const { return exact_.value(source); }

Path PathMap::ruleLookup(const Path &source) const
{
  const QString text = source.toString();
  const QStringList parts = components(text);
  for (const Rule &rule : rules_) {
    if (rule.first.size() > parts.size())
      continue;
    bool match = true;
    for (int k = 0; k < rule.first.size() && match; ++k)
      match = parts[k] == rule.first[k];
    if (!match)
      continue;
    QStringList mapped = rule.second + parts.mid(rule.first.size());
    const bool absolute = text.startsWith(QLatin1Char('/'));
    return Path((absolute ? QStringLiteral("/") : QString()) + mapped.join(QLatin1Char('/')));
  }
  return Path();
}
