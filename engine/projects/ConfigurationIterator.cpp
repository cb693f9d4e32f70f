#include "ConfigurationIterator.h"

#include "ProjectSystem.h"

ConfigurationIterator::ConfigurationIterator(ProjectSystem *system,
                                             std::function<ProjectElement *()> activeProject)
  : system_(system), activeProject_(std::move(activeProject))
{
}

QList<MatchEntry> ConfigurationIterator::match(const QString &text)
{
  QList<MatchEntry> entries;
  if (!system_)
    return entries;
  ProjectElement *project = activeProject_ ? activeProject_() : nullptr;
  ProjectElement *solution = project ? ProjectSystem::solutionOf(project) : system_->solution();
  for (const QString &name :
       system_->configurationNames(solution, ProjectSystem::WithVisible)) {
    const int at = find(name, text);
    if (at < 0)
      continue;
    MatchEntry entry;
    entry.text = name;
    entry.matchStart = at;
    entry.matchLength = int(text.size());
    entry.icon = QStringLiteral("configuration");
    entries << entry;
  }
  return entries;
}
