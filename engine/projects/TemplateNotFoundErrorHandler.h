#pragma once

#include <QString>

class ProjectTemplates;

// Asked when opening a solution meets a templated project that names no
// template: true means templateName holds the template to use.
class TemplateNotFoundErrorHandler
{
public:
  virtual ~TemplateNotFoundErrorHandler();
  virtual bool chooseTemplate(ProjectTemplates *templates, const QString &projectName,
                              QString &templateName) = 0;
};
