/*
 * Turns the solution's project keys into entries for a search text, in the order of the key list,
 * with nothing returned while no solution is loaded. Only the name before the first parenthesis is
 * searched.
 */
#include "ProjectIterator.h"

#include "ProjectSystem.h"

ProjectIterator::ProjectIterator(ProjectSystem *system, std::function<QString()> activeProjectKey)
  : system_(system), activeProjectKey_(std::move(activeProjectKey))
{
}

QList<MatchEntry> ProjectIterator::match(const QString &text)
{
  QList<MatchEntry> entries;
  if (!system_ || !system_->hasSolution())
    return entries;
  const QString active = activeProjectKey_ ? activeProjectKey_() : QString();
  const QStringList &keys = system_->projectNames();
  for (int i = 0; i < keys.size(); ++i) {
    const QString &key = keys[i];
    QString name = key;
    QString line = key;
    // For "P(S1,S2)" open is 1, the name is "P", the rest becomes "S1,S2" and the line "P in S1 >
    // S2"; a second "(" would end the rest.
    const int open = int(key.indexOf(QLatin1Char('(')));
    if (open >= 0) {
      name = key.left(open);
      const int next = int(key.indexOf(QLatin1Char('('), open + 1));
      QString rest = key.mid(open + 1, next < 0 ? -1 : next - open - 1);
      rest.remove(QLatin1Char(')'));
      line = name + QStringLiteral(" in ") + rest.replace(QLatin1Char(','), QStringLiteral(" > "));
    }
    const int at = find(name, text);
    if (at < 0)
      continue;
    MatchEntry entry;
    entry.text = line;
    // The name begins the line, so a position found in the name also fits the displayed text.
    entry.matchStart = at;
    entry.matchLength = int(text.size());
    entry.key = key;
    entry.index = i;
    entry.icon = QStringLiteral("project");
    if (key == active)
      entry.note = QStringLiteral("Active");
    entries << entry;
  }
  return entries;
}
