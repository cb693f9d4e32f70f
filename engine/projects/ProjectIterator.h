#pragma once

#include "MatchIterator.h"

#include <functional>

class ProjectSystem;

// The projects of the loaded solution by key; a project of a nested
// solution ("P(S1,S2)") is shown as "P in S1 > S2" and found by its name
// only.  The active project's entry is noted "Active".
class ProjectIterator : public MatchIterator
{
public:
  // activeProjectKey gives the key the active-project selector shows.
  ProjectIterator(ProjectSystem *system, std::function<QString()> activeProjectKey);
  QList<MatchEntry> match(const QString &text) override;

private:
  ProjectSystem *system_;
  std::function<QString()> activeProjectKey_;
};
