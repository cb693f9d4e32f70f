#pragma once

#include "MatchIterator.h"

#include <functional>

class ProjectElement;
class ProjectSystem;

// The public build configurations of the active project's solution (the
// loaded solution when no project is active), sorted.
class ConfigurationIterator : public MatchIterator
{
public:
  ConfigurationIterator(ProjectSystem *system, std::function<ProjectElement *()> activeProject);
  QList<MatchEntry> match(const QString &text) override;

private:
  ProjectSystem *system_;
  std::function<ProjectElement *()> activeProject_;
};
