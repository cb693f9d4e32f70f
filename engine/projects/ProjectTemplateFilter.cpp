#include "ProjectTemplateFilter.h"

ProjectTemplateFilter::~ProjectTemplateFilter() = default;

bool ProjectTemplateFilter::hideTemplate(const QString &, const QString &, const QString &) const
{
  return false;
}
