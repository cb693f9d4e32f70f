#pragma once

#include <QString>

class ProjectElement;
class XMLElement;

// Something a template offers the user to add: a project file copied from
// a source, a link to a file elsewhere, or a dynamic folder.
struct TemplateChoice
{
  enum Kind
  {
    ProjectFile = 0,
    Link = 1,
    DynamicFolder = 2
  };

  QString name;
  XMLElement *element = nullptr;
  ProjectElement *parent = nullptr;
  int kind = ProjectFile;
};
