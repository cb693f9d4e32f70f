#pragma once

#include <QString>

// Decides which templates the New Project list leaves out (the main
// window's rule; the plain one hides nothing).
class ProjectTemplateFilter
{
public:
  virtual ~ProjectTemplateFilter();
  virtual bool hideTemplate(const QString &name, const QString &type,
                            const QString &templateName) const;
};
