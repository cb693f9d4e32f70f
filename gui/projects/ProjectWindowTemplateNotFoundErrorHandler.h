#pragma once
// The Project Explorer's answer when a solution being opened holds a
// templated project that names no template: the user picks one in the
// template chooser, and may have the choice go for every further project.

#include "TemplateNotFoundErrorHandler.h"

#include <QString>

class QWidget;

class ProjectWindowTemplateNotFoundErrorHandler : public TemplateNotFoundErrorHandler
{
public:
  explicit ProjectWindowTemplateNotFoundErrorHandler(QWidget *parent) : parent_(parent) {}
  bool chooseTemplate(ProjectTemplates *templates, const QString &projectName, QString &templateName) override;

private:
  QWidget *parent_;
  QString remembered_;
  bool forAll_ = false;
};
