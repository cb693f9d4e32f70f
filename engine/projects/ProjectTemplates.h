#pragma once

#include "ProjectTemplateNodeList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class ProjectElement;
class ProjectSystem;
class ProjectTemplateFile;
class XMLElement;

// The project templates of a set of project-templates files, indexed by
// "template_name", and the named configuration definitions those files
// hold (the children of "configurations" elements, by "name").  Of two
// entries of one name the one indexed later wins: a later file replaces an
// earlier one, and within a file the later element.  Elements live in the
// files' documents, as long as this object.
//
// It also expands templated projects of an opened solution: the body of a
// template (the template element's children) becomes the project's folders,
// files, properties, property-group choices and configurations.
class ProjectTemplates
{
public:
  // The system file of the installation, then the templates files of the
  // target packages one and two levels below the targets directory.
  static const char defaultSearchList[];

  // Loads every existing file matching the ";"-separated patterns, in
  // order, and indexes them.
  explicit ProjectTemplates(const QString &searchList);
  ProjectTemplates(const ProjectTemplates &) = delete;
  ProjectTemplates &operator=(const ProjectTemplates &) = delete;
  virtual ~ProjectTemplates();

  XMLElement *findTemplate(const QString &name) const;
  XMLElement *findConfiguration(const QString &name) const;
  const ProjectTemplateNodeList &templates() const { return templates_; }
  const ProjectTemplateNodeList &configurations() const { return configurations_; }
  // The files loaded, in order (one that failed to load has no root).
  const std::vector<ProjectTemplateFile *> &files() const { return files_; }
  // Every non-empty template name, in index order.
  QStringList templateNames() const;

  // Applies the configuration definition of that name to the solution (its
  // configuration node, made when missing) and the project (values that
  // differ from the solution's).  Definitions it inherits are applied too,
  // each once however the inheritance loops.  False when there is no
  // definition of that name.
  bool applyConfiguration(ProjectElement *solution, ProjectElement *project, const QString &name);
  // A configuration that has no definition: made (when missing) with that
  // inheritance, then the definitions of the inherited names applied.
  void applyInheritingConfiguration(ProjectElement *solution, ProjectElement *project,
                                    const QString &name, const QString &inherited);
  // Expands one templated project; "$(Configuration)" in the elements
  // directly under the template stands for each of the configuration names.
  void expandProject(ProjectElement *solution, ProjectElement *project, XMLElement *templateElement,
                     const QStringList &configurationNames);

  // The first child element and the next sibling element of a template body.
  static XMLElement *firstChildElement(const XMLElement *element);
  static XMLElement *nextSiblingElement(const XMLElement *element);
  static QString text(const XMLElement *element, const char *name);
  static bool isTag(const XMLElement *element, const char *tag);
  // The solution's configuration node of that name, made when missing.
  static ProjectElement *configurationOf(ProjectSystem &system, ProjectElement *solution,
                                         const QString &name);

private:
  void index(XMLElement *element);
  bool apply(ProjectElement *solution, ProjectElement *project, const QString &name,
             QSet<QString> &applied);
  void expandRun(XMLElement *first, ProjectElement *node, const QStringList &names);

  std::vector<ProjectTemplateFile *> files_;
  ProjectTemplateNodeList templates_;
  ProjectTemplateNodeList configurations_;
  // The project being expanded and its solution.
  ProjectElement *solution_ = nullptr;
  ProjectElement *project_ = nullptr;
};
