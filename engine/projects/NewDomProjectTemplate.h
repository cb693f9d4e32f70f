#pragma once

#include "NewProjectTemplate.h"
#include "TemplateChoice.h"
#include "TemplateWizardChoices.h"

#include <QList>
#include <QStringList>

#include <functional>

class ProjectTemplateFilter;
class PropertyValueList;
class ProjectTemplates;
class XMLElement;

// A New Project entry made from a template of a project-templates file.
// createProject makes the project and collects what the user may choose
// (files, links, dynamic folders, properties, property groups and
// configurations); the wizard's pages show those and hand the answers back
// as TemplateWizardChoices; finishProject applies them.
class NewDomProjectTemplate : public NewProjectTemplate
{
public:
  // templates supplies the configuration definitions and must outlive the
  // entry.
  NewDomProjectTemplate(QObject *parent, ProjectTemplates *templates, XMLElement *element,
                        const QString &packageName, const QString &cpuName,
                        const QString &cpuManufacturer, const QString &boardName,
                        const QString &boardManufacturer, const QString &projectType,
                        const QString &description);
  ~NewDomProjectTemplate() override;

  // The New Project list's entries for every template the filter lets
  // through, in index order (owned by parent).
  static QList<NewDomProjectTemplate *> entries(ProjectTemplates *templates,
                                                const ProjectTemplateFilter *filter,
                                                QObject *parent);

  bool hasSettingsPages() const override;
  ProjectElement *createProject(ProjectElement *solution, const QString &name,
                                const QString &directory) override;
  void finishProject(ProjectElement *solution, ProjectElement *project,
                     bool *importAllFiles) override;

  // The titles of the pages the wizard shows for this entry, in order.
  QStringList settingsPageTitles() const;
  void setWizardChoices(const TemplateWizardChoices &choices) { wizardChoices_ = choices; }

  XMLElement *element() const { return element_; }
  const QString &packageName() const { return packageName_; }
  const QStringList &propertiesToChoose() const { return propertiesToChoose_; }
  const QStringList &groupsToChoose() const { return groupsToChoose_; }
  const QList<TemplateChoice> &choices() const { return choices_; }
  // The "Common" values of the made project that the template leaves to
  // the user: its properties to choose, then its property groups; null
  // when there are none.  The caller owns the list.
  PropertyValueList *settingsValues() const;
  // The names of the configurations offered.
  QStringList configurationNames() const;
  // Files that could not be copied, with their source and target.
  const QStringList &messages() const { return messages_; }
  // Opens a created file whose element asks for it ("action" "open").
  void setFileOpener(std::function<void(const QString &)> opener) { opener_ = opener; }

private:
  void firstPass(XMLElement *first, ProjectElement *node);
  bool copyFile(const QString &source, const QString &target);

  ProjectTemplates *templates_;
  XMLElement *element_;
  QString packageName_;
  ProjectElement *solution_ = nullptr;
  ProjectElement *project_ = nullptr;
  QStringList propertiesToChoose_;
  QStringList groupsToChoose_;
  QList<TemplateChoice> choices_;
  QList<ProjectElement *> createdFolders_;
  QList<XMLElement *> configurationEntries_;
  TemplateWizardChoices wizardChoices_;
  QStringList messages_;
  std::function<void(const QString &)> opener_;
};
