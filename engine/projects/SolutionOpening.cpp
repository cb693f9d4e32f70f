// Opening a solution: reading it, expanding its templated projects from
// the project templates of the moment, mapping its projects and filling its
// dynamic folders.

#include "ProjectElement.h"
#include "ProjectLoadProgressGroup.h"
#include "ProjectSystem.h"
#include "ProjectTemplates.h"
#include "PropertyGroupFileCache.h"
#include "SolutionLoadError.h"
#include "TemplateNotFoundErrorHandler.h"

#include <memory>

// The solution open before is closed first, so a failed read does not bring it back. Failures
// leave as SolutionLoadError. The two member lists cleared here are filled by readNode during
// loadSolution and consumed further down.
void ProjectSystem::openSolution(const QString &filePath,
                                 ProjectFileNotFoundErrorHandler *loadErrorHandler,
                                 TemplateNotFoundErrorHandler *templateHandler,
                                 ProjectLoadProgressInterface *progress)
{
  closeSolution();
  templatedProjects_.clear();
  dynamicFolders_.clear();
  ProjectElement *root = loadSolution(QString(), filePath, loadErrorHandler, progress, QString());
  // Values of older releases are brought up to date before anything reads
  // them (dynamic folders are filled from the rewritten paths).
  upgradeNode(root);
  setSolution(root);

  if (!templatedProjects_.isEmpty()) {
    const ProjectLoadProgressGroup group(progress, QStringLiteral("Expanding templated projects"),
                                         0);
    std::unique_ptr<ProjectTemplates> templates(new ProjectTemplates(projectTemplatesPath()));
    // The loop walks a copy, so a change to the member list during expansion cannot disturb it.
    const NodeList listed = templatedProjects_;
    int count = 0;
    for (ProjectElement *node : listed) {
      if (progress)
        progress->setProgress(++count, int(listed.size()));
      const QString name = attribute(node, QStringLiteral("Name"));
      QString templateName = attribute(node, QStringLiteral("template_name"));
      const QString configurations = attribute(node, QStringLiteral("template_configurations"));
      const ProjectLoadProgressGroup projectGroup(
          progress, QStringLiteral("Expanding project '") + name + QLatin1Char('\''), 0);
      // The attributes are taken off only after their values were read above. From here on the
      // node no longer carries the marks by which readNode recognises a templated project.
      node->attributeMap.remove(QStringLiteral("template_name"));
      node->attributeMap.remove(QStringLiteral("template_configurations"));
      // The handler is asked only when the project names no template. Without a handler, or when
      // it declines, opening ends with an error.
      if (templateName.isEmpty() &&
          !(templateHandler &&
            templateHandler->chooseTemplate(templates.get(), name, templateName))) {
        // The tree is already installed as the current solution, so it is closed before throwing
        // rather than left half expanded. The error text uses local copies, not the node.
        closeSolution();
        SolutionLoadError error(filePath, QStringLiteral("no template for project "));
        error.detail = name;
        throw error;
      }
      XMLElement *found = templates->findTemplate(templateName);
      if (!found) {
        closeSolution();
        SolutionLoadError error(filePath, templateName);
        error.detail = QStringLiteral("project template not found");
        throw error;
      }
      // Empty parts are dropped, so "Debug;;Release;" yields the two names Debug and Release.
      templates->expandProject(solutionOf(node), node, found,
                               configurations.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    }
    // Expanded content comes from the templates and not from the user, so it must not count as
    // unsaved changes or be offered as edits to take back.
    clearModified(root_, true);
    changeLog_.clear();
  }
  templatedProjects_.clear();

  // Collected after expansion, so dependencies that came in with a template are included.
  QStringList packages;
  collectPackageDependencies(root_, packages);
  if (!packages.isEmpty()) {
    emit solutionPackageDependencies(packages);
    // Replaced after the signal, so property-group files cached before its receivers ran are not
    // used for the mapping below.
    groupFiles_.reset(new PropertyGroupFileCache);
  }

  if (progress)
    progress->beginGroup(QStringLiteral("Mapping project information"), 0);
  // Mapping has to follow the expansion, or the nodes the templates added would be left out.
  reindex(progress);
  if (progress)
    progress->endGroup();

  if (!dynamicFolders_.isEmpty()) {
    if (progress)
      progress->beginGroup(QStringLiteral("Populating dynamic folders"), 3);
    // A copy again, in case filling a folder alters the member list.
    const NodeList folders = dynamicFolders_;
    int count = 0;
    for (ProjectElement *folder : folders) {
      if (progress) {
        QString text = QStringLiteral("Populating folder '") + nodeName(folder) +
                       QLatin1Char('\'');
        if (ProjectElement *project = projectOf(folder))
          text += QStringLiteral(" in project '") + nodeName(project) + QLatin1Char('\'');
        progress->beginGroup(text, 3);
      }
      refreshDynamicFolder(folder);
      if (progress) {
        progress->endGroup();
        progress->setProgress(++count, int(folders.size()));
      }
    }
    // Files found while filling the folders are no user edits either, so the flags and the log are
    // cleared a second time.
    clearModified(root_, true);
    changeLog_.clear();
    if (progress)
      progress->endGroup();
  }
  dynamicFolders_.clear();
  postLoad(root_);
  // Set before the signal, so that its receivers already see the new file name.
  openedSolutionFileName_ = filePath;
  emit solutionLoaded();
}
