#pragma once

#include <QDomDocument>
#include <QString>

class ProjectElement;
class ProjectImport;

// Reads the XML project files of the uVision toolchain ("uvproj",
// "uvprojx") and its multi-project workspaces ("uvmpw") into a solution:
// one project per project file, one configuration per target, the device's
// project template, the groups as folders with their files, and the include
// paths, definitions, core and library output of each target.
class UVisionProjectImport
{
public:
  explicit UVisionProjectImport(ProjectImport &import) : import_(import) {}

  // The path of the solution file written, or empty when the user cancelled.
  QString importProject(const QString &path);
  QString importWorkspace(const QString &path);
  // True when done, false when the user cancelled the template chooser.
  bool importTargets(const QString &path, const QDomDocument &document, ProjectElement *solution);

private:
  ProjectImport &import_;
};
