/*
 * Supplies the defaults of a New Project entry: no settings pages, nothing to finish, and a
 * createProject that makes a bare project after preparing the solution's configurations.
 */
#include "NewProjectTemplate.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"

NewProjectTemplate::NewProjectTemplate(QObject *parent) : QObject(parent) {}

NewProjectTemplate::~NewProjectTemplate() = default;

bool NewProjectTemplate::hasSettingsPages() const
{
  return false;
}

void NewProjectTemplate::addSettingsPages(TolmWizard *) {}

void NewProjectTemplate::finishProject(ProjectElement *, ProjectElement *, bool *) {}

ProjectElement *NewProjectTemplate::createProject(ProjectElement *solution, const QString &name,
                                                  const QString &directory)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !solution)
    return nullptr;
  const QString type = projectType();
  if (type == QLatin1String("Executable") || type == QLatin1String("Library")) {
    // A solution that already has "Debug" gains just "Release". The rebuild and the signal follow
    // even when neither was missing, and both come before the project is made.
    for (const QString configuration : {QStringLiteral("Debug"), QStringLiteral("Release")})
      if (!ProjectSystem::configurationNode(solution, configuration))
        system->newConfiguration(solution, configuration);
    ProjectSystem::rebuildInheritedConfigurations(solution);
    emit system->configurationsChanged(solution);
  }
  return system->newProject(solution, name, directory, type);
}
