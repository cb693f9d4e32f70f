#pragma once

#include "ProjectLoadProgressInterface.h"

// Opens a message group of a progress sink (when there is one) for as long
// as it lives, so every way out of a step closes its group.
class ProjectLoadProgressGroup
{
public:
  ProjectLoadProgressGroup(ProjectLoadProgressInterface *progress, const QString &text, int kind)
    : progress_(progress)
  {
    if (progress_)
      progress_->beginGroup(text, kind);
  }
  ~ProjectLoadProgressGroup()
  {
    if (progress_)
      progress_->endGroup();
  }
  ProjectLoadProgressGroup(const ProjectLoadProgressGroup &) = delete;
  ProjectLoadProgressGroup &operator=(const ProjectLoadProgressGroup &) = delete;

private:
  ProjectLoadProgressInterface *progress_;
};
