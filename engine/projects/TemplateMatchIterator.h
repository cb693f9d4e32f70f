#pragma once

#include "MatchIterator.h"

#include <QStringList>

class ProjectTemplates;

// The templates offered by name, each line the name, a dash and the
// template's description; found by either.  Both lists must outlive the
// iterator.
class TemplateMatchIterator : public MatchIterator
{
public:
  TemplateMatchIterator(ProjectTemplates *templates, QStringList *names);
  QList<MatchEntry> match(const QString &text) override;

private:
  ProjectTemplates *templates_;
  QStringList *names_;
};
